/*
 * Lists the postal rows of a TDMAdr in a grid: two mark icons, then five text columns that show
 * two fields each. Text cells are changed in place through a delegate, while the tool bar and the
 * double click run module operations or the postal dialog. Both ways work on the module's
 * Anschriften table and call AnschriftScrolled once they have succeeded. SetAdr has to supply the
 * module first; until then the actions are disabled and no cell opens an editor. The frame does
 * not own the module, but it does own the model that reads its rows.
 */
#include "UnitFrameAnschriftenUebersicht.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitAnschriftEdit.h"
#include "UnitDMAdr.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"

namespace kelmoria {

using memtable::TState;

namespace {
// Gives the icon for a row whose field holds "J". Any other value, or a picture index past the end
// of the image list, gives an empty QVariant and so an empty cell.
QVariant Mark(const memtable::TRowRef& r, const char* field, int picture) {
  const auto& list = SalesImages().ImageListRE_LI_Anschrift;
  if (r.AsString(field) != "J" || picture >= list.Count()) return {};
  return QIcon(QPixmap::fromImage(list.Image(picture)));
}

// The two fields of each text column (from the third on), with the label
// a refusal names.
struct TZellFeld {
  // Also the object name of the control in the cell editor, by which the delegate finds it again.
  const char* field;
  // Kept with its colon as the translation key; Schreiben cuts the colon off after translating.
  const char* label;
};
constexpr int kErsteTextSpalte = 2;
// The order must match the text columns that SetAdr builds, because a cell finds its fields by
// position alone.
constexpr std::array<std::array<TZellFeld, 2>, 5> kZellen = {{
    {{{"ANREDE", "Anrede:"}, {"TITEL", "Titel:"}}},
    {{{"NAME1", "Name 1:"}, {"NAME2", "Name 2:"}}},
    {{{"STRASSE", "Straße:"}, {"LAND_PLZ_ORT", "Ort:"}}},
    {{{"TELEFON1", "Telefon 1:"}, {"FAX", "Fax:"}}},
    {{{"E_MAIL1", "E-Mail 1:"}, {"E_MAIL2", "E-Mail 2:"}}},
}};

// Maps a grid column to its two fields: column 4 gives index 2, which is STRASSE and LAND_PLZ_ORT.
// Columns 0 and 1 (the marks) and anything from 7 on give nullptr, which callers take as "not
// editable".
const std::array<TZellFeld, 2>* Zelle(int column) {
  const int i = column - kErsteTextSpalte;
  return i >= 0 && i < int(kZellen.size()) ? &kZellen[std::size_t(i)] : nullptr;
}

// An editable combo gives the typed text, so values outside its list are accepted. A fixed combo
// gives the data of the chosen entry, and an empty string when nothing is chosen. A null widget
// also gives an empty string.
QString Wert(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  auto* c = qobject_cast<QComboBox*>(w);
  if (!c) return {};
  return c->isEditable() ? c->currentText() : c->currentData().toString();
}

// The small inspector in a cell of the overview: two controls, one below
// the other, written to the postal row together when the cell is left.
class TAnschriftZellen : public QStyledItemDelegate {
 public:
  // The module comes through a function and not as a pointer, because SetAdr can exchange or clear
  // it while the delegate lives on.
  TAnschriftZellen(QWidget* frame, TDMMain* dm, std::function<TDMAdr*()> adr)
      : QStyledItemDelegate(frame), frame_(frame), dm_(dm), adr_(std::move(adr)) {}

