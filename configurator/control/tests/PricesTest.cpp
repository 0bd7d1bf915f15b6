// Prices of configured articles (base price, surcharges and discounts by
// variant condition, roundings, the price profile), table look-ups of the
// relations and the article code scheme, against the real catalogue server.
#include "ArticleCatalogue.h"
#include "OCDArticle.h"
#include "OCDInterpreter.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

std::string PriceRow(const std::string& var, const std::string& typ, const std::string& lev, const std::string& value,
                     const std::string& fix, const std::string& cur = "EUR", const std::string& from = "01.01.2020",
                     const std::string& rule = "", const std::string& rid = "") {
  return "<PriceI><Var>" + var + "</Var><Typ>" + typ + "</Typ><Lev>" + lev + "</Lev><Rul>" + rule + "</Rul><PVal>" +
         value + "</PVal><FVal>" + fix + "</FVal><Cur>" + cur + "</Cur><DFr>" + from + "</DFr><DTo>31.12.2099</DTo><RID>" +
         rid + "</RID></PriceI>";
}

std::string Prices(const std::vector<std::string>& rows) {
  std::string x = "<?xml version=\"1.0\"?><XML>";
  for (const auto& r : rows) x += r;
  return x + "</XML>";
}

// PREIS-700: a base price, a model surcharge (MOD_B), a colour surcharge
// with pricing factor 2 (ROT), a percentage surcharge rounded by R1, a
// series surcharge on a condition the article always sets (GRUND) and two
// discounts of model C; a purchase price under the sales base price's key.
// MOD_B is set at two levels (by the value and by the article). Green is
// in no line of the table TAB_PREIS.
void WritePriceCatalogue(TCatalogueWriter& w) {
  TPropDef modell = Prop("MODELL", "C",
                         {Val("A", true), Val("B", false, {{"3", "P", "P_MOD_B", "$varcond = 'MOD_B'"}}, 61),
                          Val("C", false, {{"3", "P", "P_MOD_C", "$varcond = 'MOD_C'"}}, 62)});
  TPropDef farbe = Prop(
      "FARBE", "C",
      {Val("WEISS", true), Val("ROT", false, {{"3", "P", "P_ROT", "$varcond = 'ROT', $set_pricing_factor('ROT', 2)"}}, 63),
       Val("GRUEN")});
  TPropDef breite = Prop("BREITE", "N", {Val("800", true), Val("1200")});
  w.Class(60, "PREIS", ClassXml("PREIS", {modell, farbe, breite}));
  w.Relations(64, {{"3", "P", "P_GRUND", "$varcond = 'GRUND'"},
                   {"3", "P", "P_MOD_B_ARTIKEL", "$varcond = 'MOD_B' if MODELL = 'B'"},
                   {"3", "C", "T_BREITE", "table TAB_PREIS(FARBE = FARBE, BREITE = $self.BREITE)"}});
  w.Article(60, "PREIS-700", 64, {60});
  auto price = [&](int article, const std::string& xml) {
    const std::string z = katalia::fixture::CompressedCp1252(xml);
    w.Row("PRICE_XML", "SERIES_COUNTER, ARTICLEID_COUNTER, XML",
          {1, article ? db::TValue(article) : db::TValue{}, db::TBytes(z.begin(), z.end())});
  };
  price(60, Prices({PriceRow("", "S", "B", "200,00", "1"), PriceRow("", "P", "B", "120,00", "1"),
                    PriceRow("", "S", "B", "300,00", "1", "USD"), PriceRow("MOD_B", "S", "B", "50,00", "1"),
                    PriceRow("ROT", "S", "X", "10,00", "1"),
                    PriceRow("", "S", "X", "8,52", "0", "EUR", "01.01.2020", "", "R1"),
                    PriceRow("MOD_C", "S", "D", "10", "0", "EUR", "01.01.2020", "1"),
                    PriceRow("MOD_C", "GS", "D", "5", "0", "EUR", "01.01.2020", "2"),
                    // not valid yet: dropped while loading
                    "<PriceI><Typ>S</Typ><Lev>X</Lev><PVal>1000,00</PVal><FVal>1</FVal><Cur>EUR</Cur>"
                    "<DFr>01.01.2090</DFr><DTo>31.12.2099</DTo></PriceI>"}));
  // the series list: a base price the article's hides, and one key valid from two dates
  w.Exec("delete from PRICE_XML where ARTICLEID_COUNTER is null");
  price(0, Prices({PriceRow("", "S", "B", "999,00", "1"), PriceRow("GRUND", "S", "X", "5,00", "1", "EUR", "01.01.2021"),
                   PriceRow("GRUND", "S", "X", "7,00", "1", "EUR", "01.01.2022"),
                   PriceRow("GRUND", "S", "X", "6,00", "1", "EUR", "01.01.2020")}));

  // PREIS-710: purchase prices only; PREIS-72x: rows that do not read
  w.Article(61, "PREIS-710", 0, {60});
  price(61, Prices({PriceRow("", "P", "B", "80,00", "1", "CHF")}));
  w.Article(62, "PREIS-720", 0, {60});
  price(62, Prices({PriceRow("", "S", "B", "80,00", "1"), PriceRow("V", "S", "X", "8,00", "1", "EURO")}));
  w.Article(63, "PREIS-721", 0, {60});
  price(63, Prices({PriceRow("", "S", "B", "zwölf", "1")}));

  const char* vcCols = "SERIES_COUNTER, TABLENAME, LINENR, PROPERTYNAME, PROPERTYVALUE";
  int line = 1;
  for (auto [f, b, p] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"WEISS", "800", "P1"}, {"WEISS", "1200", "P2"}, {"ROT", "800", "P3"}, {"ROT", "800", "P3"}}) {
    w.Row("VALUECOMBINATION", vcCols, {1, "tab_preis_tbl.csv", line, "FARBE", f});
    w.Row("VALUECOMBINATION", vcCols, {1, "tab_preis_tbl.csv", line, "BREITE", b});
    w.Row("VALUECOMBINATION", vcCols, {1, "tab_preis_tbl.csv", line, "PREIS", p});
    ++line;
  }

  // 4711: value codes A (2 wide), B (1 wide) and RD (2 wide)
  w.Class(70, "CODE",
          ClassXml("CODE", {Prop("K1", "C", {Val("A", true), Val("AB")}, 2), Prop("K2", "C", {Val("B", true), Val("C")}, 1),
                            Prop("COLOR", "C", {Val("RD", true), Val("BL")}, 2)}));
  w.Article(70, "4711", 0, {70});
  w.Row("CODESCHEME",
        "SCHEMEID, SERIES_COUNTER, SCHEME, VARCODESEP, VALUESEP, VISIBILITY, INVISIBLECHAR, UNSELECTCHAR, CODETRIM",
        {"SCH_4711", 1, "VALUELIST", "-", ".", "0", "", "", "0"});
  w.Exec("update ARTICLE set SCHEMEID = 'SCH_4711' where ARTICLEID = '4711'");
  // 4712: the same classes under a free scheme, chosen by a coded variant
  w.Article(71, "4712", 0, {70});
  w.Row("CODESCHEME",
        "SCHEMEID, SERIES_COUNTER, SCHEME, VARCODESEP, VALUESEP, VISIBILITY, INVISIBLECHAR, UNSELECTCHAR, CODETRIM",
        {"SCH_FREI", 1, "\"@,@,@,@,/,COLOR\"", "", "", "", "", "", "True"});
  w.Exec("update ARTICLE set SCHEMEID = 'SCH_FREI' where ARTICLEID = '4712'");
}

class PricesTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    {
      TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
      w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
      // the manufacturer's price profile stays off unless a test wants it
      w.Exec("update MANUFACTURER set PPR_REGION = ''");
      WritePriceCatalogue(w);
    }
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
  }
  TOCDArticle& Article(const std::string& id, TConType type = TConType::ctLocal, const std::string& variant = {}) {
    article_.reset();
    cache_.reset();
    con_ = Connect(type);
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    article_ = std::make_unique<TOCDArticle>(cache_.get(), BueroRecord(id, variant), "", "");
    article_->InitConfiguration(nullptr);
    return *article_;
  }
  void Choose(const std::string& property, const std::string& value) {
    TOCDArticleProperty* p = article_->ArticleProperties().PropertyByName(property);
    ASSERT_NE(p, nullptr) << property;
    p->SetValue(TValueSource::pvUser, TOCDValue::Text(value));
    article_->SetArticleInitStatus(false);
  }
  static Currency C(const char* text) { return Currency::FromString(text); }

  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
  std::unique_ptr<TOCDArticle> article_;
};

TEST_F(PricesTest, PriceItemsLoadWithTheirKeys) {
  TOCDArticlePrices& prices = Article("PREIS-700").ARPrices();
  // own: 8 valid rows, the purchase price under its own key; series: the
  // hidden base price is dropped, GRUND keeps the latest from-date
  ASSERT_EQ(prices.PriceItemsCount(), 9);
  const int sales = prices.PriceItemByKey("", "S", "B", "EUR");
  const int purchase = prices.PriceItemByKey("", "P", "B", "EUR");
  ASSERT_GE(sales, 0);
  ASSERT_GE(purchase, 0);
  EXPECT_EQ(prices.PriceItemAtIndex(sales).PIPricevalue(), C("200"));
  EXPECT_FALSE(prices.PriceItemAtIndex(sales).IsSeriesPrice());
  EXPECT_EQ(prices.PriceItemAtIndex(purchase).PIPricevalue(), C("120"));
  const TOCDArticlePriceItem& grund = prices.PriceItemAtIndex(prices.PriceItemByKey("GRUND", "S", "X", "EUR"));
  EXPECT_TRUE(grund.IsSeriesPrice());
  EXPECT_EQ(grund.PIPricevalue(), C("7"));
  EXPECT_EQ(grund.PIDateFrom(), TDateTime(2022, 1, 1));
  EXPECT_EQ(prices.PriceItemByKey("", "S", "X", "EUR") >= 0, true);
}

