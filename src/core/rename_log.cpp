// A record, in UTF-16 units: a unit of flags (bit 0: a folder follows, bit 1: a changed part
// follows) and of how long a start the old name shares with the last record's (the other bits);
// the folder, as its length and its units; the changed part, as the length of the start it shares
// with the last record's, the length of the rest and the rest; the lengths of the start and the
// end the old and the new name share; and the rest of the old name, as the length of the end it
// shares with the last record's (beyond the start), the length of what lies between and its
// units; last, the item's file ID less the last record's (the first record's in a piece less 0),
// its sign in its lowest bit, 15 bits a unit from the lowest, each unit but the last marked by its
// high bit. A batch's paths of one folder, stamped with one time, so take a few units each beside
// the digits that tell their names apart.
#include "core/rename_log.h"

#include <algorithm>

namespace stamp {
namespace {

constexpr std::uint32_t kFolderFollows = 1, kChangedFollows = 2;
constexpr std::size_t kFlagBits = 2;
constexpr std::size_t kMostShared = 0xFFFF >> kFlagBits;
// The units a record takes beside its texts, at most: its flags, each length in two units and
// the file ID's difference in five.
constexpr std::size_t kMostOwnUnits = 1 + 2 * 7 + 5;
// The units a record of a batch's path takes beside its old name, as Reserve expects them: its
// flags, its four lengths and its file ID's difference, one unit each.
constexpr std::size_t kOwnUnits = 6;

// A length in one unit below 0x8000, else in two (the first marked by its high bit).
void PutLength(std::u16string& units, std::size_t value) {
  if (value < 0x8000) {
    units.push_back(static_cast<char16_t>(value));
    return;
  }
  units.push_back(static_cast<char16_t>(0x8000 | (value >> 16)));
  units.push_back(static_cast<char16_t>(value & 0xFFFF));
}

std::size_t GetLength(const std::u16string& units, std::size_t& at) {
  const std::size_t first = units[at++];
  if (first < 0x8000) return first;
  return (first & 0x7FFF) << 16 | units[at++];
}

void PutDifference(std::u16string& units, std::uint64_t value, std::uint64_t last) {
  const std::uint64_t difference = value - last;
  // The sign in the lowest bit, so that a small step either way takes few units.
  std::uint64_t v = difference >> 63 ? ~difference << 1 | 1 : difference << 1;
  for (; v >= 0x8000; v >>= 15) units.push_back(static_cast<char16_t>(0x8000 | (v & 0x7FFF)));
  units.push_back(static_cast<char16_t>(v));
}

std::uint64_t GetDifference(const std::u16string& units, std::size_t& at, std::uint64_t last) {
  std::uint64_t v = 0;
  for (unsigned shift = 0;; shift += 15) {
    const std::uint64_t unit = units[at++];
    v |= (unit & 0x7FFF) << shift;
    if (unit < 0x8000) break;
  }
  return last + (v & 1 ? ~(v >> 1) : v >> 1);
}

std::size_t SharedStart(TextView a, TextView b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// What a and b share at their end, within what lies after their first skip units.
std::size_t SharedEnd(TextView a, TextView b, std::size_t skip) {
  std::size_t n = 0;
  while (n < a.size() - skip && n < b.size() - skip && a[a.size() - 1 - n] == b[b.size() - 1 - n]) {
    ++n;
  }
  return n;
}

}  // namespace

void RenameLog::Reserve(std::span<const TextView> paths) {
  // Each path's record as Add writes it, against the path before it, without its changed part.
  std::size_t units = 0, count = 0;
  TextView lastFolder, lastName;
  for (const TextView path : paths) {
    if (path.empty()) continue;
    const std::size_t cut = LastPos(path, u'\\');
    const TextView folder = path.substr(0, cut), name = path.substr(cut);
    const std::size_t shared = std::min(SharedStart(lastName, name), kMostShared);
    units += name.size() - shared - SharedEnd(lastName, name, shared) + kOwnUnits;
    if (count == 0 || folder != lastFolder) units += folder.size() + 1;
    lastFolder = folder;
    lastName = name;
    ++count;
  }
  expectedUnits_ += units;
  expectedCount_ += count;
}

void RenameLog::AddPiece(std::size_t needed) {
  // The records to come as Reserve expects them before the first; after it, as many more as the
  // records so far take a rename, and a 64th beside (Reserve counts no changed part, and a
  // piece's first record writes what the one before would have shared), within the slack that
  // Shrink leaves; a piece's worth when nothing is expected.
  std::size_t room = expectedUnits_;
  if (count_ > 0 && expectedCount_ > 0) room = units_ * expectedCount_ / count_ * 65 / 64 + needed;
  if (room == 0) room = kUnitsAPiece;
  pieces_.emplace_back().reserve(std::max(needed, std::min(room, kUnitsAPiece)));
}

void RenameLog::Add(TextView from, TextView to, ItemId id) {
  if (volumes_.empty() || volumes_.back().second != id.volume) {
    volumes_.emplace_back(count_, id.volume);
  }

  const std::size_t cut = LastPos(from, u'\\');
  const TextView folder = from.substr(0, cut);
  const TextView oldName = from.substr(cut), newName = to.substr(std::min(cut, to.size()));
  // What the two names share at their start and their end; the rest of the new one changed.
  const std::size_t start = SharedStart(oldName, newName);
  const std::size_t end = SharedEnd(oldName, newName, start);
  const TextView changed = newName.substr(start, newName.size() - start - end);

  bool newFolder = true, newChanged = true;
  if (!pieces_.empty()) {
    newFolder = TextView(pieces_.back()).substr(folderAt_, folderLength_) != folder;
    newChanged = TextView(lastChanged_) != changed;
  }
  const std::size_t most = kMostOwnUnits + folder.size() + changed.size() + oldName.size();
  if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < most) {
    AddPiece(most);
    newFolder = newChanged = true;
    lastChanged_.clear();
    lastName_.clear();
    lastFile_ = 0;
  }
  std::u16string& units = pieces_.back();
  const std::size_t recordAt = units.size();
  const std::size_t shared = std::min(SharedStart(lastName_, oldName), kMostShared);
  units.push_back(static_cast<char16_t>((newFolder ? kFolderFollows : 0) |
                                        (newChanged ? kChangedFollows : 0) | shared << kFlagBits));
  if (newFolder) {
    PutLength(units, folder.size());
    folderAt_ = units.size();
    folderLength_ = folder.size();
    units.append(folder);
  }
  if (newChanged) {
    const std::size_t same = SharedStart(lastChanged_, changed);
    PutLength(units, same);
    PutLength(units, changed.size() - same);
    units.append(changed.substr(same));
    lastChanged_.assign(changed);
  }
  PutLength(units, start);
  PutLength(units, end);
  const std::size_t sharedEnd = SharedEnd(lastName_, oldName, shared);
  PutLength(units, sharedEnd);
  PutLength(units, oldName.size() - shared - sharedEnd);
  units.append(oldName.substr(shared, oldName.size() - shared - sharedEnd));
  lastName_.assign(oldName);
  PutDifference(units, id.file, lastFile_);
  lastFile_ = id.file;
  ++count_;
  const std::size_t record = units.size() - recordAt;
  units_ += record;
  expectedUnits_ -= std::min(expectedUnits_, record);
  if (expectedCount_ > 0) --expectedCount_;
}

void RenameLog::Shrink() {
  expectedUnits_ = expectedCount_ = 0;
  // A piece sized to what was expected is left as it is for a few units' slack, not copied.
  if (!pieces_.empty()) {
    std::u16string& last = pieces_.back();
    if (last.capacity() - last.size() > last.capacity() / 32) last.shrink_to_fit();
  }
  pieces_.shrink_to_fit();
  volumes_.shrink_to_fit();
  lastChanged_.clear();
  lastChanged_.shrink_to_fit();
  lastName_.clear();
  lastName_.shrink_to_fit();
}

std::size_t RenameLog::bytes() const {
  std::size_t bytes =
      pieces_.capacity() * sizeof(std::u16string) + volumes_.capacity() * sizeof(volumes_[0]);
  for (const std::u16string& piece : pieces_) bytes += piece.capacity() * sizeof(char16_t);
  return bytes;
}

namespace {

// Each record of the log in turn: its folder, its old name, the new name's shared start, changed
// part and shared end, and its item's file ID.
template <typename Each>
void ReadRecords(const std::vector<std::u16string>& pieces, Each each) {
  for (const std::u16string& units : pieces) {
    TextView folder;
    Text changed, name;
    std::uint64_t file = 0;
    for (std::size_t at = 0; at < units.size();) {
      const std::size_t flags = units[at++];
      if (flags & kFolderFollows) {
        const std::size_t length = GetLength(units, at);
        folder = TextView(units).substr(at, length);
        at += length;
      }
      if (flags & kChangedFollows) {
        changed.resize(GetLength(units, at));
        const std::size_t rest = GetLength(units, at);
        changed.append(units, at, rest);
        at += rest;
      }
      const std::size_t start = GetLength(units, at), end = GetLength(units, at);
      // The last name's start and end, and what lies between them here.
      const std::size_t shared = flags >> kFlagBits, sharedEnd = GetLength(units, at);
      const std::size_t rest = GetLength(units, at);
      name = name.substr(0, shared) + units.substr(at, rest) + name.substr(name.size() - sharedEnd);
      at += rest;
      file = GetDifference(units, at, file);
      each(folder, name, start, changed, end, file);
    }
  }
}

}  // namespace

std::vector<std::pair<Text, Text>> RenameLog::InOrder() const {
  std::vector<std::pair<Text, Text>> renames;
  renames.reserve(count_);
  ReadRecords(pieces_, [&](TextView folder, const Text& name, std::size_t start,
                           const Text& changed, std::size_t end, std::uint64_t) {
    Text from = Text(folder) + name;
    Text to = Text(folder) + name.substr(0, start) + changed + name.substr(name.size() - end);
    renames.emplace_back(std::move(from), std::move(to));
  });
  return renames;
}

std::vector<ItemId> RenameLog::Identities() const {
  std::vector<ItemId> ids;
  ids.reserve(count_);
  auto run = volumes_.begin();
  ReadRecords(pieces_, [&](TextView, const Text&, std::size_t, const Text&, std::size_t,
                           std::uint64_t file) {
    while (std::next(run) != volumes_.end() && std::next(run)->first <= ids.size()) ++run;
    ids.push_back({run->second, file});
  });
  return ids;
}

std::size_t TakeBackRecord::Count(Reversal how) const {
  const bool atNew = how == Reversal::kTakeBack;
  return static_cast<std::size_t>(std::count_if(
      states_.begin(), states_.end(), [&](RenameState s) { return AtNewName(s) == atNew; }));
}

bool TakeBackRecord::Retries(Reversal how) const {
  const RenameState failed =
      how == Reversal::kTakeBack ? RenameState::kNotTakenBack : RenameState::kNotPutBack;
  return std::find(states_.begin(), states_.end(), failed) != states_.end();
}

}  // namespace stamp
