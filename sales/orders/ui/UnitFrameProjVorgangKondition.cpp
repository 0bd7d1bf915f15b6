/*
 * Edits the purchasing conditions per supplier: a grid picks the supplier, and the editors beside
 * it show and change that supplier's row in the module's dataset CDSKondition. The dataset tells
 * the frame about changes and DataChange() fills the editors; user input goes the other way
 * through EditorChanged(). The flag updating_ keeps these two directions from triggering each
 * other. SetKondition() has to bind a module before anything can be edited, and Detach() undoes
 * the binding. The dialog wraps the frame and settles in done() whether changes are saved or
 * dropped.
 */
#include "UnitFrameProjVorgangKondition.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "MemTableModel.h"
#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitDMVorgangKondition.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {
}  // namespace

// After the message the editors are filled again from the dataset, so refused input disappears
// from the screen. The stack of f is unwound before the handler runs, so the reset object in
// EditorChanged() has already cleared updating_ and DataChange() is not skipped.
template <class F>
void TFrameProjVorgangKondition::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Ask(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
    DataChange();
  }
}

TFrameProjVorgangKondition::TFrameProjVorgangKondition(QWidget* parent) : QWidget(parent) {
  // Ask is a public member, so the owner of the frame can put another function in place of the
  // message box. The dialog below uses it for its own questions too.
  Ask = [this](const QString& t, TMsgDlgType type, TMsgDlgButtons b) { return MessageDlg(t, type, b, this); };
  auto* outer = new QVBoxLayout(this);
  GroupBox = new QGroupBox(T("Lieferantenkonditionen"), this);
  outer->addWidget(GroupBox);
  auto* g = new QVBoxLayout(GroupBox);

  A_Add = new QAction(T("Lieferant hinzufügen"), this);
  A_Add->setObjectName(QStringLiteral("A_Add"));
  A_Edit = new QAction(T("Lieferant bearbeiten"), this);
  A_Delete = new QAction(T("Lieferant löschen"), this);
  A_Kalk = new QAction(T("Kalkulieren"), this);
  A_Add->setIcon(QIcon::fromTheme("list-add"));
  A_Edit->setIcon(QIcon::fromTheme("document-edit"));
  A_Delete->setIcon(QIcon::fromTheme("list-remove"));
  A_Kalk->setIcon(QIcon::fromTheme("accessories-calculator"));
  A_Add->setToolTip(A_Add->text());
  A_Edit->setToolTip(A_Edit->text());
  A_Delete->setToolTip(A_Delete->text());
  A_Kalk->setToolTip(T("Schreibt die eingegebenen Rabatte in alle Artikel des jeweiligen Herstellers. "));
  auto* bar = new QToolBar(GroupBox);
  bar->addAction(A_Add);
  bar->addAction(A_Edit);
  bar->addSeparator();
  bar->addAction(A_Delete);
  bar->addSeparator();
  bar->addAction(A_Kalk);
  g->addWidget(bar);

  auto* row = new QHBoxLayout;
  g->addLayout(row);
  wwDBGrid1 = new QTableView(GroupBox);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->verticalHeader()->hide();
  wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  wwDBGrid1->setMinimumWidth(280);
  row->addWidget(wwDBGrid1, 2);
  // The context menu holds the same QAction objects as the toolbar, so enabling or hiding an
  // action takes effect in both.
  auto* menu = new QMenu(this);
  menu->addAction(A_Add);
  menu->addAction(A_Edit);
  menu->addSeparator();
  menu->addAction(A_Delete);
  menu->addSeparator();
  menu->addAction(A_Kalk);
  // A scroll area reports the position in viewport coordinates, so it is mapped through the
  // viewport and not through the table itself.
  connect(wwDBGrid1, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(wwDBGrid1->viewport()->mapToGlobal(p)); });

  auto* form = new QFormLayout;
  row->addLayout(form, 3);
  auto label = [&](const char* text, QWidget* w) {
    auto* l = new QLabel(T(text), GroupBox);
    l->setProperty("tag", 9999);
    form->addRow(l, w);
  };
  // Creates a percentage editor and enters it in spins_ together with its field name.
  // DataChange(), EditorChanged() and the enabling code work through that list, so an editor
  // missing from it would be neither filled nor stored. Only the pointer to the name is kept,
  // which is fine for string literals.
  auto spin = [&](const char* field, bool limit) {
    auto* s = new QDoubleSpinBox(GroupBox);
    s->setDecimals(2);
    s->setSingleStep(0.5);
    // With limit the editor takes 0 to 100. Without it negative values are possible as well, which
    // only PROZ_VK uses.
    s->setRange(limit ? 0.0 : -99999999999.0, limit ? 100.0 : 99999999999.0);
    spins_.emplace_back(s, field);
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, s] { EditorChanged(s); });
    return s;
  };
  wwDBComboBoxKalkArt = new QComboBox(GroupBox);
  auto* kalkArt = new TChoiceModel(wwDBComboBoxKalkArt);
  FillKalkArtCombo(kalkArt);
  wwDBComboBoxKalkArt->setModel(kalkArt);
  wwDBComboBoxAufschlag = new QComboBox(GroupBox);
  auto* basis = new TChoiceModel(wwDBComboBoxAufschlag);
  FillAufschlagbasisCombo(basis, "L");
  wwDBComboBoxAufschlag->setModel(basis);
  // QComboBox::activated fires on a choice by the user and not on setCurrentIndex(). The
  // valueChanged signal of the spin boxes also fires on setValue(), which is why they depend on
  // updating_.
  connect(wwDBComboBoxKalkArt, &QComboBox::activated, this, [this] { EditorChanged(wwDBComboBoxKalkArt); });
  connect(wwDBComboBoxAufschlag, &QComboBox::activated, this, [this] { EditorChanged(wwDBComboBoxAufschlag); });

  wwDBSpinEdit7 = spin("PROZ_VK", false);
  wwDBSpinEdit4 = spin("PROZ_EK", true);
  wwDBSpinEdit1 = spin("PROZ_LIEFER", true);
  wwDBSpinEdit5 = spin("PROZ_AUFPREIS", true);
  wwDBSpinEdit3 = spin("PROZ_MONTAGE", true);
  wwDBSpinEdit6 = spin("PROZ_AUFSCHLAG", true);
  wwDBSpinEdit2 = spin("PROZ_VERTRAGEN", true);
  label("Kalkulationsart:", wwDBComboBoxKalkArt);
  label("VK Rabatt [%]:", wwDBSpinEdit7);
  label("Preisbasis für Aufschläge:", wwDBComboBoxAufschlag);
  label("Einkaufsrabatt in Prozent auf Listenpreis bei Listenpreiskalkulationsart:", wwDBSpinEdit4);
  label("Anlieferungsaufschlag [%]:", wwDBSpinEdit1);
  label("Prozentualer Aufschlag auf EK bei Aufschlagskalkulation:", wwDBSpinEdit5);
  label("Montageaufschlag [%]:", wwDBSpinEdit3);
  label("Aufschlag auf Listenpreis in Prozent bei Listenpreiskalkulationsart:", wwDBSpinEdit6);
  label("Vertragsaufschlag [%]:", wwDBSpinEdit2);

  auto* hinweis = new QLabel(
      T("Diese Einkaufskonditionen sind Voreinstellungen für Artikel, die aus dem Artivon in einen Vorgang eingefügt "
        "werden. Diese Konditionen werden NICHT in Artikel aus den Stammdaten geschrieben."),
      GroupBox);
  hinweis->setWordWrap(true);
  QFont f = hinweis->font();
  f.setBold(true);
  hinweis->setFont(f);
  g->addWidget(hinweis);

  // Adding needs no current row, so this action can be enabled while no module is bound; hence the
  // test for null.
  connect(A_Add, &QAction::triggered, this, [this] { Guarded([this] { if (kondition_) kondition_->AddLieferant(); }); });
  connect(A_Edit, &QAction::triggered, this,
          [this] { Guarded([this] { if (kondition_) kondition_->EditLieferant(); }); });
  connect(A_Delete, &QAction::triggered, this,
          [this] { Guarded([this] { if (kondition_) kondition_->DeleteLieferant(); }); });
  connect(A_Kalk, &QAction::triggered, this, [this] { Kalkulieren(); });

  // every editor and action passes through the setter once
  SetNurLesen(false);
  ApplyStandardLook(this);
  UpdateEnabling();
}

