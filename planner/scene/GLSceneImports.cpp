// Furniture into the plan: configurator parts lists, catalogue (ODB)
// graphics and 3DS models, each as one graphic on pool blocks.

#include "GLSceneImports.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <QUuid>

#include <cmath>
#include <istream>
#include <memory>
#include <sstream>

#include "BZip2Streams.h"
#include "BlockFileCXF.h"
#include "BlockFileConvert.h"
#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "ODBReader.h"
#include "PlannerGeometry.h"
#include "SceneDocuments.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;


// The count taken before the read marks off the blocks this read appends, so blocks that were
// already in the pool keep their versions. One trailing blank at most is cut: "2 " becomes "2",
// while "2 B" stays as it is.
TCXFLoad LoadPartsListCXFBlocks(std::istream& Stream, TGLBlockPool& Pool, const std::string& Dimension) {
  const int before = Pool.Count();
  const TCXFLoad result = LoadCXFBlocks(Stream, Pool, Dimension);
  for (int i = before; i < Pool.Count(); ++i)
    if (TGLBlock* b = Pool.Blocks(i); b && !b->Version.empty() && b->Version.back() == ' ') b->Version.pop_back();
  return result;
}

namespace {

// The block list as requests of the pool routines; the pool file is the
// one the list names first, whatever the other records say.
std::vector<TBauliste41_o> PoolRequests(const std::vector<TBauliste41>& Entries, const std::string& File) {
  std::vector<TBauliste41_o> out;
  out.reserve(Entries.size());
  // One request per entry in the same order, without skipping any: ImportPartsList matches the
  // answers to its entries by index.
  for (const auto& e : Entries) out.push_back({File, e.Name(), e.Version()});
  return out;
}

// Leaves by throwing in both cases. A reason that already contains the file name is passed on
// alone, otherwise the name is put in front, so the user reads it once.
[[noreturn]] void PoolFileFailed(const std::string& File, const std::exception& e) {
  const std::string why = e.what();
  if (why.find(File) != std::string::npos) throw Tqvo_exception(why);
  throw Tqvo_exception(WithArgs(_("Die Pooldatei %1 kann nicht gelesen werden: %2"), {File, why}));
}

}  // namespace

// Bytes is emptied first and stays empty on failure, so no half-decoded data gets out. Both letter
// cases are taken: "4a4B" gives the bytes 74 (4 * 16 + 10) and 75. An empty text succeeds with no
// bytes.
bool HexToBytes(const std::string& Text, std::string& Bytes) {
  Bytes.clear();
  if (Text.size() % 2) return false;
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes.reserve(Text.size() / 2);
  for (std::size_t i = 0; i < Text.size(); i += 2) {
    const int a = digit(Text[i]), b = digit(Text[i + 1]);
    if (a < 0 || b < 0) {
      Bytes.clear();
      return false;
    }
    Bytes.push_back(static_cast<char>(a * 16 + b));
  }
  return true;
}

