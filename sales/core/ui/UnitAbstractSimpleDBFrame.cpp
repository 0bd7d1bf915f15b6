/*
 * Edits small master tables through one data set per frame, either in a grid or as a single row of
 * line edits. A concrete frame hands its table and columns to SetTableStatements or sets the
 * statements itself, then Open starts the transaction if needed and loads the rows. Posting writes
 * into that transaction, and FinishChanges later commits it or rolls it back, unless the frame
 * works in a shared one that its owner has to end. Data set events supply keys and start values
 * for new rows and run the checks after posting.
 */
#include "UnitAbstractSimpleDBFrame.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitMessages.h"
#include "QtText.h"

namespace kelmoria {

using db::TColumnDef;
using db::TColumnKind;
using db::TNavigateButton;

namespace {
// The prefix goes before each item, the separator only between items: {"ID", "NAME"} with ":" and
// ", " gives ":ID, :NAME". An empty list gives an empty string.
std::string Join(const std::vector<std::string>& items, const std::string& prefix, const std::string& sep) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : sep) + prefix + i;
  return out;
}
}  // namespace

// ---- base ------------------------------------------------------------------------------

TAbstractSimpleDBFrame::TAbstractSimpleDBFrame(TDMMain& DM, QWidget* Owner)
    : TFrame(Owner), IBTransaction1(&DM.IBDatabase1, {db::TIsolation::Concurrency, false}), FDM(DM) {
  // Deleting runs the same handler as posting, so both mark the frame as modified. Grid frames
  // drop these three handlers again through ClearDataSetEvents, but the DataChanged connection
  // stays for them too.
  IBDataSet1 = new db::TDataSetModel(this);
  IBDataSet1->SetTransaction(&IBTransaction1);
  IBDataSet1->AfterPost = [this] { IBDataSet1AfterPost(); };
  IBDataSet1->AfterDelete = [this] { IBDataSet1AfterPost(); };
  IBDataSet1->OnNewRecord = [this] { IBDataSet1NewRecord(); };
  connect(IBDataSet1, &db::TDataSetModel::DataChanged, this, [this] { DataSource1DataChange(); });
  ApplyStandardLook(this);
}

// Whatever was not committed by an earlier FinishChanges is lost here: an open edit is cancelled
// and the frame's own transaction rolled back. The catch is needed because an exception leaving a
// destructor would end the program.
TAbstractSimpleDBFrame::~TAbstractSimpleDBFrame() {
  try {
    FinishChanges(false, true);
  } catch (...) {
  }
}

// The parameter hides the method of the same name, hence this->. Call it before Open, which starts
// and uses whichever transaction is set by then.
void TAbstractSimpleDBFrame::SetSharedTransaction(db::TTransaction* Transaction) {
  FShared = Transaction;
  IBDataSet1->SetTransaction(&this->Transaction());
}

// Table and column names go into the statements as plain text, so they must be constants of the
// program; only the values are parameters. For T_ART_LAGER with ID, NAME and DEFAULTL the insert
// becomes "insert into T_ART_LAGER (ID, NAME, DEFAULTL) values (:ID, :NAME, :DEFAULTL)".
void TAbstractSimpleDBFrame::SetTableStatements(const std::string& Table, const std::vector<std::string>& Columns,
                                               const std::string& Select) {
  std::vector<std::string> sets;
  for (const auto& c : Columns) sets.push_back(c + " = :" + c);
  IBDataSet1->SetSelectSQL(Select);
  IBDataSet1->SetInsertSQL("insert into " + Table + " (" + Join(Columns, "", ", ") + ") values (" +
                           Join(Columns, ":", ", ") + ")");
  // ID is itself among the columns being set, so the row is looked up by :OLD_ID and not by :ID.
  // Tables without an ID column cannot use this method.
  IBDataSet1->SetModifySQL("update " + Table + " set " + Join(sets, "", ", ") + " where ID = :OLD_ID");
  IBDataSet1->SetDeleteSQL("delete from " + Table + " where ID = :OLD_ID");
}

// A shared transaction may already be running, and so may the frame's own after a retaining
// commit; it is started only when inactive.
void TAbstractSimpleDBFrame::Open() {
  if (!Transaction().Active()) Transaction().Start();
  IBDataSet1->Open();
}

