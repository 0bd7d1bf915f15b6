/*
 * Checks the report engine from template text to finished pages. The engine tests parse an XML
 * template, put records into in-memory pipelines, hand the addresses of these to a TReportEngine
 * and let it run, either into a PDF read back as text or into a TPageCollector whose items or
 * rendered pixels are compared. The others exercise single parts: the way of a template through
 * XML and back, the refusal of unreadable ones, display formats, expressions and RTF. As the
 * engine is given addresses, the pipelines are declared before it and live on through each run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MissingDependency.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"

namespace kelmoria::report {
namespace {

using namespace testsupport;

// The expected amounts show that record n carries n * 1.2345: record 1 prints as 1,23 and record 7
// (8.6415) as 8,64. The seven records of Köln add up to 28 * 1.2345 = 34.566, those of München (8
// to 14) to 77 * 1.2345 = 95.0565. The group sums are made of the stored amounts; adding the
// rounded rows of Köln would give 34,56.
TEST(ReportPdf, GroupsSumsAndPageNumbersPerPage) {
  if (!HavePdfToText()) KELMORIA_SKIP_MISSING("pdftotext (poppler-utils)");
  auto t = ParseTemplate(GroupedTemplate, "Kundenliste");
  auto data = Customers();
  TReportEngine engine(t, {&data});
  auto file = (kelmoria::testing::TempDir() / "liste.pdf").string();
  WritePdf(engine, file);
  auto pages = PdfPages(file);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(InOrder(pages[0], {"Kundenübersicht", "Köln", "Kunde 1 Weiß", "1,23 €", "Kunde 7 Weiß", "8,64 €",
                                 "Summe Köln: 34,566 €", "Seite 1 von 3"}))
      << pages[0];
  // München must be absent from page one, heading included, while page two holds the group from
  // record 8 to its sum. A group merely broken at the page end would leave its heading here.
  EXPECT_EQ(pages[0].find("München"), std::string::npos) << "a group starts on the next page when it does not fit";
  EXPECT_TRUE(InOrder(pages[1], {"Kundenübersicht", "München", "Kunde 8 Weiß", "Kunde 14 Weiß",
                                 "Summe München: 95,0565 €", "Seite 2 von 3"}))
      << pages[1];
  // 285,17 € is the total over all 21 records, 231 * 1.2345 = 285.1695, rounded by its format. The
  // records of Würzburg alone would give 126 * 1.2345 = 155.547.
  EXPECT_TRUE(InOrder(pages[2], {"Würzburg", "Kunde 21 Weiß", "25,92 €", "Summe Würzburg", "285,17 €", "Seite 3 von 3"}))
      << pages[2];
}

TEST(ReportPdf, EmptyDataStillGivesOnePage) {
  if (!HavePdfToText()) KELMORIA_SKIP_MISSING("pdftotext (poppler-utils)");
  auto t = ParseTemplate(GroupedTemplate, "Kundenliste");
  // The fields are there but no rows. A pipeline without the fields would raise the error for a
  // missing field instead of showing the empty case.
  TMemoryPipeline empty("HAUPTDATEN", {"Wohnort", "Name 1", "Betrag"});
  TReportEngine engine(t, {&empty});
  auto file = (kelmoria::testing::TempDir() / "leer.pdf").string();
  WritePdf(engine, file);
  auto pages = PdfPages(file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(InOrder(pages[0], {"Kundenübersicht", "0,00 €", "Seite 1 von 1"})) << pages[0];
  // Without a record no group begins, so no group sum is printed, while the total still appears as
  // 0,00 €.
  EXPECT_EQ(pages[0].find("Summe"), std::string::npos);
}

// An element's position counts from the page margin and the top of its band. The test measures
// dark pixels in the rendered page, so it covers layout and drawing together.
TEST(ReportLayout, ElementsSitAtTheirMillimetrePositionAt300Dpi) {
  const char* xml = R"(<kelmoria-report version="1" name="Lage">
    <page width="100" height="80" left="12" top="8" right="10" bottom="10"/>
    <band type="detail" height="30">
      <rect name="Kasten" x="20" y="10" w="30" h="12" pen="0.3" filled="true"/>
      <field name="Feld" x="8" y="25" w="40" h="5" field="Wert" size="12"/>
    </band></kelmoria-report>)";
  auto t = ParseTemplate(xml, "Lage");
  TMemoryPipeline data("HAUPTDATEN", {"Wert"});
  data.AddRow({std::string("IIII")});
  TReportEngine engine(t, {&data});
  TPageCollector pages;
  engine.Run(pages);
  ASSERT_EQ(pages.Pages.size(), 1u);
  QImage img = RenderPage(pages.Pages[0], 300);
  // Pixels per millimetre: 300 / 25.4 = 11.81, which makes the page of 100 mm 1181 pixels wide.
  const double k = 300 / 25.4;
  EXPECT_EQ(img.width(), std::lround(100 * k));
  auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
  // the rectangle's left edge: margin 12 + x 20 = 32 mm, its top 8 + 10 = 18 mm
  int row = static_cast<int>(std::lround(24 * k));
  // The row at 24 mm lies between the rectangle's edges at 18 and 30 mm and above the text at 33
  // mm, so the first dark pixel from the left belongs to the rectangle.
  int left = 0;
  while (left < img.width() && !dark(left, row)) ++left;
  // Half the pen, 0.15 mm, may lie outside the nominal edge. 32 mm is pixel 378, and the tolerance
  // comes to 1 + 1.8 = 2.8 pixels. A scan that finds nothing ends at the image width and fails
  // here.
  EXPECT_NEAR(left, 32 * k, 1.0 + 0.15 * k) << "the pen of 0.3 mm straddles the edge";
  // 40 mm is inside the rectangle's width, which runs from 32 to 62 mm.
  int col = static_cast<int>(std::lround(40 * k));
  int top = 0;
  while (top < img.height() && !dark(col, top)) ++top;
  EXPECT_NEAR(top, 18 * k, 1.0 + 0.15 * k);
  // the field's text starts at 20 mm, 33 mm; glyphs keep a small side bearing
  int fx = static_cast<int>(std::lround(20 * k)), fy = static_cast<int>(std::lround(33 * k));
  // -1 means nothing found and fails the lower bounds below. Each scan begins 5 pixels before the
  // expected start in the direction it measures, so text set too high or too far left is noticed.
  // Both end 10 mm to the right, at 30 mm, short of the rectangle's edge at 32 mm.
  int firstX = -1, firstY = -1;
  for (int y = fy - 5; y < fy + static_cast<int>(5 * k) && firstY < 0; ++y)
    for (int x = fx - 5; x < fx + static_cast<int>(10 * k); ++x)
      if (dark(x, y)) {
        // The break leaves the inner loop alone; the outer one ends through its own condition on
        // firstY.
        firstY = y;
        break;
      }
  for (int x = fx - 5; x < fx + static_cast<int>(10 * k) && firstX < 0; ++x)
    for (int y = fy; y < fy + static_cast<int>(5 * k); ++y)
      if (dark(x, y)) {
        firstX = x;
        break;
      }
  EXPECT_GE(firstX, fx - 1);
  // 0.6 mm allows 7 pixels for the side bearing; 1.5 mm below allows 17 pixels for the space
  // between the field's top and the capitals.
  EXPECT_LE(firstX, fx + static_cast<int>(0.6 * k));
  EXPECT_GE(firstY, fy - 1);
  EXPECT_LE(firstY, fy + static_cast<int>(1.5 * k));
}

TEST(ReportTemplateXml, WrittenTemplateReadsBackTheSame) {
  auto t = ParseTemplate(GroupedTemplate, "x");
  TElement img;
  img.Kind = TElementKind::Image;
  img.Name = "Logo";
  // The byte 250 is no ASCII character, so the image has to be encoded to survive in XML text.
  img.ImageData = {1, 2, 3, 250};
  t.PageHeader->Elements.push_back(img);
  t.Detail->SubReports.push_back({"Kontakte", TBand{TBandKind::Detail, 4, {}, {}}});
  std::string xml = WriteTemplate(t);
  auto back = ParseTemplate(xml, "y");
  // Equal texts show that writing is stable, but a value dropped by the first write would be
  // missing from both. The checks below therefore look at single values as well.
  EXPECT_EQ(WriteTemplate(back), xml);
  // The name inside the XML wins over the one passed to ParseTemplate, here "x" and "y".
  EXPECT_EQ(back.Name, "Kundenliste");
  ASSERT_EQ(back.Groups.size(), 1u);
  EXPECT_EQ(back.Groups[0].Field, "Wohnort");
  EXPECT_EQ(back.PageHeader->Elements.back().ImageData, img.ImageData);
  EXPECT_EQ(back.Detail->SubReports.at(0).Pipeline, "Kontakte");
  EXPECT_EQ(back.Detail->Elements[1].Format, "#,##0.00 €");
}

// The name expected in each message is the one passed to ParseTemplate, as these texts carry none
// of their own. ADD_FAILURE does not end the test, so one accepted text does not hide the cases
// after it.
TEST(ReportTemplateXml, UnreadableTemplatesAreRefusedWithTheirName) {
  struct TCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> inMessage;
  };
  // The binary case states its length, 15, because its last byte is a zero, at which a string
  // built from the bare literal would stop.
  const TCase cases[] = {
      {"not XML", "<kelmoria-report version=\"1\"><band", {"Rechnung", "kein gültiges XML"}},
      {"newer version", "<kelmoria-report version=\"7\"/>", {"Rechnung", "Format 7"}},
      {"former binary layout", std::string("TPF0\x0bTppReport\0\0", 15), {"Rechnung", "Windows-System"}},
      {"former text layout", "object ppReport1: TppReport\n  end", {"Rechnung", "Windows-System"}},
      {"no version", "<kelmoria-report/>", {"Rechnung", "Formatversion"}},
      {"unknown band", "<kelmoria-report version=\"1\"><band type=\"foo\"/></kelmoria-report>", {"Rechnung", "foo"}},
  };
  for (const auto& c : cases) {
    try {
      ParseTemplate(c.bytes, "Rechnung");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EReportError& e) {
      for (const auto& part : c.inMessage) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(ReportEngineChecks, MissingFieldNamesTemplateAndElementAndWritesNothing) {
  const char* xml = R"(<kelmoria-report version="1" name="Brief">
    <band type="detail" height="6"><field name="Anrede" field="Anredeform"/></band></kelmoria-report>)";
  auto t = ParseTemplate(xml, "Brief");
  auto data = Customers(1);
  // The constructor stands outside the try block: a missing field must not be reported before the
  // run that writes.
  TReportEngine engine(t, {&data});
  auto target = kelmoria::testing::TempDir() / "brief.pdf";
  // An older file stands at the target, so a failed run that touches it is noticed.
  kelmoria::testing::WriteFile(target, "alt");
  try {
    WritePdf(engine, target.string());
    FAIL() << "no error";
  } catch (const EReportError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("Brief"), std::string::npos) << m;
    EXPECT_NE(m.find("Anrede"), std::string::npos) << m;
    EXPECT_NE(m.find("Anredeform"), std::string::npos) << m;
  }
  EXPECT_EQ(kelmoria::testing::ReadFile(target), "alt");
  // The one entry is the old file itself; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1);

  // The open parenthesis has to pass ParseTemplate and the engine's constructor, both outside
  // EXPECT_THROW. Validate reports it without any output being written.
  const char* badExpr = R"(<kelmoria-report version="1" name="Brief">
    <band type="detail" height="6"><computed name="Rechnung">[Betrag] * (2</computed></band></kelmoria-report>)";
  auto t2 = ParseTemplate(badExpr, "Brief");
  TReportEngine e2(t2, {&data});
  EXPECT_THROW(e2.Validate(), EReportError);
}

TEST(ReportText, DisplayFormats) {
  struct TCase {
    db::TValue value;
    const char* format;
    const char* shown;
  };
  // Currency counts in ten-thousandths: raw 12345678 is 1234.5678 and shows as 1.234,57, raw 5 is
  // 0.0005 and shows as 0,00. The pattern "0" neither groups nor keeps decimals, so 123456.789
  // becomes 123457, and "##" leaves out zeros at the end, so 1.5 becomes 1,5. A text passes a
  // number pattern unchanged, and an empty value gives an empty text even with a pattern.
  const TCase cases[] = {
      {Currency::FromRaw(12345678), "#,##0.00 €", "1.234,57 €"},
      {Currency::FromRaw(-12345678), "#,##0.00", "-1.234,57"},
      {Currency::FromRaw(5), "0.00", "0,00"},
      {Currency::FromRaw(1234567890), "0", "123457"},
      {Currency::FromRaw(15000), "0.##", "1,5"},
      {std::int32_t(42), "", "42"},
      {Currency::FromRaw(25000), "", "2,5"},
      {TDateTime(2026, 12, 24), "", "24.12.2026"},
      {TDateTime(2026, 3, 5, 14, 30), "dd.MM.yy hh:mm", "05.03.26 14:30"},
      {std::string("Straße"), "#,##0", "Straße"},
      {db::TValue{}, "#,##0.00", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value, c.format), c.shown) << c.format;
}

TEST(ReportText, Expressions) {
  TExprContext ctx;
  ctx.Page = 2;
  ctx.Pages = 3;
  // Menge is an integer and Preis a Currency of 1.9990, so their product mixes types: 3 * 1.9990 =
  // 5.9970, raw 59970. Name is answered for the pipeline Kunde alone, which proves that
  // [Kunde.Name] is split at the dot.
  ctx.FieldValue = [](const std::string& pipe, const std::string& field) -> db::TValue {
    if (field == "Menge") return std::int32_t(3);
    if (field == "Preis") return Currency::FromRaw(19990);
    if (pipe == "Kunde" && field == "Name") return std::string("Müller");
    return {};
  };
  ctx.SumValue = [](const std::string& n, Currency& v) {
    if (n != "Summe") return false;
    v = Currency(100);
    return true;
  };
  struct TCase {
    const char* text;
    db::TValue result;
  };
  // Multiplication binds before subtraction: 100 - 1.9990 * 2 = 96.0020, raw 960020. The leading
  // minus takes the whole parenthesis, -3 * 3 = -9. Division by zero gives 0, not an error.
  const TCase cases[] = {
      {"\"Seite \" + Page + \" von \" + Pages", std::string("Seite 2 von 3")},
      {"[Menge] * [Preis]", Currency::FromRaw(59970)},
      {"Summe - [Preis] * 2", Currency::FromRaw(960020)},
      {"-(1 + 2) * 3", Currency(-9)},
      {"Summe / 0", Currency()},
      {"'Herr ' + [Kunde.Name]", std::string("Herr Müller")},
      {"10 / 4", Currency::FromRaw(25000)},
  };
  for (const auto& c : cases) {
    TExpression e(c.text, "Test");
    // ToValue brings either kind of result, text or Currency, into the type of the table. Numbers
    // are expected as Currency, even where an integer field went in.
    EXPECT_EQ(ToValue(e.Evaluate(ctx)), c.result) << c.text;
  }
  // In turn: a missing operand, an open parenthesis, an open bracket, an open quote and an unknown
  // character. The constructor itself throws, so no context is needed to find them.
  for (const char* bad : {"1 +", "(1", "[Feld", "\"offen", "1 $ 2"}) EXPECT_THROW(TExpression(bad, "Test"), EReportError) << bad;
}

TEST(ReportText, RtfBecomesPlainText) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\pard Sch\\'f6ne Gr\\'fc\\'dfe\\par "
      "Preis 5\\'80 \\u8364? {\\b fett}\\par}";
  EXPECT_EQ(RtfToPlainText(rtf), "Schöne Grüße\nPreis 5€ € fett");
  EXPECT_EQ(RtfToPlainText("kein RTF"), "kein RTF");
}

TEST(ReportEngineRun, SubReportRowsFollowTheirMasterRecord) {
  const char* xml = R"(<kelmoria-report version="1" name="Kunden mit Kontakten">
    <page width="150" height="200" left="10" top="10" right="10" bottom="10"/>
    <band type="detail" height="6"><field name="Kunde" field="Name 1"/>
      <subreport pipeline="Kontakte"><band type="detail" height="5">
        <field name="Kontakt" x="10" w="60" field="Name"/></band></subreport>
    </band></kelmoria-report>)";
  auto t = ParseTemplate(xml, "x");
  TMemoryPipeline main("HAUPTDATEN", {"Name 1"});
  main.AddRow({std::string("Alpha")});
  main.AddRow({std::string("Beta")});
  TMemoryPipeline contacts("Kontakte", {"Name"});
  // the contacts follow the master's record, as a record-change event does it
  main.RecordChanged.push_back([&] {
    // Without clearing, the contacts of Alpha would still be there when the master moves on to
    // Beta.
    contacts.Clear();
    std::string who = std::get<std::string>(main.Value("Name 1"));
    for (int i = 1; i <= (who == "Alpha" ? 2 : 1); ++i) contacts.AddRow({who + " Kontakt " + std::to_string(i)});
  });
  TReportEngine engine(t, {&main, &contacts});
  TPageCollector pages;
  engine.Run(pages);
  ASSERT_EQ(pages.Pages.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& row : TextRows(pages.Pages[0]))
    for (const auto* it : row) texts.push_back(it->Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "Alpha Kontakt 1", "Alpha Kontakt 2", "Beta", "Beta Kontakt 1"}));

  // over the current record only
  main.First();
  // The master now stands on Beta. With AllRecords off, the run has to stay there and not return
  // to Alpha.
  main.Next();
  main.AllRecords = false;
  TPageCollector one;
  // The same engine runs a second time, so nothing of the first run may show up in this one.
  engine.Run(one);
  std::vector<std::string> single;
  for (const auto& row : TextRows(one.Pages.at(0)))
    for (const auto* it : row) single.push_back(it->Text);
  EXPECT_EQ(single, (std::vector<std::string>{"Beta", "Beta Kontakt 1"}));
}

// A band with a condition is left out, taking no room, for the records
// where it gives 0 or an empty text; the condition survives the XML.
TEST(ReportEngineRun, ABandWithAConditionIsLeftOutWhereItGivesNothing) {
  // Three subreports read the same pipeline in turn, so each must begin at its first record again.
  // The first two print record two alone, where Rabatt is 2.5 and Hinweis is "Skonto"; the third
  // has no condition and prints both rates.
  const char* xml = R"(<kelmoria-report version="1" name="Steuersätze">
    <page width="150" height="200" left="10" top="10" right="10" bottom="10"/>
    <band type="summary" height="6"><text name="Kopf">Summen</text>
      <subreport pipeline="Mwst"><band type="detail" height="5" printwhen="[Rabatt]">
        <field name="Rabatt" x="10" w="40" field="Rabatt" format="abzgl. #,##0.00 %"/></band></subreport>
      <subreport pipeline="Mwst"><band type="detail" height="5" printwhen="[Hinweis]">
        <field name="Hinweis" x="10" w="40" field="Hinweis"/></band></subreport>
      <subreport pipeline="Mwst"><band type="detail" height="5">
        <field name="Satz" x="10" w="40" field="Satz" format="#,##0 %"/></band></subreport>
    </band></kelmoria-report>)";
  const TReportTemplate t = ParseTemplate(xml, "x");
  EXPECT_EQ(ParseTemplate(WriteTemplate(t), "y").Summary->SubReports.at(0).Detail.PrintWhen, "[Rabatt]");
  TMemoryPipeline main("HAUPTDATEN", {"Name"});
  main.AddRow({std::string("eins")});
  TMemoryPipeline mwst("Mwst", {"Satz", "Rabatt", "Hinweis"});
  // This record covers both ways of giving nothing: a number of 0 and an empty text.
  mwst.AddRow({Currency(7), Currency(), std::string()});
  mwst.AddRow({Currency(19), Currency::FromDouble(2.5), std::string("Skonto")});
  TReportEngine engine(t, {&main, &mwst});
  TPageCollector pages;
  engine.Run(pages);
  ASSERT_EQ(pages.Pages.size(), 1u);
  std::vector<std::string> texts;
  std::vector<double> tops;
  for (const auto& row : TextRows(pages.Pages[0]))
    for (const auto* it : row) {
      texts.push_back(it->Text);
      tops.push_back(it->Rect.top());
    }
  EXPECT_EQ(texts, (std::vector<std::string>{"Summen", "abzgl. 2,50 %", "Skonto", "7 %", "19 %"}));
  ASSERT_EQ(tops.size(), 5u);
  // The summary band is 6 mm high and the first printed row follows it directly. Room kept for the
  // record without Rabatt would make the distance 6 + 5 = 11.
  EXPECT_DOUBLE_EQ(tops[1] - tops[0], 6) << "the left-out row takes no room";
  // One row of 5 mm, although the second subreport leaves out its first record too; otherwise this
  // would be 10.
  EXPECT_DOUBLE_EQ(tops[2] - tops[1], 5);

  // a condition over a field the pipeline does not have is refused, naming the band
  TReportTemplate bad = t;
  bad.Summary->SubReports[0].Detail.PrintWhen = "[Nachlass]";
  // The engine is built inside the try block, so the error may come from the constructor or from
  // the run.
  try {
    TReportEngine e(bad, {&main, &mwst});
    TPageCollector none;
    e.Run(none);
    ADD_FAILURE() << "ran with an unknown field";
  } catch (const EReportError& e) {
    EXPECT_NE(std::string(e.what()).find("Bedingung des Bereichs"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Nachlass"), std::string::npos) << e.what();
  }
}

TEST(ReportEngineRun, CarriedSumsLeaveTheBreakingRecordToTheNextPage) {
  // three rows fit a page; the carried sum stands at each page end but the
  // last and at each page top but the first
  auto t = ParseTemplate(R"XML(<kelmoria-report version="1" name="Uebertrag" pipeline="Zeilen">
  <page width="100" height="60" left="10" top="10" right="10" bottom="10"/>
  <sum name="S" field="Betrag"/>
  <band type="pageheader" height="5"><computed name="Kopf" x="0" y="0" w="40" h="5" pages="notfirst">S</computed></band>
  <band type="detail" height="10"><field name="Betrag" x="0" y="0" w="40" h="5" field="Betrag"/></band>
  <band type="pagefooter" height="5"><computed name="Fuss" x="0" y="0" w="40" h="5" pages="notlast">S</computed></band>
</kelmoria-report>)XML",
                         "x");
  EXPECT_EQ(ParseTemplate(WriteTemplate(t), "y").PageFooter->Elements[0].Pages, TElement::NotLastPage);
  TMemoryPipeline zeilen("Zeilen", {"Betrag"});
  // Powers of two let each sum tell which rows are in it: 7 is 1 + 2 + 4, and 63 adds 8 + 16 + 32.
  // If the record that breaks the page were added before the footer is filled, page one would show
  // 15.
  for (int v : {1, 2, 4, 8, 16, 32, 64}) zeilen.AddRow({Currency(v)});
  TReportEngine engine(t, {&zeilen});
  TPageCollector pages;
  // The page of 60 mm less 20 mm of margins and 10 mm of header and footer leaves 30 mm, three
  // rows of 10 mm. Seven records thus fill 3 + 3 + 1 rows.
  ASSERT_EQ(engine.Run(pages), 3);
  // Picks the texts by element name, so detail rows do not disturb the comparison; an element left
  // out on a page gives an empty list.
  auto texts = [&](int page, const char* element) {
    std::vector<std::string> out;
    for (const auto& it : pages.Pages[static_cast<std::size_t>(page)].Items)
      if (it.Element == element) out.push_back(it.Text);
    return out;
  };
  EXPECT_EQ(texts(0, "Kopf"), std::vector<std::string>{});
  EXPECT_EQ(texts(0, "Fuss"), std::vector<std::string>{"7"});
  EXPECT_EQ(texts(1, "Kopf"), std::vector<std::string>{"7"});
  EXPECT_EQ(texts(1, "Fuss"), std::vector<std::string>{"63"});
  // The header repeats what page two ended with; the row of 64 on this page is not yet in it.
  EXPECT_EQ(texts(2, "Kopf"), std::vector<std::string>{"63"});
  EXPECT_EQ(texts(2, "Fuss"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelmoria::report
