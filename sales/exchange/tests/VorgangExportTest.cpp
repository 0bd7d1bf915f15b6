// Export of a quote and of order lines into the exchange format, read back
// with pugixml and with an independent reader (python's xml.etree).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "ExchangeTestSupport.h"
#include "UnitBase64.h"

namespace kelmoria {
namespace {

using testsupport::ExchangeDbTest;
using testsupport::TRecordingExportDialogs;
using testsupport::Exec;

// Exports orders from a test database and checks the files by structure, by bytes and by what a
// second XML reader sees. Most tests call Export, which writes plain XML, loads it into doc_ and
// hands back the root for walking. Rows referenced by an order are nested inside it, and a row
// already written may later appear in reduced form, so many checks depend on the order in which
// the document is written. The later tests call TDMVorgangExport directly for compression,
// refusals, failed writes and the export of single lines.
class VorgangExportTest : public ExchangeDbTest {
 protected:
  // Exports v1 (or the key given) as plain XML and loads it.
  pugi::xml_node Export(const std::string& key = "v1") {
    TDMVorgangExport ex(&dialogs_);
    EXPECT_TRUE(ex.ExportVorgang(dm_->IBDatabase1, TUID(key), false, File("v.xml"))) << Errors();
    // The node returned below points into doc_, so it is valid only until the next Export call
    // loads the document anew.
    LoadExchangeDocument(doc_, kelmoria::testing::ReadFile(File("v.xml")));
    return doc_.child("sales_qvo");
  }
  // Joins the recorded messages so that a failed export shows its reason in the test output.
  std::string Errors() const {
    std::string s;
    for (const auto& e : dialogs_.Errors) s += e + "\n";
    return s;
  }
  // Keeps document order and repeats, so a comparison checks sequence and number of children as
  // well as their names.
  static std::vector<std::string> Names(pugi::xml_node n) {
    std::vector<std::string> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) out.push_back(c.name());
    return out;
  }
  TRecordingExportDialogs dialogs_;
  pugi::xml_document doc_;
};

TEST_F(VorgangExportTest, QuoteCarriesEveryTableInFileOrder) {
  pugi::xml_node root = Export();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"VERSION", "T_VORGANG"}));
  pugi::xml_node v = root.child("T_VORGANG");
  EXPECT_STREQ(v.attribute("ID").value(), "v1");
  const std::vector<std::string> names = Names(v);
  const std::vector<std::string> head = {"ID", "PROJ_ID", "KUNDEN_ID", "VERTRETER_ID", "BEARBEITER_ID", "VORGANGSART",
                                         "VORGANGSNUMMER", "MATCHCODE", "TITEL", "BESCHREIBUNG", "VORTEXT", "NACHTEXT",
                                         "BACKUP_DATUM", "BACKUP_STATUS", "VORGANGSSTATUS", "ARCHIV", "BEARBEITER",
                                         "LIEFERTERMIN", "DATUM"};
  // The names are compared in two parts: the 19 column elements first, then the nine child table
  // rows that follow them.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
  EXPECT_EQ(std::vector<std::string>(names.begin() + head.size(), names.end()),
            (std::vector<std::string>{"T_VORGANGSZEILEN", "T_VORGANGSZEILEN", "T_VORGANGSZEILEN", "T_VORGANGSZEILEN",
                                      "T_VORGANGSZEILEN", "T_VORGANG_KONDITIONEN", "T_NOTIZEN", "T_PLANUNGEN",
                                      "T_VORGANG_MWST"}))
      << "lines first, by position; only the VAT row with a discount";

  // lines in position order, every kind
  std::vector<std::string> lines;
  // TYP is read in document order, so the list shows both that the lines are sorted by position
  // and that each kind was exported.
  for (pugi::xml_node z : v.children("T_VORGANGSZEILEN")) lines.push_back(z.child("TYP").text().get());
  EXPECT_EQ(lines, (std::vector<std::string>{"3", "0", "0", "1", "2"}));

  // references nest the whole row; a NULL reference is empty without ID
  EXPECT_STREQ(v.child("KUNDEN_ID").attribute("ID").value(), "kunde");
  // In pugixml a child of a missing node is an empty node with empty text. A broken link in one of
  // these long chains therefore shows up as a failed comparison, not as a crash.
  pugi::xml_node kunde = v.child("KUNDEN_ID").child("T_ADR");
  for (const char* sub : {"T_ADR_ANSCHRIFTEN", "T_ADR_ZAHLBED", "T_ADR_WAEHRUNG", "T_ADR_ZUSVERTRETER",
                          "T_ADR_KONDITIONEN", "T_ADR_VK"})
    EXPECT_TRUE(kunde.child(sub)) << sub;
  // This row is identified by its customer's key, which appears as the attribute only.
  EXPECT_STREQ(kunde.child("T_ADR_ZUSVERTRETER").attribute("ID").value(), "kunde");
  EXPECT_FALSE(kunde.child("T_ADR_ZUSVERTRETER").child("ID")) << "no key element";
  EXPECT_STREQ(kunde.child("T_ADR_ZUSVERTRETER").child("VERT_ID").child("T_ADR_KONTAKT").child("NAME1").text().get(),
               "Vertreter");
  EXPECT_STREQ(kunde.child("T_ADR_ANSCHRIFTEN").child("LAND_PLZ_ORT").child("T_ADR_ORT").child("ORT").text().get(),
               "Ulm");
  EXPECT_STREQ(kunde.child("T_ADR_ZAHLBED").child("SKONTO").text().get(), "2.50") << "plain decimal with a point";
  EXPECT_STREQ(v.child("VERTRETER_ID").child("T_ADR_KONTAKT").child("T_ADR_PROVISION").child("PROV_PROZ").text().get(),
               "4.5");
  EXPECT_STREQ(v.child("VORTEXT").child("T_TXT").child("KATEGORIE").child("T_TXT_KAT").child("PARENT").child(
                   "T_TXT_KAT").child("KAT_NAME").text().get(),
               "Allgemein");
  pugi::xml_node mwst = v.child("T_VORGANG_MWST");
  // The VAT row carries no ID, just its rate and its discount.
  EXPECT_FALSE(mwst.attribute("ID"));
  EXPECT_EQ(Names(mwst), (std::vector<std::string>{"MWST", "RABATT"}));
  EXPECT_STREQ(mwst.child("RABATT").text().get(), "5");
  EXPECT_STREQ(v.child("LIEFERTERMIN").text().get(), "05.03.2025 14:07:09");
  EXPECT_EQ(v.child("LIEFERTERMIN").attribute("hour").as_int(), 14);
  EXPECT_STREQ(v.child("T_PLANUNGEN").child("PLANUNG_BIN").text().get(), "QlpoOQ==");
  EXPECT_STREQ(v.child("T_PLANUNGEN").child("BMP2D").text().get(), "") << "NULL blob: empty element";
}

