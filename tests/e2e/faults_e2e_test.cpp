// The fault table's rows: each sets up its items for one program on one route, and the harness
// (fault_table_win.h) runs them all and checks the one invariant over each fixture tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fault_table_win.h"
#include "core/batch.h"
#include "core/texts.h"
#include "core/utf.h"
#include "window/stamp_forms.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;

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
  MakeFolder(job.in + u"\\" + Text(120, u'a'));
  MakeFolder(job.in + u"\\" + deep);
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
// of its name would address: the one named must be the one renamed, and its new name is trimmed.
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
  MakeFolder(job.in + u"\\sub.");
  MakeFolder(job.in + u"\\sub");
  job.Bystander(u"sub\\" + job.SourceOf(u"in|.txt"));
  job.File(u"sub.\\in|.txt", Expect::kRenamed, true);
}

// New names that would end in a space or a dot take the name the system would give them; when
// that name is taken, or nothing is left of it, the item stays as it is.
void NewNamesTrimmed(Job& job) {
  if (job.stamps()) {
    job.File(u"v2|.");
    job.File(u"report|.txt ");
    job.Taken(u"taken|.", false);
  } else {
    job.File(u"Invoice |");
    job.File(u"v2.|");
    job.Folder(u"photos .|");
    job.Taken(u"taken |", false);
    job.File(u". |", Expect::kRefused, true).Because(ERROR_INVALID_NAME);
  }
}

// A folder's path that ends in separators, as shell completion and scripts write it, names the
// folder.
void FolderPathsEndingInSeparators(Job& job) {
  for (const auto& [marked, separators] :
       {std::pair(u"photos|", u"\\"), std::pair(u"my photos|", u"\\\\"),
        std::pair(u"film|", u"/")}) {
    Item& folder = job.Folder(marked);
    folder.GivenAs(folder.path + separators);
  }
}

// "/" separates as "\" does, in every place of a path.
Text Slashed(Text path, bool onlyTheLast) {
  for (std::size_t at = path.size(); at-- > 0;) {
    if (path[at] != u'\\') continue;
    path[at] = u'/';
    if (onlyTheLast) break;
  }
  return path;
}

void ForwardSlashes(Job& job) {
  for (const bool onlyTheLast : {false, true}) {
    Item& file = job.File(onlyTheLast ? u"last slash|.txt" : u"all slashes|.txt");
    file.GivenAs(Slashed(file.path, onlyTheLast));
  }
  if (!job.stamps()) {
    // Ombrast's box for a name without a stamp is titled with the name.
    const Text plain = job.in + u"\\plain.txt";
    MakeFile(plain, "plain");
    job.Add(plain, u"", Expect::kRefused, true).GivenAs(Slashed(plain, false));
  }
}

// A path in its short (8.3) form, as old file managers and scripts send it, is taken to its long
// form on either route, so that the long name is the one that keeps its stamp.
void ShortPaths(Job& job) {
  for (const bool folder : {false, true}) {
    Item& item = folder ? job.Folder(u"photo album|") : job.File(u"report 2003|.txt");
    item.GivenAs(ShortForm(item.path));
    EXPECT_NE(stamp::NameOf(item.given).find(u'~'), Text::npos) << U8(item.given);
  }
}

// U+FFFD stands where the system could not decode a name: such a name is never written anew.
void UndecodableNames(Job& job) {
  job.File(u"da\uFFFDta|.txt", Expect::kRefused, true).Because(ERROR_NO_UNICODE_TRANSLATION);
  job.File(u"plain|.txt");
}

void BracketsInFolders(Job& job) {
  MakeFolder(job.in + u"\\old[2001]");
  job.File(u"old[2001]\\notes|.txt");
  job.Folder(u"photos[1]|");
  if (!job.stamps()) {
    // A name without a stamp of its own is reported, whatever its folder holds in brackets.
    job.Add(job.in + u"\\old[2001]\\" + Text(u"plain.txt"), u"", Expect::kRefused, true);
    MakeFile(job.in + u"\\old[2001]\\plain.txt", "plain");
  }
}

