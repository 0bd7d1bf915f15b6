// The older planner's planning data files: the reading rules, and the
// import of their suppliers, places, lines and planning into a real tenant.

#include <gtest/gtest.h>

#include <fstream>

#include "BZip2Streams.h"
#include "OrdersTestSupport.h"
#include "Streams.h"
#include "UnitDMImportqvo.h"
#include "UnitVorgangOperationen.h"

namespace kelmoria {
namespace {

using namespace testsupport;
using namespace qvo;
namespace kt = kelmoria::testing;

// A file as the older planner wrote it: 256 header bytes, bzip2 text.
std::string Datei(const std::string& Text, const std::string& HeaderSignatur = "Kelmoria c") {
  // The header is 256 filler bytes with a length-prefixed signature at the front: for "Kelmoria c"
  // byte 0 holds 10 and bytes 1 to 10 the text. The replaced range is as long as the signature, so
  // the header keeps its 256 bytes as long as the signature has at most 255 characters.
  std::string header(256, 'x');
  header[0] = static_cast<char>(HeaderSignatur.size());
  header.replace(1, HeaderSignatur.size(), HeaderSignatur);
  TMemoryStream source(Text), packed;
  // Only the text is packed. The header stays readable in front of it, so a test can give the two
  // different signatures.
  BZCompressStream(&source, &packed);
  return header + packed.DataString();
}

std::string Write(const std::string& Name, const std::string& Bytes) {
  const auto p = kt::TempDir() / Name;
  // The stream is a temporary that ends with this statement, so the file is flushed and closed
  // before a caller gets its path.
  std::ofstream(p, std::ios::binary) << Bytes;
  return p.string();
}

std::vector<std::string> Lines(std::initializer_list<const char*> l) {
  // Puts the signature line first, as a loaded text has it. A test's own entries therefore start
  // at index 1.
  std::vector<std::string> v{"Kelmoria d"};
  v.insert(v.end(), l.begin(), l.end());
  return v;
}

std::string Join(const std::vector<std::string>& l) {
  std::string t;
  // The last line gets its line end too, so an empty list gives an empty text and one entry gives
  // one full line.
  for (const auto& s : l) t += s + "\r\n";
  return t;
}

TEST(ImportqvoRead, SignatureIsTheFirstTextLineNotTheHeader) {
  TqvoDaten ok;
  // The header says "c" and the text says "d", and the file loads. The refused file below has the
  // two swapped, which shows that the text line decides.
  ok.Load(Write("alt.qvo", Datei(Join(Lines({})), "Kelmoria c")));
  TqvoDaten refused;
  try {
    // The message itself is compared, so the exception is caught by hand. ADD_FAILURE covers the
    // case that nothing is thrown, which would otherwise pass unnoticed.
    refused.Load(Write("c.qvo", Datei("Kelmoria c\r\n", "Kelmoria d")));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Datei kann nicht geladen werden!\rDiese Datei wurde mit einer älteren Version von Kelmoria erzeugt.\r"
              "Bitte speichern sie die Datei mit der aktuellen Version (4.7) erneut ab.");
  }
  // Three ways to fail before any text is there: 7 bytes where the header alone takes 256, a full
  // header followed by bytes that are no bzip2 stream, and a path without a file.
  EXPECT_ANY_THROW(refused.Load(Write("kurz.qvo", "zu kurz")));
  EXPECT_ANY_THROW(refused.Load(Write("kaputt.qvo", std::string(256, 'x') + "BZh9 kein bzip2")));
  EXPECT_ANY_THROW(refused.Load((kt::TempDir() / "fehlt.qvo").string()));
}

TEST(ImportqvoRead, KeysSectionsAndValueForms) {
  TqvoDaten d;
  // The lines go straight into the reader, without a file or header. They mix valid entries with
  // ones that must be ignored: a section begun in upper case, and a feature name that comes before
  // its feature.
  d.SetLines(Lines({"waehrung.einheit=EUR", "waehrung.faktor=1,5", "mehrwertsteuer=19",
                    "DATA_BEGIN artikel_eurofos", "artikel_menge=7", "DATA_END artikel_eurofos",
                    "data_begin artikel_eurofos", "ARTIKEL_MENGE=3", "artikel_aufg=T-160", "artikel.he_c=vx",
                    "artikel.anzeige=Tisch 160", "kalk.ek=1,3", "kalk.vk=NAN", "kalk.preisbasis=2",
                    "artikel_alternativ=TRUE", "artikel_sonderanf=0", "qvo_objekt-id=12",
                    "merkmal.name=vor jedem Merkmal", "data_begin einzel_merkmal", "merkmal.text=Farbe",
                    "merkmal.otab_key=FARBE", "merkmal.a_pos=1", "merkmal.name=F", "data_end einzel_merkmal",
                    "data_begin einzel_extmerkmal", "extmerkmal.user=0", "data_end einzel_extmerkmal",
                    "data_begin einzel_variante", "variante.variante=RT", "variante.text=rot",
                    "data_end einzel_variante", "data_begin memo_lines", "Zeile 1", "Zeile 2", "data_end memo_lines",
                    "data_end artikel_eurofos", "data_begin zeile_titel", "data_begin memo_lines", "Kapitel",
                    "data_end memo_lines", "data_end zeile_titel", "data_begin einzel_hersteller", "her.fos=ab1",
                    "her.plz=D-12345 Berlin", "her.ek=0,8", "data_end einzel_hersteller", "data_begin projektdaten",
                    "projekt.titel=Büro", "data_begin projekt.kunde", "anschrift.name1=Kunde KG",
                    "anschrift.plz=D-89073 Ulm", "data_end projekt.kunde", "data_begin projekt.bemerkung", "Erste",
                    "data_end projekt.bemerkung", "data_begin projekt.bemerkung", "Zweite",
                    "data_end projekt.bemerkung", "data_end projektdaten"}));
  // This one call fills the records, the suppliers, the project data and the notes that are
  // checked below.
  d.ReadRecords();
  // The two records are the article and the title. The supplier and the project data are kept
  // apart from them, and the quantity 7 of the upper-case section reaches no record.
  ASSERT_EQ(d.Records().size(), 2u) << "the upper-case begin line starts no section";
  // The pointer is only borrowed, as the reader keeps the record. The cast gives null for another
  // record type, so the next check has to stop the test before the first access.
  const auto* a = dynamic_cast<const TFOSArtikel*>(d.Records()[0].get());
  ASSERT_TRUE(a);
  // The quantity stood under the key ARTIKEL_MENGE, so the case of a key does not matter, unlike
  // that of a section's begin line.
  EXPECT_EQ(a->Menge, 3);
  EXPECT_EQ(a->ArtikelNr, "T-160");
  EXPECT_EQ(a->HerstellerCode, "vx");
  // Price factors become percentages as (factor - 1) * 100: 1,3 gives 30, and the supplier's 0,8
  // below gives -20. Neither factor is exact in binary, hence the tolerance.
  EXPECT_NEAR(a->ProzEK, 30, 1e-9);
  EXPECT_EQ(a->ProzVK, 0) << "an unreadable factor is 0 %, not -100 %";
  EXPECT_EQ(a->Preisbasis, 2);
  EXPECT_TRUE(a->Alternativ);
  EXPECT_FALSE(a->Sonderanf);
  EXPECT_EQ(a->GrafikID, 12);
  EXPECT_EQ(a->Kurztext, "Tisch 160") << "no short text: the display text";
  EXPECT_EQ(a->Memo, "Zeile 1\nZeile 2");
  ASSERT_EQ(a->Merkmale.size(), 1u);
  EXPECT_EQ(a->Merkmale[0].Name, "F") << "the name before the first feature went nowhere";
  // The text joins the feature's name with that of its chosen variant. The choice counts from 0,
  // so extmerkmal.user=0 takes the first variant, "rot".
  EXPECT_EQ(BuildVarText(*a), "Farbe rot\r\n");
  // Table key, position, feature name and variant code, each closed by a semicolon. The display
  // texts "Farbe" and "rot" do not appear in it.
  EXPECT_EQ(BuildReInitString(*a), "FARBE;1;F;RT;");
  // Only the unreadable factor leaves a note. The ignored feature name and the upper-case section
  // are passed over silently.
  ASSERT_EQ(d.Hinweise().size(), 1u);
  EXPECT_NE(d.Hinweise()[0].find("kalk.vk=NAN"), std::string::npos);
  const auto* t = dynamic_cast<const TTitel*>(d.Records()[1].get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Text, "Kapitel");
  ASSERT_EQ(d.Lieferanten().size(), 1u);
  // The file has "ab1": the code is kept in upper case and without its third character.
  EXPECT_EQ(d.Lieferanten()[0].FOS, "AB");
  // Only the digits of "D-12345 Berlin" remain; the country prefix and the town behind it are cut
  // off. The customer's postcode below is treated alike.
  EXPECT_EQ(d.Lieferanten()[0].PLZ, "12345");
  EXPECT_NEAR(d.Lieferanten()[0].ProzEK, -20, 1e-9);
  EXPECT_EQ(d.Projekt().Titel, "Büro");
  EXPECT_EQ(d.Projekt().Kunde.PLZ, "89073");
  // A second remark section is appended to the first without a separator, whereas the lines within
  // a memo are joined by a line feed.
  EXPECT_EQ(d.Projekt().Bemerkung, "ErsteZweite");
  EXPECT_EQ(d.Projekt().Waehrung.Einheit, "EUR");
  EXPECT_DOUBLE_EQ(d.Projekt().Waehrung.Faktor, 1.5);
}

TEST(ImportqvoRead, StrictValuesEndTheReadingAndDamagedFilesStayBounded) {
  struct Case {
    std::vector<std::string> lines;
    bool raises;
    const char* reinit = "";
  };
  // The raising cases hold a quantity that is no number, a flag that is no truth value and an
  // empty price basis. Unlike an unreadable price factor, which only leaves a note, these end the
  // reading with an exception.
  const Case cases[] = {
      {Lines({"data_begin artikel_euroqvo", "artikel_menge=zwei", "data_end artikel_euroqvo"}), true},
      {Lines({"data_begin artikel_euroqvo", "artikel_alternativ=vielleicht", "data_end artikel_euroqvo"}), true},
      {Lines({"data_begin einzel_hersteller", "her.preisbasis=", "data_end einzel_hersteller"}), true},
      // sections without their end line are read up to the end of the text
      {Lines({"data_begin artikel_eurofos", "data_begin memo_lines", "offen"}), false},
      {Lines({"data_begin projektdaten", "data_begin projekt.kunde", "anschrift.name1=X"}), false},
      {Lines({"data_begin zeile_memo", "text"}), false},
      // a chosen variant beyond the list, and features without entries
      {Lines({"data_begin artikel_eurofos", "data_begin einzel_merkmal", "data_begin einzel_merkmal",
              "data_begin einzel_extmerkmal", "extmerkmal.user=99", "data_end artikel_eurofos"}),
       false, ";;~;~;"},
  };
  for (const auto& c : cases) {
    // Each case gets its own reader, so nothing read before an exception can leak into the next
    // one.
    TqvoDaten d;
    d.SetLines(c.lines);
    if (c.raises) {
      // Index 0 is the signature and index 1 the section's begin line, so index 2 names the value
      // that should have raised.
      EXPECT_ANY_THROW(d.ReadRecords()) << c.lines[2];
      continue;
    }
    EXPECT_NO_THROW(d.ReadRecords()) << c.lines[1];
    for (const auto& r : d.Records())
      if (const auto* f = dynamic_cast<const TFOSArtikel*>(r.get())) {
        // Holds for the article without features and also for the one whose features have neither
        // a text nor a variant. The records of other types are skipped, as only articles have
        // these texts.
        EXPECT_EQ(BuildVarText(*f), "");
        EXPECT_EQ(BuildReInitString(*f), c.reinit) << "a variant beyond the list reads as none";
      }
  }
}

// What the import needs of the planner, recorded; the n-th preview may fail.
struct TFakePlanung : IqvoPlanung {
  // Only the path is kept and no file is opened, so a test can check what the import handed over.
  void LoadqvoPlanungFile(const std::string& f) override { loaded = f; }
  // Every id counts as drawn except 0 and 404, so a test chooses through an article's graphic id
  // whether there is an object for it.
  bool ObjectExists(std::int32_t id) override { return id != 0 && id != 404; }
  db::TBytes GetBitmap(std::int32_t id) override {
    // The count goes up before it is compared, so failAt is 1-based: 2 lets the first preview
    // through and fails the second. The default of -1 is never reached.
    if (++previews == failAt) throw std::runtime_error("Vorschau misslungen");
    // A preview has exactly three bytes, which the full import test finds again as the length of
    // each stored picture.
    return db::TBytes{0xFF, 0xD8, static_cast<std::uint8_t>(id)};
  }
  db::TBytes SaveSceneToStream() override { return db::TBytes{'S', 'Z'}; }
  std::string loaded;
  int previews = 0;
  int failAt = -1;
};

class ImportqvoTest : public OrdersDbTest {
 protected:
  // One article section with fixed values: quantity 2, price 100,5 with a decimal comma, and a
  // purchase factor of 0,6, which must arrive as -40 %. Only the number, the maker code and the
  // graphic id vary.
  std::string Fos(const char* nr, const char* maker, int grafik) {
    return std::string("data_begin artikel_eurofos\r\nartikel_aufg=") + nr + "\r\nartikel.he_c=" + maker +
           "\r\nartikel.anzeige=" + nr + "\r\nartikel_menge=2\r\nartikel_preis=100,5\r\nkalk.ek=0,6\r\n"
           "kalk.preisbasis=1\r\nqvo_objekt-id=" + std::to_string(grafik) + "\r\ndata_end artikel_eurofos\r\n";
  }
  // The name carries the maker code, so suppliers made from different codes can be told apart.
  std::string Hersteller(const char* fos) {
    return std::string("data_begin einzel_hersteller\r\nher.fos=") + fos +
           "\r\nher.name1=Hersteller " + fos + "\r\nher.ek=0,5\r\nher.preisbasis=0\r\ndata_end einzel_hersteller\r\n";
  }
};

TEST_F(ImportqvoTest, LinesOnlyImportAppendsInFileOrderAndReportsTheGraphics) {
  // The document starts with one line at position 4, so that appending behind existing lines can
  // be told from filling an empty document.
  Exec(tenant_, {"insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS_ORDER, ART_LAGER, ALTERNATIV, "
                 "\"OPTIONAL\") values ('vz0', 'v1', 1, 0, 4, 'N', 'N', 'N')"});
  // Supplier and first article write the maker code as "vx", the second article as "VX". Both
  // spellings have to lead to the same supplier.
  const std::string file =
      Write("block.qvb", Datei("Kelmoria d\r\nwaehrung.einheit=EUR\r\nwaehrung.faktor=1\r\n" + Hersteller("vx") +
                               Fos("T-1", "vx", 7) + Fos("T-2", "VX", 0) +
                               "data_begin zeile_titel\r\nKapitel\r\ndata_end zeile_titel\r\n"
                               "data_begin zeile_memo\r\nZeile 1\r\nZeile 2\r\ndata_end zeile_memo\r\n"));
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  // The list already holds a pair, which must survive: the import adds to the caller's list and
  // does not replace it.
  TVZGrafikIDArray pairs{{TUID("alt"), 3}};
  TDMImportqvo m(*dm_);
  m.ImportZeilen(file, TUID("v1"), pairs, t);
  ASSERT_TRUE(t.Active()) << "the caller's transaction stays open";
  t.Commit();
  // The old pair plus one for each of the two articles. The title and the memo add none.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].VZID.str(), "alt");
  EXPECT_EQ(pairs[1].GrafikID, 7);
  EXPECT_EQ(pairs[2].GrafikID, 0) << "also a graphic id of 0 is reported";
  // behind the highest position the document had, in file order
  const int n = std::stoi(Q("select P_POS_ORDER from T_VORGANGSZEILEN where ID = 'vz0'"));
  // Line type and graphic id in file order: two articles of type 0, the title of type 3 and the
  // memo of type 1. The last two have no graphic id at all, which differs from the second
  // article's 0.
  const std::string rows[] = {"0:7", "0:0", "3:-", "1:-"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Q("select TYP || ':' || coalesce(GRAFIK_ID, '-') from T_VORGANGSZEILEN where VORGANG_ID='v1' and "
                "P_POS_ORDER = " + std::to_string(n + 1 + i)),
              rows[i]);
  // The line that was there before plus the four from the file.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), "5");
  // A title keeps its text in the short text and has no long one; a memo gets the fixed short text
  // MEMO and its lines as the long text. The coalesce is needed because joining with null makes
  // the whole SQL expression null.
  EXPECT_EQ(Q("select list(t.KURZTEXT || '=' || coalesce(t.TEXT, '-'), '|') from T_TXT t join T_VORGANGSZEILEN vz on "
              "vz.ID = t.VORGANGZEILE_ID and vz.VORGANG_ID = 'v1'"),
            "Kapitel=-|MEMO=Zeile 1\nZeile 2");
  // both articles belong to the supplier, whatever the case of their maker code
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN k join T_ART a on a.ID = k.ART_ID join T_VORGANGSZEILEN vz on "
              "vz.ID = a.VORGANGZEILE_ID where vz.VORGANG_ID = 'v1'"),
            "2");
  // The maker code "vx" is stored as VX, and the factor 0,6 becomes (0.6 - 1) * 100 = -40 %.
  EXPECT_EQ(Q("select a.COMQVO_HERST_ID || '|' || a.AUFSCHLAGSBASIS || '|' || a.PROZ_EK || '|' || a.PREIS_LISTE || "
              "'|' || a.ARTIKELTYP || '|' || a.WAEHRUNGSKUERZEL from T_ART a where a.ARTIKELNUMMER_E = 'T-1'"),
            "VX|LISTEN_PREIS|-40.0000|100.50|0|EUR");
  // Two articles of the same supplier share one conditions row in the document.
  EXPECT_EQ(Q("select count(*) from T_VORGANG_KONDITIONEN where VORGANG_ID = 'v1'"), "1");
}

