// A batch's paths cost no allocation once the batch is under way: the allocations of a drop are
// as many for 1,000 paths as for 100 (the drop's own setup), on either route, and with the
// capture time read from each file. Its own program,
// as it counts every allocation the process makes while a batch runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/rename_log.h"
#include "core/texts.h"
#include "routes/removal_route.h"
#include "routes/stamp_route.h"
#include "stamps/capture_time.h"
#include "stamps/settings.h"

namespace {

bool counting = false;
std::size_t allocations = 0, allocated = 0;  // their count and their bytes

}  // namespace

void* operator new(std::size_t size) {
  if (counting) {
    ++allocations;
    allocated += size;
  }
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
  Read<ItemFacts> Facts(TextView) override { return {0, {32u, 0, 0, 0, {1, 1}}}; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  const std::optional<std::string>& LoadSettings() override { return settings_; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView, const ItemFacts&) override {
    return {0, {{2003, 3, 14, 16, 42, 8}}};
  }
  std::uint32_t Rename(TextView, TextView) override { return 0; }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList&, const PathList&) override {}

 private:
  // A pattern too long to be kept in a string itself, as three of the four offered are: the
  // route takes the settings' bytes without a copy a path.
  std::optional<std::string> settings_ = EncodeSettings(texts::kPattern1);
};

// A photo in memory: SOI, an APP1 Exif segment whose Exif IFD holds only DateTimeOriginal
// (2001-07-21 09:15:30), a short scan and EOI.
std::vector<std::uint8_t> SmallJpeg() {
  std::vector<std::uint8_t> bytes = {
      0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x48, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
      // IFD0: one entry, the Exif IFD's offset (0x1A)
      1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 0x1A, 0, 0, 0, 0, 0, 0, 0,
      // the Exif IFD: DateTimeOriginal, 20 ASCII bytes at 0x2C
      1, 0, 0x03, 0x90, 2, 0, 20, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0};
  for (const char c : std::string("2001:07:21 09:15:30")) {
    bytes.push_back(static_cast<std::uint8_t>(c));
  }
  bytes.push_back(0);
  const std::uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  bytes.insert(bytes.end(), std::begin(scan), std::end(scan));
  bytes.insert(bytes.end(), 300, 0x55);
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  return bytes;
}

class MemoryFile final : public PositionalFile {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override {
    got = offset >= bytes_.size() ? 0 : std::min(into.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), got, into.begin());
    return 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Stamps every path with the capture time read from one photo, as a program of capture times
// reads each file: its reads cost no allocation either.
class PhotoStamping final : public StampPlatform {
 public:
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  Read<ItemFacts> Facts(TextView) override { return {0, {32u, 0, 0, photo_.size(), {1, 1}}}; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  const std::optional<std::string>& LoadSettings() override { return settings_; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView, const ItemFacts& facts) override {
    MemoryFile file(photo_);
    const CaptureTime taken = ReadCaptureTime(file, facts.size, limits_, buffer_);
    if (taken.kind != CaptureTime::Kind::kWallClock) return {1, {}};
    return {0, {taken.wallClock}};
  }
  std::uint32_t Rename(TextView, TextView to) override {
    stampedRight_ = stampedRight_ && TextView(to).find(u"[20010721091530]") != TextView::npos;
    return 0;
  }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList&, const PathList&) override {}
  bool stampedRight() const { return stampedRight_; }

 private:
  std::optional<std::string> settings_ = "yyyymmddhhnnss";
  CaptureBuffer buffer_;  // kept from one file to the next, as a batch's platform keeps it
  std::vector<std::uint8_t> photo_ = SmallJpeg();
  CaptureLimits limits_{{2100, 1, 1, 0, 0, 0}, ~0ull};
  bool stampedRight_ = true;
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
  // With its record kept for a take-back, and shrunk as the window's job shrinks it, too: the
  // record takes its room in as many pieces for either; only a small batch's may be copied to
  // its size as it is shrunk, once.
  const auto asMany = [](std::size_t thousand, std::size_t hundred, bool kept) {
    EXPECT_LE(thousand, hundred);
    EXPECT_GE(thousand + (kept ? 1 : 0), hundred);
  };
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "record kept" : "no record");
    QuietStamping stamping;
    const auto stamp = [&](std::span<const TextView> paths) {
      RenameLog log;
      const bool done = RunDrop(stamping, paths, nullptr, kept ? &log : nullptr).allDone();
      log.Shrink();
      return done;
    };
    asMany(AllocationsOf(1000, u".txt", stamp), AllocationsOf(100, u".txt", stamp), kept);

    QuietRemoval removal;
    const auto strip = [&](std::span<const TextView> paths) {
      RenameLog log;
      const bool done = RunRemovalDrop(removal, paths, nullptr, kept ? &log : nullptr).allDone();
      log.Shrink();
      return done;
    };
    asMany(AllocationsOf(1000, u"[20030314164208].txt", strip),
           AllocationsOf(100, u"[20030314164208].txt", strip), kept);
  }
}

// The bytes a batch allocates, with its record kept for a take-back and shrunk as the window's
// job shrinks it once the batch has run, and without.
template <typename Run>
std::pair<std::size_t, std::size_t> BytesOf(std::size_t n, const char16_t* end, Run run,
                                            RenameLog& log) {
  const std::vector<Text> texts = DroppedTexts(n, end);
  const std::vector<TextView> views(texts.begin(), texts.end());
  std::pair<std::size_t, std::size_t> bytes;
  for (RenameLog* kept : {static_cast<RenameLog*>(nullptr), &log}) {
    allocated = 0;
    counting = true;
    const bool allDone = run(views, kept);
    if (kept) kept->Shrink();
    counting = false;
    EXPECT_TRUE(allDone);
    (kept ? bytes.second : bytes.first) = allocated;
  }
  EXPECT_EQ(log.size(), n);
  return bytes;
}

// A batch's record takes its room once, however long the batch: it is never copied as it grows
// nor when it is shrunk, so that it is never resident twice; what a batch allocates for it is
// within 2 % of what it keeps.
TEST(BatchAllocations, ARecordTakesItsRoomOnce) {
  constexpr std::size_t kPaths = 100000;
  QuietStamping stamping;
  RenameLog stamped;
  const auto [plain, recorded] = BytesOf(
      kPaths, u".txt",
      [&](std::span<const TextView> paths, RenameLog* log) {
        return RunDrop(stamping, paths, nullptr, log).allDone();
      },
      stamped);
  EXPECT_LE(recorded - plain, stamped.bytes() + stamped.bytes() / 50);

  QuietRemoval removal;
  RenameLog stripped;
  const auto [plainStrip, recordedStrip] = BytesOf(
      kPaths, u"[20030314164208].txt",
      [&](std::span<const TextView> paths, RenameLog* log) {
        return RunRemovalDrop(removal, paths, nullptr, log).allDone();
      },
      stripped);
  EXPECT_LE(recordedStrip - plainStrip, stripped.bytes() + stripped.bytes() / 50);
}

TEST(BatchAllocations, APhotosCaptureTimeIsReadWithoutAnAllocation) {
  PhotoStamping photos;
  const auto stamp = [&](std::span<const TextView> paths) {
    return RunDrop(photos, paths, nullptr, nullptr).allDone();
  };
  // The thread's read buffer is made at its first photo, once.
  AllocationsOf(1, u".jpg", stamp);
  const std::size_t hundred = AllocationsOf(100, u".jpg", stamp);
  EXPECT_EQ(AllocationsOf(1000, u".jpg", stamp), hundred);
  EXPECT_TRUE(photos.stampedRight());
}

}  // namespace
}  // namespace stamp
