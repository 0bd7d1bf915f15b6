// The conversion wizard on a real tenant: the kinds an invoice may go
// into, the step checks, the next number of a chosen kind, the marks of a
// parts list and its components, the number question on the last step,
// and a conversion with its answers that opens nothing when cancelled.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <functional>

#include "ArtikelZeilenSupport.h"
#include "UiTestSupport.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitDialogHelpers.h"
#include "UnitVorgangWandelnWizzard.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

struct TWandeln : TFormVorgangWandelnWizzard {
  using TFormVorgangWandelnWizzard::TFormVorgangWandelnWizzard;
  void Next() { BitBtn2Click(); }
  void Art(int art) {
    wwDBComboBox1->setCurrentIndex(wwDBComboBox1->findData(QString::number(art)));
    emit wwDBComboBox1->activated(wwDBComboBox1->currentIndex());
  }
  int Step() const { return FrameWizzardSteps1->GetCurrentStep(); }
  std::string Marken() const {
    std::string s;
    for (int r = 0; r < Grid->rowCount(); ++r) s += Grid->item(r, 0)->checkState() == Qt::Checked ? "J" : "N";
    return s;
  }
};

class VorgangWandelnTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a3", 1}});  // a3: a parts list of two components
  }
  void TearDown() override {
    db::PlatformDbSlots() = {};
    OrdersDbTest::TearDown();
  }
  TRecordingDialogs dialogs_;
};

TEST_F(VorgangWandelnTest, AnInvoiceOffersOnlyTheCreditNote) {
  Exec(tenant_, {"update T_VORGANG set VORGANGSART=-5 where ID='v1'"});
  TWandeln w(*dm_);
  w.Init("v1", vaRechnung);
  ASSERT_EQ(w.wwDBComboBox1->count(), 1);
  EXPECT_EQ(w.wwDBComboBox1->itemData(0).toString(), "-6");
  EXPECT_EQ(w.wwDBComboBox1->currentIndex(), 0) << "the credit note is chosen";
  EXPECT_TRUE(w.Edit1->text().startsWith("GU-")) << "with its number: " << w.Edit1->text().toStdString();
  TWandeln q(*dm_);
  q.Init("v1", vaAngebot);
  EXPECT_EQ(q.wwDBComboBox1->count(), 6);
}

TEST_F(VorgangWandelnTest, StepsMarksAndTheNumberQuestion) {
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                 "values ('v2', 'p1', 'kunde', 'k-anna', -3, 'AU-7', 'N')"});
  TWandeln w(*dm_);
  w.Init("v1", vaAngebot);
  w.show();
  w.Next();
  EXPECT_TRUE(w.GroupNeu->isVisible()) << "the kind, number and date of a new document on arriving";
  // no kind, then appending without a document
  EXPECT_THROW(w.Next(), std::runtime_error);
  w.RadioButton2->setChecked(true);
  EXPECT_TRUE(w.GroupNeu->isHidden());
  try {
    w.Next();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Kein Vorgang ausgewählt!");
  }
  EXPECT_EQ(w.Step(), 2);
  w.RadioButton1->setChecked(true);
  w.Art(vaBestellungKunde);
  EXPECT_FALSE(w.Edit1->text().isEmpty()) << "the next number of the kind";
  w.Next();
  ASSERT_EQ(w.Step(), 3);
  EXPECT_EQ(w.Marken(), "JJJJ");
  EXPECT_FALSE(w.Grid->isEnabled()) << "all chosen: no single marks";
  w.CheckBox1->click();
  EXPECT_TRUE(w.Grid->isEnabled());
  // a component unticked: its parent and sibling follow, the other line stays
  int komponente = -1;
  for (int r = 0; r < w.Grid->rowCount(); ++r)
    if (w.Grid->item(r, 2)->text() == "H-31") komponente = r;
  ASSERT_GE(komponente, 0);
  w.Grid->item(komponente, 0)->setCheckState(Qt::Unchecked);
  std::string erwartet;
  for (int r = 0; r < w.Grid->rowCount(); ++r) erwartet += w.Grid->item(r, 2)->text() == "H-1" ? "J" : "N";
  EXPECT_EQ(w.Marken(), erwartet);
  w.Next();
  ASSERT_EQ(w.Step(), 4);

  // a number in use: No stays, Yes takes the next free one
  w.Edit1->setText("AU-7");
  std::vector<QString> gefragt;
  int antwort = mrNo;
  w.AskNummer = [&](const QString& t) {
    gefragt.push_back(t);
    return antwort;
  };
  w.Next();
  EXPECT_TRUE(w.isVisible());
  antwort = mrYes;
  w.Next();
  EXPECT_EQ(gefragt.size(), 2u);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), mrOk);
  const TWandelnAuswahl a = w.Auswahl();
  EXPECT_NE(a.Vorgangsnummer, "AU-7");
  EXPECT_FALSE(dm_->IsVorgangsnummerVorhanden(a.Vorgangsnummer));

  // the answers convert only the chosen line
  TDMVorgang m(*dm_, &dialogs_);
  m.Init("", "v1", "", 0);
  m.Open("");
  const std::string ziel = m.WandelnAusfuehren(a).str();
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + ziel + "'"), "1");
  EXPECT_EQ(Q("select VORGANGSNUMMER from T_VORGANG where ID='" + ziel + "'"), a.Vorgangsnummer);
}

