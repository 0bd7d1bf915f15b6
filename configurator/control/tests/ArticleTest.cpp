// The article model against the real catalogue server (in process and
// over the socket): loading, the state of every property, values that go
// through the relations, refused values, a dropped link and a damaged
// catalogue.
#include "ArticleCatalogue.h"
#include "OCDArticle.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

// KONF-500: a top whose choice sets the edge (action), narrows the colours
// (pre-condition of a value), makes the accessories obligatory (selection
// condition); a wide top allows only A and B, a very wide one only B and C
// (constraints).

void WriteConfiguratorCatalogue(TCatalogueWriter& w) {
  // The pre-condition hangs on the value itself: black can be chosen only while PLATTE is not C.
  TValDef schwarz = Val("SCHWARZ", false, "Schwarz");
  schwarz.Relations = {{"1", "C", "VOR_SCHWARZ", "PLATTE <> 'C'"}};
  schwarz.RelOb = 21;
  // The range comes third, at index 2, which the test of the bounds relies on. With one decimal an
  // input of 65.26 becomes 65.3.
  TPropDef hoehe = Prop("HOEHE", "L", {Val("72", true), Val("74.5"), Range("60", "80")});
  hoehe.Decimals = 1;
  TPropDef zubehoer = Prop("ZUBEHOER", "C", {Val("KABEL"), Val("LAMPE")});
  // Not obligatory at first, so the property starts as VOID; the selection condition below makes
  // it obligatory while PLATTE is C.
  zubehoer.Obligatory = zubehoer.Restrictable = false;
  zubehoer.Relations = {{"2", "C", "AUS_ZUBEHOER", "PLATTE = 'C'"}};
  zubehoer.RelOb = 22;
  // Has no values of its own: the two actions of relation object 20 fill it. It is the one
  // property here with scope R, and State shows it in brackets.
  TPropDef kante = Prop("KANTE", "C", {});
  kante.Scope = "R";
  kante.Obligatory = kante.Restrictable = false;
  TPropDef platte =
      Prop("PLATTE", "C", {Val("A", true, "Platte A"), Val("B", false, "Platte B"), Val("C", false, "Platte C")});
  // Type 6 is the post-reaction: it shows a message when the user's choice of C takes effect.
  platte.Relations = {{"6", "C", "MELD_C", "user_message 'GRAVUR_HINWEIS' if PLATTE = 'C'"}};
  platte.RelOb = 23;
  // This order is the one in which State lists the properties. Within BREITE the range has index 0
  // and the single value 800 index 1.
  std::vector<TPropDef> konf = {
      platte,
      Prop("BREITE", "N", {Range("600", "1200"), Val("800", true, "800 mm")}),
      hoehe,
      Prop("FARBE", "C", {Val("WEISS", true, "Weiß"), schwarz}),
      zubehoer,
      kante,
  };
  w.Class(10, "KONF", ClassXml("KONF", konf));
  // The two actions exclude each other, so KANTE gets a value for whichever PLATTE is chosen. The
  // constraints overlap: at BREITE 1100 only the first holds and leaves A and B; at 1150 both hold
  // and only B remains.
  w.Relations(20, {{"3", "C", "KANTE_DICK", "KANTE = 'DICK' if PLATTE = 'B'"},
                   {"3", "C", "KANTE_DUENN", "KANTE = 'DUENN' if PLATTE <> 'B'"},
                   {"4", "C", "PLATTE_BREIT", "condition: BREITE > 1000 restrictions: PLATTE in ('A', 'B')"},
                   {"4", "C", "PLATTE_SEHR_BREIT", "condition: BREITE > 1100 restrictions: PLATTE in ('B', 'C')"}});
  // The article names relation object 20 and class 10; the class itself has no relation object.
  w.Article(10, "KONF-500", 20, {10});

  // KAPUTT-600: a class without definition, one whose definition does not
// read, a relation that does not parse and one that asks a table
  w.Class(11, "FEHLT", "");
  // Both relations fail, one when it is parsed and one when it runs, while the property and its
  // default of 10 are sound.
  TPropDef mass = Prop("MASS", "N", {Val("10", true), Val("20")});
  mass.Relations = {{"3", "C", "MASS_KAPUTT", "MASS 20"}, {"3", "C", "MASS_TABELLE", "table TAB_MASS(A = MASS)"}};
  mass.RelOb = 31;
  w.Class(12, "DEFEKT", ClassXml("DEFEKT", {mass}));
  // The position "eins" is no number; the expected error message quotes this text.
  w.Class(14, "SCHLECHT", "<XML><PropClass><ProClI><Na>SCHLECHT</Na><Pos>eins</Pos></ProClI></PropClass></XML>");
  // The classes keep this order, so FEHLT has index 0, SCHLECHT index 1 and DEFEKT index 2.
  w.Article(11, "KAPUTT-600", 0, {11, 14, 12});

  // ZAEHL-800: two actions that never settle, a default set by a relation
  // and a property whose name begins with a digit
  TPropDef hinweis = Prop("HINWEIS", "C", {Val("KURZ"), Val("LANG")});
  hinweis.Obligatory = hinweis.Restrictable = false;
  w.Class(13, "ZAEHL", ClassXml("ZAEHL", {Prop("ZAEHLER", "N", {}), Prop("ZWEITER", "N", {}), hinweis, Prop("12", "C", {Val("A", true)})}));
  // Each action feeds the other, so every pass changes both numbers: pass n leaves ZAEHLER at 2n -
  // 1 and ZWEITER at 2n, for example 1 and 2 after the first and 39 and 40 after the twentieth.
  w.Relations(40, {{"3", "C", "HOCH", "ZAEHLER = ZWEITER + 1"},
                   {"3", "C", "NACH", "ZWEITER = ZAEHLER + 1"},
                   {"3", "C", "VORGABE", "$set_default($self.HINWEIS, 'LANG')"}});
  w.Article(12, "ZAEHL-800", 40, {13});
}

