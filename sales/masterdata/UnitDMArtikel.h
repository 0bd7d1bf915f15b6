#pragma once
// The article data module: one open selection of article rows (the
// filtered list, or the one article being edited) with the supplier
// conditions of the article, the order line of an order-line article
// copy, the lookups the editor needs, the edit cycle with its record lock,
// pictures and 3D graphics, the price calculation and the list actions.
//
// Public interface for the list, editor, deletion wizard, stock and
// document windows:
//   Open(id, parent, filter)   read the selection ("-1" = empty, for a new article)
//   BeginEdit / Save           one edit cycle (lock, defaults, save, copy under a parent)
//   Artikel                    the selection (fields named as the T_ART columns)
//   VZ                         the order line of an order-line article copy
//   Kalkulieren / KalkulierenMit / SetPreis... / SetKalkArt / SetBerechnungsart
//   deletion support, suppliers, pictures, list actions (below)
// Windows the module opens are reached through the slots of
// TArtikelFenster (empty slot = action does nothing).

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "SalesMasterdataSlots.h"
#include "MemTable.h"
#include "UnitArtikelKalkulation.h"
#include "UnitArtikelPlanung.h"
#include "UnitCustomDataModul.h"
#include "UnitDMArtKondition.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

// Extra conditions of the article selection: texts beginning with "and"
// naming parameters, and their values (never pasted into the text).
struct TArtFilter {
  std::string Conditions;
  masterdata::TParams Params;
};

// The boxes and questions of the module; windows answer them, tests too.
class TArtikelDialogs {
 public:
  enum class TAntwort { Ja, Nein, Abbrechen };
  virtual ~TArtikelDialogs() = default;
  virtual void ShowError(const std::string& text) = 0;
  virtual void Information(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual TAntwort AskYesNoCancel(const std::string& text) = 0;
  // The main window's picture dialogs; empty = cancelled.
  virtual std::string PictureOpenFile() = 0;
  virtual std::string PictureSaveFile() = 0;
};

class TDMArtikel;

// The windows the list actions open are TSalesMasterdataSlots::Artikel.

// The picture rule: wider than 200, or at most 200 wide and at least 151
// high, asks whether to scale the picture down.
bool BildAufloesungZuGross(int width, int height);
// Scales JPEG data into a 200 x 150 box keeping the aspect ratio; nullopt
// when the bytes are no readable JPEG.
std::optional<db::TBytes> JpegVerkleinern(const db::TBytes& jpeg, int maxWidth = 200, int maxHeight = 150);

class TDMArtikel : public TCustomDataModul {
 public:
  TDMArtikel(TDMMain& dm, TLockDialogs* lockDialogs = nullptr, TArtikelDialogs* dialogs = nullptr,
             TArtKonditionDialogs* konditionDialogs = nullptr);
  ~TDMArtikel() override;

  // ---- base slots
  void SetTransaction(db::TTransaction* transaction) override;
  void OpenQuery(const std::string& filter, const std::string& id) override {}  // Open does both
  void OpenRecord(const std::string& id) override {}
  TUID CopyRecord(const std::string& id, const std::string& neuerName) override { return {}; }
  void Save(bool commit) override;
  bool IsModified() override;
  TUID GetRecordID() override;

  // ---- selection
  // id empty: every article matching filter; "-1": empty (new article).
  void Open(const std::string& id, const std::string& parent, const TArtFilter& filter = {});
  // Re-opens with the stored id, parent and filter.
  void ReOpen();
  // The selection is read in packets: the first PacketRecords rows at
  // once, more as a grid scrolls (FetchMore false when all rows are in).
  std::size_t PacketRecords = 100;
  bool FetchMore();
  void FetchAll();
  bool AllFetched() const { return allFetched_; }
  // Moves to the article, fetching on until it is found; false when it is not in the selection.
  bool Locate(const std::string& id);
  void CancelAll(bool endTransaction);

  // ---- edit cycle
  void BeginEdit(const std::string& parent, bool isStueckliste, const std::string& warengruppe, Currency mwstSatz);
  void SetFeldschutz();
  // Fields the field protection made read-only (the frames disable their controls).
  bool IsReadOnly(const std::string& field) const { return readOnly_.count(field) > 0; }
  bool HatVorgangsKopien(const std::string& id);
  // The editor calls it when SONDERANFERTIGUNG changed: the protection follows at once.
  void IBDataSetArtikelSONDERANFERTIGUNGChange();
  // MENGE of the order line x the article's current PREIS_VK (also while it is edited).
  Currency GetZeilengesamtpreisCalc() const;
  // Raised on every change of the article row (the frames refresh).
  std::function<void()> OnDataChange;
  IFrameqvoPlanung* FrameqvoPlanung = nullptr;  // not owned

  // ---- currency
  std::string GetWaehrungskuerzel();
  void SetWaehrungskuerzel(const std::string& kuerzel) { waehrungskuerzel_ = kuerzel; }
  void SetPreisFormate();

