// The contact editor on real widgets: the order of the required-field
// checks, what is shown for whom, and the lock-history lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>

#include "UnitConfig.h"
#include "UnitDMKontakt.h"
#include "UnitDMMain.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

// The contact editor is tested on one row in memory, without a tenant. Row loads that row and
// leaves it in edit mode, SetDataSource binds an editor to it, and Check turns the first failed
// required field into its message. What the editor shows depends on the row and on the global
// configuration together, so both are set before the editor is bound.
class KontaktEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is global and outlives the test, so it is made once and its values are set
    // anew for each test.
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    qvoConfig->AktUser = "anna";
    qvoConfig->ForceSalesLight = false;
    kontakte = std::make_unique<TDMKontakt>(dm);
    t = &kontakte->CDSKontakte;
  }
  void TearDown() override { qvoConfig->ForceSalesLight = false; }
  // One loaded employee row; konto: its login name.
  void Row(const std::string& konto, const std::string& proj = {}) {
    // One value for each field of the data set, null unless set below. An empty konto or proj
    // therefore stays null instead of becoming an empty string.
    std::vector<db::TValue> v(t->Fields().size());
    v[t->FieldIndex("ID")] = std::string("k1");
    v[t->FieldIndex("ANSCHRIFT_ID")] = std::string("an1");
    v[t->FieldIndex("GESPERRT")] = std::string("N");
    v[t->FieldIndex("PROV_ART")] = std::string("U");
    v[t->FieldIndex("PROV_PROZ")] = 0.0;
    if (!konto.empty()) v[t->FieldIndex("KONTO_NAME")] = konto;
    if (!proj.empty()) v[t->FieldIndex("PROJ_ID")] = proj;
    t->AppendLoaded(v);
    t->First();
    // The editor writes into the row only while it is being edited.
    t->Edit();
  }
  // An empty result means that all checks passed.
  std::string Check(TFrameKontaktEdit& f) {
    try {
      f.CheckRequiredFields();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  TDMMain dm;
  // Declared after dm, on which it is built, so it is destroyed before it. The pointer t leads
  // into this module and does not own anything.
  std::unique_ptr<TDMKontakt> kontakte;
  memtable::TMemTable* t = nullptr;
};

TEST_F(KontaktEditTest, RequiredFieldsAreCheckedInTheirOrder) {
  Row("");
  TFrameKontaktEdit f;
  f.SetDataSource(t, true, true);
  struct TStep {
    std::function<void()> type;  // what the user types before the check
    std::string message;
  };
  // The steps build on each other: what one types stays for the next, so each message shows that
  // the check before it now passes. After the name is typed, for example, the login name is the
  // next one missing.
  const std::vector<TStep> steps = {
      {[] {}, "Feld Anrede muss einen Wert haben!"},
      {[&] { f.wwDBComboBoxAnrede->setCurrentText("Herr"); }, "Feld Name muss einen Wert haben!"},
      {[&] { f.wwDBEdit1->textEdited("Maier"); }, "Feld Benutzername muss einen Wert haben!"},
      {[&] { f.wwDBEdit4->textEdited("anna"); }, "Feld Benutzerkürzel muss einen Wert haben!"},
      {[&] { f.wwDBEdit5->textEdited("AM"); }, "Feld Passwort muss einen Wert haben!"},
      {[&] { f.wwDBEdit7->textEdited("Geheim"); }, Msg(TMsg::PasswortUngleich)},
      {[&] { f.Edit1->setText("geheim"); }, Msg(TMsg::PasswortUngleich)},  // the case counts
      {[&] { f.Edit1->setText("Geheim"); }, ""},
  };
  for (const auto& s : steps) {
    s.type();
    EXPECT_EQ(Check(f), s.message);
  }
  // A customer's contact is not checked for account fields.
  TFrameKontaktEdit kunde;
  t->SetValue("KONTO_NAME", db::TValue{});
  kunde.SetDataSource(t, false, false);
  EXPECT_EQ(Check(kunde), "");
  EXPECT_FALSE(kunde.GroupBox1->isVisibleTo(&kunde));
  // A missing data set is refused with an exception at once, and not first when a field is edited.
  EXPECT_THROW(kunde.SetDataSource(nullptr, true, true), std::runtime_error);
}

TEST_F(KontaktEditTest, CommissionOnlyForTheOwnContactAndLockControlsNotForCopies) {
  struct TCase {
    std::string konto, proj;
    bool planung, commission, lock, group;
  };
  // The signed-in user is "anna". Her own contact shows the commission and that of "bert" does
  // not; a PROJ_ID hides the lock box only; planung hides all three, even for her own contact.
  const std::vector<TCase> cases = {
      {"anna", "", false, true, true, true},
      {"bert", "", false, false, true, true},
      {"anna", "p1", false, true, false, true},
      {"anna", "", true, false, false, false},
  };
  for (const auto& c : cases) {
    // The previous case left its row in edit mode, so the edit is ended before the set is emptied
    // for the next row.
    t->Cancel();
    t->EmptyDataSet();
    qvoConfig->ForceSalesLight = c.planung;
    Row(c.konto, c.proj);
    TFrameKontaktEdit f;
    f.SetDataSource(t, true, true);
    EXPECT_EQ(f.wwDBComboBox1->isVisibleTo(&f), c.commission) << c.konto << c.proj << c.planung;
    EXPECT_EQ(f.DBCheckBox1->isVisibleTo(&f), c.lock) << c.konto << c.proj << c.planung;
    EXPECT_EQ(f.GroupBox1->isVisibleTo(&f), c.group);
    EXPECT_EQ(f.CommissionShown(), !c.planung);  // hidden for another user, still checked
  }
}

TEST_F(KontaktEditTest, LockingAndReleasingAppendTwoHistoryLines) {
  Row("anna");
  TFrameKontaktEdit f;
  f.SetDataSource(t, true, true);
  f.DBCheckBox1->setChecked(true);
  f.DBCheckBox1->setChecked(false);
  const QStringList lines = QString::fromStdString(t->AsString("SPERRBEMERKUNG")).split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("Gesperrt von: anna am: "));
  EXPECT_TRUE(lines[1].startsWith("Sperrung aufgehoben von: anna am: "));
  EXPECT_EQ(t->AsString("GESPERRT"), "N");
  t->SetValue("ANREDE", std::string("Frau"));
  t->SetValue("NAME1", std::string("Maier"));
  // Ends the edit mode, so the tick that follows meets a row that is only being browsed.
  t->Post();
  f.DBCheckBox1->setChecked(true);  // browsing writes nothing
  // First and last line break are the same one, so there are still two lines.
  EXPECT_EQ(t->AsString("SPERRBEMERKUNG").find('\n'), t->AsString("SPERRBEMERKUNG").rfind('\n'));
}

