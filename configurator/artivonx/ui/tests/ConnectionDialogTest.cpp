// The connection settings dialog and the echo test window on the offscreen
// platform: values saved to the machine settings and read back, the
// defaults, missing rights, a test of each source against a real catalogue
// server, and the echo rounds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "FrmConnectionDefaults.h"
#include "ServerFixture.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {
namespace {

// Runs the settings dialog and its echo window without user input: message boxes and the modal
// echo window are replaced by callbacks, and buttons are clicked from code. The tests compare
// three places that can differ: the controls, the dialog's fActualCon_Properties and the stored
// machine settings. Values move from the controls to the other two on saving, while defaults and
// connection tests leave the stored settings alone. The global qvoConfig has to be set before the
// dialog is made and must stay valid until it is gone.
class ConnectionDialogTest : public testing::TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    config_ = std::make_unique<TqvoConfig>();
    qvoConfig = config_.get();
    dialog_ = std::make_unique<TForm_ConnectionDefaults>();
    // Both callbacks write to one list with a prefix, so a test can tell an error from a success
    // and also see that no message came.
    dialog_->ShowError = [this](const QString& t) { boxes_.push_back("error: " + t.toStdString()); };
    dialog_->ShowInfo = [this](const QString& t) { boxes_.push_back("info: " + t.toStdString()); };
    // The properties are assigned before Prepare; the first test then finds the server's port in
    // Network_Port.
    dialog_->fActualCon_Properties = Props();
    dialog_->Prepare();
  }
  // The dialog goes first, while qvoConfig still points to a living object. The global is cleared
  // next, because config_ is destroyed together with the fixture.
  void TearDown() override {
    dialog_.reset();
    qvoConfig = nullptr;
    TServerTest::TearDown();
  }
  // Loads the settings afresh on each call, so a comparison sees what was stored and not what the
  // dialog remembers.
  static TCon_Properties Stored() {
    TCon_Properties p;
    LoadConProperties(p);
    return p;
  }

  std::unique_ptr<TqvoConfig> config_;
  std::unique_ptr<TForm_ConnectionDefaults> dialog_;
  std::vector<std::string> boxes_;
};

TEST_F(ConnectionDialogTest, SavedValuesAreWhatTheMachineSettingsHoldAfterwards) {
  const TCon_Properties before = Stored();
  EXPECT_EQ(dialog_->Network_Port->value(), tcp_->Port());
  dialog_->Network_Enabled->setChecked(true);
  // The blanks on both sides are there to be trimmed: after saving, the stored name and the text
  // in the control are both without them.
  dialog_->Network_NameOrIP->setText("  katalog.example  ");
  dialog_->Network_Port->setValue(4711);
  dialog_->Internet_URL->setText("https://katalog.example/scripts/httpsrvr.dll");
  dialog_->GotoLastPath->setChecked(true);
  EXPECT_EQ(Stored(), before);  // nothing is stored before saving
  EXPECT_FALSE(dialog_->Change());

  dialog_->Button_Save->click();
  const TCon_Properties stored = Stored();
  EXPECT_TRUE(stored.Network_Enabled);
  EXPECT_EQ(stored.Network_NameOrIP, "katalog.example");
  EXPECT_EQ(stored.Network_Port, 4711);
  EXPECT_EQ(stored.Internet_URL, "https://katalog.example/scripts/httpsrvr.dll");
  EXPECT_EQ(dialog_->fActualCon_Properties, stored);
  EXPECT_EQ(dialog_->Network_NameOrIP->text().toStdString(), "katalog.example");
  EXPECT_TRUE(qvoConfig->GetArtivonGotoLastPath());
  EXPECT_TRUE(dialog_->Change());
  dialog_->Button_Cancel->click();
  EXPECT_TRUE(dialog_->Change());  // cancel after a save still reports the change
}

TEST_F(ConnectionDialogTest, StandardFillsTheDefaultsAndSavesNothing) {
  const TCon_Properties before = Stored();
  dialog_->fDefaultCon_Properties.Network_NameOrIP = "standard-server";
  dialog_->fDefaultCon_Properties.Network_Port = 211;
  // Unchecked first, so that the check below proves that the button itself turns it on.
  dialog_->GotoLastPath->setChecked(false);
  dialog_->Button_Default->click();
  EXPECT_EQ(dialog_->FromControls(), dialog_->fDefaultCon_Properties);
  EXPECT_TRUE(dialog_->GotoLastPath->isChecked());
  EXPECT_EQ(Stored(), before);
  EXPECT_FALSE(dialog_->Change());
}

TEST_F(ConnectionDialogTest, WithoutTheRightsSavingIsOffAndTheLineSaysWhy) {
  // The order matters: the loop ends without rights, and the check of the warning text below reads
  // that state. isHidden is used because the dialog has not been shown, and isVisible would be
  // false for its children either way.
  for (bool rights : {true, false}) {
    SCOPED_TRACE(rights ? "rights" : "no rights");
    dialog_->HasRights = [rights] { return rights; };
    dialog_->Prepare();
    EXPECT_EQ(dialog_->WarningLine->isHidden(), rights);
    EXPECT_EQ(dialog_->Button_Save->isEnabled(), rights);
    EXPECT_EQ(dialog_->Button_OK->isEnabled(), rights);
    EXPECT_TRUE(dialog_->Button_Cancel->isEnabled());
    EXPECT_TRUE(dialog_->Button_TestLocal->isEnabled());
    EXPECT_TRUE(dialog_->Button_Default->isEnabled());
  }
  EXPECT_NE(dialog_->WarningLine->text().indexOf("Als Administrator ausführen"), -1);
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    dialog_->show();
    dialog_->HasRights = [] { return false; };
    dialog_->Prepare();
    QApplication::processEvents();
    dialog_->grab().save(QString::fromUtf8(dir) + "/connection-settings-de.png");
  }
}

