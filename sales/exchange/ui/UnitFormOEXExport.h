#pragma once
// The dialog "el. Bestellung (OEX)": the addresses, contacts, requested
// date and order number of the electronic orders, and whether they are
// mailed to the suppliers or written into a folder. The data side is
// TOEXExportDaten (UnitOEXExport.h).

#include <QDialog>

#include <memory>
#include <string>

#include "UnitOEXExport.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace kelmoria {

class TFormOEXExport : public QDialog {
 public:
  TFormOEXExport(TDMMain& dm, db::TTransaction& transaction, QWidget* parent = nullptr);
  ~TFormOEXExport() override;

  // "Showing": reads everything and fills the controls.
  void Laden();
  void accept() override;
  TOEXExportDaten& Daten() { return *daten_; }
  // Shown after OK (tests read it).
  std::string Zusammenfassung;

  QLineEdit* EditBestellnummer = nullptr;
  QRadioButton *RadioMail = nullptr, *RadioDatei = nullptr;
  QWidget *PanelMail = nullptr, *PanelFile = nullptr, *LabelMail = nullptr;
  QComboBox* ComboBoxEMail = nullptr;
  QLineEdit* EditDir = nullptr;
  QPlainTextEdit *MemoAuftraggeber = nullptr, *MemoLieferanschrift = nullptr, *MemoVortext = nullptr;
  QComboBox *ComboBoxKontakteAuftraggeber = nullptr, *ComboBoxKontakteKunde = nullptr;
  QDateEdit* DateWunschtermin = nullptr;

 private:
  std::unique_ptr<TOEXExportDaten> daten_;
};

// The dialog for a document (the mail field hidden), modally.
void ShowOEXExport(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction& transaction);
// The dialog for a purchase order: its number and its supplier's e-mails.
void ShowOEXExportMail(QWidget* parent, TDMMain& dm, const std::string& blID, db::TTransaction& transaction,
                       const std::string& bestellnummer);
// Fills the document editor's and the purchasing window's slots.
void RegisterOEXExport();

}  // namespace kelmoria
