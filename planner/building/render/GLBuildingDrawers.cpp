#include "GLBuildingDrawers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoomManager.h"
#include "GLFonts.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLRenderer.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "PlannerGeometry.h"

namespace kelmoria {

using namespace gl;

namespace {

// Lighting off for unlit helpers, on again afterwards when it was on.
struct TUnlit {
  GLboolean was;
  TUnlit() : was(glIsEnabled(GL_LIGHTING)) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
  }
  ~TUnlit() {
    if (was) glEnable(GL_LIGHTING);
  }
};

void Vertex(const TAffineVector& V, float Raise = 0) { glVertex3f(V[0], V[1] + Raise, V[2]); }

// The plan's texts are laid out as the canvas's bitmap font writes them:
// size 24 in model units (times the 0.005 of the plan gives 0.12 m), y
// running down the glyph cell from its top. Turned 90 degrees about x
// such a text lies in the floor plane and reads from above.
constexpr float PlanFontUnits = 24;
constexpr float PlanTextScale = 0.005f;

struct TPlanText {
  float Width = 0;   // model units
  float Height = 0;  // the glyph cell, model units
  TTextExtent Extent;
  explicit TPlanText(const std::string& Text) : Extent(MeasureText(Text, "Arial")) {
    Width = Extent.Width * PlanFontUnits;
    Height = (Extent.Ascent + Extent.Descent) * PlanFontUnits;
  }
};

// Draws the text with its cell's top left corner at the origin, x to the
// right and y down the cell.
void DrawPlanText(TGLRenderer& r, const std::string& Text, const TPlanText& Measure, const TVector& Colour) {
  glPushMatrix();
  glScalef(PlanFontUnits, -PlanFontUnits, PlanFontUnits);
  glTranslatef(0, -Measure.Extent.Ascent, 0);
  r.DrawTextLine(Text, "Arial", Colour);
  glPopMatrix();
}

// The colours of the length and angle texts, as TColor values.
constexpr TColor PlanLengthColor = 0x800000, PlanAngleColor = 0x70BB70;

// The face lengths along the wall, each reading from its own side.
void DrawWallLengths(TGLRenderer& r, const TGLWall& w) {
  const float angle = w.GetAngle();
  if (std::isnan(angle)) return;
  const struct {
    const TAffineVector &a, &b;
    float turn;
  } faces[] = {{w.FirstStart, w.FirstEnd, -angle}, {w.SecondStart, w.SecondEnd, 180 - angle}};
  for (const auto& f : faces) {
    const std::string text = FormatLength(VectorDistance(f.a, f.b));
    const TPlanText m(text);
    glPushMatrix();
    glTranslatef((f.a[0] + f.b[0]) / 2, (f.a[1] + f.b[1]) / 2 + 0.05f, (f.a[2] + f.b[2]) / 2);
    glScalef(PlanTextScale, PlanTextScale, PlanTextScale);
    glRotatef(90, 1, 0, 0);
    glRotatef(f.turn, 0, 0, 1);
    glTranslatef(-m.Width / 2, 0, 0);
    DrawPlanText(r, text, m, ColorToVector(PlanLengthColor));
    glPopMatrix();
  }
}

// The plan of many walls in a few draws: the outlines of all, then their
// fills, then their patterns grouped by mask. Drawing wall by wall costs a
// state change and a stipple upload per wall, which a large floor cannot
// afford while a node is dragged.
struct TPlanArrays {
  std::vector<float> Vertices, Colours;
  void Clear() { Vertices.clear(), Colours.clear(); }
  std::size_t Count() const { return Vertices.size() / 3; }
  void Add(const TAffineVector& V, const float* Colour, float Raise = 0) {
    Vertices.insert(Vertices.end(), {V[0], V[1] + Raise, V[2]});
    Colours.insert(Colours.end(), Colour, Colour + 4);
  }
  // Writes Source's vertices over the ones from vertex First on.
  void Overwrite(std::size_t First, const TPlanArrays& Source) {
    std::copy(Source.Vertices.begin(), Source.Vertices.end(), Vertices.begin() + static_cast<std::ptrdiff_t>(First * 3));
    std::copy(Source.Colours.begin(), Source.Colours.end(), Colours.begin() + static_cast<std::ptrdiff_t>(First * 4));
  }
  void Draw(GLenum Mode) const {
    if (Vertices.empty()) return;
    glVertexPointer(3, GL_FLOAT, 0, Vertices.data());
    glColorPointer(4, GL_FLOAT, 0, Colours.data());
    glDrawArrays(Mode, 0, static_cast<GLsizei>(Vertices.size() / 3));
  }
};

struct TWallPlanArrays {
  TPlanArrays Lines, Quads, Triangles;
  std::array<TPlanArrays, HatchPatternCount> PatternQuads, PatternTriangles;
  void Clear() {
    Lines.Clear(), Quads.Clear(), Triangles.Clear();
    for (auto& a : PatternQuads) a.Clear();
    for (auto& a : PatternTriangles) a.Clear();
  }
};

// Everything of a wall its share of the arrays is made from.
struct TWallPlanInputs {
  // StartPos, EndPos, FirstStart, FirstEnd, SecondStart, SecondEnd,
  // JointStart, JointEnd.
  std::array<TAffineVector, 8> Points{};
  TVector Fill{}, Pattern{};
  std::size_t PatternIndex = 0;
  bool Helper = false, MitredStart = false, MitredEnd = false, JointStart = false, JointEnd = false;
  bool operator==(const TWallPlanInputs&) const = default;
  // Inputs of the same layout take the same number of vertices in the
  // same arrays.
  bool SameLayout(const TWallPlanInputs& o) const {
    return PatternIndex == o.PatternIndex && Helper == o.Helper && MitredStart == o.MitredStart && MitredEnd == o.MitredEnd &&
           JointStart == o.JointStart && JointEnd == o.JointEnd;
  }
};

TWallPlanInputs PlanInputs(const TGLWall& w, const TGLWallPlanDrawing& Plan) {
  TWallPlanInputs in;
  in.Points = {w.StartPos, w.EndPos, w.FirstStart, w.FirstEnd, w.SecondStart, w.SecondEnd, w.JointStart, w.JointEnd};
  in.Fill = Plan.Diffuse;
  in.Pattern = w.PatternColor;
  in.PatternIndex = static_cast<std::size_t>(std::clamp(w.patternindex, 0, HatchPatternCount - 1));
  const TGLFloor* floor = w.Floor();
  in.Helper = floor && !floor->UnderRoomManager() && floor->RenderHelpers;
  in.MitredStart = w.MitredStart, in.MitredEnd = w.MitredEnd;
  in.JointStart = w.JointTriangleAtStart(), in.JointEnd = w.JointTriangleAtEnd();
  return in;
}

void AddPlanShapes(const TWallPlanInputs& in, const float* Colour, TPlanArrays& Quads, TPlanArrays& Triangles) {
  const auto& [start, end, f1, f2, s1, s2, j1, j2] = in.Points;
  (void)start, (void)end;
  Quads.Add(s2, Colour), Quads.Add(s1, Colour), Quads.Add(f1, Colour), Quads.Add(f2, Colour);
  if (in.JointStart) Triangles.Add(f1, Colour), Triangles.Add(s1, Colour), Triangles.Add(j1, Colour);
  if (in.JointEnd) Triangles.Add(s2, Colour), Triangles.Add(f2, Colour), Triangles.Add(j2, Colour);
}

void AddWallPlan(const TWallPlanInputs& in, TWallPlanArrays& a) {
  static const float black[4] = {0, 0, 0, 1}, helper[4] = {0.5f, 0.2f, 0.2f, 1};
  const auto& [start, end, f1, f2, s1, s2, j1, j2] = in.Points;
  (void)j1, (void)j2;
  if (in.Helper) a.Lines.Add(start, helper, 0.01f), a.Lines.Add(end, helper, 0.01f);
  a.Lines.Add(f1, black), a.Lines.Add(f2, black);
  a.Lines.Add(s1, black), a.Lines.Add(s2, black);
  if (!in.MitredStart) a.Lines.Add(f1, black), a.Lines.Add(s1, black);
  if (!in.MitredEnd) a.Lines.Add(f2, black), a.Lines.Add(s2, black);
  AddPlanShapes(in, in.Fill.data(), a.Quads, a.Triangles);
  AddPlanShapes(in, in.Pattern.data(), a.PatternQuads[in.PatternIndex], a.PatternTriangles[in.PatternIndex]);
}

bool Drawable(const TGLWall* w) { return w && w->point1 >= 0 && w->point2 >= 0 && w->Floor(); }

// Draws the arrays of the walls (children of their plans' walls), all
// under the current matrix, with their start marks and face lengths.
void DrawPlanArrays(TGLRenderer& r, const std::vector<const TGLWall*>& Walls, const TWallPlanArrays& a) {
  std::vector<const TGLWall*> marked;
  for (const TGLWall* w : Walls)
    if (w->MarkStart) marked.push_back(w);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  if (!marked.empty()) {
    glPointSize(5);
    glColor3f(0, 0, 0);
    glBegin(GL_POINTS);
    for (const TGLWall* w : marked) Vertex(w->FirstStart, 0.05f);
    glEnd();
    glPointSize(1);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  a.Lines.Draw(GL_LINES);
  glNormal3f(0, 1, 0);
  a.Quads.Draw(GL_QUADS);
  a.Triangles.Draw(GL_TRIANGLES);
  // The pattern over the fill at the same height: it shows in the
  // pattern colour whatever depth test the scene uses.
  glDepthFunc(GL_LEQUAL);
  for (std::size_t p = 0; p < a.PatternQuads.size(); ++p) {
    if (a.PatternQuads[p].Vertices.empty()) continue;
    const auto& mask = StipplePatterns()[p];
    // A mask without a bit set draws nothing.
    if (std::all_of(mask.begin(), mask.end(), [](auto b) { return b == 0; })) continue;
    // The mask is set while stippling is on: Mesa takes a mask set before
    // only at a later draw.
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(mask.data());
    a.PatternQuads[p].Draw(GL_QUADS);
    a.PatternTriangles[p].Draw(GL_TRIANGLES);
    glDisable(GL_POLYGON_STIPPLE);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopClientAttrib();
  for (const TGLWall* w : Walls)
    if (w->ShowLengths) DrawWallLengths(r, *w);
  glPopAttrib();
}

const TGLWall* WallOf(const TGLWallPlanDrawing* Plan) { return static_cast<const TGLWall*>(Plan->Parent()); }

// A floor's wall plans as last drawn, each wall's share of the arrays
// with the inputs it was made from. A picture writes again only the
// shares of walls whose inputs changed: after a node moved, the walls
// ending there and the neighbours whose mitred corners followed. The
// arrays are then the ones a build from scratch makes.
struct TKeptPlan {
  struct TShare {
    std::size_t Lines, Quads, Triangles, PatternQuads, PatternTriangles;
  };
  std::vector<const TGLWallPlanDrawing*> Plans;
  std::vector<TWallPlanInputs> Inputs;
  std::vector<TShare> Shares;
  TWallPlanArrays Arrays;
  TPlanDrawCounts Last;

  void Build(const std::vector<const TGLWallPlanDrawing*>& From, std::vector<TWallPlanInputs> With) {
    Plans = From;
    Inputs = std::move(With);
    Shares.clear();
    Arrays.Clear();
    for (const TWallPlanInputs& in : Inputs) {
      Shares.push_back({Arrays.Lines.Count(), Arrays.Quads.Count(), Arrays.Triangles.Count(),
                        Arrays.PatternQuads[in.PatternIndex].Count(), Arrays.PatternTriangles[in.PatternIndex].Count()});
      AddWallPlan(in, Arrays);
    }
    Last = {static_cast<int>(Plans.size()), true};
  }

  void Update(const std::vector<const TGLWallPlanDrawing*>& Now) {
    std::vector<TWallPlanInputs> now;
    now.reserve(Now.size());
    for (const auto* p : Now) now.push_back(PlanInputs(*WallOf(p), *p));
    if (Now != Plans) return Build(Now, std::move(now));
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] == Inputs[i]) continue;
      // A share that would grow or shrink moves all after it.
      if (!now[i].SameLayout(Inputs[i])) return Build(Now, std::move(now));
      changed.push_back(i);
    }
    static TWallPlanArrays one;
    for (std::size_t i : changed) {
      one.Clear();
      AddWallPlan(now[i], one);
      const TShare& at = Shares[i];
      const std::size_t pattern = now[i].PatternIndex;
      Arrays.Lines.Overwrite(at.Lines, one.Lines);
      Arrays.Quads.Overwrite(at.Quads, one.Quads);
      Arrays.Triangles.Overwrite(at.Triangles, one.Triangles);
      Arrays.PatternQuads[pattern].Overwrite(at.PatternQuads, one.PatternQuads[pattern]);
      Arrays.PatternTriangles[pattern].Overwrite(at.PatternTriangles, one.PatternTriangles[pattern]);
      Inputs[i] = now[i];
    }
    Last = {static_cast<int>(changed.size()), false};
  }
};

