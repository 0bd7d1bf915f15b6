// The options dialog and its table pages on a real tenant database:
// statements of every table, their rules, the article-group tree, the
// page codes, and OK writing all pages or none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "DMMainTestSupport.h"
#include "ShellTestHelpers.h"
#include "UnitAbstractSimpleDBFrame.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameWarengruppen.h"
#include "UnitOptionen.h"
#include "UnitSalesShellHooks.h"
#include "UnitSalesStartUp.h"
#include "UnitTTapiManager.h"
#include "UnitTelefonliste.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;
using namespace kelmoria::testsupport;
using db::TValue;

// Each test gets a fresh fixture, so the rows one test writes through the pages go to the tenant
// its own SetUp made. Pages work through DM(), while Count and Scalar go by the tenant's name and
// see a page's rows only once that page has been finished. The tests use this to tell posted from
// written.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration object is shared by the whole process, so mode and file name left by an
    // earlier test are reset before the start object is built.
    kt::EnsureConfig();
    tenant_ = NewTenant("opt");
    dm_ = std::make_unique<TSalesStartUp>(std::make_unique<TRecordingUI>());
    // no tenant list here: the start's end request does not concern these tests
    ResetTerminateRequest();
    dm_->ConnectMandant(tenant_);
  }
  TDMMain& DM() { return dm_->DM(); }
  // Returns the number as text, hence the comparisons with "0" and "1". Both parts go into the
  // statement as written, so text values in the condition bring their own quotes.
  std::string Count(const std::string& table, const std::string& where = "1 = 1") {
    return Scalar(tenant_, "select count(*) from " + table + " where " + where);
  }

  std::string tenant_;
  // Declared after tenant_, so it is destroyed first and the tenant's name outlives the start
  // object.
  std::unique_ptr<TSalesStartUp> dm_;
};

