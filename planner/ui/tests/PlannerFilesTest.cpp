// The window's planning and block files: "Speicheroptionen" decides what
// goes into them, the block dialogs start in the block folder and remember
// it, a full disk or a folder that cannot be written keeps the old file and
// says why, and a start removes what a killed save left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BZip2Streams.h"
#include "FileSizeLimit.h"
#include "GLBlockPool.h"
#include "GLInteractor.h"
#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "SceneFiles.h"
#include "Streams.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// separately that the file exists.
QByteArray Bytes(const QString& File) {
  QFile f(File);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files are packed with bzip2, so a search for a tag in them only works on the unpacked text.
std::string Unpacked(const QByteArray& Packed) {
  TMemoryStream in(Packed.toStdString()), out;
  BZDecompressToStream(in, out);
  return out.DataString();
}

struct PlannerFiles : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<TqvoConfig> config;
  TqvoConfig* kept = nullptr;
  void SetUp() override {
    // The global configuration is replaced by a fresh one for each test. TearDown puts the old
    // pointer back before the fixture destroys config, so the global never points to a dead
    // object.
    kept = qvoConfig;
    config = std::make_unique<TqvoConfig>();
    qvoConfig = config.get();
  }
  void TearDown() override { qvoConfig = kept; }
  QString Path(const QString& Name) const { return dir.filePath(Name); }

  // A table whose cube wears a picture texture, selected.
  TMyGLGraphic* TexturedTable(TForm_Main& W) {
    // The picture is written into the test's own folder, which is why gruen.jpg appears in the
    // folder listing of the full disk test.
    TMyGLGraphic* g = testing_support::AddTexturedCubeGraphic(W.SceneManager(), Path("gruen.jpg").toStdString());
    EXPECT_NE(g, nullptr);
    if (g) W.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
    return g;
  }
};

TEST_F(PlannerFiles, SavingAsksForTexturesAndBlocksKeepToTheirFolder) {
  QDir().mkpath(Path("bloecke"));
  QDir().mkpath(Path("andere"));
  config->SetTempBlockDir(Path("bloecke").toStdString());
  TForm_Main w;
  w.show();
  QStringList errors;
  w.ShowError = [&](const QString& t) { errors << t; };
  TexturedTable(w);
  struct Asked {
    bool save;
    QString caption, folder;
  };
  std::vector<Asked> dialogs;
  QString answer;
  w.ChooseFile = [&](bool Save, const QString& Caption, const QString& Folder, const QString&) {
    dialogs.push_back({Save, Caption, Folder});
    return answer;
  };
  int options = 0;
  for (const bool textures : {true, false}) {
    SCOPED_TRACE(textures);
    w.AskSaveTextures = [&] {
      ++options;
      return textures;
    };
    dialogs.clear();
    options = 0;
    // The name is given without an ending; the window adds .qvv here and .qvvb for the block.
    answer = Path("buero");
    w.Action("SaveSceneAs")->trigger();
    EXPECT_EQ(options, 1) << "\"Speicheroptionen\" after the name";
    ASSERT_TRUE(QFile::exists(Path("buero.qvv")));
    // The tag must be present exactly when the answer was to save textures, so the second round,
    // without them, also checks that the file was written anew.
    EXPECT_EQ(Unpacked(Bytes(Path("buero.qvv"))).find("<jpeg>") != std::string::npos, textures);

    // Set again in each round, because the block saved in the first round moved the remembered
    // folder to "andere".
    config->SetTempBlockDir(Path("bloecke").toStdString());
    answer = Path("andere/tisch");
    w.Action("SaveBlock")->setEnabled(true);  // as the "Extras" menu does with a selection
    w.Action("SaveBlock")->trigger();
    EXPECT_EQ(options, 2);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].folder, Path("bloecke")) << "the block dialog starts in the block folder";
    EXPECT_EQ(config->TempBlockDir(), Path("andere").toStdString()) << "and remembers the chosen one";
    ASSERT_TRUE(QFile::exists(Path("andere/tisch.qvvb")));
    EXPECT_EQ(Unpacked(Bytes(Path("andere/tisch.qvvb"))).find("<jpeg>") != std::string::npos, textures);

    // An empty answer cancels the loading. Only the folder offered by the dialog is of interest
    // here, and it is now the one of the last saved block.
    answer.clear();
    w.Action("LoadBlock")->trigger();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_FALSE(dialogs[2].save);
    EXPECT_EQ(dialogs[2].folder, Path("andere"));
    EXPECT_EQ(options, 2) << "loading asks nothing";
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  // A cancelled name saves nothing and asks nothing more.
  options = 0;
  answer.clear();
  w.Action("SaveSceneAs")->trigger();
  w.Action("SaveBlock")->trigger();
  EXPECT_EQ(options, 0);
}

