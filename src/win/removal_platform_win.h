// Ombrast's routes on Windows: its renames and its boxes, over what both kinds share.
#pragma once

#include <windows.h>

#include "win/batch_platform_win.h"
#include "routes/removal_route.h"

namespace stamp {

// One batch's platform: made for a command line, or on a drop's thread for that drop alone.
class WinRemovalPlatform final : public WinBatchPlatform<RemovalPlatform> {
 public:
  explicit WinRemovalPlatform(MessageBoxes& boxes) : WinBatchPlatform(boxes) {}

  std::uint32_t Rename(TextView from, TextView to) override;
  ItemId RenamedIdentity() const override { return renamed_; }
  void ShowNoStamp(TextView name) override;
  void ShowFailures(const FailureList& failures) override;

 private:
  ItemId renamed_;  // the identity of the item last renamed, where its listing gave one
};

}  // namespace stamp
