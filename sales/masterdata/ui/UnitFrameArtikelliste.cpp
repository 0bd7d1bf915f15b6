/*
 * Shows the article master list with its filter line, toolbar, menus and a nested grid for the
 * children of a bill, and adds a selection dialog around that list and a dialog that changes many
 * articles at once. A filter edit calls Refresh, which collects the inputs in Eingaben, builds the
 * condition, opens DMArtikel with it and ends in Reloaded, where model, current row and actions
 * catch up. The grid's current row and the dataset cursor of DMArtikel are kept on the same
 * record, because the actions work on the cursor. A second module, DMKinder, holds the children,
 * so opening a bill leaves that cursor alone. The host has to call Init before the list has rows,
 * and LoadArtikel before the multi-edit dialog has any.
 */
#include "UnitFrameArtikelliste.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "MemTableModel.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitMasterdataDB.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "UnitNumberFields.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Looks the slot up at each call, so a runner registered after the frame was built is still found.
// The function may be empty; callers test it before running it.
const std::function<void(TDMMain&)>& LagermengenRunner() { return SalesMasterdataSlots().ArtikelLagermengen; }

bool EditorVorhanden() { return bool(SalesMasterdataSlots().Artikel.Editor); }

const QColor kGridColor(0xFF, 0xFF, 0xF5);  // $F5FFFF is BGR

// Computed cells join their lines with a carriage return.
class TKinderModel : public memtable::TMemTableModel {
 public:
  using memtable::TMemTableModel::TMemTableModel;
  QVariant data(const QModelIndex& index, int role) const override {
    QVariant v = memtable::TMemTableModel::data(index, role);
    // Only text for display is changed; numbers and the other roles pass through as the base model
    // gives them.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
      return v.toString().replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return v;
  }
};

// The selection mark "J"/"N" as a check box.
class TMarkModel : public memtable::TMemTableModel {
 public:
  using memtable::TMemTableModel::TMemTableModel;
  // Column 0 is drawn from the stored letter: "J" is checked, and anything else, an empty value
  // included, is unchecked. This model only paints; the mark is written by the click handler in
  // TFormStammArtikelMultiEdit.
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 0 && role == Qt::CheckStateRole)
      return memtable::TMemTableModel::data(index, Qt::DisplayRole).toString() == QStringLiteral("J") ? Qt::Checked
                                                                                                       : Qt::Unchecked;
    // Without this the letter itself would stand beside the check box.
    if (index.column() == 0 && role == Qt::DisplayRole) return {};
    return memtable::TMemTableModel::data(index, role);
  }
};

}  // namespace

// The module's boxes go to the frame.
struct TArtikellisteDialogs : TListDialogs<TArtikelDialogs> {
  // The error callback reads f->ShowError when it is called, not now, so a handler put in later is
  // the one that runs.
  explicit TArtikellisteDialogs(TFrameArtikelliste* f)
      : TListDialogs({[f](const QString& t) { f->ShowError(t); },
                      [f](const QString& t) { MessageDlg(t, TMsgDlgType::mtInformation, mbOK, f); },
                      [f](const QString& t) {
                        return MessageDlg(t, TMsgDlgType::mtConfirmation, mbYes | mbNo, f) == mrYes;
                      }}),
        F(f) {}
  TAntwort AskYesNoCancel(const std::string& t) override {
    const int r = MessageDlg(Q(t), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, F);
    // Any answer but yes or no counts as cancel.
    return r == mrYes ? TAntwort::Ja : r == mrNo ? TAntwort::Nein : TAntwort::Abbrechen;
  }
  std::string PictureOpenFile() override { return {}; }
  std::string PictureSaveFile() override { return {}; }
  TFrameArtikelliste* F;
};

// ---- model

const TArtikellisteModel::TColumns& TArtikellisteModel::Columns() {
  // The order matters beyond the titles: column 0 is the expander, Reloaded selects column 2, the
  // frame's constructor has one width per entry, and a header click finds its field by position
  // here. A new column has to be followed up in those places.
  static const TColumns c = {
      {"ARTIKELTYP", "~"},           {"ARTIKEL_TYP_IMAGE", "Artikeltyp~"}, {"ART_MATCH", "Artikelnummer~Matchcode"},
      {"TEXT", "Kurztext~Beschreibung"}, {"EK1", "Preis EK~"},          {"VK", "Preis VK~"},
      {"BILD", "Bild~"}};
  return c;
}

TArtikellisteModel::TArtikellisteModel(TDMArtikel& dm, QObject* parent)
    : TFetchingListModel(FetchingRows(dm, dm.Artikel), Columns(), parent) {}

