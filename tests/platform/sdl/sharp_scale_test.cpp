// Sharp bilinear scaling: whole scales exact, and at any other scale only the one target
// pixel across each source edge blended, in proportion to what it covers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/sdl/sharp_scale.h"

namespace kelta {
namespace {

std::vector<uint32_t> ScaleRow(const std::vector<uint8_t>& indexes, int target,
                               std::span<const uint32_t> colors) {
  const IndexedPicture picture = {indexes.data(), static_cast<int>(indexes.size()), 1, colors};
  std::vector<uint32_t> out(static_cast<size_t>(target), 0xDEADBEEF);
  SharpScale(picture, target, 1, {0, 0, target, 1}, out.data(), target);
  return out;
}

constexpr std::array<uint32_t, 3> kColors = {0x000000, 0xFFFFFF, 0x204060};

TEST(SharpScale, RowsAtEachKindOfScale) {
  struct Case {
    const char* name;
    std::vector<uint8_t> source;
    int target;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"1 : 1", {0, 1, 2}, 3, {0x000000, 0xFFFFFF, 0x204060}},
      {"whole scale 2 repeats each pixel", {0, 1}, 4, {0, 0, 0xFFFFFF, 0xFFFFFF}},
      {"1.5: the middle pixel straddles the edge, half each",
       {0, 1},
       3,
       {0x000000, 0x808080, 0xFFFFFF}},
      {"1.25: one blend at each of the three edges",
       {0, 1, 0, 1},
       5,
       {0x000000, 0xE5E5E5, 0x808080, 0x1A1A1A, 0xFFFFFF}},
      {"shrink below 1 blends neighbours", {0, 1}, 1, {0x808080}},
      {"a colour blended channel by channel", {1, 2}, 3, {0xFFFFFF, 0x90A0B0, 0x204060}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScaleRow(c.source, c.target, kColors), c.want);
  }
}

// 640 -> 1024 (1366 x 768 filled): scale 1.6 through 2. Every target pixel is a source colour
// except at most one a source edge, and no blend lies inside a run of one colour.
TEST(SharpScale, ScreenWidthOnA1366By768Display) {
  const std::vector<SharpTap> taps = SharpTaps(640, 1024);
  ASSERT_EQ(taps.size(), 1024u);
  int blends = 0;
  for (size_t i = 0; i < taps.size(); ++i) {
    const SharpTap& tap = taps[i];
    if (tap.weight == 0) {
      EXPECT_EQ(tap.first, tap.second);
      continue;
    }
    ++blends;
    EXPECT_EQ(tap.second, tap.first + 1) << i;
  }
  EXPECT_LE(blends, 639);
  EXPECT_GT(blends, 0);
  EXPECT_EQ(taps.front().first, 0);
  EXPECT_EQ(taps.back().first, 639);
}

// Drawing only the target rectangle of a changed source rectangle gives what drawing the
// whole picture gives.
TEST(SharpScale, ChangedRectangleMatchesTheWholePicture) {
  constexpr int kW = 64, kH = 48, kTW = 103, kTH = 77;
  std::vector<uint8_t> before(kW * kH, 0), after(kW * kH, 0);
  for (int y = 20; y < 30; ++y) {
    for (int x = 10; x < 17; ++x)
      after[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(1 + (x + y) % 2);
  }
  std::vector<uint32_t> whole(kTW * kTH), partial(kTW * kTH);
  SharpScale({after.data(), kW, kH, kColors}, kTW, kTH, {0, 0, kTW, kTH}, whole.data(), kTW);
  SharpScale({before.data(), kW, kH, kColors}, kTW, kTH, {0, 0, kTW, kTH}, partial.data(), kTW);
  const TargetRect rect = SharpTargetOf(kW, kH, kTW, kTH, {10, 20, 7, 10});
  SharpScale({after.data(), kW, kH, kColors}, kTW, kTH, rect, partial.data(), kTW);
  EXPECT_EQ(partial, whole);
}

} // namespace
} // namespace kelta
