#pragma once
// First-run wizard: the dealer's own address, the first employee with the
// user account and the default currency, written in one transaction.

#include <functional>
#include <memory>
#include <string>

#include "Database.h"
#include "SalesCoreSlots.h"
#include "UnitConfig.h"
#include "UnitFormWizzard.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kelmoria {

class TDMMain;
class TChoiceModel;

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

// The planning part's reader is the slot SalesCoreSlots::DMImportqvo; the
// default is TDMImportqvoOrte.

class TFormErstanmeldungWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  // PlanungsModus: the account is the planning-only one and its groups are hidden.
  TFormErstanmeldungWizzard(TDMMain& DM, bool PlanungsModus, QWidget* Owner = nullptr);
  ~TFormErstanmeldungWizzard() override;

  std::string GetBenutzername() const;

  // Step pages and fields (for the windows' tests and the translation).
  QFrame* Panel[5] = {};
  QPlainTextEdit* Memo[5] = {};
  QGroupBox* GroupBoxAdresskopf = nullptr;
  QGroupBox* GroupBoxAnschrift = nullptr;
  QGroupBox* GroupBoxKontakt = nullptr;
  QGroupBox* GroupBoxKonto = nullptr;
  QLineEdit *EditAdressnummer = nullptr, *EditMatchcode = nullptr;
  QComboBox *ComboBoxAnrede = nullptr, *ComboBoxTitel = nullptr;
  QLineEdit *EditName1 = nullptr, *EditName2 = nullptr, *EditName3 = nullptr, *EditStrasse = nullptr,
            *EditPLZ = nullptr, *EditOrt = nullptr, *EditLand = nullptr, *EditPostfach = nullptr,
            *EditTelefon1 = nullptr, *EditTelefon2 = nullptr, *EditMobilfunk = nullptr, *EditFax = nullptr,
            *EditEMail1 = nullptr, *EditEMail2 = nullptr;
  QComboBox *ComboBoxKAnrede = nullptr, *ComboBoxKTitel = nullptr;
  QLineEdit *EditKName = nullptr, *EditKVorname = nullptr, *EditKTelefon = nullptr, *EditKMobilfunk = nullptr,
            *EditKEMail = nullptr;
  QLineEdit *EditBenutzername = nullptr, *EditKuerzel = nullptr, *EditPasswort = nullptr, *EditPasswort2 = nullptr;
  QComboBox* ComboBoxWaehrung = nullptr;
  QToolButton* SpeedButton2 = nullptr;

  db::TTransaction IBT;
  db::TStatement SQL;

  // The currency key chosen (value of the selected entry).
  std::string SelectedWaehrungID() const;
  void SpeedButton2Click();

 protected:
  void InitSteps() override;
  void ShowStep() override;
  void BitBtn2Click() override;
  void BitBtn3Click() override;

 private:
  void BuildPages();
  void FormCreate();
  void CheckStep(int Step);
  void Speichern();
  void FillWaehrung();

  TDMMain& FDM;
  bool FPlanungsModus;
  std::unique_ptr<IDMImportqvo> FImport;
  TChoiceModel* FAnreden = nullptr;
  TChoiceModel* FKAnreden = nullptr;
  TChoiceModel* FTitel = nullptr;
  TChoiceModel* FKTitel = nullptr;
  TChoiceModel* FWaehrungen = nullptr;
};

// Registers the wizard with the login window ("Erstanmeldung") and with
// the planning-only start of the main window.
void RegisterErstanmeldungWizzard();

}  // namespace kelmoria