// Serves two kinds of test: those with a parameter run once per transport, the others choose
// theirs themselves and must not call GetParam. The article works on the cache and the cache on
// the connection, each through a plain pointer, so the three have to be built and released in that
// order.
class ArticleTest : public TServerTest, public ::testing::WithParamInterface<TConType> {
 protected:
  void SetUp() override {
    // The base class goes first, because the writer below opens the database in the data folder it
    // provides.
    TServerTest::SetUp();
    {
      // The block ends the writer and thereby commits, before a test opens a connection that has
      // to see the rows.
      TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
      // the configurator reads the series version as a whole number
      w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
      WriteConfiguratorCatalogue(w);
    }
    // These values come back in the tests: NAME as the long manufacturer text, CONVERT_DATE as the
    // version 31.12.24 and the short form KE in the layer document.
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
    manufacturer_.NAME = "Büro Kelmoria";
    manufacturer_.CONVERT_DATE = TDateTime(2024, 12, 31);
  }
  void Open(TConType type) {
    // Released from the user down to the used: the old article and cache must be gone before the
    // assignment to con_ destroys the connection they point to.
    article_.reset();
    cache_.reset();
    con_ = Connect(type);
    // ASSERT_TRUE can stand only in a function without a return value, so this step cannot be part
    // of Article, which returns a reference.
    ASSERT_TRUE(con_->Connected());
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
  }
  // A second call destroys the previous article, so references and property pointers from an
  // earlier call must not be used afterwards.
  TOCDArticle& Article(const std::string& id, TConType type = TConType::ctLocal, const std::string& variant = {}) {
    Open(type);
    article_ = std::make_unique<TOCDArticle>(cache_.get(), BueroRecord(id, variant), "", "");
    return *article_;
  }
  // Hides the free function Prop of the catalogue helpers inside the tests. An unknown name
  // throws, so the test ends with that name instead of following a null pointer.
  TOCDArticleProperty& Prop(const std::string& name) {
    TOCDArticleProperty* p = article_->ArticleProperties().PropertyByName(name);
    if (!p) throw std::runtime_error("no property " + name);
    return *p;
  }
  // "PLATTE=A" for every visible property, "(KANTE=DUENN)" for hidden ones.
  std::string State() {
    std::string out;
    // Goes through hidden properties too, so that values set only by relations can be checked.
    TOCDArticleProperties& props = article_->ArticleProperties();
    for (int i = 0; i < props.PropertyCountAll(); ++i) {
      const TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
      std::string e = p->Name() + "=" + p->CurrentValue().ToText();
      out += (i ? " " : "") + (p->IsVisible() ? e : "(" + e + ")");
    }
    return out;
  }
  // The values a user can choose, "-" for none.
  std::string Choices(const std::string& name) {
    std::vector<TDisplayValueEntry> list;
    // Asks for the codes alone, so the list reads "A,B,C" and not "Platte A,Platte B,Platte C".
    Prop(name).GetDisplayValueList(list, {TPropertyEditorOption::peShowPropertyValueCode});
    std::string out;
    for (const auto& e : list) out += (out.empty() ? "" : ",") + e.Text;
    return out.empty() ? "-" : out;
  }

  // Members are destroyed from the last to the first, which releases the article before the cache
  // and the cache before the connection.
  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
  std::unique_ptr<TOCDArticle> article_;
};

