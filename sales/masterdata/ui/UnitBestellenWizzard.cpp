/*
 * Runs the wizard that passes the articles of one Vorgang on to purchasing, partly by taking them
 * from stock and partly by putting them into the basket. The quantities live in
 * TBestellenWizzardDaten; the grids are copies that are refilled after each change. A refresh runs
 * down one chain: FillZeilen, ZeileChanged, FillLager, LagerChanged. FFilling marks the times when
 * the code itself moves the selection or sets values, so that the signals of the widgets do not
 * start the chain again. Until done() calls Fertigstellen or Abbrechen, the pages only work on
 * that data object.
 */
#include "UnitBestellenWizzard.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <climits>

#include "Translation.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitSalesImages.h"
#include "UnitSalesFormat.h"
#include "UnitNumberFields.h"
#include "QtText.h"

namespace kelmoria {

namespace {
QString Title(const char* s) { return LagerTitle(s); }
// Joins the translated lines with line breaks. An empty entry becomes a blank line and is not sent
// through the translation.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList l;
  for (const char* s : lines) l << (*s ? T(s) : QString());
  return l.join(QLatin1Char('\n'));
}
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Cells cannot be typed into, whatever editing says: that flag only selects the grid style. Values
// change through the actions and the spin box. Widths count in units of eight pixels, so 32 gives
// 256.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& titles, const std::vector<int>& widths,
                   bool editing) {
  auto* g = new QTableWidget(0, int(titles.size()), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setHorizontalHeaderLabels(titles);
  SetGridStyle(g, editing);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  for (int c = 0; c < int(widths.size()); ++c) g->setColumnWidth(c, widths[size_t(c)] * 8);
  return g;
}

QFrame* Page(QWidget* area, int n) {
  auto* p = new QFrame(area);
  p->setObjectName(QStringLiteral("Panel%1").arg(n));
  return p;
}

QLabel* Text(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}
}  // namespace

