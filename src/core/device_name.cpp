// The system reads a device name from the start of a name: what comes before the first "." or
// ":", with the spaces that end it trimmed.
#include "core/device_name.h"

namespace stamp {

namespace {

char16_t Upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameLetters(TextView name, TextView upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Upper(name[i]) != upper[i]) return false;
  }
  return true;
}

// The port numbers the system knows: 1 to 9, and the superscript ¹, ² and ³.
bool IsPortDigit(char16_t c) {
  return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

}  // namespace

bool IsDeviceName(TextView name) {
  // Every device's name starts with one of five letters: most names answer at their first.
  if (name.empty()) return false;
  if (const char16_t first = Upper(name[0]);
      first != u'C' && first != u'P' && first != u'A' && first != u'N' && first != u'L') {
    return false;
  }
  TextView base = name.substr(0, FindAny(name, u".:"));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  for (const TextView device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (SameLetters(base, device)) return true;
  }
  return base.size() == 4 &&
         (SameLetters(base.substr(0, 3), u"COM") || SameLetters(base.substr(0, 3), u"LPT")) &&
         IsPortDigit(base[3]);
}

}  // namespace stamp
