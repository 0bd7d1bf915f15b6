#pragma once
// The root of one planner document: builds and owns the fixed scene tree
// (sky, managers of layers, materials, lights and cameras, grid, paper
// floor, block pool, placed objects, building model, drawing layers), the
// object-id registry, the paper format and unit defaults, and the XML
// sections of scene and block documents.

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLBase.h"
#include "GLBlockPool.h"
#include "GLMaterialManager.h"
#include "GLObjectContainer.h"
#include "GLRoomManager.h"
#include "GLSceneViews.h"
#include "GLViewer.h"
#include "NachrichtenManager.h"
#include "PlannerSceneSlots.h"
#include "filesloadsave.h"
#include "Undo.h"
#include "qvoException.h"

namespace kelmoria {

// The progress display of long operations (text and position 0 to 100).
class TSceneProgress {
 public:
  virtual ~TSceneProgress() = default;
  virtual void Show(const std::string& Text, int Position) = 0;
  virtual void Hide() = 0;
};

class TMyGLGraphic;
class TGLMaterialProxyObject;
class IArtivonXGraphics;

class TGLSceneManager : public TGLScene {
 public:
  // Pool: a shared block pool (kept on clearing) or nullptr for an own one.
  TGLSceneManager(bool BlockViewer, TGLBlockPool* Pool, TGLSceneViewer* Viewer);
  ~TGLSceneManager() override;

  TGLSceneViewer* Viewer() const { return viewer_; }
  void SetViewer(TGLSceneViewer* Viewer);
  // 1 = 2D plan, otherwise 3D; the interactor routes the viewer's events.
  void SetInteractorMode(std::uint8_t Mode);
  std::uint8_t InteractorMode() const { return interactorMode_; }
  std::function<void(TGLSceneViewer&, std::uint8_t Mode)> OnInteractorMode;

  // ---- the tree (nullptr where block-viewer mode has none)
  const bool BlockViewer;
  std::unique_ptr<TGLLayerManager> LayerManager;
  TGLEarthSkyDome* Sky = nullptr;
  TGLMaterialManager* MaterialManager = nullptr;
  TGLLightManager* LightManager = nullptr;
  TGLCameraManager* CameraManager = nullptr;
  TGLGrid* Grid = nullptr;
  TGLPlane* Floor = nullptr;
  TGLLines* FloorLines = nullptr;
  TGLBlockPool* BlockPool = nullptr;
  bool OwnsBlockPool = true;
  TGLqvoScene* Sceneqvo = nullptr;
  TGLRoomManager* RoomManager = nullptr;
  TGLDirectOpenGL* Dimensions = nullptr;
  TGLDirectOpenGL* GraphicsText = nullptr;
  TGLMyCanvas* Canvas = nullptr;
  TGLDirectOpenGL* SnapMarkers = nullptr;

  int RotAngle = 0;
  float KeyMoveDistance = 0.001f;
  bool PrintLandscape = true;
  int RulerUnitCode = 3;
  TUndo* Undo = nullptr;                 // the window's history
  TSceneProgress* ProgressBar = nullptr;  // the window's progress display
  std::vector<int> IDList;               // ascending; changed through the calls below
  // Undo captions of the interactor, translated once per manager.
  std::string RotationCaption, ScaleCaption, MoveCaption;
  std::function<std::string(const std::string&)> OnOMFLBlocksNeeded, OnOFMLLayersNeeded, OnOFMLBitmapsNeeded;
  std::function<void(TGLSceneManager&)> OnObjectImported;
  TSceneSlots Slots;
  TNachrichtenManager* Messages = nullptr;  // the host's, when embedded
  // The chosen objects of a block save without ids: the open group's
  // members, else the selection (filled by the interactor).
  std::function<std::vector<TGLObjectContainer*>()> OnGetSelection;

  void ClearScene();
  // The whole plan as X3D (textures beside the file); nothing is left at
  // the target when writing fails. Gives the textures that were missing
  // (each once); their parts were written in their plain colour.
  std::vector<std::string> ExportX3D(const std::string& FileName);
  // Position of the id in IDList; -1 when Unique and the id is taken.
  int RegisterID(int ID, bool Unique);
  void ReleaseID(int ID);
  // The lowest free id, registered.
  int GetFreeID();
  // Gives ID back (0: none) and returns the lowest free id, registered.
  int RenewID(int ID);
  TGLBaseSceneObject* FindObjectByID(int ID) const;
  int CountObjects() const;
  void UpdatePaperFormat(int Scale);
  void BuildFloorLines();
  void SetMetricDefaults();
  void SetInchDefaults();
  // Re-points the history's receivers for Old to New.
  void ReplaceUndoTarget(TGLBaseSceneObject* Old, TGLBaseSceneObject* New);

