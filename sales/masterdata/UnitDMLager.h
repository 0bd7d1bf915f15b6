#pragma once
// Stock data module: the stock views of one article, transfers between
// master stores and the stock postings of delivery notes, invoices and
// credit notes. A plain module: each window makes its own instance.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "MemTable.h"
#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// A lock conflict with another workstation: nothing was booked, the
// booking may be tried again.
class ELagerKonflikt : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Seconds a transfer or posting waits for a stock record another
// workstation is booking (tenant setting "LAGER_SPERRE_TIMEOUT", default 5);
// only then it is refused with ELagerKonflikt.
int LagerSperreTimeout(TDMMain& dm);

// A quantity typed by the user: an integer within the column's range,
// else an exception with the German message.
int ParseMenge(const std::string& text);

// Moves a quantity into (or, negative, out of) the default store of a
// master article.
void BucheStammlager(db::TTransaction* t, const std::string& artID, int menge);

class TDMLager {
 public:
  explicit TDMLager(TDMMain& dm);
  ~TDMLager();  // CloseLager with rollback, transfers rolled back
  TDMLager(const TDMLager&) = delete;
  TDMLager& operator=(const TDMLager&) = delete;

  // ---- stock views of one article
  struct TLagerZeile {  // IBDataSetBL: per store, customer records in "Kundenlager"
    std::string LAGER;
    std::int64_t LAGERBESTAND = 0;
  };
  struct TKundenZeile {  // IBDataSetBLKunden
    std::string ADRESSNUMMER, MATCHCODE;
    std::int64_t SZBM = 0, SBEM = 0, SGEM = 0, SZLM = 0, SLAM = 0;
  };
  // With a transaction the views run in it (the module never ends it);
  // without, in IBT, started here.
  void OpenLager(db::TTransaction* transaction, const std::string& artID);
  void RefreshLager(const std::string& artID);
  int GetSummeLAM() const { return summeLAM_; }
  void CloseLager(bool commit);
  bool LagerOffen() const { return viewTransaction_ != nullptr; }
  const std::string& ArtikelID() const { return artID_; }
  std::vector<TLagerZeile> DSBL;
  std::vector<TKundenZeile> DSBLKunden;

  // ---- transfers between master stores
  struct TUmbuchungZeile {
    std::string ID, LAGER_ID, NAME;
    int LAM = 0;
  };
  void OpenLagerumbuchung(const std::string& artID);
  // Number and short text of the article, read in IBTLagerumbuchung; empty
  // when there is no such article.
  std::optional<std::pair<std::string, std::string>> UmbuchungArtikel(const std::string& artID);
  // Moves q from one master-store record to the other in IBTLagerumbuchung;
  // relative in the database, refused when q <= 0 or above the source's
  // stock as it is now. On refusal nothing of the call stays.
  void Umbuchen(const std::string& vonID, const std::string& nachID, int menge);
  void CloseLagerumbuchung(bool commit);
  std::vector<TUmbuchungZeile> DSLagerumbuchung;   // "Ursprungslager"
  std::vector<TUmbuchungZeile> DSLagerumbuchung1;  // "Ziellager"

  // ---- document postings (order = document ID)
  void LieferscheinBuchen(const std::string& vorgangID);
  void RechnungBuchen(const std::string& vorgangID);
  void GutschriftBuchen(const std::string& vorgangID);
  // The same postings in the caller's transaction (the document editor's):
  // they stay or go with it.
  void LieferscheinBuchen(db::TTransaction* transaction, const std::string& vorgangID);
  void RechnungBuchen(db::TTransaction* transaction, const std::string& vorgangID);
  void GutschriftBuchen(db::TTransaction* transaction, const std::string& vorgangID);
  void LieferscheinStornieren(db::TTransaction* transaction, const std::string& vorgangID);
  void RechnungStornieren(db::TTransaction* transaction, const std::string& vorgangID);
  void GutschriftStornieren(db::TTransaction* transaction, const std::string& vorgangID);

  db::TTransaction IBT;
  db::TTransaction IBTLagerumbuchung;
  db::TTransaction IBTLiRe;

