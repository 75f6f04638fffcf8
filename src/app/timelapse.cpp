// The picture of each change is kept deflated; the animation is made at the end, when the
// number of frames is known (an APNG says it up front). Both encoders are our own: APNG is
// PNG chunks with zlib, GIF is LZW.
#include "app/timelapse.h"

#include <algorithm>
#include <unordered_map>
#include <zlib.h>

#include "icon/icon_grid.h"
#include "icon/png_export.h"

namespace kelta {

namespace {

// The total over all stored changes, 512 MiB. Passing it makes Encode fail as a whole instead of
// giving an animation that ends early.
constexpr uint64_t kMaxPackedBytes = 512ull << 20; // the changes kept, deflated
// A pixel is one byte in every frame, and both PNG palettes and GIF colour tables end at 256
// entries.
constexpr size_t kMaxPalette = 256;

// Packs into a buffer of zlib's worst-case size, then cuts it to what was written. Even empty data
// packs to some bytes, so an empty result can only mean failure.
std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// The caller must know the exact unpacked size: data that comes out shorter or does not fit counts
// as failure, answered by an empty vector.
std::vector<uint8_t> Inflate(std::span<const uint8_t> data, size_t size) {
  std::vector<uint8_t> out(size);
  uLongf got = static_cast<uLongf>(size);
  if (uncompress(out.data(), &got, data.data(), static_cast<uLong>(data.size())) != Z_OK ||
      got != size)
    return {};
  return out;
}

// High byte first, the order PNG wants; GIF's numbers go through PutLe16, low byte first.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone while the
// checksum covers type and data, so start is taken after the length is written.
void Chunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

// ---- GIF's LZW ----

class BitWriter {
 public:
  // Codes are packed from the low bit up, as GIF reads them. Fewer than 8 bits stay behind after
  // each call, so with codes of at most 12 bits the accumulator holds at most 19 of its 32.
  void Put(uint32_t code, int bits) {
    acc_ |= code << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      filled_ -= 8;
    }
  }
  // Flushes the last partial byte, its unused high bits zero, and moves the bytes out, so a writer
  // serves for one stream.
  std::vector<uint8_t> Finish() {
    if (filled_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_));
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t acc_ = 0;
  int filled_ = 0;
};

// Codes widen as the table fills and the table starts afresh when it is full, in step
// with how a decoder rebuilds it.
std::vector<uint8_t> Lzw(std::span<const uint8_t> pixels, int min_bits) {
  // The codes below clear stand for single pixels, so each pixel must be less than 1 << min_bits.
  // With min_bits 2, clear is 4, end is 5 and the first free code is 6.
  const uint32_t clear = 1u << min_bits;
  const uint32_t end = clear + 1;
  BitWriter out;
  std::unordered_map<uint32_t, uint32_t> table;
  uint32_t next = end + 1;
  int bits = min_bits + 1;
  out.Put(clear, bits);
  if (pixels.empty()) {
    out.Put(end, bits);
    return out.Finish();
  }
  uint32_t prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    // A known string plus one pixel. The pixel fills the low 8 bits and the prefix is at most 12
    // bits wide, so no two pairs share a key.
    const uint32_t key = (prefix << 8) | pixels[i];
    const auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Put(prefix, bits);
    table.emplace(key, next);
    // The test uses the code just given out, as the decoder's table runs one entry behind. With
    // min_bits 2, codes 6 and 7 leave the width at 3 bits, and giving out 8 raises it to 4.
    if (next >= (1u << bits)) ++bits;
    // GIF codes have at most 12 bits. Starting over at 4095 means 4096, which would need a 13th
    // bit, is never given out.
    if (next == 4095) {
      out.Put(clear, bits);
      table.clear();
      next = end + 1;
      bits = min_bits + 1;
    } else {
      ++next;
    }
    // The pixel that broke the match has not been written yet; it begins the next string, also
    // after a clear.
    prefix = pixels[i];
  }
  out.Put(prefix, bits);
  out.Put(end, bits);
  return out.Finish();
}

} // namespace

