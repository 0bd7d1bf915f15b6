// Profiles filled from real articles of a catalogue behind the server,
// written to the profile file and read back.

#include <gtest/gtest.h>

#include <fstream>

#include <QBuffer>

#include "ArticleCatalogue.h"
#include "ArtivonXProfiles.h"
#include "ArtivonXRootNode.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

using namespace kelmoria::configurator::testing;

// Builds a small catalogue in the KEL database, opens a local connection to it and keeps one
// initialised article whose live properties the tests hand to TProfiles. From there the values
// travel as re-init text, through a profile file, or into a TRootNode that applies them to
// articles it makes. The catalogue has to be written before the connection is made, and the
// article initialised before its values are compared. The tests that build their own root use the
// same database but not the connection held here. The last test needs no server and works on
// hand-written files.
class ProfilesTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    {
      // The writer lives in this block only, so it is destroyed before Connect below is called.
      TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
      w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
      TPropDef farbe;
      farbe.Name = "FARBE";
      // The flag true marks the default: an article without other input starts with WEISS and,
      // below, RUND. The expected texts of the tests rely on this.
      farbe.Values = {Val("WEISS", true, "Weiß"), Val("SCHWARZ", false, "Schwarz")};
      TPropDef fuss;
      fuss.Name = "FUSS";
      fuss.Values = {Val("RUND", true, "Rund"), Val("ECKIG", false, "Eckig")};
      // The first 10 is the key of the class; the {10} of both articles refers to it, so FARB-1
      // and FARB-2 share the two properties.
      w.Class(10, "FARB", ClassXml("FARB", {farbe, fuss}));
      w.Article(10, "FARB-1", 0, {10});
      // FARB-1 at 199.99 euros with a value-list code; FARB-2's price does not read
      auto price = [&](int article, const std::string& value) {
        // The value goes into PVal as it stands, so a text that is no number can be stored too.
        // The row takes the compressed bytes, not the XML text.
        const std::string z = katalia::fixture::CompressedCp1252(
            "<?xml version=\"1.0\"?><XML><PriceI><Var></Var><Typ>S</Typ><Lev>B</Lev><Rul></Rul><PVal>" + value +
            "</PVal><FVal>1</FVal><Cur>EUR</Cur><DFr>01.01.2020</DFr><DTo>31.12.2099</DTo><RID></RID></PriceI></XML>");
        w.Row("PRICE_XML", "SERIES_COUNTER, ARTICLEID_COUNTER, XML", {1, article, db::TBytes(z.begin(), z.end())});
      };
      // The price is keyed by the article's counter, 10 for FARB-1, and carries a decimal comma.
      price(10, "199,99");
      w.Article(11, "FARB-2", 0, {10});
      price(11, "zwölf");
      // The two separators shape the sales number: "-" stands between article number and codes,
      // "." between one value and the next.
      w.Row("CODESCHEME",
            "SCHEMEID, SERIES_COUNTER, SCHEME, VARCODESEP, VALUESEP, VISIBILITY, INVISIBLECHAR, UNSELECTCHAR, CODETRIM",
            {"SCH_FARB", 1, "VALUELIST", "-", ".", "0", "", "", "0"});
      w.Exec("update ARTICLE set SCHEMEID = 'SCH_FARB' where ARTICLEID = 'FARB-1'");
    }
    con_ = Connect(TConType::ctLocal);
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.MANUFACTURER_NAME = "KEL Möbel";
    // The cache is given plain pointers to the connection and the manufacturer record, so both
    // have to outlive it.
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    TOCDCatalogXCFRec rec;
    rec.XCFArticleID = "FARB-1";
    rec.ManufacturerID = "KEL";
    rec.SerieID = "BUERO";
    article_ = std::make_unique<TOCDArticle>(cache_.get(), rec, "", "");
    // Brings the properties to their defaults; the first test expects to find white and round
    // here.
    article_->InitCommercial();
  }
  // Returns the article's own live property, not a copy: SetValue on it changes article_, and the
  // pointer is not to be deleted.
  TOCDArticleProperty* P(const std::string& name) { return article_->ArticleProperties().PropertyByName(name); }

  // Members are destroyed in reverse order: the article goes before the cache it was built on, and
  // the cache before the record and the connection it points to. Keep this order when adding
  // members.
  std::unique_ptr<TComConnection> con_;
  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TOCD_CacheManager> cache_;
  std::unique_ptr<TOCDArticle> article_;
};

