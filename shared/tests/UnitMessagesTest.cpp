/*
 * Runs the message table through the states it can be in: as it stands at program start, built
 * without a catalogue, built in a language, and released. The table is shared by the whole
 * program, so the fixture rebuilds it after each test. The helpers set up the language first and
 * build second, because a later change of language needs another build to show. Entries copies the
 * whole table, and the copy taken at program start is the German reference that later builds are
 * compared with.
 */
#include "UnitMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "Translation.h"
#include "TranslationTestEnv.h"

namespace kelmoria {
namespace {

// Messages are numbered from 1, so entry n stands at index n - 1 of the result. The texts are
// copied, so a list taken earlier does not change when the table is rebuilt or released.
std::vector<std::string> Entries() {
  std::vector<std::string> r;
  for (int n = 1; n <= MessageCount; ++n) r.push_back(Msg(n));
  return r;
}

// Taken at program start, before any test builds the table.
const std::vector<std::string> kInitialEntries = Entries();

// The search goes on two characters after each hit, behind the whole "%s". "Listenpreis (%s)~VK
// Rabatt~VK Preis (%s)" gives 2.
int CountFormats(const std::string& s) {
  int n = 0;
  for (auto pos = s.find("%s"); pos != std::string::npos; pos = s.find("%s", pos + 2)) ++n;
  return n;
}

class MessageTable : public testing::TranslationFixture {
 protected:
  // Translation goes off before the rebuild; in the other order the table would keep this test's
  // language for the next one.
  void TearDown() override {
    SwitchTranslationOff();
    BuildMessageTable();
    TranslationFixture::TearDown();
  }

  // The language is English on purpose: with no catalogue in the directory, the language setting
  // alone must not change a text.
  static void BuildWithoutCatalogue() {
    SetLanguageEnvironment({{"LANG", "en_US.UTF-8"}});
    InitTranslation((testing::TempDir() / "no-catalogue").string());
    BuildMessageTable();
  }

