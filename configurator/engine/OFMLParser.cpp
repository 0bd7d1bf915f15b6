/*
 * Splits OFML source text into tokens and gives each one a kind code. A call to Next first moves
 * past blanks and comments, then cuts one token at the current position, and asks the general
 * classifier for the kind where the cutter leaves it open. The position and the note that the last
 * token was a colon carry over between calls, so results depend on the order of calls. Quoted, "@"
 * and "#" tokens are rebuilt in a shared member buffer, so their views last only until that buffer
 * is written again.
 */
#include "OFMLParser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "AsciiCase.h"
#include "OCDParser.h"
#include "TextCodec.h"

namespace kelmoria::configurator {


namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsIdentStart(char c) { return IsAsciiLetter(c) || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
constexpr bool IsBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

struct TKeyword {
  std::string_view word;
  TOFMLTokenTyp code;
};

// Sorted by word for the binary search.
constexpr std::array<TKeyword, 25> kKeywords{{
    {"arc", otArc},         {"argc", otArgc},     {"block", otBlock},   {"circle", otCircle}, {"clsref", otClsref},
    {"cyl", otCyl},         {"dline", otDline},   {"dup", otDup},       {"egms", otEgms},     {"ellipse", otEllipse},
    {"frame", otFrame},     {"ftext", otFtext},   {"hline", otHline},   {"hole", otHole},     {"imp", otImp},
    {"modf", otModf},       {"point", otPoint},   {"polyg", otPolyg},   {"pop", otPop},       {"quadrat", otQuadrat},
    {"sphere", otSphere},   {"swap", otSwap},     {"text", otTextKw},   {"top", otTop},       {"vline", otVline},
}};

// Length in bytes of the UTF-8 sequence that starts with this byte
// (1 for malformed bytes, so the scanner always moves on).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 1;
  if ((b & 0xE0) == 0xC0) len = 2;
  else if ((b & 0xF0) == 0xE0) len = 3;
  else if ((b & 0xF8) == 0xF0) len = 4;
  // A sequence cut off by the end of the text counts as one byte, which also keeps the loop below
  // inside the view.
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return len;
}

// Must differ from otInvalid (-1): that is a final kind which Next passes on, while this value
// makes Next call ClassifyOFMLToken.
constexpr TOFMLTokenTyp kUnclassified = -2;

[[noreturn]] void ThrowCommentError(std::string_view source, std::size_t pos) {
  throw EOFMLInterpreterError("101 " + std::to_string(Utf16Offset(source, pos)));
}

}  // namespace

TOFMLTokenTyp OFMLKeywordCode(std::string_view word) {
  // The shortest keyword has 3 letters and the longest 7. The limit also protects the 8-byte
  // buffer below, so a longer keyword needs both changed.
  if (word.size() < 3 || word.size() > 7) return -1;
  char lower[8];
  for (std::size_t i = 0; i < word.size(); ++i) lower[i] = LowerAscii(word[i]);
  const std::string_view key(lower, word.size());
  const auto it = std::lower_bound(kKeywords.begin(), kKeywords.end(), key,
                                   [](const TKeyword& k, std::string_view w) { return k.word < w; });
  return (it != kKeywords.end() && it->word == key) ? it->code : -1;
}

// Works on the token text alone, testing from the most specific form to the most general.
// One-character operators come before the number test, or "-" and "." would pass as numbers.
TOFMLTokenTyp ClassifyOFMLToken(std::string_view t) {
  if (t.empty()) return otEnd;
  if (t.size() == 1) {
    const char c = t[0];
    if (c >= ' ' && c <= '>') {
      switch (c) {
        case '!':
        case ',': return otNot;
        case '$': return otDollar;
        case '*': return otMul;
        case '+': return otPlus;
        case '-': return otMinus;
        case '.': return otPeriod;
        case '/': return otDivide;
        case ':': return otColon;
        case '<': return otLess;
        case '>': return otGreater;
        default: return IsDigit(c) ? otInteger : otInvalid;
      }
    }
    if (c == ']') return otCloseBracket;
    if (c == '{') return otOpenBrace;
    if (c == '}') return otCloseBrace;
  }
  if (t.size() == 2) {
    if (t == "<=") return otLessEqual;
    if (t == "<>" || t == "!=") return otNotEqual;
    if (t == ">=") return otGreaterEqual;
    if (t == "==") return otEqual;
    if (t == "&&") return otAnd;
    if (t == "||") return otOr;
  }
  {
    int dots = 0;
    bool numeric = true;
    for (const char c : t) {
      if (c == '.') ++dots;
      else if (!IsDigit(c) && c != '-') {
        numeric = false;
        break;
      }
    }
    // A text with two or more dots, such as "1.2.3", falls through to otInvalid, because it cannot
    // start an identifier either.
    if (numeric && dots <= 1) return dots == 0 ? otInteger : otDecimal;
  }
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') return otText;
  // Has to precede the identifier test, since each keyword is also a well-formed identifier.
  if (const TOFMLTokenTyp kw = OFMLKeywordCode(t); kw >= 0) return kw;
  if (IsIdentStart(t[0])) {
    return std::all_of(t.begin() + 1, t.end(), IsIdentChar) ? otIdentifier : otInvalid;
  }
  return otInvalid;
}