namespace {

// The 2D settings an edited article keeps.
struct TKept2D {
  TColor Color = 0, LineColor = 0;
  int LineWidth = 1, Pattern = 0;
  std::string Texture;
  // Has to run before the import refills the graphic; FinishArticle hands the values back through
  // Give, and only for an edited article outside the block viewer.
  void Take(const TMyGLGraphic& G) {
    Color = G.Color2D(), LineColor = G.LineColor2D, LineWidth = G.LineWidth2D, Pattern = G.PatternIndex(), Texture = G.Texture2D();
  }
  void Give(TMyGLGraphic& G) const {
    G.SetColor2D(Color);
    G.LineColor2D = LineColor;
    G.LineWidth2D = LineWidth;
    G.SetPatternIndex(Pattern);
    G.SetTexture2D(Texture);
  }
};

// While the graphic is being refilled: its old state, put back should the
// import fail, and the blocks the pool had before.
class TImportGuard {
 public:
  // With an existing graphic the snapshot and the 2D settings are taken first, because the proxies
  // they describe are deleted right after. AutoFreeUnusedBlocks is off meanwhile: blocks that lose
  // their last proxy here have to stay, since ImportPartsList has already worked out the missing
  // blocks against this pool, and blocks_ counts them. Without an existing graphic a new one is
  // added to the scene at once.
  TImportGuard(TGLSceneManager& M, TMyGLGraphic* Existing) : m_(M), blocks_(M.BlockPool->Count()) {
    if (Existing) {
      snapshot_ = std::make_unique<TGLUndoObject>(Existing, nullptr, true);
      kept_.Take(*Existing);
      graphic_ = Existing;
      const bool autoFree = AutoFreeUnusedBlocks;
      AutoFreeUnusedBlocks = false;
      Existing->Proxys2D()->DeleteChildren();
      Existing->Proxys3D()->DeleteChildren();
      AutoFreeUnusedBlocks = autoFree;
    } else {
      graphic_ = M.Sceneqvo->AddGraphic(nullptr);
      isNew_ = true;
    }
  }
  // Runs the rollback on every exit that did not pass through Done or Discard, which includes each
  // exception thrown by the import. The graphic is put right before the pool is trimmed, so no
  // proxy of the failed import still shows a block that goes. Trimming works from the end: with 12
  // blocks before and 15 now, the last three are removed. This relies on new blocks being
  // appended.
  ~TImportGuard() {
    if (done_) return;
    const bool autoFree = AutoFreeUnusedBlocks;
    AutoFreeUnusedBlocks = false;
    if (isNew_) m_.Sceneqvo->Remove(graphic_);
    else if (snapshot_) snapshot_->Undo(2, 0, nullptr);
    while (m_.BlockPool->Count() > blocks_) m_.BlockPool->Remove(m_.BlockPool->Children(m_.BlockPool->Count() - 1));
    AutoFreeUnusedBlocks = autoFree;
  }
  TMyGLGraphic* Graphic() const { return graphic_; }
  bool IsNew() const { return isNew_; }
  const TKept2D& Kept() const { return kept_; }
  // Ends the rollback duty and gives the old state to the caller; the result is null for a new
  // graphic. Graphic, IsNew and Kept stay usable afterwards.
  std::unique_ptr<TGLUndoObject> Done() {
    done_ = true;
    return std::move(snapshot_);
  }
  // The new graphic goes after all (nothing was imported); no rollback.
  void Discard() {
    // Set before the removal, so the destructor does not try to remove the same graphic again.
    done_ = true;
    if (isNew_) m_.Sceneqvo->Remove(graphic_);
  }

 private:
  TGLSceneManager& m_;
  int blocks_;
  TMyGLGraphic* graphic_ = nullptr;
  bool isNew_ = false, done_ = false;
  TKept2D kept_;
  std::unique_ptr<TGLUndoObject> snapshot_;
};

// The floor's scale is its width and depth, so a floor of 50 by 40 gives (25, 20, 0). Without a
// floor, as in the block viewer, the origin is used.
TAffineVector PaperCentre(const TGLSceneManager& M) {
  return M.Floor ? TAffineVector{M.Floor->Scale()[0] / 2, M.Floor->Scale()[1] / 2, 0} : TAffineVector{0, 0, 0};
}

// The closing steps of both article imports.
void FinishArticle(TGLSceneManager& M, TImportGuard& Guard, bool AttachToMouse) {
  TMyGLGraphic* g = Guard.Graphic();
  const bool isNew = Guard.IsNew();
  // From here on nothing is rolled back: whatever the slots and callbacks below do, the imported
  // graphic stays.
  auto snapshot = Guard.Done();
  // The old state enters the history only inside an open transaction. Otherwise the snapshot is
  // dropped when this function returns.
  if (snapshot && M.Undo && M.Undo->InTransaction()) M.Undo->AddItem(2, 0, std::move(snapshot));
  g->SetPatternIndex(g->PatternIndex());
  if (!M.BlockViewer) {
    if (isNew) g->SetPosition(PaperCentre(M));
    else Guard.Kept().Give(*g);
    // An edited article, or one that is not to hang on the mouse, passes null, so no object counts
    // as freshly loaded.
    if (M.Slots.SetObjectLoaded) M.Slots.SetObjectLoaded(AttachToMouse && isNew ? g : nullptr);
    if (M.Slots.ClearSelection) M.Slots.ClearSelection();
    if (isNew && M.Undo && M.Undo->InTransaction()) M.Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(g));
  }
  if (M.OnObjectImported) M.OnObjectImported(M);
  if (!M.BlockViewer) {
    // Selecting comes after OnObjectImported and after the earlier selection was cleared, so the
    // listeners have already run when the article becomes the selection.
    if (M.Slots.SelectObject) M.Slots.SelectObject(g);
    if (AttachToMouse && isNew && M.Slots.SetAutoFangObject) M.Slots.SetAutoFangObject(g, {0, 0, 0});
  }
}

