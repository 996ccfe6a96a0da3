// The heap a drop's batch holds at its peak and after, by the path, with the record a window keeps
// for a take-back: the batch's paths as the benchmark lays them out (100 files a folder), given
// in the drop's own block, with every rename made. A program of its own, as it counts every
// allocation of the process; it prints its figures and judges none.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/rename_log.h"
#include "routes/removal_route.h"
#include "routes/stamp_route.h"

namespace {

// Each block carries its size ahead of it, so that a free knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t live = 0, peak = 0, allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  live += size;
  peak = std::max(peak, live);
  ++allocations;
  return block + kHeader;
}
void operator delete(void* given) noexcept {
  if (!given) return;
  auto* block = static_cast<unsigned char*>(given) - kHeader;
  live -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* given, std::size_t) noexcept { operator delete(given); }

namespace stamp {
namespace {

// Renames everything, the items' times one and the same (files copied in one go) or a second
// apart each (files written over a day), allocating nothing itself.
class QuietStamping final : public StampPlatform {
 public:
  explicit QuietStamping(bool timeEach) : timeEach_(timeEach) {}
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  Read<ItemFacts> Facts(TextView) override { return {0, {32u, 0, 0, 0, {1, 1}}}; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  const std::optional<std::string>& LoadSettings() override { return settings_; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView, const ItemFacts&) override {
    const int s = timeEach_ ? next_++ : 0;
    return {0, {{2003, 3, 14 + s / 86400 % 10, s / 3600 % 24, s / 60 % 60, s % 60}}};
  }
  std::uint32_t Rename(TextView, TextView) override { return 0; }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList&, const PathList&) override {}

 private:
  std::optional<std::string> settings_ = "yyyymmddhhnnss";
  bool timeEach_;
  int next_ = 0;
};

class QuietRemoval final : public RemovalPlatform {
 public:
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  std::uint32_t Rename(TextView, TextView) override { return 0; }
  Read<ItemId> IdentityOf(TextView) override { return {0, {1, 1}}; }
  void ShowNoStamp(TextView) override {}
  void ShowFailures(const FailureList&) override {}
};

// The drop's block: its paths one after another, each ending in a 0, as the shell hands them,
// with the list a drop's reader makes of them: where each starts (the batch is given these), and
// for comparison a view of each, as the reader made before. The bytes of each list by the path.
struct Drop {
  std::u16string block;
  std::vector<std::uint32_t> starts;
  std::vector<TextView> views;
  double startsBytes = 0, viewsBytes = 0;
};

Drop LaidOut(std::size_t n, const char16_t* end) {
  Drop drop;
  char digits[64];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%06zu\\d%04zu\\f%06zu", n, i / 100, i);
    drop.block += u"C:\\bench\\files\\n";
    for (const char* c = digits; *c; ++c) drop.block += static_cast<char16_t>(*c);
    drop.block += end;
    drop.block += u'\0';
  }
  // Each list is counted first and made of its exact size, as the reader makes it.
  std::size_t before = live;
  drop.starts.reserve(n + 1);
  drop.starts.push_back(0);
  for (std::size_t at = 0; at < drop.block.size(); ++at) {
    if (drop.block[at] == u'\0') drop.starts.push_back(static_cast<std::uint32_t>(at + 1));
  }
  drop.startsBytes = static_cast<double>(live - before) / static_cast<double>(n);
  before = live;
  drop.views.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    drop.views.emplace_back(drop.block.data() + drop.starts[i],
                            drop.starts[i + 1] - drop.starts[i] - 1);
  }
  drop.viewsBytes = static_cast<double>(live - before) / static_cast<double>(n);
  return drop;
}

struct Figures {
  double peak, kept, record, starts, views;
  std::size_t allocations;
};

template <typename Run>
Figures Measure(std::size_t n, const char16_t* end, Run run) {
  const Drop drop = LaidOut(n, end);
  const std::size_t before = live, counted = allocations;
  peak = live;
  RenameLog log;
  const bool allDone = run(BatchPaths(drop.block.data(), drop.starts), log);
  log.Shrink();  // as the window's job does once its batch has run
  if (!allDone || log.size() != n) std::printf("  (not every path was renamed)\n");
  const double paths = static_cast<double>(n);
  return {static_cast<double>(peak - before) / paths,
          static_cast<double>(live - before) / paths,
          static_cast<double>(log.bytes()) / paths,
          drop.startsBytes,
          drop.viewsBytes,
          allocations - counted};
}

}  // namespace
}  // namespace stamp

int main() {
  using namespace stamp;
  std::printf("Heap bytes a path of a drop's batch with its take-back record\n");
  std::printf("(peak, kept: beyond the drop's list; starts, views: the list's own, either way)\n");
  std::printf("%-28s %8s %10s %10s %10s %12s %8s %8s\n", "paths", "n", "peak", "kept", "record",
              "allocations", "starts", "views");
  for (const int kind : {0, 1, 2}) {
    for (const std::size_t n : {1000u, 10000u, 100000u}) {
      Figures f;
      const char* name;
      if (kind < 2) {
        QuietStamping stamping(kind == 1);
        name = kind == 0 ? "Dovrel-like, one time" : "Dovrel-like, a time each";
        f = Measure(n, u".txt", [&](BatchPaths paths, RenameLog& log) {
          return RunDrop(stamping, paths, nullptr, &log).allDone();
        });
      } else {
        QuietRemoval removal;
        name = "Ombrast-like";
        f = Measure(n, u"[20030314164208].txt", [&](BatchPaths paths, RenameLog& log) {
          return RunRemovalDrop(removal, paths, nullptr, &log).allDone();
        });
      }
      std::printf("%-28s %8zu %10.1f %10.1f %10.1f %12zu %8.1f %8.1f\n", name, n, f.peak, f.kept,
                  f.record, f.allocations, f.starts, f.views);
    }
  }
  return 0;
}
