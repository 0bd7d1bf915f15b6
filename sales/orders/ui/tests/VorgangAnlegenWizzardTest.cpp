// The creation wizard of a document on a real tenant: the checks of its
// steps, "Lagerbestellung", a project given by the caller, the
// duplicate-number question, a number taken between the check and the post
// and cancelling at every step.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitChoiceModel.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitDialogHelpers.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitVorgangAnlegenWizzard.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Walks the creation wizard of a document through its seven steps, from Init to the stored
// document or to a cancel. TAnlegen calls the handler behind the forward button itself, so a
// refused step reaches the test as an exception. BisKopf brings a wizard to the head step 3; from
// there a test sets kind and number, and four more steps lead to step 7, whose Next stores. Counts
// taken before and after show whether rows were left behind.
struct TAnlegen : TFormVorgangAnlegenWizzard {
  using TFormVorgangAnlegenWizzard::TFormVorgangAnlegenWizzard;
  void Next() { BitBtn2Click(); }
  // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the signal is
  // sent by hand. The kind is looked up by its key as text, -1 as "-1".
  void Art(int art) {
    auto* c = FrameVorgangKopfEinzel1->wwDBComboBox1;
    c->setCurrentIndex(FrameVorgangKopfEinzel1->Arten->FindValue(QString::number(art)));
    emit c->activated(c->currentIndex());
  }
  int Step() const { return FrameWizzardSteps1->GetCurrentStep(); }
};

class VorgangAnlegenTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
  }
  void TearDown() override {
    // The right sits in the shared configuration, so it is withdrawn again for the tests that
    // follow.
    qvoConfig->AktRechte.ADR_LESEN = false;
    OrdersDbTest::TearDown();
  }
  // One text such as "T_VORGANG=1 T_ADR=5 ", so a plain comparison covers eight tables and a
  // failure names the one that differs. It sees the number of rows, not changes inside them.
  std::string Counts() {
    std::string s;
    for (const char* t : {"T_VORGANG", "T_ADR", "T_ADR_ANSCHRIFTEN", "T_ADR_KONTAKT", "T_TXT", "T_PROJ_LOG",
                          "T_VORGANG_KONDITIONEN", "T_PROJ"})
      s += std::string(t) + "=" + Q(std::string("select count(*) from ") + t) + " ";
    return s;
  }
  // A wizard on step 3 of a project-less start.
  std::unique_ptr<TAnlegen> BisKopf(const std::string& projID = "") {
    auto w = std::make_unique<TAnlegen>(*dm_, nullptr, &dialogs_);
    w->Init(projID);
    w->show();
    w->Next();
    w->Next();
    return w;
  }
  TRecordingDialogs dialogs_;
};

TEST_F(VorgangAnlegenTest, HeadStepRefusesMissingKindNumberAndDeliveryDate) {
  struct Case {
    const char* name;
    int art;  // 0: none chosen
    bool nummerLeer, termin;
    const char* message;  // null: moves on
  };
  const Case cases[] = {
      {"no kind", 0, false, false, "Vorgangsart muss einen Wert haben!"},
      {"no number", -1, true, false, "Vorgangsnummer muss einen Wert haben!"},
      {"quote without date", -1, false, false, nullptr},
      {"customer order without date", -3, false, false, "Liefertermin muss einen Wert haben!"},
      {"delivery note without date", -4, false, false, "Liefertermin muss einen Wert haben!"},
      {"invoice without date", -5, false, false, "Liefertermin muss einen Wert haben!"},
      {"order confirmation without date", -2, false, false, nullptr},
      {"invoice with date", -5, false, true, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh wizard for each case, so no number, date or step carries over from the one before.
    auto w = BisKopf();
    if (c.art) {
      w->Art(c.art);
      EXPECT_FALSE(w->FrameVorgangKopfEinzel1->EditVorgangsnummer->text().isEmpty()) << c.name;
    } else {
      // The wizard starts with a preset kind, so having none takes an explicit index of -1.
      w->FrameVorgangKopfEinzel1->wwDBComboBox1->setCurrentIndex(-1);
    }
    // Cleared after the kind is chosen, because choosing it fills in a number.
    if (c.nummerLeer) w->FrameVorgangKopfEinzel1->EditVorgangsnummer->clear();
    if (c.termin) w->FrameVorgangKopfEinzel1->wwDBDateTimePicker1->setDate(QDate(2027, 1, 15));
    if (c.message) {
      try {
        w->Next();
        // Reached only when Next refused nothing, which for a case with a message is the failure.
        ADD_FAILURE() << c.name;
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message) << c.name;
        // shown in a warning box, not an error box
        EXPECT_NE(dynamic_cast<const EWarnung*>(&e), nullptr) << c.name;
      }
      // A refusal leaves the wizard on the head step: the customer order -3 without a date stays
      // on 3, the order confirmation -2 without one goes on to 4.
      EXPECT_EQ(w->Step(), 3) << c.name;
    } else {
      EXPECT_NO_THROW(w->Next()) << c.name;
      EXPECT_EQ(w->Step(), 4) << c.name;
    }
  }
}

