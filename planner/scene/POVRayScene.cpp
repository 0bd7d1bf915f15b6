#include "POVRayScene.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "GLBase.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "POVRayText.h"
#include "PrimitiveExport.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {

void UsedBlocks(const TGLBaseSceneObject& Object, std::set<const TGLBlock*>& Blocks) {
  if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(&Object))
    if (const TGLBlock* b = p->Block()) Blocks.insert(b);
  for (int i = 0; i < Object.Count(); ++i) UsedBlocks(*Object.Children(i), Blocks);
}

// The block's geometry under its name, as the placed proxies refer to it.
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
  if (parts.empty()) return;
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
  lines.push_back("global_settings");
  lines.push_back("{");
  lines.push_back("\tassumed_gamma 1.0");
  if (Options.Radiosity) lines.push_back("\tradiosity { count " + std::to_string(Options.RadiosityCount) + " }");
  lines.push_back("}");
  lines.push_back("");
  lines.push_back("background { color rgb <1, 1, 1> }");
  lines.push_back("");
  if (Manager.CameraManager) Manager.CameraManager->ExportPOVRay(lines);
  if (Manager.LightManager) Manager.LightManager->ExportPOVRay(lines, Options.AreaShadows, Options.AreaShadowSteps);
  lines.push_back("");
  if (Manager.Sceneqvo) {
    std::set<const TGLBlock*> blocks;
    UsedBlocks(*Manager.Sceneqvo, blocks);
    for (const TGLBlock* b : blocks) DeclareBlock(*b, lines);
    Manager.Sceneqvo->ExportPOVRay(lines);
  }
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
