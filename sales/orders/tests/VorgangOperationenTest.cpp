// Document operations on a real tenant: copying a quote, backups that never
// count as successors, cancelling by kind, planning file names, and
// archiving or converting many documents in one transaction.
#include <filesystem>
#include <fstream>

#include "ArtikelZeilenSupport.h"
#include "OrdersTestSupport.h"
#include "SharedSlots.h"
#include "SalesOrdersSlots.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitDMVorgang.h"
#include "UnitVorgangOperationen.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Exercises document operations from plain decisions up to runs over a whole list. The first tests
// need no database; the others use a fixture with m_, the document list, and ops_, which works on
// that list's current row. Kopie creates further documents from v1 in a committed transaction, and
// Auf reopens the list and moves it to a document before an operation runs on it. States are
// prepared with direct SQL and results read back the same way. The derived fixture adds batches of
// quotes and a summary of counts that must stay equal when a run fails.
TEST(KopierWeg, WholeCopyOnlyForANewDocumentWithEveryLineAndNoSuccessors) {
  // Cases two to four each break exactly one of the three conditions and the last breaks all of
  // them, so each condition is shown to matter by itself.
  struct {
    bool neu, alle, folge;
    TKopierWeg weg;
  } faelle[] = {
      {true, true, false, TKopierWeg::Komplett},       {true, true, true, TKopierWeg::KopfUndZeilen},
      {true, false, false, TKopierWeg::KopfUndZeilen}, {false, true, false, TKopierWeg::KopfUndZeilen},
      {false, false, true, TKopierWeg::KopfUndZeilen},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(WaehleKopierWeg(f.neu, f.alle, f.folge), f.weg) << f.neu << f.alle << f.folge;
}

TEST(Planungsdatei, NamesAndTheKeptOlderFile) {
  // The extension qvo is replaced in either case of letters; other extensions, none at all and the
  // new name come back unchanged, so a second call has no further effect.
  struct {
    const char* in;
    const char* out;
  } faelle[] = {{"/a/b.QVO", "/a/b.qvos"}, {"/a/b.qvo", "/a/b.qvos"}, {"/a/b.xml", "/a/b.xml"},
                {"/a/b.qvos", "/a/b.qvos"}, {"/a/b", "/a/b"}};
  for (const auto& f : faelle) EXPECT_EQ(PlanungsdateiName(f.in), f.out) << f.in;

  // The process ID keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("kelmoria-qvos-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto datei = dir / "plan.qvos", alt = dir / "plan.$qvos";
  EXPECT_TRUE(PlanungsdateiSichern(datei.string()));  // nothing there yet: nothing to keep
  // The kept name is already taken, so the call has to replace that file. Both temporary streams
  // close at the end of their statement, which puts the content on disk before the file is moved.
  std::ofstream(alt) << "older";
  std::ofstream(datei) << "current";
  EXPECT_TRUE(PlanungsdateiSichern(datei.string()));
  // The current file is moved, not copied, which leaves its name free for the next writer.
  EXPECT_FALSE(std::filesystem::exists(datei));
  std::ifstream in(alt);
  std::string s;
  in >> s;
  EXPECT_EQ(s, "current");
  std::filesystem::remove_all(dir);
}

// Holds the list and the operations on top of it; ops_ refers to *m_, which sets the order of
// creation and release.
class OperationenTest : public OrdersDbTest {
 protected:
  // Line a1 plus a3 with its two components makes four lines in v1, the "4" that many checks below
  // expect.
  void SetUp() override {
    OrdersDbTest::SetUp();
    ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a3", 1}});  // a3: a parts list with two component lines
    m_ = std::make_unique<TDMVorgang>(*dm_, &dialogs_);
    m_->Init("", "", "", 1);
    m_->Open("");
    ops_ = std::make_unique<TVorgangOperationen>(*dm_, *m_);
  }
  // ops_ works on *m_ and is released first. The slots are emptied because tests store lambdas
  // there, one of which refers to a local variable of its test.
  void TearDown() override {
    ops_.reset();
    m_.reset();
    SharedSlots().Export = nullptr;
    SharedSlots().CopyPlanungGrafiken = nullptr;
    OrdersDbTest::TearDown();
  }
  // A copy of v1 of the kind and number; with chain its lines name v1's as predecessors.
  std::string Kopie(int art, const std::string& nummer, bool chain = false, const std::string& kunde = "") {
    // The copy is committed before its ID is returned, so the list and the queries, which use
    // other transactions, can see it.
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    const TUID id = TVorgangOperationen::CopyVorgangKomplett(t, "", "v1", art, nummer, false, false, chain);
    t.Commit();
    if (!kunde.empty()) Exec(tenant_, {"update T_VORGANG set KUNDEN_ID='" + kunde + "' where ID='" + id.str() + "'"});
    return id.str();
  }
  // Reopening makes the list read rows changed by SQL since the last call. A failed Locate is
  // reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
  TDMVorgang& Auf(const std::string& id) {
    m_->Open("");
    EXPECT_TRUE(m_->Locate(id)) << id;
    return *m_;
  }
  // The count comes back as text, ready to be compared with other query results.
  std::string Zeilen(const std::string& id) {
    return Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + id + "'");
  }
  TRecordingDialogs dialogs_;
  std::unique_ptr<TDMVorgang> m_;
  std::unique_ptr<TVorgangOperationen> ops_;
};

