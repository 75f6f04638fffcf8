// 8.3 names over today's file names: which host names DOS can show as they are, the VFAT-style
// aliases for the others, the lookup of a typed component, and DOS wildcard matching. Pure
// logic on strings, so it can be tested without a file system.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "platform/dos.h"
#include "platform/private/dos.h"

namespace kelta {

namespace {

bool IsDosNameChar(unsigned char c) {
  constexpr std::string_view kSpecials = "!#$%&'()-@^_`{}~";
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return AsciiUpper(c); });
  return out;
}

// The characters of one part of a long name as an alias keeps them: spaces and dots dropped,
// letters upper-cased, anything DOS forbids (or any byte of a non-ASCII name) as "_".
std::string AliasChars(std::string_view part) {
  std::string out;
  for (char ch : part) {
    if (ch == ' ' || ch == '.') continue;
    const char c = AsciiUpper(ch);
    out += IsDosNameChar(static_cast<unsigned char>(c)) ? c : '_';
  }
  return out;
}

// A name as the 11 blank-padded characters of its 8 + 3 fields. In a pattern "*" fills the
// rest of its field with "?" and the characters after it in that field are ignored.
std::string FcbForm(std::string_view text, bool pattern) {
  std::string out(11, ' ');
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), out.begin());
    return out;
  }
  const size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  ext = ext.substr(0, ext.find('.'));
  auto fill = [&](std::string_view field, size_t start, size_t width) {
    for (size_t i = 0; i < field.size() && i < width; ++i) {
      if (pattern && field[i] == '*') {
        std::fill(out.begin() + static_cast<long>(start + i),
                  out.begin() + static_cast<long>(start + width), '?');
        return;
      }
      out[start + i] = AsciiUpper(field[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

} // namespace

bool IsSafeDosComponent(std::string_view component, bool pattern) {
  if (component.empty()) return false;
  if (component.find_first_not_of('.') == std::string_view::npos)
    return component == "." || component == "..";
  constexpr std::string_view kForbidden = "/\\:\"<>|";
  for (char ch : component) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127 || kForbidden.find(ch) != std::string_view::npos) return false;
    if (!pattern && (ch == '*' || ch == '?')) return false;
  }
  return true;
}

bool IsValidDosName(std::string_view name) {
  constexpr std::string_view kForbidden = " \"*+,/:;<=>?[\\]|";
  const size_t dot = name.find('.');
  if (dot == 0 || name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [&](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 32 || c == 127 || kForbidden.find(ch) != std::string_view::npos;
  });
}

bool IsDos83Name(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  auto valid = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return IsDosNameChar(static_cast<unsigned char>(c)); });
  };
  return valid(base) && valid(ext);
}

bool DosMatchPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  const std::string p = FcbForm(pattern, true);
  const std::string n = FcbForm(name, false);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

void AssignDosNames(std::vector<DosDirEntry>& entries, DosNameTable& table) {
  std::vector<bool> named(entries.size(), false);
  // A host name seen before keeps the name it was given, whatever has appeared since.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (const auto it = table.by_host.find(entries[i].host_name); it != table.by_host.end()) {
      entries[i].name = it->second;
      named[i] = true;
    }
  }
  auto give = [&](size_t i, std::string name) {
    table.by_host.emplace(entries[i].host_name, name);
    entries[i].name = std::move(name);
    named[i] = true;
  };
  std::unordered_set<std::string_view> present;
  for (const DosDirEntry& entry : entries)
    present.insert(entry.host_name);
  // Names that are 8.3 already keep their name first, so an alias never takes it from them.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    std::string upper = AsciiUpper(entries[i].host_name);
    if (!IsDos83Name(upper)) continue;
    auto [owner, fresh] = table.owner.emplace(upper, entries[i].host_name);
    if (!fresh && !present.contains(owner->second)) {
      table.by_host.erase(owner->second); // should it come back, it gets a name of its own
      owner->second = entries[i].host_name;
      fresh = true;
    }
    if (fresh) give(i, std::move(upper));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    std::string_view host = entries[i].host_name;
    host.remove_prefix(std::min(host.find_first_not_of('.'), host.size()));
    const size_t dot = host.rfind('.');
    std::string base = AliasChars(host.substr(0, dot));
    const std::string ext =
        dot == std::string_view::npos ? "" : AliasChars(host.substr(dot + 1)).substr(0, 3);
    if (base.empty()) base.push_back('_');
    // The first "~N" free, N of one digit, then of two and so on; each width keeps fewer of
    // the base's characters, and the stem's counter remembers what was taken.
    bool given = false;
    for (unsigned digits = 1, low = 1; !given; ++digits, low *= 10) {
      const size_t kept = digits + 1 < 8 ? 8 - (digits + 1) : 0;
      const std::string stem = base.substr(0, kept);
      std::string key = stem;
      key += '~';
      key += std::to_string(digits);
      key += '.';
      key += ext;
      unsigned& n = table.next_tail.try_emplace(std::move(key), low).first->second;
      for (; n < low * 10 || digits >= 9; ++n) {
        std::string alias = stem;
        alias += '~';
        alias += std::to_string(n);
        if (!ext.empty()) {
          alias += '.';
          alias += ext;
        }
        if (table.owner.emplace(alias, entries[i].host_name).second) {
          give(i, std::move(alias));
          ++n;
          given = true;
          break;
        }
      }
    }
  }
}

void AssignDosNames(std::vector<DosDirEntry>& entries) {
  DosNameTable fresh;
  AssignDosNames(entries, fresh);
}

int FindDosEntry(const std::vector<DosDirEntry>& entries, std::string_view component) {
  // A name as the selector shows it first: another entry's host name may read the same.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == component) return static_cast<int>(i);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].host_name == component) return static_cast<int>(i);
  const std::string upper = AsciiUpper(component);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == upper) return static_cast<int>(i);
  for (size_t i = 0; i < entries.size(); ++i)
    if (AsciiUpper(entries[i].host_name) == upper) return static_cast<int>(i);
  return -1;
}

} // namespace kelta
