#include "KubrixViewer.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "BZip2Streams.h"
#include "EGMSUtils.h"
#include "GEOUtils.h"
#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "JsonLoadSave.h"
#include "MyGLGraphic.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

namespace {

constexpr float Tiny = 0.000001f;

std::vector<std::string> ReadLines(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error(_("Datei kann nicht gelesen werden"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string LowerExtension(const std::string& FileName) {
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return !FileName.empty() && std::filesystem::is_regular_file(FileName, ec);
}

void FreeBlock(TGLBlockPool& Pool, TGLBlock* Block) {
  if (Block && Block->IsUsed == 0) Pool.Remove(Block);
}

}  // namespace

TAffineVector NamedViewCameraPosition(const std::string& View, const TAffineVector& Min, const TAffineVector& Max,
                                      const TAffineVector& Previous) {
  TAffineVector c = VectorScale(VectorAdd(Min, Max), 0.5f);
  for (float& v : c)
    if (v == 0) v = Tiny;
  if (View == "top") return {c[0], 2 * c[2], Tiny - c[1]};
  if (View == "bottom") return {c[0], -2 * c[2], Tiny - c[1]};
  if (View == "front") return {c[0], c[2], 2 * c[1]};
  if (View == "back") return {c[0], c[2], -2 * c[1]};
  if (View == "left") return {-2 * c[0], c[2], -c[1]};
  if (View == "right") return {2 * c[0], c[2], -c[1]};
  return Previous;
}

std::string GeoJsonBlockName(const std::string& Manufacturer, const std::string& Program, const std::string& ODBName) {
  return Manufacturer + "::" + Program + "::" + ODBName;
}

std::string OFMLBlockName(const std::string& Hersteller, const std::string& Serie, const std::string& ODBName,
                          bool Egms) {
  return Hersteller + "_" + Serie + "_" + ODBName + (Egms ? "_EGMS" : "_GEO");
}

TGLBlock* AddBlockFromGEO(TGLBlockPool& Pool, const std::vector<std::string>& Lines, const std::string& Name,
                          const std::string& Version, bool CleanUp) {
  TGLBlock* block = Pool.AddBlock(Name, Version);
  try {
    ReadGEOMesh(*block, Lines, CleanUp);
  } catch (...) {
    FreeBlock(Pool, block);
    throw;
  }
  if (block->Count() == 0) {
    FreeBlock(Pool, block);
    return nullptr;
  }
  return block;
}

TGLBlock* AddBlockFromEGM(TGLBlockPool& Pool, const std::vector<std::string>& Lines, const std::string& Name,
                          const std::string& Version) {
  TGLBlock* block = Pool.AddBlock(Name, Version);
  bool ok = false;
  try {
    ok = ReadEGMSymbol(*block, Lines);
  } catch (...) {
    FreeBlock(Pool, block);
    throw;
  }
  if (!ok || (block->Count() == 0 && block->SnapPoints.empty())) {
    FreeBlock(Pool, block);
    return nullptr;
  }
  return block;
}

TKubrixBlockViewer::TKubrixBlockViewer(QWidget* Parent, std::int32_t Color, bool ShowLines, bool ShowMesh,
                                       bool ShowAxes, bool ShowSnapPoints)
    : TGLBlockViewer(Parent, nullptr, clNone, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints) {
  // the colour is the background's here, not the graphic's
  SetBackgroundColor(Color);
}

void TKubrixBlockViewer::SetCameraByName(const std::string& View, std::int32_t CamStyle) {
  ViewName = View;
  if (!Graphic) return;
  TAffineVector min, max;
  Graphic->ContainerBounds(min, max);
  if (min == TAffineVector{0, 0, 0} && max == TAffineVector{0, 0, 0}) return;
  PerspectivePosition = NamedViewCameraPosition(View, min, max, PerspectivePosition);
  TAffineVector c = VectorScale(VectorAdd(min, max), 0.5f);
  for (float& v : c)
    if (v == 0) v = Tiny;
  Options.CameraMode = CamStyle == 1 ? 1 : 3;
  SetCameraMode(Options.CameraMode);
  UpdateMenus();
  if (CamStyle == 1) {
    TargetPosition = {c[0], c[2] + Graphic->Position()[2], -c[1]};
    if (Target) Target->SetPosition(TargetPosition);
  } else if (Camera) {
    // the fit looks from the named position towards the centre
    Camera->SetPosition(PerspectivePosition);
  }
  FitView();
  Options.TargetPosition = TargetPosition;
  Viewer->Invalidate();
}

void TKubrixBlockViewer::SetBackgroundColor(std::int32_t Color) {
  BackgroundColor = Color;
  if (Color != clNone)
    Viewer->Buffer.BackgroundColor = {static_cast<float>(Color & 0xFF) / 255.f,
                                      static_cast<float>((Color >> 8) & 0xFF) / 255.f,
                                      static_cast<float>((Color >> 16) & 0xFF) / 255.f, 1};
  UpdateMenus();
  UpdateView();
  Viewer->update();
}

void TKubrixBlockViewer::SetDisplayMode(bool Use2D, bool Use2Din3D) {
  Options.Only2D = Use2D;
  Options.Mixed2D3D = Use2Din3D;
  UpdateMenus();
  UpdateView();
}

bool TKubrixBlockViewer::SaveToBlockStream(bool TextureSave, TMemoryStream* Stream, const std::vector<int>& IDs) {
  if (!Stream) return false;
  return kelmoria::SaveToBlockStream(SceneManager(), TextureSave, Stream, IDs, false);
}

void TKubrixBlockViewer::ClearGraphic() {
  if (SceneManager().Sceneqvo) SceneManager().Sceneqvo->ClearObjects();
  Graphic = nullptr;
}

void TKubrixBlockViewer::ShowBlock(TMyGLGraphic* NewGraphic, TGLBlock* Block, bool Plan) {
  SceneManager().Sceneqvo->Render2D = Plan;
  TGLMaterialProxyObject* proxy = Plan ? NewGraphic->AddProxy2D() : NewGraphic->AddProxy3D();
  proxy->SetMasterObject(Block);
  Graphic = NewGraphic;
  Options.Only2D = Plan;
  UpdateView();
  SetCameraMode(Options.CameraMode);
  FitView();
  Viewer->Invalidate();
}

void TKubrixBlockViewer::ConvertGeoToJson(const std::string& GeoFile, const std::string& ODBName,
                                          const std::string& Program, const std::string& Manufacturer,
                                          TMemoryStream* Stream) {
  if (!Stream) return;
  try {
    ClearGraphic();
    Stream->Clear();
    if (!FileExists(GeoFile) || LowerExtension(GeoFile) != ".geo") return;
    TMyGLGraphic* graphic = SceneManager().Sceneqvo->AddGraphic(nullptr);
    TGLBlock* block = nullptr;
    try {
      block = AddBlockFromGEO(*SceneManager().BlockPool, ReadLines(GeoFile),
                              GeoJsonBlockName(Manufacturer, Program, ODBName), "", true);
    } catch (const std::exception&) {
      block = nullptr;
    }
    if (!block) {
      Stream->Clear();
      SceneManager().Sceneqvo->Remove(graphic);
      Graphic = nullptr;
      return;
    }
    ShowBlock(graphic, block, false);
    std::string json;
    WriteBlockJSON(*block, json);
    TMemoryStream plain;
    const auto n = static_cast<std::uint32_t>(json.size());
    const unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    plain.Write(count, 4);
    plain.Write(json.data(), json.size());
    BZCompressStream(&plain, Stream);
  } catch (...) {
    Stream->Clear();
    Graphic = nullptr;
  }
}

void TKubrixBlockViewer::ConvertOFMLBlock(const std::string& AFile, const std::string& ODBName,
                                          const std::string& Serie, const std::string& Hersteller,
                                          const std::string& Version, TMemoryStream* Stream, std::string& Msg) {
  Msg.clear();
  if (!Stream) return;
  try {
    ClearGraphic();
    Stream->Clear();
    if (!FileExists(AFile)) {
      Msg = " Warnung bei: " + AFile + "  --> " + _("Datei nicht gefunden");
      return;
    }
    TMyGLGraphic* graphic = SceneManager().Sceneqvo->AddGraphic(nullptr);
    const std::string ext = LowerExtension(AFile);
    const bool geo = ext == ".geo", egms = ext == ".egms";
    if (!geo && !egms) {
      SceneManager().Sceneqvo->Remove(graphic);
      Graphic = nullptr;
      Msg = " Warnung bei: " + AFile + "  --> " + _("falsche Dateiendung");
      return;
    }
    TGLBlock* block = nullptr;
    const std::vector<std::string> lines = ReadLines(AFile);
    const std::string name = OFMLBlockName(Hersteller, Serie, ODBName, egms);
    try {
      block = geo ? AddBlockFromGEO(*SceneManager().BlockPool, lines, name, Version, false)
                  : AddBlockFromEGM(*SceneManager().BlockPool, lines, name, Version);
    } catch (const std::exception& e) {
      block = nullptr;
      Msg = " Fehler bei: " + AFile + (geo ? "  --> " : "   ") + e.what();
    }
    if (!block) {
      SceneManager().Sceneqvo->Remove(graphic);
      Graphic = nullptr;
      Msg += " Warnung bei: " + AFile + "  --> " + _("leerer Block");
      return;
    }
    ShowBlock(graphic, block, egms);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML");
    root.append_attribute("type") = "Kelmoria gl_block";
    root.append_attribute("version") = 1;
    block->SaveToXML(root);
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw);
    TMemoryStream plain(text.str());
    BZCompressStream(&plain, Stream);
    if (egms)
      for (int i = 0; i < block->Count(); ++i)
        if (auto* lines3 = dynamic_cast<TGLLines*>(block->Children(i))) {
          const TAffineVector p = lines3->Position();
          lines3->SetPosition(p[0], p[1], 0.001f);
        }
    QApplication::processEvents();
  } catch (const std::exception& e) {
    Stream->Clear();
    ClearGraphic();
    Msg = " Fehler bei: " + AFile + "  --> " + e.what();
  }
}

}  // namespace kelmoria
