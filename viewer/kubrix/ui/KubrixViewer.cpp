/*
 * Shows one catalogue article or block at a time, fits the camera to it, and converts GEO and EGMS
 * files into compressed streams. A conversion clears the scene, adds a graphic, reads the file
 * into a block of the pool, shows the block through a proxy and then writes it out. The article
 * loaders let the scene manager import the data and then show the container with the returned id.
 * Graphic is the state they share: fitting, pictures and dimensions do nothing without it, so it
 * has to be set before the view is fitted. Marks for axes are kept by address elsewhere, so they
 * are removed before a graphic is.
 */
#include "KubrixViewer.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <pugixml.hpp>

#include "BZip2Streams.h"
#include "BlockFileConvert.h"
#include "EGMSUtils.h"
#include "GEOUtils.h"
#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLBase.h"
#include "render/GLSceneDrawers.h"
#include "GLSceneImports.h"
#include "JsonLoadSave.h"
#include "KubrixMeshDrawing.h"
#include "MyGLGraphic.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {

// Replaces a centre coordinate of exactly 0. The named views double a coordinate to get away from
// the centre, and twice 0 would leave the camera on it.
constexpr float Tiny = 0.000001f;

// Opened as binary so that line ends are treated alike on every platform: a trailing carriage
// return is removed here. An empty file gives an empty list, and a file that cannot be opened
// throws.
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

// "Chair.GEO" gives ".geo", and a name without an extension gives an empty text. The characters go
// through unsigned char because tolower is undefined for negative values.
std::string LowerExtension(const std::string& FileName) {
  std::string ext = std::filesystem::path(FileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The error code overload makes an unreachable path answer false instead of throwing. Directories
// do not count as files.
bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return !FileName.empty() && std::filesystem::is_regular_file(FileName, ec);
}

// Removes the block only while IsUsed is 0, so the clean-up after a failed read leaves a block
// alone that is still in use. Null is accepted.
void FreeBlock(TGLBlockPool& Pool, TGLBlock* Block) {
  if (Block && Block->IsUsed == 0) Pool.Remove(Block);
}

// The host's three answers in the place of a configurator: the blocks go
// to the blocks handler, layers and bitmaps to theirs.
class TNotifyGraphics : public IArtivonXGraphics {
 public:
  // Keeps a reference, so the manager has to outlive this object.
  explicit TNotifyGraphics(TGLSceneManager& M) : m_(M) {}
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int, const std::vector<std::uint8_t>&) override { return {}; }
  void vqvox_ArticleOCDGraphicXML(int, std::string& XML) override {
    // Without a handler the XML stays as it came.
    if (m_.OnOMFLBlocksNeeded) XML = m_.OnOMFLBlocksNeeded(XML);
  }
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return {}; }
  // Neither this call nor the next tests for a handler; LoadXmlOFML passes this object on only
  // when both are set.
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& Text) override { return m_.OnOFMLLayersNeeded(Text); }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& Text) override { return m_.OnOFMLBitmapsNeeded(Text); }

 private:
  TGLSceneManager& m_;
};

// Holds a view's painting from construction to destruction; on release
// the view is drawn once. A paint already on its way when the hold begins
// is dropped as well: the view keeps the picture it last drew.
class TUpdateHold : public QObject {
 public:
  // The former state is remembered, so a view whose updates were already off stays off afterwards.
  // findChildren also reaches nested children, which receive paint events of their own.
  explicit TUpdateHold(TGLSceneViewerWidget& W) : w_(W), was_(W.updatesEnabled()) {
    w_.setUpdatesEnabled(false);
    w_.installEventFilter(this);
    for (QWidget* child : w_.findChildren<QWidget*>()) child->installEventFilter(this);
  }
  ~TUpdateHold() override {
    // The filters go before updates are switched on again, otherwise the final paint would be
    // swallowed as well.
    w_.removeEventFilter(this);
    for (QWidget* child : w_.findChildren<QWidget*>()) child->removeEventFilter(this);
    w_.setUpdatesEnabled(was_);
    if (was_) w_.Invalidate();
  }
  TUpdateHold(const TUpdateHold&) = delete;
  TUpdateHold& operator=(const TUpdateHold&) = delete;

