// Bytes in the system's code page decoded, as the system lists a name.
#include "win/ansi_win.h"

#include <windows.h>

#include "win/wide_win.h"

namespace stamp {

bool DecodeAnsi(std::string_view bytes, Text& out) {
  out.clear();
  if (bytes.empty()) return true;
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  out.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(out.data()),
                             length) == length;
}

Text DecodeAnsiMarked(std::string_view bytes) {
  Text out;
  if (DecodeAnsi(bytes, out)) return out;
  // Character by character: each is the shortest run of bytes the code page decodes.
  CPINFO info{};
  const std::size_t longest =
      GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1 ? info.MaxCharSize : 1;
  out.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t taken = 0;
    for (std::size_t length = 1; length <= longest && at + length <= bytes.size(); ++length) {
      wchar_t units[2];
      const int decoded = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data() + at,
                                              static_cast<int>(length), units, 2);
      if (decoded > 0) {
        out += FromW(units, static_cast<std::size_t>(decoded));
        taken = length;
        break;
      }
    }
    if (taken == 0) {
      out.push_back(u'\uFFFD');
      taken = 1;
    }
    at += taken;
  }
  return out;
}

}  // namespace stamp
