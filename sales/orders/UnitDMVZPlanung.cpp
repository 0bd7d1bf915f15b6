// The line module's operations that keep placed planner graphics and
// document lines in step.
#include <algorithm>
#include <cctype>

#include "TextCodec.h"
#include "Translation.h"
#include "UnitBlanks.h"
#include "Undo.h"
#include "UnitDMVZ.h"
#include "UnitDMMain.h"
#include "UnitUndoVZ.h"

namespace kelmoria {

namespace {
// Empty text is stored as NULL, so callers can pass fields through without testing them.
db::TValue Opt(const std::string& s) { return s.empty() ? db::TValue() : db::TValue(s); }
db::TValue OptBytes(const db::TBytes& b) { return b.empty() ? db::TValue() : db::TValue(b); }
// The values both catalogue-article procedures take. The configurator hands
// longer short texts and series names than the procedures take, so they are
// cut here rather than refusing the article.
void BindArtikel(db::TStatement& st, const TFOSArtikel& a) {
  st.Param("ARTIKELNUMMER").SetString(a.Artikelnummer);
  st.Param("MATCHCODE").SetValue(Opt(a.Matchcode));
  st.Param("KURZTEXT").SetValue(Opt(Utf8Left(a.Kurztext, 250)));
  st.Param("LANGTEXT").SetValue(Opt(a.Langtext));
  st.Param("VARTEXT").SetValue(Opt(a.Vartext));
  st.Param("LISTENPREIS").SetCurrency(a.Listenpreis);
  st.Param("HERST_ID").SetValue(Opt(a.HerstID));
  st.Param("SERIE_ID").SetValue(Opt(a.SerieID));
  st.Param("BASIS_ART_NR").SetValue(Opt(a.BasisArtNr));
  st.Param("GRAFIK_ART_NR").SetValue(Opt(a.GrafikArtNr));
  st.Param("REINIT_STRING").SetValue(Opt(a.Reinit));
  st.Param("ART_VERSION").SetValue(Opt(a.ArtVersion));
  st.Param("ARTIKEL_BIN").SetValue(OptBytes(a.Block));
  st.Param("BILD").SetValue(OptBytes(a.Bild));
  st.Param("SERIE_TEXT").SetValue(Opt(Utf8Left(a.SerieText, 80)));
}
}  // namespace

// Adds a catalogue article as a new line through the stored procedure and returns the ID of that
// line. An empty ID means that no line was created, which happens for the manufacturer code "_Z"
// in either case of the letter.
TUID TDMVZ::InsertFOSArtikel(const TFOSArtikel& a, std::int32_t grafikID, const std::string& planungID,
                             const std::string& anchorID) {
  CheckInitialisiert();
  std::string herst = a.HerstID;
  for (char& c : herst) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (herst == "_Z") return {};
  // insert mode: the new line goes behind the current one; behind the
  // last line it simply stays at the end
  int ziel = 0;
  // The target position is taken from the loaded lines before anything is inserted. With five
  // lines and cur_ at 2, ziel becomes the POS_ORDER of the line at index 3. Without insert mode,
  // without a current line or on the last line it stays 0 and the move further down is skipped.
  if (qvoConfig && qvoConfig->InsertModus() && cur_ >= 0 && cur_ + 1 < static_cast<int>(zeilen_.size()))
    ziel = zeilen_[static_cast<std::size_t>(cur_ + 1)].POS_ORDER;
  EnsureStarted();
  db::TStatement st(transaction_,
                    "execute procedure P_SELECT_VZ_INSERT_FOS_ARTIKEL(:VORGANG_ID, :ARTIKELNUMMER, :MATCHCODE, "
                    ":KURZTEXT, :LANGTEXT, :VARTEXT, :LISTENPREIS, :GRAFIK_ID, :PLANUNG_ID, :HERST_ID, :SERIE_ID, "
                    ":BASIS_ART_NR, :GRAFIK_ART_NR, :REINIT_STRING, :ART_VERSION, :ARTIKEL_BIN, :BILD, :ARTIKELTYP, "
                    ":KALKART, :WAEHRUNG, :SERIE_TEXT)");
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  BindArtikel(st, a);
  if (grafikID != 0)
    st.Param("GRAFIK_ID").SetInt32(grafikID);
  else
    st.Param("GRAFIK_ID").SetNull();
  st.Param("PLANUNG_ID").SetValue(Opt(planungID));
  st.Param("ARTIKELTYP").SetInt32(a.Artikeltyp);
  st.Param("KALKART").SetString(a.Kalkart);
  std::string waehrung = a.Waehrung;
  // A code made of blanks counts as missing too, hence the search for a character other than a
  // space instead of a test for an empty string.
  if (waehrung.find_first_not_of(' ') == std::string::npos) {
    // no code from the catalogue: the tenant's default currency, not an empty one
    std::string name;
    Currency faktor;
    dm_.GetDefaultWaehrung(name, waehrung, faktor);
  }
  st.Param("WAEHRUNG").SetValue(Opt(waehrung));
  st.Execute();
  const TUID id(FeldText(st.Field("VORGANGZEILE_ID")));
  ModifiedEx = true;
  // The move comes before the reload, so the reloaded list already shows the line in its final
  // place.
  if (ziel > 0) MoveVorgangszeile(id, -1, ziel, false);
  ReloadLocateWithAnchor(id, anchorID);
  if (OnDataChange) OnDataChange("");
  return id;
}

// Overwrites the article of an existing line. With reload false neither the loaded lines nor
// OnDataChange are touched: zeilen_ keeps the values from before the update until the caller
// reloads, which matters to code that reads zeilen_ in between.
void TDMVZ::UpdateFOSArtikel(const TFOSArtikel& a, const std::string& vzID, const std::string& anchorID, bool reload) {
  EnsureStarted();
  db::TStatement st(transaction_,
                    "execute procedure P_SELECT_VZ_UPDATE_FOS_ARTIKEL(:VZ_ID, :ARTIKELNUMMER, :MATCHCODE, :KURZTEXT, "
                    ":LANGTEXT, :VARTEXT, :LISTENPREIS, :HERST_ID, :SERIE_ID, :BASIS_ART_NR, :GRAFIK_ART_NR, "
                    ":REINIT_STRING, :ART_VERSION, :ARTIKEL_BIN, :BILD, :SERIE_TEXT)");
  st.Param("VZ_ID").SetString(vzID);
  BindArtikel(st, a);
  st.Execute();
  ModifiedEx = true;
  if (reload) {
    // The current line stays current even if another one was updated; the updated line is located
    // when there is no current one.
    ReloadLocateWithAnchor(Current() ? std::string(Current()->ID) : vzID, anchorID);
    if (OnDataChange) OnDataChange("");
  }
}

// The article is found through the ID of its document line, not through its own ID. An empty
// picture is stored as NULL.
void TDMVZ::UpdateArtikelBild(const std::string& vzID, const db::TBytes& bild) {
  Exec("update T_ART set BILD=:BILD where VORGANGZEILE_ID=:ID", {{"BILD", OptBytes(bild)}, {"ID", vzID}});
}

// Tells whether a line of this document carries the graphic. It asks the database instead of
// zeilen_, so it also sees changes of this transaction that have not been reloaded yet. Graphic 0
// stands for no graphic and is answered without a query.
bool TDMVZ::CountGrafikZeilen(std::int32_t grafikID) {
  if (grafikID == 0) return false;
  EnsureStarted();
  db::TStatement st(transaction_,
                    "select count(ID) from T_VORGANGSZEILEN where GRAFIK_ID=:GRAFIK_ID and VORGANG_ID=:VORGANG_ID");
  st.Param("GRAFIK_ID").SetInt32(grafikID);
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  return st.Open() && st.Field(0).AsInt64() > 0;
}

// Shared query behind GetArtikelByGrafikID and GetArtikelByVZID. The condition is pasted into the
// statement as SQL text and has to contain the placeholder :KEY, because the key is bound under
// that name; values belong into key, not into where. If no row matches, the result comes back with
// its default values, so callers can recognise a miss by the empty VZID.
TVZArtikelDaten TDMVZ::GetArtikel(const std::string& where, const db::TValue& key) {
  EnsureStarted();
  TVZArtikelDaten d;
  db::TStatement st(transaction_,
                    "select a.ID, a.MATCHCODE, a.KURZTEXT, a.TEXT_STAMM, a.TEXT_VARI, a.COMQVO_GRAFIK_ART_NR, "
                    "a.COMQVO_ART_VERSION, a.ARTIKEL_BIN, a.COMQVO_BASIS_ART_NR, a.COMQVO_REINIT, a.COMQVO_HERST_ID, "
                    "a.COMQVO_SERIE_ID, a.BILD, a.ARTIKELNUMMER_H, a.VORGANGZEILE_ID, a.PREIS_ZUSCHLAG, "
                    "a.COMQVO_SERIE_TEXT, a.SONDERANFERTIGUNG from T_ART a join T_VORGANGSZEILEN vz on a.ID=vz.ART_ID "
                    "where vz.VORGANG_ID=:VORGANG_ID and " + where);
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  st.Param("KEY").SetValue(key);
  if (!st.Open()) return d;
  auto s = [&](const char* n) { return FeldText(st.Field(n)); };
  d.Matchcode = s("MATCHCODE");
  d.Kurztext = s("KURZTEXT");
  d.Langtext = s("TEXT_STAMM");
  d.Vartext = s("TEXT_VARI");
  d.GrafikArtNr = s("COMQVO_GRAFIK_ART_NR");
  d.ArtVersion = s("COMQVO_ART_VERSION");
  if (!st.Field("ARTIKEL_BIN").IsNull()) d.Block = st.Field("ARTIKEL_BIN").AsBytes();
  d.BasisArtNr = s("COMQVO_BASIS_ART_NR");
  d.Reinit = s("COMQVO_REINIT");
  d.HerstID = s("COMQVO_HERST_ID");
  d.SerieID = s("COMQVO_SERIE_ID");
  if (!st.Field("BILD").IsNull()) d.Bild = st.Field("BILD").AsBytes();
  d.ArtikelnummerH = s("ARTIKELNUMMER_H");
  d.VZID = s("VORGANGZEILE_ID");
  d.Preis = st.Field("PREIS_ZUSCHLAG").AsCurrency();
  d.SerieText = s("COMQVO_SERIE_TEXT");
  // The column is a J/N flag; anything other than "J", including NULL, reads as false.
  d.Sonderanfertigung = s("SONDERANFERTIGUNG") == "J";
  return d;
}

TVZArtikelDaten TDMVZ::GetArtikelByGrafikID(std::int32_t grafikID) {
  return GetArtikel("vz.GRAFIK_ID=:KEY", grafikID);
}
TVZArtikelDaten TDMVZ::GetArtikelByVZID(const std::string& vzID) { return GetArtikel("vz.ID=:KEY", vzID); }

// Reads just the four identifying columns and so avoids fetching the picture and the binary block
// that GetArtikel loads. An empty ID or an unknown line gives empty keys.
TVZArtikelKeys TDMVZ::GetArtikelKeysByVZID(const std::string& vzID) {
  TVZArtikelKeys k;
  if (vzID.empty()) return k;
  EnsureStarted();
  db::TStatement st(transaction_,
                    "select a.COMQVO_BASIS_ART_NR, a.COMQVO_SERIE_ID, a.COMQVO_HERST_ID, a.COMQVO_REINIT from T_ART a "
                    "join T_VORGANGSZEILEN vz on a.ID=vz.ART_ID where vz.VORGANG_ID=:VORGANG_ID and vz.ID=:VZ_ID");
  st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
  st.Param("VZ_ID").SetString(vzID);
  if (!st.Open()) return k;
  k.BasisArtNr = FeldText(st.Field("COMQVO_BASIS_ART_NR"));
  k.SerieID = FeldText(st.Field("COMQVO_SERIE_ID"));
  k.HerstID = FeldText(st.Field("COMQVO_HERST_ID"));
  k.ReInit = FeldText(st.Field("COMQVO_REINIT"));
  return k;
}

// Finds the line of each graphic in the loaded lines, without a query. vzIDs ends up parallel to
// grafikIDs, and a graphic without a line gets an empty ID there. With sort, both arrays are
// reordered together by line position: graphics 7, 9 and 4, with 7 at position 30, 4 at position
// 10 and 9 on no line, come back as 9, 4, 7.
void TDMVZ::GetVZIDsByGrafikIDs(TIntegerDynArray& grafikIDs, TUIDArray& vzIDs, bool sort) {
  std::vector<int> pos(grafikIDs.size(), -1);
  vzIDs.assign(grafikIDs.size(), TUID());
  for (std::size_t i = 0; i < grafikIDs.size(); ++i)
    for (const auto& z : zeilen_)
      if (z.GRAFIK_ID && *z.GRAFIK_ID == grafikIDs[i]) {
        vzIDs[i] = z.ID;
        pos[i] = z.POS_ORDER;
        break;
      }
  if (!sort) return;
  // An index list is sorted instead of the arrays themselves, so one permutation can be applied to
  // both and the pairs stay together. Graphics without a line have position -1 and come first, in
  // their given order because the sort is stable.
  std::vector<std::size_t> order(grafikIDs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pos[a] < pos[b]; });
  TIntegerDynArray g;
  TUIDArray v;
  for (auto i : order) {
    g.push_back(grafikIDs[i]);
    v.push_back(vzIDs[i]);
  }
  grafikIDs = std::move(g);
  vzIDs = std::move(v);
}

