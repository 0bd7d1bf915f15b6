#pragma once
// Scanner of the OFML expression language and the classification of its
// token texts into kind codes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmoria::configurator {

// The error of the OFML scanner and of both evaluators.
class EOFMLInterpreterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TOFMLTokenTyp = std::int32_t;

constexpr TOFMLTokenTyp otInvalid = -1;
constexpr TOFMLTokenTyp otEnd = 0;
constexpr TOFMLTokenTyp otIdentifier = 10;
constexpr TOFMLTokenTyp otInteger = 11;
constexpr TOFMLTokenTyp otDecimal = 12;
constexpr TOFMLTokenTyp otText = 13;
constexpr TOFMLTokenTyp otMul = 22;
constexpr TOFMLTokenTyp otDivide = 23;
constexpr TOFMLTokenTyp otPlus = 27;
constexpr TOFMLTokenTyp otMinus = 28;
constexpr TOFMLTokenTyp otEqual = 30;
constexpr TOFMLTokenTyp otGreater = 31;
constexpr TOFMLTokenTyp otLess = 32;
constexpr TOFMLTokenTyp otNotEqual = 33;
constexpr TOFMLTokenTyp otGreaterEqual = 34;
constexpr TOFMLTokenTyp otLessEqual = 35;
constexpr TOFMLTokenTyp otAnd = 40;
constexpr TOFMLTokenTyp otOr = 41;
constexpr TOFMLTokenTyp otNot = 42;  // "!" and ","
constexpr TOFMLTokenTyp otPeriod = 43;
constexpr TOFMLTokenTyp otColon = 44;
constexpr TOFMLTokenTyp otCloseBracket = 47;
constexpr TOFMLTokenTyp otDollar = 60;
constexpr TOFMLTokenTyp otOpenBrace = 61;
constexpr TOFMLTokenTyp otCloseBrace = 62;
// Keywords.
constexpr TOFMLTokenTyp otImp = 70;
constexpr TOFMLTokenTyp otClsref = 71;
constexpr TOFMLTokenTyp otTop = 72;
constexpr TOFMLTokenTyp otBlock = 73;
constexpr TOFMLTokenTyp otEgms = 74;
constexpr TOFMLTokenTyp otQuadrat = 75;
constexpr TOFMLTokenTyp otPoint = 76;
constexpr TOFMLTokenTyp otTextKw = 77;
constexpr TOFMLTokenTyp otFtext = 78;
constexpr TOFMLTokenTyp otHline = 79;
constexpr TOFMLTokenTyp otArgc = 80;
constexpr TOFMLTokenTyp otPop = 81;
constexpr TOFMLTokenTyp otSwap = 82;
constexpr TOFMLTokenTyp otDup = 83;
constexpr TOFMLTokenTyp otVline = 90;
constexpr TOFMLTokenTyp otEllipse = 91;
constexpr TOFMLTokenTyp otDline = 92;
constexpr TOFMLTokenTyp otArc = 93;
constexpr TOFMLTokenTyp otCircle = 94;
constexpr TOFMLTokenTyp otCyl = 95;
constexpr TOFMLTokenTyp otSphere = 96;
constexpr TOFMLTokenTyp otFrame = 97;
constexpr TOFMLTokenTyp otHole = 98;
constexpr TOFMLTokenTyp otPolyg = 99;
constexpr TOFMLTokenTyp otModf = 100;

// Kind code of an OFML token text.
TOFMLTokenTyp ClassifyOFMLToken(std::string_view text);

// Keyword code of a word (case ignored), or -1.
TOFMLTokenTyp OFMLKeywordCode(std::string_view word);

// Cuts OFML source into token texts. Positions are byte offsets into the
// UTF-8 source; error messages give character positions.
class TOFMLParser {
 public:
  const std::string& Source() const { return m_source; }
  // Stores the text up to its first NUL character and calls Init.
  void SetSource(std::string_view source);
  void Init();

  std::size_t Pos() const { return m_pos; }
  void SetPos(std::size_t pos) { m_pos = pos < m_source.size() ? pos : m_source.size(); }

  // Continues after a token that ended at pos.
  void Resume(std::size_t pos, bool afterColon) {
    SetPos(pos);
    m_lastWasColon = afterColon;
  }
  // Whether the last token returned was ":" (a "-" after it stands alone).
  bool LastTokenWasColon() const { return m_lastWasColon; }

  // The next token's text, empty at the end. Throws EOFMLInterpreterError
  // ("101 <position>") on an unclosed "(*" or a stray "*)".
  std::string Token();
  // The same into a caller's buffer (keeps its capacity).
  void Token(std::string& token);
  // Token(token) and its kind, the same as ClassifyOFMLToken(token).
  TOFMLTokenTyp Next(std::string& token);
  // The same as a view, valid until the next token or a new source.
  TOFMLTokenTyp Next(std::string_view& token);

 private:
  void SkipBlanks();
  // Cuts the token and returns its kind, or -2 when the text must be
  // classified by the general rules.
  TOFMLTokenTyp Cut(std::string_view& token);

  std::string m_source;
  std::size_t m_pos = 0;
  bool m_lastWasColon = false;
  std::string m_buffer;  // tokens whose text differs from the source
};

}  // namespace kelmoria::configurator
