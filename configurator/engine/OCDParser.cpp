/*
 * Cuts relation text into tokens and keeps them with the text, so that a relation run again
 * replays stored tokens instead of scanning. SetSource selects or creates the entry of a text and
 * rewinds; NextRemembered reads from that entry and turns to LookUpOrCut, which cuts a token still
 * absent through Next, that is SkipBlanks and then CutToken. They share m_pos, the byte offset
 * where the next cut begins; m_hint merely speeds up the lookup. Remark errors throw
 * EInterpreterError with a UTF-16 position, while characters that form no token come back as
 * ttInvalid.
 */
#include "OCDParser.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

#include "TextCodec.h"

namespace kelmoria::configurator {

using namespace ocd;

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsIdentStart(char c) { return IsAsciiLetter(c) || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
constexpr bool IsBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// One code point of UTF-8; malformed input gives U+FFFD and length 1.
char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t& len) {
  const TUtf8Char c = kelmoria::DecodeUtf8(s, i);
  len = c.length;
  return c.valid ? c.value : char32_t{0xFFFD};
}

// Created once on first use and kept for the life of the process. Null when neither locale name
// exists; AppendCased then changes ASCII letters only.
locale_t UnicodeLocale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

template <bool Upper>
void AppendCased(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      // a run of ASCII at once: names and literals are mostly nothing else
      std::size_t end = i + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      // The output may already hold earlier pieces, so only the part appended now is converted.
      const std::size_t at = out.size();
      out.append(text.data() + i, end - i);
      for (std::size_t k = at; k < out.size(); ++k) {
        char& ch = out[k];
        // Upper and lower case ASCII letters differ in bit 0x20 alone: 'a' 0x61 becomes 'A' 0x41.
        // The range test must come first, or '[' would turn into '{'.
        if (Upper ? (ch >= 'a' && ch <= 'z') : (ch >= 'A' && ch <= 'Z')) ch = static_cast<char>(ch ^ 0x20);
      }
      i = end;
      continue;
    }
    std::size_t len = 0;
    const char32_t cp = DecodeUtf8(text, i, len);
    // A genuine U+FFFD in the text takes three bytes, so length 1 tells a malformed byte from it.
    if (cp == 0xFFFD && len == 1) {
      out += c;  // keep malformed bytes as they are
    } else {
      const locale_t loc = UnicodeLocale();
      char32_t mapped = cp;
      if (loc != static_cast<locale_t>(nullptr)) {
        // Maps one code point to exactly one, so a letter whose other case needs two characters
        // cannot expand. The number of bytes may still change.
        mapped = static_cast<char32_t>(Upper ? towupper_l(static_cast<wint_t>(cp), loc)
                                             : towlower_l(static_cast<wint_t>(cp), loc));
      }
      AppendUtf8(out, mapped);
    }
    i += len;
  }
}

constexpr TTokenTyp SingleCharKind(char c) {
  switch (c) {
    case '(': return ttOpenParen;
    case ')': return ttCloseParen;
    case '*': return ttMul;
    case '+': return ttPlus;
    case ',': return ttComma;
    case '-': return ttMinus;
    case '.': return ttPeriod;
    case '/': return ttDivide;
    case ':': return ttColon;
    case ';': return ttSemicolon;
    case '<': return ttLess;
    case '=': return ttEqual;
    case '>': return ttGreater;
    case '[': return ttOpenBracket;
    case ']': return ttCloseBracket;
    case '{': return ttOpenBrace;
    case '}': return ttCloseBrace;
    default: return ttInvalid;
  }
}

constexpr std::array<TTokenTyp, 256> MakeSingles() {
  std::array<TTokenTyp, 256> t{};
  // Value-initialised entries would be 0, which is not ttInvalid. Here ttInvalid means "not
  // decided by this byte alone", not an error; '<', '>', '=' and '|' keep it because they may
  // begin a two-character sign.
  for (auto& k : t) k = ttInvalid;
  for (char c : std::string_view("()*+,-./:;[]{}")) t[static_cast<unsigned char>(c)] = SingleCharKind(c);
  t[static_cast<unsigned char>('(')] = ttInvalid;  // may open a remark: taken by the general path
  t[static_cast<unsigned char>('*')] = ttInvalid;
  t[static_cast<unsigned char>('/')] = ttInvalid;
  return t;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The comparison words, and identifiers otherwise.
TTokenTyp WordKind(std::string_view word) {
  // Keywords take precedence; a negative code means the word is none.
  const TTokenTyp kw = KeywordCode(word);
  if (kw >= 0) return kw;
  if (word.size() == 2) {
    static constexpr std::pair<std::string_view, TTokenTyp> kWords[] = {
        {"lt", ttLess}, {"le", ttLessEqual}, {"eq", ttEqual}, {"ne", ttNotEqual}, {"ge", ttGreaterEqual}, {"gt", ttGreater}};
    for (const auto& [w, k] : kWords) {
      if (EqualsIgnoreCase(word, w)) return k;
    }
  }
  return ttIdentifier;
}

constexpr auto kSingle = MakeSingles();

}  // namespace

