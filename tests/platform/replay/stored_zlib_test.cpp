// The stored-block zlib stream the browser's build records with: zlib reads it as written,
// whole or cut at any flush.
#include "platform/replay/stored_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace kelta {
namespace {

// Inflates a whole stream; Z_STREAM_END only when it ended properly.
int Inflate(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  uint8_t piece[4096];
  while (status == Z_OK) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
    if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  return status;
}

TEST(StoredZlib, ZlibReadsEveryPieceAsGiven) {
  // Empty pieces, one byte, a block's exact size and past it, and Adler-32's reduction runs.
  std::vector<std::vector<uint8_t>> pieces = {
      {}, {7}, std::vector<uint8_t>(65535, 0xff), std::vector<uint8_t>(200'000), {}};
  for (size_t i = 0; i < pieces[3].size(); ++i)
    pieces[3][i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  StoredZlib writer;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> given;
  writer.Start(stream);
  for (const auto& piece : pieces) {
    writer.Blocks(piece, stream);
    given.insert(given.end(), piece.begin(), piece.end());
    // Cut after this piece, as a killed run leaves it: everything so far reads back.
    std::vector<uint8_t> so_far;
    Inflate(stream, so_far);
    EXPECT_EQ(so_far, given);
  }
  writer.Finish(stream);
  std::vector<uint8_t> whole;
  EXPECT_EQ(Inflate(stream, whole), Z_STREAM_END); // the checksum matched
  EXPECT_EQ(whole, given);
  EXPECT_EQ(adler32(1, given.data(), static_cast<uInt>(given.size())),
            uint32_t{stream[stream.size() - 4]} << 24 | uint32_t{stream[stream.size() - 3]} << 16 |
                uint32_t{stream[stream.size() - 2]} << 8 | stream[stream.size() - 1]);
}

TEST(StoredZlib, Crc32IsZlibs) {
  std::vector<uint8_t> data(70'000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  const uint32_t first = Crc32(0, std::span(data).first(1234));
  EXPECT_EQ(Crc32(first, std::span(data).subspan(1234)),
            crc32(0, data.data(), static_cast<uInt>(data.size())));
  EXPECT_EQ(Crc32(0, {}), 0u);
}

} // namespace
} // namespace kelta
