/*
 * Shows the master addresses as a filterable grid and runs the actions on the selected one. Filter
 * inputs are collected by Eingaben, turned into a filter by BuildAdresslisteFilter and applied in
 * Refresh, which then reloads the model. CurrentRowChanged keeps the cursor of DMAdr->Adressen on
 * the grid's current row; the postal rows, the identity getters and the enabling of actions rely
 * on that cursor. Questions and message boxes go through replaceable function members, which the
 * data module also reaches through Dialogs. Optional functions come from slots, and an empty slot
 * disables its action.
 */
#include "UnitFrameAdressliste.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include "MemTableModel.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitConfig.h"
#include "UnitDMAdressDuplettenPruefung.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFormAdressDuplettenPruefung.h"
#include "UnitMessages.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Fetched anew at each use and not stored in the frame, so UpdateActions and the handler both see
// the slot as it stands at that moment.
const std::function<void(TDMMain&)>& SerienbriefRunner() { return SalesMasterdataSlots().SerienbriefListe; }

}  // namespace

// The module's boxes go to the frame's functions.
struct TAdresslisteDialogs : TListDialogs<TAdrDialogs> {
  // The lambdas keep the frame and look up ShowError, Inform and Ask only when called, so
  // replacing one of these members later also changes what the data module shows. The data module
  // gets a plain bool: Yes is true, No and Abort are both false.
  explicit TAdresslisteDialogs(TFrameAdressListe* f)
      : TListDialogs({[f](const QString& t) { f->ShowError(t); }, [f](const QString& t) { f->Inform(t); },
                      [f](const QString& t) { return f->Ask(t) == mrYes; }}) {}
};

// ---- model

const TAdresslisteModel::TColumns& TAdresslisteModel::Columns() {
  // The order is the order of the grid's columns. Other code depends on it: a click on column 0
  // folds the postal rows, a header click uses the section number as an index into this list, and
  // the constructor's widths have one entry per column.
  static const TColumns c = {
      {"ID", "Adressen~~"},          {"NUMMER_MATCHCODE", "Matchcode~Adressnummer~"},
      {"NAME", "Name1~Name2~Name3"}, {"ANSCHRIFT", "Straße~Ort~"},
      {"TELEFON", "Telefon~Fax~E-Mail"}, {"ADR_TYP", "Adresstyp~~"}};
  return c;
}

TAdresslisteModel::TAdresslisteModel(TDMAdr& dm, std::map<int, QString> typNamen, QObject* parent)
    : TFetchingListModel(FetchingRows(dm, dm.Adressen), Columns(), parent), typNamen_(std::move(typNamen)) {}

// Text is given for the display role alone; roles not handled here get an invalid QVariant, so the
// view uses its defaults. The ID column never shows the key itself, only the "+" that folds out
// the postal rows.
QVariant TAdresslisteModel::CellData(const memtable::TRowRef& row, const std::string& field, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
  if (role == Qt::ToolTipRole && field == "ID") return T("Anschriften anzeigen");
  if (role != Qt::DisplayRole) return {};
  if (field == "ID") return QStringLiteral("+");
  if (field == "ADR_TYP") {
    // A type number without a known name gives an empty cell, not the bare number.
    auto it = typNamen_.find(static_cast<int>(memtable::ValueAsInteger(row.Value("ADR_TYP"))));
    return it == typNamen_.end() ? QVariant() : it->second;
  }
  return CellLines(row, field);
}

// ---- frame

