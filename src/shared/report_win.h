// The report that ends a batch, as a message box that fits the screen it is shown on.
#pragma once

#include <windows.h>

#include "report.h"

namespace stamp {

// The report with as many of its first failures listed as fit, measured in the box's font at
// the box's width, within the work area of the monitor that holds owner (the primary one when
// there is no owner); the first failure is always listed, the rest are counted. The paths that
// fell back follow under their own heading, listed as far as the same bound. The heading is the
// batch's own (none given) or a take-back's.
Text FittedFailureReport(HWND owner, const FailureList& failures, const PathList& fellBack = {},
                         TextView heading = {});

}  // namespace stamp
