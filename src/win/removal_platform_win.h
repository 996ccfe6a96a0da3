// Ombrast's routes on Windows: files and message boxes.
#pragma once

#include <windows.h>

#include "win/folder_facts_win.h"
#include "win/ui_win.h"
#include "routes/removal_route.h"

namespace stamp {

// One batch's platform: made for a command line, or on a drop's thread for that drop alone.
class WinRemovalPlatform final : public RemovalPlatform {
 public:
  explicit WinRemovalPlatform(MessageBoxes& boxes) : boxes_(boxes) {}

  Text LongName(TextView path, std::uint32_t& error) override;
  void Snapshot(std::span<const TextView> items) override;
  void IdentifyEach(bool each) override { listings_.ListEvery(each); }
  TextView OwnName(TextView path) override { return listings_.OwnName(path); }
  std::span<const Text> OwnFiles() override;
  std::uint32_t Rename(TextView from, TextView to) override;
  Read<ItemId> IdentityOf(TextView path) override;
  ItemId RenamedIdentity() const override { return renamed_; }
  void ShowNoStamp(TextView name) override;
  void ShowFailures(const FailureList& failures) override;

 private:
  MessageBoxes& boxes_;
  FolderListings listings_;
  ItemId renamed_;  // the identity of the item last renamed, where its listing gave one
};

}  // namespace stamp