TEST_F(ImportqvoTest, FullImportFillsTheDocumentAndFailingLeavesNothing) {
  const std::string text =
      "Kelmoria d\r\n" + Hersteller("VX") + Fos("T-1", "VX", 7) + Fos("T-2", "VX", 8) +
      "data_begin projektdaten\r\ndata_begin projekt.kunde\r\nanschrift.name1=Neukunde GmbH\r\n"
      "anschrift.strasse=Hof 1\r\nanschrift.plz=10115\r\nanschrift.ort=Berlin\r\nanschrift.person=Max\r\n"
      "data_end projekt.kunde\r\ndata_begin projekt.liefer\r\nanschrift.name1=Neukunde GmbH\r\n"
      "anschrift.strasse=Lager 9\r\nanschrift.plz=10117\r\nanschrift.ort=Berlin\r\ndata_end projekt.liefer\r\n"
      "data_begin projekt.bemerkung\r\nVorab\r\ndata_end projekt.bemerkung\r\ndata_end projektdaten\r\n";
  const std::string file = Write("Buero Nord.qvo", Datei(text));
  // Counted before either import, so the total at the end also shows whether the failed attempt
  // left an address behind.
  const std::string before = Q("select count(*) from T_ADR_ANSCHRIFTEN");
  {
    auto fake = std::make_unique<TFakePlanung>();
    // The second article's preview fails, so the import breaks off after the first one has already
    // had its preview. The inner block ends this importer before the tables are checked.
    fake->failAt = 2;
    TDMImportqvo m(*dm_, std::move(fake));
    EXPECT_THROW(m.ImportDatei(file, TUID("v1")), std::runtime_error);
  }
  // Lines, planning, maker code and the document's match code are checked one by one, as an import
  // that gave back only part of its work would leave a half-filled document.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID = 'v1'"), "0");
  EXPECT_EQ(Q("select count(*) from T_PLANUNGEN where VORGANG_ID = 'v1'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR_FOS"), "0");
  EXPECT_EQ(Q("select MATCHCODE from T_VORGANG where ID = 'v1'"), "ANG");

  auto fake = std::make_unique<TFakePlanung>();
  // The importer takes over the planner, so the plain pointer is fetched before the move. It stays
  // usable as long as m lives, here until the end of the test.
  TFakePlanung* seen = fake.get();
  TDMImportqvo m(*dm_, std::move(fake));
  m.ImportDatei(file, TUID("v1"));
  EXPECT_EQ(seen->loaded, file);
  EXPECT_EQ(Q("select MATCHCODE || '|' || TITEL from T_VORGANG where ID = 'v1'"), "Buero Nord.qvo|Buero Nord.qvo")
      << "without a project title the file name is the title";
  EXPECT_EQ(Q("select t.TEXT from T_TXT t join T_VORGANG v on v.VORTEXT = t.ID where v.ID = 'v1'"), "Vorab");
  // One planning row whose stored scene is the two bytes the fake planner returns.
  EXPECT_EQ(Q("select count(*) || '|' || max(octet_length(PLANUNG_BIN)) || '|' || max(MATCHCODE) from T_PLANUNGEN "
              "where VORGANG_ID = 'v1'"),
            "1|2|Planung");
  EXPECT_EQ(Q("select list(octet_length(a.BILD), ',') from T_ART a join T_VORGANGSZEILEN vz on vz.ID = "
              "a.VORGANGZEILE_ID where vz.VORGANG_ID = 'v1'"),
            "3,3");
  // the delivery address differs: the customer's row is invoice-only, a new delivery row is added
  EXPECT_EQ(Q("select list(NAME1 || ':' || coalesce(STRASSE, '-') || ':' || RE_ANSCHRIFT || LI_ANSCHRIFT, '|') from "
              "T_ADR_ANSCHRIFTEN where ADR_ID = 'kunde' and RE_ANSCHRIFT = 'J'"),
            "Neukunde GmbH:Hof 1:JN");
  EXPECT_EQ(Q("select list(NAME1 || ':' || coalesce(STRASSE, '-') || ':' || RE_ANSCHRIFT || LI_ANSCHRIFT || ':' || "
              "ANREDE, '|') from T_ADR_ANSCHRIFTEN where ADR_ID = 'kunde' and RE_ANSCHRIFT = 'N'"),
            "Neukunde GmbH:Lager 9:NJ:Firma");
  // The contact person from the customer's address becomes a contact row of its own, with the
  // salutation "Herr" although the file gives none.
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where NAME1 = 'Max' and ANREDE = 'Herr'"), "1");
  // The invoice address adds no row because it goes into the one the customer already had.
  EXPECT_EQ(std::stoi(Q("select count(*) from T_ADR_ANSCHRIFTEN")), std::stoi(before) + 2)
      << "the supplier's and the delivery address";
}

