// The output dialog and the address list on a real embedded tenant.
#include <QDate>
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "MissingDependency.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "UnitCustomReportForm.h"
#include "UnitDMMain.h"
#include "UnitReportAdressen.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace rt = kelmoria::report::testsupport;

namespace {

// K-1 is in T_ADR twice: a1 stands alone, a1p belongs to project p1. The document v1 names a1p as
// its customer, so a list printed for a1 reaches A-100 only by way of the copy. The contact k3
// hangs on the same postal address as k1 but carries a PROJ_ID, which is what must keep it off the
// page.
const std::vector<std::string> Data = {
    "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '97070', 'Würzburg', 'D')",
    "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, INFO1, GESPERRT) values ('a1', 2, 'K-1', 'Müller Büromöbel', 'Stammkunde', 'N')",
    "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a2', 2, 'K-2', 'Schäfer', 'N')",
    "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
    // a copy of K-1 in a project, the customer of a document
    "insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a1p', 'p1', 2, 'K-1', 'Müller Büromöbel', 'N')",
    "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, TELEFON1, LI_ANSCHRIFT, RE_ANSCHRIFT) values ('an1', 'a1', 'Firma', 'Müller Büromöbel GmbH', 'Domstraße 1', 'o1', '0931 1', 'J', 'J')",
    "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, LI_ANSCHRIFT, RE_ANSCHRIFT) values ('an2', 'a1', 'Firma', 'Müller Lager Süd', 'Hafenweg 9', 'o1', 'J', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, E_MAIL, GESPERRT) values ('k1', 'an1', 'Frau', 'Jürgens', 'j@example.com', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k2', 'an2', 'Herr', 'Weiß', 'N')",
    "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, PROJ_ID, NAME1, GESPERRT) values ('k3', 'an1', 'p1', 'Projektkontakt', 'N')",
    "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV, DATUM) values ('v1', 'p1', 'a1p', -1, 'A-100', 'Empfang', 'N', '2026-12-01')",
};

// Plays the part of a program that has an address list open: caller_ is its transaction, main_ its
// query, and Form opens the output dialog on both.
class CustomReportFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    Exec(tenant_, Data);
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    // The reports are installed and committed in a transaction of their own. caller_ starts only
    // after that commit, so it sees them whatever its isolation level.
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    t.Commit();
    caller_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    caller_->Start();
    main_ = std::make_unique<report::TQueryPipeline>(
        "Adressen", "select ID, ADRESSNUMMER, MATCHCODE from T_ADR where PROJ_ID is null order by ADRESSNUMMER");
    // The query reads through caller_, so the transaction is set before Open. First puts it on
    // K-1, the lowest ADRESSNUMMER; the project's copy is shut out by PROJ_ID is null.
    main_->SetTransaction(caller_.get());
    main_->Open();
    main_->First();
  }
  void TearDown() override {
    // The reverse of SetUp: main_ was handed caller_, and caller_ was built on the database inside
    // dm_, so each one goes before the thing it points to.
    main_.reset();
    caller_.reset();
    dm_.reset();
  }
  // With a null t the dialog runs without the caller's transaction. The dialog is given answers_,
  // so a test sets the text to be entered there beforehand instead of typing it into a window.
  std::unique_ptr<TFormReportAdressen> Form(db::TTransaction* t) {
    auto f = std::make_unique<TFormReportAdressen>(*dm_, nullptr, &answers_);
    f->Execute(main_.get(), reports::AdressenOwnerNumber, t, 0);
    return f;
  }
  void ChooseFile(TCustomReportForm& f, int format, const std::string& path) {
    // Device 3 is output to a file. The format ids seen in these tests are 0 for .rtf, 2 for .pdf,
    // 3 for .htm and 4 for .txt, and the path passed in should end to match.
    f.RadioGroupGeraeteClick(3);
    f.Edit1->setText(QString::fromStdString(path));
    f.RadioGroupFormate->button(format)->setChecked(true);
    // setChecked moves the button but does not emit the click signals of the group, so the handler
    // is called by hand.
    f.RadioGroupFormateClick(format);
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
  std::unique_ptr<db::TTransaction> caller_;
  std::unique_ptr<report::TQueryPipeline> main_;
  TStoreAnswers answers_;
};

