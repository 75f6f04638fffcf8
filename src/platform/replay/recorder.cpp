// Each call goes to the real host first; what it answered is written down after it, so a
// call that unwinds (the scripted device's end) leaves no record of an answer never given.
#include "platform/replay/recorder.h"

#include <algorithm>

namespace kelta {

namespace {

// Start sets this and only the recorder it points at clears it, in Finish or its destructor, so
// the end of an older recorder cannot cut off a newer one.
RecordingHost* recording_now = nullptr; // the recorder of the run under way, if any

} // namespace

// The pointer is taken once, so the destructor lowers the count on the same recorder even if
// another has started or this one has finished since. The recorder must outlive the guard. The
// count lets guards nest, and with no recorder under way the guard does nothing.
NotRecorded::NotRecorded() : recorder_(recording_now) {
  if (recorder_ != nullptr) ++recorder_->quiet_;
}

NotRecorded::~NotRecorded() {
  if (recorder_ != nullptr) --recorder_->quiet_;
}

RecordingHost::~RecordingHost() {
  if (recording_now == this) recording_now = nullptr;
}

bool RecordingHost::Start(const std::string& path, const RecordingHeader& header,
                          std::string& error) {
  // A failed open leaves recording_now as it was, so guards made afterwards do not count on a
  // recorder that never began.
  if (!writer_.Open(path, header, error)) return false;
  recording_now = this;
  return true;
}

void RecordingHost::Finish(int exit_code) {
  if (recording_now == this) recording_now = nullptr;
  if (!writer_.IsOpen()) return;
  RecordBuilder& out = Begin(RecordTag::End);
  out.Signed(exit_code);
  // The end record carries the checksum of the last frame presented, or 0 when nothing was
  // presented at all.
  out.U32(last_frame_ ? FrameChecksum(*last_frame_) : 0);
  writer_.Take(records_);
  writer_.Close();
}

// All records are built in the one records_, so each must be completed and handed over by Done
// before the next is begun.
RecordBuilder& RecordingHost::Begin(RecordTag tag) {
  records_.Tag(tag);
  return records_;
}

void RecordingHost::Done() {
  writer_.Take(records_);
  // Time here is the last recorded clock reading, not a fresh one: asking the host again would be
  // a call the program never made. Without new clock readings no flush falls due here.
  if (now_us_ - last_flush_us_ >= kFlushEveryUs) {
    writer_.Flush();
    last_flush_us_ = now_us_;
  }
}

// The callers' argument is the host's own call, which is evaluated before this body runs, so the
// order of host first and record second holds here too.
std::string RecordingHost::Text(RecordTag tag, std::string value) {
  if (Recording()) {
    Begin(tag).String(value);
    Done();
  }
  return value;
}

// ---- Backend ----

bool RecordingHost::OpenDisplay() {
  const bool open = host_.OpenDisplay();
  if (Recording()) {
    Begin(RecordTag::OpenDisplay).Byte(open ? 1 : 0);
    Done();
  }
  return open;
}

void RecordingHost::CloseDisplay() {
  host_.CloseDisplay();
  if (Recording()) {
    Begin(RecordTag::CloseDisplay);
    Done();
  }
}

void RecordingHost::Present(const Frame& frame, std::span<const ScreenRect> changed) {
  host_.Present(frame, changed);
  // Kept even while nothing is being recorded, so that Finish sums the frame really shown last.
  last_frame_ = frame;
  if (!Recording()) return;
  // The present follows a clock reading, so now_us_ is its time.
  if (!summed_once_ || now_us_ - last_sum_us_ >= kChecksumEveryUs) {
    // The first present always carries a checksum, later ones only once kChecksumEveryUs has
    // passed since the last sum; those between are a bare tag, which spares summing every frame.
    Begin(RecordTag::PresentSum).U32(FrameChecksum(frame));
    summed_once_ = true;
    last_sum_us_ = now_us_;
  } else {
    Begin(RecordTag::Present);
  }
  Done();
}

bool RecordingHost::PollEvent(HostEvent& event) {
  const bool got = host_.PollEvent(event);
  if (Recording()) {
    if (got) {
      Begin(RecordTag::Event).Event(event);
    } else {
      // An empty poll is written as well, so the record keeps how many polls came before each
      // event.
      Begin(RecordTag::NoEvent);
    }
    Done();
  }
  return got;
}

void RecordingHost::WaitForEvent(uint32_t timeout_us) {
  // Everything so far reaches the file before a wait that may last: an idle program that is
  // killed loses nothing.
  if (timeout_us >= kFlushEveryUs) {
    writer_.Flush();
    last_flush_us_ = now_us_;
  }
  host_.WaitForEvent(timeout_us);
  if (Recording()) {
    // Neither the timeout nor the time slept is written; the time that passed shows up in the next
    // clock record.
    Begin(RecordTag::Wait);
    Done();
  }
}

uint64_t RecordingHost::MonotonicMicros() {
  const uint64_t now = host_.MonotonicMicros();
  if (Recording()) {
    // The first reading whole, then each as the time since the one before (a clock that went
    // back, which a monotonic one never does, is written as no time).
    const uint64_t since = clock_read_ ? now - std::min(now, now_us_) : now;
    // For example, readings of 5000 and 5200 are written as 5000 and 200. If 5100 came next,
    // min(5100, 5200) would make the difference 0 and now_us_ would stay at 5200.
    Begin(RecordTag::Monotonic).Unsigned(since);
    now_us_ = clock_read_ ? now_us_ + since : now;
    clock_read_ = true;
    Done();
  }
  // While recording, the program is given the time as the record adds it up, so both agree even
  // where the host's clock stepped back.
  return clock_read_ && Recording() ? now_us_ : now;
}

uint64_t RecordingHost::TimeOfDayMicros() {
  const uint64_t now = host_.TimeOfDayMicros();
  if (Recording()) {
    // Signed, because the time of day drops at midnight: from 86399999000 to 1000 is written as
    // -86399998000. The base moves only with a written record, so the differences always add up.
    Begin(RecordTag::TimeOfDay)
        .Signed(static_cast<int64_t>(now) - static_cast<int64_t>(time_of_day_us_));
    time_of_day_us_ = now;
    Done();
  }
  return now;
}

void RecordingHost::WarpPointer(int x, int y) {
  host_.WarpPointer(x, y);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::Warp);
    out.Signed(x);
    out.Signed(y);
    Done();
  }
}

