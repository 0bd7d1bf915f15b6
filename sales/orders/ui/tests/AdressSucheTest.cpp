// Address and contact search on a real tenant: the type condition, what the
// lookup offers, locating, the selection dialog's cancel, the contacts of
// the own company and the exchange of a customer by choice.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QAbstractItemView>
#include <QToolButton>

#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitAdressauswahl.h"
#include "UnitDMMain.h"
#include "UnitKontaktSuche.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class AdressSucheTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    // a locked customer and a document's copy of a customer are never offered
    Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('gesperrt', 2, 'K-9', "
                   "'ZU', 'J')",
                   "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                   "LI_ANSCHRIFT) values ('an-gesperrt', 'gesperrt', 'Firma', 'Zu', 'o1', 'J', 'J')",
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values "
                   "('kopie', 2, 'K-1', 'KUNDE', 'N', 'p1', 'v1')",
                   "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                   "LI_ANSCHRIFT) values ('an-kopie', 'kopie', 'Firma', 'Kopie', 'o1', 'J', 'J')"});
  }
  void TearDown() override {
    // qvoConfig outlives the fixture, so the right must be withdrawn for the tests that follow.
    qvoConfig->AktRechte.ADR_LESEN = false;
    OrdersDbTest::TearDown();
  }
  // The IDs offered, sorted so that the comparison does not depend on the list's order; expected
  // lists must be sorted as well.
  static std::vector<std::string> Angebot(TFrameAdressSuche& f) {
    std::vector<std::string> out;
    for (int r = 0; r < f.Model->rowCount(); ++r)
      out.push_back(f.Model->index(r, 0).data(Qt::UserRole).toString().toStdString());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Bit n of the mask stands for ADR_TYP=n: 12 is 4 + 8 and gives types 2 and 3, 10 is 2 + 8 and
// gives 1 and 3. The text is compared exactly, blanks included.
TEST_F(AdressSucheTest, TypeConditionAsTheListExpectsIt) {
  struct {
    int typen;
    const char* condition;
    const char* why;
  } cases[] = {
      {0, "", "no type: no condition at all"},
      {12, "and ( (ADR_TYP=2)  or (ADR_TYP=3) )", "the default: customers and type 3"},
      {10, "and ( (ADR_TYP=1)  or (ADR_TYP=3) )", "two blanks before the or"},
      {1, "and ( (ADR_TYP=0) )", "one term only"},
      {16, "", "bits above 3 admit nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(TFrameAdressSuche::TypBedingung(c.typen), c.condition) << c.why;
}

TEST_F(AdressSucheTest, LookupOffersUnlockedMasterAddressesOfTheTypes) {
  struct {
    int typen;
    std::vector<std::string> ids;
  } cases[] = {{0, {"kunde", "lief", "own"}}, {1 << 1, {"lief"}}, {12, {"kunde"}}};  // kunde2 has no invoice address
  for (const auto& c : cases) {
    // A new frame for each case, because a lookup once opened keeps its first filter.
    TFrameAdressSuche f(*dm_);
    f.SetAdrTypen(c.typen);
    f.wwDBLookupCombo1->showPopup();  // opens the lookup first
    if (c.typen == 0) Screenshot(*f.wwDBLookupCombo1->view()->window(), "adresssuche-liste");
    f.wwDBLookupCombo1->hidePopup();
    EXPECT_EQ(Angebot(f), c.ids) << c.typen;
  }
}

TEST_F(AdressSucheTest, LocateAndChangesOfTypesAfterOpening) {
  TFrameAdressSuche f(*dm_);
  // Only suppliers, which leaves 'lief' as the single address; the fallbacks below rest on that.
  f.SetAdrTypen(1 << 1);
  int changes = 0;
  QObject::connect(&f, &TFrameAdressSuche::AdresseChanged, [&] { ++changes; });
  EXPECT_EQ(f.GetAdrID().str(), "");
  f.Locate("lief");
  EXPECT_EQ(f.GetAdrID().str(), "lief");
  EXPECT_EQ(f.wwDBLookupCombo1->currentText(), QStringLiteral("L-1"));
  EXPECT_EQ(changes, 1);
  f.Clear();
  EXPECT_EQ(f.GetAdrID().str(), "");
  // an unknown ID stands on the first address of the search
  f.Locate("nicht-da");
  EXPECT_EQ(f.GetAdrID().str(), "lief");
  // the open lookup is not filtered again
  f.SetAdrTypen(12);
  f.Locate("kunde");
  // 'kunde' is not in the list still filtered for suppliers, so the search falls back to its first
  // address, although TypCondition already reports the new types.
  EXPECT_EQ(f.GetAdrID().str(), "lief");
  EXPECT_EQ(f.TypCondition(), "and ( (ADR_TYP=2)  or (ADR_TYP=3) )");
}

TEST_F(AdressSucheTest, CancelledSelectionLeavesTheLookupAlone) {
  TFrameAdressSuche f(*dm_);
  f.SetAdrTypen(12);
  f.Locate("kunde");
  // The timer has to be set before ButtonClick, which blocks while the modal dialog is open; it
  // fires in the dialog's own event loop and closes it from there.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      d->resize(1280, 800);
      QApplication::processEvents();
      Screenshot(*d, "adressauswahl");
      d->reject();
    }
  });
  f.ButtonClick();
  EXPECT_EQ(f.GetAdrID().str(), "kunde");
  // with OK the dialog's current address is located
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<TFormAdressauswahl*>(QApplication::activeModalWidget())) {
      QApplication::processEvents();
      d->OKClick();
    }
  });
  f.ButtonClick();
  // The test does not choose a row in the dialog, so it only asks that some address was taken
  // over.
  EXPECT_FALSE(f.GetAdrID().empty());
}

