#pragma once
// TDMVZ: the lines of one open document with the texts of its text lines,
// its VAT rows and its totals. Prices, line totals, VAT rows and display
// positions are computed by the tenant database (P_SELECT_VORGANGSZEILEN,
// the line triggers, P_INSERT_VORGANG_MWST, P_SELECT_GESAMTWERTE); the
// module calls the procedures and reloads, it keeps no totals of its own.
//
// Calling order: construct, Init, optionally SetTransaction / NurLesen,
// Open; edit; Close(commit); destroy. Nothing here commits except Close
// and A_ZwischenspeichernExecute on the module's own transaction.
//
// Undo: with an undo history every line operation records one named
// transaction whose receiver is a TUndoVZ or a TUndoVZIds descendant
// (UnitUndoVZ.h); the history owns the receivers.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

// A stockable article of an orderable document without any supplier: the
// document cannot be stored (the purchasing would have nobody to order from).
struct TKeinLieferantFehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TDMMain;
class TUndo;

// One row of P_SELECT_VORGANGSZEILEN with the calculated fields.
struct TVZZeile {
  TUID ID, TXT_ID, ART_ID;
  int POS_ORDER = 0;
  std::string POSITION;
  int TYP = 0;  // 0 article, 1 text, 2 subtotal, 3 title
  std::string ARTIKELNUMMER, ARTIKELNUMMER_H, KURZTEXT, BESCHREIBUNG, BESCHREIBUNG_E;
  std::optional<int> MENGE;  // empty when 0
  std::string MENGENEINHEIT, MENGE_A;
  std::optional<Currency> LISTENPREIS, VKPREIS, ZUSCHLAGPREIS, GESAMTPREIS, GESAMTERLOES, RABATT;
  db::TBytes BILD;
  std::string ALTERNATIV, OPTIONAL, FOS_KUERZEL;
  int ZBM = 0;
  std::string LAGERFAEHIG;
  TUID PARENT;
  int STATUS = 0;
  std::string HERST_ID, SERIE_ID, BASIS_ART_NR;
  std::optional<std::int32_t> GRAFIK_ID;
  TUID PLANUNG_ID;
  std::string BESCHREIBUNG_V, REINIT_STRING, SONDERANFERTIGUNG;
  // calculated
  std::string BESTELL_STATUS, TXT_ZEILE1, TXT_ZEILE2, TXT_ZEILE3;
};

// One VAT row of the document (T_VORGANG_MWST).
struct TVZMwst {
  TUID ID, VORGANG_ID;
  Currency MWST, GESAMTNETTO, GESAMTBRUTTO, RABATT, GESAMTNETTO_R, GESAMTBRUTTO_R;
};

// P_SELECT_GESAMTWERTE; PROZ_ERLOES empty unless revenue and net are not 0.
struct TVZGesamtwerte {
  Currency GESAMTPREIS_NETTO, GESAMTPREIS_BRUTTO, GESAMTPREIS_STEUER, GESAMTPREIS_ERLOES, GESAMTPREIS_LIEFER,
      GESAMTPREIS_VERTRAGEN, GESAMTPREIS_MONTAGE, GESAMTPREIS_AUSCHLAG, GESAMTPREIS_EK, GESAMTPREIS_ERLOES1;
  std::optional<double> PROZ_ERLOES;
};

// The article data of a line as the planner reads it.
struct TVZArtikelDaten {
  std::string BasisArtNr, Reinit, HerstID, SerieID;
  TUID VZID;
  std::string ArtikelnummerH, Matchcode, Kurztext, Langtext, Vartext, GrafikArtNr, ArtVersion, SerieText;
  std::optional<db::TBytes> Block, Bild;
  Currency Preis;
  bool Sonderanfertigung = false;
};

// The values of a configured catalogue article (InsertFOSArtikel /
// UpdateFOSArtikel).
// The catalogue keys of a line's article, all empty for an unknown line.
struct TVZArtikelKeys {
  std::string BasisArtNr, SerieID, HerstID, ReInit;
};

struct TFOSArtikel {
  std::string Artikelnummer, Matchcode, Kurztext, Langtext, Vartext, HerstID, SerieID, Reinit, BasisArtNr,
      GrafikArtNr, ArtVersion, SerieText;
  Currency Listenpreis;
  db::TBytes Block, Bild;
  int Artikeltyp = 0;
  std::string Kalkart = "L", Waehrung;
};

class TDMVZ {
 public:
  // dialogs may be null (every question answered No, nothing shown).
  explicit TDMVZ(TDMMain& dm, TVorgangDialogs* dialogs = nullptr);
  ~TDMVZ();  // Close(false), rolls back the own transaction
  TDMVZ(const TDMVZ&) = delete;
  TDMVZ& operator=(const TDMVZ&) = delete;

