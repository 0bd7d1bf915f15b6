/*
 * Turns the host's calls into work on one planner window: loading, saving, copying and inserting
 * go to the window's scene manager, page changes to the window itself. Pictures go through
 * RenderPage, which switches to the wanted page, renders its camera in memory and then puts back
 * the page, the camera and an article being placed. GetObjectBitmap adds a camera aim and hides
 * the other graphics around that call. The window has to exist before the preview client, which
 * works on its scene manager, and the client is released first.
 */
#include "Sales_Interface.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "ArtivonXLibrary.h"
#include "DlgBlockViewer.h"
#include "DlgTest.h"
#include "GLBlockPool.h"
#include "GLBase.h"
#include "GLInteractor.h"
#include "GLMemoryViewer.h"
#include "GLSceneViewerWidget.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "SceneFiles.h"

namespace kelmoria {

// The window gets the address of messages_, which is declared before window_ and therefore already
// built here.
TSalesInterface::TSalesInterface(QWidget* Parent, TUndo* SharedUndo)
    : window_(new TForm_Main(&messages_, nullptr, SharedUndo)) {
  window_->setWindowFlags(Qt::FramelessWindowHint);
  if (Parent) {
    // setParent replaces the window flags, so the frameless flag is given again together with
    // Qt::Widget, which makes the planner a child of the frame instead of a window of its own.
    window_->setParent(Parent, Qt::Widget | Qt::FramelessWindowHint);
    auto* layout = Parent->layout() ? Parent->layout() : new QVBoxLayout(Parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window_);
  } else {
    // Headless: only for loading a planning and copying out of it.
    window_->setFixedSize(1, 1);
  }
  window_->show();
  // The control's article preview: a block viewer on the planning's pool
  // inside the control's window.
  TArtivonClientSlots hooks;
  // The hooks hold a copy of the QPointer, not the bare window: it turns null when the frame
  // deletes the window, and the hook then answers with no preview.
  hooks.CreatePreview = [w = window_](TArtivonWindow Window) -> std::unique_ptr<IArtivonPreview> {
    if (!w || !ArtivonWindowWidget(Window)) return nullptr;
    return std::make_unique<TBlockViewerPreview>(Window, w->SceneManager().BlockPool);
  };
  hooks.ShowMessage = [w = window_](const std::string& Text) {
    if (w) w->ShowError(QString::fromStdString(Text));
  };
  artivon_ = std::make_unique<TArtivonClient>(window_->SceneManager(), std::move(hooks));
}

TSalesInterface::~TSalesInterface() {
  // The client was built on the window's scene manager, so it goes before the window does. If the
  // frame has already deleted the window, the pointer is null and the delete does nothing.
  artivon_.reset();
  delete window_.data();
}

// New and open disappear from view, save as is only disabled. The menu of recent files is found by
// its translated title, so that text has to match the one the menu was created with.
void TSalesInterface::SetFileActionsEnabled(bool Enabled) {
  for (const char* name : {"DateiNeu", "DateiOeffnen"})
    if (QAction* a = window_->Action(name)) {
      a->setVisible(Enabled);
      a->setEnabled(Enabled);
    }
  if (QAction* a = window_->Action("SaveSceneAs")) a->setEnabled(Enabled);
  for (QMenu* m : window_->findChildren<QMenu*>())
    if (m->title() == T("Neu öffnen")) m->menuAction()->setVisible(Enabled);
}

void TSalesInterface::SetActivePage(int Index) { window_->SetPage(Index, true); }

bool TSalesInterface::LoadSceneStream(TMemoryStream& Stream) {
  auto& settings = window_->SceneSettings();
  settings.GraphicsCardName = GraphicsCardName;
  const bool loaded = kelmoria::LoadSceneStream(window_->SceneManager(), Stream, settings, message_);
  // The stream is emptied after a failed load as well; the caller cannot try again with it. The
  // reason for the failure is then in message_.
  Stream.Clear();
  if (loaded) window_->SetPage(0, true);
  return loaded;
}

bool TSalesInterface::LoadqvoSceneStream(TMemoryStream& Stream) {
  if (Stream.Size() == 0) return false;
  // The caller may have left the position at the end after filling the stream, so reading starts
  // again from 0.
  Stream.SetPosition(0);
  if (!window_->SceneManager().LoadLegacyScene(Stream)) return false;
  window_->SetPage(0, true);
  return true;
}

bool TSalesInterface::SaveSceneStream(std::unique_ptr<TMemoryStream>& Stream, bool SaveTextures) {
  // Written into a stream of its own, which replaces the caller's only after everything has
  // succeeded. An exception ends as text in message_.
  auto written = std::make_unique<TMemoryStream>();
  try {
    kelmoria::SaveSceneStream(window_->SceneManager(), window_->SceneSettings(), SaveTextures, *written);
  } catch (const std::exception& e) {
    message_ = e.what();
    return false;
  }
  // Back to the start, so that the host reads the document and not the end of the stream.
  written->SetPosition(0);
  Stream = std::move(written);
  return true;
}

bool TSalesInterface::LoadFromBlockStream(TStream* Stream, TIDs& OldIDs, TIDs& NewIDs, bool Interactive) {
  return kelmoria::LoadFromBlockStream(window_->SceneManager(), Stream, OldIDs, NewIDs, Interactive, message_);
}

bool TSalesInterface::SaveToBlockStream(bool SaveTextures, TStream* Stream, const TIDs& IDs, bool Interactive) {
  return kelmoria::SaveToBlockStream(window_->SceneManager(), SaveTextures, Stream, IDs, Interactive);
}

void TSalesInterface::LoadBlockFile(const std::string& FileName, TIDs& OldIDs, TIDs& NewIDs, bool Interactive) {
  kelmoria::LoadBlockFile(window_->SceneManager(), FileName, OldIDs, NewIDs, Interactive);
}

void TSalesInterface::SetShortCuts(bool On) {
  // Every key of the window's table, back as the table gives it.
  for (const TActionRow& r : window_->Actions().Rows())
    if (r.Shortcut && *r.Shortcut)
      window_->Action(r.Name)->setShortcut(On ? QKeySequence(QString::fromLatin1(r.Shortcut)) : QKeySequence());
}

// The id is 0 when the scene manager returns no object.
int TSalesInterface::AddPlane() {
  auto* g = window_->SceneManager().AddPrimitive("Plane", {0, 0, 0}, {0.1f, 0.1f, 0});
  return g ? g->ID() : 0;
}

TSalesInterface::TIDs TSalesInterface::CopyObjects(const TIDs& IDs, bool Group) {
  auto& m = window_->SceneManager();
  if (m.Slots.ClearSelection) m.Slots.ClearSelection();
  // One place for each asked id, in the same order, with 0 where nothing was copied: {5, 9, 12}
  // with 9 being a group gives for example {31, 0, 32}.
  TIDs result(IDs.size(), 0);
  std::vector<gl::TGLBaseSceneObject*> copies;
  for (std::size_t i = 0; i < IDs.size(); ++i) {
    auto* source = dynamic_cast<TGLObjectContainer*>(m.Sceneqvo->FindByID(IDs[i]));
    if (!source || source->IsGroup) continue;
    std::unique_ptr<gl::TGLBaseSceneObject> made = source->Clone();  // fresh ids
    // This only looks at the clone as a container; made keeps the ownership until AddChild takes
    // it, and a clone of another type is freed by the continue.
    auto* copy = dynamic_cast<TGLObjectContainer*>(made.get());
    if (!copy) continue;
    // Out of a group into the placed objects: the copy keeps its place in the world.
    gl::TAffineVector p = source->Position();
    if (source->Parent() != m.Sceneqvo) {
      // A grouped object's position counts from its group, so the world position is read from the
      // matrix's fourth row. In an unrotated group at (2, 0, 1), a part at (1, 0, 0) stands at (3,
      // 0, 1) and its copy goes to (3.3, 0.3, 1).
      const auto world = source->AbsoluteMatrix();
      p = {world[3][0], world[3][1], world[3][2]};
      copy->IsGrouped = false;
    }
    copy->SetPosition(p[0] + 0.3f, p[1] + 0.3f, p[2]);
    m.Sceneqvo->AddChild(std::move(made));
    if (m.Undo && m.Undo->InTransaction()) m.Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(copy, m.Undo));
    result[i] = copy->ID();
    copies.push_back(copy);
  }
  if (Group && !copies.empty()) {
    // A single copy is placed as it is, without a group around it. It is made the loaded object
    // before the selection changes, and the snap point is set last, on the object then selected.
    gl::TGLBaseSceneObject* placed = copies.size() > 1 ? m.Sceneqvo->GroupObjects(copies) : copies.front();
    if (m.Slots.SetObjectLoaded) m.Slots.SetObjectLoaded(placed);
    if (m.Slots.ClearSelection) m.Slots.ClearSelection();
    if (m.Slots.SelectObject) m.Slots.SelectObject(placed);
    if (m.Slots.SetAutoFangObject) m.Slots.SetAutoFangObject(placed, {0, 0, 0});
  }
  return result;
}

