#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QTabBar>
#include <QWidget>

#include <map>

#include "GLBase.h"
#include "GLInteractor.h"
#include "GLSceneViewerWidget.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "Sales_Interface.h"

namespace kelmoria {
namespace {

// The sales side of an order: its lines know the planner's graphics by id
// and store the planning and the lines' blocks as streams.
struct FakeSales {
  std::vector<std::string> log;
  std::map<int, std::string> lines;  // graphic id -> label text
  std::string planning;              // the stored scene stream

  void Add(TSalesInterface& Bridge, TStream& Block) {
    std::vector<int> oldIDs, newIDs;
    Block.SetPosition(0);
    ASSERT_TRUE(Bridge.LoadFromBlockStream(&Block, oldIDs, newIDs, false)) << Bridge.LastMessage();
    for (int id : newIDs) {
      lines[id] = "";
      log.push_back("add " + std::to_string(id));
    }
  }
  bool Change(TSalesInterface& Bridge, int ID, const std::string& Text) {
    if (!Bridge.SetObjectText(ID, Text)) return false;
    lines[ID] = Text;
    log.push_back("change " + std::to_string(ID));
    return true;
  }
  bool Remove(TSalesInterface& Bridge, int ID) {
    if (!Bridge.DeleteObject(ID)) return false;
    lines.erase(ID);
    log.push_back("remove " + std::to_string(ID));
    return true;
  }
  void Store(TSalesInterface& Bridge) {
    auto stream = std::make_unique<TMemoryStream>("alt");
    ASSERT_TRUE(Bridge.SaveSceneStream(stream, false));
    planning = stream->DataString();
  }
};

// A headless planner holding one placed graphic: the stored planning of
// another order that graphics are copied from.
int AddArticle(TSalesInterface& Bridge) {
  auto& m = Bridge.MainWindow().SceneManager();
  auto* g = testing_support::AddCubeGraphic(m, "Schrank");
  g->SetID(m.GetFreeID());
  return g->ID();
}

TEST(SalesInterface, EmbeddedPlannerWithItsFileActionsHidden) {
  QWidget frame;
  frame.resize(400, 300);
  TSalesInterface bridge(&frame);
  EXPECT_EQ(bridge.MainWindow().parentWidget(), &frame);
  EXPECT_TRUE(bridge.MainWindow().windowFlags() & Qt::FramelessWindowHint);
  bridge.SetFileActionsEnabled(false);
  for (const char* name : {"DateiNeu", "DateiOeffnen"}) {
    EXPECT_FALSE(bridge.MainWindow().Action(name)->isVisible()) << name;
    EXPECT_FALSE(bridge.MainWindow().Action(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(bridge.MainWindow().Action("SaveSceneAs")->isEnabled());
  bridge.SetFileActionsEnabled(true);
  EXPECT_TRUE(bridge.MainWindow().Action("DateiOeffnen")->isEnabled());

  // The host chose the page: it is not told again.
  std::vector<int> told;
  bridge.Messages().OnPageChanged = [&](int i) { told.push_back(i); };
  bridge.SetActivePage(2);
  EXPECT_EQ(bridge.MainWindow().Tabs()->currentIndex(), 2);
  EXPECT_TRUE(told.empty());
}

TEST(SalesInterface, ArticlesAddedChangedAndRemovedThroughTheBridge) {
  FakeSales sales;
  // Another order's planning, copied from through a headless bridge.
  std::vector<int> sourceIDs;
  TMemoryStream block;
  {
    TSalesInterface headless(nullptr);
    EXPECT_EQ(headless.MainWindow().size(), QSize(1, 1));
    sourceIDs = {AddArticle(headless)};
    ASSERT_TRUE(headless.SaveToBlockStream(false, &block, sourceIDs, false));
    EXPECT_FALSE(headless.SaveToBlockStream(false, nullptr, sourceIDs, false));
  }

  QWidget frame;
  TSalesInterface bridge(&frame);
  sales.Add(bridge, block);
  sales.Add(bridge, block);
  ASSERT_EQ(sales.lines.size(), 2u);
  const int first = sales.lines.begin()->first, second = sales.lines.rbegin()->first;
  EXPECT_NE(first, second);
  EXPECT_TRUE(bridge.ObjectExists(first));
  EXPECT_TRUE(sales.Change(bridge, first, "Pos. 1"));
  EXPECT_FALSE(sales.Change(bridge, 4711, "Pos. 2"));
  EXPECT_FALSE(bridge.IsModified());
  EXPECT_TRUE(sales.Remove(bridge, second));
  EXPECT_FALSE(bridge.ObjectExists(second));
  EXPECT_FALSE(sales.Remove(bridge, second));
  EXPECT_FALSE(sales.Remove(bridge, 0));
  EXPECT_TRUE(bridge.IsModified());  // the deletion is an undo step
  EXPECT_EQ(sales.log, (std::vector<std::string>{"add " + std::to_string(first), "add " + std::to_string(second),
                                                 "change " + std::to_string(first), "remove " + std::to_string(second)}));

  // Stored with the order and opened again: the remaining line's graphic is there.
  sales.Store(bridge);
  TSalesInterface reopened(&frame);
  TMemoryStream stored(sales.planning);
  ASSERT_TRUE(reopened.LoadSceneStream(stored)) << reopened.LastMessage();
  EXPECT_EQ(stored.Size(), 0);
  EXPECT_TRUE(reopened.ObjectExists(first));
  EXPECT_FALSE(reopened.ObjectExists(second));
  EXPECT_EQ(reopened.MainWindow().Tabs()->currentIndex(), 0);

  // A block offered as a planning: refused, the planning stays.
  block.SetPosition(0);
  TMemoryStream wrong(block.DataString());
  EXPECT_FALSE(reopened.LoadSceneStream(wrong));
  EXPECT_EQ(reopened.LastMessage(), "Die Datei ist kein Szenendokument.");
  EXPECT_TRUE(reopened.ObjectExists(first));
}

TEST(SalesInterface, CopiesOfPlacedGraphicsOnly) {
  TSalesInterface bridge(nullptr);
  auto& m = bridge.MainWindow().SceneManager();
  const int a = AddArticle(bridge), b = AddArticle(bridge);
  auto* group = m.Sceneqvo->AddGroup(nullptr);
  group->SetID(m.GetFreeID());
  auto* inGroup = testing_support::AddCubeGraphic(m, "Schrank", group);
  inGroup->IsGrouped = true;
  inGroup->SetID(m.GetFreeID());
  inGroup->SetPosition(1, 1, 0);
  group->SetPosition(2, 0, 0);
  gl::TGLBaseSceneObject* placed = nullptr;
  m.Slots.SetObjectLoaded = [&](gl::TGLBaseSceneObject* o) { placed = o; };

  // Without an open undo step the copies stay but cannot be undone.
  const int before = m.Sceneqvo->Count();
  auto ids = bridge.CopyObjects({a, 4711, group->ID(), inGroup->ID()}, false);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_NE(ids[0], 0);
  EXPECT_NE(ids[0], a);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[2], 0);
  EXPECT_NE(ids[3], 0);
  EXPECT_EQ(m.Sceneqvo->Count(), before + 2);
  auto* copy = m.Sceneqvo->FindByID(ids[0]);
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(copy->Position()[0], 0.3f);
  // Out of the group: where the original stands in the world, 0.3 m aside.
  auto* fromGroup = m.Sceneqvo->FindByID(ids[3]);
  ASSERT_TRUE(fromGroup);
  EXPECT_EQ(fromGroup->Parent(), m.Sceneqvo);
  EXPECT_FLOAT_EQ(fromGroup->Position()[0], inGroup->AbsolutePosition()[0] + 0.3f);
  EXPECT_TRUE(bridge.MainWindow().Undo().Transactions.empty());
  EXPECT_EQ(placed, nullptr);

  // Inside the host's undo step the copies can be undone.
  auto& undo = bridge.MainWindow().Undo();
  const int count = m.Sceneqvo->Count();
  undo.BeginTransaction("Kopieren");
  bridge.CopyObjects({a, b}, false);
  undo.EndTransaction();
  EXPECT_EQ(m.Sceneqvo->Count(), count + 2);
  undo.Undo();
  EXPECT_EQ(m.Sceneqvo->Count(), count);

  // Grouped: one new group of the two copies, being placed.
  ids = bridge.CopyObjects({a, b}, true);
  EXPECT_EQ(m.Sceneqvo->Count(), count + 1);
  auto* newGroup = dynamic_cast<TGLObjectContainer*>(placed);
  ASSERT_TRUE(newGroup);
  EXPECT_TRUE(newGroup->IsGroup);
  // The selection marks the group with a box of its own among its children.
  std::vector<int> members;
  for (int i = 0; i < newGroup->Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(newGroup->Children(i))) members.push_back(c->ID());
  EXPECT_EQ(members, ids);
}

TEST(SalesInterface, ShortCutsOffAndOnAndThePlaceholderPlane) {
  TSalesInterface bridge(nullptr);
  auto& w = bridge.MainWindow();
  bridge.SetShortCuts(false);
  for (const auto& n : w.ActionNames()) EXPECT_TRUE(w.Action(n)->shortcut().isEmpty()) << n;
  bridge.SetShortCuts(true);
  EXPECT_EQ(w.Action("SaveSceneAs")->shortcut(), QKeySequence("Ctrl+Shift+S"));
  EXPECT_EQ(w.Action("Delete_Selected")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(w.Action("SaveBlock")->shortcut(), QKeySequence("Ctrl+Alt+B"));
  EXPECT_EQ(w.Action("CenterCam")->shortcut(), QKeySequence(Qt::Key_F6));

  const int id = bridge.AddPlane();
  ASSERT_NE(id, 0);
  EXPECT_TRUE(bridge.ObjectExists(id));
}

TEST(SalesInterface, PreviewPicturesKeepThePageShown) {
  TSalesInterface bridge(nullptr);
  AddArticle(bridge);
  bridge.SetActivePage(1);
  auto* camera = bridge.MainWindow().Viewer()->Camera();
  const auto position = camera ? camera->Position() : gl::TAffineVector{};
  for (bool in3D : {false, true}) {
    SCOPED_TRACE(in3D ? "3D" : "2D");
    QImage picture(88, 62, QImage::Format_RGB888);
    picture.fill(Qt::magenta);
    in3D ? bridge.GetBitmap3D(picture) : bridge.GetBitmap2D(picture);
    EXPECT_NE(picture.pixelColor(44, 31), QColor(Qt::magenta));
    EXPECT_EQ(bridge.MainWindow().Tabs()->currentIndex(), 1);
    EXPECT_EQ(bridge.MainWindow().Viewer()->Camera(), camera);
    if (camera) {
      EXPECT_EQ(camera->Position(), position);
    }
  }
  QImage none;
  bridge.GetBitmap3D(none);
  EXPECT_TRUE(none.isNull());
}

// The order line takes the inserted article's picture at once; the article
// must still hang at the mouse afterwards, or the next click leaves it
// where it was inserted.
TEST(SalesInterface, AnArticleBeingPlacedStaysAtTheMouseAfterItsPicture) {
  TSalesInterface bridge(nullptr);
  auto& w = bridge.MainWindow();
  auto& m = w.SceneManager();
  const int id = AddArticle(bridge);
  auto* g = m.Sceneqvo->FindByID(id);
  ASSERT_TRUE(g);
  // As an insertion hands it over.
  m.Slots.SetObjectLoaded(g);
  m.Slots.ClearSelection();
  m.Slots.SelectObject(g);
  m.Slots.SetAutoFangObject(g, {0, 0, 0});
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    w.SetPage(page, true);
    m.Slots.SelectObject(g);
    QImage picture(200, 150, QImage::Format_RGB888);
    ASSERT_TRUE(bridge.GetObjectBitmap(id, picture));
    EXPECT_EQ(w.Interactor().ObjectLoaded, g);
    EXPECT_EQ(w.Interactor().Pick(), g);
    EXPECT_EQ(w.Interactor().SelectedObjects(), std::vector<gl::TGLBaseSceneObject*>{g});
    EXPECT_EQ(w.Tabs()->currentIndex(), page);
  }
  // Nothing being placed: the picture selects nothing.
  w.Interactor().ObjectLoaded = nullptr;
  m.Slots.ClearSelection();
  QImage picture(200, 150, QImage::Format_RGB888);
  ASSERT_TRUE(bridge.GetObjectBitmap(id, picture));
  EXPECT_EQ(w.Interactor().Pick(), nullptr);
}

TEST(SalesInterface, SavedPlanningReplacesTheCallersStream) {
  TSalesInterface bridge(nullptr);
  auto stream = std::make_unique<TMemoryStream>("alt");
  TMemoryStream* before = stream.get();
  ASSERT_TRUE(bridge.SaveSceneStream(stream, false));
  EXPECT_NE(stream.get(), before);
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(stream->DataString().rfind("BZh", 0), 0u);
  std::vector<int> o, n;
  TMemoryStream empty;
  EXPECT_FALSE(bridge.LoadFromBlockStream(&empty, o, n, false));
  EXPECT_EQ(bridge.LastMessage(), "Der Block ist leer.");
}

}  // namespace
}  // namespace kelmoria
