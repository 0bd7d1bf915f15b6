/*
 * Tests the text window in three steps: its state when freshly built, a font change and typed
 * keys, and what a caller can read after exec(). Each test builds its own window without a parent,
 * so text and font do not carry over.
 */
#include <gtest/gtest.h>

#include <QFontComboBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "DlgMemoEditPopup.h"

namespace kelmoria {
namespace {

TEST(MemoEditPopUp, StartsEmptyInArial) {
  TMemoEditPopUp w(nullptr);
  EXPECT_EQ(w.windowTitle(), "Textfenster");
  EXPECT_TRUE(w.Memo->toPlainText().isEmpty());
  EXPECT_EQ(w.Memo->font().family(), "Arial");
  EXPECT_EQ(w.FontName(), "Arial");
  EXPECT_EQ(w.Panel1->height(), 23);
  EXPECT_EQ(w.JvFontComboBox1->width(), 145);
}

TEST(MemoEditPopUp, AnotherFontShowsAtOnceAndTabIsTyped) {
  TMemoEditPopUp w(nullptr);
  w.show();
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  QString other = families.front();
  // The last scalable family other than Arial wins; if there is none, the first family stays and
  // the comparison below still holds.
  for (const QString& f : families)
    if (f != "Arial" && QFontDatabase::isScalable(f)) other = f;
  w.JvFontComboBox1->setCurrentFont(QFont(other));
  EXPECT_EQ(w.Memo->font().family(), w.JvFontComboBox1->currentFont().family());
  w.Memo->setFocus();
  QTest::keyClicks(w.Memo, "a");
  QTest::keyClick(w.Memo, Qt::Key_Tab);
  QTest::keyClicks(w.Memo, "b");
  EXPECT_EQ(w.Memo->toPlainText(), "a\tb");
}

TEST(MemoEditPopUp, OKAndCancelAnswerTheCaller) {
  struct {
    const char* button;
    int result;
  } rows[] = {{"Btn_OK", QDialog::Accepted}, {"Btn_Cancel", QDialog::Rejected}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.button);
    TMemoEditPopUp w(nullptr);
    w.Memo->setPlainText("Zeile 1\nZeile 2");
    w.SetFontName("Courier");
    // Queued before exec(), which blocks: the zero timer fires once the dialog's own event loop
    // runs.
    QTimer::singleShot(0, &w, [&] { w.findChild<QPushButton*>(r.button)->click(); });
    EXPECT_EQ(w.exec(), r.result);
    // Text and font stay readable after Cancel too; only the result differs.
    EXPECT_EQ(w.Lines(), (QStringList{"Zeile 1", "Zeile 2"}));
    EXPECT_EQ(w.FontName(), "Courier");
  }
}

}  // namespace
}  // namespace kelmoria
