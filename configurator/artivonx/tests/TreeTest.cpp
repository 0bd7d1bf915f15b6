// The catalogue tree over the fixture manufacturers behind a real
// catalogue server, in process and over the socket.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ArtivonXRootNode.h"
#include "ArticleCatalogue.h"
#include "ConfiguratorArtivonXSlots.h"
#include "CatalogueFixture.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

using testing::TServerTest;

// Every node below aNode, depth first, as "name path | caption".
void Walk(TCustomNode* node, std::vector<std::string>& out) {
  // Levels are built on demand, so without this call GetChildNode would find nothing below a node
  // not yet opened.
  node->LoadChildNodes();
  // Siblings form a chain. A node is noted before its own children, so the output lists parents
  // first; the starting node itself is left out.
  for (TCustomNode* c = node->GetChildNode(); c; c = c->GetNextNode()) {
    out.push_back(c->GetNamePath() + " | " + c->GetCaption());
    Walk(c, out);
  }
}

// Adds the manufacturer ALT to KEL and MINI of the base fixture, and lets a test choose which
// sources its root shows.
class TreeTest : public TServerTest {
 protected:
  void SetUp() override {
    // The base has to run first: it prepares data_, where the extra database is created.
    TServerTest::SetUp();
    katalia::fixture::CreateManufacturerDatabase(data_, katalia::fixture::OldManufacturer());
  }
  // Starts from the server's own connection settings and changes the switches only. The internet
  // source is off here, so a test that wants it sets the properties itself.
  TCon_Properties Sources(bool local, bool network) const {
    TCon_Properties p = Props();
    p.Local_Enabled = local;
    p.Network_Enabled = network;
    p.Internet_Enabled = false;
    return p;
  }
};

TEST_F(TreeTest, ThreeManufacturersAsPathsAndCaptions) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "network" : "local");
    // Exactly one source is on in each round, so the tree has a single branch below the root and
    // both rounds can share one expectation.
    TRootNode root(Sources(!network, network));
    std::vector<std::string> nodes;
    Walk(&root, nodes);
    const std::string src = network ? "ROOT;NET;" : "ROOT;LOC;";
    // Manufacturers come sorted by their ID, each with its search node first. ALT and MINI have
    // nothing else below them, and an article without a text, SCHRANK-400, gets an empty caption.
    const std::vector<std::string> expected = {
        src + " | " + (network ? "Netzwerk" : "Lokal"),
        src + "OCD; | Hersteller-Kataloge (OCD)",
        src + "OCD;ALT; | ALT Möbel - ALT",
        src + "OCD;ALT;SEARCH; | Suche",
        src + "OCD;KEL; | KEL Möbel (Kelmoria Gruppe) - KEL",
        src + "OCD;KEL;SEARCH; | Suche",
        src + "OCD;KEL;TISCHE; | Tische",
        src + "OCD;KEL;TISCHE;TISCH-100; | Schreibtisch",
        src + "OCD;KEL;STUEHLE; | Stühle",
        src + "OCD;KEL;STUEHLE;STUHL-200; | Drehstuhl mit Armlehnen",
        src + "OCD;KEL;STUEHLE;SCHRANK-400; | ",
        src + "OCD;MINI; | MINI Möbel - MINI",
        src + "OCD;MINI;SEARCH; | Suche",
    };
    // Comparing the whole list checks the order as well, and that no further node appears.
    EXPECT_EQ(nodes, expected);
  }
}

