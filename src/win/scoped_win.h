// Scoped holds of Win32 resources, each given back when its scope ends: a window's DC, an object
// selected into a DC, a handle, a global memory block's lock, a GDI object and the clipboard.
#pragma once

#include <windows.h>

namespace stamp {

// A window's DC (the screen's for no window), taken with GetDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() { ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a DC, the one it replaced selected again at the end.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A handle of a file or kernel object, closed at the end; none is null or INVALID_HANDLE_VALUE,
// as the calls that open one answer a failure.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// A global memory block locked (none for no block), unlocked at the end; get() is null when the
// lock failed.
class LockedGlobal {
 public:
  explicit LockedGlobal(HGLOBAL memory)
      : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  ~LockedGlobal() {
    if (data_) GlobalUnlock(memory_);
  }
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;
  void* get() const { return data_; }

 private:
  HGLOBAL memory_;
  void* data_;
};

// A font or other GDI object, deleted at the end (none for null).
class DeletedObject {
 public:
  explicit DeletedObject(HGDIOBJ object) : object_(object) {}
  ~DeletedObject() {
    if (object_) DeleteObject(object_);
  }
  DeletedObject(const DeletedObject&) = delete;
  DeletedObject& operator=(const DeletedObject&) = delete;

 private:
  HGDIOBJ object_;
};

// The clipboard, opened for owner and closed at the end. Another program may hold it open for a
// moment, as a clipboard viewer does after each change: tries opens, waitMs apart, let it finish.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner, int tries = 1, DWORD waitMs = 0) {
    for (int attempt = 0; attempt < tries && !open_; ++attempt) {
      if (attempt > 0) Sleep(waitMs);
      open_ = OpenClipboard(owner) != 0;
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_ = false;
};

}  // namespace stamp
