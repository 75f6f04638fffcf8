// Replaying a recording: a host that answers every call of the program from the recorded
// values, in order, and touches no host file. Values the program gives (a frame shown, a
// file written, the pointer moved, a line printed) are checked against the recording; the
// first one that differs ends the replay with its time. It can show the run in a window at
// its own pace, or run headless as fast as it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/host_values.h"
#include "platform/replay/recording.h"

namespace kelta {

// Thrown out of the program's run by the replaying host.
struct ReplayDifference { // the run went another way than the recording
  double at_s = 0;
  std::string what;
};
struct ReplayBroken { // the recording cannot be read on
  double at_s = 0;
  std::string what;
};
struct ReplayCut {};     // the records stop before the run's end (a run that was killed)
struct ReplayStopped {}; // the viewer ended the replay (Esc, or closing its window)

// Pauses of the recorded run longer than this are shortened in a window replay.
constexpr uint64_t kLongestReplayPauseUs = 3'000'000;

struct ReplayOptions {
  Backend* viewer = nullptr; // a window that shows the run at its pace; nullptr: headless
  double speed = 1;          // the window's pace, times the recorded one
  // Every frame the program shows, with the recorded time (us since the first reading).
  std::function<void(const Frame& frame, uint64_t at_us)> on_present;
};

class ReplayHost final : public Backend, public DosHostFiles, public HostValueTap {
 public:
  ReplayHost(RecordingReader& reader, ReplayOptions options);

  // After the program's run has ended with exit_code: the recording must end there too,
  // with the same code and the same last frame (else a ReplayDifference).
  void FinishRun(int exit_code);
  double NowSeconds() const { return static_cast<double>(now_us_ - first_us_) / 1e6; }
  uint64_t NowMicros() const { return now_us_ - first_us_; }

  // ---- Backend ----
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override;
  bool PollEvent(HostEvent& event) override;
  void WaitForEvent(uint32_t timeout_us) override;
  uint64_t MonotonicMicros() override;
  uint64_t TimeOfDayMicros() override;
  void WarpPointer(int x, int y) override;
  bool PointerPresent() override;
  DosHostFiles& Files() override { return *this; }
  std::string HostRoot() override;
  std::string HostCurrentDir() override;
  std::string OwnExecutable() override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void WriteText(std::string_view line) override;
  void RunProgram(const std::string& host_path) override;
  bool HasTerminal() override;
  std::string NoDisplayReason() override;
  ClipboardData ReadClipboard() override;
  std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                    std::span<const uint8_t> rgba) override;
  std::vector<std::string> TakeDroppedFiles() override;

  // ---- File services ----
  std::optional<std::vector<HostDirItem>> List(const std::string& dir) override;
  std::optional<std::string> Canonical(const std::string& path) override;
  int OpenForReading(const std::string& path, int& dos_error) override;
  std::optional<uint64_t> SizeOf(int handle) override;
  int64_t ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) override;
  void Close(int handle) override;
  int PrepareCreate(const std::string& host_path, bool exists, HostWriteTarget& out) override;
  int Commit(const HostWriteTarget& target, std::span<const uint8_t> data) override;
  HostPathKind KindOf(const std::string& path, bool follow_link) override;

  // ---- Host values ----
  std::vector<uint8_t> Take(std::string_view name, const HostValueSource& real) override;

 private:
  // Reads the next record, which must be one of want (or want2), with body; answers its tag.
  RecordTag Next(RecordTag want, const std::function<void(RecordParser&)>& body,
                 std::optional<RecordTag> want2 = std::nullopt);
  [[noreturn]] void Differs(const std::string& what) const;
  void Expect(bool same, const std::string& what) const {
    if (!same) Differs(what);
  }
  std::string Text(RecordTag tag, const char* what);
  void Pace();             // the window: waits until the recorded time is due
  void TakeViewerEvents(); // Esc or a close ends the replay

  RecordingReader& reader_;
  ReplayOptions options_;
  RecordTag current_ = RecordTag::End; // the record being read
  uint64_t now_us_ = 0;
  uint64_t first_us_ = 0;
  bool clock_read_ = false;
  uint64_t time_of_day_us_ = 0;
  std::optional<Frame> last_frame_;
  bool viewer_open_ = false;
  bool finished_ = false;
  // Pacing: the recorded time that matched the wall clock's start, less the pauses cut.
  std::chrono::steady_clock::time_point wall_start_{};
  uint64_t paced_us_ = 0;
  bool paced_once_ = false;
};

} // namespace kelta
