#pragma once
// The article list: filter panel, grid of master articles (or of the
// children of one bill of materials) with a bill's children opened in a
// nested grid, and the article actions; the article selection dialog; the
// multi-edit of master articles.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "UnitAbstractFrameFilterGrid.h"
#include "UnitArtikellisteFilter.h"
#include "UnitDMArtikel.h"
#include "UnitFetchingListModel.h"
#include "UnitStammArtikelMultiEdit.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace kelmoria {

class TChoiceModel;
namespace memtable {
class TMemTableModel;
}

// The list's rows: multi-line cells, the type's picture, blocked rows in
// red; more rows are fetched as the grid scrolls.
class TArtikellisteModel : public TFetchingListModel {
  Q_OBJECT
 public:
  explicit TArtikellisteModel(TDMArtikel& dm, QObject* parent = nullptr);
  static const TColumns& Columns();

 protected:
  QVariant CellData(const memtable::TRowRef& row, const std::string& field, int role) const override;
};

class TFrameArtikelliste : public TAbstractFrameFilterGrid {
  Q_OBJECT
 public:
  explicit TFrameArtikelliste(TDMMain& dm, QWidget* Owner = nullptr);
  ~TFrameArtikelliste() override;

  void Init(const std::string& parent, db::TTransaction* transaction, bool stuecklistenAnzeigen,
            bool vorgangsArtikel);
  void Refresh();
  TUID GetArtikelID();
  std::string GetArtikelnummer();
  QString GetFilterCondition() override;
  TArtikellisteEingaben Eingaben() const;
  // Opens or closes the children of the current bill of materials.
  void SetExpanded(bool on);
  bool Expanded() const { return expanded_; }

  void A_NewExecute() override;
  void A_EditExecute() override;
  void A_DeleteExecute() override;
  void A_OutputExecute() override;
  void A_CopyExecute();
  void A_MultiEditExecute();
  void A_ListeLagermengenExecute();
  void A_NewListExecute();
  void A_AddArticleExecute();
  void A_ImportExecute();
  void A_ExportExecute();
  void SpeedButton1Click();

  std::unique_ptr<struct TArtikellisteDialogs> Dialogs;
  std::unique_ptr<TDMArtikel> DMArtikel;   // the list
  std::unique_ptr<TDMArtikel> DMKinder;    // the children of an opened bill
  QLineEdit *Edit1, *Edit2, *Edit3;
  QComboBox* wwDBComboBox1;
  QCheckBox* CheckBox1;
  QPushButton* SpeedButton1;
  QTableView* wwDBGrid2;
  QAction *A_Copy, *A_MultiEdit, *A_ListeLagermengen, *A_NewList, *A_AddArticle, *A_Import, *A_Export;
  QMenuBar* MainMenu;
  TArtikellisteModel* Model;

  std::function<void(const QString& text)> ShowError;
  // The multi-edit dialog; tests replace it. True when it wrote.
  std::function<bool(TDMMain& dm)> MultiEdit;

 private:
  void BuildFilterPanel();
  void UpdateActions();
  void CurrentRowChanged(int row);
  bool Run(const std::function<void()>& work);
  void Reloaded();

  TDMMain& dm_;
  TChoiceModel* gruppen_;
  memtable::TMemTableModel* kinderModel_ = nullptr;
  QWidget* kinderPanel_ = nullptr;
  std::string parent_;
  db::TTransaction* transaction_ = nullptr;
  bool stuecklisten_ = true;
  bool vorgangsArtikel_ = false;
  bool expanded_ = false;
};

class TFormArtikelauswahl : public QDialog {
  Q_OBJECT
 public:
  explicit TFormArtikelauswahl(TDMMain& dm, QWidget* parent = nullptr);
  TFrameArtikelliste* FrameArtikelliste1;
  QPushButton *ButtonOK, *ButtonAbbrechen;
};

class TFormStammArtikelMultiEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormStammArtikelMultiEdit(TDMMain& dm, QWidget* parent = nullptr);
  ~TFormStammArtikelMultiEdit() override;
  void LoadArtikel();
  // The ticked values as the write takes them.
  TMultiEditWerte Werte() const;
  void ApplyChanges();
  void CheckBoxAllClick();
  // Enables the editors of the ticked boxes.
  void CheckBox1Click();

  TStammArtikelMultiEditDaten Daten;
  QTableView* wwDBGrid1;
  QCheckBox* CheckBoxAll;
  QCheckBox* CheckBoxen[10];     // CheckBox1 .. CheckBox10
  QDoubleSpinBox* JvCalcEdit[7];  // JvCalcEdit1 .. JvCalcEdit7
  QComboBox* ComboBox1;           // price basis
  QComboBox* wwDBComboBox1;       // article group
  QComboBox* Lieferant;           // the supplier search, suppliers only
  QPushButton *ButtonOK, *ButtonAbbrechen;

 private:
  TDMMain& dm_;
  memtable::TMemTableModel* model_;
  TChoiceModel* gruppen_;
  TChoiceModel* lieferanten_;
};

// Without the article editor (TSalesMasterdataSlots::Artikel.Editor) "Neu",
// "Bearbeiten" and "Stückliste erstellen" stay disabled; without the stock
// list (ArtikelLagermengen) its action.

inline constexpr const char* kArtikellisteLayoutKey = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\Artikel";

}  // namespace kelmoria
