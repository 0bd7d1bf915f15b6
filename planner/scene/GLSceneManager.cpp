/*
 * Builds and owns the scene of the planner, keeps the ids of its objects, and reads and writes
 * whole scenes and pasted parts as XML or in the legacy text form. A whole document is read into a
 * second manager, and TakeOver moves the result here only once that has worked. A pasted part is
 * tried on a scratch manager, then read into this one, where a failure removes the added objects
 * and blocks. The block pool stands outside the drawn tree and has to outlive the proxies that
 * show its blocks. The undo history points at scene objects, so it is emptied before they are
 * deleted. A block viewer has no floor, rooms, dimensions or canvas, and the methods test for
 * that.
 */
#include "GLSceneManager.h"

#include <algorithm>
#include <typeinfo>

#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "LegacyBlockReader.h"
#include "Translation.h"

namespace kelmoria {

// One set of hooks for the whole program, made at the first call. The imports test a hook before
// calling it, as it may be unset.
TPlannerSceneSlots& PlannerSceneSlots() {
  static TPlannerSceneSlots s;
  return s;
}

namespace {
template <class T>
T* AddNamed(TGLBaseSceneObject& parent, const char* name, std::unique_ptr<T> obj) {
  obj->Name = name;
  return static_cast<T*>(parent.AddChild(std::move(obj)));
}
}  // namespace

// The order matters: the layer manager exists before the lights that are given it, and the cameras
// exist before the light on the home camera and before SetViewer. In a block viewer Sky, Floor,
// FloorLines, RoomManager, Dimensions, GraphicsText and Canvas are not created.
TGLSceneManager::TGLSceneManager(bool BlockViewer, TGLBlockPool* Pool, TGLSceneViewer* Viewer) : BlockViewer(BlockViewer) {
  RegisterPrimitiveClasses();
  RegisterPlacedClasses();
  auto& root = Objects();
  RotationCaption = _("Rotation");
  ScaleCaption = _("Skalierung");
  MoveCaption = _("Verschiebung");
  // Without sorting, the children are drawn in the order they are added below. The layers that
  // clear the depth buffer therefore come last.
  ObjectsSorting = TGLObjectsSorting::osNone;

  if (!BlockViewer) {
    Sky = AddNamed(root, "Sky", std::make_unique<TGLEarthSkyDome>());
    Sky->SetPitchAngle(90);
    Sky->Turbidity = 80;
    Sky->SunElevation = 35;
    Sky->HazeColor = {0.95f, 1, 1, 1};
    Sky->DeepColor = {166 / 255.0f, 202 / 255.0f, 240 / 255.0f, 1};
  }
  LayerManager = std::make_unique<TGLLayerManager>();

  MaterialManager = AddNamed(root, "MaterialManager", std::make_unique<TGLMaterialManager>());
  LightManager = AddNamed(root, "LightManager", std::make_unique<TGLLightManager>(this));
  LightManager->CubeSize = 0.001f;
  CameraManager = AddNamed(root, "CameraManager", std::make_unique<TGLCameraManager>(this));
  CameraManager->CubeSize = 0.001f;
  CameraManager->AddCamera(StandardCameraName);
  CameraManager->ResetCamera(StandardCameraName);
  CameraManager->AddCamera(Std2DCameraName);
  CameraManager->SetupCamera(Std2DCameraName);

  // Lights follow the layers from the next frame on.
  LayerManager->OnVisibleLayersChanged = [this] {
    // Lights are looked for below the light manager and below each camera, since the home camera
    // carries a light of its own.
    const auto update = [](TGLBaseSceneObject& holder) {
      for (int i = 0; i < holder.Count(); ++i)
        if (auto* l = dynamic_cast<TGLLight*>(holder.Children(i))) l->UpdateShining();
    };
    update(*LightManager);
    for (int i = 0; i < CameraManager->Count(); ++i) update(*CameraManager->Children(i));
    NotifyChange();
  };

  Grid = static_cast<TGLGrid*>(root.AddChild(std::make_unique<TGLGrid>()));
  Grid->LineColor = {0.9f, 0.9f, 0.9f, 1};
  Grid->XSamplingScale.Max = PaperWidth * 50;
  Grid->YSamplingScale.Max = PaperHeight * 50;
  // Slightly below zero but above the floor at -0.01, so that grid, floor and plan do not fight
  // for the same depth.
  Grid->SetPosition(Grid->Position()[0], -0.001f, Grid->Position()[2]);
  if (BlockViewer) {
    Grid->Visible = true;
    Grid->ShowAxes = true;
    Grid->XSamplingScale.Min = Grid->YSamplingScale.Min = -2;
    Grid->XSamplingScale.Max = Grid->YSamplingScale.Max = 2;
  }

  if (!BlockViewer) {
    Floor = AddNamed(root, "Floor", std::make_unique<TGLPlane>());
    Floor->SetScale({PaperWidth * 50, PaperHeight * 50, 1});
    Floor->SetPitchAngle(90);
    // The plane lies around its own centre, so half its size is added to bring one corner to the
    // origin. The depth is negative because, after the tilt by 90 degrees, plan y runs towards
    // negative z.
    Floor->SetPosition(Floor->Scale()[0] / 2, -0.01f, -Floor->Scale()[1] / 2);
    Floor->Material.Texture.Disabled = false;
    Floor->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
    Floor->XTiles = Floor->YTiles = 15;
    FloorLines = AddNamed(root, "FloorLines", std::make_unique<TGLLines>());
    FloorLines->SetPitchAngle(90);
    BuildFloorLines();
  }

  if (Pool) {
    // A pool passed in is only borrowed. OwnsBlockPool decides whether ClearScene empties it and
    // whether the destructor deletes it.
    BlockPool = Pool;
    OwnsBlockPool = false;
  } else {
    // Not part of the drawn tree: blocks are seen through proxies only.
    BlockPool = new TGLBlockPool;
    BlockPool->Name = "BlockPool";
  }

  Sceneqvo = AddNamed(root, "Sceneqvo", std::make_unique<TGLqvoScene>(this));
  // The plan shows the fills and the floor in their own colours: a head
  // light on an orthogonal plan camera stands at no meaningful height.
  Unlit = [this] { return Sceneqvo->Render2D; };
  if (!BlockViewer) RoomManager = AddNamed(root, "RoomManager", std::make_unique<TGLRoomManager>());
  if (RoomManager) RoomManager->SceneManager = this;

  // The light that moves with the home camera.
  TGLCamera* home = CameraManager->FindCamera(StandardCameraName);
  auto* light = home->AddNewChild<TGLLight>(LayerManager.get());
  if (BlockViewer) {
    auto* second = home->AddNewChild<TGLLight>(LayerManager.get());
    for (TGLLight* l : {light, second}) {
      l->Diffuse = {0.9f, 0.9f, 0.9f, 1};
      l->Specular = {0.5f, 0.5f, 0.5f, 1};
    }
  }

  // The holders of plan objects share the same tilt, which lays the plan flat and turns its z into
  // height. One left out would show its contents upright beside the rest.
  Sceneqvo->SetPitchAngle(90);
  LightManager->SetPitchAngle(90);
  Grid->SetPitchAngle(90);
  if (RoomManager) RoomManager->SetPitchAngle(90);

  if (!BlockViewer) {
    RotAngle = 10;
    Dimensions = AddNamed(root, "Dimensions", std::make_unique<TGLDimensionLayer>(this));
    // Clearing the depth first makes the dimensions and the layers after them appear in front of
    // the scene; SnapMarkers does so once more to lie above these as well.
    Dimensions->OnRender = [](TGLRenderContext& rc) { rc.ClearDepthBuffer(); };
    GraphicsText = AddNamed(root, "GraphicsText", std::make_unique<TGLLabelLayer>(this));
    Canvas = AddNamed(root, "Canvas", std::make_unique<TGLMyCanvas>());
  }
  SnapMarkers = AddNamed(root, "SnapMarkers", std::make_unique<TGLDirectOpenGL>());
  SnapMarkers->OnRender = [](TGLRenderContext& rc) { rc.ClearDepthBuffer(); };

  SetViewer(Viewer);
}

TGLSceneManager::~TGLSceneManager() {
  // The history's steps hold objects of this scene (deleted ones even
  // own theirs): they go with it. The list goes first: placed objects need
  // not give their ids back one by one.
  if (Undo) Undo->Clear();
  Undo = nullptr;
  IDList.clear();
  const bool autoFree = AutoFreeUnusedBlocks;
  AutoFreeUnusedBlocks = false;
  Sceneqvo->ClearObjects();
  // The viewer's camera belongs to the tree deleted in the next step, so it is taken away first.
  if (viewer_) viewer_->SetCamera(nullptr);
  Objects().DeleteChildren();
  AutoFreeUnusedBlocks = autoFree;
  // Goes last, because the proxies deleted above show its blocks.
  if (OwnsBlockPool) delete BlockPool;
}

// Null detaches the current viewer, and the same viewer again changes nothing. A new one gets the
// buffer settings and the home camera, and outside the block viewer also mode 0.
void TGLSceneManager::SetViewer(TGLSceneViewer* Viewer) {
  if (!Viewer) {
    if (viewer_) viewer_->SetCamera(nullptr);
    viewer_ = nullptr;
    return;
  }
  if (Viewer == viewer_) return;
  viewer_ = Viewer;
  viewer_->Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer_->Buffer.FogEnable = false;
  viewer_->Buffer.ContextOptions = roDoubleBuffer | roStencilBuffer | roRenderToWindow;
  viewer_->SetCamera(CameraManager->FindCamera(StandardCameraName));
  if (!BlockViewer) SetInteractorMode(0);
}

void TGLSceneManager::SetInteractorMode(std::uint8_t Mode) {
  if (!viewer_) return;
  // Remembered only while there is a viewer; without one the call has no effect at all.
  interactorMode_ = Mode;
  if (OnInteractorMode) OnInteractorMode(*viewer_, Mode);
}

// Leaves an empty scene, in the plan view if this is no block viewer. The ids go first, so that
// deleted objects find nothing to give back one by one, and the history goes before the objects
// its steps point at. A borrowed pool keeps its blocks.
void TGLSceneManager::ClearScene() {
  IDList.clear();
  SnapMarkers->DeleteChildren();
  if (Undo) Undo->Clear();
  AutoFreeUnusedBlocks = false;
  Sceneqvo->ClearObjects();
  AutoFreeUnusedBlocks = true;
  IDList.clear();  // in case a destroyed object gave back an id
  if (RoomManager) RoomManager->ClearFloors();
  if (OwnsBlockPool) BlockPool->Clear();
  MaterialManager->Clear();
  if (BlockViewer) return;
  CameraManager->ClearCameras();
  CameraManager->ResetCamera(StandardCameraName);
  CameraManager->SetupCamera(Std2DCameraName);
  Floor->Material.LibMaterialName.clear();
  SetInteractorMode(1);
  Sceneqvo->Render2D = true;
  if (RoomManager) RoomManager->WallsIn2D = true;
  CameraManager->ActivateCamera(Std2DCameraName);
  LightManager->Clear();
  Dimensions->DeleteChildren();
}

// Keeps IDList sorted and returns the place of the new entry, or -1 if a unique id is taken. With
// {1, 2, 4}, id 3 goes to index 2. Id 2 without Unique is put behind the first 2, also at index 2,
// and gives {1, 2, 2, 4}.
int TGLSceneManager::RegisterID(int ID, bool Unique) {
  // Index of an equal element, else of the largest smaller one (-1).
  auto it = std::lower_bound(IDList.begin(), IDList.end(), ID);
  const bool found = it != IDList.end() && *it == ID;
  if (found && Unique) return -1;
  const auto index = found ? (it - IDList.begin()) + 1 : it - IDList.begin();
  IDList.insert(IDList.begin() + index, ID);
  // The entries from here on have moved, so the next search for a gap must not start behind this
  // place.
  gapScanFrom_ = std::min(gapScanFrom_, static_cast<std::size_t>(index));
  return static_cast<int>(index);
}

// An unknown id is ignored, and of several equal ones a single copy goes. The hint moves back to
// the hole, so GetFreeID finds it.
void TGLSceneManager::ReleaseID(int ID) {
  auto it = std::lower_bound(IDList.begin(), IDList.end(), ID);
  if (it == IDList.end() || *it != ID) return;
  gapScanFrom_ = std::min(gapScanFrom_, static_cast<std::size_t>(it - IDList.begin()));
  IDList.erase(it);
}

// Finds the lowest free id and registers it. In a list without gaps the entry at index i is i + 1,
// so the first larger one marks a hole: in {1, 2, 4} index 2 holds 4 instead of 3, and 3 is given
// out. {1, 2, 3} has no hole and gives 4, an empty list gives 1.
int TGLSceneManager::GetFreeID() {
  // Entries before gapScanFrom_ are unchanged since the last scan found no
  // gap among them, so the scan goes on from there.
  if (gapScanFrom_ > IDList.size()) gapScanFrom_ = IDList.size();
  // The list may have been set from outside: the hint holds only while
  // the entry before it is still its own index + 1.
  if (gapScanFrom_ > 0 && IDList[gapScanFrom_ - 1] != static_cast<int>(gapScanFrom_)) gapScanFrom_ = 0;
  int id = IDList.empty() ? 1 : IDList.back() + 1;
  std::size_t i = gapScanFrom_;
  for (; i < IDList.size(); ++i)
    if (IDList[i] > static_cast<int>(i) + 1) {
      id = static_cast<int>(i) + 1;
      break;
    }
  gapScanFrom_ = i;
  // In a sorted list the candidate cannot be taken: the entries before i are at most i, and those
  // from i on are above i + 1. The second attempt matters only for a list that is out of order.
  if (RegisterID(id, true) < 0) {
    id = IDList.back() + 1;
    RegisterID(id, true);
  }
  return id;
}

// Gives an object the lowest free id in place of its old one. In {1, 2, 3} id 2 is kept; in {1, 3}
// id 3 is released and becomes 2. In {1, 2, 2} one copy of 2 is released and the result is 3,
// which is how a doubled id is resolved. An id of 0 or less simply gets a new one.
int TGLSceneManager::RenewID(int ID) {
  if (ID > 0) {
    // When every id below it is taken, the id itself is the lowest free one
    // once released: keep it instead of moving the rest of the list twice.
    auto it = std::lower_bound(IDList.begin(), IDList.end(), ID);
    if (it != IDList.end() && *it == ID && it - IDList.begin() == ID - 1 && (it + 1 == IDList.end() || it[1] != ID))
      return ID;
    ReleaseID(ID);
  }
  return GetFreeID();
}

// 0 stands for no object. Graphics are searched before room elements, so a graphic wins if both
// should carry the id.
TGLBaseSceneObject* TGLSceneManager::FindObjectByID(int ID) const {
  if (ID == 0) return nullptr;
  if (auto* c = Sceneqvo->FindByID(ID)) return c;
  return RoomManager ? RoomManager->FindElementByID(ID) : nullptr;
}

int TGLSceneManager::CountObjects() const { return Sceneqvo->CountObjects() + (RoomManager ? RoomManager->CountElements() : 0); }

// Swaps the paper sides if they contradict PrintLandscape, then sizes grid and floor to paper
// times Scale. For portrait, 0.297 by 0.21 is turned to 0.21 by 0.297, and Scale 50 makes the
// floor 10.5 by 14.85. The floor keeps its height, and its centre moves so that the corner stays
// at the origin.
void TGLSceneManager::UpdatePaperFormat(int Scale) {
  if ((!PrintLandscape && PaperWidth > PaperHeight) || (PrintLandscape && PaperWidth < PaperHeight))
    std::swap(PaperWidth, PaperHeight);
  const float w = static_cast<float>(Scale) * PaperWidth, h = static_cast<float>(Scale) * PaperHeight;
  Grid->XSamplingScale.Max = w;
  Grid->YSamplingScale.Max = h;
  if (!Floor) return;
  Floor->SetScale({w, h, 1});
  Floor->SetPosition(w / 2, Floor->Position()[1], -h / 2);
  BuildFloorLines();
}

// Takes its size from the floor, so it has to run again after each change of the floor's scale.
// The fifth node repeats the first to close the rectangle.
void TGLSceneManager::BuildFloorLines() {
  if (!FloorLines || !Floor) return;
  const float x = Floor->Scale()[0], y = Floor->Scale()[1];
  FloorLines->Nodes.clear();
  FloorLines->NodesAspect = TLineNodesAspect::lnaInvisible;
  FloorLines->LineWidth = 1;
  FloorLines->SplineMode = TLineSplineMode::lsmLines;
  FloorLines->LineColor = {0.5f, 0.5f, 0.5f, 1};
  for (auto [px, py] : {std::pair{0.0f, 0.0f}, {x, 0.0f}, {x, y}, {0.0f, y}, {0.0f, 0.0f}}) FloorLines->AddNode(px, py, -0.01f);
}

namespace {
// ObjectDefaults is shared by all managers, so a call on one of them changes the defaults
// everywhere; grid step, ruler and key distance belong to this manager alone. The Inch flag is set
// together with the numbers, as these differ in unit between the two systems.
void SetDefaults(TGLSceneManager& m, bool inch) {
  m.KeyMoveDistance = inch ? 0.000254f : 0.001f;
  const float step = inch ? 0.127f : 0.1f;
  m.Grid->XSamplingScale.Step = m.Grid->YSamplingScale.Step = m.Grid->ZSamplingScale.Step = step;
  m.RulerUnitCode = inch ? 4 : 3;
  auto& d = ObjectDefaults;
  d.Inch = inch;
  d.PrimitiveHeight = inch ? 4000 : 1000;
  d.TextHeight = inch ? 8 : 200;
  d.WallHeight = inch ? 10800 : 2600;
  d.WallSnapRadius = inch ? 800 : 200;
  d.WindowWidth = inch ? 3600 : 1100;
  d.WindowHeight = inch ? 6000 : 1200;
  d.WindowParapet = inch ? 4500 : 750;
  d.DoorWidth = inch ? 3600 : 1000;
  d.DoorHeight = inch ? 8400 : 2100;
  d.DoorParapet = 0;
  d.DimensionDistance = inch ? 2000 : 500;
  if (m.Canvas) m.Canvas->Hoehe = d.Metres(d.PrimitiveHeight);
}
}  // namespace

void TGLSceneManager::SetMetricDefaults() { SetDefaults(*this, false); }
void TGLSceneManager::SetInchDefaults() { SetDefaults(*this, true); }

// Needed when an object is exchanged for another one: the steps of the history keep plain
// pointers, and an undo would otherwise reach for the old object. Steps with another kind of
// receiver are left alone.
void TGLSceneManager::ReplaceUndoTarget(TGLBaseSceneObject* Old, TGLBaseSceneObject* New) {
  if (!Undo) return;
  for (auto& t : Undo->Transactions)
    for (auto& item : t->Items)
      if (auto* r = dynamic_cast<TGLUndoObject*>(item->Receiver); r && r->Object == Old) r->Object = New;
}

// ---- documents

void TGLSceneManager::Progress(const char* Text, int Position) {
  // The text is kept even without a progress bar, because LoadBlockXML shows it once more at 100.
  lastProgressText_ = *Text ? _(Text) : std::string();
  if (ProgressBar) ProgressBar->Show(lastProgressText_, Position);
}

void TGLSceneManager::HideProgress() {
  if (!ProgressBar) return;
  ProgressBar->Show("", 0);
  ProgressBar->Hide();
}

// The positions share 100 among seven steps, for instance 3 * 100 / 7, rounded to 43. The
// dimensions element is written even when there is no dimension layer, then without contents.
void TGLSceneManager::SaveToXML(TXMLOut Root, bool SaveTextures) {
  Progress("Speichere Ebenen", 0);
  Root.Tree([&](pugi::xml_node n) { LayerManager->SaveToXML(n); });
  Progress("Speichere Lichtquellen", 14);
  Root.Tree([&](pugi::xml_node n) { LightManager->SaveToXML(n); });
  Progress("Speichere Kameras", 28);
  Root.Tree([&](pugi::xml_node n) { CameraManager->SaveToXML(n); });
  Progress("Speichere Materialien", 43);
  Root.Tree([&](pugi::xml_node n) { MaterialManager->SaveToXML(n, SaveTextures); });
  Progress("Speichere BlockPool", 57);
  Root.Tree([&](pugi::xml_node n) { BlockPool->SaveToXML(n); });
  Progress("Speichere Szene", 71);
  Sceneqvo->SaveToXML(Root);
  Progress("Speichere Raum", 86);
  if (RoomManager) Root.Tree([&](pugi::xml_node n) { RoomManager->SaveToXML(n, false); });
  auto dims = Root.append_child("dimensions");
  if (Dimensions)
    dims.Tree([&](pugi::xml_node n) {
      for (int i = 0; i < Dimensions->Count(); ++i)
        if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->SaveToXML(n);
    });
  HideProgress();
}

void TGLSceneManager::ReadSceneSections(pugi::xml_node Root) {
  struct Step {
    const char* section;
    const char* text;
    int position;
    const char* error;
    std::function<void(pugi::xml_node)> read;
  };
  // The order of this table counts, not that of the document: layers and materials come before
  // what uses them, and blocks before the scene whose proxies show them.
  const Step steps[] = {
      {"layermanager", "Lade Ebenen", 0, "Fehler beim Laden der Ebenen", [&](auto n) { LayerManager->LoadFromXML(n); }},
      {"materialmanager", "Lade Materialien", 14, "Fehler beim Laden der Materialien",
       [&](auto n) { MaterialManager->LoadFromXML(n); }},
      {"lightmanager", "Lade Lichtquellen", 28, "Fehler beim Laden der Lichtquellen", [&](auto n) { LightManager->LoadFromXML(n); }},
      {"cameramanager", "Lade Kameras", 43, "Fehler beim Laden der Kameras", [&](auto n) { CameraManager->LoadFromXML(n); }},
      {"blockpool", "Lade BlockPool", 57, "Fehler beim Laden des BlockPools", [&](auto n) { BlockPool->LoadFromXML(n); }},
      {"sceneqvo", "Lade Szene", 71, "Fehler beim Laden der qvo Scene", [&](auto n) { Sceneqvo->LoadFromXML(n); }},
      {"roommanager", "Lade Raum", 86, "Fehler beim Laden des Raums",
       [&](auto n) {
         if (RoomManager) RoomManager->LoadFromXML(n, false);
       }},
      {"dimensions", nullptr, 0, "Fehler beim Laden der Bemaßungen",
       [&](auto n) {
         if (!Dimensions) return;
         for (auto o : n.children("object")) {
           if (std::string(o.attribute("type").value()) != "TGLDimension") continue;
           auto* d = static_cast<TGLDimension*>(Dimensions->AddChild(CreateDimension(*this)));
           d->Name = o.attribute("name").value();
           d->LoadFromXML(o);
         }
       }},
  };
  // A missing section is skipped without an error. Any exception is replaced by the message of its
  // section, so the cause itself does not reach the caller.
  for (const auto& s : steps) {
    auto node = Root.child(s.section);
    if (!node) continue;
    if (s.text) Progress(s.text, s.position);
    try {
      s.read(node);
    } catch (const std::exception&) {
      throw Tqvo_exception(_(s.error));
    }
  }
  // Only now, with graphics and rooms read, can the dimensions look up the objects they refer to.
  if (Dimensions)
    for (int i = 0; i < Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->ResolveObjectsInScene();
}

void TGLSceneManager::LoadFromXML(pugi::xml_node Root) {
  TUnknownTypeScope unknownTypes;
  // Has its own pool, no viewer and the same kind of scene as this one. It borrows the progress
  // bar so that the reading stays visible.
  auto loaded = std::make_unique<TGLSceneManager>(BlockViewer, nullptr, nullptr);
  loaded->ProgressBar = ProgressBar;
  loaded->ReadSceneSections(Root);  // on failure nothing here has changed
  ClearScene();
  TakeOver(*loaded);
  if (ProgressBar) ProgressBar->Show(lastProgressText_, 100);
  HideProgress();
}

bool TGLSceneManager::LoadLegacyScene(const std::string& FileName) {
  TLegacyLines lines;
  try {
    // False and an exception mean different things: the first goes back to the caller silently,
    // the second becomes a message about a damaged file.
    if (!LoadCompressedTextFile(lines, FileName)) return false;
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" ist beschädigt oder unvollständig."));
  }
  return ReadLegacyLines(lines);
}

