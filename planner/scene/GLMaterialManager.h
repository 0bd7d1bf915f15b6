#pragma once
// The material manager: owner of the scene's material library and of the
// texture files below the user's texture folder (texture/, texture/manuf/
// <key>/, texture/user/). It writes and reads the library section of scene
// and block documents, the older colour table, and fetches missing
// manufacturer textures from the configurator control.
//
// Names and keys that come from documents never lead outside the texture
// folder: file texts are normalised and refused with "..", an absolute
// path or a drive; manufacturer keys and texture names may not hold a
// separator.

#include <pugixml.hpp>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjects.h"
#include "filesloadsave.h"

namespace kelmoria {

class TGLMaterialProxyObject;

// The translation of "keine Textur", fixed at program start.
extern std::string NoTextureMaterialName;

// The chooser dialog as the manager tells it about its materials.
class IMaterialViewer {
 public:
  virtual ~IMaterialViewer() = default;
  virtual void AddRecentMaterial(const std::string& Name) = 0;
  virtual void ClearMaterial() = 0;
};

class TGLMaterialManager;

// What the manager asks of the configurator control.
class IArtivonXMaterials {
 public:
  virtual ~IArtivonXMaterials() = default;
  // JPEG bytes of a material, empty when the control has none.
  virtual std::string vqvox_ArticleFOSMaterial(int ArticleIndex, const std::string& MaterialName) = 0;
  virtual std::string vqvox_ArticleOCDLayerXML(int ArticleIndex, const std::string& LayerText) = 0;
  virtual std::string vqvox_ArticleOCDBitmapXML(int ArticleIndex, const std::string& BitmapText) = 0;
};

struct TOFMLLayerRecord {
  std::string LayerName;         // OLa
  std::string ManufacturerKey;   // empty: the last non-empty key of the array
  std::string MaterialName;      // OMa
  std::string BitmapName;        // ONa, without extension
  std::string BitmapType;        // OBt
  std::string Path;              // OPa
  bool HasColor = false;
  float ScaleU = 1, ScaleV = 1;  // OSu, OSv
  std::uint32_t Reserved1 = 0;
  std::uint32_t Color = 0;       // OCD, a Windows colour
  std::uint32_t Reserved2 = 0;
  bool Transparent = false;      // OTr
  bool Multitexture = false;     // OCS, OPL, ORf
  int MaterialType = 0;          // OMT
  std::vector<TGLMaterialProxyObject*> Objects;
  bool AutoRotation = false;     // OMP
  std::string OMs, OSs;
};

struct TOFMLBitmapRecord {
  std::string BitmapName, BitmapType, ManufacturerKey, Fourth, OMs, OSs;
};

struct TOFMLBLockRecord {
  std::string Values[6];
};

class TGLMaterialManager : public gl::TGLDummyCube {
 public:
  // TextureRoot: empty takes the settings' texture folder, else the
  // temporary folder.
  explicit TGLMaterialManager(const std::string& TextureRoot = "");
  ~TGLMaterialManager() override;
  const char* ClassName() const override { return "TGLMaterialManager"; }

  gl::TGLMaterialLibrary MaterialLibrary;
  IMaterialViewer* MaterialViewer() const { return viewer_.get(); }
  const std::string& TextureRoot() const { return root_; }
  // Triples of name, scale u and scale v left by the older colour table.
  std::vector<std::string> PendingScales;

  gl::TGLLibMaterial* FindMaterial(const std::string& Name) const { return MaterialLibrary.LibMaterialByName(Name); }
  bool AddMaterialFromFile(const std::string& Name, const std::string& FileName, float ScaleU, float ScaleV);
  bool AddTextureMaterial(const std::string& Name, const std::string& ManufacturerKey, IArtivonXMaterials* Provider, float ScaleU,
                          float ScaleV, int ArticleIndex);
  bool AddManufacturerMaterial(const std::string& Name, const std::string& FileName, const std::string& ManufacturerKey,
                               float ScaleU, float ScaleV);
  void AddImageMaterial(const std::string& Name, const std::string& ManufacturerKey, float ScaleU, float ScaleV,
                        const std::string& FileName, const QImage& Image);
  void ClearMaterials();
  void Clear() { ClearMaterials(); }
  bool LoadLegacyColorTable(const TLegacyLines& Lines);

  void SaveToXML(pugi::xml_node Node, bool Embed) const;
  void SaveUsedToXML(const std::vector<std::string>& Names, pugi::xml_node Node, bool Embed) const;
  void SaveMaterialsToXML(pugi::xml_node Materials, const gl::TGLLibMaterial& Material, bool Embed) const;
  // A picture that is not an image raises Tqvo_exception; nothing is
  // written then.
  void LoadFromXML(pugi::xml_node Section);
  void LoadBlockXML(pugi::xml_node Section);
  void LoadMaterialsFromXML(pugi::xml_node Material);
  // Takes over the materials of another manager (a loaded document).
  void TakeFrom(TGLMaterialManager& Other);

  void ImportODBLayersBitmaps(int ArticleIndex, IArtivonXMaterials* Provider, std::vector<TOFMLLayerRecord>& Layers);

  // The texture file of a name by manufacturer key; empty when the key or
  // the name would lead outside the key's folder.
  std::string ManufacturerTextureFile(const std::string& ManufacturerKey, const std::string& FileName) const;
  // The file of a document's file text below the root; empty when refused.
  std::string DocumentTextureFile(const std::string& FileText) const;
  // The file text a document stores: from "texture" on, with "\".
  std::string FileTextOf(const std::string& FileName) const;

  static bool IsFixedMaterial(const std::string& Name);

 private:
  void AddFixedMaterials();
  bool SaveTexture(const QImage& Image, const std::string& FileName) const;

  std::string root_;
  std::unique_ptr<IMaterialViewer> viewer_;
};

// The two default pictures, made here (their content is ours), written
// into the folder when missing.
void WriteDefaultMaterialPictures(const std::string& Folder);

}  // namespace kelmoria
