// The running program's own file and the folder that holds it.
#include "win/program_file_win.h"

#include <windows.h>

#include "win/long_names_win.h"
#include "win/wide_win.h"

namespace stamp {

Text ProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) return FromW(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

Text ProgramDirectory() {
  const Text file = ProgramPath();
  return file.substr(0, LastPos(file, u'\\') == 0 ? 0 : LastPos(file, u'\\') - 1);
}

const Text& ProgramFile() {
  static const Text file = [] {
    // A name that the system shortened holds a "~"; without one the path is its long form
    // already but for case, which the program's own files are compared without. The lookup
    // costs a listing of every folder on the way at every start.
    const Text started = ProgramPath();
    return started.find(u'~') == Text::npos ? started : LongName(started).path;
  }();
  return file;
}

}  // namespace stamp
