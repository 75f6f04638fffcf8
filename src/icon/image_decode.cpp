// PNG through libpng, and our own reading of icon directories and the bitmaps inside them.
// Every size and offset a file gives is checked against the bytes that are there.
#include "icon/image_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

// The browser build has no libpng: there, a PNG is refused with a reason.
#ifndef __EMSCRIPTEN__
#define KELTA_HAVE_LIBPNG 1
#include <png.h>
#endif

namespace kelta {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Neither this nor the two readers below check bounds: the caller must know that every byte from
// at on is there.
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Each byte is widened before the shift, because a byte of 128 or more shifted by 24 would not fit
// a signed int.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
// PNG stores its numbers with the high byte first, unlike icon files.
uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 |
         uint32_t{b[at + 3]};
}

// The length is tested first, so that memcmp stays inside a file shorter than the signature.
bool IsPng(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kPngSignature &&
         std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

#ifdef KELTA_HAVE_LIBPNG
// ---- PNG ----

struct PngSource {
  std::span<const uint8_t> bytes;
  // Never passes bytes.size(), which lets PngRead subtract the two without wrapping.
  size_t pos = 0;
  // A plain array, filled before the jump, so the reason outlives the libpng state and DecodePng
  // can report it.
  char message[160] = {};
};

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it goes through PngFail back to the setjmp in ReadPng, so the copy
  // below runs only when enough bytes remain.
  if (count > source->bytes.size() - source->pos) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes.data() + source->pos, count);
  source->pos += count;
}

// libpng requires that an error handler not return. The text is copied out first, cut to fit the
// array, and then the jump makes ReadPng answer false.
void PngFail(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// Everything that lives across the jumps stays in memory the caller owns.
bool ReadPng(png_structp png, png_infop info, DecodedImage* image, std::vector<png_bytep>* rows) {
  // setjmp answers 0 on the first pass; after PngFail's jump it answers 1, and reading ends here
  // whatever step had failed.
  if (setjmp(png_jmpbuf(png))) return false;
  // Set before the header is read, so a picture with a side above 4096 fails in png_read_info,
  // before any pixels are allocated.
  png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
  // Only the chunks that make the picture are read: text and profiles are never used, and a
  // file of compressed text chunks would cost gigabytes to unpack.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int color_type = png_get_color_type(png, info);
  // The palette is copied before the transforms below turn indexes into colours; afterwards the
  // pixels alone no longer tell which entries the file had.
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    // The transparency list may be shorter than the palette: with 16 colours and 1 alpha value,
    // entries 1 to 15 become opaque.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
      png_get_tRNS(png, info, &alpha, &alpha_count, nullptr);
    for (int i = 0; i < count; ++i) {
      image->palette.push_back({entries[i].red, entries[i].green, entries[i].blue,
                                i < alpha_count ? alpha[i] : uint8_t{255}});
    }
  }
  // These transforms bring every colour type and depth to 8-bit red, green, blue, alpha. They must
  // be set before png_read_update_info, which works out the row size from them.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Rows are read straight into Rgba pixels, so a row must be exactly 4 bytes a pixel, 128 for a
  // width of 32. Anything longer would write past its row.
  if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row layout");
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  // The row pointers below point into this vector, so it must not be resized until the reading is
  // done.
  image->pixels.assign(size_t{width} * height, Rgba{});
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    (*rows)[y] = reinterpret_cast<png_bytep>(image->pixels.data() + size_t{y} * width);
  png_read_image(png, rows->data());
  // Reads on to the closing chunk: a file cut off after its last pixel still fails.
  png_read_end(png, nullptr);
  return true;
}

#endif

// ---- Icon files ----

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
// The shortest header accepted. The fixed fields read from a bitmap all lie within these 40 bytes.
constexpr uint32_t kBitmapHeaderBytes = 40;

struct Entry {
  std::span<const uint8_t> data; // the image's bytes, cut to the file
  int width = 0;
  int height = 0;
  int bits = 0; // bits a pixel, from the image itself
  // Place in the directory, the last tie-break in Better.
  size_t order = 0;
};

