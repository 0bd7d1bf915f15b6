/*
 * Shows one article graphic in its own scene and keeps the view settings in Options, which the
 * menus, the scene and the status panel share. A load replaces the placed objects, then applies
 * Options with UpdateView and frames the result with FitView. A menu choice runs the other way:
 * the check marks are read into Options and UpdateView pushes them to the scene, while
 * SetViewOptions sets Options first and then the check marks. Mouse handlers move the camera
 * directly and record its position through RememberCamera. The dialog at the end hosts one such
 * viewer.
 */
#include "DlgBlockViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "GLMaterialProxyObject.h"
#include "GLObjects.h"
#include "GLSceneImports.h"
#include "GLMemoryViewer.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLSceneViews.h"
#include "MyGLGraphic.h"
#include "QtText.h"
#include "SceneDocuments.h"

namespace kelmoria {

using namespace gl;

namespace {
// Red sits in the lowest byte, blue in the third. For example 0xFF8000 gives red 0, green 128/255
// = 0.502 and blue 1; alpha is always 1.
TVector ColourOf(std::int32_t c) {
  return {static_cast<float>(c & 0xFF) / 255.f, static_cast<float>((c >> 8) & 0xFF) / 255.f,
          static_cast<float>((c >> 16) & 0xFF) / 255.f, 1};
}

// Walks the whole subtree, as proxies may sit at any depth. The library name is cleared first so
// that the proxy no longer refers to a library material when it gets its own colour.
void PaintProxies(TGLBaseSceneObject& Object, const TVector& Colour) {
  if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(&Object)) {
    p->Material.LibMaterialName.clear();
    p->SetColor(Colour);
  }
  for (int i = 0; i < Object.Count(); ++i) PaintProxies(*Object.Children(i), Colour);
}
}  // namespace

