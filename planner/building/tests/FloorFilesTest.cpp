// Floors and walls in the scene's room manager section and in the floor
// file: what goes out comes back, faulty files change nothing, and wall
// elements find their embedded files by the one case rule.
#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

#include "BZip2Streams.h"
#include "CompressedXML.h"
#include "FileSizeLimit.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLFloorFiles.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "PlannerSceneSlots.h"
#include "Streams.h"
#include "WallElementFixture.h"
#include "WallElementLibrary.h"

namespace kelmoria {
namespace {

using namespace gl;

// Two rooms of 4 x 3 and 2 x 3 m sharing a wall, one transparent wall.
void DrawTwoRooms(TGLFloor& f) {
  // Each distinct point becomes a node when a wall first uses it, so with the walls below the node
  // numbers equal the positions in this array. AddRoom relies on that: {0, 1, 4, 5} is the 4 x 3
  // room, {1, 2, 3, 4} the 2 x 3 one.
  const TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {6, 0, 0}, {6, 0, -3}, {4, 0, -3}, {0, 0, -3}};
  // The order fixes the wall indices that the tests use: wall 1 runs from (4, 0, 0) to (6, 0, 0),
  // wall 2 is the outer wall at x = 6, and wall 6, between nodes 1 and 4, is the shared one.
  for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}}) f.AddWall(p[a], p[b]);
  f.AddRoom({0, 1, 4, 5});
  f.AddRoom({1, 2, 3, 4});
  f.Walls()[2]->SetThickness(0.1f);
  f.Walls()[3]->SetTransparent(true);
  f.Layer = 3;
  // The joints as the neighbours of the thinner wall see them.
  for (int i = 0; i < f.NodeList.Count(); ++i) f.UpdateNodeJoints(i, true);
}

// Compares two floors list by list. The size checks are ASSERTs because the loops index both
// floors with the first one's length; a failed ASSERT leaves this helper but not the test that
// called it.
void ExpectSameFloor(const TGLFloor& a, const TGLFloor& b) {
  EXPECT_EQ(a.NodeList.Items, b.NodeList.Items);
  EXPECT_EQ(a.NodesUsed, b.NodesUsed);
  EXPECT_EQ(a.Layer, b.Layer);
  ASSERT_EQ(a.Walls().size(), b.Walls().size());
  for (std::size_t i = 0; i < a.Walls().size(); ++i) {
    const TGLWall &x = *a.Walls()[i], &y = *b.Walls()[i];
    EXPECT_EQ(x.point1, y.point1);
    EXPECT_EQ(x.point2, y.point2);
    EXPECT_FLOAT_EQ(x.thickness, y.thickness);
    EXPECT_EQ(x.transparent, y.transparent);
    // The mitre flags describe the joints with the neighbouring walls, so a reader that restores
    // the walls but not their joints shows up here.
    EXPECT_EQ(x.MitredStart, y.MitredStart);
    EXPECT_EQ(x.MitredEnd, y.MitredEnd);
  }
  ASSERT_EQ(a.RoomList().size(), b.RoomList().size());
  for (std::size_t i = 0; i < a.RoomList().size(); ++i) {
    EXPECT_EQ(a.RoomList()[i]->nodeindices, b.RoomList()[i]->nodeindices);
    // The area is worked out afresh on both sides, which checks nodes, thicknesses and joints
    // together; the tolerance allows for rounding.
    EXPECT_NEAR(a.RoomList()[i]->UpdateArea(), b.RoomList()[i]->UpdateArea(), 1e-4);
  }
}

// Gives each test two temporary folders: one for the files it writes, one standing in for the
// wall-element library, so the folders configured for the program are not touched.
struct FloorFiles : ::testing::Test {
  QTemporaryDir dir, library;
  // Copied while the fixture is constructed, before SetUp redirects the global folders.
  TWallElementFolders saved = WallElementFolders;
  void SetUp() override {
    // These are paths and nothing more; neither subfolder is created here. A test that writes into
    // the library directly has to create the folder first.
    WallElementFolders.Program = library.filePath("program").toStdString();
    WallElementFolders.User = library.filePath("user").toStdString();
  }
  // GoogleTest runs this after a failed ASSERT as well, so a test that ends early does not pass
  // its folders on to the next one.
  void TearDown() override { WallElementFolders = saved; }
  std::string Path(const char* Name) const { return dir.filePath(Name).toStdString(); }
};

