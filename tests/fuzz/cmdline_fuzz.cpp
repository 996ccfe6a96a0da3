// Fuzzes the splitting of a command line into paths.
//
// Input: the bytes read as UTF-16LE code units (an odd last byte is dropped). The text is used
// twice: as a whole command line, program name included, and, cut at every U+0000, as a list of
// arguments that a caller quotes into a command line of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "property.h"
#include "core/cmdline.h"

namespace {

using stamp::Text;
using stamp::TextView;

// --- the properties ---

using fuzz::Property;

Property kPlainSplit{
    "without a quote, the arguments are the blank-separated runs after the program name"};
Property kArgumentBound{"never more arguments than blank-separated runs of the line"};
Property kSplitRequoted{
    "the split's arguments, quoted again into a line, split back to themselves"};
Property kListRequoted{"any argument list, quoted into a line, splits back to itself"};

void Check(Property& property, bool holds, TextView input) {
  if (property.Holds(holds)) return;
  fuzz::PrintText("input", input);
  std::abort();
}

// --- the target ---

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::vector<Text> BlankSeparatedRuns(TextView line) {
  std::vector<Text> runs;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) runs.emplace_back(line.substr(start, i - start));
  }
  return runs;
}

// How a caller quotes one argument so that any splitter following the same rules gets it back
// whole: quotes around it when it is empty or holds a blank or a quote; inside, the backslashes
// in front of a quote or of the closing quote doubled, and every quote escaped.
Text Quote(TextView arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == TextView::npos) return Text(arg);
  Text out = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      out.append(2 * backslashes + 1, u'\\');
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, u'\\');
  out.push_back(u'"');
  return out;
}

// Both kinds of program name: a plain one, and a quoted one whose last backslash stands right
// before the closing quote (backslashes escape nothing in the program's name).
constexpr TextView kProgramNames[] = {u"stamp.exe", u"\"C:\\Program Files\\Tools\\\""};

void CheckRequoted(Property& property, const std::vector<Text>& args, TextView input) {
  for (const TextView program : kProgramNames) {
    Text line(program);
    for (const Text& arg : args) {
      line += u' ';
      line += Quote(arg);
    }
    Check(property, stamp::SplitArguments(line) == args, input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Text line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }

  const std::vector<Text> args = stamp::SplitArguments(line);
  const std::vector<Text> runs = BlankSeparatedRuns(line);
  if (line.find(u'"') == Text::npos) {
    // The program's name is the first run, unless the line starts with a blank: then it is
    // empty and the first run is already an argument.
    const bool named = !line.empty() && !IsBlank(line[0]);
    const std::vector<Text> expected(runs.begin() + (named ? 1 : 0), runs.end());
    Check(kPlainSplit, args == expected, line);
  }
  Check(kArgumentBound, args.size() <= runs.size(), line);
  CheckRequoted(kSplitRequoted, args, line);

  std::vector<Text> list;
  if (!line.empty()) {
    std::size_t start = 0;
    for (std::size_t nul = line.find(u'\0'); nul != Text::npos; nul = line.find(u'\0', start)) {
      list.emplace_back(TextView(line).substr(start, nul - start));
      start = nul + 1;
    }
    list.emplace_back(TextView(line).substr(start));
  }
  CheckRequoted(kListRequoted, list, line);
  return 0;
}