// Only lets go of the module: refreshing the editors here would reach, through
// their signals, a window that is itself being destroyed around the frame.
TFrameProjVorgangKondition::~TFrameProjVorgangKondition() { Detach(); }

// A null module is refused before the old one is released, so the frame then keeps its former
// binding. The module is not owned and has to live until it is released, because Detach() still
// calls it.
void TFrameProjVorgangKondition::SetKondition(TDMPVKondition* kondition) {
  if (!kondition) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
  ReleaseKondition();
  kondition_ = kondition;
  kondition_->CDSKondition.AddListener(this, [this] { DataChange(); });
  model_ = new memtable::TMemTableModel(kondition_->CDSKondition, {"ADRESSNUMMER", "ANSCHRIFT"}, this);
  model_->SetReadOnly(true);
  model_->SetTitle(0, T("Adressenummer"));
  model_->SetTitle(1, T("Lieferant"));
  wwDBGrid1->setModel(model_);
  const int ch = wwDBGrid1->fontMetrics().averageCharWidth();
  wwDBGrid1->setColumnWidth(0, 10 * ch + 12);
  wwDBGrid1->setColumnWidth(1, 25 * ch + 12);
  // The first column becomes at least as wide as its title needs, so the titles have to be set
  // before. With characters 7 pixels wide the base width is 10 * 7 + 12 = 82.
  wwDBGrid1->setColumnWidth(0, std::max(10 * ch + 12, wwDBGrid1->horizontalHeader()->sectionSizeHint(0)));
  // setModel() creates a new selection model, so this connection has to be made after it and again
  // for each module.
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& cur) {
            if (!kondition_ || updating_ || !cur.isValid()) return;
            Guarded([&] {
              auto& t = kondition_->CDSKondition;
              // A pending edit is posted before the dataset moves on. If Post() throws, MoveTo()
              // is skipped and the refresh in Guarded() sets the grid back to the row where the
              // dataset still stands.
              if (t.State() != memtable::TState::Browse) t.Post();
              t.MoveTo(static_cast<std::size_t>(cur.row()));
            });
          });
  const bool projekt = kondition_->IstProjekt();
  A_Kalk->setVisible(!projekt);
  GroupBox->setTitle(projekt ? T("Lieferantenkonditionen für das aktuelle Projekt")
                             : T("Lieferantenkonditionen für den aktuellen Vorgang"));
  DataChange();
}

