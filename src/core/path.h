// Path text: the pieces of a path and the checks every rename of the programs relies on.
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

// The first position at or after from of one of the characters of set (a few), npos when none.
// One pass with each character held against the set in place: the library's find_first_of
// calls a search of its set for each character, and every path of a batch is checked so several
// times.
constexpr std::size_t FindAny(TextView text, TextView set, std::size_t from = 0) {
  for (std::size_t at = from; at < text.size(); ++at) {
    for (const char16_t c : set) {
      if (text[at] == c) return at;
    }
  }
  return TextView::npos;
}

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

// A path as the programs take it, from a command line or a drop, before its pieces are found:
// "/" is a separator as it is to Windows, so it becomes "\"; and the separators that end the
// path of a folder ("C:\x\photos\", "C:\x\photos\\") are dropped, so that the folder's own name
// is the last piece. A root ("C:\", "\\server\share\") keeps them and stays no item.
Text ItemPath(TextView given);

// The one spelling of a full path, as Windows reads it, in text alone: "/" as "\", "." and ".."
// and doubled separators resolved, the separators that end a folder's path dropped, the prefixes
// "\\?\", "\\.\" and "\\?\UNC\" taken off (they name the same item as the path without
// them) and the drive letter in upper case. Names are kept as given, in their case and with the
// dots and spaces that end them. A path that is no full path is only taken as ItemPath takes it.
// IsCanonical: path is its own canonical spelling (most paths are, and cost no copy).
Text CanonicalPath(TextView path);
bool IsCanonical(TextView path);

// A path that names its item whatever the process's current folder: a drive and its root
// ("C:\"), a share ("\\server\share"), or the extended form ("\\?\"); "/" counts as "\".
// Any other path is relative ("a.txt", "..\a.txt", "\a.txt", "C:a.txt").
bool IsFullPath(TextView path);

// A name of the path may be a short (8.3) one, which only the long-name lookup can take to the
// name the user knows: short names hold a "~".
bool MayHoldShortName(TextView path);

// U+FFFD stands where the system could not decode a name (or a drop's text): renaming such an
// item would write the replacement character into its name for good.
bool HoldsUndecodable(TextView path);

// path with its last name trimmed of the spaces and dots that end it, as the system trims a
// plain path: "Invoice " gives "Invoice", "v2." gives "v2", ". ." gives an empty name.
Text TrimmedName(TextView path);
// The same as a view into path, which is its start.
TextView TrimmedView(TextView path);

// A character as the file system compares it, without regard to case: its simple uppercase
// mapping (Unicode's, one character to one), the mapping a volume's upcase table is built from.
// A character of no mapping, a surrogate among them, stays: "ß" is not "ẞ", the Kelvin sign is
// not "k".
char16_t FoldedCase(char16_t c);

// Whether two names are one to the file system, which compares them without regard to case,
// each character folded by FoldedCase.
bool SameName(TextView a, TextView b);

// A hash of a text as SameName compares it: texts that are one name to the file system hash
// alike. It is built a character at a time, so that a path gives the hash of each of its
// folders on the way to its own (FNV-1a over the folded characters).
class FoldedHash {
 public:
  void Add(char16_t c) {
    // ASCII, most of any path, folds here without a call.
    const char16_t folded =
        c < 0x80 ? (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c) : FoldedCase(c);
    value_ = (value_ ^ folded) * 1099511628211u;
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037u;
};

std::uint64_t FoldedHashOf(TextView text);

// The open-addressing tables of a batch's paths, made at its start when its memory peaks: slots
// for count paths, two thirds full at most, not a power of two; and the slot a hash starts from,
// its high half (FNV's best mixed) scaled to the slots.
inline std::size_t PathSlotsFor(std::size_t count) { return count + count / 2 + 1; }
inline std::size_t PathSlotOf(std::uint64_t hash, std::size_t slots) {
  return static_cast<std::size_t>((hash >> 32) * slots >> 32);
}

// A rename keeps an item in its folder: the new path must share everything up to and including
// the old path's last "\" and add a name of its own. The old path must itself end in such a
// name: a drive root, a drive alone ("C:") or a stream is no item that a stamp can rename.
bool StaysInFolder(TextView oldPath, TextView newPath);

}  // namespace stamp