TGLBlockViewer::TGLBlockViewer(QWidget* Parent, TGLBlockPool* Pool, std::int32_t Color, bool Contour, bool Textured,
                               bool ShowAxes, bool ShowSnapPoints)
    : QWidget(Parent) {
  setWindowFlag(Qt::FramelessWindowHint);
  Options.Valid = 1;
  Options.Color = Color;
  // The three render flags exclude each other, like the radio items in the menu. Contour and
  // Textured both true become TextureContour = 1 with the other two left at 0.
  if (Contour && Textured) {
    Options.TextureContour = 1;
  } else {
    Options.Contour = Contour;
    Options.Textured = Textured;
  }
  Options.ShowAxes = ShowAxes;
  Options.ShowSnapPoints = ShowSnapPoints;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  auto* status = new QHBoxLayout(Panel2);
  StatusCamera = new QLabel(Panel2);
  StatusTarget = new QLabel(Panel2);
  for (QLabel* l : {StatusCamera, StatusTarget}) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(l, 1);
  }
  Panel2->hide();
  layout->addWidget(Panel2);
  Viewer = new TGLSceneViewerWidget(this);
  Viewer->Buffer.BackgroundColor = {1, 1, 1, 1};
  layout->addWidget(Viewer);
  scene_ = std::make_unique<TGLSceneManager>(true, Pool, Viewer);
  if (scene_->Grid) scene_->Grid->Visible = false;
  Camera = scene_->CameraManager ? scene_->CameraManager->ViewerCamera() : Viewer->Camera();
  if (Camera) {
    Viewer->SetCamera(Camera);
    // Target stays null when the camera is missing or belongs to no scene, so the methods below
    // test it before use.
    Target = Camera->Scene() ? Camera->Scene()->Objects().AddNewChild<TGLDummyCube>() : nullptr;
    Camera->ResetRotations();
    Camera->TargetObject = Target;
  }
  // Records the starting camera and target in Options. Panel2 is still hidden here, so no status
  // text is built.
  RememberCamera();
  // "schattiert" off draws the graphic unlit; the plan mode stays unlit as before
  scene_->Unlit = [this, plan = scene_->Unlit] { return !Options.Shaded || (plan && plan()); };

  PopupMenu1 = new QMenu(this);
  // Fills the action pointers through their addresses and puts the actions into one exclusive
  // group. Items and captions are walked in step without a length check, so both lists must have
  // the same number of entries.
  auto radio = [this](QMenu* m, std::initializer_list<QAction**> items, std::initializer_list<const char*> captions) {
    auto* group = new QActionGroup(m);
    auto c = captions.begin();
    for (QAction** a : items) {
      *a = m->addAction(T(*c++));
      (*a)->setCheckable(true);
      group->addAction(*a);
      // The signal is triggered, not toggled: setChecked in UpdateMenus does not emit it, so
      // setting the check marks from Options does not call back into MenuChosen.
      connect(*a, &QAction::triggered, this, [this] { MenuChosen(); });
    }
  };
  DisplayMenu = PopupMenu1->addMenu(T("Anzeige 3D/2D"));
  radio(DisplayMenu, {&Menue_3D, &Menue_2D, &Menue_2D3D}, {"3D", "2D", "2D + 3D"});
  QMenu* mode = PopupMenu1->addMenu(T("Sichtmodus"));
  radio(mode, {&Menue_perspektive, &Menue_Ortho}, {"Perspektive", "Orthogonal"});
  ViewMenu = PopupMenu1->addMenu(T("Ansicht"));
  radio(ViewMenu, {&Menue_Textur, &Menue_Kontur, &Menue_TexturKontur, &Menue_AnsichtSkizze},
        {"Texturiert", "Konturiert", "Textur + Kontur", "Skizze weiss"});
  ViewMenu->addSeparator();
  for (auto [a, caption, menu] : {std::tuple{&Menue_Schattiert, "schattiert", ViewMenu}, {&Menue_schwach, "Kontur schwach", ViewMenu},
                                  {&Menue_Axes, "Axenansicht", PopupMenu1}, {&Menue_Status, "Statusinformationen", PopupMenu1}}) {
    *a = menu->addAction(T(caption));
    (*a)->setCheckable(true);
    connect(*a, &QAction::triggered, this, [this] { MenuChosen(); });
  }
  Viewer->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Viewer, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(Viewer->mapToGlobal(p)); });
  // The position is stored on each press, so the first move of a drag is measured from where it
  // began.
  Viewer->OnMouseDown = [this](const TGLMouseEvent& e) {
    lastX_ = e.X;
    lastY_ = e.Y;
    if (e.Button == TMouseButton::mbMiddle) {
      FitView();
      Viewer->Invalidate();
    }
  };
  Viewer->OnMouseMove = [this](const TGLMouseEvent& e) {
    if (!(e.Shift & ssLeft) || !Camera || !Target) return;
    // Orbit the target: vertical moves pitch, horizontal moves turn.
    const TAffineVector t = Target->AbsolutePosition();
    TAffineVector rel = VectorSubtract(Camera->Position(), t);
    // One pixel is 0.01 radians: a drag of 50 pixels turns the camera by 0.5, about 29 degrees.
    const float turn = static_cast<float>(lastX_ - e.X) * 0.01f, pitch = static_cast<float>(lastY_ - e.Y) * 0.01f;
    const float c = std::cos(turn), s = std::sin(turn);
    // Turns the offset about the vertical axis; its height rel[1] and its length stay the same.
    rel = {rel[0] * c + rel[2] * s, rel[1], -rel[0] * s + rel[2] * c};
    // The inner clamp keeps rounding from pushing the ratio outside the domain of asin. The outer
    // one stops at 1.5 radians, about 86 degrees, short of the pole, where the horizontal
    // direction would be lost.
    const float r = VectorLength(rel), elevation = std::clamp(std::asin(std::clamp(rel[1] / r, -1.f, 1.f)) + pitch, -1.5f, 1.5f);
    const float flat = std::hypot(rel[0], rel[2]);
    // Rebuilds the offset at the new elevation with its length r unchanged. From (3, 4, 0), r is 5
    // and the elevation 0.927; a pitch of 0.1 gives about (2.59, 4.28, 0), again 5 long. With no
    // horizontal part there is no direction to scale, so the pitch is skipped.
    if (flat > 0) rel = {rel[0] / flat * r * std::cos(elevation), r * std::sin(elevation), rel[2] / flat * r * std::cos(elevation)};
    Camera->SetPosition(VectorAdd(t, rel));
    lastX_ = e.X;
    lastY_ = e.Y;
    RememberCamera();
    Viewer->Invalidate();
  };
  Viewer->OnMouseWheel = [this](const TGLMouseEvent& e) { MouseWheel(e.WheelDelta); };
  UpdateMenus();
}

