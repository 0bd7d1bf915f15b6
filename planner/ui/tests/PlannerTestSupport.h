#pragma once
// A placed graphic with one cube block, as the planner's window tests use it.

#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "BZip2Streams.h"
#include <QImage>

#include "PackedCube.h"
#include "GLBlockPool.h"
#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria::testing_support {

inline TMyGLGraphic* AddCubeGraphic(TGLSceneManager& m, const std::string& BlockName,
                                    gl::TGLBaseSceneObject* Parent = nullptr) {
  auto* block = m.BlockPool->FindBlock(BlockName, "1");
  if (!block) {
    block = m.BlockPool->AddBlock(BlockName, "1");
    block->AddNewChild<TGLCubeEx>();
  }
  auto* g = m.Sceneqvo->AddGraphic(Parent ? Parent : m.Sceneqvo);
  g->AddProxy3D()->SetMasterObject(block);
  return g;
}

// A cube graphic wearing a picture texture made at TextureFile (a green
// JPEG), for what saves textures or leaves them out.
inline TMyGLGraphic* AddTexturedCubeGraphic(TGLSceneManager& m, const std::string& TextureFile) {
  QImage green(8, 8, QImage::Format_RGB888);
  green.fill(QColor(20, 200, 40));
  if (!green.save(QString::fromStdString(TextureFile), "JPEG", 95)) return nullptr;
  if (!m.MaterialManager->AddMaterialFromFile("Grün", TextureFile, 1, 1)) return nullptr;
  TMyGLGraphic* g = AddCubeGraphic(m, "Tisch");
  g->SetID(m.GetFreeID());
  TGLMaterialProxyObject* p = g->AddProxy3D();
  p->SetMasterObject(m.BlockPool->FindBlock("Tisch", "1"));
  p->Material.MaterialLibrary = &m.MaterialManager->MaterialLibrary;
  p->Material.LibMaterialName = "Grün";
  return g;
}

// A configurator's answers to the scene imports: every block an ODB graphic
// names is a cube, and there are no materials.
struct TCubeGraphics : IArtivonXGraphics {
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return {}; }
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& t) override { return t; }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& t) override { return t; }
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int, const std::vector<std::uint8_t>&) override { return {}; }
  void vqvox_ArticleOCDGraphicXML(int, std::string& xml) override {
    pugi::xml_document d;
    d.load_string(xml.c_str());
    for (auto e : d.child("XML").children("odbgsI")) e.append_child("OGB").text() = testing_support::PackedCubeHex().c_str();
    std::ostringstream s;
    d.save(s, "", pugi::format_raw);
    xml = s.str();
  }
};

}  // namespace kelmoria::testing_support
