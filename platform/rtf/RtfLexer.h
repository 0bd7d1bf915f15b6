#pragma once
// Tokens of an RTF text, shared by the reader and the plain-text extractor.
// No recursion and no allocation: a token points into the input.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kelmoria::rtf::detail {

enum class TTokenKind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text, Binary };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  std::string_view Name;  // control word, or the text / binary bytes
  bool HasParam = false;
  int32_t Param = 0;
  unsigned char Char = 0;  // control symbol, or the byte of \'hh
};

class TLexer {
 public:
  explicit TLexer(std::string_view s) : s_(s) {}

  size_t Position() const { return p_; }

  TToken Next() {
    TToken t;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '{') {
        ++p_;
        t.Kind = TTokenKind::GroupOpen;
        return t;
      }
      if (c == '}') {
        ++p_;
        t.Kind = TTokenKind::GroupClose;
        return t;
      }
      if (c == '\\') return Control();
      if (c == '\r' || c == '\n' || c == '\0') {
        ++p_;
        continue;
      }
      const size_t b = p_;
      while (p_ < s_.size()) {
        const char d = s_[p_];
        if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n' || d == '\0') break;
        ++p_;
      }
      t.Kind = TTokenKind::Text;
      t.Name = s_.substr(b, p_ - b);
      return t;
    }
    return t;
  }

  // The N bytes after \binN (fewer at the end of the input).
  TToken Binary(int32_t n) {
    TToken t;
    t.Kind = TTokenKind::Binary;
    const size_t len = n < 0 ? 0 : std::min<size_t>(size_t(n), s_.size() - p_);
    t.Name = s_.substr(p_, len);
    p_ += len;
    return t;
  }

 private:
  static bool Alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  TToken Control() {
    TToken t;
    ++p_;  // backslash
    if (p_ >= s_.size()) {
      t.Kind = TTokenKind::End;
      return t;
    }
    const char c = s_[p_];
    if (Alpha(c)) {
      const size_t b = p_;
      while (p_ < s_.size() && Alpha(s_[p_])) ++p_;
      t.Kind = TTokenKind::Word;
      t.Name = s_.substr(b, p_ - b);
      bool negative = false;
      if (p_ < s_.size() && s_[p_] == '-' && p_ + 1 < s_.size() && Digit(s_[p_ + 1])) {
        negative = true;
        ++p_;
      }
      if (p_ < s_.size() && Digit(s_[p_])) {
        int64_t v = 0;
        while (p_ < s_.size() && Digit(s_[p_])) {
          if (v < 0x7fffffffLL) v = v * 10 + (s_[p_] - '0');  // saturates, never overflows
          ++p_;
        }
        if (v > 0x7fffffffLL) v = 0x7fffffffLL;
        t.HasParam = true;
        t.Param = int32_t(negative ? -v : v);
      }
      if (p_ < s_.size() && s_[p_] == ' ') ++p_;  // the delimiting blank belongs to the word
      return t;
    }
    ++p_;
    if (c == '\'') {
      int hi = p_ < s_.size() ? HexValue(s_[p_]) : -1;
      int lo = p_ + 1 < s_.size() ? HexValue(s_[p_ + 1]) : -1;
      if (hi >= 0 && lo >= 0) {
        p_ += 2;
        t.Kind = TTokenKind::Hex;
        t.Char = static_cast<unsigned char>(hi * 16 + lo);
        return t;
      }
      t.Kind = TTokenKind::Symbol;  // a broken escape counts as nothing
      t.Char = 0;
      return t;
    }
    if (c == '\r' || c == '\n') {  // "\" before a line end is a paragraph mark
      t.Kind = TTokenKind::Word;
      t.Name = "par";
      return t;
    }
    t.Kind = TTokenKind::Symbol;
    t.Char = static_cast<unsigned char>(c);
    return t;
  }

  std::string_view s_;
  size_t p_ = 0;
};

// Destinations whose content is no text of the document.
bool IsSkippedDestination(std::string_view word);

// A \uN of the line or paragraph separator breaks as \line or \par does,
// in the document and in the plain text alike.
enum class TBreak { None, Line, Paragraph };
constexpr TBreak BreakOf(char32_t c) {
  return c == 0x2028 ? TBreak::Line : c == 0x2029 ? TBreak::Paragraph : TBreak::None;
}

}  // namespace kelmoria::rtf::detail
