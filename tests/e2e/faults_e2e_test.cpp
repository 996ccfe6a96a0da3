// The fault table: for each of the three programs and both routes, real items in a fixture
// folder meet a fault (a taken name, a held handle, a vanished path, a name the system trims or
// takes for a device, a drive root, a settings file that cannot be used...), the real program
// runs, and one invariant is checked over the whole fixture tree:
//   - the files' contents are all still there, none lost or overwritten;
//   - each item is renamed exactly as expected or left unchanged;
//   - each unchanged item was reported: listed (or counted) in the failure report, given a box
//     of its own, or covered by the settings message the row expects;
//   - nothing appeared, vanished or moved anywhere else in the tree.
//
// A message box costs a program under Wine about two seconds after it is answered (the display
// has no window manager to confirm that the box is gone), so the jobs of a table run side by
// side: each drop job in a window of its own placed in a cell of the screen, each command line
// as a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "removal/form.h"
#include "shared/batch.h"
#include "shared/fs_win.h"
#include "../shared/clock_win.h"
#include "session_win.h"
#include "shared/texts.h"
#include "shared/utf.h"
#include "stamping/forms.h"
#include "stamping/stamp.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;

enum class Program { kDovrel, kKestrin, kOmbrast };
enum class Route { kCommandLine, kDrop };
// kEither: the system decides (Wine and Windows differ); the invariant alone must hold.
enum class Expect { kRenamed, kRefused, kEither };

constexpr Program kAllPrograms[] = {Program::kDovrel, Program::kKestrin, Program::kOmbrast};
constexpr Program kStampPrograms[] = {Program::kDovrel, Program::kKestrin};
constexpr Route kBothRoutes[] = {Route::kCommandLine, Route::kDrop};

const char16_t* ProgramName(Program p) {
  return p == Program::kDovrel    ? texts::kDovrel
         : p == Program::kKestrin ? texts::kKestrin
                                  : texts::kOmbrast;
}

// The figures the table prints at the end of the run.
struct Figures {
  std::size_t rows = 0, faults = 0, items = 0, lost = 0;
};
Figures figures;

class PrintFigures : public testing::Environment {
 public:
  void TearDown() override {
    if (figures.rows == 0) return;
    std::printf(
        "[ FAULTS   ] rows run: %zu, faults injected: %zu, items checked: %zu, "
        "items lost or misplaced: %zu\n",
        figures.rows, figures.faults, figures.items, figures.lost);
  }
};
testing::Environment* const kPrintFigures = testing::AddGlobalTestEnvironment(new PrintFigures);

// --- exact paths ---------------------------------------------------------------------------
// The fixture is set up and read through the extended form, so that names the system would trim
// (trailing dots and spaces) or take for devices (CON, aux.txt) are the items themselves.

Text Exact(const Text& path) { return path.starts_with(u"\\\\") ? path : u"\\\\?\\" + path; }

