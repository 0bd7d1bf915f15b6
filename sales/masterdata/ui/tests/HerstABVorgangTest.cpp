// The confirmations dialog on a real tenant: caption without keys, adding
// with the edit dialog, the same file for a second document, the size
// message, removing, and opening a stored file only from a private,
// uniquely named temporary file through the desktop hand-over.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <fstream>

#include "MasterdataTestSupport.h"
#include "TestEnvironment.h"
#include "UnitAdressSuche.h"
#include "UnitFormHerstABVorgang.h"

using namespace kelmoria;

namespace {

// The tests run the confirmations dialog against a project with two documents, so one stored file
// can be linked to both. Dialog builds the window with every outward step replaced: choosing a
// file, questions, the edit dialog and the desktop. What these steps were given lands in said_,
// edited_ and opened_, which all dialogs of a test share, so a test resets edited_ before it
// checks that no edit dialog came. The database counts then tell a stored file from a mere link to
// it.
class HerstABVorgangTest : public testsupport::MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    testsupport::Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', 1, "
                   "'A-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v2', 'p1', 1, "
                   "'A-2', 'N')"});
  }
  // A dialog whose questions are answered here.
  std::unique_ptr<TFormHerstABVorgang> Dialog(const std::string& vorgang, const std::string& file) {
    auto f = std::make_unique<TFormHerstABVorgang>(*dm_);
    f->AskOpenFile = [file] { return QString::fromStdString(file); };
    // Every question is answered with yes and only the last text is kept, so a test reads said_
    // straight after the action.
    f->Ask = [this](const QString& text, TMsgDlgType, TMsgDlgButtons) {
      said_ = text.toStdString();
      return int(mrYes);
    };
    // Stands in for the modal run: it fills both required fields and presses OK, and its result
    // tells the dialog whether to go on with the adding.
    f->RunEdit = [this](TFormHerstABVorgangEdit& edit) {
      edited_ = true;
      edit.EditABNummer->setText("AB-4711");
      edit.FrameAdressSuche1->Locate("lief");
      edit.BitBtn1Click();
      return edit.result() == QDialog::Accepted;
    };
    f->OpenUrl = [this](const QUrl& url) {
      opened_ = url;
      return true;
    };
    // An empty document id leaves the project out as well, which gives the window that belongs to
    // no document.
    f->SetVorgangOrBL(vorgang.empty() ? "" : "p1", vorgang, "A-1", "");
    return f;
  }
  // The name is part of the content, so two files of different names differ in their bytes even at
  // equal size. That matters because a file with known content is linked instead of stored again.
  std::string File(const std::string& name, std::uintmax_t size) {
    const auto path = kelmoria::testing::TempDir() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "%PDF " << name;
    // The stream above is a temporary and is closed at the end of its statement, so the text is on
    // disk before the size is set. Growing fills up with zero bytes, which spares writing 20
    // million of them.
    std::filesystem::resize_file(path, size);
    return path.string();
  }
  std::string said_;
  bool edited_ = false;
  QUrl opened_;
};

