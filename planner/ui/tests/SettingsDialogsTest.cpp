// The world and page settings: every accepted entry reaches the scene at
// once, entries outside the bounds do not, and the window reads the result.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QDir>
#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QProgressBar>

#include <cmath>
#include <csignal>
#include <QFile>
#include <sys/resource.h>

#include "DLGPOVnotFound.h"
#include "DlgEinstellungen.h"
#include "GLBase.h"
#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjects.h"
#include "MeshUtils.h"
#include "MyGLGraphic.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "PlannerMainWindow.h"
#include "SceneDocuments.h"
#include "SceneFiles.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

// Drives the two settings dialogs, the main window's settings, defaults and export actions and the
// POV-Ray notice, and checks what they change in the scene, in qvoConfig and on disk. The fixture
// gives each Settings test a fresh scene manager m with known values; tests that open TForm_Main
// check the manager inside that window instead. Dialogs are bound with SetSceneManager and then
// loaded with Fill, after which edits act on the bound scene. Callbacks such as ChooseColor,
// ConfirmUnitChange and ShowError are replaced so that no prompt waits for a user. qvoConfig and
// ObjectDefaults are global, so tests have to put them back.
struct Settings : ::testing::Test {
  TGLSceneManager m{false, nullptr, nullptr};
  void SetUp() override {
    // Created by the first test that needs it and then shared by the later ones, so its unit
    // cannot be assumed and is set on the next line.
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    qvoConfig->SetUseInch(false);
    m.Grid->XSamplingScale.Step = m.Grid->YSamplingScale.Step = m.Grid->ZSamplingScale.Step = 0.1f;
    m.RotAngle = 15;
    m.KeyMoveDistance = 0.005f;
    m.Sky->Visible = false;
    m.Floor->Visible = false;
  }
  // Runs after a failed ASSERT too, so a test that switches to inches cannot change the texts the
  // next one expects.
  void TearDown() override { qvoConfig->SetUseInch(false); }
};