 protected:
  // Returning true stops the event before the widget sees it; everything except painting passes.
  bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Paint; }

 private:
  TGLSceneViewerWidget& w_;
  bool was_;
};

// 1.23456 becomes "1.2346". Longer output is cut to the buffer, never written past it.
std::string Number4(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

}  // namespace

// The box has z pointing up, while the camera works with y up, so a box point (x, y, z) lies at
// (x, z, -y) in the view. For a box from (0,0,0) to (2,4,6) the centre is (1,2,3): "front" gives
// (1,3,4) and "left" gives (-2,3,-2). An unknown name keeps the previous position. SetCameraByName
// uses the result as a direction and lets FitView choose the distance.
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

// The ending keeps the GEO and the EGMS block of the same article apart in the pool: "H", "S" and
// "A1" give "H_S_A1_GEO" or "H_S_A1_EGMS".
std::string OFMLBlockName(const std::string& Hersteller, const std::string& Serie, const std::string& ODBName,
                          bool Egms) {
  return Hersteller + "_" + Serie + "_" + ODBName + (Egms ? "_EGMS" : "_GEO");
}

// The block enters the pool before it is read, so every way out without a result has to take it
// back. A read error is passed on to the caller, while a file without geometry returns null.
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
  // A symbol that has only snap points is still a result; it is dropped when it has neither
  // children nor snap points.
  if (!ok || (block->Count() == 0 && block->SnapPoints.empty())) {
    FreeBlock(Pool, block);
    return nullptr;
  }
  return block;
}

// The library keeps its own set of the scene's slots, which its host's
// registration never reaches: it takes the loader the planner ships.
void RegisterKubrixBlockLoader() {
  auto& s = PlannerSceneSlots();
  // Fills the slot only when it is empty, so a loader set earlier stays and repeated calls change
  // nothing.
  if (!s.PartsListBlockLoader) s.PartsListBlockLoader = LoadPartsListCXFBlocks;
}

TKubrixBlockViewer::TKubrixBlockViewer(QWidget* Parent, std::int32_t Color, bool ShowLines, bool ShowMesh,
                                       bool ShowAxes, bool ShowSnapPoints)
    : TGLBlockViewer(Parent, nullptr, clNone, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints) {
  // the scene's own drawers (proxies, containers, line sets) and the
  // array drawing of large meshes
  RegisterSceneDrawers();
  kubrix::RegisterMeshDrawing();
  RegisterKubrixBlockLoader();
  // The head lights ride on the cameras; their bulbs would surround the
  // eye and hide the whole perspective view. They still shine.
  if (TGLCameraManager* cameras = SceneManager().CameraManager)
    for (int i = 0; i < cameras->Count(); ++i)
      for (int k = 0; k < cameras->Children(i)->Count(); ++k)
        if (auto* light = dynamic_cast<TGLLight*>(cameras->Children(i)->Children(k))) light->SetShowLight(false);
  // the colour is the background's here, not the graphic's
  SetBackgroundColor(Color);
  // The planner's fit runs first where its viewer fits; this one follows.
  for (QAction* a : {Menue_perspektive, Menue_Ortho})
    connect(a, &QAction::triggered, this, [this] {
      FitView();
      Viewer->Invalidate();
    });
  // The earlier handler is copied before the member is overwritten, and it runs first, so the fit
  // on the middle button has the last word.
  auto planned = Viewer->OnMouseDown;
  Viewer->OnMouseDown = [this, planned](const gl::TGLMouseEvent& e) {
    if (planned) planned(e);
    if (e.Button == gl::TMouseButton::mbMiddle) {
      FitView();
      Viewer->Invalidate();
    }
  };

  PanelDimensions = new QWidget(this);
  auto* grid = new QGridLayout(PanelDimensions);
  grid->setContentsMargins(4, 2, 4, 2);
  int row = 0;
  // Pairs each label member's address with its caption, so the loop can create the label and store
  // it in the member.
  for (auto [label, caption] : {std::pair{&LabelWidth, "Breite (X):"}, {&LabelHeight, "Höhe (Y):"},
                                {&LabelDepth, "Tiefe (Z):"}, {&LabelPosX, "Position (X) :"},
                                {&LabelPosY, "Position (Y):"}, {&LabelPosZ, "Position (Z):"}}) {
    // Three rows in two blocks of columns: entry 4 goes to row 1 with its caption in column 2 and
    // its value in column 3.
    grid->addWidget(new QLabel(QString::fromStdString(_(caption)), PanelDimensions), row % 3, row / 3 * 2);
    *label = new QLabel(PanelDimensions);
    grid->addWidget(*label, row % 3, row / 3 * 2 + 1);
    ++row;
  }
  layout()->addWidget(PanelDimensions);
  // Stays hidden until ShowDimensions has values to put in.
  PanelDimensions->hide();
}

