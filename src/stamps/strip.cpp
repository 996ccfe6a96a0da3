// The removal rule looks at the characters of the path alone; files and folders alike.
#include "stamps/strip.h"

namespace stamp {

bool CarriesStamp(TextView name) {
  const std::size_t open = LastPos(name, u'[');
  const std::size_t close = LastPos(name, u']');
  return open != 0 && close != 0 && close > open;
}

void StripPath(TextView path, Text& out) {
  const std::size_t open = LastPos(path, u'[');
  const std::size_t close = LastPos(path, u']');
  out.assign(open != 0 ? path.substr(0, open - 1) : TextView());
  if (close != 0) out.append(path.substr(close));
}

Text StripPath(TextView path) {
  Text out;
  StripPath(path, out);
  return out;
}

}  // namespace stamp
