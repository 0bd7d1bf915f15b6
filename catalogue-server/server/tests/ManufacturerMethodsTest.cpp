/*
 * Checks the methods that work on a manufacturer as a whole: the manufacturer lists, logos,
 * catalogue nodes and their resources. Expected answers are written out in full, so a change in
 * field order, quoting or empty elements shows up at once. Out arguments are often filled with old
 * content before the call, which proves that the method replaces them. Having no data is a success
 * with an empty answer throughout, not a failure.
 */
#include "KataliaTestBase.h"

#include "Database.h"

namespace kelmoria::katalia::testing {
namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";


class ManufacturerMethodsTest : public TKataliaTest {};

TEST_F(ManufacturerMethodsTest, ManufacturerLinesOnePerDatabaseEachEndingInCrLf) {
  // The old content proves that the list is replaced and not appended to.
  std::string list = "vorher";
  ASSERT_TRUE(module_->ocdGetManufacturer(list).Ok());
  // Empty fields stand as nothing between two semicolons, without quotes, and a quote inside a
  // field is doubled. The last field is closed by a semicolon too.
  EXPECT_EQ(list,
            "\"KEL\";\"15.03.2026\";\"Kelmoria Gruppe\";;\"Büro \"\"Kelmoria\"\"\";\"Werkstraße 5\";;\"Lindenau\";"
            "\"12345\";;\"DE\";\"+49 1234 5678\";;\"info@example.com\";\"https://example.com\";;\r\n"
            "\"MINI\";\"15.03.2026\";;;\"MINI\";\"Werkstraße 5\";;\"Lindenau\";\"12345\";;\"DE\";\"+49 1234 5678\";;"
            "\"info@example.com\";\"https://example.com\";;\r\n");
}

TEST_F(ManufacturerMethodsTest, ManufacturerListXmlHasEveryFieldAndTheCatalogueFlag) {
  std::string xml;
  ASSERT_TRUE(module_->ocdGetManufacturerDB15(xml).Ok());
  // The concern is passed as a finished element because its empty form, <CNa/>, is not the filled
  // form with the text left out.
  auto item = [](const std::string& id, const std::string& shortName, const std::string& concern,
                 const std::string& name, const std::string& xcf) {
    return "<ManufacturerI><ManfID>" + id + "</ManfID><ManfShort>" + shortName +
           "</ManfShort><CoD>15.03.2026</CoD>" + concern + "<MNa>" + id + " Möbel</MNa><DNa/><Nam>" + name +
           "</Nam><Str>Werkstraße 5</Str><PBo/><Cit>Lindenau</Cit><Zip>12345</Zip><Sta/><Cou>DE</Cou>"
           "<Tel>+49 1234 5678</Tel><Fax/><eMa>info@example.com</eMa><ww0>https://example.com</ww0><ww1/>"
           "<xcf_exists>" + xcf + "</xcf_exists><showprice>-1</showprice></ManufacturerI>";
  };
  EXPECT_EQ(xml, kDecl + "<XML type=\"Kelmoria OCD manufacturer list\">" +
                     item("KEL", "KE", "<CNa>Kelmoria Gruppe</CNa>", "Büro \"Kelmoria\"", "-1") +
                     item("MINI", "MI", "<CNa/>", "MINI", "0") + "</XML>");
}

TEST_F(ManufacturerMethodsTest, ListsWithoutManufacturers) {
  struct TCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
  };
  // in this order: each case takes away more of the folder
  const TCase cases[] = {
      {"empty MANUFACTURER tables",
       [](const auto& d) {
         // The files stay valid databases and only lose their rows, so this case covers a database
         // that opens but yields no line. Each attachment ends with its loop pass, before the
         // module reads the file.
         for (const char* f : {"kel.fdb", "mini.fdb"}) {
           db::TAttachment att;
           att.Connect({(d / "ocd" / f).string(), "SYSDBA", {}, {}, "UTF8"});
           att.ExecuteImmediate("delete from MANUFACTURER");
         }
       }},
      {"files that are no manufacturer databases",
       [](const auto& d) {
         // The real databases go first, so that only the four decoys are left: a name of nine
         // characters, another extension, a name in capitals and a folder that is named like a
         // database.
         std::filesystem::remove_all(d / "ocd");
         kelmoria::testing::WriteFile(d / "ocd" / "neunzeich.fdb", "x");  // nine characters
         kelmoria::testing::WriteFile(d / "ocd" / "notiz.txt", "x");
         kelmoria::testing::WriteFile(d / "ocd" / "GROSS.fdb", "x");
         std::filesystem::create_directories(d / "ocd" / "ordner.fdb");
       }},
      {"empty ocd folder", [](const auto& d) { std::filesystem::remove_all(d / "ocd"); std::filesystem::create_directories(d / "ocd"); }},
      {"no ocd folder", [](const auto& d) { std::filesystem::remove_all(d / "ocd"); }},
  };
  for (const auto& c : cases) {
    c.prepare(data_);
    // A new module for each case keeps connections and names gathered from a fuller folder out of
    // the result.
    auto m = NewModule();
    std::string lines = "x", xml;
    ASSERT_TRUE(m->ocdGetManufacturer(lines).Ok()) << c.name;
    ASSERT_TRUE(m->ocdGetManufacturerDB15(xml).Ok()) << c.name;
    // The two forms differ when there is nothing to list: the lines are an empty text, while the
    // XML still has its declaration and a closed root.
    EXPECT_EQ(lines, "") << c.name;
    EXPECT_EQ(xml, kDecl + "<XML type=\"Kelmoria OCD manufacturer list\"/>") << c.name;
  }
}