TFrameAdressListe::TFrameAdressListe(TDMMain& dm, QWidget* Owner) : TAbstractFrameFilterGrid(Owner), dm_(dm) {
  setObjectName(QStringLiteral("FrameAdressListe"));
  // The four box functions are set before the data module is created, because its dialogs call
  // through them and calling an empty std::function throws.
  Ask = [this](const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort, this);
  };
  Inform = [this](const QString& text) { MessageDlg(text, TMsgDlgType::mtInformation, mbOK, this); };
  ShowError = [this](const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK, this); };
  // The value is both the suggestion and the result. On cancel it keeps the suggestion, so the
  // caller must look at the returned bool.
  AskNumber = [this](const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    QString v = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = v;
    return ok;
  };
  ZeigeErgebnis = [this](TDMAdressDuplettenPruefung& suche) { ZeigeAehnlicheAdressenListe(suche, this); };

  // Dialogs must exist before DMAdr, which receives the raw pointer. They must also outlive it:
  // members are destroyed in reverse order of declaration, and DMAdr is declared after Dialogs, so
  // it goes first.
  Dialogs = std::make_unique<TAdresslisteDialogs>(this);
  DMAdr = std::make_unique<TDMAdr>(dm, Dialogs.get(), Dialogs.get());
  DMAdr->ShowEvents = true;
  // A failed lookup of the form number must not keep the list from opening.
  try {
    DMAdr->FormularID = dm.Lookups().GetFormularID("TFrameAdressListe");
  } catch (const std::exception&) {
    DMAdr->FormularID = 0;  // printing then offers no stored form
  }
  SetSortOrder(DMAdr->OrderBy.get());

  // actions of the list besides those of the base
  A_Close->setToolTip(T("Adressliste schließen"));
  A_New->setToolTip(T("Neue Adresse anlegen"));
  A_New->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  A_Edit->setToolTip(T("Adresse Bearbeiten"));
  A_Edit->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  A_Delete->setToolTip(T("Adresse Löschen"));
  A_Output->setObjectName(QStringLiteral("A_Print"));
  A_Output->setToolTip(T("Ausgabe"));
  A_Output->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  // Builds one action whose handler runs inside Run, so an exception from it ends in an error box.
  // Without a hint the action keeps Qt's default tooltip, which is made from its caption.
  auto make = [this](const char* name, const char* caption, const char* hint, void (TFrameAdressListe::*slot)()) {
    auto* a = new QAction(T(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (hint) a->setToolTip(T(hint));
    connect(a, &QAction::triggered, this, [this, slot] { Run([this, slot] { (this->*slot)(); }); });
    return a;
  };
  A_Import = make("A_Import", "Import", "Import", &TFrameAdressListe::A_ImportExecute);
  A_Export = make("A_Export", "Export", "Export", &TFrameAdressListe::A_ExportExecute);
  A_Serienbriefliste = make("A_Serienbriefliste", "Serienbrief", nullptr, &TFrameAdressListe::A_SerienbrieflisteExecute);
  A_InteressentZuKundeWandeln = make("A_InteressentZuKundeWandeln", "Interessent in Kunde wandeln", nullptr,
                                     &TFrameAdressListe::A_InteressentZuKundeWandelnExecute);
  A_AdresseInAktivenVorgaengenAktualisieren =
      make("A_AdresseInAktivenVorgaengenAktualisieren", "Adresse in allen aktiven Vorgängen aktualisieren", nullptr,
           &TFrameAdressListe::A_AdresseInAktivenVorgaengenAktualisierenExecute);
  A_CheckDoppelteAdressen = make("A_CheckDoppelteAdressen", "Auf ähnliche Adressen prüfen", nullptr,
                                 &TFrameAdressListe::A_CheckDoppelteAdressenExecute);
  A_Import->setProperty("ImageIndex", 7);
  A_Export->setProperty("ImageIndex", 8);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Import);
  ToolBar1->addAction(A_Export);
  ToolBar1->addAction(A_InteressentZuKundeWandeln);

  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu->hide();  // the main window merges it
  QMenu* bearbeiten = MainMenu->addMenu(T("Bearbeiten"));
  bearbeiten->setProperty("GroupIndex", 41);
  bearbeiten->addActions({A_New, A_Edit, A_InteressentZuKundeWandeln, A_AdresseInAktivenVorgaengenAktualisieren});
  bearbeiten->addSeparator();
  bearbeiten->addAction(A_Delete);
  bearbeiten->addSeparator();
  bearbeiten->addAction(A_Output);
  bearbeiten->addSeparator();
  bearbeiten->addActions({A_Import, A_Export});
  bearbeiten->addSeparator();
  bearbeiten->addMenu(T("Listen"))->addAction(A_Serienbriefliste);

  JvPopupMenu1->clear();
  JvPopupMenu1->addActions({A_New, A_Edit, A_InteressentZuKundeWandeln, A_AdresseInAktivenVorgaengenAktualisieren});
  JvPopupMenu1->addSeparator();
  JvPopupMenu1->addAction(A_Delete);
  JvPopupMenu1->addSeparator();
  JvPopupMenu1->addAction(A_CheckDoppelteAdressen);

  // The panel is connected to Refresh before Model exists. That works because nothing in the panel
  // changes an input after connecting it, so no signal arrives during construction.
  BuildFilterPanel();

  // the grid
  std::map<int, QString> typNamen;
  // Each entry is a name, a tab and a number: "Abc<tab>4" gives typNamen[4] = "Abc". Entries
  // without a tab are skipped.
  for (const auto& e : dm.Lookups().AdrTypen(false)) {
    auto tab = e.find('\t');
    if (tab != std::string::npos) typNamen[std::atoi(e.c_str() + tab + 1)] = Q(e.substr(0, tab));
  }
  Model = new TAdresslisteModel(*DMAdr, std::move(typNamen), this);
  wwDBGrid1->setModel(Model);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->setWordWrap(false);
  // Cells hold up to three lines, so a row gets three line heights and 6 pixels of air: with a
  // font height of 15 that is 51 pixels.
  wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() * 3 + 6);
  const int widths[] = {6, 25, 30, 35, 25, 10};
  const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
  // Widths are counted in average characters. At 7 pixels per character the first column gets 6 *
  // 7 + 8 = 50 pixels and the fourth 35 * 7 + 8 = 253.
  for (int c = 0; c < 6; ++c) wwDBGrid1->setColumnWidth(c, widths[c] * charWidth + 8);
  wwDBGrid1->horizontalHeader()->setMinimumHeight(wwDBGrid1->fontMetrics().height() * 3 + 6);
  // Runs after the default widths are set, so a stored layout replaces them and they stay when
  // nothing is stored.
  RestoreLayout();
  // The selection model is created by setModel, so this must come after it. Setting another model
  // on the grid later would bring a new selection model without this connection.
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { CurrentRowChanged(current.row()); });
  connect(wwDBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == 0) SetAnschriftenAufgeklappt(!aufgeklappt_);
  });
  // The section is a logical index, so it still matches Columns() when the columns stand in
  // another order on the screen.
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    wwDBGrid1TitleButtonClick(Q(TAdresslisteModel::Columns().at(static_cast<std::size_t>(section)).first));
  });

  // the folded-out postal rows: read only, under the list
  GridAnschriften = new QTableView(this);
  GridAnschriften->setObjectName(QStringLiteral("wwDBGrid2"));
  anschriftenModel_ = new memtable::TMemTableModel(
      DMAdr->Anschriften,
      {"LI_ANSCHRIFT", "RE_ANSCHRIFT", "ANREDE", "NAME1", "STRASSE", "TELEFON1", "FAX", "E_MAIL1"}, this);
  anschriftenModel_->SetReadOnly(true);
  // These run parallel to the field list above: title 6, "Fax~Handy", belongs to the field FAX. A
  // field added there needs its title here and a higher loop limit.
  const char* titles[] = {"Lieferanschrift~", "Rechnungsanschrift~", "Anrede~Titel", "Name~",
                          "Anschrift~",       "Telefon~",            "Fax~Handy",    "E-Mail~"};
  for (int c = 0; c < 8; ++c) anschriftenModel_->SetTitle(c, ListTitle(titles[c]));
  GridAnschriften->setModel(anschriftenModel_);
  GridAnschriften->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridAnschriften->verticalHeader()->hide();
  SetGridStyle(GridAnschriften, false);
  JvNetscapeSplitter1->addWidget(GridAnschriften);
  GridAnschriften->hide();

  SetEditMode(true, true);
  Timer1->stop();  // the window's activation refreshes
  UpdateActions();
}

