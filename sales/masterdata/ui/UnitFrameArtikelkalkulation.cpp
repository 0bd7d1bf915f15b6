/*
 * Edits the price calculation of an article, with one page for kind "L" and one for kind "A", and
 * holds the helpers that read and format amounts. The fields are not bound to the row: typing
 * triggers a trial calculation, leaving a field writes its value and recalculates, and Refresh
 * then copies the row back into the controls. SetDataModul must come first, since the handlers do
 * nothing without a module. The flags refreshing_, typing_ and fehlerOffen_ keep these steps from
 * triggering each other.
 */
#include "UnitFrameArtikelkalkulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitDMArtikel.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitNumberFields.h"
#include "UnitSalesFormat.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Decimals of a column of T_ART (the row keeps the four-decimal percentages with four).
int Scale(const std::string& field) {
  for (const char* f : {"PROZ_AUFSCHLAG", "PROZ_EK", "PROZ_VK", "PROZ_AUFPREIS"})
    if (field == f) return 4;
  return 2;
}

// NUMERIC(15, scale): the largest value the column holds.
Currency Limit(int scale) {
  // Currency counts in ten-thousandths, so the bound is built there. For scale 2 this is 10^17 -
  // 100, or 9999999999999.99; for scale 4 it is 10^15 - 1, or 99999999999.9999. Both have 15
  // digits.
  std::int64_t raw = 1;
  for (int i = 0; i < 15 - scale + 4; ++i) raw *= 10;
  std::int64_t step = 1;
  for (int i = 0; i < 4 - scale; ++i) step *= 10;
  return Currency::FromRaw(raw - step);
}

}  // namespace

