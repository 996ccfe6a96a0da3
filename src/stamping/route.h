// The two routes of the stamp programs, the command line and the drop, over the operations of
// the platform, so that every decision can be tried with fixed inputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../shared/batch.h"
#include "settings.h"
#include "stamp.h"

namespace stamp {

// A read of the file system: 0 and a value, or the system's error code.
template <typename T>
struct Read {
  std::uint32_t error = 0;
  T value{};
};

class StampPlatform : public Renamer {
 public:
  // The long form of a path. When it cannot be had for a path that may hold a short name, error
  // is set to the system's reason and the path is not to be used.
  virtual Text LongName(TextView path, std::uint32_t& error) = 0;
  virtual Read<std::uint32_t> Attributes(TextView path) = 0;
  // The whole settings file, or nothing when it cannot be read.
  virtual std::optional<std::string> LoadSettings() = 0;
  virtual AnsiDecoder Ansi() = 0;
  // The build's date source: the item's last-modification time, or the clock.
  virtual Read<DateTime> StampTime(TextView path) = 0;
  virtual void ShowSettingsProblem(PatternStatus status) = 0;
  virtual void ShowFailures(const FailureList& failures) = 0;

 protected:
  ~StampPlatform() = default;
};

PatternRead ReadPattern(StampPlatform& platform);

// Started with paths: the settings file is read once, then every path is taken to its long
// form and stamped; the program ends (non-zero when any path failed). With no argument, or a
// settings file that cannot be used, the window is shown instead.
StartResult RunCommandLine(StampPlatform& platform, const std::vector<Text>& args);

// One drop: every path is stamped in order, the settings file being read anew for each.
void RunDrop(StampPlatform& platform, const std::vector<TextView>& paths);

}  // namespace stamp
