#pragma once
// The scene's managers as far as the scene manager and its documents need
// them: layers, cameras, lights, grid, drawing canvas and the undo
// receiver of scene objects. Their windows and exports come with their
// own parts.

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GLObjects.h"
#include "Undo.h"

#include <QPointF>

class QPainter;

namespace kelmoria {

using namespace kelmoria::gl;

class TGLSceneManager;

inline constexpr const char* StandardCameraName = "Standardkamera";
inline constexpr const char* Std2DCameraName = "Std_2D_Kamera";

// Layer names, visible layers (0 shows all) and the active layer. The
// names and check marks are the entries of the layer window's list.
class TGLLayerManager {
 public:
  TGLLayerManager();
  // Entry i is layer i (0 to 99).
  std::vector<std::string> LayerNames;
  std::vector<bool> Checked;          // the check mark of each entry
  std::vector<int> VisibleLayers{0};  // ascending, no duplicates
  int ActiveLayer = 1;
  // Called after VisibleLayers changed (lights, repaint).
  std::function<void()> OnVisibleLayersChanged;

  bool IsLayerVisible(int Layer) const;
  // VisibleLayers from the check marks.
  void ReadVisibleLayers();
  // The name part of an entry ("[7]: Regal" gives "Regal").
  std::string LayerName(int Layer) const;
  void Rename(int Layer, const std::string& Name);
  void SetActiveLayer(int Layer);
  // Names with ";" or a double quote are written a second time,
  // percent-encoded, in "layer_names_escaped"; without such names the
  // section is as it always was.
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);
  bool LoadLegacy(const std::vector<std::string>& Lines);
};

class TGLLight : public TGLLightSource {
 public:
  explicit TGLLight(TGLLayerManager* LayerManager = nullptr);
  const char* ClassName() const override { return "TGLLight"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  bool ShowLight = true;
  bool CastShadow = true;
  int Layer = 1;  // -2: the head light of a camera
  TGLLayerManager* LayerManager = nullptr;
  void SetShowLight(bool Value);
  void SetCastShadow(bool Value) { CastShadow = Value; }
  // Shines when a head light, or when layer 0 or its own layer is visible.
  void UpdateShining();
  void Assign(const TGLBaseSceneObject& Source) override;
};

class TGLLightManager : public TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLLightManager"; }
  explicit TGLLightManager(TGLSceneManager* Owner) : owner_(Owner) {}
  bool ShowLights = true;
  // nullptr when seven lights are kept.
  TGLLight* AddLight();
  void Clear() { DeleteChildren(); }
  void SetShowLights(bool Value);
  void SetDefaultPosition(TGLLight* Light);
  void BalanceIntensity();
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);
  bool LoadLegacy(const std::vector<std::string>& Lines);
  // AreaShadows with Steps: the photo export's shadow check box and track
  // bar position; off, no area lights.
  void ExportPOVRay(std::vector<std::string>& Lines, bool AreaShadows = false, int Steps = 0) const;
  void ExportX3D(pugi::xml_node Parent) const;

 private:
  TGLSceneManager* owner_;
};

class TGLCameraManager : public TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLCameraManager"; }
  explicit TGLCameraManager(TGLSceneManager* Owner) : owner_(Owner) {}
  std::string Old3DCamera = StandardCameraName;
  // The camera the last LoadFromXML marked active ("" for none).
  std::string ActivatedOnLoad;

  TGLCamera* AddCamera(const std::string& Name);
  TGLCamera* FindCamera(const std::string& Name) const;
  // Home view; the viewer's camera for an empty name.
  void ResetCamera(const std::string& Name);
  // Plan view.
  void SetupCamera(const std::string& Name);
  // Makes the camera the viewer's one with a new head light.
  void ActivateCamera(const std::string& Name);
  // Back to the two standard cameras.
  void ClearCameras();
  TGLCamera* ViewerCamera() const;
  // The camera window's list: sorted names, the checked one.
  std::vector<std::string> CameraList{StandardCameraName};
  std::string CheckedCamera = StandardCameraName;
  std::string SelectedCamera;  // the list's selection
  // Asks "Ausgewählte Kamera wirklich löschen?"; empty answers yes.
  std::function<bool(const std::string& Text, const std::string& Caption)> OnConfirm;
  // The first free "Kamera_n".
  std::string NextCameraName() const;
  // The window's "+": a new camera at the home view, made active.
  TGLCamera* AddCameraFromWindow();
  // Deletes the selected camera after confirmation; never the home camera.
  void DeleteCamera();
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);
  bool LoadLegacy(const std::vector<std::string>& Lines);
  void ExportPOVRay(std::vector<std::string>& Lines) const;
  void ExportX3D(pugi::xml_node Parent) const;

 private:
  TGLSceneManager* owner_;
};

class TGLGrid : public TGLXYZGrid {
 public:
  TGLGrid() { SetDefaults(); }
  const char* ClassName() const override { return "TGLGrid"; }
  bool UseGrid = true;
  void SetDefaults();
};

