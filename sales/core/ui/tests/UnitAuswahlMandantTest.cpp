/*
 * Checks the dialog that chooses between a local and a network path. One test drives the form
 * directly and reads the selected path after each radio button click and after showing it again.
 * The other goes through ChooseTenantListWithDialog, which blocks until a button is pressed.
 */
#include "UnitAuswahlMandant.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kelmoria;

TEST(FormAuswahlMandant, PathLineFollowsTheChoice) {
  TFormAuswahlMandant form;
  form.SetPaths("/daten/liste.fdb", "server:/daten/liste.fdb");
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Wählen Sie eine Verbindungsart:"));
  EXPECT_TRUE(form.RadioButtonNetzwerk->isChecked());
  EXPECT_TRUE(form.ButtonOK->isDefault());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  form.show();
  EXPECT_EQ(form.GetSelectedPath(), QStringLiteral("server:/daten/liste.fdb"));
  form.RadioButtonLokal->click();
  EXPECT_EQ(form.GetSelectedPath(), QStringLiteral("/daten/liste.fdb"));
  // showing again keeps the checked choice's path
  form.hide();
  form.show();
  EXPECT_EQ(form.GetSelectedPath(), QStringLiteral("/daten/liste.fdb"));
  form.RadioButtonNetzwerk->click();
  EXPECT_EQ(form.GetSelectedPath(), QStringLiteral("server:/daten/liste.fdb"));
}

TEST(FormAuswahlMandant, ModalChoice) {
  struct Case {
    bool lokal, ok;
    std::optional<std::string> result;
  } cases[] = {{true, true, "/l.fdb"}, {false, true, "s:/s.fdb"}, {true, false, std::nullopt}};
  for (const auto& c : cases) {
    // The timer is set before the blocking call and fires inside the dialog's event loop, where
    // the form is the active modal widget. Cancelling must give nullopt even with a path chosen.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TFormAuswahlMandant*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      if (c.lokal) form->RadioButtonLokal->click();
      (c.ok ? form->ButtonOK : form->ButtonAbbrechen)->click();
    });
    EXPECT_EQ(ChooseTenantListWithDialog("/l.fdb", "s:/s.fdb"), c.result);
  }
}