void TFrameProjVorgangKondition::ReleaseKondition() {
  if (!kondition_) return;
  Detach();
  DataChange();
}

// The listener goes first, so the dataset no longer calls into the frame while the grid loses its
// model. A second call does nothing, which lets the destructor run after ReleaseKondition().
void TFrameProjVorgangKondition::Detach() {
  if (!kondition_) return;
  kondition_->CDSKondition.RemoveListener(this);
  wwDBGrid1->setModel(nullptr);
  delete model_;
  model_ = nullptr;
  kondition_ = nullptr;
}

void TFrameProjVorgangKondition::SetNurLesen(bool value) {
  // nurLesen_ starts as true in the class, so the call with false in the constructor gets past
  // this test and sets up the controls.
  if (value == nurLesen_) return;
  nurLesen_ = value;
  for (auto& [s, f] : spins_) s->setReadOnly(value);
  // A combo box has no read-only mode and is disabled instead. The enabling here is only coarse;
  // UpdateEnabling() takes it back where no supplier row exists.
  wwDBComboBoxKalkArt->setEnabled(!value);
  wwDBComboBoxAufschlag->setEnabled(!value);
  for (QAction* a : {A_Add, A_Edit, A_Delete, A_Kalk}) a->setEnabled(!value);
  UpdateEnabling();
}

bool TFrameProjVorgangKondition::IsModified() const { return kondition_ && kondition_->IsModified(); }

