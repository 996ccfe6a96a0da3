// The common controls' activation context, around the windows and boxes of the programs.
#pragma once

#include <windows.h>

namespace stamp {

// Windows and boxes get version 6 of the common controls (the system's themed controls) from an
// activation context made of the program's own manifest resource (kControlsManifest, see
// res/manifest_ids.h), active on the calling thread while an instance lives. The process's own
// manifest does not name that dependency, so that a start that shows nothing does not pay for
// the context (the system would make it at every start); the context is made when the first
// window or box is, once. Without the resource (a test program), nothing is activated.
class CommonControls {
 public:
  CommonControls();
  ~CommonControls();
  CommonControls(const CommonControls&) = delete;
  CommonControls& operator=(const CommonControls&) = delete;

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

}  // namespace stamp
