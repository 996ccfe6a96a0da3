// The properties a fuzz target checks: each counts its checks, and the counts are printed when
// the run ends, so that a bounded run says what it has shown. A broken property is named on
// stderr before the target prints its input and aborts, which makes libFuzzer keep the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace fuzz {

class Property {
 public:
  explicit Property(const char* what) : what_(what) {
    if (All().empty()) std::atexit(PrintCounts);  // libFuzzer ends a bounded run with exit()
    All().push_back(this);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  // Counts a check; false, with the property named, when it does not hold.
  bool Holds(bool holds) {
    ++checks_;
    if (!holds) std::fprintf(stderr, "property broken: %s\n", what_);
    return holds;
  }

 private:
  static std::vector<Property*>& All() {
    static std::vector<Property*> all;
    return all;
  }
  static void PrintCounts() {
    for (const Property* p : All())
      std::printf("property: %s: %llu checks\n", p->what_, p->checks_);
  }

  const char* what_;
  unsigned long long checks_ = 0;
};

// Text with everything but printable ASCII as \uXXXX, so that an input can be read back.
inline void PrintText(const char* label, std::u16string_view text) {
  std::fprintf(stderr, "%s: \"", label);
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\u%04X", static_cast<unsigned>(c));
    }
  }
  std::fprintf(stderr, "\"\n");
}

inline void PrintBytes(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s:", label);
  for (const char b : bytes) {
    std::fprintf(stderr, " %02X", static_cast<unsigned>(static_cast<unsigned char>(b)));
  }
  std::fprintf(stderr, "\n");
}

}  // namespace fuzz
