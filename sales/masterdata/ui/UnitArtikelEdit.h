#pragma once
// The article editor: the modal dialog with OK and Abbrechen around the
// editor frame, which owns its article module and shows the head data,
// suppliers, calculation, extra data, the children of a bill of
// materials and the stock. Every way out other than OK discards and
// releases the record lock.

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "Database.h"
#include "UnitAbstractFrame.h"
#include "UnitConfig.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolBar;

namespace kelmoria {

class IFrameqvoPlanung;
class TDMArtikel;
class TDMMain;
class TFrameArtikelkalkulation;
class TFrameBestellLager;
class TMemTableBinder;

// The children list of a bill of materials (the article list frame).
class TUnterartikelListe : public QWidget {
 public:
  using QWidget::QWidget;
  // Children of parentID in the transaction; order-line articles only when vorgangsArtikel.
  virtual void Init(const std::string& parentID, db::TTransaction* transaction, bool vorgangsArtikel) = 0;
  virtual void Refresh() = 0;
};

// A choice list that runs a step before its list opens.
class TDropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> BeforeDropDown;
  void showPopup() override;
};

class TFrameArtikelkopf : public TAbstractFrame {
  Q_OBJECT
 public:
  TFrameArtikelkopf(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameArtikelkopf() override;
  void SetDataModul(TDMArtikel* modul);
  void ReleaseDataModul();
  void UpdateActions();
  void ShowInfoCaptions();
  void FillWarengruppen();
  // The row's values into the controls.
  void Load();
  TMemTableBinder* Binder() const { return binder_; }

  void A_Add_Artivon_ArticleExecute();
  void A_GLExecute();
  void A_Add_ImageExecute();
  void A_Delete_ImageExecute();
  void A_Save_ImageExecute();
  void A_Info_TextExecute();
  void A_OpenWarengruppenExecute();
  // A double click on the picture: the 3D picture.
  bool eventFilter(QObject* watched, QEvent* event) override;

  QGroupBox* GroupBox1;
  QLineEdit* EditArtikelnummer;
  QLineEdit* EditMatchcode;
  QLineEdit* EditKurztext;
  QComboBox* ComboWarengruppe;
  QTextEdit* TextStamm;
  QTextEdit* TextVari;
  QTextEdit* TextUser;
  QScrollArea* ScrollBild;
  QLabel* DBImage1;
  QToolBar* ToolBarBild;
  QPushButton* ButtonArtivon;
  QLabel* LabelInfo[3];
  TDropDownCombo* ComboInfo[3];
  QAction* A_Add_Image;
  QAction* A_Save_Image;
  QAction* A_GL;
  QAction* A_Delete_Image;
  QAction* A_Add_Artivon_Article;
  QAction* A_Info_Text;
  QAction* A_OpenWarengruppen;

 private:
  void ShowBild();
  void Run(const std::function<void()>& work);
  TDMMain& dm_;
  TDMArtikel* modul_ = nullptr;
  TMemTableBinder* binder_;
};

class TFrameArtAdr : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TFrameArtAdr(QWidget* parent = nullptr);
  ~TFrameArtAdr() override;
  void SetDataModul(TDMArtikel* modul);
  void ReleaseDataModul();
  void SetDetailsEnabled(bool enabled);
  void KonditionDataChange();
  void A_AddExecute();
  void A_DeleteExecute();
  void A_DefaultExecute();
  TMemTableBinder* Binder() const { return binder_; }

  QGroupBox* GroupBox1;
  QToolBar* ToolBar1;
  QTableView* wwDBGrid1;
  QAction* A_Add;
  QAction* A_Delete;
  QAction* A_Default;
  QLineEdit* EditArtikelnummer;
  QDoubleSpinBox* SpinProzEK;
  QDoubleSpinBox* SpinProzAufpreis;
  QDoubleSpinBox* SpinProzAufschlag;
  QComboBox* ComboAufschlagbasis;
  QDoubleSpinBox* SpinProzLiefer;
  QDoubleSpinBox* SpinProzMontage;
  QDoubleSpinBox* SpinProzVertragen;
  QComboBox* ComboKalkart;
  QDoubleSpinBox* SpinPreisEK;
  QDoubleSpinBox* SpinPreisListe;
  QDoubleSpinBox* SpinProzVK;

 private:
  void Run(const std::function<void()>& work);
  std::vector<QWidget*> details_;
  TDMArtikel* modul_ = nullptr;
  TMemTableBinder* binder_;
  class TKonditionModel* model_ = nullptr;
  bool changing_ = false;
};