TEST_P(ArticleTest, FixtureArticlesLoadWithTheirPropertiesValuesAndVisibility) {
  TOCDArticle& a = Article("TISCH-100", GetParam());
  // Building the article loads nothing. The first getter that needs the basics loads them, and
  // only InitCommercial brings in the properties, so the order of these checks matters.
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoNone);
  EXPECT_EQ(a.Get_ArticleShortText(), "Schreibtisch 100");
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoBasic);
  EXPECT_EQ(a.Get_BasicText(), "Schreibtisch aus Buche\n  mit Kabelkanal\n");
  EXPECT_EQ(a.Get_ArticleManufacturLong(), "Büro Kelmoria");
  EXPECT_EQ(a.Get_ArticleVersion(), "31.12.24");
  a.InitCommercial();
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoCommercial);
  EXPECT_TRUE(a.ArticleInitStatus());

  // Expected state per property. Where the art base leaves a single value, as with BREITE, the
  // property is visible but not enabled; where it leaves two, as with FARBE, the user may choose.
  struct TRow {
    const char* name;
    const char* artBase;
    const char* value;
    const char* display;
    bool visible, enabled;
    const char* choices;
    const char* why;
  } rows[] = {
      {"BREITE", "160", "160", "160 cm", true, false, "160 cm", "the art base leaves one width"},
      {"HOEHE", "72", "72", "72 cm", true, false, "72 cm", "the art base leaves one height"},
      {"FARBE", "WEISS,GRAU", "WEISS", "Weiß", true, true, "Weiß,Grau", "the default within the art base"},
      {"GRAVUR", "", "", "", true, true, "-", "free input starts empty"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    TOCDArticleProperty& p = Prop(r.name);
    EXPECT_EQ(p.ArtBaseAsText(), r.artBase);
    EXPECT_EQ(p.CurrentValue().ToText(), r.value);
    EXPECT_EQ(p.CurrentDisplayValue(), r.display);
    EXPECT_EQ(p.IsVisible(), r.visible);
    EXPECT_EQ(p.IsEnabled(), r.enabled);
    std::vector<TDisplayValueEntry> list;
    // Asks for the texts, unlike Choices, so FARBE must give "Weiß,Grau" and not its codes.
    p.GetDisplayValueList(list, {TPropertyEditorOption::peShowPropertyValueText});
    std::string choices;
    for (const auto& e : list) choices += (choices.empty() ? "" : ",") + e.Text;
    EXPECT_EQ(choices.empty() ? "-" : choices, r.choices);
  }
  EXPECT_TRUE(a.IsCommercialValid(true));
  // The head depends on the transport: NET over the socket, LOC in process. Then each property
  // follows as class.property=value, with text in quotes and numbers without.
  EXPECT_EQ(a.Get_ArticleCurrentReInit(),
            std::string("ROOT;") + (GetParam() == TConType::ctSocket ? "NET" : "LOC") +
                ";OCD;KEL;TISCH.BREITE=160;TISCH.HOEHE=72;FARBE.FARBE=\"WEISS\";FARBE.GRAVUR=\"\";");
  // A property without a value keeps its line, as GRAVUR shows.
  EXPECT_EQ(a.Get_VariantsText(), "BREITE: 160 cm\nHOEHE: 72 cm\nFARBE: Weiß\nGRAVUR: \n");
}

TEST_P(ArticleTest, AChoicePropagatesThroughTheRelations) {
  std::vector<std::string> shown;
  // The slot is global and the handler refers to the local list, so it has to be cleared again
  // before the test ends.
  ConfiguratorControlSlots().UserMessage = [&](const std::string& text) { shown.push_back(text); };
  TOCDArticle& a = Article("KONF-500", GetParam());
  a.InitCommercial();
  // The actions have already run here: PLATTE starts as A, which is not B, and so KANTE is DUENN.
  EXPECT_EQ(State(), "PLATTE=A BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)");
  EXPECT_EQ(Choices("FARBE"), "WEISS,SCHWARZ");

  // The steps build on one another: each starts from the state the one before it left, so they can
  // be neither reordered nor run singly. At BREITE 1150, for example, PLATTE is still A from the
  // steps before; the lists A,B and B,C leave only B, so PLATTE becomes B and the action sets
  // KANTE to DICK.
  struct TStep {
    const char* property;
    const char* value;
    const char* state;
    const char* platten;  // choices of PLATTE
    const char* farben;   // choices of FARBE
    bool zubehoerObligatory;
    const char* why;
  } steps[] = {
      {"PLATTE", "B", "PLATTE=B BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DICK)", "A,B,C", "WEISS,SCHWARZ",
       false, "the action sets the edge from the top"},
      {"FARBE", "SCHWARZ", "PLATTE=B BREITE=800 HOEHE=72 FARBE=SCHWARZ ZUBEHOER=VOID (KANTE=DICK)", "A,B,C",
       "WEISS,SCHWARZ", false, "black is allowed for B"},
      {"PLATTE", "C", "PLATTE=C BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)", "A,B,C", "WEISS", true,
       "top C rules out black, which falls back to the default, and asks for accessories"},
      {"BREITE", "1100", "PLATTE=A BREITE=1100 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)", "A,B", "WEISS,SCHWARZ",
       false, "a wide top allows only A and B: C gives way to the default"},
      {"PLATTE", "C", "PLATTE=A BREITE=1100 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)", "A,B", "WEISS,SCHWARZ",
       false, "C stays ruled out while the top is wide"},
      {"BREITE", "1150", "PLATTE=B BREITE=1150 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DICK)", "B",
       "WEISS,SCHWARZ", false, "the second constraint of the pass narrows the first one's list further"},
      {"BREITE", "800", "PLATTE=B BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DICK)", "A,B,C",
       "WEISS,SCHWARZ", false, "the next pass starts from the full list"},
      {"HOEHE", "65.26", "PLATTE=B BREITE=800 HOEHE=65.3 FARBE=WEISS ZUBEHOER=VOID (KANTE=DICK)", "A,B,C",
       "WEISS,SCHWARZ", false, "a height in the range, rounded to one decimal"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.why);
    Prop(s.property).SetValue(TValueSource::pvUser, TOCDValue::Text(s.value));
    // A change by the user takes back the initialised state; InitCommercial has to follow before
    // the article counts as initialised again.
    EXPECT_FALSE(a.ArticleInitStatus());
    a.InitCommercial();
    EXPECT_EQ(State(), s.state);
    EXPECT_EQ(Choices("PLATTE"), s.platten);
    EXPECT_EQ(Choices("FARBE"), s.farben);
    EXPECT_EQ(Prop("ZUBEHOER").Is2CObligatory, s.zubehoerObligatory);
    // A value that relations rule out is no error; only relations that fail to parse or run would
    // count here.
    EXPECT_EQ(a.fErrorCountParser, 0) << a.GetErrorLog();
  }
  EXPECT_TRUE(a.IsCommercialValid(false));
  // the post-reaction of the user's choice of C, once: the refused C ran nothing
  EXPECT_EQ(shown, std::vector<std::string>{"Die Gravur verlängert die Lieferzeit.\nBitte prüfen."});
  EXPECT_EQ(a.UserMessages(), shown);
  // Clears the slot while the list it refers to still exists.
  ConfiguratorControlSlots().UserMessage = nullptr;
}