  // ---- lifecycle and loading
  void Init(const std::string& vorgangID, TUndo* undo);
  void CheckInitialisiert() const;  // "Datenmodul für Vorgangszeilen wurde nicht initialisiert!"
  void SetTransaction(db::TTransaction* transaction);  // null: the module's own IBT
  db::TTransaction& Transaction() const { return *transaction_; }
  void Open();
  // Posts or cancels pending edits; commits (commit, not NurLesen) or rolls
  // back the module's own transaction. With commit CheckLieferanten runs
  // first and its exception ends the operation.
  void Close(bool commit);
  bool IsModified() const { return editing_ || ModifiedEx; }
  const TUID& GetVorgangID() const { return vorgangID_; }
  void ReloadLocate(const std::string& vzID);
  void ReloadLocateWithAnchor(const std::string& vzID, const std::string& anchorID);
  void RefreshSummen();
  void RefreshCurrent();
  void RefreshLocate(const std::string& vzID);
  void RefreshLocatePosition(const std::string& vzID, const std::string& anchorID);
  // Intermediate save: posts pending edits, commits the own transaction retaining.
  void A_ZwischenspeichernExecute();
  bool GetIsGutschrift();
  bool IsLagerbestellung(const std::string& vorgangID);
  bool HatAlternativOderOptional() const;
  void UpdateWaehrungsfaktor();
  void OrderVZ(const std::string& vzID, const std::string& anchorID, bool reload);

  // ---- the loaded lines (the grid's rows) and the current line
  const std::vector<TVZZeile>& Zeilen() const { return zeilen_; }
  int RecNo() const { return cur_; }  // -1: no current line
  const TVZZeile* Current() const { return cur_ >= 0 ? &zeilen_[static_cast<std::size_t>(cur_)] : nullptr; }
  bool Locate(const std::string& vzID);
  void First();
  // "Bearbeiten" is enabled exactly when the current line has an ID.
  bool A_VZ_EditEnabled() const { return Current() && !Current()->ID.empty(); }
  // Read-only state of a field of the current line by its kind; a line of
  // another kind than 0..3 keeps the states of the line current before it.
  bool IsFieldReadOnly(const std::string& field) const;
  const std::vector<TVZMwst>& Mwst() const { return mwst_; }
  const TVZGesamtwerte& Gesamtwerte() const { return gesamt_; }
  // Status text of the purchasing state 0..19 (empty for the rest).
  static std::string BestellStatusText(int status);

  // ---- grid editing of the current line (edit buffer; Post writes it
  // through P_SELECT_VORGANGSZEILEN_UPDATE)
  void Edit();
  // Typed input of MENGE, VKPREIS, RABATT, MENGENEINHEIT, KURZTEXT,
  // BESCHREIBUNG, BESCHREIBUNG_E, ALTERNATIV or OPTIONAL; a value that is
  // no number, negative or out of range raises and changes nothing.
  void SetFieldText(const std::string& field, const std::string& text);
  void SetMenge(int menge);
  // Discount and sale price: each acts only when its new value differs
  // from the value the field held before this change.
  void SetRabatt(Currency rabatt);
  void SetVKPreis(Currency vkpreis);
  const TVZZeile& EditBuffer() const { return edit_; }
  void Post();
  void Cancel();
  bool Editing() const { return editing_; }

  // ---- VAT row editing: the additional discount of the current VAT row
  void SetMwstRow(std::size_t index);
  void SetZusatzrabatt(double prozent);
  void PostMwst();
  const TVZMwst* MwstEdit() const { return mwstEditing_ ? &mwstEdit_ : nullptr; }

  // ---- purchasing hand-over
  int GetVorgangsart();
  bool IsBestellbar();
  bool IsKomplettBestellt();
  bool IsNichtsBestellt();
  bool HatLieferant(const std::string& artID);
  void CheckLieferanten();
  // The article number of the first line whose stockable article copy has no supplier.
  std::optional<std::string> ArtikelOhneLieferant();
  // The one question a document that would hand such a line to purchasing asks, on saving and on converting.
  static std::string OhneLieferantFrage(const std::string& artikel, bool wandeln);
  // The user chose to store the document with such lines: the check of closing lets it pass, and the lines
  // are simply not handed over (the ordering wizard lists articles with a default supplier only).
  bool OhneLieferantSpeichern = false;
  // The ordering wizard "Artikel bestellen" (slot); empty: nothing.
  std::function<void(const std::string& vorgangID)> ShowBestellenWizzard;
  void A_BestellenExecute();

