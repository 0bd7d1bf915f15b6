// The whole chain a dealer walks, on the demo manufacturer's catalogue: the
// package made from the sources and installed by the installer's code, the
// catalogue server behind it (in process, once over the socket), the real
// configurator control in the document editor's planning, an article
// chosen in the tree with its preview, inserted into lines and planning as
// one undo step, saved, reopened and configured again from its line in the
// control's property editor (a relation hides a value, surcharges and the
// article code follow). Under German and English settings. The same desk
// taken into the master data with the block viewer coupled gets its
// picture and its plan block.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "ArtivonXLibrary.h"
#include "DemoCatalogue.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "IKubrix.h"
#include "OrdersTestSupport.h"
#include "PackageInstall.h"
#include "PlannerMainWindow.h"
#include "PlanungEditorTestSupport.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "ServerFixture.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitBlockViewer.h"
#include "UnitDMqvo.h"
#include "UnitFormArtivon.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitVorgangEdit.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

namespace fs = std::filesystem;

// The catalogue server over the demo catalogue, installed from its package
// as the data manager installs it.
class TDemoServer : public configurator::testing::TServerTest {
 public:
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  configurator::TCon_Properties Properties() const { return Props(); }
  void TestBody() override {}

 protected:
  void InstallCatalogue() override {
    const fs::path package = kelmoria::testing::TempDir() / "pakete" / "varda.ocd";
    fs::create_directories(package.parent_path());
    datamanager::WriteDemoCataloguePackage(KELMORIA_DEMO_CATALOGUE, package);
    fs::create_directories(data_ / "ocd");
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", data_.string());
    datamanager::TInstallList list;
    list.Init(package.string(), data_.string());
    const auto failures = list.InstallChecked();
    ASSERT_TRUE(failures.empty()) << failures.front();
  }
};

bool ShowsColour(const QIcon& icon, const QColor& colour) {
  if (icon.isNull()) return false;
  const QImage image = icon.pixmap(icon.availableSizes().value(0, QSize(64, 64))).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 24)
        return true;
    }
  return false;
}

struct TRun {
  const char* language;
  bool tcp;
  const char* insertStep;  // the undo steps' names in that language
  const char* editStep;
};

class CatalogueChainTest : public OrdersDbTest, public ::testing::WithParamInterface<TRun> {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qputenv("LANGUAGE", GetParam().language);
    InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
    server_.Start();
    // the control reads the machine's settings: in process, or the socket server only
    configurator::TCon_Properties p = server_.Properties();
    p.Local_Enabled = !GetParam().tcp;
    p.Network_Enabled = GetParam().tcp;
    p.Internet_Enabled = false;
    configurator::SaveConProperties(p);
    qvoConfig->FirstArtivonStart = false;
    // the demo manufacturer is a known supplier
    Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('fos-varda', 'VARDA')",
                   "update T_ADR set ADR_FOS_ID='fos-varda' where ID='lief'"});
    RegisterSalesPlanung();
    DMMain = dm_.get();
    TDMqvoDialoge d;
    d.ShowArtivon = [this](TFormArtivon& f) { return ChooseInTree(f); };
    d.Message = [this](const std::string& t, TMsgDlgType, TMsgDlgButtons) {
      messages_.push_back(t);
      return int(mrOk);
    };
    d.ShowOptionen = [](int) {};
    PlannerSalesBridgeUiSlots().DMqvo = [d] {
      return std::make_unique<TDMqvo>([] { return std::make_unique<TArtivonXLibrary>(nullptr, ARTIVONX_LIBRARY); }, d);
    };
    FreeDMqvo();
    GetDMqvo().SetDatabase(dm_->IBDatabase1);
  }
  void TearDown() override {
    FreeDMqvo();
    PlannerSalesBridgeUiSlots() = {};
    SalesOrdersUiSlots().PlanungsFrame = nullptr;
    SharedSlots().CopyPlanungGrafiken = nullptr;
    DMMain = nullptr;
    server_.Stop();
    SwitchTranslationOff();
    qunsetenv("LANGUAGE");
    OrdersDbTest::TearDown();
  }
  std::string Prefix() const { return GetParam().tcp ? "ROOT;NET;OCD;VARDA;" : "ROOT;LOC;OCD;VARDA;"; }

  // The user opens the desks and double-clicks the desk once its preview
  // picture came in.
  int ChooseInTree(TFormArtivon& f) {
    f.setWindowState(Qt::WindowNoState);
    f.resize(1280, 800);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Control()->vqvox_GotoNamePath(Prefix() + "TISCHE;");
    auto* list = f.findChild<QListWidget*>("ListView_Nodes");
    EXPECT_NE(list, nullptr);
    if (!list) return f.result();
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < list->count() && !item; ++i)
      if (list->item(i)->text() == "Schreibtisch Linea" || list->item(i)->text() == "Linea desk") item = list->item(i);
    EXPECT_NE(item, nullptr) << "the desk in the node list";
    if (!item) return f.result();
    // the tree's picture of the desk: its top's colour, not the default picture
    previewShown_ = QTest::qWaitFor([&] { return ShowsColour(item->icon(), QColor(0xb8, 0x89, 0x5a)); }, 5000);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(f.isVisible()) << "the control's choice closes the dialog";
    return f.result();
  }

  std::unique_ptr<TFormVorgangEdit> Editor() {
    auto f = ShownEditor(*dm_, dialogs_, mrNo, "v1");
    Planner(*f).ShowError = [this](const QString& t) { dialogs_.Errors.push_back(t.toStdString()); };
    return f;
  }
  static TFrameqvoPlanung& Planung(TFormVorgangEdit& f) { return dynamic_cast<TFrameqvoPlanung&>(*f.FrameqvoPlanung1); }
  static TForm_Main& Planner(TFormVorgangEdit& f) { return Planung(f).SalesInterface()->MainWindow(); }
  static int Grafiken(TFormVorgangEdit& f) { return Planner(f).SceneManager().Sceneqvo->Count(); }
  static TDMVZ& VZ(TFormVorgangEdit& f) { return f.FrameVorgangszeilen1->VZ(); }

  TDemoServer server_;
  TRecordingDialogs dialogs_;
  std::vector<std::string> messages_;
  bool previewShown_ = false;
};