// Appends the components of a parts list in line order. The output arrays are not cleared first. A
// component without a graphic adds 0, which keeps both arrays parallel.
void TDMVZ::GetUnterartikelZeilen(const std::string& parentArtID, TUIDArray& vzIDs, TIntegerDynArray& grafikIDs) {
  EnsureStarted();
  db::TStatement st(transaction_,
                    "select vz.ID, vz.GRAFIK_ID from T_VORGANGSZEILEN vz join T_ART a on vz.ID = a.VORGANGZEILE_ID "
                    "where a.PARENT=:PARENT order by vz.P_POS_ORDER");
  st.Param("PARENT").SetString(parentArtID);
  for (bool row = st.Open(); row; row = st.Fetch()) {
    vzIDs.push_back(TUID(FeldText(st.Field(0))));
    grafikIDs.push_back(st.Field(1).IsNull() ? 0 : st.Field(1).AsInt32());
  }
}

// The dialog shows each line's whole description as one line, so it gets
// the rich text, not its first plain line.
void TDMVZ::FakturaZuweisen(std::int32_t grafikID, const db::TBytes& bild) {
  std::vector<TFakturaKandidat> kandidaten;
  // A copy of the ID is kept, since the reload at the end replaces the lines that Current() refers
  // to.
  const TUID merk = Current() ? Current()->ID : TUID();
  // Candidates are lines of type 0 that have no graphic yet, so an existing link cannot be
  // overwritten from the dialog. Their order here gives the index that the dialog returns.
  for (const auto& z : zeilen_)
    if (z.TYP == 0 && !z.GRAFIK_ID)
      kandidaten.push_back({z.ID, z.ART_ID, z.VKPREIS.value_or(Currency(0)), z.LISTENPREIS.value_or(Currency(0)),
                            z.BESCHREIBUNG, z.ARTIKELNUMMER_H, z.FOS_KUERZEL, z.POSITION});
  const auto wahl = Dialogs().FakturaZuweisen(kandidaten);
  // A cancelled dialog or an index beyond the list assigns nothing, but the lines are still
  // reloaded afterwards.
  if (wahl && *wahl < kandidaten.size()) {
    const auto& k = kandidaten[*wahl];
    GrafikZuweisen(grafikID, k.VZID, k.ArtID, bild);
    ModifiedEx = true;
    if (undo_) {
      // The undo entry holds the graphic and the article. It is recorded after the assignment, so
      // a failing update leaves no entry.
      auto r = std::make_unique<TUndoVZ>(*this);
      r->ZugewieseneGrafik = grafikID;
      r->ZugewiesenerArtikel = k.ArtID;
      undo_->BeginTransaction(_("Faktura zuweisen"));
      undo_->AddItem(2, 0, std::move(r));
      undo_->EndTransaction();
    }
  }
  ReloadLocate(merk);
}

