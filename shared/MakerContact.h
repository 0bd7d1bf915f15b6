#pragma once
// The maker's service mail and web address that the information dialogs
// show: installation settings (machine hive, Kelmoria5 key) with defaults.

#include <string>

#include "UnitConfig.h"

namespace kelmoria {

inline constexpr const char* kRegServiceMail = "SERVICE_MAIL";
inline constexpr const char* kRegWebseite = "WEBSEITE";
inline constexpr const char* kDefaultServiceMail = "service@tarvik.de";
inline constexpr const char* kDefaultWebseite = "https://www.tarvik.de";

inline std::string ServiceMail() {
  const std::string v = TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, kRegServiceMail);
  return v.empty() ? kDefaultServiceMail : v;
}

inline std::string Webseite() {
  const std::string v = TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, kRegWebseite);
  return v.empty() ? kDefaultWebseite : v;
}

}  // namespace kelmoria
