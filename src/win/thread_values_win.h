// Values a thread keeps for itself (a buffer, a cache) in a slot of the system's thread-local
// storage: made when the thread first asks, ended when its work ends. The language's own
// thread-local variables would bring in the library's emulation of thread storage, its threads
// library and its exception machinery, a tenth of a program's size, for a few buffers.
#pragma once

#include <windows.h>

namespace stamp {

class ThreadSlot {
 public:
  // Namespace-scope objects only: each is listed at start-up, before any thread but the first.
  ThreadSlot(void* (*make)(), void (*end)(void*));
  void* Get();

  // Ends every value the calling thread made: the last call of a thread that ends before the
  // program does.
  static void EndThread();

 private:
  DWORD slot_ = TLS_OUT_OF_INDEXES;
  void* (*make_)();
  void (*end_)(void*);
};

template <typename T>
class PerThread {
 public:
  PerThread()
      : slot_([]() -> void* { return new T(); }, [](void* v) { delete static_cast<T*>(v); }) {}
  T& Get() { return *static_cast<T*>(slot_.Get()); }

 private:
  ThreadSlot slot_;
};

}  // namespace stamp
