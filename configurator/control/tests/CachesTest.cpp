// The definition and manufacturer caches against the real server behind
// a counting socket session: what is asked once, what is asked again, and
// that nothing is kept that no server answer gave.
#include "Database.h"
#include "OCDCacheManager.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

namespace dispid = katalia::dispid;

class CachesTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    // the configurator reads the series version as a whole number
    Exec("update SERIES set SVERSION = SERIES_COUNTER");
    manufacturer_.ManufacturerID = "KEL";
    con_ = Connect(TConType::ctSocket);
    ASSERT_TRUE(con_->Connected());
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
  }
  void Exec(const std::string& sql) {
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "kel.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate(sql);
  }
  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
};

TEST_F(CachesTest, SeriesAreAskedForOnceAndUnknownOnesAgain) {
  EXPECT_EQ(cache_->GetSerieRec("BUERO").SerieID, "BUERO");
  EXPECT_EQ(cache_->GetSerieRec("buero").SerieID, "BUERO");
  EXPECT_EQ(cache_->GetVersionRec("BUERO").DBVersion_qvo, 29);
  EXPECT_EQ(log_.Count(dispid::ocdGetSerie), 1);
  EXPECT_EQ(cache_->GetSerieRec("FEHLT").SerieID, "");
  EXPECT_EQ(cache_->GetSerieRec("FEHLT").SerieID, "");
  EXPECT_EQ(log_.Count(dispid::ocdGetSerie), 3);
}

// Catalogues keep the series version as text; once that refused the whole
// series (and with it every folder and article of the tree).
TEST_F(CachesTest, ASeriesWithAVersionTextIsReadAndKept) {
  Exec("update SERIES set SVERSION = '2.5b' where SERIESID = 'LAGER'");
  EXPECT_EQ(cache_->GetSerieRec("LAGER").SerieID, "LAGER");
  EXPECT_EQ(cache_->GetSerieRec("LAGER").SVersion, 2);
  EXPECT_EQ(log_.Count(dispid::ocdGetSerie), 1);
}

