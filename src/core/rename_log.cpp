// A record, in bytes, each number in 7 bits a byte from the lowest, each byte but the last marked
// by its high bit, and each UTF-16 unit of a text so too (one byte for most of a name's units): a
// byte of flags (bit 0: a folder follows, bit 1: a changed part follows, bit 2: the old and the
// new name share the start and the end the last record's did) and of how long a start the old name
// shares with the last record's (the other bits, kLongShared and the number after them where it
// is longer); the folder, as its length and its units; the changed part, as the length of the
// start it shares with the last record's, the length of the rest and the rest; the lengths of the
// start and the end the old and the new name share, unless bit 2 says so; and the rest of the
// old name, as the length of the end it shares with the last record's (beyond the start), the
// length of what lies between and its units; last, the item's file ID less the last record's (the
// first record's in a piece less 0), its sign in its lowest bit. A batch's paths of one folder,
// stamped with one time, so take a byte each for their flags, two for the lengths of what tells
// their names apart, those few digits, and one for the file ID.
#include "core/rename_log.h"

#include <algorithm>

namespace stamp {
namespace {

constexpr unsigned kFolderFollows = 1, kChangedFollows = 2, kSameEnds = 4;
constexpr unsigned kFlagBits = 3;
constexpr std::size_t kLongShared = 0xFF >> kFlagBits;
// The bytes a record takes beside its texts, at most: its flags, each of its eight lengths (the
// shared start after the flags, the folder's, the changed part's two, the two names' shared start
// and end, and the old name's two) in three bytes and the file ID's difference in ten.
constexpr std::size_t kMostOwnBytes = 1 + 8 * 3 + 10;
// The bytes a record of a batch's path takes beside its old name's units, as Reserve expects
// them: its flags, its two lengths of the old name and its file ID's difference, one byte each.
constexpr std::size_t kOwnBytes = 4;

void PutNumber(std::string& bytes, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<char>(0x80 | (value & 0x7F)));
  bytes.push_back(static_cast<char>(value));
}

std::uint64_t GetNumber(const std::string& bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return value;
  }
}

std::size_t NumberBytes(std::uint64_t value) {
  std::size_t n = 1;
  for (; value >= 0x80; value >>= 7) ++n;
  return n;
}

void PutUnits(std::string& bytes, TextView units) {
  for (const char16_t unit : units) PutNumber(bytes, unit);
}

void GetUnits(const std::string& bytes, std::size_t& at, std::size_t count, Text& to) {
  for (std::size_t i = 0; i < count; ++i) to.push_back(static_cast<char16_t>(GetNumber(bytes, at)));
}

std::size_t UnitsBytes(TextView units) {
  std::size_t n = 0;
  for (const char16_t unit : units) n += NumberBytes(unit);
  return n;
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

RenameLog::RenameLog() = default;
RenameLog::RenameLog(RenameLog&&) noexcept = default;
RenameLog& RenameLog::operator=(RenameLog&&) noexcept = default;
RenameLog::~RenameLog() = default;

void RenameLog::Reserve(BatchPaths paths) {
  // Each path's record as Add writes it, against the path before it, without its changed part.
  std::size_t bytes = 0, count = 0;
  TextView lastFolder, lastName;
  for (const TextView path : paths) {
    if (path.empty()) continue;
    const std::size_t cut = LastPos(path, u'\\');
    const TextView folder = path.substr(0, cut), name = path.substr(cut);
    const std::size_t shared = SharedStart(lastName, name);
    const std::size_t sharedEnd = SharedEnd(lastName, name, shared);
    bytes += UnitsBytes(name.substr(shared, name.size() - shared - sharedEnd)) + kOwnBytes;
    if (count == 0 || folder != lastFolder) bytes += UnitsBytes(folder) + 2;
    lastFolder = folder;
    lastName = name;
    ++count;
  }
  expectedBytes_ += bytes;
  expectedCount_ += count;
}

void RenameLog::AddPiece(std::size_t needed) {
  // The records to come as Reserve expects them before the first; after it, as many more as the
  // records so far take a rename; and a 64th beside (Reserve counts no changed part). Beside
  // them, twice what a record may take: once for the piece's first record, which writes all it
  // holds, and once for the room every record must find before it is written, so that the last
  // records do not each take a new piece. Within the slack that Shrink leaves; a piece's worth
  // when nothing is expected.
  std::size_t room = expectedBytes_;
  if (count_ > 0 && expectedCount_ > 0) room = bytes_ * expectedCount_ / count_;
  room = room == 0 ? kBytesAPiece : room * 65 / 64 + 2 * needed;
  pieces_.emplace_back().reserve(std::max(needed, std::min(room, kBytesAPiece)));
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

  const std::size_t most = kMostOwnBytes + 3 * (folder.size() + changed.size() + oldName.size());
  if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < most) {
    AddPiece(most);
    // A piece is read alone: its first record writes all it holds.
    lastFolder_.clear();
    lastChanged_.clear();
    lastName_.clear();
    lastFile_ = 0;
    lastStart_ = lastEnd_ = 0;
  }
  const bool newFolder = pieces_.back().empty() || TextView(lastFolder_) != folder;
  const bool newChanged = pieces_.back().empty() || TextView(lastChanged_) != changed;
  const bool sameEnds = !pieces_.back().empty() && start == lastStart_ && end == lastEnd_;
  std::string& bytes = pieces_.back();
  const std::size_t recordAt = bytes.size();
  const std::size_t shared = SharedStart(lastName_, oldName);
  bytes.push_back(
      static_cast<char>((newFolder ? kFolderFollows : 0) | (newChanged ? kChangedFollows : 0) |
                        (sameEnds ? kSameEnds : 0) | std::min(shared, kLongShared) << kFlagBits));
  if (shared >= kLongShared) PutNumber(bytes, shared);
  if (newFolder) {
    PutNumber(bytes, folder.size());
    PutUnits(bytes, folder);
    lastFolder_.assign(folder);
  }
  if (newChanged) {
    const std::size_t same = SharedStart(lastChanged_, changed);
    PutNumber(bytes, same);
    PutNumber(bytes, changed.size() - same);
    PutUnits(bytes, changed.substr(same));
    lastChanged_.assign(changed);
  }
  if (!sameEnds) {
    PutNumber(bytes, start);
    PutNumber(bytes, end);
    lastStart_ = start;
    lastEnd_ = end;
  }
  const std::size_t sharedEnd = SharedEnd(lastName_, oldName, shared);
  PutNumber(bytes, sharedEnd);
  PutNumber(bytes, oldName.size() - shared - sharedEnd);
  PutUnits(bytes, oldName.substr(shared, oldName.size() - shared - sharedEnd));
  lastName_.assign(oldName);
  // The sign in the lowest bit, so that a small step either way takes few bytes.
  const std::uint64_t difference = id.file - lastFile_;
  PutNumber(bytes, difference >> 63 ? ~difference << 1 | 1 : difference << 1);
  lastFile_ = id.file;
  ++count_;
  const std::size_t record = bytes.size() - recordAt;
  bytes_ += record;
  expectedBytes_ -= std::min(expectedBytes_, record);
  if (expectedCount_ > 0) --expectedCount_;
}

