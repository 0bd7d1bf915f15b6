// Wall elements: placement along the wall, stretching, mirror and turn,
// ids and copies, the openings they cut, the wall-element files, the
// library folders and the safe storing of files that scenes carry, the
// plan symbol and the exports.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "BZip2Streams.h"
#include "BuildingTestSupport.h"
#include "GLFloorFiles.h"
#include "GLObjectGeometry.h"
#include "GLRoomManager.h"
#include "GLWallElement.h"
#include "MissingDependency.h"
#include "PlanDrawing.h"
#include "PlannerSceneSlots.h"
#include "Streams.h"
#include "TestEnvironment.h"
#include "WallElementFixture.h"
#include "WallElementLibrary.h"

namespace kelmoria {

// In DXFReadBack.cpp (the DXF classes stay out of this file).
std::vector<std::string> ReadBackDXFBlockNames(const std::string& Path, int& ModelInserts);

namespace {

using namespace gl;
using testing_support::ClosedEdges;
using testing_support::FaceVolume;
using testing_support::MakeTemplate;
using testing_support::Near;

namespace fs = std::filesystem;

// Puts a copy of Template into the wall and returns a pointer the wall owns. The element must be a
// child of the wall first, because the position setter does nothing outside one. The parts are
// then fitted to the wall's thickness, and sill and position come last. P1 is the wanted distance
// of the element's centre from the first node; the setter may clamp it.
TGLWallElement* Insert(TGLWall* w, const TGLWallElement& Template, float P1, float Sill = 0.9f) {
  auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  e->Assign(Template);
  w->RefitElements();
  e->FitToWallThickness();
  e->SetBruestung(Sill);
  e->SetAbstandP1(P1);
  return e;
}

// Reads a vertex of the frame's mesh, which AddPart adds before the contour, so it is child 0. In
// the fixture's box, bit 0 of the index selects the +x side: vertex 1 of a frame 1 wide has x =
// 0.5.
float FrameX(const TGLWallElement& e, std::size_t Vertex) {
  return static_cast<TGLFreeForm*>(e.Rahmen->Children(0))->MeshObjects.front()->Vertices[Vertex][0];
}

// The position is that of the centre, so an element 1 wide may stand between 0.5 and length - 0.5.
// On the wall of 0.8 that range is empty and the upper limit wins: 0.8 - 0.5 = 0.3, which leaves a
// right distance of 0.8 - 0.3 - 0.5 = 0.
TEST(WallElements, PositionAlongTheWallIsClampedToTheWall) {
  struct {
    float wallLength, value, expected;
    const char* why;
  } cases[] = {
      {3.0f, 0.2f, 0.5f, "before the first node"},
      {3.0f, 2.9f, 2.5f, "beyond the second node"},
      {3.0f, 1.7f, 1.7f, "inside"},
      {0.8f, 0.1f, 0.3f, "short wall: ends flush with the second node"},
      {0.8f, 2.0f, 0.3f, "short wall, any value"},
  };
  const auto tpl = MakeTemplate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLFloor floor;
    TGLWall* w = floor.AddWall({0, 0, 0}, {c.wallLength, 0, 0});
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*tpl);
    e->SetAbstandP1(c.value);
    EXPECT_NEAR(e->GetAbstandP1(), c.expected, 1e-6);
    EXPECT_NEAR(e->GetAbstandRechts(), c.wallLength - c.expected - 0.5f, 1e-6);
  }
  // Outside a wall nothing moves.
  tpl->SetAbstandP1(2);
  EXPECT_EQ(tpl->GetAbstandP1(), 0);
}

TEST(WallElements, DraggingFollowsThePointAlongTheWall) {
  struct {
    TAffineVector n1, n2, point;
    float expected;
    const char* why;
  } cases[] = {
      {{0, 0, 0}, {4, 0, 0}, {2.3f, 0, 0.1f}, 2.3f, "along x"},
      {{1, 0, 1}, {1, 0, -3}, {1.05f, 0, -0.7f}, 1.7f, "along -z from (1, 1)"},
      {{4, 0, 2}, {0, 0, 2}, {3, 0, 2.2f}, 1.0f, "backwards along x"},
      {{0, 0, 0}, {3, 0, -3}, {2, 0, -2}, 2.828427f, "diagonal"},
      {{0, 0, 0}, {4, 0, 0}, {-3, 0, 0}, 0.5f, "clamped before the first node"},
  };
  const auto tpl = MakeTemplate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLFloor floor;
    TGLWall* w = floor.AddWall(c.n1, c.n2);
    // Starts at 2, which is none of the expected positions, so a move without effect would show.
    TGLWallElement* e = Insert(w, *tpl, 2);
    e->MoveToPoint(c.point);
    EXPECT_NEAR(e->GetAbstandP1(), c.expected, 1e-5);
  }
}

