/*
 * Shows the ordering desk: a basket of articles to order, the purchase orders sent to suppliers
 * and a log of goods received, as three tabs in one window. Each frame owns a data module that
 * filters and holds the rows; the frame copies them into its grid and reports the selected row
 * back, so actions work on the module's current row. Filter, tab and header clicks lead to a
 * refresh, which sets the filter and fills the grid again. RegisterWarenkorb must run before the
 * frames are built, because they read their hooks from the shared slots in their constructors.
 */
#include "UnitAdressSuche.h"
#include "UnitWarenkorb.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QBuffer>
#include <QTextDocument>
#include <QVBoxLayout>

#include "Rtf.h"
#include "Unit1Sales.h"
#include "UnitBLWizzard.h"
#include "UnitBLZeitraum.h"
#include "UnitBestellenWizzard.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMBL.h"
#include "UnitDMLager.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitDMWareneingangProtokoll.h"
#include "UnitDialogHelpers.h"
#include "UnitFormHerstABVorgang.h"
#include "UnitFormText.h"
#include "UnitLagerInput.h"
#include "UnitMasterdataDB.h"
#include "UnitMdiChild.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "UnitSalesFormat.h"
#include "QtText.h"
#include "SalesCoreUiSlots.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

namespace {

// Turns a picked day into a limit of a period: 31.03. gives 00:00:00 as the start and 23:59:59 as
// the end, so that the last day counts in full.
TDateTime ToDateTime(const QDate& d, bool endOfDay) {
  return TDateTime(d.year(), d.month(), d.day(), endOfDay ? 23 : 0, endOfDay ? 59 : 0, endOfDay ? 59 : 0);
}
// Drops the time of day, as the date pickers hold days.
QDate ToQDate(TDateTime t) {
  int y = 0, m = 0, d = 0;
  t.DecodeDate(y, m, d);
  return QDate(y, m, d);
}

// A column of ListGrid: the title, where "~" breaks the line, and the width in characters.
struct TSpalte {
  const char* title;
  int width;
};

// Builds an empty read-only list in which one whole row can be selected. The header click handlers
// map a section number to a field name, so their arrays must keep the order of the columns given
// here.
QTableWidget* ListGrid(QWidget* parent, const char* name, std::initializer_list<TSpalte> spalten) {
  auto* g = new QTableWidget(0, int(spalten.size()), parent);
  g->setObjectName(QString::fromLatin1(name));
  QStringList titles;
  for (const TSpalte& s : spalten) titles << LagerTitle(s.title);
  g->setHorizontalHeaderLabels(titles);
  SetGridStyle(g, false);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  int c = 0;
  // Counts 7 pixels per character, so a width of 15 gives 105 pixels.
  for (const TSpalte& s : spalten) g->setColumnWidth(c++, s.width * 7);
  return g;
}

// Turns carriage returns into line feeds so that stored multi-line texts break in the cell; the
// rows are then fitted with resizeRowsToContents.
QString Cell(const std::string& s) { return Q(s).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

}  // namespace

// Refills the combo with an empty entry at index 0, meaning no particular supplier, followed by
// the suppliers with their value as item data. LieferantAuswaehlen relies on that first position
// when it removes the entry.
void FillLieferanten(TDMMain& dm, QComboBox* combo) {
  combo->clear();
  combo->addItem(QString(), QString());
  for (const auto& e : dm.Lookups().Lieferanten()) combo->addItem(Q(ChoiceText(e)), Q(ChoiceValue(e)));
}

// Runs a modal choice and gives the supplier's ID, or an empty one on cancel.
TUID LieferantAuswaehlen(TDMMain& dm, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("FormLieferantAuswahl"));
  dlg.setWindowTitle(T("Lieferant auswählen"));
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QLabel(T("Lieferant:"), &dlg));
  auto* combo = new QComboBox(&dlg);
  combo->setObjectName(QStringLiteral("ComboLieferant"));
  FillLieferanten(dm, combo);
  combo->removeItem(0);  // "all suppliers" chooses none
  layout->addWidget(combo);
  auto* buttons = new QDialogButtonBox(&dlg);
  QPushButton* ok = buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(T("Abbrechen"), QDialogButtonBox::RejectRole);
  // With no suppliers the list is empty once the first entry is gone, and the dialog can then only
  // be cancelled.
  ok->setEnabled(combo->count() > 0);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  layout->addWidget(buttons);
  dlg.resize(400, dlg.sizeHint().height());
  ApplyStandardLook(&dlg);
  // The combo belongs to dlg on the stack, so its data has to be read before the function returns.
  if (dlg.exec() != QDialog::Accepted || combo->currentIndex() < 0) return {};
  return TUID(combo->currentData().toString().toStdString());
}

QString AnschriftText(TDMMain& dm, const std::string& adrID, int kind) {
  return Q(dm.Lookups().AnschriftText(adrID, kind));
}

// QDateEdit has no empty state, so the minimum date 01.01.1900 stands for "no date" and is the
// starting value.
QDateEdit* OptionalDateEdit(QWidget* parent, const char* name) {
  auto* e = new QDateEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setCalendarPopup(true);
  e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  e->setMinimumDate(QDate(1900, 1, 1));
  // Shown in place of the minimum date. It is one blank and not an empty string, because Qt treats
  // an empty special text as none and would show 01.01.1900.
  e->setSpecialValueText(QStringLiteral(" "));
  e->setDate(e->minimumDate());
  return e;
}

