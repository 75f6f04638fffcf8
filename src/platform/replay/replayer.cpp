// Every call reads the next record, which must be the same call; what the program gives is
// compared with what the recorded run gave, and what the host gave is handed back.
#include "platform/replay/replayer.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace kelta {

namespace {

// Next asks for at least this much beyond what it holds when a record is longer than the window:
// with 10 bytes at hand it next asks for 65,546.
constexpr size_t kFillStep = 64u << 10;

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

} // namespace

ReplayHost::ReplayHost(RecordingReader& reader, ReplayOptions options)
    : reader_(reader), options_(std::move(options)) {
  // The negated comparison also catches a NaN, which then becomes 1 like zero and negative speeds.
  // Pace divides by this value.
  if (!(options_.speed > 0)) options_.speed = 1;
}

// The time given is the recorded run's, counted from its first clock reading, so a difference met
// before any reading is reported at 0 seconds.
void ReplayHost::Differs(const std::string& what) const {
  throw ReplayDifference{NowSeconds(), what};
}

// Takes a record whole or not at all: the window is consumed only after body has parsed without a
// failure. When the record runs past the window, body runs again from the record's first byte on a
// larger one, so a body must overwrite or clear what it fills and not add to it. The values it
// stored count only once Next has returned.
RecordTag ReplayHost::Next(RecordTag want, const std::function<void(RecordParser&)>& body,
                           std::optional<RecordTag> want2) {
  size_t need = 1;
  for (;;) {
    const size_t have = reader_.Fill(need);
    if (have == 0) {
      // A stream that failed to inflate is a broken recording; one that merely stops between two
      // records is a run that was killed. The callers of the replay can tell the two by the type
      // thrown.
      if (!reader_.StreamError().empty()) throw ReplayBroken{NowSeconds(), reader_.StreamError()};
      throw ReplayCut{};
    }
    RecordParser parser(reader_.Window());
    const RecordTag tag = *parser.Tag();
    if (!KnownRecordTag(static_cast<uint8_t>(tag)))
      throw ReplayBroken{NowSeconds(), "an unknown record " + std::to_string(int(tag))};
    // An empty want2 compares unequal to every tag, so without a second choice only want passes.
    if (tag != want && tag != want2) {
      if (tag == RecordTag::End)
        Differs("the recorded run ended here, but the replay goes on to " +
                std::string(RecordTagName(want)));
      Differs("the replay comes to " + std::string(RecordTagName(want)) +
              " where the recording has " + std::string(RecordTagName(tag)));
    }
    // Set before body runs, because the bodies in Present and PollEvent look here to learn which
    // of their two tags they are reading.
    current_ = tag;
    body(parser);
    if (parser.Ok()) {
      reader_.Consume(parser.Offset());
      return tag;
    }
    // A value out of bounds ends the replay here; only a lack of bytes earns another try with a
    // larger window.
    if (!parser.CutShort()) throw ReplayBroken{NowSeconds(), parser.Error()};
    // The record goes on past what is inflated: take more, unless the stream has stopped.
    if (reader_.Fill(have + kFillStep) == have) {
      if (!reader_.StreamError().empty()) throw ReplayBroken{NowSeconds(), reader_.StreamError()};
      throw ReplayCut{};
    }
    need = have + kFillStep;
  }
}

// Compares the exit code first and the last frame last, so a run that went wrong is reported by
// its exit code before its picture.
void ReplayHost::FinishRun(int exit_code) {
  int64_t code = 0;
  uint32_t sum = 0;
  Next(RecordTag::End, [&](RecordParser& p) {
    code = p.Signed();
    sum = p.U32();
  });
  Expect(code == exit_code, "the run ends with exit code " + std::to_string(exit_code) +
                                " where the recording says " + std::to_string(code));
  // From here on Close returns without reading, since no record is left to answer it.
  finished_ = true;
  // Asking for one more byte also drives the stream to its end, so damage behind the End record
  // shows in StreamError, which is therefore looked at afterwards.
  if (reader_.Fill(1) > 0) throw ReplayBroken{NowSeconds(), "records follow the end of the run"};
  if (!reader_.StreamError().empty()) throw ReplayBroken{NowSeconds(), reader_.StreamError()};
  // A run that showed no frame counts as checksum 0. For a last frame recorded without a checksum,
  // this is the one place where its picture is compared.
  const uint32_t shown = last_frame_ ? FrameChecksum(*last_frame_) : 0;
  Expect(shown == sum, "the last frame differs from the recorded run's last frame");
}

