// The program's Send To shortcut: whether it is there, made, removed or pointed here again.
// Shortcuts through the shell's link object. COM is started on the calling thread for each
// step and ended after it, so that a program that never touches its Send To shortcut never
// loads OLE.
#include "win/sendto_win.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "win/guids_win.h"
#include "win/program_file_win.h"
#include "win/scoped_win.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

// The Win32 error inside an HRESULT that carries one, so that a failure reads as the file
// calls' own; other HRESULTs as they are.
std::uint32_t ErrorOf(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
  return static_cast<std::uint32_t>(result);
}

// COM for the span of one step on the window's thread. A thread where COM already runs in
// another model keeps it: the link object works in either, and that start is not this one's to
// end.
class ComScope {
 public:
  ComScope()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  std::uint32_t error() const {
    return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE ? 0 : ErrorOf(result_);
  }

 private:
  HRESULT result_;
};

template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface** out() { return &pointer_; }
  void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A shell link and its file side, made in a started COM.
struct Link {
  ComPointer<IShellLinkW> shell;
  ComPointer<IPersistFile> file;
  HRESULT Create() {
    HRESULT result = CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                      shell.outVoid());
    if (SUCCEEDED(result)) result = shell->QueryInterface(kPersistFile, file.outVoid());
    return result;
  }
};

HRESULT PointAt(Link& link, TextView target) { return link.shell->SetPath(W(Text(target))); }

// The path stored in a loaded link: no search and no resolving, as the target may be gone.
ShortcutTarget StoredTarget(Link& link) {
  // A link stores its path in an old fixed field, but the call takes a buffer of any size.
  std::wstring buffer(32768, L'\0');
  const HRESULT result =
      link.shell->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, SLGP_RAWPATH);
  if (FAILED(result)) return {ErrorOf(result), Text()};
  return {0, FromW(buffer.c_str(), wcslen(buffer.c_str()))};
}

// The file a path names as the system knows it, whatever the path's spelling: its volume's
// serial and its index there.
bool FileId(TextView path, BY_HANDLE_FILE_INFORMATION& info) {
  const OwnedHandle file(CreateFileW(W(Text(path)), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
}

Text Expanded(const Text& path) {
  const std::wstring from(W(path));
  const DWORD size = ExpandEnvironmentStringsW(from.c_str(), nullptr, 0);
  if (size == 0) return path;
  std::wstring buffer(size, L'\0');
  const DWORD length = ExpandEnvironmentStringsW(from.c_str(), buffer.data(), size);
  if (length == 0 || length > size) return path;
  return FromW(buffer.c_str(), wcslen(buffer.c_str()));
}

// Whether a loaded link leads to target's very file: by its stored path (a short one, one of
// another case, or one with variables in it) or by the shell's item it keeps beside it, which
// stays exact where a stored path may have lost characters outside the ANSI code page. The
// file's identity, not its path's text, decides.
bool LeadsTo(Link& link, const Text& stored, TextView target) {
  if (SameName(stored, target)) return true;
  BY_HANDLE_FILE_INFORMATION here{};
  if (!FileId(target, here)) return false;
  const auto same = [&](const Text& path) {
    BY_HANDLE_FILE_INFORMATION there{};
    return !path.empty() && FileId(path, there) &&
           there.dwVolumeSerialNumber == here.dwVolumeSerialNumber &&
           there.nFileIndexHigh == here.nFileIndexHigh && there.nFileIndexLow == here.nFileIndexLow;
  };
  if (same(Expanded(stored))) return true;
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(link.shell->GetIDList(&item)) || !item) return false;
  wchar_t buffer[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListW(item, buffer) != 0;
  CoTaskMemFree(item);
  return named && same(FromW(buffer, wcslen(buffer)));
}

bool IsFile(TextView path) {
  const DWORD attributes = GetFileAttributesW(W(Text(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && !IsFolder(attributes);
}

}  // namespace

FolderPath SendToFolder() {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(kSendToFolder, KF_FLAG_DEFAULT, nullptr, &path);
  FolderPath folder;
  if (SUCCEEDED(result)) {
    folder.path = FromW(path, wcslen(path));
  } else {
    folder.error = ErrorOf(result);
  }
  CoTaskMemFree(path);
  return folder;
}

Text ShortcutPath(TextView folder, TextView name) {
  return Text(folder) + u"\\" + Text(name) + u".lnk";
}

bool ShortcutExists(TextView folder, TextView name) { return IsFile(ShortcutPath(folder, name)); }

ShortcutTarget ReadShortcut(TextView link) {
  const ComScope com;
  if (com.error()) return {com.error(), Text()};
  Link shortcut;
  HRESULT result = shortcut.Create();
  if (SUCCEEDED(result)) result = shortcut.file->Load(W(Text(link)), STGM_READ);
  if (FAILED(result)) return {ErrorOf(result), Text()};
  return StoredTarget(shortcut);
}

std::uint32_t WriteShortcut(TextView link, TextView target) {
  const ComScope com;
  if (com.error()) return com.error();
  Link shortcut;
  HRESULT result = shortcut.Create();
  if (SUCCEEDED(result)) result = PointAt(shortcut, target);
  if (SUCCEEDED(result)) result = shortcut.file->Save(W(Text(link)), TRUE);
  return FAILED(result) ? ErrorOf(result) : 0;
}

ShortcutResult ToggleShortcut(TextView folder, TextView name, TextView target) {
  const Text path = ShortcutPath(folder, name);
  if (!IsFile(path)) return {WriteShortcut(path, target), ShortcutChange::kMade};
  {
    const ComScope com;
    if (com.error()) return {com.error(), ShortcutChange::kRemoved};
    Link shortcut;
    HRESULT result = shortcut.Create();
    if (SUCCEEDED(result)) result = shortcut.file->Load(W(path), STGM_READWRITE);
    if (FAILED(result)) return {ErrorOf(result), ShortcutChange::kRemoved};
    const ShortcutTarget stored = StoredTarget(shortcut);
    if (stored.error) return {stored.error, ShortcutChange::kRemoved};
    if (!LeadsTo(shortcut, stored.path, target)) {
      // Saved over itself: its icon, keys and comment stay as the user set them.
      result = PointAt(shortcut, target);
      if (SUCCEEDED(result)) result = shortcut.file->Save(nullptr, TRUE);
      return {FAILED(result) ? ErrorOf(result) : 0, ShortcutChange::kPointedHere};
    }
  }
  // Removed once the link object has let go of the file.
  return {DeleteFileW(W(path)) ? 0 : GetLastError(), ShortcutChange::kRemoved};
}

ShortcutResult ToggleSendTo(TextView name) {
  const FolderPath folder = SendToFolder();
  if (folder.error) return {folder.error, ShortcutChange::kMade};
  return ToggleShortcut(folder.path, name, ProgramPath());
}

bool SendToHasShortcut(TextView name) {
  const FolderPath folder = SendToFolder();
  return folder.error == 0 && ShortcutExists(folder.path, name);
}

}  // namespace stamp