TEST_F(PricesTest, ConfigurationsGiveExactPrices) {
  struct TCase {
    std::vector<std::pair<std::string, std::string>> choices;
    const char* basis;
    const char* extra;
    const char* discount;
    const char* price;
    const char* text;
  };
  const TCase cases[] = {
      // 200; 8.52 % of 200 = 17.04, rounded up to 17.50; GRUND 7
      {{}, "200", "24.5", "0", "224.5", "224,50 EUR (Liste)"},
      // 200 + 50 once per level; 8.52 % of 300 = 25.56 -> 26; ROT 10 x 2; GRUND 7
      {{{"MODELL", "B"}, {"FARBE", "ROT"}}, "300", "53", "0", "353", "353,00 EUR (Liste)"},
      // rule 1: 10 % of 200; rule 2: 5 % of 204.50 = 10.225 -> 10.23
      {{{"MODELL", "C"}}, "200", "24.5", "-30.23", "194.27", "194,27 EUR (Liste)"},
  };
  for (const auto& c : cases) {
    TOCDArticle& a = Article("PREIS-700");
    for (const auto& [p, v] : c.choices) Choose(p, v);
    const std::string label = c.text;
    EXPECT_EQ(a.Get_SalesPriceText(), c.text);
    TOCDArticlePrices& prices = a.ARPrices();
    EXPECT_EQ(prices.GetPriceValue(), C(c.price)) << label;
    EXPECT_EQ(prices.GetDebugPriceBasis(), C(c.basis)) << label;
    EXPECT_EQ(prices.GetDebugPriceExtra(), C(c.extra)) << label;
    EXPECT_EQ(prices.GetDebugPriceDiscount(), C(c.discount)) << label;
    EXPECT_EQ(a.Get_SalesPriceCurrency(), "EUR");
    EXPECT_EQ(a.Get_SalesPriceType(), "GS");
    // a second evaluation gives the same price: factors are not multiplied
    // again, and each item shows the same part it took
    auto debug = [&] {
      std::string out;
      for (int i = 0; i < prices.PriceItemsCount(); ++i)
        out += std::to_string(prices.PriceItemAtIndex(i).PDebugPriceRelevance()) + "/" +
               std::to_string(prices.PriceItemAtIndex(i).PDebugPricingFactor()) + " ";
      return out;
    };
    const std::string first = debug();
    const std::vector<std::string> profile = prices.XMLPriceList();
    prices.EvaluatePrice("EUR", prices.GetDebugPriceDate());
    EXPECT_EQ(prices.GetPriceValue(), C(c.price)) << label;
    EXPECT_EQ(debug(), first) << label;
    EXPECT_EQ(prices.XMLPriceList(), profile) << label;
    EXPECT_DOUBLE_EQ(a.Get_SalesPrice(), C(c.price).ToDouble());
  }
  // another currency: only its own fixed base price counts
  TOCDArticle& a = Article("PREIS-700");
  a.ARPrices().EvaluatePrice("USD", TDateTime::Date());
  EXPECT_EQ(a.ARPrices().GetPriceUnit(), "USD");
  EXPECT_EQ(a.ARPrices().GetDebugPriceBasis(), C("300"));
}

TEST_F(PricesTest, PurchasePricesOnlyAreMarked) {
  // in francs only the article's purchase price counts (the series' prices are euros)
  TOCDArticlePrices& prices = Article("PREIS-710").ARPrices();
  prices.EvaluatePrice("CHF", TDateTime::Date());
  EXPECT_EQ(prices.GetPriceValue(), C("80"));
  EXPECT_TRUE(prices.UsedPriceIsPurchasePrice());
  EXPECT_EQ(prices.GetPriceType(), "P");
  EXPECT_EQ(prices.GetPriceAsString(), "80,00 CHF (HEK)");
}

