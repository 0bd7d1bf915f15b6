// The article module against a real tenant: a new article's defaults,
// save and reopen, the copies of the own number, a new article inside a
// bill of materials saved as master and child copy, the lock of masters
// only, the field protection, the picture rule, the order-line currency,
// the calculation written into the row and the deletion.
#include <QLocale>

#include <filesystem>
#include <fstream>

#include "MasterdataTestSupport.h"
#include "UnitBmpToJpeg.h"
#include "UnitDMArtikel.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Amounts are parsed from text, so an expected value such as 1243.55 does not pass through a
// binary double in the test before it is compared.
Currency C(const char* s) { return Currency::FromString(s); }

// Stands in for the message boxes, so the module can be driven without a user. Texts are recorded
// in the order they arrive. Errors and plain information share one list, so a check of errors also
// catches an unexpected information box.
struct TDialogs : TArtikelDialogs {
  // The answer given to the yes/no/cancel question; a case sets it before the module asks.
  // AskYesNo ignores it and says yes.
  TAntwort antwort = TAntwort::Ja;
  std::vector<std::string> errors, questions;
  void ShowError(const std::string& t) override { errors.push_back(t); }
  void Information(const std::string& t) override { errors.push_back(t); }
  // The comma operator records the text first and then returns the answer as the value of the
  // expression.
  bool AskYesNo(const std::string& t) override { return questions.push_back(t), true; }
  TAntwort AskYesNoCancel(const std::string& t) override { return questions.push_back(t), antwort; }
  std::string PictureOpenFile() override { return {}; }
  std::string PictureSaveFile() override { return {}; }
};

class DMArtikelTest : public MasterdataDbTest {
 protected:
  // The user name set here is the one the lock test expects to find in BEARBEITER.
  void SetUp() override {
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
  }
  // A new plain article saved with the given own number; returns its key.
  std::string NeuerArtikel(const std::string& nummer, const std::string& parent = "") {
    TDMArtikel a(*dm_);
    // No row has the key -1, so the dataset opens empty and BeginEdit then appends the new row
    // with its defaults. A parent is handed to both calls.
    a.Open("-1", parent);
    a.BeginEdit(parent, false, "", C("19"));
    a.Artikel.SetValue("ARTIKELNUMMER_E", nummer);
    // The key is already assigned before anything is saved. It is read while the new row is
    // current, and inside a bill of materials it belongs to the master, not to the child copy.
    const std::string id = a.Artikel.AsString("ID");
    a.Save(true);
    return id;
  }
};

}  // namespace

