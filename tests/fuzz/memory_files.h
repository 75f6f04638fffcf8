// A host file system in memory for the DOS services: directories, files (read-only or not)
// and symbolic links to a name in the same directory, under absolute paths. Fast enough for
// a fuzz target to build a tree of hundreds of entries for every input.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace kelta::fuzz {

class MemoryFiles final : public DosHostFiles {
 public:
  enum class Kind : uint8_t { Directory, File, Link };
  struct Node {
    Kind kind = Kind::File;
    bool read_only = false;
    std::string data; // a file's bytes; a link's target (a name in its directory)
  };

  void Clear() { nodes_.clear(); }
  // Adds an entry to an existing directory; false when the name is taken or the parent
  // is missing.
  bool Add(const std::string& path, Node node) {
    const size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (path == "/") {
      nodes_[path] = std::move(node);
      return true;
    }
    if (nodes_.count(path) != 0) return false;
    // Entries are added under real paths, so a parent found as it is named needs no walk.
    const auto it = nodes_.find(parent);
    if (!(it != nodes_.end() && it->second.kind == Kind::Directory) && !IsDirectory(parent))
      return false;
    nodes_[path] = std::move(node);
    return true;
  }
  bool AddDirectories(const std::string& path) { // like mkdir -p
    std::string at;
    nodes_["/"] = {Kind::Directory};
    for (size_t i = 1; i <= path.size(); ++i) {
      if (i == path.size() || path[i] == '/') {
        at = path.substr(0, i);
        if (nodes_.count(at) == 0) nodes_[at] = {Kind::Directory};
      }
    }
    return true;
  }

  std::optional<std::vector<HostDirItem>> List(const std::string& dir) override {
    const std::optional<std::string> real = Canonical(dir);
    if (!real || !IsDirectory(*real)) return std::nullopt;
    const std::string prefix = *real == "/" ? "/" : *real + "/";
    std::vector<HostDirItem> items;
    for (auto it = nodes_.lower_bound(prefix);
         it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      // Children only, not what lies below them.
      if (it->first.size() == prefix.size() ||
          it->first.find('/', prefix.size()) != std::string::npos)
        continue;
      std::string name = it->first.substr(prefix.size());
      const Node* target = it->second.kind == Kind::Link ? Follow(it->first) : &it->second;
      if (target == nullptr) continue; // broken link
      HostDirItem item;
      item.name = std::move(name);
      item.attr =
          target->kind == Kind::Directory
              ? kAttrDirectory
              : static_cast<uint8_t>(kAttrArchive | (target->read_only ? kAttrReadOnly : 0));
      items.push_back(std::move(item));
    }
    return items;
  }

  std::optional<std::string> Canonical(const std::string& path) override {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string at = "/";
    size_t start = 1;
    int hops = 0;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string part = path.substr(start, end - start);
      start = end + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        at = at == "/" ? "/" : at.substr(0, std::max<size_t>(at.rfind('/'), 1));
        continue;
      }
      std::string next = at == "/" ? "/" + part : at + "/" + part;
      for (;;) {
        const auto it = nodes_.find(next);
        if (it == nodes_.end() || ++hops > 40) return std::nullopt;
        if (it->second.kind != Kind::Link) break;
        next = (at == "/" ? "/" : at + "/") + it->second.data;
      }
      at = next;
    }
    return at;
  }

  int OpenForReading(const std::string& path, int& dos_error) override {
    const Node* node = Follow(path);
    if (node == nullptr) {
      dos_error = kDosFileNotFound;
      return -1;
    }
    if (node->kind != Kind::File) {
      dos_error = kDosAccessDenied;
      return -1;
    }
    open_.push_back(node->data);
    return static_cast<int>(open_.size() - 1);
  }
  std::optional<uint64_t> SizeOf(int handle) override {
    if (handle < 0 || static_cast<size_t>(handle) >= open_.size() ||
        !open_[static_cast<size_t>(handle)])
      return std::nullopt;
    return open_[static_cast<size_t>(handle)]->size();
  }
  int64_t ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) override {
    const auto size = SizeOf(handle);
    if (!size) return -1;
    if (offset >= *size) return 0;
    const uint64_t n = std::min<uint64_t>(count, *size - offset);
    const std::string& data = *open_[static_cast<size_t>(handle)];
    std::copy(data.begin() + static_cast<long>(offset),
              data.begin() + static_cast<long>(offset + n), buffer);
    return static_cast<int64_t>(n);
  }
  void Close(int handle) override {
    if (handle >= 0 && static_cast<size_t>(handle) < open_.size())
      open_[static_cast<size_t>(handle)].reset();
    while (!open_.empty() && !open_.back())
      open_.pop_back();
  }

  // The fuzz targets only read: a save is refused.
  int PrepareCreate(const std::string&, bool, HostWriteTarget&) override {
    return kDosAccessDenied;
  }
  int Commit(const HostWriteTarget&, std::span<const uint8_t>) override { return EACCES; }
  HostPathKind KindOf(const std::string& path, bool) override {
    const Node* node = Follow(path);
    if (node == nullptr) return HostPathKind::Missing;
    return node->kind == Kind::Directory ? HostPathKind::Directory : HostPathKind::File;
  }

  // The node a path names, links followed; nullptr when none.
  const Node* Follow(const std::string& path) {
    const std::optional<std::string> real = Canonical(path);
    if (!real) return nullptr;
    const auto it = nodes_.find(*real);
    return it == nodes_.end() ? nullptr : &it->second;
  }

 private:
  bool IsDirectory(const std::string& path) {
    const Node* node = Follow(path);
    return node != nullptr && node->kind == Kind::Directory;
  }
  std::map<std::string, Node> nodes_;
  std::vector<std::optional<std::string>> open_; // the bytes of each open file, by handle
};

} // namespace kelta::fuzz