void TKubrixBlockViewer::FitView() { FitViewTo(Viewer->width(), Viewer->height()); }

// Moves the camera along its present viewing direction until the scene's box fills a picture of
// the given size. The size is a parameter so that GetBitmap can fit to a picture of other
// proportions than the widget. Without a graphic or camera, or with extents that are all zero,
// nothing changes.
void TKubrixBlockViewer::FitViewTo(int Width, int Height) {
  if (!Graphic || !Camera) return;
  TAffineVector min, max;
  SceneManager().GetSceneExtents(min, max);
  if (min == TAffineVector{0, 0, 0} && max == TAffineVector{0, 0, 0}) return;
  const TAffineVector centre = VectorScale(VectorAdd(min, max), 0.5f);
  // Half the box's diagonal, the radius of the sphere around it: a box of 2 by 4 by 4 has the
  // diagonal 6 and the radius 3. The lower bound keeps a single point from giving a distance of
  // zero.
  const float radius = std::max(VectorDistance(min, max) / 2, 1e-4f);
  if (Target) Target->SetPosition(centre);
  Camera->TargetObject = Target;
  // From the centre towards the camera. It has to be taken before the camera is moved; a camera
  // sitting exactly in the centre looks from positive z.
  TAffineVector back = VectorSubtract(Camera->Position(), centre);
  back = VectorLength(back) > 0 ? VectorNormalize(back) : TAffineVector{0, 0, 1};
  // A widget without a size yet counts as one pixel, so there is no division by zero.
  const float aspect = static_cast<float>(std::max(Width, 1)) / static_cast<float>(std::max(Height, 1));
  const float margin = 1.05f;
  if (Camera->CameraStyle == TGLCameraStyle::csOrthogonal) {
    // The box's outline across and up the view.
    TAffineVector up = Camera->AbsoluteUp();
    TAffineVector right = VectorCrossProduct(up, back);
    // Looking straight along the up vector makes the cross product vanish, so another axis
    // supplies the sideways direction.
    if (VectorLength(right) < 1e-6f) right = VectorCrossProduct({0, 0, -1}, back);
    right = VectorNormalize(right);
    up = VectorNormalize(VectorCrossProduct(back, right));
    float across = 0, upward = 0;
    // The three bits of k choose the minimum or maximum on x, y and z: k = 5 is the corner with
    // the largest x, smallest y and largest z. The widest reach over all eight corners is the
    // box's outline in the view.
    for (int k = 0; k < 8; ++k) {
      const TAffineVector corner{k & 1 ? max[0] : min[0], k & 2 ? max[1] : min[1], k & 4 ? max[2] : min[2]};
      const TAffineVector d = VectorSubtract(corner, centre);
      across = std::max(across, std::abs(VectorDotProduct(d, right)));
      upward = std::max(upward, std::abs(VectorDotProduct(d, up)));
    }
    // Half the height the view has to cover. With 1 upward, 4 across and an aspect of 2, the width
    // decides: 4 / 2 = 2, or 2.1 with the margin.
    const float half = std::max({upward, across / aspect, 1e-4f}) * margin;
    // Set to 1 first so that the half height is measured unscaled; otherwise the result would
    // depend on the scale of the previous fit.
    Camera->SceneScale = 1;
    Camera->SceneScale = Camera->OrthoHalfHeight() / half;
    // in front of the box, which lies well inside the depth of view
    Camera->SetPosition(VectorAdd(centre, VectorScale(back, 2 * radius + 1)));
    // The far side of the sphere is 3 * radius + 1 from the camera, inside this depth: for a
    // radius of 1000 that is 3001 against 4002.
    Camera->DepthOfView = std::max(1000.f, 4 * radius + 2);
  } else {
    Camera->FocalLength = 50;
    // Half the opening angle in radians. The horizontal half angle follows from the aspect through
    // the tangents, since angles do not grow in proportion to width.
    const float vertical = Camera->FieldOfView() * cPIdiv180 / 2;
    const float horizontal = std::atan(std::tan(vertical) * aspect);
    // At this distance the sphere touches the narrower pair of view sides. With a half angle of 30
    // degrees and a radius of 1 it is 1.05 / 0.5 = 2.1.
    const float distance = radius * margin / std::sin(std::min(vertical, horizontal));
    Camera->SetPosition(VectorAdd(centre, VectorScale(back, distance)));
    // the near plane (a tenth of the bias) before the sphere, the far one behind it
    Camera->NearPlaneBias = std::clamp((distance - radius) * 0.5f / 0.1f, 1e-4f, 0.2f);
    Camera->DepthOfView = std::max(200.f, distance + 2 * radius);
  }
  // The options follow the camera, so that they describe the fitted view.
  Options.CameraPosition = Camera->Position();
  if (Target) Options.TargetPosition = Target->Position();
}

