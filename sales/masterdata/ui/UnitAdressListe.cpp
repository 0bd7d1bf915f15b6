/*
 * Hosts the address list as an MDI child, shows incoming callers in a small modeless window and
 * supplies the expert search dialog. RegisterAdressliste ties these to the slots of the core,
 * master data and report modules, so the main window can open the list or announce a call without
 * knowing the classes. A call runs from ShowIncomingCall to ShowCaller, which looks up the number
 * and remembers the address number that both buttons work with. The call window is created once
 * and then reused, hidden between calls.
 */
#include "UnitAdressListe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Unit1Sales.h"
#include "UnitDMAdr.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameAdressliste.h"
#include "UnitMdiChild.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "UnitTTapiManager.h"
#include "UnitTelefonliste.h"
#include "QtText.h"
#include "SalesReportsUiSlots.h"
#include "SalesCoreUiSlots.h"
#include "UnitAdressauswahl.h"
#include "DBGrid.h"
#include "SalesMasterdataSlots.h"
#include "Translation.h"
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace kelmoria {

namespace {

// Returns the slot itself, not a copy, so each use sees what is registered at that moment.
const std::function<void(const std::string&)>& VorgaengeRunner() { return SalesMasterdataSlots().VorgaengeZurAdresse; }

}  // namespace

// ---- the list window

TFormAdressListe::TFormAdressListe(TDMMain& dm, QMdiArea* Area) : TAbstractChildForm(Area) {
  setObjectName(QStringLiteral("FormAdressListe"));
  setWindowTitle(T("Adressliste"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FrameAdressListe1 = new TFrameAdressListe(dm, this);
  layout->addWidget(FrameAdressListe1);
  FinishCreate();
  if (QMdiSubWindow* sub = MdiFrameOf(this)) {
    if (QMdiArea* area = sub->mdiArea())
      connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
        // The area reports the activation of any of its windows, and null when none is active;
        // only this window's own frame counts.
        if (w == sub) Activated();
      });
  }
  // Puts the list into its mode once at creation, whether or not an activation signal follows.
  Activated();
}

TFormAdressListe::~TFormAdressListe() = default;

QMenuBar* TFormAdressListe::GetMainMenu() const { return FrameAdressListe1->MainMenu; }

void TFormAdressListe::Activated() {
  if (QMdiSubWindow* sub = MdiFrameOf(this)) sub->showMaximized();
  try {
    // Set again at each activation. A failure is shown in the frame, since an exception must not
    // leave a handler called by Qt.
    FrameAdressListe1->SetListModus(true, false, false);
  } catch (const std::exception& e) {
    FrameAdressListe1->ShowError(QString::fromUtf8(e.what()));
  }
}

// ---- incoming call

TFormIncomingCall::TFormIncomingCall(TDMMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("FormIncomingCall"));
  setWindowTitle(T("Eingehender Anruf"));
  setModal(false);
  resize(300, 170);
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton(T("Adresse öffnen"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(T("Vorgänge öffnen"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] {
    try {
      Button1Click();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  ApplyStandardLook(this);
  // Both buttons are set once, here. As the window is kept between calls, the slots have to be
  // filled before the first call creates it.
  Button1->setEnabled(bool(SalesMasterdataSlots().AdressEditor));
  Button2->setEnabled(bool(VorgaengeRunner()));
}

void TFormIncomingCall::showEvent(QShowEvent* event) {
  // first shown in the lower right corner of the main window; where the
  // user moved it, it stays for the next calls
  QWidget* main = FPlaced || !parentWidget() ? nullptr : parentWidget()->window();
  FPlaced = true;
  if (main) {
    const QRect g = main->frameGeometry();
    // Keeps 20 pixels from the right and bottom edges: with the main window at left 100 and 1200
    // wide, a frame 300 wide goes to 100 + 1200 - 300 - 20 = 980. Moving before QDialog::showEvent
    // matters, because the dialog would otherwise choose its own position.
    move(g.left() + g.width() - frameGeometry().width() - 20, g.top() + g.height() - frameGeometry().height() - 20);
  }
  QDialog::showEvent(event);
}

void TFormIncomingCall::closeEvent(QCloseEvent* event) {
  // kept for the next call
  event->ignore();
  // ignore() cancels the close, so the window has to be hidden by hand.
  hide();
}

void TFormIncomingCall::ShowCaller(const std::string& number) {
  // Cleared first, so that after an unknown or suppressed number the buttons cannot open the
  // previous caller's address.
  FAdressnummer.clear();
  Memo1->clear();
  if (number.empty()) return;
  QString text = T("von ") + QString::fromStdString(number);
  // The data module's normalizer goes along with the number as it came in. Without a match the
  // memo shows just the number and FAdressnummer stays empty, which makes both buttons do nothing.
  if (const auto* e = dm_.GetTelefonnummernListe().FindByNumber(number, dm_.GetPhoneNormalizer())) {
    text += QStringLiteral("\r\n") + QString::fromStdString(e->AdressName) + QStringLiteral("\r\n") +
            QString::fromStdString(e->KontaktName);
    FAdressnummer = e->Adressnummer;
  }
  Memo1->setPlainText(text);
}

void TFormIncomingCall::Button1Click() {
  if (FAdressnummer.empty()) return;
  // The phone list yields an address number, while the editor needs the key; a number without a
  // master address ends here silently.
  const TUID id = dm_.GetStammAdresseIDByNummer(FAdressnummer);
  if (!id.empty()) RunAdressEditor(dm_, id.str(), adKunde);
}

void TFormIncomingCall::Button2Click() {
  if (!FAdressnummer.empty() && VorgaengeRunner()) VorgaengeRunner()(FAdressnummer);
}

// ---- registration

namespace {
// One window for the whole program. It belongs to the main window, and the QPointer turns null
// when that deletes it, so the next call builds a new one instead of using a dangling pointer.
QPointer<TFormIncomingCall>& IncomingCall() {
  static QPointer<TFormIncomingCall> w;
  return w;
}
}  // namespace

// values goes in as the preset and comes out as the result. Cancelling leaves it untouched; OK
// replaces it with one pair per dialog row, rows with empty text included.
bool ExpertSucheDialog(const std::string& caption, const std::vector<std::string>& fields,
                       std::vector<std::pair<std::string, std::string>>& values, QWidget* parent,
                       const std::function<int(QDialog&)>& run) {
  std::vector<std::pair<std::string, QString>> spalten;
  for (const std::string& f : fields) spalten.emplace_back(f, Q(f));
  db::TFilterDialog d(spalten, parent);
  d.setObjectName(QStringLiteral("ExpertSuche"));
  d.setWindowTitle(Q(caption));
  // the expert syntax says how each value matches: no operator to choose
  for (auto& r : d.Rows) {
    r.Operator->hide();
    // Matched by field name: a pair {"PLZ", "80"} puts 80 into the row of PLZ. If a field occurs
    // twice, the later value wins; a pair without a row is not shown and is gone after OK.
    for (const auto& [feld, wert] : values)
      if (feld == r.Field) r.Value->setText(Q(wert));
  }
  auto* hinweis = new QLabel(T("Werte passen am Anfang des Feldes; \"%\" steht für beliebigen Text, \"or\" und \"and\" "
                               "verbinden Werte, \"null\" sucht leere Felder."),
                             &d);
  hinweis->setWordWrap(true);
  d.layout()->addWidget(hinweis);
  // run stands in for exec() and has to return the dialog codes; anything but Accepted counts as
  // cancelled.
  if ((run ? run(d) : d.exec()) != QDialog::Accepted) return false;
  values.clear();
  for (const auto& r : d.Rows) values.emplace_back(r.Field, r.Value->text().toStdString());
  return true;
}

void RegisterAdressliste() {
  // "Exp" of the address list
  SalesMasterdataSlots().AdrExpertFilter = [](const std::string& caption, const std::vector<std::string>& fields,
                                             TExpertFilterValues& values) {
    // The slot passes no parent, so the dialog is placed over whichever window is active.
    return ExpertSucheDialog(caption, fields, values, QApplication::activeWindow());
  };
  // the address chooser of the statistics window
  SalesReportsUiSlots().AdressAuswahl = [](TDMMain& dm, int adrTypen, QWidget* parent) {
    return AdresseAuswaehlen(dm, adrTypen, parent);
  };
  auto& hooks = SalesCoreSlots();
  SalesCoreUiSlots().Views["A_Adresse"] = [](TForm1Sales& main) -> TSalesView {
    // Without a data module there is no list to show; the caller gets an empty view.
    if (!DMMain) return {};
    auto* f = new TFormAdressListe(*DMMain, main.MDIArea);
    return TSalesView{f, f->GetMainMenu()};
  };
  // Depends on the order of registration: the address editor must already be in its slot. If it is
  // not, EditEigeneAdresse keeps what it had.
  if (bool(SalesMasterdataSlots().AdressEditor))
    hooks.EditEigeneAdresse = [] {
      if (DMMain) RunAdressEditor(*DMMain, DMMain->GetEigeneAdrID(true).str(), adMandant);
    };
  hooks.GetTapiManager = [](bool salesMode) -> ISalesTelephony* { return GetTapiManager(salesMode); };
  hooks.ShowIncomingCall = [](const std::string& number) {
    if (!DMMain) return;
    auto& w = IncomingCall();
    if (!w) w = new TFormIncomingCall(*DMMain, Form1Sales);
    // The text is set before showing, so a window reused from an earlier call does not appear with
    // the old caller.
    w->ShowCaller(number);
    w->show();
    w->raise();
  };
  hooks.CloseIncomingCall = [] {
    // Before the first call there is no window, and nothing happens; otherwise it is just hidden
    // and keeps its place.
    if (IncomingCall()) IncomingCall()->hide();
  };
}

}  // namespace kelmoria