// Each table page: insert, change and delete a row; the database holds what the page wrote.
TEST_F(OptionsTest, EveryTablePageWritesThroughItsStatements) {
  // One row describes a whole life cycle: values go in before the first Post, changed goes in
  // before a second Post on the same row, and check must then match that row alone. The checks
  // also name columns the test never sets, such as DEFAULTW = 'N' or SKONTO = 0, and so cover what
  // the page fills in by itself.
  struct Case {
    const char* name;
    std::function<TAbstractSimpleDBFrame*(TDMMain&)> make;
    // Empty for the stock page, because its Insert already supplies a name and the row can be
    // posted as it is.
    std::vector<std::pair<std::string, TValue>> values;
    std::string changeField;
    TValue changed;
    std::string table, check;  // check: where clause finding the changed row
  } cases[] = {
      {"currency", [](TDMMain& d) { return new TFrameWaehrung(d); },
       {{"KUERZEL", std::string("USD")}, {"NAME", std::string("Dollar")}, {"FAKTOR", Currency::FromString("0.9")}},
       "NAME", std::string("US-Dollar"), "T_ADR_WAEHRUNG", "KUERZEL = 'USD' and NAME = 'US-Dollar' and DEFAULTW = 'N' and FAKTOR = 0.9"},
      {"vat", [](TDMMain& d) { return new TFrameMwSt(d); },
       {{"MWST", Currency::FromString("5.5")}},
       "FIBU_NUMMER", std::string("8300"), "T_MWST", "MWST = 5.5 and FIBU_NUMMER = '8300' and DEFAULT_MWST = 'N'"},
      {"payment", [](TDMMain& d) { return new TFrameZahlBed(d); },
       {{"ZAHL_TEXT", std::string("30 Tage netto")}},
       "TAGE", std::int32_t(30), "T_ADR_ZAHLBED", "ZAHL_TEXT = '30 Tage netto' and TAGE = 30 and SKONTO = 0 and ADR_ID is null"},
      {"stock", [](TDMMain& d) { return new TFrameLager(d); }, {},
       "NAME", std::string("Außenlager"), "T_ART_LAGER", "NAME = 'Außenlager' and DEFAULTL = 'N'"},
      {"address masks", [](TDMMain& d) { return new TFrameAdrNrMaske(d); },
       {{"ADR_TYP", std::string("2")}, {"ADR_NR_MASKE", std::string("K|X")}},
       "ADR_NR_MASKE", std::string("KD|X|X"), "T_ADR_NR_MASKE", "ADR_TYP = 2 and ADR_NR_MASKE = 'KD|X|X'"},
      {"places", [](TDMMain& d) { return new TFrameOrt(d); },
       {{"PLZ", std::string("80331")}, {"ORT", std::string("München")}},
       "LAND", std::string("Deutschland"), "T_ADR_ORT", "PLZ = '80331' and ORT = 'München' and LAND = 'Deutschland'"},
  };
  // Lives across all cases. A message box opened by a page would be answered instead of blocking
  // the run, and its text would then fail the empty-list check at the end of the case.
  kt::TModalAnswerer answer;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tenant may come with rows in these tables, so the end of the case compares with this
    // count and not with zero.
    const std::string before = Count(c.table);
    std::unique_ptr<TAbstractSimpleDBFrame> f(c.make(DM()));
    f->Open();
    auto* m = f->IBDataSet1;
    m->Insert();
    EXPECT_FALSE(m->FieldText("ID").empty());  // a new key
    for (auto& [field, value] : c.values) m->SetFieldValue(field, value);
    m->Post();
    // The row is still current after Post, so this edits the row just inserted. An insert and an
    // update therefore both happen before anything is written for others to see.
    m->SetFieldValue(c.changeField, c.changed);
    m->Post();
    EXPECT_EQ(Count(c.table, c.check), "0");  // not before the page is finished
    // The page stays in use after this call: the key is read from the current row and the same row
    // is deleted next.
    f->FinishChanges(true, false);
    EXPECT_EQ(Count(c.table, c.check), "1");
    // The count above was 1, so the condition names exactly one ID, and the page must hand out
    // that same key.
    ASSERT_EQ(f->GetCurrentKey().str(), Scalar(tenant_, "select ID from " + c.table + " where " + c.check));
    m->Delete();
    f->FinishChanges(true, true);
    EXPECT_EQ(Count(c.table), before);
    EXPECT_EQ(answer.Texts, std::vector<std::string>{});
    // A failed expectation does not end the test, so the texts are cleared to keep one case's
    // messages from being blamed on the next.
    answer.Texts.clear();
  }
}

// These pages edit a single existing row, so there is no Insert: the value is set on the row that
// Open or OpenTable has loaded.
TEST_F(OptionsTest, OneRowPagesAndInfoTexts) {
  TFrameArtNrMaske art(DM());
  art.Open();
  ASSERT_EQ(art.Edits.size(), 1u);
  EXPECT_EQ(art.Edits[0]->text(), QStringLiteral("A|X|X|X|X|X|X"));
  EXPECT_EQ(art.Edits[0]->maxLength(), 250);
  art.IBDataSet1->SetFieldValue("ART_NR_MASKE", std::string("ART-|X|X"));
  art.FinishChanges(true, true);
  EXPECT_TRUE(art.IsModified());  // one-row pages report their changes
  EXPECT_EQ(Scalar(tenant_, "select ART_NR_MASKE from T_ART_NR_MASKE"), "ART-|X|X");

  TFrameInfoText info(DM());
  // "ART" leads to T_ART_INFO and leaves T_ADR_INFO alone; the two selects below check both sides,
  // "Farbe" in the one and still "Info 2" in the other.
  info.OpenTable("ART");
  EXPECT_EQ(info.Edits[1]->text(), QStringLiteral("Info 2"));
  // Edit and dataset field are given the same text, so they agree when the page is finished.
  info.Edits[1]->setText("Farbe");
  info.IBDataSet1->SetFieldValue("INFOFELD2", std::string("Farbe"));
  info.FinishChanges(true, true);
  EXPECT_EQ(Scalar(tenant_, "select INFOFELD2 from T_ART_INFO"), "Farbe");
  EXPECT_EQ(Scalar(tenant_, "select INFOFELD2 from T_ADR_INFO"), "Info 2");
  // A table name cannot be bound as a parameter, so text that is no known table code has to end in
  // an exception and not in a statement.
  EXPECT_THROW(info.OpenTable("ADR; delete from T_ADR"), std::invalid_argument);
}