// Reads an amount as the user's locale writes it. Text without a digit, with more decimals than
// allowed, or refused by Currency gives nullopt and never an exception derived from
// std::exception.
std::optional<Currency> ParseBetrag(const QString& text, int decimals) {
  const QLocale loc;
  QString s = text.trimmed();
  // a shown unit after the number ("EUR", "%") is no part of it
  while (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
  s = s.trimmed();
  if (s.isEmpty()) return std::nullopt;
  // Group separators must go first. In a German locale "1.234,50" becomes "1234,50" and then
  // "1234.50"; the other way round the new decimal point would be removed as a group separator.
  s.remove(loc.groupSeparator());
  s.replace(loc.decimalPoint(), QStringLiteral("."));
  const int dot = s.indexOf(QLatin1Char('.'));
  // Too many decimals are refused, not rounded: "1,234" with decimals 2 gives nullopt.
  if (dot >= 0 && s.size() - dot - 1 > decimals) return std::nullopt;
  try {
    return Currency::FromString(s.toStdString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString FormatBetrag(Currency value, int decimals) { return AmountText(value, decimals); }

// ---- TKalkEdit

TKalkEdit::TKalkEdit(const std::string& field, bool percent, QWidget* parent)
    : QLineEdit(parent), field_(field), percent_(percent) {
  setObjectName(Q("wwDBEdit_" + field));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SelectAllOnFocus(this);
}

// Accepts four decimals for all fields, whatever the column's scale, and leaves the rounding to
// WriteToRow. The limit is checked here so that a number too large for the column counts as
// unreadable input.
std::optional<Currency> TKalkEdit::Wert() const {
  const int scale = Scale(field_);
  auto v = ParseBetrag(text(), 4);
  if (!v) return std::nullopt;
  const Currency limit = Limit(scale);
  if (*v > limit || *v < -limit) return std::nullopt;
  return v;
}

// Up and Down change a percentage by half a point, so 10 becomes 10.5 or 9.5; unreadable text
// counts as zero. setText clears the modified flag, so Finished would ignore the new value. That
// is why Stepped is emitted for the frame to take it at once.
void TKalkEdit::keyPressEvent(QKeyEvent* e) {
  if (percent_ && !isReadOnly() && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    const Currency step = Currency::FromString(e->key() == Qt::Key_Up ? "0.5" : "-0.5");
    setText(FormatBetrag(Wert().value_or(Currency()) + step));
    emit Stepped();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TKalkEdit::keyReleaseEvent(QKeyEvent* e) {
  QLineEdit::keyReleaseEvent(e);
  // These keys change no text or are handled elsewhere: Up and Down have already sent Stepped, and
  // the release of Tab arrives in the field that has just received the focus. A trial calculation
  // there would be pointless.
  if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ||
      e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Shift)
    return;
  if (!isReadOnly()) emit KeyUp();
}

// ---- TFrameKalkVorschau

TFrameKalkVorschau::TFrameKalkVorschau(QWidget* parent) : TAbstractFrame(parent) {
  setObjectName(QStringLiteral("FrameKalkVorschau"));
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  struct TGruppe {
    const char* caption;
    std::vector<const char*> labels;
  };
  // The sequence of the labels fixes the positions in Werte, twelve in all, on which
  // ShowStueckliste relies.
  const TGruppe gruppen[] = {
      {"Originalpreise", {"Listenpreis:", "Listenpreis1:"}},
      {"Artikelpreise", {"Listenpreis:", "Preis EK:", "Preis VK:", "EK1:"}},
      {"Aufschläge", {"Anlieferungspreis:", "Vertragepreis:", "Montagepreis:"}},
      {"Summen", {"Erlös:", "Mehrwertsteuer:", "Brutto:"}},
  };
  for (const auto& g : gruppen) {
    auto* group = new QGroupBox(T(g.caption), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const char* l : g.labels) {
      grid->addWidget(new QLabel(T(l), group), row, 0);
      auto* value = new QLabel(group);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(value, row++, 1);
      Werte.push_back(value);
    }
    box->addWidget(group);
  }
  FinishCreate();
}

void TFrameKalkVorschau::ShowStueckliste(const std::string& artikelID, const std::string& waehrung) {
  if (!dm_) return;
  // sums: EK, EK1, VK, LISTE, LISTE1, ZUSCHLAG, BRUTTO, LIEFER, VERTRAGEN, MONTAGE, MWST, ERLOES, AUFSCHLAG
  const auto s = dm_->GetKalkulationStueckliste(artikelID);
  // Entry i names the sum shown by label i. Label 3, "Preis EK:", takes sum 0 (EK), and label 11,
  // "Brutto:", takes sum 6. The last sum, AUFSCHLAG, has no label. A new label needs an entry here
  // and a larger count in the loop.
  const int order[12] = {3, 4, 5, 0, 2, 1, 7, 8, 9, 11, 10, 6};
  for (int i = 0; i < 12; ++i) Werte[i]->setText(FormatBetrag(s[order[i]]) + " " + Q(waehrung));
}

// ---- TFrameArtikelkalkulation

TFrameArtikelkalkulation::TFrameArtikelkalkulation(TDMMain& dm, QWidget* parent) : TAbstractFrame(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameArtikelkalkulation"));
  // Both dialogs sit behind function members, so a caller can replace them.
  ShowError = [this](const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK, this); };
  AskYesNo = [this](const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo, this) == mrYes;
  };
  // The order matters: Connect walks over the fields that BuildLayout creates, and SetKalkArt
  // selects by index in the list that FillChoices fills.
  BuildLayout();
  FillChoices();
  Connect();
  SetKalkArt("L");
  UpdateErloesLabel();
  FinishCreate();
}

void TFrameArtikelkalkulation::BuildLayout() {
  auto* outer = new QVBoxLayout(this);
  GroupBoxKalkulation = new QGroupBox(T("Artikelkalkulation "), this);
  outer->addWidget(GroupBoxKalkulation);
  auto* main = new QVBoxLayout(GroupBoxKalkulation);

  // top bar
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(T("Kalkulationsart:"), GroupBoxKalkulation));
  ComboBoxKalkArt = new QComboBox(GroupBoxKalkulation);
  top->addWidget(ComboBoxKalkArt);
  top->addStretch();
  ButtonAktualisieren = new QPushButton(T("Aktualisieren"), GroupBoxKalkulation);
  top->addWidget(ButtonAktualisieren);
  main->addLayout(top);

  auto header = [&](QGridLayout* g, QWidget* owner) {
    g->addWidget(new QLabel(T("Prozentwerte"), owner), 0, 1);
    g->addWidget(new QLabel(T("Betragswerte netto"), owner), 0, 3);
  };
  // Puts a percentage and its amount side by side in one grid row. AddEdit creates fields as
  // children of the frame, so they are moved to the group box that shows them.
  auto pair = [&](QGridLayout* g, QWidget* owner, int row, const char* l1, TKalkEdit* e1, const char* l2,
                  TKalkEdit* e2) {
    g->addWidget(new QLabel(T(l1), owner), row, 0);
    e1->setParent(owner);
    g->addWidget(e1, row, 1);
    g->addWidget(new QLabel(T(l2), owner), row, 2);
    e2->setParent(owner);
    g->addWidget(e2, row, 3);
  };

  // page of kind L
  PageL = new QWidget(GroupBoxKalkulation);
  {
    auto* v = new QVBoxLayout(PageL);
    v->setContentsMargins(0, 0, 0, 0);
    auto* g1 = new QGroupBox(T("Grundpreise"), PageL);
    auto* grid1 = new QGridLayout(g1);
    grid1->addWidget(new QLabel(T("Herstellergrundpreis in"), g1), 0, 0);
    ComboBoxWaehrung = new QComboBox(g1);
    grid1->addWidget(ComboBoxWaehrung, 0, 1);
    // The price in the manufacturer's currency; the combo beside it names the currency, so Refresh
    // adds no unit here.
    auto* liste = AddEdit("PREIS_LISTE", false, false);
    liste->setParent(g1);
    grid1->addWidget(liste, 0, 2);
    grid1->addWidget(new QLabel(T("Herstellergrundpreis nach Währungsumrechnung:"), g1), 1, 0, 1, 2);
    auto* liste1 = AddEdit("PREIS_LISTE1", false, true);
    liste1->setParent(g1);
    grid1->addWidget(liste1, 1, 2);
    v->addWidget(g1);
    auto* g2 = new QGroupBox(T("Artikelpreise"), PageL);
    auto* grid2 = new QGridLayout(g2);
    header(grid2, g2);
    pair(grid2, g2, 1, "Listenpreis [%] auf Hersteller-Grundpreis:", AddEdit("PROZ_AUFSCHLAG", true, false),
         "Listenpreis:", AddEdit("PREIS_ZUSCHLAG", false, false));
    pair(grid2, g2, 2, "Einkaufsrabatt [%] vom Hersteller-Grundpreis:", AddEdit("PROZ_EK", true, false), "Preis EK:",
         AddEdit("PREIS_EK1", false, false));
    pair(grid2, g2, 3, "Verkaufsrabatt [%] vom Listenpreis:", AddEdit("PROZ_VK", true, false), "Preis VK:",
         AddEdit("PREIS_VK", false, false));
    v->addWidget(g2);
  }
  main->addWidget(PageL);

  // page of kind A
  PageA = new QWidget(GroupBoxKalkulation);
  {
    auto* v = new QVBoxLayout(PageA);
    v->setContentsMargins(0, 0, 0, 0);
    auto* g1 = new QGroupBox(T("Grundpreise"), PageA);
    auto* grid1 = new QGridLayout(g1);
    grid1->addWidget(new QLabel(T("Herstellergrundpreis in EUR:"), g1), 0, 0);
    auto* ek = AddEdit("PREIS_EK", false, false);
    ek->setParent(g1);
    grid1->addWidget(ek, 0, 1);
    grid1->addWidget(new QLabel(T("Herstellergrundpreis nach Währungsumrechnung:"), g1), 1, 0);
    // PREIS_EK1, PREIS_ZUSCHLAG, PROZ_VK and PREIS_VK have a field on both pages. The ones of this
    // page are kept in pageA_ so that Edit can tell them apart. PREIS_EK1 and PREIS_ZUSCHLAG are
    // input on page L but display here.
    pageA_[3] = AddEdit("PREIS_EK1", false, true);
    pageA_[3]->setParent(g1);
    grid1->addWidget(pageA_[3], 1, 1);
    v->addWidget(g1);
    auto* g2 = new QGroupBox(T("Artikelpreise"), PageA);
    auto* grid2 = new QGridLayout(g2);
    header(grid2, g2);
    pageA_[2] = AddEdit("PREIS_ZUSCHLAG", false, true);
    pair(grid2, g2, 1, "Aufpreis [%] auf Einkaufspreis:", AddEdit("PROZ_AUFPREIS", true, false), "Preis EK:",
         pageA_[2]);
    pageA_[0] = AddEdit("PROZ_VK", true, false);
    pageA_[1] = AddEdit("PREIS_VK", false, false);
    pair(grid2, g2, 2, "Verkaufsrabatt [%] vom Einkaufspreis:", pageA_[0], "Preis VK:", pageA_[1]);
    v->addWidget(g2);
  }
  main->addWidget(PageA);

  // surcharges
  auto* ga = new QGroupBox(T("Aufschläge"), GroupBoxKalkulation);
  {
    auto* grid = new QGridLayout(ga);
    grid->addWidget(new QLabel(T("Preisbasis für Aufschläge:"), ga), 0, 0);
    ComboBoxBasis = new QComboBox(ga);
    grid->addWidget(ComboBoxBasis, 0, 1, 1, 3);
    pair(grid, ga, 1, "Anlieferungsaufschlag [%]:", AddEdit("PROZ_LIEFER", true, false), "Anlieferungspreis:",
         AddEdit("PREIS_LIEFER", false, false));
    pair(grid, ga, 2, "Vertragsaufschlag [%]:", AddEdit("PROZ_VERTRAGEN", true, false), "Vertragepreis:",
         AddEdit("PREIS_VERTRAGEN", false, false));
    pair(grid, ga, 3, "Montageaufschlag [%]:", AddEdit("PROZ_MONTAGE", true, false), "Montagepreis:",
         AddEdit("PREIS_MONTAGE", false, false));
  }
  main->addWidget(ga);

  // totals
  auto* totals = new QGridLayout;
  auto total = [&](int row, QWidget* label, QWidget* field) {
    totals->addWidget(label, row, 0);
    totals->addWidget(field, row, 1);
  };
  total(0, new QLabel(T("Summe Aufschläge netto:"), GroupBoxKalkulation), AddEdit("PREIS_AUFSCHLAG", false, true));
  ComboBoxBerechnungsart = new QComboBox(GroupBoxKalkulation);
  total(1, new QLabel(T("Berechnungsart bei Stücklistenartikel:"), GroupBoxKalkulation), ComboBoxBerechnungsart);
  LabelErloes = new QLabel(GroupBoxKalkulation);
  total(2, LabelErloes, AddEdit("PREIS_ERLOES", false, true));
  ComboBoxMwst = new QComboBox(GroupBoxKalkulation);
  total(3, new QLabel(T("% - Mehrwertsteuer:"), GroupBoxKalkulation), ComboBoxMwst);
  total(4, new QLabel(T("Mehrwertsteuer:"), GroupBoxKalkulation), AddEdit("PREIS_MWST", false, true));
  total(5, new QLabel(T("Summe Brutto:"), GroupBoxKalkulation), AddEdit("PREIS_BRUTTO", false, true));
  // Never shown, but still among the displays: Refresh fills it and Edit finds it.
  auto* erloes1 = AddEdit("PREIS_ERLOES1", false, true);
  erloes1->setParent(GroupBoxKalkulation);
  erloes1->hide();
  main->addLayout(totals);

  // order line
  GroupBoxVorgangszeile = new QGroupBox(T("Vorgangszeile"), GroupBoxKalkulation);
  {
    auto* grid = new QGridLayout(GroupBoxVorgangszeile);
    CheckBoxAlternativ = new QCheckBox(T("Alternativ"), GroupBoxVorgangszeile);
    CheckBoxOptional = new QCheckBox(T("Optional"), GroupBoxVorgangszeile);
    grid->addWidget(CheckBoxAlternativ, 0, 0);
    grid->addWidget(CheckBoxOptional, 0, 1);
    grid->addWidget(new QLabel(T("Menge/Einheit:"), GroupBoxVorgangszeile), 1, 0);
    SpinEditMenge = new QSpinBox(GroupBoxVorgangszeile);
    SelectAllOnFocus(SpinEditMenge);
    // Negative quantities are allowed. A QSpinBox clamps values outside its range, so this range
    // also bounds what Refresh can show.
    SpinEditMenge->setRange(-999999, 999999);
    grid->addWidget(SpinEditMenge, 1, 1);
    EditMengeneinheit = new QLineEdit(GroupBoxVorgangszeile);
    grid->addWidget(EditMengeneinheit, 1, 2);
    grid->addWidget(new QLabel(T("Zeilengesamtpreis:"), GroupBoxVorgangszeile), 2, 0);
    LabelZeilengesamtpreis = new QLabel(GroupBoxVorgangszeile);
    grid->addWidget(LabelZeilengesamtpreis, 2, 1);
  }
  main->addWidget(GroupBoxVorgangszeile);
  GroupBoxVorgangszeile->hide();

  FrameKalkVorschau = new TFrameKalkVorschau(GroupBoxKalkulation);
  FrameKalkVorschau->SetDataModul(&dm_);
  main->addWidget(FrameKalkVorschau);
  FrameKalkVorschau->hide();
}

void TFrameArtikelkalkulation::FillChoices() {
  ComboBoxKalkArt->addItem(T("Liste"), QStringLiteral("L"));
  ComboBoxKalkArt->addItem(T("Aufpreis"), QStringLiteral("A"));
  ComboBoxBerechnungsart->addItem(T("manuell"), QStringLiteral("M"));
  ComboBoxBerechnungsart->addItem(T("automatisch"), QStringLiteral("A"));
  double rate = 19;
  try {
    for (const auto& r : dm_.Lookups().MwSt(rate)) {
      // The data of an entry is the parsed rate written by ToString, the same form Refresh
      // searches for. Using the text from the lookup could miss a rate that is merely written
      // differently. Entries that cannot be read are left out.
      const auto v = ParseBetrag(Q(r), 4);
      if (v) ComboBoxMwst->addItem(FormatBetrag(*v) + QStringLiteral(" %"), Q(v->ToString()));
    }
    defaultMwst_ = Currency::FromDouble(rate);
    for (const auto& w : dm_.Lookups().Waehrungen()) {
      // The code is the part before the tab; an entry without a tab is taken whole.
      const auto tab = w.find('\t');
      ComboBoxWaehrung->addItem(Q(w.substr(0, tab)));
    }
  } catch (const std::exception&) {
    // no tenant: the lists stay empty
  }
  // Stands outside the try block, so the basis list is filled even when the lookups fail.
  FillBasis("L");
}

void TFrameArtikelkalkulation::Connect() {
  // Covers the input fields alone; display fields have no handlers, as the user cannot change
  // them.
  for (TKalkEdit* e : edits_) {
    connect(e, &TKalkEdit::KeyUp, this, [this, e] { KeyUp(e); });
    connect(e, &TKalkEdit::Stepped, this, [this, e] { Stepped(e); });
    connect(e, &QLineEdit::editingFinished, this, [this, e] { Finished(e); });
  }
  connect(ButtonAktualisieren, &QPushButton::clicked, this, [this] { Run([this] { modul_->Kalkulieren(); }); });
  connect(ComboBoxKalkArt, QOverload<int>::of(&QComboBox::activated), this, [this](int) { KindChosen(); });
  // Uses activated, which Qt emits for a user's choice but not when Refresh sets the index.
  auto chosen = [this](QComboBox* box, const char* field, bool berechnungsart) {
    connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box, field, berechnungsart](int) {
      if (!modul_ || refreshing_) return;
      Run([&] {
        auto& t = modul_->Artikel;
        // Edit is called from Browse only, so a row being inserted or already in edit simply goes
        // on.
        if (t.State() == memtable::TState::Browse) t.Edit();
        t.SetValue(field, box->currentData().toString().toStdString());
        // Needs the new value in the row, and the calculation after it needs its result.
        if (berechnungsart) modul_->SetBerechnungsart();
        modul_->Kalkulieren();
      });
      // The calculation type decides which fields accept input, so their enabled state has to
      // follow.
      if (berechnungsart) UpdateControls();
    });
  };
  chosen(ComboBoxBasis, "AUFSCHLAGSBASIS", false);
  chosen(ComboBoxMwst, "PROZ_MWST", false);
  chosen(ComboBoxBerechnungsart, "BERECHNUNGSART", true);
  // Unlike activated, currentTextChanged also fires when Refresh sets the text. Without the
  // refreshing_ test, showing a row would put it into edit.
  connect(ComboBoxWaehrung, &QComboBox::currentTextChanged, this, [this](const QString& code) {
    if (!modul_ || refreshing_) return;
    auto& t = modul_->Artikel;
    if (t.State() == memtable::TState::Browse) t.Edit();
    t.SetValue("WAEHRUNGSKUERZEL", code.toStdString());
    Refresh();
  });
  auto vzFlag = [this](QCheckBox* box, const char* field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      // toggled also fires for setChecked in Refresh, hence the flag. An article without an order
      // line has no row in VZ to write to.
      if (!modul_ || refreshing_ || !modul_->VZ.Active() || modul_->VZ.IsEmpty()) return;
      modul_->VZ.Edit();
      modul_->VZ.SetValue(field, std::string(on ? "J" : "N"));
    });
  };
  vzFlag(CheckBoxAlternativ, "ALTERNATIV");
  vzFlag(CheckBoxOptional, "OPTIONAL");
  connect(SpinEditMenge, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
    if (!modul_ || refreshing_ || !modul_->VZ.Active() || modul_->VZ.IsEmpty()) return;
    modul_->VZ.Edit();
    modul_->VZ.SetValue("MENGE", std::int32_t{v});
    // The line total depends on the quantity and is shown by Refresh.
    Refresh();
  });
  // editingFinished does not fire for setText, so no refreshing_ test is needed here.
  connect(EditMengeneinheit, &QLineEdit::editingFinished, this, [this] {
    if (!modul_ || !modul_->VZ.Active() || modul_->VZ.IsEmpty()) return;
    modul_->VZ.Edit();
    modul_->VZ.SetValue("MENGENEINHEIT", EditMengeneinheit->text().toStdString());
  });
}

