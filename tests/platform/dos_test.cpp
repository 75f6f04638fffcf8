// DOS services over a temporary host directory shown as drive C:: names and aliases,
// attributes and search masks, drives and paths, the result-code rule, safe replacement of
// saved files, names that try to leave their path, and the process services.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/posix/posix_files.h"
#include "platform/private/dos.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

class FakeHost : public Backend {
 public:
  std::string root;
  // Handed out anew at each call, so a test moves the current directory by assigning here, without
  // a chdir of the test process.
  std::string cwd;
  std::string exe;
  std::map<std::string, std::string> env;
  std::vector<std::string> lines;
  std::vector<std::string> runs;

  bool OpenDisplay() override { return false; }
  void CloseDisplay() override {}
  void Present(const Frame&, std::span<const ScreenRect>) override {}
  bool PollEvent(HostEvent&) override { return false; }
  void WaitForEvent(uint32_t) override {}
  uint64_t MonotonicMicros() override { return 0; }
  uint64_t TimeOfDayMicros() override { return 0; }
  void WarpPointer(int, int) override {}
  bool PointerPresent() override { return true; }
  std::string NoDisplayReason() override { return {}; }
  DosHostFiles& Files() override { return PosixHostFiles(); }
  std::string HostRoot() override { return root; }
  std::string HostCurrentDir() override { return cwd; }
  std::string OwnExecutable() override { return exe; }
  std::optional<std::string> GetEnv(std::string_view name) override {
    const auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  void WriteText(std::string_view line) override { lines.emplace_back(line); }
  void RunProgram(const std::string& host_path) override { runs.push_back(host_path); }
  bool HasTerminal() override { return true; }
  ClipboardData ReadClipboard() override {
    return {ClipboardKind::Unavailable, {}, std::string(kNoClipboardHere)};
  }
  std::string WriteClipboardPicture(std::span<const uint8_t>, std::span<const uint8_t>) override {
    return std::string(kNoClipboardHere);
  }
  std::vector<std::string> TakeDroppedFiles() override { return {}; }
};

// One search result. attr is a sum of DOS attribute bits: 33 is archive (32) plus read-only (1),
// 18 is directory (16) plus hidden (2).
struct Found {
  std::string name;
  int attr;
  bool operator==(const Found&) const = default;
};

// GoogleTest finds this through the type's namespace, so a failed list comparison prints A.ICO:32
// instead of raw bytes.
void PrintTo(const Found& f, std::ostream* os) {
  *os << f.name << ":" << f.attr;
}

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kelta-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    base_ = templ;
    root_ = base_ / "drive c";
    fs::create_directory(root_);
    host_.root = host_.cwd = root_.string();
    AttachBackend(&host_);
    ResetDos();
  }
  void TearDown() override {
    ResetDos();
    DosKeepNames({});
    AttachBackend(nullptr);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(base_);
  }

  // Makes missing parent folders, so a test can name a deep path at once, and replaces the content
  // of a file that is already there.
  static void Put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The whole file read through the DOS services; "<fail N>" when any step failed.
  static std::string ReadDos(const std::string& dos_path) {
    // The first failure sticks and turns the later calls into no-ops, so no step is checked by
    // itself: the code read at the end is that of the step that failed. The record size 1 given to
    // DosOpen makes DosFileSize count bytes.
    DosResetResult();
    const DosHandle h = DosOpen(dos_path, 1);
    std::string data(DosFileSize(h), '\0');
    DosRead(h, reinterpret_cast<uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
    DosClose(h);
    return DosResult() == 0 ? data : "<fail " + std::to_string(DosResult()) + ">";
  }
  // The result is read after the close because the close is what puts the new content in place,
  // and it can fail even when the create went well.
  static int WriteDos(const std::string& dos_path, const std::string& data) {
    DosResetResult();
    const DosHandle h = DosCreate(dos_path);
    DosWrite(h, reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
    DosClose(h);
    return DosResult();
  }
  // Keeps the order in which the search returns entries. A search that cannot start gives the same
  // empty list as one without matches, so tests that care about the code call DosFindFirst
  // directly.
  static std::vector<Found> Find(const std::string& pattern, uint8_t mask) {
    std::vector<Found> found;
    DosSearch s;
    for (int rc = DosFindFirst(pattern, mask, s); rc == 0; rc = DosFindNext(s))
      found.push_back({s.name, s.attr});
    return found;
  }
  // Host names straight from the directory, dot files included and subfolders not entered, so a
  // leftover temporary file would show.
  std::set<std::string> Listing(const fs::path& dir) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.insert(e.path().filename().string());
    return names;
  }

  FakeHost host_;
  fs::path base_;
  fs::path root_;
};

// ---- Names ----

