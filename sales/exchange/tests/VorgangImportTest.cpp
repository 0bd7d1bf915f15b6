// The quote import into a second tenant: transaction and questions, the
// head, the table importers of every table the file carries, and what a
// bad file leaves behind (nothing).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>

#include "ExchangeTestSupport.h"
#include "UnitBase64.h"

namespace kelmoria {
namespace {

using testsupport::ExchangeDbTest;
using testsupport::Exec;
using testsupport::TRecordingExportDialogs;
using TAntwort = TVorgangExportDialogs::TAntwort;

// Every column of the rows a statement selects, as one text per row.
std::vector<std::string> Rows(db::TAttachment& a, const std::string& sql) {
  // The transaction is its own and ends uncommitted, so a caller sees the committed state of the
  // database. Rows that an import is still holding back in its transaction belong to another view,
  // which is why TabellenImportTest reads through Q instead.
  db::TTransaction t(&a);
  t.Start();
  db::TStatement q(&t, sql);
  std::vector<std::string> rows;
  // Open already stands on the first row and reports whether there is one, so an empty result
  // skips the loop and returns an empty vector; Fetch moves on and ends the loop after the last
  // row.
  for (bool row = q.Open(); row; row = q.Fetch()) {
    std::string r;
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
      const db::TField& f = q.Field(i);
      r += f.Alias() + "=";
      // A NULL blob and an empty blob both come out as nothing after the "=", so a comparison of
      // two tenants treats them as equal. In other columns NULL is shown as "<null>" and stays
      // distinct from an empty text.
      if (f.IsNull())
        r += f.Type() == db::TFieldType::BinaryBlob || f.Type() == db::TFieldType::TextBlob ? "" : "<null>";
      else if (f.Type() == db::TFieldType::BinaryBlob || f.Type() == db::TFieldType::TextBlob) {
        // Blobs are compared by their bytes: Base64 keeps binary content, with possible zero bytes
        // and separators, from breaking the "name=value;" form of the row.
        const db::TBytes b = f.AsBytes();
        r += Base64Encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      } else
        r += f.AsString();
      r += ";";
    }
    rows.push_back(r);
  }
  return rows;
}

// Works with two databases: the first tenant, reached through dm_->IBDatabase1, is the source of
// the exported files, and the second, reached through db2_, is the target. Tests export a quote,
// optionally change its XML, import it and then compare rows on both sides or a snapshot before
// and after.
class VorgangImportTest : public ExchangeDbTest {
 protected:
  void SetUp() override {
    // The base has to run first, because the statements below already write into its tenant_.
    ExchangeDbTest::SetUp();
    // a quote of the head's own tables only: texts with a category chain
    Exec(tenant_, {"insert into T_TXT (ID, VORGANG_ID, KATEGORIE, KURZTEXT, TEXT) values ('t2-vor', 'v2', 'kat-sub', "
                   "'Vorwort 2', 'Preise in €')",
                   "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, "
                   "BESCHREIBUNG, VORTEXT, BACKUP_DATUM, BACKUP_STATUS, VORGANGSSTATUS, ARCHIV, BEARBEITER, LIEFERTERMIN, "
                   "DATUM) values ('v2', 'p1', 'k-anna', -1, 'AN-2', 'KOPF', 'Größe €', 'Beschreibung «x»', 't2-vor', "
                   "'2025-02-01 08:00:00', 0, 2, 'N', 'bob', '2025-03-05 14:07:09', '2025-02-01')"});
    second_ = testsupport::NewTenant("zweit");
    // The second tenant shares the key p1 with the first, so v2 finds its project here without a
    // dialog; p2 is there to be chosen instead. The contact k-anna of the first tenant is absent,
    // which forces the import to fall back on k-zweit, the contact that Import names as the
    // user's.
    Exec(second_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '89073', 'Ulm', 'D')",
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('own', 0, 'M-1', 'WIR', "
                   "'N')",
                   "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                   "values ('an-own', 'own', 'Firma', 'Zweigstelle', 'o1', 'J', 'J')",
                   "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('k-zweit', 'an-own', 'Zora', "
                   "'N')",
                   "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, ARCHIV) values ('p1', 'P-1', 'PROJ', 'N')",
                   "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, ARCHIV) values ('p2', 'P-2', 'ANDERS', 'N')"});
    db2_.Connect({second_, "SYSDBA", "", "", "ISO8859_1"});
  }
  void TearDown() override {
    // The connection is closed before the base class tears down its own part of the fixture.
    db2_.Disconnect();
    ExchangeDbTest::TearDown();
  }
  // The plain exchange text of a quote of the first tenant.
  std::string ExportText(const std::string& key) {
    // Runs the real export, uncompressed, and reads the file back, so each import test also
    // depends on a working export. EXPECT is used because the ASSERT macros of GoogleTest return
    // without a value and do not compile in a function that returns a string.
    TRecordingExportDialogs d;
    TDMVorgangExport ex(&d);
    EXPECT_TRUE(ex.ExportVorgang(dm_->IBDatabase1, TUID(key), false, File(key + ".xml")));
    return kelmoria::testing::ReadFile(File(key + ".xml"));
  }
  // The same text after a change of its document.
  static std::string Changed(const std::string& text, const std::function<void(pugi::xml_node root)>& change) {
    // Parses, edits and writes the tree again, so a test damages one place and leaves the rest
    // well-formed. In pugixml an operation on an element that was not found does nothing: a
    // misspelt name in a change yields an unchanged, good file and no error here.
    pugi::xml_document d;
    LoadExchangeDocument(d, text);
    change(d.child("sales_qvo"));
    return SaveExchangeDocument(d);
  }
  // Returns the key of the imported quote, or an empty TUID when nothing was kept. Each call
  // builds a new TDMVorgangExport, so nothing remembered from an earlier import can influence the
  // next one. Tests that set importers or callbacks of their own build the object themselves and
  // call ImportVorgang.
  TUID Import(const std::string& data, TRecordingExportDialogs& d, bool compressed = false, bool salesLight = false) {
    TDMVorgangExport ex(&d);
    ex.SalesLight = salesLight;
    ex.BenutzerKontaktID = [] { return TUID("k-zweit"); };
    const std::string file = File("in.dat");
    // Binary mode matters, since the data may be a bzip2 stream whose bytes must reach the file
    // without newline conversion.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return ex.ImportVorgangFromFile(db2_, file, compressed);
  }
  // What the import may have written in the second tenant.
  std::vector<std::string> Bestand() {
    // A snapshot to be taken before and after an import that must leave nothing. Sorting by ID
    // makes two snapshots comparable, and the table name in front of each row keeps equal rows of
    // different tables apart. QuoteRoundTripTest::Alles adds the tables its importers write.
    std::vector<std::string> all;
    for (const char* t : {"T_VORGANG", "T_TXT", "T_TXT_KAT", "T_KONDITIONEN", "T_ART_WARENGRUPPE", "T_ADR"})
      for (auto& r : Rows(db2_, std::string("select * from ") + t + " order by ID")) all.push_back(t + (": " + r));
    return all;
  }
  // Names the second database for Exec, whereas the import and the checks go through the open
  // connection db2_.
  std::string second_;
  db::TAttachment db2_;
};

TEST_F(VorgangImportTest, HeadAndTextsArriveWithEveryColumn) {
  TRecordingExportDialogs d;
  // The scripted yes to the question whether to save. With the list left empty the answer counts
  // as no, as the test after this one relies on.
  d.Confirms = {true};
  EXPECT_EQ(Import(ExportText("v2"), d), TUID("v2")) << (d.Errors.empty() ? "" : d.Errors[0]);
  EXPECT_EQ(d.Questions, std::vector<std::string>{"Import erfolgreich. Möchten Sie die Änderungen speichern?"});

  // table by table: equal but for the edit lock (cleared) and the editing
  // contact, which this tenant does not hold (the logged-in user's)
  const char* head = "select ID, PROJ_ID, KUNDEN_ID, VERTRETER_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, "
                     "BESCHREIBUNG, VORTEXT, NACHTEXT, BACKUP_DATUM, BACKUP_STATUS, VORGANGSSTATUS, ARCHIV, "
                     "LIEFERTERMIN, DATUM from T_VORGANG where ID='v2'";
  // The columns BEARBEITER and BEARBEITER_ID are missing from this list on purpose; they differ
  // between the tenants and are checked by the next statement.
  EXPECT_EQ(Rows(db2_, head), Rows(dm_->IBDatabase1, head));
  // Keys come back padded with blanks to the full column width, so the expected text carries the
  // blanks as well. The source row had bob and k-anna in these two columns.
  EXPECT_EQ(Rows(db2_, "select BEARBEITER, BEARBEITER_ID from T_VORGANG"),
            std::vector<std::string>{"BEARBEITER=<null>;BEARBEITER_ID=k-zweit                       ;"});
  for (const char* sql : {"select * from T_TXT where ID='t2-vor'", "select * from T_TXT_KAT order by ID"})
    EXPECT_EQ(Rows(db2_, sql), Rows(dm_->IBDatabase1, sql)) << sql;
}

