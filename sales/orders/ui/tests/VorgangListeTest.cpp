// The document list on a real tenant: which actions each document allows,
// filters typed into the panel, the archive-all dialog, the reminder handed
// to a sink, and the window the main menu opens.
#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <fstream>

#include "BZip2Streams.h"
#include "Streams.h"
#include "UnitVorgangOperationen.h"

#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesExchangeSlots.h"
#include "Translation.h"
#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitChoiceModel.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangListe.h"
#include "UnitVorgangDialogs.h"
#include "ActionTableChecks.h"
#include "SalesOrdersUiSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "UnitAdressauswahl.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The rights are computed by a free function from the document head and three flags, so this check
// needs neither database nor window. Each row is compared as one string of J and N, which makes a
// failure show the whole pattern of a document instead of a single flag.
TEST(ListeFreigabe, WhatEachDocumentAllows) {
  auto kopf = [](int art, const char* archiv) {
    TVorgangKopf k;
    k.VORGANGSART = art;
    k.ARCHIV = archiv;
    return k;
  };
  // kopf without a value stands for an empty list with no current document. erwartet holds twelve
  // letters separated by single blanks, in the order of the heading above it; a new flag has to be
  // added there, in each row and in the loop below at the same position.
  struct Fall {
    const char* name;
    std::optional<TVorgangKopf> k;
    bool backup, eigene, keinNeu;
    // New Edit Delete Change Copy Archiv Backup Export AlleArchivieren Erinnerung Print Import
    const char* erwartet;
  };
  // Reading a row: "archivierte Rechnung" has J at positions 2, 3, 4, 10 and 11, so Edit, Delete,
  // Change, Erinnerung and Print stay on while the rest is off. The archived credit note loses
  // Change against it, and the archived quote loses Delete as well. "Archivansicht" differs from
  // "Angebot" in keinNeu alone, and exactly New and Import turn to N.
  const Fall faelle[] = {
      {"kein Vorgang", std::nullopt, false, false, false, "J N N N N N N N N N N J"},
      {"Angebot", kopf(vaAngebot, "N"), false, false, false, "J J J J J J J J J J J J"},
      {"Auftrag", kopf(vaAuftragsbestaetigung, "N"), false, false, false, "J J J J N J N N J J J J"},
      {"Lagerbestellung", kopf(vaBestellungKunde, "N"), false, true, false, "J J J N N J N N J J J J"},
      {"Sicherungskopie", kopf(vaAngebot, "N"), true, false, true, "N J J N N N N N N J J N"},
      {"archivierte Rechnung", kopf(vaRechnung, "J"), false, false, false, "N J J J N N N N N J J N"},
      {"archivierte Gutschrift", kopf(vaGutschrift, "J"), false, false, false, "N J J N N N N N N J J N"},
      {"archiviertes Angebot", kopf(vaAngebot, "J"), false, false, true, "N J N N N N N N N J J N"},
      {"Archivansicht", kopf(vaAngebot, "N"), false, false, true, "N J J J J J J J J J J N"},
  };
  for (const auto& f : faelle) {
    // An empty optional becomes a null pointer, which is how the function is told that there is no
    // document.
    const TListeFreigabe r = ListeFreigabe(f.k ? &*f.k : nullptr, f.backup, f.eigene, f.keinNeu);
    std::string ist;
    // The flags must be listed in the order of the expected letters, since only the position ties
    // a letter to its flag. The blank is put before each letter except the first, so the string
    // has no trailing blank that would spoil the comparison.
    for (bool b : {r.New, r.Edit, r.Delete, r.Change, r.Copy, r.Archiv, r.Backup, r.Export, r.AlleArchivieren,
                   r.Erinnerung, r.Print, r.Import})
      ist += std::string(ist.empty() ? "" : " ") + (b ? "J" : "N");
    EXPECT_EQ(ist, f.erwartet) << f.name;
  }
}

// Stands in for a calendar that takes every appointment: it returns true and keeps a copy, so a
// test can look at subject and times after the action has run.
struct TRecordingSink : ITerminSink {
  std::vector<TTermin> Termine;
  bool Uebergeben(const TTermin& t) override {
    Termine.push_back(t);
    return true;
  }
};

