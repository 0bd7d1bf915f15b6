/*
 * Turns catalogue XML into a tree of proxies below a graphic, one branch for 2D and one for 3D.
 * The list readers set up a shared context and hand each child to an element reader, which adds a
 * proxy, reads its placement and shape, and calls itself for nested elements with that proxy as
 * parent. Simple shapes are built at once in new pool blocks; catalogue references are looked up
 * by name and version, and new ones are mostly noted in the block records. A proxy left with
 * neither children nor master is taken out again, which is why that test follows the children.
 */
#include "ODBReader.h"

#include "ODBNames.h"

#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "GLBlockBuilders.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "ODBHole.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

EODBHoleError::EODBHoleError() : std::runtime_error(_("Hole konnte nicht erzeug werden")) {}

namespace {

// Touches ASCII letters only, so the bytes of UTF-8 umlauts pass through unchanged.
std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Text(pugi::xml_node Node, const char* Name, const char* Default = "") {
  const auto c = Node.child(Name);
  // The default stands in for a missing child only. A child that is present but empty gives "",
  // which Number reads as 0 even where the default is "1".
  return c ? std::string(c.text().get()) : std::string(Default);
}

// A number with "."; what does not read gives 0.
float Number(const std::string& s) {
  float v = 0;
  const char* b = s.data();
  while (b < s.data() + s.size() && *b == ' ') ++b;
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first. It
  // ignores the locale and stops at the first character that does not fit: "12.5mm" gives 12.5 and
  // "1,5" gives 1.
  if (b < s.data() + s.size() && *b == '+') ++b;
  const auto r = std::from_chars(b, s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", which must not get into positions or scales.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}
float Number(pugi::xml_node Node, const char* Name, const char* Default) { return Number(Text(Node, Name, Default)); }

std::vector<std::string> SplitLines(const std::string& s) {
  // Empty text gives no lines at all, so callers test for that before they read the first one.
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(s);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}
// A missing line counts as 0, so shapes with too few lines are still built, with zero sizes.
float LineNumber(const std::vector<std::string>& L, std::size_t i) { return i < L.size() ? Number(L[i]) : 0; }

std::string AfterLastColon(const std::string& s) {
  const auto p = s.rfind(':');
  return p == std::string::npos ? s : s.substr(p + 1);
}

std::string NewGUID() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString(); }
std::string RandomText(int Max) {
  static std::mt19937 rng{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int>(0, Max)(rng));
}

TGLBlockPool* PoolOf(ODBReadContext& C) {
  // Without a graphic, a scene manager or a pool the result is null, and the builders then give no
  // block.
  TGLSceneManager* m = C.Graphic ? C.Graphic->SceneManager() : nullptr;
  return m ? m->BlockPool : nullptr;
}

TGLBlock* NewPrimitiveBlock(ODBReadContext& C, const std::string& Prefix) {
  TGLBlockPool* pool = PoolOf(C);
  // The GUID keeps each simple shape in a block of its own; these are not shared between elements.
  return pool ? pool->AddBlock(Prefix + NewGUID(), RandomText(899999)) : nullptr;
}

// The block is taken out of the pool again when its builder fails.
template <class F>
TGLBlock* Guarded(ODBReadContext& C, const std::string& Prefix, F Build) {
  TGLBlock* b = NewPrimitiveBlock(C, Prefix);
  if (!b) return nullptr;
  try {
    Build(*b);
    return b;
  } catch (const EODBHoleError&) {
    // This handler has to come before the one for std::exception, its base class, or the hole
    // error would be swallowed there.
    b->Parent()->Remove(b);
    throw;
  } catch (const std::exception&) {
    b->Parent()->Remove(b);
    // Any other failure costs just this block: the caller gets null and goes on reading.
    return nullptr;
  }
}

TGLBlock* FindOrAddCatalogueBlock(ODBReadContext& C, const std::string& BlockName, const std::string& Version, bool& Added) {
  // Added tells the caller that the block is new and still has to be noted; a block already in the
  // pool is handed back without a second record.
  Added = false;
  TGLBlockPool* pool = PoolOf(C);
  if (!pool) return nullptr;
  if (TGLBlock* b = pool->FindBlock(BlockName, Version)) return b;
  Added = true;
  return pool->AddBlock(BlockName, Version);
}

void FreeIfEmpty(TGLMaterialProxyObject*& P, ODBReadContext* C) {
  // A child or a master is reason enough to stay. Otherwise P is null afterwards, so callers must
  // not use it again.
  if (P->Count() > 0 || P->MasterObject) return;
  if (C && C->Layers && !C->Layers->empty()) {
    auto& objects = C->Layers->back().Objects;
    objects.erase(std::remove(objects.begin(), objects.end(), P), objects.end());
  }
  P->Parent()->Remove(P);
  P = nullptr;
}

void PlainMaterial(TGLMaterialProxyObject& P, const TVector& Diffuse) {
  TGLMaterial m = P.Material;
  if (TGLSceneManager* s = P.SceneManager(); s && s->MaterialManager) m.MaterialLibrary = &s->MaterialManager->MaterialLibrary;
  for (auto* f : {&m.FrontProperties, &m.BackProperties}) {
    f->Diffuse = Diffuse;
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
  P.SetMaterial(m);
}

constexpr float ToRadians = std::numbers::pi_v<float> / 180;

}  // namespace

float ClampToRange(float Value, float Bound1, float Bound2) {
  // The bounds may come in either order: 12 against 10 and 5 gives 10.
  const float lo = std::min(Bound1, Bound2), hi = std::max(Bound1, Bound2);
  return Value < lo ? lo : Value > hi ? hi : Value;
}

float ClampAngleToRange(float Value, float Bound1, float Bound2) {
  const float lo = std::min(Bound1, Bound2), hi = std::max(Bound1, Bound2);
  if (lo <= Value && Value <= hi) return Value;
  // From the lower bound upwards, a range of a full turn or more limits nothing.
  if (Value >= lo && hi - lo >= 360) return Value;
  // The number of the turn an angle lies in: 400 is in turn 1, 90 in turn 0 and -10 in turn -1.
  const auto turn = [](float x) {
    const float q = x / 360;
    return q < 0 ? std::trunc(q) - 1 : std::floor(q);
  };
  if (Value > hi) {
    if (turn(lo) < turn(Value)) {
      // The range is moved into the turn of the value, so the result keeps its full turns. For 0
      // to 90, 400 is held against 360 to 450 and stays, while 500 becomes 450; 200 lies in the
      // same turn as 0 and gives 90.
      const float shift = (turn(Value) - turn(lo)) * 360;
      return ClampToRange(Value, lo + shift, hi + shift);
    }
    return hi;
  }
  if (turn(Value) < turn(hi)) {
    // The same downwards: for 0 to 90, -300 is held against -360 to -270 and stays, while -100
    // becomes -270.
    const float shift = (turn(hi) - turn(Value)) * 360;
    return ClampToRange(Value, lo - shift, hi - shift);
  }
  return lo;
}

bool ReadODB2DElement(pugi::xml_node Element, gl::TGLBaseSceneObject& Parent, ODBReadContext& C) {
  // Leaves before a proxy is made, so the nested elements are hidden too.
  if (Text(Element, "OVi") == "0") return false;
  auto* p = Parent.AddNewChild<TGLMaterialProxyObject>(C.Graphic ? C.Graphic->SceneManager() : nullptr);
  if (C.Graphic) C.Graphic->SetColor2D(PlannerDefaults.Color2D);
  PlainMaterial(*p, ColorToVector(PlannerDefaults.Color2D));
  float x = Number(Element, "OxO", "0"), y = Number(Element, "OyO", "0");
  float roll = Number(Element, "ORo", "0");
  float sx = Number(Element, "OxS", "1"), sy = Number(Element, "OyS", "1");
  TGLBlock* block = nullptr;
  bool found = false;
  const auto info = Element.child("OCrI");
  // Without shape text the single line "1" stands in; it names no shape, and the proxy can still
  // serve as a group.
  const auto lines = SplitLines(info ? Text(info, "ICt", "1") : std::string("1"));
  if (auto egms = info.child("EgmsI")) {
    std::string name = Upper(Text(egms, "ENa"));
    // A name in the second line replaces the one from ENa when the first line says "egms".
    if (lines.size() > 1 && Lower(lines[0]) == "egms") name = Upper(lines[1]);
    if (name.find("::") != std::string::npos) name = AfterLastColon(name);
    const std::string version = Text(egms, "EVe", "1"), maker = Text(egms, "EMf"), series = Text(egms, "ESe");
    if (!name.empty()) {
      const std::string blockName = maker + "_" + series + "_" + name + "_EGMS";
      bool added = false;
      block = FindOrAddCatalogueBlock(C, blockName, version, added);
      found = block != nullptr;
      // Noted only when the block is new, so a symbol used many times appears once in the records.
      if (added && C.Blocks) C.Blocks->push_back({{blockName, version, name, maker, series, "EGMS"}});
    }
  } else if (!lines.empty()) {
    const std::string kind = Lower(lines[0]);
    // Taken before the arc adds its start angle to roll.
    const float r = roll * ToRadians;
    if (kind == "quadrat") {
      block = Guarded(C, "quadrat_", [&](TGLBlock& b) { BuildRectangleBlock(b, C.Filled, 1, 1); });
      // The position moves by half the width along the rolled direction and by half the height in
      // y: 4 x 2 at (0, 0) without roll goes to (2, 1).
      x += std::cos(r) * sx / 2;
      y += std::sin(r) * sx / 2 + sy / 2;
    } else if (kind == "circle") {
      block = Guarded(C, "circle_", [&](TGLBlock& b) { BuildCircleBlock(b, C.Filled, 1); });
    } else if (kind == "ellipse" && lines.size() > 2) {
      block = Guarded(C, "ellipse_", [&](TGLBlock& b) { BuildCircleBlock(b, C.Filled, 1); });
      // The circle is stretched by the proxy's scale: the third line acts on x, the second on y.
      sx *= LineNumber(lines, 2);
      sy *= LineNumber(lines, 1);
    } else if (kind == "arc" && lines.size() > 2) {
      // The arc is built with its span alone and then rolled to its start: 30 to 120 degrees is an
      // arc of 90 rolled by 30.
      const float a1 = LineNumber(lines, 1), a2 = LineNumber(lines, 2);
      block = Guarded(C, "arc_", [&](TGLBlock& b) { BuildArcBlock(b, C.Filled, a2 - a1, 1); });
      roll += a1;
    } else if (kind == "hline") {
      block = Guarded(C, "hline_", [&](TGLBlock& b) { BuildLineXBlock(b); });
      x += std::cos(r) * sx / 2;
      y += std::sin(r) * sx / 2;
    } else if (kind == "vline") {
      block = Guarded(C, "vline_", [&](TGLBlock& b) { BuildLineYBlock(b); });
      y += sy / 2;
    } else if (kind == "dline") {
      block = Guarded(C, "dline_", [&](TGLBlock& b) { BuildDiagonalLineBlock(b); });
      x += roll != 0 ? -sx / 2 : sx / 2;
      y += sy / 2;
    }
    found = block != nullptr;
  }
  // Set only now, because the shapes above still change position, roll and scale.
  p->SetPosition(x, y, 0);
  p->SetRollAngle(roll);
  p->SetScale({sx, sy, 1});
  p->SetMasterObject(block);
  bool nested = false;
  if (auto child = Element.child("child"))
    for (auto item : child.children())
      if (ReadODB2DElement(item, *p, C)) nested = true;
  // 2D proxies never enter the layer records, so there is no context to pass.
  FreeIfEmpty(p, nullptr);
  return nested || found;
}

bool ReadODB3DElement(pugi::xml_node Element, gl::TGLBaseSceneObject& Parent, ODBReadContext& C) {
  auto* p = Parent.AddNewChild<TGLMaterialProxyObject>(C.Graphic ? C.Graphic->SceneManager() : nullptr);
  p->TextureRepeat = true;
  PlainMaterial(*p, {0.5f, 0.5f, 0.5f, 1});
  // The element's own data; without it the proxy is a plain group for its children.
  const auto own = Element.child("odb3dI");
  bool excluded = false, built = false, diff = false;
  TGLBlock* block = nullptr;
  std::string layer, material, firstPart;
  if (own) {
    // A missing OEx reads as "0" and excludes the element as well. Its children are then skipped
    // and the proxy goes at the end.
    excluded = Text(own, "OEx", "0") == "0";
    if (!excluded) {
      // The catalogue has y upwards, the scene z: (x, y, z) becomes (x, -z, y), so (100, 720, 50)
      // goes to (100, -50, 720). The angles below follow the same change of axes.
      TAffineVector pos{Number(own, "OxO", "0"), -Number(own, "OzO", "0"), Number(own, "OyO", "0")};
      p->SetPitchAngle(-Number(own, "OxR", "0"));
      p->SetRollAngle(Number(own, "OyR", "0"));
      p->SetTurnAngle(-Number(own, "OzR", "0"));
      // The material fields may stand in an OMa child or directly in the element.
      const auto ma = own.child("OMa") ? own.child("OMa") : own;
      layer = Text(ma, "OMaL");
      material = Text(ma, "OMaB");
      std::string secondPart, lastPart;
      // Needs the whole name, as the material is cut down to its last part below.
      SplitODBName(material, firstPart, secondPart, lastPart);
      p->TexturRotation = Number(ma, "OMRz", "0");
      p->TextureVector = Text(ma, "OMRA");
      // A layer is needed for the element to be recorded at all, so a material without one gets a
      // random number as its layer.
      if (!material.empty() && layer.empty()) layer = RandomText(8999999);
      std::string space;
      if (material.find("::") != std::string::npos) {
        // The part before the last colon is kept for the colour test below: "::egr::aci::ACI7,2"
        // leaves "::egr::aci:" here and "ACI7" as the material.
        space = Lower(material.substr(0, material.rfind(':')));
        material = AfterLastColon(material);
        material = material.substr(0, material.find(','));
      }
      const auto info = own.child("OCrI");
      const auto lines = SplitLines(info ? Text(info, "ICt", "1") : std::string("1"));
      const std::string kind = lines.empty() ? std::string() : Lower(lines[0]);
      // Entries count from 0, and entry 0 is the kind of shape.
      const auto L = [&](std::size_t i) { return LineNumber(lines, i); };
      std::string maker;
      if (kind == "clsref") {
        try {
          std::string cls = lines.size() > 1 ? lines[1] : std::string();
          cls = Lower(cls.find("::") != std::string::npos ? AfterLastColon(cls) : cls);
          // The value and its two limits. They are used only where the element's own offset or
          // angle is still 0, so an explicit placement wins: 450 within 0 to 400 gives 400. No
          // block comes of this kind, so the proxy lasts only if children use its placement.
          const float v = L(3), a = L(4), b = L(5);
          if ((cls == "goxltrans" || cls == "goxlrtrans") && pos[0] == 0) pos[0] = ClampToRange(v, a, b);
          else if ((cls == "goyltrans" || cls == "goylrtrans") && pos[2] == 0) pos[2] = ClampToRange(v, a, b);
          else if ((cls == "gozltrans" || cls == "gozlrtrans" || cls == "godrawer") && pos[1] == 0) pos[1] = -ClampToRange(v, a, b);
          else if (cls == "goxlrot" && p->PitchAngle() == 0) p->SetPitchAngle(ClampAngleToRange(v, a, b));
          else if (cls == "goylrot" && p->RollAngle() == 0) p->SetRollAngle(-ClampAngleToRange(v, a, b));
          else if (cls == "gozlrot" && p->TurnAngle() == 0) p->SetTurnAngle(ClampAngleToRange(v, a, b));
        } catch (const std::exception&) {
        }
      } else if (kind == "block") {
        block = Guarded(C, "block_", [&](TGLBlock& b) {
          auto* c = b.AddNewChild<TGLCubeEx>();
          c->CubeWidth = L(3), c->CubeDepth = L(2), c->CubeHeight = L(1);
          c->SetPosition(L(3) / 2, -L(1) / 2, L(2) / 2);
        });
      } else if (kind == "frame") {
        block = Guarded(C, "block_", [&](TGLBlock& b) {
          const float bar = L(1), h = L(2), depth = L(3), width = L(4);
          const auto cube = [&](float w, float d, float x, float z) {
            auto* c = b.AddNewChild<TGLCubeEx>();
            c->CubeWidth = w, c->CubeDepth = d, c->CubeHeight = h;
            c->SetPosition(x, -h / 2, z);
          };
          // The side bars are shortened by two bar widths to fit between the full-width ones. With
          // bar 50, depth 600 and width 400 they are 500 long at x = 25 and 375, and the others
          // lie at z = 25 and 575.
          cube(bar, depth - 2 * bar, bar / 2, depth / 2);
          cube(bar, depth - 2 * bar, width - bar / 2, depth / 2);
          cube(width, bar, width / 2, bar / 2);
          cube(width, bar, width / 2, depth - bar / 2);
        });
      } else if (kind == "imp") {
        // A part without a layer of its own takes the one last remembered from a CSG group.
        if (layer.empty()) layer = C.CSGLayer, material = C.CSGMaterial, firstPart = C.CSGFirstPart;
        const auto imp = info.child("ImpI");
        if (imp && lines.size() == 5) {
          p->SetScale({L(3), L(1), L(2)});
          std::string name = Upper(lines[4]);
          if (name.find("::") != std::string::npos) name = AfterLastColon(name);
          // The name is upper case by now, so this test catches every spelling: "chair.3ds"
          // becomes CHAIR.
          if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".3DS") == 0) name.resize(name.size() - 4);
          const std::string version = Text(imp, "IpV", "1"), series = Text(imp, "ISe");
          maker = Text(imp, "IMf");
          if (!name.empty() && name != "TOP") {
            const std::string blockName = maker + "_" + series + "_" + name + "_GEO";
            bool added = false;
            block = FindOrAddCatalogueBlock(C, blockName, version, added);
            if (added && block) {
              // A snap point block is complete with its one point and is left out of the block
              // records.
              if (name.find("QVOFANGPUNKT") != std::string::npos) block->SnapPoints.push_back({0, 0, 0});
              else if (C.Blocks) C.Blocks->push_back({{blockName, version, name, maker, series, "GEO"}});
            }
          }
        }
      } else if (kind == "sphere") {
        block = Guarded(C, "block_", [&](TGLBlock& b) { b.AddNewChild<TGLSphereEx>()->Radius = L(1); });
      } else if (kind == "cyl") {
        block = Guarded(C, "block_", [&](TGLBlock& b) {
          auto* c = b.AddNewChild<TGLCylinderEx>();
          c->BottomRadius = c->TopRadius = L(1);
          c->Height = L(2);
          c->SetPosition(0, 0, L(2) / 2);
        });
      } else if (kind == "hole") {
        // Built without Guarded because any failure here, even a missing pool, has to become a
        // hole error. That error also leaves the list reader, so the elements after it are not
        // read.
        TGLBlock* b = NewPrimitiveBlock(C, "hole_");
        try {
          TODBHole hole;
          hole.Hole.OffsetZ = L(1), hole.Hole.OffsetX = L(2), hole.Hole.Height = L(3), hole.Hole.SizeZ = L(4), hole.Hole.SizeX = L(5);
          hole.Hole.Shape = lines.size() > 6 ? lines[6] : std::string();
          hole.Object.Closed = lines.size() > 7 && lines[7] == "1";
          hole.Object.Height = L(8), hole.Object.SizeZ = L(9), hole.Object.SizeX = L(10);
          hole.Object.Shape = lines.size() > 11 ? lines[11] : std::string();
          if (!b) throw EODBHoleError();
          // The order matters: the indices are laid out from the sizes of the finished rings.
          hole.BuildRings();
          hole.BuildIndices();
          BuildOutlineMesh(hole.Vertices, hole.Indices, {}, *b);
          block = b;
        } catch (const std::exception&) {
          if (b) b->Parent()->Remove(b);
          throw EODBHoleError();
        }
      } else if (kind == "top" || kind == "union csg" || kind == "diff csg" || kind == "inter csg") {
        // Remembered in the shared context for imported parts read later; a group without a layer
        // leaves the earlier values standing.
        if (!layer.empty()) C.CSGLayer = layer, C.CSGMaterial = material, C.CSGFirstPart = firstPart;
        diff = kind == "diff csg";
      } else if (kind == "polyg") {
        block = Guarded(C, "polyg", [&](TGLBlock& b) {
          const int n = static_cast<int>(L(1));
          // The kind, the count and three numbers a point: 4 points need 14 lines. A negative
          // count is caught before the cast to unsigned could turn it into a huge one.
          if (n < 0 || static_cast<std::size_t>(3 * n + 2) > lines.size()) throw std::runtime_error("polyg");
          std::vector<TAffineVector> pts;
          for (int i = 1; i <= n; ++i) {
            const auto k = static_cast<std::size_t>(3 * i);
            // Point 1 stands in entries 2, 3 and 4 and is stored as (entry 4, entry 2, entry 3).
            pts.push_back({L(k + 1), L(k - 1), L(k)});
          }
          BuildPolylineBlock(b, pts, true);
        });
      }
      // Comes after the shapes because a class reference may still change the position.
      p->SetPosition(pos);
      built = block != nullptr;
      if (!lines.empty() && !layer.empty() && C.Layers) {
        // Elements with the same layer and first name part share one record; its material, maker
        // and colour come from the element that opened it.
        auto it = std::find_if(C.Layers->begin(), C.Layers->end(),
                               [&](const TOFMLLayerRecord& r) { return r.LayerName == layer && r.OMs == firstPart; });
        if (it != C.Layers->end()) {
          it->Objects.push_back(p);
        } else {
          TOFMLLayerRecord r;
          r.LayerName = layer;
          r.ManufacturerKey = maker;
          r.MaterialName = Upper(material);
          r.Objects.push_back(p);
          r.OMs = firstPart;
          r.OSs = secondPart;
          const std::string lm = Lower(material);
          if (space.find("egr") != std::string::npos && space.find("aci") != std::string::npos) {
            if (const auto a = lm.find("aci"); a != std::string::npos) {
              int index = 0;
              const char* s = lm.data() + a + 3;
              // Only the digits right after "aci" count: "aci7" gives index 7. Without a number
              // there the record keeps no colour.
              if (std::from_chars(s, lm.data() + lm.size(), index).ec == std::errc()) r.Color = ACIToColor(index), r.HasColor = true;
            }
          }
          C.Layers->push_back(std::move(r));
        }
      }
      // Either name alone leaves the proxy without its block, yet built stays true and the parent
      // is still told that something was found.
      if (layer != "ACOUSTICS_PL" && material != "asakustpl") p->SetMasterObject(block);
    }
  }
  bool nested = false;
  if (!excluded)
    for (auto child : Element.children()) {
      if (std::string(child.name()) == "odb3dI") continue;
      if (ReadODB3DElement(child, *p, C)) {
        nested = true;
        // A difference group ends at the first child that yields something; the children after it
        // are not read.
        if (diff) break;
      }
    }
  // Must follow the children, since a group is kept for their sake alone.
  FreeIfEmpty(p, &C);
  return nested || built;
}