  static void BuildIn(const char* lang) {
    StartTranslation("LANG", lang);
    BuildMessageTable();
  }
};

TEST_F(MessageTable, WithoutCatalogueEveryEntryIsItsGermanSource) {
  BuildWithoutCatalogue();
  EXPECT_EQ(Entries(), kInitialEntries);

  struct Case {
    TMsg id;
    // The number repeats what the enumerator should stand for, so an entry inserted or dropped in
    // the middle shows up as a mismatch between the two ways of asking.
    int number;
    const char* text;
  };
  const std::vector<Case> cases = {
      {TMsg::VorgaengeTrenner, 1, "Vorgänge - "},
      {TMsg::Vorgaenge, 3, "Vorgänge"},
      {TMsg::TrennerBearbeiten, 6, " - bearbeiten"},
      {TMsg::TrennerNeu, 7, " - neu"},
      {TMsg::ArchivZusatz, 8, " (Archiv)"},
      {TMsg::Neu, 9, "NEU"},
      {TMsg::DatensatzGesperrt, 15,
       "Der aktuelle Datensatz wird bereits von einem anderen Benutzer bearbeitet und ist deshalb gesperrt. "
       "Bearbeiter:\"%s\". Um den Datensatz zu entsperren drücken Sie auf \"Ja\"."},
      {TMsg::FehlerVerschiebenZeile, 48, "Fehler beim Verschieben der Vorgangszeile!\r"},
      {TMsg::FehlerAendernText, 55, "Fehler beim Ändern des Textes!\r"},
      {TMsg::FehlerStornoJournal, 71, "Fehler beim Schreiben des \"Storno-Journals\"!"},
      {TMsg::StandardformularNichtAenderbar, 79,
       "Kelmoria Standardformulare können nicht geändert werden! Um ein Formular über den Report Designer "
       "bearbeiten zu können, muss das Standardlayout kopiert werden. "},
      {TMsg::ReportLoeschenFrage, 84, "Möchten Sie den Report \"%s\" wirklich löschen?"},
      {TMsg::FehlerBeimStornieren, 121, "Fehler beim stornieren!"},
      {TMsg::Musterhausen, 129, "Musterhausen"},
      {TMsg::PreisSpalten, 139, "Listenpreis (%s)~VK Rabatt~VK Preis (%s)"},
      {TMsg::ErloesSpalten, 140, "Zeilengesamtpreis (%s)~Zeilenerlös (%s)~"},
      {TMsg::Titel, 142, "Titel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Msg(c.id), c.text) << "entry " << c.number;
    EXPECT_EQ(Msg(c.number), c.text) << "entry " << c.number;
  }
}

TEST_F(MessageTable, GermanCatalogueKeepsTheSourceTexts) {
  BuildIn("de_DE.UTF-8");
  EXPECT_EQ(Entries(), kInitialEntries);
}

TEST_F(MessageTable, EnglishTranslatesEveryEntryButKeepsPrefixesSuffixesAndFormats) {
  BuildIn("en_US.UTF-8");
  const std::vector<std::string> english = Entries();
  for (int n = 1; n <= MessageCount; ++n) {
    const std::string& en = english[n - 1];
    const std::string& de = kInitialEntries[n - 1];
    // Entry 9 reads the same in both languages, so the check for a different text would fail on
    // it. Its exact text is checked instead.
    if (n == 9)
      EXPECT_EQ(en, "NEU");
    else
      EXPECT_NE(en, de) << "entry " << n << " has no English text in the catalogue";
    // A translation with more or fewer "%s" than its source would no longer fit the values filled
    // in. Entry 139, for example, needs two in each language.
    EXPECT_EQ(CountFormats(en), CountFormats(de)) << "entry " << n;
  }

  EXPECT_EQ(Msg(TMsg::VorgaengeTrenner), "Documents - ");
  EXPECT_EQ(Msg(TMsg::TrennerBearbeiten), " - edit");
  EXPECT_EQ(Msg(TMsg::TrennerNeu), " - new");
  EXPECT_EQ(Msg(TMsg::ArchivZusatz), " (Archive)");
  // Entries 48 to 55 end in exactly one carriage return, which a translation must neither lose nor
  // double. The size is asserted first because the check of the last but one character needs at
  // least two.
  for (int n = 48; n <= 55; ++n) {
    const std::string& en = Msg(n);
    ASSERT_GE(en.size(), 2u);
    EXPECT_EQ(en.back(), '\r') << "entry " << n;
    EXPECT_NE(en[en.size() - 2], '\r') << "entry " << n;
  }
  EXPECT_EQ(Msg(TMsg::FehlerVerschiebenZeile), "Error moving the document line!\r");
}

TEST_F(MessageTable, CodedColumnsPairCodesWithTexts) {
  struct Group {
    const char* name;
    // Codes and texts are references to the global lists, so the same groups show the German texts
    // after the first build and the English ones after the second. Copies would stay at the state
    // before both builds.
    const std::vector<std::string>& codes;
    const std::vector<std::string>& texts;
    std::vector<std::string> expectedCodes;
    std::vector<std::string> germanTexts;
  };
  const std::vector<Group> groups = {
      {"Aufschlagbasis", AufschlagbasisWerte, AufschlagbasisTexte, {"EK_PREIS", "LISTEN_PREIS", "ZUSCHLAG_PREIS"},
       {"Einkaufspreis", "Listenpreis Hersteller", "Listenpreis nach Aufschlag/Abschlag"}},
      {"KalkArt", KalkArtWerte, KalkArtTexte, {"L", "A"}, {"Liste", "Aufpreis"}},
      {"ProvArt", ProvArtWerte, ProvArtTexte, {"U", "R"}, {"nach Umsatz", "nach Roherlös"}},
      {"Artikeltyp", ArtikeltypWerte, ArtikeltypTexte, {"0", "1", "2", "3"},
       {"FOS Artikel", "eigene Artikel", "Stücklistenartikel", "OFML 2.1"}},
      {"Berechnungsart", BerechnungsartWerte, BerechnungsartTexte, {"M", "A"}, {"manuell", "automatisch"}},
  };

  BuildWithoutCatalogue();
  for (const auto& g : groups) {
    EXPECT_EQ(g.codes, g.expectedCodes) << g.name;
    EXPECT_EQ(g.texts, g.germanTexts) << g.name;
  }

  BuildIn("en_US.UTF-8");
  for (const auto& g : groups) {
    // The loop below uses one index for texts, codes and German texts, so a wrong length has to
    // end the test here.
    ASSERT_EQ(g.texts.size(), g.codes.size()) << g.name;
    EXPECT_EQ(g.codes, g.expectedCodes) << g.name << ": codes are stored, never translated";
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
      // "OFML 2.1" is the one text here that stays the same in English; the others must differ
      // from the German.
      if (g.germanTexts[i] == "OFML 2.1")
        EXPECT_EQ(g.texts[i], "OFML 2.1");
      else
        EXPECT_NE(g.texts[i], g.germanTexts[i]) << g.name << " " << g.codes[i];
    }
  }
}

TEST_F(MessageTable, ArticleKindAndOrderStatusInEveryLanguage) {
  for (const char* lang : {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(lang);
    BuildIn(lang);
    EXPECT_EQ(ArtikeltypTexte.at(3), "OFML 2.1");
    ASSERT_EQ(BestellStatusTexte.size(), 20u);
    for (std::size_t status = 0; status < BestellStatusTexte.size(); ++status) {
      // Status numbers index the list directly, so numbers without a text keep an empty place.
      // Were the empty place at 9 dropped, status 10 would show the text of 11.
      const bool empty = status == 0 || status == 9 || status == 11 || status == 19;
      EXPECT_EQ(BestellStatusTexte[status].empty(), empty) << "status " << status;
    }
  }
  BuildIn("de_DE.UTF-8");
  EXPECT_EQ(BestellStatusTexte[1], "Artikel nicht lagerfähig");
  EXPECT_EQ(BestellStatusTexte[18], "Stückliste komplett berechnet");
  BuildIn("en_US.UTF-8");
  EXPECT_EQ(BestellStatusTexte[1], "Article not stockable");
}

TEST_F(MessageTable, ReleaseEmptiesEveryEntryAndBuildFillsThemAgain) {
  BuildWithoutCatalogue();
  // Releasing clears the texts but keeps the places: numbers up to MessageCount still answer, with
  // an empty string instead of an exception.
  ReleaseMessageTable();
  for (int n = 1; n <= MessageCount; ++n) EXPECT_EQ(Msg(n), "") << "entry " << n;
  EXPECT_EQ(BestellStatusTexte.size(), 20u) << "a reader indexing by status must stay in range";
  for (const auto& t : BestellStatusTexte) EXPECT_EQ(t, "");
  for (const auto& t : ArtikeltypTexte) EXPECT_EQ(t, "");

  BuildMessageTable();
  EXPECT_EQ(Entries(), kInitialEntries);
}

// Valid numbers run from 1 to MessageCount. Zero is refused too, although it would be a valid
// index in a list counted from 0.
TEST_F(MessageTable, NumbersOutsideTheTableAreRejected) {
  EXPECT_THROW(Msg(0), std::out_of_range);
  EXPECT_THROW(Msg(MessageCount + 1), std::out_of_range);
}

}  // namespace
}  // namespace kelmoria