TEST_F(ConnectionDialogTest, EachSourceIsTestedWithTheControlsValues) {
  // The button is a pointer to member, so the table can be static in shape while the click goes to
  // the dialog of the running test.
  struct Case {
    QPushButton* TForm_ConnectionDefaults::*button;
    int port;  // 0: the running server's
    bool debug;
    const char* box;     // the message box, or none
    const char* status;  // the echo window's status, or none
    const char* why;
  };
  const std::string url = Props().Internet_URL;
  // Kept in a variable of its own because the table stores its c_str() pointer, which must stay
  // valid through the loop.
  const std::string internetStatus = "Connected to " + url + " over port 80";
  const Case cases[] = {
      {&TForm_ConnectionDefaults::Button_TestLocal, 0, false, "info: Erfolgreich", nullptr, "in process"},
      {&TForm_ConnectionDefaults::Button_TestNetwork, 0, false, "info: Erfolgreich", nullptr, "the socket server"},
      {&TForm_ConnectionDefaults::Button_TestNetwork, 1, false, "error: Fehlgeschlagen", nullptr, "nobody listens there"},
      {&TForm_ConnectionDefaults::Button_TestLocal, 0, true, nullptr, "Connected local", "debug: the echo window"},
      {&TForm_ConnectionDefaults::Button_TestInternet, 0, true, nullptr, internetStatus.c_str(),
       "port 80 whatever the address says"},
  };
  const TCon_Properties before = Stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    boxes_.clear();
    std::string status;
    dialog_->fDebugMode = c.debug;
    // Port 0 in the table stands for the running server's port, which is known only at run time;
    // the case with port 1 is set as it is and must fail.
    dialog_->Network_Port->setValue(c.port ? c.port : tcp_->Port());
    // Takes the place of running the echo window. Without debug mode it is not called and status
    // stays empty, which is what a null status in the table expects.
    dialog_->RunEchoWindow = [&](TFormConnectionTest& w) { status = w.StatusText().toStdString(); };
    (dialog_.get()->*c.button)->click();
    EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    EXPECT_EQ(status, c.status ? c.status : "");
  }
  EXPECT_EQ(Stored(), before);  // a test stores nothing
}

TEST_F(ConnectionDialogTest, EchoRoundsKeepIncreaseOrDoubleTheText) {
  TComConnection con(TConInterf::ciOCD, TConType::ctSocket, Props());
  ASSERT_TRUE(con.Connected());
  // Starting from 3 characters, Keep sends 3, 3, 3, Increase adds the starting 3 each round up to
  // 12, and Double gives 3, 6, 12, 24. Zero rounds send nothing.
  struct Case {
    QRadioButton* TFormConnectionTest::*mode;
    int rounds;
    std::vector<int> sent;
  } cases[] = {{&TFormConnectionTest::Keep, 3, {3, 3, 3}},
               {&TFormConnectionTest::Increase, 4, {3, 6, 9, 12}},
               {&TFormConnectionTest::Double, 4, {3, 6, 12, 24}},
               {&TFormConnectionTest::Double, 0, {}}};
  for (const Case& c : cases) {
    TFormConnectionTest window(&con, "Connected local");
    window.CharCount->setValue(3);
    window.Repetitions->setValue(c.rounds);
    (window.*c.mode)->setChecked(true);
    // The log keeps growing over the cases, so the difference is compared: one echo call at the
    // server for each length sent.
    const int before = log_.Count(katalia::dispid::tarvikGetEcho);
    window.Button_Echo->click();
    EXPECT_EQ(window.SentLengths, c.sent);
    EXPECT_EQ(log_.Count(katalia::dispid::tarvikGetEcho) - before, static_cast<int>(c.sent.size()));
    EXPECT_TRUE(window.Button_Echo->isEnabled());
    EXPECT_FALSE(window.Button_Cancel->isEnabled());
    // The label counts from zero, so three rounds end with "2. Durchlauf mit ". With zero rounds
    // there is no such text to check.
    if (c.rounds) {
      EXPECT_TRUE(window.Panel1->text().startsWith(QString::number(c.rounds - 1) + ". Durchlauf mit "));
    }
  }
}

TEST_F(ConnectionDialogTest, ControlHookHandsBackWhatWasSaved) {
  TCon_Properties props = Props();
  // the modal dialog: change the name, save, then cancel
  QTimer::singleShot(0, [] {
    // Runs inside the dialog's own event loop. The timer has to be queued before
    // ShowConnectionDefaults, which does not return until the dialog is closed.
    auto* d = dynamic_cast<TForm_ConnectionDefaults*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->Network_NameOrIP->setText("neu.example");
    d->Button_Save->click();
    d->Button_Cancel->click();
  });
  // The result is true although the dialog was left through Cancel, because a save came before it.
  EXPECT_TRUE(ShowConnectionDefaults(props, false));
  EXPECT_EQ(props.Network_NameOrIP, "neu.example");
  EXPECT_EQ(props, Stored());
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
