// The guards of the programs' function-local statics: each is made once, by the first thread
// that reaches it, while another that reaches it meanwhile waits. The library's own guards wait
// through its threads library and report a recursive start through its exception classes, which
// the programs would carry for this alone.
#include <windows.h>

#include <cstdint>

namespace {

// One owner for every static being made: a static's start may reach another static (on the same
// thread: it goes on), never one that waits for this one.
volatile LONG owner = 0;
int depth = 0;

bool Made(const std::uint64_t* guard) {
  return __atomic_load_n(reinterpret_cast<const std::uint8_t*>(guard), __ATOMIC_ACQUIRE) != 0;
}

void Leave() {
  if (--depth == 0) InterlockedExchange(&owner, 0);
}

}  // namespace

extern "C" {

int __cxa_guard_acquire(std::uint64_t* guard) {
  if (Made(guard)) return 0;
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  if (owner != self) {
    while (InterlockedCompareExchange(&owner, self, 0) != 0) Sleep(0);
  }
  ++depth;
  if (Made(guard)) {
    Leave();
    return 0;
  }
  return 1;
}

void __cxa_guard_release(std::uint64_t* guard) {
  __atomic_store_n(reinterpret_cast<std::uint8_t*>(guard), 1, __ATOMIC_RELEASE);
  Leave();
}

void __cxa_guard_abort(std::uint64_t*) { Leave(); }

}  // extern "C"