TGLBlockViewer::~TGLBlockViewer() {
  // Members are destroyed before the QWidget base deletes its child widgets, so scene_ goes before
  // Viewer. The scene is detached here while both still exist.
  if (scene_) scene_->SetViewer(nullptr);
}

// Must follow each change of camera or target made here, so that Options and an open status panel
// keep up.
void TGLBlockViewer::RememberCamera() {
  if (Camera) Options.CameraPosition = Camera->Position();
  if (Target) Options.TargetPosition = Target->Position();
  if (Panel2 && Panel2->isVisibleTo(this)) UpdateStatusPanel();
}

namespace {
std::string VectorText(const TAffineVector& V) {
  std::ostringstream s;
  // The classic locale keeps the decimal point whatever the program's locale is. Four significant
  // digits turn (0.5, 12.3456, -3) into "(0.5; 12.35; -3)".
  s.imbue(std::locale::classic());
  s.precision(4);
  s << "(" << V[0] << "; " << V[1] << "; " << V[2] << ")";
  return s.str();
}
std::string NumberText(double V) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(5);
  s << V;
  return s.str();
}
}  // namespace

void TGLBlockViewer::UpdateStatusPanel() {
  if (!Camera) return;
  const TAffineVector p = Camera->Position();
  const float distance = Target ? VectorLength(VectorSubtract(Target->AbsolutePosition(), Camera->AbsolutePosition())) : 0;
  const QStringList camera = {
      T("Kamera") + ": " + Q(VectorText(p)), T("Richtung") + ": " + Q(VectorText(Camera->Direction())),
      T("Rotation") + ": " + Q(VectorText(Camera->Rotation())), T("Oben") + ": " + Q(VectorText(Camera->Up())),
      T("Skalierung") + ": " + Q(VectorText(Camera->Scale())),
      T("Abstand zum Ziel") + ": " + (Target ? Q(NumberText(distance)) : QString("nil")),
      T("Brennweite") + ": " + Q(NumberText(Camera->FocalLength)),
      T("Drehwinkel") + ": " + Q(NumberText(Camera->TurnAngle())) + "  " + T("Rollwinkel") + ": " + Q(NumberText(Camera->RollAngle())),
      T("Szenenmaßstab") + ": " + Q(NumberText(Camera->SceneScale)),
      T("Gemerkte Position") + ": " + Q(VectorText(Options.CameraPosition))};
  StatusCamera->setText(camera.join("\n"));
  // The argument is evaluated before the call, so this test cannot protect a null Target. That is
  // why the callers below check Target before they read from it.
  const auto or_nil = [&](const std::string& t) { return Target ? Q(t) : QString("nil"); };
  const QStringList target = {
      T("Ziel") + ": " + or_nil(Target ? VectorText(Target->Position()) : ""),
      T("Rotation") + ": " + or_nil(Target ? VectorText(Target->Rotation()) : ""),
      T("Richtung") + ": " + or_nil(Target ? VectorText(Target->Direction()) : ""),
      T("Gemerkte Position") + ": " + or_nil(VectorText(Options.TargetPosition))};
  StatusTarget->setText(target.join("\n"));
}

