// The article windows on real widgets and a real tenant: the deletion
// wizard's blocks (stock, open quantity, also a negative one), the
// deletion of a bill with its children while order copies stay, the list
// frame's filters and nested children, and the multi-edit dialog writing
// exactly the ticked columns of exactly the ticked rows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <cstdlib>

#include "LagerSupport.h"
#include "UnitArtikelLoeschenWizzard.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameArtikelliste.h"
#include "UnitArtikelliste.h"
#include "DBGrid.h"
#include <QLineEdit>
#include <QPushButton>
#include "Translation.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

void Shot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
  }
}

class ArtikellisteWindowTest : public LagerDbTest {
 protected:
  void SetUp() override {
    LagerDbTest::SetUp();
    qvoConfig->AktRechte.ART_LESEN = true;
  }
  // Steps the wizard forward as far as "weiter" lets it; the step reached.
  int Weiter(TFormArtikelLoeschenWizzard& w, int steps) {
    for (int i = 0; i < steps && w.BitBtn2->isEnabled(); ++i) w.BitBtn2->click();
    return w.FrameWizzardSteps1->GetCurrentStep();
  }
};

}  // namespace

TEST_F(ArtikellisteWindowTest, StockOrAnOpenQuantityStopsTheWizard) {
  struct Case {
    const char* name;
    const char* rows;  // T_BESTELL_LAGER rows of article 'x'
    int stepReached;
  };
  const Case cases[] = {
      {"stock in a store", "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('b1', 'LB', 'own', 'x', 2)", 2},
      {"ordered 5, received 3", "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM) values ('b1', 'lief', 'x', 5, 3)", 3},
      {"ordered 3, received 5", "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM) values ('b1', 'lief', 'x', 3, 5)", 3},
      {"ordered 5, received 5, store empty",
       "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM) values ('b1', 'lief', 'x', 5, 5)", 7},
  };
  for (const auto& c : cases) {
    Exec(tenant_, {"delete from T_BESTELL_LAGER where ART_ID = 'x'", "delete from T_ART where ID = 'x'",
                   "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('x', 'X-1', 1)", c.rows});
    {
      TFormArtikelLoeschenWizzard w(*dm_);
      w.Init("x");
      EXPECT_EQ(Weiter(w, 10), c.stepReached) << c.name;
      if (c.stepReached < 7) {
        EXPECT_FALSE(w.BitBtn2->isEnabled()) << c.name;
        EXPECT_TRUE(w.Texte[c.stepReached - 1]->text().startsWith("Artikel kann nicht gelöscht werden!")) << c.name;
        w.BitBtn1->click();  // cancel
      }
    }
    EXPECT_EQ(Q("select count(*) from T_ART where ID = 'x'"), c.stepReached < 7 ? "1" : "0") << c.name;
  }
}

TEST_F(ArtikellisteWindowTest, FinishingDeletesBillAndChildrenWhileOrderCopiesStay) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, BEARBEITER) values ('bom', 'S-1', "
                 "'SET', 2, 'otto')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, PARENT) values ('k1', 'K-1', 'KIND', "
                 "1, 'bom')"});
  Vorgang("v2", 1, "kunde");
  Zeile("v1", "vz7", 2, 1, "bom");
  Zeile("v2", "vz8", 1, 1, "bom");
  TFormArtikelLoeschenWizzard w(*dm_);
  w.Init("bom");
  EXPECT_TRUE(w.Gesperrt && w.HatKinder && w.InVorgaengen);
  EXPECT_FALSE(w.Lagerbestand || w.OffeneBestellungen);
  EXPECT_EQ(w.LabelSperrBenutzer->text(), "otto");
  EXPECT_EQ(w.GridKinder->model()->rowCount(), 1);
  EXPECT_EQ(w.GridVorgaenge->model()->rowCount(), 2);
  // "zurück" on the first step closes without deleting
  {
    TFormArtikelLoeschenWizzard z(*dm_);
    z.Init("bom");
    z.BitBtn3->click();
    EXPECT_EQ(z.result(), mrAbort);
  }
  EXPECT_EQ(Q("select count(*) from T_ART where ID = 'bom'"), "1");
  EXPECT_EQ(Weiter(w, 6), 7);
  EXPECT_TRUE(w.Texte[6]->text().contains("endgültig"));
  Shot(&w, "artikel-loeschen");
  w.BitBtn2->click();
  EXPECT_EQ(w.result(), mrOk);
  EXPECT_EQ(Q("select count(*) from T_ART where ID in ('bom', 'k1')"), "0");
  EXPECT_EQ(Q("select count(*) from T_ART where URSPRUNG = 'bom'"), "2");
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where ID in ('vz7', 'vz8')"), "2");
}

