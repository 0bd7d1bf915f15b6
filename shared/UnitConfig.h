#pragma once
// The one settings object of every program: where program, data and
// databases lie, last tenant and user, the user's preferences and the facts
// of the current run. Persistent values live in the registry store and are
// read and written at every access; almost nothing is kept in memory.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace kelmoria {

// A string that keeps at most N characters (code points): longer values
// are cut when assigned, as the fixed-length strings of the original were.
template <size_t N>
class TBoundedString {
 public:
  TBoundedString() = default;
  TBoundedString(std::string_view s) { Assign(s); }
  TBoundedString(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); }
  TBoundedString& operator=(std::string_view s) { Assign(s); return *this; }
  TBoundedString& operator=(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); return *this; }
  TBoundedString& operator=(const std::string& s) { Assign(s); return *this; }
  const std::string& str() const { return value_; }
  operator const std::string&() const { return value_; }
  bool empty() const { return value_.empty(); }
  void clear() { value_.clear(); }
  bool operator==(const TBoundedString&) const = default;
  friend bool operator==(const TBoundedString& a, std::string_view b) { return a.value_ == b; }
  static constexpr size_t MaxLength = N;

 private:
  void Assign(std::string_view s) {
    size_t chars = 0, i = 0;
    while (i < s.size() && chars < N) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      i += len;
      ++chars;
    }
    value_.assign(s.substr(0, std::min(i, s.size())));
  }
  std::string value_;
};

// Key of every record of the tenant database.
using TUID = TBoundedString<30>;

// Address type of the sales data, stored as ADR_TYP.
enum TAdresstyp : int { adMandant = 0, adLieferant = 1, adKunde = 2, adInteressent = 3 };

// The logged-in user's rights on addresses, articles, projects and texts.
struct T_RechteRecord {
  bool ADR_LESEN = false, ADR_SCHREIBEN = false, ADR_LOESCHEN = false, ADR_CONTROL = false;
  bool ART_LESEN = false, ART_SCHREIBEN = false, ART_LOESCHEN = false, ART_CONTROL = false;
  bool PROJ_LESEN = false, PROJ_SCHREIBEN = false, PROJ_LOESCHEN = false, PROJ_CONTROL = false;
  bool TXT_LESEN = false, TXT_SCHREIBEN = false, TXT_LOESCHEN = false, TXT_CONTROL = false;
  bool operator==(const T_RechteRecord&) const = default;
};

struct TLanguageConfig {
  const char* Code;
  const char* EditMaskTel;
  const char* Land;
};
extern const std::array<TLanguageConfig, 2> LanguageTable;

// Shell folder identifiers callers pass to GetSpecialFolderPath.
enum : int {
  CSIDL_DESKTOP = 0x0000,
  CSIDL_PERSONAL = 0x0005,
  CSIDL_MYMUSIC = 0x000d,
  CSIDL_MYVIDEO = 0x000e,
  CSIDL_APPDATA = 0x001a,
  CSIDL_LOCAL_APPDATA = 0x001c,
  CSIDL_MYPICTURES = 0x0027,
  CSIDL_PROFILE = 0x0028,
};

// Show-window code of ExecuteFileAndWait; there is no show state for a
// started program on this platform, the value is accepted for callers.
constexpr uint32_t SW_SHOWNORMAL = 1;

// Display length units per metre: 1000 for millimetres, 39.370079 for inches.
extern float LengthUnitFactor;

// Registry key paths, from the root of their hive.
inline constexpr const char* kKeyKelmoria5 = "\\Software\\Tarvik\\Kelmoria5";
inline constexpr const char* kKeyKelmoria4 = "\\Software\\Tarvik\\Kelmoria4";
inline constexpr const char* kKeyUserSettings = "\\Software\\Tarvik\\Kelmoria5\\UserSettings";
inline constexpr const char* kKeyPlanung = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\Planung";
inline constexpr const char* kKeyRecentFiles = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\RecentFiles";
inline constexpr const char* kKeyArtivon = "\\Software\\Tarvik\\Kelmoria5\\Artivon";
inline constexpr const char* kKeyArtivonSearch = "\\Software\\Tarvik\\Kelmoria5\\Artivon\\Search\\";
inline constexpr const char* kKeyWindowMetrics = "\\Control Panel\\Desktop\\WindowMetrics";