TEST(WallElements, SizesStretchThePartsAndKeepTheNearEdgeAndTheSill) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  const auto tpl = MakeTemplate();
  TGLWallElement* e = Insert(w, *tpl, 0, 0.9f);
  // AbstandLinks is the near edge's distance, here 1.0, and puts the centre at 1.0 + 0.5 = 1.5.
  // Widening to 1.2 keeps that edge and so has to shift the centre to 1.0 + 0.6 = 1.6.
  e->SetAbstandLinks(1.0f);
  ASSERT_NEAR(e->GetAbstandP1(), 1.5f, 1e-6);
  const float x1 = FrameX(*e, 1);
  e->SetWidth(1.2f);
  EXPECT_NEAR(e->GetAbstandP1(), 1.6f, 1e-6);
  EXPECT_NEAR(e->GetAbstandLinks(), 1.0f, 1e-6);
  EXPECT_NEAR(FrameX(*e, 1), x1 * 1.2f, 1e-6);
  // The contour follows the mesh corner; a node on no vertex stays.
  auto* lines = static_cast<TGLLinesEx*>(e->Rahmen->Children(1));
  // Contour nodes follow a mesh vertex by its place: node 1 was made at vertex 1 and must land
  // where that vertex went. Node 8 lies at (9, 9, 9), away from the mesh, so stretching leaves it
  // alone.
  EXPECT_NEAR(lines->Nodes[1].Point[0], x1 * 1.2f, 1e-6);
  EXPECT_TRUE(Near(lines->Nodes[8].Point, {9, 9, 9}));

  // Position()[1] is the height of the centre. With the sill at 0.9 it is 0.9 + 0.6 = 1.5 here,
  // and 0.9 + 0.7 = 1.6 once the height is 1.4. The sill stays and the top moves.
  e->SetHeight(1.2f);
  ASSERT_NEAR(e->Position()[1], 1.5f, 1e-6);
  e->SetHeight(1.4f);
  EXPECT_NEAR(e->Position()[1], 1.6f, 1e-6);
  EXPECT_NEAR(e->GetBruestung(), 0.9f, 1e-6);

  // Refused sizes change nothing.
  for (float bad : {0.0f, -1.0f, NAN, 4.5f}) {
    // 4.5 is refused because the wall is only 4 long. NAN needs its own case: it compares false
    // with every number, so a test such as "width <= 0" alone would let it through.
    SCOPED_TRACE(bad);
    e->SetWidth(bad);
    EXPECT_FLOAT_EQ(e->Width, 1.2f);
    EXPECT_NEAR(FrameX(*e, 1), x1 * 1.2f, 1e-6);
  }
  e->SetHeight(-2);
  EXPECT_FLOAT_EQ(e->Height, 1.4f);
}

// The stretch is relative: new thickness over FittedThickness, here 0.30 / 0.24 = 1.25. Changing
// the wall's thickness refits its elements by itself. FittedThickness then holds 0.30, so the
// further call works out a factor of 1 and leaves the vertices as they are.
TEST(WallElements, WallThicknessStretchesThePartsAcrossTheWallOnce) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  w->SetThickness(0.24f);
  const auto tpl = MakeTemplate();
  TGLWallElement* e = Insert(w, *tpl, 2);
  // Vertex 2 is on the +y side of the box, and y runs across the wall in the modelled axes. The
  // mesh is read anew on each call, so the same lambda serves before and after.
  const auto y = [&] { return static_cast<TGLFreeForm*>(e->Rahmen->Children(0))->MeshObjects.front()->Vertices[2][1]; };
  const float before = y();
  w->SetThickness(0.30f);
  EXPECT_NEAR(y(), before * 1.25f, 1e-6);
  EXPECT_FLOAT_EQ(e->FittedThickness, 0.30f);
  e->FitToWallThickness();
  EXPECT_NEAR(y(), before * 1.25f, 1e-6);
}

TEST(WallElements, MirrorAndTurn) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  const auto tpl = MakeTemplate(weWindow, 2);
  TGLWallElement* e = Insert(w, *tpl, 2);
  // Collects the x scale of each part that the swap mirrors: four parts of the element itself and
  // three in each of the two sashes, 4 + 2 * 3 = 10. The size is checked too, so a missing sash
  // could not pass unseen.
  const auto scales = [&] {
    std::vector<float> s{e->Rahmen->Scale()[0], e->Schwelle->Scale()[0], e->SchnittObjekt->Scale()[0], e->WallElement2D->Scale()[0]};
    for (auto* f : e->Sashes())
      for (auto* p : {f->Fenster, f->Scheibe, f->Griff}) s.push_back(p->Scale()[0]);
    return s;
  };
  e->SetAnschlagWechseln(true);
  for (float s : scales()) EXPECT_EQ(s, -1);
  EXPECT_EQ(scales().size(), 10u);
  e->SetAnschlagWechseln(false);
  for (float s : scales()) EXPECT_EQ(s, 1);

  // Turned, the left distance is measured from the corners at +w/2,
  // which lie towards the first node after the turn.
  const float plain = e->GetAbstandWandLinks();
  EXPECT_NEAR(plain, 1.5f, 1e-5);
  e->SetDrehenUm180(true);
  EXPECT_NEAR(e->Holder->TurnAngle(), 180, 1e-6);
  EXPECT_NEAR(e->GetAbstandWandLinks(), plain, 1e-5);
  EXPECT_NEAR(e->GetAbstandWandRechts(), 1.5f, 1e-5);
  // So far the element stood in the middle, where both distances are 1.5 and a mix-up of the sides
  // would not show. A left distance of 1.0 puts the centre at 1.5; measured from the other end it
  // would be 4 - 1.0 - 0.5 = 2.5.
  e->SetAbstandWandLinks(1.0f);
  EXPECT_NEAR(e->GetAbstandP1(), 1.5f, 1e-5);
}

