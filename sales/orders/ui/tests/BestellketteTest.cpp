// The dealer's chain through the real windows on a real tenant: a quote
// with a master article made in the editor, converted into a customer
// order; closing the order offers the ordering wizard, whose question to
// switch to purchasing opens the purchasing window; there the purchase
// order to the article's default supplier is written and the goods are
// received, and the order's lines say so.
#include <QApplication>
#include <QLocale>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

#include "ArtikelZeilenSupport.h"
#include "Unit1Sales.h"
#include "UiTestSupport.h"
#include "UnitBLWizzard.h"
#include "UnitBestellenWizzard.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitVorgangEdit.h"
#include "UnitVorgangWandelnWizzard.h"
#include "UnitWarenkorb.h"
#include "SalesCoreUiSlots.h"
#include "SalesMasterdataUiSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

void Shot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    QApplication::processEvents();
    w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
  }
}

// Steps a wizard to its last page and finishes it with "weiter".
void Durchklicken(TFormWizzard& w, int steps, const std::function<void(int)>& onStep = {}) {
  for (int s = 1; s <= steps; ++s) {
    if (onStep) onStep(s);
    w.BitBtn2->click();
  }
}

class BestellketteTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    qvoConfig->SetShowPreise(true);
    // the stockable chair comes from the supplier, its default one
    Exec(tenant_, {"insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL, ARTIKELNUMMER, PREIS_EK) values "
                   "('k-a2', 'a2', 'lief', 'J', 'L-STUHL', 30)"});
    DMMain = dm_.get();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    DMMain = nullptr;
    QLocale::setDefault(QLocale::c());
    SalesCoreUiSlots() = {};
    SalesMasterdataUiSlots() = {};
    qvoConfig->AktRechte.ADR_LESEN = false;
    OrdersDbTest::TearDown();
  }
  std::unique_ptr<TFormVorgangEdit> Editor(const std::string& id) {
    auto f = std::make_unique<TFormVorgangEdit>(*dm_, nullptr, &dialogs_);
    f->Ask = [this](const QString& text, unsigned) {
      asked_.push_back(text.toStdString());
      return int(mrYes);
    };
    f->OpenVorgang(id);
    f->show();
    f->resize(1280, 800);
    QApplication::processEvents();
    return f;
  }
  std::string Record(const std::string& vorgangID) {
    return Q("select first 1 BESTELL_LAGER_NR from T_VORGANGSZEILEN where VORGANG_ID='" + vorgangID +
             "' and TYP=0");
  }
  std::string Counters(const std::string& record) {
    return Q("select ZBM || '/' || BEM || '/' || GEM || '/' || ZLM || '/' || LAM from T_BESTELL_LAGER where ID = '" +
             record + "'");
  }
  TRecordingDialogs dialogs_;
  std::vector<std::string> asked_;
};