TEST_F(VorgangExportTest, ArticlesCarryGroupsConditionsAndTheReinitBlob) {
  pugi::xml_node v = Export().child("T_VORGANG");
  std::vector<pugi::xml_node> arts;
  // Lines without an article yield an empty node and are passed over, so of the five lines two
  // remain.
  for (pugi::xml_node z : v.children("T_VORGANGSZEILEN"))
    if (pugi::xml_node a = z.child("ART_ID").child("T_ART")) arts.push_back(a);
  ASSERT_EQ(arts.size(), 2u);
  pugi::xml_node l2 = arts[0], l1 = arts[1];  // position order: vz2 before vz1
  EXPECT_STREQ(l1.attribute("ID").value(), "art-l1");

  // a group in full the first time, by key alone after: the customer's
  // price group wrote "Büro" before the lines
  EXPECT_STREQ(v.child("KUNDEN_ID").child("T_ADR").child("T_ADR_VK").child("WARENGRUPPE_ID").child(
                   "T_ART_WARENGRUPPE").child("NAME").text().get(),
               "Büro");
  // Tische is new here and comes with its columns, while its parent was already written under the
  // customer and shrinks to ID.
  pugi::xml_node g1 = l2.child("WARENGRUPPE").child("T_ART_WARENGRUPPE");
  EXPECT_STREQ(g1.child("NAME").text().get(), "Tische");
  EXPECT_EQ(Names(g1.child("PARENT").child("T_ART_WARENGRUPPE")), (std::vector<std::string>{"ID"}));
  // By the time of the second article g-sub is in the document too, so only its key is repeated.
  pugi::xml_node g2 = l1.child("WARENGRUPPE").child("T_ART_WARENGRUPPE");
  EXPECT_STREQ(g2.attribute("ID").value(), "g-sub");
  EXPECT_EQ(Names(g2), (std::vector<std::string>{"ID"}));

  // the article's REINIT text is the blob of the schema, as base64
  EXPECT_FALSE(l1.child("COMQVO_REINIT_STRING"));
  EXPECT_EQ(Base64Decode(l1.child("COMQVO_REINIT").text().get()), "SERIE=T1;BREITE=1600");
  // The length is given because the first byte is zero: without it the string would be built as a
  // C string and be empty.
  EXPECT_EQ(Base64Decode(l1.child("ARTIKEL_BIN").text().get()), std::string("\x00\xFF\x7F\x80", 4));
  EXPECT_STREQ(l1.child("GEWICHT").text().get(), "12.345");
  // The same NULL gives "0" in one kind of column and an empty text in the other.
  EXPECT_STREQ(l2.child("GEWICHT").text().get(), "0") << "NULL F column";
  EXPECT_STREQ(l2.child("INFO1").text().get(), "") << "NULL plain column";
  EXPECT_STREQ(l1.child("URSPRUNG").child("T_ART").child("ARTIKELNUMMER_E").text().get(), "A-1");
  EXPECT_STREQ(l2.child("PARENT").text().get(), "");
  EXPECT_FALSE(l2.child("PARENT").attribute("ID"));

  // suppliers: the same FOS code once in full, then reduced;
  // suppliers without a code are told apart by their keys
  auto supplier = [](pugi::xml_node art, const char* adr) {
    // Finds the article's condition row by the supplier key in the ADR_ID attribute and returns
    // the nested address, or an empty node if no row names that supplier.
    for (pugi::xml_node k : art.children("T_ART_KONDITIONEN"))
      if (std::string_view(k.child("ADR_ID").attribute("ID").value()) == adr)
        return k.child("ADR_ID").child("T_ADR");
    return pugi::xml_node();
  };
  // Both suppliers have the FOS code ACME. Article l2 is written before l1, so lief2 gets the full
  // address and lief, although a different row, is cut down to ADR_FOS_ID.
  pugi::xml_node lief2 = supplier(l2, "lief2");
  pugi::xml_node lief = supplier(l1, "lief");
  EXPECT_TRUE(lief2.child("ADRESSNUMMER")) << "first in the document: in full";
  EXPECT_EQ(Names(lief), (std::vector<std::string>{"ADR_FOS_ID"}));
  EXPECT_STREQ(lief.child("ADR_FOS_ID").child("T_ADR_FOS").child("FOS").text().get(), "ACME");
  // Were an empty code treated as a code, lief3 would be taken for a repeat of lief4 and lose its
  // address.
  EXPECT_TRUE(supplier(l2, "lief4").child("ADRESSNUMMER"));
  EXPECT_TRUE(supplier(l1, "lief3").child("ADRESSNUMMER")) << "no FOS code is no shared identity";
  // the order condition names lief again: reduced as well
  EXPECT_EQ(Names(v.child("T_VORGANG_KONDITIONEN").child("ADR_ID").child("T_ADR")),
            (std::vector<std::string>{"ADR_FOS_ID"}));
}

