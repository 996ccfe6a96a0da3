// Pasted text read as full paths, one a line: the quotes of "Copy as path" taken off, each line
// resolved as Windows reads a full path, and text with any other line not taken.
#include "core/path_lines.h"

#include <algorithm>

namespace stamp {
namespace {

constexpr bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
constexpr bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
constexpr bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A name may hold none of these; ":" is left to the rename, which refuses a stream.
constexpr bool IsForbidden(char16_t c) {
  return c < 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c == u'*' || c == u'?';
}

// The length of the start that makes line a full path: "C:\", or "\\server\share\" with a
// server and a share of at least one character each; 0 when it has neither.
std::size_t RootLength(TextView line) {
  if (line.size() >= 3 && IsDriveLetter(line[0]) && line[1] == u':' && IsSeparator(line[2])) {
    return 3;
  }
  if (line.size() < 2 || !IsSeparator(line[0]) || !IsSeparator(line[1])) return 0;
  std::size_t at = 2;
  for (int piece = 0; piece < 2; ++piece) {
    const std::size_t start = at;
    while (at < line.size() && !IsSeparator(line[at])) ++at;
    if (at == start || at == line.size()) return 0;
    ++at;
  }
  return at;
}

TextView Trimmed(TextView line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.size() >= 2 && line.front() == u'"' && line.back() == u'"') {
    line = line.substr(1, line.size() - 2);
  }
  return line;
}

bool IsExtended(TextView line) {
  return line.size() >= 4 && IsSeparator(line[0]) && IsSeparator(line[1]) && line[2] == u'?' &&
         IsSeparator(line[3]);
}

// A full path as Windows reads it: "/" is "\", and past the root an empty name (a doubled
// separator) and "." go, ".." takes the name before it away and stays at the root. Nothing else
// changes: the names keep their dots and spaces, and a device's name stays a name, so that the
// rules that refuse such names still see them.
Text Resolved(TextView line) {
  // Windows takes the extended form as it is only when it is spelled with "\" throughout.
  if (line.starts_with(u"\\\\?\\")) return Text(line);
  const std::size_t root = RootLength(line);
  Text path(line.substr(0, root));
  std::replace(path.begin(), path.end(), u'/', u'\\');
  std::vector<TextView> names;
  for (std::size_t at = root; at <= line.size();) {
    std::size_t end = at;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    const TextView name = line.substr(at, end - at);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += u'\\';
    path += names[i];
  }
  return path;
}

}  // namespace

bool IsFullPathLine(TextView line) {
  const std::size_t root = RootLength(line);
  if (root == 0) return false;
  // The extended form's "?" is its server's name: "\\?\C:\x", "\\?\UNC\server\share\x".
  const bool extended = IsExtended(line);
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (extended && at == 2) continue;
    if (IsForbidden(line[at])) return false;
  }
  return true;
}

std::vector<Text> PathLines(TextView text) {
  std::vector<Text> paths;
  // A text saved with a byte-order mark starts with it; it is no part of the first path.
  if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    const TextView line = Trimmed(text.substr(0, end));
    text.remove_prefix(end < text.size() ? end + 1 : end);
    if (line.empty()) continue;
    if (!IsFullPathLine(line)) return {};
    paths.push_back(Resolved(line));
  }
  return paths;
}

}  // namespace stamp
