// The project windows on a real tenant: the delayed re-query of the list,
// its action states, the creation wizard (stored with copies, cancelled at
// every step without a trace) and the editor (save, close question, a
// project deleted at another workstation).
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include "ActionTableChecks.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameAdressEdit.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameProjVorgangKondition.h"
#include "UnitFormWizzard.h"
#include "UnitKontaktSuche.h"
#include "Translation.h"
#include "UnitFrameRichEdit.h"
#include "UnitProjekte.h"
#include "DBGrid.h"
#include <QLineEdit>
#include <QPushButton>
#include "UnitVorgangListe.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitChoiceModel.h"
#include "UnitWarenkorb.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Runs the project list, the creation wizard and the project editor against the tenant database
// and judges them by widget states, recorded questions and SQL read back. The tests replace
// dialogs and follow-up windows by callbacks such as Ask, RunExpert, NeuesProjekt and RunDialog,
// which drive the real window or note the call, so nothing waits for a user. Questions land in
// asked_, answers come from answers_, which must be filled before the click that asks. Timers fire
// only while events are processed, so waiting here means turning the event loop until the time has
// passed, not sleeping.
void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// "weiter" and "zurück" with their refusals raised instead of shown.
struct TWizard : TFormProjektAnlegenWizzard {
  using TFormProjektAnlegenWizzard::TFormProjektAnlegenWizzard;
  // Calls the handler as a plain function, so a refusal arrives as an exception directly at the
  // caller and does not have to pass through a Qt signal.
  void Next() { BitBtn2Click(); }
};

// GoogleTest builds a new fixture for each test, so asked_ and answers_ start empty. Within one
// test they carry over from block to block and are cleared by hand where a count matters.
class ProjekteWindowTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    // p4 is the archived project: it stays out of the active list, which shows p1 alone, and gives
    // the archived list its row.
    Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, BEARBEITER_ID, ARCHIV) values ('p4', "
                   "'P-4', 'VIER', 'Alt', 'k-anna', 'J')"});
  }
  void TearDown() override {
    // The right was granted in SetUp and is withdrawn here, so that it does not stay set for the
    // tests that follow.
    qvoConfig->AktRechte.ADR_LESEN = false;
    OrdersDbTest::TearDown();
  }
  // Answers are used up from the front, and a question without a prepared answer gets mrOk. With
  // answers_ = {mrNo} the first question gets mrNo and a second one mrOk. The callback holds this,
  // so it must not be called after the fixture is gone.
  TProjektAsk Recorder() {
    return [this](const QString& text, unsigned) {
      asked_.push_back(text.toStdString());
      if (answers_.empty()) return int(mrOk);
      const int a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    };
  }
  // Puts the row counts of the tables a new project may touch into one string, so that a single
  // comparison covers them and a mismatch names the table. It notices rows added or removed, not
  // changed values.
  std::string Counts() {
    std::string s;
    for (const char* t : {"T_PROJ", "T_ADR", "T_ADR_ANSCHRIFTEN", "T_ADR_KONTAKT", "T_PROJ_LOG", "T_PROJ_KONDITIONEN",
                          "T_VORGANG"})
      s += std::string(t) + "=" + Q(std::string("select count(*) from ") + t) + " ";
    return s;
  }
  QMdiArea area_;
  TRecordingDialogs dialogs_;
  std::vector<std::string> asked_;
  std::vector<int> answers_;
};

