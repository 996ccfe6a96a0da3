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

class StampPlatform : public Renamer, public LongNames {
 public:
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
// form and stamped; the program ends (non-zero when any path failed). With no argument the
// window is shown; with a settings file that cannot be used too, and the program ends with 1
// when it is closed, as nothing was renamed.
StartResult RunCommandLine(StampPlatform& platform, const std::vector<Text>& args);

// One drop: every path is stamped in order, the settings file being read anew for each. A
// settings problem is shown for the first path that meets it; later paths that meet it go in
// the report. With progress, the batch counts its paths there and stops when asked to.
void RunDrop(StampPlatform& platform, const std::vector<TextView>& paths,
             BatchProgress* progress = nullptr);

}  // namespace stamp