class VorgangListeTest : public OrdersDbTest {
 protected:
  // The base fixture must run first because tenant_ is used right after it. It also supplies v1,
  // the quote AN-1, which is only updated here. Together the rows give each filter something to
  // separate: AN-1 is 3 days old, RE-1 20 days, RE-2 is from today, and AB-1 is 60 days old and
  // archived. The invoices differ in VORGANGSSTATUS, 3 for RE-1 and 1 for RE-2, and RE-2 counts as
  // not printed.
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    Exec(tenant_,
         {"update T_VORGANG set TITEL='Empfang', DATUM=current_date - 3 where ID='v1'",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, ARCHIV, "
          "VORGANGSSTATUS, DATUM) values ('v2', 'p1', 'kunde', -5, 'RE-1', 'O''NEILL', 'Büro 1. OG', 'N', 3, "
          "current_date - 20)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, ARCHIV, "
          "VORGANGSSTATUS, DATUM) values ('v3', 'p1', 'kunde2', -5, 'RE-2', 'LAGER', 'Lager', 'N', 1, current_date)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, ARCHIV, "
          "DATUM) values ('v4', 'p1', 'kunde', -2, 'AB-1', 'ALT', 'Archiviert', 'J', current_date - 60)"});
  }
  void TearDown() override {
    // The right is set in the shared configuration object, so it is taken back here; otherwise it
    // would stay on for tests that run later in the same process.
    qvoConfig->AktRechte.ADR_LESEN = false;
    OrdersDbTest::TearDown();
  }
  // Returns the numbers in list order, so comparisons with it check the sorting as well as the
  // filter. It reads the loaded documents and not the grid; a test that cares about the grid has
  // to look there too.
  std::vector<std::string> Nummern(TFrameVorgangsliste& f) {
    std::vector<std::string> n;
    for (const auto& k : f.DM->Liste()) n.push_back(k.VORGANGSNUMMER);
    return n;
  }
  // Builds the replacement for the question boxes. Each text goes to asked_, and the answers are
  // taken from the front of answers_, so {mrYes, mrNo} answers the first question with Yes and the
  // second with No. Once answers_ is empty the reply is mrOk, which suits plain messages. The
  // function captures the fixture, so a frame that holds it must not outlive the test.
  std::function<int(const QString&, unsigned)> Recorder() {
    return [this](const QString& text, unsigned) {
      asked_.push_back(text.toStdString());
      if (answers_.empty()) return int(mrOk);
      const int a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    };
  }
  TRecordingDialogs dialogs_;
  std::vector<std::string> asked_;
  std::vector<int> answers_;
};

TEST_F(VorgangListeTest, TypedFiltersNarrowTheListAtOnce) {
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  // The second argument selects the view: 2 leaves out archived documents, 1 shows only those and
  // 0 shows both. The first limits the list to a project when it is given, as "p1" does in later
  // tests.
  f.Init("", 2, "");
  // The order is not by date: the ages from top to bottom are 0, 20 and 3 days. Other tests rely
  // on it when they select row 0 for RE-2 and row 2 for AN-1.
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-2", "RE-1", "AN-1"}));
  EXPECT_EQ(f.Model->rowCount(), 3);
  // The apostrophe matters because the text ends up in a search on MATCHCODE 'O''NEILL'; unescaped
  // it would end the SQL literal early.
  f.Edit2->setText("o'n");  // typed in lower case: shown upper, found with its apostrophe
  EXPECT_EQ(f.Edit2->text().toStdString(), "O'N");
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-1"}));
  f.Edit2->clear();
  // Of the ages 0, 20 and 3 days only RE-1 with 20 lies beyond a week.
  f.ComboBoxZeitraum->setCurrentIndex(1);  // older than a week
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-1"}));
  f.ComboBoxZeitraum->setCurrentIndex(0);
  // The percent sign must be searched as a plain character. Taken as a wildcard it would match the
  // titles and leave all three documents in the list.
  f.Edit3->setText("%");
  EXPECT_TRUE(Nummern(f).empty());
  // Finds the title "Büro 1. OG", so upper and lower case are ignored and the umlaut survives the
  // way into the query.
  f.Edit3->setText("bü");
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-1"}));
  f.Edit3->clear();
  // The entry is looked up by its stored kind, -5 for invoices, so the test does not depend on the
  // order or the language of the entries.
  f.ComboVorgangsart->setCurrentIndex(f.ComboVorgangsart->findData(-5));
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-2", "RE-1"}));
  f.resize(1200, 500);
  Screenshot(f, "vorgangsliste-filter-de");
  EXPECT_TRUE(asked_.empty());
  // the archive view shows the archived document only and offers no new one
  f.Init("", 1, "");
  // AB-1 is of kind -2, so the invoice filter chosen above would hide it; the first entry lifts
  // that filter.
  f.ComboVorgangsart->setCurrentIndex(0);
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"AB-1"}));
  EXPECT_FALSE(f.A_New->isEnabled());
  EXPECT_FALSE(f.A_Archiv->isEnabled());
}

// The list prints the current document through the document reports,
// outside any transaction of its own (the print books in its own), and
// stays on that document.
TEST_F(VorgangListeTest, PrintGoesToTheReportsForTheCurrentDocument) {
  // Records the printed ids. withTransaction is accumulated with "or", so a single call that
  // passes a transaction is enough to fail the test, even if later calls pass none.
  struct TRecordingReport : IReportVorgang {
    std::vector<std::string> printed;
    bool withTransaction = false;
    bool Execute(const std::string& id, int, db::TTransaction* t, int) override {
      printed.push_back(id);
      withTransaction = withTransaction || t != nullptr;
      return true;
    }
    TDruckWahl WaehleDruck(bool) override { return TDruckWahl::Keine; }
  } report;
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  EXPECT_FALSE(f.A_Print->isEnabled()) << "no reports, no print";
  // The slot hands out a pointer to the local report object, so it is cleared again after
  // printing, while that object still lives. The second Init is needed for the frame to work out
  // its enabled actions with the slot in place.
  SharedSlots().Report = [&] { return static_cast<IReportVorgang*>(&report); };
  f.Init("", 2, "");
  ASSERT_TRUE(f.A_Print->isEnabled());
  // Read before the trigger, so that it serves two checks: that this document was printed, and
  // that the list still stands on it afterwards.
  const std::string current = f.DM->GetVorgangID().str();
  f.A_Print->trigger();
  SharedSlots().Report = nullptr;
  EXPECT_EQ(report.printed, std::vector<std::string>{current});
  EXPECT_FALSE(report.withTransaction);
  EXPECT_EQ(f.DM->GetVorgangID().str(), current);
}