// In the control's property editor: the rows by their captions, German or
// English, and the choices of a row's list.
struct TPropertyEditorScript {
  QTreeWidget* tree = nullptr;
  // A class and its property may share a caption: the property's row is the later one.
  QTreeWidgetItem* Row(std::initializer_list<const char*> captions) {
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      for (const char* c : captions)
        if ((*it)->text(0) == QString::fromUtf8(c)) row = *it;
    return row;
  }
  QComboBox* Open(std::initializer_list<const char*> captions) {
    QTreeWidgetItem* row = Row(captions);
    if (!row) return nullptr;
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(row);
    QApplication::processEvents();
    // the editor of the row just opened; the one closed before may linger
    for (QComboBox* c : tree->findChildren<QComboBox*>())
      if (c->isVisible()) return c;
    return nullptr;
  }
  std::vector<std::string> Items(std::initializer_list<const char*> captions) {
    std::vector<std::string> out;
    if (QComboBox* c = Open(captions))
      for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
  }
  bool Choose(std::initializer_list<const char*> captions, std::initializer_list<const char*> items) {
    QComboBox* combo = Open(captions);
    if (!combo) return false;
    for (const char* item : items) {
      const int i = combo->findText(QString::fromUtf8(item));
      if (i < 0) continue;
      combo->setCurrentIndex(i);
      emit combo->activated(i);
      QApplication::processEvents();
      return true;
    }
    return false;
  }
};

