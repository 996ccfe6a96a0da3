// The codes a path that was left unchanged carries: the system's own error codes, and the
// programs' own reasons beside them.
#pragma once

#include <cstdint>

namespace stamp {

// Error codes are the system's own (the Windows error codes); the Win32 layer turns them into
// the system's reasons.
// Given for a path of no item, and for one whose folder is none.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
// Given when a new name would leave the item's folder or, trimmed, would be empty.
constexpr std::uint32_t kErrorInvalidName = 123;
// Given when the new name, trimmed, is the item's own.
constexpr std::uint32_t kErrorAlreadyExists = 183;
// Given for a path in which a name could not be decoded (it holds U+FFFD).
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

// The programs' own reasons, written as application error codes (Windows keeps bit 29 of an
// error code for those), so that a failure carries one code whichever side gave it. Their
// texts are the programs' own messages.
constexpr std::uint32_t kOwnReason = 1u << 29;
constexpr std::uint32_t kReasonSettingsMissing = kOwnReason | 1;
constexpr std::uint32_t kReasonSettingsForbidden = kOwnReason | 2;
constexpr std::uint32_t kReasonNoDate = kOwnReason | 3;
constexpr std::uint32_t kReasonDeviceName = kOwnReason | 4;
// An empty or blank argument of a command line: it names no item.
constexpr std::uint32_t kReasonNoPath = kOwnReason | 5;
// A path from a drop or the clipboard that is not a full path: it names no item of its own.
constexpr std::uint32_t kReasonNotFullPath = kOwnReason | 6;
// The running program's own exe, its settings file, or a folder that holds them.
constexpr std::uint32_t kReasonOwnFile = kOwnReason | 7;
// The item at the name a take-back (or a put-back) would turn is another than the batch renamed:
// it was put there since.
constexpr std::uint32_t kReasonReplacedBeforeTakeBack = kOwnReason | 8;
constexpr std::uint32_t kReasonReplacedBeforePutBack = kOwnReason | 9;
// The settings file is far larger than any pattern: it is no settings file the programs wrote.
constexpr std::uint32_t kReasonSettingsTooLarge = kOwnReason | 10;

}  // namespace stamp