TEST_F(ProfilesTest, CopiesOnePerPropertyAndGivesReInitLines) {
  ASSERT_NE(P("FARBE"), nullptr);
  TProfiles profiles;
  std::vector<TOCDArticleProperty*> both = {P("FARBE"), P("FUSS")};
  profiles.AddList(article_.get(), &both, true);
  // An empty manufacturer ID means no filter; with an ID, only the items of that manufacturer are
  // written, and an unknown one gives an empty text.
  EXPECT_EQ(profiles.GetReInit(""), "FARBE=WEISS\nFUSS=RUND\n");
  // the same property again is refreshed, not added
  P("FARBE")->SetValue(TValueSource::pvUser, TOCDValue::Text("SCHWARZ"));
  std::vector<TOCDArticleProperty*> one = {P("FARBE")};
  // With false the list is kept. The profile holds copies, so the new colour reaches it only
  // through this call, and FARBE keeps its place before FUSS.
  profiles.AddList(article_.get(), &one, false);
  EXPECT_EQ(profiles.Count(), 2);
  EXPECT_EQ(profiles.GetReInit("KEL"), "FARBE=SCHWARZ\nFUSS=RUND\n");
  EXPECT_EQ(profiles.GetReInit("MINI"), "");
  EXPECT_EQ(profiles.CountForManufID("KEL"), 2);
  EXPECT_EQ(profiles.CountForManufID("MINI"), 0);
  EXPECT_EQ(profiles.Item(0)->PropertyValueCaption(), "Schwarz");
  EXPECT_EQ(profiles.Item(0)->ManufacturerLong(), article_->Get_ArticleManufacturLong());
  // a source that is no OCD article adds nothing
  profiles.AddList(nullptr, &one, true);
  // The flag true empties the list before adding, even when the source is null, so the two earlier
  // items are gone and the count is 0, not 2.
  EXPECT_EQ(profiles.Count(), 0);
}

TEST_F(ProfilesTest, StoredAndReadBackWithPictureAndFlag) {
  TProfiles profiles;
  std::vector<TOCDArticleProperty*> both = {P("FARBE"), P("FUSS")};
  profiles.AddList(article_.get(), &both, true);
  profiles.UseProfile = true;
  const std::string file = (kelmoria::testing::TempDir() / "defaults.qvom").string();
  ASSERT_TRUE(profiles.SaveToFile(file));
  std::ifstream in(file);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The flag is written as -1 for true, directly after the root element.
  EXPECT_NE(text.find("<XML type=\"Kelmoria ArtivonX user properties\" version=\"1\"><fUseProfile>-1</fUseProfile>"),
            std::string::npos);
  EXPECT_NE(text.find("<OCDProfilItem><fPropertyClassName>FARB</fPropertyClassName>"), std::string::npos);

  TProfiles back;
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_TRUE(back.UseProfile);
  ASSERT_EQ(back.Count(), 2);
  // Equal texts show that names, values and the order of the items survived the file.
  EXPECT_EQ(back.GetReInit(""), profiles.GetReInit(""));
  EXPECT_EQ(back.Item(1)->PropertyValueCaption(), "Rund");
  // loading appends
  ASSERT_TRUE(back.LoadFromFile(file));
  // Two items plus the same two again make 4: unlike AddList, loading does not merge equal
  // properties.
  EXPECT_EQ(back.Count(), 4);
  // A missing file is reported by false, not by an exception, and leaves the items already loaded
  // in place.
  EXPECT_FALSE(back.LoadFromFile(file + ".fehlt"));
  EXPECT_EQ(back.Count(), 4);
}

