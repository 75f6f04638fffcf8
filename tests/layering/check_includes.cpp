// Keeps the source tree's layers: every #include "..." under the given src/ folder may name
// only its own folder or one below it, in the order platform, ui, icon, canvas, tools,
// dialogs, app; platform/ (backends included) may name only platform/. Besides the order:
// a header in a private/ folder is its folder's own (platform/private/ for platform/ alone);
// a backend's folder (platform/sdl/, web/, script/, posix/) is reached from above platform/
// only by the program's entry points (app/main.cpp, app/web_main.cpp); and <SDL.h> (any
// <SDL...> header) is included only under platform/sdl/. Prints each offending file and line
// and exits 1; exits 0 when the tree keeps the order.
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

// The folders of platform/ that each hold one backend: what the program's logic never sees.
constexpr std::array<std::string_view, 4> kBackends = {"platform/sdl/", "platform/web/",
                                                       "platform/script/", "platform/posix/"};
// The files that choose a backend and hand it to the program.
constexpr std::array<std::string_view, 2> kEntryPoints = {"app/main.cpp", "app/web_main.cpp"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The folder whose private/ folder holds target ("platform/" for "platform/private/x.h"), or
// empty when target lies in no private/ folder.
std::string PrivateOwner(const std::string& target) {
  const size_t at = target.rfind("private/");
  if (at == std::string::npos || (at > 0 && target[at - 1] != '/')) return {};
  return target.substr(0, at);
}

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
  static const std::regex sdl_line(R"(^\s*#\s*include\s*[<"]SDL2?[/_.A-Za-z0-9]*[>"])");
  const bool in_sdl = StartsWith(relative, "platform/sdl/");
  const bool entry_point =
      std::find(kEntryPoints.begin(), kEntryPoints.end(), relative) != kEntryPoints.end();
  std::ifstream in(file);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::smatch m;
    if (!in_sdl && std::regex_search(text, sdl_line)) {
      faults.push_back({relative, number, "SDL is included only under platform/sdl/: " + text});
      continue;
    }
    if (!std::regex_search(text, m, include_line)) continue;
    const std::string target = m[1];
    const int layer = LayerOf(target);
    const std::string owner = PrivateOwner(target);
    const bool backend = std::any_of(kBackends.begin(), kBackends.end(),
                                     [&](std::string_view b) { return StartsWith(target, b); });
    if (!owner.empty() && !StartsWith(relative, owner)) {
      faults.push_back({relative, number, "a private header of " + owner + ": " + text});
    } else if (backend && own > 0 && !entry_point) {
      faults.push_back({relative, number,
                        "a backend is reached only from the entry points (app/main.cpp, "
                        "app/web_main.cpp): " +
                            text});
    } else if (own < 0) {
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