// The size and depth the image itself declares; nullopt when it is neither a bitmap nor a
// PNG that can be told.
std::optional<Entry> InspectEntry(std::span<const uint8_t> data) {
  Entry entry;
  entry.data = data;
  if (IsPng(data)) {
    // The signature takes 8 bytes and the header chunk's length and type 8 more. Width then starts
    // at 16, height at 20, depth is byte 24 and colour type byte 25, so 26 bytes are needed.
    if (data.size() < 26) return std::nullopt;
    // The cap keeps the cast to int positive and the later product of both sides within 64 bits. A
    // side that large exceeds the file's budget anyway.
    entry.width = static_cast<int>(std::min<uint32_t>(Be32(data, 16), 1u << 30));
    entry.height = static_cast<int>(std::min<uint32_t>(Be32(data, 20), 1u << 30));
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const uint8_t type = data[25];
    // Depth is given per channel: colour type 6 at depth 8 has 4 channels, so 32 bits. Type 3
    // holds one palette index a pixel, and an undefined type counts as 0 bits.
    entry.bits = type < 7 ? data[24] * (type == 3 ? 1 : channels[type]) : 0;
    return entry;
  }
  // DecodeBitmap reads its header fields without checking the length again and relies on this
  // test.
  if (data.size() < kBitmapHeaderBytes || Le32(data, 0) < kBitmapHeaderBytes) return std::nullopt;
  const auto width = static_cast<int32_t>(Le32(data, 4));
  const auto height = static_cast<int32_t>(Le32(data, 8));
  // A negative height means rows stored from the top down. INT32_MIN is refused because std::abs
  // has no positive int to give for it.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  entry.width = width;
  entry.height = std::abs(height) / 2; // the colour image and the mask together
  entry.bits = Le16(data, 14);
  return entry;
}

// The better image for a 32 x 32 icon first.
bool Better(const Entry& a, const Entry& b) {
  const auto rank = [](const Entry& e) {
    const bool exact = e.width == 32 && e.height == 32;
    const bool larger = !exact && e.width >= 32 && e.height >= 32;
    const int64_t area = int64_t{e.width} * e.height;
    // exact, then larger (smallest first), then smaller (largest first)
    const int group = exact ? 0 : larger ? 1 : 2;
    const int64_t size_key = group == 1 ? area : -area;
    // Among 32 x 32 images, 4 bits rank at -1000, ahead of 32 bits at -32; otherwise the deeper
    // image comes first.
    const int depth_key = exact && e.bits == 4 ? -1000 : -e.bits;
    return std::tuple(group, group == 0 ? 0 : size_key, depth_key, e.order);
  };
  return rank(a) < rank(b);
}

bool DecodeBitmap(std::span<const uint8_t> data, DecodedImage& image, std::string& error) {
  const uint32_t header = Le32(data, 0);
  // With the header inside the data, data.size() - at below cannot wrap.
  if (header > data.size()) {
    error = "the bitmap header runs past the end of the file";
    return false;
  }
  const auto raw_height = static_cast<int32_t>(Le32(data, 8));
  const int width = static_cast<int32_t>(Le32(data, 4));
  const int height = std::abs(raw_height) / 2;
  const bool bottom_up = raw_height > 0;
  const int bits = Le16(data, 14);
  const uint32_t compression = Le32(data, 16);
  if (width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide) {
    error = "the image size is out of range (" + std::to_string(width) + " x " +
            std::to_string(height) + ")";
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    error = "unsupported icon bitmap of " + std::to_string(bits) + " bits a pixel";
    return false;
  }
  if (compression != 0) {
    error = "unsupported compressed icon bitmap";
    return false;
  }
  size_t at = header;
  std::vector<Rgba> palette;
  if (bits <= 8) {
    const uint32_t used = Le32(data, 32);
    // A count of 0 means the full palette, 16 entries at 4 bits. A larger count than the depth can
    // index is held to that number.
    const uint32_t entries = used == 0 || used > (1u << bits) ? 1u << bits : used;
    if (entries * 4 > data.size() - at) {
      error = "the palette runs past the end of the file";
      return false;
    }
    // Entries are stored blue, green, red and an unused byte. The loop also moves at to the first
    // byte of the pixels.
    for (uint32_t i = 0; i < entries; ++i, at += 4)
      palette.push_back({data[at + 2], data[at + 1], data[at], 255});
  }
  // Rows are padded to 4 bytes: at 4 bits a pixel, a width of 32 takes 16 bytes and a width of 33
  // takes 20.
  const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
  if (stride * size_t(height) > data.size() - at) {
    error = "the pixels run past the end of the file";
    return false;
  }
  const size_t mask_at = at + stride * size_t(height);
  // The mask has 1 bit a pixel with the same padding, so 32 pixels take 4 bytes and 33 take 8.
  const size_t mask_stride = (size_t(width) + 31) / 32 * 4;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height), Rgba{});
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    // Output runs from the top, so in a bottom-up file of 32 rows output row 0 reads stored row
    // 31.
    const size_t row = at + stride * size_t(bottom_up ? height - 1 - y : y);
    Rgba* out = image.pixels.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      if (bits <= 8) {
        const size_t bit = size_t(x) * size_t(bits);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives a shift of 4 and x =
        // 1 a shift of 0; at 8 bits the shift is 0 throughout.
        const unsigned shift = 8 - unsigned(bits) - unsigned(bit % 8);
        const unsigned index = (data[row + bit / 8] >> shift) & ((1u << bits) - 1);
        // A palette may be shorter than the depth allows; an index beyond it gives opaque black.
        out[x] = index < palette.size() ? palette[index] : Rgba{0, 0, 0, 255};
      } else {
        const uint8_t* p = &data[row + size_t(x) * size_t(bits / 8)];
        out[x] = {p[2], p[1], p[0], bits == 32 ? p[3] : uint8_t{255}};
        any_alpha = any_alpha || (bits == 32 && p[3] != 0);
      }
    }
  }
  // A 32-bit image whose alpha is all zero predates alpha: its mask says what shows. The
  // mask may be missing (the file ends after the colours): then every pixel shows.
  const bool use_mask = bits != 32 || !any_alpha;
  for (int y = 0; use_mask && y < height; ++y) {
    const size_t row = mask_at + mask_stride * size_t(bottom_up ? height - 1 - y : y);
    // Only 32-bit pixels need raising here, since the other depths were already set opaque. The
    // loop goes on instead of stopping because in a bottom-up file the lower output rows lie
    // earlier in the data and may still be there.
    if (row + mask_stride > data.size()) {
      for (int x = 0; bits == 32 && x < width; ++x)
        image.pixels[size_t(y) * size_t(width) + size_t(x)].a = 255;
      continue;
    }
    for (int x = 0; x < width; ++x) {
      Rgba& pixel = image.pixels[size_t(y) * size_t(width) + size_t(x)];
      // The highest bit is the leftmost pixel: x = 9 reads byte 1, shifted by 6. A set bit means
      // transparent.
      const bool transparent = (data[row + size_t(x) / 8] >> (7 - x % 8)) & 1;
      pixel.a = transparent ? 0 : 255;
    }
    // Set only once a mask row has really been read, so a picture without its mask does not claim
    // inverting whites.
    image.mask_inverts_white = true;
  }
  image.palette = std::move(palette);
  return true;
}

} // namespace

