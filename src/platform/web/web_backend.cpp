// The browser backend. Everything that touches the DOM lives in the page's script; the calls
// here are thin. Sleeping unwinds the program (Asyncify) and hands control back to the
// browser, which then delivers input, paints the canvas and runs the storage syncs.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/local_time.h"
#include "platform/posix/posix_files.h"

namespace kelta {

namespace {

// The page's event records: kind, scan, extended, repeat, ch, buttons, x, y.
constexpr int kEventFields = 8;
// The kind is a HostEventKind by number (a test holds the page's table to the enum).

constexpr double kRefreshMs = 1000.0 / 60.0;
constexpr uint32_t kQuietWaits = 8; // about 30 ms of short waits before they stretch
// Nothing shown and no input for a second: the program is idle (the editor waiting for the
// user), and its waits stretch to the longest idle wait the host itself makes; input still
// ends them at once, and only a loop that watches the clock sees its time in such steps.
constexpr double kIdleAfterMs = 1000.0;
constexpr double kIdleWaitMs = 250.0;
constexpr uint32_t kMaxRefusals = 1000;
constexpr unsigned kNoInterpreterNoteMs = 1200;

} // namespace

// clang-format off
EM_JS(int, kelta_page_open_display, (), { return KeltaPage.openDisplay() ? 1 : 0; });
EM_JS(void, kelta_page_close_display, (), { KeltaPage.closeDisplay(); });
EM_JS(void, kelta_page_present, (const uint8_t* rgba, int x, int y, int width, int height), {
  KeltaPage.present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4), x, y, width, height);
});
EM_JS(int, kelta_page_take_event, (int32_t* out), {
  const event = KeltaPage.takeEvent();
  if (!event) return 0;
  HEAP32.set(event, out >> 2);
  return 1;
});
EM_JS(int, kelta_page_pending, (), { return KeltaPage.pending(); });
EM_ASYNC_JS(int, kelta_page_wait, (double ms), { return await KeltaPage.wait(ms); });
EM_JS(void, kelta_page_write_text, (const uint8_t* bytes, int length), {
  KeltaPage.writeText(HEAPU8.slice(bytes, bytes + length));
});
EM_ASYNC_JS(void, kelta_page_wait_restart, (int code), { await KeltaPage.ended(code); });
EM_ASYNC_JS(int, kelta_page_read_clipboard, (), { return await KeltaPage.readClipboard(); });
EM_JS(int, kelta_page_clip_size, (int what), {
  const clip = KeltaPage.clip();
  return !clip ? 0 : what == 0 ? clip.width : what == 1 ? clip.height : clip.palette.length;
});
EM_JS(void, kelta_page_clip_copy, (uint8_t* rgba, uint8_t* palette), {
  const clip = KeltaPage.clip();
  HEAPU8.set(clip.rgba, rgba);
  HEAPU8.set(clip.palette, palette);
  KeltaPage.dropClip();
});
EM_ASYNC_JS(int, kelta_page_write_clipboard, (const uint8_t* rgba, int size), {
  return await KeltaPage.writeClipboard(HEAPU8.slice(rgba, rgba + size));
});
EM_JS(int, kelta_page_dropped_length, (), { return KeltaPage.droppedLength(); });
EM_JS(void, kelta_page_take_dropped, (char* out, int size), {
  stringToUTF8(KeltaPage.takeDropped(), out, size);
});
// clang-format on

WebBackend::WebBackend() : rgba_(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 255) {}

// ---- Display ----

bool WebBackend::OpenDisplay() {
  return kelta_page_open_display() != 0;
}

void WebBackend::CloseDisplay() {
  kelta_page_close_display();
}

void WebBackend::Present(const Frame& frame, std::span<const ScreenRect> changed) {
  if (changed.empty()) return;
  uint8_t* out = rgba_.data();
  // Each rectangle goes to the canvas alone: two small changes far apart (the intro's moving
  // pictures) would otherwise be drawn as the whole band between them.
  for (const ScreenRect& rect : changed) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        const size_t i = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
        const uint32_t pixel = frame.colors[frame.indexes[i]];
        out[4 * i] = static_cast<uint8_t>(pixel >> 16);
        out[4 * i + 1] = static_cast<uint8_t>(pixel >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(pixel);
      }
    }
    kelta_page_present(out, rect.x, rect.y, rect.width, rect.height);
  }
  presented_since_wait_ = true;
}

// ---- Input and time ----

bool WebBackend::TakePageEvent(HostEvent& event) {
  int32_t fields[kEventFields] = {};
  if (kelta_page_take_event(fields) == 0) return false;
  event = {};
  event.kind = static_cast<HostEventKind>(fields[0]);
  event.scan = static_cast<uint8_t>(fields[1]);
  event.extended = fields[2] != 0;
  event.repeat = fields[3] != 0;
  event.ch = static_cast<uint8_t>(fields[4]);
  event.buttons = static_cast<uint16_t>(fields[5]);
  event.x = fields[6];
  event.y = fields[7];
  return true;
}

bool WebBackend::PollEvent(HostEvent& event) {
  if (held_back_.empty()) {
    if (!TakePageEvent(event)) return false;
    held_back_.push_back(event);
  }
  const HostEvent& next = held_back_.front();
  // The program polls many times between two waits, so a wait means it has read the mouse
  // since the last move; a loop that never waits still gets a move now and then.
  if (Rationed(next) && ++refusals_ < kMaxRefusals) {
    while (TakePageEvent(event))
      held_back_.push_back(event);
    return false;
  }
  const bool stroke_move = next.kind == HostEventKind::MouseMove && buttons_ != 0;
  event = next;
  held_back_.pop_front();
  if (stroke_move) {
    stroke_moved_ = true;
    refusals_ = 0;
  }
  if (event.kind == HostEventKind::MouseButtons) buttons_ = event.buttons;
  return true;
}

