#pragma once
// Scanner of the OCD relation language and the classification of its
// tokens, plus the few UTF-8 text helpers the language needs.

#include <cstddef>
#include <string>
#include <string_view>

#include "OCDConst.h"

namespace kelmoria::configurator {

// Cuts relation code into tokens. Positions are byte offsets into the
// UTF-8 source; errors report character positions (UTF-16 units).
class TOCDParser {
 public:
  TOCDParser() = default;

  const std::string& Source() const { return m_source; }
  // Stores the text up to its first NUL character and moves to its start.
  void SetSource(std::string_view source);
  void Init() { m_pos = 0; }

  // Skips white space and comments, cuts the next token and returns its
  // text; the empty text at the end of the source.
  std::string Token();

  std::size_t Pos() const { return m_pos; }
  void SetPos(std::size_t pos) { m_pos = pos < m_source.size() ? pos : m_source.size(); }

  // The same as Token, classified on the way: returns the token's kind and
  // its start; for text literals (kind 13, or -1 when unterminated)
  // `literal` receives the text between the quotes as the value will hold it.
  TTokenTyp Next(std::size_t& start, std::string& literal);

 private:
  void SkipBlanks();
  TTokenTyp CutToken(std::size_t& start, std::string& literal);

  std::string m_source;
  std::size_t m_pos = 0;
};

// The kind of a token text (the scanner's own result agrees with it).
TTokenTyp ClassifyToken(std::string_view text);

// Upper and lower case by the rules of Unicode (not the process locale).
std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);

// UTF-16 view of UTF-8 text: the language counts characters as UTF-16
// code units. Malformed bytes count as one unit (U+FFFD) each.
std::size_t Utf16Length(std::string_view text);
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);
// Character position (UTF-16 units) of a byte offset of the text.
int Utf16Offset(std::string_view text, std::size_t byteOffset);

}  // namespace kelmoria::configurator