namespace {

using namespace gl;

// Aim, when given, points the page's camera before the render; the camera
// is put back as it was afterwards, so the shown view does not move.
void RenderPage(TForm_Main& Window, int Page, QImage& Bitmap,
                const std::function<void(gl::TGLCamera&, int Width, int Height)>& Aim = {}) {
  if (Bitmap.isNull()) return;
  // Switching the page drops the selection; an article being placed must
  // still hang at the mouse afterwards (its picture is taken right after
  // it is inserted).
  gl::TGLBaseSceneObject* placing = Window.Interactor().ObjectLoaded;
  const int shown = Window.Tabs()->currentIndex();
  gl::TGLCamera* before = Window.Viewer()->Camera();
  Window.SetPage(Page, true);
  gl::TGLCamera* camera = Window.Viewer()->Camera();
  struct TKamera {
    TMatrix Matrix;
    TAffineVector Rotation;
    gl::TGLCameraStyle Style;
    float FocalLength, DepthOfView, NearPlaneBias, SceneScale;
    gl::TGLBaseSceneObject* Target;
    std::function<gl::TGLCamera::TPerspective(int, int)> Perspective;
  };
  // Filled only when Aim is about to change the camera; a plain page render leaves it empty and
  // restores nothing.
  std::optional<TKamera> saved;
  // Exceptions end here so that the page and camera are always put back below. The bitmap is
  // painted only after Render has returned, so a failed render leaves its old content.
  try {
    if (camera) {
      if (Aim) {
        saved = TKamera{camera->LocalMatrix(), camera->Rotation(), camera->CameraStyle, camera->FocalLength,
                        camera->DepthOfView, camera->NearPlaneBias, camera->SceneScale, camera->TargetObject,
                        camera->OnCustomPerspective};
        Aim(*camera, Bitmap.width(), Bitmap.height());
      }
      gl::TGLMemoryViewer viewer(Bitmap.width(), Bitmap.height());
      viewer.SetCamera(camera);
      const QImage picture = viewer.Render();
      QPainter p(&Bitmap);
      // Drawn into the full rectangle, so the picture fills the bitmap's size.
      p.drawImage(Bitmap.rect(), picture);
    }
  } catch (const std::exception&) {
  }
  if (camera && saved) {
    camera->SetLocalMatrix(saved->Matrix);
    camera->SetRotation(saved->Rotation);
    camera->CameraStyle = saved->Style;
    camera->FocalLength = saved->FocalLength;
    camera->DepthOfView = saved->DepthOfView;
    camera->NearPlaneBias = saved->NearPlaneBias;
    camera->SceneScale = saved->SceneScale;
    camera->TargetObject = saved->Target;
    camera->OnCustomPerspective = std::move(saved->Perspective);
  }
  Window.SetPage(shown, true);
  // The article-list page has no camera of its own: the one it showed with.
  Window.Viewer()->SetCamera(before);
  auto& hooks = Window.SceneManager().Slots;
  // The pointer is only compared, so an article that is no longer the loaded object is not
  // touched.
  if (placing && Window.Interactor().ObjectLoaded == placing && hooks.SelectObject) {
    hooks.SelectObject(placing);
    if (hooks.SetAutoFangObject) hooks.SetAutoFangObject(placing, {0, 0, 0});
  }
}

// The camera keeps its line of sight and moves onto the box: the box's
// bounding sphere just fits the picture's narrower angle, and the near and
// far planes are set around it so that small and large graphics both show.
void AimAtBox(gl::TGLCamera& Camera, const TAffineVector& Min, const TAffineVector& Max, int Width, int Height) {
  // A custom perspective carries its own angle, and that one is used instead of the camera's
  // field.
  float fov = Camera.FieldOfView();
  if (Camera.CameraStyle == gl::TGLCameraStyle::csCustom && Camera.OnCustomPerspective)
    fov = Camera.OnCustomPerspective(Width, Height).FieldOfView;
  const float aspect = Height > 0 ? static_cast<float>(Width) / static_cast<float>(Height) : 1.0f;
  // Half the angle in radians. With 60 degrees and a square picture it is 30 degrees, the sine is
  // 0.5, and a sphere of radius 1 needs a distance of 2. A picture of 100 by 200 narrows the half
  // angle to about 16 degrees and the distance grows to about 3.6.
  float halfAngle = fov * cPIdiv180 / 2;
  // a picture higher than wide is limited by its horizontal angle
  if (aspect < 1) halfAngle = std::atan(std::tan(halfAngle) * aspect);
  const TAffineVector centre = VectorScale(VectorAdd(Min, Max), 0.5f);
  // The lower limit keeps a box without extent from giving a distance of 0.
  const float radius = std::max(VectorDistance(Min, Max) / 2, 0.001f);
  const float distance = radius / std::sin(halfAngle);
  TAffineVector direction = Camera.AbsoluteDirection();
  // With a target the line of sight runs from the camera to it. If both stand on the same point
  // there is no direction, and the next step takes the negative z axis so that the vector can be
  // normalized.
  if (Camera.TargetObject)
    direction = VectorSubtract(Camera.TargetObject->AbsolutePosition(), Camera.AbsolutePosition());
  if (VectorLength(direction) == 0) direction = {0, 0, -1};
  direction = VectorNormalize(direction);
  // Cleared only after its position has been read above; from here the direction set below decides
  // where the camera looks.
  Camera.TargetObject = nullptr;
  Camera.SetPosition(VectorSubtract(centre, VectorScale(direction, distance)));
  Camera.SetDirection(direction);
  // For radius 1 and distance 2 the planes lie at 0.5 and 4, around the sphere that reaches from 1
  // to 3. The lower limit keeps the near plane above 0.
  const float nah = std::max((distance - radius) / 2, 0.001f), fern = distance + 2 * radius;
  Camera.CameraStyle = gl::TGLCameraStyle::csCustom;
  Camera.SceneScale = 1;
  // The values are captured by copy because the camera calls this after the function has returned.
  Camera.OnCustomPerspective = [fov, nah, fern](int, int) { return gl::TGLCamera::TPerspective{fov, nah, fern}; };
}

}  // namespace

