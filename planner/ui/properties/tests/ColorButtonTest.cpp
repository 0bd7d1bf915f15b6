/*
 * Drives a colour button with simulated clicks and keys and checks which actions change its colour
 * and which of those reach its OnChange callback. The fixture shows one button and appends its
 * colour to `changes` on each callback, so tests compare the whole history. A click opens the
 * drop-down form, where a square, Escape or the button for other colours decides the result. Tests
 * that reach the colour dialog first replace the form's RunDialog hook, so no dialog waits for a
 * user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "MyJvColorButton.h"

namespace kelmoria {
namespace {

struct ColorButton : ::testing::Test {
  TMyJvColorButton button{nullptr};
  std::vector<TColor> changes;
  void SetUp() override {
    button.OnChange = [this](TMyJvColorButton& b) { changes.push_back(b.Color()); };
    button.show();
  }
};

TEST_F(ColorButton, OnChangeFiresOnlyWhenTheSetterChangesTheColour) {
  // Each step lists the history expected so far. Setting 0 first adds nothing because the button
  // starts at 0, and repeating 0x0000FF adds no second entry.
  struct {
    TColor set;
    std::vector<TColor> after;
  } steps[] = {{0, {}}, {0x0000FF, {0x0000FF}}, {0x0000FF, {0x0000FF}}, {0x00FF00, {0x0000FF, 0x00FF00}}};
  for (const auto& s : steps) {
    button.SetColor(s.set);
    EXPECT_EQ(changes, s.after) << s.set;
  }
}

TEST_F(ColorButton, PaletteSquareFiveIsRedAndFiresOnce) {
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_TRUE(button.Form()->isVisible());
  // Index 4 is the fifth square. At 22 pixels a side it sits at x 0, y 22, the start of the second
  // row.
  TColorSquare* red = button.Form()->Squares[4];
  EXPECT_EQ(red->Colour(), 0x0000FFu);
  EXPECT_EQ(red->geometry(), QRect(0, 22, 22, 22));
  QTest::mouseClick(red, Qt::LeftButton);
  EXPECT_FALSE(button.Form()->isVisible());
  EXPECT_EQ(button.Color(), 0x0000FFu);
  EXPECT_EQ(changes, std::vector<TColor>{0x0000FF});
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(red, Qt::LeftButton);
  EXPECT_EQ(changes, std::vector<TColor>{0x0000FF});
}

TEST_F(ColorButton, EscapeHidesTheDropDownAndKeepsTheColour) {
  button.SetColor(0x808080);
  // SetColor itself fires OnChange, so the history is emptied before the part under test.
  changes.clear();
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_TRUE(button.Form()->isVisible());
  QTest::keyClick(button.Form(), Qt::Key_Escape);
  EXPECT_FALSE(button.Form()->isVisible());
  EXPECT_EQ(button.Form()->Result, TMyJvColorForm::Cancel);
  EXPECT_EQ(button.Color(), 0x808080u);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ColorButton, TheDialogChoiceGoesThroughTheCurrentSquare) {
  QTest::mouseClick(&button, Qt::LeftButton);
  bool openWhileRunning = false;
  // DialogOpen is sampled inside the hook because it is set only while the dialog runs.
  button.Form()->RunDialog = [&](TMyJvColorDialog& d) {
    d.show();
    openWhileRunning = button.Form()->DialogOpen;
    d.setCurrentColor(QColor(10, 20, 30));
    d.accept();
    return true;
  };
  button.Form()->OtherBtn->click();
  EXPECT_TRUE(openWhileRunning);
  EXPECT_FALSE(button.Form()->DialogOpen);
  EXPECT_EQ(button.Color(), RGBColor(10, 20, 30));
  EXPECT_EQ(button.Form()->Current->Colour(), RGBColor(10, 20, 30));
  EXPECT_EQ(changes, std::vector<TColor>{RGBColor(10, 20, 30)});
  EXPECT_EQ(button.Form()->Result, TMyJvColorForm::Ok);
}

TEST_F(ColorButton, WithoutArrowTheDialogColourIsTakenWithoutOnChange) {
  // With no arrow, a click on the button runs the dialog directly and the form stays hidden.
  button.SetArrowWidth(0);
  button.Form()->RunDialog = [](TMyJvColorDialog& d) {
    d.setCurrentColor(QColor(200, 100, 50));
    return true;
  };
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_FALSE(button.Form()->isVisible());
  EXPECT_EQ(button.Color(), RGBColor(200, 100, 50));
  EXPECT_TRUE(changes.empty());
}

TEST_F(ColorButton, ADisabledButtonIgnoresClicksAndHatchesItsField) {
  button.SetColor(0x0000FF);
  button.setEnabled(false);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_FALSE(button.Form()->isVisible());
  const QImage picture = button.grab().toImage();
  // The field is hatched: red and not red pixels side by side in it.
  int red = 0, other = 0;
  for (int x = 6; x < 26; ++x) (picture.pixelColor(x, 10) == QColor(255, 0, 0) ? red : other)++;
  EXPECT_GT(red, 0);
  EXPECT_GT(other, 0);
}

}  // namespace
}  // namespace kelmoria
