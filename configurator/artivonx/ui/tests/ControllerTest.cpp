// The controller on real views over the fixture catalogue: the path bar's
// buttons and menus, the node list a level at a time, the dates answer.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QtCore/qtestsupport_core.h>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "ArticleCatalogue.h"
#include "ArtivonXController.h"
#include "ArtivonXRootNode.h"
#include "ArtivonXToolBarMenu.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

using testing::TServerTest;

// Puts the controller on a real tree, list, tool bar and panel and moves it by name path, then
// reads the outcome back from the widgets as lists of texts. Going to a node updates the path bar,
// the node list and the search panel together, so the tests navigate first and compare afterwards.
// Pictures and manufacturer dates arrive in the background, and the tests that depend on them
// wait. The parser for the dates answer is tested by itself, without a controller.
QStringList Texts(QToolBar* bar) {
  QStringList t;
  for (QToolButton* b : NodePathButtons(bar)) t << b->text();
  return t;
}

// The button must have a menu; its entries are returned in the order shown.
QStringList MenuOf(QToolButton* b) {
  QStringList t;
  for (QAction* a : b->menu()->actions()) t << a->text();
  return t;
}

QStringList ListTexts(QListWidget* list) {
  QStringList t;
  for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
  return t;
}

// The views and image lists are plain members declared before controller_, which gets their
// addresses, so they outlive it. TearDown also drops the controller before the base class takes
// its part down.
class ControllerTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    testing::TCatalogueWriter((data_ / "ocd" / "kel.fdb").string()).Exec("update SERIES set SVERSION = SERIES_COUNTER");
    // All default pictures are plain grey, so a coloured pixel in the list can come only from a
    // catalogue picture.
    for (int i = 0; i < 8; ++i) {
      QImage picture(64, 64, QImage::Format_ARGB32);
      picture.fill(Qt::gray);
      defaults_.Add(picture);
    }
    TCon_Properties p = Props();
    p.Network_Enabled = p.Internet_Enabled = false;
    // The root node is handed over with its ownership, while the views stay with the fixture.
    controller_ = std::make_unique<TArtivonXController>(&tree_, &list_, &defaults_, &current_, &bar_, &panel_,
                                                        std::make_unique<TRootNode>(p));
  }
  void TearDown() override {
    controller_.reset();
    TServerTest::TearDown();
  }
  TCustomNode* Node(const std::string& path) {
    std::vector<std::string> rest;
    return controller_->RootNode()->FindNodeByNamePath(path, rest);
  }
  void Go(const std::string& path) { controller_->DoGotoNode(Node(path), false); }

  QTreeWidget tree_;
  QListWidget list_;
  QToolBar bar_;
  QWidget panel_;
  TImageList defaults_{64, 64};
  TImageList current_{96, 96};
  std::unique_ptr<TArtivonXController> controller_;
};

