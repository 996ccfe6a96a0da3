// The drop route: every target started once and left running, its windows side by side; each
// drop starts from the same names, which are put back untimed afterwards. A block drops the
// files once on each target, the next block in the reverse order, so that a drift of Wine's
// rename time weighs on each target alike. A program's ratio is the median over the blocks of
// its time over the first baseline's in the same block, with its bootstrap interval; the second
// baseline against the first is how far the ratio of two identical targets strays.
//
// How long the windows take to answer is measured in drops of their own, after the timed ones:
// a probe costs the program, so no timed drop is probed.
#include <algorithm>
#include <cstdio>

#include "bench_win.h"

namespace bench {

namespace {

constexpr DWORD kProbeEveryMs = 20;
// A probe waits as long as a drop may, so a window that does not answer counts its whole stall.
constexpr DWORD kProbeTimeoutMs = 60 * 60 * 1000;

void Keep(TargetDrops& drops, const Dropped& dropped) {
  drops.seconds.push_back(dropped.seconds);
  drops.toFirst.push_back(dropped.toFirstRename);
  drops.toLast.push_back(dropped.toLastRename);
  drops.cpuSeconds.push_back(dropped.cpuSeconds);
  drops.serverSeconds.push_back(dropped.serverSeconds);
}

// A thread that sends the window WM_NULL every kProbeEveryMs and keeps each answer's time; after
// a probe that took longer, the next goes at once.
class Probe {
 public:
  explicit Probe(HWND window)
      : window_(window),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(stop_ ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr) {
    if (!thread_) Fail("cannot start the probe");
  }
  ~Probe() {
    CloseHandle(thread_);
    CloseHandle(stop_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  std::vector<double> Finish() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    return answers_;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Probe*>(self)->Loop();
    return 0;
  }
  void Loop() {
    const double every = kProbeEveryMs / 1000.0;
    double next = Now();
    DWORD wait = 0;
    do {
      const double sent = Now();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kProbeTimeoutMs, &result);
      const double answered = Now();
      answers_.push_back(answered - sent);
      next = std::max(next + every, answered);
      wait = static_cast<DWORD>(std::max(0.0, next - Now()) * 1000 + 0.5);
    } while (WaitForSingleObject(stop_, wait) == WAIT_TIMEOUT);
  }

