// The stored planning of a document on a real tenant: created, updated,
// read back, older compressed scenes, previews, and a failing save.

#include <gtest/gtest.h>

#include <sstream>

#include "BZip2Streams.h"
#include "OrdersTestSupport.h"
#include "Streams.h"
#include "UnitDMPlanungen.h"

namespace kelmoria {
namespace {

using namespace testsupport;

// Checks how a document's planning is stored, read back and copied, first through TDMPlanungen
// alone and then through the functions that drive a planner with it. A module is opened for a
// project and a document, and saving and loading then work on that record. Writes run in the
// transaction t_, while Q and Row read outside it, so a test has to commit before it looks at the
// table. TSzene takes the planner's place and records the calls it gets, which makes the order of
// steps checkable. B and Bitmap supply the bytes for scenes and previews.
TPlanungBytes B(const std::string& s) { return TPlanungBytes(s.begin(), s.end()); }

// A 2 x 2 bitmap, 24 bits, bottom-up.
TPlanungBytes Bitmap() {
  TPlanungBytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                     0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A row of two pixels takes 6 bytes and is filled up to 8, because bitmap rows end on a multiple
  // of four. With the 54 bytes above, the picture is 54 + 2 * 8 = 70 bytes long, the BMP2D length
  // the tests expect from Row. The largest pixel value is 40 * (5 + 1) = 240 and still fits a
  // byte.
  for (int i = 0; i < 2; ++i) {
    for (int p = 0; p < 6; ++p) b.push_back(static_cast<std::uint8_t>(40 * (p + i)));
    b.push_back(0);
    b.push_back(0);
  }
  return b;
}

class PlanungenTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    t_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    t_->Start();
  }
  void TearDown() override {
    // Some tests end t_ themselves, so it is rolled back only if still running. It has to be
    // released before the base class drops dm_, whose database it points to.
    if (t_->Active()) t_->Rollback();
    t_.reset();
    OrdersDbTest::TearDown();
  }
  // One row of the pair as text, as another connection sees it.
  std::string Row(const std::string& where = "VORGANG_ID = 'v1'") {
    // The parts are count, project, document, MATCHCODE, VERSION and the lengths of scene, bitmap
    // and JPEG. "-" stands for a missing document and -1 for an empty column. So
    // "1|p1|v1|Planung|1|16|70|..." is one record whose scene "<scene>1</scene>" has 16 bytes.
    return Q("select count(*) || '|' || trim(max(PROJ_ID)) || '|' || trim(coalesce(max(VORGANG_ID), '-')) || '|' || "
             "max(MATCHCODE) || '|' || max(VERSION) || '|' || coalesce(max(octet_length(PLANUNG_BIN)), -1) || '|' "
             "|| coalesce(max(octet_length(BMP2D)), -1) || '|' || coalesce(max(octet_length(JPG2D)), -1) from "
             "T_PLANUNGEN where " +
             where);
  }
  std::unique_ptr<db::TTransaction> t_;
};