TEST_F(ManufacturerMethodsTest, LogoBytesByTheLowestByteOfSmall) {
  struct TCase {
    const char* id;
    std::int32_t small;
    std::string expected;  // empty: Empty variant
  };
  // Only the lowest byte of the number decides: 256 is 0x100 with lowest byte 0 and gives the JPEG
  // like 0, 257 is 0x101 with lowest byte 1 and gives the PNG like 1. MINI has neither picture.
  const TCase cases[] = {{"KEL", 1, fixture::TinyPng()},   {"KEL", 0, fixture::TinyJpeg()},
                         {"KEL", 256, fixture::TinyJpeg()}, {"KEL", 257, fixture::TinyPng()},
                         {"MINI", 1, ""},                    {"MINI", 0, ""}};
  for (const auto& c : cases) {
    // Two bytes are put in beforehand, so an Empty result can only come from the method resetting
    // the value.
    TOleBytes logo = TOleBytes::value_type{1, 2};
    ASSERT_TRUE(module_->ocdGetManufacturerLogo(c.id, c.small, logo).Ok());
    if (c.expected.empty()) {
      EXPECT_FALSE(logo.has_value()) << c.id << " " << c.small;
    } else {
      ASSERT_TRUE(logo.has_value()) << c.id << " " << c.small;
      EXPECT_EQ(std::string(logo->begin(), logo->end()), c.expected) << c.id << " " << c.small;
    }
  }
}

