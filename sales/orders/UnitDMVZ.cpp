/*
 * Loads the lines of one Vorgang through Firebird stored procedures into zeilen_, keeps a cursor
 * on them, and writes edits, inserts, moves, flags and deletions back. Init names the Vorgang and
 * must come first, Open loads, and Close commits or rolls back. Field edits work on the copy edit_
 * until Post writes it and reloads, because totals and positions are computed in the database and
 * the cached rows go stale after a write. Work runs in transaction_, which is either the module's
 * own IBT or one lent through SetTransaction. A second transaction, IBT_Vorgang, answers the
 * ordering questions from committed data. Operations that can be undone hand an object with the
 * previous state to undo_ when one was given.
 */
#include "UnitDMVZ.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

#include "Translation.h"
#include "UnitBlanks.h"
#include "Undo.h"
#include "UnitDMMain.h"
#include "UnitUndoVZ.h"

namespace kelmoria {

namespace {

// Keeps SQL NULL apart from an amount of 0: a missing price stays nullopt and goes back to the
// database as NULL through Val.
std::optional<Currency> OptCurrency(const db::TField& f) {
  if (f.IsNull()) return std::nullopt;
  return f.AsCurrency();
}

db::TValue Val(const std::optional<Currency>& c) {
  return c ? db::TValue(*c) : db::TValue();
}
// Empty text is written as NULL, so a cleared field and one never filled look the same in the
// database. The same convention lets callers pass "" for an absent key, for example the parent in
// InsertArtikel.
db::TValue Val(const std::string& s) { return s.empty() ? db::TValue() : db::TValue(s); }
db::TValue Bytes(const db::TBytes& b) { return b.empty() ? db::TValue() : db::TValue(b); }

// Column indexes of the line procedure, resolved once per statement.
struct TVZColumns {
  // The order must match the names array in Load entry for entry, because both are walked with the
  // same index. A new column goes into the same place in both lists, before Count, which sizes the
  // loop and the index table.
  enum : std::size_t {
    ID, TXT_ID, ART_ID, POS_ORDER, POSITION, TYP, ARTIKELNUMMER, ARTIKELNUMMER_H, KURZTEXT, BESCHREIBUNG,
    BESCHREIBUNG_E, MENGE, MENGENEINHEIT, MENGE_A, LISTENPREIS, VKPREIS, ZUSCHLAGPREIS, GESAMTPREIS, GESAMTERLOES,
    RABATT, BILD, ALTERNATIV, OPTIONAL, FOS_KUERZEL, ZBM, LAGERFAEHIG, PARENT, STATUS, HERST_ID, SERIE_ID,
    BASIS_ART_NR, GRAFIK_ID, PLANUNG_ID, BESCHREIBUNG_V, REINIT_STRING, SONDERANFERTIGUNG, Count
  };
};

// A money value typed by the user: "12,50", "1.234,50", "12.5"; spaces
// and a trailing "%" are ignored.
Currency ParseBetrag(const std::string& text) {
  // A comma decides how dots are read. "1.234,50" contains one, so its dots are dropped as
  // thousands separators and the comma becomes the decimal point, giving "1234.50". "12.5" has no
  // comma and keeps its dot as the decimal point.
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '%') t += c;
  if (t.find(',') != std::string::npos) {
    t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    std::replace(t.begin(), t.end(), ',', '.');
  }
  try {
    return Currency::FromString(t);
  } catch (const std::exception&) {
    // Whatever the conversion reports, the user sees one translated message, quoting the text as
    // typed rather than the stripped form.
    throw std::runtime_error(FillText(_("'%s' ist kein gültiger Gleitkommawert"), {text}));
  }
}

// The largest amount of a numeric(15,2) column.
const Currency kMaxBetrag = Currency::FromString("9999999999999.99");

// One rule for a discount wherever it is typed or saved: a sale above the
// base price is a negative discount, down to -100 % (twice the base price).
void CheckRabatt(Currency rabatt) {
  // Both limits are allowed. With a base price of 100, a sale price of 200 gives -100 and passes,
  // while 250 gives -150 and is refused.
  if (rabatt < Currency(-100) || rabatt > Currency(100))
    throw std::runtime_error(_("Der Rabatt muss zwischen -100 und 100 % liegen."));
}

// The flag selects the rule: percentages go to CheckRabatt and may be negative, prices must lie
// between 0 and kMaxBetrag. The text parameter serves the range message for prices and is not
// parsed again.
void CheckBetrag(Currency v, const std::string& text, bool rabatt) {
  if (rabatt) return CheckRabatt(v);
  if (v < Currency(0)) throw std::runtime_error(_("Der Preis darf nicht negativ sein."));
  if (v > kMaxBetrag) throw std::runtime_error(FillText(_("Der Wert '%s' liegt außerhalb des gültigen Bereichs."), {text}));
}

}  // namespace

// transaction_ starts out pointing at the module's own IBT. Neither transaction is started here;
// EnsureStarted does that for the first statement that needs it.
TDMVZ::TDMVZ(TDMMain& dm, TVorgangDialogs* dialogs)
    : IBT(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), IBT_Vorgang(&dm.IBDatabase1, db::TTransactionParams{}), dm_(dm),
      dialogs_(dialogs), transaction_(&IBT) {}

// Undo and planning pointers are dropped first so that nothing below reaches them. An initialised
// module is closed without commit, which discards unsaved work in IBT. Both steps swallow
// exceptions, because one leaving a destructor would end the program, and the second rollback
// still gets its turn when Close fails.
TDMVZ::~TDMVZ() {
  FrameqvoPlanung = nullptr;
  undo_ = nullptr;
  try {
    if (!vorgangID_.empty()) Close(false);
  } catch (...) {
  }
  try {
    if (IBT.Active()) IBT.Rollback();
  } catch (...) {
  }
}

// Binds the module to a Vorgang and builds the captions that carry its currency. The load itself
// is left to Open.
void TDMVZ::Init(const std::string& vorgangID, TUndo* undo) {
  vorgangID_ = vorgangID;
  undo_ = undo;
  try {
    // A currency that cannot be read is not fatal: it becomes empty, the captions show "()" and
    // the lines stay usable.
    waehrung_ = dm_.GetVorgangWaehrung(vorgangID, nullptr);
  } catch (...) {
    waehrung_.clear();
  }
  const std::string w = "(" + waehrung_ + ")";
  LabelListenpreis = _("Listenpreis") + " " + w;
  LabelGesamtpreis = _("Gesamtpreis") + " " + w;
  LabelVKPreis = _("VK Preis") + " " + w;
  LabelGesamterloes = _("Gesamterloes") + " " + w;
  LabelZuschlagspreis = _("Zuschlagspreis") + " " + w;
  LabelPreisRabatt = FillText(_("Listenpreis (%s)~VK Rabatt~VK Preis (%s)"), {waehrung_, waehrung_});
  LabelGesamt = FillText(_("Zeilengesamtpreis (%s)~Zeilenerlös (%s)~"), {waehrung_, waehrung_});
  // Rejects an empty ID here, at the point where it was passed in, instead of at the first later
  // call.
  CheckInitialisiert();
}

void TDMVZ::CheckInitialisiert() const {
  if (vorgangID_.empty()) throw std::runtime_error(_("Datenmodul für Vorgangszeilen wurde nicht initialisiert!"));
}

// Null switches back to the module's own IBT. Rows and pending edits were read under the previous
// transaction, so they are dropped on a real change and the caller has to load again. Setting the
// transaction already in use returns early and keeps them. The previous transaction is neither
// committed nor rolled back here.
void TDMVZ::SetTransaction(db::TTransaction* transaction) {
  db::TTransaction* t = transaction ? transaction : &IBT;
  if (t == transaction_) return;
  zeilen_.clear();
  cur_ = -1;
  editing_ = mwstEditing_ = false;
  transaction_ = t;
}

void TDMVZ::EnsureStarted() {
  if (!transaction_->Active()) transaction_->Start();
}

// The modified mark is reset before loading, so it afterwards reflects changes made since this
// call. lagerbestellung_ is determined once here and is not refreshed by later reloads.
void TDMVZ::Open() {
  ModifiedEx = false;
  CheckInitialisiert();
  EnsureStarted();
  lagerbestellung_ = IsLagerbestellung(vorgangID_);
  ReloadLocate("");
}

void TDMVZ::Close(bool commit) {
  CheckInitialisiert();
  // A read-only Vorgang is rolled back even when the caller asks for a commit.
  if (NurLesen) commit = false;
  // Runs before anything is posted or committed. If it throws, the pending edit and the
  // transaction are still there and the user can assign a supplier and try again.
  if (commit) CheckLieferanten();
  if (editing_) {
    if (commit)
      Post();
    else
      Cancel();
  }
  if (mwstEditing_) {
    if (commit)
      PostMwst();
    else
      mwstEditing_ = false;
  }
  mwst_.clear();
  gesamt_ = {};
  // A transaction lent through SetTransaction is left open, since ending it is up to its owner.
  // Only the module's own IBT is finished here.
  if (transaction_ == &IBT && IBT.Active()) {
    if (commit)
      IBT.Commit();
    else
      IBT.Rollback();
  }
  ModifiedEx = false;
}

// Runs one statement with named parameters in the current transaction and starts that transaction
// if needed. It neither sets ModifiedEx nor reloads, so callers do that when the change concerns
// the user.
void TDMVZ::Exec(const std::string& sql, const std::vector<std::pair<std::string, db::TValue>>& params) {
  EnsureStarted();
  db::TStatement st(transaction_, sql);
  for (const auto& [name, value] : params) st.Param(name).SetValue(value);
  st.Execute();
}

