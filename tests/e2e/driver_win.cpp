#include "driver_win.h"

#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "win/report_win.h"

namespace driver {

namespace {

// How long one cross-process query may take before the target counts as not answering.
constexpr DWORD kQueryTimeoutMs = 2000;
// Polling interval while waiting for a window to appear or a state to settle.
constexpr DWORD kPollMs = 20;

class Deadline {
 public:
  explicit Deadline(DWORD timeoutMs) : start_(GetTickCount64()), timeout_(timeoutMs) {}
  DWORD Remaining() const {
    const ULONGLONG elapsed = GetTickCount64() - start_;
    return elapsed >= timeout_ ? 0 : static_cast<DWORD>(timeout_ - elapsed);
  }
  bool Passed() const { return Remaining() == 0; }

 private:
  ULONGLONG start_;
  ULONGLONG timeout_;
};

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

void Release(PROCESS_INFORMATION& info) {
  if (info.hProcess) {
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info.hProcess, 0xDEAD);
      WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hProcess);
  }
  if (info.hThread) CloseHandle(info.hThread);
  info = PROCESS_INFORMATION{};
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  const int n = GetClassNameW(window, name, 256);
  return n > 0 ? std::wstring(name, static_cast<size_t>(n)) : std::wstring();
}

bool SameClass(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The caption the window manager keeps for the window. Unlike GetWindowText this never sends
// the window a message, so it cannot block on a busy program.
std::wstring CaptionOf(HWND window) {
  std::wstring text(256, L'\0');
  for (;;) {
    const int n = InternalGetWindowText(window, text.data(), static_cast<int>(text.size()));
    if (n < 0) return {};
    if (static_cast<size_t>(n) + 1 < text.size()) {
      text.resize(static_cast<size_t>(n));
      return text;
    }
    text.resize(text.size() * 4);
  }
}

// "&Yes" reads "Yes" on screen; "&&" is a literal "&".
std::wstring WithoutMnemonics(const std::wstring& caption) {
  std::wstring shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&') {
      if (i + 1 < caption.size() && caption[i + 1] == L'&') {
        shown += L'&';
        ++i;
      }
      continue;
    }
    shown += caption[i];
  }
  return shown;
}

bool IsPushButton(HWND window) {
  if (!SameClass(ClassOf(window), L"Button")) return false;
  const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool Query(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  DWORD_PTR value = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kQueryTimeoutMs, &value)) {
    return false;
  }
  if (result) *result = static_cast<LRESULT>(value);
  return true;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

bool WaitForeground(HWND topLevel, DWORD timeoutMs) {
  const DWORD tid = GetWindowThreadProcessId(topLevel, nullptr);
  const Deadline deadline(timeoutMs);
  for (;;) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (GetForegroundWindow() == topLevel && GetGUIThreadInfo(tid, &gui) &&
        gui.hwndActive == topLevel) {
      return true;
    }
    if (deadline.Passed()) return false;
    Sleep(kPollMs);
  }
}

// Keys whose scan code carries the extended prefix on a real keyboard; programs can tell
// them from their numeric-pad twins only by that flag.
bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
      return true;
    default:
      return false;
  }
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

bool SendKeys(HWND topLevel, const WORD* keys, size_t count) {
  if (count == 0 || !Activate(topLevel)) return false;
  std::vector<INPUT> inputs;
  inputs.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) inputs.push_back(KeyInput(keys[i], false));
  for (size_t i = count; i-- > 0;) inputs.push_back(KeyInput(keys[i], true));
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// One level of the hit test: the child of window under the point that does not let it through,
// or nullptr when the point rests on window itself.
HWND ChildUnder(HWND window, POINT screenPoint) {
  for (HWND child : Children(window)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // Hidden and disabled children are not hit; the point reaches what lies below them.
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    RECT rect;
    if (!GetWindowRect(child, &rect) || !PtInRect(&rect, screenPoint)) continue;
    LRESULT hit = HTCLIENT;
    if (!Query(child, WM_NCHITTEST, 0, MAKELPARAM(screenPoint.x, screenPoint.y), &hit)) {
      hit = HTCLIENT;  // a program that does not answer keeps the point
    }
    if (hit == HTTRANSPARENT) continue;
    return child;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Processes

Process::Process(Process&& other) noexcept : info(std::exchange(other.info, {})) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release(info);
    info = std::exchange(other.info, {});
  }
  return *this;
}

Process::~Process() { Release(info); }