TEST_F(PlanungenTest, WithoutTransactionTheModuleRefuses) {
  try {
    // The refusal comes from the constructor, before anything is opened.
    TDMPlanungen p(*dm_, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Übergebenes Objekt nicht initialisiert!");
  }
}

TEST_F(PlanungenTest, SavedInTheDocumentsTransactionThenUpdatedInPlace) {
  TDMPlanungen p(*dm_, t_.get());
  p.OpenPlanung("p1", "v1");
  TPlanungBytes stream = B("unberuehrt");
  // The result is the stored VERSION, or -1 when there is no record. In that case the caller's
  // buffer keeps its content, so the result has to be checked before the bytes are used.
  EXPECT_EQ(p.LoadPlanungStream(stream), -1);
  EXPECT_EQ(stream, B("unberuehrt"));

  TPlanungVorschau v;
  v.BMP2D = Bitmap();
  // The JPEG preview is handed over as a bitmap too and converted on saving: the check for FFD8,
  // the start of each JPEG, proves it. Its length depends on the encoder, so the tests read it
  // from the table and do not fix a number.
  v.JPG2D = Bitmap();
  p.SavePlanung("Planung", B("<scene>1</scene>"), v);
  const std::string id = p.PlanungID();
  EXPECT_FALSE(id.empty());
  // committed with the document, not before
  EXPECT_EQ(Q("select count(*) from T_PLANUNGEN"), "0");
  t_->CommitRetaining();
  EXPECT_EQ(Row(), "1|p1|v1|Planung|1|16|70|" + Q("select octet_length(JPG2D) from T_PLANUNGEN"));
  EXPECT_EQ(Q("select substring(JPG2D from 1 for 2) = x'FFD8' from T_PLANUNGEN"), "true");

  // the same record again; previews not given keep their pictures, a bad bitmap too
  TPlanungVorschau bad;
  // Covers two cases at once: BMP2D stays empty and so counts as not given, while JPG2D holds
  // bytes that are no picture. Both stored previews must survive, and the new scene is still
  // saved.
  bad.JPG2D = B("kein Bild");
  const std::string jpg = Q("select octet_length(JPG2D) from T_PLANUNGEN");
  p.OpenPlanung("p1", "v1");
  EXPECT_EQ(p.PlanungID(), id);
  p.SavePlanung("Planung", B("<scene>2</scene>"), bad);
  t_->CommitRetaining();
  EXPECT_EQ(Row(), "1|p1|v1|Planung|1|16|70|" + jpg);

  TDMPlanungen again(*dm_, t_.get());
  again.OpenPlanung("p1", "v1");
  EXPECT_EQ(again.LoadPlanungStream(stream), 1);
  EXPECT_EQ(stream, B("<scene>2</scene>"));
}

TEST_F(PlanungenTest, OlderCompressedScenesComeDecompressedAndADamagedOneRaises) {
  TMemoryStream plain(std::string("alte Szene"));
  TMemoryStream packed;
  BZCompressStream(&plain, &packed);
  // Written by plain SQL because SavePlanung stores VERSION 1. VERSION 0 marks a compressed scene,
  // once as a valid stream and once as bytes that cannot be decompressed.
  db::TStatement ins(t_.get(),
                     "insert into T_PLANUNGEN (ID, PROJ_ID, VORGANG_ID, MATCHCODE, PLANUNG_BIN, VERSION) values "
                     "(?, 'p1', ?, 'alt', ?, 0)");
  for (auto [id, vorgang, bytes] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"pl-0", "v1", packed.DataString()}, {"pl-x", "vx", "kaputt"}}) {
    ins.Param(0).SetString(id);
    ins.Param(1).SetString(vorgang);
    ins.Param(2).SetBytes(db::TBytes(bytes.begin(), bytes.end()));
    ins.Execute();
  }
  TDMPlanungen p(*dm_, t_.get());
  p.OpenPlanung("p1", "v1");
  TPlanungBytes stream;
  EXPECT_EQ(p.LoadPlanungStream(stream), 0);
  EXPECT_EQ(stream, B("alte Szene"));
  p.OpenPlanung("p1", "vx");
  stream = B("vorher");
  // The buffer may be replaced only after decompression has succeeded, so after the exception it
  // still holds "vorher".
  EXPECT_ANY_THROW(p.LoadPlanungStream(stream));
  EXPECT_EQ(stream, B("vorher"));
}

TEST_F(PlanungenTest, WithoutDocumentTheRecordHasNoDocument) {
  TDMPlanungen p(*dm_, t_.get());
  p.OpenPlanung("p1", "");
  p.SavePlanung("Planung", B("x"));
  t_->CommitRetaining();
  // Searched by project, because an empty document ID is stored as NULL and the default condition
  // on v1 would find nothing. Both previews were left out, hence the two -1.
  EXPECT_EQ(Row("PROJ_ID = 'p1'"), "1|p1|-|Planung|1|1|-1|-1");
}

TEST_F(PlanungenTest, AFailingSaveLeavesTheStoredPlanningAsItWas) {
  {
    TDMPlanungen p(*dm_, t_.get());
    p.OpenPlanung("p1", "v1");
    TPlanungVorschau v;
    v.BMP2D = Bitmap();
    p.SavePlanung("Planung", B("<scene>1</scene>"), v);
    // A full Commit makes the first planning visible to the second connection and ends t_, which
    // is started afresh further down.
    t_->Commit();
  }
  const std::string vorher = Row();
  // another workstation holds the record
  TDMMain dm2;
  dm2.ConnectMandant(tenant_);
  db::TTransaction other(&dm2.IBDatabase1);
  other.Start();
  db::TStatement st(&other, "update T_PLANUNGEN set TITEL = 'x'");
  // The uncommitted update locks the record. It is released only after the save attempt, in this
  // same thread, so the save has to fail at the lock: if it waited, the test would hang. TITEL is
  // not among the columns Row reads.
  st.Execute();

  t_->Start();
  TDMPlanungen p(*dm_, t_.get());
  p.OpenPlanung("p1", "v1");
  TPlanungVorschau v;
  v.BMP2D = B("BMneu");
  EXPECT_ANY_THROW(p.SavePlanung("Neu", B("<scene>neu</scene>"), v));
  other.Rollback();
  t_->Rollback();
  EXPECT_EQ(Row(), vorher);
  TPlanungBytes stream;
  TDMPlanungen again(*dm_, t_.get());
  // t_ was rolled back and not started again, and opening and loading must work nonetheless.
  again.OpenPlanung("p1", "v1");
  EXPECT_EQ(again.LoadPlanungStream(stream), 1);
  EXPECT_EQ(stream, B("<scene>1</scene>"));
}