// Answers for one cell by role; a role or field not handled gives an empty value, so the view
// draws nothing for it.
QVariant TArtikellisteModel::CellData(const memtable::TRowRef& row, const std::string& field, int role) const {
  if (role == Qt::BackgroundRole) return kGridColor;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue((field == "EK1" || field == "VK" ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  if (role == Qt::DecorationRole) {
    if (field == "ARTIKEL_TYP_IMAGE") {
      const auto& images = SalesImages().ImageListDBGrid;
      const int i = static_cast<int>(memtable::ValueAsInteger(row.Value("ARTIKEL_TYP_IMAGE")));
      // An image number outside the list falls through to the empty value instead of reaching
      // Image().
      if (i >= 0 && i < images.Count()) return QPixmap::fromImage(images.Image(i));
    }
    if (field == "BILD" && !row.IsNull("BILD")) {
      // get_if gives null when the value is not a byte block; then, as with bytes that no image
      // format can read, the cell stays without a picture.
      const auto* bytes = std::get_if<db::TBytes>(&row.Value("BILD"));
      QPixmap p;
      // The picture is fitted into 48 x 36 and keeps its proportions: 400 x 200 becomes 48 x 24,
      // and a smaller one is enlarged. It is decoded anew on each request, as nothing is cached
      // here.
      if (bytes && p.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size())))
        return p.scaled(48, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
  }
  if (role == Qt::ToolTipRole && field == "ARTIKELTYP" && memtable::ValueAsInteger(row.Value("ARTIKELTYP")) == 2)
    return T("Stückliste aufklappen");
  if (role != Qt::DisplayRole) return {};
  // Article type 2 is a bill of materials and gets the plus sign; SetExpanded tests the same
  // number before it opens the children.
  if (field == "ARTIKELTYP") return memtable::ValueAsInteger(row.Value("ARTIKELTYP")) == 2 ? QStringLiteral("+") : QString();
  // These two fields are shown through the decoration role; their raw value must not appear as
  // text next to the image.
  if (field == "ARTIKEL_TYP_IMAGE" || field == "BILD") return {};
  return CellLines(row, field);
}

// ---- frame

TFrameArtikelliste::TFrameArtikelliste(TDMMain& dm, QWidget* Owner) : TAbstractFrameFilterGrid(Owner), dm_(dm) {
  TWaitCursorGuard wait;
  setObjectName(QStringLiteral("FrameArtikelliste"));
  // A replaceable member rather than a direct call: Run, Refresh and the modules' dialogs report
  // errors through it.
  ShowError = [this](const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK, this); };
  // Loads the articles before the dialog is shown, and tells the caller by its result whether OK
  // was pressed. A failure while loading leaves through the caller and is reported by Run.
  MultiEdit = [this](TDMMain& m) {
    TFormStammArtikelMultiEdit dlg(m, this);
    dlg.LoadArtikel();
    return dlg.exec() == QDialog::Accepted;
  };
  // Has to exist before the two modules, which are given plain pointers to it.
  Dialogs = std::make_unique<TArtikellisteDialogs>(this);
  DMArtikel = std::make_unique<TDMArtikel>(dm, Dialogs.get(), Dialogs.get());
  DMKinder = std::make_unique<TDMArtikel>(dm, Dialogs.get(), Dialogs.get());
  SetSortOrder(DMArtikel->OrderBy.get());

  A_Close->setToolTip(T("Artikelliste schließen"));
  A_New->setToolTip(T("Neuen Artikel anlegen"));
  A_Edit->setToolTip(T("Artikel bearbeiten"));
  A_Delete->setToolTip(T("Artikel löschen"));
  A_Output->setObjectName(QStringLiteral("A_Print"));
  A_Output->setText(T("Ausgabe"));
  A_Output->setToolTip(T("Ausgabe"));
  // Builds an action whose slot runs inside Run, so an exception ends in an error box and does not
  // escape into the Qt event loop.
  auto make = [this](const char* name, const char* caption, const char* hint, void (TFrameArtikelliste::*slot)()) {
    auto* a = new QAction(T(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(T(hint));
    connect(a, &QAction::triggered, this, [this, slot] { Run([this, slot] { (this->*slot)(); }); });
    return a;
  };
  A_Copy = make("A_Copy", "Kopieren", "Artikel kopieren", &TFrameArtikelliste::A_CopyExecute);
  A_MultiEdit = make("A_MultiEdit", "Multiedit", "Multiedit für Stammdatenartikel.", &TFrameArtikelliste::A_MultiEditExecute);
  A_ListeLagermengen = make("A_ListeLagermengen", "Liste - Lagermengen", "Liste - Lagermengen",
                            &TFrameArtikelliste::A_ListeLagermengenExecute);
  A_NewList = make("A_NewList", "Stückliste erstellen", "Neue Stückliste erstellen", &TFrameArtikelliste::A_NewListExecute);
  A_AddArticle = make("A_AddArticle", "Artikel hinzufügen", "Artikel der aktuellen Stückliste hinzufügen",
                      &TFrameArtikelliste::A_AddArticleExecute);
  A_Import = make("A_Import", "Import", "Import", &TFrameArtikelliste::A_ImportExecute);
  A_Export = make("A_Export", "Export", "Export", &TFrameArtikelliste::A_ExportExecute);
  A_Import->setProperty("ImageIndex", 7);
  A_Export->setProperty("ImageIndex", 8);

  // toolbar in its fixed order
  ToolBar1->clear();
  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_New, A_Edit, A_Copy, A_MultiEdit, A_ListeLagermengen});
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_NewList, A_AddArticle});
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Delete);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Output);
  ToolBar1->addSeparator();
  ToolBar1->addActions({A_Import, A_Export});

  JvPopupMenu1->clear();
  JvPopupMenu1->addActions({A_New, A_Edit, A_Copy, A_MultiEdit, A_ListeLagermengen});
  JvPopupMenu1->addSeparator();
  JvPopupMenu1->addAction(A_NewList);
  JvPopupMenu1->addSeparator();
  JvPopupMenu1->addAction(A_Delete);

  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu->hide();  // the main window merges it
  QMenu* bearbeiten = MainMenu->addMenu(T("Bearbeiten"));
  bearbeiten->setProperty("GroupIndex", 41);
  bearbeiten->addActions({A_New, A_Edit, A_Copy, A_MultiEdit, A_ListeLagermengen});
  bearbeiten->addSeparator();
  bearbeiten->addAction(A_NewList);
  bearbeiten->addSeparator();
  bearbeiten->addAction(A_Delete);
  bearbeiten->addSeparator();
  bearbeiten->addAction(A_Output);
  bearbeiten->addSeparator();
  bearbeiten->addActions({A_Import, A_Export});

  BuildFilterPanel();

  Model = new TArtikellisteModel(*DMArtikel, this);
  wwDBGrid1->setModel(Model);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->setWordWrap(false);
  wwDBGrid1->setStyleSheet(QStringLiteral("QTableView { background-color: #F5FFFF; }"));
  // Room for two text lines, since the cells show pairs such as number and matchcode: a font
  // height of 16 gives 40 pixels.
  wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() * 2 + 8);
  wwDBGrid1->horizontalHeader()->setMinimumHeight(wwDBGrid1->fontMetrics().height() * 2 + 8);
  const int widths[] = {1, 10, 30, 40, 15, 15, 10};
  const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
  // Widths are counted in average characters plus 8 pixels of margin, but at least 22 pixels. With
  // 7 pixels per character, column 3 gets 40 * 7 + 8 = 288, while column 0 would get 15 and is
  // raised to 22 so the plus sign can be hit.
  for (int c = 0; c < 7; ++c) wwDBGrid1->setColumnWidth(c, std::max(widths[c] * charWidth + 8, 22));
  try {
    const std::string s =
        TqvoConfig::ReadRegString(registry::THive::HKEY_CURRENT_USER, kArtikellisteLayoutKey, "Spalten");
    // Comes after the built-in widths, so a stored layout replaces them and an empty entry leaves
    // them in force. The destructor writes the same base64 text under the same key.
    if (!s.empty()) wwDBGrid1->horizontalHeader()->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(s)));
  } catch (const std::exception&) {
    // a damaged layout gives the built-in one
  }
  // Connected after setModel, because setModel gives the view a new selection model and an earlier
  // connection would hang on the old one.
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { CurrentRowChanged(current.row()); });
  connect(wwDBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // A click on another row first changes the current row, which closes an open bill, so
    // expanded_ is already false here and the new row opens. A click on the same row simply
    // toggles.
    if (index.column() == 0) SetExpanded(!expanded_);
  });
  connect(wwDBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Column 0 is left out because clicks there open and close the bill.
    if (index.column() != 0) Run([this] { A_EditExecute(); });
  });
  // The section is the logical index, so it still fits Columns() after the user has moved columns
  // about.
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    wwDBGrid1TitleButtonClick(Q(TArtikellisteModel::Columns().at(static_cast<std::size_t>(section)).first));
  });

  // the nested grid of a bill's children
  wwDBGrid2 = new QTableView(this);
  wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
  // Reads directly from the dataset of DMKinder, which SetExpanded fills.
  kinderModel_ = new TKinderModel(DMKinder->Artikel, {"ART_MATCH", "TEXT", "EK1", "ANZAHL", "VK"}, this);
  kinderModel_->SetReadOnly(true);
  const char* titles[] = {"Artikelnummer~Matchcode", "Kurztext~Beschreibung", "Preis EK~", "Anzahl~", "Preis VK~"};
  for (int c = 0; c < 5; ++c) kinderModel_->SetTitle(c, ListTitle(titles[c]));
  wwDBGrid2->setModel(kinderModel_);
  wwDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid2->verticalHeader()->hide();
  wwDBGrid2->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() * 2 + 8);
  SetGridStyle(wwDBGrid2, false);
  const int widths2[] = {30, 40, 15, 10, 15};
  for (int c = 0; c < 5; ++c) wwDBGrid2->setColumnWidth(c, widths2[c] * charWidth + 8);
  connect(wwDBGrid2, &QTableView::doubleClicked, this, [this] {
    Run([this] {
      // A changed child may also matter to the list above, so the whole list is read again;
      // Refresh then reopens the bill.
      if (DMKinder->ArtikelBearbeiten()) Refresh();
    });
  });
  // nested under the list: 50 pixels narrower, indented
  kinderPanel_ = new QWidget(this);
  auto* nested = new QHBoxLayout(kinderPanel_);
  nested->setContentsMargins(50, 0, 0, 0);
  nested->addWidget(wwDBGrid2);
  JvNetscapeSplitter1->addWidget(kinderPanel_);
  kinderPanel_->hide();

  SetEditMode(true, true);
  Timer1->stop();  // the host's Init reads the list
  UpdateActions();
}

