/*
 * Backs an address field that pairs a type-ahead combo box with a button for the full selection
 * dialog. The combo shows the rows of the frame's own address module through a table model, and
 * the query runs at the first drop-down, at a Locate, or when a host calls OpenSuche. Row numbers
 * of combo, model and module table are the same, so each new query has to be followed by a model
 * reset. A changed combo index reaches the hosts as AdresseChanged.
 */
#include "UnitAdressSuche.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "Translation.h"
#include "UnitAdressauswahl.h"
#include "UnitDMAdr.h"
#include "UnitDMMain.h"
#include "UnitStandardLook.h"

#include <QSignalBlocker>
#include "QtText.h"

namespace kelmoria {

namespace {

// Text of the table's field, blanks of CHAR columns removed.
std::string Feld(const memtable::TRowRef& r, const char* field) {
  // Only blanks at the end go. Locate compares the ID read through here with a key, and padding
  // would make equal IDs differ.
  std::string s = r.AsString(field);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Non-empty parts, one per line.
QString Zeilen(std::initializer_list<std::string> parts) {
  QStringList out;
  for (const auto& p : parts)
    if (!p.empty()) out << Q(p);
  // "A", "" and "B" give two lines, not three with a gap.
  return out.join(QLatin1Char('\n'));
}

}  // namespace

TAdressSucheModel::TAdressSucheModel(TDMAdr& adr, QObject* parent) : QAbstractTableModel(parent), adr_(adr) {}

// A table that is not open counts as empty, so the combo can carry the model before the first
// query. Rows have no children, hence 0 for a valid parent.
int TAdressSucheModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !adr_.Adressen.Active() ? 0 : static_cast<int>(adr_.Adressen.RecordCount());
}

int TAdressSucheModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant TAdressSucheModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto r = adr_.Adressen.RowAt(static_cast<std::size_t>(index.row()));
  if (role == Qt::UserRole) return Q(Feld(r, "ID"));
  // An editable combo and its completer read their texts through EditRole, so it has to answer
  // like DisplayRole.
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case 0: return Q(Feld(r, "ADRESSNUMMER"));
    case 1: return Q(Feld(r, "MATCHCODE"));
    case 2: return Zeilen({Feld(r, "NAME1"), Feld(r, "NAME2"), Feld(r, "NAME3")});
    case 3: return Zeilen({Feld(r, "ANREDE"), Feld(r, "STRASSE"), Feld(r, "WOHNORT")});
    case 4: return Zeilen({Feld(r, "TELEFON1"), Feld(r, "FAX"), Feld(r, "E_MAIL1")});
  }
  return {};
}

QVariant TAdressSucheModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[] = {"Adressnummer", "Matchcode", "Name1~Name2~Name3", "Anschrift~Straße~Ort",
                                       "Telefon~Fax~E-Mail"};
  if (section < 0 || section > 4) return {};
  // The tilde is replaced after the translation, so a translated title has to keep it to stay on
  // several lines.
  return T(titles[section]).replace(QLatin1Char('~'), QLatin1Char('\n'));
}

void TAdressSucheModel::Reload() {
  // Loads nothing: the module's rows have changed already, and the reset makes the views read them
  // again.
  beginResetModel();
  endResetModel();
}

TFrameAdressSuche::TFrameAdressSuche(TDMMain& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameAdressSuche"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  DMAdr = std::make_unique<TDMAdr>(dm);
  DMAdr->ShowEvents = false;
  DMAdr->SetTransaction(nullptr);
  try {
    // A failing lookup of the form ID falls back to 0, so the field can be built all the same.
    DMAdr->FormularID = dm.Lookups().GetFormularID("TFrameAdressSuche");
  } catch (const std::exception&) {
    DMAdr->FormularID = 0;
  }
  Model = new TAdressSucheModel(*DMAdr, this);

  auto* lookup = new TLookupCombo(this);
  lookup->BeforeDropDown = [this] { EnsureOpen(); };
  wwDBLookupCombo1 = lookup;
  wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
  // Has to come before completer() and lineEdit() are used below: both are null while a combo is
  // not editable.
  wwDBLookupCombo1->setEditable(true);
  wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
  wwDBLookupCombo1->setModel(Model);
  wwDBLookupCombo1->setModelColumn(0);
  auto* view = new QTableView(wwDBLookupCombo1);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->hide();
  view->setWordWrap(true);
  view->setMinimumWidth(700);
  const QFontMetrics fm(font());
  const int widths[] = {20, 15, 25, 25, 15};
  // setView passes the combo's model to the view. Column widths set earlier would meet a header
  // without columns and be lost.
  wwDBLookupCombo1->setView(view);
  for (int c = 0; c < 5; ++c) view->setColumnWidth(c, widths[c] * fm.averageCharWidth());
  view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  wwDBLookupCombo1->setCurrentIndex(-1);
  wwDBLookupCombo1->completer()->setCompletionMode(QCompleter::PopupCompletion);
  wwDBLookupCombo1->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  wwDBLookupCombo1->setMinimumWidth(12 * fm.averageCharWidth());
  l->addWidget(wwDBLookupCombo1, 1);

  Button = new QToolButton(this);
  Button->setObjectName(QStringLiteral("Button"));
  Button->setText(QStringLiteral("..."));
  Button->setToolTip(T("Adressauswahl"));
  l->addWidget(Button);

  connect(Button, &QToolButton::clicked, this, [this] { ButtonClick(); });
  connect(wwDBLookupCombo1, &QComboBox::currentIndexChanged, this, [this] { emit AdresseChanged(); });
  connect(wwDBLookupCombo1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // an emptied field chooses no address
    if (wwDBLookupCombo1->currentText().trimmed().isEmpty() && wwDBLookupCombo1->currentIndex() >= 0)
      wwDBLookupCombo1->setCurrentIndex(-1);
  });
}