template <class F>
void TDMVZ::Gesammelt(F&& work) {
  // Runs several writes as one batch: it sets the context variable VZ_RUHE, does the work, clears
  // the variable, then recalculates the VAT rows and the line order once for the whole batch.
  EnsureStarted();
  // USER_TRANSACTION variables belong to the current transaction and are visible to database code
  // running in it. The value would outlive this call, so it has to be cleared by hand. Do not nest
  // batches, because the inner one would clear the variable while the outer one is still working.
  auto ctx = [&](const char* v) {
    db::TStatement st(transaction_, std::string("select rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', ") + v +
                                        ") from rdb$database");
    st.Open();
  };
  ctx("'1'");
  try {
    work();
  } catch (...) {
    // On failure the variable is cleared before rethrowing, otherwise later statements in the same
    // transaction would still run under it. The two recalculations below are skipped in that case.
    ctx("null");
    throw;
  }
  ctx("null");
  Exec("execute procedure P_INSERT_VORGANG_MWST(:V)", {{"V", std::string(vorgangID_)}});
  Exec("execute procedure P_ORDER_VZ(:V)", {{"V", std::string(vorgangID_)}});
}

// ---------------------------------------------------------------- loading

void TDMVZ::CalcFields(TVZZeile& z) {
  // Fills the display-only members that have no column of their own, namely the status text and up
  // to three text lines. It starts by clearing them, so a second call on the same row gives the
  // same result.
  z.BESTELL_STATUS = BestellStatusText(z.STATUS);
  z.TXT_ZEILE1.clear();
  z.TXT_ZEILE2.clear();
  z.TXT_ZEILE3.clear();
  std::string* out[3] = {&z.TXT_ZEILE1, &z.TXT_ZEILE2, &z.TXT_ZEILE3};
  std::size_t n = 0;
  auto fill = [&](const std::string& text) {
    if (text.empty()) return;
    for (const auto& line : RichTextLines(text)) {
      if (n >= 3) return;
      *out[n++] = line;
    }
  };
  if (z.TYP == 1) {
    fill(z.BESCHREIBUNG);
  } else if (z.TYP == 2 || z.TYP == 3) {
    z.TXT_ZEILE1 = z.KURZTEXT;
  } else if (z.TYP == 0) {
    fill(z.BESCHREIBUNG);
    fill(z.BESCHREIBUNG_E);
  }
}

// Codes without a case, such as 0, 9 and 11, give an empty text, so the column stays blank instead
// of showing a number.
std::string TDMVZ::BestellStatusText(int status) {
  switch (status) {
    case 1: return _("Artikel nicht lagerfähig");
    case 2: return _("nicht an Bestellwesen übergeben");
    case 3: return _("Teilweise an Bestellwesen übergeben");
    case 4: return _("Komplett an Bestellwesen übergeben");
    case 5: return _("beim Lieferanten bestellt");
    case 6: return _("Ware erhalten (Wareneingang)");
    case 7: return _("Ware ausgeliefert (Lieferschein)");
    case 8: return _("Ware berechnet (Rechnung)");
    case 10: return _("Stücklistenartikel");
    case 12: return _("mind.1 Artikel der Stückliste ist nicht ans Bestellwesen übergeben");
    case 13: return _("mind.1 Artikel der Stückliste ist nur teilweise ans Bestellwesen übergeben");
    case 14: return _("mind.1 Artikel der Stückliste ist nicht bestellt");
    case 15: return _("Stückliste beim Lieferanten bestellt");
    case 16: return _("mind.1 Artikel der Stückliste erhalten");
    case 17: return _("mind.1 Artikel der Stückliste geliefert");
    case 18: return _("Stückliste komplett berechnet");
    default: return {};
  }
}

// Rebuilds everything from the database: rows, display texts, cursor and totals. A pending line
// edit is discarded, so callers that want to keep it must Post first. If neither ID is found, the
// cursor ends on the first row, or at -1 when there are no rows.
void TDMVZ::Load(const std::string& locateID, const std::string& anchorID) {
  CheckInitialisiert();
  EnsureStarted();
  editing_ = false;
  zeilen_.clear();
  cur_ = -1;
  db::TStatement st(transaction_, "select * from P_SELECT_VORGANGSZEILEN(:VORGANG_ID)");
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  st.Execute();
  static const char* names[] = {"ID", "TXT_ID", "ART_ID", "POS_ORDER", "POSITION", "TYP", "ARTIKELNUMMER",
                                "ARTIKELNUMMER_H", "KURZTEXT", "BESCHREIBUNG", "BESCHREIBUNG_E", "MENGE",
                                "MENGENEINHEIT", "MENGE_A", "LISTENPREIS", "VKPREIS", "ZUSCHLAGPREIS", "GESAMTPREIS",
                                "GESAMTERLOES", "RABATT", "BILD", "ALTERNATIV", "OPTIONAL", "FOS_KUERZEL", "ZBM",
                                "LAGERFAEHIG", "PARENT", "STATUS", "HERST_ID", "SERIE_ID", "BASIS_ART_NR",
                                "GRAFIK_ID", "PLANUNG_ID", "BESCHREIBUNG_V", "REINIT_STRING", "SONDERANFERTIGUNG"};
  std::size_t idx[TVZColumns::Count];
  // Positions are looked up by alias once, ignoring case, so the procedure may return its columns
  // in a different order and no name search is needed per row.
  for (std::size_t i = 0; i < TVZColumns::Count; ++i) {
    idx[i] = 0;
    for (std::size_t f = 0; f < st.FieldCount(); ++f)
      if (strcasecmp(st.Field(f).Alias().c_str(), names[i]) == 0) idx[i] = f;
  }
  auto F = [&](std::size_t c) -> const db::TField& { return st.Field(idx[c]); };
  using C = TVZColumns;
  while (st.Fetch()) {
    TVZZeile z;
    z.ID = FeldText(F(C::ID));
    z.TXT_ID = FeldText(F(C::TXT_ID));
    z.ART_ID = FeldText(F(C::ART_ID));
    z.POS_ORDER = F(C::POS_ORDER).AsInt32();
    z.POSITION = FeldText(F(C::POSITION));
    z.TYP = F(C::TYP).AsInt32();
    z.ARTIKELNUMMER = FeldText(F(C::ARTIKELNUMMER));
    z.ARTIKELNUMMER_H = FeldText(F(C::ARTIKELNUMMER_H));
    z.KURZTEXT = FeldText(F(C::KURZTEXT));
    z.BESCHREIBUNG = FeldText(F(C::BESCHREIBUNG));
    z.BESCHREIBUNG_E = FeldText(F(C::BESCHREIBUNG_E));
    // Quantity, graphic and picture are assigned only when the column is not NULL; otherwise the
    // member keeps its default, which lets readers tell "none" from 0.
    if (!F(C::MENGE).IsNull()) z.MENGE = F(C::MENGE).AsInt32();
    z.MENGENEINHEIT = FeldText(F(C::MENGENEINHEIT));
    z.MENGE_A = FeldText(F(C::MENGE_A));
    z.LISTENPREIS = OptCurrency(F(C::LISTENPREIS));
    z.VKPREIS = OptCurrency(F(C::VKPREIS));
    z.ZUSCHLAGPREIS = OptCurrency(F(C::ZUSCHLAGPREIS));
    z.GESAMTPREIS = OptCurrency(F(C::GESAMTPREIS));
    z.GESAMTERLOES = OptCurrency(F(C::GESAMTERLOES));
    z.RABATT = OptCurrency(F(C::RABATT));
    if (!F(C::BILD).IsNull()) z.BILD = F(C::BILD).AsBytes();
    z.ALTERNATIV = FeldText(F(C::ALTERNATIV));
    z.OPTIONAL = FeldText(F(C::OPTIONAL));
    z.FOS_KUERZEL = FeldText(F(C::FOS_KUERZEL));
    z.ZBM = F(C::ZBM).AsInt32();
    z.LAGERFAEHIG = FeldText(F(C::LAGERFAEHIG));
    z.PARENT = FeldText(F(C::PARENT));
    z.STATUS = F(C::STATUS).AsInt32();
    z.HERST_ID = FeldText(F(C::HERST_ID));
    z.SERIE_ID = FeldText(F(C::SERIE_ID));
    z.BASIS_ART_NR = FeldText(F(C::BASIS_ART_NR));
    if (!F(C::GRAFIK_ID).IsNull()) z.GRAFIK_ID = F(C::GRAFIK_ID).AsInt32();
    z.PLANUNG_ID = FeldText(F(C::PLANUNG_ID));
    z.BESCHREIBUNG_V = FeldText(F(C::BESCHREIBUNG_V));
    z.REINIT_STRING = FeldText(F(C::REINIT_STRING));
    z.SONDERANFERTIGUNG = FeldText(F(C::SONDERANFERTIGUNG));
    CalcFields(z);
    zeilen_.push_back(std::move(z));
  }
  st.Close();
  // Must run after the loop, since it looks at the finished display lines of all rows, and before
  // the cursor is placed.
  ArtikelKurztexte();
  // the moves while loading are not the user's: only where it ends counts
  const int kind = readOnlyKind_;
  First();
  if (anchorID.empty()) {
    // Without an anchor a failed search is harmless: Locate leaves the cursor alone, so it stays
    // on the first row set just before.
    if (!locateID.empty()) Locate(locateID);
  } else if (Locate(anchorID)) {
    // walk back from the anchor to the wanted line, so the grid keeps its view
    int i = cur_;
    while (i >= 0 && zeilen_[static_cast<std::size_t>(i)].ID != locateID) --i;
    // The walk finds the wanted line when it stands at or above the anchor. With rows A, B, C,
    // anchor C and wanted A, it goes from 2 down to 0. A line below the anchor drives i to -1 and
    // is then searched from the top; if that fails too, the cursor remains on the anchor.
    if (i >= 0)
      cur_ = i;
    else
      Locate(locateID);
  } else {
    Locate(locateID);
  }
  // First and Locate have changed readOnlyKind_ on the way. The old value is restored and then
  // updated once for the final row, so a reload ending on no row or on another TYP keeps the kind
  // that applied before.
  readOnlyKind_ = kind;
  CurrentChanged();
  RefreshSummen();
}