TEST_F(ProjekteWindowTest, TypingQueriesOnce300msAfterTheFirstKeyAndAgainAfterALaterChange) {
  TFrameProjekte f(*dm_, nullptr, &dialogs_);
  f.Init(false, false);
  // Init leads to a first query of its own; it has to be through before the count of 1 can serve
  // as the starting point.
  Wait(400);
  ASSERT_EQ(f.Abfragen, 1);
  EXPECT_EQ(f.wwDBGridProjekte->rowCount(), 1);  // p1
  QElapsedTimer t;
  t.start();
  f.EditProjektnummer->setText("P");
  Wait(100);
  f.EditProjektnummer->setText("P-");
  Wait(100);
  f.EditProjektnummer->setText("P-1");  // within the 300 ms: does not restart the timer
  // At least 200 ms of the first arming have gone, so at most 100 remain;
  // restarted by the last change 300 would remain. Read off the timer, not
  // the clock, which a loaded machine stretches.
  EXPECT_LT(f.Timer1->remainingTime(), 150);
  while (f.Abfragen == 1 && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // Three changes at about 0, 100 and 200 ms end in one query, which raises the count from 1 to 2.
  EXPECT_EQ(f.Abfragen, 2);
  // The lower bound lies below 300 so that a timer firing slightly early does not fail the test.
  EXPECT_GE(t.elapsed(), 250);
  // Longer than the delay: a query still pending from the second or third change would show up
  // here.
  Wait(400);
  EXPECT_EQ(f.Abfragen, 2);
  // Once the timer has fired, the next change arms it again.
  f.EditProjektnummer->setText("X");
  Wait(400);
  EXPECT_EQ(f.Abfragen, 3);
  EXPECT_EQ(f.wwDBGridProjekte->rowCount(), 0);
}

// "Exp" ("Projekt suchen") filters the open list by the customer's invoice
// address as well; the button is bold while a value filters.
TEST_F(ProjekteWindowTest, TheExpertSearchFiltersTheOpenList) {
  // p6 has no customer and therefore no invoice address, so a filter on the customer's name must
  // drop it while p1 stays.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, BEARBEITER_ID, ARCHIV) values ('p6', 'P-6', "
                 "'SECHS', 'Neu', 'k-anna', 'N')"});
  TFrameProjekte f(*dm_, nullptr, &dialogs_);
  f.Init(false, false);
  // Queries at once, which spares the tests the wait for the typing delay.
  f.ApplyFilter();
  ASSERT_EQ(f.wwDBGridProjekte->rowCount(), 2);
  // Captured by reference: the second click runs the same callback with the text emptied.
  QString name1 = QStringLiteral("kunde%");
  QString titel;
  // Takes the place of showing the dialog: fills the NAME1 row and reports Accepted, as if the
  // user had pressed OK.
  f.RunExpert = [&](QDialog& d) {
    titel = d.windowTitle();
    for (auto& r : dynamic_cast<db::TFilterDialog&>(d).Rows)
      if (r.Field == "NAME1") r.Value->setText(name1);
    return int(QDialog::Accepted);
  };
  f.BtnExpert->click();
  EXPECT_EQ(titel.toStdString(), "Projekt suchen");
  ASSERT_EQ(f.DM->Liste().size(), 1u);
  EXPECT_EQ(f.DM->Liste()[0].PROJ_IDENT, "P-1");
  EXPECT_TRUE(f.BtnExpert->font().bold());
  name1.clear();
  // The callback also writes the empty text, so the condition of the first run is overwritten. An
  // empty value filters nothing: both projects are back and the bold font is gone.
  f.BtnExpert->click();
  EXPECT_EQ(f.DM->Liste().size(), 2u);
  EXPECT_FALSE(f.BtnExpert->font().bold());
}