TEST_F(Settings, WorldDialogShowsTheSceneAndAppliesEntriesWithinBounds) {
  TEinstellungen_3D d;
  d.SetSceneManager(&m);
  d.Fill();
  // The scene holds metres and the dialog shows millimetres: the fixture's 0.1 reads 100 and its
  // key distance of 0.005 reads 5.
  EXPECT_EQ(d.Edit_Raster->text(), "100");
  EXPECT_EQ(d.Edit_Winkel->text(), "15");
  EXPECT_EQ(d.Edit_KeyDistance->text(), "5");
  EXPECT_FALSE(d.CheckBox2->isChecked());
  EXPECT_TRUE(d.Button3->isEnabled()) << "background colour only without the sky";
  EXPECT_FALSE(d.CheckBox3->isChecked());

  // The rows run in order on one dialog, and each lists the whole state expected after it. A
  // refused entry therefore repeats the values of the row before: 91 after 45 leaves the angle at
  // 45. Moving a row means adapting those that follow.
  struct {
    TValidateEdit* edit;
    const char* text;
    float step, key;
    int angle;
  } cases[] = {
      {d.Edit_Raster, "50", 0.05f, 0.005f, 15},
      {d.Edit_Raster, "0", 0.05f, 0.005f, 15},  // below the minimum: kept
      {d.Edit_Raster, "abc", 0.05f, 0.005f, 15},
      {d.Edit_Winkel, "45", 0.05f, 0.005f, 45},
      {d.Edit_Winkel, "91", 0.05f, 0.005f, 45},
      {d.Edit_KeyDistance, "20", 0.05f, 0.02f, 45},
      {d.Edit_KeyDistance, "101", 0.05f, 0.02f, 45},
      {d.Edit_KeyDistance, "0,5", 0.05f, 0.02f, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No accept follows, so the expectations below hold while the dialog is still open.
    c.edit->setText(c.text);
    EXPECT_FLOAT_EQ(m.Grid->XSamplingScale.Step, c.step);
    EXPECT_FLOAT_EQ(m.Grid->ZSamplingScale.Step, c.step);
    EXPECT_FLOAT_EQ(m.KeyMoveDistance, c.key);
    EXPECT_EQ(m.RotAngle, c.angle);
  }
  // A grid step at its maximum hides the grid.
  d.Edit_Raster->setText("100");
  EXPECT_FALSE(m.Grid->Visible);
  d.Edit_Raster->setText("99");
  EXPECT_TRUE(m.Grid->Visible);

  d.CheckBox1->setChecked(false);
  // UseGrid is a flag of its own, apart from Visible, which the grid step has just switched.
  EXPECT_FALSE(m.Grid->UseGrid);
  d.CheckBox3->setChecked(true);
  EXPECT_TRUE(m.Floor->Visible);
  EXPECT_TRUE(m.FloorLines->Visible);
  d.CheckBox2->setChecked(true);
  EXPECT_TRUE(m.Sky->Visible);
  EXPECT_FALSE(d.Button3->isEnabled());

  // Closing raises a grid step below the minimum to it.
  d.Edit_Raster->setText("0");
  // Typing 0 left the scene at the 99 mm entered before. Only accept replaces it, in the edit and
  // in the scene alike: 1 mm is a step of 0.001.
  d.accept();
  EXPECT_EQ(d.Edit_Raster->text(), "1");
  EXPECT_FLOAT_EQ(m.Grid->XSamplingScale.Step, 0.001f);
}

TEST_F(Settings, FloorAndBackgroundColoursChangeOnlyWhenConfirmed) {
  // Declared before the dialog, which keeps a plain pointer to it, so that the buffer is destroyed
  // last.
  gl::TGLSceneBuffer buffer;
  TEinstellungen_3D d;
  d.SetSceneManager(&m);
  d.Buffer = &buffer;
  d.Fill();
  m.Floor->Material.LibMaterialName = "Parkett";
  // An invalid QColor is what Qt's colour dialog returns on cancel; neither button may change
  // anything then.
  d.ChooseColor = [](const QColor&) { return QColor(); };
  d.Button1->click();
  d.Button3->click();
  EXPECT_EQ(m.Floor->Material.LibMaterialName, "Parkett");
  EXPECT_FLOAT_EQ(buffer.BackgroundColor[1], 1);
  // Red is chosen because its green part is 0 while the background's green starts at 1, so index 1
  // shows whether the colour arrived.
  d.ChooseColor = [](const QColor&) { return QColor(255, 0, 0); };
  d.Button1->click();
  d.Button3->click();
  // A confirmed colour takes the place of the library material, so the name is emptied along with
  // the new diffuse values.
  EXPECT_EQ(m.Floor->Material.LibMaterialName, "");
  EXPECT_FLOAT_EQ(m.Floor->Material.FrontProperties.Diffuse[0], 1);
  EXPECT_FLOAT_EQ(m.Floor->Material.FrontProperties.Diffuse[1], 0);
  EXPECT_FLOAT_EQ(buffer.BackgroundColor[1], 0);
}

TEST_F(Settings, InchModeShowsAndStoresInches) {
  // Switched before the dialog is built and filled, so that texts and bounds both come up in
  // inches.
  qvoConfig->SetUseInch(true);
  TEinstellungen_3D d;
  d.SetSceneManager(&m);
  d.Fill();
  // 0.1 m times 39.370079 is 3.937, shown with two decimals.
  EXPECT_EQ(d.Edit_Raster->text(), "3.94");
  EXPECT_DOUBLE_EQ(d.Edit_Raster->MaxValue, 4);
  EXPECT_DOUBLE_EQ(d.Edit_KeyDistance->MaxValue, 6);
  d.Edit_Raster->setText("2");
  // Entries are converted back to metres: 2 inches are stored as about 0.0508.
  EXPECT_NEAR(m.Grid->XSamplingScale.Step, 2 / 39.370079, 1e-6);
  d.Edit_KeyDistance->setText("0.5");
  EXPECT_NEAR(m.KeyMoveDistance, 0.5 / 39.370079, 1e-6);
  d.Edit_KeyDistance->setText("7");  // above 6 inches
  EXPECT_NEAR(m.KeyMoveDistance, 0.5 / 39.370079, 1e-6);
}

TEST_F(Settings, PageScaleResizesTheSheet) {
  TEinstellungen_2D d;
  d.SetSceneManager(&m);
  d.Fill(nullptr);
  d.Edit_Scale->setText("50");
  EXPECT_FLOAT_EQ(m.Floor->Scale()[0], PaperWidth * 50);
  EXPECT_FLOAT_EQ(m.Floor->Scale()[1], PaperHeight * 50);
  // The offset is half the scaled size, 50 / 2 = 25, so it has to change with every new scale. The
  // sheet's height counts along negative z.
  EXPECT_FLOAT_EQ(m.Floor->Position()[0], PaperWidth * 25);
  EXPECT_FLOAT_EQ(m.Floor->Position()[2], -PaperHeight * 25);
  // The grid's upper limits follow the sheet; left at the old scale, they would no longer match
  // its edges.
  EXPECT_FLOAT_EQ(m.Grid->XSamplingScale.Max, PaperWidth * 50);
  EXPECT_FLOAT_EQ(m.Grid->YSamplingScale.Max, PaperHeight * 50);
  for (const char* bad : {"1001", "0", "x"}) {
    d.Edit_Scale->setText(bad);
    EXPECT_FLOAT_EQ(m.Floor->Scale()[0], PaperWidth * 50) << bad;
  }
  // Read back by a new dialog.
  TEinstellungen_2D again;
  // This dialog has seen no entry, so the 50 can only come from the scene.
  again.SetSceneManager(&m);
  again.Fill(nullptr);
  EXPECT_EQ(again.Edit_Scale->text(), "50");
}

TEST_F(Settings, UnitChangeNeedsTheConfirmation) {
  TEinstellungen_2D d;
  d.SetSceneManager(&m);
  d.Fill(nullptr);
  d.ConfirmUnitChange = [] { return false; };
  // Selecting the entry asks for confirmation at once; a refusal puts the box back to index 0 and
  // leaves the unit alone.
  d.ComboBox1->setCurrentIndex(1);
  EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
  EXPECT_FALSE(qvoConfig->UseInch());
  d.ConfirmUnitChange = [] { return true; };
  // Works as a second attempt only because the refusal reset the index: a combo box reports no
  // change when its current index is set again.
  d.ComboBox1->setCurrentIndex(1);
  EXPECT_TRUE(qvoConfig->UseInch());
  EXPECT_FLOAT_EQ(LengthUnitFactor, 39.370079f);
  // A confirmed change of unit also closes the dialog, without a call to accept here.
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Through the window: the settings reach its scene, interactor and grid
// actions, and only on their own page.
TEST_F(Settings, WindowActionsOpenTheirDialogOnTheirPage) {
  TForm_Main w;
  int shown = 0;
  // Takes the place of showing the dialog and edits it as a user would. Both dialogs arrive
  // through their common base, hence the cast for the box that only the page settings have.
  w.RunSettingsDialog = [&](TEinstellungenBase& d) {
    ++shown;
    d.Edit_Winkel->setText("30");
    d.CheckBox1->setChecked(false);
    if (auto* page = dynamic_cast<TEinstellungen_2D*>(&d)) page->ChkBox_UseAutoFang->setChecked(false);
  };
  // Page 2 admits the world settings and page 0 the page settings; the counter shows that the
  // other action opens nothing.
  w.SetPage(2);
  w.Action("ActEinstellungen_2D")->trigger();
  EXPECT_EQ(shown, 0);
  w.Action("ActEinstellungen_3D")->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(w.SceneManager().RotAngle, 30);
  EXPECT_FALSE(w.Action("RasterFang")->isChecked());
  w.SetPage(0);
  w.Action("ActEinstellungen_3D")->trigger();
  EXPECT_EQ(shown, 1);
  w.Action("ActEinstellungen_2D")->trigger();
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(w.Interactor().UseAutoFang);
}

// The defaults file holds the settings a new planning starts from; a full
// disk leaves the old file whole and says so.
TEST_F(Settings, DefaultsFileIsReadBackAndSurvivesAFullDisk) {
  TForm_Main w;
  QString error;
  w.ShowError = [&](const QString& t) { error = t; };
  w.SceneManager().RotAngle = 33;
  ASSERT_TRUE(w.SaveDefaultsScene()) << error.toStdString();
  const QString file = w.DefaultsFileName();
  // A second manager is loaded from the file, so the 33 cannot be left over from the window's own
  // scene.
  TGLSceneManager back(false, nullptr, nullptr);
  TSceneSettings read;
  ASSERT_TRUE(LoadSceneFile(back, read, file.toStdString()));
  EXPECT_EQ(back.RotAngle, 33);

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray kept = f.readAll();
  f.close();
  // Changed so that a save that got through would not match the bytes kept above.
  w.SceneManager().RotAngle = 44;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error instead.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again.
  lim.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &lim);
  const bool saved = w.SaveDefaultsScene();
  // Put back before the first check, because the limit holds for every file the process writes, a
  // redirected test log included.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(error.startsWith("Die Voreinstellungen können nicht gespeichert werden")) << error.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), kept);
  EXPECT_FALSE(QFile::exists(file + ".part")) << "no partial file beside it";
  EXPECT_FALSE(w.ProgressBar()->isVisible());
}

// "Neu" starts from the saved defaults: a wall height of 3000 saved with
// "Voreinstellungen speichern" is the next new planning's; the planning is
// then nameless, so "Speichern" never writes over the defaults file.
TEST_F(Settings, ANewPlanningStartsFromTheSavedDefaults) {
  const int kept = ObjectDefaults.WallHeight;
  {
    TForm_Main w;
    QString error;
    w.ShowError = [&](const QString& t) { error = t; };
    ObjectDefaults.WallHeight = 3000;
    ASSERT_TRUE(w.SaveDefaultsScene()) << error.toStdString();
  }
  // Differs from the saved 3000, so the value found after "Neu" must have come from the file.
  ObjectDefaults.WallHeight = 2600;
  TForm_Main w;
  w.Action("DateiNeu")->trigger();
  EXPECT_EQ(ObjectDefaults.WallHeight, 3000);
  EXPECT_TRUE(w.FileName().isEmpty());
  EXPECT_EQ(w.windowTitle(), "Vistrel");
  EXPECT_FALSE(w.Action("Undo_Action")->isEnabled());
  // The global and the file both outlive this test and would otherwise shape later new plannings.
  ObjectDefaults.WallHeight = kept;
  QFile::remove(w.DefaultsFileName());
}

// The links open their target and close the notice; the shipped
// installation files are offered only when their folder is there.
TEST(PovRayNotice, LinksAndShippedFiles) {
  const QString shipped = TPOVError::ShippedFolder();
  // The test creates this folder and removes it with its contents at the end, so it must not run
  // where one already exists.
  ASSERT_FALSE(QDir(shipped).exists());
  // The order matters: the folder is made in the second pass and stays until after the loop.
  for (const bool withFolder : {false, true}) {
    SCOPED_TRACE(withFolder);
    if (withFolder) {
      ASSERT_TRUE(QDir().mkpath(shipped));
    }
    for (const int link : {2, 4}) {
      // A new notice for each link, since a click closes it, and built after the folder is made or
      // known to be absent.
      TPOVError d;
      // isVisible is true only for a child of a shown window, so the label checks need this.
      d.show();
      EXPECT_EQ(d.Label3->isVisible(), withFolder);
      EXPECT_EQ(d.Label4->isVisible(), withFolder);
      EXPECT_TRUE(d.Label1->text().startsWith("Bitte installieren sie die aktuelle Version von POV-Ray"));
      QStringList opened;
      d.Open = [&](const QString& t) { opened << t; };
      // Without the folder the fourth label is hidden, so there is no link to follow.
      if (link == 4 && !withFolder) continue;
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(link == 2 ? d.Label2 : d.Label4, &release);
      EXPECT_EQ(opened, QStringList{link == 2 ? d.Label2->text() : shipped});
      EXPECT_EQ(d.result(), QDialog::Accepted);
    }
  }
  QDir(shipped).removeRecursively();
}

// "Block exportieren" follows the selection as the menu opens and writes
// the selected graphic; a failed write says so and leaves nothing.
TEST(WindowBlockExport, FollowsTheSelection) {
  TForm_Main w;
  QString error;
  w.ShowError = [&](const QString& t) { error = t; };
  TGLSceneManager& m = w.SceneManager();
  TGLBlock* block = m.BlockPool->AddBlock("Kiste", "1");
  BuildBoxMesh(*block->AddNewChild<gl::TGLFreeForm>(), {0, 0, 0}, {1, 1, 1}, false);
  auto* g = m.Sceneqvo->AddGraphic(nullptr);
  g->AddProxy3D()->SetMasterObject(block);
  QMenu* extras = nullptr;
  // The menu is found by the action it holds, so its title may change freely.
  for (QAction* a : w.MainMenu(false)->actions())
    if (a->menu() && a->menu()->actions().contains(w.Action("Export_Block"))) extras = a->menu();
  ASSERT_TRUE(extras);
  // Emitted by hand, as the action's state is brought up to date on this signal; the menu itself
  // never opens.
  emit extras->aboutToShow();
  EXPECT_FALSE(w.Action("Export_Block")->isEnabled());
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  emit extras->aboutToShow();
  EXPECT_TRUE(w.Action("Export_Block")->isEnabled());

  QTemporaryDir dir;
  const QString model = dir.filePath("kiste.3ds");
  // The flag goes with the format: true for the 3DS file here, false for the DXF file below.
  ASSERT_TRUE(w.ExportBlockFile(model, true)) << error.toStdString();
  QFile f(model);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("\x4d\x4d", 2));  // the main chunk
  EXPECT_FALSE(w.ExportBlockFile(dir.filePath("fehlt/kiste.dxf"), false));
  EXPECT_TRUE(error.startsWith("Die DXF-Datei kann nicht geschrieben werden")) << error.toStdString();
  EXPECT_FALSE(QDir(dir.filePath("fehlt")).exists());
}

}  // namespace
}  // namespace kelmoria