TEST_F(VorgangImportTest, AnsweringNoKeepsNothing) {
  // The snapshot is taken before the import, and no Confirms is set below. The question must still
  // be asked once: a run that stopped earlier would also leave the tables equal, but with an empty
  // question list.
  const auto before = Bestand();
  TRecordingExportDialogs d;
  EXPECT_EQ(Import(ExportText("v2"), d), TUID());
  EXPECT_EQ(d.Questions.size(), 1u);
  EXPECT_EQ(Bestand(), before);
}

TEST_F(VorgangImportTest, SameFileAgainAsksToReplace) {
  const std::string text = ExportText("v2");
  TRecordingExportDialogs first;
  first.Confirms = {true};
  ASSERT_EQ(Import(text, first), TUID("v2"));
  // Marks the row that is already here. From now on the title tells whether the old quote survived
  // ("hier geändert") or the file's quote took its place ("Größe €").
  Exec(second_, {"update T_VORGANG set TITEL='hier geändert' where ID='v2'"});
  const std::string question =
      "Möchten Sie den Vorhandenen Vorgang \"AN-2 - KOPF\" durch den zu importierenden Vorgang \"AN-2 - KOPF\" "
      "ersetzen?";
  struct Case {
    TAntwort answer;
    // Answer to the later question about saving. It is true for Nein and Abbrechen as well, and
    // yet no key may come back there: a yes to saving cannot revive an import that was declined.
    bool save;
    std::string titel;
    // Distinguishes the two ways to decline, which leave the same rows: Nein gives one warning,
    // Abbrechen gives none.
    std::size_t warnings;
    const char* why;
  } cases[] = {
      {TAntwort::Nein, true, "hier geändert", 1, "No warns and keeps the quote here"},
      {TAntwort::Abbrechen, true, "hier geändert", 0, "Abort keeps it without a word"},
      {TAntwort::Ja, false, "hier geändert", 0, "Yes, then No to saving: the deletion is undone too"},
      {TAntwort::Ja, true, "Größe €", 0, "Yes and save: replaced under the same key"},
  };
  // The cases share one database and depend on their order. The first three must leave the marked
  // title in place for the one that follows, and the case that replaces the quote comes last
  // because it removes the mark.
  for (const Case& c : cases) {
    TRecordingExportDialogs d;
    d.Replaces = {c.answer};
    d.Confirms = {c.save};
    const TUID key = Import(text, d);
    // Only Ja together with a yes to saving yields the key; with Ja and then no, the old quote was
    // deleted inside the transaction and has to come back.
    EXPECT_EQ(key, c.answer == TAntwort::Ja && c.save ? TUID("v2") : TUID()) << c.why;
    // ASSERT rather than EXPECT, as the next line reads element 0 and would run past an empty
    // list.
    ASSERT_FALSE(d.Questions.empty()) << c.why;
    EXPECT_EQ(d.Questions[0], question) << c.why;
    EXPECT_EQ(d.Warnings.size(), c.warnings) << c.why;
    EXPECT_EQ(Rows(db2_, "select TITEL from T_VORGANG"), std::vector<std::string>{"TITEL=" + c.titel + ";"}) << c.why;
  }
}

TEST_F(VorgangImportTest, MissingProjectIsChosenOrRefused) {
  // No project with the key "woanders" exists in the second tenant, so the import has to ask where
  // the quote belongs.
  const std::string text = Changed(ExportText("v2"), [](pugi::xml_node r) {
    r.child("T_VORGANG").child("PROJ_ID").text().set("woanders");
  });
  {
    // Projekt stays unset, which stands for a dialog left without a choice: one information is
    // shown, then the import ends with an error and an empty key.
    TRecordingExportDialogs d;
    EXPECT_EQ(Import(text, d), TUID());
    EXPECT_EQ(d.Infos.size(), 1u);
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Fehler beim Import!\n\rKein Projekt ausgewählt!"});
  }
  {
    TRecordingExportDialogs d;
    // The same file with a project chosen: the quote is filed under p2, and the unknown key from
    // the file does not reach the row.
    d.Projekt = TUID("p2");
    d.Confirms = {true};
    EXPECT_EQ(Import(text, d), TUID("v2"));
    EXPECT_EQ(Rows(db2_, "select PROJ_ID from T_VORGANG"),
              std::vector<std::string>{"PROJ_ID=p2                            ;"});
  }
  // the planning-only mode files it under its single project, unasked
  Exec(second_, {"delete from T_VORGANG",
                 "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, ARCHIV) values ('000000000000000000000000000000', "
                 "'qvo_nimbo', 'LIGHT', 'N')"});
  // The quote was deleted just before, since otherwise the question about replacing it would come
  // up. Confirms stays empty and the key is still expected: in this mode even the question about
  // saving is left out.
  TRecordingExportDialogs d;
  EXPECT_EQ(Import(text, d, false, true), TUID("v2"));
  EXPECT_TRUE(d.Questions.empty());
  EXPECT_EQ(Rows(db2_, "select PROJ_ID from T_VORGANG"),
            std::vector<std::string>{"PROJ_ID=000000000000000000000000000000;"});
}

TEST_F(VorgangImportTest, BadFilesImportNothingAndSayWhy) {
  const std::string good = ExportText("v2");
  const std::string packed = CompressExchangeText(good);
  // Makes a file that lacks one column element of the head. An absent element is an error, whereas
  // an element that is present but empty is accepted, which other tests use for KUNDEN_ID and
  // VERTRETER_ID.
  auto without = [&](const char* column) {
    return Changed(good, [column](pugi::xml_node r) { r.child("T_VORGANG").remove_child(column); });
  };
  struct Case {
    std::string data;
    // Tells the import how to read the data, independent of what the data really is; the second
    // case sets it for plain text.
    bool compressed;
    // Start of the expected message, after the common heading. Details that follow it, such as
    // those of an XML parser, are left open.
    std::string message;
    const char* why;
  } cases[] = {
      {packed.substr(0, packed.size() - 40), true,
       "Die Datei ist keine komprimierte Vorgangsdatei oder sie ist beschädigt.", "bzip2 cut short"},
      {good, true, "Die Datei ist keine komprimierte Vorgangsdatei oder sie ist beschädigt.",
       "plain text under a compressed name"},
      {good.substr(0, good.size() / 2), false, "Die Datei enthält kein gültiges XML", "XML cut short"},
      {Changed(good, [](pugi::xml_node r) { r.child("VERSION").text().set("2"); }), false, "Falsche Dateiversion",
       "a newer version"},
      {Changed(good, [](pugi::xml_node r) { r.child("VERSION").text().set("0"); }), false, "Falsche Dateiversion",
       "version 0 would import nothing without a word"},
      {Changed(good, [](pugi::xml_node r) { r.remove_child("T_VORGANG"); }), false, "Kein Vorgang in Datei!",
       "no quote"},
      {Changed(good,
               [](pugi::xml_node r) {
                 // Removing and appending gives an element without any children. That is a
                 // different case from the missing element above, with a message of its own.
                 r.remove_child("T_VORGANG");
                 r.append_child("T_VORGANG");
               }),
       false, "Keine Vorgangsdaten in Datei!", "an empty quote"},
      {Changed(good, [](pugi::xml_node r) { r.child("T_VORGANG").child("VORGANGSART").text().set("-2"); }), false,
       "Der zu importierende Vorgang ist kein Angebot. Es können nur Angebote importiert werden.",
       "an order confirmation, whose pre-text was already written"},
      {Changed(good,
               [](pugi::xml_node r) {
                 // The attributes of the element go too, so that the import has nothing but the
                 // text "nächste Woche" to take the date from.
                 pugi::xml_node d = r.child("T_VORGANG").child("LIEFERTERMIN");
                 d.remove_attributes();
                 d.text().set("nächste Woche");
               }),
       false, "Das Datum \"nächste Woche\" im Feld LIEFERTERMIN ist ungültig.",
       "a date that does not parse is not read as today"},
      {without("TITEL"), false, "Das Feld TITEL fehlt im Element T_VORGANG der Datei.", "a column element missing"},
      {ExportText("v1"), false,
       "Die Datei enthält Daten (T_ADR), deren Import dieses Programm nicht kennt. Es wurde nichts importiert.",
       "a customer address without its importer"},
  };
  // One snapshot serves all cases, since each of them must leave the second tenant exactly as it
  // was.
  const auto before = Bestand();
  for (const Case& c : cases) {
    TRecordingExportDialogs d;
    // A yes to saving and a project are both on offer, so an import that keeps nothing does so
    // because of its error and not because a dialog was declined.
    d.Confirms = {true};
    d.Projekt = TUID("p2");
    EXPECT_EQ(Import(c.data, d, c.compressed), TUID()) << c.why;
    // Exactly one error is required, and the test stops here if there is none, because Errors[0]
    // is read next.
    ASSERT_EQ(d.Errors.size(), 1u) << c.why;
    // rfind with position 0 looks only at the beginning of the text and returns 0 when the message
    // starts with the expected part.
    EXPECT_EQ(d.Errors[0].rfind("Fehler beim Import!\n\r" + c.message, 0), 0u) << c.why << ": " << d.Errors[0];
    EXPECT_EQ(Bestand(), before) << c.why;
  }
}

