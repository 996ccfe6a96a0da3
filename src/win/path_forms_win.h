// The forms of a path the system takes, and the thread's buffers of them for every path's calls.
#pragma once

#include <windows.h>

#include <optional>

#include "core/path.h"
#include "win/thread_values_win.h"
#include "win/wide_win.h"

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

// What the other file operations of this folder take from the path's forms.

// A path in the extended (\\?\) or device (\\.\) form, which the system resolves nothing in.
bool IsExtendedOrDevice(TextView path);
// The last name, after the last "\" or "/": the one the system may take for a device.
TextView LastName(TextView path);
// The full form of a path with steps for the system to resolve; empty when the system gives none.
Text FullPath(TextView path);

// The text of a call that writes a path into a buffer: it returns the path's length, or the size
// it needs when the buffer is too small, or 0 when it fails (its reason then in GetLastError).
template <typename Call>
std::optional<Text> PathFromCall(Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (needed == 0) return std::nullopt;
    if (needed < buffer.size()) return FromW(buffer.data(), needed);
    buffer.assign(needed, L'\0');
  }
}

// Buffers of the calls made for every path, kept by the thread that makes them, so that a
// batch's paths cost no allocation: the item read, and the two sides of a rename.
struct PathBuffers {
  Text readPath, fromPath, toPath;
};
extern PerThread<PathBuffers> pathBuffers;

}  // namespace stamp
