// A batch's items read from their folder's listing give what each item's own read gives; an item
// the listing does not name, or a folder that is not listed, is read alone.
#include "win/folder_facts_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/decimal.h"
#include "win/item_reads_win.h"
#include "win/wide_win.h"
#include "temp_folder_win.h"

namespace stamp {
namespace {

using namespace testing_win;

// What the listing gave matches the item's own read, and its identity (where it gave one) the
// one read through a handle of the item.
void ExpectOwnRead(const stamp::Read<ItemFacts>& got, TextView path) {
  const stamp::Read<ItemFacts> own = ReadFacts(path);
  EXPECT_EQ(got.error, own.error);
  EXPECT_EQ(got.value.attributes, own.value.attributes);
  EXPECT_EQ(got.value.lastWrite, own.value.lastWrite);
  EXPECT_EQ(got.value.creation, own.value.creation);
  EXPECT_EQ(got.value.size, own.value.size);
  if (got.value.id.known()) {
    const stamp::Read<ItemId> id = ReadIdentity(path);
    EXPECT_EQ(id.error, 0u);
    EXPECT_EQ(got.value.id.volume, id.value.volume);
    EXPECT_EQ(got.value.id.file, id.value.file);
  }
}

// Whether facts came from the folder's listing: it gives each item its identity, which an item's
// own read (ReadFacts) does not.
bool FromListing(const stamp::Read<ItemFacts>& got) {
  return got.error == 0 && got.value.id.known();
}

class Listings : public testing::Test {
 protected:
  // Enough plain files, each with a time and a size of its own, for the folder to be listed.
  void MakeFillers(const Text& folder, WORD count) {
    for (WORD i = 0; i < count; ++i) {
      const Text path =
          MakeFile(folder + u"\\filler " + Decimal(static_cast<unsigned>(i)) + u".txt",
                   std::string(i + 1u, 'f'));
      ASSERT_FALSE(path.empty());
      ASSERT_TRUE(SetModified(path, 2004, static_cast<WORD>(1 + i % 12),
                              static_cast<WORD>(1 + i % 28), static_cast<WORD>(i % 24),
                              static_cast<WORD>(i % 60), 7));
      texts_.push_back(path);
    }
  }
  std::vector<TextView> Views() const { return {texts_.begin(), texts_.end()}; }

