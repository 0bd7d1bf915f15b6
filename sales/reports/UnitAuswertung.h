#pragma once
// The seven fixed evaluation lists: one query each, shown read only and
// exported as a spreadsheet. Each list is a row of the table in the .cpp:
// title, description, whether it has a period, statement and columns.

#include <string>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria {

enum class TAuswertungsListe {
  Vorlaufliste,
  Wochenzahlen,
  ErweiterteWochenzahlen,
  Kundenumsatzliste,
  OffeneAngebote,
  AdressenAnsprechpartner,
  ArtikelLagermengen,
};

struct TAuswertungSpalte {
  std::string Feld;
  int Breite = 10;    // characters
  std::string Titel;  // untranslated
};

struct TAuswertung {
  std::string Titel, Beschreibung;  // untranslated
  bool Zeitraum = false;            // parameters VON and BIS
  std::string SQL;
  // Empty: every field of the result in result order, titled with its name.
  std::vector<TAuswertungSpalte> Spalten;
};

const TAuswertung& AuswertungDefinition(TAuswertungsListe liste);

// The list's default period for the day heute: von at the start of its
// first day, bis at the end of its last.
void DefaultZeitraum(TAuswertungsListe liste, TDateTime heute, TDateTime& von, TDateTime& bis);

}  // namespace kelmoria