// The steps build on each other: EUR starts as the standard, CHF joins it, and the later blocks
// rely on exactly these two rows being in the list.
TEST_F(OptionsTest, CurrencyRules) {
  TFrameWaehrung f(DM());
  f.Open();
  auto* m = f.IBDataSet1;
  {
    // a second standard warns and keeps both marks
    kt::TModalAnswerer answer;
    m->Insert();
    m->SetFieldValue("KUERZEL", std::string("CHF"));
    m->SetFieldValue("FAKTOR", Currency(1));
    m->SetFieldValue("DEFAULTW", std::string("J"));
    m->Post();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{"Achtung! Es darf nur eine Währung als Default markiert werden!"});
    // Takes the mark back from CHF, which is still the current row. EUR is then the only standard,
    // and removing its mark leaves none, which brings the other warning.
    m->SetFieldValue("DEFAULTW", std::string("N"));
    m->Post();
    m->SetCurrentRow(m->Locate("KUERZEL", std::string("EUR")));
    m->SetFieldValue("DEFAULTW", std::string("N"));
    m->Post();
    EXPECT_EQ(answer.Texts.back(), "Achtung! Mind. eine Währung muss als Defaultwährung markiert werden!");
  }
  // The currency page already reports posted rows here, before FinishChanges; the stock page
  // reports nothing even after it.
  EXPECT_TRUE(f.IsModified());
  {
    // the database refuses a second master currency with the same code; the input stays
    kt::TModalAnswerer answer;
    m->Insert();
    m->SetFieldValue("KUERZEL", std::string("CHF"));
    m->SetFieldValue("FAKTOR", Currency(1));
    // Post itself raises the error, so a duplicate shows up at the row being typed and not first
    // when the page is finished. The dataset stays in Insert with its values until Cancel drops
    // them.
    EXPECT_THROW(m->Post(), db::EDatabaseError);
    EXPECT_EQ(m->State(), db::TDataSetState::Insert);
    EXPECT_EQ(m->FieldText("KUERZEL"), "CHF");
    m->Cancel();
  }
  {
    // the only remaining currency cannot be deleted
    kt::TModalAnswerer answer;
    // EUR and CHF are left after the Cancel. The first Delete goes from 2 rows to 1 without a
    // message, the second is refused and the count stays 1, so exactly one text is expected.
    m->Delete();
    EXPECT_EQ(m->RecordCount(), 1);
    m->Delete();
    EXPECT_EQ(m->RecordCount(), 1);
    EXPECT_EQ(answer.Texts,
              std::vector<std::string>{"Sie können die Währung nicht löschen, da sonst keine Währungen mehr vorhanden ist!"});
  }
  // the master list never shows an address's own currencies
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k1', 2, 'K1', 'K', 'N')",
                 "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('w9', 'k1', 'GBP', 1, 'N')"});
  // The GBP row was inserted after the page had read its list, so the page is finished and opened
  // again before the search. Locate gives -1 when no row matches, which here means the row with an
  // ADR_ID was left out.
  f.FinishChanges(false, true);
  f.Open();
  EXPECT_EQ(f.IBDataSet1->Locate("KUERZEL", std::string("GBP")), -1);
}

