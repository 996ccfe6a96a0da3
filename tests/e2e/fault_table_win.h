// The fault table's harness. A row sets up real items in a fixture folder for one program on one
// route, each meeting a fault (a taken name, a held handle, a vanished path, a name the system
// trims or takes for a device, a drive root, a settings file that cannot be used...); the real
// program runs, and one invariant is checked over the whole fixture tree:
//   - each item is renamed exactly as expected or left unchanged;
//   - the files' contents are all still there, none lost or overwritten, and nothing appeared,
//     vanished or moved anywhere else in the tree; no name was created that ends in a space or
//     a dot (a name the system trims, which most programs cannot open);
//   - each unchanged item was reported: listed (or counted) in the failure report, given a box
//     of its own, or covered by the settings message the row expects.
//
// A message box costs a program under Wine about two seconds after it is answered (the display
// has no window manager to confirm that the box is gone), so the jobs of a table run side by
// side: each drop job in a window of its own placed in a cell of the screen, each command line
// as a process of its own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs_win.h"
#include "session_win.h"
#include "stamps/stamp.h"

namespace e2e {

enum class Route { kCommandLine, kDrop };
// kEither: the system decides (Wine and Windows differ); the invariant alone must hold.
enum class Expect { kRenamed, kRefused, kEither };

constexpr Route kBothRoutes[] = {Route::kCommandLine, Route::kDrop};

// The figures the table prints once every test has run.
struct Figures {
  std::size_t rows = 0, faults = 0, items = 0, lost = 0, trailing = 0;
};
extern Figures figures;

std::string U8(TextView text);

// A fixture tree as it stands, by path below its root ("\"-separated).
struct Entry {
  bool folder;
  std::string content;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<Text, Entry>;
Tree TreeOf(const Text& root);

// --- a job: one row, for one program, on one route --------------------------------------------

struct Item {
  Text path;    // the item's own full path, and as the program is given it unless given says
  Text marked;  // the full path with "|" where the stamp goes; empty: no rename
  Expect expect;
  bool fault;
  DWORD code = 0;  // when refused, the error (or own reason) whose text the report must give
  Text given;      // another form of the path that the program is given instead
  // The item's own time that a program of such times is expected to stamp, read before the run.
  std::optional<stamp::DateTime> time;
  Item& Because(DWORD error) {
    code = error;
    return *this;
  }
  Item& GivenAs(const Text& form) {
    given = form;
    return *this;
  }
  const Text& Given() const { return given.empty() ? path : given; }
};

struct Hold {
  Text path;
  DWORD share;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// What a run records of its program.
struct Run {
  Tree before;
  std::vector<Text> driveBefore;
  driver::Process process;
  HWND form = nullptr, frame = nullptr;
  bool started = false, done = false, windowShown = false, exited = false;
  bool stayedOpen = false;
  DWORD exitCode = 0;
  std::vector<Box> boxes;
  SYSTEMTIME from{}, to{};               // UTC, read around the run
  std::vector<stamp::DateTime> seconds;  // every second the run may have stamped
};

class Job {
 public:
  Job(Program forProgram, Route onRoute, std::string rowName);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  bool stamps() const;  // as the build declares the program
  bool drop() const { return route == Route::kDrop; }
  std::string label() const;

  // The name this program is given for a marked name: the plain name for the stamp programs, the
  // stamped one for a program that removes stamps.
  Text SourceOf(TextView marked) const;
  // The names an item may end with: the stamp put in (its own time, or the clock's: at any
  // second of the run), or taken out, and the name then trimmed as the system trims a plain path.
  std::vector<Text> TargetsOf(const Item& item) const { return TargetsOf(item, run.seconds); }
  std::vector<Text> TargetsOf(const Item& item, const std::vector<stamp::DateTime>& seconds) const;
  // Reads the own time the item is expected to be stamped with (Item::time), once the program's
  // fixture has given it: every item of a program of last-write times gets 14 March 2003.
  void SettleTime(Item& item) const;

  // Items of the row. Names are relative to the fixture folder and carry "|" for the stamp.
  Item& Add(const Text& path, const Text& marked, Expect expect, bool fault);
  Item& File(TextView marked, Expect expect = Expect::kRenamed, bool fault = false);
  Item& Folder(TextView marked, Expect expect = Expect::kRenamed, bool fault = false);
  // A path that names nothing by the time its turn comes.
  Item& Missing(TextView marked);
  // The new name is already taken by a file or a folder, in this case or another.
  Item& Taken(TextView marked, bool byFolder, bool otherCase = false);
  // A symbolic link made on the Unix side, to target as a Unix path relative to the link's folder.
  Item& Link(TextView marked, const std::string& target);
  // Held open by the test itself while the program runs, with this share mode.
  void HoldOpen(const Item& item, DWORD share) { holds.push_back({item.path, share}); }
  // A file that is not one of the items: it must come through untouched.
  void Bystander(TextView name);

  const Program program;
  const Route route;
  const std::string row;
  Installed installed;
  stamp::testing_win::TempFolder root;  // the whole tree that is listed before and after
  Text in;                              // the fixture folder
  Text cwd;                             // the program's current folder
  Text pattern = u"yyyymmddhhnnss";
  const char16_t* settingsMessage = nullptr;  // the message expected for every path instead
  bool settingsFault = false;
  bool watchDrive = false;  // a drive root is among the items: its names must not change
  std::vector<Item> items;
  std::vector<Hold> holds;
  // After the folders, so that they go first: the system's removal would follow them.
  std::vector<std::unique_ptr<stamp::testing_win::UnixLink>> links;
  // Last, so that the program ends before its folders go.
  Run run;
};

// An argument quoted as the shell quotes a path, and the command line that hands a job's items
// to its program.
std::wstring Argument(const Text& path);
std::wstring CommandLine(const Job& job);

// A row of the table: its setup, run for each program and route it is for.
struct TableRow {
  std::string name;
  std::function<void(Job&)> setup;
  std::vector<Program> programs;
  std::vector<Route> routes;
};

// Builds a job for each program and route of each row, runs them all side by side and checks
// the invariant on each.
void RunTable(const std::vector<TableRow>& rows);

}  // namespace e2e