TEST_F(PlannerFiles, AFullDiskOrAClosedFolderKeepsTheOldFileAndSaysWhy) {
  TForm_Main w;
  QStringList errors;
  w.ShowError = [&](const QString& t) { errors << t; };
  TMyGLGraphic* g = TexturedTable(w);
  const QString scene = Path("buero.qvv"), block = Path("tisch.qvvb");
  ASSERT_TRUE(w.SaveSceneFileAs(scene));
  ASSERT_TRUE(w.SaveBlockFileAs(block, {g->ID()}));
  const QByteArray oldScene = Bytes(scene), oldBlock = Bytes(block);
  // Marked changed by hand, so that the end of the test can tell whether a failed save wrongly
  // cleared the mark.
  w.Undo().SetModified(true);

  const struct {
    const char* why;
    QString file;
    QByteArray old;
    bool scene;
    const char* message;
    const char* reason;
  } cases[] = {
      {"planning onto a full disk", scene, oldScene, true, "Die Planung konnte nicht gespeichert werden: ", "zu groß"},
      {"block onto a full disk", block, oldBlock, false, "Der Block konnte nicht gespeichert werden: ", "zu groß"},
      {"planning into a folder no one may write", "/sys/buero.qvv", {}, true,
       "Die Planung konnte nicht gespeichert werden: ", "Berechtigung"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    errors.clear();
    bool saved = true;
    {
      // Room for less than either file.
      testing::TFileSizeLimit full(64);
      // The limit ends with this block, so the checks below run without it.
      saved = c.scene ? w.SaveSceneFileAs(c.file, true) : w.SaveBlockFileAs(c.file, {g->ID()}, true);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QString(c.message) + c.file)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].toStdString();
    // The /sys row has no earlier file, so its old contents are empty and there is nothing to
    // compare.
    if (!c.old.isEmpty()) EXPECT_EQ(Bytes(c.file), c.old) << "the old file is whole";
  }
  // Hidden files are listed as well, so a temporary left by one of the failed saves would show up
  // here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"buero.qvv", "gruen.jpg", "tisch.qvvb"}));
  EXPECT_EQ(w.FileName(), scene);
  EXPECT_TRUE(w.Undo().Modified) << "a failed save leaves the planning marked changed";
}

TEST_F(PlannerFiles, AStartRemovesWhatAKilledSaveLeftBehind) {
  // A save killed while it wrote: its temporary stays beside the planning.
  const QString scene = Path("buero.qvv");
  {
    TForm_Main w;
    ASSERT_TRUE(w.SaveSceneFileAs(scene));
  }
  // Nothing else given to the next window names this folder: the configuration is fresh and the
  // window is built without a file.
  config->AddRecentFile(scene.toStdString());
  TForm_Main w;
  testing_support::AddCubeGraphic(w.SceneManager(), "Tisch");
  // The save has to die in a process of its own. The child gets a copy of the window's scene, and
  // the test goes on in the parent.
  const pid_t child = fork();
  if (child == 0) {
    // The system ends the process when the file outgrows its limit.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // Only the soft limit is lowered, to 100 bytes; writing past it raises SIGXFSZ, which ends the
    // child in the middle of the save.
    lim.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &lim);
    SaveSceneFile(w.SceneManager(), w.SceneSettings(), scene.toStdString());
    // Reached only if the save was not killed. _exit skips the destructors and the rest of the
    // test run in the child, and the normal exit makes the parent's check fail.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was killed";
  const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  // The old planning and the child's temporary. Without this check the test could pass with
  // nothing to clean up.
  ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
  // A foreign .tmp file, made after the count. It must survive the start, so the clean-up may not
  // go by the ending alone.
  QFile(Path("notiz.tmp")).open(QIODevice::WriteOnly);

  TForm_Main next;
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"buero.qvv", "notiz.tmp"}));
}

}  // namespace
}  // namespace kelmoria
