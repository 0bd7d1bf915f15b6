/*
 * Moves the head data of a document between the head module's edit buffer and the editors of one
 * dialog. SetVorgang puts a writable module into edit and fills both frames; typed input stays in
 * the editors until OK, which lets each frame write into the module and then posts. Cancel posts
 * with save set to false instead. The text frame relies on the modified flag of its editors to
 * write only what the user changed. Loading a template works on the module and then rereads the
 * texts.
 */
#include "UnitFormVorgangKopfEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitChoiceModel.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameRichEdit.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Day 0 of TDateTime; both converters count whole days from here. 2.75 becomes 1900-01-01, and
// that date goes back as 2.0, so the time of day is lost.
const QDate kNull(1899, 12, 30);
QDate ToQDate(const TDateTime& d) { return kNull.addDays(static_cast<qint64>(std::floor(d.Value()))); }
TDateTime FromQDate(const QDate& d) { return TDateTime(static_cast<double>(kNull.daysTo(d))); }

QDateEdit* DateEdit(QWidget* parent) {
  auto* d = new QDateEdit(parent);
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // two-digit years from 1950
  d->setMinimumDate(QDate(1950, 1, 1));
  return d;
}

}  // namespace

TFrameVorgangKopfEinzel::TFrameVorgangKopfEinzel(TDMMain& dm, QWidget* parent)
    : QGroupBox(T("Kopfdaten "), parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameVorgangKopfEinzel"));
  setMinimumSize(600, 135);
  auto* g = new QGridLayout(this);
  auto label = [this](const char* text, bool pflicht) {
    auto* l = new QLabel(T(text), this);
    if (pflicht) l->setProperty("tag", 9999);
    return l;
  };
  LabelArt = label("Vorgangsart:", true);
  wwDBComboBox1 = new QComboBox(this);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  Arten = new TChoiceModel(wwDBComboBox1);
  Arten->SetStyle(TChoiceStyle::MappedList);
  wwDBComboBox1->setModel(Arten);
  wwDBComboBox1->setMaxVisibleItems(8);
  LabelNummer = label("Vorgangsnummer:", true);
  EditVorgangsnummer = new QLineEdit(this);
  EditVorgangsnummer->setObjectName(QStringLiteral("EditVorgangsnummer"));
  EditVorgangsnummer->setMaxLength(30);
  wwDBComboBoxMatchcode = new QComboBox(this);
  wwDBComboBoxMatchcode->setObjectName(QStringLiteral("wwDBComboBoxMatchcode"));
  wwDBComboBoxMatchcode->setEditable(true);
  wwDBComboBoxMatchcode->setInsertPolicy(QComboBox::NoInsert);
  wwDBComboBoxMatchcode->lineEdit()->setMaxLength(30);
  // textEdited reports only user input, so the setText below does not call this handler again.
  connect(wwDBComboBoxMatchcode->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    // upper case while typing
    if (t != t.toUpper()) {
      // setText puts the cursor at the end, so typing in the middle of the word needs the old
      // position back.
      const int c = wwDBComboBoxMatchcode->lineEdit()->cursorPosition();
      wwDBComboBoxMatchcode->lineEdit()->setText(t.toUpper());
      wwDBComboBoxMatchcode->lineEdit()->setCursorPosition(c);
    }
  });
  EditTitel = new QLineEdit(this);
  EditTitel->setObjectName(QStringLiteral("EditTitel"));
  EditTitel->setMaxLength(200);
  LabelLiefertermin = label("Liefertermin:", false);
  wwDBDateTimePicker1 = DateEdit(this);
  wwDBDateTimePicker1->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
  for (QWidget* w : std::initializer_list<QWidget*>{LabelLiefertermin, wwDBDateTimePicker1})
    w->setToolTip(T("Ausgabe der Lieferwoche über Drucklayout möglich."));
  connect(wwDBDateTimePicker1, &QDateEdit::dateChanged, this, [this] { lieferterminLeer_ = false; });
  LabelDatum = label("Vorgangsdatum:", true);
  wwDBDateTimePicker2 = DateEdit(this);
  wwDBDateTimePicker2->setObjectName(QStringLiteral("wwDBDateTimePicker2"));

  g->addWidget(LabelArt, 0, 0);
  g->addWidget(wwDBComboBox1, 0, 1);
  g->addWidget(LabelNummer, 0, 2);
  g->addWidget(EditVorgangsnummer, 0, 3);
  g->addWidget(label("Matchcode:", false), 1, 0);
  g->addWidget(wwDBComboBoxMatchcode, 1, 1);
  g->addWidget(label("Titel:", false), 1, 2);
  g->addWidget(EditTitel, 1, 3);
  g->addWidget(LabelLiefertermin, 2, 0);
  g->addWidget(wwDBDateTimePicker1, 2, 1);
  g->addWidget(LabelDatum, 2, 2);
  g->addWidget(wwDBDateTimePicker2, 2, 3);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  connect(wwDBComboBox1, &QComboBox::currentIndexChanged, this, [this] { KindChange(); });
}

