// Running the fault table: the jobs side by side, then the invariant on each.
#include "fault_table_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <set>

#include "declared_programs.h"
#include "window/removal_form.h"
#include "core/batch.h"
#include "core/decimal.h"
#include "win/error_text_win.h"
#include "core/texts.h"
#include "core/utf.h"
#include "window/stamp_forms.h"
#include "../shared/clock_win.h"

namespace e2e {

using namespace stamp::testing_win;
namespace texts = stamp::texts;

bool Job::stamps() const { return Declared(program).stamps; }

Figures figures;

namespace {

class PrintFigures : public testing::Environment {
 public:
  void TearDown() override {
    if (figures.rows == 0) return;
    std::printf(
        "[ FAULTS   ] rows run: %zu, faults injected: %zu, items checked: %zu, "
        "items lost or misplaced: %zu, names created ending in a space or dot: %zu\n",
        figures.rows, figures.faults, figures.items, figures.lost, figures.trailing);
  }
};
testing::Environment* const kPrintFigures = testing::AddGlobalTestEnvironment(new PrintFigures);

// 14 March 2003, 16:42:08 in the suite's zone: the stamp of the modification time for every item
// here (none holds a capture time).
bool SetMarch14(const Text& path) { return SetModified(path, 2003, 3, 14, 15, 42, 8); }
constexpr stamp::DateTime kMarch14{2003, 3, 14, 16, 42, 8};

void ListInto(const Text& root, const Text& below, Tree& tree) {
  for (const Text& name : NamesIn(below.empty() ? root : root + u"\\" + below)) {
    const Text relative = below.empty() ? name : below + u"\\" + name;
    const Text full = root + u"\\" + relative;
    const DWORD attributes = GetFileAttributesW(stamp::W(Exact(full)));
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    tree[relative] = {folder, folder ? std::string() : ContentOf(full)};
    if (folder) ListInto(root, relative, tree);
  }
}

// The date-times of the next few seconds, for names that a run starting now may give.
std::vector<stamp::DateTime> SecondsFromNow(int seconds) {
  const SYSTEMTIME now = UtcNow();
  return LocalSecondsBetween(now, UtcPlus(now, seconds));
}

}  // namespace

std::string U8(TextView text) { return stamp::ToUtf8(text); }

Tree TreeOf(const Text& root) {
  Tree tree;
  ListInto(root, u"", tree);
  return tree;
}

// --- a job -------------------------------------------------------------------------------------

Job::Job(Program forProgram, Route onRoute, std::string rowName)
    : program(forProgram),
      route(onRoute),
      row(std::move(rowName)),
      installed(ProgramName(forProgram)),
      root(u"faults") {
  in = root / u"in";
  EXPECT_FALSE(MakeFolder(in).empty());
  cwd = in;
  // The clock is stamped to the day only, so that a name it will take can be taken beforehand.
  if (StampedTimeOf(program) == StampedTime::kClock) pattern = u"yyyymmdd";
  if (stamps()) installed.WriteSettings(U8(pattern));
}

Job::~Job() {
  for (Hold& hold : holds) {
    if (hold.handle != INVALID_HANDLE_VALUE) CloseHandle(hold.handle);
  }
}

std::string Job::label() const {
  return row + " / " + U8(ProgramName(program)) + " / " + (drop() ? "drop" : "command line");
}

Text Job::SourceOf(TextView marked) const {
  Text source(marked);
  const std::size_t bar = source.find(u'|');
  if (bar != Text::npos) source.replace(bar, 1, stamps() ? u"" : u"[20030314164208]");
  return source;
}

std::vector<Text> Job::TargetsOf(const Item& item,
                                 const std::vector<stamp::DateTime>& seconds) const {
  const Text& marked = item.marked;
  std::vector<Text> targets;
  const std::size_t bar = marked.find(u'|');
  const auto with = [&](const Text& stamp) {
    Text target(marked);
    target.replace(bar, 1, stamp);
    while (target.ends_with(u' ') || target.ends_with(u'.')) target.pop_back();
    targets.push_back(target);
  };
  if (!stamps()) {
    with(u"");
  } else if (StampsOwnTime(program)) {
    if (item.time) with(u"[" + stamp::WriteDate(*item.time, pattern) + u"]");
  } else {
    for (const stamp::DateTime& t : seconds) with(u"[" + stamp::WriteDate(t, pattern) + u"]");
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  return targets;
}

void Job::SettleTime(Item& item) const {
  if (StampedTimeOf(program) == StampedTime::kLastWrite && Exists(item.path)) {
    EXPECT_TRUE(SetMarch14(item.path)) << U8(item.path);
  }
  item.time = OwnTimeOf(program, item.path);
  if (StampedTimeOf(program) == StampedTime::kLastWrite && item.time) {
    EXPECT_EQ(U8(stamp::WriteDate(*item.time, u"yyyymmddhhnnss")),
              U8(stamp::WriteDate(kMarch14, u"yyyymmddhhnnss")))
        << U8(item.path);
  }
}

Item& Job::Add(const Text& path, const Text& marked, Expect expect, bool fault) {
  items.push_back({path, marked, expect, fault, 0, Text(), std::nullopt});
  return items.back();
}

Item& Job::File(TextView marked, Expect expect, bool fault) {
  const Text path = in + u"\\" + SourceOf(marked);
  EXPECT_FALSE(MakeFile(path, "content of " + U8(path)).empty()) << U8(path);
  return Add(path, in + u"\\" + Text(marked), expect, fault);
}

Item& Job::Folder(TextView marked, Expect expect, bool fault) {
  const Text path = in + u"\\" + SourceOf(marked);
  EXPECT_FALSE(MakeFolder(path).empty()) << U8(path);
  EXPECT_FALSE(MakeFile(path + u"\\inside.txt", "inside " + U8(path)).empty());
  return Add(path, in + u"\\" + Text(marked), expect, fault);
}

Item& Job::Missing(TextView marked) {
  return Add(in + u"\\" + SourceOf(marked), in + u"\\" + Text(marked), Expect::kRefused, true)
      .Because(ERROR_FILE_NOT_FOUND);
}

Item& Job::Link(TextView marked, const std::string& target) {
  const Text path = in + u"\\" + SourceOf(marked);
  links.push_back(std::make_unique<stamp::testing_win::UnixLink>(path, target));
  EXPECT_TRUE(links.back()->made()) << U8(path);
  return Add(path, in + u"\\" + Text(marked), Expect::kRefused, true);
}

Item& Job::Taken(TextView marked, bool byFolder, bool otherCase) {
  Item& item = File(marked, Expect::kRefused, true);
  // Windows gives "access denied" where a folder holds the name; Wine "already exists".
  if (!byFolder) item.code = ERROR_ALREADY_EXISTS;
  SettleTime(item);
  for (Text blocker : TargetsOf(item, SecondsFromNow(600))) {
    if (otherCase) {
      const std::size_t name = stamp::LastPos(blocker, u'\\');
      CharUpperBuffW(reinterpret_cast<wchar_t*>(blocker.data() + name),
                     static_cast<DWORD>(blocker.size() - name));
    }
    if (byFolder) {
      EXPECT_FALSE(MakeFolder(blocker).empty());
      EXPECT_FALSE(MakeFile(blocker + u"\\theirs.txt", "theirs " + U8(blocker)).empty());
    } else {
      EXPECT_FALSE(MakeFile(blocker, "theirs " + U8(blocker)).empty());
    }
  }
  return item;
}

void Job::Bystander(TextView name) {
  EXPECT_FALSE(MakeFile(in + u"\\" + Text(name), "bystander " + U8(name)).empty());
}

std::wstring Argument(const Text& path) {
  // Backslashes before the closing quote are doubled, so that "C:\" stays C:\ .
  std::wstring quoted = L"\"" + Wide(path);
  for (std::size_t i = path.size(); i > 0 && path[i - 1] == u'\\'; --i) quoted += L'\\';
  return quoted + L"\"";
}

std::wstring CommandLine(const Job& job) {
  std::wstring line = Quoted(job.installed.exe());
  for (const Item& item : job.items) line += L" " + Argument(item.Given());
  return line;
}

// --- running the jobs side by side -------------------------------------------------------------

namespace {

const wchar_t* MainClass(const Job& job) { return e2e::MainClass(job.program); }
int FrameId(const Job& job) { return e2e::FrameId(job.program); }

void Prepare(Job& job) {
  for (Item& item : job.items) job.SettleTime(item);
  job.run.before = TreeOf(job.root.path());
  if (job.watchDrive) job.run.driveBefore = NamesIn(u"C:");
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
  job.run.process = std::move(*started);
  job.run.started = true;
  return true;
}

void Finish(Run& run) {
  run.done = true;
  run.stayedOpen = run.process.Running();
  run.to = UtcNow();
}

// One look at a running job: answers a box, or notes that it is done.
void Poll(Job& job) {
  Run& run = job.run;
  if (auto box = driver::WaitMessageBox(run.process.Id(), 0)) {
    run.boxes.push_back(AnswerWhole(*box));
    return;
  }
  if (!job.drop()) {
    if (HWND window = driver::WaitWindow(run.process.Id(), MainClass(job), nullptr, 0)) {
      run.form = window;
      run.windowShown = true;
      return Finish(run);
    }
    if (auto code = driver::WaitExit(run.process, 0)) {
      run.exited = true;
      run.exitCode = *code;
      return Finish(run);
    }
    return;
  }
  // Back in its own loop with no box up and no batch running or waiting, the window is done: a
  // batch cannot end while its box waits for an answer.
  if (!driver::WaitIdle(run.form, 30)) return;
  if (auto box = driver::WaitMessageBox(run.process.Id(), 20)) {
    run.boxes.push_back(AnswerWhole(*box));
    return;
  }
  if (driver::BatchRunning(run.form)) return;
  Finish(run);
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
  Run& run = job.run;
  switch (slot.step) {
    case Step::kWaiting:
    case Step::kOver:
      return;
    case Step::kStarting: {
      run.form = driver::WaitWindow(run.process.Id(), MainClass(job), nullptr, 0);
      if (!run.form) return;
      run.frame = driver::ControlById(run.form, FrameId(job));
      EXPECT_NE(run.frame, nullptr) << job.label();
      SetWindowPos(run.form, HWND_TOP, (slot.cell % Columns()) * kWindowWidth,
                   (slot.cell / Columns()) * kWindowHeight, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      slot.step = run.frame ? Step::kPlaced : Step::kOver;
      return;
    }
    case Step::kPlaced: {
      // A box of another job may lie over the frame for a moment: the drop waits for it. Then
      // the drop goes to this frame, not to what lies at the point by then: another job's new
      // window, not yet moved to its cell, may cover it in between.
      const RECT r = driver::ScreenRect(run.frame);
      if (driver::DropTargetAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}) != run.frame)
        return;
      std::vector<std::wstring> paths;
      for (const Item& item : job.items) paths.push_back(Wide(item.Given()));
      run.from = UtcNow();
      const driver::Drop drop = driver::DropInto(run.frame, paths);
      EXPECT_NE(drop, driver::Drop::Failed) << job.label();
      if (drop == driver::Drop::Delivered) slot.step = Step::kDelivered;
      if (drop == driver::Drop::Failed) slot.step = Step::kOver;
      return;
    }
    case Step::kDelivered:
      Poll(job);
      if (!run.done) return;
      if (run.process.Running()) driver::Close(run.form);
      slot.step = Step::kClosing;
      return;
    case Step::kClosing:
      if (IsWindow(run.form) && IsWindowVisible(run.form)) return;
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
    if (job.run.done) continue;
    Poll(job);
    if (job.run.done && job.run.windowShown) driver::Close(job.run.form);
    running += job.run.done ? 0 : 1;
  }
  for (; next < lines.size() && running < kAtOnce; ++next, ++running) {
    lines[next]->run.from = UtcNow();
    if (!Start(*lines[next], CommandLine(*lines[next]))) lines[next]->run.done = true;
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

// Moves an entry of the tree, with all it holds, to its new name.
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

// What the renames did: the tree the run should leave (the one before, with each renamed item
// and all it holds under its new name), the items' new names, and the items left unchanged.
struct Renames {
  Tree expected;
  std::vector<Text> newNames;  // below the root
  std::vector<const Item*> unchanged;
};

// Each item: renamed exactly as expected, or unchanged.
Renames CheckRenames(const Job& job, const Tree& after) {
  const Text& root = job.root.path();
  const auto relative = [&](const Text& path) { return path.substr(root.size() + 1); };
  const Tree& before = job.run.before;
  Renames renames{before, {}, {}};
  for (const Item& item : job.items) {
    ++figures.items;
    figures.faults += item.fault ? 1 : 0;
    std::optional<Text> renamedTo;
    if (Below(item.path, root) && before.count(relative(item.path)) && !item.marked.empty()) {
      for (const Text& target : job.TargetsOf(item)) {
        if (Below(target, root) && after.count(relative(target)) &&
            !before.count(relative(target)) && !after.count(relative(item.path))) {
          renamedTo = target;
        }
      }
    }
    if (renamedTo) {
      MoveInTree(renames.expected, relative(item.path), relative(*renamedTo));
      renames.newNames.push_back(relative(*renamedTo));
      if (item.expect == Expect::kRefused) ADD_FAILURE() << "renamed: " << U8(item.path);
    } else {
      renames.unchanged.push_back(&item);
      if (item.expect == Expect::kRenamed) ADD_FAILURE() << "not renamed: " << U8(item.path);
    }
  }
  return renames;
}

// Nothing else changed anywhere in the tree: every entry is where the renames put it, and no new
// name ends in a space or a dot.
void CheckTree(const Job& job, const Renames& renames, const Tree& after) {
  const Tree& expected = renames.expected;
  std::vector<Text> newNames = renames.newNames;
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
      newNames.push_back(path);
    }
  }
  for (const Text& path : newNames) {
    if (path.ends_with(u' ') || path.ends_with(u'.')) {
      ++figures.trailing;
      ADD_FAILURE() << "created with a name that ends in a space or a dot: " << U8(path);
    }
  }
  // And the same as a count of contents, which a swap or an overwrite could not pass either.
  std::multiset<std::string> contentsBefore, contentsAfter;
  for (const auto& [path, entry] : job.run.before)
    if (!entry.folder) contentsBefore.insert(entry.content);
  for (const auto& [path, entry] : after)
    if (!entry.folder) contentsAfter.insert(entry.content);
  EXPECT_EQ(contentsBefore, contentsAfter);
  if (job.watchDrive) {
    EXPECT_EQ(NamesIn(u"C:"), job.run.driveBefore);
  }
  figures.lost += lost;
}

// The failure report, read back: the heading, a blank line and a line for each path
// ("path: reason"), every path the batch left unchanged; then, apart, the files stamped with
// their modification time for want of a capture time: their heading, a blank line and a line
// for each path.
struct Report {
  std::vector<Text> listed;
  std::vector<Text> reasons;  // the reason given for each listed path
  std::vector<Text> fellBack;
  bool wellFormed = true;
};

std::vector<Text> LinesOf(const Text& text) {
  std::vector<Text> lines;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(u"\r\n", at);
    lines.push_back(text.substr(at, next == Text::npos ? Text::npos : next - at));
    if (next == Text::npos) break;
    at = next + 2;
  }
  return lines;
}

// A section's heading as a report over rows shows it: with their count from two rows on.
Text Counted(const char16_t* heading, std::size_t rows) {
  if (rows < 2) return heading;
  return heading + Text(texts::kSectionCountBefore) + stamp::GroupedDecimal(rows) +
         texts::kSectionCountAfter;
}

// Each file listed apart says which time it was stamped with instead.
void ParseFellBack(const Text& text, Report& report) {
  const std::vector<Text> lines = LinesOf(text);
  if (lines.size() < 3 || lines[0] != Counted(texts::kFellBack, lines.size() - 2) ||
      !lines[1].empty()) {
    report.wellFormed = false;
    return;
  }
  const Text reasonStart = Text(texts::kReasonSeparator) + texts::kFellBackReasonBefore;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t separator = lines[i].find(reasonStart);
    if (separator == 0 || separator == Text::npos) report.wellFormed = false;
    report.fellBack.push_back(lines[i].substr(0, separator));
  }
}