TEST_F(VorgangListeTest, TheArchiveAllDialogOffersPrintedInvoicesAndArchivesInOneRun) {
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  bool gezeigt = false;
  // Replaces the modal execution of dialogs: the frame hands over the finished dialog, the test
  // works its buttons directly and returns the result the frame would have got. A dialog of
  // another type is rejected, and gezeigt then stays false, which shows up below.
  f.RunDialog = [&](QDialog& d) {
    auto* m = dynamic_cast<TFormVorgaengeMultiedit*>(&d);
    if (!m) return int(QDialog::Rejected);
    gezeigt = true;
    // the unprinted invoice RE-2 is not offered
    EXPECT_EQ(m->Grid->rowCount(), 2);
    EXPECT_EQ(m->Grid->item(0, 2)->text().toStdString(), "RE-1");
    m->resize(900, 400);
    Screenshot(*m, "vorgaenge-archivieren-de");
    m->Ask = Recorder();
    // The answer is queued just before the click that asks for it. After No result() is still 0;
    // the second click with Yes then does the archiving, and its result goes back to the frame.
    answers_ = {mrNo};
    m->BtnAusfuehren->click();  // No: nothing runs, the dialog stays
    EXPECT_EQ(m->result(), 0);
    answers_ = {mrYes};
    m->BtnAusfuehren->click();
    return m->result();
  };
  f.A_AlleArchivieren->trigger();
  EXPECT_TRUE(gezeigt);
  // AB-1 was archived from the start, so the run changed exactly the two offered documents, AN-1
  // and RE-1. RE-2 keeps its N.
  EXPECT_EQ(Q("select list(VORGANGSNUMMER || ARCHIV) from (select VORGANGSNUMMER, ARCHIV from T_VORGANG order by 1)"),
            "AB-1J,AN-1J,RE-1J,RE-2N");
  // the list is filtered again: only the unprinted invoice is left
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-2"}));
  // single archiving of the unprinted invoice is refused
  f.SelectRow(0);
  // The action can be triggered although the document may not be archived; the refusal comes while
  // it runs and arrives as an error text in dialogs_, not as a question in asked_.
  f.A_Archiv->trigger();
  // Must be an ASSERT, because back() on an empty vector in the next line would be undefined.
  ASSERT_FALSE(dialogs_.Errors.empty());
  EXPECT_NE(dialogs_.Errors.back().find("noch nicht gedruckt"), std::string::npos);
}

TEST_F(VorgangListeTest, TheReminderGoesToTheSinkAndAMissingCalendarIsReported) {
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  TRecordingSink sink;
  f.TerminSink = &sink;
  // Row 2 is AN-1, whose title "Empfang" was set in SetUp and must turn up in the subject.
  f.SelectRow(2);
  f.A_AddOutlookErinnerung->trigger();
  ASSERT_EQ(sink.Termine.size(), 1u);
  EXPECT_NE(sink.Termine[0].Betreff.find("AN-1 ANG Empfang"), std::string::npos) << sink.Termine[0].Betreff;
  // The times count in days, so half an hour is 30 / 1440, about 0.020833. The tolerance of 1e-6
  // days is less than a tenth of a second and only absorbs the rounding of the subtraction.
  EXPECT_NEAR(sink.Termine[0].Ende.Value() - sink.Termine[0].Beginn.Value(), 30.0 / 1440, 1e-6);
  TNullTerminSink keiner;
  f.TerminSink = &keiner;
  f.A_AddOutlookErinnerung->trigger();
  // One entry in total also shows that the first, successful handover asked and reported nothing.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(asked_[0].find("Kalender"), std::string::npos);
}

TEST_F(VorgangListeTest, TheHistoryListsPredecessorsAndSuccessorsAndFiltersByTheChosenNumber) {
  // RE-1's lines come from AN-1
  Exec(tenant_, {"insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS_ORDER) values ('q1', 'v1', 1, 1, 1)",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS_ORDER, ZEILENFOLGE) values ('z1', "
                 "'v2', 1, 1, 1, 'q1')"});
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  QMenu menu;
  f.SelectRow(2);  // AN-1
  ASSERT_EQ(f.DM->GetVorgangID().str(), "v1");
  // The link is found through the lines: z1 of RE-1 names q1 of AN-1 in ZEILENFOLGE, which makes
  // RE-1 the successor of AN-1. The menu is filled from the current document, so the row has to be
  // selected first.
  f.HistorieAufbauen(&menu);
  ASSERT_EQ(menu.actions().size(), 1);
  // The tab separates number and matchcode; in a menu Qt shows the part after a tab in the
  // right-hand column.
  EXPECT_EQ(menu.actions()[0]->text().toStdString(), "RE-1\tO'NEILL");
  // "Emp" matches AN-1 only. If choosing the history entry left this filter in place, the title
  // "Büro 1. OG" of RE-1 would not pass it and the list would be empty.
  f.Edit3->setText("Emp");
  menu.actions()[0]->trigger();
  EXPECT_EQ(f.Edit1->text().toStdString(), "RE-1");
  EXPECT_TRUE(f.Edit3->text().isEmpty());
  EXPECT_EQ(Nummern(f), (std::vector<std::string>{"RE-1"}));
  f.Edit1->setText("RE-2");
  // RE-2 has no linked lines. Filling the same menu again must replace the old entry, and what
  // remains is a single disabled one, so the menu never opens empty.
  f.HistorieAufbauen(&menu);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_FALSE(menu.actions()[0]->isEnabled());
}