TEST_F(FloorFiles, FloorFileRoundTrip) {
  TGLFloor floor, read;
  DrawTwoRooms(floor);
  SaveFloorToFile(floor, Path("plan.qvve"));
  LoadFloorFromFile(read, Path("plan.qvve"));
  ExpectSameFloor(floor, read);
  EXPECT_NEAR(read.RoomList()[0]->UpdateArea(), floor.RoomList()[0]->UpdateArea(), 1e-4);
  // Equal areas would also hold if both were zero, so this asks for a real room.
  EXPECT_GT(read.RoomList()[0]->UpdateArea(), 0);
}

TEST_F(FloorFiles, RoomManagerSectionRoundTrip) {
  RegisterFloorFiles();
  TGLRoomManager manager, read;
  DrawTwoRooms(*manager.AddNewChild<TGLFloor>());
  manager.AddNewChild<TGLFloor>()->AddWall({0, 0, 0}, {1, 0, 0});
  // A floor without two nodes writes nothing.
  manager.AddNewChild<TGLFloor>();
  pugi::xml_document doc;
  manager.SaveToXML(doc, false);
  auto section = doc.child("roommanager");
  ASSERT_TRUE(section.child("wallelements"));
  read.LoadFromXML(section, false);
  // Three floors went in and two come back, because the one without walls was left out of the
  // section. The order is kept, so child 0 is still the floor with two rooms.
  ASSERT_EQ(read.Count(), 2);
  ExpectSameFloor(*static_cast<TGLFloor*>(manager.Children(0)), *static_cast<TGLFloor*>(read.Children(0)));
  EXPECT_EQ(read.CountElements(), manager.CountElements());
  const int id = static_cast<TGLFloor*>(manager.Children(0))->Walls()[1]->id;
  // The lookup makes sense just for a wall that was given an id; 0 stands for none.
  // SceneDocumentKeepsItsFloors covers the case with registered ids.
  if (id != 0) {
    EXPECT_EQ(read.FindElementByID(id), static_cast<TGLFloor*>(read.Children(0))->Walls()[1]);
  }
}

// The floors go out and come back with the planning's scene document, and
// belong to the scene that read them.
TEST_F(FloorFiles, SceneDocumentKeepsItsFloors) {
  RegisterBuildingClasses();
  TGLSceneManager sm(false, nullptr, nullptr), read(false, nullptr, nullptr);
  auto* floor = sm.RoomManager->AddNewChild<TGLFloor>();
  floor->SetSceneManager(&sm);
  DrawTwoRooms(*floor);
  // The walls need their ids before the dimension is saved, since the id is what leads the reading
  // scene from the dimension back to its wall.
  floor->RegisterIDs();
  // A dimension of the scene measuring a wall.
  TGLWall* measured = floor->Walls()[1];
  ASSERT_NE(measured->id, 0);
  // The scene's Dimensions node takes over ownership; the returned pointer is used to fill in the
  // line afterwards.
  auto* dim = static_cast<TGLDimensionLine*>(sm.Dimensions->AddChild(std::make_unique<TGLDimensionLine>(nullptr, &sm)));
  dim->SetObject1(measured), dim->Edge1 = 1;
  dim->V2 = {1, 0, -2};
  pugi::xml_document doc;
  // The root element with its type and version is made by hand, because SaveToXML is handed an
  // existing node to write into.
  auto root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria scene";
  root.append_attribute("version") = 1;
  sm.SaveToXML(root, false);
  read.LoadFromXML(root);
  ASSERT_EQ(read.RoomManager->Count(), 1);
  auto* back = dynamic_cast<TGLFloor*>(read.RoomManager->Children(0));
  ASSERT_NE(back, nullptr);
  ExpectSameFloor(*floor, *back);
  EXPECT_EQ(back->SceneManager, &read);
  // The source scene holds the floor and the dimension, so an object lost or read twice changes
  // this count.
  EXPECT_EQ(read.CountObjects(), sm.CountObjects());
  EXPECT_GT(read.RoomManager->CountElements(), 0);
  // The scene finds the floor's elements by id, so the dimension is on
  // its wall again.
  EXPECT_EQ(read.FindObjectByID(measured->id), back->Walls()[1]);
  ASSERT_EQ(read.Dimensions->Count(), 1);
  auto* again = dynamic_cast<TGLDimensionLine*>(read.Dimensions->Children(0));
  ASSERT_NE(again, nullptr);
  // This compares addresses: the dimension must point at the wall of the scene that was read, not
  // at the wall of the source scene.
  EXPECT_EQ(again->Object1, back->Walls()[1]);
}