std::unordered_map<const TGLFloor*, TKeptPlan>& KeptPlans() {
  static std::unordered_map<const TGLFloor*, TKeptPlan> kept;
  return kept;
}

// Draws the plans (children of their walls), all under the current
// matrix; a floor's whole batch from its kept arrays.
void DrawWallPlans(TGLRenderer& r, const std::vector<const TGLWallPlanDrawing*>& Plans, const TGLFloor* Batch = nullptr) {
  std::vector<const TGLWall*> walls;
  walls.reserve(Plans.size());
  for (const auto* p : Plans) walls.push_back(WallOf(p));
  if (Batch) {
    auto& kept = KeptPlans();
    // Floors come and go; what is kept for ones no longer drawn is
    // dropped now and then.
    if (kept.size() > 16 && !kept.count(Batch)) kept.clear();
    TKeptPlan& k = kept[Batch];
    k.Update(Plans);
    DrawPlanArrays(r, walls, k.Arrays);
    return;
  }
  static TWallPlanArrays arrays;
  arrays.Clear();
  for (const auto* p : Plans) AddWallPlan(PlanInputs(*WallOf(p), *p), arrays);
  DrawPlanArrays(r, walls, arrays);
}

// The walls of a floor whose plans the renderer meets in this picture,
// batched: the first plan met draws them all, the others nothing. A wall
// with a placement of its own, or a plan drawn outside its floor's
// picture, draws alone.
struct TPlanBatch {
  std::vector<const TGLWallPlanDrawing*> Plans;
  std::unordered_set<const TGLBaseSceneObject*> Pending;
  bool Drawn = false;
};