TEST_F(OperationenTest, TheWholeCopyCarriesHeadAddressTextsAndEveryLine) {
  const std::string id = Kopie(vaAuftragsbestaetigung, "AB-1", true);
  // Joining the columns checks them in one go: kind -2, number, status 1, not archived, no backup,
  // project p1. In SQL a null operand makes the whole || result null, so a missing value fails as
  // well.
  EXPECT_EQ(Q("select VORGANGSART || '/' || VORGANGSNUMMER || '/' || VORGANGSSTATUS || '/' || ARCHIV || '/' || "
              "BACKUP_STATUS || '/' || PROJ_ID from T_VORGANG where ID='" + id + "'"),
            "-2/AB-1/1/N/0/p1");
  EXPECT_EQ(Zeilen(id), Zeilen("v1"));
  // The fixed number rules out that both documents merely agree on a wrong count, such as zero.
  EXPECT_EQ(Zeilen(id), "4");
  // the customer is the copy's own address, not v1's
  EXPECT_EQ(Q("select a.VORGANG_ID from T_ADR a join T_VORGANG v on v.KUNDEN_ID=a.ID where v.ID='" + id + "'"), id);
  // Each counted row is a copied line whose ZEILENFOLGE holds the ID of a line of v1, so four
  // means that no line lost its predecessor.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN z join T_VORGANGSZEILEN q on q.ID=z.ZEILENFOLGE where "
              "z.VORGANG_ID='" + id + "' and q.VORGANG_ID='v1'"),
            "4");
  EXPECT_NE(Q("select GESAMTNETTO from T_VORGANG_MWST where VORGANG_ID='" + id + "'"), "");
}

TEST_F(OperationenTest, OnlyAQuoteThatIsNotArchivedIsCopied) {
  struct {
    int art;
    const char* archiv;
    bool erlaubt;
  } faelle[] = {{vaAngebot, "N", true},
                {vaAngebot, "J", false},
                {vaAuftragsbestaetigung, "N", false},
                {vaRechnung, "N", false}};
  // v1 itself is turned into each kind in turn, and Auf rereads it because the permission is asked
  // for the list's current row.
  for (const auto& f : faelle) {
    Exec(tenant_, {"update T_VORGANG set VORGANGSART=" + std::to_string(f.art) + ", ARCHIV='" + f.archiv +
                       "' where ID='v1'"});
    Auf("v1");
    EXPECT_EQ(ops_->KopierenErlaubt(), f.erlaubt) << f.art << f.archiv;
  }
  // The last case left v1 as an invoice; it has to be an open quote again before it can be copied.
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-1, ARCHIV='N' where ID='v1'"});
  Auf("v1");
  dialogs_.Input = "AN-77";
  const TUID neu = ops_->Kopieren();
  ASSERT_FALSE(neu.empty());
  // The list now stands on the new document, which is why v1 is located again before the second
  // attempt.
  EXPECT_EQ(m_->GetVorgangID(), neu);
  EXPECT_EQ(Q("select VORGANGSART || '/' || VORGANGSNUMMER from T_VORGANG where ID='" + neu.str() + "'"), "-1/AN-77");
  // a quote copy is a fresh document: no chain to the source
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + neu.str() + "' and ZEILENFOLGE is not null"),
            "0");
  // a number in use: nothing is copied and the list stays
  dialogs_.Input = "AN-77";
  Auf("v1");
  EXPECT_THROW(ops_->Kopieren(), std::exception);
  // A count of one means that the refused copy left no second head behind.
  EXPECT_EQ(Q("select count(*) from T_VORGANG where VORGANGSNUMMER='AN-77'"), "1");
}

TEST_F(OperationenTest, ABackupNeverCountsAsSuccessor) {
  // Two kinds are tried because the backup takes over the kind of its source. In the second pass
  // the backup from the first still exists and must not count as a successor either.
  for (int art : {vaAngebot, vaBestellungKunde}) {
    SCOPED_TRACE(art);
    Exec(tenant_, {"update T_VORGANG set VORGANGSART=" + std::to_string(art) + " where ID='v1'"});
    Auf("v1");
    const TUID backup = ops_->BackupAnlegen();
    ASSERT_FALSE(backup.empty());
    // The backup shares the number AN-1 with its source, although a normal copy is refused when
    // its number is in use.
    EXPECT_EQ(Q("select BACKUP_STATUS || '/' || VORGANGSNUMMER || '/' || VORGANGSART from T_VORGANG where ID='" +
                backup.str() + "'"),
              "1/AN-1/" + std::to_string(art));
    EXPECT_EQ(Zeilen(backup.str()), "4");
    // the source can still be cancelled, converted with all its lines and edited
    EXPECT_FALSE(m_->HatFolgezeilen("v1"));
    EXPECT_FALSE(m_->IstKomplettGewandelt("v1"));
    // All four lines are still open for conversion; had the backup counted as a successor, they
    // would be missing here.
    EXPECT_EQ(m_->WandelnZeilen("v1").size(), 4u);
    // and the backup is listed only among the backups
    for (const auto& k : m_->Liste()) EXPECT_NE(k.ID, backup);
  }
}

