// The ordering wizard, the stock frame and the stock transfer wizard on
// real widgets and a real tenant: bad quantities are refused with a
// message and change nothing, OK writes, the frame shows the stock.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>

#include "LagerSupport.h"
#include "UnitBestellenWizzard.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDialogHelpers.h"
#include "UnitDMLager.h"
#include "UnitFrameBestellLager.h"
#include "UnitLagerumbuchungWizzard.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Answers every message box (Yes / OK) and keeps its text.
struct TBoxes {
  // Holds one entry for every box answered, in order, so a test can compare the size before and
  // after a step to see that exactly one message came up.
  QStringList texts;
  QTimer timer;
  TBoxes() {
    // A modal box runs an event loop of its own inside the call that opened it, and this timer
    // still fires there. That is how the single test thread can answer a box while it waits for
    // that call to return.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        // Yes is looked for first, so a question is agreed to even when its default button is
        // another one.
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes ? yes : box->defaultButton() ? box->defaultButton() : box->buttons().value(0))->click();
      }
    });
    timer.start(10);
  }
};

// A picture of the window for looking at it, when asked for.
void Shot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
  }
}

class LagerWizzardTest : public LagerDbTest {};

TEST_F(LagerWizzardTest, OrderingWizardRefusesBadQuantitiesAndWritesOnOk) {
  // Gives v1 a second line, so that one line can be ordered and the other left out further down.
  Zeile("v1", "vz2", 2, 3, "m1");
  TBoxes boxes;
  bool wechsel = false;
  TFormBestellenWizzard w(*dm_);
  w.SetWechselInsBestellwesen = [&](bool on) { wechsel = on; };
  QString answer;
  // The lambda reads answer by reference: each attempt sets answer first and then runs the action
  // that asks for the quantity.
  w.InputBox = [&](QWidget*, const QString& caption, const QString&, const QString&) -> std::optional<QString> {
    EXPECT_EQ(caption, QStringLiteral("Lagerumbuchung"));
    return answer;
  };
  w.Init("v1");
  ASSERT_EQ(w.wwDBGridZeilen->rowCount(), 2);
  w.BitBtn2->click();
  EXPECT_TRUE(w.Panels[1]->isVisibleTo(&w));
  EXPECT_EQ(w.wwDBGridLager->rowCount(), 2);
  EXPECT_EQ(w.FooterLager[1]->text(), QStringLiteral("15"));
  w.wwDBGridLager->setCurrentCell(1, 0);  // Lager B, 5 pieces
  // No number, zero, negative, one more than the 5 pieces in store, and a value beyond 32 bits.
  // Each must raise exactly one box and leave the line's MENGE_LAGER at 0.
  for (const char* bad : {"drei", "0", "-1", "6", "99999999999"}) {
    answer = QString::fromLatin1(bad);
    const int before = int(boxes.texts.size());
    w.A_AusLagerExecute();
    EXPECT_EQ(boxes.texts.size(), before + 1) << bad;
    EXPECT_EQ(w.Daten().Zeilen[0].MENGE_LAGER, 0) << bad;
  }
  answer = QStringLiteral("2");
  w.A_AusLagerExecute();
  // The line needs 5 pieces: 2 taken from the store leave 3 to order.
  EXPECT_EQ(w.wwDBGridZeilen->item(0, 4)->text(), QStringLiteral("2"));
  EXPECT_EQ(w.wwDBGridZeilen->item(0, 5)->text(), QStringLiteral("3"));
  EXPECT_EQ(w.FooterLager[2]->text(), QStringLiteral("2"));
  EXPECT_TRUE(w.A_InLager->isEnabled());
  w.SelectZeile(1);
  // The second line drops out of the order here, which is why the order page lists one row and vz2
  // gets no record at the end.
  w.A_ZeileNichtbestellen->trigger();
  EXPECT_EQ(w.Daten().Zeilen[1].MENGE_BESTELL, 0);
  w.SelectZeile(0);
  Shot(&w, "h18a-bestellen-uebersicht");
  w.BitBtn2->click();
  EXPECT_EQ(w.wwDBGridLagerUmbuchen->rowCount(), 1);
  Shot(&w, "h18a-bestellen-lager");
  w.BitBtn2->click();
  EXPECT_EQ(w.wwDBGridBestellen->rowCount(), 1);
  w.BitBtn2->click();
  EXPECT_EQ(Record("vz1"), "");  // nothing before OK
  w.BitBtn2->click();            // "weiter" on the last step: OK
  EXPECT_EQ(w.result(), int(mrOk));
  EXPECT_TRUE(wechsel);
  EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("Möchten Sie ins Kelmoria sales Bestellwesen")));
  EXPECT_EQ(Counters(Record("vz1")), "5/2/2/0/2");
  EXPECT_EQ(Record("vz2"), "");
  // Lager B had 5 pieces, and the 2 taken out are booked with the OK.
  EXPECT_EQ(Lam("sB"), "3");
}