// After a conversion the list stands on the new document and opens it in
// the editor; a conversion that made nothing, or whose target this list
// does not show, opens no editor.
TEST_F(VorgangListeTest, AConvertedDocumentOpensInTheEditor) {
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, BEARBEITER_ID, ARCHIV) values ('p2', 'P-2', "
                 "'ZWEI', 'k-anna', 'N')"});
  // An empty geoeffnet means that no editor may open. In the third case a document is made, but in
  // p2, and the list is limited to p1.
  struct {
    const char* fall;
    const char* zielProjekt;  // null: the wizard was cancelled
    const char* geoeffnet;
  } faelle[] = {
      {"new order in this project", "p1", "AB-9"},
      {"cancelled", nullptr, ""},
      {"appended to a document of another project", "p2", ""},
  };
  // Counts the documents made over all cases and numbers them: the first is w1 with AB-9, from 8 +
  // 1. The cancelled case returns before the increment, so the third makes w2 with AB-10.
  int n = 0;
  for (const auto& c : faelle) {
    SCOPED_TRACE(c.fall);
    TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
    f.Ask = Recorder();
    f.Init("p1", 2, "");
    const auto nummern = Nummern(f);
    // The row is searched because the list grows between the cases: AB-9 from the first one is in
    // p1 and may shift AN-1.
    const int row = int(std::find(nummern.begin(), nummern.end(), "AN-1") - nummern.begin());
    f.SelectRow(row);
    ASSERT_EQ(f.DM->GetVorgangID().str(), "v1");
    ASSERT_TRUE(f.A_Change->isEnabled());
    std::vector<std::string> bearbeitet;
    // Records the number of the current document at the moment the editor is asked for, together
    // with the id passed in. "AB-9/w1" therefore proves that the list had moved to the new
    // document before the editor opened, not after.
    f.Bearbeiten = [&](const std::string& id) { bearbeitet.push_back(f.DM->Current()->VORGANGSNUMMER + "/" + id); };
    // Takes the place of the conversion wizard. The new document goes straight into the database
    // behind the list's back, so the list can find it only by reading again. An empty TUID reports
    // that nothing was made.
    f.Wandeln = [&](const std::string& id) -> TUID {
      EXPECT_EQ(id, "v1");
      if (!c.zielProjekt) return {};
      const std::string ziel = "w" + std::to_string(++n);
      Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                     "ARCHIV) values ('" + ziel + "', '" + c.zielProjekt + "', 'kunde', 'k-anna', -2, 'AB-" +
                     std::to_string(8 + n) + "', 'N')"});
      return TUID(ziel);
    };
    f.A_Change->trigger();
    if (*c.geoeffnet) {
      ASSERT_EQ(bearbeitet.size(), 1u);
      EXPECT_EQ(bearbeitet[0], std::string(c.geoeffnet) + "/w" + std::to_string(n));
    } else {
      EXPECT_TRUE(bearbeitet.empty());
    }
    EXPECT_TRUE(asked_.empty());
  }
}

// "Neu" in the list: the wizard stores the head in a module of its own; the
// list reads itself again, stands on the new quote and opens it.
TEST_F(VorgangListeTest, ANewDocumentIsListedAndOpensInTheEditor) {
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("p1", 2, "");
  const auto vorher = Nummern(f);
  std::vector<std::string> bearbeitet;
  f.Bearbeiten = [&](const std::string& id) { bearbeitet.push_back(id); };
  std::string neu;
  f.RunDialog = [&](QDialog& d) {
    auto* w = dynamic_cast<TFormVorgangAnlegenWizzard*>(&d);
    if (!w) return int(QDialog::Rejected);
    w->show();
    // Six clicks on the forward button lead through the wizard, and the click after the loop
    // finishes it. A step added to or removed from the wizard changes this count and possibly the
    // step at which the kind is chosen.
    for (int schritt = 1; schritt < 7; ++schritt) {
      if (schritt == 3) {
        QComboBox* c = w->FrameVorgangKopfEinzel1->wwDBComboBox1;
        c->setCurrentIndex(w->FrameVorgangKopfEinzel1->Arten->FindValue(QStringLiteral("-1")));
        // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user.
        // Without the explicit signal, code connected to it would not learn of the chosen kind -1,
        // the quote.
        emit c->activated(c->currentIndex());
      }
      w->BitBtn2->click();
    }
    neu = w->GetVorgangID().str();
    w->BitBtn2->click();  // the last step stores and ends with OK
    // The id is read again after acceptance, so that neu holds the id under which the document was
    // finally stored, even if storing changed it.
    if (w->result() == QDialog::Accepted) neu = w->GetVorgangID().str();
    return w->result();
  };
  f.A_New->trigger();
  ASSERT_FALSE(neu.empty());
  // One more row in a list limited to p1 shows both that the list was read again and that the
  // document belongs to this project.
  EXPECT_EQ(Nummern(f).size(), vorher.size() + 1);
  EXPECT_EQ(f.DM->GetVorgangID().str(), neu);
  EXPECT_EQ(bearbeitet, std::vector<std::string>{neu});
}