void TDMVZ::ArtikelKurztexte() {
  // an article without description (a manual one, typically) shows its short text in the text column
  if (std::none_of(zeilen_.begin(), zeilen_.end(), [](const TVZZeile& z) { return z.TYP == 0 && z.TXT_ZEILE1.empty(); }))
    return;
  // Maps line ID to the article's short text with a single query for the whole Vorgang, which
  // avoids one query per line. The check above skips even that query when every article line
  // already has text.
  std::map<std::string, std::string> kurz;
  {
    db::TStatement st(transaction_,
                      "select vz.ID, a.KURZTEXT from T_VORGANGSZEILEN vz join T_ART a on a.ID=vz.ART_ID where "
                      "vz.VORGANG_ID=:VORGANG_ID and vz.TYP=0");
    st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
    for (bool row = st.Open(); row; row = st.Fetch()) kurz[FeldText(st.Field(0))] = FeldText(st.Field(1));
  }
  for (auto& z : zeilen_) {
    if (z.TYP != 0) continue;
    // Only an empty KURZTEXT is filled, so a text delivered with the line takes precedence over
    // the one from T_ART.
    if (auto it = kurz.find(z.ID.str()); it != kurz.end() && z.KURZTEXT.empty()) z.KURZTEXT = it->second;
    if (z.TXT_ZEILE1.empty()) z.TXT_ZEILE1 = z.KURZTEXT;
  }
}

// Moves the cursor and updates the edit rules for the new row. When the ID is unknown the cursor
// does not move, which Load relies on for its fallbacks.
bool TDMVZ::Locate(const std::string& vzID) {
  for (std::size_t i = 0; i < zeilen_.size(); ++i)
    if (zeilen_[i].ID == vzID) {
      cur_ = static_cast<int>(i);
      CurrentChanged();
      return true;
    }
  return false;
}

void TDMVZ::First() {
  cur_ = zeilen_.empty() ? -1 : 0;
  CurrentChanged();
}

// Remembers the line type that IsFieldReadOnly judges by. With no current row, or a TYP outside 0
// to 3, the last known kind is kept.
void TDMVZ::CurrentChanged() {
  if (const TVZZeile* z = Current(); z && z->TYP >= 0 && z->TYP <= 3) readOnlyKind_ = z->TYP;
}

void TDMVZ::ReloadLocate(const std::string& vzID) { Load(vzID, ""); }
void TDMVZ::ReloadLocateWithAnchor(const std::string& vzID, const std::string& anchorID) { Load(vzID, anchorID); }

void TDMVZ::RefreshSummen() {
  // The VAT rows are rebuilt from the table, so a pending VAT edit is dropped along with the row
  // it was copied from.
  mwst_.clear();
  mwstEditing_ = false;
  {
    db::TStatement st(transaction_, "select * from T_VORGANG_MWST where VORGANG_ID=:VORGANG_ID order by MWST");
    st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
    for (bool row = st.Open(); row; row = st.Fetch()) {
      TVZMwst m;
      m.ID = FeldText(st.Field("ID"));
      m.VORGANG_ID = FeldText(st.Field("VORGANG_ID"));
      m.MWST = st.Field("MWST").AsCurrency();
      m.GESAMTNETTO = st.Field("GESAMTNETTO").AsCurrency();
      m.GESAMTBRUTTO = st.Field("GESAMTBRUTTO").AsCurrency();
      m.RABATT = st.Field("RABATT").AsCurrency();
      m.GESAMTNETTO_R = st.Field("GESAMTNETTO_R").AsCurrency();
      m.GESAMTBRUTTO_R = st.Field("GESAMTBRUTTO_R").AsCurrency();
      mwst_.push_back(m);
    }
  }
  db::TStatement st(transaction_, "select * from P_SELECT_GESAMTWERTE(:VORGANG_ID)");
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  // Reset before reading, so a procedure that returns no row leaves defaults and not the totals of
  // the previous load.
  gesamt_ = {};
  if (st.Open()) {
    auto c = [&](const char* n) { return st.Field(n).AsCurrency(); };
    gesamt_.GESAMTPREIS_NETTO = c("GESAMTPREIS_NETTO");
    gesamt_.GESAMTPREIS_BRUTTO = c("GESAMTPREIS_BRUTTO");
    gesamt_.GESAMTPREIS_STEUER = c("GESAMTPREIS_STEUER");
    gesamt_.GESAMTPREIS_ERLOES = c("GESAMTPREIS_ERLOES");
    gesamt_.GESAMTPREIS_LIEFER = c("GESAMTPREIS_LIEFER");
    gesamt_.GESAMTPREIS_VERTRAGEN = c("GESAMTPREIS_VERTRAGEN");
    gesamt_.GESAMTPREIS_MONTAGE = c("GESAMTPREIS_MONTAGE");
    gesamt_.GESAMTPREIS_AUSCHLAG = c("GESAMTPREIS_AUSCHLAG");
    gesamt_.GESAMTPREIS_EK = c("GESAMTPREIS_EK");
    gesamt_.GESAMTPREIS_ERLOES1 = c("GESAMTPREIS_ERLOES1");
  }
  // The share of proceeds in the net total: 50 out of 200 gives 25. The net test prevents a
  // division by zero; when either value is 0 the percentage keeps its default.
  if (gesamt_.GESAMTPREIS_ERLOES != Currency(0) && gesamt_.GESAMTPREIS_NETTO != Currency(0))
    gesamt_.PROZ_ERLOES = gesamt_.GESAMTPREIS_ERLOES.ToDouble() / gesamt_.GESAMTPREIS_NETTO.ToDouble() * 100.0;
}

// Reloads and stays on the current line, then tells the listener. The Reload functions do the same
// work without the notification, which suits callers that report the change themselves.
void TDMVZ::RefreshCurrent() {
  ReloadLocate(Current() ? std::string(Current()->ID) : std::string());
  if (OnDataChange) OnDataChange("");
}
void TDMVZ::RefreshLocate(const std::string& vzID) {
  ReloadLocate(vzID);
  if (OnDataChange) OnDataChange("");
}
void TDMVZ::RefreshLocatePosition(const std::string& vzID, const std::string& anchorID) {
  ReloadLocateWithAnchor(vzID, anchorID);
  if (OnDataChange) OnDataChange("");
}

void TDMVZ::A_ZwischenspeichernExecute() {
  CheckInitialisiert();
  if (editing_) Post();
  if (mwstEditing_) PostMwst();
  // CommitRetaining makes the changes permanent but keeps the transaction open, so the user can go
  // on working without a new Open. A lent transaction is not committed here.
  if (!NurLesen && transaction_ == &IBT && IBT.Active()) IBT.CommitRetaining();
  ModifiedEx = false;
}

bool TDMVZ::GetIsGutschrift() {
  EnsureStarted();
  db::TStatement st(transaction_, "select VORGANGSART from T_VORGANG where ID=:ID");
  st.Param("ID").SetString(std::string(vorgangID_));
  return st.Open() && st.Field(0).AsInt32() == -6;
}

// True when the customer's address has ADR_TYP 0. NULL is tested separately so that an address
// without a type is not taken for type 0, and a missing row gives false.
bool TDMVZ::IsLagerbestellung(const std::string& vorgangID) {
  EnsureStarted();
  db::TStatement st(transaction_,
                    "select a.ADR_TYP from T_ADR a join T_VORGANG v on a.ID=v.KUNDEN_ID where v.ID=:ID");
  st.Param("ID").SetString(vorgangID);
  return st.Open() && !st.Field(0).IsNull() && st.Field(0).AsInt32() == 0;
}

bool TDMVZ::HatAlternativOderOptional() const {
  return std::any_of(zeilen_.begin(), zeilen_.end(),
                     [](const TVZZeile& z) { return z.OPTIONAL == "J" || z.ALTERNATIV == "J"; });
}

void TDMVZ::UpdateWaehrungsfaktor() {
  if (NurLesen) return;
  Exec("execute procedure P_UPDATE_WAEHRUNGSFAKTOR(:V)", {{"V", std::string(vorgangID_)}});
}

void TDMVZ::OrderVZ(const std::string& vzID, const std::string& anchorID, bool reload) {
  Exec("execute procedure P_ORDER_VZ(:V)", {{"V", std::string(vorgangID_)}});
  if (reload) ReloadLocateWithAnchor(vzID, anchorID);
}

// Decides per column and line type whether the user may edit. Keys, numbers and computed amounts
// are closed for every line, and without a current row all columns are closed.
bool TDMVZ::IsFieldReadOnly(const std::string& f) const {
  static const char* always[] = {"ID", "TXT_ID", "ART_ID", "POS_ORDER", "POSITION", "TYP", "ARTIKELNUMMER",
                                 "ARTIKELNUMMER_H", "MENGE_A", "LISTENPREIS", "GESAMTPREIS", "GESAMTERLOES", "BILD",
                                 "FOS_KUERZEL"};
  for (const char* a : always)
    if (f == a) return true;
  const TVZZeile* z = Current();
  if (!z) return true;
  const bool artikelFeld = f == "BESCHREIBUNG_E" || f == "MENGE" || f == "MENGENEINHEIT" || f == "VKPREIS" ||
                           f == "RABATT" || f == "ALTERNATIV" || f == "OPTIONAL";
  switch (readOnlyKind_) {
    // Type 0 takes its texts from the article but allows quantity, price, discount and flags. Type
    // 1 allows BESCHREIBUNG, while types 2 and 3 allow KURZTEXT. Example: VKPREIS is open on type
    // 0 and closed on the other three.
    case 0: return f == "KURZTEXT" || f == "BESCHREIBUNG";
    case 1: return f == "KURZTEXT" || artikelFeld;
    case 2:
    case 3: return f == "BESCHREIBUNG" || artikelFeld;
    default: return false;
  }
}

