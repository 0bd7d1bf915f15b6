// The material chooser on a real material manager with a texture folder
// of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "PlannerSceneSlots.h"
#include "DlgMaterialViewer.h"

namespace kelmoria {
namespace {

struct ChooserFixture : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<TGLMaterialManager> manager;
  TMaterialViewer* viewer = nullptr;
  QStringList errors;
  void SetUp() override {
    RegisterMaterialViewer();
    manager = std::make_unique<TGLMaterialManager>(dir.filePath("textur").toStdString());
    PlannerSceneSlots().CreateMaterialViewer = nullptr;
    viewer = static_cast<TMaterialViewer*>(manager->MaterialViewer());
    ASSERT_TRUE(viewer);
    viewer->OnError = [this](const QString& t) { errors << t; };
  }
  QString Picture(const QString& Path, QColor Colour) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Colour);
    image.save(Path, "JPEG");
    return Path;
  }
  // Answers the modal dialog with a click once it shows.
  int Run(const std::string& Preselected, std::function<void()> Act) {
    QTimer::singleShot(0, [Act] { Act(); });
    return viewer->Execute(Preselected);
  }
};

TEST_F(ChooserFixture, TheNoTextureEntryComesFirstAndCancelKeepsThePreselection) {
  // The dialog wrote its pictures, so the manager made the no-texture entry.
  ASSERT_FALSE(viewer->RecentNames.empty());
  EXPECT_EQ(viewer->RecentNames.front(), NoTextureMaterialName);
  ASSERT_TRUE(viewer->LoadTexture(Picture(dir.filePath("fotos/oak.jpg"), QColor(150, 100, 50))));
  EXPECT_EQ(viewer->RecentNames, (std::vector<std::string>{NoTextureMaterialName, "oak.jpg"}));
  EXPECT_EQ(viewer->List()->currentRow(), 1);
  EXPECT_EQ(viewer->PanelText(), "oak.jpg");

  const int cancelled = Run("Buche", [this] { viewer->CancelButton()->click(); });
  EXPECT_EQ(cancelled, QDialog::Rejected);
  EXPECT_EQ(viewer->MaterialName, "Buche");

  const int chosen = Run("Buche", [this] {
    viewer->List()->setCurrentRow(1);
    viewer->OkButton()->click();
  });
  EXPECT_EQ(chosen, QDialog::Accepted);
  EXPECT_EQ(viewer->MaterialName, "oak.jpg");

  Run("Buche", [this] {
    viewer->List()->setCurrentRow(0);
    viewer->OkButton()->click();
  });
  EXPECT_EQ(viewer->MaterialName, "");  // no texture chosen

  manager->ClearMaterials();
  EXPECT_EQ(viewer->RecentNames, std::vector<std::string>{NoTextureMaterialName});
  EXPECT_EQ(viewer->List()->count(), 1);
}

TEST_F(ChooserFixture, LoadingPicturesNamesCopiesAndRefuses) {
  const QString outside = Picture(dir.filePath("fotos/oak.jpg"), Qt::darkYellow);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(viewer->LoadTexture(outside));
  EXPECT_TRUE(manager->FindMaterial("oak.jpg"));
  EXPECT_TRUE(manager->FindMaterial("oak.jpg_1"));
  EXPECT_TRUE(manager->FindMaterial("oak.jpg_1_2"));
  // From elsewhere: copied into the user folder; from the texture folder:
  // used where it lies.
  EXPECT_EQ(manager->FindMaterial("oak.jpg")->Material.Texture.FileName, dir.filePath("textur/texture/user/oak.jpg").toStdString());
  const QString inside = Picture(dir.filePath("textur/texture/manuf/ABC/nuss.jpg"), Qt::darkRed);
  ASSERT_TRUE(viewer->LoadTexture(inside));
  EXPECT_EQ(manager->FindMaterial("nuss.jpg")->Material.Texture.FileName, inside.toStdString());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("textur/texture/user/nuss.jpg")));

  // A file that is no picture: the message, nothing copied, no material.
  QFile text(dir.filePath("fotos/liesmich.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("kein Bild");
  text.close();
  EXPECT_FALSE(viewer->LoadTexture(text.fileName()));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Die Datei \"" + text.fileName() + "\" ist kein lesbares Bild.");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("textur/texture/user/liesmich.jpg")));
  EXPECT_FALSE(manager->FindMaterial("liesmich.jpg"));

  // The button asks for the picture; cancelling does nothing.
  viewer->OnChoosePicture = [](const QString&) { return QString(); };
  const auto count = viewer->RecentNames.size();
  viewer->findChild<QPushButton*>("Add_Btn")->click();
  EXPECT_EQ(viewer->RecentNames.size(), count);
  QString asked;
  viewer->OnChoosePicture = [&](const QString& start) {
    asked = start;
    return outside;
  };
  viewer->findChild<QPushButton*>("Add_Btn")->click();
  EXPECT_EQ(asked, dir.filePath("textur/texture"));
  EXPECT_TRUE(manager->FindMaterial("oak.jpg_1_2_3"));

  // A look at it: the dialog with its list and preview.
  viewer->resize(640, 420);
  viewer->show();
  viewer->List()->setCurrentRow(1);
  QApplication::processEvents();
  if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
    viewer->grab().save(QString::fromLocal8Bit(shots) + "/material-chooser.png");
  viewer->hide();
}

}  // namespace
}  // namespace kelmoria