void TFrameProjVorgangKondition::PostPending() {
  // Leaving a spin box makes it interpret text that is still being typed, and that reaches the
  // dataset through EditorChanged() before its state is tested below. Errors from Post() go to the
  // caller.
  if (wwDBGrid1->isVisible()) wwDBGrid1->setFocus();
  if (!kondition_) return;
  auto& t = kondition_->CDSKondition;
  if (t.Active() && t.State() != memtable::TState::Browse) t.Post();
}

void TFrameProjVorgangKondition::DataChange() {
  // While EditorChanged() writes, the dataset's notification ends here, so the editor in use is
  // not overwritten during typing.
  if (updating_) return;
  updating_ = true;
  const bool row = kondition_ && !kondition_->GetID().empty();
  if (row) {
    auto& t = kondition_->CDSKondition;
    for (auto& [s, f] : spins_) s->setValue(t.AsFloat(f));
    auto* ka = static_cast<TChoiceModel*>(wwDBComboBoxKalkArt->model());
    wwDBComboBoxKalkArt->setCurrentIndex(ka->FindValue(QString::fromStdString(t.AsString("KALKART"))));
    auto* ab = static_cast<TChoiceModel*>(wwDBComboBoxAufschlag->model());
    wwDBComboBoxAufschlag->setCurrentIndex(ab->FindValue(QString::fromStdString(t.AsString("AUFSCHLAGBASIS"))));
    // The grid follows the dataset only if they differ. The selection model is missing until
    // SetKondition() has given the grid its model.
    if (wwDBGrid1->selectionModel() && t.RecNo() >= 0 && wwDBGrid1->currentIndex().row() != t.RecNo())
      wwDBGrid1->setCurrentIndex(model_->index(t.RecNo(), 0));
  } else {
    for (auto& [s, f] : spins_) s->setValue(0);
    wwDBComboBoxKalkArt->setCurrentIndex(-1);
    wwDBComboBoxAufschlag->setCurrentIndex(-1);
  }
  updating_ = false;
  UpdateEnabling();
}

void TFrameProjVorgangKondition::UpdateEnabling() {
  const bool row = kondition_ && !kondition_->GetID().empty();
  // Spin boxes stay enabled in read-only mode, since setReadOnly() already blocks input there.
  // Without a row they are disabled as well.
  for (auto& [s, f] : spins_) s->setEnabled(row);
  wwDBComboBoxKalkArt->setEnabled(row && !nurLesen_);
  wwDBComboBoxAufschlag->setEnabled(row && !nurLesen_);
  // the supplier choice and the address editor are other parts' windows
  A_Add->setEnabled(!nurLesen_ && bool(SalesOrdersSlots().LieferantAuswahl));
  A_Delete->setEnabled(row && !nurLesen_);
  A_Edit->setEnabled(row && !nurLesen_ && bool(SalesOrdersSlots().AdresseBearbeiten));
  A_Kalk->setEnabled(row && !nurLesen_);
}

void TFrameProjVorgangKondition::EditorChanged(QWidget* editor) {
  if (updating_ || !kondition_ || nurLesen_ || kondition_->GetID().empty()) return;
  Guarded([&] {
    auto& t = kondition_->CDSKondition;
    updating_ = true;
    // Clears updating_ on each way out, including the return for combo boxes and an exception. If
    // the flag stayed set, no later change would reach the editors or the dataset.
    struct TReset {
      bool& b;
      ~TReset() { b = false; }
    } reset{updating_};
    // The first change opens the edit; further changes join it until PostPending() or a change of
    // row posts them together.
    if (t.State() == memtable::TState::Browse) t.Edit();
    if (editor == wwDBComboBoxKalkArt || editor == wwDBComboBoxAufschlag) {
      auto* c = static_cast<QComboBox*>(editor);
      auto* m = static_cast<TChoiceModel*>(c->model());
      t.SetValue(editor == wwDBComboBoxKalkArt ? "KALKART" : "AUFSCHLAGBASIS",
                 m->Value(c->currentIndex()).toStdString());
      return;
    }
    for (auto& [s, f] : spins_)
      if (s == editor) {
        // The check comes before the write, so a refused percentage does not reach the dataset.
        TDMPVKondition::CheckProzent(f, s->value());
        t.SetValue(f, s->value());
      }
  });
}