  // Builds the two controls for a cell but leaves them without values; setEditorData fills them.
  // Returning nullptr keeps the view from opening an editor, which happens for the mark columns
  // and without a module.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const auto* zelle = Zelle(index.column());
    TDMAdr* adr = adr_();
    if (!zelle || !adr) return nullptr;
    auto* box = new QWidget(parent);
    // Without its own background the text painted in the cell would show through around the
    // controls.
    box->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QComboBox* anrede = nullptr;
    QComboBox* titel = nullptr;
    for (const TZellFeld& f : *zelle) {
      const std::string field = f.field;
      QWidget* w = nullptr;
      if (field == "ANREDE" || field == "TITEL") {
        auto* c = new QComboBox(box);
        c->setEditable(true);
        (field == "ANREDE" ? anrede : titel) = c;
        w = c;
      } else if (field == "LAND_PLZ_ORT") {
        // Stays non-editable, so the place can only be picked from the list and Wert returns the
        // entry's data instead of its text.
        auto* c = new QComboBox(box);
        FillComboEntries(c, OrtEntries(adr->Orte));
        w = c;
      } else {
        auto* e = new QLineEdit(box);
        e->setFrame(false);
        w = e;
      }
      w->setObjectName(QString::fromLatin1(f.field));
      layout->addWidget(w);
    }
    // Has to wait until the loop is done, since both combos are filled in one call.
    if (anrede && titel) FillAnredeTitel(dm_, anrede, titel);
    return box;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const auto* zelle = Zelle(index.column());
    TDMAdr* adr = adr_();
    // A row of -1 becomes a huge number in the cast and is turned away by the same test as a row
    // past the end.
    if (!zelle || !adr || std::size_t(index.row()) >= adr->Anschriften.RecordCount()) return;
    const auto row = adr->Anschriften.RowAt(std::size_t(index.row()));
    for (const TZellFeld& f : *zelle) {
      QWidget* w = editor->findChild<QWidget*>(QString::fromLatin1(f.field));
      const QString v = QStr(row.AsString(f.field));
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(v);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // The editable combos take the text even if their list lacks it. The place combo is
        // matched by the stored value; findData gives -1 for one it does not know, which leaves
        // nothing selected.
        if (c->isEditable())
          c->setEditText(v);
        else
          c->setCurrentIndex(c->findData(v));
      }
    }
  }

  // Leaves the passed model alone and writes to the table behind it. Both values are read before
  // the first write, so the write does not depend on the editor any more.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const auto* zelle = Zelle(index.column());
    if (!zelle) return;
    std::vector<std::pair<const TZellFeld*, QString>> werte;
    for (const TZellFeld& f : *zelle)
      werte.emplace_back(&f, Wert(editor->findChild<QWidget*>(QString::fromLatin1(f.field))));
    Schreiben(index.row(), werte);
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The whole cell is used, since two controls have to share its height.
    editor->setGeometry(option.rect);
  }

 private:
  // Both values in one edit of the row; a refusal is shown and the row
  // keeps what it had.
  void Schreiben(int row, const std::vector<std::pair<const TZellFeld*, QString>>& werte) const {
    TDMAdr* adr = adr_();
    if (!adr || adr->NurLesen()) return;
    auto& t = adr->Anschriften;
    if (row < 0 || std::size_t(row) >= t.RecordCount()) return;
    // Leaving a cell without a change must not put the row into edit, so both values are compared
    // with the row first.
    bool geaendert = false;
    const auto r = t.RowAt(std::size_t(row));
    for (const auto& [f, v] : werte) geaendert = geaendert || QStr(r.AsString(f->field)) != v;
    if (!geaendert) return;
    RunShowingErrors(frame_, [&] {
      // Finishes an edit still pending on the current row before the cursor moves. The cell's row
      // need not be the current one, so MoveTo must come before Edit.
      t.Post();
      t.MoveTo(std::size_t(row));
      t.Edit();
      try {
        for (const auto& [f, v] : werte) {
          try {
            t.SetValue(f->field, v.toStdString());
          } catch (const memtable::EMemTableError&) {
            std::string label = _(f->label);
            // "Name 1:" becomes "Name 1", which fits into the message.
            if (!label.empty() && label.back() == ':') label.pop_back();
            throw std::runtime_error(TextZuLang(t, f->field, label));
          }
        }
        t.Post();
      } catch (...) {
        // Drops both values, also a first one that was accepted before the second was refused. The
        // rethrow takes the message to RunShowingErrors and skips AnschriftScrolled.
        t.Cancel();
        throw;
      }
      adr->AnschriftScrolled();
    });
  }

  QWidget* frame_;
  TDMMain* dm_;
  std::function<TDMAdr*()> adr_;
};
}  // namespace