TFrameArtikelkalkulation::~TFrameArtikelkalkulation() {
  // the children lose their focus while they are destroyed: no handler may run then
  modul_ = nullptr;
  for (TKalkEdit* e : edits_) disconnect(e, nullptr, this, nullptr);
}

// Creates a field and enters it in one of two lists: inputs get handlers and are checked by
// CheckEingaben, displays are merely filled. Fields must be added before Connect runs, or they
// stay without handlers.
TKalkEdit* TFrameArtikelkalkulation::AddEdit(const std::string& field, bool percent, bool display) {
  auto* e = new TKalkEdit(field, percent, this);
  e->setMinimumWidth(120);
  if (display) {
    e->setReadOnly(true);
    e->setEnabled(false);
    displays_.push_back(e);
  } else {
    edits_.push_back(e);
  }
  return e;
}

// With pageA the fields of page A go first, and a name not found there falls through to the common
// search, which skips them. "PREIS_VK" thus gives a different field for true and false, while
// "PREIS_LIEFER" gives the same one. Unknown names give nullptr.
TKalkEdit* TFrameArtikelkalkulation::Edit(const std::string& field, bool pageA) const {
  if (pageA)
    for (TKalkEdit* e : pageA_)
      if (e && e->Field() == field) return e;
  for (const auto* list : {&edits_, &displays_})
    for (TKalkEdit* e : *list)
      if (e->Field() == field && std::find(std::begin(pageA_), std::end(pageA_), e) == std::end(pageA_)) return e;
  return nullptr;
}

