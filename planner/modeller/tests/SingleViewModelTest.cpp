// The modeller on a real planner scene: parts built from primitives,
// grouped, copied, deleted and hidden under the modeller's own history,
// the closing checks, the placement given back, and imports that fail.
#include <gtest/gtest.h>

#include <cmath>

#include <QTemporaryDir>

#include <fstream>

#include "SalesBlockFile.h"
#include "SingleViewModel.h"
#include "UnitBase64.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// The graphic is moved, scaled and turned before it is opened, so a test can tell the modeller's
// own frame from the planner's placement. The model is built from m and *root; members are
// initialised in declaration order and destroyed in reverse, so both must stay declared ahead of
// model.
class SingleViewModelTest : public ::testing::Test {
 protected:
  SingleViewModelTest() : model(m, *root) {
    root->Tag = ObjectModellerRootTag;
    graphic = m.Sceneqvo->AddGraphic(nullptr);
    graphic->SetPosition(3, 4, 0);
    graphic->SetScale({2, 2, 2});
    graphic->Turn(30);
    // Taken before Open, which resets position and scale; read later, it would hold the modeller's
    // frame instead of the placement to restore.
    placed = graphic->LocalMatrix();
    // Remove takes the graphic out of the planner's scene and its result goes to the model, so the
    // raw pointer is good for as long as the model, or whoever gets Close's result, holds the
    // object.
    model.Open(m.Sceneqvo->Remove(graphic));
  }
  // A box of footprint 1 x 1 from x to x + 1, so Box(0) and Box(2) leave a gap of 1 between them.
  TGLMaterialProxyObject* Box(float x) { return model.AddPrimitive("TGLCubeEx", {x, 0, 0}, {x + 1, 1, 0}); }

  TGLSceneManager m{false, nullptr, nullptr};
  std::unique_ptr<gl::TGLDummyCube> root = std::make_unique<gl::TGLDummyCube>();
  TSingleViewModel model;
  TMyGLGraphic* graphic = nullptr;
  gl::TMatrix placed;
};

TEST_F(SingleViewModelTest, EditsAtTheOriginAndGivesThePlacementBack) {
  EXPECT_EQ(graphic->Parent(), root.get());
  EXPECT_EQ(graphic->Position(), (TAffineVector{0, 0, 0}));
  EXPECT_EQ(graphic->Scale(), (TAffineVector{1, 1, 1}));
  Box(0);
  // The result has to stay in a variable: it holds the graphic that is read below.
  auto back = model.Close();
  ASSERT_EQ(back.get(), graphic);
  EXPECT_EQ(root->Count(), 0);
  const gl::TMatrix now = graphic->LocalMatrix();
  // Comparing all sixteen entries checks position, scale and turn in one go.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(now[r][c], placed[r][c], 1e-5) << r << "," << c;
  EXPECT_EQ(graphic->Proxys3D()->Count(), 1);  // the edit stays
}

