// Screen fixtures: a page of the scripted device, or a rectangle of it, compared pixel by pixel
// with a small 16-colour PNG under tests/fixtures/. On a difference the test fails with the count
// and the first differing pixel, and writes NAME.actual.png and NAME.diff.png (differences in red
// over the expected picture dimmed) into fixture-diffs/ of the build directory.
//
// With KELTA_UPDATE_FIXTURES=1 in the environment the fixtures are written instead of
// compared (`cmake --build build --target fixtures` runs every fixture test that way).
#pragma once

#include <string>

namespace kelta::testing {

enum class FixturePalette : bool {
  Shown,  // the 16 colours on screen are part of the picture and compared too
  Default // a page not on screen: stored with the default colours, only indexes compared
};

// Compares (or writes) tests/fixtures/NAME.png with the given page; answers whether it matched.
// Adds a test failure when it did not.
bool ExpectPageMatchesFixture(const std::string& name, int page = 0,
                              FixturePalette palette = FixturePalette::Shown);

// The same for one rectangle of the page (inclusive screen coordinates), so that a change
// elsewhere on the screen leaves the fixture alone.
struct FixtureRegion {
  int x1, y1, x2, y2;
};
bool ExpectRegionMatchesFixture(const std::string& name, const FixtureRegion& region, int page = 0,
                                FixturePalette palette = FixturePalette::Shown);

} // namespace kelta::testing