TEST_F(TreeTest, NodeKindsLevelsAndLookups) {
  TRootNode root(Sources(true, true));
  // The lookup ignores case: "loc" finds LOC, and "kel" below finds KEL.
  TCustomNode* loc = root.GetNodeNextLevelByName("loc");
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->GetNextNode()->GetName(), "NET");
  EXPECT_EQ(loc->GetNextNode()->GetPrevLevel(), &root);
  // Each level has to be loaded before its children can be looked up; the root's sources are there
  // from the start.
  loc->LoadChildNodes();
  TCustomNode* ocd = loc->GetChildNode();
  ocd->LoadChildNodes();
  auto* kel = dynamic_cast<TOCDManufNode*>(ocd->GetNodeNextLevelByName("kel"));
  ASSERT_NE(kel, nullptr);
  EXPECT_EQ(kel->GetNamePath(), "ROOT;LOC;OCD;KEL;");
  // The caption path starts with the root's own caption, where the name path has ROOT.
  EXPECT_EQ(kel->GetCaptionPath(), "Welt;Lokal;Hersteller-Kataloge (OCD);KEL Möbel (Kelmoria Gruppe) - KEL;");
  // Counted from the root as 0: LOC is 1, OCD is 2, KEL is 3.
  EXPECT_EQ(kel->Level(), 3);
  EXPECT_EQ(kel->CacheManagerOCD()->ManufacturerID(), "KEL");
  kel->LoadChildNodes();
  ASSERT_NE(dynamic_cast<TOCDSearchNode*>(kel->GetChildNode()), nullptr);
  TCustomNode* tische = kel->GetNodeNextLevelByName("TISCHE");
  tische->LoadChildNodes();
  auto* tisch = dynamic_cast<TOCDArticleNode*>(tische->GetChildNode());
  ASSERT_NE(tisch, nullptr);
  EXPECT_FALSE(tisch->IsFolder());
  EXPECT_TRUE(tische->IsFolder());
  EXPECT_EQ(tisch->ImageListStateID(), 4);
  EXPECT_EQ(tisch->GetManufNode(), kel);
  // An article node has no connection of its own but uses the one of its manufacturer.
  EXPECT_EQ(tisch->GetOCDCon(), kel->GetOCDCon());
  EXPECT_EQ(tisch->GetCaptionSubItem1(), "KEL");
  EXPECT_EQ(tisch->GetRootNode(), &root);
  // the article, once made, is the same until freed
  TCustomArticle* a = tisch->GetArticle();
  ASSERT_NE(a, nullptr);
  // GetArticle makes the article on the first call and hands out the same object afterwards.
  EXPECT_EQ(a, tisch->GetArticle());
  EXPECT_EQ(a->Get_ArticleBasicNumber(), "TISCH-100");
  tisch->FreeArticle();
  // OCDArticle only looks and makes nothing, so it shows that the article is gone. GetArticle
  // would build a new one here.
  EXPECT_EQ(tisch->OCDArticle(), nullptr);
}

TEST_F(TreeTest, SourcesAllOffShowTheLocalOneWithDefaults) {
  TRootNode root(Sources(false, false));
  // With no source left the root would be empty, so it falls back to the local one.
  EXPECT_EQ(root.GetChildNode()->GetName(), "LOC");
  EXPECT_EQ(root.GetChildNode()->GetNextNode(), nullptr);
  // The whole set is replaced by the defaults, not just the one switch.
  EXPECT_EQ(root.Con_Properties(), DefaultConProperties());
}

TEST_F(TreeTest, ReloadAsksTheServerAgainAndAShownLevelDoesNot) {
  TRootNode root(Sources(false, true));  // the socket server counts the calls
  root.GetChildNode()->LoadChildNodes();
  TCustomNode* ocd = root.GetChildNode()->GetChildNode();
  ocd->LoadChildNodes();
  // Counted after the first load, so a later difference can only come from a repeated request.
  const int lists = log_.Count(katalia::dispid::ocdGetManufacturerDB15);
  // A level that is already loaded is left alone; this call must not reach the server.
  ocd->LoadChildNodes();
  TCustomNode* kel = ocd->GetNodeNextLevelByName("KEL");
  ASSERT_NE(kel, nullptr);
  EXPECT_EQ(log_.Count(katalia::dispid::ocdGetManufacturerDB15), lists);
  kel->LoadChildNodes();
  const int levels = log_.Count(katalia::dispid::ocdGetXCFCatalog);
  kel->LoadChildNodes();
  EXPECT_EQ(log_.Count(katalia::dispid::ocdGetXCFCatalog), levels);
  // Reloading replaces the nodes below kel but not kel itself, so this pointer stays good while
  // pointers to its old children do not.
  kel->ReloadChildNode();
  // the manufacturer's level and the two folders' levels below it
  EXPECT_EQ(log_.Count(katalia::dispid::ocdGetXCFCatalog), levels + 3);
  // The new folder is looked up by name, and its children are there without another
  // LoadChildNodes, because the reload went one level deeper.
  EXPECT_NE(kel->GetNodeNextLevelByName("STUEHLE")->GetChildNode(), nullptr);
}

