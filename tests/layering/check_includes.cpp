// Keeps the source tree's layers: every #include "..." under the given src/ folder may name
// only its own folder or one below it, in the order platform, ui, icon, canvas, tools,
// dialogs, app; platform/ (backends included) may name only platform/. Prints each offending
// file and line and exits 1; exits 0 when the tree keeps the order.
//
// Usage: check_includes SRC_DIR
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 7> kLayers = {"platform", "ui",      "icon", "canvas",
                                                     "tools",    "dialogs", "app"};

// The layer of a path relative to src/ (its first folder); -1 when it names none.
int LayerOf(const std::string& relative) {
  std::string first = relative.substr(0, relative.find('/'));
  auto it = std::find(kLayers.begin(), kLayers.end(), first);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

struct Fault {
  std::string file;
  int line;
  std::string text;
};

void CheckFile(const fs::path& src, const fs::path& file, std::vector<Fault>& faults) {
  const std::string relative = fs::relative(file, src).generic_string();
  const int own = LayerOf(relative);
  static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::ifstream in(file);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::smatch m;
    if (!std::regex_search(text, m, include_line)) continue;
    const std::string target = m[1];
    const int layer = LayerOf(target);
    if (own < 0) {
      faults.push_back({relative, number, "a file outside the seven folders: " + text});
    } else if (layer < 0) {
      faults.push_back({relative, number, "names no folder of the order: " + text});
    } else if (own == 0 && layer != 0) {
      faults.push_back({relative, number, "platform/ includes only platform/: " + text});
    } else if (layer > own) {
      faults.push_back({relative, number,
                        std::string(kLayers[own]) + "/ includes " + std::string(kLayers[layer]) +
                            "/, which lies above it: " + text});
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: check_includes SRC_DIR\n";
    return 2;
  }
  const fs::path src = argv[1];
  if (!fs::is_directory(src)) {
    std::cerr << src << " is no folder\n";
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Fault> faults;
  for (const fs::path& file : files)
    CheckFile(src, file, faults);
  for (const Fault& f : faults)
    std::cout << "src/" << f.file << ":" << f.line << ": " << f.text << "\n";
  std::cout << files.size() << " files read, " << faults.size() << " includes out of order\n";
  return faults.empty() ? 0 : 1;
}
