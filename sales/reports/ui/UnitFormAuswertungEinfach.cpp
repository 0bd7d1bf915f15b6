/*
 * Runs the query of one evaluation list, shows its rows in a grid and writes the visible columns
 * to a spreadsheet file on request. Setup has to run before the window is shown: it starts the
 * transaction, creates the statement, opens it into the model and only then arranges the columns.
 * The same statement is reopened when the period changes, so the column layout is set up once. The
 * export reads the grid's order and visibility, the model's values and the widths that Setup kept.
 * The functions at the end connect menu entries to the lists.
 */
#include "UnitFormAuswertungEinfach.h"


#include <QAction>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "ResultSetModel.h"
#include "SalesMasterdataSlots.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitJournalListModel.h"
#include "UnitStandardLook.h"

namespace kelmoria {

namespace {

// For texts from the list definitions: they reach the widgets after the constructor's
// TranslateComponent has run, so that pass can't translate them.
QString Tr(const std::string& s) { return TranslateQ(QString::fromStdString(s)); }

// With Wait off, a lock conflict is reported at once instead of blocking the window.
db::TTransactionParams Concurrency() {
  db::TTransactionParams p;
  p.Isolation = db::TIsolation::Concurrency;
  p.Wait = false;
  return p;
}

// Chooses the cell format from the database type. Only Numeric looks at the scale: scale 2 or 4
// gives Fixed2, scale 0 gives General. Types not listed are written as text.
TSylkFormat FormatOf(db::TFieldType type, int scale) {
  switch (type) {
    case db::TFieldType::Int16:
    case db::TFieldType::Int32:
    case db::TFieldType::Int64:
    case db::TFieldType::Float:
    case db::TFieldType::Double:
      return TSylkFormat::General;
    case db::TFieldType::Numeric:
      return scale > 0 ? TSylkFormat::Fixed2 : TSylkFormat::General;
    case db::TFieldType::Date:
    case db::TFieldType::Timestamp:
      return TSylkFormat::Date;
    default:
      return TSylkFormat::Text;
  }
}

}  // namespace

// Builds the widgets only. The transaction is bound to the database here but not started; Setup
// does that.
TFormAuswertungEinfach::TFormAuswertungEinfach(TDMMain& dm, QWidget* parent)
    : QDialog(parent), IBTransaction1(&dm.IBDatabase1, Concurrency()) {
  setObjectName(QStringLiteral("FormAuswertungEinfach"));
  resize(900, 560);
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QToolBar(this);
  A_Close = tools->addAction(QStringLiteral("Schließen"));
  A_Close->setObjectName(QStringLiteral("A_Close"));
  tools->addSeparator();
  A_Export = tools->addAction(QStringLiteral("Export"));
  A_Export->setObjectName(QStringLiteral("A_Export"));
  A_Export->setToolTip(QStringLiteral("Ausgabe nach Excel"));
  layout->addWidget(tools);

  GroupBoxFilter = new QGroupBox(QStringLiteral("Filter "), this);
  auto* row = new QHBoxLayout(GroupBoxFilter);
  row->addWidget(new QLabel(QStringLiteral("Zeitraum:"), GroupBoxFilter));
  auto picker = [this](const char* name) {
    auto* d = new QDateEdit(GroupBoxFilter);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
  };
  DateTimePicker1 = picker("DateTimePicker1");
  row->addWidget(DateTimePicker1);
  row->addWidget(new QLabel(QStringLiteral("bis"), GroupBoxFilter));
  DateTimePicker2 = picker("DateTimePicker2");
  row->addWidget(DateTimePicker2);
  ButtonAktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), GroupBoxFilter);
  ButtonAktualisieren->setObjectName(QStringLiteral("ButtonAktualisieren"));
  ButtonAktualisieren->setToolTip(QStringLiteral("Anzeige aktualisieren"));
  row->addWidget(ButtonAktualisieren);
  row->addStretch();
  layout->addWidget(GroupBoxFilter);

  LabelBeschreibung = new QLabel(this);
  LabelBeschreibung->setObjectName(QStringLiteral("LabelBeschreibung"));
  LabelBeschreibung->setWordWrap(true);
  layout->addWidget(LabelBeschreibung);

  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  Model = new db::TResultSetModel(this);
  wwDBGrid1->setModel(Model);
  layout->addWidget(wwDBGrid1, 1);

  connect(A_Close, &QAction::triggered, this, &QDialog::accept);
  // Errors are caught inside the slot because Qt doesn't support exceptions that pass through
  // signal delivery.
  connect(A_Export, &QAction::triggered, this, [this] {
    try {
      Export();
    } catch (const std::exception& e) {
      ShowError(e);
    }
  });
  connect(ButtonAktualisieren, &QPushButton::clicked, this, [this] {
    try {
      Aktualisieren();
    } catch (const std::exception& e) {
      ShowError(e);
    }
  });
  TranslateComponent(this);
  ApplyStandardLook(this);
}

