/*
 * Holds the working state of handing a customer order's lines over to stock and purchasing, and
 * writes it back in one go. Init loads the order's lines and the stores of their articles; the
 * quantity methods then shift amounts only in these in-memory lists, and Fertigstellen turns them
 * into stock records, transfers and stock deductions. Transfers name lines and stores by index, so
 * the lists must keep their order between Init and the end. Init and the final write share the
 * transaction IBT, started in the constructor and ended by commit, rollback or the destructor.
 */
#include "UnitBestellenWizzardDaten.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "Translation.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

using namespace masterdata;

namespace {
void RequirePositive(int menge) {
  if (menge < 1) throw std::runtime_error(_("Die Menge muss größer als 0 sein."));
}
}  // namespace

std::vector<TBestellenWizzardDaten::TVorgang> TBestellenWizzardDaten::BestellbareVorgaenge(TDMMain& dm) {
  std::vector<TVorgang> result;
  db::TTransaction t(&dm.IBDatabase1, ReadCommittedNowait());
  t.Start();
  db::TStatement s(&t);
  // the lines Init lists: stock-keeping, no bill, with a default supplier, not all handed over
  ForEachRow(s,
             "select distinct v.ID, v.VORGANGSNUMMER, v.MATCHCODE from T_VORGANG v join T_VORGANGSZEILEN vz on "
             "vz.VORGANG_ID=v.ID join T_ART a on vz.ID=a.VORGANGZEILE_ID join T_ART_KONDITIONEN ak on a.ID=ak.ART_ID "
             "left outer join T_BESTELL_LAGER bl on vz.BESTELL_LAGER_NR=bl.ID where v.VORGANGSART in (-3, -4, -5) and "
             "((vz.MENGE<>bl.ZBM) or (bl.ZBM is null)) and (a.LAGERFAEHIG='J') and (a.ARTIKELTYP<>2) and "
             "(ak.DEFAULTL='J') order by v.VORGANGSNUMMER",
             {}, [&](db::TStatement& r) {
               std::string text = TrimRight(r.Field(1).AsString());
               if (!r.Field(2).IsNull()) text += " " + TrimRight(r.Field(2).AsString());
               result.push_back({TrimRight(r.Field(0).AsString()), text});
             });
  t.Rollback();
  return result;
}

TBestellenWizzardDaten::TBestellenWizzardDaten(TDMMain& dm) : IBT(&dm.IBDatabase1, db::TTransactionParams{}), dm_(dm) { IBT.Start(); }

// A destructor must not throw, so a failing rollback is swallowed here. After a commit the
// transaction is inactive and nothing happens.
TBestellenWizzardDaten::~TBestellenWizzardDaten() {
  try {
    if (IBT.Active()) IBT.Rollback();
  } catch (...) {
  }
}

