#pragma once
// The line page of the document editor: the grid of one document's lines
// (with their VAT rows and totals below), the editor's menu, toolbar and
// actions, and the tabs between planning, article list and 3D world. Every
// line operation goes to the line module the frame owns; everything that
// concerns the whole document is raised to the host.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "ActionTable.h"
#include "UnitDMVZ.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTabBar;
class QToolBar;
class QToolButton;

class QDialog;

namespace kelmoria {

class IArtikelPlanung;
class TDMMain;
class TUndo;

// What the frame asks of the host; an empty member makes its action a no-op.
struct TDeleteRequest {
  TUIDArray VZIDs;
  TIntegerDynArray GrafikIDs;
  TUID AnzeigeID;  // the line to stay on after the delete
  TUID AnchorID;   // the line to show at the bottom of the grid
};
struct TVorgangszeilenEvents {
  std::function<void()> OnNewClick, OnSaveClick, OnSaveAsClick, OnExitClick, OnKonditionenClick,
      OnKundenAdresseClick, OnVorgangEditClick, OnEigeneAdresseClick, OnVertreterClick, OnVertreterAddClick,
      OnVertreterRemoveClick, OnChangeKundeClick, OnRefresh2DBeschriftung;
  std::function<void(const std::string& fileName)> OnOpenClick;
  std::function<void(bool bestellung)> OnPrintClick;
  std::function<void(const TDeleteRequest& request)> OnDeleteClick;
  std::function<void(const TUIDArray& vzIDs, db::TBytes& stream, const TIntegerDynArray& grafikIDs)> OnCopyClick;
  std::function<void(int userInsert)> OnPasteClick, OnFastPasteClick;
  std::function<void(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs)> OnFastCopyClick;
  std::function<bool()> OnCanFastPaste;
  std::function<void(int)> OnUpdateActions, OnTabChange;
  // The planning's block stream of one graphic (empty when there is none).
  std::function<db::TBytes(std::int32_t grafikID)> OnGetBlockStream;
  // A placeholder graphic in the planning for an imported line; 0: none.
  std::function<std::int32_t()> OnPlatzhalterGrafik;
};

// The grid's rows over the loaded lines of the module.
class TVZModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { cPosition, cArtikel, cText, cMenge, cPreis, cGesamt, cBild, cStatus, cCount };
  // Qt::UserRole + n: the cell's item n as text (empty when hidden)
  static constexpr int ItemRole = Qt::UserRole + 100;
  explicit TVZModel(TDMVZ& vz, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  void Reload();
  // The items of a cell: field, caption, text; hidden items are left out.
  struct TItem {
    const char* Field;
    QString Text;
    bool ReadOnly;
  };
  std::vector<TItem> Items(int row, int column) const;
  bool ShowPreise = false, ShowErloes = false, NurLesen = false;
  // Rows of sub-articles whose parts list is folded in.
  bool IsFoldParent(int row) const;
  std::set<std::string> Eingeklappt;

 private:
  TDMVZ& vz_;
  mutable std::unordered_map<std::string, QPixmap> bilder_;
  std::set<std::string> parents_;  // article copies that have sub-articles
};

// Draws the items of a cell one under the other and edits the editable ones.
class TVZDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TVZDelegate(TVZModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Writes the typed values of a cell; a refused value raises and the line keeps its old values.
  std::function<void(int row, const std::vector<std::pair<std::string, std::string>>& values)> OnCommit;
  // Typed values kept after a refused input, shown again by the next editor.
  mutable std::map<std::string, std::string> Kept;

 private:
  TVZModel& model_;
};

class TVZGrid : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  std::function<void(QMouseEvent*)> OnMousePress, OnMouseRelease;
  std::function<void(int dropRow)> OnDropRow;
  std::function<void()> OnEscape;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TFrameVorgangszeilen : public QWidget {
  Q_OBJECT
 public:
  TFrameVorgangszeilen(TDMMain& dm, TVorgangDialogs* dialogs, QWidget* parent = nullptr);
  ~TFrameVorgangszeilen() override;

  void Init(const std::string& projID, const std::string& vorgangID, TUndo* undo, db::TTransaction* transaction,
            IFrameqvoPlanung* planung);
  void SetWaehrungLabels();
  bool IsModified() const;
  void CloseVorgangszeilen(bool commit);
  void SetNurLesen(bool nurLesen);
  bool NurLesen() const { return nurLesen_; }
  void UpdateActions();
  void ClearShortCuts();
  void SetShortCuts();
  void CheckOptionalAlternativ();

  // ---- the selection and positions (also for tests)
  std::vector<int> SelectedRows() const;  // ascending
  void SelectRows(int first, int count);
  int VisibleRows() const;
  std::string GetAnchorID(int visibleRows, bool insert, int extraRows);
  void GetInsertPosition(int& pos, std::string& anchorID);
  void SetClickRow(int row);  // the grid row as a mouse click takes it
  void Reposition(const std::string& anchorID);

  // ---- action handlers
  void AddZeile(const std::string& action);
  void MoveUp();
  void MoveDown();
  // "3D Bild ändern": the first selected line's graphic in the planner's
  // article view; the document counts as changed in any case.
  void Bild3DAendern();
  void MoveTo(int dropRow);
  void DeleteSelected();
  void DeleteAll();
  void Toggle(const std::string& action);
  void Kalkulation();
  // "Aus pCon importieren ...": the basket or order file into the lines (by its extension).
  void ImportEGR(const std::string& fileName);
  void RefreshSumme();
  void EditCurrent();
  void ZusatzrabattText(const QString& text);
  void ShowErloes();
  void ShowPreise();
  void ToggleFold(int row);

  // ---- configured catalogue articles, through the planning frame
  // (UnitFrameVorgangszeilenArtikel.cpp); null: their actions stay off
  void SetArtikelPlanungDienste(IArtikelPlanung* dienste);
  // The planning frame is busy: pasting and inserting articles wait.
  bool PlanungBeschaeftigt() const;
  void ArtikelEinfuegen();
  void Fakturaeigenschaften();
  void MerkmaleKopieren();
  void KopierteMerkmaleAnwenden();
  void AlleArtikelAktualisieren();
  void ArtikelkonfigurationenPruefen();

  QAction* Action(const std::string& name) const;
  // The frame's actions, one row each with what it does and when.
  const TActionTable& Actions() const { return actions_; }

  TDMVZ& VZ() { return *vz_; }
  TVorgangszeilenEvents Events;
  // The line-import wizard's run; tests replace it. Null: exec().
  std::function<int(QDialog&)> RunImport;
  TVZGrid* wwDBGrid1;
  TVZModel* Model;
  TVZDelegate* Delegate;
  QTableView* wwDBGrid3;
  QAbstractTableModel* MwstModel;
  QWidget *PanelMwst, *PanelSumme;
  std::vector<QLabel*> SummenCaptions, SummenWerte;
  QTabBar* JvgPageControlSales;
  QMenuBar* JvMainMenu1;
  QToolBar* ToolBar1;
  QToolButton* InsertButton;
  // Help file opener and web site opener (tests replace them).
  std::function<void(const QString& url)> OpenUrl;
  static const char* const InternetAdresse;

 private:
  void BuildActions();
  void PrintLight();
  void ArtikelInStammdaten();
  void FastCopy();
  void CopyToClipboard();
  void ImportEGRDialog();
  void BuildMenu();
  void BuildToolBar();
  void BuildGrids();
  void DMVZDataChange();
  void CurrentRowChanged();
  void Guarded(const std::function<void()>& work);
  void Collect(const std::vector<int>& rows, TUIDArray& ids, TIntegerDynArray& grafikIDs) const;
  void Reselect(int count);
  void Verschoben(const TUIDArray& ids, const std::string& anchor);
  void PageChanged(int index);
  void UpdateSummen();
  bool SalesMode() const;

  TDMMain& dm_;
  std::unique_ptr<TDMVZ> vz_;
  TActionTable actions_;
  TUID projID_, vorgangID_;
  TUndo* undo_ = nullptr;
  IFrameqvoPlanung* planung_ = nullptr;
  IArtikelPlanung* artikel_ = nullptr;
  bool nurLesen_ = false;
  bool loading_ = false;
  int clickRow_ = 0;
  TUID clickLineID_;
  std::string pendingAnchor_;
  bool rowHeight300_ = true;
};

}  // namespace kelmoria
