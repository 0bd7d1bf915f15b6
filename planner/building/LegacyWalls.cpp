// Walls of the older text scenes: each "twand" block a wall of one new
// floor, its 3D inserts the windows and doors.

#include "LegacyWalls.h"

#include <cmath>

#include "GLFloor.h"
#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWall.h"
#include "GLWallElement.h"
#include "WallElementLibrary.h"

namespace kelmoria {

using namespace gl;

namespace {

// One row of the tables below. A null Block matches every name, and Width and Height are factors
// that the insert's scale multiplies.
struct TElementKind {
  const char* Block;
  const char* File;
  float Width, Height;
};

// The old generation's element types by kind; the last row of each table
// is the fallback.
constexpr TElementKind Windows[] = {
    {"ST_FENSTER1_3DT", "fenster1.qvvw", 1.109f, 1.2f},
    {"STANDARD_3DT", "fenster1.qvvw", 0.707f, 0.707f},
    {"STANDARD_MIT_SPROSSEN_3DT", "fenster2.qvvw", 0.707f, 0.707f},
    {"HALBRUND_3DT", "fenster3.qvvw", 0.71f, 1.355001f},
    {"HALBRUND_MIT_SPROSSEN_3DT", "fenster3.qvvw", 0.71f, 1.356f},
    {"HALBRUND_MIT_LAENGSSTEG_3DT", "fenster3.qvvw", 0.71f, 1.3557498f},
    {"STANDARD_DOPPELT_3DT", "fenster1.qvvw", 1.379f, 0.707f},
    {"TANDARD_DOPPELT_MIT_SPROSSE_3DT", "fenster1.qvvw", 1.4145f, 0.707f},
    {"DURCHBRUCH_3DT", "durchbruch1.qvvw", 1, 2},
    {nullptr, "fenster1.qvvw", 0.707f, 0.707f},
};
// Searched from the top, so a new row must stand before the null row to be found.
constexpr TElementKind Doors[] = {
    {"ST_TUER1_3DT", "tür2.qvvw", 1.033f, 2.067f},
    {"DURCHBRUCH_3DT", "durchbruch1.qvvw", 1, 2},
    {"STANDARD_3DT", "tür2.qvvw", 1, 2},
    {"STANDARD_ALT_3DT", "tür2.qvvw", 1.033f, 2.067f},
    {"AUSSCHNITT_3DT", "tür3.qvvw", 1, 2},
    {"AUSSCHNITT_MIT_KREUZ_NORMAL_3DT", "tür1.qvvw", 1, 2},
    {"SSCHNITT_MIT_KREUZ_DIAGONAL_3DT", "tür1.qvvw", 1, 2},
    {"GLAS_3DT", "tür4.qvvw", 1, 2},
    {"GLAS_MIT_SPROSSEN_3DT", "tür4.qvvw", 1, 2},
    {nullptr, "fenster1.qvvw", 0.707f, 0.707f},
};

// Works on a copy and hands it over whole through SetMaterial. Front and back get the same colour,
// and an empty name leaves the part with that colour and no library material.
void SetPartMaterial(TGLMaterialProxyObject* P, const std::string& Name, int Colour) {
  if (!P) return;
  TGLMaterial m = P->Material;
  m.LibMaterialName = Name;
  for (auto* f : {&m.FrontProperties, &m.BackProperties}) {
    f->Diffuse = ColorToVector(static_cast<TColor>(Colour));
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
  P->SetMaterial(m);
}

// More than a test: it asks the manager to add the texture material and reports true only when
// that fails. With an empty name or set, or without a material manager, nothing counts as missing.
bool TextureMissing(TGLSceneManager& Manager, const std::string& Name, const std::string& Set) {
  return !Name.empty() && !Set.empty() && Manager.MaterialManager &&
         !Manager.MaterialManager->AddTextureMaterial(Name, Set, nullptr, 1, 1, 0);
}

}  // namespace

// Any class other than "tuer" is looked up as a window. The null row ends each search, so an
// unknown window name gives fenster1.qvvw with 0.707 by 0.707.
TLegacyElementKind LegacyElementKind(const std::string& ClassName, const std::string& BlockName) {
  const bool door = ClassName == "tuer";
  for (const auto& k : door ? Doors : Windows)
    if (!k.Block || BlockName == k.Block) return {door, k.File, k.Width, k.Height};
  return {};
}

void BuildLegacyWallElement(const ToBlockPolyBlock& Insert, TGLSceneManager& Manager, TGLWall& Wall) {
  // The element joins the wall before it is sized, because the thickness and the limit on the
  // width come from the wall.
  auto* e = static_cast<TGLWallElement*>(Wall.AddChild(std::make_unique<TGLWallElement>(&Wall)));
  const TLegacyElementKind kind = LegacyElementKind(Insert.ClassName, Insert.BlockName);
  // When no file is found the element stays as constructed but is still sized and placed. An error
  // raised while loading passes up to the caller.
  if (const std::string path = FindWallElementFile(kind.File); !path.empty()) e->LoadFromFile(path);
  e->SetAbstandP1(0);
  e->FitToWallThickness();
  const auto& p = Insert.Placement;
  if (kind.Door) {
    e->SetAnschlagWechseln(true);
    if (p.Rotation[2] > 0) e->SetDrehenUm180(true);
  }
  // A negative x scale stands for mirroring, not for size. A door scaled by -0.9 loses the swap
  // set above and goes on with 0.9, since negative sizes are refused.
  float sx = p.Scale[0];
  if (sx < 0) {
    e->SetAnschlagWechseln(false);
    sx = -sx;
  }
  // After the conversion the file's second components stand at z.
  const float sz = std::fabs(p.Scale[2]);
  // A STANDARD_3DT window scaled by 2 becomes 0.707 * 2 = 1.414 m wide.
  e->SetWidth(kind.Width * sx);
  e->SetHeight(kind.Height * sz);
  // The insert is placed from the middle of the wall: in a 4 m wall, -1 gives 1 m from the wall's
  // first point.
  e->SetAbstandP1(Wall.GetLength() / 2 + p.Position[0]);
  // The height is also given from the middle to the middle. With a 2.5 m wall, an offset of 0.1
  // and a height of 1.2 the sill lies at 1.25 + 0.1 - 0.6 = 0.75. It reads the element's own
  // Height, so SetHeight has to come first.
  e->SetBruestung(Wall.heightp1 / 2 + p.Position[2] - e->Height / 2);
  std::string material = Insert.MaterialName;
  if (TextureMissing(Manager, Insert.MaterialName, Insert.TextureSet)) material.clear();
  SetPartMaterial(e->Rahmen, material, Insert.Color);
  for (auto* s : e->Sashes()) SetPartMaterial(s->Fenster, material, Insert.Color);
}

bool BuildLegacyWall(const ToBlockPolyReader& Reader, TGLSceneManager& Manager, TGLBaseSceneObject& Target) {
  auto* floor = dynamic_cast<TGLFloor*>(&Target);
  if (!floor) return false;
  // The old plan's y becomes -z on the floor: (3, 2) turns into (3, 0, -2).
  TGLWall* wall = floor->AddWall({Reader.Node0[0], 0, -Reader.Node0[1]}, {Reader.Node1[0], 0, -Reader.Node1[1]});
  // Still true, since false is kept for a target that isn't a floor.
  if (!wall) return true;
  floor->Layer = Reader.Layer;
  // The file holds millimetres: 2500 becomes 2.5. Height and thickness must be set before the
  // inserts are built, which read both.
  wall->heightp1 = wall->heightp2 = static_cast<float>(Reader.WallHeight) / 1000;
  wall->SetThickness(static_cast<float>(Reader.WallThickness) / 1000);
  wall->PatternColor = ColorToVector(static_cast<TColor>(Reader.Color2D));
  wall->patternindex = LegacyPatternIndex(Reader.BrushStyle);
  // Asked once for both faces, as each call tries to add the material.
  const bool missing = TextureMissing(Manager, Reader.MaterialName, Reader.TextureSet);
  for (TGLWallFace* face : {wall->FirstFace, wall->SecondFace}) {
    if (!face) continue;
    auto& m = face->Material;
    m.LibMaterialName = missing ? std::string() : Reader.MaterialName;
    if (Manager.MaterialManager) m.MaterialLibrary = &Manager.MaterialManager->MaterialLibrary;
    for (auto* f : {&m.FrontProperties, &m.BackProperties}) {
      f->Diffuse = ColorToVector(static_cast<TColor>(Reader.MaterialColor));
      f->Specular = {1, 1, 1, 1};
      f->Shininess = 40;
    }
    m.Texture.Disabled = false;
    m.Texture.TextureMode = TGLTextureMode::tmModulate;
  }
  for (const auto& b : Reader.Blocks3D)
    if (b->IsAvailable(Reader.Pool(), Manager)) BuildLegacyWallElement(*b, Manager, *wall);
  // The joints at both ends are worked out last, when the wall has its final thickness.
  floor->UpdateNodeJoints(wall->point1, true);
  floor->UpdateNodeJoints(wall->point2, true);
  return true;
}

int ImportLegacyWalls(TGLRoomManager& Rooms, const TLegacyLines& Lines) {
  TGLSceneManager* manager = Rooms.SceneManager;
  if (!manager) return 0;
  auto* floor = Rooms.AddNewChild<TGLFloor>();
  floor->SetLayerManager(manager->LayerManager.get());
  floor->SetSceneManager(manager);
  floor->ResetAndPitchTurnRoll(-90, 0, 0);
  int failed = 0;
  try {
    for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
      if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "begin twand") continue;
      TLegacyLines block;
      if (!ExtractBeginEndBlock(Lines, block, "twand", i)) {
        // A block that can't be cut out counts as one failure and ends the search. The walls built
        // so far stay.
        ++failed;
        break;
      }
      ToBlockPolyReader reader(manager->BlockPool);
      if (reader.ReadObject(block)) BuildLegacyWall(reader, *manager, *floor);
      else ++failed;
    }
  } catch (...) {
    // The walls built before the error are kept in a usable state and an empty floor is removed,
    // then the error goes on to the caller.
    floor->RebuildWalls();
    if (floor->Walls().empty()) Rooms.Remove(floor);
    throw;
  }
  floor->RebuildWalls();
  if (floor->Walls().empty()) Rooms.Remove(floor);
  return failed;
}

}  // namespace kelmoria
