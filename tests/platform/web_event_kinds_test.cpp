// The page writes host event records for the program by number: its table of kinds must be
// the program's enum, name for name and number for number, or a key press would arrive as
// something else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The enum's names with their numbers, as the compiler numbers them (no initialisers).
std::map<std::string, int> EnumKinds() {
  const std::string header = ReadText(fs::path(KELTA_SOURCE_DIR) / "src/platform/backend.h");
  std::smatch body;
  EXPECT_TRUE(
      std::regex_search(header, body, std::regex(R"(enum class HostEventKind[^{]*\{([^}]*)\})")));
  std::map<std::string, int> kinds;
  const std::string members = std::regex_replace(body[1].str(), std::regex("//[^\n]*"), "");
  EXPECT_EQ(members.find('='), std::string::npos) << "numbered by hand: read the numbers too";
  const std::regex name(R"(\b([A-Za-z_]\w*)\b)");
  for (auto it = std::sregex_iterator(members.begin(), members.end(), name);
       it != std::sregex_iterator(); ++it) {
    const int number = static_cast<int>(kinds.size());
    kinds[(*it)[1].str()] = number;
  }
  return kinds;
}

// The page's `KIND = { Name: number, ... }`.
std::map<std::string, int> PageKinds() {
  const std::string page = ReadText(fs::path(KELTA_SOURCE_DIR) / "src/platform/web/page/events.js");
  std::smatch table;
  EXPECT_TRUE(std::regex_search(page, table, std::regex(R"(const KIND = \{([^}]*)\})")));
  std::map<std::string, int> kinds;
  const std::string entries = table[1].str();
  const std::regex entry(R"((\w+)\s*:\s*(\d+))");
  for (auto it = std::sregex_iterator(entries.begin(), entries.end(), entry);
       it != std::sregex_iterator(); ++it) {
    kinds[(*it)[1].str()] = std::stoi((*it)[2].str());
  }
  return kinds;
}

TEST(WebEventKinds, ThePagesTableIsTheProgramsEnum) {
  const std::map<std::string, int> program = EnumKinds();
  // The header read as the compiler reads it: its last kind has the number it was given.
  ASSERT_EQ(program.size(), static_cast<size_t>(HostEventKind::Close) + 1);
  EXPECT_EQ(program.at("Close"), static_cast<int>(HostEventKind::Close));
  EXPECT_EQ(PageKinds(), program);
}

} // namespace
} // namespace kelta