bool TKubrixBlockViewer::LoadFromBlockStream(TStream* Stream, std::vector<int>& OldIDs, std::vector<int>& NewIDs) {
  if (!TGLBlockViewer::LoadFromBlockStream(Stream, OldIDs, NewIDs)) return false;
  FitView();
  Viewer->Invalidate();
  return true;
}

// Fits the camera to the picture's proportions, draws, and puts the camera back. Without a graphic
// or camera the result is a null image; a drawing that fails throws.
QImage TKubrixBlockViewer::GetBitmap(const QSize& Size) {
  if (!Graphic || !Camera) return {};
  struct TKept {
    TAffineVector Position;
    float SceneScale, FocalLength, DepthOfView, NearPlaneBias;
  } kept{Camera->Position(), Camera->SceneScale, Camera->FocalLength, Camera->DepthOfView, Camera->NearPlaneBias};
  const TBlockViewOptions options = Options;
  FitViewTo(Size.width(), Size.height());
  QImage picture;
  try {
    picture = TGLBlockViewer::GetBitmap(Size);
  } catch (...) {
    // The error becomes a null image so that the camera is restored first; the test at the end
    // then throws one message for both kinds of failure.
    picture = {};
  }
  Camera->SetPosition(kept.Position);
  Camera->SceneScale = kept.SceneScale;
  Camera->FocalLength = kept.FocalLength;
  Camera->DepthOfView = kept.DepthOfView;
  Camera->NearPlaneBias = kept.NearPlaneBias;
  // FitViewTo overwrote this one. The target needs no such step for the size's sake, as the box's
  // centre does not depend on it.
  Options.CameraPosition = options.CameraPosition;
  if (picture.isNull()) throw std::runtime_error(_("Die Grafik konnte nicht gezeichnet werden."));
  return picture;
}

void TKubrixBlockViewer::ResetCamera() {
  if (SceneManager().CameraManager) SceneManager().CameraManager->ResetCamera(StandardCameraName);
  if (!Camera) return;
  // the viewer's camera keeps looking at its target in the chosen style
  Camera->ResetRotations();
  Camera->TargetObject = Target;
  // Applied last, so the mode works on the camera after its rotations and target have been reset.
  SetCameraMode(Options.CameraMode);
}