std::unordered_map<const TGLFloor*, TPlanBatch>& PlanBatches() {
  static std::unordered_map<const TGLFloor*, TPlanBatch> batches;
  return batches;
}

void PreparePlanBatch(const TGLFloor& floor) {
  auto& batches = PlanBatches();
  batches.erase(&floor);
  TPlanBatch batch;
  bool first = true;
  TMatrix firstWall{}, firstPlan{};
  for (int i = 0; i < floor.Count(); ++i) {
    const auto* w = dynamic_cast<const TGLWall*>(floor.Children(i));
    if (!w || !w->Visible || !w->PlanDrawing || !w->PlanDrawing->Visible || !Drawable(w) || w->Floor() != &floor) continue;
    const TMatrix wm = w->LocalMatrix(), pm = w->PlanDrawing->LocalMatrix();
    if (first) {
      firstWall = wm, firstPlan = pm;
      first = false;
    } else if (wm != firstWall || pm != firstPlan) {
      continue;
    }
    batch.Plans.push_back(w->PlanDrawing);
    batch.Pending.insert(w->PlanDrawing);
  }
  if (batch.Plans.size() >= 2) batches.emplace(&floor, std::move(batch));
}

void DrawWallPlan(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& plan = static_cast<TGLWallPlanDrawing&>(o);
  auto* w = dynamic_cast<TGLWall*>(plan.Parent());
  if (!Drawable(w)) return;
  auto& batches = PlanBatches();
  if (auto it = batches.find(w->Floor()); it != batches.end() && it->second.Pending.erase(&plan)) {
    TPlanBatch& batch = it->second;
    if (!batch.Drawn) DrawWallPlans(r, batch.Plans, it->first);
    batch.Drawn = true;
    if (batch.Pending.empty()) batches.erase(it);
    return;
  }
  DrawWallPlans(r, {&plan});
}