TEST_F(ImportqvoTest, SuppliersAndPlacesAreFoundOrCreated) {
  // Ties the code VX to the address "lief", so the first supplier below, written "vx", must be
  // found there.
  Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('f-vx', 'VX')",
                 "update T_ADR set ADR_FOS_ID = 'f-vx' where ID = 'lief'"});
  TDMImportqvo m(*dm_);
  m.Daten().SetLines(Lines({"data_begin einzel_hersteller", "her.fos=vx", "data_end einzel_hersteller",
                            "data_begin einzel_hersteller", "her.fos=nn", "her.name1=Neu", "her.preisbasis=7",
                            "data_end einzel_hersteller"}));
  m.Daten().ReadRecords();
  m.AdressenSpeichern();
  const auto& l = m.Daten().Lieferanten();
  // The saving writes the address ID back into the reader's supplier entries, for known and new
  // suppliers alike.
  EXPECT_EQ(l[0].AdrID.str(), "lief") << "a known maker creates nothing";
  // The ID goes into the query below, so the test stops here if the supplier got none.
  ASSERT_FALSE(l[1].AdrID.str().empty());
  const std::string id = l[1].AdrID.str();
  // The new supplier comes without a place and gets 00000 Musterhausen, customer number 0 and a
  // currency row not marked as default. Its price basis of 7 ends up as LISTEN_PREIS.
  EXPECT_EQ(Q("select o.PLZ || '/' || o.ORT || '|' || k.KUNDENNUMMER || '|' || w.DEFAULTW || '|' || c.AUFSCHLAGBASIS "
              "from T_ADR_ANSCHRIFTEN an join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT join T_ADR_KONDITIONEN k on "
              "k.ADR_ID = an.ADR_ID join T_KONDITIONEN c on c.ID = k.KONDITION_ID join T_ADR_WAEHRUNG w on w.ADR_ID "
              "= an.ADR_ID where an.ADR_ID = '" + id + "'"),
            "00000/Musterhausen|0|N|LISTEN_PREIS");
  // the country is not compared; an empty one takes the settings' country
  const std::string ulm = m.GetOrtID("12345", "Ulm", "A").str();
  EXPECT_EQ(ulm, "o1");
  const std::string neu = m.GetOrtID("99999", "Irgendwo", "").str();
  EXPECT_EQ(Q("select LAND from T_ADR_ORT where ID = '" + neu + "'"), qvoConfig->Land());
  // The second request for the same place finds the row the first one made and adds no other.
  EXPECT_EQ(m.GetOrtID("99999", "Irgendwo", "").str(), neu);
}

