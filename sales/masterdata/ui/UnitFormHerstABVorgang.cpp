/*
 * Builds and runs two dialogs: a list of confirmation files linked to one document or purchase
 * order, and a small form that collects the data for a newly added file. SetVorgangOrBL must come
 * first, because it stores the keys that adding, removing and reopening use to choose between
 * document and order. The grid is filled from the dataset of FHerstAB, and SelectCurrent moves
 * that dataset back to the grid's row before an action reads a record. File choosers, questions,
 * the edit dialog and the desktop call go through replaceable function members. Errors thrown by
 * the add, open, save and remove actions end in Guarded, which shows them.
 */
#include "UnitAdressSuche.h"
#include "UnitFormHerstABVorgang.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

#include "Rtf.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

// ---- the edit dialog --------------------------------------------------------

TFormHerstABVorgangEdit::TFormHerstABVorgangEdit(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  setObjectName("FormHerstABVorgangEdit");
  setWindowTitle(T("Hersteller AB hinzufügen"));
  auto* form = new QFormLayout;
  EditDateiname = new QLineEdit(this);
  // Disabled because the name comes from SetFile and is not meant to be typed here.
  EditDateiname->setEnabled(false);
  DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setDisplayFormat("dd.MM.yyyy");
  EditABNummer = new QLineEdit(this);
  EditABNummer->setMaxLength(50);
  LabelABNummer = new QLabel(T("AB-Nummer:"), this);
  LabelHersteller = new QLabel(T("Hersteller:"), this);
  FrameAdressSuche1 = new TFrameAdressSuche(dm, this);
  // The address types are passed as a bit mask, so the enum value serves as a bit position: a
  // value of 3 would give 1 << 3 = 8. Passing the enum value itself would select different types.
  FrameAdressSuche1->SetAdrTypen(1 << adLieferant);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  form->addRow(T("Dateiname:"), EditDateiname);
  form->addRow(T("AB-Datum:"), DateTimePicker1);
  form->addRow(LabelABNummer, EditABNummer);
  form->addRow(LabelHersteller, FrameAdressSuche1);
  form->addRow(T("Kommentar/Notizen:"), Memo1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtn1 = new QPushButton(SalesGlyph("OKBITMAP"), T("OK"), this);
  BitBtn2 = new QPushButton(SalesGlyph("CANCELBITMAP"), T("Abbrechen"), this);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // The exception is caught inside the slot because Qt does not support exceptions passing through
  // its event loop. When a required field is missing, the message appears and the dialog stays
  // open with its input intact.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    try {
      BitBtn1Click();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  ApplyStandardLook(this);
}

// Shows just the last part of the path, so "/tmp/ab/4711.pdf" appears as "4711.pdf". The full path
// is not kept here; the caller passes it on to AddHerstAB itself. The date goes back to today as
// the starting value.
void TFormHerstABVorgangEdit::SetFile(const std::string& path) {
  EditDateiname->setText(Q(std::filesystem::path(path).filename().string()));
  DateTimePicker1->setDate(QDate::currentDate());
}

// Carries over year, month and day, with no time of day taken from the picker.
TDateTime TFormHerstABVorgangEdit::GetDatum() const {
  const QDate d = DateTimePicker1->date();
  return TDateTime(d.year(), d.month(), d.day());
}

std::string TFormHerstABVorgangEdit::GetNummer() const { return EditABNummer->text().toStdString(); }

std::string TFormHerstABVorgangEdit::GetHerstellerKey() const {
  return FrameAdressSuche1->GetAdrID();
}

std::string TFormHerstABVorgangEdit::GetKommentar() const { return Memo1->toPlainText().toStdString(); }

// Reaches accept() only when both checks pass, so a caller that sees Accepted can rely on a
// manufacturer key that is not empty. The focus is set before the throw so that the user lands in
// the field to fill in once the message is closed.
void TFormHerstABVorgangEdit::BitBtn1Click() {
  CheckRequiredEdit(EditABNummer, LabelABNummer->text().toStdString());
  if (GetHerstellerKey().empty()) {
    FrameAdressSuche1->setFocus();
    std::string text = _("Feld %s muss einen Wert haben!");
    // Puts the label text in place of the two characters "%s"; the label includes its colon, so
    // the message contains "Hersteller:".
    text.replace(text.find("%s"), 2, LabelHersteller->text().toStdString());
    throw ERequiredFieldEmpty(text);
  }
  accept();
}

// ---- the list -----------------------------------------------------------------

TFormHerstABVorgang::TFormHerstABVorgang(TDMMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FormHerstABVorgang");
  // The "%s" is still a placeholder at this point; SetVorgangOrBL sets the final title with the
  // number filled in.
  setWindowTitle(T("Hersteller ABs zum Vorgang %s"));
  FHerstAB = std::make_unique<TDMHerstAB>(dm_);
  // Creates an action owned by this dialog. The object name stays untranslated so that lookups by
  // name do not depend on the language, while caption and tooltip go through T.
  auto action = [this](const char* name, const char* caption, int image) {
    auto* a = new QAction(SalesImageIcon(image), T(caption), this);
    a->setObjectName(name);
    a->setToolTip(T(caption));
    return a;
  };
  A_AddHerstAB = action("A_AddHerstAB", "AB hinzufügen ...", 1);
  A_RemoveHerstAB = action("A_RemoveHerstAB", "AB entfernen", 4);
  A_Open = action("A_Open", "AB öffnen", 2);
  A_SaveToFile = action("A_SaveToFile", "Speichern unter ...", 3);
  A_Close = action("A_Close", "Schließen", 36);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  for (QAction* a : {A_AddHerstAB, A_Open, A_SaveToFile}) ToolBar1->addAction(a);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_RemoveHerstAB);
  PopupMenu1 = new QMenu(this);
  for (QAction* a : {A_AddHerstAB, A_Open, A_SaveToFile}) PopupMenu1->addAction(a);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(A_RemoveHerstAB);

  wwDBGrid1 = new QTableWidget(0, 5, this);
  wwDBGrid1->setObjectName("wwDBGrid1");
  wwDBGrid1->setHorizontalHeaderLabels(
      {T("Hersteller"), T("AB-Nummer"), T("AB-Datum"), T("Dateiname"), T("Kommentar/Notizen")});
  wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Column widths are given in characters and scaled by the average character width of the
  // dialog's font. At 7 pixels per character the first column becomes 30 * 7 = 210 pixels wide.
  // The array must keep as many entries as the grid has columns.
  const int widths[] = {30, 20, 15, 50, 10};
  const int ch = fontMetrics().averageCharWidth();
  for (int i = 0; i < 5; ++i) wwDBGrid1->setColumnWidth(i, widths[i] * ch);
  SetGridStyle(wwDBGrid1, false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ToolBar1);
  layout->addWidget(wwDBGrid1, 1);

  // These defaults may be replaced after construction. The action handlers look the members up
  // when they run, so a replacement takes effect without connecting anything again.
  AskOpenFile = [this] { return QFileDialog::getOpenFileName(this, {}, {}, T("Alle Dateien (*)")); };
  AskSaveFile = [this](const QString& preset) {
    return QFileDialog::getSaveFileName(this, {}, preset, T("Alle Dateien (*)"));
  };
  Ask = [this](const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons, this);
  };
  RunEdit = [](TFormHerstABVorgangEdit& edit) { return edit.exec() == QDialog::Accepted; };
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  connect(A_Close, &QAction::triggered, this, &QDialog::close);
  connect(A_AddHerstAB, &QAction::triggered, this, [this] { Guarded([this] { A_AddHerstABExecute(); }); });
  connect(A_RemoveHerstAB, &QAction::triggered, this, [this] { Guarded([this] { A_RemoveHerstABExecute(); }); });
  connect(A_Open, &QAction::triggered, this, [this] { Guarded([this] { A_OpenExecute(); }); });
  connect(A_SaveToFile, &QAction::triggered, this, [this] { Guarded([this] { A_SaveToFileExecute(); }); });
  connect(wwDBGrid1, &QTableWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(wwDBGrid1->viewport()->mapToGlobal(p)); });
  resize(900, 420);
  ApplyStandardLook(this);
}

