// The browser backend: Kelta's PC shown on a <canvas> in a web page. The page's script
// (page/*.js) turns DOM events into host events and queues them; this side takes them out one
// at a time, shows finished frames on the canvas and sleeps by yielding to the browser, which
// is the only time new events can arrive. Drive C: is an in-page file system kept in the
// browser's storage.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace kelta {

// The in-page directory shown as drive C: (kept in IndexedDB by the page) and the program's
// own file, which carries the intro's pictures.
inline constexpr const char* kWebDriveRoot = "/kelta";
inline constexpr const char* kWebOwnFile = "/kelta.exe";

class WebBackend : public Backend {
 public:
  WebBackend();

  bool OpenDisplay() override;
  std::string NoDisplayReason() override { return {}; }
  void CloseDisplay() override;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override;

  bool PollEvent(HostEvent& event) override;
  void WaitForEvent(uint32_t timeout_us) override;
  uint64_t MonotonicMicros() override;
  uint64_t TimeOfDayMicros() override;
  void WarpPointer(int x, int y) override;
  bool PointerPresent() override { return true; }

  DosHostFiles& Files() override;
  std::string HostRoot() override;
  std::string HostCurrentDir() override;
  std::string OwnExecutable() override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void WriteText(std::string_view line) override;
  void RunProgram(const std::string& host_path) override;
  bool HasTerminal() override { return true; }
  ClipboardData ReadClipboard() override;
  std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                    std::span<const uint8_t> rgba) override;
  std::vector<std::string> TakeDroppedFiles() override;

  // Tells the page the program has ended and sleeps until the user asks to start again.
  void WaitForRestart(int exit_code);

 private:
  bool TakePageEvent(HostEvent& event);
  bool Rationed(const HostEvent& event) const;

  std::vector<uint8_t> rgba_; // the frame as the canvas takes it: R, G, B, A bytes
  // Waits in a row that found no event and showed no new frame: past a few, the wait
  // stretches to a display refresh, since events end any wait at once anyway.
  uint32_t quiet_waits_ = 0;
  bool presented_since_wait_ = false;
  // When something last happened (a frame shown, an event): long after, waits stretch
  // further, since every wake-up of an idle program costs the browser a turn.
  double last_activity_ms_ = 0;
  // A stroke's moves, handed out one a whole wait: the host takes all it is given at once,
  // and the page gives a whole animation frame's worth together, so the program's reads
  // would see only the last. Events behind a held-back move wait too, to keep their order.
  std::deque<HostEvent> held_back_;
  uint16_t buttons_ = 0;
  bool stroke_moved_ = false; // a move with a button down was handed out since the last wait
  uint32_t refusals_ = 0;
};

} // namespace kelta