TEST(DosNames, ValidNamesAndPatterns) {
  // The strict form: one to 8 characters, then at most one dot with one to 3 more, upper case,
  // without spaces or "+". "A." fails because the dot has nothing after it.
  for (const char* name : {"FISH.ICO", "A", "ABCDEFGH.XYZ", "!#$%&'()", "-@^_`{}~.~1"})
    EXPECT_TRUE(IsDos83Name(name)) << name;
  for (const char* name :
       {"", "fish.ico", "ABCDEFGHI", "A.ICON", "A.B.C", "A B", ".X", "A.", "A+B", "\xc3\xa9.ICO"})
    EXPECT_FALSE(IsDos83Name(name)) << name;

  // The looser rule lets through names too long for 8.3 and a trailing dot: A.ICON and ABCDEFGHIJ
  // pass here. An empty base, blanks, control characters, separators and wildcards still fail.
  for (const char* name : {"FISH.ICO", "FISH.", "ABCDEFGHIJ", "A.ICON", "-@^_`{}~.~1", "X~1"})
    EXPECT_TRUE(IsValidDosName(name)) << name;
  for (const char* name :
       {"",   ".ICO", ".",   "X Y", "A+B", "A,B", "A;B", "A=B",  "A[1]", "A]",   "A\"B",
        "A*", "A?",   "A|B", "A<B", "A>B", "A:B", "A/B", "A\\B", "A\tB", "A\x7f"})
    EXPECT_FALSE(IsValidDosName(name)) << name;

  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Base and extension are matched apart. A "*" fills the rest of its part and what follows it
  // there is ignored, so *X.ICO takes FISH.ICO. A "?" also matches the blank after a short name:
  // FISH?.ICO takes FISH.ICO, but F?SH.* refuses FSH.ICO because its S then meets H. A pattern's
  // base is cut to 8 characters, so ABCDEFGHIJ.ICO takes ABCDEFGH.ICO.
  const Case cases[] = {
      {"*.ICO", "FISH.ICO", true},
      {"*.ICO", "FISH.BMP", false},
      {"*.ico", "FISH.ICO", true},
      {"*.*", "README", true},
      {"*.*", "..", true},
      {"*.ICO", "..", false},
      {"*", "README", true},
      {"*", "FISH.ICO", false},
      {"F?SH.*", "FISH.ICO", true},
      {"FISH?.ICO", "FISH.ICO", true},
      {"F?SH.*", "FSH.ICO", false},
      {"*X.ICO", "FISH.ICO", true},
      {"FISH.ICO", "FISH.ICO", true},
      {"", "FISH.ICO", false},
      {"ABCDEFGHIJ.ICO", "ABCDEFGH.ICO", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosMatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosNames, AliasesAreUniqueAndLeadBack) {
  std::vector<DosDirEntry> entries;
  // A name that fits 8.3 once in upper case is used as it is, if free. Others get up to six
  // characters, "~" and a number: blanks and extra dots drop out, other unfit bytes become "_".
  // Fish.ico becomes FISH~1.ICO because FISH.ICO is taken, and LongFileName.ico starts at ~2
  // because a host file is really called LONGFI~1.ICO.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {".hidden", "HIDDEN~1"},
      {"FISH.ICO", "FISH.ICO"},
      {"Fish.ico", "FISH~1.ICO"},
      {"LONGFI~1.ICO", "LONGFI~1.ICO"},
      {"LongFileName.ico", "LONGFI~2.ICO"},
      {"LongFileNameToo.ico", "LONGFI~3.ICO"},
      {"a b.ico", "AB~1.ICO"},
      {"my.old.icon.ico", "MYOLDI~1.ICO"},
      {"readme", "README"},
      {"x+y.ico", "X_Y~1.ICO"},
      {"\xff\xfe.ico", "__~1.ICO"}};
  // The DOS name goes in empty and is filled in place. The entries keep their order, so entry i
  // still belongs to expected[i].
  for (const auto& [host, name] : expected)
    entries.push_back({host, "", 32});
  AssignDosNames(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].second) << expected[i].first;
    EXPECT_EQ(FindDosEntry(entries, entries[i].name), static_cast<int>(i)) << entries[i].name;
    // An exact host name goes before a match that ignores case: Fish.ico must give 2, although
    // entry 1 is FISH.ICO.
    EXPECT_EQ(FindDosEntry(entries, entries[i].host_name), static_cast<int>(i));
  }
  // Without an exact match, case is ignored for host names and aliases alike; a name that matches
  // nothing gives -1.
  EXPECT_EQ(FindDosEntry(entries, "longfilenametoo.ICO"), 5);
  EXPECT_EQ(FindDosEntry(entries, "fish~1.ico"), 2);
  EXPECT_EQ(FindDosEntry(entries, "NOSUCH.ICO"), -1);
}

TEST(DosNames, UnsafeComponentsAreRefused) {
  for (const char* c : {"FISH.ICO", ".", "..", "a b", ".hidden"})
    EXPECT_TRUE(IsSafeDosComponent(c, false)) << c;
  // A "/" inside a component would split it in two on the host, so it is refused although DOS
  // paths here are divided by "\".
  for (const char* c : {"", "...", "A/B", "A:B", "A*", "A?", "A|B", "A\tB"})
    EXPECT_FALSE(IsSafeDosComponent(c, false)) << c;
  // The length 3 keeps the NUL and the B in the view. From the literal alone the name would be
  // just "A", and the NUL would go untested.
  EXPECT_FALSE(IsSafeDosComponent(std::string_view("A\0B", 3), false));
  // The second argument allows wildcards, as the last part of a search needs them.
  EXPECT_TRUE(IsSafeDosComponent("*.ICO", true));
}

// ---- Lookup, aliases, attributes ----