// Covers a window that was never closed through done, for example when Setup threw. The statement
// goes before its transaction ends, and no exception may leave a destructor.
TFormAuswertungEinfach::~TFormAuswertungEinfach() {
  IBQuery1.reset();
  try {
    if (IBTransaction1.Active()) IBTransaction1.Commit();
  } catch (...) {
  }
}

// QDialog brings accept and reject here, so the transaction ends as soon as the window closes and
// not only when the object is destroyed. A failed commit doesn't keep the window open.
void TFormAuswertungEinfach::done(int result) {
  IBQuery1.reset();
  try {
    if (IBTransaction1.Active()) IBTransaction1.Commit();
  } catch (...) {
  }
  QDialog::done(result);
}

void TFormAuswertungEinfach::ShowError(const std::exception& e) { kelmoria::ShowException(e, this); }

void TFormAuswertungEinfach::Setup(TAuswertungsListe liste) {
  const TAuswertung& a = AuswertungDefinition(liste);
  setWindowTitle(Tr(a.Titel));
  GroupBoxFilter->setVisible(a.Zeitraum);
  LabelBeschreibung->setText(Tr(a.Beschreibung));
  zeitraum_ = a.Zeitraum;
  // The pickers must hold the default period before Open below reads them as parameters.
  if (a.Zeitraum) {
    TDateTime von, bis;
    DefaultZeitraum(liste, TDateTime::Date(), von, bis);
    DateTimePicker1->setDate(ToQDate(von));
    DateTimePicker2->setDate(ToQDate(bis));
  }
  if (!IBTransaction1.Active()) IBTransaction1.Start();
  IBQuery1 = std::make_unique<db::TStatement>(&IBTransaction1, a.SQL);
  // Opened before the columns are arranged, since their number, names and lengths come from the
  // result.
  Open();

  // A definition without columns means that every result field is shown under its own name.
  spalten_ = a.Spalten;
  if (spalten_.empty())
    for (int c = 0; c < Model->columnCount(); ++c) {
      const std::string name = Model->headerData(c, Qt::Horizontal).toString().toStdString();
      // The field length serves as width in characters, limited to 80, with 10 where no length is
      // known: 25 stays 25, 200 becomes 80, 0 becomes 10.
      const int size = int(IBQuery1->Field(std::size_t(c)).Length());
      spalten_.push_back({name, std::min(size > 0 ? size : 10, 80), name});
    }
  // the list's columns in its order, the others hidden
  QHeaderView* header = wwDBGrid1->horizontalHeader();
  // Everything is hidden first; the loop below shows again only what the list names.
  for (int c = 0; c < Model->columnCount(); ++c) wwDBGrid1->setColumnHidden(c, true);
  breite_.assign(std::size_t(Model->columnCount()), 10);
  const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
  for (std::size_t i = 0; i < spalten_.size(); ++i) {
    int c = -1;
    // by position when every field is listed (names may repeat there)
    if (a.Spalten.empty())
      c = int(i);
    else
      c = Model->ColumnIndex(spalten_[i].Feld);
    // A listed column that the result doesn't have is left out without an error.
    if (c < 0) continue;
    Model->SetColumnTitle(c, Tr(spalten_[i].Titel));
    wwDBGrid1->setColumnHidden(c, false);
    // Widths are defined in characters: 20 characters at an average of 7 pixels give 140 pixels.
    // The character count is kept in breite_ for the export, which therefore doesn't depend on the
    // font.
    wwDBGrid1->setColumnWidth(c, spalten_[i].Breite * charWidth);
    breite_[std::size_t(c)] = spalten_[i].Breite;
    // moveSection expects visual positions while c is a logical one, and earlier moves have
    // already shifted the sections. With fields A, B, C and the list C, A, the first pass gives C,
    // A, B; A is then at visual position 1 and stays there.
    header->moveSection(header->visualIndex(c), int(i));
  }
  SetGridStyle(wwDBGrid1, false);
  wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() + 4);
}

// Setup and Aktualisieren both come through here. The parameters are set while the statement is
// closed, and only for lists with a period.
void TFormAuswertungEinfach::Open() {
  IBQuery1->Close();
  if (zeitraum_) {
    IBQuery1->Param("VON").SetDateTime(ToDate(DateTimePicker1->date()));
    IBQuery1->Param("BIS").SetDateTime(ToDate(DateTimePicker2->date()));
  }
  Model->Open(*IBQuery1);
}

