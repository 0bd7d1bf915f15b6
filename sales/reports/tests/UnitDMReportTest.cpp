// The report store on a real embedded tenant: owners and kinds, the
// maker's reports protected, copy and delete, design, output and mail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "SalesCoreSlots.h"
#include "UnitDBUpdater.h"
#include "UnitDMMain.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The field name Nr must match a column of the main pipeline, and the footer yields "Seite 1 von
// 1" on a single page. Both are looked for in the PDF text later.
const char* SmallTemplate = R"(<kelmoria-report version="1" name="Eigene Liste">
  <band type="detail" height="6"><field name="Nummer" field="Nr"/></band>
  <band type="pagefooter" height="6"><computed name="Seite" w="100">"Seite " + Page + " von " + Pages</computed></band>
</kelmoria-report>)";

// Each test works on its own tenant with two owners, 3000 with four reports and 4000 with none.
// ui_ stands in for the user: it holds the prepared answers and records questions, previews and
// designer calls, so a test sets it first, calls the store and then checks both ui_ and the
// tables.
class DMReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    // b1 and b3 are the maker's templates (REP_BIN_TARVIK 'J'), b2 is an own one shared by r2 and
    // r4. r4 has no REP_VORGANGSART, so it shows up when all kinds are asked for but not under -5
    // or -1.
    Exec(tenant_, {
        "insert into T_REP_FORM (ID, REP_FORM_ID, REP_FORM_NAME, REP_FORM_BEZ, REP_FORM_DRUCKBAR) values ('f1', 3000, 'TDMVorgang', 'Vorgänge', 'J')",
        "insert into T_REP_FORM (ID, REP_FORM_ID, REP_FORM_NAME, REP_FORM_BEZ, REP_FORM_DRUCKBAR) values ('f2', 4000, 'TDMBestellung', 'Bestellungen', 'J')",
        "insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_TARVIK) values ('b1', 'Rechnung (qvo)', 'J')",
        "insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_TARVIK) values ('b2', 'Eigene Rechnung', 'N')",
        "insert into T_REP_BIN (ID, REP_BIN_NAME, REP_BIN_TARVIK) values ('b3', 'Angebot (qvo)', 'J')",
        "insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK, REP_VORGANGSART) values ('r1', 'f1', 'b1', 'Rechnung (qvo)', 'N', 'J', 'J', -5)",
        "insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK, REP_VORGANGSART) values ('r2', 'f1', 'b2', 'Eigene Rechnung', 'J', 'N', 'N', -5)",
        "insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK, REP_VORGANGSART) values ('r3', 'f1', 'b3', 'Angebot (qvo)', 'N', 'J', 'J', -1)",
        "insert into T_REP (ID, REP_FORM_ID, REP_BIN_ID, REP_NAME, REP_LISTENDRUCK, REP_DEFAULT, REP_TARVIK) values ('r4', 'f1', 'b2', 'Ohne Art', 'J', 'N', 'N')",
    });
    SetBlob("b1", SmallTemplate);
    SetBlob("b2", SmallTemplate);
    SetBlob("b3", SmallTemplate);
    store_ = std::make_unique<TDMReport>(*dm_, &ui_);
  }
  void TearDown() override {
    // The store was built on *dm_, so it has to go before dm_.
    store_.reset();
    dm_.reset();
  }
  // Writes a template through an attachment of its own, behind the store's back. A store that is
  // already open has to be closed and opened again before the new text counts, as the output test
  // does.
  void SetBlob(const std::string& id, const std::string& text) {
    db::TAttachment a;
    a.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement s(&t, "update T_REP_BIN set REP_BIN_BLOB = ? where ID = ?");
    s.Param(0).SetBytes(db::TBytes(text.begin(), text.end()));
    s.Param(1).SetString(id);
    s.Execute();
    // Without the commit the other attachments would not see the new template.
    t.Commit();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& r : store_->Reports()) n.push_back(r.REP_NAME);
    return n;
  }
  // owner is the number in T_REP_FORM.REP_FORM_ID, not the row's key; kind is a REP_VORGANGSART,
  // and 0 means all kinds. The templates are opened first, so that the current report can find its
  // own among them.
  void Open(int owner, int kind) {
    store_->OpenAllReportBins();
    store_->OpenReportsForForm(owner, kind);
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
  // The store keeps the address of ui_, so ui_ is declared before store_ and outlives it.
  TStoreAnswers ui_;
  std::unique_ptr<TDMReport> store_;
};