TEST_F(DosTest, EveryNameTheSearchReturnsOpensItsOwnFile) {
  const std::vector<std::string> hosts = {"fish.ico",           "Mixed.Ico",
                                          "LongFileName.ico",   "LongFileName2.ico",
                                          "with space.ico",     "several.dots.here.ico",
                                          "bad\xff\xfeutf8.ico"};
  // Each file holds its own host name, so the text read back tells which file a DOS name opened.
  for (const auto& h : hosts)
    Put(root_ / "Icons" / h, h);
  std::set<std::string> opened;
  for (const Found& f : Find("C:\\ICONS\\*.ICO", kAttrArchive)) {
    EXPECT_TRUE(IsDos83Name(f.name)) << f.name;
    opened.insert(ReadDos("C:\\ICONS\\" + f.name));
  }
  // Equal sets mean that each of the seven files was reached through a returned name. A name that
  // did not open would add a "<fail N>" text and break the equality.
  EXPECT_EQ(opened, std::set<std::string>(hosts.begin(), hosts.end()));
  EXPECT_EQ(ReadDos("c:\\icons\\FISH.ICO"), "fish.ico");
  EXPECT_EQ(ReadDos("C:\\Icons\\mixed.ico"), "Mixed.Ico");
  // LongFileName.ico sorts before LongFileName2.ico and takes ~1, which leaves ~2 for the second.
  // The long host name opens its file too, in any mix of case.
  EXPECT_EQ(ReadDos("C:\\ICONS\\LONGFI~2.ICO"), "LongFileName2.ico");
  EXPECT_EQ(ReadDos("C:\\ICONS\\longfilename.ICO"), "LongFileName.ico");
}