TEST_F(OptionsTest, FirstStockPlaceIsTheStandard) {
  // The trigger is off only while the table is emptied and is active again before the page opens,
  // so the page meets an empty table under the normal schema.
  Exec(tenant_, {"alter trigger TR_ART_LAGER_AIUD5 inactive"});
  Exec(tenant_, {"delete from T_ART_LAGER"});
  Exec(tenant_, {"alter trigger TR_ART_LAGER_AIUD5 active"});
  TFrameLager f(DM());
  f.Open();
  auto* m = f.IBDataSet1;
  m->Insert();
  EXPECT_EQ(m->FieldText("DEFAULTL"), "J");
  EXPECT_EQ(m->FieldText("NAME"), "Neues Lager");
  // The first row has to be posted before the second Insert, because the mark depends on what the
  // list holds: no rows give "J", one row gives "N".
  m->Post();
  m->Insert();
  EXPECT_EQ(m->FieldText("DEFAULTL"), "N");
  m->SetFieldValue("NAME", std::string("Zweites"));
  m->Post();
  f.FinishChanges(true, true);
  EXPECT_EQ(Scalar(tenant_, "select NAME from T_ART_LAGER where DEFAULTL = 'J'"), "Neues Lager");
  EXPECT_FALSE(f.IsModified());  // grid pages do not report changes
}

