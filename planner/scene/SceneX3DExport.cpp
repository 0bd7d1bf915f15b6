// The X3D file of a whole plan (TGLSceneManager::ExportX3D): frame, sky,
// lights and cameras, the floor, one prototype per pool block and one
// instance per placed proxy.
#include <pugixml.hpp>

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GLBase.h"
#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLViewer.h"
#include "POVRayText.h"
#include "PrimitiveExport.h"
#include "Translation.h"
#include "X3DEncodings.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {

// Shows the wait cursor for its lifetime, also when an exception leaves the scope. Without a GUI
// application, as in a console run, the cast is null and the cursor calls are skipped. The flag is
// kept so that each override has its matching restore.
struct TWaitCursor {
  bool on = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  TWaitCursor() {
    if (on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TWaitCursor() {
    if (on) QGuiApplication::restoreOverrideCursor();
  }
};

// Declares one prototype field. Value is the default for instances that set none of their own.
void Field(pugi::xml_node Interface, const char* Name, const char* Type, const char* Value) {
  auto f = Interface.append_child("field");
  f.append_attribute("name") = Name;
  f.append_attribute("type") = Type;
  f.append_attribute("accessType") = "inputOutput";
  f.append_attribute("value") = Value;
}

// A block as a prototype: its colour, transparency and texture come from
// each instance.
void DeclareBlock(const TGLBlock& Block, pugi::xml_node Scene) {
  auto proto = Scene.append_child("ProtoDeclare");
  proto.append_attribute("name") = Block.Name.c_str();
  auto interface = proto.append_child("ProtoInterface");
  Field(interface, "color", "SFColor", "0.8 0.8 0.8");
  Field(interface, "alpha", "SFFloat", "0");
  if (X3DWithTextures) Field(interface, "texture", "MFString", "");
  // X3D renders only the first node of a ProtoBody, so a single Group has to hold all children.
  auto body = proto.append_child("ProtoBody").append_child("Group");
  for (int i = 0; i < Block.Count(); ++i) {
    const TGLBaseSceneObject* c = Block.Children(i);
    if (!c->Visible) continue;
    // Free forms go out as meshes and other children are tried as primitives. The true in both
    // calls connects their colours to the instance's fields.
    if (const auto* ff = dynamic_cast<const TGLFreeForm*>(c))
      ExportX3DMesh(*ff, body, true);
    else
      PrimitiveToX3D(*c, body, true);
  }
}

// Walks the tree depth first and lists each block once, in order of first use, since a second
// prototype of the same name would clash. Proxies without a block are passed over, but their
// children are still visited.
void UsedBlocks(const TGLBaseSceneObject& Object, std::vector<const TGLBlock*>& Blocks) {
  if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(&Object))
    if (const TGLBlock* b = p->Block(); b && std::find(Blocks.begin(), Blocks.end(), b) == Blocks.end()) Blocks.push_back(b);
  for (int i = 0; i < Object.Count(); ++i) UsedBlocks(*Object.Children(i), Blocks);
}

std::string ColourText(const TVector& c) { return POVFloatStr(c[0]) + " " + POVFloatStr(c[1]) + " " + POVFloatStr(c[2]); }

}  // namespace

