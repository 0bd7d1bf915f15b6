// The exchange file's frame and value texts, without a database.
#include <gtest/gtest.h>

#include "ImportFile.h"
#include "UnitVorgangExportFormat.h"

namespace kelmoria {
namespace {

// Checks the exchange format's helpers on documents held in memory: the version check, number and
// date texts, Latin-1 output and the bzip2 container. Doc parses a text through the same loader
// that the round trips use, and Message turns a refusal into its text, so that tables of cases can
// compare results and errors alike. Where writer and reader both exist, a value goes out through
// one and back through the other.
pugi::xml_document Doc(const std::string& text) {
  pugi::xml_document d;
  LoadExchangeDocument(d, text);
  return d;
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVorgangExportError& e) {
    return e.what();
  }
  return "<none>";
}

TEST(VorgangExportFormat, VersionCheckRefusesWhatItCannotRead) {
  struct Case {
    const char* body;
    const char* message;
    const char* why;
  } cases[] = {
      {"", "Falsches Dateiformat!", "empty root"},
      {"<T_VORGANG/>", "Falsches Dateiformat!", "first child is not VERSION"},
      {"<VERSION/>", "Version hat keinen Wert!", "empty version"},
      {"<VERSION>2</VERSION>", "Falsche Dateiversion", "a newer version"},
      {"<VERSION>0</VERSION>", "Falsche Dateiversion", "0 would pass and import nothing"},
      {"<VERSION>-3</VERSION>", "Falsche Dateiversion", "negative likewise"},
      {"<VERSION>eins</VERSION>", "Falsche Dateiversion", "no integer"},
      {"<VERSION>1</VERSION><T_VORGANG/>", "<none>", "the one version written"},
  };
  for (const Case& c : cases) {
    // Each body is put inside a complete root element, so the text parses and the refusal comes
    // from CheckVersion, not from the XML loader.
    auto d = Doc(std::string("<sales_qvo>") + c.body + "</sales_qvo>");
    EXPECT_EQ(Message([&] { CheckVersion(d.child("sales_qvo")); }), c.message) << c.why;
  }
}

TEST(VorgangExportFormat, FloatTextsHaveFifteenDigitsAndAPoint) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"},           {2.5, "2.5"},         {-49.99, "-49.99"},
               {100, "100"},       {0.00001, "0.00001"}, {0.000001, "1E-6"},
               {1.0 / 3, "0.333333333333333"}, {123456789012345.0, "123456789012345"},
               {1e15, "1E15"},     {1.5e20, "1.5E20"},   {19.0, "19"}};
  // The exponent form starts where fifteen digits no longer reach: 123456789012345 stays plain,
  // 1e15 needs sixteen and becomes 1E15. On the small side 0.00001 is still plain and 0.000001
  // becomes 1E-6.
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToExchangeStr(c.value), c.text) << c.value;
    // The value read is compared with the text's own value, not with c.value: 1/3 loses digits
    // when it is cut to fifteen.
    EXPECT_DOUBLE_EQ(ExchangeStrToFloat(c.text, "X"), std::stod(c.text));
  }
  EXPECT_EQ(Message([] { ExchangeStrToFloat("2,5", "PROZ_EK"); }),
            "Der Wert \"2,5\" im Feld PROZ_EK ist keine gültige Zahl.");
  EXPECT_EQ(Message([] { ExchangeStrToFloat("", "PREIS_VK"); }), "Der Wert \"\" im Feld PREIS_VK ist keine gültige Zahl.");
}

TEST(VorgangExportFormat, DatesWriteAttributesAndReadByTheReadersRule) {
  pugi::xml_document d;
  auto root = d.append_child("r");
  // The three values cover a full time, a date whose time is midnight and is therefore left out of
  // the text, and the default value, which is written without attributes and read back as 0.
  const TDateTime t(2024, 3, 5, 14, 7, 9), midnight(2024, 12, 31), zero;
  WriteDate(root, "A", &t);
  WriteDate(root, "B", &midnight);
  WriteDate(root, "C", &zero);
  WriteDate(root, "D", nullptr);
  EXPECT_STREQ(root.child("A").text().get(), "05.03.2024 14:07:09");
  EXPECT_EQ(root.child("A").attribute("month").as_int(), 3);
  EXPECT_STREQ(root.child("A").attribute("day").value(), "5");  // no leading zero
  EXPECT_STREQ(root.child("B").text().get(), "31.12.2024");
  EXPECT_FALSE(root.child("C").first_attribute());
  EXPECT_STREQ(root.child("D").text().get(), "");
  EXPECT_EQ(ReadDate(root.child("A")), t);
  EXPECT_EQ(ReadDate(root.child("B")), midnight);
  EXPECT_EQ(ReadDate(root.child("C")).Value(), 0);

  struct Case {
    const char* xml;
    TDateTime expected;
    const char* why;
  } cases[] = {
      {"<X year=\"2020\"/>", TDateTime(2020, 1, 1), "year alone is 1 January, midnight"},
      {"<X year=\"2020\" month=\"2\" day=\"29\" hour=\"23\">egal</X>", TDateTime(2020, 2, 29, 23), "attributes win"},
      {"<X>07.08.2021</X>", TDateTime(2021, 8, 7), "text without attributes"},
      {"<X>7.8.2021 06:05</X>", TDateTime(2021, 8, 7, 6, 5), "text with a time"},
  };
  // Absent attributes take the lowest value: year 2020 alone gives month 1, day 1, 00:00. The text
  // "egal" would be refused by itself, so the second case also shows that text is not parsed when
  // attributes are present.
  for (const Case& c : cases) EXPECT_EQ(ReadDate(Doc(c.xml).child("X")), c.expected) << c.why;

  // what does not parse is refused naming the field, not read as today
  EXPECT_EQ(Message([] { ReadDate(Doc("<LIEFERTERMIN>morgen</LIEFERTERMIN>").first_child()); }),
            "Das Datum \"morgen\" im Feld LIEFERTERMIN ist ungültig.");
  // With no text to quote, the message lists the attributes that were given.
  EXPECT_EQ(Message([] { ReadDate(Doc("<DATUM year=\"2021\" month=\"13\"/>").first_child()); }),
            "Das Datum \"year=2021 month=13\" im Feld DATUM ist ungültig.");
  // A day the month does not have is refused, not carried over into 3 March.
  EXPECT_EQ(Message([] { ReadDate(Doc("<DATUM>31.02.2021</DATUM>").first_child()); }),
            "Das Datum \"31.02.2021\" im Feld DATUM ist ungültig.");
}