TEST_F(ArtikellisteWindowTest, ListFiltersOpensChildrenAndHonoursTheReadRight) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT) values ('s1', "
                 "'AB-SET', 'SET', 'Sitzgruppe', 2, 'N')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, PARENT, ANZAHL) "
                 "values ('k1', 'K-1', 'KIND', 'Stuhl', 1, 'N', 's1', 4)",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT) values ('g1', "
                 "'ab-gesperrt', 'ZU', 'Gesperrt', 1, 'J')"});
  TFrameArtikelliste f(*dm_);
  QStringList errors;
  f.ShowError = [&](const QString& t) { errors << t; };
  f.resize(1280, 800);
  f.Init("", nullptr, true, false);
  // without the editor its actions stay off, also after a row change
  EXPECT_FALSE(f.A_New->isEnabled() || f.A_Edit->isEnabled() || f.A_NewList->isEnabled());
  SalesMasterdataSlots().Artikel.Editor = [](TDMMain&, const std::string&, const std::string&, const std::string&,
                                        IFrameqvoPlanung*, db::TTransaction*, bool, bool) { return false; };
  f.Init("", nullptr, true, false);
  EXPECT_TRUE(f.A_New->isEnabled() && f.A_Edit->isEnabled() && f.A_NewList->isEnabled());
  // masters: m1, s1 and k1 (no copies, no order-line articles, no blocked)
  EXPECT_EQ(f.Model->rowCount(), 3);
  f.Edit1->setText("ab");
  EXPECT_EQ(f.Model->rowCount(), 1);
  f.CheckBox1->click();
  EXPECT_EQ(f.Model->rowCount(), 2);
  EXPECT_EQ(f.Model->data(f.Model->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // the bill opens its children in the nested grid
  f.wwDBGrid1->setCurrentIndex(f.Model->index(0, 2));
  ASSERT_EQ(f.DMArtikel->Artikel.AsString("ID"), "s1");
  f.SetExpanded(true);
  EXPECT_TRUE(f.Expanded());
  EXPECT_EQ(f.wwDBGrid2->model()->rowCount(), 1);
  EXPECT_EQ(f.wwDBGrid2->model()->data(f.wwDBGrid2->model()->index(0, 3)).toString(), "4");
  Shot(&f, "artikelliste-frame");
  // a plain article does not open
  f.wwDBGrid1->setCurrentIndex(f.Model->index(1, 2));
  f.SetExpanded(true);
  EXPECT_FALSE(f.Expanded());
  // children list of a bill: the parent's rows and the child actions
  f.Edit1->clear();
  f.Init("s1", nullptr, false, false);
  EXPECT_EQ(f.Model->rowCount(), 1);
  EXPECT_FALSE(f.A_MultiEdit->isVisible());
  EXPECT_TRUE(f.A_AddArticle->isVisible() || !f.isVisible());
  // without the read right: an empty list and no error
  qvoConfig->AktRechte.ART_LESEN = false;
  f.Init("", nullptr, true, false);
  EXPECT_EQ(f.Model->rowCount(), 0);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
  SalesMasterdataSlots().Artikel.Editor = nullptr;
}

// "Exp" ("Artikel suchen") runs the expert search over the list: the button
// is bold while a value filters, and clearing the values shows every row.
TEST_F(ArtikellisteWindowTest, TheExpertSearchFiltersTheList) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT) values ('s1', "
                 "'AB-SET', 'SET', 'Sitzgruppe', 2, 'N')"});
  SalesMasterdataSlots().Artikel.Suchen = [](TDMArtikel& a) { ArtikelSuchen(a); };
  QString kurztext = QStringLiteral("sitz");
  QString titel;
  ArtikelSucheRunner() = [&](QDialog& d) {
    titel = d.windowTitle();
    for (auto& r : dynamic_cast<db::TFilterDialog&>(d).Rows)
      if (r.Field == "KURZTEXT") r.Value->setText(kurztext);
    return int(QDialog::Accepted);
  };
  TFrameArtikelliste f(*dm_);
  f.Init("", nullptr, true, false);
  const int alle = f.Model->rowCount();
  ASSERT_TRUE(f.SpeedButton1->isEnabled());
  f.SpeedButton1->click();
  EXPECT_EQ(titel.toStdString(), "Artikel suchen");
  EXPECT_EQ(f.Model->rowCount(), 1);
  EXPECT_TRUE(f.SpeedButton1->font().bold());
  kurztext.clear();
  f.SpeedButton1->click();
  EXPECT_EQ(f.Model->rowCount(), alle);
  EXPECT_FALSE(f.SpeedButton1->font().bold());
  ArtikelSucheRunner() = nullptr;
  SalesMasterdataSlots().Artikel.Suchen = nullptr;
}