TEST_F(LagerWizzardTest, CancellingTheOrderingWizardWritesNothing) {
  TBoxes boxes;
  TFormBestellenWizzard w(*dm_);
  w.InputBox = [](QWidget*, const QString&, const QString&, const QString&) { return QString("1"); };
  w.Init("v1");
  w.BitBtn2->click();
  w.A_AusLagerExecute();
  // Cancels after a quantity was already entered, so the two checks on vz1 and sA prove that the
  // entry had stayed in the wizard.
  w.BitBtn1->click();
  EXPECT_EQ(w.result(), int(mrAbort));
  EXPECT_EQ(Record("vz1"), "");
  EXPECT_EQ(Lam("sA"), "10");
}

TEST_F(LagerWizzardTest, StockFrameAndTransferWizard) {
  // The frame sums both rows of m1: LAM 1 + 1 matches the Kundenlager=2 below, ZBM 4 + 1 the 5 in
  // the second grid.
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, LAM) values ('r1', 'kunde', 'm1', 4, 2, 1)",
                 "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, LAM) values ('r2', 'kunde', 'm1', 1, 1, 1)"});
  TBoxes boxes;
  TFrameBestellLager frame(*dm_);
  frame.resize(900, 520);
  frame.OpenLager(nullptr, "m1");
  ASSERT_EQ(frame.wwDBGrid1->rowCount(), 3);  // the two stores and the customer stores
  QStringList names;
  for (int r = 0; r < 3; ++r) names << frame.wwDBGrid1->item(r, 0)->text() + "=" + frame.wwDBGrid1->item(r, 1)->text();
  EXPECT_TRUE(names.contains(QStringLiteral("Kundenlager=2"))) << names.join(",").toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Lager B=5")));
  EXPECT_EQ(frame.FooterLagerbestand->text(), QStringLiteral("15"));  // master stores only
  ASSERT_EQ(frame.wwDBGrid2->rowCount(), 1);
  EXPECT_EQ(frame.wwDBGrid2->item(0, 2)->text(), QStringLiteral("5"));
  Shot(&frame, "h18a-frame-lager");

  TFormLagerumbuchungWizzard w(*dm_);
  QString answer;
  w.InputBox = [&](QWidget*, const QString&, const QString&, const QString& text) -> std::optional<QString> {
    // The input starts at 0, which is itself among the refused quantities, so confirming it
    // unchanged transfers nothing.
    EXPECT_EQ(text, QStringLiteral("0"));
    return answer;
  };
  w.Init("m1");
  w.BitBtn2->click();
  EXPECT_TRUE(w.Panel2->isVisibleTo(&w));
  EXPECT_TRUE(w.LabelArtikel->text().contains(QStringLiteral("NR-m1")));
  w.wwDBGrid1->selectRow(0);  // Hauptlager 10
  w.wwDBGrid2->selectRow(1);  // Lager B 5
  // 11 is one more than the 10 pieces in the source store.
  for (const char* bad : {"x", "0", "-3", "11"}) {
    answer = QString::fromLatin1(bad);
    const int before = int(boxes.texts.size());
    w.A_AbbuchenExecute();
    EXPECT_EQ(boxes.texts.size(), before + 1) << bad;
  }
  answer = QStringLiteral("3");
  w.A_AbbuchenExecute();
  // 10 - 3 and 5 + 3. These are the wizard's own figures; the database still holds 10 until the
  // wizard is finished.
  EXPECT_EQ(w.wwDBGrid1->item(0, 1)->text(), QStringLiteral("7"));
  EXPECT_EQ(w.wwDBGrid2->item(1, 1)->text(), QStringLiteral("8"));
  Shot(&w, "h18a-lagerumbuchung");
  EXPECT_EQ(Lam("sA"), "10");
  w.BitBtn2->click();
  w.BitBtn2->click();  // OK: committed
  EXPECT_EQ(w.result(), int(mrOk));
  EXPECT_EQ(Lam("sA"), "7");
  EXPECT_EQ(Lam("sB"), "8");
  // The frame shows data it loaded before the transfer, so it must load again. The total stays 15,
  // since 7 + 8 pieces were only moved.
  frame.Lager().RefreshLager("m1");
  frame.Refresh();
  EXPECT_EQ(frame.FooterLagerbestand->text(), QStringLiteral("15"));
}

}  // namespace