TEST_F(DMReportTest, OwnersAndKindsSelectTheReportsInNameOrder) {
  struct TCase {
    int owner, kind;
    std::vector<std::string> names;
  };
  const TCase cases[] = {
      {3000, 0, {"Angebot (qvo)", "Eigene Rechnung", "Ohne Art", "Rechnung (qvo)"}},
      {3000, -5, {"Eigene Rechnung", "Rechnung (qvo)"}},
      {3000, -1, {"Angebot (qvo)"}},
      {4000, 0, {}},
  };
  for (const auto& c : cases) {
    Open(c.owner, c.kind);
    EXPECT_EQ(Names(), c.names) << c.owner << "/" << c.kind;
    bool any = !c.names.empty();
    EXPECT_EQ(store_->A_Kopieren.Enabled, any);
    EXPECT_EQ(store_->A_Delete.Enabled, any);
    if (!any) {
      // Checked for the empty list alone, because with reports present this action depends on
      // whether the current one is the maker's. The next test covers that.
      EXPECT_FALSE(store_->A_DeleteComplete.Enabled);
    }
  }
  // the current report selects its template
  Open(3000, -5);
  // Opening selects index 0. In name order that is "Eigene Rechnung" with b2, and index 1 is
  // "Rechnung (qvo)" with b1.
  ASSERT_NE(store_->CurrentBin(), nullptr);
  EXPECT_EQ(std::string(store_->CurrentBin()->ID), "b2");
  store_->SelectReport(1);
  EXPECT_EQ(std::string(store_->CurrentBin()->ID), "b1");
}

TEST_F(DMReportTest, MakersReportCannotBeDeletedACopyIsOwnAndCanBe) {
  Open(3000, -5);
  store_->SelectReport(1);
  ASSERT_EQ(store_->CurrentReport()->REP_NAME, "Rechnung (qvo)");
  EXPECT_FALSE(store_->A_DeleteComplete.Enabled);
  store_->A_DeleteCompleteExecute();  // the handler refuses as well
  EXPECT_TRUE(ui_.Questions.empty());
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_REP where ID = 'r1'"), "1");

  ui_.Input = "Meine Rechnung";
  store_->A_KopierenExecute();
  ASSERT_FALSE(ui_.Questions.empty());
  // The recorded question is title, prompt and suggested name, joined by '|'.
  EXPECT_EQ(ui_.Questions.back(), "Reportnamen eingeben:|Eingabe des neuen Reportnamen:|Neuer Report");
  // The copy takes its place in name order, so it is at index 1 from here on and the maker's
  // report moves to 2.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Eigene Rechnung", "Meine Rechnung", "Rechnung (qvo)"}));
  store_->SelectReport(1);
  // Taken by value: the row is deleted below, but its two keys are still needed for the final
  // counts.
  const TRepRow copy = *store_->CurrentReport();
  EXPECT_EQ(copy.REP_TARVIK, "N");
  EXPECT_EQ(copy.REP_VORGANGSART, -5);
  // The copy gets a template row of its own with the same content. If it shared b1, deleting the
  // copy could take the maker's template with it.
  EXPECT_NE(copy.REP_BIN_ID, TUID("b1"));
  ASSERT_NE(store_->CurrentBin(), nullptr);
  EXPECT_EQ(store_->CurrentBin()->REP_BIN_TARVIK, "N");
  EXPECT_EQ(store_->CurrentBin()->REP_BIN_NAME, "Meine Rechnung");
  EXPECT_EQ(store_->CurrentBin()->REP_BIN_BLOB.size(), std::string(SmallTemplate).size());
  EXPECT_TRUE(store_->A_DeleteComplete.Enabled);

  // Declining leaves all three reports in place; the same call with Yes removes the copy and puts
  // the selection back to index 0.
  ui_.Yes = false;
  store_->A_DeleteCompleteExecute();
  EXPECT_EQ(ui_.Questions.back(), "Möchten Sie den Report \"Meine Rechnung\" wirklich löschen?");
  EXPECT_EQ(Names().size(), 3u);
  ui_.Yes = true;
  store_->A_DeleteCompleteExecute();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Eigene Rechnung", "Rechnung (qvo)"}));
  EXPECT_EQ(store_->CurrentReportIndex(), 0);
  // The store is closed before the tables are counted over another connection. The copy's template
  // has to be gone together with its report, while b1, from which it was copied, stays.
  store_->CloseReports(true);
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_REP where ID = '" + std::string(copy.ID) + "'"), "0");
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_REP_BIN where ID = '" + std::string(copy.REP_BIN_ID) + "'"), "0");
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_REP_BIN where ID = 'b1'"), "1");
}

