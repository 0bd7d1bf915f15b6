/*
 * Keeps the program's settings in a registry-style store and derives folders, screen scale and
 * language-dependent texts from them. Machine-wide values come from HKEY_LOCAL_MACHINE and
 * personal ones from HKEY_CURRENT_USER. Nearly all getters ask the store on each call, while the
 * data path and the screen scale are kept in the object once found. Reads let an exception from
 * the store reach the caller, whereas writes log it and go on. InitUnitConfig sets up translation
 * before it creates the global qvoConfig, and FinalizeUnitConfig deletes that object again.
 */
#include "UnitConfig.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "Translation.h"
#include "UnitMessages.h"

namespace fs = std::filesystem;

namespace kelmoria {

using registry::TRegAccess;
using registry::TRegistry;
using THive = registry::THive;

// EditMaskTel and Land search these rows by FUseLanguage. A new language needs a row here and a
// larger array size; a code without a row gives empty texts.
const std::array<TLanguageConfig, 2> LanguageTable = {{
    {"de", "", "Deutschland"},
    {"us", "\\(999\\)000-0000;0;_", "USA"},
}};

// Both possible values describe one metre, as 1000 millimetres or 39.370079 inches. SetUseInch
// switches between them, and because this is a global the change reaches every user of the factor
// at once.
float LengthUnitFactor = 1000.0f;
TqvoConfig* qvoConfig = nullptr;

// The error_code overloads keep file system errors from throwing. A folder that cannot be created
// is not reported, so a caller that depends on it has to check with DirectoryExists.
void ForceDirectories(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) fs::create_directories(path, ec);
}

// Anything that exists and is not a directory counts, not just regular files. If the existence
// query itself fails, the answer is false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// ---- registry routines -------------------------------------------------

std::string TqvoConfig::ReadRegString(THive hive, const std::string& key, const std::string& name) {
  // A missing key and a missing value both give the empty string, which the folder getters take as
  // the sign to use their default.
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(hive);
  if (reg.OpenKeyReadOnly(key) && reg.ValueExists(name)) return reg.ReadString(name);
  return {};
}

// A missing value cannot be told from a stored 0. ScreenScale relies on this and takes 0 as "no
// scaling known".
int32_t TqvoConfig::ReadRegInteger(THive hive, const std::string& key, const std::string& name) {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(hive);
  if (reg.OpenKeyReadOnly(key) && reg.ValueExists(name)) return reg.ReadInteger(name);
  return 0;
}

// Dates are held as floating-point numbers, written by WriteRegDate with WriteFloat. 0 means that
// no date has been stored yet.
double TqvoConfig::ReadRegDate(THive hive, const std::string& key, const std::string& name) {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(hive);
  if (reg.OpenKeyReadOnly(key) && reg.ValueExists(name)) return reg.ReadFloat(name);
  return 0;
}

// The caller supplies the default because it differs by setting: prices are shown until switched
// off, Erloes are hidden until switched on.
bool TqvoConfig::ReadRegBool(THive hive, const std::string& key, const std::string& name, bool def) {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(hive);
  if (reg.OpenKeyReadOnly(key) && reg.ValueExists(name)) return reg.ReadBool(name);
  return def;
}

namespace {
// The common frame of the four WriteReg methods: it opens the key and then hands the open registry
// to the callback, which does the typed write. The name passed here serves only the log text, so
// the callback must capture the same name itself.
template <typename Fn>
void WriteReg(THive hive, const std::string& key, const std::string& name, Fn write) {
  try {
    TRegistry reg(TRegAccess::ReadWrite);
    reg.SetRootKey(hive);
    // If the key does not open, the callback is not run and only the log shows that the value was
    // not stored.
    if (!reg.OpenKey(key, true)) {
      spdlog::warn("Einstellung \"{}\" in \"{}\" konnte nicht gespeichert werden", name, key);
      return;
    }
    write(reg);
  } catch (const std::exception& e) {
    // The settings contract: a failed write is lost, the caller goes on.
    spdlog::warn("Einstellung \"{}\" in \"{}\" konnte nicht gespeichert werden: {}", name, key, e.what());
  }
}
}  // namespace

