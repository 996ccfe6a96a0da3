// The file system and the clock, as the three programs use them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "path.h"

namespace stamp {

// A full path that the Win32 calls take whatever its length: from 260 characters on, the
// extended form \\?\ (or \\?\UNC\) that lifts the old limit.
Text SystemPath(TextView path);

struct FileFacts {
  std::uint32_t error = 0;  // the system's error code, 0 when read
  std::uint32_t attributes = 0;
  FILETIME lastWrite{};
};
FileFacts ReadFacts(TextView path);

// The long form of a path; the path unchanged when the system has none for it.
Text LongName(TextView path);

// Renames in place; never replaces an existing item and never copies. 0 or the error code.
std::uint32_t RenameItem(TextView from, TextView to);

// The folder that holds the running program, without a final "\".
Text ProgramDirectory();

std::optional<std::string> ReadWholeFile(TextView path);
// Writes beside the target first and then replaces it, so that a failed write never leaves a
// half-written file behind. 0 or the error code.
std::uint32_t ReplaceWholeFile(TextView path, const std::string& bytes);

bool DecodeAnsi(std::string_view bytes, Text& out);

// The system's reason for an error code, in the user's language.
Text ErrorText(std::uint32_t code);

}  // namespace stamp