  HWND window_;
  HANDLE stop_;
  HANDLE thread_;
  std::vector<double> answers_;
};

// A block's drop on one target.
struct Step {
  const Running* running;
  bool stamping;
  TargetDrops* drops;
};

// One untimed drop of a folder on each first: what a target sets up on its first drop of a size
// (its memory for that many paths is taken up by the first timed one alike). Then the blocks,
// each in the reverse order of the one before.
void RunBlocks(const std::vector<Step>& steps, const Layout& layout, int blocks) {
  const Layout warm{{layout.plain.begin(), layout.plain.begin() + kPerFolder},
                    {layout.stamped.begin(), layout.stamped.begin() + kPerFolder}};
  for (const Step& step : steps) DropOnce(*step.running, warm, step.stamping);
  for (int block = 0; block < blocks; ++block) {
    std::vector<Step> order = steps;
    if (block % 2) std::reverse(order.begin(), order.end());
    for (const Step& step : order)
      Keep(*step.drops, DropOnce(*step.running, layout, step.stamping));
  }
}

}  // namespace

Dropped DropOnce(const Running& running, const Layout& layout, bool stamping) {
  if (!stamping) {
    RenameAll(layout.plain, layout.stamped);
    const Dropped dropped = DropAndWait(running, layout.stamped);
    Verify(layout.stamped, layout.plain, "a removing drop");
    return dropped;
  }
  const std::wstring earliest = LocalStamp();
  const Dropped dropped = DropAndWait(running, layout.plain);
  const std::vector<std::wstring> stamped =
      StampedNames(layout.plain, running.target->fileStamp, earliest, LocalStamp());
  RenameAll(stamped, layout.plain);
  return dropped;
}

Started StartTargets(const Bench& bench) {
  Started started;
  // Four instances of one program, told apart by a last argument that it ignores, so that each
  // one's Unix process is found by its command line.
  for (const wchar_t* instance : {L"on", L"off", L"on2", L"off2"}) {
    Target baseline = bench.baseline;
    baseline.arguments += L" ";
    baseline.arguments += instance;
    started.baselines.push_back(baseline);
  }
  started.baseOn = Launch(started.baselines[0]);
  started.baseOff = Launch(started.baselines[1]);
  started.secondOn = Launch(started.baselines[2]);
  started.secondOff = Launch(started.baselines[3]);
  for (const Target& program : bench.programs) started.programs.push_back(Launch(program));
  std::vector<Running*> windows{&started.baseOn, &started.baseOff, &started.secondOn,
                                &started.secondOff};
  if (!bench.photoPrograms.empty()) {
    for (const wchar_t* instance : {L"read", L"read2"}) {
      Target read = bench.readBaseline;
      read.arguments += L" ";
      read.arguments += instance;
      started.readBaselines.push_back(read);
    }
    started.readOn = Launch(started.readBaselines[0]);
    started.readOn2 = Launch(started.readBaselines[1]);
    windows.push_back(&started.readOn);
    windows.push_back(&started.readOn2);
  }
  for (const Target& program : bench.photoPrograms) {
    started.photoPrograms.push_back(Launch(program));
  }
  for (Running& program : started.programs) windows.push_back(&program);
  for (Running& program : started.photoPrograms) windows.push_back(&program);
  Arrange(windows);
  return started;
}

DropResult MeasureDropRoute(const Bench& bench, Started& started, const Size& size) {
  std::printf("measuring drops of %zu files (%d blocks)...\n", size.n, size.blocks);
  std::fflush(stdout);
  wchar_t setName[16];
  std::swprintf(setName, 16, L"n%06zu", size.n);
  const Layout layout = MakeLayout(bench.root, setName, bench.stamp, size.n);

  DropResult r;
  r.n = size.n;
  r.blocks = size.blocks;
  r.programs.resize(bench.programs.size());
  std::vector<Step> steps{{&started.baseOn, true, &r.baselineOn},
                          {&started.baseOff, false, &r.baselineOff}};
  for (std::size_t i = 0; i < started.programs.size(); ++i) {
    steps.push_back({&started.programs[i], bench.programs[i].stamps, &r.programs[i]});
  }
  steps.push_back({&started.secondOn, true, &r.secondOn});
  steps.push_back({&started.secondOff, false, &r.secondOff});

  RunBlocks(steps, layout, size.blocks);
  for (std::size_t i = 0; i < started.programs.size(); ++i) {
    Probe probe(started.programs[i].window);
    DropOnce(started.programs[i], layout, bench.programs[i].stamps);
    r.programs[i].answers = probe.Finish();
  }

  // The programs of photos against the read baseline and the reference program, over each set
  // of photos: the same drops in blocks of their own, so that all take the same files in turn.
  if (started.photoPrograms.empty() || size.n > kPhotosUpTo) return r;
  for (const PhotoSet& set : kPhotoSets) {
    std::printf("measuring drops of %zu photos, %s (%d blocks)...\n", size.n, set.what,
                size.blocks);
    std::fflush(stdout);
    std::swprintf(setName, 16, L"%ls%06zu", set.prefix, size.n);
    const Layout photos = MakeLayout(bench.root, setName, bench.stamp, size.n, set.extension);
    PhotoDrops& drops = r.photoSets.emplace_back();
    drops.set = &set;
    drops.programs.resize(started.photoPrograms.size());
    std::vector<Step> photoSteps{{&started.readOn, true, &drops.readBase},
                                 {&started.programs[bench.reference], true, &drops.reference}};
    for (std::size_t i = 0; i < started.photoPrograms.size(); ++i) {
      photoSteps.push_back({&started.photoPrograms[i], true, &drops.programs[i]});
    }
    photoSteps.push_back({&started.readOn2, true, &drops.readBase2});
    RunBlocks(photoSteps, photos, size.blocks);
  }
  return r;
}

}  // namespace bench