TEST_F(ManufacturerMethodsTest, CatalogueNodesAsLines) {
  const std::string top =
      "\"1\";\"F\";\"1\";\"TISCHE\";\"Tische\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";;;\r\n"
      "\"4\";\"F\";\"4\";\"STUEHLE\";\"Stühle\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";;;\r\n";
  struct TCase {
    std::int32_t parent;
    const char* language;
    std::string expected;
  };
  // Parent 0 and a negative parent both list the top nodes; a positive one lists the children of
  // that node, so 4 gives nodes 5 and 7. Node 2 is an article without children and answers with an
  // empty text. A title missing in the asked language leaves its field empty but keeps the line,
  // as TISCHE does for FR.
  const TCase cases[] = {
      {0, "DE", top},
      {-5, "DE", top},
      // the empty language stands for every language
      {0, "FR", "\"1\";\"F\";\"1\";\"TISCHE\";;\"BUERO\";\"01.01.2026\";\"31.12.2027\";;;\r\n"
                "\"4\";\"F\";\"4\";\"STUEHLE\";\"Stühle\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";;;\r\n"},
      // articles whose UNKNOW5 is 0 or 16 stay hidden
      {1, "EN", "\"2\";\"A\";\"2\";\"TISCH-100\";\"Desk\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"BREITE=160\";;\r\n"},
      {4, "DE",
       "\"5\";\"A\";\"5\";\"STUHL-200\";\"Drehstuhl mit Armlehnen\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";"
       "\"ARMLEHNE=J\";\"BUERO\";\r\n"
       "\"7\";\"A\";\"7\";\"SCHRANK-400\";;\"LAGER\";\"01.01.2026\";\"31.12.2027\";;;\r\n"},
      {2, "DE", ""},
  };
  for (const auto& c : cases) {
    std::string items;
    ASSERT_TRUE(module_->ocdGetXCFCatalog("KEL", c.parent, c.language, items).Ok());
    EXPECT_EQ(items, c.expected) << c.parent << " " << c.language;
  }
}

TEST_F(ManufacturerMethodsTest, CatalogueNodesAsXmlWithEveryLanguage) {
  // The root is kept without its closing tag, since the cases append their nodes to it; an answer
  // without nodes has a self-closed root instead.
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD xcf catalog nodes\" version=\"1\">";
  // No language is passed to this method, so each node carries its titles in all the languages it
  // has. A title stored under the empty language is written with XATL="" and is not copied to the
  // others.
  const std::string top =
      head +
      "<XNoI XAST=\"F\"><XSC>1</XSC><XST>F</XST><XAC>1</XAC><XAI>TISCHE</XAI><XMa>kel</XMa><XSe>BUERO</XSe>"
      "<XVF>01.01.2026</XVF><XVT>31.12.2027</XVT><XRI/><XTeI><XTL XATL=\"DE\"><XTi>Tische</XTi></XTL>"
      "<XTL XATL=\"EN\"><XTi>Tables</XTi></XTL></XTeI></XNoI>"
      "<XNoI XAST=\"F\"><XSC>4</XSC><XST>F</XST><XAC>4</XAC><XAI>STUEHLE</XAI><XMa>kel</XMa><XSe>BUERO</XSe>"
      "<XVF>01.01.2026</XVF><XVT>31.12.2027</XVT><XRI/><XTeI><XTL XATL=\"\"><XTi>Stühle</XTi></XTL></XTeI>"
      "</XNoI></XML>";
  struct TCase {
    std::int32_t parent;
    std::string expected;
  };
  // Parent 4 lists only node 5 here, while the line form for the same parent also lists node 7
  // with an empty title. The two forms therefore cannot be compared node by node.
  const TCase cases[] = {
      {0, top},
      {-5, top},
      {4, head +
              "<XNoI XAST=\"A\"><XSC>5</XSC><XST>A</XST><XAC>5</XAC><XAI>STUHL-200</XAI><XMa>kel</XMa>"
              "<XSe>BUERO</XSe><XVF>01.01.2026</XVF><XVT>31.12.2027</XVT><XRI>ARMLEHNE=J</XRI><XRF>BUERO</XRF>"
              "<XTeI><XTL XATL=\"DE\"><XTi>Drehstuhl mit Armlehnen</XTi></XTL></XTeI></XNoI></XML>"},
      {2, kDecl + "<XML type=\"Kelmoria OCD xcf catalog nodes\" version=\"1\"/>"},
  };
  for (const auto& c : cases) {
    std::string xml;
    ASSERT_TRUE(module_->ocdGetXCFCatalog2("kel", c.parent, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.parent;
  }
}

TEST_F(ManufacturerMethodsTest, ResourceOfACatalogueArticle) {
  struct TCase {
    std::int32_t article;
    const char* type;
    const char* name;
    std::string bytes;  // empty: Empty variant
  };
  // The name and the bytes are answered separately. The DOC row of article 2 exists, so its name
  // comes back, but it holds no content and the bytes are Empty. An unknown type or article leaves
  // both empty and still succeeds.
  const TCase cases[] = {{2, "PIC", "tisch.jpg", fixture::TinyJpeg()},
                         {2, "PDF", "Datenblatt \"Tisch\".pdf", "%PDF-1.4"},
                         {2, "DOC", "leer.txt", ""},
                         {2, "XYZ", "", ""},
                         {99, "PIC", "", ""}};
  for (const auto& c : cases) {
    std::string name = "alt";
    // One old byte is put in so that a resource without content must clear it.
    TOleBytes bin = TOleBytes::value_type{9};
    ASSERT_TRUE(module_->ocdXCFResource("KEL", c.article, c.type, name, bin).Ok());
    EXPECT_EQ(name, c.name) << c.article << c.type;
    EXPECT_EQ(bin.has_value(), !c.bytes.empty()) << c.article << c.type;
    if (bin) {
      EXPECT_EQ(std::string(bin->begin(), bin->end()), c.bytes);
    }
  }
}

TEST_F(ManufacturerMethodsTest, ResourceInTheBestLanguage) {
  struct TCase {
    std::int32_t article;
    const char* language;
    const char* name;
  };
  // article 2: rows in the languages "", DE and EN; article 5: DE and EN only
  const TCase cases[] = {{2, "en", "tisch_en.png"}, {2, "DE", "tisch_de.jpg"}, {2, "FR", "tisch.jpg"},
                         {5, "FR", "stuhl_de.jpg"}, {5, "EN", "stuhl_en.jpg"}, {7, "DE", ""}};
  // Article 2 asked for FR has no FR row and falls back to the row of the empty language,
  // tisch.jpg. Article 5 has no such row, so FR gets the DE picture. The language is matched
  // without regard to case, as "en" finds EN, and article 7 has no picture at all.
  for (const auto& c : cases) {
    std::string name;
    TOleBytes bin;
    ASSERT_TRUE(module_->ocdXCFResource2("KEL", c.article, "PIC", c.language, name, bin).Ok());
    EXPECT_EQ(name, c.name) << c.article << c.language;
    // The expected name doubles as the flag for content: its first character is 0 exactly when the
    // name is empty, and then no bytes may come back.
    EXPECT_EQ(bin.has_value(), *c.name != 0) << c.article << c.language;
  }
}

TEST_F(ManufacturerMethodsTest, ResourceLinesForOneLanguage) {
  std::string lines;
  // Rows of the asked language and of the empty language are both listed, so PIC appears twice,
  // while the EN picture is left out.
  ASSERT_TRUE(module_->ocdXCFResources("KEL", 2, "de", lines).Ok());
  EXPECT_EQ(lines,
            "PIC;;\"tisch.jpg\"\r\nPIC;DE;\"tisch_de.jpg\"\r\nPDF;DE;\"Datenblatt \"\"Tisch\"\".pdf\"\r\n"
            "DOC;;\"leer.txt\"\r\n");
  // Article 5 has pictures in DE and EN only. This list does not fall back to another language as
  // ocdXCFResource2 does, so FR gets no line, and the lines of the previous call are cleared.
  ASSERT_TRUE(module_->ocdXCFResources("KEL", 5, "FR", lines).Ok());
  EXPECT_EQ(lines, "");
}

TEST_F(ManufacturerMethodsTest, DataFolderAndEchoNeedNoDatabase) {
  std::string path, echo = "alt";
  ASSERT_TRUE(module_->Get_DBPath(path).Ok());
  EXPECT_EQ(path, data_.string());
  ASSERT_TRUE(module_->tarvikGetEcho("Test", echo).Ok());
  EXPECT_EQ(echo, "Test");
  // Both answers come from the module itself, so they work even when no database can be opened.
  EXPECT_EQ(module_->ConnectionCount(), 0u);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
