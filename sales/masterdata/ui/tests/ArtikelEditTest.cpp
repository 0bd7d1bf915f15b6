// The article editor on a real tenant as the user works it: which pages
// and controls Init shows for each kind of article, the caption, the
// refusal of two default suppliers, the question before saving without a
// supplier, and that every way out other than OK releases the lock for
// other connections.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>

#include "../../tests/MasterdataTestSupport.h"
#include "Rtf.h"
#include "UnitArtikelEdit.h"
#include "UnitDMArtikel.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameArtikelkalkulation.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class ArtikelEditTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
    Exec(tenant_,
         {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'LIEF2', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-lief2', 'lief2', 'Firma', 'Zweitlieferant', 'o1', 'J', 'J')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
          "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL) values ('art1', 'A-1', 'STUHL', 'Stuhl', 1, "
          "'J', 'N', 'N', 'L', 'M', 'EUR')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
          "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL) values ('kat1', 'K-1', 'TISCH', 'Tisch', 0, "
          "'J', 'N', 'N', 'L', 'M', 'EUR')",
          // a copy of kat1 in some order line
          "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
          "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, URSPRUNG, VORGANGZEILE_ID) values ('kat1-vz', 'K-1', 'TISCH', "
          "'Tisch', 0, 'J', 'N', 'N', 'L', 'M', 'kat1', 'vz9')"});
    ArtikelEditHooks().ShowError = [this](QWidget*, const std::string& t) { errors_.push_back(t); };
    ArtikelEditHooks().AskYesNo = [this](QWidget*, const std::string& t) {
      questions_.push_back(t);
      return answer_;
    };
    ArtikelEditHooks().InputBox = [](QWidget*, const std::string&, const std::string&, const std::string&) {
      return std::optional<std::string>("120,00");
    };
  }
  void TearDown() override {
    form_.reset();
    ArtikelEditHooks() = {};
    MasterdataDbTest::TearDown();
  }
  TFormArtikelEdit& Open(const std::string& id, const std::string& parent = "", bool vorgangszeile = false,
                         bool stueckliste = false) {
    form_ = std::make_unique<TFormArtikelEdit>(*dm_);
    form_->Init(id, parent, "", nullptr, nullptr, vorgangszeile, stueckliste);
    form_->show();
    QApplication::processEvents();
    return *form_;
  }
  TFrameArtikelEdit& Frame() { return *form_->FrameArtikelEdit1; }
  std::string Bearbeiter(const std::string& id) { return Q("select BEARBEITER from T_ART where ID = '" + id + "'"); }

  std::unique_ptr<TFormArtikelEdit> form_;
  std::vector<std::string> errors_, questions_;
  bool answer_ = true;
};

}  // namespace

TEST_F(ArtikelEditTest, InitShowsPagesAndControlsByKindOfArticle) {
  struct TCase {
    const char* name;
    const char* id;
    const char* parent;
    bool vorgangszeile, stueckliste, planungsmodus;
    // expected
    bool lager, unterartikel, lagerfaehigEnabled, anzahlEnabled, sonder, berechnungsart, vzFelder;
  };
  const TCase cases[] = {
      {"new article", "-1", "", false, false, false, false, false, true, false, false, false, false},
      {"new bill of materials", "-1", "", false, true, false, false, true, false, false, false, true, false},
      {"new article inside a bill", "-1", "art1", false, false, false, false, false, true, true, false, false, false},
      {"stock-keeping master", "art1", "", false, false, false, true, false, true, false, false, false, false},
      {"catalogue master with an order-line copy", "kat1", "", false, false, false, true, false, false, false, true,
       false, false},
      {"order-line copy of a catalogue article", "kat1-vz", "", true, false, false, false, false, false, false, true,
       false, true},
      {"planning-only mode", "art1", "", false, false, true, false, false, true, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    qvoConfig->ForceSalesLight = c.planungsmodus;
    errors_.clear();
    Open(c.id, c.parent, c.vorgangszeile, c.stueckliste);
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    TFrameArtikelEdit& f = Frame();
    EXPECT_EQ(f.PageVisible(f.TabLager), c.lager);
    EXPECT_EQ(f.PageVisible(f.TabUnterartikel), c.unterartikel);
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckLagerfaehig->isEnabled(), c.lagerfaehigEnabled);
    EXPECT_EQ(f.FrameArtikelZusatz1->SpinAnzahl->isEnabled(), c.anzahlEnabled);
    EXPECT_FALSE(f.FrameArtikelZusatz1->ComboArtikeltyp->isEnabled());
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckSonderanfertigung->isVisibleTo(f.FrameArtikelZusatz1), c.sonder);
    EXPECT_EQ(f.FrameArtikelkalkulation1->ComboBoxBerechnungsart->isEnabled(), c.berechnungsart);
    EXPECT_EQ(f.FrameArtikelZusatz1->EditGebaeude->isVisibleTo(f.FrameArtikelZusatz1), c.vzFelder);
    EXPECT_EQ(f.FrameArtikelkalkulation1->GroupBoxVorgangszeile->isVisibleTo(f.FrameArtikelkalkulation1), c.vzFelder);
    // the check boxes and the remark are never shown in the planning-only mode
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckGesperrt->isVisibleTo(f.FrameArtikelZusatz1), !c.planungsmodus);
    if (c.stueckliste) {
      EXPECT_FALSE(f.FrameArtikelZusatz1->CheckLagerfaehig->isChecked());
      EXPECT_EQ(f.Modul().Artikel.AsString("BERECHNUNGSART"), "A");
    }
    // a new article shows "aus Artivon übernehmen"
    EXPECT_EQ(f.FrameArtikelkopf1->A_Add_Artivon_Article->isVisible(), std::string(c.id) == "-1");
    form_->BitBtn2->click();
  }
}