TEST_F(ProjekteWindowTest, ActionStatesOfActiveEmptyAndArchivedLists) {
  TFrameProjekte f(*dm_, nullptr, &dialogs_);
  struct Case {
    const char* name;
    bool archiv;
    const char* nummer;
    const char* editCaption;
    // loeschen stands for deleting and archiving alike, and dearchiv for both the enabled and the
    // visible state, since these go together in the three situations.
    bool edit, neu, loeschen, dearchiv, addKunde, removeKunde;
  };
  const Case cases[] = {
      {"active row with customer", false, "", "Projekt bearbeiten", true, true, true, false, false, true},
      {"no row", false, "nichts", "Projekt bearbeiten", false, true, false, false, false, false},
      {"archived row", true, "", "Projekt einsehen", true, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    // One frame goes through all cases, so a state left over from the case before would be
    // noticed.
    f.Init(c.archiv, false);
    f.EditProjektnummer->setText(QString::fromUtf8(c.nummer));
    f.ApplyFilter();
    EXPECT_EQ(f.A_Edit->text().toStdString(), c.editCaption) << c.name;
    EXPECT_EQ(f.A_Edit->isEnabled(), c.edit) << c.name;
    EXPECT_EQ(f.A_New->isEnabled(), c.neu) << c.name;
    EXPECT_EQ(f.A_Delete->isEnabled(), c.loeschen) << c.name;
    EXPECT_EQ(f.A_Archiv->isEnabled(), c.loeschen) << c.name;
    EXPECT_EQ(f.A_DeArchivieren->isEnabled(), c.dearchiv) << c.name;
    EXPECT_EQ(f.A_DeArchivieren->isVisible(), c.dearchiv) << c.name;
    EXPECT_EQ(f.A_AddKunde->isEnabled(), c.addKunde) << c.name;
    EXPECT_EQ(f.A_RemoveKunde->isEnabled(), c.removeKunde) << c.name;
    EXPECT_FALSE(f.A_Vorgaenge->isEnabled()) << c.name << ": the document list is not built here";
    // The check returns a list of faults; comparing it with an empty list prints them when there
    // are some.
    EXPECT_EQ(kelmoria::testing::ActionTableFaults(f.Actions(), f), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(ProjekteWindowTest, AusgabePrintsTheOpenedListThroughTheReportsHook) {
  std::vector<std::string> printed;
  // The hook receives the module with its list already open. It writes into the local vector
  // printed, so it must be taken out again before the test ends.
  SalesOrdersUiSlots().ProjekteDrucken = [&](QWidget*, TDMMain&, TDMProjekte& p) {
    printed.push_back(p.GetProjektnummer() + "/" + std::to_string(p.Liste().size()));
  };
  {
    TFrameProjekte f(*dm_, nullptr, &dialogs_);
    f.Init(false, false);
    f.ApplyFilter();
    EXPECT_TRUE(f.A_Print->isVisible());
    ASSERT_TRUE(f.A_Print->isEnabled());
    f.A_Print->trigger();
    EXPECT_EQ(printed.size(), 1u);
    // an empty list has nothing to print
    f.EditProjektnummer->setText("nichts");
    f.ApplyFilter();
    EXPECT_FALSE(f.A_Print->isEnabled());
  }
  SalesOrdersUiSlots().ProjekteDrucken = nullptr;
  // A new frame built after the hook was removed, to see the list as it is in a program without
  // reports.
  TFrameProjekte ohne(*dm_, nullptr, &dialogs_);
  ohne.Init(false, false);
  ohne.ApplyFilter();
  EXPECT_FALSE(ohne.A_Print->isVisible()) << "without the reports the action is not offered";
  EXPECT_FALSE(ohne.A_Print->isEnabled());
  EXPECT_FALSE(ohne.Actions().Row("A_Print")->Handler);
  EXPECT_EQ(kelmoria::testing::ActionTableFaults(ohne.Actions(), ohne), std::vector<std::string>{});
}

TEST_F(ProjekteWindowTest, WizardStoresTheProjectWithCopiesAndTheListOpensIt) {
  TFrameProjekte f(*dm_, nullptr, &dialogs_);
  f.Ask = Recorder();
  std::string opened;
  f.Bearbeiten = [&](const std::string& id) { opened = id; };
  std::string created;
  // Stands in for running the wizard modally: it takes the wizard through its steps and returns
  // the key of the stored project. The list then moves to that key and hands it to Bearbeiten.
  f.NeuesProjekt = [&] {
    TWizard w(*dm_, nullptr, &dialogs_);
    w.show();
    QApplication::processEvents();
    w.Next();
    w.FrameProjektKopf1->EditProjektnummer->clear();
    EXPECT_THROW(w.Next(), std::runtime_error);  // no number
    // The refused step must leave the wizard on the head page, where the number can be entered.
    EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 2);
    w.FrameProjektKopf1->EditProjektnummer->setText("P-77");
    w.FrameProjektKopf1->wwDBComboBoxMatchcode->setEditText("BAU");
    w.FrameProjektKopf1->EditTitel->setText("Neubau Ulm");
    w.Next();
    w.FrameAdressSuche1->Locate("kunde");
    EXPECT_TRUE(w.LabelAnschrift->text().contains("Kunde KG"));
    Screenshot(w, "projekt-wizard-kunde");
    w.Next();
    // findData gives -1 when the contact is not in the box; the wizard then keeps the selection it
    // came with.
    const int i = w.FrameKontaktSuche1->wwDBComboBox1->findData(QStringLiteral("k-anna"));
    if (i >= 0) w.FrameKontaktSuche1->wwDBComboBox1->setCurrentIndex(i);
    w.Next();
    w.Next();  // "weiter" on the last step stores
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    created = w.GetProjID().str();
    return created;
  };
  f.Init(false, true);
  f.ApplyFilter();
  f.A_New->trigger();
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(opened, created);
  EXPECT_EQ(f.GetProjID().str(), created);
  EXPECT_EQ(Q("select PROJ_IDENT || '|' || MATCHCODE || '|' || TITEL from T_PROJ where ID='" + created + "'"),
            "P-77|BAU|Neubau Ulm");
  // The project must point to a copy of the customer: another key than 'kunde', the same address
  // number K-1, and PROJ_ID naming the new project. Were the original linked, the last condition
  // would leave no row.
  EXPECT_EQ(Q("select a.ADRESSNUMMER || '|' || a.PROJ_ID from T_PROJ p join T_ADR a on a.ID=p.KUNDEN_ID where p.ID='" +
              created + "' and a.ID<>'kunde'"),
            "K-1|" + created);
  EXPECT_EQ(Q("select AKTION from T_PROJ_LOG where PROJ_ID='" + created + "'"), "Projekt - Insert");
}

TEST_F(ProjekteWindowTest, WizardCancelledAtAnyStepLeavesNoRow) {
  const std::string before = Counts();
  // For step 4 the inner loop goes on three times, with s = 1, 2 and 3, and picks a customer just
  // before leaving the customer page, the third.
  for (int step = 1; step <= 5; ++step) {
    {
      TWizard w(*dm_, nullptr, &dialogs_);
      w.show();
      for (int s = 1; s < step; ++s) {
        if (s == 3) w.FrameAdressSuche1->Locate("kunde");
        w.Next();
      }
      // Makes sure the intended step was reached; otherwise a wizard stuck earlier would pass as
      // cancelled at this one.
      ASSERT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), step);
      w.BitBtn1->click();
    }
    // Compared after the wizard is destroyed, so whatever its destruction does to the database is
    // included.
    EXPECT_EQ(Counts(), before) << "cancelled at step " << step;
  }
}

TEST_F(ProjekteWindowTest, EditorSavesStaysOpenAsksOnCloseAndReportsAProjectDeletedElsewhere) {
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, BEARBEITER_ID, ARCHIV) values ('p5', 'P-5', "
                 "'FUENF', 'k-anna', 'N')"});
  {
    // The window deletes itself after closing, and the QPointer turns null when that happens.
    QPointer<TFormProjektEdit> e = new TFormProjektEdit(*dm_, &area_, &dialogs_);
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p1"));
    EXPECT_EQ(e->FrameVorgangsliste1->Model->rowCount(), 1);
    EXPECT_FALSE(e->FrameProjektKopf1->EditProjektnummer->isEnabled());
    e->FrameProjektKopf1->EditTitel->setText("Erster Titel");
    e->BtnSpeichern->click();
    EXPECT_EQ(Q("select TITEL from T_PROJ where ID='p1'"), "Erster Titel");
    EXPECT_TRUE(e->BtnSpeichern->isEnabled());
    EXPECT_EQ(e->GridLog->item(0, 0)->text().toStdString(), "Projekt - Edit");
    // a document of this project: listed once the wizard stored it
    ASSERT_TRUE(e->BtnNeuerVorgang->isEnabled());
    // Does what the document wizard would do, storing a document and returning its key. The editor
    // has to read its list again for the second row to appear.
    e->NeuerVorgang = [&](const std::string& proj) {
      EXPECT_EQ(proj, "p1");
      Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                     "values ('v7', 'p1', 'k-anna', -2, 'AB-7', 'N')"});
      return std::string("v7");
    };
    e->BtnNeuerVorgang->click();
    EXPECT_EQ(e->FrameVorgangsliste1->Model->rowCount(), 2);
    area_.resize(1100, 700);
    area_.show();
    QApplication::processEvents();
    Screenshot(area_, "projekt-editor");
    e->FrameProjektKopf1->EditTitel->setText("Zweiter Titel");
    answers_ = {mrNo};
    e->BtnSchliessen->click();
    QApplication::processEvents();
    EXPECT_EQ(asked_, (std::vector<std::string>{"Möchten Sie die Änderung speichern?"}));
    // The answer No drops the second title, while the first one, saved by the button, stays.
    EXPECT_EQ(Q("select TITEL from T_PROJ where ID='p1'"), "Erster Titel");
    // Plain event processing does not carry out a pending deleteLater here; sending the
    // DeferredDelete events explicitly does.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.isNull());
  }
  asked_.clear();
  {
    // This editor is not closed through its button, so the test owns and deletes it.
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p5"));
    Exec(tenant_, {"delete from T_PROJ where ID='p5'"});  // another workstation
    e->FrameProjektKopf1->EditTitel->setText("verloren");
    // EXPECT_THROW would check the type of the exception but not its text, hence the explicit try.
    try {
      e->Save(true, false);
      ADD_FAILURE() << "saved a project deleted elsewhere";
    } catch (const std::runtime_error& x) {
      EXPECT_STREQ(x.what(), "Das Projekt gibt es nicht mehr.");
    }
    // The failed save must not bring the deleted row back.
    EXPECT_EQ(Q("select count(*) from T_PROJ where ID='p5'"), "0");
  }
  {
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    EXPECT_FALSE(e->LoadProjekt("p5"));
    ASSERT_EQ(asked_.size(), 1u);
    // rfind with start position 0 tests for a prefix, so the text after it is free to vary.
    EXPECT_EQ(asked_[0].rfind("Fehler beim Holen der Daten!", 0), 0u);
    EXPECT_FALSE(e->BtnSpeichern->isEnabled());
  }
}

