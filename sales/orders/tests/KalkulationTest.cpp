// "Kalkulation markierter Artikel": the update statement of the ticked
// rows, and the operation on a document's article copies with its undo.
#include "OrdersTestSupport.h"
#include "SalesOrdersSlots.h"
#include "Undo.h"
#include "UnitDMVZ.h"
#include "UnitVZKalkulation.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

TEST(KalkulationSQL, TickedRowsInRowOrder) {
  // The list gives the ticked rows in any order, while the statement must follow the dialog's row
  // order: ticking kzProzMwst before kzProzAufschlag still puts PROZ_AUFSCHLAG first. Nothing
  // ticked gives an empty text, not an update without columns.
  struct TCase {
    std::vector<int> ticked;
    const char* sql;
  } cases[] = {
      {{}, ""},
      {{kzProzMontage}, "update T_ART set PROZ_MONTAGE=:PROZ_MONTAGE where ID=:ID"},
      {{kzProzMwst, kzProzAufschlag},
       "update T_ART set PROZ_AUFSCHLAG=:PROZ_AUFSCHLAG,PROZ_MWST=:PROZ_MWST where ID=:ID"},
      {{kzAufschlagsbasis, kzProzEK}, "update T_ART set PROZ_EK=:PROZ_EK,AUFSCHLAGSBASIS=:AUFSCHLAGSBASIS where ID=:ID"},
      {{0, 1, 2, 3, 4, 5, 6, 7},
       "update T_ART set PROZ_AUFSCHLAG=:PROZ_AUFSCHLAG,PROZ_EK=:PROZ_EK,PROZ_VK=:PROZ_VK,"
       "AUFSCHLAGSBASIS=:AUFSCHLAGSBASIS,PROZ_LIEFER=:PROZ_LIEFER,PROZ_VERTRAGEN=:PROZ_VERTRAGEN,"
       "PROZ_MONTAGE=:PROZ_MONTAGE,PROZ_MWST=:PROZ_MWST where ID=:ID"},
  };
  for (const auto& c : cases) {
    // The braces set every flag to false, so only the rows named in the case are ticked.
    std::array<bool, kKalkulationsZeilen> a{};
    for (int i : c.ticked) a[i] = true;
    EXPECT_EQ(KalkulationUpdateSQL(a), c.sql);
  }
  // No choice, given as -1, falls back to EK_PREIS.
  EXPECT_STREQ(AufschlagsbasisWert(-1), "EK_PREIS");
  EXPECT_STREQ(AufschlagsbasisWert(1), "LISTEN_PREIS");
  EXPECT_STREQ(AufschlagsbasisWert(2), "ZUSCHLAG_PREIS");
}

class KalkulationTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    vz_ = std::make_unique<TDMVZ>(*dm_, &dialogs_);
    vz_->Init("v1", &undo_);
    vz_->Open();
    vz_->InsertArtikel("a1", 1, false);
    vz_->InsertArtikel("a2", 1, false);
    vz_->ReloadLocate("");
    // Inserting the two lines may have been recorded too; clearing leaves only what a test does
    // itself for the counts below.
    undo_.Clear();
  }
  void TearDown() override {
    // The slot is shared by the whole program and holds lambdas that refer to a test's local
    // variables, so it must not outlive the test.
    SalesOrdersSlots().KalkulationDialog = nullptr;
    // The line module was built on the fixture's data module, so it goes before the base class
    // tears that down.
    vz_.reset();
    OrdersDbTest::TearDown();
  }
  std::string Werte(const std::string& artID) {
    // Reads in the line module's own transaction, so changes it has not committed yet are seen
    // too.
    db::TStatement st(&vz_->IBT,
                      "select PROZ_AUFSCHLAG, PROZ_EK, PROZ_VK, AUFSCHLAGSBASIS, PROZ_LIEFER, PROZ_VERTRAGEN, "
                      "PROZ_MONTAGE, PROZ_MWST from T_ART where ID=:ID");
    st.Param("ID").SetString(artID);
    std::string s;
    // Each value is followed by a blank and null is shown as "-", so a test can search for
    // neighbouring values with their blanks. A missing article gives an empty text.
    if (st.Open())
      for (std::size_t i = 0; i < st.FieldCount(); ++i) s += (st.Field(i).IsNull() ? "-" : FeldText(st.Field(i))) + " ";
    return s;
  }
  TRecordingDialogs dialogs_;
  TUndo undo_;
  std::unique_ptr<TDMVZ> vz_;
};

TEST_F(KalkulationTest, WritesOnlyTheTickedValuesOfTheMarkedCopiesAndUndoes) {
  const std::string c1 = vz_->Zeilen().at(0).ART_ID.str(), c2 = vz_->Zeilen().at(1).ART_ID.str();
  const std::string vor1 = Werte(c1), vor2 = Werte(c2);
  TKalkulationEingabe e;
  // Its value is never set and stays 0, which must still be written: the tick decides, not the
  // value.
  e.Angehakt[kzProzMontage] = true;  // ticked afterwards with 0
  e.Angehakt[kzAufschlagsbasis] = true;  // ticked without a choice
  e.Angehakt[kzProzVK] = true;
  e.Wert[kzProzVK] = 12.5;
  e.Wert[kzProzLiefer] = 9;  // not ticked: not written
  SalesOrdersSlots().KalkulationDialog = [&] { return std::optional<TKalkulationEingabe>(e); };
  // Only the first copy is marked, so the second one's values serve as the control.
  vz_->KalkulationMarkierterArtikel({TUID(c1)});
  EXPECT_EQ(Werte(c2), vor2);
  const std::string nach = Werte(c1);
  EXPECT_NE(nach, vor1);
  // PROZ_VK and AUFSCHLAGSBASIS are neighbours in the query, so one search covers both, including
  // the basis ticked without a choice.
  EXPECT_NE(nach.find(" 12.5000 EK_PREIS "), std::string::npos) << nach;
  EXPECT_NE(nach.find(" 0.00 19.00 "), std::string::npos) << nach;  // Montage 0, VAT kept
  // Three values were changed, but they form a single undo step, and one Undo brings them all
  // back.
  ASSERT_EQ(undo_.Transactions.size(), 1u);
  undo_.Undo();
  EXPECT_EQ(Werte(c1), vor1);
}

TEST_F(KalkulationTest, CancelNothingTickedAndNoIDsRecordNothing) {
  const std::string c1 = vz_->Zeilen().at(0).ART_ID.str();
  const std::string vor = Werte(c1);
  // An empty optional means the dialog was cancelled; the default input further down means it was
  // confirmed with nothing ticked. The third call has a valid value but no articles. None of them
  // may leave an undo step.
  SalesOrdersSlots().KalkulationDialog = [] { return std::optional<TKalkulationEingabe>(); };
  vz_->KalkulationMarkierterArtikel({TUID(c1)});
  SalesOrdersSlots().KalkulationDialog = [] { return std::optional<TKalkulationEingabe>(TKalkulationEingabe{}); };
  vz_->KalkulationMarkierterArtikel({TUID(c1)});
  TKalkulationEingabe e;
  e.Angehakt[kzProzEK] = true;
  e.Wert[kzProzEK] = 50;
  SalesOrdersSlots().KalkulationDialog = [&] { return std::optional<TKalkulationEingabe>(e); };
  vz_->KalkulationMarkierterArtikel({});
  EXPECT_EQ(Werte(c1), vor);
  EXPECT_TRUE(undo_.Transactions.empty());
}

}  // namespace
