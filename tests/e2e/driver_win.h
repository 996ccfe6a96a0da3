// The end-to-end driver: plays the user against a program under test running in another process
// on the same desktop. Everything here goes through the window manager the way the desktop's
// own pieces (the shell, the keyboard, the title bar) would, so a test sees what a user sees.
//
// Nothing here throws. Calls that wait take a timeout in milliseconds and report failure by an
// empty optional, nullptr or false.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace driver {

// ---------------------------------------------------------------------------------------------
// Processes

// Owns a started program. Destroying it kills the program if it is still running, so a failed
// test never leaves a window behind for the next one.
struct Process {
  PROCESS_INFORMATION info{};

  Process() = default;
  explicit Process(const PROCESS_INFORMATION& started) noexcept : info(started) {}
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  DWORD Id() const noexcept { return info.dwProcessId; }
  HANDLE Handle() const noexcept { return info.hProcess; }
  bool Running() const noexcept;
};

// Starts exePath with exactly commandLine as the program's command line: the caller writes
// argv[0] (quoted as the program should see it) itself. An empty currentDir inherits ours.
std::optional<Process> Start(const std::wstring& exePath, const std::wstring& commandLine,
                             const std::wstring& currentDir);

// The exit code once the program has ended; nullopt if it is still running after timeoutMs.
std::optional<DWORD> WaitExit(Process& process, DWORD timeoutMs);

// ---------------------------------------------------------------------------------------------
// Top-level windows

// Visible top-level windows of the process, in Z order (topmost first).
std::vector<HWND> TopLevelWindows(DWORD pid);

// The first visible top-level window of the process whose class and caption equal the given
// ones; a null className or caption matches any. nullptr when none appeared within timeoutMs.
HWND WaitWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, DWORD timeoutMs);

// Whether the process shows any top-level window right now.
bool HasVisibleWindow(DWORD pid);

// Waits until the thread owning window has handled everything already queued for it (posted
// messages, input, drops) and is back in a message loop: its own, or a modal one such as a
// message box's, so pair this with WaitMessageBox when a handler may show one. Costs the window
// one repaint of its top-left client pixel. For a hidden or minimized window only a round trip
// is made, which cannot tell whether posted messages are still waiting. False when the window
// is gone or timeoutMs passed.
bool WaitIdle(HWND window, DWORD timeoutMs);
// The same for every visible top-level window of the process; false when it shows none.
bool WaitIdle(const Process& process, DWORD timeoutMs);

// A drop form runs each batch on a thread of its own and holds a progress bar (hidden for the
// first half second) among its children from the moment it takes up the drop until the batch
// and its report are done. So after WaitIdle, a form without one has no batch running or queued.
bool BatchRunning(HWND form);
// WaitIdle, then until no batch runs, then WaitIdle again: everything dropped so far is done,
// unless a message box waits for an answer (then the batch waits too: pair with WaitMessageBox).
// False when the window is gone or timeoutMs passed.
bool WaitBatchDone(HWND form, DWORD timeoutMs);

// ---------------------------------------------------------------------------------------------
// Message boxes and dialogs

// One list of the end-of-batch report window, under its heading: each row's path and reason as
// the list shows them.
struct ReportListInfo {
  std::wstring heading;
  std::vector<std::pair<std::wstring, std::wstring>> rows;
  std::vector<std::wstring> notes;  // the lines under the list
};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::wstring title, text;
  bool hasIcon = false;
  // Visible push buttons in Z order, as shown: the "&" mnemonic markers removed.
  std::vector<std::wstring> buttons;
  // Set for the programs' end-of-batch report window (then text is empty): its sections.
  bool isReport = false;
  std::vector<ReportListInfo> sections;
};

// Reads a dialog-class (#32770) window as a message box: text of the static with ID 0xFFFF,
// whether a visible icon static shows an icon, its push buttons.
MessageBoxInfo ReadMessageBox(HWND box);

// The programs' end-of-batch report window, read as a user reads it: headings and notes from
// their statics, each row from its list view (LVM_GETITEMTEXTW, through a buffer in the
// program's process) as the list shows it, and its buttons.
MessageBoxInfo ReadReport(HWND report);
// Each row of a list view, each column's text as the list shows it; empty on failure.
std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns);

// The first visible dialog-class (#32770) top-level window of the process, read as a message
// box, or its end-of-batch report window, read as such; nullopt when none appeared within
// timeoutMs. Any dialog of the program counts, so a test that expects a box should check its
// title or text.
std::optional<MessageBoxInfo> WaitMessageBox(DWORD pid, DWORD timeoutMs);

// Clicks the enabled, visible child button whose caption equals buttonCaption, with or without
// its "&" markers. The click is queued to the window's thread and returns at once; follow it
// with WaitIdle, WaitMessageBox or WaitExit. False when no such button exists.
bool Press(HWND dialogOrWindow, const std::wstring& buttonCaption);
// The same by control ID (IDOK, IDYES, ...), for boxes whose captions follow the display
// language: a Japanese desktop shows "はい(&Y)" where an English one shows "&Yes".
bool PressId(HWND dialogOrWindow, int id);

// ---------------------------------------------------------------------------------------------
// Controls

struct ControlInfo {
  HWND hwnd = nullptr;
  std::wstring className, caption;
  RECT rect{};  // in the parent's client coordinates
  LONG style = 0, exStyle = 0;
  int id = 0;
};

