// Writing a date-time in a date pattern and inserting the stamp into a path.
#include "stamps/stamp.h"

#include "core/decimal.h"

namespace stamp {

void WriteDate(const DateTime& t, TextView pattern, Text& out) {
  struct Token {
    TextView text;
    int DateTime::*field;
    std::size_t digits;
  };
  static constexpr Token kTokens[] = {
      {u"yyyy", &DateTime::year, 4}, {u"mm", &DateTime::month, 2},  {u"dd", &DateTime::day, 2},
      {u"hh", &DateTime::hour, 2},   {u"nn", &DateTime::minute, 2}, {u"ss", &DateTime::second, 2},
  };
  out.clear();
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size();) {
    // The tokens start with six letters of their own: a character is held against the one
    // token it may begin, not against each.
    const Token* match = nullptr;
    for (const Token& token : kTokens) {
      if (pattern[i] == token.text[0]) {
        if (pattern.substr(i, token.text.size()) == token.text) match = &token;
        break;
      }
    }
    if (match) {
      // A year below 1000 still takes four digits; one beyond 9999 keeps all of its own.
      const int value = t.*(match->field);
      out += Decimal(value < 0 ? 0u : static_cast<unsigned>(value), match->digits);
      i += match->text.size();
    } else {
      out.push_back(pattern[i++]);
    }
  }
}

Text FellBackReason(const DateTime& t) {
  return texts::kFellBackReasonBefore + WriteDate(t, texts::kFellBackReasonPattern) +
         texts::kFellBackReasonAfter;
}

Text WriteDate(const DateTime& t, TextView pattern) {
  Text out;
  WriteDate(t, pattern, out);
  return out;
}

void InsertStamp(TextView path, bool folder, TextView stampText, Text& out) {
  out.clear();
  out.reserve(path.size() + stampText.size() + 2);
  const std::size_t dot = LastPos(path, u'.');
  // The name's own "." only: a "." in a folder higher up never counts.
  const bool beforeDot = !folder && NameOf(path).find(u'.') != TextView::npos;
  const TextView head = beforeDot ? path.substr(0, dot - 1) : path;
  out.append(head);
  out.push_back(u'[');
  out.append(stampText);
  out.push_back(u']');
  if (beforeDot) out.append(path.substr(dot - 1));
}

Text InsertStamp(TextView path, bool folder, TextView stampText) {
  Text out;
  InsertStamp(path, folder, stampText, out);
  return out;
}

}  // namespace stamp
