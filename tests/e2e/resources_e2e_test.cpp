// What each built program carries for the shell, read from its file as Explorer reads it: a
// version resource in English and in Japanese, and an icon drawn at every size Windows asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "programs_win.h"
#include "session_win.h"
#include "core/utf.h"

namespace e2e {
namespace {

Text ProgramFile(Program program) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  Text path = stamp::FromW(buffer, length);
  path.resize(stamp::LastPos(path, u'\\') - 1);  // ...\tests
  path.resize(stamp::LastPos(path, u'\\'));      // ...\ (the build folder)
  return path + u"bin\\" + ProgramName(program) + u".exe";
}

Text VersionValue(const std::vector<char>& info, const wchar_t* block, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return u"<none>";
  const auto* chars = static_cast<const wchar_t*>(value);
  return stamp::FromW(chars, wcslen(chars));
}

// The Japanese block holds the fields of the English one, its description in Japanese, and the
// translations name both, so that Explorer shows a Japanese user the Japanese block.
TEST(ProgramResources, TheVersionResourceHasAnEnglishAndAJapaneseBlock) {
  for (const Program program : AllPrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    const Text file = ProgramFile(program);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(stamp::W(file), &ignored);
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(stamp::W(file), 0, size, info.data()));

    struct Translation {
      WORD language, codePage;
    };
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    std::set<std::pair<WORD, WORD>> translations;
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
      const Translation& t = static_cast<const Translation*>(value)[i];
      translations.insert({t.language, t.codePage});
    }
    EXPECT_EQ(translations, (std::set<std::pair<WORD, WORD>>{{0x409, 1200}, {0x411, 1200}}));

    EXPECT_EQ(VersionValue(info, L"041104b0", L"FileDescription"),
              Text(Declared(program).descriptionJa));
    EXPECT_NE(VersionValue(info, L"040904b0", L"FileDescription"), u"<none>");
    for (const wchar_t* name : {L"CompanyName", L"FileVersion", L"InternalName", L"LegalCopyright",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
      SCOPED_TRACE(stamp::ToUtf8(stamp::FromW(name, wcslen(name))));
      EXPECT_NE(VersionValue(info, L"040904b0", name), u"<none>");
      EXPECT_EQ(VersionValue(info, L"041104b0", name), VersionValue(info, L"040904b0", name));
    }
    EXPECT_EQ(VersionValue(info, L"041104b0", L"ProductName"), Text(ProgramName(program)));
  }
}

#pragma pack(push, 2)
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

struct Pixel {
  BYTE blue, green, red, alpha;
  bool operator==(const Pixel&) const = default;
};

// The icon's image of size × size as the system makes an icon of it, top row first.
std::vector<Pixel> IconPixels(HMODULE module, WORD id, int size) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  if (!found) return {};
  auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, found)));
  HICON icon = CreateIconFromResourceEx(bits, SizeofResource(module, found), TRUE, 0x00030000, size,
                                        size, 0);
  if (!icon) return {};
  ICONINFO parts{};
  std::vector<Pixel> pixels;
  if (GetIconInfo(icon, &parts)) {
    BITMAP bitmap{};
    GetObjectW(parts.hbmColor, sizeof(bitmap), &bitmap);
    if (bitmap.bmWidth == size && bitmap.bmHeight == size) {
      BITMAPINFO format{};
      format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      format.bmiHeader.biWidth = size;
      format.bmiHeader.biHeight = -size;  // top row first
      format.bmiHeader.biPlanes = 1;
      format.bmiHeader.biBitCount = 32;
      format.bmiHeader.biCompression = BI_RGB;
      pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
      HDC dc = GetDC(nullptr);
      if (GetDIBits(dc, parts.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &format,
                    DIB_RGB_COLORS) != size) {
        pixels.clear();
      }
      ReleaseDC(nullptr, dc);
    }
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
  }
  DestroyIcon(icon);
  return pixels;
}

// Every size the shell asks for at 100 to 200 % is drawn at that size in 32-bit colour (from 40
// up as PNG), beside the 16-colour 16 × 16 and 32 × 32 images; each of them, made into an
// icon, is the one design: a black outline, white inside it, and one colour in the centre.
TEST(ProgramResources, TheIconHoldsAnImageOfEachSizeInTheOneDesign) {
  for (const Program program : AllPrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    HMODULE module = LoadLibraryExW(stamp::W(ProgramFile(program)), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
    HRSRC group =
        FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    WORD count = 0;
    std::memcpy(&count, directory + 4, sizeof(count));
    ASSERT_LE(6 + count * sizeof(GroupEntry), SizeofResource(module, group));
    std::set<std::pair<int, int>> images;  // (size, bits per pixel)
    std::optional<Pixel> centreColour;
    for (WORD i = 0; i < count; ++i) {
      GroupEntry entry{};
      std::memcpy(&entry, directory + 6 + i * sizeof(GroupEntry), sizeof(entry));
      const int size = entry.width == 0 ? 256 : entry.width;
      images.insert({size, entry.bitCount});
      if (entry.bitCount != 32) continue;
      SCOPED_TRACE(size);
      const std::vector<Pixel> pixels = IconPixels(module, entry.id, size);
      ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size)) << "an icon of its size";
      const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)]; };
      const int outline = std::max(1, size / 32);
      const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255};
      for (const int edge : {0, outline - 1, size - outline, size - 1}) {
        EXPECT_EQ(at(edge, size / 2), black);
        EXPECT_EQ(at(size / 2, edge), black);
      }
      EXPECT_EQ(at(outline, outline), white);
      EXPECT_EQ(at(size - 1 - outline, size - 1 - outline), white);
      EXPECT_EQ(at(outline, size / 2), white) << "the outline is as thick on every side";
      const Pixel centre = at(size / 2, size / 2);
      EXPECT_NE(centre, white);
      EXPECT_NE(centre, black);
      EXPECT_EQ(centre.alpha, 255);
      if (!centreColour) centreColour = centre;
      EXPECT_EQ(centre, *centreColour) << "the disc has one colour at every size";
    }
    EXPECT_EQ(images, (std::set<std::pair<int, int>>{{16, 4},
                                                     {32, 4},
                                                     {16, 32},
                                                     {20, 32},
                                                     {24, 32},
                                                     {32, 32},
                                                     {40, 32},
                                                     {48, 32},
                                                     {64, 32},
                                                     {256, 32}}));
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace e2e
