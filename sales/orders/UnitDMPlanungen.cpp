/*
 * Stores and loads the planner's scene as one T_PLANUNGEN record per project and document pair,
 * and copies graphics from one planning to another. OpenPlanung selects the pair and caches its
 * record; LoadPlanungStream and SavePlanung then work on that cached state, so the pair opened
 * last decides where a save goes. The free functions sit on top and move data between scene and
 * storage. Work runs in the caller's transaction, which is started here when inactive but not
 * committed or rolled back.
 */
#include "UnitDMPlanungen.h"

#include <stdexcept>

#include "BZip2Streams.h"
#include "Streams.h"
#include "Translation.h"
#include "UnitBmpToJpeg.h"
#include "UnitDMMain.h"

namespace kelmoria {

namespace {

constexpr std::size_t kIDLength = 30;

// Cuts by bytes to 30. Lookup and insert both use the ids cut this way, so a longer id still finds
// the record stored under its first 30 bytes.
std::string Cut(const std::string& id) { return id.substr(0, std::min(id.size(), kIDLength)); }

// An empty id is bound as NULL. In the lookup of OpenPlanung a comparison with NULL matches no
// row.
db::TValue Opt(const std::string& s) { return s.empty() ? db::TValue() : db::TValue(s); }

db::TBytes Bytes(const TPlanungBytes& b) { return db::TBytes(b.begin(), b.end()); }

}  // namespace

TDMPlanungen::TDMPlanungen(TDMMain& dm, db::TTransaction* transaction) : dm_(dm), transaction_(transaction) {
  if (!transaction_) throw std::runtime_error(_("Übergebenes Objekt nicht initialisiert!"));
}

// Leaves the object in the closed state, but with the new pair remembered, when no record is
// found. The empty id_ then makes the next SavePlanung insert instead of update.
void TDMPlanungen::OpenPlanung(const std::string& projID, const std::string& vorgangID) {
  ClosePlanung();
  projID_ = Cut(projID);
  vorgangID_ = Cut(vorgangID);
  if (!transaction_->Active()) transaction_->Start();
  db::TStatement q(transaction_,
                   "select ID, PLANUNG_BIN, VERSION from T_PLANUNGEN\n"
                   "where (PROJ_ID=:PROJ_ID) and (VORGANG_ID=:VORGANG_ID)");
  q.Param("PROJ_ID").SetValue(Opt(projID_));
  q.Param("VORGANG_ID").SetValue(Opt(vorgangID_));
  if (!q.Open()) return;
  id_ = q.Field("ID").AsString();
  hasBin_ = !q.Field("PLANUNG_BIN").IsNull();
  if (hasBin_) {
    const db::TBytes b = q.Field("PLANUNG_BIN").AsBytes();
    bin_.assign(b.begin(), b.end());
  }
  // A NULL version counts as 0, which sends the data through decompression in LoadPlanungStream.
  version_ = q.Field("VERSION").IsNull() ? 0 : q.Field("VERSION").AsInt32();
}

// Returns -1 and leaves the stream untouched when the record has no planning data. Version 0 data
// is BZip2-compressed and is unpacked here; other versions are handed out as stored.
int TDMPlanungen::LoadPlanungStream(TPlanungBytes& stream) const {
  if (!hasBin_) return -1;
  if (version_ != 0) {
    stream = bin_;
    return version_;
  }
  TMemoryStream source(std::string(bin_.begin(), bin_.end()));
  TMemoryStream dest;
  // decompress into a scratch stream: a damaged record raises and leaves the caller's stream as it was
  BZDecompressStream(&source, &dest);
  stream.assign(dest.DataString().begin(), dest.DataString().end());
  return version_;
}

void TDMPlanungen::SavePlanung(const std::string& name, const TPlanungBytes& stream, const TPlanungVorschau& vorschau) {
  if (!transaction_->Active()) transaction_->Start();
  // every value is ready before the one statement runs, so nothing is half stored
  struct TColumn {
    const char* Name;
    TPlanungBytes Value;
  };
  std::vector<TColumn> previews;
  // Only pictures that are present and usable get a column. In an update the omitted columns are
  // not named in the statement and so keep their content.
  auto add = [&](const char* column, const TPlanungBytes& source, bool toJpeg) {
    if (source.empty()) return;
    if (!toJpeg) {
      previews.push_back({column, source});
      return;
    }
    try {
      previews.push_back({column, BitmapToJpeg(source)});
    } catch (const std::exception&) {
      // a preview that does not convert keeps the stored picture
    }
  };
  add("BMP2D", vorschau.BMP2D, false);
  add("BMP3D", vorschau.BMP3D, false);
  add("JPG2D", vorschau.JPG2D, true);
  add("JPG3D", vorschau.JPG3D, true);

  const bool neu = id_.empty();
  std::string sql;
  if (neu) {
    std::string cols = "ID, PROJ_ID, VORGANG_ID, MATCHCODE, PLANUNG_BIN, VERSION";
    std::string vals = ":ID, :PROJ_ID, :VORGANG_ID, :MATCHCODE, :PLANUNG_BIN, 1";
    for (const auto& p : previews) {
      cols += std::string(", ") + p.Name;
      vals += std::string(", :") + p.Name;
    }
    sql = "insert into T_PLANUNGEN (" + cols + ") values (" + vals + ")";
  } else {
    // The data is written uncompressed, so VERSION must become 1 along with it; left at 0, the
    // next load would try to decompress it.
    sql = "update T_PLANUNGEN set MATCHCODE = :MATCHCODE, PLANUNG_BIN = :PLANUNG_BIN, VERSION = 1";
    for (const auto& p : previews) sql += std::string(", ") + p.Name + " = :" + p.Name;
    sql += " where ID = :OLD_ID";
  }
  const std::string id = neu ? std::string(dm_.GetNewID()) : id_;
  db::TStatement q(transaction_, sql);
  // The parameters bound here must match the statement built above: the pair is written only on
  // insert, and an update finds its row by ID alone.
  if (neu) {
    q.Param("ID").SetString(id);
    q.Param("PROJ_ID").SetValue(Opt(projID_));
    q.Param("VORGANG_ID").SetValue(Opt(vorgangID_));
  } else {
    q.Param("OLD_ID").SetString(id);
  }
  q.Param("MATCHCODE").SetString(name.substr(0, std::min<std::size_t>(name.size(), 30)));
  q.Param("PLANUNG_BIN").SetBytes(Bytes(stream));
  for (const auto& p : previews) q.Param(p.Name).SetBytes(Bytes(p.Value));
  q.Execute();
  // The cache changes only after Execute has succeeded. From here on id_ is set, so a second save
  // updates the same row.
  id_ = id;
  hasBin_ = true;
  version_ = 1;
  bin_ = stream;
}

// Keeps projID_ and vorgangID_; only the cached record is dropped.
void TDMPlanungen::ClosePlanung() {
  id_.clear();
  hasBin_ = false;
  version_ = -1;
  bin_.clear();
}

bool LoadStoredPlanung(IPlanungSzene* szene, TDMPlanungen* storage, const std::string& projID,
                       const std::string& vorgangID) {
  if (!szene || !storage || projID.empty() || vorgangID.empty()) return false;
  szene->SetCadencersEnabled(false);
  storage->OpenPlanung(projID, vorgangID);
  TPlanungBytes stream;
  const int version = storage->LoadPlanungStream(stream);
  // Also covers the -1 of a missing planning, because the stream is then still empty. Below,
  // version 0 therefore means the older planner's format and any other value the current one.
  if (stream.empty()) return false;
  return version != 0 ? szene->LoadSceneStream(stream) : szene->LoadqvoSceneStream(stream);
}

// Writes to the pair last opened in storage. The 3D previews stay empty, so SavePlanung leaves
// their columns alone.
void SavePlanungScene(IPlanungSzene& szene, TDMPlanungen& storage, bool withTextures) {
  TPlanungVorschau vorschau;
  vorschau.BMP2D = szene.Get2DBitmap(88, 62);
  vorschau.JPG2D = szene.Get2DBitmap(1024, 768);
  TPlanungBytes stream;
  // an empty or partial scene must not replace the stored planning
  if (!szene.SaveSceneStream(stream, withTextures) || stream.empty())
    throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
  storage.SavePlanung("Planung", stream, vorschau);
}

// grafikIDs is both input and output: it goes in as the graphics wanted from the source and comes
// back as the old ids reported by the block load, with neueIDs filled by the same call. Both end
// up empty when nothing was copied, yet the target is still saved.
void CopyPlanungGrafiken(IPlanungSzene& szene, TDMPlanungen& storage, const std::string& quelleProjID,
                         const std::string& quelleVorgangID, const std::string& zielProjID,
                         const std::string& zielVorgangID, std::vector<std::int32_t>& grafikIDs,
                         std::vector<std::int32_t>& neueIDs) {
  neueIDs.clear();
  // without a target pair the source's planning would be written back under the source
  if (zielProjID.empty() || zielVorgangID.empty())
    throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
  TPlanungBytes block;
  const bool quelle = LoadStoredPlanung(&szene, &storage, quelleProjID, quelleVorgangID);
  // The graphics must be taken out before the target is loaded, since source and target share the
  // one scene object. A failed export is cleared so that no partial block is inserted.
  if (quelle && !grafikIDs.empty() && !szene.SaveGrafikenToBlockStream(grafikIDs, block)) block.clear();
  szene.SetCadencersEnabled(false);
  if (!LoadStoredPlanung(&szene, &storage, zielProjID, zielVorgangID)) {
    // LoadStoredPlanung opened the target pair; a target without planning starts from the default one
    szene.LoadDefaultScene();
  }
  std::vector<std::int32_t> alte;
  if (!block.empty()) {
    szene.LoadFromBlockStream(block, alte, neueIDs);
    grafikIDs = alte;
  } else {
    grafikIDs.clear();
  }
  SavePlanungScene(szene, storage, false);
}

// Puts the new ids into the order of the requested ones, with 0 for a graphic that was not copied.
// Requested 7, 3, 9 with old 3, 7 and new 101, 102 gives 102, 101, 0. With no new ids at all the
// result is empty, not a row of zeros.
std::vector<std::int32_t> NeueGrafikIDsInReihenfolge(const std::vector<std::int32_t>& gefragt,
                                                     const std::vector<std::int32_t>& alte,
                                                     const std::vector<std::int32_t>& neue) {
  if (neue.empty()) return {};
  std::vector<std::int32_t> result(gefragt.size(), 0);
  for (std::size_t i = 0; i < gefragt.size(); ++i)
    for (std::size_t j = 0; j < alte.size() && j < neue.size(); ++j)
      if (alte[j] == gefragt[i]) {
        result[i] = neue[j];
        break;
      }
  return result;
}

}  // namespace kelmoria
