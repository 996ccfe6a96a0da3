// The Send To shortcut: made, read back, removed, and pointed here when it leads elsewhere.
#include "win/sendto_win.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include "win/error_text_win.h"
#include "win/guids_win.h"
#include "win/program_file_win.h"
#include "win/wide_win.h"
#include "temp_folder_win.h"

namespace stamp {
namespace {

using testing_win::ContentOf;
using testing_win::Exists;
using testing_win::MakeFile;
using testing_win::NamesIn;
using testing_win::TempFolder;

// A shortcut as a user may have made it by hand: to target, with a comment of their own.
bool MakeUserShortcut(const Text& link, const Text& target, const wchar_t* comment) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  bool made = SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER,
                                         kShellLinkW, reinterpret_cast<void**>(&shell))) &&
              SUCCEEDED(shell->SetPath(W(target))) && SUCCEEDED(shell->SetDescription(comment)) &&
              SUCCEEDED(shell->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(W(link), TRUE));
  if (file) file->Release();
  if (shell) shell->Release();
  CoUninitialize();
  return made;
}

std::wstring CommentOf(const Text& link) {
  std::wstring comment(1024, L'\0');
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return L"<none>";
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  const bool read =
      SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                 reinterpret_cast<void**>(&shell))) &&
      SUCCEEDED(shell->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(W(link), STGM_READ)) &&
      SUCCEEDED(shell->GetDescription(comment.data(), static_cast<int>(comment.size())));
  if (file) file->Release();
  if (shell) shell->Release();
  CoUninitialize();
  return read ? comment.c_str() : L"<none>";
}

TEST(SendTo, TheShortcutIsMadeToTheProgramAndRemovedWhenChosenAgain) {
  const TempFolder folder(u"sendto");
  const Text program = ProgramPath();
  ASSERT_TRUE(Exists(program));
  EXPECT_FALSE(ShortcutExists(folder.path(), u"Dovrel"));

  const ShortcutResult made = ToggleShortcut(folder.path(), u"Dovrel", program);
  EXPECT_EQ(made.error, 0u) << testing::PrintToString(ErrorText(made.error));
  EXPECT_EQ(made.change, ShortcutChange::kMade);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<Text>{u"Dovrel.lnk"});
  EXPECT_TRUE(ShortcutExists(folder.path(), u"Dovrel"));
  EXPECT_FALSE(ShortcutExists(folder.path(), u"Ombrast"));
  const ShortcutTarget target = ReadShortcut(folder / u"Dovrel.lnk");
  EXPECT_EQ(target.error, 0u);
  EXPECT_TRUE(SameName(target.path, program)) << testing::PrintToString(target.path);

  const ShortcutResult removed = ToggleShortcut(folder.path(), u"Dovrel", program);
  EXPECT_EQ(removed.error, 0u);
  EXPECT_EQ(removed.change, ShortcutChange::kRemoved);
  EXPECT_TRUE(NamesIn(folder.path()).empty());
  EXPECT_FALSE(ShortcutExists(folder.path(), u"Dovrel"));
}

// The program's folder was moved: its shortcut leads to the old place, and is pointed here
// rather than removed, keeping what the user set in it.
TEST(SendTo, AShortcutThatLeadsElsewhereIsPointedHere) {
  const TempFolder folder(u"sendto");
  const Text program = ProgramPath();
  const Text old = MakeFile(folder / u"old place.exe");
  ASSERT_FALSE(old.empty());
  ASSERT_TRUE(MakeUserShortcut(folder / u"Kestrin.lnk", old, L"my stamp"));

  const ShortcutResult pointed = ToggleShortcut(folder.path(), u"Kestrin", program);
  EXPECT_EQ(pointed.error, 0u) << testing::PrintToString(ErrorText(pointed.error));
  EXPECT_EQ(pointed.change, ShortcutChange::kPointedHere);
  EXPECT_TRUE(SameName(ReadShortcut(folder / u"Kestrin.lnk").path, program));
  EXPECT_EQ(CommentOf(folder / u"Kestrin.lnk"), L"my stamp");

  // Now it leads here, the next choice removes it.
  EXPECT_EQ(ToggleShortcut(folder.path(), u"Kestrin", program).change, ShortcutChange::kRemoved);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<Text>{u"old place.exe"});
}

// A shortcut that names this very program in another spelling (its short form) is the
// program's own: chosen, it is removed, not pointed here again.
TEST(SendTo, AShortcutToThisFileByAnotherSpellingIsTheProgramsOwn) {
  const Text program = ProgramPath();
  std::wstring shortForm(MAX_PATH, L'\0');
  shortForm.resize(GetShortPathNameW(W(program), shortForm.data(), MAX_PATH));
  const Text spelling = FromW(shortForm.c_str(), shortForm.size());
  ASSERT_FALSE(SameName(spelling, program)) << "the test's program has a long name";
  const TempFolder folder(u"sendto");
  ASSERT_TRUE(MakeUserShortcut(folder / u"Dovrel.lnk", spelling, L"mine"));
  ASSERT_FALSE(SameName(ReadShortcut(folder / u"Dovrel.lnk").path, program));
  const ShortcutResult result = ToggleShortcut(folder.path(), u"Dovrel", program);
  EXPECT_EQ(result.error, 0u);
  EXPECT_EQ(result.change, ShortcutChange::kRemoved);
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

// A file of the shortcut's name that is no shortcut is the user's: it is neither replaced nor
// removed, and the choice reports why.
TEST(SendTo, AFileOfTheNameThatIsNoShortcutIsLeftAlone) {
  const TempFolder folder(u"sendto");
  ASSERT_FALSE(MakeFile(folder / u"Ombrast.lnk", "not a link").empty());
  const ShortcutResult result = ToggleShortcut(folder.path(), u"Ombrast", ProgramPath());
  EXPECT_NE(result.error, 0u);
  EXPECT_EQ(ContentOf(folder / u"Ombrast.lnk"), "not a link");
}

// The user's own Send To folder is found, and the program's shortcut goes there and away.
TEST(SendTo, TheUsersSendToFolderTakesTheShortcut) {
  const FolderPath folder = SendToFolder();
  ASSERT_EQ(folder.error, 0u) << testing::PrintToString(ErrorText(folder.error));
  const DWORD attributes = GetFileAttributesW(W(folder.path));
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << testing::PrintToString(folder.path);
  EXPECT_TRUE(IsFolder(attributes));

  const Text name = u"platform_tests probe";
  ASSERT_FALSE(SendToHasShortcut(name));
  EXPECT_EQ(ToggleSendTo(name).change, ShortcutChange::kMade);
  EXPECT_TRUE(SendToHasShortcut(name));
  EXPECT_TRUE(SameName(ReadShortcut(ShortcutPath(folder.path, name)).path, ProgramPath()));
  EXPECT_EQ(ToggleSendTo(name).change, ShortcutChange::kRemoved);
  EXPECT_FALSE(SendToHasShortcut(name));
}

}  // namespace
}  // namespace stamp
