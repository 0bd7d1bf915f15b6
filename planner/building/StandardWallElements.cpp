#include "StandardWallElements.h"

#include <filesystem>
#include <system_error>

#include "FileReplace.h"
#include "GLObjectGeometry.h"
#include "GLWallElement.h"
#include "MyGLLinesEx.h"
#include "Translation.h"
#include "WallElementLibrary.h"

namespace kelmoria {

namespace {

using gl::TAffineVector;

// An axis-aligned box in the modelled axes: x along the width, y across
// the wall (modelled for a wall of 0.24 m), z up; the element's centre at 0.
struct TBox {
  float x0, x1, y0, y1, z0, z1;
};

// Rows of the matrix taking the modelled axes (x, y across, z up) into the
// element's (x, y up, z across).
gl::TMatrix ModelToElement() { return {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}; }

// Corner k of a box has x from bit 0, y from bit 1, z from bit 2; two
// triangles per side, outward, each side with its normal.
void AppendBox(gl::TMeshObject& Mesh, const TBox& B) {
  static const int corners[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  if (Mesh.FaceGroups.empty()) {
    Mesh.Normals = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    Mesh.AddFaceGroup();
  }
  auto& fg = *Mesh.FaceGroups.front();
  const int base = static_cast<int>(Mesh.Vertices.size());
  for (int k = 0; k < 8; ++k) Mesh.Vertices.push_back({k & 1 ? B.x1 : B.x0, k & 2 ? B.y1 : B.y0, k & 4 ? B.z1 : B.z0});
  for (int i = 0; i < 36; ++i) {
    fg.VertexIndices.push_back(base + corners[i]);
    fg.NormalIndices.push_back(i / 6);
  }
}

// Boxes of one part: one mesh with its reference frame (the stretching
// works on it) and the box edges as contour lines.
void AddBoxes(TGLMaterialProxyObject& Part, const std::vector<TBox>& Boxes) {
  auto* ff = Part.AddNewChild<gl::TGLFreeForm>();
  auto* mo = ff->AddMeshObject();
  auto* lines = Part.AddNewChild<TGLLinesEx>();
  lines->SplineMode = gl::TLineSplineMode::lsmSegments;
  static const int edges[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
  for (const TBox& b : Boxes) {
    const std::size_t base = mo->Vertices.size();
    AppendBox(*mo, b);
    for (int e : edges) lines->AddNodeUnique(mo->Vertices[base + static_cast<std::size_t>(e)]);
  }
  ff->Skeleton.Frames.push_back({mo->Vertices, {}});
  Part.SetLocalMatrix(ModelToElement());
}

// A rectangular frame of bars of the given width around x0..x1, z0..z1.
std::vector<TBox> Frame(float x0, float x1, float z0, float z1, float Bar, float y0, float y1, bool Bottom = true) {
  std::vector<TBox> b = {{x0, x0 + Bar, y0, y1, z0, z1}, {x1 - Bar, x1, y0, y1, z0, z1}, {x0 + Bar, x1 - Bar, y0, y1, z1 - Bar, z1}};
  if (Bottom) b.push_back({x0 + Bar, x1 - Bar, y0, y1, z0, z0 + Bar});
  return b;
}

void SetColour(TGLMaterialProxyObject* Part, TColor Colour, float Alpha = 1) {
  if (!Part) return;
  TGLMaterial m = Part->Material;
  for (auto* f : {&m.FrontProperties, &m.BackProperties}) f->Diffuse = ColorToVector(Colour, Alpha);
  Part->SetMaterial(m);
}

constexpr TColor cWhite = 0xF4F4F4, cGlass = 0xF0E0C0, cHandle = 0x909090, cLeaf = 0x9CC8E0, cSill = 0xC8C8C8;

enum class TLeaf { Window, WindowBars, Solid, CutOut, CutOutCross, Glass };

struct TSash {
  float x0, x1, z0, z1;  // the sash's outline
  TLeaf Leaf;
  bool Handle;
  bool HandleLeft;  // the handle on the sash's left edge
};

struct TRow {
  const char* File;
  const char* Name;
  const char* Description;
  int Mode;
  float Width, Height;
  std::vector<TSash> Sashes;  // in fractions of width and height, centred
};

const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows = {
      {"fenster1.qvvw", "Fenster1", "Fenster einflügelig", weWindow, 1.0f, 1.2f, {{0, 1, 0, 1, TLeaf::Window, true, false}}},
      {"fenster2.qvvw", "Fenster2", "Fenster mit Sprossen", weWindow, 1.0f, 1.2f,
       {{0, 1, 0, 1, TLeaf::WindowBars, true, false}}},
      {"fenster3.qvvw", "Fenster3", "Fenster zweiflügelig", weWindow, 1.4f, 1.2f,
       {{0, 0.5f, 0, 1, TLeaf::Window, false, false}, {0.5f, 1, 0, 1, TLeaf::Window, true, true}}},
      {"tür1.qvvw", "Tuer1", "Tür mit Sprossenausschnitt", weDoor, 1.0f, 2.0f, {{0, 1, 0, 1, TLeaf::CutOutCross, true, false}}},
      {"tür2.qvvw", "Tuer2", "Tür einflügelig", weDoor, 1.0f, 2.0f, {{0, 1, 0, 1, TLeaf::Solid, true, false}}},
      {"tür3.qvvw", "Tuer3", "Tür mit Ausschnitt", weDoor, 1.0f, 2.0f, {{0, 1, 0, 1, TLeaf::CutOut, true, false}}},
      {"tür4.qvvw", "Tuer4", "Glastür", weDoor, 1.0f, 2.0f, {{0, 1, 0, 1, TLeaf::Glass, true, false}}},
      {"durchbruch1.qvvw", "Durchbruch1", "Durchbruch", weOpening, 1.0f, 2.0f, {}},
  };
  return rows;
}

void BuildSash(TGLWallElement& e, const TRow& r, const TSash& s, float FrameBar) {
  const float w = r.Width, h = r.Height;
  const bool door = r.Mode == weDoor;
  // Inside the frame; a door leaf stands on the floor.
  float x0 = -w / 2 + s.x0 * w, x1 = -w / 2 + s.x1 * w;
  float z0 = -h / 2 + s.z0 * h, z1 = -h / 2 + s.z1 * h;
  if (s.x0 == 0) x0 += FrameBar;
  if (s.x1 == 1) x1 -= FrameBar;
  if (s.z1 == 1) z1 -= FrameBar;
  if (s.z0 == 0 && !door) z0 += FrameBar;
  if (s.z0 == 0 && door) z0 += 0.01f;
  auto* f = e.Fluegel->AddNewChild<TGLWE_Fluegel>();
  f->Name = std::string("Fluegel") + std::to_string(e.Fluegel->Count());
  const float bar = door ? 0.12f : 0.06f;
  const float depth = door ? 0.02f : 0.03f;
  std::vector<TBox> leaf;
  bool pane = true;
  float px0 = x0 + bar, px1 = x1 - bar, pz0 = z0 + bar, pz1 = z1 - bar;
  switch (s.Leaf) {
    case TLeaf::Window:
    case TLeaf::Glass:
      leaf = Frame(x0, x1, z0, z1, bar, -depth, depth);
      break;
    case TLeaf::WindowBars:
      leaf = Frame(x0, x1, z0, z1, bar, -depth, depth);
      leaf.push_back({(x0 + x1) / 2 - 0.015f, (x0 + x1) / 2 + 0.015f, -depth / 2, depth / 2, pz0, pz1});
      leaf.push_back({px0, px1, -depth / 2, depth / 2, (z0 + z1) / 2 - 0.015f, (z0 + z1) / 2 + 0.015f});
      break;
    case TLeaf::Solid:
      leaf = {{x0, x1, -depth, depth, z0, z1}};
      pane = false;
      break;
    case TLeaf::CutOut:
    case TLeaf::CutOutCross: {
      // A leaf with a glazed opening in its upper half.
      pz0 = z0 + (z1 - z0) * 0.55f;
      pz1 = z1 - 0.15f;
      px0 = x0 + 0.2f;
      px1 = x1 - 0.2f;
      leaf = {{x0, x1, -depth, depth, z0, pz0},        {x0, x1, -depth, depth, pz1, z1},
              {x0, px0, -depth, depth, pz0, pz1},      {px1, x1, -depth, depth, pz0, pz1}};
      if (s.Leaf == TLeaf::CutOutCross) {
        leaf.push_back({(px0 + px1) / 2 - 0.015f, (px0 + px1) / 2 + 0.015f, -depth / 2, depth / 2, pz0, pz1});
        leaf.push_back({px0, px1, -depth / 2, depth / 2, (pz0 + pz1) / 2 - 0.015f, (pz0 + pz1) / 2 + 0.015f});
      }
      break;
    }
  }
  AddBoxes(*f->Fenster, leaf);
  SetColour(f->Fenster, door && s.Leaf != TLeaf::Glass ? cLeaf : cWhite);
  if (pane) {
    AddBoxes(*f->Scheibe, {{px0, px1, -0.004f, 0.004f, pz0, pz1}});
    SetColour(f->Scheibe, cGlass, 0.35f);
  }
  if (s.Handle) {
    const float hx = s.HandleLeft ? x0 + bar / 2 : x1 - bar / 2;
    const float hz = door ? -h / 2 + 1.05f : (z0 + z1) / 2;
    AddBoxes(*f->Griff, {{hx - 0.012f, hx + 0.012f, depth, depth + 0.05f, hz - 0.01f, hz + 0.1f},
                         {hx - 0.012f, hx + 0.012f, -depth - 0.05f, -depth, hz - 0.01f, hz + 0.1f}});
    SetColour(f->Griff, cHandle);
  }
}

}  // namespace

std::vector<std::string> StandardWallElementNames() {
  std::vector<std::string> out;
  for (const TRow& r : Rows()) out.push_back(r.File);
  return out;
}

std::unique_ptr<TGLWallElement> MakeStandardWallElement(const std::string& Name) {
  const TRow* row = nullptr;
  for (const TRow& r : Rows())
    if (Name == r.File) row = &r;
  if (!row) return nullptr;
  auto e = std::make_unique<TGLWallElement>(nullptr);
  e->Name = row->Name;
  e->FileName = row->File;
  e->Description = row->Description;
  e->Mode = row->Mode;
  e->Width = row->Width;
  e->Height = row->Height;
  const float w = row->Width, h = row->Height;
  const float t = e->FittedThickness;
  if (row->Mode == weOpening) {
    // The reveal of the hole, flush with both faces.
    AddBoxes(*e->Rahmen, Frame(-w / 2, w / 2, -h / 2, h / 2, 0.01f, -t / 2, t / 2));
    AddBoxes(*e->Schwelle, {{-w / 2, w / 2, -t / 2, t / 2, -h / 2, -h / 2 + 0.005f}});
    SetColour(e->Rahmen, cWhite);
    SetColour(e->Schwelle, cSill);
  } else {
    const bool door = row->Mode == weDoor;
    // A door's frame wraps the wall and has no bottom bar; a window's
    // frame sits in the middle of the wall with a sill inside.
    const float bar = door ? 0.06f : 0.07f;
    AddBoxes(*e->Rahmen, door ? Frame(-w / 2, w / 2, -h / 2, h / 2, bar, -t / 2 - 0.01f, t / 2 + 0.01f, false)
                              : Frame(-w / 2, w / 2, -h / 2, h / 2, bar, -0.04f, 0.04f));
    AddBoxes(*e->Schwelle, door ? std::vector<TBox>{{-w / 2 + bar, w / 2 - bar, -t / 2, t / 2, -h / 2, -h / 2 + 0.01f}}
                                : std::vector<TBox>{{-w / 2, w / 2, 0.04f, t / 2 + 0.04f, -h / 2 - 0.02f, -h / 2}});
    SetColour(e->Rahmen, cWhite);
    SetColour(e->Schwelle, cSill);
    for (const TSash& s : row->Sashes) BuildSash(*e, *row, s, bar);
  }
  // The cut body at unit size: the wall scales it to the element.
  AppendBox(*e->SchnittObjekt->AddMeshObject(), {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f});
  e->SchnittObjekt->SetLocalMatrix(ModelToElement());
  return e;
}

namespace {

bool WriteOne(const std::filesystem::path& Folder, const std::string& Name, std::string& Error) {
  const std::filesystem::path file = Folder / Name;
  try {
    WriteFileReplacing(file.string(), MakeStandardWallElement(Name)->SaveToBytes());
  } catch (const EStreamError& e) {
    Error = Translate("Die Wandelement-Datei kann nicht gespeichert werden: ") + file.string() + "\n" + SaveFailureReason(e);
    return false;
  }
  return true;
}

}  // namespace

bool WriteStandardWallElements(const std::string& Folder, std::string& Error) {
  std::error_code ec;
  std::filesystem::create_directories(Folder, ec);
  for (const std::string& name : StandardWallElementNames())
    if (!WriteOne(Folder, name, Error)) return false;
  return true;
}

bool EnsureStandardWallElements(std::string& Error) {
  bool ok = true;
  for (const std::string& name : StandardWallElementNames()) {
    if (!FindWallElementFile(name).empty()) continue;
    std::error_code ec;
    std::filesystem::create_directories(WallElementUserFolder(), ec);
    ok = WriteOne(WallElementUserFolder(), name, Error) && ok;
  }
  return ok;
}

}  // namespace kelmoria