bool RecordingHost::PointerPresent() {
  const bool present = host_.PointerPresent();
  if (Recording()) {
    Begin(RecordTag::PointerPresent).Byte(present ? 1 : 0);
    Done();
  }
  return present;
}

std::string RecordingHost::HostRoot() {
  return Text(RecordTag::HostRoot, host_.HostRoot());
}
std::string RecordingHost::HostCurrentDir() {
  return Text(RecordTag::HostCurrentDir, host_.HostCurrentDir());
}
std::string RecordingHost::OwnExecutable() {
  return Text(RecordTag::OwnExecutable, host_.OwnExecutable());
}

std::optional<std::string> RecordingHost::GetEnv(std::string_view name) {
  std::optional<std::string> value = host_.GetEnv(name);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::GetEnv);
    out.String(name);
    // The byte tells a variable that is unset from one set to nothing, since both write an empty
    // string.
    out.Byte(value ? 1 : 0);
    out.String(value.value_or(std::string()));
    Done();
  }
  return value;
}

void RecordingHost::WriteText(std::string_view line) {
  host_.WriteText(line);
  Text(RecordTag::WriteText, std::string(line));
}

void RecordingHost::RunProgram(const std::string& host_path) {
  // Written before the shell runs, which may be long and may end in a kill.
  Text(RecordTag::RunProgram, host_path);
  writer_.Flush();
  last_flush_us_ = now_us_;
  host_.RunProgram(host_path);
}

bool RecordingHost::HasTerminal() {
  const bool has = host_.HasTerminal();
  if (Recording()) {
    Begin(RecordTag::HasTerminal).Byte(has ? 1 : 0);
    Done();
  }
  return has;
}

std::string RecordingHost::NoDisplayReason() {
  return Text(RecordTag::NoDisplayReason, host_.NoDisplayReason());
}

ClipboardData RecordingHost::ReadClipboard() {
  ClipboardData data = host_.ReadClipboard();
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::ReadClipboard);
    out.Byte(static_cast<uint8_t>(data.kind));
    out.Bytes(data.bytes);
    out.String(data.text);
    // A negative size is written as 0; cast directly, -1 would become 18446744073709551615.
    out.Unsigned(static_cast<uint64_t>(std::max(data.width, 0)));
    out.Unsigned(static_cast<uint64_t>(std::max(data.height, 0)));
    out.Bytes(data.palette);
    Done();
  }
  return data;
}

std::string RecordingHost::WriteClipboardPicture(std::span<const uint8_t> png,
                                                 std::span<const uint8_t> rgba) {
  return Text(RecordTag::WriteClipboard, host_.WriteClipboardPicture(png, rgba));
}

