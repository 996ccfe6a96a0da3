// The main window's queue over a window of the test's: each row is an interleaving of what a
// user, the system and the job's thread do, the calls the queue makes to the window in turn,
// and where every path given ends: renamed, taken back, listed, counted or refused.
#include "core/batch_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/utf.h"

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
  kSettings,    // the settings window opens; likewise
  kAnswer,      // the box or window up is answered
  kClose,
  kQuit,  // a quit reached the window while a box was up
  kQuery,
  kEndSession,
  kNoThread,  // the next job cannot get a thread
  kMenu,      // logs what the two commands would turn now
  kEsc,       // Esc, or the window menu's 中止
  kRenamed,   // the batch in hand records its first rename, and the window's timer comes
  kRecord,    // logs the window's record: where its renames stand, and the renames it holds
};

struct Step {
  Op op;
  std::size_t n = 0;
  std::size_t failing = 0;
};

class Work final : public QueuedWork {
 public:
  Work(std::size_t paths, std::size_t failing) : paths_(paths), failing_(failing) {}
  std::size_t size() const override { return paths_; }
  std::size_t failing() const { return failing_; }

 private:
  std::size_t paths_, failing_;
};

class Window final : public QueueWindow {
 public:
  // results: the result lines are logged too.
  explicit Window(std::vector<Step> steps, bool results = false)
      : steps_(std::move(steps)), results_(results), queue_(*this) {}

  // Runs the steps; returns the calls the queue made, one line each.
  std::vector<std::string> Run() {
    RunUntilAnswer();
    return log_;
  }
  std::size_t given = 0, renamed = 0, listed = 0, counted = 0, refused = 0;
  const BatchQueue& queue() const { return queue_; }

  std::optional<FailureList> StartBatch(std::unique_ptr<QueuedWork> work) override {
    const auto& w = static_cast<const Work&>(*work);
    if (std::exchange(noThread_, false)) {
      Log("refused start " + std::to_string(w.size()));
      FailureList failures;
      for (std::size_t i = 0; i < w.size(); ++i) failures.Add(u"C:\\d\\x", 8);
      return failures;
    }
    Log("start " + std::to_string(w.size()));
    job_ = Job{w.size(), w.failing(), std::nullopt, Reversal::kTakeBack};
    return std::nullopt;
  }
  std::uint32_t StartReversal(TakeBackRecord& record, Reversal how) override {
    const std::string name = how == Reversal::kTakeBack ? "take back " : "put back ";
    if (std::exchange(noThread_, false)) {
      Log("refused " + name + std::to_string(record.Count(how)));
      return 8;
    }
    Log(name + std::to_string(record.Count(how)));
    job_ = Job{record.Count(how), 0, std::move(record), how};
    record = {};
    return 0;
  }
  bool JobRenamed() override { return job_ && job_->renamed; }
  JobState PollJob() override {
    if (job_->asks) return JobState::kAsksBox;
    return job_->finished ? JobState::kFinished : JobState::kRunning;
  }
  void ShowJobBox() override {
    Log("job box");
    RunUntilAnswer();
  }
  void AnswerJobBox() override {
    if (!job_ || !job_->asks) return Log("answer to no job");
    job_->asks = false;
  }
  JobEnd JoinJob() override {
    Job job = std::move(*job_);
    job_.reset();
    JobEnd end;
    if (!job.finished) {  // joined as the program ends: the path in hand is the last
      job.finished = true;
      job.stopped = true;
    }
    const std::size_t taken = job.stopped ? std::min<std::size_t>(job.paths, 1) : job.paths;
    end.failures.LeaveUnchanged(job.paths - taken);
    if (job.record) {
      std::size_t failing = job.failing;
      for (std::size_t i = 0, turned = 0; i < job.record->size() && turned < taken; ++i) {
        const bool back = job.how == Reversal::kTakeBack;
        if (AtNewName(job.record->state(i)) != back) continue;
        ++turned;
        if (failing > 0) {
          --failing;
          job.record->Set(i, back ? RenameState::kNotTakenBack : RenameState::kNotPutBack);
          end.failures.Add(u"C:\\d\\f", 32);
        } else {
          job.record->Set(i, back ? RenameState::kTakenBack : RenameState::kDone);
        }
      }
      end.record = std::move(job.record);
      return end;
    }
    const std::size_t failed = std::min(job.failing, taken);
    for (std::size_t i = 0; i < failed; ++i) end.failures.Add(u"C:\\d\\f", 32);
    for (std::size_t i = failed; i < taken; ++i) end.renames.Add(u"C:\\d\\f", u"C:\\d\\f[1]");
    renamed += taken - failed;
    return end;
  }
  void StopJob() override {
    Log("stop");
    if (job_ && !job_->finished) job_->stopped = true;
  }
  void AbandonJob() override { Log("abandon"); }
  void ShowReport(const FailureList& failures, const PathList&, ReportKind kind) override {
    const char* heading = kind == ReportKind::kRename     ? "report "
                          : kind == ReportKind::kTakeBack ? "take-back report "
                                                          : "put-back report ";
    Log(heading + std::to_string(failures.count()) + " listed, " +
        ToUtf8(GroupedDecimal(failures.leftByClose())) + " left");
    if (kind == ReportKind::kRename) {
      listed += failures.count();
      counted += failures.leftByClose();
    }
    RunUntilAnswer();
  }
  void ShowResult(TextView line) override {
    if (results_) Log("result: " + ToUtf8(line));
  }
  void SetBusy(bool busy) override { Log(busy ? "busy" : "idle"); }
  void BlockEnd(std::size_t waiting) override {
    Log("block end, " + std::to_string(waiting) + " waiting");
  }
  void UnblockEnd() override { Log("unblock end"); }
  void Refuse() override { Log("beep"); }
  void Close() override { Log("window goes"); }
  void Quit() override { Log("program ends"); }