void TqvoConfig::WriteRegString(THive hive, const std::string& key, const std::string& name, const std::string& v) {
  WriteReg(hive, key, name, [&](TRegistry& r) { r.WriteString(name, v); });
}

void TqvoConfig::WriteRegInteger(THive hive, const std::string& key, const std::string& name, int32_t v) {
  WriteReg(hive, key, name, [&](TRegistry& r) { r.WriteInteger(name, v); });
}

void TqvoConfig::WriteRegBool(THive hive, const std::string& key, const std::string& name, bool v) {
  WriteReg(hive, key, name, [&](TRegistry& r) { r.WriteBool(name, v); });
}

void TqvoConfig::WriteRegDate(THive hive, const std::string& key, const std::string& name, double v) {
  WriteReg(hive, key, name, [&](TRegistry& r) { r.WriteFloat(name, v); });
}

int32_t TqvoConfig::GetAppliedDPI() {
  return ReadRegInteger(THive::HKEY_CURRENT_USER, kKeyWindowMetrics, "AppliedDPI");
}

// ---- construction ------------------------------------------------------

TqvoConfig::TqvoConfig() {
  // Goes through the setter so that the global LengthUnitFactor agrees with FUseInch from the
  // start.
  SetUseInch(false);
  FUseLanguage = "de";
  AktUser.clear();
  AktMandant.clear();
  AktKontaktIDVomAngemeldetenBenutzer.clear();
  ForceSalesLight = false;
  FDatenPfad.clear();
  FScreenScale = 0;
  // a folder setting of another type must not stop the program's start
  FTempPlanungsDir = ReadSettingOr([this] { return PlanungenPfad(); }, [this] { return GetDefaultPlanungsPfad(); });
  // With no stored path, BlockPfad falls back to the default folder and creates it, so
  // constructing this object can already make directories on disk.
  FTempBlockDir = ReadSettingOr([this] { return BlockPfad(); }, [this] { return GetDefaultBlockPfad(); });
  FirstArtivonStart = true;
}

// ---- machine-wide values -----------------------------------------------

std::string TqvoConfig::LightDB() const { return ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LIGHT"); }
std::string TqvoConfig::MandantDBLokal() const { return ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL"); }
std::string TqvoConfig::MandantDBServer() const { return ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER"); }
std::string TqvoConfig::ProgrammPfad() const { return ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PROGRAMMDIR"); }
int32_t TqvoConfig::VersionFromReg() const { return ReadRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "VERSION"); }
int32_t TqvoConfig::SetupCounterGlobal() const { return ReadRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SETUPCOUNTER"); }

// Only a non-empty path is kept. While the value is missing each call asks the store again; once
// it is found, later changes in the store are not noticed by this object.
std::string TqvoConfig::DatenPfad() {
  if (FDatenPfad.empty()) FDatenPfad = ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad");
  return FDatenPfad;
}

// The folder is taken from the kKeyKelmoria4 key, not from the kKeyKelmoria5 key that ProgrammPfad
// reads.
std::string TqvoConfig::DefaultqvoFile() const {
  return ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria4, "ProgrammDir") + "/Default.qvx";
}

// ---- per-user values ---------------------------------------------------

std::string TqvoConfig::LastMandant() const { return ReadRegString(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "MANDANT"); }
// The setters return nothing about success. After a failed write LastMandant still gives the old
// value, since it reads the store and not a copy.
void TqvoConfig::SetLastMandant(const std::string& v) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "MANDANT", v); }
std::string TqvoConfig::LastUser() const { return ReadRegString(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "USER"); }
void TqvoConfig::SetLastUser(const std::string& v) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "USER", v); }
// Uses the same value name as SetupCounterGlobal but in the user's hive, so the two counters are
// independent.
int32_t TqvoConfig::SetupCounterLokal() const { return ReadRegInteger(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "SETUPCOUNTER"); }

