// The calculation page as the user works it: typing a list price and a
// markup recalculates at once in German number formats; a typed sales
// total is taken per piece; bad input gives the calculation error, keeps
// the focus and nothing reaches the row; the bill-of-materials preview.
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdlib>

#include "MasterdataTestSupport.h"
#include "UnitDMArtikel.h"
#include "UnitFrameArtikelkalkulation.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives the calculation page through real key and focus events and checks both the displayed
// texts and the article row behind them. The fixture opens an article, puts it into edit mode and
// hands it to a shown, active frame, whose error messages are collected in a list instead of being
// displayed. Typing recalculates the displayed prices, while leaving a field or pressing the
// update button brings the typed value into the row. The tests therefore type first, move the
// focus and only then read the row.
class ArtikelkalkulationFrameTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
    artikel_ = std::make_unique<TDMArtikel>(*dm_);
    artikel_->Open("-1", "");
    artikel_->BeginEdit("", false, "", Currency(19));
    frame_ = std::make_unique<TFrameArtikelkalkulation>(*dm_);
    // Both callbacks are replaced before the article is attached, so neither an error nor a
    // question can open a dialog that would block the run.
    frame_->ShowError = [this](const QString& t) { errors_ << t; };
    frame_->AskYesNo = [](const QString&) { return true; };
    frame_->SetDataModul(artikel_.get());
    frame_->resize(760, 700);
    frame_->show();
    // Qt gives keyboard focus only to widgets of the active window. Without the activation and the
    // event pass, the hasFocus checks and the writing on leaving a field would not work.
    frame_->activateWindow();
    QApplication::setActiveWindow(frame_.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    // The frame holds only a raw pointer to the article, so it must go before the article is saved
    // and destroyed.
    frame_.reset();
    artikel_->Save(false);
    artikel_.reset();
    MasterdataDbTest::TearDown();
  }
  // Replaces the whole content of the field, since the first key overwrites the selection. Each
  // character arrives as its own key press, so the page also sees unfinished input such as
  // "12345," on the way to "12345,6". The focus stays in the field afterwards.
  void Type(TKalkEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    for (const QChar c : text) {
      // Qt's key codes of printable ASCII are the upper-case characters
      const int key = c.toUpper().unicode();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(e, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(e, &release);
    }
    QApplication::processEvents();
  }
  QString Text(const char* field) { return frame_->Edit(field)->text(); }
  std::unique_ptr<TDMArtikel> artikel_;
  std::unique_ptr<TFrameArtikelkalkulation> frame_;
  QStringList errors_;
};

}  // namespace

// Runs without the fixture and so sets the German locale itself. The second argument of
// ParseBetrag limits the decimals: "1,23456" has five where 4 are allowed and yields no value,
// just like "abc".
TEST(ArtikelkalkulationFormat, GermanNumbers) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatBetrag(Currency::FromString("1234567.5")), QStringLiteral("1.234.567,50"));
  EXPECT_EQ(FormatBetrag(Currency::FromString("-0.5")), QStringLiteral("-0,50"));
  EXPECT_EQ(ParseBetrag(QStringLiteral("1.234,50 EUR"), 4), Currency::FromString("1234.5"));
  EXPECT_EQ(ParseBetrag(QStringLiteral("12,5 %"), 4), Currency::FromString("12.5"));
  EXPECT_FALSE(ParseBetrag(QStringLiteral("abc"), 4));
  EXPECT_FALSE(ParseBetrag(QStringLiteral("1,23456"), 4));
}

TEST_F(ArtikelkalkulationFrameTest, TypingListPriceAndMarkupRecalculatesAtOnce) {
  Type(frame_->Edit("PREIS_LISTE"), QStringLiteral("12345,6"));
  EXPECT_EQ(Text("PREIS_LISTE1"), QStringLiteral("12.345,60 EUR"));
  EXPECT_EQ(Text("PREIS_LISTE"), QStringLiteral("12345,6"));  // what the user types stays
  Type(frame_->Edit("PROZ_AUFSCHLAG"), QStringLiteral("10"));
  // 12345,60 plus 10 % is 13580,16. The gross price adds the 19 % given to BeginEdit: 13580,16 x
  // 1,19 = 16160,3904, shown as 16.160,39.
  EXPECT_EQ(Text("PREIS_ZUSCHLAG"), QStringLiteral("13.580,16 EUR"));
  EXPECT_EQ(Text("PREIS_VK"), QStringLiteral("13.580,16 EUR"));
  EXPECT_EQ(Text("PREIS_BRUTTO"), QStringLiteral("16.160,39 EUR"));
  Type(frame_->Edit("PROZ_VK"), QStringLiteral("5"));
  frame_->ButtonAktualisieren->setFocus();  // leaving the field writes its value
  QApplication::processEvents();
  EXPECT_EQ(artikel_->Artikel.AsCurrency("PROZ_VK"), Currency(5));
  // 13580,16 less 5 % is 12901,152, rounded to 12.901,15. The percentage field itself gets its
  // formatted text only once the focus has left it.
  EXPECT_EQ(Text("PREIS_VK"), QStringLiteral("12.901,15 EUR"));
  EXPECT_EQ(Text("PROZ_VK"), QStringLiteral("5,00 %"));
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_TRUE(frame_->LabelErloes->text().startsWith(QStringLiteral("Summe Erlös (")));

  // what the user sees, for a look at it: KELMORIA_SCREENSHOT_DIR names the folder
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    EXPECT_TRUE(frame_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/artikelkalkulation.png")));
  }
}