  // ---- lookups
  void OpenInfoTexte(int which);
  void OpenMengeneinheiten(db::TTransaction* transaction);
  void WarengruppeAuswaehlen();

  // ---- pictures and graphics
  void BildEinfuegen();
  // The same for a file chosen by the caller (the dialogs' picture question still runs).
  void BildEinfuegenAusDatei(const std::string& path);
  void BildEntfernen();
  void BildSpeichern();
  void Bild3DAendern();
  void ArtikelAusKonfiguratorUebernehmen();

  // ---- calculation (the procedure P_KALKULATION_ARTIKEL)
  void Kalkulieren(db::TTransaction* transaction = nullptr);
  void KalkulierenMit(db::TTransaction* transaction, const TKalkBehalten& behalten, const TKalkVorgaben& vorgaben);
  void SetPreisZuschlag(Currency betrag);
  void SetPreisEK1(Currency betrag);
  void SetPreisVK(Currency betrag);
  void SetPreisLiefer(Currency betrag);
  void SetPreisVertragen(Currency betrag);
  void SetPreisMontage(Currency betrag);
  void SetKalkArt(const std::string& kind);
  void SetBerechnungsart();
  // A value typed in a calculation field (a column of T_ART) and the whole
  // calculation with it; the column itself is left for the caller to write.
  void KalkulierenFeld(const std::string& field, Currency value);
  // Whether the calculation page lets a field be typed in: with the manual
  // kind of calculation, unless the field protection holds it.
  bool KalkFeldEditierbar(const std::string& field) const;

  // ---- suppliers
  void OpenLieferanten(const std::string& id);
  bool HasLieferanten();
  void CheckLieferanten();
  void LieferantHinzufuegen();
  void LieferantEntfernen();
  void SetDefaultLieferant();
  void LieferantWerteUebernehmen(bool ask);
  void GetVorgangIDs(const std::string& vorgangszeileID, std::string& projektID, std::string& vorgangID);

  // ---- list actions
  bool ArtikelBearbeiten();
  void NeuerArtikel(const std::string& warengruppe);
  void NeueStueckliste(const std::string& warengruppe);
  void ArtikelHinzufuegen();
  void ArtikelLoeschen();
  void Drucken();
  void Suchen();
  void Exportieren();
  void Importieren();

  // ---- deletion support (all on IBTArtikelLoeschen: read committed, rec_version, nowait)
  void BeginLoeschen();
  void EndLoeschen();
  std::string GetSperrBenutzer(const std::string& id);
  std::int64_t GetLagerbestand(const std::string& id);
  std::int64_t GetOffeneBestellmenge(const std::string& id);
  bool HatUnterartikel(const std::string& id);  // fills Unterartikel
  bool IstInVorgaengen(const std::string& id);  // fills ArtikelInVorgaengen
  // Children, then the article, then commit; on a failure all is rolled back.
  void Loeschen(const std::string& id);

  std::unique_ptr<TDMArtKondition> Kondition;

  memtable::TMemTable Artikel;        // IBDataSetArtikel: the T_ART columns and the computed list columns
  memtable::TMemTable VZ;             // IBDataSetVZ: the order line of an order-line article
  memtable::TMemTable Waehrungen;     // KUERZEL, FAKTOR
  memtable::TMemTable Mengeneinheiten;
  memtable::TMemTable InfoTexte1, InfoTexte2, InfoTexte3;
  memtable::TMemTable Unterartikel;          // ID, ARTIKELNUMMER_E, KURZTEXT, MATCHCODE
  memtable::TMemTable ArtikelInVorgaengen;   // VORGANGSNUMMER, MATCHCODE, TITEL

  db::TTransaction IBTArtikelLoeschen;
  db::TStatement IBStoredProcKalkArtikel;

  // The T_ART columns in table order.
  static const std::vector<std::string>& Spalten();

 private:
  void CreateFields();
  void NewRecord();
  void BeforePost();
  void PostArtikel();
  void PostVZ();
  void OpenDependent(memtable::TMemTable& table, const std::string& sql, const masterdata::TParams& params,
                     db::TTransaction* transaction = nullptr);
  void EditArtikel();
  void StoreBild(const db::TBytes& jpeg);
  void Changed();
  bool OwnTransaction() const { return Transaction() == &IBT; }
  Currency Wert(const char* field) const;
  std::int64_t SummeLoeschen(const std::string& sql, const std::string& id);

  TArtikelDialogs* dialogs_;
  db::TStatement IBQArtikel;
  db::TStatement SQLLoeschen;
  TUID id_;
  TUID parent_;
  TArtFilter filter_;
  bool allFetched_ = true;
  std::string waehrungskuerzel_;
  bool waehrungGelesen_ = false;
  std::set<std::string> readOnly_;
  std::string mengeneinheitenSQL_;
  db::TTransaction* mengeneinheitenTr_ = nullptr;
  db::TTransaction* infoTr_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace kelmoria
