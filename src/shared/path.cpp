// The pieces of a path, cut at the last "." and the last "\" of the text itself.
#include "path.h"

#include <algorithm>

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
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"\\/:") == TextView::npos;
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
  const auto minus = [c](int offset) { return static_cast<char16_t>(c - offset); };
  if (c >= u'a' && c <= u'z') return minus(0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return minus(0x20);                // à to þ, not ÷
  if (c == 0xFF) return 0x178;                                                // ÿ
  if (c >= 0x101 && c <= 0x137 && c % 2 == 1 && c != 0x131) return minus(1);  // ā to ķ, not ı
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return minus(0x20);             // α to ω
  if (c == 0x3C2) return 0x3A3;                                               // final ς
  if (c >= 0x430 && c <= 0x44F) return minus(0x20);                           // а to я
  if (c >= 0x450 && c <= 0x45F) return minus(0x50);                           // ѐ to џ
  if (c >= 0xFF41 && c <= 0xFF5A) return minus(0x20);  // full-width ａ to ｚ
  return c;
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
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldedCase(x) == FoldedCase(y); });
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