TEST_F(FloorFiles, EmptyRoomManagerWritesEmptyLists) {
  RegisterFloorFiles();
  TGLRoomManager manager;
  pugi::xml_document doc;
  manager.SaveToXML(doc, false);
  auto section = doc.child("roommanager");
  ASSERT_TRUE(section.child("wallelements"));
  // Both lists must be present though empty. The ASSERT before it matters, since a missing node
  // has no first child either and would pass here.
  EXPECT_FALSE(section.child("wallelements").first_child());
  ASSERT_TRUE(section.child("children"));
  EXPECT_FALSE(section.child("children").first_child());
}

TEST_F(FloorFiles, OlderWallElements) {
  TGLFloor floor, read;
  floor.AddWall({0, 0, 0}, {4, 0, 0});
  pugi::xml_document doc;
  SaveFloorToXML(floor, doc);
  // The outer object is the floor, and the first object among its children is its single wall.
  auto wall = doc.child("object").child("children").child("object");
  // Without patterncolor the reader has to fall back on color2d: from "0.1 0.2 0.3 1;" component 1
  // becomes 0.2, which is checked below.
  wall.remove_child("patterncolor");
  wall.child("color2d").text().set("0.1 0.2 0.3 1;");
  wall.child("patternindex").text().set("7");
  // Values left out keep those of a new wall.
  wall.remove_child("heightp1");
  wall.remove_child("thickness");
  wall.child("heightp2").text().set("2.1");
  LoadFloorFromXML(read, doc.child("object"), {});
  const TGLWall& w = *read.Walls()[0];
  // The expected values come from a newly made wall instead of literals, so the test still holds
  // when the defaults change.
  EXPECT_FLOAT_EQ(w.heightp1, TGLWall(nullptr).heightp1);
  EXPECT_FLOAT_EQ(w.thickness, TGLWall(nullptr).thickness);
  EXPECT_FLOAT_EQ(w.heightp2, 2.1f);
  EXPECT_FLOAT_EQ(w.PatternColor[1], 0.2f);
  // The index is compared with that of a new wall, not with the 7 written above.
  EXPECT_EQ(w.patternindex, TGLWall(nullptr).patternindex);
}

// Writes the floor's document with the change as a floor file.
void WriteFloorFile(const TGLFloor& Floor, const std::string& Path, const std::function<void(pugi::xml_node)>& Change) {
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria floor";
  root.append_attribute("version") = 1;
  root.append_child("roommanager").append_child("wallelements");
  SaveFloorToXML(Floor, root);
  // The change is handed the floor's object, with the root as its parent, so a test can reach the
  // document type through f.parent().
  Change(root.child("object"));
  std::ostringstream xml;
  doc.save(xml, "", pugi::format_raw);
  TMemoryStream plain(xml.str()), packed;
  BZCompressStream(&plain, &packed);
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // test reads it.
  std::ofstream(Path, std::ios::binary) << packed.DataString();
}

