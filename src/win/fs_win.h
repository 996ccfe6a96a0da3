// The file system as the programs use it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/batch_files.h"
#include "core/item_facts.h"
#include "core/path.h"
#include "core/read.h"

namespace stamp {

// A full path that the Win32 calls take whatever its length: from 260 characters on, the
// extended form \\?\ (or \\?\UNC\) that lifts the old limit.
Text SystemPath(TextView path);
// SystemPath written into buffer, which a caller of every path keeps so that its paths cost no
// allocation; valid until buffer changes.
const wchar_t* SystemPathIn(TextView path, Text& buffer);

// A full path ("C:\..." or "\\server\...") whose every name is an item's own: no "." or ".."
// step, no "/" and no doubled "\" for the system to resolve, so that every form of it names the
// same item.
bool IsPlainFullPath(TextView path);

// What one read of the item alone gives: its attributes, last-write time and size (one call; no
// identity, which the item's own read cannot give without opening it).
Read<ItemFacts> ReadFacts(TextView path);
// The item's identity, read through a handle of the item (opened for no access, with every other
// opener let in): its volume's serial number and its file ID, as a listing of its folder gives
// them.
Read<ItemId> ReadIdentity(TextView path);

struct LongForm {
  std::uint32_t error = 0;  // the system's reason when the path must not be used
  Text path;
};
// The long form of a path, with "/", ".", ".." and doubled "\" resolved as the system resolves
// them and its last name spelled as the item bears it; the path so resolved when the system has
// no long form for it, unless a name in it may be a short one ("~"): that path is refused with
// the system's reason.
LongForm LongName(TextView path);
// The same as the routes ask for it (LongNames): the path, and the reason in error.
Text LongName(TextView path, std::uint32_t& error);

// Renames in place; never replaces an existing item, never copies and never gives a device's
// name. attributes are the item's own, as read before: a link is renamed only where the system
// renames the link itself. 0 or the error code.
std::uint32_t RenameItem(TextView from, TextView to, std::uint32_t attributes);

// The folder that holds the running program, without a final "\".
Text ProgramDirectory();
// The running program's own file, in its long form: as the system started it when none of its
// names may be a short one (no "~"; its case may then differ from the names'), else looked up,
// once.
const Text& ProgramFile();

// The whole file, when it is at most kLargestWholeFile bytes.
inline constexpr std::uint64_t kLargestWholeFile = 16 << 20;
std::optional<std::string> ReadWholeFile(TextView path);
// Writes beside the target first, under a temporary name made new for the write (never a file
// that was there, which may be the user's), and then replaces the target with it, so that a
// failed write never leaves a half-written file behind. 0 or the error code. write is the system's
// WriteFile; a test gives one that fails as a full disk does.
using WriteCall = decltype(&WriteFile);
std::uint32_t ReplaceWholeFile(TextView path, const std::string& bytes,
                               WriteCall write = WriteFile);

bool DecodeAnsi(std::string_view bytes, Text& out);
// bytes in the system's code page with U+FFFD in place of each byte that starts no character
// of it, as the system lists a name it cannot decode: such a name is then known for one.
Text DecodeAnsiMarked(std::string_view bytes);

// The system's reason for an error code, in the user's language.
Text ErrorText(std::uint32_t code);

// A take-back's files: the item's identity at a name, and its rename with its attributes read
// first, so that a link is renamed only where the system renames the link itself.
class ItemFiles final : public ReversalFiles {
 public:
  std::uint32_t Rename(TextView from, TextView to) override;
  Read<ItemId> IdentityOf(TextView path) override { return ReadIdentity(path); }
};

}  // namespace stamp
