#pragma once
// The scene's managers as far as the scene manager and its documents need
// them: layers, cameras, lights, grid, drawing canvas and the undo
// receiver of scene objects. Their windows and exports come with their
// own parts.

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLObjects.h"
#include "Undo.h"

namespace kelmoria {

using namespace kelmoria::gl;

class TGLSceneManager;

inline constexpr const char* StandardCameraName = "Standardkamera";
inline constexpr const char* Std2DCameraName = "Std_2D_Kamera";

// Layer names, visible layers (0 shows all) and the active layer.
class TGLLayerManager {
 public:
  TGLLayerManager();
  // Entry i is layer i (0 to 99).
  std::vector<std::string> LayerNames;
  std::vector<int> VisibleLayers{0};  // ascending, no duplicates
  int ActiveLayer = 1;

  bool IsLayerVisible(int Layer) const;
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);
};

class TGLLight : public TGLLightSource {
 public:
  explicit TGLLight(TGLLayerManager* LayerManager = nullptr);
  const char* ClassName() const override { return "TGLLight"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  bool ShowLight = true;
  bool CastShadow = true;
  int Layer = 1;  // -2: the head light of a camera
  void SetShowLight(bool Value);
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
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);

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
  void SaveToXML(pugi::xml_node Node) const;
  void LoadFromXML(pugi::xml_node Section);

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

// The 2D drawing aid; Hoehe is the height given to new 3D primitives.
class TGLMyCanvas : public TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLMyCanvas"; }
  float Hoehe = 1;
};

// Undo receiver of scene objects; code 1 undoes a creation by removing
// the object. The other codes come with the object snapshots.
class TGLUndoObject : public TUndoObject {
 public:
  explicit TGLUndoObject(TGLBaseSceneObject* Object) : Object(Object) {}
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
  TGLBaseSceneObject* Object;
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

// Paper size of the plan in metres (A4 landscape at start).
extern float PaperWidth;
extern float PaperHeight;

}  // namespace kelmoria