// The planner as the frame drives it, recording what it was given.
struct TSzene : IPlanungSzene {
  std::vector<std::string> Calls;
  // What the next SaveSceneStream hands out. Loading a scene does not change it, but inserting a
  // block does.
  TPlanungBytes Scene = B("<scene>plan</scene>");
  bool SaveOk = true;
  void SetCadencersEnabled(bool on) override { Calls.push_back(on ? "on" : "off"); }
  bool LoadSceneStream(const TPlanungBytes& s) override {
    Calls.push_back("xml " + std::string(s.begin(), s.end()));
    return true;
  }
  bool LoadqvoSceneStream(const TPlanungBytes& s) override {
    Calls.push_back("qvo " + std::string(s.begin(), s.end()));
    return true;
  }
  void LoadDefaultScene() override { Calls.push_back("default"); }
  bool SaveSceneStream(TPlanungBytes& s, bool textures) override {
    Calls.push_back(textures ? "save+tex" : "save");
    // A failing planner still leaves a fragment in the buffer, as a broken save would. It lets the
    // test show that the returned false counts and the fragment is not stored.
    if (!SaveOk) s = B("<sce");
    else s = Scene;
    return SaveOk;
  }
  TPlanungBytes Get2DBitmap(int, int) override { return Bitmap(); }
  // the loaded scene's graphics, renumbered from 100 when inserted
  bool SaveGrafikenToBlockStream(const std::vector<std::int32_t>& ids, TPlanungBytes& s) override {
    std::string t = "block";
    for (int id : ids) t += " " + std::to_string(id);
    s = B(t);
    Calls.push_back(t);
    return true;
  }
  bool LoadFromBlockStream(const TPlanungBytes& s, std::vector<std::int32_t>& oldIDs,
                           std::vector<std::int32_t>& newIDs) override {
    Calls.push_back("insert " + std::string(s.begin(), s.end()));
    // Skips the five letters of "block" and reads the numbers behind them: "block 3 5" gives the
    // old IDs 3 and 5 and the new IDs 103 and 105. Both lists are filled in step, so equal
    // positions belong together.
    std::istringstream in(std::string(s.begin() + 5, s.end()));
    for (int id; in >> id;) {
      oldIDs.push_back(id);
      newIDs.push_back(100 + id);
    }
    Scene = B("<scene>kopie</scene>");
    return true;
  }
};

TEST_F(PlanungenTest, TheFrameLoadsWhatItSavedAndAFailedSceneStoresNothing) {
  TSzene szene;
  TDMPlanungen p(*dm_, t_.get());
  // nothing to load: no planner, no IDs, no record
  EXPECT_FALSE(LoadStoredPlanung(nullptr, &p, "p1", "v1"));
  EXPECT_FALSE(LoadStoredPlanung(&szene, &p, "p1", ""));
  EXPECT_FALSE(LoadStoredPlanung(&szene, &p, "p1", "v1"));
  // The three calls together reach the planner just once, to switch the cadencers off. No scene is
  // loaded, not even the default one.
  EXPECT_EQ(szene.Calls, (std::vector<std::string>{"off"}));

  // SavePlanungScene is given no IDs: it saves to the record p was last opened for, here p1 and v1
  // from the loading attempt above.
  SavePlanungScene(szene, p, false);
  t_->CommitRetaining();
  EXPECT_EQ(Row(), "1|p1|v1|Planung|1|19|70|" + Q("select octet_length(JPG2D) from T_PLANUNGEN"));
  szene.Calls.clear();
  TDMPlanungen other(*dm_, t_.get());
  EXPECT_TRUE(LoadStoredPlanung(&szene, &other, "p1", "v1"));
  EXPECT_EQ(szene.Calls, (std::vector<std::string>{"off", "xml <scene>plan</scene>"}));

  // the planner fails half way: the stored planning stays
  const std::string vorher = Row();
  szene.SaveOk = false;
  try {
    SavePlanungScene(szene, other, true);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Die Planung konnte nicht gespeichert werden.");
  }
  // Commits on purpose after the failure. A rollback would hide a partial write, whereas now an
  // unchanged row proves that nothing was written.
  t_->CommitRetaining();
  EXPECT_EQ(Row(), vorher);
  TPlanungBytes stream;
  other.OpenPlanung("p1", "v1");
  EXPECT_EQ(other.LoadPlanungStream(stream), 1);
  EXPECT_EQ(stream, B("<scene>plan</scene>"));

  // an older record is read as text scene
  {
    TMemoryStream plain(std::string("alt"));
    TMemoryStream packed;
    BZCompressStream(&plain, &packed);
    db::TStatement up(t_.get(), "update T_PLANUNGEN set VERSION = 0, PLANUNG_BIN = ?");
    up.Param(0).SetBytes(db::TBytes(packed.DataString().begin(), packed.DataString().end()));
    up.Execute();
  }
  szene.Calls.clear();
  EXPECT_TRUE(LoadStoredPlanung(&szene, &other, "p1", "v1"));
  // A VERSION 0 record arrives decompressed and goes to LoadqvoSceneStream, while VERSION 1 goes
  // to LoadSceneStream.
  EXPECT_EQ(szene.Calls, (std::vector<std::string>{"off", "qvo alt"}));
}