TEST_F(ArtikellisteWindowTest, MultiEditDialogWritesTheTickedColumnsOfTheTickedRows) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PROZ_EK, PROZ_VK, PROZ_MONTAGE) values ('a2', "
                 "'A-2', 1, 10, 5, 1)",
                 "update T_ART set PROZ_EK = 10, PROZ_VK = 5, PROZ_MONTAGE = 1 where ID = 'm1'"});
  TFormStammArtikelMultiEdit d(*dm_);
  d.LoadArtikel();
  EXPECT_EQ(d.Daten.MemData.RecordCount(), 2u);  // order-line copies are not listed
  EXPECT_FALSE(d.JvCalcEdit[2]->isEnabled());
  d.CheckBoxAll->click();  // all off
  // one click on the mark of A-2 ticks it
  ASSERT_TRUE(d.Daten.MemData.Locate("ID", std::string("a2")));
  const int row = d.Daten.MemData.RecNo();
  emit d.wwDBGrid1->clicked(d.wwDBGrid1->model()->index(row, 0));
  d.CheckBoxen[2]->click();  // Verkaufsrabatt
  EXPECT_TRUE(d.JvCalcEdit[2]->isEnabled());
  d.JvCalcEdit[2]->setValue(12.5);
  d.JvCalcEdit[5]->setValue(99);  // its box is not ticked
  d.CheckBoxen[3]->click();       // price basis ticked without a choice: nothing written for it
  Shot(&d, "artikel-multiedit");
  d.ButtonOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Q("select PROZ_EK || '|' || PROZ_VK || '|' || PROZ_MONTAGE || '|' || AUFSCHLAGSBASIS from T_ART where ID "
              "= 'a2'"),
            Q("select '10.0000|12.5000|1.00|' || AUFSCHLAGSBASIS from T_ART where ID = 'm1'"));
  EXPECT_EQ(Q("select PROZ_VK from T_ART where ID = 'm1'"), "5.0000");
}

// In the English interface the list's tool bar and grid titles come from
// the catalogue, not the German source texts.
TEST_F(ArtikellisteWindowTest, EnglishInterfaceTranslatesToolBarAndTitles) {
  const QByteArray language = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "en");
  InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
  ASSERT_EQ(CurrentLanguage(), "en");
  {
    TFrameArtikelliste f(*dm_);
    const std::pair<const char*, const char*> actions[] = {
        {"A_Close", "Close"},   {"A_New", "New"},
        {"A_Edit", "Edit"},     {"A_Copy", "Copy"},
        {"A_MultiEdit", "Multi-edit"}, {"A_ListeLagermengen", "List - stock quantities"},
        {"A_NewList", "Create bill of materials"}, {"A_AddArticle", "Add article"},
        {"A_Delete", "Delete"}, {"A_Print", "Output"},
    };
    for (const auto& [name, text] : actions) {
      SCOPED_TRACE(name);
      QAction* a = f.findChild<QAction*>(QString::fromLatin1(name));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->text().toStdString(), text);
    }
    const char* titles[] = {"\n", "Article type\n", "Article number\nMatch code", "Short text\nDescription",
                            "Purchase price\n", "Sales price\n", "Picture\n"};
    for (int c = 0; c < f.Model->columnCount(); ++c) {
      SCOPED_TRACE(c);
      EXPECT_EQ(f.Model->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    }
    const std::pair<QAction*, const char*> hints[] = {
        {f.A_Copy, "Copy article"},
        {f.A_NewList, "Create a new bill of materials"},
        {f.A_AddArticle, "Add an article to the current bill of materials"},
    };
    for (const auto& [a, hint] : hints) EXPECT_EQ(a->toolTip().toStdString(), hint);
  }
  SwitchTranslationOff();
  if (language.isNull())
    qunsetenv("LANGUAGE");
  else
    qputenv("LANGUAGE", language);
}