// Serves both directions: HostRoot and its like hand the string to the program, while WriteText
// and RunProgram compare it with what the program gave.
std::string ReplayHost::Text(RecordTag tag, const char* /*what*/) {
  std::string text;
  Next(tag, [&](RecordParser& p) { text = p.String(); });
  return text;
}

// ---- The window ----

void ReplayHost::TakeViewerEvents() {
  HostEvent event;
  // Other events of the viewer's window are dropped here. The program gets its events from the
  // recording through PollEvent, so typing in the window cannot steer the run.
  while (options_.viewer->PollEvent(event)) {
    if (event.kind == HostEventKind::Close ||
        (event.kind == HostEventKind::KeyDown && event.scan == 1 && !event.repeat))
      throw ReplayStopped{};
  }
}

// Holds a frame back until its recorded time has come on the wall clock. The first call ties the
// two clocks together and so does not wait; later frames are timed from that point and not from
// the frame before, so small delays do not add up.
void ReplayHost::Pace() {
  using Clock = std::chrono::steady_clock;
  const uint64_t at = NowMicros();
  if (!paced_once_) {
    paced_once_ = true;
    wall_start_ = Clock::now();
    paced_us_ = at;
  }
  // A long pause of the run (a shell, a break) is shown shortened.
  const auto due_at = [&] {
    // With paced_us_ at 1,000,000, a frame at 5,000,000 and speed 2, the frame is due 2,000,000 us
    // after wall_start_. The min keeps the unsigned subtraction from wrapping.
    const double wall_us = static_cast<double>(at - std::min(at, paced_us_)) / options_.speed;
    return wall_start_ + std::chrono::microseconds(static_cast<int64_t>(wall_us));
  };
  const auto longest = std::chrono::microseconds(kLongestReplayPauseUs);
  // Moves the start back by the surplus, which brings all later frames forward too: a frame due in
  // 10 s moves the start by 7 s and is then due in 3 s. The limit applies to wall time, so at
  // speed 2 a recorded pause of 5 s lasts 2.5 s and is not cut.
  if (due_at() - Clock::now() > longest) wall_start_ -= due_at() - Clock::now() - longest;
  for (;;) {
    // Taken before the time is checked, so that Esc works even when the replay runs late and no
    // frame has to wait.
    TakeViewerEvents();
    const auto left = due_at() - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto left_us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    // Waits at most 20 ms at a time and then measures again, since the wait may also end early on
    // an event.
    options_.viewer->WaitForEvent(static_cast<uint32_t>(std::min<int64_t>(left_us, 20'000)));
  }
}

// ---- Backend ----

bool ReplayHost::OpenDisplay() {
  bool open = false;
  Next(RecordTag::OpenDisplay, [&](RecordParser& p) { open = p.Bool(); });
  // The program gets the recorded answer, whatever the viewer does. The viewer is opened only if
  // the recorded display did open, and only once: CloseDisplay leaves it up, so a program that
  // opens its display again goes on in the same window.
  if (open && options_.viewer != nullptr && !viewer_open_) {
    if (!options_.viewer->OpenDisplay())
      throw ReplayBroken{NowSeconds(), "there is no display to replay the run in"};
    viewer_open_ = true;
  }
  return open;
}

void ReplayHost::CloseDisplay() {
  Next(RecordTag::CloseDisplay, [](RecordParser&) {});
}

void ReplayHost::Present(const Frame& frame, std::span<const ScreenRect> changed) {
  std::optional<uint32_t> sum;
  // Either tag will do, because a frame may have been recorded without its checksum; sum then
  // stays empty and the comparison is skipped.
  Next(
      RecordTag::Present,
      [&](RecordParser& p) {
        if (current_ == RecordTag::PresentSum) sum = p.U32();
      },
      RecordTag::PresentSum);
  // Kept for FinishRun, which checks the last frame against the checksum in the End record.
  last_frame_ = frame;
  if (sum) Expect(FrameChecksum(frame) == *sum, "the frame shown differs from the recorded one");
  if (options_.on_present) options_.on_present(frame, NowMicros());
  if (options_.viewer != nullptr && viewer_open_) {
    // Waits before showing, so the frame appears when its time is due. A late frame is still shown
    // and not skipped.
    Pace();
    options_.viewer->Present(frame, changed);
  }
}

bool ReplayHost::PollEvent(HostEvent& event) {
  // With a NoEvent record the caller's event is left as it was, and the answer is false.
  const RecordTag tag = Next(
      RecordTag::NoEvent,
      [&](RecordParser& p) {
        if (current_ == RecordTag::Event) event = p.Event();
      },
      RecordTag::Event);
  return tag == RecordTag::Event;
}

void ReplayHost::WaitForEvent(uint32_t /*timeout_us*/) {
  // Does not sleep, and the timeout is not compared. Recorded time moves on only through
  // MonotonicMicros, and a window replay does its waiting in Pace.
  Next(RecordTag::Wait, [](RecordParser&) {});
  if (options_.viewer != nullptr && viewer_open_) TakeViewerEvents();
}

uint64_t ReplayHost::MonotonicMicros() {
  uint64_t since = 0;
  Next(RecordTag::Monotonic, [&](RecordParser& p) { since = p.Unsigned(); });
  // The first record holds the whole reading, later ones the step since the last. Records of
  // 5,000,000 and 20,000 answer 5,000,000 and then 5,020,000, while NowMicros goes from 0 to
  // 20,000.
  if (!clock_read_) {
    clock_read_ = true;
    first_us_ = now_us_ = since;
  } else if (since > UINT64_MAX / 4 - now_us_) {
    throw ReplayBroken{NowSeconds(), "a clock reading lies beyond any run"};
  } else {
    now_us_ += since;
  }
  return now_us_;
}

uint64_t ReplayHost::TimeOfDayMicros() {
  int64_t change = 0;
  // The change is signed because the time of day falls back when a day turns: after 86,399,000,000
  // a change of -86,398,000,000 gives 1,000,000.
  Next(RecordTag::TimeOfDay, [&](RecordParser& p) { change = p.Signed(); });
  constexpr int64_t kDayUs = 86'400'000'000LL;
  const int64_t now = static_cast<int64_t>(time_of_day_us_) + change;
  if (change < -kDayUs || change > kDayUs || now < 0 || now >= kDayUs)
    throw ReplayBroken{NowSeconds(), "a time of day lies outside the day"};
  time_of_day_us_ = static_cast<uint64_t>(now);
  return time_of_day_us_;
}

void ReplayHost::WarpPointer(int x, int y) {
  // The recorded target is only compared; the pointer of the viewer's window is not moved.
  int32_t rx = 0;
  int32_t ry = 0;
  Next(RecordTag::Warp, [&](RecordParser& p) {
    rx = p.Int(INT32_MIN, INT32_MAX);
    ry = p.Int(INT32_MIN, INT32_MAX);
  });
  Expect(rx == x && ry == y, "the pointer is moved to (" + std::to_string(x) + ", " +
                                 std::to_string(y) + ") where the recorded run moved it to (" +
                                 std::to_string(rx) + ", " + std::to_string(ry) + ")");
}

bool ReplayHost::PointerPresent() {
  bool present = false;
  Next(RecordTag::PointerPresent, [&](RecordParser& p) { present = p.Bool(); });
  return present;
}

// This path and the two below are those of the recorded run and need not exist on the host that
// replays it.
std::string ReplayHost::HostRoot() {
  return Text(RecordTag::HostRoot, "root");
}
std::string ReplayHost::HostCurrentDir() {
  return Text(RecordTag::HostCurrentDir, "current directory");
}
std::string ReplayHost::OwnExecutable() {
  return Text(RecordTag::OwnExecutable, "own file");
}

std::optional<std::string> ReplayHost::GetEnv(std::string_view name) {
  std::string recorded;
  bool present = false;
  std::string value;
  // The value is read even for a variable that was not set, because the record must be read to its
  // end before the next one can start. The present flag tells an unset variable from an empty one.
  Next(RecordTag::GetEnv, [&](RecordParser& p) {
    recorded = p.String();
    present = p.Bool();
    value = p.String();
  });
  Expect(recorded == name, "the variable " + std::string(name) +
                               " is looked up where the recorded run looked up " + recorded);
  if (!present) return std::nullopt;
  return value;
}

void ReplayHost::WriteText(std::string_view line) {
  // The line is checked and not printed.
  const std::string recorded = Text(RecordTag::WriteText, "text");
  Expect(recorded == line, "the line " + Quoted(std::string(line)) +
                               " is written where the recorded run wrote " + Quoted(recorded));
}

void ReplayHost::RunProgram(const std::string& host_path) {
  const std::string recorded = Text(RecordTag::RunProgram, "program");
  Expect(recorded == host_path, "the program " + Quoted(host_path) +
                                    " is run where the recorded run ran " + Quoted(recorded));
  // What happened in the shell is not recorded: the replay goes on with the return.
}

bool ReplayHost::HasTerminal() {
  bool has = false;
  Next(RecordTag::HasTerminal, [&](RecordParser& p) { has = p.Bool(); });
  return has;
}

std::string ReplayHost::NoDisplayReason() {
  return Text(RecordTag::NoDisplayReason, "reason");
}

ClipboardData ReplayHost::ReadClipboard() {
  ClipboardData data;
  Next(RecordTag::ReadClipboard, [&](RecordParser& p) {
    const uint8_t kind = p.Byte();
    // Checked before the cast, so that data.kind cannot hold a value past the last known kind.
    // After a Fail the remaining reads answer zeros, and Next throws once the body returns.
    if (kind > static_cast<uint8_t>(ClipboardKind::Unavailable))
      p.Fail("a clipboard of kind " + std::to_string(kind));
    data.kind = static_cast<ClipboardKind>(kind);
    data.bytes = p.Bytes(kMaxClipboardBytes);
    data.text = p.String();
    const uint64_t width = p.Unsigned();
    const uint64_t height = p.Unsigned();
    if (width > kMaxRecordedPictureSide || height > kMaxRecordedPictureSide)
      p.Fail("a clipboard picture of " + std::to_string(width) + " x " + std::to_string(height));
    data.width = static_cast<int>(width);
    data.height = static_cast<int>(height);
    data.palette = p.Bytes(1024);
  });
  return data;
}

std::string ReplayHost::WriteClipboardPicture(std::span<const uint8_t> /*png*/,
                                              std::span<const uint8_t> /*rgba*/) {
  return Text(RecordTag::WriteClipboard, "clipboard");
}

std::vector<std::string> ReplayHost::TakeDroppedFiles() {
  std::vector<std::string> files;
  Next(RecordTag::TakeDropped, [&](RecordParser& p) {
    // The body may run a second time when the record is longer than the window; without this the
    // names read the first time would stay in the list.
    files.clear();
    const uint64_t count = p.Unsigned();
    if (count > kMaxRecordedDrops) p.Fail("a drop of " + std::to_string(count) + " files");
    for (uint64_t i = 0; i < count && p.Ok(); ++i)
      files.push_back(p.String());
  });
  return files;
}

// ---- File services ----

std::optional<std::vector<HostDirItem>> ReplayHost::List(const std::string& dir) {
  std::string recorded;
  bool present = false;
  std::vector<HostDirItem> items;
  Next(RecordTag::List, [&](RecordParser& p) {
    items.clear();
    recorded = p.String();
    present = p.Bool();
    const uint64_t count = p.Unsigned();
    if (count > kMaxRecordedEntries) p.Fail("a listing of " + std::to_string(count) + " entries");
    // Stops at the first failed read; a count of 100,000 would otherwise go on adding empty
    // entries after the bytes ran out. The name check asks for Ok() first for a related reason: a
    // name cut off by the window's end reads as empty, and that means more bytes are needed, not
    // that the recording is damaged.
    for (uint64_t i = 0; i < count && p.Ok(); ++i) {
      HostDirItem item;
      item.name = p.String(255);
      item.attr = p.Byte();
      // A name the host could never list would reach past the directory it is in.
      if (p.Ok() &&
          (item.name.empty() || item.name == "." || item.name == ".." ||
           item.name.find('/') != std::string::npos || item.name.find('\0') != std::string::npos))
        p.Fail("a listing holds the name " + Quoted(item.name));
      items.push_back(std::move(item));
    }
  });
  Expect(recorded == dir, "the directory " + Quoted(dir) +
                              " is listed where the recorded run listed " + Quoted(recorded));
  if (!present) return std::nullopt;
  return items;
}

std::optional<std::string> ReplayHost::Canonical(const std::string& path) {
  std::string recorded;
  bool present = false;
  std::string canonical;
  Next(RecordTag::Canonical, [&](RecordParser& p) {
    recorded = p.String();
    present = p.Bool();
    canonical = p.String();
  });
  Expect(recorded == path, "the path " + Quoted(path) + " is resolved where the recorded run " +
                               "resolved " + Quoted(recorded));
  if (!present) return std::nullopt;
  return canonical;
}

// The handle is the number the recorded run got, with no open file behind it. SizeOf, ReadAt and
// Close compare the number the program passes with the one in their record.
int ReplayHost::OpenForReading(const std::string& path, int& dos_error) {
  std::string recorded;
  int32_t handle = -1;
  uint64_t error = 0;
  Next(RecordTag::OpenForReading, [&](RecordParser& p) {
    recorded = p.String();
    handle = p.Int(-1, INT32_MAX);
    error = p.Unsigned();
    if (error > 255) p.Fail("an error code reads " + std::to_string(error));
  });
  Expect(recorded == path, "the file " + Quoted(path) + " is opened where the recorded run " +
                               "opened " + Quoted(recorded));
  // Set only on failure; after a successful open the caller's dos_error keeps its value.
  if (handle < 0) dos_error = static_cast<int>(error);
  return handle;
}

std::optional<uint64_t> ReplayHost::SizeOf(int handle) {
  int32_t recorded = 0;
  bool present = false;
  uint64_t size = 0;
  Next(RecordTag::SizeOf, [&](RecordParser& p) {
    recorded = p.Int(INT32_MIN, INT32_MAX);
    present = p.Bool();
    size = p.Unsigned();
  });
  Expect(recorded == handle, "another file's size is asked for");
  if (!present) return std::nullopt;
  return size;
}

int64_t ReplayHost::ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) {
  int32_t recorded = 0;
  uint64_t recorded_count = 0;
  uint64_t recorded_offset = 0;
  bool ok = false;
  std::vector<uint8_t> bytes;
  Next(RecordTag::ReadAt, [&](RecordParser& p) {
    recorded = p.Int(INT32_MIN, INT32_MAX);
    recorded_count = p.Unsigned();
    recorded_offset = p.Unsigned();
    ok = p.Bool();
    bytes = p.Bytes();
  });
  Expect(recorded == handle && recorded_count == count && recorded_offset == offset,
         "the replay reads " + std::to_string(count) + " bytes at " + std::to_string(offset) +
             " of handle " + std::to_string(handle) + " where the recorded run read " +
             std::to_string(recorded_count) + " at " + std::to_string(recorded_offset) +
             " of handle " + std::to_string(recorded));
  // The caller's buffer has room for count bytes, so a longer record must be refused before the
  // copy. A shorter one is a normal short read: 100 bytes for a count of 512 answers 100 and
  // leaves the rest of the buffer alone.
  if (bytes.size() > count)
    throw ReplayBroken{NowSeconds(), "a read gives more bytes than were asked for"};
  if (!ok) return -1;
  std::copy(bytes.begin(), bytes.end(), buffer);
  return static_cast<int64_t>(bytes.size());
}

void ReplayHost::Close(int handle) {
  // The DOS services let go of their files when the replay is over, or unwinding: the
  // recording has no more to say about them.
  if (finished_ || std::uncaught_exceptions() > 0) return;
  int32_t recorded = 0;
  Next(RecordTag::CloseFile, [&](RecordParser& p) { recorded = p.Int(INT32_MIN, INT32_MAX); });
  Expect(recorded == handle, "another file is closed");
}

int ReplayHost::PrepareCreate(const std::string& host_path, bool exists, HostWriteTarget& out) {
  std::string recorded;
  bool recorded_exists = false;
  uint64_t error = 0;
  // Starts from an empty target and fills in the recorded path and existed flag. Commit later
  // compares its target's path with the one in its own record, so the program must pass this path
  // on unchanged.
  out = {};
  Next(RecordTag::PrepareCreate, [&](RecordParser& p) {
    recorded = p.String();
    recorded_exists = p.Bool();
    error = p.Unsigned();
    if (error > 255) p.Fail("an error code reads " + std::to_string(error));
    out.path = p.String();
    out.existed = p.Bool();
  });
  Expect(recorded == host_path && recorded_exists == exists,
         "the file " + Quoted(host_path) + " is created where the recorded run created " +
             Quoted(recorded));
  return static_cast<int>(error);
}

int ReplayHost::Commit(const HostWriteTarget& target, std::span<const uint8_t> data) {
  std::string recorded;
  std::vector<uint8_t> bytes;
  uint64_t error = 0;
  Next(RecordTag::Commit, [&](RecordParser& p) {
    recorded = p.String();
    bytes = p.Bytes();
    error = p.Unsigned();
    if (error > 4095) p.Fail("an error number reads " + std::to_string(error));
  });
  Expect(recorded == target.path, "the file " + Quoted(target.path) +
                                      " is written where the recorded run wrote " +
                                      Quoted(recorded));
  // The lengths count too. If 100 bytes are written where the recorded run wrote the same 100 and
  // 20 more, the message says from byte 100 of 100, the recorded run's 120.
  if (!std::equal(data.begin(), data.end(), bytes.begin(), bytes.end())) {
    const auto [ours, theirs] = std::mismatch(data.begin(), data.end(), bytes.begin(), bytes.end());
    Differs("the file " + Quoted(target.path) + " is written with other bytes (from byte " +
            std::to_string(ours - data.begin()) + " of " + std::to_string(data.size()) +
            ", the recorded run's " + std::to_string(bytes.size()) + ")");
    (void)theirs;
  }
  // The recorded error number is answered even though no file was written, so a write that failed
  // in the recorded run fails again here.
  return static_cast<int>(error);
}

HostPathKind ReplayHost::KindOf(const std::string& path, bool follow_link) {
  std::string recorded;
  bool recorded_follow = false;
  uint8_t kind = 0;
  Next(RecordTag::PathKind, [&](RecordParser& p) {
    recorded = p.String();
    recorded_follow = p.Bool();
    kind = p.Byte();
    // Checked before the cast below, so that the answer is not a kind past the last one in the
    // enum.
    if (kind > static_cast<uint8_t>(HostPathKind::Other))
      p.Fail("a path's kind reads " + std::to_string(kind));
  });
  Expect(recorded == path && recorded_follow == follow_link,
         "the path " + Quoted(path) + " is looked at where the recorded run looked at " +
             Quoted(recorded));
  return static_cast<HostPathKind>(kind);
}

// ---- Host values ----

std::vector<uint8_t> ReplayHost::Take(std::string_view name, const HostValueSource& /*real*/) {
  std::string recorded;
  std::vector<uint8_t> value;
  // The source passed in is not called; the value comes from the recording, so the program sees
  // what the recorded run saw.
  Next(RecordTag::HostValue, [&](RecordParser& p) {
    recorded = p.String();
    value = p.Bytes();
  });
  Expect(recorded == name, "the host value " + std::string(name) +
                               " is taken where the recorded run took " + recorded);
  return value;
}

} // namespace kelta