void TFrameProjVorgangKondition::Kalkulieren() {
  // The cast gives null both without a module and for a module of another kind, such as a
  // project's; then nothing is calculated.
  auto* vk = dynamic_cast<TDMVorgangKondition*>(kondition_);
  if (!vk) return;
  TWaitCursorGuard wait;
  try {
    vk->Kalkulieren();
  } catch (const std::exception& e) {
    Ask(T("Fehler bei Kalkulation. ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
  }
}

// ---- dialog

TFormProjVorgangKonditionen::TFormProjVorgangKonditionen(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Konditionen"));
  auto* l = new QVBoxLayout(this);
  Frame = new TFrameProjVorgangKondition(this);
  l->addWidget(Frame);
  auto* buttons = new QHBoxLayout;
  l->addLayout(buttons);
  BtnKalk = new QPushButton(Frame->A_Kalk->text(), this);
  BtnKalk->setToolTip(Frame->A_Kalk->toolTip());
  BtnKalk->setIcon(Frame->A_Kalk->icon());
  connect(BtnKalk, &QPushButton::clicked, Frame->A_Kalk, &QAction::trigger);
  // The button copies enabling and visibility from the action, so the rules stay in the frame
  // alone.
  connect(Frame->A_Kalk, &QAction::changed, BtnKalk, [this] {
    BtnKalk->setEnabled(Frame->A_Kalk->isEnabled());
    BtnKalk->setVisible(Frame->A_Kalk->isVisible());
  });
  BtnOK = new QPushButton(QIcon::fromTheme("dialog-ok"), T("OK"), this);
  BtnOK->setDefault(true);
  BtnAbbrechen = new QPushButton(QIcon::fromTheme("dialog-cancel"), T("Abbrechen"), this);
  buttons->addWidget(BtnKalk);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnAbbrechen);
  // If posting fails, the dialog stays open with entschieden_ still false, so a later close asks
  // about the changes.
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    try {
      Frame->PostPending();
      if (kondition_) kondition_->Post(true);
    } catch (const std::exception& e) {
      Frame->Ask(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
      return;
    }
    entschieden_ = true;
    done(mrOk);
  });
  connect(BtnAbbrechen, &QPushButton::clicked, this, [this] {
    if (kondition_) kondition_->Post(false);
    entschieden_ = true;
    done(mrAbort);
  });
}

void TFormProjVorgangKonditionen::SetKondition(TDMVorgangKondition* kondition, bool nurLesen) {
  // The frame refuses a null module by throwing, and the dialog then keeps its old pointer.
  Frame->SetKondition(kondition);
  kondition_ = kondition;
  Frame->SetNurLesen(nurLesen);
  // The frame disabled the action in its constructor, before the button listened for changes, so
  // the state is copied once here.
  BtnKalk->setEnabled(Frame->A_Kalk->isEnabled());
}

// Esc and the window's close button also end here through reject(). Pending input is posted first
// so that IsModified() counts it. The result is then set to what the OK or cancel button would
// have returned.
void TFormProjVorgangKonditionen::done(int result) {
  if (!entschieden_) {
    try {
      Frame->PostPending();
    } catch (const std::exception& e) {
      Frame->Ask(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
      return;
    }
    if (Frame->IsModified()) {
      const int a = Frame->Ask(T("Möchten Sie die Änderungen speichern?"), TMsgDlgType::mtConfirmation,
                               mbYes | mbNo | mbAbort);
      if (a == mrYes) {
        try {
          kondition_->Post(true);
        } catch (const std::exception& e) {
          Frame->Ask(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
          return;
        }
        result = mrOk;
      } else if (a == mrNo) {
        kondition_->Post(false);
        result = mrAbort;
      } else {
        return;  // Abort keeps the dialog open
      }
    }
  }
  // Cleared so that the question is asked again when the same dialog object is shown another time.
  entschieden_ = false;
  QDialog::done(result);
}

}  // namespace kelmoria
