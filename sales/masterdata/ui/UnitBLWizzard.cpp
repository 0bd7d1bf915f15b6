/*
 * Builds two wizards, each on a TDMLager of its own: one turns open basket lines into an order to
 * a supplier, the other books received goods. Init filters the basket and fills the module's line
 * table CDS_BL, the grids work directly on that table, and done() has it booked by
 * BestelllisteBuchen. In the order wizard a change of supplier repeats the filter and the fill. As
 * the pages share one table, LeavingStep switches its quantity filter when the user moves between
 * them. OnBestelllisteChange brings changes of the list back to the labels and is cleared before
 * the form goes away.
 */
#include "UnitAdressSuche.h"
#include "UnitBLWizzard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "MemTableModel.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitLagerInput.h"
#include "UnitWarenkorb.h"
#include "UnitSalesFormat.h"
#include "QtText.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

namespace {

// The line list in a grid: price and percentage go through the module's
// calculation, the received quantity stops at what is outstanding.
class TBLZeilenModel : public memtable::TMemTableModel {
 public:
  // The base class is initialised before the members, so it gets the field names before they are
  // moved into fields_. The column number of an index is the position in fields_, which is how
  // flags and setData find the field behind a cell.
  TBLZeilenModel(TDMLager& lager, std::vector<std::string> fields, std::vector<std::string> editable, bool begrenzen)
      : TMemTableModel(lager.CDS_BL, fields),
        lager_(lager),
        fields_(std::move(fields)),
        editable_(std::move(editable)),
        begrenzen_(begrenzen) {}
  // A cell is editable only when its field is in the editable list. Grids built with an empty
  // list, such as the summaries, can therefore be read and selected but not typed into.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() &&
        std::find(editable_.begin(), editable_.end(), fields_.at(std::size_t(index.column()))) != editable_.end())
      f |= Qt::ItemIsEditable;
    return f;
  }
  // Writes one cell. The row is made the current record first, because the module's setters take
  // no row and work on the current one. True tells the view that the value was accepted; a failing
  // input is reported here and ends in false, so no exception leaves the model.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const std::string& field = fields_.at(std::size_t(index.column()));
    try {
      // Grid row and record position are the same number, here as in the selection handler of
      // LinienGrid.
      lager_.CDS_BL.MoveTo(std::size_t(index.row()));
      if (field == "PREIS_EK1" || field == "PROZ_EK") {
        // A decimal comma is accepted by turning it into a point, so "12,5" is read as 12.5.
        const Currency c =
            Currency::FromString(value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
        // Price and percentage go through separate setters rather than into the field directly, so
        // that the module's calculation runs for the line before Post stores it.
        field == "PREIS_EK1" ? lager_.SetPreisEK(c) : lager_.SetProzentEK(c);
        lager_.CDS_BL.Post();
        return true;
      }
      if (field == "MENGE_EDIT") {
        // Negative input becomes 0. With begrenzen_ the value is also cut to MENGE: for a line of
        // 5, typing 8 stores 5 and typing -3 stores 0. Without it the 8 stays, so more can be
        // ordered than is needed.
        int menge = std::max(0, ParseMenge(value.toString().toStdString()));
        if (begrenzen_) menge = std::min<int>(menge, int(lager_.CDS_BL.AsInteger("MENGE")));
        lager_.SetMengeEdit(menge);
        return true;
      }
      // Other editable columns, such as MENGE, take the table model's normal path.
      return TMemTableModel::setData(index, value, role);
    } catch (const std::exception& e) {
      // A failed setter or Post can leave the record in edit state. Cancel drops the half-made
      // change before the message appears, so the next edit starts from a table that is browsing
      // again.
      if (lager_.CDS_BL.State() != memtable::TState::Browse) lager_.CDS_BL.Cancel();
      ShowException(e);
      return false;
    }
  }

 private:
  // Only a reference: the module has to outlive the model, which the member order in the wizards
  // takes care of.
  TDMLager& lager_;
  std::vector<std::string> fields_, editable_;
  bool begrenzen_;
};

// One grid column: the field of CDS_BL, the width in units of eight pixels and the untranslated
// title.
struct TSpalte {
  const char* field;
  int width;
  const char* title;
};