// Counterpart of OptionalDateEdit: 01.01.1900 counts as no date, 02.01.1900 as a date. Changing
// the minimum of such a picker moves that limit.
bool HasDate(const QDateEdit* edit) { return edit->date() != edit->minimumDate(); }

// ------------------------------------------------------------ purchase-order list

TFrameBL::TFrameBL(TDMMain& dm, QWidget* parent) : QWidget(parent), FDM(dm), FBL(std::make_unique<TDMBL>(dm)) {
  setObjectName(QStringLiteral("FrameBL"));
  // Read once here, so a converter put into the slot later does not reach this frame.
  FBL->RichTextToPlain = SalesMasterdataUiSlots().Bestellwesen.RichTextToPlain;
  FBL->SetTransaction(nullptr, std::to_string(dm.Lookups().GetFormularID("TFrameBL")));
  // FillGrids writes to both grids, which are created further down, so nothing before that point
  // may make the module reopen its list.
  FBL->OnListeNeuOeffnen = [this] { FillGrids(); };
  auto* layout = new QVBoxLayout(this);
  auto* filter = new QGroupBox(T("Filter "), this);
  auto* fl = new QHBoxLayout(filter);
  fl->addWidget(new QLabel(T("Zeitraum von - bis:"), filter));
  wwDBDateTimePicker1 = OptionalDateEdit(filter, "wwDBDateTimePicker1");
  wwDBDateTimePicker2 = OptionalDateEdit(filter, "wwDBDateTimePicker2");
  fl->addWidget(wwDBDateTimePicker1);
  fl->addWidget(wwDBDateTimePicker2);
  ComboBoxDatumVoreinstellungen = new QComboBox(filter);
  ComboBoxDatumVoreinstellungen->setObjectName(QStringLiteral("ComboBoxDatumVoreinstellungen"));
  ComboBoxDatumVoreinstellungen->addItems(
      {T("letzten 4 Wochen"), T("aktueller Monat"), T("letzter Monat"), T("letztes halbes Jahr"), T("aktuelles Jahr")});
  fl->addWidget(ComboBoxDatumVoreinstellungen);
  fl->addSpacing(12);
  fl->addWidget(new QLabel(T("Bestellnummer:"), filter));
  Edit1 = new QLineEdit(filter);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  fl->addWidget(Edit1);
  fl->addWidget(new QLabel(T("Lieferant"), filter));
  Lieferant = new TFrameAdressSuche(dm, filter);
  Lieferant->setObjectName(QStringLiteral("FrameAdressSuche1"));
  // The types are passed as a bit mask; with the one bit set the search is limited to suppliers.
  Lieferant->SetAdrTypen(1 << adLieferant);
  Lieferant->setMinimumWidth(180);
  fl->addWidget(Lieferant);
  fl->addStretch();
  layout->addWidget(filter);

  auto* split = new QSplitter(Qt::Vertical, this);
  wwDBGrid1 = ListGrid(split, "wwDBGrid1",
                       {{"Bestellnummer~", 15}, {"Bestelldatum~", 15}, {"Lieferant~", 30}, {"Besteller~", 15}});
  wwDBGrid2 = ListGrid(split, "wwDBGrid2",
                       {{"Kunde~(Lieferanschrift)", 30},
                        {"Artikel~", 30},
                        {"Menge~bestellt", 10},
                        {"Listenpreis~", 19},
                        {"% EK~", 19},
                        {"EK Preis~", 19},
                        {"zugehöriger~Vorgang", 30}});
  wwDBGrid1->horizontalHeader()->setSectionsClickable(true);
  layout->addWidget(split, 1);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(T("Stornieren"), this);
  BitBtn2 = new QPushButton(T("Ausgabe"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtnAusgabe"));
  BitBtnOEX = new QPushButton(T("el. Bestellung (OEX)"), this);
  BitBtnOEX->setObjectName(QStringLiteral("BitBtnOEX"));
  ButtonHerstAB = new QPushButton(T("Hersteller ABs"), this);
  ButtonHerstAB->setObjectName(QStringLiteral("ButtonHerstAB"));
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtnOEX, ButtonHerstAB}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  // The states of these three buttons are worked out once, at construction. A hook registered
  // later leaves its button grey until a new frame is built.
  BitBtn2->setEnabled(FBL->A_AusgabeEnabled());
  BitBtnOEX->setEnabled(bool(SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail));
  ButtonHerstAB->setEnabled(bool(SalesMasterdataUiSlots().Bestellwesen.ShowHerstABVorgang));

  auto* menu = new QMenu(this);
  QAction* vorgang = menu->addAction(T("Vorgang anzeigen"));
  vorgang->setObjectName(QStringLiteral("VorgangAnzeigen"));
  vorgang->setEnabled(false);  // set when the menu opens
  wwDBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(wwDBGrid2, &QWidget::customContextMenuRequested, this, [this, menu, vorgang](const QPoint& p) {
    // Checked at each opening, since it depends on the selected line and on a hook that may have
    // been added in the meantime.
    vorgang->setEnabled(!GetVorgangsnummer().empty() && bool(SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste));
    menu->popup(wwDBGrid2->viewport()->mapToGlobal(p));
  });
  connect(vorgang, &QAction::triggered, this, [this] {
    const std::string nr = GetVorgangsnummer();
    // Both conditions are tested again because the action runs later than the check that enabled
    // it.
    if (!nr.empty() && SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste)
      SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste(this, nr);
  });

  // Connected before the first period is set at the end of the constructor; that change is what
  // loads the list.
  connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, this, [this] { Refilter(); });
  connect(wwDBDateTimePicker2, &QDateEdit::dateChanged, this, [this] { Refilter(); });
  // textChanged comes with each typed character, so the list follows while the number is still
  // being entered.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Refilter(); });
  connect(Lieferant, &TFrameAdressSuche::AdresseChanged, this, [this] { Refilter(); });
  connect(ComboBoxDatumVoreinstellungen, &QComboBox::activated, this, [this](int i) { SetZeitraum(i); });
  connect(wwDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
    // During a refill the row changes come from the code and must not reach the module. Row -1
    // means that no cell is current any more.
    if (FLoading || row < 0) return;
    // The order matters: first the module learns the current order, then it updates its lines, and
    // FillLines copies those to the lower grid.
    FBL->SetCurrent(row);
    FBL->DSBLDataChange();
    FillLines();
  });
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    static const char* const columns[] = {"BESTELLNUMMER", "DATUM", "ANSCHRIFT", "BESTELLER"};
    // Same order as the columns of wwDBGrid1. A column that the module cannot sort by is passed
    // over.
    if (section < 0 || section > 3 || !FBL->OrderBy().HasColumn(columns[section])) return;
    FBL->OrderBy().Select(columns[section]);
    Refilter();
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    try {
      FBL->A_StornoExecute();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
    // Runs after a failure as well, so the grid shows what the module holds now.
    FillGrids();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { FBL->A_AusgabeExecute(); });
  connect(BitBtnOEX, &QPushButton::clicked, this, [this] {
    // These handlers take the order from the module's current row and do nothing while there is
    // none.
    const int c = FBL->Current();
    if (c < 0 || !SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail) return;
    SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail(this, *FBL, FBL->DSBL[size_t(c)].ID,
                                                     FBL->DSBL[size_t(c)].BESTELLNUMMER);
  });
  connect(ButtonHerstAB, &QPushButton::clicked, this, [this] {
    const int c = FBL->Current();
    if (c < 0 || !SalesMasterdataUiSlots().Bestellwesen.ShowHerstABVorgang) return;
    SalesMasterdataUiSlots().Bestellwesen.ShowHerstABVorgang(this, FBL->DSBL[size_t(c)].BESTELLNUMMER,
                                                      FBL->DSBL[size_t(c)].ID);
  });
  ApplyStandardLook(this);
  // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the period
  // has to be set by the call that follows.
  ComboBoxDatumVoreinstellungen->setCurrentIndex(0);
  SetZeitraum(0);
}

