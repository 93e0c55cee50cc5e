/*
 * Turns the text of a script into tokens, one per call. next() skips blanks and comments, then
 * picks a scanner from the character it stands on; that scanner leaves the read position just past
 * its token. Position, line count and the start-of-line flag are shared by these routines, so
 * tokens come strictly in source order with no way back. Malformed text throws through fail_at,
 * while the end of the text gives an end token, and gives it again if asked again.
 */
#include "lexer.h"

#include <cctype>
#include <climits>

#include "rc_error.h"

namespace rc {

namespace {

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' ||
         c == '\\' || c == '-';
}

}  // namespace

Lexer::Lexer(std::string text, std::string file, int first_line)
    : s_(std::move(text)), file_(std::move(file)), line_(first_line) {}

// Line breaks inside a block comment are counted but do not set line_start_, so a '#' behind a
// comment that began after a token does not open a directive.
void Lexer::skip_space_and_comments() {
  while (at_ < s_.size()) {
    char c = s_[at_];
    if (c == '\n') {
      ++line_;
      ++at_;
      line_start_ = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++at_;
    } else if (c == '/' && at_ + 1 < s_.size() && s_[at_ + 1] == '/') {
      while (at_ < s_.size() && s_[at_] != '\n') ++at_;
    } else if (c == '/' && at_ + 1 < s_.size() && s_[at_ + 1] == '*') {
      // line_ moves on while the comment is scanned; an error should name the line where it
      // opened.
      int opened = line_;
      at_ += 2;
      while (at_ + 1 < s_.size() && !(s_[at_] == '*' && s_[at_ + 1] == '/')) {
        if (s_[at_] == '\n') ++line_;
        ++at_;
      }
      if (at_ + 1 >= s_.size()) fail_at(file_, opened, "unterminated comment");
      at_ += 2;
    } else {
      return;
    }
  }
}

Token Lexer::next() {
  skip_space_and_comments();
  Token t;
  t.line = line_;
  if (at_ >= s_.size()) return t;
  char c = s_[at_];
  bool at_line_start = line_start_;
  // Cleared before the token is read, so only the first token of a line can be a directive.
  line_start_ = false;
  if (c == '#' && at_line_start) return directive();
  // A '-' starts a number only with a digit right behind it; alone it ends up as an unexpected
  // character.
  if (std::isdigit(static_cast<unsigned char>(c)) ||
      (c == '-' && at_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_ + 1]))))
    return number();
  if (c == '"') return string_literal();
  if (name_start(c)) {
    size_t from = at_;
    while (at_ < s_.size() && name_char(s_[at_])) ++at_;
    t.kind = Tok::name;
    t.text = s_.substr(from, at_ - from);
    return t;
  }
  ++at_;
  switch (c) {
    case ',': t.kind = Tok::comma; return t;
    case '|': t.kind = Tok::bar; return t;
    case '(': t.kind = Tok::lparen; return t;
    case ')': t.kind = Tok::rparen; return t;
    case '{': t.kind = Tok::lbrace; return t;
    case '}': t.kind = Tok::rbrace; return t;
  }
  if (std::isprint(static_cast<unsigned char>(c)))
    fail_at(file_, t.line, std::string("unexpected character '") + c + "'");
  fail_at(file_, t.line, "unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
}

Token Lexer::number() {
  Token t;
  t.kind = Tok::number;
  t.line = line_;
  bool negative = s_[at_] == '-';
  if (negative) ++at_;
  int base = 10;
  if (s_[at_] == '0' && at_ + 1 < s_.size() && (s_[at_ + 1] == 'x' || s_[at_ + 1] == 'X')) {
    base = 16;
    at_ += 2;
  }
  size_t from = at_;
  long v = 0;
  bool too_big = false;
  // Hex letters are let in for decimal numbers too: in 12ab the loop breaks at 'a', and the check
  // below then refuses the whole as malformed.
  while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) {
    char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[at_])));
    int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d - 'a' + 10;
    if (digit >= base) break;
    // Rearranged from v * base + digit > LONG_MAX, which would itself overflow. Scanning goes on
    // after that, so the error comes once the number has been passed.
    if (v > (LONG_MAX - digit) / base) too_big = true;
    else v = v * base + digit;
    ++at_;
  }
  // A C suffix is allowed, as headers write 1000L or 0x10U.
  while (at_ < s_.size() && (s_[at_] == 'L' || s_[at_] == 'l' || s_[at_] == 'U' || s_[at_] == 'u'))
    ++at_;
  // The first test catches 0x with no digit after it.
  if (at_ == from || (at_ < s_.size() && name_char(s_[at_]) && s_[at_] != '-'))
    fail_at(file_, t.line, "malformed number");
  if (too_big || v > 0xFFFFFFFFL) fail_at(file_, t.line, "number too large");
  t.value = negative ? -v : v;
  t.text = s_.substr(from - (base == 16 ? 2 : 0) - (negative ? 1 : 0), at_ - from);
  return t;
}

Token Lexer::string_literal() {
  Token t;
  t.kind = Tok::string;
  t.line = line_;
  ++at_;
  while (true) {
    // A string may not cross a line break. A backslash just before the break is kept as text, and
    // the next round then fails here.
    if (at_ >= s_.size() || s_[at_] == '\n') fail_at(file_, t.line, "unterminated string");
    char c = s_[at_++];
    // So "a""b" yields a"b, and "" followed by anything but a third quote is the empty string.
    if (c == '"') {
      // Two quotes in a row stand for one quote, as resource scripts write it.
      if (at_ < s_.size() && s_[at_] == '"') {
        t.text += '"';
        ++at_;
        continue;
      }
      return t;
    }
    if (c == '\\' && at_ < s_.size() && s_[at_] != '\n') {
      char e = s_[at_++];
      switch (e) {
        case 'n': t.text += '\n'; break;
        case 't': t.text += '\t'; break;
        case '\\': t.text += '\\'; break;
        case '"': t.text += '"'; break;
        default: fail_at(file_, t.line, std::string("unknown escape '\\") + e + "' in string");
      }
      continue;
    }
    t.text += c;
  }
}

// Takes the rest of the line unscanned; the parser runs a second Lexer over it. The newline stays
// behind for skip_space_and_comments, which counts it and sets line_start_ again.
Token Lexer::directive() {
  Token t;
  t.kind = Tok::directive;
  t.line = line_;
  ++at_;
  size_t from = at_;
  while (at_ < s_.size() && s_[at_] != '\n') ++at_;
  t.text = s_.substr(from, at_ - from);
  return t;
}

std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::end: return "end of file";
    case Tok::name: return "'" + t.text + "'";
    // Printed from the value, so 0x10 in the script shows as 16.
    case Tok::number: return "number " + std::to_string(t.value);
    case Tok::string: return "string \"" + t.text + "\"";
    case Tok::comma: return "','";
    case Tok::bar: return "'|'";
    case Tok::lparen: return "'('";
    case Tok::rparen: return "')'";
    case Tok::lbrace: return "'{'";
    case Tok::rbrace: return "'}'";
    case Tok::directive: return "'#" + t.text + "'";
  }
  return "token";
}

}  // namespace rc