TEST_F(ArtikelkalkulationFrameTest, TypedSalesTotalIsPerPieceOfTheCount) {
  // The count must be in the row before the total is typed: 180 for 2 pieces is 90 each, which
  // against the list price of 100 means a discount of 10 %.
  artikel_->Artikel.SetValue("ANZAHL", std::int32_t{2});
  Type(frame_->Edit("PREIS_LISTE"), QStringLiteral("100"));
  Type(frame_->Edit("PREIS_VK"), QStringLiteral("180"));
  EXPECT_EQ(artikel_->Artikel.AsCurrency("PROZ_VK"), Currency(10));
  EXPECT_EQ(Text("PROZ_VK"), QStringLiteral("10,00 %"));
  frame_->ButtonAktualisieren->click();
  // Recalculating from the derived discount must lead back to the typed total: 100 less 10 %,
  // times 2, is 180.
  EXPECT_EQ(artikel_->Artikel.AsCurrency("PREIS_VK"), Currency(180));
}

TEST_F(ArtikelkalkulationFrameTest, BadInputShowsTheErrorKeepsFocusAndLeavesTheRow) {
  Type(frame_->Edit("PREIS_LISTE"), QStringLiteral("100"));
  frame_->ButtonAktualisieren->click();
  const Currency before = artikel_->Artikel.AsCurrency("PROZ_AUFSCHLAG");
  // Three kinds of bad input: no number at all, exponent notation, and digits only but too large a
  // value.
  for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("1e5"), QStringLiteral("999999999999999")}) {
    SCOPED_TRACE(bad.toStdString());
    errors_.clear();
    TKalkEdit* e = frame_->Edit("PROZ_AUFSCHLAG");
    Type(e, bad);
    frame_->ButtonAktualisieren->setFocus();
    QApplication::processEvents();
    // Exactly one message is expected, so handing the focus back to the field must not report the
    // same error again.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0], QStringLiteral("Fehler bei der Artikelkalkulation: ungültige Eingabewerte."));
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(artikel_->Artikel.AsCurrency("PROZ_AUFSCHLAG"), before);
    EXPECT_FALSE(frame_->CheckEingaben());  // the editor saves nothing
  }
  // a sales total for zero pieces cannot be divided
  Type(frame_->Edit("PROZ_AUFSCHLAG"), QStringLiteral("0"));
  frame_->ButtonAktualisieren->setFocus();
  errors_.clear();
  artikel_->Artikel.SetValue("ANZAHL", std::int32_t{0});
  Type(frame_->Edit("PREIS_VK"), QStringLiteral("50"));
  frame_->ButtonAktualisieren->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0], QStringLiteral("Fehler bei der Artikelkalkulation: ungültige Eingabewerte."));
  EXPECT_TRUE(frame_->Edit("PREIS_VK")->hasFocus());
}

TEST_F(ArtikelkalkulationFrameTest, KindChangeAndBillOfMaterialsPreview) {
  Type(frame_->Edit("PREIS_LISTE"), QStringLiteral("500"));
  frame_->ButtonAktualisieren->click();
  frame_->ComboBoxKalkArt->setCurrentIndex(1);
  // setCurrentIndex from code does not emit activated, which Qt reserves for a choice by the user,
  // so the test emits it itself.
  emit frame_->ComboBoxKalkArt->activated(1);
  EXPECT_TRUE(frame_->PageA->isVisibleTo(frame_.get()));
  EXPECT_FALSE(frame_->PageL->isVisibleTo(frame_.get()));
  EXPECT_EQ(artikel_->Artikel.AsString("KALK_ART"), "A");
  EXPECT_EQ(frame_->ComboBoxBasis->count(), 1);
  EXPECT_EQ(frame_->Edit("PREIS_EK")->text(), QStringLiteral("500,00 EUR"));
  EXPECT_THROW(frame_->SetKalkArt("X"), std::runtime_error);
  EXPECT_THROW(frame_->SetDataModul(nullptr), std::runtime_error);

  // The count of 2 tells the two prices apart: PREIS_ZUSCHLAG is per piece and gets multiplied,
  // while PREIS_VK already covers both pieces and must not become 6000.
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PARENT, PREIS_ZUSCHLAG, PREIS_VK, ANZAHL) "
                 "values ('k1', 'K-1', 1, 'bom', 1500, 3000, 2)"});
  frame_->ShowVorschau("bom", "EUR");
  EXPECT_EQ(frame_->FrameKalkVorschau->Werte[2]->text(), QStringLiteral("3.000,00 EUR"));  // 2 x 1500
  EXPECT_EQ(frame_->FrameKalkVorschau->Werte[4]->text(), QStringLiteral("3.000,00 EUR"));
}