TFormBestellenWizzard::TFormBestellenWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), FDM(dm), FDaten(std::make_unique<TBestellenWizzardDaten>(dm)) {
  setObjectName(QStringLiteral("FormBestellenWizzard"));
  setWindowTitle(T("Artikel bestellen"));
  setModal(true);
  // Has to come before SetPages, which is given the panels created here.
  BuildPages();
  SetPages({Panels, Panels + 5});
  setFixedSize(1000, 620);  // the grids' columns and the store footer need the width
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

// Defined here, where the data class is a complete type, as deleting it through the unique_ptr
// requires.
TFormBestellenWizzard::~TFormBestellenWizzard() = default;

void TFormBestellenWizzard::BuildPages() {
  QWidget* area = StepArea();
  for (int i = 0; i < 5; ++i) {
    Panels[i] = Page(area, i + 1);
    new QVBoxLayout(Panels[i]);
  }
  // The cast holds because the loop above gave each panel a QVBoxLayout.
  auto lay = [&](int i) { return static_cast<QVBoxLayout*>(Panels[i]->layout()); };
  lay(0)->addWidget(Text(Lines({"Willkommen beim Assistent für das Bestellwesen.", "",
                                "In dem bearbeiteten Vorgang sind Artikel die nicht bzw. nur teilweise an das ",
                                "Bestellwesen übergeben wurden. Der Assistent listet diese Artikel auf und gibt ",
                                "Ihnen die Möglichkeit die Artikel an das Bestellwesen zu übergeben.", "",
                                "Klicken Sie auf \"Weiter\" um die betroffenen Artikel anzuzeigen."}),
                         Panels[0]));
  lay(0)->addStretch();

  // overview
  QWidget* p2 = Panels[1];
  lay(1)->addWidget(Text(Lines({"Folgende Artikel sind im aktuellen Vorgang enthalten und ",
                                "noch nicht bzw. nur Teilweise an das Bestellwesen übergeben:"}),
                         p2));
  auto* bar = new QToolBar(p2);
  bar->setIconSize(QSize(21, 21));
  // Stores the new action in the member passed by reference and also returns it, so that it can go
  // straight into the toolbar.
  auto action = [&](QAction*& a, const char* name, const char* hint, const char* icon) {
    a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(T(hint));
    a->setStatusTip(T(hint));
    a->setText(T(hint));
    a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    return a;
  };
  bar->addAction(action(A_AlleBestellen, "A_AlleBestellen", "Alle Artikel bestellen.", "go-last"));
  bar->addAction(action(A_ZeileBestellen, "A_ZeileBestellen", "Artikel der markierten Zeile bestellen.", "go-next"));
  bar->addAction(action(A_NichtsBestellen, "A_NichtsBestellen", "Keinen Artikel bestellen.", "go-first"));
  bar->addAction(
      action(A_ZeileNichtbestellen, "A_ZeileNichtbestellen", "Artikel der markierten Zeile nicht bestellen.", "go-previous"));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // These two are not in the toolbar. They are triggered by the buttons beside the store grid,
  // which take over their icons and hints, so they must exist before the buttons do.
  action(A_AusLager, "A_AusLager", "Aus Lager umbuchen", "go-down");
  action(A_InLager, "A_InLager", "Menge zurück ins Lager buchen.", "go-up");
  lay(1)->addWidget(bar);
  // The column order is repeated in FillZeilen, which writes the cells by number.
  wwDBGridZeilen = Grid(p2, "wwDBGridZeilen",
                        {Title("Position"), Title("Artikelnummer"), Title("Menge"), Title("Preis EK"),
                         Title("Menge aus~Lager"), Title("Menge~bestellen"), Title("bereits~bestellt")},
                        {6, 32, 7, 10, 7, 7, 7}, true);
  wwDBGridZeilen->horizontalHeader()->setMinimumHeight(36);
  lay(1)->addWidget(wwDBGridZeilen, 1);
  auto* bottom = new QHBoxLayout;
  auto* details = new QFormLayout;
  auto detail = [&](QLabel*& l, const char* caption) {
    l = new QLabel(p2);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(120);
    details->addRow(T(caption), l);
  };
  detail(LabelPosition, "Position:");
  detail(LabelArtikelnummer, "Artikelnummer:");
  detail(LabelMenge, "Menge:");
  detail(LabelPreis, "Preis EK:");
  detail(LabelZBM, "bereits bestellt:");
  detail(LabelMengeLager, "Menge aus Lager:");
  SpinEditBestellen = new QSpinBox(p2);
  SelectAllOnFocus(SpinEditBestellen);
  SpinEditBestellen->setObjectName(QStringLiteral("SpinEditBestellen"));
  SpinEditBestellen->setRange(0, INT_MAX);  // no negative quantity can be typed
  SpinEditBestellen->setSingleStep(1);
  details->addRow(T("Menge bestellen:"), SpinEditBestellen);
  bottom->addLayout(details);
  auto* storeBox = new QVBoxLayout;
  wwDBGridLager = Grid(p2, "wwDBGridLager",
                       {Title("Lager"), Title("Menge~im Lager"), Title("Menge~umbuchen"),
                        Title("Menge im Lager~nach Lagerumbuchung")},
                       {22, 9, 9, 12}, false);
  wwDBGridLager->horizontalHeader()->setMinimumHeight(36);
  storeBox->addWidget(wwDBGridLager, 1);
  auto* footer = new QHBoxLayout;
  footer->setSpacing(0);
  // The first label holds the caption, the other three the sums of the number columns,
  // right-aligned like the cells above them.
  for (int i = 0; i < 4; ++i) {
    FooterLager[i] = new QLabel(p2);
    FooterLager[i]->setObjectName(QStringLiteral("FooterLager%1").arg(i));
    FooterLager[i]->setFrameShape(QFrame::Panel);
    FooterLager[i]->setAlignment(i ? kRight : Qt::AlignLeft | Qt::AlignVCenter);
    footer->addWidget(FooterLager[i]);
  }
  footer->addStretch();
  // The grid's frame shifts its columns to the right; the same margin puts the labels in line with
  // them.
  footer->setContentsMargins(wwDBGridLager->frameWidth(), 0, 0, 0);
  BindFooter(wwDBGridLager, {FooterLager[0], FooterLager[1], FooterLager[2], FooterLager[3]});
  storeBox->addLayout(footer);
  bottom->addLayout(storeBox, 1);
  auto* buttons = new QVBoxLayout;
  ButtonAusLager = new QPushButton(A_AusLager->icon(), T("Aus Lager umbuchen"), p2);
  ButtonAusLager->setObjectName(QStringLiteral("ButtonAusLager"));
  ButtonAusLager->setToolTip(A_AusLager->toolTip());
  ButtonInLager = new QPushButton(A_InLager->icon(), T("Zurück ins Lager"), p2);
  ButtonInLager->setObjectName(QStringLiteral("ButtonInLager"));
  ButtonInLager->setToolTip(A_InLager->toolTip());
  buttons->addWidget(ButtonAusLager);
  buttons->addWidget(ButtonInLager);
  buttons->addStretch();
  bottom->addLayout(buttons);
  lay(1)->addLayout(bottom, 1);

  lay(2)->addWidget(Text(T("Folgende Artikel werden aus dem Lager umgebucht:"), Panels[2]));
  wwDBGridLagerUmbuchen = Grid(Panels[2], "wwDBGridLagerUmbuchen",
                               {Title("Position"), Title("Artikelnummer"), Title("Menge aus~Lager")}, {6, 32, 7}, false);
  lay(2)->addWidget(wwDBGridLagerUmbuchen, 1);
  lay(3)->addWidget(Text(T("Folgende Artikel werden in den Warenkorb glegt:"), Panels[3]));
  wwDBGridBestellen = Grid(Panels[3], "wwDBGridBestellen",
                           {Title("Position"), Title("Artikelnummer"), Title("Menge~bestellen")}, {6, 32, 7}, false);
  lay(3)->addWidget(wwDBGridBestellen, 1);
  lay(4)->addWidget(
      Text(T("Klicken Sie auf \"Weiter\" um die zu bestellenden Artikel in den Warenkorb zu legen."), Panels[4]));
  lay(4)->addStretch();

  // Wraps an action on the lines: errors are shown, and the grid is refilled in either case. That
  // matters for ForAll, which may fail at the third line after it has already changed the first
  // two.
  auto guarded = [this](auto f) {
    return [this, f] {
      try {
        f();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
      FillZeilen();
    };
  };
  connect(A_ZeileBestellen, &QAction::triggered, this, guarded([this] {
            if (CurrentZeile() >= 0) FDaten->ZeileBestellen(size_t(CurrentZeile()));
          }));
  connect(A_ZeileNichtbestellen, &QAction::triggered, this, guarded([this] {
            if (CurrentZeile() >= 0) FDaten->ZeileNichtBestellen(size_t(CurrentZeile()));
          }));
  connect(A_AlleBestellen, &QAction::triggered, this, guarded([this] { ForAll(true); }));
  connect(A_NichtsBestellen, &QAction::triggered, this, guarded([this] { ForAll(false); }));
  // These handlers ask for a quantity first, then report errors and refill on their own, so they
  // need no wrapper.
  connect(A_AusLager, &QAction::triggered, this, [this] { A_AusLagerExecute(); });
  connect(A_InLager, &QAction::triggered, this, [this] { A_InLagerExecute(); });
  // The click goes through the action, and a disabled action does not trigger.
  connect(ButtonAusLager, &QPushButton::clicked, A_AusLager, &QAction::trigger);
  connect(ButtonInLager, &QPushButton::clicked, A_InLager, &QAction::trigger);
  // Refilling the grid moves its current cell too. Without the flag, the details would be rebuilt
  // in the middle of the fill.
  connect(wwDBGridZeilen, &QTableWidget::currentCellChanged, this, [this] {
    if (!FFilling) ZeileChanged();
  });
  connect(wwDBGridLager, &QTableWidget::currentCellChanged, this, [this] {
    if (!FFilling) LagerChanged();
  });
  // Fires for typed values as well as for setValue in ZeileChanged. The flag keeps the latter from
  // being written back as if the user had entered it. Typing 12 arrives as 1 and then as 12.
  connect(SpinEditBestellen, &QSpinBox::valueChanged, this, [this](int v) {
    if (FFilling || CurrentZeile() < 0) return;
    try {
      FDaten->SetMengeBestell(size_t(CurrentZeile()), v);
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
    // Also runs after an error and puts the spin box back to the quantity that is stored for the
    // line.
    FillZeilen();
  });
}

// Loads the lines of the Vorgang; call it before the dialog runs. The notice about optional or
// alternative articles depends on what the data object reports and appears before the wizard
// itself.
void TFormBestellenWizzard::Init(const std::string& vorgangID) {
  const bool alternativ = FDaten->Init(vorgangID);
  FillZeilen();
  // FillZeilen only restores an earlier selection, and a new grid has none, so the first line is
  // selected here.
  SelectZeile(0);
  if (alternativ)
    MessageDlg(T("In Ihrer Bestellung befinden sich optional/alternativ angebotene Artikel. Sollten diese nicht "
                 "bestellt werden, kehren Sie zur Artikelliste zurück und löschen diese. Ansonsten werden die Artikel "
                 "beim Lieferanten bestellt."),
               TMsgDlgType::mtInformation, mbOK, this);
}

// The grid row is also the index into Zeilen. The result is -1 without a selection or when the row
// is outside the data, so callers test for a negative value before they use it.
int TFormBestellenWizzard::CurrentZeile() const {
  const int r = wwDBGridZeilen->currentRow();
  return r >= 0 && r < int(FDaten->Zeilen.size()) ? r : -1;
}

// The store grid shows only the stores of the current line, so the row is translated into an index
// into FDaten->Lager: with FLagerRows {2, 5}, row 1 gives 5. Without a valid row the result is -1.
int TFormBestellenWizzard::CurrentLager() const {
  const int r = wwDBGridLager->currentRow();
  return r >= 0 && r < int(FLagerRows.size()) ? int(FLagerRows[size_t(r)]) : -1;
}

// A row outside the grid leaves the selection as it is. ZeileChanged is called directly because
// setCurrentCell sends no signal when the cell is already the current one.
void TFormBestellenWizzard::SelectZeile(int zeile) {
  if (zeile >= 0 && zeile < wwDBGridZeilen->rowCount()) wwDBGridZeilen->setCurrentCell(zeile, 0);
  ZeileChanged();
}

// Goes through all lines in order; an exception ends the loop at the line that caused it.
void TFormBestellenWizzard::ForAll(bool bestellen) {
  for (std::size_t i = 0; i < FDaten->Zeilen.size(); ++i)
    bestellen ? FDaten->ZeileBestellen(i) : FDaten->ZeileNichtBestellen(i);
}

// Rewrites the whole line grid from the data and keeps the selected row where it still exists.
// Whatever changes a quantity calls this afterwards, as the cells do not follow the data by
// themselves.
void TFormBestellenWizzard::FillZeilen() {
  FFilling = true;
  const auto& z = FDaten->Zeilen;
  const int current = wwDBGridZeilen->currentRow();
  wwDBGridZeilen->setRowCount(int(z.size()));
  for (int r = 0; r < int(z.size()); ++r) {
    const auto& l = z[size_t(r)];
    wwDBGridZeilen->setItem(r, 0, ReadOnlyItem(Q(l.P_POS)));
    wwDBGridZeilen->setItem(r, 1, ReadOnlyItem(Q(l.ARTIKELNUMMER_E)));
    wwDBGridZeilen->setItem(r, 2, ReadOnlyItem(QString::number(l.MENGE), kRight));
    wwDBGridZeilen->setItem(r, 3, ReadOnlyItem(AmountText(l.PREIS_EK1), kRight));
    wwDBGridZeilen->setItem(r, 4, ReadOnlyItem(QString::number(l.MENGE_LAGER), kRight));
    wwDBGridZeilen->setItem(r, 5, ReadOnlyItem(QString::number(l.MENGE_BESTELL), kRight));
    wwDBGridZeilen->setItem(r, 6, ReadOnlyItem(QString::number(l.ZBM), kRight));
  }
  if (current >= 0 && current < int(z.size())) wwDBGridZeilen->setCurrentCell(current, 0);
  // Cleared before ZeileChanged, which sets and clears the flag itself. It is a plain bool and
  // does not count, so an inner fill would end the protection of an outer one.
  FFilling = false;
  ZeileChanged();
}

// Shows the current line in the detail fields, or empties and disables them when there is none,
// and then goes on to the stores.
void TFormBestellenWizzard::ZeileChanged() {
  const int zeile = CurrentZeile();
  FFilling = true;
  if (zeile >= 0) {
    const auto& l = FDaten->Zeilen[size_t(zeile)];
    LabelPosition->setText(Q(l.P_POS));
    LabelArtikelnummer->setText(Q(l.ARTIKELNUMMER_E));
    LabelMenge->setText(QString::number(l.MENGE));
    LabelPreis->setText(AmountText(l.PREIS_EK1));
    LabelZBM->setText(QString::number(l.ZBM));
    LabelMengeLager->setText(QString::number(l.MENGE_LAGER));
    // Sends valueChanged when the number differs; FFilling stops that handler from storing it
    // again.
    SpinEditBestellen->setValue(l.MENGE_BESTELL);
  } else {
    for (QLabel* l : {LabelPosition, LabelArtikelnummer, LabelMenge, LabelPreis, LabelZBM, LabelMengeLager})
      l->clear();
  }
  SpinEditBestellen->setEnabled(zeile >= 0);
  FFilling = false;
  A_InLager->setEnabled(zeile >= 0 && FDaten->KannInLager(size_t(zeile)));
  A_ZeileBestellen->setEnabled(zeile >= 0);
  A_ZeileNichtbestellen->setEnabled(zeile >= 0);
  // The button is only connected to the action's trigger and does not follow its enabled state, so
  // that is copied here.
  ButtonInLager->setEnabled(A_InLager->isEnabled());
  FillLager();
}

// Lists the stores that belong to the current line and adds up their quantities. Without a line
// both grid and list are empty and the sums show 0.
void TFormBestellenWizzard::FillLager() {
  FFilling = true;
  const int zeile = CurrentZeile();
  // With no selection currentRow is -1, which becomes 0, so that the first store is selected.
  const int current = std::max(0, wwDBGridLager->currentRow());
  FLagerRows = zeile >= 0 ? FDaten->LagerDerZeile(size_t(zeile)) : std::vector<std::size_t>{};
  wwDBGridLager->setRowCount(int(FLagerRows.size()));
  std::int64_t sums[3] = {0, 0, 0};
  for (int r = 0; r < int(FLagerRows.size()); ++r) {
    const auto& l = FDaten->Lager[FLagerRows[size_t(r)]];
    wwDBGridLager->setItem(r, 0, ReadOnlyItem(Q(l.LAGER_NAME)));
    wwDBGridLager->setItem(r, 1, ReadOnlyItem(QString::number(l.MENGE_LAGER), kRight));
    wwDBGridLager->setItem(r, 2, ReadOnlyItem(QString::number(l.MENGE_UMBUCHEN), kRight));
    wwDBGridLager->setItem(r, 3, ReadOnlyItem(QString::number(l.MENGE_LAGER_UMBUCH()), kRight));
    sums[0] += l.MENGE_LAGER;
    sums[1] += l.MENGE_UMBUCHEN;
    sums[2] += l.MENGE_LAGER_UMBUCH();
  }
  // The new line may have fewer stores: with row 4 remembered and two stores left, row 1 is
  // selected.
  if (!FLagerRows.empty()) wwDBGridLager->setCurrentCell(std::min(current, int(FLagerRows.size()) - 1), 0);
  FooterLager[0]->setText(T("Gesamte Lagermenge"));
  for (int i = 0; i < 3; ++i) FooterLager[i + 1]->setText(QString::number(sums[i]));
  FFilling = false;
  LagerChanged();
}

// Last link of the chain: taking from stock needs a line, a store and the consent of the data
// object. The button is set along with the action.
void TFormBestellenWizzard::LagerChanged() {
  const int lager = CurrentLager();
  A_AusLager->setEnabled(CurrentZeile() >= 0 && lager >= 0 && FDaten->KannAusLager(size_t(lager)));
  ButtonAusLager->setEnabled(A_AusLager->isEnabled());
}

// Moves a quantity from the selected store to the current line. The dialog suggests the amount
// that Vorschlag gives for the line.
void TFormBestellenWizzard::A_AusLagerExecute() {
  const int zeile = CurrentZeile(), lager = CurrentLager();
  if (zeile < 0 || lager < 0) return;
  const auto answer = InputBox(this, T("Lagerumbuchung"), T("Menge eingeben, die umgebucht werden soll:"),
                               QString::number(FDaten->Vorschlag(size_t(zeile))));
  // Cancelling leaves the data and the grids untouched.
  if (!answer) return;
  try {
    // The input is parsed inside the try block, so an unreadable number is reported in the same
    // way as a refused booking.
    FDaten->AusLager(size_t(zeile), size_t(lager), ParseMenge(answer->toStdString()));
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillZeilen();
}

// The way back into stock needs only a line and no store. The suggestion is all that the line has
// taken from stock so far.
void TFormBestellenWizzard::A_InLagerExecute() {
  const int zeile = CurrentZeile();
  if (zeile < 0) return;
  const auto answer = InputBox(this, T("Lagerumbuchung"), T("Menge eingeben, die umgebucht werden soll:"),
                               QString::number(FDaten->Zeilen[size_t(zeile)].MENGE_LAGER));
  if (!answer) return;
  try {
    FDaten->InLager(size_t(zeile), ParseMenge(answer->toStdString()));
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  FillZeilen();
}

// Fills one of the two preview grids, with the quantity from stock when lager is true and the
// order quantity otherwise. Lines with nothing to move are left out: quantities 0, 4 and 0 give a
// single row.
void TFormBestellenWizzard::FillFiltered(QTableWidget* grid, bool lager) {
  grid->setRowCount(0);
  for (const auto& l : FDaten->Zeilen) {
    const int menge = lager ? l.MENGE_LAGER : l.MENGE_BESTELL;
    if (menge <= 0) continue;
    const int r = grid->rowCount();
    grid->insertRow(r);
    grid->setItem(r, 0, ReadOnlyItem(Q(l.P_POS)));
    grid->setItem(r, 1, ReadOnlyItem(Q(l.ARTIKELNUMMER_E)));
    grid->setItem(r, 2, ReadOnlyItem(QString::number(menge), kRight));
  }
}

void TFormBestellenWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps(
      {T("Artikel bestellen"), T("Artikelübersicht"), T("Lager"), T("Bestellen"), T("Fertigstellen")});
}

// Steps count from 1, so step 3 is Panels[2]. The previews are built anew at each showing, which
// picks up changes made after going back to the overview.
void TFormBestellenWizzard::StepShown(int step) {
  if (step == 3) FillFiltered(wwDBGridLagerUmbuchen, true);
  if (step == 4) FillFiltered(wwDBGridBestellen, false);
}

// OK books through Fertigstellen, any other result discards through Abbrechen. Each happens at
// most once, because FClosed is set after it succeeds.
void TFormBestellenWizzard::done(int r) {
  if (!FClosed) {
    if (r == mrOk) {
      try {
        FDaten->Fertigstellen();
      } catch (const std::exception& e) {
        // Rolled back: the wizard stays open, OK tries again from a clean start.
        ShowException(e, this);
        // Returning before FClosed is set and before the base class is called keeps the dialog
        // open with its data.
        return;
      }
    } else {
      FDaten->Abbrechen();
    }
    FClosed = true;
    // The wish to switch is first reset, so that an earlier yes does not linger after a cancel. It
    // is set again only after a booking, outside planning mode and when the user agrees.
    if (SetWechselInsBestellwesen) SetWechselInsBestellwesen(false);
    if (r == mrOk && !Planungsmodus &&
        MessageDlg(T("Möchten Sie ins Kelmoria sales Bestellwesen wechseln?"), TMsgDlgType::mtConfirmation,
                   mbYes | mbNo, this) == mrYes &&
        SetWechselInsBestellwesen)
      SetWechselInsBestellwesen(true);
  }
  TFormWizzard::done(r);
}

// Runs the whole wizard modally and returns true if it was accepted. The form lives on the stack,
// so its data is gone when the function returns.
bool ShowBestellenWizzard(TDMMain& dm, const std::string& vorgangID, QWidget* owner) {
  TFormBestellenWizzard w(dm, owner);
  w.Init(vorgangID);
  return w.exec() == QDialog::Accepted;
}

}  // namespace kelmoria
