// Property classes, values and relation objects read from class documents.
#include <gtest/gtest.h>

#include "OCDCacheManager.h"
#include "OCDDefinitions.h"

namespace kelmoria::configurator::testing {
namespace {

// Builds small class documents as strings, loads them into a TOCD_PropertyClass and checks what
// the load keeps, changes, shares or refuses. Value wraps one property value, ClassXml puts the
// values into a class with a single property, and Load parses the text and hands back that
// property. Relation objects go through a pool that the caller creates and can pass to several
// classes. Language texts are read directly from a parsed element, without a class.
std::string Value(const std::string& inner) { return "<ProVaI>" + inner + "</ProVaI>"; }

// A class document with one property of the given type and scope.
std::string ClassXml(const std::string& typ, const std::string& scope, const std::string& values,
                     const std::string& extra = "") {
  // The name is in lower case and Obl is 0 in each document, so an upper-case name or an
  // obligatory property seen later comes from the load, not from the input.
  return "<XML><PropClass><ProClI><Na>K</Na><Pos>1</Pos><Pro><ProI><Na>breite</Na><Typ>" + typ + "</Typ><Sco>" +
         scope + "</Sco><Obl>0</Obl>" + extra + "<ProVa>" + values + "</ProVa></ProI></Pro></ProClI></PropClass></XML>";
}

TOCD_Property* Load(TOCD_PropertyClass& c, TOCD_RelObjectPool& pool, const std::string& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  EXPECT_TRUE(c.LoadFromXML("S1", pool, doc.document_element()));
  return c.PropertyCount() ? c.GetPropertyByIndex(0) : nullptr;
}

TEST(DefinitionsTest, ValuesKeptOrDropped) {
  // Both dates come from the clock, which keeps the cases right at the limit: valid to yesterday
  // is dropped, valid from today is kept.
  const std::string yesterday = TDateTime(TDateTime::Date().Value() - 1).FormatDate();
  const std::string today = TDateTime::Date().FormatDate();
  struct TCase {
    const char* typ;
    const char* scope;
    std::string value;
    bool kept;
  };
  // The pairs show what decides: 1,5 is dropped for type N but kept as text for type C, and the
  // range 2 to 8 is dropped for scope R but kept for scope C.
  const TCase cases[] = {
      {"N", "C", "<OpFr>EQ</OpFr><VaFr>1,5</VaFr>", false},
      {"C", "C", "<OpFr>EQ</OpFr><VaFr>1,5</VaFr>", true},
      {"N", "R", "<OpFr>GE</OpFr><VaFr>2</VaFr><OpTo>LE</OpTo><VaTo>8</VaTo>", false},
      {"N", "C", "<OpFr>GE</OpFr><VaFr>2</VaFr><OpTo>LE</OpTo><VaTo>8</VaTo>", true},
      {"C", "C", "<VaFr>A</VaFr><DTo>" + yesterday + "</DTo>", false},
      {"C", "C", "<VaFr>A</VaFr><DFr>" + today + "</DFr>", true},
  };
  for (const auto& c : cases) {
    TOCD_RelObjectPool pool(nullptr);
    TOCD_PropertyClass cls;
    TOCD_Property* p = Load(cls, pool, ClassXml(c.typ, c.scope, Value(c.value)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPropertyValueCount(), c.kept ? 1 : 0) << c.typ << c.scope << c.value;
  }
}

TEST(DefinitionsTest, InitialValuesAndNames) {
  TOCD_RelObjectPool pool(nullptr);
  TOCD_PropertyClass cls;
  TOCD_Property* p = Load(cls, pool,
                          ClassXml("N", "C",
                                   Value("<OpFr>GT</OpFr><VaFr>5</VaFr><OpTo>LT</OpTo><VaTo>5</VaTo>") +
                                       Value("<OpFr>GE</OpFr><VaFr>2</VaFr><OpTo>LE</OpTo><VaTo>8</VaTo>") +
                                       Value("<VaFr>2.50</VaFr><Text><La>DE</La><Li>zwei</Li></Text>")));
  ASSERT_EQ(p->GetPropertyValueCount(), 3);
  // The lower limit is the initial value for GT as for GE, although GT 5 leaves out 5 itself.
  EXPECT_EQ(p->GetPropertyValueAtIndex(0)->GetInitialValue(), "5");
  EXPECT_EQ(p->GetPropertyValueAtIndex(1)->GetInitialValue(), "2");
  // no operators: a single value
  EXPECT_EQ(p->GetPropertyValueAtIndex(2)->PVOPFrom(), "EQ");
  EXPECT_EQ(p->GetPropertyValueAtIndex(2)->GetInitialDisplayValue(), "zwei");
  EXPECT_EQ(p->GetPropertyValueAtIndex(2)->GetArtBaseValue(true), "2.5");
  EXPECT_TRUE(p->PRObligatory());  // type N is always obligatory
  // The load turns the name into upper case and the look-up compares exactly, so the document's
  // own spelling finds nothing.
  EXPECT_EQ(cls.GetPropertyByName("BREITE"), p);
  EXPECT_EQ(cls.GetPropertyByName("breite"), nullptr);
}

TEST(DefinitionsTest, SharedRelationObjectsAndWrongStructures) {
  TOCD_RelObjectPool pool(nullptr);
  const std::string reob =
      "<ReOb><RoId>7</RoId><ReObI><Na>A</Na><Typ>1</Typ><Dom>C</Dom><Rel><Co>X = 1</Co></Rel></ReObI>"
      "<ReObI><Na>LEER</Na><Typ>1</Typ><Dom>C</Dom><Rel/></ReObI></ReOb>";
  TOCD_PropertyClass a, b;
  TOCD_Property* pa = Load(a, pool, ClassXml("C", "C", "", reob));
  TOCD_Property* pb = Load(b, pool, ClassXml("C", "C", "", reob));
  ASSERT_NE(pa->PRRelOb(), nullptr);
  // Both documents carry RoId 7, so the second load gets the very object the first one put into
  // the pool.
  EXPECT_EQ(pa->PRRelOb(), pb->PRRelOb());
  EXPECT_EQ(pool.Count(), 1u);
  EXPECT_EQ(pa->PRRelOb()->RelObjectCount(), 1);  // the one without code is dropped
  EXPECT_TRUE(pa->PRRelOb()->Exists("A"));
  EXPECT_FALSE(pa->PRRelOb()->Exists("LEER"));

  struct TCase {
    const char* xml;
  };
  // Well-formed XML of the wrong shape: no ProClI, two of them, a root with two children. The load
  // answers false here, while the unreadable number further down throws.
  const TCase wrong[] = {
      {"<XML><PropClass><Andere/></PropClass></XML>"},
      {"<XML><PropClass><ProClI/><ProClI/></PropClass></XML>"},
      {"<XML><A><ProClI/></A><B/></XML>"},
  };
  for (const auto& w : wrong) {
    pugi::xml_document doc;
    doc.load_string(w.xml);
    TOCD_PropertyClass c;
    EXPECT_FALSE(c.LoadFromXML("S1", pool, doc.document_element())) << w.xml;
  }
  // a number element that is no integer stops the load
  TOCD_PropertyClass bad;
  pugi::xml_document doc;
  doc.load_string("<XML><PropClass><ProClI><Pos>eins</Pos></ProClI></PropClass></XML>");
  EXPECT_THROW(bad.LoadFromXML("S1", pool, doc.document_element()), EConvertError);
}

TEST(DefinitionsTest, MultiLanguageTexts) {
  pugi::xml_document doc;
  // The first Li stands before any La and belongs to no language, so it appears in no result. DE
  // comes twice to give two lines.
  doc.load_string("<Text><Li>ohne</Li><La>DE</La><Li>eins</Li><La>EN</La><Li>one</Li><La>DE</La><Li>zwei</Li></Text>");
  TOCD_MultiLangLongText t;
  t.LoadFromXLM(doc.first_child());
  EXPECT_EQ(t.GetTextline("DE"), "eins");
  std::vector<std::string> lines;
  EXPECT_TRUE(t.GetText("DE", 0, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"eins", "zwei"}));
  EXPECT_FALSE(t.GetText("FR", 0, lines));
  lines.clear();
  // With true the first DE line is left out: eins is skipped, zwei remains.
  t.AddTextLines(true, "DE", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"zwei"}));
  EXPECT_EQ(t.GetDebugText(), "DE - eins\nEN - one\nDE - zwei\n");
}

}  // namespace
}  // namespace kelmoria::configurator::testing
