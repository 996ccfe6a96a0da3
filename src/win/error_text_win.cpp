// The system's reason for an error code, as the user reads it.
#include "win/error_text_win.h"

#include <windows.h>

#include "core/decimal.h"
#include "core/texts.h"
#include "win/wide_win.h"

namespace stamp {

Text ErrorText(std::uint32_t code) {
  wchar_t* message = nullptr;
  // The system allocates the buffer, so the address of the pointer itself is passed; inserts such
  // as %1 stay unexpanded, as no arguments are given for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  Text text = message ? FromW(message, length) : Text();
  LocalFree(message);
  // System messages usually end in a line break; a text of nothing else becomes empty here and so
  // falls back to the number below.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) text = texts::kErrorCode + Decimal(code);
  return text;
}

}  // namespace stamp