  // ---- purchasing basket (IBDataSetWarenkorb): customer stock records
  // with the order line that refers to them
  struct TWarenkorbZeile {
    std::string ID, LAGER_ID, ADR_ID, ART_ID;
    int ZBM = 0, BEM = 0, GEM = 0, ZLM = 0, LAM = 0;
    std::string ADRESSE_KUNDE, LIEFERANSCHRIFT;
    std::string VORGANGZEILE_ID, P_POS, ART_NR_VZ, VORGANG_ID, VORGANGSNUMMER, MATCHCODE, VORGANG;
    Currency ZEILENGESAMTPREIS_N;
    std::optional<TDateTime> LIEFERTERMIN;
    std::string ARTIKELNUMMER_E, KURZTEXT, ARTIKELTEXT;
    Currency PREIS_EK1_ARTIKEL, PREIS_LISTE, PROZ_EK, PROZ_MWST, PREIS_EK_ARTIKEL, PREIS_LISTE1;
    std::string ARTIKELNUMMER, ADR_ID1, ADRESSE_LIEFERANT;
    Currency PREIS_EK_LIEFERANT;
  };
  // Tabs of the basket: 0 "alle", 1 "zu bestellen", 2 "bestellt",
  // 3 "Wareneingang", 4 "Lieferschein"; any other value: no condition.
  static std::string WarenkorbBedingung(int state);
  void SetWarenkorbTransaction(db::TTransaction* transaction);
  void FilterWarenkorb(const std::string& projektID, const std::string& lieferantID, const std::string& orderBy,
                       int state);
  void OpenWarenkorb(const std::string& positionID, const std::string& projektID, const std::string& orderBy,
                     const std::string& bedingung);
  bool WarenkorbOffen() const { return warenkorbOffen_; }
  bool WarenkorbZeileLoeschbar() const;
  void DeleteWarenkorbZeile();
  void CloseWarenkorb(bool commit);
  void SetWarenkorbCurrent(int index);
  int WarenkorbCurrent() const { return warenkorbCurrent_; }
  const TWarenkorbZeile* AktuelleWarenkorbZeile() const;
  const std::string& LieferantFilter() const { return lieferantFilter_; }
  std::vector<TWarenkorbZeile> DSWarenkorb;
  // Rich text as plain text (the windows' rich-text control); empty:
  // ARTIKELTEXT stays empty.
  std::function<std::string(const std::string& richText)> RichTextToPlain;

  // ---- line list of the purchase-order and goods-receipt wizards (CDS_BL)
  // Type 1 purchase order, 2 goods receipt.
  void FillBestellliste(int type);
  bool HatBestellzeile() const;
  void SetMengeEdit(int menge);
  void A_Einzeln_plus() { SetMengeEinzeln(true); }
  void A_Einzeln_minus() { SetMengeEinzeln(false); }
  void A_Vorgang_plus() { SetMengeGruppe("VORGANG_ID", true); }
  void A_Vorgang_minus() { SetMengeGruppe("VORGANG_ID", false); }
  void A_Lieferant_plus() { SetMengeGruppe("LIEFERANT", true); }
  void A_Lieferant_minus() { SetMengeGruppe("LIEFERANT", false); }
  void A_Alle_plus() { SetMengeGruppe({}, true); }
  void A_Alle_minus() { SetMengeGruppe({}, false); }
  void SetProzentEK(Currency prozent);
  // A zero list price is refused.
  void SetPreisEK(Currency preis);
  // Only lines with a quantity to order or received (the summary pages).
  void SetNurMitMenge(bool on);
  // The current list row moved: the basket follows, then the callback.
  void DSCDS_BLDataChange();
  std::function<void()> OnBestelllisteChange;
  Currency SummeNetto() const;
  Currency SummeBrutto() const;
  Currency SummeSteuer() const { return SummeBrutto() - SummeNetto(); }
  // Mode 0 writes a purchase order to the supplier filter (its ID is
  // returned), mode 1 books a goods receipt. All or nothing.
  std::string BestelllisteBuchen(int mode, const std::string& bestellnummer,
                                 const std::optional<std::string>& nachtext,
                                 const std::optional<std::string>& vortext);
  // True when the customer of the line's order is the dealer himself.
  bool IstLagerbestellung(db::TTransaction* transaction, const std::string& vorgangzeileID);
  memtable::TMemTable CDS_BL;

  db::TTransaction IBTWarenkorb;
  db::TTransaction IBT_CDS;

 private:
  void SetMengeEinzeln(bool plus);
  void SetMengeGruppe(const std::string& field, bool plus);
  int PlusMenge() const;
  void LagerbestellungenEinbuchen(db::TTransaction* t);
  db::TTransaction* warenkorbTransaction_ = nullptr;
  bool warenkorbOffen_ = false;
  int warenkorbCurrent_ = -1;
  std::string projektFilter_, lieferantFilter_, orderBy_, bedingung_;
  void InitBestellliste();
  int aggNetto_ = -1, aggBrutto_ = -1;
  std::vector<memtable::TIndexField> blIndex_;

  template <typename F>
  void InOwnTransaction(F&& work);
  int timeout_ = 5;  // LagerSperreTimeout when the module was made
  void ReadUmbuchungslisten();
  void BookGutschrift(db::TTransaction* t, const std::string& vorgangID, int sign);

  TDMMain& dm_;
  std::string artID_, umbuchArtID_;
  db::TTransaction* viewTransaction_ = nullptr;
  int summeLAM_ = 0;
};

}  // namespace kelmoria
