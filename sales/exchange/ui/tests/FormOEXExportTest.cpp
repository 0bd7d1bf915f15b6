// The dialog "el. Bestellung (OEX)" built for real on a tenant: what it
// shows for a document and a purchase order, the file output with its
// summary, and the slots its registration fills.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

#include "ExchangeTestSupport.h"
#include "SharedSlots.h"
#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "UnitFormOEXExport.h"

namespace kelmoria {
namespace {

using namespace kelmoria::testsupport;

// Closes every message box that opens while it lives and keeps its text.
class TBoxCloser {
 public:
  TBoxCloser() {
    // A modal box blocks the test in its own event loop, but timers still run there, so this poll
    // every 10 ms finds and closes it from inside.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Texts.push_back(box->text().toStdString());
        // Answers Ok whatever buttons the box has, so this suits messages rather than yes/no
        // questions.
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  // In the order of opening; the tests also check the count, so that an unexpected extra box is
  // noticed.
  std::vector<std::string> Texts;

 private:
  // The connection belongs to the timer, so the watching ends with this object.
  QTimer timer_;
};

class FormOEXExportTest : public testsupport::ExchangeDbTest {
 protected:
  // The rows are changed first, then the transaction is started that the dialogs of a test share.
  void SetUp() override {
    ExchangeDbTest::SetUp();
    Exec(tenant_, {"update T_ART set COMQVO_HERST_ID='ACME' where ID in ('art-l1', 'art-l2')",
                   "update T_ADR_ANSCHRIFTEN set E_MAIL1='order@acme.example' where ID='an-lief'",
                   "update T_ADR set ADR_FOS_ID=null where ID='lief2'"});
    t_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1, db::TTransactionParams{db::TIsolation::ReadCommitted});
    t_->Start();
  }
  // The transaction refers to the database of the base class's module and has to go before that is
  // torn down.
  void TearDown() override {
    t_.reset();
    ExchangeDbTest::TearDown();
  }
  std::unique_ptr<db::TTransaction> t_;
};

// Sets up the form by hand as ShowOEXExport does, since that function would block in exec and
// leave no chance to look at the controls.
TEST_F(FormOEXExportTest, DocumentShowsItsAddressesAndWritesFilesIntoTheFolder) {
  TFormOEXExport form(*dm_, *t_);
  form.LabelMail->hide();
  form.ComboBoxEMail->hide();
  form.Daten().VorgangID = "v1";
  form.EditBestellnummer->setText("B-9");
  form.Laden();
  EXPECT_NE(form.MemoAuftraggeber->toPlainText().indexOf("Wir GmbH"), -1);
  EXPECT_NE(form.MemoLieferanschrift->toPlainText().indexOf("Kunde KG"), -1);
  EXPECT_EQ(form.MemoVortext->toPlainText().toStdString(), "Sehr geehrte Damen und Herren, Preise in €");
  EXPECT_EQ(form.DateWunschtermin->date(), QDate(2025, 3, 5));
  EXPECT_EQ(form.ComboBoxKontakteAuftraggeber->currentText().toStdString(), "Frau Anna");
  // "E-Mail" is the first choice; "Datei" shows the folder
  EXPECT_TRUE(form.RadioMail->isChecked());
  // The panel checks below need this: isVisible is true only when the parent window is shown as
  // well.
  form.show();
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    QApplication::processEvents();
    form.grab().save(QString::fromUtf8(dir) + "/oex-bestellung.png");
  }
  EXPECT_TRUE(form.PanelMail->isVisible());
  form.RadioDatei->setChecked(true);
  EXPECT_TRUE(form.PanelFile->isVisible());
  EXPECT_FALSE(form.PanelMail->isVisible());
  form.EditDir->setText(QString::fromStdString(File("")));
  // an edited pre-text changes nothing; "ohne" writes no requested date
  form.MemoVortext->setPlainText("anders");
  // The same date as the dialog's "ohne", so Datum passes a default TDateTime and the written
  // order must not contain the CRD date entry checked below.
  form.DateWunschtermin->setDate(QDate(1899, 12, 30));
  // Has to exist before accept, which blocks in the summary box until someone closes it.
  TBoxCloser boxes;
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  // Searching backwards from position 0 finds a match only at the very start, so this tests the
  // beginning and leaves the rest of the summary open.
  EXPECT_EQ(boxes.Texts[0].rfind("Bestellung B-9 an Lieferant (Datei: " + File(""), 0), 0u) << boxes.Texts[0];
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    ++files;
    const std::string text = testing::ReadFile(e.path());
    EXPECT_NE(text.find("Sehr geehrte Damen und Herren"), std::string::npos);
    EXPECT_EQ(text.find("vDateTimeType>CRD"), std::string::npos);
  }
  EXPECT_EQ(files, 1);
}

// The export throws, accept shows the text and returns before the base class is reached, so the
// result keeps its starting value and a second try stays possible.
TEST_F(FormOEXExportTest, AFolderThatCannotBeWrittenKeepsTheDialogOpen) {
  TFormOEXExport form(*dm_, *t_);
  form.Daten().VorgangID = "v1";
  form.Laden();
  form.RadioDatei->setChecked(true);
  form.EditDir->setText(QString::fromStdString(File("fehlt/nirgends")));
  TBoxCloser boxes;
  form.accept();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("kann nicht geschrieben werden"), std::string::npos) << boxes.Texts[0];
}

TEST_F(FormOEXExportTest, RegistrationFillsTheTwoSlots) {
  // Emptied first, so that filled slots can only come from the registration, and emptied again at
  // the end because they are global.
  SharedSlots().ShowOEXExport = nullptr;
  SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail = nullptr;
  RegisterOEXExport();
  EXPECT_TRUE(SharedSlots().ShowOEXExport);
  EXPECT_TRUE(SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail);
  SharedSlots().ShowOEXExport = nullptr;
  SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail = nullptr;
}

}  // namespace
}  // namespace kelmoria
