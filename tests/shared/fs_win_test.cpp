// The Win32 layer on a real file system under Wine: short names and their long form, attribute
// reads, renames that must be refused, long paths, and the system's argument splitting.
#include "win/fs_win.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include "declared_programs.h"
#include "core/cmdline.h"
#include "core/texts.h"
#include "win/wide_win.h"
#include "stamps/settings.h"
#include "temp_folder_win.h"

namespace stamp {
namespace {

using namespace testing_win;

class FileSystem : public testing::Test {
 protected:
  Text Make(const Text& name, const char* content = "x") {
    return MakeFile(folder_ / name, content);
  }
  Text MakeFolder(const Text& name) { return testing_win::MakeFolder(folder_ / name); }
  static std::string Content(const Text& path) { return ContentOf(path); }

  TempFolder folder_{u"fs_win_test"};
  const Text& root_ = folder_.path();
};

TEST_F(FileSystem, LongNameGivesTheLongFormOfARealShortName) {
  const Text file = Make(u"report 2003 final version.txt");
  wchar_t shortForm[MAX_PATH];
  const DWORD length = GetShortPathNameW(W(file), shortForm, MAX_PATH);
  ASSERT_GT(length, 0u);
  const Text shortPath = FromW(shortForm, length);
  ASSERT_NE(shortPath, file) << "Wine gave no short name";
  EXPECT_EQ(NameOf(shortPath).find(u' '), TextView::npos);
  EXPECT_EQ(LongName(shortPath).path, file);
  EXPECT_EQ(LongName(shortPath).error, 0u);
  // Names outside the ANSI code page survive, which a round trip through it would corrupt.
  const Text foreign = Make(u"Ωmega ☃ 😀 é.txt");
  EXPECT_EQ(LongName(foreign).path, foreign);
  // A name given in another case is spelled as the item bears it, whether or not it fits the
  // 8.3 pattern, so that a stamp keeps it.
  for (const char16_t* name : {u"case.txt", u"Case [1].Txt", u"łódź.txt"}) {
    const Text own = Make(name);
    Text other = own;
    for (std::size_t at = root_.size(); at < other.size(); ++at) {
      other[at] = other[at] == u'ł' ? u'Ł' : static_cast<char16_t>(towupper(other[at]));
    }
    EXPECT_EQ(LongName(other).path, own) << testing::PrintToString(other);
  }
  // Without a long form, a path is used as it stands, unless it may hold a short name: that one
  // is refused with the system's reason, never stamped under its short name.
  struct Case {
    Text path;
    DWORD error;
  } cases[] = {
      {root_ + u"\\missing.txt", 0},
      {u"", 0},
      {root_ + u"\\QUARTE~1.XLS", ERROR_FILE_NOT_FOUND},
      {root_ + u"\\NOSUCH~1\\report.txt", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    const LongForm read = LongName(c.path);
    EXPECT_EQ(read.error, c.error) << testing::PrintToString(c.path);
    if (c.error == 0) {
      EXPECT_EQ(read.path, c.path);
    }
  }
}

TEST_F(FileSystem, PathsLongerThanTheOldLimitWork) {
  Text folder = MakeFolder(Text(120, u'a'));
  folder = MakeFolder(Text(120, u'a') + u"\\" + Text(120, u'b'));
  const Text file = Make(Text(120, u'a') + u"\\" + Text(120, u'b') + u"\\long file name.txt");
  ASSERT_GT(file.size(), 260u);
  EXPECT_EQ(ReadFacts(file).error, 0u);
  EXPECT_EQ(LongName(file).path, file);
  const Text renamed = folder + u"\\long file name[1].txt";
  EXPECT_EQ(RenameItem(file, renamed, ReadFacts(file).value.attributes), 0u);
  EXPECT_EQ(Content(renamed), "x");
}

// "/", ".", ".." and a doubled "\" in a path from the command line mean the same at every length,
// and a last name that is a step is never resolved into its folder, which would be stamped then.
TEST_F(FileSystem, StepsInAPathFollowOneRuleAtEveryLength) {
  const Text a(120, u'a'), b(120, u'b');
  MakeFolder(a);
  MakeFolder(a + u"\\" + b);
  for (const Text& below : {Text(u"s"), a + u"\\" + b}) {
    const Text folder = below == u"s" ? MakeFolder(below) : root_ + u"\\" + below;
    const Text file = MakeFile(folder + u"\\item.txt", "item");
    const Text last = Text(NameOf(folder));
    for (const Text& odd : {folder + u"\\.\\item.txt", folder + u"\\..\\" + last + u"\\item.txt",
                            folder + u"/item.txt", folder + u"\\\\item.txt"}) {
      SCOPED_TRACE(testing::PrintToString(odd));
      EXPECT_EQ(ReadFacts(odd).error, 0u);
      const LongForm long_ = LongName(odd);
      EXPECT_EQ(long_.error, 0u);
      EXPECT_EQ(ReadFacts(long_.path).error, 0u);
      EXPECT_EQ(NameOf(long_.path), u"item.txt");
      const Text moved = folder + u"\\item[1].txt";
      ASSERT_EQ(RenameItem(odd, moved, 0), 0u);
      EXPECT_EQ(Content(moved), "item");
      ASSERT_EQ(RenameItem(moved, file, 0), 0u);
    }
    for (const char16_t* step : {u"\\.", u"\\item.txt\\.."}) {
      SCOPED_TRACE(testing::PrintToString(folder + step));
      EXPECT_EQ(Text(NameOf(LongName(folder + step).path)), Text(NameOf(step)));
    }
  }
}

TEST_F(FileSystem, AttributesCarryTheDirectoryBitWhateverElseIsSet) {
  const Text folder = MakeFolder(u"backup.old");
  const Text file = Make(u"report.txt");
  EXPECT_EQ(ReadFacts(folder).value.attributes & FILE_ATTRIBUTE_DIRECTORY,
            FILE_ATTRIBUTE_DIRECTORY);
  // Wine keeps the hidden and system bits of a folder (it drops read-only and archive there).
  for (const DWORD extra : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    ASSERT_TRUE(SetFileAttributesW(W(folder), FILE_ATTRIBUTE_DIRECTORY | extra));
    const Read<ItemFacts> facts = ReadFacts(folder);
    EXPECT_EQ(facts.error, 0u);
    EXPECT_EQ(facts.value.attributes & (FILE_ATTRIBUTE_DIRECTORY | extra),
              FILE_ATTRIBUTE_DIRECTORY | extra);
  }
  SetFileAttributesW(W(folder), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(ReadFacts(file).value.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(ReadFacts(root_ + u"\\missing").error,
            static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystem, RenameNeverReplacesAnExistingItem) {
  const Text a = Make(u"a.txt", "first");
  const Text b = Make(u"b.txt", "second");
  const Text folder = MakeFolder(u"c");
  const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
  EXPECT_EQ(RenameItem(a, b, file), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(RenameItem(a, folder, file), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Content(a), "first");
  EXPECT_EQ(Content(b), "second");
  EXPECT_NE(RenameItem(root_ + u"\\missing.txt", root_ + u"\\m.txt", 0), 0u);
  EXPECT_EQ(RenameItem(a, root_ + u"\\a[1].txt", file), 0u);
  EXPECT_EQ(Content(root_ + u"\\a[1].txt"), "first");
  EXPECT_EQ(RenameItem(folder, root_ + u"\\c[1]", FILE_ATTRIBUTE_DIRECTORY), 0u);
  EXPECT_NE(ReadFacts(root_ + u"\\c[1]").value.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// An item whose name the system takes for a device is reached as the item it is, by every call;
// a new name that the system would take for a device is never given, whatever the rename is asked.
TEST_F(FileSystem, ItemsWithDeviceNamesAreReachedAsItems) {
  struct Case {
    const char16_t* name;
    const char16_t* renamed;
    DWORD error;
  } cases[] = {
      {u"aux.txt", u"aux[1].txt", 0},
      {u"CON", u"CON[1]", 0},
      {u"COM1.log", u"COM1[1].log", 0},
      {u"lpt9", u"lpt9[1]", 0},
      {u"COM¹.txt", u"COM¹[1].txt", 0},
      {u"conout$.txt", u"conout$[1].txt", 0},
      {u"nul.tar.gz", u"nul.tar[1].gz", ERROR_INVALID_NAME},
      {u"nul[x].txt", u"nul.txt", ERROR_INVALID_NAME},
      {u"com9[x]", u"com9", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.name)));
    const Text path = root_ + u"\\" + c.name;
    ASSERT_FALSE(MakeFile(u"\\\\?\\" + path, "device-named").empty());
    const Read<ItemFacts> facts = ReadFacts(path);
    EXPECT_EQ(facts.error, 0u);
    EXPECT_EQ(facts.value.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(LongName(path).error, 0u);
    EXPECT_EQ(LongName(path).path, path);
    const Text renamed = root_ + u"\\" + c.renamed;
    EXPECT_EQ(RenameItem(path, renamed, facts.value.attributes), c.error);
    EXPECT_EQ(Content(c.error == 0 ? renamed : path), "device-named");
  }
}

// A link renamed by the system moves its target, from wherever it is, to the link's name: an
// item whose own path is not the path named is never renamed.
TEST_F(FileSystem, ALinkToAnotherItemIsNotRenamed) {
  const Text docs = MakeFolder(u"docs");
  const Text photos = MakeFolder(u"data") + u"\\Photos";
  MakeFolder(u"data\\Photos");
  Make(u"data\\Photos\\a.jpg", "photo");
  MakeFolder(u"docs\\Photos2");
  struct Case {
    const char16_t* link;
    const char* target;
    Text targetPath;
  } cases[] = {
      {u"Photos", "../data/Photos", photos},
      {u"Same", "Photos2", docs + u"\\Photos2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.link)));
    const Text link = docs + u"\\" + c.link;
    const UnixLink made(link, c.target);
    if (!made.made()) GTEST_SKIP() << "links are made on Wine's Unix side";
    const Read<ItemFacts> facts = ReadFacts(link);
    ASSERT_EQ(facts.error, 0u);
    ASSERT_NE(facts.value.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(RenameItem(link, link + u"[1]", facts.value.attributes),
              static_cast<std::uint32_t>(ERROR_CANT_RESOLVE_FILENAME));
    EXPECT_EQ(ReadFacts(link + u"[1]").error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(ReadFacts(c.targetPath).value.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ReadFacts(link).error, 0u);
  }
  EXPECT_EQ(Content(photos + u"\\a.jpg"), "photo");
  // The folder of a link is no link: its items are renamed as any other.
  const UnixLink folder(root_ + u"\\linked", "docs");
  ASSERT_TRUE(folder.made());
  const Text inside = Make(u"linked\\Photos2\\in.txt", "in");
  EXPECT_EQ(RenameItem(root_ + u"\\linked\\Photos2", root_ + u"\\linked\\Photos2[1]",
                       ReadFacts(root_ + u"\\linked\\Photos2").value.attributes),
            0u);
  EXPECT_EQ(Content(docs + u"\\Photos2[1]\\in.txt"), "in");
}

// The write goes through a temporary file made new for it: a file beside the settings file, of
// any name a user may give it (as the settings file's name with ".new"), is never touched.
TEST_F(FileSystem, ReplaceWholeFileLeavesOnlyTheNewContent) {
  const Text path = root_ + u"\\" + kSettingsFileName;
  const Text users = Make(Text(kSettingsFileName) + u".new", "the user's own");
  ASSERT_FALSE(users.empty());
  EXPECT_EQ(ReplaceWholeFile(path, "a much longer older content"), 0u);
  EXPECT_EQ(ReplaceWholeFile(path, "yyyy"), 0u);
  EXPECT_EQ(Content(path), "yyyy");
  EXPECT_EQ(Content(users), "the user's own");
  EXPECT_EQ(NamesIn(root_), (std::vector<Text>{kSettingsFileName, Text(NameOf(users))}));
  // A folder of that name cannot be replaced, and stays what it was.
  const Text folder = MakeFolder(u"taken");
  EXPECT_NE(ReplaceWholeFile(folder, "yyyy"), 0u);
  EXPECT_NE(ReadFacts(folder).value.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(ReadWholeFile(folder).has_value());
  EXPECT_FALSE(ReadWholeFile(root_ + u"\\missing").has_value());
}

// Writes that fail as a full disk makes them fail: the system's reason, or "write fault" for a
// write that it calls done with bytes missing. The old settings stay, and nothing beside them.
BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
  return WriteFile(file, data, size / 2, written, nullptr);
}
BOOL WINAPI FullDisk(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}
BOOL WINAPI SilentFailure(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
  *written = 0;
  SetLastError(0);
  return FALSE;
}

TEST_F(FileSystem, AFailedWriteNeverReplacesTheSettingsFile) {
  const Text path = root_ + u"\\hidukekeisiki";
  ASSERT_EQ(ReplaceWholeFile(path, "yyyymmdd"), 0u);
  struct Case {
    WriteCall write;
    DWORD error;
  } cases[] = {
      {ShortWrite, ERROR_WRITE_FAULT},
      {FullDisk, ERROR_DISK_FULL},
      {SilentFailure, ERROR_WRITE_FAULT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceWholeFile(path, "yyyy/mm/dd hh:nn:ss", c.write), c.error);
    EXPECT_EQ(Content(path), "yyyymmdd");
    EXPECT_EQ(NamesIn(root_), std::vector<Text>{kSettingsFileName}) << "nothing beside it";
  }
}

TEST(ErrorText, GivesTheSystemsReason) {
  const Text reason = ErrorText(ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(reason.starts_with(texts::kErrorCode));
  EXPECT_FALSE(reason.ends_with(u"\n"));
  EXPECT_EQ(ErrorText(0x7FFF0001), texts::kErrorCode + Text(u"2147418113"));
}

TEST(DecodeAnsi, ReadsTheSystemCodePage) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page, as the suite runs";
  Text text;
  EXPECT_TRUE(DecodeAnsi("yyyy\x94\x4E", text));  // 年 in code page 932
  EXPECT_EQ(text, u"yyyy年");
  EXPECT_FALSE(DecodeAnsi("\x94", text));  // a lead byte alone
}

// As the system lists a name it cannot decode: U+FFFD for each byte that starts no character,
// every character around it kept.
TEST(DecodeAnsiMarked, MarksEachByteThatStartsNoCharacter) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page, as the suite runs";
  const struct {
    std::string bytes;
    Text text;
  } cases[] = {
      {"", u""},
      {"yyyy\x94\x4E", u"yyyy年"},
      {"\x94", u"\uFFFD"},
      {"a\x82", u"a\uFFFD"},
      {"\x93\xfa\x82 \x95t", u"日\uFFFD 付"},  // a lead byte before a byte that trails none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAnsiMarked(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(SplitArguments, AgreesWithTheSystem) {
  const wchar_t* lines[] = {
      L"x.exe C:\\DOCS\\A.TXT C:\\DOCS\\B.TXT",
      L"\"C:\\Program Files\\x.exe\" \"C:\\My Documents\\a.txt\" b",
      L"x \"C:\\My Documents\\\" tail",
      L"x a\\\\\"b c\" d",
      L"x a\\\\\\\"b c",
      L"x \"a\"\"b\" c",
      L"x \"\"",
      L"x \"\"\"",
      L"x \"\"\"\"",
      L"x \"a\"\"\"b\" c",
      L"x a\tb  c ",
      L"x \"unclosed path",
      L"x    ",
      L"\"C:\\x\\\" a",
      L"x \\\\server\\share\\a\\\\",
  };
  for (const wchar_t* line : lines) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line, &count);
    ASSERT_NE(argv, nullptr);
    std::vector<Text> expected;
    for (int i = 1; i < count; ++i) expected.push_back(FromW(argv[i], wcslen(argv[i])));
    LocalFree(argv);
    EXPECT_EQ(SplitArguments(FromW(line, wcslen(line))), expected)
        << testing::PrintToString(FromW(line, wcslen(line)));
  }
}

// Every program carries its icon at both classic sizes and a version resource naming it.
TEST(Resources, EachProgramHasItsIconAndVersion) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  Text bin = FromW(self, length);
  bin.resize(LastPos(bin, u'\\') - 1);
  bin.resize(LastPos(bin, u'\\'));
  for (const DeclaredProgram& program : kDeclaredPrograms) {
    const char16_t* name = program.name;
    const Text exe = bin + u"bin\\" + name + u".exe";
    HMODULE module = LoadLibraryExW(W(exe), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    for (const int size : {16, 32}) {
      HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
      EXPECT_NE(icon, nullptr) << size;
      if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    FreeLibrary(module);
    DWORD ignored = 0;
    std::string info(GetFileVersionInfoSizeW(W(exe), &ignored), '\0');
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(W(exe), 0, static_cast<DWORD>(info.size()), info.data()));
    wchar_t* product = nullptr;
    UINT productLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\ProductName",
                               reinterpret_cast<void**>(&product), &productLength));
    EXPECT_EQ(FromW(product, wcslen(product)), name);
  }
}

}  // namespace
}  // namespace stamp
