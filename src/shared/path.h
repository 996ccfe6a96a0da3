// Path text: the pieces of a path and the checks every rename of the three programs relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stamp {

// Path text is 16-bit characters, compared exactly: the full-width forms of ".", "\", "[" and
// "]" are other characters.
using Text = std::u16string;
using TextView = std::u16string_view;

// 1-based position of the last c in text; 0 when c does not occur.
std::size_t LastPos(TextView text, char16_t c);

struct PathPieces {
  Text head;       // before the last "." of the whole path
  Text extension;  // from that "." to the end, the "." included
  Text name;       // after the last "\", the whole path when it holds none
};

PathPieces Pieces(TextView path);
TextView NameOf(TextView path);

// The attribute word of a path names a folder when it carries the directory bit, whatever
// other attributes (read-only, hidden, archive) it has.
constexpr std::uint32_t kDirectoryAttribute = 16;
constexpr bool IsFolder(std::uint32_t attributes) {
  return (attributes & kDirectoryAttribute) != 0;
}

// A rename keeps an item in its folder: the new path must share everything up to and including
// the old path's last "\" and add a name of its own. The old path must itself end in such a
// name: a drive root, a drive alone ("C:") or a stream is no item that a stamp can rename.
bool StaysInFolder(TextView oldPath, TextView newPath);

}  // namespace stamp