TEST_F(FloorFiles, FaultyFloorFileLeavesThePlanningUnchanged) {
  TGLFloor source;
  DrawTwoRooms(source);
  const struct {
    const char* name;
    std::function<void(pugi::xml_node)> change;
  } cases[] = {
      {"wall to a missing node", [](pugi::xml_node f) { f.child("children").first_child().child("point2").text().set("42"); }},
      {"negative node", [](pugi::xml_node f) { f.child("children").first_child().child("point1").text().set("-1"); }},
      {"node whose walls are missing", [](pugi::xml_node f) {
         // Takes out the walls but leaves the nodes and their use counts, which then speak of
         // walls that are not there.
         auto walls = f.child("children");
         while (walls.first_child()) walls.remove_child(walls.first_child());
       }},
      {"use counts do not fit the nodes", [](pugi::xml_node f) { f.child("nodesused").text().set("1 2;"); }},
      {"room on a missing node", [](pugi::xml_node f) { f.child("rooms").first_child().child("nodeindices").text().set("0 1 99;"); }},
      {"broken node index", [](pugi::xml_node f) { f.child("children").first_child().child("point1").text().set("x"); }},
  };
  // The source has nodes 0 to 5, so 42, -1 and 99 all lie outside the list, "1 2;" gives two
  // counts for six nodes, and "x" is no number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFloorFile(source, Path("bad.qvve"), c.change);
    TGLFloor planning;
    // Two walls meeting at (1, 0, 0) make three nodes. A load that had replaced or partly filled
    // the floor would disturb these counts.
    planning.AddWall({0, 0, 0}, {1, 0, 0});
    planning.AddWall({1, 0, 0}, {1, 0, 1});
    try {
      LoadFloorFromFile(planning, Path("bad.qvve"));
      // This does not end the test, so the remaining cases still run. An exception of another type
      // is not caught below and fails the test.
      ADD_FAILURE() << "read without complaint";
    } catch (const EFloorFileError& e) {
      EXPECT_NE(std::string(e.what()).find("Geschossdatei"), std::string::npos) << e.what();
    }
    EXPECT_EQ(planning.Walls().size(), 2u);
    EXPECT_EQ(planning.NodeList.Count(), 3);
  }
}

TEST_F(FloorFiles, UnreadableAndForeignFiles) {
  std::ofstream(Path("junk.qvve"), std::ios::binary) << "no bzip2 here";
  TGLFloor planning;
  planning.AddWall({0, 0, 0}, {1, 0, 0});
  EXPECT_THROW(LoadFloorFromFile(planning, Path("junk.qvve")), EFloorFileError);
  EXPECT_THROW(LoadFloorFromFile(planning, Path("missing.qvve")), EFloorFileError);
  EXPECT_EQ(planning.Walls().size(), 1u);
  // Another document type leaves the floor empty.
  TGLFloor source;
  source.AddWall({0, 0, 0}, {1, 0, 0});
  WriteFloorFile(source, Path("other.qvve"), [](pugi::xml_node f) { f.parent().attribute("type") = "Kelmoria scene"; });
  // No exception is expected here, unlike for junk or a missing file: the document is well formed,
  // and the wall that planning had before is gone afterwards.
  LoadFloorFromFile(planning, Path("other.qvve"));
  EXPECT_TRUE(planning.Walls().empty());
}

