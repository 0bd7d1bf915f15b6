// The control loaded from libArtivonX.so the way a host loads it, over the
// fixture catalogue behind a real socket server: an article chosen in the
// node list and configured through the interface, the events in order.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include "ArticleCatalogue.h"
#include "IArtivonX.h"
#include "ServerFixture.h"

namespace kelmoria::configurator {
namespace {

namespace ax = kelmoria::artivonx;

class TRecordingSink : public ax::IArtivonXEvents {
 public:
  explicit TRecordingSink(ax::IArtivonX*& control) : control_(control) {}
  void vqvox_LoadArticle() override {
    Events.push_back("LoadArticle");
    // inside the handler the interface describes the accepted article
    std::int32_t count = 0;
    control_->vqvox_ArticleCount(count);
    ax::TArtivonXBasics b;
    control_->vqvox_ArticleBasics(0, b);
    LoadedNumber = b.ArticleNumberBasic;
    LoadedCount = count;
  }
  void vqvox_GLArtivonDraw2(QWidget* handle, QString& type) override {
    Events.push_back("Draw2 " + type.toStdString());
    Panel = handle;
  }
  void vqvox_GLArtivonUpdatePosition(QWidget* handle) override {
    if (handle == Panel) Events.push_back("UpdatePosition");
  }
  void vqvox_ClearBlockPool() override { Events.push_back("ClearBlockPool"); }
  void OnDestroy() override { Events.push_back("OnDestroy"); }

  std::vector<std::string> Events;
  QString LoadedNumber;
  std::int32_t LoadedCount = 0;
  QWidget* Panel = nullptr;

 private:
  ax::IArtivonX*& control_;
};

class ArtivonXLibrary : public testing::TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    // the configurator reads the series version as a whole number
    testing::TCatalogueWriter((data_ / "ocd" / "kel.fdb").string()).Exec("update SERIES set SVERSION = SERIES_COUNTER");
    // the control reads the machine's settings: the socket server only
    TCon_Properties p = Props();
    p.Local_Enabled = false;
    p.Internet_Enabled = false;
    SaveConProperties(p);
    handle_ = dlopen(ARTIVONX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<TCreateArtivonXFunc>(dlsym(handle_, "CreateArtivonX"));
    ASSERT_NE(create_, nullptr);
  }
  // the library stays loaded: Qt keeps its classes registered
  void* handle_ = nullptr;
  TCreateArtivonXFunc create_ = nullptr;
};

QListWidgetItem* ListItem(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return list->item(i);
  return nullptr;
}

TEST_F(ArtivonXLibrary, OnlyTheFactoryIsExported) {
  EXPECT_EQ(create_(nullptr, nullptr), ax::E_POINTER);
  // the control's own classes stay inside the library
  EXPECT_EQ(dlsym(handle_, "_ZN8kelmoria12configurator8artivonx9TRootNode6SelectEPNS1_11TCustomNodeE"), nullptr);
}

TEST_F(ArtivonXLibrary, ChoosesAndConfiguresAnArticleWithEventsInOrder) {
  QWidget host;
  host.resize(1280, 800);
  ax::IArtivonX* control = nullptr;
  ASSERT_EQ(create_(&host, &control), ax::S_OK);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->Widget()->parentWidget(), &host);
  control->Widget()->resize(1280, 800);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

  TRecordingSink sink(control);
  control->SetEventSink(&sink);
  // an empty path changes nothing
  QString path;
  ASSERT_EQ(control->vqvox_GotoNamePath(QString()), ax::S_OK);
  EXPECT_TRUE(sink.Events.empty());
  ASSERT_EQ(control->vqvox_GotoNamePath("ROOT;NET;OCD;KEL;TISCHE;"), ax::S_OK);
  ASSERT_EQ(control->vqvox_GetLastSelectedNamePath(path), ax::S_OK);
  // a folder's first article is the current one
  EXPECT_EQ(path.toStdString(), "ROOT;NET;OCD;KEL;TISCHE;TISCH-100;");
  ASSERT_EQ(sink.Events, std::vector<std::string>{"Draw2 OCD21"});
  ASSERT_NE(sink.Panel, nullptr);