// An exception leaving a destructor would end the program, so errors on closing are swallowed.
TFrameBL::~TFrameBL() {
  try {
    FBL->CloseBL(true);
  } catch (...) {
  }
}

// Puts a preset period into both pickers with a single refilter. If BLZeitraum gives no period,
// the pickers stay as they are.
void TFrameBL::SetZeitraum(int item) {
  TDateTime von, bis;
  if (!BLZeitraum(item, TDateTime::Now(), von, bis)) return;
  {
    // Without the blocker the list would be loaded twice, the first time with the new start and
    // the old end.
    const QSignalBlocker block(wwDBDateTimePicker1);
    wwDBDateTimePicker1->setDate(ToQDate(von));
  }
  // An unchanged date emits no dateChanged, so the refilter is called directly in that case;
  // otherwise setDate sets it off.
  if (wwDBDateTimePicker2->date() == ToQDate(bis))
    Refilter();
  else
    wwDBDateTimePicker2->setDate(ToQDate(bis));
}

// Reads the filter fields, hands them to the module and shows the result. The project is kept in
// FProjekt for later calls.
void TFrameBL::Refresh(const std::string& projektID) {
  FProjekt = projektID;
  const std::string lieferant = Lieferant->GetAdrID();
  TDateTime von, bis;
  // The period counts only when both pickers hold a date. With one of them blank, von and bis stay
  // default values and no part of the period is passed on.
  if (HasDate(wwDBDateTimePicker1) && HasDate(wwDBDateTimePicker2)) {
    von = ToDateTime(wwDBDateTimePicker1->date(), false);
    bis = ToDateTime(wwDBDateTimePicker2->date(), true);
  }
  FBL->SetFilter({}, lieferant, Edit1->text().toStdString(), von, bis, projektID);
  FillGrids();
}

// Copies the orders from the module to the upper grid, selects the module's current row and then
// fills the lines. It runs no query.
void TFrameBL::FillGrids() {
  // setRowCount and selectRow can move the current cell; the flag keeps the row handler from
  // changing the module's current order while the grid is half filled.
  FLoading = true;
  const auto& rows = FBL->DSBL;
  wwDBGrid1->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const auto& b = rows[size_t(r)];
    wwDBGrid1->setItem(r, 0, ReadOnlyItem(Q(b.BESTELLNUMMER)));
    wwDBGrid1->setItem(r, 1, ReadOnlyItem(Q(b.DATUM.FormatDate())));
    wwDBGrid1->setItem(r, 2, ReadOnlyItem(Cell(b.ANSCHRIFT)));
    wwDBGrid1->setItem(r, 3, ReadOnlyItem(Q(b.BESTELLER)));
  }
  wwDBGrid1->resizeRowsToContents();
  if (FBL->Current() >= 0) wwDBGrid1->selectRow(FBL->Current());
  FLoading = false;
  // The row handler was muted above, so the lower grid has to be filled from here.
  FillLines();
}

