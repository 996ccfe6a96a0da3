// What a main window does with the work it is given, decided in one place: the drops and pastes
// that wait their turn, the job in hand, the boxes up, the settings window, a close, a quit and
// the end of the session, what a close left, and the record of the last batch that a take-back
// turns. The window turns its messages into calls here and does what it is told through
// QueueWindow; nothing here sees the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "core/rename_log.h"
#include "core/report.h"
#include "core/result_line.h"

namespace stamp {

// A drop or a paste as the window holds it while it waits: what holds its paths is let go when
// it goes.
class QueuedWork {
 public:
  virtual ~QueuedWork() = default;
  // How many paths it holds.
  virtual std::size_t size() const = 0;
};

// What a job's thread is doing, as the window sees it between two messages.
enum class JobState { kRunning, kAsksBox, kFinished };

// What a joined job gives back, by value: its failures (with what a stop left), the renames of a
// batch, or the record a take-back or put-back turned.
struct JobEnd {
  FailureList failures;
  PathList fellBack;  // the paths a batch stamped with its date source's fallback
  RenameLog renames;
  std::optional<TakeBackRecord> record;
};

// Which heading a report has: the names a batch could not give, or those a take-back or a
// put-back could not.
enum class ReportKind { kRename, kTakeBack, kPutBack };

// The window's side. Each Show call is modal: it returns when the user has answered, the window
// answering other messages meanwhile (which come back here).
class QueueWindow {
 public:
  // Starts the work on a thread of its own: nullopt when started, else its paths listed with
  // the system's reason.
  virtual std::optional<FailureList> StartBatch(std::unique_ptr<QueuedWork> work) = 0;
  // Starts turning the record, which is moved away when started and left as it was if not: 0,
  // or the system's reason.
  virtual std::uint32_t StartReversal(TakeBackRecord& record, Reversal how) = 0;
  virtual JobState PollJob() = 0;
  // The batch in hand has recorded a rename, so that its record will take the last one's place.
  virtual bool JobRenamed() { return false; }
  // The box the job waits on, up until the user answers it; the job waits on meanwhile.
  virtual void ShowJobBox() = 0;
  // The user's answer, handed to the job that asked: only while that job is still in hand.
  virtual void AnswerJobBox() = 0;
  virtual JobEnd JoinJob() = 0;
  virtual void StopJob() = 0;     // after the path in hand
  virtual void AbandonJob() = 0;  // no box will be shown to it any more
  virtual void ShowReport(const FailureList& failures, const PathList& fellBack,
                          ReportKind kind) = 0;
  // The line that tells the last job's result, until the next starts (an empty line).
  virtual void ShowResult(TextView line) = 0;
  // The window shows that it has work (its progress, its button disabled) or none.
  virtual void SetBusy(bool busy) = 0;
  // The session's end waits, with the reason; waiting counts the paths behind the job in hand.
  virtual void BlockEnd(std::size_t waiting) = 0;
  virtual void UnblockEnd() = 0;
  virtual void Refuse() = 0;  // a command of the user's is refused: a warning sound, no more
  virtual void Close() = 0;   // the window goes
  virtual void Quit() = 0;    // the program ends: the session is ending

 protected:
  ~QueueWindow() = default;
};

class BatchQueue {
 public:
  explicit BatchQueue(QueueWindow& window) : window_(window) {}
  BatchQueue(const BatchQueue&) = delete;
  BatchQueue& operator=(const BatchQueue&) = delete;

  // A drop or a paste: it waits its turn, behind the job in hand and any box up.
  void Add(std::unique_ptr<QueuedWork> work);
  // Ctrl+Z / Ctrl+Y, or their items: only when nothing runs, waits or is up.
  void Reverse(Reversal how);
  // The window's timer, or the job's message: a hint to look at the job, never the only one.
  void Poll();
  // A box of the window's own that is none of the queue's (Send To): tracked as the others.
  void BoxShown() { ++boxes_; }
  void BoxAnswered();
  // The settings window may open: nothing runs, waits or is up, the settings window included
  // (a command posted from outside would open a second one).
  bool MayOpenSettings() const {
    return !busy() && boxes_ == 0 && !settingsOpen_ && life_ == Life::kOpen;
  }
  // The settings window is open: its Save ends the program.
  void SettingsOpened() { settingsOpen_ = true; }
  void SettingsClosed();
  // Esc: the job in hand stops after the path in hand and the work waiting is let go, both
  // counted in the result line; the window stays. Nothing when nothing runs or waits.
  void Stop();
  // The window is closed: true when it may go at once; else it goes when the job in hand has
  // stopped and every box is answered.
  bool Close();
  // The program was asked to end while a box was up: nothing new starts.
  void Quit();
  // The session asks whether it may end: not while work runs or waits.
  bool QueryEndSession();
  void EndSession(bool ending);
  // The program ends however its loop did: the job in hand stops after its path and is joined.
  void EndProgram();

  // How many renames a take-back or a put-back would turn now: 0 when its command is grayed.
  std::size_t MayReverse(Reversal how) const;
  // A paste would be taken (now or in its turn).
  bool MayAdd() const { return !settingsOpen_ && life_ == Life::kOpen; }
  // The record the window's reversals act on, for the items' names.
  const TakeBackRecord& record() const { return record_; }
  // Esc would stop something.
  bool MayStop() const { return busy() && life_ == Life::kOpen && !stopping_; }
  bool busy() const { return job_ != Job::kNone || !waiting_.empty(); }
  bool boxUp() const { return boxes_ > 0; }

 private:
  enum class Job { kNone, kBatch, kTakeBack, kPutBack };
  // The window's life, in the order it goes through it; it never goes back. A close runs
  // through closing (the job in hand stops, what waited is counted), its one message, and
  // closed (the window goes); a quit or the session's end may come at any point of it, and
  // after them nothing starts again.
  enum class Life { kOpen, kClosing, kFinalShown, kClosed, kQuitting, kSessionEnded };

  void Enter(Life life) {
    if (life > life_) life_ = life;
  }
  bool ending() const { return life_ >= Life::kQuitting; }

  void Settle();
  void StartNext();
  void EndJob();
  void ShowJobBox();
  void Report(const FailureList& failures, ReportKind kind, const PathList& fellBack = {});
  void Tell(ResultKind kind, std::size_t done, FailureList& failures);
  std::size_t ReleaseWaiting();
  void ShowBusy(bool busy);

  QueueWindow& window_;
  std::deque<std::unique_ptr<QueuedWork>> waiting_;  // owned here until their turn
  Job job_ = Job::kNone;
  int boxes_ = 0;
  bool settling_ = false;
  bool busyShown_ = false;
  bool settingsOpen_ = false;
  Life life_ = Life::kOpen;
  std::uint64_t jobNumber_ = 0;  // counts the jobs started, so that a box's answer finds its own
  bool endBlocked_ = false;      // the session's end is held, with the reason the window gave
  std::size_t leftByClose_ = 0;  // paths a close left that no report has counted yet
  bool stopping_ = false;        // Esc came: the job in hand is the last until it ends
  std::size_t leftByStop_ = 0;   // paths a stop let go that no result line has counted yet
  std::size_t turning_ = 0;      // the renames the reversal in hand set out to turn
  TakeBackRecord record_;
};

// The window menu's item for a take-back or a put-back: what it would turn, counted, and its key.
Text ReversalItem(const TakeBackRecord& record, Reversal how);

}  // namespace stamp
