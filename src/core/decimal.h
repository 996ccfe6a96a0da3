// Numbers written as decimal digits, for stamps, counts and error codes alike.
#pragma once

#include <cstddef>

#include "core/path.h"

namespace stamp {

// The digits of value, with leading zeros up to width: a year below 1000 still takes four
// digits when width is 4, and a number wider than width keeps all of its own.
Text Decimal(unsigned long long value, std::size_t width = 1);

// The digits of value in groups of three, as a count is read: "5,000", "100,000".
Text GroupedDecimal(unsigned long long value);

}  // namespace stamp
