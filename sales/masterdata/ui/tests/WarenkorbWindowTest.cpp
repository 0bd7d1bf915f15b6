// The purchasing windows on real widgets and a real tenant: the basket
// lists a handed-over line, the purchase-order wizard proposes what is
// still to order and writes it on OK, the receipt wizard books it, the
// log and the purchase-order list show the result.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

#include "LagerSupport.h"
#include "UnitBLWizzard.h"
#include "UnitBestellenWizzard.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMBL.h"
#include "UnitDMLager.h"
#include "UnitDMWareneingangProtokoll.h"
#include "UnitWarenkorb.h"
#include "SalesMasterdataUiSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

void Shot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    w->show();
    w->setMinimumSize(1280, 800);
    w->resize(1280, 800);
    QApplication::processEvents();
    w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
  }
}

// Steps a wizard to its last page and finishes it with "weiter".
void Durchklicken(TFormWizzard& w, int steps, const std::function<void(int)>& onStep) {
  for (int s = 1; s <= steps; ++s) {
    onStep(s);
    w.BitBtn2->click();
  }
}

class WarenkorbWindowTest : public LagerDbTest {
 protected:
  void SetUp() override {
    LagerDbTest::SetUp();
    TBestellenWizzardDaten w(*dm_);
    w.Init("v1");
    w.Fertigstellen();
    record_ = Record("vz1");
    Exec(tenant_, {"update T_BESTELL_LAGER set BEM = 2 where ID = '" + record_ + "'"});
  }
  std::string record_;
};

TEST_F(WarenkorbWindowTest, BasketWizardsLogAndList) {
  TFrameWarenkorb frame(*dm_);
  frame.SetProjekt({});
  ASSERT_EQ(frame.wwDBGrid1->rowCount(), 1);
  EXPECT_EQ(frame.wwDBGrid1->item(0, 0)->text(), "L-1 LIEF");
  EXPECT_EQ(frame.wwDBGrid1->item(0, 5)->text(), "5");  // "zu bestellen"
  Shot(&frame, "warenkorb");

  {
    TFormBLWizzard w(*dm_);
    w.Init("lief", {});
    ASSERT_EQ(w.Lager().CDS_BL.RecordCount(), 1u);
    // need 5, ordered 2: proposes 3
    EXPECT_EQ(w.wwDBGrid1->model()->index(0, 5).data().toInt(), 3);
    EXPECT_EQ(w.wwDBGrid1->model()->index(0, 4).data().toInt(), 5);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Durchklicken(w, 5, [&](int s) {
      if (s == 3) Shot(&w, "bl-wizzard-artikel");
      if (s == 5) {
        Shot(&w, "bl-wizzard-zusammenfassung");
        // 3 x 12,50 with 19 % tax: 7,125 is stored as 7,13 and shown so
        EXPECT_TRUE(w.LabelSumme->text().contains(QStringLiteral("Gesamtpreis (Steuer): 7,13")))
            << w.LabelSumme->text().toStdString();
      }
    });
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
  }
  EXPECT_EQ(Counters(record_), "5/5/0/0/0");

  {
    TFormWareneingangWizzard w(*dm_);
    w.Init({});
    ASSERT_EQ(w.Lager().CDS_BL.RecordCount(), 1u);
    EXPECT_EQ(w.MaxMengeErhalten, 5);
    // more than outstanding stops at it
    w.wwDBGrid1->model()->setData(w.wwDBGrid1->model()->index(0, 6), 9, Qt::EditRole);
    EXPECT_EQ(w.Lager().CDS_BL.AsInteger("MENGE_EDIT"), 5);
    w.wwDBGrid1->model()->setData(w.wwDBGrid1->model()->index(0, 6), 4, Qt::EditRole);
    Durchklicken(w, 4, [&](int s) {
      if (s == 2) Shot(&w, "we-wizzard");
    });
  }
  EXPECT_EQ(Counters(record_), "5/5/4/0/4");

  frame.JvPageControl1->setCurrentIndex(2);
  ASSERT_EQ(frame.FrameWareneingangProtokoll1->wwDBGrid1->rowCount(), 1);
  EXPECT_EQ(frame.FrameWareneingangProtokoll1->wwDBGrid1->item(0, 5)->text(), "4");
  Shot(&frame, "wareneingangsprotokoll");

  frame.JvPageControl1->setCurrentIndex(1);
  TFrameBL& bl = *frame.FrameBL1;
  ASSERT_EQ(bl.wwDBGrid1->rowCount(), 1);
  EXPECT_EQ(bl.wwDBGrid2->item(0, 2)->text(), "3");
  EXPECT_FALSE(bl.BitBtn2->isEnabled());  // no report window
  // a preset moves the period: no order in last year's December
  bl.SetZeitraum(4);
  EXPECT_EQ(bl.wwDBGrid1->rowCount(), 1);
  Shot(&frame, "bestellungen");
  bl.wwDBDateTimePicker1->setDate(QDate(2000, 1, 1));
  bl.wwDBDateTimePicker2->setDate(QDate(2000, 1, 31));
  EXPECT_EQ(bl.wwDBGrid1->rowCount(), 0);
  // clearing one date shows every date
  bl.wwDBDateTimePicker1->setDate(bl.wwDBDateTimePicker1->minimumDate());
  EXPECT_EQ(bl.wwDBGrid1->rowCount(), 1);
}

