// The recording of a run: every value that crossed the backend and file-service seams, in
// the order the program met them. A header names the format and the program's version and
// holds the editor's arguments; after it comes one zlib stream of records, flushed as the
// run goes, so that a run that is killed leaves a recording that replays up to that point.
// docs/recording.md describes the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace kelta {

constexpr uint32_t kRecordingFormat = 1;
constexpr std::string_view kRecordingMagic = "KELTAREC";

// Bounds a recording from outside is held to, checked before anything is spent on it.
constexpr size_t kMaxRecordedString = 4096;       // a path, a name, an environment value
constexpr size_t kMaxRecordedBytes = 16u << 20;   // the bytes of one read or one file written
constexpr size_t kMaxRecordedEntries = 100'000;   // entries of one directory listing
constexpr size_t kMaxRecordedArgs = 64;           // arguments of the editor
constexpr size_t kMaxRecordedDrops = 1000;        // files of one drop
constexpr int kMaxRecordedPictureSide = 4096;     // a picture of the clipboard
constexpr uint64_t kMaxRecordStream = 1ull << 30; // the records, once inflated

// One record's kind, its first byte.
enum class RecordTag : uint8_t {
  OpenDisplay = 1,  // answer byte
  CloseDisplay = 2, //
  Present = 3,      // a frame shown, no checksum
  PresentSum = 4,   // a frame shown: u32 checksum of what it shows
  NoEvent = 5,      // PollEvent found nothing
  Event = 6,        // PollEvent: an event (see EncodeEvent)
  Wait = 7,         // WaitForEvent
  Monotonic = 8,    // varint: the reading minus the last one
  TimeOfDay = 9,    // zigzag: the reading minus the last one
  Warp = 10,        // zigzag x, zigzag y
  PointerPresent = 11,
  HostRoot = 12,        // string
  HostCurrentDir = 13,  // string
  OwnExecutable = 14,   // string
  GetEnv = 15,          // name, present byte, value
  WriteText = 16,       // string
  RunProgram = 17,      // string
  HasTerminal = 18,     // byte
  NoDisplayReason = 19, // string
  ReadClipboard = 20,   // kind byte, bytes, text, width, height, palette bytes
  WriteClipboard = 21,  // the answer: string
  TakeDropped = 22,     // count, the host paths

  // The file services.
  List = 32,           // dir, present byte, count, (name, attr)...
  Canonical = 33,      // path, present byte, result
  OpenForReading = 34, // path, zigzag handle, dos error
  SizeOf = 35,         // zigzag handle, present byte, size
  ReadAt = 36,         // zigzag handle, count, offset, bytes (absent when the read failed)
  CloseFile = 37,      // zigzag handle
  PrepareCreate = 38,  // path, exists byte, dos error, target, existed byte
  Commit = 39,         // target, bytes written, errno answered
  PathKind = 40,       // path, follow byte, kind byte
  HostValue = 41,      // name, bytes: a host value taken outside the two seams
  End = 63,            // the run ended: zigzag exit code
};
std::string_view RecordTagName(RecordTag tag);
bool KnownRecordTag(uint8_t tag);

struct RecordingHeader {
  uint32_t format = kRecordingFormat;
  std::string kelta_version;
  std::vector<std::string> args; // the editor's command line, without --record
};

// The checksum of a shown frame: its pixels as the colours they show.
uint32_t FrameChecksum(const Frame& frame);