TEST_F(AdressSucheTest, ContactsOfTheOwnCompany) {
  // The parts are joined by single blanks and an empty part keeps its blank: the missing second
  // part leaves two blanks after "Herr".
  EXPECT_EQ(TFrameKontaktSuche::EintragText("Herr", "", "Max", "Muster", "GmbH"), "Herr  Max Muster GmbH");
  TFrameKontaktSuche f(*dm_);
  int changes = 0;
  f.OnKontaktChange = [&] { ++changes; };
  f.FillKontakte();
  ASSERT_EQ(f.wwDBComboBox1->count(), 1);
  // Second, third and last part are empty, hence three blanks before "Anna" and one after.
  EXPECT_EQ(f.wwDBComboBox1->itemText(0), QStringLiteral("Frau   Anna "));
  // Filling the list selects nothing, even with a single contact.
  EXPECT_EQ(f.GetKontaktID().str(), "");
  EXPECT_FALSE(f.SpeedButtonKontaktEntfernen->isEnabled());
  f.wwDBComboBox1->setCurrentIndex(0);
  EXPECT_EQ(f.GetKontaktID().str(), "k-anna");
  EXPECT_TRUE(f.SpeedButtonKontaktEntfernen->isEnabled());
  f.SpeedButtonKontaktEntfernen->click();
  EXPECT_EQ(f.GetKontaktID().str(), "");
  // One change for choosing and one for removing; filling the list must not report any.
  EXPECT_EQ(changes, 2);
  f.EnableAuswahl(false);
  EXPECT_FALSE(f.wwDBComboBox1->isEnabled());
}

TEST_F(AdressSucheTest, CustomerExchangedByChoiceOnlyWithOK) {
  const std::string vorher = Q("select KUNDEN_ID from T_VORGANG where ID='v1'");
  // Stands in for the selection dialog: an empty ID plays the cancel. The expected mask 4 is 1 <<
  // 2, customers only.
  AdressauswahlRunner() = [](TDMMain&, int typen, QWidget*) {
    EXPECT_EQ(typen, 4);
    return TUID();
  };
  // A cancel returns false and must leave the document's customer as it was.
  EXPECT_FALSE(ChangeKundenAdresseMitAuswahl(*dm_, nullptr, "p1", "kunde", "v1"));
  EXPECT_EQ(Q("select KUNDEN_ID from T_VORGANG where ID='v1'"), vorher);
  AdressauswahlRunner() = [](TDMMain&, int, QWidget*) { return TUID("kunde2"); };
  EXPECT_TRUE(ChangeKundenAdresseMitAuswahl(*dm_, nullptr, "p1", "kunde", "v1"));
  // The exchange gives the document its own copy of the chosen customer, recognisable by the
  // number K-2 together with the document's ID.
  EXPECT_NE(Q("select count(*) from T_ADR where ADRESSNUMMER='K-2' and VORGANG_ID='v1'"), "0");
  // The runner is shared beyond this test; left in place, it would answer later selections without
  // a dialog.
  AdressauswahlRunner() = nullptr;
}

}  // namespace