// Typing into an edit is enough to filter; no further call is made between setText and reading the
// rows. Each edit is cleared before the next is used, so one condition is tested at a time.
TEST_F(OptionsTest, PlacesFilterBindsTheTypedText) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '10115', 'Berlin', 'Deutschland')",
                 "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '20095', 'Hamburg', 'Deutschland')",
                 "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o3', '1010', 'L''Aquila', 'Italien')"});
  TFrameOrt f(DM());
  f.Open();
  // Reads the rows by index in dataset order, so the comparisons check the sorting as well as the
  // filter.
  auto ids = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < f.IBDataSet1->RecordCount(); ++r) out.push_back(std::get<std::string>(f.IBDataSet1->Value(r, "ID")));
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"o3", "o1", "o2"}));  // by PLZ, ORT, LAND
  f.Edit1->setText("1");
  EXPECT_EQ(ids(), (std::vector<std::string>{"o3", "o1"}));
  f.Edit1->clear();
  // Typed in lower case, it still finds "L'Aquila", and the apostrophe arrives as part of the text
  // without ending a string in the statement.
  f.Edit2->setText("l'a");
  EXPECT_EQ(ids(), std::vector<std::string>{"o3"});
  // A percent sign is looked for as a character and is no wildcard; as a wildcard it would bring
  // back all three places.
  f.Edit2->setText("%");
  EXPECT_TRUE(ids().empty());
  f.Edit2->clear();
  f.Edit3->setText("deu");
  EXPECT_EQ(ids(), (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(f.Edit1->maxLength(), 5);
}

TEST_F(OptionsTest, ArticleGroupTree) {
  TFrameWarengruppen f(DM());
  f.Open();
  // Calls the timer's handler directly, so the test does not have to wait for the timer before it
  // looks at the tree.
  f.TimerAbfrageTimer();
  std::vector<QString> answers;
  bool cancel = false;
  // Stands in for the name prompt. False means cancelled and leaves the list alone; true hands
  // over the next name and removes it, so one answer must be queued before each action that gets
  // as far as asking.
  f.AskName = [&](QString& name) {
    if (cancel) return false;
    name = answers.front();
    answers.erase(answers.begin());
    return true;
  };
  auto top = [&] { return f.JvDBTreeView1->topLevelItemCount(); };
  ASSERT_EQ(top(), 1);  // "Allgemein"
  f.SelectGroup(TUID(f.IBDataSet1->FieldText("ID")));

  answers = {QStringLiteral("Stühle")};
  f.A_NeuExecute();  // below "Allgemein"
  ASSERT_EQ(top(), 1);
  ASSERT_EQ(f.JvDBTreeView1->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(f.JvDBTreeView1->topLevelItem(0)->child(0)->text(0), QStringLiteral("Stühle"));
  // The dataset stands on the new group after adding it. The key is kept because later steps have
  // to come back to this group after others have become current.
  const std::string stuehle = f.IBDataSet1->FieldText("ID");

  answers = {QStringLiteral("Bürostühle")};
  f.A_Neu1Execute();  // beside "Stühle": also below "Allgemein"
  EXPECT_EQ(f.JvDBTreeView1->topLevelItem(0)->childCount(), 2);
  answers = {QStringLiteral("Drehstühle")};
  // "Bürostühle" is current after being added. Without going back to "Stühle" the next group would
  // land below "Bürostühle" and would not be deleted along with "Stühle" at the end.
  f.SelectGroup(TUID(stuehle));
  f.A_NeuExecute();

  cancel = true;
  const int groups = f.IBDataSet1->RecordCount();
  f.A_Neu1Execute();  // cancelled: nothing changes
  EXPECT_EQ(f.IBDataSet1->RecordCount(), groups);
  cancel = false;
  {
    // nothing selected: beside adds a top-level group
    TFrameWarengruppen empty(DM());
    empty.IBDataSet1->SetTransaction(&f.Transaction());
    // Opened with the four columns and no rows, so there is no current group to take a parent
    // from. PARENT then stays null, which marks a top-level group.
    empty.IBDataSet1->OpenRows({"ID", "NAME", "PARENT", "READONLY"}, {});
    empty.AskName = f.AskName;
    answers = {QStringLiteral("Tische")};
    empty.A_Neu1Execute();
    EXPECT_TRUE(db::IsNull(empty.IBDataSet1->FieldValue("PARENT")));
  }

  // the standard group cannot be renamed
  f.IBDataSet1->Insert();
  f.IBDataSet1->SetFieldValue("ID", std::string("-1"));
  f.IBDataSet1->SetFieldValue("NAME", std::string("Standard"));
  f.IBDataSet1->Post();
  {
    kt::TModalAnswerer answer;
    f.A_BearbeitenExecute();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{"Die Standardwarengruppe kann nicht geändert werden."});
  }
  // an empty name is refused; the row stays in insert
  answers = {QString()};
  EXPECT_THROW(f.A_Neu1Execute(), db::ERequiredField);
  f.IBDataSet1->Cancel();

  // deleting "Stühle" takes "Drehstühle" along, after the question
  f.SelectGroup(TUID(stuehle));
  {
    // The answerer presses OK by default; the question has to be answered with Yes for the delete
    // to happen.
    kt::TModalAnswerer answer(QMessageBox::Yes);
    f.A_LoeschenExecute();
    ASSERT_EQ(answer.Texts.size(), 1u);
    EXPECT_NE(answer.Texts[0].find("Warengruppe Stühle wirklich löschen?"), std::string::npos);
  }
  f.FinishChanges(true, true);
  EXPECT_TRUE(f.IsModified());
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ART_WARENGRUPPE where NAME in ('Stühle', 'Drehstühle')"), "0");
  // "Bürostühle" is a sibling of "Stühle" and must survive, which shows that the delete follows
  // the parent links and takes only what lies below the group.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ART_WARENGRUPPE where NAME = 'Bürostühle'"), "1");
}

// The same dialog is taken through three refused OK clicks and one accepted. After each refusal
// only the offending input is corrected, so the last OK has to write everything gathered since the
// start.
TEST_F(OptionsTest, OkWritesAllPagesOrNone) {
  TFormOptionen o(DM());
  o.Prepare(0);
  o.show();
  // an earlier page holds a posted change, a later one an input the database refuses
  auto* w = o.FrameWaehrung1->IBDataSet1;
  w->Insert();
  w->SetFieldValue("KUERZEL", std::string("USD"));
  w->SetFieldValue("FAKTOR", Currency(1));
  w->Post();
  auto* z = o.FrameZahlBed1->IBDataSet1;
  // Left in Insert without a Post, so the OK button has to post the row itself and meets the
  // refusal while the USD row is already posted on its own page.
  z->Insert();
  z->SetFieldValue("ZAHL_TEXT", std::string("Zahlbar sofort ohne Abzug"));  // exists already
  {
    kt::TModalAnswerer answer;
    o.BitBtn1->click();
    ASSERT_EQ(answer.Texts.size(), 1u);
    // the schema's own message, not the engine's exception text
    EXPECT_EQ(answer.Texts[0], "Zahlungsbedingung bereits vorhanden.");
  }
  EXPECT_TRUE(o.isVisible());
  EXPECT_EQ(Count("T_ADR_WAEHRUNG", "KUERZEL = 'USD'"), "0");
  EXPECT_EQ(z->State(), db::TDataSetState::Insert);  // the input is kept for correcting
  EXPECT_EQ(z->FieldText("ZAHL_TEXT"), "Zahlbar sofort ohne Abzug");

  // two standard VAT rates stop OK with nothing written
  z->SetFieldValue("ZAHL_TEXT", std::string("14 Tage 2 %"));
  auto* v = o.FrameMwSt1->IBDataSet1;
  // One rate is standard already; marking the first non-standard row makes two. The change is not
  // posted, so OK must also take in a pending edit before it counts.
  v->SetCurrentRow(v->Locate("DEFAULT_MWST", std::string("N")));
  v->SetFieldValue("DEFAULT_MWST", std::string("J"));
  {
    kt::TModalAnswerer answer;
    o.BitBtn1->click();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{"Max. 1 MwSt - Satz kann Standard sein."});
  }
  EXPECT_EQ(Count("T_ADR_ZAHLBED", "ZAHL_TEXT = '14 Tage 2 %'"), "0");
  v->SetFieldValue("DEFAULT_MWST", std::string("N"));
  v->Post();
  // The extra mark was taken back and posted just above, so the only "J" row is the rate that was
  // standard at the start. Removing its mark leaves zero standards, the opposite case.
  v->SetCurrentRow(v->Locate("DEFAULT_MWST", std::string("J")));
  v->SetFieldValue("DEFAULT_MWST", std::string("N"));
  {
    kt::TModalAnswerer answer;
    o.BitBtn1->click();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{"Mind. 1 MwSt - Satz muss Standard sein."});
  }
  // Drops the pending edit, which brings the one standard rate back; without it the last OK would
  // be refused again.
  v->Cancel();

  o.RadioBuchen->setChecked(true);
  // No answerer lives here, because this OK is expected to pass without any message box.
  o.BitBtn1->click();
  EXPECT_EQ(o.result(), mrOk);
  EXPECT_EQ(Count("T_ADR_WAEHRUNG", "KUERZEL = 'USD'"), "1");
  EXPECT_EQ(Count("T_ADR_ZAHLBED", "ZAHL_TEXT = '14 Tage 2 %'"), "1");
  EXPECT_EQ(Scalar(tenant_, "select WERT from T_SETTINGS where NAME = 'RECHNUNG_DRUCK_BUCHEN'"), "True");
}