  TempFolder folder_{u"folder_facts_test"};
  const Text& root_ = folder_.path();
  std::vector<Text> texts_;
};

TEST_F(Listings, AnItemReadFromTheListingGivesWhatItsOwnReadGives) {
  const Text docs = MakeFolder(root_ + u"\\docs");
  MakeFillers(docs, 40);
  struct Case {
    const char16_t* name;
    DWORD set;                  // attributes set on the item, 0 for none
    bool folder;                // made as a folder
    bool listed;                // the listing names it
    bool make;                  // made here
    const char16_t* own = u"";  // its own name, where the listing names it in another case
  } cases[] = {
      {u"plain", FILE_ATTRIBUTE_DIRECTORY, true, true, true},
      {u"read-only folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, true, true, true},
      {u"hidden folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, true, true, true},
      {u"archived folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE, true, true, true},
      {u"read-only.txt", FILE_ATTRIBUTE_READONLY, false, true, true},
      {u"hidden.txt", FILE_ATTRIBUTE_HIDDEN, false, true, true},
      {u"Report.txt", 0, false, true, true},
      // The same item in another case: the listing names it, in its own case.
      {u"REPORT.TXT", 0, false, true, false, u"Report.txt"},
      {u"missing.txt", 0, false, false, false},
  };
  for (const Case& c : cases) {
    const Text path = docs + u"\\" + c.name;
    if (c.make) {
      ASSERT_FALSE((c.folder ? MakeFolder(path) : MakeFile(path)).empty());
      ASSERT_TRUE(SetModified(path, 2003, 3, 14, 16, 42, 8));
      if (c.set != 0) {
        ASSERT_TRUE(SetFileAttributesW(W(Exact(path)), c.set));
      }
    }
    texts_.push_back(path);
  }
  // A short name is read under its long form: the listing never names it.
  const Text longName = MakeFile(docs + u"\\quarterly figures 2003.xls");
  wchar_t shortForm[MAX_PATH];
  const DWORD length = GetShortPathNameW(W(longName), shortForm, MAX_PATH);
  ASSERT_GT(length, 0u);
  const Text shortName = FromW(shortForm, length);
  texts_.push_back(shortName);
  const UnixLink link(docs + u"\\linked", "plain");
  if (link.made()) texts_.push_back(docs + u"\\linked");

  FolderListings listings;
  const std::vector<TextView> views = Views();
  listings.List(views);
  for (const Case& c : cases) {
    const Text path = docs + u"\\" + c.name;
    SCOPED_TRACE(testing::PrintToString(path));
    EXPECT_EQ(listings.OwnName(path), TextView(c.own));
    const stamp::Read<ItemFacts> got = listings.Read(path);
    EXPECT_EQ(FromListing(got), c.listed);
    if (c.listed) {
      EXPECT_EQ(ReadFacts(path).value.attributes & FILE_ATTRIBUTE_DIRECTORY,
                c.folder ? FILE_ATTRIBUTE_DIRECTORY : 0u);
    }
    ExpectOwnRead(got, path);
    // Given once: the same text again is read alone.
    EXPECT_FALSE(FromListing(listings.Read(path)));
  }
  EXPECT_NE(shortName, longName);
  const stamp::Read<ItemFacts> shortRead = listings.Read(shortName);
  EXPECT_FALSE(FromListing(shortRead));
  ExpectOwnRead(shortRead, shortName);
  if (link.made()) {
    const Text linked = docs + u"\\linked";
    ASSERT_NE(ReadFacts(linked).value.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    const stamp::Read<ItemFacts> linkedRead = listings.Read(linked);
    EXPECT_TRUE(FromListing(linkedRead));
    ExpectOwnRead(linkedRead, linked);
  }
  for (const Text& filler : texts_) {
    if (filler.find(u"\\filler ") == Text::npos) continue;
    const stamp::Read<ItemFacts> got = listings.Read(filler);
    ASSERT_TRUE(FromListing(got)) << testing::PrintToString(filler);
    ExpectOwnRead(got, filler);
  }
  // An empty list lets go of the batch: nothing is given from the listing any more.
  const std::vector<TextView> again = Views();
  listings.List(again);
  ASSERT_TRUE(FromListing(listings.Read(texts_[1])));
  listings.List({});
  EXPECT_FALSE(FromListing(listings.Read(texts_.front())));
}

// A folder is listed only for many items of the batch; one that cannot be listed leaves its
// items to their own reads; a text given twice is listed once.
// The listing gives each item its identity, the one a handle of the item gives, for files and
// folders and through another drive letter of the same folder (Wine's Z:): the identity is the
// item's, whatever path reaches it.
TEST_F(Listings, EachListedItemHasTheIdentityItsHandleGives) {
  const Text docs = MakeFolder(root_ + u"\\docs");
  MakeFillers(docs, 40);
  texts_.push_back(MakeFolder(docs + u"\\sub"));
  const Text other = OtherDrivePath(docs);
  std::vector<Text> spellings = {docs};
  if (!other.empty()) spellings.push_back(other);
  std::vector<ItemId> first;
  for (const Text& folder : spellings) {
    SCOPED_TRACE(testing::PrintToString(folder));
    std::vector<Text> paths;
    for (const Text& path : texts_) paths.push_back(folder + path.substr(docs.size()));
    const std::vector<TextView> views(paths.begin(), paths.end());
    FolderListings listings;
    listings.List(views);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(paths[i]));
      const stamp::Read<ItemFacts> got = listings.Read(paths[i]);
      ASSERT_EQ(got.error, 0u);
      ASSERT_TRUE(FromListing(got));
      const stamp::Read<ItemId> own = ReadIdentity(paths[i]);
      ASSERT_EQ(own.error, 0u);
      EXPECT_EQ(got.value.id.volume, own.value.volume);
      EXPECT_EQ(got.value.id.file, own.value.file);
      if (first.size() < paths.size()) {
        // Two items, two identities.
        for (const ItemId& before : first) EXPECT_FALSE(before == got.value.id);
        first.push_back(got.value.id);
      } else {
        EXPECT_TRUE(first[i] == got.value.id) << "the same item through another drive letter";
      }
    }
  }
  if (other.empty()) GTEST_SKIP() << "no other drive letter reaches the folder here";
}

TEST_F(Listings, FewItemsAndFoldersThatCannotBeListedAreReadAlone) {
  const Text few = MakeFolder(root_ + u"\\few");
  MakeFillers(few, 3);
  const Text many = MakeFolder(root_ + u"\\many");
  MakeFillers(many, 40);
  const Text twice = texts_.back();
  const std::size_t secondCopy = texts_.size();
  texts_.push_back(twice);
  for (int i = 0; i < 40; ++i) {
    texts_.push_back(root_ + u"\\gone\\item " + Decimal(static_cast<unsigned>(i)) + u".txt");
  }
  FolderListings listings;
  const std::vector<TextView> views = Views();
  listings.List(views);
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const Text& path = texts_[i];
    SCOPED_TRACE(testing::PrintToString(path));
    const bool listed = path.starts_with(many + u"\\") && i != secondCopy;
    const stamp::Read<ItemFacts> got = listings.Read(path);
    EXPECT_EQ(FromListing(got), listed);
    ExpectOwnRead(got, path);
  }
  EXPECT_EQ(listings.Read(root_ + u"\\gone\\item 0.txt").error,
            static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

// A folder is listed when the batch reads its first item, so that what a listing gives is what
// the item holds then: a change made after the batch took its paths is seen.
TEST_F(Listings, AFolderIsListedWhenItsFirstItemIsRead) {
  const Text docs = MakeFolder(root_ + u"\\docs");
  MakeFillers(docs, 40);
  FolderListings listings;
  const std::vector<TextView> views = Views();
  listings.List(views);
  for (const Text& path : texts_) {
    ASSERT_TRUE(SetModified(path, 2011, 6, 5, 4, 3, 2));
  }
  for (const Text& path : texts_) {
    SCOPED_TRACE(testing::PrintToString(path));
    const stamp::Read<ItemFacts> got = listings.Read(path);
    ASSERT_TRUE(FromListing(got));
    ExpectOwnRead(got, path);
  }
}

// A batch that keeps names has each folder it lists listed to its end, and keeps the names it
// asked for (not a folder's), also those past the last of its items; a folder it did not list
// has none kept, and a batch that keeps none keeps nothing.
TEST_F(Listings, KeptNamesAreEveryNameOfAFolderListedWhole) {
  const Text docs = MakeFolder(root_ + u"\\docs");
  MakeFillers(docs, 40);
  const Text few = MakeFolder(root_ + u"\\few");
  MakeFillers(few, 3);
  ASSERT_FALSE(MakeFile(docs + u"\\zz beyond.keep", "k").empty());
  ASSERT_FALSE(MakeFile(docs + u"\\a first.KEEP", "k").empty());
  ASSERT_FALSE(MakeFolder(docs + u"\\folder.keep").empty());
  const auto keep = [](TextView name) {
    return name.ends_with(u".keep") || name.ends_with(u".KEEP");
  };
  for (const bool keeping : {true, false}) {
    FolderListings listings;
    if (keeping) listings.KeepNames(keep);
    const std::vector<TextView> views = Views();
    listings.List(views);
    ExpectOwnRead(listings.Read(texts_.front()), texts_.front());
    ExpectOwnRead(listings.Read(texts_.back()), texts_.back());
    const std::vector<Text>* kept = listings.KeptNames(docs + u"\\");
    EXPECT_EQ(listings.KeptNames(few + u"\\"), nullptr);
    if (!keeping) {
      EXPECT_EQ(kept, nullptr);
      continue;
    }
    ASSERT_NE(kept, nullptr);
    std::vector<Text> names = *kept;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{u"a first.KEEP", u"zz beyond.keep"}));
    // The folder's other items of the batch are still given by the listing.
    for (std::size_t i = 1; i < 40; ++i) EXPECT_TRUE(FromListing(listings.Read(texts_[i])));
  }
}

}  // namespace
}  // namespace stamp
