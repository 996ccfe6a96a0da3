// The manifest resources of the programs, for app.rc and the code that reads them. Kept to
// defines: the resource compiler reads this file too.
#pragma once

// The dependency on version 6 of the common controls, made into an activation context around
// the windows and boxes (CommonControls in ui_win.h). Not 1 or 2, which the system's loader
// reads by itself for a program and a DLL.
#define kControlsManifest 100
