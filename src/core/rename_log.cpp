// A record is read backwards from its trailer, so that the log is taken back the last rename
// first without an index beside it.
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
  // Room for the changed part of a name: a stamp of the longest usual pattern.
  constexpr std::size_t kChanged = 32;
  std::size_t room = units_.size();
  for (const TextView path : paths) room += path.size() + kChanged + kTrailer;
  units_.reserve(room);
  ids_.reserve(ids_.size() + paths.size());
}

void RenameLog::Add(TextView from, TextView to, ItemId id) {
  ids_.push_back(id);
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

  const std::size_t recordAt = units_.size();
  units_.append(oldName);
  const TextView previousFolder = TextView(units_).substr(folderAt_, folderLength_);
  if (count_ == 0 || previousFolder != folder) {
    folderAt_ = units_.size();
    folderLength_ = folder.size();
    units_.append(folder);
  }
  const TextView previousChanged = TextView(units_).substr(changedAt_, changedLength_);
  if (count_ == 0 || previousChanged != changed) {
    changedAt_ = units_.size();
    changedLength_ = changed.size();
    units_.append(changed);
  }
  const std::size_t written = units_.size() - recordAt - oldName.size();
  Put32(units_, folderAt_);
  units_.push_back(static_cast<char16_t>(folderLength_));
  Put32(units_, changedAt_);
  units_.push_back(static_cast<char16_t>(changedLength_));
  units_.push_back(static_cast<char16_t>(start));
  units_.push_back(static_cast<char16_t>(end));
  units_.push_back(static_cast<char16_t>(oldName.size()));
  units_.push_back(static_cast<char16_t>(written));
  ++count_;
}

std::size_t RenameLog::Read(std::size_t end, Text& from, Text& to) const {
  const std::size_t trailer = end - kTrailer;
  const std::size_t folderAt = Get32(units_, trailer), folderLength = units_[trailer + 2];
  const std::size_t changedAt = Get32(units_, trailer + 3), changedLength = units_[trailer + 5];
  const std::size_t start = units_[trailer + 6], common = units_[trailer + 7];
  const std::size_t nameLength = units_[trailer + 8], written = units_[trailer + 9];
  const std::size_t recordAt = trailer - written - nameLength;
  const TextView folder = TextView(units_).substr(folderAt, folderLength);
  const TextView oldName = TextView(units_).substr(recordAt, nameLength);
  from = Text(folder) + Text(oldName);
  to = Text(folder) + Text(oldName.substr(0, start)) +
       Text(TextView(units_).substr(changedAt, changedLength)) +
       Text(oldName.substr(oldName.size() - common));
  return recordAt;
}

std::vector<std::pair<Text, Text>> RenameLog::InOrder() const {
  std::vector<std::pair<Text, Text>> renames(count_);
  std::size_t i = count_;
  for (std::size_t end = units_.size(); end > 0;) {
    --i;
    end = Read(end, renames[i].first, renames[i].second);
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
