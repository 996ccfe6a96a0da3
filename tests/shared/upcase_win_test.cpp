// The core's case folding against the system's own comparison (CompareStringOrdinal, ignoring
// case), over every character of the Basic Multilingual Plane.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <vector>

#include "core/path.h"

namespace stamp {
namespace {

int SystemOrder(char16_t a, char16_t b) {
  const wchar_t x = static_cast<wchar_t>(a), y = static_cast<wchar_t>(b);
  return CompareStringOrdinal(&x, 1, &y, 1, TRUE) - CSTR_EQUAL;
}

std::string Hex(char16_t c) {
  char text[8];
  std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The characters that are one to the system, and one to the table: each character's class, as
// the smallest character of it. The system's classes come from sorting in its order.
TEST(CaseFolding, TheTableAgreesWithTheSystemOnTheAlphabetsInUse) {
  std::vector<char16_t> all(0x10000);
  std::iota(all.begin(), all.end(), char16_t{0});
  std::stable_sort(all.begin(), all.end(),
                   [](char16_t a, char16_t b) { return SystemOrder(a, b) < 0; });
  std::vector<char16_t> systemClass(0x10000);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = at + 1;
    while (end < all.size() && SystemOrder(all[at], all[end]) == 0) ++end;
    const char16_t smallest = *std::min_element(all.begin() + static_cast<std::ptrdiff_t>(at),
                                                all.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t i = at; i < end; ++i) systemClass[all[i]] = smallest;
    at = end;
  }
  // Where the two differ: each class of the table that the system splits, with the system's
  // classes of its characters.
  std::map<char16_t, std::vector<char16_t>> tableMembers;
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    tableMembers[FoldedCase(static_cast<char16_t>(c))].push_back(static_cast<char16_t>(c));
  }
  std::size_t split = 0;
  std::string note;
  for (const auto& [folded, chars] : tableMembers) {
    std::map<char16_t, std::string> parts;  // by the system's class
    for (const char16_t c : chars)
      parts[systemClass[c]] += (parts[systemClass[c]].empty() ? "" : " ") + Hex(c);
    if (parts.size() < 2) continue;
    ++split;
    note += "  table " + Hex(folded) + ", system";
    for (const auto& [system, part] : parts) note += " {" + part + "}";
    note += "\n";
  }
  std::printf("%zu classes of the table the system splits:\n%s", split, note.c_str());

  // On the alphabets that Windows has folded since its first Unicode tables (Latin-1 and
  // Latin Extended-A, Greek, Cyrillic, Armenian, the full-width Latin forms) the two agree on
  // every plain pair of a lowercase and an uppercase letter, and the system folds nothing
  // together that the table keeps apart. They differ on the letters that only fold one way
  // (dotless i, long s, the titlecase digraphs, final sigma, the micro sign, the Greek symbol
  // forms): the table's answer governs in the core.
  const auto agreed = [](char16_t c) {
    return (c >= 0xC0 && c <= 0x17F) || (c >= 0x386 && c <= 0x3CE) || (c >= 0x400 && c <= 0x45F) ||
           (c >= 0x531 && c <= 0x586) || (c >= 0xFF21 && c <= 0xFF5A);
  };
  std::size_t pairs = 0;
  for (const auto& [folded, members] : tableMembers) {
    if (members.size() != 2 || !agreed(members[0]) || !agreed(members[1])) continue;
    ++pairs;
    EXPECT_EQ(SystemOrder(members[0], members[1]), 0) << Hex(members[0]) << " " << Hex(members[1]);
  }
  EXPECT_GT(pairs, 200u);  // the ranges hold their pairs: the check above ran over them
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    const auto ch = static_cast<char16_t>(c);
    if (!agreed(ch) || !agreed(systemClass[ch])) continue;
    EXPECT_EQ(FoldedCase(ch), FoldedCase(systemClass[ch])) << Hex(ch);
  }
}

}  // namespace
}  // namespace stamp
