// A record is read backwards from its trailer, so that the log is taken back the last rename
// first without an index beside it, piece by piece from the last.
#include "core/rename_log.h"

#include <algorithm>

namespace stamp {
namespace {

// The trailer: folder at (2 units) and length, changed part at (2) and length, the lengths of
// the name's common start and end, the name's length, and the length of the texts written in
// this record.
constexpr std::size_t kTrailer = 10;

void Put32(std::u16string& units, std::size_t value) {
  units.push_back(static_cast<char16_t>(value >> 16));
  units.push_back(static_cast<char16_t>(value & 0xFFFF));
}

std::size_t Get32(const std::u16string& units, std::size_t at) {
  return std::size_t{units[at]} << 16 | units[at + 1];
}

}  // namespace

void RenameLog::Reserve(std::span<const TextView> paths) {
  std::size_t units = 0, count = 0;
  TextView lastFolder;
  for (const TextView path : paths) {
    if (path.empty()) continue;
    const std::size_t cut = LastPos(path, u'\\');
    const TextView folder = path.substr(0, cut);
    units += path.size() - cut + kTrailer;
    if (count == 0 || folder != lastFolder) units += folder.size();
    lastFolder = folder;
    ++count;
  }
  expectedUnits_ += units;
  expectedCount_ += count;
}

void RenameLog::AddPiece(std::size_t needed) {
  // The records to come as Reserve expects them, or as many more as the records so far take a
  // rename, whichever is more; a piece's worth when nothing is expected.
  std::size_t room = expectedUnits_;
  if (count_ > 0) room = std::max(room, (units_ + count_ - 1) / count_ * expectedCount_);
  if (room == 0) room = kUnitsAPiece;
  pieces_.emplace_back().reserve(std::max(needed, std::min(room, kUnitsAPiece)));
}

void RenameLog::Add(TextView from, TextView to, ItemId id) {
  if (ids_.empty() || ids_.back().size() == kIdsAChunk) ids_.emplace_back();
  std::vector<PackedId>& ids = ids_.back();
  if (ids.size() == ids.capacity()) {
    // Room for the identities Reserve expects, else for twice as many as the chunk holds, within
    // the chunk's own size.
    const std::size_t more = std::max<std::size_t>({expectedCount_, ids.size(), 1});
    ids.reserve(std::min(kIdsAChunk, ids.size() + more));
  }
  ids.push_back(
      {id.volume, static_cast<std::uint32_t>(id.file), static_cast<std::uint32_t>(id.file >> 32)});
  const std::size_t cut = LastPos(from, u'\\');
  const TextView folder = from.substr(0, cut);
  const TextView oldName = from.substr(cut), newName = to.substr(std::min(cut, to.size()));
  // What the two names share at their start and their end; the rest of the new one changed.
  std::size_t start = 0;
  while (start < oldName.size() && start < newName.size() && oldName[start] == newName[start]) {
    ++start;
  }
  std::size_t end = 0;
  while (end < oldName.size() - start && end < newName.size() - start &&
         oldName[oldName.size() - 1 - end] == newName[newName.size() - 1 - end]) {
    ++end;
  }
  const TextView changed = newName.substr(start, newName.size() - start - end);

  bool newFolder = true, newChanged = true;
  if (!pieces_.empty()) {
    const TextView piece = pieces_.back();
    newFolder = piece.substr(folderAt_, folderLength_) != folder;
    newChanged = piece.substr(changedAt_, changedLength_) != changed;
  }
  const std::size_t needed = oldName.size() + (newFolder ? folder.size() : 0) +
                             (newChanged ? changed.size() : 0) + kTrailer;
  if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < needed) {
    AddPiece(oldName.size() + folder.size() + changed.size() + kTrailer);
    newFolder = newChanged = true;
  }
  std::u16string& units = pieces_.back();
  const std::size_t recordAt = units.size();
  units.append(oldName);
  if (newFolder) {
    folderAt_ = units.size();
    folderLength_ = folder.size();
    units.append(folder);
  }
  if (newChanged) {
    changedAt_ = units.size();
    changedLength_ = changed.size();
    units.append(changed);
  }
  const std::size_t written = units.size() - recordAt - oldName.size();
  Put32(units, folderAt_);
  units.push_back(static_cast<char16_t>(folderLength_));
  Put32(units, changedAt_);
  units.push_back(static_cast<char16_t>(changedLength_));
  units.push_back(static_cast<char16_t>(start));
  units.push_back(static_cast<char16_t>(end));
  units.push_back(static_cast<char16_t>(oldName.size()));
  units.push_back(static_cast<char16_t>(written));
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
  if (!ids_.empty()) {
    std::vector<PackedId>& last = ids_.back();
    if (last.capacity() - last.size() > last.capacity() / 32) last.shrink_to_fit();
  }
  pieces_.shrink_to_fit();
  ids_.shrink_to_fit();
}

std::size_t RenameLog::bytes() const {
  std::size_t bytes =
      pieces_.capacity() * sizeof(std::u16string) + ids_.capacity() * sizeof(std::vector<PackedId>);
  for (const std::u16string& piece : pieces_) bytes += piece.capacity() * sizeof(char16_t);
  for (const std::vector<PackedId>& ids : ids_) bytes += ids.capacity() * sizeof(PackedId);
  return bytes;
}

std::size_t RenameLog::Read(const std::u16string& units, std::size_t end, Text& from, Text& to) {
  const std::size_t trailer = end - kTrailer;
  const std::size_t folderAt = Get32(units, trailer), folderLength = units[trailer + 2];
  const std::size_t changedAt = Get32(units, trailer + 3), changedLength = units[trailer + 5];
  const std::size_t start = units[trailer + 6], common = units[trailer + 7];
  const std::size_t nameLength = units[trailer + 8], written = units[trailer + 9];
  const std::size_t recordAt = trailer - written - nameLength;
  const TextView folder = TextView(units).substr(folderAt, folderLength);
  const TextView oldName = TextView(units).substr(recordAt, nameLength);
  from = Text(folder) + Text(oldName);
  to = Text(folder) + Text(oldName.substr(0, start)) +
       Text(TextView(units).substr(changedAt, changedLength)) +
       Text(oldName.substr(oldName.size() - common));
  return recordAt;
}

std::vector<std::pair<Text, Text>> RenameLog::InOrder() const {
  std::vector<std::pair<Text, Text>> renames(count_);
  std::size_t i = count_;
  for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
    for (std::size_t end = piece->size(); end > 0;) {
      --i;
      end = Read(*piece, end, renames[i].first, renames[i].second);
    }
  }
  return renames;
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
