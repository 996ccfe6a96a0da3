// The slots of the values each thread keeps for itself, and their end with the thread's work.
#include "win/thread_values_win.h"

#include <cstdlib>
#include <iterator>

namespace stamp {
namespace {

// Every slot of the program: a handful, listed while the program starts, on its first thread.
constinit ThreadSlot* slots[8] = {};
constinit std::size_t slotCount = 0;

}  // namespace

ThreadSlot::ThreadSlot(void* (*make)(), void (*end)(void*)) : make_(make), end_(end) {
  slot_ = TlsAlloc();
  // Without a slot of its own the program cannot keep its buffers apart: it ends, as a failed
  // allocation does.
  if (slot_ == TLS_OUT_OF_INDEXES || slotCount == std::size(slots)) std::abort();
  slots[slotCount++] = this;
}

void* ThreadSlot::Get() {
  void* value = TlsGetValue(slot_);
  if (!value) {
    value = make_();
    TlsSetValue(slot_, value);
  }
  return value;
}

void ThreadSlot::EndThread() {
  for (std::size_t i = 0; i < slotCount; ++i) {
    ThreadSlot& slot = *slots[i];
    if (void* value = TlsGetValue(slot.slot_)) {
      slot.end_(value);
      TlsSetValue(slot.slot_, nullptr);
    }
  }
}

}  // namespace stamp