void TFrameArtikelkalkulation::SetDataModul(TDMArtikel* modul) {
  // Thrown before anything is assigned, so a module set earlier stays in use.
  if (!modul) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
  modul_ = modul;
  const std::string kind = modul_->Artikel.AsString("KALK_ART");
  // Anything other than "A", also an empty kind, is shown as "L", because SetKalkArt throws on
  // unknown kinds.
  SetKalkArt(kind == "A" ? "A" : "L");
  ShowVorgangszeile(!modul_->Artikel.IsNull("VORGANGZEILE_ID"));
  UpdateControls();
  Refresh();
}

// Kind "A" has no list price and so offers the purchase price alone. Clearing the list loses the
// selection; Refresh sets it again from the row.
void TFrameArtikelkalkulation::FillBasis(const std::string& kind) {
  refreshing_ = true;
  ComboBoxBasis->clear();
  ComboBoxBasis->addItem(T("Einkaufspreis"), QStringLiteral("EK_PREIS"));
  if (kind == "L") {
    ComboBoxBasis->addItem(T("Listenpreis Hersteller"), QStringLiteral("LISTEN_PREIS"));
    ComboBoxBasis->addItem(T("Listenpreis nach Aufschlag/Abschlag"), QStringLiteral("ZUSCHLAG_PREIS"));
  }
  refreshing_ = false;
  if (modul_) Refresh();
}

