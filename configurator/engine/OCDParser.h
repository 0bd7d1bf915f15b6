#pragma once
// Scanner of the OCD relation language and the classification of its
// tokens, plus the few UTF-8 text helpers the language needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // Changes whenever a different text is stored.
  std::uint64_t TextGeneration() const { return m_generation; }

  // Skips white space and comments, cuts the next token and returns its
  // text; the empty text at the end of the source.
  std::string Token();

  std::size_t Pos() const { return m_pos; }
  void SetPos(std::size_t pos) { m_pos = pos < m_source.size() ? pos : m_source.size(); }

  // The same as Token, classified on the way: returns the token's kind and
  // its start; for text literals (kind 13, or -1 when unterminated)
  // `literal` receives the text between the quotes as the value will hold it.
  TTokenTyp Next(std::size_t& start, std::string& literal);

  // The same, but each token is cut once per source: a relation runs many
  // times over the same text, and handing over an equal text again keeps
  // the tokens already cut. `literal` is valid until the next call.
  TTokenTyp NextRemembered(std::size_t& start, const std::string*& literal) {
    if (m_hint < m_remembered.size() && m_remembered[m_hint].from == m_pos) {
      const TRemembered& r = m_remembered[m_hint++];
      m_pos = r.end;
      start = r.start;
      literal = &r.literal;
      return r.kind;
    }
    return LookUpOrCut(start, literal);
  }

 private:
  void SkipBlanks();
  TTokenTyp CutToken(std::size_t& start, std::string& literal);
  TTokenTyp LookUpOrCut(std::size_t& start, const std::string*& literal);

  // A token as cut from the position `from` (the scanner depends on
  // nothing else).
  struct TRemembered {
    std::size_t from;
    std::size_t start;
    std::size_t end;
    TTokenTyp kind;
    std::string literal;
  };

  std::string m_source;
  std::size_t m_pos = 0;
  std::vector<TRemembered> m_remembered;  // sorted by `from`
  // The tokens of the sources read before: an article's relation passes go
  // round the same few texts, each would be cut into tokens again.
  std::unordered_map<std::string, std::vector<TRemembered>> m_others;
  std::size_t m_hint = 0;                 // the entry most likely asked next
  std::uint64_t m_generation = 0;
  std::string m_scratch;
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
