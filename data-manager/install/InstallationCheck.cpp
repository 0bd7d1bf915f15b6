#include "InstallationCheck.h"

#include <filesystem>
#include <system_error>

#include "ManufacturerList.h"
#include "UnitConfig.h"

namespace kelmoria::datamanager {

namespace {
bool IsFolder(const std::string& aPath) {
  std::error_code ec;
  return !aPath.empty() && std::filesystem::is_directory(aPath, ec);
}
}  // namespace

bool InstallationIntakt(const std::string& aDatenPfad, const std::string& aProgrammPfad, bool aEchoOk) {
  return IsFolder(aDatenPfad) && IsFolder(aProgrammPfad) && aEchoOk;
}

std::string DatenordnerUebernehmen(const std::string& aGewaehlt) {
  if (aGewaehlt.empty()) return {};
  std::error_code mk;
  for (const char* kind : {kFosFolder, kOcdFolder})
    std::filesystem::create_directories(std::filesystem::path(aGewaehlt) / kind, mk);
  if (!IsFolder(aGewaehlt)) return {};
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", aGewaehlt);
  return aGewaehlt;
}

}  // namespace kelmoria::datamanager