TEST_F(CustomReportFormTest, AddressListPrintsPostalAddressesContactsAndDocuments) {
  // The test reads the finished PDF back as text, which needs the external tool.
  if (!rt::HavePdfToText()) KELMORIA_SKIP_MISSING("pdftotext (poppler-utils)");
  auto f = Form(caller_.get());
  ASSERT_EQ(f->wwDBGrid1->count(), 1);
  EXPECT_EQ(f->windowTitle().toStdString(), "Drucken");
  auto file = (kelmoria::testing::TempDir() / "adressen.pdf").string();
  ChooseFile(*f, 2, file);
  EXPECT_EQ(f->FReport->DeviceType, "Adobe Acrobat Document");
  f->BitBtn1Click();
  ASSERT_EQ(f->LastError, "");
  EXPECT_EQ(f->result(), QDialog::Accepted);
  auto pages = rt::PdfPages(file);
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  // The order shows the nesting: the address, its first postal address with that one's contact,
  // the second with its own, then the documents. The town is looked up through LAND_PLZ_ORT, and
  // the stored 2026-12-01 appears in German form.
  EXPECT_TRUE(rt::InOrder(p, {"Adressliste", "K-1", "Müller Büromöbel", "Stammkunde", "Müller Büromöbel GmbH", "Domstraße 1",
                              "97070 Würzburg", "Frau", "Jürgens", "Müller Lager Süd", "Herr", "Weiß", "Angebot", "A-100",
                              "01.12.2026", "Empfang", "Seite 1 von 1"}))
      << p;
  EXPECT_EQ(p.find("Projektkontakt"), std::string::npos) << "contacts of a project are left out";
  EXPECT_EQ(p.find("K-2"), std::string::npos) << "the maker's report prints the current address only";
  // the customer's stock, which the maker's report leaves out, under the captions templates name
  EXPECT_EQ(f->ppDBPipelineLager.FieldNames(),
            (std::vector<std::string>{"Artikelnummer", "Matchcode", "zu bestellende Menge", "bestellte Menge",
                                      "gelieferte Menge", "zu liefernde Menge", "Lagermenge (Kundenlager)"}));
  // The form is destroyed first, so the check covers what closing it does to a transaction it was
  // lent.
  f.reset();
  EXPECT_TRUE(caller_->Active()) << "the caller's transaction stays";
}

TEST_F(CustomReportFormTest, SettingsAreRememberedPerReport) {
  {
    // This form is gone before the next one opens, so the second can know the format and the file
    // only from what was stored.
    auto f = Form(nullptr);
    EXPECT_EQ(f->RadioGroupFormate->checkedId(), 0);
    EXPECT_EQ(f->Edit1->text(), "");
    // the file proposed is named after the report and the day, not "Ausgabe"
    const QString heute = QDate::currentDate().toString(Qt::ISODate);
    // No path is stored yet, so choosing file output fills in a proposal. Changing the format
    // afterwards swaps its ending and keeps the rest.
    f->RadioGroupGeraeteClick(3);
    EXPECT_TRUE(f->Edit1->text().endsWith("/Adressliste " + heute + ".rtf")) << f->Edit1->text().toStdString();
    f->RadioGroupFormate->button(2)->setChecked(true);
    f->RadioGroupFormateClick(2);
    EXPECT_TRUE(f->Edit1->text().endsWith("/Adressliste " + heute + ".pdf"));
    EXPECT_EQ(f->FReport->DeviceType, "Adobe Acrobat Document");
    // An explicit path replaces the proposal. The output that follows is what stores path and
    // format for the next form.
    ChooseFile(*f, 3, (kelmoria::testing::TempDir() / "liste.htm").string());
    f->BitBtn1Click();
    ASSERT_EQ(f->LastError, "");
    EXPECT_TRUE(std::filesystem::exists(kelmoria::testing::TempDir() / "liste.htm"));
  }
  auto f = Form(nullptr);
  EXPECT_EQ(f->RadioGroupFormate->checkedId(), 3);
  EXPECT_EQ(f->Edit1->text().toStdString(), (kelmoria::testing::TempDir() / "liste.htm").string());

  // a copy has settings of its own
  answers_.Input = "Meine Adressliste";
  // The copy takes its name from answers_.Input and joins the list as its second entry.
  f->FReport->A_KopierenExecute();
  ASSERT_EQ(f->wwDBGrid1->count(), 2);
  // Selecting a report loads that report's settings into the controls: the copy starts with the
  // defaults, and going back to entry 0 brings format 3 again.
  f->FReport->SelectReport(1);
  EXPECT_EQ(f->FReport->CurrentReport()->REP_NAME, "Meine Adressliste");
  EXPECT_EQ(f->RadioGroupFormate->checkedId(), 0);
  EXPECT_EQ(f->Edit1->text(), "");
  f->FReport->SelectReport(0);
  EXPECT_EQ(f->RadioGroupFormate->checkedId(), 3);

  // a name proposed on an earlier day comes back with today's date, in the folder used; a chosen name stays
  const std::string ordner = kelmoria::testing::TempDir().string();
  const std::string heute = QDate::currentDate().toString(Qt::ISODate).toStdString();
  // Only a name made of report name and date counts as a proposal. "Adressliste Entwurf.pdf"
  // starts the same way but has no date, so it is kept; the dated one changes its day and keeps
  // folder and ending.
  struct {
    std::string gespeichert, vorgeschlagen;
  } cases[] = {
      {ordner + "/Adressliste 2025-03-01.pdf", ordner + "/Adressliste " + heute + ".pdf"},
      {ordner + "/Adressliste Entwurf.pdf", ordner + "/Adressliste Entwurf.pdf"},
      {ordner + "/liste.htm", ordner + "/liste.htm"},
  };
  for (const auto& c : cases) {
    // The setting is written directly and loaded again, which tests the renewal of the name
    // without an output for each case.
    f->WriteReportSetting("Filename", c.gespeichert);
    f->LoadUserSettings();
    EXPECT_EQ(f->Edit1->text().toStdString(), c.vorgeschlagen) << c.gespeichert;
  }
}

