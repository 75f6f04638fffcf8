/*
 * Wraps bytes in a zlib stream without compressing them, and computes CRC-32. Start writes the
 * header, Blocks adds data as stored blocks and may be called repeatedly, and Finish writes an
 * empty last block and the Adler-32 checksum. The running sums live in the object between calls,
 * so the calls must keep this order.
 */
#include "platform/replay/stored_zlib.h"

#include <algorithm>
#include <array>

namespace kelta {

namespace {

constexpr size_t kMaxStoredBlock = 65535;
constexpr uint32_t kAdlerModulus = 65521;
// Adler-32's sums stay below 2^32 for this many bytes between reductions.
constexpr size_t kAdlerRun = 5552;

// Takes at most kMaxStoredBlock bytes, since the length has 16 bits. It goes out low byte first,
// followed by its complement: 5 bytes give 05 00 fa ff.
void Block(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
  const auto size = static_cast<uint16_t>(data.size());
  const auto inverse = static_cast<uint16_t>(~size);
  out.push_back(last ? 1 : 0); // BFINAL, and BTYPE 00: stored
  out.push_back(static_cast<uint8_t>(size & 0xff));
  out.push_back(static_cast<uint8_t>(size >> 8));
  out.push_back(static_cast<uint8_t>(inverse & 0xff));
  out.push_back(static_cast<uint8_t>(inverse >> 8));
  out.insert(out.end(), data.begin(), data.end());
}

constexpr std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = CrcTable();

} // namespace

// Inverts on entry and on return, so a result can be passed back in to continue over the next
// piece; the first call passes 0.
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data) {
  crc = ~crc;
  for (const uint8_t byte : data)
    crc = kCrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void StoredZlib::Start(std::vector<uint8_t>& out) const {
  // Deflate with a 32 KB window, no dictionary, the fastest level: 0x7801 is a multiple of 31.
  out.push_back(0x78);
  out.push_back(0x01);
}

void StoredZlib::Blocks(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  for (size_t at = 0; at < data.size(); at += kAdlerRun) {
    for (const uint8_t byte : data.subspan(at, std::min(kAdlerRun, data.size() - at))) {
      sum_a_ += byte;
      sum_b_ += sum_a_;
    }
    sum_a_ %= kAdlerModulus;
    sum_b_ %= kAdlerModulus;
  }
  for (size_t at = 0; at < data.size(); at += kMaxStoredBlock)
    Block(data.subspan(at, std::min(kMaxStoredBlock, data.size() - at)), false, out);
}

void StoredZlib::Finish(std::vector<uint8_t>& out) const {
  Block({}, true, out);
  const uint32_t sum = (sum_b_ << 16) | sum_a_;
  // The checksum goes out high byte first, unlike the block lengths.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(sum >> shift));
}

} // namespace kelta