void DrawWallFace(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& face = static_cast<TGLWallFace&>(o);
  const auto* w = dynamic_cast<const TGLWall*>(face.Parent());
  TGLMaterial material = face.Material;
  if (w && w->Render3DWhite) material.LibMaterialName = "white_Material";
  // The prisms' triangles face inwards and their normals outwards, so every
  // face seen from outside is a back face: two-sided lighting would turn
  // its normal away from the light (black tops and faces). The normals as
  // they are light both sides.
  glPushAttrib(GL_LIGHTING_BIT);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  r.ApplyMaterial(material);
  for (const auto& mo : face.MeshObjects)
    for (const auto& fg : mo->FaceGroups) {
      glBegin(GL_TRIANGLES);
      for (std::size_t i = 0; i < fg->VertexIndices.size(); ++i) {
        const auto at = [](const std::vector<TAffineVector>& list, const std::vector<int>& idx, std::size_t k) -> const TAffineVector* {
          if (k >= idx.size() || idx[k] < 0 || static_cast<std::size_t>(idx[k]) >= list.size()) return nullptr;
          return &list[static_cast<std::size_t>(idx[k])];
        };
        if (const auto* n = at(mo->Normals, fg->NormalIndices, i)) glNormal3fv(n->data());
        if (const auto* t = at(mo->TexCoords, fg->TexCoordIndices, i)) glTexCoord2f((*t)[0], (*t)[1]);
        if (const auto* v = at(mo->Vertices, fg->VertexIndices, i)) glVertex3fv(v->data());
      }
      glEnd();
    }
  r.UnApplyMaterial();
  glPopAttrib();
  r.ForgetMaterial();  // the pop gave the material before the wall's back
}