TEST_F(CachesTest, PropertyClassesShareTheirRelationObjects) {
  TOCD_PropertyClass* tisch = cache_->GetProperyClass("BUERO", "1");
  ASSERT_NE(tisch, nullptr);
  EXPECT_EQ(cache_->GetProperyClass("BUERO", "1"), tisch);
  EXPECT_EQ(log_.Count(dispid::ocdGetArticleProperties), 1);
  EXPECT_EQ(tisch->PCName(), "TISCH");
  ASSERT_EQ(tisch->PropertyCount(), 2);
  TOCD_Property* breite = tisch->GetPropertyByName("BREITE");
  ASSERT_NE(breite, nullptr);
  // "1,5" in a numeric property is dropped; the others keep their order
  ASSERT_EQ(breite->GetPropertyValueCount(), 4);
  EXPECT_EQ(breite->GetPropertyValueAtIndex(3)->GetEqualValue(), "180");
  EXPECT_TRUE(breite->PRObligatory());
  EXPECT_EQ(breite->GetFirstTextLine(), "BREITE");
  EXPECT_EQ(tisch->GetPropertyByName("breite"), nullptr);

  TOCD_PropertyClass* farbe = cache_->GetProperyClass("BUERO", "2");
  ASSERT_NE(farbe, nullptr);
  // EICHE expired in 2020
  EXPECT_EQ(farbe->GetPropertyByName("FARBE")->GetPropertyValueCount(), 5);
  EXPECT_TRUE(farbe->GetPropertyByName("GRAVUR")->PRAddValues());

  // the class's "ReOb" 2 and the article's relation object 2 are one object
  TOCD_RelObjectClass* embedded = tisch->PCRelOb();
  ASSERT_NE(embedded, nullptr);
  TOCD_RelObjectClass* fetched = cache_->GetRelationObjectClass("BUERO", 2);
  EXPECT_EQ(fetched, embedded);
  EXPECT_EQ(log_.Count(dispid::ocdGetArticleRelationObj), 0);
  TOCD_RelObjectClass* five = cache_->GetRelationObjectClass("BUERO", 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(cache_->GetRelationObjectClass("buero", 5), five);
  EXPECT_EQ(log_.Count(dispid::ocdGetArticleRelationObj), 1);
  ASSERT_EQ(five->RelObjectCount(), 1);
  EXPECT_EQ(five->GetRelObjectByIndex(0)->Typ(), "5");
  EXPECT_EQ(five->AllCodes()[1], "5,C,TAB_FARBE");
  EXPECT_EQ(cache_->GetRelationObjectClass("BUERO", 0), nullptr);

  // unknown ids are asked again
  EXPECT_EQ(cache_->GetProperyClass("BUERO", "99"), nullptr);
  EXPECT_EQ(cache_->GetProperyClass("BUERO", "99"), nullptr);
  EXPECT_EQ(log_.Count(dispid::ocdGetArticleProperties), 4);
}

TEST_F(CachesTest, RoundingsUpMessagesAndProgramInformation) {
  auto rules = cache_->GetRounding("BUERO", "R1");
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->Count(), 2);
  EXPECT_EQ(rules->getItem(0)->Typ(), "UP");
  EXPECT_EQ(rules->getItem(1)->AddAfter(), Currency::FromString("-0.05"));
  rules = cache_->GetRounding("BUERO", "R1");
  EXPECT_EQ(log_.Count(dispid::ocdGetRounding), 1);
  EXPECT_EQ(cache_->GetRounding("FEHLT", "R1"), nullptr);

  EXPECT_EQ(cache_->GetUserMessage("BUERO", "gravur_hinweis", "DE"),
            "Die Gravur verlängert die Lieferzeit.\nBitte prüfen.");
  EXPECT_EQ(cache_->GetUserMessage("BUERO", "GRAVUR_HINWEIS", "DE"),
            "Die Gravur verlängert die Lieferzeit.\nBitte prüfen.");
  EXPECT_EQ(log_.Count(dispid::ocdGetUserMessage), 1);
  EXPECT_EQ(cache_->GetUserMessage("BUERO", "GRAVUR_HINWEIS", "de"), "");
  EXPECT_EQ(cache_->GetUserMessage("BUERO", "GRAVUR_HINWEIS", "de"), "");
  EXPECT_EQ(log_.Count(dispid::ocdGetUserMessage), 3);

  EXPECT_EQ(cache_->GetODBPropValuePrefix("BUERO"), "P_");
  EXPECT_EQ(cache_->GetODBPropInfoPicPrefix("BUERO", "BASE_COLOR"), "A");
  EXPECT_EQ(cache_->GetODBPropInfoPicPrefix("BUERO", "FRAME"), "B");
  EXPECT_EQ(log_.Count(dispid::odbProgInfo), 1);
  EXPECT_EQ(cache_->GetODBPropValuePrefix("LAGER"), "S");
}

TEST_F(CachesTest, FunctionsAndDocumentsOfASeries) {
  EXPECT_EQ(cache_->GetODBFunction("KEL", "BUERO", "myfunc"), "return 1;");
  EXPECT_EQ(cache_->GetODBFunction("KEL", "BUERO", "BREITE"), "$B");
  EXPECT_EQ(cache_->GetODBFunction("KEL", "BUERO", "fehlt"), "");
  EXPECT_EQ(log_.Count(dispid::odbFuncs), 1);
  ASSERT_NE(cache_->GetODBFunctionsXML("KEL", "BUERO"), nullptr);
  // Foo and FOO in one document: the second fails the load
  EXPECT_THROW(cache_->GetODBFunction("KEL", "LAGER", "foo"), std::runtime_error);
  EXPECT_EQ(cache_->GetODBFunction("KEL", "LAGER", "foo"), "1");
  EXPECT_EQ(log_.Count(dispid::odbFuncs), 2);

  std::string d2, d3;
  cache_->GetODB2D3D("KEL", "BUERO", "tisch", d2, d3);
  EXPECT_EQ(d2, "");  // the server compares with the name as given
  cache_->GetODB2D3D("KEL", "BUERO", "TISCH", d2, d3);
  EXPECT_EQ(d2, "");  // abc and ABC are one entry
  EXPECT_EQ(log_.Count(dispid::odbGet2D), 1);
  EXPECT_EQ(log_.Count(dispid::odbGet3D), 1);
}

