// The recording's bytes: varints, the header, and the zlib stream written and read in
// pieces.
#include "platform/replay/recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_files.h"

// Where zlib is missing (the browser's build) the records go out in stored blocks, which any
// zlib reader takes as they are; such a build writes recordings and does not read them.
#if __has_include(<zlib.h>)
#include <zlib.h>
// Defined as 0 or 1 in both branches, so test its value with #if; an #ifdef would hold in either
// build.
#define KELTA_RECORDING_ZLIB 1
#else
#include "platform/replay/stored_zlib.h"
#define KELTA_RECORDING_ZLIB 0
#endif

namespace kelta {

namespace {

// Only the reader uses this limit, and the reader is compiled out without zlib, hence the
// attribute that silences the unused warning there. The value is 268,435,456 bytes.
[[maybe_unused]] constexpr size_t kMaxRecordingFile =
    256u << 20; // compressed; 10 minutes take under 1 MB
// Serves both directions: RecordingWriter::Take deflates once this many bytes are pending, and
// RecordingReader::Fill grows its window by this much at a time.
constexpr size_t kInflatePiece = 64u << 10;

#if KELTA_RECORDING_ZLIB
constexpr int kNoFlush = Z_NO_FLUSH;
constexpr int kSyncFlush = Z_SYNC_FLUSH;
constexpr int kFinish = Z_FINISH;

z_stream* Z(void* stream) {
  return static_cast<z_stream*>(stream);
}
#else
constexpr int kNoFlush = 0;
constexpr int kSyncFlush = 1;
constexpr int kFinish = 2;

// Gives stream_ its real type under the same name as in the zlib build. Close deletes through this
// function, and delete needs the real type to run the right destructor.
StoredZlib* Z(void* stream) {
  return static_cast<StoredZlib*>(stream);
}
#endif

// Writes the whole buffer or reports failure, with errno left by the failing write. A single write
// may take only part of the data, so the loop moves on by what was accepted; an empty buffer
// succeeds without a call.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    // A signal that arrives before anything was written is no failure: the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since a write that takes nothing would otherwise keep this loop
    // going for ever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

std::string_view RecordTagName(RecordTag tag) {
  switch (tag) {
  case RecordTag::OpenDisplay:
    return "opening the display";
  case RecordTag::CloseDisplay:
    return "closing the display";
  case RecordTag::Present:
  case RecordTag::PresentSum:
    return "a frame shown";
  case RecordTag::NoEvent:
  case RecordTag::Event:
    return "a look for input";
  case RecordTag::Wait:
    return "a wait";
  case RecordTag::Monotonic:
    return "a clock reading";
  case RecordTag::TimeOfDay:
    return "a time-of-day reading";
  case RecordTag::Warp:
    return "a pointer move";
  case RecordTag::PointerPresent:
    return "a look for the mouse";
  case RecordTag::HostRoot:
    return "the host root";
  case RecordTag::HostCurrentDir:
    return "the current directory";
  case RecordTag::OwnExecutable:
    return "the program's own file";
  case RecordTag::GetEnv:
    return "an environment variable";
  case RecordTag::WriteText:
    return "a line of text";
  case RecordTag::RunProgram:
    return "running a program";
  case RecordTag::HasTerminal:
    return "a look for a terminal";
  case RecordTag::NoDisplayReason:
    return "why there is no display";
  case RecordTag::ReadClipboard:
    return "a look at the clipboard";
  case RecordTag::WriteClipboard:
    return "a picture put on the clipboard";
  case RecordTag::TakeDropped:
    return "a look for dropped files";
  case RecordTag::List:
    return "a directory listing";
  case RecordTag::Canonical:
    return "a path resolved";
  case RecordTag::OpenForReading:
    return "a file opened";
  case RecordTag::SizeOf:
    return "a file's size";
  case RecordTag::ReadAt:
    return "a file read";
  case RecordTag::CloseFile:
    return "a file closed";
  case RecordTag::PrepareCreate:
    return "a file created";
  case RecordTag::Commit:
    return "a file written";
  case RecordTag::PathKind:
    return "a look at a path";
  case RecordTag::HostValue:
    return "a host value";
  case RecordTag::End:
    return "the end of the run";
  }
  // KnownRecordTag recognises an unknown tag by this exact text, so the two must change together.
  // Reached when the byte matches no enumerator, which a cast from file data can produce.
  return "an unknown record";
}

namespace {

// Each record's fields: b a byte, u unsigned, s signed, 4 a u32, t a string, y bytes,
// e an event, L a listing's entries.
std::string_view RecordLayout(RecordTag tag) {
  switch (tag) {
  case RecordTag::CloseDisplay:
  case RecordTag::Present:
  case RecordTag::NoEvent:
  case RecordTag::Wait:
    return "";
  case RecordTag::OpenDisplay:
  case RecordTag::PointerPresent:
  case RecordTag::HasTerminal:
    return "b";
  case RecordTag::HostRoot:
  case RecordTag::HostCurrentDir:
  case RecordTag::OwnExecutable:
  case RecordTag::WriteText:
  case RecordTag::RunProgram:
  case RecordTag::NoDisplayReason:
  case RecordTag::WriteClipboard:
    return "t";
  case RecordTag::ReadClipboard:
    return "bytuuy";
  case RecordTag::TakeDropped:
    return "T";
  case RecordTag::TimeOfDay:
  case RecordTag::CloseFile:
    return "s";
  case RecordTag::PresentSum:
    return "4";
  case RecordTag::Event:
    return "e";
  case RecordTag::Monotonic:
    return "u";
  case RecordTag::Warp:
    return "ss";
  case RecordTag::GetEnv:
  case RecordTag::Canonical:
    return "tbt";
  case RecordTag::List:
    return "tbL";
  case RecordTag::OpenForReading:
    return "tsu";
  case RecordTag::SizeOf:
    return "sbu";
  case RecordTag::ReadAt:
    return "suuby";
  case RecordTag::PrepareCreate:
    return "tbutb";
  case RecordTag::Commit:
    return "tyu";
  case RecordTag::PathKind:
    return "tbb";
  case RecordTag::HostValue:
    return "ty";
  case RecordTag::End:
    return "s4";
  }
  // No field letter, so SkipRecordBody falls to its default case and fails the parser. A new tag
  // therefore needs an entry here as well as in RecordTagName, or it counts as known and still
  // cannot be skipped.
  return "?";
}

} // namespace

// Moves past one record's fields once Tag() has taken the tag byte. The values are read and
// dropped; a failed parser answers zeros and empty values, so one check at the end is enough. Tags
// with an empty layout have no body and leave the position alone.
bool SkipRecordBody(RecordParser& parser, RecordTag tag) {
  for (const char field : RecordLayout(tag)) {
    switch (field) {
    case 'b':
      parser.Byte();
      break;
    case 'u':
      parser.Unsigned();
      break;
    case 's':
      parser.Signed();
      break;
    case '4':
      parser.U32();
      break;
    case 't':
      parser.String();
      break;
    case 'y':
      parser.Bytes();
      break;
    case 'e':
      parser.Event();
      break;
    case 'T': {
      const uint64_t count = parser.Unsigned();
      // The count comes from the file, so it is held to a limit before the loop relies on it. Fail
      // clears Ok(), which also keeps the loop from starting.
      if (count > kMaxRecordedDrops) parser.Fail("too many dropped files");
      for (uint64_t i = 0; i < count && parser.Ok(); ++i)
        parser.String();
      break;
    }
    case 'L': {
      const uint64_t count = parser.Unsigned();
      if (count > kMaxRecordedEntries) parser.Fail("a listing is too long");
      for (uint64_t i = 0; i < count && parser.Ok(); ++i) {
        parser.String();
        parser.Byte();
      }
      break;
    }
    default:
      parser.Fail("an unknown record");
    }
  }
  return parser.Ok();
}

// Works by the name's fallback text, so a tag is known exactly when RecordTagName has a case for
// it.
bool KnownRecordTag(uint8_t tag) {
  return RecordTagName(static_cast<RecordTag>(tag)) != "an unknown record";
}

uint32_t FrameChecksum(const Frame& frame) {
  // The colours first, then the indexes: the same picture in other colours differs.
  uint8_t colors[kFrameColors * 3];
  for (size_t i = 0; i < kFrameColors; ++i) {
    // Red, green and blue go in as separate bytes, which keeps the sum independent of the
    // machine's byte order: 0x123456 gives 12, 34, 56 in hex. The top eight bits of a colour do
    // not count.
    colors[i * 3] = static_cast<uint8_t>(frame.colors[i] >> 16);
    colors[i * 3 + 1] = static_cast<uint8_t>(frame.colors[i] >> 8);
    colors[i * 3 + 2] = static_cast<uint8_t>(frame.colors[i]);
  }
#if KELTA_RECORDING_ZLIB
  // Both branches must come to the same sum for the same frame, since a recording made without
  // zlib is checked by a build that has it.
  uLong sum = crc32(0, nullptr, 0);
  sum = crc32(sum, colors, sizeof colors);
  sum = crc32(sum, frame.indexes, size_t{kScreenWidth} * kScreenHeight);
  return static_cast<uint32_t>(sum);
#else
  const uint32_t sum = Crc32(0, colors);
  return Crc32(sum, std::span<const uint8_t>(frame.indexes, size_t{kScreenWidth} * kScreenHeight));
#endif
}

bool KnownEventKind(uint8_t kind) {
  // A switch without a default: a kind added to the backend makes the compiler ask here
  // whether a recording may carry it.
  switch (static_cast<HostEventKind>(kind)) {
  case HostEventKind::KeyDown:
  case HostEventKind::KeyUp:
  case HostEventKind::TypedChar:
  case HostEventKind::MouseMove:
  case HostEventKind::MouseButtons:
  case HostEventKind::ShiftFlags:
  case HostEventKind::Close:
    return true;
  }
  return false;
}

// ---- Building ----

void RecordBuilder::Unsigned(uint64_t value) {
  // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
  // the low seven bits are 2C, marked with 80, and 300 >> 7 leaves 2. Values below 128 take one
  // byte, and the largest 64-bit value takes ten.
  while (value >= 0x80) {
    bytes_.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(value));
}

void RecordBuilder::Signed(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  // The sign moves to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. Written plainly, -1 would fill all ten bytes. The shift is done on the
  // unsigned copy, where dropping the top bit is well defined.
  Unsigned((bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

// Fixed at four bytes, lowest first, for checksums: their values spread over the whole range, so a
// varint would usually need five.
void RecordBuilder::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void RecordBuilder::String(std::string_view text) {
  Unsigned(text.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void RecordBuilder::Bytes(std::span<const uint8_t> data) {
  Unsigned(data.size());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// An event as the fields that differ from a fresh event's, so that any kind, new ones too,
// is written by the fields it uses: a mask byte, the kind, then the fields the mask names.
void RecordBuilder::Event(const HostEvent& event) {
  const HostEvent none;
  uint8_t mask = 0;
  if (event.scan != none.scan) mask |= 1;
  // Bits 2 and 4 are the values of extended and repeat themselves, so no byte follows for them. An
  // event in which only scan differs takes three bytes: mask 1, the kind, the scan code.
  if (event.extended) mask |= 2;
  if (event.repeat) mask |= 4;
  if (event.ch != none.ch) mask |= 8;
  if (event.flags != none.flags) mask |= 16;
  if (event.buttons != none.buttons) mask |= 32;
  if (event.x != none.x) mask |= 64;
  if (event.y != none.y) mask |= 128;
  Byte(mask);
  Byte(static_cast<uint8_t>(event.kind));
  if (mask & 1) Byte(event.scan);
  if (mask & 8) Byte(event.ch);
  if (mask & 16) Byte(event.flags);
  if (mask & 32) Unsigned(event.buttons);
  if (mask & 64) Signed(event.x);
  if (mask & 128) Signed(event.y);
}

// ---- Parsing ----

void RecordParser::Fail(std::string why, bool cut_short) {
  if (ok_) {
    error_ = std::move(why);
    cut_short_ = cut_short;
  }
  ok_ = false;
  at_ = bytes_.size();
}

// Empty both at the proper end and after a failure, so the caller has to look at Ok() to tell them
// apart. The byte is not checked against the known tags here.
std::optional<RecordTag> RecordParser::Tag() {
  if (!ok_ || AtEnd()) return std::nullopt;
  return static_cast<RecordTag>(bytes_[at_++]);
}

uint8_t RecordParser::Byte() {
  if (!ok_) return 0;
  if (AtEnd()) {
    Fail("a record is cut short", true);
    return 0;
  }
  return bytes_[at_++];
}

bool RecordParser::Bool() {
  const uint8_t value = Byte();
  if (value > 1) Fail("a yes-or-no value reads " + std::to_string(value));
  return value == 1;
}

uint64_t RecordParser::Unsigned() {
  uint64_t value = 0;
  for (int shift = 0; ok_; shift += 7) {
    // Ten groups, at shifts 0 to 63, hold any 64-bit value; an eleventh would shift by 70, which
    // is undefined for this type.
    if (shift > 63) {
      Fail("a number is too long");
      return 0;
    }
    const uint8_t byte = Byte();
    value |= uint64_t{byte & 0x7Fu} << shift;
    // When the bytes run out, Byte() fails and returns 0, which ends the number here with only its
    // first groups. Callers must check Ok() before they use the result.
    if ((byte & 0x80) == 0) return value;
  }
  return 0;
}

int64_t RecordParser::Signed() {
  const uint64_t bits = Unsigned();
  // Undoes the builder's folding: ~(bits & 1) + 1 is zero for an even number and all ones for an
  // odd one. For 3 that is 1 with every bit flipped, which is -2.
  return static_cast<int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
}

int32_t RecordParser::Int(int32_t min, int32_t max) {
  const int64_t value = Signed();
  if (value < min || value > max) {
    Fail("a value " + std::to_string(value) + " lies outside " + std::to_string(min) + ".." +
         std::to_string(max));
    return 0;
  }
  return static_cast<int32_t>(value);
}

uint32_t RecordParser::U32() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t{Byte()} << (8 * i);
  return value;
}

std::string RecordParser::String(size_t max) {
  const uint64_t size = Unsigned();
  if (!ok_) return {};
  // The size is compared with what remains instead of being added to at_, because a huge size from
  // the file could wrap the sum around and pass. at_ never exceeds the length, so the subtraction
  // cannot wrap.
  if (size > max || size > bytes_.size() - at_) {
    Fail(size > max ? "a text of " + std::to_string(size) + " bytes is too long"
                    : "a record is cut short",
         size <= max);
    return {};
  }
  std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
  at_ += size;
  return text;
}

std::vector<uint8_t> RecordParser::Bytes(size_t max) {
  const uint64_t size = Unsigned();
  if (!ok_) return {};
  if (size > max || size > bytes_.size() - at_) {
    Fail(size > max ? std::to_string(size) + " bytes are too many" : "a record is cut short",
         size <= max);
    return {};
  }
  std::vector<uint8_t> data(bytes_.begin() + static_cast<long>(at_),
                            bytes_.begin() + static_cast<long>(at_ + size));
  at_ += size;
  return data;
}

HostEvent RecordParser::Event() {
  HostEvent event;
  const uint8_t mask = Byte();
  const uint8_t kind = Byte();
  if (!ok_) return {};
  if (!KnownEventKind(kind)) {
    Fail("an event of unknown kind " + std::to_string(kind));
    return {};
  }
  event.kind = static_cast<HostEventKind>(kind);
  // Fields come in the order RecordBuilder::Event writes them. Those the mask leaves out keep the
  // defaults of a fresh HostEvent, so changing a default there changes what existing recordings
  // mean.
  if (mask & 1) event.scan = Byte();
  event.extended = (mask & 2) != 0;
  event.repeat = (mask & 4) != 0;
  if (mask & 8) event.ch = Byte();
  if (mask & 16) event.flags = Byte();
  if (mask & 32) {
    const uint64_t buttons = Unsigned();
    if (buttons > 0xFFFF) Fail("a button mask reads " + std::to_string(buttons));
    event.buttons = static_cast<uint16_t>(buttons);
  }
  // Far beyond any screen, and far from overflowing the arithmetic on positions.
  constexpr int32_t kFar = 1 << 20;
  if (mask & 64) event.x = Int(-kFar, kFar);
  if (mask & 128) event.y = Int(-kFar, kFar);
  return ok_ ? event : HostEvent{};
}

// ---- Header ----

std::vector<uint8_t> EncodeHeader(const RecordingHeader& header) {
  RecordBuilder out;
  for (const char c : kRecordingMagic)
    out.Byte(static_cast<uint8_t>(c));
  out.Unsigned(header.format);
  out.String(header.kelta_version);
  out.Unsigned(header.args.size());
  for (const auto& arg : header.args)
    out.String(arg);
  return std::move(out.Output());
}

bool ParseHeader(RecordParser& parser, RecordingHeader& header, std::string& error) {
  header = {};
  for (const char c : kRecordingMagic) {
    if (parser.Byte() != static_cast<uint8_t>(c)) {
      error = "not a Kelta recording";
      return false;
    }
  }
  const uint64_t format = parser.Unsigned();
  // Checked before anything else is read, since another format may lay out the rest differently.
  // It also makes the narrowing cast below exact.
  if (parser.Ok() && format != kRecordingFormat) {
    error = "a recording of format " + std::to_string(format) + ", which this Kelta (format " +
            std::to_string(kRecordingFormat) + ") cannot replay";
    return false;
  }
  header.format = static_cast<uint32_t>(format);
  // The encoder does not enforce this limit: a version text over 64 bytes would be written and
  // then refused here. The same holds for the number of arguments.
  header.kelta_version = parser.String(64);
  const uint64_t args = parser.Unsigned();
  if (parser.Ok() && args > kMaxRecordedArgs) parser.Fail("too many arguments");
  for (uint64_t i = 0; i < args && parser.Ok(); ++i)
    header.args.push_back(parser.String());
  if (!parser.Ok()) {
    error = "its header is damaged (" + parser.Error() + ")";
    return false;
  }
  return true;
}

// ---- Writing ----

RecordingWriter::~RecordingWriter() {
  Close();
}

bool RecordingWriter::Open(const std::string& path, const RecordingHeader& header,
                           std::string& error) {
  struct stat st = {};
  // An existing file is replaced only if it is empty or begins with the recording magic, so a
  // mistyped path does not wipe out something else. A file that cannot be read counts as not a
  // recording. When stat fails, the open below creates the file or gives the reason.
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error = "it is not an ordinary file";
      return false;
    }
    char start[kRecordingMagic.size()] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const ssize_t got = fd >= 0 ? read(fd, start, sizeof start) : -1;
    if (fd >= 0) close(fd);
    const bool recording = got == static_cast<ssize_t>(sizeof start) &&
                           std::memcmp(start, kRecordingMagic.data(), sizeof start) == 0;
    if (st.st_size != 0 && !recording) {
      error = "it is there and is not a recording, so it is left alone";
      return false;
    }
  }
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
#if KELTA_RECORDING_ZLIB
  auto* stream = new z_stream{};
  if (deflateInit(stream, Z_BEST_COMPRESSION) != Z_OK) {
    delete stream;
    close(fd_);
    fd_ = -1;
    error = "zlib cannot start";
    return false;
  }
  stream_ = stream;
  const std::vector<uint8_t> head = EncodeHeader(header);
#else
  auto* stream = new StoredZlib;
  stream_ = stream;
  std::vector<uint8_t> head = EncodeHeader(header);
  stream->Start(head);
#endif
  if (!WriteAll(fd_, head.data(), head.size())) {
    // The reason is taken before Close, whose own calls may overwrite errno.
    error = std::strerror(errno);
    Close();
    return false;
  }
  written_ = head.size();
  return true;
}

void RecordingWriter::Take(RecordBuilder& records) {
  std::vector<uint8_t>& bytes = records.Output();
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // Emptied so that the caller's builder can start its next record; the bytes now live in pending_
  // until a deflate takes them.
  bytes.clear();
  if (pending_.size() >= kInflatePiece) Deflate(kNoFlush);
}

// Deflates what is pending and writes what comes out; a write that fails (a full disk) ends
// the recording there and leaves the run alone.
bool RecordingWriter::Deflate(int mode) {
  // After one failed write nothing more is written, so the file never has a gap with later data
  // behind it.
  if (fd_ < 0 || failed_) return false;
#if !KELTA_RECORDING_ZLIB
  std::vector<uint8_t> out;
  // A sync or a finish goes through even with nothing pending; a plain pass with nothing pending
  // adds no block.
  if (mode != kNoFlush || !pending_.empty()) Z(stream_)->Blocks(pending_, out);
  if (mode == kFinish) Z(stream_)->Finish(out);
  pending_.clear();
  if (!WriteAll(fd_, out.data(), out.size())) {
    std::fprintf(stderr, "kelta: the recording stops here: %s\n", std::strerror(errno));
    failed_ = true;
    return false;
  }
  written_ += out.size();
  return true;
#else
  z_stream* stream = Z(stream_);
  stream->next_in = pending_.data();
  stream->avail_in = static_cast<uInt>(pending_.size());
  uint8_t out[16384];
  int status = Z_OK;
  do {
    stream->next_out = out;
    stream->avail_out = sizeof out;
    status = deflate(stream, mode);
    const size_t made = sizeof out - stream->avail_out;
    if (made > 0 && !WriteAll(fd_, out, made)) {
      // The run goes on; the recording ends where the disk refused it, as a killed run's.
      std::fprintf(stderr, "kelta: the recording stops here: %s\n", std::strerror(errno));
      failed_ = true;
    }
    written_ += made;
  } while (!failed_ && (stream->avail_out == 0 || stream->avail_in > 0) && status != Z_STREAM_END);
  pending_.clear();
  return !failed_;
#endif
}

void RecordingWriter::Flush() {
  if (fd_ < 0 || pending_.empty()) return;
  // Makes zlib put out all it has been given, up to a byte boundary, so a reader can inflate
  // everything up to this point even if the run is killed next.
  Deflate(kSyncFlush);
}

void RecordingWriter::Close() {
  // Makes a second call harmless, so the destructor can always call Close.
  if (fd_ < 0) return;
  // Must come before the stream is freed, as it writes the stream's last bytes. After a failed
  // write it does nothing, and the file stays without an end.
  Deflate(kFinish);
#if KELTA_RECORDING_ZLIB
  deflateEnd(Z(stream_));
#endif
  delete Z(stream_);
  stream_ = nullptr;
  close(fd_);
  fd_ = -1;
}

#if KELTA_RECORDING_ZLIB
// ---- Reading ----

RecordingReader::~RecordingReader() {
  if (stream_ != nullptr) {
    inflateEnd(Z(stream_));
    delete Z(stream_);
  }
}

bool RecordingReader::Open(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadHostFile(path, kMaxRecordingFile, bytes, error)) return false;
  return OpenBytes(std::move(bytes), error);
}

bool RecordingReader::OpenBytes(std::vector<uint8_t> bytes, std::string& error) {
  // Stored first because the parser, and later zlib, read straight out of file_. Offset() after
  // the header is where the compressed records begin.
  file_ = std::move(bytes);
  RecordParser parser(file_);
  if (!ParseHeader(parser, header_, error)) return false;
  file_at_ = parser.Offset();
  return Start(error);
}

bool RecordingReader::Start(std::string& error) {
  auto* stream = new z_stream{};
  if (inflateInit(stream) != Z_OK) {
    delete stream;
    error = "zlib cannot start";
    return false;
  }
  stream_ = stream;
  return true;
}

// Inflates until at least count unread bytes are in the window or the stream has ended, and
// returns how many there are; fewer than count means no more will come. The window may move or be
// reallocated, so a span from an earlier Window() must not be used after this.
size_t RecordingReader::Fill(size_t count) {
  while (window_.size() - window_at_ < count && !ended_) {
    if (window_at_ > 0) {
      window_.erase(window_.begin(), window_.begin() + static_cast<long>(window_at_));
      window_at_ = 0;
    }
    z_stream* stream = Z(stream_);
    const size_t have = window_.size();
    window_.resize(have + kInflatePiece);
    stream->next_in = file_.data() + file_at_;
    // zlib counts input in an unsigned int, so a larger file is handed over at most 1 GiB at a
    // time; next_in then tells how far it got.
    stream->avail_in = static_cast<uInt>(std::min<size_t>(file_.size() - file_at_, 1u << 30));
    stream->next_out = window_.data() + have;
    stream->avail_out = kInflatePiece;
    const int status = inflate(stream, Z_NO_FLUSH);
    file_at_ = static_cast<size_t>(stream->next_in - file_.data());
    const size_t made = kInflatePiece - stream->avail_out;
    window_.resize(have + made);
    inflated_ += made;
    // Bounds what a small file can expand to. The total counts everything inflated so far,
    // consumed or not.
    if (inflated_ > kMaxRecordStream) {
      stream_error_ =
          "its records inflate to more than " + std::to_string(kMaxRecordStream >> 20) + " MB";
      ended_ = true;
    } else if (status == Z_STREAM_END) {
      ended_ = complete_ = file_at_ == file_.size();
      if (!complete_) stream_error_ = "bytes follow the end of its records";
      // Sets ended_ again because the line above leaves it false when bytes follow the stream.
      ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      stream_error_ = "its records are damaged";
      ended_ = true;
    } else if (made == 0) {
      // Not an error: complete_ stays false and StreamError() stays empty, which is how a caller
      // tells this from damage.
      ended_ = true; // cut short: a run that was killed
    }
  }
  return window_.size() - window_at_;
}

std::span<const uint8_t> RecordingReader::Window() const {
  return std::span<const uint8_t>(window_).subspan(window_at_);
}

void RecordingReader::Consume(size_t count) {
  window_at_ += std::min(count, window_.size() - window_at_);
}

bool ReadWholeRecording(const std::string& path, RecordingHeader& header,
                        std::vector<uint8_t>& records, std::string& error) {
  RecordingReader reader;
  if (!reader.Open(path, error)) return false;
  // Nothing is consumed, so the window keeps the whole stream and each pass asks for 64 KiB more
  // than is held. With 100 KiB of records the passes return 64 KiB, 100 KiB and 100 KiB again, and
  // the lack of growth ends the loop.
  while (reader.Fill(records.size() + kInflatePiece) > records.size()) {
    const auto window = reader.Window();
    records.assign(window.begin(), window.end());
  }
  // A recording that was cut short passes this check, and the caller gets the records up to the
  // cut.
  if (!reader.StreamError().empty()) {
    error = reader.StreamError();
    return false;
  }
  header = reader.Header();
  return true;
}

#endif

bool WriteWholeRecording(const std::string& path, const RecordingHeader& header,
                         std::span<const uint8_t> records, std::string& error) {
  RecordingWriter writer;
  if (!writer.Open(path, header, error)) return false;
  RecordBuilder builder;
  // The records are already encoded, so the builder only carries them to Take. Close then deflates
  // whatever is still pending and ends the stream.
  builder.Output().assign(records.begin(), records.end());
  writer.Take(builder);
  writer.Close();
  return true;
}

} // namespace kelta