// With no current document the actions on a single document must be off, and so must the bulk
// ones, which would have no rows to work on. A_New stays on, as it needs no document.
TEST_F(VorgangListeTest, AnEmptyListOffersNoBulkActions) {
  Exec(tenant_, {"delete from T_VORGANG"});
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Init("", 2, "");
  for (QAction* a : {f.A_AlleArchivieren, f.A_AlleWandeln, f.A_Edit, f.A_Delete, f.A_Archiv})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(f.A_New->isEnabled());
}

// "Import" hands the chosen file to the exchange's import and stands on the
// new document; offered only where a new document may be made, and only
// when an import is there.
TEST_F(VorgangListeTest, ImportIsOfferedWhereNewDocumentsMayBeMade) {
  // The slot is shared by the whole process; the former value is kept here and put back at the
  // end. The replacement does nothing, because only its presence matters: the action is never
  // triggered in this test.
  const auto vorher = SalesExchangeSlots().VorgangImportieren;
  SalesExchangeSlots().VorgangImportieren = [](const std::string&) { return TUID(); };
  struct Fall {
    const char* name;
    int modus;
    const char* backup;
    const char* aktuell;  // the document made current, empty: the first
    bool auswahl, erwartet;
  };
  const Fall faelle[] = {
      {"aktive Vorgänge", 2, "", "", false, true},
      {"alle Vorgänge auf einem archivierten", 0, "", "v4", false, false},
      {"alle Vorgänge auf einem offenen", 0, "", "v1", false, true},
      {"Archiv", 1, "", "", false, false},
      {"Sicherungskopien", 2, "AN-1", "", false, false},
      {"Auswahl", 2, "", "", true, false},
  };
  for (const auto& c : faelle) {
    TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
    // The selection mode is set before Init, so that it already counts when Init works out the
    // actions.
    if (c.auswahl) f.SetAuswahlModus();
    f.Init("", c.modus, c.backup);
    // In the view of all documents the answer depends on the current one: the same list offers the
    // import on the open v1 and withholds it on the archived v4.
    if (*c.aktuell) {
      const auto& liste = f.DM->Liste();
      for (std::size_t r = 0; r < liste.size(); ++r)
        if (liste[r].ID.str() == c.aktuell) f.SelectRow(int(r));
      // Makes sure the loop really found the document; with no match it would select nothing, and
      // the check below would judge whichever row is current.
      ASSERT_EQ(f.DM->GetVorgangID().str(), c.aktuell) << c.name;
    }
    EXPECT_EQ(f.A_Import->isEnabled(), c.erwartet) << c.name;
  }
  SalesExchangeSlots().VorgangImportieren = nullptr;
  TFrameVorgangsliste ohne(*dm_, nullptr, &dialogs_);
  ohne.Init("", 2, "");
  EXPECT_FALSE(ohne.A_Import->isEnabled()) << "no import built in";
  SalesExchangeSlots().VorgangImportieren = vorher;
}