// IBQuery1 is null before Setup and again after done; the call then does nothing.
void TFormAuswertungEinfach::Aktualisieren() {
  // the lists without a period have no parameters to change
  if (!IBQuery1 || !zeitraum_) return;
  Open();
}

// Goes through the header by visual position, so the file has the columns in the order seen on
// screen. The logical numbers collected in shown then pick the cells, which keeps each row in step
// with the headings.
TSylkTable TFormAuswertungEinfach::Tabelle() const {
  TSylkTable t;
  QHeaderView* header = wwDBGrid1->horizontalHeader();
  std::vector<int> shown;
  for (int v = 0; v < header->count(); ++v) {
    const int c = header->logicalIndex(v);
    if (wwDBGrid1->isColumnHidden(c)) continue;
    shown.push_back(c);
    const int width = std::size_t(c) < breite_.size() ? breite_[std::size_t(c)] : 10;
    int scale = 0;
    if (IBQuery1 && std::size_t(c) < IBQuery1->FieldCount()) scale = IBQuery1->Field(std::size_t(c)).Scale();
    t.Columns.push_back({Model->headerData(c, Qt::Horizontal).toString().toStdString(), std::max(width, 1),
                         FormatOf(Model->ColumnType(c), scale)});
  }
  for (int r = 0; r < Model->rowCount(); ++r) {
    std::vector<TSylkValue> row;
    for (int c : shown) {
      // Numbers of every kind become double, and a date its numeric value, which the Date format
      // of its column makes readable. Any other content, such as null, still adds an empty cell;
      // without it the later cells of the row would move one column to the left.
      const db::TValue& v = Model->Value(r, c);
      if (const auto* s = std::get_if<std::string>(&v))
        row.emplace_back(*s);
      else if (const auto* i = std::get_if<std::int32_t>(&v))
        row.emplace_back(double(*i));
      else if (const auto* l = std::get_if<std::int64_t>(&v))
        row.emplace_back(double(*l));
      else if (const auto* d = std::get_if<double>(&v))
        row.emplace_back(*d);
      else if (const auto* m = std::get_if<Currency>(&v))
        row.emplace_back(m->ToDouble());
      else if (const auto* t2 = std::get_if<TDateTime>(&v))
        row.emplace_back(t2->Value());
      else
        row.emplace_back();
    }
    t.Rows.push_back(std::move(row));
  }
  return t;
}

// The name is fixed, so each export goes to the same path as the one before.
std::string TFormAuswertungEinfach::Export() {
  // the user's own temporary folder: the fixed name must not be taken over by others
  const std::string path = (std::filesystem::path(TqvoConfig::GetTempDir()) / "tmp.slk").string();
  WriteSylkFile(path, Tabelle());
  // The hook may be unset; the file is then written and its path returned, but nothing is opened.
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(path);
  return path;
}

void ShowAuswertung(TDMMain& dm, TAuswertungsListe liste, QWidget* parent) {
  try {
    // The form lives only inside the try block, so a message about a failed Setup belongs to the
    // parent and not to the form.
    TFormAuswertungEinfach form(dm, parent);
    form.Setup(liste);
    form.exec();
  } catch (const std::exception& e) {
    ShowException(e, parent);
  }
}

// Must run before these two slots are used. Both lists open without a parent window.
void RegisterAuswertungen() {
  SalesMasterdataSlots().SerienbriefListe = [](TDMMain& dm) { ShowAuswertung(dm, TAuswertungsListe::AdressenAnsprechpartner); };
  SalesMasterdataSlots().ArtikelLagermengen = [](TDMMain& dm) { ShowAuswertung(dm, TAuswertungsListe::ArtikelLagermengen); };
}

// The position in the array is the menu position, so the two orders must agree: 3 opens
// Kundenumsatzliste. Numbers outside 0 to 4 are ignored, and the limit has to follow the array's
// length.
void ZeigeVorgangsAuswertung(QWidget* parent, TDMMain& dm, int liste) {
  static const TAuswertungsListe listen[] = {TAuswertungsListe::Vorlaufliste, TAuswertungsListe::Wochenzahlen,
                                             TAuswertungsListe::ErweiterteWochenzahlen,
                                             TAuswertungsListe::Kundenumsatzliste, TAuswertungsListe::OffeneAngebote};
  if (liste >= 0 && liste < 5) ShowAuswertung(dm, listen[liste], parent);
}

}  // namespace kelmoria
