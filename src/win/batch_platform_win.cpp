// The report a batch of either kind shows at the end of a command line.
#include "win/batch_platform_win.h"

#include "win/error_text_win.h"
#include "win/report_win.h"

namespace stamp {

void ShowCommandLineReport(const FailureList& failures, const PathList& fellBack) {
  // The command line's report: no window yet, the primary monitor holds it.
  ShowReport(nullptr, BatchReport(failures, ErrorText, fellBack));
}

}  // namespace stamp