// Runs an action and turns a std::exception into a message box, so that it does not leave a Qt
// slot. Work after the throwing statement is skipped, including a refresh at the end of the
// action.
void TFormHerstABVorgang::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

// Stores the keys and opens the matching list. A document key takes precedence: if both vorgangID
// and blID are given, the document's list is shown. The add, remove and reopen code tests the keys
// in the same order, and this has to stay so, or links would be changed for something other than
// what is displayed.
void TFormHerstABVorgang::SetVorgangOrBL(const std::string& projID, const std::string& vorgangID,
                                         const std::string& nummer, const std::string& blID) {
  FProjID = projID;
  FVorgangID = vorgangID;
  FBLID = blID;
  if (!vorgangID.empty()) {
    setWindowTitle(T("Hersteller ABs zum Vorgang %s").replace("%s", Q(nummer)));
    FHerstAB->OpenForVorgang(vorgangID);
  } else if (!blID.empty()) {
    setWindowTitle(T("Hersteller ABs zur Bestellung %s").replace("%s", Q(nummer)));
    FHerstAB->OpenForBL(blID);
  } else {
    setWindowTitle(T("Hersteller ABs"));
  }
  Refresh();
}

// Opens the list again for the stored keys and refills the grid, used after links have changed.
// Refresh alone just walks the dataset that is already open.
void TFormHerstABVorgang::Reopen() {
  if (!FVorgangID.empty()) FHerstAB->OpenForVorgang(FVorgangID);
  else if (!FBLID.empty()) FHerstAB->OpenForBL(FBLID);
  Refresh();
}