TEST(WallElements, DisplaySwitchesAndSashColours) {
  const auto e = MakeTemplate(weWindow, 2);
  e->SetRender2D(false);
  EXPECT_FALSE(e->WallElement2D->Visible);
  EXPECT_TRUE(e->Rahmen->Visible && e->Schwelle->Visible && e->Fluegel->Visible);
  e->SetRender2D(true);
  EXPECT_TRUE(e->WallElement2D->Visible);
  EXPECT_FALSE(e->Rahmen->Visible || e->Fluegel->Visible);
  e->SetRender3DLines(true);
  e->SetRender3DMeshes(false);
  for (auto* f : e->Sashes())
    for (auto* p : {f->Fenster, f->Scheibe, f->Griff}) {
      // In each part child 0 is the mesh and child 1 the contour, the order in which the fixture
      // adds them. The mesh and line switches act on these children, while the 2D switch above
      // hides whole parts.
      EXPECT_FALSE(p->Children(0)->Visible);
      EXPECT_TRUE(p->Children(1)->Visible);
    }
  e->SetFensterColor(0x0000FF);
  e->SetGriffColor(0x00FF00);
  e->SetScheibeColor(0xFF0000);
  EXPECT_EQ(e->GetFensterColor(), 0x0000FFu);
  EXPECT_EQ(e->GetGriffColor(), 0x00FF00u);
  EXPECT_EQ(e->GetScheibeColor(), 0xFF0000u);
  // The low byte of the colour is red, so 0x0000FF must give a first diffuse component of 1. The
  // second sash is looked at because a setter that coloured just the first one could still satisfy
  // the getters above.
  EXPECT_EQ(e->Sashes()[1]->Fenster->Material.FrontProperties.Diffuse[0], 1);
  EXPECT_TRUE(e->Sashes()[1]->Scheibe->Transparent()) << "the pane is transparent again";
  const auto none = MakeTemplate(weOpening, 0);
  // Without a sash there is no material to read, and the colour getter answers white.
  EXPECT_EQ(none->GetFensterColor(), 0xFFFFFFu);
  EXPECT_EQ(none->GetScheibeMaterial(), "");
  none->SetGriffColor(0x123456);  // nothing to colour
}

TEST(WallElements, CornersAndTheNearestCorner) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  const auto tpl = MakeTemplate();
  TGLWallElement* e = Insert(w, *tpl, 2);
  // The corners lie on the floor, y = 0, whatever the sill. With the centre at 2, a width of 1 and
  // a thickness of 0.24 they are at x = 1.5 or 2.5 and z = -0.12 or 0.12. A number outside 1 to 4
  // is answered with corner 1.
  EXPECT_TRUE(Near(e->GetCornerPoint(1), {1.5f, 0, -0.12f}));
  EXPECT_TRUE(Near(e->GetCornerPoint(3), {2.5f, 0, 0.12f}));
  for (int bad : {0, 5, -3}) EXPECT_TRUE(Near(e->GetCornerPoint(bad), e->GetCornerPoint(1)));
  // A point between corners 1 and 2 (equally far): the earlier stays.
  float best = 10;
  TGLBaseSceneObject* obj = nullptr;
  int corner = 0;
  TAffineVector p;
  // best goes in as the distance to beat and comes out as the new one; a corner wins only when it
  // is strictly nearer. Height doesn't count: the point is at y = 1 and the corner at y = 0, yet
  // the distance is 0.12.
  e->FindNearestCorner({1.5f, 1, 0}, best, obj, corner, p);
  EXPECT_EQ(obj, e);
  EXPECT_EQ(corner, 1);
  EXPECT_NEAR(best, 0.12f, 1e-6);
}

TEST(WallElements, IdsAndCopies) {
  TGLSceneManager sm(false, nullptr, nullptr);
  TGLFloor floor;
  floor.SetSceneManager(&sm);
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  const auto tpl = MakeTemplate();
  // Created in the wall, an element takes the next free id.
  auto* a = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  auto* b = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  ASSERT_NE(a->ID, 0);
  ASSERT_NE(a->ID, b->ID);
  // A taken id becomes the largest used id + 1.
  sm.RegisterID(10, true);  // another object's
  // The id asked for belongs to a, so b gets a new one: 10 is the largest id in use, which makes
  // it 11 and not the first gap.
  b->SetID(a->ID);
  EXPECT_EQ(b->ID, 11);

  auto* copy = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  // With the switch off, Assign takes over the source's id, as a true copy needs. The switch is
  // global, so it is set back at once; left off, the later Assign would give fresh the id of a.
  NewIDOnAssign = false;
  copy->Assign(*a);
  NewIDOnAssign = true;
  EXPECT_EQ(copy->ID, a->ID);
  EXPECT_EQ(copy->OldID, a->ID);
  EXPECT_EQ(copy->Rahmen->Parent(), copy->Holder);
  EXPECT_EQ(copy->Sashes().size(), 0u);
  copy->ID = 0;  // it was never registered

  auto* fresh = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
  const int freeId = fresh->ID;
  fresh->Assign(*a);
  EXPECT_NE(fresh->ID, a->ID);
  EXPECT_EQ(fresh->ID, freeId);
  // OldID keeps the id of the source even though the element has its own, so a link from copy to
  // original is still there.
  EXPECT_EQ(fresh->OldID, a->ID);
  EXPECT_EQ(floor.FindObjectByID(fresh->ID), fresh);
  // A cloned wall's elements point at their own parts.
  auto clone = w->Clone();
  auto* cw = dynamic_cast<TGLWall*>(clone.get());
  ASSERT_TRUE(cw);
  // The wall holds a, b, copy and fresh, and the clone must have a counterpart for each.
  ASSERT_EQ(cw->Elements().size(), 4u);
  for (auto* ce : cw->Elements()) {
    auto* el = static_cast<TGLWallElement*>(ce);
    // Holder and the parts are plain pointers into the element's own children. After cloning they
    // have to be set anew; a pointer left over would reach into the source wall and dangle once
    // that wall is gone.
    EXPECT_EQ(el->Holder->Parent(), el);
    EXPECT_EQ(el->Rahmen->Parent(), el->Holder);
    EXPECT_EQ(el->WallElement2D->Parent(), el->Holder);
  }
  // Dropping the detached clone gives none of the elements' ids back.
  const std::vector<int> before = sm.IDList;
  clone.reset();
  EXPECT_EQ(sm.IDList, before);
  // A template has no id: the element keeps its own.
  const int own = fresh->ID;
  fresh->Assign(*tpl);
  EXPECT_EQ(fresh->ID, own);
}