// Does nothing while the data set is merely browsing or closed, so callers need not check the
// state first.
void TAbstractSimpleDBFrame::FinishEdit(bool Save) {
  if (IBDataSet1->State() == db::TDataSetState::Edit || IBDataSet1->State() == db::TDataSetState::Insert) {
    if (Save)
      IBDataSet1->Post();
    else
      IBDataSet1->Cancel();
  }
}

// The retaining variants write or discard the changes but keep the transaction going, so an open
// list can be worked on further. Final ends it. An inactive transaction is left alone.
void FinishTransaction(db::TTransaction& Transaction, bool Save, bool Final) {
  if (!Transaction.Active()) return;
  if (Save) {
    if (Final)
      Transaction.Commit();
    else
      Transaction.CommitRetaining();
  } else {
    if (Final)
      Transaction.Rollback();
    else
      Transaction.RollbackRetaining();
  }
}

// The open row is posted first, otherwise the commit would miss it; if posting throws, the
// transaction is neither committed nor rolled back here. With a shared transaction the work ends
// after the row: its owner decides on the commit, and the data set stays open even when Final is
// set.
void TAbstractSimpleDBFrame::FinishChanges(bool Save, bool Final) {
  FinishEdit(Save);
  if (FShared || !IBTransaction1.Active()) return;
  FinishTransaction(IBTransaction1, Save, Final);
  if (Final) IBDataSet1->Close();
}

// Set when a row is posted, which is before anything is committed.
void TAbstractSimpleDBFrame::IBDataSet1AfterPost() { FModified = true; }

// The key is assigned when the row is created, not when it is posted, so the insert statement
// already finds a value for :ID.
void TAbstractSimpleDBFrame::IBDataSet1NewRecord() { IBDataSet1->SetFieldValue("ID", FDM.GetNewID()); }

// Remembers the key of the current row, at most its first 30 characters. Shorter or empty text
// passes through substr unchanged. TFrameOrt uses the key to find the row again after a new query.
void TAbstractSimpleDBFrame::DataSource1DataChange() {
  FCurrentKey = TUID(IBDataSet1->FieldText("ID").substr(0, 30));
}

void TAbstractSimpleDBFrame::ClearDataSetEvents() {
  IBDataSet1->AfterPost = nullptr;
  IBDataSet1->AfterDelete = nullptr;
  IBDataSet1->OnNewRecord = nullptr;
}

// ---- grid base -------------------------------------------------------------------------

