#pragma once
// The program side of the article price calculation: the inputs of the
// database procedure P_KALKULATION_ARTIKEL (one of them possibly the value
// the user is typing), its outputs, and the inverse steps from a typed
// amount back to the percentage that produces it. Money is Currency.

#include <optional>
#include <stdexcept>
#include <string>

#include "Database.h"
#include "DelphiTypes.h"

namespace kelmoria {

// A value the caller does not give: the row's stored value is used.
inline const Currency kNichtAngegeben = Currency(-1);

// Bad input of the calculation: not a number, out of range, a division by
// zero, or the database's E_KALKULATIONSFEHLER. The text is German.
class EKalkulationsfehler : public std::runtime_error {
 public:
  EKalkulationsfehler();
  explicit EKalkulationsfehler(const std::string& text) : std::runtime_error(text) {}
};
// "Fehler bei der Artikelkalkulation: ungültige Eingabewerte." (the database exception's text)
const std::string& KalkulationsfehlerText();

// Values given to KalkulierenMit; kNichtAngegeben (-1) = take the row's column.
struct TKalkVorgaben {
  Currency PreisListe = kNichtAngegeben;
  Currency PreisEK = kNichtAngegeben;
  Currency ProzAufschlag = kNichtAngegeben;
  Currency ProzEK = kNichtAngegeben;
  Currency ProzVK = kNichtAngegeben;
  Currency ProzAufpreis = kNichtAngegeben;
  Currency ProzLiefer = kNichtAngegeben;
  Currency ProzVertragen = kNichtAngegeben;
  Currency ProzMontage = kNichtAngegeben;
};

// Outputs that keep the row's value (the amount the user is typing).
struct TKalkBehalten {
  bool PreisEK = false;  // PREIS_EK and PREIS_EK1
  bool PreisZuschlag = false;
  bool PreisVK = false;
  bool PreisLiefer = false;
  bool PreisVertragen = false;
  bool PreisMontage = false;
  bool PreisListe = false;
};

// The procedure's inputs as the program supplies them; nullopt goes as null.
struct TKalkEingaben {
  std::string ArtID;
  std::optional<std::string> KalkArt, Aufschlagsbasis, Berechnungsart, Parent;
  std::optional<Currency> PreisEK, PreisListe, WFaktor;
  std::optional<Currency> ProzAufschlag, ProzEK, ProzVK, ProzAufpreis, ProzLiefer, ProzVertragen, ProzMontage,
      ProzMwst;
  std::optional<std::int32_t> Anzahl;
};

// The procedure's outputs, four decimals.
struct TKalkErgebnis {
  Currency PreisEK, PreisEK1, PreisListe, PreisListe1, PreisZuschlag, PreisVK, PreisLiefer, PreisVertragen,
      PreisMontage, PreisAufschlag, PreisErloes, PreisErloes1, PreisMwst, PreisBrutto;
};

// Runs P_KALKULATION_ARTIKEL on a prepared statement of the caller (set up
// once with SetStoredProcName, so repeated calls prepare nothing) in its
// active transaction. The database's E_KALKULATIONSFEHLER and arithmetic
// failures (overflow, division by zero) raise EKalkulationsfehler.
TKalkErgebnis RunKalkulationArtikel(db::TStatement& procedure, const TKalkEingaben& in);

// ---- inverse steps: the percentage from a typed amount. A zero basis gives 0.
// PROZ_AUFSCHLAG from a typed list price after markup.
Currency ProzAufschlagAusPreis(Currency preisZuschlag, Currency preisListe1);
// PROZ_EK from a typed purchase price.
Currency ProzEKAusPreis(Currency preisEK1, Currency preisListe1);
// PROZ_VK from a typed sales price for anzahl pieces: the total is divided
// by anzahl first (anzahl 0 raises EKalkulationsfehler).
Currency ProzVKAusPreis(Currency preisVKGesamt, std::int32_t anzahl, Currency preisZuschlag);
// PROZ_LIEFER / PROZ_VERTRAGEN / PROZ_MONTAGE from a typed surcharge amount per piece.
Currency ProzAufschlagsbetrag(Currency betrag, Currency basis);
// PROZ_AUFPREIS from a typed price after markup on the purchase price (kind "A").
Currency ProzAufpreisAusPreis(Currency preisZuschlag, Currency preisEK1);

// The basis of the surcharges by AUFSCHLAGSBASIS; nullopt for an unknown basis.
std::optional<Currency> Aufschlagsbasis(const std::string& basis, Currency preisEK1, Currency preisListe1,
                                        Currency preisZuschlag);

}  // namespace kelmoria