// Creates a line grid and its model together. The view does not own its model, so the model goes
// into the caller's unique_ptr and must be kept there as long as the grid is in use.
QTableView* LinienGrid(QWidget* parent, const char* name, TDMLager& lager,
                       std::unique_ptr<memtable::TMemTableModel>& model, std::initializer_list<TSpalte> spalten,
                       std::vector<std::string> editable, bool begrenzen) {
  std::vector<std::string> fields;
  for (const TSpalte& s : spalten) fields.push_back(s.field);
  // The order of spalten fixes the model's columns, the titles and the widths alike, so a column
  // is added or moved in that one list.
  model = std::make_unique<TBLZeilenModel>(lager, fields, std::move(editable), begrenzen);
  int c = 0;
  for (const TSpalte& s : spalten) model->SetTitle(c++, LagerTitle(s.title));
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setModel(model.get());
  SetGridStyle(g, true);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  c = 0;
  // A width of 27 gives 216 pixels.
  for (const TSpalte& s : spalten) g->setColumnWidth(c++, s.width * 8);
  // Connected after setModel, because setting a model gives the view a new selection model. The
  // handler moves the table to the selected row, so that the buttons for the marked line and the
  // details work on the row the user sees. An invalid index or a closed table is ignored.
  QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [&lager](const QModelIndex& cur) {
    if (!cur.isValid() || !lager.CDS_BL.Active()) return;
    lager.CDS_BL.MoveTo(std::size_t(cur.row()));
    lager.DSCDS_BLDataChange();
  });
  return g;
}

QFrame* Page(QWidget* area, const char* name) {
  auto* p = new QFrame(area);
  p->setObjectName(QString::fromLatin1(name));
  return p;
}

// Read-only text of fixed height: the rest of the page goes to the grid or the stretch, and a text
// that needs more room scrolls inside its box.
QPlainTextEdit* Memo(QWidget* parent, const QString& text, int height) {
  auto* m = new QPlainTextEdit(text, parent);
  m->setReadOnly(true);
  m->setFrameShape(QFrame::NoFrame);
  m->setFixedHeight(height);
  return m;
}

using TKnoepfe = std::initializer_list<std::tuple<const char*, const char*, std::function<void()>>>;

// The editing page of a wizard: the line grid with its quantity buttons
// (icon, hint, action) beside it, the details switch and the details.
void EditSeite(QVBoxLayout* layout, QWidget* panel, QTableView* grid, TKnoepfe knoepfe, const char* detailTitel,
               QCheckBox*& checkBox, QGroupBox*& groupBox, QLabel*& detail) {
  grid->horizontalHeader()->setMinimumHeight(36);
  auto* row = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  // Numbers the buttons in list order, so the first becomes SpeedButton1. Inserting an entry
  // renames the ones after it.
  int n = 0;
  for (const auto& [icon, hint, action] : knoepfe) {
    auto* b = new QToolButton(panel);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(++n));
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    // Without a themed icon the button would be blank, so it shows a sign instead: "list-add"
    // gives "+", "list-remove" gives "-".
    if (b->icon().isNull()) b->setText(QString::fromLatin1(icon).contains(QLatin1String("add")) ? "+" : "-");
    b->setToolTip(T(hint));
    // The action is copied into the handler because the list it comes from ends with the call,
    // while the button lives on. Errors are shown here and do not travel on into the event loop.
    QObject::connect(b, &QToolButton::clicked, panel, [action = action, grid] {
      try {
        action();
      } catch (const std::exception& e) {
        ShowException(e, grid);
      }
      // The action changes the table behind the model's back, not through setData, so the visible
      // cells are redrawn by hand, also after an error.
      grid->viewport()->update();
    });
    buttons->addWidget(b);
  }
  buttons->addStretch();
  row->addWidget(grid, 1);
  row->addLayout(buttons);
  layout->addLayout(row, 1);
  checkBox = new QCheckBox(T("Detailinformationen anzeigen"), panel);
  checkBox->setObjectName(QStringLiteral("CheckBox1"));
  layout->addWidget(checkBox);
  groupBox = new QGroupBox(T(detailTitel), panel);
  groupBox->setObjectName(QStringLiteral("GroupBox1"));
  detail = new QLabel(groupBox);
  (new QVBoxLayout(groupBox))->addWidget(detail);
  // The box starts hidden to match the unchecked box above it. The connection below only reacts to
  // a change and would not set this first state.
  groupBox->hide();
  layout->addWidget(groupBox);
  QObject::connect(checkBox, &QCheckBox::toggled, groupBox, &QWidget::setVisible);
}