TEST_F(VorgangListeTest, ImportTurnsAPlanningFileIntoANewDocumentAndStandsOnIt) {
  // an older planning file as its planner wrote it: 256 header bytes, bzip2 text
  auto datei = [](const std::string& name, const std::string& text) {
    // Builds the header at its fixed length. Byte 0 is 10, the length of the text "Kelmoria c"
    // that follows it, and replace swaps ten characters for ten, so the size stays 256 and the
    // packed text begins exactly behind it.
    std::string header(256, 'x');
    header[0] = 10;
    header.replace(1, 10, "Kelmoria c");
    TMemoryStream source(text), packed;
    BZCompressStream(&source, &packed);
    const auto p = kelmoria::testing::TempDir() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // file is complete before its path is returned. Binary mode keeps the packed bytes unchanged
    // on every platform.
    std::ofstream(p, std::ios::binary) << header + packed.DataString();
    return p.string();
  };
  // One manufacturer and one article that refers to it by the code VX. The single article is why
  // exactly one document line is expected after the import.
  const std::string gut = datei("Empfang Nord.qvo",
                                "Kelmoria d\r\ndata_begin einzel_hersteller\r\nher.fos=VX\r\nher.name1=Hersteller VX\r\n"
                                "data_end einzel_hersteller\r\ndata_begin artikel_eurofos\r\nartikel_aufg=T-1\r\n"
                                "artikel.he_c=VX\r\nartikel_menge=2\r\nartikel_preis=100,5\r\n"
                                "data_end artikel_eurofos\r\n");
  const std::string kaputt = datei("Kaputt.qvo", "Kelmoria c\r\n");
  int angelegt = 0;
  std::vector<std::string> uebergeben;
  const auto vorher = SalesExchangeSlots().VorgangImportieren;
  // Runs the real import but gives it a short way to make a document in place of the wizard. Since
  // angelegt counts each call, the ids are imp1 for the good file and imp2 for the broken one.
  SalesExchangeSlots().VorgangImportieren = [&](const std::string& file) -> TUID {
    uebergeben.push_back(file);
    auto neuerVorgang = [&]() -> TUID {
      const std::string id = "imp" + std::to_string(++angelegt);
      Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, "
                     "ARCHIV) values ('" + id + "', 'p1', 'kunde', -1, 'AN-" + id + "', 'NEU', 'N')"});
      return TUID(id);
    };
    return ImportPlanungsdatei(*dm_, dialogs_, file, neuerVorgang, {}, {});
  };
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  const std::string erster = f.DM->GetVorgangID().str();
  const std::size_t anzahl = f.DM->Liste().size();
  std::string gewaehlt;
  // Replaces the file dialog. gewaehlt is captured by reference, so each later assignment decides
  // the next choice; while it is empty the dialog counts as cancelled.
  f.ImportDateiname = [&] { return gewaehlt; };

  // the dialog cancelled: the import is not asked
  f.A_Import->trigger();
  EXPECT_TRUE(uebergeben.empty());

  gewaehlt = gut;
  ASSERT_TRUE(f.A_Import->isEnabled());
  f.A_Import->trigger();
  EXPECT_EQ(uebergeben, std::vector<std::string>{gut});
  EXPECT_EQ(f.DM->Liste().size(), anzahl + 1);
  EXPECT_EQ(f.DM->GetVorgangID().str(), "imp1");
  // Checks the grid separately from the current document, because the two could point to different
  // rows. The condition keeps a row of -1, which means no current index, from being used as a
  // position in the vector.
  EXPECT_EQ(f.wwDBGrid1->currentIndex().row() >= 0 ? f.DM->Liste()[std::size_t(f.wwDBGrid1->currentIndex().row())].ID.str()
                                                    : std::string(),
            "imp1");
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID = 'imp1'"), "1");
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
  f.resize(1200, 500);
  Screenshot(f, "vorgangsliste-import-de");

  // a file the import refuses: its error is shown, no document stays, the
  // list stays where it was
  f.SelectRow(0);
  const std::string davor = f.DM->GetVorgangID().str();
  gewaehlt = kaputt;
  f.A_Import->trigger();
  // The count of 2 shows that the document was already made when the import gave up; the next
  // check then shows that it was taken back, and not that it never existed.
  EXPECT_EQ(angelegt, 2);
  EXPECT_EQ(Q("select count(*) from T_VORGANG where ID = 'imp2'"), "0");
  EXPECT_EQ(f.DM->Liste().size(), anzahl + 1);
  EXPECT_EQ(f.DM->GetVorgangID().str(), davor);
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this tests how the message
  // starts and leaves the detail after it open.
  EXPECT_EQ(dialogs_.Errors[0].rfind("Fehler beim Laden der qvo-Datei.", 0), 0u) << dialogs_.Errors[0];
  EXPECT_FALSE(erster.empty());
  SalesExchangeSlots().VorgangImportieren = vorher;
}