ControlInfo Describe(HWND control);
// Direct children of window, in Z order (topmost first).
std::vector<ControlInfo> Controls(HWND window);
// Direct children with that class (compared case-insensitively, like the window manager).
std::vector<ControlInfo> ControlsOfClass(HWND window, const wchar_t* className);
// The direct child with that control ID, or nullptr.
HWND ControlById(HWND window, int id);

SIZE ClientSize(HWND window);
// Window rectangle in screen coordinates.
RECT ScreenRect(HWND window);
LONG Style(HWND window);
LONG ExStyle(HWND window);
// The window's text as its own window procedure reports it (WM_GETTEXT), which for an edit
// control differs from the caption the window manager stores. Empty on failure.
std::wstring WindowText(HWND window);

// One line per window: the window itself, then every descendant indented under its parent,
// each with class, caption, ID, rect and styles. For failure messages.
std::wstring DescribeWindow(HWND window);

// ---------------------------------------------------------------------------------------------
// Drops from the shell

// Refused: no window under the point takes files. Failed: the drop could not be handed over.
enum class Drop { Delivered, Refused, Failed };

// The window a drop at screenPoint lands on: hit-testing descends from the top-level window
// under the point, asking each candidate child for WM_NCHITTEST so that a child answering
// HTTRANSPARENT (a group box's default) lets the point fall through to what lies beneath.
HWND WindowAt(POINT screenPoint);
// The window that would receive the drop: WindowAt or the nearest window in its parent chain
// with WS_EX_ACCEPTFILES; nullptr when none has it.
HWND DropTargetAt(POINT screenPoint);

// Drops paths at screenPoint like the shell: a DROPFILES block (wide, point in the target's
// client coordinates) written into the target process and posted there as WM_DROPFILES.
// Returns at once; follow it with WaitIdle or WaitMessageBox. The block stays allocated in the
// target (its owner cannot tell us when DragFinish ran).
Drop DropAt(POINT screenPoint, const std::vector<std::wstring>& paths);
// Drops at the centre of target's window rectangle.
Drop DropOn(HWND target, const std::vector<std::wstring>& paths);
// The same with the paths in the ANSI code page's bytes, as an older drag source gives them.
Drop DropAnsiOn(HWND target, const std::vector<std::string>& paths);
// Drops at the centre of target's window rectangle on target itself, whatever lies over that
// point by now: for a caller that has checked that the point shows target, since another
// program's new window may cover it between that look and the drop. Refused when target does
// not take files.
Drop DropInto(HWND target, const std::vector<std::wstring>& paths);

// ---------------------------------------------------------------------------------------------
// List boxes, buttons, closing

std::vector<std::wstring> ListItems(HWND list);
// Index of the selected item of a single-selection list box; -1 when none.
int ListSelection(HWND list);
// Selects the item as a user's click would: the list box's selection changes and its parent
// gets LBN_SELCHANGE (queued, so follow with WaitIdle). False when index is out of range.
bool SelectListItem(HWND list, int index);
// The item's rectangle in the list box's client coordinates.
std::optional<RECT> ListItemRect(HWND list, int index);

// A left click on a button (BM_CLICK, queued to its thread). False when it is not an enabled
// button.
bool Click(HWND control);
// A real left click with the mouse at screenPoint (moves the pointer, press, release).
bool ClickAt(POINT screenPoint);

// What the title bar's close button ends in: WM_CLOSE, queued to the window.
void Close(HWND window);

// ---------------------------------------------------------------------------------------------
// Keyboard

// Makes topLevel the foreground window and waits until its thread has activated it.
bool Activate(HWND topLevel, DWORD timeoutMs = 2000);
// Real keyboard input: activates topLevel, then presses and releases vk. The keystroke goes to
// whichever control has the focus, through the program's message loop (so IsDialogMessage sees
// Tab, Enter and Esc). Returns once the input is queued; follow with WaitIdle.
bool PressKey(HWND topLevel, WORD vk);
// Presses the keys in order and releases them in reverse, e.g. {VK_CONTROL, 'A'}.
bool PressChord(HWND topLevel, std::initializer_list<WORD> keys);
// Holds modifier and key down as a user does, the key repeating repeats times, then lets both go.
bool HoldChord(HWND topLevel, WORD modifier, WORD key, int repeats);
// The control with the keyboard focus in topLevel's thread, or nullptr.
HWND FocusedControl(HWND topLevel);

// ---------------------------------------------------------------------------------------------
// Display settings

// The X11 window that shows topLevel on the display, for taking pictures of it from outside
// (import -window). It covers the client area only: nothing on the test display draws frames.
// 0 when the window has none.
std::uintptr_t X11WindowId(HWND topLevel);

// The system DPI of the session: the logical DPI (HKCU\Control Panel\Desktop\LogPixels) it
// started at, which programs started in it use. A change of the setting takes effect only in the
// next session, as at the next logon on Windows: scripts/wine-run.sh starts one for a test run
// that asks for a DPI (WINE_SESSION_DPI).
//
// The driver reads other programs' windows at their real size: its process declares itself per
// monitor DPI aware before anything else runs, since Windows shows a caller without that
// awareness the windows of aware programs scaled to its own 96 DPI. 0 when that declaration
// failed, since then no size read here could be trusted.
UINT SessionDpi();

}  // namespace driver