std::vector<std::string> RecordingHost::TakeDroppedFiles() {
  std::vector<std::string> files = host_.TakeDroppedFiles();
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::TakeDropped);
    // The count goes first, as nothing marks the end of the names.
    out.Unsigned(files.size());
    for (const std::string& file : files)
      out.String(file);
    Done();
  }
  return files;
}

// ---- File services ----

std::optional<std::vector<HostDirItem>> RecordingHost::List(const std::string& dir) {
  auto items = files_.List(dir);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::List);
    out.String(dir);
    // An unreadable directory is written as 0 and 0, an empty one as 1 and 0.
    out.Byte(items ? 1 : 0);
    out.Unsigned(items ? items->size() : 0);
    if (items) {
      for (const HostDirItem& item : *items) {
        out.String(item.name);
        out.Byte(item.attr);
      }
    }
    Done();
  }
  return items;
}

std::optional<std::string> RecordingHost::Canonical(const std::string& path) {
  std::optional<std::string> canonical = files_.Canonical(path);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::Canonical);
    out.String(path);
    out.Byte(canonical ? 1 : 0);
    out.String(canonical.value_or(std::string()));
    Done();
  }
  return canonical;
}

int RecordingHost::OpenForReading(const std::string& path, int& dos_error) {
  const int handle = files_.OpenForReading(path, dos_error);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::OpenForReading);
    out.String(path);
    // The handle is written as the host gave it, which ties the later size, read and close records
    // to this open.
    out.Signed(handle);
    // The host may leave dos_error untouched on success, so 0 is written then instead of whatever
    // the caller had in it.
    out.Unsigned(handle < 0 ? static_cast<uint64_t>(dos_error) : 0);
    Done();
  }
  return handle;
}

std::optional<uint64_t> RecordingHost::SizeOf(int handle) {
  const std::optional<uint64_t> size = files_.SizeOf(handle);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::SizeOf);
    out.Signed(handle);
    out.Byte(size ? 1 : 0);
    out.Unsigned(size.value_or(0));
    Done();
  }
  return size;
}

int64_t RecordingHost::ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) {
  const int64_t got = files_.ReadAt(handle, buffer, count, offset);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::ReadAt);
    out.Signed(handle);
    out.Unsigned(count);
    out.Unsigned(offset);
    // Separates a failed read from one at the end of the file, as both carry no bytes. A read of
    // 100 that gets 40 writes 1 and just those 40 bytes.
    out.Byte(got >= 0 ? 1 : 0);
    out.Bytes(std::span<const uint8_t>(buffer, got > 0 ? static_cast<size_t>(got) : 0));
    Done();
  }
  return got;
}

void RecordingHost::Close(int handle) {
  files_.Close(handle);
  if (Recording()) {
    Begin(RecordTag::CloseFile).Signed(handle);
    Done();
  }
}

int RecordingHost::PrepareCreate(const std::string& host_path, bool exists, HostWriteTarget& out) {
  const int error = files_.PrepareCreate(host_path, exists, out);
  if (Recording()) {
    RecordBuilder& record = Begin(RecordTag::PrepareCreate);
    record.String(host_path);
    record.Byte(exists ? 1 : 0);
    record.Unsigned(static_cast<uint64_t>(error));
    // The path is the resolved one, which differs from host_path when that is a symbolic link. The
    // old owner and mode are not recorded.
    record.String(out.path);
    record.Byte(out.existed ? 1 : 0);
    Done();
  }
  return error;
}

int RecordingHost::Commit(const HostWriteTarget& target, std::span<const uint8_t> data) {
  const int error = files_.Commit(target, data);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::Commit);
    out.String(target.path);
    // The whole content of the save is written, so the recording grows by the size of each file
    // committed.
    out.Bytes(data);
    out.Unsigned(static_cast<uint64_t>(error));
    Done();
  }
  return error;
}

HostPathKind RecordingHost::KindOf(const std::string& path, bool follow_link) {
  const HostPathKind kind = files_.KindOf(path, follow_link);
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::PathKind);
    out.String(path);
    out.Byte(follow_link ? 1 : 0);
    out.Byte(static_cast<uint8_t>(kind));
    Done();
  }
  return kind;
}

// ---- Host values ----

std::vector<uint8_t> RecordingHost::Take(std::string_view name, const HostValueSource& real) {
  // Calls that real makes back into this host must not leave records of their own; the value's
  // bytes alone stand for them.
  ++quiet_;
  std::vector<uint8_t> value = real();
  --quiet_;
  if (Recording()) {
    RecordBuilder& out = Begin(RecordTag::HostValue);
    out.String(name);
    out.Bytes(value);
    Done();
  }
  return value;
}

} // namespace kelta