void TKubrixBlockViewer::SetCameraByName(const std::string& View, std::int32_t CamStyle) {
  // Remembered even when there is nothing to show yet.
  ViewName = View;
  if (!Graphic) return;
  TAffineVector min, max;
  Graphic->ContainerBounds(min, max);
  if (min == TAffineVector{0, 0, 0} && max == TAffineVector{0, 0, 0}) return;
  // The former position is passed in, so an unknown view name leaves it as it was.
  PerspectivePosition = NamedViewCameraPosition(View, min, max, PerspectivePosition);
  TAffineVector c = VectorScale(VectorAdd(min, max), 0.5f);
  for (float& v : c)
    if (v == 0) v = Tiny;
  // Style 1 is the orthogonal mode; any other value selects the perspective one.
  Options.CameraMode = CamStyle == 1 ? 1 : 3;
  (CamStyle == 1 ? Menue_Ortho : Menue_perspektive)->setChecked(true);
  SetCameraMode(Options.CameraMode);
  UpdateMenus();
  if (CamStyle == 1) {
    // The centre in view coordinates, (x, z, -y), raised by the graphic's own height. FitView
    // afterwards moves the target to the centre of the scene's box.
    TargetPosition = {c[0], c[2] + Graphic->Position()[2], -c[1]};
    if (Target) Target->SetPosition(TargetPosition);
  }
  // the fit looks from the named position towards the centre
  if (Camera) Camera->SetPosition(PerspectivePosition);
  FitView();
  Viewer->Invalidate();
}

void TKubrixBlockViewer::SetBackgroundColor(std::int32_t Color) {
  BackgroundColor = Color;
  // The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green about 0.5 and blue
  // 1. With clNone the buffer keeps its colour.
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
  // The qualified name reaches the free function; without it the call would find this method.
  return kelmoria::SaveToBlockStream(SceneManager(), TextureSave, Stream, IDs, false);
}

void TKubrixBlockViewer::ClearGraphic() {
  if (SceneManager().Sceneqvo) {
    // The marks go while the graphics still exist, since the set of axes knows them by address.
    for (int i = 0; i < SceneManager().Sceneqvo->Count(); ++i) kubrix::ShowGraphicAxes(SceneManager().Sceneqvo->Children(i), false);
    SceneManager().Sceneqvo->ClearObjects();
  }
  Graphic = nullptr;
}

// Adds an empty graphic without making it the current one; ShowBlock does that once there is a
// block for it.
TMyGLGraphic* TKubrixBlockViewer::NewGraphic() {
  TMyGLGraphic* g = SceneManager().Sceneqvo->AddGraphic(nullptr);
  kubrix::ShowGraphicAxes(g, Options.ShowAxes);
  return g;
}

void TKubrixBlockViewer::RemoveGraphic(TMyGLGraphic* G) {
  // Unmarked before Remove, after which the pointer may no longer name a graphic.
  kubrix::ShowGraphicAxes(G, false);
  SceneManager().Sceneqvo->Remove(G);
  Graphic = nullptr;
}

// Puts the block into the graphic through a proxy, flat for a plan and solid otherwise, and makes
// that graphic the current one. Graphic must be set before FitView, which returns early without
// it, and ResetCamera comes first because the fit keeps the direction it finds.
void TKubrixBlockViewer::ShowBlock(TMyGLGraphic* NewGraphic, TGLBlock* Block, bool Plan) {
  SceneManager().Sceneqvo->Render2D = Plan;
  TGLMaterialProxyObject* proxy = Plan ? NewGraphic->AddProxy2D() : NewGraphic->AddProxy3D();
  proxy->SetMasterObject(Block);
  Graphic = NewGraphic;
  Options.Only2D = Plan;
  UpdateView();
  ResetCamera();
  FitView();
  Viewer->Invalidate();
}