TEST_F(ProfilesTest, NewArticlesStartFromTheSavedOwnStandardWhileItIsOn) {
  // the dealer's standard: black on square feet, saved as the default file
  P("FARBE")->SetValue(TValueSource::pvUser, TOCDValue::Text("SCHWARZ"));
  P("FUSS")->SetValue(TValueSource::pvUser, TOCDValue::Text("ECKIG"));
  TProfiles standard;
  std::vector<TOCDArticleProperty*> both = {P("FARBE"), P("FUSS")};
  standard.AddList(article_.get(), &both, true);
  const std::string file = (kelmoria::testing::TempDir() / "defaults.qvom").string();
  struct TCase {
    bool use;                 // the "eigenen Standard" toggle
    const char* variant;      // the catalogue record's variant
    const char* farbe;
    const char* fuss;
  };
  const TCase cases[] = {
      {true, "", "SCHWARZ", "ECKIG"},
      {false, "", "WEISS", "RUND"},
      {false, "FARBE=SCHWARZ", "SCHWARZ", "RUND"},
      // the own standard overrides the manufacturer's presets, the record's variant too
      {true, "FARBE=WEISS", "SCHWARZ", "ECKIG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.use ? "on " : "off ") + c.variant);
    standard.UseProfile = c.use;
    // Each round overwrites the same file, so the root below reads the flag of the current case.
    ASSERT_TRUE(standard.SaveToFile(file));
    TCon_Properties p = Props();
    p.Network_Enabled = p.Internet_Enabled = false;
    TRootNode root(p);
    // The profile has to be loaded before the article is made and initialised, because that is
    // when it is applied.
    root.LoadUserProfiles(file);
    std::vector<std::string> rest;
    auto* manuf = dynamic_cast<TOCDManufNode*>(root.FindNodeByNamePath("ROOT;LOC;OCD;KEL;", rest));
    ASSERT_NE(manuf, nullptr);
    TOCDCatalogXCFRec rec;
    rec.XCFArticleID = "FARB-1";
    rec.ManufacturerID = "KEL";
    rec.SerieID = "BUERO";
    rec.XCFVariant_ID = c.variant;
    // The article is built on the cache manager of the root's own node. That is its link to the
    // root's profiles; the fixture's cache_ would not lead there.
    TOCDArticle fresh(manuf->CacheManagerOCD(), rec, "", "");
    fresh.InitCommercial();
    // With the profile off and the variant FARBE=SCHWARZ, the colour comes from the variant and
    // the feet keep their default RUND.
    EXPECT_EQ(fresh.ArticleProperties().PropertyByName("FARBE")->CurrentValue().ToText(), c.farbe);
    EXPECT_EQ(fresh.ArticleProperties().PropertyByName("FUSS")->CurrentValue().ToText(), c.fuss);
    // switching the standard off later leaves a configured article alone
    root.UserProfiles().UseProfile = !c.use;
    // Resetting the status lets InitCommercial run again on an article that already has values.
    // The flipped flag must not change the colour in either direction: black stays black after
    // switching off, white stays white after switching on.
    fresh.SetArticleInitStatus(false);
    fresh.InitCommercial();
    EXPECT_EQ(fresh.ArticleProperties().PropertyByName("FARBE")->CurrentValue().ToText(), c.farbe);
  }
}

TEST_F(ProfilesTest, HostServicesOnTheArticleOfAStoredLineWithTheCopyProfile) {
  TProfiles copy;
  P("FUSS")->SetValue(TValueSource::pvUser, TOCDValue::Text("ECKIG"));
  std::vector<TOCDArticleProperty*> one = {P("FUSS")};
  // The copy profile holds the feet only, so the colour in the result below must come from the
  // stored line.
  copy.AddList(article_.get(), &one, true);

  TCon_Properties p = Props();
  p.Network_Enabled = p.Internet_Enabled = false;
  TRootNode root(p);
  EXPECT_EQ(root.vqvox_ArticleCount(), 0);
  // Without a current article the call returns an empty record instead of failing.
  EXPECT_EQ(root.vqvox_ArticleBasics(0).ArticleNumberBasic, "");
  root.Profiles().SetItems(copy.CopyItems());
  // The first argument true asks for the copy profile on top of the stored line; 1 means the
  // article was made.
  EXPECT_EQ(root.vqvox_ArticleEdit(true, "KEL", "BUERO", "FARB-1", "ROOT;LOC;OCD;KEL;FARBE=SCHWARZ"), 1);
  TArticleBasics b = root.vqvox_ArticleBasics(0);
  EXPECT_EQ(b.ArticleNumberBasic, "FARB-1");
  EXPECT_EQ(b.ArticleManufacturID, "KEL");
  EXPECT_EQ(b.ArticleTyp, "OCD21");
  // the stored line and then the copy profile
  EXPECT_EQ(b.ArticleReinit, "ROOT;LOC;OCD;KEL;FARB.FARBE=\"SCHWARZ\";FARB.FUSS=\"ECKIG\";");
  // One article is current, so index 1 is out of range and gives an empty record too.
  EXPECT_EQ(root.vqvox_ArticleBasics(1).ArticleNumberBasic, "");
  EXPECT_EQ(root.vqvox_ArticleCount(), 1);
}

TEST_F(ProfilesTest, BasicsCarrySalesNumberAndPriceAndTheGraphicIsCompleted) {
  TCon_Properties p = Props();
  p.Network_Enabled = p.Internet_Enabled = false;
  TRootNode root(p);
  const std::string graphic = "<G><odbgsI><OSe>BUERO</OSe><ONa>TISCH</ONa><OFt>EGM</OFt></odbgsI></G>";
  std::string xml = graphic;
  root.vqvox_ArticleOCDGraphicXML(0, xml);  // no current article: the host's text stays
  EXPECT_EQ(xml, graphic);

  ASSERT_EQ(root.vqvox_ArticleEdit(false, "KEL", "BUERO", "FARB-1", "ROOT;LOC;OCD;KEL;FARBE=SCHWARZ"), 1);
  TArticleBasics b = root.vqvox_ArticleBasics(0);
  // the values at their code width of 10
  EXPECT_EQ(b.ArticleNumberSales, "FARB-1-SCHWARZ   .RUND      ");
  EXPECT_EQ(b.ArticleCurrency, "EUR");
  EXPECT_EQ(b.ArticlePriceType, "GS");
  // 199.99 through the server's price profile (x 1.5, up to 5, less 0.10): 299.90
  EXPECT_EQ(b.ArticlePriceSales, 2999000);
  EXPECT_EQ(root.vqvox_ArticleBasics(1).ArticlePriceSales, 0);
  // An index out of range leaves the text as it was, just as a missing article does.
  root.vqvox_ArticleOCDGraphicXML(1, xml);
  EXPECT_EQ(xml, graphic);
  root.vqvox_ArticleOCDGraphicXML(0, xml);
  // With the current article's index the text is changed in place, and the geometry is added as
  // hex digits in an element of its own.
  EXPECT_NE(xml.find("<OGB>45474D0102</OGB>"), std::string::npos) << xml;

  // a price that does not read is an error, never a price of 0
  root.vqvox_ArticleEdit(false, "KEL", "BUERO", "FARB-2", "ROOT;LOC;OCD;KEL;");
  // Selecting the article does not throw; the error comes when the basics, and with them the
  // price, are read.
  EXPECT_THROW(root.vqvox_ArticleBasics(0), EOCDArticleError);
}

TEST(Profiles, FileVariantsAndManufacturerGroups) {
  const auto dir = kelmoria::testing::TempDir();
  // written by another installation: Latin-1 prolog, flag as a word, an
  // unknown element, a picture of 2 x 1 pixels
  QImage pic(2, 1, QImage::Format_RGB32);
  // Two different colours, so that swapped or lost pixels would show.
  pic.setPixel(0, 0, 0xff102030);
  pic.setPixel(1, 0, 0xff405060);
  QByteArray bmp;
  {
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    pic.save(&b, "BMP");
  }
  std::string hex = bmp.toHex().toUpper().toStdString();
  // The umlauts are single Latin-1 bytes, as the prolog says. The literal is split before the "e"
  // because a hex escape would otherwise take it in as a further digit.
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><XML><fUseProfile>True</fUseProfile>"
                             "<Sonst/><ProfileItems>"
                             "<OCDProfilItem><fManufID>B</fManufID><fPropertyName>P1</fPropertyName>"
                             "<fPropertyValue>1</fPropertyValue><fPropertyCaption>Gr\xF6\xDF" "e</fPropertyCaption>"
                             "<fPropertyValueBitmap>" + hex + "</fPropertyValueBitmap></OCDProfilItem>"
                             "<OCDProfilItem><fManufID>A</fManufID><fPropertyName>P2</fPropertyName>"
                             "<fPropertyValue>2</fPropertyValue></OCDProfilItem>"
                             "<OCDProfilItem><fManufID>B</fManufID><fPropertyName>P3</fPropertyName>"
                             "<fPropertyValue>3</fPropertyValue></OCDProfilItem>"
                             "<Anders/></ProfileItems></XML>";
  // Binary mode writes the bytes unchanged.
  std::ofstream((dir / "alt.qvom").string(), std::ios::binary) << latin1;
  TProfiles p;
  ASSERT_TRUE(p.LoadFromFile((dir / "alt.qvom").string()));
  EXPECT_TRUE(p.UseProfile);
  // Three items: the unknown elements beside and inside the item list are skipped without an
  // error.
  ASSERT_EQ(p.Count(), 3);
  // The caption arrives as UTF-8, converted from the encoding named in the prolog.
  EXPECT_EQ(p.Item(0)->PropertyCaption(), "Größe");
  EXPECT_EQ(p.Item(0)->PropertyValueBitmap().pixel(1, 0), 0xff405060u);
  // the picture survives a save and load byte for byte
  ASSERT_TRUE(p.SaveToFile((dir / "neu.qvom").string()));
  TProfiles q;
  ASSERT_TRUE(q.LoadFromFile((dir / "neu.qvom").string()));
  EXPECT_EQ(q.Item(0)->PropertyValueBitmap(), p.Item(0)->PropertyValueBitmap());

  // One item stands for each manufacturer, in the order of first appearance. The items are B, A,
  // B, so the first stands for B and counts 2.
  auto reps = p.ManufacturerList();
  ASSERT_EQ(reps.size(), 2u);
  EXPECT_EQ(p.ManufacturerItemsCount(reps[0]), 2);
  // the representative goes, the manufacturer stays through its other item
  p.DeleteItem(reps[0]);
  // The list is fetched anew, because reps still holds the deleted item. P2 of A now comes first
  // and P3 of B second.
  EXPECT_EQ(p.ManufacturerList().front()->PropertyName(), "P2");
  EXPECT_EQ(p.CountForManufID("B"), 1);
  p.DeleteManufacturerItems(p.ManufacturerList()[1]);
  EXPECT_EQ(p.GetReInit(""), "P2=2\n");
  // the dialog's undo: copies put back after deleting everything
  auto copies = p.CopyItems();
  p.DeleteAll();
  p.SetItems(std::move(copies));
  EXPECT_EQ(p.GetReInit(""), "P2=2\n");

  // bad files: no XML raises; a folder cannot be written
  std::ofstream((dir / "kaputt.qvom").string()) << "<XML><ProfileItems>";
  // The elements are never closed. Unlike a missing file, which gives false, an unreadable one
  // throws.
  EXPECT_THROW(p.LoadFromFile((dir / "kaputt.qvom").string()), std::runtime_error);
  EXPECT_THROW(p.SaveToFile(dir.string()), std::runtime_error);
  // for the root the missing default file means: use the profile
  std::ofstream((dir / "flag.qvom").string()) << "<XML><fUseProfile>ja</fUseProfile></XML>";
  ASSERT_TRUE(p.LoadFromFile((dir / "flag.qvom").string()));
  // The words read as true are few: "True" and -1 are, "ja" is not. The file has no item list and
  // still loads.
  EXPECT_FALSE(p.UseProfile);
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