bool MakeExactFile(const Text& path, const std::string& content) {
  HANDLE h = CreateFileW(stamp::W(Exact(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == content.size();
}

bool MakeExactFolder(const Text& path) {
  return CreateDirectoryW(stamp::W(Exact(path)), nullptr) != 0;
}

bool ExactExists(const Text& path) {
  return GetFileAttributesW(stamp::W(Exact(path))) != INVALID_FILE_ATTRIBUTES;
}

std::vector<Text> ExactNames(const Text& folder) {
  std::vector<Text> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(stamp::W(Exact(folder + u"\\*")), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const Text name = stamp::FromW(found.cFileName, wcslen(found.cFileName));
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExactContent(const Text& path) {
  HANDLE h = CreateFileW(stamp::W(Exact(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<unreadable>";
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0)
    content.append(buffer, read);
  CloseHandle(h);
  return content;
}

Text TempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return stamp::FromW(buffer, length);
}

// Removes a fixture with everything in it, whatever its names; nothing outside the temporary
// folder.
void RemoveExact(const Text& path) {
  if (!path.starts_with(TempRoot()) || path.size() <= TempRoot().size()) return;
  const DWORD attributes = GetFileAttributesW(stamp::W(Exact(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(stamp::W(Exact(path)), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(stamp::W(Exact(path)));
    return;
  }
  for (const Text& name : ExactNames(path)) RemoveExact(path + u"\\" + name);
  RemoveDirectoryW(stamp::W(Exact(path)));
}

// 14 March 2003, 16:42:08 in the suite's zone: the stamp Dovrel writes for every item here.
bool SetMarch14(const Text& path) {
  const SYSTEMTIME t{2003, 3, 0, 14, 15, 42, 8, 0};
  FILETIME f;
  SystemTimeToFileTime(&t, &f);
  HANDLE h = CreateFileW(stamp::W(Exact(path)), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = SetFileTime(h, nullptr, nullptr, &f);
  CloseHandle(h);
  return ok;
}
constexpr stamp::DateTime kMarch14{2003, 3, 14, 16, 42, 8};

// --- the tree --------------------------------------------------------------------------------

struct Entry {
  bool folder;
  std::string content;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<Text, Entry>;  // by path below the root, "\"-separated

void ListInto(const Text& root, const Text& below, Tree& tree) {
  for (const Text& name : ExactNames(below.empty() ? root : root + u"\\" + below)) {
    const Text relative = below.empty() ? name : below + u"\\" + name;
    const Text full = root + u"\\" + relative;
    const DWORD attributes = GetFileAttributesW(stamp::W(Exact(full)));
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    tree[relative] = {folder, folder ? std::string() : ExactContent(full)};
    if (folder) ListInto(root, relative, tree);
  }
}

Tree TreeOf(const Text& root) {
  Tree tree;
  ListInto(root, u"", tree);
  return tree;
}

std::string U8(TextView text) { return stamp::ToUtf8(text); }

// --- the failure report ----------------------------------------------------------------------

struct Report {
  std::vector<Text> listed;
  std::vector<Text> reasons;  // the system's reason for each listed path
  std::size_t unlisted = 0;
  bool wellFormed = true;
};

Report ParseReport(const Text& text) {
  Report report;
  const Text separator = u"\r\n\r\n";
  std::vector<Text> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    pieces.push_back(text.substr(at, next == Text::npos ? Text::npos : next - at));
    if (next == Text::npos) break;
    at = next + separator.size();
  }
  report.wellFormed = pieces[0] == texts::kRenameFailed;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const Text& piece = pieces[i];
    if (i + 1 == pieces.size() && piece.starts_with(texts::kMoreFailedBefore) &&
        piece.ends_with(texts::kMoreFailedAfter)) {
      const Text digits =
          piece.substr(std::u16string_view(texts::kMoreFailedBefore).size(),
                       piece.size() - std::u16string_view(texts::kMoreFailedBefore).size() -
                           std::u16string_view(texts::kMoreFailedAfter).size());
      for (char16_t c : digits) report.unlisted = report.unlisted * 10 + (c - u'0');
      continue;
    }
    const std::size_t line = piece.find(u"\r\n");
    // Each listed path comes with the system's reason.
    if (line == Text::npos || line + 2 >= piece.size()) report.wellFormed = false;
    report.listed.push_back(piece.substr(0, line));
    report.reasons.push_back(line == Text::npos ? Text() : piece.substr(line + 2));
  }
  return report;
}

// The date-times of the next few seconds, for names that a run starting now may give.
std::vector<stamp::DateTime> SecondsFromNow(int seconds) {
  const SYSTEMTIME now = UtcNow();
  return LocalSecondsBetween(now, UtcPlus(now, seconds));
}

// --- a job: one row, for one program, on one route --------------------------------------------

struct Item {
  Text path;    // as the program is given it
  Text marked;  // the full path with "|" where the stamp goes; empty: no rename
  Expect expect;
  bool fault;
  DWORD code = 0;  // when refused, the system's error whose reason the report must give
  Item& Because(DWORD error) {
    code = error;
    return *this;
  }
};

struct Hold {
  Text path;
  DWORD share;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

class Job {
 public:
  Job(Program forProgram, Route onRoute, std::string rowName)
      : program(forProgram),
        route(onRoute),
        row(std::move(rowName)),
        installed(ProgramName(forProgram)),
        root(u"faults") {
    in = root / u"in";
    EXPECT_TRUE(MakeExactFolder(in));
    cwd = in;
    // Kestrin stamps the day only, so that a name it will take can be taken beforehand.
    if (program == Program::kKestrin) pattern = u"yyyymmdd";
    if (stamps()) installed.WriteSettings(U8(pattern));
  }
  ~Job() {
    for (Hold& hold : holds) {
      if (hold.handle != INVALID_HANDLE_VALUE) CloseHandle(hold.handle);
    }
    process = driver::Process();  // the program ends before its folders go
    RemoveExact(root.path());
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  bool stamps() const { return program != Program::kOmbrast; }
  bool drop() const { return route == Route::kDrop; }
  std::string label() const {
    return row + " / " + U8(ProgramName(program)) + " / " + (drop() ? "drop" : "command line");
  }

  // The name this program is given for a marked name: the plain name for the stamp programs, the
  // stamped one for Ombrast.
  Text SourceOf(TextView marked) const {
    Text source(marked);
    const std::size_t bar = source.find(u'|');
    if (bar != Text::npos) source.replace(bar, 1, stamps() ? u"" : u"[20030314164208]");
    return source;
  }
  // The names it may end with: the stamp put in (Kestrin: at any second of the run), or taken out.
  std::vector<Text> TargetsOf(TextView marked) const { return TargetsOf(marked, secondsOfRun); }
  std::vector<Text> TargetsOf(TextView marked, const std::vector<stamp::DateTime>& seconds) const {
    std::vector<Text> targets;
    const std::size_t bar = marked.find(u'|');
    const auto with = [&](const Text& stamp) {
      Text target(marked);
      target.replace(bar, 1, stamp);
      targets.push_back(target);
    };
    if (!stamps()) {
      with(u"");
    } else if (program == Program::kDovrel) {
      with(u"[" + stamp::WriteDate(kMarch14, pattern) + u"]");
    } else {
      for (const stamp::DateTime& t : seconds) with(u"[" + stamp::WriteDate(t, pattern) + u"]");
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    return targets;
  }

  // Items of the row. Names are relative to the fixture folder and carry "|" for the stamp.
  Item& Add(const Text& path, const Text& marked, Expect expect, bool fault) {
    items.push_back({path, marked, expect, fault});
    return items.back();
  }
  Item& File(TextView marked, Expect expect = Expect::kRenamed, bool fault = false) {
    const Text path = in + u"\\" + SourceOf(marked);
    EXPECT_TRUE(MakeExactFile(path, "content of " + U8(path))) << U8(path);
    return Add(path, in + u"\\" + Text(marked), expect, fault);
  }
  Item& Folder(TextView marked, Expect expect = Expect::kRenamed, bool fault = false) {
    const Text path = in + u"\\" + SourceOf(marked);
    EXPECT_TRUE(MakeExactFolder(path)) << U8(path);
    EXPECT_TRUE(MakeExactFile(path + u"\\inside.txt", "inside " + U8(path)));
    return Add(path, in + u"\\" + Text(marked), expect, fault);
  }
  // A path that names nothing by the time its turn comes.
  Item& Missing(TextView marked) {
    return Add(in + u"\\" + SourceOf(marked), in + u"\\" + Text(marked), Expect::kRefused, true)
        .Because(ERROR_FILE_NOT_FOUND);
  }
  // The new name is already taken by a file or a folder, in this case or another.
  Item& Taken(TextView marked, bool byFolder, bool otherCase = false) {
    Item& item = File(marked, Expect::kRefused, true);
    // Windows gives "access denied" where a folder holds the name; Wine "already exists".
    if (!byFolder) item.code = ERROR_ALREADY_EXISTS;
    for (Text blocker : TargetsOf(item.marked, SecondsFromNow(600))) {
      if (otherCase) {
        const std::size_t name = stamp::LastPos(blocker, u'\\');
        CharUpperBuffW(reinterpret_cast<wchar_t*>(blocker.data() + name),
                       static_cast<DWORD>(blocker.size() - name));
      }
      if (byFolder) {
        EXPECT_TRUE(MakeExactFolder(blocker));
        EXPECT_TRUE(MakeExactFile(blocker + u"\\theirs.txt", "theirs " + U8(blocker)));
      } else {
        EXPECT_TRUE(MakeExactFile(blocker, "theirs " + U8(blocker)));
      }
    }
    return item;
  }
  // Held open by the test itself while the program runs, with this share mode.
  void HoldOpen(const Item& item, DWORD share) { holds.push_back({item.path, share}); }
  // A file that is not one of the items: it must come through untouched.
  void Bystander(TextView name) {
    EXPECT_TRUE(MakeExactFile(in + u"\\" + Text(name), "bystander " + U8(name)));
  }

  const Program program;
  const Route route;
  const std::string row;
  Installed installed;
  TempFolder root;  // the whole tree that is listed before and after
  Text in;          // the fixture folder
  Text cwd;         // the program's current folder
  Text pattern = u"yyyymmddhhnnss";
  const char16_t* settingsMessage = nullptr;  // the message expected for every path instead
  bool settingsFault = false;
  bool watchDrive = false;  // a drive root is among the items: its names must not change
  std::vector<Item> items;
  std::vector<Hold> holds;

  // The run.
  Tree before;
  std::vector<Text> driveBefore;
  driver::Process process;
  HWND form = nullptr, frame = nullptr;
  bool started = false, done = false, windowShown = false, exited = false;
  bool stayedOpen = false;
  DWORD exitCode = 0;
  std::vector<Box> boxes;
  SYSTEMTIME from{}, to{};  // UTC, read around the run
  std::vector<stamp::DateTime> secondsOfRun;
};

using Row = std::function<void(Job&)>;
using Jobs = std::vector<std::unique_ptr<Job>>;

// --- running the jobs side by side -------------------------------------------------------------

const wchar_t* MainClass(const Job& job) { return job.stamps() ? L"Form1" : L"Ombrast"; }
int FrameId(const Job& job) {
  return job.stamps() ? static_cast<int>(stamp::kForm1Frame)
                      : static_cast<int>(stamp::kOmbrastFrame);
}

std::wstring Argument(const Text& path) {
  // Backslashes before the closing quote are doubled, so that "C:\" stays C:\ .
  std::wstring quoted = L"\"" + Wide(path);
  for (std::size_t i = path.size(); i > 0 && path[i - 1] == u'\\'; --i) quoted += L'\\';
  return quoted + L"\"";
}

std::wstring CommandLine(const Job& job) {
  std::wstring line = Quoted(job.installed.exe());
  for (const Item& item : job.items) line += L" " + Argument(item.path);
  return line;
}

void Prepare(Job& job) {
  for (const Item& item : job.items) {
    if (job.program == Program::kDovrel && ExactExists(item.path)) {
      EXPECT_TRUE(SetMarch14(item.path)) << U8(item.path);
    }
  }
  job.before = TreeOf(job.root.path());
  if (job.watchDrive) job.driveBefore = ExactNames(u"C:");
  for (Hold& hold : job.holds) {
    hold.handle = CreateFileW(stamp::W(Exact(hold.path)), GENERIC_READ, hold.share, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(hold.handle, INVALID_HANDLE_VALUE) << U8(hold.path);
  }
}

bool Start(Job& job, const std::wstring& line) {
  auto started = driver::Start(Wide(job.installed.exe()), line, Wide(job.cwd));
  EXPECT_TRUE(started.has_value()) << job.label() << " " << GetLastError();
  if (!started) return false;
  job.process = std::move(*started);
  job.started = true;
  return true;
}

void Answer(Job& job, const driver::MessageBoxInfo& info) {
  job.boxes.push_back({Narrow(info.title), Narrow(info.text), info.hasIcon});
  driver::PressId(info.hwnd, IDOK);
  for (int i = 0; i < 250 && IsWindow(info.hwnd) && IsWindowVisible(info.hwnd); ++i) Sleep(10);
}

void Finish(Job& job) {
  job.done = true;
  job.stayedOpen = job.process.Running();
  job.to = UtcNow();
}

// One look at a running job: answers a box, or notes that it is done.
void Poll(Job& job) {
  if (auto box = driver::WaitMessageBox(job.process.Id(), 0)) return Answer(job, *box);
  if (!job.drop()) {
    if (HWND window = driver::WaitWindow(job.process.Id(), MainClass(job), nullptr, 0)) {
      job.form = window;
      job.windowShown = true;
      return Finish(job);
    }
    if (auto code = driver::WaitExit(job.process, 0)) {
      job.exited = true;
      job.exitCode = *code;
      return Finish(job);
    }
    return;
  }
  // A drop is handled in one go; back in its own loop with no box up, the window is done.
  if (!driver::WaitIdle(job.form, 30)) return;
  if (auto box = driver::WaitMessageBox(job.process.Id(), 20)) return Answer(job, *box);
  Finish(job);
}

// The screen holds this many program windows side by side: Form1 and Ombrast's window are both
// 318 by 245 pixels at 96 DPI.
constexpr int kWindowWidth = 318, kWindowHeight = 245;
int Columns() { return std::max(1, GetSystemMetrics(SM_CXSCREEN) / kWindowWidth); }
int Cells() { return Columns() * std::max(1, GetSystemMetrics(SM_CYSCREEN) / kWindowHeight); }

// A drop job's steps: its program starts, its window is put in its cell, the drop goes in, the
// drop is handled, and the window is closed again to free the cell.
enum class Step { kWaiting, kStarting, kPlaced, kDelivered, kClosing, kOver };

struct DropSlot {
  Job* job;
  int cell;
  Step step;
};

void DropStep(DropSlot& slot) {
  Job& job = *slot.job;
  switch (slot.step) {
    case Step::kWaiting:
    case Step::kOver:
      return;
    case Step::kStarting: {
      job.form = driver::WaitWindow(job.process.Id(), MainClass(job), nullptr, 0);
      if (!job.form) return;
      job.frame = driver::ControlById(job.form, FrameId(job));
      EXPECT_NE(job.frame, nullptr) << job.label();
      SetWindowPos(job.form, HWND_TOP, (slot.cell % Columns()) * kWindowWidth,
                   (slot.cell / Columns()) * kWindowHeight, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      slot.step = job.frame ? Step::kPlaced : Step::kOver;
      return;
    }
    case Step::kPlaced: {
      // A box of another job may lie over the frame for a moment: the drop waits for it.
      const RECT r = driver::ScreenRect(job.frame);
      if (driver::DropTargetAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}) != job.frame)
        return;
      std::vector<std::wstring> paths;
      for (const Item& item : job.items) paths.push_back(Wide(item.path));
      job.from = UtcNow();
      const driver::Drop drop = driver::DropOn(job.frame, paths);
      EXPECT_NE(drop, driver::Drop::Failed) << job.label();
      if (drop == driver::Drop::Delivered) slot.step = Step::kDelivered;
      if (drop == driver::Drop::Failed) slot.step = Step::kOver;
      return;
    }
    case Step::kDelivered:
      Poll(job);
      if (!job.done) return;
      if (job.process.Running()) driver::Close(job.form);
      slot.step = Step::kClosing;
      return;
    case Step::kClosing:
      if (IsWindow(job.form) && IsWindowVisible(job.form)) return;
      slot.step = Step::kOver;
      return;
  }
}

// Starts command lines, a few dozen at a time, and looks at each running one; true when all are
// done.
bool LineStep(const std::vector<Job*>& lines, std::size_t& next) {
  constexpr std::size_t kAtOnce = 32;
  std::size_t running = 0;
  for (std::size_t i = 0; i < next; ++i) {
    Job& job = *lines[i];
    if (job.done) continue;
    Poll(job);
    if (job.done && job.windowShown) driver::Close(job.form);
    running += job.done ? 0 : 1;
  }
  for (; next < lines.size() && running < kAtOnce; ++next, ++running) {
    lines[next]->from = UtcNow();
    if (!Start(*lines[next], CommandLine(*lines[next]))) lines[next]->done = true;
  }
  return running == 0 && next == lines.size();
}

// Runs every drop job, as many at a time as the screen has cells, with the command lines that
// show no window; then the command lines that show their window (the settings rows), so that no
// window of theirs can lie over a frame while a drop goes in.
void RunJobs(const std::vector<Job*>& drops, const std::vector<Job*>& lines) {
  const ULONGLONG deadline = GetTickCount64() + 240000;
  std::vector<DropSlot> slots;
  for (Job* job : drops) slots.push_back({job, -1, Step::kWaiting});
  std::vector<Job*> quiet, windowed;
  for (Job* job : lines) (job->settingsMessage ? windowed : quiet).push_back(job);
  std::vector<bool> busy(static_cast<std::size_t>(Cells()), false);
  std::size_t nextQuiet = 0, nextWindowed = 0;
  for (bool dropsOver = false;;) {
    if (!dropsOver) {
      dropsOver = true;
      for (DropSlot& slot : slots) {
        if (slot.step == Step::kWaiting) {
          const auto free = std::find(busy.begin(), busy.end(), false);
          if (free == busy.end()) {
            dropsOver = false;
            continue;
          }
          *free = true;
          slot.cell = static_cast<int>(free - busy.begin());
          slot.step =
              Start(*slot.job, Quoted(slot.job->installed.exe())) ? Step::kStarting : Step::kOver;
        }
        DropStep(slot);
        if (slot.step == Step::kOver && slot.cell >= 0) {
          busy[static_cast<std::size_t>(slot.cell)] = false;
          slot.cell = -1;
        }
        dropsOver = dropsOver && slot.step == Step::kOver;
      }
    }
    const bool quietOver = LineStep(quiet, nextQuiet);
    if (dropsOver && quietOver && LineStep(windowed, nextWindowed)) return;
    if (GetTickCount64() > deadline) {
      ADD_FAILURE() << "the jobs did not finish in time";
      return;
    }
    Sleep(5);
  }
}

// --- the invariant -----------------------------------------------------------------------------

bool Below(const Text& path, const Text& root) {
  return path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == u'\\';
}

// The tree the run should leave: the one before, with each renamed item (and all it holds) under
// its new name.
void MoveInTree(Tree& tree, const Text& from, const Text& to) {
  Tree moved;
  for (auto it = tree.begin(); it != tree.end();) {
    if (it->first == from || it->first.starts_with(from + u"\\")) {
      moved[to + it->first.substr(from.size())] = it->second;
      it = tree.erase(it);
    } else {
      ++it;
    }
  }
  tree.merge(moved);
}

void CheckInvariant(Job& job) {
  SCOPED_TRACE(job.label());
  ++figures.rows;
  figures.faults += job.settingsFault ? 1 : 0;
  job.secondsOfRun = LocalSecondsBetween(job.from, job.to);
  const Text& root = job.root.path();
  const auto relative = [&](const Text& path) { return path.substr(root.size() + 1); };
  const Tree after = TreeOf(root);

  // Each item: renamed exactly as expected, or unchanged.
  Tree expected = job.before;
  std::vector<const Item*> unchanged;
  for (const Item& item : job.items) {
    ++figures.items;
    figures.faults += item.fault ? 1 : 0;
    std::optional<Text> renamedTo;
    if (Below(item.path, root) && job.before.count(relative(item.path)) && !item.marked.empty()) {
      for (const Text& target : job.TargetsOf(item.marked)) {
        if (Below(target, root) && after.count(relative(target)) &&
            !job.before.count(relative(target)) && !after.count(relative(item.path))) {
          renamedTo = target;
        }
      }
    }
    if (renamedTo) {
      MoveInTree(expected, relative(item.path), relative(*renamedTo));
      if (item.expect == Expect::kRefused) ADD_FAILURE() << "renamed: " << U8(item.path);
    } else {
      unchanged.push_back(&item);
      if (item.expect == Expect::kRenamed) ADD_FAILURE() << "not renamed: " << U8(item.path);
    }
  }

  // Nothing else changed anywhere in the tree: every entry is where the renames put it.
  std::size_t lost = 0;
  for (const auto& [path, entry] : expected) {
    const auto found = after.find(path);
    if (found == after.end() || !(found->second == entry)) {
      ++lost;
      ADD_FAILURE() << "lost, changed or moved: " << U8(path);
    }
  }
  for (const auto& [path, entry] : after) {
    if (!expected.count(path)) {
      ++lost;
      ADD_FAILURE() << "appeared: " << U8(path);
    }
  }
  // And the same as a count of contents, which a swap or an overwrite could not pass either.
  std::multiset<std::string> contentsBefore, contentsAfter;
  for (const auto& [path, entry] : job.before)
    if (!entry.folder) contentsBefore.insert(entry.content);
  for (const auto& [path, entry] : after)
    if (!entry.folder) contentsAfter.insert(entry.content);
  EXPECT_EQ(contentsBefore, contentsAfter);
  if (job.watchDrive) {
    EXPECT_EQ(ExactNames(u"C:"), job.driveBefore);
  }
  figures.lost += lost;

  // Each unchanged item was reported, and only those.
  std::vector<const Item*> unreported;
  std::optional<Report> report;
  std::size_t settingsBoxes = 0;
  for (std::size_t i = 0; i < job.boxes.size(); ++i) {
    const Box& box = job.boxes[i];
    if (job.settingsMessage && box.text == job.settingsMessage) {
      EXPECT_EQ(box.title, ProgramName(job.program));
      ++settingsBoxes;
    } else if (box.text.starts_with(texts::kRenameFailed)) {
      EXPECT_FALSE(report.has_value()) << "a second failure report";
      EXPECT_EQ(i + 1, job.boxes.size()) << "the report comes when the batch ends";
      EXPECT_EQ(box.title, ProgramName(job.program));
      EXPECT_TRUE(box.icon);
      report = ParseReport(box.text);
      EXPECT_TRUE(report->wellFormed) << U8(box.text);
    } else if (job.program != Program::kOmbrast || box.text != texts::kNoDate) {
      ADD_FAILURE() << "unexpected box " << U8(box.title) << ": " << U8(box.text);
    }
  }
  std::vector<Text> listed = report ? report->listed : std::vector<Text>();
  for (const Item& item : job.items) {
    if (!report || item.code == 0) continue;
    const auto at = std::find(report->listed.begin(), report->listed.end(), item.path);
    if (at == report->listed.end()) continue;
    EXPECT_EQ(U8(report->reasons[static_cast<std::size_t>(at - report->listed.begin())]),
              U8(stamp::ErrorText(item.code)))
        << U8(item.path);
  }
  std::vector<Text> noDate;
  for (const Box& box : job.boxes)
    if (box.text == texts::kNoDate) noDate.push_back(box.title);
  for (const Item* item : unchanged) {
    if (job.settingsMessage) continue;
    if (auto at = std::find(listed.begin(), listed.end(), item->path); at != listed.end()) {
      listed.erase(at);
    } else if (auto box = std::find(noDate.begin(), noDate.end(), Text(stamp::NameOf(item->path)));
               box != noDate.end()) {
      noDate.erase(box);
    } else {
      unreported.push_back(item);
    }
  }
  for (const Text& path : listed) ADD_FAILURE() << "reported but not unchanged: " << U8(path);
  for (const Text& title : noDate)
    ADD_FAILURE() << "no-date box for no unchanged item: " << U8(title);
  // Past the first twenty, the report counts the rest.
  const std::size_t counted = report ? report->unlisted : 0;
  if (counted > 0) {
    EXPECT_EQ(report->listed.size(), stamp::kReportedFailures);
  }
  EXPECT_EQ(unreported.size(), counted);
  if (unreported.size() != counted) {
    for (const Item* item : unreported)
      ADD_FAILURE() << "unchanged and not reported: " << U8(item->path);
  }

  if (job.settingsMessage) {
    EXPECT_TRUE(unchanged.size() == job.items.size()) << "renamed despite the settings message";
    EXPECT_EQ(settingsBoxes, job.drop() ? job.items.size() : 1u);
    EXPECT_FALSE(report.has_value());
    if (!job.drop()) {
      EXPECT_TRUE(job.windowShown) << "the command line shows the window";
    }
  } else if (!job.drop()) {
    EXPECT_TRUE(job.exited);
    EXPECT_EQ(job.exitCode != 0, !unchanged.empty()) << "exit code " << job.exitCode;
  }
  if (job.drop()) {
    EXPECT_TRUE(job.stayedOpen) << "the window stays open";
  }
}

// Builds a job for each program and route the row is for, runs them all and checks each.
struct TableRow {
  std::string name;
  Row setup;
  std::vector<Program> programs;
  std::vector<Route> routes;
};

void RunTable(const std::vector<TableRow>& rows) {
  Jobs jobs;
  for (const TableRow& row : rows) {
    for (Program program : row.programs) {
      for (Route route : row.routes) {
        jobs.push_back(std::make_unique<Job>(program, route, row.name));
        row.setup(*jobs.back());
        Prepare(*jobs.back());
      }
    }
  }
  std::vector<Job*> drops, lines;
  for (auto& job : jobs) (job->drop() ? drops : lines).push_back(job.get());
  RunJobs(drops, lines);
  // Each window was closed as a user closes it, so that no program ends with its windows killed
  // under the tests that follow.
  for (auto& job : jobs) {
    if (job->form && job->process.Running()) {
      EXPECT_TRUE(driver::WaitExit(job->process, 10000).has_value()) << job->label();
    }
  }
  for (auto& job : jobs) {
    for (Hold& hold : job->holds) {
      if (hold.handle != INVALID_HANDLE_VALUE) CloseHandle(hold.handle);
      hold.handle = INVALID_HANDLE_VALUE;
    }
    CheckInvariant(*job);
  }
}

// --- the rows: the items' own faults ---------------------------------------------------------

void TakenNames(Job& job) {
  job.File(u"first|.txt");
  job.Taken(u"by a file|.txt", false);
  job.Taken(u"by a folder|.txt", true);
  job.Taken(u"by another case|.txt", false, true);
  job.File(u"last|.txt");
}

void InUse(Job& job) {
  job.File(u"before|.txt");
  job.HoldOpen(
      job.File(u"open for reading|.txt", Expect::kRefused, true).Because(ERROR_SHARING_VIOLATION),
      FILE_SHARE_READ | FILE_SHARE_WRITE);
  job.HoldOpen(job.Folder(u"open folder|", Expect::kRefused, true).Because(ERROR_SHARING_VIOLATION),
               FILE_SHARE_READ | FILE_SHARE_WRITE);
  job.File(u"after|.txt");
}

void Vanished(Job& job) {
  job.File(u"a|.txt");
  job.Missing(u"gone|.txt");
  job.File(u"b|.txt");
  job.Missing(u"no such folder\\c|.txt").Because(ERROR_PATH_NOT_FOUND);
  job.File(u"d|.txt");
}

// Root may do what the rights of a folder forbid others; what stops a rename under Wine is a
// handle that does not share deletion, and a folder that is a process's current folder.
void Denied(Job& job) {
  job.HoldOpen(
      job.File(u"shared with nobody|.txt", Expect::kRefused, true).Because(ERROR_SHARING_VIOLATION),
      0);
  job.cwd =
      job.Folder(u"current folder|", Expect::kRefused, true).Because(ERROR_SHARING_VIOLATION).path;
  // Read-only items are renamed on Windows and under Wine alike.
  for (const Text& path : {job.File(u"read-only|.txt", Expect::kRenamed, true).path,
                           job.Folder(u"read-only folder|", Expect::kRenamed, true).path}) {
    const DWORD attributes = GetFileAttributesW(stamp::W(Exact(path)));
    EXPECT_TRUE(SetFileAttributesW(stamp::W(Exact(path)), attributes | FILE_ATTRIBUTE_READONLY));
  }
  job.File(u"plain|.txt");
}

void LongNames(Job& job) {
  // 255 characters with the stamp: the longest name a folder can hold.
  job.File(Text(235, u'n') + u"|.txt");
  if (job.stamps()) {
    job.File(Text(245, u'm') + u"|.txt", Expect::kRefused, true)
        .Because(ERROR_FILENAME_EXCED_RANGE);
    job.Folder(Text(250, u'f') + u"|", Expect::kRefused, true).Because(ERROR_FILENAME_EXCED_RANGE);
  }
  job.File(u"short|.txt");
}

void BeyondTheOldLimit(Job& job) {
  const Text deep = Text(120, u'a') + u"\\" + Text(120, u'b');
  MakeExactFolder(job.in + u"\\" + Text(120, u'a'));
  MakeExactFolder(job.in + u"\\" + deep);
  job.File(deep + u"\\long name|.txt");
  job.Taken(deep + u"\\taken|.txt", false);
  job.Missing(deep + u"\\missing|.txt");
  job.Folder(deep + u"\\deep folder|");
}

void BeyondTheAnsiCodePage(Job& job) {
  job.File(u"café résumé naïve|.txt");
  job.File(u"smile 😀 ☃|.txt");
  job.File(u"e\u0301\u0301 o\u0308 combining|.txt");
  job.File(u"שלום עולם|.txt");
  job.File(u"مرحبا بالعالم|.txt");
  job.Folder(u"Ωmega folder ✓|");
  job.Taken(u"taken 😀 שלום|.txt", false);
}

// Names that end in a dot or a space, and beside each the item that the system's trimmed form
// of its name would address: the one named must be the one renamed.
void TrailingDotsAndSpaces(Job& job) {
  for (const char16_t* marked :
       {u"dot.txt|.", u"space|.txt ", u"dots and space. |.", u"folder. |"}) {
    const Text source = job.SourceOf(marked);
    Text trimmed = source;
    while (!trimmed.empty() && (trimmed.back() == u'.' || trimmed.back() == u' '))
      trimmed.pop_back();
    if (trimmed != source) job.Bystander(trimmed);
    if (Text(marked).ends_with(u"|")) {
      job.Folder(marked, Expect::kRenamed, true);
    } else {
      job.File(marked, Expect::kRenamed, true);
    }
  }
  // A file in a folder whose name ends in a dot, beside a folder of the trimmed name.
  MakeExactFolder(job.in + u"\\sub.");
  MakeExactFolder(job.in + u"\\sub");
  job.Bystander(u"sub\\" + job.SourceOf(u"in|.txt"));
  job.File(u"sub.\\in|.txt", Expect::kRenamed, true);
}

void BracketsInFolders(Job& job) {
  MakeExactFolder(job.in + u"\\old[2001]");
  job.File(u"old[2001]\\notes|.txt");
  job.Folder(u"photos[1]|");
  if (!job.stamps()) {
    // A name without a stamp of its own is reported, whatever its folder holds in brackets.
    job.Add(job.in + u"\\old[2001]\\" + Text(u"plain.txt"), u"", Expect::kRefused, true);
    MakeExactFile(job.in + u"\\old[2001]\\plain.txt", "plain");
  }
}

void DeviceNames(Job& job) {
  for (const char16_t* marked : {u"CON|", u"NUL|", u"COM1|", u"aux|.txt"}) {
    job.File(marked, Expect::kEither, true);
  }
  job.File(u"ordinary|.txt");
}

void DriveRoot(Job& job) {
  job.watchDrive = true;
  job.File(u"a|.txt");
  job.Add(u"C:\\", u"", Expect::kRefused, true).Because(ERROR_INVALID_NAME);
  // A drive alone names the program's current folder on it: here the fixture folder.
  job.Add(u"C:", u"", Expect::kRefused, true).Because(ERROR_INVALID_NAME);
  job.File(u"b|.txt");
}

void DottedFolders(Job& job) {
  job.Folder(u"v1.2.3|");
  MakeExactFolder(job.in + u"\\pkg.d");
  job.File(u"pkg.d\\README|");
  job.File(u"pkg.d\\archive.tar|.gz");
}

// One drop of a thousand paths, one in forty failing: the report lists twenty and counts the rest.
void Thousand(Job& job) {
  for (int i = 1; i <= 1000; ++i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"f%04d|.txt", i);
    const Text marked = Narrow(name);
    if (i % 40 != 0) {
      job.File(marked);
    } else if (i % 80 == 0) {
      job.Missing(marked);
    } else {
      job.Taken(marked, false);
    }
  }
}

// A command line near its limit of 32,767 characters: long quoted paths beyond the old limit.
void LongCommandLine(Job& job) {
  const Text folder = Text(150, u'd');
  MakeExactFolder(job.in + u"\\" + folder);
  for (int i = 1;; ++i) {
    wchar_t name[128];
    std::swprintf(name, 128, L"\\%03d %ls|.txt", i, std::wstring(80, L'p').c_str());
    const Text marked = folder + Narrow(name);
    if (CommandLine(job).size() + 1 + Argument(job.in + u"\\" + job.SourceOf(marked)).size() >
        32766) {
      break;
    }
    if (i % 50 == 0) {
      job.Missing(marked);
    } else if (i % 50 == 25) {
      job.Taken(marked, false);
    } else {
      job.File(marked);
    }
  }
  EXPECT_GT(CommandLine(job).size(), 32000u);
  EXPECT_LT(CommandLine(job).size(), 32767u);
}

TEST(Faults, TheItemsOwnFaults) {
  const std::vector<Program> all(std::begin(kAllPrograms), std::end(kAllPrograms));
  const std::vector<Route> both(std::begin(kBothRoutes), std::end(kBothRoutes));
  RunTable({
      {"new name taken", TakenNames, all, both},
      {"item in use", InUse, all, both},
      {"path gone before its turn", Vanished, all, both},
      {"access denied", Denied, all, both},
      {"names near 255", LongNames, all, both},
      {"paths beyond 260", BeyondTheOldLimit, all, both},
      {"beyond the ANSI code page", BeyondTheAnsiCodePage, all, both},
      {"trailing dots and spaces", TrailingDotsAndSpaces, all, both},
      {"brackets in folder names", BracketsInFolders, all, both},
      {"reserved device names", DeviceNames, all, both},
      {"drive root", DriveRoot, all, both},
      {"dotted folders", DottedFolders, all, both},
      {"a thousand paths in one drop", Thousand, all, {Route::kDrop}},
      {"command line near 32767", LongCommandLine, all, {Route::kCommandLine}},
  });
}

// --- the rows: the settings file ------------------------------------------------------------

std::string Utf16(TextView text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Two items; the settings row decides whether they take its pattern's stamp or stay.
void TwoItems(Job& job, Expect expect = Expect::kRenamed) {
  job.File(u"a|.txt", expect, expect != Expect::kRenamed);
  job.File(u"b|.txt", expect, expect != Expect::kRenamed);
}

void Settings(Job& job, const std::string& bytes, TextView pattern) {
  job.installed.WriteSettings(bytes);
  job.pattern = Text(pattern);
  TwoItems(job);
}

void Refused(Job& job, const char16_t* message) {
  job.settingsMessage = message;
  job.settingsFault = true;
  TwoItems(job, Expect::kRefused);
}

void RefusedSettings(Job& job, const std::string& bytes, const char16_t* message) {
  job.installed.WriteSettings(bytes);
  Refused(job, message);
}

// One item is enough where only the pattern differs from row to row.
void RefusedPattern(Job& job, const std::string& bytes) {
  job.installed.WriteSettings(bytes);
  job.settingsMessage = texts::kSettingsForbidden;
  job.settingsFault = true;
  job.File(u"a|.txt", Expect::kRefused, true);
}

struct SettingsCase {
  const char* name;
  void (*setup)(Job&);
};

const SettingsCase kSettingsCases[] = {
    {"settings missing",
     [](Job& job) {
       RemoveTree(job.installed.settingsPath());
       Refused(job, texts::kSettingsMissing);
     }},
    {"settings a folder",
     [](Job& job) {
       RemoveTree(job.installed.settingsPath());
       MakeFolder(job.installed.settingsPath());
       Refused(job, texts::kSettingsMissing);
     }},
    {"settings held open by another",
     [](Job& job) {
       job.holds.push_back({job.installed.settingsPath(), 0});
       Refused(job, texts::kSettingsMissing);
     }},
    {"settings empty", [](Job& job) { Settings(job, "", texts::kPattern2); }},
    {"settings UTF-8, LF",
     [](Job& job) { Settings(job, stamp::ToUtf8(texts::kPattern1) + "\n", texts::kPattern1); }},
    {"settings UTF-8 with BOM, CRLF",
     [](Job& job) {
       Settings(job, "\xEF\xBB\xBF" + stamp::ToUtf8(texts::kPattern2) + "\r\n", texts::kPattern2);
     }},
    {"settings UTF-16 LE, CRLF",
     [](Job& job) {
       Settings(job, Utf16(Text(texts::kPattern4) + u"\r\n", false), texts::kPattern4);
     }},
    {"settings UTF-16 BE",
     [](Job& job) { Settings(job, Utf16(texts::kPattern1, true), texts::kPattern1); }},
    // Not UTF-8, so read in code page 932: "yyyy年mm月".
    {"settings code page 932",
     [](Job& job) { Settings(job, "yyyy\x94\x4Emm\x8C\x8E", u"yyyy年mm月"); }},
    {"settings neither UTF-8 nor 932",
     [](Job& job) { RefusedSettings(job, "yyyymm\x82", texts::kSettingsMissing); }},
    {"settings UTF-16 of odd length",
     [](Job& job) {
       RefusedSettings(job, std::string("\xFF\xFEy\0y", 5), texts::kSettingsMissing);
     }},
    {"settings UTF-16 lone surrogate",
     [](Job& job) {
       RefusedSettings(job, std::string("\xFF\xFEy\0\x00\xD8", 6), texts::kSettingsMissing);
     }},
    // A megabyte of pattern: the stamp makes every name too long, so every path is reported.
    {"settings a megabyte",
     [](Job& job) {
       job.installed.WriteSettings(std::string(1 << 20, 'x'));
       job.pattern = Text(1 << 20, u'x');
       job.settingsFault = true;
       TwoItems(job, Expect::kRefused);
       for (Item& item : job.items) item.Because(ERROR_FILENAME_EXCED_RANGE);
     }},
};

// Each character that a name cannot hold, and control characters (C0, DEL, C1 as UTF-8).
const struct {
  const char* label;
  const char* bytes;
} kForbidden[] = {
    {"<", "<"},
    {">", ">"},
    {":", ":"},
    {"\"", "\""},
    {"/", "/"},
    {"\\", "\\"},
    {"|", "|"},
    {"?", "?"},
    {"*", "*"},
    {"TAB", "\t"},
    {"U+0001", "\x01"},
    {"U+001F", "\x1F"},
    {"DEL", "\x7F"},
    {"U+0085", "\xC2\x85"},
    {"CRLF CRLF", "\r\n\r\n"},
};

TEST(Faults, TheSettingsFile) {
  std::vector<TableRow> rows;
  const std::vector<Program> stampers(std::begin(kStampPrograms), std::end(kStampPrograms));
  const std::vector<Route> both(std::begin(kBothRoutes), std::end(kBothRoutes));
  for (const SettingsCase& c : kSettingsCases) rows.push_back({c.name, c.setup, stampers, both});
  for (const auto& character : kForbidden) {
    const std::string bytes = character.bytes;
    rows.push_back({std::string("settings forbidden ") + character.label,
                    [bytes](Job& job) { RefusedPattern(job, "yyyy" + bytes + "mm"); }, stampers,
                    both});
  }
  RunTable(rows);
}

// --- Save in the settings window -----------------------------------------------------------------
// A settings file that Save may not replace: the message names the file and the reason, the window
// stays open and the old file is kept as it was.

TEST(Faults, SaveThatMayNotReplaceTheSettingsFile) {
  struct SaveJob {
    Program program = Program::kDovrel;
    bool folder = false;
    std::unique_ptr<Installed> installed;
    Tree before;
    driver::Process process;
    HWND form2 = nullptr;
    std::vector<Box> boxes;
  };
  std::vector<SaveJob> jobs;
  for (Program program : kStampPrograms) {
    for (bool folder : {false, true}) {
      SaveJob& job = jobs.emplace_back();
      job.program = program;
      job.folder = folder;
      job.installed = std::make_unique<Installed>(ProgramName(program));
      const Text settings = job.installed->settingsPath();
      if (folder) {
        MakeFolder(settings);
        MakeFile(settings + u"\\kept.txt", "kept");
      } else {
        job.installed->WriteSettings("yyyymmddhhnnss");
        EXPECT_TRUE(SetFileAttributesW(stamp::W(settings), FILE_ATTRIBUTE_READONLY));
      }
      job.before = TreeOf(job.installed->folder().path());
    }
  }
  for (SaveJob& job : jobs) {
    auto started = driver::Start(Wide(job.installed->exe()), Quoted(job.installed->exe()), L"");
    ASSERT_TRUE(started.has_value());
    job.process = std::move(*started);
  }
  for (SaveJob& job : jobs) {
    HWND form1 = driver::WaitWindow(job.process.Id(), L"Form1", nullptr, 10000);
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(driver::Click(driver::ControlById(form1, stamp::kForm1Settings)));
    job.form2 = driver::WaitWindow(job.process.Id(), L"Form2", nullptr, 10000);
    ASSERT_NE(job.form2, nullptr);
    ASSERT_TRUE(driver::SelectListItem(driver::ControlById(job.form2, stamp::kForm2List), 3));
    driver::WaitIdle(job.form2, 5000);
    ASSERT_TRUE(driver::Click(driver::ControlById(job.form2, stamp::kForm2Save)));
  }
  // Every box of every program is answered as it comes; a program is done once its settings
  // window is idle again with no box up.
  std::vector<bool> done(jobs.size(), false);
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (std::count(done.begin(), done.end(), false) > 0 && GetTickCount64() < deadline) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      SaveJob& job = jobs[i];
      if (done[i]) continue;
      if (auto box = driver::WaitMessageBox(job.process.Id(), 0)) {
        job.boxes.push_back({Narrow(box->title), Narrow(box->text), box->hasIcon});
        driver::PressId(box->hwnd, IDOK);
        for (int k = 0; k < 250 && IsWindow(box->hwnd) && IsWindowVisible(box->hwnd); ++k)
          Sleep(10);
      } else if (!job.process.Running() || (driver::WaitIdle(job.form2, 30) &&
                                            !driver::WaitMessageBox(job.process.Id(), 20))) {
        done[i] = true;
      }
    }
  }
  for (SaveJob& job : jobs) {
    SCOPED_TRACE(std::string(U8(ProgramName(job.program))) +
                 (job.folder ? " / a folder" : " / read-only"));
    ++figures.rows;
    ++figures.faults;
    ++figures.items;
    const Text settings = job.installed->settingsPath();
    EXPECT_EQ(job.boxes.size(), 1u);
    for (const Box& box : job.boxes) {
      EXPECT_EQ(box.title, ProgramName(job.program));
      const Text head = Text(texts::kSaveFailed) + u"\r\n" + settings + u"\r\n";
      EXPECT_TRUE(box.text.starts_with(head)) << U8(box.text);
      EXPECT_GT(box.text.size(), head.size()) << "the reason follows the path";
    }
    EXPECT_TRUE(job.process.Running());
    EXPECT_TRUE(IsWindow(job.form2) && IsWindowVisible(job.form2))
        << "the settings window stays open";
    const Tree after = TreeOf(job.installed->folder().path());
    std::size_t lost = 0;
    for (const auto& [path, entry] : job.before)
      lost += after.count(path) && after.at(path) == entry ? 0 : 1;
    for (const auto& [path, entry] : after) lost += job.before.count(path) ? 0 : 1;
    EXPECT_EQ(lost, 0u) << "the old settings are kept, and no half-written file is left";
    figures.lost += lost;
    if (!job.folder) {
      EXPECT_NE(GetFileAttributesW(stamp::W(settings)) & FILE_ATTRIBUTE_READONLY, 0u);
    }
  }
  // The windows are closed as a user closes them, all programs at once.
  for (SaveJob& job : jobs) {
    if (job.process.Running() && IsWindow(job.form2)) driver::Close(job.form2);
  }
  for (SaveJob& job : jobs) {
    for (int i = 0; i < 500 && IsWindow(job.form2); ++i) Sleep(10);
    if (HWND form1 = driver::WaitWindow(job.process.Id(), L"Form1", nullptr, 0))
      driver::Close(form1);
  }
  for (SaveJob& job : jobs) EXPECT_TRUE(driver::WaitExit(job.process, 10000).has_value());
}

}  // namespace
}  // namespace e2e