Report ParseReport(const Text& whole) {
  Report report;
  // The fallback section is the report's last; a path holds no heading.
  const std::size_t apart = whole.find(texts::kFellBack);
  if (apart != Text::npos) {
    ParseFellBack(whole.substr(apart), report);
    if (apart == 0) return report;
    if (apart < 4 || whole.substr(apart - 4, 4) != u"\r\n\r\n") report.wellFormed = false;
  }
  const Text text = apart == Text::npos ? whole : whole.substr(0, apart < 4 ? 0 : apart - 4);
  const std::vector<Text> lines = LinesOf(text);
  report.wellFormed = report.wellFormed && lines.size() >= 3 &&
                      lines[0] == Counted(texts::kRenameFailed, lines.size() - 2) &&
                      lines[1].empty();
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const Text& line = lines[i];
    // Each listed path comes with its reason; a path holds no ": ".
    const std::size_t separator = line.find(texts::kReasonSeparator);
    if (separator == Text::npos || separator + 2 >= line.size()) report.wellFormed = false;
    report.listed.push_back(line.substr(0, separator));
    report.reasons.push_back(separator == Text::npos ? Text() : line.substr(separator + 2));
  }
  return report;
}

// A program that stamps capture times lists every file it renamed (none here holds a capture
// time) apart, by the path it was given or its long form, and no other program lists any; a
// folder is never listed.
void CheckFellBack(const Job& job, const std::vector<const Item*>& unchanged,
                   const std::optional<Report>& report) {
  const Text& root = job.root.path();
  std::vector<const Item*> files;
  for (const Item& item : job.items) {
    if (std::find(unchanged.begin(), unchanged.end(), &item) != unchanged.end()) continue;
    const auto before = Below(item.path, root)
                            ? job.run.before.find(item.path.substr(root.size() + 1))
                            : job.run.before.end();
    if (before != job.run.before.end() && !before->second.folder) files.push_back(&item);
  }
  const std::size_t listed = report ? report->fellBack.size() : 0;
  if (DatesOf(job.program) != Dates::kCapture) {
    EXPECT_EQ(listed, 0u) << "listed as without a capture time";
    return;
  }
  EXPECT_EQ(listed, files.size()) << "files listed as without a capture time";
  for (std::size_t i = 0; i < listed; ++i) {
    const Text& path = report->fellBack[i];
    EXPECT_TRUE(
        std::any_of(files.begin(), files.end(),
                    [&](const Item* item) { return item->path == path || item->Given() == path; }))
        << "listed as without a capture time but no renamed file: " << U8(path);
  }
}

