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

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>

#include "MasterdataTestSupport.h"
#include "EditorKeys.h"
#include "Rtf.h"
#include "UnitArtikelEdit.h"
#include "UnitDMArtikel.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameArtikelkalkulation.h"
#include "UnitFrameArtikelliste.h"
#include "UnitArtikelliste.h"
#include "SalesMasterdataUiSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Fixture for the article editor. It holds at most one open form and replaces the editor's
// message, question and input hooks with recorders, so no modal box stops a test. Its articles are
// 'art1' (type 1), the catalogue article 'kat1' (type 0) and 'kat1-vz', a copy of 'kat1' that
// belongs to an order line.
class ArtikelEditTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    // The default locale counts only for locales created afterwards, so it is set before any
    // widget exists. The tests depend on its marks, such as "1.250,00" and "12,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MasterdataDbTest::SetUp();
    // This name is what the tests expect in BEARBEITER while an article is open, and in the remark
    // written when an article is blocked.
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
    SalesMasterdataUiSlots().ArtikelEdit.ShowError = [this](QWidget*, const std::string& t) { errors_.push_back(t); };
    // Records the question and returns whatever answer_ holds at that moment, so a test can refuse
    // first and agree on the next try.
    SalesMasterdataUiSlots().ArtikelEdit.AskYesNo = [this](QWidget*, const std::string& t) {
      questions_.push_back(t);
      return answer_;
    };
    SalesMasterdataUiSlots().ArtikelEdit.InputBox = [](QWidget*, const std::string&, const std::string&, const std::string&) {
      return std::optional<std::string>("120,00");
    };
  }
  void TearDown() override {
    // The form goes first, while the hooks and the data module it uses still exist. The hooks live
    // in a shared structure and point to this fixture, so they are emptied before the base class
    // cleans up.
    form_.reset();
    SalesMasterdataUiSlots().ArtikelEdit = {};
    MasterdataDbTest::TearDown();
  }
  // Opens the editor and lets it settle before returning. The new form is constructed before the
  // assignment destroys an old one, but Init runs after that. References from Frame() or Modul()
  // to the old form are dead from then on.
  TFormArtikelEdit& Open(const std::string& id, const std::string& parent = "", bool vorgangszeile = false,
                         bool stueckliste = false) {
    form_ = std::make_unique<TFormArtikelEdit>(*dm_);
    form_->Init(id, parent, "", nullptr, nullptr, vorgangszeile, stueckliste);
    form_->show();
    QApplication::processEvents();
    return *form_;
  }
  TFrameArtikelEdit& Frame() { return *form_->FrameArtikelEdit1; }
  // Reads the lock holder from the tenant itself, not from the editor's data; an empty string
  // means that nobody is editing the article.
  std::string Bearbeiter(const std::string& id) { return Q("select BEARBEITER from T_ART where ID = '" + id + "'"); }

  std::unique_ptr<TFormArtikelEdit> form_;
  std::vector<std::string> errors_, questions_;
  bool answer_ = true;
};

}  // namespace