std::string SceneX3DText(TGLSceneManager& Manager, const std::string& ExportFolder) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto root = doc.append_child("X3D");
  root.append_attribute("profile") = "Immersive";
  root.append_attribute("version") = "3.2";
  auto scene = root.append_child("Scene");
  auto nav = scene.append_child("NavigationInfo");
  nav.append_attribute("speed") = "2";
  // The inner quotes belong to the value: X3D lists several strings in one attribute this way.
  nav.append_attribute("type") = "\"WALK\" \"ANY\"";
  auto background = scene.append_child("Background");
  if (Manager.Sky && Manager.Sky->Visible) {
    // X3D takes one colour more than angles. The first is straight up, or straight down for the
    // ground; the others sit at the angles in radians, here about 45 and 90 degrees.
    background.append_attribute("skyColor") = "0.3 0.5 0.9,0.35 0.55 0.9, 0.8 0.9 1";
    background.append_attribute("skyAngle") = "0.785, 1.571";
    background.append_attribute("groundColor") = "0.6 0.7 0.9,0.6 0.7 0.9,0.8 0.9 1";
    background.append_attribute("groundAngle") = "0.785, 1.571";
  } else {
    // Without a viewer the background falls back to white.
    const TVector c = Manager.Viewer() ? Manager.Viewer()->Buffer.BackgroundColor : TVector{1, 1, 1, 1};
    background.append_attribute("skyColor") = ColourText(c).c_str();
  }
  if (Manager.LightManager) Manager.LightManager->ExportX3D(scene);
  if (Manager.CameraManager) Manager.CameraManager->ExportX3D(scene);
  if (Manager.Floor && Manager.Floor->Visible) {
    // The plane's size is its scale: it spans the paper times the plan's scale.
    const float w = Manager.Floor->Width * Manager.Floor->Scale()[0], d = Manager.Floor->Height * Manager.Floor->Scale()[1];
    auto t = scene.append_child("Transform");
    // The plan's depth runs along negative Z. A floor of 29.7 by 21 is centred at 14.85 and -10.5,
    // so one corner lies at the origin. The box is 0.005 thick and centred at -0.005, so its top
    // is at -0.0025 and does not coincide with faces at height 0.
    t.append_attribute("translation") = X3DPointText({w / 2, -0.005f, -d / 2}).c_str();
    auto shape = t.append_child("Shape");
    ExportX3DMaterial(shape, Manager.Floor->Material, false);
    shape.append_child("Box").append_attribute("size") = X3DPointText({w, 0.005f, d}).c_str();
  }
  // One list for both trees, so a block used by furniture and by a door is declared once.
  std::vector<const TGLBlock*> blocks;
  if (Manager.Sceneqvo) UsedBlocks(*Manager.Sceneqvo, blocks);
  // The doors and windows are proxies on pool blocks as well.
  if (Manager.RoomManager) UsedBlocks(*Manager.RoomManager, blocks);
  // X3D requires a prototype to be declared before its first instance, so this must precede the
  // two exports below.
  for (const TGLBlock* b : blocks) DeclareBlock(*b, scene);
  if (Manager.Sceneqvo) Manager.Sceneqvo->ExportX3D(scene, X3DWithTextures, ExportFolder);
  if (Manager.RoomManager) Manager.RoomManager->ExportX3D(scene);
  std::ostringstream out;
  // The encoding must match the one named in the declaration built above.
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

std::vector<std::string> TGLSceneManager::ExportX3D(const std::string& FileName) {
  TWaitCursor wait;
  // Global list; emptied so that the result names textures of this run only.
  X3DMissingTextures.clear();
  const std::filesystem::path target(FileName);
  const std::string folder = target.parent_path().string();
  // X3DExportPath is global too. It points to the target's folder just while the text is built and
  // is put back on both ways out.
  const std::string keptPath = X3DExportPath;
  X3DExportPath = folder.empty() ? std::string() : folder + "/";
  std::string text;
  try {
    text = SceneX3DText(*this, folder);
  } catch (...) {
    X3DExportPath = keptPath;
    throw;
  }
  X3DExportPath = keptPath;
  // Written beside the target first, so a failure leaves no half file.
  const std::string temp = FileName + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Write errors may surface only when the buffer is emptied, so the stream is checked after the
    // flush and again after closing. Closing also comes before the rename, which can fail on an
    // open file.
    out.flush();
    if (out) {
      out.close();
      if (out) std::filesystem::rename(temp, target, ec);
      else ec = std::make_error_code(std::errc::io_error);
    } else {
      ec = std::make_error_code(std::errc::io_error);
    }
  }
  if (ec || !std::filesystem::exists(target)) {
    // Passing ec keeps a failed removal from throwing in place of the message below.
    std::filesystem::remove(temp, ec);
    throw Tqvo_exception(_("Die X3D-Datei kann nicht geschrieben werden: ") + FileName);
  }
  // A global is not moved implicitly on return; without std::move the list would be copied.
  return std::move(X3DMissingTextures);
}

}  // namespace kelmoria
