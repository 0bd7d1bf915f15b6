/*
 * Lists cancelled documents in a read-only grid and queries them again as the filter inputs
 * change. Every text or date change starts the one shared timer. When it fires, the inputs are
 * collected, turned into a filter and given to the journal module, and then the model is reset so
 * that the grid reads the new rows. The model keeps no rows itself but reads the module's on each
 * call, so a change of rows has to be followed by Reload.
 */
#include "UnitFrameStornoJournal.h"

#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "TranslateWidgets.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// The positions matter: data() picks the value by column number, so moving an entry here means
// moving its case there. The base model keeps only a span over this array, which therefore needs
// static lifetime.
const TGridSpalte kSpalten[] = {{"NUMMER", "Nummer", 20},  {"MATCHCODE", "Matchcode", 15}, {"TITEL", "Titel", 40},
                            {"DATUM", "Datum", 18},    {"BENUTZER", "Benutzer", 15}};

}  // namespace

TStornoJournalModel::TStornoJournalModel(TDMStornoJournal& journal, QObject* parent)
    : TJournalListModel(kSpalten, parent), journal_(journal) {}

int TStornoJournalModel::Rows() const { return int(journal_.Zeilen().size()); }

QVariant TStornoJournalModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the module's present size, because an index taken before a new
  // query may lie past the end of a shorter list.
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  const TStornoZeile& z = journal_.Zeilen()[std::size_t(index.row())];
  switch (index.column()) {
    case 0:
      return Q(z.Nummer);
    case 1:
      return Q(z.Matchcode);
    case 2:
      return Q(z.Titel);
    case 3: {
      // Split into its parts for Qt, so 5 March 2024, 14:07:09 shows as "05.03.2024 14:07:09".
      const auto p = z.Datum.Decode();
      return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second))
          .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case 4:
      return Q(z.Benutzer);
  }
  return {};
}

TFrameStornoJournal::TFrameStornoJournal(TDMMain& dm, QWidget* parent) : TAbstractFrameFilterGrid(parent) {
  setObjectName(QStringLiteral("FrameStornoJournal"));
  // a read-only view: only "Schließen" stays
  for (QAction* a : {A_New, A_Edit, A_Delete, A_Output}) a->setVisible(false);
  for (QAction* a : ToolBar1->actions())
    if (a->isSeparator()) a->setVisible(false);
  A_Close->setToolTip(QStringLiteral("Fenster schließen"));

  auto* row = new QHBoxLayout(JvgGroupBox1);
  row->setContentsMargins(48, 8, 8, 8);
  auto edit = [this, row](const char* name, const char* caption) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QString::fromUtf8(caption), JvgGroupBox1));
    auto* e = new QLineEdit(JvgGroupBox1);
    e->setObjectName(QString::fromLatin1(name));
    box->addWidget(e);
    row->addLayout(box);
    // Starting a running QTimer begins its interval anew, so fast typing does not cause one query
    // per key.
    connect(e, &QLineEdit::textChanged, this, [this] { Timer1->start(); });
    return e;
  };
  EditNummer = edit("EditNummer", "Nummer");
  EditMatchcode = edit("EditMatchcode", "Matchcode");
  EditTitel = edit("EditTitel", "Titel");
  EditBenutzer = edit("EditBenutzer", "Benutzer");
  auto* dates = new QVBoxLayout;
  dates->addWidget(new QLabel(QStringLiteral("Datum"), JvgGroupBox1));
  auto* pickers = new QHBoxLayout;
  auto picker = [this, pickers](const char* name) {
    auto* d = new QDateEdit(JvgGroupBox1);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumDate(QDate(1990, 1, 1));
    pickers->addWidget(d);
    return d;
  };
  DateTimePickerVon = picker("DateTimePickerVon");
  DateTimePickerBis = picker("DateTimePickerBis");
  dates->addLayout(pickers);
  row->addLayout(dates);
  // The default period runs from 14 days ago to today, for example 6 to 20 March. It is set before
  // dateChanged is connected, so these defaults do not start the timer.
  DateTimePickerVon->setDate(QDate::currentDate().addDays(-14));
  DateTimePickerBis->setDate(QDate::currentDate());
  for (QDateEdit* d : {DateTimePickerVon, DateTimePickerBis})
    connect(d, &QDateEdit::dateChanged, this, [this] { Timer1->start(); });

  // The module comes first because the model keeps a reference to it. The grid needs its model
  // before ApplyWidths, as the column widths are set on existing columns.
  FDMStornoJournal = std::make_unique<TDMStornoJournal>(dm);
  Model = new TStornoJournalModel(*FDMStornoJournal, this);
  wwDBGrid1->setModel(Model);
  SetGridStyle(wwDBGrid1, false);
  Model->ApplyWidths(wwDBGrid1);
  SetSortOrder(&FDMStornoJournal->OrderBy());
}

TFrameStornoJournal::~TFrameStornoJournal() {
  try {
    // An exception that leaves a destructor ends the program, so a failed close is swallowed.
    FDMStornoJournal->CloseStorno(true);
  } catch (...) {
  }
}

TStornoEingaben TFrameStornoJournal::Eingaben() const {
  TStornoEingaben e;
  e.Nummer = EditNummer->text().toStdString();
  e.Matchcode = EditMatchcode->text().toStdString();
  e.Titel = EditTitel->text().toStdString();
  e.Benutzer = EditBenutzer->text().toStdString();
  e.Von = ToDate(DateTimePickerVon->date());
  e.Bis = ToDate(DateTimePickerBis->date());
  return e;
}

QString TFrameStornoJournal::GetFilterCondition() { return Q(BuildStornoFilter(Eingaben()).Conditions); }

void TFrameStornoJournal::Timer1Timer() {
  TAbstractFrameFilterGrid::Timer1Timer();
  try {
    FDMStornoJournal->SetFilter(BuildStornoFilter(Eingaben()));
  } catch (const std::exception& e) {
    if (ShowError)
      ShowError(e.what());
    else
      ShowException(e, this);
  }
  // This also runs after a failure, so that the grid's row count matches whatever the module holds
  // then.
  Model->Reload();
}

TChildFormStornoJournal::TChildFormStornoJournal(TDMMain& dm, QMdiArea* area) : TAbstractChildForm(area) {
  setObjectName(QStringLiteral("ChildFormStornoJournal"));
  setWindowTitle(QStringLiteral("Storno - Journal"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new TFrameStornoJournal(dm, this);
  layout->addWidget(Frame);
  // the list fills once the timer fires after opening
  Frame->SetEditMode(true, true);
  // Done last, when the frame and its widgets already exist below this window.
  TranslateComponent(this);
}

void RegisterStornoJournal() {
  SalesCoreUiSlots().Views["A_StornoJournal"] = [](TForm1Sales& main) -> TSalesView {
    // Tested each time the view is opened, not at registration, so registering before the data
    // module exists is possible.
    if (!DMMain) return {};
    return {new TChildFormStornoJournal(*DMMain, main.MDIArea), nullptr};
  };
}

}  // namespace kelmoria