// Rebuilds the grid from the open dataset and leaves both the dataset and the selection on the
// first row. The previous selection is not restored.
void TFormHerstABVorgang::Refresh() {
  std::map<std::string, std::string> names;
  for (const auto& [id, matchcode] : HerstABLieferanten(dm_)) names[id] = matchcode;
  auto& ds = FHerstAB->IBDataSetHerstAB;
  wwDBGrid1->setRowCount(0);
  int row = 0;
  for (bool ok = ds.First(); ok && !ds.Eof(); ok = ds.Next(), ++row) {
    wwDBGrid1->insertRow(row);
    // Trailing blanks are cut before the lookup, so a stored "L100  " matches the name entry
    // "L100". A key without an entry is shown as it is instead of leaving the cell empty.
    const std::string adr = masterdata::TrimRight(ds.AsString("ADR_ID"));
    const std::string kommentar = ds.AsString("KOMMENTAR");
    std::string shown;
    // Comments are normally shown as plain text converted from RTF. One that cannot be parsed as
    // RTF appears unchanged, so a single such record does not stop the list from loading.
    try {
      shown = rtf::RtfToPlainText(kommentar);
    } catch (const rtf::ERtfError&) {
      shown = kommentar;
    }
    const QString cells[] = {Q(names.count(adr) ? names[adr] : adr), Q(ds.AsString("NUMMER")),
                             Q(ds.AsString("DATUM")), Q(ds.AsString("DATEINAME")), Q(shown)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // The record key travels with the cells, which lets SelectCurrent find the record by key and
      // not by row position.
      item->setData(Qt::UserRole, Q(ds.AsString("ID")));
      wwDBGrid1->setItem(row, c, item);
    }
  }
  ds.First();
  if (row > 0) wwDBGrid1->selectRow(0);
}

// The module's current row follows the grid's.
bool TFormHerstABVorgang::SelectCurrent() {
  auto& ds = FHerstAB->IBDataSetHerstAB;
  const int row = wwDBGrid1->currentRow();
  // An empty grid has no current row and yields -1. Callers must stop on false, since the dataset
  // may then stand on a record other than the one the user sees.
  if (row < 0 || !wwDBGrid1->item(row, 0)) return false;
  return ds.Locate("ID", wwDBGrid1->item(row, 0)->data(Qt::UserRole).toString().toStdString());
}

