/*
 * Checks how the language is picked from environment variables, how German source texts are looked
 * up in the built catalogues, and which classes and properties are excluded from translation. In
 * the first two fixtures StartTranslation sets one variable and then initialises translation, so
 * the Translate calls after it answer in that language. Environment, locale and chosen language
 * belong to the whole process, so TranslationFixture puts them back after a test. The exclusion
 * lists are process-wide too and have their own fixture.
 */
#include "Translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MissingDependency.h"
#include "TranslationTestEnv.h"

namespace kelmoria {
namespace {

using testing::TEnvironment;

class TranslationLanguage : public testing::TranslationFixture {};

TEST_F(TranslationLanguage, GermanOnlyWhenTheFirstLanguageVariableSetSaysSo) {
  struct Case {
    TEnvironment env;
    const char* expected;
  };
  // The first variable with a non-empty value decides, in the order LANGUAGE, LC_ALL, LC_MESSAGES,
  // LANG. LANGUAGE=fr beside LANG=de_DE.UTF-8 gives "en", because fr ends the search without being
  // German. In LANGUAGE="", LC_ALL="", LANG=de_DE the empty ones are skipped and the result is
  // "de". Of a list such as fr:de just the first entry counts, so it is "en" as well.
  const std::vector<Case> cases = {
      {{{"LANG", "de_AT.UTF-8"}}, "de"},
      {{{"LANG", "de"}}, "de"},
      {{{"LANG", "en_US"}}, "en"},
      {{{"LANGUAGE", "fr"}, {"LANG", "de_DE.UTF-8"}}, "en"},
      {{{"LC_ALL", "de_CH"}, {"LANG", "en_US"}}, "de"},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "en"},
      {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "en_US"}}, "de"},
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "de_DE"}}, "de"},
      {{{"LANGUAGE", "de_AT:en"}}, "de"},
      {{{"LANGUAGE", "fr:de"}}, "en"},
      {{{"LANG", "ks_IN@devanagari"}}, "en"},
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    // All four variables are unset first, so nothing of the previous row can decide this one.
    SetLanguageEnvironment(c.env);
    std::string trace;
    for (const auto& [var, value] : c.env) trace += std::string(var) + "=" + value + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(LanguageFromEnvironment(), c.expected);
  }
}

class TranslateText : public testing::TranslationFixture {};

