// The directory model on real temporary directories shown as drive C:: which names are
// listed, in which order, how many, and how CurrentDir moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "icon/icon_file.h"
#include "platform/dos.h"
#include "platform/private/dos.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// Name tables count from 1, so a count of 3 yields entries 1, 2 and 3, and a count of 0 yields an
// empty list. Slot 0 is left out; the tests that care about it check it themselves.
Names Listed(const NameTable& table, int count) {
  return Names(table.begin() + 1, table.begin() + 1 + count);
}

// The model and the icon are globals that outlive a test, so both are reset before and after each
// one. Otherwise names, counts or a loaded picture could leak into the next test.
class DirectoryModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory.reset();
    icon.reset();
  }
  void TearDown() override {
    directory.reset();
    icon.reset();
  }

  // Takes forward slashes below the script's root: "ICONS/OLD" here is C:\ICONS\OLD to the model.
  fs::path HostPath(const std::string& relative) const {
    return fs::path(script_.Root()) / relative;
  }
  void MakeDir(const std::string& relative) const { fs::create_directories(HostPath(relative)); }
  // Does not create parent directories, and a failed open goes unreported, so MakeDir must come
  // first. The temporary stream closes at the end of the statement, so the file is complete before
  // a scan sees it.
  void MakeFile(const std::string& relative, const std::string& content = "") const {
    std::ofstream(HostPath(relative), std::ios::binary) << content;
  }
  void Run(const std::function<void()>& body) { RunScripted(script_, body); }
  // Assigns CurrentDir directly, so the model gets exactly the given string, without the trimming
  // SetDirectory does. The results stay in the global after Run returns, where Dirs() and Files()
  // read them.
  void Scan(const std::string& dir, const std::string& pattern = "*.ICO") {
    Run([&] {
      directory.CurrentDir = dir;
      ScanDirectory(pattern);
    });
  }
  Names Dirs() const { return Listed(directory.DirNames, directory.DirCount); }
  Names Files() const { return Listed(directory.FileNames, directory.FileCount); }

  ScriptBackend script_;
};

// The key is the first eight bytes, padded with spaces. "AB" goes before "AB!" because a space
// (0x20) is below '!' (0x21). "ABCDEFGHZ" and "ABCDEFGHA" tie and keep their input order, so the
// sort must be stable. "\x80X" comes last only if bytes compare as unsigned; as a signed char 0x80
// would be negative and come first.
TEST(SortNames, OrdersByTheFirstEightCharactersAndKeepsTheOrderOfTies) {
  struct Case {
    const char* what;
    Names in, out;
  };
  const Case kCases[] = {
      {"dot-dot between ! - and letters, digits",
       {"ZED", "..", "1DIGIT", "-DASH", "ABC", "!BANG"},
       {"!BANG", "-DASH", "..", "1DIGIT", "ABC", "ZED"}},
      {"the dot sorts below letters",
       {"ABC.ICO", "AB.ICO", "A.ICO"},
       {"A.ICO", "AB.ICO", "ABC.ICO"}},
      {"a short name counts as padded with spaces", {"AB!", "AB"}, {"AB", "AB!"}},
      {"alike in eight characters: search order",
       {"ABCDEFGH.2", "ABCDEFGH.1"},
       {"ABCDEFGH.2", "ABCDEFGH.1"}},
      {"the ninth character plays no part",
       {"ABCDEFGHZ", "ABCDEFGHA", "ABCDEFGA"},
       {"ABCDEFGA", "ABCDEFGHZ", "ABCDEFGHA"}},
      {"byte values, not letters", {"b", "Z", "\x80X"}, {"Z", "b", "\x80X"}},
      {"one name", {"ONLY"}, {"ONLY"}},
      {"none", {}, {}},
  };
  for (const Case& c : kCases) {
    NameTable table;
    for (size_t i = 0; i < c.in.size(); ++i)
      table[i + 1] = c.in[i];
    table[c.in.size() + 1] = "PAST"; // entries past the count are not touched
    const int count = static_cast<int>(c.in.size());
    SortNames(table, count);
    EXPECT_EQ(Listed(table, count), c.out) << c.what;
    EXPECT_EQ(table[c.in.size() + 1], "PAST") << c.what;
    EXPECT_EQ(table[0], "") << c.what;
  }
}

