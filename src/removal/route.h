// Ombrast's two routes, the command line and the drop, over the operations of the platform.
#pragma once

#include <vector>

#include "../shared/batch.h"

namespace stamp {

class RemovalPlatform : public Renamer {
 public:
  virtual Text LongName(TextView path) = 0;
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
