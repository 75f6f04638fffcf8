// Shared pieces of the fuzz targets: a scratch drive C: that lives as long as the process,
// a scripted device attached for the DOS services, and a check that stops the run with a
// message libFuzzer reports as a crash (so the failing input is kept).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/host.h"
#include "platform/script/script_backend.h"

namespace kelta::fuzz {

namespace fs = std::filesystem;

// A fresh directory for the process: base/c is drive C:, base/outside lies beside it, where
// nothing may ever be written.
struct ScratchDrive {
  fs::path base;
  fs::path root;
  fs::path outside;
  std::unique_ptr<ScriptBackend> backend;

  ScratchDrive() {
    // In memory where the machine has it: the directory fuzzers make thousands of files.
    std::error_code ec;
    const fs::path tmp = access("/dev/shm", W_OK) == 0 && fs::is_directory("/dev/shm", ec)
                             ? fs::path("/dev/shm")
                             : fs::temp_directory_path();
    std::string templ = (tmp / "kelta-fuzz-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    base = templ;
    root = base / "c";
    outside = base / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    FILE* f = std::fopen((outside / "SENTINEL.ICO").c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fputs("sentinel", f);
    std::fclose(f);
    ScriptOptions options;
    options.root = root.string();
    backend = std::make_unique<ScriptBackend>(options);
  }
  ~ScratchDrive() {
    std::error_code ec;
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base, ec);
  }
  // The DOS services see this drive until the next Attach of another backend.
  void Attach() {
    AttachBackend(backend.get());
    ResetMachine();
  }
};

// Removed at exit, also when libFuzzer ends the process with exit().
inline ScratchDrive& Drive() {
  static ScratchDrive drive;
  return drive;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

inline void Expect(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

// The outside directory still holds exactly its one sentinel file, unchanged.
inline void ExpectOutsideUntouched() {
  const fs::path sentinel = Drive().outside / "SENTINEL.ICO";
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(Drive().outside)) {
    (void)entry;
    ++entries;
  }
  std::error_code ec;
  Expect(entries == 1 && fs::file_size(sentinel, ec) == 8, "a file was written outside drive C:");
}

} // namespace kelta::fuzz