TEST(WallElements, OpeningsCutThroughTheWall) {
  struct {
    std::vector<std::array<float, 3>> elements;  // AbstandP1, width, sill (height 1.2)
    bool corner;                                 // a second wall joins at the first node
    double removedPerFace;                       // volume cut from each face (thickness 0.24)
    const char* why;
  } cases[] = {
      {{{2, 1, 0.9f}}, false, 1 * 0.12 * 1.2, "window in the middle"},
      {{{0, 1, 0.9f}}, false, 1 * 0.12 * 1.2, "pushed to the first end: flush with it"},
      {{{9, 1, 0.9f}}, false, 1 * 0.12 * 1.2, "pushed past the second end: flush with it"},
      {{{1, 1, 0.9f}, {3, 1, 0.9f}}, false, 2 * 0.12 * 1.2, "two windows"},
      {{{2, 1, 2.0f}}, false, 1 * 0.12 * 0.6, "reaching through the top"},
  };
  // A face mesh is half the wall and its signed volume is negative, hence the minus sign below.
  // Whole it is 4 * 0.12 * 2.6 = 1.248; a window of 1 by 1.2 takes 0.144 and leaves 1.104. With
  // its sill at 2.0 the window would end at 3.2, above the wall's 2.6, so only 0.6 of its height
  // is cut.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLFloor floor;
    TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
    w->heightp1 = w->heightp2 = 2.6f;
    const auto tpl = MakeTemplate();
    for (const auto& el : c.elements) {
      TGLWallElement* e = Insert(w, *tpl, el[0], el[2]);
      e->SetWidth(el[1]);
    }
    // The openings are cut when the meshes are built, so this comes after the last element has its
    // place and size.
    floor.RebuildWalls();
    EXPECT_FALSE(w->CutFailed);
    for (auto* face : {w->FirstFace, w->SecondFace}) {
      // Volume alone would not show a gap: the cut must also leave a mesh with closed edges, the
      // sides of the hole included.
      EXPECT_TRUE(ClosedEdges(*face));
      EXPECT_NEAR(FaceVolume(*face), -(4 * 0.12 * 2.6 - c.removedPerFace), 1e-5);
    }
  }
}

TEST(WallElements, OpeningBesideAJointCutsOnlyItsWall) {
  TGLFloor floor;
  TGLWall* a = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWall* b = floor.AddWall({0, 0, 0}, {0, 0, -3});
  const auto tpl = MakeTemplate();
  // Position 0 is clamped to 0.5, so the opening starts exactly at the node both walls share.
  TGLWallElement* e = Insert(a, *tpl, 0);  // flush with the node: its cut reaches into the joint
  floor.RebuildWalls();
  EXPECT_NEAR(e->GetAbstandP1(), 0.5f, 1e-6);
  const double bWhole = FaceVolume(*b->FirstFace);
  EXPECT_FALSE(a->CutFailed);
  EXPECT_TRUE(ClosedEdges(*a->FirstFace) && ClosedEdges(*a->SecondFace));
  // Part of the mitred end of the face lies before the node; the body
  // reaches beyond it through the joint and takes what it meets.
  EXPECT_LT(-FaceVolume(*a->FirstFace), 4.12 * 0.12 * 2.6);
  // Builds the neighbour once more with the opening still in wall a. Its volume must be exactly
  // the earlier one, so no tolerance for a small cut is allowed.
  b->BuildMeshes();
  EXPECT_DOUBLE_EQ(FaceVolume(*b->FirstFace), bWhole);
}

// ---- files

TEST(WallElementFiles, RoundTripKeepsValuesAndGeometry) {
  // The flag is set before saving so that the mirroring has to survive the file too.
  const auto tpl = MakeTemplate(weDoor, 2, 0.9f, 2.1f);
  tpl->SetAnschlagWechseln(true);
  const std::string bytes = tpl->SaveToBytes();
  // bzip2 of an XML document of the wall-element type
  TMemoryStream packed(bytes), plain;
  // The packed stream is read from its start and the XML lands in plain. Looking at the root's
  // type here pins the stored format itself, which a mere save and load by the same code would not
  // do.
  ASSERT_TRUE(BZDecompressToStream(packed, plain));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(plain.DataString().c_str()));
  EXPECT_STREQ(doc.document_element().attribute("type").value(), "Kelmoria wallelement");
  EXPECT_STREQ(doc.document_element().first_child().attribute("type").value(), "TGLWallElement");

  TGLWallElement back(nullptr);
  ASSERT_TRUE(back.LoadFromBytes(bytes));
  EXPECT_EQ(back.Mode, weDoor);
  EXPECT_FLOAT_EQ(back.Width, 0.9f);
  EXPECT_FLOAT_EQ(back.Height, 2.1f);
  EXPECT_EQ(back.Description, "Fenster einflügelig");
  EXPECT_EQ(back.FileName, "fenster1.qvvw");
  EXPECT_TRUE(back.AnschlagWechseln);
  ASSERT_EQ(back.Sashes().size(), 2u);
  EXPECT_EQ(back.Sashes()[1]->Name, "Fluegel1");
  ASSERT_NE(back.CutBody(), nullptr);
  EXPECT_EQ(back.CutBody()->Vertices.size(), 8u);
  // Two children, the mesh and its contour: the lines are stored along with the geometry.
  EXPECT_EQ(back.Sashes()[0]->Griff->Count(), 2);
  // The flag alone would not be enough. Loading must also mirror the parts again, which shows as
  // an x scale of -1 on the pane.
  EXPECT_EQ(back.Sashes()[0]->Scheibe->Scale()[0], -1);
  EXPECT_TRUE(back.Render2D);
  // The same file from disk.
  const std::string path = (testing::TempDir() / "tür2.qvvw").string();
  std::ofstream(path, std::ios::binary) << bytes;
  TGLWallElement fromDisk(nullptr);
  ASSERT_TRUE(fromDisk.LoadFromFile(path));
  EXPECT_EQ(fromDisk.Sashes().size(), 2u);
}

// Packs any text with bzip2, sound or not. Broken XML thereby gets past the decompression and
// reaches the step that has to refuse it.
std::string Compressed(const std::string& Xml) {
  TMemoryStream plain(Xml), packed;
  BZCompressStream(&plain, &packed);
  return packed.DataString();
}