bool TGLSceneManager::LoadLegacyScene(TStream& Stream) {
  TLegacyLines lines;
  try {
    if (!LoadCompressedTextStream(Stream, lines)) return false;
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Die Szene ist beschädigt oder unvollständig."));
  }
  return ReadLegacyLines(lines);
}

// False means the first line is not the expected one, which is reported through the hook. A
// section that fails throws instead. In both cases this scene is still as it was, since the
// reading is done in a second manager.
bool TGLSceneManager::ReadLegacyLines(const TLegacyLines& Lines) {
  if (Lines.empty() || Lines.front() != "Kelmoria d") {
    if (PlannerFormatsSlots().LegacyFileMessage) PlannerFormatsSlots().LegacyFileMessage(TLegacyMessageKind::Information, _("Keine gültige Dateiversion"));
    return false;
  }
  TUnknownTypeScope unknownTypes;
  auto loaded = std::make_unique<TGLSceneManager>(BlockViewer, nullptr, nullptr);
  int skipped = 0;
  struct Step {
    const char* error;
    std::function<bool()> read;
  };
  const Step steps[] = {
      {"Fehler beim Laden der Ebenen", [&] { return loaded->LayerManager->LoadLegacy(Lines); }},
      {"Fehler beim Laden der Materialien", [&] { return loaded->MaterialManager->LoadLegacyColorTable(Lines); }},
      {"Fehler beim Laden der Lichtquellen",
       [&] {
         const bool ok = loaded->LightManager->LoadLegacy(Lines);
         loaded->LightManager->BalanceIntensity();
         return ok;
       }},
      {"Fehler beim Laden der Kameras", [&] { return loaded->CameraManager->LoadLegacy(Lines); }},
      {"Fehler beim Laden des BlockPools", [&] { return LoadLegacyBlockPool(*loaded->BlockPool, Lines, &skipped); }},
      {"Fehler beim Laden der qvo Scene",
       [&] {
         std::vector<int> oldIDs, newIDs;
         int n = 0;
         loaded->Sceneqvo->LoadLegacyObjects(Lines, oldIDs, false, false, newIDs, &n);
         skipped += n;
         return true;
       }},
      {"Fehler beim Laden des Raums",
       [&] {
         if (loaded->RoomManager) skipped += loaded->RoomManager->ImportLegacyWalls(Lines);
         return true;
       }},
  };
  for (const auto& s : steps) {
    // A reader that returns false and one that throws end in the same message, and the sections
    // after it are not tried.
    bool ok = false;
    try {
      ok = s.read();
    } catch (const std::exception&) {
    }
    if (!ok) throw Tqvo_exception(_(s.error));
  }
  loaded->RemoveEmptyObjects();
  // The name goes into ActivatedOnLoad so that TakeOver switches to this camera. It is also kept
  // here, to be written back after the takeover.
  const std::string active = loaded->CameraManager->CheckedCamera;
  loaded->CameraManager->ActivatedOnLoad = active;
  ClearScene();
  TakeOver(*loaded);
  CameraManager->CameraList = loaded->CameraManager->CameraList;
  CameraManager->CheckedCamera = active;
  // These keys act on the floor and materials of this manager. They have to wait until ClearScene
  // has reset the floor and TakeOver has replaced the materials.
  ReadLegacySceneKeys(Lines);
  ReportSkippedLegacyObjects(skipped);
  // The emptied reading manager is not destroyed here but kept until the next legacy scene
  // replaces it or this manager goes.
  legacyReadManager_ = std::move(loaded);
  return true;
}

