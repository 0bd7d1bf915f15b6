/*
 * Runs the login dialog: it fills the tenant list, connects the selected tenant and lets the user
 * in once name and password match. The constructor builds the widgets and ends in FormCreate; the
 * first showEvent then queues FormActivate, which makes the first connection.
 * ConnectSelectedMandant is the hub, deciding from the tenant's own address whether OK or the
 * first-run button is usable. Steps that connect check for a requested program end afterwards and
 * close the dialog as cancelled. The configuration learns the user and tenant only after an
 * accepted login.
 */
#include "UnitLogin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitSalesShellHooks.h"
#include "UnitStandardLook.h"
#include "UnitSalesImages.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

// ---- the window -----------------------------------------------------------------

TFormLogin::TFormLogin(TDMMain& DM, QWidget* Parent)
    : QDialog(Parent),
      IBTransaction1(&DM.IBDatabase1, {db::TIsolation::Concurrency, false}),
      FDM(DM) {
  setObjectName(QStringLiteral("FormLogin"));
  setWindowTitle(QStringLiteral("Login"));
  setModal(true);

  GroupBox1 = new QGroupBox(QStringLiteral("Benutzerdaten "), this);
  Label1 = new QLabel(QStringLiteral("Benutzername:"), GroupBox1);
  Label2 = new QLabel(QStringLiteral("Passwort:"), GroupBox1);
  Label3 = new QLabel(QStringLiteral("Mandant:"), GroupBox1);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(GroupBox1);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  // Stays hidden until ConnectSelectedMandant finds a tenant without own address. Auto-default is
  // off so that Enter keeps going to OK.
  Button1 = new QPushButton(QStringLiteral("Erstanmeldung"), GroupBox1);
  Button1->setAutoDefault(false);
  Button1->hide();
  wwDBComboBox1 = new QComboBox(GroupBox1);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  wwDBComboBox1->setEditable(false);
  wwDBComboBox1->setMaxVisibleItems(8);
  wwDBComboBox1->view()->setMinimumWidth(450);
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  Label3->setBuddy(wwDBComboBox1);

  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(Button1, 1, 2);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(wwDBComboBox1, 2, 1, 1, 2);
  grid->setColumnMinimumWidth(1, 220);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  // OK is locked until a connection attempt has either found an own address or failed; after a
  // failure it serves as the retry.
  BitBtn1->setEnabled(false);
  BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setAutoDefault(false);
  BitBtn3 = new QPushButton(QStringLiteral("Hilfe"), this);
  BitBtn3->setAutoDefault(false);
  BitBtn3->hide();
  SetHelpContext(BitBtn3, 200);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn3);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addLayout(buttons);

  // a failure in a handler goes to the general handler; the window stays
  auto guarded = [this](void (TFormLogin::*handler)()) {
    // Exceptions must not escape from a slot into Qt's event loop, so each wrapped click handler
    // ends here. Handlers can therefore simply throw, as BitBtn1Click does when the account check
    // fails.
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        ShowException(e, this);
      }
    };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TFormLogin::BitBtn1Click));
  connect(Button1, &QPushButton::clicked, this, guarded(&TFormLogin::Button1Click));
  connect(BitBtn3, &QPushButton::clicked, this, guarded(&TFormLogin::BitBtn3Click));
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrAbort); });
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so the
  // selection loop in FillMandanten does not connect to each tenant it passes.
  connect(wwDBComboBox1, QOverload<int>::of(&QComboBox::activated), this, guarded(&TFormLogin::wwDBComboBox1CloseUp));

  FormCreate();
}

TFormLogin::~TFormLogin() {
  // A transaction still open is ended here; errors are swallowed because an exception leaving a
  // destructor would terminate the program.
  if (IBTransaction1.Active()) {
    try {
      IBTransaction1.Commit();
    } catch (...) {
    }
  }
}