TFrameAdressListe::~TFrameAdressListe() {
  // The header can still be read here: child widgets are deleted by the base class destructor,
  // which runs after this body.
  SaveLayout();
  try {
    DMAdr->Save(false);
  } catch (const std::exception&) {
    // nothing of the list is pending; a failure here has nothing to lose
  }
}

// Places the inputs by hand from left to right. x is the left edge of the next one and grows by
// the width plus a gap of 8: the first input starts at 48 and is 120 wide, so the second starts at
// 176 and the third at 176 + 80 + 8 = 264.
void TFrameAdressListe::BuildFilterPanel() {
  QWidget* g = JvgGroupBox1;
  int x = 48;
  // The label comes back through the reference so that the info labels can be kept in members; the
  // others go to a throwaway pointer and live on as children of the group box. Each change of the
  // text, so each keystroke, refreshes the list.
  auto field = [&](QLabel*& label, const QString& caption, int width, const char* name) {
    label = new QLabel(caption, g);
    label->setGeometry(x, 16, width, 16);
    auto* edit = new QLineEdit(g);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, 34, width, 22);
    connect(edit, &QLineEdit::textChanged, this, [this] { Run([this] { Refresh(); }); });
    x += width + 8;
    return edit;
  };
  QLabel* l = nullptr;
  EditMatchcode = field(l, T("Matchcode / Suchbegriff"), 120, "EditMatchcode");
  EditAdressnummer = field(l, T("Adressnummer"), 80, "EditAdressnummer");
  EditName = field(l, T("Name"), 100, "EditName");
  EditOrt = field(l, T("Ort"), 90, "EditOrt");
  EditPLZ = field(l, T("PLZ"), 45, "EditPLZ");
  std::string info1, info2, info3;
  // If the info captions can't be read, the labels stay blank. The inputs are created all the
  // same, because Eingaben reads them unconditionally.
  try {
    dm_.ShowInfoFelder(info1, info2, info3, "ADR");
  } catch (const std::exception&) {
  }
  EditInfo1 = field(LabelInfo1, Q(info1), 75, "EditInfo1");
  EditInfo2 = field(LabelInfo2, Q(info2), 75, "EditInfo2");
  LabelInfo3 = new QLabel(Q(info3), g);
  LabelInfo3->setObjectName(QStringLiteral("LabelInfo3"));
  LabelInfo3->setGeometry(x, 16, 45, 16);
  x += 53;
  auto* typLabel = new QLabel(T("Adresstypen"), g);
  typLabel->setGeometry(x, 16, 95, 16);
  ComboAdresstypen = new QComboBox(g);
  ComboAdresstypen->setObjectName(QStringLiteral("ComboAdresstypen"));
  ComboAdresstypen->setGeometry(x, 34, 95, 22);
  typModel_ = new TChoiceModel(this);
  dm_.Lookups().FillAdrTypCombo(typModel_, true);
  ComboAdresstypen->setModel(typModel_);
  ComboAdresstypen->setCurrentIndex(0);
  // activated fires only on a choice by the user. Setting the index in code does not refresh,
  // which is why SetAuswahlModus calls Refresh itself.
  connect(ComboAdresstypen, &QComboBox::activated, this, [this] { Run([this] { Refresh(); }); });
  x += 103;
  CheckGesperrte = new QCheckBox(T("gesperrte Adressen anzeigen"), g);
  CheckGesperrte->setObjectName(QStringLiteral("CheckGesperrte"));
  CheckGesperrte->setGeometry(x, 34, 170, 22);
  connect(CheckGesperrte, &QCheckBox::toggled, this, [this] { Run([this] { Refresh(); }); });
  x += 174;
  ButtonExp = new QPushButton(QStringLiteral("Exp"), g);
  ButtonExp->setObjectName(QStringLiteral("ButtonExp"));
  ButtonExp->setToolTip(T("Expertensuche"));
  ButtonExp->setGeometry(x, 33, 36, 24);
  connect(ButtonExp, &QPushButton::clicked, this, [this] { Run([this] { ExpClick(); }); });
}

