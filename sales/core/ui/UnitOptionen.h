#pragma once
// The options dialog: the tenant-wide settings on pages (currencies, VAT,
// payment terms, stock places, number masks, info texts, article groups,
// places, telephony, invoice posting, user-defined required fields).
// Its table pages work in one transaction of the dialog, so OK writes all
// of them or none.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "UnitConfig.h"
#include "UnitPflichtfelder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kelmoria {

class TDMMain;
class TFrameWaehrung;
class TFrameMwSt;
class TFrameZahlBed;
class TFrameLager;
class TFrameAdrNrMaske;
class TFrameVorgangNrMaske;
class TFrameProjNrMaske;
class TFrameArtNrMaske;
class TFrameBLNrMaske;
class TFrameInfoText;
class TFrameWarengruppen;
class TFrameOrt;
class TAbstractSimpleDBFrame;

class TFormUserDefinedRequiredField : public QWidget {
  Q_OBJECT
 public:
  TFormUserDefinedRequiredField(TDMMain& DM, QWidget* Owner = nullptr);
  void Button1Click();  // "->"
  void Button2Click();  // "<-"
  // Writes the chosen fields into the main data module's list and stores it.
  void Save();

  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 private:
  TDMMain& FDM;
  std::vector<TUserDefinedRequiredField> FCandidates;
};

class TFormOptionen : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOptionen(TDMMain& DM, QWidget* Owner = nullptr);
  ~TFormOptionen() override;

  // Opens the frames and shows the pages of the page code (0..10).
  void Prepare(int PageCode);
  TUID GetSelectedKey() const;
  bool IsModified() const;
  void ApplyChanges(bool Save, bool Final);

  void BitBtn1Click();  // OK
  void Button1Click();  // "Übernehmen"
  // "Testen": opens and closes the line of the chosen device once.
  void ButtonTestTapiDeviceClick();
  // The connection edits into the settings list (stored with the others on OK).
  void TakeAmiSettings();
  // The devices of the telephony manager into the device box; a system that
  // cannot be reached leaves the box with the stored device.
  void FillTapiDevices();

  QTabWidget* JvPageControl1 = nullptr;
  QTabWidget* JvPageControl2 = nullptr;
  QWidget *TabSheetWaehrung = nullptr, *TabSheetMwSt = nullptr, *TabSheetZahlBed = nullptr, *TabSheetLager = nullptr,
          *TabSheetNummernmasken = nullptr, *TabSheetInfoText = nullptr, *TabSheetWarengruppen = nullptr,
          *TabSheetOrt = nullptr, *TabSheetTAPI = nullptr, *TabSheetRechnungseinstellungen = nullptr,
          *TabSheetUserDefinedRequiredField = nullptr;
  TFrameWaehrung* FrameWaehrung1 = nullptr;
  TFrameMwSt* FrameMwSt1 = nullptr;
  TFrameZahlBed* FrameZahlBed1 = nullptr;
  TFrameLager* FrameLager1 = nullptr;
  TFrameAdrNrMaske* FrameAdrNrMaske1 = nullptr;
  TFrameVorgangNrMaske* FrameVorgangNrMaske1 = nullptr;
  TFrameProjNrMaske* FrameProjNrMaske1 = nullptr;
  TFrameArtNrMaske* FrameArtNrMaske1 = nullptr;
  TFrameBLNrMaske* FrameBLNrMaske1 = nullptr;
  TFrameInfoText* FrameInfoTextAdressen = nullptr;
  TFrameInfoText* FrameInfoTextArtikel = nullptr;
  TFrameWarengruppen* FrameWarengruppen1 = nullptr;
  TFrameOrt* FrameOrt1 = nullptr;
  QComboBox* ComboBoxTAPIDevice = nullptr;
  QLineEdit* EditTAPICountryCode = nullptr;
  QLineEdit* EditTAPITKPraefix = nullptr;
  QPushButton* ButtonTestTapiDevice = nullptr;
  QCheckBox* CheckBoxTAPIEnabled = nullptr;
  // the office telephone system's manager interface (the line of the program)
  QLineEdit* EditAmiHost = nullptr;
  QLineEdit* EditAmiPort = nullptr;
  QLineEdit* EditAmiUser = nullptr;
  QLineEdit* EditAmiSecretFile = nullptr;  // the secret stays in that file
  QLineEdit* EditAmiContext = nullptr;
  QLabel* LabelRechnungseinstellungenInfo = nullptr;
  QRadioButton* RadioBuchen = nullptr;       // index 0
  QRadioButton* RadioNichtBuchen = nullptr;  // index 1
  TFormUserDefinedRequiredField* UserDefinedRequiredField = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *Button1 = nullptr;

  // The transaction all table pages work in.
  db::TTransaction IBTransaction;

 public slots:
  void done(int Result) override;

 private:
  // The thirteen table frames in the order they are finished.
  std::vector<TAbstractSimpleDBFrame*> TableFrames() const;
  void ReopenFrames();
  void ShowOnly(QWidget* Page);

  TDMMain& FDM;
  std::vector<TAbstractSimpleDBFrame*> FOpened;
  bool FClosing = false;
};

// Creates the dialog, prepares it by page code, shows it modally and frees
// it; SelectedKey receives the current key of the page's frame.
int ShowOptionen(int PageCode, TUID& SelectedKey);
// The same on a given main data module and owner.
int ShowOptionen(TDMMain& DM, QWidget* Owner, int PageCode, TUID& SelectedKey);

// Registers the dialog as the main window's "Voreinstellungen" and invoice-settings check.
void RegisterOptionen();

}  // namespace kelmoria