// A purchase order needs a line: with every quantity at 0 finishing is
// refused with a message, nothing is written and the wizard stays on its
// summary; the totals there show the user's marks.
TEST_F(WarenkorbWindowTest, PurchaseOrderWithoutLinesIsRefused) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TFormBLWizzard w(*dm_);
  w.Init("lief", {});
  w.show();
  ASSERT_EQ(w.Lager().CDS_BL.RecordCount(), 1u);
  ASSERT_TRUE(w.wwDBGrid1->model()->setData(w.wwDBGrid1->model()->index(0, 5), 0, Qt::EditRole));
  QStringList boxes;
  // answers the boxes while the test runs; stops with the test
  QTimer closeBoxes;
  QObject::connect(&closeBoxes, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes << box->text();
      box->accept();
    }
  });
  closeBoxes.start(20);
  Durchklicken(w, 5, [&](int s) {
    if (s == 5) {
      EXPECT_TRUE(w.LabelSumme->text().contains(QStringLiteral("0,00"))) << w.LabelSumme->text().toStdString();
      EXPECT_FALSE(w.LabelSumme->text().contains(QStringLiteral("0.00"))) << w.LabelSumme->text().toStdString();
    }
  });
  QApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Es wurde kein Artikel zum Bestellen ausgewählt."))) << boxes[0].toStdString();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 5);
  EXPECT_EQ(Counters(record_), "5/2/0/0/0") << "nothing ordered";
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_BL"), "0");
  w.close();
  QLocale::setDefault(QLocale::c());
}

// The purchasing window reaches the ordering wizard: "Artikel bestellen"
// offers the orders with lines still to hand over and runs the wizard on
// the one chosen, after which the basket shows the new line; with none
// left it says so.
TEST_F(WarenkorbWindowTest, OrderingWizardFromThePurchasingWindow) {
  TFrameWarenkorb frame(*dm_);
  frame.SetProjekt({});
  frame.show();
  ASSERT_TRUE(frame.BitBtnBestellen->isEnabled());
  QStringList boxes, offered;
  int zeilen = -1;
  // answers what comes up, one step a tick; stops with the test
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes << box->text();
      box->accept();
    } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
      offered = input->comboBoxItems();
      input->setTextValue(offered.value(0));
      input->accept();
    } else if (auto* w = qobject_cast<TFormBestellenWizzard*>(modal)) {
      if (zeilen < 0) zeilen = w->wwDBGridZeilen->rowCount();
      // queued: a step may open a box, which this timer must answer too
      QMetaObject::invokeMethod(w->BitBtn2, &QPushButton::click, Qt::QueuedConnection);
    }
  });
  const struct {
    const char* name;
    bool neueZeile;
    const char* box;      // the message expected, or none
    int zeilen;           // lines the wizard lists; -1: no wizard
    int warenkorb;        // basket rows afterwards
  } cases[] = {
      {"all handed over", false, "Kein Vorgang enthält Artikel", -1, 1},
      {"a new line", true, nullptr, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.neueZeile) Zeile("v1", "vz2", 2, 3, "m1");
    boxes.clear();
    offered.clear();
    zeilen = -1;
    answer.start(10);
    frame.BitBtnBestellen->click();
    answer.stop();
    QApplication::processEvents();
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.box))) << boxes[0].toStdString();
      EXPECT_TRUE(offered.isEmpty());
    } else {
      EXPECT_EQ(offered, QStringList{QStringLiteral("N-v1")});
    }
    EXPECT_EQ(zeilen, c.zeilen);
    EXPECT_EQ(frame.wwDBGrid1->rowCount(), c.warenkorb);
  }
}

// The program's registration fills the text hooks: a pre-text typed in the
// wizard is stored as rich text and shown again as the same plain text.
TEST(WarenkorbHooks, TheProgramFillsTheTextHooks) {
  RegisterWarenkorb();
  auto& h = SalesMasterdataUiSlots().Bestellwesen;
  ASSERT_TRUE(h.TextToRichText && h.RichTextToPlain && h.TextbausteinWaehlen && h.ShowHerstABVorgang);
  const std::string rich = h.TextToRichText(QStringLiteral("Lieferung bis Freitag, Größe 3 × 4 €"));
  EXPECT_TRUE(rich.starts_with("{\\rtf"));
  EXPECT_EQ(h.RichTextToPlain(rich), "Lieferung bis Freitag, Größe 3 × 4 €");
  EXPECT_EQ(h.RichTextToPlain("{\\rtf1 abgebrochen"), "") << "a damaged text shows nothing";
}

}  // namespace
