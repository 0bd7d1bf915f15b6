// The tree view over the three fixture manufacturers, German and English;
// KELMORIA_SCREENSHOT_DIR keeps a picture of each.

#include <gtest/gtest.h>

#include <QApplication>

#include "ArtivonXRootNode.h"
#include "ArtivonXTreeView.h"
#include "CatalogueFixture.h"
#include "Languages.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

class TreeViewTest : public testing::TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    // Adds the old manufacturer to the data of the base fixture before a tree is built, so that
    // the catalogue level has three entries.
    katalia::fixture::CreateManufacturerDatabase(data_, katalia::fixture::OldManufacturer());
  }
};

TEST_F(TreeViewTest, ExpandsLevelsAndSelectsThroughTheRoot) {
  struct Case {
    const char* source;
    const char* catalogue;
    const char* language;
  };
  const Case cases[] = {{"Lokal", "Hersteller-Kataloge (OCD)", "de"}, {"Local", "Manufacturer catalogues (OCD)", "en"}};
  // Root and view are created anew inside the callback for each language, and the index picks the
  // matching case, so cases and language list must keep the same order.
  ForEachLanguage({"de", "en"}, [&](int i) {
    const Case& c = cases[i];
    {
      TCon_Properties p = Props();
      p.Internet_Enabled = false;
      TRootNode root(p);
      TArtivonXTreeView view(&root);
      view.resize(560, 420);
      view.show();
      QTreeWidgetItem* top = view.topLevelItem(0);
      ASSERT_EQ(top->childCount(), 2);
      QTreeWidgetItem* loc = top->child(0);
      EXPECT_EQ(loc->text(0).toStdString(), c.source);
      // Each level is expanded before the items below it are read, all the way down to the
      // articles.
      loc->setExpanded(true);
      QTreeWidgetItem* ocd = loc->child(0);
      EXPECT_EQ(ocd->text(0).toStdString(), c.catalogue);
      ocd->setExpanded(true);
      ASSERT_EQ(ocd->childCount(), 3);
      for (int j = 0; j < 3; ++j) ocd->child(j)->setExpanded(true);
      QTreeWidgetItem* kel = ocd->child(1);
      EXPECT_EQ(kel->text(1).toStdString(), "KEL");
      EXPECT_EQ(kel->childCount(), 3);  // search, two folders
      kel->child(2)->setExpanded(true);
      // The folder's item is made current, yet the root is expected to report the article inside
      // it: the selection goes on from STUEHLE to STUHL-200. The path consists of node names, not
      // of translated labels, and is therefore the same in both languages.
      view.setCurrentItem(kel->child(2));
      EXPECT_EQ(root.GetSelectedNamePath(), "ROOT;LOC;OCD;KEL;STUEHLE;STUHL-200;");
      // MINI has its search node only
      EXPECT_EQ(ocd->child(2)->childCount(), 1);
      QApplication::processEvents();
      if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR"))
        view.grab().save(QString::fromUtf8(dir) + "/artivonx-tree-" + c.language + ".png");
    }
  });
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