TEST_F(VorgangExportTest, Latin1FileReadsBackWithAnIndependentReader) {
  Export();
  // The bytes are checked before any parsing, since pugixml converts to UTF-8 on loading and would
  // hide the encoding of the file.
  const std::string raw = kelmoria::testing::ReadFile(File("v.xml"));
  EXPECT_NE(raw.find("Gr\xF6\xDF" "e 5 &#8364;"), std::string::npos) << "umlauts as Latin-1 bytes, euro as reference";
  const std::string script = File("read.py");
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    // The script writes UTF-8 bytes to the binary stream, so the result does not depend on the
    // console encoding Python picks. find returns the first match, so the article text comes from
    // the first line that has an article.
    std::fputs(
        "import sys, xml.etree.ElementTree as ET\n"
        "r = ET.parse(sys.argv[1]).getroot()\n"
        "v = r.find('T_VORGANG')\n"
        "sys.stdout.buffer.write((v.find('TITEL').text + '|' + v.find('VORTEXT/T_TXT/KURZTEXT').text + '|' +\n"
        "  v.find('T_VORGANGSZEILEN/ART_ID/T_ART/KURZTEXT').text).encode('utf-8'))\n",
        f);
    std::fclose(f);
  }
  std::string out;
  std::FILE* p = ::popen(("python3 " + script + " " + File("v.xml")).c_str(), "r");
  // An assertion, because reading from a null pipe below would crash the test.
  ASSERT_TRUE(p);
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose waits for Python and returns its exit status; a parse error or a missing element ends
  // the script with a traceback and is caught here.
  EXPECT_EQ(::pclose(p), 0);
  EXPECT_EQ(out, "Größe 5 €|Vorwort|Stuhl");
}

