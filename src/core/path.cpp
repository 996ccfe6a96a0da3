// The pieces of a path, cut at the last "." and the last "\" of the text itself.
#include "core/path.h"

#include <algorithm>
#include <vector>

#include "core/upcase_table.h"

namespace stamp {

std::size_t LastPos(TextView text, char16_t c) {
  const std::size_t at = text.rfind(c);
  return at == TextView::npos ? 0 : at + 1;
}

TextView NameOf(TextView path) { return path.substr(LastPos(path, u'\\')); }

PathPieces Pieces(TextView path) {
  PathPieces pieces;
  if (const std::size_t dot = LastPos(path, u'.'); dot != 0) {
    pieces.head = Text(path.substr(0, dot - 1));
    pieces.extension = Text(path.substr(dot - 1));
  }
  pieces.name = Text(NameOf(path));
  return pieces;
}

namespace {

// A name the rename may take or give: not empty, not "." or "..", and without ":", which
// would name a drive or a stream rather than an item in the folder.
bool IsItemName(TextView name) {
  return !name.empty() && name != u"." && name != u".." && FindAny(name, u"\\/:") == TextView::npos;
}

// "\\server\share" (or "\\?\UNC\server\share"), or less of it: the root of a share.
bool IsShareRoot(TextView path) {
  TextView rest;
  if (path.starts_with(u"\\\\?\\UNC\\")) {
    rest = path.substr(8);
  } else if (path.starts_with(u"\\\\")) {
    rest = path.substr(2);
  } else {
    return false;
  }
  return std::count(rest.begin(), rest.end(), u'\\') <= 1;
}

}  // namespace

char16_t FoldedCase(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  // The last run of c's block that starts at or before c.
  const std::uint8_t* const page = kUpcasePages[c >> 8];
  const UpcaseRun* const first = kUpcaseRuns + page[0];
  const UpcaseRun* const after =
      std::upper_bound(first, kUpcaseRuns + page[1], c,
                       [](char16_t x, const UpcaseRun& run) { return x < run.first; });
  if (after == first) return c;
  const UpcaseRun& run = *(after - 1);
  if (c > run.last || (c - run.first) % run.stride != 0) return c;
  return static_cast<char16_t>(c + run.delta);
}

Text ItemPath(TextView given) {
  Text path(given);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == u'\\') --end;
  const TextView rest = TextView(path).substr(0, end);
  if (end < path.size() && IsItemName(NameOf(rest)) && !IsShareRoot(rest)) path.resize(end);
  return path;
}

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The prefix that names no folder of its own: "\\?\" or "\\.\" (4 characters), or 0.
std::size_t PrefixLength(TextView path) {
  if (path.size() >= 4 && path[0] == u'\\' && path[1] == u'\\' &&
      (path[2] == u'?' || path[2] == u'.') && path[3] == u'\\') {
    return 4;
  }
  return 0;
}

bool StartsWithUnc(TextView rest) {
  return rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') &&
         (rest[1] == u'N' || rest[1] == u'n') && (rest[2] == u'C' || rest[2] == u'c') &&
         rest[3] == u'\\';
}

}  // namespace

bool IsCanonical(TextView path) {
  std::size_t start = 0;
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') {
    if (path[0] < u'A' || path[0] > u'Z') return false;
    start = 3;
  } else if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    if (PrefixLength(path) != 0) return false;
    start = 2;
  } else {
    return path.find(u'/') == TextView::npos && (path.empty() || path.back() != u'\\');
  }
  // Every name after the root is an item's own: not empty, not a step.
  for (std::size_t at = start;;) {
    const std::size_t end = FindAny(path, u"\\/", at);
    const TextView name = path.substr(at, end == TextView::npos ? TextView::npos : end - at);
    if (name.empty() || name == u"." || name == u"..") return false;
    if (end == TextView::npos) return true;
    if (path[end] == u'/') return false;
    at = end + 1;
  }
}

