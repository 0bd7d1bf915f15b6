// The configurator host over the real control and the real block viewer:
// an article chosen in the dialog over the fixture catalogue comes into the
// master data while the block viewer draws its previews.
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "ArticleCatalogue.h"
#include "ArtivonXLibrary.h"
#include "ComConnection.h"
#include "DMMainTestSupport.h"
#include "ServerFixture.h"
#include "IKubrix.h"
#include "UnitBlockViewer.h"
#include "UnitDMMain.h"
#include "UnitDMqvo.h"
#include "UnitFormArtivon.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The real block viewer, with the coupling calls written down on the way.
struct RecordedViewer : IBlockViewer {
  TFormBlockViewer& form;
  std::vector<std::string> calls;
  explicit RecordedViewer(TFormBlockViewer& f) : form(f) {}
  void LoadFromBlockStream(const TPlanungBytes& s, std::vector<int>& ids) override { form.LoadFromBlockStream(s, ids); }
  bool ShowModal() override { return form.ShowModal(); }
  TPlanungBytes GetArticleBitmap(int id) override { return form.GetArticleBitmap(id); }
  TPlanungBytes SaveToBlockStream(int id) override { return form.SaveToBlockStream(id); }
  int GetCurrentID() override { return form.GetCurrentID(); }
  void ArtivonOpen(artivonx::IArtivonX* c) override {
    calls.push_back(c ? "ArtivonOpen" : "ArtivonOpen without control");
    form.ArtivonOpen(c);
  }
  void ArtivonClose(artivonx::IArtivonX* c) override {
    calls.push_back("ArtivonClose");
    form.ArtivonClose(c);
  }
  void DrawArticle2(QWidget* w, std::string& type) override {
    calls.push_back("Draw2 " + type + (w && w->isVisible() ? " into a shown window" : ""));
    form.DrawArticle2(w, type);
  }
  void UpdatePosition(QWidget* w) override { form.UpdatePosition(w); }
};

class DMqvoArtivonTest : public configurator::testing::TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    configurator::testing::TCatalogueWriter catalogue((data_ / "ocd" / "kel.fdb").string());
    catalogue.Exec("update SERIES set SVERSION = SERIES_COUNTER");
    // the desk's 3D parts as a catalogue's ODB document gives them: a top and two sides
    catalogue.Exec(
        "update ODB_3DXML set ODB3DXML = '<odb3d><g><platte><odb3dI><OEx>1</OEx><OxO>0</OxO><OyO>0.715</OyO>"
        "<OzO>0</OzO><OCrI><ICt>block&#10;0.8&#10;0.025&#10;1.6</ICt></OCrI></odb3dI></platte><wange><odb3dI>"
        "<OEx>1</OEx><OxO>0.02</OxO><OyO>0</OyO><OzO>-0.05</OzO><OCrI><ICt>block&#10;0.7&#10;0.715&#10;0.025</ICt>"
        "</OCrI></odb3dI></wange></g></odb3d>' where ODB_NAME = 'TISCH'");
    configurator::TCon_Properties p = Props();
    p.Local_Enabled = p.Internet_Enabled = false;
    configurator::SaveConProperties(p);
    InitConfig();
    qvoConfig->FirstArtivonStart = false;
    tenant_ = NewTenant();
    // the fixture's manufacturer is a known supplier
    Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('fos-kel', 'KEL')",
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, ADR_FOS_ID) values ('kel', 1, "
                   "'L-1', 'KEL', 'N', 'fos-kel')"});
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
  }
  void TearDown() override {
    dm_.reset();
    TServerTest::TearDown();
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

TEST_F(DMqvoArtivonTest, AChosenCatalogueArticleIsTakenWithTheBlockViewerCoupled) {
  std::vector<std::string> messages;
  TDMqvoDialoge d;
  d.Message = [&](const std::string& t, TMsgDlgType, TMsgDlgButtons) {
    messages.push_back(t);
    return int(mrOk);
  };
  d.ShowOptionen = [](int) {};
  // the user opens the tables and double-clicks the desk
  d.ShowArtivon = [](TFormArtivon& f) {
    f.setWindowState(Qt::WindowNoState);
    f.resize(1280, 800);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Control()->vqvox_GotoNamePath("ROOT;NET;OCD;KEL;TISCHE;");
    auto* list = f.findChild<QListWidget*>("ListView_Nodes");
    EXPECT_NE(list, nullptr);
    if (!list) return f.result();
    QListWidgetItem* item = list->findItems("Schreibtisch", Qt::MatchExactly).value(0);
    EXPECT_NE(item, nullptr);
    if (!item) return f.result();
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(f.isVisible()) << "the control's choice closes the dialog";
    return f.result();
  };
  TDMqvo qvo([] { return std::make_unique<TArtivonXLibrary>(nullptr, ARTIVONX_LIBRARY); }, d);
  qvo.SetDatabase(dm_->IBDatabase1);
  TFormBlockViewer form(nullptr, KUBRIX_LIBRARY);
  RecordedViewer viewer(form);
  qvo.ArtikelAuswaehlenBlockViewer(viewer);

  ASSERT_EQ(qvo.ArtikelCount(), 1);
  EXPECT_EQ(qvo.BasisArtNr(), "TISCH-100");
  EXPECT_EQ(qvo.HerstID(), "KEL");
  EXPECT_EQ(qvo.ArticleType(), TArtikeltyp::atOFML21);
  EXPECT_EQ(qvo.GetLieferantIDByFOS("KEL").str(), "kel");
  EXPECT_FALSE(qvo.Currency().empty());
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR_WAEHRUNG where ADR_ID is null and KUERZEL='" + qvo.Currency() + "'"),
            "1");
  // the block viewer had the control and drew the article into the dialog's preview window
  EXPECT_EQ(viewer.calls,
            (std::vector<std::string>{"ArtivonOpen", "Draw2 OCD21 into a shown window", "ArtivonClose"}));
  // the drawn article is the viewer's graphic, with its picture and its block stream
  const int shown = form.GetCurrentID();
  EXPECT_GT(shown, 0);
  EXPECT_FALSE(form.GetArticleBitmap(shown).empty());
  const TPlanungBytes block = form.SaveToBlockStream(shown);
  ASSERT_FALSE(block.empty());
  // the stream is the article's plan block: another viewer shows it at the desk's size
  TFormBlockViewer again(nullptr, KUBRIX_LIBRARY);
  std::vector<int> ids;
  again.LoadFromBlockStream(block, ids);
  ASSERT_EQ(ids.size(), 1u);
  double x = 0, y = 0, z = 0;
  again.Control().GL_GetSize(x, y, z);
  EXPECT_NEAR(x, 1.6, 1e-3);
  EXPECT_NEAR(y, 0.74, 1e-3);
  // the control went back to the module, hidden and without parent
  QWidget* control = ArtivonWidget(qvo.GetControlInterface());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->parentWidget(), nullptr);
  EXPECT_FALSE(control->isVisible());

  // a stored string with its catalogue path is refreshed as it stands
  const std::string reinit = qvo.ReInitString();
  ASSERT_EQ(reinit.rfind("ROOT;NET;OCD;KEL;", 0), 0u) << reinit;
  EXPECT_TRUE(qvo.ArtikelAktualisieren());
  EXPECT_EQ(qvo.BasisArtNr(), "TISCH-100");
}

}  // namespace
