/*
 * Supplies the point and matrix arithmetic of the DXF model and turns numbers and texts into their
 * file form and back. Matrices start from the identity, get their rows filled for row vectors, and
 * are chained by CombineMatrices before TransformPoint3D applies them. The number texts begin with
 * the rounded digits and exponent that Scientific extracts, then lay them out in their own
 * notation. The two text converters mirror one another around cp1252 and the \U+XXXX escapes.
 * Nothing here keeps state between calls, so the order of calls is free.
 */
#include "DXF_Utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "TextCodec.h"

namespace kelmoria {

Point3D MakePoint3D(double x, double y, double z) { return {x, y, z}; }

// Exact comparison without a tolerance: points that differ by a rounding error are different, and
// a point with a NaN does not even equal itself.
bool SamePoint3D(const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Point3D SubtractPoint3D(const Point3D& a, const Point3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Point3D AddPoint3D(const Point3D& a, const Point3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Point3D NormalizePoint3D(const Point3D& v) {
  // scaled first, so vectors of huge components do not overflow to inf
  const double big = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  // Dividing by a zero length would give NaN.
  if (big == 0 || !std::isfinite(big)) return v;
  // With (3e200, 4e200, 0) the plain squares would overflow; scaled to (0.75, 1, 0) the length is
  // 1.25 and the result (0.6, 0.8, 0).
  const Point3D s{v.x / big, v.y / big, v.z / big};
  const double len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  return {s.x / len, s.y / len, s.z / len};
}

// z is ignored: distances are measured in the plan view. Comparing squares spares callers the
// root.
double DistanceSquared2D(const Point3D& a, const Point3D& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double Distance2D(const Point3D& a, const Point3D& b) { return std::sqrt(DistanceSquared2D(a, b)); }

Point3D CrossProduct3D(const Point3D& a, const Point3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Matrix IdentityMatrix() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

// With row vectors this gives x' = x*c + y*s and y' = y*c - x*s, a clockwise turn for (cos, sin).
// A caller that wants a counter-clockwise turn passes -sin, as Insert_::SetExtrusion does.
Matrix ZRotationMatrix(double c, double s) {
  Matrix r = IdentityMatrix();
  r.m[0][0] = c;
  r.m[1][1] = c;
  r.m[0][1] = -s;
  r.m[1][0] = s;
  return r;
}

Matrix ScaleMatrix(const Point3D& v) {
  Matrix r = IdentityMatrix();
  r.m[0][0] = v.x;
  r.m[1][1] = v.y;
  r.m[2][2] = v.z;
  return r;
}

Matrix TranslationMatrix(const Point3D& v) {
  Matrix r = IdentityMatrix();
  r.m[3][0] = v.x;
  r.m[3][1] = v.y;
  r.m[3][2] = v.z;
  return r;
}

// The axes become the rows, so (1, 0, 0) maps to a, (0, 1, 0) to b and (0, 0, 1) to c: the matrix
// leads from the local frame to the outer one.
Matrix AxesMatrix(const Point3D& a, const Point3D& b, const Point3D& c) {
  Matrix r = IdentityMatrix();
  const Point3D rows[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = rows[i].x;
    r.m[i][1] = rows[i].y;
    r.m[i][2] = rows[i].z;
  }
  return r;
}

Matrix MultiplyMatrices(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

std::optional<Matrix> CombineMatrices(const Matrix* a, const Matrix* b) {
  if (!a && !b) return std::nullopt;
  if (!b) return *a;
  if (!a) return *b;
  return MultiplyMatrices(*a, *b);
}

// The point counts as (x, y, z, 1). The fourth column is not evaluated, which holds as long as it
// stays (0, 0, 0, 1), as in the matrices built above and their products.
Point3D TransformPoint3D(const Matrix& m, const Point3D& p) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Point3D TransformPoint3D(const Matrix* m, const Point3D& p) { return m ? TransformPoint3D(*m, p) : p; }

void MaxPoint3D(Point3D& a, const Point3D& b) {
  if (b.x > a.x) a.x = b.x;
  if (b.y > a.y) a.y = b.y;
  if (b.z > a.z) a.z = b.z;
}

void MinPoint3D(Point3D& a, const Point3D& b) {
  if (b.x < a.x) a.x = b.x;
  if (b.y < a.y) a.y = b.y;
  if (b.z < a.z) a.z = b.z;
}

double MinValue(double a, double b) { return a < b ? a : b; }

// The new matrix is filled with zeros, not with the identity; the caller has to set its elements.
pMatrix NewMatrix() { return std::make_unique<Matrix>(); }

void FreeMatrix(pMatrix& m) { m.reset(); }

namespace {

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Mantissa digits (without point) and decimal exponent of x in scientific
// form with the given number of digits after the point.
struct TSci {
  bool negative;
  std::string digits;
  int exponent;
};

TSci Scientific(double x, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision);
  std::string s(buf, res.ptr);
  TSci r{false, {}, 0};
  std::size_t i = 0;
  if (s[i] == '-') {
    r.negative = true;
    ++i;
  }
  const std::size_t e = s.find('e');
  for (; i < e; ++i)
    if (s[i] != '.') r.digits += s[i];
  r.exponent = std::atoi(s.c_str() + e + 1);
  return r;
}

bool AllZeroDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c < '1' || c > '9'; });
}

}  // namespace

std::string FloatToDXFText(double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  const TSci sci = Scientific(x, 6);
  if (sci.exponent >= 7) {
    // 1.234568E+08
    std::string r = sci.negative ? "-" : "";
    r += sci.digits[0];
    r += '.';
    r += sci.digits.substr(1);
    r += sci.exponent < 0 ? "E-" : "E+";
    const int e = std::abs(sci.exponent);
    if (e < 10) r += '0';
    r += std::to_string(e);
    return r;
  }
  std::string r;
  // 1234.56789 has digits "1234568" and exponent 3: four digits go before the point, "568" after
  // it, and one zero is padded.
  if (sci.exponent >= 3) {
    // 7 significant digits leave at most 3 decimals: pad to 4
    const int intDigits = sci.exponent + 1;
    r = sci.negative ? "-" : "";
    r += sci.digits.substr(0, intDigits);
    r += '.';
    r += sci.digits.substr(intDigits);
    while (r.size() - r.find('.') - 1 < 4) r += '0';
    return r;
  }
  char buf[64];
  // Below 1000 four decimals need no more than seven significant digits, so plain fixed notation
  // is enough.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
  r.assign(buf, res.ptr);
  // A tiny negative such as -0.00001 rounds to "-0.0000"; the sign is dropped.
  if (r[0] == '-' && AllZeroDigits(r)) r.erase(0, 1);
  return r;
}

std::string Point3DToText(const Point3D& p) {
  return "(" + FloatToDXFText(p.x) + ", " + FloatToDXFText(p.y) + ", " + FloatToDXFText(p.z) + ")";
}

std::string FloatToGeneralText(double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  if (x == 0) return "0";
  TSci sci = Scientific(x, 14);
  while (sci.digits.size() > 1 && sci.digits.back() == '0') sci.digits.pop_back();
  std::string r = sci.negative ? "-" : "";
  const int e = sci.exponent;
  const int n = static_cast<int>(sci.digits.size());
  if (e < -5 || e >= 15) {
    r += sci.digits[0];
    if (n > 1) r += "." + sci.digits.substr(1);
    r += "E" + std::to_string(e);
    return r;
  }
  // Three layouts by the place of the point: 0.05 has digits "5" and exponent -2 and needs one
  // zero after "0."; 1500 has "15" and 3 and gets two zeros appended; 12.5 has "125" and 1 and is
  // split after two digits.
  if (e < 0) {
    r += "0." + std::string(-e - 1, '0') + sci.digits;
  } else if (n <= e + 1) {
    r += sci.digits + std::string(e + 1 - n, '0');
  } else {
    r += sci.digits.substr(0, e + 1) + "." + sci.digits.substr(e + 1);
  }
  return r;
}

std::string FloatToDefaultRealText(double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  const TSci sci = Scientific(x, 14);
  std::string r = sci.negative ? "-" : " ";
  r += sci.digits[0];
  r += '.';
  r += sci.digits.substr(1);
  r += sci.exponent < 0 ? "E-" : "E+";
  std::string e = std::to_string(std::abs(sci.exponent));
  // The exponent is padded to four digits, so 2.5 becomes " 2.50000000000000E+0000".
  r += std::string(e.size() < 4 ? 4 - e.size() : 0, '0') + e;
  return r;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of "\U+XXXX" at pos, or -1 when none stands there.
long EscapeAt(std::string_view s, std::size_t pos) {
  // The length test comes first, so the indexing that follows stays inside the text.
  if (pos + 7 > s.size() || s[pos] != '\\' || s[pos + 1] != 'U' || s[pos + 2] != '+') return -1;
  long v = 0;
  for (std::size_t k = 3; k < 7; ++k) {
    const int d = HexDigit(s[pos + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// A backslash counts as not plain because it may start an escape.
bool IsPlainAscii(std::string_view s) {
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0x80) != 0 || c == '\\') return false;
  return true;
}

}  // namespace

std::string DXFTextToUtf8(std::string_view raw, TDXFTextEncoding encoding) {
  if (IsPlainAscii(raw)) return std::string(raw);
  // For an undeclared file the choice is made once for the whole text, not byte by byte.
  const bool utf8 = encoding == TDXFTextEncoding::Utf8 || (encoding == TDXFTextEncoding::Undeclared && IsValidUtf8(raw));
  std::string out;
  out.reserve(raw.size() + raw.size() / 4);
  for (std::size_t i = 0; i < raw.size();) {
    long cp = EscapeAt(raw, i);
    if (cp >= 0) {
      i += 7;
      // a pair of surrogates stands for one character beyond U+FFFF
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        // The second escape is consumed only when it is a low surrogate; otherwise it is read on
        // the next turn. D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        const long low = EscapeAt(raw, i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 7;
        }
      }
      AppendUtf8(out, static_cast<char32_t>(cp));
      continue;
    }
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80) {
      out += raw[i++];
      continue;
    }
    // For cp1252 an invalid character of length 1 is made up, which leads to the single-byte
    // branch below.
    const TUtf8Char c = utf8 ? DecodeUtf8(raw, i) : TUtf8Char{0, 1, false};
    if (c.valid) {
      out.append(raw.substr(i, c.length));
      i += c.length;
    } else {
      // a stray byte in a UTF-8 file is read as cp1252 rather than lost
      AppendUtf8(out, Cp1252ToCodePoint(b));
      ++i;
    }
  }
  return out;
}

std::string Utf8ToDXFText(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0x80) != 0) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  const auto escape = [&out](char32_t cp) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const TUtf8Char c = DecodeUtf8(utf8, i);
    i += c.length;
    if (!c.valid) {
      out += static_cast<char>(c.value);
      continue;
    }
    const int byte = CodePointToCp1252(c.value);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else if (c.value > 0xFFFF) {
      // The reverse of the pairing in DXFTextToUtf8: 0x1F600 leaves 0xF600, whose upper ten bits
      // give D83D and lower ten DE00.
      const char32_t v = c.value - 0x10000;
      escape(0xD800 + (v >> 10));
      escape(0xDC00 + (v & 0x3FF));
    } else {
      escape(c.value);
    }
  }
  return out;
}

}  // namespace kelmoria