TEST_F(TranslateText, UsesTheChosenCatalogueWhateverSystemLocalesExist) {
  // de_AT and en_US are not installed here; C and POSIX make gettext ignore
  // LANGUAGE unless the message locale is replaced
  struct Case {
    const char* var;
    const char* value;
    const char* language;
    const char* calculation;
    const char* cancelQuestion;
  };
  // The language column is what the start must settle on; the last two columns are the catalogue's
  // answers to the same two German source texts. LANGUAGE=fr shows that a language other than
  // German ends in English, not in the untranslated source.
  const std::vector<Case> cases = {
      {"LANG", "de_AT.UTF-8", "de", "Kalkulation", "Möchten Sie den Vorgang wirklich stornieren?"},
      {"LANG", "en_US.UTF-8", "en", "Calculation", "Do you really want to cancel the document?"},
      {"LANG", "C", "en", "Calculation", "Do you really want to cancel the document?"},
      {"LC_ALL", "POSIX", "en", "Calculation", "Do you really want to cancel the document?"},
      {"LC_ALL", "de_CH", "de", "Kalkulation", "Möchten Sie den Vorgang wirklich stornieren?"},
      {"LANGUAGE", "fr", "en", "Calculation", "Do you really want to cancel the document?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.var) + "=" + c.value);
    StartTranslation(c.var, c.value);
    EXPECT_EQ(CurrentLanguage(), c.language);
    // The rows that set LANG or LC_ALL leave LANGUAGE unset, so the value found here was put there
    // by the start. gettext reads this variable on lookup, which is why it has to hold the chosen
    // language and not the user's own entry: with LANGUAGE=fr it must now read "en".
    ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
    EXPECT_STREQ(std::getenv("LANGUAGE"), c.language);
    EXPECT_EQ(Translate("Kalkulation"), c.calculation);
    // gettext compares source texts byte by byte, so this text with its ö also shows that source
    // file and catalogue agree on UTF-8.
    EXPECT_EQ(_("Möchten Sie den Vorgang wirklich stornieren?"), c.cancelQuestion);
  }
}

// gettext caches its lookups, so the same source text is asked after each switch. A cached "Title"
// would show up in the German step, a cached "Titel" in the last one.
TEST_F(TranslateText, SwitchingLanguageAgainIsNotServedFromTheOldLanguage) {
  StartTranslation("LANG", "en_US.UTF-8");
  EXPECT_EQ(Translate("Titel"), "Title");
  StartTranslation("LANG", "de_DE.UTF-8");
  EXPECT_EQ(Translate("Titel"), "Titel");
  StartTranslation("LANG", "en_US.UTF-8");
  EXPECT_EQ(Translate("Titel"), "Title");
}

TEST_F(TranslateText, StillTranslatesAfterTheToolkitResetsTheLocale) {
  // a Qt application calls setlocale(LC_ALL, "") when it starts
  StartTranslation("LANG", "C");
  // The empty name makes the C library take its locale from the environment again, which can
  // replace a message locale that was set during the start. The lookup below has to work all the
  // same.
  std::setlocale(LC_ALL, "");
  EXPECT_EQ(Translate("Kalkulation"), "Calculation");
}

// Under German settings the toolkit gives the C library the German decimal
// comma; after the start the C library's numbers are C again, so files and
// readers that use strtod/printf keep the point.
TEST_F(TranslateText, TheStartKeepsTheCLibrarysNumbersC) {
  // With a null pointer setlocale only reports the current locale. The answer is copied because a
  // later setlocale call may overwrite the returned buffer.
  const std::string kept = std::setlocale(LC_ALL, nullptr);
  // The German locale must be in force before the start, otherwise the test would pass without
  // showing anything. Under it 1963.5 would print as "1963,5", and strtod would stop at the point
  // of "0.5" and give 0.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) KELMORIA_SKIP_MISSING("no German locale (de_DE.UTF-8) installed");
  StartTranslation("LANG", "de_DE.UTF-8");
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 1963.5);
  const double read = std::strtod("0.5", nullptr);
  // Both results are already taken, so the locale can go back before the checks.
  std::setlocale(LC_ALL, kept.c_str());
  EXPECT_STREQ(text, "1963.5");
  EXPECT_EQ(read, 0.5);
  EXPECT_EQ(Translate("Titel"), "Titel");
}