TEST_F(PricesTest, ThePriceProfileOfTheServerAdjustsEveryComponent) {
  {
    TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
    w.Exec("update MANUFACTURER set PPR_REGION = 'DE'");
  }
  for (TConType type : {TConType::ctLocal, TConType::ctSocket}) {
    TOCDArticle& a = Article("PREIS-700", type);
    // x 1.5, up to 5, less 0.10: 200 -> 299.90, 17.50 -> 29.90, 7 -> 14.90
    EXPECT_EQ(a.ARPrices().GetPriceValue(), C("344.7"));
    EXPECT_EQ(a.ARPrices().GetDebugPriceBasis(), C("200"));
  }
  // a call that fails once is made again after the reconnect
  TOCDArticle& a = Article("PREIS-700", TConType::ctSocket);
  log_.FailOnce.insert(katalia::dispid::pprPriceProfile);
  a.ARPrices().EvaluatePrice("EUR", TDateTime::Date());
  EXPECT_EQ(a.ARPrices().GetPriceValue(), C("344.7"));
  EXPECT_TRUE(log_.FailOnce.empty());
}

TEST_F(PricesTest, TheSameComponentsAskThePriceProfileOnce) {
  {
    TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
    w.Exec("update MANUFACTURER set PPR_REGION = 'DE'");
  }
  TOCDArticle& a = Article("PREIS-700", TConType::ctSocket);
  const int before = log_.Count(katalia::dispid::pprPriceProfile);
  for (int i = 0; i < 3; ++i) {
    a.ARPrices().EvaluatePrice("EUR", TDateTime(2026, 6, 1));
    EXPECT_EQ(a.ARPrices().GetPriceValue(), C("344.7"));
  }
  EXPECT_EQ(log_.Count(katalia::dispid::pprPriceProfile), before + 1);
  // other components are another question: the answer of the first is not reused
  Choose("MODELL", "B");
  const Currency modelB = a.ARPrices().GetPriceValue();
  EXPECT_NE(modelB, C("344.7"));
  EXPECT_EQ(log_.Count(katalia::dispid::pprPriceProfile), before + 2);
  // a catalogue read anew asks again, with the same answer
  cache_->ClearPriceProfiles();
  a.ARPrices().EvaluatePrice("EUR", a.ARPrices().GetDebugPriceDate());
  EXPECT_EQ(log_.Count(katalia::dispid::pprPriceProfile), before + 3);
  EXPECT_EQ(a.ARPrices().GetPriceValue(), modelB);
}

// An article evaluated again and again, going round configurations and
// currencies with the price profile on, shows at every step what a fresh
// article with an empty cache shows for the same choices.
TEST_F(PricesTest, EvaluationsAgainGiveWhatAFreshArticleGives) {
  {
    TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
    w.Exec("update MANUFACTURER set PPR_REGION = 'DE'");
  }
  struct TStep {
    const char* modell;
    const char* farbe;
    const char* currency;
  };
  const TStep steps[] = {{"A", "WEISS", "EUR"}, {"B", "ROT", "EUR"}, {"B", "ROT", "USD"}, {"C", "WEISS", "EUR"},
                         {"A", "WEISS", "EUR"}, {"B", "ROT", "EUR"}};
  const TDateTime day(2026, 6, 1);
  struct TSeen {
    Currency price, basis, extra, discount;
    std::vector<std::string> profile;
  };
  auto seen = [](TOCDArticlePrices& p) {
    return TSeen{p.GetPriceValue(), p.GetDebugPriceBasis(), p.GetDebugPriceExtra(), p.GetDebugPriceDiscount(),
                 p.XMLPriceList()};
  };
  std::vector<TSeen> fresh;
  for (const TStep& s : steps) {
    Article("PREIS-700");
    Choose("MODELL", s.modell);
    Choose("FARBE", s.farbe);
    article_->ARPrices().EvaluatePrice(s.currency, day);
    fresh.push_back(seen(article_->ARPrices()));
  }
  TOCDArticle& a = Article("PREIS-700");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const TStep& s = steps[i];
    Choose("MODELL", s.modell);
    Choose("FARBE", s.farbe);
    for (int again = 0; again < 2; ++again) {
      a.ARPrices().EvaluatePrice(s.currency, day);
      const TSeen now = seen(a.ARPrices());
      const std::string label = std::string(s.modell) + "/" + s.farbe + "/" + s.currency + " #" + std::to_string(again);
      EXPECT_EQ(now.price, fresh[i].price) << label;
      EXPECT_EQ(now.basis, fresh[i].basis) << label;
      EXPECT_EQ(now.extra, fresh[i].extra) << label;
      EXPECT_EQ(now.discount, fresh[i].discount) << label;
      EXPECT_EQ(now.profile, fresh[i].profile) << label;
    }
  }
}