TEST_F(ControllerTest, PathBarHasOneButtonPerLevelBelowTheRoot) {
  // ROOT gets no button: "ROOT;LOC;OCD;KEL;" has four names and three buttons. An article gets
  // none either, so five names below the root give four buttons.
  struct Case {
    const char* path;
    QStringList buttons;
    QStringList lastMenu;
    const char* why;
  } cases[] = {
      {"ROOT;LOC;", {"Lokal"}, {"Lokal"}, "directly below the root: one button"},
      {"ROOT;LOC;OCD;KEL;", {"Lokal", "Hersteller-Kataloge (OCD)", "KEL Möbel (Kelmoria Gruppe) - KEL"}, {}, "a manufacturer"},
      {"ROOT;LOC;OCD;KEL;TISCHE;TISCH-100;",
       {"Lokal", "Hersteller-Kataloge (OCD)", "KEL Möbel (Kelmoria Gruppe) - KEL", "Tische"},
       {"Suche", "Tische", "Stühle"},
       "an article: its folder is the right-most button, with the folder's level in its menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Go(c.path);
    EXPECT_EQ(Texts(&bar_), c.buttons);
    // An empty list in the table means that the menu is not compared, not that it must be empty.
    if (!c.lastMenu.isEmpty()) {
      EXPECT_EQ(MenuOf(NodePathButtons(&bar_).back()), c.lastMenu);
    }
  }
  // Without a node the bar is emptied, with no button left from the last path.
  BuildNodePathToolBar(nullptr, &bar_, {});
  EXPECT_TRUE(NodePathButtons(&bar_).isEmpty());
}

TEST_F(ControllerTest, PathMenuEntryJumpsSidewaysAndDropsTheButtonsAfterIt) {
  Go("ROOT;LOC;OCD;KEL;TISCHE;TISCH-100;");
  // The button is kept across the jump: its text is read again afterwards and has to change from
  // "Tische" to "Stühle" on the same object.
  QToolButton* folder = NodePathButtons(&bar_).back();
  QToolButton* manuf = NodePathButtons(&bar_).at(2);
  QAction* stuehle = nullptr;
  for (QAction* a : folder->menu()->actions())
    if (a->text() == "Stühle") stuehle = a;
  ASSERT_NE(stuehle, nullptr);
  stuehle->trigger();
  EXPECT_EQ(folder->text(), "Stühle");
  EXPECT_EQ(controller_->RootNode()->SelectedNode(), Node("ROOT;LOC;OCD;KEL;STUEHLE;"));
  EXPECT_EQ(ListTexts(&list_), (QStringList{"..", "Drehstuhl mit Armlehnen", "SCHRANK-400"}));
  // the manufacturer's button: the folders after it go
  manuf->click();
  EXPECT_EQ(NodePathButtons(&bar_).size(), 3);
  EXPECT_EQ(controller_->RootNode()->SelectedNode(), Node("ROOT;LOC;OCD;KEL;"));
}

// The folder "Tische" has a catalogue picture of red and green pixels; the
// default pictures and the frame are grey.
TEST_F(ControllerTest, APictureLoadedInTheBackgroundReachesTheListItem) {
  Go("ROOT;LOC;OCD;KEL;");
  QListWidgetItem* tische = nullptr;
  for (int i = 0; i < list_.count(); ++i)
    if (list_.item(i)->text() == "Tische") tische = list_.item(i);
  ASSERT_NE(tische, nullptr);
  // Grey has equal parts and gives 0, while pure red gives 255 + 0 = 255, well above the limit of
  // 80. The icon is fetched anew on each call, since it is replaced while the test waits.
  auto coloured = [&] {
    const QImage image = tische->icon().pixmap(QSize(96, 96)).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 80) return true;
      }
    return false;
  };
  // qWaitFor keeps the event loop running, so a picture loaded in the background can reach the
  // item; it gives up after five seconds.
  EXPECT_TRUE(QTest::qWaitFor(coloured, 5000)) << "the folder's own picture in place of the default";
}

TEST_F(ControllerTest, ListShowsALevelAndKeepsItForItsArticles) {
  EXPECT_FALSE(controller_->DatesQueryStarted());
  Go("ROOT;LOC;OCD;");
  EXPECT_TRUE(controller_->DatesQueryStarted());  // the first showing of the catalogue node
  Go("ROOT;LOC;OCD;KEL;TISCHE;");
  EXPECT_EQ(ListTexts(&list_), (QStringList{"..", "Schreibtisch"}));
  // The pointer is kept to show that the list is not filled again: after going to the article, row
  // 1 must still be the same object and not just carry the same text.
  QListWidgetItem* first = list_.item(1);
  Go("ROOT;LOC;OCD;KEL;TISCHE;TISCH-100;");
  // the folder's list stays, the article is selected in it
  EXPECT_EQ(list_.item(1), first);
  EXPECT_EQ(list_.currentItem(), first);
  EXPECT_EQ(controller_->GetSelectedNamePath(), "ROOT;LOC;OCD;KEL;TISCHE;TISCH-100;");
  // the search node's form sits in the panel, the same one the next time
  Go("ROOT;LOC;OCD;KEL;SEARCH;");
  ASSERT_EQ(controller_->SearchForms().size(), 1u);
  EXPECT_FALSE(panel_.isHidden());
  Go("ROOT;LOC;OCD;KEL;TISCHE;");
  EXPECT_TRUE(panel_.isHidden());
  Go("ROOT;LOC;OCD;KEL;SEARCH;");
  EXPECT_EQ(controller_->SearchForms().size(), 1u);
  // The dates query was started by showing the catalogue node. Waiting here lets it end before
  // TearDown destroys the controller.
  controller_->WaitForDatesQuery();
}

TEST(ManufacturerDates, AnswerLinesAsDays) {
  // Two of the six lines count: X1, and X6 with its time cut off. X2 has the word null, X3 an
  // empty date, X4 no separator and X5 a day that does not exist; each is left out without
  // stopping the lines after it.
  const auto dates = ParseManufacturerDates("X1;2030-01-31\nX2;null\nX3;\nX4\nX5;2024-02-30\r\nX6;2021-06-05T10:00\n");
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates.at("X1"), TDateTime(2030, 1, 31));
  EXPECT_EQ(dates.at("X6"), TDateTime(2021, 6, 5));
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