TEST_F(OperationenTest, CancellingByKind) {
  // Each kind: a successor of v1 (its lines point to v1's); v1 is archived until the successor goes.
  struct {
    int art;
    bool bestellt;  // supplier orders for its lines
    bool storniert;
    // Part of the text that must appear among the errors or infos shown for this case.
    const char* meldung;
  } faelle[] = {
      {vaAngebot, false, true, ""},
      {vaAuftragsbestaetigung, false, true, ""},
      {vaBestellungKunde, true, false, "beim Lieferanten bestellt"},
      {vaBestellungKunde, false, true, "zurück auf das Stammlager gebucht"},
      {vaLieferschein, false, true, ""},
      {vaRechnung, false, true, ""},
      {vaGutschrift, false, true, ""},
  };
  int n = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::to_string(f.art) + (f.bestellt ? " bestellt" : ""));
    const std::string nummer = "S-" + std::to_string(++n);
    // The chain makes the copy a successor of v1, and v1 is then archived by hand, the state from
    // which a cancellation has to bring it back.
    const std::string id = Kopie(f.art, nummer, true);
    Exec(tenant_, {"update T_VORGANG set ARCHIV='J' where ID='v1'"});
    // One supplier order line for a single line of the document is enough to block the
    // cancellation of the whole document.
    if (f.bestellt)
      Exec(tenant_, {"insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('bl" + nummer + "', 'lief', 'B-" +
                         nummer + "', 'anna')",
                     "insert into T_BL_ZEILEN (ID, BL_ID, VORGANGZEILE_ID, MENGE, PREIS_EK) select 'blz" + nummer +
                         "', 'bl" + nummer + "', min(ID), 1, 1 from T_VORGANGSZEILEN where VORGANG_ID='" + id + "'"});
    // Messages of the previous kind would otherwise still be found; the queued answer confirms the
    // cancellation.
    dialogs_ = {};
    dialogs_.Answers = {true};
    Auf(id);
    EXPECT_EQ(ops_->StornierenAktuell(), f.storniert);
    EXPECT_EQ(Q("select count(*) from T_VORGANG where ID='" + id + "'"), f.storniert ? "0" : "1");
    EXPECT_EQ(Zeilen(id), f.storniert ? "0" : "4");
    // Cancelling the successor reopens v1, while a refused cancellation leaves it archived.
    EXPECT_EQ(Q("select ARCHIV from T_VORGANG where ID='v1'"), f.storniert ? "N" : "J");
    EXPECT_EQ(Q("select count(*) from T_STORNO_JOURNAL where NUMMER='" + nummer + "'"), f.storniert ? "1" : "0");
    // Errors and infos are searched together, so the check does not depend on which of the two
    // carries the text.
    std::string gezeigt;
    for (const auto& t : dialogs_.Errors) gezeigt += t;
    for (const auto& t : dialogs_.Infos) gezeigt += t;
    EXPECT_NE(gezeigt.find(f.meldung), std::string::npos) << gezeigt;
    if (f.bestellt) Exec(tenant_, {"delete from T_BL where ID='bl" + nummer + "'"});
    // With the supplier order gone the same document can be cancelled. That shows the order was
    // the obstacle, and it frees v1 of successors for the next kind.
    if (!f.storniert) {
      dialogs_.Answers = {true};
      Auf(id);
      EXPECT_TRUE(ops_->StornierenAktuell());
    }
  }
  // v1 now has a successor again: refused with the message, nothing asked
  const std::string nach = Kopie(vaAuftragsbestaetigung, "S-99", true);
  dialogs_ = {};
  Auf("v1");
  EXPECT_FALSE(ops_->StornierenAktuell());
  // The refusal comes before any question, so the user is not asked to confirm something that
  // cannot be done.
  EXPECT_TRUE(dialogs_.Questions.empty());
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_NE(dialogs_.Errors[0].find("Folgevorgänge"), std::string::npos);
  EXPECT_EQ(Q("select count(*) from T_VORGANG where ID='v1'"), "1");
}

