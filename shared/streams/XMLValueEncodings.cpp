#include "XMLValueEncodings.h"

#include "UnitBase64.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "zqUtils.h"

namespace kelmoria {

namespace {
// Appends the general-format text of Value (see FloatToGeneralStr).
void AppendFloat(std::string& out, double Value, int LowestFixedExponent = -4) {
  if (std::isnan(Value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(Value)) {
    out += Value < 0 ? "-INF" : "INF";
    return;
  }
  if (Value == 0) {
    out += '0';
    return;
  }
  // Rounded to 7 significant digits first; the notation follows the
  // rounded value (9999999.6 becomes 1E7).
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, 6).ptr;
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[7];
  digits[0] = p[0];
  for (int i = 0; i < 6; ++i) digits[i + 1] = p[2 + i];
  int nd = 7;
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  const char* e = p + 8;  // d.dddddd then 'e'
  int exponent = 0;
  const bool negExp = e[1] == '-';
  for (const char* q = e + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
  if (negExp) exponent = -exponent;

  if (exponent >= LowestFixedExponent && exponent < 7) {
    if (exponent >= 0) {
      const int intLen = exponent + 1;
      if (nd <= intLen) {
        out.append(digits, static_cast<std::size_t>(nd));
        out.append(static_cast<std::size_t>(intLen - nd), '0');
      } else {
        out.append(digits, static_cast<std::size_t>(intLen));
        out += '.';
        out.append(digits + intLen, static_cast<std::size_t>(nd - intLen));
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(nd));
    }
  } else {
    out += digits[0];
    if (nd > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(nd - 1));
    }
    out += 'E';
    out += std::to_string(exponent);
  }
}

template <std::size_t N>
std::string VectorText(const std::array<float, N>& v) {
  std::string out;
  out.reserve(N * 12);
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ' ';
    AppendFloat(out, v[i]);
  }
  out += ';';
  return out;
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

template <typename T>
bool ParseNumber(std::string_view t, T& out) {
  if (!IsNumberText(t)) return false;
  if (t[0] == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

template <std::size_t N>
void ReadVector(std::string_view text, std::array<float, N>& v) {
  std::size_t start = 0, k = 0;
  v.fill(0);
  for (std::size_t i = 0; i <= text.size() && k < N; ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == ';') {
      if (i == text.size() && i == start) break;
      v[k++] = XMLStrToFloatOrZero(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

}  // namespace

float XMLStrToFloatOrZero(std::string_view Text) {
  float f = 0;
  return ParseNumber(Text, f) ? f : 0.0f;
}

void XMLStrToVector3(std::string_view Text, TXMLVector3& V) { ReadVector(Text, V); }
void XMLStrToVector4(std::string_view Text, TXMLVector4& V) { ReadVector(Text, V); }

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