// Links the graphic to the line and stores its picture on the article, which is why both IDs are
// needed. A missing picture and an empty one both end up as NULL.
void TDMVZ::GrafikZuweisen(std::int32_t grafikID, const std::string& vzID, const std::string& artID,
                           const std::optional<db::TBytes>& bild) {
  // Checked before the first update, since 0 means "no graphic" in the other methods and would
  // leave a line that looks linked but points nowhere.
  if (grafikID <= 0) throw std::runtime_error(_("Faktura zuweisen mit GrafikID 0 nicht erlaubt."));
  Exec("Update T_VORGANGSZEILEN set GRAFIK_ID=:GRAFIK_ID where ID=:ID", {{"GRAFIK_ID", grafikID}, {"ID", vzID}});
  Exec("Update T_ART set BILD=:BILD where ID=:ID", {{"BILD", bild ? OptBytes(*bild) : db::TValue()}, {"ID", artID}});
}

// Detaches several graphics and bundles them into one undo step. Graphics that no loaded line
// carries are skipped: for 5, 8 and 9 with 8 unknown, the step holds two entries and the line of 9
// is located at the end.
void TDMVZ::FakturaAbtrennen(const TIntegerDynArray& grafikIDs) {
  if (grafikIDs.empty()) return;
  if (undo_) undo_->BeginTransaction(_("Faktura abtrennen"));
  TUID letzte;
  try {
    for (std::int32_t g : grafikIDs) {
      const TVZZeile* z = nullptr;
      for (const auto& line : zeilen_)
        if (line.GRAFIK_ID && *line.GRAFIK_ID == g) z = &line;
      if (!z) continue;
      // A copy, so the undo entry below does not depend on the pointer into zeilen_.
      const TVZZeile zeile = *z;
      letzte = zeile.ID;
      // The picture has to be read before GrafikLoesen sets it to NULL, as undo could not bring it
      // back otherwise.
      std::optional<db::TBytes> bild;
      {
        // the picture as stored, not as shown
        db::TStatement st(transaction_, "select BILD from T_ART where ID=:ID");
        st.Param("ID").SetString(std::string(zeile.ART_ID));
        if (st.Open() && !st.Field(0).IsNull()) bild = st.Field(0).AsBytes();
      }
      GrafikLoesen(g, zeile.ART_ID);
      if (undo_) {
        auto r = std::make_unique<TUndoVZ>(*this);
        r->AbgetrennteGrafik = g;
        r->AbgetrennteVZID = zeile.ID;
        r->AbgetrennterArtikel = zeile.ART_ID;
        r->AbgetrenntesBild = bild;
        undo_->AddItem(2, 0, std::move(r));
      }
    }
  } catch (...) {
    // Closes the open undo group without recording it, so that entries made after the failure are
    // not added to a half-finished step.
    if (undo_) undo_->CancelTransaction();
    throw;
  }
  if (undo_) {
    // letzte is still empty when no graphic was found; the group is then dropped so that the user
    // does not get an undo step that does nothing.
    if (letzte.empty())
      undo_->CancelTransaction();
    else
      undo_->EndTransaction();
  }
  if (!letzte.empty()) {
    ModifiedEx = true;
    ReloadLocate(letzte);
  }
}