void TFrameVorgangKopfEinzel::SetDataSource(TDMVorgang& vorgang) {
  {
    // Refilling the list can change the current index; the blocker keeps KindChange from running
    // on a half-filled list. It is called once at the end instead.
    const QSignalBlocker b(wwDBComboBox1);
    Arten->SetEntries(dm_.Lookups().Vorgangsarten());
    auto* mc = new TChoiceModel(wwDBComboBoxMatchcode);
    dm_.Lookups().FillVorgangMatchcodeCombo(mc);
    wwDBComboBoxMatchcode->setModel(mc);
  }
  setWhatsThis(QString::number(29200));
  const TVorgangKopf* k = vorgang.Current();
  if (!k) return;
  wwDBComboBox1->setCurrentIndex(Arten->FindValue(QString::number(k->VORGANGSART)));
  EditVorgangsnummer->setText(Q(k->VORGANGSNUMMER));
  wwDBComboBoxMatchcode->setEditText(Q(k->MATCHCODE));
  EditTitel->setText(Q(k->TITEL));
  wwDBDateTimePicker2->setDate(ToQDate(k->DATUM));
  // A missing delivery date shows today's date, as the picker cannot be blank. The flag remembers
  // that none is stored and has to be set after setDate, whose dateChanged clears it.
  wwDBDateTimePicker1->setDate(k->LIEFERTERMIN ? ToQDate(*k->LIEFERTERMIN) : QDate::currentDate());
  lieferterminLeer_ = !k->LIEFERTERMIN;
  KindChange();
}

// Fills the module's buffer only; posting is the caller's step. The kind is not written.
void TFrameVorgangKopfEinzel::WriteTo(TDMVorgang& vorgang) {
  vorgang.SetFeld("VORGANGSNUMMER", EditVorgangsnummer->text().toStdString());
  // Upper-cased again because entries picked from the list or set by code do not pass through the
  // textEdited handler.
  vorgang.SetFeld("MATCHCODE", wwDBComboBoxMatchcode->currentText().toUpper().toStdString());
  vorgang.SetFeld("TITEL", EditTitel->text().toStdString());
  vorgang.SetFeld("DATUM", FromQDate(wwDBDateTimePicker2->date()).FormatDate());
  // isVisibleTo asks whether the picker would show within the frame, so the test holds even while
  // the dialog itself is hidden. A hidden or untouched empty date leaves LIEFERTERMIN in the
  // buffer as it is.
  if (wwDBDateTimePicker1->isVisibleTo(this) && !lieferterminLeer_)
    vorgang.SetFeld("LIEFERTERMIN", FromQDate(wwDBDateTimePicker1->date()).FormatDate());
}

// The range counts only when the value converts to a number: -3 shows the date, -1 and -6 hide it,
// and so does an entry without a numeric value.
void TFrameVorgangKopfEinzel::KindChange() {
  bool ok = false;
  const int art = Arten->Value(wwDBComboBox1->currentIndex()).toInt(&ok);
  const bool termin = ok && art >= -5 && art <= -2;
  LabelLiefertermin->setVisible(termin);
  wwDBDateTimePicker1->setVisible(termin);
}