// The preset kind has its number at once; choosing another kind draws that
// kind's number, but a number the user typed stays through a change of kind.
TEST_F(VorgangAnlegenTest, TheNumberIsThereFromTheStartAndATypedOneStays) {
  auto w = BisKopf();
  QLineEdit* nr = w->FrameVorgangKopfEinzel1->EditVorgangsnummer;
  const QString ersteNummer = nr->text();
  EXPECT_FALSE(ersteNummer.isEmpty()) << "the preset quote's number";
  EXPECT_NO_THROW(w->Next()) << "no kind picked again";
  EXPECT_EQ(w->Step(), 4);
  w->BitBtn3->click();
  w->Art(vaAuftragsbestaetigung);
  EXPECT_NE(nr->text(), ersteNummer) << "the drawn number follows the kind";
  EXPECT_FALSE(nr->text().isEmpty());
  // setText emits textChanged but not textEdited, so the wizard must recognise this number as the
  // user's without the latter signal.
  nr->setText(QStringLiteral("MEINE-7"));
  w->Art(vaAngebot);
  EXPECT_EQ(nr->text(), QStringLiteral("MEINE-7")) << "a typed number is not replaced";
}

TEST_F(VorgangAnlegenTest, StockOrderOnlyAfterACustomerOrderAndTheOwnAddressStays) {
  auto w = BisKopf();
  EXPECT_FALSE(w->Button1->isEnabled());
  w->Art(-3);
  EXPECT_TRUE(w->Button1->isEnabled());
  w->Button1->click();
  EXPECT_EQ(w->Vorgang->Current()->KUNDEN_ID.str(), "own");
  // Turning back to a quote locks the button but does not undo the customer it has set.
  w->Art(-1);
  EXPECT_FALSE(w->Button1->isEnabled());
  EXPECT_EQ(w->Vorgang->Current()->KUNDEN_ID.str(), "own");
}

TEST_F(VorgangAnlegenTest, FromAProjectTheProjectIsFixedAndItsCustomerTaken) {
  // A second project makes the two starts differ: Init("p1") has to take p1, while an empty id
  // takes p9 from the list.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, BEARBEITER_ID, ARCHIV) values ('p9', 'P-9', "
                 "'NEUN', 'k-anna', 'N')"});
  auto w = std::make_unique<TAnlegen>(*dm_, nullptr, &dialogs_);
  w->Init("p1");
  EXPECT_FALSE(w->wwDBLookupCombo1->isEnabled());
  EXPECT_EQ(w->Vorgang->Current()->PROJ_ID.str(), "p1");
  EXPECT_EQ(w->Vorgang->Current()->KUNDEN_ID.str(), "kunde");
  EXPECT_EQ(w->Vorgang->Current()->VERTRETER_ID.str(), "k-vertr");
  EXPECT_TRUE(w->LabelAnschrift->text().contains(QStringLiteral("Kunde KG")));
  // without a project the list's current one, until another is chosen
  auto v = std::make_unique<TAnlegen>(*dm_, nullptr, &dialogs_);
  v->Init("");
  EXPECT_TRUE(v->wwDBLookupCombo1->isEnabled());
  EXPECT_EQ(v->Vorgang->Current()->PROJ_ID.str(), "p9");  // highest number first
  v->wwDBLookupCombo1->setCurrentIndex(v->wwDBLookupCombo1->findData(QStringLiteral("p1")));
  emit v->wwDBLookupCombo1->activated(v->wwDBLookupCombo1->currentIndex());
  EXPECT_EQ(v->Vorgang->Current()->PROJ_ID.str(), "p1");
  EXPECT_EQ(v->Vorgang->Current()->KUNDEN_ID.str(), "kunde");
}

TEST_F(VorgangAnlegenTest, TakenNumberAsksAndYesTakesTheNextFree) {
  // Yes comes last, as it is the one answer that stores a document; No and Abort leave the counts
  // as they were.
  for (const int answer : {int(mrNo), int(mrAbort), int(mrYes)}) {
    const std::string before = Counts();
    auto w = BisKopf("p1");
    w->Art(-1);
    w->FrameVorgangKopfEinzel1->EditVorgangsnummer->setText("AN-1");  // v1's
    std::vector<QString> asked;
    w->AskNummer = [&](const QString& t) {
      asked.push_back(t);
      return answer;
    };
    // From step 3 to step 7; the taken number passes these steps, and the question comes with the
    // store from step 7.
    for (int i = 0; i < 4; ++i) w->Next();
    ASSERT_EQ(w->Step(), 7);
    w->Next();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].toStdString(),
              "Vorgangsnummer bereits vorhanden! Möchten Sie automatisch die nächst höhere verwenden?");
    if (answer != mrYes) {
      EXPECT_EQ(w->Step(), 7);
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(Counts(), before);
      continue;
    }
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    const std::string id = w->GetVorgangID().str();
    const std::string nr = Q("select VORGANGSNUMMER from T_VORGANG where ID='" + id + "'");
    EXPECT_NE(nr, "AN-1");
    // The field shows the number really stored, not the AN-1 typed in.
    EXPECT_EQ(w->FrameVorgangKopfEinzel1->EditVorgangsnummer->text().toStdString(), nr);
  }
}

