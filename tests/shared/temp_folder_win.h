// A folder of the test's own under the system's temporary folder, removed with all it holds
// when the test ends; and small helpers for real files in it.
//
// The helpers reach every path through the extended form \\?\, never through the programs' own
// path handling: a fixture is made and read the same way whatever the code under test does, and
// names the system would trim (trailing dots and spaces) or take for devices (CON, aux.txt) are
// the items themselves.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/path.h"

namespace stamp::testing_win {

class TempFolder {
 public:
  explicit TempFolder(const char16_t* tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const Text& path() const { return path_; }
  Text operator/(TextView name) const { return path_ + u"\\" + Text(name); }

 private:
  Text path_;
};

// The extended form of a full path: \\?\ in front, unless it has a \\ form of its own.
Text Exact(const Text& path);

// Creates a file (failing when it exists) with content; returns its path, or nothing when the
// file could not be made or written whole.
Text MakeFile(const Text& path, const std::string& content = "x");
Text MakeFolder(const Text& path);
std::string ContentOf(const Text& path);  // "<none>" when unreadable
bool Exists(const Text& path);
// Names in a folder, sorted; "." and ".." left out.
std::vector<Text> NamesIn(const Text& folder);
// Sets the last-modification time from a UTC date-time.
bool SetModified(const Text& path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                 WORD second);
// Removes a folder and everything below it; it refuses anything outside the temporary folder.
void RemoveTree(const Text& path);

// The same path through another drive letter: under Wine, its Z: form (Z: is the Unix root, and
// C: a folder in it). Empty where there is none.
Text OtherDrivePath(const Text& path);

// A symbolic link made on the Unix side, as a user of Wine makes one: link -> target, the target
// written as a Unix path relative to the link's folder. Removed again on the
// Unix side, before the folder that holds it: the system's own removal would follow it and
// delete the target. made() is false where the system is not Wine.
class UnixLink {
 public:
  UnixLink(const Text& link, const std::string& target);
  ~UnixLink();
  UnixLink(const UnixLink&) = delete;
  UnixLink& operator=(const UnixLink&) = delete;

  bool made() const { return !unixPath_.empty(); }

 private:
  std::string unixPath_;
  Text link_;
};

}  // namespace stamp::testing_win