  // ---- editing
  // Ids of the selected containers and of all nested in them (no 0).
  std::vector<int> GetSelectedIDs() const;
  // Id and old id of the object and, unless a graphic, of every nested
  // container, in the same order.
  static void GetObjectIDs(const TGLObjectContainer& Object, std::vector<int>& IDs, std::vector<int>& OldIDs);
  // The host deletes them when it serves deletions, else one undo step.
  void DeleteSelected();
  // Joins an open undo step or records its own "Löschen"; false for id 0
  // or an id no placed object has.
  bool DeleteObjectByID(int ID);
  // Inside an open undo step: the dimension lines measuring the object go.
  void RemoveDimensionsOfObject(TGLBaseSceneObject* Object);
  void UpdateDimensions();
  // Duplicates beside the originals (0.25 m in x and y), with fresh ids;
  // no undo step.
  void CopySelected();
  void StartAddPrimitive(const std::string& TypeName);
  void StartAddLines(const std::string& TypeName);
  void StartAddDimension(const std::string& TypeName);
  // A primitive between two plan points, in its own new block ("TGLCubeEx",
  // "TGLSphereEx", "TGLCylinderEx", "TGLConeEx", "Plane", "Circle");
  // nullptr for another type. A box without width or depth (or a 3D body
  // without height) raises Tqvo_exception and adds nothing.
  TMyGLGraphic* AddPrimitive(const std::string& TypeName, TAffineVector Corner1, TAffineVector Corner2);
  // The block of a new primitive or line object (built in the pool), where
  // its holder goes and how it is placed; Word names the kind to the user.
  // Block is nullptr for another kind; the size checks are those below.
  struct TNewBlock {
    TGLBlock* Block = nullptr;
    bool Plan = false;
    TAffineVector Position{0, 0, 0};
    TAffineVector Scale{1, 1, 1};
    std::string Word;
  };
  TNewBlock NewPrimitiveBlock(const std::string& TypeName, TAffineVector Corner1, TAffineVector Corner2);
  TNewBlock NewLineBlock(const std::string& TypeName, std::vector<TAffineVector> Points);
  // The library and colour of a new primitive's holder.
  void SetNewPartMaterial(TGLMaterialProxyObject& Part, TColor Colour);
  // "Line", "PolyLine", "Polygone" and "Extrusion" (the last two from 3
  // points) centred on the points' box; nullptr otherwise.
  TMyGLGraphic* AddLineObject(const std::string& TypeName, std::vector<TAffineVector> Points);
  bool SetObjectText(int ID, const std::string& Text);
  void RefreshMultiTextures();
  // Empty blocks, proxies without block or parts, and the graphics and
  // groups left without any go.
  void RemoveEmptyObjects();

  // ---- views
  // The box of placed objects and building in world coordinates; an empty
  // scene gives (0, 0, 0) to (1, 1, -1).
  void GetSceneExtents(TAffineVector& Min, TAffineVector& Max) const;
  void ZoomToBox(const TAffineVector& Min, const TAffineVector& Max) { FitCameraToBox(Min, Max); }
  // Moves the viewer's camera back along its line of sight until the box's
  // bounding sphere fills the view (at least 0.3 from its centre).
  void FitCameraToBox(const TAffineVector& Min, const TAffineVector& Max);
  // Adjusts the scene scale of the viewer's camera, rendering off-screen,
  // until the box just fits a Width x Height picture (block viewer); the
  // number of renders, at most 51.
  int ZoomSceneScaleToBox(const TAffineVector& Min, const TAffineVector& Max, int Height, int Width);
  // The scene scale of the 2D views (0 top, 1 front, 2 back, 3 and 4 the
  // sides) for the box, kept between 0.005 and 15.
  void FitSideView(TAffineVector Min, TAffineVector Max, int ViewType);
  TRulers Rulers;
  void UpdateRulers(const TMatrix& Projection, const TMatrix& ModelView, int Width, int Height);
  // Onto a printer or picture canvas: placed objects, then labels.
  void Render2D(QPainter& Canvas);
  // The visible graphics' texts (through groups), at their label points.
  std::vector<TObjectLabel> ObjectLabels(bool OnlySelected) const;
  void DrawObjectLabelsOnCanvas(QPainter& Canvas);
  void ShowSnapMarkers(bool Show, bool In3D, bool ClearFirst, TGLObjectContainer* Container, bool WithBox);
  void UpdateStatusBar();