// Switches the display only; the row gets its kind from the module in KindChosen. An unknown kind
// throws before any control has changed.
void TFrameArtikelkalkulation::SetKalkArt(const std::string& kind) {
  if (kind != "L" && kind != "A") throw std::runtime_error(_("Kalkulationsart unbekannt!"));
  ComboBoxKalkArt->setCurrentIndex(kind == "L" ? 0 : 1);
  PageL->setVisible(kind == "L");
  PageA->setVisible(kind == "A");
  FillBasis(kind);
}

void TFrameArtikelkalkulation::KindChosen() {
  if (!modul_) return;
  const std::string kind = ComboBoxKalkArt->currentData().toString().toStdString();
  // Picking the current kind again must not ask the question.
  if (kind == modul_->Artikel.AsString("KALK_ART")) return;
  if (!AskYesNo(T("Möchten sie die Kalkulationsart des Artikels wirklich ändern?"))) {
    const std::string old = modul_->Artikel.AsString("KALK_ART");
    // Puts the combo back to the row's kind. setCurrentIndex does not emit activated, so the
    // question is not asked twice.
    ComboBoxKalkArt->setCurrentIndex(old == "A" ? 1 : 0);
    return;
  }
  Run([&] {
    SetKalkArt(kind);
    modul_->SetKalkArt(kind);
    // Needed a second time: the call within SetKalkArt selected the basis while the row still held
    // its old state.
    FillBasis(kind);
    modul_->Kalkulieren();
  });
}

