// The standard doors, windows and openings: every file another part names
// is among them, each reads back as a sound element of its kind, cuts its
// hole and stretches to the sizes new ones get; a library missing them is
// completed once and a file of the user's is never replaced.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "BuildingTestSupport.h"
#include "CompressedXML.h"
#include "GLFloor.h"
#include "GLWallElement.h"
#include "LegacyWalls.h"
#include "StandardWallElements.h"
#include "WallElementLibrary.h"

namespace kelmoria {
namespace {

namespace fs = std::filesystem;

TEST(StandardWallElements, EveryNamedFileIsThereAsItsKind) {
  const struct {
    const char* file;
    int mode;
    bool sashes;
  } named[] = {
      {"tür2.qvvw", weDoor, true},        // the floor editor's door
      {"fenster1.qvvw", weWindow, true},  // the floor editor's window
      {"tür1.qvvw", weDoor, true},       {"tür3.qvvw", weDoor, true},     {"tür4.qvvw", weDoor, true},
      {"fenster2.qvvw", weWindow, true}, {"fenster3.qvvw", weWindow, true}, {"durchbruch1.qvvw", weOpening, false},
  };
  for (const auto& n : named) {
    SCOPED_TRACE(n.file);
    const auto made = MakeStandardWallElement(n.file);
    ASSERT_NE(made, nullptr);
    TGLWallElement read(nullptr);
    ASSERT_TRUE(read.LoadFromBytes(made->SaveToBytes()));
    EXPECT_EQ(read.FileName, n.file);
    EXPECT_EQ(read.Mode, n.mode);
    EXPECT_FALSE(read.Description.empty());
    EXPECT_EQ(!read.Sashes().empty(), n.sashes);
    EXPECT_GT(read.Rahmen->Count(), 0) << "the frame has its mesh";
    ASSERT_NE(read.CutBody(), nullptr);
  }
  EXPECT_EQ(MakeStandardWallElement("tür9.qvvw"), nullptr);

  // Every file the older scene format maps its element types to.
  const std::vector<std::string> names = StandardWallElementNames();
  for (const char* cls : {"fenster", "tuer"})
    for (const char* block : {"ST_FENSTER1_3DT", "STANDARD_3DT", "STANDARD_MIT_SPROSSEN_3DT", "HALBRUND_3DT", "ST_TUER1_3DT",
                              "AUSSCHNITT_3DT", "AUSSCHNITT_MIT_KREUZ_NORMAL_3DT", "GLAS_3DT", "DURCHBRUCH_3DT", "UNBEKANNT"}) {
      const std::string file = LegacyElementKind(cls, block).File;
      EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << cls << " " << block << ": " << file;
    }
}

TEST(StandardWallElements, PlacedTheyCutTheirHoleAndTakeTheirSize) {
  for (const std::string& name : StandardWallElementNames()) {
    SCOPED_TRACE(name);
    TGLFloor floor;
    TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
    w->heightp1 = w->heightp2 = 2.6f;
    const auto tpl = MakeStandardWallElement(name);
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*tpl);
    w->RefitElements();
    e->FitToWallThickness();
    e->SetHeight(1.1f);
    e->SetWidth(0.8f);
    e->SetBruestung(0.5f);
    e->SetAbstandP1(2);
    floor.RebuildWalls();
    EXPECT_FALSE(w->CutFailed);
    for (auto* face : {w->FirstFace, w->SecondFace}) {
      EXPECT_TRUE(testing_support::ClosedEdges(*face));
      // Each face is half the wall; the hole takes 0.8 x 1.1 of it.
      EXPECT_NEAR(-testing_support::FaceVolume(*face), 4 * 0.12 * 2.6 - 0.8 * 0.12 * 1.1, 1e-4);
    }
    // The frame now spans the new width and the wall's thickness.
    gl::TAffineVector lo{}, hi{};
    ASSERT_TRUE(e->Rahmen->Children(0)->LocalBounds(lo, hi));
    EXPECT_NEAR(hi[0] - lo[0], 0.8f, 1e-4);
    EXPECT_LE(hi[1] - lo[1], 0.24f * 1.1f);
  }
}

TEST(StandardWallElements, AFreshLibraryIsCompletedAndTheUsersFilesStay) {
  QTemporaryDir root;
  const TWallElementFolders saved = WallElementFolders;
  WallElementFolders = {root.filePath("programm").toStdString(), root.filePath("benutzer").toStdString()};
  fs::create_directories(WallElementFolders.User);
  const fs::path own = fs::path(WallElementFolders.User) / "tür2.qvvw";
  auto mine = MakeStandardWallElement("tür2.qvvw");
  mine->Description = "Meine Tür";
  std::ofstream(own, std::ios::binary) << mine->SaveToBytes();

  std::string error;
  EXPECT_TRUE(EnsureStandardWallElements(error)) << error;
  for (const std::string& name : StandardWallElementNames()) EXPECT_FALSE(FindWallElementFile(name).empty()) << name;
  TGLWallElement read(nullptr);
  ASSERT_TRUE(read.LoadFromFile(own.string()));
  EXPECT_EQ(read.Description, "Meine Tür") << "the user's door is kept";
  EXPECT_FALSE(fs::exists(WallElementFolders.Program)) << "the program's folder is not written at run time";

  // A library folder that cannot be made: the message names the file.
  WallElementFolders = {root.filePath("programm").toStdString(), root.filePath("datei/wandelemente").toStdString()};
  std::ofstream(root.filePath("datei").toStdString()) << "a file, not a folder";
  EXPECT_FALSE(EnsureStandardWallElements(error));
  EXPECT_NE(error.find("Die Wandelement-Datei kann nicht gespeichert werden: "), std::string::npos) << error;
  WallElementFolders = saved;
}

}  // namespace
}  // namespace kelmoria