TEST_F(DMArtikelTest, NewArticleGetsItsDefaultsAndComesBackAsSaved) {
  std::string id;
  {
    // The block destroys the first module before the article is opened again, so the second half
    // checks what the database holds and not what was left in memory.
    TDMArtikel a(*dm_);
    a.Open("-1", "");
    // Opening with -1 adds nothing by itself; the row appears with BeginEdit.
    EXPECT_EQ(a.Artikel.RecordCount(), 0u);
    a.BeginEdit("", false, "", C("19"));
    const auto& t = a.Artikel;
    id = t.AsString("ID");
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(t.AsInteger("ANZAHL"), 1);
    EXPECT_EQ(t.AsCurrency("MENGE"), Currency(1));
    EXPECT_EQ(t.AsString("MATCHCODE"), "Neu");
    EXPECT_EQ(t.AsString("KURZTEXT"), "Neuer Artikel");
    EXPECT_EQ(t.AsString("KALK_ART"), "L");
    EXPECT_EQ(t.AsString("AUFSCHLAGSBASIS"), "EK_PREIS");
    EXPECT_EQ(t.AsInteger("ARTIKELTYP"), 1);
    EXPECT_EQ(t.AsString("BERECHNUNGSART"), "M");
    EXPECT_EQ(t.AsString("LAGERFAEHIG"), "J");
    EXPECT_EQ(t.AsString("GESPERRT"), "N");
    EXPECT_EQ(t.AsString("SONDERANFERTIGUNG"), "N");
    EXPECT_EQ(t.AsString("COMQVO_HERST_ID"), "XX");
    EXPECT_EQ(t.AsString("WAEHRUNGSKUERZEL"), "EUR");
    EXPECT_EQ(t.AsCurrency("WAEHRUNGSFAKTOR"), Currency(1));
    EXPECT_EQ(t.AsCurrency("PROZ_MWST"), C("19"));
    EXPECT_FALSE(t.IsNull("WARENGRUPPE"));  // the first article group
    EXPECT_FALSE(t.AsString("ARTIKELNUMMER_E").empty());
    // A new article counts as modified before any field has been typed, because the row itself is
    // still unsaved.
    EXPECT_TRUE(a.IsModified());
    // The surrounding blanks are deliberate: the reopened row must show the number without them,
    // in this column and in its copies.
    a.Artikel.SetValue("ARTIKELNUMMER_E", std::string("  A-100  "));
    a.Artikel.SetValue("PREIS_LISTE", C("1000"));
    a.Artikel.SetValue("PROZ_AUFSCHLAG", C("10"));
    a.Artikel.SetValue("PROZ_VK", C("5"));
    // The markup is applied to the list price and the discount to the result: 1000 plus 10 % is
    // 1100, and 1100 less 5 % (55) is 1045.
    a.Kalkulieren();
    EXPECT_EQ(a.Artikel.AsCurrency("PREIS_ZUSCHLAG"), C("1100"));
    EXPECT_EQ(a.Artikel.AsCurrency("PREIS_VK"), C("1045"));
    a.Save(true);
  }
  TDMArtikel b(*dm_);
  b.Open(id, "");
  ASSERT_EQ(b.Artikel.RecordCount(), 1u);
  const auto& t = b.Artikel;
  EXPECT_EQ(t.AsString("ARTIKELNUMMER_E"), "A-100");  // trimmed
  // These three columns were not set here; saving fills them from the trimmed own number.
  for (const char* f : {"ARTIKELNUMMER_H", "COMQVO_BASIS_ART_NR", "COMQVO_GRAFIK_ART_NR"})
    EXPECT_EQ(t.AsString(f), "A-100") << f;
  EXPECT_EQ(t.AsCurrency("PREIS_VK"), C("1045"));
  // The sales price plus 19 % tax: 1045 + 198.55 = 1243.55.
  EXPECT_EQ(t.AsCurrency("PREIS_BRUTTO"), C("1243.55"));
  // Saving also has to release the lock, otherwise the article would stay reserved for its last
  // editor.
  EXPECT_TRUE(t.IsNull("BEARBEITER"));
  // the list's amount in the user's marks
  EXPECT_EQ(t.AsString("VK"), (QLocale().toString(1045) + QLocale().decimalPoint() + QStringLiteral("00 EUR")).toStdString());
  // Own number and match code share one column, separated by a carriage return. "Neu" is the
  // default match code, which was left alone here.
  EXPECT_EQ(t.AsString("ART_MATCH"), "A-100\rNeu");
  // Opening a stored article and reading its fields must not mark it as changed, unlike the new
  // one above.
  EXPECT_FALSE(b.IsModified());
}