// What the wizard tells on "weiter", as the user sees it: the step checks
// and the number question are warnings; the wizard stays on its step.
TEST_F(VorgangWandelnTest, StepChecksAndTheNumberQuestionAreWarnings) {
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                 "values ('v2', 'p1', 'kunde', 'k-anna', -3, 'AU-7', 'N')"});
  struct {
    const char* why;
    std::function<void(TWandeln&)> vorbereiten;
    int schritt;  // where the wizard stays
    const char* text;
  } cases[] = {
      {"a new document without kind", [](TWandeln&) {}, 2, "Die Eingabe darf nicht leer sein!"},
      {"appending without a document", [](TWandeln& w) { w.RadioButton2->setChecked(true); }, 2,
       "Kein Vorgang ausgewählt!"},
      {"a number in use on the last step",
       [](TWandeln& w) {
         w.Art(vaBestellungKunde);
         w.Next();
         w.Next();
         w.Edit1->setText("AU-7");
       },
       4, "Vorgangsnummer bereits vorhanden! Möchten Sie automatisch die nächst höhere verwenden?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TWandeln w(*dm_);
    w.Init("v1", vaAngebot);
    w.show();
    w.Next();
    c.vorbereiten(w);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      icon = box->icon();
      text = box->text();
      box->reject();  // the escape button: OK, or Abbrechen for the question
    });
    w.BitBtn2->click();
    EXPECT_EQ(text.toStdString(), c.text);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Step(), c.schritt);
  }
}

TEST_F(VorgangWandelnTest, TheNumberItDrewGivesWayWhenTakenMeanwhileATypedOneDoesNot) {
  TWandeln w(*dm_);
  w.Init("v1", vaAngebot);
  w.Art(vaBestellungKunde);
  const std::string gezogen = w.Edit1->text().toStdString();
  ASSERT_FALSE(gezogen.empty());
  TDMVorgang m(*dm_, &dialogs_);
  m.Init("", "v1", "", 0);
  m.Open("");
  // typed over, the number is the user's: one in use is refused, not replaced
  w.Edit1->setText("AN-1");
  try {
    m.WandelnAusfuehren(w.Auswahl());
    ADD_FAILURE() << "a typed number in use was replaced";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Vorgangsnummer bereits vorhanden.");
  }
  // the drawn number, stored by another workstation before OK
  w.Edit1->setText(QString::fromStdString(gezogen));
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                 "values ('v2', 'p1', 'kunde', 'k-anna', -3, '" + gezogen + "', 'N')"});
  const std::string ziel = m.WandelnAusfuehren(w.Auswahl()).str();
  const std::string nummer = Q("select VORGANGSNUMMER from T_VORGANG where ID='" + ziel + "'");
  EXPECT_GT(nummer, gezogen) << "the next free number of the kind";
  EXPECT_EQ(nummer.substr(0, 3), gezogen.substr(0, 3));
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + ziel + "'"), "4");
}

TEST_F(VorgangWandelnTest, CancelledConversionChangesNothing) {
  const std::string vorher = Q("select count(*) from T_VORGANG") + Q("select count(*) from T_VORGANGSZEILEN") +
                             Q("select VORGANGSSTATUS from T_VORGANG where ID='v1'");
  EXPECT_TRUE(WandelnMitWizzard(*dm_, "v1", nullptr, [](QDialog&) { return int(mrCancel); }).empty());
  EXPECT_EQ(Q("select count(*) from T_VORGANG") + Q("select count(*) from T_VORGANGSZEILEN") +
                Q("select VORGANGSSTATUS from T_VORGANG where ID='v1'"),
            vorher);
  // the wizard's answers as given: the whole quote into an order
  const TUID ziel = WandelnMitWizzard(*dm_, "v1", nullptr, [](QDialog& d) {
    auto& w = static_cast<TFormVorgangWandelnWizzard&>(d);
    w.wwDBComboBox1->setCurrentIndex(w.wwDBComboBox1->findData(QString::number(vaAuftragsbestaetigung)));
    w.ArtGewaehlt();
    return int(mrOk);
  });
  ASSERT_FALSE(ziel.empty());
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + ziel.str() + "'"), "4");
}

}  // namespace

// The lines' prices carry the marks of the user's number format.
TEST_F(VorgangWandelnTest, PricesShowTheUsersMarks) {
  const QLocale before;
  struct TFall {
    QLocale Locale;
    const char* Muster;
  };
  const TFall faelle[] = {{QLocale(QLocale::German, QLocale::Germany), R"(^-?\d{1,3}(\.\d{3})*,\d\d$)"},
                          {QLocale(QLocale::English, QLocale::UnitedStates), R"(^-?\d{1,3}(,\d{3})*\.\d\d$)"}};
  for (const TFall& f : faelle) {
    SCOPED_TRACE(f.Locale.name().toStdString());
    QLocale::setDefault(f.Locale);
    TWandeln w(*dm_);
    w.Init("v1", vaAngebot);
    w.show();
    w.Next();
    w.RadioButton1->setChecked(true);
    w.Art(vaBestellungKunde);
    w.Next();
    ASSERT_EQ(w.Step(), 3);
    ASSERT_GT(w.Grid->rowCount(), 0);
    const QRegularExpression muster(QString::fromLatin1(f.Muster));
    for (int r = 0; r < w.Grid->rowCount(); ++r)
      EXPECT_TRUE(muster.match(w.Grid->item(r, 5)->text()).hasMatch()) << w.Grid->item(r, 5)->text().toStdString();
  }
  QLocale::setDefault(before);
}