 private:
  struct Job {
    std::size_t paths, failing;
    std::optional<TakeBackRecord> record;
    Reversal how;
    bool asks = false, finished = false, stopped = false, renamed = false;
  };

  void Log(std::string line) { log_.push_back(std::move(line)); }

  // The steps in turn, up to the answer that ends the box in hand (or the end of the row).
  void RunUntilAnswer() {
    while (next_ < steps_.size()) {
      const Step step = steps_[next_++];
      switch (step.op) {
        case Op::kDrop: {
          given += step.n;
          // The queue refuses the work by letting it go: the window's beep says so.
          const std::size_t beeps = Beeps();
          queue_.Add(std::make_unique<Work>(step.n, step.failing));
          if (Beeps() > beeps) refused += step.n;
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
          job_->finished = true;
          job_->failing = std::max(job_->failing, step.failing);
          if (step.op == Op::kFinish) queue_.Poll();
          break;
        case Op::kAsk:
          job_->asks = true;
          queue_.Poll();
          break;
        case Op::kTick:
          queue_.Poll();
          break;
        case Op::kSendToBox:
          Log("send-to box");
          queue_.BoxShown();
          RunUntilAnswer();
          queue_.BoxAnswered();
          break;
        case Op::kSettings:
          Log("settings");
          queue_.SettingsOpened();
          RunUntilAnswer();
          queue_.SettingsClosed();
          break;
        case Op::kAnswer:
          return;
        case Op::kClose:
          if (queue_.Close()) Log("window goes");
          break;
        case Op::kQuit:
          queue_.Quit();
          break;
        case Op::kQuery:
          Log(queue_.QueryEndSession() ? "session may end" : "session waits");
          break;
        case Op::kEndSession:
          queue_.EndSession(true);
          break;
        case Op::kNoThread:
          noThread_ = true;
          break;
        case Op::kEsc:
          queue_.Stop();
          break;
        case Op::kRenamed:
          job_->renamed = true;
          queue_.Poll();
          break;
        case Op::kRecord:
          Log("record " + std::to_string(queue_.record().size()) + " standing, " +
              std::to_string(queue_.record().log().size()) + " held");
          break;
        case Op::kMenu:
          Log("menu " + std::to_string(queue_.MayReverse(Reversal::kTakeBack)) + "/" +
              std::to_string(queue_.MayReverse(Reversal::kPutBack)));
          break;
      }
    }
  }
  std::size_t Beeps() const {
    return static_cast<std::size_t>(std::count(log_.begin(), log_.end(), "beep"));
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<std::string> log_;
  std::optional<Job> job_;
  bool noThread_ = false;
  bool results_;
  BatchQueue queue_;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> calls;
  bool accounted = true;  // every path given was renamed, listed, counted or refused
  bool results = false;   // the calls include the result lines (which count what a stop left)
};

using enum Op;

const Row kRows[] = {
    {"a drop runs, reports and goes idle",
     {{kDrop, 3, 1}, {kFinish}, {kAnswer}, {kMenu}},
     {"busy", "start 3", "report 1 listed, 0 left", "idle", "menu 2/0"}},
    {"drops that come while one runs wait and run whole, in order",
     {{kDrop, 2}, {kDrop, 5}, {kDrop, 1}, {kFinish}, {kFinish}, {kFinish}},
     {"busy", "start 2", "start 5", "start 1", "idle"}},
    // With 30,000 running and 5 waiting, no key means either of them.
    {"take-back and put-back are refused while a batch runs or waits",
     {{kDrop, 30000},
      {kDrop, 5},
      {kUndo},
      {kRedo},
      {kMenu},
      {kFinish},
      {kFinish},
      {kUndo},
      {kFinish}},
     {"busy", "start 30000", "beep", "beep", "menu 0/0", "start 5", "idle", "busy", "take back 5",
      "idle"}},
    {"a batch that renames nothing leaves the record of the one before",
     {{kDrop, 1}, {kFinish}, {kDrop, 1, 1}, {kFinish}, {kMenu}, {kAnswer}, {kMenu}},
     {"busy", "start 1", "idle", "busy", "start 1", "report 1 listed, 0 left", "menu 0/0", "idle",
      "menu 1/0"}},
    {"a second Ctrl+Z does not put back; Ctrl+Y does",
     {{kDrop, 3}, {kFinish}, {kUndo}, {kFinish}, {kMenu}, {kUndo}, {kRedo}, {kFinish}, {kMenu}},
     {"busy", "start 3", "idle", "busy", "take back 3", "idle", "menu 0/3", "beep", "busy",
      "put back 3", "idle", "menu 3/0"}},
    {"a take-back in part retries exactly what failed, a put-back redoes what was taken back",
     {{kDrop, 2},
      {kFinish},
      {kUndo},
      {kFinish, 0, 1},
      {kAnswer},
      {kMenu},
      {kUndo},
      {kFinish},
      {kMenu},
      {kRedo},
      {kFinish, 0, 1},
      {kAnswer},
      {kMenu}},
     {"busy", "start 2", "idle", "busy", "take back 2", "take-back report 1 listed, 0 left", "idle",
      "menu 1/1", "busy", "take back 1", "idle", "menu 0/2", "busy", "put back 2",
      "put-back report 1 listed, 0 left", "idle", "menu 1/1"}},
    {"a reversal that gets no thread keeps its record",
     {{kDrop, 4}, {kFinish}, {kNoThread}, {kUndo}, {kAnswer}, {kMenu}},
     {"busy", "start 4", "idle", "busy", "refused take back 4", "take-back report 4 listed, 0 left",
      "idle", "menu 4/0"}},
    {"a batch that gets no thread lists its paths and the next runs",
     {{kDrop, 1}, {kNoThread}, {kDrop, 2}, {kDrop, 3}, {kFinish}, {kAnswer}, {kFinish}},
     {"busy", "start 1", "refused start 2", "report 2 listed, 0 left", "start 3", "idle"}},
    // Save ends the program: nothing may start behind the settings window.
    {"the settings window refuses a drop, a paste and both keys",
     {{kDrop, 1},
      {kFinish},
      {kSettings},
      {kDrop, 20000},
      {kUndo},
      {kRedo},
      {kMenu},
      {kAnswer},
      {kMenu}},
     {"busy", "start 1", "idle", "settings", "beep", "beep", "beep", "menu 0/0", "menu 1/0"}},
    {"while a report is up a drop waits, the keys are refused, and the session waits for it",
     {{kDrop, 1, 1}, {kFinish}, {kDrop, 20}, {kUndo}, {kQuery}, {kAnswer}, {kFinish}},
     {"busy", "start 1", "report 1 listed, 0 left", "beep", "block end, 20 waiting",
      "session waits", "start 20", "block end, 0 waiting", "unblock end", "idle"}},
    {"while the Send To box is up a drop waits and a close waits for its answer",
     {{kSendToBox}, {kDrop, 2}, {kClose}, {kAnswer}},
     {"send-to box", "report 0 listed, 2 left", "window goes"}},
    {"a job's box waits for its answer, whatever else comes",
     {{kDrop, 3}, {kAsk}, {kDrop, 1}, {kTick}, {kClose}, {kAnswer}, {kFinish}, {kAnswer}},
     {"busy", "start 3", "job box", "stop", "report 0 listed, 3 left", "window goes"}},
    {"a lost message: the timer finds the job ended",
     {{kDrop, 2}, {kDrop, 3}, {kFinishLost}, {kTick}, {kFinishLost}, {kTick}},
     {"busy", "start 2", "start 3", "idle"}},
    {"a quit while a report is up starts nothing new",
     {{kDrop, 1, 1}, {kFinish}, {kDrop, 7}, {kQuit}, {kAnswer}},
     {"busy", "start 1", "report 1 listed, 0 left", "idle"},
     false},
    // One close, one message: what came before it is counted in it, what comes while it is up
    // is refused.
    {"a close stops the batch and counts, in one message, all it left",
     {{kDrop, 25000},
      {kDrop, 400},
      {kClose},
      {kDrop, 45},
      {kClose},
      {kFinish},
      {kDrop, 9},
      {kAnswer}},
     {"busy", "start 25000", "stop", "report 0 listed, 25,444 left", "beep", "window goes"}},
    {"a close while a report is up counts the drops that waited",
     {{kDrop, 1, 1}, {kFinish}, {kDrop, 6}, {kClose}, {kAnswer}, {kAnswer}},
     {"busy", "start 1", "report 1 listed, 0 left", "report 0 listed, 6 left", "window goes"}},
    {"a close while idle lets the window go at once",
     {{kDrop, 1}, {kFinish}, {kClose}, {kClose}},
     {"busy", "start 1", "idle", "window goes"}},
    {"a close while the settings window is open waits for it",
     {{kSettings}, {kClose}, {kAnswer}},
     {"settings", "window goes"}},
    {"the session's end stops the batch, lets the waiting go unstarted and ends the program",
     {{kDrop, 10}, {kDrop, 20}, {kQuery}, {kEndSession}},
     {"busy", "start 10", "block end, 20 waiting", "session waits", "stop", "abandon",
      "program ends"},
     false},
    // The job was joined while its box was up: the box's answer has no one to go to.
    {"the session's end while a job's box is up ends the program cleanly",
     {{kDrop, 2, 2}, {kAsk}, {kEndSession}, {kAnswer}, {kTick}},
     {"busy", "start 2", "job box", "stop", "abandon", "program ends", "idle"},
     false},
    {"a session's end that did not come lifts the block",
     {{kDrop, 10}, {kQuery}, {kFinish}, {kQuery}},
     {"busy", "start 10", "block end, 0 waiting", "session waits", "block end, 0 waiting",
      "unblock end", "idle", "session may end"}},
    // The frame's line tells each job's result until the next one starts.
    {"a drop's result line, then a take-back's",
     {{kDrop, 3, 1}, {kFinish}, {kAnswer}, {kUndo}, {kFinish}},
     {"busy", "result: ", "start 3",
      "result: 2 件の名前を変更しました。1 件を変更できませんでした (一覧を表示しました)。"
      "元に戻す: Ctrl+Z",
      "report 1 listed, 0 left", "idle", "busy", "result: ", "take back 2",
      "result: 2 件を元に戻しました。やり直し: Ctrl+Y", "idle"},
     true,
     true},
    {"a batch that got no thread says so; one that renamed nothing names no key",
     {{kNoThread}, {kDrop, 2}, {kAnswer}, {kDrop, 1, 1}, {kFinish}, {kAnswer}},
     {"busy", "result: ", "refused start 2",
      "result: 2 件を変更できませんでした (一覧を表示しました)", "report 2 listed, 0 left", "idle",
      "busy", "result: ", "start 1", "result: 1 件を変更できませんでした (一覧を表示しました)",
      "report 1 listed, 0 left", "idle"},
     true,
     true},
    // Esc: the job stops after the path in hand (the window's job takes one more), the drops
    // waiting go, both are counted in the line and not in a report, and the window stays.
    {"Esc stops the batch, lets the waiting go and leaves its renames to take back",
     {{kDrop, 20000}, {kDrop, 5}, {kEsc}, {kEsc}, {kFinish}, {kMenu}, {kUndo}, {kFinish}},
     {"busy", "result: ", "start 20000", "stop",
      "result: 中止しました。1 件の名前を変更しました。20,004 件は変更せずに残しました。"
      "元に戻す: Ctrl+Z",
      "idle", "menu 1/0", "busy", "result: ", "take back 1",
      "result: 1 件を元に戻しました。やり直し: Ctrl+Y", "idle"},
     false,
     true},
    {"Esc during a take-back leaves the rest to take back",
     {{kDrop, 5}, {kFinish}, {kUndo}, {kEsc}, {kFinish}, {kMenu}},
     {"busy", "result: ", "start 5", "result: 5 件の名前を変更しました。元に戻す: Ctrl+Z", "idle",
      "busy", "result: ", "take back 5", "stop",
      "result: 中止しました。1 件を元に戻しました。4 件は変更せずに残しました。やり直し: Ctrl+Y",
      "idle", "menu 4/1"},
     false,
     true},
    {"Esc with nothing running does nothing",
     {{kDrop, 1}, {kFinish}, {kEsc}, {kMenu}},
     {"busy", "start 1", "idle", "menu 1/0"}},
    // The last batch's renames go once the next one has recorded a rename of its own, not at
    // its end; until then, and for a batch that renames nothing, they stay to take back.
    {"a batch's renames give way to the next one's once it has renamed",
     {{kDrop, 5},
      {kFinish},
      {kDrop, 3},
      {kTick},
      {kRecord},
      {kRenamed},
      {kRecord},
      {kMenu},
      {kFinish},
      {kRecord},
      {kUndo},
      {kFinish}},
     {"busy", "start 5", "idle", "busy", "start 3", "record 5 standing, 5 held",
      "record 5 standing, 0 held", "menu 0/0", "idle", "record 3 standing, 3 held", "busy",
      "take back 3", "idle"}},
    {"a batch that renamed nothing leaves the last one's renames to take back",
     {{kDrop, 5},
      {kFinish},
      {kDrop, 2, 2},
      {kTick},
      {kFinish},
      {kAnswer},
      {kRecord},
      {kUndo},
      {kFinish}},
     {"busy", "start 5", "idle", "busy", "start 2", "report 2 listed, 0 left", "idle",
      "record 5 standing, 5 held", "busy", "take back 5", "idle"}},
    {"a close after Esc counts in its one message what the stop let go",
     {{kDrop, 100}, {kDrop, 7}, {kEsc}, {kClose}, {kFinish}, {kAnswer}},
     {"busy", "start 100", "stop", "stop", "report 0 listed, 106 left", "window goes"}},
};

TEST(BatchQueue, EachInterleavingCallsTheWindowInTurnAndAccountsForEveryPath) {
  for (const Row& row : kRows) {
    Window window(row.steps, row.results);
    EXPECT_EQ(window.Run(), row.calls) << row.name;
    if (row.accounted) {
      EXPECT_EQ(window.renamed + window.listed + window.counted + window.refused, window.given)
          << row.name;
    }
  }
}

// Each item names what it would turn, counted as the progress counts.
TEST(ReversalItem, NamesWhatItWouldTurn) {
  RenameLog log;
  for (int i = 0; i < 1200; ++i) log.Add(u"C:\\d\\f", u"C:\\d\\f[1]");
  TakeBackRecord record(std::move(log));
  EXPECT_EQ(ReversalItem(TakeBackRecord(), Reversal::kTakeBack), u"元に戻す(&U)\tCtrl+Z");
  EXPECT_EQ(ReversalItem(record, Reversal::kTakeBack),
            u"元に戻す: 名前の変更 1,200 件(&U)\tCtrl+Z");
  EXPECT_EQ(ReversalItem(record, Reversal::kPutBack), u"やり直し(&Y)\tCtrl+Y");
  record.Set(0, RenameState::kNotTakenBack);
  for (std::size_t i = 1; i < record.size(); ++i) record.Set(i, RenameState::kTakenBack);
  EXPECT_EQ(ReversalItem(record, Reversal::kTakeBack), u"元に戻す: 戻せなかった 1 件(&U)\tCtrl+Z");
  EXPECT_EQ(ReversalItem(record, Reversal::kPutBack), u"やり直し: 名前の変更 1,199 件(&Y)\tCtrl+Y");
  // One of two could not be taken back, and the other was put back since: the retry names one.
  RenameLog two;
  two.Add(u"C:\\d\\a", u"C:\\d\\a[1]");
  two.Add(u"C:\\d\\b", u"C:\\d\\b[1]");
  TakeBackRecord partly(std::move(two));
  partly.Set(0, RenameState::kNotTakenBack);
  EXPECT_EQ(ReversalItem(partly, Reversal::kTakeBack), u"元に戻す: 戻せなかった 1 件(&U)\tCtrl+Z");
}

}  // namespace
}  // namespace stamp
