// The stamp programs' platform on Windows: what of a batch is their own (the item's facts, the
// settings file, the date source, the sidecars' names and their boxes) over what both kinds share.
#pragma once

#include "core/batch_paths.h"
#include "win/batch_platform_win.h"
#include "win/date_source_win.h"
#include "win/settings_look_win.h"
#include "routes/stamp_route.h"

namespace stamp {

// One batch's platform: made for a command line, or on a drop's thread for that drop alone, so
// that what it keeps between paths is the batch's own.
class WinStampPlatform final : public WinBatchPlatform<StampPlatform> {
 public:
  explicit WinStampPlatform(MessageBoxes& boxes) : WinBatchPlatform(boxes) {}

  void Snapshot(BatchPaths items) override;
  std::span<const Text> OwnFiles() override;
  Read<ItemFacts> Facts(TextView path) override;
  const std::optional<std::string>& LoadSettings() override { return settings_.Load(); }
  PatternStatus SettingsProblem() override { return settings_.Problem(); }
  AnsiDecoder Ansi() override;
  Read<ItemTime> StampTime(TextView path, const ItemFacts& facts) override;
  std::uint32_t Rename(TextView from, TextView to) override;
  std::unique_ptr<SidecarRoute> Sidecars(BatchPaths items) override {
    return kSidecarPairing ? kSidecarPairing(*this, items) : nullptr;
  }
  std::vector<Text> SidecarNames(TextView folder) override;
  std::uint32_t RenameKnown(TextView from, TextView to, const ItemFacts& facts) override;
  void ShowSettingsProblem(PatternStatus status) override;
  void ShowFailures(const FailureList& failures, const PathList& fellBack) override;

 private:
  SettingsLook settings_;
  BatchDates dates_;
};

}  // namespace stamp
