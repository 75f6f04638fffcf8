// The X11 CLIPBOARD selection for pictures, spoken by the window backend itself: SDL2's own
// clipboard carries text only. Kelta offers its picture as image/png (and TARGETS) from a
// window of its own on SDL's connection, reads image/png or a file named by text/uri-list
// from other programs (incrementally, INCR, when they send it so), and on leaving hands its
// copy to a clipboard manager (SAVE_TARGETS) so that it outlives the program. Every wait for
// another program is bounded in time, and what is read is bounded in size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend.h"

// Xlib's own names for its types, so that its macros stay out of this header.
struct _XDisplay; // NOLINT(bugprone-reserved-identifier)
union _XEvent;    // NOLINT(bugprone-reserved-identifier)

namespace kelta {

class X11Clipboard {
 public:
  X11Clipboard();
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // On the connection SDL's window uses; events for the clipboard's window then reach
  // Handle through SDL's window-system events.
  void Attach(_XDisplay* display);
  bool Attached() const;
  // A request for the selection, or its loss; answers whether the event was the clipboard's.
  bool Handle(const _XEvent& event);

  // Answers an empty string once the picture is the clipboard's, else why not.
  std::string Offer(std::span<const uint8_t> png);
  ClipboardData Read();
  // While the picture is still the clipboard's: a clipboard manager, if one runs, takes a
  // copy. Then the clipboard's window goes.
  void HandOver();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The host path of the first file: URI of a text/uri-list (comments and other schemes
// skipped, %-escapes decoded); empty when it names no local file.
std::string HostPathOfUriList(std::string_view list);

} // namespace kelta
