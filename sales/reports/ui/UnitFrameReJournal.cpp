/*
 * Shows the invoice journal for a period, optionally limited to one project, and offers it as a
 * report and as an export file. The frame owns the journal data object, and the table model reads
 * its rows directly without a copy, so each reopening has to be followed by a reload of the model.
 * Date changes, clicks on a column title and outside callers all go through Refresh, which
 * remembers the project for the next run. The same frame serves as the content of a child window
 * and as part of a project page.
 */
#include "UnitFrameReJournal.h"

#include <QLayout>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesMasterdataSlots.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitReportReJournal.h"
#include "UnitSalesFormat.h"
#include "UnitStandardLook.h"
#include "QtText.h"
#include "SalesOrdersSlots.h"

namespace kelmoria {

namespace {

// The position in this table is the column number used elsewhere: data() picks the value by it,
// TitleClicked takes the sort field from it, and the amounts are right-aligned from column 6 on.
// Inserting or moving an entry means changing those places too.
const TGridSpalte kSpalten[] = {
    {"DATUM", "Rechnungs-~datum", 20},          {"VORGANGSNUMMER", "Vorgangsnummer~", 30},
    {"MATCHCODE", "Matchcode~", 30},            {"VORGANGSART", "Vorgangsart~", 10},
    {"ADRESSE_KUNDE", "Kundenummer~Matchcode", 30}, {"ANSCHRIFT", "Anschrift~", 50},
    // what each booking is worth, beside its address
    {"NETTO", "Netto~", 14},                    {"BRUTTO", "Brutto~", 14},
};

}  // namespace

// ------------------------------------------------------------ model

TReJournalModel::TReJournalModel(TDMReJournal& journal, QObject* parent)
    : TJournalListModel(kSpalten, parent), journal_(journal) {}

// Asks the journal each time, so no row count of its own can become outdated.
int TReJournalModel::Rows() const { return int(journal_.Zeilen().size()); }

// The row check comes before the access to Zeilen, which itself isn't range-checked. Roles other
// than text, tooltip and alignment get an empty value.
QVariant TReJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TReJournalZeile& z = journal_.Zeilen()[std::size_t(index.row())];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (index.column()) {
      case 0:
        return ToQDate(z.Datum).toString(QStringLiteral("dd.MM.yyyy"));
      case 1:
        return Q(z.Vorgangsnummer);
      case 2:
        return Q(z.Matchcode);
      case 3:
        return TranslateQ(Q(z.VorgangsartName));
      case 4:
        return Q(z.AdresseKunde);
      case 5:
        // Carriage returns in the stored address become line feeds, so that its parts appear as
        // separate lines. The tooltip gets the same text and can show an address that is taller
        // than its row.
        return Q(z.Anschrift).replace(QLatin1Char('\r'), QLatin1Char('\n'));
      case 6:
        return AmountText(z.Netto);
      case 7:
        return AmountText(z.Brutto);
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() >= 6) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// ------------------------------------------------------------ frame

TFrameReJournal::TFrameReJournal(TDMMain& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameReJournal"));
  // Created before the model further down, which keeps a reference to it.
  FDMReJournal = std::make_unique<TDMReJournal>(dm);
  FDMReJournal->SetTransaction(nullptr, dm.Lookups().GetFormularID("TFrameReJournal"));

  auto* layout = new QVBoxLayout(this);
  auto* filter = new QGroupBox(QStringLiteral("Filter "), this);
  auto* row = new QHBoxLayout(filter);
  row->addWidget(new QLabel(QStringLiteral("Zeitraum:"), filter));
  row->addWidget(new QLabel(QStringLiteral("von:"), filter));
  auto makeDate = [filter](const char* name) {
    auto* e = new QDateEdit(filter);
    e->setObjectName(QString::fromLatin1(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
  };
  DateTimePickerVon = makeDate("DateTimePickerVon");
  row->addWidget(DateTimePickerVon);
  row->addWidget(new QLabel(QStringLiteral("bis:"), filter));
  DateTimePickerBis = makeDate("DateTimePickerBis");
  row->addWidget(DateTimePickerBis);
  row->addStretch();
  BitBtnAusgabe = new QPushButton(QStringLiteral("Ausgabe"), filter);
  BitBtnAusgabe->setObjectName(QStringLiteral("BitBtnAusgabe"));
  row->addWidget(BitBtnAusgabe);
  BitBtnExport = new QPushButton(QStringLiteral("DATEV Export"), filter);
  BitBtnExport->setObjectName(QStringLiteral("A_Export"));
  BitBtnExport->setToolTip(QStringLiteral("Export für DATEV Belegwesen (Rechnungsausgangsbuch)"));
  row->addWidget(BitBtnExport);
  layout->addWidget(filter);

  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  Model = new TReJournalModel(*FDMReJournal, this);
  wwDBGrid1->setModel(Model);
  SetGridStyle(wwDBGrid1, false);
  Model->ApplyWidths(wwDBGrid1);
  wwDBGrid1->horizontalHeader()->setSectionsClickable(true);
  layout->addWidget(wwDBGrid1);

  // set without starting a query
  const QDate today = QDate::currentDate();
  // The default period begins 14 days before today: on 15 March it runs from 1 March to 15 March.
  // The signals are connected only afterwards, so these two calls don't reach Refresh.
  DateTimePickerVon->setDate(today.addDays(-14));
  DateTimePickerBis->setDate(today);
  // FProjID is read when the date changes and not when the slot is connected, so a new period
  // keeps the project shown at that moment. The constructor itself loads nothing; the first rows
  // come with the owner's call of Refresh.
  connect(DateTimePickerVon, &QDateEdit::dateChanged, this, [this] { Refresh(FProjID); });
  connect(DateTimePickerBis, &QDateEdit::dateChanged, this, [this] { Refresh(FProjID); });
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrameReJournal::TitleClicked);
  connect(BitBtnExport, &QPushButton::clicked, this, &TFrameReJournal::A_ExportExecute);
  connect(BitBtnAusgabe, &QPushButton::clicked, this, &TFrameReJournal::A_AusgabeExecute);
  ApplyStandardLook(this);
}

// Closing the journal may throw, and an exception must not leave the destructor.
TFrameReJournal::~TFrameReJournal() {
  try {
    FDMReJournal->CloseJournal(true);
  } catch (...) {
  }
}

// A ShowError function that has been set takes the place of the message box, so errors can be
// received without a window.
void TFrameReJournal::Report(const std::exception& e) {
  if (ShowError)
    ShowError(e.what());
  else
    ShowException(e, this);
}

// Stores the project first, because the date pickers and the column titles repeat the call with
// FProjID.
void TFrameReJournal::Refresh(const std::string& projID) {
  FProjID = projID;
  const QDate von = DateTimePickerVon->date(), bis = DateTimePickerBis->date();
  std::optional<TDateTime> v, b;
  // Both limits are passed or neither: one invalid date leaves the two of them empty.
  if (von.isValid() && bis.isValid()) {
    v = ToDate(von);
    b = ToDate(bis);
  }
  try {
    FDMReJournal->OpenFiltered("", projID, b, v);
  } catch (const std::exception& e) {
    Report(e);
  }
  // Also runs after a failed opening, so that the grid matches what the journal holds then and
  // doesn't keep showing earlier rows.
  Model->Reload();
}

// Gets the logical column number, which is the index into kSpalten even if sections were moved.
// Columns unknown to the journal's sort order are ignored; for the others the order is changed
// first and the query then repeated with the same project and period.
void TFrameReJournal::TitleClicked(int section) {
  if (section < 0 || section >= int(std::size(kSpalten))) return;
  const std::string column = kSpalten[section].Feld;
  if (!FDMReJournal->OrderBy().HasColumn(column)) return;
  FDMReJournal->OrderBy().Select(column);
  Refresh(FProjID);
}

void TFrameReJournal::A_AusgabeExecute() {
  try {
    TFormReportReJournal form(dm_, this);
    // The report form gets the frame's own journal object, so it works with the project, period
    // and sort order last set here.
    form.Execute(*FDMReJournal, FDMReJournal->FormularID());
    // RunDialog, when set, replaces the modal loop. The form is destroyed at the end of the block,
    // so the function must not keep a reference to it.
    if (RunDialog)
      RunDialog(form);
    else
      form.exec();
  } catch (const std::exception& e) {
    Report(e);
  }
}

void TFrameReJournal::A_ExportExecute() {
  const QString file =
      AskExportFile ? AskExportFile()
                    : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                   TranslateQ(QStringLiteral("CSV-Dateien (*.csv);;Text-Dateien (*.txt)")));
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  // Amounts follow the decimal mark of the application's default locale: a comma with German
  // settings, a point with English ones. The comma is also the fallback if the locale gives none.
  const QString mark = QLocale().decimalPoint();
  try {
    FDMReJournal->ExportBuchungen(file.toStdString(), mark.isEmpty() ? ',' : mark.at(0).toLatin1());
  } catch (const std::exception& e) {
    Report(e);
  }
}

// ------------------------------------------------------------ child window

TChildFormReJournal::TChildFormReJournal(TDMMain& dm, QMdiArea* area) : TAbstractChildForm(area) {
  setObjectName(QStringLiteral("ChildFormReJournal"));
  setWindowTitle(QStringLiteral("Rechnungsausgangsjournal"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new TFrameReJournal(dm, this);
  layout->addWidget(Frame);
  // Comes after the frame has been created, so that its widgets are there to be translated.
  TranslateComponent(this);
  // The first query of the child window, with an empty project.
  Frame->Refresh("");
}

// Can be called again for the same page: an existing frame is found and only refreshed, so it
// keeps its dates and sort order while the project changes. A page without a layout gets the frame
// as a plain child and has to place it itself.
void ZeigeProjektReJournal(QWidget* page, TDMMain& dm, const std::string& projID) {
  auto* frame = page->findChild<TFrameReJournal*>();
  if (!frame) {
    frame = new TFrameReJournal(dm, page);
    if (page->layout()) page->layout()->addWidget(frame);
  }
  frame->Refresh(projID);
}

// Registers the journal in two places: as a data object for callers that know only the IReJournal
// interface, and as a view in the main window.
void RegisterReJournal() {
  SalesMasterdataSlots().ReJournal = [](TDMMain& dm) -> std::unique_ptr<IReJournal> {
    return std::make_unique<TDMReJournal>(dm);
  };
  SalesCoreUiSlots().Views["A_ReJournal"] = [](TForm1Sales& main) -> TSalesView {
    // The view function isn't handed a data module and uses the global one; while that is null it
    // returns an empty view.
    if (!DMMain) return {};
    return {new TChildFormReJournal(*DMMain, main.MDIArea), nullptr};
  };
}

}  // namespace kelmoria
