// Ombrast's routes on Windows: files and message boxes.
#pragma once

#include <windows.h>

#include "route.h"

namespace stamp {

class WinRemovalPlatform final : public RemovalPlatform {
 public:
  // Message boxes are owned by this window; none before the main window exists.
  HWND owner = nullptr;

  Text LongName(TextView path, std::uint32_t& error) override;
  std::uint32_t Rename(TextView from, TextView to) override;
  void ShowNoStamp(TextView name) override;
  void ShowFailures(const FailureList& failures) override;
};

}  // namespace stamp
