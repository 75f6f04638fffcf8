// Disks that fail under the file selector, Load Icon and Save Icon: a directory that cannot
// be read, a directory that vanishes while it is listed, a file that shrinks or turns into a
// directory between the listing and the load, and saves onto a full and onto a read-only
// file system. Each ends in the error box, and nothing is lost: a failed save keeps the
// picture (still counted as changed) and the file that was there, and leaves no scrap beside
// it; a failed load changes no file. The full and read-only file systems are small tmpfs
// mounts in a mount namespace of the test's own where the machine allows it; elsewhere a
// file-size limit stands in for the full disk and permissions for the read-only one. A root
// user, whom permissions do not stop, gives up that privilege while the program runs.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "dialogs/selector_script.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"

namespace kelta {
namespace {

using namespace testing;

// ---- Privileges and mounts ----

// Root passes every permission check; for as long as this lives it does not (the effective
// set loses the file-permission overrides, the permitted set keeps them to take them back).
class NoPermissionOverride {
 public:
  NoPermissionOverride() { Set(false); }
  ~NoPermissionOverride() { Set(true); }
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

 private:
  static void Set(bool on) {
    if (geteuid() != 0) return;
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      if (on) {
        data[cap / 32].effective |= data[cap / 32].permitted & (1u << (cap % 32));
      } else {
        data[cap / 32].effective &= ~(1u << (cap % 32));
      }
    }
    syscall(SYS_capset, &header, data);
  }
};

// Mounts made here stay in this process's own mount namespace and vanish with it.
bool OwnMountNamespace() {
  static const bool made = [] {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return made;
}

struct SmallMount {
  fs::path at;
  bool mounted = false;
  SmallMount(const fs::path& path, const char* size) : at(path) {
    fs::create_directories(at);
    const std::string options = std::string("size=") + size + ",mode=0777";
    mounted = OwnMountNamespace() && mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  bool MakeReadOnly() {
    return mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~SmallMount() {
    if (mounted) umount2(at.c_str(), MNT_DETACH);
  }
};

// Writes filler until the file system is full.
void FillUp(const fs::path& dir) {
  FILE* f = std::fopen((dir / "FILLER").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::vector<char> block(512, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
  // Even a byte does not fit now.
  FILE* probe = std::fopen((dir / "PROBE").c_str(), "wb");
  if (probe != nullptr) {
    const bool fits = std::fputc('x', probe) != EOF && std::fflush(probe) == 0;
    std::fclose(probe);
    fs::remove(dir / "PROBE");
    ASSERT_FALSE(fits);
  }
}

// Files larger than this cannot be written while it lasts: a full disk for a save.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_ = {};
  void (*old_handler_)(int) = nullptr;
};

// ---- The runs ----

class BadDisk : public ::testing::Test {
 protected:
  BadDisk() : script_(Options()) {}
  static ScriptOptions Options() {
    ScriptOptions options;
    options.current_dir = "/ICONS";
    return options;
  }
  fs::path Root() { return fs::path(script_.Root()); }
  fs::path Dir() { return Root() / "ICONS"; }
  void SetUp() override { fs::create_directories(Dir()); }
  void TearDown() override {
    // Scraps of a failed save would be hidden files beside the target.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             Root(), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      EXPECT_NE(it->path().filename().string().rfind(".kelta-save-", 0), 0u) << it->path();
    }
  }

  void Paint(double at, int column, int row) {
    script_.At(at).Click(CellX(column), CellY(row)).At(at + 0.15).Move(kOffCanvasX, kOffCanvasY);
  }
  // In an open selector: F, the name typed, Enter.
  void TypeName(double at, const std::string& name) {
    script_.At(at).Key(scan::F);
    script_.At(at + 0.2).Type(name);
    script_.After(0.1);
    Enter(script_);
  }
  // Opens the selector at `at` with the icon unchanged (no question first).
  void OpenLoad(double at) { script_.At(at).Key(scan::L); }
  void ClickFileTwice(double at, int row) {
    script_.At(at).Click(FileRowX(), RowY(row)).At(at + 0.25).Click(FileRowX(), RowY(row));
  }
  // The box is up at `at`; a key takes it away and the editor goes on.
  void ExpectErrorBoxThenGoOn(double at, bool* seen) {
    script_.At(at).Check([seen] { *seen = ErrorBoxShown(); });
    script_.At(at + 0.1).Key(scan::Space);
    script_.At(at + 0.6).Check([] { EXPECT_FALSE(ErrorBoxShown()); });
    script_.EndAt(at + 0.8);
  }

  ScriptBackend script_;
};

const Bytes kOldIcon = IconFile(Stripes);

// The picture painted before a failed save: cell (5, 5) in the pen colour, the rest white.
void ExpectPaintedPictureKept() {
  EXPECT_EQ(GridCell(5, 5), 7);
  EXPECT_EQ(GridCell(6, 6), 15);
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST_F(BadDisk, AnUnreadableDirectoryListsNothingAndItsFileFailsToLoad) {
  WriteHost(Dir() / "FISH.ICO", kOldIcon);
  fs::permissions(Dir(), fs::perms::none);
  NoPermissionOverride as_a_user;
  bool listed_nothing = false, box = false;
  OpenLoad(0.5);
  script_.At(0.5 + kOpen).Check([&] { listed_nothing = directory.FileCount == 0; });
  TypeName(1.0, "fish");
  ExpectErrorBoxThenGoOn(2.6, &box);
  const int code = RunKelta(script_);
  fs::permissions(Dir(), fs::perms::owner_all);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(listed_nothing);
  EXPECT_TRUE(box);
  EXPECT_EQ(ReadHost(Dir() / "FISH.ICO"), kOldIcon);
}

TEST_F(BadDisk, ASaveIntoAnUnreadableDirectoryFailsAndKeepsThePicture) {
  WriteHost(Dir() / "FISH.ICO", kOldIcon);
  fs::permissions(Dir(), fs::perms::none);
  NoPermissionOverride as_a_user;
  bool box = false;
  Paint(0.5, 5, 5);
  script_.At(0.8).Key(scan::S);
  TypeName(0.8 + kOpen, "fish");
  ExpectErrorBoxThenGoOn(2.6, &box);
  RunKelta(script_);
  fs::permissions(Dir(), fs::perms::owner_all);
  EXPECT_TRUE(box);
  ExpectPaintedPictureKept();
  EXPECT_EQ(ReadHost(Dir() / "FISH.ICO"), kOldIcon);
}

TEST_F(BadDisk, DirectoriesThatVanishWhileListedListNothingAndFailTheLoadAndTheSave) {
  WriteHost(Dir() / "FISH.ICO", kOldIcon);
  WriteHost(Dir() / "SUB" / "DEEP.ICO", kOldIcon);
  bool listed = false, entered_empty = false, load_box = false, save_box = false;
  OpenLoad(0.5);
  script_.At(0.5 + kOpen).Check([&] {
    listed = directory.FileCount == 1 && directory.DirCount == 2; // "..", SUB
    fs::remove_all(Dir() / "SUB");
  });
  script_.At(1.0).Click(DirRowX(), RowY(1)); // into SUB, which is gone
  script_.At(1.5).Check([&] {
    entered_empty = directory.CurrentDir == "C:\\ICONS\\SUB" && directory.FileCount == 0 &&
                    directory.DirCount == 0;
    fs::remove_all(Dir());
  });
  TypeName(1.6, "fish");
  script_.At(3.0).Check([&] { load_box = ErrorBoxShown(); });
  script_.At(3.1).Key(scan::Space);
  Paint(3.6, 5, 5);
  script_.At(4.0).Key(scan::S); // the selector opens where the load left it
  TypeName(4.0 + kOpen, "fish");
  ExpectErrorBoxThenGoOn(5.8, &save_box);
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_TRUE(listed);
  EXPECT_TRUE(entered_empty);
  EXPECT_TRUE(load_box);
  EXPECT_TRUE(save_box);
  ExpectPaintedPictureKept();
  EXPECT_FALSE(fs::exists(Dir()));
}

// Between the listing and the load, the file: cut to two bytes (no icon file now), to 300
// bytes (read as far as it goes, the rest white), removed, or made a directory.
struct ChangedFile {
  const char* name;
  int keep_bytes; // -1 removed, -2 a directory
  bool loads;
};

void PrintTo(const ChangedFile& c, std::ostream* os) {
  *os << c.name;
}

class FileChangedUnderTheSelector : public BadDisk,
                                    public ::testing::WithParamInterface<ChangedFile> {};

TEST_P(FileChangedUnderTheSelector, LoadsWhatIsThereOrShowsTheBox) {
  const ChangedFile change = GetParam();
  WriteHost(Dir() / "FISH.ICO", kOldIcon);
  bool box = false;
  OpenLoad(0.5);
  script_.At(0.5 + kOpen).Check([&] {
    const fs::path file = Dir() / "FISH.ICO";
    if (change.keep_bytes >= 0) {
      fs::resize_file(file, static_cast<uintmax_t>(change.keep_bytes));
    } else {
      fs::remove(file);
      if (change.keep_bytes == -2) fs::create_directory(file);
    }
  });
  ClickFileTwice(1.0, 0);
  script_.At(1.8).Check([&] { box = ErrorBoxShown(); });
  script_.At(1.9).Key(scan::Space);
  script_.At(2.3).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(2.6);
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_EQ(box, !change.loads);
  EXPECT_FALSE(ErrorBoxShown());
  EXPECT_FALSE(icon.IconModified);
  // The bottom rows come first in the file: 300 bytes reach row 32 and part of row 21.
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c) {
      const size_t at = kIconFileHeaderSize + size_t(32 - r) * 16 + size_t(c - 1) / 2;
      const bool read = change.loads && at < static_cast<size_t>(change.keep_bytes);
      ASSERT_EQ(GridCell(c, r), read ? Stripes(c, r) : 15) << c << "," << r;
    }
  }
  EXPECT_TRUE(ViewsMatchGrid());
}

INSTANTIATE_TEST_SUITE_P(Changes, FileChangedUnderTheSelector,
                         ::testing::Values(ChangedFile{"CutToTwoBytes", 2, false},
                                           ChangedFile{"CutTo300Bytes", 300, true},
                                           ChangedFile{"Removed", -1, false},
                                           ChangedFile{"MadeADirectory", -2, false}),
                         testing::CaseName());

// A save that does not fit: over an old file and as a new one.
class FullDisk : public BadDisk, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDisk, FailsTheSaveAndKeepsTheOldFileAndThePicture) {
  const fs::path full = Dir() / "FULL";
  SmallMount small(full, "16k");
  WriteHost(full / "OLD.ICO", kOldIcon);
  std::unique_ptr<FileSizeLimit> limit;
  if (small.mounted) {
    FillUp(full);
  } else {
    limit = std::make_unique<FileSizeLimit>(kIconFileSize - 1);
  }
  bool box = false;
  Paint(0.5, 5, 5);
  script_.At(0.8).Key(scan::S);
  TypeName(0.8 + kOpen, std::string("full\\") + GetParam());
  ExpectErrorBoxThenGoOn(3.4, &box);
  RunKelta(script_);
  limit.reset();
  EXPECT_TRUE(box);
  ExpectPaintedPictureKept();
  EXPECT_EQ(ReadHost(full / "OLD.ICO"), kOldIcon);
  EXPECT_FALSE(fs::exists(full / "NEW.ICO"));
}

INSTANTIATE_TEST_SUITE_P(Targets, FullDisk, ::testing::Values("old", "new"));

class ReadOnlyDisk : public BadDisk, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadOnlyDisk, FailsTheSaveAndKeepsTheOldFileAndThePicture) {
  const fs::path ro = Dir() / "RO";
  SmallMount small(ro, "64k");
  WriteHost(ro / "OLD.ICO", kOldIcon);
  std::unique_ptr<NoPermissionOverride> as_a_user;
  if (!small.mounted || !small.MakeReadOnly()) {
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    as_a_user = std::make_unique<NoPermissionOverride>();
  }
  bool box = false;
  Paint(0.5, 5, 5);
  script_.At(0.8).Key(scan::S);
  TypeName(0.8 + kOpen, std::string("ro\\") + GetParam());
  ExpectErrorBoxThenGoOn(3.4, &box);
  RunKelta(script_);
  as_a_user.reset();
  std::error_code ec; // a read-only mount refuses, and needs nothing
  fs::permissions(ro, fs::perms::owner_all, fs::perm_options::add, ec);
  EXPECT_TRUE(box);
  ExpectPaintedPictureKept();
  EXPECT_EQ(ReadHost(ro / "OLD.ICO"), kOldIcon);
  EXPECT_FALSE(fs::exists(ro / "NEW.ICO"));
}

INSTANTIATE_TEST_SUITE_P(Targets, ReadOnlyDisk, ::testing::Values("old", "new"));

} // namespace
} // namespace kelta
