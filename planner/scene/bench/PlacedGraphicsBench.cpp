// A typical office floor of 2 000 placed graphics (desks with plan
// symbols, chairs, cabinets; a label on every other desk), sharing their
// blocks:
// loading the planning, fitting the plan view, drawing the plan onto an
// A4 picture at 300 dpi (3508 x 2480), and frames per second of the 3D
// view at 1920 x 1080 (run under xvfb-run: llvmpipe on a headless box).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "GLBlockBuilders.h"
#include "GLMemoryViewer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "PlanDrawing.h"
#include "SceneBenchSupport.h"
#include "GLMaterialProxyObject.h"
#include "GLRenderer.h"
#include "render/GLSceneDrawers.h"

namespace kelmoria {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "planner_scene_placed_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// Desks on four round legs or on two side panels.
enum TDeskFrame { RoundLegs, Panels };

TGLBlock* Desk(TGLSceneManager& m, TDeskFrame Frame) {
  TGLBlock* b = m.BlockPool->AddBlock("Schreibtisch", "1");
  auto* top = b->AddNewChild<TGLCubeEx>();
  top->CubeWidth = 1.6f, top->CubeHeight = 0.8f, top->CubeDepth = 0.025f;
  top->SetPosition(0, 0, 0.72f);
  for (int i = 0; i < (Frame == RoundLegs ? 4 : 2); ++i) {
    if (Frame == RoundLegs) {
      auto* leg = b->AddNewChild<TGLCylinderEx>();
      leg->TopRadius = leg->BottomRadius = 0.025f, leg->Height = 0.72f;
      leg->SetPosition(i & 1 ? 0.75f : -0.75f, i & 2 ? 0.35f : -0.35f, 0.36f);
    } else {
      auto* panel = b->AddNewChild<TGLCubeEx>();
      panel->CubeWidth = 0.025f, panel->CubeHeight = 0.7f, panel->CubeDepth = 0.72f;
      panel->SetPosition(i ? 0.77f : -0.77f, 0, 0.36f);
    }
  }
  return b;
}

TGLBlock* Box(TGLSceneManager& m, const char* name, float w, float d, float h) {
  TGLBlock* b = m.BlockPool->AddBlock(name, "1");
  auto* c = b->AddNewChild<TGLCubeEx>();
  c->CubeWidth = w, c->CubeHeight = d, c->CubeDepth = h;
  c->SetPosition(0, 0, h / 2);
  return b;
}

TGLBlock* Chair(TGLSceneManager& m) {
  TGLBlock* b = m.BlockPool->AddBlock("Stuhl", "1");
  auto* seat = b->AddNewChild<TGLCylinderEx>();
  seat->TopRadius = seat->BottomRadius = 0.25f, seat->Height = 0.08f;
  seat->SetPosition(0, 0, 0.45f);
  ApplySegmentRule(*seat);
  auto* back = b->AddNewChild<TGLCubeEx>();
  back->CubeWidth = 0.45f, back->CubeHeight = 0.05f, back->CubeDepth = 0.5f;
  back->SetPosition(0, 0.25f, 0.75f);
  return b;
}

// 2 000 graphics on a floor of 50 x 40 places, 2 m apart; all of them desks
// or a quarter each chairs and cabinets.
std::unique_ptr<TGLSceneManager> OfficeFloor(TGLSceneViewer* viewer, TDeskFrame Frame = RoundLegs, bool DesksOnly = false) {
  auto m = std::make_unique<TGLSceneManager>(false, nullptr, viewer);
  TGLBlock* desk = Desk(*m, Frame);
  TGLBlock* deskSymbol = m->BlockPool->AddBlock("Schreibtisch 2D", "1");
  BuildRectangleBlock(*deskSymbol, true, 1.6f, 0.8f);
  TGLBlock* chair = Chair(*m);
  TGLBlock* cabinet = Box(*m, "Schrank", 0.8f, 0.42f, 1.1f);
  for (int i = 0; i < 2000; ++i) {
    TMyGLGraphic* g = m->Sceneqvo->AddGraphic(nullptr);
    g->Name = "Objekt" + std::to_string(i);
    g->SetPosition(static_cast<float>(i % 50) * 2, static_cast<float>(i / 50) * 2, 0);
    const int kind = DesksOnly ? i % 2 : i % 4;
    auto* p = g->AddProxy3D();
    p->SetMasterObject(kind == 0 || kind == 1 ? desk : kind == 2 ? chair : cabinet);
    p->SetColor({0.7f, 0.6f, 0.5f, 1});
    if (kind == 0) {
      g->AddProxy2D()->SetMasterObject(deskSymbol);
      g->ObjectText = "Platz " + std::to_string(i);
    }
  }
  return m;
}

std::string OfficeFloorDocument() {
  auto m = OfficeFloor(nullptr);
  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  return Serialise(doc);
}

void BM_LoadOfficeFloor(benchmark::State& state) {
  App();
  const std::string text = OfficeFloorDocument();
  TGLSceneManager target(false, nullptr, nullptr);
  for (auto _ : state) LoadText(target, text);
  state.counters["graphics"] = static_cast<double>(target.Sceneqvo->Count());
}

void BM_FitPlanView(benchmark::State& state) {
  App();
  RegisterSceneDrawers();
  TGLMemoryViewer viewer(1920, 1080);
  auto m = OfficeFloor(&viewer);
  m->SetViewer(&viewer);
  TGLCamera* plan = m->CameraManager->FindCamera(Std2DCameraName);
  viewer.SetCamera(plan);
  for (auto _ : state) {
    plan->SceneScale = 0.1f;
    TAffineVector a, b;
    m->GetSceneExtents(a, b);
    m->FitSideView(a, b, 0);
    m->FitSideView(a, b, 0);
    benchmark::DoNotOptimize(plan->SceneScale);
  }
}

void BM_DrawPlanA4At300dpi(benchmark::State& state) {
  App();
  auto m = OfficeFloor(nullptr);
  m->Sceneqvo->Render2D = true;
  PlanPrintSettings = {};
  PlanPrintSettings.Scale = 50;
  PlanPrintSettings.PaperHeight = 21000;
  PlanPrintSettings.ScreenScale = 2480.0 / 21000;  // paper units to pixels
  QImage image(3508, 2480, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    m->Render2D(p);
    p.end();
    benchmark::DoNotOptimize(image.bits());
  }
}

// Triangles of a block's surfaces as the drawers give them.
double Triangles(const TGLBlock& b) {
  double n = 0;
  for (int i = 0; i < b.Count(); ++i) {
    const auto* o = b.Children(i);
    if (dynamic_cast<const TGLCubeEx*>(o)) n += 12;
    if (const auto* c = dynamic_cast<const TGLCylinderEx*>(o)) {
      const int slices = std::max(c->Slices, 3);
      n += 2.0 * slices * std::max(c->Stacks, 1) + 2 * 2.0 * slices * std::max(c->Loops, 1);
    }
  }
  return n;
}

// One frame of the 3D view at 1920 x 1080, with the
// renderer's compiled geometry, view culling and hand-over in parts on
// (argument 2 = 1) or off (0: as before them), in the same process.
void BM_Frames3DView(benchmark::State& state) {
  App();
  RegisterSceneDrawers();
  const bool fast = state.range(2) != 0;
  gl::TGLRenderer::CompiledGeometry = gl::TGLRenderer::ViewCulling = fast;
  const int handOver = gl::TGLRenderer::HandOverEvery;
  if (!fast) gl::TGLRenderer::HandOverEvery = 0;
  TGLMemoryViewer viewer(1920, 1080);
  auto m = OfficeFloor(&viewer, static_cast<TDeskFrame>(state.range(0)), state.range(1) != 0);
  m->SetViewer(&viewer);
  m->CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* cam = viewer.Camera();
  if (state.range(3) == 0) {
    // the whole floor from above
    cam->SetPosition(50, 30, 40);
    cam->SetDirection({0, -0.6f, -0.8f});
    cam->SetUp({0, 0.8f, -0.6f});
  } else {
    // standing between the desks at eye height, looking along the rows
    cam->SetPosition(21, 5, 1.7f);
    cam->SetDirection({0.6f, 0.8f, -0.1f});
    cam->SetUp({0, 0, 1});
  }
  for (auto _ : state) benchmark::DoNotOptimize(viewer.Render().width());
  state.SetLabel(viewer.RendererName() + (fast ? " / compiled, culled" : " / as before"));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  double triangles = 0;
  for (int i = 0; i < m->Sceneqvo->Count(); ++i)
    if (auto* g = dynamic_cast<TMyGLGraphic*>(m->Sceneqvo->Children(i)))
      for (int k = 0; k < g->Proxys3D()->Count(); ++k)
        if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(k)); p && p->Block())
          triangles += Triangles(*p->Block());
  state.counters["objects"] = m->Sceneqvo->Count();
  state.counters["triangles"] = triangles;
  gl::TGLRenderer::CompiledGeometry = gl::TGLRenderer::ViewCulling = true;
  gl::TGLRenderer::HandOverEvery = handOver;
}

BENCHMARK(BM_LoadOfficeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitPlanView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlanA4At300dpi)->Unit(benchmark::kMillisecond);
// Arguments: desks on round legs (0, GLU cylinders) or side panels (1);
// with chairs and cabinets (0) or desks only (1); before (0) or after (1);
// the floor from above (0) or from between the desks (1).
// Frames a second of the wall clock: the driver's threads rasterise too.
BENCHMARK(BM_Frames3DView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->ArgsProduct({{RoundLegs, Panels}, {0, 1}, {0, 1}, {0}})
    ->Args({RoundLegs, 1, 0, 1})
    ->Args({RoundLegs, 1, 1, 1});

}  // namespace
}  // namespace kelmoria
