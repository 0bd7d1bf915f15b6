#pragma once
// The pages of one address: header (match code, type, number, info texts),
// postal addresses, overview with contacts, additional data, supplier
// conditions and discounts. The frame owns the address data module.

#include <QWidget>

#include <memory>
#include <string>

#include "Database.h"
#include "UnitConfig.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace kelmoria {

class TDMAdr;
class TDMMain;
class TFrameAdrRabatte;
class TFrameAnschriftEdit;
class TFrameAnschriftUebersicht;
class TFrameKontakte;
class TFrameRechnungsLieferAnschrift;
class TMemTableBinder;

class TFrameAdressEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameAdressEdit(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameAdressEdit() override;

  TAdresstyp Adr_Typ = adKunde;
  std::string FOS_Kuerzel;
  std::string Name;

  void SetTransaction(db::TTransaction* transaction);
  // Loads the address for editing (empty key: a new one).
  void LoadAdresse(const std::string& id);
  bool IsModified();
  // Whether the user changed anything: a new address, or an edited one whose
  // values differ from the stored ones (the record is in edit mode for its
  // lock alone from the start).
  bool HasChanges();
  bool IstProjektAdresse();
  // Commit: the input is checked and saved; false when the user stopped at
  // the similar-address dialog (nothing saved). Without commit: discards.
  bool Save(bool commit);
  // The choice lists again (info texts, places, payment terms, currencies,
  // representatives, article groups, the info labels); the record stays.
  void RefreshChoiceLists();
  // Summary texts and the postal counter.
  void RefreshAnschriften();

  TDMAdr& Adr() { return *adr_; }

  QGroupBox* GroupKopf;
  QLineEdit* EditMatchcode;
  QComboBox* ComboTyp;
  QLineEdit* EditNummer;
  QLabel* LabelInfo[3];
  QComboBox* ComboInfo[3];
  QAction* A_InfoText;

  QTabWidget* PageControl;
  QWidget* TabAdressen;
  QWidget* TabUebersicht;
  QWidget* TabZusatz;
  QWidget* TabLieferanten;
  QWidget* TabRabatte;

  TFrameAnschriftEdit* FrameAnschriftEdit1;
  TFrameRechnungsLieferAnschrift* FrameRechnungsLieferAnschrift1;
  TFrameAnschriftUebersicht* FrameAnschriftUebersicht1;
  TFrameKontakte* FrameKontakte1;
  TFrameAdrRabatte* FrameAdrRabatte1;

  QComboBox* ComboZahlbed;
  QToolButton* ButtonZahlbed;
  QComboBox* ComboWaehrung;
  QToolButton* ButtonWaehrung;
  QComboBox* ComboVertreter;
  QToolButton* ButtonVertreterLoeschen;
  QLineEdit* EditFibu;
  QPushButton* ButtonNummerUebernehmen;
  QCheckBox* CheckGesperrt;
  QGroupBox* GroupSperre;
  QPlainTextEdit* MemoSperre;

  QLineEdit* EditKundennummer;
  QComboBox* ComboKalkart;
  QDoubleSpinBox* SpinProzEK;
  QDoubleSpinBox* SpinProzAufpreis;
  QDoubleSpinBox* SpinProzAufschlag;
  QComboBox* ComboAufschlagbasis;
  QDoubleSpinBox* SpinProzLiefer;
  QDoubleSpinBox* SpinProzVertragen;
  QDoubleSpinBox* SpinProzMontage;
  QLineEdit* EditFOS;

 private:
  void BuildKopf();
  void BuildZusatz();
  void BuildLieferanten();
  void FillZusatzCombos();
  void FillInfoTexte();
  void ShowInfoLabels();
  void TypChanged(int index);
  void NummerEdited();
  void GesperrtClicked(bool checked);
  void ShowLieferanten(bool on);
  void SetReadOnly(bool readOnly);

  TDMMain& dm_;
  std::unique_ptr<class TAdrWindowDialogs> dialogs_;
  std::unique_ptr<TDMAdr> adr_;
  TMemTableBinder* adresse_;
  TMemTableBinder* kondition_;
  TMemTableBinder* fos_;
  std::string nummer_;  // the number last accepted in the field
};

}  // namespace kelmoria