void WebBackend::WaitForEvent(uint32_t timeout_us) {
  const double now_ms = emscripten_get_now();
  if (kelta_page_pending() != 0 || (!held_back_.empty() && !Rationed(held_back_.front()))) {
    quiet_waits_ = 0;
    last_activity_ms_ = now_ms;
    return;
  }
  // Nothing can arrive without yielding, and a yield costs a timer turn of the browser, so
  // a zero wait is a plain return.
  if (timeout_us == 0) return;
  if (presented_since_wait_) {
    quiet_waits_ = 0;
    last_activity_ms_ = now_ms;
  }
  presented_since_wait_ = false;
  double ms = timeout_us / 1000.0;
  if (++quiet_waits_ > kQuietWaits) {
    // Nothing is happening: sleep for a display refresh. Input still ends the wait at once;
    // only loops that watch the clock see its time in refresh-sized steps.
    ms = std::max(ms, kRefreshMs);
  }
  if (now_ms - last_activity_ms_ > kIdleAfterMs) ms = std::max(ms, kIdleWaitMs);
  if (kelta_page_wait(ms) != 0) {
    quiet_waits_ = 0;
    last_activity_ms_ = emscripten_get_now();
    return;
  }
  // A whole wait has passed: whatever loop waited has read the mouse before it waited.
  stroke_moved_ = false;
}

bool WebBackend::Rationed(const HostEvent& event) const {
  return event.kind == HostEventKind::MouseMove && buttons_ != 0 && stroke_moved_;
}

uint64_t WebBackend::MonotonicMicros() {
  return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

uint64_t WebBackend::TimeOfDayMicros() {
  return LocalTimeOfDayMicros();
}

void WebBackend::WarpPointer(int /*x*/, int /*y*/) {
  // A page cannot move the user's pointer; the PC's pointer moves alone until the next
  // host move brings it back under the host pointer.
}

// ---- Host services ----

std::string WebBackend::HostRoot() {
  return kWebDriveRoot;
}

std::string WebBackend::HostCurrentDir() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return HostRoot();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string WebBackend::OwnExecutable() {
  return kWebOwnFile;
}

std::optional<std::string> WebBackend::GetEnv(std::string_view /*name*/) {
  return std::nullopt; // a page has no environment
}

void WebBackend::WriteText(std::string_view line) {
  kelta_page_write_text(reinterpret_cast<const uint8_t*>(line.data()),
                        static_cast<int>(line.size()));
}

void WebBackend::RunProgram(const std::string& /*host_path*/) {
  // No program can be run from a page: the run fails, and the caller restores the editor as
  // it does whenever the interpreter cannot be started.
  WriteText("There is no command interpreter in a browser.");
  // Long enough to be read before the editor comes back; input meanwhile waits its turn.
  emscripten_sleep(kNoInterpreterNoteMs);
}

// ---- The desktop: the browser's clipboard and files dropped on the canvas ----

ClipboardData WebBackend::ReadClipboard() {
  ClipboardData data;
  switch (kelta_page_read_clipboard()) {
  case 1:
    data.kind = ClipboardKind::Rgba;
    data.width = kelta_page_clip_size(0);
    data.height = kelta_page_clip_size(1);
    // The page decodes no picture of more than 4096 pixels a side.
    data.bytes.resize(static_cast<size_t>(data.width) * static_cast<size_t>(data.height) * 4);
    data.palette.resize(static_cast<size_t>(kelta_page_clip_size(2)));
    kelta_page_clip_copy(data.bytes.data(), data.palette.data());
    break;
  case 2:
    data.kind = ClipboardKind::Unavailable;
    data.text = "The browser did not let Kelta read the clipboard.";
    break;
  case 3:
    data.kind = ClipboardKind::Png; // that no decoder takes: the paste says so
    break;
  default:
    break;
  }
  return data;
}

// The browser makes the PNG from the pixels: this build has no encoder.
std::string WebBackend::WriteClipboardPicture(std::span<const uint8_t> /*png*/,
                                              std::span<const uint8_t> rgba) {
  switch (kelta_page_write_clipboard(rgba.data(), static_cast<int>(rgba.size()))) {
  case 0:
    return {};
  case 1:
    return "The browser did not let Kelta use the clipboard.";
  default:
    return "This browser cannot put pictures on the clipboard.";
  }
}

std::vector<std::string> WebBackend::TakeDroppedFiles() {
  const int length = kelta_page_dropped_length();
  if (length <= 0) return {};
  std::string list(static_cast<size_t>(length) + 1, '\0');
  kelta_page_take_dropped(list.data(), length + 1);
  list.resize(static_cast<size_t>(length));
  std::vector<std::string> files;
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find('\n', start), list.size());
    if (end > start) files.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return files;
}

void WebBackend::WaitForRestart(int exit_code) {
  kelta_page_wait_restart(exit_code);
  quiet_waits_ = 0;
  held_back_.clear(); // the page dropped its queue for the new start too
  buttons_ = 0;
  stroke_moved_ = false;
}

DosHostFiles& WebBackend::Files() {
  return PosixHostFiles();
}

} // namespace kelta