TEST_F(HerstABVorgangTest, AddSecondDocumentRemoveAndOpen) {
  auto none = Dialog("", "");
  EXPECT_EQ(none->windowTitle(), QStringLiteral("Hersteller ABs")) << "a window without its document still says what it is";
  EXPECT_EQ(none->wwDBGrid1->rowCount(), 0);

  const std::string file = File("bestaetigung.pdf", 1000);
  auto f = Dialog("v1", file);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Hersteller ABs zum Vorgang A-1"));
  f->A_AddHerstABExecute();
  EXPECT_TRUE(edited_);
  ASSERT_EQ(f->wwDBGrid1->rowCount(), 1);
  EXPECT_EQ(f->wwDBGrid1->item(0, 0)->text(), QStringLiteral("LIEF"));
  EXPECT_EQ(f->wwDBGrid1->item(0, 1)->text(), QStringLiteral("AB-4711"));
  EXPECT_EQ(f->wwDBGrid1->item(0, 3)->text(), QStringLiteral("bestaetigung.pdf"));

  // the same content for a second document: asked, then only linked
  auto g = Dialog("v2", file);
  edited_ = false;
  g->A_AddHerstABExecute();
  EXPECT_NE(said_.find("bereits einem anderen Vorgang"), std::string::npos) << said_;
  EXPECT_FALSE(edited_);
  EXPECT_EQ(g->wwDBGrid1->rowCount(), 1);
  // One stored file and two links: the second document shares the row of the first.
  EXPECT_EQ(Q("select count(*) from T_HERST_AB"), "1");
  EXPECT_EQ(Q("select count(*) from T_HERST_AB_VORGANG"), "2");

  // opening: a new private folder, the stored name made safe, the bytes
  testsupport::Exec(tenant_, {"update T_HERST_AB set DATEINAME = '../../nicht hier.pdf'"});
  // The name was changed behind the dialog's back, so the document is set again to load the new
  // one before the row is opened.
  g->SetVorgangOrBL("p1", "v2", "A-2", "");
  g->wwDBGrid1->setCurrentCell(0, 0);
  g->A_OpenExecute();
  ASSERT_TRUE(opened_.isLocalFile());
  const std::filesystem::path path = opened_.toLocalFile().toStdString();
  // Each slash of the stored name becomes %47, so "../../nicht hier.pdf" turns into one file name
  // and cannot lead out of its folder.
  EXPECT_EQ(path.filename().string(), "..%47..%47nicht hier.pdf");
  // Two steps up from the file is the temporary directory, so one folder of its own lies between.
  // Appending "" adds the closing separator, without which the two paths would compare as
  // different.
  EXPECT_EQ(path.parent_path().parent_path() / "", std::filesystem::path(TqvoConfig::GetTempDir()));
  EXPECT_EQ(std::filesystem::file_size(path), 1000u);
  const QUrl first = opened_;
  g->A_OpenExecute();
  EXPECT_NE(opened_, first) << "every opening writes a file of its own";

  // removing from both documents: the last one deletes it
  g->A_RemoveHerstABExecute();
  EXPECT_EQ(g->wwDBGrid1->rowCount(), 0);
  EXPECT_EQ(Q("select count(*) from T_HERST_AB"), "1");
  // The other dialog changed the links, so this one reads its list again and needs a current row
  // before it can remove. Its link is the last, and the stored file goes with it.
  f->Refresh();
  f->wwDBGrid1->setCurrentCell(0, 0);
  f->A_RemoveHerstABExecute();
  EXPECT_EQ(Q("select count(*) from T_HERST_AB"), "0");
}

// The limit counts decimal megabytes: 20,000,000 bytes pass and 20,000,001 do not, though 20 times
// 1,048,576 would allow 20,971,520. The refusal comes before the edit dialog, so edited_ stays
// false and the row count stays at one.
TEST_F(HerstABVorgangTest, TwentyMillionBytesAreAcceptedOneMoreIsRefused) {
  const std::string exact = File("genau.pdf", kHerstABMaxBytes);
  auto f = Dialog("v1", exact);
  f->A_AddHerstABExecute();
  EXPECT_TRUE(edited_);
  EXPECT_EQ(Q("select octet_length(DATEI) from T_HERST_AB"), "20000000");

  const std::string more = File("zu gross.pdf", kHerstABMaxBytes + 1);
  auto g = Dialog("v1", more);
  edited_ = false;
  g->A_AddHerstABExecute();
  EXPECT_EQ(said_, "Datei zu groß. Max. erlaubt sind 20 MB.");
  EXPECT_FALSE(edited_);
  EXPECT_EQ(Q("select count(*) from T_HERST_AB"), "1");
}

TEST_F(HerstABVorgangTest, EditDialogNeedsNumberAndManufacturer) {
  TFormHerstABVorgangEdit edit(*dm_);
  EXPECT_EQ(edit.windowTitle(), QStringLiteral("Hersteller AB hinzufügen"));
  edit.SetFile("/irgendwo/ab.pdf");
  EXPECT_EQ(edit.EditDateiname->text(), QStringLiteral("ab.pdf"));
  EXPECT_FALSE(edit.EditDateiname->isEnabled());
  // The first case has blanks for a number, which count as empty. A null Error marks the case that
  // must be accepted.
  struct {
    const char* Nummer;
    const char* Hersteller;
    const char* Error;
  } cases[] = {{"  ", "lief", "Feld AB-Nummer: muss einen Wert haben!"},
               {"AB-1", "", "Feld Hersteller: muss einen Wert haben!"},
               {"AB-1", "lief", nullptr}};
  for (const auto& c : cases) {
    edit.setResult(0);
    edit.EditABNummer->setText(c.Nummer);
    // The search frame keeps what was located last, so the case without a manufacturer has to
    // clear it.
    if (*c.Hersteller)
      edit.FrameAdressSuche1->Locate(c.Hersteller);
    else
      edit.FrameAdressSuche1->Clear();
    if (c.Error) {
      try {
        edit.BitBtn1Click();
        // Reached only when the click did not throw. The exception leaves the handler before the
        // dialog is accepted, which the result check below confirms.
        ADD_FAILURE() << c.Error;
      } catch (const ERequiredFieldEmpty& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
      EXPECT_NE(edit.result(), QDialog::Accepted);
    } else {
      edit.BitBtn1Click();
      EXPECT_EQ(edit.result(), QDialog::Accepted);
      EXPECT_EQ(edit.GetHerstellerKey(), "lief");
    }
  }
}

}  // namespace