TEST_F(DMReportTest, DesigningAMakersTemplateAsksAndNeverSavesBack) {
  Open(3000, -5);
  auto edited = report::ParseTemplate(SmallTemplate, "x");
  edited.Name = "Geändert";
  ui_.Designed = edited;
  store_->SelectReport(1);  // maker's
  // Both No and Abort must keep the designer shut, so the count of designer calls stays 0.
  for (auto answer : {TConfirmAnswer::No, TConfirmAnswer::Abort}) {
    ui_.Answer = answer;
    store_->DesignReport({});
    EXPECT_EQ(ui_.Designs, 0);
  }
  EXPECT_NE(ui_.Questions.back().find("Kelmoria Standardformulare können nicht geändert werden!"), std::string::npos);
  EXPECT_NE(ui_.Questions.back().find("\n\rMöchten Sie das Standardformular trotzdem öffnen?"), std::string::npos);
  // an own template first: saved back
  store_->SelectReport(0);
  // ui_.Answer is still Abort from the loop, yet the designer opens: for an own template the
  // answer plays no part.
  store_->DesignReport({});
  EXPECT_TRUE(ui_.LastCanSave);
  EXPECT_NE(std::string(store_->CurrentBin()->REP_BIN_BLOB.begin(), store_->CurrentBin()->REP_BIN_BLOB.end()).find("Geändert"),
            std::string::npos);
  store_->SelectReport(1);
  ui_.Answer = TConfirmAnswer::Yes;
  store_->DesignReport({});
  // One call for the own template and one for the maker's after Yes. The latter opens without the
  // right to save.
  EXPECT_EQ(ui_.Designs, 2);
  EXPECT_FALSE(ui_.LastCanSave);
  store_->CloseReports(true);
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_REP_BIN where ID = 'b1' and REP_BIN_NAME = 'Rechnung (qvo)'"), "1");
  // The first 200 characters are enough, since the template's name stands in its opening tag.
  std::string blob = Scalar(tenant_, "select cast(substring(REP_BIN_BLOB from 1 for 200) as varchar(200)) from T_REP_BIN where ID = 'b1'");
  EXPECT_EQ(blob.find("Geändert"), std::string::npos);
}