TEST_F(ProjekteWindowTest, EditorPagesAndTheQuestionOnTurningToTheDocuments) {
  // p5 has neither customer nor representative, for the panels shown in their place. The archived
  // v8 gives p1 a row in its archive list.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, BEARBEITER_ID, ARCHIV) values ('p5', 'P-5', "
                 "'FUENF', 'k-anna', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v8', 'p1', 'k-anna', -1, 'AN-8', 'J')"});
  {
    // the pages in their order, documents first; no customer and no representative: the panels saying so
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p5"));
    std::vector<std::string> seiten;
    for (int i = 0; i < e->JvPageControl1->count(); ++i) seiten.push_back(e->JvPageControl1->tabText(i).toStdString());
    EXPECT_EQ(seiten, (std::vector<std::string>{"Kundenadresse", "Vertreteradresse", "Vorgänge", "Notizen",
                                                "Protokoll", "Bestellwesen", "Archiv-Vorgänge",
                                                "Projektkonditionen"}));
    // the basket is restricted to this project: its close button is for the basket of all projects
    EXPECT_TRUE(e->FrameWarenkorb1->BitBtn3->isHidden());
    EXPECT_EQ(e->JvPageControl1->currentWidget(), e->TabVorgaenge);
    EXPECT_EQ(e->StackKunde->currentWidget(), e->PanelKeinKunde);
    EXPECT_EQ(e->StackVertreter->currentWidget(), e->PanelKeinVertreter);
    EXPECT_FALSE(e->FrameProjVorgangKondition1->NurLesen());
    // a document made meanwhile in another window is listed once this one is active again
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                   "('v9', 'p5', 'k-anna', -3, 'AU-9', 'N')"});
    // A row stored behind the window's back does not appear by itself; the count goes from 0 to 1
    // with the activation below.
    EXPECT_EQ(e->FrameVorgangsliste1->Model->rowCount(), 0);
    QEvent aktiv(QEvent::WindowActivate);
    // The event is sent directly, so the test does not depend on the desktop really giving the
    // window the focus.
    QApplication::sendEvent(e.get(), &aktiv);
    EXPECT_EQ(e->FrameVorgangsliste1->Model->rowCount(), 1);
  }
  // with customer: an edited address copy asks when the documents page is shown again
  struct {
    int antwort;
    const char* matchcode;
  } faelle[] = {{mrNo, "KUNDE"}, {mrYes, "NEU"}};
  // The order matters: answering No leaves the address at KUNDE, which the first case expects,
  // while Yes changes the row for good.
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.matchcode);
    asked_.clear();
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p1"));
    EXPECT_EQ(e->StackKunde->currentWidget(), e->FrameAdressEdit1);
    EXPECT_EQ(e->StackVertreter->currentWidget(), static_cast<QWidget*>(e->FrameKontaktEdit1));
    EXPECT_EQ(e->FrameVorgangsliste1->Model->rowCount(), 1);
    ASSERT_EQ(e->FrameVorgangsliste2->Model->rowCount(), 1);
    EXPECT_TRUE(e->FrameVorgangsliste2->Model->index(0, 1).data().toString().startsWith("AN-8"));
    e->JvPageControl1->setCurrentWidget(e->TabKunde);
    EXPECT_TRUE(asked_.empty());
    e->FrameAdressEdit1->EditMatchcode->setText("NEU");
    // setText does not emit textEdited, which Qt reserves for input by the user, so the signal is
    // sent by hand to make the change count as typed.
    Q_EMIT e->FrameAdressEdit1->EditMatchcode->textEdited("NEU");
    answers_ = {f.antwort};
    // Turning the page is what triggers the question, so the answer has to be in place before this
    // line.
    e->JvPageControl1->setCurrentWidget(e->TabVorgaenge);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Möchten Sie die Änderung speichern?"}));
    EXPECT_EQ(Q("select MATCHCODE from T_ADR where ID='kunde'"), f.matchcode);
    e->Save(false, true);
  }
  {
    // archived: head and conditions read-only
    asked_.clear();
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p4"));
    EXPECT_TRUE(e->FrameProjVorgangKondition1->NurLesen());
    EXPECT_FALSE(e->FrameProjektKopf1->EditTitel->isEnabled());
  }
}