TFrameArtikelliste::~TFrameArtikelliste() {
  TqvoConfig::WriteRegString(registry::THive::HKEY_CURRENT_USER, kArtikellisteLayoutKey, "Spalten",
                             wwDBGrid1->horizontalHeader()->saveState().toBase64().toStdString());
  try {
    // The argument is true only when Init was given no transaction, that is when the list works in
    // the module's own IBT and not in one belonging to the host.
    DMKinder->CancelAll(!transaction_);
    DMArtikel->CancelAll(!transaction_);
  } catch (const std::exception&) {
    // nothing of the list is pending
  }
}

// Places the controls by hand from left to right, with x as the running left edge: edits at 48,
// 166 and 314, the group box at 432, the check box at 590 and the button at 774. A changed width
// moves what is built by field() and the steps after it, but the group box and check box steps are
// fixed numbers.
void TFrameArtikelliste::BuildFilterPanel() {
  QWidget* g = JvgGroupBox1;
  JvgGroupBox1->setTitle(T("Filter "));
  int x = 48;
  // Uses x without moving it, so that the control placed next lands under its caption.
  auto label = [&](const char* caption, int width) {
    auto* l = new QLabel(T(caption), g);
    l->setGeometry(x, 16, width, 16);
  };
  auto field = [&](const char* caption, int width, const char* name) {
    label(caption, width);
    auto* edit = new QLineEdit(g);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, 34, width, 22);
    // Each change of the text reads the list again, also one made by code through setText.
    connect(edit, &QLineEdit::textChanged, this, [this] { Run([this] { Refresh(); }); });
    x += width + 8;
    return edit;
  };
  Edit1 = field("Artikelnummer:", 110, "Edit1");
  Edit2 = field("Kurztext:", 140, "Edit2");
  Edit3 = field("Matchcode:", 110, "Edit3");
  label("Warengruppe:", 150);
  wwDBComboBox1 = new QComboBox(g);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  wwDBComboBox1->setGeometry(x, 34, 150, 22);
  gruppen_ = new TChoiceModel(this);
  try {
    dm_.Lookups().FillWarengruppenCombo(gruppen_, true);
  } catch (const std::exception&) {
    // without groups the combo offers none
  }
  wwDBComboBox1->setModel(gruppen_);
  // With no groups loaded the index stays at -1; Eingaben and Warengruppe both test for that.
  wwDBComboBox1->setCurrentIndex(0);
  // activated comes only from a choice of the user, so setting the index in code does not reload
  // the list.
  connect(wwDBComboBox1, &QComboBox::activated, this, [this] { Run([this] { Refresh(); }); });
  x += 158;
  CheckBox1 = new QCheckBox(T("gesperrte Artikel anzeigen"), g);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(x, 34, 180, 22);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { Run([this] { Refresh(); }); });
  x += 184;
  SpeedButton1 = new QPushButton(QStringLiteral("Exp"), g);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setToolTip(T("Expertensuche"));
  SpeedButton1->setGeometry(x, 33, 36, 24);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { Run([this] { SpeedButton1Click(); }); });
}