void TGLSceneManager::ReportSkippedLegacyObjects(int Skipped) {
  if (Skipped > 0 && PlannerFormatsSlots().LegacyFileMessage)
    PlannerFormatsSlots().LegacyFileMessage(TLegacyMessageKind::Information,
                      std::to_string(Skipped) + _(" Objekte oder Blöcke der Datei sind fehlerhaft und wurden nicht geladen."));
}

TGLObjectContainer* TGLSceneManager::ReadLegacyBlockSections(const TLegacyLines& Lines, bool Attach, std::vector<int>& OldIDs,
                                                             std::vector<int>& NewIDs, int& Skipped) {
  const auto step = [](const char* Error, const std::function<void()>& Read) {
    try {
      Read();
    } catch (const std::exception&) {
      throw Tqvo_exception(_(Error));
    }
  };
  step("Fehler beim Laden der Materialien", [&] {
    // Turns the plain false into an exception, so that the wrapper reports it with the text of
    // this section.
    if (!MaterialManager->LoadLegacyColorTable(Lines)) throw Tqvo_exception("");
  });
  step("Fehler beim Laden des BlockPools", [&] { LoadLegacyBlockPool(*BlockPool, Lines, &Skipped); });
  TGLObjectContainer* c = nullptr;
  step("Fehler beim Laden der qvo Scene", [&] {
    int n = 0;
    c = Sceneqvo->LoadLegacyObjects(Lines, OldIDs, Attach, true, NewIDs, &n);
    Skipped += n;
  });
  RemoveEmptyObjects();
  // The object read may have gone as empty: look for it without touching it.
  return c && Sceneqvo->IndexOfChild(c) >= 0 ? c : nullptr;
}