// A double click in either document list opens that document, also when the
// first click activated the window and so read the lists again in between.
TEST_F(ProjekteWindowTest, DoubleClickOpensTheDocumentEvenWhenTheClickActivatedTheWindow) {
  // v8 gives the archive page a document, so the double click can be tried on both lists.
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v8', 'p1', 'k-anna', -1, 'AN-8', 'J')"});
  QPointer<TFormProjektEdit> e = new TFormProjektEdit(*dm_, &area_, &dialogs_);
  e->Ask = Recorder();
  ASSERT_TRUE(e->LoadProjekt("p1"));
  std::vector<std::string> geoeffnet;
  e->VorgangBearbeiten = [&](const std::string& id) { geoeffnet.push_back(id); };
  area_.resize(1100, 700);
  area_.show();
  struct {
    QWidget* seite;
    TFrameVorgangsliste* liste;
    const char* vorgang;
  } faelle[] = {{e->TabVorgaenge, e->FrameVorgangsliste1, "v1"}, {e->TabArchiv, e->FrameVorgangsliste2, "v8"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.vorgang);
    geoeffnet.clear();
    e->JvPageControl1->setCurrentWidget(f.seite);
    // Lets the newly shown page be laid out before the position of a row is taken from it.
    QApplication::processEvents();
    ASSERT_EQ(f.liste->Model->rowCount(), 1);
    QTableView* grid = f.liste->wwDBGrid1;
    // An item view receives its mouse input at the viewport, and visualRect gives positions in the
    // viewport's coordinates.
    QWidget* vp = grid->viewport();
    const QPoint pos = grid->visualRect(f.liste->Model->index(0, 1)).center();
    // The last button argument is the state after the event: on release the left button is no
    // longer down, in the other events it is.
    const auto maus = [&](QEvent::Type typ) {
      QMouseEvent m(typ, QPointF(pos), vp->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                    typ == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &m);
    };
    maus(QEvent::MouseButtonPress);
    maus(QEvent::MouseButtonRelease);
    // Falls between the first click and the double click, so the list is read again while the row
    // is in use. The document must still be found afterwards.
    QEvent aktiv(QEvent::WindowActivate);
    QApplication::sendEvent(e.data(), &aktiv);
    maus(QEvent::MouseButtonDblClick);
    maus(QEvent::MouseButtonRelease);
    EXPECT_EQ(geoeffnet, std::vector<std::string>{f.vorgang});
  }
  e->Save(false, true);
  delete e.data();
}