bool TGLBlockViewer::LoadFromBlockStream(TStream* Stream, std::vector<int>& OldIDs, std::vector<int>& NewIDs) {
  FirstLoad = true;
  if (!Stream) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out, including the early return and an exception.
  struct TCursor {
    ~TCursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  std::string message;
  // Results are collected locally, so the caller's lists stay untouched when the load fails. The
  // old objects are removed after a successful load, so a refused document does not reach the
  // removal.
  std::vector<int> oldIDs, newIDs;
  // Another kind of document loads nothing and is no success.
  if (!kelmoria::LoadFromBlockStream(*scene_, Stream, oldIDs, newIDs, false, message)) return false;
  // Only the new graphic stays.
  for (int i = scene_->Sceneqvo->Count() - 1; i >= 0; --i) {
    // Counts down because Remove shifts the children behind the removed one. A container's ID is
    // released before the removal, while the container can still be asked for it.
    TGLBaseSceneObject* c = scene_->Sceneqvo->Children(i);
    auto* container = dynamic_cast<TGLObjectContainer*>(c);
    const bool loaded = container && std::find(newIDs.begin(), newIDs.end(), container->ID()) != newIDs.end();
    if (loaded) continue;
    if (container) scene_->ReleaseID(container->ID());
    scene_->Sceneqvo->Remove(c);
  }
  OldIDs = oldIDs;
  NewIDs = newIDs;
  Graphic = scene_->Sceneqvo->Count() > 0 ? dynamic_cast<TGLObjectContainer*>(scene_->Sceneqvo->Children(0)) : nullptr;
  // UpdateView may switch the camera mode and so reset the camera position; the fit therefore
  // comes after it.
  UpdateView();
  FitView();
  FirstLoad = false;
  return true;
}

void TGLBlockViewer::ClearPlacedObjects() {
  // Dropped first, because the container it points to is removed below.
  Graphic = nullptr;
  for (int i = scene_->Sceneqvo->Count() - 1; i >= 0; --i) {
    TGLBaseSceneObject* c = scene_->Sceneqvo->Children(i);
    if (auto* container = dynamic_cast<TGLObjectContainer*>(c)) scene_->ReleaseID(container->ID());
    scene_->Sceneqvo->Remove(c);
  }
}

// Unlike LoadFromBlockStream, this clears before it imports. If Import throws, Graphic is already
// null and the old objects are gone. An id of 0 also leaves Graphic null, and UpdateView and
// FitView cope with that.
int TGLBlockViewer::LoadArticle(const std::function<int()>& Import) {
  ClearPlacedObjects();
  const int id = Import();
  Graphic = id ? dynamic_cast<TGLObjectContainer*>(scene_->FindObjectByID(id)) : nullptr;
  UpdateView();
  FitView();
  Viewer->Invalidate();
  return id;
}

int TGLBlockViewer::LoadSalesX(int Index, IArtivonXGraphics* Control, const std::vector<std::uint8_t>& Layers,
                               const std::vector<std::uint8_t>& BlockList, const std::vector<std::uint8_t>& Versions) {
  return LoadArticle([&] { return scene_->ImportPartsList(Index, Control, false, Layers, BlockList, Versions, 0); });
}

int TGLBlockViewer::LoadSalesOFML(int Index, IArtivonXGraphics* Control, const std::string& ODB2D, const std::string& ODB3D) {
  // ImportODBGraphics gets the 3D text before the 2D text, the reverse of this method's own
  // parameters. Both are strings, so a swap would still compile.
  return LoadArticle([&] { return scene_->ImportODBGraphics(Index, Control, false, ODB3D, ODB2D, 0); });
}

void TGLBlockViewer::SetViewOptions(const TBlockViewOptions& Value) {
  // The check marks must match the new Options, because the next menu choice reads all of them
  // back through ReadMenus.
  Options = Value;
  UpdateMenus();
  UpdateView();
}

void TGLBlockViewer::UpdateView() {
  Panel2->setVisible(Options.ShowStatus);
  if (Graphic && Options.Color != clNone) PaintProxies(*Graphic, ColourOf(Options.Color));
  if (scene_->Sceneqvo) {
    scene_->Sceneqvo->Render2D = Options.Only2D;
    scene_->Sceneqvo->Render2Din3D = Options.Mixed2D3D;
    for (int i = 0; i < scene_->Sceneqvo->Count(); ++i)
      if (auto* g = dynamic_cast<TMyGLGraphic*>(scene_->Sceneqvo->Children(i))) g->UpdateVisibility();
  }
  scene_->ShowSnapMarkers(Options.ShowSnapPoints, !Options.Only2D, true, nullptr, false);
  UpdateAxes();
  // Sketch wins over TextureContour, and that over Contour. With none of them set the mode is
  // Textured, whether or not the Textured flag is set.
  TRenderMode mode = TRenderMode::Textured;
  if (Options.Sketch) mode = TRenderMode::White;
  else if (Options.TextureContour) mode = TRenderMode::Both;
  else if (Options.Contour) mode = TRenderMode::Contours;
  ApplyRenderMode(*scene_, mode);
  if (scene_->Sceneqvo) scene_->Sceneqvo->SetRenderMode2D(ContourMode(mode), ContourColour(Options.WeakContour));
  const bool ortho = Camera && Camera->CameraStyle == TGLCameraStyle::csOrthogonal;
  // Called just when the style really differs, since SetCameraMode resets the position and refits
  // the view. Calling it on each update would undo the user's orbit and zoom.
  if (Camera && ortho != (Options.CameraMode == 1)) SetCameraMode(Options.CameraMode);
  if (Options.ShowStatus) UpdateStatusPanel();
  Viewer->Invalidate();
}

void TGLBlockViewer::UpdateAxes() {
  // The lines are hidden rather than deleted, and used again when the axes come back.
  if (!Options.ShowAxes || !Graphic) {
    if (Axes) Axes->Visible = false;
    return;
  }
  if (!Axes) {
    if (!Camera || !Camera->Scene()) return;
    Axes = Camera->Scene()->Objects().AddNewChild<TGLLines>();
    // In segments mode each pair of nodes is a line of its own, so the three axes fit into one
    // object.
    Axes->SplineMode = TLineSplineMode::lsmSegments;
    Axes->NodesAspect = TLineNodesAspect::lnaInvisible;
    Axes->LineWidth = 1;
  }
  // as long as the graphic's largest side, at least one unit, from its origin
  const TAffineVector d = Graphic->GetDimensions();
  // A graphic of 0.8 by 2.1 by 0.6 gets axes 2.1 long; one of 0.4 on all sides gets 1.
  const float length = std::max({1.0f, std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
  const TAffineVector o = Graphic->AbsolutePosition();
  Axes->Nodes.clear();
  for (int a = 0; a < 3; ++a) {
    TVector colour{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, 1};
    TAffineVector to = o;
    to[static_cast<std::size_t>(a)] += length;
    Axes->Nodes.push_back({o, colour});
    Axes->Nodes.push_back({to, colour});
  }
  Axes->Visible = true;
}

// Sets up the perspective values first and overrides some of them for mode 1; any other mode means
// perspective. The fixed position gives the viewing side, and FitView then frames the graphic if
// there is one.
void TGLBlockViewer::SetCameraMode(int Mode) {
  if (!Camera) return;
  Camera->SceneScale = 1;
  Camera->NearPlaneBias = 0.2f;
  Camera->DepthOfView = 200;
  Camera->FocalLength = 50;
  Camera->SetPosition(-3, 4, 5);
  Camera->CameraStyle = TGLCameraStyle::csPerspective;
  if (Mode == 1) {
    Camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    Camera->DepthOfView = 1000;
    Camera->FocalLength = 1;
  }
  FitView();
}

void TGLBlockViewer::FitView() {
  if (!Graphic || !Camera) return;
  TAffineVector min, max;
  scene_->GetSceneExtents(min, max);
  // Two zero corners are taken as an empty scene, which leaves the camera as it is.
  if (min == TAffineVector{0, 0, 0} && max == TAffineVector{0, 0, 0}) return;
  const TAffineVector centre = VectorScale(VectorAdd(min, max), 0.5f);
  // The target moves to the middle of the box, which also becomes the centre for orbiting: corners
  // (0, 0, 0) and (2, 1, 4) give (1, 0.5, 2).
  if (Target) Target->SetPosition(centre);
  if (Camera->CameraStyle == TGLCameraStyle::csOrthogonal)
    scene_->ZoomSceneScaleToBox(min, max, std::max(Viewer->height(), 1), std::max(Viewer->width(), 1));
  else
    scene_->FitCameraToBox(min, max);
  RememberCamera();
}

void TGLBlockViewer::MouseWheel(int Delta) {
  if (!Camera) return;
  if (Camera->CameraStyle == TGLCameraStyle::csOrthogonal) {
    // A wheel step of 120 changes the scale by 0.25. From 0.25 a step back would reach 0, so the
    // scale is set to 0.1 and stays positive.
    Camera->SceneScale += static_cast<float>(Delta) / 480.f;
    if (Camera->SceneScale <= 0) Camera->SceneScale = 0.1f;
  } else if (Target) {
    const TAffineVector t = Target->AbsolutePosition();
    // Here just the sign of Delta counts, not its size. A distance of 10 becomes 9.5 on the way
    // in, and 9.975 after one step back out.
    const float f = Delta < 0 ? 1.05f : 0.95f;
    Camera->SetPosition(VectorAdd(t, VectorScale(VectorSubtract(Camera->Position(), t), f)));
  }
  RememberCamera();
  Viewer->Invalidate();
}

// Returns a null image when there is no graphic or camera. The copied buffer settings and the
// shared camera make the picture follow the view on screen, but in the requested size.
QImage TGLBlockViewer::GetBitmap(const QSize& Size) {
  if (!Graphic || !Camera) return {};
  Graphic->Visible = true;
  TGLMemoryViewer memory(Size.width(), Size.height());
  memory.Buffer = Viewer->Buffer;
  memory.SetCamera(Camera);
  return memory.Render();
}

void TGLBlockViewer::UpdateMenus() {
  // The entry is hidden, yet its check mark is still kept below, so ReadMenus hands ShowStatus
  // back unchanged.
  Menue_Status->setVisible(false);
  DisplayMenu->menuAction()->setVisible(!Options.HideDisplayMenu);
  ViewMenu->menuAction()->setVisible(!Options.Only2D);
  Menue_perspektive->setChecked(Options.CameraMode == 3);
  Menue_Ortho->setChecked(Options.CameraMode == 1);
  const bool render = !Options.Only2D;
  for (QAction* a : {Menue_Textur, Menue_Kontur, Menue_TexturKontur, Menue_AnsichtSkizze, Menue_schwach}) a->setVisible(render);
  if (Options.Only2D) Menue_2D->setChecked(true);
  else if (Options.Mixed2D3D) Menue_2D3D->setChecked(true);
  else Menue_3D->setChecked(true);
  // Checking one action unchecks the others of its group, so with several flags set the last line
  // wins. This gives the same precedence as in UpdateView.
  if (Options.Textured) Menue_Textur->setChecked(true);
  if (Options.Contour) Menue_Kontur->setChecked(true);
  if (Options.TextureContour) Menue_TexturKontur->setChecked(true);
  if (Options.Sketch) Menue_AnsichtSkizze->setChecked(true);
  Menue_Schattiert->setChecked(Options.Shaded);
  Menue_schwach->setChecked(Options.WeakContour);
  Menue_Axes->setChecked(Options.ShowAxes);
  Menue_Status->setChecked(Options.ShowStatus);
}

// The reverse of UpdateMenus. Color, ShowSnapPoints, HideDisplayMenu and the stored positions have
// no menu entry and keep their values.
void TGLBlockViewer::ReadMenus() {
  Options.CameraMode = Menue_Ortho->isChecked() ? 1 : 3;
  Options.Only2D = Menue_2D->isChecked();
  Options.Mixed2D3D = Menue_2D3D->isChecked();
  Options.Textured = Menue_Textur->isChecked();
  Options.Contour = Menue_Kontur->isChecked();
  Options.TextureContour = Menue_TexturKontur->isChecked();
  Options.Sketch = Menue_AnsichtSkizze->isChecked();
  Options.Shaded = Menue_Schattiert->isChecked();
  Options.WeakContour = Menue_schwach->isChecked();
  Options.ShowAxes = Menue_Axes->isChecked();
  Options.ShowStatus = Menue_Status->isChecked();
}

void TGLBlockViewer::MenuChosen() {
  // "2D" hides the render choices; "3D" and "2D + 3D" show them again.
  const bool render = !Menue_2D->isChecked();
  for (QAction* a : {Menue_Textur, Menue_Kontur, Menue_TexturKontur, Menue_AnsichtSkizze, Menue_schwach}) a->setVisible(render);
  ReadMenus();
  UpdateView();
}

TDlgArticleView::TDlgArticleView(QWidget* Parent, TGLBlockPool* Pool) : QDialog(Parent) {
  setWindowTitle(T("Artikelansicht"));
  auto* layout = new QVBoxLayout(this);
  // Colour 0 is black, not "no colour", which is clNone, so the graphic's proxies are painted
  // over.
  Viewer = new TGLBlockViewer(this, Pool, 0, false, true, false, false);
  layout->addWidget(Viewer, 1);
  auto* buttons = new QDialogButtonBox(this);
  // A button with ActionRole triggers neither accepted nor rejected, so it needs its own
  // connection. Its result mrAlle = 8 differs from Qt's Accepted (1) and Rejected (0).
  auto* all = buttons->addButton(T("Alle"), QDialogButtonBox::ActionRole);
  buttons->addButton(T("Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(T("Abrechen"), QDialogButtonBox::RejectRole);
  // not the cancel's answer: "Alle" renews the pictures of all lines
  connect(all, &QPushButton::clicked, this, [this] { done(mrAlle); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(500, 420);
}

}  // namespace kelmoria