TAbstractSimpleDBGridFrame::TAbstractSimpleDBGridFrame(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBFrame(DM, Owner) {
  // Each grid frame installs its own handlers after this. One that needs keys for new rows must
  // set OnNewRecord again and call the base method in it, since nothing from the base constructor
  // is left.
  ClearDataSetEvents();
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  wwDBNavigator1 = new db::TDBNavigator(this);
  wwDBNavigator1->setObjectName(QStringLiteral("wwDBNavigator1"));
  wwDBNavigator1->SetButtons({TNavigateButton::Insert, TNavigateButton::Edit, TNavigateButton::Delete,
                              TNavigateButton::Post, TNavigateButton::Cancel});
  wwDBNavigator1->SetDataSet(IBDataSet1);
  wwDBGrid1 = new db::TDBGrid(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  wwDBGrid1->SetDataSet(IBDataSet1);
  SetGridStyle(wwDBGrid1, true);
  wwDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Starts from the header's present palette so that only the text colour changes.
  QPalette pal = wwDBGrid1->horizontalHeader()->palette();
  pal.setColor(QPalette::ButtonText, ColorFromWinColor(TqvoConfig::FarbePflichtfelder));
  wwDBGrid1->horizontalHeader()->setPalette(pal);
  v->addWidget(wwDBNavigator1);
  v->addWidget(wwDBGrid1, 1);
  // Grid and navigator report through the same method, so an error looks the same whichever of
  // them caused it.
  auto show = [this](const std::exception& e) { ShowGridError(e); };
  wwDBGrid1->OnError = show;
  wwDBNavigator1->OnError = show;
  wwDBNavigator1->BeforeAction = [this] {
    // a value being typed reaches its field first
    wwDBGrid1->setFocus();
  };
  // Only an explicit yes confirms; any other way of closing the dialog keeps the row.
  wwDBNavigator1->ConfirmDelete = [this] {
    return MessageDlg(TranslateQ(QStringLiteral("Datensatz löschen?")), TMsgDlgType::mtConfirmation, mbYes | mbNo,
                      this) == mrYes;
  };
}

void TAbstractSimpleDBGridFrame::ShowGridError(const std::exception& e) { ShowException(e, this); }

// ---- currencies ----------------------------------------------------------------------------

TFrameWaehrung::TFrameWaehrung(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameWaehrung"));
  // Lists only rows without an ADR_ID. The column is part of insert and update but has no grid
  // column and no start value, so a currency entered here keeps it unset and stays in this list.
  SetTableStatements("T_ADR_WAEHRUNG", {"ID", "ADR_ID", "KUERZEL", "NAME", "FAKTOR", "DEFAULTW"},
                     "select * from T_ADR_WAEHRUNG where ADR_ID is null order by KUERZEL");
  IBDataSet1->SetColumns({TColumnDef("KUERZEL", T("Kürzel"), TColumnKind::Text, true, 10, 2, false, 10),
                          TColumnDef("NAME", T("Währung"), TColumnKind::Text, false, 50, 2, false, 30),
                          TColumnDef("FAKTOR", T("Faktor"), TColumnKind::Decimal, true, 0, 2, false, 10),
                          TColumnDef("DEFAULTW", T("Standard"), TColumnKind::Check, true, 0, 2, false, 1)});
  // A new currency starts as not default. The very first one therefore brings the warning of
  // IBDataSet1AfterPost when it is posted without the mark being set.
  IBDataSet1->OnNewRecord = [this] {
    TAbstractSimpleDBFrame::IBDataSet1NewRecord();
    IBDataSet1->SetFieldValue("DEFAULTW", std::string("N"));
  };
  IBDataSet1->AfterPost = [this] { IBDataSet1AfterPost(); };
  IBDataSet1->BeforeDelete = [this] { return IBDataSet1BeforeDelete(); };
}

// Counts the marked currencies in the loaded rows and warns unless there is exactly one: J, N, J
// gives 2 and the second message. It throws nothing, so switching the default is possible in two
// steps, with a warning in between.
void TFrameWaehrung::IBDataSet1AfterPost() {
  FModified = true;
  int standard = 0;
  for (int r = 0; r < IBDataSet1->RecordCount(); ++r)
    if (IBDataSet1->Value(r, "DEFAULTW") == db::TValue(std::string("J"))) ++standard;
  // the posted row stays saved in both cases
  if (standard == 0)
    MessageDlg(T("Achtung! Mind. eine Währung muss als Defaultwährung markiert werden!"), TMsgDlgType::mtWarning, mbOK,
               this);
  else if (standard > 1)
    MessageDlg(T("Achtung! Es darf nur eine Währung als Default markiert werden!"), TMsgDlgType::mtWarning, mbOK, this);
}

// Returning false refuses the deletion. Only the last remaining row is protected; whether the
// deleted currency is the default plays no part.
bool TFrameWaehrung::IBDataSet1BeforeDelete() {
  if (IBDataSet1->RecordCount() != 1) return true;
  MessageDlg(T("Sie können die Währung nicht löschen, da sonst keine Währungen mehr vorhanden ist!"),
             TMsgDlgType::mtError, mbOK, this);
  return false;
}

// ---- VAT rates ---------------------------------------------------------------------------------

TFrameMwSt::TFrameMwSt(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameMwSt"));
  SetTableStatements("T_MWST", {"ID", "MWST", "DEFAULT_MWST", "FIBU_NUMMER"}, "select * from T_MWST order by MWST");
  IBDataSet1->SetColumns({TColumnDef("MWST", T("MwSt (in %)"), TColumnKind::Decimal, true, 0, 2, false, 10),
                          TColumnDef("DEFAULT_MWST", T("Standard"), TColumnKind::Check, true, 0, 2, false, 1),
                          TColumnDef("FIBU_NUMMER", T("Fibu - Gegenkontonummer"), TColumnKind::Text, false, 50, 2,
                                     false, 30)});
  // New rates start unmarked, so adding one does not upset a list that already has its one
  // default.
  IBDataSet1->OnNewRecord = [this] {
    TAbstractSimpleDBFrame::IBDataSet1NewRecord();
    IBDataSet1->SetFieldValue("DEFAULT_MWST", std::string("N"));
  };
}

// The strict counterpart of the currency check: it throws, so a caller can stop before saving. A
// closed data set passes, but an open and empty list fails because it has 0 defaults. Only the
// exact value "J" counts as marked.
void TFrameMwSt::CheckDefault() {
  if (!IBDataSet1->Active()) return;
  int standard = 0;
  for (int r = 0; r < IBDataSet1->RecordCount(); ++r)
    if (IBDataSet1->Value(r, "DEFAULT_MWST") == db::TValue(std::string("J"))) ++standard;
  if (standard == 0) throw std::runtime_error(_("Mind. 1 MwSt - Satz muss Standard sein."));
  if (standard > 1) throw std::runtime_error(_("Max. 1 MwSt - Satz kann Standard sein."));
}

// ---- payment terms ---------------------------------------------------------------------------------

TFrameZahlBed::TFrameZahlBed(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameZahlBed"));
  // As with the currencies, only rows without an ADR_ID are listed, and new rows leave that column
  // unset.
  SetTableStatements("T_ADR_ZAHLBED", {"ID", "ZAHL_TEXT", "ADR_ID", "SKONTO", "SKONTO_TAGE", "TAGE"},
                     "select * from T_ADR_ZAHLBED where ADR_ID is null");
  IBDataSet1->SetColumns(
      {TColumnDef("SKONTO", T("Skonto (in %)"), TColumnKind::Decimal, true, 0, 2, false, 10),
       TColumnDef("SKONTO_TAGE", T("innerhalb (Tage)"), TColumnKind::Integer, true, 0, 2, false, 10),
       TColumnDef("TAGE", T("Netto innerhalb (Tage)"), TColumnKind::Integer, true, 0, 2, false, 10),
       TColumnDef("ZAHL_TEXT", T("Zahlungsbedingung"), TColumnKind::Text, true, 200, 2, false, 30)});
  // The numbers begin at 0 instead of null, while ZAHL_TEXT is left for the user to fill in. The
  // casts pick the value type to match the column: Currency for the decimal one, a 32-bit integer
  // for the days.
  IBDataSet1->OnNewRecord = [this] {
    TAbstractSimpleDBFrame::IBDataSet1NewRecord();
    IBDataSet1->SetFieldValue("SKONTO", Currency(0));
    IBDataSet1->SetFieldValue("SKONTO_TAGE", std::int32_t(0));
    IBDataSet1->SetFieldValue("TAGE", std::int32_t(0));
  };
}

// ---- stock places ---------------------------------------------------------------------------------

TFrameLager::TFrameLager(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameLager"));
  SetTableStatements("T_ART_LAGER", {"ID", "NAME", "DEFAULTL"}, "select * from T_ART_LAGER order by NAME");
  IBDataSet1->SetColumns({TColumnDef("NAME", T("Lager (Name)"), TColumnKind::Text, true, 150, 2, false, 40),
                          TColumnDef("DEFAULTL", T("Standard"), TColumnKind::Check, true, 0, 2, false, 1)});
  IBDataSet1->OnNewRecord = [this] {
    // the new row itself is already in the list: "no row yet" means only it
    const bool first = IBDataSet1->RecordCount() == 1;
    TAbstractSimpleDBFrame::IBDataSet1NewRecord();
    IBDataSet1->SetFieldValue("NAME", _("Neues Lager"));
    // In an empty list the new row makes the count 1 and becomes the default "J"; with three
    // places already there the count is 4 and it gets "N". The default is thus set without any
    // action by the user.
    IBDataSet1->SetFieldValue("DEFAULTL", std::string(first ? "J" : "N"));
  };
}

// ---- number masks of address types and document kinds ------------------------------------

TFrameAdrNrMaske::TFrameAdrNrMaske(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameAdrNrMaske"));
  SetTableStatements("T_ADR_NR_MASKE", {"ID", "ADR_TYP", "ADR_NR_MASKE"}, "select * from T_ADR_NR_MASKE order by ADR_TYP");
  IBDataSet1->SetColumns({TColumnDef("ADR_TYP", T("Adresstyp"), TColumnKind::Choice, true, 0, 2, false, 16),
                          TColumnDef("ADR_NR_MASKE", T("Nummernmaske"), TColumnKind::Text, true, 100, 2, false, 50)});
  // a new mask row gets a key here; the table holds one mask per address type
  IBDataSet1->OnNewRecord = [this] { TAbstractSimpleDBFrame::IBDataSet1NewRecord(); };
  // Still empty here; Open fills it. The 0 in the next call is the position of ADR_TYP in
  // SetColumns and has to follow if the columns are reordered.
  FTypen = new TChoiceModel(this);
  wwDBGrid1->FieldDelegate()->SetChoices(0, FTypen, TChoiceModel::ValueRole);
}

// The choices are loaded before the rows, so the grid can offer them as soon as it shows data.
void TFrameAdrNrMaske::Open() {
  FDM.Lookups().FillAdrTypCombo(FTypen, false);
  TAbstractSimpleDBGridFrame::Open();
}

TFrameVorgangNrMaske::TFrameVorgangNrMaske(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameVorgangNrMaske"));
  SetTableStatements("T_VORGANG_NR_MASKE", {"ID", "VORGANGSART", "VORGANG_NR_MASKE"}, "select * from T_VORGANG_NR_MASKE");
  IBDataSet1->SetColumns(
      {TColumnDef("VORGANGSART", T("Vorgangsart"), TColumnKind::Choice, true, 0, 2, false, 30),
       TColumnDef("VORGANG_NR_MASKE", T("Nummernmaske"), TColumnKind::Text, true, 100, 2, false, 50)});
  IBDataSet1->OnNewRecord = [this] { TAbstractSimpleDBFrame::IBDataSet1NewRecord(); };
  // Same pattern as the address types: position 0 is VORGANGSART, and the entries arrive in Open.
  FArten = new TChoiceModel(this);
  wwDBGrid1->FieldDelegate()->SetChoices(0, FArten, TChoiceModel::ValueRole);
}

// Fills the document kinds first, then lets the base start the transaction and load the masks.
void TFrameVorgangNrMaske::Open() {
  FDM.Lookups().FillVorgangsartenCombo(FArten);
  TAbstractSimpleDBGridFrame::Open();
}

// ---- one-row frames ----------------------------------------------------------------------------

TAbstractSimpleDBEditFrame::TAbstractSimpleDBEditFrame(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBFrame(DM, Owner) {
  // The handlers of TAbstractSimpleDBFrame stay in place here, unlike in the grid frames, so new
  // rows get their key and posts set FModified without further code. The stretch at the end keeps
  // the inputs at the top.
  auto* v = new QVBoxLayout(this);
  wwDBNavigator1 = new db::TDBNavigator(this);
  wwDBNavigator1->setObjectName(QStringLiteral("wwDBNavigator1"));
  wwDBNavigator1->SetButtons({TNavigateButton::Post, TNavigateButton::Cancel});
  wwDBNavigator1->Button(TNavigateButton::Post)->setToolTip(QStringLiteral("Post changes of current record"));
  wwDBNavigator1->Button(TNavigateButton::Cancel)->setToolTip(QStringLiteral("Cancel changes made to current record"));
  wwDBNavigator1->SetDataSet(IBDataSet1);
  wwDBNavigator1->OnError = [this](const std::exception& e) { ShowException(e, this); };
  v->addWidget(wwDBNavigator1);
  FFields = new QGridLayout;
  v->addLayout(FFields);
  v->addStretch();
}

// Adds one labelled input and ties it to a field. The row is the number of inputs so far, so the
// first lands in row 0 and the next in row 1. Edits and FEditFields must grow together, as
// DataSource1DataChange pairs them by index.
QLineEdit* TAbstractSimpleDBEditFrame::AddEdit(const QString& Caption, const std::string& Field, int MaxLength) {
  const int row = static_cast<int>(Edits.size());
  auto* label = new QLabel(Caption, this);
  SetTag(label, kTagPflichtfeld);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromStdString("Edit" + Field));
  edit->setMaxLength(MaxLength);
  label->setBuddy(edit);
  FFields->addWidget(label, row, 0);
  FFields->addWidget(edit, row, 1);
  Edits.push_back(edit);
  FEditFields.push_back(Field);
  // textEdited fires for typing only, not for setText, so filling the inputs from the data set
  // does not write back into it. Field is captured by value because the reference would not
  // outlive this call. Without a current row the typed text is not stored.
  connect(edit, &QLineEdit::textEdited, this, [this, Field](const QString& t) {
    if (IBDataSet1->Active() && IBDataSet1->CurrentRow() >= 0) IBDataSet1->SetFieldValue(Field, t.toStdString());
  });
  return edit;
}

// Copies the current row into the inputs. Text that already matches is left alone: a keystroke
// that comes back here as a data change would otherwise move the cursor to the end of the input.
void TAbstractSimpleDBEditFrame::DataSource1DataChange() {
  TAbstractSimpleDBFrame::DataSource1DataChange();
  for (std::size_t i = 0; i < Edits.size(); ++i) {
    const QString t = QString::fromStdString(IBDataSet1->FieldText(FEditFields[i]));
    if (Edits[i]->text() != t) Edits[i]->setText(t);
  }
}

namespace {
// the one-row mask frames share their layout and their statements' pattern
void MaskFrame(TAbstractSimpleDBEditFrame* f, const char* name, const std::string& field,
               int maxLength, const QString& displayName) {
  f->setObjectName(QString::fromLatin1(name));
  // The field must be one of the columns given to SetTableStatements, and maxLength the same limit
  // that the constructor passes to AddEdit.
  f->IBDataSet1->SetColumns({TColumnDef(field, displayName, TColumnKind::Text, true, maxLength)});
}
}  // namespace

// The field name joins statement, column and input, so it has to be the same in all three calls.
// The length 30 likewise stands in two places.
TFrameProjNrMaske::TFrameProjNrMaske(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBEditFrame(DM, Owner) {
  SetTableStatements("T_PROJ_NR_MASKE", {"ID", "PROJ_NR_MASKE"}, "select * from T_PROJ_NR_MASKE");
  MaskFrame(this, "FrameProjNrMaske", "PROJ_NR_MASKE", 30, T("Projektnummernmaske"));
  AddEdit(T("Nummernmaske:"), "PROJ_NR_MASKE", 30);
}

TFrameArtNrMaske::TFrameArtNrMaske(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBEditFrame(DM, Owner) {
  SetTableStatements("T_ART_NR_MASKE", {"ID", "ART_NR_MASKE"}, "select * from T_ART_NR_MASKE");
  MaskFrame(this, "FrameArtNrMaske", "ART_NR_MASKE", 250, T("Artikelnummernmaske"));
  AddEdit(T("Nummernmaske:"), "ART_NR_MASKE", 250);
}

TFrameBLNrMaske::TFrameBLNrMaske(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBEditFrame(DM, Owner) {
  SetTableStatements("T_BL_NR_MASKE", {"ID", "BL_NR_MASKE"}, "select * from T_BL_NR_MASKE");
  MaskFrame(this, "FrameBLNrMaske", "BL_NR_MASKE", 100, T("Nummernmaske Bestellung"));
  AddEdit(T("Nummernmaske:"), "BL_NR_MASKE", 100);
}

// ---- info texts ----------------------------------------------------------------------------------------

TFrameInfoText::TFrameInfoText(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBEditFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameInfoText"));
  // No statements are set yet, because the table is chosen later; this frame is opened through
  // OpenTable, not through Open alone.
  IBDataSet1->SetColumns({TColumnDef("INFOFELD1", QStringLiteral("Infotext1"), TColumnKind::Text, false, 50),
                          TColumnDef("INFOFELD2", QStringLiteral("Infotext2"), TColumnKind::Text, false, 50),
                          TColumnDef("INFOFELD3", QStringLiteral("Infotext3"), TColumnKind::Text, false, 50)});
  // Builds the inputs "Infotext1:" to "Infotext3:" for INFOFELD1 to INFOFELD3, each limited to 50
  // characters like its column. The event filter watches for inputs that are left empty.
  for (int i = 1; i <= 3; ++i) {
    QLineEdit* e = AddEdit(T(("Infotext" + std::to_string(i) + ":").c_str()), "INFOFELD" + std::to_string(i), 50);
    e->installEventFilter(this);
  }
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setWordWrap(true);
  LabelInfo->setFrameShape(QFrame::Panel);
  LabelInfo->setFrameShadow(QFrame::Sunken);
  LabelInfo->setMargin(6);
  LabelInfo->setText(
      T("Jede Adresse/Artikel kann mit 3 zusätzlichen Information versehen werden.") + QLatin1Char(' ') +
      T("Für genauere Angaben zu diesen Daten kann der \"Beschreibungstext\" dieser Felder geändert werden.") +
      QLatin1Char(' ') + T("Tragen Sie dazu den von Ihnen gewünschten Text in die Eingabefelder Infotext1 - Infotext3 ein.") +
      QLatin1Char(' ') + T("Diese Werte werden dann in allen Druck- und Eingabeformularen angezeigt."));
  // The three inputs take rows 0 to 2, so the hint goes in row 3 across both columns. A fourth
  // input would land in the same row, and this number would have to move.
  FFields->addWidget(LabelInfo, 3, 0, 1, 2);
}

// The name becomes part of the table name, "ADR" giving T_ADR_INFO, so anything but the two known
// values is refused before the data set is touched. The old table is closed before the statements
// are exchanged, which lets one frame serve both tables in turn.
void TFrameInfoText::OpenTable(const std::string& Name) {
  if (Name != "ADR" && Name != "ART") throw std::invalid_argument("info text table " + Name);
  IBDataSet1->Close();
  const std::string table = "T_" + Name + "_INFO";
  IBDataSet1->SetSelectSQL("select * from " + table);
  IBDataSet1->SetModifySQL("update " + table + " set INFOFELD1 = :INFOFELD1, INFOFELD2 = :INFOFELD2, " +
                           "INFOFELD3 = :INFOFELD3 where ID = :OLD_ID");
  IBDataSet1->SetInsertSQL("insert into " + table + " (INFOFELD1, INFOFELD2, INFOFELD3) " +
                           "values (:INFOFELD1, :INFOFELD2, :INFOFELD3)");
  IBDataSet1->SetDeleteSQL("delete from " + table + " where ID = :OLD_ID");
  Open();
}

// Only observes: the event goes on to the base, so the focus really changes before the message
// appears. Blanks count as input, since the text is not trimmed. With this as context the delayed
// call is dropped if the frame is destroyed first.
bool TFrameInfoText::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusOut) {
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (e && IBDataSet1->Active() && e->text().isEmpty()) {
      // the message after the focus has settled, then back into the input
      QTimer::singleShot(0, this, [this, e] {
        MessageDlg(QString::fromStdString(Msg(TMsg::EingabeLeer)), TMsgDlgType::mtError, mbOK, this);
        e->setFocus();
      });
    }
  }
  return TAbstractSimpleDBEditFrame::eventFilter(Watched, Event);
}

// ---- places -----------------------------------------------------------------------------------------------

TFrameOrt::TFrameOrt(TDMMain& DM, QWidget* Owner) : TAbstractSimpleDBGridFrame(DM, Owner) {
  setObjectName(QStringLiteral("FrameOrt"));
  // The select given here is replaced by Requery before the first opening; insert, update and
  // delete remain as set.
  SetTableStatements("T_ADR_ORT", {"ID", "PLZ", "ORT", "LAND"}, "select * from T_ADR_ORT where ID is not null");
  IBDataSet1->SetColumns({TColumnDef("PLZ", T("PLZ"), TColumnKind::Text, true, 10, 2, false, 10),
                          TColumnDef("ORT", T("Ort"), TColumnKind::Text, true, 30, 2, false, 30),
                          TColumnDef("LAND", T("Land"), TColumnKind::Choice, true, 30, 2, false, 30)});
  FLaender = new TChoiceModel(this);
  // Position 2 is LAND in SetColumns above. The entries come from Requery.
  wwDBGrid1->FieldDelegate()->SetChoices(2, FLaender, TChoiceModel::ValueRole, true);
  // Needed again because the grid base cleared the handler; without it new places would have
  // neither key nor country.
  IBDataSet1->OnNewRecord = [this] { IBDataSet1NewRecord(); };

  GroupBoxFilter = new QGroupBox(T("Filter"), this);
  GroupBoxFilter->setObjectName(QStringLiteral("GroupBoxFilter"));
  auto* g = new QGridLayout(GroupBoxFilter);
  Edit1 = new QLineEdit(GroupBoxFilter);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(5);
  Edit2 = new QLineEdit(GroupBoxFilter);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit3 = new QLineEdit(GroupBoxFilter);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  int col = 0;
  // Label and input take two grid columns per filter: PLZ 0 and 1, Ort 2 and 3, Land 4 and 5. Each
  // change of text queries at once, without a delay, but only while the list is open. Errors are
  // caught here because an exception must not travel through Qt's signal handling.
  for (auto [caption, edit] : {std::pair{"PLZ:", Edit1}, std::pair{"Ort:", Edit2}, std::pair{"Land:", Edit3}}) {
    auto* l = new QLabel(T(caption), GroupBoxFilter);
    l->setBuddy(edit);
    g->addWidget(l, 0, col++);
    g->addWidget(edit, 0, col++);
    connect(edit, &QLineEdit::textChanged, this, [this] {
      try {
        if (IBDataSet1->Active()) Requery();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    });
  }
  // The cast relies on the grid base having installed a QVBoxLayout. Position 0 puts the filter
  // above navigator and grid.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, GroupBoxFilter);
}

// Does not call the base version: Requery opens the data set itself once the filter is in the
// statement.
void TFrameOrt::Open() {
  if (!Transaction().Active()) Transaction().Start();
  Requery();
}

// Loads the places that match the filter and returns to the row that was current. The key is
// copied first, because reopening can report a data change and DataSource1DataChange would then
// overwrite FCurrentKey.
void TFrameOrt::Requery() {
  TWaitCursorGuard wait;
  const TUID key = FCurrentKey;
  // each filter only when typed; the texts are bound, never put into the statement
  const db::TSqlCondition cond = db::BuildFilterCondition(
      {{"PLZ", db::TFilterOperator::BeginsWith, Edit1->text()},
       {"ORT", db::TFilterOperator::BeginsWith, Edit2->text()},
       {"LAND", db::TFilterOperator::BeginsWith, Edit3->text()}},
      {"PLZ", "ORT", "LAND"});
  IBDataSet1->SetSelectSQL(db::AddCondition("select * from T_ADR_ORT where ID is not null order by PLZ, ORT, LAND", cond.Sql));
  // Values of the previous filter must go: after a change from PLZ and Ort to PLZ alone, the
  // statement no longer has a place for the old Ort value.
  IBDataSet1->ClearSelectParams();
  for (const auto& [name, value] : cond.Params) IBDataSet1->SetSelectParam(name, value);
  IBDataSet1->Open();
  // A negative result means that the former row is not in the new list, for instance because the
  // filter excludes it; the position is then left as opening set it.
  const int row = IBDataSet1->Locate("ID", key.str());
  if (row >= 0) IBDataSet1->SetCurrentRow(row);
  // Runs on each query, thus also at opening; the fallback in IBDataSet1NewRecord depends on this
  // list.
  FDM.Lookups().FillLandCombo(FLaender);
}

// Takes the configured country; a missing configuration or a text of blanks counts as none. Then
// the last entry of the choice list is used, so with three entries the one at index 2. If that
// list is empty too, LAND stays unset.
void TFrameOrt::IBDataSet1NewRecord() {
  TAbstractSimpleDBFrame::IBDataSet1NewRecord();
  const std::string land = qvoConfig ? qvoConfig->Land() : std::string();
  if (!QString::fromStdString(land).trimmed().isEmpty())
    IBDataSet1->SetFieldValue("LAND", land);
  else if (FLaender->rowCount() > 0)
    IBDataSet1->SetFieldValue("LAND", FLaender->Value(FLaender->rowCount() - 1).toStdString());
}

}  // namespace kelmoria