// Barrier between Qt's signals and the work: exceptions must not travel through the event loop.
// The text of a std::exception is shown and false returned; other exception types pass through.
bool TFrameAdressListe::Run(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  return false;
}

TAdresslisteEingaben TFrameAdressListe::Eingaben() const {
  TAdresslisteEingaben e;
  auto text = [](QLineEdit* edit) { return edit->text().toStdString(); };
  e.Matchcode = text(EditMatchcode);
  e.Adressnummer = text(EditAdressnummer);
  e.Info1 = text(EditInfo1);
  e.Info2 = text(EditInfo2);
  e.Name = text(EditName);
  e.Ort = text(EditOrt);
  e.PLZ = text(EditPLZ);
  const int row = ComboAdresstypen->currentIndex();
  // The type is the value stored in the row, not the row number, since the combo can be refilled
  // with a filtered list. -1 stands for no current row.
  e.Adresstyp = row < 0 ? -1 : typModel_->Value(row).toInt();
  e.Auswahlmodus = auswahl_;
  e.ErlaubteTypen = erlaubteTypen_;
  e.Scope1 = scope1_;
  e.Scope2 = scope2_;
  e.Scope3 = scope3_;
  e.GesperrteAnzeigen = CheckGesperrte->isChecked();
  return e;
}