// The 2D drawing aid over the plan: crosshair, rubber bands, the figure
// being drawn and its live measures, which typed values then fix; Hoehe
// is the height given to new 3D primitives.
class TGLMyCanvas : public TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLMyCanvas"; }
  float Hoehe = 1;
  bool Crosshair = false;
  bool BoxSelect = false;
  bool DrawScale = false;
  bool AddBox() const { return addBox_; }
  bool DrawLines() const { return drawLines_; }
  // Clear the typed values of the figure they start.
  void SetAddBox(bool Value);
  void SetDrawLines(bool Value);
  bool IsDrawing() const { return Crosshair || BoxSelect || addBox_ || drawLines_ || DrawScale; }

  std::vector<TAffineVector> PointList;
  TAffineVector BoxScreenStart{0, 0, 0};
  TAffineVector CurrentPoint{0, 0, 0};
  TAffineVector StartPoint{0, 0, 0};
  bool WidthEntered = false, DepthEntered = false, DeltaXEntered = false, DeltaYEntered = false;

  // Of the box from StartPoint.
  float Breite() const { return CurrentPoint[0] - StartPoint[0]; }
  float Tiefe() const { return CurrentPoint[1] - StartPoint[1]; }
  void SetBreite(float Value);
  void SetTiefe(float Value);
  // Of the segment from the last point; 0, and typing ignored, without points.
  float DeltaX() const;
  float DeltaY() const;
  float Laenge() const;
  // Degrees from the x axis, 0 to 180, negative for a segment towards +y.
  float Winkel() const;
  void SetDeltaX(float Value);
  void SetDeltaY(float Value);
  void SetLaenge(float Value);
  void SetWinkel(float Value);
  // The inspector shows the measures again. Null: nothing shows them.
  std::function<void()> OnPropertiesChanged;

  // Onto the viewer's picture: Project gives the pixel of a plan point,
  // ToPlan the plan point of a pixel (snapped as the interactor snaps).
  struct TOverlayView {
    int Width = 0, Height = 0;
    QPointF Mouse;
    bool Ctrl = false;
    std::function<QPointF(const TAffineVector&)> Project;
    std::function<TAffineVector(const QPointF&)> ToPlan;
  };
  void DrawOverlay(QPainter& Canvas, const TOverlayView& View);

 private:
  TAffineVector Segment() const;
  bool addBox_ = false;
  bool drawLines_ = false;
};

// Undo receiver of scene objects. Code 1 undoes an addition (a group made
// in the step is dissolved), code 2 a change (the object takes the snapshot's
// values back, keeping its identity and blocks), code 3 a deletion through
// a snapshot (a dissolved group is made again from its members).
class TGLUndoObject : public TUndoObject {
 public:
  // With Retarget the history's receivers of the object turn to the snapshot.
  explicit TGLUndoObject(TGLBaseSceneObject* Object, TUndo* History = nullptr, bool TakeSnapshot = false, bool GroupOp = false,
                         bool Retarget = false);
  ~TGLUndoObject() override;
  TGLUndoObject(const TGLUndoObject&) = delete;
  TGLUndoObject& operator=(const TGLUndoObject&) = delete;
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
  TGLBaseSceneObject* Object;
  const TGLBaseSceneObject* Snapshot() const { return snapshot_.get(); }

 private:
  void Retarget(TGLBaseSceneObject* To);
  void Restored(TGLBaseSceneObject& Restored);

  std::unique_ptr<TGLBaseSceneObject> snapshot_;
  TGLBaseSceneObject* parent_ = nullptr;
  TUndo* history_;
  bool groupOp_;
};

class TGLDeleteUndoObject : public TUndoObject {
 public:
  explicit TGLDeleteUndoObject(TGLBaseSceneObject& Object);
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
  const TGLBaseSceneObject* Object() const { return object_.get(); }

 private:
  TGLBaseSceneObject* parent_;
  int index_;
  std::unique_ptr<TGLBaseSceneObject> object_;
};

// The defaults new objects take (millimetres or hundredths of an inch).
struct TObjectDefaults {
  int PrimitiveHeight = 1000;
  int TextHeight = 200;
  int WallHeight = 2600;
  int WallSnapRadius = 200;
  int WindowWidth = 1100;
  int WindowHeight = 1200;
  int WindowParapet = 750;
  int DoorWidth = 1000;
  int DoorHeight = 2100;
  int DoorParapet = 0;
  int DimensionDistance = 500;
  bool Inch = false;
  // A length setting in metres.
  float Metres(int Value) const { return Inch ? static_cast<float>(Value / 100.0 / 39.370079) : Value / 1000.0f; }
};
extern TObjectDefaults ObjectDefaults;

// The planner's defaults of new graphics and texts (window colours: red
// in the low byte), written by the 2D settings and "voreinstellungen";
// the text height is ObjectDefaults.TextHeight.
struct TPlannerDefaults {
  std::uint32_t Color2D = 0xD0F7FD;        // "graphics_color_2d"
  std::uint32_t Color3D = 0xFF0000;        // "graphics_color_3d"
  int Pattern2D = 0;                       // "graphics_pattern_2d"
  std::uint32_t ContourColor = 0;          // "graphics_color_kontur"
  int ContourWidth = 1;                    // "graphics_staerke_kontur"
  std::uint32_t TextColor = 0;             // "text_color"
  std::string TextFont = "Arial";          // "text_font"
  std::uint32_t Primitive3DColor = 0xFF00FF;  // "primitives_color_3d"
  std::uint32_t Primitive2DColor = 0x00FF00;  // "primitives_color_2d"
  std::uint32_t Primitive3D2DColor = 0xFF00FF;  // "primitives_color_3d_2d"
  int Primitive2DPattern = 0, Primitive3DPattern = 0;
  std::uint32_t PrimitiveContour2DColor = 0, PrimitiveContour3DColor = 0;
  int PrimitiveContour2DWidth = 1, PrimitiveContour3DWidth = 1;
  // New walls and rooms take these.
  std::uint32_t WallColor2D = 0x808080, WallColor3D = 0xBEB4B4;
  int WallPattern2D = 2;
  std::uint32_t RoomColor2D = 0xC0C0C0, RoomColor3D = 0xC0C0C0;
  int RoomPattern2D = 3;
};
extern TPlannerDefaults PlannerDefaults;

// Paper size of the plan in metres (A4 landscape at start).
extern float PaperWidth;
extern float PaperHeight;

}  // namespace kelmoria
