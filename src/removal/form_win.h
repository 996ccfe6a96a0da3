// Ombrast's window: its frame takes the stamp out of every path dropped on it.
#pragma once

#include "../shared/drop_form_win.h"
#include "platform_win.h"

namespace stamp {

class OmbrastForm final : public DropFormHandler {
 public:
  explicit OmbrastForm(WinRemovalPlatform& platform) : platform_(platform) {}
  void OnWindow(HWND hwnd) override;
  void OnDrop(const std::vector<TextView>& paths) override;
  void OnCommand(HWND hwnd, int id) override;

 private:
  WinRemovalPlatform& platform_;
};

const DropFormDesign& OmbrastDesign();

}  // namespace stamp
