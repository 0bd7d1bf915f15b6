// The wall-element library window on the offscreen platform: the files of
// both folders by kind, the broken ones named, one reading per window and
// the choice handed on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTabBar>

#include <filesystem>
#include <fstream>

#include "DlgWallElementViewer.h"
#include "TestEnvironment.h"
#include "WallElementFixture.h"
#include "WallElementLibrary.h"

namespace kelmoria {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeTemplate;

// The stream would not create missing folders itself, so they are made first.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The default width gives a readable file; the test below passes -1 to get one that the reader
// must reject.
std::string FileOf(int Mode, const std::string& Description, float Width = 1) {
  auto e = MakeTemplate(Mode, Mode == weOpening ? 0 : 1, Width);
  e->Description = Description;
  return e->SaveToBytes();
}

TEST(WallElementViewer, ShowsBothFoldersByKindAndHandsOnTheChoice) {
  const fs::path root = testing::TempDir() / "bib";
  // The folders are global state, so the earlier pair is kept and put back at the end.
  const TWallElementFolders saved = WallElementFolders;
  WallElementFolders = {(root / "programm").string(), (root / "benutzer").string()};
  Write(root / "programm" / "tür2.qvvw", FileOf(weDoor, "Tür einflügelig"));
  Write(root / "programm" / "fenster1.qvvw", FileOf(weWindow, "Fenster"));
  Write(root / "programm" / "fenster3.qvvw", FileOf(weWindowPlain, "Festverglasung"));
  // A valid door, but with an upper-case extension: tab 1 is expected to hold only tür2, so the
  // listing has to pass this file over.
  Write(root / "programm" / "GROSS.QVVW", FileOf(weDoor, "groß geschrieben"));
  Write(root / "benutzer" / "durchbruch1.qvvw", FileOf(weOpening, "Durchbruch"));
  Write(root / "benutzer" / "kaputt.qvvw", FileOf(weWindow, "kaputt", -1));
  Write(root / "benutzer" / "leer.qvvw", "");

  TGLWallElementViewer dlg;
  EXPECT_EQ(dlg.windowTitle(), "Wandelement-Bibliothek");
  EXPECT_EQ(dlg.Tabs()->tabText(1), " Tür");
  std::string chosen;
  dlg.OnElementChosen = [&](const std::string& p) { chosen = p; };
  // Tab 0 is already current, so this emits no change; the list is filled by the showing itself.
  dlg.SelectTab(0);
  // show() delivers the show event before it returns, so the loading is over by the next line.
  dlg.show();
  ASSERT_TRUE(dlg.Loaded());
  EXPECT_EQ(dlg.Files(0).size(), 2u) << "windows with and without the handle mark";
  EXPECT_EQ(dlg.Files(1), std::vector<std::string>{(root / "programm" / "tür2.qvvw").string()});
  EXPECT_EQ(dlg.Files(2), std::vector<std::string>{(root / "benutzer" / "durchbruch1.qvvw").string()});
  EXPECT_EQ(dlg.List()->count(), 2);
  EXPECT_EQ(dlg.List()->item(0)->text(), "Fenster");
  EXPECT_FALSE(dlg.List()->item(0)->icon().isNull());
  // The broken files are named with the reason; the others are listed.
  EXPECT_TRUE(dlg.ProblemText().contains("kaputt.qvvw")) << dlg.ProblemText().toStdString();
  EXPECT_TRUE(dlg.ProblemText().contains("leer.qvvw"));
  EXPECT_TRUE(dlg.ProblemText().contains("nicht gelesen"));

  dlg.SelectTab(1);
  ASSERT_EQ(dlg.List()->count(), 1);
  EXPECT_EQ(dlg.List()->item(0)->text(), "Tür einflügelig");
  // The dialog reads the list's current row and not the item carried by the signal, so the row
  // must be set before the signal is emitted.
  dlg.List()->setCurrentRow(0);
  emit dlg.List()->itemDoubleClicked(dlg.List()->item(0));
  EXPECT_EQ(chosen, (root / "programm" / "tür2.qvvw").string());

  // A second showing keeps what the first one read.
  dlg.hide();
  // If the folder were read again, this door would bring tab 1 to two entries.
  Write(root / "benutzer" / "tür9.qvvw", FileOf(weDoor, "neu"));
  dlg.show();
  EXPECT_EQ(dlg.Files(1).size(), 1u);
  // Nothing was written into the program folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "programm"), fs::directory_iterator()), 4);
  WallElementFolders = saved;
}

// Holds for both ways a preview can come about, since the rendering and the plan symbol both start
// from a white background: pixels that are not white belong to the element.
TEST(WallElementViewer, PreviewShowsTheElement) {
  auto e = MakeTemplate(weWindow, 1);
  e->SetRender2D(false);
  const QImage img = TGLWallElementViewer::Preview(*e);
  ASSERT_EQ(img.size(), QSize(100, 100));
  int drawn = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) drawn += img.pixel(x, y) != qRgb(255, 255, 255);
  // More than 200 of the 10,000 pixels, that is over 2 %, have to differ from white.
  EXPECT_GT(drawn, 200);
}

}  // namespace
}  // namespace kelmoria
