// The scripted test device. Events are kept in time order with a stable sort, so a script
// written out of order still plays as timed; checks run when their time comes.
#include "platform/script/script_backend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/posix/posix_files.h"
#include "platform/private/graphics.h"
#include "platform/scancodes.h"

namespace kelta {

namespace {

// Plays a script against a virtual clock. The writing methods turn the cursor's time into steps,
// kept sorted in steps_, where next_ parts the played ones from those to come. Polls and waits of
// the program under test move now_us_ on, hand out input steps and run checks between them. When
// the script is over, Advance throws ScriptFinished, which RunScripted catches after unwinding the
// program.
uint64_t ToMicros(double seconds) {
  // Rounded, not cut, so a cursor summed from fractions that lands just under a microsecond does
  // not come out one too early.
  return static_cast<uint64_t>(std::llround(seconds * 1e6));
}

std::string MakeTempRoot() {
  std::string templ = (std::filesystem::temp_directory_path() / "kelta-c-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs the string's own writable buffer. Failure gives
  // an empty root.
  char* made = mkdtemp(templ.data());
  return made != nullptr ? std::string(made) : std::string();
}

} // namespace

ScriptBackend::ScriptBackend(ScriptOptions options) : options_(std::move(options)) {
  if (options_.root.empty()) {
    options_.root = MakeTempRoot();
    own_root_ = true;
  }
}

ScriptBackend::~ScriptBackend() {
  // Only a directory made here is removed, never a root the caller gave. The empty test covers a
  // failed mkdtemp, which leaves own_root_ set.
  if (own_root_ && !options_.root.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(options_.root, ec);
  }
}

ScriptBackend& ScriptBackend::At(double seconds) {
  cursor_s_ = seconds;
  return *this;
}

ScriptBackend& ScriptBackend::After(double seconds) {
  cursor_s_ += seconds;
  return *this;
}

void ScriptBackend::Add(HostEvent event) {
  Step step;
  step.at_us = ToMicros(cursor_s_);
  step.event = event;
  // The search begins at next_, so a step added during the run with a time already past still
  // lands among the unplayed ones. upper_bound puts it after steps of the same time, which keeps
  // them in the order written.
  auto pos = std::upper_bound(steps_.begin() + static_cast<long>(next_), steps_.end(), step,
                              [](const Step& a, const Step& b) { return a.at_us < b.at_us; });
  steps_.insert(pos, std::move(step));
}

ScriptBackend& ScriptBackend::KeyDown(uint8_t scan_code, bool extended) {
  HostEvent e;
  e.kind = HostEventKind::KeyDown;
  e.scan = scan_code;
  e.extended = extended;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::KeyUp(uint8_t scan_code, bool extended) {
  HostEvent e;
  e.kind = HostEventKind::KeyUp;
  e.scan = scan_code;
  e.extended = extended;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Char(uint8_t ch, uint8_t scan_code) {
  HostEvent e;
  e.kind = HostEventKind::TypedChar;
  e.ch = ch;
  e.scan = scan_code;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Key(uint8_t scan_code, double hold, uint8_t ch) {
  KeyDown(scan_code);
  Char(ch, scan_code);
  // The cursor stays at the release, so whatever is written next starts there.
  After(hold);
  KeyUp(scan_code);
  return *this;
}

ScriptBackend& ScriptBackend::Type(const std::string& text, double per_key) {
  for (char c : text) {
    uint8_t code = 0;
    bool shifted = false;
    auto ch = static_cast<uint8_t>(c);
    // A character that no key types is left out and takes no time.
    if (!KeyForChar(ch, code, shifted)) continue;
    // With per_key 0.1, "A" from time 0 gives Shift down at 0, the key at 0.01, its release at
    // 0.06, Shift up at 0.07, and leaves the cursor at 0.12; "a" leaves it at 0.1.
    if (shifted) KeyDown(scan::LeftShift).After(0.01);
    Key(code, per_key / 2, ch);
    if (shifted) After(0.01).KeyUp(scan::LeftShift);
    After(per_key / 2);
  }
  return *this;
}

ScriptBackend& ScriptBackend::Shift(uint8_t flags) {
  HostEvent e;
  e.kind = HostEventKind::ShiftFlags;
  e.flags = flags;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Move(int x, int y) {
  HostEvent e;
  e.kind = HostEventKind::MouseMove;
  e.x = x;
  e.y = y;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Buttons(uint16_t mask) {
  HostEvent e;
  e.kind = HostEventKind::MouseButtons;
  e.buttons = mask;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Click(int x, int y, uint16_t mask, double hold) {
  Move(x, y);
  Buttons(mask);
  After(hold);
  // The mask is the state of all buttons, so 0 releases every one of them.
  Buttons(0);
  return *this;
}

ScriptBackend& ScriptBackend::Close() {
  HostEvent e;
  e.kind = HostEventKind::Close;
  Add(e);
  return *this;
}

ScriptBackend& ScriptBackend::Check(std::function<void()> check) {
  Step step;
  step.at_us = ToMicros(cursor_s_);
  step.check = std::move(check);
  auto pos = std::upper_bound(steps_.begin() + static_cast<long>(next_), steps_.end(), step,
                              [](const Step& a, const Step& b) { return a.at_us < b.at_us; });
  steps_.insert(pos, std::move(step));
  return *this;
}

ScriptBackend& ScriptBackend::EndAt(double seconds) {
  end_us_ = ToMicros(seconds);
  end_set_ = true;
  return *this;
}

bool ScriptBackend::OpenDisplay() {
  if (!options_.has_display) return false;
  display_open_ = true;
  return true;
}

void ScriptBackend::CloseDisplay() {
  display_open_ = false;
}

void ScriptBackend::Present(const Frame& frame, std::span<const ScreenRect> changed) {
  last_frame_.resize(size_t{kScreenWidth} * kScreenHeight);
  // Only the changed rectangles are copied, so a change the program failed to report stays stale
  // here and shows up in the comparison below.
  for (const ScreenRect& rect : changed) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      for (int x = rect.x; x < rect.x + rect.width; ++x)
        last_frame_[size_t{static_cast<unsigned>(y)} * kScreenWidth + static_cast<unsigned>(x)] =
            frame.At(x, y);
    }
  }
  ++presents_;
  if (options_.verify_presents && last_frame_ != CaptureScreen(true)) ++present_mismatches_;
}

void ScriptBackend::RunChecksDue() {
  // Stops at the first input step, even a due one: a check written after an event waits until the
  // program has polled that event.
  while (next_ < steps_.size() && steps_[next_].check && steps_[next_].at_us <= now_us_) {
    // Moved out and counted as played before the call, because a check may add steps, which can
    // reallocate steps_, or throw.
    auto check = std::move(steps_[next_].check);
    ++next_;
    check();
  }
}

bool ScriptBackend::PollEvent(HostEvent& event) {
  RunChecksDue();
  if (next_ < steps_.size() && steps_[next_].at_us <= now_us_ && !steps_[next_].check) {
    event = steps_[next_].event;
    ++next_;
    if (event.kind == HostEventKind::MouseMove) {
      pointer_x_ = event.x;
      pointer_y_ = event.y;
    }
    return true;
  }
  // An empty poll costs time, so a loop that only polls still reaches the next step: at 10
  // microseconds each, 100,000 polls make a second.
  Advance(options_.poll_cost_us);
  return false;
}

void ScriptBackend::Advance(uint64_t us) {
  // Without EndAt, a last step at 2 s puts the end at 3 s; an empty script ends at 1 s.
  uint64_t end = end_set_ ? end_us_ : (steps_.empty() ? 0 : steps_.back().at_us) + 1'000'000;
  // The default end holds only once every step is played. An end set by EndAt is also tested after
  // the clock moves, and there it cuts off steps still waiting.
  if (next_ >= steps_.size() && now_us_ >= end) throw ScriptFinished{};
  now_us_ += us;
  if (end_set_ && now_us_ >= end_us_) throw ScriptFinished{};
}

void ScriptBackend::WaitForEvent(uint32_t timeout_us) {
  uint64_t target = now_us_ + timeout_us;
  if (next_ < steps_.size() && steps_[next_].at_us < target) {
    // An overdue step makes the wait zero long; without the max, the subtraction below would wrap
    // around. From 1,000,000 with a timeout of 500,000, a step at 1,200,000 advances the clock by
    // 200,000.
    target = std::max(now_us_, steps_[next_].at_us);
  }
  Advance(target - now_us_);
  RunChecksDue();
}

uint64_t ScriptBackend::TimeOfDayMicros() {
  // Wraps at midnight: a noon start (43,200 s) plus 50,000 s gives 6,800 s.
  return (options_.start_time_of_day_us + now_us_) % 86'400'000'000ULL;
}

void ScriptBackend::WarpPointer(int x, int y) {
  pointer_x_ = x;
  pointer_y_ = y;
  warps_.emplace_back(x, y);
}

std::string ScriptBackend::HostCurrentDir() {
  // The leading slash has to go, since joining an absolute path would replace the root instead of
  // extending it.
  std::filesystem::path relative = std::filesystem::path(options_.current_dir).relative_path();
  return (std::filesystem::path(options_.root) / relative).lexically_normal().string();
}

std::optional<std::string> ScriptBackend::GetEnv(std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             // Names match whatever their case. The casts matter because toupper is undefined for
             // negative char values.
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  };
  for (const auto& [key, value] : options_.env) {
    if (same(key, name)) return value;
  }
  return std::nullopt;
}

void ScriptBackend::WriteText(std::string_view line) {
  text_.emplace_back(line);
}

void ScriptBackend::RunProgram(const std::string& host_path) {
  programs_.push_back(host_path);
  if (on_run_program) on_run_program(host_path);
}

std::string ScriptBackend::WriteClipboardPicture(std::span<const uint8_t> png,
                                                 std::span<const uint8_t> rgba) {
  // A refusal leaves the clipboard's earlier contents in place.
  if (!clipboard_refusal.empty()) return clipboard_refusal;
  clipboard = {};
  clipboard.kind = ClipboardKind::Png;
  clipboard.bytes.assign(png.begin(), png.end());
  clipboard_rgba.assign(rgba.begin(), rgba.end());
  return {};
}

std::vector<std::string> ScriptBackend::TakeDroppedFiles() {
  if (drops.empty()) return {};
  // Only the newest drop is handed over; the older ones are discarded with it.
  std::vector<std::string> latest = std::move(drops.back());
  drops.clear();
  return latest;
}

// ---- Running and capturing ----

int RunScripted(Backend& backend, const std::function<void()>& program) {
  AttachBackend(&backend);
  ResetMachine();
  // Also the answer when program simply returns; only a ProgramExit carries another code.
  int code = -1;
  try {
    program();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const ScriptFinished&) {
    code = -1;
  }
  AttachBackend(nullptr);
  return code;
}

std::vector<uint32_t> CaptureScreen(bool with_pointer) {
  std::vector<uint32_t> frame(size_t{kScreenWidth} * kScreenHeight);
  ComposeFrame(frame.data(), with_pointer && MousePointerVisible(), MousePointerX(),
               MousePointerY());
  return frame;
}

DosHostFiles& ScriptBackend::Files() {
  return PosixHostFiles();
}

} // namespace kelta