// The document pages hold the document list of this project: a document of
// another project is not listed; a new one gets this project and opens; a
// converted one opens, and its archived source moves to "Archiv-Vorgänge".
TEST_F(ProjekteWindowTest, TheDocumentPagesCreateAndConvertWithinTheProject) {
  // v5 belongs to p5 and must not turn up in the lists of p1.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, BEARBEITER_ID, ARCHIV) values ('p5', 'P-5', "
                 "'FUENF', 'k-anna', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v5', 'p5', 'k-anna', -1, 'AN-5', 'N')"});
  QPointer<TFormProjektEdit> e = new TFormProjektEdit(*dm_, &area_, &dialogs_);
  e->Ask = Recorder();
  ASSERT_TRUE(e->LoadProjekt("p1"));
  std::vector<std::string> geoeffnet;
  e->VorgangBearbeiten = [&](const std::string& id) { geoeffnet.push_back(id); };
  TFrameVorgangsliste& aktiv = *e->FrameVorgangsliste1;
  TFrameVorgangsliste& archiv = *e->FrameVorgangsliste2;
  // Sorted, because the keys matter here and not the order in which the list shows them.
  const auto ids = [](TFrameVorgangsliste& f) {
    std::vector<std::string> v;
    for (const auto& k : f.DM->Liste()) v.push_back(k.ID.str());
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(ids(aktiv), std::vector<std::string>{"v1"});
  EXPECT_TRUE(ids(archiv).empty());
  // the window's own close button closes the project; the archive takes no new documents
  EXPECT_FALSE(aktiv.A_Close->isVisible());
  EXPECT_FALSE(archiv.A_Close->isVisible());
  EXPECT_TRUE(aktiv.A_New->isEnabled());
  EXPECT_FALSE(archiv.A_New->isEnabled());

  std::string neu;
  aktiv.RunDialog = [&](QDialog& d) {
    auto* w = dynamic_cast<TFormVorgangAnlegenWizzard*>(&d);
    // Any other dialog is rejected; neu then stays empty and the assertion after the trigger
    // fails.
    if (!w) return int(QDialog::Rejected);
    w->show();
    // Six clicks here, for steps 1 to 6, and a seventh after the loop that stores.
    for (int schritt = 1; schritt < 7; ++schritt) {
      if (schritt == 3) {
        QComboBox* c = w->FrameVorgangKopfEinzel1->wwDBComboBox1;
        c->setCurrentIndex(w->FrameVorgangKopfEinzel1->Arten->FindValue(QStringLiteral("-1")));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is sent by hand for the wizard to take over the kind of document.
        emit c->activated(c->currentIndex());
      }
      w->BitBtn2->click();
    }
    w->BitBtn2->click();  // the last step stores and ends with OK
    if (w->result() == QDialog::Accepted) neu = w->GetVorgangID().str();
    return w->result();
  };
  aktiv.A_New->trigger();
  ASSERT_FALSE(neu.empty());
  EXPECT_EQ(Q("select PROJ_ID from T_VORGANG where ID='" + neu + "'"), "p1");
  EXPECT_EQ(geoeffnet, std::vector<std::string>{neu});
  // The new key is generated and may sort before or after v1, so the expected list is sorted the
  // same way.
  std::vector<std::string> beide{neu, "v1"};
  std::sort(beide.begin(), beide.end());
  EXPECT_EQ(ids(aktiv), beide);

  // converting v1 (in its own module, as the wizard does): the target opens, the source is archived
  geoeffnet.clear();
  // The conversion works on the current document, so v1 must be the current row first.
  aktiv.DM->Locate("v1");
  // Writes the target and archives the source directly in the database, then returns the target's
  // key, which the list should open and move to.
  aktiv.Wandeln = [&](const std::string& id) {
    EXPECT_EQ(id, "v1");
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                   "('v2', 'p1', 'k-anna', -3, 'BE-2', 'N')",
                   "update T_VORGANG set ARCHIV='J' where ID='v1'"});
    return TUID("v2");
  };
  ASSERT_TRUE(aktiv.A_Change->isEnabled());
  aktiv.A_Change->trigger();
  EXPECT_EQ(geoeffnet, std::vector<std::string>{"v2"});
  EXPECT_EQ(aktiv.DM->GetVorgangID().str(), "v2");
  QEvent wieder(QEvent::WindowActivate);
  // The archive list is checked after an activation, which makes the window read its lists again.
  QApplication::sendEvent(e.data(), &wieder);
  EXPECT_EQ(ids(archiv), std::vector<std::string>{"v1"});
  const auto nachher = ids(aktiv);
  EXPECT_EQ(std::count(nachher.begin(), nachher.end(), std::string("v1")), 0);
  e->Save(false, true);
  delete e.data();
}