// A single-block document (bzip2, then XML of the type "Kelmoria gl_block").
void LoadSingleBlock(TGLBlock& Block, const std::string& Packed) {
  TMemoryStream source(Packed), plain;
  try {
    // The progress callback serves as a brake: it throws once the unpacked data passes the limit,
    // so a small packed block cannot fill the memory. The catch below reports this like any other
    // damage.
    BZDecompressStream(&source, &plain, [](TStream& Sender) {
      if (Sender.Position() > MaxExpandedDocumentBytes) throw std::runtime_error("too large");
    });
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Die Blockdaten des Artikels sind beschädigt."));
  }
  // Parsed where it stands: plain outlives doc.
  pugi::xml_document doc;
  auto& text = plain.DataString();
  if (!doc.load_buffer_inplace(text.data(), text.size())) throw Tqvo_exception(_("Die Blockdaten des Artikels sind beschädigt."));
  auto root = doc.child("XML");
  // A document of another type, or an object of another class, leaves the block untouched without
  // an error. If the block is still empty, ImportODBGraphics drops it later.
  if (std::string(root.attribute("type").value()) != "Kelmoria gl_block") return;
  auto object = root.child("object");
  if (std::string(object.attribute("type").value()) != Block.ClassName()) return;
  Block.LoadFromXML(object);
}

// Snap points alone are enough to keep a block, even if it has nothing to draw.
bool BlockIsEmpty(const TGLBlock& B) { return B.Count() == 0 && B.SnapPoints.empty(); }

// Takes the block out of every proxy below Holder; proxies left empty go
// and leave the layer records.
void DropBlock(TGLBaseSceneObject& Holder, const TGLBlock* Block, std::vector<TOFMLLayerRecord>& Layers) {
  // Goes backwards because Remove shifts the later indices, and into the children first, so that a
  // parent emptied by the recursion goes as well: a proxy without a block of its own whose only
  // child showed Block is left with a count of 0 and is removed too.
  for (int i = Holder.Count() - 1; i >= 0; --i) {
    auto* p = dynamic_cast<TGLMaterialProxyObject*>(Holder.Children(i));
    if (!p) continue;
    DropBlock(*p, Block, Layers);
    if (p->MasterObject == Block) p->SetMasterObject(nullptr);
    if (!p->MasterObject && p->Count() == 0) {
      // The records hold plain pointers to proxies. They must lose this one before Remove, as
      // ImportODBLayersBitmaps still works through the records afterwards.
      for (auto& r : Layers) r.Objects.erase(std::remove(r.Objects.begin(), r.Objects.end(), p), r.Objects.end());
      Holder.Remove(p);
    }
  }
}

// The same walk from the leaves up, but for proxies that have no block for whatever reason. It
// knows nothing of the layer records and so may only run once these are no longer needed.
void FreeEmptyProxies(TGLBaseSceneObject& Holder) {
  for (int i = Holder.Count() - 1; i >= 0; --i)
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Holder.Children(i))) {
      FreeEmptyProxies(*p);
      if (!p->MasterObject && p->Count() == 0) Holder.Remove(p);
    }
}

