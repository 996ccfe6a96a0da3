// The calls of newer systems, looked up at run time.
#pragma once

#include <windows.h>

namespace stamp {

// A call of a newer system, looked up at run time so that the programs still start where it is
// missing: nullptr there. The DLL must be loaded already.
template <typename F>
F SystemFunction(const wchar_t* dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(dll), name)));
}

}  // namespace stamp
