// Paths given as text, one full path a line, as a user copies them from Explorer ("Copy as
// path") or from a list of their own.
#pragma once

#include <vector>

#include "core/path.h"

namespace stamp {

// Whether a line names an item by its full path: a drive ("C:\") or a share ("\\server\share\")
// starts it, "/" standing for "\" as it does to Windows, and it holds none of the characters no
// name may hold (control characters, " < > | * ?), the "?" of the extended form "\\?\" aside.
bool IsFullPathLine(TextView line);

// The paths of a text, in their order. A byte-order mark that starts the text is no part of it.
// Lines end at CR, LF or CRLF; each is trimmed of the spaces and tabs around it and then of one
// pair of double quotes around it, as "Copy as path" gives them; blank lines are skipped. Each
// path is read as Windows reads a full path, in the text alone: "/" as "\", doubled separators,
// "." and ".." resolved (the extended form "\\?\" is taken as it is); no name is trimmed. The text
// is taken only when every other line is a full path: one line that is not (a sentence, a relative
// name, a half-quoted path) shows that the text is something else than a list of paths, and
// guessing which lines were meant could rename items the user never named, so such a text gives no
// path at all.
std::vector<Text> PathLines(TextView text);

}  // namespace stamp
