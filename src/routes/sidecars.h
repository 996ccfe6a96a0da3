// Sidecars: the files that an editor or a camera keeps beside a photo under the photo's own name
// (its settings, its thumbnail), and by which it finds the photo again. A batch that stamps the
// photo stamps the sidecar where the pair stays a pair, with the photo's time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/batch_paths.h"
#include "core/path.h"
#include "routes/stamp_route.h"

namespace stamp {

// By the name's extension, in any case: ".xmp" (an editor's settings), ".aae" (a phone's edits),
// ".thm" (a camera's thumbnail of a video or a raw).
// Inline, so that a build that only lists sidecars' names carries none of the pairing.
enum class SidecarKind { kNone, kXmp, kAae, kThm };
inline SidecarKind SidecarKindOf(TextView name) {
  const std::size_t dot = LastPos(name, u'.');
  // A name that is only an extension (".xmp") names no photo's sidecar.
  if (dot <= 1 || name.size() - dot != 3) return SidecarKind::kNone;
  // Every name of a listing meets this: an ASCII last letter folds to itself in either case
  // alone, so that one other than a sidecar's ("jpg", "mp4") answers without a fold.
  if (const char16_t last = name.back() | 0x20;
      name.back() < 0x80 && last != u'p' && last != u'e' && last != u'm') {
    return SidecarKind::kNone;
  }
  const TextView extension = name.substr(dot);
  if (SameName(extension, u"xmp")) return SidecarKind::kXmp;
  if (SameName(extension, u"aae")) return SidecarKind::kAae;
  if (SameName(extension, u"thm")) return SidecarKind::kThm;
  return SidecarKind::kNone;
}

// How a sidecar's name holds its photo's: the photo's whole name and ".xmp" (IMG_0001.CR2.xmp),
// or the photo's stem and the sidecar's extension (IMG_0001.xmp, IMG_0001.THM).
enum class SidecarForm { kWholeName, kStem };

// Whether a sidecar of this name belongs beside a photo of that name: the sidecar's name is the
// photo's whole name and ".xmp", or the photo's stem and a sidecar's extension, compared as the
// file system compares names. A photo is a file that is not a sidecar itself.
bool IsSidecarOf(TextView sidecarName, TextView photoName);

// The new path of a sidecar: with the whole-name form the stamp goes in front of the photo's
// extension (IMG_0001[t].CR2.xmp), as it goes in the photo's name; with the stem form as in any
// file's name (IMG_0001[t].xmp).
void InsertSidecarStamp(TextView path, SidecarForm form, TextView stampText, Text& out);

// text as the file system compares names: each character folded (FoldedCase).
Text FoldedText(TextView text);

// The sidecars of one batch and the photos of the batch that they belong to, from the paths'
// texts alone, before the first rename: a photo is any path of the batch whose name is not a
// sidecar's (whether it is a file, and its time, are read at the sidecar's turn). An ".xmp" of a
// photo's whole name belongs to that photo alone; else a sidecar of a stem belongs to every photo
// of that stem in its folder (IMG_0001.CR2 and IMG_0001.JPG), whose times decide at its turn.
// Texts that name one item count once, as the batch takes them: the first of them.
class SidecarPairs {
 public:
  // items: the batch's paths as the file system reads them, which stay valid while it is used.
  explicit SidecarPairs(BatchPaths items);

  // The photos (indices into items) that the sidecar at index i belongs to, in the batch's order;
  // none for a path that is no sidecar or whose photo the batch does not hold.
  std::vector<std::uint32_t> PhotosOf(std::size_t i) const;
  SidecarForm FormOf(std::size_t i) const;
  // Whether some sidecar of the batch belongs to the photo at index i.
  bool HasSidecars(std::size_t i) const { return !partnered_.empty() && partnered_[i]; }
  // Whether path names an item of the batch, by its folded text (the texts are folded at the
  // first question, which only a batch that renamed a photo asks, when no sidecar did before).
  bool Holds(TextView path);
  // Whether the path at index i may be a photo: a name that is not a sidecar's.
  bool MayBePhoto(std::size_t i) const;
  // Whether the batch holds any sidecar with a photo.
  bool any() const { return !partnered_.empty(); }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  void FoldAll();

  BatchPaths items_;
  std::unordered_map<Text, std::uint32_t> byPath_;  // each folded path: its first item
  // Empty while no sidecar has a photo, else one entry an item: a sidecar's first photo (kNone
  // for none) and whether it is of the whole-name form; a photo's next of its folder and stem
  // (kNone at the last) and whether a sidecar belongs to it.
  std::vector<std::uint32_t> photo_, nextOfStem_;
  std::vector<bool> wholeName_, partnered_;
};

// The pairing of a batch's sidecars with its photos on the stamp route, over the platform's
// reads: a sidecar of the batch whose photo the batch holds takes the photo's time, and when it
// belongs to several photos of one stem, their time when they agree (a raw and its JPEG of one
// shot), else it is taken as one without a photo, by its own time. A photo renamed whose folder
// holds a sidecar of it that the batch does not hold leaves the sidecar as it is and lists it.
// The folder is listed (SidecarNames) at the first photo renamed in it.
std::unique_ptr<SidecarRoute> PairSidecars(StampPlatform& platform, BatchPaths items);

}  // namespace stamp