class TFrameArtikelZusatz : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TFrameArtikelZusatz(QWidget* parent = nullptr);
  ~TFrameArtikelZusatz() override;
  void SetDataModul(TDMArtikel* modul);
  void ReleaseDataModul();
  void ShowVorgangszeile(bool visible);
  void DBCheckBoxArtikelSperrenClick();
  void Load();
  TMemTableBinder* Binder() const { return binder_; }
  TMemTableBinder* BinderVZ() const { return binderVZ_; }

  QGroupBox* GroupBox1;
  QComboBox* ComboArtikeltyp;
  QDoubleSpinBox* SpinGewicht;
  TDropDownCombo* ComboMengeneinheit;
  QDoubleSpinBox* SpinMenge;
  QDoubleSpinBox* SpinAnzahl;
  QLabel* LabelInventar;
  QLineEdit* EditInventar;
  QLabel* LabelVersion;
  QLineEdit* EditVersion;
  QDoubleSpinBox* SpinX;
  QDoubleSpinBox* SpinY;
  QDoubleSpinBox* SpinZ;
  QLabel* LabelGebaeude;
  QLineEdit* EditGebaeude;
  QLabel* LabelEtage;
  QLineEdit* EditEtage;
  QLabel* LabelRaum;
  QLineEdit* EditRaum;
  QCheckBox* CheckLagerfaehig;
  QCheckBox* CheckGesperrt;
  QPlainTextEdit* MemoSperrbemerkung;
  QCheckBox* CheckSonderanfertigung;
  QComboBox* ComboWaehrung;  // hidden: chosen on the calculation page
  QDoubleSpinBox* SpinFaktor;  // hidden

 private:
  TDMArtikel* modul_ = nullptr;
  TMemTableBinder* binder_;
  TMemTableBinder* binderVZ_;
};

class TFrameArtikelEdit : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TFrameArtikelEdit(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameArtikelEdit() override;

  // Opens, locks or creates the article and sets the pages; a failure is
  // shown and leaves the editor as far as it got.
  void Init(const std::string& artikelID, const std::string& parentID, const std::string& warengruppe,
            IFrameqvoPlanung* planung, db::TTransaction* transaction, bool vorgangszeile, bool neueStueckliste);
  // Save or discard; false when the save was refused (the editor stays).
  bool Beenden(bool save);
  TUID GetArtikelID();
  void RefreshUnterartikel();
  void JvPageControl1Change();
  TDMArtikel& Modul() { return *modul_; }
  bool Beendet() const { return beendet_; }
  // Whether the input differs from the stored article (a new one always does).
  bool IsModified();

  QTabWidget* JvPageControl1;
  QWidget* TabKopf;
  QWidget* TabLieferanten;
  QWidget* TabKalkulation;
  QWidget* TabZusatz;
  QWidget* TabUnterartikel;
  QWidget* TabLager;
  TFrameArtikelkopf* FrameArtikelkopf1;
  TFrameArtAdr* FrameArtAdr1;
  TFrameArtikelkalkulation* FrameArtikelkalkulation1;
  TFrameArtikelZusatz* FrameArtikelZusatz1;
  QGroupBox* GroupBoxUnterartikel;
  TUnterartikelListe* FrameArtikelliste1;
  TFrameBestellLager* FrameBestellLager1;

  // Shows or hides a page (the tab stays in its place).
  void SetPageVisible(QWidget* page, bool visible);
  bool PageVisible(QWidget* page) const;

 private:
  TDMMain& dm_;
  std::unique_ptr<class TArtikelEditDialogs> dialogs_;
  std::unique_ptr<TDMArtikel> modul_;
  bool beendet_ = true;
};

class TFormArtikelEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormArtikelEdit(TDMMain& dm, QWidget* parent = nullptr);
  ~TFormArtikelEdit() override;
  void Init(const std::string& artikelID, const std::string& parentID, const std::string& warengruppe,
            IFrameqvoPlanung* planung, db::TTransaction* transaction, bool vorgangszeile, bool neueStueckliste);
  TUID GetArtikelID();
  void BitBtn1Click();
  void done(int result) override;

  TFrameArtikelEdit* FrameArtikelEdit1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TDMMain& dm_;
};

// Runs the editor modally; true when it closed with OK.
bool ShowArtikelEditor(TDMMain& dm, const std::string& id, const std::string& parent, const std::string& warengruppe,
                       IFrameqvoPlanung* planung, db::TTransaction* transaction, bool vorgangszeile,
                       bool neueStueckliste, QWidget* owner = nullptr);
// Lets the article module's list actions open the editor.
void RegisterArtikelEditor();

}  // namespace kelmoria