// One German word, two meanings: the context picks the entry.
TEST_F(TranslateText, ContextPicksItsOwnEntry) {
  const struct {
    const char* lang;
    const char* menu;
    const char* command;
  } cases[] = {{"en_US.UTF-8", "Insert", "Paste"}, {"de_DE.UTF-8", "Einfügen", "Einfügen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    StartTranslation("LANG", c.lang);
    EXPECT_EQ(TranslateIn("Menü", "Einfügen"), c.menu);
    EXPECT_EQ(Translate("Einfügen"), c.command);
    // An unknown context gives the source text back, even in English. It does not fall back to the
    // entry without context, which would be "Paste".
    EXPECT_EQ(TranslateIn("kein solcher Zusammenhang", "Einfügen"), "Einfügen");
    EXPECT_EQ(TranslateIn("Menü", ""), "");
  }
}

TEST_F(TranslateText, EmptyStaysEmptyAndUnknownTextPassesThrough) {
  // Both languages are run because a German answer alone could not tell a text passed through from
  // a translated one.
  for (const char* lang : {"de_DE.UTF-8", "en_US.UTF-8"}) {
    SCOPED_TRACE(lang);
    StartTranslation("LANG", lang);
    // gettext would answer "" with the catalogue header
    EXPECT_EQ(Translate(""), "");
    EXPECT_EQ(Translate("Kein Text des Katalogs äöü"), "Kein Text des Katalogs äöü");
  }
}

TEST_F(TranslateText, OffGivesTheGermanSource) {
  StartTranslation("LANG", "en_US.UTF-8");
  // LANG still asks for English here, so "de" shows that switching off overrides the environment.
  // The reported language is German because the source texts are.
  SwitchTranslationOff();
  EXPECT_EQ(CurrentLanguage(), "de");
  EXPECT_EQ(Translate("Kalkulation"), "Kalkulation");
}

// Starts each test with empty exclusion lists and puts the defaults back afterwards, so tests that
// run later in the same process find the usual exclusions.
class TranslationExclusions : public ::testing::Test {
 protected:
  void SetUp() override { ClearTranslationExclusions(); }
  void TearDown() override {
    ClearTranslationExclusions();
    InstallDefaultTranslationExclusions();
  }

  // what QObject::inherits answers for an object of the first class
  static TInheritsFn Chain(std::vector<std::string> classes) {
    // The list is captured by copy, because the returned function is used after the parameter is
    // gone.
    return [classes](const char* name) {
      for (const auto& c : classes)
        if (c == name) return true;
      return false;
    };
  }
};

TEST_F(TranslationExclusions, ClassesExactlyPropertiesWithoutCase) {
  TP_GlobalIgnoreClass("TWebBrowser");
  TP_GlobalIgnoreClassProperty("TDBMemo", "DataField");

  EXPECT_TRUE(IsClassIgnored("TWebBrowser"));
  EXPECT_FALSE(IsClassIgnored("TWebBrowserPanel"));
  EXPECT_FALSE(IsClassIgnored("TDBMemo")) << "a property exclusion leaves the class's other texts";

  EXPECT_TRUE(IsPropertyIgnored("TDBMemo", "DataField"));
  // The property matches although its first letter differs in case; Qt property names usually
  // start with a small letter.
  EXPECT_TRUE(IsPropertyIgnored("TDBMemo", "dataField"));
  EXPECT_FALSE(IsPropertyIgnored("TDBMemo", "text"));
  EXPECT_FALSE(IsPropertyIgnored("TDBEdit", "DataField"));

  // Given an inheritance test instead of a name, an exclusion also covers derived classes:
  // TReportBrowser is not listed itself but inherits TWebBrowser. With a plain name only that name
  // counts, as TWebBrowserPanel shows above.
  EXPECT_TRUE(IsClassIgnored(Chain({"TReportBrowser", "TWebBrowser", "QWidget"})));
  EXPECT_FALSE(IsClassIgnored(Chain({"QTextBrowser", "QWidget"})));
  EXPECT_TRUE(IsPropertyIgnored(Chain({"TNoteMemo", "TDBMemo", "QWidget"}), "dataField"));
  EXPECT_FALSE(IsPropertyIgnored(Chain({"TNoteMemo", "TDBMemo", "QWidget"}), "toolTip"));
  EXPECT_FALSE(IsPropertyIgnored(Chain({"QLineEdit", "QWidget"}), "dataField"));
}

TEST_F(TranslationExclusions, DefaultsOfTheSalesShell) {
  InstallDefaultTranslationExclusions();
  struct Case {
    const char* cls;
    const char* property;
    bool ignored;
  };
  // Class and property exclusions are separate lists: TIBSQL has an excluded property here and is
  // also excluded as a class below.
  const std::vector<Case> properties = {
      {"QAction", "category", true},          {"QAction", "text", false},
      {"QWidget", "helpKeyword", true},       {"QWidget", "imeName", true},
      {"QWidget", "toolTip", false},          {"QStackedWidget", "pages", true},
      {"TField", "LookupResultField", true},  {"TField", "DisplayLabel", false},
      {"TFieldDef", "Name", true},            {"TwwDBComboBox", "ValueUnchecked", true},
      {"TDBCheckBox", "DataField", true},     {"TwwDBRichEdit", "DataField", true},
      {"TIBSQL", "UniqueRelationName", true}, {"TFrameAdressEdit", "FOS_Kuerzel", true},
      {"TFrameAdressEdit", "Transaction", false}, {"TFormAdressEdit", "Transaction", true},
  };
  for (const auto& c : properties)
    EXPECT_EQ(IsPropertyIgnored(c.cls, c.property), c.ignored) << c.cls << "." << c.property;

  for (const char* cls : {"TFont", "TWebBrowser", "TParam", "TIBDatabase", "TIBTransaction", "TIBDataSet", "TIBSQL",
                          "TGLBaseSceneObject", "TGLLibMaterial", "TGLMaterial"})
    EXPECT_TRUE(IsClassIgnored(cls)) << cls;
  // TField and TFormAdressEdit have excluded properties in the table above, yet their other texts
  // stay translatable. QWidget must stay out of the class list, since an inheritance test would
  // then exclude every widget.
  for (const char* cls : {"QWidget", "QAction", "TField", "TFormAdressEdit"}) EXPECT_FALSE(IsClassIgnored(cls)) << cls;
}

}  // namespace
}  // namespace kelmoria