TOCDParser::TOCDParser() {
  // The empty text gets an entry at once, so m_source and m_current are never null, even before
  // the first SetSource.
  auto it = m_texts.try_emplace(std::string()).first;
  m_source = &it->first;
  m_current = &it->second;
}

void TOCDParser::SetSource(std::string_view source) {
  // the text held has no NUL: one equal to it needs no search for one
  if (source == std::string_view(*m_source)) {
    m_hint = 0;
    Init();
    return;
  }
  const auto nul = source.find('\0');
  if (nul != std::string_view::npos) source = source.substr(0, nul);
  // Cutting at the NUL may leave just the text already held; then the rewind below is enough.
  if (source != std::string_view(*m_source)) {
    // Bounds of what is kept; a catalogue's relation texts fit many times.
    constexpr std::size_t kMaxTexts = 8192;
    // Checked only when a new text arrives, so the count can pass this limit while the texts held
    // are still being cut.
    constexpr std::size_t kMaxTokens = 256 * 1024;
    auto it = m_texts.find(source);
    if (it == m_texts.end()) {
      if (m_texts.size() >= kMaxTexts || m_tokenCount >= kMaxTokens) {
        // the current text and those being evaluated stay
        m_tokenCount = 0;
        for (auto t = m_texts.begin(); t != m_texts.end();) {
          const bool keep = &t->second == m_current || (t->second.data && t->second.data->running > 0);
          if (keep) {
            // The total is rebuilt from the entries that survive.
            m_tokenCount += t->second.tokens.size();
            ++t;
          } else {
            // Dropping a text also destroys the data attached to it, so a pointer from TextData
            // must not be kept across SetSource unless `running` is above 0.
            t = m_texts.erase(t);
          }
        }
      }
      it = m_texts.try_emplace(std::string(source)).first;
    }
    m_source = &it->first;
    m_current = &it->second;
  }
  m_hint = 0;
  Init();
}

TTokenTyp TOCDParser::LookUpOrCut(std::size_t& start, const std::string*& literal) {
  // Beyond this many tokens (very long sources) scanning again is cheaper
  // than keeping them.
  constexpr std::size_t kMaxRemembered = 4096;
  std::vector<TRemembered>& tokens = m_current->tokens;
  // The key is the offset before any blanks, not the token's start: in "a  b" the second token has
  // from 1, start 3 and end 4.
  const auto it = std::lower_bound(tokens.begin(), tokens.end(), m_pos,
                                   [](const TRemembered& r, std::size_t pos) { return r.from < pos; });
  const auto at = static_cast<std::size_t>(it - tokens.begin());
  if (at < tokens.size() && tokens[at].from == m_pos) {
    const TRemembered& r = tokens[at];
    m_pos = r.end;
    start = r.start;
    literal = &r.literal;
    m_hint = at + 1;
    return r.kind;
  }
  // Next moves m_pos, so the key is saved first.
  const std::size_t from = m_pos;
  const TTokenTyp kind = Next(start, m_scratch);  // a failure is not remembered and recurs
  literal = &m_scratch;
  if (tokens.size() < kMaxRemembered) {
    TRemembered r{from, start, m_pos, kind, {}};
    // CutToken writes the literal only for quoted texts and character codes; after other tokens
    // m_scratch still holds an older one. ttInvalid is included because an unterminated text has
    // that kind.
    if (kind == ttText || kind == ttInvalid) r.literal = m_scratch;
    // SetPos can jump, so tokens may be cut out of order; inserting at `at` keeps the sorting the
    // binary search relies on. It may move the entries, which invalidates literal pointers handed
    // out earlier.
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    ++m_tokenCount;
    m_hint = at + 1;
  }
  return kind;
}