TEST_F(ArtikelEditTest, CaptionAndNewArticleDefaults) {
  // "-1" is not empty, so a new article is captioned as being edited
  Open("-1");
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Artikel - bearbeiten"));
  EXPECT_EQ(Frame().FrameArtikelkopf1->EditMatchcode->text(), QStringLiteral("Neu"));
  EXPECT_EQ(Frame().FrameArtikelkopf1->EditKurztext->text(), QStringLiteral("Neuer Artikel"));
  EXPECT_FALSE(Frame().FrameArtikelkopf1->EditArtikelnummer->text().isEmpty());
  form_->BitBtn2->click();
  form_.reset();
  form_ = std::make_unique<TFormArtikelEdit>(*dm_);
  form_->Init("", "", "", nullptr, nullptr, false, false);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Artikel - neu"));
}

TEST_F(ArtikelEditTest, TwoDefaultSuppliersAreRefusedAndNothingIsSaved) {
  Open("-1");
  TDMArtikel& a = Frame().Modul();
  const std::string id = a.Artikel.AsString("ID");
  a.Kondition->AddLieferant("lief", "", "", 0, "A-1");
  a.Kondition->AddLieferant("lief2", "", "", 0, "A-1");
  auto& k = a.Kondition->CDSKondition;
  ASSERT_EQ(k.RecordCount(), 2u);
  // the user ticks "Standard" of the second supplier in the grid as well
  QAbstractItemModel* model = Frame().FrameArtAdr1->wwDBGrid1->model();
  ASSERT_EQ(model->rowCount(), 2);
  int second = -1;
  for (int r = 0; r < 2; ++r)
    if (model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Unchecked) second = r;
  ASSERT_GE(second, 0);
  ASSERT_TRUE(model->setData(model->index(second, 0), Qt::Checked, Qt::CheckStateRole));
  form_->BitBtn1->click();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Es darf maximal ein Lieferant als Standardlieferant markiert sein!");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_NE(form_->result(), mrOk);
  EXPECT_EQ(Q("select count(*) from T_ART where ID = '" + id + "'"), "0");
  // back to one default: the save goes through with both suppliers
  errors_.clear();
  ASSERT_TRUE(model->setData(model->index(second, 0), Qt::Unchecked, Qt::CheckStateRole));
  form_->BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(form_->result(), mrOk);
  EXPECT_TRUE(questions_.empty());  // with suppliers there is no question
  EXPECT_EQ(Q("select count(*) from T_ART where ID = '" + id + "'"), "1");
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID = '" + id + "'"), "2");
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID = '" + id + "' and DEFAULTL = 'J'"), "1");
}

TEST_F(ArtikelEditTest, SavingWithoutSupplierAsksOnce) {
  Open("-1");
  const std::string id = Frame().Modul().Artikel.AsString("ID");
  answer_ = false;
  form_->BitBtn1->click();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Für den Artikel wurde kein Lieferant ausgewählt! Trotzdem speichern?");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(Q("select count(*) from T_ART where ID = '" + id + "'"), "0");
  answer_ = true;
  questions_.clear();
  Frame().FrameArtikelkopf1->EditKurztext->setText(QStringLiteral("Drehstuhl"));
  emit Frame().FrameArtikelkopf1->EditKurztext->textEdited(QStringLiteral("Drehstuhl"));
  form_->BitBtn1->click();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_EQ(form_->result(), mrOk);
  EXPECT_EQ(form_->GetArtikelID().str(), id);
  EXPECT_EQ(Q("select KURZTEXT from T_ART where ID = '" + id + "'"), "Drehstuhl");
  EXPECT_EQ(Bearbeiter(id), "");
}

