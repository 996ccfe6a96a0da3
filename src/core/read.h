// A read of the file system as a value: what it gave, or the system's error code.
#pragma once

#include <cstdint>

namespace stamp {

// 0 and a value, or the system's error code.
template <typename T>
struct Read {
  std::uint32_t error = 0;
  T value{};
};

}  // namespace stamp