// ---------------------------------------------------------------- grid edits

void TDMVZ::Edit() {
  // A second call keeps the running edit, so several setters can change the same copy one after
  // the other. Without this, each setter would start again from the loaded row and lose the
  // earlier changes.
  if (editing_) return;
  if (!Current()) throw std::runtime_error(_("Kein Datensatz ausgewählt!"));
  if (NurLesen) throw std::runtime_error(_("Der Vorgang ist schreibgeschützt."));
  // Changes go to this copy; the row in zeilen_ keeps the loaded values, so Cancel has nothing to
  // restore.
  edit_ = *Current();
  editing_ = true;
}

void TDMVZ::SetMenge(int menge) {
  if (menge < 0) throw std::runtime_error(_("Die Menge darf nicht negativ sein."));
  Edit();
  edit_.MENGE = menge;
  // A quantity of 0 is held as "no quantity" in the copy. Post turns that back into 0 for the
  // procedure.
  if (menge == 0) edit_.MENGE.reset();
}

// Entry point for text typed into a cell. It checks whether the column may be edited, parses the
// numeric ones and passes them to the typed setters, so the same limits apply as for calls from
// code. Numbers are checked before Edit starts, so a typing error does not open an edit.
void TDMVZ::SetFieldText(const std::string& field, const std::string& text) {
  if (IsFieldReadOnly(field)) throw std::runtime_error(FillText(_("Das Feld '%s' kann nicht geändert werden."), {field}));
  if (field == "MENGE") {
    std::string t;
    for (char c : text)
      if (c != ' ') t += c;
    // Blank input means no quantity and is not treated as a parse error.
    if (t.empty()) return SetMenge(0);
    long long v = 0;
    // Parsing into 64 bits lets too large numbers be told apart from text that is no number.
    // "3000000000" parses completely but exceeds 2147483647 and gives the range message; "12a"
    // stops at the letter and gives the integer message.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc() && p == t.data() + t.size() && v > std::numeric_limits<std::int32_t>::max()))
      throw std::runtime_error(FillText(_("Der Wert '%s' liegt außerhalb des gültigen Bereichs."), {text}));
    if (ec != std::errc() || p != t.data() + t.size())
      throw std::runtime_error(FillText(_("'%s' ist kein gültiger Integerwert"), {text}));
    return SetMenge(static_cast<int>(v));
  }
  if (field == "VKPREIS" || field == "RABATT") {
    const Currency v = ParseBetrag(text);
    CheckBetrag(v, text, field == "RABATT");
    Edit();
    return field == "RABATT" ? SetRabatt(v) : SetVKPreis(v);
  }
  Edit();
  if (field == "MENGENEINHEIT")
    edit_.MENGENEINHEIT = text;
  else if (field == "KURZTEXT")
    edit_.KURZTEXT = text;
  else if (field == "BESCHREIBUNG")
    edit_.BESCHREIBUNG = text;
  else if (field == "BESCHREIBUNG_E")
    edit_.BESCHREIBUNG_E = text;
  else if (field == "ALTERNATIV")
    edit_.ALTERNATIV = text == "J" ? "J" : "N";
  else if (field == "OPTIONAL")
    edit_.OPTIONAL = text == "J" ? "J" : "N";
  else
    throw std::runtime_error(FillText(_("Das Feld '%s' kann nicht geändert werden."), {field}));
}

void TDMVZ::SetRabatt(Currency rabatt) {
  CheckBetrag(rabatt, rabatt.ToString(), true);
  Edit();
  DoSetRabatt(rabatt, 0);
}
void TDMVZ::SetVKPreis(Currency vkpreis) {
  CheckBetrag(vkpreis, vkpreis.ToString(), false);
  Edit();
  // The whole row is saved because DoSetVKPreis may change price and discount together, and both
  // must go back if the discount is refused. With a base price of 100, a price of 250 gives -150,
  // so both fields return to their former values and the edit stays open.
  const TVZZeile vorher = edit_;
  DoSetVKPreis(vkpreis, 0);
  // the discount it gives must be one the save accepts
  if (edit_.RABATT) {
    try {
      CheckRabatt(*edit_.RABATT);
    } catch (...) {
      edit_ = vorher;
      throw;
    }
  }
}

// The two rules call each other once; comparing with the field's value
// before this change ends the exchange. Without a base price (0) neither
// can be derived from the other: each field keeps what was typed.
void TDMVZ::DoSetRabatt(Currency rabatt, int depth) {
  // the discount column holds two decimals
  rabatt = rabatt.RoundTo(2);
  // The old value is read before the new one is stored, since the comparison below would otherwise
  // always match and the price would never follow. The value is stored even when the exchange ends
  // here.
  const std::optional<Currency> vorher = edit_.RABATT;
  edit_.RABATT = rabatt;
  if (vorher == rabatt || depth > 2) return;
  const Currency z = edit_.ZUSCHLAGPREIS.value_or(Currency(0));
  if (z == Currency(0)) return;
  // Base price 200 and discount 10 give 200 - 0.1 * 200 = 180. DoSetVKPreis(180) then derives 10
  // again, finds the field already holding 10, and the exchange stops.
  const Currency vk = (z - rabatt / Currency(100) * z).RoundTo(4);
  if (edit_.VKPREIS != vk) DoSetVKPreis(vk, depth + 1);
}

void TDMVZ::DoSetVKPreis(Currency vkpreis, int depth) {
  const std::optional<Currency> vorher = edit_.VKPREIS;
  edit_.VKPREIS = vkpreis;
  if (vorher == vkpreis || depth > 2) return;
  const Currency z = edit_.ZUSCHLAGPREIS.value_or(Currency(0));
  if (z == Currency(0)) return;
  // The reverse rule: base price 80 and sale price 60 give (80 - 60) * 100 / 80 = 25. DoSetRabatt
  // computes 60 from that, sees that the price matches and calls no further. The depth limit ends
  // cases where rounding keeps the two values from meeting.
  DoSetRabatt((z - vkpreis) * Currency(100) / z, depth + 1);
}

// Writes the edited copy through the update procedure and reloads, since the stored line and the
// totals may differ from what was sent. Without a pending edit it does nothing, and on a read-only
// Vorgang the edit is dropped without a message.
void TDMVZ::Post() {
  if (!editing_) return;
  if (NurLesen) {
    Cancel();
    return;
  }
  if (edit_.RABATT) {
    try {
      // Checked again here because a discount already in the loaded row has not passed the
      // setters. A refused value ends the edit, so the row shows its stored state again.
      CheckRabatt(*edit_.RABATT);
    } catch (...) {
      Cancel();
      throw;
    }
  }
  EnsureStarted();
  const TVZZeile z = edit_;
  db::TStatement st(transaction_,
                    "execute procedure P_SELECT_VORGANGSZEILEN_UPDATE(:OLD_ID, :TXT_ID, :ART_ID, :POS_ORDER, "
                    ":POSITION, :TYP, :ARTIKELNUMMER, :ARTIKELNUMMER_H, :KURZTEXT, :BESCHREIBUNG, :BESCHREIBUNG_E, "
                    ":MENGE, :MENGENEINHEIT, :MENGE_A, :LISTENPREIS, :VKPREIS, :GESAMTPREIS, :GESAMTERLOES, "
                    ":RABATT, :BILD, :ALTERNATIV, :OPTIONAL, :FOS_KUERZEL)");
  st.Param("OLD_ID").SetString(std::string(z.ID));
  st.Param("TXT_ID").SetValue(Val(z.TXT_ID));
  st.Param("ART_ID").SetValue(Val(z.ART_ID));
  st.Param("POS_ORDER").SetInt32(z.POS_ORDER);
  st.Param("POSITION").SetValue(Val(z.POSITION));
  st.Param("TYP").SetInt32(z.TYP);
  st.Param("ARTIKELNUMMER").SetValue(Val(z.ARTIKELNUMMER));
  st.Param("ARTIKELNUMMER_H").SetValue(Val(z.ARTIKELNUMMER_H));
  st.Param("KURZTEXT").SetValue(Val(z.KURZTEXT));
  st.Param("BESCHREIBUNG").SetValue(Val(z.BESCHREIBUNG));
  st.Param("BESCHREIBUNG_E").SetValue(Val(z.BESCHREIBUNG_E));
  // The procedure receives 0 for a missing quantity, the counterpart of SetMenge, which holds 0 as
  // empty.
  st.Param("MENGE").SetInt32(z.MENGE.value_or(0));
  st.Param("MENGENEINHEIT").SetValue(Val(z.MENGENEINHEIT));
  st.Param("MENGE_A").SetValue(Val(z.MENGE_A));
  st.Param("LISTENPREIS").SetValue(Val(z.LISTENPREIS));
  st.Param("VKPREIS").SetValue(Val(z.VKPREIS));
  st.Param("GESAMTPREIS").SetValue(Val(z.GESAMTPREIS));
  st.Param("GESAMTERLOES").SetValue(Val(z.GESAMTERLOES));
  st.Param("RABATT").SetValue(Val(z.RABATT));
  st.Param("BILD").SetValue(Bytes(z.BILD));
  st.Param("ALTERNATIV").SetValue(Val(z.ALTERNATIV));
  st.Param("OPTIONAL").SetValue(Val(z.OPTIONAL));
  st.Param("FOS_KUERZEL").SetValue(Val(z.FOS_KUERZEL));
  try {
    st.Execute();
  } catch (...) {
    // nothing of the edit stays: the procedure is undone as a whole
    Cancel();
    throw;
  }
  editing_ = false;
  ModifiedEx = true;
  ReloadLocate(z.ID);
}

