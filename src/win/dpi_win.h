// The DPI a window stands at, its size at a DPI and the system's message font at a DPI.
#pragma once

#include <windows.h>

namespace stamp {

UINT DpiOf(HWND window);
// The DPI a new top-level window most likely gets: the system's.
UINT SystemDpi();
// The size of a window of these styles with a client area of the given size at dpi.
SIZE WindowSizeFor(DWORD style, DWORD exStyle, int clientWidth, int clientHeight, UINT dpi);
// The same for window, by its styles.
SIZE WindowSizeFor(HWND window, int clientWidth, int clientHeight, UINT dpi);

// The system's message font at dpi, which message boxes and the forms use.
HFONT CreateMessageFont(UINT dpi);

}  // namespace stamp