void TFormLogin::FormCreate() {
  ApplyStandardLook(this);
  TranslateComponent(this);
  BitBtn1->setIcon(SalesGlyph("OKBITMAP"));
  BitBtn2->setIcon(SalesGlyph("CANCELBITMAP"));

  // the remembered user and tenant are conveniences: of another type, none
  Edit1->setText(QString::fromStdString(ReadSettingOr([] { return qvoConfig->LastUser(); }, [] { return std::string(); })));

  // the remembered tenant, else the last one
  FillMandanten(ReadSettingOr([] { return qvoConfig->LastMandant(); }, [] { return std::string(); }));
  // The size is fixed last, since translation, icons and the filled list can all change the size
  // hint.
  setFixedSize(sizeHint());
}

void TFormLogin::FillMandanten(const std::string& Select) {
  wwDBComboBox1->clear();
  for (const std::string& entry : FDM.FillMandantenCombo()) {
    // An entry is display text, a tab, then the path: "Nord\t/db/nord" shows "Nord" and carries
    // "/db/nord". Without a tab the whole entry is shown and the path stays empty, which
    // ConnectSelectedMandant treats as nothing to connect.
    const auto tab = entry.find('\t');
    const std::string display = entry.substr(0, tab);
    const std::string value = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
    wwDBComboBox1->addItem(QString::fromStdString(display), QString::fromStdString(value));
  }
  // Moves the selection along until the path matches. With paths a, b, c, selecting b stops at
  // index 1, while an unknown path runs through and leaves index 2, the last. Of duplicate paths
  // the first wins; an empty list leaves no selection.
  for (int i = 0; i < wwDBComboBox1->count(); ++i) {
    wwDBComboBox1->setCurrentIndex(i);
    if (SelectedPath() == Select) break;
  }
}

void TFormLogin::OfferNewMandant() {
  // An empty combo box alone is not enough: the list database must be connected, otherwise the
  // list may be empty merely because it could not be read.
  if (wwDBComboBox1->count() > 0 || !FDM.IBDatabaseMandant.Connected()) return;
  if (MessageDlg(TranslateQ(QStringLiteral("In der Mandantenliste ist noch kein Mandant eingetragen. Möchten Sie jetzt "
                                           "einen Mandanten anlegen?")),
                 TMsgDlgType::mtConfirmation, mbYes | mbNo, this) != mrYes)
    return;
  bool ok = false;
  const QString name = QInputDialog::getText(this, TranslateQ(QStringLiteral("Mandant anlegen")),
                                             TranslateQ(QStringLiteral("Name des Mandanten:")), QLineEdit::Normal,
                                             QString(), &ok)
                           .trimmed();
  // Cancelling and a name of nothing but spaces both end here, before anything is created.
  if (!ok || name.isEmpty()) return;
  std::string path;
  {
    TWaitCursorGuard wait;
    path = FDM.CreateMandant(name.toStdString());
  }
  FillMandanten(path);
  // the new tenant has no own address yet: the first run follows
  ConnectSelectedMandant();
  // Connecting may have made the first-run button visible, and hidden widgets don't count in the
  // size hint, so the fixed size is taken again.
  setFixedSize(sizeHint());
}

std::string TFormLogin::SelectedPath() const {
  if (wwDBComboBox1->currentIndex() < 0) return {};
  return wwDBComboBox1->currentData().toString().toStdString();
}

bool TFormLogin::CloseWhenTerminating() {
  // The end can be requested on the data module or program-wide; either closes the dialog. On true
  // the caller must return at once, because the dialog result is already set.
  if (!FDM.TerminateRequested() && !TerminateRequested()) return false;
  done(mrAbort);
  return true;
}