// The squares of node markers (8 cm, just above the plan), in one draw.
void DrawMarkerSquares(const TGLFloor& floor, const std::vector<const TGLNodeMarker*>& Markers) {
  static TPlanArrays quads;
  quads.Clear();
  for (const TGLNodeMarker* m : Markers) {
    const TAffineVector p = floor.NodeList[m->Tag];
    const float x = p[0], y = p[1] + 0.01f, z = p[2];
    for (const TAffineVector& c : {TAffineVector{x + 0.04f, y, z - 0.04f}, TAffineVector{x - 0.04f, y, z - 0.04f},
                                   TAffineVector{x - 0.04f, y, z + 0.04f}, TAffineVector{x + 0.04f, y, z + 0.04f}})
      quads.Add(c, m->Diffuse.data());
  }
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  TUnlit unlit;
  glNormal3f(0, 1, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  quads.Draw(GL_QUADS);
  glPopClientAttrib();
  glPopAttrib();
}

// A floor's node markers met in this picture, batched as its wall plans.
struct TMarkerBatch {
  std::vector<const TGLNodeMarker*> Markers;
  std::unordered_set<const TGLBaseSceneObject*> Pending;
  bool Drawn = false;
};

std::unordered_map<const TGLFloor*, TMarkerBatch>& MarkerBatches() {
  static std::unordered_map<const TGLFloor*, TMarkerBatch> batches;
  return batches;
}

bool MarkerShown(const TGLFloor* floor, const TGLNodeMarker& m) {
  return floor && !floor->UnderRoomManager() && floor->RenderHelpers && floor->NodeList.Valid(m.Tag);
}

void PrepareMarkerBatch(const TGLFloor& floor) {
  auto& batches = MarkerBatches();
  batches.erase(&floor);
  TMarkerBatch batch;
  bool first = true;
  TMatrix firstMatrix{};
  for (int i = 0; i < floor.Count(); ++i) {
    const auto* m = dynamic_cast<const TGLNodeMarker*>(floor.Children(i));
    if (!m || !m->Visible || !MarkerShown(&floor, *m)) continue;
    const TMatrix mm = m->LocalMatrix();
    if (first) {
      firstMatrix = mm;
      first = false;
    } else if (mm != firstMatrix) {
      continue;
    }
    batch.Markers.push_back(m);
    batch.Pending.insert(m);
  }
  if (batch.Markers.size() >= 2) batches.emplace(&floor, std::move(batch));
}

void DrawNodeMarker(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& m = static_cast<TGLNodeMarker&>(o);
  auto* floor = dynamic_cast<TGLFloor*>(m.Parent());
  if (!MarkerShown(floor, m)) return;
  auto& batches = MarkerBatches();
  if (auto it = batches.find(floor); it != batches.end() && it->second.Pending.erase(&m)) {
    TMarkerBatch& batch = it->second;
    if (!batch.Drawn) DrawMarkerSquares(*floor, batch.Markers);
    batch.Drawn = true;
    if (batch.Pending.empty()) batches.erase(it);
  } else {
    DrawMarkerSquares(*floor, {&m});
  }
  // Most markers show no angles: no state to save for them.
  if (!(m.TagFloat > 0 && floor->DrawAngles)) return;
  const TAffineVector p = floor->NodeList[m.Tag];
  const float x = p[0], y = p[1], z = p[2];
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  TUnlit unlit;
  for (const auto& l : floor->NodeAngles(m.Tag)) {
    glLineWidth(1);
    glColor3f(0.5f, 0.7f, 0.5f);
    glBegin(GL_LINE_STRIP);
    for (int a = 0; a <= 360; a += 10)
      glVertex3f(x + 0.6f * std::sin(a * cPIdiv180), y + 0.1f, z - 0.6f * std::cos(a * cPIdiv180));
    glEnd();
    glLineWidth(4);
    const float q = l.TickAngle * cPIdiv180;
    glBegin(GL_LINES);
    glVertex3f(x + 0.55f * std::cos(q), y + 0.1f, z - 0.55f * std::sin(q));
    glVertex3f(x + 0.63f * std::cos(q), y + 0.1f, z - 0.63f * std::sin(q));
    glEnd();
    const std::string text = std::to_string(l.Degrees) + "\u00B0";
    const TPlanText m(text);
    const float b = l.Bisector * cPIdiv180;
    glPushMatrix();
    glTranslatef(x + 0.4f * std::cos(b), y + 0.1f, z - 0.4f * std::sin(b));
    glScalef(PlanTextScale, PlanTextScale, PlanTextScale);
    glRotatef(90, 1, 0, 0);
    glTranslatef(-m.Width / 2, -m.Height / 2, 0);
    DrawPlanText(r, text, m, ColorToVector(PlanAngleColor));
    glPopMatrix();
  }
  glLineWidth(1);
  glPopAttrib();
}

void DrawRoom(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& room = static_cast<TGLRoom&>(o);
  room.PrepareRender();
  if (room.nodeindices.size() >= 3) {
    r.ApplyMaterial(room.Material);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    if (room.Render2D) {
      const int pattern = std::clamp(room.patternindex, 0, HatchPatternCount - 1);
      glEnable(GL_POLYGON_STIPPLE);
      glPolygonStipple(StipplePatterns()[static_cast<std::size_t>(pattern)].data());
    }
    for (bool up : {true, false}) {
      const auto& t = room.Tessellation(up);
      glNormal3f(0, up ? 1.0f : -1.0f, 0);
      glBegin(GL_TRIANGLES);
      for (int i : t.Triangles) {
        if (i < 0 || static_cast<std::size_t>(i) >= t.Vertices.size()) continue;
        const auto& v = t.Vertices[static_cast<std::size_t>(i)];
        glTexCoord2f(v[0], v[2]);
        glVertex3fv(v.data());
      }
      glEnd();
    }
    glPopAttrib();
    r.UnApplyMaterial();
  }
  room.FinishRender();
}

void PrepareSymbolBatch(const TGLFloor& floor);

void DrawFloor(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& floor = static_cast<TGLFloor&>(o);
  // Flat exactly while the room manager's view asks for it.
  const auto* manager = dynamic_cast<const TGLRoomManager*>(floor.Parent());
  floor.UpdateViewMode(manager && manager->WallsIn2D);
  PreparePlanBatch(floor);
  PrepareMarkerBatch(floor);
  PrepareSymbolBatch(floor);
}

// The clear distances from the element's corners to the ends of the wall
// faces, each in the middle of its gap and readable from its side of the
// wall; the turns over x undo the symbol's mirror when swapped.
void DrawWallElementTexts(TGLRenderer& r, const TGLWallElement& e, float Thickness, float Lowered) {
  const std::array<float, 4> c = e.SymbolTextDistances();
  const float hw = e.Width / 2, ht = Thickness / 2;
  const bool swapped = e.AnschlagWechseln;
  for (std::size_t i = 0; i < 4; ++i) {
    const bool firstFace = i < 2, right = i % 2 == 1;
    const float x = right ? c[i] / 2 + hw : -c[i] / 2 - hw;
    const std::string text = FormatLength(c[i]);
    const TPlanText m(text);
    glPushMatrix();
    glTranslatef(x, 0.05f - Lowered, firstFace ? ht : -ht);
    glScalef(PlanTextScale, PlanTextScale, PlanTextScale);
    glRotatef(swapped ? -90.0f : 90.0f, 1, 0, 0);
    if (firstFace == swapped) glRotatef(180, 0, 0, 1);
    glTranslatef(-m.Width / 2, 0, 0);
    DrawPlanText(r, text, m, ColorToVector(PlanLengthColor));
    glPopMatrix();
  }
}

// The plan symbols of wall elements, given unswapped (the symbol's x
// scale mirrors it) and lowered to just above the floor whatever the sill
// height. Each symbol's points go through its matrix (relative to the
// frame drawn in, or none), so many symbols take one draw per kind.
struct TSymbolArrays {
  TPlanArrays Lines, Arcs, Quads;
  std::vector<GLint> ArcFirst;
  std::vector<GLsizei> ArcCount;
  void Clear() {
    Lines.Clear(), Arcs.Clear(), Quads.Clear();
    ArcFirst.clear(), ArcCount.clear();
  }
};

void AddSymbol(const TGLWallElement& e, const TGLWallElementSymbol& symbol, const TMatrix* m, TSymbolArrays& a) {
  const TWallElementSymbolShape s = WallElementSymbolShape(e.Mode, e.Width, e.WallThickness());
  const float h0 = e.Position()[1];
  const auto at = [&](float x, float y, float z) {
    const TAffineVector p{x, y, z};
    return m ? VectorTransform(p, *m) : p;
  };
  static const float black[4] = {0, 0, 0, 1}, glass[4] = {0.9f, 0.9f, 0.9f, 1};
  for (const auto& l : s.Lines)
    for (const auto& p : l) a.Lines.Add(at(p.x, 0.002f - h0, p.z), black);
  if (!s.Arc.empty()) {
    a.ArcFirst.push_back(static_cast<GLint>(a.Arcs.Vertices.size() / 3));
    a.ArcCount.push_back(static_cast<GLsizei>(s.Arc.size()));
    for (const auto& p : s.Arc) a.Arcs.Add(at(p.x, 0.002f - h0, p.z), black);
  }
  for (const auto& p : s.Fill) a.Quads.Add(at(p.x, 0.001f - h0, p.z), symbol.Diffuse.data());
  if (s.Glass) {
    const float hw = e.Width / 2;
    for (const auto& p : {TWallElementSymbolShape::TPoint2{-hw, 0.05f}, {hw, 0.05f}, {hw, -0.05f}, {-hw, -0.05f}})
      a.Quads.Add(at(p.x, 0.0015f - h0, p.z), glass);
  }
}

void DrawSymbols(const TSymbolArrays& a) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  a.Lines.Draw(GL_LINES);
  if (!a.ArcFirst.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, a.Arcs.Vertices.data());
    glColorPointer(4, GL_FLOAT, 0, a.Arcs.Colours.data());
    for (std::size_t i = 0; i < a.ArcFirst.size(); ++i) glDrawArrays(GL_LINE_STRIP, a.ArcFirst[i], a.ArcCount[i]);
  }
  glNormal3f(0, 1, 0);
  a.Quads.Draw(GL_QUADS);
  glPopClientAttrib();
  glPopAttrib();
}

