// The supplier-conditions frame and dialog on a real tenant: enabling,
// read-only mode, the project page without "Kalkulieren", and the close
// question only when something changed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableView>

#include "KonditionTestSupport.h"
#include "UiTestSupport.h"
#include "UnitFrameProjVorgangKondition.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives the supplier-conditions frame and its dialog on seeded rows and checks what editors and
// actions show, when they are switched off and when closing asks. The frame works on a data module
// handed over with SetKondition: typed values go into the current row of CDSKondition, and
// confirming the dialog brings them to T_KONDITIONEN, where InTr reads them back. The module k_
// belongs to the fixture and serves several dialogs in turn, so the state one dialog leaves in it
// is what the next one starts from.
class KonditionFrameTest : public KonditionDbTest {
 protected:
  std::vector<std::string> Daten() override {
    // The supplier's own condition km1 has 40 percent, the document's kv1 has 10 and 3. The
    // different numbers make it visible if the editors showed the supplier's condition in place of
    // the document's.
    return {"insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('w1', 'lief', 'EUR', 1, 'J')",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('km1', 'L', 'EK_PREIS', 40)",
          "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak1', 'lief', 'km1', 'KD1')",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK, PROZ_VK) values ('kv1', 'A', "
          "'LISTEN_PREIS', 10, 3)",
          "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values ('vk1', 'v1', "
          "'lief', 'kv1', 'J')"};
  }
};

TEST_F(KonditionFrameTest, EditorsShowTheCurrentSupplierAndFollowReadOnly) {
  TFrameProjVorgangKondition f;
  // A null module is refused by exception; letting go of a module is done with ReleaseKondition.
  EXPECT_THROW(f.SetKondition(nullptr), std::runtime_error);
  // without the supplier choice and the address editor their actions stay off
  f.SetKondition(k_.get());
  EXPECT_FALSE(f.A_Add->isEnabled() || f.A_Edit->isEnabled());
  SalesOrdersSlots().LieferantAuswahl = [] { return std::string(); };
  SalesOrdersSlots().AdresseBearbeiten = [](const std::string&) { return false; };
  // The two slots were filled after the first call, so the same module is set again to have the
  // action states worked out with them.
  f.SetKondition(k_.get());
  EXPECT_EQ(f.GroupBox->title(), QString::fromUtf8("Lieferantenkonditionen für den aktuellen Vorgang"));
  EXPECT_DOUBLE_EQ(f.wwDBSpinEdit4->value(), 10);
  EXPECT_DOUBLE_EQ(f.wwDBSpinEdit7->value(), 3);
  EXPECT_EQ(f.wwDBComboBoxKalkArt->currentText(), "Aufpreis");
  EXPECT_EQ(f.wwDBComboBoxAufschlag->currentText(), "Listenpreis Hersteller");
  EXPECT_EQ(f.wwDBComboBoxAufschlag->count(), 3);  // all three bases whatever the kind
  EXPECT_EQ(f.wwDBGrid1->model()->data(f.wwDBGrid1->model()->index(0, 0)).toString(), "L-1");
  for (QAction* a : {f.A_Add, f.A_Edit, f.A_Delete, f.A_Kalk}) EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(f.wwDBSpinEdit1->isEnabled());

  f.SetNurLesen(true);
  for (QAction* a : {f.A_Add, f.A_Edit, f.A_Delete, f.A_Kalk}) EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(f.wwDBSpinEdit4->isReadOnly());
  f.wwDBSpinEdit4->setValue(20);  // even set from outside, nothing reaches the row
  EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_EK"), 10);
  EXPECT_FALSE(f.IsModified());

  // an empty list: editors and row actions off, adding stays on
  f.SetNurLesen(false);
  // The document id matches no row, which gives an opened module with an empty list on the same
  // transaction.
  TDMVorgangKondition leer(*dm_, &dialogs_);
  leer.Open("gibtsnicht", "p1", *tr_);
  f.SetKondition(&leer);
  EXPECT_FALSE(f.wwDBSpinEdit4->isEnabled());
  EXPECT_FALSE(f.wwDBComboBoxKalkArt->isEnabled());
  EXPECT_TRUE(f.A_Add->isEnabled());
  for (QAction* a : {f.A_Edit, f.A_Delete, f.A_Kalk}) EXPECT_FALSE(a->isEnabled());
  // leer is declared after f and is therefore destroyed first, so the frame has to let go of it
  // before the scope ends.
  f.ReleaseKondition();
}