  // ---- line editing operations
  TUID InsertVorgangszeile(const std::string& vorgangID, const std::string& artID, const std::string& parentID,
                           const std::string& planungID, int typ, std::int32_t grafikID, int menge, bool lager,
                           const std::string& titel, const std::optional<std::string>& text);
  TUID InsertArtikel(const std::string& artID, int menge, bool lager);
  TUID InsertMemo(const std::string& text);
  TUID InsertSumme(const std::string& caption);
  TUID InsertTitel(const std::string& caption);
  TUID InsertTitelZeile(const std::string& caption) { return InsertTitel(caption); }
  TUID InsertArtikelAusStamm(const std::string& anchorID, int pos);
  TUID InsertManuellerArtikel(const std::string& anchorID, int pos);
  TUID InsertTextbaustein(const std::string& anchorID, int pos);
  TUID InsertMemoMitDialog(const std::string& anchorID, int pos);
  TUID InsertSummeMitDialog(const std::string& anchorID, int pos);
  TUID InsertTitelMitDialog(const std::string& anchorID, int pos);
  void A_VZ_EditExecute();
  void A_VZ_Edit_Artikel();
  void A_VZ_Edit_Titel();
  void A_VZ_Edit_Summe();
  void A_VZ_Edit_Text();
  void UpdateKurztext(const std::string& txtID, const std::string& caption);
  void UpdateText(const std::string& txtID, const std::optional<std::string>& text);
  void UpdateArtikelKonditionen(const std::string& vzID, int menge, Currency prozEK, Currency prozVK,
                                const std::string& eigenerText);
  void MoveVorgangszeile(const std::string& vzID, int oldPos, int newPos, bool undo);
  // MoveVorgangszeile with a database error shown as
  // "Fehler beim Verschieben der Vorgangszeile!" and the error text.
  void VerschiebeVorgangszeile(const std::string& vzID, int oldPos, int newPos, bool undo);
  // A block of lines (ID and position before the move), each moved to the
  // target in the given order: one undo step, line triggers quiet, VAT rows
  // and positions once at the end. A database error is shown as in
  // VerschiebeVorgangszeile and the lines moved so far stay moved.
  void VerschiebeVorgangszeilen(const std::vector<std::pair<TUID, int>>& zeilen, int newPos, bool undo);
  void SetAlternativ(const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID);
  void SetOptional(const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID);
  void SetSonderanfertigung(const TUIDArray& artIDs, bool value, bool undo, const std::string& vzID,
                            const std::string& anchorID);
  TUID CopyVorgangszeile(const std::string& vzID, std::int32_t neuGrafikID, bool lager, bool zeilenfolge);
  TUID CopyVorgangszeileNach(const std::string& vzID, const std::string& zielVorgangID, std::int32_t neuGrafikID,
                             bool zeilenfolge);
  void DeleteVorgangszeilen(const TUIDArray& vzIDs, const std::string& showID, const std::string& anchorID);
  // Writes the eight calculation values back to article copies (the
  // undo of "Kalkulation").
  struct TKalkulationswerte {
    TUID ArtID;
    std::string Aufschlagsbasis;
    float ProzAufschlag = 0, ProzEK = 0, ProzVK = 0, ProzLiefer = 0, ProzVertragen = 0, ProzMontage = 0,
          ProzMwst = 0;
  };
  void SetKalkulationswerte(const std::vector<TKalkulationswerte>& werte);
  std::vector<TKalkulationswerte> GetKalkulationswerte(const TUIDArray& artIDs);
  // "Kalkulation markierter Artikel" on article copies: the dialog of
  // TSalesOrdersSlots::KalkulationDialog, the ticked values written and
  // one undo step "Kalkulation".
  void KalkulationMarkierterArtikel(const TUIDArray& artIDs);