// Calls frame once for each delay, in order, and expects width * height palette numbers each time.
// Answers an empty vector when a frame cannot be packed.
std::vector<uint8_t> EncodeApng(int width, int height, std::span<const uint32_t> palette,
                                int transparent, const FrameSource& frame,
                                const std::vector<uint32_t>& delays_ms) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> data;
  Put32(data, static_cast<uint32_t>(width));
  Put32(data, static_cast<uint32_t>(height));
  data.insert(data.end(), {8, 3, 0, 0, 0}); // 8-bit palette
  Chunk(out, "IHDR", data);
  data.clear();
  for (const uint32_t color : palette)
    data.insert(data.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  Chunk(out, "PLTE", data);
  if (transparent >= 0) {
    // One alpha byte for each palette entry: those below transparent are opaque, and transparent
    // and all after it are see-through.
    data.assign(palette.size(), 0);
    std::fill(data.begin(), data.begin() + std::min<long>(transparent, std::ssize(palette)), 255);
    Chunk(out, "tRNS", data);
  }
  data.clear();
  Put32(data, static_cast<uint32_t>(delays_ms.size()));
  Put32(data, 1); // played once, so the last frame stays
  Chunk(out, "acTL", data);
  // fcTL and fdAT chunks share one running number, and IDAT has none: the first frame takes 0, the
  // second 1 and 2, the third 3 and 4.
  uint32_t sequence = 0;
  std::vector<uint8_t> rows;
  for (size_t i = 0; i < delays_ms.size(); ++i) {
    const std::vector<uint8_t> pixels = frame(i);
    data.clear();
    Put32(data, sequence++);
    Put32(data, static_cast<uint32_t>(width));
    Put32(data, static_cast<uint32_t>(height));
    Put32(data, 0);
    Put32(data, 0);
    // The delay is a 16-bit fraction of a second over 1000, so a frame lasts at most 65.535 s.
    Put16(data, std::min<uint32_t>(delays_ms[i], 65535));
    Put16(data, 1000);
    data.insert(data.end(), {0, 0}); // no disposal, the whole frame replaces what was there
    Chunk(out, "fcTL", data);
    rows.clear();
    for (int y = 0; y < height; ++y) {
      // Each PNG row begins with its filter type; 0 means the pixels follow unfiltered.
      rows.push_back(0);
      const auto* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      rows.insert(rows.end(), row, row + width);
    }
    const std::vector<uint8_t> packed = Deflate(rows, 6);
    if (packed.empty()) return {};
    // The first frame goes into IDAT, so a viewer that knows only plain PNG still shows it.
    if (i == 0) {
      Chunk(out, "IDAT", packed);
    } else {
      data.clear();
      Put32(data, sequence++);
      data.insert(data.end(), packed.begin(), packed.end());
      Chunk(out, "fdAT", data);
    }
  }
  Chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> EncodeGif(int width, int height, std::span<const uint32_t> palette,
                               int transparent, const FrameSource& frame,
                               const std::vector<uint32_t>& delays_ms) {
  // The colour table's size must be a power of two: 20 colours take 5 bits, and the 12 entries
  // left over are filled with black.
  int table_bits = 1;
  while ((size_t{1} << table_bits) < palette.size())
    ++table_bits;
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(out, static_cast<uint32_t>(width));
  PutLe16(out, static_cast<uint32_t>(height));
  out.push_back(static_cast<uint8_t>(0x80 | ((table_bits - 1) << 4) | (table_bits - 1)));
  out.push_back(0); // background
  out.push_back(0); // aspect
  for (size_t i = 0; i < (size_t{1} << table_bits); ++i) {
    const uint32_t color = i < palette.size() ? palette[i] : 0;
    out.insert(out.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  }
  // GIF's LZW starts at 2 bits at the least, even for a table of two colours.
  const int min_bits = std::max(2, table_bits);
  for (size_t i = 0; i < delays_ms.size(); ++i) {
    // The graphic control: delay in hundredths, transparency, and each frame kept in place
    // but for its transparent pixels, which show the background (disposal 2 clears first).
    out.insert(out.end(), {0x21, 0xF9, 4});
    out.push_back(static_cast<uint8_t>((transparent >= 0 ? 1 : 0) | (2 << 2)));
    // Rounded to the nearest hundredth, 125 ms giving 13; the cap of 655350 ms becomes 65535, the
    // most the 16-bit field holds.
    PutLe16(out, (std::min<uint32_t>(delays_ms[i], 655350) + 5) / 10);
    out.push_back(static_cast<uint8_t>(std::max(transparent, 0)));
    out.push_back(0);
    out.push_back(0x2C);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, static_cast<uint32_t>(width));
    PutLe16(out, static_cast<uint32_t>(height));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(min_bits));
    std::vector<uint8_t> pixels = frame(i);
    if (transparent >= 0) { // a GIF has one transparent colour: every one past it is that one
      for (uint8_t& pixel : pixels)
        pixel = std::min(pixel, static_cast<uint8_t>(transparent));
    }
    const std::vector<uint8_t> codes = Lzw(pixels, min_bits);
    // Image data goes out in blocks of at most 255 bytes, each after its length: 600 bytes make
    // 255, 255 and 90. The zero length after the loop ends them.
    for (size_t at = 0; at < codes.size(); at += 255) {
      const size_t n = std::min<size_t>(255, codes.size() - at);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), codes.begin() + static_cast<long>(at),
                 codes.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

int Timelapse::Width() const {
  return (options_.screen ? kScreenWidth : kIconSide) * options_.scale;
}
int Timelapse::Height() const {
  return (options_.screen ? kScreenHeight : kIconSide) * options_.scale;
}

// Keeps a picture only when it differs from the last one kept, stamped with the time it first
// appeared. After the size limit is passed, further calls do nothing.
void Timelapse::Add(const Frame& frame, uint64_t at_us) {
  if (too_large_) return;
  std::vector<uint8_t> picture;
  if (options_.screen) {
    // The screen's colours change (fades, Quick DOS): each colour shown gets a number.
    picture.resize(size_t{kScreenWidth} * kScreenHeight);
    std::array<int, kFrameColors> number{};
    for (size_t i = 0; i < kFrameColors; ++i) {
      const auto it = std::find(palette_.begin(), palette_.end(), frame.colors[i]);
      if (it != palette_.end()) {
        number[i] = static_cast<int>(it - palette_.begin());
      } else if (palette_.size() < kMaxPalette) {
        number[i] = static_cast<int>(palette_.size());
        palette_.push_back(frame.colors[i]);
      } else {
        number[i] = 0; // beyond 256 colours a fade's step shows as the first colour
      }
    }
    // Pixels are stored as palette_ numbers, not screen indexes, so a colour change alone can
    // count as a new picture.
    for (size_t i = 0; i < picture.size(); ++i)
      picture[i] = static_cast<uint8_t>(number[frame.indexes[i]]);
  } else {
    // The frame's pixels are not used here: the picture is the icon grid as it stands during this
    // call, so screen changes that leave the grid alone add nothing.
    picture.resize(size_t{kIconSide} * kIconSide);
    for (int row = 0; row < kIconSide; ++row) {
      for (int column = 0; column < kIconSide; ++column) {
        // The colours and the inks as export numbers them: the inks transparent.
        const uint8_t cell = GridCell(column + 1, row + 1);
        picture[static_cast<size_t>(row) * kIconSide + static_cast<size_t>(column)] =
            cell < 16 || IsInk(cell) ? cell : kScreenInk;
      }
    }
  }
  if (!changes_.empty() && picture == last_) return;
  Change change;
  change.at_us = at_us;
  change.packed = Deflate(picture, 1);
  packed_bytes_ += change.packed.size();
  if (packed_bytes_ > kMaxPackedBytes) {
    too_large_ = true;
    return;
  }
  changes_.push_back(std::move(change));
  last_ = std::move(picture);
}

// The stills point into changes_, so they hold only while it is unchanged. With fps 0 each change
// becomes one frame of fixed length, whatever time passed between changes.
std::vector<Timelapse::Still> Timelapse::Stills() const {
  std::vector<Still> stills;
  if (changes_.empty()) return stills;
  if (options_.fps == 0) {
    for (const Change& change : changes_)
      stills.push_back({&change, kChangeFrameMs});
    return stills;
  }
  // A steady rate: the picture at each tick of the run, a tick repeated lengthening a frame.
  const uint64_t tick_us = 1'000'000 / static_cast<uint64_t>(options_.fps);
  const uint32_t tick_ms = 1000 / static_cast<uint32_t>(options_.fps);
  const uint64_t end = std::max(end_us_, changes_.back().at_us);
  size_t at = 0;
  // Runs to the first tick at or after the end, so the last change is shown. At 10 fps with
  // changes at 0, 30 and 250 ms and the end at 250, the ticks 0, 100, 200 and 300 give frames of
  // 100, 200 and 100 ms. A change replaced before the next tick is left out.
  for (uint64_t t = changes_.front().at_us; t <= end + tick_us - 1; t += tick_us) {
    while (at + 1 < changes_.size() && changes_[at + 1].at_us <= t)
      ++at;
    if (!stills.empty() && stills.back().change == &changes_[at]) {
      stills.back().delay_ms += tick_ms;
    } else {
      stills.push_back({&changes_[at], tick_ms});
    }
  }
  return stills;
}

std::vector<uint8_t> Timelapse::Encode(std::string& error) const {
  if (too_large_) {
    error = "the run changes the picture too often to keep every change";
    return {};
  }
  if (changes_.empty()) {
    error = "the run shows no picture";
    return {};
  }
  const size_t side = options_.screen ? kScreenWidth : kIconSide;
  const size_t rows = options_.screen ? kScreenHeight : kIconSide;
  const auto scale = static_cast<size_t>(options_.scale);
  const std::vector<Still> stills = Stills();
  std::vector<uint32_t> delays;
  delays.reserve(stills.size());
  for (const Still& still : stills)
    delays.push_back(still.delay_ms);
  bool broken = false;
  // Unpacks and enlarges one picture at a time, when the encoder asks for it. A FrameSource has no
  // way to report failure, so broken records it, and the blank frame keeps its full size because
  // the encoder reads every row.
  const FrameSource frame_at = [&](size_t index) {
    const std::vector<uint8_t> picture = Inflate(stills[index].change->packed, side * rows);
    std::vector<uint8_t> frame(side * scale * rows * scale);
    if (picture.empty()) {
      broken = true;
      return frame;
    }
    // Each pixel becomes a scale by scale square: at scale 4, column 9 of the frame comes from
    // column 2 of the picture.
    for (size_t y = 0; y < rows * scale; ++y) {
      for (size_t x = 0; x < side * scale; ++x)
        frame[y * side * scale + x] = picture[(y / scale) * side + x / scale];
    }
    return frame;
  };
  // The last picture stays for at least a second. There is always a last one, as changes_ is not
  // empty here.
  delays.back() = std::max<uint32_t>(delays.back(), 1000);
  std::vector<uint32_t> palette;
  int transparent = -1;
  if (options_.screen) {
    palette = palette_;
  } else {
    const auto inks = InkPngPalette();
    palette.assign(inks.begin(), inks.end());
    transparent = kScreenInk;
  }
  std::vector<uint8_t> out =
      options_.format == TimelapseFormat::Apng
          ? EncodeApng(Width(), Height(), palette, transparent, frame_at, delays)
          : EncodeGif(Width(), Height(), palette, transparent, frame_at, delays);
  // A failed unpacking still yields a complete-looking animation with a blank frame, so broken is
  // checked as well as an empty result.
  if (broken || out.empty()) {
    error = "a frame could not be made";
    return {};
  }
  return out;
}

} // namespace kelta
