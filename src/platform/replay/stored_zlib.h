// A zlib stream (RFC 1950) of stored deflate blocks (RFC 1951), for builds without zlib: the
// bytes go in as they are, so any inflater reads them, and the stream can be cut at any block.
// And zlib's CRC-32, which such builds need as well.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelta {

// zlib's CRC-32 (the checksum of PNG and gzip), continued from crc (0 to begin).
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data);

class StoredZlib {
 public:
  // The stream's two opening bytes.
  void Start(std::vector<uint8_t>& out) const;
  // Appends data as blocks that are not the last; whole blocks only, so the stream read so
  // far always ends where a block ends.
  void Blocks(std::span<const uint8_t> data, std::vector<uint8_t>& out);
  // The last (empty) block and the Adler-32 of everything given.
  void Finish(std::vector<uint8_t>& out) const;

 private:
  uint32_t sum_a_ = 1;
  uint32_t sum_b_ = 0;
};

} // namespace kelta