TEST_F(PlanungenTest, GraphicsAreCopiedIntoTheTargetsStoredPlanning) {
  TDMPlanungen p(*dm_, t_.get());
  TSzene szene;
  p.OpenPlanung("p1", "v1");
  SavePlanungScene(szene, p, false);
  struct Case {
    const char* Quelle;
    std::vector<std::int32_t> IDs;
    std::vector<std::string> Calls;
    std::vector<std::int32_t> Alte, Neue;
  };
  // The cases build on each other, so their order matters. The first finds no planning for v2,
  // starts from the default scene and saves "kopie". The second therefore loads "kopie" from the
  // target but saves "plan", since TSzene hands out its own Scene, and that is what the third
  // finds.
  const std::vector<Case> cases = {
      {"v1", {3, 5}, {"off", "xml <scene>plan</scene>", "block 3 5", "off", "off", "default", "insert block 3 5",
                      "save"}, {3, 5}, {103, 105}},
      // a source without planning gives no graphics: the caller unbinds the copied lines
      {"ohne", {3}, {"off", "off", "off", "xml <scene>kopie</scene>", "save"}, {}, {}},
      {"v1", {}, {"off", "xml <scene>plan</scene>", "off", "off", "xml <scene>plan</scene>", "save"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Quelle);
    szene.Calls.clear();
    szene.Scene = B("<scene>plan</scene>");
    // Both lists are also results. The 7 is a leftover that must be gone afterwards, and the asked
    // IDs are replaced by those really copied, so a source without planning turns {3} into an
    // empty list.
    std::vector<std::int32_t> ids = c.IDs, neue = {7};
    CopyPlanungGrafiken(szene, p, "p1", c.Quelle, "p1", "v2", ids, neue);
    EXPECT_EQ(szene.Calls, c.Calls);
    EXPECT_EQ(ids, c.Alte);
    EXPECT_EQ(neue, c.Neue);
  }
  t_->CommitRetaining();
  // Three copies into v2 leave a single record, as each later one updates the first.
  EXPECT_EQ(Q("select count(*) from T_PLANUNGEN where VORGANG_ID = 'v2' and VERSION = 1"), "1");
  // no target: nothing written
  std::vector<std::int32_t> ids = {3}, neue;
  EXPECT_THROW(CopyPlanungGrafiken(szene, p, "p1", "v1", "p1", "", ids, neue), std::runtime_error);
  EXPECT_EQ(Q("select count(*) from T_PLANUNGEN"), "2");
}

// The planner answers in the order of its block; the conversion pairs the
// answer with the lines by position, so it must come in the asked order.
TEST(PlanungsReihenfolge, NewIDsComeInTheOrderOfTheAskedOnes) {
  struct Case {
    const char* Warum;
    std::vector<std::int32_t> Gefragt, Alte, Neue, Erwartet;
  };
  // In the second case 5 stands third in the block's list, so its new ID is the third one, 105; 3
  // and 9 give 103 and 109 in the same way. One missing graphic yields a 0 in its place, but if
  // none was copied the result is empty and not a row of zeros.
  const std::vector<Case> cases = {
      {"same order", {3, 5}, {3, 5}, {103, 105}, {103, 105}},
      {"block order differs", {5, 3, 9}, {3, 9, 5}, {103, 109, 105}, {105, 103, 109}},
      {"a graphic not copied gets 0", {3, 4}, {3}, {103}, {103, 0}},
      {"nothing copied: empty, the lines lose their graphics", {3, 4}, {}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NeueGrafikIDsInReihenfolge(c.Gefragt, c.Alte, c.Neue), c.Erwartet) << c.Warum;
}

}  // namespace
}  // namespace kelmoria