// Runs one user action and turns an exception into an error box. The result is true only when the
// work ran to its end; an exception not derived from std::exception passes through.
bool TFrameArtikelliste::Run(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  return false;
}

// Sets what the list shows and reads it for the first time. The transaction stays the caller's:
// only the pointer is kept, and each later Refresh uses it again, so it has to live as long as the
// list is being refreshed. Null means the module's own transaction.
void TFrameArtikelliste::Init(const std::string& parent, db::TTransaction* transaction, bool stuecklistenAnzeigen,
                              bool vorgangsArtikel) {
  parent_ = TUID(parent).str();
  transaction_ = transaction;
  stuecklisten_ = stuecklistenAnzeigen;
  vorgangsArtikel_ = vorgangsArtikel;
  DMArtikel->CancelAll(!transaction_);
  Refresh();
  // With a parent the frame is the child list of one bill: closing, import, export, multi-edit and
  // copying disappear and adding an article appears instead. UpdateActions also disables creating
  // a bill in that case.
  const bool kind = !parent_.empty();
  for (QAction* a : {A_Close, A_Import, A_Export, A_MultiEdit, A_Copy}) a->setVisible(!kind);
  A_AddArticle->setVisible(kind);
  UpdateActions();
}

// Takes a snapshot of the filter controls and the settings from Init, so that the condition is
// built from plain values.
TArtikellisteEingaben TFrameArtikelliste::Eingaben() const {
  TArtikellisteEingaben e;
  e.VorgangsArtikel = vorgangsArtikel_;
  // Without a configuration the read right counts as not given.
  e.Leserecht = qvoConfig && qvoConfig->AktRechte.ART_LESEN;
  e.Parent = parent_;
  e.Stuecklisten = stuecklisten_;
  e.Artikelnummer = Edit1->text().toStdString();
  e.Kurztext = Edit2->text().toStdString();
  e.Matchcode = Edit3->text().toStdString();
  e.GesperrteAnzeigen = CheckBox1->isChecked();
  const int row = wwDBComboBox1->currentIndex();
  // No group chosen leaves the field at its default.
  if (row >= 0) e.Warengruppe = gruppen_->Value(row).toStdString();
  return e;
}