int64_t DecodeCost(int width, int height) {
  // A 16 x 16 picture has 256 pixels but costs 1024. Widening before the multiplication keeps
  // large claimed sizes from overflowing int.
  return std::max(int64_t{width} * int64_t{height}, kMinDecodeCost);
}

#ifdef KELTA_HAVE_LIBPNG
bool DecodePng(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error) {
  image = {};
  PngSource source;
  source.bytes = bytes;
  // source serves as both error and read pointer, so it has to live until the read struct is
  // destroyed.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &source, PngRead);
  std::vector<png_bytep> rows;
  const bool ok = ReadPng(png, info, &image, &rows);
  // Reached after success and after a jump alike, so the libpng structs are freed either way.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    // A failure midway may leave a size, a palette and some rows behind; the caller gets an empty
    // image instead.
    image = {};
    error = std::string("not a readable PNG: ") + source.message;
  }
  return ok;
}
#else
bool DecodePng(std::span<const uint8_t>, DecodedImage& image, std::string& error) {
  image = {};
  error = "PNG is not supported in this build";
  return false;
}
#endif

std::vector<ImageInFile> ImagesToTry(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < kDirectoryBytes || Le16(bytes, 0) != 0 || Le16(bytes, 2) != 1) {
    error = "not an icon file";
    return {};
  }
  const size_t count = Le16(bytes, 4);
  if (count == 0) {
    error = "the icon file holds no image";
    return {};
  }
  if (count * kEntryBytes > bytes.size() - kDirectoryBytes) {
    error = "the icon directory runs past the end of the file";
    return {};
  }
  // Entries that share an image's offset share its decoding: the longest of their sizes
  // stands for all (more bytes never make an image fail that fewer decode).
  std::vector<Entry> entries;
  std::unordered_map<uint32_t, size_t> entry_at; // offset -> index in entries
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDirectoryBytes + i * kEntryBytes;
    const uint32_t size = Le32(bytes, at + 8);
    const uint32_t offset = Le32(bytes, at + 12);
    // One bad offset drops only its own entry; the others are still considered.
    if (offset >= bytes.size()) continue;
    // A size beyond the end is cut to the file; the decoder then tells what is missing.
    const size_t length = std::min<size_t>(size == 0 ? SIZE_MAX : size, bytes.size() - offset);
    // Only entries that passed InspectEntry are in the map. One too short to inspect does not keep
    // a later, longer entry at the same offset from being tried.
    if (const auto same = entry_at.find(offset); same != entry_at.end()) {
      Entry& kept = entries[same->second];
      if (length > kept.data.size()) kept.data = bytes.subspan(offset, length);
      continue;
    }
    if (auto entry = InspectEntry(bytes.subspan(offset, length))) {
      entry->order = i;
      entry_at.emplace(offset, entries.size());
      entries.push_back(*entry);
    }
  }
  if (entries.empty()) {
    error = "no image of the icon file can be read";
    return {};
  }
  std::stable_sort(entries.begin(), entries.end(), Better);
  std::vector<ImageInFile> images;
  int64_t budget = kMaxDecodedPixelsPerFile;
  for (const Entry& entry : entries) {
    const int64_t cost = DecodeCost(entry.width, entry.height);
    // One 4096 x 4096 image uses the whole budget, and every further image is then skipped.
    if (cost > budget) continue; // a smaller one further on may still fit
    budget -= cost;
    images.push_back({size_t(entry.data.data() - bytes.data()), entry.data.size(), entry.width,
                      entry.height, IsPng(entry.data)});
  }
  if (images.empty()) error = "the icon file's images are too large to decode";
  return images;
}

