// The seam between Kelta's PC and the host it runs on, one small interface a job: the display
// (shows a finished frame), input and time (hands over host input as events, waits, tells the
// time, moves the host pointer) and the host services (files, shell, environment, clipboard).
// A backend is all three. Everything the program's logic sees of the PC (pages, palette,
// mouse driver, keyboard, clock, DOS) lives above these interfaces, so a new host is one more
// implementation of them and touches no program logic.
//
// No method here has a body: the recorder stands in for a backend by forwarding every call,
// and a method it did not forward would then silently answer the default while recording.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelta {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A rectangle of screen pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A shown picture as the display sees it: a colour index a pixel, the 16 of the palette and
// the mouse pointer's black and white, and the colour each index shows.
constexpr uint8_t kPointerBlack = 16;
constexpr uint8_t kPointerWhite = 17;
constexpr size_t kFrameColors = 18;
struct Frame {
  const uint8_t* indexes = nullptr;            // kScreenWidth x kScreenHeight, row by row
  std::array<uint32_t, kFrameColors> colors{}; // 0x00RRGGBB
  uint32_t At(int x, int y) const {
    return colors[indexes[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)]];
  }
};

enum class HostEventKind : uint8_t {
  KeyDown,      // a key went down (or auto-repeated): scan = set-1 make code
  KeyUp,        // a key went up: scan = set-1 make code
  TypedChar,    // a character for the BIOS type-ahead buffer: ch with scan
  MouseMove,    // the host pointer moved to x, y (screen pixels, may lie outside)
  MouseButtons, // the button mask changed to buttons (bit 0 left, 1 right, 2 middle)
  ShiftFlags,   // set the BIOS shift-flags byte directly (scripted tests only)
  Close,        // the user asked the host to close the program
};

struct HostEvent {
  HostEventKind kind = HostEventKind::KeyDown;
  uint8_t scan = 0;
  bool extended = false; // came from the extended cluster (224 prefix on a PC)
  bool repeat = false;   // typematic repeat of a held key
  uint8_t ch = 0;
  uint8_t flags = 0;
  uint16_t buttons = 0;
  int x = 0;
  int y = 0;
};

// What the desktop's clipboard holds, as far as Kelta can take it.
enum class ClipboardKind : uint8_t {
  Nothing,     // empty, or nothing in a form Kelta takes
  Png,         // bytes: an image/png
  Rgba,        // bytes: a picture the host decoded, width x height RGBA, with its palette
  File,        // text: the host path of a file the clipboard names (text/uri-list)
  Unavailable, // no clipboard could be read: text says why, in a line for the user
};
struct ClipboardData {
  ClipboardKind kind = ClipboardKind::Nothing;
  std::vector<uint8_t> bytes;
  std::string text;
  int width = 0; // of Rgba
  int height = 0;
  std::vector<uint8_t> palette; // of an Rgba picture from a palette PNG: RGBA a colour
};
constexpr size_t kMaxClipboardBytes = 16u << 20; // what a read takes at most

// ---- The host's files, as the DOS services read and write them ----
struct HostDirItem {
  std::string name;
  uint8_t attr = 0; // DOS's attribute bits: directory, or archive with read-only when not writable
};
struct HostWriteTarget {
  std::string path;
  bool existed = false;
  // Of the replaced file: its owner and mode are kept.
  uint32_t old_uid = 0;
  uint32_t old_gid = 0;
  uint32_t old_mode = 0;
};
enum class HostPathKind : uint8_t { Missing, Directory, File, Other };
class DosHostFiles {
 public:
  virtual ~DosHostFiles() = default;
  // The directories and regular files of a directory, symbolic links taken as what they
  // name (broken ones and special files left out), in any order; nullopt when unreadable.
  virtual std::optional<std::vector<HostDirItem>> List(const std::string& dir) = 0;
  // The path with links, "." and ".." resolved; nullopt when it names nothing.
  virtual std::optional<std::string> Canonical(const std::string& path) = 0;
  // A regular file opened for reading: a handle, or -1 with the DOS error code set.
  virtual int OpenForReading(const std::string& path, int& dos_error) = 0;
  virtual std::optional<uint64_t> SizeOf(int handle) = 0;
  // Bytes read at offset (fewer at the end), or -1.
  virtual int64_t ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) = 0;
  virtual void Close(int handle) = 0;

  // Writing. Where a file created at host_path goes (a link written through to the file it
  // names) and whether one is replaced; answers 0 or the DOS error that refuses it
  // (something DOS does not show in the way, a directory that cannot be written).
  virtual int PrepareCreate(const std::string& host_path, bool exists, HostWriteTarget& out) = 0;
  // Writes the whole file; answers 0 or the errno of the step that failed.
  virtual int Commit(const HostWriteTarget& target, std::span<const uint8_t> data) = 0;
  // What is at a path, following a last link or not.
  virtual HostPathKind KindOf(const std::string& path, bool follow_link) = 0;
};