// The descriptions are RTF in the tenant: shown with their formatting, an
// edited one written back as RTF, a damaged one shown as stored and not
// written over.
TEST_F(ArtikelEditTest, DescriptionsKeepTheirRichText) {
  Exec(tenant_, {"update T_ART set TEXT_STAMM = '{\\rtf1\\ansi Stuhl {\\b fett}\\par}', "
                 "TEXT_VARI = '{\\rtf1 abgebrochen', WARENGRUPPE = (select first 1 ID from T_ART_WARENGRUPPE) "
                 "where ID = 'art1'"});
  answer_ = true;
  Open("art1");
  auto& kopf = *Frame().FrameArtikelkopf1;
  EXPECT_EQ(kopf.TextStamm->toPlainText(), QStringLiteral("Stuhl fett"));
  EXPECT_TRUE(kopf.TextStamm->document()->toHtml().contains(QStringLiteral("font-weight:700")));
  EXPECT_TRUE(kopf.TextVari->isReadOnly());
  EXPECT_FALSE(kopf.TextStamm->isReadOnly());
  QTextCursor c(kopf.TextStamm->document());
  c.movePosition(QTextCursor::End);
  kopf.TextStamm->setTextCursor(c);
  kopf.TextStamm->insertPlainText(QStringLiteral(" Größe 2"));
  form_->BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  const std::string stored = Q("select TEXT_STAMM from T_ART where ID = 'art1'");
  EXPECT_TRUE(stored.starts_with("{\\rtf")) << stored;
  EXPECT_TRUE(stored.find("\\b") != std::string::npos) << "the bold part stays bold: " << stored;
  EXPECT_EQ(rtf::RtfToPlainText(stored), "Stuhl fett Größe 2");
  EXPECT_EQ(Q("select TEXT_VARI from T_ART where ID = 'art1'"), "{\\rtf1 abgebrochen");
}

TEST_F(ArtikelEditTest, EveryWayOutButOkReleasesTheLockForOtherConnections) {
  const std::pair<const char*, std::function<void(TFormArtikelEdit&)>> ways[] = {
      {"Abbrechen", [](TFormArtikelEdit& f) { f.BitBtn2->click(); }},
      {"window close", [](TFormArtikelEdit& f) { f.close(); }},
      {"destroyed while open", [this](TFormArtikelEdit&) { form_.reset(); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    Open("art1");
    EXPECT_EQ(Bearbeiter("art1"), "anna");  // seen by a second connection at once
    Frame().FrameArtikelkopf1->EditKurztext->setText(QStringLiteral("Geändert"));
    emit Frame().FrameArtikelkopf1->EditKurztext->textEdited(QStringLiteral("Geändert"));
    leave(*form_);
    EXPECT_EQ(Bearbeiter("art1"), "");
    EXPECT_EQ(Q("select KURZTEXT from T_ART where ID = 'art1'"), "Stuhl");
    // the second connection may now write the row
    Exec(tenant_, {"update T_ART set INFO1 = 'frei' where ID = 'art1'"});
    EXPECT_EQ(Q("select INFO1 from T_ART where ID = 'art1'"), "frei");
  }
}

TEST_F(ArtikelEditTest, LockRemarkIsRewrittenNotAppendedOnRecheck) {
  Open("art1");
  QCheckBox* box = Frame().FrameArtikelZusatz1->CheckGesperrt;
  box->click();
  box->click();
  box->click();
  const std::string memo = Frame().Modul().Artikel.AsString("SPERRBEMERKUNG");
  EXPECT_EQ(memo.find("Gesperrt von: anna am: "), 0u);
  EXPECT_EQ(memo.find("Gesperrt von", 1), std::string::npos);
  form_->BitBtn2->click();
}

TEST_F(ArtikelEditTest, PagesAsTheUserSeesThem) {
  const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "KELMORIA_SCREENSHOT_DIR not set";
  Exec(tenant_, {"insert into T_ART_LAGER (ID, NAME, DEFAULTL) values ('LB', 'Lager Ulm', 'N')",
                 "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sB', 'LB', 'own', 'art1', 5)",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
                 "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL) values ('bom', 'S-1', 'SET', "
                 "'Sitzgruppe', 2, 'N', 'N', 'N', 'L', 'A', 'EUR')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
                 "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, PARENT) values ('bom-1', 'A-1', 'STUHL', 'Stuhl', 1, "
                 "'N', 'N', 'N', 'L', 'M', 'bom')"});
  Open("bom");
  form_->resize(1280, 800);
  Frame().JvPageControl1->setCurrentWidget(Frame().TabUnterartikel);
  QApplication::processEvents();
  EXPECT_TRUE(form_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/artikeledit-5.png")));
  form_->BitBtn2->click();
  Open("art1");
  form_->resize(1280, 800);
  Frame().Modul().Kondition->AddLieferant("lief", "", "", 0, "A-1");
  QApplication::processEvents();
  QTabWidget* tabs = Frame().JvPageControl1;
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    const QString file = QString::fromUtf8(dir) + QStringLiteral("/artikeledit-%1.png").arg(i + 1);
    EXPECT_TRUE(form_->grab().save(file));
  }
  form_->BitBtn2->click();
}
