/*
 * Edits one postal address at a time and steps through the postal rows of an address. The
 * constructor builds the form and binds each input to a field; SetDataSource then supplies the
 * table, and it must run before the buttons for the previous and next row are used. From then on a
 * listener on the table keeps the place list, the counter and the marks up to date. Input reaches
 * the table through the binder, except a place picked in the options page, which is written
 * directly. Dialling and the options page are slots that may be empty.
 */
#include "UnitFrameAnschriftenEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitAdressEdit.h"
#include "UnitChoiceModel.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

using memtable::TState;

namespace {
// Options page of the places.
constexpr int kOptOrte = 8;

// An index beyond the list gives an empty icon, so a missing image shows nothing instead of
// reading out of range.
QIcon MarkIcon(int index) {
  const auto& list = SalesImages().ImageListRE_LI_Anschrift;
  return index < list.Count() ? QIcon(QPixmap::fromImage(list.Image(index))) : QIcon();
}
}  // namespace

TFrameAnschriftEdit::TFrameAnschriftEdit(QWidget* parent, TDMMain* dm) : QWidget(parent), dm_(dm) {
  setObjectName("FrameAnschriftEdit");
  binder_ = new TMemTableBinder(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStr(_("Anschrift ")), this);
  group->setObjectName("GroupBoxAnschrift");
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  // The grid row filled next. The helpers below use it and then advance it, so the order of their
  // calls is the order on the form.
  int row = 0;

  ComboAnrede = new QComboBox(group);
  ComboAnrede->setEditable(true);
  ComboTitel = new QComboBox(group);
  ComboTitel->setEditable(true);
  FillAnredeTitel(dm_, ComboAnrede, ComboTitel);
  grid->addWidget(AdrLabel(group, "Anrede:", true), row, 0);
  grid->addWidget(ComboAnrede, row, 1);
  grid->addWidget(AdrLabel(group, "Titel:"), row, 2);
  grid->addWidget(ComboTitel, row++, 3, 1, 2);

  auto line = [&](const char* caption, QLineEdit*& edit, bool required) {
    edit = new QLineEdit(group);
    grid->addWidget(AdrLabel(group, caption, required), row, 0);
    grid->addWidget(edit, row++, 1, 1, 4);
  };
  line("Name 1:", EditName1, true);
  line("Name 2:", EditName2, false);
  line("Name 3:", EditName3, false);
  line("Straße:", EditStrasse, false);

  ComboOrt = new QComboBox(group);
  A_Ort = new QAction(QStr(_("...")), this);
  A_Ort->setObjectName("A_Ort");
  A_Ort->setIconText(A_Ort->text());  // tool buttons drop trailing dots otherwise
  ButtonOrt = new QToolButton(group);
  ButtonOrt->setDefaultAction(A_Ort);
  grid->addWidget(AdrLabel(group, "Ort:", true), row, 0);
  grid->addWidget(ComboOrt, row, 1, 1, 3);
  grid->addWidget(ButtonOrt, row++, 4);
  line("Postfach:", EditPostfach, false);

  auto makeCall = [&](const char* name) {
    auto* a = new QAction(QIcon::fromTheme("call-start"), QStr(_("anrufen")), this);
    a->setObjectName(name);
    a->setToolTip(QStr(_("anrufen")));
    return a;
  };
  A_MakeCallPhone1 = makeCall("A_MakeCallPhone1");
  A_MakeCallPhone2 = makeCall("A_MakeCallPhone2");
  A_MakeCallMobil = makeCall("A_MakeCallMobil");
  // Adds a number field with its call button. The lambda copies the pointer held by edit, because
  // the reference parameter itself ends with this call. The text is read at the click, so a number
  // just typed is dialled even if it is not stored yet.
  auto phone = [&](const char* caption, QLineEdit*& edit, QAction* call) {
    edit = new QLineEdit(group);
    auto* button = new QToolButton(group);
    button->setDefaultAction(call);
    button->setAutoRaise(true);
    grid->addWidget(AdrLabel(group, caption), row, 0);
    grid->addWidget(edit, row, 1, 1, 3);
    grid->addWidget(button, row++, 4);
    connect(call, &QAction::triggered, this, [this, edit] {
      RunShowingErrors(this, [&] {
        if (SalesMasterdataUiSlots().AdrEditor.Waehlen) SalesMasterdataUiSlots().AdrEditor.Waehlen(edit->text().toStdString());
      });
    });
  };
  phone("Telefon 1:", EditTelefon1, A_MakeCallPhone1);
  phone("Telefon 2:", EditTelefon2, A_MakeCallPhone2);
  phone("Mobilfunk:", EditMobilfunk, A_MakeCallMobil);
  line("Fax:", EditFax, false);
  line("E-Mail 1:", EditEMail1, false);
  line("E-Mail 2:", EditEMail2, false);

  CheckLieferanschrift = new QCheckBox(QStr(_("Lieferanschrift")), group);
  CheckRechnungsanschrift = new QCheckBox(QStr(_("Rechnungsanschrift")), group);
  ImageRE = new QLabel(group);
  ImageLI = new QLabel(group);
  auto* marks = new QHBoxLayout;
  marks->addWidget(CheckLieferanschrift);
  marks->addWidget(CheckRechnungsanschrift);
  marks->addStretch();
  marks->addWidget(ImageRE);
  marks->addWidget(ImageLI);
  grid->addLayout(marks, row++, 1, 1, 4);

  RichBemerkung = new QTextEdit(group);
  RichBemerkung->setAcceptRichText(true);
  RichBemerkung->setDocumentTitle(QStr(_("Bemerkung")));
  RichBemerkung->setMaximumHeight(70);
  grid->addWidget(AdrLabel(group, "Bemerkung:"), row, 0, Qt::AlignTop);
  grid->addWidget(RichBemerkung, row++, 1, 1, 4);

  ButtonVorherige = new QPushButton(QStr(_("vorherige Anschrift")), group);
  ButtonNaechste = new QPushButton(QStr(_("nächste Anschrift")), group);
  LabelAnzahl = new QLabel(group);
  auto* nav = new QHBoxLayout;
  nav->addWidget(ButtonVorherige);
  nav->addWidget(LabelAnzahl, 1, Qt::AlignCenter);
  nav->addWidget(ButtonNaechste);
  grid->addLayout(nav, row++, 0, 1, 5);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  // The remark starts empty; calls only while the line is open now.
  RichBemerkung->clear();
  // An empty TelefonAktiv slot counts as a closed line. The state is asked once, while the form is
  // being built.
  const bool line_open = SalesMasterdataUiSlots().AdrEditor.TelefonAktiv && SalesMasterdataUiSlots().AdrEditor.TelefonAktiv();
  for (QAction* a : {A_MakeCallPhone1, A_MakeCallPhone2, A_MakeCallMobil}) a->setEnabled(line_open);

  binder_->Bind(ComboAnrede, "ANREDE", QStr(_("Anrede:")));
  binder_->Bind(ComboTitel, "TITEL", QStr(_("Titel:")));
  binder_->Bind(EditName1, "NAME1", QStr(_("Name 1:")));
  binder_->Bind(EditName2, "NAME2", QStr(_("Name 2:")));
  binder_->Bind(EditName3, "NAME3", QStr(_("Name 3:")));
  binder_->Bind(EditStrasse, "STRASSE", QStr(_("Straße:")));
  // The field holds the item data of the combo, not its visible text; the listener in
  // SetDataSource searches for it with findData.
  binder_->Bind(ComboOrt, "LAND_PLZ_ORT", QStr(_("Ort:")));
  binder_->Bind(EditPostfach, "POSTFACH", QStr(_("Postfach:")));
  binder_->Bind(EditTelefon1, "TELEFON1", QStr(_("Telefon 1:")));
  binder_->Bind(EditTelefon2, "TELEFON2", QStr(_("Telefon 2:")));
  binder_->Bind(EditMobilfunk, "MOBILFUNK", QStr(_("Mobilfunk:")));
  binder_->Bind(EditFax, "FAX", QStr(_("Fax:")));
  binder_->Bind(EditEMail1, "E_MAIL1", QStr(_("E-Mail 1:")));
  binder_->Bind(EditEMail2, "E_MAIL2", QStr(_("E-Mail 2:")));
  binder_->Bind(CheckLieferanschrift, "LI_ANSCHRIFT");
  binder_->Bind(CheckRechnungsanschrift, "RE_ANSCHRIFT");
  binder_->Bind(RichBemerkung, "BEMERKUNG", QStr(_("Bemerkung:")));
  // Ticking a box changes its mark as soon as the value is stored in the table.
  binder_->OnStored = [this](const std::string& field) {
    if (field == "LI_ANSCHRIFT" || field == "RE_ANSCHRIFT") ShowMarks();
  };

  connect(ButtonVorherige, &QPushButton::clicked, this, [this] { Step(false); });
  connect(ButtonNaechste, &QPushButton::clicked, this, [this] { Step(true); });
  connect(A_Ort, &QAction::triggered, this, [this] { RunShowingErrors(this, [this] { A_OrtExecute(); }); });
}

