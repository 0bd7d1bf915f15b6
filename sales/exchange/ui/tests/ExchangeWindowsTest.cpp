// The exchange in the sales program: the slots the registration fills,
// the export through the file dialog, and the import's project choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ExchangeTestSupport.h"
#include "ExchangeWindows.h"
#include "SalesExchangeSlots.h"

namespace kelmoria {
namespace {

// Does not register the exchange by itself: the tests that need the slots call
// RegisterExchangeWindows, while the project choice works on the dialogs object directly.
class ExchangeWindowsTest : public testsupport::ExchangeDbTest {
 protected:
  void SetUp() override {
    ExchangeDbTest::SetUp();
    DMMain = dm_.get();
  }
  // DMMain and the slots are global, so they are emptied here, before the base class takes down
  // the module, and do not reach the next test.
  void TearDown() override {
    DMMain = nullptr;
    SalesExchangeSlots() = {};
    VorgangTabellenImport() = {};
    SharedSlots().Export = nullptr;
    ExchangeDbTest::TearDown();
  }
};

TEST_F(ExchangeWindowsTest, RegistrationOffersTheImportAndTheLineTransfer) {
  RegisterExchangeWindows();
  EXPECT_TRUE(SalesExchangeSlots().VorgangExportieren);
  EXPECT_TRUE(VorgangTabellenImport().Vollstaendig());
  EXPECT_TRUE(SalesExchangeSlots().VorgangImportieren);
  ASSERT_TRUE(SharedSlots().Export);
  // The slot is a factory: being filled is not enough, a call must also deliver an object.
  EXPECT_NE(SharedSlots().Export(), nullptr);
}

// A name without an extension gets ".qvos" and is compressed; "angebot.XML" keeps its name and
// stays plain, whatever the case of the extension.
TEST_F(ExchangeWindowsTest, ExportAsksForTheFileAndWritesTheChosenForm) {
  RegisterExchangeWindows();
  struct Case {
    const char* name;
    bool compressed;
  } cases[] = {{"angebot", true}, {"angebot.XML", false}};
  for (const Case& c : cases) {
    const std::string path = File(c.name);
    QString proposed;
    // Queued before the export call, because that call blocks in the file dialog; the timer then
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dlg);
      proposed = dlg->selectedFiles().value(0);
      dlg->selectFile(QString::fromStdString(path));
      // Called by name because accept is protected in QFileDialog.
      QMetaObject::invokeMethod(dlg, "accept");
    });
    SalesExchangeSlots().VorgangExportieren(TUID("v1"), "");
    EXPECT_TRUE(proposed.endsWith("v1.qvos")) << proposed.toStdString();
    const std::string written = kelmoria::testing::ReadFile(c.compressed ? path + ".qvos" : path);
    // "BZh1" is the start of a bzip2 stream with the smallest block size.
    EXPECT_EQ(written.rfind("BZh1", 0) == 0, c.compressed) << c.name;
  }
  EXPECT_TRUE(ExchangeDateiKomprimiert("a.qvos"));
  EXPECT_FALSE(ExchangeDateiKomprimiert("a.Xml"));
}

TEST_F(ExchangeWindowsTest, ProjectChoiceListsTheTenantsProjects) {
  testsupport::Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, ARCHIV) values ('p2', 'P-2', "
                              "'ZWEI', 'Neubau', 'N')"});
  TQtVorgangExportDialogs dialogs(nullptr, &dm_->IBDatabase1);
  for (bool ok : {true, false}) {
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dlg);
      auto* list = dlg->findChild<QListWidget*>("ListProjekte");
      ASSERT_TRUE(list);
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
      // The second project is selected in both rounds, so Cancel has to return nothing in spite of
      // a selected row.
      list->setCurrentRow(1);
      auto* box = dlg->findChild<QDialogButtonBox*>();
      box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    const auto chosen = dialogs.ProjektAuswahl();
    // The text is number, match code and title; the first project shows no title, which leaves the
    // blank at its end.
    EXPECT_EQ(shown, (QStringList{"P-1 - PROJ ", "P-2 - ZWEI Neubau"}));
    EXPECT_EQ(chosen, ok ? std::optional<TUID>(TUID("p2")) : std::nullopt);
  }
}

}  // namespace
}  // namespace kelmoria
