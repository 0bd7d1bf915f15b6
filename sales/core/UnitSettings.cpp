/*
 * Keeps the name/value rows of T_SETTINGS as a list in memory, which is read and written as a
 * whole, each time in a transaction of its own. Changes made with SetValue reach the database only
 * through Save. TDMMainSettings loads the list on first use and derives the phone normaliser and
 * the required fields from it, so asking for either of these can trigger the database read.
 */
#include "UnitSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "UnitDMMain.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// Counts characters, not bytes: continuation bytes (binary 10xxxxxx) are skipped, so "ä", stored
// as C3 A4, counts as one.
size_t Utf8Length(const std::string& s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// UTF-8 bytes can be.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The short-lived module that reads and writes the table.
class TDMSettings {
 public:
  explicit TDMSettings(db::TAttachment* database)
      : IBTransaction1(database, {db::TIsolation::Concurrency, false}) {}
  void OpenSettings() { IBTransaction1.Start(); }
  void CloseSettings(bool commit) { TDMMain::EndTransaction(&IBTransaction1, commit); }
  void WriteSetting(const std::string& name, const std::string& value) {
    // Update comes first; the insert runs only when no row has this name.
    db::TStatement update(&IBTransaction1, "update T_SETTINGS set WERT = :WERT where NAME = :NAME");
    update.Param("WERT").SetString(value);
    update.Param("NAME").SetString(name);
    update.Execute();
    if (update.RowsAffected() > 0) return;
    db::TStatement insert(&IBTransaction1, "insert into T_SETTINGS(NAME, WERT) values (:NAME, :WERT)");
    insert.Param("NAME").SetString(name);
    insert.Param("WERT").SetString(value);
    insert.Execute();
  }
  db::TTransaction IBTransaction1;
};

}  // namespace

// The number must fill the whole text: "0" gives false, "2.5" gives true, "1x" is refused. When
// the text is refused, value stays untouched.
bool TryStrToBool(const std::string& text, bool& value) {
  std::string u = Upper(text);
  if (u == "TRUE") return value = true, true;
  if (u == "FALSE") return value = false, true;
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return false;
  value = d != 0;
  return true;
}

void TSettingsList::Load() {
  items_.clear();
  TDMSettings dm(database_);
  dm.OpenSettings();
  try {
    db::TStatement select(&dm.IBTransaction1, "select NAME, WERT from T_SETTINGS");
    select.Execute();
    while (select.Fetch()) items_.push_back({select.Field(0).AsString(), select.Field(1).AsString()});
  } catch (...) {
    dm.CloseSettings(true);
    throw;
  }
  // Ending the transaction stands outside the try block, so a failure here does not run the
  // handler and end it a second time. The select is already destroyed by then.
  dm.CloseSettings(true);
}

void TSettingsList::Save() {
  // All lengths are checked before the transaction starts; 500 characters pass, 501 throw.
  for (const auto& s : items_)
    if (Utf8Length(s.Wert) > MaxWertLength)
      throw ESettings(WithArgs(
          _("Der Wert der Einstellung \"%1\" ist länger als 500 Zeichen und wurde nicht gespeichert."), {s.Name}));
  // One transaction for all rows: a failure stores none of them.
  TDMSettings dm(database_);
  dm.OpenSettings();
  try {
    for (const auto& s : items_) dm.WriteSetting(s.Name, s.Wert);
  } catch (...) {
    dm.CloseSettings(false);
    throw;
  }
  dm.CloseSettings(true);
}

bool TSettingsList::Contains(const std::string& name) const {
  return std::any_of(items_.begin(), items_.end(), [&](const TSettings& s) { return s.Name == name; });
}

// A stored empty value counts as missing and gives def as well.
std::string TSettingsList::GetValue(const std::string& name, const std::string& def) const {
  for (const auto& s : items_)
    if (s.Name == name) return s.Wert.empty() ? def : s.Wert;
  return def;
}

// The empty default is no valid Boolean, so missing, empty and unreadable values all end in def.
bool TSettingsList::GetBool(const std::string& name, bool def) const {
  bool v;
  return TryStrToBool(GetValue(name, ""), v) ? v : def;
}

void TSettingsList::SetValue(const std::string& name, const std::string& value) {
  for (auto& s : items_)
    if (s.Name == name) {
      s.Wert = value;
      return;
    }
  items_.push_back({name, value});
}

TSettingsList& TDMMainSettings::GetSettings() {
  if (!FSettings) {
    // The member is set only after Load succeeded, so a failed read leaves it empty and the next
    // call tries again.
    auto list = std::make_unique<TSettingsList>(&dm_.IBDatabase1);
    list->Load();
    FSettings = std::move(list);
  }
  return *FSettings;
}

// The settings are copied in on first use; a later SetValue does not change a normaliser that
// already exists.
TNormalizePhoneNumber& TDMMainSettings::GetPhoneNormalizer() {
  if (!FPhoneNormalizer) {
    auto n = std::make_unique<TNormalizePhoneNumber>();
    auto& s = GetSettings();
    n->CountryPrefix = s.GetValue("TAPI_OWN_COUNTRY_CODE", "");
    n->PrefixToStrip = s.GetValue("TAPI_TK_PRAEFIX", "");
    n->PrefixToDial = s.GetValue("TAPI_TK_PRAEFIX", "");
    FPhoneNormalizer = std::move(n);
  }
  return *FPhoneNormalizer;
}

TUserDefinedRequiredFieldList& TDMMainSettings::GetUserDefinedRequiredFields() {
  if (!FPflichtfelder) {
    auto list = std::make_unique<TUserDefinedRequiredFieldList>();
    list->LoadFromText(GetSettings().GetValue("USER_DEFINED_REQUIRED_FIELDS", ""));
    FPflichtfelder = std::move(list);
  }
  return *FPflichtfelder;
}

void TDMMainSettings::SaveUserDefinedRequiredFields() {
  std::string text = GetUserDefinedRequiredFields().SaveToText();
  // Checked before SetValue, because an overlong text in the list would make each later Save
  // throw.
  if (Utf8Length(text) > TSettingsList::MaxWertLength)
    throw ESettings("Liste der benutzerdefinierten Pflichtfelder zu lang.");
  auto& s = GetSettings();
  s.SetValue("USER_DEFINED_REQUIRED_FIELDS", text);
  // Writes the entire list, so other pending changes are stored too.
  s.Save();
}

}  // namespace kelmoria
