// Each run is a fresh process, as from a shell or a file manager, timed from the spawn to
// its exit.
#include "convert_bench.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon/icon_pixels.h"

// Measures a converter program from outside: one bench times ordinary exports and imports, the
// other times imports of files built in memory to be slow to decode. Both write their inputs into
// a fresh temporary directory, run the program through TimeRun and remove the directory at the
// end. The byte helpers build upwards, from integers to PNG chunks, whole PNGs and then an icon
// directory that holds them. The goals are only printed; the return value tells whether the runs
// worked, not whether they were fast enough.
extern char** environ;

namespace kelta {

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 30;

// The monotonic clock is not moved by changes to the wall clock, so the difference of two readings
// is a true duration.
uint64_t MonotonicNanos() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000ULL + static_cast<uint64_t>(t.tv_nsec);
}

// Nanoseconds from the spawn to the exit; 0 when the run failed (or, with any_status, when it
// could not be started or was killed).
uint64_t TimeRun(const std::vector<std::string>& args, bool any_status = false) {
  // The pointers borrow the strings in args, which must outlive the spawn. The list ends with a
  // null pointer, and argv[0] must be a path, since posix_spawn does not search PATH.
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const uint64_t start = MonotonicNanos();
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (any_status) // a refusal's message is expected: keep it off the figures
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 0;
  const uint64_t end = MonotonicNanos();
  // A process killed by a signal has no exit status, so it counts as failed even with any_status.
  return WIFEXITED(status) && (any_status || WEXITSTATUS(status) == 0) ? end - start : 0;
}

// Stops at the first failed run, so figures are printed only from a full set. With 30 sorted
// samples the median is samples[15], the upper of the two middle ones.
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
      // The largest value is (255 + 255) / 2 = 255, so the sum fits a byte once halved.
      p[2] = uint8_t((x + y) / 2);
    }
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 256;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed without gaps.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// ---- Hostile files ----

using Bytes = std::vector<uint8_t>;

// PNG stores its integers with the high byte first, while the icon format needs PutLe's low byte
// first.
void PutBe32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    b.push_back(uint8_t(v >> shift));
}
void PutLe(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}

// The length counts the data alone, but the CRC covers type and data; start is therefore taken
// after the length is written.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  PutBe32(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// compressBound gives room for the worst case, and compress2 then sets size to the bytes really
// used, to which the buffer is cut.
Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
  out.resize(size);
  return out;
}

// A PNG of zero pixels (filter 0 on every row); with ztxt, text chunks that unpack to 7 MB
// each come first; without end, its IEND chunk is left off.
Bytes Png(uint32_t side, uint8_t depth, uint8_t color_type, bool end, int ztxt = 0) {
  const int channels = color_type == 6 ? 4 : color_type == 2 ? 3 : 1;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, side);
  PutBe32(header, side);
  header.insert(header.end(), {depth, color_type, 0, 0, 0});
  Chunk(png, "IHDR", header);
  if (ztxt > 0) {
    // A zTXt chunk begins with its keyword, a zero that ends it and compression method 0; the zlib
    // stream follows.
    Bytes text = {'k', 0, 0};
    const Bytes packed = Deflate(Bytes(7'000'000, 'a'));
    text.insert(text.end(), packed.begin(), packed.end());
    for (int i = 0; i < ztxt; ++i)
      Chunk(png, "zTXt", text);
  }
  // One filter byte plus the pixel bits rounded up to bytes. At side 4096, 1-bit grey gives 1 +
  // 512 = 513 bytes a row, and 16-bit RGBA gives 32,769, about 134 MB for the picture before
  // compression.
  const size_t row = 1 + (size_t(side) * depth * size_t(channels) + 7) / 8;
  Chunk(png, "IDAT", Deflate(Bytes(row * side, 0)));
  if (end) Chunk(png, "IEND", {});
  return png;
}