// Loading refuses in two ways: a document of another type returns false, while a damaged file
// raises EWallElementFileError. In both cases the element must stay exactly as it was, so a file
// has to be checked in full before its values are taken over.
TEST(WallElementFiles, BadFilesLeaveTheElementAsItWas) {
  const std::string good = MakeTemplate()->SaveToBytes();
  TMemoryStream packed(good), plain;
  BZDecompressToStream(packed, plain);
  const std::string xml = plain.DataString();
  // The good file changed by a step on its element node.
  const auto changed = [&](const std::function<void(pugi::xml_node)>& step) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    step(doc.document_element());
    std::ostringstream out;
    doc.save(out);
    return Compressed(out.str());
  };
  // The element's node is the first child of the document's root, which itself only carries the
  // type.
  const auto element = [](pugi::xml_node root) { return root.first_child(); };
  struct {
    std::string bytes;
    bool raises;
    const char* why;
  } cases[] = {
      {changed([](pugi::xml_node r) { r.attribute("type").set_value("Kelmoria block"); }), false, "another document type loads nothing"},
      {"BZh91AY&SY broken", true, "not bzip2"},
      {Compressed("<wallelement type=\"Kelmoria wallelement\"><object"), true, "not XML"},
      {changed([&](pugi::xml_node r) { element(r).child("width").text().set("-1"); }), true, "negative width"},
      {changed([&](pugi::xml_node r) { element(r).child("height").text().set("0"); }), true, "zero height"},
      {changed([&](pugi::xml_node r) { element(r).child("width").text().set("breit"); }), true, "width not a number"},
      {changed([&](pugi::xml_node r) { element(r).remove_child("rahmen"); }), true, "frame container missing"},
      {changed([&](pugi::xml_node r) {
         // Within the frame's object, the first child object is the mesh. Its box has 8 vertices,
         // numbered 0 to 7, so index 99 points past the end.
         pugi::xml_node mesh = element(r).child("rahmen").child("object").child("children").child("object");
         mesh.child("vertexindices").text().set("0 1 99");
       }),
       true, "a triangle names a vertex that is not there"},
      {changed([&](pugi::xml_node r) {
         // The cut body is a mesh directly, without a container around it. Four indices are no
         // multiple of three, so the second triangle lacks two corners.
         pugi::xml_node mesh = element(r).child("schnittobjekt").child("object");
         mesh.child("vertexindices").text().set("0 1 2 3");
       }),
       true, "the cut body's triangles are cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // An opening of 2 by 2 without sashes differs from the window in the files in mode, size and
    // parts, so a value taken over before the refusal would change the saved bytes.
    auto e = MakeTemplate(weOpening, 0, 2, 2);
    const std::string before = e->SaveToBytes();
    if (c.raises) {
      try {
        e->LoadFromBytes(c.bytes);
        // Reached only if loading did not throw. An exception of another type isn't caught below
        // and fails the test as well.
        ADD_FAILURE() << "no error";
      } catch (const EWallElementFileError& err) {
        EXPECT_FALSE(std::string(err.what()).empty());
      }
    } else {
      EXPECT_FALSE(e->LoadFromBytes(c.bytes));
    }
    EXPECT_EQ(e->SaveToBytes(), before);
  }
}

TEST(WallElementFiles, SceneValuesStretchTheTemplate) {
  const auto tpl = MakeTemplate();
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWallElement* placed = Insert(w, *tpl, 2);
  placed->SetWidth(1.5f);
  pugi::xml_document doc;
  // The second argument leaves the geometry out; sizes and switches are still written.
  placed->SaveToXML(doc.append_child("walls"), true);
  pugi::xml_node node = doc.first_child().first_child();
  // Written without geometry: the scene names the file instead.
  EXPECT_FALSE(node.child("rahmen").child("object").child("children").child("object").child("vertices"));

  for (float width : {1.0f, 1.5f}) {
    SCOPED_TRACE(width);
    node.child("width").text().set(FloatToXMLStr(width).c_str());
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    // The order is fixed: the template brings the mesh, then the scene's values stretch it.
    // Reading the node first would leave no parts to stretch. Width 1.0 keeps vertex 1 at x = 0.5,
    // and 1.5 moves it to 0.75.
    e->Assign(*tpl);
    e->LoadFromXML(node, true);
    EXPECT_FLOAT_EQ(e->Width, width);
    EXPECT_NEAR(FrameX(*e, 1), 0.5f * width, 1e-6);
    // The scene's node describes the sash as well; it has to update the template's sash and not
    // add a second one.
    EXPECT_EQ(e->Sashes().size(), 1u);
  }
}

// ---- library folders

