#pragma once
// The address list as a child window of the main window, the window of an
// incoming call, and the registration of both with the sales shell.

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UnitAbstractChildForm.h"

class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace kelmoria {

class TDMMain;
class TFrameAdressListe;

class TFormAdressListe : public TAbstractChildForm {
  Q_OBJECT
 public:
  explicit TFormAdressListe(TDMMain& dm, QMdiArea* Area = nullptr);
  ~TFormAdressListe() override;
  QMenuBar* GetMainMenu() const;
  // Each activation: master addresses only, refreshed.
  void Activated();

  TFrameAdressListe* FrameAdressListe1;
};

// The expert search of a list ("Exp"): the grid filter dialog with one
// value per field in the expert syntax (matched at the start, "%" for any
// text, "or" and "and" between values, "null" for empty fields). The dialog
// is handed to run (null: shown modally); values hold the typed values
// before and after; true for OK.
bool ExpertSucheDialog(const std::string& caption, const std::vector<std::string>& fields,
                       std::vector<std::pair<std::string, std::string>>& values, QWidget* parent = nullptr,
                       const std::function<int(QDialog&)>& run = {});

class TFormIncomingCall : public QDialog {
  Q_OBJECT
 public:
  explicit TFormIncomingCall(TDMMain& dm, QWidget* parent = nullptr);
  void ShowCaller(const std::string& number);
  const std::string& Adressnummer() const { return FAdressnummer; }
  void Button1Click();
  void Button2Click();

  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TDMMain& dm_;
  std::string FAdressnummer;
  bool FPlaced = false;  // moved to the corner once; later the user's place stays
};

// The document list on an address number is the slot
// TSalesMasterdataSlots::VorgaengeZurAdresse; empty: "Vorgänge öffnen" is disabled.

// Fills the shell's slots: the address list view, the own address (when an
// address editor is registered by then), the telephony manager and the
// incoming-call window.
void RegisterAdressliste();

}  // namespace kelmoria