TEST_F(OperationenTest, ArchivingOneDocumentAnInvoiceOnlyWhenPrinted) {
  // An invoice passes from status 3 on, while statuses 1 and 2 are refused; the quote passes with
  // status 1, so the limit belongs to the kind.
  struct {
    int art, status;
    bool archiviert;
  } faelle[] = {{vaAngebot, 1, true}, {vaRechnung, 1, false}, {vaRechnung, 2, false}, {vaRechnung, 3, true},
                {vaRechnung, 4, true}};
  for (const auto& f : faelle) {
    // ARCHIV is set back each time because a successful case leaves v1 archived for the next one.
    Exec(tenant_, {"update T_VORGANG set ARCHIV='N', VORGANGSART=" + std::to_string(f.art) +
                       ", VORGANGSSTATUS=" + std::to_string(f.status) + " where ID='v1'"});
    dialogs_ = {};
    dialogs_.Answers = {true};
    Auf("v1");
    EXPECT_EQ(ops_->Archivieren(), f.archiviert) << f.art << "/" << f.status;
    EXPECT_EQ(Q("select ARCHIV from T_VORGANG where ID='v1'"), f.archiviert ? "J" : "N");
  }
}

TEST_F(OperationenTest, ThePlanningFileKeepsTheOlderOneAndABadFolderIsReported) {
  // the naming and the backup of the older file; the writer itself is the
  // order exchange's, whose round trip its own tests drive through the list
  std::vector<std::string> geschrieben;
  // Writes the document ID as content, so reading the file back proves which document the writer
  // was given. The result is false when the stream could not be opened or written.
  const TVorgangOperationen::TDokumentSchreiber schreiben = [&](const TUID& id, const std::string& file) {
    geschrieben.push_back(file);
    std::ofstream f(file);
    f << id.str();
    return bool(f);
  };
  const auto dir = std::filesystem::temp_directory_path() / ("kelmoria-exp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "plan.qvos") << "older";
  Auf("v1");
  // The name is corrected before the older file is looked for: plan.QVO becomes plan.qvos, and the
  // existing plan.qvos moves to plan.$qvos.
  EXPECT_EQ(ops_->ExportToFile((dir / "plan.QVO").string(), schreiben), (dir / "plan.qvos").string());
  EXPECT_TRUE(std::filesystem::exists(dir / "plan.$qvos"));
  std::ifstream in(dir / "plan.qvos");
  std::string s;
  in >> s;
  EXPECT_EQ(s, "v1");
  // a folder that is a file: a German message, nothing written
  std::ofstream(dir / "datei") << "x";
  try {
    ops_->ExportToFile((dir / "datei" / "plan.qvos").string(), schreiben);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("kann nicht geschrieben werden"), std::string::npos) << e.what();
  }
  // Still one entry from the first export: the bad folder was noticed before the writer was
  // called.
  EXPECT_EQ(geschrieben.size(), 1u);
  // a writer that refused (and said why) leaves no name
  EXPECT_EQ(ops_->ExportToFile((dir / "b.qvos").string(), [](const TUID&, const std::string&) { return false; }), "");
  std::filesystem::remove_all(dir);
}

TEST_F(OperationenTest, AConversionWhoseGraphicsCannotBePairedKeepsNothing) {
  // Each line needs a graphic, otherwise the graphics step would have no IDs to pair.
  Exec(tenant_, {"update T_VORGANGSZEILEN set GRAFIK_ID=7 where VORGANG_ID='v1'"});
  SharedSlots().CopyPlanungGrafiken = [](const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::vector<std::int32_t>& ids, db::TTransaction&) {
    return std::vector<std::int32_t>(ids.size() + 1, 70);  // one ID too many
  };
  // Documents and lines are counted in one string, so a leftover head and a leftover line would
  // both be noticed.
  const std::string vorher = Q("select count(*) || '/' || (select count(*) from T_VORGANGSZEILEN) from T_VORGANG");
  TWandelnAuswahl a;
  a.Vorgangsart = vaAuftragsbestaetigung;
  a.Vorgangsnummer = "AB-7";
  a.AlleAuswaehlen = false;  // line by line: the graphics step follows
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  try {
    m_->WandelnAusfuehren(a);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Grafik-IDs"), std::string::npos) << e.what();
  }
  // The target document was already under way when the pairing failed, so equal counts mean that
  // the whole conversion was rolled back, and the source keeps status 1.
  EXPECT_EQ(Q("select count(*) || '/' || (select count(*) from T_VORGANGSZEILEN) from T_VORGANG"), vorher);
  EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID='v1'"), "1");
}

TEST_F(OperationenTest, ConvertedLinesWhoseGraphicsWereNotCopiedLoseTheirGraphic) {
  Exec(tenant_, {"update T_VORGANGSZEILEN set GRAFIK_ID=7 where VORGANG_ID='v1'"});
  // the source has no planning: nothing copied
  SharedSlots().CopyPlanungGrafiken = [](const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::vector<std::int32_t>&, db::TTransaction&) {
    return std::vector<std::int32_t>();
  };
  TWandelnAuswahl a;
  a.Vorgangsart = vaAuftragsbestaetigung;
  a.Vorgangsnummer = "AB-8";
  a.AlleAuswaehlen = false;
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  const TUID ziel = m_->WandelnAusfuehren(a);
  // Without lines in the target the zero in the next check would prove nothing.
  EXPECT_NE(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + ziel.str() + "'"), "0");
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + ziel.str() + "' and GRAFIK_ID is not null"),
            "0");
  // The graphic is taken from the new lines only; the source keeps its own.
  EXPECT_NE(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1' and GRAFIK_ID=7"), "0");
}