TEST_F(OptionsTest, ClosingWithChangesAsksAndNoRollsBack) {
  TFormOptionen o(DM());
  o.Prepare(0);
  o.show();
  auto* w = o.FrameWaehrung1->IBDataSet1;
  w->Insert();
  w->SetFieldValue("KUERZEL", std::string("SEK"));
  w->SetFieldValue("FAKTOR", Currency(1));
  w->Post();
  // Changes a plain setting next to the posted row, so the test covers both kinds of change: rows
  // on table pages and values kept in T_SETTINGS.
  o.CheckBoxTAPIEnabled->setChecked(true);
  {
    // If the box has no such button the answerer closes it instead. Either way the dialog must
    // stay open with its changes.
    kt::TModalAnswerer answer(QMessageBox::Abort);
    o.BitBtn2->click();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{"Möchten Sie die Änderungen speichern?"});
  }
  EXPECT_TRUE(o.isVisible());
  {
    kt::TModalAnswerer answer(QMessageBox::No);
    o.BitBtn2->click();
  }
  EXPECT_FALSE(o.isVisible());
  EXPECT_EQ(o.result(), mrCancel);
  EXPECT_EQ(Count("T_ADR_WAEHRUNG", "KUERZEL = 'SEK'"), "0");
  // Counts rows and not the value: "No" must not even create the setting.
  EXPECT_EQ(Count("T_SETTINGS", "NAME = 'TAPI_ENABLED'"), "0");
}