TEST(VorgangExportFormat, TextIsLatin1WithReferencesAndSurvivesBothContainers) {
  pugi::xml_document d;
  InitExchangeDocument(d);
  d.child("sales_qvo").append_child("T").text().set("Größe 5 € «ok» & <tag>");
  const std::string text = SaveExchangeDocument(d);
  // rfind with start 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", 0), 0u);
  // The literal is split after \xDF because the following e would otherwise be read as part of the
  // hex escape. The euro sign has no Latin-1 byte and becomes its code point, 0x20AC = 8364.
  EXPECT_NE(text.find("Gr\xF6\xDF" "e 5 &#8364; \xABok\xBB &amp; &lt;tag&gt;"), std::string::npos);
  for (bool compressed : {false, true}) {
    const std::string stored = compressed ? CompressExchangeText(text) : text;
    if (compressed) {
      EXPECT_EQ(stored.substr(0, 4), "BZh1");
    }
    pugi::xml_document back;
    LoadExchangeDocument(back, compressed ? DecompressExchangeText(stored) : stored);
    EXPECT_STREQ(back.child("sales_qvo").child("T").text().get(), "Größe 5 € «ok» & <tag>");
  }
}

TEST(VorgangExportFormat, NamesBeyondLatin1AreRefusedNotBroken) {
  pugi::xml_document d;
  InitExchangeDocument(d);
  // XML allows character references in values but not in names, so a euro sign in a name cannot be
  // written at all.
  d.child("sales_qvo").append_child("T\u20ac").append_attribute("a\u20ac") = "\u20ac";
  EXPECT_EQ(Message([&] { SaveExchangeDocument(d); }), "Der Name \"T€\" lässt sich in ISO-8859-1 nicht schreiben.");
  // The element with the bad name has to go first, or the second save would be refused for it
  // again.
  d.child("sales_qvo").remove_children();
  d.child("sales_qvo").append_child("T").append_attribute("a") = "\u20ac \"<>\"";
  EXPECT_NE(SaveExchangeDocument(d).find("a=\"&#8364; &quot;&lt;>&quot;\""), std::string::npos);
}

TEST(VorgangExportFormat, DamagedContainersAreRefusedInGerman) {
  pugi::xml_document d;
  InitExchangeDocument(d);
  WriteVersion(d.child("sales_qvo"), 1);
  const std::string packed = CompressExchangeText(SaveExchangeDocument(d));
  // Half a container has a valid start but no end, the second text lacks the bzip2 signature, and
  // the last is empty; all three get the same message.
  for (const std::string& bad : {packed.substr(0, packed.size() / 2), std::string("kein bzip2"), std::string()})
    EXPECT_EQ(Message([&] { DecompressExchangeText(bad); }),
              "Die Datei ist keine komprimierte Vorgangsdatei oder sie ist beschädigt.");
  EXPECT_EQ(Message([] { Doc("<sales_qvo><VERSION>1</VERSION>"); }).rfind("Die Datei enthält kein gültiges XML", 0), 0u);
}

// A few kilobytes of bzip2 that unpack beyond the import bound are refused,
// not held in memory.
TEST(VorgangExportFormat, AContainerUnpackingBeyondTheBoundIsRefused) {
  // One byte over the bound is the smallest size that must be refused. Blanks compress so well
  // that the packed form stays under 1 MiB, so only the unpacked size can be the reason.
  const std::string packed = CompressExchangeText(std::string(kMaxImportBytes + 1, ' '));
  ASSERT_LT(packed.size(), 1u << 20);
  EXPECT_EQ(Message([&] { DecompressExchangeText(packed); }),
            "Die Vorgangsdatei ist entpackt größer als 256 MB und wird nicht gelesen.");
}

}  // namespace
}  // namespace kelmoria