// The link is removed by graphic, so every line of this document with that graphic loses it,
// components included. The binary block and the picture are cleared for the given article alone.
void TDMVZ::GrafikLoesen(std::int32_t grafikID, const std::string& artID) {
  Exec("Update T_VORGANGSZEILEN set GRAFIK_ID=:GRAFIK_ID where GRAFIK_ID=:OLD_GRAFIK_ID and VORGANG_ID=:VORGANG_ID",
       {{"GRAFIK_ID", db::TValue()}, {"OLD_GRAFIK_ID", grafikID}, {"VORGANG_ID", std::string(vorgangID_)}});
  Exec("Update T_ART set ARTIKEL_BIN=null, BILD=null where ID=:ID", {{"ID", artID}});
}

// The buffer is emptied first. If there is no exporter, it stays empty and PasteFromZwischenablage
// then returns false instead of inserting lines from an earlier copy.
void TDMVZ::CopyToZwischenablage(const TUIDArray& vzIDs, const db::TBytes* block) {
  zwischenablage_.clear();
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  if (!ex) return;
  EnsureStarted();
  ex->ExportVorgangszeilenToStream(*transaction_, zwischenablage_, block, vzIDs, vorgangID_);
}

// Returns false, with both output arguments untouched, when nothing was copied or no importer is
// available. After a successful import the lines are reloaded, because the importer writes to the
// database and not to zeilen_.
bool TDMVZ::PasteFromZwischenablage(db::TBytes& block, TVZGrafikIDArray& grafikIDs) {
  if (zwischenablage_.empty()) return false;
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  if (!ex) return false;
  TWaitCursor wait(Dialogs());
  EnsureStarted();
  block = ex->ImportVorgangszeilen(*transaction_, 1, grafikIDs, zwischenablage_, vorgangID_);
  ModifiedEx = true;
  RefreshCurrent();
  return true;
}