// The code passed to Prepare decides which page is in front, whether the tab bar shows, and which
// pages are opened at all. The second half runs the dialog modally through ShowOptionen to check
// what the caller gets back.
TEST_F(OptionsTest, PageCodes) {
  struct Case {
    int code;
    bool tabs;
    std::vector<const char*> hidden;  // tabs hidden with tabs shown
    const char* page;
  } cases[] = {
      {0, true, {}, "TabSheetWaehrung"},
      {3, false, {}, "TabSheetZahlBed"},
      {8, false, {}, "TabSheetOrt"},
      {9, true, {"TabSheetLager", "TabSheetNummernmasken", "TabSheetTAPI", "TabSheetRechnungseinstellungen"}, "TabSheetWaehrung"},
      {10, false, {}, "TabSheetRechnungseinstellungen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TFormOptionen o(DM());
    o.Prepare(c.code);
    EXPECT_EQ(o.JvPageControl1->currentWidget()->objectName().toStdString(), c.page);
    // The dialog is never shown here, so isVisible would be false in every case; isHidden tells
    // whether the bar was hidden on purpose.
    EXPECT_EQ(!o.JvPageControl1->tabBar()->isHidden(), c.tabs);
    for (const char* h : c.hidden) {
      QWidget* p = o.JvPageControl1->findChild<QWidget*>(QString::fromLatin1(h));
      EXPECT_FALSE(o.JvPageControl1->isTabVisible(o.JvPageControl1->indexOf(p))) << h;
    }
    // With code 9 the tab bar shows but the stock tab does not, and its page stays closed too; of
    // these codes only 0 opens it.
    EXPECT_EQ(o.FrameLager1->IsOpen(), c.code == 0);
  }
  // code 3: the key of the chosen payment term comes back with OK
  Exec(tenant_, {"insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT) values ('z2', '14 Tage')"});
  TUID key;
  int result = 0;
  {
    // ShowOptionen does not return until the dialog closes, so the choice and the click are made
    // by the answerer's timer while the call waits.
    kt::TModalAnswerer answer(QMessageBox::Ok, [](QDialog* d) {
      auto* o = qobject_cast<TFormOptionen*>(d);
      o->FrameZahlBed1->IBDataSet1->SetCurrentRow(o->FrameZahlBed1->IBDataSet1->Locate("ID", std::string("z2")));
      o->BitBtn1->click();
    });
    result = ShowOptionen(DM(), nullptr, 3, key);
  }
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(key.str(), "z2");
  // code 10: "Abbrechen" stores nothing
  {
    kt::TModalAnswerer answer(QMessageBox::Ok, [](QDialog* d) {
      static_cast<TFormOptionen*>(d)->RadioBuchen->setChecked(true);
      static_cast<TFormOptionen*>(d)->BitBtn2->click();
    });
    result = ShowOptionen(DM(), nullptr, 10, key);
  }
  EXPECT_NE(result, mrOk);
  // The same variable still held "z2" from the call before, so an empty key means that a cancelled
  // call clears it.
  EXPECT_TRUE(key.empty());
  // the OK of code 3 stored the settings as they were; "Abbrechen" changed nothing
  EXPECT_EQ(Scalar(tenant_, "select WERT from T_SETTINGS where NAME = 'RECHNUNG_DRUCK_BUCHEN'"), "False");
}

TEST_F(OptionsTest, RequiredFieldsPageMovesAndStores) {
  TFormOptionen o(DM());
  o.Prepare(0);
  auto* page = o.UserDefinedRequiredField;
  ASSERT_EQ(page->ListBox1->count(), 9);
  EXPECT_EQ(page->ListBox1->item(1)->text(), QStringLiteral("Adresskopf - Infotext 2 "));
  // The items are marked in the order 4, 0, but the order of marking does not matter: the move
  // walks the list downwards, so taking out item 4 does not shift item 0.
  page->ListBox1->item(4)->setSelected(true);
  page->ListBox1->item(0)->setSelected(true);
  page->Button1Click();
  ASSERT_EQ(page->ListBox2->count(), 2);
  // walked from the last item to the first
  EXPECT_EQ(page->ListBox2->item(0)->text(), QStringLiteral("Adresse - Zahlungsbedingungen"));
  o.BitBtn1->click();
  // The data module must know the new fields right after OK, without a reconnect.
  EXPECT_TRUE(DM().GetUserDefinedRequiredFields().Contains("T_ADR", "ZAHLBED"));
  EXPECT_TRUE(DM().GetUserDefinedRequiredFields().Contains("T_ADR", "INFO1"));
}

// The phone-number rules change how callers are found: the caller list is
// built anew after OK, kept after "Abbrechen".
TEST_F(OptionsTest, OkRebuildsTheCallerList) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '89073', 'Ulm', 'D')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k1', 2, 'K-1', 'K', 'N')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, TELEFON1, RE_ANSCHRIFT, "
                 "LI_ANSCHRIFT) values ('an1', 'k1', 'Firma', 'Kunde', 'o1', '0731 4711', 'J', 'J')"});
  struct Case {
    const char* button;
    bool rebuilt;
  } cases[] = {{"OK", true}, {"Abbrechen", false}};
  // Counts up over the cases, so they use different numbers: 0731 100 and then 0731 101.
  int phone = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Clearing first makes the next read build the list from the database, so "before" is the
    // count without the second number. That number is added only afterwards and can enter the list
    // only through a rebuild.
    DM().ClearTelefonnummernListe();
    const std::size_t before = DM().GetTelefonnummernListe().Count();
    // a number the kept list does not know yet
    Exec(tenant_, {"update T_ADR_ANSCHRIFTEN set TELEFON2 = '0731 " + std::to_string(100 + phone++) + "' where ID = 'an1'"});
    TFormOptionen o(DM());
    o.Prepare(0);
    o.show();
    o.EditTAPICountryCode->setText("0043");
    (std::string(c.button) == "OK" ? o.BitBtn1 : o.BitBtn2)->click();
    EXPECT_EQ(DM().GetTelefonnummernListe().Count(), c.rebuilt ? before + 1 : before);
    // Takes the second number away again, so the next case starts from the same data and its count
    // is comparable.
    Exec(tenant_, {"update T_ADR_ANSCHRIFTEN set TELEFON2 = null where ID = 'an1'"});
  }
}

