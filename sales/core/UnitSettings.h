#pragma once
// Tenant-wide settings: the name/value pairs of T_SETTINGS, loaded and
// saved as one list; the per-user settings stay in the registry.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitNormalizePhoneNumber.h"
#include "UnitPflichtfelder.h"

namespace kelmoria {

class TDMMain;

// A settings value the table cannot hold (German message).
class ESettings : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSettings {
  std::string Name, Wert;
};

class TSettingsList {
 public:
  static constexpr size_t MaxWertLength = 500;  // characters of T_SETTINGS.WERT

  // database: the tenant database (DMMain.IBDatabase1); it must outlive the list.
  explicit TSettingsList(db::TAttachment* database) : database_(database) {}

  // Replaces the entries by every row of T_SETTINGS.
  void Load();
  // Writes every entry (update by name, insert when missing) in one
  // transaction; a value too long for the table is refused before anything is written.
  void Save();

  bool Contains(const std::string& name) const;
  std::string GetValue(const std::string& name, const std::string& def) const;
  bool GetBool(const std::string& name, bool def) const;
  void SetValue(const std::string& name, const std::string& value);
  void SetBool(const std::string& name, bool value) { SetValue(name, value ? "True" : "False"); }

  const std::vector<TSettings>& Items() const { return items_; }

 private:
  db::TAttachment* database_;
  std::vector<TSettings> items_;
};

// The run-time text-to-Boolean conversion: "True"/"False" in any case, or a
// number (0 false, any other true); false when the text is none of these.
bool TryStrToBool(const std::string& text, bool& value);

// The settings services of the main data module: the list, the phone
// normaliser and the required fields, each created on first use.
class TDMMainSettings {
 public:
  explicit TDMMainSettings(TDMMain& dm) : dm_(dm) {}
  TSettingsList& GetSettings();
  TNormalizePhoneNumber& GetPhoneNormalizer();
  TUserDefinedRequiredFieldList& GetUserDefinedRequiredFields();
  // Refuses a stored form over 500 characters with "Liste der
  // benutzerdefinierten Pflichtfelder zu lang." and then stores nothing.
  void SaveUserDefinedRequiredFields();

 private:
  TDMMain& dm_;
  std::unique_ptr<TSettingsList> FSettings;
  std::unique_ptr<TNormalizePhoneNumber> FPhoneNormalizer;
  std::unique_ptr<TUserDefinedRequiredFieldList> FPflichtfelder;
};

}  // namespace kelmoria