bool DecodeIco(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error,
               const PngDecoder& png) {
  image = {};
  const std::vector<ImageInFile> images = ImagesToTry(bytes, error);
  if (images.empty()) return false;
  std::string first_error;
  for (const ImageInFile& at : images) {
    const auto data = bytes.subspan(at.offset, at.size);
    image = {};
    if (at.png ? png(data, image, error) : DecodeBitmap(data, image, error)) return true;
    // The images come best first, so the first failure is the one worth reporting if none decodes.
    if (first_error.empty()) first_error = error;
  }
  image = {};
  error = first_error;
  return false;
}

bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error,
                 const PngDecoder& png) {
  if (IsPng(bytes)) return png(bytes, image, error);
  if (bytes.size() >= 4 && Le16(bytes, 0) == 0 && Le16(bytes, 2) == 1)
    return DecodeIco(bytes, image, error, png);
  image = {};
  error = "neither a PNG nor an icon file";
  return false;
}

bool ImageFromRgba(std::span<const uint8_t> rgba, int width, int height,
                   std::span<const uint8_t> palette_rgba, DecodedImage& image, std::string& error) {
  image = {};
  if (width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide) {
    error = "the image size is out of range (" + std::to_string(width) + " x " +
            std::to_string(height) + ")";
    return false;
  }
  const size_t count = size_t(width) * size_t(height);
  // The palette must be whole 4-byte colours, at most 256 of them; the pixels must fill the size
  // exactly, or the copy below would overrun.
  if (rgba.size() != count * 4 || palette_rgba.size() % 4 != 0 || palette_rgba.size() > 256 * 4) {
    error = "the pixels do not match the image size";
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels.resize(count);
  std::memcpy(image.pixels.data(), rgba.data(), rgba.size());
  image.palette.resize(palette_rgba.size() / 4);
  if (!palette_rgba.empty()) // an empty span may have no address to copy from
    std::memcpy(image.palette.data(), palette_rgba.data(), palette_rgba.size());
  return true;
}

DecodedImage ScaleTo(const DecodedImage& image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  DecodedImage out;
  out.width = width;
  out.height = height;
  out.mask_inverts_white = image.mask_inverts_white;
  out.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    // Source rows y0 up to, not including, y1 fall on this row. From 48 to 32, row 1 covers source
    // rows 1 and 2. From 16 to 32, rows 2 and 3 both take source row 1, as std::max keeps at least
    // one row.
    const int y0 = y * image.height / height;
    const int y1 = std::max(y0 + 1, (y + 1) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * image.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * image.width / width);
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const Rgba& p = image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
          // Weighting by alpha keeps the hidden colour of transparent pixels from tinting the
          // edges.
          r += uint64_t{p.r} * p.a;
          g += uint64_t{p.g} * p.a;
          b += uint64_t{p.b} * p.a;
          a += p.a;
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      Rgba& p = out.pixels[size_t(y) * size_t(width) + size_t(x)];
      // With no opacity there is no weight to divide by, so the pixel becomes transparent white.
      if (a == 0) {
        p = {255, 255, 255, 0};
      } else {
        // Adding half the divisor rounds to nearest. One opaque red and one transparent pixel give
        // a = 255 and n = 2: red stays 255 and alpha becomes 128.
        p = {uint8_t((r + a / 2) / a), uint8_t((g + a / 2) / a), uint8_t((b + a / 2) / a),
             uint8_t((a + n / 2) / n)};
      }
    }
  }
  return out;
}

DecodedImage ScaleTo32(const DecodedImage& image) {
  return ScaleTo(image, 32, 32);
}

} // namespace kelta