// Each unchanged item was reported, and only those; the program ended as its route ends.
void CheckReports(const Job& job, const std::vector<const Item*>& unchanged) {
  const Run& run = job.run;
  std::vector<const Item*> unreported;
  std::optional<Report> report;
  std::size_t settingsBoxes = 0;
  for (std::size_t i = 0; i < run.boxes.size(); ++i) {
    const Box& box = run.boxes[i];
    if (job.settingsMessage && box.text == job.settingsMessage) {
      EXPECT_EQ(box.title, ProgramName(job.program));
      ++settingsBoxes;
    } else if (box.text.starts_with(texts::kRenameFailed) ||
               box.text.starts_with(texts::kFellBack)) {
      EXPECT_FALSE(report.has_value()) << "a second failure report";
      EXPECT_EQ(i + 1, run.boxes.size()) << "the report comes when the batch ends";
      EXPECT_EQ(box.title, ProgramName(job.program));
      EXPECT_TRUE(box.icon || box.window);
      report = ParseReport(box.text);
      EXPECT_TRUE(report->wellFormed) << U8(box.text);
    } else if (job.stamps() || box.text != texts::kNoDate) {
      ADD_FAILURE() << "unexpected box " << U8(box.title) << ": " << U8(box.text);
    }
  }
  // A settings problem is shown in a box for the first path of a batch; a drop of more paths
  // lists them all, the first too, with the same message as their reason.
  std::vector<Text> listed = report ? report->listed : std::vector<Text>();
  if (job.settingsMessage) {
    std::vector<Text> rest;
    for (std::size_t i = 0; job.drop() && job.items.size() > 1 && i < job.items.size(); ++i)
      rest.push_back(job.items[i].path);
    EXPECT_EQ(listed, rest);
    for (const Text& reason : report ? report->reasons : std::vector<Text>())
      EXPECT_EQ(U8(reason), U8(job.settingsMessage));
    listed.clear();
  }
  for (const Item& item : job.items) {
    if (!report || item.code == 0) continue;
    const auto at = std::find(report->listed.begin(), report->listed.end(), item.path);
    if (at == report->listed.end()) continue;
    EXPECT_EQ(U8(report->reasons[static_cast<std::size_t>(at - report->listed.begin())]),
              U8(stamp::ReasonText(item.code, stamp::ErrorText)))
        << U8(item.path);
  }
  CheckFellBack(job, unchanged, report);
  std::vector<Text> noDate;
  for (const Box& box : run.boxes)
    if (box.text == texts::kNoDate) noDate.push_back(box.title);
  // The names without a stamp after the first are listed in the report; the first, shown in
  // its box, is listed too when there is a report.
  EXPECT_LE(noDate.size(), 1u) << "one no-date box a batch";
  for (const Item* item : unchanged) {
    if (job.settingsMessage) continue;
    if (auto at = std::find(listed.begin(), listed.end(), item->path); at != listed.end()) {
      listed.erase(at);
      if (auto box = std::find(noDate.begin(), noDate.end(), Text(stamp::NameOf(item->path)));
          box != noDate.end() && item->code == stamp::kReasonNoDate) {
        noDate.erase(box);
      }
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
  // The report lists every path left unchanged.
  for (const Item* item : unreported)
    ADD_FAILURE() << "unchanged and not reported: " << U8(item->path);

  if (job.settingsMessage) {
    EXPECT_TRUE(unchanged.size() == job.items.size()) << "renamed despite the settings message";
    EXPECT_EQ(settingsBoxes, 1u) << "one settings box a batch";
    if (!job.drop()) {
      EXPECT_FALSE(report.has_value());
      EXPECT_TRUE(run.windowShown) << "the command line shows the window";
      EXPECT_EQ(run.exitCode, 1u) << "nothing was renamed: closed, the window ends with 1";
    }
  } else if (!job.drop()) {
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode != 0, !unchanged.empty()) << "exit code " << run.exitCode;
  }
  if (job.drop()) {
    EXPECT_TRUE(run.stayedOpen) << "the window stays open";
  }
}

void CheckInvariant(Job& job) {
  SCOPED_TRACE(job.label());
  ++figures.rows;
  figures.faults += job.settingsFault ? 1 : 0;
  job.run.seconds = LocalSecondsBetween(job.run.from, job.run.to);
  const Tree after = TreeOf(job.root.path());
  const Renames renames = CheckRenames(job, after);
  CheckTree(job, renames, after);
  CheckReports(job, renames.unchanged);
}

}  // namespace

void RunTable(const std::vector<TableRow>& rows) {
  std::vector<std::unique_ptr<Job>> jobs;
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
    if (!job->run.form) continue;
    const std::optional<DWORD> code = driver::WaitExit(job->run.process, 10000);
    EXPECT_TRUE(code.has_value()) << job->label();
    // A command line that showed its window ends when the window is closed.
    if (code && job->run.windowShown) job->run.exitCode = *code;
  }
  for (auto& job : jobs) {
    for (Hold& hold : job->holds) {
      if (hold.handle != INVALID_HANDLE_VALUE) CloseHandle(hold.handle);
      hold.handle = INVALID_HANDLE_VALUE;
    }
    CheckInvariant(*job);
  }
}

}  // namespace e2e