TEST_F(PricesTest, PriceDatesFollowTheCatalogueClock) {
  struct TCase {
    TDateTime today;
    const char* price;
    const char* why;
  };
  const TCase cases[] = {
      {TDateTime(2019, 6, 1), "0", "before every item's validity"},
      {TDateTime(2021, 6, 15), "222.5", "GRUND of 2021 (5) is the latest valid one"},
      {TDateTime(2026, 6, 1), "224.5", "GRUND of 2022 (7)"},
      // same key as the 8.52 % row, which keeps its percentage kind: 1000 % of 200 through R1
      {TDateTime(2095, 1, 1), "2206.95", "the surcharge row valid from 2090 takes over the value"},
  };
  for (const auto& c : cases) {
    article_.reset();
    cache_.reset();
    con_ = Connect(TConType::ctLocal);
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    cache_->SetToday([d = c.today] { return d; });
    TOCDArticle a(cache_.get(), BueroRecord("PREIS-700"), "", "");
    a.InitConfiguration(nullptr);
    EXPECT_EQ(a.ARPrices().GetPriceValue(), C(c.price)) << c.why;
    EXPECT_EQ(a.ARPrices().GetDebugPriceDate(), c.today) << c.why;
  }
}

TEST_F(PricesTest, EveryAmountGoesToThePriceProfile) {
  struct TCase {
    std::vector<std::string> rows;
    const char* components;
    const char* price;
    const char* why;
  };
  const TCase cases[] = {
      // rows of one key merge: the two sales rows differ in their type
      {{PriceRow("", "S", "B", "10,00", "1"), PriceRow("", "GS", "B", "-10,00", "1"),
        PriceRow("", "P", "B", "80,00", "1")},
       "<pprS>100000</pprS><pprS>-100000</pprS><pprS>800000</pprS>", "80", "sales base summing to 0, then purchase"},
      {{PriceRow("", "S", "B", "100,00", "1"), PriceRow("", "S", "X", "5,00", "1"), PriceRow("", "NS", "X", "-5,00", "1"),
        PriceRow("", "P", "X", "2,00", "1")},
       "<pprS>1000000</pprS><pprS>50000</pprS><pprS>-50000</pprS><pprS>20000</pprS>", "102",
       "sales surcharges summing to 0, then purchase surcharges"},
      {{PriceRow("", "S", "B", "100,00", "1"), PriceRow("", "S", "D", "10", "0")},
       "<pprS>1000000</pprS><pprS>-100000</pprS>", "90", "a discount is written negated"},
  };
  for (const auto& c : cases) {
    TOCDArticleVarCond conds;
    TOCDArticlePrices prices(nullptr, nullptr, &conds);
    prices.LoadPriceItems(Prices(c.rows), false);
    prices.EvaluatePrice("EUR", TDateTime(2026, 6, 1));
    ASSERT_EQ(prices.XMLPriceList().size(), 1u) << c.why;
    EXPECT_NE(prices.XMLPriceList()[0].find(std::string("<pprSI>") + c.components + "</pprSI>"), std::string::npos)
        << c.why << ": " << prices.XMLPriceList()[0];
    EXPECT_EQ(prices.GetPriceValue(), C(c.price)) << c.why;
  }
}