// Every line into a new document while none is carried over: the whole
// document is copied at once with stock records and line succession, dated
// as chosen, and its lines keep their graphics without a graphics step.
TEST_F(OperationenTest, AWholeConversionCopiesTheDocumentAtOnce) {
  Exec(tenant_, {"update T_VORGANGSZEILEN set GRAFIK_ID=7 where VORGANG_ID='v1'"});
  // Counts calls of the graphics step, which must stay at zero on this route.
  int kopiert = 0;
  SharedSlots().CopyPlanungGrafiken = [&](const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::vector<std::int32_t>& ids, db::TTransaction&) {
    ++kopiert;
    return ids;
  };
  TWandelnAuswahl a;
  a.Vorgangsart = vaAuftragsbestaetigung;
  a.Vorgangsnummer = "AB-K";
  // Three days back gives the 3 at the end of "-2/AB-K/3" below; a copy dated today would give 0.
  a.Datum = TDateTime(TDateTime::Date().Value() - 3);
  a.Zeilen = Auf("v1").WandelnZeilen("v1");
  const TUID ziel = m_->WandelnAusfuehren(a);
  const std::string z = "'" + ziel.str() + "'";
  EXPECT_EQ(kopiert, 0);
  EXPECT_EQ(Zeilen(ziel.str()), Zeilen("v1"));
  // The lines carry the source's own ID 7 and name their predecessors, so this count equals that
  // of v1 only if both hold for each line.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID=" + z + " and GRAFIK_ID=7 and ZEILENFOLGE is not null"),
            Zeilen("v1"));
  EXPECT_EQ(Q("select VORGANGSART || '/' || VORGANGSNUMMER || '/' || (current_date - cast(DATUM as date)) from T_VORGANG "
              "where ID=" + z),
            "-2/AB-K/3");
  // Status 2 together with the archive flag J: the source is closed by the same conversion.
  EXPECT_EQ(Q("select VORGANGSSTATUS || ARCHIV from T_VORGANG where ID='v1'"), "2J");
}

// Adds batches of quotes to the fixture, for operations that take a list of documents and must
// succeed or fail as a whole.
class MehrereTest : public OperationenTest {
 protected:
  // n quotes copied from v1, listed in number order
  std::vector<std::string> Angebote(int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
      char nr[16];
      // The padding to three digits makes the text order match the numeric one: M-002 sorts before
      // M-010, while M-2 would sort after M-10.
      std::snprintf(nr, sizeof nr, "M-%03d", i);
      ids.push_back(Kopie(vaAngebot, nr));
    }
    return ids;
  }
  // The rows are taken from the list as it is open now, so the filter decides what is offered; the
  // default leaves out v1, whose number does not start with M-.
  std::vector<TMultiZeile> Liste(bool wandeln, const std::string& extra = " and v.VORGANGSNUMMER starting with 'M-'") {
    m_->Open(extra);
    return ops_->FillFromVorgangsliste(wandeln);
  }
  // Number of documents, archived documents and project log entries. New heads, changed flags and
  // log rows of a half-finished run would each alter the text.
  std::string Stand() {
    return Q("select count(*) || '/' || sum(case when ARCHIV='J' then 1 else 0 end) || '/' || "
             "(select count(*) from T_PROJ_LOG) from T_VORGANG");
  }
};