void TOCDParser::SkipBlanks() {
  const std::string& s = *m_source;
  const std::size_t n = s.size();
  while (m_pos < n) {
    const char c = s[m_pos];
    if (c == ' ') {
      ++m_pos;
      continue;
    }
    if (c != '(' && c != '*' && c != '/' && !IsBlank(c)) return;  // most tokens start here
    if (IsBlank(c)) {
      ++m_pos;
      continue;
    }
    // A remark sign needs two characters, so a last '(' or '/' is left to be a token.
    if (m_pos + 1 >= n) return;
    const char d = s[m_pos + 1];
    if (c == '(' && d == '*') {
      // Searching behind the '*' keeps "(*)" from closing itself. Remarks do not nest: "(* (* *)
      // *)" ends at the first "*)", and the second one throws below.
      const auto close = s.find("*)", m_pos + 2);
      if (close == std::string::npos) throw EInterpreterError(ecRemark, Utf16Offset(s, m_pos));
      m_pos = close + 2;
    } else if (c == '*' && d == ')') {
      throw EInterpreterError(ecRemark, Utf16Offset(s, m_pos));
    } else if (c == '/' && d == '/') {
      // The line break itself stays and is skipped as a blank in the next round.
      m_pos += 2;
      while (m_pos < n && s[m_pos] != '\r' && s[m_pos] != '\n') ++m_pos;
    } else {
      return;
    }
  }
}

TTokenTyp TOCDParser::Next(std::size_t& start, std::string& literal) {
  SkipBlanks();
  return CutToken(start, literal);
}

TTokenTyp TOCDParser::CutToken(std::size_t& start, std::string& literal) {
  const std::string& s = *m_source;
  const std::size_t n = s.size();
  // From here every path except the end of the text moves m_pos by at least one byte, so a loop
  // reading until ttEnd terminates.
  start = m_pos;
  if (m_pos >= n) return ttEnd;
  const char c = s[m_pos];
  if (const TTokenTyp single = kSingle[static_cast<unsigned char>(c)]; single != ttInvalid) {
    ++m_pos;  // signs that never start a longer token
    return single;
  }
  if (IsDigit(c)) {
    std::size_t e = m_pos + 1;
    int stops = 0;
    while (e < n && (IsDigit(s[e]) || s[e] == '.')) stops += s[e++] == '.';
    // One trailing stop is given back as a token of its own: "12." yields ttInteger and then
    // ttPeriod. "1.5" is ttDecimal, and "1.2.3" is a single ttInvalid.
    if (s[e - 1] == '.') --e, --stops;
    m_pos = e;
    return stops == 0 ? ttInteger : (stops == 1 ? ttDecimal : ttInvalid);
  }
  if (IsIdentStart(c)) {
    std::size_t e = m_pos + 1;
    while (e < n && IsIdentChar(s[e])) ++e;
    const std::string_view word(s.data() + m_pos, e - m_pos);
    m_pos = e;
    return WordKind(word);
  }
  if (c == '$' && m_pos + 1 < n && IsIdentChar(s[m_pos + 1])) {
    std::size_t e = m_pos + 2;
    while (e < n && IsIdentChar(s[e])) ++e;
    const std::string_view word(s.data() + m_pos, e - m_pos);
    m_pos = e;
    const TTokenTyp kw = KeywordCode(word);
    if (kw >= 0) return kw;
    // Other words with '$' are consumed whole as one ttInvalid, not as '$' followed by an
    // identifier.
    return EqualsIgnoreCase(word, "$ban") ? ttIdentifier : ttInvalid;
  }
  if (c == '\'') {
    literal.clear();
    std::size_t i = m_pos + 1;
    // Start of the part not yet copied to the literal.
    std::size_t chunk = i;
    for (;;) {
      const auto q = s.find('\'', i);
      if (q == std::string::npos) {
        // Without a closing quote the rest of the source becomes the literal, and the next token
        // is ttEnd.
        AppendCased<true>(literal, std::string_view(s).substr(chunk));
        m_pos = n;
        return ttInvalid;
      }
      if (q + 1 < n && s[q + 1] == '\'') {
        // The piece includes the first quote of the pair and the scan resumes behind the second:
        // 'it''s' adds IT' and then S, giving IT'S.
        AppendCased<true>(literal, std::string_view(s).substr(chunk, q + 1 - chunk));
        i = chunk = q + 2;
        continue;
      }
      AppendCased<true>(literal, std::string_view(s).substr(chunk, q - chunk));
      m_pos = q + 1;
      return ttText;
    }
  }
  if (c == '#' && m_pos + 1 < n && IsDigit(s[m_pos + 1])) {
    std::size_t e = m_pos + 1;
    std::uint32_t code = 0;
    while (e < n && IsDigit(s[e])) {
      code = code * 10 + static_cast<std::uint32_t>(s[e] - '0');
      // Masking at each step prevents overflow for any number of digits and leaves the low 16 bits
      // exact: #65601 gives 65, the same as #65.
      code &= 0xFFFFF;  // a character code keeps its low 16 bits anyway
      ++e;
    }
    m_pos = e;
    char32_t cp = code & 0xFFFF;
    // A lone surrogate has no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    literal.clear();
    // Unlike quoted text this is not upper-cased: #97 stays "a".
    AppendUtf8(literal, cp);
    return ttText;
  }
  // Must precede the single-character fallback, or "<=" would split in two. "=>" and "=<" are
  // accepted as other spellings of ">=" and "<=".
  if (m_pos + 1 < n && (c == '<' || c == '>' || c == '=' || c == '|')) {
    const char d = s[m_pos + 1];
    TTokenTyp two = ttInvalid;
    if (c == '>' && d == '=') two = ttGreaterEqual;
    else if (c == '<' && d == '=') two = ttLessEqual;
    else if (c == '<' && d == '>') two = ttNotEqual;
    else if (c == '=' && d == '>') two = ttGreaterEqual;
    else if (c == '=' && d == '<') two = ttLessEqual;
    else if (c == '|' && d == '|') two = ttConcat;
    if (two != ttInvalid) {
      m_pos += 2;
      return two;
    }
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    std::size_t len = 1;
    DecodeUtf8(s, m_pos, len);
    // Takes the whole character, so that the next token does not start in the middle of its bytes.
    m_pos += len;
    return ttInvalid;
  }
  ++m_pos;
  return SingleCharKind(c);
}