void TFrameArtikelkalkulation::ShowVorgangszeile(bool visible) { GroupBoxVorgangszeile->setVisible(visible); }

void TFrameArtikelkalkulation::ShowVorschau(const std::string& artikelID, const std::string& waehrung) {
  FrameKalkVorschau->ShowStueckliste(artikelID, waehrung);
}

void TFrameArtikelkalkulation::UpdateControls() {
  if (!modul_) return;
  const auto& t = modul_->Artikel;
  for (TKalkEdit* d : displays_) d->setEnabled(false);
  const auto typ = t.AsInteger("ARTIKELTYP");
  ComboBoxWaehrung->setEnabled(typ == 1 || typ == 2);
  const bool manuell = t.AsString("BERECHNUNGSART") == "M";
  // The module decides by field name, so fields of the same name on both pages are enabled alike.
  for (TKalkEdit* e : edits_) e->setEnabled(modul_->KalkFeldEditierbar(e->Field()));
  ComboBoxMwst->setEnabled(manuell);
  ComboBoxBasis->setEnabled(manuell);
  // The preview needs both conditions: manual calculation and article type 2.
  FrameKalkVorschau->setVisible(manuell && typ == 2);
}

// Shows the proceeds as a percentage of the sales price: 80 of 160 gives 50 %. If either is zero
// the label stays at "0 %", which also avoids a division by zero.
void TFrameArtikelkalkulation::UpdateErloesLabel() {
  QString anteil = QStringLiteral("0 %");
  if (modul_ && modul_->Artikel.Active() &&
      (!modul_->Artikel.IsEmpty() || modul_->Artikel.State() == memtable::TState::Insert)) {
    const Currency erloes = modul_->Artikel.AsCurrency("PREIS_ERLOES");
    const Currency vk = modul_->Artikel.AsCurrency("PREIS_VK");
    if (erloes != Currency() && vk != Currency()) anteil = FormatBetrag(erloes * Currency(100) / vk) + " %";
  }
  // The translated text must keep its %s, or the percentage has no place to go.
  LabelErloes->setText(T("Summe Erlös (%s):").replace(QStringLiteral("%s"), anteil));
}

