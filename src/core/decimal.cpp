// Digits are written from the right into a buffer wide enough for any 64-bit value.
#include "core/decimal.h"

namespace stamp {

Text Decimal(unsigned long long value, std::size_t width) {
  char16_t buffer[20];
  std::size_t length = 0;
  do {
    buffer[length++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  Text digits(width > length ? width - length : 0, u'0');
  while (length > 0) digits.push_back(buffer[--length]);
  return digits;
}

Text GroupedDecimal(unsigned long long value) {
  const Text digits = Decimal(value);
  Text grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(u',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace stamp