TEST_F(DMArtikelTest, NewBillOfMaterialsAndNewArticleInsideIt) {
  std::string bom;
  {
    TDMArtikel a(*dm_);
    a.Open("-1", "");
    // The second argument asks for a bill of materials, which changes three defaults against a
    // plain article: type 2 instead of 1, calculation kind A instead of M, and not kept in stock.
    a.BeginEdit("", true, "", C("19"));
    EXPECT_EQ(a.Artikel.AsInteger("ARTIKELTYP"), 2);
    EXPECT_EQ(a.Artikel.AsString("BERECHNUNGSART"), "A");
    EXPECT_EQ(a.Artikel.AsString("LAGERFAEHIG"), "N");
    bom = a.Artikel.AsString("ID");
    // The bill has to be stored first, because the next article refers to its key as parent.
    a.Save(true);
  }
  const std::string master = NeuerArtikel("A-200", bom);
  // the master and a child copy under the bill whose source is the master
  EXPECT_EQ(Q("select count(*) from T_ART where ARTIKELNUMMER_E = 'A-200'"), "2");
  // The returned key is that of the master, which stands on its own: its PARENT is empty although
  // it was created from inside the bill.
  EXPECT_EQ(Q("select PARENT from T_ART where ID = '" + master + "'"), "");
  EXPECT_EQ(Q("select count(*) from T_ART where PARENT = '" + bom + "' and URSPRUNG = '" + master + "'"), "1");
}

TEST_F(DMArtikelTest, OnlyMastersInTheOwnTransactionAreLocked) {
  const std::string id = NeuerArtikel("A-300");
  {
    TDMArtikel a(*dm_);
    a.Open(id, "");
    a.BeginEdit("", false, "", C("19"));
    // The lock is read from the table while the module is still editing, so it has to be visible
    // before Save ends the edit.
    EXPECT_EQ(Q("select BEARBEITER from T_ART where ID = '" + id + "'"), "anna");  // committed at once
    // Save(false) ends the edit without storing anything, and it must take the lock back as well.
    a.Save(false);
  }
  EXPECT_EQ(Q("select BEARBEITER from T_ART where ID = '" + id + "'"), "");
  // an order-line copy edited in its owner's transaction is never locked
  Exec(tenant_, {"update T_ART set VORGANGZEILE_ID = 'vz1' where ID = '" + id + "'"});
  // Declared outside the block, so the transaction outlives the module that works in it.
  db::TTransaction owner(&dm_->IBDatabase1);
  {
    TDMArtikel a(*dm_);
    // The foreign transaction is handed over before the dataset is opened, so that opening and
    // editing both run inside it.
    a.SetTransaction(&owner);
    owner.Start();
    a.Open(id, "");
    a.BeginEdit("", false, "", C("19"));
    // The field is read from the module's own row: in the owner's transaction BeginEdit leaves it
    // empty, whereas the first half found the user's name there.
    EXPECT_EQ(a.Artikel.AsString("BEARBEITER"), "");
    // The owner ends its transaction itself; the module is not asked to save or cancel.
    owner.Rollback();
  }
}

// Protection depends on the article type together with the special-make flag. Type 0 without the
// flag is protected, type 3 with the flag is open, and type 1 is open even without it.
TEST_F(DMArtikelTest, CatalogueArticlesAreProtectedUnlessSpecialMake) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, SONDERANFERTIGUNG) values ('fos', 'F-1', 0, 'N')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, SONDERANFERTIGUNG) values ('ofml', 'F-2', 3, 'J')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, SONDERANFERTIGUNG) values ('eig', 'E-1', 1, 'N')"});
  struct TCase {
    const char* id;
    bool geschuetzt;
  };
  for (const TCase& c : {TCase{"fos", true}, TCase{"ofml", false}, TCase{"eig", false}}) {
    SCOPED_TRACE(c.id);
    TDMArtikel a(*dm_);
    a.Open(c.id, "");
    for (const char* f : {"TEXT_STAMM", "TEXT_VARI", "ARTIKELNUMMER_E", "MATCHCODE", "KURZTEXT", "PREIS_LISTE"})
      EXPECT_EQ(a.IsReadOnly(f), c.geschuetzt) << f;
    // The discount stays open on the protected article too, since the protection covers the
    // catalogue's texts, numbers and list price.
    EXPECT_FALSE(a.IsReadOnly("PROZ_VK"));
    if (c.geschuetzt) {
      // setting the special make unlocks them at once
      a.Artikel.Edit();
      a.Artikel.SetValue("SONDERANFERTIGUNG", std::string("J"));
      // The handler is called directly after the value is set. The answer has to change on the
      // same open row, without saving or reopening it.
      a.IBDataSetArtikelSONDERANFERTIGUNGChange();
      EXPECT_FALSE(a.IsReadOnly("KURZTEXT"));
    }
  }
}