TEST_F(VorgangExportTest, CompressedUnlessPlainIsAsked) {
  TDMVorgangExport ex(&dialogs_);
  ASSERT_TRUE(ex.ExportVorgang(dm_->IBDatabase1, TUID("v1"), true, File("v.qvos")));
  const std::string packed = kelmoria::testing::ReadFile(File("v.qvos"));
  EXPECT_EQ(packed.substr(0, 4), "BZh1");
  pugi::xml_document d;
  // Unpacking and loading again shows that the container holds the whole document, not just the
  // right signature.
  LoadExchangeDocument(d, DecompressExchangeText(packed));
  EXPECT_STREQ(d.child("sales_qvo").child("T_VORGANG").child("VORGANGSNUMMER").text().get(), "AN-1");
}

TEST_F(VorgangExportTest, RefusedExportsShowWhyAndWriteNoFile) {
  // An order that exists but is of another kind than a quote, so that the refusal is for its kind
  // and not for missing data.
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('ab1', 'p1', -2, "
                 "'AB-1', 'N')"});
  // The line break is \n\r in this order, and the messages are compared in full.
  const std::string prefix = "Fehler beim Export des Vorgangs! \n\r";
  struct Case {
    const char* key;
    std::string message;
    const char* why;
  } cases[] = {
      {"ab1", prefix + "Der zu exportierende Vorgang ist kein Angebot. Es können nur Angebote exportiert werden.",
       "an order confirmation"},
      {"gibtsnicht", prefix + "Fehler beim Speichern des Vorgangs! Vorgangsdaten nicht vorhanden (ID=gibtsnicht)",
       "no such order"},
      {"", prefix + "Es wurde kein Vorgang zum Exportieren angegeben.", "an empty key would write VERSION alone"},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps the count at one message per export; the assertion on it
    // also guards the access to Errors[0].
    TRecordingExportDialogs d;
    TDMVorgangExport ex(&d);
    EXPECT_FALSE(ex.ExportVorgang(dm_->IBDatabase1, TUID(c.key), true, File("refused.qvos"))) << c.why;
    ASSERT_EQ(d.Errors.size(), 1u) << c.why;
    EXPECT_EQ(d.Errors[0], c.message) << c.why;
    EXPECT_FALSE(std::filesystem::exists(File("refused.qvos"))) << c.why;
  }
}

TEST_F(VorgangExportTest, FailedWriteLeavesNoPartialFile) {
  // the name is taken by a folder: writing goes to a temporary file, whose
  // rename fails, and nothing of the export stays behind
  const std::string target = File("belegt.qvos");
  // A file cannot be renamed onto a folder, and the entry inside lets the test see afterwards that
  // the folder was left as it was. The second case fails earlier, as its parent folder does not
  // exist.
  std::filesystem::create_directories(std::filesystem::path(target) / "inhalt");
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {{target, "kann nicht geschrieben werden"}, {File("fehlt/v.qvos"), "kann nicht angelegt werden"}};
  for (const Case& c : cases) {
    TRecordingExportDialogs d;
    TDMVorgangExport ex(&d);
    EXPECT_FALSE(ex.ExportVorgang(dm_->IBDatabase1, TUID("v1"), true, c.file));
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_NE(d.Errors[0].find(c.message), std::string::npos) << d.Errors[0];
  }
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(target) / "inhalt"));
  // The listing must hold the blocking folder alone; a leftover temporary file would appear as a
  // second entry, whatever its name.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"belegt.qvos"}) << "no temporary file left";
}

