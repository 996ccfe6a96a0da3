// A batch's paths read back as they were given, whether as views or in place from a drop's block
// by the table of where each name starts.
#include "core/batch_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "core/utf.h"
#include "drop_block.h"

namespace stamp {
namespace {

std::vector<Text> ByIndex(const BatchPaths& paths) {
  std::vector<Text> read;
  for (std::size_t i = 0; i < paths.size(); ++i) read.emplace_back(paths[i]);
  return read;
}

std::vector<Text> ByRange(const BatchPaths& paths) {
  std::vector<Text> read;
  for (const TextView path : paths) read.emplace_back(path);
  return read;
}

TEST(BatchPaths, EachPathReadsBackWholeInBothForms) {
  const std::vector<std::vector<Text>> lists = {
      {},
      {u"x"},
      {u"C:\\a.txt"},
      {u"C:\\a", u"b", u"C:\\日付\\写真 0001.JPG", u"\\\\server\\share\\c"},
      {u"C:\\long\\" + Text(300, u'n'), u"y", u"z"},
  };
  for (const std::vector<Text>& names : lists) {
    SCOPED_TRACE(names.empty() ? "no paths" : ToUtf8(names.front()));
    const std::vector<TextView> views(names.begin(), names.end());
    const DropBlock block(names);
    const BatchPaths forms[] = {views, block.paths()};
    for (const BatchPaths& paths : forms) {
      EXPECT_EQ(paths.size(), names.size());
      EXPECT_EQ(paths.empty(), names.empty());
      EXPECT_EQ(ByIndex(paths), names);
      EXPECT_EQ(ByRange(paths), names);
      // The library's algorithms take its iterators, also from two copies of the list.
      const BatchPaths copy = paths;
      EXPECT_EQ(std::vector<Text>(paths.begin(), copy.end()), names);
    }
  }
}

// A table of no entry at all, as a block of no name gives none, and a list made of nothing.
TEST(BatchPaths, NoTableAndNoListHoldNoPath) {
  const std::vector<BatchPaths> empty = {BatchPaths(), BatchPaths(u"", {}),
                                         std::span<const TextView>()};
  for (const BatchPaths& paths : empty) {
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(paths.size(), 0u);
    EXPECT_TRUE(paths.begin() == paths.end());
  }
  const std::array<TextView, 2> array = {u"C:\\a", u"C:\\b"};
  EXPECT_EQ(ByIndex(array), (std::vector<Text>{u"C:\\a", u"C:\\b"}));
}

}  // namespace
}  // namespace stamp
