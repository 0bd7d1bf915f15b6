/*
 * Lets the user pick one contact from a drop-down list, either inside another form through the
 * frame or in the modal dialog around it. FillKontakte reads the contacts through a TDMKontakt of
 * its own and stores the ID of a contact as the data of its combo entry, so GetKontaktID needs no
 * further query. Index -1 stands for "no contact". A change of the index, by user or code, runs
 * through Changed, which sets the remove button and then calls OnKontaktChange; filling the list
 * is kept silent.
 */
#include "UnitKontaktSuche.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitDMKontakt.h"
#include "UnitDMMain.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Cuts trailing blanks and leaves leading ones: " AB  " gives " AB", and a text of blanks gives an
// empty string.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The Delete key clears the choice.
class TKontaktCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // Delete is used up here and not handed to QComboBox; going to -1 emits currentIndexChanged, so
  // the frame reacts as it does to the remove button.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Delete) {
      setCurrentIndex(-1);
      return;
    }
    QComboBox::keyPressEvent(e);
  }
};

}  // namespace

TFrameKontaktSuche::TFrameKontaktSuche(TDMMain& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameKontaktSuche"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  wwDBComboBox1 = new TKontaktCombo(this);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  wwDBComboBox1->setMaxVisibleItems(8);
  wwDBComboBox1->setMinimumWidth(200);
  l->addWidget(wwDBComboBox1, 1);
  SpeedButtonKontaktEntfernen = new QToolButton(this);
  SpeedButtonKontaktEntfernen->setObjectName(QStringLiteral("SpeedButtonKontaktEntfernen"));
  SpeedButtonKontaktEntfernen->setIcon(QIcon::fromTheme("edit-clear"));
  SpeedButtonKontaktEntfernen->setToolTip(T("Kontakt entfernen"));
  SpeedButtonKontaktEntfernen->setEnabled(false);
  l->addWidget(SpeedButtonKontaktEntfernen);
  connect(SpeedButtonKontaktEntfernen, &QToolButton::clicked, this, [this] { ClearKontakt(); });
  connect(wwDBComboBox1, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
}

// Empty parts keep their blank: "Herr", "", "A", "B", "" gives "Herr  A B " with two blanks after
// "Herr" and one at the end.
std::string TFrameKontaktSuche::EintragText(const std::string& anrede, const std::string& titel,
                                            const std::string& vorname, const std::string& name1,
                                            const std::string& name2) {
  return anrede + " " + titel + " " + vorname + " " + name1 + " " + name2;
}

// Replaces the whole list and leaves nothing chosen. Errors while opening the contacts go to the
// caller; a failed look-up of the form ID does not, it falls back to 0.
void TFrameKontaktSuche::FillKontakte() {
  TDMKontakt k(dm_);
  k.ShowEvents = false;
  k.SetTransaction(nullptr);
  try {
    k.FormularID = dm_.Lookups().GetFormularID("TFrameKontaktSuche");
  } catch (const std::exception&) {
    k.FormularID = 0;
  }
  if (!k.Transaction()->Active()) k.Transaction()->Start();
  k.OpenKontakte("", dm_.GetBenutzerAdresseID(), "", "");
  {
    // clear and the first addItem change the current index on their own. Without the blocker
    // OnKontaktChange would fire during the filling, with a contact nobody chose.
    const QSignalBlocker block(wwDBComboBox1);
    wwDBComboBox1->clear();
    auto& t = k.CDSKontakte;
    for (std::size_t i = 0; i < t.RecordCount(); ++i) {
      const auto r = t.RowAt(i);
      wwDBComboBox1->addItem(QString::fromStdString(EintragText(Trim(r.AsString("ANREDE")), Trim(r.AsString("TITEL")),
                                                                Trim(r.AsString("VORNAME")), Trim(r.AsString("NAME1")),
                                                                Trim(r.AsString("NAME2")))),
                             QString::fromStdString(Trim(r.AsString("ID"))));
    }
    wwDBComboBox1->setCurrentIndex(-1);
  }
  // Changed did not run while the signals were blocked, so the button state is set by hand.
  EnableAuswahl(true);
  SpeedButtonKontaktEntfernen->setEnabled(false);
}

// Gives an empty ID when nothing is chosen.
TUID TFrameKontaktSuche::GetKontaktID() const {
  if (wwDBComboBox1->currentIndex() < 0) return {};
  return TUID(wwDBComboBox1->currentData().toString().toStdString());
}

void TFrameKontaktSuche::ClearKontakt() { wwDBComboBox1->setCurrentIndex(-1); }

void TFrameKontaktSuche::SetEntfernenVisible(bool on) { SpeedButtonKontaktEntfernen->setVisible(on); }

// The remove button needs both an enabled frame and a chosen contact.
void TFrameKontaktSuche::EnableAuswahl(bool on) {
  wwDBComboBox1->setEnabled(on);
  SpeedButtonKontaktEntfernen->setEnabled(on && wwDBComboBox1->currentIndex() >= 0);
}

// The button is set before the callback runs, so a handler sees the frame in its new state. The
// callback may be unset.
void TFrameKontaktSuche::Changed() {
  SpeedButtonKontaktEntfernen->setEnabled(wwDBComboBox1->currentIndex() >= 0);
  if (OnKontaktChange) OnKontaktChange();
}

// The list is loaded once, here. The remove button is hidden, yet Delete still clears the choice
// and OK is not tied to it, so callers must expect an empty ID after OK too.
TFormKontaktAuswahl::TFormKontaktAuswahl(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKontaktAuswahl"));
  setWindowTitle(T("Kontakte"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(new QLabel(T("Kontakt auswählen:"), this));
  Frame = new TFrameKontaktSuche(dm, this);
  l->addWidget(Frame);
  auto* b = new QHBoxLayout;
  l->addLayout(b);
  b->addStretch();
  BtnOK = new QPushButton(QIcon::fromTheme("dialog-ok"), T("OK"), this);
  BtnOK->setDefault(true);
  BtnAbbrechen = new QPushButton(QIcon::fromTheme("dialog-cancel"), T("Abbrechen"), this);
  b->addWidget(BtnOK);
  b->addWidget(BtnAbbrechen);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  Frame->SetEntfernenVisible(false);
  Frame->FillKontakte();
  ApplyStandardLook(this);
}

void TFormKontaktAuswahl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The zero timer lets the show event finish before the list drops down; with the combo as
  // context the call is dropped if the combo is gone by then.
  if (Frame->GetKontaktID().empty())
    QTimer::singleShot(0, Frame->wwDBComboBox1, [c = Frame->wwDBComboBox1] { c->showPopup(); });
}

}  // namespace kelmoria