QString TFrameAdressListe::GetFilterCondition() { return Q(BuildAdresslisteFilter(Eingaben()).Conditions); }

void TFrameAdressListe::Timer1Timer() {
  TAbstractFrameFilterGrid::Timer1Timer();
  Run([this] { Refresh(); });
}

// Applies the filter inputs and reloads, trying to keep both the selected address and the
// folded-out state.
void TFrameAdressListe::Refresh() {
  TWaitCursorGuard wait;
  const bool offen = aufgeklappt_;
  // Read before the filter is set, because afterwards the cursor may stand on another address.
  const std::string id = Model->rowCount() > 0 ? DMAdr->Adressen.AsString("ID") : std::string();
  DMAdr->SetFilter(BuildAdresslisteFilter(Eingaben()));
  Model->Reload();
  // The address is looked up again by its ID: if it now stands at index 2, row becomes 2. If it is
  // not among the rows the model holds after the reload, the first row is selected.
  int row = 0;
  if (!id.empty()) {
    for (int i = 0; i < Model->rowCount(); ++i)
      if (DMAdr->Adressen.RowAt(static_cast<std::size_t>(i)).AsString("ID") == id) row = i;
  }
  if (Model->rowCount() > 0) wwDBGrid1->setCurrentIndex(Model->index(row, 1));
  // Called directly, so that cursor and actions are right even when the grid signals no change of
  // row. With an empty result -1 leaves the cursor alone and only updates the rest.
  CurrentRowChanged(Model->rowCount() > 0 ? row : -1);
  try {
    SetAnschriftenAufgeklappt(offen);
  } catch (const std::exception&) {
    // folding out again is a convenience
  }
}

// The cursor moves first, since AnschriftScrolled and UpdateActions work from it. Postal rows are
// followed only while folded out, which spares that work when scrolling through a folded list.
void TFrameAdressListe::CurrentRowChanged(int row) {
  if (row >= 0 && row < static_cast<int>(DMAdr->Adressen.RecordCount()))
    DMAdr->Adressen.MoveTo(static_cast<std::size_t>(row));
  if (aufgeklappt_) DMAdr->AnschriftScrolled();
  UpdateActions();
}

void TFrameAdressListe::SetAnschriftenAufgeklappt(bool on) {
  aufgeklappt_ = on;
  // While folded in, row changes do not touch the postal rows, so they are brought to the current
  // address before they appear.
  if (on) DMAdr->AnschriftScrolled();
  GridAnschriften->setVisible(on);
}