// Builds records into bytes. Values are little-endian base-128 varints; signed ones zigzag.
class RecordBuilder {
 public:
  void Tag(RecordTag tag) { bytes_.push_back(static_cast<uint8_t>(tag)); }
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Unsigned(uint64_t value);
  void Signed(int64_t value);
  void U32(uint32_t value);
  void String(std::string_view text);
  void Bytes(std::span<const uint8_t> data);
  void Event(const HostEvent& event);
  std::vector<uint8_t>& Output() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads records from bytes; every read checks its bound and fails rather than reading past
// the end. After a failure every read answers zero values and Ok() is false.
class RecordParser {
 public:
  explicit RecordParser(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  size_t Offset() const { return at_; }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  // True when the failure was running out of bytes (more of the stream may mend it).
  bool CutShort() const { return cut_short_; }
  void Fail(std::string why, bool cut_short = false);

  std::optional<RecordTag> Tag();
  uint8_t Byte();
  bool Bool();
  uint64_t Unsigned();
  int64_t Signed();
  int32_t Int(int32_t min, int32_t max);
  uint32_t U32();
  std::string String(size_t max = kMaxRecordedString);
  std::vector<uint8_t> Bytes(size_t max = kMaxRecordedBytes);
  HostEvent Event();

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
  bool cut_short_ = false;
  std::string error_;
};

// The header as bytes, and back. Parsing refuses another magic, an unknown format and
// values past their bounds, with a message for the user.
std::vector<uint8_t> EncodeHeader(const RecordingHeader& header);
bool ParseHeader(RecordParser& parser, RecordingHeader& header, std::string& error);

// Writes a recording as it goes: the header at once, then the records through one zlib
// stream, handed to the file at every Flush (which a caller does at least every so often and
// before the program waits long), so a kill loses at most what came since.
class RecordingWriter {
 public:
  RecordingWriter() = default;
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;
  ~RecordingWriter();

  // Creates or replaces path. An existing file that is not a recording is left alone and
  // refused, so that a mistyped name never costs a picture.
  bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // Takes the records built so far (and empties the builder).
  void Take(RecordBuilder& records);
  void Flush();
  void Close(); // ends the stream; the file is complete
  uint64_t BytesWritten() const { return written_; }

 private:
  bool Deflate(int mode);
  int fd_ = -1;
  void* stream_ = nullptr; // z_stream
  std::vector<uint8_t> pending_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

// Reads a recording: the header first, then the records inflated piece by piece as they
// are needed. A stream cut short (a killed run) ends where its last whole piece ends.
class RecordingReader {
 public:
  RecordingReader() = default;
  RecordingReader(const RecordingReader&) = delete;
  RecordingReader& operator=(const RecordingReader&) = delete;
  ~RecordingReader();

  // From a file, or from bytes in memory (fuzzing, tests).
  bool Open(const std::string& path, std::string& error);
  bool OpenBytes(std::vector<uint8_t> bytes, std::string& error);
  const RecordingHeader& Header() const { return header_; }

  // Makes at least `count` bytes of records available in Window() unless the stream ends
  // first; answers how many there are. Consume drops bytes that were read.
  size_t Fill(size_t count);
  std::span<const uint8_t> Window() const;
  void Consume(size_t count);
  // True when the stream ended with its own end (not cut short); known once Fill ran dry.
  bool StreamComplete() const { return complete_; }
  const std::string& StreamError() const { return stream_error_; }

 private:
  bool Start(std::string& error);
  std::vector<uint8_t> file_;
  size_t file_at_ = 0;
  RecordingHeader header_;
  void* stream_ = nullptr; // z_stream
  std::vector<uint8_t> window_;
  size_t window_at_ = 0;
  uint64_t inflated_ = 0;
  bool ended_ = false;
  bool complete_ = false;
  std::string stream_error_;
};

// A whole recording's records at once, for tests and tools that change one and write it
// again (a test that alters a recorded event to see the check fail).
bool ReadWholeRecording(const std::string& path, RecordingHeader& header,
                        std::vector<uint8_t>& records, std::string& error);
bool WriteWholeRecording(const std::string& path, const RecordingHeader& header,
                         std::span<const uint8_t> records, std::string& error);

// Reads past the body of a record of the given tag (its tag already read): for tools and
// tests that walk a recording without replaying it. False when it is damaged or cut.
bool SkipRecordBody(RecordParser& parser, RecordTag tag);

// Whether a host event's kind is one this build knows (a hostile recording may name any).
bool KnownEventKind(uint8_t kind);

} // namespace kelta
