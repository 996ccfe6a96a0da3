// What a batch's platform does alike for both kinds of program: long names, identities, the
// folder listings, the program's own file and the boxes.
#pragma once

#include <cstdint>
#include <span>

#include "core/batch_paths.h"
#include "core/report.h"
#include "win/folder_facts_win.h"
#include "win/item_reads_win.h"
#include "win/long_names_win.h"
#include "win/program_file_win.h"
#include "win/ui_win.h"

namespace stamp {

// One batch's platform over Route, a kind's platform interface: made for a command line, or on a
// drop's thread for that drop alone, so that what it keeps between paths is the batch's own. The
// kind adds what is its own: its renames, its dates or stamps, its boxes' texts.
template <typename Route>
class WinBatchPlatform : public Route {
 public:
  WinBatchPlatform(const WinBatchPlatform&) = delete;
  WinBatchPlatform& operator=(const WinBatchPlatform&) = delete;

  Text LongName(TextView path, std::uint32_t& error) override {
    return stamp::LongName(path, error);
  }
  void Snapshot(BatchPaths items) override { listings_.List(items); }
  void IdentifyEach(bool each) override { listings_.ListEvery(each); }
  TextView OwnName(TextView path) override { return listings_.OwnName(path); }
  // The program's own file; a kind that keeps a file beside it adds that one.
  std::span<const Text> OwnFiles() override { return {&ProgramFile(), 1}; }
  Read<ItemId> IdentityOf(TextView path) override { return ReadIdentity(path); }

 protected:
  explicit WinBatchPlatform(MessageBoxes& boxes) : boxes_(boxes) {}
  ~WinBatchPlatform() = default;

  MessageBoxes& boxes_;
  FolderListings listings_;
};

// The command line's report of a batch's failures and of the paths that fell back on another
// date.
void ShowCommandLineReport(const FailureList& failures, const PathList& fellBack = {});

}  // namespace stamp
