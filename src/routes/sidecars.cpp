// A batch of photos without sidecars pays one look at each name's extension; the texts are
// folded into maps only when the batch holds a sidecar, or when a renamed photo's folder holds
// one that the batch may not.
#include "routes/sidecars.h"

#include "stamps/stamp.h"

namespace stamp {

namespace {

// The name without its extension: up to its last ".", the whole name when it holds none.
TextView StemOf(TextView name) {
  const std::size_t dot = LastPos(name, u'.');
  return dot == 0 ? name : name.substr(0, dot - 1);
}

// The path's folder with its final "\" (empty for a bare name).
TextView FolderOf(TextView path) { return path.substr(0, LastPos(path, u'\\')); }

Text Folded(TextView text) { return FoldedText(text); }

// The path without its name's extension: its folder and its stem, by which a sidecar of the stem
// form or an ".xmp"'s photo is found.
TextView WithoutExtension(TextView path) {
  const TextView name = NameOf(path);
  return path.substr(0, path.size() - name.size() + StemOf(name).size());
}

}  // namespace

Text FoldedText(TextView text) {
  Text folded(text);
  for (char16_t& c : folded) c = FoldedCase(c);
  return folded;
}

bool IsSidecarOf(TextView sidecarName, TextView photoName) {
  const SidecarKind kind = SidecarKindOf(sidecarName);
  if (kind == SidecarKind::kNone || SidecarKindOf(photoName) != SidecarKind::kNone) return false;
  const TextView stem = StemOf(sidecarName);
  return (kind == SidecarKind::kXmp && SameName(stem, photoName)) ||
         SameName(stem, StemOf(photoName));
}

void InsertSidecarStamp(TextView path, SidecarForm form, TextView stampText, Text& out) {
  if (form == SidecarForm::kStem) {
    InsertStamp(path, false, stampText, out);
    return;
  }
  // The photo's path inside the sidecar's, stamped as the photo is, and the sidecar's extension.
  const TextView photo = path.substr(0, LastPos(path, u'.') - 1);
  InsertStamp(photo, false, stampText, out);
  out.append(path.substr(photo.size()));
}

void SidecarPairs::FoldAll() {
  byPath_.reserve(items_.size());
  for (std::uint32_t i = 0; i < items_.size(); ++i) byPath_.try_emplace(Folded(items_[i]), i);
}

SidecarPairs::SidecarPairs(BatchPaths items) : items_(items) {
  bool any = false;
  for (const TextView item : items) {
    if (SidecarKindOf(NameOf(item)) != SidecarKind::kNone) {
      any = true;
      break;
    }
  }
  if (!any) return;
  FoldAll();
  const auto first = [&](std::uint32_t i) { return byPath_.find(Folded(items[i]))->second == i; };
  // The photos by folder and stem, each the head of its stem's chain, in the batch's order.
  std::unordered_map<Text, std::uint32_t> byStem;
  std::vector<std::uint32_t> nextOfStem(items.size(), kNone);
  for (std::uint32_t i = static_cast<std::uint32_t>(items.size()); i-- > 0;) {
    if (items[i].empty() || !MayBePhoto(i) || !first(i)) continue;
    const auto [at, fresh] = byStem.try_emplace(Folded(WithoutExtension(items[i])), i);
    if (!fresh) {
      nextOfStem[i] = at->second;
      at->second = i;
    }
  }
  std::vector<std::uint32_t> photo(items.size(), kNone);
  std::vector<bool> wholeName(items.size()), partnered(items.size());
  bool paired = false;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const TextView item = items[i];
    const SidecarKind kind = SidecarKindOf(NameOf(item));
    if (kind == SidecarKind::kNone || !first(i)) continue;
    // The folder and the sidecar's stem: an ".xmp"'s photo by its whole path, else a stem's.
    const Text key = Folded(WithoutExtension(item));
    if (kind == SidecarKind::kXmp) {
      const auto it = byPath_.find(key);
      if (it != byPath_.end() && MayBePhoto(it->second)) {
        photo[i] = it->second;
        wholeName[i] = true;
        partnered[it->second] = true;
        paired = true;
        continue;
      }
    }
    const auto it = byStem.find(key);
    if (it == byStem.end()) continue;
    photo[i] = it->second;
    for (std::uint32_t p = it->second; p != kNone; p = nextOfStem[p]) partnered[p] = true;
    paired = true;
  }
  if (!paired) return;
  photo_ = std::move(photo);
  nextOfStem_ = std::move(nextOfStem);
  wholeName_ = std::move(wholeName);
  partnered_ = std::move(partnered);
}