// Translates the box into the captions' axes, in which y is the height: height comes from z and
// depth from y.
void TKubrixBlockViewer::ShowDimensions() {
  if (!Graphic) return;
  const TAffineVector size = Graphic->GetDimensions();
  TAffineVector min, max;
  Graphic->ContainerBounds(min, max);
  PanelDimensions->show();
  const auto put = [](QLabel* l, double v) {
    // The number is written with a point, which is replaced by the decimal sign of the user's
    // locale.
    l->setText(QString::fromStdString(Number4(v)).replace(QLatin1Char('.'), QLocale().decimalPoint()));
  };
  put(LabelWidth, std::abs(size[0]));
  put(LabelHeight, std::abs(size[2]));
  put(LabelDepth, std::abs(size[1]));
  put(LabelPosX, min[0]);
  put(LabelPosY, min[2]);
  // The view's z is the negated y, so its smallest value comes from the largest y: a box from y =
  // 1 to y = 3 starts at -3.
  put(LabelPosZ, -max[1]);
}

int TKubrixBlockViewer::ShowGraphic(int Id) {
  // An id of 0, or one the scene does not hold, leaves no current graphic. The id is returned
  // unchanged in every case, so the caller cannot tell from it whether something is shown.
  Graphic = Id != 0 && SceneManager().Sceneqvo ? SceneManager().Sceneqvo->FindContainerByID(Id) : nullptr;
  if (!Graphic) return Id;
  UpdateMenus();
  UpdateView();
  FitView();
  Viewer->Invalidate();
  return Id;
}

// Removes all other containers after an import that produced one, so the former article disappears
// only once its successor exists.
int TKubrixBlockViewer::KeepOnly(int Id) {
  // nothing built: the article shown stays
  if (Id == 0) return 0;
  TGLSceneManager& m = SceneManager();
  // Runs from the end, because removing a child moves up those behind it.
  for (int i = m.Sceneqvo->Count() - 1; i >= 0; --i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(m.Sceneqvo->Children(i)); c && c->ID() != Id) {
      kubrix::ShowGraphicAxes(c, false);
      m.Sceneqvo->Remove(c);
    }
  return ShowGraphic(Id);
}

// Shows an article from its plan and solid descriptions, either of which may be empty. Unlike the
// two sales loaders it clears the scene before the import, so an import that yields no container
// leaves the view empty.
int TKubrixBlockViewer::LoadXmlOFML(int GraphicId, const std::string& Text2D, const std::string& Text3D) {
  TGLSceneManager& m = SceneManager();
  // Bad texts fail before anything is cleared: the last article stays.
  for (const std::string* text : {&Text2D, &Text3D}) {
    pugi::xml_document doc;
    if (!text->empty() && !doc.load_string(text->c_str()))
      throw Tqvo_exception(_("Die Grafikdaten des Artikels sind kein lesbares XML."));
  }
  // The host's answers to the needed-events may run the event loop: until
  // the article is built and fitted the view keeps its last picture, and
  // draws once afterwards, also when the import fails.
  const TUpdateHold hold(*Viewer);
  ClearGraphic();
  // Layers and bitmaps are asked for only when the host answers both.
  TNotifyGraphics host(m);
  const bool materials = m.OnOFMLLayersNeeded && m.OnOFMLBitmapsNeeded;
  // The solid text goes in before the plan text, the reverse of this method's own order.
  const int id = m.ImportODBGraphics(0, materials ? &host : nullptr, false, Text3D, Text2D, GraphicId);
  Graphic = m.Sceneqvo->FindContainerByID(id);
  if (!Graphic) return id;
  // With only one of the two descriptions there is nothing to switch between, so the display menu
  // is hidden; a plan on its own is shown flat.
  SingleView = Text2D.empty() || Text3D.empty();
  Options.HideDisplayMenu = SingleView;
  Options.Only2D = !Text2D.empty() && Text3D.empty();
  ShowGraphic(id);
  ShowDimensions();
  return id;
}

int TKubrixBlockViewer::LoadSalesX(int ArtikelIndex, IArtivonXGraphics* Configurator, int GraphicId,
                                   const std::vector<std::uint8_t>& Parts, const std::vector<std::uint8_t>& Blocks,
                                   const std::vector<std::uint8_t>& GraphicLayer) {
  TGLSceneManager& m = SceneManager();
  const int id = m.ImportPartsList(ArtikelIndex, Configurator, false, GraphicLayer, Blocks, Parts, GraphicId);
  // An id of 0 keeps the article already shown.
  return KeepOnly(id);
}