TEST_F(OptionsTest, TestenOpensAndClosesTheChosenLine) {
  // The manager below owns the line; the bare pointer is kept to script the line and read its log,
  // and is valid as long as the manager lives.
  auto* line = new TScriptedTapiLine;
  line->DeviceList = {"Leitung 1", "Leitung 2"};
  line->FailingDevices = {"Leitung 2"};
  TTapiManagerSales manager{std::unique_ptr<ITapiLine>(line)};
  // The slot is global and refers to the local manager, so it has to be emptied before the test
  // ends. It is set before the dialog is built, and the test button is enabled.
  SalesCoreSlots().GetTapiManager = [&](bool) -> ISalesTelephony* { return &manager; };
  struct Case {
    const char* device;
    const char* says;
  } cases[] = {
      {"Leitung 1", "Test erfolgreich."},
      {"Leitung 2", "Die Leitung \"Leitung 2\" kann nicht geöffnet werden."},
  };
  TFormOptionen o(DM());
  o.Prepare(0);
  o.show();
  EXPECT_TRUE(o.ButtonTestTapiDevice->isEnabled());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // Cleared for each case, so the first log entry belongs to this click: the device has to be
    // chosen before anything else is done with the line.
    line->Log.clear();
    o.ComboBoxTAPIDevice->setEditText(QString::fromUtf8(c.device));
    kt::TModalAnswerer answer;
    o.ButtonTestTapiDevice->click();
    EXPECT_EQ(answer.Texts, std::vector<std::string>{c.says});
    ASSERT_FALSE(line->Log.empty());
    EXPECT_EQ(line->Log.front(), std::string("device ") + c.device);
    EXPECT_FALSE(line->IsOpen()) << "the test leaves the line closed";
  }
  SalesCoreSlots().GetTapiManager = nullptr;
}

}  // namespace
}  // namespace kelmoria