std::vector<std::uint32_t> SidecarPairs::PhotosOf(std::size_t i) const {
  std::vector<std::uint32_t> photos;
  if (photo_.empty() || photo_[i] == kNone) return photos;
  photos.push_back(photo_[i]);
  if (wholeName_[i]) return photos;
  while (nextOfStem_[photos.back()] != kNone) photos.push_back(nextOfStem_[photos.back()]);
  return photos;
}

SidecarForm SidecarPairs::FormOf(std::size_t i) const {
  return !wholeName_.empty() && wholeName_[i] ? SidecarForm::kWholeName : SidecarForm::kStem;
}

bool SidecarPairs::Holds(TextView path) {
  if (byPath_.empty()) FoldAll();
  return byPath_.contains(Folded(path));
}

bool SidecarPairs::MayBePhoto(std::size_t i) const {
  return SidecarKindOf(NameOf(items_[i])) == SidecarKind::kNone;
}

namespace {

bool SameTime(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

class SidecarPairing final : public SidecarRoute {
 public:
  SidecarPairing(StampPlatform& platform, BatchPaths items)
      : platform_(platform), items_(items), pairs_(items) {
    if (pairs_.any()) {
      photoTimes_ = std::vector<std::optional<ItemTime>>(items.size());
      photoRead_ = std::vector<bool>(items.size());
    }
  }

  // The time of the photos the sidecar in hand belongs to, when they agree on one: nothing for a
  // sidecar without a photo in the batch, or whose photos of one stem (a raw and a JPEG) were
  // taken at different times, which then belongs to neither and takes its own time. A photo
  // that is a folder or cannot be read counts as none.
  std::optional<ItemTime> PhotoTimeOf(const Turn& turn) override {
    std::optional<ItemTime> agreed;
    for (const std::uint32_t photo : pairs_.PhotosOf(turn.index)) {
      const std::optional<ItemTime> time = PhotoTime(photo, FolderOf(turn.path));
      if (!time) continue;
      if (agreed && !SameTime(agreed->time, time->time)) return std::nullopt;
      if (!agreed) agreed = ItemTime{time->time};
    }
    return agreed;
  }

  void Place(const Turn& turn, TextView path, TextView stampText, Text& out) override {
    InsertSidecarStamp(path, pairs_.FormOf(turn.index), stampText, out);
  }

  // A photo that sidecars of the batch belong to keeps its time for them, or takes the one read
  // at the turn of the first of them.
  Read<ItemTime> OwnTime(const Turn& turn, const ItemFacts& facts) override {
    if (!pairs_.HasSidecars(turn.index)) return platform_.StampTime(turn.path, facts);
    if (const std::optional<ItemTime>& kept = photoTimes_[turn.index]) return {0, *kept};
    const Read<ItemTime> time = platform_.StampTime(turn.path, facts);
    photoRead_[turn.index] = true;
    if (time.error == 0) photoTimes_[turn.index] = time.value;
    return time;
  }

  // Each folder is listed at the first photo renamed in it; of its sidecars, only those the batch
  // does not hold are kept, by their folder and stem.
  void Renamed(const Turn& turn, PathList& listed) override {
    if (!pairs_.MayBePhoto(turn.index)) return;
    const TextView folder = FolderOf(turn.path);
    // A batch's photos come folder by folder: the folder of the photo before is known without
    // folding its text again.
    const bool sameFolder = folder == lastFolder_;
    if (!sameFolder) lastFolder_.assign(folder);
    if (!sameFolder && folders_.try_emplace(Folded(folder), 0).second) {
      const TextView givenFolder = FolderOf(items_[turn.index]);
      Text path;
      for (Text& name : platform_.SidecarNames(folder.substr(0, folder.size() - 1))) {
        path.assign(givenFolder).append(name);
        if (pairs_.Holds(path)) continue;
        const auto at = static_cast<std::uint32_t>(names_.size());
        const auto [head, fresh] =
            byStem_.try_emplace(Folded(WithoutExtension(path.assign(folder).append(name))), at);
        next_.push_back(fresh ? kNone : head->second);
        head->second = at;
        names_.push_back(std::move(name));
        listedYet_.push_back(0);
      }
    }
    if (byStem_.empty()) return;
    // A sidecar's stem is the photo's stem or, for an ".xmp", the photo's whole name.
    const TextView photoName = NameOf(turn.path);
    std::vector<std::uint32_t> found;
    const TextView keys[] = {WithoutExtension(turn.path), turn.path};
    for (std::size_t k = 0; k < (keys[0].size() == keys[1].size() ? 1u : 2u); ++k) {
      const auto it = byStem_.find(Folded(keys[k]));
      for (std::uint32_t i = it == byStem_.end() ? kNone : it->second; i != kNone; i = next_[i]) {
        if (!listedYet_[i] && IsSidecarOf(names_[i], photoName)) found.push_back(i);
      }
    }
    // In the order of their folded names, a few at most, whatever order the listing gave.
    for (std::size_t i = 1; i < found.size(); ++i) {
      for (std::size_t j = i; j > 0 && Folded(names_[found[j]]) < Folded(names_[found[j - 1]]);
           --j) {
        std::swap(found[j], found[j - 1]);
      }
    }
    const TextView shownFolder = FolderOf(turn.shown);
    Text path;
    for (const std::uint32_t i : found) {
      listedYet_[i] = 1;
      path.assign(shownFolder).append(names_[i]);
      listed.AddSidecar(path);
    }
  }

 private:
  // Read at the first of its sidecars' turns before its own, where it stands now (beside the
  // sidecar), and kept for its own turn and its other sidecars.
  std::optional<ItemTime> PhotoTime(std::uint32_t photo, TextView folder) {
    if (photoRead_[photo]) return photoTimes_[photo];
    photoRead_[photo] = true;
    Text path(folder);
    path.append(NameOf(items_[photo]));
    if (HoldsUndecodable(path)) return std::nullopt;
    const Read<ItemFacts> facts = platform_.Facts(path);
    if (facts.error != 0 || IsFolder(facts.value.attributes)) return std::nullopt;
    const Read<ItemTime> time = platform_.StampTime(path, facts.value);
    if (time.error == 0) photoTimes_[photo] = time.value;
    return photoTimes_[photo];
  }

  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  StampPlatform& platform_;
  BatchPaths items_;
  SidecarPairs pairs_;
  // The photos' times kept for their sidecars (none: no time to give).
  std::vector<std::optional<ItemTime>> photoTimes_;
  std::vector<bool> photoRead_;
  std::unordered_map<Text, std::uint32_t> folders_;  // listed, by folded text
  Text lastFolder_;                                  // of the photo renamed last
  // The sidecars those listings gave that the batch does not hold: the first of each folded
  // folder and stem, for each the next of them, its name and whether it is listed yet.
  std::unordered_map<Text, std::uint32_t> byStem_;
  std::vector<std::uint32_t> next_;
  std::vector<Text> names_;
  std::vector<std::uint8_t> listedYet_;
};

}  // namespace

std::unique_ptr<SidecarRoute> PairSidecars(StampPlatform& platform, BatchPaths items) {
  return std::make_unique<SidecarPairing>(platform, items);
}

}  // namespace stamp