bool Process::Running() const noexcept {
  return info.hProcess && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<Process> Start(const std::wstring& exePath, const std::wstring& commandLine,
                             const std::wstring& currentDir) {
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Under Wine a start now and then fails with ERROR_INTERNAL_ERROR while other programs start
  // beside it (the new process's first talk with the server); the same start then succeeds.
  // Any other failure, or this one repeated, is the answer.
  constexpr int kTries = 5;
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(exePath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info)) {
      return std::optional<Process>(std::in_place, info);
    }
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kTries) return std::nullopt;
    Sleep(100);
  }
}

std::optional<DWORD> WaitExit(Process& process, DWORD timeoutMs) {
  if (!process.info.hProcess ||
      WaitForSingleObject(process.info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.info.hProcess, &code)) return std::nullopt;
  return code;
}

// ---------------------------------------------------------------------------------------------
// Top-level windows

std::vector<HWND> TopLevelWindows(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (ProcessOf(window) == s->pid && IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, DWORD timeoutMs) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    for (HWND window : TopLevelWindows(pid)) {
      if (className && !SameClass(ClassOf(window), className)) continue;
      if (caption && CaptionOf(window) != caption) continue;
      return window;
    }
    if (deadline.Passed()) return nullptr;
    Sleep(kPollMs);
  }
}

bool HasVisibleWindow(DWORD pid) { return !TopLevelWindows(pid).empty(); }

bool WaitIdle(HWND window, DWORD timeoutMs) {
  if (!IsWindow(window)) return false;
  const Deadline deadline(timeoutMs);
  // A sent message overtakes everything posted, so a round trip alone may come back before a
  // posted drop or click was even taken up. A window's thread only paints once nothing posted
  // and no input is left, so one invalidated pixel that has been painted proves the queue ran
  // dry after our last post. No erase is asked for: the pixel keeps its look while it waits.
  const HWND root = GetAncestor(window, GA_ROOT);
  if (root && IsWindowVisible(root) && !IsIconic(root)) {
    RECT pixel{0, 0, 1, 1};
    if (RedrawWindow(root, &pixel, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN)) {
      RECT pending;
      while (GetUpdateRect(root, &pending, FALSE)) {
        if (deadline.Passed()) return false;
        Sleep(5);
      }
    }
  }
  // Back from the paint, or from a handler that was still running: the thread is in a message
  // loop again (its own, or a modal one such as a message box's).
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, deadline.Remaining(), nullptr) !=
         0;
}

bool BatchRunning(HWND form) {
  for (HWND child : Children(form)) {
    if (SameClass(ClassOf(child), L"msctls_progress32")) return true;
  }
  return false;
}

bool WaitBatchDone(HWND form, DWORD timeoutMs) {
  const Deadline deadline(timeoutMs);
  if (!WaitIdle(form, deadline.Remaining())) return false;
  while (BatchRunning(form)) {
    if (deadline.Passed() || !IsWindow(form)) return false;
    Sleep(2);
  }
  return WaitIdle(form, deadline.Remaining());
}