// An icon directory of count entries, entry i pointing at images[i % images.size()].
Bytes IconOf(const std::vector<Bytes>& images, size_t count) {
  Bytes ico;
  PutLe(ico, 0, 2);
  PutLe(ico, 1, 2);
  // The count field has 16 bits, so 65,535 entries is the most a directory can state.
  PutLe(ico, uint32_t(count), 2);
  std::vector<uint32_t> offsets;
  // Image data starts after the 6-byte header and 16 bytes per entry: at 1,048,566 for 65,535
  // entries.
  uint32_t at = uint32_t(6 + 16 * count);
  for (const Bytes& image : images) {
    offsets.push_back(at);
    at += uint32_t(image.size());
  }
  for (size_t i = 0; i < count; ++i) {
    PutLe(ico, 0, 4);
    PutLe(ico, 1, 2);
    PutLe(ico, 32, 2);
    // The modulo lets many entries share one stored image, so images must not be empty when count
    // is above 0.
    PutLe(ico, uint32_t(images[i % images.size()].size()), 4);
    PutLe(ico, offsets[i % images.size()], 4);
  }
  for (const Bytes& image : images)
    ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

} // namespace

int HostileImportBench(int argc, char** argv) {
  std::error_code ec;
  const std::string kelta =
      argc > 2 ? argv[2]
               : (fs::read_symlink("/proc/self/exe", ec).parent_path() / "kelta").string();
  std::string templ = (fs::temp_directory_path() / "kelta-bench-XXXXXX").string();
  // mkdtemp replaces the X's in templ itself, so dir can be taken from it only afterwards.
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const fs::path dir = templ;
  const Bytes one_bit = Png(4096, 1, 0, false), rgba16 = Png(4096, 16, 6, false);
  std::vector<Bytes> distinct;
  // Adds copies while their total stays below 1.9 MB. Each copy is stored at its own offset, so
  // the entries share no data.
  for (size_t size = 0; size + one_bit.size() < 1'900'000; size += one_bit.size())
    distinct.push_back(one_bit);
  const struct {
    const char* what;
    Bytes bytes;
  } files[] = {
      {"65,535 entries, one unfinished 4096 x 4096 1-bit PNG", IconOf({one_bit}, 65535)},
      {"65,535 entries, one unfinished 4096 x 4096 16-bit RGBA PNG", IconOf({rgba16}, 65535)},
      {"every entry its own unfinished 4096 x 4096 PNG", IconOf(distinct, distinct.size())},
      {"a PNG of 100 text chunks of 7 MB unpacked", Png(32, 8, 0, true, 100)},
  };
  bool ok = true;
  for (const auto& file : files) {
    const std::string path = (dir / "hostile").string(), out = (dir / "out.ico").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import starts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), long(file.bytes.size()));
    const uint64_t ns = TimeRun({kelta, "import", path, out}, true);
    if (ns == 0) {
      std::printf("import of a hostile file (%s): the run failed\n", file.what);
      ok = false;
      continue;
    }
    std::printf("import of a hostile file (%s, %zu KB): %.2f s, start-up included (goal <= 1 s)\n",
                file.what, file.bytes.size() / 1024, double(ns) / 1e9);
  }
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

int ConvertBench(int argc, char** argv) {
  std::error_code ec;
  const std::string kelta =
      argc > 2 ? argv[2]
               : (fs::read_symlink("/proc/self/exe", ec).parent_path() / "kelta").string();
  std::string templ = (fs::temp_directory_path() / "kelta-bench-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const fs::path dir = templ;
  IconPixels pixels;
  // Values stay within 0..15. Since 7 * 32 is a multiple of 16, i / 32 is what makes each run of
  // 32 pixels differ from the last: pixel 0 gets 0, pixel 32 gets 1.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>((i * 7 + i / 32) % 16);
  const auto file = EncodeIconFile(pixels);
  std::ofstream(dir / "icon.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  const std::string ico = (dir / "icon.ico").string(), png = (dir / "icon.png").string();
  const std::string back = (dir / "back.ico").string(), photo = (dir / "photo.png").string();
  bool ok = Report("export of one icon", {kelta, "export", ico, png});
  // Reads the PNG that the export has just written, so it runs only if that succeeded.
  ok = ok && Report("import of one icon", {kelta, "import", png, back});
  ok =
      ok && WritePhoto(photo) &&
      Report("import of a 256 x 256 picture, dithered", {kelta, "import", photo, back, "--dither"});
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

} // namespace kelta
