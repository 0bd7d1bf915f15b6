#pragma once
// The address list as a child window of the main window, the window of an
// incoming call, and the registration of both with the sales shell.

#include <QDialog>

#include <functional>
#include <string>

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