TEST_P(CatalogueChainTest, ADeskIsChosenPlannedSavedAndConfiguredAgainFromItsLine) {
  std::int32_t id = 0;
  {
    auto f = Editor();
    const int vorher = Grafiken(*f);
    Planner(*f).Action("Artivon_Open")->trigger();
    ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    ASSERT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_TRUE(previewShown_) << "the desk's preview picture in the node list";
    EXPECT_EQ(Grafiken(*f), vorher + 1) << "the desk in the planning";
    ASSERT_EQ(VZ(*f).Zeilen().size(), 1u) << "and in the lines";
    const TVZZeile& z = VZ(*f).Zeilen()[0];
    TGLSceneManager& m = Planner(*f).SceneManager();
    id = dynamic_cast<TGLObjectContainer&>(*m.Sceneqvo->Children(m.Sceneqvo->Count() - 1)).ID();
    EXPECT_EQ(z.GRAFIK_ID.value_or(0), id);
    EXPECT_EQ(z.ARTIKELNUMMER_H, "LT1-160.80.0.AH") << "the code of the scheme: number, then the values";
    EXPECT_EQ(z.LISTENPREIS.value_or(Currency()), Currency(590)) << "the base price";
    EXPECT_EQ(z.REINIT_STRING.rfind(Prefix(), 0), 0u) << z.REINIT_STRING;
    QImage bild;
    EXPECT_TRUE(bild.loadFromData(z.BILD.data(), static_cast<int>(z.BILD.size()))) << "the line's picture";

    // one undo step takes graphic and line; choosing again brings them back
    ASSERT_FALSE(f->Undo.Transactions.empty());
    EXPECT_EQ(f->Undo.Transactions.back()->Name, GetParam().insertStep);
    f->FrameVorgangszeilen1->Action("A_Undo")->trigger();
    EXPECT_EQ(Grafiken(*f), vorher);
    EXPECT_TRUE(VZ(*f).Zeilen().empty());
    Planner(*f).Action("Artivon_Open")->trigger();
    ASSERT_EQ(VZ(*f).Zeilen().size(), 1u);
    id = VZ(*f).Zeilen()[0].GRAFIK_ID.value_or(0);
    f->Save(true, true);
  }
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), "1");

  auto f = Editor();
  ASSERT_EQ(VZ(*f).Zeilen().size(), 1u) << "the saved line comes back";
  EXPECT_EQ(Grafiken(*f), 1) << "and its graphic";

  // edited from its line: the control's property editor on the stored article
  std::vector<std::string> tiefenSchmal, tiefenBreit;
  bool edited = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    TPropertyEditorScript e{dialog->findChild<QTreeWidget*>()};
    if (!e.tree) {
      ADD_FAILURE() << "no property tree";
      dialog->reject();
      return;
    }
    // the 90 cm depth needs a desk wider than 120 cm
    e.Choose({"Breite", "Width"}, {"120 cm"});
    tiefenSchmal = e.Items({"Tiefe", "Depth"});
    e.Choose({"Breite", "Width"}, {"180 cm"});
    tiefenBreit = e.Items({"Tiefe", "Depth"});
    edited = e.Choose({"Kabelkanal", "Cable duct"}, {"mit Kabelkanal", "with cable duct"}) &&
             e.Choose({"Dekor", "Finish"}, {"Anthrazit", "Anthracite"});
    if (auto* ok = dialog->findChild<QPushButton*>("Button_OK"))
      ok->click();
    else
      dialog->accept();
  });
  f->FrameVorgangszeilen1->JvgPageControlSales->setCurrentIndex(1);
  QApplication::processEvents();
  VZ(*f).Locate(VZ(*f).Zeilen()[0].ID);
  f->FrameVorgangszeilen1->UpdateActions();
  QAction* faktura = f->FrameVorgangszeilen1->Action("A_Faktura");
  ASSERT_TRUE(faktura->isEnabled());
  poll.start();
  faktura->trigger();
  poll.stop();
  ASSERT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
  EXPECT_TRUE(edited);
  auto has90 = [](const std::vector<std::string>& items) {
    for (const auto& i : items)
      if (i.rfind("90", 0) == 0) return true;
    return false;
  };
  // at 120 cm only 80 cm is left: no list to choose from at all
  EXPECT_FALSE(has90(tiefenSchmal)) << "the relation hides 90 cm at 120 cm width";
  EXPECT_TRUE(has90(tiefenBreit)) << "and shows it at 180 cm";

  ASSERT_EQ(VZ(*f).Zeilen().size(), 1u);
  const TVZZeile& z = VZ(*f).Zeilen()[0];
  // 590 + 60 (180 cm) + 45 (cable duct) + 30 (anthracite)
  EXPECT_EQ(z.LISTENPREIS.value_or(Currency()), Currency(725)) << "the surcharges follow";
  EXPECT_EQ(z.ARTIKELNUMMER_H, "LT1-180.80.1.AN") << "the code follows the scheme";
  EXPECT_EQ(Grafiken(*f), 1) << "the graphic is rebuilt, not added";
  EXPECT_EQ(z.GRAFIK_ID.value_or(0), id);
  EXPECT_EQ(f->Undo.Transactions.back()->Name, GetParam().editStep);
}

TEST_P(CatalogueChainTest, TheDeskTakenIntoTheMasterDataHasItsPictureAndPlanBlock) {
  TFormBlockViewer viewer(nullptr, KUBRIX_LIBRARY);
  GetDMqvo().ArtikelAuswaehlenBlockViewer(viewer);
  ASSERT_EQ(GetDMqvo().ArtikelCount(), 1);
  const int shown = viewer.GetCurrentID();
  ASSERT_GT(shown, 0) << "the block viewer drew the desk from its ODB data";
  const TPlanungBytes picture = viewer.GetArticleBitmap(shown);
  ASSERT_FALSE(picture.empty());
  const QImage image = QImage::fromData(picture.data(), static_cast<int>(picture.size()), "JPEG");
  EXPECT_EQ(image.size(), QSize(200, 150));
  const TPlanungBytes block = viewer.SaveToBlockStream(shown);
  ASSERT_FALSE(block.empty());
  TFormBlockViewer again(nullptr, KUBRIX_LIBRARY);
  std::vector<int> ids;
  again.LoadFromBlockStream(block, ids);
  ASSERT_EQ(ids.size(), 1u);
  double x = 0, y = 0, z = 0;
  again.Control().GL_GetSize(x, y, z);
  EXPECT_GT(x * y * z, 0) << "the plan block holds the desk's parts";
}

INSTANTIATE_TEST_SUITE_P(Settings, CatalogueChainTest,
                         ::testing::Values(TRun{"de", false, "Artikel einfügen", "Artikel bearbeiten"},
                                           TRun{"en", false, "Insert article", "Edit article"},
                                           TRun{"de", true, "Artikel einfügen", "Artikel bearbeiten"}),
                         [](const auto& info) {
                           return std::string(info.param.language) + (info.param.tcp ? "_Tcp" : "_InProcess");
                         });

}  // namespace
