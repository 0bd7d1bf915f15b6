// Putting windows and doors into walls of the floor editor: from a file
// with the sizes set for new ones, at the clicked place, as one step; a
// file that cannot be read leaves the wall exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pugixml.hpp>

#include "WallElementFixture.h"
#include "FloorEditorCore.h"
#include "GLBase.h"
#include "GLFloor.h"
#include "GLFloorFiles.h"
#include "GLWall.h"
#include "GLWallElement.h"

namespace kelmoria {
namespace {

namespace fs = std::filesystem;
using gl::TAffineVector;

std::string FloorXML(const TGLFloor& Floor) {
  pugi::xml_document doc;
  SaveFloorToXML(Floor, doc.append_child("XML"));
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

// Each test gets its own directory and a floor with a single 5 m wall along x, 0.24 m thick. The
// process id in the directory name keeps test programs running side by side apart, and the
// destructor removes the directory, so no file of one case is left for the next. core works on
// floor and must be declared after it; wall belongs to floor.
struct Insertion {
  fs::path dir = fs::temp_directory_path() / ("floor-insert-" + std::to_string(::getpid()));
  TGLFloor floor;
  TFloorEditorCore core{floor};
  TGLWall* wall;
  Insertion() {
    fs::create_directories(dir);
    core.GridSnap = false;
    wall = floor.AddWall({0, 0, 0}, {5, 0, 0});
    wall->SetThickness(0.24f);
    floor.RebuildWalls();
  }
  ~Insertion() { fs::remove_all(dir); }
  std::string File(const std::string& Name, const std::string& Bytes) {
    const fs::path p = dir / Name;
    std::ofstream(p, std::ios::binary) << Bytes;
    return p.string();
  }
  std::string Element(int Mode) { return File("e" + std::to_string(Mode) + ".qvvw", testing_support::MakeTemplate(Mode)->SaveToBytes()); }
};

TEST(ElementInsertion, WindowsAndDoorsTakeTheDefaultsOthersKeepTheirFile) {
  struct {
    const char* Why;
    int Mode;
    float Width, Height, Sill;
  } const cases[] = {
      {"a window", weWindow, 1.1f, 1.2f, 0.75f},
      {"a door", weDoor, 1.0f, 2.1f, 0.0f},
      {"an opening keeps its file's sizes", 2, 1.0f, 1.2f, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Insertion i;
    i.core.ElementFile = i.Element(c.Mode);
    // The click lies 0.05 m beside the wall's axis, inside the half thickness of 0.12 m. The
    // distance from the first node is then sqrt(4 + 0.0025) = 2.0006 m, and the tolerance of 1e-4
    // tells it from a plain projection onto the axis, which would give 2.0.
    i.core.CursorPoint = {2, 0, 0.05f};
    ASSERT_TRUE(i.core.InsertElement(0.01f));
    ASSERT_EQ(i.wall->Elements().size(), 1u);
    auto* e = static_cast<TGLWallElement*>(i.wall->Elements()[0]);
    EXPECT_NEAR(e->Width, c.Width, 1e-4);
    EXPECT_NEAR(e->Height, c.Height, 1e-4);
    if (c.Sill >= 0) {
      EXPECT_NEAR(e->GetBruestung(), c.Sill, 1e-4);
    }
    EXPECT_NEAR(e->GetAbstandP1(), std::hypot(2.0f, 0.05f), 1e-4) << "centred at the click's distance from the first node";
    ASSERT_EQ(i.core.History().Transactions.size(), 1u);
    EXPECT_EQ(i.core.History().Transactions[0]->Name, "Wandelement einfügen");
    i.core.UndoLast();
    // The wall is asked from the floor again, so the check does not depend on the undo keeping the
    // same wall object.
    EXPECT_TRUE(i.floor.Walls()[0]->Elements().empty());
  }
}

TEST(ElementInsertion, NothingHappensBesideTheWalls) {
  Insertion i;
  i.core.ElementFile = i.Element(weWindow);
  // z = 1 is 0.88 m beyond the wall's face at 0.12, far more than the press tolerance of 0.01.
  i.core.CursorPoint = {2, 0, 1};
  EXPECT_FALSE(i.core.InsertElement(0.01f));
  EXPECT_TRUE(i.wall->Elements().empty());
  EXPECT_TRUE(i.core.History().Transactions.empty());
}

TEST(ElementInsertion, AFileThatCannotBeReadLeavesTheWallAsItWas) {
  struct {
    const char* Why;
    const char* Bytes;  // nullptr: no file at all
  } const cases[] = {{"missing", nullptr}, {"not an element", "kein Wandelement"}, {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Insertion i;
    // A window already in the wall must keep its place.
    i.core.ElementFile = i.Element(weWindow);
    i.core.CursorPoint = {1, 0, 0};
    ASSERT_TRUE(i.core.InsertElement(0.01f));
    const std::string before = FloorXML(i.floor);
    // nullptr names a file that is never written, so the case tests a missing path; the others put
    // a real file with wrong content there.
    i.core.ElementFile = c.Bytes ? i.File("bad.qvvw", c.Bytes) : (i.dir / "fehlt.qvvw").string();
    // The first window covers about 0.45 to 1.55 m, so a second one at 3.5 m would have room. The
    // failure can only come from the file.
    i.core.CursorPoint = {3.5f, 0, 0};
    EXPECT_ANY_THROW(i.core.InsertElement(0.01f));
    EXPECT_EQ(i.wall->Elements().size(), 1u);
    EXPECT_EQ(FloorXML(i.floor), before);
    // The one entry is the first window's. The failed attempt must add none and must not leave its
    // transaction open behind the exception.
    EXPECT_EQ(i.core.History().Transactions.size(), 1u);
    EXPECT_FALSE(i.core.History().InTransaction());
  }
}

}  // namespace
}  // namespace kelmoria