void DeviceNames(Job& job) {
  for (const char16_t* marked : {u"CON|", u"NUL|", u"COM1|", u"aux|.txt"}) {
    job.File(marked, Expect::kEither, true);
  }
  if (!job.stamps()) {
    // Taking the stamp out would give a device's name: refused with a reason that says so.
    job.File(u"nul|.txt", Expect::kRefused, true).Because(stamp::kReasonDeviceName);
    job.File(u"CON |", Expect::kRefused, true).Because(stamp::kReasonDeviceName);
  }
  job.File(u"ordinary|.txt");
}

// Folders linked from the fixture folder, as a user of Wine links them: the system's rename of a
// link would move the folder it points to, out of its own folder or beside the link, and leave
// the link broken.
void LinkedFolders(Job& job) {
  const Text elsewhere = MakeFolder(job.root / u"elsewhere");
  MakeFolder(elsewhere + u"\\Photos");
  MakeFile(elsewhere + u"\\Photos\\a.jpg", "photo");
  MakeFolder(job.in + u"\\Album");
  MakeFile(job.in + u"\\Album\\b.jpg", "album");
  job.Link(u"Photos|", "../elsewhere/Photos").Because(ERROR_CANT_RESOLVE_FILENAME);
  job.Link(u"Album link|", "Album").Because(ERROR_CANT_RESOLVE_FILENAME);
  job.File(u"plain|.txt");
}

void DriveRoot(Job& job) {
  job.watchDrive = true;
  // No item name, so no stamp for Ombrast either: its first such path has a box, the next ones
  // are listed with the same message.
  const DWORD reason = job.stamps() ? ERROR_INVALID_NAME : stamp::kReasonNoDate;
  job.File(u"a|.txt");
  // Given again as "C:/", the root would be the same item, merged into this one and not listed.
  job.Add(u"C:\\", u"", Expect::kRefused, true).Because(reason);
  // A drive alone names the program's current folder on it: here the fixture folder. It is no
  // full path, which a drop does not take.
  job.Add(u"C:", u"", Expect::kRefused, true)
      .Because(job.drop() ? stamp::kReasonNotFullPath : reason);
  job.File(u"b|.txt");
}

void DottedFolders(Job& job) {
  job.Folder(u"v1.2.3|");
  MakeFolder(job.in + u"\\pkg.d");
  job.File(u"pkg.d\\README|");
  job.File(u"pkg.d\\archive.tar|.gz");
}

// One drop of a thousand paths, one in forty failing: the report lists twenty and counts the rest.
void Thousand(Job& job) {
  for (int i = 1; i <= 1000; ++i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"f%04d|.txt", i);
    const Text marked = FromWide(name);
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
  MakeFolder(job.in + u"\\" + folder);
  for (int i = 1;; ++i) {
    wchar_t name[128];
    std::swprintf(name, 128, L"\\%03d %ls|.txt", i, std::wstring(80, L'p').c_str());
    const Text marked = folder + FromWide(name);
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
  const std::vector<Program> all = AllPrograms();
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
      {"new names trimmed as the system trims them", NewNamesTrimmed, all, both},
      {"folder paths ending in separators", FolderPathsEndingInSeparators, all, both},
      {"forward slashes", ForwardSlashes, all, both},
      {"short (8.3) paths", ShortPaths, all, both},
      {"names the system could not decode", UndecodableNames, all, both},
      {"brackets in folder names", BracketsInFolders, all, both},
      {"reserved device names", DeviceNames, all, both},
      {"folders linked on the Unix side", LinkedFolders, all, both},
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
  const std::vector<Program> stampers = StampPrograms();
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
    Program program = 0;
    bool folder = false;
    std::unique_ptr<Installed> installed;
    Tree before;
    driver::Process process;
    HWND form2 = nullptr;
    std::vector<Box> boxes;
  };
  std::vector<SaveJob> jobs;
  for (Program program : StampPrograms()) {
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
        job.boxes.push_back(Answer(*box));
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