// The display. OpenDisplay answers false when there is no 640 x 480 display to be had.
class HostDisplay {
 public:
  virtual ~HostDisplay() = default;
  virtual bool OpenDisplay() = 0;
  // Why OpenDisplay last answered false, and what to do, in a line for the user; empty when
  // the host has nothing to add.
  virtual std::string NoDisplayReason() = 0;
  virtual void CloseDisplay() = 0;
  // A finished frame and the rectangles of it that differ from the frame presented before
  // (the whole screen for the first frame after OpenDisplay, or when a colour changed). A
  // backend may take only those, or the whole frame. The indexes' storage is the host's and
  // stays readable for as long as the host runs (to draw the window again after it was
  // covered or resized).
  virtual void Present(const Frame& frame, std::span<const ScreenRect> changed) = 0;
};

// Input and time. PollEvent takes the next host event, if one is there. WaitForEvent sleeps
// until an event may be there or timeout_us has passed; a scripted host advances its virtual
// clock instead.
class HostInput {
 public:
  virtual ~HostInput() = default;
  virtual bool PollEvent(HostEvent& event) = 0;
  virtual void WaitForEvent(uint32_t timeout_us) = 0;
  virtual uint64_t MonotonicMicros() = 0;
  virtual uint64_t TimeOfDayMicros() = 0; // local time since midnight
  virtual void WarpPointer(int x, int y) = 0;
  virtual bool PointerPresent() = 0; // false: no mouse driver answers
};

// The host services for the DOS layer: the host's files, its shell and environment, and the
// desktop's clipboard and the files dropped on the window.
class HostServices {
 public:
  virtual ~HostServices() = default;
  virtual DosHostFiles& Files() = 0;        // what the DOS services read and write through
  virtual std::string HostRoot() = 0;       // host directory shown as drive C:
  virtual std::string HostCurrentDir() = 0; // absolute host path; empty when it is gone
  virtual std::string OwnExecutable() = 0;  // host path of the running program
  virtual std::optional<std::string> GetEnv(std::string_view name) = 0;
  virtual void WriteText(std::string_view line) = 0;         // one line on the text screen
  virtual void RunProgram(const std::string& host_path) = 0; // interactive, returns when done
  // False when no interactive program can be run: no terminal, and none to open.
  virtual bool HasTerminal() = 0;

  // ReadClipboard waits a bounded time for the program that holds the clipboard.
  // WriteClipboardPicture makes the picture the clipboard's until another program takes it:
  // as a PNG, or, where no PNG could be made, from its pixels (32 x 32 RGBA); it answers an
  // empty string when done, else why not, in a line for the user (kNoClipboardHere where the host
  // has none). TakeDroppedFiles answers the host paths of the latest drop not yet taken (a
  // drop waits while the program is busy), else nothing.
  virtual ClipboardData ReadClipboard() = 0;
  virtual std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                            std::span<const uint8_t> rgba) = 0;
  virtual std::vector<std::string> TakeDroppedFiles() = 0;
};
// What a host without a clipboard answers.
constexpr std::string_view kNoClipboardHere = "There is no clipboard here.";

class Backend : public HostDisplay, public HostInput, public HostServices {};

} // namespace kelta