// Shows the lines that the module holds for its current order, one grid row per entry of
// DSBLZeilen; GetVorgangsnummer depends on this matching order.
void TFrameBL::FillLines() {
  const auto& rows = FBL->DSBLZeilen;
  wwDBGrid2->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const auto& z = rows[size_t(r)];
    wwDBGrid2->setItem(r, 0, ReadOnlyItem(Cell(z.KUNDENANSCHRIFT)));
    wwDBGrid2->setItem(r, 1, ReadOnlyItem(Cell(z.ARTIKELTEXT)));
    wwDBGrid2->setItem(r, 2, ReadOnlyItem(QString::number(z.MENGE), Qt::AlignRight | Qt::AlignVCenter));
    wwDBGrid2->setItem(r, 3, ReadOnlyItem(AmountText(z.PREIS_LISTE), Qt::AlignRight | Qt::AlignVCenter));
    wwDBGrid2->setItem(r, 4, ReadOnlyItem(AmountText(z.PROZ_EK), Qt::AlignRight | Qt::AlignVCenter));
    wwDBGrid2->setItem(r, 5, ReadOnlyItem(AmountText(z.PREIS_EK), Qt::AlignRight | Qt::AlignVCenter));
    wwDBGrid2->setItem(r, 6, ReadOnlyItem(Cell(z.VORGANG)));
  }
  wwDBGrid2->resizeRowsToContents();
}

// Gives the number from the selected line without trailing blanks, or an empty string when no line
// is selected. The row is checked against the list because the grid and the module are updated in
// separate steps.
std::string TFrameBL::GetVorgangsnummer() const {
  const int r = wwDBGrid2->currentRow();
  if (r < 0 || r >= int(FBL->DSBLZeilen.size())) return {};
  return masterdata::TrimRight(FBL->DSBLZeilen[size_t(r)].VORGANGSNUMMER);
}

// ------------------------------------------------------------ goods-receipt log

TFrameWareneingangProtokoll::TFrameWareneingangProtokoll(TDMMain& dm, QWidget* parent)
    : QWidget(parent), FDM1(std::make_unique<TDMWareneingangProtokoll>(dm)) {
  setObjectName(QStringLiteral("FrameWareneingangProtokoll"));
  auto* layout = new QVBoxLayout(this);
  auto* filter = new QGroupBox(T("Filter "), this);
  auto* fl = new QHBoxLayout(filter);
  fl->addWidget(new QLabel(T("Zeitraum:"), filter));
  fl->addWidget(new QLabel(T("von:"), filter));
  wwDBDateTimePicker1 = OptionalDateEdit(filter, "wwDBDateTimePicker1");
  fl->addWidget(wwDBDateTimePicker1);
  fl->addWidget(new QLabel(T("bis:"), filter));
  wwDBDateTimePicker2 = OptionalDateEdit(filter, "wwDBDateTimePicker2");
  fl->addWidget(wwDBDateTimePicker2);
  fl->addStretch();
  layout->addWidget(filter);
  wwDBGrid1 = ListGrid(this, "wwDBGrid1",
                       {{"Datum~(Wareneingang)", 20},
                        {"Vorgangsnummer", 30},
                        {"Matchcode", 20},
                        {"Artikelnummer", 40},
                        {"Kurztext", 30},
                        {"Menge~(Wareneingang)", 20},
                        {"Preis EK", 19}});
  layout->addWidget(wwDBGrid1, 1);
  // kept hidden: the cancellation is there but not offered
  A_Einzelstorno = new QAction(T("Stornieren"), this);
  A_Einzelstorno->setObjectName(QStringLiteral("A_Einzelstorno"));
  A_Einzelstorno->setVisible(false);
  connect(A_Einzelstorno, &QAction::triggered, this, [this] { A_EinzelstornoExecute(); });
  connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, this, [this] { Refresh(FProjekt); });
  connect(wwDBDateTimePicker2, &QDateEdit::dateChanged, this, [this] { Refresh(FProjekt); });
  connect(wwDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
    // Skipped during FillGrid, where the rows change without the user having chosen one.
    if (!FLoading) FDM1->SetCurrent(row);
  });
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    // Same order as the seven columns of wwDBGrid1, which is why sections above 6 are refused.
    static const char* const columns[] = {"DATUM",    "VORGANGSNUMMER", "MATCHCODE", "ARTIKELNUMMER_H",
                                          "KURZTEXT", "MENGE",          "PREIS_EK"};
    if (section < 0 || section > 6) return;
    FDM1->OrderBy().Select(columns[section]);
    Refresh(FProjekt);
  });
  ApplyStandardLook(this);
  {
    // Starts with the last 14 days: on the 20th the period runs from the 6th to the 20th. The
    // first change is silent, the second one triggers Refresh, so the log is loaded once and is
    // filled as soon as the frame exists.
    const QSignalBlocker block(wwDBDateTimePicker1);
    wwDBDateTimePicker1->setDate(QDate::currentDate().addDays(-14));
  }
  wwDBDateTimePicker2->setDate(QDate::currentDate());
}

TFrameWareneingangProtokoll::~TFrameWareneingangProtokoll() {
  try {
    FDM1->CloseProtokoll(true);
  } catch (...) {
  }
}

