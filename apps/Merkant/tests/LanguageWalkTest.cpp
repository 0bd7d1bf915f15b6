// The sales windows as an English user opens them from the main window:
// every window says what it is, and no text it shows is a German text the
// catalogue has an English entry for.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "GermanTextsCheck.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdressEdit.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelLoeschenWizzard.h"
#include "UnitBLWizzard.h"
#include "UnitBackup.h"
#include "UnitBestellenWizzard.h"
#include "UnitConfig.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitDMMain.h"
#include "UnitFrameNotizen.h"
#include "UnitLagerumbuchungWizzard.h"
#include "UnitMessages.h"
#include "UnitOptionen.h"
#include "UnitProjekte.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "WiredTest.h"

using namespace kelmoria;
using kelmoria::testing::GenericTitle;
using kelmoria::testing::TGermanTexts;

namespace {

// Runs each test with English in force and restores the previous language afterwards. The
// environment variable, the translation, the message table and DMMain are all process-wide, so
// whatever SetUp changes here TearDown has to undo for the tests that follow.
class LanguageWalkTest : public WiredTest {
 protected:
  void SetUp() override {
    // A variable that is not set comes back as a null array, which is how TearDown tells unset
    // from set but empty.
    language_ = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "en");
    // Must follow the change of LANGUAGE, since the language is chosen from it. The catalogue is
    // taken from the locale folder beside the test program.
    InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
    BuildMessageTable();  // in the language now in force, as at a start
    WiredTest::SetUp();
    DMMain = dm_.get();
  }
  void TearDown() override {
    // Cleared before the base class tears down, so the global never points to a data module that
    // is already gone.
    DMMain = nullptr;
    WiredTest::TearDown();
    SwitchTranslationOff();
    BuildMessageTable();
    if (language_.isNull())
      qunsetenv("LANGUAGE");
    else
      qputenv("LANGUAGE", language_);
  }
  QByteArray language_;
};

}  // namespace

TEST_F(LanguageWalkTest, TheMainWindowsSpeakEnglishAndSayWhatTheyAre) {
  ASSERT_EQ(CurrentLanguage(), "en");
  // The factory hands out a null start-up object. This test only shows the window and never calls
  // its StartUp, so no login takes place.
  TForm1Sales window([] { return std::unique_ptr<ISalesStartUp>(); });
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  TGermanTexts german;
  german.Walk(QStringLiteral("main window"), &window);
  const char* views[] = {"A_Adresse",        "A_Artikel",     "A_Textbausteine", "A_Projekte",
                         "A_ArchivProjekte", "A_Vorgaenge",   "A_VorgaengeGlobal", "A_ArchivVorgaenge",
                         "A_Bestellwesen",   "A_StornoJournal", "A_ReJournal",    "A_Auswertung"};
  for (const char* view : views) {
    SCOPED_TRACE(view);
    auto* action = window.findChild<QAction*>(QString::fromLatin1(view));
    ASSERT_NE(action, nullptr);
    // Triggering a disabled action does nothing, so without this check a view whose slot is empty
    // would only show up later as a missing or wrong sub-window.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QApplication::processEvents();
    // Sub-windows of earlier rounds are not closed here, so the active one is taken as the one
    // this action opened. The events processed just before let it become active.
    QMdiSubWindow* sub = window.MDIArea->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* w = sub->widget();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(GenericTitle(w->windowTitle(), w)) << view << ": \"" << w->windowTitle().toStdString() << "\"";
    german.Walk(QString::fromLatin1(view), w);
  }
  // Findings from the main window and all views are gathered first and reported together, so one
  // run lists every German text instead of stopping at the first.
  for (const auto& t : german.found) ADD_FAILURE() << t;
}

// The dialogs and editors those windows open, as they stand before the
// user's first input.
TEST_F(LanguageWalkTest, TheDialogsSpeakEnglishAndSayWhatTheyAre) {
  ASSERT_EQ(CurrentLanguage(), "en");
  TGermanTexts german;
  // Shows the window with show, not exec, so a dialog does not wait for input and the walk goes on
  // at once. Each caller keeps its window in a block of its own, which destroys it before the next
  // one is made.
  auto check = [&](const char* name, QWidget& w) {
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(GenericTitle(w.windowTitle(), &w)) << name << ": \"" << w.windowTitle().toStdString() << "\"";
    german.Walk(QString::fromLatin1(name), &w);
  };
  {
    TFormOptionen options(*dm_);
    check("options", options);
  }
  {
    TFormAdressEdit address(*dm_);
    address.Activate();
    check("address editor", address);
  }
  {
    TFormArtikelEdit article(*dm_);
    article.Init("bom", "", "", nullptr, nullptr, false, false);
    check("article editor", article);
  }
  {
    TFormVorgangAnlegenWizzard wizard(*dm_);
    wizard.Init("");
    check("new document", wizard);
  }
  {
    TFormProjektAnlegenWizzard wizard(*dm_);
    check("new project", wizard);
  }
  {
    TFormNotizen notes(*dm_);
    check("notes", notes);
  }
  {
    TFormErstanmeldungWizzard firstRun(*dm_, false);
    check("first login", firstRun);
  }
  {
    TFormArtikelLoeschenWizzard wizard(*dm_);
    check("article deletion", wizard);
  }
  {
    TFormLagerumbuchungWizzard wizard(*dm_);
    check("stock transfer", wizard);
  }
  {
    TFormBLWizzard wizard(*dm_);
    check("purchase order", wizard);
  }
  {
    TFormWareneingangWizzard wizard(*dm_);
    check("goods receipt", wizard);
  }
  {
    TFormBestellenWizzard wizard(*dm_);
    check("ordering", wizard);
  }
  {
    TFormBackup backup(*dm_);
    check("backup", backup);
  }
  for (const auto& t : german.found) ADD_FAILURE() << t;
}
