// The record a window keeps of its last batch, for taking it back: its size at the largest drop,
// against that drop's own block, which the shell hands over and the batch reads in place.
#include <shlobj.h>

#include "bench_win.h"
#include "core/rename_log.h"

namespace bench {

void ReportTakeBackRecord(const Bench& bench) {
  if (bench.sizes.empty()) return;
  std::size_t n = 0;
  for (const Size& size : bench.sizes) n = std::max(n, size.n);
  wchar_t set[16];
  std::swprintf(set, 16, L"n%06zu", n);
  const Layout layout = MakeLayout(bench.root, set, bench.stamp, n);
  // The record the window keeps: each rename as the drop made it, in turn.
  stamp::RenameLog log;
  std::size_t block = sizeof(DROPFILES) + sizeof(wchar_t);
  for (std::size_t i = 0; i < n; ++i) {
    const std::wstring& from = layout.plain[i];
    const std::wstring& to = layout.stamped[i];
    log.Add(stamp::TextView(reinterpret_cast<const char16_t*>(from.data()), from.size()),
            stamp::TextView(reinterpret_cast<const char16_t*>(to.data()), to.size()));
    block += (from.size() + 1) * sizeof(wchar_t);
  }
  log.Shrink();  // as the window's batch does when it is done
  const double ratio = static_cast<double>(log.bytes()) / static_cast<double>(block);
  std::printf(
      "\nThe take-back record of a drop of %zu paths (the renames the window keeps while it is\n"
      "open): %.2f MiB, against the drop's own block %.2f MiB: %.3f\n",
      n, static_cast<double>(log.bytes()) / (1024.0 * 1024.0),
      static_cast<double>(block) / (1024.0 * 1024.0), ratio);
  AddGoal(ratio <= 1.0, "the take-back record of %zu paths within the drop's own block: %.3f", n,
          ratio);
}

}  // namespace bench