TEST_F(ArtikelEditTest, InitShowsPagesAndControlsByKindOfArticle) {
  // One row per kind of article: first the arguments for Open and the planning-only switch, then
  // what Init is expected to show or enable. The ID "-1" stands for a new article.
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
    // Has to be set before Open, because Init decides on the pages while it runs.
    qvoConfig->ForceSalesLight = c.planungsmodus;
    errors_.clear();
    Open(c.id, c.parent, c.vorgangszeile, c.stueckliste);
    // Stops at the first case that did not open properly; the expectations below would only add
    // noise.
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    TFrameArtikelEdit& f = Frame();
    EXPECT_EQ(f.PageVisible(f.TabLager), c.lager);
    EXPECT_EQ(f.PageVisible(f.TabUnterartikel), c.unterartikel);
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckLagerfaehig->isEnabled(), c.lagerfaehigEnabled);
    EXPECT_EQ(f.FrameArtikelZusatz1->SpinAnzahl->isEnabled(), c.anzahlEnabled);
    // The article type is locked in every one of these cases, so it has no column in the table.
    EXPECT_FALSE(f.FrameArtikelZusatz1->ComboArtikeltyp->isEnabled());
    // Visibility is asked relative to the frame, because the frame may lie on a tab that is not in
    // front, where isVisible() would be false for every control.
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckSonderanfertigung->isVisibleTo(f.FrameArtikelZusatz1), c.sonder);
    EXPECT_EQ(f.FrameArtikelkalkulation1->ComboBoxBerechnungsart->isEnabled(), c.berechnungsart);
    EXPECT_EQ(f.FrameArtikelZusatz1->EditGebaeude->isVisibleTo(f.FrameArtikelZusatz1), c.vzFelder);
    EXPECT_EQ(f.FrameArtikelkalkulation1->GroupBoxVorgangszeile->isVisibleTo(f.FrameArtikelkalkulation1), c.vzFelder);
    // the check boxes and the remark are never shown in the planning-only mode
    EXPECT_EQ(f.FrameArtikelZusatz1->CheckGesperrt->isVisibleTo(f.FrameArtikelZusatz1), !c.planungsmodus);
    // A new bill of materials starts as not stock-keeping and with the calculation type "A",
    // whereas the seeded articles use "M".
    if (c.stueckliste) {
      EXPECT_FALSE(f.FrameArtikelZusatz1->CheckLagerfaehig->isChecked());
      EXPECT_EQ(f.Modul().Artikel.AsString("BERECHNUNGSART"), "A");
    }
    // a new article shows "aus Artivon übernehmen"
    EXPECT_EQ(f.FrameArtikelkopf1->A_Add_Artivon_Article->isVisible(), std::string(c.id) == "-1");
    // Leaving through Abbrechen releases the lock, so a later case can open the same article
    // again, as happens with 'art1'.
    form_->BitBtn2->click();
  }
}

// A new manual article of a document: the dialog fits a 1280 x 800 screen
// with its OK button in sight, however tall its pages are.
TEST_F(ArtikelEditTest, TheDialogFitsTheScreenWithItsButtons) {
  TFormArtikelEdit& f = Open("-1", "", true);
  // A window does not shrink below the minimum its layout demands, so pages that are too tall
  // would show up as a height above 760. That limit leaves 40 of the screen's 800 pixels free.
  f.resize(1100, 720);
  QApplication::processEvents();
  EXPECT_LE(f.minimumSizeHint().height(), 760);
  EXPECT_LE(f.height(), 760);
  // Maps the lower edge of the OK button into the form's coordinates; a value above the form's
  // height would mean that the button is cut off.
  const QPoint ok = f.BitBtn1->mapTo(&f, QPoint(0, f.BitBtn1->height()));
  EXPECT_LE(ok.y(), f.height()) << "OK inside the window";
  EXPECT_TRUE(f.BitBtn1->isVisible());
  if (const char* shots = std::getenv("KELMORIA_SCREENSHOT_DIR"))
    f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/manueller-artikel.png"));
}

TEST_F(ArtikelEditTest, CaptionAndNewArticleDefaults) {
  // "-1" is not empty, so a new article is captioned as being edited
  Open("-1");
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Artikel - bearbeiten"));
  EXPECT_EQ(Frame().FrameArtikelkopf1->EditMatchcode->text(), QStringLiteral("Neu"));
  EXPECT_EQ(Frame().FrameArtikelkopf1->EditKurztext->text(), QStringLiteral("Neuer Artikel"));
  EXPECT_FALSE(Frame().FrameArtikelkopf1->EditArtikelnummer->text().isEmpty());
  // The first form is cancelled and destroyed before the next one is built. The second form calls
  // Init directly because Open would also show it, and only the caption is of interest.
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
  // Of the two suppliers, only one is expected to be marked as default after this. The loop below
  // looks for the unticked row instead of assuming which one it is.
  a.Kondition->AddLieferant("lief2", "", "", 0, "A-1");
  auto& k = a.Kondition->CDSKondition;
  ASSERT_EQ(k.RecordCount(), 2u);
  // the user ticks "Standard" of the second supplier in the grid as well
  QAbstractItemModel* model = Frame().FrameArtAdr1->wwDBGrid1->model();
  ASSERT_EQ(model->rowCount(), 2);
  int second = -1;
  for (int r = 0; r < 2; ++r)
    if (model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Unchecked) second = r;
  // If both rows were ticked already, second would still be -1 and the test would stop here,
  // before an invalid index is used.
  ASSERT_GE(second, 0);
  // The grid accepts the second tick; the rule of one default is enforced only when OK is pressed.
  ASSERT_TRUE(model->setData(model->index(second, 0), Qt::Checked, Qt::CheckStateRole));
  form_->BitBtn1->click();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Es darf maximal ein Lieferant als Standardlieferant markiert sein!");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_NE(form_->result(), mrOk);
  // The count comes from the tenant, so it shows that the refusal came before any write, not just
  // that the window stayed open.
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
  // Both suppliers are stored, but only one carries the default mark, so the tick taken back above
  // did not reach the tenant.
  EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID = '" + id + "' and DEFAULTL = 'J'"), "1");
}