// Program files beside the installation (no ".exe" on this platform).
inline constexpr const char* kSetupUserProgram = "SetupUser";
inline constexpr const char* kLiveSupportProgram = "AnyDesk_Kelmoria_Client";

class TqvoConfig {
 public:
  using THive = registry::THive;

  TqvoConfig();

  // Machine-wide values (read only).
  std::string LightDB() const;
  std::string MandantDBLokal() const;
  std::string MandantDBServer() const;
  std::string ProgrammPfad() const;
  std::string DatenPfad();
  int32_t VersionFromReg() const;
  int32_t SetupCounterGlobal() const;
  std::string DefaultqvoFile() const;

  // Per-user values.
  std::string LastMandant() const;
  void SetLastMandant(const std::string& v);
  std::string LastUser() const;
  void SetLastUser(const std::string& v);
  int32_t SetupCounterLokal() const;

  bool ShowErloes() const;
  void SetShowErloes(bool v);
  bool ShowInfoAfterAdrEdit() const;
  void SetShowInfoAfterAdrEdit(bool v);
  bool ShowPreise() const;
  void SetShowPreise(bool v);
  bool InsertModus() const;
  void SetInsertModus(bool v);
  // Day counts since 30 December 1899; 0 = never.
  double DateLastShowNewsletterAbo() const;
  void SetDateLastShowNewsletterAbo(double v);
  double DateLastShowWebsite() const;
  void SetDateLastShowWebsite(double v);
  bool CadopusInternetAllowed() const;
  void SetCadopusInternetAllowed(bool v);
  bool CadopusAskAgain() const;
  void SetCadopusAskAgain(bool v);

  // Folders.
  std::string UserPfad() const;
  std::string GetDefaultBlockPfad() const;
  std::string GetDefaultPlanungsPfad() const;
  std::string GetDefaultFotoPfad() const;
  std::string GetDefaultTexturPfad() const;
  std::string ReportPfad() const;
  std::string DebugOutPutPath() const;
  std::string ArtivonUserPropertieDefaultFileName() const;
  std::string BlockPfad() const;
  void SetBlockPfad(const std::string& v);
  std::string PlanungenPfad() const;
  void SetPlanungenPfad(const std::string& v);
  std::string TexturPfad() const;
  void SetTexturPfad(const std::string& v);
  std::string ImportPfad() const;
  void SetImportPfad(const std::string& v);
  const std::string& TempPlanungsDir() const { return FTempPlanungsDir; }
  void SetTempPlanungsDir(const std::string& v) { FTempPlanungsDir = v; }
  const std::string& TempBlockDir() const { return FTempBlockDir; }
  void SetTempBlockDir(const std::string& v) { FTempBlockDir = v; }

  // Other read-only properties.
  // Background of required input fields: blue, as a Windows colour value
  // (bytes blue-green-red).
  static constexpr uint32_t FarbePflichtfelder = 0xFF0000;
  double ScreenScale();
  std::string EditMaskTel() const;
  std::string Land() const;
  bool UseInch() const { return FUseInch; }
  void SetUseInch(bool v);

  // Recent files, colours, grid switches, configurator memory.
  void GetRecentFiles(std::vector<std::string>& Dateien) const;
  void AddRecentFile(const std::string& DateiName);
  std::string GetCustomColors() const;
  void SetCustomColors(const std::string& Colors);
  void LoadModellerSettings(bool& Raster, bool& RasterAktiv) const;
  void SaveModellerSettings(bool Raster, bool RasterAktiv);
  void LoadE_EditorSettings(bool& Raster, bool& RasterAktiv) const;
  void SaveE_EditorSettings(bool Raster, bool RasterAktiv);
  bool GetArtivonGotoLastPath() const;
  void SetArtivonGotoLastPath(bool aValue);
  std::string GetArtivonLastSelectedPath() const;
  void SetArtivonLastSelectedPath(const std::string& aNamePath);
  std::string GetArtivonSearchHistory(const std::string& aNamePath, const std::string& aSerieID) const;
  // Unlike the other writes, a failure here raises.
  void SetArtivonSearchHistory(const std::string& aNamePath, const std::string& aSerieID,
                               const std::string& aHistory);

