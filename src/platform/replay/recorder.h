// Recording a run: a host that stands between the program and the real one and writes down
// every value that crosses the backend, the file services and the host-value tap, passing
// each call through unchanged. Attach it in the real host's place and it records the run;
// nothing else in the program knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/host_values.h"
#include "platform/replay/recording.h"

namespace kelta {

// A frame's checksum is kept at most this often (and for the last frame at the end).
constexpr uint64_t kChecksumEveryUs = 100'000;
// What was recorded reaches the file at least this often (a kill loses no more than this).
constexpr uint64_t kFlushEveryUs = 100'000;

class RecordingHost;

// Calls into the program from outside its run while it sleeps (the page asking for its
// Download list's DOS names) are not the run's and are not recorded: inside this scope the
// recorder of the run, if any, passes every call through without writing it down.
class NotRecorded {
 public:
  NotRecorded();
  ~NotRecorded();
  NotRecorded(const NotRecorded&) = delete;
  NotRecorded& operator=(const NotRecorded&) = delete;

 private:
  RecordingHost* recorder_;
};

class RecordingHost final : public Backend, public DosHostFiles, public HostValueTap {
 public:
  RecordingHost(Backend& host, DosHostFiles& files) : host_(host), files_(files) {}
  ~RecordingHost() override;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // Creates the recording; false with a reason when it cannot be written.
  bool Start(const std::string& path, const RecordingHeader& header, std::string& error);
  // The run ended with exit_code: the end record, and the file complete.
  void Finish(int exit_code);
  uint64_t BytesWritten() const { return writer_.BytesWritten(); }

  // ---- Backend ----
  friend class NotRecorded;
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
  bool Recording() const { return writer_.IsOpen() && quiet_ == 0; }
  RecordBuilder& Begin(RecordTag tag);
  void Done(); // hands the record to the writer, flushing when due
  std::string Text(RecordTag tag, std::string value);

  Backend& host_;
  DosHostFiles& files_;
  RecordingWriter writer_;
  RecordBuilder records_;
  int quiet_ = 0; // inside a host value: the calls that make it are not the program's
  uint64_t now_us_ = 0;
  bool clock_read_ = false;
  uint64_t time_of_day_us_ = 0;
  uint64_t last_sum_us_ = 0;
  bool summed_once_ = false;
  uint64_t last_flush_us_ = 0;
  std::optional<Frame> last_frame_; // its pixels stay the host's, readable to the end
};

} // namespace kelta
