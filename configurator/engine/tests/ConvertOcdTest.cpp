/*
 * Checks the functions that turn semicolon-separated catalogue and series lines and manufacturer
 * XML into records, along with the text, date and number helpers beside them. The parsers write
 * into a record the caller owns, so several tests preset a field first to see whether it is
 * overwritten, cleared or left alone. Input with too few fields is ignored or answered with false,
 * while a bad number in a strict integer field throws EConvertError. Dates are compared as text
 * through one helper.
 */
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "article_ocd.h"
#include "convert_OCD.h"

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::convert_OCD;

namespace {

// Day number 0 stands for "no date" and is shown as "0", so a missing or refused date can't be
// mistaken for a formatted one in the comparisons.
std::string Date(TDateTime d) { return d.Value() == 0.0 ? "0" : d.FormatDate(); }

TEST(ConvertCatalogLine, FillsEveryField) {
  TOCDCatalogXCFRec rec;
  rec.ManufacturerID = "M1";
  // The text field holds both a semicolon and doubled quotes. The semicolon must not split it,
  // because it stands inside quotes, and each doubled quote becomes a single one. The line carries
  // no manufacturer, so the ID set beforehand has to survive the call.
  ParseXCFCatalogLine(
      "\"12\";\"A\";\"345\";\"ART-1\";\"Stuhl; \"\"gepolstert\"\"\";\"S1\";\"01.02.2020\";\"31.12.2030\";\"V1\";\"R1\";", rec);
  EXPECT_EQ(rec.StructureID, 12);
  EXPECT_EQ(rec.Item_Typ, "A");
  EXPECT_EQ(rec.XCFArticleCounter, 345);
  EXPECT_EQ(rec.XCFArticleID, "ART-1");
  EXPECT_EQ(rec.Textline, "Stuhl; \"gepolstert\"");
  EXPECT_EQ(rec.ManufacturerID, "M1");
  EXPECT_EQ(rec.SerieID, "S1");
  EXPECT_EQ(Date(rec.SerieDateFrom), "01.02.2020");
  EXPECT_EQ(Date(rec.SerieDateTo), "31.12.2030");
  EXPECT_EQ(rec.XCFVariant_ID, "V1");
  EXPECT_EQ(rec.RefSerie, "R1");
}

TEST(ConvertCatalogLine, ShortAndMalformedLines) {
  TOCDCatalogXCFRec rec;
  rec.XCFVariant_ID = "old";
  rec.RefSerie = "old";
  // Eight fields: the optional ones become empty; empty and bad dates are 0.
  ParseXCFCatalogLine("\"1\";\"F\";\"0\";;\"Ordner\";\"S\";;\"31.02.2020\"", rec);
  EXPECT_EQ(rec.StructureID, 1);
  EXPECT_EQ(rec.XCFArticleID, "");
  EXPECT_EQ(rec.Textline, "Ordner");
  EXPECT_EQ(Date(rec.SerieDateFrom), "0");
  EXPECT_EQ(Date(rec.SerieDateTo), "0");
  EXPECT_EQ(rec.XCFVariant_ID, "");
  EXPECT_EQ(rec.RefSerie, "");

  TOCDCatalogXCFRec untouched;
  untouched.Textline = "keep";
  // Six quoted fields and the final ";" split into seven, the last one empty. That is one short of
  // the eight needed, so the call returns without an exception and without touching the record.
  ParseXCFCatalogLine("\"1\";\"F\";\"0\";\"x\";\"y\";\"S\";", untouched);  // 7 fields
  EXPECT_EQ(untouched.Textline, "keep");
  EXPECT_EQ(untouched.StructureID, 0);

  // An empty or non-numeric integer field fails and leaves the record.
  EXPECT_THROW(ParseXCFCatalogLine(";\"F\";\"0\";\"x\";\"y\";\"S\";;;", untouched), EConvertError);
  // The bad number stands in the third field, after a good first one. The preset text must still
  // be there afterwards, so a failure may not leave the record's text half replaced.
  EXPECT_THROW(ParseXCFCatalogLine("\"1\";\"F\";\"zwei\";\"x\";\"y\";\"S\";;;", untouched), EConvertError);
  EXPECT_EQ(untouched.Textline, "keep");
}

// The series line as the server writes it: each field quoted and followed by ";".
std::string SerieLine(int fields, const char* formatVersion = "4.1", const char* dbVersion = "26") {
  // The position in this array is the field's position in the line. Index 17 is the database
  // version, 18 the placeholder flag and 19 the program ID, so cutting the line at 18 or 19 fields
  // removes the flag or just the program ID.
  const std::string values[] = {"7",  "S1", "EU",         "3",          "1.0",       "15.03.2021", "OCD",
                                "D",  "C",  "DE,EN",      "Serie Eins", formatVersion, "RC",      "2",
                                "01.01.2021", "31.12.2025", "R", dbVersion, "1",        "S1-SHORT"};
  std::string line;
  // An empty value is written as a bare ";" without quotes. Each field ends with ";", so splitting
  // gives one more, empty field: SerieLine(18) splits into nineteen. fields must not exceed 20,
  // the size of the array.
  for (int i = 0; i < fields; ++i) line += values[i].empty() ? ";" : "\"" + values[i] + "\";";
  return line;
}

TEST(ConvertSerieLine, FillsSeriesAndVersion) {
  TOCDSerieRec s;
  TOCDVersionRec v;
  ASSERT_TRUE(ParseSerieLine(SerieLine(20), s, v));
  EXPECT_EQ(s.Series_Counter, 7);
  EXPECT_EQ(s.SerieID, "S1");
  EXPECT_EQ(s.Distribution_Region, "EU");
  EXPECT_EQ(s.SVersion, 3);
  EXPECT_EQ(s.Release_Version, "1.0");
  EXPECT_EQ(Date(s.Release_Date), "15.03.2021");
  EXPECT_EQ(s.CatalogFormat, "OCD");
  EXPECT_EQ(s.DataType, "D");
  EXPECT_EQ(s.Category, "C");
  EXPECT_EQ(s.Languages, "DE,EN");
  EXPECT_EQ(s.Textline, "Serie Eins");
  EXPECT_EQ(s.Program_ID, "S1-SHORT");
  EXPECT_EQ(v.FormatVersion, "4.1");
  EXPECT_DOUBLE_EQ(v.FormatVersionFloat, 4.1);
  EXPECT_EQ(v.RelCoding, "RC");
  EXPECT_EQ(v.DataVersion, "2");
  EXPECT_EQ(Date(v.DateFrom), "01.01.2021");
  EXPECT_EQ(Date(v.DateTo), "31.12.2025");
  EXPECT_EQ(v.Region, "R");
  EXPECT_EQ(v.DBVersion_qvo, 26);
  EXPECT_TRUE(v.PlaceHolderOn);
}

TEST(ConvertSerieLine, FieldCountsAndFallbacks) {
  struct {
    int fields;
    bool placeHolder;
    // With 18 fields the placeholder flag is empty and reads as false. Without a program ID the
    // series ID "S1" takes its place.
    const char* programId;
  } cases[] = {{18, false, "S1"}, {19, true, "S1"}, {20, true, "S1-SHORT"}};
  for (const auto& c : cases) {
    TOCDSerieRec s;
    TOCDVersionRec v;
    ASSERT_TRUE(ParseSerieLine(SerieLine(c.fields), s, v)) << c.fields;
    EXPECT_EQ(v.PlaceHolderOn, c.placeHolder) << c.fields;
    // Nineteen fields and the final ";" split into an empty twentieth.
    EXPECT_EQ(s.Program_ID, c.programId) << c.fields;
  }

  TOCDSerieRec s;
  s.SerieID = "keep";
  TOCDVersionRec v;
  v.Region = "keep";
  // 17 fields, no final ";": fewer than 18.
  std::string line = SerieLine(17);
  // With its final ";" the line would split into 18 fields, the last one empty, and so reach the
  // minimum. Removing it leaves 17, which must be refused with both records unchanged.
  line.pop_back();
  EXPECT_FALSE(ParseSerieLine(line, s, v));
  EXPECT_EQ(s.SerieID, "keep");
  EXPECT_EQ(v.Region, "keep");
}

TEST(ConvertSerieLine, TheSeriesVersionTextNeverRefusesTheLine) {
  // catalogues store the series version as text; the record keeps its
  // leading whole number
  const std::pair<const char*, int> versions[] = {
      {"3", 3}, {"1.0", 1}, {"12.5", 12}, {"2b", 2}, {"", 0}, {"V1", 0}, {"-1", -1}};
  for (const auto& [text, expected] : versions) {
    std::string line = SerieLine(20);
    // The region is part of the search text so that the replacement hits the version field behind
    // it and not some other field. For "2b" the line then holds "EU";"2b"; and the record gets 2.
    const std::string field = "\"EU\";\"3\";";
    line.replace(line.find(field), field.size(), std::string("\"EU\";\"") + text + "\";");
    TOCDSerieRec s;
    TOCDVersionRec v;
    ASSERT_TRUE(ParseSerieLine(line, s, v)) << text;
    EXPECT_EQ(s.SVersion, expected) << text;
    EXPECT_EQ(s.Release_Version, "1.0") << text;
  }
}

TEST(ConvertSerieLine, FormatVersionAndDatabaseVersion) {
  // Only the point counts as decimal separator here. "4,1", an empty text and "abc" are not
  // numbers in that form and fall back to 1.0 without failing the line.
  const std::pair<const char*, double> versions[] = {{"4.1", 4.1}, {"4,1", 1.0}, {"", 1.0}, {"abc", 1.0}, {"3", 3.0}};
  for (const auto& [text, expected] : versions) {
    TOCDSerieRec s;
    TOCDVersionRec v;
    ASSERT_TRUE(ParseSerieLine(SerieLine(19, text), s, v));
    EXPECT_DOUBLE_EQ(v.FormatVersionFloat, expected) << text;
  }
  TOCDSerieRec s;
  TOCDVersionRec v;
  // An empty database version keeps what the record already holds, so 25 stays. The text "x" is
  // not skipped in this way but throws.
  v.DBVersion_qvo = 25;
  ASSERT_TRUE(ParseSerieLine(SerieLine(19, "4.1", ""), s, v));
  EXPECT_EQ(v.DBVersion_qvo, 25);
  EXPECT_THROW(ParseSerieLine(SerieLine(19, "4.1", "x"), s, v), EConvertError);
}

TEST(ConvertManufacturer, MatchesElementsByName) {
  pugi::xml_document doc;
  // Element names are compared with case, so <mna> must not replace the name read from <MNa>. The
  // unknown <Other> is skipped, and CITY keeps its preset value because no element supplies it.
  ASSERT_TRUE(doc.load_string("<XML><ManfI><ManfID>ABC</ManfID><CoD>05.06.2019</CoD><MNa>Möbel AG</MNa>"
                              "<ww1>www.example.de</ww1><Other>x</Other><mna>lower</mna></ManfI></XML>"));
  TOCDManufacturerRec rec;
  rec.CITY = "Bielefeld";
  ParseManufacturerXML(doc.child("XML").child("ManfI"), rec);
  EXPECT_EQ(rec.ManufacturerID, "ABC");
  EXPECT_EQ(Date(rec.CONVERT_DATE), "05.06.2019");
  EXPECT_EQ(rec.MANUFACTURER_NAME, "Möbel AG");
  EXPECT_EQ(rec.WWW1, "www.example.de");
  EXPECT_EQ(rec.CITY, "Bielefeld");
}

// Only double quotes count. Text after the closing quote is dropped, so "ab"cd gives ab, while a
// missing closing quote keeps everything up to the end.
TEST(ConvertText, Dequote) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"a\"\"b\"", "a\"b"}, {"\"\"", ""}, {"\"ab\"cd", "ab"}, {"abc", "abc"}, {"'x'", "'x'"}, {"\"open", "open"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Dequote(in), out) << in;
}