TEST_F(SingleViewModelTest, ThreePrimitivesGroupedAndUndone) {
  auto* a = Box(0);
  auto* s = model.AddPrimitive("TGLSphereEx", {1, 0, 0}, {3, 1, 0});
  auto* c = model.AddPrimitive("Circle", {0, 0, 0}, {1, 1, 0});
  ASSERT_TRUE(a && s && c);
  EXPECT_EQ(graphic->Proxys3D()->Count(), 2);
  EXPECT_EQ(graphic->Proxys2D()->Count(), 1);
  // A sphere on a 2 x 1 rectangle: radius 1, scaled to the footprint, on the floor.
  EXPECT_EQ(s->Scale(), (TAffineVector{1, 0.5f, 0.75f}));
  // The height equals the z scale: with radius 1 the sphere reaches 0.75 down from its centre and
  // so touches z = 0. 0.75 is also the mean of the other two scales, 1 and 0.5.
  EXPECT_FLOAT_EQ(s->Position()[2], 0.75f);
  // A step carries the German caption, not the kind passed to AddPrimitive.
  EXPECT_EQ(model.Undo.Transactions.back()->Name, "Kreis");

  auto* group = model.CreateGroup(*graphic->Proxys3D());
  ASSERT_TRUE(group);
  model.MovePartToGroup(*a, *group);
  model.MovePartToGroup(*s, *group);
  EXPECT_EQ(group->Count(), 2);
  // The container held the box, the sphere and the new group; with both parts moved, only the
  // group is left.
  EXPECT_EQ(graphic->Proxys3D()->Count(), 1);
  EXPECT_FALSE(model.CanMovePart(*group, *group)) << "a group cannot go into itself";
  EXPECT_FALSE(model.CanMovePart(*graphic->Proxys3D(), *group)) << "a container is not a part";

  model.UndoLast();  // the second move
  model.UndoLast();  // the first move
  model.UndoLast();  // the group
  // The circle was the last primitive added, but its step lies below the three undone ones and is
  // not touched. Box and sphere are read afresh from the container, and a non-null block tells a
  // part from a group.
  ASSERT_EQ(graphic->Proxys3D()->Count(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(dynamic_cast<TGLMaterialProxyObject*>(graphic->Proxys3D()->Children(i))->Block());
}

TEST_F(SingleViewModelTest, ACopyIsAChangeAndOneStep) {
  auto* a = Box(0);
  // Adding the box marked the model as modified; cleared here, Changed below can only be true
  // because of the copy.
  model.Undo.SetModified(false);
  const std::size_t steps = model.Undo.Transactions.size();
  model.SelectPart(a);
  auto* copy = model.CopySelected();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(model.Changed()) << "closing must ask after a copy";
  EXPECT_EQ(model.Undo.Transactions.size(), steps + 1);
  // The pointers are compared: the copy is a second proxy placing the same block, not a copy of
  // the block.
  EXPECT_EQ(copy->Block(), a->Block());
  EXPECT_FLOAT_EQ(copy->Position()[0], a->Position()[0] + 0.25f);
  EXPECT_FLOAT_EQ(copy->Position()[1], a->Position()[1] + 0.25f);
  EXPECT_EQ(model.SelectedPart(), nullptr);
  model.UndoLast();
  EXPECT_EQ(graphic->Proxys3D()->Count(), 1);
  // The child left is the very object copied from, so undoing a copy does not replace its source.
  EXPECT_EQ(graphic->Proxys3D()->Children(0), a);
}

// Each case runs one command and checks its effect and step name, then undoes it and expects the
// same predicate to be false. Another command needs just one more row.
TEST_F(SingleViewModelTest, PartCommandsAreStepsThatUndo) {
  auto* a = Box(0);
  // The second box lets the deletion case tell one part removed (count 1) from a container that is
  // empty.
  Box(2);
  const float x0 = a->Position()[0], y0 = a->Position()[1];
  struct Case {
    const char* step;
    std::function<void()> run;
    std::function<bool()> changed;
  };
  // The lambdas capture by reference, so they follow a when the loop points it at another object;
  // x0 and y0 keep the starting position for the nudge case.
  const std::vector<Case> cases = {
      {"Sichtbarkeit", [&] { model.SetPartVisible(*a, false); }, [&] { return !a->Visible; }},
      {"Transparent", [&] { model.SetPartTransparent(*a, true); }, [&] { return a->Transparent(); }},
      {"Spiegelung", [&] { model.SetPartMirror(*a, true); }, [&] { return a->MultiTexture(); }},
      {"Verschiebung", [&] { model.SelectPart(a); model.NudgeSelected(0.01f, -0.001f); },
       [&] { return std::abs(a->Position()[0] - x0 - 0.01f) < 1e-6f && std::abs(a->Position()[1] - y0 + 0.001f) < 1e-6f; }},
      {"Farbe ändern", [&] { model.SetPartColor(*a, {1, 0, 0, 1}); },
       [&] { return a->Material.FrontProperties.Diffuse == gl::TVector{1, 0, 0, 1}; }},
      {"Löschen", [&] { model.SelectPart(a); model.DeleteSelected(); }, [&] { return graphic->Proxys3D()->Count() == 1; }},
  };
  for (const Case& c : cases) {
    c.run();
    EXPECT_TRUE(c.changed()) << c.step;
    EXPECT_EQ(model.Undo.Transactions.back()->Name, c.step);
    model.UndoLast();
    // The part is looked up again after the undo, because the old pointer is not relied on to
    // survive it. Later cases work on the pointer found here.
    a = dynamic_cast<TGLMaterialProxyObject*>(graphic->Proxys3D()->Children(0));
    ASSERT_TRUE(a) << c.step;
    EXPECT_FALSE(c.changed()) << c.step << " undone";
  }
}

TEST_F(SingleViewModelTest, HandleModesCycleOnRepeatedLeftClicks) {
  auto* a = Box(0);  // selected as it is made
  std::vector<int> modes;
  for (int i = 0; i < 5; ++i) {
    model.SelectPart(a, true);
    modes.push_back(model.HandleMode());
  }
  // The box starts selected in mode 0, so the first click already gives 1. After 3 the cycle
  // returns to 1, not to 0.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 1, 2}));
  model.SelectPart(a, false);
  EXPECT_EQ(model.HandleMode(), 2) << "a right click keeps the mode";
}

TEST_F(SingleViewModelTest, CloseChecks) {
  EXPECT_EQ(model.CloseCheck(), TModellerCloseCheck::NoParts);
  auto* a = Box(0);
  EXPECT_EQ(model.CloseCheck(), TModellerCloseCheck::Allowed);
  // The only part is hidden but still there, which must be told apart from a graphic without
  // parts.
  model.SetPartVisible(*a, false);
  EXPECT_EQ(model.CloseCheck(), TModellerCloseCheck::AllPartsHidden);
  // With the flag cleared first, the assertion shows that the undo sets it by itself.
  model.Undo.SetModified(false);
  model.UndoLast();
  EXPECT_TRUE(model.Changed()) << "an undone step is a change";
}

TEST_F(SingleViewModelTest, AZeroSizeBoxAddsNothing) {
  // Both corners have x = 1, so the box has width 0.
  EXPECT_THROW(model.AddPrimitive("TGLCubeEx", {1, 0, 0}, {1, 1, 0}), Tqvo_exception);
  EXPECT_EQ(graphic->Proxys3D()->Count(), 0);
  // The throw must not leave a transaction open. Unlike a zero size, an unknown kind or too few
  // points are answered with null and no exception.
  EXPECT_FALSE(model.Undo.InTransaction());
  EXPECT_EQ(model.AddPrimitive("Unknown", {0, 0, 0}, {1, 1, 0}), nullptr);
  EXPECT_EQ(model.AddLines("Polygone", {{0, 0, 0}, {1, 0, 0}}), nullptr) << "a polygon needs three points";
  EXPECT_FALSE(model.Changed());
}

TEST_F(SingleViewModelTest, ABrokenImportLeavesTheGraphicAlone) {
  Box(0);
  model.Undo.SetModified(false);
  QTemporaryDir dir;
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The length 14 counts six bytes, the seven letters and the closing zero. It has to be given,
  // because the literal contains zeros and a plain conversion would stop after the third byte.
  const Case cases[] = {
      {"", "kein lesbares 3DS-Modell"},                                          // empty file
      {std::string("\x4d\x4d\x10\x00\x00\x00garbage", 14), "enthält keine Bauteile"},  // a header and nothing
  };
  for (const auto& [bytes, message] : cases) {
    const std::string file = dir.filePath("broken.3ds").toStdString();
    // The temporary stream is closed at the end of the statement, so the importer finds the bytes
    // written out. The second case overwrites the first one's file.
    std::ofstream(file, std::ios::binary) << bytes;
    const std::size_t steps = model.Undo.Transactions.size();
    try {
      model.ImportParts(file);
      ADD_FAILURE() << "no error for a broken file";
    } catch (const Tqvo_exception& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(graphic->Proxys3D()->Count(), 1);
    // The failed import must leave neither a step nor an open transaction, or a later undo would
    // meet something that never happened.
    EXPECT_EQ(model.Undo.Transactions.size(), steps);
    EXPECT_FALSE(model.Undo.InTransaction());
    EXPECT_FALSE(model.Changed());
  }
}

TEST_F(SingleViewModelTest, TheSelectedPartShowsItsBoxAndTheHandlesOfItsMode) {
  auto* a = Box(0);
  // A new box is selected as it is made, so the selection is dropped to begin with no lines and
  // mode 0.
  model.ClearSelection();
  EXPECT_EQ(model.BoxLines(), nullptr);
  // The rows are successive clicks on one part: the first only selects it (mode 0, box without
  // handles), the next three go through the modes and the fifth wraps round to 1.
  struct Step {
    int mode;
    std::size_t handles;
    const char* first;
  } const steps[] = {{0, 0, nullptr}, {1, 6, "Move_Z"}, {2, 3, "Rot_Z"}, {3, 9, "Scale"}, {1, 6, "Move_Z"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mode);
    model.SelectPart(a);
    ASSERT_EQ(model.HandleMode(), s.mode);
    ASSERT_NE(model.BoxLines(), nullptr);
    EXPECT_EQ(model.BoxLines()->Parent(), a);
    EXPECT_EQ(model.BoxLines()->Tag, 201);
    // Each of the twelve edges has two end points of its own, hence 24 nodes.
    EXPECT_EQ(model.BoxLines()->Nodes.size(), 24u) << "the twelve edges";
    const auto handles = model.Handles();
    ASSERT_EQ(handles.size(), s.handles);
    if (s.first) EXPECT_EQ(handles.front()->OpType, s.first);
  }
  EXPECT_EQ(graphic->Proxys3D()->Count(), 1) << "the move handles stay out of the graphic";
  // A step of the whole graphic while handles show keeps neither box nor handles.
  model.SetPartColor(*a, {0, 1, 0, 1});
  model.UndoLast();
  auto* back = graphic->Proxys3D()->Children(0);
  // The box hangs under the part while it is selected, so a line object left among the children
  // would mean that the undo had brought it back as content.
  for (int i = 0; i < back->Count(); ++i) EXPECT_EQ(dynamic_cast<gl::TGLLines*>(back->Children(i)), nullptr);
  model.ClearSelection();
  EXPECT_EQ(model.Handles().size(), 0u);
}

TEST_F(SingleViewModelTest, AGridSnappedMoveJumpsToTheNearestLineKeepingItsOffset) {
  auto* a = Box(0);
  // x lies 0.03 off a grid line, y and z lie on one (0.5 with a step of 0.1), so the loop covers
  // moves with and without an offset.
  const TAffineVector start{0.03f, 0.5f, 0.5f};
  const char* axes[] = {"Move_X", "Move_Y", "Move_Z"};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    a->SetPosition(start);
    model.SelectPart(a);
    // The call before may have gone to mode 1 or merely selected the part in mode 0. The second
    // call covers the latter, as the arrows exist in mode 1 only.
    if (model.HandleMode() != 1) model.SelectPart(a);
    TGLPickOperation* h = nullptr;
    for (TGLPickOperation* o : model.Handles())
      if (o->OpType == axes[axis]) h = o;
    ASSERT_NE(h, nullptr);
    const std::size_t steps = model.Undo.Transactions.size();
    model.BeginHandleDrag(*h);
    model.DragMove(0.04f, true, 0.1f);
    EXPECT_FLOAT_EQ(a->Position()[axis], start[axis]) << "not yet half a step away";
    model.DragMove(0.04f, true, 0.1f);  // accumulated 0.08 away
    // For x the offset is 0.03. A total move of 0.08 brings 0.11, whose nearest line is 0.1, so
    // the part lands at 0.1 + 0.03 = 0.13. For y, 0.58 goes to 0.6 with no offset.
    const float offset = start[axis] - std::round(start[axis] / 0.1f) * 0.1f;
    EXPECT_NEAR(a->Position()[axis], std::round((start[axis] + 0.08f) / 0.1f) * 0.1f + offset, 1e-5);
    for (std::size_t o = 0; o < 3; ++o)
      if (o != axis) EXPECT_FLOAT_EQ(a->Position()[o], start[o]) << "only along the arrow";
    // The free move goes on from the snapped place: for x from 0.13 to -0.37, not from the
    // unsnapped 0.11.
    model.DragMove(-0.5f, false, 0.1f);
    EXPECT_NEAR(a->Position()[axis], std::round((start[axis] + 0.08f) / 0.1f) * 0.1f + offset - 0.5f, 1e-5)
        << "without the grid the part follows";
    model.EndHandleDrag();
    ASSERT_EQ(model.Undo.Transactions.size(), steps + 1) << "one step per drag";
    EXPECT_EQ(model.Undo.Transactions.back()->Name, "Verschiebung");
    model.UndoLast();
    auto* back = graphic->Proxys3D()->Children(0);
    EXPECT_NEAR(back->Position()[axis], start[axis], 1e-6);
    // The next round moves the part as it stands after the undo.
    a = dynamic_cast<TGLMaterialProxyObject*>(back);
    ASSERT_NE(a, nullptr);
  }
}

TEST_F(SingleViewModelTest, ASalesBlockBringsItsPartsInGroupsUnderBothContainers) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("theke.qvvsb").toStdString();
  const TAffineVector direction = WriteTwoPartSalesBlock(file);
  Box(0);
  const int placed = m.Sceneqvo->Count();
  model.LoadSalesBlock(file);
  EXPECT_EQ(m.Sceneqvo->Count(), placed) << "the planning gains no object";
  // The 3D container holds the earlier box and the new group, the 2D container just the new group.
  // Each group was appended, so it is read as the last child below.
  ASSERT_EQ(graphic->Proxys3D()->Count(), 2);
  ASSERT_EQ(graphic->Proxys2D()->Count(), 1);
  for (TGLObjectContainer* side : {graphic->Proxys2D(), graphic->Proxys3D()}) {
    auto* group = dynamic_cast<TGLMaterialProxyObject*>(side->Children(side->Count() - 1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Block(), nullptr) << "a group";
    ASSERT_EQ(group->Count(), 1);
    auto* part = dynamic_cast<TGLMaterialProxyObject*>(group->Children(0));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->Block(), nullptr);
    // The lookup by name and version must return the same pointer: the scene the block was written
    // from was local to the helper and is gone.
    EXPECT_EQ(m.BlockPool->FindBlock(part->Block()->Nameqvo, part->Block()->Version), part->Block()) << "the block is the planner's";
    EXPECT_EQ(group->Position(), (TAffineVector{0, 0, 0})) << "at the origin";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(group->Scale()[i], 2, 1e-5) << "scale kept";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(group->Direction()[i], direction[i], 1e-4) << "turn kept";
  }
  EXPECT_EQ(model.Undo.Transactions.back()->Name, "Block laden");
  // One step covers both containers, so a single undo empties the 2D side and leaves the box.
  model.UndoLast();
  EXPECT_EQ(graphic->Proxys3D()->Count(), 1) << "undo takes them out again";
  EXPECT_EQ(graphic->Proxys2D()->Count(), 0);
}

TEST_F(SingleViewModelTest, AFileThatIsNoSalesBlockChangesNothing) {
  QTemporaryDir dir;
  const auto path = [&](const char* n) { return dir.filePath(n).toStdString(); };
  // Each file fails further in than the one before: nothing to read, no bzip2 stream, a foreign
  // root element, BLOCKDATA whose decoded bytes are not packed, and a packed XML that is a scene.
  // The name "fehlt.qvvsb" in the loop is never written.
  std::ofstream(path("leer.qvvsb"), std::ios::binary) << "";
  std::ofstream(path("text.qvvsb"), std::ios::binary) << "kein bzip2";
  std::ofstream(path("fremd.qvvsb"), std::ios::binary) << Pack("<andere><T_BLOCK/></andere>");
  std::ofstream(path("kaputt.qvvsb"), std::ios::binary)
      << Pack("<sales_qvo><T_BLOCK><BLOCKDATA>" + Base64Encode("nicht gepackt") + "</BLOCKDATA></T_BLOCK></sales_qvo>");
  std::ofstream(path("szene.qvvsb"), std::ios::binary)
      << Pack("<sales_qvo><T_BLOCK><BLOCKDATA>" + Base64Encode(Pack("<XML type=\"Kelmoria scene\"/>")) +
              "</BLOCKDATA></T_BLOCK></sales_qvo>");
  Box(0);
  model.Undo.SetModified(false);
  const std::size_t steps = model.Undo.Transactions.size();
  for (const char* n : {"fehlt.qvvsb", "leer.qvvsb", "text.qvvsb", "fremd.qvvsb", "kaputt.qvvsb", "szene.qvvsb"}) {
    SCOPED_TRACE(n);
    try {
      model.LoadSalesBlock(path(n));
      ADD_FAILURE() << "no message";
    } catch (const Tqvo_exception& e) {
      EXPECT_NE(std::string(e.what()).find("keine lesbare Blockdatei"), std::string::npos) << e.what();
    }
    EXPECT_EQ(graphic->Proxys3D()->Count(), 1);
    EXPECT_EQ(model.Undo.Transactions.size(), steps);
    EXPECT_FALSE(model.Changed());
  }
}

}  // namespace
}  // namespace kelmoria