// grafikIDs is taken by value because the lookup reorders it. Sorting by position makes the file
// list the lines in document order, not in the order of selection.
void TDMVZ::ExportToFile(const std::string& fileName, TIntegerDynArray grafikIDs, const db::TBytes* block) {
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  if (!ex) return;
  TWaitCursor wait(Dialogs());
  TUIDArray ids;
  GetVZIDsByGrafikIDs(grafikIDs, ids, true);
  EnsureStarted();
  ex->ExportVorgangszeilenToFile(*transaction_, fileName, block, ids, vorgangID_);
}

db::TBytes TDMVZ::ImportFromFile(const std::string& fileName, TVZGrafikIDArray& grafikIDs) {
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  if (!ex) return {};
  TWaitCursor wait(Dialogs());
  EnsureStarted();
  db::TBytes block = ex->ImportVorgangszeilenFromFile(*transaction_, 1, grafikIDs, fileName, vorgangID_);
  ModifiedEx = true;
  RefreshCurrent();
  return block;
}

// Unlike the two imports above, this one does not reload the lines: zeilen_ lacks the imported
// ones until the caller refreshes.
void TDMVZ::ImportPlanungsdatei(const std::string& fileName, TVZGrafikIDArray& grafikIDs) {
  if (!SharedSlots().ImportPlanungsZeilen) return;
  EnsureStarted();
  SharedSlots().ImportPlanungsZeilen(fileName, vorgangID_, grafikIDs, *transaction_);
  ModifiedEx = true;
}