TEST_F(MehrereTest, OneDocumentHeldByAnotherConnectionChangesNothingAndNamesTheHolder) {
  // The list runs in descending order, so 18 documents stand before M-031 and 42 before M-007.
  // Work already done on those must not remain when the held one is reached.
  const auto ids = Angebote(50);
  for (bool wandeln : {false, true}) {
    SCOPED_TRACE(wandeln);
    const auto zeilen = Liste(wandeln);
    ASSERT_EQ(zeilen.size(), 50u);
    const std::string vorher = Stand();
    // the editing mark of another workstation
    TDMMain dm2;
    dm2.ConnectMandant(tenant_);
    {
      db::TTransaction t(&dm2.IBDatabase1);
      t.Start();
      db::TStatement st(&t, "update T_VORGANG set BEARBEITER='bob' where ID=?");
      st.Param(0).SetString(ids[31]);
      st.Execute();
      // The mark is committed, so it is ordinary data that the run can read, and the message can
      // name its holder.
      t.Commit();
    }
    try {
      wandeln ? ops_->AlleWandeln(zeilen, vaAuftragsbestaetigung) : ops_->AlleArchivieren(zeilen);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("\"bob\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("M-031"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Stand(), vorher);
    // a row written by another connection right now (not committed)
    Exec(tenant_, {"update T_VORGANG set BEARBEITER=null"});
    // This transaction stays open during the run and thereby holds the row. No holder is recorded
    // in it, so the message is checked for the document number alone.
    db::TTransaction t(&dm2.IBDatabase1);
    t.Start();
    db::TStatement st(&t, "update T_VORGANG set TITEL='x' where ID=?");
    st.Param(0).SetString(ids[7]);
    st.Execute();
    try {
      wandeln ? ops_->AlleWandeln(zeilen, vaAuftragsbestaetigung) : ops_->AlleArchivieren(zeilen);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("M-007"), std::string::npos) << e.what();
    }
    // Releases the row before the next pass works on the same documents.
    t.Rollback();
    EXPECT_EQ(Stand(), vorher);
  }
}

TEST_F(MehrereTest, ArchivingAndConvertingRunWithTheSingleRules) {
  const auto ids = Angebote(3);
  // an unprinted invoice is not offered for archiving, a printed one is
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-5, VORGANGSSTATUS=1 where ID='" + ids[0] + "'",
                 "update T_VORGANG set VORGANGSART=-5, VORGANGSSTATUS=3 where ID='" + ids[1] + "'"});
  auto archiv = Liste(false);
  ASSERT_EQ(archiv.size(), 2u);
  EXPECT_EQ(archiv[0].ID.str() + archiv[1].ID.str(), ids[2] + ids[1]);  // the list's order: numbers descending
  // an invoice goes only into a credit note
  auto wandeln = Liste(true);
  // For conversion all three are listed, including the unprinted invoice that was missing from the
  // archive list.
  ASSERT_EQ(wandeln.size(), 3u);
  const std::string vorher = Stand();
  // The run is refused as a whole: the quote ids[2] could become an invoice, but the two invoices
  // in the list stop it too.
  EXPECT_THROW(ops_->AlleWandeln(wandeln, vaRechnung), std::runtime_error);
  EXPECT_EQ(Stand(), vorher);
  // a partly converted document and a stock order are not offered
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-1 where ID in ('" + ids[0] + "', '" + ids[1] + "')",
                 "update T_VORGANG set KUNDEN_ID='own' where ID='" + ids[0] + "'"});
  const std::string teil = Kopie(vaAuftragsbestaetigung, "T-1", true);
  // The lines of T-1 first pointed to v1. Redirected to a single line of ids[1], they make that
  // document partly converted and leave v1 without a successor, so v1 can be offered.
  Exec(tenant_, {"update T_VORGANGSZEILEN set ZEILENFOLGE=(select min(ID) from T_VORGANGSZEILEN where VORGANG_ID='" +
                 ids[1] + "') where VORGANG_ID='" + teil + "'"});
  wandeln = Liste(true, " and (v.VORGANGSNUMMER starting with 'M-' or v.ID='v1')");
  ASSERT_EQ(wandeln.size(), 2u);
  EXPECT_EQ(wandeln[0].ID.str() + wandeln[1].ID.str(), ids[2] + "v1");
  // the two into invoices: consecutive numbers in the list's order, sources archived with status 4
  const auto neu = ops_->AlleWandeln(wandeln, vaRechnung);
  ASSERT_EQ(neu.size(), 2u);
  // Reads the digits at the end of a number: X-017 gives 17. For a number made of digits alone the
  // search finds nothing and the start wraps to 0, so the whole text is used; one without digits
  // at the end makes stoi throw.
  auto lfd = [&](const TUID& id) {
    const std::string nr = Q("select VORGANGSNUMMER from T_VORGANG where ID='" + id.str() + "'");
    return std::stoi(nr.substr(nr.find_last_not_of("0123456789") + 1));
  };
  const int n0 = lfd(neu[0]), n1 = lfd(neu[1]);
  EXPECT_EQ(n1, n0 + 1);
  // Both sources are closed with status 4 here, whereas the conversion into an order confirmation
  // above left status 2.
  EXPECT_EQ(Q("select list(ARCHIV || VORGANGSSTATUS) from T_VORGANG where ID in ('" + ids[2] + "', 'v1')"), "J4,J4");
  EXPECT_EQ(Q("select list(VORGANGSART) from T_VORGANG where ID in ('" + neu[0].str() + "', '" + neu[1].str() + "')"),
            "-5,-5");
  EXPECT_EQ(Zeilen(neu[1].str()), "4");
}

TEST_F(MehrereTest, ADocumentDeletedMeanwhileStopsTheRun) {
  const auto ids = Angebote(3);
  // Filled before the deletion and not refreshed, so the list still names the missing document. It
  // is the last of the three in descending order, behind two that could be archived.
  const auto zeilen = Liste(false);
  Exec(tenant_, {"delete from T_VORGANG where ID='" + ids[0] + "'"});
  // Taken after the deletion, which itself changes the number of documents.
  const std::string vorher = Stand();
  try {
    ops_->AlleArchivieren(zeilen);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("nicht mehr vorhanden"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Stand(), vorher);
}

}  // namespace