void TFormLogin::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // FormShow
  if (!Edit1->text().isEmpty()) Edit2->setFocus();
  // Connecting can take time or show messages, so it is queued to run from the event loop after
  // this event is finished. The flag keeps a later show from connecting again.
  if (!FActivated) {
    FActivated = true;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

void TFormLogin::FormActivate() {
  if (CloseWhenTerminating()) return;
  ProcessMessages();
  try {
    ConnectSelectedMandant();
  } catch (...) {
    // the connection has shown its message; OK tries again
    Button1->hide();
    BitBtn1->setEnabled(true);
  }
  ProcessMessages();
  // The connection attempt itself may have asked for the program's end; then no new tenant must be
  // offered.
  if (CloseWhenTerminating()) return;
  try {
    OfferNewMandant();
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

void TFormLogin::wwDBComboBox1CloseUp() {
  try {
    ConnectSelectedMandant();
  } catch (...) {
    Button1->hide();
    BitBtn1->setEnabled(true);
  }
  CloseWhenTerminating();
}

void TFormLogin::ConnectSelectedMandant() {
  TWaitCursorGuard wait;
  const std::string path = SelectedPath();
  // With no selection or a blank path the buttons keep their state, so OK stays locked on an empty
  // tenant list.
  if (QString::fromStdString(path).trimmed().isEmpty()) return;
  FDM.ConnectMandant(path);
  // an end requested by the connection closes the window; nothing to decide
  if (FDM.TerminateRequested() || TerminateRequested()) return;
  // The two buttons are opposites: with an own address OK is enabled and the first-run button
  // hidden, without one it is the other way round. The first-run button can be pressed only if a
  // wizard is registered.
  const bool hasOwnAddress = !FDM.GetEigeneAdrID(false).empty();
  Button1->setVisible(!hasOwnAddress);
  Button1->setEnabled(static_cast<bool>(SalesCoreUiSlots().ErstanmeldungWizzard));
  BitBtn1->setEnabled(hasOwnAddress);
}

void TFormLogin::Button1Click() {
  FDM.ConnectMandant(SelectedPath());
  if (CloseWhenTerminating()) return;
  const TErstanmeldungWizzardRunner runner = SalesCoreUiSlots().ErstanmeldungWizzard;
  if (!runner) return;
  std::string userName;
  if (!runner(this, userName)) return;
  // The wizard may have stored the own address, so the button state is worked out anew; this is
  // what unlocks OK. A wizard that returns false leaves everything as it was.
  ConnectSelectedMandant();
  if (CloseWhenTerminating()) return;
  if (Edit1->text().isEmpty()) Edit1->setText(QString::fromStdString(userName));
}

void TFormLogin::BitBtn1Click() {
  const std::string path = SelectedPath();
  // Connects again even if the tenant was connected on selection, because OK is also enabled after
  // a failed attempt.
  FDM.ConnectMandant(path);
  if (CloseWhenTerminating()) return;

  const std::string user = Edit1->text().toStdString();
  const std::string password = Edit2->text().toStdString();
  bool accepted = false;
  IBTransaction1.Start();
  try {
    accepted = AnmeldungGueltig(IBTransaction1, user, password);
  } catch (...) {
    // The transaction is ended on the error path too, so the next click can start it again. A
    // failing commit is swallowed so that the rethrow below still reports the original error.
    try {
      IBTransaction1.Commit();
    } catch (...) {
    }
    throw;
  }
  IBTransaction1.Commit();

  if (accepted) {
    // The path is remembered for finding the entry next time, while AktMandant receives the
    // displayed name.
    qvoConfig->SetLastUser(user);
    qvoConfig->SetLastMandant(path);
    qvoConfig->AktUser = user;
    // the contact cached for the user logged in before is not this user's
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.clear();
    qvoConfig->AktMandant = wwDBComboBox1->currentText().toStdString();
    done(mrOk);
    return;
  }
  MessageDlg(TranslateQ(QStringLiteral("Falscher Benutzername oder Kennwort! Anmeldung nicht möglich!")),
             TMsgDlgType::mtError, mbOK, this);
  Edit2->selectAll();
  if (Edit2->isVisible() && Edit2->isEnabled()) Edit2->setFocus();
}

void TFormLogin::BitBtn3Click() {
  // help of the login page
  const std::string file = GetProgrammPfad() + "Hilfe/Kelmoria 5 Hilfe.chm";
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(file);
}

// Escape and the window's close button also arrive here through QDialog::reject, with result 0,
// and become mrAbort. Whoever runs the dialog sees just mrOk or mrAbort.
void TFormLogin::done(int Result) {
  // FormClose: every way out but OK is a cancel
  QDialog::done(Result == mrOk ? mrOk : mrAbort);
}

}  // namespace kelmoria