void RenameLog::Shrink() {
  expectedBytes_ = expectedCount_ = 0;
  // The last piece is copied to its size, the texts swapped with empty ones: built without
  // exceptions, the library's shrink_to_fit keeps a text's capacity. A piece sized to what was
  // expected is left as it is for a few bytes' slack, not copied; the lists of pieces and of
  // volumes hold a few entries.
  if (!pieces_.empty()) {
    std::string& last = pieces_.back();
    if (last.capacity() - last.size() > last.capacity() / 32) std::string(last).swap(last);
  }
  for (Text* text : {&lastFolder_, &lastChanged_, &lastName_}) Text().swap(*text);
}

std::size_t RenameLog::bytes() const {
  std::size_t bytes =
      pieces_.capacity() * sizeof(std::string) + volumes_.capacity() * sizeof(volumes_[0]);
  for (const std::string& piece : pieces_) bytes += piece.capacity();
  return bytes;
}

namespace {

// Each record of the log in turn: its folder, its old name, the new name's shared start, changed
// part and shared end, and its item's file ID.
class RecordReader {
 public:
  explicit RecordReader(const std::vector<std::string>& pieces) : pieces_(pieces) {}

  bool Next() {
    while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) {
      ++piece_;
      at_ = 0;
      name.clear();
      file = 0;
    }
    if (piece_ == pieces_.size()) return false;
    const std::string& bytes = pieces_[piece_];
    const auto flags = static_cast<unsigned char>(bytes[at_++]);
    std::size_t shared = flags >> kFlagBits;
    if (shared == kLongShared) shared = GetNumber(bytes, at_);
    if (flags & kFolderFollows) {
      const std::size_t length = GetNumber(bytes, at_);
      folder.clear();
      GetUnits(bytes, at_, length, folder);
    }
    if (flags & kChangedFollows) {
      changed.resize(GetNumber(bytes, at_));
      const std::size_t rest = GetNumber(bytes, at_);
      GetUnits(bytes, at_, rest, changed);
    }
    if (!(flags & kSameEnds)) {
      start = GetNumber(bytes, at_);
      end = GetNumber(bytes, at_);
    }
    // The last name's start and end, and what lies between them here.
    const std::size_t sharedEnd = GetNumber(bytes, at_);
    between_.clear();
    GetUnits(bytes, at_, GetNumber(bytes, at_), between_);
    name = name.substr(0, shared) + between_ + name.substr(name.size() - sharedEnd);
    const std::uint64_t v = GetNumber(bytes, at_);
    file += v & 1 ? ~(v >> 1) : v >> 1;
    return true;
  }

  Text folder, changed, name;
  std::size_t start = 0, end = 0;
  std::uint64_t file = 0;

 private:
  const std::vector<std::string>& pieces_;
  std::size_t piece_ = 0, at_ = 0;
  Text between_;
};

}  // namespace

std::vector<std::pair<Text, Text>> RenameLog::InOrder() const {
  std::vector<std::pair<Text, Text>> renames;
  renames.reserve(count_);
  for (RecordReader r(pieces_); r.Next();) {
    renames.emplace_back(r.folder + r.name, r.folder + r.name.substr(0, r.start) + r.changed +
                                                r.name.substr(r.name.size() - r.end));
  }
  return renames;
}

std::vector<ItemId> RenameLog::Identities() const {
  std::vector<ItemId> ids;
  ids.reserve(count_);
  auto run = volumes_.begin();
  for (RecordReader r(pieces_); r.Next();) {
    while (std::next(run) != volumes_.end() && std::next(run)->first <= ids.size()) ++run;
    ids.push_back({run->second, r.file});
  }
  return ids;
}

TakeBackRecord::TakeBackRecord() = default;
TakeBackRecord::TakeBackRecord(RenameLog log) : log_(std::move(log)), states_(log_.size()) {}
TakeBackRecord::TakeBackRecord(TakeBackRecord&&) noexcept = default;
TakeBackRecord& TakeBackRecord::operator=(TakeBackRecord&&) noexcept = default;
TakeBackRecord::~TakeBackRecord() = default;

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