TFrameAnschriftUebersicht::TFrameAnschriftUebersicht(QWidget* parent, TDMMain* dm) : QWidget(parent), dm_(dm) {
  setObjectName("FrameAnschriftUebersicht");
  const TAdrGridGroup g = AdrGridGroup(this, "Anschriften zur Adresse ", false);
  ToolBar = g.ToolBar;
  Grid = g.Grid;
  auto action = [&](const char* name, const char* caption, const char* hint, const char* icon) {
    QAction* a = AdrAction(this, name, caption, hint, icon);
    ToolBar->addAction(a);
    return a;
  };
  A_AddAdresse = action("A_AddAdresse", "neue Anschrift hinzufügen", "Neue Anschrift hinzufügen", "list-add");
  A_EditAnschrift = action("A_EditAnschrift", "Anschrift bearbeiten", "Anschrift bearbeiten", "document-edit");
  A_Dupl = action("A_Dupl", "Anschrift duplizieren", "Anschrift duplizieren", "edit-copy");
  ToolBar->addSeparator();
  A_AnschriftLoeschen = action("A_AnschriftLoeschen", "Anschrift löschen", "Anschrift löschen", "list-remove");
  ToolBar->addSeparator();
  A_ZuRE = action("A_ZuRE", "zur Rechnungsanschrift", "Adresse zur Rechnungsanschrift machen", "document-export");
  A_ZuLI = action("A_ZuLI", "zur Lieferanschrift", "Adresse zur Lieferanschrift machen.", "mail-send");

  // The second argument tells Run whether the operation may leave a row open that the dialog has
  // to finish.
  connect(A_AddAdresse, &QAction::triggered, this, [this] { Run(&TDMAdr::AddAnschrift, true); });
  connect(A_EditAnschrift, &QAction::triggered, this, [this] { EditAnschrift(); });
  connect(A_Dupl, &QAction::triggered, this, [this] { Run(&TDMAdr::DuplicateAnschrift, true); });
  connect(A_AnschriftLoeschen, &QAction::triggered, this, [this] { Run(&TDMAdr::DeleteAnschrift, false); });
  connect(A_ZuRE, &QAction::triggered, this, [this] { Run(&TDMAdr::SetRechnungsanschrift, false); });
  connect(A_ZuLI, &QAction::triggered, this, [this] { Run(&TDMAdr::SetLieferanschrift, false); });
  connect(Grid, &QTableView::doubleClicked, this, [this] { EditAnschrift(); });
  // the text cells edit in place; a double click opens the row's dialog
  Grid->setItemDelegate(new TAnschriftZellen(this, dm_, [this] { return adr_; }));
  // DoubleClicked is left out on purpose: with it a double click would open the cell editor as
  // well as the dialog.
  Grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  UpdateActions();
}

TFrameAnschriftUebersicht::~TFrameAnschriftUebersicht() {
  // The model listens to the module's rows: it goes before the module may.
  delete model_;
  adr_ = nullptr;
}