// A floor's wall-element symbols met in this picture, batched as its wall
// plans; a symbol whose element, holder or wall is hidden is left out, as
// the renderer leaves it.
struct TSymbolBatch {
  std::vector<std::pair<const TGLWallElement*, const TGLWallElementSymbol*>> Symbols;
  std::vector<TMatrix> ToFloor;
  std::unordered_set<const TGLBaseSceneObject*> Pending;
  bool Drawn = false;
};

std::unordered_map<const TGLFloor*, TSymbolBatch>& SymbolBatches() {
  static std::unordered_map<const TGLFloor*, TSymbolBatch> batches;
  return batches;
}

void PrepareSymbolBatch(const TGLFloor& floor) {
  auto& batches = SymbolBatches();
  batches.erase(&floor);
  TSymbolBatch batch;
  for (int i = 0; i < floor.Count(); ++i) {
    const auto* w = dynamic_cast<const TGLWall*>(floor.Children(i));
    // Looked up by the wall's floor when drawn.
    if (!w || !w->Visible || w->Floor() != &floor) continue;
    for (int k = 0; k < w->Count(); ++k) {
      const auto* e = dynamic_cast<const TGLWallElement*>(w->Children(k));
      const TGLWallElementSymbol* sym = e ? e->WallElement2D : nullptr;
      if (!sym || !e->Visible || !sym->Visible || !sym->Parent() || !sym->Parent()->Visible || sym->Parent()->Parent() != e) continue;
      TMatrix m = sym->LocalMatrix();
      for (const TGLBaseSceneObject* p = sym->Parent(); p != &floor; p = p->Parent()) m = MatrixMultiply(m, p->LocalMatrix());
      batch.Symbols.push_back({e, sym});
      batch.ToFloor.push_back(m);
      batch.Pending.insert(sym);
    }
  }
  if (batch.Symbols.size() >= 2) batches.emplace(&floor, std::move(batch));
}