void TFormHerstABVorgang::A_AddHerstABExecute() {
  const QString file = AskOpenFile();
  if (file.isEmpty()) return;
  const std::string path = file.toStdString();
  // The content is looked up by hash before the size check and the edit dialog. A file that is
  // already stored gets linked to the open document or order after confirmation, so its number,
  // date and manufacturer are not asked for again.
  const TUID found = FHerstAB->FindByFileHash(path);
  if (!found.str().empty()) {
    const int answer = Ask(T("Hersteller AB bereits einem anderen Vorgang/einer anderen Bestellung zugeordnet. "
                             "Möchten Sie die Hersteller AB auch diesem Vorgang/dieser Bestellung hinzufügen?"),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
    // Both No and Cancel end the action without a link.
    if (answer != mrYes) return;
    if (!FVorgangID.empty()) FHerstAB->LinkVorgang(FProjID, FVorgangID, found);
    else if (!FBLID.empty()) FHerstAB->LinkBL(FBLID, found);
    FHerstAB->Save(true);
    Reopen();
    return;
  }
  if (HerstABFileTooLarge(path)) {
    // The limit is shown in decimal megabytes with integer division: 5,000,000 bytes would read as
    // 5.
    Ask(T("Datei zu groß. Max. erlaubt sind %d MB.").replace("%d", QString::number(kHerstABMaxBytes / 1'000'000)),
        TMsgDlgType::mtInformation, mbOK);
    return;
  }
  TFormHerstABVorgangEdit edit(dm_, this);
  edit.SetFile(path);
  // Nothing has been stored up to here, so cancelling the dialog needs no rollback.
  if (!RunEdit(edit)) return;
  FHerstAB->AddHerstAB(path, edit.GetNummer(), edit.GetDatum(), edit.GetHerstellerKey(), FProjID, FVorgangID, FBLID,
                       edit.GetKommentar());
  FHerstAB->CommitRetaining();
  Refresh();
}

void TFormHerstABVorgang::A_RemoveHerstABExecute() {
  if (!SelectCurrent()) return;
  // The key is read after SelectCurrent has positioned the dataset and before the link is removed,
  // because the list is reopened afterwards.
  const std::string id = FHerstAB->GetRecordID();
  if (!FVorgangID.empty()) FHerstAB->UnlinkVorgang(FVorgangID, id);
  else if (!FBLID.empty()) FHerstAB->UnlinkBL(FBLID, id);
  else return;
  FHerstAB->Save(true);
  Reopen();
}

// Returns a pointer to the dataset's own value and makes no copy, so it should be used before the
// dataset is moved or reopened. The result is null when no row is selected, when the field holds
// no byte array, or when the array is empty.
const db::TBytes* TFormHerstABVorgang::CurrentFile() {
  if (!SelectCurrent()) return nullptr;
  const auto* bytes = std::get_if<db::TBytes>(&FHerstAB->IBDataSetHerstAB.Value("DATEI"));
  return bytes && !bytes->empty() ? bytes : nullptr;
}

void TFormHerstABVorgang::A_OpenExecute() {
  const db::TBytes* bytes = CurrentFile();
  if (!bytes) return;
  auto& ds = FHerstAB->IBDataSetHerstAB;
  // the stored name only names a new file in a folder of its own
  const auto path = WriteHerstABTempFile(ds.AsString("DATEINAME"), *bytes);
  OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

void TFormHerstABVorgang::A_SaveToFileExecute() {
  const db::TBytes* bytes = CurrentFile();
  if (!bytes) return;
  // The stored file name is just the suggestion; the user's choice decides where the file goes.
  const QString file = AskSaveFile(Q(FHerstAB->IBDataSetHerstAB.AsString("DATEINAME")));
  if (file.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target on commit(). If opening, writing
  // or committing fails, an existing file of that name keeps its old content. The conditions are
  // evaluated left to right, so commit() is reached only after the full number of bytes was
  // accepted.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes->data()), qint64(bytes->size())) != qint64(bytes->size()) ||
      !out.commit())
    throw EFileError(_("Die Datei kann nicht geschrieben werden: ") + file.toStdString());
}

void ShowHerstABVorgang(TDMMain& dm, const std::string& projID, const std::string& vorgangID,
                        const std::string& nummer, const std::string& blID) {
  // The form lives on the stack, which works because exec() returns only after the dialog has
  // closed.
  TFormHerstABVorgang form(dm, Form1Sales);
  form.SetVorgangOrBL(projID, vorgangID, nummer, blID);
  form.exec();
}

}  // namespace kelmoria