TEST_F(DosTest, AttributesAndMasks) {
  Put(root_ / "A.ICO", "a");
  Put(root_ / ".b.ico", "b");
  Put(root_ / "RO.ICO", "r");
  // No one may write to this file, so it is listed as 32 + 1 = 33.
  fs::permissions(root_ / "RO.ICO", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(root_ / "Sub");
  fs::create_directories(root_ / ".git");
  // Links count as what they lead to: LINK.ICO is listed as a file (32) and LDIR as a directory
  // (16).
  fs::create_symlink("A.ICO", root_ / "LINK.ICO");
  fs::create_symlink("Sub", root_ / "LDIR");
  fs::create_symlink("missing", root_ / "BROKEN.ICO");
  // A pipe is neither file nor directory, so it is missing from the listings and refused on
  // opening. A plain open() for reading would wait there for a writer and hang the run.
  ASSERT_EQ(mkfifo((root_ / "PIPE").c_str(), 0600), 0);

  const std::vector<Found> files = {{"A.ICO", 32}, {"LINK.ICO", 32}, {"RO.ICO", 33}};
  EXPECT_EQ(Find("C:\\*.*", kAttrArchive), files);
  // The mask adds kinds to the plain files instead of selecting one kind: asking for directories
  // still returns the files. Read-only files come without being asked for.
  EXPECT_EQ(Find("C:\\*.*", kAttrDirectory),
            (std::vector<Found>{
                {"A.ICO", 32}, {"LDIR", 16}, {"LINK.ICO", 32}, {"RO.ICO", 33}, {"SUB", 16}}));
  // A leading dot on the host means hidden: .b.ico is 32 + 2 = 34 and .git is 16 + 2 = 18. They
  // come first because the order is that of the host names, where "." sorts before letters.
  EXPECT_EQ(Find("C:\\*.*", kAttrDirectory | kAttrHidden), (std::vector<Found>{{"B~1.ICO", 34},
                                                                               {"GIT~1", 18},
                                                                               {"A.ICO", 32},
                                                                               {"LDIR", 16},
                                                                               {"LINK.ICO", 32},
                                                                               {"RO.ICO", 33},
                                                                               {"SUB", 16}}));
  // The four are B~1.ICO, A.ICO, LINK.ICO and RO.ICO; the broken link is not counted.
  EXPECT_EQ(Find("C:\\*.ICO", kAttrArchive | kAttrHidden).size(), 4u);
  // A subdirectory lists "." and ".." even when empty, while the listings of the root above have
  // neither.
  EXPECT_EQ(Find("C:\\SUB\\*.*", kAttrDirectory), (std::vector<Found>{{".", 16}, {"..", 16}}));
  EXPECT_EQ(Find("C:\\LDIR\\*.*", kAttrArchive), std::vector<Found>{});
  EXPECT_EQ(ReadDos("C:\\LINK.ICO"), "a");
  EXPECT_EQ(ReadDos("C:\\B~1.ICO"), "b");
  EXPECT_EQ(ReadDos("C:\\SUB"), "<fail 5>");        // a directory does not open
  EXPECT_EQ(ReadDos("C:\\BROKEN.ICO"), "<fail 2>"); // nor a broken link
  EXPECT_EQ(ReadDos("C:\\PIPE"), "<fail 2>");
}

// ---- Drives and paths ----

TEST_F(DosTest, RootCurrentDirAndDrives) {
  Put(root_ / "Icons" / "Old" / "F.ICO", "f");
  Put(root_ / "LongDirectoryName" / "G.ICO", "g");
  Put(root_ / "TOP.ICO", "t");
  for (const char* root : {"C:", "C:\\", "c:\\", "C:\\ICONS\\.."})
    EXPECT_EQ(fs::path(DosToHostPath(root)), root_) << root;
  EXPECT_EQ(Find("C:\\*.ICO", kAttrArchive), (std::vector<Found>{{"TOP.ICO", 32}}));
  EXPECT_EQ(DosCurrentDir(), "C:\\");

  host_.cwd = (root_ / "Icons" / "Old").string();
  EXPECT_EQ(DosCurrentDir(), "C:\\ICONS\\OLD");
  EXPECT_EQ(ReadDos("F.ICO"), "f"); // relative to the current directory
  // No "\" follows the drive, so the path starts at the current directory, ICONS\OLD, and two
  // steps up reach the root.
  EXPECT_EQ(ReadDos("C:..\\..\\TOP.ICO"), "t");
  host_.cwd = (root_ / "LongDirectoryName").string();
  // The current directory is told in DOS names, so that it can be put before a file name and
  // opened again, as the next line does.
  EXPECT_EQ(DosCurrentDir(), "C:\\LONGDI~1");
  EXPECT_EQ(ReadDos(DosCurrentDir() + "\\G.ICO"), "g");
  host_.cwd = base_.string(); // outside drive C:
  EXPECT_EQ(DosCurrentDir(), "C:\\");
  host_.env["HOME"] = (root_ / "Icons").string(); // where it can go instead
  EXPECT_EQ(DosCurrentDir(), "C:\\ICONS");
  host_.env.clear();

  DosSearch s;
  // Drives other than C: are absent: searches fail, the host path is empty, and opening or
  // creating gives the invalid drive code, 15.
  for (const char* path : {"A:\\*.*", "D:\\*.*", "A:*.*"})
    EXPECT_NE(DosFindFirst(path, kAttrDirectory, s), 0) << path;
  EXPECT_EQ(DosToHostPath("A:"), "");
  EXPECT_EQ(ReadDos("D:\\TOP.ICO"), "<fail 15>");
  EXPECT_EQ(WriteDos("A:\\NEW.ICO", "x"), kDosInvalidDrive);

  // Code 3 means that the way to the name is missing, or that a file stands where a directory is
  // needed. A missing last name in an existing directory gives 2 instead.
  EXPECT_EQ(DosFindFirst("C:\\NOPE\\*.*", kAttrDirectory, s), kDosPathNotFound);
  EXPECT_EQ(DosFindFirst("C:\\TOP.ICO\\*.*", kAttrDirectory, s), kDosPathNotFound);
  EXPECT_EQ(DosFindFirst("C:\\ICONS\\", kAttrDirectory, s), kDosNoMoreFiles); // empty pattern
  EXPECT_EQ(ReadDos("C:\\NOPE\\TOP.ICO"), "<fail 3>");
  EXPECT_EQ(WriteDos("C:\\NOPE\\NEW.ICO", "x"), kDosPathNotFound);
  // A failed create must not have made the missing folder on its way.
  EXPECT_FALSE(fs::exists(root_ / "NOPE"));
}

// The real file system, but for one folder that cannot be listed (as a folder of mode 711
// is to anyone but root).
class UnlistableFolder final : public DosHostFiles {
 public:
  explicit UnlistableFolder(std::string dir) : dir_(std::move(dir)), real_(CurrentDosHostFiles()) {}
  std::optional<std::vector<HostDirItem>> List(const std::string& dir) override {
    if (fs::path(dir).lexically_normal() == fs::path(dir_).lexically_normal()) return std::nullopt;
    std::error_code ec;
    std::vector<HostDirItem> items;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      items.push_back(
          {entry.path().filename().string(), entry.is_directory() ? kAttrDirectory : kAttrArchive});
    if (ec) return std::nullopt;
    return items;
  }
  std::optional<std::string> Canonical(const std::string& path) override {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return canonical.string();
  }
  int OpenForReading(const std::string&, int& dos_error) override {
    dos_error = kDosAccessDenied;
    return -1;
  }
  std::optional<uint64_t> SizeOf(int) override { return std::nullopt; }
  int64_t ReadAt(int, uint8_t*, uint64_t, uint64_t) override { return -1; }
  void Close(int) override {}
  int PrepareCreate(const std::string& path, bool exists, HostWriteTarget& out) override {
    return real_.PrepareCreate(path, exists, out);
  }
  int Commit(const HostWriteTarget& target, std::span<const uint8_t> data) override {
    return real_.Commit(target, data);
  }
  HostPathKind KindOf(const std::string& path, bool follow_link) override {
    return real_.KindOf(path, follow_link);
  }

 private:
  std::string dir_;
  DosHostFiles& real_; // the file system's own, for what is not changed here
};

// A working directory that is gone (the host then gives none), or that lies below a folder
// that cannot be listed, has no DOS path: the start is in HOME, else the root, never the
// folder that cannot be listed, and stderr gives the true reason.
TEST_F(DosTest, AGoneOrUnlistableWorkingDirectoryStartsInHomeAndSaysWhy) {
  fs::create_directories(root_ / "Home");
  fs::create_directories(root_ / "noread" / "sub");
  fs::create_directories(root_ / "gone");
  fs::remove(root_ / "gone");
  UnlistableFolder unlistable((root_ / "noread").string());
  struct Case {
    const char* name;
    std::string cwd;
    bool with_home;
    const char* start;
    const char* reason;
  };
  for (const Case& c : {
           Case{"deleted", (root_ / "gone").string(), true, "C:\\HOME", "no longer exists"},
           Case{"none given", "", true, "C:\\HOME", "no longer exists"},
           Case{"deleted, no home", (root_ / "gone").string(), false, "C:\\", "no longer exists"},
           Case{"unlistable parent", (root_ / "noread" / "sub").string(), true, "C:\\HOME",
                "cannot be listed"},
       }) {
    SCOPED_TRACE(c.name);
    UseDosHostFiles(&unlistable);
    host_.cwd = c.cwd;
    host_.env.clear();
    if (c.with_home) host_.env["HOME"] = (root_ / "Home").string();
    ::testing::internal::CaptureStderr();
    const std::string first = DosCurrentDir();
    const std::string again = DosCurrentDir();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, c.start);
    EXPECT_EQ(again, c.start);
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("starting in ") + c.start), std::string::npos) << said;
    EXPECT_EQ(said.find("255"), std::string::npos) << said;
    EXPECT_EQ(said.find("kelta:"), said.rfind("kelta:")) << "said once: " << said;
  }
  UseDosHostFiles(nullptr);
  host_.env.clear();
}

