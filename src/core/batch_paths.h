// A batch's paths as they travel from where they were given to every step of its route.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

#include "core/path.h"

namespace stamp {

// A batch's paths, read in place: either a list of views (a command line, a paste, a batch's
// respelled copy), or names that follow one another in one block, each ended by a 0, with a
// table of where each starts (a drop's block), so that a drop of many paths costs 4 bytes a
// path instead of a view's 16. Path i of a table runs from starts[i] to the 0 before
// starts[i + 1]; the table holds one entry more than there are paths. It owns nothing: what it
// reads stays valid while it is used, as a span's would.
class BatchPaths {
 public:
  // Path by path, each read as operator[] reads it; an iterator holds what it reads, so that
  // one outlives the list it came from.
  class Iterator;

  BatchPaths() = default;
  BatchPaths(std::span<const TextView> views) : views_(views.data()), size_(views.size()) {}
  // Whatever a span of views is made from: a vector, an array. A copy is no such conversion,
  // and is not asked whether it could be one (its iterator would be asked before it is whole).
  template <typename Views, typename = std::enable_if_t<std::conjunction_v<
                                std::negation<std::is_same<std::remove_cvref_t<Views>, BatchPaths>>,
                                std::is_convertible<const Views&, std::span<const TextView>>>>>
  BatchPaths(const Views& views) : BatchPaths(std::span<const TextView>(views)) {}
  // The names at base + starts[i]; starts holds one entry past the last name's 0, or none.
  BatchPaths(const char16_t* base, std::span<const std::uint32_t> starts)
      : base_(base), starts_(starts.data()), size_(starts.empty() ? 0 : starts.size() - 1) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TextView operator[](std::size_t i) const {
    if (!base_) return views_[i];
    return TextView(base_ + starts_[i], starts_[i + 1] - starts_[i] - 1);
  }
  Iterator begin() const;
  Iterator end() const;

 private:
  const TextView* views_ = nullptr;
  const char16_t* base_ = nullptr;  // set for a table
  const std::uint32_t* starts_ = nullptr;
  std::size_t size_ = 0;
};

class BatchPaths::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = TextView;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = TextView;

  Iterator() = default;
  Iterator(const BatchPaths& paths, std::size_t at) : paths_(paths), at_(at) {}
  TextView operator*() const { return paths_[at_]; }
  Iterator& operator++() {
    ++at_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++at_;
    return before;
  }
  // Iterators of one list, or of copies of it, are compared.
  bool operator==(const Iterator& other) const { return at_ == other.at_; }

 private:
  BatchPaths paths_;
  std::size_t at_ = 0;
};

inline BatchPaths::Iterator BatchPaths::begin() const { return Iterator(*this, 0); }
inline BatchPaths::Iterator BatchPaths::end() const { return Iterator(*this, size_); }

}  // namespace stamp