bool WaitIdle(const Process& process, DWORD timeoutMs) {
  const Deadline deadline(timeoutMs);
  const std::vector<HWND> windows = TopLevelWindows(process.Id());
  if (windows.empty()) return false;
  for (HWND window : windows) {
    if (!WaitIdle(window, deadline.Remaining())) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Message boxes and dialogs

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.hwnd = box;
  info.title = CaptionOf(box);
  for (HWND child : Children(box)) {
    const std::wstring cls = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (SameClass(cls, L"Static")) {
      if ((static_cast<unsigned>(GetDlgCtrlID(child)) & 0xFFFFu) == 0xFFFFu) {
        info.text = CaptionOf(child);
      }
      // Every box has the icon static; it shows nothing when no icon was asked for.
      LRESULT icon = 0;
      if ((style & SS_TYPEMASK) == SS_ICON && (style & WS_VISIBLE) &&
          Query(child, STM_GETICON, 0, 0, &icon) && icon != 0) {
        info.hasIcon = true;
      }
    } else if ((style & WS_VISIBLE) && IsPushButton(child)) {
      info.buttons.push_back(WithoutMnemonics(CaptionOf(child)));
    }
  }
  return info;
}

std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns) {
  std::vector<std::vector<std::wstring>> rows;
  LRESULT count = 0;
  if (!Query(list, LVM_GETITEMCOUNT, 0, 0, &count) || count <= 0) return rows;
  Handle process(OpenProcess(
      PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE,
      ProcessOf(list)));
  if (!process) return rows;
  constexpr int kChars = 1024;
  const SIZE_T size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<BYTE*>(
      VirtualAllocEx(process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!remote) return rows;
  std::vector<wchar_t> text(kChars);
  for (LRESULT row = 0; row < count; ++row) {
    std::vector<std::wstring>& cells = rows.emplace_back();
    for (int column = 0; column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      item.cchTextMax = kChars;
      SIZE_T moved = 0;
      LRESULT length = 0;
      if (!WriteProcessMemory(process.get(), remote, &item, sizeof(item), &moved) ||
          !Query(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                 &length) ||
          length < 0 || length >= kChars ||
          !ReadProcessMemory(process.get(), remote + sizeof(LVITEMW), text.data(),
                             static_cast<SIZE_T>(length) * sizeof(wchar_t), &moved)) {
        VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
        return {};
      }
      cells.emplace_back(text.data(), static_cast<size_t>(length));
    }
  }
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return rows;
}

MessageBoxInfo ReadReport(HWND report) {
  MessageBoxInfo info;
  info.hwnd = report;
  info.title = CaptionOf(report);
  info.isReport = true;
  for (HWND child : Children(report)) {
    const int id = GetDlgCtrlID(child);
    LRESULT icon = 0;
    if (id == stamp::kReportIconId) {
      info.hasIcon = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) &&
                     Query(child, STM_GETICON, 0, 0, &icon) && icon != 0;
    } else if (id >= stamp::kReportFirstNoteId && !info.sections.empty()) {
      info.sections.back().notes.push_back(CaptionOf(child));
    } else if (id >= stamp::kReportFirstHeadingId) {
      info.sections.push_back({CaptionOf(child), {}, {}});
    } else if (id >= stamp::kReportFirstListId && !info.sections.empty()) {
      for (std::vector<std::wstring>& cells : ListViewRows(child, 2)) {
        info.sections.back().rows.emplace_back(std::move(cells[0]), std::move(cells[1]));
      }
    } else if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) && IsPushButton(child)) {
      info.buttons.push_back(WithoutMnemonics(CaptionOf(child)));
    }
  }
  return info;
}

std::optional<MessageBoxInfo> WaitMessageBox(DWORD pid, DWORD timeoutMs) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    for (HWND window : TopLevelWindows(pid)) {
      if (SameClass(ClassOf(window), L"#32770")) return ReadMessageBox(window);
      if (SameClass(ClassOf(window), stamp::kReportClass)) return ReadReport(window);
    }
    if (deadline.Passed()) return std::nullopt;
    Sleep(kPollMs);
  }
}

bool Press(HWND dialogOrWindow, const std::wstring& buttonCaption) {
  for (HWND child : Descendants(dialogOrWindow)) {
    if (!SameClass(ClassOf(child), L"Button") || !IsWindowVisible(child)) continue;
    const std::wstring caption = CaptionOf(child);
    if (caption == buttonCaption || WithoutMnemonics(caption) == buttonCaption) {
      return Click(child);
    }
  }
  return false;
}