  // the user double-clicks the article in the node list
  auto* list = control->Widget()->findChild<QListWidget*>("ListView_Nodes");
  ASSERT_NE(list, nullptr);
  QListWidgetItem* item = ListItem(list, "Schreibtisch");
  ASSERT_NE(item, nullptr);
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"Draw2 OCD21", "LoadArticle"}));
  EXPECT_EQ(sink.LoadedNumber, "TISCH-100");
  EXPECT_EQ(sink.LoadedCount, 1);

  // the host configures the stored article through its re-init text
  ax::TArtivonXBasics before;
  ASSERT_EQ(control->vqvox_ArticleBasics(0, before), ax::S_OK);
  EXPECT_EQ(before.ArticleTyp, "OCD21");
  EXPECT_EQ(before.ArticleManufacturID, "KEL");
  ASSERT_TRUE(before.ArticleReinit.startsWith("ROOT;NET;OCD;KEL;")) << before.ArticleReinit.toStdString();
  ASSERT_TRUE(before.ArticleReinit.contains(".BREITE=")) << before.ArticleReinit.toStdString();
  QString changed = before.ArticleReinit;
  // grey is one of the colours the fixture's value table allows at 160 cm
  changed.replace(QRegularExpression("\\.FARBE=[^;\\n]*"), ".FARBE=GRAU");
  std::int32_t result = -1;
  ASSERT_EQ(control->vqvox_ArticleRefresh(before.ArticleManufacturID, before.ArticleSerieID, before.ArticleNumberBasic,
                                          before.ArticleNumberGraphic, changed, result),
            ax::S_OK);
  EXPECT_EQ(result, 1);
  ax::TArtivonXBasics after;
  ASSERT_EQ(control->vqvox_ArticleBasics(0, after), ax::S_OK);
  EXPECT_TRUE(after.ArticleReinit.contains("FARBE.FARBE=\"GRAU\";")) << after.ArticleReinit.toStdString();
  EXPECT_EQ(after.ArticleNumberBasic, "TISCH-100");

  // another index and an unknown article: empty answers, no dialog, result 0
  ax::TArtivonXBasics other;
  ASSERT_EQ(control->vqvox_ArticleBasics(1, other), ax::S_OK);
  EXPECT_TRUE(other.ArticleNumberBasic.isEmpty());
  EXPECT_EQ(other.ArticlePriceSales, 0);
  ASSERT_EQ(control->vqvox_ArticleRefresh("KEL", "BUERO", "GIBTS-NICHT", "GIBTS-NICHT", "ROOT;NET;OCD;NIEMAND;", result),
            ax::S_OK);
  EXPECT_EQ(result, 0);

  // the preview panel grows: the host fits its drawing again
  sink.Events.clear();
  sink.Panel->resize(sink.Panel->width() + 10, sink.Panel->height() + 10);
  QApplication::processEvents();
  EXPECT_EQ(sink.Events, std::vector<std::string>{"UpdatePosition"});

  sink.Events.clear();
  delete control;
  EXPECT_EQ(sink.Events, std::vector<std::string>{"OnDestroy"});
}

TEST_F(ArtivonXLibrary, WithoutASinkNothingIsFiredAndNothingFails) {
  QWidget host;
  ax::IArtivonX* control = nullptr;
  ASSERT_EQ(create_(&host, &control), ax::S_OK);
  host.show();
  ASSERT_EQ(control->vqvox_GotoNamePath("ROOT;NET;OCD;KEL;STUEHLE;"), ax::S_OK);
  auto* list = control->Widget()->findChild<QListWidget*>("ListView_Nodes");
  ASSERT_NE(list, nullptr);
  if (QListWidgetItem* item = ListItem(list, "Drehstuhl mit Armlehnen")) {
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  std::int32_t count = -1;
  EXPECT_EQ(control->vqvox_ArticleCount(count), ax::S_OK);
  EXPECT_EQ(count, 1);
  delete control;
}

}  // namespace
}  // namespace kelmoria::configurator
