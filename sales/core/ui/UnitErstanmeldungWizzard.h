#pragma once
// First-run wizard: asks for the dealer's own address, the first employee
// with the user account and the default currency; AnlegenMandant writes them.

#include <functional>
#include <memory>
#include <string>

#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "UnitConfig.h"
#include "UnitErstanmeldung.h"
#include "UnitFormWizzard.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kelmoria {

class TDMMain;
class TChoiceModel;

// The planning part's reader is the slot TSalesCoreSlots::DMImportqvo; the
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

  // The currency key chosen (value of the selected entry).
  std::string SelectedWaehrungID() const;
  // The input as typed on the pages.
  TErstanmeldung Eingaben() const;
  // Writes the input at the last step; AnlegenMandant with the wizard's place reader.
  std::function<void(const TErstanmeldung&)> Anlegen;
  void SpeedButton2Click();

 protected:
  void InitSteps() override;
  void LeavingStep(int step, bool forward) override;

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