TEST_F(KonditionFrameTest, TheProjectPageHasNoKalkulieren) {
  TDMProjKondition p(*dm_, &dialogs_);
  p.SetTransaction(tr_.get());
  p.OpenForProjekt("p1");
  TFrameProjVorgangKondition f;
  f.SetKondition(&p);
  // A QAction keeps its own visible flag, so this can be read although the frame is not shown. The
  // button in the dialog below is a widget and reports visible once its window is shown.
  EXPECT_FALSE(f.A_Kalk->isVisible());
  EXPECT_EQ(f.GroupBox->title(), QString::fromUtf8("Lieferantenkonditionen für das aktuelle Projekt"));
  f.ReleaseKondition();

  TFormProjVorgangKonditionen d;
  d.SetKondition(k_.get(), false);
  d.show();
  EXPECT_TRUE(d.BtnKalk->isVisible());
  EXPECT_EQ(d.BtnKalk->text(), "Kalkulieren");
  d.BtnAbbrechen->click();
}

TEST_F(KonditionFrameTest, CloseAsksOnlyWhenSomethingChanged) {
  std::vector<QString> asked;
  // Captured by reference in Ask, so a new value also counts for a dialog that is already open.
  int answer = mrAbort;
  auto open = [&](TFormProjVorgangKonditionen& d) {
    d.SetKondition(k_.get(), false);
    // Replaces the message box: the question is recorded and answered at once, so no modal box
    // holds up the test.
    d.Frame->Ask = [&](const QString& t, TMsgDlgType, TMsgDlgButtons) {
      asked.push_back(t);
      return answer;
    };
    d.resize(900, 420);
    d.show();
    QApplication::processEvents();
  };
  {  // without changes: no question
    TFormProjVorgangKonditionen d;
    open(d);
    Screenshot(d, "konditionen_dialog");
    d.close();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(d.isVisible());
  }
  {  // a typed percentage: Abort keeps the dialog and the value, Yes applies
    TFormProjVorgangKonditionen d;
    open(d);
    d.Frame->wwDBSpinEdit1->setValue(4.5);
    d.close();
    // ASSERT and not EXPECT, because the next line reads the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QString::fromUtf8("Möchten Sie die Änderungen speichern?"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_DOUBLE_EQ(d.Frame->wwDBSpinEdit1->value(), 4.5);
    answer = mrYes;
    // The edit is still pending after Abort, so closing again asks again and this time gets Yes.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrOk);
    // The first spin edit belongs to PROZ_LIEFER: 4.5 typed comes back as 4.5000.
    EXPECT_EQ(InTr("select PROZ_LIEFER from T_KONDITIONEN where ID='kv1'"), "4.5000");
  }
  {  // No discards
    asked.clear();
    answer = mrNo;
    TFormProjVorgangKonditionen d;
    open(d);
    d.Frame->wwDBSpinEdit3->setValue(8);
    // reject() has to lead to the same question as close().
    d.reject();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(d.result(), mrAbort);
    // Discarding must also clean the shared module, otherwise the next dialog would open with the
    // 8 still pending.
    EXPECT_FALSE(k_->IsModified());
    EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_MONTAGE"), 0);
  }
  {  // OK applies without asking
    asked.clear();
    TFormProjVorgangKonditionen d;
    // answer is still mrNo here, so a question asked by mistake would be recorded and would also
    // discard the 6 expected below.
    open(d);
    d.Frame->wwDBSpinEdit7->setValue(6);
    Screenshot(d, "konditionen_dialog_geaendert");
    d.BtnOK->click();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(InTr("select PROZ_VK from T_KONDITIONEN where ID='kv1'"), "6.0000");
  }
}

}  // namespace