TEST_F(VorgangExportTest, LineExportTakesTheListAsGivenAndTheBlock) {
  // Not started here, so the table's exports run in a transaction of their own, while the later
  // part starts it first.
  db::TTransaction t(&dm_->IBDatabase1);
  struct Case {
    TUIDArray ids;
    bool block;
    std::vector<std::string> names;
    const char* why;
  } cases[] = {
      {{}, false, {"VERSION"}, "nothing chosen: VERSION alone"},
      {{TUID("vz3"), TUID(""), TUID("vz3")}, false, {"VERSION", "T_VORGANGSZEILEN", "T_VORGANGSZEILEN"},
       "an empty entry is skipped, a repeated one written again"},
      {{TUID("vz1"), TUID("fehlt")}, true, {"VERSION", "T_VORGANGSZEILEN", "T_BLOCK"}, "unknown key adds nothing"},
  };
  // The zero and 0xFF bytes show that the block passes through as binary data; the expected string
  // therefore needs its length of 4.
  const db::TBytes block = {'B', 'Z', 0, 0xFF};
  for (const Case& c : cases) {
    TDMVorgangExport ex;
    db::TBytes xml;
    // The list is followed entry by entry: {vz3, "", vz3} gives two line elements, and {vz1,
    // fehlt} gives one, followed by the block.
    ex.ExportVorgangszeilenToStream(t, xml, c.block ? &block : nullptr, c.ids, "v1");
    EXPECT_FALSE(t.Active()) << "the export's own transaction is rolled back";
    pugi::xml_document d;
    LoadExchangeDocument(d, std::string(xml.begin(), xml.end()));
    EXPECT_EQ(Names(d.child("sales_qvo")), c.names) << c.why;
    if (c.block) {
      EXPECT_EQ(Base64Decode(d.child("sales_qvo").child("T_BLOCK").child("BLOCKDATA").text().get()),
                std::string("BZ\0\xFF", 4));
    }
  }
  // inside the caller's transaction: it stays running, and sees its own rows
  t.Start();
  // The change is made in t and never committed, so the export can read "neu" only by using the
  // same transaction.
  dm_->IBDatabase1.ExecuteImmediate("update T_TXT set KURZTEXT='neu' where ID='t-line'", &t);
  TDMVorgangExport ex;
  // The file variant compresses its output, which is why it is unpacked before loading below,
  // while the stream variant above gives plain XML.
  ex.ExportVorgangszeilenToFile(t, File("z.qvz"), nullptr, {TUID("vz3")}, "v1");
  EXPECT_TRUE(t.Active());
  // Undoes the change to the text; the file has been written by then and keeps the new value.
  t.Rollback();
  pugi::xml_document d;
  LoadExchangeDocument(d, DecompressExchangeText(kelmoria::testing::ReadFile(File("z.qvz"))));
  EXPECT_STREQ(d.child("sales_qvo").child("T_VORGANGSZEILEN").child("TXT_NR").child("T_TXT").child("KURZTEXT").text().get(),
               "neu");
}

TEST_F(VorgangExportTest, CyclesInParentChainsEnd) {
  // Closes a loop in each of the three parent chains: groups, articles and text categories. An
  // export that followed them without a stop would not return.
  Exec(tenant_, {"update T_ART_WARENGRUPPE set PARENT='g-sub' where ID='g-top'",
                 "update T_ART set PARENT='art-l1' where ID='a1'", "update T_TXT_KAT set PARENT='kat-sub' where ID='kat-top'"});
  pugi::xml_node v = Export().child("T_VORGANG");
  pugi::xml_node g = v.child("KUNDEN_ID").child("T_ADR").child("T_ADR_VK").child("WARENGRUPPE_ID");
  // Two steps up from g-top lead through g-sub back to g-top. The last PARENT still names it in
  // the attribute, so the reference is kept, but has no content.
  pugi::xml_node back = g.child("T_ART_WARENGRUPPE").child("PARENT").child("T_ART_WARENGRUPPE").child("PARENT");
  EXPECT_STREQ(back.attribute("ID").value(), "g-top");
  EXPECT_FALSE(back.first_child()) << "the group being written is not nested in itself";
}

}  // namespace
}  // namespace kelmoria