void TOFMLParser::SetSource(std::string_view source) {
  const auto nul = source.find('\0');
  m_source.assign(nul == std::string_view::npos ? source : source.substr(0, nul));
  Init();
}

// Rewinds to the start, so the same source can be scanned again without storing it anew.
void TOFMLParser::Init() {
  m_pos = 0;
  m_lastWasColon = false;
}

std::string TOFMLParser::Token() {
  std::string token;
  Token(token);
  return token;
}

void TOFMLParser::Token(std::string& token) {
  std::string_view view;
  Next(view);
  token.assign(view);
}

TOFMLTokenTyp TOFMLParser::Next(std::string& token) {
  std::string_view view;
  const TOFMLTokenTyp kind = Next(view);
  token.assign(view);
  return kind;
}

TOFMLTokenTyp TOFMLParser::Next(std::string_view& token) {
  SkipBlanks();
  TOFMLTokenTyp kind = Cut(token);
  if (kind == kUnclassified) kind = ClassifyOFMLToken(token);
  // Set only after Cut has run, because Cut still needs to know about the token before this one.
  // At the end of the text the flag becomes false.
  m_lastWasColon = kind == otColon;
  return kind;
}

void TOFMLParser::SkipBlanks() {
  const std::string_view s = m_source;
  const std::size_t n = s.size();
  // Most tokens follow one blank: nothing to do unless a comment or a
  // comment end may start here.
  while (m_pos < n && IsBlank(s[m_pos])) ++m_pos;
  if (m_pos >= n || (s[m_pos] != '/' && s[m_pos] != '(' && s[m_pos] != '*')) return;
  // Repeats because a comment may be followed by blanks and further comments. A pass that moves
  // nothing ends the loop, which is also how a plain "/", "(" or "*" gets out.
  for (;;) {
    const std::size_t start = m_pos;
    while (m_pos < n && IsBlank(s[m_pos])) ++m_pos;
    if (m_pos + 1 < n) {
      const char a = s[m_pos];
      const char b = s[m_pos + 1];
      if (a == '/' && b == '/') {
        m_pos += 2;
        while (m_pos < n && s[m_pos] != '\r' && s[m_pos] != '\n') ++m_pos;
      } else if (a == '(' && b == '*') {
        // The search starts behind the "(*", so the star in "(*)" cannot close its own comment.
        // Comments do not nest: the first "*)" ends them, and a second one is reported as stray.
        const auto close = s.find("*)", m_pos + 2);
        if (close == std::string_view::npos) ThrowCommentError(s, m_pos);
        m_pos = close + 2;
      } else if (a == '*' && b == ')') {
        ThrowCommentError(s, m_pos);
      }
    }
    if (m_pos == start) return;
  }
}