// Scans all lines and looks for each key anywhere in the line, whatever its case. For scale and
// floor colour the last valid line wins, so 50 followed by 100 ends at 100. For the texture the
// first readable line decides, even if its material cannot be added.
void TGLSceneManager::ReadLegacySceneKeys(const TLegacyLines& Lines) {
  bool textureDone = false;
  for (const auto& line : Lines) {
    const std::string l = LegacyLower(line);
    int value = 0;
    if (l.find("2d_mstb") != std::string::npos && ReadLegacyIntValue(line, value) && value > 0) UpdatePaperFormat(value);
    if (l.find("3d_flr_col") != std::string::npos && Floor && ReadLegacyIntValue(line, value)) {
      Floor->Material.FrontProperties.Diffuse = ColorToVector(static_cast<TColor>(value));
      Floor->Material.BackProperties.Diffuse = Floor->Material.FrontProperties.Diffuse;
    }
    std::string texture;
    if (!textureDone && Floor && l.find("3d_flr_tex") != std::string::npos && GetValueShortString(line, texture, 255)) {
      textureDone = true;
      if (MaterialManager->AddTextureMaterial(texture, "TARVIK", nullptr, 1, 1, 0)) {
        Floor->Material.MaterialLibrary = &MaterialManager->MaterialLibrary;
        Floor->Material.LibMaterialName = texture;
      }
    }
  }
}