struct TLibraryFolders {
  // Members are initialised in the order they are declared, so root must stand before the two
  // paths built from it.
  fs::path root = testing::TempDir() / "library";
  fs::path program = root / "programm" / "wandelemente";
  fs::path user = root / "benutzer" / "wandelemente";
  // Initialised before the constructor's body runs, so it holds the folders in force until then.
  // They are global and the destructor puts them back, also when an ASSERT leaves a test early.
  TWallElementFolders saved = WallElementFolders;
  TLibraryFolders() {
    fs::remove_all(root);
    // Only the program folder is made. The user folder is left out on purpose of the tests below:
    // storing a file has to create it.
    fs::create_directories(program);
    WallElementFolders = {program.string(), user.string()};
  }
  ~TLibraryFolders() { WallElementFolders = saved; }
  // Lists folders as well as files, so a folder created by a refused store shows too. Sorted,
  // because the iterator promises no order and the lists are compared whole.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(WallElementLibrary, ListsUserAndProgramFolders) {
  TLibraryFolders lib;
  const std::string bytes = MakeTemplate()->SaveToBytes();
  for (const char* name : {"tür2.qvvw", "fenster1.qvvw", "GROSS.QVVW", "notiz.txt"}) std::ofstream(lib.program / name) << bytes;
  fs::create_directories(lib.program / "ordner.qvvw");
  std::string error;
  // Stored before anything is written to the user folder directly: this call creates the folder,
  // and the stream on the next line depends on it.
  ASSERT_TRUE(StoreEmbeddedWallElement("fenster9.qvvw", bytes, error)) << error;
  std::ofstream(lib.user / "tür2.qvvw") << bytes;
  const auto files = ListWallElementFiles();
  // Four names remain out of both folders, but tür2.qvvw is in each and counts once. The capital
  // extension, the text file and the folder named like an element are left out. The list is sorted
  // by name across the two folders.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].Name, "fenster1.qvvw");
  EXPECT_FALSE(files[0].User);
  EXPECT_EQ(files[1].Name, "fenster9.qvvw");
  EXPECT_TRUE(files[1].User);
  EXPECT_EQ(files[2].Name, "tür2.qvvw");
  EXPECT_TRUE(files[2].User) << "the user's file hides the program's";
  EXPECT_EQ(FindWallElementFile("fenster1.qvvw"), (lib.program / "fenster1.qvvw").string());
  EXPECT_EQ(FindWallElementFile("../programm/wandelemente/fenster1.qvvw"), "");
}

TEST(WallElementLibrary, StoringRefusesHostileNamesAndBrokenFiles) {
  TLibraryFolders lib;
  const std::string good = MakeTemplate()->SaveToBytes();
  auto broken = MakeTemplate();
  // Written straight to the field, past SetWidth, which would refuse it; this way the negative
  // width gets into the saved bytes.
  broken->Width = -1;
  struct {
    // A std::string and not a char pointer, so that the name with a NUL keeps its 8 characters. As
    // a C string it would end after the "a" and test something else.
    std::string name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"../x.qvvw", good, "climbs out of the folder"},
      {"/etc/x", good, "absolute path without the extension"},
      {"/tmp/x.qvvw", good, "absolute path"},
      {std::string("a\0b.qvvw", 8), good, "NUL inside the name"},
      {"sub/x.qvvw", good, "a folder part"},
      {"..\\x.qvvw", good, "a Windows folder part"},
      {".qvvw", good, "no name"},
      {".versteckt.qvvw", good, "hidden"},
      {"x.qvvw.sh", good, "another extension"},
      {"x.QVVW", good, "extension in capitals"},
      {"zeile\n.qvvw", good, "control character"},
      {"x.qvvw", "keine Datei", "not a wall-element file"},
      {"x.qvvw", broken->SaveToBytes(), "negative size"},
      {"x.qvvw", Compressed("<a type=\"Kelmoria block\"><object/></a>"), "another document type"},
  };
  const auto before = lib.AllFiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string error;
    EXPECT_FALSE(StoreEmbeddedWallElement(c.name, c.bytes, error));
    EXPECT_FALSE(error.empty());
    // The whole tree is compared, so a refused file may leave nothing behind in either folder, not
    // even a new folder or a partly written file.
    EXPECT_EQ(lib.AllFiles(), before);
  }
  EXPECT_FALSE(fs::exists(lib.root / "x.qvvw"));

  // A sound file goes to the user folder; the program folder stays as it is.
  std::string error;
  ASSERT_TRUE(StoreEmbeddedWallElement("tür9.qvvw", good, error)) << error;
  EXPECT_TRUE(fs::exists(lib.user / "tür9.qvvw"));
  EXPECT_FALSE(fs::exists(lib.program / "tür9.qvvw"));
  // A name the library holds already is not written again.
  std::ofstream(lib.program / "fenster1.qvvw") << "alt";
  // Success here means that the name can be found afterwards. The library's file holds just "alt",
  // no sound element, and still counts: the name decides, not the content.
  ASSERT_TRUE(StoreEmbeddedWallElement("fenster1.qvvw", good, error));
  EXPECT_FALSE(fs::exists(lib.user / "fenster1.qvvw"));
}

