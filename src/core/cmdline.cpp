// Splitting a command line into paths. The shell quotes long paths that hold spaces, so every
// argument is one whole path; nothing is cut at a space inside quotes or dropped from a path.
#include "core/cmdline.h"

namespace stamp {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program's own name ends at the closing quote when it starts with one, else at a blank;
// backslashes mean nothing in it.
std::size_t SkipProgramName(TextView line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    i = close == TextView::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) ++i;
  }
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

}  // namespace

std::vector<Text> SplitArguments(TextView line) {
  std::vector<Text> args;
  Text current;
  bool inArgument = false;
  bool quoted = false;
  std::size_t backslashes = 0;
  const auto flushBackslashes = [&] {
    current.append(backslashes, u'\\');
    backslashes = 0;
  };
  for (std::size_t i = SkipProgramName(line); i < line.size(); ++i) {
    const char16_t c = line[i];
    if (IsBlank(c) && !quoted) {
      flushBackslashes();
      if (inArgument) args.push_back(std::move(current));
      current.clear();
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c != u'"') {
      flushBackslashes();
      current.push_back(c);
      continue;
    }
    // 2n backslashes before a quote give n backslashes and a quote that groups; 2n + 1 give n
    // backslashes and a literal quote.
    current.append(backslashes / 2, u'\\');
    const bool escaped = backslashes % 2 == 1;
    backslashes = 0;
    if (escaped) {
      current.push_back(u'"');
    } else if (!quoted) {
      quoted = true;
    } else {
      // Inside quotes, a doubled quote stands for one quote and closes the group.
      if (i + 1 < line.size() && line[i + 1] == u'"') {
        current.push_back(u'"');
        ++i;
      }
      quoted = false;
    }
  }
  flushBackslashes();
  if (inArgument) args.push_back(std::move(current));
  return args;
}

}  // namespace stamp
