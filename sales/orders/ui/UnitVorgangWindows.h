#pragma once
// Registration of the document windows with the program: the address
// selection behind "Lieferant hinzufügen", and the main window's document
// entries ("Neuer Vorgang", "Vorgang öffnen") with their small dialogs,
// both opening the document editor.

#include <QDialog>

#include <string>

#include "UnitConfig.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelmoria {

class TChoiceModel;
class TDMMain;

// "Vorgang öffnen": kind and number of an existing document.
class TFormVorgangOeffnen : public QDialog {
  Q_OBJECT
 public:
  TFormVorgangOeffnen(TDMMain& dm, QWidget* parent = nullptr);
  void OKClick();
  TUID VorgangID;

  QComboBox *ComboArt, *ComboNummer;
  QPushButton *BtnOK, *BtnAbbrechen;

 private:
  void FillNummern();
  TDMMain& dm_;
};

// The five kinds a dealer writes, "text\tvalue" for a mapped list.
std::vector<std::string> VorgangsartenEintraege();

void RegisterVorgangWindows();

}  // namespace kelmoria