TFrameVorgangKopfTexte::TFrameVorgangKopfTexte(QWidget* parent) : QGroupBox(T("Texte "), parent) {
  setObjectName(QStringLiteral("FrameVorgangKopfTexte"));
  auto* l = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  l->addWidget(PageControl);
  Beschreibung = new TFrameRichEdit(PageControl);
  PageControl->addTab(Beschreibung, T("Beschreibung"));
  auto page = [this](const char* caption, TFrameRichEdit*& edit, QPushButton*& button, QWidget*& panel) {
    auto* w = new QWidget(PageControl);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    panel = new QWidget(w);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(2, 2, 2, 2);
    button = new QPushButton(panel);
    h->addWidget(button);
    h->addStretch();
    v->addWidget(panel);
    edit = new TFrameRichEdit(w);
    v->addWidget(edit, 1);
    PageControl->addTab(w, T(caption));
  };
  page("Vortext", Vortext, ButtonVortext, PanelVortext);
  page("Nachtext", Nachtext, ButtonNachtext, PanelNachtext);
  PageControl->setCurrentIndex(0);
}

void TFrameVorgangKopfTexte::SetDataSources(TDMVorgang& vorgang, QAction* vortextVorlage, QAction* nachtextVorlage) {
  // Without a template action the button would have no effect, so its whole panel is hidden.
  PanelVortext->setVisible(vortextVorlage != nullptr);
  PanelNachtext->setVisible(nachtextVorlage != nullptr);
  if (vortextVorlage) {
    ButtonVortext->setText(vortextVorlage->text());
    // SetDataSources can run more than once; UniqueConnection keeps one click from triggering the
    // same action twice.
    connect(ButtonVortext, &QPushButton::clicked, vortextVorlage, &QAction::trigger, Qt::UniqueConnection);
  }
  if (nachtextVorlage) {
    ButtonNachtext->setText(nachtextVorlage->text());
    connect(ButtonNachtext, &QPushButton::clicked, nachtextVorlage, &QAction::trigger, Qt::UniqueConnection);
  }
  ReadFrom(vorgang);
}

// Replaces the content of all three editors with the module's state; a missing head or a text that
// is not open gives an empty editor.
void TFrameVorgangKopfTexte::ReadFrom(TDMVorgang& vorgang) {
  const TVorgangKopf* k = vorgang.Current();
  auto set = [](TFrameRichEdit* e, const std::string& text) {
    try {
      e->SetRichText(text);
    } catch (const std::exception&) {
      e->SetRichText("");  // a damaged stored text shows nothing
    }
  };
  set(Beschreibung, k ? k->BESCHREIBUNG : std::string());
  set(Vortext, vorgang.Vortext().Open ? vorgang.Vortext().TEXT : std::string());
  set(Nachtext, vorgang.Nachtext().Open ? vorgang.Nachtext().TEXT : std::string());
  // Sets the baseline for WriteTo: only later changes count. A damaged text shown as empty
  // therefore stays stored as it is unless the user changes the editor.
  for (auto* e : {Beschreibung, Vortext, Nachtext}) e->RichEdit1->document()->setModified(false);
}

void TFrameVorgangKopfTexte::WriteTo(TDMVorgang& vorgang) {
  if (Beschreibung->RichEdit1->document()->isModified()) vorgang.SetFeld("BESCHREIBUNG", Beschreibung->GetRichText());
  // A text without an open record or without an ID first gets a new one. The module's record is
  // then changed in place through the reference.
  auto text = [&](TFrameRichEdit* e, bool vortext) {
    if (!e->RichEdit1->document()->isModified()) return;
    TVorgangText& t = vortext ? vorgang.Vortext() : vorgang.Nachtext();
    if (!t.Open || t.ID.empty()) vorgang.NewText(vortext);
    t.TEXT = e->GetRichText();
    // Moves only a Browse record to Edit; one that already has another state keeps it.
    if (t.State == TVorgangText::Browse) t.State = TVorgangText::Edit;
  };
  text(Vortext, true);
  text(Nachtext, false);
}