TEST_F(DMArtikelTest, PictureQuestionAtTheSizeLimits) {
  const auto dir = std::filesystem::temp_directory_path() / "artikel-bilder";
  std::filesystem::create_directories(dir);
  // Writes a plain grey picture of the given size, three bytes per pixel, and returns its path.
  // The stream is a temporary that ends with its statement, so the file is closed before the
  // module reads it.
  auto jpeg = [&](int w, int h) {
    const auto path = dir / (std::to_string(w) + "x" + std::to_string(h) + ".jpg");
    const auto data = RgbToJpeg(std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, 128), w, h);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    return path.string();
  };
  struct TCase {
    int w, h;
    bool asks;
    TArtikelDialogs::TAntwort antwort;
    int storedW, storedH;  // 0: nothing stored
  };
  using A = TArtikelDialogs::TAntwort;
  // The limits are 200 wide and 150 high, both still accepted without a question. Yes scales to
  // fit, keeps the proportions and rounds to the nearest pixel: 201x150 gives 150 * 200 / 201 =
  // 149.25, so 149; 200x151 gives 198.7, so 199; 300x100 gives 66.7, so 67. No stores the picture
  // as it is, cancel stores nothing.
  const TCase cases[] = {
      {200, 150, false, A::Ja, 200, 150}, {201, 150, true, A::Ja, 200, 149},  {200, 151, true, A::Ja, 199, 150},
      {100, 151, true, A::Nein, 100, 151}, {300, 100, true, A::Ja, 200, 67}, {300, 100, true, A::Abbrechen, 0, 0},
      {150, 150, false, A::Ja, 150, 150},
  };
  const std::string id = NeuerArtikel("A-400");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The size rule is checked by itself as well, so a wrong limit can be told from a wrong dialog
    // path.
    EXPECT_EQ(BildAufloesungZuGross(c.w, c.h), c.asks);
    TDialogs d;
    d.antwort = c.antwort;
    TDMArtikel a(*dm_, nullptr, &d);
    a.Open(id, "");
    a.BildEinfuegenAusDatei(jpeg(c.w, c.h));
    EXPECT_EQ(d.questions.size(), c.asks ? 1u : 0u);
    // get_if yields a null pointer when the field holds no bytes, which is how a cancelled picture
    // shows here.
    const auto* bild = std::get_if<db::TBytes>(&a.Artikel.Value("BILD"));
    if (c.storedW == 0) {
      EXPECT_EQ(bild, nullptr);
    } else {
      ASSERT_NE(bild, nullptr);
      std::vector<std::uint8_t> rgb;
      int w = 0, h = 0;
      // The stored bytes are decoded again, because the size has to be right in the JPEG itself.
      ASSERT_TRUE(JpegToRgb(*bild, rgb, w, h));
      EXPECT_EQ(w, c.storedW);
      EXPECT_EQ(h, c.storedH);
    }
    // Discards the picture, so the next case starts from an article without one. The cancel case
    // relies on this: it expects an empty field right after a case that stored a picture.
    a.Save(false);
  }
  // no JPEG: the error box and nothing stored; a missing file: nothing at all
  TDialogs d;
  TDMArtikel a(*dm_, nullptr, &d);
  a.Open(id, "");
  const auto bad = (dir / "kaputt.jpg").string();
  std::ofstream(bad) << "kein Bild";
  a.BildEinfuegenAusDatei(bad);
  a.BildEinfuegenAusDatei((dir / "fehlt.jpg").string());
  // One comparison covers both calls: exactly one message for the unreadable content, and none
  // added by the missing file.
  EXPECT_EQ(d.errors, std::vector<std::string>{"Fehler beim öffnen der jpg Datei!"});
  EXPECT_TRUE(a.Artikel.IsNull("BILD"));
}