TEST(WallElementLibrary, FilesCarriedBySceneGoThroughTheCheck) {
  TLibraryFolders lib;
  std::ofstream(lib.program / "Fenster1.qvvw", std::ios::binary) << MakeTemplate(weWindow)->SaveToBytes();
  std::ofstream(lib.program / "tür2.qvvw", std::ios::binary) << MakeTemplate(weDoor)->SaveToBytes();
  pugi::xml_document doc;
  std::string error;
  // Two of the three names differ only in case and become one entry. The first spelling in the
  // list is kept, and that is the one the file on disk has.
  ASSERT_TRUE(SaveEmbeddedWallElements(doc.append_child("roommanager"), {"tür2.qvvw", "Fenster1.qvvw", "fenster1.qvvw"}, error));
  pugi::xml_node list = doc.first_child().child("wallelements");
  std::vector<std::string> names;
  for (auto e : list.children("wallelement")) names.push_back(e.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"Fenster1.qvvw", "tür2.qvvw"})) << "sorted, one per file whatever the case";
  // A name the library can't supply makes the call fail with a message.
  EXPECT_FALSE(SaveEmbeddedWallElements(doc.append_child("x"), {"fehlt.qvvw"}, error));
  EXPECT_FALSE(error.empty());

  // The same list read in another installation, with hostile entries
  // added: only the sound files land, in the user folder.
  const std::string good = list.first_child().text().get();
  // Both files are taken away so that their names are unknown again; names still found in the
  // library would not be stored a second time.
  fs::remove(lib.program / "Fenster1.qvvw");
  fs::remove(lib.program / "tür2.qvvw");
  for (const char* hostile : {"../x.qvvw", "/etc/x"}) {
    pugi::xml_node e = list.append_child("wallelement");
    e.append_attribute("name") = hostile;
    // These entries carry sound content, so their names alone must get them refused. The next
    // entry is the reverse, an acceptable name with content that is no wall element.
    e.text().set(good.c_str());
  }
  pugi::xml_node broken = list.append_child("wallelement");
  broken.append_attribute("name") = "kaputt.qvvw";
  broken.text().set("bm9jaCBrZWluZSBEYXRlaQ==");
  std::vector<std::unique_ptr<TGLWallElement>> templates;
  std::vector<std::string> errors;
  LoadEmbeddedWallElements(list, templates, errors);
  // The refused entries don't stop the rest: two templates come back in the order of the list, the
  // door second, and each of the three others adds one error.
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[1]->Mode, weDoor);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_TRUE(fs::exists(lib.user / "Fenster1.qvvw"));
  EXPECT_TRUE(fs::exists(lib.user / "tür2.qvvw"));
  EXPECT_FALSE(fs::exists(lib.user / "kaputt.qvvw"));
  EXPECT_FALSE(fs::exists(lib.root / "x.qvvw"));
  EXPECT_FALSE(fs::exists(lib.root / "benutzer" / "x.qvvw"));
  EXPECT_TRUE(fs::is_empty(lib.program));

  // Read with a scene's room manager, the refused files are shown to the
  // user in one message, each by its name.
  RegisterFloorFiles();
  std::vector<std::string> shown;
  // The slot is global and its function refers to the local vector, so it is cleared right after
  // loading, before that vector goes away.
  PlannerSceneSlots().SceneErrorMessage = [&](const std::string& Text) { shown.push_back(Text); };
  TGLRoomManager manager;
  manager.LoadFromXML(doc.first_child(), true);
  PlannerSceneSlots().SceneErrorMessage = nullptr;
  ASSERT_EQ(shown.size(), 1u);
  for (const char* name : {"../x.qvvw", "/etc/x", "kaputt.qvvw"}) EXPECT_NE(shown[0].find(name), std::string::npos) << name;
  EXPECT_EQ(shown[0].find("Fenster1"), std::string::npos);
}

// ---- plan symbol and exports

TEST(WallElementSymbol, ShapesByMode) {
  using P = TWallElementSymbolShape::TPoint2;
  // Compares both ends in order, so the direction of a line counts: one running from b to a isn't
  // found. The tolerance takes up float rounding.
  const auto has = [](const TWallElementSymbolShape& s, P a, P b) {
    for (const auto& l : s.Lines)
      if (std::fabs(l[0].x - a.x) < 1e-6f && std::fabs(l[0].z - a.z) < 1e-6f && std::fabs(l[1].x - b.x) < 1e-6f &&
          std::fabs(l[1].z - b.z) < 1e-6f)
        return true;
    return false;
  };
  const auto window = WallElementSymbolShape(weWindow, 1.0f, 0.24f);
  EXPECT_TRUE(has(window, {-0.5f, 0.12f}, {-0.5f, -0.12f}));
  EXPECT_TRUE(has(window, {0.5f, -0.12f}, {-0.5f, -0.12f}));
  EXPECT_TRUE(has(window, {0.5f, 0.05f}, {-0.5f, 0.05f}));
  EXPECT_TRUE(has(window, {0.42f, -0.05f}, {0.42f, -0.1f}));
  EXPECT_TRUE(has(window, {0.42f, -0.1f}, {0.3f, -0.1f}));
  EXPECT_TRUE(window.Glass);
  EXPECT_TRUE(window.Arc.empty());

  const auto door = WallElementSymbolShape(weDoor, 0.9f, 0.2f);
  // The leaf stands open at a right angle. It begins at the corner (-0.45, -0.1) and is as long as
  // the door is wide: -0.1 - 0.9 = -1.0.
  EXPECT_TRUE(has(door, {-0.45f, -0.1f}, {-0.45f, -1.0f}));
  // The arc leads from the leaf's tip to the opposite corner of the opening. Its ten points make
  // nine segments, the nine arc lines counted in the DXF test.
  ASSERT_EQ(door.Arc.size(), 10u);
  EXPECT_NEAR(door.Arc.front().x, -0.45f, 1e-6);
  EXPECT_NEAR(door.Arc.front().z, -1.0f, 1e-6);
  EXPECT_NEAR(door.Arc.back().x, 0.45f, 1e-6);
  EXPECT_NEAR(door.Arc.back().z, -0.1f, 1e-6);
  EXPECT_FALSE(door.Glass);

  const auto opening = WallElementSymbolShape(weOpening, 1, 0.24f);
  EXPECT_EQ(opening.Lines.size(), 4u);
  EXPECT_FALSE(opening.Glass);
  const auto plain = WallElementSymbolShape(weWindowPlain, 1, 0.24f);
  // Four lines of the outline and two of the glass; the plain window lacks the two handle lines of
  // the other one.
  EXPECT_EQ(plain.Lines.size(), 6u);
  EXPECT_TRUE(plain.Glass);
}

TEST(WallElementSymbol, DistanceTextsMeasureToTheFaceCorners) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  const auto tpl = MakeTemplate();
  TGLWallElement* e = Insert(w, *tpl, 0);
  e->SetAbstandLinks(0.5f);
  struct {
    bool swapped, turned;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    // The gaps are 0.5 on one side and 4 - 0.5 - 1 = 2.5 on the other. Swapping and turning may
    // change which text shows which gap, but no text may come out negative or include the window's
    // width.
    SCOPED_TRACE(::testing::Message() << c.swapped << c.turned);
    e->SetAnschlagWechseln(c.swapped);
    e->SetDrehenUm180(c.turned);
    const auto d = e->SymbolTextDistances();
    // Whatever the switches, each text measures the gap on its side.
    for (float v : d) EXPECT_TRUE(std::fabs(v - 0.5f) < 1e-5f || std::fabs(v - 2.5f) < 1e-5f) << v;
  }
  e->SetAnschlagWechseln(false);
  e->SetDrehenUm180(false);
  const auto d = e->SymbolTextDistances();
  // Lengths are kept in metres and shown in millimetres, so 0.5 reads "500". The inch switch
  // further down is global and has to be set back for later tests.
  EXPECT_EQ(FormatLength(d[0]), "500");
  EXPECT_EQ(FormatLength(d[1]), "2500");
  EXPECT_EQ(FormatLength(d[2]), "500");
  ObjectDefaults.Inch = true;
  EXPECT_EQ(FormatLength(d[0]), FormatLength(0.5f));
  EXPECT_NE(FormatLength(d[0]), "500");
  ObjectDefaults.Inch = false;
}