TEST(CatalogItems, LoopsAndBadLinesAreSkipped) {
  TOCDCatalogXCFRec folderRec;
  folderRec.StructureID = 7;
  folderRec.Item_Typ = "F";
  folderRec.XCFArticleID = "OBEN";
  // Without a parent this node is the top of its own small tree; it lives on the stack.
  TOCDFolderNode top(nullptr, false, folderRec);
  folderRec.StructureID = 8;
  folderRec.XCFArticleID = "MITTE";
  // The flag true hangs the node below the given one, false places it beside it as the next
  // sibling. It is not deleted here, since the tree frees its nodes.
  auto* middle = new TOCDFolderNode(&top, true, folderRec);
  // ids 7 and 8 are folders above: either would loop; 9 is new
  AddCatalogItems(middle, nullptr, "KEL",
                  "7;\"F\";1;\"OBEN\";\"Oben\";\"S\";\"\";\"\"\n"
                  "8;\"F\";2;\"MITTE\";\"Mitte\";\"S\";\"\";\"\"\n"
                  "x;\"F\";3;\"KAPUTT\";\"Kaputt\";\"S\";\"\";\"\"\n"
                  "9;\"A\";4;\"ART\";\"Zeile 1\\nZeile 2\";\"S\";\"\";\"\"\n"
                  "10;\"X\";5;\"ANDERS\";\"Anders\";\"S\";\"\";\"\"\n"
                  "11;\"F\";6;\"UNTEN\";\"Unten\";\"S\";\"\";\"\"\n");
  std::vector<std::string> names;
  for (TCustomNode* c = middle->GetChildNode(); c; c = c->GetNextNode()) names.push_back(c->GetName());
  // Of six lines two remain, in their order. 7 and 8 are already on the path upwards, "x" is no
  // number, and the type "X" is neither folder nor article.
  EXPECT_EQ(names, (std::vector<std::string>{"ART", "UNTEN"}));
  // The line holds a backslash and an "n" as two characters; reading it turns them into a line
  // break.
  EXPECT_EQ(middle->GetChildNode()->GetCaption(), "Zeile 1\nZeile 2");
  EXPECT_EQ(middle->GetChildNode()->GetCaptionSubItem1(), "KEL");
  // without a connection a folder builds nothing and says nothing
  middle->GetChildNode()->GetNextNode()->LoadChildNodes();
  // The second child is the folder UNTEN, which was given a null connection.
  EXPECT_FALSE(middle->GetChildNode()->GetNextNode()->HasChildNodes());
}

TEST(CatalogItems, FreeingTheFirstOfThousandsFreesThemAll) {
  TOCDCatalogXCFRec rec;
  rec.Item_Typ = "A";
  auto* first = new TOCDArticleNode(nullptr, false, rec);
  TCustomNode* last = first;
  // Each node is added as the next sibling of the one before, which gives a flat chain of 200001
  // nodes.
  for (int i = 0; i < 200000; ++i) last = new TOCDArticleNode(last, false, rec);
  EXPECT_EQ(last->GetFirstNode(), first);
  // Deleting the first node takes its following siblings along. If each destructor called the
  // next, this length would exhaust the stack, so the chain has to be freed in a loop.
  delete first;  // no deep recursion, nothing left (the leak checker of the sanitizer build sees the rest)
}