void ReadODB2DList(pugi::xml_node Element, TMyGLGraphic* Graphic, std::vector<TOFMLBLockRecord>& BlockRecords) {
  // Emptied even without a graphic, so the caller never sees records of an earlier list.
  BlockRecords.clear();
  if (!Graphic) return;
  ODBReadContext c;
  c.Graphic = Graphic;
  c.Blocks = &BlockRecords;
  for (auto item : Element.children()) {
    c.Filled = std::string(Element.attribute("filled").value()) == "1";
    ReadODB2DElement(item, *Graphic->Proxys2D(), c);
  }
}

void ReadODB3DList(pugi::xml_node Element, TMyGLGraphic* Graphic, std::vector<TOFMLBLockRecord>& BlockRecords,
                   std::vector<TOFMLLayerRecord>& LayerRecords) {
  BlockRecords.clear();
  if (!Graphic) return;
  // One context serves the whole list, so a remembered CSG layer carries on from one element to
  // the next. The layer records are not emptied here and add to what the caller passes in.
  ODBReadContext c;
  c.Graphic = Graphic;
  c.Blocks = &BlockRecords;
  c.Layers = &LayerRecords;
  for (auto item : Element.children()) {
    c.Filled = std::string(Element.attribute("filled").value()) == "1";
    ReadODB3DElement(item, *Graphic->Proxys3D(), c);
  }
}

}  // namespace kelmoria