void TFrameAdressListe::UpdateActions() {
  const bool selected = Model->rowCount() > 0;
  const bool editor = bool(SalesMasterdataSlots().AdressEditor);
  // Without a configuration the full sales functions count as present; only a loaded one with
  // ForceSalesLight takes them away.
  const bool sales = !(qvoConfig && qvoConfig->ForceSalesLight);
  A_New->setEnabled(editor);
  A_Edit->setEnabled(editor && selected);
  A_Delete->setEnabled(selected);
  A_Serienbriefliste->setEnabled(bool(SerienbriefRunner()));
  // The check for a selection comes first, so the type is not read from an empty list.
  A_InteressentZuKundeWandeln->setEnabled(selected && DMAdr->Adressen.AsInteger("ADR_TYP") == adInteressent);
  A_AdresseInAktivenVorgaengenAktualisieren->setEnabled(selected && sales);
  // the windows of other parts: disabled while theirs is not there
  A_Output->setEnabled(bool(SalesMasterdataSlots().AdrDruck));
  A_Import->setEnabled(bool(SalesMasterdataSlots().AdressImport));
  A_Export->setEnabled(bool(SalesMasterdataSlots().AdressExport));
  ButtonExp->setEnabled(bool(SalesMasterdataSlots().AdrExpertFilter));
}

// An empty list gives an empty key; the action handlers test for it before they work.
TUID TFrameAdressListe::GetAdrID() { return Model->rowCount() > 0 ? DMAdr->GetRecordID() : TUID(); }

std::string TFrameAdressListe::GetAdressnummer() {
  return Model->rowCount() > 0 ? DMAdr->Adressen.AsString("ADRESSNUMMER") : std::string();
}

// The flags are set before Refresh, which reads them through Eingaben.
void TFrameAdressListe::SetListModus(bool scope1, bool scope2, bool scope3) {
  scope1_ = scope1;
  scope2_ = scope2;
  scope3_ = scope3;
  ComboAdresstypen->setEnabled(true);
  auswahl_ = false;
  Refresh();
}

// Switches to picking an address of the allowed types. The combo is refilled with those types and
// set back to its first row, because an old index could now mean another type.
void TFrameAdressListe::SetAuswahlModus(bool scope1, bool scope2, bool scope3, int erlaubteTypen) {
  scope1_ = scope1;
  scope2_ = scope2;
  scope3_ = scope3;
  erlaubteTypen_ = erlaubteTypen;
  dm_.Lookups().FillAdrTypComboFiltered(typModel_, true, static_cast<unsigned>(erlaubteTypen));
  ComboAdresstypen->setCurrentIndex(0);
  ComboAdresstypen->setEnabled(true);
  auswahl_ = true;
  Refresh();
}

void TFrameAdressListe::A_NewExecute() {
  // When the allowed types are exactly 2, the new address is created as a supplier straight away.
  // Other values, such as the initial 12, go through NeueAdresse without a preset type.
  if (erlaubteTypen_ == 2)
    DMAdr->NeueAdresseTyp(adLieferant);
  else
    DMAdr->NeueAdresse();
  Model->Reload();
  UpdateActions();
}

void TFrameAdressListe::A_EditExecute() {
  // When BearbeiteAdresse returns false, neither the reload nor the hint below follows.
  if (!DMAdr->BearbeiteAdresse()) return;
  Model->Reload();
  // The hint needs a loaded configuration with the full sales functions and appears until the user
  // ticks the box, which is then remembered in the configuration.
  if (qvoConfig && !qvoConfig->ForceSalesLight && qvoConfig->ShowInfoAfterAdrEdit()) {
    bool nichtMehr = false;
    MessageDlgWithCheckBox(T("Änderungen an Adressen werden nicht in Vorgängen und Projekten aktualisiert. Verwenden "
                             "Sie dazu die Funktion „Adresse in allen aktiven Vorgängen aktualisieren“."),
                           T("Diesen Dialog nicht mehr anzeigen."), TMsgDlgType::mtInformation, nichtMehr, mbOK, this);
    if (nichtMehr) qvoConfig->SetShowInfoAfterAdrEdit(false);
  }
  UpdateActions();
}

void TFrameAdressListe::A_DeleteExecute() {
  DMAdr->DeleteAdresse();
  Model->Reload();
  UpdateActions();
}

void TFrameAdressListe::A_OutputExecute() { DMAdr->Drucken(); }

void TFrameAdressListe::A_ImportExecute() {
  DMAdr->Importieren();
  Model->Reload();
}

