#pragma once
// The connection settings of the catalogue data server: the three sources
// with their switches, the network server and the internet address, a test
// of each source, and saving to the machine settings, which needs the
// right to write them. In debug mode a successful test opens the echo
// test window.

#include <functional>

#include <QDialog>

#include "ComConnection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;

namespace kelmoria::configurator::artivonx {

// Every system this runs on is newer than the old one the first warning text is for.
bool IsVistaOrNewer();
// True when the process may write the machine settings (their file and folder).
bool HasAdminRights();

class TForm_ConnectionDefaults : public QDialog {
 public:
  explicit TForm_ConnectionDefaults(QWidget* parent = nullptr);

  // Saved at least once while the dialog was open.
  bool Change() const { return FChange; }
  bool fDebugMode = false;
  TCon_Properties fActualCon_Properties;
  TCon_Properties fDefaultCon_Properties;

  // Fills the controls from fActualCon_Properties and sets up saving by the rights.
  void Prepare();
  void Save();
  // Builds a connection of the transport from the controls and reports.
  void TestSource(TConType aConType);
  void LoadDefaults();
  TCon_Properties FromControls() const;

  QCheckBox* Local_Enabled;
  QCheckBox* Network_Enabled;
  QLineEdit* Network_NameOrIP;
  QSpinBox* Network_Port;
  QCheckBox* Internet_Enabled;
  QLineEdit* Internet_URL;
  QCheckBox* GotoLastPath;
  QLabel* WarningLine;
  QPushButton* Button_Default;
  QPushButton* Button_Save;
  QPushButton* Button_OK;
  QPushButton* Button_Cancel;
  QPushButton* Button_TestLocal;
  QPushButton* Button_TestNetwork;
  QPushButton* Button_TestInternet;

  // The rights check and the message boxes; tests answer them.
  std::function<bool()> HasRights = HasAdminRights;
  std::function<void(const QString& text)> ShowError;
  std::function<void(const QString& text)> ShowInfo;
  // Shows the echo test window for a connected test (null: exec).
  std::function<void(class TFormConnectionTest& window)> RunEchoWindow;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill(const TCon_Properties& aProps);
  QLabel* fWarningPicture;
  bool FChange = false;
};

class TFormConnectionTest : public QDialog {
 public:
  TFormConnectionTest(TComConnection* aComCon, const QString& aStatusText, QWidget* parent = nullptr);
  // The rounds of the echo test; a server error passes on after the
  // controls are usable again.
  void Echo();
  void Cancel() { fCancel = true; }
  const QString& StatusText() const { return fStatusText; }

  QSpinBox* CharCount;
  QSpinBox* Repetitions;
  QRadioButton* Keep;
  QRadioButton* Increase;
  QRadioButton* Double;
  QPushButton* Button_Echo;
  QPushButton* Button_Cancel;
  QLabel* Panel0;
  QLabel* Panel1;
  // The lengths of the texts sent, one per round (for the window's owner and tests).
  std::vector<int> SentLengths;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TComConnection* fComCon;
  QString fStatusText;
  bool fCancel = false;
};

// The dialog for the control's connection hook: shows aProps with the
// default settings and, when the user saved, hands back what the machine
// settings now hold; true then.
bool ShowConnectionDefaults(TCon_Properties& aProps, bool aDebugMode, QWidget* aOwner = nullptr);

// The configurator control's connection settings dialog and its error box
// ("Kelmoria") in a host program.
void RegisterConnectionWindows();

}  // namespace kelmoria::configurator::artivonx