TEST_F(FloorFiles, FullDiskKeepsTheOldStoreyFile) {
  TGLFloor old, bigger;
  old.AddWall({0, 0, 0}, {1, 0, 0});
  SaveFloorToFile(old, Path("etage.qvve"));
  std::string before;
  ASSERT_TRUE(ReadWholeFile(Path("etage.qvve"), before));
  DrawTwoRooms(bigger);
  try {
    // The limit lies ten bytes above the size of the old one-wall file, so the seven-wall floor
    // runs into it while it is being written. The object lives until the try block is left and so
    // covers the whole save.
    testing::TFileSizeLimit full(before.size() + 10);
    SaveFloorToFile(bigger, Path("etage.qvve"));
    FAIL() << "the storey file was reported saved";
  } catch (const EFloorFileError& e) {
    EXPECT_NE(std::string(e.what()).find("Die Geschossdatei kann nicht geschrieben werden: " + Path("etage.qvve")),
              std::string::npos)
        << e.what();
    // Besides the path, the message has to give the reason why the write failed.
    EXPECT_NE(std::string(e.what()).find("zu groß"), std::string::npos) << e.what();
  }
  std::string after;
  ASSERT_TRUE(ReadWholeFile(Path("etage.qvve"), after));
  EXPECT_EQ(after, before);
  // The old file must be the sole one listed, so a half-written file left visible beside it fails
  // the test.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"etage.qvve"});
}

TEST_F(FloorFiles, StoreyFileCutShortIsNamedAndChangesNothing) {
  TGLFloor source;
  DrawTwoRooms(source);
  SaveFloorToFile(source, Path("ganz.qvve"));
  std::string whole;
  ASSERT_TRUE(ReadWholeFile(Path("ganz.qvve"), whole));
  // The lengths run from an empty file to one lacking just its last byte, where almost all the
  // data is present. The literals are spelled as std::size_t because a braced list in a range-for
  // needs one common type.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{4}, std::size_t{40}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    std::ofstream(Path("kurz.qvve"), std::ios::binary | std::ios::trunc) << whole.substr(0, keep);
    TGLFloor planning;
    planning.AddWall({0, 0, 0}, {1, 0, 0});
    try {
      LoadFloorFromFile(planning, Path("kurz.qvve"));
      ADD_FAILURE() << "a cut file was read";
    } catch (const EFloorFileError& e) {
      EXPECT_NE(std::string(e.what()).find(Path("kurz.qvve")), std::string::npos) << e.what();
    }
    EXPECT_EQ(planning.Walls().size(), 1u);
  }
}

TEST_F(FloorFiles, DamagedWallElementFileIsNamed) {
  const std::string whole = testing_support::MakeTemplate(weDoor)->SaveToBytes();
  const std::string path = Path("tür2.qvvw");
  // Three kinds of damage: a real file cut in half, bytes that were never a wall element, and an
  // empty file.
  for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("kaputt"), std::string()}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    TGLWallElement e(nullptr);
    // A marker value: if the failed load had already begun to change the element, the check after
    // the catch would notice.
    e.Width = 0.5f;
    try {
      e.LoadFromFile(path);
      ADD_FAILURE() << "a damaged file was read";
    } catch (const EWallElementFileError& err) {
      EXPECT_NE(std::string(err.what()).find(path), std::string::npos) << err.what();
    }
    EXPECT_FLOAT_EQ(e.Width, 0.5f) << "the element is as it was";
  }
}

