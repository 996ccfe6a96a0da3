// Prints the capture time the reader finds in each file given, one line a file, for the corpus
// check against ExifTool: "wall YYYY:MM:DD HH:MM:SS" as the file's clock wrote it, "utc" and
// the same instant in local time (the TZ of the run), "none", or "error" and the system's code.
// The latest value that counts is tomorrow by this machine's clock, as the programs take it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "stamps/capture_time.h"

namespace {

class PosixFile final : public stamp::PositionalFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override {
    got = 0;
    while (got < into.size()) {
      const ssize_t n =
          pread(fd_, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
      if (n < 0) return static_cast<std::uint32_t>(errno);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return 0;
  }

 private:
  int fd_;
};

constexpr std::int64_t kSeconds1601To1970 = 11644473600;

void PrintLocal(const char* kind, std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  std::printf("%s %04d:%02d:%02d %02d:%02d:%02d\n", kind, local.tm_year + 1900, local.tm_mon + 1,
              local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

int main(int argc, char** argv) {
  const std::time_t tomorrow = std::time(nullptr) + 86400;
  std::tm local{};
  localtime_r(&tomorrow, &local);
  stamp::CaptureLimits limits;
  limits.latestWallClock = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour,        local.tm_min,     local.tm_sec};
  limits.latestUtcFileTime = static_cast<std::uint64_t>(tomorrow + kSeconds1601To1970) * 10'000'000;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::printf("%s\t", argv[i]);
    const int fd = open(argv[i], O_RDONLY);
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0) {
      std::printf("error %d\n", errno);
      ++failed;
      if (fd >= 0) close(fd);
      continue;
    }
    PosixFile file(fd);
    const stamp::CaptureTime t =
        stamp::ReadCaptureTime(file, static_cast<std::uint64_t>(facts.st_size), limits);
    close(fd);
    switch (t.kind) {
      case stamp::CaptureTime::Kind::kWallClock:
        std::printf("wall %04d:%02d:%02d %02d:%02d:%02d\n", t.wallClock.year, t.wallClock.month,
                    t.wallClock.day, t.wallClock.hour, t.wallClock.minute, t.wallClock.second);
        break;
      case stamp::CaptureTime::Kind::kUtc:
        PrintLocal("utc",
                   static_cast<std::time_t>(static_cast<std::int64_t>(t.utcFileTime / 10'000'000) -
                                            kSeconds1601To1970));
        break;
      case stamp::CaptureTime::Kind::kNone:
        if (t.error != 0) {
          std::printf("error %u\n", t.error);
        } else {
          std::printf("none\n");
        }
        break;
    }
  }
  return failed == 0 ? 0 : 1;
}
