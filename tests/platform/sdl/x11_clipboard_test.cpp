// The file a text/uri-list names, as Ctrl+V takes it: the first local file: URI.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/x11_clipboard.h"

namespace kelta {
namespace {

TEST(HostPathOfUriList, TakesTheFirstLocalFileDecoded) {
  struct Case {
    const char* list;
    const char* path;
  };
  const Case cases[] = {
      {"file:///home/ann/fish.png\r\n", "/home/ann/fish.png"},
      {"file:///home/ann/a%20b%25.png", "/home/ann/a b%.png"},
      {"file://localhost/tmp/x.ico\n", "/tmp/x.ico"},
      {"file:/tmp/short.png", "/tmp/short.png"},
      {"# a comment\r\nhttps://example.org/a.png\r\nfile:///second.png\r\n", "/second.png"},
      {"file:///first.png\r\nfile:///second.png\r\n", "/first.png"},
      {"file://otherhost/tmp/x.png", ""},        // a file of another machine
      {"file:///bad%00name.png", ""},            // no path holds a NUL
      {"file:///odd%zzescape", "/odd%zzescape"}, // not an escape: kept as it is
      {"fish.png", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostPathOfUriList(c.list), c.path) << c.list;
}

} // namespace
} // namespace kelta
