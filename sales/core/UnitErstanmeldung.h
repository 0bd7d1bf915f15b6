#pragma once
// The first tenant data: the dealer's own address, the first employee with
// the user account and the default currency, written in one transaction.
// The first-run wizard gathers the input and calls AnlegenMandant.

#include <string>

#include "Database.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// What the reader of the previous version's planning file found of the
// own address; empty when nothing was read.
struct TImportqvoAdresse {
  std::string Name1, Name2, Strasse, PLZ, Ort, Land, Kontakt, Telefon, Fax, EMail, Mobil;
};

// The reader of the legacy planning data file, as the wizard uses it.
class IDMImportqvo {
 public:
  virtual ~IDMImportqvo() = default;
  // Loads the file's project data; a file it cannot read raises.
  virtual void ReadProjektdaten(const std::string& FileName) = 0;
  virtual const TImportqvoAdresse& Adresse() const = 0;
  // Key of the place, inserted when missing, in the reader's own
  // transaction (committed); empty on a failure.
  virtual TUID GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) = 0;
  // Writes the addresses read from the file in its own transaction; failures are rolled back quietly.
  virtual void AdressenSpeichern() = 0;
};

// The reader without the planning part's file format: it reads nothing
// and looks places up (and adds them) in the tenant database.
class TDMImportqvoOrte : public IDMImportqvo {
 public:
  explicit TDMImportqvoOrte(TDMMain& DM);
  void ReadProjektdaten(const std::string&) override {}
  const TImportqvoAdresse& Adresse() const override { return FAdresse; }
  TUID GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) override;
  void AdressenSpeichern() override {}

 private:
  TDMMain& FDM;
  TImportqvoAdresse FAdresse;
  db::TTransaction FTransaction;
};

// The input of the first-run wizard as typed (UTF-8); an empty text is
// stored as null.
struct TErstanmeldung {
  // own address
  std::string Adressnummer, Matchcode;
  std::string Anrede, Titel, Name1, Name2, Name3, Strasse, PLZ, Ort, Land, Postfach;
  std::string Telefon1, Telefon2, Mobilfunk, Fax, EMail1, EMail2;
  // the employee and the account
  std::string KAnrede, KTitel, KName, KVorname, KTelefon, KMobilfunk, KEMail;
  std::string Benutzername, Kuerzel, Passwort;
  // key of the tenant currency copied to the own address
  std::string WaehrungID;

  bool operator==(const TErstanmeldung&) const = default;
};

// Writes the own address (with its place, found or added through Orte; the
// tenant's own look-up when null), the account with the password's hash,
// the employee contact with its commission and the copy of the currency.
// Any failure (a currency key not found among the tenant's too) rolls all
// of it back and raises; only a place that Orte added stays, since it is
// committed on its own.
void AnlegenMandant(TDMMain& DM, const TErstanmeldung& Daten, IDMImportqvo* Orte = nullptr);

}  // namespace kelmoria
