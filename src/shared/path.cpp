// The pieces of a path, cut at the last "." and the last "\" of the text itself.
#include "path.h"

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

}  // namespace

bool StaysInFolder(TextView oldPath, TextView newPath) {
  const TextView folder = oldPath.substr(0, LastPos(oldPath, u'\\'));
  if (!IsItemName(oldPath.substr(folder.size()))) return false;
  if (newPath.size() <= folder.size() || newPath.substr(0, folder.size()) != folder) return false;
  // "/" separates folders on Windows as well as "\".
  return IsItemName(newPath.substr(folder.size()));
}

}  // namespace stamp