TEST_F(ImportqvoTest, AFailedSupplierSaveIsReportedAndKeepsNothing) {
  // a maker code row without its address: the new one collides with it
  Exec(tenant_, {"insert into T_ADR_FOS (ID, FOS) values ('f-waise', 'WA')"});
  const std::string before = Q("select count(*) from T_ADR");
  TDMImportqvo m(*dm_);
  // The first supplier could be saved on its own and only the second collides. This order shows
  // whether a late failure also takes back what came before it.
  m.Daten().SetLines(Lines({"data_begin einzel_hersteller", "her.fos=qq", "her.name1=Erster",
                            "data_end einzel_hersteller", "data_begin einzel_hersteller", "her.fos=wa",
                            "her.name1=Zweiter", "data_end einzel_hersteller"}));
  m.Daten().ReadRecords();
  EXPECT_ANY_THROW(m.AdressenSpeichern());
  EXPECT_EQ(Q("select count(*) from T_ADR"), before);
  // No entry may keep an ID, not even the first supplier's, since the row it would point to is
  // gone.
  for (const auto& l : m.Daten().Lieferanten()) EXPECT_TRUE(l.AdrID.str().empty());
}

// Questions and errors of the document import, recorded; the answer is given.
struct TAntworten : TVorgangDialogs {
  bool Confirm(const std::string& t) override {
    fragen.push_back(t);
    // The answer is no until a test sets ja, so an unexpected question declines the import and
    // does not slip through.
    return ja;
  }
  void Error(const std::string& t) override { fehler.push_back(t); }
  bool ja = false;
  std::vector<std::string> fragen, fehler;
};

