// Turning a window's last batch: its take-back and its put-back, each item where it stands now.
#include "core/reversal.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stamp {

namespace {

Text Folded(TextView text) {
  Text folded(text);
  for (char16_t& c : folded) c = FoldedCase(c);
  return folded;
}

// Where each item of a record stands as the record's states say: the folders of the record that
// hold it under their present names, then its own present name. Each rename's path is first
// taken back to the names before the batch (a rename's path holds the names the batch had given
// its folders by then), in which frame the folders that hold an item are found by its text.
class RecordPlaces {
 public:
  explicit RecordPlaces(const TakeBackRecord& record)
      : record_(record),
        renames_(record.log().InOrder()),
        original_(renames_.size()),
        holder_(renames_.size(), kNone),
        cut_(renames_.size(), 0) {
    // A folder's path before the batch and the name the batch gave it, to its old name.
    std::unordered_map<Text, Text> oldNames;
    for (std::size_t i = 0; i < renames_.size(); ++i) {
      const Text& from = renames_[i].first;
      const std::size_t nameAt = LastPos(from, u'\\');
      Text folder;
      for (std::size_t at = 0; at < nameAt;) {
        const std::size_t end = from.find(u'\\', at);
        const TextView name = TextView(from).substr(at, end - at);
        const Text parent = folder;
        folder += name;
        if (!oldNames.empty()) {
          if (const auto it = oldNames.find(Folded(folder)); it != oldNames.end()) {
            folder = parent + it->second;
          }
        }
        folder += u'\\';
        at = end + 1;
      }
      original_[i] = folder + Text(NameOf(from));
      oldNames[Folded(folder + Text(NameOf(renames_[i].second)))] = Text(NameOf(from));
    }
    std::unordered_map<Text, std::uint32_t> byOriginal;
    for (std::uint32_t i = 0; i < renames_.size(); ++i) byOriginal[Folded(original_[i])] = i;
    for (std::uint32_t i = 0; i < renames_.size(); ++i) {
      const Text folded = Folded(original_[i]);
      for (std::size_t end = folded.rfind(u'\\'); end != Text::npos && end > 0;
           end = folded.rfind(u'\\', end - 1)) {
        if (const auto it = byOriginal.find(folded.substr(0, end)); it != byOriginal.end()) {
          holder_[i] = it->second;
          cut_[i] = end;
          break;
        }
      }
    }
  }

  std::size_t size() const { return renames_.size(); }
  // The item of rename i where it stands now.
  Text Present(std::size_t i) const { return Named(i, AtNewName(record_.state(i))); }
  // The item of rename i with the name the batch gave it (atNew) or its old name.
  Text Named(std::size_t i, bool atNew) const {
    const auto& [from, to] = renames_[i];
    return Folder(i) + Text(NameOf(atNew ? to : from));
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  Text Folder(std::size_t i) const {
    const Text& path = original_[i];
    const std::size_t nameAt = LastPos(path, u'\\');
    if (holder_[i] == kNone) return path.substr(0, nameAt);
    return Present(holder_[i]) + path.substr(cut_[i], nameAt - cut_[i]);
  }

  const TakeBackRecord& record_;
  std::vector<std::pair<Text, Text>> renames_;
  std::vector<Text> original_;         // each item's path before the batch
  std::vector<std::uint32_t> holder_;  // the nearest item of the record that holds it
  std::vector<std::size_t> cut_;       // where the holder's path ends in the item's
};

bool Turns(Reversal how, RenameState state) {
  return AtNewName(state) == (how == Reversal::kTakeBack);
}

}  // namespace

void TakeBack(TakeBackRecord& record, Reversal how, ReversalFiles& files, BatchProgress* progress,
              Batch& batch) {
  const RecordPlaces places(record);
  // The items the batch renamed, each checked at its name before it is turned.
  const std::vector<ItemId> ids = record.log().Identities();
  const bool back = how == Reversal::kTakeBack;
  std::vector<std::size_t> turns;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (Turns(how, record.state(i))) turns.push_back(i);
  }
  // A take-back goes the last rename first, so that a folder's content goes back before the
  // folder; a put-back goes in the batch's order, as the batch went.
  if (back) std::reverse(turns.begin(), turns.end());
  if (progress) progress->total = turns.size();
  std::vector<std::pair<std::size_t, std::uint32_t>> failed;
  for (std::size_t n = 0; n < turns.size(); ++n) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(turns.size() - n);
      break;
    }
    const std::size_t i = turns[n];
    const Text at = places.Named(i, back);
    // The item at the name must be the one the batch renamed: one put there since is another's.
    const Read<ItemId> now = files.IdentityOf(at);
    std::uint32_t error = now.error;
    if (error == 0 && !(now.value == ids[i])) {
      error = back ? kReasonReplacedBeforeTakeBack : kReasonReplacedBeforePutBack;
    }
    if (error == 0) error = files.Rename(at, places.Named(i, !back));
    if (error == 0) {
      record.Set(i, back ? RenameState::kTakenBack : RenameState::kDone);
    } else {
      record.Set(i, back ? RenameState::kNotTakenBack : RenameState::kNotPutBack);
      failed.emplace_back(i, error);
    }
    if (progress) progress->done = n + 1;
  }
  std::sort(failed.begin(), failed.end());
  for (const auto& [i, error] : failed) batch.failures.Add(places.Present(i), error);
}

FailureList RefusedReversal(const TakeBackRecord& record, Reversal how, std::uint32_t error) {
  const RecordPlaces places(record);
  FailureList refused;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (Turns(how, record.state(i))) refused.Add(places.Present(i), error);
  }
  return refused;
}

}  // namespace stamp