// Entries that appear, vanish and come back while the run goes on: no name ever moves to
// another host entry, and a path typed with a name keeps opening what it opened.
TEST_F(DosTest, NamesOnceGivenKeepTheirHostEntryForTheRun) {
  Put(root_ / "Project Icons" / "FACE.ICO", "icons");
  Put(root_ / "icons" / "A.ICO", "lower");
  Put(root_ / "Old Stuff.ico", "old");
  // These three reads give out the names that the rest of the test holds the services to.
  EXPECT_EQ(ReadDos("C:\\PROJEC~1\\FACE.ICO"), "icons");
  EXPECT_EQ(ReadDos("C:\\ICONS\\A.ICO"), "lower");
  EXPECT_EQ(ReadDos("C:\\OLDSTU~1.ICO"), "old");

  // Each sorts before its neighbour, so a fresh count would hand it the name.
  Put(root_ / "Project Alpha" / "FACE.ICO", "alpha");
  // The name ICONS already belongs to the folder icons, so this one becomes ICONS~1, even though
  // its host name is exactly ICONS.
  Put(root_ / "ICONS" / "A.ICO", "upper");
  Put(root_ / "Old Ones.ico", "ones");
  fs::remove(root_ / "Old Stuff.ico");
  EXPECT_EQ(ReadDos("C:\\PROJEC~1\\FACE.ICO"), "icons");
  EXPECT_EQ(ReadDos("C:\\PROJEC~2\\FACE.ICO"), "alpha");
  EXPECT_EQ(ReadDos("C:\\ICONS\\A.ICO"), "lower");
  EXPECT_EQ(ReadDos("C:\\OLDSTU~1.ICO"), "<fail 2>"); // gone, and its name with it
  EXPECT_EQ(Find("C:\\*.*", kAttrDirectory),
            (std::vector<Found>{{"ICONS~1", 16},
                                {"OLDONE~1.ICO", 32},
                                {"PROJEC~2", 16},
                                {"PROJEC~1", 16},
                                {"ICONS", 16}})); // in host name order
  // A save goes by the same fixed names: were PROJEC~1 counted anew, it would land in Project
  // Alpha.
  EXPECT_EQ(WriteDos("C:\\PROJEC~1\\FACE.ICO", "saved"), 0);
  EXPECT_EQ(Get(root_ / "Project Icons" / "FACE.ICO"), "saved");
  EXPECT_EQ(Get(root_ / "Project Alpha" / "FACE.ICO"), "alpha");

  // The name of a vanished entry stays its own when it comes back.
  Put(root_ / "Old Stuff.ico", "back");
  EXPECT_EQ(ReadDos("C:\\OLDSTU~1.ICO"), "back");
  host_.cwd = (root_ / "Project Icons").string();
  EXPECT_EQ(DosCurrentDir(), "C:\\PROJEC~1");
}

// Saved under the alias of a file that has since vanished: the new host file bears that very
// name, and shows as itself, not under an alias of its own.
TEST_F(DosTest, AFileSavedUnderAVanishedAliasShowsAsItself) {
  Put(root_ / "Long Name.ico", "long");
  EXPECT_EQ(Find("C:\\*.ICO", 0), (std::vector<Found>{{"LONGNA~1.ICO", 32}}));
  fs::remove(root_ / "Long Name.ico");
  EXPECT_EQ(WriteDos("C:\\LONGNA~1.ICO", "saved"), 0);
  EXPECT_EQ(Get(root_ / "LONGNA~1.ICO"), "saved");
  EXPECT_EQ(Find("C:\\*.ICO", 0), (std::vector<Found>{{"LONGNA~1.ICO", 32}}));
  EXPECT_EQ(ReadDos("C:\\LONGNA~1.ICO"), "saved");
  // The vanished file, back, gets a name of its own.
  Put(root_ / "Long Name.ico", "back");
  EXPECT_EQ(Find("C:\\*.ICO", 0), (std::vector<Found>{{"LONGNA~1.ICO", 32}, {"LONGNA~2.ICO", 32}}));
  EXPECT_EQ(ReadDos("C:\\LONGNA~2.ICO"), "back");
}

// ---- Result codes ----