// Gives only the condition text; Refresh hands the complete filter to Open.
QString TFrameArtikelliste::GetFilterCondition() { return Q(BuildArtikellisteFilter(Eingaben()).Conditions); }

// Reads the list again and tries to keep both the current article and an open bill. The state is
// noted first, since closing the children and opening the dataset lose it.
void TFrameArtikelliste::Refresh() {
  TWaitCursorGuard wait;
  const bool offen = expanded_;
  SetExpanded(false);
  // Noted by ID and not by position, because the new result may be sorted or filtered differently.
  const std::string id = Model->rowCount() > 0 ? DMArtikel->Artikel.AsString("ID") : std::string();
  try {
    DMArtikel->SetTransaction(transaction_ ? transaction_ : &DMArtikel->IBT);
    try {
      DMArtikel->FormularID = dm_.Lookups().GetFormularID("TFrameArtikelliste");
    } catch (const std::exception&) {
      // The list still opens when the form number cannot be looked up.
      DMArtikel->FormularID = 0;
    }
    DMArtikel->Open("", parent_, BuildArtikellisteFilter(Eingaben()));
    // An article that the new filter hides is not found; Reloaded then selects a row from wherever
    // the cursor stands.
    if (!id.empty()) DMArtikel->Artikel.Locate("ID", id);
  } catch (const std::exception& e) {
    // Runs on failure too, so that the grid matches whatever the dataset holds now, before the
    // error box appears. The bill stays closed in this case.
    Reloaded();
    ShowError(T("Fehler beim Holen der Daten!") + QStringLiteral("\r") + QString::fromUtf8(e.what()));
    return;
  }
  Reloaded();
  try {
    // Must follow Reloaded: selecting the row there runs CurrentRowChanged, which would close the
    // children again. SetExpanded tests the row itself, so nothing opens when the current one is
    // no bill.
    if (offen) SetExpanded(true);
  } catch (const std::exception&) {
    // opening the bill again is a convenience
  }
}

// Brings the grid in line with the dataset without a new query. Call it after anything that
// changed the rows or the cursor of DMArtikel.
void TFrameArtikelliste::Reloaded() {
  // Read before the model reloads, so that the grid is set to the dataset's position and not the
  // other way round.
  const int current = DMArtikel->Artikel.RecNo();
  Model->Reload();
  if (Model->rowCount() > 0) {
    // Keeps the position inside the model's rows: with 3 rows a position of 5 becomes 2 and -1
    // becomes 0. The row count test above is needed because clamp has no valid range on an empty
    // list.
    const int row = std::clamp(current, 0, Model->rowCount() - 1);
    wwDBGrid1->setCurrentIndex(Model->index(row, 2));
  }
  UpdateActions();
}

void TFrameArtikelliste::CurrentRowChanged(int row) {
  // The grid reports -1 when no row is current; the dataset cursor then stays where it is.
  // Otherwise it follows the grid, which is what editing, deleting and copying rely on.
  if (row >= 0 && row < static_cast<int>(DMArtikel->Artikel.RecordCount()))
    DMArtikel->Artikel.MoveTo(static_cast<std::size_t>(row));
  // The open children belong to the row just left.
  if (expanded_) SetExpanded(false);
  UpdateActions();
}

// Opens or closes the child grid of the current row. Closing twice does no harm; opening silently
// does nothing on an empty list, on an article that is no bill, or when the children cannot be
// read.
void TFrameArtikelliste::SetExpanded(bool on) {
  if (!on) {
    if (expanded_) DMKinder->CancelAll(false);
    expanded_ = false;
    kinderPanel_->hide();
    return;
  }
  if (Model->rowCount() == 0) return;
  const std::string id = DMArtikel->Artikel.AsString("ID");
  if (id.empty() || DMArtikel->Artikel.AsInteger("ARTIKELTYP") != 2) return;  // only bills open
  try {
    DMKinder->SetTransaction(&DMKinder->IBT);
    try {
      DMKinder->FormularID = dm_.Lookups().GetFormularID("TFrameArtikelliste");
    } catch (const std::exception&) {
      DMKinder->FormularID = 0;
    }
    // The bill's ID goes in as a bound parameter and not as part of the text.
    DMKinder->Open("", "", {" and (PARENT = :F_PARENT)", {{"F_PARENT", id}}});
    DMKinder->FetchAll();
  } catch (const std::exception&) {
    // expanded_ is still false here, so the next click on the plus sign tries again.
    return;  // the children stay closed
  }
  expanded_ = true;
  kinderPanel_->show();
}