namespace {

// Deleting lines keeps VAT rows, positions and the booked revenue as a
// recalculation from scratch gives them, whichever way the lines go: one
// by one, a parts list with its components, a block through the line
// module, or the whole document (by cancelling it, or with its head).
TEST_F(OperationenTest, DeletedLinesLeaveVatRowsPositionsAndRevenueAsARecalculationGivesThem) {
  // With the line from the set-up there are now four lines of article A-1, which the indices 0 to
  // 3 below rely on.
  ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 3}, {"a1", 1}, {"a1", 5}});
  struct TFall {
    const char* name;
    std::function<void(const std::string& id)> loeschen;
    // True when the way of deleting removes the head as well, which leaves nothing to recalculate.
    bool dokumentWeg;
  };
  // Finds the line of an article by its place in the document, counted from 0 in position order.
  // The copies have new line IDs, so lines cannot be named directly.
  auto zeileMit = [this](const std::string& id, const char* art, int nr) {
    return Q("select first 1 skip " + std::to_string(nr) +
             " vz.ID from T_VORGANGSZEILEN vz join T_ART a on a.VORGANGZEILE_ID = vz.ID where vz.VORGANG_ID = '" + id +
             "' and a.ARTIKELNUMMER_E = '" + art + "' order by vz.P_POS_ORDER");
  };
  const TFall faelle[] = {
      {"one line", [&](const std::string& id) {
         Exec(tenant_, {"delete from T_VORGANGSZEILEN where ID = '" + zeileMit(id, "A-1", 0) + "'"});
       }, false},
      {"a parts list with its components", [&](const std::string& id) {
         // The statement names the parent line alone; the components A-31 and A-32 have to go with
         // it.
         Exec(tenant_, {"delete from T_VORGANGSZEILEN where ID = '" + zeileMit(id, "A-3", 0) + "'"});
         EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN vz join T_ART a on a.VORGANGZEILE_ID = vz.ID where "
                     "vz.VORGANG_ID = '" + id + "' and a.ARTIKELNUMMER_E in ('A-31', 'A-32')"),
                   "0");
       }, false},
      {"a block through the line module", [&](const std::string& id) {
         // A line module of its own, without an undo list. The first A-1 line and the parts list
         // stay, so there are positions and VAT rows left to compare.
         TDMVZ vz(*dm_, &dialogs_);
         vz.Init(id, nullptr);
         vz.Open();
         vz.DeleteVorgangszeilen({TUID(zeileMit(id, "A-1", 1)), TUID(zeileMit(id, "A-1", 2)), TUID(zeileMit(id, "A-1", 3))},
                                 "", "");
         vz.Close(true);
       }, false},
      {"the whole document, cancelled", [&](const std::string& id) {
         // This call names the document by its ID and does not need the list to stand on it; the
         // queued answer confirms the cancellation.
         dialogs_.Answers = {true};
         EXPECT_TRUE(ops_->Stornieren(id, "p1", "", "", "RE-X", vaRechnung));
       }, true},
      {"the whole document with its head", [&](const std::string& id) {
         Exec(tenant_, {"delete from T_VORGANG where ID = '" + id + "'"});
       }, true},
  };
  int n = 0;
  for (const TFall& f : faelle) {
    SCOPED_TRACE(f.name);
    // An invoice is used because the expected revenue below counts kinds -5 and -6.
    const std::string id = Kopie(vaRechnung, "RE-" + std::to_string(++n), false, "");
    const std::string v = "'" + id + "'";
    // The journal entry makes the invoice's lines count as revenue, and the address is the
    // customer copy looked for after the loop.
    Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values "
                   "('kopie" + std::to_string(n) + "', 2, 'K-1', 'KUNDE', 'N', 'p1', " + v + ")",
                   "insert into T_RE_JOURNAL (ID, VORGANG_ID, RE_DATUM) values ('j" + std::to_string(n) + "', " + v +
                       ", current_date)"});
    // Sums over all days and documents; coalesce gives 0 where the table is empty and sum would
    // return null.
    const std::string umsatz = "select coalesce(sum(ZEILEN), 0) || '/' || coalesce(sum(MENGE), 0) || '/' || "
                               "coalesce(sum(VK), 0) from T_UMSATZ_TAG";
    const std::string vorher = Q(umsatz);
    f.loeschen(id);
    // VAT rows and line positions as one text in a fixed order. A line without P_POS is shown as
    // '-', since a null would drop out of the list unnoticed.
    auto zustand = [&] {
      return Q("select list(MWST || ':' || GESAMTNETTO, ' ') from (select MWST, GESAMTNETTO from T_VORGANG_MWST where "
               "VORGANG_ID = " + v + " order by MWST)") +
             " | " +
             Q("select list(coalesce(P_POS, '-') || '@' || P_POS_ORDER, ' ') from (select P_POS, P_POS_ORDER from "
               "T_VORGANGSZEILEN where VORGANG_ID = " + v + " order by P_POS_ORDER)");
    };
    // the revenue of the journaled lines that are left
    const std::string erwartet =
        Q("select count(vz.ID) || '/' || coalesce(sum(vz.MENGE), 0) || '/' || coalesce(sum(vz.MENGE * a.PREIS_VK), 0) "
          "from T_RE_JOURNAL r join T_VORGANGSZEILEN vz on vz.VORGANG_ID = r.VORGANG_ID join T_ART a on "
          "a.VORGANGZEILE_ID = vz.ID join T_VORGANG k on k.ID = r.VORGANG_ID where k.VORGANGSART in (-5, -6)");
    // Both sides cover all journaled invoices, so the documents left over from earlier cases are
    // in both sums.
    EXPECT_EQ(Q(umsatz), erwartet) << "before: " << vorher;
    // Guards against a case that deletes nothing, where the revenue would match just as well.
    EXPECT_NE(vorher, Q(umsatz)) << "the deleted lines leave the revenue";
    if (f.dokumentWeg) {
      EXPECT_EQ(Zeilen(id), "0");
      EXPECT_EQ(Q("select count(*) from T_VORGANG where ID = " + v), "0");
      continue;
    }
    // Has to be read before the procedures run, because they rewrite the VAT rows and positions
    // being compared.
    const std::string nachLoeschen = zustand();
    Exec(tenant_, {"execute procedure P_INSERT_VORGANG_MWST(" + v + ")", "execute procedure P_ORDER_VZ(" + v + ")"});
    EXPECT_EQ(nachLoeschen, zustand());
  }
  // the cancelled document took its customer copy with it
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'kopie4'"), "0");
  // kopie4 belongs to the fourth case, the cancellation, and kopie1 to the first, whose document
  // still exists and keeps its address.
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'kopie1'"), "1");
}

}  // namespace