TEST_F(CachesTest, PreviewTextures) {
  const QImage* jpeg = cache_->GetODBPreviewTexture("KEL", "eiche");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->size(), QSize(50, 25));
  EXPECT_EQ(cache_->GetODBPreviewTexture("KEL", "EICHE"), jpeg);
  const QImage* png = cache_->GetODBPreviewTexture("KEL", "BUCHE");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->size(), QSize(2, 2));
  EXPECT_EQ(log_.Count(dispid::odbPreviewTexture), 2);
  // no picture on the server: one call however often asked
  EXPECT_EQ(cache_->GetODBPreviewTexture("KEL", "OHNE"), nullptr);
  EXPECT_EQ(cache_->GetODBPreviewTexture("KEL", "ohne"), nullptr);
  EXPECT_EQ(log_.Count(dispid::odbPreviewTexture), 3);
  // another picture type: none, asked again
  EXPECT_EQ(cache_->GetODBPreviewTexture("KEL", "BMP"), nullptr);
  EXPECT_EQ(cache_->GetODBPreviewTexture("KEL", "BMP"), nullptr);
  EXPECT_EQ(log_.Count(dispid::odbPreviewTexture), 5);
  EXPECT_THROW(cache_->GetODBPreviewTexture("KEL", "KAPUTT"), std::runtime_error);
}

TEST_F(CachesTest, ExternalTableResults) {
  std::vector<std::string> out;
  EXPECT_FALSE(cache_->GetExternalTableCacheValue("BUERO", "T", "C", {"A=1", "B=2"}, {"C"}, out));
  cache_->SetExternalTableCacheValue("BUERO", "T", "C", {"A=1", "B=2"}, {"C"}, {"x", "z"});
  cache_->SetExternalTableCacheValue("BUERO", "T", "C", {"B=2", "A=1"}, {"C"}, {"y"});
  EXPECT_TRUE(cache_->GetExternalTableCacheValue("BUERO", "T", "C", {"A=1", "B=2"}, {"C"}, out));
  EXPECT_EQ(out, (std::vector<std::string>{"x", "z"}));
  EXPECT_TRUE(cache_->GetExternalTableCacheValue("BUERO", "T", "C", {"B=2", "A=1"}, {"C"}, out));
  EXPECT_EQ(out, (std::vector<std::string>{"y"}));
  cache_->SetExternalTableCacheValue("BUERO", "T", "C", {"A=1", "B=2"}, {"C"}, {});
  EXPECT_TRUE(cache_->GetExternalTableCacheValue("BUERO", "T", "C", {"A=1", "B=2"}, {"C"}, out));
  EXPECT_TRUE(out.empty());  // the last match wins
}

// Without a connection nothing is kept: once the link is back, the same
// questions reach the server and get their answers.
TEST_F(CachesTest, NothingIsKeptWithoutAServerAnswer) {
  localFails_ = true;
  TComConnection down(TConInterf::ciOCD, TConType::ctLocal, Props());
  ASSERT_FALSE(down.Connected());
  TOCD_CacheManager cache(&down, &manufacturer_);
  EXPECT_EQ(cache.GetSerieRec("BUERO").SerieID, "");
  EXPECT_EQ(cache.GetProperyClass("BUERO", "1"), nullptr);
  EXPECT_EQ(cache.GetRelationObjectClass("BUERO", 5), nullptr);
  EXPECT_EQ(cache.GetODBPreviewTexture("KEL", "OHNE"), nullptr);
  localFails_ = false;
  ASSERT_TRUE(down.Reconnect());
  EXPECT_EQ(cache.GetSerieRec("BUERO").SerieID, "BUERO");
  EXPECT_NE(cache.GetProperyClass("BUERO", "1"), nullptr);
  EXPECT_NE(cache.GetRelationObjectClass("BUERO", 5), nullptr);
  EXPECT_NE(cache.GetODBPreviewTexture("KEL", "EICHE"), nullptr);

  // the series is known now; its graphic data were never asked while down
  TOCD_Serie* serie = cache.SeriePool().GetSerie("BUERO");
  ASSERT_NE(serie, nullptr);
  EXPECT_EQ(serie->GetODBFunction("KEL", "MYFUNC"), "return 1;");
}

