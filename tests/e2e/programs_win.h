// The programs the build declares (declared_programs.h), as the end-to-end tests drive them: a
// program is its place in the build's list, and what the tests expect of it comes from what the
// build declares of it (whether it stamps, and which dates), never from its name.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "declared_programs.h"
#include "window/removal_form.h"
#include "window/stamp_forms.h"

namespace e2e {

using Program = std::size_t;
using stamp::Dates;

inline const stamp::DeclaredProgram& Declared(Program p) { return stamp::kDeclaredPrograms[p]; }
inline const char16_t* ProgramName(Program p) { return Declared(p).name; }
inline Dates DatesOf(Program p) { return Declared(p).dates; }
// The main window's class and its frame, as the program's kind has them.
inline const wchar_t* MainClass(Program p) { return Declared(p).stamps ? L"Form1" : L"Ombrast"; }
inline int FrameId(Program p) {
  return Declared(p).stamps ? static_cast<int>(stamp::kForm1Frame)
                            : static_cast<int>(stamp::kOmbrastFrame);
}
// Whether a plain file (one that holds no capture time) is stamped with its modification time.
inline bool StampsModifiedTime(Program p) {
  return DatesOf(p) == Dates::kModified || DatesOf(p) == Dates::kCapture;
}

inline std::vector<Program> AllPrograms() {
  std::vector<Program> all;
  for (Program p = 0; p < std::size(stamp::kDeclaredPrograms); ++p) all.push_back(p);
  return all;
}
inline std::vector<Program> StampPrograms() {
  std::vector<Program> stampers;
  for (const Program p : AllPrograms())
    if (Declared(p).stamps) stampers.push_back(p);
  return stampers;
}

}  // namespace e2e
