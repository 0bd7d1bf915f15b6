/*
 * Runs the article calculation as a database procedure and computes percentages back from prices
 * that were entered. RunKalkulationArtikel binds the inputs, executes the caller's statement and
 * copies the output fields into a result. The inverse functions share Anteil, which expresses an
 * amount as a percentage of a basis. Arithmetic failures from either side surface as
 * EKalkulationsfehler, so callers have one exception to handle for invalid inputs.
 */
#include "UnitArtikelKalkulation.h"

#include "Translation.h"

namespace kelmoria {

namespace {

const Currency kHundert = Currency(100);

// Division that keeps the inverse steps total: a zero basis gives 0.
Currency Anteil(Currency zaehler, Currency basis) {
  if (basis == Currency()) return Currency();
  try {
    // Multiplies before dividing, so the quotient is rounded as a percentage and not as a small
    // fraction: 20 on a basis of 80 gives 2000 / 80 = 25.
    return zaehler * kHundert / basis;
  } catch (const std::exception&) {
    throw EKalkulationsfehler();
  }
}

template <typename T>
void Bind(db::TStatement& p, const char* name, const std::optional<T>& v) {
  // An absent value is bound as NULL explicitly, so no value from an earlier run of the same
  // statement stays in the parameter.
  if (!v) {
    p.Param(name).SetNull();
  } else if constexpr (std::is_same_v<T, std::string>) {
    p.Param(name).SetString(*v);
  } else if constexpr (std::is_same_v<T, Currency>) {
    p.Param(name).SetCurrency(*v);
  } else {
    p.Param(name).SetInt32(*v);
  }
}

// Any one of the three marks is enough: the name of the procedure's own exception, the SQL code or
// one of the gds codes.
bool IsKalkulationsfehler(const db::EDatabaseError& e) {
  // arithmetic overflow or division by zero inside the procedure
  // (isc_arith_except, isc_exception_integer_divide_by_zero, ..._integer_overflow, ..._float_divide_by_zero)
  const auto gds = e.GdsCode();
  return e.KeyName() == "E_KALKULATIONSFEHLER" || e.SqlCode() == -802 || gds == 335544321 || gds == 335544778 ||
         gds == 335544779 || gds == 335544780 || gds == 335544321;
}

}  // namespace

const std::string& KalkulationsfehlerText() {
  static const std::string text = "Fehler bei der Artikelkalkulation: ungültige Eingabewerte.";
  return text;
}

EKalkulationsfehler::EKalkulationsfehler() : std::runtime_error(_(KalkulationsfehlerText())) {}

TKalkErgebnis RunKalkulationArtikel(db::TStatement& p, const TKalkEingaben& in) {
  // The statement belongs to the caller and may still be open from an earlier run. It is closed
  // here, in both handlers and after reading, so it can be executed again.
  p.Close();
  p.Param("I_ART_ID").SetString(in.ArtID);
  Bind(p, "I_KALK_ART", in.KalkArt);
  Bind(p, "I_AUFSCHLAGSBASIS", in.Aufschlagsbasis);
  Bind(p, "I_BERECHNUNGSART", in.Berechnungsart);
  Bind(p, "I_PARENT", in.Parent);
  Bind(p, "I_PREIS_EK", in.PreisEK);
  Bind(p, "I_PREIS_LISTE", in.PreisListe);
  Bind(p, "I_W_FAKTOR", in.WFaktor);
  Bind(p, "I_PROZ_AUFSCHLAG", in.ProzAufschlag);
  Bind(p, "I_PROZ_EK", in.ProzEK);
  Bind(p, "I_PROZ_VK", in.ProzVK);
  Bind(p, "I_PROZ_AUFPREIS", in.ProzAufpreis);
  Bind(p, "I_PROZ_LIEFER", in.ProzLiefer);
  Bind(p, "I_PROZ_VERTRAGEN", in.ProzVertragen);
  Bind(p, "I_PROZ_MONTAGE", in.ProzMontage);
  Bind(p, "I_PROZ_MWST", in.ProzMwst);
  Bind(p, "I_ANZAHL", in.Anzahl);
  try {
    p.Execute();
  } catch (const db::EDatabaseError& e) {
    p.Close();
    // Other database errors go on unchanged, so a lost connection, say, is not reported as bad
    // input.
    if (IsKalkulationsfehler(e)) throw EKalkulationsfehler();
    throw;
  } catch (const EOverflow&) {
    p.Close();
    throw EKalkulationsfehler();
  }
  // The output fields are read before the Close below ends the result.
  TKalkErgebnis r;
  r.PreisEK = p.Field("A_PREIS_EK").AsCurrency();
  r.PreisEK1 = p.Field("A_PREIS_EK1").AsCurrency();
  r.PreisListe = p.Field("A_PREIS_LISTE").AsCurrency();
  r.PreisListe1 = p.Field("A_PREIS_LISTE1").AsCurrency();
  r.PreisZuschlag = p.Field("A_PREIS_ZUSCHLAG").AsCurrency();
  r.PreisVK = p.Field("A_PREIS_VK").AsCurrency();
  r.PreisLiefer = p.Field("A_PREIS_LIEFER").AsCurrency();
  r.PreisVertragen = p.Field("A_PREIS_VERTRAGEN").AsCurrency();
  r.PreisMontage = p.Field("A_PREIS_MONTAGE").AsCurrency();
  r.PreisAufschlag = p.Field("A_PREIS_AUFSCHLAG").AsCurrency();
  r.PreisErloes = p.Field("A_PREIS_ERLOES").AsCurrency();
  r.PreisErloes1 = p.Field("A_PREIS_ERLOES1").AsCurrency();
  r.PreisMwst = p.Field("A_PREIS_MWST").AsCurrency();
  r.PreisBrutto = p.Field("A_PREIS_BRUTTO").AsCurrency();
  p.Close();
  return r;
}

// A surcharge price of 120 on a list price of 100 gives 20; a price below the list price gives a
// negative percentage.
Currency ProzAufschlagAusPreis(Currency preisZuschlag, Currency preisListe1) {
  return Anteil(preisZuschlag - preisListe1, preisListe1);
}

// A purchase price of 60 on a list price of 80 gives 20 * 100 / 80 = 25.
Currency ProzEKAusPreis(Currency preisEK1, Currency preisListe1) { return Anteil(preisListe1 - preisEK1, preisListe1); }

Currency ProzVKAusPreis(Currency preisVKGesamt, std::int32_t anzahl, Currency preisZuschlag) {
  // Unlike a zero basis, which gives 0, a zero quantity is refused, since no unit price exists.
  if (anzahl == 0) throw EKalkulationsfehler();
  Currency stueck;
  try {
    stueck = preisVKGesamt / static_cast<std::int64_t>(anzahl);
  } catch (const std::exception&) {
    throw EKalkulationsfehler();
  }
  // A total of 180 for 2 pieces is 90 each; against a surcharge price of 100 the discount is 10.
  return Anteil(preisZuschlag - stueck, preisZuschlag);
}

Currency ProzAufschlagsbetrag(Currency betrag, Currency basis) { return Anteil(betrag, basis); }

// Measured on the purchase price and not the list price: 150 over 100 gives 50.
Currency ProzAufpreisAusPreis(Currency preisZuschlag, Currency preisEK1) {
  return Anteil(preisZuschlag - preisEK1, preisEK1);
}

// Picks the price that the basis code names. The comparison is exact, and any other code, the
// empty one included, gives nullopt, which the caller must tell apart from a price of 0.
std::optional<Currency> Aufschlagsbasis(const std::string& basis, Currency preisEK1, Currency preisListe1,
                                        Currency preisZuschlag) {
  if (basis == "EK_PREIS") return preisEK1;
  if (basis == "LISTEN_PREIS") return preisListe1;
  if (basis == "ZUSCHLAG_PREIS") return preisZuschlag;
  return std::nullopt;
}

}  // namespace kelmoria