TEST_F(CachesTest, AFailedCallIsRepeatedOnceAndThenCached) {
  log_.FailOnce = {dispid::ocdGetSerie};
  EXPECT_EQ(cache_->GetSerieRec("BUERO").SerieID, "BUERO");
  EXPECT_EQ(log_.Count(dispid::ocdGetSerie), 2);
  EXPECT_EQ(cache_->GetSerieRec("BUERO").SerieID, "BUERO");
  EXPECT_EQ(log_.Count(dispid::ocdGetSerie), 2);
  // the rounding cache has its own reconnect, also once
  log_.FailOnce = {dispid::ocdGetRounding};
  auto rules = cache_->GetRounding("BUERO", "R2");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->Count(), 1);
  EXPECT_EQ(log_.Count(dispid::ocdGetRounding), 2);
}

TEST_F(CachesTest, ServerErrorsNameTheMethodAndKeepNothing) {
  // relation object 99 of LAGER holds no bzip2
  for (int round = 0; round < 2; ++round) {
    try {
      cache_->GetRelationObjectClass("LAGER", 99);
      FAIL() << "a damaged column gave a class";
    } catch (const EOCDCallError& e) {
      EXPECT_NE(std::string(e.what()).find("ocdGetArticleRelationObj"), std::string::npos) << e.what();
    }
  }
  // each attempt: the call, one reconnect, the repeated call
  EXPECT_EQ(log_.Count(dispid::ocdGetArticleRelationObj), 4);
  EXPECT_TRUE(con_->Connected());
}

}  // namespace
}  // namespace kelmoria::configurator::testing

namespace kelmoria::configurator::testing {
namespace {

// A server whose answers have the right form but contents that are not.
class TBadContentSession final : public rpc::IRpcSession {
 public:
  explicit TBadContentSession(int& calls) : calls_(calls) {}
  rpc::TRpcAnswer Call(rpc::TRpcRequest& r) override {
    ++calls_;
    rpc::TRpcAnswer a{0, "", r.Args};
    std::string bad = r.DispId == dispid::ocdGetSerie ? "\"kein\";\"Serienformat\"" : "<XML><ProClI>";
    if (!a.Args.empty()) a.Args.back() = bad;
    return a;
  }

 private:
  int& calls_;
};

TEST_F(CachesTest, MalformedAnswersFailNamingTheMethodAndAreNotKept) {
  int calls = 0;
  rpc::TRpcServerOptions o;
  o.Port = 0;
  rpc::TRpcTcpServer bad([&] { return std::make_unique<TBadContentSession>(calls); }, o);
  bad.Start();
  TCon_Properties p = Props();
  p.Network_Port = bad.Port();
  TComConnection con(TConInterf::ciOCD, TConType::ctSocket, p);
  ASSERT_TRUE(con.Connected());
  TOCD_CacheManager cache(&con, &manufacturer_);
  for (int round = 0; round < 2; ++round) {
    try {
      cache.GetProperyClass("BUERO", "1");
      ADD_FAILURE() << "malformed XML taken";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("ocdGetArticleProperties"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(calls, 2);  // asked again: nothing was kept
  EXPECT_EQ(cache.PropertyClassPool().Count(), 0u);
  try {
    cache.GetUserMessage("BUERO", "X", "DE");
    ADD_FAILURE() << "a series line of another form taken";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("ocdGetSerie"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(con.Connected());
  bad.Stop();
}

}  // namespace
}  // namespace kelmoria::configurator::testing
