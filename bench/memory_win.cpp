// Memory of the drop route: the targets stay running through every size, so each one's peak
// working set is its peak over all the drops, the largest one's included. Under Wine it is the
// Linux resident set of the process, Wine's own libraries included, so only the ratio to the
// baseline's, which loads the same window DLLs and holds the same drops, tells anything.
#include "bench_win.h"

#include <psapi.h>

namespace bench {

Memory ReadMemory(const driver::Process& process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof(counters))) {
    Fail("GetProcessMemoryInfo refused a program");
  }
  return {counters.PeakWorkingSetSize, counters.WorkingSetSize, counters.PagefileUsage};
}

}  // namespace bench