int TKubrixBlockViewer::LoadSalesOFML(int ArtikelIndex, IArtivonXGraphics* Configurator, int GraphicId,
                                      const std::string& Text2D, const std::string& Text3D) {
  TGLSceneManager& m = SceneManager();
  // Here too the two texts change places on the way to the importer.
  const int id = m.ImportODBGraphics(ArtikelIndex, Configurator, false, Text3D, Text2D, GraphicId);
  return KeepOnly(id);
}

// Writes the block as JSON, compressed with bzip2, and leaves it on display. No exception leaves
// the method once the stream has been accepted: a missing file, another extension, an unreadable
// or an empty mesh all end with an empty stream.
void TKubrixBlockViewer::ConvertGeoToJson(const std::string& GeoFile, const std::string& ODBName,
                                          const std::string& Program, const std::string& Manufacturer,
                                          TMemoryStream* Stream) {
  if (!Stream) return;
  try {
    ClearGraphic();
    Stream->Clear();
    if (!FileExists(GeoFile) || LowerExtension(GeoFile) != ".geo") return;
    TMyGLGraphic* graphic = NewGraphic();
    TGLBlock* block = nullptr;
    try {
      block = AddBlockFromGEO(*SceneManager().BlockPool, ReadLines(GeoFile),
                              GeoJsonBlockName(Manufacturer, Program, ODBName), "", true);
    } catch (const std::exception&) {
      block = nullptr;
    }
    if (!block) {
      Stream->Clear();
      RemoveGraphic(graphic);
      return;
    }
    ShowBlock(graphic, block, false);
    std::string json;
    WriteBlockJSON(*block, json);
    TMemoryStream plain;
    // The text's length goes in front as four bytes, lowest first, whatever the machine's byte
    // order: 300 bytes give 44, 1, 0, 0. The prefix is compressed together with the text.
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

// Converts a GEO mesh or an EGMS symbol into compressed XML and shows it, the symbol as a plan.
// Msg stays empty on success; otherwise it carries the warning or error text, and the stream is
// empty.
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
    TMyGLGraphic* graphic = NewGraphic();
    const std::string ext = LowerExtension(AFile);
    const bool geo = ext == ".geo", egms = ext == ".egms";
    if (!geo && !egms) {
      RemoveGraphic(graphic);
      Msg = " Warnung bei: " + AFile + "  --> " + _("falsche Dateiendung");
      return;
    }
    TGLBlock* block = nullptr;
    // Outside the inner try, so a file that cannot be read goes to the last handler, which clears
    // the scene as well.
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
      RemoveGraphic(graphic);
      // Appended, so after a failed read the message holds both the error and this warning.
      Msg += " Warnung bei: " + AFile + "  --> " + _("leerer Block");
      return;
    }
    ShowBlock(graphic, block, egms);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML");
    // The root element names the kind and version of the contents before the block adds its own
    // data.
    root.append_attribute("type") = "Kelmoria gl_block";
    root.append_attribute("version") = 1;
    block->SaveToXML(root);
    std::ostringstream text;
    // Raw format writes no indentation or line breaks, which keeps the text short before it is
    // compressed.
    doc.save(text, "", pugi::format_raw);
    TMemoryStream plain(text.str());
    BZCompressStream(&plain, Stream);
    // Lifts the symbol's lines slightly for display. This comes after the XML was saved, so the
    // stored block keeps its original heights.
    if (egms)
      for (int i = 0; i < block->Count(); ++i)
        if (auto* lines3 = dynamic_cast<TGLLines*>(block->Children(i))) {
          const TAffineVector p = lines3->Position();
          lines3->SetPosition(p[0], p[1], 0.001f);
        }
    // Lets the view paint this block before the caller goes on to another. Other pending events
    // are handled here too, so their handlers may run before this method returns.
    QApplication::processEvents();
  } catch (const std::exception& e) {
    Stream->Clear();
    ClearGraphic();
    Msg = " Fehler bei: " + AFile + "  --> " + e.what();
  }
}

}  // namespace kelmoria