// Replaces the model along with the module, as the model is bound to the rows of one module. Null
// is allowed and leaves the grid empty and the actions disabled.
void TFrameAnschriftUebersicht::SetAdr(TDMAdr* adr) {
  adr_ = adr;
  delete model_;
  model_ = nullptr;
  if (!adr_) return UpdateActions();
  // Turns the place ID stored in LAND_PLZ_ORT into the PLZ_ORT text by searching the places from
  // the start. An ID that is not found shows as empty. The captured adr stays the right one
  // because the next SetAdr deletes this model first.
  auto ortText = [adr](const memtable::TRowRef& r, const std::string& field) -> QString {
    if (field != "LAND_PLZ_ORT") return QStr(r.AsString(field));
    for (std::size_t i = 0; i < adr->Orte.RecordCount(); ++i)
      if (adr->Orte.RowAt(i).AsString("ID") == r.AsString(field)) return QStr(adr->Orte.RowAt(i).AsString("PLZ_ORT"));
    return {};
  };
  // Two mark columns, then the text columns in the order of kZellen; a column moved here has to
  // move there too, or cells would edit other fields than they show.
  model_ = new TMemTableLinesModel(
      adr_->Anschriften,
      {{"", {}, [](const memtable::TRowRef& r) { return Mark(r, "RE_ANSCHRIFT", 0); }, {}},
       {"", {}, [](const memtable::TRowRef& r) { return Mark(r, "LI_ANSCHRIFT", 1); }, {}},
       {QStr(_("Anrede~Titel")), {"ANREDE", "TITEL"}, {}, {}},
       {QStr(_("Name~")), {"NAME1", "NAME2"}, {}, {}},
       {QStr(_("Anschrift~")), {"STRASSE", "LAND_PLZ_ORT"}, {}, ortText},
       {QStr(_("Telefon~Fax")), {"TELEFON1", "FAX"}, {}, {}},
       {QStr(_("E-Mail~")), {"E_MAIL1", "E_MAIL2"}, {}, {}}},
      this);
  // Evaluated when the grid asks, so a change of NurLesen takes effect without a new model.
  model_->Editable = [this](const QModelIndex& i) { return adr_ && !adr_->NurLesen() && Zelle(i.column()); };
  Grid->setModel(model_);
  SetGridLayout(Grid, {26, 26, 110, 190, 190, 130}, 2);
  LinkCursor(Grid, &adr_->Anschriften, [this] { adr_->AnschriftScrolled(); });
  // A reset can bring the first row or take the last one, which decides whether the row actions
  // make sense.
  connect(model_, &QAbstractItemModel::modelReset, this, &TFrameAnschriftUebersicht::UpdateActions);
  UpdateActions();
}

// Works in two steps: adding and editing need an open, writable table, the other actions also need
// a row. Editing stays enabled on an empty table because EditAnschrift then appends a row.
void TFrameAnschriftUebersicht::UpdateActions() {
  const bool on = adr_ && adr_->Anschriften.Active() && !adr_->NurLesen();
  const bool row = on && adr_->Anschriften.RecordCount() > 0;
  A_AddAdresse->setEnabled(on);
  A_EditAnschrift->setEnabled(on);
  for (QAction* a : {A_Dupl, A_AnschriftLoeschen, A_ZuRE, A_ZuLI}) a->setEnabled(row);
}

void TFrameAnschriftUebersicht::Run(void (TDMAdr::*operation)(), bool dialog) {
  if (!adr_) return;
  // Called through std::invoke: with the sanitizers GCC checks the closure
  // of a member-pointer call as if it were the frame (the vptr check
  // aborts) and warns on the call.
  RunShowingErrors(this, [this, operation, dialog] {
    std::invoke(operation, *adr_);
    // An operation that has already completed leaves the table in Browse, and then there is
    // nothing for the dialog to finish.
    if (dialog && adr_->Anschriften.State() != TState::Browse)
      EditAnschriftDialog(this, dm_, adr_->Anschriften, adr_->Orte, [this] { adr_->OpenOrte(); });
    adr_->AnschriftScrolled();
  });
}

// Checks NurLesen itself because the double click arrives here without passing the action and its
// enabled state.
void TFrameAnschriftUebersicht::EditAnschrift() {
  if (!adr_ || adr_->NurLesen()) return;
  RunShowingErrors(this, [&] {
    auto& t = adr_->Anschriften;
    t.Post();
    if (t.RecordCount() == 0) {
      t.Append();
      // A new row starts with both marks off, as "N" and not as null.
      t.SetValue("LI_ANSCHRIFT", std::string("N"));
      t.SetValue("RE_ANSCHRIFT", std::string("N"));
    } else {
      t.Edit();
    }
    EditAnschriftDialog(this, dm_, t, adr_->Orte, [this] { adr_->OpenOrte(); });
    adr_->AnschriftScrolled();
  });
}

}  // namespace kelmoria