std::string NewGUID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString(); }

}  // namespace

// Returns the id of the graphic, or 0 when there is no block list or no parts. The versions of the
// parts are settled first, then the blocks the pool lacks are fetched, and only then is the
// graphic filled and given its materials. ExistingID names the article to refill; 0, or an id that
// is no TMyGLGraphic, makes a new one.
int TGLSceneManager::ImportPartsList(int Handle, IArtivonXGraphics* Control, bool AttachToMouse, const std::vector<std::uint8_t>& ArticleData,
                                     const std::vector<std::uint8_t>& BlockList, const std::vector<std::uint8_t>& Parts, int ExistingID) {
  if (BlockList.empty() || Parts.empty()) return 0;
  auto entries = VariantToBauliste(BlockList);
  auto parts = VariantToBauteile(Parts);
  if (!entries || !parts) throw Tqvo_exception(_("Die Stückliste des Konfigurators ist unvollständig."));
  // Without a configurator the list may name a block-pool file: its
  // versions are the ones the parts look for.
  const std::string poolFile = Control || entries->empty() ? std::string() : entries->front().PoolFile();
  if (!poolFile.empty()) {
    auto requests = PoolRequests(*entries, poolFile);
    try {
      ReadBlockPoolEntries(requests);
    } catch (const std::exception& e) {
      PoolFileFailed(poolFile, e);
    }
    // A request whose name is empty after the reading has no answer, and its entry keeps the
    // version it came with.
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (!requests[i].Name.empty()) (*entries)[i].SetShortString(297, 16, requests[i].Version);
  }
  // Parts take the version of the entry with their name. The loop does not stop at the first hit,
  // so with entries A/1 and A/2 a part A ends up with 2; a part without an entry keeps its own.
  for (auto& p : *parts)
    for (const auto& e : *entries)
      if (e.Name() == p.Name()) p.SetShortString(41, 16, e.Version());
  std::vector<TBauliste41> missing = *entries;
  FilterMissingBlocks(*BlockPool, missing);
  // Made only after the lists are decoded and the versions are read, so an error up to here leaves
  // the scene untouched. Any exception below brings the old state back.
  TImportGuard guard(*this, dynamic_cast<TMyGLGraphic*>(FindObjectByID(ExistingID)));
  std::unique_ptr<std::istringstream> stream;
  if (!missing.empty() && Control) {
    const auto data = Control->vqvox_ArticleFOScxfGraphic(Handle, BaulisteToVariant(missing));
    if (!data.empty()) stream = std::make_unique<std::istringstream>(std::string(data.begin(), data.end()));
  } else if (!missing.empty() && !poolFile.empty()) {
    TMemoryStream blocks;
    try {
      ReadBlockPoolFile(PoolRequests(missing, poolFile), blocks);
    } catch (const std::exception& e) {
      PoolFileFailed(poolFile, e);
    }
    stream = std::make_unique<std::istringstream>(blocks.DataString());
  }
  // The stream is null when the pool already has every block or the configurator sent no data; the
  // parts then have to be served from the pool alone.
  if (!LoadPartsListFromCXF(guard.Graphic(), BlockPool, *parts, stream.get(), "", PlannerSceneSlots().PartsListBlockLoader))
    throw Tqvo_exception(_("Die Blockdaten des Artikels konnten nicht gelesen werden."));
  if (!ArticleData.empty() && !ApplyGraphicLayers(guard.Graphic(), ArticleData, *MaterialManager, Control))
    throw Tqvo_exception(_("Die Materialien des Artikels sind unvollständig."));
  const int id = guard.Graphic()->ID();
  FinishArticle(*this, guard, AttachToMouse);
  return id;
}

