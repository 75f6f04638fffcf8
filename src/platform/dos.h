// DOS services on today's file system. Paths are DOS paths ("C:\ICONS\FISH.ICO", a root as
// "C:"); drive C: is the host's root directory (or the directory the backend names for it).
// Each component is matched without regard to case against the host directory by host name
// or by its 8.3 alias, so every name a directory search returns opens the right host file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace kelta {

// Attribute bits.
constexpr uint8_t kAttrReadOnly = 1;
constexpr uint8_t kAttrHidden = 2;
constexpr uint8_t kAttrSystem = 4;
constexpr uint8_t kAttrDirectory = 16;
constexpr uint8_t kAttrArchive = 32;

// Error codes, numbered as the Turbo Pascal run time reported them.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidDrive = 15;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosReadError = 100; // also: read past the end of the file
constexpr int kDosWriteError = 101;
constexpr int kDosFileNotOpen = 103;
constexpr int kDosNotOpenForInput = 104;
constexpr int kDosNotOpenForOutput = 105;

// ---- File services ----
// Every file operation records its outcome in one result code: zero while every operation
// since the last DosResetResult succeeded; after a failure the later ones do nothing.
using DosHandle = int;
constexpr DosHandle kNoHandle = -1;

void DosResetResult();
int DosResult();

// Creates or empties the file for writing bytes. The bytes go to a new file beside the
// target (of no name until it is complete, where the host allows it), which replaces the
// target only when DosClose finds every operation succeeded, so a failed save never damages
// the file that was there; a temporary left there by a save that was killed is removed. An existing
// file keeps its permissions, a symbolic link is written through to the file it names, and a
// read-only file, a directory or a name in a directory that does not exist is refused (access
// denied / path not found). The last component is stored as DOS stores it, each field cut
// to 8 and 3 characters (ABCDEFGHIJ.ICON creates ABCDEFGH.ICO); a name DOS refused (no base,
// two dots, a forbidden character) is refused (path not found).
DosHandle DosCreate(std::string_view dos_path);
// The same for a file named by its host path, outside DOS (the command line's FILE, whose
// folder may have no DOS path): its name is kept as it is.
DosHandle DosCreateHostFile(const std::string& host_path);
// Opens an existing file (not a directory) for reading records of record_size bytes.
DosHandle DosOpen(std::string_view dos_path, uint32_t record_size);
// Opens the program's own file (the running executable) for reading records.
DosHandle DosOpenOwnFile(uint32_t record_size);
uint32_t DosFileSize(DosHandle handle); // in records
// Reading past the end fails (read error); the bytes that were there are still delivered and
// the rest of the buffer is left as it was.
void DosRead(DosHandle handle, uint8_t* buffer, uint32_t records);
void DosWrite(DosHandle handle, const uint8_t* buffer, uint32_t records);
void DosSeek(DosHandle handle, uint32_t record); // past the end succeeds, as on DOS
// Always releases the handle; a created file replaces its target only if the result code is
// still zero here, and a failure of that replacement sets the result code.
void DosClose(DosHandle handle);

// ---- Directory search ----
// One entry of a host directory with the 8.3 name DOS shows for it.
struct DosDirEntry {
  std::string host_name;
  std::string name; // 8.3, upper case, up to 12 characters
  uint8_t attr = 0;
};

struct DosSearch {
  std::string name; // 8.3, upper case, up to 12 characters
  uint8_t attr = 0;
  // Iteration state: the matches, taken when the search began.
  std::string host_dir;
  std::string pattern;
  uint8_t mask = 0;
  size_t next = 0;
  std::vector<DosDirEntry> found;
};
// Path with a pattern in its last component ("C:\ICONS\*.ICO"). Ordinary files are always
// found; directories only with bit 16 in the mask, hidden entries only with bit 2 (so 16
// finds directories and ordinary files, 32 ordinary files only). "." and ".." come first
// outside the root. Answers 0 or an error code (path not found, no more files).
int DosFindFirst(std::string_view dos_pattern, uint8_t mask, DosSearch& search);
int DosFindNext(DosSearch& search);

// ---- Process and environment ----
// The host's current directory written as a DOS path ("C:\WORK\ICONS", a root as "C:\").
// One that cannot be written in 255 characters (or lies outside drive C:) gives way to its
// nearest ancestor below the root that can, else $HOME, else "C:\"; the first time, stderr
// says which. Relative DOS paths start there too.
std::string DosCurrentDir();
// A host directory written as a DOS path, as DosCurrentDir writes it; empty when it lies
// outside drive C: or does not fit a DOS path.
std::string DosPathOfHostDir(const std::string& host_dir);
// The 8.3 name a host file of a host directory is shown by, or would be once it exists.
std::string DosNameInHostDir(const std::string& host_dir, const std::string& host_name);
// Case-insensitive; empty when unset. COMSPEC, when unset, answers with the user's SHELL
// (else /bin/sh): that is the command interpreter on this host.
std::string DosGetEnv(std::string_view name);
// Runs a program interactively on the terminal and returns when it ends. The command line
// "/C" + a program (host) path runs that program; an empty one runs the program itself. A
// failure to start is told on the terminal by the host. Answers false, running nothing, when
// the host has no terminal to run it on.
bool DosExec(std::string_view program, std::string_view command_line);
void DosWriteLine(std::string_view text);
// Memory blocks for picture buffers; released with the size they were taken with.
uint8_t* DosGetMem(uint32_t size);
void DosFreeMem(uint8_t*& block, uint32_t size);
[[noreturn]] void DosExit(int code);

// Host path for a DOS path (tests and the platform only): empty when it names no drive or
// no place (a missing directory, a bad name); a last component that matches nothing is
// given as DOS stores it, each field cut to 8 and 3 (as typed when it is no longer).
std::string DosToHostPath(std::string_view dos_path);
// "." and ".." as whole components mean what DOS means (never above C:); any other name
// made only of dots, or holding a control character or one of / \ : " < > | (or * ? outside
// a pattern), is refused, so no name reaches outside the path it names.
bool IsSafeDosComponent(std::string_view component, bool pattern);

// An 8.3 name given in an earlier run, for a host that keeps them from one run to the next
// (a browser's drive, whose listings would otherwise hand out aliases afresh on each start).
struct DosKeptName {
  std::string host_dir;
  std::string host_name;
  std::string name;
};
// The names each directory's table starts from in the runs that follow, replacing those kept
// before; ResetDos leaves them. A kept name that is no valid 8.3 name, or that another kept
// name of its directory holds already, is left out.
void DosKeepNames(std::vector<DosKeptName> names);

// ---- The host's files as the DOS services read them ----
// The attached host's (HostServices::Files) unless a fuzz target or test puts a stand-in in
// its place; with no host attached, the real file system.
void UseDosHostFiles(DosHostFiles* files); // nullptr: the host's own
DosHostFiles& CurrentDosHostFiles();
// A whole ordinary file of at most max_bytes, read through the files above; false with a
// short reason in error.
bool DosReadHostFile(const std::string& host_path, size_t max_bytes, std::vector<uint8_t>& bytes,
                     std::string& error);

} // namespace kelta