bool TBestellenWizzardDaten::Init(const std::string& vorgangID) {
  // Emptied first, so a second call replaces the lists; the transfers must go with them, as their
  // indexes point into the old ones.
  Zeilen.clear();
  Lager.clear();
  Umbuchungen.clear();
  db::TStatement s(&IBT);
  std::string kunde;
  if (Open(s, "select KUNDEN_ID from T_VORGANG where ID=:ID", {{"ID", vorgangID}}))
    kunde = TrimRight(s.Field(0).AsString());
  s.Close();
  Kunde = dm_.GetStammAdresseID(kunde);
  bool alternativ = false;
  std::vector<std::string> artikel;
  ForEachRow(s,
             "select vz.ID as \"VZ_NR\", vz.P_POS, a.ID as \"ART_ID\", vz.MENGE, vz.ZEILENGESAMTPREIS_N, "
             "a.ARTIKELNUMMER_E, a.PREIS_EK1, a.KURZTEXT, a.URSPRUNG, bl.ZBM, a.ARTIKELTYP, a.PARENT, "
             "vz.ALTERNATIV, vz.OPTIONAL from T_VORGANGSZEILEN vz join T_ART a on vz.ID=a.VORGANGZEILE_ID "
             "join T_ART_KONDITIONEN ak on a.ID=ak.ART_ID left outer join T_BESTELL_LAGER bl on "
             "vz.BESTELL_LAGER_NR=bl.ID where vz.VORGANG_ID=:VORGANG_ID and ((vz.MENGE<>bl.ZBM)or(bl.ZBM "
             "is null)) and (a.LAGERFAEHIG='J') and (a.ARTIKELTYP<>2) and (ak.DEFAULTL='J') order by "
             "vz.P_POS_ORDER",
             {{"VORGANG_ID", vorgangID}}, [&](db::TStatement& r) {
               TZeile z;
               z.VORGANGZEILE_ID = TrimRight(r.Field("VZ_NR").AsString());
               z.ARTIKELTYP = r.Field("ARTIKELTYP").AsInt32();
               z.MENGE = r.Field("MENGE").AsInt32();
               z.ZBM = r.Field("ZBM").AsInt32();  // null reads 0
               // Only the part not yet handed over is proposed: MENGE 10 with ZBM 4 gives 6. A
               // line without a stock record has ZBM 0 and proposes its full quantity.
               z.MENGE_BESTELL = z.MENGE - z.ZBM;
               z.P_POS = TrimRight(r.Field("P_POS").AsString());
               z.ARTIKELNUMMER_E = r.Field("ARTIKELNUMMER_E").AsString();
               z.KURZTEXT = r.Field("KURZTEXT").AsString();
               z.PREIS_EK1 = r.Field("PREIS_EK1").AsCurrency();
               z.ART_ID = TrimRight(r.Field("ART_ID").AsString());
               z.ZEILENGESAMTPREIS_N = r.Field("ZEILENGESAMTPREIS_N").AsCurrency();
               // The stores are looked up by master article. A copy names its master in URSPRUNG;
               // a row with none counts as its own master, so the stores and the write below work
               // with one key.
               z.URSPRUNG = r.Field("URSPRUNG").IsNull() ? z.ART_ID : TrimRight(r.Field("URSPRUNG").AsString());
               if (r.Field("ALTERNATIV").AsString() == "J" || r.Field("OPTIONAL").AsString() == "J") alternativ = true;
               if (std::find(artikel.begin(), artikel.end(), z.URSPRUNG) == artikel.end())
                 artikel.push_back(z.URSPRUNG);
               Zeilen.push_back(std::move(z));
             });
  // The stores of the articles, their keys bound in chunks below the
  // server's limit of an IN list.
  constexpr std::size_t kChunk = 500;
  for (std::size_t from = 0; from < artikel.size(); from += kChunk) {
    std::string sql =
        "select bl.ID, bl.LAM, bl.ART_ID, l.NAME from T_ART_LAGER l join T_BESTELL_LAGER bl on bl.LAGER_ID=l.ID "
        "where bl.ART_ID in (";
    TParams params;
    for (std::size_t i = from; i < std::min(artikel.size(), from + kChunk); ++i) {
      // Names restart at A0 in each chunk, matching that chunk's own parameter list: 1200 articles
      // give three statements with 500, 500 and 200 keys.
      const std::string name = "A" + std::to_string(i - from);
      sql += (i == from ? ":" : ", :") + name;
      params.emplace_back(name, artikel[i]);
    }
    sql += ")";
    ForEachRow(s, sql, params, [&](db::TStatement& r) {
      TLager l;
      l.BL_ID = TrimRight(r.Field(0).AsString());
      l.MENGE_LAGER = r.Field(1).AsInt32();
      l.ART_ID_URSPRUNG = TrimRight(r.Field(2).AsString());
      l.LAGER_NAME = r.Field(3).AsString();
      Lager.push_back(std::move(l));
    });
  }
  // Sorted here, before transfers exist; sorting later would make the indexes in Umbuchungen point
  // to other stores.
  std::sort(Lager.begin(), Lager.end(), [](const TLager& a, const TLager& b) { return a.BL_ID < b.BL_ID; });
  return alternativ;
}

std::vector<std::size_t> TBestellenWizzardDaten::LagerDerZeile(std::size_t zeile) const {
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < Lager.size(); ++i)
    if (Lager[i].ART_ID_URSPRUNG == Zeilen.at(zeile).URSPRUNG) r.push_back(i);
  return r;
}