// The journal comes from the reports part: its page is there only when the
// program provides it, and turning to it reads it for this project.
TEST_F(ProjekteWindowTest, InvoiceJournalPageReadsTheJournalOfTheProject) {
  std::vector<std::pair<QWidget*, std::string>> gelesen;
  SalesOrdersUiSlots().ProjektReJournal = [&](QWidget* page, TDMMain&, const std::string& projID) {
    gelesen.emplace_back(page, projID);
  };
  {
    std::unique_ptr<TFormProjektEdit> e(new TFormProjektEdit(*dm_, &area_, &dialogs_));
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p1"));
    ASSERT_NE(e->TabReJournal, nullptr);
    EXPECT_EQ(e->JvPageControl1->tabText(e->JvPageControl1->count() - 1).toStdString(), "Rechnungsjournal");
    // Building and loading the editor must not read the journal yet; the page is read when it is
    // turned to.
    EXPECT_TRUE(gelesen.empty());
    e->JvPageControl1->setCurrentWidget(e->TabReJournal);
    e->JvPageControl1->setCurrentWidget(e->TabNotizen);
    e->JvPageControl1->setCurrentWidget(e->TabReJournal);
    // Two visits to the page give two entries, so the journal is read afresh on every return, and
    // the turn to the notes in between adds none.
    EXPECT_EQ(gelesen, (std::vector<std::pair<QWidget*, std::string>>{{e->TabReJournal, "p1"}, {e->TabReJournal, "p1"}}));
    e->Save(false, true);
  }
  // Removed before the next editor is built, because the page is already missing right after
  // construction. The hook also refers to the local vector gelesen and must not outlive it.
  SalesOrdersUiSlots().ProjektReJournal = nullptr;
  std::unique_ptr<TFormProjektEdit> ohne(new TFormProjektEdit(*dm_, &area_, &dialogs_));
  EXPECT_EQ(ohne->TabReJournal, nullptr);
}