// A file is never written over without asking: "Nein" writes nothing and
// keeps the window; "Ja" writes; the output ends with a message naming it.
TEST_F(CustomReportFormTest, AnExistingFileIsWrittenOverOnlyAfterAsking) {
  const auto file = kelmoria::testing::TempDir() / "vorhanden.htm";
  {
    std::ofstream out(file);
    out << "alt";
  }
  // "Nein" has to come first: it relies on the old three bytes, which the "Ja" round replaces.
  for (const bool ja : {false, true}) {
    SCOPED_TRACE(ja ? "Ja" : "Nein");
    auto f = Form(nullptr);
    QStringList gefragt, gemeldet;
    // Question and message are caught by callbacks, so no modal box opens and waits for a user.
    f->AskUeberschreiben = [&](const QString& t) {
      gefragt << t;
      return ja;
    };
    f->Info = [&](const QString& t) { gemeldet << t; };
    ChooseFile(*f, 3, file.string());
    f->BitBtn1Click();
    ASSERT_EQ(gefragt.size(), 1);
    EXPECT_TRUE(gefragt[0].contains(QString::fromStdString(file.string())));
    // The file starts out as the three bytes of "alt", so a size above 3 means that a report was
    // written.
    EXPECT_EQ(std::filesystem::file_size(file) > 3, ja);
    // A refused output does not close the dialog, so its result stays at the initial 0.
    EXPECT_EQ(f->result(), ja ? int(QDialog::Accepted) : 0);
    ASSERT_EQ(gemeldet.size(), ja ? 1 : 0);
    if (ja)
      EXPECT_EQ(gemeldet[0].toStdString(), "Der Report wurde in der Datei \"" + file.string() + "\" gespeichert.");
  }
}

TEST_F(CustomReportFormTest, FailedOutputKeepsTheWindowAndTheSettings) {
  auto f = Form(nullptr);
  // "datei" is a plain file but is used as a folder in the path below. Creating a file beneath it
  // fails whatever rights the user has.
  kelmoria::testing::WriteFile(kelmoria::testing::TempDir() / "datei", "x");
  ChooseFile(*f, 4, (kelmoria::testing::TempDir() / "datei" / "liste.txt").string());
  f->BitBtn1Click();
  EXPECT_NE(f->LastError.find("kann nicht geschrieben werden"), std::string::npos) << f->LastError;
  EXPECT_NE(f->result(), QDialog::Accepted);
  // Format 4 was chosen in the dialog, so a 0 here shows that the failed output stored nothing.
  EXPECT_EQ(f->ReadReportSettingInteger("Filetyp"), 0) << "settings are saved only after an output";
  EXPECT_EQ(f->ReadReportSetting("Filename"), "");
}

}  // namespace

namespace kelmoria {
namespace {

// The store's Yes / No / Abort question (a layout changed in the designer):
// its abort reads "Abbrechen" ("Cancel" in English, never "Abort") and
// closing the box is the abort, never the No that discards.
TEST(ReportWindowsTest, TheYesNoAbortQuestionCancelsAsTheSalesBoxesDo) {
  struct {
    bool schliessen;
    TConfirmAnswer erwartet;
  } cases[] = {{true, TConfirmAnswer::Abort}, {false, TConfirmAnswer::Abort}};
  for (const auto& c : cases) {
    QString text;
    // ConfirmYesNoAbort blocks in the event loop of its box. The timer is set before the call and
    // fires inside that loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      // The caption is copied while the box is still open and compared after the call has
      // returned.
      text = box->button(QMessageBox::Abort)->text();
      if (c.schliessen)
        box->close();
      else
        box->button(QMessageBox::Abort)->click();
    });
    TReportWindows windows(nullptr);
    EXPECT_EQ(windows.ConfirmYesNoAbort("Änderungen speichern?"), c.erwartet) << c.schliessen;
    EXPECT_EQ(text, QStringLiteral("Abbrechen"));
  }
}

}  // namespace
}  // namespace kelmoria