TEST_F(DMArtikelTest, OrderLineArticleTakesTheCustomersCurrency) {
  // The currency is reached over a chain of rows: article copy, order line, order, customer. Line
  // and article point at each other, so the line's ART_ID is set by an update once the article
  // exists.
  Exec(tenant_,
       {"insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('wk', 'kunde', 'CHF', "
        "'Franken', 1.5, 'N')",
        "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p', 'P1', 'N')",
        "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, KUNDEN_ID) values ('v', 'p', -1, "
        "'AN1', 'N', 'kunde')",
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('vz', 'v', 0, 3)",
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, WAEHRUNGSKUERZEL, PREIS_VK) values "
        "('kopie', 'vz', 'A-1', 1, 'EUR', 12.5)",
        "update T_VORGANGSZEILEN set ART_ID = 'kopie' where ID = 'vz'"});
  TDMArtikel a(*dm_);
  a.Open("kopie", "");
  // The article row itself says EUR; the currency of the order's customer takes precedence.
  EXPECT_EQ(a.GetWaehrungskuerzel(), "CHF");
  ASSERT_EQ(a.VZ.RecordCount(), 1u);
  // Quantity of the line times the article's sales price: 3 * 12.5 = 37.5.
  EXPECT_EQ(a.VZ.AsCurrency("ZEILENGESAMTPREIS_CALC"), C("37.5"));
  // recomputed from the article's current sales price while it is edited
  a.Artikel.Edit();
  a.Artikel.SetValue("PREIS_VK", C("10"));
  // 3 * 10 = 30. The line's dataset was not reopened, so its calculated column is not what answers
  // here.
  EXPECT_EQ(a.GetZeilengesamtpreisCalc(), C("30"));
}

TEST_F(DMArtikelTest, CalculationUsesTypedValuesKeepsTypedAmountsAndRefusesBadRows) {
  const std::string id = NeuerArtikel("A-500");
  TDMArtikel a(*dm_);
  a.Open(id, "");
  a.BeginEdit("", false, "", C("19"));
  a.Artikel.SetValue("PREIS_LISTE", C("200"));
  a.Kalkulieren();
  // With a list price and no percentages the amount passes through unchanged, which gives the
  // later steps a base of 200.
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_VK"), C("200"));
  // a percentage being typed replaces the row's value; -1 means not given
  TKalkVorgaben v;
  // 200 plus 50 % is 300, although the row's own markup is still zero.
  v.ProzAufschlag = C("50");
  a.KalkulierenMit(nullptr, {}, v);
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_ZUSCHLAG"), C("300"));
  EXPECT_EQ(a.Artikel.AsCurrency("PROZ_AUFSCHLAG"), Currency());  // the control writes it itself
  // Without given values the row counts again. The 50 % was not remembered from the call before,
  // so the amount falls back to 200.
  a.KalkulierenMit(nullptr, {}, TKalkVorgaben{});
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_ZUSCHLAG"), C("200"));
  a.Artikel.SetValue("PROZ_AUFSCHLAG", C("20"));
  // The given value is skipped and the row's markup applies: 200 plus 20 % is 240.
  v.ProzAufschlag = Currency(-1);  // typed -1: the stored 20 % is used
  a.KalkulierenMit(nullptr, {}, v);
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_ZUSCHLAG"), C("240"));
  // Takes the markup out again. Otherwise the typed 150 would be measured against 240 and give a
  // discount of 37.5 % instead of 25 %.
  a.Artikel.SetValue("PROZ_AUFSCHLAG", Currency());
  a.Kalkulieren();
  // a typed sales price: the discount back-calculated, the typed amount kept
  a.Artikel.SetValue("PREIS_VK", C("150"));
  // Works the discount back from the amount: (200 - 150) / 200 = 25 %.
  a.SetPreisVK(C("150"));
  TKalkBehalten keep;
  // Tells the calculation not to write over the sales price the user typed, while the other
  // outputs are still derived from it, such as the gross price of 150 * 1.19 = 178.5.
  keep.PreisVK = true;
  a.KalkulierenMit(nullptr, keep, {});
  EXPECT_EQ(a.Artikel.AsCurrency("PROZ_VK"), C("25"));
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_VK"), C("150"));
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_BRUTTO"), C("178.5"));
  // switching to kind A: the list base becomes the purchase base
  a.SetKalkArt("A");
  EXPECT_EQ(a.Artikel.AsString("AUFSCHLAGSBASIS"), "EK_PREIS");
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_EK"), C("200"));
  EXPECT_EQ(a.Artikel.AsCurrency("PROZ_VK"), C("25"));  // stays
  // an unknown kind in the row: the calculation error, the outputs unchanged
  a.Artikel.SetValue("KALK_ART", std::string("X"));
  EXPECT_THROW(a.Kalkulieren(), EKalkulationsfehler);
  // The calculation fails before it writes, so the row keeps the gross price of the last good run.
  EXPECT_EQ(a.Artikel.AsCurrency("PREIS_BRUTTO"), C("178.5"));
  // Discards the edit. The stored kind is therefore still the default L, neither the A nor the X
  // set on the way.
  a.Save(false);
  EXPECT_EQ(Q("select KALK_ART from T_ART where ID = '" + id + "'"), "L");
}