// Text for the current line, or an empty string when there is none, which clears the label.
// Discount, purchase price, quantity and line total come from the table and so show what was
// edited; the other values come from the basket line. A line without a delivery date ends after
// the caption.
QString DetailText(TDMLager& lager) {
  const auto* z = lager.AktuelleWarenkorbZeile();
  if (!z || !lager.HatBestellzeile()) return {};
  auto& t = lager.CDS_BL;
  return T("Vorgang:") + " " + QString::fromStdString(z->VORGANG) + "\n" + T("Position in Vorgang:") + " " +
         QString::fromStdString(z->P_POS) + "\n" + T("eigene Artikelnummer:") + " " +
         QString::fromStdString(z->ARTIKELNUMMER_E) + "\n" + T("Kurztext:") + " " +
         QString::fromStdString(z->KURZTEXT) + "\n" + T("Lieferant:") + " " +
         QString::fromStdString(z->ADRESSE_LIEFERANT) + "\n" + T("Listenpreis:") + " " +
         AmountText(z->PREIS_LISTE) + "\n" + T("Einkaufsrabatt:") + " " +
         AmountText(t.AsCurrency("PROZ_EK")) + " %\n" + T("Einkaufspreis:") + " " +
         AmountText(t.AsCurrency("PREIS_EK1")) + "\n" + T("Menge:") + " " +
         QString::number(t.AsInteger("MENGE_EDIT")) + "\n" + T("Gesamtpreis:") + " " +
         AmountText(t.AsCurrency("ZEILENPREIS")) + "\n" + T("Liefertermin:") + " " +
         (z->LIEFERTERMIN ? QString::fromStdString(z->LIEFERTERMIN->FormatDate()) : QString());
}

