// A batch's paths cost no allocation once the batch is under way: the allocations of a drop are
// as many for 1,000 paths as for 100 (the drop's own setup), on either route. Its own program,
// as it counts every allocation the process makes while a batch runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "routes/removal_route.h"
#include "routes/stamp_route.h"

namespace {

bool counting = false;
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace stamp {
namespace {

// Renames everything and reads the same facts of every item, allocating nothing itself.
class QuietStamping final : public StampPlatform {
 public:
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  Read<ItemFacts> Facts(TextView) override { return {0, {32u, 0, 0, {1, 1}}}; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  // Short enough to stay in the string itself.
  std::optional<std::string> LoadSettings() override { return "yyyymmddhhnnss"; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView, const ItemFacts&) override {
    return {0, {{2003, 3, 14, 16, 42, 8}}};
  }
  std::uint32_t Rename(TextView, TextView) override { return 0; }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList&, const PathList&) override {}
};

class QuietRemoval final : public RemovalPlatform {
 public:
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  std::uint32_t Rename(TextView, TextView) override { return 0; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  void ShowNoStamp(TextView) override {}
  void ShowFailures(const FailureList&) override {}
};

// Paths as a drop gives them: 100 files a folder.
std::vector<Text> DroppedTexts(std::size_t n, const char16_t* end) {
  std::vector<Text> texts;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string digits = std::to_string(1000000 + i);
    Text path = u"C:\\bench\\files\\d" + Text(digits.begin() + 3, digits.begin() + 5) +
                u"\\report " + Text(digits.begin(), digits.end()) + end;
    texts.push_back(std::move(path));
  }
  return texts;
}

template <typename Run>
std::size_t AllocationsOf(std::size_t n, const char16_t* end, Run run) {
  const std::vector<Text> texts = DroppedTexts(n, end);
  const std::vector<TextView> views(texts.begin(), texts.end());
  allocations = 0;
  counting = true;
  const bool allDone = run(views);
  counting = false;
  EXPECT_TRUE(allDone);
  return allocations;
}

TEST(BatchAllocations, AreAsManyForAThousandPathsAsForAHundred) {
  QuietStamping stamping;
  const auto stamp = [&](std::span<const TextView> paths) {
    return RunDrop(stamping, paths, nullptr, nullptr).allDone();
  };
  EXPECT_EQ(AllocationsOf(1000, u".txt", stamp), AllocationsOf(100, u".txt", stamp));

  QuietRemoval removal;
  const auto strip = [&](std::span<const TextView> paths) {
    return RunRemovalDrop(removal, paths, nullptr, nullptr).allDone();
  };
  EXPECT_EQ(AllocationsOf(1000, u"[20030314164208].txt", strip),
            AllocationsOf(100, u"[20030314164208].txt", strip));
}

}  // namespace
}  // namespace stamp