  // ---- planner-article lines
  TUID InsertFOSArtikel(const TFOSArtikel& a, std::int32_t grafikID, const std::string& planungID,
                        const std::string& anchorID);
  void UpdateFOSArtikel(const TFOSArtikel& a, const std::string& vzID, const std::string& anchorID, bool reload);
  void UpdateArtikelBild(const std::string& vzID, const db::TBytes& bild);
  bool CountGrafikZeilen(std::int32_t grafikID);
  TVZArtikelDaten GetArtikelByGrafikID(std::int32_t grafikID);
  TVZArtikelDaten GetArtikelByVZID(const std::string& vzID);
  // Only lines of this document count.
  TVZArtikelKeys GetArtikelKeysByVZID(const std::string& vzID);
  // Line IDs (empty for graphics without line) of the graphics; with sort
  // ordered by position, graphics without line first.
  void GetVZIDsByGrafikIDs(TIntegerDynArray& grafikIDs, TUIDArray& vzIDs, bool sort);
  void GetUnterartikelZeilen(const std::string& parentArtID, TUIDArray& vzIDs, TIntegerDynArray& grafikIDs);
  void FakturaZuweisen(std::int32_t grafikID, const db::TBytes& bild);
  void GrafikZuweisen(std::int32_t grafikID, const std::string& vzID, const std::string& artID,
                      const std::optional<db::TBytes>& bild);
  void FakturaAbtrennen(const TIntegerDynArray& grafikIDs);
  void GrafikLoesen(std::int32_t grafikID, const std::string& artID);
  void CopyToZwischenablage(const TUIDArray& vzIDs, const db::TBytes* block);
  // Needs the order exchange (SharedSlots().Export); nothing without it.
  bool PasteFromZwischenablage(db::TBytes& block, TVZGrafikIDArray& grafikIDs);
  bool HasZwischenablage() const { return !zwischenablage_.empty(); }
  // Through the order exchange's files; nothing without it.
  void ExportToFile(const std::string& fileName, TIntegerDynArray grafikIDs, const db::TBytes* block);
  db::TBytes ImportFromFile(const std::string& fileName, TVZGrafikIDArray& grafikIDs);
  void ImportPlanungsdatei(const std::string& fileName, TVZGrafikIDArray& grafikIDs);
  void OEXBestellung();
  void DuplicateVorgangszeilen(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs, TVZGrafikIDArray& out);
  // Raises (and changes nothing) when the two lists differ in length; a
  // failing single update raises and the whole rewrite is undone.
  void UpdateGrafikIDs(const TIntegerDynArray& alt, const TIntegerDynArray& neu, const TVZGrafikIDArray& map);

  // ---- state
  TDataChangeEvent OnDataChange;
  // The planning frame places the block of an inserted master article.
  std::function<void(const db::TBytes& block, std::int32_t& grafikID)> OnAddLagerArtikelWithGrafikEvent;
  bool NurLesen = false;
  bool ModifiedEx = false;
  bool Lagerbestellung() const { return lagerbestellung_; }
  IFrameqvoPlanung* FrameqvoPlanung = nullptr;  // not owned
  TUndo* Undo() const { return undo_; }
  TVorgangDialogs& Dialogs() { return dialogs_ ? *dialogs_ : defaultDialogs_; }
  std::string Waehrung() const { return waehrung_; }
  // Grid titles set by Init (translated, with the customer's currency).
  std::string LabelListenpreis, LabelGesamtpreis, LabelVKPreis, LabelGesamterloes, LabelZuschlagspreis,
      LabelPreisRabatt, LabelGesamt;

  TDMMain& DM() { return dm_; }
  db::TTransaction IBT;
  db::TTransaction IBT_Vorgang;

 private:
  friend class TUndoVZ;
  void Load(const std::string& locateID, const std::string& anchorID);
  void CalcFields(TVZZeile& z);
  void ArtikelKurztexte();
  void Exec(const std::string& sql, const std::vector<std::pair<std::string, db::TValue>>& params);
  // Runs work with the line triggers quiet; VAT rows and positions once at the end.
  template <class F>
  void Gesammelt(F&& work);
  void EnsureStarted();
  std::string InList(const TUIDArray& ids) const;
  void SetFlag(const char* column, const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID);
  TUID InsertMitDialog(const char* undoName, const char* fehler, int pos, const std::string& anchorID,
                       const std::function<TUID()>& insert);
  void EditKurztext(const char* caption, const char* undoName);
  TVZArtikelDaten GetArtikel(const std::string& where, const db::TValue& key);
  void DoSetRabatt(Currency rabatt, int depth);
  void DoSetVKPreis(Currency vkpreis, int depth);

  TDMMain& dm_;
  TVorgangDialogs* dialogs_;
  TVorgangDialogs defaultDialogs_;
  db::TTransaction* transaction_;
  TUID vorgangID_;
  TUndo* undo_ = nullptr;
  std::string waehrung_;
  bool lagerbestellung_ = false;
  std::vector<TVZZeile> zeilen_;
  int cur_ = -1;
  // The kind (0..3) whose read-only states are in force; -1: none yet.
  int readOnlyKind_ = -1;
  void CurrentChanged();
  std::vector<TVZMwst> mwst_;
  TVZGesamtwerte gesamt_;
  TVZZeile edit_;
  bool editing_ = false;
  TVZMwst mwstEdit_;
  bool mwstEditing_ = false;
  db::TBytes zwischenablage_;
  std::string copyTarget_;
};

}  // namespace kelmoria
