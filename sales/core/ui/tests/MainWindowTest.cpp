/*
 * Runs the sales main window against a fake data module and a fake telephone line and checks
 * start-up, actions, menus, views, header, dialling and closing. Both fakes write calls as plain
 * strings into one log owned by the fixture, so a test can compare the order of calls across the
 * two. The program's other parts are stood in for by functions put into the process-wide slot
 * tables, which the fixture empties before and after a test. A window test usually fills slots,
 * calls Create, then StartUp, then triggers actions and reads the widgets. The SalesFormat tests
 * need no window and compare number and date texts for given locales.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <map>
#include <set>

#include "ActionTableChecks.h"
#include "SharedSlots.h"
#include "UnitBackup.h"
#include "IconTheme.h"
#include "MissingDependency.h"
#include "ShellTestHelpers.h"
#include "TestEnvironment.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitFormmanager.h"
#include "UnitMdiChild.h"
#include "UnitSalesFormat.h"
#include "UnitSalesImages.h"
#include "UnitSalesShellHooks.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;

// The main data module's tenant side as the start-up sees it.
class TFakeDMMain : public ISalesStartUp {
 public:
  // The log is held by reference and belongs to the fixture, so this object must not outlive it.
  // The window owns the fake, and TearDown destroys the window while the log still exists.
  explicit TFakeDMMain(std::vector<std::string>& log) : Log(log) {}
  std::vector<std::string>& Log;
  // The fields from here to Settings steer the answers the start-up gets. They have to be set in
  // the setup function given to Create, before StartUp reads them.
  bool LoginResult = true;
  bool Connects = true;
  std::string EigeneAdrID = "ADR1";
  std::map<std::string, std::string> Settings;

  // Only a successful login fills in user and tenant in the shared configuration; the status bar
  // test later reads "Meier" and "Demo" back from the window. A cancelled login leaves the
  // configuration as it was.
  bool Login(QWidget*) override {
    Log.push_back("Login");
    if (LoginResult) {
      qvoConfig->AktUser = "Meier";
      qvoConfig->AktMandant = "Demo";
    }
    return LoginResult;
  }
  void GrantAllRights() override { Log.push_back("GrantAllRights"); }
  // A failed connection does not throw here: the call is logged either way, and the caller learns
  // the outcome from IsConnected, which then returns the value of Connects.
  void ConnectMandant(const std::string& path) override { Log.push_back("ConnectMandant " + path); connected = Connects; }
  bool IsConnected() const override { return connected; }
  void Disconnect() override { Log.push_back("Disconnect"); connected = false; }
  // When a test clears EigeneAdrID, the id built here comes from an empty text, which is the case
  // where the planning start-up runs the wizard.
  TUID GetEigeneAdrID() override { Log.push_back("GetEigeneAdrID"); return TUID(EigeneAdrID); }
  std::string PlanungsAccountName() const override { return "dusko"; }
  TUID CreatePlanungsVorgang() override { Log.push_back("CreatePlanungsVorgang"); return "V1"; }
  // The call is logged before it throws, so a test can prove both that it was made and that the
  // failure did not stop the steps after it.
  void ClearPlanungsdaten() override { Log.push_back("ClearPlanungsdaten"); throw std::runtime_error("ignoriert"); }
  void BestellwesenBereinigen() override { Log.push_back("BestellwesenBereinigen"); }
  bool SettingsContains(const std::string& n) override { return Settings.count(n) > 0; }
  // Settings are kept as text, and only "1" reads as true. A missing name gives the caller's
  // default, while "0" or other text gives false even if the default is true.
  bool SettingsGetBool(const std::string& n, bool d) override {
    auto it = Settings.find(n);
    return it == Settings.end() ? d : it->second == "1";
  }
  std::string SettingsGetValue(const std::string& n, const std::string& d) override {
    auto it = Settings.find(n);
    return it == Settings.end() ? d : it->second;
  }
  // Writing a value leaves no trace in the log, only SettingsSave does. Tests therefore check the
  // value in Settings and the moment of saving in the log.
  void SettingsSetBool(const std::string& n, bool v) override { Settings[n] = v ? "1" : "0"; }
  void SettingsSave() override { Log.push_back("SettingsSave"); }
  // The leading "0" makes it visible whether a number went through here: "123" reaches the
  // telephone line as "0123".
  std::string NormalizeForDialing(const std::string& n) override { return "0" + n; }
  std::string ServerVersion() override { return "LI-V3.0"; }
  std::string DBVersion() override { return "5.0.1"; }

 private:
  bool connected = false;
};

// Stands for the telephone line and records how the shell drives it. It lives in the fixture, not
// in the window, so its state can be set and read before, during and after the window's life.
class TFakeTelephony : public TNullTelephony {
 public:
  std::vector<std::string>& Log;
  bool FailOnStart = false;
  bool Active = false;
  THandler Incoming, CallEnd;
  explicit TFakeTelephony(std::vector<std::string>& log) : Log(log) {}
  bool GetActive() const override { return Active; }
  void SetActive(bool v) override {
    // Logging comes first, so a failed start still appears as "SetActive true". Active changes
    // only after the throw is passed, so it stays false on failure, and switching off works even
    // with FailOnStart set.
    Log.push_back(std::string("SetActive ") + (v ? "true" : "false"));
    if (v && FailOnStart) throw ETelephonyError("Leitung belegt");
    Active = v;
  }
  void SetDevice(const std::string& d) override { Log.push_back("SetDevice " + d); }
  void SetOnIncomingCall(THandler h) override { Incoming = std::move(h); }
  void SetOnCallEnd(THandler h) override { CallEnd = std::move(h); }
  // No call object is handed back; the number is checked through the log entry alone.
  std::optional<TTapiCall> Dial(const std::string& n) override {
    Log.push_back("Dial " + n);
    return std::nullopt;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The slot tables are process-wide, so leftovers of an earlier test would enable actions here.
  // The backup view has to be registered after the tables are emptied, or its registration would
  // be lost again.
  void SetUp() override {
    kt::EnsureConfig();
    ResetTerminateRequest();
    SalesCoreSlots() = TSalesCoreSlots{};
    SalesCoreUiSlots() = TSalesCoreUiSlots{};
    RegisterBackupView();  // the core's own window, as the program's wiring registers it
    // The slot hands out the address of the fixture's own member and logs which mode asked for it.
    // It captures this, which is why TearDown empties the table before the fixture goes away.
    SalesCoreSlots().GetTapiManager = [this](bool salesMode) {
      log.push_back(std::string("GetTapiManager ") + (salesMode ? "sales" : "light"));
      return &tapi;
    };
  }
  void TearDown() override {
    // The window goes first, because its destructor still calls the data module, which writes into
    // the log, and the slots should still be filled at that point.
    window.reset();
    SalesCoreSlots() = TSalesCoreSlots{};
    SalesCoreUiSlots() = TSalesCoreUiSlots{};
    ResetTerminateRequest();
    kt::EnsureConfig();
  }
  // Builds and shows the window without starting it; tests call StartUp themselves when they need
  // it. The setup function runs inside the factory, before the window receives the data module, so
  // changes made there are seen from the first access on.
  void Create(const std::function<void(TFakeDMMain&)>& setup = {}) {
    window = std::make_unique<TForm1Sales>([this, setup] {
      auto dm = std::make_unique<TFakeDMMain>(log);
      // With this setting present the start-up does not ask the invoice question, which would open
      // a dialog. It is set before setup runs, so that a test can erase it again.
      dm->Settings["RECHNUNG_DRUCK_BUCHEN"] = "0";
      if (setup) setup(*dm);
      // Ownership moves to the window with the return below. This raw pointer is for looking into
      // the fake and dangles as soon as the window is reset.
      fake = dm.get();
      log.push_back("DMMain created");
      return dm;
    });
    window->resize(1100, 750);
    window->show();
  }
  // The order of the members matters: tapi binds to log and so comes after it, and window comes
  // last so that it is destroyed before everything it uses.
  std::vector<std::string> log;
  TFakeTelephony tapi{log};
  TFakeDMMain* fake = nullptr;
  std::unique_ptr<TForm1Sales> window;
};

TEST_F(MainWindowTest, SalesStartUpOrder) {
  Create([](TFakeDMMain& dm) { dm.Settings["TAPI_ENABLED"] = "1"; dm.Settings["TAPI_DEVICE"] = "Leitung 1"; });
  // Holds if either half is false: the main menu may exist before start-up, but it must not be
  // both installed as the window's menu bar and visible.
  EXPECT_FALSE(window->menuBar()->isVisible() && window->menuBar() == window->JvMainMenu1);
  EXPECT_FALSE(window->JvOutlookBar1->isVisible());
  window->StartUp();
  // The whole log is compared, so an extra, missing or swapped call fails the test. Reading
  // settings is not logged, which is why fetching TAPI_ENABLED and TAPI_DEVICE does not show up
  // between the entries.
  EXPECT_EQ(log, (std::vector<std::string>{"DMMain created", "Login", "GrantAllRights", "GetTapiManager sales",
                                           "SetDevice Leitung 1", "SetActive true"}));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Kelmoria sales")));
  EXPECT_TRUE(window->Started());
  EXPECT_EQ(window->menuBar(), window->JvMainMenu1);
  EXPECT_TRUE(window->JvOutlookBar1->isVisible());
  EXPECT_TRUE(window->JvGradientHeaderPanel1->isVisible());
  EXPECT_TRUE(window->statusBar()->isVisible());
  EXPECT_TRUE(window->PageScroller1->isVisible());
  // The panels alternate between caption and value: 0 and 2 hold the labels, 1 and 3 the user and
  // tenant that Login wrote into the configuration.
  EXPECT_EQ(window->StatusPanels[0]->text(), QStringLiteral("Benutzer:"));
  EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("Meier"));
  EXPECT_EQ(window->StatusPanels[2]->text(), QStringLiteral("Mandant:"));
  EXPECT_EQ(window->StatusPanels[3]->text(), QStringLiteral("Demo"));
  EXPECT_EQ(window->HeaderText(), QStringLiteral("Start"));
  ASSERT_EQ(window->MDIArea->subWindowList().size(), 1);
  EXPECT_EQ(window->MDIArea->subWindowList().front()->widget()->windowTitle(), QStringLiteral("Start"));
  EXPECT_TRUE(window->Timer1->isActive());
  EXPECT_EQ(window->Timer1->interval(), 1000);

  // A picture is written only when the environment names a directory, and the outcome of saving
  // does not influence the test.
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR"))
    window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("Merkant-main.png")));
}

TEST_F(MainWindowTest, CancelledLoginClosesWithoutTelephonyOrTimer) {
  Create([](TFakeDMMain& dm) { dm.LoginResult = false; });
  window->StartUp();
  // The log ends with Login: no rights are granted and the telephony manager is not even asked
  // for. The window hides itself and asks the program to terminate.
  EXPECT_EQ(log, (std::vector<std::string>{"DMMain created", "Login"}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->Timer1->isActive());
  EXPECT_TRUE(TerminateRequested());
  EXPECT_FALSE(window->Started());
}

TEST_F(MainWindowTest, PlanningOnlyStartUpOrder) {
  // Selects the planning-only start-up, which shows no login but connects straight to the database
  // named by LightDB.
  qvoConfig->ForceSalesLight = true;
  QWidget* editor = nullptr;
  // Receives the id that CreatePlanungsVorgang returned, "V1", and opens a bare widget in its
  // place. The window has to remember the returned widget as FormVorgangEdit, which is checked
  // below.
  SalesCoreUiSlots().OpenPlanungsVorgang = [&](QMdiArea* area, const TUID& id) -> QWidget* {
    log.push_back("OpenPlanungsVorgang " + id.str());
    editor = new QWidget;
    AddMdiChild(editor, area, false)->showMaximized();
    return editor;
  };
  Create();
  window->StartUp();
  // TAPI_ENABLED and TAPI_DEVICE are not set here, so the line gets an empty device name, hence
  // the trailing blank in "SetDevice ", and is switched off explicitly. The editor opens before
  // telephony is touched.
  EXPECT_EQ(log, (std::vector<std::string>{"DMMain created", "ConnectMandant " + qvoConfig->LightDB(), "GetEigeneAdrID",
                                           "GrantAllRights", "CreatePlanungsVorgang", "OpenPlanungsVorgang V1",
                                           "GetTapiManager light", "SetDevice ", "SetActive false"}));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Planung Kelmoria")));
  // Without a login the user name comes from PlanungsAccountName and is shown in the status bar
  // like a normal user.
  EXPECT_EQ(qvoConfig->AktUser.str(), "dusko");
  EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("dusko"));
  EXPECT_EQ(window->FormVorgangEdit, editor);
  EXPECT_FALSE(window->JvOutlookBar1->isVisible()) << "the shell stays hidden";
  EXPECT_NE(window->menuBar(), window->JvMainMenu1);
  EXPECT_TRUE(window->Timer1->isActive());

  // the order editor survives tidying of the work area
  EXPECT_TRUE(window->MinimizeOrCloseChildren());
  EXPECT_FALSE(window->FormVorgangEdit.isNull());
}

TEST_F(MainWindowTest, PlanningOnlyStopsEarly) {
  // The rows stop at different steps. Without a connection nothing follows ConnectMandant and no
  // termination is requested; a missing own address leads to the wizard, and refusing it
  // terminates; accepting it lets the start-up go on to CreatePlanungsVorgang. The timer is
  // expected to run only in that last row.
  struct {
    bool Connects;
    bool HasOwnAddress;
    bool WizardOk;
    bool Terminates;
    std::string LastCall;
  } cases[] = {
      {false, true, true, false, "ConnectMandant"},
      {true, false, false, true, "Wizard"},
      {true, false, true, false, "CreatePlanungsVorgang"},
  };
  for (const auto& c : cases) {
    // The log and the termination flag outlive one round of the loop, so they are cleared or the
    // next row would see the results of the previous one.
    log.clear();
    ResetTerminateRequest();
    qvoConfig->ForceSalesLight = true;
    SalesCoreUiSlots().RunErstanmeldungWizzard = [&](QWidget*) {
      log.push_back("Wizard");
      return c.WizardOk;
    };
    Create([&](TFakeDMMain& dm) {
      dm.Connects = c.Connects;
      if (!c.HasOwnAddress) dm.EigeneAdrID.clear();
    });
    window->StartUp();
    std::vector<std::string> calls;
    // Keeps only the three steps the table speaks of and cuts each at its first blank, so
    // "ConnectMandant" followed by a path becomes "ConnectMandant". "Wizard" has no blank; find
    // then gives npos and substr keeps the whole word.
    for (const auto& l : log)
      if (l.rfind("ConnectMandant", 0) == 0 || l == "Wizard" || l == "CreatePlanungsVorgang") calls.push_back(l.substr(0, l.find(' ')));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), c.LastCall);
    EXPECT_EQ(TerminateRequested(), c.Terminates) << c.LastCall;
    EXPECT_EQ(window->Timer1->isActive(), c.LastCall == "CreatePlanungsVorgang") << c.LastCall;
    // Create assigns a new window to the pointer, which would build the new one before destroying
    // the old. Resetting here keeps the old destructor's log entries ahead of the clear at the top
    // of the loop.
    window.reset();
  }
}

TEST_F(MainWindowTest, TelephonyThatFailsIsSwitchedOff) {
  tapi.FailOnStart = true;
  Create([](TFakeDMMain& dm) { dm.Settings["TAPI_ENABLED"] = "1"; });
  // Has to exist before StartUp: the error message is modal and would otherwise wait for a user.
  // It answers the dialogs and collects their texts.
  kt::TModalAnswerer answer;
  window->StartUp();
  ASSERT_EQ(answer.Texts.size(), 1u);
  EXPECT_EQ(answer.Texts[0],
            "Fehler beim Starten der TAPI Schnittstelle. TAPI Schnittstelle wird deaktiviert.\nLeitung belegt");
  // The failure is written back to the settings, the line is switched off as the last telephony
  // call, and the start-up still runs to its end, as the active timer shows.
  EXPECT_EQ(fake->Settings["TAPI_ENABLED"], "0");
  EXPECT_FALSE(tapi.Active);
  EXPECT_EQ(log.back(), "SetActive false");
  EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(MainWindowTest, InvoiceSettingAskedOnceAndStoredAsFalse) {
  int optionsShown = 0;
  SalesCoreSlots().ShowOptionen = [&](int page) {
    EXPECT_EQ(page, 10);
    ++optionsShown;
  };
  // Removes the value Create put in, so that the start-up finds no decision about booking printed
  // invoices.
  Create([](TFakeDMMain& dm) { dm.Settings.erase("RECHNUNG_DRUCK_BUCHEN"); });
  kt::TModalAnswerer answer;
  window->StartUp();
  EXPECT_EQ(optionsShown, 1);
  ASSERT_EQ(answer.Texts.size(), 2u);
  // rfind with position 0 succeeds only at the very start, so this compares the beginning of the
  // message and leaves the rest of its text open.
  EXPECT_EQ(answer.Texts[1].rfind("Rechnungen werden zukünftig nach Druck nicht verbucht.", 0), 0u);
  EXPECT_EQ(fake->Settings["RECHNUNG_DRUCK_BUCHEN"], "0");
  // If nothing was saved, find returns end, which is not less than any position, so the comparison
  // below also fails when the save is missing altogether.
  const auto saved = std::find(log.begin(), log.end(), "SettingsSave");
  EXPECT_LT(saved, std::find(log.begin(), log.end(), "GetTapiManager sales")) << "saved before telephony starts";
}

TEST_F(MainWindowTest, InvoiceSettingPresentAsksNothing) {
  Create();  // the fake holds RECHNUNG_DRUCK_BUCHEN = false
  kt::TModalAnswerer answer;
  // Called directly, without StartUp. The stored value is "0", so it is the presence of the
  // setting that counts as an answer, not whether it is true.
  window->CheckRechnungseinstellung();
  EXPECT_TRUE(answer.Texts.empty());
}

TEST_F(MainWindowTest, ReminderOpensTheNewsletterOnlyWhenNeverOffered) {
  int shown = 0;
  SalesCoreSlots().ShowNewsletterAnmeldung = [&] { ++shown; };
  Create();
  // The two dates run through the same window, and the counter is read after both: 0.0 stands for
  // never offered and opens the registration, 45000.0 does not, so the total stays at 1.
  for (double date : {0.0, 45000.0}) {
    qvoConfig->SetDateLastShowNewsletterAbo(date);
    // The timer is started by hand because StartUp was not called, and its handler is called
    // directly to avoid the wait. The handler must stop the timer itself, so that the reminder
    // comes once per start.
    window->Timer1->start();
    window->Timer1Timer();
    EXPECT_FALSE(window->Timer1->isActive());
  }
  EXPECT_EQ(shown, 1);
}

TEST_F(MainWindowTest, ActionsCaptionsAndWhatIsThere) {
  Create();
  std::set<std::string> names;
  for (const auto& a : window->Actions().Rows()) {
    QAction* action = window->Action(a.Name);
    ASSERT_TRUE(action) << a.Name;
    EXPECT_EQ(action->text().toStdString(), a.Caption);
    // Collecting the names in a set makes a doubled name count once, so the size below is the
    // number of distinct actions.
    names.insert(a.Name);
  }
  EXPECT_EQ(names.size(), 26u);
  // These depend on slots that the fixture left empty, so they are shown but disabled. A_IBBackup
  // is in the enabled group below because SetUp registers its view.
  for (const char* later : {"A_Adresse", "A_Artikel", "A_Projekte", "A_Vorgaenge", "A_StornoJournal",
                            "A_Voreinstellungen", "A_Notizen", "A_EditEigeneAdresse", "A_Raumplanung"})
    EXPECT_FALSE(window->Action(later)->isEnabled()) << later;
  for (const char* now :
       {"A_Home", "A_CloseAll", "A_Close", "A_Info", "A_Hilfe", "A_BestellwesenBereinigen", "A_IBBackup"})
    EXPECT_TRUE(window->Action(now)->isEnabled()) << now;
  EXPECT_EQ(window->Action("A_LiveSupport")->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_FALSE(window->Action("A_LiveSupport")->isVisible()) << "no remote-support client installed";
}

// With no part there and with every part there, an enabled action of the
// shell does something, and no key or menu entry is there twice; with
// every part there every action is usable.
TEST_F(MainWindowTest, EveryEnabledActionHasAHandlerAndNoEntryTwice) {
  Create();
  // The check returns a list of fault texts. Comparing with an empty list, instead of testing a
  // flag, makes a failure print what is wrong.
  EXPECT_EQ(kt::ActionTableFaults(window->Actions(), *window), std::vector<std::string>{});
  // Gives each action of the table a view factory, so that none is disabled for lack of one.
  for (const auto& r : window->Actions().Rows()) SalesCoreUiSlots().Views[r.Name] = [](TForm1Sales&) { return TSalesView{}; };
  auto& hooks = SalesCoreSlots();
  hooks.ShowOptionen = [](int) {};
  hooks.ShowNotizen = hooks.NeuerVorgang = hooks.VorgangOeffnen = SharedSlots().ShowPlanung = hooks.EditEigeneAdresse =
      [] {};
  // The slots were filled after the window was built, so the enabled states have to be worked out
  // anew.
  window->UpdateActions();
  // a hidden action is never enabled: the remote-support client is not installed here
  for (const auto& r : window->Actions().Rows())
    EXPECT_EQ(window->Action(r.Name)->isEnabled(), window->Action(r.Name)->isVisible()) << r.Name;
  EXPECT_EQ(kt::ActionTableFaults(window->Actions(), *window), std::vector<std::string>{});
  // The fixture resets the two sales tables but not SharedSlots, so this entry has to be taken
  // back by hand or it would stay set for later tests.
  SharedSlots().ShowPlanung = nullptr;
}

// Actions, menus and outlook buttons carry the theme's pictures; the
// one the theme lacks comes from the program's resources.
TEST_F(MainWindowTest, ActionsMenusAndButtonsShowIcons) {
  if (!InitIconTheme()) KELMORIA_SKIP_MISSING("the icon theme breeze (breeze-icon-theme) is not installed");
  Create();
  // An icon can be non-null and still draw nothing. Rendering it and looking for one pixel that is
  // not fully transparent proves that there is a picture.
  auto painted = [](const QIcon& icon) {
    const QImage image = icon.pixmap(21, 21).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
  };
  for (const auto& a : window->Actions().Rows()) {
    QAction* action = window->Action(a.Name);
    EXPECT_TRUE(painted(action->icon())) << a.Name;
  }
  struct Case {
    const char* action;
    const char* theme;  // empty: the theme has none, the resources do
  } cases[] = {
      {"A_Home", "go-home"},           {"A_Close", "application-exit"},    {"A_Adresse", "x-office-address-book"},
      {"A_Artikel", "package-x-generic"}, {"A_Voreinstellungen", "configure"}, {"A_Hilfe", "help-contents"},
      {"A_Info", "help-about"},        {"A_Auswertung", "view-statistics"}, {"A_Bestellwesen", ""},
      {"A_LiveSupport", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const QString name = SalesActionIconName(QString::fromLatin1(c.action));
    EXPECT_EQ(QIcon::hasThemeIcon(name), *c.theme != 0);
    if (*c.theme) {
      EXPECT_EQ(name.toStdString(), c.theme);
    }
  }
  // Only buttons that stand for an action are checked; the icon they show has to have arrived from
  // that action.
  for (QToolButton* button : window->JvOutlookBar1->findChildren<QToolButton*>())
    if (button->defaultAction()) {
      EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    }
  // The first menu is "Datei", which has no separators. A separator carries no icon and would fail
  // the loop below.
  QMenu* datei = window->JvMainMenu1->actions().first()->menu();
  for (QAction* item : datei->actions()) EXPECT_FALSE(item->icon().isNull()) << item->objectName().toStdString();
}

// The number format of the start: the system's marks, frozen, and "€".
TEST_F(MainWindowTest, CurrencyFormatIsTheEuroInTheUsersMarks) {
  Create();
  // QLocale() without arguments gives the process-wide default, so this shows that the default is
  // already the format chosen from system and language.
  EXPECT_EQ(QLocale(), SalesNumberLocale(QLocale::system(), CurrentLanguage()))
      << "later changes of the system's format no longer reach the program";
  EXPECT_EQ(SalesCurrencySymbol(), QStringLiteral("€"));
  // The loop changes the default locale for the whole process, so the value found here is kept and
  // put back at the end.
  const QLocale start;
  // The blanks in the expected texts are not ordinary ones: U+00A0 stands between amount and sign,
  // and U+202F is the French group mark. A plain space typed instead looks the same but does not
  // match. The values are text because a double cannot hold amounts like 0.005 exactly, and the
  // rows on the half depend on exactness.
  struct Case {
    QLocale locale;
    const char* value;
    const char* text;
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "1234.5", "1.234,50\u00a0€"},
      {QLocale(QLocale::German, QLocale::Germany), "-0.004", "0,00\u00a0€"},  // rounds to zero, no sign
      {QLocale(QLocale::German, QLocale::Germany), "-0.005", "-0,01\u00a0€"},  // half away from zero, as stored
      {QLocale(QLocale::English, QLocale::UnitedStates), "1234.5", "€1,234.50"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "-7.25", "(€7.25)"},  // the locale's own negative form
      {QLocale(QLocale::French, QLocale::France), "1234.5", "1\u202f234,50\u00a0€"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString() + " " + c.value);
    QLocale::setDefault(c.locale);
    EXPECT_EQ(CurrencyText(Currency::FromString(c.value)).toStdString(), QString::fromUtf8(c.text).toStdString());
  }
  QLocale::setDefault(start);
}

// The marks follow the system's format; a system without regional settings
// shows a German interface's numbers with German marks.
TEST(SalesFormat, TheNumberFormatFollowsTheSystemAndAGermanInterfaceWithoutOne) {
  // The interface language matters only when the system has the C locale: with "de" it gives
  // 1.234,50, with "en" the C locale's own 1234.50 without a group mark. With a real regional
  // setting the language is ignored, so a US system keeps 1,234.50 under a German interface and a
  // Swiss one keeps its apostrophe and point.
  const struct {
    QLocale system;
    const char* language;
    const char* shown;  // 1234.5 with two decimals
  } cases[] = {
      {QLocale::c(), "de", "1.234,50"},
      {QLocale::c(), "en", "1234.50"},
      {QLocale(QLocale::German, QLocale::Germany), "de", "1.234,50"},
      {QLocale(QLocale::German, QLocale::Germany), "en", "1.234,50"},  // the user's own marks win
      {QLocale(QLocale::English, QLocale::UnitedStates), "de", "1,234.50"},
      {QLocale(QLocale::German, QLocale::Switzerland), "de", "1’234.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system.name().toStdString() + " " + c.language);
    EXPECT_EQ(SalesNumberLocale(c.system, c.language).toString(1234.5, 'f', 2).toStdString(),
              QString::fromUtf8(c.shown).toStdString());
  }
}

// Dates keep their four-digit year in every language; the stamp has the
// seconds and no time zone.
TEST(SalesFormat, DatesShowFourDigitYears) {
  const QLocale start;
  // Day 29 cannot be taken for a month, so swapped fields would show. Hour 14 tells the 24-hour
  // clock from 2 PM, and minute 5 and second 9 show whether leading zeros are kept.
  const QDateTime moment(QDate(2026, 12, 29), QTime(14, 5, 9));
  const struct {
    QLocale locale;
    const char* date;
    const char* stamp;
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "29.12.2026", "29.12.2026 14:05:09"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12/29/2026", "12/29/2026 2:05:09 PM"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "29/12/2026", "29/12/2026 14:05:09"},
      {QLocale::c(), "29 Dec 2026", "29 Dec 2026 14:05:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    EXPECT_EQ(DateText(moment.date()).toStdString(), c.date);
    EXPECT_EQ(DateTimeText(moment).toStdString(), QString::fromUtf8(c.stamp).toStdString());
  }
  QLocale::setDefault(start);
}

// Amounts on screen round as the database stores NUMERIC columns (half
// away from zero), not half-even as the currency type computes.
TEST(SalesFormat, AmountsRoundAsTheDatabaseStores) {
  const QLocale start;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Rows with an even digit before the half tell the two rules apart: half-even would turn
  // 1234.565 into 1.234,56 and 2.5 into 2, where 1.234,57 and 3 are expected. After 7.135 or
  // 999.995 both rules agree.
  const struct {
    const char* value;
    int decimals;
    const char* text;
  } cases[] = {
      {"7.125", 2, "7,13"},       // a tax total: half-even would show 7,12
      {"7.135", 2, "7,14"},       // the tie above an odd digit rounds up as well
      {"-7.125", 2, "-7,13"},     // away from zero on the negative side
      {"7.1249", 2, "7,12"},      // below the half
      {"1234.565", 2, "1.234,57"},
      {"999.995", 2, "1.000,00"},  // the carry reaches the group mark
      {"12.3456", 4, "12,3456"},   // all four decimals: nothing to round
      {"2.5", 0, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AmountText(Currency::FromString(c.value), c.decimals).toStdString(), c.text);
  }
  QLocale::setDefault(start);
}

TEST_F(MainWindowTest, MenuGroupsAndOutlookPages) {
  Create();
  // Group is the number by which the menu of an open view is later merged into the bar. The gaps
  // between the numbers leave room for a view's menu to stand between two main menus.
  struct {
    const char* Caption;
    int Group;
    std::vector<std::string> Items;  // "-" separator
  } menus[] = {
      {"Datei", 10, {"A_Home", "A_CloseAll", "A_Close"}},
      {"Stammdaten", 40, {"A_Adresse", "A_EditEigeneAdresse", "A_Artikel", "A_Textbausteine"}},
      {"Projekte", 70, {"A_Projekte", "A_ArchivProjekte"}},
      {"Vorgänge", 100, {"A_VorgangNeu", "A_VorgangOeffnen", "-", "A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal"}},
      {"Optionen", 130, {"A_Voreinstellungen", "A_Notizen"}},
      {"Extras", 160,
       {"A_StornoJournal", "A_ReJournal", "A_Auswertung", "A_IBBackup", "-", "A_BestellwesenBereinigen", "-", "A_Raumplanung"}},
      {"Hilfe", 190, {"A_Hilfe", "A_Info", "-", "A_LiveSupport"}},
  };
  const auto top = window->JvMainMenu1->actions();
  // Asserted, not just expected, because the loop indexes top and menus with the same counter.
  ASSERT_EQ(top.size(), 7);
  for (int i = 0; i < 7; ++i) {
    QMenu* m = top[i]->menu();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title().toStdString(), menus[i].Caption);
    EXPECT_EQ(m->property("GroupIndex").toInt(), menus[i].Group);
    std::vector<std::string> items;
    for (QAction* a : m->actions()) items.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    EXPECT_EQ(items, menus[i].Items) << menus[i].Caption;
  }

  // The pages are not a copy of the menus: A_Bestellwesen has a button but no menu entry, while
  // A_IBBackup, A_BestellwesenBereinigen and A_Raumplanung are reachable from the menu only.
  const std::vector<std::vector<std::string>> pages = {
      {"A_Adresse", "A_EditEigeneAdresse", "A_Artikel", "A_Textbausteine"},
      {"A_Projekte", "A_ArchivProjekte", "A_VorgangNeu", "A_VorgangOeffnen", "A_Vorgaenge", "A_ArchivVorgaenge",
       "A_VorgaengeGlobal", "A_Bestellwesen"},
      {"A_Voreinstellungen", "A_Notizen"},
      {"A_StornoJournal", "A_ReJournal", "A_Auswertung"},
  };
  ASSERT_EQ(window->JvOutlookBar1->count(), 4);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(window->JvOutlookBar1->itemText(p), QString::fromUtf8(kOutlookPages[p]));
    std::vector<std::string> buttons;
    for (QToolButton* b : window->JvOutlookBar1->widget(p)->findChildren<QToolButton*>())
      buttons.push_back(b->defaultAction()->objectName().toStdString());
    EXPECT_EQ(buttons, pages[p]);
  }
}

// A list window of a later part, as its factory makes it.
QWidget* MakeList(const QString& caption) {
  // No area is passed to AddMdiChild, yet the tests expect to find the window in the main window's
  // MDIArea. The caption matters, since the header is derived from the opened view.
  auto* w = new QWidget;
  w->setWindowTitle(caption);
  AddMdiChild(w, nullptr, false)->showMaximized();
  return w;
}

TEST_F(MainWindowTest, ViewHeadersAndOutlookPage) {
  // The header is not simply page name plus window caption: "Vorgänge (global)" is shown as
  // "Vorgänge - Vorgänge", while the archive views keep their suffix.
  struct {
    const char* Action;
    const char* Caption;
    const char* Header;
    int Page;
  } cases[] = {
      {"A_Adresse", "Adressliste", "Stammdaten - Adressliste", 0},
      {"A_Textbausteine", "Textbausteine", "Stammdaten - Textbausteine", 0},
      {"A_Projekte", "Projekte", "Vorgänge - Projekte", 1},
      {"A_ArchivProjekte", "Projekte (Archiv)", "Vorgänge - Projekte (Archiv)", 1},
      {"A_Vorgaenge", "Vorgänge", "Vorgänge - Vorgänge", 1},
      {"A_VorgaengeGlobal", "Vorgänge (global)", "Vorgänge - Vorgänge", 1},
      {"A_ArchivVorgaenge", "Vorgänge (Archiv)", "Vorgänge - Vorgänge (Archiv)", 1},
      {"A_Bestellwesen", "Warenkorb", "Vorgänge - Warenkorb", 1},
      {"A_StornoJournal", "Storno - Journal", "Extras - Storno - Journal", 3},
      {"A_Auswertung", "Auswertung", "Extras - Auswertung", 3},
      {"A_IBBackup", "Datensicherung", "Extras - Datensicherung", 3},
  };
  for (const auto& c : cases) {
    // Copied into the factory by value, because the factory runs long after this loop has ended.
    // For A_IBBackup the entry made in SetUp is replaced.
    const QString caption = QString::fromUtf8(c.Caption);
    SalesCoreUiSlots().Views[c.Action] = [caption](TForm1Sales&) { return TSalesView{MakeList(caption), nullptr}; };
  }
  Create();
  window->StartUp();
  for (const auto& c : cases) {
    ASSERT_TRUE(window->Action(c.Action)->isEnabled()) << c.Action;
    // Page 2 is expected by no row, so a view that fails to turn the side bar to its own page is
    // noticed.
    window->JvOutlookBar1->setCurrentIndex(2);
    window->Action(c.Action)->trigger();
    EXPECT_EQ(window->HeaderText().toStdString(), c.Header) << c.Action;
    // The backup action has no button on the side bar, so its page is left unchecked.
    if (std::string(c.Action) != "A_IBBackup") {
      EXPECT_EQ(window->JvOutlookBar1->currentIndex(), c.Page) << c.Action;
    }
  }
  // each view closed the one before; the start page stays
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->MDIArea->subWindowList().size(), 2);
}

// The header follows the window in front: closing a view brings the start
// page forward and the header names it again; the view, back in front,
// names itself as it did when it opened.
TEST_F(MainWindowTest, TheHeaderFollowsTheWindowInFront) {
  SalesCoreUiSlots().Views["A_Adresse"] = [](TForm1Sales&) {
    return TSalesView{MakeList(QStringLiteral("Adressliste")), nullptr};
  };
  Create();
  window->StartUp();
  const QString start = window->HeaderText();
  window->Action("A_Adresse")->trigger();
  ASSERT_EQ(window->HeaderText().toStdString(), "Stammdaten - Adressliste");
  QMdiSubWindow* liste = window->MDIArea->activeSubWindow();
  ASSERT_TRUE(liste);
  liste->widget()->setWindowTitle(QStringLiteral("Adressliste (gefiltert)"));
  EXPECT_EQ(window->HeaderText().toStdString(), "Stammdaten - Adressliste") << "a view keeps its header";
  liste->widget()->setWindowTitle(QStringLiteral("Adressliste"));
  // With only the start page and the list open, this brings the start page to the front.
  for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
    if (sub != liste) window->MDIArea->setActiveSubWindow(sub);
  EXPECT_EQ(window->HeaderText(), start) << "the start page in front";
  window->MDIArea->setActiveSubWindow(liste);
  EXPECT_EQ(window->HeaderText().toStdString(), "Stammdaten - Adressliste");
  // the side bar turns to the view's page when it comes to the front again
  window->JvOutlookBar1->setCurrentIndex(3);
  for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
    if (sub != liste) window->MDIArea->setActiveSubWindow(sub);
  window->MDIArea->setActiveSubWindow(liste);
  EXPECT_EQ(window->JvOutlookBar1->currentIndex(), 0) << "the address list's page";
  // a project window is named once it has loaded, after it came to the front
  auto* projekt = new QWidget;
  // This window was not opened by a view action, so it has no fixed header; unlike the list, its
  // changing title is taken over while it is in front.
  AddMdiChild(projekt, window->MDIArea, false)->showMaximized();
  window->MDIArea->setActiveSubWindow(MdiFrameOf(projekt));
  projekt->setWindowTitle(QStringLiteral("Projekte - bearbeiten"));
  EXPECT_EQ(window->HeaderText().toStdString(), "Projekte - bearbeiten");
  // With the list in front again, a new title on the project window behind it must leave the
  // header alone.
  window->MDIArea->setActiveSubWindow(liste);
  projekt->setWindowTitle(QStringLiteral("anders"));
  EXPECT_EQ(window->HeaderText().toStdString(), "Stammdaten - Adressliste") << "only the front window names it";
  MdiFrameOf(projekt)->close();
  window->MDIArea->setActiveSubWindow(liste);
  liste->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Deleting the closed windows can cause further activation events; these are handled before the
  // header is read.
  QApplication::processEvents();
  EXPECT_EQ(window->HeaderText(), start) << "the view closed";
}

TEST_F(MainWindowTest, SecondClickWhileAViewOpensIsIgnored) {
  int made = 0;
  SalesCoreUiSlots().Views["A_Adresse"] = [&](TForm1Sales& main) {
    ++made;
    // Triggers the same action from inside its own factory. Without the guard this would call the
    // factory again and again without end; with it, made stays at 1.
    main.Action("A_Adresse")->trigger();  // the click that arrives while the list opens
    return TSalesView{MakeList(QStringLiteral("Adressliste")), nullptr};
  };
  int failures = 0;
  SalesCoreUiSlots().Views["A_Artikel"] = [&](TForm1Sales&) -> TSalesView {
    ++failures;
    // The exception must not leave the trigger: the shell is expected to show its text in a
    // message, then drop the busy state and the wait cursor.
    throw std::runtime_error("Artikelliste kaputt");
  };
  Create();
  window->Action("A_Adresse")->trigger();
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(window->Busy());
  {
    kt::TModalAnswerer answer;
    window->Action("A_Artikel")->trigger();
    ASSERT_EQ(answer.Texts.size(), 1u);
    EXPECT_EQ(answer.Texts[0], "Artikelliste kaputt");
  }
  EXPECT_FALSE(window->Busy()) << "cleared after the failure";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A third click shows that the guard was released after both the normal and the failed opening:
  // made goes from 1 to 2.
  window->Action("A_Adresse")->trigger();
  EXPECT_EQ(made, 2);
}

TEST_F(MainWindowTest, ChildMenuIsMergedByGroup) {
  QMenuBar* childMenu = nullptr;
  SalesCoreUiSlots().Views["A_Adresse"] = [&](TForm1Sales&) {
    QWidget* w = MakeList(QStringLiteral("Adressliste"));
    childMenu = new QMenuBar(w);
    QMenu* m = childMenu->addMenu(QStringLiteral("Adressen"));
    // The group is equal to that of a main menu, so the view's menu replaces it instead of
    // standing beside it.
    m->setProperty("GroupIndex", 40);  // takes the place of "Stammdaten"
    return TSalesView{w, childMenu};
  };
  Create();
  window->StartUp();
  window->Action("A_Adresse")->trigger();
  std::vector<std::string> visible;
  // Only visible entries are counted, so a main menu that the merge hides may stay in the bar.
  for (QAction* a : window->JvMainMenu1->actions())
    if (a->isVisible()) visible.push_back(a->text().toStdString());
  EXPECT_EQ(visible, (std::vector<std::string>{"Datei", "Adressen", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"}));

  // The child's menu bar has the list as its parent and is destroyed with it, after which
  // "Stammdaten" has to show again.
  window->Action("A_Home")->trigger();  // closes the list, its menu goes with it
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  visible.clear();
  for (QAction* a : window->JvMainMenu1->actions())
    if (a->isVisible()) visible.push_back(a->text().toStdString());
  EXPECT_EQ(visible,
            (std::vector<std::string>{"Datei", "Stammdaten", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"}));
}

// The menu bar keeps its order whichever view merged last, whatever window
// is in front, and once the views are gone: a list closed while the next
// one opens takes only its own menu away.
TEST_F(MainWindowTest, TheMenuBarKeepsItsOrderAcrossViewsAndClosing) {
  // Makes a factory from caption, menu title and group. The inner function copies them; the two
  // pointers refer to string literals, which live as long as the program.
  const auto view = [](const char* caption, const char* menu, int group) {
    return [=](TForm1Sales&) {
      QWidget* w = MakeList(QString::fromUtf8(caption));
      auto* bar = new QMenuBar(w);
      bar->addMenu(QString::fromUtf8(menu))->setProperty("GroupIndex", group);
      return TSalesView{w, bar};
    };
  };
  // Group 41 equals none of the main menus, so the menu is inserted after 40 and before 70;
  // likewise 101 lands between 100 and 130.
  SalesCoreUiSlots().Views["A_Adresse"] = view("Adressliste", "Adressen bearbeiten", 41);
  SalesCoreUiSlots().Views["A_Artikel"] = view("Artikelliste", "Artikel bearbeiten", 41);
  SalesCoreUiSlots().Views["A_Vorgaenge"] = view("Vorgänge", "Vorgänge bearbeiten", 101);
  Create();
  window->StartUp();
  const auto visible = [&] {
    // Finishes the deletion of the view just closed before reading the bar, so that a late removal
    // of its menu, which must not disturb the new view's menu, is already included.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    std::vector<std::string> v;
    for (QAction* a : window->JvMainMenu1->actions())
      if (a->isVisible()) v.push_back(a->text().toStdString());
    return v;
  };
  using V = std::vector<std::string>;
  const V haupt{"Datei", "Stammdaten", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"};
  struct {
    const char* action;
    V menus;
  } cases[] = {
      {"A_Adresse", {"Datei", "Stammdaten", "Adressen bearbeiten", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"}},
      {"A_Artikel", {"Datei", "Stammdaten", "Artikel bearbeiten", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"}},
      {"A_Vorgaenge", {"Datei", "Stammdaten", "Projekte", "Vorgänge", "Vorgänge bearbeiten", "Optionen", "Extras", "Hilfe"}},
      {"A_Adresse", {"Datei", "Stammdaten", "Adressen bearbeiten", "Projekte", "Vorgänge", "Optionen", "Extras", "Hilfe"}},
  };
  for (const auto& c : cases) {
    window->Action(c.action)->trigger();
    EXPECT_EQ(visible(), c.menus) << c.action;
  }
  // another window in front and back again: the same bar
  QMdiSubWindow* liste = window->MDIArea->activeSubWindow();
  for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
    if (sub != liste) window->MDIArea->setActiveSubWindow(sub);
  // The view is still open behind the start page, so its menu stays; it leaves the bar when the
  // view closes, not when it loses the front.
  EXPECT_EQ(visible(), cases[3].menus) << "the start page in front";
  window->MDIArea->setActiveSubWindow(liste);
  EXPECT_EQ(visible(), cases[3].menus);
  window->Action("A_Home")->trigger();
  EXPECT_EQ(visible(), haupt) << "the views closed";
}

// A child that may refuse to close.
class TRefusing : public QWidget {
 public:
  bool Refuse = true;

 protected:
  // A close event arrives accepted, so doing nothing lets the window close; only ignoring it
  // refuses.
  void closeEvent(QCloseEvent* e) override {
    if (Refuse) e->ignore();
  }
};

TEST_F(MainWindowTest, TidyingTheWorkAreaAndClosing) {
  Create();
  window->StartUp();  // start page open
  auto* project = new QWidget;
  project->setWindowTitle(QStringLiteral("Projekt 1"));
  AddMdiChild(project, window->MDIArea, false)->showMaximized();
  // Being registered with the form manager makes the difference: this window is minimized when the
  // work area is tidied, while the plain list is closed.
  window->Formmanager()->Add(project);
  auto* refusing = new TRefusing;
  AddMdiChild(refusing, window->MDIArea, false)->show();
  auto* list = new QWidget;
  // Turns null when the widget is deleted, which makes it possible to ask about the list without
  // touching a dead pointer.
  QPointer<QWidget> listGuard(list);
  AddMdiChild(list, window->MDIArea, false)->show();

  // One refusal makes the result false but does not end the walk. The list was added after the
  // refusing window and is still closed.
  EXPECT_FALSE(window->MinimizeOrCloseChildren()) << "one child refused";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(listGuard) << "the walk goes on after a refusal";
  EXPECT_TRUE(MdiFrameOf(project)->isMinimized());

  window->close();
  EXPECT_TRUE(window->isVisible()) << "a refusing child keeps the main window open";
  refusing->Refuse = false;
  window->close();
  EXPECT_FALSE(window->isVisible());
  // Closing the main window goes further than tidying: the project that was only minimized before
  // is now closed too and has left the form manager.
  EXPECT_EQ(window->Formmanager()->Count(), 0) << "project windows were closed first";
}

TEST_F(MainWindowTest, HomeTwiceShowsTheSameStartPage) {
  Create();
  window->StartUp();
  QWidget* first = window->MDIArea->subWindowList().front()->widget();
  window->Action("A_Home")->trigger();
  ASSERT_EQ(window->MDIArea->subWindowList().size(), 1);
  // The same widget pointer shows that the open start page is kept, not closed and built again.
  EXPECT_EQ(window->MDIArea->subWindowList().front()->widget(), first);
  EXPECT_EQ(window->HeaderText(), QStringLiteral("Start"));
}

TEST_F(MainWindowTest, PurchasingCleanUpNeedsTwoYes) {
  struct {
    QMessageBox::StandardButton Answer;
    bool Runs;
  } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}, {QMessageBox::Cancel, false}};
  for (const auto& c : cases) {
    log.clear();
    Create();
    // Gives the same answer to each dialog. Yes leads to three of them: two questions and the
    // success message. No or Cancel ends at the first question, so only one text is collected and
    // the clean-up is not logged.
    kt::TModalAnswerer answer(c.Answer);
    window->Action("A_BestellwesenBereinigen")->trigger();
    const bool ran = std::find(log.begin(), log.end(), "BestellwesenBereinigen") != log.end();
    EXPECT_EQ(ran, c.Runs);
    if (c.Runs) {
      ASSERT_EQ(answer.Texts.size(), 3u);
      EXPECT_EQ(answer.Texts[1], "Möchten Sie das Bestellwesen wirklich bereinigen?");
      EXPECT_EQ(answer.Texts[2], "Bestellwesen erfolgreich bereinigt.");
      EXPECT_EQ(window->HeaderText(), QStringLiteral("Start"));
    } else {
      EXPECT_EQ(answer.Texts.size(), 1u);
    }
    window.reset();
  }
}

TEST_F(MainWindowTest, DialNeedsAnActiveLineAndNormalises) {
  Create();
  window->Dial("123");
  EXPECT_TRUE(std::find(log.begin(), log.end(), "Dial 0123") == log.end());
  // Set directly and not through SetActive, so no log entry is added. The same call that did
  // nothing before now dials the normalised number, "0123" for "123".
  tapi.Active = true;
  window->Dial("123");
  EXPECT_EQ(log.back(), "Dial 0123");
}

TEST_F(MainWindowTest, DestroyDisconnectsAndIgnoresPlanningClean) {
  Create();
  // Connects the fake by hand, without a start-up, so that there is a connection for the
  // destructor to close.
  fake->ConnectMandant("x");
  window.reset();  // ClearPlanungsdaten throws, which is ignored
  // Guards the index below: size() is unsigned, and with fewer than two entries the subtraction
  // would wrap to a huge number.
  ASSERT_GE(log.size(), 2u);
  // The order shows that clearing the planning data comes before the disconnect, and that its
  // exception neither escapes the destructor nor skips the disconnect.
  EXPECT_EQ(log[log.size() - 2], "ClearPlanungsdaten");
  EXPECT_EQ(log.back(), "Disconnect");
}

}  // namespace
}  // namespace kelmoria