TEST_P(ArticleTest, ARefusedValueKeepsTheOldOne) {
  TOCDArticle& a = Article("KONF-500", GetParam());
  a.InitCommercial();
  // Moves the height away from its default of 72, so a refusal that falls back to the default
  // instead of keeping the old value would be noticed.
  Prop("HOEHE").SetValue(TValueSource::pvUser, TOCDValue::Text("74.5"));
  a.InitCommercial();
  const std::string before = State();
  // A refusal takes one of two forms: unusable text for the whole number BREITE throws with a
  // message, while a value outside the list or range, or unusable text for HOEHE, is dropped
  // silently.
  struct TCase {
    const char* property;
    const char* input;
    const char* error;  // part of the message, or "" when refused silently
    const char* why;
  } cases[] = {
      {"PLATTE", "Z", "", "not a value of the list"},
      {"BREITE", "1300", "", "above the range"},
      {"BREITE", "breit", "Artikel KONF-500, Eigenschaft BREITE: 'breit' ist keine gültige ganze Zahl.",
       "a text for a whole number"},
      {"BREITE", "1e30", "Artikel KONF-500, Eigenschaft BREITE: '1E30' ist keine gültige ganze Zahl.",
       "a number no whole number type holds"},
      {"HOEHE", "hoch", "", "a text for a number with decimals"},
      {"HOEHE", "1e999", "", "a number beyond every range"},
      // once spliced into the condition as it stood, this made every bound hold
      {"HOEHE", "100 or 1 = 1", "", "code in the input is no number"},
      {"HOEHE", "VOID", "", "VOID is never a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // An empty error means that SetValue must return normally; an exception would then fail the
    // test.
    if (*c.error) {
      try {
        Prop(c.property).SetValue(TValueSource::pvUser, TOCDValue::Text(c.input));
        ADD_FAILURE() << "accepted";
      } catch (const EOCDArticleError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    } else {
      Prop(c.property).SetValue(TValueSource::pvUser, TOCDValue::Text(c.input));
    }
    // Runs the relations once more, so the comparison also shows that the refused value left
    // nothing behind for them to work on.
    a.InitCommercial();
    EXPECT_EQ(State(), before);
  }
}

TEST_P(ArticleTest, AnInputIsCheckedAgainstTheBoundsOfAValue) {
  TOCDArticle& a = Article("KONF-500", GetParam());
  a.InitCommercial();
  // The positions follow the catalogue definition: index 0 of BREITE is the range 600 to 1200,
  // index 2 of HOEHE the range 60 to 80.
  TOCDArticlePropertyValue* range = Prop("BREITE").ArticlePropValues().GetAtIndex(0);
  TOCDArticlePropertyValue* hoehe = Prop("HOEHE").ArticlePropValues().GetAtIndex(2);
  // Both bounds belong to the range, so 600 and 1200 pass while 599 and 1250 do not. The input may
  // be a number or a text that reads as one. "@" is refused without a message.
  struct TCase {
    TOCDArticlePropertyValue* value;
    TOCDValue input;
    bool valid;
    const char* message;
  } cases[] = {
      {range, TOCDValue::Integer(600), true, ""},
      {range, TOCDValue::Text("1200"), true, ""},
      {range, TOCDValue::Integer(1250), false, "'1250' überschreitet Bereichsgrenze '1200'"},
      {range, TOCDValue::Integer(599), false, "'599' unterschreitet Bereichsgrenze '600'"},
      {range, TOCDValue::Text(""), false, "Kein Wert angegeben"},
      {range, TOCDValue::Text("@"), false, ""},
      {hoehe, TOCDValue::Decimal(79.9), true, ""},
      {hoehe, TOCDValue::Text("80.5"), false, "'80.5' überschreitet Bereichsgrenze '80'"},
      {hoehe, TOCDValue::Text("70 or 1 = 1"), false, "'70 or 1 = 1' ist keine gültige Zahl."},
      {hoehe, TOCDValue::Text("70'"), false, "'70'' ist keine gültige Zahl."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.ToText());
    // Starts with a text of its own, so an accepted value has to clear the message and not merely
    // leave it alone.
    std::string message = "x";
    EXPECT_EQ(c.value->IsValidValue(c.input, message), c.valid);
    EXPECT_EQ(message, c.message);
  }
  // the exact value wins over the range, the range takes the rest
  EXPECT_EQ(Prop("BREITE").ArticlePropValues().FindValidValue(TOCDValue::Integer(800)),
            Prop("BREITE").ArticlePropValues().GetAtIndex(1));
  EXPECT_EQ(Prop("BREITE").ArticlePropValues().FindValidValue(TOCDValue::Integer(700)), range);
  // a text value compares as text, quotes and all
  TOCDArticlePropertyValue* platte = Prop("PLATTE").ArticlePropValues().GetAtIndex(0);
  std::string message;
  EXPECT_TRUE(platte->IsValidValue(TOCDValue::Text("A"), message));
  // The whole input, quotes included, is compared with A, so the "or" inside it has no effect.
  EXPECT_FALSE(platte->IsValidValue(TOCDValue::Text("A' or 'A' = 'A"), message));
}

TEST_P(ArticleTest, AReInitTextBringsTheConfigurationBack) {
  TOCDArticle& a = Article("KONF-500", GetParam());
  a.InitCommercial();
  Prop("PLATTE").SetValue(TValueSource::pvUser, TOCDValue::Text("B"));
  Prop("HOEHE").SetValue(TValueSource::pvUser, TOCDValue::Text("61.5"));
  // Taken straight after the two choices: SetValue has already run the relations, so no
  // InitCommercial is needed before the text and the state are read.
  const std::string reinit = a.Get_ArticleCurrentReInit();
  EXPECT_NE(reinit.find("KONF.PLATTE=\"B\";KONF.BREITE=800;KONF.HOEHE=61.5;"), std::string::npos) << reinit;
  const std::string state = State();

  // Destroys the first article; only the copied strings of its state and text may be used from
  // here on.
  TOCDArticle& b = Article("KONF-500", GetParam());
  std::string lines;
  // The lines cover four forms: the full name, the full name in lower case, the property alone,
  // and an unknown name that must be ignored.
  for (const auto& item : {"KONF.PLATTE=\"B\"", "konf.hoehe=61.5", "BREITE=800", "UNBEKANNT=1"})
    lines += std::string(item) + "\n";
  int graphicChanges = 0;
  // The handler is set before the first initialisation, which must not call it.
  b.OnArticleGraphicChange = [&](void* article, void* second) {
    EXPECT_EQ(article, &b);
    EXPECT_EQ(second, nullptr);
    ++graphicChanges;
  };
  b.ReInitCommercial(lines);
  EXPECT_EQ(State(), state);
  EXPECT_EQ(graphicChanges, 0);  // the first initialisation

  // a profile's lines name properties exactly and act as the user's choice
  b.ReInitCommercialCopyProfile("PLATTE=\"C\"\nplatte=A\nKONF.HOEHE=74.5\n");
  b.InitCommercial();
  // Only PLATTE="C" has taken effect. The lower-case line would have set A and the line with the
  // class name 74.5, yet the height is still the 61.5 of the re-init.
  EXPECT_EQ(State(), "PLATTE=C BREITE=800 HOEHE=61.5 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)");
  // Now that the article is initialised, the change is reported, and only once for the whole
  // profile.
  EXPECT_EQ(graphicChanges, 1);
}

// Runs each TEST_P of the fixture once in process and once over TCP; the last argument turns the
// transport into a readable part of the test name.
INSTANTIATE_TEST_SUITE_P(Transports, ArticleTest, ::testing::Values(TConType::ctLocal, TConType::ctSocket),
                         [](const auto& info) { return info.param == TConType::ctLocal ? "InProcess" : "Tcp"; });

TEST_F(ArticleTest, AConnectionThatIsDownIsReportedAndALaterLoadSucceeds) {
  // Set before Connect, so that the very first attempt to connect fails.
  localFails_ = true;
  con_ = Connect(TConType::ctLocal);
  ASSERT_FALSE(con_->Connected());
  // Cache and article are built by hand, because Open insists on a connection that is up.
  cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = "TISCH-100";
  rec.ManufacturerID = "KEL";
  rec.SerieID = "BUERO";
  article_ = std::make_unique<TOCDArticle>(cache_.get(), rec, "", "");
  try {
    // The lack of a server shows only here: building the article has not touched the connection.
    article_->InitCommercial();
    ADD_FAILURE() << "loaded without a server";
  } catch (const EOCDArticleError& e) {
    EXPECT_NE(std::string(e.what()).find("Artikel TISCH-100: Der Katalogserver ist nicht erreichbar"),
              std::string::npos);
  }
  // The failed load leaves the status at lsoNone, so the next InitCommercial starts from the
  // beginning.
  EXPECT_EQ(article_->LoadStatus(), TOCDArticleLoadStatus::lsoNone);
  EXPECT_FALSE(article_->ArticleInitStatus());
  // the getters that need the basics answer empty meanwhile
  EXPECT_EQ(article_->Get_ArticleShortText(), "");
  EXPECT_EQ(article_->Get_ArticleSerie(), "");

  localFails_ = false;
  // The same connection object comes back up, so the cache and the article that point to it can
  // stay in use.
  ASSERT_TRUE(con_->Reconnect());
  article_->InitCommercial();
  EXPECT_EQ(article_->LoadStatus(), TOCDArticleLoadStatus::lsoCommercial);
  EXPECT_EQ(State(), "BREITE=160 HOEHE=72 FARBE=WEISS GRAVUR=");
}

// The catalogue keeps the relation object as a nullable number and the
// fast-supply mark as text; neither may make an article unloadable.
TEST_F(ArticleTest, BasicsTheCatalogueLeavesEmptyOrAsTextStillLoad) {
  // relObj and fastSupply are pasted into the SQL text, so a text value brings its own quotes and
  // null stands bare.
  struct {
    const char* relObj;
    const char* fastSupply;
    int expectedRelObj;
    double expectedFastSupply;
    const char* why;
  } cases[] = {
      {"null", "null", 0, 0.0, "both left empty"},
      {"0", "'J'", 0, 0.0, "a mark that is no number"},
      {"7", "'2.5'", 7, 2.5, "a number with a decimal point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The writer lives only for this statement, so the row is committed before Article opens its
    // connection.
    TCatalogueWriter((data_ / "ocd" / "kel.fdb").string())
        .Exec(std::string("update ARTICLE set RELOBJID = ") + c.relObj + ", FASTSUPPLY = " + c.fastSupply +
              " where ARTICLEID = 'STUHL-200'");
    // Each case gets a new connection and cache, so the values of the case before cannot come from
    // an old cache.
    TOCDArticle& a = Article("STUHL-200");
    ASSERT_TRUE(a.LoadBasics());
    EXPECT_EQ(a.Get_ArticleShortText(), "Drehstuhl \"Komfort\"");
    // An empty relation object reads as 0, and so does a fast-supply mark that is empty or no
    // number; '2.5' must keep its fraction.
    EXPECT_EQ(a.BasicArticle().RelObjID, c.expectedRelObj);
    EXPECT_DOUBLE_EQ(a.BasicArticle().FastSupply, c.expectedFastSupply);
  }
}

TEST_F(ArticleTest, WithoutAConnectionTheArticleIsEmptyButUsable) {
  // A null connection, unlike one that is down, is no error: loading gives nothing and does not
  // throw. The cache is declared before the article that points to it, so it outlives it.
  TOCD_CacheManager cache(nullptr, &manufacturer_);
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = "TISCH-100";
  rec.ManufacturerID = "KEL";
  rec.SerieID = "BUERO";
  TOCDArticle a(&cache, rec, "", "");
  EXPECT_FALSE(a.LoadBasics());
  EXPECT_EQ(a.Get_ArticleShortText(), "");
  EXPECT_EQ(a.Get_ArticleSerie(), "");
  EXPECT_EQ(a.Get_BasicText(), "");
  a.InitCommercial();
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoNone);
  EXPECT_EQ(a.ArticleProperties().PropertyCountAll(), 0);
  // Only the head is left, with LOC although there is no connection, because no properties were
  // loaded.
  EXPECT_EQ(a.Get_ArticleCurrentReInit(), "ROOT;LOC;OCD;KEL;");
}

TEST_F(ArticleTest, ALinkDroppedInTheMiddleOfTheLoadFailsAndTheNextLoadSucceeds) {
  TOCDArticle& a = Article("TISCH-100", TConType::ctSocket);
  // The basics are loaded first, so that the link breaks between the two stages of loading.
  ASSERT_TRUE(a.LoadBasics());
  // The connection keeps the old port in its settings, so the port is noted before the stop and
  // given to the new server.
  const std::uint16_t port = tcp_->Port();
  tcp_->Stop();
  // The type is left open here because the break is noticed in the middle of a call; the next
  // attempt finds the connection down and must report it as an article error.
  EXPECT_THROW(a.InitCommercial(), std::exception);
  // The failure does not undo the stage already reached: the basics stay loaded.
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoBasic);
  EXPECT_THROW(a.InitCommercial(), EOCDArticleError);  // the link is down now
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoBasic);

  rpc::TRpcServerOptions o;
  o.Port = port;
  tcp_ = std::make_unique<rpc::TRpcTcpServer>([this] { return std::make_unique<TCountingSession>(log_); }, o);
  tcp_->Start();
  // The link does not come back by itself once a server listens again; the article can load after
  // this call.
  ASSERT_TRUE(con_->Reconnect());
  a.InitCommercial();
  EXPECT_EQ(a.LoadStatus(), TOCDArticleLoadStatus::lsoCommercial);
  EXPECT_EQ(State(), "BREITE=160 HOEHE=72 FARBE=WEISS GRAVUR=");
}