bool TBestellenWizzardDaten::KannAusLager(std::size_t lager) const {
  const TLager& l = Lager.at(lager);
  return l.MENGE_LAGER > 0 && l.MENGE_LAGER_UMBUCH() > 0;
}

void TBestellenWizzardDaten::SetMengeBestell(std::size_t zeile, int menge) {
  if (menge < 0) throw std::runtime_error(_("Negative Mengen sind nicht erlaubt."));
  Zeilen.at(zeile).MENGE_BESTELL = menge;
}

void TBestellenWizzardDaten::ZeileBestellen(std::size_t zeile) {
  TZeile& z = Zeilen.at(zeile);
  // MENGE 10, ZBM 3 and 2 taken from stock leave 5 to order. When the stock taken covers more than
  // the open part, the maximum keeps the result at 0.
  z.MENGE_BESTELL = std::max(0, z.MENGE - z.ZBM - z.MENGE_LAGER);
}

void TBestellenWizzardDaten::ZeileNichtBestellen(std::size_t zeile) { Zeilen.at(zeile).MENGE_BESTELL = 0; }

void TBestellenWizzardDaten::AusLager(std::size_t zeile, std::size_t lager, int menge) {
  RequirePositive(menge);
  TZeile& z = Zeilen.at(zeile);
  TLager& l = Lager.at(lager);
  if (l.ART_ID_URSPRUNG != z.URSPRUNG) return;
  // Compared with the remaining stock, not the loaded one: of 10 pieces with 7 already
  // transferred, at most 3 more can go.
  if (menge > l.MENGE_LAGER_UMBUCH())
    throw std::runtime_error(FillText(_("Die Menge %s übersteigt den Lagerbestand von \"%s\" (%s)."),
                                      {std::to_string(menge), l.LAGER_NAME, std::to_string(l.MENGE_LAGER_UMBUCH())}));
  z.MENGE_LAGER += menge;
  z.MENGE_BESTELL = std::max(0, z.MENGE_BESTELL - menge);
  l.MENGE_UMBUCHEN += menge;
  // One entry is kept per pair of line and store: taking 2 and later 3 gives one transfer of 5.
  for (TUmbuchung& u : Umbuchungen)
    if (u.Zeile == zeile && u.Lager == lager) {
      u.Menge += menge;
      return;
    }
  Umbuchungen.push_back({zeile, lager, menge});
}

void TBestellenWizzardDaten::InLager(std::size_t zeile, int menge) {
  RequirePositive(menge);
  TZeile& z = Zeilen.at(zeile);
  int rest = menge;
  // Gives back the line's transfers in the order they were made until the quantity is used up.
  // With transfers of 3 and 4, giving back 5 removes the first and leaves 2 of the second; an
  // amount beyond what was taken is ignored.
  for (auto it = Umbuchungen.begin(); it != Umbuchungen.end() && rest > 0;) {
    if (it->Zeile != zeile) {
      ++it;
      continue;
    }
    const int x = std::min(rest, it->Menge);
    z.MENGE_LAGER -= x;
    z.MENGE_BESTELL += x;
    Lager[it->Lager].MENGE_UMBUCHEN -= x;
    it->Menge -= x;
    rest -= x;
    if (it->Menge < 1)
      it = Umbuchungen.erase(it);
    else
      ++it;
  }
}