// ".." is sorted by its bytes and not pinned to the top: '!' is 0x21, '-' 0x2D, '.' 0x2E and '1'
// 0x31. The subdirectories are listed although none matches *.ICO, so the pattern filters files
// only.
TEST_F(DirectoryModelTest, ListsSortedSubdirectoriesAndMatchingFiles) {
  for (const char* dir : {"ICONS/ZED", "ICONS/1DIGIT", "ICONS/-DASH", "ICONS/ABC", "ICONS/!BANG"})
    MakeDir(dir);
  for (const char* file : {"ICONS/ABC.ICO", "ICONS/AB.ICO", "ICONS/1.ICO", "ICONS/NOTE.TXT"})
    MakeFile(file);
  Scan("C:\\ICONS");
  EXPECT_EQ(Dirs(), (Names{"!BANG", "-DASH", "..", "1DIGIT", "ABC", "ZED"}));
  EXPECT_EQ(Files(), (Names{"1.ICO", "AB.ICO", "ABC.ICO"}));
  Scan("C:\\ICONS", "*.*");
  EXPECT_EQ(Files(), (Names{"1.ICO", "AB.ICO", "ABC.ICO", "NOTE.TXT"}));
  // The question mark stands for one character here, so ABC.ICO, with two after the A, stays out.
  Scan("C:\\ICONS", "A?.ICO");
  EXPECT_EQ(Files(), (Names{"AB.ICO"}));
}

TEST_F(DirectoryModelTest, NamesAlikeInEightCharactersKeepTheSearchOrder) {
  // Upper case sorts first among host names, so the search gives .2 before .1.
  MakeDir("TIES/ABCDEFGH.2");
  MakeDir("TIES/abcdefgh.1");
  // The expected order is taken from a raw search and not written out, so the test compares the
  // sort with what the search really gave. The length check skips "." and "..".
  Names searched;
  Run([&] {
    DosSearch search;
    for (int e = DosFindFirst("C:\\TIES\\*.*", kAttrDirectory, search); e == 0;
         e = DosFindNext(search))
      if (search.name.size() > 2) searched.push_back(search.name);
  });
  // Must be fatal, since searched[0] and searched[1] are read below.
  ASSERT_EQ(searched.size(), 2u);
  Scan("C:\\TIES");
  EXPECT_EQ(Dirs(), (Names{"..", searched[0], searched[1]}));
}

TEST_F(DirectoryModelTest, OnlyTheRootHasNoDotDot) {
  MakeDir("ICONS/OLD");
  MakeFile("ROOT.ICO");
  Scan("C:");
  EXPECT_EQ(Dirs(), (Names{"ICONS"}));
  EXPECT_EQ(Files(), (Names{"ROOT.ICO"}));
  Scan("C:\\ICONS");
  EXPECT_EQ(Dirs(), (Names{"..", "OLD"}));
  // The lower-case path has to find the upper-case host directories, as DOS names ignore case.
  Scan("c:\\icons\\old");
  EXPECT_EQ(Dirs(), (Names{".."}));
}

