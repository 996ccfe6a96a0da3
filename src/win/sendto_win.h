// The program's shortcut in the user's Send To folder, made and removed from its window in one
// step. The folder is the user's own: no registry and no administrator are needed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/path.h"

namespace stamp {

struct FolderPath {
  std::uint32_t error = 0;  // the system's reason when the folder is not known
  Text path;
};
// The user's Send To folder, as the shell knows it wherever it was moved.
FolderPath SendToFolder();

// The shortcut named name (the program's name, without ".lnk") in folder.
Text ShortcutPath(TextView folder, TextView name);

// Whether a shortcut of that name is there, which the menu item shows by its check mark.
bool ShortcutExists(TextView folder, TextView name);

enum class ShortcutChange { kMade, kRemoved, kPointedHere };
struct ShortcutResult {
  std::uint32_t error = 0;                        // a system error code (ErrorText), 0 when done
  ShortcutChange change = ShortcutChange::kMade;  // what was done, or tried when error is set
};

// What choosing the menu item does with the shortcut name in folder to target: none there, it is
// made; one there that leads to target, it is removed; one that leads elsewhere (the program's
// folder was moved), it is pointed at target and otherwise kept as the user may have set it. A
// file of that name that is no shortcut is left as it is, with the error that reading it gave.
ShortcutResult ToggleShortcut(TextView folder, TextView name, TextView target);

// The same in the user's Send To folder, for the running program.
ShortcutResult ToggleSendTo(TextView name);
bool SendToHasShortcut(TextView name);

struct ShortcutTarget {
  std::uint32_t error = 0;
  Text path;
};
// The path a shortcut leads to, as stored in it.
ShortcutTarget ReadShortcut(TextView link);
// Makes the shortcut link to target anew, or replaces one there; 0 or the error code.
std::uint32_t WriteShortcut(TextView link, TextView target);

}  // namespace stamp