// Filters the log by project and period and refills the grid. With either date blank, empty values
// are passed for both.
void TFrameWareneingangProtokoll::Refresh(const std::string& projektID) {
  FProjekt = projektID;
  if (HasDate(wwDBDateTimePicker1) && HasDate(wwDBDateTimePicker2))
    FDM1->SetFilter({}, projektID, ToDateTime(wwDBDateTimePicker2->date(), false),
                    ToDateTime(wwDBDateTimePicker1->date(), false));
  else
    FDM1->SetFilter({}, projektID, TDateTime(), TDateTime());
  FillGrid();
}

// Copies the log from the module without a query and puts the selection on the module's current
// row. FLoading keeps these changes from being reported back as a choice.
void TFrameWareneingangProtokoll::FillGrid() {
  FLoading = true;
  const auto& rows = FDM1->DS1;
  wwDBGrid1->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const auto& z = rows[size_t(r)];
    wwDBGrid1->setItem(r, 0, ReadOnlyItem(Q(z.DATUM.FormatDate())));
    wwDBGrid1->setItem(r, 1, ReadOnlyItem(Q(z.VORGANGSNUMMER)));
    wwDBGrid1->setItem(r, 2, ReadOnlyItem(Q(z.MATCHCODE)));
    wwDBGrid1->setItem(r, 3, ReadOnlyItem(Q(z.ARTIKELNUMMER_H)));
    wwDBGrid1->setItem(r, 4, ReadOnlyItem(Q(z.KURZTEXT)));
    wwDBGrid1->setItem(r, 5, ReadOnlyItem(QString::number(z.MENGE), Qt::AlignRight | Qt::AlignVCenter));
    wwDBGrid1->setItem(r, 6, ReadOnlyItem(AmountText(z.PREIS_EK), Qt::AlignRight | Qt::AlignVCenter));
  }
  if (FDM1->Current() >= 0) wwDBGrid1->selectRow(FDM1->Current());
  FLoading = false;
}