bool TqvoConfig::ShowErloes() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Erloes", false); }
void TqvoConfig::SetShowErloes(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Erloes", v); }
bool TqvoConfig::ShowInfoAfterAdrEdit() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_adr_edit_info", true); }
void TqvoConfig::SetShowInfoAfterAdrEdit(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_adr_edit_info", v); }
bool TqvoConfig::ShowPreise() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Preise", true); }
void TqvoConfig::SetShowPreise(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Preise", v); }
bool TqvoConfig::InsertModus() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "insert_mode", false); }
void TqvoConfig::SetInsertModus(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyUserSettings, "insert_mode", v); }
double TqvoConfig::DateLastShowNewsletterAbo() const { return ReadRegDate(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_newsletter"); }
void TqvoConfig::SetDateLastShowNewsletterAbo(double v) { WriteRegDate(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_newsletter", v); }
double TqvoConfig::DateLastShowWebsite() const { return ReadRegDate(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_infoservice"); }
void TqvoConfig::SetDateLastShowWebsite(double v) { WriteRegDate(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_infoservice", v); }
bool TqvoConfig::CadopusInternetAllowed() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Cadopus Internetzugriffsrechte", true); }
void TqvoConfig::SetCadopusInternetAllowed(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Cadopus Internetzugriffsrechte", v); }
bool TqvoConfig::CadopusAskAgain() const { return ReadRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Cadopus Internetzugriffsrechte erneut nachfragen", true); }
void TqvoConfig::SetCadopusAskAgain(bool v) { WriteRegBool(THive::HKEY_CURRENT_USER, kKeyPlanung, "Cadopus Internetzugriffsrechte erneut nachfragen", v); }

// ---- folders -----------------------------------------------------------

std::string TqvoConfig::MyDocuments() const { return GetSpecialFolderPath(CSIDL_PERSONAL); }

namespace {
// Returns the path even when the folder could not be created, so that a getter can build, create
// and return it in one expression.
std::string Created(std::string path) {
  ForceDirectories(path);
  return path;
}
}  // namespace

// The base of the default folders below, which therefore make sure that it exists each time they
// are asked.
std::string TqvoConfig::UserPfad() const { return Created(MyDocuments() + "/Kelmoria5"); }
std::string TqvoConfig::GetDefaultBlockPfad() const { return Created(UserPfad() + "/Blöcke"); }
std::string TqvoConfig::GetDefaultPlanungsPfad() const { return Created(UserPfad() + "/Planungen"); }
// The result ends in a slash, unlike the other folders here, so a file name can be appended
// directly.
std::string TqvoConfig::GetDefaultFotoPfad() const { return Created(UserPfad() + "/Fotos/"); }
std::string TqvoConfig::GetDefaultTexturPfad() const { return UserPfad(); }
std::string TqvoConfig::ReportPfad() const { return Created(UserPfad() + "/Reports"); }
std::string TqvoConfig::DebugOutPutPath() const { return Created(UserPfad() + "/Debug"); }
std::string TqvoConfig::ArtivonUserPropertieDefaultFileName() const { return UserPfad() + "/defaults.qvom"; }

// A stored path is returned as it stands, whether or not the folder exists; only the default is
// created. PlanungenPfad follows the same rule.
std::string TqvoConfig::BlockPfad() const {
  std::string v = ReadRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Block");
  return v.empty() ? GetDefaultBlockPfad() : v;
}

// The temporary folder follows the new setting at once, and does so even if the write to the store
// failed.
void TqvoConfig::SetBlockPfad(const std::string& v) {
  WriteRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Block", v);
  FTempBlockDir = v;
}

std::string TqvoConfig::PlanungenPfad() const {
  std::string v = ReadRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Planungen");
  return v.empty() ? GetDefaultPlanungsPfad() : v;
}

void TqvoConfig::SetPlanungenPfad(const std::string& v) {
  WriteRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Planungen", v);
  FTempPlanungsDir = v;
}

// The default is the user folder itself, without a subfolder of its own.
std::string TqvoConfig::TexturPfad() const {
  std::string v = ReadRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Textur");
  return v.empty() ? GetDefaultTexturPfad() : v;
}

void TqvoConfig::SetTexturPfad(const std::string& v) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Textur", v); }

// Here a stored path is created as well, in contrast to the block, planning and texture folders.
std::string TqvoConfig::ImportPfad() const {
  std::string v = ReadRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Import");
  return Created(v.empty() ? MyDocuments() : v);
}

void TqvoConfig::SetImportPfad(const std::string& v) { WriteRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Import", v); }

// ---- other properties --------------------------------------------------

double TqvoConfig::ScreenScale() {
  // 0 marks a scale not yet computed. The result is worked out once and kept, so a later change of
  // the DPI has no effect on this object.
  if (FScreenScale == 0) {
    int applied = GetAppliedDPI();
    int screen = SharedSlots().App.LogicalDpi ? SharedSlots().App.LogicalDpi() : 0;
    // 96 stands in when no hook is set or it gives no usable value, which also keeps the division
    // below from dividing by zero.
    if (screen <= 0) screen = 96;
    // An applied DPI of 144 on a 96 DPI screen gives 1.5. A missing AppliedDPI reads as 0 and
    // counts as unscaled.
    FScreenScale = (applied == 0 || applied == screen) ? 1.0 : double(applied) / double(screen);
  }
  return FScreenScale;
}

std::string TqvoConfig::EditMaskTel() const {
  for (const auto& row : LanguageTable)
    if (FUseLanguage == row.Code) return row.EditMaskTel;
  return {};
}

std::string TqvoConfig::Land() const {
  for (const auto& row : LanguageTable)
    if (FUseLanguage == row.Code) return row.Land;
  return {};
}

// The flag and the global factor must change together, so FUseInch should not be set on its own.
void TqvoConfig::SetUseInch(bool v) {
  FUseInch = v;
  LengthUnitFactor = v ? 39.370079f : 1000.0f;
}

// ---- settings stored with another type ----------------------------------

std::string WrongSettingMessage(const registry::ERegistryTypeError& e, TWrongSettingOutcome outcome) {
  // The two literals join into one catalogue key. Any change to the German wording needs the same
  // change in the catalogue, or the text appears untranslated.
  std::string text = _("Die Einstellung \"%1\" im Schlüssel \"%2\" der Einstellungsdatei \"%3\" hat nicht den "
                       "erwarteten Typ (gespeichert ist \"%4\").");
  // The order fixes the markers: %1 is the name, %2 the key, %3 the file and %4 what is stored.
  const std::string args[] = {e.Name, e.Key, e.File.string(), e.Stored};
  // Markers are found by their number, so a translation may put them in another order. One that it
  // leaves out is skipped.
  for (size_t i = 0; i < std::size(args); ++i) {
    const std::string mark = "%" + std::to_string(i + 1);
    if (auto pos = text.find(mark); pos != std::string::npos) text.replace(pos, mark.size(), args[i]);
  }
  text += " ";
  text += outcome == TWrongSettingOutcome::UseDefault
              ? _("Es wird der Standardwert verwendet.")
              : _("Ohne diese Einstellung kann das Programm nicht starten und wird beendet.");
  return text;
}

void ReportSettingMessage(const std::string& message) {
  // Logged first, so that the message is kept even when no handler is installed. Passing it as an
  // argument to "{}" stops braces in the message from being read as placeholders.
  spdlog::warn("{}", message);
  if (const TSettingMessageHandler& handler = SharedSlots().SettingMessage) handler(message);
}

// ---- unit start-up -----------------------------------------------------

void InitUnitConfig(const std::string& localeDir) {
  // Comes first so that the later steps find the language chosen and the catalogue bound; before
  // this, Translate just returns the German text.
  InitTranslation(localeDir);
  InstallDefaultTranslationExclusions();
  // Has to precede the constructor below, which already reads folder settings from the store.
  RegisterSettingsStoreTranslation();
  // A repeated call keeps the existing object and its state, although the other steps run again.
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
}

void RegisterSettingsStoreTranslation() {
  // Translates when the store asks, not now, so its texts follow a later change of language.
  registry::PlatformRegistrySlots().Translator = [](std::string_view text) { return Translate(text); };
}

void FinalizeUnitConfig() {
  ReleaseMessageTable();
  delete qvoConfig;
  // Lets a second call pass without harm and a later InitUnitConfig create a fresh object.
  // Translation itself stays switched on.
  qvoConfig = nullptr;
}

}  // namespace kelmoria
