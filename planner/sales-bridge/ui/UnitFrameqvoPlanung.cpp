/*
 * Links the sales documents to the planner: it loads and saves plannings, copies graphics between
 * them and keeps document lines and graphics in step. TSalesPlanungSzene adapts a planner bridge
 * to the byte arrays of the planning storage. TFrameqvoPlanung owns such a bridge, and LoadPlanung
 * must run before its other operations have a planner to work on; from then on planner messages
 * reach the document or the owner's callbacks. TqvoPlanungImport reads older planning files
 * through a bridge of its own. RegisterSalesPlanung puts these parts into the shared slots.
 */
#include "UnitFrameqvoPlanung.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "DlgBlockViewer.h"
#include "PlannerMainWindow.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitUndoVZ.h"
#include "UnitConfig.h"
#include "SalesCoreSlots.h"
#include "Unit1Sales.h"
#include "SharedSlots.h"

namespace kelmoria {

namespace {

TMemoryStream ToStream(const TPlanungBytes& bytes) {
  return TMemoryStream(std::string(bytes.begin(), bytes.end()));
}

TPlanungBytes ToBytes(const TMemoryStream& stream) {
  const std::string& s = stream.DataString();
  return TPlanungBytes(s.begin(), s.end());
}

// The hourglass for the time of a load, also when it raises.
struct TSanduhr {
  TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  // Qt stacks override cursors, so each guard takes back only its own and nested guards work, as
  // when a load runs inside another waiting operation.
  ~TSanduhr() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---- the planner for the planning storage ---------------------------------------

bool TSalesPlanungSzene::LoadSceneStream(const TPlanungBytes& stream) {
  TMemoryStream s = ToStream(stream);
  return bridge_.LoadSceneStream(s);
}

bool TSalesPlanungSzene::LoadqvoSceneStream(const TPlanungBytes& stream) {
  TMemoryStream s = ToStream(stream);
  return bridge_.LoadqvoSceneStream(s);
}

void TSalesPlanungSzene::LoadDefaultScene() {
  TForm_Main& w = bridge_.MainWindow();
  // The empty planning is set up first, so a defaults file that is missing or cannot be opened
  // simply leaves it in place.
  w.StartScene();
  QFile f(w.DefaultsFileName());
  if (!f.exists() || !f.open(QIODevice::ReadOnly)) return;
  const QByteArray data = f.readAll();
  TMemoryStream s(std::string(data.constData(), static_cast<std::size_t>(data.size())));
  // a defaults file the planner cannot read leaves the empty planning
  if (!bridge_.LoadSceneStream(s)) w.StartScene();
}

// Returns true only for a scene that has bytes. If the planner fails, stream keeps its former
// content; if it delivers an empty scene, stream is emptied and the result is false.
bool TSalesPlanungSzene::SaveSceneStream(TPlanungBytes& stream, bool withTextures) {
  std::unique_ptr<TMemoryStream> s;
  if (!bridge_.SaveSceneStream(s, withTextures) || !s) return false;
  stream = ToBytes(*s);
  return !stream.empty();
}

TPlanungBytes TSalesPlanungSzene::Get2DBitmap(int width, int height) {
  QImage bild(width, height, QImage::Format_RGB888);
  // A new QImage has undefined pixels, so the background must be filled before the planner draws
  // on it.
  bild.fill(Qt::white);
  bridge_.GetBitmap2D(bild);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!bild.save(&buffer, "BMP")) return {};
  return TPlanungBytes(data.begin(), data.end());
}

// Writes the graphics with their textures: the first argument of the bridge call is the switch
// that TFrameqvoPlanung::SaveToBlockStream takes from its caller. No IDs or an empty block count
// as failure, and stream is then left untouched.
bool TSalesPlanungSzene::SaveGrafikenToBlockStream(const std::vector<std::int32_t>& ids, TPlanungBytes& stream) {
  if (ids.empty()) return false;
  TMemoryStream s;
  if (!bridge_.SaveToBlockStream(true, &s, TSalesInterface::TIDs(ids.begin(), ids.end()), false)) return false;
  if (s.Size() == 0) return false;
  stream = ToBytes(s);
  return true;
}

// Reads a block into the scene and reports the IDs as two lists that belong together by index: the
// graphic that was oldIDs[i] in the block is newIDs[i] in the scene. Both lists are overwritten
// even when the result is false.
bool TSalesPlanungSzene::LoadFromBlockStream(const TPlanungBytes& stream, std::vector<std::int32_t>& oldIDs,
                                             std::vector<std::int32_t>& newIDs) {
  TMemoryStream s = ToStream(stream);
  s.SetPosition(0);
  TSalesInterface::TIDs alte, neue;
  const bool ok = bridge_.LoadFromBlockStream(&s, alte, neue, false);
  oldIDs.assign(alte.begin(), alte.end());
  newIDs.assign(neue.begin(), neue.end());
  return ok;
}

// ---- the frame ----------------------------------------------------------------------

TFrameqvoPlanung::TFrameqvoPlanung(QWidget* parent) : TFrameqvoPlanungBasis(parent) {
  setObjectName(QStringLiteral("FrameqvoPlanung1"));
  resize(797, 533);
}

// Takes the parts down against their dependencies. The callbacks go first, since they capture this
// frame and use vz_; then the planning is closed and the storage released; szene_ holds a
// reference to the bridge and therefore goes before it.
TFrameqvoPlanung::~TFrameqvoPlanung() {
  if (UndoVerwaltung) UndoVerwaltung->OnBeforeUndo = nullptr;
  if (bridge_) DisconnectPlanner();
  if (storage_) storage_->ClosePlanung();
  storage_.reset();
  vz_ = nullptr;
  szene_.reset();
  bridge_.reset();
}

// Can be called again for another document: the planner is kept and its scene replaced. vz is held
// by pointer and must stay alive as long as the frame uses it. IDs are cut to 30 bytes, so one of
// 36 bytes keeps its first 30.
void TFrameqvoPlanung::LoadPlanung(TDMVZ& vz, const std::string& projID, const std::string& vorgangID) {
  projID_ = projID.substr(0, 30);
  vorgangID_ = vorgangID.substr(0, 30);
  TSanduhr sanduhr;
  vz_ = &vz;
  // bridge_ and szene_ are created together, so a check of bridge_ also covers szene_ in the other
  // methods. UndoVerwaltung is handed over only here; to be shared with the planner it must be set
  // before the first load.
  if (!bridge_) {
    bridge_ = std::make_unique<TSalesInterface>(this, UndoVerwaltung);
    szene_ = std::make_unique<TSalesPlanungSzene>(*bridge_);
  }
  // new, open and save as belong to the planning-only mode
  bridge_->SetFileActionsEnabled(qvoConfig && qvoConfig->ForceSalesLight);
  // a later document of the same frame works in its own transaction
  if (!storage_ || &vz.Transaction() != storageTransaction_) {
    storage_ = std::make_unique<TDMPlanungen>(vz.DM(), &vz.Transaction());
    storageTransaction_ = &vz.Transaction();
  }
  // Without a stored planning for these IDs the frame starts from the default scene.
  if (!LoadStoredPlanung(szene_.get(), storage_.get(), projID_, vorgangID_)) szene_->LoadDefaultScene();
  // what was loaded is the unchanged state
  bridge_->MainWindow().Undo().SetModified(false);
  // On the first load the handlers are set only now, so messages raised while the scene is read do
  // not reach the document.
  ConnectPlanner();
}

// Routes the planner's messages to the document in vz_ or to the owner's callbacks. Callbacks the
// owner has not set are skipped. A repeated call replaces the handlers, so they do not pile up
// over several loads.
void TFrameqvoPlanung::ConnectPlanner() {
  if (!bridge_) return;
  TNachrichtenManager& m = bridge_->Messages();
  m.OnHasSalesLines = [this](int id) { return vz_ && vz_->CountGrafikZeilen(id); };
  m.OnDeleteObjects = [this](const TNachrichtenManager::TIDs& ids) {
    if (OnDeleteClick) OnDeleteClick(TIntegerDynArray(ids.begin(), ids.end()));
    Refresh();
  };
  m.OnDetachInvoicing = [this](const TNachrichtenManager::TIDs& ids) {
    if (!vz_) return;
    vz_->FakturaAbtrennen(TIntegerDynArray(ids.begin(), ids.end()));
    vz_->RefreshCurrent();
    Refresh();
  };
  m.OnObjectTextChanged = [this](void*) { Refresh(); };
  m.OnPageChanged = [this](int page) {
    if (OnPageChange) OnPageChange(page);
  };
  m.OnSaveScene = [this](void*) {
    if (OnSaveClick) OnSaveClick();
  };
  m.OnClosePlanner = [this](void*) {
    if (OnExitClick) OnExitClick();
  };
  m.OnGetPlanningName = [this] { return OnGetPlanungName ? OnGetPlanungName() : std::string(); };
  ConnectArtikel(m);
  m.OnCopyToClipboard = [this](const TNachrichtenManager::TIDs& ids, TStream* block) {
    if (!vz_ || !block || block->Size() == 0) return;
    // The block is read from its start, whatever position writing left. Read may deliver fewer
    // bytes than asked for, so the buffer is then cut to the count it returned.
    block->SetPosition(0);
    TPlanungBytes bytes(static_cast<std::size_t>(block->Size()));
    bytes.resize(block->Read(bytes.data(), bytes.size()));
    // The planner's shortcuts are off while the owner handles the copy. Activate brings them back
    // only if SetShortCuts had turned them on.
    Deactivate();
    if (OnCopyClick) OnCopyClick(TIntegerDynArray(ids.begin(), ids.end()), bytes);
    Activate();
  };
  m.OnCopyObjects = [this](const TNachrichtenManager::TIDs& ids) {
    if (OnFastCopyClick) OnFastCopyClick(TIntegerDynArray(ids.begin(), ids.end()));
  };
  m.OnPasteFromClipboard = [this](void*) {
    if (OnPasteClick) OnPasteClick(true);
    Refresh();
  };
  m.OnPaste = [this](void*) {
    if (OnFastPasteClick) OnFastPasteClick(true);
    Refresh();
  };
  m.OnObjectsDuplicated = [this](const TNachrichtenManager::TIDs& neu, const TNachrichtenManager::TIDs& alt) {
    // The message brings the new IDs first and the old ones second, and OnCloneClick gets them in
    // that same order.
    if (OnCloneClick) OnCloneClick(TIntegerDynArray(neu.begin(), neu.end()), TIntegerDynArray(alt.begin(), alt.end()));
  };
  m.OnSaveBlock = [this](const TNachrichtenManager::TIDs& ids, const std::string& fileName, TStream* block) {
    if (!vz_ || !block) return;
    block->SetPosition(0);
    TPlanungBytes bytes(static_cast<std::size_t>(block->Size()));
    bytes.resize(block->Read(bytes.data(), bytes.size()));
    // Exporting can raise; Gemeldet shows the error instead of letting it run back into the
    // planner that sent the message.
    Gemeldet([&] { vz_->ExportToFile(fileName, TIntegerDynArray(ids.begin(), ids.end()), &bytes); });
  };
  m.OnLoadBlock = [this](const std::string& fileName) { Gemeldet([&] { LoadBlockFile(fileName); }); };
  m.OnNewScene = [this](void*) {
    if (OnNewClick) OnNewClick();
  };
  m.OnLoadScene = [this](const std::string& fileName) {
    if (OnOpenClick) OnOpenClick(fileName);
  };
  m.OnSaveSceneAs = [this](void*) {
    if (OnSaveAsClick) OnSaveAsClick();
  };
  m.OnAssignInvoicing = [this](int id) {
    if (!vz_) return;
    // The line gets the graphic's picture along with its ID. The preview is made inside Gemeldet
    // as well, so an error there is reported in the same way.
    Gemeldet([&] { vz_->FakturaZuweisen(id, Vorschau(id)); });
    Refresh();
  };
  m.OnGetOwnAddressField = [this](const std::string& feld) { return EigeneAdresse(feld); };
}

// Looks up one field of the user's own address. The data is fetched on the first request and kept
// for the life of the frame; if none came, the next request tries again. Names must match exactly:
// "PLZ" gives the postal code, while "plz" or an unknown name gives an empty text.
std::string TFrameqvoPlanung::EigeneAdresse(const std::string& feld) {
  if (!userData_) {
    if (!vz_) return {};
    userData_ = vz_->DM().GetUserDataObject();
    if (!userData_) return {};
  }
  const TOnSalesGetUserDataObject& u = *userData_;
  const std::pair<const char*, const std::string*> felder[] = {
      {"Anrede", &u.Anrede}, {"Nachname", &u.Nachname}, {"Vorname", &u.Vorname}, {"Firma", &u.Firma},
      {"Strasse", &u.Strasse}, {"PLZ", &u.PLZ}, {"Ort", &u.Ort}, {"Land", &u.Land},
      {"Mail", &u.Mail}, {"Telefon", &u.Telefon}, {"Fax", &u.Fax}};
  for (const auto& [name, wert] : felder)
    if (feld == name) return *wert;
  return {};
}

void TFrameqvoPlanung::Gemeldet(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    if (bridge_ && bridge_->MainWindow().ShowError) bridge_->MainWindow().ShowError(QString::fromStdString(e.what()));
  }
}

void TFrameqvoPlanung::DisconnectPlanner() {
  if (!bridge_) return;
  // Removes the handlers that capture this frame, so the planner can no longer call into it.
  bridge_->Messages().Clear();
  bridge_->SetShortCuts(false);
}

void TFrameqvoPlanung::Refresh() {
  if (OnRefresh2DBeschriftung) OnRefresh2DBeschriftung();
}

void TFrameqvoPlanung::Activate() {
  if (!bridge_) return;
  bridge_->SetShortCuts(shortCuts_);
  // the shared history shows in the planner's undo action while it is on screen
  if (UndoVerwaltung) bridge_->MainWindow().BindUndoAction();
}

void TFrameqvoPlanung::Deactivate() {
  if (bridge_) bridge_->SetShortCuts(false);
}

void TFrameqvoPlanung::SetShortCuts(bool on) {
  // The wish is kept even without a planner; Activate applies it later, and Deactivate switches
  // the shortcuts off without forgetting it.
  shortCuts_ = on;
  if (bridge_) bridge_->SetShortCuts(on);
}

void TFrameqvoPlanung::SetPage(int index) {
  if (bridge_) bridge_->SetActivePage(index);
}

bool TFrameqvoPlanung::IsModified() const { return bridge_ && bridge_->IsModified(); }

void TFrameqvoPlanung::SavePlanung(bool doSave, bool withTextures) {
  if (!doSave || !bridge_ || !storage_) return;
  SavePlanungScene(*szene_, *storage_, withTextures);
  // Reached only when saving did not raise, so after an exception the planning still counts as
  // modified.
  bridge_->MainWindow().Undo().SetModified(false);
}

void TFrameqvoPlanung::DeleteGrafiken(const TIntegerDynArray& ids) {
  if (!bridge_) return;
  for (std::int32_t id : ids)
    if (id != 0) bridge_->DeleteObject(id);
}

int TFrameqvoPlanung::GetGrafikTextIndex() const { return bridge_ ? bridge_->GetGraphicsTextIndex() : 0; }

// Without a planner nothing can be looked up, and every ID then counts as existing.
bool TFrameqvoPlanung::ObjectExists(std::int32_t id) const { return !bridge_ || bridge_->ObjectExists(id); }

void TFrameqvoPlanung::SetGrafikBeschriftung(std::int32_t grafikID, const std::string& text) {
  // The text is cut to 255 bytes; one of 300 bytes loses its last 45.
  if (bridge_) bridge_->SetObjectText(grafikID, text.substr(0, 255));
}

bool TFrameqvoPlanung::SaveToBlockStream(TPlanungBytes& stream, const TIntegerDynArray& ids, bool withTextures) {
  if (!bridge_ || ids.empty()) return false;
  TMemoryStream s;
  if (!bridge_->SaveToBlockStream(withTextures, &s, TSalesInterface::TIDs(ids.begin(), ids.end()), false))
    return false;
  stream = ToBytes(s);
  return true;
}

bool TFrameqvoPlanung::LoadFromBlockStream(const TPlanungBytes& stream, TIntegerDynArray& oldIDs,
                                           TIntegerDynArray& newIDs) {
  if (!szene_) return false;
  return szene_->LoadFromBlockStream(stream, oldIDs, newIDs);
}

// Copies graphics from another stored planning into the one shown. The IDs go through a block: the
// source is loaded, the wanted graphics are written out, and the block is read into the shown
// scene. The returned new IDs follow the order of grafikIDs, not the order in the block. If the
// source cannot be loaded or gives no block, the result is empty and the shown planning is
// unchanged.
std::vector<std::int32_t> TFrameqvoPlanung::CopyGrafikenFromVorgang(const std::string& quelleProjID,
                                                                   const std::string& quelleVorgangID,
                                                                   const std::vector<std::int32_t>& grafikIDs) {
  if (!bridge_ || !vz_ || grafikIDs.empty()) return {};
  TSanduhr sanduhr;
  // the source opens in an off-screen planner; the shown one only receives the block
  TSalesInterface quelle(nullptr);
  TSalesPlanungSzene szene(quelle);
  // Uses the document's own transaction, so the source is read in the same state the document
  // sees.
  TDMPlanungen storage(vz_->DM(), &vz_->Transaction());
  TPlanungBytes block;
  if (!LoadStoredPlanung(&szene, &storage, quelleProjID, quelleVorgangID) ||
      !szene.SaveGrafikenToBlockStream(grafikIDs, block))
    return {};
  std::vector<std::int32_t> alte, neue;
  szene_->LoadFromBlockStream(block, alte, neue);
  return NeueGrafikIDsInReihenfolge(grafikIDs, alte, neue);
}

int TFrameqvoPlanung::AddPlaneObject() { return bridge_ ? bridge_->AddPlane() : 0; }

bool TFrameqvoPlanung::LoadFromBlockStreamMode(const TPlanungBytes& stream, TIntegerDynArray& oldIDs, int mode,
                                               TIntegerDynArray& newIDs) {
  if (!bridge_) return false;
  TMemoryStream s = ToStream(stream);
  s.SetPosition(0);
  TSalesInterface::TIDs alte, neue;
  // Only mode 1 sets the last switch, the one LoadBlockFile also sets when the user loads a block;
  // other modes load as the plain LoadFromBlockStream does.
  const bool ok = bridge_->LoadFromBlockStream(&s, alte, neue, mode == 1);
  oldIDs.assign(alte.begin(), alte.end());
  newIDs.assign(neue.begin(), neue.end());
  return ok;
}

TIntegerDynArray TFrameqvoPlanung::CloneGrafiken(const TIntegerDynArray& ids, bool group) {
  if (!bridge_) return {};
  const TSalesInterface::TIDs neu = bridge_->CopyObjects(TSalesInterface::TIDs(ids.begin(), ids.end()), group);
  return TIntegerDynArray(neu.begin(), neu.end());
}

TPlanungBytes TFrameqvoPlanung::Vorschau(std::int32_t grafikID) {
  return bridge_ ? GrafikJpeg(*bridge_, grafikID) : TPlanungBytes();
}

TPlanungBytes TFrameqvoPlanung::GetGrafikBitmap(const std::string& grafikID) {
  if (!bridge_ || !vz_) return {};
  std::int32_t id = 0;
  try {
    id = std::stoi(grafikID);
  } catch (const std::exception&) {
    // stoi raises for text that does not begin with a number and for values beyond int; both give
    // an empty picture.
    return {};
  }
  // Only the choice for a single picture counts here, since the caller expects one; the choice for
  // all lines gives an empty result like a cancel.
  if (bridge_->ShowArticleView(id) != 1) return {};
  return Vorschau(id);
}

// Lets the user set the article view and then renews pictures according to the answer: 1 updates
// the line vzID, mrAlle updates the lines that have a graphic, and anything else leaves without
// touching or refreshing the document.
void TFrameqvoPlanung::UpdateArtikelBilder(std::int32_t grafikID, const std::string& vzID, const std::string& anchorID) {
  if (!bridge_ || !vz_) return;
  const TBusy busy(busy_);
  const int wahl = bridge_->ShowArticleView(grafikID);
  if (wahl == 1) {
    const TPlanungBytes bild = Vorschau(grafikID);
    if (!bild.empty()) vz_->UpdateArtikelBild(vzID, bild);
  } else if (wahl == TDlgArticleView::mrAlle) {
    TSanduhr sanduhr;
    // Runs over a copy, because UpdateArtikelBild works on the same document and could change its
    // lines during the loop.
    for (const TVZZeile& z : std::vector<TVZZeile>(vz_->Zeilen())) {
      if (!z.GRAFIK_ID) continue;
      // a graphic missing from the plan keeps its line's picture
      const TPlanungBytes bild = Vorschau(*z.GRAFIK_ID);
      if (!bild.empty()) vz_->UpdateArtikelBild(z.ID, bild);
    }
  } else {
    return;
  }
  vz_->RefreshLocatePosition(vzID, anchorID);
}

// Loads a block file with its graphics and document lines as one undo step. The suffix, in any
// case, picks the format: QVB is read twice, once for the lines and once by the planner, while
// other files give both from a single import. In both cases zeilen collects the new lines with
// their old graphic IDs, and UpdateGrafikIDs gets the old and new IDs to bring them together.
void TFrameqvoPlanung::LoadBlockFile(const std::string& fileName) {
  if (!vz_ || !bridge_ || !QFile::exists(QString::fromStdString(fileName))) return;
  const TBusy busy(busy_);
  TSanduhr sanduhr;
  TUndo* undo = UndoVerwaltung;
  // Opened before anything is loaded, so that the planner's undo entries and the entry for the
  // lines end up in the same transaction. Without an undo history the load runs all the same.
  if (undo) undo->BeginTransaction(_("Block laden"));
  try {
    TVZGrafikIDArray zeilen;
    TSalesInterface::TIDs alte, neue;
    if (QFileInfo(QString::fromStdString(fileName)).suffix().toUpper() != QStringLiteral("QVB")) {
      const TPlanungBytes block = vz_->ImportFromFile(fileName, zeilen);
      TMemoryStream s = ToStream(block);
      s.SetPosition(0);
      // A file may hold lines without graphics; the ID lists then stay empty.
      if (!block.empty()) bridge_->LoadFromBlockStream(&s, alte, neue, true);
      vz_->UpdateGrafikIDs(TIntegerDynArray(alte.begin(), alte.end()), TIntegerDynArray(neue.begin(), neue.end()),
                           zeilen);
    } else {
      vz_->ImportPlanungsdatei(fileName, zeilen);
      bridge_->LoadBlockFile(fileName, alte, neue, true);
      vz_->UpdateGrafikIDs(TIntegerDynArray(alte.begin(), alte.end()), TIntegerDynArray(neue.begin(), neue.end()),
                           zeilen);
      // the older file has no pictures: each line gets its graphic's
      for (std::size_t i = 0; i < alte.size() && i < neue.size(); ++i) {
        // zeilen still carries the old IDs, while the picture must come from the new graphic. With
        // alte {5, 6} and neue {12, 13}, the line whose GrafikID is 6 gets the picture of graphic
        // 13.
        auto it = std::find_if(zeilen.begin(), zeilen.end(),
                               [&](const TVZGrafikID& z) { return z.GrafikID == alte[i]; });
        if (it == zeilen.end()) continue;
        const TPlanungBytes bild = Vorschau(neue[i]);
        if (!bild.empty()) vz_->UpdateArtikelBild(it->VZID, bild);
      }
      vz_->RefreshCurrent();
    }
    if (undo && undo->InTransaction()) {
      // The planner's history knows nothing of document lines, so an entry with their IDs is added
      // before the transaction ends.
      auto r = std::make_unique<TUndoVZ>(*vz_);
      TUIDArray ids;
      for (const TVZGrafikID& z : zeilen) ids.push_back(z.VZID);
      r->SetVZIDs(ids);
      undo->AddItem(1, 0, std::move(r));
      undo->EndTransaction();
    }
  } catch (...) {
    // InTransaction is asked again because the error may have come after the transaction was
    // closed. The exception is passed on after the cleanup; for OnLoadBlock, Gemeldet then shows
    // it.
    if (undo && undo->InTransaction()) undo->CancelTransaction();
    Refresh();
    throw;
  }
  Refresh();
}

// ---- an older planning file for its import -------------------------------------------

TqvoPlanungImport::TqvoPlanungImport() : bridge_(nullptr) {}
TqvoPlanungImport::~TqvoPlanungImport() = default;

// Must succeed before the other methods are used, as they read the scene loaded here. An exception
// from the planner and a plain false end in the same error, which names the file.
void TqvoPlanungImport::LoadqvoPlanungFile(const std::string& FileName) {
  QFile file(QString::fromStdString(FileName));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(_("Die Datei kann nicht gelesen werden: ") + FileName);
  const QByteArray data = file.readAll();
  TMemoryStream stream(std::string(data.constData(), static_cast<std::size_t>(data.size())));
  bool loaded = false;
  try {
    loaded = bridge_.LoadqvoSceneStream(stream);
  } catch (const std::exception&) {
  }
  if (!loaded) throw std::runtime_error(_("Die Planung der Datei kann nicht geladen werden: ") + FileName);
}

bool TqvoPlanungImport::ObjectExists(std::int32_t GrafikID) { return bridge_.ObjectExists(GrafikID); }

db::TBytes TqvoPlanungImport::GetBitmap(std::int32_t GrafikID) {
  return GrafikJpeg(bridge_, GrafikID);
}

db::TBytes TqvoPlanungImport::SaveSceneToStream() {
  std::unique_ptr<TMemoryStream> s;
  // Saved without textures. The scene came in through LoadqvoSceneStream and leaves through
  // SaveSceneStream, which is how an older planning gets into the format the storage loads.
  if (!bridge_.SaveSceneStream(s, false) || !s)
    throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
  const std::string& d = s->DataString();
  return db::TBytes(d.begin(), d.end());
}

// ---- wiring -----------------------------------------------------------------------------

void RegisterSalesPlanung() {
  // "Raumplanung": the planner's window on an empty planning
  SharedSlots().ShowPlanung = [] {
    RunShellAction([] {
      auto* planner = new TForm_Main();
      // The window has no parent and nobody keeps the pointer, so it must delete itself when
      // closed.
      planner->setAttribute(Qt::WA_DeleteOnClose);
      planner->StartNewPlanning();
      planner->show();
    });
  };
  SalesOrdersUiSlots().PlanungsFrame = [](QWidget* parent) -> TFrameqvoPlanungBasis* {
    // The frame belongs to parent through Qt's ownership; with a null parent the caller has to
    // delete it.
    return new TFrameqvoPlanung(parent);
  };
  SharedSlots().CopyPlanungGrafiken = [](const std::string& quelleVorgangID, const std::string& quelleProjID,
                                         const std::string& zielVorgangID, const std::string& zielProjID,
                                         const std::vector<std::int32_t>& grafikIDs, db::TTransaction& transaction) {
    if (!DMMain) throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
    // an off-screen planner: the user sees nothing of the copy
    TSalesInterface bridge(nullptr);
    TSalesPlanungSzene szene(bridge);
    // Works in the caller's transaction and does not commit here, so the copied planning stands or
    // falls with the caller's other changes.
    TDMPlanungen storage(*DMMain, &transaction);
    // CopyPlanungGrafiken gets its own list, and grafikIDs stays as it was, because it sets the
    // order of the returned IDs.
    std::vector<std::int32_t> alte = grafikIDs, neue;
    // The slot receives the Vorgang ID before the project ID, but this call takes the project ID
    // first. All four are strings, so the compiler would not notice a swap.
    CopyPlanungGrafiken(szene, storage, quelleProjID, quelleVorgangID, zielProjID, zielVorgangID, alte, neue);
    return NeueGrafikIDsInReihenfolge(grafikIDs, alte, neue);
  };
  SharedSlots().qvoPlanung = []() -> std::unique_ptr<IqvoPlanung> { return std::make_unique<TqvoPlanungImport>(); };
}

}  // namespace kelmoria