namespace {

// A parts list copied line by line brings its sub-article lines with their
// graphics: the source's with -1, none with null, and the parent's new one
// for a sub-article that shared the parent's graphic.
TEST_F(OperationenTest, CopiedSubArticleLinesKeepTheirGraphic) {
  // The target's lines are removed so that it holds nothing but what the procedure copies.
  const std::string ziel = Kopie(vaAuftragsbestaetigung, "AB-G");
  Exec(tenant_, {"delete from T_VORGANGSZEILEN where VORGANG_ID = '" + ziel + "'"});
  const std::string setZeile = Q("select vz.ID from T_VORGANGSZEILEN vz join T_ART a on a.VORGANGZEILE_ID = vz.ID where "
                                 "vz.VORGANG_ID = 'v1' and a.ARTIKELNUMMER_E = 'A-3'");
  // The parent and A-31 share graphic 5 while A-32 has its own 6, so a new graphic for the parent
  // must reach the first component and leave the second alone.
  Exec(tenant_, {"update T_VORGANGSZEILEN set GRAFIK_ID = 5, PLANUNG_ID = 'pl' where ID = '" + setZeile + "'",
                 "update T_VORGANGSZEILEN vz set GRAFIK_ID = (select iif(a.ARTIKELNUMMER_E = 'A-31', 5, 6) from T_ART a "
                 "where a.VORGANGZEILE_ID = vz.ID), PLANUNG_ID = 'pl' where VORGANG_ID = 'v1' and exists (select 1 "
                 "from T_ART a where a.VORGANGZEILE_ID = vz.ID and a.ARTIKELNUMMER_E in ('A-31', 'A-32'))"});
  // The expected text lists A-3, A-31 and A-32 in this order. With 50 the parent and A-31 change
  // from 5 to 50, and A-32 stays at 6.
  struct {
    const char* neu;
    const char* erwartet;  // graphic/planning
  } faelle[] = {{"-1", "5/pl 5/pl 6/pl"}, {"null", "-/- -/- -/-"}, {"50", "50/pl 50/pl 6/pl"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.neu);
    // The target is emptied for each case. The value in neu is put into the statement as SQL text,
    // which lets the same call pass a number or null.
    Exec(tenant_, {"delete from T_VORGANGSZEILEN where VORGANG_ID = '" + ziel + "'",
                   "execute block as declare n char(30); begin execute procedure P_COPY_VORGANGSZEILE('" + setZeile +
                       "', '" + ziel + "', 'N', null, " + f.neu + ", 'N') returning_values :n; end"});
    // Null graphics and plannings are shown as '-', so lines without them stay visible in the list
    // and are counted too.
    EXPECT_EQ(Q("select list(g, ' ') from (select coalesce(vz.GRAFIK_ID, '-') || '/' || coalesce(trim(vz.PLANUNG_ID), "
                "'-') g from T_VORGANGSZEILEN vz join T_ART a on a.VORGANGZEILE_ID = vz.ID where vz.VORGANG_ID = '" +
                ziel + "' order by a.ARTIKELNUMMER_E)"),
              f.erwartet);
  }
}

}  // namespace