void DrawWallElementSymbol(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& symbol = static_cast<TGLWallElementSymbol&>(o);
  auto* e = symbol.Parent() ? dynamic_cast<TGLWallElement*>(symbol.Parent()->Parent()) : nullptr;
  if (!e) return;
  static TSymbolArrays arrays;
  arrays.Clear();
  const auto* w = dynamic_cast<const TGLWall*>(e->Parent());
  auto& batches = SymbolBatches();
  auto it = w ? batches.find(w->Floor()) : batches.end();
  if (it != batches.end() && it->second.Pending.erase(&symbol)) {
    TSymbolBatch& batch = it->second;
    if (!batch.Drawn) {
      // All symbols in the frame of this one.
      std::size_t self = 0;
      while (batch.Symbols[self].second != &symbol) ++self;
      const TMatrix back = MatrixInvert(batch.ToFloor[self]);
      for (std::size_t i = 0; i < batch.Symbols.size(); ++i) {
        const TMatrix m = MatrixMultiply(batch.ToFloor[i], back);
        AddSymbol(*batch.Symbols[i].first, *batch.Symbols[i].second, i == self ? nullptr : &m, arrays);
      }
      DrawSymbols(arrays);
    }
    batch.Drawn = true;
    if (batch.Pending.empty()) batches.erase(it);
  } else {
    AddSymbol(*e, symbol, nullptr, arrays);
    DrawSymbols(arrays);
  }
  if (e->ShowText) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    TUnlit unlit;
    DrawWallElementTexts(r, *e, e->WallThickness(), e->Position()[1]);
    glPopAttrib();
  }
}

