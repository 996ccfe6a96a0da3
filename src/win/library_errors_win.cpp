// The standard library's throw helpers and its allocation operators, for programs built without
// exceptions: each ends the program at once, as a throw that nothing catches would. The library's
// own would bring in its exception classes, its exception machinery with the thread storage and
// threads library it needs, and a second implementation of its strings, to report what the
// programs never catch.
#include <cstdlib>
#include <new>

namespace std {

[[noreturn]] void __throw_bad_exception() { std::abort(); }
[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_bad_cast() { std::abort(); }
[[noreturn]] void __throw_bad_typeid() { std::abort(); }
[[noreturn]] void __throw_logic_error(const char*) { std::abort(); }
[[noreturn]] void __throw_domain_error(const char*) { std::abort(); }
[[noreturn]] void __throw_invalid_argument(const char*) { std::abort(); }
[[noreturn]] void __throw_length_error(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
[[noreturn]] void __throw_runtime_error(const char*) { std::abort(); }
[[noreturn]] void __throw_range_error(const char*) { std::abort(); }
[[noreturn]] void __throw_overflow_error(const char*) { std::abort(); }
[[noreturn]] void __throw_underflow_error(const char*) { std::abort(); }
[[noreturn]] void __throw_system_error(int) { std::abort(); }
[[noreturn]] void __throw_future_error(int) { std::abort(); }
[[noreturn]] void __throw_bad_function_call() { std::abort(); }

}  // namespace std

namespace {

// A block of this size or more is the system's own mapping, not the heap's: a 64-bit Windows heap
// maps apart a block of more than about 1,020 KiB, and so does Wine's. Freed, it goes back to the
// system whole.
constexpr std::size_t kMappedApart = std::size_t{1} << 20;
// A block smaller than this stays in the heap: the pages it may leave there are few.
constexpr std::size_t kApartFrom = 64 * 1024;

}  // namespace

// The allocation a program cannot do without ends it at once, as the library's would by a throw
// that nothing catches; the library's own operator would bring in the exception machinery, its
// thread storage and its threads library, about 40 KiB, to make that throw.
//
// A large block (a batch's tables by its paths, its record's pieces) is taken as a mapping of its
// own. A freed heap block's pages stay with the heap, resident, for its next blocks, which the
// next batch's tables, of another size or taken in another order, need not fit: drop after drop
// the heap would grow. The pages of a mapping beyond what its table writes are never written,
// and so never resident.
void* operator new(std::size_t size) {
  if (size >= kApartFrom && size < kMappedApart) size = kMappedApart;
  if (void* block = std::malloc(size ? size : 1)) return block;
  std::abort();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