TFrameAdressSuche::~TFrameAdressSuche() {
  // the view goes before the module whose rows it shows
  delete wwDBLookupCombo1;
  DMAdr.reset();
}

// Builds an SQL fragment from the bit mask. 12 has bits 2 and 3 set and gives "and ( (ADR_TYP=2)
// or (ADR_TYP=3) )"; 0 gives an empty text, which means no restriction by type.
std::string TFrameAdressSuche::TypBedingung(int adrTypen) {
  std::string terms;
  for (int n = 0; n <= 3; ++n) {
    if (!(adrTypen & (1 << n))) continue;
    terms += terms.empty() ? " (ADR_TYP=" : " or (ADR_TYP=";
    terms += std::to_string(n) + ") ";
  }
  return terms.empty() ? std::string() : "and (" + terms + ")";
}

void TFrameAdressSuche::Reset() {
  typBedingung_.clear();
  setEnabled(true);
}

// Stores the mask and its condition without a query. Rows already open stay until OpenSuche is
// called.
void TFrameAdressSuche::SetAdrTypen(int adrTypen) {
  adrTypen_ = adrTypen;
  typBedingung_ = TypBedingung(adrTypen);
  setEnabled(true);
}

void TFrameAdressSuche::OpenSuche(const std::string& condition) {
  TAdrFilter f;
  // The condition is empty or itself starts with "and", because more "and" terms follow it
  // directly.
  f.Conditions = condition + " and (PROJ_ID is NULL) and (VORGANG_ID is NULL) and (GESPERRT=:GESPERRT)";
  f.Params = {{"GESPERRT", std::string("N")}};
  if (!DMAdr->Transaction()->Active()) DMAdr->Transaction()->Start();
  // The index drops to -1 during the reload; hosts must not take that for a choice of the user.
  const QSignalBlocker block(wwDBLookupCombo1);
  // The model reset clears the edit line, so text typed before the list opened is kept and put
  // back.
  const QString text = wwDBLookupCombo1->currentText();
  DMAdr->OpenQuery(f, "");
  DMAdr->FetchAll();
  Model->Reload();
  wwDBLookupCombo1->setCurrentIndex(-1);
  wwDBLookupCombo1->setEditText(text);
  open_ = true;
}

void TFrameAdressSuche::EnsureOpen() {
  if (!open_) OpenSuche(typBedingung_);
}

void TFrameAdressSuche::SetSuchtext(const QString& text) { wwDBLookupCombo1->setEditText(text); }

// Looks the ID up row by row, opening the list first if needed. An ID that is not among the rows
// selects the first row, an empty list selects none.
void TFrameAdressSuche::Locate(const std::string& adrID) {
  EnsureOpen();
  const TUID key(adrID);
  int row = Model->rowCount() > 0 ? 0 : -1;
  for (int r = 0; r < Model->rowCount(); ++r)
    if (Model->index(r, 0).data(Qt::UserRole).toString().toStdString() == key.str()) {
      row = r;
      break;
    }
  wwDBLookupCombo1->setCurrentIndex(row);
  if (row >= 0) DMAdr->Adressen.MoveTo(static_cast<std::size_t>(row));
}

TUID TFrameAdressSuche::GetAdrID() const {
  const int row = wwDBLookupCombo1->currentIndex();
  // The index can stay on a row while the user types on. With row "10023" chosen and "1002" in the
  // field, the answer is an empty ID.
  if (row < 0 || wwDBLookupCombo1->currentText() != Model->index(row, 0).data().toString()) return {};
  return TUID(Model->index(row, 0).data(Qt::UserRole).toString().toStdString());
}

void TFrameAdressSuche::Clear() {
  wwDBLookupCombo1->setCurrentIndex(-1);
  // Needed besides the index: with the index at -1 already, the line above changes nothing and
  // typed text would remain.
  wwDBLookupCombo1->setEditText(QString());
}

void TFrameAdressSuche::ButtonClick() {
  TFormAdressauswahl f(dm_, this);
  f.MitStammadressen = true;
  f.MitProjektadressen = false;
  f.MitVorgangsadressen = false;
  f.AdrTypen = adrTypen_;
  if (f.exec() == QDialog::Accepted && !f.AdrID.empty()) Locate(f.AdrID);
}

void TLookupCombo::showPopup() {
  // Runs before the base call because Qt opens no popup for a combo without rows.
  if (BeforeDropDown) BeforeDropDown();
  QComboBox::showPopup();
}

}  // namespace kelmoria
