/*
 * Tests the required-field check, the message boxes, the progress window and the info window. A
 * message box blocks its caller in a nested event loop, so those tests queue a zero-delay timer
 * before the call; its lambda runs inside that loop, finds the box as the active modal widget and
 * answers it. The result and the values noted by the lambda are checked after the call has
 * returned.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <stdexcept>

#include "ShellTestHelpers.h"
#include "TestEnvironment.h"
#include "UnitDialogHelpers.h"
#include "UnitFormProgress.h"
#include "UnitInfoDlg.h"

namespace kelmoria {
namespace {

// Blanks and tabs alone count as empty, while "0" and text with surrounding blanks are values. The
// exception is caught by hand because its message, which names the field, is checked too.
TEST(DialogHelpersTest, CheckRequiredEdit) {
  struct {
    const char* Text;
    bool Raises;
  } cases[] = {{"", true}, {"   ", true}, {"\t ", true}, {"0", false}, {" x ", false}};
  for (const auto& c : cases) {
    QLineEdit edit(QString::fromUtf8(c.Text));
    if (c.Raises) {
      try {
        CheckRequiredEdit(&edit, "Name");
        ADD_FAILURE() << "no exception for '" << c.Text << "'";
      } catch (const ERequiredFieldEmpty& e) {
        EXPECT_STREQ(e.what(), "Feld Name muss einen Wert haben!");
      }
    } else {
      EXPECT_NO_THROW(CheckRequiredEdit(&edit, "Name")) << c.Text;
    }
  }
}

// The box state goes in and out through the same variable, separately from the button pressed.
TEST(DialogHelpersTest, MessageDlgWithCheckBoxGivesResultAndBoxState) {
  struct {
    bool Initially;
    bool Toggle;
    const char* Answer;  // button text or "close"
    int Result;
  } cases[] = {
      {false, true, "yes", mrYes},
      {true, false, "no", mrNo},
      {true, true, "close", mrNo},  // window's close button counts as No here
  };
  for (const auto& c : cases) {
    bool checked = c.Initially;
    // Must be queued before the call below, which returns only when the box is closed.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      ASSERT_TRUE(box->checkBox());
      EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Nicht mehr fragen"));
      if (c.Toggle) box->checkBox()->toggle();
      if (std::string(c.Answer) == "yes")
        box->button(QMessageBox::Yes)->click();
      else if (std::string(c.Answer) == "no")
        box->button(QMessageBox::No)->click();
      else
        box->close();
    });
    const int result = MessageDlgWithCheckBox(QStringLiteral("Weiter?"), QStringLiteral("Nicht mehr fragen"),
                                              TMsgDlgType::mtConfirmation, checked, mbYes | mbNo);
    EXPECT_EQ(result, c.Result) << c.Answer;
    // The state flips exactly when the box was toggled. The third case starts true, is toggled and
    // then closed, and still has to report false.
    EXPECT_EQ(checked, c.Initially != c.Toggle) << c.Answer;
  }
}

// A question with Yes, No and Abort ("Möchten Sie die Änderungen
// speichern?"): closing the box is the Abort, never the No that discards,
// and the Abort button reads "Abbrechen" (in English "Cancel").
TEST(DialogHelpersTest, ClosingAYesNoAbortQuestionAborts) {
  // First through the window's close button, then through the Abort button; both must give
  // mrAbort.
  for (const bool schliessen : {true, false}) {
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      // Copied while the box is open, since the caller has no access to it afterwards.
      text = box->button(QMessageBox::Abort)->text();
      if (schliessen)
        box->close();
      else
        box->button(QMessageBox::Abort)->click();
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Speichern?"), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort), mrAbort)
        << schliessen;
    EXPECT_EQ(text, QStringLiteral("Abbrechen"));
  }
}

// The label shows finished records plus one, so five steps of five read "6 von 5", while the bar
// stops at its maximum.
TEST(ProgressTest, CountsTheRecordBeingProcessedNext) {
  kelmoria::testing::EnsureConfig();
  TFormProgress progress;
  EXPECT_EQ(progress.windowTitle(), QStringLiteral("Fortschritt"));
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("Artikel 1 von 1"));
  progress.SetMax(5);
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("Artikel 1 von 5"));
  for (int i = 0; i < 5; ++i) progress.StepIt();
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("Artikel 6 von 5"));
  EXPECT_EQ(progress.ProgressBar1->value(), progress.ProgressBar1->maximum());
  // A new maximum returns the bar to 0 but leaves the number in the label alone.
  progress.SetMax(3);  // the current number stays
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("Artikel 6 von 3"));
  EXPECT_EQ(progress.ProgressBar1->value(), 0);
}

// Feeds the window a plain text file as its program, one version source that answers and one that
// throws. The file's rows keep their dashes, the answer appears, and the exception must not leave
// the window.
TEST(InfoDlgTest, FileWithoutVersionBlockKeepsDashes) {
  kelmoria::testing::EnsureConfig();
  const auto file = kelmoria::testing::TempDir() / "ohne-version";
  kelmoria::testing::WriteFile(file, "kein Programm");
  TInfoDlg dlg(nullptr, file.string(), [] { return std::string("3.0.11"); },
               []() -> std::string { throw std::runtime_error("keine Verbindung"); });
  // Set before show, so the elements row is already hidden when the window first appears.
  dlg.SetElementeVisible(false);
  dlg.show();
  for (QLabel* l : {dlg.L_Firma, dlg.L_Produkt, dlg.L_Version, dlg.L_Datei, dlg.L_Dateiversion, dlg.L_Copyright})
    EXPECT_EQ(l->text(), QStringLiteral("-")) << l->objectName().toStdString();
  EXPECT_EQ(dlg.Label_Server->text(), QStringLiteral("3.0.11"));
  EXPECT_EQ(dlg.Label_DBVersion->text(), QString()) << "a failing read empties the row";
  EXPECT_EQ(dlg.Label_ComServer->text(), QString());
  // Accepts either way of hiding: the label itself, or a parent of it inside the dialog.
  EXPECT_TRUE(dlg.LabelElemente->isHidden() || !dlg.LabelElemente->isVisibleTo(&dlg));
  EXPECT_EQ(dlg.Label13->text().toStdString(), dlg.ServiceMail());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Info"));
}

}  // namespace
}  // namespace kelmoria