TFrameAnschriftEdit::~TFrameAnschriftEdit() {
  // The table is not owned and may live longer than the frame. Its listener captures this, so it
  // has to go first; the table in turn must still exist at this point.
  if (table_) table_->RemoveListener(this);
}

void TFrameAnschriftEdit::SetDataSource(memtable::TMemTable* anschriften, memtable::TMemTable* orte, bool navigation) {
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonVorherige, ButtonNaechste, LabelAnzahl})
    w->setVisible(navigation);
  // The table is required, while orte may be null and then gives an empty place list.
  if (!anschriften) throw std::runtime_error(Msg(TMsg::ObjektNichtInitialisiert));
  // Leaving the previous table first keeps its changes from reaching this frame after the switch.
  if (table_) table_->RemoveListener(this);
  table_ = anschriften;
  orte_ = orte;
  // The places are filled before the binder gets the table, so that the place of the first row
  // finds its entry in the combo.
  FillOrte();
  binder_->SetTable(table_);
  table_->AddListener(this, [this] {
    // A new row may bring a default place created after the list was read.
    const bool row = table_->RecordCount() > 0 || table_->State() == TState::Insert;
    const QString ort = row ? QStr(table_->AsString("LAND_PLZ_ORT")) : QString();
    // Only a place the combo does not know causes the list to be read again; an empty place or a
    // known one costs nothing.
    if (!ort.isEmpty() && ComboOrt->findData(ort) < 0 && ReopenOrte) {
      ReopenOrte();
      FillOrte();
    }
    UpdateAnzahl();
    ShowMarks();
  });
  // The listener was added after the binder took the table, so the first display is brought up to
  // date by hand.
  UpdateAnzahl();
  ShowMarks();
}

