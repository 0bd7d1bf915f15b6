#include "POVRayScene.h"

#include <filesystem>
#include <fstream>
#include <algorithm>

#include "GLBase.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLViewer.h"
#include "POVRayText.h"
#include "PrimitiveExport.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {

// In the order met, each once: the file reads the same on every export.
void UsedBlocks(const TGLBaseSceneObject& Object, std::vector<const TGLBlock*>& Blocks) {
  if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(&Object))
    if (const TGLBlock* b = p->Block(); b && std::find(Blocks.begin(), Blocks.end(), b) == Blocks.end()) Blocks.push_back(b);
  for (int i = 0; i < Object.Count(); ++i) UsedBlocks(*Object.Children(i), Blocks);
}

// The block's geometry under its name, as the placed proxies refer to it;
// a block with nothing to draw (lines only, or empty) is an empty box, so
// that every name a proxy uses is declared.
void DeclareBlock(const TGLBlock& Block, TPOVLines& Lines) {
  TPOVLines parts;
  for (int i = 0; i < Block.Count(); ++i) {
    const TGLBaseSceneObject* c = Block.Children(i);
    if (const auto* ff = dynamic_cast<const TGLFreeForm*>(c)) {
      ExportPOVMesh(*ff, parts, false);
    } else {
      PrimitiveToPOV(*c, parts);
    }
  }
  if (parts.empty()) {
    Lines.insert(Lines.end(), {"#declare " + Block.Name + " = box", "{", "\t<0,0,0> <0,0,0>", "}", ""});
    return;
  }
  Lines.push_back("#declare " + Block.Name + " = union");
  Lines.push_back("{");
  Lines.insert(Lines.end(), parts.begin(), parts.end());
  // A union needs two members: an empty sphere keeps one part valid.
  Lines.push_back("\tsphere { <0, 0, 0>, 0 }");
  Lines.push_back("}");
  Lines.push_back("");
}

}  // namespace

std::vector<std::string> ExportPOVRayScene(const TGLSceneManager& Manager, const TPOVSceneOptions& Options) {
  TPOVLines lines;
  lines.push_back("#include \"colors.inc\"");
  lines.push_back("");
  lines.push_back("global_settings");
  lines.push_back("{");
  lines.push_back("\tmax_trace_level 10");
  if (Options.Radiosity)
    lines.insert(lines.end(), {"\tradiosity {", "\t\tpretrace_start 0.08", "\t\tpretrace_end   0.01",
                               "\t\tcount " + std::to_string(Options.RadiosityCount), "\t\tnearest_count 6", "\t\terror_bound 1",
                               "\t\trecursion_limit 1", "\t\tgray_threshold 0", "\t\tbrightness 0.5", "\t}"});
  lines.push_back("}");
  lines.push_back("");
  if (Manager.Sky && Manager.Sky->Visible) {
    lines.push_back(
        "sky_sphere { pigment { gradient y color_map { [ 0.3  color <0.62,0.79,0.94> ] [ 0.5  color <0.8,0.9,1> ] "
        "[ 0.55  color <0.45,0.6,0.9> ]} scale 2 translate -1 }}");
  } else {
    const TVector c = Manager.Viewer() ? Manager.Viewer()->Buffer.BackgroundColor : TVector{1, 1, 1, 1};
    lines.push_back("background {color" + POVVectorStr({c[0], c[1], c[2]}) + "}");
  }
  lines.push_back("");
  if (Manager.LightManager) Manager.LightManager->ExportPOVRay(lines, Options.AreaShadows, Options.AreaShadowSteps);
  if (Manager.CameraManager) Manager.CameraManager->ExportPOVRay(lines);
  lines.push_back("");
  if (Manager.Floor && Manager.Floor->Visible) {
    const float w = Manager.Floor->Width * Manager.Floor->Scale()[0], d = Manager.Floor->Height * Manager.Floor->Scale()[1];
    lines.insert(lines.end(), {"//Boden", "box", "{", "\t<0,0,-0.001> " + POVVectorStr({w, d, -0.001f}),
                               "\trotate " + POVRotationStr(*Manager.Floor)});
    ExportPOVTexture(Manager.Floor->Material, lines, false, false, 0, 1, 1, true);
    lines.push_back("}");
    lines.push_back("");
  }
  std::vector<const TGLBlock*> blocks;
  if (Manager.Sceneqvo) UsedBlocks(*Manager.Sceneqvo, blocks);
  // The doors and windows are proxies on pool blocks as well.
  if (Manager.RoomManager) UsedBlocks(*Manager.RoomManager, blocks);
  for (const TGLBlock* b : blocks) DeclareBlock(*b, lines);
  if (Manager.Sceneqvo) Manager.Sceneqvo->ExportPOVRay(lines);
  if (Manager.RoomManager) Manager.RoomManager->ExportPOVRay(lines);
  return lines;
}

void SavePOVRayScene(const TGLSceneManager& Manager, const TPOVSceneOptions& Options, const std::string& FileName) {
  const auto lines = ExportPOVRayScene(Manager, Options);
  // Written beside the target first: a failure keeps the old scene file and
  // leaves no half one.
  const std::string temp = FileName + ".tmp";
  std::error_code ec;
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
    out.flush();
    out.close();
    written = static_cast<bool>(out);
  }
  if (written) std::filesystem::rename(temp, FileName, ec);
  if (!written || ec) {
    std::filesystem::remove(temp, ec);
    throw Tqvo_exception(_("Die Datei kann nicht geschrieben werden: ") + FileName);
  }
}

}  // namespace kelmoria