bool TGLSceneManager::LoadLegacyBlockFile(const std::string& FileName, TStream* Stream, bool AttachToMouse,
                                          std::vector<int>& OldIDs, std::vector<int>& NewIDs) {
  OldIDs.clear();
  NewIDs.clear();
  TLegacyLines lines;
  try {
    // A stream takes precedence, and the file name is then not looked at. Only without one must
    // the name end in .qvb, in either case.
    if (Stream) {
      if (!LoadCompressedTextStream(*Stream, lines)) return false;
    } else {
      std::string ext = FileName.size() >= 4 ? LegacyLower(FileName.substr(FileName.size() - 4)) : std::string();
      if (ext != ".qvb") return false;
      if (!LoadCompressedTextFile(lines, FileName)) return false;
    }
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Fehler beim Entpacken"));
  }
  if (lines.empty() || lines.front() != "Kelmoria d") {
    if (PlannerFormatsSlots().LegacyFileMessage)
      PlannerFormatsSlots().LegacyFileMessage(TLegacyMessageKind::Information, _("Datei kann nicht geladen werden!") + "\r" +
                                                             _("Diese Datei wurde mit einer älteren Version von Kelmoria erzeugt.") + "\r" +
                                                             _("Bitte speichern sie die Datei mit der aktuellen Version (4.7) erneut ab."));
    return false;
  }
  {
    // A trial on an empty scene first: a file that fails there adds
    // nothing, so the scene and its history stay as they are.
    TGLSceneManager trial(true, nullptr, nullptr);
    std::vector<int> o, n;
    int s = 0;
    trial.ReadLegacyBlockSections(lines, AttachToMouse, o, n, s);
  }
  // Should it fail here after all, only what it added goes: the rest of
  // the scene and of its history stay (before, a failure emptied both).
  const int objectsBefore = Sceneqvo->Count(), blocksBefore = BlockPool->Count();
  TGLObjectContainer* c = nullptr;
  int skipped = 0;
  // On failure the graphics go before the blocks they show, both from the end down to the earlier
  // counts, which relies on new ones being appended. The id lists are emptied so that they name no
  // removed object.
  try {
    c = ReadLegacyBlockSections(lines, AttachToMouse, OldIDs, NewIDs, skipped);
  } catch (const std::exception&) {
    while (Sceneqvo->Count() > objectsBefore) Sceneqvo->Remove(Sceneqvo->Children(Sceneqvo->Count() - 1));
    while (BlockPool->Count() > blocksBefore) BlockPool->Remove(BlockPool->Children(BlockPool->Count() - 1));
    OldIDs.clear();
    NewIDs.clear();
    throw;
  }
  // Only an open transaction records the insertion, and only if an object was really read and did
  // not vanish as empty.
  if (c && Undo && Undo->InTransaction()) Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(c));
  if (c && !BlockViewer) {
    if (Slots.SetObjectLoaded) Slots.SetObjectLoaded(c);
    if (Slots.ClearSelection) Slots.ClearSelection();
    if (Slots.SetDragOpensUndoStep) Slots.SetDragOpensUndoStep(false);  // the insertion is recorded already
    if (Slots.SelectObject) Slots.SelectObject(c);
  }
  ReportSkippedLegacyObjects(skipped);
  return true;
}