void TDMVZ::Cancel() { editing_ = false; }

// Starts a VAT edit on a copy of the row, and SetZusatzrabatt and PostMwst do nothing until this
// has been called. The index refers to mwst_ as last loaded, ordered by rate.
void TDMVZ::SetMwstRow(std::size_t index) {
  if (index >= mwst_.size()) throw std::out_of_range("VAT row");
  mwstEdit_ = mwst_[index];
  mwstEditing_ = true;
}

void TDMVZ::SetZusatzrabatt(double prozent) {
  if (!mwstEditing_) return;
  const Currency x = Currency::FromDouble(prozent);
  CheckRabatt(x);
  mwstEdit_.RABATT = x;
  // The discount applies to the net amount, and the gross is computed from the already rounded net
  // so that the two printed figures agree. Net 1000, discount 10 and rate 19 give 900.00 net and
  // 900 * 19 / 100 + 900 = 1071.00 gross. A negative discount raises both.
  mwstEdit_.GESAMTNETTO_R = (mwstEdit_.GESAMTNETTO - mwstEdit_.GESAMTNETTO * x / Currency(100)).RoundTo(2);
  mwstEdit_.GESAMTBRUTTO_R =
      (mwstEdit_.GESAMTNETTO_R * mwstEdit_.MWST / Currency(100) + mwstEdit_.GESAMTNETTO_R).RoundTo(2);
}

void TDMVZ::PostMwst() {
  if (!mwstEditing_) return;
  // Cleared before the write, so a failing update does not leave the editor open and get posted a
  // second time by Close.
  mwstEditing_ = false;
  if (NurLesen) return;
  // an editor opened and left without a new discount changes nothing
  for (const TVZMwst& m : mwst_)
    if (m.ID == mwstEdit_.ID && m.RABATT == mwstEdit_.RABATT) return;
  Exec("update T_VORGANG_MWST set RABATT=:RABATT, GESAMTNETTO_R=:N, GESAMTBRUTTO_R=:B where ID=:ID",
       {{"RABATT", mwstEdit_.RABATT},
        {"N", mwstEdit_.GESAMTNETTO_R},
        {"B", mwstEdit_.GESAMTBRUTTO_R},
        {"ID", std::string(mwstEdit_.ID)}});
  ModifiedEx = true;
  RefreshSummen();
}

// ---------------------------------------------------------------- purchasing

int TDMVZ::GetVorgangsart() {
  // Runs in the separate transaction, so it sees the committed state and not changes still pending
  // in transaction_. Starting and committing around the query keeps it short and gives the next
  // call a fresh view.
  if (!IBT_Vorgang.Active()) IBT_Vorgang.Start();
  int art = 0;
  {
    db::TStatement st(&IBT_Vorgang, "select VORGANGSART from T_VORGANG where ID=:ID");
    st.Param("ID").SetString(std::string(vorgangID_));
    if (st.Open()) art = st.Field(0).AsInt32();
  }
  // The statement sits in an inner block so that it is gone before its transaction ends. An
  // unknown ID gives 0, which IsBestellbar treats as not orderable.
  IBT_Vorgang.Commit();
  return art;
}

bool TDMVZ::IsBestellbar() {
  const int art = GetVorgangsart();
  return art == -3 || art == -4 || art == -5;
}

// True when no committed line carries a BESTELL_LAGER_NR, which also holds for a Vorgang without
// lines.
bool TDMVZ::IsNichtsBestellt() {
  if (!IBT_Vorgang.Active()) IBT_Vorgang.Start();
  std::int64_t n = 0;
  {
    db::TStatement st(&IBT_Vorgang,
                      "select count(*) from T_VORGANGSZEILEN where VORGANG_ID=:ID and BESTELL_LAGER_NR is not null");
    st.Param("ID").SetString(std::string(vorgangID_));
    if (st.Open()) n = st.Field(0).AsInt64();
  }
  IBT_Vorgang.Commit();
  return n == 0;
}

bool TDMVZ::IsKomplettBestellt() {
  if (!IBT_Vorgang.Active()) IBT_Vorgang.Start();
  // Counts the lines still open: stockable articles with no order record or whose quantity differs
  // from ZBM. A quantity of 5 against a ZBM of 3 counts as open. The result is complete when none
  // is left, so a Vorgang without stockable articles is complete as well.
  std::int64_t n = 0;
  {
    db::TStatement st(&IBT_Vorgang,
                      "select count(*) from T_VORGANGSZEILEN vz left outer join T_BESTELL_LAGER bl on "
                      "vz.BESTELL_LAGER_NR=bl.ID join T_ART a on vz.ART_ID=a.ID where vz.VORGANG_ID=:ID and "
                      "vz.TYP=0 and a.LAGERFAEHIG='J' and (bl.ID is null or vz.MENGE<>bl.ZBM)");
    st.Param("ID").SetString(std::string(vorgangID_));
    if (st.Open()) n = st.Field(0).AsInt64();
  }
  IBT_Vorgang.Commit();
  return n == 0;
}

bool TDMVZ::HatLieferant(const std::string& artID) {
  // Remembers whether this call started the transaction, because only then may it be committed at
  // the end. Committing one that was already running would save the user's pending changes.
  const bool started = !transaction_->Active();
  EnsureStarted();
  bool ok = true;
  {
    db::TStatement st(transaction_, "select LAGERFAEHIG from T_ART where ID=:ID");
    st.Param("ID").SetString(artID);
    // Only stockable articles need a supplier. Articles marked otherwise, and IDs not found in
    // T_ART, pass without a look at T_ART_KONDITIONEN.
    if (st.Open() && FeldText(st.Field(0)) == "J") {
      db::TStatement k(transaction_, "select count(*) from T_ART_KONDITIONEN where ART_ID=:ART_ID");
      k.Param("ART_ID").SetString(artID);
      ok = k.Open() && k.Field(0).AsInt64() > 0;
    }
  }
  if (started) transaction_->Commit();
  return ok;
}

// Goes through the loaded rows and stops at the first hit, returning its ARTIKELNUMMER_H for the
// message. It depends on zeilen_, so the lines must have been loaded; lines without an article are
// skipped.
std::optional<std::string> TDMVZ::ArtikelOhneLieferant() {
  for (const auto& z : zeilen_)
    if (!z.ART_ID.empty() && !HatLieferant(z.ART_ID)) return z.ARTIKELNUMMER_H;
  return std::nullopt;
}

std::string TDMVZ::OhneLieferantFrage(const std::string& artikel, bool wandeln) {
  return _("Folgender Artikel besitzt keinen Lieferanten und wird nicht an das Bestellwesen übergeben:") + "\n\r" +
         artikel + "\n\r\n\r" + (wandeln ? _("Trotzdem wandeln?") : _("Trotzdem speichern?"));
}

void TDMVZ::CheckLieferanten() {
  // Setting OhneLieferantSpeichern turns the check off, and other kinds of Vorgang are not checked
  // at all. The error has its own type so that callers can tell it from a database failure.
  if (OhneLieferantSpeichern || !IsBestellbar()) return;
  if (const auto a = ArtikelOhneLieferant())
    throw TKeinLieferantFehler(_("Speichern nicht möglich, da mind. einem Artikel kein Lieferant zugewiesen wurde. "
                                 "Folgender Artikel besitzt keinen Lieferanten:") +
                               "\n\r" + *a);
}

void TDMVZ::A_BestellenExecute() {
  const int art = GetVorgangsart();
  if (art != -3 && art != -4 && art != -5) return;
  // For -4 and -5 ordering only continues something already begun, so it stops when no line has an
  // order number. For -3 it may begin from nothing. These tests read committed data, so lines not
  // yet saved do not count.
  if (IsNichtsBestellt() && (art == -4 || art == -5)) return;
  if (IsKomplettBestellt()) return;
  CheckLieferanten();
  if (ShowBestellenWizzard) ShowBestellenWizzard(vorgangID_);
}

// ---------------------------------------------------------------- line operations

std::string TDMVZ::InList(const TUIDArray& ids) const {
  // keys are the schema's own keys; quotes inside are doubled all the same
  std::string s;
  // Builds the content of an SQL IN clause: the IDs a, empty and b become 'a','b'. Since empty IDs
  // are skipped the result can itself be empty, and callers must return then because "in ()" is
  // not valid SQL.
  for (const auto& id : ids) {
    if (id.empty()) continue;
    if (!s.empty()) s += ",";
    s += "'";
    for (char c : id.str()) {
      s += c;
      if (c == '\'') s += '\'';
    }
    s += "'";
  }
  return s;
}

// The common path for inserting a line of any type. It marks the Vorgang as modified and notifies
// the listener, but does not reload, so the new line is missing from zeilen_ until the caller
// does.
TUID TDMVZ::InsertVorgangszeile(const std::string& vorgangID, const std::string& artID, const std::string& parentID,
                                const std::string& planungID, int typ, std::int32_t grafikID, int menge, bool lager,
                                const std::string& titel, const std::optional<std::string>& text) {
  CheckInitialisiert();
  EnsureStarted();
  db::TStatement st(transaction_,
                    "execute procedure P_SELECT_VORGANGSZEILEN_INSERT(:VORGANG_ID, :TYP, :ART_ID, :PARENT, :GRAFIK_ID, "
                    ":PLANUNG_ID, :MENGE, :ART_LAGER, :F_TITEL, :F_TEXT)");
  st.Param("VORGANG_ID").SetString(vorgangID);
  st.Param("TYP").SetInt32(typ);
  st.Param("ART_ID").SetValue(Val(artID));
  st.Param("PARENT").SetValue(Val(parentID));
  if (grafikID > 0)
    st.Param("GRAFIK_ID").SetInt32(grafikID);
  else
    st.Param("GRAFIK_ID").SetNull();
  st.Param("PLANUNG_ID").SetValue(Val(planungID));
  st.Param("MENGE").SetInt32(menge);
  st.Param("ART_LAGER").SetString(lager ? "J" : "N");
  st.Param("F_TITEL").SetValue(Val(titel));
  // A missing text becomes NULL while an empty one is passed as an empty string. Title, article
  // and parent differ in this: there an empty value is turned into NULL by Val.
  if (text)
    st.Param("F_TEXT").SetString(*text);
  else
    st.Param("F_TEXT").SetNull();
  st.Execute();
  const TUID id(FeldText(st.Field("VORGANGZEILE_ID")));
  ModifiedEx = true;
  if (OnDataChange) OnDataChange("");
  return id;
}