TEST_F(ArtikelEditTest, SavingWithoutSupplierAsksOnce) {
  Open("-1");
  const std::string id = Frame().Modul().Artikel.AsString("ID");
  // Answering No must leave the window open and the tenant without the article, so that the same
  // input can be saved on the second try.
  answer_ = false;
  form_->BitBtn1->click();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Für den Artikel wurde kein Lieferant ausgewählt! Trotzdem speichern?");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(Q("select count(*) from T_ART where ID = '" + id + "'"), "0");
  answer_ = true;
  questions_.clear();
  Frame().FrameArtikelkopf1->EditKurztext->setText(QStringLiteral("Drehstuhl"));
  // QLineEdit sends textEdited only for the user's own typing, not for setText, so the signal is
  // sent by hand to make the change count as input.
  emit Frame().FrameArtikelkopf1->EditKurztext->textEdited(QStringLiteral("Drehstuhl"));
  form_->BitBtn1->click();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_EQ(form_->result(), mrOk);
  EXPECT_EQ(form_->GetArtikelID().str(), id);
  EXPECT_EQ(Q("select KURZTEXT from T_ART where ID = '" + id + "'"), "Drehstuhl");
  // Saving through OK must give the lock back as well.
  EXPECT_EQ(Bearbeiter(id), "");
}

// The descriptions are RTF in the tenant: shown with their formatting, an
// edited one written back as RTF, a damaged one shown as stored and not
// written over.
TEST_F(ArtikelEditTest, DescriptionsKeepTheirRichText) {
  // TEXT_VARI lacks its closing brace and so plays the damaged text, while TEXT_STAMM is complete
  // with a bold word. WARENGRUPPE is filled because the seeded 'art1' has none and the row is
  // saved below.
  Exec(tenant_, {"update T_ART set TEXT_STAMM = '{\\rtf1\\ansi Stuhl {\\b fett}\\par}', "
                 "TEXT_VARI = '{\\rtf1 abgebrochen', WARENGRUPPE = (select first 1 ID from T_ART_WARENGRUPPE) "
                 "where ID = 'art1'"});
  answer_ = true;
  Open("art1");
  auto& kopf = *Frame().FrameArtikelkopf1;
  EXPECT_EQ(kopf.TextStamm->toPlainText(), QStringLiteral("Stuhl fett"));
  // Qt writes bold text as font-weight:700 in its HTML, so this shows that the formatting was read
  // and not just the words.
  EXPECT_TRUE(kopf.TextStamm->document()->toHtml().contains(QStringLiteral("font-weight:700")));
  // A description that cannot be read is locked against typing, which keeps its stored form from
  // being replaced.
  EXPECT_TRUE(kopf.TextVari->isReadOnly());
  EXPECT_FALSE(kopf.TextStamm->isReadOnly());
  QTextCursor c(kopf.TextStamm->document());
  c.movePosition(QTextCursor::End);
  kopf.TextStamm->setTextCursor(c);
  // The inserted text contains "ö" and "ß", so the way back through RTF has to carry characters
  // outside ASCII too.
  kopf.TextStamm->insertPlainText(QStringLiteral(" Größe 2"));
  form_->BitBtn1->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  const std::string stored = Q("select TEXT_STAMM from T_ART where ID = 'art1'");
  EXPECT_TRUE(stored.starts_with("{\\rtf")) << stored;
  EXPECT_TRUE(stored.find("\\b") != std::string::npos) << "the bold part stays bold: " << stored;
  // Comparing the plain text keeps the test independent of how the writer arranges its control
  // words.
  EXPECT_EQ(rtf::RtfToPlainText(stored), "Stuhl fett Größe 2");
  // The damaged text must come back character for character although the same row has just been
  // saved.
  EXPECT_EQ(Q("select TEXT_VARI from T_ART where ID = 'art1'"), "{\\rtf1 abgebrochen");
}