  // ---- documents
  void SaveToXML(TXMLOut Root, bool SaveTextures);
  // Reads the document into a fresh scene and takes it over only when
  // every section could be read; otherwise the scene and its history stay
  // as they were and Tqvo_exception carries the section's message.
  void LoadFromXML(pugi::xml_node Root);
  // An older text scene: layers, colour table, lights and cameras, read
  // into a fresh scene and taken over when every part could be read.
  // False after the loader's message (unreadable file, wrong version);
  // a damaged body or a part that does not read raises Tqvo_exception and
  // leaves the scene as it was.
  bool LoadLegacyScene(const std::string& FileName);
  bool LoadLegacyScene(TStream& Stream);
  // ---- imports (callers open the undo step they join)
  // A configured article's parts list: a new graphic, or the graphic of
  // ExistingID refilled (keeping its id and 2D settings). Returns its id,
  // 0 when the lists are empty. A list that does not hold its records, or
  // block data that do not read, raise Tqvo_exception and change nothing.
  int ImportPartsList(int Handle, IArtivonXGraphics* Control, bool AttachToMouse, const std::vector<std::uint8_t>& ArticleData,
                      const std::vector<std::uint8_t>& BlockList, const std::vector<std::uint8_t>& Parts, int ExistingID);
  // The catalogue graphics of an article; the host supplies the blocks they
  // name. 0 when nothing could be built (nothing is left behind).
  int ImportODBGraphics(int Handle, IArtivonXGraphics* Control, bool AttachToMouse, const std::string& Graphics3D,
                        const std::string& Graphics2D, int ExistingID);
  // The meshes of a 3DS model as blocks of a new or the given graphic,
  // scaled to the floor unless the import dialog says otherwise; nullptr
  // after a cancel or for a model without faces.
  // Cancelled, when given, tells a cancelled scale question from a file
  // that gave nothing (both give nullptr).
  TMyGLGraphic* Import3DS(const std::string& FileName, TMyGLGraphic* Graphic, bool* Cancelled = nullptr);

  // An older block file (".qvb", or any stream): colour table, blocks and
  // placed objects added to the scene with fresh ids (stored and new id
  // at the same index). False without a message for a file of another
  // extension, after the message for an older version; a file that fails
  // raises Tqvo_exception and adds nothing.
  bool LoadLegacyBlockFile(const std::string& FileName, TStream* Stream, bool AttachToMouse, std::vector<int>& OldIDs,
                           std::vector<int>& NewIDs);
  void SaveBlockXML(TXMLOut Root, bool SaveTextures, bool ShowProgress, const std::vector<int>* IDs);
  // Adds a block document; a failure leaves the scene unchanged and
  // raises Tqvo_exception. The loaded container, nullptr when empty.
  TGLObjectContainer* LoadBlockXML(pugi::xml_node Root, std::vector<int>& OldIDs, std::vector<int>& NewIDs,
                                   bool AttachToMouse, bool LoadMaterials);

 private:
  void StartAdding(const std::string& TypeName, TDrawingMode Mode);
  void Progress(const char* Text, int Position);
  void HideProgress();
  void ReadSceneSections(pugi::xml_node Root);
  TGLObjectContainer* ReadBlockSections(pugi::xml_node Root, std::vector<int>& OldIDs, std::vector<int>& NewIDs,
                                        bool LoadMaterials);
  void TakeOver(TGLSceneManager& Loaded);
  bool ReadLegacyLines(const TLegacyLines& Lines);
  void ReadLegacySceneKeys(const TLegacyLines& Lines);
  TGLObjectContainer* ReadLegacyBlockSections(const TLegacyLines& Lines, bool Attach, std::vector<int>& OldIDs,
                                              std::vector<int>& NewIDs, int& Skipped);
  void ReportSkippedLegacyObjects(int Skipped);

  TGLSceneViewer* viewer_ = nullptr;
  std::uint8_t interactorMode_ = 0;
  std::string lastProgressText_;
  // The manager an older scene was read into: the wall elements taken over
  // from it still name its materials, so it lives as long as they do.
  std::unique_ptr<TGLSceneManager> legacyReadManager_;
  std::size_t gapScanFrom_ = 0;
};

}  // namespace kelmoria