// The dimension's text at the middle of its line, beside it away from the
// measured points, turned over where it would stand upside down.
void DrawDimensionText(TGLRenderer& r, const TGLDimensionLine& d, const TGLDimensionLine::TGeometry& g) {
  const TPlanText m(g.Label);
  const bool below = d.Distance < 0;
  glPushMatrix();
  glTranslatef((g.A[0] + g.B[0]) / 2, (g.A[1] + g.B[1]) / 2, (g.A[2] + g.B[2]) / 2);
  const bool over = d.Mode == dmDiagonal && g.UpsideDown;
  glScalef(over ? -PlanTextScale : PlanTextScale, PlanTextScale, PlanTextScale);
  glRotatef(over ? -90.0f : 90.0f, 1, 0, 0);
  if (d.Mode == dmHorizontal) {
    if (below) glTranslatef(0, -m.Height, 0);
  } else if (d.Mode == dmVertical) {
    glRotatef(below ? 270.0f : 90.0f, 0, 0, 1);
    glTranslatef(0, -m.Height, 0);
  } else {
    glRotatef(g.Angle, 0, 0, 1);
    if (over != below) glTranslatef(0, -m.Height, 0);
  }
  glTranslatef(-m.Width / 2, 0, 0);
  DrawPlanText(r, g.Label, m, d.Diffuse);
  glPopMatrix();
}

// Line, extension lines, arrows and text of a dimension.
void DrawDimension(TGLRenderer& r, TGLBaseSceneObject& o) {
  auto& d = static_cast<TGLDimensionLine&>(o);
  if (!d.VisibleInPlan()) return;
  const TGLDimensionLine::TGeometry g = d.Geometry();
  if (g.Empty) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  TUnlit unlit;
  glDisable(GL_CULL_FACE);
  glColor4fv(d.Diffuse.data());
  glBegin(GL_LINES);
  Vertex(g.A), Vertex(g.B);
  for (const auto& e : g.Extensions) Vertex(e[0]), Vertex(e[1]);
  glEnd();
  glBegin(GL_TRIANGLES);
  for (const auto& a : g.Arrows) Vertex(a[0]), Vertex(a[1]), Vertex(a[2]);
  glEnd();
  DrawDimensionText(r, d, g);
  glPopAttrib();
}

}  // namespace

TPlanDrawCounts LastWallPlanDraw(const TGLFloor& Floor) {
  const auto& kept = KeptPlans();
  const auto it = kept.find(&Floor);
  return it == kept.end() ? TPlanDrawCounts{} : it->second.Last;
}

void ForgetKeptWallPlans() { KeptPlans().clear(); }

void RegisterBuildingDrawers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Whoever shows the scene gets its dimensions as the building model's.
    RegisterBuildingClasses();
    TGLRenderer::RegisterDrawer(typeid(TGLWallPlanDrawing), DrawWallPlan);
    TGLRenderer::RegisterDrawer(typeid(TGLWallFace), DrawWallFace);
    TGLRenderer::RegisterDrawer(typeid(TGLNodeMarker), DrawNodeMarker);
    TGLRenderer::RegisterDrawer(typeid(TGLRoom), DrawRoom);
    TGLRenderer::RegisterDrawer(typeid(TGLFloor), DrawFloor);
    TGLRenderer::RegisterDrawer(typeid(TGLWallElementSymbol), DrawWallElementSymbol);
    TGLRenderer::RegisterDrawer(typeid(TGLDimensionLine), DrawDimension);
    // The floor's pane pass draws the panes of wall elements; a wall
    // without elements has none.
    TGLRenderer::RegisterDrawer(typeid(TGLDirectScheibe), [](TGLRenderer&, TGLBaseSceneObject&) {});
    // Walls and wall elements draw only through their children; known as
    // such they are not tried against every kind the renderer draws.
    for (const std::type_index t : {std::type_index(typeid(TGLWall)), std::type_index(typeid(TGLWallElement))})
      TGLRenderer::RegisterDrawer(t, [](TGLRenderer&, TGLBaseSceneObject&) {});
  });
}

}  // namespace kelmoria