namespace {
// Whether the objects of a class (and of the place of the base in it) are
// custom objects or material proxies. A cast that fails compares class
// names all the way up, and a scene holds thousands of objects of a few
// classes: each class is tried once, only casts that succeed are made.
struct TCastKinds {
  // Together with the offset this is the key of the entry. The address of the type is compared,
  // not its name, so a lookup costs two plain comparisons.
  const std::type_info* type;
  std::ptrdiff_t offset;
  bool custom, proxy;
};

const TCastKinds& KindsOf(TGLBaseSceneObject& o, std::vector<TCastKinds>& known) {
  const std::type_info* type = &typeid(o);
  // The cast to void gives the start of the whole object, so this is how far the base lies inside
  // it. A class that contained the base in two places would get an entry for each.
  const std::ptrdiff_t offset = static_cast<char*>(dynamic_cast<void*>(&o)) - reinterpret_cast<char*>(&o);
  for (const auto& k : known)
    if (k.type == type && k.offset == offset) return k;
  return known.emplace_back(TCastKinds{type, offset, dynamic_cast<TGLCustomSceneObject*>(&o) != nullptr,
                                       dynamic_cast<TGLMaterialProxyObject*>(&o) != nullptr});
}

// Objects read into another manager point at its library and, for
// proxies, at the manager itself.
void Repoint(TGLBaseSceneObject& o, TGLSceneManager& from, TGLSceneManager& to, std::vector<TCastKinds>& known) {
  // A copy, not a reference: the recursion below may add entries to the vector, which can move
  // those already there.
  const TCastKinds kinds = KindsOf(o, known);
  // Only materials that use the library of the old manager are redirected; those with another
  // library or none stay as they are.
  if (auto* c = kinds.custom ? dynamic_cast<TGLCustomSceneObject*>(&o) : nullptr;
      c && c->Material.MaterialLibrary == &from.MaterialManager->MaterialLibrary)
    c->Material.MaterialLibrary = &to.MaterialManager->MaterialLibrary;
  if (auto* p = kinds.proxy ? dynamic_cast<TGLMaterialProxyObject*>(&o) : nullptr) {
    if (p->SceneManager() == &from) p->SetSceneManager(&to);
    if (p->Material.MaterialLibrary == &from.MaterialManager->MaterialLibrary)
      p->Material.MaterialLibrary = &to.MaterialManager->MaterialLibrary;
  }
  for (int i = 0; i < o.Count(); ++i) Repoint(*o.Children(i), from, to, known);
}
}  // namespace

