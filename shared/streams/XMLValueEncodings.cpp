#include "XMLValueEncodings.h"

#include "PlainDecimal.h"
#include "UnitBase64.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "zqUtils.h"

namespace kelmoria {

namespace {
// The 7 significant digits of a value of a float's precision between 1E-4
// and 1E7, rounded half to even as the general formatter rounds: scaled by
// a power of ten of at most 10^10, its digits fit a double exactly, so the
// rounding to an integer is the exact one. False for other values.
bool SevenDigits(double Value, char (&Digits)[7], int& Exponent) {
  static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  const double a = std::fabs(Value);
  if (!(a >= 1e-4 && a < 1e7) || static_cast<double>(static_cast<float>(Value)) != Value) return false;
  int e = 6;
  while (e > -4 && a < powers[e + 4] / 1e4) --e;  // 10^e <= a, near enough: checked below
  double q = std::nearbyint(a * powers[6 - e]);
  if (q >= 1e7) {
    if (q != 1e7) return false;
    q = 1e6;
    ++e;
  }
  if (q < 1e6) return false;
  auto n = static_cast<std::uint32_t>(q);
  for (int i = 6; i >= 0; --i, n /= 10) Digits[i] = static_cast<char>('0' + n % 10);
  Exponent = e;
  return true;
}

// Writes the general-format text of Value (see FloatToGeneralStr) at out
// and returns its end; at most XMLFloatTextCapacity characters.
char* FloatChars(char* out, double Value, int LowestFixedExponent = -4) {
  const auto put = [&](const char* t) {
    while (*t) *out++ = *t++;
  };
  if (std::isnan(Value)) {
    put("NAN");
    return out;
  }
  if (std::isinf(Value)) {
    put(Value < 0 ? "-INF" : "INF");
    return out;
  }
  if (Value == 0) {
    *out++ = '0';
    return out;
  }
  // Whole numbers below 1E7 are their own seven digits.
  if (std::fabs(Value) < 1e7 && Value == std::trunc(Value)) return std::to_chars(out, out + 9, static_cast<std::int32_t>(Value)).ptr;
  // Rounded to 7 significant digits first; the notation follows the
  // rounded value (9999999.6 becomes 1E7).
  char digits[7];
  int exponent = 0;
  if (!SevenDigits(Value, digits, exponent)) {
    char buf[40];
    char* end = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 6).ptr;
    const char* p = buf;
    if (*p == '-') ++p;
    digits[0] = p[0];
    for (int i = 0; i < 6; ++i) digits[i + 1] = p[2 + i];
    const char* e = p + 8;  // d.dddddd then 'e'
    const bool negExp = e[1] == '-';
    for (const char* q = e + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
    if (negExp) exponent = -exponent;
  }
  if (Value < 0) *out++ = '-';
  int nd = 7;
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  const auto copy = [&](const char* from, int count) {
    for (int i = 0; i < count; ++i) *out++ = from[i];
  };
  const auto fill = [&](int count) {
    for (int i = 0; i < count; ++i) *out++ = '0';
  };

  if (exponent >= LowestFixedExponent && exponent < 7) {
    if (exponent >= 0) {
      const int intLen = exponent + 1;
      if (nd <= intLen) {
        copy(digits, nd);
        fill(intLen - nd);
      } else {
        copy(digits, intLen);
        *out++ = '.';
        copy(digits + intLen, nd - intLen);
      }
    } else {
      *out++ = '0';
      *out++ = '.';
      fill(-exponent - 1);
      copy(digits, nd);
    }
  } else {
    *out++ = digits[0];
    if (nd > 1) {
      *out++ = '.';
      copy(digits + 1, nd - 1);
    }
    *out++ = 'E';
    out = std::to_chars(out, out + 8, exponent).ptr;
  }
  return out;
}

void AppendFloat(std::string& out, double Value, int LowestFixedExponent = -4) {
  char buf[XMLFloatTextCapacity];
  out.append(buf, FloatChars(buf, Value, LowestFixedExponent));
}

template <std::size_t N>
std::size_t VectorChars(const std::array<float, N>& v, char* out) {
  char* p = out;
  for (std::size_t i = 0; i < N; ++i) {
    if (i) *p++ = ' ';
    p = FloatChars(p, v[i]);
  }
  *p++ = ';';
  return static_cast<std::size_t>(p - out);
}

template <std::size_t N>
std::string VectorText(const std::array<float, N>& v) {
  char buf[XMLVectorTextCapacity];
  return std::string(buf, VectorChars(v, buf));
}
}  // namespace

std::string FloatToXMLStr(double Value) {
  std::string out;
  AppendFloat(out, Value);
  return out;
}

std::string FloatToGeneralStr(double Value, int LowestFixedExponent) {
  std::string out;
  AppendFloat(out, Value, LowestFixedExponent);
  return out;
}

std::string Vector3ToXMLStr(const TXMLVector3& V) { return VectorText(V); }
std::size_t Vector3ToXMLChars(const TXMLVector3& V, char* Out) { return VectorChars(V, Out); }
std::size_t Vector4ToXMLChars(const TXMLVector4& V, char* Out) { return VectorChars(V, Out); }

std::string Vector4ToXMLStr(const TXMLVector4& V) { return VectorText(V); }

std::string IntListToXMLStr(const std::vector<int>* List) {
  std::string out;
  if (!List) return out;
  for (std::size_t i = 0; i < List->size(); ++i) {
    if (i) out += ' ';
    out += std::to_string((*List)[i]);
  }
  if (!List->empty()) out += ';';
  return out;
}

std::string VectorListToXMLStr(const std::vector<TXMLVector3>& List) {
  std::string out;
  out.reserve(List.size() * 24);
  for (const auto& v : List) {
    out += '"';
    for (std::size_t i = 0; i < 3; ++i) {
      if (i) out += ' ';
      AppendFloat(out, v[i]);
    }
    out += ";\";";
  }
  return out;
}

namespace {

// Sign, digits, optional fraction, optional exponent; at least one digit.
bool IsNumberText(std::string_view t) {
  std::size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

// Any number text, by the general parser.
template <typename T>
bool GeneralNumber(std::string_view t, T& out) {
  if (!IsNumberText(t)) return false;
  if (t[0] == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

template <typename T>
bool ParseNumber(std::string_view t, T& out) {
  std::string_view plain = t;
  const bool plus = !plain.empty() && plain[0] == '+';
  if (plus) plain.remove_prefix(1);
  if (!(plus && !plain.empty() && plain[0] == '-') && PlainDecimal(plain, out)) return true;
  return GeneralNumber(t, out);
}

// The end of a text for the readers: Char gives a NUL at the end, which is
// none of the characters they look for, so only a separator's test needs
// AtEnd (a NUL inside a view is a character like any other).
struct TNulEnded {
  char Char(const char* q) const { return *q; }
  bool AtEnd(const char* q) const { return *q == '\0'; }
};
struct TViewEnded {
  const char* end;
  char Char(const char* q) const { return q == end ? '\0' : *q; }
  bool AtEnd(const char* q) const { return q == end; }
};

// "-12.375", "-4.371139E-8": a number read where it stands as its digits,
// one whole number m below 2^53, and a power of ten of at most 22 either
// way. m is exact in a double and so is 10^k for k >= 0: m * 10^k is
// correctly rounded. 10^-k is not exact, so m * 10^-k is off by less than
// 2 units of a double's last place. Either way the rounding to a float is
// the one of the exact value unless the double lies within a few units of
// the middle between two floats (the products found so far lie within one
// unit of the exact value; four leave room). Those, and everything else,
// are left to the general parser, and p stays where it was. A value read
// is 0 or lies between 1E-22 and 2^53 * 1E22: a normal float.
template <class TText>
[[gnu::always_inline]] inline bool FloatAt(const char*& p, TText Text, float& out) {
  const char* i = p;
  const bool negative = Text.Char(i) == '-';
  if (Text.Char(i) == '-' || Text.Char(i) == '+') ++i;
  std::uint64_t m = 0;  // wraps beyond 19 digits, which are refused below
  const auto digits = [&] {
    const char* const from = i;
    for (unsigned d; (d = static_cast<unsigned char>(Text.Char(i)) - unsigned{'0'}) < 10; ++i) m = m * 10 + d;
    return static_cast<int>(i - from);
  };
  const int whole = digits();
  int scale = 0;
  if (Text.Char(i) == '.') {
    ++i;
    scale = digits();
  }
  if (whole + scale == 0 || whole + scale > 19) return false;
  int exponent = 0;
  if ((Text.Char(i) | 0x20) == 'e') {  // 'E' or 'e'
    ++i;
    const bool negativeExponent = Text.Char(i) == '-';
    if (Text.Char(i) == '-' || Text.Char(i) == '+') ++i;
    const char* const from = i;
    for (unsigned d; (d = static_cast<unsigned char>(Text.Char(i)) - unsigned{'0'}) < 10; ++i)
      if ((exponent = exponent * 10 + static_cast<int>(d)) > 1000) return false;
    if (i == from) return false;
    if (negativeExponent) exponent = -exponent;
  }
  const int power = exponent - scale;
  if (m >= std::uint64_t{1} << 53 || power < -22 || power > 22) return false;
  static constexpr double powers[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                      1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                                      1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                                      1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                      1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
  const double d = static_cast<double>(static_cast<std::int64_t>(m)) * powers[power + 22];
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // The 29 bits a float drops, against the half of its last place.
  constexpr std::uint64_t half = std::uint64_t{1} << 28, margin = 4;
  if ((bits & ((std::uint64_t{1} << 29) - 1)) - (half - margin) <= 2 * margin) return false;
  const auto f = static_cast<float>(d);
  out = negative ? -f : f;
  p = i;
  return true;
}

// One pass over the text: a number FloatAt takes is read where it stands;
// any other piece is cut out and read as XMLStrToFloatOrZero reads it (by
// the general parser). Pieces end at a blank or ";".
template <std::size_t N, class TText>
void ReadVector(const char* p, TText Text, std::array<float, N>& v) {
  v.fill(0);
  const auto separator = [](char c) { return c == ' ' || c == ';'; };
  for (std::size_t k = 0; k < N; ++k) {
    if (Text.AtEnd(p)) return;  // nothing after the last separator
    const char* const start = p;
    float f = 0;
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit < 10 && (Text.AtEnd(p + 1) || separator(p[1]))) {  // "0", "1": most of a transform's numbers
      f = static_cast<float>(digit);
      ++p;
    } else if (!FloatAt(p, Text, f) || !(Text.AtEnd(p) || separator(*p))) {
      p = start;
      while (!Text.AtEnd(p) && !separator(*p)) ++p;
      if (!GeneralNumber(std::string_view(start, static_cast<std::size_t>(p - start)), f)) f = 0;
    }
    v[k] = f;
    if (Text.AtEnd(p)) return;
    ++p;
  }
}

template <std::size_t N>
void ReadVector(std::string_view text, std::array<float, N>& v) {
  ReadVector(text.data(), TViewEnded{text.data() + text.size()}, v);
}

template <std::size_t N>
void ReadVector(const char* text, std::array<float, N>& v) {
  ReadVector(text, TNulEnded{}, v);
}

}  // namespace

float XMLStrToFloatOrZero(std::string_view Text) {
  float f = 0;
  return ParseNumber(Text, f) ? f : 0.0f;
}

void XMLStrToVector3(std::string_view Text, TXMLVector3& V) { ReadVector(Text, V); }
void XMLStrToVector4(std::string_view Text, TXMLVector4& V) { ReadVector(Text, V); }
void XMLStrToVector3(const char* Text, TXMLVector3& V) { ReadVector(Text, V); }
void XMLStrToVector4(const char* Text, TXMLVector4& V) { ReadVector(Text, V); }

int XMLStrToInt(std::string_view Text) {
  std::string_view t = Text;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  int v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || (t[0] == '-' && t.size() == 1))
    throw EConvertError("'" + std::string(Text) + "' ist kein gültiger Integerwert");
  return v;
}

double XMLStrToFloat(std::string_view Text) {
  double v = 0;
  if (!ParseNumber(Text, v)) throw EConvertError("'" + std::string(Text) + "' ist kein gültiger Gleitkommawert");
  return v;
}

void XMLStrToIntList(std::string_view Text, std::vector<int>& List) {
  List.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= Text.size(); ++i) {
    const bool end = i == Text.size();
    if (end || Text[i] == ' ' || Text[i] == ';') {
      if (end && i == start) break;  // nothing after the last blank
      List.push_back(XMLStrToInt(Text.substr(start, i - start)));
      if (!end && Text[i] == ';') break;
      start = i + 1;
    }
  }
}

void XMLStrToVectorList(std::string_view Text, std::vector<TXMLVector3>& List) {
  List.clear();
  std::vector<std::string> pieces;
  ExtractStringsUnquoted(";", "", Text, pieces);
  List.reserve(pieces.size());
  for (const auto& p : pieces) {
    TXMLVector3 v;
    XMLStrToVector3(p, v);
    List.push_back(v);
  }
}

std::string StreamToXMLStr(TMemoryStream& Stream) { return Base64Encode(ReadRest(Stream)); }

std::unique_ptr<TMemoryStream> XMLStrToStream(std::string_view Text) {
  return std::make_unique<TMemoryStream>(Base64Decode(Text));
}

}  // namespace kelmoria