void TSalesInterface::GetBitmap2D(QImage& Bitmap) { RenderPage(*window_, 0, Bitmap); }
void TSalesInterface::GetBitmap3D(QImage& Bitmap) { RenderPage(*window_, 2, Bitmap); }

bool TSalesInterface::GetObjectBitmap(int ID, QImage& Bitmap) {
  auto& m = window_->SceneManager();
  gl::TGLBaseSceneObject* object = ID != 0 ? m.FindObjectByID(ID) : nullptr;
  if (!object || Bitmap.isNull()) return false;
  // hide the siblings along the path up to the planning, and the building,
  // and show them again after
  std::vector<gl::TGLBaseSceneObject*> hidden;
  // Climbs from the object to the planning and hides the siblings at each level; the parents
  // themselves stay visible, since the object is drawn through them. Only what was visible is
  // noted, so a graphic hidden before stays hidden afterwards.
  for (gl::TGLBaseSceneObject* o = object; o && o != m.Sceneqvo && o->Parent(); o = o->Parent()) {
    gl::TGLBaseSceneObject* parent = o->Parent();
    for (int i = 0; i < parent->Count(); ++i) {
      gl::TGLBaseSceneObject* sibling = parent->Children(i);
      if (sibling != o && sibling->Visible) {
        sibling->Visible = false;
        hidden.push_back(sibling);
      }
    }
  }
  for (gl::TGLBaseSceneObject* o : {static_cast<gl::TGLBaseSceneObject*>(m.RoomManager),
                                    static_cast<gl::TGLBaseSceneObject*>(m.Floor)})
    if (o && o->Visible) {
      o->Visible = false;
      hidden.push_back(o);
    }
  // the box in the world, where the camera lives
  gl::TAffineVector min, max;
  const bool box = gl::SubtreeBounds(*object, nullptr, min, max);
  std::function<void(gl::TGLCamera&, int, int)> aim;
  // The references to the box are good because RenderPage calls the aim before it returns. Without
  // a box the aim stays empty and the page's camera is used as it stands.
  if (box) aim = [&](gl::TGLCamera& c, int w, int h) { AimAtBox(c, min, max, w, h); };
  RenderPage(*window_, 2, Bitmap, aim);
  for (gl::TGLBaseSceneObject* o : hidden) o->Visible = true;
  // True says that the object was found. RenderPage swallows a failed render, so the picture may
  // still hold its old content.
  return true;
}