void TFrameAdressListe::A_ExportExecute() { DMAdr->Exportieren(); }

void TFrameAdressListe::A_SerienbrieflisteExecute() {
  if (SerienbriefRunner()) SerienbriefRunner()(dm_);
}

void TFrameAdressListe::ExpClick() {
  DMAdr->A_ExpertFilter();
  QFont f = ButtonExp->font();
  // Bold type on the button tells the user that the address table is filtered after the expert
  // search.
  f.setBold(DMAdr->Adressen.Filtered());
  ButtonExp->setFont(f);
  Model->Reload();
}

void TFrameAdressListe::A_InteressentZuKundeWandelnExecute() {
  // Repeats the condition of UpdateActions, because this public handler can also be called without
  // going through the action.
  if (GetAdrID().empty() || DMAdr->Adressen.AsInteger("ADR_TYP") != adInteressent) return;
  const std::string alt = GetAdressnummer();
  const QString frage = T("Möchten Sie den Interessent in einen Kunden ") + QStringLiteral("\"") + T("wandeln") +
                        QStringLiteral("\"? \r\n") +
                        T("Hinweis: Diese Änderung wirkt sich auch auf alle nicht archivierten  Vorgänge für diesen "
                          "Interessent aus!");
  if (Ask(frage) != mrYes) return;
  // The next free customer number is only a suggestion that the user can overwrite. Cancelling
  // here leaves the prospect as it was.
  QString nummer = Q(dm_.GetNextAdressnummer(adKunde));
  if (!AskNumber(T("Neue Kundennummer"), T("Geben Sie die neue Kundennummer für den Interessenten ein:"), nummer))
    return;
  WandleInteressentZuKunde(dm_, alt, nummer.toStdString());
  // Refresh, not just a reload of the model, so the selection returns to the same address by its
  // ID.
  Refresh();
}

void TFrameAdressListe::A_AdresseInAktivenVorgaengenAktualisierenExecute() {
  const TUID id = GetAdrID();
  if (id.empty()) return;
  if (Ask(T("Mit dieser Funktion wird die aktuelle Adresse in allen Projekten/Vorgängen aktualisiert. Evtl. "
            "vorhandene Änderungen in den Projekt-/Vorgangsadressen werden durch diese Adresse überschrieben. "
            "Möchten Sie fortfahren?")) != mrYes)
    return;
  int count = 0;
  {
    TWaitCursorGuard wait;
    count = dm_.UpdateAdresseInAktivenVorgaengen(id.str(), GetAdressnummer());
  }
  // The number goes in after translation, so a translated text must keep the %d.
  Inform(T("Es wurden %d Projekte/Vorgänge aktualisiert.").replace(QStringLiteral("%d"), QString::number(count)));
}

void TFrameAdressListe::A_CheckDoppelteAdressenExecute() {
  // The search lives only until this handler returns and ZeigeErgebnis gets it by reference, so a
  // replacement for that function must not hold on to it.
  TDMAdressDuplettenPruefung suche(dm_);
  suche.MitGesperrten = false;
  int n = 0;
  {
    TWaitCursorGuard wait;
    n = suche.SucheAlle();
  }
  if (n == 0)
    Inform(T("Keine ähnlichen Adressen gefunden."));
  else
    ZeigeErgebnis(suche);
}

void TFrameAdressListe::SaveLayout() {
  // The header state is binary, so it is stored as Base64 text; RestoreLayout decodes it the same
  // way.
  TqvoConfig::WriteRegString(registry::THive::HKEY_CURRENT_USER, kAdresslisteLayoutKey, "Spalten",
                             wwDBGrid1->horizontalHeader()->saveState().toBase64().toStdString());
}

void TFrameAdressListe::RestoreLayout() {
  try {
    const std::string s = TqvoConfig::ReadRegString(registry::THive::HKEY_CURRENT_USER, kAdresslisteLayoutKey, "Spalten");
    if (!s.empty()) wwDBGrid1->horizontalHeader()->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(s)));
  } catch (const std::exception&) {
    // a damaged layout gives the built-in one
  }
}

}  // namespace kelmoria