// Reads the two catalogue lists into a graphic, asks the host for the contents of the blocks they
// name, fills those blocks and clears away what stayed empty. Either list may be an empty text.
// Returns 0 if a new article has nothing to show.
int TGLSceneManager::ImportODBGraphics(int Handle, IArtivonXGraphics* Control, bool AttachToMouse, const std::string& Graphics3D,
                                       const std::string& Graphics2D, int ExistingID) {
  pugi::xml_document doc2D, doc3D;
  if ((!Graphics2D.empty() && !doc2D.load_string(Graphics2D.c_str())) || (!Graphics3D.empty() && !doc3D.load_string(Graphics3D.c_str())))
    throw Tqvo_exception(_("Die Grafikdaten des Artikels sind kein lesbares XML."));
  TImportGuard guard(*this, dynamic_cast<TMyGLGraphic*>(FindObjectByID(ExistingID)));
  TMyGLGraphic* g = guard.Graphic();
  std::vector<TOFMLBLockRecord> blocks2D, blocks3D;
  std::vector<TOFMLLayerRecord> layers;
  try {
    ReadODB2DList(doc2D.first_child(), g, blocks2D);
    ReadODB3DList(doc3D.first_child(), g, blocks3D, layers);
  } catch (const EODBHoleError& e) {
    throw Tqvo_exception(e.what());
  }
  pugi::xml_document request;
  auto root = request.append_child("XML");
  root.append_attribute("type") = "Kelmoria ODB Graphics";
  root.append_attribute("version") = 1;
  // Each record becomes one element. The kind is written along because the same series and name
  // may stand in both lists, and the answer is matched on all three.
  for (const auto* list : {&blocks2D, &blocks3D})
    for (const auto& r : *list) {
      auto e = root.append_child("odbgsI");
      e.append_child("OSe").text() = r.Values[4].c_str();
      e.append_child("ONa").text() = r.Values[2].c_str();
      e.append_child("OFt").text() = list == &blocks2D ? "QVX2" : "QVX3";
    }
  std::ostringstream text;
  request.save(text, "", pugi::format_raw);
  // Starts out as the request itself. With neither a control nor a callback it is read back as its
  // own answer, which carries no block data, so the blocks stay as the list readers left them.
  std::string answerText = text.str();
  if (Control) Control->vqvox_ArticleOCDGraphicXML(Handle, answerText);
  else if (OnOMFLBlocksNeeded) answerText = OnOMFLBlocksNeeded(answerText);
  pugi::xml_document answer;
  if (!answer.load_string(answerText.c_str())) throw Tqvo_exception(_("Die Antwort des Konfigurators ist kein lesbares XML."));
  for (auto e : answer.child("XML").children("odbgsI")) {
    const std::string series = e.child("OSe").text().get(), name = e.child("ONa").text().get(), kind = e.child("OFt").text().get();
    for (const auto* list : {&blocks2D, &blocks3D}) {
      if (kind != (list == &blocks2D ? "QVX2" : "QVX3")) continue;
      // There is no stop at the first match: one answer can fill several records that share series
      // and name but stand for different blocks.
      for (const auto& r : *list) {
        if (r.Values[4] != series || r.Values[2] != name) continue;
        TGLBlock* b = BlockPool->FindBlock(r.Values[0], r.Values[1]);
        if (!b) continue;
        std::string packed;
        if (auto ogb = e.child("OGB"); ogb && !HexToBytes(ogb.text().get(), packed))
          throw Tqvo_exception(_("Die Blockdaten des Artikels sind beschädigt."));
        if (!packed.empty()) LoadSingleBlock(*b, packed);
        // Set again after loading, whatever version the document brought, because the clean-up
        // below looks the block up by the record's values.
        b->Version = r.Values[1];
      }
    }
  }
  // Blocks the host did not fill go, with the proxies that showed them.
  const bool autoFree = AutoFreeUnusedBlocks;
  // Off while the loop runs, so that taking the block from its last proxy cannot free it before
  // IsUsed is read. The loop itself decides what is removed, and a block still in use elsewhere
  // stays.
  AutoFreeUnusedBlocks = false;
  for (const auto* list : {&blocks2D, &blocks3D})
    for (const auto& r : *list)
      if (TGLBlock* b = BlockPool->FindBlock(r.Values[0], r.Values[1]); b && BlockIsEmpty(*b)) {
        DropBlock(list == &blocks2D ? *g->Proxys2D() : *g->Proxys3D(), b, layers);
        if (b->IsUsed <= 0) BlockPool->Remove(b);
      }
  AutoFreeUnusedBlocks = autoFree;
  if (!layers.empty() && Control) MaterialManager->ImportODBLayersBitmaps(Handle, Control, layers);
  // Comes after the layer bitmaps, since the records used there may still point to proxies that go
  // here.
  FreeEmptyProxies(*g->Proxys2D());
  FreeEmptyProxies(*g->Proxys3D());
  if (g->Proxys2D()->Count() + g->Proxys3D()->Count() == 0 && ExistingID == 0) {
    if (!BlockViewer && Slots.ClearSelection) Slots.ClearSelection();
    guard.Discard();
    return 0;
  }
  const int id = g->ID();
  FinishArticle(*this, guard, AttachToMouse);
  return id;
}

