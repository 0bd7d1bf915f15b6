// Viewer packages written by the planner and read back as the viewer
// does, and the viewer build of the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "ViewerBuild.h"
#include "ViewerPackage.h"

namespace kelmoria {
namespace {

// Checks the package format, the window's package writer and the viewer's start, by building files
// by hand and by reading back what the planner saved. A package is the viewer program, 15 bytes of
// tags, the scene and the scene's length in 8 bytes. The start scene comes from the package itself
// or, failing that, from defaults.qvv in the same folder. ReadAll returns an empty array for a
// file that cannot be opened, so a caller has to rule that out before comparing contents.
QByteArray ReadAll(const QString& f) {
  QFile file(f);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// runs on after a failure. The destructor of QFile flushes and closes the file.
void WriteAll(const QString& f, const QByteArray& data) {
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}
// Writes the number as 8 bytes, lowest first: 258 becomes 02 01 followed by six zeros. The cast to
// unsigned gives negative numbers a defined pattern, so -5 becomes FB followed by seven FF.
QByteArray Length(qint64 n) {
  QByteArray b(8, '\0');
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((static_cast<quint64>(n) >> (8 * i)) & 0xff);
  return b;
}

TEST(ViewerPackage, OnlyTheExactLayoutIsAPackage) {
  QTemporaryDir dir;
  // The literal is split because the E would otherwise be read as another hex digit of \x7f. The
  // 18 counts that byte and the 17 characters after it.
  const QByteArray program("\x7f" "ELF program bytes", 18), scene("scene document");
  struct Case {
    const char* why;
    QByteArray file;
    bool package;
  } cases[] = {
      {"program, tags, scene, length", program + "QVOFILE   QVV  " + scene + Length(scene.size()), true},
      {"an empty scene", program + "QVOFILE   QVV  " + Length(0), true},
      {"the plain program", program, false},
      {"a length larger than the file", program + "QVOFILE   QVV  " + scene + Length(1 << 30), false},
      {"a negative length", program + "QVOFILE   QVV  " + scene + Length(-5), false},
      {"the first tag in lower case", program + "qvofile   QVV  " + scene + Length(scene.size()), false},
      {"the second tag without its blanks", program + "QVOFILE   QVV" + scene + Length(scene.size()), false},
      {"shorter than a trailer", QByteArray("abc"), false},
  };
  for (const auto& c : cases) {
    const QString f = dir.filePath("p");
    // Every case overwrites the same file, as opening with WriteOnly truncates it.
    WriteAll(f, c.file);
    std::string got;
    EXPECT_EQ(ReadViewerPackage(f.toStdString(), got), c.package) << c.why;
    if (c.package) {
      // Tags and length take 15 + 8 = 23 bytes. In the first case the file has 18 + 15 + 14 + 8 =
      // 55 bytes, so the scene is the 14 bytes from offset 33.
      EXPECT_EQ(QByteArray::fromStdString(got), c.file.mid(program.size() + 15, c.file.size() - program.size() - 23))
          << c.why;
    }
  }
}

TEST(ViewerPackage, ThePlannersPackageOpensInTheViewerWithItsScene) {
  QTemporaryDir dir;
  const QString package = dir.filePath("Planung Meier");
  TForm_Main planner;
  auto& m = planner.SceneManager();
  testing_support::AddCubeGraphic(m, "Tisch");
  testing_support::AddCubeGraphic(m, "Stuhl");
  const int objects = m.Sceneqvo->Count();
  ASSERT_TRUE(planner.SaveViewerPackage(package));
  // The viewer program must lie beside the test program under this name; the next line stops the
  // test if it is missing, since any file starts with an empty array.
  const QByteArray bytes = ReadAll(package), viewer = ReadAll(QCoreApplication::applicationDirPath() + "/Vistrel");
  ASSERT_FALSE(viewer.isEmpty());
  EXPECT_TRUE(bytes.startsWith(viewer)) << "the viewer program byte for byte";
  EXPECT_EQ(bytes.mid(viewer.size(), 15), "QVOFILE   QVV  ");
  EXPECT_EQ(bytes.right(8), Length(bytes.size() - viewer.size() - 23)) << "the length of the scene, not of the file";
  // The package is started like a program, so the written file needs the execute permission.
  EXPECT_TRUE(QFileInfo(package).isExecutable());

  TForm_Main viewerWindow;
  ApplyViewerRestrictions(viewerWindow);
  OpenViewerStartScene(viewerWindow, package);
  EXPECT_EQ(viewerWindow.SceneManager().Sceneqvo->Count(), objects);
  EXPECT_EQ(viewerWindow.windowTitle(), "Vistrel");
}

TEST(ViewerPackage, WithoutPackageTheDefaultSceneBesideTheProgramOpens) {
  QTemporaryDir dir;
  TForm_Main planner;
  testing_support::AddCubeGraphic(planner.SceneManager(), "Tisch");
  ASSERT_TRUE(planner.SaveSceneFileAs(dir.filePath("defaults.qvv")));
  // Without tags this is no package, which sends the start to defaults.qvv beside it.
  WriteAll(dir.filePath("Vistrel"), "plain program");
  TForm_Main viewer;
  OpenViewerStartScene(viewer, dir.filePath("Vistrel"));
  EXPECT_EQ(viewer.SceneManager().Sceneqvo->Count(), 1);
  QFile::remove(dir.filePath("defaults.qvv"));
  TForm_Main empty;
  // With neither package nor default scene the viewer starts empty.
  OpenViewerStartScene(empty, dir.filePath("Vistrel"));
  EXPECT_EQ(empty.SceneManager().Sceneqvo->Count(), 0);
}

TEST(ViewerPackage, AFailedWriteSaysSoAndLeavesNoPartialFile) {
  QTemporaryDir dir;
  TForm_Main planner;
  testing_support::AddCubeGraphic(planner.SceneManager(), "Tisch");
  QString error;
  planner.ShowError = [&](const QString& t) { error = t; };

  // a folder that does not exist
  EXPECT_FALSE(planner.SaveViewerPackage(dir.filePath("fehlt/paket")));
  EXPECT_TRUE(error.startsWith("Das Viewer-Paket ")) << error.toStdString();

  // a full disk: the size limit stops the write half-way; the file that
  // was there stays as it was
  const QString target = dir.filePath("paket");
  WriteAll(target, "old package");
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  // The limit has to stay below the size of the whole package, viewer program included, or the
  // write would succeed.
  lim.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  // Cleared so that the message checked below belongs to this write and not to the one before.
  error.clear();
  const bool written = planner.SaveViewerPackage(target);
  // Limit and handler are restored before any check, so that the rest of the process can write
  // files normally.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadAll(target), "old package");
  // Hidden files are counted too, so a temporary file with a leading dot would also show; the one
  // allowed is the old package.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no partial file beside it";
}

TEST(ViewerPackage, TheViewerHidesEveryEditingCommand) {
  TForm_Main w;
  ApplyViewerRestrictions(w);
  for (const char* name : {"Add_Light", "Add_Text", "Artivon_Open", "Add_Etage", "Add_Graphic", "Objektfang", "DateiNeu",
                           "SaveScene", "Undo_Action", "Copy_Selected", "Act_Paste", "Delete_Selected", "Gruppieren",
                           "GruppierungAufloesen", "SaveSceneAs", "ImportObject", "Export_ToDXF", "Act_ObjectSettings",
                           "LoadBlock", "SaveBlock", "Act_AddSceneToExe", "Import_Grundriss", "Acthelp"}) {
    QAction* a = w.Action(name);
    // Stops here on an unknown name, because the next lines use the pointer.
    ASSERT_NE(a, nullptr) << name;
    EXPECT_FALSE(a->isVisible()) << name;
    EXPECT_FALSE(a->isEnabled()) << name;
  }
  // For these the check covers visibility alone, not whether they are enabled.
  for (const char* name : {"RasterFang", "Add_Plane", "Add_Cube", "Add_Dimension_VH"})
    EXPECT_FALSE(w.Action(name)->isVisible()) << name;
  // and the drop-down buttons that carry them
  int buttons = 0;
  for (QToolBar* t : w.findChildren<QToolBar*>())
    for (QAction* entry : t->actions())
      if (entry->objectName() == "Primitive2DTB" || entry->objectName() == "Primitive3DTB" ||
          entry->objectName() == "AddDimensionBtn") {
        // The count keeps the loop honest: if a button were renamed, its check would be skipped
        // unnoticed, and the total would fall short of 3.
        ++buttons;
        EXPECT_FALSE(entry->isVisible()) << entry->objectName().toStdString();
      }
  EXPECT_EQ(buttons, 3);
  EXPECT_TRUE(w.Action("DateiOeffnen")->isVisible()) << "looking at other plannings stays";
  for (bool in3D : {false, true})
    for (QAction* m : w.MainMenu(in3D)->actions())
      if (m->menu() && m->isVisible()) {
        // The ampersand marks the menu's access key and is removed so that the plain title is
        // compared. Hidden menus and entries without a submenu are passed over.
        EXPECT_NE(m->text().remove('&'), "Bearbeiten");
      }
  EXPECT_FALSE(w.Tabs()->isTabVisible(1)) << "no article list";
}

}  // namespace
}  // namespace kelmoria