// Sets what can be used now, from the selection, the parent and the slots that are filled. The
// slots are only read here, so one filled later shows after the next reload, row change or Init.
void TFrameArtikelliste::UpdateActions() {
  // The model test lets this run before the constructor has created the model.
  const bool selected = Model && Model->rowCount() > 0;
  A_New->setEnabled(EditorVorhanden());
  A_NewList->setEnabled(EditorVorhanden() && parent_.empty());
  A_Edit->setEnabled(EditorVorhanden() && selected);
  // Copying needs only a selected row, as it runs through dm_ and opens no window from the slots.
  A_Copy->setEnabled(selected);
  const TArtikelFenster& f = SalesMasterdataSlots().Artikel;
  A_Delete->setEnabled(selected && bool(f.Loeschen));
  A_ListeLagermengen->setEnabled(bool(LagermengenRunner()));
  A_AddArticle->setEnabled(bool(f.Auswahl));
  // the windows of other parts: disabled while theirs is not there
  A_Output->setEnabled(bool(f.Drucken));
  A_Import->setEnabled(bool(f.Importieren));
  A_Export->setEnabled(bool(f.Exportieren));
  SpeedButton1->setEnabled(bool(f.Suchen));
}

// An empty ID stands for no row; the callers test for it.
TUID TFrameArtikelliste::GetArtikelID() { return Model->rowCount() > 0 ? DMArtikel->GetRecordID() : TUID(); }

std::string TFrameArtikelliste::GetArtikelnummer() {
  return Model->rowCount() > 0 ? DMArtikel->Artikel.AsString("ARTIKELNUMMER_E") : std::string();
}

// The group picked in the filter, handed on to a new article or a new bill; empty when none is
// picked.
std::string Warengruppe(QComboBox* combo, TChoiceModel* model) {
  const int row = combo->currentIndex();
  return row < 0 ? std::string() : model->Value(row).toStdString();
}

void TFrameArtikelliste::A_NewExecute() {
  // The module works on its own dataset here, so Reloaded is enough and no new query is made.
  DMArtikel->NeuerArtikel(Warengruppe(wwDBComboBox1, gruppen_));
  Reloaded();
}

void TFrameArtikelliste::A_EditExecute() {
  if (GetArtikelID().empty()) return;
  DMArtikel->ArtikelBearbeiten();
  Reloaded();
}

void TFrameArtikelliste::A_DeleteExecute() {
  DMArtikel->ArtikelLoeschen();
  Reloaded();
}

void TFrameArtikelliste::A_OutputExecute() { DMArtikel->Drucken(); }

void TFrameArtikelliste::A_CopyExecute() {
  // The copy is made through dm_ and not through the list's dataset, so the row is there only
  // after Refresh. Refresh first returns to the original; if the copy is then found, the second
  // Reloaded moves the grid on to it. A copy hidden by the filter leaves the selection as Refresh
  // set it.
  const TUID id = GetArtikelID();
  if (id.empty()) return;
  const TUID neu = dm_.CopyArtikelAlsKopie(id.str());
  Refresh();
  if (!neu.empty() && DMArtikel->Locate(neu.str())) Reloaded();
}

void TFrameArtikelliste::A_MultiEditExecute() {
  // The dialog writes through its own module, so the list has to be queried again, but only after
  // OK.
  if (MultiEdit && MultiEdit(dm_)) Refresh();
}

void TFrameArtikelliste::A_ListeLagermengenExecute() {
  // Calling an empty std::function would throw, hence the test.
  if (LagermengenRunner()) LagermengenRunner()(dm_);
}

void TFrameArtikelliste::A_NewListExecute() {
  DMArtikel->NeueStueckliste(Warengruppe(wwDBComboBox1, gruppen_));
  Reloaded();
}

void TFrameArtikelliste::A_AddArticleExecute() {
  DMArtikel->ArtikelHinzufuegen();
  Reloaded();
}

void TFrameArtikelliste::A_ImportExecute() {
  DMArtikel->Importieren();
  Reloaded();
}

void TFrameArtikelliste::A_ExportExecute() { DMArtikel->Exportieren(); }

void TFrameArtikelliste::SpeedButton1Click() {
  DMArtikel->Suchen();
  QFont f = SpeedButton1->font();
  // Bold type tells the user that a filter from the expert search is still narrowing the list.
  f.setBold(DMArtikel->Artikel.Filtered());
  SpeedButton1->setFont(f);
  Reloaded();
}

// ---- selection dialog

TFormArtikelauswahl::TFormArtikelauswahl(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  // The dialog only frames the list. Its user has to call Init on FrameArtikelliste1 before
  // showing it and read the chosen ID after OK. OK stays enabled on an empty list, so that ID can
  // be empty.
  setObjectName(QStringLiteral("FormArtikelauswahl"));
  setWindowTitle(T("Artikelauswahl"));
  auto* layout = new QVBoxLayout(this);
  FrameArtikelliste1 = new TFrameArtikelliste(dm, this);
  layout->addWidget(FrameArtikelliste1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonOK = new QPushButton(SalesGlyph("OKBITMAP"), T("OK"), this);
  ButtonAbbrechen = new QPushButton(SalesGlyph("CANCELBITMAP"), T("Abbrechen"), this);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonAbbrechen);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  resize(1000, 600);
  // Centres the dialog over the parent's window: at 1000 x 600 its corner lies 500 left of and 300
  // above the middle. Without a parent the position is left to the system.
  if (QWidget* main = parent ? parent->window() : nullptr)
    move(main->geometry().center() - QPoint(width() / 2, height() / 2));
  ApplyStandardLook(this);
}

// ---- multi-edit

