// The host queue between a backend and the devices: bounded however fast the host sends,
// the state it leaves always the host's, every press at a person's pace kept, and Close
// ahead of everything.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/host_queue.h"
#include "platform/scancodes.h"

namespace kelta {
namespace {

HostEvent Key(uint8_t scan_code, bool down) {
  HostEvent e;
  e.kind = down ? HostEventKind::KeyDown : HostEventKind::KeyUp;
  e.scan = scan_code;
  return e;
}
HostEvent Typed(uint8_t ch) {
  HostEvent e;
  e.kind = HostEventKind::TypedChar;
  e.ch = ch;
  return e;
}
HostEvent Buttons(uint16_t mask) {
  HostEvent e;
  e.kind = HostEventKind::MouseButtons;
  e.buttons = mask;
  return e;
}
HostEvent Move(int x, int y) {
  HostEvent e;
  e.kind = HostEventKind::MouseMove;
  e.x = x;
  e.y = y;
  return e;
}
HostEvent Close() {
  HostEvent e;
  e.kind = HostEventKind::Close;
  return e;
}

// Short text of an event for comparing sequences: "d30" "u30" "c97" "b1" "m5,6".
std::string Text(const HostEvent& e) {
  switch (e.kind) {
  case HostEventKind::KeyDown:
    return "d" + std::to_string(e.scan);
  case HostEventKind::KeyUp:
    return "u" + std::to_string(e.scan);
  case HostEventKind::TypedChar:
    return "c" + std::to_string(e.ch);
  case HostEventKind::MouseButtons:
    return "b" + std::to_string(e.buttons);
  case HostEventKind::MouseMove:
    return "m" + std::to_string(e.x) + "," + std::to_string(e.y);
  default:
    return "?";
  }
}

std::vector<std::string> Drain(HostQueue& queue) {
  std::vector<std::string> out;
  while (!queue.Empty()) {
    out.push_back(Text(queue.Front()));
    queue.Pop();
  }
  return out;
}

TEST(HostQueue, APersonsInputIsKeptWholeAndInOrder) {
  // A burst of typing with overlapping keys, a click and a drag: nothing to coalesce but the
  // moves between button changes.
  HostQueue queue;
  const std::vector<HostEvent> input = {
      Key(scan::A, true),  Typed('a'), Key(scan::S, true), Typed('s'), Key(scan::A, false),
      Key(scan::S, false), Move(1, 1), Move(5, 6),         Buttons(1), Move(7, 8),
      Move(9, 9),          Buttons(0), Key(scan::A, true), Typed('a'), Key(scan::A, false)};
  for (const HostEvent& e : input)
    queue.Push(e);
  EXPECT_EQ(Drain(queue),
            (std::vector<std::string>{"d30", "c97", "d31", "c115", "u30", "u31", "m5,6", "b1",
                                      "m9,9", "b0", "d30", "c97", "u30"}));
}

TEST(HostQueue, AStormKeepsTwoClicksAndEndsInTheHostsState) {
  for (const bool end_held : {false, true}) {
    HostQueue queue;
    size_t largest = 0;
    for (int i = 0; i < 20'000; ++i) {
      queue.Push(Buttons(1));
      queue.Push(Buttons(0));
      queue.Push(Key(scan::F, true));
      queue.Push(Typed('f'));
      queue.Push(Key(scan::F, false));
      largest = std::max(largest, queue.Size());
    }
    if (end_held) {
      queue.Push(Buttons(1));
      queue.Push(Key(scan::F, true));
    }
    EXPECT_LE(largest, 4 + 4 + HostQueue::kTypedLimit);
    const std::vector<std::string> left = Drain(queue);
    std::vector<std::string> buttons, keys;
    for (const std::string& t : left) {
      if (t[0] == 'b') buttons.push_back(t);
      if (t[0] == 'd' || t[0] == 'u') keys.push_back(t);
    }
    using Texts = std::vector<std::string>;
    EXPECT_EQ(buttons, end_held ? Texts({"b1", "b0", "b1"}) : Texts({"b1", "b0", "b1", "b0"}));
    EXPECT_EQ(keys, end_held ? Texts({"d33", "u33", "d33"}) : Texts({"d33", "u33", "d33", "u33"}));
  }
}

TEST(HostQueue, CloseGoesAheadOfEverythingOnce) {
  HostQueue queue;
  for (int i = 0; i < 1000; ++i) {
    queue.Push(Buttons(1));
    queue.Push(Buttons(0));
  }
  queue.Push(Close());
  queue.Push(Close());
  EXPECT_EQ(Drain(queue), (std::vector<std::string>{"d1", "c27", "u1", "b1", "b0", "b1", "b0"}));
}

// Random host input, several buttons and keys, with reads taking changes at random: the
// queue stays small, and what it hands out ends where the host's input ended.
TEST(HostQueue, RandomInputStaysBoundedAndEndsInTheHostsState) {
  std::mt19937 random(20);
  HostQueue queue;
  std::map<uint8_t, bool> host_keys, device_keys;
  uint16_t host_buttons = 0, device_buttons = 0;
  int host_x = 0, device_x = 0;
  auto apply = [&] {
    const HostEvent& e = queue.Front();
    if (e.kind == HostEventKind::KeyDown || e.kind == HostEventKind::KeyUp) {
      device_keys[e.scan] = e.kind == HostEventKind::KeyDown;
    }
    if (e.kind == HostEventKind::MouseButtons) device_buttons = e.buttons;
    if (e.kind == HostEventKind::MouseMove) device_x = e.x;
    queue.Pop();
  };
  size_t largest = 0;
  for (int i = 0; i < 200'000; ++i) {
    switch (random() % 4) {
    case 0: {
      const auto code = static_cast<uint8_t>(2 + random() % 5);
      host_keys[code] = !host_keys[code];
      queue.Push(Key(code, host_keys[code]));
      break;
    }
    case 1:
      host_buttons = static_cast<uint16_t>(random() % 8);
      queue.Push(Buttons(host_buttons));
      break;
    case 2:
      host_x = static_cast<int>(random() % 640);
      queue.Push(Move(host_x, 0));
      break;
    default:
      if (!queue.Empty() && random() % 8 == 0) apply();
      break;
    }
    largest = std::max(largest, queue.Size());
  }
  while (!queue.Empty())
    apply();
  // Five keys and the buttons, four changes each, and a move between any two changes.
  EXPECT_LE(largest, 2 * 6 * HostQueue::kChangesKept + 1);
  for (const auto& [code, down] : host_keys)
    EXPECT_EQ(device_keys[code], down) << "key " << int(code);
  EXPECT_EQ(device_buttons, host_buttons);
  EXPECT_EQ(device_x, host_x);
}

} // namespace
} // namespace kelta
