/*
 * Tests the tree view of a graphic's parts: what it lists, which drops it accepts, and how
 * selection, check boxes and moves reach its host. The fixture builds a small scene and plays the
 * host, with callbacks that write readable lines into events. The tests act on the view and then
 * compare the tree, the log and the parts.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "DlgBlockTreeView.h"
#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria {
namespace {

// A graphic with two placed blocks in 3D, a group holding a sub-group
// with one part, and nothing in 2D.
struct BlockTree : ::testing::Test {
  // Declared before the view and so destroyed after it; the parts behind the tree's nodes belong
  // to this scene.
  TGLSceneManager m{false, nullptr, nullptr};
  TMyGLGraphic* g = nullptr;
  TGLMaterialProxyObject *tisch = nullptr, *stuhl = nullptr, *group = nullptr, *sub = nullptr, *bein = nullptr;
  TBlockTreeView view;
  std::vector<std::string> events;

  void SetUp() override {
    TGLBlock* a = m.BlockPool->AddBlock("a", "1");
    a->Nameqvo = "Tisch";
    TGLBlock* b = m.BlockPool->AddBlock("b", "1");
    b->Nameqvo = "Stuhl";
    g = m.Sceneqvo->AddGraphic(nullptr);
    tisch = g->AddProxy3D();
    tisch->SetMasterObject(a);
    stuhl = g->AddProxy3D();
    stuhl->SetMasterObject(b);
    // No master object is set on this proxy or on sub, which is what makes the tree show them as
    // groups.
    group = g->AddProxy3D();
    sub = group->AddNewChild<TGLMaterialProxyObject>(&m);
    bein = sub->AddNewChild<TGLMaterialProxyObject>(&m);
    // Shares the block of stuhl, so both nodes read "Stuhl": the text comes from the block, not
    // from the part.
    bein->SetMasterObject(b);
    view.OnSelectObject = [this](gl::TGLBaseSceneObject* o) { events.push_back(std::string("select ") + Name(o)); };
    view.OnVisibilityChange = [this](gl::TGLBaseSceneObject* o, bool on) {
      events.push_back(std::string(on ? "show " : "hide ") + Name(o));
      // The host applies the visibility itself, as the check box test expects to find it on the
      // part.
      o->Visible = on;
    };
    // Only logs the move and leaves the scene as it is, so a drop test sees the change in the tree
    // nodes alone.
    view.OnMoveObject = [this](gl::TGLBaseSceneObject* o, gl::TGLBaseSceneObject* t) {
      events.push_back(std::string("move ") + Name(o) + " to " + Name(t));
    };
    view.LoadGraphic(g);
    // Whatever loading reported is dropped, so each test starts with an empty log.
    events.clear();
  }
  const char* Name(const gl::TGLBaseSceneObject* o) const {
    if (!o) return "nil";
    if (o == tisch) return "tisch";
    if (o == stuhl) return "stuhl";
    if (o == group) return "group";
    if (o == sub) return "sub";
    if (o == bein) return "bein";
    if (o == g->Proxys3D()) return "3D";
    if (o == g->Proxys2D()) return "2D";
    return "?";
  }
};

TEST_F(BlockTree, ShowsBothContainersAndTheNamesOfTheBlocks) {
  // an imported part carries its mesh as a child: no node of its own
  tisch->AddNewChild<gl::TGLFreeForm>();
  // SetUp loaded the graphic before the mesh was added, so it has to be read again.
  view.LoadGraphic(g);
  ASSERT_EQ(view.GLTree->topLevelItemCount(), 2);
  EXPECT_EQ(view.GLTree->topLevelItem(0)->text(0), "2D-Objekte");
  EXPECT_EQ(view.GLTree->topLevelItem(0)->childCount(), 0);
  QTreeWidgetItem* d3 = view.GLTree->topLevelItem(1);
  EXPECT_EQ(d3->text(0), "3D-Objekte");
  ASSERT_EQ(d3->childCount(), 3);
  EXPECT_EQ(d3->child(0)->text(0), "Tisch");
  EXPECT_EQ(d3->child(0)->childCount(), 0);
  EXPECT_EQ(d3->child(2)->text(0), "-[ Gruppe ]-");
  EXPECT_EQ(d3->child(2)->child(0)->child(0)->text(0), "Stuhl");
  EXPECT_EQ(d3->child(0)->checkState(0), Qt::Checked);
  EXPECT_FALSE(view.BitBtn1->isEnabled());
}

// A drop needs a container or a group as its target, and parts may change between 2D and 3D.
// Refused are plain parts as targets, a group on itself or on something inside it, and dragging a
// container.
TEST_F(BlockTree, DragRules) {
  struct {
    gl::TGLBaseSceneObject *dragged, *target;
    bool accepted;
  } rows[] = {
      {tisch, g->Proxys3D(), true},  {tisch, g->Proxys2D(), true}, {tisch, group, true},  {bein, g->Proxys3D(), true},
      {tisch, stuhl, false},         {group, sub, false},          {group, group, false}, {group, bein, false},
      {g->Proxys3D(), group, false}, {g->Proxys2D(), g->Proxys3D(), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(Name(r.dragged)) + " onto " + Name(r.target));
    EXPECT_EQ(view.GLTreeDragOver(view.NodeOf(r.dragged), view.NodeOf(r.target)), r.accepted);
  }
  // No node under the mouse is no target.
  EXPECT_FALSE(view.GLTreeDragOver(view.NodeOf(tisch), nullptr));
}

TEST_F(BlockTree, ADropReportsTheMoveAndMovesTheNode) {
  view.SelectObject(tisch);
  events.clear();
  view.GLTreeDragDrop(view.NodeOf(tisch), view.NodeOf(group));
  // Only the first and last entries are checked: the move is reported before the part is selected
  // again, and what comes between is left open.
  EXPECT_EQ(events.front(), "move tisch to group");
  EXPECT_EQ(events.back(), "select tisch");
  EXPECT_EQ(view.NodeOf(tisch)->parent(), view.NodeOf(group));
  EXPECT_EQ(view.NodeOf(group)->childCount(), 2);
  EXPECT_EQ(view.GetSelectedObject(), tisch);
}

TEST_F(BlockTree, CheckBoxesGoThroughTheHost) {
  view.SelectObject(stuhl);
  events.clear();
  // Set on the item itself, which makes the tree widget signal a change just as a click would.
  view.NodeOf(stuhl)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(events.front(), "hide stuhl");
  EXPECT_FALSE(stuhl->Visible);
  // Hiding the selected part also drops the selection and disables the button; showing it again
  // brings both back.
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  EXPECT_FALSE(view.BitBtn1->isEnabled());
  view.NodeOf(stuhl)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(stuhl->Visible);
  EXPECT_EQ(view.GetSelectedObject(), stuhl);
  EXPECT_TRUE(view.BitBtn1->isEnabled());
}

TEST_F(BlockTree, ReloadingKeepsTheFocusedPartWhereItStillExists) {
  view.SelectObject(bein);
  view.LoadGraphic(g);
  EXPECT_EQ(view.GetSelectedObject(), bein);
  // The second graphic does not hold bein, so there is nothing to select again.
  TMyGLGraphic* other = m.Sceneqvo->AddGraphic(nullptr);
  view.LoadGraphic(other);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  EXPECT_EQ(view.GLTree->topLevelItem(1)->childCount(), 0);
}

TEST_F(BlockTree, RemovingAPartSelectsItsParent) {
  view.RemoveObject(bein);
  EXPECT_EQ(view.NodeOf(bein), nullptr);
  // The parent is a group, still in the tree after its only part has gone.
  EXPECT_EQ(view.GetSelectedObject(), sub);
}

}  // namespace
}  // namespace kelmoria
