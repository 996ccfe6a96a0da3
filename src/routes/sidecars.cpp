// A batch of photos without sidecars pays one look at each name's extension; the texts are
// folded into maps only when the batch holds a sidecar, or when a renamed photo's folder holds
// one that the batch may not.
#include "routes/sidecars.h"

#include <algorithm>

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

}  // namespace

Text FoldedText(TextView text) {
  Text folded(text);
  for (char16_t& c : folded) c = FoldedCase(c);
  return folded;
}

SidecarKind SidecarKindOf(TextView name) {
  const std::size_t dot = LastPos(name, u'.');
  // A name that is only an extension (".xmp") names no photo's sidecar.
  if (dot <= 1 || name.size() - dot != 3) return SidecarKind::kNone;
  const TextView extension = name.substr(dot);
  if (SameName(extension, u"xmp")) return SidecarKind::kXmp;
  if (SameName(extension, u"aae")) return SidecarKind::kAae;
  if (SameName(extension, u"thm")) return SidecarKind::kThm;
  return SidecarKind::kNone;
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

SidecarsBeside::SidecarsBeside(std::vector<Text> names) : names_(std::move(names)) {
  for (std::uint32_t i = 0; i < names_.size(); ++i) {
    if (SidecarKindOf(names_[i]) != SidecarKind::kNone) {
      byStem_[Folded(StemOf(names_[i]))].push_back(i);
    }
  }
}

std::vector<TextView> SidecarsBeside::Of(TextView photoName) const {
  std::vector<TextView> found;
  if (SidecarKindOf(photoName) != SidecarKind::kNone) return found;
  // A sidecar's stem is the photo's stem, or for an ".xmp" the photo's whole name.
  std::vector<std::uint32_t> hits;
  for (const TextView key : {StemOf(photoName), photoName}) {
    if (const auto it = byStem_.find(Folded(key)); it != byStem_.end()) {
      for (const std::uint32_t i : it->second) {
        if (IsSidecarOf(names_[i], photoName)) hits.push_back(i);
      }
    }
    // A name without an extension is its own stem.
    if (key.size() == photoName.size()) break;
  }
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (const std::uint32_t i : hits) found.push_back(names_[i]);
  // In the order of their folded names, whatever order the listing gave them in.
  std::sort(found.begin(), found.end(),
            [](TextView a, TextView b) { return Folded(a) < Folded(b); });
  return found;
}

SidecarPairs::SidecarPairs(std::span<const TextView> items) : items_(items) {
  bool any = false;
  for (const TextView item : items) {
    if (SidecarKindOf(NameOf(item)) != SidecarKind::kNone) {
      any = true;
      break;
    }
  }
  if (!any) return;
  // The photos by their whole path and by their folder and stem, each item once: the first of
  // equal texts is the one the batch takes.
  std::unordered_map<Text, std::uint32_t> byWhole;
  std::unordered_map<Text, std::vector<std::uint32_t>> byStem;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const TextView item = items[i];
    if (item.empty() || !MayBePhoto(i)) continue;
    if (!byWhole.try_emplace(Folded(item), i).second) continue;
    const TextView folder = FolderOf(item);
    byStem[Folded(folder) + Folded(StemOf(NameOf(item)))].push_back(i);
  }
  std::unordered_set<Text> sidecars;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const TextView item = items[i];
    const SidecarKind kind = SidecarKindOf(NameOf(item));
    if (kind == SidecarKind::kNone || !sidecars.insert(Folded(item)).second) continue;
    const TextView stem = StemOf(NameOf(item));
    Pairing pairing{SidecarForm::kStem, {}};
    if (kind == SidecarKind::kXmp) {
      if (const auto it = byWhole.find(Folded(item.substr(0, item.size() - 4)));
          it != byWhole.end()) {
        pairing = {SidecarForm::kWholeName, {it->second}};
      }
    }
    if (pairing.photos.empty()) {
      const auto it = byStem.find(Folded(FolderOf(item)) + Folded(stem));
      if (it == byStem.end()) continue;
      pairing.photos = it->second;
    }
    for (const std::uint32_t photo : pairing.photos) partnered_.insert(photo);
    pairings_.emplace(i, std::move(pairing));
  }
}

std::span<const std::uint32_t> SidecarPairs::PhotosOf(std::size_t i) const {
  const auto it = pairings_.find(static_cast<std::uint32_t>(i));
  if (it == pairings_.end()) return {};
  return it->second.photos;
}

SidecarForm SidecarPairs::FormOf(std::size_t i) const {
  const auto it = pairings_.find(static_cast<std::uint32_t>(i));
  return it == pairings_.end() ? SidecarForm::kStem : it->second.form;
}

bool SidecarPairs::Holds(TextView path) {
  if (folded_.empty()) {
    folded_.reserve(items_.size());
    for (const TextView item : items_) folded_.insert(Folded(item));
  }
  return folded_.contains(Folded(path));
}

bool SidecarPairs::MayBePhoto(std::size_t i) const {
  return SidecarKindOf(NameOf(items_[i])) == SidecarKind::kNone;
}

}  // namespace stamp
