// An item is what it is, not how its path is spelled: one spelling per path, names of one folded
// text that are two items, and a take-back or put-back that turns only the item the batch
// renamed; a path the batch's own renames created named nothing when it began.
#include <gtest/gtest.h>

#include "fake_files.h"
#include "core/batch.h"
#include "core/reversal.h"
#include "core/utf.h"

namespace stamp {
namespace {

TEST(CanonicalPath, IsHowWindowsReadsAFullPathInTextAlone) {
  const struct {
    const char16_t* given;
    const char16_t* canonical;
  } cases[] = {
      {u"C:\\d\\x.txt", u"C:\\d\\x.txt"},
      {u"c:\\d\\x.txt", u"C:\\d\\x.txt"},
      {u"C:/d/x.txt", u"C:\\d\\x.txt"},
      {u"\\\\?\\C:\\d\\x.txt", u"C:\\d\\x.txt"},
      {u"\\\\.\\c:\\d\\x.txt", u"C:\\d\\x.txt"},
      {u"C:\\d\\.\\x.txt", u"C:\\d\\x.txt"},
      {u"C:\\d\\e\\..\\x.txt", u"C:\\d\\x.txt"},
      {u"C:\\..\\d\\x.txt", u"C:\\d\\x.txt"},
      {u"C:\\d\\\\x.txt", u"C:\\d\\x.txt"},
      {u"C:\\d\\fold\\\\", u"C:\\d\\fold"},
      {u"\\\\?\\C:\\d\\fold\\", u"C:\\d\\fold"},
      {u"\\\\?\\UNC\\server\\share\\d\\x.txt", u"\\\\server\\share\\d\\x.txt"},
      {u"\\\\server\\share\\d\\..\\..\\x.txt", u"\\\\server\\share\\x.txt"},
      {u"\\\\server\\share\\", u"\\\\server\\share\\"},
      {u"C:\\", u"C:\\"},
      {u"\\\\?\\C:\\", u"C:\\"},
      {u"C:\\d\\x.txt. ", u"C:\\d\\x.txt. "},  // nothing trimmed
      {u"C:\\D\\X.TXT", u"C:\\D\\X.TXT"},      // names keep their case
      {u"a.txt", u"a.txt"},                    // no full path: as given
      {u"C:", u"C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.given));
    EXPECT_EQ(CanonicalPath(c.given), c.canonical);
    // A path taken as it is must be its own spelling.
    if (IsCanonical(c.given)) {
      EXPECT_EQ(Text(c.given), c.canonical);
    }
  }
  // A plain full path, most of any drop, is taken as it is.
  EXPECT_TRUE(IsCanonical(u"C:\\d\\x.txt"));
  EXPECT_TRUE(IsCanonical(u"\\\\server\\share\\d\\x.txt"));
}

constexpr DateTime kTime{2004, 4, 1, 9, 0, 0}, kOther{2005, 5, 2, 10, 0, 0};

std::vector<std::pair<Text, std::uint32_t>> Listed(const FailureList& failures) {
  std::vector<std::pair<Text, std::uint32_t>> listed;
  for (const Failure& failure : failures.listed()) listed.emplace_back(failure.path, failure.code);
  return listed;
}

// Where the folder tells names of one folded text apart, each is an item of its own: renamed,
// or listed with its reason, never left without a word; the same item by another case is one.
TEST(CaseTwins, AreTwoItemsEachRenamedOrListed) {
  const struct {
    const char* what;
    bool otherTime;
    std::vector<Text> given;
    std::vector<Text> after;
    std::vector<std::pair<Text, std::uint32_t>> listed;
  } cases[] = {
      {"two times",
       true,
       {u"C:\\x\\a.txt", u"C:\\x\\A.txt"},
       {u"C:\\x", u"C:\\x\\A[20050502100000].txt", u"C:\\x\\a[20040401090000].txt"},
       {}},
      // One stamp for both: the second new name is the first's to the folder.
      {"one time",
       false,
       {u"C:\\x\\a.txt", u"C:\\x\\A.txt"},
       {u"C:\\x", u"C:\\x\\A.txt", u"C:\\x\\a[20040401090000].txt"},
       {{u"C:\\x\\A.txt", kErrorAlreadyExists}}},
      {"one of them twice, in a third case",
       true,
       {u"C:\\x\\a.txt", u"C:\\x\\A.txt", u"C:\\x\\a.TXT"},
       {u"C:\\x", u"C:\\x\\A[20050502100000].txt", u"C:\\x\\a[20040401090000].txt"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles files;
    files.caseSensitive = true;
    files.Add(u"C:\\x", true, kTime);
    files.Add(u"C:\\x\\a.txt", false, kTime);
    files.Add(u"C:\\x\\A.txt", false, c.otherTime ? kOther : kTime);
    FilesStamping stamping(files);
    const std::vector<TextView> views(c.given.begin(), c.given.end());
    const Batch batch = RunDrop(stamping, views);
    EXPECT_EQ(files.Paths(), c.after);
    EXPECT_EQ(Listed(batch.failures), c.listed);
  }
}

// A path that named nothing when the batch began is not found, though one of the batch's own
// renames made it since: the item, or a folder above it.
TEST(MissingAtTheStart, StaysMissing) {
  FakeFiles files;
  files.Add(u"C:\\x", true, kTime);
  files.Add(u"C:\\x\\A[1]", true, kTime);
  files.Add(u"C:\\x\\A[1]\\y[2].txt", false, kTime);
  files.Add(u"C:\\x\\b[1].txt", false, kTime);
  FilesRemoval removal(files);
  const std::vector<TextView> given = {u"C:\\x\\A[1]", u"C:\\x\\A\\y[2].txt", u"C:\\x\\b[1].txt",
                                       u"C:\\x\\B.txt"};
  const Batch batch = RunRemovalDrop(removal, given);
  EXPECT_EQ(files.Paths(),
            (std::vector<Text>{u"C:\\x", u"C:\\x\\A", u"C:\\x\\A\\y[2].txt", u"C:\\x\\b.txt"}));
  EXPECT_EQ(Listed(batch.failures), (std::vector<std::pair<Text, std::uint32_t>>{
                                        {u"C:\\x\\A\\y[2].txt", kErrorPathNotFound},
                                        {u"C:\\x\\B.txt", kErrorFileNotFound}}));
}

// What the user did between the batch and its take-back (or between a take-back and its
// put-back), to the item at one name.
enum class Meanwhile { kNothing, kReplaced, kMoved, kDeleted };

// A batch that stamped a file and a folder with its content, then the take-back, then the
// put-back: the item at the name must be the one the batch renamed; another one is left as it
// is, and listed; an item moved away is not searched for.
TEST(Reversal, TurnsOnlyTheItemsTheBatchRenamed) {
  const Text kT = u"[20040401090000]";
  const Text file = u"C:\\x\\f.txt", folder = u"C:\\x\\D", inner = u"C:\\x\\D\\in.txt";
  const Text stampedFile = u"C:\\x\\f" + kT + u".txt", stampedFolder = u"C:\\x\\D" + kT;
  const Text stampedInner = stampedFolder + u"\\in" + kT + u".txt";
  const struct {
    const char* what;
    bool putBack;  // the change is made after the take-back, before the put-back
    Text at;       // the path changed
    bool folder;
    Meanwhile meanwhile;
    std::vector<std::pair<Text, std::uint32_t>> listed;
    std::vector<Text> after;  // the tree after the reversal, beside C:\x and the moved items
  } cases[] = {
      {"nothing", false, {}, false, Meanwhile::kNothing, {}, {folder, inner, file}},
      {"a file replaced",
       false,
       stampedFile,
       false,
       Meanwhile::kReplaced,
       {{stampedFile, kReasonReplacedBeforeTakeBack}},
       {folder, inner, stampedFile}},
      {"a file moved",
       false,
       stampedFile,
       false,
       Meanwhile::kMoved,
       {{stampedFile, kErrorFileNotFound}},
       {folder, inner}},
      {"a file deleted",
       false,
       stampedFile,
       false,
       Meanwhile::kDeleted,
       {{stampedFile, kErrorFileNotFound}},
       {folder, inner}},
      // The user's folder of the stamped name, and the file of the stamped name in it, are the
      // user's: neither is taken back.
      {"a folder replaced",
       false,
       stampedFolder,
       true,
       Meanwhile::kReplaced,
       {{stampedInner, kReasonReplacedBeforeTakeBack},
        {stampedFolder, kReasonReplacedBeforeTakeBack}},
       {stampedFolder, stampedInner, file}},
      {"a file replaced before the put-back",
       true,
       file,
       false,
       Meanwhile::kReplaced,
       {{file, kReasonReplacedBeforePutBack}},
       {stampedFolder, stampedInner, file}},
      {"a folder replaced before the put-back",
       true,
       folder,
       true,
       Meanwhile::kReplaced,
       {{inner, kReasonReplacedBeforePutBack}, {folder, kReasonReplacedBeforePutBack}},
       {folder, inner, stampedFile}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles files;
    files.Add(u"C:\\x", true, kTime);
    files.Add(file, false, kTime);
    files.Add(folder, true, kTime);
    files.Add(inner, false, kTime);
    FilesStamping stamping(files);
    FilesReversal reversal(files);
    RenameLog log;
    const std::vector<TextView> given = {file, inner, folder};
    // The folder's time is its own, read before the rename inside it.
    const Batch batch = RunDrop(stamping, given, nullptr, &log);
    ASSERT_TRUE(batch.allDone());
    ASSERT_EQ(files.Paths(),
              (std::vector<Text>{u"C:\\x", stampedFolder, stampedInner, stampedFile}));
    TakeBackRecord record(std::move(log));
    const auto change = [&] {
      const Text moved = u"C:\\moved" + Text(c.folder ? u"" : u".txt");
      switch (c.meanwhile) {
        case Meanwhile::kNothing:
          return;
        case Meanwhile::kReplaced:
          ASSERT_EQ(files.Rename(c.at, moved), 0u);
          files.Add(c.at, c.folder, kOther);
          if (c.folder) {
            files.Add(c.at + (c.putBack ? u"\\in.txt" : u"\\in" + kT + u".txt"), false, kOther);
          }
          return;
        case Meanwhile::kMoved:
          ASSERT_EQ(files.Rename(c.at, moved), 0u);
          return;
        case Meanwhile::kDeleted:
          files.Remove(c.at);
          return;
      }
    };
    if (!c.putBack) change();
    Batch back;
    TakeBack(record, Reversal::kTakeBack, reversal, nullptr, back);
    Batch again;
    if (c.putBack) {
      ASSERT_TRUE(back.failures.empty());
      change();
      TakeBack(record, Reversal::kPutBack, reversal, nullptr, again);
    }
    EXPECT_EQ(Listed((c.putBack ? again : back).failures), c.listed);
    std::vector<Text> after = {u"C:\\x"};
    after.insert(after.end(), c.after.begin(), c.after.end());
    std::vector<Text> tree;
    for (const Text& path : files.Paths()) {
      if (!path.starts_with(u"C:\\moved")) tree.push_back(path);
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(tree, after);
  }
}

// A settings file too large to be one is not told as a missing one.
TEST(SettingsTooLarge, HasItsOwnReason) {
  class Oversized final : public StampPlatform {
   public:
    explicit Oversized(FakeFiles& files) : files_(files) {}
    Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
    Read<ItemId> IdentityOf(TextView path) override { return files_.IdentityOf(path); }
    Read<ItemFacts> Facts(TextView) override { return {0, {32u, 0, 0, 0, {}}}; }
    const std::optional<std::string>& LoadSettings() override {
      static const std::optional<std::string> none;
      return none;
    }
    PatternStatus SettingsProblem() override { return PatternStatus::kTooLarge; }
    AnsiDecoder Ansi() override { return nullptr; }
    Read<ItemTime> StampTime(TextView, const ItemFacts&) override { return {}; }
    std::uint32_t Rename(TextView, TextView) override { return 0; }
    void ShowSettingsProblem(PatternStatus status) override { shown.push_back(status); }
    void ShowFailures(const FailureList&, const PathList&) override {}
    std::vector<PatternStatus> shown;

   private:
    FakeFiles& files_;
  };
  FakeFiles files;
  Oversized platform(files);
  const std::vector<TextView> given = {u"C:\\x\\a.txt", u"C:\\x\\b.txt"};
  const Batch batch = RunDrop(platform, given);
  EXPECT_EQ(platform.shown, std::vector<PatternStatus>{PatternStatus::kTooLarge});
  EXPECT_EQ(Listed(batch.failures), (std::vector<std::pair<Text, std::uint32_t>>{
                                        {u"C:\\x\\a.txt", kReasonSettingsTooLarge},
                                        {u"C:\\x\\b.txt", kReasonSettingsTooLarge}}));
  // The command line stops before its first path, with the same reason shown.
  EXPECT_EQ(RunCommandLine(platform, {u"C:\\x\\a.txt"}).exitCode, 1);
  EXPECT_EQ(platform.shown.back(), PatternStatus::kTooLarge);
}

}  // namespace
}  // namespace stamp