TEST_F(VorgangImportTest, MessagesAreTranslated) {
  // The file is produced before the language changes, so that the English scope covers the import
  // alone.
  const std::string bad = Changed(ExportText("v2"), [](pugi::xml_node r) { r.child("VERSION").text().set("7"); });
  // The scope object holds the language until the end of the test; its lifetime has to include the
  // import below.
  testsupport::TLanguageScope english("en");
  TRecordingExportDialogs d;
  EXPECT_EQ(Import(bad, d), TUID());
  EXPECT_EQ(d.Errors, std::vector<std::string>{"Error during import!\n\rWrong file version"});
}

TEST_F(VorgangImportTest, LinesAndOrderRowsGoToTheirImporters) {
  // a file of v1 without customer and representative: the head is ours,
  // the rest is handed over in document order
  const std::string text = Changed(ExportText("v1"), [](pugi::xml_node r) {
    // Customer and representative are emptied because their addresses need an importer that this
    // test does not set; with them the file would be refused, as the T_ADR case in
    // BadFilesImportNothingAndSayWhy shows.
    pugi::xml_node v = r.child("T_VORGANG");
    for (const char* c : {"KUNDEN_ID", "VERTRETER_ID"}) {
      // Attribute and content go, the element itself stays: a head column whose element is missing
      // would stop the import.
      v.child(c).remove_attribute("ID");
      v.child(c).remove_children();
    }
  });
  std::vector<std::string> calls;
  TRecordingExportDialogs d;
  d.Confirms = {true};
  // Built here and not through Import, since the importers have to be set on the very object that
  // runs the import.
  TDMVorgangExport ex(&d);
  ex.BenutzerKontaktID = [] { return TUID("k-zweit"); };
  // Builds an importer that writes nothing and only notes what it was called with. The list is
  // captured by reference, so it must outlive ex; the name is copied into each callback.
  auto record = [&](const char* what) {
    return [&calls, what](TDMVorgangExport& m, pugi::xml_node e, const TUID& v) {
      calls.push_back(std::string(what) + " " + e.attribute("ID").value() + " -> " + v.str() + " in " +
                      m.ZielProjID().str());
    };
  };
  // Lines have a signature of their own with newKeys. For a quote that arrives under its own head
  // the target key v is empty and newKeys is false, hence "Zeile vz5 -> " with nothing after the
  // arrow.
  ex.Importer.Vorgangszeile = [&](TDMVorgangExport&, pugi::xml_node e, const TUID& v, bool newKeys) {
    calls.push_back("Zeile " + std::string(e.attribute("ID").value()) + " -> " + v.str() + (newKeys ? " neu" : ""));
  };
  ex.Importer.VorgangKondition = record("Kondition");
  ex.Importer.Planung = record("Planung");
  ex.Importer.VorgangMwSt = record("MwSt");
  // A note gets no target quote from the caller, unlike conditions, plannings and VAT rows.
  ex.Importer.Notiz = [&](TDMVorgangExport&, pugi::xml_node e) {
    calls.push_back("Notiz " + std::string(e.attribute("ID").value()));
  };
  EXPECT_EQ(ex.ImportVorgang(db2_, text, false), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  // The order is part of the check: vz5 stands first because the file lists it first, not because
  // of its key. The VAT row has no ID attribute, which leaves two blanks after "MwSt".
  EXPECT_EQ(calls, (std::vector<std::string>{"Zeile vz5 -> ", "Zeile vz2 -> ", "Zeile vz1 -> ", "Zeile vz3 -> ",
                                             "Zeile vz4 -> ", "Kondition vk1 -> v1 in p1", "Notiz n1",
                                             "Planung pl1 -> v1 in p1", "MwSt  -> v1 in p1"}));
  // Pre-text and post-text belong to the head and are written by the import itself, although every
  // table importer here is a mere recorder.
  EXPECT_EQ(Rows(db2_, "select count(*) from T_TXT where ID in ('t-vor', 't-nach')"),
            std::vector<std::string>{"COUNT=2;"});
  // 19 head elements and 9 rows: every child counted, back to 0 at the end
  std::string positions = "0..27 Lade Artikelliste:";
  // The nine rows are the nine calls above: five lines, a condition, a note, a planning and a VAT
  // row. With the 19 head elements that makes 28 children, so the positions run from 0 to 27,
  // followed by the reset to 0.
  for (int i = 0; i <= 27; ++i) positions += " " + std::to_string(i);
  EXPECT_EQ(d.Progress, positions + " 0");
}

TEST_F(VorgangImportTest, PlanningOnlyFileGoesIntoAnOrderOfThisTenant) {
  // written in the planning-only mode: its single project means nothing here
  const std::string text = Changed(ExportText("v1"), [](pugi::xml_node r) {
    pugi::xml_node v = r.child("T_VORGANG");
    // Puts the fixed project key of the planning-only mode into the file. The import recognises
    // such a file by it and looks for an order of this tenant instead of looking for that project.
    v.child("PROJ_ID").text().set(SalesLightProjektID);
    for (const char* c : {"KUNDEN_ID", "VERTRETER_ID"}) {
      v.child(c).remove_attribute("ID");
      v.child(c).remove_children();
    }
  });
  // Stands for the order that the wizard would have created. It has to exist beforehand, because
  // the scripted dialog only returns its key.
  Exec(second_, {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values ('neu', "
                 "'p2', -1, 'AN-9', 'WIZ', 'N')"});
  struct Case {
    // Decides whether a quote with the key v1 is inserted before the import, which leads to the
    // question about replacing it instead of the wizard.
    bool existing;  // the file's order key is here
    bool wizard;    // the order-creation wizard ends with OK
    TUID expected;
    // Expected calls in order, each with the target key: the rows go to "neu" when the wizard
    // supplied the order, and to v1 when that order is replaced.
    std::vector<std::string> calls;
    const char* why;
  } cases[] = {
      {false, true, TUID("neu"), {"Zeile vz5 -> neu", "Kondition -> neu", "Planung -> neu"},
       "the wizard's order takes lines, conditions and plannings, no notes and no head"},
      {false, false, TUID(), {}, "the wizard cancelled: nothing"},
      {true, false, TUID("v1"), {"Zeile vz5 -> v1", "Kondition -> v1", "Planung -> v1"},
       "the order of that key is replaced after the question"},
  };
  // The cases build on one another: v1 must not exist in the first two and is inserted only in the
  // last, so a case that needs it absent has to come before.
  for (const Case& c : cases) {
    if (c.existing)
      Exec(second_, {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values "
                     "('v1', 'p1', -1, 'AN-1', 'ALT', 'N')"});
    std::vector<std::string> calls;
    TRecordingExportDialogs d;
    // All answers are prepared in every case, including those that are not asked for. Which
    // questions really came up is checked by their number at the end of the loop.
    d.Confirms = {true};
    d.Replaces = {TAntwort::Ja};
    d.Projekt = TUID("p1");
    // Leaving Neu unset stands for a cancelled wizard.
    if (c.wizard) d.Neu = TVorgangExportDialogs::TNeuerVorgang{TUID("neu"), TUID("p2")};
    TDMVorgangExport ex(&d);
    ex.BenutzerKontaktID = [] { return TUID("k-zweit"); };
    // One line is noted as a sample for all of them, which keeps the expected lists short; the key
    // v shows where the lines are sent.
    ex.Importer.Vorgangszeile = [&](TDMVorgangExport&, pugi::xml_node e, const TUID& v, bool) {
      if (std::string_view(e.attribute("ID").value()) == "vz5") calls.push_back("Zeile vz5 -> " + v.str());
    };
    ex.Importer.VorgangKondition = [&](TDMVorgangExport&, pugi::xml_node, const TUID& v) {
      calls.push_back("Kondition -> " + v.str());
    };
    ex.Importer.Planung = [&](TDMVorgangExport&, pugi::xml_node, const TUID& v) {
      calls.push_back("Planung -> " + v.str());
    };
    // Takes the VAT rows without noting them, so they do not appear in the expected calls.
    ex.Importer.VorgangMwSt = [](TDMVorgangExport&, pugi::xml_node, const TUID&) {};
    EXPECT_EQ(ex.ImportVorgang(db2_, text, false), c.expected) << c.why;
    EXPECT_EQ(calls, c.calls) << c.why;
    // Replacing asks twice, once for the replacement and once for saving. The wizard's order needs
    // only the question about saving, and a cancelled wizard ends before any question.
    EXPECT_EQ(d.Questions.size(), c.existing ? 2u : c.wizard ? 1u : 0u) << c.why;
  }
  // The row was inserted with the match code ALT; ANG can only come from the file.
  EXPECT_EQ(Rows(db2_, "select MATCHCODE from T_VORGANG where ID='v1'"), std::vector<std::string>{"MATCHCODE=ANG;"})
      << "the replaced head is the file's";
}

// ---------------------------------------------------------------- the table importers

class TabellenImportTest : public VorgangImportTest {
 protected:
  // Calls the single table importers directly, without a file, dialogs or a final question.
  // Everything happens in the one transaction t_, which no test commits, so importer, preparation
  // and checks all see the same uncommitted rows.
  void SetUp() override {
    VorgangImportTest::SetUp();
    t_ = std::make_unique<db::TTransaction>(&db2_);
    t_->Start();
    ex_.UseTransaction(*t_);
  }
  void TearDown() override {
    // The transaction refers to db2_, so it has to go before the base class disconnects that
    // attachment.
    t_.reset();
    VorgangImportTest::TearDown();
  }
  // Returns the root element of a small XML text. A pugi::xml_node is only a handle into its
  // document, so the document is kept in docs_ for as long as the test runs.
  pugi::xml_node Element(const std::string& xml) {
    docs_.emplace_back();
    LoadExchangeDocument(docs_.back(), xml);
    return docs_.back().first_child();
  }
  // Rows written in the importers' own transaction.
  void Here(const std::vector<std::string>& statements) {
    // Goes through t_ and not through Exec, so that the rows are part of the transaction the
    // importers work in.
    for (const auto& s : statements) db2_.ExecuteImmediate(s, t_.get());
  }
  // Reads through t_, as the importers' rows are not committed. Columns are separated by "|", and
  // a padded key shows a single trailing blank, as in "g-2 ", where Rows would show the full
  // padding.
  std::vector<std::string> Q(const std::string& sql) { return testsupport::QueryRows(*t_, sql); }
  std::unique_ptr<db::TTransaction> t_;
  // Shared by all calls of one test, together with what it remembers of rows already imported. A
  // test that needs a blank memory builds a second object, as the one with the circular groups
  // does.
  TDMVorgangExport ex_;
  // A deque, because adding a document at the end leaves the earlier ones where they are, and
  // handles to them remain valid.
  std::deque<pugi::xml_document> docs_;
};

TEST_F(TabellenImportTest, ConditionsOverwriteOrBecomeNewRows) {
  // The row c1 starts with other values in the columns that are checked, so an import that skipped
  // existing rows would be noticed.
  Here({"insert into T_KONDITIONEN (ID, KALKART, PROZ_EK, PROZ_VK) values ('c1', 'L', 1, 1)"});
  const std::string full =
      "<T_KONDITIONEN ID=\"c1\"><ID>c1</ID><KALKART>A</KALKART><AUFSCHLAGBASIS>EK</AUFSCHLAGBASIS><PROZ_EK>12.5</PROZ_EK>"
      "<PROZ_AUFSCHLAG>0</PROZ_AUFSCHLAG><PROZ_AUFPREIS>0</PROZ_AUFPREIS><PROZ_LIEFER>0</PROZ_LIEFER>"
      "<PROZ_VERTRAGEN>0</PROZ_VERTRAGEN><PROZ_MONTAGE>1.25</PROZ_MONTAGE>";
  // Receives the key under which the condition was stored: the file's own, a newly made one, or
  // the one passed as the last argument.
  TUID id;
  ex_.ImportKondition(Element(full + "<PROZ_VK>30</PROZ_VK></T_KONDITIONEN>"), false, id, TUID());
  EXPECT_EQ(id, TUID("c1"));
  EXPECT_EQ(Q("select KALKART, PROZ_EK, PROZ_MONTAGE, PROZ_VK from T_KONDITIONEN where ID='c1'"),
            std::vector<std::string>{"A|12.5000|1.2500|30.0000"})
      << "the file's percentages overwrite the row of its key";
  // The same key c1 again, but with new keys demanded: the existing row is not touched, and the
  // key returned must be another one.
  ex_.ImportKondition(Element(full + "</T_KONDITIONEN>"), true, id, TUID());
  EXPECT_NE(id, TUID("c1"));
  EXPECT_EQ(Q("select PROZ_VK from T_KONDITIONEN where ID='" + id.str() + "'"), std::vector<std::string>{"0.0000"})
      << "new keys: a new row; a missing PROZ_VK is 0";
  // PROZ_VK holds a text that is no number and is stored as 0 without an error. The last argument
  // c9 wins over the key c1 in the file.
  ex_.ImportKondition(Element(full + "<PROZ_VK>viel</PROZ_VK></T_KONDITIONEN>"), false, id, TUID("c9"));
  EXPECT_EQ(id, TUID("c9")) << "the caller's key replaces the file's";
  EXPECT_EQ(Q("select PROZ_VK from T_KONDITIONEN where ID='c9'"), std::vector<std::string>{"0.0000"});
  // The same unreadable text in PROZ_EK raises an error, so the tolerance shown above is limited
  // to a single column.
  EXPECT_THROW(ex_.ImportKondition(Element("<T_KONDITIONEN><ID>c1</ID><KALKART/><AUFSCHLAGBASIS/><PROZ_EK>viel</PROZ_EK>"
                                           "</T_KONDITIONEN>"),
                                   false, id, TUID()),
               EVorgangExportError)
      << "only PROZ_VK falls back";
}

TEST_F(TabellenImportTest, ArticleGroupsKeepWhatIsHereAndInsertChainsFromTheTop) {
  // The file will call this group "Büro"; the different name here shows afterwards which of the
  // two was kept.
  Here({"insert into T_ART_WARENGRUPPE (ID, NAME, READONLY) values ('g-top', 'Büromöbel hier', 'N')"});
  // Nests the parent's whole element inside PARENT, the way an exported chain carries its
  // ancestors from the innermost group outwards.
  auto group = [](const std::string& id, const std::string& name, const std::string& parent) {
    return "<T_ART_WARENGRUPPE ID=\"" + id + "\"><ID>" + id + "</ID><NAME>" + name + "</NAME><PARENT>" + parent +
           "</PARENT><READONLY>N</READONLY></T_ART_WARENGRUPPE>";
  };
  // a three-level chain below the group this tenant has
  const std::string chain = group("g-3", "Ebene 3", group("g-2", "Ebene 2", group("g-top", "Büro", "")));
  // The element starts at the lowest level, but the rows must be created from the top, since each
  // one stores its parent's key. The result is the key of the group asked for, not of the topmost
  // one.
  EXPECT_EQ(ex_.ImportWarengruppe(Element(chain)), TUID("g-3"));
  // Only g-2 and g-3 are added. The name of g-top stays as it was here, and g-2 is attached to
  // that existing row.
  EXPECT_EQ(Q("select ID, NAME, PARENT from T_ART_WARENGRUPPE where ID starting with 'g-' order by ID"),
            (std::vector<std::string>{"g-2 |Ebene 2|g-top ", "g-3 |Ebene 3|g-2 ", "g-top |Büromöbel hier|<null>"}));
  // met again by its key alone: from the cache, without looking here
  EXPECT_EQ(ex_.ImportWarengruppe(Element("<T_ART_WARENGRUPPE ID=\"g-2\"><ID>g-2</ID></T_ART_WARENGRUPPE>")),
            TUID("g-2"));
  // An element with a key alone is enough for a group that was imported before, like g-2, but g-9
  // would have to be created from it and there is no name to store.
  EXPECT_THROW(ex_.ImportWarengruppe(Element("<T_ART_WARENGRUPPE ID=\"g-9\"><ID>g-9</ID></T_ART_WARENGRUPPE>")),
               EVorgangExportError)
      << "a key-only group that is neither known nor here lacks its name";
  // a chain that comes back to itself ends with a message
  TDMVorgangExport fresh;
  // Works in the same transaction but without the memory of ex_, so none of the groups below
  // counts as already known.
  fresh.UseTransaction(*t_);
  // XML cannot contain itself, so a circle is imitated by repeating two keys: four levels here,
  // and two more in each of the 40 passes, which makes 84 nested groups with only the keys k1 and
  // k2.
  const std::string kreis = group("k1", "K1", group("k2", "K2", group("k1", "K1", group("k2", "K2", ""))));
  std::string deep = kreis;
  for (int i = 0; i < 40; ++i) deep = group("k1", "K1", group("k2", "K2", deep));
  EXPECT_THROW(fresh.ImportWarengruppe(Element(deep)), EVorgangExportError);
}

TEST_F(TabellenImportTest, TextsAndCategories) {
  // Same name as the file's category kat-sub but another key: categories are matched by name, so
  // this row must be found.
  Here({"insert into T_TXT_KAT (ID, KAT_NAME) values ('kat-hier', 'Vortexte')"});
  const std::string kat =
      "<KATEGORIE ID=\"kat-sub\"><T_TXT_KAT ID=\"kat-sub\"><ID>kat-sub</ID><KAT_NAME>Vortexte</KAT_NAME><PARENT "
      "ID=\"kat-top\"><T_TXT_KAT ID=\"kat-top\"><ID>kat-top</ID><KAT_NAME>Allgemein</KAT_NAME><PARENT/></T_TXT_KAT>"
      "</PARENT></T_TXT_KAT></KATEGORIE>";
  // The keys v-datei and vz-datei stand for what the file says, v-ziel and vz-ziel below for what
  // the caller wants; the results show which of them was used. The text itself is carried as
  // Base64.
  auto text = [&](const std::string& kurz, const std::string& kategorie) {
    return "<T_TXT ID=\"t1\"><ID>t1</ID><VORGANG_ID>v-datei</VORGANG_ID><VORGANGZEILE_ID>vz-datei</VORGANGZEILE_ID>" +
           kategorie + "<KURZTEXT>" + kurz + "</KURZTEXT><TEXT>" + Base64Encode("Grüße €") + "</TEXT></T_TXT>";
  };
  TUID id;
  // With empty target keys and no demand for new keys, the text keeps its own key and the quote
  // and line from the file.
  ex_.ImportText(Element(text("", kat)), TUID(), id, false, TUID());
  EXPECT_EQ(Q("select ID, VORGANG_ID, VORGANGZEILE_ID, KATEGORIE, KURZTEXT from T_TXT"),
            std::vector<std::string>{"t1 |v-datei |vz-datei |kat-hier |-"})
      << "the category of the same name is reused, an empty short text is \"-\"";
  EXPECT_EQ(Q("select count(*) from T_TXT_KAT"), std::vector<std::string>{"1"}) << "its parent chain is ignored";

  // With target keys given and new keys demanded, the file's quote, line and text keys are all
  // replaced, so the first t1 remains untouched. An empty KATEGORIE is stored as NULL.
  ex_.ImportText(Element(text("Neu", "<KATEGORIE/>")), TUID("v-ziel"), id, true, TUID("vz-ziel"));
  EXPECT_NE(id, TUID("t1"));
  EXPECT_EQ(Q("select VORGANG_ID, VORGANGZEILE_ID, KATEGORIE, KURZTEXT from T_TXT where ID='" + id.str() + "'"),
            std::vector<std::string>{"v-ziel |vz-ziel |<null>|Neu"})
      << "a transferred line's text takes the target's keys";

  // The opposite of the first case: the key kat-hier is known here, but it belongs to a category
  // with another name, "Vortexte" and not "Angebote".
  const std::string neu = "<T_TXT_KAT ID=\"kat-hier\"><ID>kat-hier</ID><KAT_NAME>Angebote</KAT_NAME><PARENT "
                          "ID=\"x\"><T_TXT_KAT ID=\"x\"><ID>x</ID><KAT_NAME>Oben</KAT_NAME><PARENT/></T_TXT_KAT>"
                          "</PARENT></T_TXT_KAT>";
  const TUID katID = ex_.ImportTextKategorie(Element(neu));
  EXPECT_NE(katID, TUID("kat-hier")) << "the file's key is taken here: a new one";
  // Here the parent chain is followed, because the category is really created. The parent's key x
  // is free in this tenant and is therefore kept.
  EXPECT_EQ(Q("select KAT_NAME, PARENT from T_TXT_KAT where ID='" + katID.str() + "'"),
            std::vector<std::string>{"Angebote|x "});
  EXPECT_EQ(Q("select KAT_NAME from T_TXT_KAT where ID='x'"), std::vector<std::string>{"Oben"});
}


// The program's table importers on the whole quote v1 of the first tenant.
class QuoteRoundTripTest : public VorgangImportTest {
 protected:
  // Registers the table importers for the whole program, so that the objects built inside Import
  // find them as well. TearDown has to take them back.
  void SetUp() override {
    VorgangImportTest::SetUp();
    RegisterVorgangTabellenImport();
    // a line on the quote's planning: the planning gets a new key here
    Exec(tenant_, {"update T_VORGANGSZEILEN set PLANUNG_ID='pl1' where ID='vz1'"});
  }
  void TearDown() override {
    // The registration is global to the test process. Left in place, it would change other tests,
    // for example the one that expects a file with T_ADR to be refused as unknown.
    VorgangTabellenImport() = {};
    SharedSlots().Export = nullptr;
    VorgangImportTest::TearDown();
  }
  std::vector<std::string> Alles() {
    // Bestand plus the tables that the registered importers write. "order by 1" sorts by the first
    // column, since not every table is known here to have a column ID.
    std::vector<std::string> all = Bestand();
    for (const char* t : {"T_VORGANGSZEILEN", "T_ART", "T_ART_KONDITIONEN", "T_ADR_ANSCHRIFTEN", "T_ADR_KONTAKT",
                          "T_ADR_ORT", "T_ADR_FOS", "T_ADR_PROVISION", "T_ADR_ZAHLBED", "T_ADR_WAEHRUNG",
                          "T_ADR_KONDITIONEN", "T_ADR_VK", "T_VORGANG_KONDITIONEN", "T_NOTIZEN", "T_PLANUNGEN",
                          "T_VORGANG_MWST"})
      for (auto& r : Rows(db2_, std::string("select * from ") + t + " order by 1")) all.push_back(t + (": " + r));
    // Rows of this table need two columns for a stable order, as the first alone does not tell
    // apart several representatives of one address.
    for (auto& r : Rows(db2_, "select * from T_ADR_ZUSVERTRETER order by 1, 2")) all.push_back("ZUSVERTRETER: " + r);
    return all;
  }
  static std::string One(db::TAttachment& a, const std::string& sql) {
    const auto rows = Rows(a, sql);
    // Any other number of rows gives a text such as "rows: 0", which cannot match an expected row
    // and names the count in the failure message.
    return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
  }
};

TEST_F(QuoteRoundTripTest, EveryTableArrivesInTheSecondTenant) {
  TRecordingExportDialogs d;
  d.Confirms = {true};
  ASSERT_EQ(Import(ExportText("v1"), d, false), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  auto& src = dm_->IBDatabase1;

  // lines: new here, so numbered afresh in document order, stock reference dropped
  const char* lines = "select ID, TYP, ART_ID, GRAFIK_ID, MENGE, O_RAUM, RABATT, P_POS_ORDER, P_POS, "
                      "BESTELL_LAGER_NR from T_VORGANGSZEILEN where VORGANG_ID='v1' order by P_POS_ORDER";
  // The positions are compared too. They are assigned anew in the target, so equality shows that
  // the numbering follows the order of the lines in the file.
  EXPECT_EQ(Rows(db2_, lines), Rows(src, lines));
  // The link between text and line is followed in both directions: TXT_NR of vz3 leads to the
  // text, and the text names vz3 and v1 in return. The key t-line from the file must not be the
  // one in use.
  EXPECT_EQ(One(db2_, "select t.KURZTEXT, t.VORGANG_ID, t.VORGANGZEILE_ID from T_TXT t join T_VORGANGSZEILEN vz on "
                      "vz.TXT_NR = t.ID where vz.ID='vz3' and t.ID <> 't-line'"),
            "KURZTEXT=Memo;VORGANG_ID=v1                            ;VORGANGZEILE_ID=vz3                           ;")
      << "the text of a new line gets a new key";
  // articles new to the target: keys and columns kept, the origin dropped
  const char* arts = "select ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, WARENGRUPPE, KURZTEXT, TEXT_STAMM, "
                     "PREIS_LISTE, PREIS_VK, PROZ_MWST, COMQVO_REINIT, ARTIKEL_BIN, WAEHRUNGSKUERZEL, "
                     "COMQVO_SERIE_ID from T_ART where ID in ('art-l1', 'art-l2') order by ID";
  EXPECT_EQ(Rows(db2_, arts), Rows(src, arts));
  // Two articles in total proves more than the select above, which would not show an extra row
  // under another key.
  EXPECT_EQ(One(db2_, "select count(*) from T_ART"), "COUNT=2;") << "the origin a1 is not taken along";
  EXPECT_EQ(One(db2_, "select URSPRUNG from T_ART where ID='art-l1'"), "URSPRUNG=<null>;");
  EXPECT_EQ(One(db2_, "select ARTIKELNUMMER_H, GEWICHT from T_ART where ID='art-l2'"),
            "ARTIKELNUMMER_H=A-2;GEWICHT=0.000;")
      << "an empty second number is the first one; an empty weight 0";
  // article conditions under new keys; the two suppliers of one FOS code are one here
  EXPECT_EQ(Rows(db2_, "select ART_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, DEFAULTL from T_ART_KONDITIONEN order by "
                       "ART_ID, ARTIKELNUMMER"),
            (std::vector<std::string>{
                "ART_ID=art-l1                        ;ADR_ID=lief3                         ;ARTIKELNUMMER=<null>;"
                "PREIS_EK=0.00;DEFAULTL=N;",
                "ART_ID=art-l1                        ;ADR_ID=lief2                         ;ARTIKELNUMMER=L-A1;"
                "PREIS_EK=50.00;DEFAULTL=J;",
                "ART_ID=art-l2                        ;ADR_ID=lief4                         ;ARTIKELNUMMER=<null>;"
                "PREIS_EK=0.00;DEFAULTL=N;",
                "ART_ID=art-l2                        ;ADR_ID=lief2                         ;ARTIKELNUMMER=L-A2;"
                "PREIS_EK=0.00;DEFAULTL=N;"}));
  // None of the file's keys may turn up, which confirms that the four rows compared above were all
  // stored under fresh ones.
  EXPECT_EQ(One(db2_, "select count(*) from T_ART_KONDITIONEN where ID in ('artk1', 'artk2', 'artk3', 'artk4')"),
            "COUNT=0;");
  EXPECT_EQ(One(db2_, "select count(*) from T_ADR_FOS where FOS='ACME'"), "COUNT=1;");

  // the customer: a new master address under a new key and the quote's copy under the file's key
  EXPECT_EQ(Rows(db2_, "select ID, PROJ_ID, VORGANG_ID, ADR_TYP, MATCHCODE from T_ADR where ADRESSNUMMER='K-1' order "
                       "by PROJ_ID nulls first")
                .size(),
            2u);
  // The quote's copy keeps the file's key, so that KUNDEN_ID in the head, checked next, can point
  // to it unchanged. Project and quote are filled in only on this copy; the master address has no
  // PROJ_ID.
  EXPECT_EQ(One(db2_, "select PROJ_ID, VORGANG_ID from T_ADR where ID='kunde'"),
            "PROJ_ID=p1                            ;VORGANG_ID=v1                            ;");
  EXPECT_EQ(One(db2_, "select KUNDEN_ID, VERTRETER_ID from T_VORGANG where ID='v1'"),
            "KUNDEN_ID=kunde                         ;VERTRETER_ID=k-vertr                       ;");
  const char* copy = "select ZAHL_TEXT, SKONTO, TAGE from T_ADR_ZAHLBED where ADR_ID='kunde'";
  EXPECT_EQ(Rows(db2_, copy), Rows(src, copy));
  for (const char* sql : {"select KUERZEL, FAKTOR, DEFAULTW from T_ADR_WAEHRUNG where ADR_ID='kunde'",
                          "select KONDITION_ID, KUNDENNUMMER from T_ADR_KONDITIONEN where ADR_ID='kunde'",
                          "select WARENGRUPPE_ID, VK_RABATT from T_ADR_VK where ADR_ID='kunde'",
                          "select ID, NAME1, STRASSE, TELEFON1 from T_ADR_ANSCHRIFTEN where ADR_ID='kunde'",
                          "select ID, ANSCHRIFT_ID, ANREDE, NAME1 from T_ADR_KONTAKT where ID='k-vertr'",
                          "select ID, KONTAKT_ID, PROV_ART, PROV_PROZ from T_ADR_PROVISION",
                          "select VERT_ID from T_ADR_ZUSVERTRETER where ADR_NR='kunde'"})
    EXPECT_EQ(Rows(db2_, sql), Rows(src, sql)) << sql;
  // the master copy holds the same rows under new keys, and the same representative
  EXPECT_EQ(One(db2_, "select count(*) from T_ADR a join T_ADR_ANSCHRIFTEN an on an.ADR_ID = a.ID join T_ADR_KONTAKT k "
                      "on k.ANSCHRIFT_ID = an.ID join T_ADR_ZAHLBED z on z.ADR_ID = a.ID join T_ADR_ZUSVERTRETER zv on "
                      "zv.ADR_NR = a.ID where a.ADRESSNUMMER='K-1' and a.PROJ_ID is null and a.ID <> 'kunde' and "
                      "an.ID <> 'an-kunde' and zv.VERT_ID = 'k-vertr'"),
            "COUNT=1;");

  // the order's supplier condition carries the file's percentages
  EXPECT_EQ(One(db2_, "select k.PROZ_EK, k.PROZ_VK, vk.VISIBLE from T_VORGANG_KONDITIONEN vk join T_KONDITIONEN k on "
                      "k.ID = vk.KONDITION_ID where vk.VORGANG_ID='v1' and vk.ADR_ID='lief2'"),
            "PROZ_EK=12.5000;PROZ_VK=30.0000;VISIBLE=J;");
  const char* note = "select ID, PROJ_ID, VORGANG_ID, NOTIZ from T_NOTIZEN";
  EXPECT_EQ(Rows(db2_, note), Rows(src, note));
  // the planning under a new key, and the line follows it
  const char* plan = "select VORGANG_ID, MATCHCODE, TITEL, PLANUNG_BIN, JPG2D, PLANUNG_BIN_RES, \"VERSION\" from "
                     "T_PLANUNGEN";
  // The key is left out of the comparison because it is new; the select after this one checks it
  // through the line vz1, which SetUp tied to the planning.
  EXPECT_EQ(Rows(db2_, plan), Rows(src, plan));
  EXPECT_EQ(One(db2_, "select count(*) from T_PLANUNGEN p join T_VORGANGSZEILEN vz on vz.PLANUNG_ID = p.ID where "
                      "vz.ID='vz1' and p.ID <> 'pl1'"),
            "COUNT=1;");
  // the VAT discount of the fresh quote
  const char* mwst = "select MWST, RABATT from T_VORGANG_MWST where VORGANG_ID='v1' order by MWST";
  EXPECT_EQ(Rows(db2_, mwst), Rows(src, mwst));
  // The fixed value guards the comparison above, which would also succeed if both sides were
  // empty.
  EXPECT_EQ(One(db2_, "select RABATT from T_VORGANG_MWST where MWST=19"), "RABATT=5.00;");
}

TEST_F(QuoteRoundTripTest, BadRowsImportNothingAndNameTheRow) {
  const std::string good = ExportText("v1");
  // Passes the quote element itself to the change, saving every case the step from the root.
  auto changed = [&](const std::function<void(pugi::xml_node vorgang)>& f) {
    return Changed(good, [&](pugi::xml_node r) { f(r.child("T_VORGANG")); });
  };
  auto firstArticle = [](pugi::xml_node v) {
    // The first line in the file is skipped and the article of the second one is taken; it is the
    // one with the number A-2, which the expected messages name.
    return v.child("T_VORGANGSZEILEN").next_sibling("T_VORGANGSZEILEN").child("ART_ID").child("T_ART");
  };
  struct Case {
    std::string data;
    std::string message;
    const char* why;
  } cases[] = {
      {changed([&](pugi::xml_node v) {
         // ADR_ID keeps its attributes but loses the full address, which leaves a reference that
         // can only be resolved if the supplier is already here.
         pugi::xml_node adr = firstArticle(v).child("T_ART_KONDITIONEN").child("ADR_ID");
         adr.remove_children();  // the supplier by its key only
       }),
       "Fehler beim Laden des Artikels \"A-2\": Der Lieferant \"lief2\" ist weder in der Datei vollständig enthalten "
       "noch in dieser Datenbank vorhanden.",
       "an article whose supplier is missing"},
      {changed([&](pugi::xml_node v) { firstArticle(v).child("WAEHRUNGSKUERZEL").text().set("XYZ"); }),
       "Die Währung \"XYZ\" des Artikels \"A-2\" ist in dieser Datenbank nicht angelegt.", "an unknown currency"},
      {changed([](pugi::xml_node v) {
         // The element stays complete and only the currency code is changed, so the error arises
         // inside the customer's own rows, after other rows may already have been written.
         v.child("KUNDEN_ID").child("T_ADR").child("T_ADR_WAEHRUNG").child("KUERZEL").text().set("XYZ");
       }),
       "Die Währung \"XYZ\" der Adresse", "an unknown currency of the customer"},
      {changed([](pugi::xml_node v) {
         // Correct Base64 around content that is no bzip2 stream, so decoding succeeds and the
         // error is the unpacking itself.
         v.child("T_PLANUNGEN").child("PLANUNG_BIN").text().set(Base64Encode("<scene/>").c_str());
       }),
       "Die Planung \"PLAN - Büro 1\" der Datei enthält keine gültigen Planungsdaten.", "a planning that is not bzip2"},
      {changed([](pugi::xml_node v) {
         // the representative's commission fails after its contact was written
         v.child("KUNDEN_ID").child("T_ADR").child("T_ADR_ZUSVERTRETER").child("VERT_ID").child("T_ADR_KONTAKT")
             .child("T_ADR_PROVISION").child("PROV_PROZ").text().set("viel");
       }),
       "Der Wert \"viel\" im Feld PROV_PROZ ist keine gültige Zahl.", "an error inside the representative's contact"},
      {changed([](pugi::xml_node v) {
         // The contact now refers to a postal address that neither the file nor the second tenant
         // holds.
         v.child("VERTRETER_ID").child("T_ADR_KONTAKT").child("ANSCHRIFT_ID").text().set("nirgends");
       }),
       "Die Anschrift des Kontakts \"Vertreter\" ist weder in der Datei noch in dieser Datenbank vorhanden.",
       "a representative whose postal address is nowhere"},
      {changed([](pugi::xml_node v) { v.child("T_VORGANG_MWST").child("RABATT").text().set("1e30"); }), "",
       "a value the database refuses in the last table"},
  };
  // Gives the snapshot a row in T_ADR_FOS, which every failed import has to leave alone as well.
  Exec(second_, {"insert into T_ADR_FOS (ID, FOS) values ('f-anders', 'ANDERS')"});
  const auto before = Alles();
  for (const Case& c : cases) {
    TRecordingExportDialogs d;
    d.Confirms = {true};
    EXPECT_EQ(Import(c.data, d), TUID()) << c.why;
    ASSERT_EQ(d.Errors.size(), 1u) << c.why;
    // The message is compared from its beginning only. The last case expects just the heading,
    // because the rest of that text comes from the database.
    EXPECT_EQ(d.Errors[0].rfind("Fehler beim Import!\n\r" + c.message, 0), 0u) << c.why << ": " << d.Errors[0];
    // Some of these errors occur late, the last one in the VAT rows, when most tables are already
    // filled; the whole import has to be undone and not only the failing table.
    EXPECT_EQ(Alles(), before) << c.why;
  }
}

TEST_F(QuoteRoundTripTest, AddressNumberTakenHereIsRedrawnOrRefused) {
  // another supplier holds the number L-2 of the file's supplier lief2
  Exec(second_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('fremd', 1, 'L-2', "
                 "'FREMD', 'N')"});
  // Exported once and used for both halves, which differ only in whether a new number can be
  // drawn.
  const std::string text = ExportText("v1");
  const auto before = Alles();
  {
    // Import sets no NextAdressnummer, so a conflict of numbers cannot be resolved and the import
    // ends with an error that names article, number and address.
    TRecordingExportDialogs d;
    d.Confirms = {true};
    EXPECT_EQ(Import(text, d), TUID());
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.Errors[0],
              "Fehler beim Import!\n\rFehler beim Laden des Artikels \"A-2\": Die Adressnummer \"L-2\" der Adresse \"LIEF2\" ist in dieser Datenbank bereits "
              "vergeben, und es kann keine neue gezogen werden. Es wurde nichts importiert.");
    EXPECT_EQ(Alles(), before);
  }
  TRecordingExportDialogs d;
  d.Confirms = {true};
  // Built by hand, since NextAdressnummer has to be set on the object that imports.
  TDMVorgangExport ex(&d);
  ex.BenutzerKontaktID = [] { return TUID("k-zweit"); };
  std::vector<int> typen;
  // Notes every request with its address type, so that the number of draws can be checked as well
  // as the result.
  ex.NextAdressnummer = [&](TDMVorgangExport&, int typ) {
    typen.push_back(typ);
    return std::string("L-100");
  };
  ASSERT_EQ(ex.ImportVorgang(db2_, text, false), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  // One draw of type 1, although lief2 supplies both articles and also appears in the quote's
  // conditions: once stored, it is found again and needs no second number.
  EXPECT_EQ(typen, std::vector<int>{1});
  EXPECT_EQ(One(db2_, "select ADRESSNUMMER from T_ADR where ID='lief2'"), "ADRESSNUMMER=L-100;");
}

TEST_F(TabellenImportTest, RepresentativeContactThatFailsLeavesNoRow) {
  Here({"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a9', 2, 'K-9', 'NEU', 'N')"});
  // Ends inside PROV_PROZ, so the same contact can be completed with an unreadable value first and
  // a good one afterwards.
  const std::string kontakt =
      "<T_ADR_ZUSVERTRETER ID=\"a9\"><ADR_NR>a9</ADR_NR><VERT_ID ID=\"k9\"><T_ADR_KONTAKT ID=\"k9\"><ID>k9</ID>"
      "<ANSCHRIFT_ID>an-own</ANSCHRIFT_ID><ANREDE/><TITEL/><NAME1>Vera</NAME1><NAME2/><VORNAME/><TELEFON/><MOBILFUNK/>"
      "<E_MAIL/><BEMERKUNG/><MITARBEITER_ID/><PROJ_ID/><VORGANG_ID/><T_ADR_PROVISION ID=\"pv9\"><ID>pv9</ID>"
      "<KONTAKT_ID>k9</KONTAKT_ID><PROV_ART>U</PROV_ART><PROV_PROZ>";
  EXPECT_THROW(ex_.ImportZusVertreter(Element(kontakt + "viel</PROV_PROZ></T_ADR_PROVISION></T_ADR_KONTAKT></VERT_ID>"
                                                        "</T_ADR_ZUSVERTRETER>"),
                                      TUID("a9")),
               EVorgangExportError);
  // Read in the still open transaction t_, so the missing row is due to the importer taking back
  // its own part, not to a rollback of everything.
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where ID='k9'"), std::vector<std::string>{"0"})
      << "the contact written before the error is undone";
  // The same keys succeed right after the failure, which shows that the transaction is still
  // usable and no remains block the insert.
  ex_.ImportZusVertreter(
      Element(kontakt + "2.5</PROV_PROZ></T_ADR_PROVISION></T_ADR_KONTAKT></VERT_ID></T_ADR_ZUSVERTRETER>"), TUID("a9"));
  EXPECT_EQ(Q("select VERT_ID from T_ADR_ZUSVERTRETER where ADR_NR='a9'"), std::vector<std::string>{"k9 "});
  EXPECT_EQ(Q("select PROV_PROZ from T_ADR_PROVISION where ID='pv9'"), std::vector<std::string>{"2.50"});
}


TEST_F(TabellenImportTest, AddressesReuseWhatIsHereAndFillBlanks) {
  // The only employee known to the second tenant; the contacts below refer to him, to an unknown
  // one and to none.
  Here({"insert into T_ADR_MITARBEITER (ID, KONTO_NAME) values ('m-hier', 'hier')"});
  // Builds an address with one postal address whose key is "an-" plus the address key, so "own"
  // meets the existing row an-own. A non-empty ortElement replaces the usual place element.
  auto adresse = [](const std::string& id, const std::string& nummer, const std::string& land,
                    const std::string& kontakte, const std::string& ortElement = "") {
    return "<T_ADR ID=\"" + id + "\"><ID>" + id + "</ID><PROJ_ID/><VORGANG_ID/><ADR_TYP>2</ADR_TYP><ADRESSNUMMER>" +
           nummer + "</ADRESSNUMMER><MATCHCODE>NEU</MATCHCODE><INFO1/><INFO2/><INFO3/><BEARBEITER/><GESPERRT>N</GESPERRT>"
           "<SPERRBEMERKUNG/><ADR_FOS_ID/><T_ADR_ANSCHRIFTEN ID=\"an-" + id + "\"><ID>an-" + id + "</ID><ADR_ID>" + id +
           "</ADR_ID><ANREDE/><TITEL/><NAME1/><NAME2/><NAME3/><STRASSE/>" +
           (ortElement.empty() ? "<LAND_PLZ_ORT ID=\"x\"><T_ADR_ORT ID=\"o1\"><ID>o1</ID><PLZ>89073</PLZ><ORT>Ulm</ORT>"
                                 "<LAND>" + land + "</LAND></T_ADR_ORT></LAND_PLZ_ORT>"
                               : ortElement) +
           "<POSTFACH/><TELEFON1/><TELEFON2/><MOBILFUNK/><FAX/><E_MAIL1/><E_MAIL2/><BEMERKUNG/><RE_ANSCHRIFT>J"
           "</RE_ANSCHRIFT><LI_ANSCHRIFT>J</LI_ANSCHRIFT>" + kontakte + "</T_ADR_ANSCHRIFTEN></T_ADR>";
  };
  auto kontakt = [](const std::string& id, const std::string& mitarbeiter) {
    return "<T_ADR_KONTAKT ID=\"" + id + "\"><ID>" + id + "</ID><ANSCHRIFT_ID/><ANREDE/><TITEL/><NAME1>" + id +
           "</NAME1><NAME2/><VORNAME/><TELEFON/><MOBILFUNK/><E_MAIL/><BEMERKUNG/><MITARBEITER_ID>" + mitarbeiter +
           "</MITARBEITER_ID><PROJ_ID/><VORGANG_ID/></T_ADR_KONTAKT>";
  };
  // the tenant's own address by its key: overwritten, its number kept
  EXPECT_EQ(ex_.ImportAdresse(Element(adresse("own", "X-9", "F", kontakt("k-fremd", "m-dort") + kontakt("k-hier", "m-hier") +
                                                                   kontakt("k-ohne", ""))),
                              TUID(), false, TUID()),
            TUID("own"));
  // The file offers X-9 and NEU. The match code is taken over, but the number M-1 stays.
  EXPECT_EQ(Q("select ADRESSNUMMER, MATCHCODE from T_ADR where ID='own'"), std::vector<std::string>{"M-1|NEU"});
  // The empty elements of the file overwrite "Firma" and "Zweigstelle" with a blank. The file says
  // country F and the row here says D, and still o1 is found by 89073 and Ulm.
  EXPECT_EQ(Q("select ANREDE, NAME1, LAND_PLZ_ORT from T_ADR_ANSCHRIFTEN where ID='an-own'"),
            std::vector<std::string>{" | |o1 "})
      << "blank salutation and name; the place of that postal code and town, whatever its country";
  // k-zweit was here before and is not in the file; importing the address leaves such contacts
  // alone.
  EXPECT_EQ(Q("select ID, MITARBEITER_ID from T_ADR_KONTAKT where ANSCHRIFT_ID='an-own' order by ID"),
            (std::vector<std::string>{"k-hier |m-hier ", "k-ohne |<null>", "k-zweit |<null>"}))
      << "a contact whose employee is not here is skipped";
  // a new key whose number this tenant holds: the next free number of the type
  ex_.NextAdressnummer = [](TDMVorgangExport&, int typ) { return "K-" + std::to_string(typ) + "00"; };
  // With new keys demanded, a-neu becomes a fresh row, so its number M-1 collides with the address
  // own. The callback receives type 2 from the file and returns K-200.
  const TUID neu = ex_.ImportAdresse(Element(adresse("a-neu", "M-1", "D", "")), TUID(), true, TUID());
  EXPECT_NE(neu, TUID("a-neu"));
  EXPECT_EQ(Q("select ADRESSNUMMER from T_ADR where ID='" + neu.str() + "'"), std::vector<std::string>{"K-200"});
  // Written as try and catch because the wording is compared; EXPECT_THROW would check the type
  // only. ADD_FAILURE reports the case in which no exception comes.
  try {
    ex_.ImportAdresse(Element(adresse("a-leer", "N-1", "D", "", "<LAND_PLZ_ORT/>")), TUID(), false, TUID());
    ADD_FAILURE() << "imported";
  } catch (const EVorgangExportError& e) {
    EXPECT_EQ(std::string(e.what()), "Fehler beim Laden der Anschrift \"\". Es wurden keine Ortsangaben gefunden.");
  }
}


TEST_F(QuoteRoundTripTest, BitmapPicturesArriveAsJpeg) {
  // A small picture with unequal sides, so that width and height cannot be mixed up unnoticed.
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  // Just six bytes and no complete picture: they can only arrive unchanged if the import stores
  // them without decoding them.
  const db::TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2};
  {
    // Needs a commit before the export, which reads the articles afterwards and has to see the new
    // pictures.
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    for (const auto& [id, bytes] : {std::pair<std::string, db::TBytes>{"art-l1", db::TBytes(bmp.begin(), bmp.end())},
                                    std::pair<std::string, db::TBytes>{"art-l2", jpeg}}) {
      db::TStatement q(&t, "update T_ART set BILD=:B where ID=:ID");
      q.Param("B").SetValue(bytes);
      q.Param("ID").SetString(id);
      q.Execute();
    }
    t.Commit();
  }
  TRecordingExportDialogs d;
  d.Confirms = {true};
  ASSERT_EQ(Import(ExportText("v1"), d), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  db::TTransaction t(&db2_);
  t.Start();
  db::TStatement q(&t, "select ID, BILD from T_ART order by ID");
  ASSERT_TRUE(q.Open());
  // The rows are sorted by ID, so this is art-l1 with the former bitmap; the Fetch below moves on
  // to art-l2.
  const db::TBytes l1 = q.Field("BILD").AsBytes();
  // Secures the two index accesses that follow.
  ASSERT_GE(l1.size(), 2u);
  EXPECT_EQ(l1[0], 0xFF);
  EXPECT_EQ(l1[1], 0xD8) << "the bitmap is stored as JPEG";
  // Only the size is compared, as JPEG compression does not keep the colours exactly. Decoding
  // also proves that the stored bytes form a whole picture.
  EXPECT_TRUE(QImage::fromData(QByteArray(reinterpret_cast<const char*>(l1.data()), static_cast<qsizetype>(l1.size())))
                  .size() == QSize(4, 3));
  ASSERT_TRUE(q.Fetch());
  EXPECT_EQ(q.Field("BILD").AsBytes(), jpeg) << "a JPEG as it came";
}


TEST_F(QuoteRoundTripTest, OlderFilesCarryTheReinitAsText) {
  const std::string text = Changed(ExportText("v1"), [](pugi::xml_node r) {
    // The XPath finds the element at any depth, since articles are nested in the lines and their
    // number is not fixed here.
    for (pugi::xpath_node n : r.select_nodes("//T_ART/COMQVO_REINIT")) {
      pugi::xml_node e = n.node();
      // Turns the present form, Base64 in COMQVO_REINIT, into the older one: the decoded text
      // under another element name, in the same place.
      const std::string decoded = Base64Decode(e.text().get());
      e.set_name("COMQVO_REINIT_STRING");
      e.text().set(decoded.c_str());
    }
  });
  TRecordingExportDialogs d;
  d.Confirms = {true};
  ASSERT_EQ(Import(text, d), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  // Compared with the source database and not with the file, so both forms of the element must end
  // in the same column content.
  const char* sql = "select ID, COMQVO_REINIT from T_ART order by ID";
  EXPECT_EQ(Rows(db2_, sql), Rows(dm_->IBDatabase1, "select ID, COMQVO_REINIT from T_ART where ID in ('art-l1', "
                                                    "'art-l2') order by ID"));
}


TEST_F(QuoteRoundTripTest, RepresentativeOfAnotherDatabasesEmployeeIsLeftOut) {
  // Changed in the source before the export, so the file itself carries k-anna as the
  // representative of v1.
  Exec(tenant_, {"update T_VORGANG set VERTRETER_ID='k-anna' where ID='v1'"});
  TRecordingExportDialogs d;
  d.Confirms = {true};
  ASSERT_EQ(Import(ExportText("v1"), d), TUID("v1")) << (d.Errors.empty() ? "" : d.Errors[0]);
  // The import succeeds all the same: the reference is stored as NULL, and the contact is not
  // created either, as the next check shows.
  EXPECT_EQ(One(db2_, "select VERTRETER_ID from T_VORGANG where ID='v1'"), "VERTRETER_ID=<null>;");
  EXPECT_EQ(One(db2_, "select count(*) from T_ADR_KONTAKT where ID='k-anna'"), "COUNT=0;");
}


TEST_F(QuoteRoundTripTest, RowMessagesAreTranslated) {
  const std::string bad = Changed(ExportText("v1"), [](pugi::xml_node r) {
    r.child("T_VORGANG").child("T_PLANUNGEN").child("PLANUNG_BIN").text().set(Base64Encode("<scene/>").c_str());
  });
  // Starts after the export, so that only the messages of the import are affected.
  testsupport::TLanguageScope english("en");
  TRecordingExportDialogs d;
  // No answer is prepared for saving, because the error ends the import before that question is
  // reached.
  EXPECT_EQ(Import(bad, d), TUID());
  EXPECT_EQ(d.Errors, std::vector<std::string>{"Error during import!\n\rThe planning \"PLAN - Büro 1\" of the file "
                                               "holds no valid planning data. Nothing was imported."});
}

}  // namespace
}  // namespace kelmoria
