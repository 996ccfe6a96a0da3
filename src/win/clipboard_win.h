// Files and folders from the clipboard, for a paste into a program's window.
#pragma once

#include <windows.h>

#include <vector>

#include "core/path.h"

namespace stamp {

// The paths on the clipboard, in their order: the files and folders that Explorer's Copy or Cut
// put there (a drop's block, read as a drop is read), else a text holding one full path a line
// (PathLines). Nothing when the clipboard holds neither, or when another program keeps it open
// for longer than a brief wait: the paste then does nothing. owner is the window that pastes;
// the clipboard is open only while the paths are copied out of it.
std::vector<Text> ClipboardPaths(HWND owner);

// Whether a paste would take any path, for the menu item's state: the files and folders are
// read (a list that names none is no paste), or else the text is read and parsed.
bool ClipboardHasPaths(HWND owner);

}  // namespace stamp