// Runs inside the transaction that Fertigstellen opens and commits. A throw here leaves the
// rollback to that caller, so lines already written do not stay. The stock records come first,
// then the stores are debited.
void TBestellenWizzardDaten::Write() {
  // one statement each, prepared once for all lines
  db::TStatement sZeile(&IBT), sArtikel(&IBT), sInsert(&IBT), sUpdate(&IBT), sUmbuchung(&IBT), sUmbUpdate(&IBT),
      sUmbInsert(&IBT), sLink(&IBT), sLager(&IBT), sLam(&IBT);
  // Keys from the key service's procedure, drawn in this transaction on
  // one prepared statement (a service transaction per key would commit
  // twice per line).
  db::TStatement key(&IBT, "execute procedure P_GET_UID");
  auto newID = [&key] {
    key.Execute();
    std::string id = TrimRight(key.Field(0).AsString());
    key.Close();
    if (id.empty()) throw std::runtime_error(_("Fehler beim holen der Generatornummer!"));
    return id;
  };
  std::vector<std::string> record(Zeilen.size());
  for (std::size_t i = 0; i < Zeilen.size(); ++i) {
    const TZeile& z = Zeilen[i];
    // Lines with nothing to order and nothing taken from stock write nothing. The check after it
    // catches a line where one quantity is positive and the other negative.
    if (z.MENGE_BESTELL < 1 && z.MENGE_LAGER < 1) continue;
    if (z.MENGE_BESTELL < 0 || z.MENGE_LAGER < 0) throw std::runtime_error(_("Negative Mengen sind nicht erlaubt."));
    if (!Open(sZeile, "select BESTELL_LAGER_NR from T_VORGANGSZEILEN where ID=:ID", {{"ID", z.VORGANGZEILE_ID}})) {
      sZeile.Close();
      throw std::runtime_error(FillText(_("Die Vorgangszeile der Position %s wurde inzwischen gelöscht. "
                                          "Es wurde nichts übergeben."),
                                        {z.P_POS}));
    }
    std::string id = TrimRight(sZeile.Field(0).AsString());
    sZeile.Close();
    const bool found = Open(sArtikel, "select 1 from T_ART where ID=:ID", {{"ID", z.URSPRUNG}});
    sArtikel.Close();
    if (!found)
      throw std::runtime_error(
          FillText(_("Der Artikel %s wurde inzwischen gelöscht. Es wurde nichts übergeben."), {z.ARTIKELNUMMER_E}));
    // Added in 64 bits, so two large quantities cannot overflow before the range check.
    const std::int64_t zbm = std::int64_t(z.MENGE_LAGER) + z.MENGE_BESTELL;
    if (zbm > INT_MAX)
      throw std::runtime_error(
          FillText(_("Die Menge %s liegt außerhalb des zulässigen Bereichs."), {std::to_string(zbm)}));
    // ZBM takes the whole quantity handed over, BEM, GEM and LAM only the part from stock: 6 to
    // order and 4 from stock give ZBM 10, the other three 4, and ZLM 0.
    TParams values = {{"ADR_ID", std::string(Kunde)}, {"ART_ID", z.URSPRUNG}, {"ZBM", zbm},
                      {"BEM", z.MENGE_LAGER},         {"GEM", z.MENGE_LAGER}, {"ZLM", 0},
                      {"LAM", z.MENGE_LAGER}};
    // A line without a stock record gets a new one; otherwise the amounts are added to the
    // existing one, so several runs for the same line add up.
    if (id.empty()) {
      id = newID();
      values.emplace_back("ID", id);
      Exec(sInsert,
           "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) values (:ID, :ADR_ID, :ART_ID, "
           ":ZBM, :BEM, :GEM, :ZLM, :LAM)",
           values);
    } else {
      values.emplace_back("ID", id);
      if (Exec(sUpdate,
               "update T_BESTELL_LAGER set ADR_ID=:ADR_ID,ART_ID=:ART_ID,ZBM=ZBM+:ZBM,BEM=BEM+:BEM,GEM=GEM+:GEM,"
               "ZLM=ZLM+:ZLM,LAM=LAM+:LAM where ID=:ID",
               values) == 0)
        throw std::runtime_error(FillText(_("Der Lagerdatensatz der Position %s wurde inzwischen gelöscht. "
                                            "Es wurde nichts übergeben."),
                                          {z.P_POS}));
    }
    record[i] = id;
    for (const TUmbuchung& u : Umbuchungen) {
      if (u.Zeile != i) continue;
      const std::string& lager = Lager[u.Lager].BL_ID;
      // A transfer between the same two stock records is increased instead of being inserted a
      // second time.
      if (Open(sUmbuchung,
               "select ID from T_LAGER_UMBUCHUNG where BESTELL_LAGER_ID_LAGER=:BESTELL_LAGER_ID_LAGER and "
               "BESTELL_LAGER_ID=:BESTELL_LAGER_ID",
               {{"BESTELL_LAGER_ID_LAGER", lager}, {"BESTELL_LAGER_ID", id}})) {
        const std::string uid = TrimRight(sUmbuchung.Field(0).AsString());
        sUmbuchung.Close();
        Exec(sUmbUpdate,
             "UPDATE T_LAGER_UMBUCHUNG SET BESTELL_LAGER_ID_LAGER = :BESTELL_LAGER_ID_LAGER, BESTELL_LAGER_ID = "
             ":BESTELL_LAGER_ID, MENGE = MENGE+ :MENGE WHERE (ID = :ID)",
             {{"BESTELL_LAGER_ID_LAGER", lager}, {"BESTELL_LAGER_ID", id}, {"MENGE", u.Menge}, {"ID", uid}});
      } else {
        sUmbuchung.Close();
        const std::string uid = newID();
        Exec(sUmbInsert,
             "INSERT INTO T_LAGER_UMBUCHUNG  (ID, BESTELL_LAGER_ID_LAGER, BESTELL_LAGER_ID, MENGE) VALUES  (:ID, "
             ":BESTELL_LAGER_ID_LAGER, :BESTELL_LAGER_ID, :MENGE)",
             {{"ID", uid}, {"BESTELL_LAGER_ID_LAGER", lager}, {"BESTELL_LAGER_ID", id}, {"MENGE", u.Menge}});
      }
    }
    // Links the line to its stock record; through this key Init finds the line's ZBM on the next
    // run.
    Exec(sLink, "update T_VORGANGSZEILEN set BESTELL_LAGER_NR=:BESTELL_LAGER_NR where ID=:ID",
         {{"BESTELL_LAGER_NR", id}, {"ID", z.VORGANGZEILE_ID}});
  }
  // Two transfers drawing on the same store are deducted one after the other, each tested against
  // what the previous one left.
  for (const TUmbuchung& u : Umbuchungen) {
    const TLager& l = Lager[u.Lager];
    // Checked in the statement: the store may have lost stock or gone
    // since the wizard opened.
    if (Exec(sLager, "update T_BESTELL_LAGER set LAM=LAM-:MENGE where ID=:ID and LAM>=:MENGE",
             {{"MENGE", u.Menge}, {"ID", l.BL_ID}}) == 1)
      continue;
    // No row was changed: this read tells a deleted store from one with too little stock, so that
    // the message fits.
    if (!Open(sLam, "select LAM from T_BESTELL_LAGER where ID=:ID", {{"ID", l.BL_ID}})) {
      sLam.Close();
      throw std::runtime_error(
          FillText(_("Das Lager \"%s\" wurde inzwischen gelöscht. Es wurde nichts übergeben."), {l.LAGER_NAME}));
    }
    const int lam = sLam.Field(0).AsInt32();
    sLam.Close();
    throw std::runtime_error(FillText(_("Die Menge %s übersteigt den Lagerbestand von \"%s\" (%s)."),
                                      {std::to_string(u.Menge), l.LAGER_NAME, std::to_string(lam)}));
  }
}

