#pragma once
// Brings typed and incoming phone numbers into one form: digits only,
// starting with "00" and the country code.

#include <string>

namespace kelmoria {

class TNormalizePhoneNumber {
 public:
  std::string CountryPrefix = "0049";  // own country, international form
  std::string PrefixToStrip = "0";     // outside-line prefix of incoming numbers
  std::string PrefixToDial = "0";      // outside-line prefix for dialling

  std::string Normalize(const std::string& number) const;
  std::string NormalizeWithPrefix(const std::string& number) const;
  std::string NormalizeForDialing(const std::string& number) const;
};

}  // namespace kelmoria