// Moves the contents of Loaded here; the callers run ClearScene first. Redirecting comes at the
// start, while both managers are complete. Objects are moved and not copied, so pointers among
// graphics and blocks stay valid, and Loaded remains as an emptied manager.
void TGLSceneManager::TakeOver(TGLSceneManager& Loaded) {
  std::vector<TCastKinds> known;
  Repoint(*Loaded.Sceneqvo, Loaded, *this, known);
  Repoint(*Loaded.BlockPool, Loaded, *this, known);
  // The assignment would bring along the callback of Loaded, which captures Loaded and would be
  // left dangling once that is destroyed. So the own one is set aside and put back.
  auto onVisible = std::move(LayerManager->OnVisibleLayersChanged);
  *LayerManager = *Loaded.LayerManager;
  LayerManager->OnVisibleLayersChanged = std::move(onVisible);
  MaterialManager->TakeFrom(*Loaded.MaterialManager);
  LightManager->Clear();
  LightManager->TakeChildrenFrom(*Loaded.LightManager);
  // The moved lights still point to the layer manager of Loaded, which does not live as long as
  // they do.
  for (int i = 0; i < LightManager->Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(LightManager->Children(i))) l->LayerManager = LayerManager.get();
  LightManager->ShowLights = Loaded.LightManager->ShowLights;
  // The index advances only for cameras that stay behind; after a removal the next one has moved
  // up to the same index.
  for (int i = 0; i < Loaded.CameraManager->Count();) {
    auto* c = dynamic_cast<TGLCamera*>(Loaded.CameraManager->Children(i));
    if (!c || c->Name == Std2DCameraName) {
      ++i;
      continue;
    }
    if (c->Name == StandardCameraName) {
      // The home camera itself stays, as it carries the head light and may be the viewer's camera.
      // Only position and direction are taken over.
      if (TGLCamera* home = CameraManager->FindCamera(StandardCameraName)) {
        home->SetPosition(c->Position());
        home->SetUp(c->Up());
        home->SetDirection(c->Direction());
      }
      ++i;
      continue;
    }
    auto moved = Loaded.CameraManager->Remove(c);
    moved->DeleteChildren();  // no head light from the other scene
    CameraManager->AddChild(std::move(moved));
  }
  CameraManager->Old3DCamera = Loaded.CameraManager->Old3DCamera;
  // After the cameras have been moved, because the name may be that of one just added.
  if (!Loaded.CameraManager->ActivatedOnLoad.empty()) CameraManager->ActivateCamera(Loaded.CameraManager->ActivatedOnLoad);

  BlockPool->Clear();
  BlockPool->TakeChildrenFrom(*Loaded.BlockPool);
  Loaded.Sceneqvo->SetSceneManager(this);
  Sceneqvo->TakeChildrenFrom(*Loaded.Sceneqvo);
  Loaded.Sceneqvo->SetSceneManager(&Loaded);
  // Replaced after the move, so whatever the move entered in or took from this manager's list is
  // overwritten by the loaded ids. The search hint is not carried over; GetFreeID checks it before
  // use.
  IDList = std::move(Loaded.IDList);
  Loaded.IDList.clear();
  if (RoomManager && Loaded.RoomManager) RoomManager->TakeFrom(*Loaded.RoomManager);
  if (Dimensions && Loaded.Dimensions) {
    // Dimensions that were here before are not touched; only those appended by the move are told
    // about their new manager.
    const int first = Dimensions->Count();
    Dimensions->TakeChildrenFrom(*Loaded.Dimensions);
    for (int i = first; i < Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->MovedToManager(*this);
  }
}

namespace {
// Gathers each block and material name once, in the order they are first met. Objects that use
// neither are still walked through, as their children may.
void CollectUsed(const TGLBaseSceneObject& o, std::vector<const TGLBlock*>& blocks, std::vector<std::string>& materials) {
  if (auto* user = dynamic_cast<const TGLBlockUser*>(&o)) {
    if (const TGLBlock* b = user->UsedBlock(); b && std::find(blocks.begin(), blocks.end(), b) == blocks.end())
      blocks.push_back(b);
    const std::string m = user->UsedMaterialName();
    if (!m.empty() && std::find(materials.begin(), materials.end(), m) == materials.end()) materials.push_back(m);
  }
  for (int i = 0; i < o.Count(); ++i) CollectUsed(*o.Children(i), blocks, materials);
}
}  // namespace

void TGLSceneManager::SaveBlockXML(TXMLOut Root, bool SaveTextures, bool ShowProgress, const std::vector<int>* IDs) {
  std::vector<TGLObjectContainer*> chosen;
  // A list of ids takes precedence over the selection, and ids that no graphic has are skipped.
  // With neither a list nor a selection callback, the sections are written with nothing chosen.
  if (IDs) {
    for (int id : *IDs)
      if (auto* c = Sceneqvo->FindByID(id)) chosen.push_back(c);
  } else if (OnGetSelection) {
    for (auto* c : OnGetSelection())
      if (c && !dynamic_cast<TGLLight*>(static_cast<TGLBaseSceneObject*>(c))) chosen.push_back(c);
  }
  std::vector<const TGLBlock*> blocks;
  std::vector<std::string> materials;
  for (auto* c : chosen) CollectUsed(*c, blocks, materials);
  if (ShowProgress) Progress("Speichere Materialien", 0);
  Root.Tree([&](pugi::xml_node n) { MaterialManager->SaveUsedToXML(materials, n, SaveTextures); });
  if (ShowProgress) Progress("Speichere Blöcke", 33);
  Root.Tree([&](pugi::xml_node n) { BlockPool->SaveUsedToXML(blocks, n); });
  if (ShowProgress) Progress("Speichere Grafiken", 66);
  Sceneqvo->SaveBlockXML(chosen, Root);
  if (ShowProgress) HideProgress();
}

TGLObjectContainer* TGLSceneManager::ReadBlockSections(pugi::xml_node Root, std::vector<int>& OldIDs,
                                                       std::vector<int>& NewIDs, bool LoadMaterials) {
  // The trial manager in LoadBlockXML is made as a block viewer, so its pass shows no progress and
  // the user sees the sections go by once.
  const bool show = !BlockViewer;
  if (LoadMaterials) {
    if (show) Progress("Lade Materialien", 0);
    try {
      if (auto s = Root.child("materialmanager")) MaterialManager->LoadBlockXML(s);
    } catch (const std::exception&) {
      throw Tqvo_exception(_("Fehler beim Laden der Materialien"));
    }
  }
  if (show) Progress("Lade BlockPool", 33);
  try {
    if (auto s = Root.child("blockpool")) BlockPool->LoadBlockXML(s);
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Fehler beim Laden der Blöcke"));
  }
  if (show) Progress("Lade Grafiken", 66);
  try {
    auto s = Root.child("sceneqvo");
    return s ? Sceneqvo->LoadBlockXML(s, OldIDs, NewIDs) : nullptr;
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Fehler beim Laden der Grafiken"));
  }
}

// Pastes the graphics of a document and returns the new container, or null if it has no scene
// section. The id lists are emptied first and filled by the second reading, not by the trial.
TGLObjectContainer* TGLSceneManager::LoadBlockXML(pugi::xml_node Root, std::vector<int>& OldIDs, std::vector<int>& NewIDs,
                                                  bool AttachToMouse, bool LoadMaterials) {
  OldIDs.clear();
  NewIDs.clear();
  {
    // A trial on an empty scene first: a document that fails there is
    // not pasted at all, so the scene and its history stay as they are.
    TGLSceneManager trial(true, nullptr, nullptr);
    TUnknownTypeScope silent(false);
    std::vector<int> o, n;
    try {
      trial.ReadBlockSections(Root, o, n, LoadMaterials);
    } catch (const Tqvo_exception&) {
      HideProgress();
      throw;
    }
  }
  TUnknownTypeScope unknownTypes;
  // Should the paste itself fail after all, only what it added goes, and
  // the undo step it was to join is dropped: the scene and the rest of
  // its history stay.
  const int objectsBefore = Sceneqvo->Count(), blocksBefore = BlockPool->Count();
  TGLObjectContainer* c = nullptr;
  try {
    c = ReadBlockSections(Root, OldIDs, NewIDs, LoadMaterials);
  } catch (const std::exception&) {
    while (Sceneqvo->Count() > objectsBefore) Sceneqvo->Remove(Sceneqvo->Children(Sceneqvo->Count() - 1));
    while (BlockPool->Count() > blocksBefore) BlockPool->Remove(BlockPool->Children(BlockPool->Count() - 1));
    if (Undo && Undo->InTransaction()) Undo->CancelTransaction();
    OldIDs.clear();
    NewIDs.clear();
    HideProgress();
    throw;
  }
  if (!BlockViewer) {
    if (ProgressBar) ProgressBar->Show(lastProgressText_, 100);
    HideProgress();
    if (c && Undo && Undo->InTransaction()) Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(c));
    // The insertion is recorded above even if the object is not to hang on the mouse; only
    // loading, selecting and snapping depend on AttachToMouse.
    if (c && AttachToMouse) {
      if (Slots.SetObjectLoaded) Slots.SetObjectLoaded(c);
      if (Slots.ClearSelection) Slots.ClearSelection();
      if (Slots.SetDragOpensUndoStep) Slots.SetDragOpensUndoStep(false);  // the insertion is recorded already
      if (Slots.SelectObject) Slots.SelectObject(c);
      if (Slots.SetAutoFangObject) Slots.SetAutoFangObject(c, {0, 0, 0});
    }
  } else if (c) {
    // Put to the origin first, so that the bounds measured in the parent's frame do not contain an
    // old position. With a lowest z of -0.3 the object is then raised to 0.3 and stands on the
    // zero plane.
    c->SetPosition(0, 0, 0);
    TAffineVector min, max;
    if (SubtreeBounds(*c, c->Parent(), min, max)) c->SetPosition(0, 0, -min[2]);
  }
  return c;
}

}  // namespace kelmoria