TEST_F(DirectoryModelTest, HiddenSpecialAndReadOnlyEntriesFollowTheAttributeRules) {
  MakeDir("A/SUB");
  MakeDir("A/.GIT");    // hidden directory
  MakeDir("A/DIR.ICO"); // a directory is never a file
  MakeDir("A/LOCKED");
  MakeFile("A/PLAIN.ICO");
  MakeFile("A/RO.ICO");
  MakeFile("A/.HIDDEN.ICO");
  // Without write permission the file and the directory count as read-only, which must not keep
  // them out of the lists.
  fs::permissions(HostPath("A/RO.ICO"), fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(HostPath("A/LOCKED"), fs::perms::owner_read | fs::perms::owner_exec);
  // The pipe's name matches *.ICO, so only its type can keep it off the list. The same goes for
  // the link below, whose target does not exist.
  ASSERT_EQ(mkfifo(HostPath("A/PIPE.ICO").c_str(), 0644), 0); // nothing DOS could open
  fs::create_symlink("NOWHERE.ICO", HostPath("A/BROKEN.ICO"));
  Scan("C:\\A");
  EXPECT_EQ(Dirs(), (Names{"..", "DIR.ICO", "LOCKED", "SUB"}));
  EXPECT_EQ(Files(), (Names{"PLAIN.ICO", "RO.ICO"}));
  // Gives back the write permission taken above, so that the directory is an ordinary one again at
  // cleanup.
  fs::permissions(HostPath("A/LOCKED"), fs::perms::owner_all);
}

TEST_F(DirectoryModelTest, EveryListedNameOpensItsOwnFile) {
  // Host names DOS cannot show as they are: each listed alias must load its own file, told
  // apart by the colour of its first cell.
  const std::vector<std::string> kHostNames = {
      "Fish.ico",
      "lower.ico",
      "UPPER.ICO",
      "a long name.ico",
      "My Icon.ICO",
      "Very Long Name One.ico",
      "Very Long Name Two.ico",
      "\xE9t\xE9.ico",
      "caf\xC3\xA9.ico",
      "two.dots.ico",
  };
  MakeDir("Mixed Case");
  std::set<int> colours;
  for (size_t i = 0; i < kHostNames.size(); ++i) {
    // Each file is the header and a single pixel byte, whose high four bits hold the first cell's
    // colour. Rows are stored bottom first, so that cell is (1, 32). The ten files get colours 1
    // to 10.
    std::string bytes(reinterpret_cast<const char*>(IconFileHeader), kIconFileHeaderSize);
    const int colour = static_cast<int>(i) + 1;
    bytes.push_back(static_cast<char>(MapColorOrder(static_cast<uint8_t>(colour)) << 4 | 0xF));
    MakeFile("Mixed Case/" + kHostNames[i], bytes);
    colours.insert(colour);
  }
  MakeDir("Mixed Case/Sub Folder");
  // The high four bits are 0, a colour none of the ten files above uses, so reading 0 at the end
  // cannot be a leftover from them.
  MakeFile("Mixed Case/Sub Folder/Inner File.ico",
           std::string(reinterpret_cast<const char*>(IconFileHeader), kIconFileHeaderSize) +
               "\x0F");

  Run([&] {
    directory.CurrentDir = "C:";
    ScanDirectory("*.ICO");
    // A failed ASSERT leaves only this lambda, not the test function, so code added after Run
    // would still execute.
    ASSERT_EQ(directory.DirCount, 1);
    // Enters by the listed alias, since the host name contains a space and lower-case letters.
    EnterDirectory(directory.DirNames[1]);
    ScanDirectory("*.ICO");
    ASSERT_EQ(directory.FileCount, static_cast<int>(kHostNames.size()));
    std::set<int> loaded;
    for (int i = 1; i <= directory.FileCount; ++i) {
      const std::string& name = directory.FileNames[static_cast<size_t>(i)];
      EXPECT_TRUE(IsDos83Name(name)) << name;
      ASSERT_TRUE(ReadIconFile(directory.CurrentDir + "\\" + name)) << name;
      loaded.insert(GridCell(1, 32));
    }
    // With as many listed names as files, equal sets mean that no two aliases opened the same
    // file: a repeat would leave one colour missing.
    EXPECT_EQ(loaded, colours);
    // Compares whole names, which is stricter than the eight characters SortNames looks at.
    EXPECT_TRUE(std::is_sorted(directory.FileNames.begin() + 1,
                               directory.FileNames.begin() + 1 + directory.FileCount));

    ASSERT_EQ(directory.DirCount, 2);
    // Entry 1 is "..", so the subfolder's alias is entry 2.
    EnterDirectory(directory.DirNames[2]);
    ScanDirectory("*.ICO");
    ASSERT_EQ(directory.FileCount, 1);
    ASSERT_TRUE(ReadIconFile(directory.CurrentDir + "\\" + directory.FileNames[1]));
    EXPECT_EQ(GridCell(1, 32), 0);
  });
}

TEST_F(DirectoryModelTest, ADirectoryOf600EntriesListsTheFirst513OfEach) {
  char name[16];
  MakeDir("MANY");
  for (int i = 0; i < 600; ++i) {
    // Three digits make name order equal to number order. The longest name, "MANY/F599.ICO", takes
    // 14 bytes with its terminator and fits the buffer.
    std::snprintf(name, sizeof name, "MANY/F%03d.ICO", i);
    MakeFile(name);
    std::snprintf(name, sizeof name, "MANY/D%03d", i);
    MakeDir(name);
  }
  Scan("C:\\MANY");
  ASSERT_EQ(directory.FileCount, 513);
  ASSERT_EQ(directory.DirCount, 513);
  EXPECT_EQ(directory.FileNames[1], "F000.ICO");
  EXPECT_EQ(directory.FileNames[513], "F512.ICO");
  EXPECT_EQ(directory.DirNames[1], "..");
  EXPECT_EQ(directory.DirNames[2], "D000");
  // ".." uses one of the 513 places, leaving 512 for D000 to D511, while the files reach F512.
  EXPECT_EQ(directory.DirNames[513], "D511");
  EXPECT_EQ(directory.FileNames[0], "");
  EXPECT_EQ(directory.DirNames[0], "");

  // The next scan empties what the last one filled.
  MakeDir("SMALL");
  Scan("C:\\SMALL");
  EXPECT_EQ(directory.FileCount, 0);
  EXPECT_EQ(directory.DirCount, 1);
  // Goes to the end of the tables and not just to the counts, so stale names beyond the count are
  // caught. It starts at 2 because ".." is still in DirNames[1].
  for (int i = 2; i < kNameTableSize; ++i) {
    ASSERT_EQ(directory.DirNames[static_cast<size_t>(i)], "") << i;
    ASSERT_EQ(directory.FileNames[static_cast<size_t>(i)], "") << i;
  }
}

TEST_F(DirectoryModelTest, UnreadableDirectoriesAndAnEmptyPatternGiveEmptyTables) {
  MakeDir("ICONS/SUB");
  MakeFile("ICONS/FISH.ICO");
  MakeFile("ICONS/FILE.TXT");
  struct Case {
    const char* dir;
    const char* pattern;
    int dirs, files;
  };
  const Case kCases[] = {
      {"C:\\NOWHERE", "*.ICO", 0, 0}, {"C:\\ICONS\\FILE.TXT", "*.ICO", 0, 0},
      {"A:", "*.ICO", 0, 0},          {"D:\\ICONS", "*.ICO", 0, 0},
      {"C:\\ICONS", "", 2, 0},
  };
  for (const Case& c : kCases) {
    // Leaves two directories and two files in the tables, so a zero afterwards shows that the
    // second scan cleared them and did not merely return early.
    Scan("C:\\ICONS", "*.*"); // something to empty
    Scan(c.dir, c.pattern);
    EXPECT_EQ(directory.DirCount, c.dirs) << c.dir << " " << c.pattern;
    EXPECT_EQ(directory.FileCount, c.files) << c.dir << " " << c.pattern;
    // A scan that finds nothing must not change CurrentDir or fall back to another directory.
    EXPECT_EQ(directory.CurrentDir, c.dir);
  }
}

// The path is cut at its last backslash: in "C:\ICONS\OLD" that is index 8, leaving the eight
// characters "C:\ICONS". With no backslash the drive's root remains, and with no drive either, the
// current drive's root.
TEST_F(DirectoryModelTest, GoToParentShortensToTheLastBackslashOrTheDriveRoot) {
  struct Case {
    const char* from;
    const char* to;
  };
  const Case kCases[] = {
      {"C:\\ICONS\\OLD", "C:\\ICONS"},
      {"C:\\ICONS", "C:"},
      {"C:", "C:"}, // a root stays
      {"A:", "A:"}, //
      {"C:ICONS\\OLD", "C:ICONS"},
      {"C:ICONS", "C:"}, // relative on a drive: that drive's root
      {"ICONS", "C:"},   // no drive: the current drive's root
      {"", "C:"},
      {"\\ICONS", ""}, // the root of the current drive, as typed
  };
  for (const Case& c : kCases) {
    Run([&] {
      directory.CurrentDir = c.from;
      GoToParent();
    });
    EXPECT_EQ(directory.CurrentDir, c.to) << c.from;
  }
}

TEST_F(DirectoryModelTest, GoingUpFromASubdirectoryScansTheRoot) {
  MakeDir("ICONS");
  MakeFile("TOP.ICO");
  // Calls Run directly because Scan would overwrite the CurrentDir that GoToParent leaves.
  Run([] {
    directory.CurrentDir = "C:\\ICONS";
    GoToParent();
    ScanDirectory("*.ICO");
  });
  EXPECT_EQ(directory.CurrentDir, "C:");
  EXPECT_EQ(Dirs(), (Names{"ICONS"}));
  EXPECT_EQ(Files(), (Names{"TOP.ICO"}));
}

TEST_F(DirectoryModelTest, SetDirectoryDropsOneTrailingBackslash) {
  struct Case {
    const char* typed;
    const char* dir;
  };
  const Case kCases[] = {
      {"A:", "A:"},
      {"A:\\", "A:"},
      {"C:\\ICONS\\", "C:\\ICONS"},
      {"C:\\ICONS", "C:\\ICONS"},
      {"\\", ""},
      {"ICONS", "ICONS"},
      {"C:\\NOT\\THERE", "C:\\NOT\\THERE"},
  };
  for (const Case& c : kCases) {
    // A different starting value shows that the typed text replaces CurrentDir: "ICONS" is not
    // appended to it, and a directory that does not exist is accepted unchecked.
    directory.CurrentDir = "C:\\BEFORE";
    SetDirectory(c.typed);
    EXPECT_EQ(directory.CurrentDir, c.dir) << c.typed;
  }
}

TEST_F(DirectoryModelTest, EnterDirectoryNeverMakesCurrentDirLongerThan255) {
  directory.CurrentDir = "C:";
  EnterDirectory("ICONS");
  EXPECT_EQ(directory.CurrentDir, "C:\\ICONS");
  // ".." is appended like any other name and not resolved; GoToParent is what shortens the path.
  EnterDirectory("..");
  EXPECT_EQ(directory.CurrentDir, "C:\\ICONS\\..");

  const std::string long_dir = "C:" + std::string(243, 'X'); // 245 characters
  directory.CurrentDir = long_dir;
  // 245 characters, a backslash and 9 more make 255, the longest allowed.
  EnterDirectory("ABCDEFGHI"); // 255 exactly
  EXPECT_EQ(directory.CurrentDir.size(), 255u);
  directory.CurrentDir = long_dir;
  // One letter more would make 245 + 1 + 10 = 256, so the call leaves CurrentDir whole instead of
  // cutting the name short, which could point to a different directory.
  EnterDirectory("ABCDEFGHIJ"); // would be 256
  EXPECT_EQ(directory.CurrentDir, long_dir);
}

} // namespace
} // namespace kelta
