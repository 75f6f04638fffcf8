// Each run is a fresh process, as from a shell or a file manager, timed from the spawn to
// its exit.
#include "convert_bench.h"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon/icon_pixels.h"

// Times the command-line program by starting it as a child process again and again. ConvertBench
// makes a scratch directory and an icon file, then hands argument lists to Report, which takes its
// samples from TimeRun. The steps build on one another: the import reads the PNG that the export
// left, so the first failure skips the rest.
extern char** environ;

namespace kelta {

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 30;

uint64_t MonotonicNanos() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000ULL + static_cast<uint64_t>(t.tv_nsec);
}

// Nanoseconds from the spawn to the exit; 0 when the run failed.
uint64_t TimeRun(const std::vector<std::string>& args) {
  // The pointers lead into the strings of args. posix_spawn needs the null at the end and takes
  // argv[0] as a path, without searching PATH.
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const uint64_t start = MonotonicNanos();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 0;
  const uint64_t end = MonotonicNanos();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? end - start : 0;
}

bool Report(const char* what, const std::vector<std::string>& args) {
  std::vector<uint64_t> samples;
  for (int i = 0; i < kRuns; ++i) {
    const uint64_t ns = TimeRun(args);
    if (ns == 0) {
      std::printf("%s: the run failed\n", what);
      return false;
    }
    samples.push_back(ns);
  }
  std::sort(samples.begin(), samples.end());
  // With 30 sorted samples the index is 15, the upper of the two middle ones.
  std::printf("%s, start-up included: median %.1f ms, slowest %.1f ms (goal < 20 ms)\n", what,
              double(samples[samples.size() / 2]) / 1e6, double(samples.back()) / 1e6);
  return true;
}

bool WritePhoto(const std::string& path) { // smooth colours that no 16 explain
  std::vector<uint8_t> rgb(256 * 256 * 3);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &rgb[size_t(y * 256 + x) * 3];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t((x + y) / 2);
    }
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 256;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace

int ConvertBench(int argc, char** argv) {
  std::error_code ec;
  const std::string kelta =
      argc > 2 ? argv[2]
               : (fs::read_symlink("/proc/self/exe", ec).parent_path() / "kelta").string();
  std::string templ = (fs::temp_directory_path() / "kelta-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so templ names the real directory only after this call.
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const fs::path dir = templ;
  IconPixels pixels;
  // As 32 * 7 is a multiple of 16, i * 7 alone would repeat every 32 pixels; i / 32 shifts each
  // such group by one: i = 0 gives 0, i = 32 gives 225 % 16 = 1.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>((i * 7 + i / 32) % 16);
  const auto file = EncodeIconFile(pixels);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a child opens it.
  std::ofstream(dir / "icon.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  const std::string ico = (dir / "icon.ico").string(), png = (dir / "icon.png").string();
  const std::string back = (dir / "back.ico").string(), photo = (dir / "photo.png").string();
  bool ok = Report("export of one icon", {kelta, "export", ico, png});
  ok = ok && Report("import of one icon", {kelta, "import", png, back});
  ok =
      ok && WritePhoto(photo) &&
      Report("import of a 256 x 256 picture, dithered", {kelta, "import", photo, back, "--dither"});
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

} // namespace kelta