TEST_F(ArtikelEditTest, EveryWayOutButOkReleasesTheLockForOtherConnections) {
  // Each entry leaves the open editor in another way. The third one destroys the form it was
  // handed, so nothing may touch that reference after the call.
  const std::pair<const char*, std::function<void(TFormArtikelEdit&)>> ways[] = {
      {"Abbrechen", [](TFormArtikelEdit& f) { f.BitBtn2->click(); }},
      {"window close", [](TFormArtikelEdit& f) { f.close(); }},
      {"destroyed while open", [this](TFormArtikelEdit&) { form_.reset(); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    Open("art1");
    EXPECT_EQ(Bearbeiter("art1"), "anna");  // seen by a second connection at once
    // The input is changed on purpose: every one of these ways has to discard it as well as
    // release the lock.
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
  // The three clicks block, unblock and block again, starting from an article that is not blocked.
  // The remark must then hold one entry, not two.
  box->click();
  box->click();
  box->click();
  const std::string memo = Frame().Modul().Artikel.AsString("SPERRBEMERKUNG");
  EXPECT_EQ(memo.find("Gesperrt von: anna am: "), 0u);
  // Searching from position 1 skips the entry at the very start, so a hit would be a second one.
  EXPECT_EQ(memo.find("Gesperrt von", 1), std::string::npos);
  form_->BitBtn2->click();
}

// Every page of the editor as the user sees it at 1280 x 800 under German
// marks: a bill of materials lists its child, a supplier row shows its
// prices, and each shown page paints. scripts/screenshots.sh keeps the
// pictures (KELMORIA_SCREENSHOT_DIR).
TEST_F(ArtikelEditTest, PagesAsTheUserSeesThem) {
  const QString dir = qEnvironmentVariable("KELMORIA_SCREENSHOT_DIR");
  auto shot = [&](const QString& name) {
    const QPixmap p = form_->grab();
    // A page whose layout needs more room would make the window, and with it the picture, larger
    // than 1280 x 800.
    EXPECT_EQ(p.size(), QSize(1280, 800)) << name.toStdString();
    if (!dir.isEmpty()) {
      EXPECT_TRUE(p.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
  };
  // The right to read articles is granted before the editor opens, since the children page holds
  // an article list.
  qvoConfig->AktRechte.ART_LESEN = true;
  // Adds a second store with a stock of 5 for 'art1', and the bill 'bom' with one child, which is
  // tied to it through PARENT.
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
  // The list is looked up inside the page, so the test also notices if the page was left empty.
  auto* kinder = Frame().TabUnterartikel->findChild<TFrameArtikelliste*>();
  ASSERT_NE(kinder, nullptr);
  ASSERT_EQ(kinder->Model->rowCount(), 1);
  EXPECT_EQ(kinder->GetArtikelnummer(), "A-1");
  shot(QStringLiteral("artikeledit-5"));
  form_->BitBtn2->click();

  Open("art1");
  form_->resize(1280, 800);
  Frame().Modul().Kondition->AddLieferant("lief", "", "", 1250, "A-1");
  QApplication::processEvents();
  EXPECT_EQ(Frame().FrameArtAdr1->wwDBGrid1->model()->index(0, 4).data().toString(), QStringLiteral("1.250,00"));
  QTabWidget* tabs = Frame().JvPageControl1;
  int shown = 0;
  for (int i = 0; i < tabs->count(); ++i) {
    // Pages that are hidden for this article are skipped, because the user could not open them.
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    // The number in the name is the tab's position counted from 1, hidden tabs included, so the
    // numbers may have gaps.
    shot(QStringLiteral("artikeledit-%1").arg(i + 1));
    ++shown;
  }
  EXPECT_EQ(shown, 5) << "all pages but the children's";
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  form_->BitBtn2->click();
}

namespace {

// Types text into the widget that has the focus, key by key as the user does.
void Tippen(const QString& text) {
  for (QChar ch : text) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
  QApplication::processEvents();
}

// A click as the window system delivers it: the focus first, then the button.
void Klicken(QWidget* w) {
  // The order matters: a line edit places its cursor on a press and so drops a selection made on
  // focus-in. Without the focus first, the click cases would not test that.
  w->setFocus(Qt::MouseFocusReason);
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The release names the left button as its cause but no button as held, because it is no longer
  // down by then.
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
  QApplication::processEvents();
}

}  // namespace

// Under German marks the supplier grid shows "1.250,00" and takes what the
// user types in the same marks; a refused amount is reported once and the
// old value stays. (It used to parse its own display text and raise on
// every repaint.)
TEST_F(ArtikelEditTest, SupplierGridShowsAndTakesAmountsInTheUsersMarks) {
  Open("art1");
  form_->resize(1280, 800);
  auto& k = Frame().Modul().Kondition->CDSKondition;
  Frame().Modul().Kondition->AddLieferant("lief", "", "", 1250, "A-1");
  // A value can be set only while the record is being edited. Edit() is called just when the data
  // set is merely browsing, as AddLieferant may have left it open.
  if (k.State() == memtable::TState::Browse) k.Edit();
  k.SetValue("PREIS_EK", Currency::FromString("480"));
  k.Post();
  Frame().JvPageControl1->setCurrentWidget(Frame().TabLieferanten);
  QApplication::processEvents();
  // Grabbing the form makes the grid paint, which runs its display code for each visible cell.
  ASSERT_FALSE(form_->grab().isNull());  // the page paints its rows
  QAbstractItemModel* model = Frame().FrameArtAdr1->wwDBGrid1->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("1.250,00"));
  EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("480,00"));
  // The text offered for editing has to carry the same marks as the display, or an unchanged cell
  // could be refused or misread when it is committed.
  EXPECT_EQ(model->index(0, 4).data(Qt::EditRole).toString(), QStringLiteral("1.250,00")) << "the editor starts with it";
  EXPECT_TRUE(errors_.empty()) << errors_.front();

  // The cases run in this order on the same cell, so each builds on the one before: "99,9" stores
  // 99.9, and the two refused entries must leave exactly that. "1,234" means three decimals here
  // and must not turn into 1234.
  const struct {
    const char* typed;
    bool taken;
    const char* stored;  // PREIS_LISTE afterwards
  } cases[] = {
      {"1.300,50", true, "1300.5"},
      {"99,9", true, "99.9"},
      {"abc", false, "99.9"},
      {"1,234", false, "99.9"},  // more decimals than a price has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    errors_.clear();
    EXPECT_EQ(model->setData(model->index(0, 4), QString::fromUtf8(c.typed), Qt::EditRole), c.taken);
    EXPECT_EQ(k.AsCurrency("PREIS_LISTE").ToString(), c.stored);
    if (c.taken) {
      EXPECT_TRUE(errors_.empty()) << errors_.front();
    } else {
      ASSERT_EQ(errors_.size(), 1u);
      // The message quotes the input exactly as typed.
      EXPECT_EQ(errors_[0], "'" + std::string(c.typed) + "' ist kein gültiger Währungswert");
    }
  }
  form_->BitBtn2->click();
}

// A bill of materials is filled on its children page: "Artikel hinzufügen"
// opens the article selection, the chosen article is copied under the bill
// and saved with it; Abbrechen leaves no child behind.
TEST_F(ArtikelEditTest, ChildrenPageAddsArticlesThroughTheSelection) {
  qvoConfig->AktRechte.ART_LESEN = true;
  // The registration fills in a copy of the current slots, which is then written back. The slots
  // are emptied at the end of the test because TearDown does not do it.
  TArtikelFenster fenster = SalesMasterdataSlots().Artikel;
  RegisterArtikelliste(fenster);
  SalesMasterdataSlots().Artikel = fenster;
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
                 "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL, WARENGRUPPE) values ('bom', 'S-1', "
                 "'SET', 'Sitzgruppe', 2, 'N', 'N', 'N', 'L', 'A', 'EUR', (select first 1 ID from T_ART_WARENGRUPPE))"});
  // Abbrechen comes first: it must leave no child in the tenant, so the single child counted after
  // OK can only come from the second round.
  const struct {
    const char* name;
    bool ok;
    const char* children;  // in the tenant afterwards
  } cases[] = {{"Abbrechen", false, "0"}, {"OK", true, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open("bom");
    Frame().JvPageControl1->setCurrentWidget(Frame().TabUnterartikel);
    auto* liste = Frame().TabUnterartikel->findChild<TFrameArtikelliste*>();
    ASSERT_NE(liste, nullptr);
    EXPECT_TRUE(liste->A_AddArticle->isVisible());
    EXPECT_TRUE(liste->A_AddArticle->isEnabled());
    EXPECT_FALSE(liste->A_NewList->isEnabled()) << "no bill inside a bill";
    EXPECT_EQ(liste->Model->rowCount(), 0);
    bool chosen = false;
    // The action below blocks in the modal selection, so this is queued beforehand and runs inside
    // that window's event loop. If the selection does not open, chosen stays false and the
    // assertion after the trigger fails.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TFormArtikelauswahl*>(QApplication::activeModalWidget());
      if (!dlg) return;
      dlg->FrameArtikelliste1->Edit1->setText(QStringLiteral("K-1"));
      QApplication::processEvents();
      // 'kat1-vz' has the number K-1 too, so the ID is compared to make sure that the catalogue
      // article is chosen and not its copy in the order line.
      chosen = dlg->FrameArtikelliste1->GetArtikelID().str() == "kat1";
      dlg->ButtonOK->click();
    });
    liste->A_AddArticle->trigger();
    ASSERT_TRUE(chosen) << "the selection lists the catalogue article";
    // The child is listed before anything is saved; whether it reaches the tenant depends on the
    // button pressed next.
    ASSERT_EQ(liste->Model->rowCount(), 1);
    EXPECT_EQ(liste->GetArtikelnummer(), "K-1");
    answer_ = true;
    if (c.ok)
      form_->BitBtn1->click();
    else
      form_->BitBtn2->click();
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(Q("select count(*) from T_ART where PARENT = 'bom' and ARTIKELNUMMER_E = 'K-1'"), c.children);
    form_.reset();
  }
  SalesMasterdataSlots().Artikel = {};
}