TEST(History, BackForwardAndNewBranch) {
  TOCDCatalogXCFRec rec;
  // The history stores plain pointers and does not own the nodes. They are declared before it and
  // so outlive it.
  std::vector<std::unique_ptr<TOCDFolderNode>> n;
  for (int i = 0; i < 4; ++i) n.push_back(std::make_unique<TOCDFolderNode>(nullptr, false, rec));
  TArtivonXHistory h;
  EXPECT_EQ(h.GetPrevItem(), nullptr);
  EXPECT_EQ(h.GetNextItem(), nullptr);
  // A null node is refused with -1 and leaves the history empty.
  EXPECT_EQ(h.AddHistoryItem(nullptr), -1);
  struct Step {
    const char* what;
    int node;  // -1: back, -2: forward, else add
    int expectIndex;
    int expectCount;
  };
  // The steps build on each other. After 0, 1, 2 the index is 2; two steps back give 0, one
  // forward gives 1. Adding 3 there cuts off node 2 behind the current place, so the count stays
  // 3. Adding the current node again changes nothing, and moving past either end stays where it
  // is.
  const Step steps[] = {
      {"add 0", 0, 0, 1},   {"add 1", 1, 1, 2},   {"add 1 again", 1, 1, 2}, {"add 2", 2, 2, 3},
      {"back", -1, 1, 3},   {"back", -1, 0, 3},   {"back at start", -1, 0, 3}, {"forward", -2, 1, 3},
      {"add 3 drops 2", 3, 2, 3}, {"forward at end", -2, 2, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.node == -1)
      h.GetPrevItem();
    else if (s.node == -2)
      h.GetNextItem();
    else
      h.AddHistoryItem(n[static_cast<std::size_t>(s.node)].get());
    EXPECT_EQ(h.ActualIndex(), s.expectIndex);
    EXPECT_EQ(h.Count(), s.expectCount);
  }
  // The list now holds the nodes 0, 1, 3 with the last one current, so back gives 1 and forward
  // gives 3.
  EXPECT_EQ(h.GetPrevItem(), n[1].get());
  EXPECT_EQ(h.GetNextItem(), n[3].get());
  h.Clear();
  EXPECT_EQ(h.ActualIndex(), -1);
  EXPECT_EQ(h.GetNextItem(), nullptr);
}

TEST_F(TreeTest, RootSelectionHistoryAndSearchNode) {
  TRootNode root(Sources(true, false));
  std::vector<TCustomArticleNode*> changes;
  std::vector<TCustomNode*> shown;
  // The callbacks are set before the first selection, so that no change is missed.
  root.OnArticleSelectionChange = [&](TCustomArticleNode* a) { changes.push_back(a); };
  root.OnGotoNode = [&](TCustomNode* n, bool) { shown.push_back(n); };
  // The return value tells the outcome: 2 with nothing selected, 1 when the selection has no
  // manufacturer above it, 0 when the search node was shown.
  EXPECT_EQ(root.GotoSearchNode(), 2);
  root.Select(&root);
  EXPECT_EQ(root.GotoSearchNode(), 1);
  // Only asks through OnGotoNode for the node to be shown; it does not select it. The test does
  // that itself, as the view would.
  root.GotoNamePath("ROOT;LOC;OCD;KEL;STUEHLE;");
  ASSERT_FALSE(shown.empty());
  TCustomNode* stuehle = shown.back();
  EXPECT_EQ(stuehle->GetNamePath(), "ROOT;LOC;OCD;KEL;STUEHLE;");
  root.Select(stuehle);
  // Selecting a folder picks its first article as the selected article, while the selected node
  // stays the folder.
  ASSERT_NE(root.SelectedArticle(), nullptr);
  EXPECT_EQ(root.SelectedArticle()->GetName(), "STUHL-200");
  EXPECT_EQ(changes.back(), root.SelectedArticle());
  // The path follows the article, not the folder.
  EXPECT_EQ(root.GetSelectedNamePath(), "ROOT;LOC;OCD;KEL;STUEHLE;STUHL-200;");
  EXPECT_EQ(root.GotoSearchNode(), 0);
  // The search node belongs to the manufacturer above the selection, here KEL.
  EXPECT_EQ(shown.back()->GetName(), "SEARCH");
  // an article: one level up is its folder's parent
  root.Select(root.SelectedArticle());
  // From STUHL-200 the step skips its folder STUEHLE, which already shows this article, and lands
  // on KEL.
  root.SetPrevLevel();
  EXPECT_EQ(root.SelectedNode()->GetName(), "KEL");
  EXPECT_EQ(root.SelectedArticle(), nullptr);
  // Losing the article is announced too, with null.
  EXPECT_EQ(changes.back(), nullptr);
  // Going up a level was itself recorded, so back leads from KEL to the article and then to the
  // folder.
  root.SetPrevHistoryItem();
  EXPECT_EQ(root.SelectedNode()->GetName(), "STUHL-200");
  root.SetPrevHistoryItem();
  EXPECT_EQ(root.SelectedNode(), stuehle);
  // The first child of KEL is its search node. Selecting it from the middle of the history drops
  // the article and KEL, which came after the folder.
  root.Select(root.SelectedNode()->GetPrevLevel()->GetChildNode());  // the search node: a new branch
  root.SetNextHistoryItem();
  EXPECT_EQ(root.SelectedNode()->GetName(), "SEARCH");
  // Nothing lies ahead any more, so the forward step above had no effect.
  EXPECT_EQ(root.History().ActualIndex(), root.History().Count() - 1);
}

