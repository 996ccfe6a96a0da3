// The removal rule looks at the characters of the path alone; files and folders alike.
#include "strip.h"

namespace stamp {

bool CarriesStamp(TextView name) {
  const std::size_t open = LastPos(name, u'[');
  const std::size_t close = LastPos(name, u']');
  return open != 0 && close != 0 && close > open;
}

Text StripPath(TextView path) {
  const std::size_t open = LastPos(path, u'[');
  const std::size_t close = LastPos(path, u']');
  Text out(open != 0 ? path.substr(0, open - 1) : TextView());
  if (close != 0) out.append(path.substr(close));
  return out;
}

}  // namespace stamp
