// The Win32 layer on a real file system under Wine: short names and their long form, attribute
// reads, renames that must be refused, long paths, and the system's argument splitting.
#include "shared/fs_win.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include "shared/cmdline.h"
#include "shared/texts.h"
#include "shared/wide_win.h"
#include "stamping/settings.h"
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
  EXPECT_EQ(LongName(shortPath), file);
  // Names outside the ANSI code page survive, which a round trip through it would corrupt.
  const Text foreign = Make(u"Ωmega ☃ 😀 é.txt");
  EXPECT_EQ(LongName(foreign), foreign);
  EXPECT_EQ(LongName(root_ + u"\\missing.txt"), root_ + u"\\missing.txt");
  EXPECT_EQ(LongName(u""), u"");
}

TEST_F(FileSystem, PathsLongerThanTheOldLimitWork) {
  Text folder = MakeFolder(Text(120, u'a'));
  folder = MakeFolder(Text(120, u'a') + u"\\" + Text(120, u'b'));
  const Text file = Make(Text(120, u'a') + u"\\" + Text(120, u'b') + u"\\long file name.txt");
  ASSERT_GT(file.size(), 260u);
  EXPECT_EQ(ReadFacts(file).error, 0u);
  EXPECT_EQ(LongName(file), file);
  const Text renamed = folder + u"\\long file name[1].txt";
  EXPECT_EQ(RenameItem(file, renamed), 0u);
  EXPECT_EQ(Content(renamed), "x");
}

TEST_F(FileSystem, AttributesCarryTheDirectoryBitWhateverElseIsSet) {
  const Text folder = MakeFolder(u"backup.old");
  const Text file = Make(u"report.txt");
  EXPECT_EQ(ReadFacts(folder).attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  // Wine keeps the hidden and system bits of a folder (it drops read-only and archive there).
  for (const DWORD extra : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    ASSERT_TRUE(SetFileAttributesW(W(folder), FILE_ATTRIBUTE_DIRECTORY | extra));
    const FileFacts facts = ReadFacts(folder);
    EXPECT_EQ(facts.error, 0u);
    EXPECT_EQ(facts.attributes & (FILE_ATTRIBUTE_DIRECTORY | extra),
              FILE_ATTRIBUTE_DIRECTORY | extra);
  }
  SetFileAttributesW(W(folder), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(ReadFacts(file).attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(ReadFacts(root_ + u"\\missing").error,
            static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystem, RenameNeverReplacesAnExistingItem) {
  const Text a = Make(u"a.txt", "first");
  const Text b = Make(u"b.txt", "second");
  const Text folder = MakeFolder(u"c");
  EXPECT_EQ(RenameItem(a, b), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(RenameItem(a, folder), static_cast<std::uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Content(a), "first");
  EXPECT_EQ(Content(b), "second");
  EXPECT_NE(RenameItem(root_ + u"\\missing.txt", root_ + u"\\m.txt"), 0u);
  EXPECT_EQ(RenameItem(a, root_ + u"\\a[1].txt"), 0u);
  EXPECT_EQ(Content(root_ + u"\\a[1].txt"), "first");
  EXPECT_EQ(RenameItem(folder, root_ + u"\\c[1]"), 0u);
  EXPECT_NE(ReadFacts(root_ + u"\\c[1]").attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FileSystem, ReplaceWholeFileLeavesOnlyTheNewContent) {
  const Text path = root_ + u"\\" + kSettingsFileName;
  EXPECT_EQ(ReplaceWholeFile(path, "a much longer older content"), 0u);
  EXPECT_EQ(ReplaceWholeFile(path, "yyyy"), 0u);
  EXPECT_EQ(Content(path), "yyyy");
  EXPECT_EQ(ReadFacts(path + u".new").error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  // A folder of that name cannot be replaced, and stays what it was.
  const Text folder = MakeFolder(u"taken");
  EXPECT_NE(ReplaceWholeFile(folder, "yyyy"), 0u);
  EXPECT_NE(ReadFacts(folder).attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(ReadWholeFile(folder).has_value());
  EXPECT_FALSE(ReadWholeFile(root_ + u"\\missing").has_value());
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
  for (const char16_t* name : {u"Dovrel", u"Kestrin", u"Ombrast"}) {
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