TEST_F(PricesTest, BadPriceDataIsNeverShownAsAValidPrice) {
  struct TCase {
    const char* article;
    const char* message;
  };
  const TCase cases[] = {
      {"PREIS-720", "Artikel PREIS-720, Preiszeile 2 (Variantenbedingung „V“, Stufe „X“): unbekannte Währung „EURO“."},
      {"PREIS-721", "Artikel PREIS-721, Preiszeile 1 (Variantenbedingung „“, Stufe „B“): 'zwölf' ist kein gültiger"},
  };
  for (const auto& c : cases) {
    TOCDArticle& a = Article(c.article);
    // the configuration itself stays usable
    EXPECT_EQ(a.ArticleProperties().PropertyCountAll(), 3);
    try {
      a.Get_SalesPrice();
      ADD_FAILURE() << c.article << " gave a price";
    } catch (const EOCDArticleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(a.ARPrices().Valid());
  }
  // a price-profile component that is no whole number fails the evaluation
  TOCDArticlePrices bare(nullptr, nullptr, nullptr);
  for (const char* text : {"12x", "", "1.5"}) {
    std::string xml = std::string("<XML><pprSI><pprS>100</pprS><pprS>") + text + "</pprS></pprSI></XML>";
    EXPECT_THROW(bare.SumOfProfile(xml), EOCDArticleError) << text;
  }
  EXPECT_EQ(bare.SumOfProfile("<XML><pprSI><pprS>100</pprS><pprS>-25</pprS></pprSI><pprPI/></XML>"),
            Currency::FromRaw(75));
}

TEST_F(PricesTest, APriceListWithoutArticleAddsItsComponentsAndFormatsThePrice) {
  TOCDArticleVarCond conds;
  conds.AddVarCond("", "R", "v", 1, false);
  TOCDArticlePrices prices(nullptr, nullptr, &conds);
  prices.LoadPriceItems(Prices({PriceRow("", "S", "B", "1234567,891", "1"), PriceRow("V", "S", "X", "0,005", "1")}), false);
  prices.EvaluatePrice("EUR", TDateTime::Date());
  // 1234567.891 and 0.005 each rounded to cents first
  EXPECT_EQ(prices.GetPriceValue(), C("1234567.9"));
  EXPECT_EQ(prices.GetPriceAsString(), "1.234.567,90 EUR (Liste)");
  EXPECT_EQ(prices.XMLPriceList().size(), 1u);
}

TEST_F(PricesTest, VariantConditionsAndPricingFactors) {
  TOCDArticleVarCond v;
  v.AddVarCond("L1", "R1", "rot", 1, false);
  v.AddVarCond("L1", "R1", "ROT", 1, false);  // set again: nothing changes
  v.AddVarCond("L1", "R1", "ROT", 2, true);
  v.AddVarCond("L1", "R1", "ROT", 1.5, true);
  v.AddVarCond("L2", "R1", "ROT", 3, true);  // not set at that level: ignored
  v.AddVarCond("L2", "R2", "ROT", 1, false);
  ASSERT_EQ(v.Items().size(), 2u);
  EXPECT_EQ(v.Items()[0].VCName, "ROT");
  EXPECT_TRUE(v.ExistVarCond("Rot"));
  EXPECT_FALSE(v.ExistVarCond("BLAU"));
  EXPECT_DOUBLE_EQ(v.GetPricingFactor("ROT"), 3.0);
  EXPECT_DOUBLE_EQ(v.GetPricingFactor("BLAU"), 1.0);
  std::vector<double> factors;
  v.GetPricingFactor("ROT", factors);
  EXPECT_EQ(factors, (std::vector<double>{3.0, 1.0}));
  EXPECT_EQ(v.FindVarCond("*", "R2", "rot"), 1);
  EXPECT_EQ(v.FindVarCond("L3", "*", "ROT"), -1);
}

TEST_F(PricesTest, TableLookUps) {
  TOCDArticle& a = Article("PREIS-700", TConType::ctSocket);
  TOCDArticleParser& parser = a.ARParser();
  struct TPre {
    TOCDStringList values;
    bool expected;
  };
  const TPre pre[] = {
      {{"FARBE=ROT"}, true},
      {{"FARBE=GRUEN"}, false},
      {{"BREITE=800", "FARBE=ROT"}, true},
      {{"BREITE=1200", "FARBE=ROT"}, false},
  };
  for (const auto& c : pre) {
    bool result = !c.expected;
    parser.OnTablePreCondition("TAB_PREIS", c.values, result);
    EXPECT_EQ(result, c.expected) << c.values.back();
  }
  struct TPrice {
    TOCDStringList values;
    const char* expected;
  };
  const TPrice price[] = {
      {{"FARBE=WEISS", "BREITE=1200"}, "P2"},
      {{"FARBE=ROT"}, "P3"},  // two lines, one distinct value
      {{"FARBE=WEISS"}, ""},  // two values
      {{"FARBE=WEISS", "BREITE="}, ""},
      {{"FARBE=BLAU"}, ""},
  };
  for (const auto& c : price) {
    TOCDValue result = TOCDValue::Text("alt");
    parser.OnTablePriceAction("TAB_PREIS", c.values, {}, "PREIS", result);
    EXPECT_EQ(result.ToText(), c.expected) << c.values.front();
  }
  // asked once, then answered from the cache
  const int calls = log_.Count(katalia::dispid::ocdGetExternalTable);
  TOCDValue again;
  parser.OnTablePriceAction("TAB_PREIS", {"FARBE=ROT"}, {}, "PREIS", again);
  EXPECT_EQ(again.ToText(), "P3");
  EXPECT_EQ(log_.Count(katalia::dispid::ocdGetExternalTable), calls);

  // a restriction narrows the values to the combinations left
  bool restricted = false;
  parser.OnTableRestriction("TAB_PREIS", {"FARBE=ROT", "BREITE="}, {"BREITE=BREITE"}, restricted);
  EXPECT_TRUE(restricted);
  std::vector<TDisplayValueEntry> list;
  a.ArticleProperties().PropertyByName("BREITE")->GetDisplayValueList(list, {});
  std::string shown;
  for (const auto& e : list) shown += e.Text + ";";
  EXPECT_EQ(shown.find("1200"), std::string::npos) << shown;
  // one value still unknown: nothing restricted
  restricted = true;
  parser.OnTableRestriction("TAB_PREIS", {"FARBE=", "PREIS=P1"}, {"BREITE=BREITE"}, restricted);
  EXPECT_FALSE(restricted);

  // a table the series does not have fails with its name
  bool unused = false;
  try {
    parser.OnTablePreCondition("TAB_FEHLT", {"FARBE=ROT"}, unused);
    ADD_FAILURE() << "a missing table answered";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Die Tabelle TAB_FEHLT (Datei tab_fehlt_tbl.csv) hat keine Zeile mit der "
                                         "Spalte FARBE."),
              std::string::npos)
        << e.what();
  }
}

