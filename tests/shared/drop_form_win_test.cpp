// Reading a drop: the shell's block holds its names in UTF-16 or in the ANSI code page, and both
// lists are read to the empty name that ends them, never beyond the block.
#include "shared/drop_form_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>

namespace stamp {
namespace {

using namespace std::string_literals;

// A drop block as the shell hands it over: the header, then names (each ended by a 0) exactly as
// given, the list's own end included or not.
template <typename Char>
HDROP MakeDrop(const std::basic_string<Char>& names) {
  const SIZE_T bytes = sizeof(DROPFILES) + names.size() * sizeof(Char);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = sizeof(Char) == sizeof(char16_t);
  std::memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(Char));
  GlobalUnlock(block);
  return static_cast<HDROP>(block);
}

std::vector<Text> PathsOf(HDROP drop) {
  const DroppedPaths dropped(drop);
  return {dropped.paths().begin(), dropped.paths().end()};
}

TEST(DroppedPaths, WideListsAreReadToTheirEnd) {
  const struct {
    std::u16string names;
    std::vector<Text> paths;
  } cases[] = {
      {u"C:\\a.txt\0C:\\日付 b\0\0"s, {u"C:\\a.txt", u"C:\\日付 b"}},
      {u"\0"s, {}},
      // The list's own end missing: the block's end ends it.
      {u"C:\\a\0C:\\b"s, {u"C:\\a", u"C:\\b"}},
  };
  for (const auto& c : cases) {
    HDROP drop = MakeDrop(c.names);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(PathsOf(drop), c.paths);
  }
}

// The suite runs in Japanese, where the ANSI names are in code page 932; each is converted on
// its own, and one that is not valid there is left out.
TEST(DroppedPaths, AnsiListsAreConvertedNameByName) {
  ASSERT_EQ(GetACP(), 932u);
  // "C:\日付.txt", then a lead byte with no trail byte, then "C:\b".
  HDROP drop = MakeDrop("C:\\\x93\xfa\x95t.txt\0\x82\0C:\\b\0\0"s);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(PathsOf(drop), (std::vector<Text>{u"C:\\日付.txt", u"C:\\b"}));
}

}  // namespace
}  // namespace stamp
