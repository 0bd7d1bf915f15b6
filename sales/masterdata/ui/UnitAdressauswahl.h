#pragma once
// The modal dialog "Adressauswahl" around the address list of the master
// data, and the exchange of a customer address by such a choice.

#include <QDialog>

#include <string>

#include "Database.h"
#include "UnitConfig.h"

class QPushButton;

namespace kelmoria {

class TDMMain;
class TFrameAdressListe;

class TFormAdressauswahl : public QDialog {
  Q_OBJECT
 public:
  TFormAdressauswahl(TDMMain& dm, QWidget* parent = nullptr);

  int AdrTypen = 12;
  bool MitStammadressen = true, MitProjektadressen = false, MitVorgangsadressen = false;
  std::string Adressnummer;
  TUID AdrID;

  TFrameAdressListe* FrameAdressListe1;
  QPushButton *BtnOK, *BtnAbbrechen;

  // Stores number and ID of the list's current address, then closes with OK.
  void OKClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool activated_ = false;
};

// Runs the dialog with master addresses of the types only; the chosen
// address ID, empty when cancelled. Tests replace the runner.
using TAdressauswahlRunner = std::function<TUID(TDMMain& dm, int adrTypen, QWidget* parent)>;
TAdressauswahlRunner& AdressauswahlRunner();
TUID AdresseAuswaehlen(TDMMain& dm, int adrTypen, QWidget* parent = nullptr);

// Sales mode only: the user picks a customer; its address replaces the
// customer copy of the project (and the document). False when cancelled.
bool ChangeKundenAdresseMitAuswahl(TDMMain& dm, db::TTransaction* transaction, const std::string& projID,
                                   const std::string& kundeID, const std::string& vorgangID,
                                   QWidget* parent = nullptr);

}  // namespace kelmoria
