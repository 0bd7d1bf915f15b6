#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

#include "Unit1UpdateExe.h"

using kelmoria::TForm1;

namespace {
// Closes the message box the failing update shows.
void CloseMessageBoxSoon() {
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->accept();
  });
}
}  // namespace

TEST(Pfadix, StartsByItselfAndClosesWhenDone) {
  int runs = 0;
  TForm1 form([&] { ++runs; });
  EXPECT_EQ(form.windowTitle(), "Datenbank - Update Kelmoria");
  EXPECT_EQ(form.size(), QSize(289, 67));
  EXPECT_EQ(form.Label1->text(), "Aktualisiere Datenbank...");
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  form.show();
  form.Timer1Timer();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.isVisible());
}

TEST(Pfadix, AFailureIsShownAndTheWindowStays) {
  TForm1 form([] { throw std::runtime_error("Verbindung abgelehnt"); });
  form.show();
  CloseMessageBoxSoon();
  form.Timer1Timer();
  EXPECT_EQ(form.LastError(), "Verbindung abgelehnt");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Label1->text(), "Aktualisiere Datenbank...");
}