TUID TDMVZ::InsertArtikel(const std::string& artID, int menge, bool lager) {
  const TUID id = InsertVorgangszeile(vorgangID_, artID, "", "", 0, 0, menge, lager, "", std::nullopt);
  // The graphic is an extra. It is requested only when a handler is attached and the article copy
  // carries a binary block, and a result of 0 leaves the line without a GRAFIK_ID.
  if (OnAddLagerArtikelWithGrafikEvent) {
    try {
      Exec("update T_ART set COMQVO_REINIT=null where VORGANGZEILE_ID=:VORGANGZEILE_ID",
           {{"VORGANGZEILE_ID", std::string(id)}});
      db::TBytes block;
      {
        db::TStatement st(transaction_, "select ARTIKEL_BIN from T_ART where VORGANGZEILE_ID=:VORGANGZEILE_ID");
        st.Param("VORGANGZEILE_ID").SetString(std::string(id));
        if (st.Open() && !st.Field(0).IsNull()) block = st.Field(0).AsBytes();
      }
      if (!block.empty()) {
        std::int32_t grafik = 0;
        OnAddLagerArtikelWithGrafikEvent(block, grafik);
        if (grafik != 0)
          Exec("update T_VORGANGSZEILEN set GRAFIK_ID=:GRAFIK_ID where ID=:ID",
               {{"GRAFIK_ID", grafik}, {"ID", std::string(id)}});
      }
    } catch (...) {
      // the line stays inserted without a graphic
    }
  }
  return id;
}

// The inserts differ in the TYP they pass: 1 for a memo, 2 for a subtotal and 3 for a title, where
// InsertArtikel uses 0. A_VZ_EditExecute and CalcFields switch on the same numbers.
TUID TDMVZ::InsertMemo(const std::string& text) {
  return InsertVorgangszeile(vorgangID_, "", "", "", 1, 0, 0, false, "", text);
}
TUID TDMVZ::InsertSumme(const std::string& caption) {
  return InsertVorgangszeile(vorgangID_, "", "", "", 2, 0, 0, false, caption, std::nullopt);
}
TUID TDMVZ::InsertTitel(const std::string& caption) {
  return InsertVorgangszeile(vorgangID_, "", "", "", 3, 0, 0, false, caption, std::nullopt);
}

TUID TDMVZ::InsertMitDialog(const char* undoName, const char* fehler, int pos, const std::string& anchorID,
                            const std::function<TUID()>& insert) {
  // Shared frame for the user's inserts: run the insert, record one undo step, move the line to
  // the wanted position, then reload with the cursor on it. An empty ID from the insert ends the
  // sequence without an undo step.
  TUID id;
  try {
    id = insert();
    if (id.empty()) return id;
    if (undo_) {
      auto r = std::make_unique<TUndoVZ>(*this);
      r->SetVZID(id);
      undo_->BeginTransaction(_(undoName));
      undo_->AddItem(1, 0, std::move(r));
      undo_->EndTransaction();
    }
    // The move records no undo of its own, since the step recorded above already stands for the
    // whole insert. A position of 0 or less leaves the line where the procedure put it.
    if (pos > 0) MoveVorgangszeile(id, -1, pos, false);
    ReloadLocateWithAnchor(id, anchorID);
  } catch (const db::EDatabaseError& e) {
    // With no error text given, a database error goes on to the caller. Otherwise it is shown here
    // and the empty ID tells the caller that it failed. Other exceptions pass through in both
    // cases.
    if (!fehler) throw;
    Dialogs().Error(_(fehler) + " " + e.what());
    return {};
  }
  return id;
}

TUID TDMVZ::InsertArtikelAusStamm(const std::string& anchorID, int pos) {
  if (qvoConfig && qvoConfig->ForceSalesLight) return {};
  const std::string art = Dialogs().ArtikelAuswahl();
  if (art.empty()) return {};
  return InsertMitDialog(MarkForTranslation("Artikel einfügen").data(),
                         MarkForTranslation("Fehler beim Einfügen eines Artikels!").data(), pos, anchorID,
                         [&] { return InsertArtikel(art, 1, true); });
}

TUID TDMVZ::InsertManuellerArtikel(const std::string& anchorID, int pos) {
  // The dialog works in this transaction, so it must be running before the call. The article
  // created there and the line inserted afterwards are then saved or discarded together.
  EnsureStarted();
  const std::string art = Dialogs().ArtikelBearbeiten("-1", "", *transaction_);
  if (art.empty()) return {};
  return InsertMitDialog(MarkForTranslation("manuellen Artikel einfügen").data(), nullptr, pos, anchorID, [&] {
    // This path uses its own procedure and not InsertVorgangszeile, so it has to set ModifiedEx
    // itself. The update after it also covers an article without a usable quantity: 0 or NULL
    // becomes 1.
    auto sp = dm_.ExecStoredProc(transaction_, "P_SELECT_VZ_INSERT_MAN_ARTIKEL", {std::string(vorgangID_), art});
    ModifiedEx = true;
    const TUID zeile(FeldText(sp->Field("VORGANGZEILE_ID")));
    // the quantity and unit typed in the dialog are the line's (the procedure starts every line at 1)
    Exec("update T_VORGANGSZEILEN vz set MENGE=(select iif(a.MENGE>0, a.MENGE, 1) from T_ART a where a.ID=:ART_ID), "
         "MENGENEINHEIT=(select a.MENGENEINHEIT from T_ART a where a.ID=:ART_ID) where vz.ID=:ID",
         {{"ART_ID", art}, {"ID", zeile.str()}});
    return zeile;
  });
}

TUID TDMVZ::InsertTextbaustein(const std::string& anchorID, int pos) {
  const auto text = Dialogs().Textbaustein();
  if (!text) return {};
  return InsertMitDialog(MarkForTranslation("Textbaustein einfügen").data(),
                         MarkForTranslation("Fehler beim Einfügen eines Textbausteins!").data(), pos, anchorID,
                         [&] { return InsertMemo(*text); });
}

TUID TDMVZ::InsertMemoMitDialog(const std::string& anchorID, int pos) {
  const auto text = Dialogs().TextBearbeiten("");
  if (!text) return {};
  return InsertMitDialog(MarkForTranslation("Memo einfügen").data(),
                         MarkForTranslation("Fehler beim Einfügen eines Textbausteins!").data(), pos, anchorID,
                         [&] { return InsertMemo(*text); });
}

