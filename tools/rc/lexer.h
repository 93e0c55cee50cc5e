// Tokens of a resource script: names, numbers, strings, punctuation and
// whole preprocessor lines, each with the line it starts on. Comments of
// both C++ kinds are skipped here, so the parser never sees them.
#pragma once

#include <string>

namespace rc {

enum class Tok { end, name, number, string, comma, bar, lparen, rparen, lbrace, rbrace, directive };

struct Token {
  Tok kind = Tok::end;
  std::string text;  // the name, the string's contents, or the directive line after '#'
  long value = 0;    // numbers only
  int line = 0;
};

// Names may hold dots, slashes and dashes after their first character, so
// that a bare file name (vorn.ico.txt) is one name, as resource scripts write it.
class Lexer {
 public:
  Lexer(std::string text, std::string file, int first_line = 1);
  Token next();
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  void skip_space_and_comments();
  Token number();
  Token string_literal();
  Token directive();

  std::string s_;
  std::string file_;
  size_t at_ = 0;
  int line_;
  bool line_start_ = true;  // only blanks since the last newline
};

// A printable rendering of a token for messages: 'MENUX', "text", end of file.
std::string describe(const Token& t);

}  // namespace rc
