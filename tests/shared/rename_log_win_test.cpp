// A take-back record as the programs build it, without exceptions: the library's shrink_to_fit
// keeps a text's capacity there, so a record's shrink must give its slack back by itself.
#include <gtest/gtest.h>

#include <string>

#include "core/rename_log.h"

namespace stamp {
namespace {

TEST(RenameLogAsBuilt, AShrunkLogKeepsNoMoreThanItsRecords) {
  // Without a Reserve, the log's first piece takes a full piece's room.
  RenameLog log;
  constexpr int kRenames = 2000;
  for (int i = 0; i < kRenames; ++i) {
    const std::string digits = std::to_string(100000 + i);
    const Text from = u"C:\\d\\f" + Text(digits.begin(), digits.end()) + u".txt";
    const Text to = u"C:\\d\\f" + Text(digits.begin(), digits.end()) + u"[20030314164208].txt";
    log.Add(from, to, {1, static_cast<std::uint64_t>(i)});
  }
  ASSERT_GE(log.bytes(), std::size_t{1} << 20);
  log.Shrink();
  // A few bytes a rename: 2,000 of them take some 12 KB, not the piece's 1 MiB.
  EXPECT_LT(log.bytes(), std::size_t{32} << 10);
  const auto renames = log.InOrder();
  ASSERT_EQ(renames.size(), std::size_t{kRenames});
  EXPECT_EQ(renames.back().first, u"C:\\d\\f101999.txt");
  EXPECT_EQ(renames.back().second, u"C:\\d\\f101999[20030314164208].txt");
}

}  // namespace
}  // namespace stamp