TEST(ImportqvoDokument, OnlyQvoFilesAreOlderPlannings) {
  // The ending is compared without regard to case and has to match completely: ".qvos" is too
  // long, and a bare "qvo" has no dot.
  const std::pair<const char*, bool> cases[] = {{"a.qvo", true},  {"/x/B.QVO", true}, {"c.Qvo", true},
                                                {"d.qvos", false}, {"e.xml", false},  {"qvo", false}};
  for (const auto& [name, ist] : cases) EXPECT_EQ(IstPlanungsdatei(name), ist) << name;
}

// A planning file into a new document: made only after the question for a
// known name, and removed again when the file cannot be imported.
TEST_F(ImportqvoTest, ImportIntoANewDocumentAsksForAKnownNameAndRemovesAFailedOne) {
  const std::string file = Write("Buero Sued.qvo", Datei("Kelmoria d\r\n" + Hersteller("VX") + Fos("T-1", "VX", 7)));
  int angelegt = 0;
  // Takes the place of the document creation. The counter gives the IDs neu1, neu2 and so on, and
  // also shows whether the import asked for a document at all.
  auto neuerVorgang = [&]() -> TUID {
    const std::string id = "neu" + std::to_string(++angelegt);
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                   "MATCHCODE, ARCHIV) values ('" + id + "', 'p1', 'kunde', 'k-anna', -1, 'AN-" + id + "', 'NEU', 'N')",
                   // the document's own copy of its customer, as the creation makes it
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values ('k" +
                       id + "', 2, 'K-1', 'KUNDE', 'N', 'p1', '" + id + "')"});
    return TUID(id);
  };
  TAntworten dialoge;
  auto planung = [] { return std::unique_ptr<IqvoPlanung>(std::make_unique<TFakePlanung>()); };

  // The empty braces leave out the way to make a working document, which is needed only in the
  // planning-only mode.
  EXPECT_EQ(ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, {}, planung).str(), "neu1");
  EXPECT_TRUE(dialoge.fragen.empty());
  // The creation wrote NEU as the match code; the import replaces it with the file name.
  EXPECT_EQ(Q("select MATCHCODE || '|' || (select count(*) from T_VORGANGSZEILEN where VORGANG_ID = 'neu1') from "
              "T_VORGANG where ID = 'neu1'"),
            "Buero Sued.qvo|1");

  // the name is known now: declined, nothing is made
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, {}, planung).str().empty());
  ASSERT_EQ(dialoge.fragen.size(), 1u);
  EXPECT_NE(dialoge.fragen[0].find("Buero Sued.qvo"), std::string::npos) << dialoge.fragen[0];
  // Still one document: the question comes before the creation, so declining leaves nothing to
  // clean up.
  EXPECT_EQ(angelegt, 1);

  // confirmed, but the preview fails: the new document goes again
  dialoge.ja = true;
  auto kaputt = [] {
    auto f = std::make_unique<TFakePlanung>();
    // The file has a single article, so the very first preview has to be the one that fails.
    f->failAt = 1;
    return std::unique_ptr<IqvoPlanung>(std::move(f));
  };
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, {}, kaputt).str().empty());
  // The creation did run a second time, so the missing rows below are the result of a removal.
  EXPECT_EQ(angelegt, 2);
  EXPECT_EQ(Q("select count(*) from T_VORGANG where ID = 'neu2'"), "0");
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID = 'neu2'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID = 'neu2'"), "0") << "no customer copy stays";
  ASSERT_EQ(dialoge.fehler.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this checks the prefix. The
  // cause of the failure follows it, as the next check shows.
  EXPECT_EQ(dialoge.fehler[0].rfind("Fehler beim Laden der qvo-Datei.\n\r", 0), 0u) << dialoge.fehler[0];
  EXPECT_NE(dialoge.fehler[0].find("Vorschau misslungen"), std::string::npos);

  // a truncated file: also nothing stays
  const std::string kurz = Write("Kurz.qvo", "zu kurz");
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, kurz, neuerVorgang, {}, planung).str().empty());
  EXPECT_EQ(Q("select count(*) from T_VORGANG where ID = 'neu3'"), "0");
  EXPECT_EQ(dialoge.fehler.size(), 2u);

  // the creation cancelled: nothing is imported
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, Write("Leer.qvo", Datei("Kelmoria d\r\n")), [] { return TUID(); },
                                  {}, planung)
                  .str()
                  .empty());
  // An empty ID from the creation counts as cancelled, so the import ends without an error message
  // and the count stays at 2.
  EXPECT_EQ(dialoge.fehler.size(), 2u);
}


