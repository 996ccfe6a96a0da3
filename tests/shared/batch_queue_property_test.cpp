// The main window's queue under random interleavings of what a user, Windows and the batch
// thread do, drawn from one fixed seed: after each of them at most one job runs, no job or box
// that has ended is sent anything, nothing starts while a box or the settings window is up or
// once the program ends, and every path given is renamed, taken back, listed, counted or refused.
// A sequence that breaks a rule is printed in the form of a row of batch_queue_test.cpp.
#include "core/batch_queue.h"
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace stamp {
namespace {

enum class Op {
  kDrop,        // n paths, of which failing cannot be renamed (a paste is the same call)
  kUndo,        // Ctrl+Z
  kRedo,        // Ctrl+Y
  kFinish,      // the job's thread ends and its message comes; failing of a reversal fail
  kFinishLost,  // the job's thread ends and its message is lost
  kAsk,         // the job's thread asks for a box and its message comes
  kTick,        // the window's timer
  kSendToBox,   // a box of the window's own goes up; the steps after it run while it is up
  kSettings,    // the settings button; likewise, when the window opens it
  kAnswer,      // the box or window up is answered
  kClose,
  kQuit,  // a quit is posted: the loop of every box up ends, then the program's
  kQuery,
  kEndSession,
  kNoThread,  // the next job cannot get a thread
  kStop,      // Esc: the job in hand stops after its path, the waiting work is let go
};

const char* const kNames[] = {"kDrop",       "kUndo",       "kRedo",     "kFinish",
                              "kFinishLost", "kAsk",        "kTick",     "kSendToBox",
                              "kSettings",   "kAnswer",     "kClose",    "kQuit",
                              "kQuery",      "kEndSession", "kNoThread", "kStop"};

struct Step {
  Op op;
  std::size_t n = 0;
  std::size_t failing = 0;
};

std::string Row(const std::vector<Step>& steps) {
  std::string row = "{";
  for (const Step& step : steps) {
    row += row.size() > 1 ? ", {" : "{";
    row += kNames[static_cast<int>(step.op)];
    if (step.n > 0 || step.failing > 0) row += ", " + std::to_string(step.n);
    if (step.failing > 0) row += ", " + std::to_string(step.failing);
    row += "}";
  }
  return row + "}";
}

class Work final : public QueuedWork {
 public:
  Work(std::size_t paths, std::size_t failing) : paths_(paths), failing_(failing) {}
  std::size_t size() const override { return paths_; }
  std::size_t failing() const { return failing_; }

 private:
  std::size_t paths_, failing_;
};

// A window whose job is a model of the thread, and which notes the first rule broken.
class Model final : public QueueWindow {
 public:
  explicit Model(std::vector<Step> steps) : steps_(std::move(steps)), queue_(*this) {}

  // Runs the steps as the window's loop would, then what the user does at the end: answers
  // what is up and closes the window; then the program ends. Gives the first rule broken.
  std::optional<std::string> Run() {
    Frame();
    if (!quitPosted_ && !broken_) {
      if (queue_.Close()) gone_ = true;
      for (int turns = 0; turns < 8 && !gone_ && !quitPosted_ && !broken_; ++turns) {
        if (job_ && !job_->asks) job_->finished = true;
        queue_.Poll();
      }
      if (!gone_ && !quitPosted_) Break("the window did not go after its close");
    }
    queue_.EndProgram();
    if (job_) Break("the program ended with a job in hand");
    if (!broken_ && !ended_) {
      const std::size_t out = refused_ + done_ + reported_ + leftInLine_;
      if (out != in_) {
        Break("paths in " + std::to_string(in_) + ", out " + std::to_string(out));
      }
    }
    return broken_;
  }

  std::optional<FailureList> StartBatch(std::unique_ptr<QueuedWork> work) override {
    Starting();
    const auto& w = static_cast<const Work&>(*work);
    if (std::exchange(noThread_, false)) {
      FailureList failures;
      for (std::size_t i = 0; i < w.size(); ++i) failures.Add(u"C:\\d\\x", 8);
      return failures;
    }
    job_ = Job{++jobs_, w.size(), w.failing(), std::nullopt, Reversal::kTakeBack};
    return std::nullopt;
  }
  std::uint32_t StartReversal(TakeBackRecord& record, Reversal how) override {
    Starting();
    in_ += record.Count(how);
    if (std::exchange(noThread_, false)) return 8;
    job_ = Job{++jobs_, record.Count(how), 0, std::move(record), how};
    record = {};
    return 0;
  }
  JobState PollJob() override {
    if (!Live("polled")) return JobState::kFinished;
    if (job_->asks && !job_->shown) return JobState::kAsksBox;
    return job_->finished ? JobState::kFinished : JobState::kRunning;
  }
  void ShowJobBox() override {
    if (!Live("shown a box")) return;
    if (!job_->asks || job_->shown) return Break("a box shown that no job asked for");
    job_->shown = true;
    shownFor_ = job_->id;
    Modal();
    NoteQuit();
  }
  void AnswerJobBox() override {
    if (!Live("answered")) return;
    if (!job_->shown || shownFor_ != job_->id) return Break("an answer to a box not shown");
    job_->asks = job_->shown = false;
  }
  JobEnd JoinJob() override {
    if (!Live("joined")) return {};
    if (job_->asks && !job_->abandoned) Break("joined a job that waits for its box");
    Job job = std::move(*job_);
    job_.reset();
    const bool stopped = job.stopped || !job.finished;
    const std::size_t taken = stopped ? std::min<std::size_t>(job.paths, 1) : job.paths;
    JobEnd end;
    end.failures.LeaveUnchanged(job.paths - taken);
    const std::size_t failed = std::min(job.failing, taken);
    done_ += taken - failed;
    if (job.record) {
      for (std::size_t i = 0, turned = 0; i < job.record->size() && turned < taken; ++i) {
        const bool back = job.how == Reversal::kTakeBack;
        if (AtNewName(job.record->state(i)) != back) continue;
        const bool fails = turned++ < failed;
        if (fails) end.failures.Add(u"C:\\d\\f", 32);
        job.record->Set(i, fails  ? (back ? RenameState::kNotTakenBack : RenameState::kNotPutBack)
                           : back ? RenameState::kTakenBack
                                  : RenameState::kDone);
      }
      end.record = std::move(job.record);
      return end;
    }
    for (std::size_t i = 0; i < failed; ++i) end.failures.Add(u"C:\\d\\f", 32);
    for (std::size_t i = failed; i < taken; ++i) end.renames.Add(u"C:\\d\\f", u"C:\\d\\f[1]");
    return end;
  }
  void StopJob() override {
    if (Live("stopped")) job_->stopped = true;
  }
  void AbandonJob() override {
    if (Live("abandoned")) job_->abandoned = true;
  }
  void ShowReport(const FailureList& failures, const PathList&, ReportKind) override {
    if (gone_) Break("a report after the window went");
    reported_ += failures.count() + failures.leftByClose();
    Modal();
    NoteQuit();
  }
  // A stop's paths are counted in the result line, not in a report.
  void ShowResult(TextView line) override {
    if (gone_) Break("a result shown after the window went");
    const std::size_t at = line.find(texts::kResultLeft);
    if (at == TextView::npos) return;
    std::size_t count = 0, scale = 1;
    for (std::size_t i = at; i > 0; --i) {
      const char16_t c = line[i - 1];
      if (c == u',') continue;
      if (c < u'0' || c > u'9') break;
      count += static_cast<std::size_t>(c - u'0') * scale;
      scale *= 10;
    }
    leftInLine_ += count;
  }
  void SetBusy(bool) override {
    if (gone_) Break("the progress shown after the window went");
  }
  void BlockEnd(std::size_t) override {}
  void UnblockEnd() override {}
  // The queue refuses a drop before anything else it does for it.
  void Refuse() override { refused_ += std::exchange(adding_, 0); }
  void Close() override {
    if (gone_) Break("the window closed twice");
    gone_ = quitPosted_ = true;  // WM_DESTROY ends the loop
  }
  void Quit() override { quitPosted_ = true; }

 private:
  struct Job {
    std::uint64_t id;
    std::size_t paths, failing;
    std::optional<TakeBackRecord> record;
    Reversal how;
    bool asks = false, shown = false, finished = false, stopped = false, abandoned = false;
  };

  void Break(const std::string& rule) {
    if (!broken_) broken_ = rule + " (at step " + std::to_string(next_) + ")";
  }
  bool Live(const char* what) {
    if (job_) return true;
    Break(std::string("a job ") + what + " after it ended");
    return false;
  }
  void Starting() {
    if (job_) Break("a job started while another runs");
    if (modals_ > 0) Break("a job started while a box or the settings window is up");
    if (quitPosted_) Break("a job started after the program was told to end");
  }
  // A box or window up: its loop runs the steps until its answer, or ends on a quit, which it
  // leaves for the loops below it.
  void Modal() {
    adding_ = 0;
    ++modals_;
    Frame();
    --modals_;
  }
  void NoteQuit() {
    if (quitPosted_) queue_.Quit();
  }

  void Frame() {
    while (next_ < steps_.size() && !quitPosted_ && !broken_) {
      const Step step = steps_[next_++];
      switch (step.op) {
        case Op::kDrop: {
          in_ += step.n;
          adding_ = step.n;
          queue_.Add(std::make_unique<Work>(step.n, step.failing));
          adding_ = 0;
          break;
        }
        case Op::kUndo:
          queue_.Reverse(Reversal::kTakeBack);
          break;
        case Op::kRedo:
          queue_.Reverse(Reversal::kPutBack);
          break;
        case Op::kFinish:
        case Op::kFinishLost:
          // A job that waits for its box's answer does not end, unless it was let go.
          if (!job_ || (job_->asks && !job_->abandoned)) break;
          job_->finished = true;
          job_->failing = std::max(job_->failing, step.failing);
          if (step.op == Op::kFinish) queue_.Poll();
          break;
        case Op::kAsk:
          if (!job_ || job_->finished || job_->asks) break;
          job_->asks = true;
          queue_.Poll();
          break;
        case Op::kTick:
          queue_.Poll();
          break;
        case Op::kSendToBox:
          queue_.BoxShown();
          Modal();
          NoteQuit();
          queue_.BoxAnswered();
          break;
        case Op::kSettings:
          if (!queue_.MayOpenSettings()) break;
          queue_.SettingsOpened();
          Modal();
          queue_.SettingsClosed();
          break;
        case Op::kAnswer:
          if (modals_ > 0) return;
          break;
        case Op::kClose:
          if (queue_.Close()) gone_ = quitPosted_ = true;
          break;
        case Op::kQuit:
          quitPosted_ = true;
          break;
        case Op::kQuery:
          queue_.QueryEndSession();
          break;
        case Op::kEndSession:
          queue_.EndSession(true);
          ended_ = true;
          break;
        case Op::kNoThread:
          noThread_ = true;
          break;
        case Op::kStop:
          queue_.Stop();
          break;
      }
    }
    if (quitPosted_ && modals_ == 0 && !gone_) ended_ = true;
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  BatchQueue queue_;
  std::optional<Job> job_;
  std::uint64_t jobs_ = 0, shownFor_ = 0;
  int modals_ = 0;
  bool noThread_ = false, quitPosted_ = false, gone_ = false;
  bool ended_ = false;      // a quit or the session's end: the paths waiting are let go uncounted
  std::size_t adding_ = 0;  // the paths of the drop being added, until it is refused or taken
  std::size_t in_ = 0, refused_ = 0, done_ = 0, reported_ = 0, leftInLine_ = 0;
  std::optional<std::string> broken_;
};

std::vector<Step> RandomSteps(std::mt19937& random) {
  // Weighted towards what keeps a job and its boxes busy; the ends of the program are rarer.
  static const int kWeights[] = {8, 3, 3, 6, 2, 5, 3, 2, 2, 6, 2, 1, 2, 1, 1, 2};
  std::discrete_distribution<int> op(std::begin(kWeights), std::end(kWeights));
  std::uniform_int_distribution<std::size_t> length(1, 40), paths(1, 4);
  std::vector<Step> steps(length(random));
  for (Step& step : steps) {
    step.op = static_cast<Op>(op(random));
    if (step.op == Op::kDrop) {
      step.n = paths(random);
      step.failing = std::uniform_int_distribution<std::size_t>(0, step.n)(random);
    } else if (step.op == Op::kFinish) {
      step.failing = std::uniform_int_distribution<std::size_t>(0, 1)(random);
    }
  }
  return steps;
}

TEST(BatchQueueProperty, RandomInterleavingsKeepEveryRule) {
  std::mt19937 random(20240528);
  constexpr int kSequences = 20000;
  for (int i = 0; i < kSequences; ++i) {
    const std::vector<Step> steps = RandomSteps(random);
    Model model(steps);
    const std::optional<std::string> broken = model.Run();
    ASSERT_FALSE(broken.has_value()) << *broken << "\n  sequence " << i << ": " << Row(steps);
  }
}

// The session's end while a job's box is up: the session's end joins the job, and the box's
// answer must reach no one.
TEST(BatchQueueProperty, TheSessionsEndWithAJobsBoxUpIsOneSequence) {
  const std::vector<Step> steps = {{Op::kDrop, 2, 2}, {Op::kAsk}, {Op::kEndSession}, {Op::kAnswer}};
  EXPECT_EQ(Model(steps).Run(), std::nullopt);
}

}  // namespace
}  // namespace stamp