TEST_F(DosTest, AfterAFailureLaterOperationsDoNothing) {
  // Byte 2 is the one that is not zero, which the read after the failure below relies on.
  Put(root_ / "FOUR.ICO", std::string("\0\0\1\0", 4));
  Put(root_ / "REC.BIN", std::string(300, 'r'));
  DosResetResult();
  const DosHandle h = DosOpen("C:\\FOUR.ICO", 1);
  uint8_t bytes[4] = {9, 9, 9, 9};
  DosRead(h, bytes, 4);
  DosSeek(h, 126); // past the end succeeds
  EXPECT_EQ(DosResult(), 0);
  uint8_t b = 7;
  // One byte is asked for at position 126 of a 4-byte file. The read fails and leaves b at 7.
  DosRead(h, &b, 1);
  EXPECT_EQ(DosResult(), kDosReadError);
  EXPECT_EQ(b, 7);
  // Byte 2 of the file is 1. If this seek and read still worked, bytes[0] would turn from 0 to 1.
  DosSeek(h, 2);
  DosRead(h, bytes, 1); // does nothing now
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(DosResult(), kDosReadError); // reading the code does not clear it
  DosClose(h);

  // Nothing happens after a failed open: no create, no second open.
  DosResetResult();
  EXPECT_EQ(DosOpen("C:\\MISSING.ICO", 1), kNoHandle);
  EXPECT_EQ(DosResult(), kDosFileNotFound);
  // FOUR.ICO exists and opened before; it is refused here just because the code of the failed open
  // still stands.
  EXPECT_EQ(DosOpen("C:\\FOUR.ICO", 1), kNoHandle);
  const DosHandle c = DosCreate("C:\\NEW.ICO");
  DosClose(c);
  EXPECT_FALSE(fs::exists(root_ / "NEW.ICO"));
  EXPECT_EQ(DosResult(), kDosFileNotFound);

  DosResetResult();
  const DosHandle r = DosOpen("C:\\REC.BIN", 128);
  // 300 bytes hold two whole records of 128; the 44 bytes left over do not count as a record.
  EXPECT_EQ(DosFileSize(r), 2u);
  // Seeks count in records as well: record 2 starts at byte 256, and 300 - 256 = 44 bytes remain.
  DosSeek(r, 2);
  std::vector<uint8_t> record(128, 0);
  DosRead(r, record.data(), 1); // 44 bytes are there: a short read fails
  EXPECT_EQ(DosResult(), kDosReadError);
  // The bytes that were there still arrive, up to index 43, and the rest of the buffer is
  // untouched.
  EXPECT_EQ(record[43], 'r');
  EXPECT_EQ(record[44], 0);
  DosClose(r);
}

// ---- Saving ----