TFormVorgangKopfEdit::TFormVorgangKopfEdit(TDMMain& dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormVorgangKopfEdit"));
  setWindowTitle(T("Vorgangsdaten bearbeiten"));
  setWhatsThis(QString::number(29200));
  auto* l = new QVBoxLayout(this);
  FrameEinzel = new TFrameVorgangKopfEinzel(dm, this);
  l->addWidget(FrameEinzel);
  FrameTexte = new TFrameVorgangKopfTexte(this);
  l->addWidget(FrameTexte, 1);
  auto* b = new QHBoxLayout;
  l->addLayout(b);
  b->addStretch();
  BitBtn1 = new QPushButton(QIcon::fromTheme("dialog-ok"), T("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QIcon::fromTheme("dialog-cancel"), T("Abbrechen"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  b->addWidget(BitBtn1);
  b->addWidget(BitBtn2);
  A_VortextVorlage = new QAction(T("Vortext von Vorlage laden"), this);
  A_NachtextVorlage = new QAction(T("Nachtext von Vorlage laden"), this);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  // Both actions share one handler, and vortext picks the text. The init capture copies the flag
  // because a structured binding cannot be captured by its plain name before C++20.
  for (auto [a, vortext] : {std::pair{A_VortextVorlage, true}, std::pair{A_NachtextVorlage, false}})
    connect(a, &QAction::triggered, this, [this, vortext = vortext] {
      if (!vorgang_) return;
      try {
        if (vortext)
          vorgang_->A_VortextVonVorlageExecute();
        else
          vorgang_->A_NachtextVonVorlageExecute();
        FrameTexte->ReadFrom(*vorgang_);
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    });
  resize(760, 560);
  ApplyStandardLook(this);
}

// Call this before the dialog is used. The module is kept as a plain pointer, so it has to outlive
// the dialog's use of it.
void TFormVorgangKopfEdit::SetVorgang(TDMVorgang& vorgang) {
  vorgang_ = &vorgang;
  // A head that is already being edited is not put into edit a second time, and a read-only one is
  // only shown.
  if (vorgang.State() == TKopfState::Browse && !vorgang.NurLesen) vorgang.Edit();
  FrameEinzel->SetDataSource(vorgang);
  FrameEinzel->wwDBComboBox1->setEnabled(false);
  // the number is the document's in the sales mode
  FrameEinzel->EditVorgangsnummer->setEnabled(qvoConfig && qvoConfig->ForceSalesLight);
  FrameTexte->SetDataSources(vorgang, A_VortextVorlage, A_NachtextVorlage);
  const bool edit = !vorgang.NurLesen;
  BitBtn1->setEnabled(true);
  A_VortextVorlage->setEnabled(edit);
  A_NachtextVorlage->setEnabled(edit);
}

void TFormVorgangKopfEdit::BitBtn1Click() {
  if (!vorgang_) return accept();
  try {
    if (!vorgang_->NurLesen) {
      FrameEinzel->WriteTo(*vorgang_);
      FrameTexte->WriteTo(*vorgang_);
    }
    // Runs for a read-only document too; only the writing above is skipped.
    bool save = true;
    vorgang_->PostVorgang(save);
  } catch (const std::exception& e) {
    // the input stays in the dialog
    ShowException(e, this);
    return;
  }
  accept();
}

void TFormVorgangKopfEdit::BitBtn2Click() {
  if (vorgang_) {
    try {
      bool save = false;
      vorgang_->PostVorgang(save);
    } catch (const std::exception& e) {
      // A failed cancel is shown, but the dialog closes all the same.
      ShowException(e, this);
    }
  }
  // 3 is neither Accepted (1) nor Rejected (0), so a caller of exec can tell this button from
  // closing the window.
  done(3);
}

}  // namespace kelmoria
