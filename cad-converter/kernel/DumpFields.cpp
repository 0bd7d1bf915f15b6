#include "DumpFields.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "zqUtils.h"

namespace kelmoria::cadkern {

EListError::EListError(std::size_t index)
    : std::out_of_range("Listenindex überschreitet das Maximum (" + std::to_string(index) + ")") {}

void SplitFields(std::string_view line, TFields& fields) {
  fields.clear();
  ExtractStringsQuoted(",", " ", line, fields);
}

namespace {

// What a byte is to the field splitter.
enum : unsigned char { kPlain, kStop, kQuote };
constexpr auto kByteKinds = [] {
  std::array<unsigned char, 256> k{};
  k[static_cast<unsigned char>(',')] = k['\r'] = k['\n'] = kStop;
  k['"'] = k['\''] = kQuote;
  return k;
}();

// Bytes of w equal to c have their high bit set in the result (the
// others may too where a lower byte matched: only the lowest counts).
constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
inline std::uint64_t EqualBytes(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// The first byte from p on that ends a field or opens a quote; end when
// there is none.
inline const char* NextSpecial(const char* p, const char* end) {
  // eight bytes at a time: most fields are numbers of about ten characters
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t hit =
        EqualBytes(w, ',') | EqualBytes(w, '\r') | EqualBytes(w, '\n') | EqualBytes(w, '"') | EqualBytes(w, '\'');
    if (hit) return p + (__builtin_ctzll(hit) >> 3);
    p += 8;
  }
  while (p < end && kByteKinds[static_cast<unsigned char>(*p)] == kPlain) ++p;
  return p;
}

// 0x80 in exactly the bytes of w that are 0.
inline std::uint64_t ZeroBytes(std::uint64_t w) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((w & kLows) + kLows) | w | kLows);
}

// Most lines hold no quote: their fields are the stretches between commas,
// found eight bytes at a time. False (fields undefined) for a line with a
// quote, CR or LF, which the general rules split.
bool SplitPlainFields(std::string_view line, TFieldViews& fields) {
  const char* const end = line.data() + line.size();
  const char* start = line.data();
  const auto skipBlanks = [&] {
    while (start < end && *start == ' ') ++start;
  };
  skipBlanks();
  const auto field = [&](const char* comma) {
    fields.emplace_back(start, static_cast<std::size_t>(comma - start));
    start = comma + 1;
    skipBlanks();
  };
  const char* p = line.data();
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (EqualBytes(w, '"') | EqualBytes(w, '\'') | EqualBytes(w, '\r') | EqualBytes(w, '\n')) return false;
    for (std::uint64_t commas = ZeroBytes(w ^ (kOnes * ',')); commas; commas &= commas - 1)
      field(p + (__builtin_ctzll(commas) >> 3));
  }
  for (; p < end; ++p) {
    if (kByteKinds[static_cast<unsigned char>(*p)] == kQuote || *p == '\r' || *p == '\n') return false;
    if (*p == ',') field(p);
  }
  // a comma at the very end adds no field
  if (start < end) fields.emplace_back(start, static_cast<std::size_t>(end - start));
  return true;
}

}  // namespace

// The rules of ExtractStringsQuoted with "," and " ": every character
// that matters is ASCII, so the bytes can be looked at one by one.
void SplitFields(std::string_view line, TFieldViews& fields) {
  fields.clear();
  line = line.substr(0, line.find('\0'));
  if (SplitPlainFields(line, fields)) return;
  fields.clear();
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* p = begin;
  if (p == end) return;
  for (;;) {
    while (p < end && (*p == ' ' || *p == '\r' || *p == '\n')) ++p;
    const char* const start = p;
    for (;;) {
      p = NextSpecial(p, end);
      if (p >= end || kByteKinds[static_cast<unsigned char>(*p)] == kStop) break;
      // a quoted stretch lasts to the same quote character
      const char quote = *p++;
      while (p < end && *p != quote) ++p;
      if (p < end) ++p;
    }
    const bool atEnd = p >= end;
    if (p > start || !atEnd) fields.emplace_back(start, static_cast<std::size_t>(p - start));
    if (atEnd) return;
    ++p;  // the stop character
  }
}

void ThrowListError(std::size_t index) { throw EListError(index); }

const std::string& Field(const TFields& fields, std::size_t index) {
  if (index >= fields.size()) throw EListError(index);
  return fields[index];
}

const std::string& Line(const TDumpLines& lines, std::size_t index) {
  if (index >= lines.size()) throw EListError(index);
  return lines[index];
}

namespace {

std::string_view TrimNumber(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

bool TryStrToFloatGeneral(std::string_view text, double& value) {
  text = TrimNumber(text);
  if (text.empty()) return false;
  // from_chars also takes "inf" and "nan", which are no decimal numbers;
  // any other letter but an exponent's stops it before the end
  const char lead = text.size() > 1 && text[0] == '-' ? text[1] : text[0];
  if (lead == 'i' || lead == 'I' || lead == 'n' || lead == 'N') return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool IsFloat(std::string_view text) {
  double v;
  return TryStrToFloat(text, v);
}

void ThrowNoFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

std::int32_t StrToInt(std::string_view text) {
  const std::string_view t = TrimNumber(text);
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Integerwert");
  return v;
}

std::string AsciiUpperCase(std::string_view text) {
  std::string r(text);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool StartsWithEndOf(std::string_view line) {
  static constexpr std::string_view kEndOf = "end of";
  if (line.size() < kEndOf.size()) return false;
  for (std::size_t i = 0; i < kEndOf.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEndOf[i]) return false;
  }
  return true;
}

}  // namespace kelmoria::cadkern