TEST_F(ProjekteWindowTest, EnglishInterfaceOfTheListAndTheWizard) {
  // A null result means the variable was not set at all, which the end of the test restores as
  // such and not as an empty value.
  const QByteArray language = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "en");
  InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
  ASSERT_EQ(CurrentLanguage(), "en");
  {
    // The windows are created after the translation is loaded and destroyed before it is switched
    // off, so their captions are built in English.
    TFrameProjekte f(*dm_, nullptr, &dialogs_);
    f.Init(false, false);
    f.ApplyFilter();
    EXPECT_EQ(f.A_Edit->text().toStdString(), "Edit project");
    EXPECT_EQ(f.A_Archiv->text().toStdString(), "Archive project");
    // Two captions share one header cell, separated by a line break, and both must be translated.
    EXPECT_EQ(f.wwDBGridProjekte->horizontalHeaderItem(0)->text().toStdString(), "Project number\nMatch code");
    f.resize(1000, 500);
    Screenshot(f, "projekte-liste-en");
    TWizard w(*dm_, nullptr, &dialogs_);
    w.show();
    w.Next();
    EXPECT_EQ(w.windowTitle().toStdString(), "create a new project");
    Screenshot(w, "projekt-wizard-kopf-en");
  }
  SwitchTranslationOff();
  if (language.isNull())
    qunsetenv("LANGUAGE");
  else
    qputenv("LANGUAGE", language);
}

}  // namespace

// Closing asks only when something was changed since the window opened or last saved.
TEST_F(ProjekteWindowTest, TheCloseQuestionComesOnlyAfterAChange) {
  struct {
    const char* why;
    std::function<void(TFormProjektEdit&)> tun;
    // The number of questions expected on closing.
    std::size_t fragen;
  } cases[] = {
      {"opened and closed", [](TFormProjektEdit&) {}, 0},
      {"the pages looked at", [](TFormProjektEdit& e) {
         // Pages may fill their editors when first shown; that must not count as a change.
         for (int i = 0; i < e.JvPageControl1->count(); ++i) {
           e.JvPageControl1->setCurrentIndex(i);
           QApplication::processEvents();
         }
       }, 0},
      {"saved, then closed", [](TFormProjektEdit& e) {
         // Typing makes the project changed and saving takes that back, so closing has nothing to
         // ask.
         e.FrameProjektKopf1->EditTitel->setText("Gespeichert");
         e.BtnSpeichern->click();
       }, 0},
      {"title typed", [](TFormProjektEdit& e) { e.FrameProjektKopf1->EditTitel->setText("Neu"); }, 1},
      {"description typed", [](TFormProjektEdit& e) {
         e.FrameProjektKopf1->RichEditBeschreibung->RichEdit1->setPlainText("Neue Beschreibung");
       }, 1},
  };
  for (const auto& c : cases) {
    asked_.clear();
    // No discards the typed text, so the cases do not hand their changes on to one another. Where
    // no question comes, the unused answer is replaced in the next round.
    answers_ = {mrNo};
    QPointer<TFormProjektEdit> e = new TFormProjektEdit(*dm_, &area_, &dialogs_);
    e->Ask = Recorder();
    ASSERT_TRUE(e->LoadProjekt("p1"));
    area_.resize(1100, 700);
    area_.show();
    QApplication::processEvents();
    c.tun(*e);
    e->BtnSchliessen->click();
    QApplication::processEvents();
    EXPECT_EQ(asked_.size(), c.fragen) << c.why;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.isNull()) << c.why;
    // Normally the window is gone and this deletes a null pointer, which does nothing. It matters
    // when the expectation above failed and the window is still there.
    delete e.data();
  }
}