// Expects SkipBlanks to have run, so a "/" or "*" seen here is an operator and no comment. Except
// at the end of the text it consumes at least one byte, which guarantees progress. Branches that
// know the kind return it directly to save the general classification.
TOFMLTokenTyp TOFMLParser::Cut(std::string_view& token) {
  const std::string_view s = m_source;
  const std::size_t n = s.size();
  token = {};
  if (m_pos >= n) return otEnd;
  const std::size_t start = m_pos;
  const char c = s[m_pos];
  const auto runOf = [&](auto pred) {
    while (m_pos < n && pred(s[m_pos])) ++m_pos;
  };
  const auto digitOrDot = [](char ch) { return IsDigit(ch) || ch == '.'; };
  const auto source = [&] { token = s.substr(start, m_pos - start); };
  // Digits and dots (after an optional "-"): the number of dots decides.
  const auto numberKind = [&] {
    const auto dots = std::count(token.begin(), token.end(), '.');
    return dots == 0 ? otInteger : (dots == 1 ? otDecimal : otInvalid);
  };

  if (IsIdentStart(c)) {
    runOf(IsIdentChar);
    source();
    const TOFMLTokenTyp kw = OFMLKeywordCode(token);
    return kw >= 0 ? kw : otIdentifier;
  }
  if (IsDigit(c)) {
    runOf(digitOrDot);
    source();
    return numberKind();
  }
  // A minus directly before a digit belongs to the number, even after an operand: "3-2" gives "3"
  // and "-2". After a colon it stands alone, so ":-2" gives ":", "-" and "2".
  if (c == '-' && m_pos + 1 < n && IsDigit(s[m_pos + 1]) && !m_lastWasColon) {
    ++m_pos;
    runOf(digitOrDot);
    source();
    return numberKind();
  }
  switch (c) {
    case '$': ++m_pos; source(); return otDollar;
    case '{': ++m_pos; source(); return otOpenBrace;
    case '}': ++m_pos; source(); return otCloseBrace;
    case ':': ++m_pos; source(); return otColon;
    case '+': ++m_pos; source(); return otPlus;
    case '*': ++m_pos; source(); return otMul;
    case '/': ++m_pos; source(); return otDivide;
    default: break;
  }
  std::string& buf = m_buffer;
  buf.clear();
  // Either quote style yields a text in single quotes, with inner quotes not escaped again:
  // 'it''s' becomes 'it's'. The closing quote is added even when the source has none.
  if (c == '\'' || c == '"') {
    // A quote without its closing partner runs to the end of the text.
    buf += '\'';
    ++m_pos;
    while (m_pos < n) {
      if (s[m_pos] == c) {
        if (m_pos + 1 < n && s[m_pos + 1] == c) {
          // A doubled single quote becomes one; a doubled double quote two.
          buf += '\'';
          if (c == '"') buf += '\'';
          m_pos += 2;
          continue;
        }
        ++m_pos;
        break;
      }
      buf += s[m_pos++];
    }
    buf += '\'';
    token = buf;
    return otText;
  }
  // "@name" is shorthand for the text 'name'. Digits may come first, so "@12" gives '12'.
  if (c == '@' && m_pos + 1 < n && IsIdentChar(s[m_pos + 1])) {
    ++m_pos;
    const std::size_t nameStart = m_pos;
    runOf(IsIdentChar);
    buf += '\'';
    buf.append(s.substr(nameStart, m_pos - nameStart));
    buf += '\'';
    token = buf;
    return otText;
  }
  if (c == '#' && m_pos + 1 < n && IsDigit(s[m_pos + 1])) {
    ++m_pos;
    std::uint32_t code = 0;
    while (m_pos < n && IsDigit(s[m_pos])) {
      // Stops growing once past the highest Unicode code point, so a long run of digits cannot
      // wrap around in 32 bits. The remaining digits are still consumed as part of this token.
      if (code <= 0x10FFFF) code = code * 10 + static_cast<std::uint32_t>(s[m_pos] - '0');
      ++m_pos;
    }
    buf += '\'';
    AppendUtf8(buf, code);
    buf += '\'';
    token = buf;
    return otText;
  }
  if (m_pos + 1 < n) {
    const char d = s[m_pos + 1];
    if ((c == '>' && d == '=') || (c == '<' && (d == '=' || d == '>')) || (c == '=' && d == '=') ||
        (c == '!' && d == '=') || (c == '&' && d == '&') || (c == '|' && d == '|')) {
      m_pos += 2;
      source();
      return kUnclassified;
    }
  }
  // A single "&" or "|" as the very last byte counts as the doubled operator. Elsewhere, as in "a
  // & b", it ends as otInvalid. The view refers to a literal, not to the source or the buffer.
  if ((c == '&' || c == '|') && m_pos + 1 == n) {
    ++m_pos;
    token = c == '&' ? std::string_view("&&") : std::string_view("||");
    return kUnclassified;
  }
  // Takes a whole UTF-8 character, so that a non-ASCII letter gives one invalid token instead of
  // several broken ones.
  m_pos += SequenceLength(s, m_pos);
  source();
  return kUnclassified;
}

}  // namespace kelmoria::configurator