TEST_F(DMReportTest, OutputGoesToTheDeviceAndStoredTemplatesAreChecked) {
  Open(3000, -5);
  // The pipeline must outlive the PrintReport calls, as the store is given its address and not a
  // copy.
  report::TMemoryPipeline data("HAUPTDATEN", {"Nr"});
  for (int i = 0; i < 3; ++i) data.AddRow({std::string("N") + std::to_string(i)});
  store_->Pipelines = {&data};
  // DeviceType picks the way out: "Screen" ends in a preview, "Adobe Acrobat Document" writes a
  // PDF to TextFileName. The three rows fit on one page.
  store_->DeviceType = "Screen";
  store_->PrintReport({});
  EXPECT_EQ(ui_.Previews, 1);
  EXPECT_EQ(ui_.PreviewPages, 1);

  auto file = (kelmoria::testing::TempDir() / "ausgabe.pdf").string();
  store_->DeviceType = "Adobe Acrobat Document";
  store_->TextFileName = file;
  store_->PrintReport({});
  // The page text can be checked only where the PDF text tool is present; elsewhere this step is
  // passed over.
  if (report::testsupport::HavePdfToText()) {
    auto pages = report::testsupport::PdfPages(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(report::testsupport::InOrder(pages[0], {"N0", "N1", "N2", "Seite 1 von 1"})) << pages[0];
  }

  // a template of a newer format: the message, the file stays as it was
  std::filesystem::remove(file);
  SetBlob("b2", "<kelmoria-report version=\"2\" name=\"Eigene Rechnung\"/>");
  // Closing and opening again makes the store read the changed b2, which is the template of the
  // report at index 0.
  store_->CloseReports(true);
  Open(3000, -5);
  try {
    store_->PrintReport({});
    FAIL() << "printed";
  } catch (const report::EReportError& e) {
    // The message must name the template, so that the user knows which one cannot be printed.
    EXPECT_NE(std::string(e.what()).find("Eigene Rechnung"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(file));

  // an owner without reports prints nothing, not the first template by name
  Open(4000, 0);
  ASSERT_TRUE(store_->Reports().empty());
  // All templates are open whatever the owner, so there is a current one even without a report.
  // Printing therefore has to depend on the report and not on the template.
  ASSERT_NE(store_->CurrentBin(), nullptr);
  EXPECT_THROW(store_->PrintReport({}), report::EReportError);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DMReportTest, MailHandsThePdfToTheMailProgram) {
  Open(3000, -5);
  report::TMemoryPipeline data("HAUPTDATEN", {"Nr"});
  data.AddRow({std::string("N1")});
  store_->Pipelines = {&data};
  std::vector<std::vector<std::string>> calls;
  // Replaces the start of the mail program: the arguments are collected and nothing is launched.
  store_->RunMailProgram = [&](const std::vector<std::string>& argv) { calls.push_back(argv); };
  store_->DeviceType = "EMail";
  store_->DocumentName = "Rechnung 4711";
  for (const char* recipient : {"kunde@example.com", ""}) {
    store_->EMailAdresse = recipient;
    store_->PrintReport({});
  }
  ASSERT_EQ(calls.size(), 2u);
  // The attachment has a fixed name in the temp directory, so both mails point to the same path.
  auto attachment = (std::filesystem::path(TqvoConfig::GetTempDir()) / "Anhang.pdf").string();
  // Each argument is an element of its own, so the subject "Rechnung 4711" needs no quoting for
  // its blank. The recipient comes last and is left out altogether when there is none, rather than
  // passed as an empty argument.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "Rechnung 4711", "--attach", attachment,
                                                "kunde@example.com"}));
  EXPECT_EQ(calls[1].back(), attachment) << "no recipient";
  EXPECT_TRUE(kelmoria::testing::ReadFile(attachment).starts_with("%PDF-"));
  // A recipient with a leading dash would be read by the mail program as an option. It is refused
  // before the program starts, so the count stays at 2.
  store_->EMailAdresse = "--help";
  EXPECT_THROW(store_->PrintReport({}), report::EReportError);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DMReportTest, StandardReportsInstallOnceAndRefreshTheirLayout) {
  // Two runs, each committed by itself, so the second meets the rows of the first. The list below
  // must still hold the report once.
  for (int i = 0; i < 2; ++i) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    t.Commit();
  }
  EXPECT_EQ(dm_->Lookups().GetFormularID(reports::AdressenOwnerClass), reports::AdressenOwnerNumber);
  Open(reports::AdressenOwnerNumber, 0);
  ASSERT_EQ(Names(), (std::vector<std::string>{"Adressliste (qvo)"}));
  EXPECT_EQ(store_->CurrentReport()->REP_TARVIK, "J");
  EXPECT_EQ(store_->CurrentReport()->REP_LISTENDRUCK, "N");
  EXPECT_EQ(store_->CurrentBin()->REP_BIN_TARVIK, "J");
  auto t = store_->LoadTemplate({});
  EXPECT_EQ(t.Name, "Adressliste (qvo)");
}

