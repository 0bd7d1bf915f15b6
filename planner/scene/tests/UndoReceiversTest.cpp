// Undo of scene edits: each step undone gives back the exact scene
// document of before; blocks and ids survive the copies.
#include <gtest/gtest.h>

#include <sstream>

#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria {
namespace {

using namespace gl;

// Holds a scene manager joined to an undo history. Members are destroyed in reverse order, so the
// manager goes before the history; TearDown cuts the link before either is destroyed.
struct UndoFixture : ::testing::Test {
  TUndo undo;
  std::unique_ptr<TGLSceneManager> m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  TGLBlock* body = nullptr;
  void SetUp() override {
    m->Undo = &undo;
    body = m->BlockPool->AddBlock("Korpus", "1");
    body->AddNewChild<TGLCubeEx>();
  }
  void TearDown() override { m->Undo = nullptr; }
  TMyGLGraphic* Graphic(float X) {
    auto* g = static_cast<TMyGLGraphic*>(m->Sceneqvo->AddChild(std::make_unique<TMyGLGraphic>(m.get())));
    g->AddProxy3D()->SetMasterObject(body);
    g->SetPosition(X, 0, 0);
    return g;
  }
  // The saved text is the measure of equality in these tests, so state that is not saved, such as
  // object identity, needs its own check.
  std::string Document() {
    pugi::xml_document d;
    m->SaveToXML(d.append_child("XML"), false);
    std::ostringstream out;
    d.save(out);
    return out.str();
  }
  // Puts everything f records into one transaction, so a single Undo takes it all back.
  template <class F>
  void Step(F f) {
    undo.BeginTransaction("Schritt");
    f();
    undo.EndTransaction();
  }
};

TEST_F(UndoFixture, ChangesUndoneGiveTheDocumentOfBefore) {
  auto* g = Graphic(1);
  Graphic(2);
  const int id = g->ID();
  const std::string before = Document();
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"move and turn", [&] { g->SetPosition(5, 1, 0), g->SetTurnAngle(45); }},
      {"scale and layer", [&] { g->SetScale({2, 2, 2}), g->SetLayer(3); }},
      {"material of the only user of the block",
       [&] { static_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->SetMaterialName("Buche"); }},
      {"block of the proxy taken away", [&] { static_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->SetMasterObject(nullptr); }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    Step([&] {
      // Recorded before the edit, because the receiver has to keep the old state. Code 2 goes with
      // a change, 1 with an addition and 3 with a deletion throughout these tests.
      undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(g, &undo, true));
      e.edit();
    });
    // Without a real change the comparison after Undo would pass and prove nothing.
    ASSERT_NE(Document(), before);
    undo.Undo();
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(g->ID(), id);
    // The object is restored in place: the later edits go on using the same g.
    EXPECT_EQ(m->Sceneqvo->FindByID(id), g);
    EXPECT_TRUE(undo.Transactions.empty());
    EXPECT_EQ(m->BlockPool->FindBlock("Korpus", "1"), body);
  }
}

TEST_F(UndoFixture, AdditionAndDeletionUndone) {
  Graphic(1);
  const std::string before = Document();
  // Graphic(3) runs while the arguments are built, so the object is already in the scene when its
  // addition is recorded.
  Step([&] { undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(Graphic(3))); });
  undo.Undo();
  EXPECT_EQ(Document(), before);

  auto* g = Graphic(4);
  const std::string withFour = Document();
  const int id = g->ID();
  // No Step here: the deletion records its own transaction through the manager's Undo pointer, and
  // the Undo below relies on that.
  m->DeleteObjectByID(id);
  EXPECT_FALSE(m->Sceneqvo->FindByID(id));
  undo.Undo();
  EXPECT_EQ(Document(), withFour);

  // A deletion's receiver does nothing for the other codes.
  Step([&] {
    // Constructing the receiver already takes g out of the scene, before AddItem is called.
    auto r = std::make_unique<TGLDeleteUndoObject>(*g);
    r->Undo(1, 0, nullptr);
    r->Undo(2, 0, nullptr);
    EXPECT_FALSE(m->Sceneqvo->FindByID(id));
    undo.AddItem(3, 0, std::move(r));
  });
  undo.Undo();
  EXPECT_EQ(Document(), withFour);
}

TEST_F(UndoFixture, GroupMadeAndDissolvedUndone) {
  auto* a = Graphic(1);
  auto* b = Graphic(3);
  const std::string before = Document();
  TGLObjectContainer* group = nullptr;
  Step([&] {
    // The group exists only after this call, so here the record follows the edit, unlike for
    // changes and deletions.
    group = m->Sceneqvo->GroupObjects({a, b});
    undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(group, &undo, false, true));
  });
  ASSERT_TRUE(group);
  undo.Undo();
  EXPECT_EQ(Document(), before) << "the members back at their absolute places, the group gone";

  group = m->Sceneqvo->GroupObjects({a, b});
  group->SetLayer(2);
  group->SetTurnAngle(30);
  group->SetScale({1, 2, 1});
  // Taken after the group's layer, turn and scale are set, so it includes them and shows whether
  // the restored group places its member as before.
  const TMatrix member = a->AbsoluteMatrix();
  Step([&] {
    undo.AddItem(3, 0, std::make_unique<TGLUndoObject>(group, &undo, true, true, true));
    m->Sceneqvo->UnGroup(group);
  });
  // A later step on a former member. Undone in reverse, the move goes first while a still hangs in
  // the scene, then the group returns.
  Step([&] {
    undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(a, &undo, true));
    a->SetPosition(9, 9, 0);
  });
  undo.Undo();
  EXPECT_EQ(a->Parent(), m->Sceneqvo);
  undo.Undo();
  // The group is reached through its member, as the pointer from before UnGroup need not be valid
  // any more.
  auto* again = dynamic_cast<TGLObjectContainer*>(a->Parent());
  ASSERT_TRUE(again);
  EXPECT_EQ(b->Parent(), again);
  EXPECT_EQ(again->Layer, 2);
  EXPECT_FLOAT_EQ(again->TurnAngle(), 30);
  EXPECT_FLOAT_EQ(again->Scale()[1], 2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a->AbsoluteMatrix()[r][c], member[r][c], 1e-4f);
}

// Counts its own destruction.
struct TWatched : TGLBaseSceneObject {
  explicit TWatched(bool& Gone) : gone(Gone) {}
  ~TWatched() override { gone = true; }
  // Refers to a local of the test, so the object has to be destroyed before the test body ends;
  // the last step there sees to that.
  bool& gone;
};

TEST_F(UndoFixture, DeletedObjectFreedWhenTheHistoryForgetsItsStep) {
  bool gone = false;
  auto* w = m->Sceneqvo->AddChild(std::make_unique<TWatched>(gone));
  Step([&] { undo.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*w)); });
  // Fills the history exactly: with MaxCount 5, the deletion and 4 empty steps make 5 and nothing
  // is dropped. The next step pushes out the oldest, and the deleted object goes with its
  // receiver.
  for (int i = 0; i < undo.MaxCount - 1; ++i) Step([&] { undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(nullptr)); });
  EXPECT_FALSE(gone);
  Step([&] { undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(nullptr)); });
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace kelmoria