TEST_F(DMArtikelTest, ATypedCalculationFieldMovesTheOthers) {
  const std::string id = NeuerArtikel("A-600");
  // The cases start from a list price of 200. A charge percentage yields its own amount, not a
  // total: 10 % delivery is 20. Worked back, 300 after markup means (300 - 200) / 200 = 50 %, and
  // a charge of 30 means 30 / 200 = 15 %.
  struct Case {
    const char* field;
    const char* typed;
    const char* column;  // what follows the typed value
    const char* expected;
  } cases[] = {
      {"PROZ_AUFSCHLAG", "50", "PREIS_ZUSCHLAG", "300"},
      {"PROZ_EK", "10", "PREIS_EK1", "180"},
      {"PROZ_VK", "25", "PREIS_VK", "150"},
      {"PROZ_LIEFER", "10", "PREIS_LIEFER", "20"},
      {"PROZ_MONTAGE", "5", "PREIS_MONTAGE", "10"},
      {"PREIS_LISTE", "100", "PREIS_VK", "100"},
      // a typed amount: its percentage is worked back
      {"PREIS_ZUSCHLAG", "300", "PROZ_AUFSCHLAG", "50"},
      {"PREIS_EK1", "150", "PROZ_EK", "25"},
      {"PREIS_VK", "150", "PROZ_VK", "25"},
      {"PREIS_VERTRAGEN", "30", "PROZ_VERTRAGEN", "15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TDMArtikel a(*dm_);
    a.Open(id, "");
    a.BeginEdit("", false, "", C("19"));
    a.Artikel.SetValue("PREIS_LISTE", C("200"));
    a.Kalkulieren();
    // The typed value is passed as an argument and not written to the row first; the field name
    // decides what is recalculated from it.
    a.KalkulierenFeld(c.field, C(c.typed));
    EXPECT_EQ(a.Artikel.AsCurrency(c.column), C(c.expected)) << c.column;
    // Drops the changes, because the cases share one article. A 50 % markup left behind would turn
    // the sales price expected after a 25 % discount from 150 into 225.
    a.CancelAll(true);
  }
}

// Two conditions have to hold for a field: the calculation kind must leave it to the user, and the
// catalogue protection must not cover it.
TEST_F(DMArtikelTest, CalculationFieldsOpenToTypingByKindAndProtection) {
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, SONDERANFERTIGUNG) values ('fos', 'F-1', 0, 'N')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, SONDERANFERTIGUNG) values ('eig', 'E-1', 1, 'N')"});
  struct Case {
    const char* id;
    const char* berechnungsart;
    const char* field;
    bool editierbar;
  } cases[] = {
      {"eig", "M", "PREIS_VK", true},
      {"eig", "M", "PROZ_LIEFER", true},
      {"eig", "A", "PREIS_VK", false},  // an automatic bill sums its children
      {"eig", "A", "PROZ_LIEFER", false},
      {"eig", "A", "PROZ_VK", true},  // the discount and the markup apply to it too
      {"eig", "A", "PROZ_AUFPREIS", true},
      {"fos", "M", "PREIS_LISTE", false},  // the catalogue's price is protected
      {"fos", "M", "PROZ_VK", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.berechnungsart + " " + c.field);
    TDMArtikel a(*dm_);
    a.Open(c.id, "");
    a.Artikel.Edit();
    // Set in the edited row only. The answer follows the current row, so one stored article can
    // serve for both kinds.
    a.Artikel.SetValue("BERECHNUNGSART", std::string(c.berechnungsart));
    EXPECT_EQ(a.KalkFeldEditierbar(c.field), c.editierbar);
    a.CancelAll(true);
  }
}

