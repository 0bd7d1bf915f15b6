/*
 * Reduces phone numbers to one comparable form. Normalize does the work; the other two methods
 * remove an outside-line prefix before it or add one after it.
 */
#include "UnitNormalizePhoneNumber.h"

namespace kelmoria {

namespace {
void RemoveAll(std::string& s, const std::string& what) {
  for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
}
}  // namespace

std::string TNormalizePhoneNumber::Normalize(const std::string& number) const {
  size_t b = 0, e = number.size();
  while (b < e && static_cast<unsigned char>(number[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(number[e - 1]) <= ' ') --e;
  if (b == e) return {};
  std::string s = number.substr(b, e - b);
  // "(0)" must go before the single brackets, or its zero would stay: "+49 (0)30 12345" gives
  // "+493012345".
  for (const char* sep : {" ", "/", "-", "(0)", "(", ")"}) RemoveAll(s, sep);
  std::string out;
  for (char c : s) out += c == '+' ? std::string("00") : std::string(1, c);
  if (out.rfind("00", 0) != 0) {
    // A national number loses its leading zero: "030/12345" becomes "00493012345".
    if (!out.empty() && out[0] == '0') out.erase(0, 1);
    out = CountryPrefix + out;
  }
  return out;
}

std::string TNormalizePhoneNumber::NormalizeWithPrefix(const std::string& number) const {
  // Unstripped, an incoming "003012345" would pass as international.
  if (!PrefixToStrip.empty() && number.rfind(PrefixToStrip, 0) == 0) return Normalize(number.substr(PrefixToStrip.size()));
  return Normalize(number);
}

std::string TNormalizePhoneNumber::NormalizeForDialing(const std::string& number) const {
  std::string n = Normalize(number);
  return n.empty() ? n : PrefixToDial + n;
}

}  // namespace kelmoria