TEST_F(BestellketteTest, QuoteCustomerOrderOrderingWizardPurchaseOrderGoodsReceipt) {
  TForm1Sales haupt([] { return std::unique_ptr<ISalesStartUp>(); });
  RegisterWarenkorb();
  haupt.UpdateActions();

  // the quote: three chairs from the master data, stored on closing
  {
    auto f = Editor("v1");
    dialogs_.Artikel = "a2";
    f->FrameVorgangszeilen1->Action("A_Add_Stamm_Article")->trigger();
    TDMVZ& vz = f->FrameVorgangszeilen1->VZ();
    vz.Edit();
    vz.SetMenge(3);
    vz.Post();
    f->close();
    ASSERT_FALSE(f->isVisible());
  }
  ASSERT_EQ(Q("select MENGE from T_VORGANGSZEILEN where VORGANG_ID='v1' and TYP=0"), "3");

  // converted into a customer order through the conversion wizard
  std::vector<std::string> gefragt;
  const TUID bestellung = WandelnMitWizzard(
      *dm_, "v1", nullptr,
      [](QDialog& d) {
        auto& w = static_cast<TFormVorgangWandelnWizzard&>(d);
        w.wwDBComboBox1->setCurrentIndex(w.wwDBComboBox1->findData(QString::number(vaBestellungKunde)));
        w.ArtGewaehlt();
        return int(mrOk);
      },
      [&](const std::string& frage) {
        gefragt.push_back(frage);
        return true;
      });
  ASSERT_FALSE(bestellung.empty());
  EXPECT_TRUE(gefragt.empty()) << "every article has its supplier: no question";
  EXPECT_EQ(Record(bestellung.str()), "") << "nothing handed over before the order is closed";

  // closing the customer order offers the ordering wizard; its question to switch is answered Yes
  QStringList boxes;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes << box->text();
      box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
    }
  });
  answer.start(10);
  int wizzardZeilen = -1;
  {
    auto f = Editor(bestellung.str());
    f->RunDialog = [&](QDialog* d) {
      auto* w = qobject_cast<TFormBestellenWizzard*>(d);
      if (!w) return d->exec();
      w->show();
      wizzardZeilen = w->wwDBGridZeilen->rowCount();
      Durchklicken(*w, 5, [&](int s) {
        if (s == 2) Shot(w, "kette-bestellen-wizzard");
      });
      return w->result();
    };
    f->close();
    EXPECT_FALSE(f->isVisible());
  }
  BestellwesenWennGewuenscht();
  answer.stop();
  EXPECT_EQ(wizzardZeilen, 1) << "the chair line is offered";
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Möchten Sie ins Kelmoria sales Bestellwesen wechseln?")))
      << boxes.last().toStdString();
  const std::string record = Record(bestellung.str());
  ASSERT_FALSE(record.empty()) << "the line is handed over";
  EXPECT_EQ(Counters(record), "3/0/0/0/0");
  EXPECT_FALSE(haupt.WechselInsBestellwesen) << "the request is taken";

  // Yes opened the purchasing window; its basket lists the line under its supplier
  TFormWarenkorb* fenster = haupt.MDIArea->findChild<TFormWarenkorb*>();
  ASSERT_TRUE(fenster) << "the purchasing window is open";
  TFrameWarenkorb& korb = *fenster->FrameWarenkorb1;
  ASSERT_EQ(korb.wwDBGrid1->rowCount(), 1);
  EXPECT_EQ(korb.wwDBGrid1->item(0, 0)->text(), "L-1 LIEF");
  haupt.resize(1280, 800);
  haupt.show();
  Shot(&haupt, "kette-warenkorb");

  // the purchase order to the default supplier: "-" and "+" change what is ordered
  {
    TFormBLWizzard w(*dm_);
    w.Init("lief", {});
    w.show();
    ASSERT_EQ(w.Lager().CDS_BL.RecordCount(), 1u);
    QAbstractItemModel* m = w.wwDBGrid1->model();
    EXPECT_EQ(m->index(0, 5).data().toInt(), 3);
    Durchklicken(w, 5, [&](int s) {
      if (s != 3) return;
      w.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();  // "Keinen Artikel bestellen."
      EXPECT_EQ(m->index(0, 5).data().toInt(), 0);
      w.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();  // "Alle Artikel bestellen."
      EXPECT_EQ(m->index(0, 5).data().toInt(), 3);
      Shot(&w, "kette-bl-wizzard");
    });
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
  }
  EXPECT_EQ(Counters(record), "3/3/0/0/0");
  EXPECT_EQ(Q("select count(*) from T_BL"), "1");

  // the goods arrive
  {
    TFormWareneingangWizzard w(*dm_);
    w.Init({});
    ASSERT_EQ(w.Lager().CDS_BL.RecordCount(), 1u);
    w.wwDBGrid1->model()->setData(w.wwDBGrid1->model()->index(0, 6), 3, Qt::EditRole);
    Durchklicken(w, 4);
  }
  EXPECT_EQ(Counters(record), "3/3/3/0/3");
  const std::string zeile = Q("select first 1 ID from T_VORGANGSZEILEN where VORGANG_ID='" + bestellung.str() +
                              "' and TYP=0");
  EXPECT_EQ(Q("execute block returns (S integer) as begin execute procedure P_GET_VORGANGSZEILEN_STATUS('" + zeile +
              "') returning_values :S; suspend; end"),
            "6")
      << "Ware erhalten (Wareneingang)";

  // closing the order again offers nothing: everything is handed over
  {
    auto f = Editor(bestellung.str());
    bool wieder = false;
    f->RunDialog = [&](QDialog* d) {
      wieder = wieder || qobject_cast<TFormBestellenWizzard*>(d);
      return int(mrCancel);
    };
    f->close();
    EXPECT_FALSE(wieder);
  }
}

}  // namespace