bool PressId(HWND dialogOrWindow, int id) {
  for (HWND child : Descendants(dialogOrWindow)) {
    if (static_cast<int>(GetWindowLongPtrW(child, GWLP_ID)) == id &&
        SameClass(ClassOf(child), L"Button") && IsWindowVisible(child)) {
      return Click(child);
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Controls

ControlInfo Describe(HWND control) {
  ControlInfo info;
  info.hwnd = control;
  info.className = ClassOf(control);
  info.caption = CaptionOf(control);
  GetWindowRect(control, &info.rect);
  const HWND parent = GetAncestor(control, GA_PARENT);
  if (parent && parent != GetDesktopWindow()) {
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&info.rect), 2);
  }
  info.style = GetWindowLongW(control, GWL_STYLE);
  info.exStyle = GetWindowLongW(control, GWL_EXSTYLE);
  info.id = static_cast<int>(GetWindowLongPtrW(control, GWLP_ID));
  return info;
}

std::vector<ControlInfo> Controls(HWND window) {
  std::vector<ControlInfo> controls;
  for (HWND child : Children(window)) controls.push_back(Describe(child));
  return controls;
}

std::vector<ControlInfo> ControlsOfClass(HWND window, const wchar_t* className) {
  std::vector<ControlInfo> controls;
  for (HWND child : Children(window)) {
    if (SameClass(ClassOf(child), className)) controls.push_back(Describe(child));
  }
  return controls;
}

HWND ControlById(HWND window, int id) {
  for (HWND child : Children(window)) {
    if (static_cast<int>(GetWindowLongPtrW(child, GWLP_ID)) == id) return child;
  }
  return nullptr;
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

std::wstring WindowText(HWND window) {
  LRESULT length = 0;
  if (!Query(window, WM_GETTEXTLENGTH, 0, 0, &length) || length < 0) return {};
  // The length may count more than WM_GETTEXT copies (it is allowed to overestimate).
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  LRESULT copied = 0;
  if (!Query(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied) ||
      copied < 0) {
    return {};
  }
  text.resize(std::min(static_cast<size_t>(copied), text.size() - 1));
  return text;
}

static void DescribeInto(HWND window, int depth, std::wstring& out) {
  const ControlInfo c = Describe(window);
  wchar_t line[256];
  std::swprintf(line, 256, L"%p id=%d rect=(%ld,%ld)-(%ld,%ld) style=%08lX ex=%08lX%ls ",
                static_cast<void*>(window), c.id, c.rect.left, c.rect.top, c.rect.right,
                c.rect.bottom, static_cast<unsigned long>(c.style),
                static_cast<unsigned long>(c.exStyle), (c.style & WS_VISIBLE) ? L"" : L" hidden");
  out.append(static_cast<size_t>(depth) * 2, L' ');
  out += c.className;
  out += L" \"";
  out += c.caption;
  out += L"\" ";
  out += line;
  if (depth == 0) {
    const SIZE client = ClientSize(window);
    std::swprintf(line, 256, L"client=%ldx%ld", client.cx, client.cy);
    out += line;
  }
  out += L'\n';
  for (HWND child : Children(window)) DescribeInto(child, depth + 1, out);
}

std::wstring DescribeWindow(HWND window) {
  if (!IsWindow(window)) return L"(no window)\n";
  std::wstring out;
  DescribeInto(window, 0, out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Drops from the shell

HWND WindowAt(POINT screenPoint) {
  // The window manager finds the top-level window; it does not ask windows of other threads
  // for their hit test, so the descent into children is done here.
  const HWND under = WindowFromPoint(screenPoint);
  if (!under) return nullptr;
  HWND window = GetAncestor(under, GA_ROOT);
  while (HWND child = ChildUnder(window, screenPoint)) window = child;
  return window;
}

HWND DropTargetAt(POINT screenPoint) {
  for (HWND window = WindowAt(screenPoint); window;) {
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return window;
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) break;
    window = GetAncestor(window, GA_PARENT);
  }
  return nullptr;
}

namespace {

// names: the list's bytes, each name ended by a 0 and the list by an empty name.
Drop DeliverDrop(HWND target, POINT screenPoint, const std::string& names, bool wide) {
  if (!target) return Drop::Refused;

  POINT client = screenPoint;
  ScreenToClient(target, &client);
  RECT clientRect{};
  GetClientRect(target, &clientRect);

  std::vector<BYTE> block(sizeof(DROPFILES) + names.size(), 0);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.pt = client;
  header.fNC = !PtInRect(&clientRect, client);
  header.fWide = wide;
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof(DROPFILES), names.data(), names.size());

  // A page-aligned block is what GlobalAlloc(GMEM_FIXED) memory looks like to GlobalLock, so
  // the target's DragQueryFile reads it as the HDROP the shell would have handed over.
  Handle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                             FALSE, ProcessOf(target)));
  if (!process) return Drop::Failed;
  void* remote = VirtualAllocEx(process.get(), nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  if (!remote) return Drop::Failed;
  SIZE_T written = 0;
  if (!WriteProcessMemory(process.get(), remote, block.data(), block.size(), &written) ||
      written != block.size() ||
      !PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) {
    VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return Drop::Failed;
  }
  return Drop::Delivered;
}

std::optional<POINT> CentreOf(HWND target) {
  RECT rect{};
  if (!GetWindowRect(target, &rect)) return std::nullopt;
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::string WideNames(const std::vector<std::wstring>& paths) {
  std::string names;
  for (const std::wstring& path : paths) {
    names.append(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * sizeof(wchar_t));
  }
  names.append(sizeof(wchar_t), '\0');
  return names;
}

}  // namespace

Drop DropAt(POINT screenPoint, const std::vector<std::wstring>& paths) {
  return DeliverDrop(DropTargetAt(screenPoint), screenPoint, WideNames(paths), true);
}

Drop DropInto(HWND target, const std::vector<std::wstring>& paths) {
  const std::optional<POINT> centre = CentreOf(target);
  if (!centre) return Drop::Failed;
  if (!(GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return Drop::Refused;
  return DeliverDrop(target, *centre, WideNames(paths), true);
}

Drop DropOn(HWND target, const std::vector<std::wstring>& paths) {
  const std::optional<POINT> centre = CentreOf(target);
  return centre ? DropAt(*centre, paths) : Drop::Failed;
}

Drop DropAnsiOn(HWND target, const std::vector<std::string>& paths) {
  std::string names;
  for (const std::string& path : paths) names.append(path.c_str(), path.size() + 1);
  names.push_back('\0');
  const std::optional<POINT> centre = CentreOf(target);
  return centre ? DeliverDrop(DropTargetAt(*centre), *centre, names, false) : Drop::Failed;
}

// ---------------------------------------------------------------------------------------------
// List boxes, buttons, closing

std::vector<std::wstring> ListItems(HWND list) {
  std::vector<std::wstring> items;
  LRESULT count = 0;
  if (!Query(list, LB_GETCOUNT, 0, 0, &count) || count < 0) return items;
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = 0;
    if (!Query(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0, &length) || length < 0) {
      length = 0;
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!Query(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()),
               &copied) ||
        copied < 0) {
      copied = 0;
    }
    text.resize(std::min(static_cast<size_t>(copied), static_cast<size_t>(length)));
    items.push_back(std::move(text));
  }
  return items;
}

int ListSelection(HWND list) {
  LRESULT selection = LB_ERR;
  if (!Query(list, LB_GETCURSEL, 0, 0, &selection)) return -1;
  return selection == LB_ERR ? -1 : static_cast<int>(selection);
}

bool SelectListItem(HWND list, int index) {
  LRESULT result = LB_ERR;
  if (index < 0 || !Query(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0, &result) ||
      result == LB_ERR) {
    return false;
  }
  // A click tells the parent only when the list box was made to notify.
  if (GetWindowLongW(list, GWL_STYLE) & LBS_NOTIFY) {
    const HWND parent = GetAncestor(list, GA_PARENT);
    const WPARAM command =
        MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrW(list, GWLP_ID)), LBN_SELCHANGE);
    return PostMessageW(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(list)) != 0;
  }
  return true;
}