TEST(WallElementSymbol, PrintDrawsTheFilledOutline) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  w->BuildMeshes();
  TGLWallElement* e = Insert(w, *MakeTemplate(), 2);
  e->WallElement2D->Diffuse = {1, 0, 0, 1};
  const TPlanPrintSettings saved = PlanPrintSettings;
  PlanPrintSettings = {};
  // The settings are global, hence the copy above that is put back after drawing. At 50 units a
  // metre the wall is 200 units long and the window 50, which fits the image of 400.
  PlanPrintSettings.Scale = 2000;  // 50 paper units a metre
  PlanPrintSettings.PaperHeight = 200;
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  e->DrawToCanvas(p);
  // The painter is ended before the pixels are read, so that the drawing in the image is complete.
  p.end();
  PlanPrintSettings = saved;
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_GT(red, 0);
}

TEST(WallElementExport, DXFBlocksAreNumberedAndReadBack) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {6, 0, 0});
  const auto tpl = MakeTemplate(weWindow, 2);
  Insert(w, *tpl, 1.5f);
  TGLWallElement* door = Insert(w, *MakeTemplate(weDoor, 1), 4);
  door->SetAnschlagWechseln(true);
  for (bool threeD : {true, false}) {
    SCOPED_TRACE(threeD);
    // A new context for each pass, so the numbers start at 0 again. In 3D one counter serves
    // elements and sashes: the window takes 0 and its sashes 1 and 2, the door 3 and its sash 4.
    // In 2D the sashes are not written, and the door gets 1.
    TDXFExportContext x;
    const std::size_t model = x.NewBlock("model");
    for (auto* e : w->Elements()) static_cast<TGLWallElement*>(e)->ExportDXF(x, model, threeD, true, true);
    std::vector<std::string> names;
    for (const auto& b : x.Blocks) names.push_back(b.Name);
    if (threeD)
      EXPECT_EQ(names, (std::vector<std::string>{"model", "wallelement_0", "wallelement_0_d", "wallelement__1", "wallelement__2",
                                                 "wallelement_3", "wallelement_3_d", "wallelement__4"}));
    else
      EXPECT_EQ(names, (std::vector<std::string>{"model", "wallelement_0", "wallelement_0_d", "wallelement_1", "wallelement_1_d"}));
    // 2D: the window's symbol lines (4 outline, 2 glass, 2 handle), the
    // door's (4 outline, leaf, 9 arc lines).
    if (!threeD) {
      EXPECT_EQ(x.Blocks[2].Lines.size(), 8u);
      EXPECT_EQ(x.Blocks[4].Lines.size(), 14u);
      EXPECT_EQ(x.Blocks[4].Lines[4].A[0], 0.5) << "the swapped leaf lies at +w/2";
    } else {
      EXPECT_FALSE(x.Blocks[2].Faces.empty());
    }
    const std::string path = (testing::TempDir() / (threeD ? "we3d.dxf" : "we2d.dxf")).string();
    SaveDXFDrawing(path, x, model);
    int inserts = 0;
    auto back = ReadBackDXFBlockNames(path, inserts);
    std::sort(back.begin(), back.end());
    // Starts at the second name, because "model" is written as the drawing's own content and does
    // not come back as a block. It holds one INSERT for each of the two elements.
    std::vector<std::string> expected(names.begin() + 1, names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
    EXPECT_EQ(inserts, 2);

    const auto script = testing::SourceDir() / "planner/formats/tests/data/dxf/audit_dxf.py";
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + script.string() + "' '" + path + "' > '" + path + ".log' 2>&1";
    const int status = std::system(command.c_str());
    // As the status may also stand for a signal, -1 marks that case and fails the check for 0
    // below.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77 || code == 127) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
    std::ifstream log(path + ".log");
    EXPECT_EQ(code, 0) << std::string(std::istreambuf_iterator<char>(log), {});
  }
}

TEST(WallElementExport, X3DAndPOVRayOnlyWithParts) {
  TGLWallElement empty(nullptr);
  pugi::xml_document doc;
  std::vector<std::string> lines;
  // The group's node is made by the caller, so an element without parts must leave it childless
  // and add no text line either.
  empty.ExportX3D(doc.append_child("Group"), false, "");
  empty.ExportPOVRay(lines);
  EXPECT_FALSE(doc.first_child().first_child());
  EXPECT_TRUE(lines.empty());

  const auto e = MakeTemplate(weWindow, 1);
  e->ExportPOVRay(lines);
  // Checked first with ASSERT, since the lines below index from both ends and would run outside a
  // shorter vector.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "object");
  EXPECT_EQ(lines[2], "\tunion");
  EXPECT_EQ(lines.back(), "");
  // The closing brace comes just before an empty line that ends the element's text, so several
  // elements can follow one another.
  EXPECT_EQ(lines[lines.size() - 2], "}");
  e->ExportX3D(doc.first_child(), false, "");
  pugi::xml_node outer = doc.first_child().child("Transform");
  ASSERT_TRUE(outer);
  EXPECT_TRUE(outer.child("Transform"));
  // The pane is written visible and hidden again.
  EXPECT_FALSE(e->Sashes()[0]->Scheibe->Visible);
}

}  // namespace
}  // namespace kelmoria
