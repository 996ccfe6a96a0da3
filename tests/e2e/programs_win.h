// The programs the build declares (declared_programs.h), as the end-to-end tests drive them: a
// program is its place in the build's list, and what the tests expect of it comes from what the
// build declares of it (whether it stamps, and which dates), never from its name.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "core/path.h"
#include "declared_programs.h"
#include "stamps/stamp.h"
#include "win/wide_win.h"
#include "../shared/temp_folder_win.h"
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
// The one place that says what time an item is expected to get, for each kind of dates: one of
// the item's own times, read from the item before the run, or the clock of the run. kNone: the
// program removes stamps.
enum class StampedTime { kNone, kLastWrite, kCreation, kClock };

// Each kind of dates by its DATES value: modified, the item's last-write time; capture, the
// photo's time or, failing that (a plain file, a folder), the modified time; clock, any second
// between the run's bounds; created, the item's creation time. A program of one of these needs
// nothing more of the tests; a new kind of dates, one row here.
inline StampedTime StampedTimeOf(Program p) {
  struct Row {
    std::string_view dates;
    StampedTime time;
  };
  static constexpr Row kRows[] = {{"none", StampedTime::kNone},
                                  {"modified", StampedTime::kLastWrite},
                                  {"capture", StampedTime::kLastWrite},
                                  {"clock", StampedTime::kClock},
                                  {"created", StampedTime::kCreation}};
  const std::string_view dates = stamp::DatesValue(DatesOf(p));
  for (const Row& row : kRows)
    if (row.dates == dates) return row.time;
  ADD_FAILURE() << "no time is expected of the dates " << dates;
  return StampedTime::kNone;
}
// Whether an item that holds no capture time is stamped with one of its own times.
inline bool StampsOwnTime(Program p) {
  const StampedTime time = StampedTimeOf(p);
  return time == StampedTime::kLastWrite || time == StampedTime::kCreation;
}
// The own time the program stamps on the item at path, read now (before the run), in local time
// to the second; nullopt where the program stamps no own time or the item cannot be read.
inline std::optional<stamp::DateTime> OwnTimeOf(Program p, const stamp::Text& path) {
  if (!StampsOwnTime(p)) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(stamp::W(stamp::testing_win::Exact(path)), GetFileExInfoStandard,
                            &data))
    return std::nullopt;
  const FILETIME& time =
      StampedTimeOf(p) == StampedTime::kCreation ? data.ftCreationTime : data.ftLastWriteTime;
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&time, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return std::nullopt;
  }
  return stamp::DateTime{local.wYear, local.wMonth,  local.wDay,
                         local.wHour, local.wMinute, local.wSecond};
}

inline std::vector<Program> AllPrograms() {
  std::vector<Program> all;
  for (Program p = 0; p < std::size(stamp::kDeclaredPrograms); ++p) all.push_back(p);
  return all;
}
// The programs that stamp the time a photo or video was taken.
inline std::vector<Program> CapturePrograms() {
  std::vector<Program> programs;
  for (const Program p : AllPrograms())
    if (DatesOf(p) == Dates::kCapture) programs.push_back(p);
  return programs;
}
inline std::vector<Program> StampPrograms() {
  std::vector<Program> stampers;
  for (const Program p : AllPrograms())
    if (Declared(p).stamps) stampers.push_back(p);
  return stampers;
}

}  // namespace e2e