std::optional<RECT> ListItemRect(HWND list, int index) {
  RECT rect{};
  LRESULT result = LB_ERR;
  if (!Query(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect),
             &result) ||
      result == LB_ERR) {
    return std::nullopt;
  }
  return rect;
}

bool Click(HWND control) {
  if (!SameClass(ClassOf(control), L"Button") || !IsWindowVisible(control) ||
      !IsWindowEnabled(control)) {
    return false;
  }
  // Queued rather than sent: a click whose handler opens a modal box would otherwise hold us
  // until somebody closed that box.
  return PostMessageW(control, BM_CLICK, 0, 0) != 0;
}

bool ClickAt(POINT screenPoint) {
  if (!SetCursorPos(screenPoint.x, screenPoint.y)) return false;
  INPUT inputs[2]{};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

void Close(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

// ---------------------------------------------------------------------------------------------
// Keyboard

bool Activate(HWND topLevel, DWORD timeoutMs) {
  if (!IsWindow(topLevel)) return false;
  if (GetForegroundWindow() != topLevel) SetForegroundWindow(topLevel);
  return WaitForeground(topLevel, timeoutMs);
}

bool PressKey(HWND topLevel, WORD vk) { return SendKeys(topLevel, &vk, 1); }

bool PressChord(HWND topLevel, std::initializer_list<WORD> keys) {
  return SendKeys(topLevel, keys.begin(), keys.size());
}

bool HoldChord(HWND topLevel, WORD modifier, WORD key, int repeats) {
  if (repeats < 1 || !Activate(topLevel)) return false;
  // The system marks each key-down after the first as a repeat, as it does for a key held down.
  std::vector<INPUT> inputs{KeyInput(modifier, false)};
  for (int i = 0; i < repeats; ++i) inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  inputs.push_back(KeyInput(modifier, true));
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

HWND FocusedControl(HWND topLevel) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(topLevel, nullptr), &gui)) return nullptr;
  return gui.hwndFocus;
}

// ---------------------------------------------------------------------------------------------
// Display settings

std::uintptr_t X11WindowId(HWND topLevel) {
  return reinterpret_cast<std::uintptr_t>(GetPropW(topLevel, L"__wine_x11_whole_window"));
}

namespace {

// Before main, so that no window or DPI query of this process comes first. What counts is the
// awareness the process ends up with: one that has it already (as Wine 8 starts every process)
// is refused the declaration with ERROR_ACCESS_DENIED, as Windows refuses a second one.
const bool kPerMonitorAware = [] {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
         DPI_AWARENESS_PER_MONITOR_AWARE;
}();

}  // namespace

UINT SessionDpi() { return kPerMonitorAware ? GetDpiForSystem() : 0; }

}  // namespace driver