// Copies the row into the controls of both pages, the hidden one included. While it runs
// refreshing_ is set, because setting the values fires signals whose handlers would otherwise
// write back to the row. Without a row the controls keep what they show.
void TFrameArtikelkalkulation::Refresh() {
  if (!modul_) return;
  const auto& t = modul_->Artikel;
  if (!t.Active() || (t.IsEmpty() && t.State() != memtable::TState::Insert)) return;
  refreshing_ = true;
  const QString code = Q(t.AsString("WAEHRUNGSKUERZEL"));
  for (const auto* list : {&edits_, &displays_}) {
    for (TKalkEdit* e : *list) {
      // Overwriting a field in use would destroy half-typed input and move the cursor.
      if (e == typing_ || (e->hasFocus() && e->isModified())) continue;  // being typed
      const Currency v = t.AsCurrency(e->Field());
      if (e->Percent())
        e->setText(FormatBetrag(v) + QStringLiteral(" %"));
      else if (e->Field() == "PREIS_LISTE")
        e->setText(FormatBetrag(v));  // in the manufacturer's currency
      else
        e->setText(FormatBetrag(v) + " " + code);
      e->setModified(false);
    }
  }
  auto select = [](QComboBox* box, const QString& value) {
    // A value missing from the list leaves the selection as it was.
    const int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
  };
  select(ComboBoxBasis, Q(t.AsString("AUFSCHLAGSBASIS")));
  select(ComboBoxBerechnungsart, Q(t.AsString("BERECHNUNGSART")));
  select(ComboBoxMwst, Q(t.AsCurrency("PROZ_MWST").ToString()));
  // setCurrentText on a non-editable combo can select existing entries only, so an unknown
  // currency of the row is added first.
  if (ComboBoxWaehrung->findText(code) < 0 && !code.isEmpty()) ComboBoxWaehrung->addItem(code);
  ComboBoxWaehrung->setCurrentText(code);
  if (modul_->VZ.Active() && !modul_->VZ.IsEmpty()) {
    CheckBoxAlternativ->setChecked(modul_->VZ.AsString("ALTERNATIV") == "J");
    CheckBoxOptional->setChecked(modul_->VZ.AsString("OPTIONAL") == "J");
    SpinEditMenge->setValue(static_cast<int>(modul_->VZ.AsInteger("MENGE")));
    EditMengeneinheit->setText(Q(modul_->VZ.AsString("MENGENEINHEIT")));
    LabelZeilengesamtpreis->setText(FormatBetrag(modul_->GetZeilengesamtpreisCalc()) + " " + code);
  }
  refreshing_ = false;
  UpdateErloesLabel();
}