TEST_F(DMReportTest, MissingStandardReportsAreAddedAndPresentOnesKept) {
  // Runs one step in a transaction of its own and commits it, so that the next step and the store
  // find its result.
  auto run = [&](auto install) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    install(t);
    t.Commit();
  };
  run([](db::TTransaction& t) { InstallMissingStandardReports(t); });
  Open(reports::AdressenOwnerNumber, 0);
  ASSERT_EQ(Names(), (std::vector<std::string>{"Adressliste (qvo)"}));
  // The template's key, copied because the store's row may change. The last query uses it for
  // T_REP as well: a standard report and its template share one key.
  const std::string key = store_->CurrentBin()->ID;
  // a layout changed since (by a later update, say) is not put back
  run([&](db::TTransaction& t) {
    db::TStatement up(&t, "update T_REP_BIN set REP_BIN_BLOB = ? where ID = ?");
    // A single byte is no valid template, so any rewrite by the second install would show.
    up.Param(0).SetBytes(db::TBytes{'x'});
    up.Param(1).SetString(key);
    up.Execute();
  });
  run([](db::TTransaction& t) { InstallMissingStandardReports(t); });
  run([&](db::TTransaction& t) {
    // The parameters count in the order of the text: 0 belongs to the inner count on T_REP, 1 to
    // the template row. The count of 1 shows that the report was not added a second time.
    db::TStatement s(&t, "select REP_BIN_BLOB, (select count(*) from T_REP where ID = ?) from T_REP_BIN where ID = ?");
    s.Param(0).SetString(key);
    s.Param(1).SetString(key);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Field(0).AsBytes(), db::TBytes{'x'});
    EXPECT_EQ(s.Field(1).AsInt32(), 1);
  });
}

// Every report of a tenant: name, owner class and document kind.
std::vector<std::string> ReportList(const std::string& tenant) {
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  // The left join keeps reports without an owner, shown as "-". A null kind leaves the last part
  // empty, as in "Bestellung (qvo)|TFrameBL|". Sorting by all three columns makes the lists of two
  // tenants comparable.
  db::TStatement s(&t, "select r.REP_NAME, f.REP_FORM_NAME, r.REP_VORGANGSART from T_REP r left join T_REP_FORM f "
                       "on f.ID = r.REP_FORM_ID order by 1, 2, 3");
  std::vector<std::string> out;
  // Open already delivers the first row, or false when there is none; Fetch brings each further
  // one.
  for (bool row = s.Open(); row; row = s.Fetch())
    out.push_back(s.Field(0).AsString() + "|" + (s.Field(1).IsNull() ? "-" : s.Field(1).AsString()) + "|" +
                  (s.Field(2).IsNull() ? "" : std::to_string(s.Field(2).AsInt32())));
  t.Commit();
  return out;
}

// Uses an attachment of its own, which is closed on return, so the work is committed before
// ReportList connects.
void InstallMissing(const std::string& tenant) {
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  InstallMissingStandardReports(t);
  t.Commit();
}

TEST(StandardReportsUpgrade, AnUpgradedTenantHasTheReportsOfANewOne) {
  InitConfig();
  // Must come before the updater's steps, which take their layouts from what is registered here.
  // The slots are global and outlast this test, hence the reset at the end.
  RegisterStandardReportInstall();  // the updater's layouts are the shipped ones
  const std::string neu = NewTenant("neu");
  InstallMissing(neu);
  // every step of the updater from the oldest version, then the first connect
  const std::string alt = NewTenant("alt");
  {
    TDBUpdater updater;
    ASSERT_TRUE(updater.ConnectAdmin(alt));
    updater.IBT.Start();
    // The steps build on each other and run in ascending order, the last one from FinalVersion -
    // 1. Start is called once, since CommitRetaining saves a step and keeps the transaction going
    // for the next.
    for (int from = TDBUpdater::FirstVersion; from < TDBUpdater::FinalVersion; ++from) {
      SCOPED_TRACE(from);
      ASSERT_NO_THROW(updater.RunStep(from));
      updater.CommitRetaining();
    }
    // The transaction ends and the updater leaves its scope before InstallMissing opens another
    // connection to the same tenant.
    updater.EndTransaction(true);
  }
  InstallMissing(alt);
  const auto reports = ReportList(neu);
  // Equality alone would also hold if a report were missing from both tenants, so some expected
  // names are looked up one by one afterwards.
  EXPECT_EQ(ReportList(alt), reports);
  // the layouts the updater names are among them
  for (const char* name : {"Angebot ohne Rabatt (qvo)|TFormReportVorgang|-1", "Gutschrift (qvo)|TFormReportVorgang|-6",
                           "Angebot mit Grundriss (qvo)|TFormReportVorgang|-1",
                           "Lieferschein mit Warenmengen (qvo)|TFormReportVorgang|-4", "Bestellung (qvo)|TFrameBL|"})
    EXPECT_NE(std::find(reports.begin(), reports.end(), name), reports.end()) << name;
  SalesCoreSlots() = {};
}

}  // namespace