TEST_F(ArticleTest, ADamagedCatalogueIsReportedAndTheArticleStaysUsable) {
  TOCDArticle& a = Article("KAPUTT-600");
  // Does not throw: the faults of a catalogue are collected in the error log, and what can be read
  // is loaded.
  a.InitCommercial();
  const std::string log = a.GetErrorLog();
  EXPECT_NE(log.find("Artikel KAPUTT-600: Die Eigenschaftsklasse FEHLT fehlt im Katalog."), std::string::npos) << log;
  EXPECT_NE(log.find("Artikel KAPUTT-600: Die Eigenschaftsklasse SCHLECHT ist fehlerhaft: 'eins' ist kein gültiger "
                     "ganzzahliger Wert (Pos)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Artikel KAPUTT-600, Eigenschaft MASS: "), std::string::npos) << log;
  // The log quotes the code of the relation that does not parse, so it can be found in the
  // catalogue.
  EXPECT_NE(log.find("MASS 20"), std::string::npos) << log;
  // a table the series does not have: the relation fails with a message that names it
  EXPECT_NE(log.find("Artikel KAPUTT-600, Eigenschaft MASS: Die Tabelle TAB_MASS (Datei tab_mass_tbl.csv) hat keine "
                     "Zeile mit der Spalte A."),
            std::string::npos)
      << log;
  EXPECT_GT(a.fErrorCountParser, 0);
  // The one property that loaded has a value, yet the article does not count as valid after such
  // errors.
  EXPECT_FALSE(a.IsCommercialValid(false));
  // The two classes that cannot be read are still counted, each without properties, so the indexes
  // match the order in the catalogue.
  EXPECT_EQ(a.ArticleProperties().PropertyClassCount(), 3);
  EXPECT_EQ(a.ArticleProperties().PropertyClassAtIndex(0)->PropertyCount(), 0);
  EXPECT_EQ(a.ArticleProperties().PropertyClassAtIndex(1)->PropertyCount(), 0);

  EXPECT_EQ(State(), "MASS=10");
  // The property can still be changed although both of its relations fail.
  Prop("MASS").SetValue(TValueSource::pvUser, TOCDValue::Integer(20));
  a.InitCommercial();
  EXPECT_EQ(State(), "MASS=20");
}