  // Processes and folders.
  void BenutzerSetupAusführen();
  bool LiveSupportExeExists() const;
  void LiveSupportStarten() const;
  static bool ExecuteFileAndWait(const std::string& FileName, const std::string& Params,
                                 const std::string& DefaultDir, uint32_t ShowCmd);
  static std::string GetSpecialFolderPath(int CSIDL);
  static std::string GetTempDir();

  // Facts of the current run, written by the parts that own them.
  TBoundedString<15> AktUser;
  std::string AktMandant;
  T_RechteRecord AktRechte;
  TUID AktKontaktIDVomAngemeldetenBenutzer;
  bool ForceSalesLight = false;
  std::string OpenFile;
  bool FirstArtivonStart = true;

  // Registry routines: reads give the type's empty value (or the default)
  // when key or value is missing and raise on a value of another type;
  // writes create the key and are lost silently (logged) on failure.
  static std::string ReadRegString(THive hive, const std::string& key, const std::string& name);
  static int32_t ReadRegInteger(THive hive, const std::string& key, const std::string& name);
  static double ReadRegDate(THive hive, const std::string& key, const std::string& name);
  static bool ReadRegBool(THive hive, const std::string& key, const std::string& name, bool def);
  static void WriteRegString(THive hive, const std::string& key, const std::string& name, const std::string& v);
  static void WriteRegInteger(THive hive, const std::string& key, const std::string& name, int32_t v);
  static void WriteRegBool(THive hive, const std::string& key, const std::string& name, bool v);
  static void WriteRegDate(THive hive, const std::string& key, const std::string& name, double v);
  static int32_t GetAppliedDPI();

 private:
  std::string MyDocuments() const;

  bool FUseInch = false;
  std::string FUseLanguage = "de";
  std::string FDatenPfad;
  std::string FTempPlanungsDir;
  std::string FTempBlockDir;
  double FScreenScale = 0;
};

// ---- settings stored with another type ----------------------------------
// Reading such a setting raises registry::ERegistryTypeError; each step of
// a program's start catches it, tells the user which file, key and value
// it is, and either goes on with the default or ends the start.
enum class TWrongSettingOutcome { UseDefault, EndProgram };
std::string WrongSettingMessage(const registry::ERegistryTypeError& e, TWrongSettingOutcome outcome);

// Where messages about settings go: a program with windows shows them
// (SharedSlots().SettingMessage); without a handler they are only logged.
using TSettingMessageHandler = std::function<void(const std::string& message)>;
void ReportSettingMessage(const std::string& message);

// read(), or makeDefault() after reporting a setting of another type.
template <typename Read, typename MakeDefault>
auto ReadSettingOr(Read&& read, MakeDefault&& makeDefault) -> decltype(read()) {
  try {
    return read();
  } catch (const registry::ERegistryTypeError& e) {
    ReportSettingMessage(WrongSettingMessage(e, TWrongSettingOutcome::UseDefault));
    return makeDefault();
  }
}

// The process's one instance, created by InitUnitConfig before any window
// or data module and freed by FinalizeUnitConfig at the end.
extern TqvoConfig* qvoConfig;

// Unit start-up of a program: translation first (so the message table is
// built in the chosen language), then the settings object and the table.
void InitUnitConfig(const std::string& localeDir);
// The settings store's own messages in the user's language; part of
// InitUnitConfig, which the libraries without a wiring of their own call too.
void RegisterSettingsStoreTranslation();
void FinalizeUnitConfig();

// Creates a folder with its missing parents; failures are not reported.
void ForceDirectories(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace kelmoria