int TSalesInterface::InsertFOSArticle(int Kind, IArtivonX& Control, bool Interactive, const TArtivonBytes& LayerData,
                                      const TArtivonBytes& VersionList, const TArtivonBytes& BlockList, int ReplaceID) {
  TArtivonGraphics graphics(Control);
  // The import takes the block list before the version list, the other way round than this method.
  // Both have the same type, so the compiler does not notice a swap.
  const int id = window_->SceneManager().ImportPartsList(Kind, graphics.get(), Interactive, LayerData, BlockList,
                                                        VersionList, ReplaceID);
  window_->Viewer()->Invalidate();
  return id;
}

int TSalesInterface::InsertOCDArticle(int Kind, IArtivonX& Control, bool Interactive, const std::string& ODB2D,
                                      const std::string& ODB3D, int ReplaceID) {
  TArtivonGraphics graphics(Control);
  // Here too the order changes: the 3D data go before the 2D data, and both are plain strings.
  const int id = window_->SceneManager().ImportODBGraphics(Kind, graphics.get(), Interactive, ODB3D, ODB2D, ReplaceID);
  window_->Viewer()->Invalidate();
  return id;
}

int TSalesInterface::ShowArticleView(int ID) {
  auto& m = window_->SceneManager();
  auto* c = ID != 0 ? m.Sceneqvo->FindByID(ID) : nullptr;
  // Only a graphic or a group can be shown; for other objects the answer is 0 and no dialog is
  // built.
  if (!c || (!dynamic_cast<TMyGLGraphic*>(c) && !c->IsGroup)) return 0;
  // a copy through the block document, so the placed one stays as it is
  TMemoryStream block;
  if (!SaveToBlockStream(true, &block, {ID}, false)) return 0;
  // Saving leaves the position behind the written data, so the viewer needs it back at 0.
  block.SetPosition(0);
  TDlgArticleView view(window_, m.BlockPool);
  TIDs alte, neue;
  if (!view.Viewer->LoadFromBlockStream(&block, alte, neue)) return 0;
  const int result = RunArticleView ? RunArticleView(view) : view.exec();
  // the dialog's own answers are 1 and 8; closing it is a cancel
  return result == QDialog::Accepted || result == TDlgArticleView::mrAlle ? result : 2;
}

bool TSalesInterface::DeleteObject(int ID) { return window_->SceneManager().DeleteObjectByID(ID); }

// Id 0 stands for no graphic in this interface and is refused before the search.
bool TSalesInterface::ObjectExists(int ID) const { return ID != 0 && window_->SceneManager().FindObjectByID(ID); }

bool TSalesInterface::SetObjectText(int ID, const std::string& Text) { return window_->SceneManager().SetObjectText(ID, Text); }

// A setting that was never made counts as 0.
int TSalesInterface::GetGraphicsTextIndex() const { return window_->SceneSettings().GraphicsTextIndex.value_or(0); }

void TSalesInterface::ClearUnusedBlocks() { window_->SceneManager().BlockPool->RemoveUnusedBlocks(); }

bool TSalesInterface::IsModified() const { return window_->Undo().Modified; }

}  // namespace kelmoria
