// Preferences that are more than one value: recent files, colours, grid
// switches and the configurator's navigation memory.
#include "UnitConfig.h"

namespace kelmoria {

using registry::ERegistryException;
using registry::TRegAccess;
using registry::TRegistry;
using THive = registry::THive;

namespace {
constexpr int kMaxRecentFiles = 20;
}

void TqvoConfig::GetRecentFiles(std::vector<std::string>& Dateien) const {
  Dateien.clear();
  for (int n = 1; n <= kMaxRecentFiles; ++n) {
    std::string f = ReadRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File" + std::to_string(n));
    if (!f.empty() && FileExists(f)) Dateien.push_back(f);
  }
}

void TqvoConfig::AddRecentFile(const std::string& DateiName) {
  std::vector<std::string> list;
  GetRecentFiles(list);
  for (const auto& f : list)
    if (f == DateiName) return;  // keeps its place, case-sensitive
  WriteRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File1", DateiName);
  for (size_t i = 0; i < list.size() && i < size_t(kMaxRecentFiles); ++i)
    WriteRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File" + std::to_string(i + 2), list[i]);
}

std::string TqvoConfig::GetCustomColors() const { return ReadRegString(THive::HKEY_CURRENT_USER, kKeyPlanung, "Custom Colors"); }
void TqvoConfig::SetCustomColors(const std::string& Colors) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyPlanung, "Custom Colors", Colors); }

void TqvoConfig::LoadModellerSettings(bool& Raster, bool& RasterAktiv) const {
  Raster = ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Modeller Raster", true);
  RasterAktiv = ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Modeller Raster aktiv", true);
}

void TqvoConfig::SaveModellerSettings(bool Raster, bool RasterAktiv) {
  WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Modeller Raster", Raster);
  WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Modeller Raster aktiv", RasterAktiv);
}

void TqvoConfig::LoadE_EditorSettings(bool& Raster, bool& RasterAktiv) const {
  Raster = ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "E_Editor Raster", true);
  RasterAktiv = ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "E_Editor Raster aktiv", true);
}

void TqvoConfig::SaveE_EditorSettings(bool Raster, bool RasterAktiv) {
  WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "E_Editor Raster", Raster);
  WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "E_Editor Raster aktiv", RasterAktiv);
}

bool TqvoConfig::GetArtivonGotoLastPath() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyArtivon, "GoToPath", true); }
void TqvoConfig::SetArtivonGotoLastPath(bool aValue) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyArtivon, "GoToPath", aValue); }
std::string TqvoConfig::GetArtivonLastSelectedPath() const { return ReadRegString(THive::HKEY_CURRENT_USER, kKeyArtivon, "Path"); }
void TqvoConfig::SetArtivonLastSelectedPath(const std::string& aNamePath) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyArtivon, "Path", aNamePath); }

std::string TqvoConfig::GetArtivonSearchHistory(const std::string& aNamePath, const std::string& aSerieID) const {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(THive::HKEY_CURRENT_USER);
  const std::string key = std::string(kKeyArtivonSearch) + aNamePath;
  if (reg.KeyExists(key) && reg.OpenKeyReadOnly(key)) return reg.ReadString(aSerieID);
  return {};
}

void TqvoConfig::SetArtivonSearchHistory(const std::string& aNamePath, const std::string& aSerieID,
                                         const std::string& aHistory) {
  TRegistry reg(TRegAccess::ReadWrite);
  reg.SetRootKey(THive::HKEY_CURRENT_USER);
  const std::string key = std::string(kKeyArtivonSearch) + aNamePath;
  if (!reg.OpenKey(key, true))
    throw ERegistryException("Registrierungsschlüssel \"" + key + "\" kann nicht geöffnet werden");
  reg.WriteString(aSerieID, aHistory);
}

}  // namespace kelmoria