TEST_F(PricesTest, ATableActionSetsTheOneValueLeft) {
  TOCDArticle& a = Article("PREIS-700");
  TOCDArticleProperty* breite = a.ArticleProperties().PropertyByName("BREITE");
  breite->SetValue(TValueSource::pvUser, TOCDValue::Integer(1200));
  EXPECT_EQ(breite->CurrentValue().ToText(), "1200");
  // red comes only 800 wide: the table action sets the width
  Choose("FARBE", "ROT");
  EXPECT_EQ(breite->CurrentValue().ToText(), "800");
  EXPECT_EQ(a.fErrorCountParser, 0) << a.GetErrorLog();

  // what the action puts into the values it sets, read back through the run-time
  struct TCase {
    TOCDStringList values;
    const char* expected;
  };
  const TCase cases[] = {
      {{"FARBE=ROT", "BREITE=1200"}, "800"},
      {{"FARBE=GRUEN", "BREITE=800"}, ""},  // no line: the number is reset
      {{"FARBE=WEISS", "BREITE=1200"}, "keep"},  // two widths: nothing set
  };
  for (const auto& c : cases) {
    TOCDArticleParser& parser = a.ARParser();
    parser.RunPriceAction(nullptr, {});  // starts with an empty set-value list
    parser.OnTableAction("TAB_PREIS", c.values, {"FARBE=FARBE", "BREITE=BREITE"}, {"BREITE"});
    TOCDValue v;
    parser.OnGetOCDPropertyValue("BREITE", v);
    const std::string expected = c.expected == std::string("keep") ? breite->CurrentValue().ToText() : c.expected;
    EXPECT_EQ(v.ToText(), expected) << c.values.front();
    EXPECT_EQ(v.IsEmpty(), expected.empty()) << c.values.front();
  }
}

// Compiled relations read by handle: the same values as by name, and once
// the article's properties are made again, the new ones.
TEST_F(PricesTest, PropertiesReadByHandleAreThoseReadByName) {
  TOCDArticle& a = Article("PREIS-700");
  TOCDArticleParser& parser = a.ARParser();
  const std::string names[] = {"BREITE", "breite", "FARBE", "NICHTDA", "$BAN"};
  std::vector<int> handles;
  for (const std::string& n : names) handles.push_back(parser.OCDPropertyHandle(n));
  const auto same = [&](const char* when) {
    for (std::size_t i = 0; i < handles.size(); ++i) {
      TOCDValue byName = TOCDValue::Text(names[i]);
      parser.OnGetOCDPropertyValue(names[i], byName);
      TOCDValue byHandle;
      parser.OnGetOCDPropertyValueAt(handles[i], names[i], byHandle);
      EXPECT_TRUE(byName == byHandle) << names[i] << " " << when << ": " << byName.ToText() << " / "
                                      << byHandle.ToText();
    }
  };
  same("at first");
  a.ArticleProperties().PropertyByName("BREITE")->SetValue(TValueSource::pvUser, TOCDValue::Integer(1200));
  same("after a choice");
  a.ArticleProperties().Unload();
  a.ArticleProperties().Init();
  ASSERT_NE(a.ArticleProperties().PropertyByName("BREITE"), nullptr);
  a.ArticleProperties().PropertyByName("BREITE")->SetValue(TValueSource::pvUser, TOCDValue::Integer(800));
  same("after the properties were made again");
}