// Day and month may lack their leading zero and a time part is dropped. An impossible day such as
// 31.02. or year-first order gives no date instead of an error.
TEST(ConvertText, Dates) {
  const std::pair<const char*, const char*> cases[] = {{"01.02.2020", "01.02.2020"},
                                                       {"1.2.2020", "01.02.2020"},
                                                       {"01.02.2020 00:00:00", "01.02.2020"},
                                                       {"", "0"},
                                                       {"31.02.2020", "0"},
                                                       {"2020-02-01", "0"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Date(TextToDate(in)), out) << in;
  EXPECT_EQ(Date(DateFromQuotedText("\"24.12.2024\"")), "24.12.2024");
  EXPECT_EQ(Date(DateFromQuotedText("\"\"")), "0");
}

TEST(ConvertText, DateRangeText) {
  // The two dates of 1949 stand on either side of a limit: 18.12.1949 is treated as not set and
  // gives an empty range, 19.12.1949 is the first day that is shown.
  const TDateTime start(2020, 3, 1), end(2030, 6, 30), old(1949, 12, 18), set(1949, 12, 19);
  EXPECT_EQ(DateRangeText(start, end), "01.03.2020 - 30.06.2030");
  EXPECT_EQ(DateRangeText(start, TDateTime()), "> 01.03.2020");
  EXPECT_EQ(DateRangeText(TDateTime(), end), "< 30.06.2030");
  EXPECT_EQ(DateRangeText(TDateTime(), TDateTime()), "");
  EXPECT_EQ(DateRangeText(old, TDateTime()), "");
  EXPECT_EQ(DateRangeText(set, TDateTime()), "> 19.12.1949");
}

// Parts fill the result from the right, so a single part is the third and two parts are the second
// and third. Empty parts are passed over, which lets "::a::b::c" read like "a:b:c". Of five parts
// the third and last are joined, giving "C:E" without the D. A colon in single quotes does not
// split, and the result is upper case.
TEST(ConvertText, SplitColonPath) {
  struct {
    const char* text;
    const char* a;
    const char* b;
    const char* c;
  } cases[] = {{"AB:CHAIR:OAK", "AB", "CHAIR", "OAK"}, {"OAK", "", "", "OAK"},       {"chair:oak", "", "CHAIR", "OAK"},
               {"A:B:C:D", "A", "B", "C:D"},          {"A:B:C:D:E", "A", "B", "C:E"}, {"::a::b::c", "A", "B", "C"},
               {"'x:y':z", "", "'X:Y'", "Z"},         {"", "", "", ""},               {"äb:c", "", "ÄB", "C"}};
  for (const auto& c : cases) {
    const TColonPath p = SplitColonPath(c.text);
    EXPECT_EQ(p.First, c.a) << c.text;
    EXPECT_EQ(p.Second, c.b) << c.text;
    EXPECT_EQ(p.Third, c.c) << c.text;
  }
  // Joining leaves the case alone and writes the "::" form, which SplitColonPath can read again.
  EXPECT_EQ(JoinColonPath("ab", "chair", "oak"), "::ab::chair::oak");
}

TEST(ArticleFormats, PointAndCommaNumbers) {
  double d = 0;
  EXPECT_TRUE(TryStrToFloat("12.5", d, OCDFormatPoint));
  EXPECT_DOUBLE_EQ(d, 12.5);
  EXPECT_FALSE(TryStrToFloat("12,5", d, OCDFormatPoint));
  EXPECT_TRUE(TryStrToFloat("12,5", d, OCDFormatComma));
  EXPECT_DOUBLE_EQ(d, 12.5);
  EXPECT_FALSE(TryStrToFloat("12.5", d, OCDFormatComma));
  EXPECT_EQ(FloatToStr(2.5, OCDFormatComma), "2,5");
  EXPECT_EQ(FloatToStr(2.5, OCDFormatPoint), "2.5");
  // Currency keeps four decimals, so 1234,56789 is rounded to 1234.5679. ToString writes a point
  // even though the input was read with a comma.
  EXPECT_EQ(StrToCurr("1234,56789", OCDFormatComma).ToString(), "1234.5679");
  EXPECT_THROW(StrToFloat("x", OCDFormatPoint), EConvertError);
  EXPECT_THROW(StrToCurr("1.234,5", OCDFormatComma), EConvertError);
}

}  // namespace