TEST_F(KontaktEditTest, TheDialogStaysOpenOnAFailedCheckAndTheStoredHashPasses) {
  Row("anna");
  // With these three fields and the login name from Row filled, the password comparison is the
  // only check left to fail.
  t->SetValue("ANREDE", std::string("Frau"));
  t->SetValue("NAME1", std::string("Maier"));
  t->SetValue("KUERZEL", std::string("AM"));
  const std::string hash = "$2a$11$abcdefghijklmnopqrstuu5Nl2lqTZ0d8Q7rYkLhZk4y6Rj9Zqv1K";
  t->SetValue("KONTO_PW", hash);
  TFormKontaktEdit d;
  std::vector<QString> errors;
  // Collects the messages in place of a message box, which would wait for a click.
  d.ShowError = [&](const QString& e) { errors.push_back(e); };
  d.SetDataSource(t, true, true);
  d.show();
  d.BitBtn1Click();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].toStdString(), Msg(TMsg::PasswortUngleich));
  EXPECT_EQ(d.result(), 0);
  // The confirmation is compared with the stored value as it stands, so repeating the hash passes
  // without the password being known. The empty confirmation before it failed.
  d.SetPasswortBestaetigung(QString::fromStdString(hash));
  d.BitBtn1Click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  if (const char* shot = std::getenv("KELMORIA_SCREENSHOT")) d.grab().save(shot);
}

}  // namespace