// Entering a number field selects its text, so "1250" typed over "0,00"
// is 1250 whether the field is reached by Tab or by a click; the
// calculation's refusal is shown once although the box takes the focus.
TEST_F(ArtikelEditTest, NumberFieldsSelectTheirTextOnEntry) {
  Open("art1");
  // Qt gives the keyboard focus only to widgets in the active window, so without this the focus
  // checks below could not succeed.
  QApplication::setActiveWindow(form_.get());
  Frame().JvPageControl1->setCurrentWidget(Frame().TabKalkulation);
  QApplication::processEvents();
  TKalkEdit* preis = Frame().FrameArtikelkalkulation1->Edit("PREIS_LISTE");
  ASSERT_NE(preis, nullptr);
  ASSERT_TRUE(preis->isEnabled());
  Frame().JvPageControl1->setCurrentWidget(Frame().TabLieferanten);
  // The percent field belongs to a supplier row, so one is added, and the controls are then told
  // to follow the data before the field is expected to be enabled.
  Frame().Modul().Kondition->AddLieferant("lief", "", "", 10, "A-1");
  Frame().FrameArtAdr1->KonditionDataChange();
  QApplication::processEvents();
  QDoubleSpinBox* spin = Frame().FrameArtAdr1->SpinProzEK;
  ASSERT_TRUE(spin->isEnabled());
  // Two kinds of field, each entered by Tab and by click. The second entry finds the first one's
  // text still there, and typing has to replace that too.
  const struct {
    const char* name;
    QWidget* page;
    QWidget* field;
    bool click;
    const char* expected;
  } cases[] = {
      {"amount by Tab", Frame().TabKalkulation, preis, false, "1250"},
      {"amount by click", Frame().TabKalkulation, preis, true, "1250"},
      {"percent spin by Tab", Frame().TabLieferanten, spin, false, "12,5"},
      {"percent spin by click", Frame().TabLieferanten, spin, true, "12,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame().JvPageControl1->setCurrentWidget(c.page);
    // Moving the focus to OK first makes every case a real entry into the field, even when the
    // same field was used by the case before.
    form_->BitBtn1->setFocus();
    QApplication::processEvents();
    if (c.click)
      Klicken(c.field == spin ? static_cast<QWidget*>(spin->findChild<QLineEdit*>()) : c.field);
    else
      c.field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(c.field->hasFocus());
    // If the text were not selected on entry, the characters would be inserted into the existing
    // content instead of replacing it.
    Tippen(QString::fromUtf8(c.expected));
    const QString text = c.field == spin ? spin->findChild<QLineEdit*>()->text() : preis->text();
    EXPECT_EQ(text, QString::fromUtf8(c.expected));
  }

  // a refused amount: the box takes the focus from the field, which ends
  // its input once more; the user still sees one box
  Frame().JvPageControl1->setCurrentWidget(Frame().TabKalkulation);
  int boxes = 0;
  // Imitates a real message box: it becomes the active window while the field is still handling
  // the end of its input, so the field loses the focus once more. A second report from that would
  // raise boxes to 2. The box is shown without waiting and goes away when the hook returns.
  Frame().FrameArtikelkalkulation1->ShowError = [&](const QString&) {
    ++boxes;
    QMessageBox box(form_.get());
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::processEvents();
  };
  preis->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  Tippen(QStringLiteral("abc"));
  // Moving on to OK ends the input and so triggers the check of "abc".
  form_->BitBtn1->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(boxes, 1);
  form_->BitBtn2->click();
}

// Escape throws nothing away unasked: unchanged input just closes, changed
// input asks "Möchten Sie die Änderungen speichern?" - Ja saves as OK does,
// Nein discards, Abbrechen keeps the editor with the input.
TEST_F(ArtikelEditTest, EscapeAsksBeforeChangedInputIsLost) {
  // Each row is one way through Escape: whether the input was changed, the answer given, and then
  // what is expected of the editor and of the tenant.
  const struct {
    const char* name;
    bool change;
    QMessageBox::StandardButton answer;  // NoButton: no question expected
    bool open;                           // the editor afterwards
    const char* kurztext;                // in the tenant afterwards
  } cases[] = {
      {"unchanged", false, QMessageBox::NoButton, false, "Stuhl"},
      {"changed, Abbrechen", true, QMessageBox::Cancel, true, "Stuhl"},
      {"changed, Nein", true, QMessageBox::No, false, "Stuhl"},
      {"changed, Ja", true, QMessageBox::Yes, false, "Drehstuhl"},
  };
  // Saving with Ja also raises the question about the missing supplier, which is answered here,
  // apart from the one Escape asks.
  answer_ = true;  // saving without a supplier: yes
  Exec(tenant_, {"update T_ART set WARENGRUPPE = (select first 1 ID from T_ART_WARENGRUPPE) where ID = 'art1'"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open("art1");
    QLineEdit* kurztext = Frame().FrameArtikelkopf1->EditKurztext;
    kurztext->setFocus();
    if (c.change) {
      kurztext->setText(QStringLiteral("Drehstuhl"));
      emit kurztext->textEdited(QStringLiteral("Drehstuhl"));
    }
    // Presses Escape in the field, answers the question if one appears, and returns its text; an
    // empty text means that nothing was asked.
    const QString asked = EscapeAnswering(kurztext, c.answer);
    EXPECT_EQ(asked.isEmpty(), c.answer == QMessageBox::NoButton) << asked.toStdString();
    if (!asked.isEmpty()) {
      EXPECT_EQ(asked, QStringLiteral("Möchten Sie die Änderungen speichern?"));
    }
    EXPECT_EQ(form_->isVisible(), c.open);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    // Only the Abbrechen case gets here. The editor still holds the lock, so it is left through
    // its own button before the lock is checked.
    if (c.open) {
      EXPECT_EQ(kurztext->text(), QStringLiteral("Drehstuhl")) << "the input stays";
      form_->BitBtn2->click();
    }
    EXPECT_EQ(Q("select KURZTEXT from T_ART where ID = 'art1'"), c.kurztext);
    EXPECT_EQ(Bearbeiter("art1"), "");
    form_.reset();
    // Puts the stored text back, so that every case starts from "Stuhl" whatever the one before
    // has saved.
    Exec(tenant_, {"update T_ART set KURZTEXT = 'Stuhl' where ID = 'art1'"});
  }
}
