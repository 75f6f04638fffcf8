// Unsaved work kept when the host goes away: where it goes, that it is written whole and
// never over another file, and that the next start hears of it once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kept_work.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> g_unsaved;
bool g_changed = false;
bool Unsaved(std::vector<uint8_t>& bytes) {
  bytes = g_unsaved;
  return g_changed;
}

std::vector<uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::time_t NoonOf24Dec2026() {
  tm local = {};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 24;
  local.tm_hour = 12;
  local.tm_min = 5;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class KeptWork : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("kelta-kept-" + std::to_string(getpid()));
    fs::remove_all(base_);
    dir_ = (base_ / "state" / "kelta").string();
    g_unsaved.assign(766, 0);
    for (size_t i = 0; i < g_unsaved.size(); ++i)
      g_unsaved[i] = static_cast<uint8_t>(i * 7);
    g_changed = true;
    SetUnsavedWorkSource(&Unsaved);
  }
  void TearDown() override {
    SetUnsavedWorkSource(nullptr);
    fs::remove_all(base_);
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The notes as a start on a host with this state directory takes them.
  std::vector<std::string> NotesAtStart() {
    ScriptOptions options;
    options.env["XDG_STATE_HOME"] = (base_ / "state").string();
    ScriptBackend script(options);
    std::vector<std::string> notes;
    RunScripted(script, [&] { notes = TakeKeptWorkNotes(); });
    return notes;
  }
  fs::path base_;
  std::string dir_;
};

TEST(KeptWorkDirs, FollowTheBaseDirectoryRulesThenAPrivateTemporaryOne) {
  const std::string own = "/kelta-" + std::to_string(geteuid());
  struct Case {
    const char* state;
    const char* home;
    const char* tmpdir;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"/x/state",
       "/home/a",
       nullptr,
       {"/x/state/kelta", "/home/a/.local/state/kelta", "/tmp" + own}},
      {nullptr, "/home/a", "/var/tmp", {"/home/a/.local/state/kelta", "/var/tmp" + own}},
      {"", "/home/a", "", {"/home/a/.local/state/kelta", "/tmp" + own}},
      {"relative/state", "/home/a", "rel", {"/home/a/.local/state/kelta", "/tmp" + own}},
      {nullptr, nullptr, nullptr, {"/tmp" + own}},
      {nullptr, "relative", nullptr, {"/tmp" + own}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeptWorkDirs(c.state, c.home, c.tmpdir), c.want)
        << (c.state ? c.state : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

TEST_F(KeptWork, WritesTheBytesWholeUnderTheTimeAndNeverOverAnotherFile) {
  std::string error;
  const std::string first = KeepUnsavedWork(dir_, NoonOf24Dec2026(), error);
  EXPECT_EQ(first, dir_ + "/recovered-20261224-120509.ICO") << error;
  EXPECT_EQ(Contents(first), g_unsaved);
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  // Kept once a run: a second loss finds it done.
  EXPECT_EQ(KeepUnsavedWork(dir_, NoonOf24Dec2026(), error), "");
  // Another run in the same second: a name of its own, the first file untouched.
  SetUnsavedWorkSource(&Unsaved);
  const std::vector<uint8_t> first_bytes = g_unsaved;
  g_unsaved.assign(766, 0xAB);
  const std::string second = KeepUnsavedWork(dir_, NoonOf24Dec2026(), error);
  EXPECT_EQ(second, dir_ + "/recovered-20261224-120509-2.ICO") << error;
  EXPECT_EQ(Contents(second), g_unsaved);
  EXPECT_EQ(Contents(first), first_bytes);
  // No temporary file is left behind.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"recovered-20261224-120509-2.ICO",
                                      "recovered-20261224-120509.ICO", "recovered.list"}));
  // The next start hears of both, once.
  EXPECT_EQ(NotesAtStart(), (std::vector<std::string>{first, second}));
  EXPECT_TRUE(NotesAtStart().empty());
}

TEST_F(KeptWork, NothingUnsavedWritesNothing) {
  g_changed = false;
  std::string error;
  EXPECT_EQ(KeepUnsavedWork(dir_, NoonOf24Dec2026(), error), "");
  EXPECT_EQ(error, "");
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_TRUE(NotesAtStart().empty());
}

TEST_F(KeptWork, ADirectoryThatCannotBeMadeIsReported) {
  fs::create_directories(base_);
  std::ofstream(base_ / "state") << "a file where the directory should be";
  std::string error;
  EXPECT_EQ(KeepUnsavedWork(dir_, NoonOf24Dec2026(), error), "");
  EXPECT_NE(error.find((base_ / "state").string()), std::string::npos) << error;
  EXPECT_EQ(KeepUnsavedWork("", NoonOf24Dec2026(), error), "");
  EXPECT_FALSE(error.empty());
}

// A state directory that is a file and a HOME that cannot be written do not cost the icon:
// it goes to a private directory under TMPDIR, stderr says where, and the next start hears of
// it. One there already that others may enter is not used.
TEST_F(KeptWork, UnusableStateDirectoriesFallBackToAPrivateTemporaryOne) {
  fs::create_directories(base_ / "tmp");
  std::ofstream(base_ / "state") << "a file where the directory should be";
  ScriptOptions options;
  options.env["XDG_STATE_HOME"] = (base_ / "state").string();
  options.env["HOME"] = "/proc/none";
  options.env["TMPDIR"] = (base_ / "tmp").string();
  const fs::path own = base_ / "tmp" / ("kelta-" + std::to_string(geteuid()));
  for (const bool open_to_others : {false, true}) {
    SCOPED_TRACE(open_to_others ? "open to others" : "fresh");
    fs::remove_all(own);
    if (open_to_others) {
      fs::create_directory(own);
      fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    SetUnsavedWorkSource(&Unsaved);
    ScriptBackend script(options);
    std::string said;
    std::vector<std::string> notes;
    RunScripted(script, [&] {
      ::testing::internal::CaptureStderr();
      KeepUnsavedWorkOnHostLoss();
      said = ::testing::internal::GetCapturedStderr();
      notes = TakeKeptWorkNotes();
    });
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(own))
      if (entry.path().extension() == ".ICO") kept.push_back(entry.path().string());
    if (open_to_others) {
      EXPECT_TRUE(kept.empty());
      EXPECT_NE(said.find("could not be kept"), std::string::npos) << said;
      EXPECT_NE(said.find("not a private directory"), std::string::npos) << said;
      continue;
    }
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_EQ(Contents(kept[0]), g_unsaved);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(said.find("kept in " + kept[0]), std::string::npos) << said;
    EXPECT_EQ(notes, kept);
  }
}

} // namespace
} // namespace kelta