TEST_F(VorgangAnlegenTest, NumberTakenElsewhereBetweenCheckAndPostLeavesNothingHalfMade) {
  auto w = BisKopf("p1");
  w->Art(-1);
  w->FrameVorgangKopfEinzel1->EditVorgangsnummer->setText("AN-77");
  for (int i = 0; i < 4; ++i) w->Next();
  // another workstation is storing AN-77: not committed yet, so the check sees it free
  TDMMain other;
  other.ConnectMandant(tenant_);
  // No-wait: a conflict over a row or key is reported at once instead of waiting for the other
  // transaction to end.
  db::TTransaction t(&other.IBDatabase1, masterdata::ReadCommittedNowait());
  t.Start();
  {
    // The inner block ends the statement before its transaction is committed further down.
    db::TStatement st(&t, "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                          "values ('fremd', 'p1', 'k-anna', -1, 'AN-77', 'N')");
    st.Execute();
  }
  std::vector<QString> asked;
  w->AskNummer = [&](const QString& q) {
    asked.push_back(q);
    return int(mrYes);
  };
  try {
    w->Speichern();
    ADD_FAILURE() << "stored a number another workstation is storing";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Die Vorgangsnummer wurde eben an einem anderen Arbeitsplatz vergeben. Bitte klicken Sie "
                           "noch einmal auf \"weiter\".");
  }
  // The check saw AN-77 as free, so no question came; the refusal came from the post itself.
  EXPECT_TRUE(asked.empty());
  // Still in insert state, so the same wizard can post again without a new start.
  EXPECT_EQ(w->Vorgang->State(), TKopfState::Insert);
  // From here the other row is visible, so the second Speichern finds AN-77 taken and asks.
  t.Commit();
  EXPECT_EQ(Q("select count(*) from T_VORGANG where ID<>'fremd'"), "1");  // v1 alone: nothing half-made
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID is not null"), "0");
  // the user tries again: the question, Yes, the next free number
  ASSERT_TRUE(w->Speichern());
  EXPECT_EQ(asked.size(), 1u);
  const std::string id = w->GetVorgangID().str();
  EXPECT_NE(Q("select VORGANGSNUMMER from T_VORGANG where ID='" + id + "'"), "AN-77");
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID='" + id + "'"), "1");
}

TEST_F(VorgangAnlegenTest, CancelAtEveryStepLeavesNoRow) {
  const std::string before = Counts();
  for (int step = 1; step <= 7; ++step) {
    {
      // The inner block destroys the wizard before the rows are counted, so whatever its end does
      // is included.
      auto w = std::make_unique<TAnlegen>(*dm_, nullptr, &dialogs_);
      w->Init("");
      w->show();
      for (int s = 1; s < step; ++s) {
        // The steps that need input get it before Next: a quote, which needs no delivery date, on
        // step 3 and a customer on step 5.
        if (s == 3) w->Art(-1);
        if (s == 5) w->FrameAdressSuche1->Locate("kunde");
        w->Next();
      }
      ASSERT_EQ(w->Step(), step);
      if (step == 5) Screenshot(*w, "vorgang-wizard-kunde");
      w->BitBtn1->click();
    }
    EXPECT_EQ(Counts(), before) << "cancelled at step " << step;
  }
}

// The English wizard names every step and the head's date in English.
TEST_F(VorgangAnlegenTest, EnglishStepsAndHeadLabels) {
  InEnglish([&] {
    // Built while the English catalogue is on, and cancelled before InEnglish switches it off.
    auto w = BisKopf();
    std::vector<std::string> schritte;
    for (int i = 0; i < w->FrameWizzardSteps1->StepCount(); ++i)
      schritte.push_back(w->FrameWizzardSteps1->StepLabel(i)->text().toStdString());
    EXPECT_NE(std::find(schritte.begin(), schritte.end(), "6. Representative"), schritte.end())
        << ::testing::PrintToString(schritte);
    EXPECT_EQ(w->FrameVorgangKopfEinzel1->LabelDatum->text().toStdString(), "Document date:");
    // the stored kinds show in English, their keys unchanged
    QStringList arten;
    for (int i = 0; i < w->FrameVorgangKopfEinzel1->wwDBComboBox1->count(); ++i)
      arten << w->FrameVorgangKopfEinzel1->wwDBComboBox1->itemText(i);
    EXPECT_TRUE(arten.contains(QStringLiteral("Customer order"))) << arten.join(", ").toStdString();
    EXPECT_TRUE(arten.contains(QStringLiteral("Credit note"))) << arten.join(", ").toStdString();
    EXPECT_FALSE(arten.contains(QStringLiteral("Rechnung"))) << arten.join(", ").toStdString();
    w->BitBtn1->click();
  });
}

}  // namespace
