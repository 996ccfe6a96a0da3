// The stamp: a date-time written in a date pattern, in brackets, and where it goes in a path.
#pragma once

#include "core/path.h"
#include "core/texts.h"

namespace stamp {

// A calendar date and a time of day in local time, to the whole second.
struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The patterns offered in the settings window, in the order of its list.
inline constexpr TextView kOfferedPatterns[] = {texts::kPattern1, texts::kPattern2,
                                                texts::kPattern3, texts::kPattern4};
// Used when the settings file holds an empty text.
inline constexpr TextView kFallbackPattern = texts::kPattern2;
// Saved when the settings window's Save is pressed with no pattern selected.
inline constexpr TextView kUnselectedPattern = texts::kPattern1;

// Writes t in pattern: "yyyy", "mm", "dd", "hh", "nn" and "ss" give the year, month, day,
// hour (00 to 23), minute and second; every other character is copied.
Text WriteDate(const DateTime& t, TextView pattern);
// The same into out, whose buffer is reused.
void WriteDate(const DateTime& t, TextView pattern, Text& out);

// The reason a file stamped with its modification time in place of its own kind of time is
// listed with: that time as it was stamped, in one fixed pattern whatever the settings say.
Text FellBackReason(const DateTime& t);

// path with "[" + stampText + "]" in front of the last "." of its name when the name holds one
// and the item is not a folder, else at the end of the path.
Text InsertStamp(TextView path, bool folder, TextView stampText);
void InsertStamp(TextView path, bool folder, TextView stampText, Text& out);

}  // namespace stamp
