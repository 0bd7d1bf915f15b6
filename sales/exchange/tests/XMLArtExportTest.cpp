// The article master-data file read back with pugixml: the group tree in
// its levels, articles with their default supplier only, pictures saved
// beside the file under safe names, escaped text.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>

#include "DMMainTestSupport.h"
#include "TestEnvironment.h"
#include "UnitXMLArtExport.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Each record stands for one case: g9 names a parent that does not exist, a3 has a supplier but
// not as default, a1 has an article number unfit for a file name and a text with markup
// characters, and a2 has no picture.
TEST(XMLArtExport, GroupTreeArticlesPicturesAndEscapes) {
  InitConfig();
  const std::string tenant = NewTenant();
  Exec(tenant,
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief', 1, 'L-1', 'LIEF', 'N')",
        "insert into T_ART_WARENGRUPPE (ID, NAME, READONLY) values ('g1', 'Möbel', 'N')",
        "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT, READONLY) values ('g2', 'Tische', 'g1', 'N')",
        "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT, READONLY) values ('g3', 'Schreibtische', 'g2', 'N')",
        "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT, READONLY) values ('g9', 'Waise', 'fehlt', 'N')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KURZTEXT, PREIS_LISTE, BILD) values "
        "('a1', 'T:1/2', 1, 'g3', 'Tisch & <Stuhl>', 123.45, x'FFD8FFE000104A464946')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KURZTEXT) values ('a2', 'B-2', 1, 'g1', "
        "'ohne Bild')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KURZTEXT) values ('a3', 'C-3', 1, 'g1', "
        "'ohne Lieferant')",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k1', 'a1', 'lief', 'J')",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k2', 'a2', 'lief', 'J')",
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k3', 'a3', 'lief', 'N')"});
  const auto dir = kelmoria::testing::TempDir() / "xml";
  // Only the folder of the file itself is made here; the images folder checked below is left to
  // the export.
  std::filesystem::create_directories(dir);
  const auto file = dir / "artikel.xml";

  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  // The export works in the caller's running transaction, and the caller ends it.
  t.Start();
  ExportArtikelXML(t, file.string());
  t.Commit();

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  const auto root = doc.child("SALES_STAMMDATEN");
  // This search looks at direct children only, so finding the group here proves that it is on the
  // top level.
  const auto g1 = root.child("WARENGRUPPEN").find_child_by_attribute("WARENGRUPPE", "NAME", "Möbel");
  ASSERT_TRUE(g1);  // at the top
  // In pugixml a missing child gives an empty node that can be asked further, so a broken chain
  // ends in a failed comparison below, not a crash.
  const auto g3 = g1.child("WARENGRUPPE").child("WARENGRUPPE");
  EXPECT_STREQ(g1.child("WARENGRUPPE").attribute("NAME").value(), "Tische");
  EXPECT_STREQ(g3.attribute("NAME").value(), "Schreibtische");  // three nested levels
  EXPECT_STREQ(g3.attribute("ID").value(), "g3");
  // Unlike the search above, find_node walks the whole subtree, so the orphan group is shown to be
  // absent on every level.
  EXPECT_FALSE(root.child("WARENGRUPPEN").find_node([](pugi::xml_node n) {
    return std::string(n.attribute("NAME").value()) == "Waise";
  }));

  std::vector<std::string> ids;
  for (auto art : root.child("ARTIKELLISTE").children("ARTIKEL")) ids.push_back(art.attribute("ID").value());
  // B-2 comes before T:1/2 although a1 was inserted first and has the lower key. C-3 would stand
  // between them if a3 were written.
  EXPECT_EQ(ids, (std::vector<std::string>{"a2", "a1"}));  // by number; no default supplier: not written
  const auto a1 = root.child("ARTIKELLISTE").find_child_by_attribute("ARTIKEL", "ID", "a1");
  EXPECT_STREQ(a1.first_child().name(), "ID");  // the key as attribute and first child
  // row keys are CHAR(30) in the tenant: written alike, without the padding
  EXPECT_STREQ(a1.child("ID").text().get(), "a1");
  EXPECT_STREQ(a1.child("LIEFERANT_ID").text().get(), "lief");
  // The parser turns entities back into characters. Unescaped, <Stuhl> would have been read as an
  // element and the text cut short.
  EXPECT_STREQ(a1.child("KURZTEXT").text().get(), "Tisch & <Stuhl>");
  EXPECT_STREQ(a1.child("PREIS_LISTE").text().get(), "123.45");
  // The group is written by name here, not by its key g3.
  EXPECT_STREQ(a1.child("WARENGRUPPE").text().get(), "Schreibtische");
  EXPECT_STREQ(a1.child("LIEFERANT_ADRESSNUMMER").text().get(), "L-1");
  // The colon and the slash of T:1/2 each become a blank, since a slash would otherwise point into
  // a subfolder. The path in the XML has a backslash on every platform, so the next check builds
  // its own path to the file.
  EXPECT_STREQ(a1.child("BILD").text().get(), "images\\T 1 2.jpg");
  EXPECT_TRUE(std::filesystem::exists(dir / "images" / "T 1 2.jpg"));
  const auto a2 = root.child("ARTIKELLISTE").find_child_by_attribute("ARTIKEL", "ID", "a2");
  // The element has to be asserted first: the text of a missing node also reads as empty, and the
  // next check would then pass without it.
  ASSERT_TRUE(a2.child("BILD"));
  EXPECT_STREQ(a2.child("BILD").text().get(), "");
}

}  // namespace
