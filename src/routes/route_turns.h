// What both kinds' routes do alike with the path in hand: a failure listed with its reason, and
// the path taken with its last name in the case the item bears, where the platform's read of it
// told one, so that the rename keeps that case and a take-back restores it.
#pragma once

#include <cstdint>

#include "core/batch.h"
#include "core/batch_files.h"

namespace stamp {

class RouteTurns {
 protected:
  explicit RouteTurns(Batch& batch) : batch_(batch) {}

  const Text* Fail(const Turn& turn, std::uint32_t error) {
    batch_.failures.Add(turn.shown, error);
    return nullptr;
  }

  // path with its last name as files' last read gave it, or path itself.
  const Text& OwnCase(BatchFiles& files, const Text& path) {
    const TextView own = files.OwnName(path);
    ownCase_ = !own.empty();
    if (!ownCase_) return path;
    from_.assign(path, 0, path.size() - own.size());
    from_ += own;
    return from_;
  }
  // The path in hand in its own case, where that differs from the path as taken.
  const Text* OwnCaseTaken() const { return ownCase_ ? &from_ : nullptr; }
  void ForgetOwnCase() { ownCase_ = false; }

  Batch& batch_;

 private:
  Text from_;
  bool ownCase_ = false;
};

}  // namespace stamp