TEST_F(DosTest, CreateReplacesOnlyWhenComplete) {
  const fs::path target = root_ / "fish.ico";
  Put(target, "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  DosResetResult();
  const DosHandle h = DosCreate("C:\\FISH.ICO");
  DosWrite(h, reinterpret_cast<const uint8_t*>("new"), 3);
  EXPECT_EQ(Get(target), "old"); // until the close
  DosClose(h);
  EXPECT_EQ(DosResult(), 0);
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A failure anywhere in the sequence leaves the old file and no stray temporary file.
  DosResetResult();
  const DosHandle f = DosCreate("C:\\FISH.ICO");
  DosWrite(f, reinterpret_cast<const uint8_t*>("bad"), 3);
  uint8_t b = 0;
  DosRead(f, &b, 1);
  DosClose(f);
  EXPECT_EQ(DosResult(), kDosNotOpenForInput);
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Listing(root_), std::set<std::string>{"fish.ico"});

  // A write the disk refuses (here: the file size limit) fails the close, old file intact.
  rlimit old_limit = {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 100;
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int rc = WriteDos("C:\\FISH.ICO", std::string(766, 'x'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(rc, kDosWriteError);
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(Listing(root_), std::set<std::string>{"fish.ico"});

  // A new name is created as typed, each field cut to 8 and 3 as DOS stored it, and opens
  // again by the same long name; a name with two dots DOS refused.
  EXPECT_EQ(WriteDos("C:\\New.Ico", "n"), 0);
  EXPECT_EQ(Get(root_ / "New.Ico"), "n");
  EXPECT_EQ(WriteDos("C:\\Abcdefghij.Icon", "l"), 0);
  EXPECT_EQ(Get(root_ / "Abcdefgh.Ico"), "l");
  EXPECT_EQ(ReadDos("C:\\ABCDEFGHIJKL.ICOX"), "l");
  for (const char* refused : {"C:\\A.B.C", "C:\\A..ICO", "C:\\.ICO"})
    EXPECT_EQ(WriteDos(refused, "x"), kDosPathNotFound) << refused;
  EXPECT_EQ(Listing(root_), (std::set<std::string>{"fish.ico", "New.Ico", "Abcdefgh.Ico"}));
  // A long host name that is there is the file it names, cut short or not.
  Put(root_ / "Abcdefghij.Icon", "long");
  EXPECT_EQ(WriteDos("C:\\Abcdefghij.Icon", "L"), 0);
  EXPECT_EQ(Get(root_ / "Abcdefghij.Icon"), "L");
  EXPECT_EQ(Get(root_ / "Abcdefgh.Ico"), "l");
}

// A save killed in the middle of its write (here by the file-size limit's signal, which ends
// the process inside write()) leaves no temporary behind; a temporary an earlier run left
// is removed by the next save into its directory, or the next listing of it, unless the
// process that made it still runs.
TEST_F(DosTest, AKilledSaveLeavesNothingAndStaleTemporariesAreRemoved) {
  Put(root_ / "FISH.ICO", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    rlimit small = {100, 100};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_DFL);
    WriteDos("C:\\FISH.ICO", std::string(766, 'x'));
    _exit(0); // not reached when the signal ends it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  // Only where the host has files of no name; elsewhere the named temporary stays until
  // the next save into the directory.
  const int probe = open(root_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe >= 0) {
    close(probe);
    EXPECT_EQ(Listing(root_), std::set<std::string>{"FISH.ICO"});
  }
  EXPECT_EQ(Get(root_ / "FISH.ICO"), "old");

  const std::string dead = ".kelta-save-" + std::to_string(child) + "-0";
  const std::string live = ".kelta-save-" + std::to_string(getppid()) + "-7";
  const std::set<std::string> not_ours = {".kelta-save-x-1", ".kelta-save-12", "kelta-save-1-0",
                                          ".kelta-save-1-"};
  for (const std::string& name : not_ours)
    Put(root_ / name, "not ours");
  Put(root_ / dead, "scrap");
  Put(root_ / live, "in use");
  Put(root_ / "SUB" / dead, "elsewhere");
  EXPECT_EQ(WriteDos("C:\\NEW.ICO", "n"), 0);
  std::set<std::string> expected = not_ours;
  expected.insert({"FISH.ICO", "NEW.ICO", "SUB", live});
  EXPECT_EQ(Listing(root_), expected);
  EXPECT_TRUE(fs::exists(root_ / "SUB" / dead)); // only the directory saved into
  // A folder the selector lists is cleaned too, though nothing is saved there; what is not
  // ours, or whose process still runs, stays.
  Put(root_ / "SUB" / live, "in use");
  Put(root_ / "SUB" / ".kelta-save-x-1", "not ours");
  EXPECT_EQ(Find("C:\\SUB\\*.*", kAttrArchive), std::vector<Found>{});
  EXPECT_EQ(Listing(root_ / "SUB"), (std::set<std::string>{live, ".kelta-save-x-1"}));
}

// Names kept from an earlier run (a browser keeps them for its drive) come back with their
// files, whatever order a new table would give; a kept name that is not 8.3 or that another
// file of the directory holds already is not taken.
TEST_F(DosTest, KeptNamesStayWithTheirFiles) {
  for (const char* name : {"paintbox-alpha.ico", "paintbox-zeta.ico", "paintbox-omega.ico"})
    Put(root_ / name, "icon");
  const std::string dir = root_.string();
  DosKeepNames({{dir, "paintbox-zeta.ico", "PAINTB~1.ICO"},
                {dir, "paintbox-alpha.ico", "PAINTB~1.ICO"},
                {dir + "/", "paintbox-omega.ico", "NOT 8.3 NAME"}});
  ResetDos(); // the kept names outlast a reset: they are for the runs to come
  const auto entries = DosListHostDir(dir);
  ASSERT_TRUE(entries.has_value());
  std::map<std::string, std::string> names;
  for (const DosDirEntry& entry : *entries)
    names[entry.host_name] = entry.name;
  EXPECT_EQ(names["paintbox-zeta.ico"], "PAINTB~1.ICO");
  EXPECT_EQ(names["paintbox-alpha.ico"], "PAINTB~2.ICO");
  EXPECT_EQ(names["paintbox-omega.ico"], "PAINTB~3.ICO");
}

// A browser's runs share one process id, and only one of them writes at a time: every
// temporary of another run is left from a save cut short, whatever process has its number.
TEST_F(DosTest, ASoleWriterRemovesEveryOtherRunsTemporaries) {
  UseTemporaryOwner(424242, true);
  const std::string other = ".kelta-save-" + std::to_string(getppid()) + "-7"; // a live pid
  const std::string own = ".kelta-save-424242-3";
  Put(root_ / other, "left");
  Put(root_ / own, "this run's");
  EXPECT_EQ(WriteDos("C:\\NEW.ICO", "n"), 0);
  UseTemporaryOwner(0, false);
  EXPECT_EQ(Listing(root_), (std::set<std::string>{"NEW.ICO", own}));
}

TEST_F(DosTest, CreateWritesThroughLinksAndRefusesReadOnly) {
  // The link's target exists, although outside drive C:, so the save goes through to it and the
  // link stays a link. Replacing the link itself would leave real.ico old.
  Put(base_ / "elsewhere" / "real.ico", "old");
  fs::create_symlink(base_ / "elsewhere" / "real.ico", root_ / "LINK.ICO");
  EXPECT_EQ(WriteDos("C:\\LINK.ICO", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(root_ / "LINK.ICO"));
  EXPECT_EQ(Get(base_ / "elsewhere" / "real.ico"), "new");

  Put(root_ / "RO.ICO", "keep");
  fs::permissions(root_ / "RO.ICO", fs::perms::owner_read);
  // On the host, renaming over a file needs write permission for the directory, not for the file,
  // so the file's own mode must be checked to keep its content.
  EXPECT_EQ(WriteDos("C:\\RO.ICO", "lost"), kDosAccessDenied);
  EXPECT_EQ(Get(root_ / "RO.ICO"), "keep");

  fs::create_directory(root_ / "DIR");
  EXPECT_EQ(WriteDos("C:\\DIR", "x"), kDosAccessDenied);
  EXPECT_EQ(WriteDos("C:", "x"), kDosAccessDenied);
  EXPECT_TRUE(fs::is_directory(root_ / "DIR"));

  if (geteuid() != 0) { // root may write into any directory
    // The directory can be read and entered but takes no new entries, so the create itself is
    // refused.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(WriteDos("C:\\NEW.ICO", "x"), kDosAccessDenied);
    fs::permissions(root_, fs::perms::owner_all);
  }
}

// ---- Names that try to leave their path ----

TEST_F(DosTest, NoNameReachesOutsideDriveC) {
  Put(base_ / "SECRET.TXT", "secret");
  Put(root_ / "SUB" / "IN.ICO", "in");
  // Creating through this link would make OUTSIDE.ICO next to the drive, which the checks at the
  // end look for.
  fs::create_symlink(base_ / "OUTSIDE.ICO", root_ / "DANGLING.ICO");
  for (const std::string path :
       {"C:\\..\\SECRET.TXT", "C:\\SUB\\..\\..\\SECRET.TXT", "C:\\SUB/../../SECRET.TXT",
        "C:\\SUB\\..\\..\\..\\SECRET.TXT", "C:\\...\\SECRET.TXT", "..\\SECRET.TXT",
        "C:\\SUB\\\\..\\SECRET.TXT"})
    EXPECT_NE(ReadDos(path), "secret") << path;
  EXPECT_EQ(ReadDos("C:\\SUB\\..\\..\\SUB\\IN.ICO"), "in"); // ".." stops at C:
  // X.ICO does not exist: a name still to be created also gets a host path, held at the root in
  // the same way.
  EXPECT_EQ(fs::path(DosToHostPath("C:\\..\\..\\X.ICO")), root_ / "X.ICO");
  // Refused for the "/" alone: SUB/.. would lead no further than the root.
  EXPECT_EQ(DosToHostPath("C:\\SUB/..\\X.ICO"), "");
  // The length 7 carries the NUL and what follows it into the path instead of ending it after A.
  EXPECT_EQ(DosToHostPath(std::string("C:\\A\0/B", 7)), "");

  // Going up from the root is no error: the path means C:\OUT.ICO, and the file is made there.
  EXPECT_EQ(WriteDos("C:\\..\\OUT.ICO", "x"), 0);
  EXPECT_TRUE(fs::exists(root_ / "OUT.ICO"));
  EXPECT_FALSE(fs::exists(base_ / "OUT.ICO"));
  EXPECT_NE(WriteDos("C:\\SUB/../../OUT2.ICO", "x"), 0);
  EXPECT_NE(WriteDos("C:\\DANGLING.ICO", "x"), 0); // a broken link is not followed out
  EXPECT_FALSE(fs::exists(base_ / "OUTSIDE.ICO"));
  EXPECT_EQ(Listing(base_), (std::set<std::string>{"SECRET.TXT", "drive c"}));
}

// ---- Process services ----

TEST_F(DosTest, EnvironmentAndPrograms) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* name;
    const char* value;
  };
  // COMSPEC in any case takes its own variable first, then SHELL, then /bin/sh. Other names are
  // found whatever their case, and an unset one gives an empty string.
  for (const Case& c : std::initializer_list<Case>{
           {{{"COMSPEC", "/bin/zsh"}}, "comspec", "/bin/zsh"},
           {{{"COMSPEC", "/bin/zsh"}, {"SHELL", "/bin/bash"}}, "ComSpec", "/bin/zsh"},
           {{{"SHELL", "/bin/bash"}}, "COMSPEC", "/bin/bash"},
           {{}, "comspec", "/bin/sh"},
           {{{"path", "/x"}}, "PATH", "/x"},
           {{}, "NOTHING", ""}}) {
    host_.env = c.env;
    EXPECT_EQ(DosGetEnv(c.name), c.value) << c.name;
  }

  // What runs is the program named after the /C switch, not the shell in the first argument. The
  // switch may be in either case, with or without a blank after it.
  DosExec("/bin/bash", "/C/bin/bash");
  DosExec("/bin/bash", "/c /usr/bin/fish");
  EXPECT_EQ(host_.runs, (std::vector<std::string>{"/bin/bash", "/usr/bin/fish"}));
  DosWriteLine("The name of Kelta file must be KELTA.EXE");
  EXPECT_EQ(host_.lines, std::vector<std::string>{"The name of Kelta file must be KELTA.EXE"});
  // DosExit leaves by throwing ProgramExit, so the stack unwinds and the caller can read the code;
  // the process itself goes on.
  try {
    DosExit(3);
    ADD_FAILURE() << "DosExit returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }

  // The program's own file lies outside drive C: here and has no DOS path, yet DosOpenOwnFile must
  // open it.
  host_.exe = (base_ / "kelta").string();
  // 4608 bytes are 36 records of 128, and the 100 bytes after them fill no further record, so the
  // size is 36.
  Put(host_.exe, std::string(4608 + 100, 'k'));
  DosResetResult();
  const DosHandle h = DosOpenOwnFile(128);
  EXPECT_EQ(DosFileSize(h), 36u);
  DosClose(h);
  EXPECT_EQ(DosResult(), 0);
}

} // namespace
} // namespace kelta
