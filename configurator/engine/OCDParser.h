#pragma once
// Scanner of the OCD relation language and the classification of its
// tokens, plus the few UTF-8 text helpers the language needs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "OCDConst.h"

namespace kelmoria::configurator {

// What a reader of a text keeps with it besides its tokens (the
// interpreter's compiled expressions). While `running` is above 0 the text
// is never dropped: its nodes are being evaluated.
class TOCDTextData {
 public:
  virtual ~TOCDTextData() = default;
  int running = 0;
};

// Cuts relation code into tokens. Positions are byte offsets into the
// UTF-8 source; errors report character positions (UTF-16 units).
class TOCDParser {
 public:
  TOCDParser();
  TOCDParser(const TOCDParser&) = delete;
  TOCDParser& operator=(const TOCDParser&) = delete;

  const std::string& Source() const { return *m_source; }
  // Stores the text up to its first NUL character and moves to its start.
  void SetSource(std::string_view source);
  void Init() { m_pos = 0; }
  // What the reader attached to the current text; null at first.
  TOCDTextData* TextData() const { return m_current->data.get(); }
  void SetTextData(std::unique_ptr<TOCDTextData> data) { m_current->data = std::move(data); }

  // Skips white space and comments, cuts the next token and returns its
  // text; the empty text at the end of the source.
  std::string Token();

  std::size_t Pos() const { return m_pos; }
  void SetPos(std::size_t pos) { m_pos = pos < m_source->size() ? pos : m_source->size(); }

  // The same as Token, classified on the way: returns the token's kind and
  // its start; for text literals (kind 13, or -1 when unterminated)
  // `literal` receives the text between the quotes as the value will hold it.
  TTokenTyp Next(std::size_t& start, std::string& literal);

  // The same, but each token is cut once per source: a relation runs many
  // times over the same text, and handing over an equal text again keeps
  // the tokens already cut. `literal` is valid until the next call.
  TTokenTyp NextRemembered(std::size_t& start, const std::string*& literal) {
    const std::vector<TRemembered>& tokens = m_current->tokens;
    if (m_hint < tokens.size() && tokens[m_hint].from == m_pos) {
      const TRemembered& r = tokens[m_hint++];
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

  struct TText {
    std::vector<TRemembered> tokens;  // sorted by `from`
    std::unique_ptr<TOCDTextData> data;
  };
  // Every text read before with its tokens: an article's relation passes go
  // round the same few texts, each would be cut into tokens again. Nodes
  // stay where they are, so a text is looked up once when it comes back.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TText, TTextHash, std::equal_to<>> m_texts;
  std::size_t m_tokenCount = 0;  // tokens held over all texts
  const std::string* m_source;   // the key of m_current
  TText* m_current;
  std::size_t m_pos = 0;
  std::size_t m_hint = 0;  // the entry most likely asked next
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
