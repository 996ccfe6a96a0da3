// Fuzzes the reading of pasted text as one full path a line.
//
// Input: the bytes read as UTF-16LE code units (an odd last byte is dropped): the clipboard's text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "property.h"
#include "core/path_lines.h"

namespace {

using stamp::Text;
using stamp::TextView;

// --- the properties ---

using fuzz::Property;

Property kFullPaths{"every path taken is a full path line, with no more paths than lines"};
Property kResolved{
    "outside the extended form a path taken holds no \"/\", no \".\" or \"..\" and no empty name "
    "after its root"};
Property kTakenAgain{"a path taken, pasted again in quotes, is taken again unchanged"};

void Check(Property& property, bool holds, TextView input) {
  if (property.Holds(holds)) return;
  fuzz::PrintText("input", input);
  std::abort();
}

// --- the target ---

std::size_t Lines(TextView text) {
  std::size_t lines = 1;
  for (const char16_t c : text) lines += c == u'\r' || c == u'\n';
  return lines;
}

// The names after the root, "\\server\share\" or "C:\".
bool ResolvedNames(TextView path) {
  if (path.starts_with(u"\\\\?\\")) return true;
  if (path.find(u'/') != TextView::npos) return false;
  std::size_t at = path.starts_with(u"\\\\") ? path.find(u'\\', path.find(u'\\', 2) + 1) + 1 : 3;
  if (at >= path.size()) return true;
  for (;;) {
    const std::size_t end = path.find(u'\\', at);
    const TextView name = path.substr(at, end == TextView::npos ? TextView::npos : end - at);
    if (name.empty() || name == u"." || name == u"..") return false;
    if (end == TextView::npos) return true;
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Text text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  const std::vector<Text> paths = stamp::PathLines(text);
  Check(kFullPaths, paths.size() <= Lines(text), text);
  for (const Text& path : paths) {
    Check(kFullPaths, stamp::IsFullPathLine(path) && stamp::IsFullPath(path), text);
    Check(kResolved, ResolvedNames(path), text);
    Check(kTakenAgain, stamp::PathLines(u"\"" + path + u"\"") == std::vector<Text>{path}, text);
  }
  return 0;
}