namespace {
// The index is the number of the box throughout this dialog: 0 to 7 are column values, with the
// price basis at 3, 8 is the supplier and 9 the group. Werte, CheckBox1Click and the editor arrays
// depend on this order.
const char* const kMultiEditCaptions[10] = {"Listenpreis [%] auf Hersteller-Grundpreis",
                                            "Einkaufsrabatt [%] vom Hersteller-Grundpreis",
                                            "Verkaufsrabatt [%] vom Listenpreis",
                                            "Preisbasis für Aufschläge",
                                            "Anlieferungsaufschlag [%]",
                                            "Vertragsaufschlag [%]",
                                            "Montageaufschlag [%]",
                                            "Mehwertsteuer [%]",
                                            "Lieferant hinzufügen",
                                            "Warengruppe"};
}  // namespace

// Builds the controls only; articles and suppliers come with LoadArtikel, which has to run before
// the dialog is shown.
TFormStammArtikelMultiEdit::TFormStammArtikelMultiEdit(TDMMain& dm, QWidget* parent)
    : QDialog(parent), Daten(dm), dm_(dm) {
  setObjectName(QStringLiteral("FormStammArtikelMultiEdit"));
  setWindowTitle(T("Stammdatenartikel bearbeiten"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  model_ = new TMarkModel(Daten.MemData, {"CHECK", "Artikelnummer", "MATCHCODE"}, this);
  model_->SetTitle(0, T("Auswahl"));
  model_->SetTitle(1, T("Artikelnummer"));
  model_->SetTitle(2, T("Matchcode"));
  wwDBGrid1->setModel(model_);
  SetGridStyle(wwDBGrid1, true);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->verticalHeader()->hide();
  const int cw = wwDBGrid1->fontMetrics().averageCharWidth();
  wwDBGrid1->setColumnWidth(0, 8 * cw);
  wwDBGrid1->setColumnWidth(1, 40 * cw);
  wwDBGrid1->setColumnWidth(2, 30 * cw);
  // one click toggles the mark
  connect(wwDBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // Only the mark column reacts, and a row beyond the dataset is ignored before the cursor is
    // moved.
    if (index.column() != 0 || index.row() >= static_cast<int>(Daten.MemData.RecordCount())) return;
    Daten.MemData.MoveTo(static_cast<std::size_t>(index.row()));
    const bool on = Daten.MemData.AsString("CHECK") == "J";
    Daten.MemData.Edit();
    // "J" turns into "N"; any other value, an empty one too, turns into "J".
    Daten.MemData.SetValue("CHECK", std::string(on ? "N" : "J"));
    Daten.MemData.Post();
  });
  left->addWidget(wwDBGrid1, 1);
  CheckBoxAll = new QCheckBox(T("Alle"), this);
  CheckBoxAll->setObjectName(QStringLiteral("CheckBoxAll"));
  CheckBoxAll->setChecked(true);
  connect(CheckBoxAll, &QCheckBox::clicked, this, [this] { CheckBoxAllClick(); });
  left->addWidget(CheckBoxAll);
  layout->addLayout(left, 1);

  auto* grid = new QGridLayout;
  for (int i = 0; i < 10; ++i) {
    CheckBoxen[i] = new QCheckBox(T(kMultiEditCaptions[i]), this);
    CheckBoxen[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    connect(CheckBoxen[i], &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  }
  for (int i = 0; i < 7; ++i) {
    JvCalcEdit[i] = new QDoubleSpinBox(this);
    SelectAllOnFocus(JvCalcEdit[i]);
    JvCalcEdit[i]->setObjectName(QStringLiteral("JvCalcEdit%1").arg(i + 1));
    JvCalcEdit[i]->setDecimals(2);
    // Negative numbers are allowed, so a percentage can act in either direction.
    JvCalcEdit[i]->setRange(-999999.99, 999999.99);
  }
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  for (const char* t : {"Einkaufspreis", "Listenpreis Hersteller", "Listenpreis nach Aufschlag/Abschlag"})
    ComboBox1->addItem(T(t));
  // Adding the first item selects it by itself; -1 takes that back, so no basis is written until
  // the user picks one.
  ComboBox1->setCurrentIndex(-1);
  wwDBComboBox1 = new QComboBox(this);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  gruppen_ = new TChoiceModel(this);
  // Not caught here, unlike in the filter line: without the groups the dialog does not open and
  // the error goes to the caller.
  dm.Lookups().FillWarengruppenCombo(gruppen_, false);
  wwDBComboBox1->setModel(gruppen_);
  wwDBComboBox1->setCurrentIndex(gruppen_->rowCount() > 0 ? 0 : -1);
  Lieferant = new QComboBox(this);
  Lieferant->setObjectName(QStringLiteral("FrameAdressSuche1"));
  Lieferant->setEditable(true);
  // Text typed in the search must not become an entry, because Werte takes the supplier's value
  // from the entry's position.
  Lieferant->setInsertPolicy(QComboBox::NoInsert);
  lieferanten_ = new TChoiceModel(this);
  Lieferant->setModel(lieferanten_);
  // editor of each box: CheckBox1..8 the numbers and the price basis, 9 the supplier, 10 the group
  QWidget* editors[10] = {JvCalcEdit[0], JvCalcEdit[1], JvCalcEdit[2], ComboBox1, JvCalcEdit[3],
                          JvCalcEdit[4], JvCalcEdit[5], JvCalcEdit[6], Lieferant, wwDBComboBox1};
  // Only the place on the screen changes: row 8 shows index 9 and row 9 shows index 8, while the
  // arrays keep their numbering.
  const int order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8};  // the group before the supplier
  for (int r = 0; r < 10; ++r) {
    grid->addWidget(CheckBoxen[order[r]], r, 0);
    grid->addWidget(editors[order[r]], r, 1);
    // The boxes start unticked, so their editors start disabled; CheckBox1Click keeps the two in
    // step from then on.
    editors[order[r]]->setEnabled(false);
  }
  grid->setRowStretch(10, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonOK = new QPushButton(SalesGlyph("OKBITMAP2"), T("OK"), this);
  ButtonAbbrechen = new QPushButton(SalesGlyph("CANCELBITMAP2"), T("Abbrechen"), this);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonAbbrechen);
  grid->addLayout(buttons, 11, 0, 1, 2);
  layout->addLayout(grid);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    try {
      // Lives inside the try block, so the wait cursor is gone before the error box comes up.
      TWaitCursorGuard wait;
      ApplyChanges();
    } catch (const std::exception& e) {
      ShowException(e, this);
      // The dialog stays open with its inputs after an error; only a complete run reaches accept,
      // and only then does the list refresh.
      return;
    }
    accept();
  });
  connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  resize(980, 520);
  ApplyStandardLook(this);
}