// Asks first, then cancels the receipt of the module's current row; without a current row nothing
// happens. The grid is refilled from the module after an error too.
void TFrameWareneingangProtokoll::A_EinzelstornoExecute() {
  const int c = FDM1->Current();
  if (c < 0) return;
  // The placeholder is part of the translated text, so a translation must keep "%s" for the
  // article number to appear.
  const QString frage = T("Möchten Sie den Wareneingang des Artikels %s wirklich stornieren?")
                            .replace(QStringLiteral("%s"), Q(FDM1->DS1[size_t(c)].ARTIKELNUMMER_H));
  if (MessageDlg(frage, TMsgDlgType::mtConfirmation, mbYes | mbNo, this) != mrYes) return;
  try {
    FDM1->Stornieren();
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillGrid();
}

// ------------------------------------------------------------ basket

TFrameWarenkorb::TFrameWarenkorb(TDMMain& dm, QWidget* parent)
    : QWidget(parent), FDM(dm), FLager(std::make_unique<TDMLager>(dm)) {
  setObjectName(QStringLiteral("FrameWarenkorb"));
  FLager->RichTextToPlain = SalesMasterdataUiSlots().Bestellwesen.RichTextToPlain;
  auto* layout = new QVBoxLayout(this);
  JvPageControl1 = new QTabWidget(this);
  JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
  auto* korb = new QWidget(JvPageControl1);
  auto* kl = new QVBoxLayout(korb);
  GroupBoxWarenkorb = new QGroupBox(T("Warenkorb "), korb);
  auto* gl = new QVBoxLayout(GroupBoxWarenkorb);
  PageControl1 = new QTabBar(GroupBoxWarenkorb);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The order of these tabs is tied to the table in State.
  for (const char* t : {"zu bestellen", "bestellt", "Wareneingang", "Lieferschein", "alle"}) PageControl1->addTab(T(t));
  gl->addWidget(PageControl1);
  wwDBGrid1 = new QTableWidget(GroupBoxWarenkorb);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  SetGridStyle(wwDBGrid1, false);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->verticalHeader()->hide();
  gl->addWidget(wwDBGrid1, 1);
  kl->addWidget(GroupBoxWarenkorb, 1);
  auto* bottom = new QHBoxLayout;
  BitBtn1 = new QPushButton(T("Bestellung an Lieferant"), korb);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(T("Wareneingang"), korb);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn3 = new QPushButton(T("Schließen"), korb);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn3->setToolTip(T("Formular schließen."));
  BitBtnBestellen = new QPushButton(T("Artikel bestellen"), korb);
  BitBtnBestellen->setObjectName(QStringLiteral("BitBtnBestellen"));
  BitBtnBestellen->setToolTip(T("Artikel eines Vorgangs an das Bestellwesen übergeben."));
  bottom->addWidget(BitBtnBestellen);
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtn2);
  bottom->addStretch();
  bottom->addWidget(BitBtn3);
  kl->addLayout(bottom);
  JvPageControl1->addTab(korb, T("Bestellwesen"));
  FrameBL1 = new TFrameBL(dm, JvPageControl1);
  JvPageControl1->addTab(FrameBL1, T("Bestellung an Lieferanten"));
  FrameWareneingangProtokoll1 = new TFrameWareneingangProtokoll(dm, JvPageControl1);
  JvPageControl1->addTab(FrameWareneingangProtokoll1, T("Wareneingangsprotokoll"));
  layout->addWidget(JvPageControl1);

  A_DeleteActiveRowZBM = new QAction(T("Zeile aus \"zu bestellen\" entfernen"), this);
  A_DeleteActiveRowZBM->setObjectName(QStringLiteral("A_DeleteActiveRowZBM"));
  auto* menu = new QMenu(this);
  menu->addAction(A_DeleteActiveRowZBM);
  wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(wwDBGrid1, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& p) {
    // A row can be removed only on the "zu bestellen" tab, and then only if the module agrees for
    // the current row.
    A_DeleteActiveRowZBM->setEnabled(State() == 1 && FLager->WarenkorbZeileLoeschbar());
    menu->popup(wwDBGrid1->viewport()->mapToGlobal(p));
  });
  connect(A_DeleteActiveRowZBM, &QAction::triggered, this, [this] { A_DeleteActiveRowZBMExecute(); });
  // The module keeps the current row, and the order and delete actions take it from there, not
  // from the grid.
  connect(wwDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { FLager->SetWarenkorbCurrent(row); });
  connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    // Only the three leading columns carry a field name for grouping. A click on "aus Vorgang",
    // say, groups by VORGANG, and FillGrid then moves that column to the front.
    if (section > 2) return;
    const QString field = wwDBGrid1->horizontalHeaderItem(section)->data(Qt::UserRole).toString();
    Refresh(field.toStdString());
  });
  // Connected after the tabs are in place, because a tab bar emits currentChanged when it gets its
  // first tab, and that would start a refresh in the middle of the constructor.
  connect(PageControl1, &QTabBar::currentChanged, this, [this] { Refresh(FGruppierung); });
  // The other two pages are given the project when their tab is opened, so SetProjekt need not
  // query them.
  connect(JvPageControl1, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) FrameBL1->Refresh(FProjekt);
    if (i == 2) FrameWareneingangProtokoll1->Refresh(FProjekt);
  });
  connect(BitBtnBestellen, &QPushButton::clicked, this, [this] { A_BestellenExecute(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { A_BLExecute(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { A_WEExecute(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    // Inside an MDI area window() is the main window, and closing that would end more than this
    // form. The loop looks for the surrounding MDI sub-window; as it runs on to the top, the
    // outermost one wins.
    QWidget* w = window();
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) w = sub;
    w->close();
  });
  ApplyStandardLook(this);
}

// Errors are swallowed for the same reason as in the other frames: they must not leave a
// destructor.
TFrameWarenkorb::~TFrameWarenkorb() {
  try {
    FLager->CloseWarenkorb(false);
  } catch (...) {
  }
}

// Translates the tab into the state number used by FilterWarenkorb and FillGrid: "zu bestellen" at
// index 0 gives 1, "Lieferschein" at index 3 gives 4, and "alle" at index 4 gives 0. With no
// current tab the result is 0 as well, which shows all quantities.
int TFrameWarenkorb::State() const {
  static const int states[] = {1, 2, 3, 4, 0};
  const int i = PageControl1->currentIndex();
  return i >= 0 && i < 5 ? states[i] : 0;
}

// Switches the basket to another project; an empty ID stands for no project and brings back the
// close button. The old basket is closed before the transaction is set anew, then everything is
// loaded again with the grouping kept.
void TFrameWarenkorb::SetProjekt(const std::string& projektID) {
  FProjekt = projektID;
  BitBtn3->setVisible(projektID.empty());
  try {
    FLager->CloseWarenkorb(false);
    FLager->SetWarenkorbTransaction(nullptr);
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  Refresh(FGruppierung);
}

// Sets the grouping, loads the basket for the current tab and fills the grid. A value that is none
// of the three field names leaves the grouping as it was, so callers pass FGruppierung to reload
// without a change.
void TFrameWarenkorb::Refresh(const std::string& gruppierung) {
  if (gruppierung == "ADRESSE_LIEFERANT" || gruppierung == "VORGANG" || gruppierung == "ADRESSE_KUNDE")
    FGruppierung = gruppierung;
  // The grouping field leads the sort order, which puts the rows of a group next to each other;
  // FillGrid needs that to show the group's value once.
  static const char* const orderBy[][2] = {
      {"ADRESSE_LIEFERANT",
       "order by adl.ADRESSNUMMER, v.VORGANGSNUMMER, ad.ADRESSNUMMER, ar.ARTIKELNUMMER_E, v.LIEFERTERMIN"},
      {"VORGANG", "order by v.VORGANGSNUMMER, adl.ADRESSNUMMER, ad.ADRESSNUMMER, ar.ARTIKELNUMMER_E, v.LIEFERTERMIN"},
      {"ADRESSE_KUNDE",
       "order by ad.ADRESSNUMMER, adl.ADRESSNUMMER, v.VORGANGSNUMMER, ar.ARTIKELNUMMER_E, v.LIEFERTERMIN"}};
  // Starts with the supplier order, so there is a valid clause even while no grouping has been
  // set.
  std::string order = orderBy[0][1];
  for (const auto& o : orderBy)
    if (FGruppierung == o[0]) order = o[1];
  try {
    FLager->FilterWarenkorb(FProjekt, {}, order, State());
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillGrid();
}

// Builds header and rows anew, since both the column order and the number of quantity columns
// depend on the grouping and the tab. It reads the module's rows and runs no query.
void TFrameWarenkorb::FillGrid() {
  // the grouping column first, then the other two
  std::vector<std::string> gruppen = {"ADRESSE_LIEFERANT", "VORGANG", "ADRESSE_KUNDE"};
  if (FGruppierung == "VORGANG") gruppen = {"VORGANG", "ADRESSE_LIEFERANT", "ADRESSE_KUNDE"};
  if (FGruppierung == "ADRESSE_KUNDE") gruppen = {"ADRESSE_KUNDE", "ADRESSE_LIEFERANT", "VORGANG"};
  auto titel = [](const std::string& f) {
    return f == "ADRESSE_LIEFERANT" ? "Lieferant~~" : f == "VORGANG" ? "aus Vorgang~~" : "Kunde~~";
  };
  // Pairs a title with the member of the row it shows. Header and cells are both built from this
  // list, so they cannot drift apart.
  std::vector<std::pair<const char*, int TDMLager::TWarenkorbZeile::*>> zaehler;
  switch (State()) {
    case 1:
      zaehler = {{"Menge~zu bestellen~", &TDMLager::TWarenkorbZeile::ZBM}};
      break;
    case 2:
      zaehler = {{"Menge~bestellt~", &TDMLager::TWarenkorbZeile::BEM}};
      break;
    case 3:
      zaehler = {{"Menge~Wareneingang~", &TDMLager::TWarenkorbZeile::GEM}};
      break;
    case 4:
      zaehler = {{"Menge~zu liefern~", &TDMLager::TWarenkorbZeile::ZLM}};
      break;
    default:
      zaehler = {{"Menge~zu bestellen~", &TDMLager::TWarenkorbZeile::ZBM},
                 {"Menge~bestellt~", &TDMLager::TWarenkorbZeile::BEM},
                 {"Menge~Wareneingang~", &TDMLager::TWarenkorbZeile::GEM},
                 {"Menge~zu liefern~", &TDMLager::TWarenkorbZeile::ZLM}};
  }
  // Three group columns, article and price, the quantities, then customer stock and delivery date:
  // 3 + 2 + 1 + 2 = 8 on a single-state tab, 11 on "alle" with its four quantities.
  const int spalten = 3 + 2 + int(zaehler.size()) + 2;
  wwDBGrid1->clear();
  wwDBGrid1->setColumnCount(spalten);
  int c = 0;
  // Writes the header of column c and moves on to the next, so the calls below must come in column
  // order. The field name is kept in the user data, where the header click reads it; the tree icon
  // marks the active grouping.
  auto kopf = [&](const char* t, int width, const QString& field = {}) {
    auto* item = new QTableWidgetItem(LagerTitle(t));
    item->setData(Qt::UserRole, field);
    if (!field.isEmpty())
      item->setIcon(QIcon::fromTheme(field.toStdString() == FGruppierung ? QStringLiteral("view-list-tree")
                                                                         : QStringLiteral("view-list-details")));
    wwDBGrid1->setHorizontalHeaderItem(c, item);
    wwDBGrid1->setColumnWidth(c++, width * 7);
  };
  for (const std::string& g : gruppen) kopf(titel(g), 25, Q(g));
  kopf("Artikelnummer (eigene)~Kurztext~Artikelnummer (Lieferant)", 35);
  kopf("Preis (EK (Eigener)~~Preis EK (Lieferant)", 20);
  for (const auto& z : zaehler) kopf(z.first, 10);
  kopf("Menge~im Kunden-~lager", 10);
  kopf("Liefertermin", 10);
  // Leaves room for titles of three lines.
  wwDBGrid1->horizontalHeader()->setMinimumHeight(54);

  const auto& rows = FLager->DSWarenkorb;
  wwDBGrid1->setRowCount(int(rows.size()));
  std::string vorher;
  for (int r = 0; r < int(rows.size()); ++r) {
    const auto& z = rows[size_t(r)];
    auto wert = [&z](const std::string& f) {
      return f == "ADRESSE_LIEFERANT" ? z.ADRESSE_LIEFERANT : f == "VORGANG" ? z.VORGANG : z.ADRESSE_KUNDE;
    };
    // rows of one group show the group's value once
    const std::string gruppe = wert(gruppen[0]);
    c = 0;
    // Works because the rows come sorted by the group: A, A, B is shown as A, blank, B. In an
    // unsorted list a group would appear again with each change.
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(gruppe == vorher && r > 0 ? QString() : Q(gruppe)));
    vorher = gruppe;
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(Q(wert(gruppen[1]))));
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(Q(wert(gruppen[2]))));
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(Q(z.ARTIKELNUMMER_E) + "\n" + Q(z.KURZTEXT) + "\n" + Q(z.ARTIKELNUMMER)));
    wwDBGrid1->setItem(r, c++,
                       ReadOnlyItem(AmountText(z.PREIS_EK1_ARTIKEL) + "\n\n" + AmountText(z.PREIS_EK_LIEFERANT),
                                    Qt::AlignRight | Qt::AlignVCenter));
    // Reads the quantity through the member pointer, in the same order as the headers.
    for (const auto& zz : zaehler)
      wwDBGrid1->setItem(r, c++, ReadOnlyItem(QString::number(z.*(zz.second)), Qt::AlignCenter));
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(QString::number(z.LAM), Qt::AlignCenter));
    wwDBGrid1->setItem(r, c++, ReadOnlyItem(z.LIEFERTERMIN ? Q(z.LIEFERTERMIN->FormatDate()) : QString()));
  }
  wwDBGrid1->resizeRowsToContents();
  if (FLager->WarenkorbCurrent() >= 0) wwDBGrid1->selectRow(FLager->WarenkorbCurrent());
}

