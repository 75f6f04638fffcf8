// Whole files of the host, named by host paths: what the command line reads and writes. A
// file is replaced the way a DOS-created file is committed on close, so a failed write never
// damages the file that was there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelta {

// Reads a whole ordinary file ("-" reads standard input) of at most max_bytes. On failure
// answers false with a short reason in error ("No such file or directory", "too large").
bool ReadHostFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes,
                  std::string& error);

// Creates or replaces path with data: the bytes go to a fresh file beside it, reach the disk
// and then take its name. An existing file keeps its permissions, a symbolic link is written
// through to the file it names, and a read-only file, a directory or something that is not an
// ordinary file is left alone and refused. Answers false with a short reason in error.
bool ReplaceHostFile(const std::string& path, std::span<const uint8_t> data, std::string& error);

} // namespace kelta