std::string TOCDParser::Token() {
  std::size_t start = 0;
  std::string literal;
  const TTokenTyp kind = Next(start, literal);
  if (kind == ttEnd) return {};
  const std::string_view raw(m_source->data() + start, m_pos - start);
  if (raw[0] == '\'') {
    // Doubled quotes are already reduced to one here, and an unterminated text gets no closing
    // quote.
    std::string text = "'" + literal;
    if (kind == ttText) text += '\'';
    return text;
  }
  // A character code comes out in the form of a quoted text, so #65 reads 'A' and ClassifyToken
  // sees a text too.
  if (raw[0] == '#' && kind == ttText) return "'" + literal + "'";
  if (raw == "=>") return ">=";
  if (raw == "=<") return "<=";
  return std::string(raw);
}

TTokenTyp ClassifyToken(std::string_view text) {
  if (text.empty()) return ttEnd;
  if (text.size() == 1) {
    if (IsDigit(text[0])) return ttInteger;
    const TTokenTyp k = SingleCharKind(text[0]);
    if (k != ttInvalid) return k;
  }
  // Expects the spelling Token returns, so "=>" and "=<" are not listed.
  if (text == "<=") return ttLessEqual;
  if (text == "<>") return ttNotEqual;
  if (text == ">=") return ttGreaterEqual;
  if (text == "||") return ttConcat;
  {
    bool digits = true;
    int stops = 0;
    for (char c : text) {
      if (c == '.') ++stops;
      else if (!IsDigit(c)) digits = false;
    }
    if (digits && stops <= 1 && text != ".") return stops == 0 ? ttInteger : ttDecimal;
  }
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return ttText;
  const TTokenTyp kw = KeywordCode(text);
  if (kw >= 0) return kw;
  if (EqualsIgnoreCase(text, "$ban")) return ttIdentifier;
  if (IsIdentStart(text[0])) {
    for (char c : text.substr(1)) {
      if (!IsIdentChar(c)) return ttInvalid;
    }
    return WordKind(text);
  }
  return ttInvalid;
}

std::string UpperCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCased<true>(out, text);
  return out;
}

std::string LowerCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCased<false>(out, text);
  return out;
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++units;
      ++i;
      continue;
    }
    std::size_t len = 1;
    const char32_t cp = DecodeUtf8(text, i, len);
    // Code points from U+10000 up need a surrogate pair.
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return units;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    const char32_t cp = DecodeUtf8(text, i, len);
    if (cp >= 0x10000) {
      // The 20 bits above 0x10000 are split into two halves: U+1F600 leaves 0xF600, giving 0xD83D
      // and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // Only a high surrogate directly followed by a low one forms a pair; any other surrogate
    // becomes U+FFFD below.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

int Utf16Offset(std::string_view text, std::size_t byteOffset) {
  // An offset past the end counts as the end. It should lie on a character boundary, since the
  // bytes of a split character count singly: in "ä=1" byte offset 2 is position 1.
  if (byteOffset > text.size()) byteOffset = text.size();
  return static_cast<int>(Utf16Length(text.substr(0, byteOffset)));
}

}  // namespace kelmoria::configurator