// Reads the rows by position and leaves the current record where it is. Quantities 0, 0 and 3 give
// true, an empty list gives false. Rows hidden by the quantity filter do not matter here, as they
// have nothing to order.
bool HatBestellmenge(const memtable::TMemTable& bl) {
  for (std::size_t i = 0; i < bl.RecordCount(); ++i)
    if (memtable::ValueAsInteger(bl.RowAt(i).Value("MENGE_EDIT")) > 0) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------ purchase order

TFormBLWizzard::TFormBLWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), FDM(dm), FLager(std::make_unique<TDMLager>(dm)) {
  setObjectName(QStringLiteral("FormBLWizzard"));
  setWindowTitle(T("Bestellung an einen Lieferanten generieren"));
  setModal(true);
  // The module gets its converter before any list is filled. The template buttons below use the
  // same one.
  FLager->RichTextToPlain = SalesMasterdataUiSlots().Bestellwesen.RichTextToPlain;
  QWidget* area = StepArea();

  Panel1 = Page(area, "Panel1");
  auto* l1 = new QVBoxLayout(Panel1);
  l1->addWidget(Memo(Panel1,
                     T("Willkommen beim Assistent zur Generierung einer Bestellung an einen Lieferanten. ") + "\n" +
                         T("Hier werden, je nach Projekt, alle Artikel aufgeführt zu denen eine Bestellung vom Kunden "
                           "vorliegt.") +
                         "\n" + T("Klicken Sie auf \"Weiter\" um fortzufahren."),
                     120));
  l1->addStretch();

  Panel2 = Page(area, "Panel2");
  auto* l2 = new QVBoxLayout(Panel2);
  l2->addWidget(new QLabel(T("Lieferant:"), Panel2));
  Lieferant = new TFrameAdressSuche(dm, Panel2);
  Lieferant->setObjectName(QStringLiteral("FrameAdressSuche1"));
  // The address types are a bit mask; this sets the single bit for suppliers.
  Lieferant->SetAdrTypen(1 << adLieferant);
  l2->addWidget(Lieferant);
  l2->addWidget(new QLabel(T("Anschrift (Rechnungsanschrift):"), Panel2));
  LabelLieferant1 = new QLabel(Panel2);
  LabelLieferant1->setObjectName(QStringLiteral("LabelLieferant1"));
  l2->addWidget(LabelLieferant1);
  l2->addStretch();
  l2->addWidget(Memo(Panel2,
                     T("Wählen Sie einen Lieferanten, an den eine Bestellung generiert werden soll.") + "\n" +
                         T("Im nächsten Schritt werden dann alle Artikel angezeigt, die für den gewählten Lieferant "
                           "zu bestellen sind.") +
                         "\n" +
                         T("Hinweis: Es ist nicht möglich, gleichzeitig für mehrere Hersteller eine Bestellung zu "
                           "generieren."),
                     70));

  Panel3 = Page(area, "Panel3");
  auto* l3 = new QVBoxLayout(Panel3);
  // The last argument leaves the order quantity without an upper limit, unlike in the goods
  // receipt.
  wwDBGrid1 = LinienGrid(Panel3, "wwDBGrid1", *FLager, FModel1,
                         {{"VORGANG", 27, "Vorgang"},
                          {"ARTIKELNUMMER_H", 27, "Artikelnummer"},
                          {"PREIS_EK1", 10, "Preis EK"},
                          {"PROZ_EK", 10, "EK (%)"},
                          {"MENGE", 6, "Menge~benötigt"},
                          {"MENGE_EDIT", 7, "Menge~bestellen"}},
                         {"PREIS_EK1", "PROZ_EK", "MENGE", "MENGE_EDIT"}, false);
  // The button actions capture this reference. It stays valid because FLager keeps the same module
  // for the wizard's whole life.
  TDMLager& l = *FLager;
  EditSeite(l3, Panel3, wwDBGrid1,
            {{"list-add", "Alle Artikel bestellen.", [&l] { l.A_Alle_plus(); }},
             {"list-add", "Alle Artikel des markierten Vorgangs bestellen.", [&l] { l.A_Vorgang_plus(); }},
             {"list-add", "Markierten Artikel bestellen.", [&l] { l.A_Einzeln_plus(); }},
             {"list-remove", "Keinen Artikel bestellen.", [&l] { l.A_Alle_minus(); }},
             {"list-remove", "Alle Artikel des markierten Vorgangs nicht bestellen.", [&l] { l.A_Vorgang_minus(); }},
             {"list-remove", "Markierten Artikel nicht bestellen.", [&l] { l.A_Einzeln_minus(); }}},
            "Detailinformationen zum aktuellen Artikel/Vorgang", CheckBox1, GroupBox1, Detail);
  l3->addWidget(Memo(Panel3,
                     T("Folgend eine Liste der Artikel, die an den zuvor gewählten Lieferanten, zu bestellen sind.") +
                         "\n" +
                         T("Die Artikel sind nach Vorgängen sortiert und können komplett oder teilweise bestellt "
                           "werden. Geben Sie dazu nur ") +
                         T("die zu bestellende Menge ein."),
                     50));
  // ShowDetail writes to Detail and also to LabelSumme, which is created only with the last page.
  // Nothing may change the list before that point of the constructor.
  FLager->OnBestelllisteChange = [this] { ShowDetail(); };

  Panel4 = Page(area, "Panel4");
  auto* l4 = new QVBoxLayout(Panel4);
  l4->addWidget(new QLabel(
      T("Geben Sie hier, optional, einen Vortext bzw. einen Nachtext für die Bestellung an einen Lieferanten ein."),
      Panel4));
  auto* texte = new QGroupBox(T("Texte "), Panel4);
  auto* tabs = new QTabWidget(texte);
  (new QVBoxLayout(texte))->addWidget(tabs);
  // Without a converter to rich text, done() passes on no text at all, so the editors are
  // read-only rather than taking input that would be lost.
  const bool rich = bool(SalesMasterdataUiSlots().Bestellwesen.TextToRichText);
  auto textPage = [&](const char* caption, const char* button, const char* hint, QTextEdit*& editor) {
    auto* w = new QWidget(tabs);
    auto* v = new QVBoxLayout(w);
    editor = new QTextEdit(w);
    editor->setReadOnly(!rich);
    v->addWidget(editor);
    auto* b = new QPushButton(T(button), w);
    b->setToolTip(T(hint));
    // A template can be chosen only if the texts can be passed on and a chooser is registered. The
    // click handler relies on this and calls the chooser without testing it.
    b->setEnabled(rich && bool(SalesMasterdataUiSlots().Bestellwesen.TextbausteinWaehlen));
    QTextEdit* e = editor;
    connect(b, &QPushButton::clicked, this, [this, e] {
      // No value means nothing was chosen, and the editor keeps its text. A chosen template
      // replaces the whole text and is turned into plain text first if a converter is set.
      if (auto text = SalesMasterdataUiSlots().Bestellwesen.TextbausteinWaehlen(this)) {
        e->clear();
        e->setPlainText(QString::fromStdString(FLager->RichTextToPlain ? FLager->RichTextToPlain(*text) : *text));
      }
    });
    v->addWidget(b, 0, Qt::AlignLeft);
    tabs->addTab(w, T(caption));
  };
  textPage("Vortext", "Vortext laden", "Vortext von Vorlagen laden.", Vortext);
  textPage("Nachtext", "Nachtext laden", "Nachtext von Vorlagen laden", Nachtext);
  l4->addWidget(texte, 1);

  Panel5 = Page(area, "Panel5");
  auto* l5 = new QVBoxLayout(Panel5);
  l5->addWidget(new QLabel(T("Folgend eine Zusammenfassung der zu bestellenden Artikel:"), Panel5));
  l5->addWidget(new QLabel(T("Klicken Sie auf \"Weiter\", um die Bestellung zu generieren."), Panel5));
  auto* kopf = new QHBoxLayout;
  auto* an = new QVBoxLayout;
  an->addWidget(new QLabel(T("Bestellung an:"), Panel5));
  LabelLiefer = new QLabel(Panel5);
  an->addWidget(LabelLiefer);
  kopf->addLayout(an);
  auto* nr = new QVBoxLayout;
  nr->addWidget(new QLabel(T("Bestellung:"), Panel5));
  auto* nrZeile = new QHBoxLayout;
  nrZeile->addWidget(new QLabel(T("Bestell-Nr.:"), Panel5));
  Edit1 = new QLineEdit(Panel5);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  nrZeile->addWidget(Edit1);
  nr->addLayout(nrZeile);
  kopf->addLayout(nr);
  auto* von = new QVBoxLayout;
  von->addWidget(new QLabel(T("Besteller"), Panel5));
  LabelEigene = new QLabel(Panel5);
  von->addWidget(LabelEigene);
  kopf->addLayout(von);
  l5->addLayout(kopf);
  wwDBGrid3 = LinienGrid(Panel5, "wwDBGrid3", *FLager, FModel3,
                         {{"LIEFERANSCHRIFT", 20, "Lieferanschrift"},
                          {"ARTIKEL", 20, "Artikel"},
                          {"MENGE_EDIT", 5, "Menge~bestellen"},
                          {"PREIS_LISTE1", 10, "Listenpreis"},
                          {"PROZ_EK", 10, "EK (%)"},
                          {"PREIS_EK1", 10, "Preis EK"},
                          {"LIEFERTERMIN", 10, "Liefertermin"}},
                         {}, false);
  // LinienGrid gives its grids the editing style. The summary has no editable column and gets the
  // plain style afterwards.
  SetGridStyle(wwDBGrid3, false);
  l5->addWidget(wwDBGrid3, 1);
  LabelSumme = new QLabel(Panel5);
  LabelSumme->setObjectName(QStringLiteral("LabelSumme"));
  l5->addWidget(LabelSumme);

  // Connected before Init can run, so that a supplier found by Locate already fills the list
  // through this signal.
  connect(Lieferant, &TFrameAdressSuche::AdresseChanged, this, [this] { LieferantChange(); });
  // The pages go over in step order; InitSteps names them in the same order.
  SetPages({Panel1, Panel2, Panel3, Panel4, Panel5});
  resize(1000, 620);
  FormCreate();
  ApplyStandardLook(this);
  FLager->SetWarenkorbTransaction(nullptr);
  // Neither value is needed to open the wizard, so a failure is only shown. The address comes
  // first: if it fails, the number field stays empty as well and can be filled in by hand.
  try {
    LabelEigene->setText(AnschriftText(dm, dm.GetEigeneAdrID(true), 0));
    Edit1->setText(QString::fromStdString(dm.GetNextBestellnummer()));
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  ShowStep();
}

// The callback goes first, so that closing the basket cannot reach labels of a form that is being
// destroyed. Exceptions are swallowed because one that left a destructor would end the program.
TFormBLWizzard::~TFormBLWizzard() {
  FLager->OnBestelllisteChange = nullptr;
  try {
    FLager->CloseWarenkorb(true);
  } catch (...) {
  }
}

// Call this once before showing the wizard. The project is stored first because LieferantChange
// reads it, possibly from within Locate. An empty supplier key keeps the current selection.
void TFormBLWizzard::Init(const std::string& lieferantID, const std::string& projektID) {
  FProjekt = projektID;
  // Comparing the key before and after tells whether the signal has fired. If the frame already
  // stood on the wanted supplier nothing moved, and the list is filled by the direct call below.
  const TUID vorher = Lieferant->GetAdrID();
  if (!lieferantID.empty()) Lieferant->Locate(lieferantID);
  // Locate raised the change already when it moved
  if (Lieferant->GetAdrID() == vorher) LieferantChange();
}

// Rebuilds the list for the chosen supplier and the stored project. The filter must come before
// the fill, since the lines are taken from the filtered basket. Quantities typed for the former
// supplier belong to the list that is replaced.
void TFormBLWizzard::LieferantChange() {
  TWaitCursorGuard wait;
  const std::string id = Lieferant->GetAdrID();
  try {
    // Sorting by the number of the Vorgang first keeps its lines together in the grid. This wizard
    // passes 1 to both calls, the goods receipt 2, so the two values have to be changed together.
    FLager->FilterWarenkorb(FProjekt, id, "order by v.VORGANGSNUMMER, v.MATCHCODE, vz.P_POS_ORDER", 1);
    FLager->FillBestellliste(1);
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  // The labels are set even after a failed fill. Without a supplier they are emptied and no
  // address is looked up.
  const QString anschrift = id.empty() ? QString() : AnschriftText(FDM, id, 1);
  LabelLiefer->setText(anschrift);
  LabelLieferant1->setText(anschrift);
  ShowDetail();
}

// The upper part follows the current line, the totals come from the module. Both are renewed
// together, because a changed quantity affects the two of them.
void TFormBLWizzard::ShowDetail() {
  Detail->setText(DetailText(*FLager));
  LabelSumme->setText(T("Gesamtpreis (netto):") + " " + AmountText(FLager->SummeNetto()) +
                      "    " + T("Gesamtpreis (Steuer):") + " " +
                      AmountText(FLager->SummeSteuer()) + "    " + T("Gesamtpreis (brutto):") +
                      " " + AmountText(FLager->SummeBrutto()));
}

// One caption for each of the five pages, in the order given to SetPages.
void TFormBLWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps(
      {T("Artikel bestellen"), T("Lieferant"), T("Artikelübersicht"), T("Texte"), T("Zusammenfassung")});
}

// LeavingStep may have switched the filter and so changed the visible lines. Going from 4 to 5
// turns it on, going back to 4 keeps it on, and leaving 4 for 3 turns it off so that all lines can
// be edited again.
void TFormBLWizzard::StepShown(int) { ShowDetail(); }

// The summary and the texts before it show only lines with a quantity.
void TFormBLWizzard::LeavingStep(int step, bool forward) { FLager->SetNurMitMenge(step == (forward ? 4 : 5)); }

// Books the order on OK and then closes. FClosed keeps a second call from booking again;
// cancelling skips the booking and goes straight to the base class.
void TFormBLWizzard::done(int r) {
  if (!FClosed && r == mrOk) {
    // lines without a quantity still carry changed needs
    FLager->SetNurMitMenge(false);
    if (!HatBestellmenge(FLager->CDS_BL)) {
      // an order without lines is no order: the wizard stays on its page
      FLager->SetNurMitMenge(FrameWizzardSteps1->GetCurrentStep() == 5);
      MessageDlg(T("Es wurde kein Artikel zum Bestellen ausgewählt. Geben Sie bei mindestens einem Artikel eine "
                   "Menge ein."),
                 TMsgDlgType::mtError, mbOK, this);
      return;
    }
    TWaitCursorGuard wait;
    try {
      // No converter or a blank text gives no value, so a text of only spaces counts as none. The
      // return type is spelled out because the two returns have different types.
      auto text = [](QTextEdit* e) -> std::optional<std::string> {
        const auto& conv = SalesMasterdataUiSlots().Bestellwesen.TextToRichText;
        if (!conv || e->toPlainText().trimmed().isEmpty()) return std::nullopt;
        return conv(e->toPlainText());
      };
      // The closing text is passed before the opening text, the reverse of the order of the tabs.
      // Both have the same type, so a swap would compile unnoticed. The first argument is 0 for an
      // order and 1 for a goods receipt.
      FLager->BestelllisteBuchen(0, Edit1->text().toStdString(), text(Nachtext), text(Vortext));
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  }
  FClosed = true;
  TFormWizzard::done(r);
}

// ------------------------------------------------------------ goods receipt

TFormWareneingangWizzard::TFormWareneingangWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), FDM(dm), FLager(std::make_unique<TDMLager>(dm)) {
  setObjectName(QStringLiteral("FormWareneingangWizzard"));
  setWindowTitle(T("Wareneingang"));
  setModal(true);
  FLager->RichTextToPlain = SalesMasterdataUiSlots().Bestellwesen.RichTextToPlain;
  QWidget* area = StepArea();
  Panel1 = Page(area, "Panel1");
  auto* l1 = new QVBoxLayout(Panel1);
  l1->addWidget(Memo(Panel1,
                     T("Willkommen beim Assistent für den Wareneingang.") + "\n" +
                         T("Hier werden alle bestellten Artikel (Artikel zu denen eine Bestellung an Lieferanten "
                           "ausgelöst wurde) nach Lieferanten ") +
                         T("gruppiert aufgelistet.") + "\n" + T("Klicken Sie auf \"Weiter\" um fortzufahren."),
                     120));
  l1->addStretch();

  Panel2 = Page(area, "Panel2");
  auto* l2 = new QVBoxLayout(Panel2);
  // The last argument turns the limit on: with 5 ordered, typing 8 into the received column stores
  // 5.
  wwDBGrid1 = LinienGrid(Panel2, "wwDBGrid1", *FLager, FModel1,
                         {{"LIEFERANT", 20, "Lieferant"},
                          {"VORGANG", 16, "Vorgang"},
                          {"ARTIKELNUMMER_H", 20, "Artikelnummer"},
                          {"PREIS_EK1", 10, "Preis EK"},
                          {"PROZ_EK", 10, "EK (%)"},
                          {"MENGE", 6, "Menge~bestellt"},
                          {"MENGE_EDIT", 6, "Menge~erhalten"}},
                         {"PREIS_EK1", "PROZ_EK", "MENGE", "MENGE_EDIT"}, true);
  TDMLager& l = *FLager;
  // The same page as in the order wizard, with two more buttons that act on all lines of the
  // marked supplier, since this list spans several.
  EditSeite(
      l2, Panel2, wwDBGrid1,
      {{"list-add", "Alle Artikel erhalten.", [&l] { l.A_Alle_plus(); }},
       {"list-add", "Alle Artikel des markierten Vorgangs erhalten.", [&l] { l.A_Vorgang_plus(); }},
       {"list-add", "Alle Artikel des markierten Lieferanten erhalten.", [&l] { l.A_Lieferant_plus(); }},
       {"list-add", "Markierten Artikel erhalten.", [&l] { l.A_Einzeln_plus(); }},
       {"list-remove", "Keinen Artikel erhalten.", [&l] { l.A_Alle_minus(); }},
       {"list-remove", "Alle Artikel des markierten Vorgangs nicht erhalten.", [&l] { l.A_Vorgang_minus(); }},
       {"list-remove", "Alle Artikel des markierten Lieferanten nicht erhalten.", [&l] { l.A_Lieferant_minus(); }},
       {"list-remove", "Markierten Artikel nicht erhalten.", [&l] { l.A_Einzeln_minus(); }}},
      "Detailinformationen zum Artikel/Vorgang", CheckBox1, GroupBox1, Detail);
  l2->addWidget(Memo(Panel2,
                     T("Folgend eine Liste der bestellten Artikel nach Lieferanten gruppiert. ") + "\n" +
                         T("Tragen Sie in die Spalte \"Menge erhalten\" die Anzahl der erhaltenen Artikel ein. Diese "
                           "Menge wird dann in das Lager ") +
                         T("gebucht."),
                     50));

  Panel3 = Page(area, "Panel3");
  auto* l3 = new QVBoxLayout(Panel3);
  l3->addWidget(new QLabel(T("Folgend eine Übersicht über die erhaltenen Waren."), Panel3));
  // A second model on the same table, so quantities entered on the page before appear here without
  // being copied.
  wwDBGrid2 = LinienGrid(Panel3, "wwDBGrid2", *FLager, FModel2,
                         {{"LIEFERANT", 20, "Lieferant"},
                          {"VORGANG", 16, "Vorgang"},
                          {"ARTIKELNUMMER_H", 30, "Artikelnummer"},
                          {"MENGE", 6, "Menge~bestellt"},
                          {"MENGE_EDIT", 6, "Menge~erhalten"}},
                         {}, true);
  SetGridStyle(wwDBGrid2, false);
  l3->addWidget(wwDBGrid2, 1);

  Panel4 = Page(area, "Panel4");
  auto* l4 = new QVBoxLayout(Panel4);
  l4->addWidget(new QLabel(T("Klicken Sie auf \"Weiter\", um die erhaltenen Waren einzubuchen."), Panel4));
  l4->addStretch();

  SetPages({Panel1, Panel2, Panel3, Panel4});
  resize(1000, 600);
  FormCreate();
  ApplyStandardLook(this);
  FLager->SetWarenkorbTransaction(nullptr);
  // Set after the pages are built, because MengeBegrenzen writes to Detail.
  FLager->OnBestelllisteChange = [this] { MengeBegrenzen(); };
  ShowStep();
}

// Same order as in the order wizard: first the callback, then the basket, and no exception may
// leave.
TFormWareneingangWizzard::~TFormWareneingangWizzard() {
  FLager->OnBestelllisteChange = nullptr;
  try {
    FLager->CloseWarenkorb(true);
  } catch (...) {
  }
}

// Fills the list for one project; call it before showing the wizard. There is no supplier choice
// here, so this runs once and not on a change of selection.
void TFormWareneingangWizzard::Init(const std::string& projektID) {
  try {
    // Sorting by the supplier's address number first keeps the deliveries of one supplier
    // together, as the page text announces. The Vorgang and the position order the lines within
    // it.
    FLager->FilterWarenkorb(projektID, "", "order by adl.ADRESSNUMMER, v.VORGANGSNUMMER, v.MATCHCODE, vz.P_POS", 2);
    FLager->FillBestellliste(2);
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
  // Called directly so that the limit and the details match the list even when the fill failed or
  // reported no change.
  MengeBegrenzen();
}

// Takes the limit from the current line, or 0 when there is none, and renews the details. It does
// not change a quantity itself; typed values are cut in TBLZeilenModel::setData.
void TFormWareneingangWizzard::MengeBegrenzen() {
  MaxMengeErhalten = FLager->HatBestellzeile() ? int(FLager->CDS_BL.AsInteger("MENGE")) : 0;
  Detail->setText(DetailText(*FLager));
}

void TFormWareneingangWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({T("Wareneingang"), T("bestellte Artikel"), T("erhaltene Ware"), T("Fertigstellen")});
}

// The received goods and the last step show only lines with a quantity.
void TFormWareneingangWizzard::LeavingStep(int step, bool forward) {
  // Going forward from 2 or 3 turns the filter on, going back from 4 keeps it on for page 3. Going
  // back from 3 turns it off, so that lines without a quantity can be filled in again on page 2.
  FLager->SetNurMitMenge(forward ? step >= 2 : step == 4);
}

// Books the receipt once on OK; FClosed works as in the order wizard.
void TFormWareneingangWizzard::done(int r) {
  if (!FClosed && r == mrOk) {
    // Filtering and booking change the list. The details need no more updates by now, so the
    // callback is removed first.
    FLager->OnBestelllisteChange = nullptr;
    TWaitCursorGuard wait;
    try {
      // Only lines with a received quantity are booked. The order wizard does the opposite and
      // lifts the filter before it books.
      FLager->SetNurMitMenge(true);
      // A receipt has no order number and no texts of its own, so these stay empty.
      FLager->BestelllisteBuchen(1, {}, std::nullopt, std::nullopt);
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  }
  FClosed = true;
  TFormWizzard::done(r);
}

}  // namespace kelmoria