// Opens the wizard for an order to a supplier, starting from the ADR_ID1 of the current row or
// from an empty ID when there is no row. The basket is reloaded only after OK.
void TFrameWarenkorb::A_BLExecute() {
  const auto* z = FLager->AktuelleWarenkorbZeile();
  TFormBLWizzard w(FDM, this);
  w.Init(z ? z->ADR_ID1 : std::string(), FProjekt);
  if (w.exec() == mrOk) Refresh(FGruppierung);
}

// Lets the user pick one of the Vorgänge that still have articles to hand over and starts the
// wizard for it. Nothing to hand over ends with a message, and a cancelled choice ends silently.
void TFrameWarenkorb::A_BestellenExecute() {
  std::vector<TBestellenWizzardDaten::TVorgang> vorgaenge;
  try {
    vorgaenge = TBestellenWizzardDaten::BestellbareVorgaenge(FDM);
  } catch (const std::exception& e) {
    ShowException(e, this);
    return;
  }
  if (vorgaenge.empty()) {
    MessageDlg(T("Kein Vorgang enthält Artikel, die noch an das Bestellwesen zu übergeben sind."),
               TMsgDlgType::mtInformation, mbOK, this);
    return;
  }
  QStringList texte;
  for (const auto& v : vorgaenge) texte << Q(v.Text);
  bool ok = false;
  const QString gewaehlt = QInputDialog::getItem(this, T("Artikel bestellen"), T("Vorgang:"), texte, 0, false, &ok);
  // getItem returns the text, not the position, so the index is looked up again; texte and
  // vorgaenge have the same order, which makes it valid for both.
  const auto i = texte.indexOf(gewaehlt);
  if (!ok || i < 0) return;
  try {
    if (ShowBestellenWizzard(FDM, vorgaenge[static_cast<std::size_t>(i)].ID, this)) Refresh(FGruppierung);
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

// Runs the goods-receipt wizard for the current project and reloads the basket after OK, as the
// booked rows may now belong to another tab.
void TFrameWarenkorb::A_WEExecute() {
  TFormWareneingangWizzard w(FDM, this);
  w.Init(FProjekt);
  if (w.exec() == mrOk) Refresh(FGruppierung);
}

// Removes the module's current row. The archive check comes before the deletion, because an
// archived Vorgang must stay unchanged. The grid is then refilled from the module without a new
// query.
void TFrameWarenkorb::A_DeleteActiveRowZBMExecute() {
  const auto* z = FLager->AktuelleWarenkorbZeile();
  if (!z) return;
  try {
    if (FDM.IstVorgangArchiviert(z->VORGANG_ID)) {
      MessageDlg(T("Vorgang bereits archiviert. Löschen nicht möglich."), TMsgDlgType::mtInformation, mbOK, this);
      return;
    }
    FLager->DeleteWarenkorbZeile();
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillGrid();
}

// ------------------------------------------------------------ window

TFormWarenkorb::TFormWarenkorb(TDMMain& dm, QMdiArea* area) : TAbstractChildForm(area) {
  setObjectName(QStringLiteral("FormWarenkorb"));
  setWindowTitle(T("Bestellwesen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FrameWarenkorb1 = new TFrameWarenkorb(dm, this);
  layout->addWidget(FrameWarenkorb1);
  FinishCreate();
  if (QMdiSubWindow* sub = MdiFrameOf(this)) {
    if (QMdiArea* a = sub->mdiArea())
      connect(a, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        // The area reports activations of its other windows too, and a null window when none is
        // active.
        if (w == sub) Activated();
      });
  }
  Activated();
}

TFormWarenkorb::~TFormWarenkorb() = default;

// Maximises the window and loads the basket without a project, which also shows the close button.
void TFormWarenkorb::Activated() {
  if (QMdiSubWindow* sub = MdiFrameOf(this)) sub->showMaximized();
  FrameWarenkorb1->SetProjekt({});
}

// Registers the view under "A_Bestellwesen" and fills the hooks that are still empty; a hook set
// earlier is kept.
void RegisterWarenkorb() {
  SalesCoreUiSlots().Views["A_Bestellwesen"] = [](TForm1Sales& main) -> TSalesView {
    // Without the main data module there is nothing to show, and an empty view is returned.
    if (!DMMain) return {};
    auto* f = new TFormWarenkorb(*DMMain, main.MDIArea);
    return TSalesView{f, nullptr};
  };
  // the texts, text modules and confirmations that are there already
  auto& h = SalesMasterdataUiSlots().Bestellwesen;
  if (!h.RichTextToPlain)
    h.RichTextToPlain = [](const std::string& text) {
      try {
        return rtf::RtfToPlainText(text);
      } catch (const rtf::ERtfError&) {
        return std::string();  // a damaged stored text shows nothing rather than stopping the list
      }
    };
  if (!h.TextToRichText)
    h.TextToRichText = [](const QString& text) {
      QTextDocument d;
      d.setPlainText(text);
      return rtf::WriteRtf(d);
    };
  if (!h.TextbausteinWaehlen)
    h.TextbausteinWaehlen = [](QWidget* owner) -> std::optional<std::string> {
      if (!DMMain) return std::nullopt;
      TFormText f(*DMMain, owner);
      if (f.exec() != QDialog::Accepted || f.GetTextID().empty()) return std::nullopt;
      QBuffer buffer;
      buffer.open(QIODevice::WriteOnly);
      f.SaveTextToStream(&buffer);
      return buffer.data().toStdString();
    };
  if (!h.ShowHerstABVorgang)
    h.ShowHerstABVorgang = [](QWidget*, const std::string& caption, const std::string& blID) {
      if (DMMain) ShowHerstABVorgang(*DMMain, "", "", caption, blID);
    };
}

}  // namespace kelmoria