// Shows an error and brings the user back to the field. fehlerOffen_ stops the loop in which the
// box takes the focus, the field finishes its input, and the same error is reported again.
void TFrameArtikelkalkulation::Fehler(const QString& text, TKalkEdit* focus) {
  // the box takes the focus from the field, which ends its input again
  if (fehlerOffen_) return;
  fehlerOffen_ = true;
  if (focus) {
    // the field keeps the focus, also after the box took it away
    focus->setFocus();
    // With the field as context object Qt drops the call if the field is destroyed first.
    QTimer::singleShot(0, focus, [focus] {
      focus->setFocus();
      focus->selectAll();
    });
  }
  try {
    ShowError(text);
  } catch (...) {
    // Must be reset on this path too, or later errors would be swallowed and Finished would ignore
    // its fields.
    fehlerOffen_ = false;
    throw;
  }
  fehlerOffen_ = false;
}

// Runs a change on the module, shows a std::exception as a message, and refreshes in both cases,
// so the controls show what the row really holds after a failure too.
void TFrameArtikelkalkulation::Run(const std::function<void()>& work, TKalkEdit* focus) {
  if (!modul_) return;
  try {
    work();
  } catch (const EKalkulationsfehler& e) {
    Fehler(Q(e.what()), focus);
  } catch (const std::exception& e) {
    Fehler(Q(e.what()), focus);
  }
  Refresh();
}

void TFrameArtikelkalkulation::WriteToRow(TKalkEdit* edit, Currency value) {
  auto& t = modul_->Artikel;
  if (t.State() == memtable::TState::Browse) t.Edit();
  // Rounds to the column's scale: 12.3456 goes into PREIS_VK as 12.35 but into PROZ_VK unchanged.
  t.SetValue(edit->Field(), value.RoundTo(Scale(edit->Field())));
}

void TFrameArtikelkalkulation::Calculate(TKalkEdit* e, Currency v) { modul_->KalkulierenFeld(e->Field(), v); }

// Lets the other fields follow while the user types. The typed value is passed to the module for
// calculation but not written by the frame; that waits for Finished.
void TFrameArtikelkalkulation::KeyUp(TKalkEdit* e) {
  if (!modul_ || refreshing_) return;
  const auto v = e->Wert();
  if (!v) return;  // not (yet) a number: reported when the field is left
  try {
    Calculate(e, *v);
  } catch (const std::exception&) {
    // half typed values may not compute; the error is shown when the field is left
  }
  // Protects the typed field for this one Refresh. It must be cleared afterwards, or the field
  // would never be updated again.
  typing_ = e;
  Refresh();
  typing_ = nullptr;
}

// Takes over a typed value when the field is left. Unmodified fields are skipped, so tabbing
// through the form neither edits the row nor recalculates. After an error the text stays and
// remains modified, so leaving the field again repeats the check.
void TFrameArtikelkalkulation::Finished(TKalkEdit* e) {
  if (!modul_ || refreshing_ || fehlerOffen_ || !e->isModified()) return;
  const auto v = e->Wert();
  if (!v) {
    Fehler(Q(_(KalkulationsfehlerText())), e);
    return;
  }
  try {
    Calculate(e, *v);  // a value that does not compute never reaches the row
  } catch (const std::exception& x) {
    Fehler(Q(x.what()), e);
    return;
  }
  // the control writes its value into the row, then everything follows it
  Take(e, *v);
}

// Clears the modified flag after the write and before Run refreshes; otherwise a field that still
// has the focus would be skipped and keep its raw text. If the write throws, the flag stays set
// and the input can be corrected.
void TFrameArtikelkalkulation::Take(TKalkEdit* e, Currency v) {
  Run(
      [&] {
        WriteToRow(e, v);
        e->setModified(false);
        modul_->Kalkulieren();
      },
      e);
}

void TFrameArtikelkalkulation::Stepped(TKalkEdit* e) {
  if (!modul_) return;
  const auto v = e->Wert();
  // A step beyond the column's limit is unreadable for Wert and is not written.
  if (!v) return;
  Take(e, *v);
}

// Tests whether the inputs can be read, without calculating or writing, and stops at the first bad
// one. Fields on the hidden page or disabled ones are skipped, since the user could not correct
// them. An empty field counts as bad.
bool TFrameArtikelkalkulation::CheckEingaben() {
  for (TKalkEdit* e : edits_) {
    if (!e->isVisibleTo(this) || !e->isEnabled()) continue;
    if (!e->Wert()) {
      Fehler(Q(_(KalkulationsfehlerText())), e);
      return false;
    }
  }
  return true;
}

}  // namespace kelmoria
