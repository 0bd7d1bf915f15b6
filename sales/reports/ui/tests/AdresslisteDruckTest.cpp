// Printing from the address list window: the list's print action finds the
// maker's address list under the list's own owner name, on a fresh tenant
// and on one whose report was filed under an older owner name, and writes
// the chosen address to a PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include "MasterdataTestSupport.h"
#include "MissingDependency.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"
#include "UnitDMAdr.h"
#include "UnitDMReport.h"
#include "UnitFrameAdressliste.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitReportAdressen.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
namespace rt = kelmoria::report::testsupport;

namespace {

class AdresslisteDruckTest : public testsupport::MasterdataDbTest {
 protected:
  void Install(const std::function<void(db::TTransaction&)>& work) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    work(t);
    t.Commit();
  }
};

TEST_F(AdresslisteDruckTest, ThePrintActionWritesTheChosenAddressToPdf) {
  if (!rt::HavePdfToText()) KELMORIA_SKIP_MISSING("pdftotext (poppler-utils)");
  struct Case {
    const char* what;
    std::function<void(db::TTransaction&)> before;  // the tenant's state before the program's install at connect
  } cases[] = {
      {"fresh tenant", [](db::TTransaction&) {}},
      {"report filed under the data module's name by an earlier build",
       [](db::TTransaction& t) {
         const auto& r = reports::StandardReports().front();
         InstallMakerReport(t, r.Key, "TDMAdressen", r.OwnerNumber, r.OwnerName, r.Vorgangsart, r.Name, r.Layout);
       }},
  };
  RegisterAdrDrucken();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dm_.reset();
    tenant_ = testsupport::NewTenant("druck-" + std::to_string(n));
    testsupport::Exec(tenant_,
                      {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '89073', 'Ulm', 'D')",
                       "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k1', 2, 'K-7', "
                       "'BÜROHAUS', 'N')",
                       "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                       "LI_ANSCHRIFT) values ('an1', 'k1', 'Firma', 'Bürohaus Weiß KG', 'Münsterplatz 3', 'o1', 'J', 'J')"});
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    Install(c.before);
    Install([](db::TTransaction& t) { InstallMissingStandardReports(t); });

    TFrameAdressListe frame(*dm_);
    frame.resize(1200, 600);
    frame.show();
    frame.SetListModus(true, false, false);
    ASSERT_GT(frame.wwDBGrid1->model()->rowCount(), 0);

    const std::string file = (kelmoria::testing::TempDir() / ("adressliste-" + std::to_string(n++) + ".pdf")).string();
    int listed = -1;
    bool opened = false;
    std::vector<std::string> messages;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages.push_back(box->text().toStdString());
        box->close();
        return;
      }
      auto* form = qobject_cast<TFormReportAdressen*>(QApplication::activeModalWidget());
      if (!form || opened) return;
      opened = true;
      listed = form->wwDBGrid1->count();
      form->RadioGroupGeraete->button(3)->click();  // "Datei"
      form->Edit1->setText(QString::fromStdString(file));
      form->RadioGroupFormate->button(2)->click();  // PDF
      // clicked from the loop, so that this poll answers a message box meanwhile
      QTimer::singleShot(0, form, [form] {
        form->BitBtn1->click();
        if (form->isVisible()) form->reject();
      });
    });
    poll.start(10);
    frame.A_Output->trigger();
    poll.stop();

    ASSERT_TRUE(opened);
    EXPECT_EQ(listed, 1);
    // no error: only the closing message, which names the file written
    ASSERT_EQ(messages.size(), 1u) << messages.front();
    EXPECT_EQ(messages[0], "Der Report wurde in der Datei \"" + file + "\" gespeichert.");
    const auto pages = rt::PdfPages(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(rt::InOrder(pages[0], {"Adressliste", "K-7", "Bürohaus Weiß KG", "Münsterplatz 3", "89073 Ulm"}))
        << pages[0];
  }
  SalesMasterdataSlots().AdrDruck = nullptr;
}

}  // namespace