TFormStammArtikelMultiEdit::~TFormStammArtikelMultiEdit() = default;

void TFormStammArtikelMultiEdit::LoadArtikel() {
  TWaitCursorGuard wait;
  Daten.LoadArtikel();
  // the supplier search lists supplier addresses only
  const std::vector<std::string> entries = Daten.LieferantenEintraege();
  lieferanten_->SetEntries(entries);
  // Nothing is preselected, so ticking the supplier box alone adds no supplier.
  Lieferant->setCurrentIndex(-1);
}

// Collects the values of the ticked boxes only; a column that is missing from the result was not
// chosen. A ticked choice box with nothing selected is left out as well.
TMultiEditWerte TFormStammArtikelMultiEdit::Werte() const {
  TMultiEditWerte w;
  const auto& spalten = MultiEditSpalten();
  // Goes through text with exactly two decimals, so 12.35 arrives as "12.35" and not as the
  // nearest binary fraction. QString::number writes a point whatever the locale.
  auto zahl = [](QDoubleSpinBox* e) { return db::TValue(Currency::FromString(QString::number(e->value(), 'f', 2).toStdString())); };
  // Box to number edit: the price basis at 3 has a choice box and no number edit, so the later
  // ones move down by one. Box 4 reads edit 3 and box 7 reads edit 6; the -1 is never used as an
  // index, as i == 3 is handled first.
  const int calc[8] = {0, 1, 2, -1, 3, 4, 5, 6};
  for (int i = 0; i < 8; ++i) {
    if (!CheckBoxen[i]->isChecked()) continue;
    if (i == 3) {
      // no basis chosen: nothing written for it
      const int b = ComboBox1->currentIndex();
      if (b >= 0) w.Spalten[spalten[3]] = MultiEditPreisbasen()[static_cast<std::size_t>(b)];
    } else {
      w.Spalten[spalten[static_cast<std::size_t>(i)]] = zahl(JvCalcEdit[calc[i]]);
    }
  }
  if (CheckBoxen[9]->isChecked() && wwDBComboBox1->currentIndex() >= 0)
    w.Spalten["WARENGRUPPE"] = gruppen_->Value(wwDBComboBox1->currentIndex()).toStdString();
  // The supplier is kept apart from the column values, as it is added to the articles and replaces
  // no column.
  if (CheckBoxen[8]->isChecked() && Lieferant->currentIndex() >= 0)
    w.Lieferant = lieferanten_->Value(Lieferant->currentIndex()).toStdString();
  return w;
}

// Errors are left to the OK handler, which shows them and keeps the dialog open.
void TFormStammArtikelMultiEdit::ApplyChanges() { Daten.ApplyChanges(Werte()); }

// Sets the marks of the whole list at once. It works in one direction only: a click on a single
// mark does not change this box.
void TFormStammArtikelMultiEdit::CheckBoxAllClick() { Daten.SetAlle(CheckBoxAll->isChecked()); }

void TFormStammArtikelMultiEdit::CheckBox1Click() {
  QWidget* editors[10] = {JvCalcEdit[0], JvCalcEdit[1], JvCalcEdit[2], ComboBox1, JvCalcEdit[3],
                          JvCalcEdit[4], JvCalcEdit[5], JvCalcEdit[6], Lieferant, wwDBComboBox1};
  // Disabling keeps the entered value, so ticking the box again brings it back; until then Werte
  // ignores it.
  for (int i = 0; i < 10; ++i) editors[i]->setEnabled(CheckBoxen[i]->isChecked());
}

}  // namespace kelmoria