namespace {
std::string Trim(const std::string& s) {
  // Text made only of blanks is caught first, because find_first_not_of then returns npos, which
  // substr would reject as a start position.
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

TUID TDMVZ::InsertSummeMitDialog(const std::string& anchorID, int pos) {
  std::string v = _("Zwischensumme");
  // The variable goes in as the suggested text and comes back as the user's entry. Text that is
  // blank after trimming is treated like a cancelled dialog, so no line without a caption is
  // created.
  if (!Dialogs().InputQuery(_("Zwischensumme einfügen") + ":", _("Geben Sie den Text für die Zwischensumme ein:"), v))
    return {};
  v = Trim(v);
  if (v.empty()) return {};
  return InsertMitDialog(MarkForTranslation("Zwischensumme einfügen").data(),
                         MarkForTranslation("Fehler beim Einfügen einer Zwischensume!").data(), pos, anchorID,
                         [&] { return InsertSumme(v); });
}

TUID TDMVZ::InsertTitelMitDialog(const std::string& anchorID, int pos) {
  std::string v = _("Titel");
  if (!Dialogs().InputQuery(_("Titel einfügen") + ":", _("Geben Sie den Text für den Titel ein:"), v)) return {};
  v = Trim(v);
  if (v.empty()) return {};
  return InsertMitDialog(MarkForTranslation("Titel einfügen").data(),
                         MarkForTranslation("Fehler beim Einfügen eines Titels!").data(), pos, anchorID,
                         [&] { return InsertTitel(v); });
}

void TDMVZ::A_VZ_EditExecute() {
  const TVZZeile* z = Current();
  if (!z || z->ID.empty()) return;
  switch (z->TYP) {
    case 0: return A_VZ_Edit_Artikel();
    case 1: return A_VZ_Edit_Text();
    case 2: return A_VZ_Edit_Summe();
    case 3: return A_VZ_Edit_Titel();
    default: return;
  }
}

void TDMVZ::A_VZ_Edit_Artikel() {
  const TVZZeile* z = Current();
  if (!z || z->ART_ID.empty()) return;
  // Copied by value because ReloadLocate clears zeilen_ and would leave z pointing at a destroyed
  // row. The other edit functions copy for the same reason.
  const TVZZeile zeile = *z;
  std::unique_ptr<TUndoVZ> r;
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  if (undo_ && ex) {
    r = std::make_unique<TUndoVZ>(*this);
    db::TBytes xml;
    // The line is exported before the dialog opens, since the dialog may write to the database and
    // the former state would be lost. Without an exporter or an undo list the edit still works,
    // only without an undo step.
    ex->ExportVorgangszeilenToStream(*transaction_, xml, nullptr, {zeile.ID}, vorgangID_);
    r->EditedLines = std::move(xml);
  }
  EnsureStarted();
  if (Dialogs().ArtikelBearbeiten(zeile.ART_ID, zeile.PARENT, *transaction_).empty()) return;
  // the line's totals are taken from its article copy when the line is
  // written: a price changed in the dialog reaches them only this way
  Exec("update T_VORGANGSZEILEN set MENGE = MENGE where ID = :ID", {{"ID", zeile.ID.str()}});
  Exec("execute procedure P_ORDER_VZ(:V)", {{"V", std::string(vorgangID_)}});
  ModifiedEx = true;
  ReloadLocate(zeile.ID);
  if (r) {
    undo_->BeginTransaction(_("Artikel bearbeiten"));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
  if (OnDataChange) OnDataChange("");
}

// Edits the caption of a title or subtotal, which is stored in T_TXT under the line's TXT_ID.
// Cancelled, blank or unchanged input returns before any write, so the Vorgang is not marked as
// modified and no undo step appears.
void TDMVZ::EditKurztext(const char* caption, const char* undoName) {
  const TVZZeile* z = Current();
  if (!z || z->TXT_ID.empty()) return;
  const TVZZeile zeile = *z;
  std::string v = zeile.KURZTEXT;
  if (!Dialogs().InputQuery(_(caption) + ":", _(zeile.TYP == 2 ? "Geben Sie den Text für die Zwischensumme ein:"
                                                                : "Geben Sie den Text für den Titel ein:"),
                            v))
    return;
  const std::string neu = Trim(v);
  if (neu.empty() || neu == zeile.KURZTEXT) return;
  UpdateKurztext(zeile.TXT_ID, neu);
  ModifiedEx = true;
  ReloadLocate(zeile.ID);
  // The undo object takes the old caption from the copied row, as the reloaded one already holds
  // the new text.
  if (undo_) {
    auto r = std::make_unique<TUndoVZ>(*this);
    r->TxtID = zeile.TXT_ID;
    r->AlterKurztext = zeile.KURZTEXT;
    undo_->BeginTransaction(_(undoName));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
}

void TDMVZ::A_VZ_Edit_Titel() {
  EditKurztext(MarkForTranslation("Titel bearbeiten").data(), MarkForTranslation("Titel bearbeiten").data());
}
void TDMVZ::A_VZ_Edit_Summe() {
  EditKurztext(MarkForTranslation("Zwischensumme ändern").data(), MarkForTranslation("Zwischensumme ändern").data());
}

void TDMVZ::A_VZ_Edit_Text() {
  const TVZZeile* z = Current();
  if (!z || z->TXT_ID.empty()) return;
  const TVZZeile zeile = *z;
  const auto neu = Dialogs().TextBearbeiten(zeile.BESCHREIBUNG);
  // Only a cancelled dialog stops here. A confirmed text is written even when it is empty or
  // unchanged, and it produces an undo step.
  if (!neu) return;
  UpdateText(zeile.TXT_ID, *neu);
  ModifiedEx = true;
  ReloadLocate(zeile.ID);
  if (undo_) {
    auto r = std::make_unique<TUndoVZ>(*this);
    r->TxtID = zeile.TXT_ID;
    r->AlterText = zeile.BESCHREIBUNG;
    undo_->BeginTransaction(_("Memo bearbeiten"));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
}

void TDMVZ::UpdateKurztext(const std::string& txtID, const std::string& caption) {
  Exec("Update T_TXT set KURZTEXT=:KURZTEXT where ID=:ID", {{"KURZTEXT", caption}, {"ID", txtID}});
}

// A missing text means "leave as it is", while an empty one overwrites the stored text.
void TDMVZ::UpdateText(const std::string& txtID, const std::optional<std::string>& text) {
  if (!text) return;
  Exec("Update T_TXT set TEXT=:TEXT where ID=:ID", {{"TEXT", *text}, {"ID", txtID}});
}

void TDMVZ::UpdateArtikelKonditionen(const std::string& vzID, int menge, Currency prozEK, Currency prozVK,
                                     const std::string& eigenerText) {
  // All inputs are checked before the first statement, so a refused value leaves neither table
  // changed. Both percentages follow the same -100 to 100 rule as a typed discount.
  if (menge < 0) throw std::runtime_error(_("Die Menge darf nicht negativ sein."));
  CheckBetrag(prozEK, prozEK.ToString(), true);
  CheckBetrag(prozVK, prozVK.ToString(), true);
  // SONDERANFERTIGUNG follows from the text: "J" when the user has written one, otherwise "N".
  // This overwrites a flag set earlier through SetSonderanfertigung.
  Exec("update T_ART set PROZ_EK = :PROZ_EK, PROZ_VK = :PROZ_VK, TEXT_USER = :TEXT_USER, SONDERANFERTIGUNG = "
       ":SONDERANFERTIGUNG where VORGANGZEILE_ID = :VORGANGZEILE_ID",
       {{"PROZ_EK", prozEK},
        {"PROZ_VK", prozVK},
        {"TEXT_USER", Val(eigenerText)},
        {"SONDERANFERTIGUNG", std::string(eigenerText.empty() ? "N" : "J")},
        {"VORGANGZEILE_ID", vzID}});
  Exec("update T_VORGANGSZEILEN set MENGE = :MENGE where ID = :ID", {{"MENGE", menge}, {"ID", vzID}});
}

void TDMVZ::MoveVorgangszeile(const std::string& vzID, int oldPos, int newPos, bool undo) {
  // the position the line holds now is what undo restores
  int alt = oldPos;
  // The loaded row takes precedence over the caller's oldPos, which counts only for lines not in
  // zeilen_. The rows are not reloaded here, so positions in zeilen_ stay as they were until the
  // caller reloads.
  for (const auto& z : zeilen_)
    if (z.ID == vzID) alt = z.POS_ORDER;
  if (alt < 0) {
    db::TStatement st(transaction_, "select P_POS_ORDER from T_VORGANGSZEILEN where ID=:ID");
    EnsureStarted();
    st.Param("ID").SetString(vzID);
    if (st.Open()) alt = st.Field(0).AsInt32();
  }
  Exec("execute procedure P_VZ_VERSCHIEBEN(:VORGANGZEILE_ID, :NEW_POS, :SUBARTIKEL_NACHZIEHEN)",
       {{"VORGANGZEILE_ID", vzID}, {"NEW_POS", newPos}, {"SUBARTIKEL_NACHZIEHEN", std::string("N")}});
  ModifiedEx = true;
  if (undo && undo_) {
    auto r = std::make_unique<TUndoVZ>(*this);
    r->MoveVZID = vzID;
    r->AltePosition = alt;
    undo_->BeginTransaction(_("Position verschieben"));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
}

// Same move as MoveVorgangszeile, with a wait cursor and database errors shown to the user instead
// of thrown. Callers therefore cannot tell from the call whether the move worked.
void TDMVZ::VerschiebeVorgangszeile(const std::string& vzID, int oldPos, int newPos, bool undo) {
  TWaitCursor wait(Dialogs());
  try {
    MoveVorgangszeile(vzID, oldPos, newPos, undo);
  } catch (const db::EDatabaseError& e) {
    Dialogs().Error(_("Fehler beim Verschieben der Vorgangszeile!") + " " + e.what());
  }
}

void TDMVZ::VerschiebeVorgangszeilen(const std::vector<std::pair<TUID, int>>& zeilen, int newPos, bool undo) {
  if (zeilen.empty()) return;
  TWaitCursor wait(Dialogs());
  const bool schritt = undo && undo_;
  // One undo step spans the whole batch, so a single undo takes back all moves. It must be closed
  // on every way out, which is why both handlers and the normal end call EndTransaction.
  if (schritt) undo_->BeginTransaction(_("Position verschieben"));
  try {
    // The batch leaves the recalculation of VAT and order until all moves are done. Every line is
    // sent to the same newPos, so the sequence in the list influences the resulting order.
    Gesammelt([&] {
      for (const auto& [id, vorher] : zeilen) {
        // undo needs the place the line holds right before its own move,
        // after the lines moved ahead of it
        int alt = vorher;
        if (schritt) {
          db::TStatement st(transaction_, "select P_POS_ORDER from T_VORGANGSZEILEN where ID=:ID");
          st.Param("ID").SetString(id.str());
          if (st.Open()) alt = st.Field(0).AsInt32();
        }
        Exec("execute procedure P_VZ_VERSCHIEBEN(:VORGANGZEILE_ID, :NEW_POS, :SUBARTIKEL_NACHZIEHEN)",
             {{"VORGANGZEILE_ID", id.str()}, {"NEW_POS", newPos}, {"SUBARTIKEL_NACHZIEHEN", std::string("N")}});
        ModifiedEx = true;
        if (schritt) {
          auto r = std::make_unique<TUndoVZ>(*this);
          r->MoveVZID = id;
          r->AltePosition = alt;
          undo_->AddItem(2, 0, std::move(r));
        }
      }
    });
  } catch (const db::EDatabaseError& e) {
    if (schritt) undo_->EndTransaction();
    Dialogs().Error(_("Fehler beim Verschieben der Vorgangszeile!") + " " + e.what());
    return;
  } catch (...) {
    if (schritt) undo_->EndTransaction();
    throw;
  }
  if (schritt) undo_->EndTransaction();
}

// The column name is put into the SQL text directly because identifiers cannot be parameters. It
// must stay one of the two fixed names passed by SetAlternativ and SetOptional.
void TDMVZ::SetFlag(const char* column, const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID) {
  const std::string keys = InList(vzIDs);
  if (keys.empty()) return;
  const std::string v = value ? "J" : "N";
  // the rows that change and the value each held, for undo
  TUIDArray changed;
  std::vector<bool> old;
  {
    EnsureStarted();
    // Read before the update, as the old values are gone afterwards. "is distinct from" also
    // matches rows holding NULL, which a plain <> would leave out. The update repeats the same
    // conditions, so the recorded rows are those it changes.
    db::TStatement st(transaction_, std::string("select ID, \"") + column + "\" from T_VORGANGSZEILEN where ID in (" +
                                        keys + ") and TYP=0 and \"" + column + "\" is distinct from :V");
    st.Param("V").SetString(v);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      changed.push_back(TUID(FeldText(st.Field(0))));
      old.push_back(FeldText(st.Field(1)) == "J");
    }
  }
  Gesammelt([&] {
    Exec(std::string("update T_VORGANGSZEILEN set \"") + column + "\"=:A where ID in (" + keys + ") and \"" + column +
             "\" is distinct from :A2 and TYP=0",
         {{"A", v}, {"A2", v}});
  });
  ModifiedEx = true;
  // The cursor goes to the first non-empty ID of the request, whether or not that line really
  // changed.
  TUID first;
  for (const auto& id : vzIDs)
    if (!id.empty()) {
      first = id;
      break;
    }
  ReloadLocateWithAnchor(first, anchorID);
  // If all lines already had the value, no undo step is recorded, so the user does not meet an
  // undo that changes nothing.
  if (undo && undo_ && !changed.empty()) {
    std::unique_ptr<TUndoVZIds> r;
    if (std::strcmp(column, "ALTERNATIV") == 0)
      r = std::make_unique<TUndoVZAlternativ>(*this);
    else
      r = std::make_unique<TUndoVZOptional>(*this);
    r->Value = value;
    r->SetVZIDs(changed, old);
    undo_->BeginTransaction(_(std::strcmp(column, "ALTERNATIV") == 0 ? "Position Alternativ" : "Position Optional"));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
}

void TDMVZ::SetAlternativ(const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID) {
  SetFlag("ALTERNATIV", vzIDs, value, undo, anchorID);
}
void TDMVZ::SetOptional(const TUIDArray& vzIDs, bool value, bool undo, const std::string& anchorID) {
  SetFlag("OPTIONAL", vzIDs, value, undo, anchorID);
}

// Works on article IDs, unlike SetFlag, so the line to return to is passed separately as vzID. The
// sequence is the same: read the old values, update the rows that differ, reload, then record the
// undo step.
void TDMVZ::SetSonderanfertigung(const TUIDArray& artIDs, bool value, bool undo, const std::string& vzID,
                                 const std::string& anchorID) {
  const std::string keys = InList(artIDs);
  if (keys.empty()) return;
  const std::string v = value ? "J" : "N";
  TUIDArray changed;
  std::vector<bool> old;
  {
    EnsureStarted();
    db::TStatement st(transaction_, "select ID, SONDERANFERTIGUNG from T_ART where ID in (" + keys +
                                        ") and SONDERANFERTIGUNG is distinct from :V");
    st.Param("V").SetString(v);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      changed.push_back(TUID(FeldText(st.Field(0))));
      old.push_back(FeldText(st.Field(1)) == "J");
    }
  }
  Exec("update T_ART set SONDERANFERTIGUNG=:S where ID in (" + keys + ") and SONDERANFERTIGUNG is distinct from :S2",
       {{"S", v}, {"S2", v}});
  ModifiedEx = true;
  ReloadLocateWithAnchor(vzID, anchorID);
  if (undo && undo_ && !changed.empty()) {
    auto r = std::make_unique<TUndoVZSonder>(*this);
    r->Value = value;
    r->SetVZIDs(changed, old);
    undo_->BeginTransaction(_("Position Sonderanfertigung"));
    undo_->AddItem(2, 0, std::move(r));
    undo_->EndTransaction();
  }
}

TUID TDMVZ::CopyVorgangszeile(const std::string& vzID, std::int32_t neuGrafikID, bool lager, bool zeilenfolge) {
  CheckInitialisiert();
  EnsureStarted();
  db::TStatement st(transaction_,
                    "execute procedure P_COPY_VORGANGSZEILE(:VORGANGZEILE_ID, :VORGANG_ID, :KOPIERE_LAGER_ID, :PARENT, "
                    ":NEU_GRAFIK_ID, :ZEILENFOLGE)");
  st.Param("VORGANGZEILE_ID").SetString(vzID);
  // The copy goes to the current Vorgang unless CopyVorgangszeileNach has set another target. The
  // copied line appears in zeilen_ only after a reload by the caller.
  st.Param("VORGANG_ID").SetString(copyTarget_.empty() ? std::string(vorgangID_) : copyTarget_);
  st.Param("KOPIERE_LAGER_ID").SetString(lager ? "J" : "N");
  st.Param("PARENT").SetNull();
  if (neuGrafikID == 0)
    st.Param("NEU_GRAFIK_ID").SetNull();
  else
    st.Param("NEU_GRAFIK_ID").SetInt32(neuGrafikID);
  st.Param("ZEILENFOLGE").SetString(zeilenfolge ? "J" : "N");
  st.Execute();
  ModifiedEx = true;
  return TUID(FeldText(st.Field("NEU_VZ_ID")));
}

TUID TDMVZ::CopyVorgangszeileNach(const std::string& vzID, const std::string& zielVorgangID, std::int32_t neuGrafikID,
                                  bool zeilenfolge) {
  // The target is handed over through a member that CopyVorgangszeile reads. It is cleared after a
  // failure as well, otherwise later copies would land in the other Vorgang.
  copyTarget_ = zielVorgangID;
  try {
    TUID id = CopyVorgangszeile(vzID, neuGrafikID, false, zeilenfolge);
    copyTarget_.clear();
    return id;
  } catch (...) {
    copyTarget_.clear();
    throw;
  }
}

// Deletes in one batch so that VAT and order are recalculated once, then puts the cursor on
// showID, which should be a line that survives. No undo step is recorded here.
void TDMVZ::DeleteVorgangszeilen(const TUIDArray& vzIDs, const std::string& showID, const std::string& anchorID) {
  const std::string keys = InList(vzIDs);
  if (keys.empty()) return;
  Gesammelt([&] { Exec("delete from T_VORGANGSZEILEN where ID in (" + keys + ")", {}); });
  ModifiedEx = true;
  ReloadLocateWithAnchor(showID, anchorID);
}

std::vector<TDMVZ::TKalkulationswerte> TDMVZ::GetKalkulationswerte(const TUIDArray& artIDs) {
  std::vector<TKalkulationswerte> out;
  EnsureStarted();
  db::TStatement st(transaction_,
                    "select AUFSCHLAGSBASIS, PROZ_AUFSCHLAG, PROZ_EK, PROZ_VK, PROZ_LIEFER, PROZ_VERTRAGEN, "
                    "PROZ_MONTAGE, PROZ_MWST from T_ART where ID=:ID");
  // One prepared statement serves all articles and is closed after each row before the next ID is
  // set. Unknown IDs are skipped, so the result can be shorter than the input; match entries by
  // ArtID and not by position.
  for (const auto& id : artIDs) {
    st.Param("ID").SetString(std::string(id));
    if (!st.Open()) continue;
    TKalkulationswerte w;
    w.ArtID = id;
    w.Aufschlagsbasis = FeldText(st.Field(0));
    w.ProzAufschlag = static_cast<float>(st.Field(1).AsDouble());
    w.ProzEK = static_cast<float>(st.Field(2).AsDouble());
    w.ProzVK = static_cast<float>(st.Field(3).AsDouble());
    w.ProzLiefer = static_cast<float>(st.Field(4).AsDouble());
    w.ProzVertragen = static_cast<float>(st.Field(5).AsDouble());
    w.ProzMontage = static_cast<float>(st.Field(6).AsDouble());
    w.ProzMwst = static_cast<float>(st.Field(7).AsDouble());
    st.Close();
    out.push_back(w);
  }
  return out;
}

void TDMVZ::SetKalkulationswerte(const std::vector<TKalkulationswerte>& werte) {
  TWaitCursor wait(Dialogs());
  // 32-bit values back to the four decimals of the columns
  auto c = [](float f) { return db::TValue(Currency::FromDouble(static_cast<double>(f)).RoundTo(4)); };
  // Each entry overwrites all eight columns of its article, so it should come from
  // GetKalkulationswerte with single values changed. An entry filled only in part would overwrite
  // the other columns with its defaults.
  for (const auto& w : werte)
    Exec("update T_ART set PROZ_AUFSCHLAG=:PROZ_AUFSCHLAG, PROZ_EK=:PROZ_EK, PROZ_VK=:PROZ_VK, "
         "AUFSCHLAGSBASIS=:AUFSCHLAGSBASIS, PROZ_LIEFER=:PROZ_LIEFER, PROZ_VERTRAGEN=:PROZ_VERTRAGEN, "
         "PROZ_MONTAGE=:PROZ_MONTAGE, PROZ_MWST=:PROZ_MWST where ID=:ID",
         {{"PROZ_AUFSCHLAG", c(w.ProzAufschlag)},
          {"PROZ_EK", c(w.ProzEK)},
          {"PROZ_VK", c(w.ProzVK)},
          {"AUFSCHLAGSBASIS", Val(w.Aufschlagsbasis)},
          {"PROZ_LIEFER", c(w.ProzLiefer)},
          {"PROZ_VERTRAGEN", c(w.ProzVertragen)},
          {"PROZ_MONTAGE", c(w.ProzMontage)},
          {"PROZ_MWST", c(w.ProzMwst)},
          {"ID", std::string(w.ArtID)}});
}

}  // namespace kelmoria