TEST_F(ArticleTest, TheCataloguesVariantPresetsTheProperties) {
  // An entry that cannot be used does not stop the others: with BREITE=breit the width stays at
  // 800 and is logged, while PLATTE=C still applies. A value outside the list and an unknown name
  // are dropped without a log entry.
  struct TCase {
    const char* variant;
    const char* state;
    const char* error;
  } cases[] = {
      {"PLATTE=B;FARBE=SCHWARZ", "PLATTE=B BREITE=800 HOEHE=72 FARBE=SCHWARZ ZUBEHOER=VOID (KANTE=DICK)", ""},
      {"PLATTE=C;BREITE=breit", "PLATTE=C BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)",
       "Artikel KONF-500, Eigenschaft BREITE: 'breit' ist keine gültige ganze Zahl."},
      {"PLATTE=Z;UNBEKANNT=1", "PLATTE=A BREITE=800 HOEHE=72 FARBE=WEISS ZUBEHOER=VOID (KANTE=DUENN)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    TOCDArticle& a = Article("KONF-500", TConType::ctLocal, c.variant);
    a.InitCommercial();
    EXPECT_EQ(State(), c.state);
    // Each log entry ends with a line break, so one is added to the expected message.
    EXPECT_EQ(a.GetErrorLog(), *c.error ? std::string(c.error) + "\n" : "");
  }
}

TEST_F(ArticleTest, RelationsThatKeepRunningStopAfterTenPasses) {
  TOCDArticle& a = Article("ZAEHL-800");
  a.InitCommercial();
  // each pass raises both by two; the first initialisation makes two
  // rounds of passes, ten passes each
  EXPECT_EQ(State(), "ZAEHLER=39 ZWEITER=40 HINWEIS=LANG 12=A");
  // The flag separates a value given by a default relation from one the user chose; the re-init
  // text leaves the former out.
  EXPECT_TRUE(Prop("HINWEIS").FSetBySetDefaultRelation);
  // a value set by a default relation is left out of the re-init text
  EXPECT_EQ(a.Get_ArticleCurrentReInit(), "ROOT;LOC;OCD;KEL;ZAEHL.ZAEHLER=39;ZAEHL.ZWEITER=40;ZAEHL.12=\"A\";");
  // The default relation still runs in the passes that follow, but it must not overwrite the
  // user's choice.
  Prop("HINWEIS").SetValue(TValueSource::pvUser, TOCDValue::Text("KURZ"));
  a.InitCommercial();
  // the user's change and the new initialisation: ten passes each
  EXPECT_EQ(State(), "ZAEHLER=79 ZWEITER=80 HINWEIS=KURZ 12=A");
  // The user's choice clears the flag, so the value now counts as chosen.
  EXPECT_FALSE(Prop("HINWEIS").FSetBySetDefaultRelation);

  TOCDArticleProperties& props = a.ArticleProperties();
  // In its database form a name that begins with a digit carries an S in front. Only that form is
  // found; the plain name gives -1.
  EXPECT_EQ(props.PropertyIndexAtNameLikeODB("S12"), 3);
  EXPECT_EQ(props.PropertyIndexAtNameLikeODB("12"), -1);
  // The lookup by plain name ignores case. The lookup by full name ignores it for the class but
  // not for the property, as the next two checks show.
  EXPECT_EQ(props.PropertyIndexAtName("zaehler"), 0);
  EXPECT_EQ(props.PropertyAtFullName("zaehl.HINWEIS", '.'), &Prop("HINWEIS"));
  EXPECT_EQ(props.PropertyAtFullName("ZAEHL.hinweis", '.'), nullptr);
}

TEST_F(ArticleTest, NichtAusgewaehltUnsetsAPropertyThatAllowsIt) {
  TOCDArticle& a = Article("KONF-500");
  a.InitCommercial();
  TOCDArticleProperty& z = Prop("ZUBEHOER");
  std::vector<TDisplayValueEntry> list;
  // The result is the index of the current entry. Nothing is chosen, so it is 0, the entry for
  // "not selected" that precedes the two values.
  EXPECT_EQ(z.GetDisplayValueList(list, {TPropertyEditorOption::peShowPropertyValueCode}), 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Text, "nicht ausgewählt");
  // A null value is the mark of that entry; passing it to SetValue removes the choice.
  EXPECT_EQ(list[0].Value, nullptr);
  EXPECT_EQ(z.CurrentDisplayValue(), "nicht ausgewählt");
  z.SetValue(TValueSource::pvUser, list[2].Value, TOCDValue::Text("LAMPE"));
  a.InitCommercial();
  EXPECT_EQ(z.CurrentValue().ToText(), "LAMPE");
  // LAMPE is still at index 2, so the entry for "not selected" stays in front even when a value is
  // chosen.
  EXPECT_EQ(z.GetDisplayValueList(list, {TPropertyEditorOption::peShowPropertyValueCode}), 2);
  // A null value with an empty content takes the choice back; the property then reads VOID again.
  z.SetValue(TValueSource::pvUser, nullptr, TOCDValue());
  a.InitCommercial();
  EXPECT_FALSE(z.IsSet());
  EXPECT_EQ(z.CurrentValue().ToText(), "VOID");
  EXPECT_TRUE(z.IsVOID());
}

TEST_F(ArticleTest, ValuesFindTheirPreviewPicturesAndLayerMaterials) {
  TOCDArticle& a = Article("STUHL-200");
  a.InitCommercial();
  TOCDArticleProperty& farbe = Prop("FARBE");
  EXPECT_EQ(farbe.PropertyMatPrefix(), "B");  // the series' picture prefix of FARBE
  struct TCase {
    int value;
    const char* material;
    bool picture;
  } cases[] = {
      {3, "BUCHE", true},   // BBUCHE is not there, BUCHE is
      {0, "WEISS", false},  // neither BWEISS nor WEISS
  };
  for (const auto& c : cases) {
    std::string material;
    // Tries the picture under prefix and value first and then under the value alone. The material
    // is filled in even when neither is found and the result is null.
    const QImage* picture = farbe.ArticlePropValues().GetAtIndex(c.value)->GetPreviewTexture(material);
    EXPECT_EQ(material, c.material);
    EXPECT_EQ(picture != nullptr, c.picture) << c.material;
  }
  EXPECT_EQ(farbe.GetCurrentPropertyValueBitmap(), nullptr);  // WEISS
  // BUCHE is the value with a picture, so the bitmap must follow the choice.
  farbe.SetValue(TValueSource::pvUser, TOCDValue::Text("BUCHE"));
  a.InitCommercial();
  EXPECT_NE(farbe.GetCurrentPropertyValueBitmap(), nullptr);

  // the chosen colour's layers complete the host's layer document
  farbe.SetValue(TValueSource::pvUser, TOCDValue::Text("GRAU"));
  a.InitCommercial();
  // Three layers: sitz belongs to the chosen colour, PLATTE does not, and the third has no name at
  // all. Only the first may change.
  std::string layers =
      "<L><odbLaI><OLa>sitz</OLa><OMa>x</OMa><OMs>x</OMs><OSs>y</OSs></odbLaI>"
      "<odbLaI><OLa>PLATTE</OLa><OMa>x</OMa></odbLaI><odbLaI><OMa>x</OMa></odbLaI></L>";
  // Rewrites the document in place: the x and y of sitz give way to the chosen value GRAU, the
  // manufacturer's short form KE and BASICS.
  a.GetLayer(layers);
  EXPECT_NE(layers.find("<OLa>sitz</OLa><OMa>GRAU</OMa><OMs>KE</OMs><OSs>BASICS</OSs>"), std::string::npos) << layers;
  EXPECT_NE(layers.find("<OLa>PLATTE</OLa><OMa>x</OMa>"), std::string::npos) << layers;
}

// Needs neither server nor article, so it does not use the fixture.
TEST(ArticlePropertyRules, NumericInputIsRoundedHalfAwayFromZero) {
  // 12.125 and 2.5 are exact in binary and therefore true halves: they go away from zero, to 12.13
  // and 3, and their negatives to -12.13 and -3.
  struct TCase {
    double value;
    int digits;
    double rounded;
  } cases[] = {
      {12.125, 2, 12.13}, {-12.125, 2, -12.13}, {0.0, 2, 0.0}, {72.44, 1, 72.4},
      {1.005, 2, 1.0},  // its double lies just below the half
      {2.5, 0, 3.0},    {-2.5, 0, -3.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(TOCDArticleProperty::RoundToDecimals(c.value, c.digits), c.rounded) << c.value;
}

TEST(PropertyValueDefinition, DisplayWithOptionsAndManualValues) {
  TOCD_PropertyValue v;
  v.SetManualPropertyValue(12.50);
  EXPECT_EQ(v.PVOPFrom(), "EQ");
  // A number is kept as text without trailing zeros, so 12.50 becomes "12.5".
  EXPECT_EQ(v.PVValueFrom(), "12.5");
  EXPECT_EQ(v.GetEqualValue(), "12.5");
  EXPECT_FALSE(v.IsDefault());
  v.SetManualPropertyValue(std::string("Blau"));
  EXPECT_EQ(v.GetInitialValue(), "Blau");

  pugi::xml_document doc;
  doc.load_string("<ProVaI><OpFr>EQ</OpFr><VaFr>W</VaFr><Text><La>DE</La><Li>Weiß</Li></Text></ProVaI>");
  // The value below embeds no relation object, so a pool built on null is enough to load it.
  TOCD_RelObjectPool pool(nullptr);
  TOCD_PropertyValue w;
  w.LoadFromXML("S", pool, doc.first_child());
  using O = TPropertyEditorOption;
  // The options decide which parts appear: none gives an empty text, and code and text together
  // are joined as "W: Weiß".
  struct TCase {
    TPropertyEditorOptions options;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{O::peShowPropertyValueCode}, "W"},
      {{O::peShowPropertyValueText}, "Weiß"},
      {{O::peShowPropertyValueCode, O::peShowPropertyValueText}, "W: Weiß"},
  };
  for (const auto& c : cases) EXPECT_EQ(w.GetInitialDisplayValueWithOptions(c.options), c.text);
  // code and text alike: shown once
  v.SetManualPropertyValue(std::string("Blau"));
  EXPECT_EQ(v.GetInitialDisplayValueWithOptions({O::peShowPropertyValueCode, O::peShowPropertyValueText}), "Blau");
}

}  // namespace
}  // namespace kelmoria::configurator::testing
