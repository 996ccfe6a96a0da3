// A window's jobs run on its one worker thread, one after another, never on the window's thread,
// and what a job's work kept for its thread ends with the job.
#include "window/job_thread_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "win/thread_values_win.h"

namespace stamp {
namespace {

int valuesLiving = 0;
struct Counted {
  Counted() { ++valuesLiving; }
  ~Counted() { --valuesLiving; }
};
PerThread<Counted> counted;
// A mark of the test's own in the thread's storage, which no job's end clears: a job that finds
// it runs on the thread of a job before it (a thread's ID alone may be given again to a new one).
const DWORD mark = TlsAlloc();

struct Seen {
  DWORD thread = 0;
  bool marked = false;
};

class ThreadOfJob final : public JobWork {
 public:
  explicit ThreadOfJob(Seen& seen) : seen_(seen) {}
  void Run(BatchProgress&, MessageBoxes&) override {
    seen_.thread = GetCurrentThreadId();
    seen_.marked = TlsGetValue(mark) != nullptr;
    TlsSetValue(mark, &seen_);
    counted.Get();
  }
  JobEnd End() override { return {}; }

 private:
  Seen& seen_;
};

TEST(JobWorker, RunsEachJobOnItsOneThreadAndEndsWhatTheJobKept) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(mark, TLS_OUT_OF_INDEXES);
  std::vector<Seen> jobs(3);
  Seen last;
  {
    JobWorker worker;
    for (Seen& seen : jobs) {
      JobThread job(window, worker, std::make_unique<ThreadOfJob>(seen));
      std::uint32_t error = 0;
      ASSERT_TRUE(job.Start(error)) << error;
      job.Join();
      EXPECT_EQ(job.state(), JobState::kFinished);
      EXPECT_EQ(valuesLiving, 0);
    }
    // A job that the window lets go of unjoined is joined as it goes.
    {
      JobThread job(window, worker, std::make_unique<ThreadOfJob>(last));
      std::uint32_t error = 0;
      ASSERT_TRUE(job.Start(error)) << error;
    }
  }
  EXPECT_NE(jobs[0].thread, 0u);
  EXPECT_NE(jobs[0].thread, GetCurrentThreadId());
  EXPECT_FALSE(jobs[0].marked);
  for (const Seen& later : {jobs[1], jobs[2], last}) {
    EXPECT_EQ(later.thread, jobs[0].thread);
    EXPECT_TRUE(later.marked);
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace stamp