// Every action comes from the list's table: none is enabled without doing
// something, no key is on two, and the menu, the popup and its "Listen"
// hold what the list offers; the five lists go to the evaluation lists.
TEST_F(VorgangListeTest, TheActionTableFeedsMenuPopupAndTheFiveLists) {
  std::vector<int> gezeigt;
  // Set before the frame is made, because the entries for the lists are enabled only when this
  // slot is filled.
  SalesOrdersUiSlots().Auswertungsliste = [&](QWidget*, TDMMain&, int liste) { gezeigt.push_back(liste); };
  {
    TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
    f.Ask = Recorder();
    f.Init("", 2, "");
    EXPECT_EQ(kelmoria::testing::ActionTableFaults(f.Actions(), f), std::vector<std::string>{});
    // Turns a menu into comparable text: "|" for a separator, the caption in brackets for a
    // submenu and the object name for an ordinary action. Names are used because captions change
    // with the language.
    auto namen = [](const QList<QAction*>& actions) {
      std::vector<std::string> n;
      for (const QAction* a : actions)
        n.push_back(a->isSeparator() ? "|" : a->menu() ? "[" + a->text().toStdString() + "]" : a->objectName().toStdString());
      return n;
    };
    QMenu* menu = f.JvMainMenu1->findChild<QMenu*>(QStringLiteral("MenuBearbeiten"));
    ASSERT_TRUE(menu);
    // merged into the main window after its "Vorgänge" (100) and before "Optionen" (130), never before "Datei"
    const int gruppe = menu->property("GroupIndex").toInt();
    EXPECT_GT(gruppe, 100);
    EXPECT_LT(gruppe, 130);
    EXPECT_EQ(namen(menu->actions()),
              (std::vector<std::string>{"A_New", "A_Edit", "A_Copy", "A_Change", "A_AlleWandeln", "A_Archiv",
                                        "A_AlleArchivieren", "A_Backup", "A_Change_Kunde",
                                        "A_Refresh_Kunde_Aus_Projekt", "A_ChangeBearbeiter", "A_HerstABs",
                                        "A_AddOutlookErinnerung", "|", "A_Delete", "A_Print", "A_Import", "A_Export",
                                        "[Listen]"}));
    const std::vector<std::string> popup = namen(f.PopupMenu1->actions());
    for (const char* n : {"A_Versionen", "A_VortextDeInt", "A_NachtextDeInit"})
      EXPECT_NE(std::find(popup.begin(), popup.end(), n), popup.end()) << n;
    // Print, import and export belong to the menu alone, while the three actions checked before
    // are in the popup; the two are filled from one table but are not copies of each other.
    for (const char* n : {"A_Print", "A_Import", "A_Export"})
      EXPECT_EQ(std::find(popup.begin(), popup.end(), n), popup.end()) << n;
    // on the quote: backups and their versions are offered and shown
    f.SelectRow(2);
    ASSERT_EQ(f.DM->Current()->VORGANGSNUMMER, "AN-1");
    for (QAction* a : {f.A_Backup, f.A_Versionen, f.A_HerstABs, f.A_Change_Kunde, f.A_Refresh_Kunde_Aus_Projekt}) {
      EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    QMenu* listen = menu->findChild<QMenu*>(QStringLiteral("MenuListen"));
    ASSERT_TRUE(listen);
    for (QAction* a : listen->actions()) {
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
      // Each entry calls the slot with its own list number, and the order of the entries gives the
      // sequence 0 to 4 expected after the block.
      a->trigger();
    }
    EXPECT_EQ(namen(listen->actions()), (std::vector<std::string>{"A_Vorlaufliste", "A_Wochenzahlen",
                                                                   "A_WochenzahlenErweitert", "A_UmsatzKunden",
                                                                   "A_OffeneAngebote"}));
  }
  // The slot refers to the local gezeigt, so it is emptied again. The second frame then shows the
  // other state: the entries are still in the table but disabled, and the table itself has no
  // faults.
  SalesOrdersUiSlots().Auswertungsliste = nullptr;
  EXPECT_EQ(gezeigt, (std::vector<int>{0, 1, 2, 3, 4}));
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Init("", 2, "");
  EXPECT_FALSE(f.Actions().Find("A_Vorlaufliste")->isEnabled()) << "no evaluation lists, no entries";
  EXPECT_EQ(kelmoria::testing::ActionTableFaults(f.Actions(), f), std::vector<std::string>{});
}

// The customer change and the refresh from the project run in the main
// module's transaction; the answer to the question decides whether they
// stay; a project without a customer is reported.
TEST_F(VorgangListeTest, TheCustomerOfADocumentIsChangedOrTakenFromTheProject) {
  // Gives RE-2 a customer address of its own, marked by VORGANG_ID 'v3'. This makes it possible to
  // tell later whether the old copy was deleted and whether a shared address was left alone.
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values "
                 "('kopie', 2, 'K-2', 'OHNE', 'N', 'p1', 'v3')",
                 "update T_VORGANG set KUNDEN_ID = 'kopie' where ID = 'v3'"});
  // Reads the customer through the document each time, so it reports what the database holds and
  // not what the list has loaded.
  auto kunde = [&] { return Q("select a.MATCHCODE from T_VORGANG v join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = 'v3'"); };
  TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  f.Init("", 2, "");
  f.SelectRow(0);
  ASSERT_EQ(f.DM->Current()->VORGANGSNUMMER, "RE-2");
  // from the project: asked twice, the second No leaves the old copy
  answers_ = {mrYes, mrNo};
  f.A_Refresh_Kunde_Aus_Projekt->trigger();
  EXPECT_EQ(asked_, (std::vector<std::string>{"Möchten Sie die Kundenadresse des Vorgangs mit der aus dem Projekt "
                                              "überschreiben?",
                                              "Kundenadresse erfolgreich geändert. Möchten Sie die Änderung "
                                              "speichern?"}));
  EXPECT_EQ(kunde(), "OHNE");
  // No must end the transaction as well. Left open, it would still hold the rejected change when
  // the next action starts.
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  asked_.clear();
  answers_ = {mrYes, mrYes};
  f.A_Refresh_Kunde_Aus_Projekt->trigger();
  EXPECT_EQ(kunde(), "KUNDE");
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'kopie'"), "0") << "the old copy goes";
  // The document again has exactly one address of its own, so the project's customer was copied
  // for it and the replaced copy was not left behind.
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID = 'v3'"), "1");
  EXPECT_EQ(f.DM->Current()->VORGANGSNUMMER, "RE-2");
  // a picked customer: cancelled picks change nothing and ask nothing
  asked_.clear();
  // An empty TUID from the address selection means that nothing was picked.
  AdressauswahlRunner() = [](TDMMain&, int, QWidget*) { return TUID(); };
  f.A_Change_Kunde->trigger();
  EXPECT_TRUE(asked_.empty());
  AdressauswahlRunner() = [](TDMMain&, int, QWidget*) { return TUID("kunde2"); };
  // One answer is enough here: picking an address already confirms the wish, so only the question
  // about saving is left.
  answers_ = {mrYes};
  f.A_Change_Kunde->trigger();
  AdressauswahlRunner() = nullptr;
  EXPECT_EQ(asked_, (std::vector<std::string>{"Kundenadresse erfolgreich geändert. Möchten Sie die Änderung speichern?"}));
  // The address kunde2 carries the matchcode OHNE, as the deleted copy did. The two counts that
  // follow are therefore needed to tell a fresh copy of kunde2 from the address itself.
  EXPECT_EQ(kunde(), "OHNE");
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID = 'v3'"), "1");
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'kunde2'"), "1") << "the master stays";
  // a project without a customer
  Exec(tenant_, {"update T_PROJ set KUNDEN_ID = null where ID = 'p1'"});
  asked_.clear();
  // The action ends with the message: no further question follows, and the customer picked before
  // stays.
  f.A_Refresh_Kunde_Aus_Projekt->trigger();
  EXPECT_EQ(asked_, (std::vector<std::string>{"Keine Kundenadresse im Projekt gefunden. Aktualisieren nicht möglich."}));
  EXPECT_EQ(kunde(), "OHNE");
}

