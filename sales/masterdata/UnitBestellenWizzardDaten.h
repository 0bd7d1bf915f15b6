#pragma once
// The work lists of the ordering wizard: the qualifying lines of one
// customer order, the master stores of their articles, the transfers
// taken from them, and the write into the stock records. Everything runs
// in one snapshot transaction from creation to the end.

#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

class TBestellenWizzardDaten {
 public:
  struct TZeile {  // CDS
    std::string VORGANGZEILE_ID, P_POS, ARTIKELNUMMER_E, KURZTEXT, ART_ID, URSPRUNG;
    int ARTIKELTYP = 0;
    int MENGE = 0, ZBM = 0, MENGE_LAGER = 0, MENGE_BESTELL = 0;
    Currency PREIS_EK1, ZEILENGESAMTPREIS_N;
  };
  struct TLager {  // CDS_Lager
    std::string LAGER_NAME, BL_ID, ART_ID_URSPRUNG;
    int MENGE_LAGER = 0, MENGE_UMBUCHEN = 0;
    int MENGE_LAGER_UMBUCH() const { return MENGE_LAGER - MENGE_UMBUCHEN; }
  };
  struct TUmbuchung {  // in the order the entries were first made
    std::size_t Zeile = 0, Lager = 0;
    int Menge = 0;
  };

  // An order whose lines the wizard would list: key and "number matchcode".
  struct TVorgang {
    std::string ID, Text;
  };
  // The customer orders (kinds -3, -4, -5) with at least one line still to
  // hand over, by order number.
  static std::vector<TVorgang> BestellbareVorgaenge(TDMMain& dm);

  explicit TBestellenWizzardDaten(TDMMain& dm);
  ~TBestellenWizzardDaten();  // rolls back when not finished

  // Fills the lists; true when an alternative or optional line was seen.
  bool Init(const std::string& vorgangID);

  // The stores of a line's master article (indexes into Lager).
  std::vector<std::size_t> LagerDerZeile(std::size_t zeile) const;
  bool KannAusLager(std::size_t lager) const;
  bool KannInLager(std::size_t zeile) const { return Zeilen.at(zeile).MENGE_LAGER > 0; }

  // The quantity the user types; refused below 0.
  void SetMengeBestell(std::size_t zeile, int menge);
  void ZeileBestellen(std::size_t zeile);
  void ZeileNichtBestellen(std::size_t zeile);
  // Taking from and giving back to stock; refused for q < 1 and for more
  // than the store still holds after this run's transfers.
  void AusLager(std::size_t zeile, std::size_t lager, int menge);
  void InLager(std::size_t zeile, int menge);
  int Vorschlag(std::size_t zeile) const { return Zeilen.at(zeile).MENGE - Zeilen.at(zeile).ZBM; }

  // OK: writes and commits. A failure rolls everything back; the lists
  // stay, and a retry writes them once in a fresh transaction.
  void Fertigstellen();
  // Any other way out.
  void Abbrechen();

  std::vector<TZeile> Zeilen;
  std::vector<TLager> Lager;
  std::vector<TUmbuchung> Umbuchungen;
  TUID Kunde;
  db::TTransaction IBT;

 private:
  void Write();
  TDMMain& dm_;
};

}  // namespace kelmoria