TEST_F(DMArtikelTest, DeletionSupport) {
  // The bill is locked by another user than the one logged in and has one child; the free article
  // has neither lock nor child and must survive.
  Exec(tenant_,
       {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, BEARBEITER) values ('bom', 'S-1', 2, 'otto')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, PARENT) values ('k1', 'A-1', 1, 'bom')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('frei', 'A-2', 1)"});
  TDMArtikel a(*dm_);
  // The questions and the deletion run between BeginLoeschen and EndLoeschen.
  a.BeginLoeschen();
  EXPECT_EQ(a.GetSperrBenutzer("bom"), "otto");
  // Without stock or purchase orders both quantities come back as plain zero.
  EXPECT_EQ(a.GetLagerbestand("bom"), 0);
  EXPECT_EQ(a.GetOffeneBestellmenge("bom"), 0);
  EXPECT_TRUE(a.HatUnterartikel("bom"));
  EXPECT_FALSE(a.HatUnterartikel("frei"));
  EXPECT_FALSE(a.IstInVorgaengen("bom"));
  // Removes the bill together with its child. It goes ahead although otto is entered as editor, so
  // a caller has to ask GetSperrBenutzer beforehand.
  a.Loeschen("bom");
  EXPECT_EQ(Q("select count(*) from T_ART where ID in ('bom', 'k1')"), "0");
  EXPECT_EQ(Q("select count(*) from T_ART where ID = 'frei'"), "1");
  a.EndLoeschen();
}

TEST_F(DMArtikelTest, TheListIsReadInPackets) {
  // The numbers are padded to four digits so that their text order is also their numeric order,
  // 0000 to 0249.
  Exec(tenant_, {"execute block as declare i integer = 0; begin while (i < 250) do begin "
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('a' || :i, lpad(:i, 4, '0'), 1); "
                 "i = i + 1; end end"});
  TDMArtikel a(*dm_);
  // Set before Open, because the first packet is already fetched there.
  a.PacketRecords = 100;
  // The empty key opens a list instead of one article. The extra condition is appended as SQL
  // text, while its value travels as a bound parameter.
  a.Open("", "", {" and (ARTIKELTYP = :TYP)", {{"TYP", std::int32_t{1}}}});
  EXPECT_EQ(a.Artikel.RecordCount(), 101u);  // the first row and one packet
  EXPECT_FALSE(a.AllFetched());
  // The row lies beyond the 101 loaded ones, so the search has to fetch the remaining packets
  // before it can answer.
  EXPECT_TRUE(a.Locate("a249"));  // fetches on until found
  EXPECT_EQ(a.Artikel.AsString("ARTIKELNUMMER_E"), "0249");
  EXPECT_TRUE(a.AllFetched());
  EXPECT_EQ(a.Artikel.RecordCount(), 250u);
  // An unknown key ends in false once there is nothing left to fetch.
  EXPECT_FALSE(a.Locate("fehlt"));
}