void TFrameAnschriftEdit::FillOrte() {
  FillComboEntries(ComboOrt, orte_ ? OrtEntries(*orte_) : std::vector<std::string>());
  // Replacing the entries loses the combo's selection, so the inputs are loaded from the row
  // again.
  binder_->Load();
}

void TFrameAnschriftEdit::UpdateAnzahl() {
  if (!table_) return;
  std::string text = _("Anschrift %d von %d");
  // A row being inserted is counted on top and shown as the last. With 2 stored rows this gives "3
  // von 3", with only the previous button enabled; the first of 2 stored rows gives "1 von 2",
  // with only the next one enabled.
  const std::size_t n = table_->RecordCount() + (table_->State() == TState::Insert ? 1 : 0);
  const int nr = table_->State() == TState::Insert ? static_cast<int>(n) : table_->RecNo() + 1;
  // The first replacement removes the first %d, so the same search then finds the second. A
  // translation must keep both, number before total; with one missing, replace throws
  // std::out_of_range.
  text.replace(text.find("%d"), 2, std::to_string(nr));
  text.replace(text.find("%d"), 2, std::to_string(n));
  LabelAnzahl->setText(QStr(text));
  ButtonVorherige->setEnabled(nr > 1);
  ButtonNaechste->setEnabled(nr < static_cast<int>(n));
}

void TFrameAnschriftEdit::ShowMarks() {
  if (!table_) return;
  const bool row = table_->RecordCount() > 0 || table_->State() == TState::Insert;
  // Only the value "J" shows a mark. Otherwise an empty pixmap clears the one left from the
  // previous row.
  ImageRE->setPixmap(row && table_->AsString("RE_ANSCHRIFT") == "J" ? MarkIcon(0).pixmap(16, 16) : QPixmap());
  ImageLI->setPixmap(row && table_->AsString("LI_ANSCHRIFT") == "J" ? MarkIcon(1).pixmap(16, 16) : QPixmap());
}

void TFrameAnschriftEdit::Step(bool forward) {
  RunShowingErrors(this, [&] {
    // The order matters: the inputs go into the current row and the row is posted before the
    // cursor moves, or they would be lost or land in the next row. If either step throws, the
    // error is shown and the cursor stays.
    binder_->Commit();
    table_->Post();
    if (forward)
      table_->Next();
    else
      table_->Prior();
    if (OnScrolled) OnScrolled();
    UpdateAnzahl();
  });
}

void TFrameAnschriftEdit::Commit() { binder_->Commit(); }

// The action for the places is locked separately because it writes to the table past the binder.
// The buttons for moving between rows stay usable.
void TFrameAnschriftEdit::SetReadOnly(bool readOnly) {
  binder_->SetReadOnly(readOnly);
  A_Ort->setEnabled(!readOnly);
}

void TFrameAnschriftEdit::A_OrtExecute() {
  if (!dm_ || !SalesMasterdataUiSlots().AdrEditor.ShowOptionen) return;
  TUID key;
  // A cancelled page or an empty key leaves the row unchanged.
  if (SalesMasterdataUiSlots().AdrEditor.ShowOptionen(*dm_, kOptOrte, key) && !key.empty() && table_) {
    // SetValue needs a row open for writing. A row already being edited or inserted keeps its
    // state.
    if (table_->State() == TState::Browse) table_->Edit();
    table_->SetValue("LAND_PLZ_ORT", key.str());
  }
  // The places are read again even without a choice, since they may have been changed on the page.
  // This comes after the value is set, so that the load in FillOrte finds the new place among the
  // entries.
  if (ReopenOrte) ReopenOrte();
  FillOrte();
}

}  // namespace kelmoria
