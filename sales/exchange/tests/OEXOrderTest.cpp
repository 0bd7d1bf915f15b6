// The OEX ORDERS writer and reader: files per supplier and order, the
// structure checked by an independent validator against the layout the
// receivers expect, values escaped exactly once, the time zone of the
// moment written, and items read back equal.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include "MissingDependency.h"
#include "TestEnvironment.h"
#include "UnitTOEXOrder.h"

namespace kelmoria {
namespace {

namespace fs = std::filesystem;

// 2026-01-15 10:30:00 UTC
constexpr std::time_t kWinter = 1768473000;
// 2026-07-15 10:30:00 UTC
constexpr std::time_t kSummer = 1784111400;

// Local time as the offices have it, without the zone database.
class TZone {
 public:
  // The POSIX form, such as "CET-1CEST,M3.5.0,M10.5.0/3", holds offsets and switching rules
  // itself. Its sign counts westwards, so CET-1 is one hour ahead of UTC. The variable applies to
  // the whole process, and tzset makes the C library read it again.
  explicit TZone(const char* tz) {
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Puts the former zone back at the end of the scope, so one test cannot shift the local times of
  // the next.
  ~TZone() {
    if (had_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  // Tells a TZ that was not set from one that was set but empty; the first has to be removed
  // again, not set to "".
  bool had_ = false;
};

TAdresse Adresse(std::uint8_t typ, const std::string& nr, const std::string& name) {
  TAdresse a;
  a.AddressType = typ;
  a.AddressNumber = nr;
  a.Title = "Herr Dr.";
  a.Name1 = name;
  a.Street = "Hauptstraße 1";
  a.PostalCode = "50667";
  a.Location = "Köln";
  a.Phone = "0221 123";
  a.EMail = nr + "@example.org";
  return a;
}

// An article full of awkward values: markup characters and umlauts in the short text, mixed line
// ends plus a trailing one in the long text, and a quoted configuration value with doubled quotes
// inside.
TPosition Artikel(const std::string& vendor, const std::string& nr) {
  TPosition p;
  p.ItemNumber = "1." + nr;
  p.TopLevelNumber = "1";
  p.VendorArticleNo = nr;
  p.ClientArticleNo = "K-" + nr;
  p.Quantity = 3;
  p.Configuration = "ROOT;LOC;OCD;" + vendor + ";PL.FARBE=AH;PL.TEXT=\"a \"\"b\"\"\";";
  p.ShortText = "Tisch <1> & Größe";
  p.LongText = "Zeile 1\r\nZeile 2\nZeile 3\r\n";
  p.PurchasePrice = Currency::FromString("412.5");
  p.VendorID = vendor;
  p.VendorSeries = "ALTO";
  return p;
}

// Each order has a heading, an article of VX, a made-to-order article of NB and a free text. A
// file takes the heading, the text and its own supplier's article, so it has three items, with the
// article in second place.
TOEXOrder Fixture(std::size_t orders = 1) {
  TOEXOrder oex;
  // A fixed clock makes the file names and document times predictable; they still depend on the
  // time zone in force.
  oex.Clock = [] { return kWinter; };
  oex.OrdererAddress = Adresse(0, "10001", "Möbel Meier GmbH");
  oex.InvoiceAddress = Adresse(2, "10001", "Möbel Meier GmbH");
  oex.OrdererAddress.Contact = {"Frau", "Schulz", "Anna", "0221 9", "0170 1", "", "as@example.org"};
  for (std::size_t n = 0; n < orders; ++n) {
    TBestellvorgang o;
    o.OrderNumber = "B-4711";
    o.HeaderText = "Bitte bis KW 12 liefern.\r\nDanke";
    o.RequestedDate = TDateTime(2026, 3, 20);
    // The orders share the number B-4711 and differ in this name, which shows which order a file
    // was made from.
    o.ShipTo = Adresse(1, "20002", "Kunde Nr. " + std::to_string(n + 1));
    TPosition titel;
    titel.Kind = 1;
    titel.ItemNumber = "1";
    titel.LongText = "Büro";
    o.Positionen.push_back(titel);
    o.Positionen.push_back(Artikel("VX", "T160"));
    TPosition sonder = Artikel("NB", "ST-9");
    sonder.Special = true;
    sonder.Configuration.clear();
    o.Positionen.push_back(sonder);
    TPosition text;
    text.Kind = 2;
    text.LongText = "Anlieferung über Hof";
    o.Positionen.push_back(text);
    oex.Orders.push_back(o);
  }
  // VX before NB: the saved files come out in this order, and the tests index them by it.
  for (const char* v : {"VX", "NB"}) {
    TLieferant s;
    s.Address = Adresse(5, std::string("L-") + v, std::string("Lieferant ") + v);
    s.ClientNumber = "KD-77";
    s.Currency = "€";
    s.IncoTermLocation = "Köln";
    s.DocLanguage = "de";
    // Has to equal the VendorID of the articles, since this is how items and suppliers are
    // matched.
    s.VendorNumber = v;
    oex.Suppliers.push_back(s);
  }
  return oex;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a parse error
// the test runs on with whatever the document holds.
pugi::xml_document Parse(const std::string& text) {
  pugi::xml_document d;
  EXPECT_TRUE(d.load_string(text.c_str())) << text;
  return d;
}

// Gives the text of the first match in document order. pugixml returns null nodes instead of
// failing, so a path without a match gives an empty string; the tests count nodes where absence
// matters.
std::string Path(const pugi::xml_document& d, const char* xpath) {
  return d.select_node(xpath).node().text().get();
}

bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// xmllint against the structure; its complaint, empty when valid.
std::string Validate(const fs::path& file) {
  const fs::path xsd = testing::SourceDir() / "sales/exchange/tests/data/oex-orders-structure.xsd";
  const fs::path log = testing::TempDir() / "xmllint.log";
  // The single quotes keep paths with blanks together in the shell. The redirection overwrites the
  // log, so it holds the complaints of this run alone.
  const std::string cmd = "xmllint --noout --schema '" + xsd.string() + "' '" + file.string() + "' 2>'" +
                          log.string() + "'";
  const int rc = std::system(cmd.c_str());
  return rc == 0 ? std::string() : testing::ReadFile(log);
}

// One order and two suppliers give two files. SaveToFiles runs twice: first in the machine's own
// zone, where just the number of files is checked, then in a fixed zone where the names can be
// compared too.
TEST(OEXOrder, OneFilePerSupplierWithItsArticlesAndEveryHeadingAndText) {
  if (!HaveXmllint()) KELMORIA_SKIP_MISSING("xmllint (libxml2-utils)");
  TOEXOrder oex = Fixture();
  TSavedFiles files;
  const fs::path dir = testing::TempDir();
  oex.SaveToFiles(dir.string(), files);
  ASSERT_EQ(files.size(), 2u);
  // 10:30 UTC is 11:30 in Cologne in January
  TZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
  oex.SaveToFiles(dir.string(), files);
  // The name is made of the supplier's code and the local time of the clock. There is no order
  // suffix, as there is just one order.
  EXPECT_EQ(files[0].FileName, (dir / "oex-orders_VX_20260115-113000.xml").string());
  EXPECT_EQ(files[1].FileName, (dir / "oex-orders_NB_20260115-113000.xml").string());
  EXPECT_EQ(files[0].Name, "Lieferant VX");
  EXPECT_EQ(files[0].EMail, "L-VX@example.org");
  for (const auto& f : files) {
    SCOPED_TRACE(f.FileName);
    EXPECT_EQ(Validate(f.FileName), "");
    const auto d = Parse(testing::ReadFile(f.FileName));
    // heading, the supplier's article, text
    EXPECT_EQ(d.select_nodes("//docItem").size(), 3u);
    // The count stated in the document must agree with the items it holds.
    EXPECT_EQ(std::string(d.select_node("//oexDocument").node().attribute("aItemCount").value()), "3");
    EXPECT_EQ(Path(d, "//docHeader/vVendorNumber"), f.VendorNumber);
    EXPECT_EQ(Path(d, "//docHeader/vDocCurrency"), "EUR");
    EXPECT_EQ(Path(d, "//docItem[2]/vVendorID"), f.VendorNumber);
    // the supplier's address carries the vendor number as its number
    EXPECT_EQ(Path(d, "//hdrAddress[vAddressType='SU']/vAddressNumber"), f.VendorNumber);
    // The "ü" of the heading is spelt out as "ue".
    EXPECT_EQ(Path(d, "//docItem[1]/itmOrgData/vOrgDataValue"), "Buero");
    EXPECT_EQ(Path(d, "//docItem[3]/itmText/vTextContent"), "Anlieferung ueber Hof");
    EXPECT_EQ(Path(d, "//docItem[1]/vClientArticleNo"), f.VendorNumber);
  }
  const auto vx = Parse(testing::ReadFile(files[0].FileName));
  // "O" marks a regular article; the made-to-order one of NB gets "S".
  EXPECT_EQ(std::string(vx.select_node("//docItem[2]/vVendorArticleNo").node().attribute("aStatus").value()), "O");
  // The head "ROOT;LOC;OCD;VX" gives no block. The two blocks come from PL.FARBE and PL.TEXT.
  EXPECT_EQ(vx.select_nodes("//docItem[2]/itmConfiguration").size(), 2u);
  // The outer quotes are removed and the doubled ones inside become single.
  EXPECT_EQ(Path(vx, "//docItem[2]/itmConfiguration[2]/vValueID"), "a \"b\"");
  EXPECT_EQ(Path(vx, "//docItem[2]/itmPricing/vConditionValue"), "412.5");
  // Line ends of both kinds separate the lines, and the break at the end does not add a fourth,
  // empty one.
  EXPECT_EQ(vx.select_nodes("//docItem[2]/itmText[vTextType='ARTL']/vTextContent").size(), 3u);
  EXPECT_EQ(Path(vx, "//hdrDateTime[vDateTimeType='CRD']/vDateValue"), "20260320");
  EXPECT_EQ(Path(vx, "//hdrDateTime[vDateTimeType='DOC']/vTimeValue"), "113000");
  EXPECT_EQ(Path(vx, "//hdrContact/vLastName"), "Schulz");
  const auto nb = Parse(testing::ReadFile(files[1].FileName));
  EXPECT_EQ(std::string(nb.select_node("//docItem[2]/vVendorArticleNo").node().attribute("aStatus").value()), "S");
  // For a made-to-order article the long text gets a different type, which matters to the reader
  // further down.
  EXPECT_EQ(nb.select_nodes("//docItem[2]/itmText[vTextType='ARTM']").size(), 1u);
  EXPECT_EQ(nb.select_nodes("//docItem[2]/itmConfiguration").size(), 0u);
}

// Two orders times two suppliers give four files, and the position of the order, counted from 1,
// is the suffix.
TEST(OEXOrder, SeveralOrdersCarryExactlyOneSuffixInNameAndNumber) {
  if (!HaveXmllint()) KELMORIA_SKIP_MISSING("xmllint (libxml2-utils)");
  TOEXOrder oex = Fixture(2);
  TSavedFiles files;
  TZone utc("UTC0");
  oex.SaveToFiles(testing::TempDir().string(), files);
  ASSERT_EQ(files.size(), 4u);
  // regex_match has to cover the whole path, so a doubled suffix such as "-1-1" would not pass.
  // The second group is the suffix, which the checks below look for in the order number and the
  // customer's name.
  const std::regex name(".*/oex-orders_(VX|NB)_20260115-103000-([12])\\.xml");
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(files[i].FileName, m, name)) << files[i].FileName;
    const auto d = Parse(testing::ReadFile(files[i].FileName));
    EXPECT_EQ(Path(d, "//vOrderNumber"), "B-4711-" + m[2].str());
    EXPECT_EQ(Path(d, "//hdrAddress[vAddressType='SH']/vName1"), "Kunde Nr. " + m[2].str());
    EXPECT_EQ(Validate(files[i].FileName), "");
  }
}

TEST(OEXOrder, LeftOutPartsAndTheFileError) {
  TOEXOrder oex = Fixture();
  oex.Suppliers.resize(1);
  // An empty address number drops the supplier's address as a whole. Orderer, invoice and delivery
  // address remain, hence the three counted below.
  oex.Suppliers[0].Address.AddressNumber.clear();
  oex.Suppliers[0].NoIncoTerm = true;
  // A default date stands for "no date", so the block CRD is missing and two of the three date
  // blocks are left.
  oex.Orders[0].RequestedDate = TDateTime();
  // Text made up of blanks and line breaks alone counts as empty.
  oex.Orders[0].HeaderText = "  \r\n ";
  oex.Orders[0].Positionen[1].ClientArticleNo = "  ";
  // The second argument is the number of the order, counted from 1 and not from 0.
  const auto d = Parse(oex.DocumentText(oex.Suppliers[0], 1));
  // no supplier address, but the file is written
  EXPECT_EQ(d.select_nodes("//hdrAddress").size(), 3u);
  EXPECT_EQ(d.select_nodes("//hdrAddress[vAddressType='SU']").size(), 0u);
  EXPECT_EQ(d.select_nodes("//vIncoTerm").size(), 0u);
  EXPECT_EQ(d.select_nodes("//hdrDateTime").size(), 2u);
  EXPECT_EQ(d.select_nodes("//hdrText").size(), 0u);
  EXPECT_EQ(d.select_nodes("//docItem[2]/vClientArticleNo").size(), 0u);
  TSavedFiles files;
  // A missing directory is not created; the call throws instead.
  EXPECT_THROW(oex.SaveToFiles((testing::TempDir() / "missing").string(), files), EOBXError);
  // The supplier's code becomes part of the file name, so one with a path in it is refused.
  oex.Suppliers[0].VendorNumber = "../x";
  EXPECT_THROW(oex.SaveToFiles(testing::TempDir().string(), files), EOBXError);
  EXPECT_TRUE(files.empty());
}

// The input is plain text, not markup, so a literal "&amp;" has to come out as "&amp;amp;".
// Umlauts are spelt out, capital ones in lower case: "Ärger" becomes "aerger".
TEST(OEXOrder, ValuesAreEscapedOnceAndNonAsciiIsItsCodePoint) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Größe <1>", "Groesse &lt;1&gt;"},
      {"Ärger & \"Öl\" 'über'", "aerger &amp; &quot;oel&quot; &apos;ueber&apos;"},
      {"é", "&#xE9;"},
      // cp1252 0x80 is the euro sign: its code point, not the byte
      {"5 €", "5 &#8364;"},
      {"„Zitat“ – Ende", "&#8222;Zitat&#8220; &#8211; Ende"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(OEXValue(c.in), c.out) << c.in;
  // written and parsed back: exactly the text, once unescaped
  TOEXOrder oex = Fixture();
  oex.Orders[0].Positionen[1].ShortText = "A & B <5 €> é";
  const std::string text = oex.DocumentText(oex.Suppliers[0], 1);
  // The text has a single "&", which would show up in this form if it were escaped twice.
  EXPECT_EQ(text.find("&amp;amp;"), std::string::npos);
  // The loop variable has to be unsigned. With a signed char the bytes of a UTF-8 sequence would
  // be negative and pass the comparison.
  for (unsigned char ch : text) EXPECT_LT(ch, 0x80);
  TOEXOrder back;
  back.LoadFromText(text);
  EXPECT_EQ(back.Orders[0].Positionen[1].ShortText, "A & B <5 €> é");
}

// The offset belongs to the moment passed in, not to the time of the test run. The table covers
// winter and summer, east and west, and an offset with half an hour.
TEST(OEXOrder, TimeZoneIsTheOffsetOfThatMomentWithItsSign) {
  struct Case {
    const char* tz;
    std::time_t at;
    const char* zone;
  };
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", kWinter, "+0100"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kSummer, "+0200"},
      {"UTC0", kSummer, "+0000"},
      {"EST5EDT,M3.2.0,M11.1.0", kWinter, "-0500"},
      {"EST5EDT,M3.2.0,M11.1.0", kSummer, "-0400"},
      {"IST-5:30", kWinter, "+0530"},
  };
  for (const auto& c : cases) {
    // Made anew in each pass, so the zone is restored before the next row sets its own.
    TZone zone(c.tz);
    EXPECT_EQ(OEXTimeZone(c.at), c.zone) << c.tz;
  }
  TZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
  TOEXOrder oex = Fixture();
  oex.Clock = [] { return kSummer; };
  const auto d = Parse(oex.DocumentText(oex.Suppliers[0], 1));
  // Within one file the two dates have different offsets. The clock stands in July, at +0200,
  // while 20 March 2026 lies before the change on the last Sunday of that month, 29 March, and so
  // has +0100.
  EXPECT_EQ(Path(d, "//hdrDateTime[vDateTimeType='DOC']/vTimeZone"), "+0200");
  // the requested day in March is still winter time
  EXPECT_EQ(Path(d, "//hdrDateTime[vDateTimeType='CRD']/vTimeZone"), "+0100");
}

TEST(OEXOrder, ArticlesReadBackEqualInEveryFieldBothSidesCarry) {
  TOEXOrder oex = Fixture();
  const auto file = testing::TempDir() / "vx.xml";
  testing::WriteFile(file, oex.DocumentText(oex.Suppliers[0], 1));
  TOEXOrder back;
  back.LoadFromFile(file.string());
  ASSERT_EQ(back.Orders.size(), 1u);
  const auto& items = back.Orders[0].Positionen;
  ASSERT_EQ(items.size(), 3u);
  // Index 1 fits on both sides because the VX article directly follows the heading. The NB article
  // is at index 2 in the order but at 1 in its own file.
  const TPosition& want = oex.Orders[0].Positionen[1];
  const TPosition& got = items[1];
  EXPECT_EQ(got.VendorArticleNo, want.VendorArticleNo);
  EXPECT_EQ(got.VendorID, want.VendorID);
  EXPECT_EQ(got.VendorSeries, want.VendorSeries);
  EXPECT_EQ(got.Quantity, want.Quantity);
  // the value's doubled quotes were made single on the way out
  EXPECT_EQ(got.Configuration, "ROOT;LOC;OCD;VX;PL.FARBE=AH;PL.TEXT=a \"b\";");
  // umlauts are spelt out on the way out, everything else comes back
  EXPECT_EQ(got.ShortText, "Tisch <1> & Groesse");
  // The lines are joined with CR LF whatever separated them before, and the break at the end is
  // gone.
  EXPECT_EQ(got.LongText, "Zeile 1\r\nZeile 2\r\nZeile 3");
  EXPECT_EQ(got.Kind, 0);
  // the writer gives no condition area: no price comes back
  EXPECT_EQ(got.GrossPrice, Currency());
  // the made-to-order text is "ARTM", which the reader leaves out
  TOEXOrder nb;
  nb.LoadFromText(oex.DocumentText(oex.Suppliers[1], 1));
  EXPECT_EQ(nb.Orders[0].Positionen[1].LongText, "");
  EXPECT_EQ(nb.Orders[0].Positionen[1].ShortText, "Tisch <1> & Groesse");
}

// The smallest frame used here for a readable order with one item; the cases put just the element
// they are about into it.
std::string Item(const std::string& inner) {
  return "<oexDocFrame><oexFile><vDocumentType>ORDERS</vDocumentType><oexDocument><docItem>" + inner +
         "</docItem></oexDocument></oexFile></oexDocFrame>";
}

TEST(OEXOrder, ReaderRulesPricesAndDocuments) {
  struct Case {
    const char* why;
    std::string text;
    std::function<void(const TPosition&)> check;
  };
  // A price block counts by its area and its type: in area S, SGRO fills the gross price and DISI
  // the discount rate. What is absent falls back to a default: zero for a rate, an empty price,
  // the bare head for the configuration.
  const Case cases[] = {
      {"gross price and discount of the sales area",
       Item("<itmPricing><vConditionType aCondArea=\"S\">SGRO</vConditionType><vConditionValue>99.95</vConditionValue>"
            "</itmPricing><itmPricing><vConditionType aCondArea=\"S\">DISI</vConditionType><vConditionRate>12.5"
            "</vConditionRate></itmPricing>"),
       [](const TPosition& p) {
         EXPECT_EQ(p.GrossPrice, Currency::FromString("99.95"));
         EXPECT_DOUBLE_EQ(p.DiscountRate, 12.5);
       }},
      {"area B counts for nothing",
       Item("<itmPricing><vConditionType aCondArea=\"B\">SGRO</vConditionType><vConditionValue>99</vConditionValue>"
            "</itmPricing>"),
       [](const TPosition& p) { EXPECT_EQ(p.GrossPrice, Currency()); }},
      {"a rate the block lacks is 0",
       Item("<itmPricing><vConditionType aCondArea=\"S\">DISI</vConditionType></itmPricing>"),
       [](const TPosition& p) { EXPECT_DOUBLE_EQ(p.DiscountRate, 0); }},
      {"quantity rounded, pieces accepted", Item("<vOrderQuantity>2.6</vOrderQuantity><vOrderUnit>C62</vOrderUnit>"),
       [](const TPosition& p) { EXPECT_EQ(p.Quantity, 3); }},
      {"no vendor: the bare head", Item("<vVendorArticleNo>X</vVendorArticleNo>"),
       [](const TPosition& p) { EXPECT_EQ(p.Configuration, "ROOT;LOC;OCD;"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TOEXOrder oex;
    oex.LoadFromText(c.text);
    ASSERT_EQ(oex.Orders.size(), 1u);
    ASSERT_EQ(oex.Orders[0].Positionen.size(), 1u);
    c.check(oex.Orders[0].Positionen[0]);
  }
  TOEXOrder two;
  // The items of both documents land in a single order: one from the first and two from the second
  // make three.
  two.LoadFromText(
      "<oexDocFrame><oexFile><vDocumentType>ORDERS</vDocumentType><oexDocument><docItem/></oexDocument>"
      "<oexDocument><docItem/><docItem/></oexDocument></oexFile></oexDocFrame>");
  ASSERT_EQ(two.Orders.size(), 1u);
  EXPECT_EQ(two.Orders[0].Positionen.size(), 3u);
  TOEXOrder none;
  // Well-formed XML without an order in it is no error and leaves the list empty.
  none.LoadFromText("<oexDocFrame/>");
  EXPECT_TRUE(none.Orders.empty());
}

TEST(OEXOrder, BadFilesAreRefusedInGermanAndChangeNothing) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"<oexDocFrame><oexFile><vDocumentType>ORDRSP</vDocumentType><oexDocument><docItem/></oexDocument></oexFile>"
       "</oexDocFrame>",
       "keine OEX-Bestellung (Dokumenttyp „ORDRSP“)"},
      {Item("<vOrderQuantity>5</vOrderQuantity><vOrderUnit>MTR</vOrderUnit>"), "Bestelleinheit „MTR“"},
      {Item("<vOrderQuantity>fünf</vOrderQuantity>"), "„fünf“ ist keine gültige Zahl."},
      {Item("<vOrderQuantity>1e12</vOrderQuantity>"), "„1e12“ ist keine gültige Zahl."},
      {"<oexDocFrame><oexFile>", "kein gültiges XML"},
  };
  for (const auto& c : cases) {
    TOEXOrder oex;
    // Two orders are in place before the failing call. They must be there unchanged afterwards, so
    // the reader may not clear or fill the object until the whole text has proved readable.
    oex.Orders.resize(2);
    oex.Orders[1].OrderNumber = "vorher";
    try {
      oex.LoadFromText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const EOBXError& e) {
      // Compares a part of the message, so the wording around it can change. The part contains the
      // rejected value wherever there is one to name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    ASSERT_EQ(oex.Orders.size(), 2u);
    EXPECT_EQ(oex.Orders[1].OrderNumber, "vorher");
  }
  // 9 is the highest text type accepted; 10 is refused instead of giving a made-up code.
  EXPECT_EQ(OEXTextType(9), "ARTM");
  EXPECT_THROW(OEXTextType(10), EOBXError);
}

TEST(OEXOrder, CurrencyCodesAndCounts) {
  // Symbols and the word "euro" are mapped, a plain code is put in upper case, and an empty value
  // stays empty.
  for (auto [in, out] : std::initializer_list<std::pair<const char*, const char*>>{
           {"€", "EUR"}, {"euro", "EUR"}, {"$", "USD"}, {"£", "GBP"}, {"¥", "JPY"}, {"chf", "CHF"}, {"", ""}})
    EXPECT_EQ(OEXCurrency(in), out) << in;
  TOEXOrder oex = Fixture();
  EXPECT_TRUE(oex.HasSupplier("VX"));
  // Compares the code exactly, unlike the supplier search in the database, which ignores case.
  EXPECT_FALSE(oex.HasSupplier("vx"));
  // Headings and texts count for any supplier: VX has one article plus those two, which makes 3,
  // while the unknown ZZ still gets 2. An unknown order number gives 0.
  EXPECT_EQ(oex.CountItems("B-4711", "VX"), 3);
  EXPECT_EQ(oex.CountItems("B-4711", "ZZ"), 2);
  EXPECT_EQ(oex.CountItems("B-0000", "VX"), 0);
}

}  // namespace
}  // namespace kelmoria