TEST_F(PricesTest, TheFixtureTableRelationFindsItsRowsOnEveryTransport) {
  {
    // the fixture's classes TISCH and FARBE under its reaction TABLE TAB_FARBE (FARBE = FARBE, BREITE = BREITE)
    TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
    w.Article(80, "TISCH-500", 5, {1, 2});
  }
  struct TCase {
    const char* farbe;
    const char* breite;  // empty: more than one width, nothing set
  };
  const TCase cases[] = {{"BUCHE", "180"}, {"GRAU", "160"}, {"WEISS", ""}, {"SCHWARZ", ""}};
  for (TConType type : {TConType::ctLocal, TConType::ctSocket}) {
    TOCDArticle& a = Article("TISCH-500", type);
    ASSERT_NE(a.ARRelOb(), nullptr);
    TOCDArticleProperty* breite = a.ArticleProperties().PropertyByName("BREITE");
    ASSERT_NE(breite, nullptr);
    for (const auto& c : cases) {
      Choose("FARBE", c.farbe);
      const std::string before = breite->CurrentValue().ToText();
      a.ARParser().RunConfigReAction(a.ARRelOb(), false);
      EXPECT_EQ(breite->CurrentValue().ToText(), *c.breite ? c.breite : before) << c.farbe;
      bool exists = false;
      a.ARParser().OnTablePreCondition("TAB_FARBE", {std::string("FARBE=") + c.farbe}, exists);
      EXPECT_EQ(exists, std::string(c.farbe) != "SCHWARZ") << c.farbe;
    }
    EXPECT_EQ(a.fErrorCountParser, 0) << a.GetErrorLog();
  }
  EXPECT_GT(log_.Count(katalia::dispid::ocdGetExternalTable), 0);
}

TEST_F(PricesTest, CodeSchemeBuildsAndReadsArticleCodes) {
  TOCDArticle& a = Article("4711");
  TOCDArticleScheme& s = a.ARScheme();
  // loaded from the series: VALUELIST, "-" and "."
  EXPECT_EQ(a.Get_EndArticleNumber(), "4711-A .B.RD");
  struct TCase {
    const char* sch;
    const char* cot;
    const char* expected;
  };
  const TCase cases[] = {
      {"KEYVALUELIST", "0", "4711"},
      {"VALUELIST", "0", "4711-A .B.RD"},
      {"VALUELIST", "1", "4711-A.B.RD"},
      {"@,@,@,@,/,COLOR", "0", "4711/RD"},
      {"@,@,X", "0", "47X"},
      {"@,@,,K2,CODE:K1", "0", "47BA "},
      {"", "0", "4711"},
  };
  for (const auto& c : cases) {
    s.ReadSchemeXML(std::string("<XML><schemeI><Sch>") + c.sch + "</Sch><VCS>-</VCS><VaS>.</VaS><Vis>0</Vis><CoT>" +
                    c.cot + "</CoT></schemeI></XML>");
    s.Invalidate();
    EXPECT_EQ(s.ArticleScheme(), c.expected) << c.sch << " " << c.cot;
  }
  // a changed value: the code is built again
  s.ReadSchemeXML("<XML><schemeI><Sch>@,@,@,@,/,COLOR</Sch><CoT>0</CoT></schemeI></XML>");
  a.ArticleProperties().PropertyByName("COLOR")->SetValue(TValueSource::pvUser, TOCDValue::Text("BL"));
  a.SetArticleInitStatus(false);
  EXPECT_EQ(a.Get_EndArticleNumber(), "4711/BL");

  // and back: a code read into settings
  struct TDecode {
    const char* code;
    std::vector<std::string> expected;
  };
  const TDecode decodes[] = {
      {"4711/RD", {"X=1", "COLOR=RD"}},
      {"4711/ZZ", {"X=1"}},
      {"4711/", {"X=1"}},
  };
  for (const auto& d : decodes) {
    std::vector<std::string> list = {"X=1"};
    const std::string code = d.code;
    s.BuildCode(&code, &list);
    EXPECT_EQ(list, d.expected) << d.code;
  }
  // a coded variant of the catalogue is read through the scheme
  TOCDArticle& coded = Article("4712", TConType::ctLocal, "4712/BL");
  EXPECT_EQ(coded.ARScheme().Scheme(), "@,@,@,@,/,COLOR");
  EXPECT_TRUE(coded.ARScheme().Trim());
  EXPECT_EQ(coded.ARScheme().VarCodeSep(), " ");
  EXPECT_EQ(coded.ARScheme().InvisibleChar(), "-");
  EXPECT_EQ(coded.ArticleProperties().PropertyByName("COLOR")->CurrentValue().ToText(), "BL");
  EXPECT_EQ(coded.Get_EndArticleNumber(), "4712/BL");

  // a truth value that is none fails the load
  TOCDArticleScheme& t = coded.ARScheme();
  EXPECT_THROW(t.ReadSchemeXML("<XML><schemeI><Sch>VALUELIST</Sch><CoT>vielleicht</CoT></schemeI></XML>"),
               EConvertError);
  EXPECT_THROW(t.ReadSchemeXML("<XML><schemeI><Sch>VALUELIST</Sch><CoT></CoT></schemeI></XML>"), EConvertError);
}

}  // namespace
}  // namespace kelmoria::configurator::testing