// Gives null when the user cancels, or when a new graphic would get no mesh; Cancelled tells the
// two apart. The whole file is checked before the scene is touched. A graphic passed in gets the
// meshes added and keeps its place, a new one is centred on the floor.
TMyGLGraphic* TGLSceneManager::Import3DS(const std::string& FileName, TMyGLGraphic* Graphic, bool* Cancelled) {
  std::unique_ptr<Lib3dsFile, void (*)(Lib3dsFile*)> file(lib3ds_file_load(FileName.c_str()), lib3ds_file_free);
  if (!file) throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" ist kein lesbares 3DS-Modell."));
  // Every face must name points the mesh has.
  bool any = false;
  TAffineVector lo{0, 0, 0}, hi{0, 0, 0};
  for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
    for (Lib3dsDword f = 0; f < mesh->faces; ++f)
      for (auto i : mesh->faceL[f].points)
        if (i >= mesh->points) throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" ist kein lesbares 3DS-Modell."));
    for (Lib3dsDword i = 0; i < mesh->points; ++i)
      for (int k = 0; k < 3; ++k) {
        const float v = mesh->pointL[i].pos[k];
        if (!std::isfinite(v)) throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" ist kein lesbares 3DS-Modell."));
        // The first point sets both corners, so the zeros they start with never count. The flag is
        // raised only after its third coordinate: (5, -2, 1) followed by (3, 4, 0) gives lo (3,
        // -2, 0) and hi (5, 4, 1).
        lo[k] = any ? std::min(lo[k], v) : v;
        hi[k] = any ? std::max(hi[k], v) : v;
        if (k == 2) any = true;
      }
  }
  const TAffineVector size{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  const float floorW = Floor ? Floor->Scale()[0] : PaperWidth, floorD = Floor ? Floor->Scale()[1] : PaperHeight;
  // The longer of width and depth is fitted to the floor; height plays no part. A model of 4 by 2
  // on a floor 50 wide gets 12.5. A model without extent in both directions gets 1 instead of a
  // division by zero.
  float scale = size[0] > size[1] ? (size[0] > 0 ? floorW / size[0] : 1) : (size[1] > 0 ? floorD / size[1] : 1);
  if (Cancelled) *Cancelled = false;
  if (const auto& ask = PlannerSceneSlots().ObjectImportOptions; ask && !ask(scale, size)) {
    if (Cancelled) *Cancelled = true;
    return nullptr;
  }
  // Also catches a quotient that overflowed because the model is extremely small.
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const bool isNew = !Graphic;
  TMyGLGraphic* g = Graphic ? Graphic : Sceneqvo->AddGraphic(nullptr);
  std::vector<Lib3dsMesh*> meshes;
  for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) meshes.push_back(mesh);
  for (auto it = meshes.rbegin(); it != meshes.rend(); ++it) {
    Lib3dsMesh* src = *it;
    auto ff = std::make_unique<TGLFreeForm>();
    TMeshObject& mesh = *ff->AddMeshObject();
    mesh.Mode = TMeshObjectMode::momFaceGroups;
    auto& group = *mesh.AddFaceGroup();
    for (Lib3dsDword i = 0; i < src->points; ++i)
      mesh.Vertices.push_back({src->pointL[i].pos[0] * scale, src->pointL[i].pos[1] * scale, src->pointL[i].pos[2] * scale});
    mesh.Normals.assign(mesh.Vertices.size(), {0, 0, 1});
    for (Lib3dsDword f = 0; f < src->faces; ++f)
      for (auto i : src->faceL[f].points) {
        group.VertexIndices.push_back(i);
        group.NormalIndices.push_back(i);
        group.TexCoordIndices.push_back(0);
      }
    ReverseFaceWinding(mesh);
    // The tolerance applies to scaled coordinates, as the vertices were multiplied by the scale
    // above.
    WeldMeshVertices(mesh, 0.00001f);
    MergeFaceGroups(mesh);
    // The normals are built twice: the box mapping works on those of the pass with 180, and the
    // pass with 25 then sets the ones the mesh keeps.
    BuildSmoothNormals(mesh, 180);
    BoxMapTexCoords(mesh);
    BuildSmoothNormals(mesh, 25);
    ff->UseMeshMaterials = false;
    // Checked before a block is made, so a mesh without faces leaves neither a block nor a proxy
    // behind.
    if (mesh.FaceGroups.empty() || mesh.FaceGroups.front()->VertexIndices.empty()) continue;
    // A fresh name for each mesh, so importing the same file again cannot meet blocks of an
    // earlier import.
    TGLBlock* block = BlockPool->AddBlock("3DS_" + NewGUID(), "1");
    auto* form = static_cast<TGLFreeForm*>(block->AddChild(std::move(ff)));
    // Must come before the outline is set up, which copies the position and scale of the form.
    CenterBlockMeshes(*block);
    auto* outline = block->AddNewChild<TGLLinesEx>();
    outline->SetPosition(form->Position());
    outline->SetScale(form->Scale());
    outline->NodesAspect = TLineNodesAspect::lnaInvisible;
    outline->LineWidth = 2;
    outline->SplineMode = TLineSplineMode::lsmSegments;
    outline->LineColor = {0, 0, 0, 1};
    ExtractFeatureEdges(*outline, *form);
    auto* p = g->AddProxy3D();
    p->SetMasterObject(block);
    TGLMaterial m = p->Material;
    m.MaterialLibrary = &MaterialManager->MaterialLibrary;
    for (auto* f : {&m.FrontProperties, &m.BackProperties}) f->Specular = {1, 1, 1, 1}, f->Shininess = 40;
    // The material of the first face colours the whole mesh. If the file does not know that name,
    // the diffuse colour stays as it was.
    if (src->faces > 0)
      if (Lib3dsMaterial* mat = lib3ds_file_material_by_name(file.get(), src->faceL[0].material))
        for (auto* f : {&m.FrontProperties, &m.BackProperties}) f->Diffuse = {mat->diffuse[0], mat->diffuse[1], mat->diffuse[2], 1};
    p->SetMaterial(m);
  }
  if (isNew) {
    if (g->Proxys3D()->Count() == 0) {
      Sceneqvo->Remove(g);
      return nullptr;
    }
    TAffineVector c = PaperCentre(*this), mn, mx;
    g->ContainerBounds(mn, mx);
    // Lifts the model onto the floor: with its lowest point at -0.4 it is placed at a height of
    // 0.4.
    c[2] = -mn[2];
    g->SetPosition(c);
  }
  return g;
}

}  // namespace kelmoria