// The question before an older planning file whose name is known offers
// Yes, No and Abort; only Yes imports.
TEST_F(VorgangListeTest, TheKnownPlanningQuestionOffersYesNoAndAbort) {
  TVorgangDialogsUI d(*dm_, nullptr);
  for (const auto& [knopf, ja] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false},
                                  std::pair{QMessageBox::Abort, false}}) {
    std::vector<int> knoepfe;
    // The question box blocks until it is answered, so the click is queued beforehand and runs
    // inside the box's own event loop. knopf comes from a structured binding and is captured by an
    // initializer, because C++17 does not allow such a name to be captured directly.
    QTimer::singleShot(0, [&, knopf = knopf] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      for (QAbstractButton* b : box->buttons()) knoepfe.push_back(int(box->standardButton(b)));
      box->button(knopf)->click();
    });
    EXPECT_EQ(d.ConfirmYesNoAbort("Eine Planung mit der Bezeichnung x.qvo ist bereits vorhanden."), ja);
    // The order of the buttons in a box depends on the platform. Sorted by value they come as Yes,
    // No, Abort, which is the order of the expected list.
    std::sort(knoepfe.begin(), knoepfe.end());
    EXPECT_EQ(knoepfe, (std::vector<int>{int(QMessageBox::Yes), int(QMessageBox::No), int(QMessageBox::Abort)}));
  }
}

// "Vorgang anzeigen" of the purchase-order list shows every document of
// that number.
TEST_F(VorgangListeTest, ThePurchaseOrderListShowsTheDocumentOfItsNumber) {
  RegisterVorgangListeWindows();
  // The window is opened through a slot that is given no data module, so the global pointer has to
  // be set for the call. dm_ keeps the ownership, and the pointer is cleared again below.
  DMMain = dm_.get();
  std::vector<std::string> gezeigt;
  // Queued before the call for the same reason as with the question box: the list opens as a modal
  // window and would otherwise wait for a user. The numbers are read before reject closes it.
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<TFormVorgangsliste*>(QApplication::activeModalWidget());
    ASSERT_TRUE(f);
    gezeigt = Nummern(*f->FrameVorgangsliste1);
    f->reject();
  });
  ASSERT_TRUE(SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste);
  SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste(nullptr, "AB-1");
  DMMain = nullptr;
  SalesMasterdataUiSlots().Bestellwesen.ShowVorgangsliste = nullptr;
  // AB-1 is archived, so finding it shows that this way of opening the list does not use the view
  // of active documents.
  EXPECT_EQ(gezeigt, std::vector<std::string>{"AB-1"}) << "archived ones too";
}

TEST_F(VorgangListeTest, TheMainMenuOpensTheListsAndEnglishTexts) {
  RegisterVorgangListeWindows();
  for (const char* v : {"A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal"})
    EXPECT_TRUE(SalesCoreUiSlots().Views.count(v)) << v;
  // The frame and the dialog are made inside the call, so their captions are set while English is
  // the active language.
  InEnglish([&] {
    TFrameVorgangsliste f(*dm_, nullptr, &dialogs_);
    f.Init("", 2, "");
    EXPECT_EQ(f.A_AlleArchivieren->text().toStdString(), "archive the shown documents ...");
    f.resize(1200, 500);
    Screenshot(f, "vorgangsliste-filter-en");
    TFormVorgaengeMultiedit d(*dm_, *f.Ops, false);
    // Called directly here, as the dialog is not opened through the list's action; it takes over
    // the documents from the list it was built with.
    d.FillFromVorgangsliste();
    EXPECT_EQ(d.windowTitle().toStdString(), "Archive documents");
    d.resize(900, 400);
    Screenshot(d, "vorgaenge-archivieren-en");
  });
}

}  // namespace
