// The planner's side of the real control: the library behind the
// planner's IArtivonX, its events as the planner's event members, the
// preview window as a handle that resolves back to its widget.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "ArticleCatalogue.h"
#include "ArtivonXLibrary.h"
#include "ServerFixture.h"

namespace kelmoria::configurator {
namespace {

// Constructs the planner control from its shared library and drives it as a host would: by name
// path, by mouse in the node list, and through event callbacks. SetUp must have saved the
// connection settings before a test builds the control, because the constructor is given just a
// parent widget and a library path. With the local and internet sources off, the paths here run
// through NET. Callbacks append to one list, so the tests check both which events came and in what
// order.
class ArtivonXPlanner : public testing::TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    testing::TCatalogueWriter((data_ / "ocd" / "kel.fdb").string()).Exec("update SERIES set SVERSION = SERIES_COUNTER");
    TCon_Properties p = Props();
    p.Local_Enabled = p.Internet_Enabled = false;
    SaveConProperties(p);
  }
};

TEST_F(ArtivonXPlanner, EventsReachThePlannersMembersWithResolvableWindows) {
  QWidget host;
  host.resize(1280, 800);
  TArtivonXLibrary control(&host, ARTIVONX_LIBRARY);
  control.Widget()->resize(1280, 800);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  std::vector<std::string> events;
  TArtivonWindow window = 0;
  // The handle is kept along with the text because the checks further down turn it back into a
  // widget.
  control.Events().Onvqvox_GLArtivonDraw2 = [&](TArtivonWindow w, std::string& type) {
    events.push_back("Draw2 " + type);
    window = w;
  };
  control.Events().Onvqvox_LoadArticle = [&] {
    events.push_back("LoadArticle " + control.vqvox_ArticleBasics(0).BasicArticleNumber);
  };
  control.vqvox_GotoNamePath("ROOT;NET;OCD;KEL;TISCHE;");
  // Showing a folder raises Draw2 alone; LoadArticle has to wait until an article is opened.
  ASSERT_EQ(events, std::vector<std::string>{"Draw2 OCD21"});
  QWidget* panel = ArtivonWindowWidget(window);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(control.Widget()->isAncestorOf(panel));
  EXPECT_EQ(ArtivonWindowOf(panel), window);
  // A handle that was not given out must resolve to null, not to some other window's widget.
  EXPECT_EQ(ArtivonWindowWidget(window + 1000), nullptr);

  auto* list = control.Widget()->findChild<QListWidget*>("ListView_Nodes");
  ASSERT_NE(list, nullptr);
  QListWidgetItem* item = list->findItems("Schreibtisch", Qt::MatchExactly).value(0);
  ASSERT_NE(item, nullptr);
  const QPoint at = list->visualItemRect(item).center();
  // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
  // list itself. Click and double click together must load the article once.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(events, (std::vector<std::string>{"Draw2 OCD21", "LoadArticle TISCH-100"}));
  EXPECT_EQ(control.vqvox_GetLastSelectedNamePath(), "ROOT;NET;OCD;KEL;TISCHE;TISCH-100;");
  EXPECT_EQ(control.vqvox_ArticleCount(), 1);
  std::string odb2, odb3;
  control.vqvox_ArticleOCDBlockXML(0, odb2, odb3);
  EXPECT_EQ(control.vqvox_CountCopyProfilManufID("KEL"), 0);
}

TEST_F(ArtivonXPlanner, AMissingLibraryIsAnErrorWithItsReason) {
  QWidget host;
  try {
    TArtivonXLibrary control(&host, "/nirgends/libArtivonX.so");
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    // The fixed German opening is compared, so the reason that follows it is free to vary.
    EXPECT_NE(std::string(e.what()).find("Die Bibliothek des Konfigurators kann nicht geladen werden: "), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace kelmoria::configurator
