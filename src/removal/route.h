// Ombrast's two routes, the command line and the drop, over the operations of the platform.
#pragma once

#include <vector>

#include "../shared/batch.h"

namespace stamp {

class RemovalPlatform : public Renamer {
 public:
  // The long form of a path. When it cannot be had for a path that may hold a short name, error
  // is set to the system's reason and the path is not to be used.
  virtual Text LongName(TextView path, std::uint32_t& error) = 0;
  // "日付がありません", titled with the name.
  virtual void ShowNoStamp(TextView name) = 0;
  virtual void ShowFailures(const FailureList& failures) = 0;

 protected:
  ~RemovalPlatform() = default;
};

// Started with paths: each is taken to its long form, checked and stripped; the program ends.
StartResult RunRemovalCommandLine(RemovalPlatform& platform, const std::vector<Text>& args);

// One drop: each path, as delivered, is checked and stripped in order.
void RunRemovalDrop(RemovalPlatform& platform, const std::vector<TextView>& paths);

}  // namespace stamp