Text CanonicalPath(TextView given) {
  Text path(given);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  TextView rest(path);
  Text root;
  std::size_t fixedNames = 0;  // the names of a share's root, which no ".." climbs above
  const std::size_t prefix = PrefixLength(rest);
  if (prefix != 0 && StartsWithUnc(rest.substr(prefix))) {
    // A share names a server and a share; anything less is no full path.
    if (!IsFullPath(u"\\\\" + Text(rest.substr(prefix + 4)))) return ItemPath(given);
    root = u"\\\\";
    rest.remove_prefix(prefix + 4);
    fixedNames = 2;
  } else if (rest.size() >= prefix + 2 && IsDriveLetter(rest[prefix]) && rest[prefix + 1] == u':' &&
             (rest.size() == prefix + 2 ? prefix != 0 : rest[prefix + 2] == u'\\')) {
    root = {FoldedCase(rest[prefix]), u':'};
    rest.remove_prefix(prefix + 2);
  } else if (prefix != 0) {
    // Another device ("\\?\Volume{...}"): its first name is its root.
    root = Text(rest.substr(0, prefix));
    rest.remove_prefix(prefix);
    fixedNames = 1;
  } else if (rest.starts_with(u"\\\\")) {
    if (!IsFullPath(rest)) return ItemPath(given);
    root = u"\\\\";
    rest.remove_prefix(2);
    fixedNames = 2;
  } else {
    return ItemPath(given);
  }
  std::vector<TextView> names;
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find(u'\\', at);
    if (end == TextView::npos) end = rest.size();
    const TextView name = rest.substr(at, end - at);
    at = end + 1;
    if (name.empty() && names.size() >= fixedNames) continue;
    if (names.size() >= fixedNames && name == u".") continue;
    if (names.size() >= fixedNames && name == u"..") {
      if (names.size() > fixedNames) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  // A root of an empty name (a device prefix alone) names nothing the text can resolve.
  for (std::size_t n = 0; n < fixedNames; ++n) {
    if (n >= names.size() || names[n].empty()) return ItemPath(given);
  }
  Text canonical = root;
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (n > 0 || fixedNames == 0) canonical += u'\\';
    canonical += names[n];
  }
  // A root alone keeps its final separator, a share's as it was given: it is no item.
  if (names.size() <= fixedNames && (fixedNames == 0 || path.back() == u'\\')) {
    canonical += u'\\';
  }
  return canonical;
}

bool IsFullPath(TextView path) {
  const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (path.size() >= 3 &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
      path[1] == u':' && separator(path[2])) {
    return true;
  }
  if (path.size() < 3 || !separator(path[0]) || !separator(path[1])) return false;
  if (path.size() >= 4 && path[2] == u'?' && separator(path[3])) return true;
  std::size_t server = 2;
  while (server < path.size() && !separator(path[server])) ++server;
  return server > 2 && server + 1 < path.size() && !separator(path[server + 1]);
}

bool MayHoldShortName(TextView path) { return path.find(u'~') != TextView::npos; }

bool HoldsUndecodable(TextView path) { return path.find(u'\uFFFD') != TextView::npos; }

TextView TrimmedView(TextView path) {
  const std::size_t name = LastPos(path, u'\\');
  std::size_t end = path.size();
  while (end > name && (path[end - 1] == u' ' || path[end - 1] == u'.')) --end;
  return path.substr(0, end);
}

Text TrimmedName(TextView path) { return Text(TrimmedView(path)); }

bool SameName(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(
             a.begin(), a.end(), b.begin(),
             // Most characters of two paths compared are equal: they need no folding.
             [](char16_t x, char16_t y) { return x == y || FoldedCase(x) == FoldedCase(y); });
}

std::uint64_t FoldedHashOf(TextView text) {
  FoldedHash hash;
  for (const char16_t c : text) hash.Add(c);
  return hash.value();
}

bool StaysInFolder(TextView oldPath, TextView newPath) {
  const TextView folder = oldPath.substr(0, LastPos(oldPath, u'\\'));
  if (!IsItemName(oldPath.substr(folder.size()))) return false;
  if (newPath.size() <= folder.size() || newPath.substr(0, folder.size()) != folder) return false;
  // "/" separates folders on Windows as well as "\".
  return IsItemName(newPath.substr(folder.size()));
}

}  // namespace stamp