// The planning-only mode: the account's new working document takes the
// file, never the creation wizard; a failed import removes that document.
TEST_F(ImportqvoTest, ThePlanningOnlyModeImportsIntoANewWorkingDocument) {
  // The flag sits in the shared settings. The destructor resets it even when an ASSERT leaves the
  // test early, so later tests do not run in this mode.
  struct TNurPlanung {
    TNurPlanung() { qvoConfig->ForceSalesLight = true; }
    ~TNurPlanung() { qvoConfig->ForceSalesLight = false; }
  } modus;
  int assistent = 0;
  // Must not be called in this mode. The counter reveals a call.
  auto neuerVorgang = [&]() -> TUID {
    ++assistent;
    return TUID("falsch");
  };
  auto arbeitsVorgang = [&]() -> TUID {
    // The working document is made in a transaction of its own and committed before its ID is
    // returned, so that the import can see it from another transaction.
    db::TTransaction t(&dm_->IBDatabase1, {db::TIsolation::ReadCommitted, false});
    t.Start();
    auto sp = dm_->ExecStoredProc(&t, "P_CREATE_LIGHT_PLANUNG", {db::TValue(std::string("planer"))});
    const std::string id = blanks::TrimRight(sp->Field("VORGANG_ID").AsString());
    // The procedure's result is released before its transaction is committed. The ID was copied
    // out above and does not depend on it.
    sp.reset();
    t.Commit();
    return TUID(id);
  };
  TAntworten dialoge;
  // The same file is imported again below, when its name is already known, so the question has to
  // be answered with yes.
  dialoge.ja = true;
  auto planung = [] { return std::unique_ptr<IqvoPlanung>(std::make_unique<TFakePlanung>()); };
  auto kaputt = [] {
    auto f = std::make_unique<TFakePlanung>();
    f->failAt = 1;
    return std::unique_ptr<IqvoPlanung>(std::move(f));
  };
  const std::string file = Write("Nur Planung.qvo", Datei("Kelmoria d\r\n" + Hersteller("VX") + Fos("T-1", "VX", 7)));
  const std::string vorher = Q("select count(*) from T_VORGANG");

  const TUID neu = ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, arbeitsVorgang, planung);
  ASSERT_FALSE(neu.str().empty()) << (dialoge.fehler.empty() ? "" : dialoge.fehler[0]);
  EXPECT_EQ(assistent, 0);
  EXPECT_EQ(Q("select PROJ_ID || '|' || (select count(*) from T_VORGANGSZEILEN where VORGANG_ID = v.ID) from "
              "T_VORGANG v where ID = '" + neu.str() + "'"),
            "000000000000000000000000000000|1");

  // the preview fails: the working document made for it goes again
  const std::string mitErstem = Q("select count(*) from T_VORGANG");
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, arbeitsVorgang, kaputt).str().empty());
  EXPECT_EQ(Q("select count(*) from T_VORGANG"), mitErstem);
  EXPECT_EQ(assistent, 0);
  ASSERT_EQ(dialoge.fehler.size(), 1u);
  EXPECT_NE(dialoge.fehler[0].find("Vorschau misslungen"), std::string::npos) << dialoge.fehler[0];

  // without a way to make the working document nothing is imported
  EXPECT_TRUE(ImportPlanungsdatei(*dm_, dialoge, file, neuerVorgang, {}, planung).str().empty());
  EXPECT_EQ(Q("select count(*) from T_VORGANG"), mitErstem);
  // The first import really did add a document; without this check the equal counts above would
  // also hold if none was ever made.
  EXPECT_NE(vorher, mitErstem);
}

}  // namespace
}  // namespace kelmoria
