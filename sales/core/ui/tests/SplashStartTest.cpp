/*
 * Checks the program start as the user meets it: the command line picks mode and file, the splash
 * window puts both into the global configuration and shows the progress, and the start page offers
 * the main window's actions. The splash reads its parameters in the constructor and can be reached
 * through FormSplash until it is destroyed. Configuration, FormSplash and the shared slots belong
 * to the whole process, so the splash tests reset the configuration before and after and clear a
 * slot they have set. Files named on a command line are written first, because only existing ones
 * count.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QToolButton>

#include "ShellTestHelpers.h"
#include "TestEnvironment.h"
#include "UnitSalesShellHooks.h"
#include "UnitSplash.h"
#include "UnitStartseite.h"
#include "SharedSlots.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;

// An existing file switches planning on by itself, and with two files the last one wins. The
// switch needs its dash but ignores case. A name that is not an existing file changes nothing, so
// together with "-planung" it gives planning with an empty file name.
TEST(CommandLineTest, ChoosesTheMode) {
  const std::string planA = (kt::TempDir() / "Buero.qvo").string();
  const std::string planB = (kt::TempDir() / "Halle.qvo").string();
  kt::WriteFile(planA, "x");
  kt::WriteFile(planB, "x");
  const QString a = QString::fromStdString(planA), b = QString::fromStdString(planB);
  const QString missing = QString::fromStdString((kt::TempDir() / "fehlt.qvo").string());
  const QString folder = QString::fromStdString(kt::TempDir().string());

  struct {
    QStringList Params;
    bool Planning;
    std::string File;
  } cases[] = {
      {{}, false, ""},
      {{QStringLiteral("-planung")}, true, ""},
      {{QStringLiteral("-PLANUNG")}, true, ""},
      {{QStringLiteral("-Planung")}, true, ""},
      {{QStringLiteral("planung")}, false, ""},
      {{a}, true, planA},
      {{a, b}, true, planB},
      {{a, QStringLiteral("-planung")}, true, planA},
      {{missing}, false, ""},
      {{missing, QStringLiteral("-planung")}, true, ""},
      {{folder}, false, ""},  // a folder is no file
      {{QStringLiteral("-irgendwas")}, false, ""},
  };
  for (const auto& c : cases) {
    const TCommandLineChoice choice = ReadCommandLine(c.Params);
    EXPECT_EQ(choice.ForceSalesLight, c.Planning) << c.Params.join(' ').toStdString();
    EXPECT_EQ(choice.OpenFile, c.File) << c.Params.join(' ').toStdString();
  }
}

// The upper-case ending is accepted, and the path comes back in the spelling typed, not folded to
// lower case.
TEST(CommandLineTest, FileIsKeptAsTyped) {
  kt::WriteFile(kt::TempDir() / "Plan.QVO", "x");
  const QString typed = QString::fromStdString((kt::TempDir() / "Plan.QVO").string());
  EXPECT_EQ(ReadCommandLine({typed}).OpenFile, typed.toStdString());
}

TEST(SplashTest, ReadsModeAndLivesAsTheGlobalReference) {
  kt::EnsureConfig();
  int planningModuleCreated = 0;
  // The counter shows that a file on the command line alone makes the splash ask for the planning
  // module, exactly once. The slot refers to a local variable and is therefore emptied at the end.
  SharedSlots().GetDMqvo = [&] { ++planningModuleCreated; };
  const std::string program = (kt::TempDir() / "Merkant").string();
  kt::WriteFile(program, "kein Versionsblock");
  kt::WriteFile(kt::TempDir() / "plan.qvo", "x");
  {
    // Lives in a block of its own, so that its destructor has run when FormSplash is checked for
    // null.
    TFormSplash splash(program, {QString::fromStdString((kt::TempDir() / "plan.qvo").string())});
    EXPECT_EQ(FormSplash, &splash);
    EXPECT_EQ(splash.size(), QSize(400, 300));
    EXPECT_TRUE(qvoConfig->ForceSalesLight);
    EXPECT_EQ(qvoConfig->OpenFile, (kt::TempDir() / "plan.qvo").string());
    EXPECT_EQ(splash.JvLabel1->text(), QString()) << "no version block, no version";
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("Artivon initialisieren..."));
    EXPECT_EQ(planningModuleCreated, 1);
    EXPECT_TRUE(splash.Image1->pixmap().isNull()) << "no picture file beside the program";
    // Goes through the global reference, as callers without access to the window do, and replaces
    // the text of Label1.
    SplashStatus(QStringLiteral("Login"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("Login"));
  }
  EXPECT_EQ(FormSplash, nullptr);
  SplashStatus(QStringLiteral("ohne Fenster"));  // no splash: nothing happens
  SharedSlots().GetDMqvo = nullptr;
  kt::EnsureConfig();
}

// The kind of window decides: a plain QWidget leaves the splash up, a QDialog hides it, and so
// does QMessageBox, which derives from QDialog. The splash is only hidden and not destroyed.
TEST(SplashTest, TheFirstDialogOfTheStartHidesIt) {
  kt::EnsureConfig();
  const std::string program = (kt::TempDir() / "Merkant").string();
  kt::WriteFile(program, "x");
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
    bool hides;
  } cases[] = {
      {"main window", [] { return std::make_unique<QWidget>(); }, false},
      {"login or wizard", [] { return std::make_unique<QDialog>(); }, true},
      {"message box", [] {
         auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Kelmoria"),
                                                  QStringLiteral("Hinweis"));
         return std::unique_ptr<QWidget>(std::move(box));
       }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFormSplash splash(program, {});
    splash.show();
    auto w = c.make();
    w->show();
    // Lets pending events run before visibility is read, in case the hiding reaches the splash
    // through the event loop.
    QApplication::processEvents();
    EXPECT_EQ(splash.isVisible(), !c.hides);
    EXPECT_EQ(FormSplash, &splash) << "the status line may still be written";
  }
  kt::EnsureConfig();
}

TEST(SplashTest, PictureByMode) {
  kt::EnsureConfig();
  const std::string program = (kt::TempDir() / "Merkant").string();
  kt::WriteFile(program, "x");
  // The size differs from the 400 x 300 window, so the check below also shows that the picture is
  // kept at its own size.
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(QString::fromStdString((kt::TempDir() / "splash_basic.bmp").string()), "BMP"));
  {
    TFormSplash sales(program, {});
    EXPECT_TRUE(sales.Image1->pixmap().isNull()) << "sales mode wants splash_prof.bmp";
  }
  // The same folder and the same file: only the switch differs, and it makes the splash look for
  // splash_basic.bmp.
  TFormSplash planning(program, {QStringLiteral("-planung")});
  EXPECT_EQ(planning.Image1->pixmap().size(), QSize(40, 30));
  kt::EnsureConfig();
}

// The expected numbers can be worked out by hand. At 902, Panel2 is (902 - 633) / 2 = 134.5, so
// 134, and Group2 is (902 - 169) / 2 = 366.5, so 366. A third is 300.67, so 301, which puts Group1
// at 366 - 301 = 65 and Group3 at 366 + 301 = 667. At 633 the panel fills the width and starts at
// 0.
TEST(StartseiteTest, GroupsAreCentredByThirds) {
  struct {
    int Width;
    TStartseiteLayout Expected;
  } cases[] = {
      {900, {134, 66, 366, 666}},
      {902, {134, 65, 366, 667}},  // 134.5 and 366.5 round to the even neighbour
      {633, {0, 21, 232, 443}},
  };
  for (const auto& c : cases) {
    const TStartseiteLayout l = StartseiteLayout(c.Width, 633, 169);
    EXPECT_EQ(l.Panel2, c.Expected.Panel2) << c.Width;
    EXPECT_EQ(l.Group1, c.Expected.Group1) << c.Width;
    EXPECT_EQ(l.Group2, c.Expected.Group2) << c.Width;
    EXPECT_EQ(l.Group3, c.Expected.Group3) << c.Width;
  }
}

// The page finds its actions by object name below the owner and names each button "Btn" plus that
// name. Text, enabled state and click all come from the action.
TEST(StartseiteTest, ButtonsRunTheMainWindowsActions) {
  kt::EnsureConfig();
  QObject owner;
  auto* adresse = new QAction(QStringLiteral("Adressen"), &owner);
  adresse->setObjectName(QStringLiteral("A_Adresse"));
  adresse->setEnabled(true);
  auto* artikel = new QAction(QStringLiteral("Artikel"), &owner);
  artikel->setObjectName(QStringLiteral("A_Artikel"));
  artikel->setEnabled(false);
  int runs = 0;
  QObject::connect(adresse, &QAction::triggered, [&] { ++runs; });

  QMdiArea area;
  area.resize(900, 600);
  area.show();
  // Not deleted here: the page sits in a sub-window of the area, which takes it along when the
  // area is destroyed.
  auto* page = new TFormStartseite(&owner, &area);
  EXPECT_EQ(page->windowTitle(), QStringLiteral("Start"));
  auto* button = page->findChild<QToolButton*>(QStringLiteral("BtnA_Adresse"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), QStringLiteral("Adressen"));
  EXPECT_EQ(button->size(), QSize(137, 33));
  button->click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("BtnA_Artikel"))->isEnabled());
  // Only two actions exist in this test, so the group creates its buttons even where no action of
  // that name is found.
  EXPECT_EQ(page->JvgGroupBox2->findChildren<QToolButton*>().size(), 6);
  EXPECT_EQ(page->JvgGroupBox1->title(), QStringLiteral("Stammdaten "));

  // closing does nothing
  QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(page->parentWidget());
  ASSERT_TRUE(frame);
  frame->close();
  // Qt deletes a closed sub-window through a deferred delete. Running those events now makes sure
  // that the page has really stayed and is not just waiting to be removed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(area.subWindowList().size(), 1);
  EXPECT_TRUE(frame->isMaximized());
  page->resize(900, 500);
  // Uses the width the page really has, since the maximized sub-window may not leave it at the
  // requested 900.
  EXPECT_EQ(page->JvgGroupBox2->x(), StartseiteLayout(page->width(), 633, 169).Group2);
}

}  // namespace
}  // namespace kelmoria