void TDMVZ::OEXBestellung() {
  if (!SharedSlots().ShowOEXExport) return;
  EnsureStarted();
  SharedSlots().ShowOEXExport(vorgangID_, *transaction_);
}

// Copies the lines one by one. out[i] pairs the copy of vzIDs[i] with the graphic of the original,
// or with 0 if grafikIDs is shorter. That is the form in which UpdateGrafikIDs expects its map
// once the planner has assigned new graphics to the copies. The first copy becomes the current
// line.
void TDMVZ::DuplicateVorgangszeilen(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs,
                                    TVZGrafikIDArray& out) {
  TWaitCursor wait(Dialogs());
  out.clear();
  for (std::size_t i = 0; i < vzIDs.size(); ++i) {
    const TUID neu = CopyVorgangszeile(vzIDs[i], -1, false, false);
    out.push_back({neu, i < grafikIDs.size() ? grafikIDs[i] : 0});
  }
  const std::string first = out.empty() ? std::string() : std::string(out.front().VZID);
  ReloadLocateWithAnchor(first, first);
}

// Replaces alt[i] by neu[i], limited to the line that map names for the old graphic and to its
// components. With map holding line L1 with graphic 5, alt 5 and neu 12, L1 changes to 12 while
// the original line, which also carries 5, keeps it. A new ID of 0 removes the link.
void TDMVZ::UpdateGrafikIDs(const TIntegerDynArray& alt, const TIntegerDynArray& neu, const TVZGrafikIDArray& map) {
  if (alt.size() != neu.size())
    throw std::runtime_error(_("Die Grafik-IDs konnten nicht zugeordnet werden: die Listen sind verschieden lang."));
  EnsureStarted();
  // all or nothing: a failing update undoes the ones before it
  db::TStatement sp(transaction_, "savepoint VZ_GRAFIK_IDS");
  sp.Execute();
  try {
    // the line's parts-list components carry the graphics they were copied with: they follow as well
    db::TStatement st(transaction_,
                      "Update T_VORGANGSZEILEN set GRAFIK_ID=:GRAFIK_ID where GRAFIK_ID=:OLD_GRAFIK_ID and "
                      "VORGANG_ID=:VORGANG_ID and (ID=:ID or ART_ID in (select a.ID from T_ART a where a.PARENT = "
                      "(select p.ART_ID from T_VORGANGSZEILEN p where p.ID=:PID)))");
    for (std::size_t i = 0; i < alt.size(); ++i) {
      if (neu[i] == alt[i]) continue;
      auto it = std::find_if(map.begin(), map.end(), [&](const TVZGrafikID& p) { return p.GrafikID == alt[i]; });
      // An old graphic without a line in the map is left alone. Without this check an update by
      // graphic would have no line to be limited to.
      if (it == map.end()) continue;
      if (neu[i] == 0)
        st.Param("GRAFIK_ID").SetNull();
      else
        st.Param("GRAFIK_ID").SetInt32(neu[i]);
      st.Param("OLD_GRAFIK_ID").SetInt32(alt[i]);
      st.Param("VORGANG_ID").SetString(std::string(vorgangID_));
      st.Param("ID").SetString(std::string(it->VZID));
      st.Param("PID").SetString(std::string(it->VZID));
      st.Execute();
    }
  } catch (...) {
    db::TStatement back(transaction_, "rollback to savepoint VZ_GRAFIK_IDS");
    back.Execute();
    // The caller sees the original error, and ModifiedEx is not set because the rollback has
    // removed the changes.
    throw;
  }
  db::TStatement rel(transaction_, "release savepoint VZ_GRAFIK_IDS only");
  rel.Execute();
  ModifiedEx = true;
  ReloadLocate(Current() ? std::string(Current()->ID) : std::string());
}

}  // namespace kelmoria