// A planning carrying a damaged copy of a wall-element file: the user is
// told which file, the floors and walls are read all the same, and where
// the library holds the file the element takes its shape from there.
TEST_F(FloorFiles, DamagedWallElementInAPlanningIsNamedAndTheFloorStays) {
  RegisterBuildingClasses();
  std::vector<std::string> told;
  // A reference, so the assignment below replaces the handler the program itself calls. The lambda
  // refers to the local list told, which is why the kept handler goes back in at the end.
  auto& slot = PlannerSceneSlots().SceneErrorMessage;
  const auto kept = slot;
  slot = [&](const std::string& Text) { told.push_back(Text); };
  TGLRoomManager manager;
  auto* floor = manager.AddNewChild<TGLFloor>();
  TGLWall* w = floor->AddWall({0, 0, 0}, {4, 0, 0});
  auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  auto tpl = testing_support::MakeTemplate(weDoor);
  tpl->FileName = "tür2.qvvw";
  e->Assign(*tpl);
  pugi::xml_document doc;
  auto parent = doc.append_child("XML");
  SaveFloorToXML(*floor, parent.append_child("roommanager").append_child("children"));
  // Prepending puts the embedded elements ahead of the floors, and the text set below is no valid
  // element data.
  auto embedded = parent.child("roommanager").prepend_child("wallelements").append_child("wallelement");
  embedded.append_attribute("name") = "tür2.qvvw";
  embedded.text().set("kaputt!");
  // The round without the library file has to come first, because the file written in the second
  // round stays in the folder.
  for (bool inLibrary : {false, true}) {
    SCOPED_TRACE(inLibrary ? "the library has the file" : "no file of that name");
    told.clear();
    if (inLibrary) {
      std::filesystem::create_directories(WallElementFolders.User);
      std::ofstream(std::filesystem::path(WallElementFolders.User) / "tür2.qvvw", std::ios::binary) << tpl->SaveToBytes();
    }
    TGLRoomManager read;
    read.LoadFromXML(parent.child("roommanager"), false);
    ASSERT_EQ(read.Count(), 1);
    auto* back = static_cast<TGLFloor*>(read.Children(0));
    ASSERT_EQ(back->Walls().size(), 1u);
    ASSERT_EQ(back->Walls()[0]->Elements().size(), 1u);
    auto* element = static_cast<TGLWallElement*>(back->Walls()[0]->Elements()[0]);
    if (inLibrary) {
      // The streamed told.front() is evaluated when the expectation fails, which is exactly when
      // the list has an entry.
      EXPECT_TRUE(told.empty()) << told.front();
      EXPECT_GT(element->Rahmen->Count(), 0) << "the frame from the library's file";
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find("tür2.qvvw"), std::string::npos) << told[0];
    }
  }
  slot = kept;
}

TEST_F(FloorFiles, WallElementsOfOneNameInTwoSpellings) {
  // The library holds "Fenster.qvvw"; two walls name it in two spellings.
  auto tpl = testing_support::MakeTemplate();
  tpl->FileName = "Fenster.qvvw";
  std::string error;
  ASSERT_TRUE(StoreEmbeddedWallElement("Fenster.qvvw", tpl->SaveToBytes(), error)) << error;
  TGLFloor floor;
  for (const char* spelling : {"Fenster.qvvw", "fenster.qvvw"}) {
    // The first letter picks the position: "Fenster.qvvw" goes to z = 0, "fenster.qvvw" to z = -3,
    // so the walls share no node.
    const float z = spelling[0] == 'F' ? 0.f : -3.f;
    TGLWall* w = floor.AddWall({0, 0, z}, {4, 0, z});
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*tpl);
    // Set after Assign, so that the spelling stands whatever name came over from the template.
    e->FileName = spelling;
  }
  SaveFloorToFile(floor, Path("windows.qvve"));
  {
    std::ifstream in(Path("windows.qvve"), std::ios::binary);
    TMemoryStream packed(std::string(std::istreambuf_iterator<char>(in), {})), plain;
    BZDecompressToStream(packed, plain);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(plain.DataString().c_str()));
    auto list = doc.child("XML").child("roommanager").child("wallelements");
    // Two walls name the file in different spellings, yet it must be embedded once.
    EXPECT_EQ(std::distance(list.children("wallelement").begin(), list.children("wallelement").end()), 1);
    // In a floor file the floor stands beside the room manager section, so that section has no
    // list of children, unlike the one a room manager writes.
    EXPECT_FALSE(doc.child("XML").child("roommanager").child("children"));
  }

  // Read on a machine whose library does not have the file yet.
  QTemporaryDir other;
  // Both folders now point to places without the file, so the geometry checked below can come from
  // nowhere but the floor file itself.
  WallElementFolders.Program = other.filePath("program").toStdString();
  WallElementFolders.User = other.filePath("user").toStdString();
  TGLFloor read;
  LoadFloorFromFile(read, Path("windows.qvve"));
  ASSERT_EQ(read.Walls().size(), 2u);
  EXPECT_FALSE(FindWallElementFile("Fenster.qvvw").empty());
  for (auto* w : read.Walls()) {
    ASSERT_EQ(w->Elements().size(), 1u);
    auto* e = dynamic_cast<TGLWallElement*>(w->Elements()[0]);
    ASSERT_NE(e, nullptr);
    // The template's geometry came along for both spellings.
    EXPECT_GT(e->Rahmen->Count(), 0) << e->FileName;
  }
}