void TBestellenWizzardDaten::Fertigstellen() {
  // Nothing of a failed run stays; the next try starts clean on a fresh
  // snapshot, so it sees what changed meanwhile.
  auto restart = [this] {
    // A failing rollback is swallowed so that the original error reaches the user.
    try {
      if (IBT.Active()) IBT.Rollback();
    } catch (...) {
    }
  };
  try {
    // Also serves the retry: a failed run leaves IBT inactive, and here it starts anew. Write does
    // not change the lists, so they are written again in full.
    TDMMain::StartTransaction(&IBT);
    Write();
    IBT.Commit();
  } catch (const db::EDatabaseError& e) {
    restart();
    // These two codes mean that another workstation was faster and get a plain message; other
    // database errors pass on unchanged.
    if (e.GdsCode() == db::gds::LockConflict || e.GdsCode() == db::gds::UpdateConflict)
      throw std::runtime_error(
          _("Die Lagerdaten wurden inzwischen an einem anderen Arbeitsplatz geändert. "
            "Es wurde nichts übergeben. Bitte versuchen Sie es erneut."));
    throw;
  } catch (...) {
    restart();
    throw;
  }
}

void TBestellenWizzardDaten::Abbrechen() {
  if (IBT.Active()) IBT.Rollback();
}

}  // namespace kelmoria
