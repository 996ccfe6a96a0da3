// The file a date source opens for positional reads: what it reads at an offset, at and past the
// end, and that others may rename or write the file while it is open.
#include <gtest/gtest.h>

#include "../shared/temp_folder_win.h"
#include "win/wide_win.h"
#include "win/read_only_file_win.h"

namespace stamp {
namespace {

using testing_win::TempFolder;

std::string Read(ReadOnlyFile& file, std::uint64_t offset, std::size_t size, std::uint32_t& error) {
  std::string bytes(size, '\0');
  std::size_t got = 99;
  error = file.ReadAt(offset, {reinterpret_cast<std::uint8_t*>(bytes.data()), size}, got);
  bytes.resize(got);
  return bytes;
}

TEST(ReadOnlyFile, ReadsAtEachOffsetAndGivesWhatThereIsAtTheEnd) {
  TempFolder folder(u"positional");
  const Text path = testing_win::MakeFile(folder / u"photo.jpg", "0123456789");
  ReadOnlyFile file(path);
  ASSERT_EQ(file.error(), 0u);
  const struct {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  } cases[] = {
      // On from where the last read ended, then at other offsets, back and past the end.
      {0, 4, "0123"}, {4, 2, "45"}, {6, 4, "6789"},    {3, 2, "34"},
      {8, 64, "89"},  {10, 4, ""},  {1u << 20, 4, ""}, {0, 3, "012"},
  };
  for (const auto& c : cases) {
    std::uint32_t error = 1;
    EXPECT_EQ(Read(file, c.offset, c.size, error), c.expected) << c.offset;
    EXPECT_EQ(error, 0u) << c.offset;
  }
}

// Another program may rename, write or delete the file while it is read: it is opened sharing
// all three.
TEST(ReadOnlyFile, LetsOthersRenameAndWriteTheFileMeanwhile) {
  TempFolder folder(u"positional");
  const Text path = testing_win::MakeFile(folder / u"photo.jpg", "0123456789");
  ReadOnlyFile file(path);
  ASSERT_EQ(file.error(), 0u);
  HANDLE writer =
      CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_TRUE(MoveFileW(W(path), W(folder / u"moved.jpg")));
  std::uint32_t error = 1;
  EXPECT_EQ(Read(file, 0, 3, error), "012");
  EXPECT_EQ(error, 0u);
}

TEST(ReadOnlyFile, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  TempFolder folder(u"positional");
  ReadOnlyFile missing(folder / u"gone.jpg");
  EXPECT_EQ(missing.error(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  std::uint32_t error = 0;
  EXPECT_EQ(Read(missing, 0, 4, error), "");
  EXPECT_EQ(error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));

  const Text held = testing_win::MakeFile(folder / u"held.jpg", "x");
  HANDLE alone = CreateFileW(W(held), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(alone, INVALID_HANDLE_VALUE);
  ReadOnlyFile refused(held);
  EXPECT_EQ(refused.error(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
  CloseHandle(alone);
}

}  // namespace
}  // namespace stamp