TEST_F(TreeTest, ReInitPathFallsBackToTheNextSource) {
  TRootNode root(Sources(true, false));
  std::vector<std::string> rest;
  TCustomNode* kel = root.FindNodeByNamePath("ROOT;LOC;OCD;KEL;BREITE=160\nFARBE=rot", rest);
  ASSERT_NE(kel, nullptr);
  EXPECT_EQ(kel->GetName(), "KEL");
  // The parts behind the last node found are returned one by one, split at line breaks as well as
  // semicolons.
  EXPECT_EQ(rest, (std::vector<std::string>{"BREITE=160", "FARBE=rot"}));
  // A path that does not begin at the root finds nothing, even though KEL exists further down.
  EXPECT_EQ(root.FindNodeByNamePath("KEL;X=1", rest), nullptr);
  EXPECT_EQ(rest.size(), 2u);
  // written under the network source, which is off: found under the local one
  root.vqvox_ArticleEdit(false, "KEL", "", "TISCH-100", "ROOT;NET;OCD;KEL;");
  ASSERT_NE(root.CurrentArticle(), nullptr);
  auto* a = dynamic_cast<TOCDArticle*>(root.CurrentArticle());
  ASSERT_NE(a, nullptr);
  // The article carries the path where it was really found, LOC, not the NET it was asked for.
  EXPECT_EQ(a->CatalogPath(), "ROOT;LOC;OCD;KEL;");
  // the next selection drops it
  root.Select(kel);
  EXPECT_EQ(root.CurrentArticle(), nullptr);
  // Neither an unknown beginning nor an unknown manufacturer makes an article: both return 0, and
  // no current article is left behind.
  EXPECT_EQ(root.vqvox_ArticleEdit(false, "KEL", "", "TISCH-100", "NIRGENDS;KEL;"), 0);
  EXPECT_EQ(root.vqvox_ArticleEdit(false, "XYZ", "", "TISCH-100", "ROOT;LOC;OCD;XYZ;"), 0);
  EXPECT_EQ(root.CurrentArticle(), nullptr);
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx

namespace kelmoria::configurator::artivonx {
namespace {

// Runs the queued hand-overs of the finished picture thread.
void WaitForPictures(TRootNode& root) {
  // A fatal assertion leaves only this helper, not the test that called it.
  ASSERT_NE(root.BitmapThread(), nullptr);
  // The order matters: once the thread has finished, its results are in the event queue, and
  // processEvents then delivers them in this thread.
  root.BitmapThread()->WaitFor();
  QCoreApplication::processEvents();
}

TEST_F(TreeTest, PreviewPicturesOfALevelFitTheList) {
  TRootNode root(Sources(false, true));
  TImageList defaults(50, 25);
  TImageList current(50, 25);
  // Seven defaults in different shades of red, so that one default can be told from another.
  for (int i = 0; i < 7; ++i) {
    QImage img(50, 25, QImage::Format_RGB32);
    img.fill(QColor(10 * i, 0, 0));
    defaults.Add(img);
  }
  root.SetImageLists(&defaults, &current);
  // The children get their image lists before the level is selected, because the selection starts
  // the thread that fills them.
  auto show = [&](TCustomNode* level) {
    level->LoadChildNodes();
    for (TCustomNode* c = level->GetChildNode(); c; c = c->GetNextNode()) c->SetImageList(&defaults, &current);
    root.Select(level);
    WaitForPictures(root);
  };
  std::vector<std::string> rest;
  TCustomNode* ocd = root.FindNodeByNamePath("ROOT;NET;OCD;", rest);
  ASSERT_NE(ocd, nullptr);
  show(ocd);
  // the logo of KEL; ALT and MINI have none and keep their default
  TCustomNode* kel = ocd->GetNodeNextLevelByName("KEL");
  // The node keeps the logo in its own size of 2 x 2; the copy in the list has to be brought to
  // the list's 50 x 25.
  EXPECT_EQ(kel->GetBitmap().size(), QSize(2, 2));
  EXPECT_TRUE(ocd->GetNodeNextLevelByName("MINI")->GetBitmap().isNull());
  EXPECT_EQ(current.Image(kel->ImageListID()).size(), QSize(50, 25));
  // The entry no longer equals the default picture, so the logo really arrived in the list.
  EXPECT_NE(current.Image(kel->ImageListID()), defaults.Image(0));

  kel->LoadChildNodes();
  show(kel);
  TCustomNode* tische = kel->GetNodeNextLevelByName("TISCHE");
  TCustomNode* stuehle = kel->GetNodeNextLevelByName("STUEHLE");
  EXPECT_EQ(tische->GetBitmap().size(), QSize(2, 2));
  EXPECT_EQ(current.Image(tische->ImageListID()).size(), QSize(50, 25));
  // "stuehle.jpg" holds no JPEG: the default stays
  EXPECT_TRUE(stuehle->GetBitmap().isNull());
  EXPECT_NE(current.Image(stuehle->ImageListID()), current.Image(tische->ImageListID()));

  // shown again: only the node without a picture is asked again
  const int asked = log_.Count(katalia::dispid::ocdXCFResource);
  // Waiting after each selection lets every thread finish its requests. A selection made too early
  // would stop it, and the counts would vary.
  root.Select(ocd);
  WaitForPictures(root);
  root.Select(kel);
  WaitForPictures(root);
  // TISCHE has its picture and is not asked for. STUEHLE still has none, so one request is added.
  EXPECT_EQ(log_.Count(katalia::dispid::ocdXCFResource), asked + 1);
  EXPECT_EQ(log_.Count(katalia::dispid::ocdGetManufacturerLogo), 3 + 2);  // ALT and MINI once more
}

TEST_F(TreeTest, InternetListRetriesWithTheTokenThroughTheConnection) {
  // The token is supplied by a global slot, not by the root, so it is cleared again after the
  // call.
  ConfiguratorArtivonXSlots().LoginToken = [] { return std::string("token-123"); };
  TCon_Properties p = Props();
  // Only the internet source stays on, which makes INT the first child of the root.
  p.Local_Enabled = p.Network_Enabled = false;
  TRootNode root(p);
  TCustomNode* ocd = root.GetChildNode();
  ASSERT_EQ(ocd->GetName(), "INT");
  // This level is loaded before the failure is set up, so that the failure hits the manufacturer
  // list alone.
  ocd->LoadChildNodes();
  ocd = ocd->GetChildNode();
  {
    // The server shares this log, so it is changed under its lock; the block ends before the next
    // call so that the server can write again.
    std::lock_guard l(log_.Lock);
    log_.FailOnce = {katalia::dispid::ocdGetManufacturerDB15_V2};
    log_.Requests.clear();
  }
  // no login server here: the repeated call fails too, and that reaches the caller
  EXPECT_THROW(ocd->LoadChildNodes(), EOCDCallError);
  ConfiguratorArtivonXSlots().LoginToken = {};
  std::vector<rpc::TRpcRequest> lists;
  // Echo calls only test the connection and would spoil the count.
  for (const auto& r : log_.Requests)
    if (r.DispId != katalia::dispid::tarvikGetEcho) lists.push_back(r);
  // Two requests: the first call and one repeat, with no third attempt.
  ASSERT_EQ(lists.size(), 2u);
  for (const auto& r : lists) {
    EXPECT_EQ(r.DispId, katalia::dispid::ocdGetManufacturerDB15_V2);
    EXPECT_EQ(std::get<std::string>(r.Args.at(0)), "token-123");
  }
  // A failed load leaves no partly built level behind.
  EXPECT_FALSE(ocd->HasChildNodes());
}

TEST_F(TreeTest, PictureThreadStopsWithTheSelection) {
  TRootNode root(Sources(true, false));
  TImageList current(50, 25);
  // The list of defaults may be null; the list to be filled is enough.
  root.SetImageLists(nullptr, &current);
  std::vector<std::string> rest;
  TCustomNode* kel = root.FindNodeByNamePath("ROOT;LOC;OCD;KEL;", rest);
  // Selects the parent and kel in turn without waiting, so each selection meets a thread that may
  // still be running. The last round, 19, is odd and leaves kel selected.
  for (int i = 0; i < 20; ++i) root.Select(i % 2 ? kel : kel->GetPrevLevel());
  // a rebuild of the shown level stops the thread before the nodes go
  kel->ReloadChildNode();
  // Lets hand-overs that were queued before the stop run now, when the old nodes are already gone;
  // they must not touch them.
  QCoreApplication::processEvents();
  EXPECT_EQ(root.BitmapThread(), nullptr);
  // the root stops the last one when it goes; nothing queued touches freed nodes
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx

namespace kelmoria::configurator::artivonx {
namespace {

// A stored re-init text rebuilds its article: char values come back quoted
// and are read again; values the article base fixes stay at the base.
TEST_F(TreeTest, StoredReInitTextRebuildsItsArticle) {
  // The writer is a temporary and is gone at the end of this statement, before the root opens its
  // connection.
  testing::TCatalogueWriter((data_ / "ocd" / "kel.fdb").string()).Exec("update SERIES set SVERSION = SERIES_COUNTER");
  TRootNode root(Sources(false, true));
  struct Case {
    const char* Basic;
    std::string ReInit;
    std::string Expected;
  };
  const std::string kel = "ROOT;NET;OCD;KEL;";
  // Values missing in the input appear with their defaults, and the output keeps the article's
  // property order whatever the input had. Numbers are written bare, char values in quotes, an
  // empty one as "". Quotes also protect a semicolon: GRAVUR="A;B" is one value and is not split.
  // In the third case the height 76.5 and the width 120 give way to 72 and 160.
  const std::vector<Case> cases = {
      {"TISCH-100", kel + "FARBE.FARBE=\"GRAU\";",
       kel + "TISCH.BREITE=160;TISCH.HOEHE=72;FARBE.FARBE=\"GRAU\";FARBE.GRAVUR=\"\";"},
      {"TISCH-100", kel + "FARBE.FARBE=GRAU;FARBE.GRAVUR=\"A;B\";",
       kel + "TISCH.BREITE=160;TISCH.HOEHE=72;FARBE.FARBE=\"GRAU\";FARBE.GRAVUR=\"A;B\";"},
      // the article base allows one width and one height only
      {"TISCH-100", kel + "TISCH.HOEHE=76.5;TISCH.BREITE=120;",
       kel + "TISCH.BREITE=160;TISCH.HOEHE=72;FARBE.FARBE=\"WEISS\";FARBE.GRAVUR=\"\";"},
      {"STUHL-200", kel + "STUHL.ROLLEN=\"WEICH\";FARBE.FARBE=\"SCHWARZ\";",
       kel + "STUHL.ARMLEHNE=\"J\";STUHL.ROLLEN=\"WEICH\";FARBE.FARBE=\"SCHWARZ\";FARBE.GRAVUR=\"\";"},
      // armrests are fixed by the base too, quoted or not
      {"STUHL-200", kel + "STUHL.ARMLEHNE=\"N\";STUHL.ROLLEN=GLEIT;",
       kel + "STUHL.ARMLEHNE=\"J\";STUHL.ROLLEN=\"GLEIT\";FARBE.FARBE=\"WEISS\";FARBE.GRAVUR=\"\";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ReInit);
    // The return value 1 has to be checked first, since the basics of a failed edit would be those
    // of no article.
    ASSERT_EQ(root.vqvox_ArticleEdit(false, "KEL", "BUERO", c.Basic, c.ReInit), 1);
    const std::string written = root.vqvox_ArticleBasics(0).ArticleReinit;
    EXPECT_EQ(written, c.Expected);
    // and what was written reads back to the same article
    ASSERT_EQ(root.vqvox_ArticleEdit(false, "KEL", "BUERO", c.Basic, written), 1);
    EXPECT_EQ(root.vqvox_ArticleBasics(0).ArticleReinit, written);
  }
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