TEST(FloorDXF, WallsAsPlanOutlinesInOneBlockPerFloor) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  // The offset must appear as the insert's position, since the outline inside the block is
  // expected in the floor's own coordinates.
  floor.SetPosition(10, 0, 0);
  TDXFExportContext dxf;
  const std::size_t model = dxf.NewBlock("Model");
  // The counter supplies the number in the block name and moves on with each export: floor_5, then
  // floor_6.
  dxf.BlockCounter = 5;
  ExportFloorDXF(floor, dxf, model, false, true, true);
  // The same floor again with the last flag off: its block must then hold no faces.
  ExportFloorDXF(floor, dxf, model, false, true, false);
  ASSERT_EQ(dxf.Blocks.size(), 3u);
  EXPECT_EQ(dxf.Blocks[1].Name, "floor_5");
  EXPECT_EQ(dxf.Blocks[2].Name, "floor_6");
  ASSERT_EQ(dxf.Blocks[model].Inserts.size(), 2u);
  EXPECT_EQ(dxf.Blocks[model].Inserts[0].Block, "floor_5");
  EXPECT_DOUBLE_EQ(dxf.Blocks[model].Inserts[0].Position[0], 10);
  // A free wall: both faces, both ends; the plan's z is the drawing's -Y.
  const auto& plan = dxf.Blocks[1];
  EXPECT_EQ(plan.Lines.size(), 4u);
  EXPECT_EQ(plan.Faces.size(), 4u);
  EXPECT_TRUE(dxf.Blocks[2].Faces.empty());
  // Drawing coordinates are (x, -z, y) of the plan, so a point at (1, 0, 2) would go out as (1,
  // -2, 0).
  const TDXFPoint f1{w->FirstStart[0], -w->FirstStart[2], w->FirstStart[1]};
  EXPECT_EQ(plan.Lines[0].A, f1);

  // A wall shown only in the plan goes out as plan lines in 3D too.
  w->forcerender2d = true;
  // A context of its own keeps the blocks checked above apart from this export.
  TDXFExportContext three;
  three.NewBlock("Model");
  ExportFloorDXF(floor, three, 0, true, false, true);
  EXPECT_EQ(three.Blocks[1].Lines.size(), 4u);
}

// The walls go out whatever the views' switch says; only a wall drawn in
// the plan alone stays out.
TEST(FloorPOVRay, WallsWhateverTheViewsSwitch) {
  TGLRoomManager manager;
  auto* floor = manager.AddNewChild<TGLFloor>();
  TGLWall* w = floor->AddWall({0, 0, 0}, {4, 0, 0});
  floor->RebuildWalls();
  w->FirstFace->Material.LibMaterialName = "Putz";
  // Exports afresh on each call and returns the line count with the joined text, so each check
  // sees the wall's current switches.
  const auto text = [&] {
    std::vector<std::string> lines;
    ExportFloorPOVRay(*floor, lines);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return std::pair{lines.size(), all};
  };
  for (bool flat : {true, false}) {
    manager.WallsIn2D = flat;
    const auto [count, all] = text();
    // The threshold lies well above the five lines of an empty union, which the last check
    // expects.
    EXPECT_GT(count, 10u);
    EXPECT_NE(all.find("mesh2"), std::string::npos);
  }
  // The white material is the export's only.
  w->Render3DWhite = true;
  // The result is dropped on purpose; the call is there to see that the export leaves the wall's
  // material name as it found it.
  text();
  EXPECT_EQ(w->FirstFace->Material.LibMaterialName, "Putz");
  // Drawn only in the plan: the floor is an empty union.
  w->forcerender2d = true;
  EXPECT_EQ(text().first, 5u);
}

}  // namespace
}  // namespace kelmoria
