// The main window's editing and insertion commands: grouping, copying,
// pasting, deleting, the host's clipboard, lights, texts, the labels of
// placed graphics, the look of the picked object and the snap switches.
// The host, when one is attached, takes over copy, paste and the clipboard.
#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include "properties/DlgDockProperties.h"
#include "DlgCloneObject.h"
#include "DlgMaterialViewer.h"
#include "DlgMemoEditPopup.h"
#include "DlgMoveText.h"
#include "GLFloor.h"
#include "GLRoom.h"
#include "GLDuplicate.h"
#include "GLInteractor.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLText.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "Streams.h"

namespace kelmoria {

namespace {

// Looks only at the direct children of the graphic's 3D holder and skips those that are no
// material proxies. A graphic without a holder is left as it is.
template <class F>
void EachBodyProxy(TMyGLGraphic& G, F&& Do) {
  if (TGLObjectContainer* holder = G.Proxys3D())
    for (int i = 0; i < holder->Count(); ++i)
      if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(holder->Children(i))) Do(*p);
}

}  // namespace

// Asks the host about the object's own id first, then searches down through the children. The
// search stops at a graphic, whose parts are not asked. A group without lines of its own still
// gives true when one graphic in it has some. Null, an object that is no container, or a missing
// host callback gives false.
bool TForm_Main::HasArticleData(gl::TGLBaseSceneObject* Object) const {
  auto* c = dynamic_cast<TGLObjectContainer*>(Object);
  if (!c || !messages_ || !messages_->OnHasSalesLines) return false;
  if (messages_->OnHasSalesLines(c->ID())) return true;
  if (dynamic_cast<TMyGLGraphic*>(c)) return false;
  for (int i = 0; i < c->Count(); ++i)
    if (HasArticleData(c->Children(i))) return true;
  return false;
}

// While this is true DeleteSelected does nothing, so a Delete meant for the inspector's input does
// not remove the object.
bool TForm_Main::InspectorEditing() const { return inspector_ && inspector_->Editing(); }

// Takes one of two ways: selected lights and floors that have a parent are removed here through
// undo items, and without such objects the scene's own DeleteSelected does the work. A picked
// dimension is enough to get there with nothing else selected.
void TForm_Main::DeleteSelected() {
  if (InspectorEditing() || (Interactor().SelectedObjects().empty() && !Interactor().PickedDimension())) return;
  ShowProperties(nullptr);
  // Lights and floors carry no object ids: they go here, each one kept by
  // its undo item, all in one step.
  std::vector<gl::TGLBaseSceneObject*> own;
  for (gl::TGLBaseSceneObject* o : Interactor().SelectedObjects())
    if ((dynamic_cast<TGLLight*>(o) || dynamic_cast<TGLFloor*>(o)) && o->Parent()) own.push_back(o);
  if (!own.empty()) {
    // The pointers were gathered in own beforehand, so the loop below does not depend on what this
    // does to the selection.
    Interactor().UnselectObject(nullptr);
    undo_.BeginTransaction(T("Löschen").toStdString());
    for (gl::TGLBaseSceneObject* o : own) undo_.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*o));
    undo_.EndTransaction();
    viewer_->Invalidate();
    return;
  }
  scene_->DeleteSelected();
  viewer_->Invalidate();
}

// The dialog works on the interactor itself; its result is not needed, and the view is redrawn
// however it closes.
void TForm_Main::DuplicatePick() {
  if (!Interactor().Pick()) return;
  TFrmCloneObject dialog(this);
  dialog.Setup(&Interactor());
  dialog.exec();
  viewer_->Invalidate();
}

// ToGrid chooses between aligning to the grid and resetting the rotation. When the helper returns
// false, neither the properties nor the view are refreshed; otherwise the properties are shown
// again so that they match the new placement.
void TForm_Main::AlignPick(bool ToGrid) {
  if (!(ToGrid ? AlignPickToGrid(Interactor()) : ResetPickRotation(Interactor()))) return;
  ShowProperties(Interactor().Pick());
  viewer_->Invalidate();
}

void TForm_Main::Group() {
  // A lone group that is already one is handed back as it is: it was not
  // made here, so it is no step that undo could take apart.
  const auto& selected = Interactor().SelectedObjects();
  // Must be read before GroupSelected runs. With one group G selected, before is G, the call may
  // hand back G, and no undo step is made. With two objects selected before is null, so the group
  // that comes back counts as new.
  TGLObjectContainer* before = Interactor().GroupedObjects() || selected.size() != 1
                                   ? nullptr
                                   : dynamic_cast<TGLObjectContainer*>(selected.front());
  TGLObjectContainer* g = scene_->Sceneqvo->GroupSelected();
  if (g && g->IsGroup && g != before) {
    undo_.BeginTransaction(T("Objekte gruppieren").toStdString());
    undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(g, &undo_, false, true));
    undo_.EndTransaction();
  }
  viewer_->Invalidate();
}

// Works only on a single selected group while no group is open for editing; in any other case
// nothing changes. The order matters: the host and the undo item both need the group while it
// still exists as one.
void TForm_Main::UnGroup() {
  const auto& selected = Interactor().SelectedObjects();
  if (selected.size() != 1 || Interactor().GroupedObjects()) return;
  auto* group = dynamic_cast<TGLObjectContainer*>(selected.front());
  if (!group || !group->IsGroup) return;
  ShowProperties(nullptr);
  // The host takes the group's own line out of its document.
  if (messages_ && messages_->OnDetachInvoicing) messages_->OnDetachInvoicing({group->ID()});
  undo_.BeginTransaction(T("Gruppierung auflösen").toStdString());
  // Built before the group is taken apart, while its members are still inside it.
  undo_.AddItem(3, 0, std::make_unique<TGLUndoObject>(group, &undo_, true, true, true));
  undo_.EndTransaction();
  scene_->Sceneqvo->UnGroup(nullptr);
  viewer_->Invalidate();
}

// With a host that offers OnCopyObjects the ids go there and nothing is copied here, even if the
// list of ids is empty. Only the first selected object is tested: a floor in front sends the whole
// selection down the local way.
void TForm_Main::CopySelected() {
  // A copy of the list, not a reference, because it is walked again after scene_->CopySelected(),
  // which may change the selection.
  const std::vector<gl::TGLBaseSceneObject*> selected = Interactor().SelectedObjects();
  const bool floorFirst = !selected.empty() && dynamic_cast<TGLFloor*>(selected.front());
  if (messages_ && messages_->OnCopyObjects && !floorFirst) {
    const std::vector<int> ids = scene_->GetSelectedIDs();
    if (!ids.empty()) messages_->OnCopyObjects(ids);
    return;
  }
  ShowProperties(nullptr);
  scene_->CopySelected();
  // Floors are the building's: copied beside the original with ids of their own.
  for (gl::TGLBaseSceneObject* o : selected) {
    auto* f = dynamic_cast<TGLFloor*>(o);
    if (!f || !f->Parent()) continue;
    // The clone belongs to copy until AddChild takes it over; if the cast fails, copy frees it at
    // the end of this pass.
    std::unique_ptr<gl::TGLBaseSceneObject> copy = f->Clone();
    auto* made = dynamic_cast<TGLFloor*>(copy.get());
    if (!made) continue;
    made->SetSceneManager(scene_.get());
    const gl::TAffineVector p = f->Position();
    // A quarter unit aside in x and y, so the copy does not cover the original: a floor at (1, 2,
    // 0) gets one at (1.25, 2.25, 0).
    made->SetPosition(p[0] + 0.25f, p[1] + 0.25f, p[2]);
    // The ids are registered only once the copy hangs under the original's parent. The cast relies
    // on AddChild returning the child it was given.
    static_cast<TGLFloor*>(f->Parent()->AddChild(std::move(copy)))->RegisterIDs();
  }
  viewer_->Invalidate();
}

// Without a host callback or without selected ids nothing is written.
void TForm_Main::CopyToHostClipboard() {
  if (!messages_ || !messages_->OnCopyToClipboard) return;
  const std::vector<int> ids = scene_->GetSelectedIDs();
  if (ids.empty()) return;
  TMemoryStream stream;
  {
    // Numbers are written with "." anyway; the room texts follow this.
    const TDecimalPointScope point;
    SaveToBlockStream(*scene_, false, &stream, ids, false);
  }
  // The stream lives on this stack frame, so the pointer is valid for the host only during the
  // call. The decimal point scope has already ended here.
  messages_->OnCopyToClipboard(ids, &stream);
}

// Returns null when the light manager makes no light. Otherwise the new light has its undo step,
// is selected through the slot if one is set, and becomes the interactor's ObjectLoaded.
TGLLight* TForm_Main::AddLight() {
  TGLLight* l = scene_->LightManager->AddLight();
  Interactor().DragUndoAllowed = false;
  if (!l) return nullptr;
  undo_.BeginTransaction(T("Licht einfügen").toStdString());
  undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(l, &undo_));
  undo_.EndTransaction();
  const gl::TAffineVector p = l->Position();
  // Only the height is changed; x and y stay as the light manager chose them.
  l->SetPosition(p[0], p[1], 2.6f);
  Interactor().UnselectObject(nullptr);
  if (scene_->Slots.SelectObject) scene_->Slots.SelectObject(l);
  Interactor().ObjectLoaded = l;
  viewer_->Invalidate();
  return l;
}

// Returns true only when a text was really added. A cancelled window, an exception from AddText or
// a null result all give false and leave no undo step.
bool TForm_Main::AddText() {
  QAction* del = Action("Delete_Selected");
  // The Del key belongs to the text while the window is open.
  del->setShortcut(QKeySequence());
  // Gives the Del key back on every return below, and also when an exception leaves the method.
  struct TGiveBack {
    QAction* a;
    ~TGiveBack() { a->setShortcut(QKeySequence(Qt::Key_Delete)); }
  } giveBack{del};
  TMemoEditPopUp window(this);
  window.SetFontName(QString::fromStdString(PlannerDefaults.TextFont));
  window.move(geometry().center() - window.rect().center());
  const int result = RunTextWindow ? RunTextWindow(window) : window.exec();
  if (result != QDialog::Accepted) return false;
  std::vector<std::string> lines;
  for (const QString& l : window.Lines()) lines.push_back(l.toStdString());
  Interactor().DragUndoAllowed = false;
  TGLText* t = nullptr;
  try {
    t = scene_->Sceneqvo->AddText(lines);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  if (!t) return false;
  // Set before the undo item is built, so the item is made from the text with its chosen font.
  t->SetFontName(window.FontName().toStdString());
  undo_.BeginTransaction(T("Text einfügen").toStdString());
  undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(t, &undo_));
  undo_.EndTransaction();
  viewer_->Invalidate();
  return true;
}

// Has to run before SetLabelMode or ToggleObjectText, which use labelItems_ without testing for
// null. Further calls only add the same actions to another menu, so a check mark set once shows in
// both.
void TForm_Main::CreateLabelItems(QMenu* Menu) {
  // One set of items, shared by both menus' places.
  if (!labelItems_[0]) {
    const char* names[] = {"keine1", nullptr, "Artikelnummer1", "Kurztext1"};
    const char* captions[] = {"keine", nullptr, "Artikelnummer", "Kurztext"};
    // Mode 1 is left out because its action, ObjectText, already exists; the null entries keep
    // both arrays indexed by mode.
    for (int mode : {0, 2, 3}) {
      auto* a = new QAction(T(captions[mode]), this);
      a->setObjectName(names[mode]);
      a->setCheckable(true);
      connect(a, &QAction::triggered, this, [this, mode] { SetLabelMode(mode); });
      labelItems_[mode] = a;
    }
    labelItems_[1] = Action("ObjectText");
    // setChecked does not emit triggered, so setting the marks here does not run SetLabelMode.
    labelItems_[1]->setChecked(labelMode_ == 1);
    labelItems_[0]->setChecked(labelMode_ == 0);
  }
  for (int mode : {0, 1, 2, 3}) Menu->addAction(labelItems_[mode]);
}

// Keeps the menu marks, the visible labels and the stored settings in step; a change of mode
// should go through here.
void TForm_Main::SetLabelMode(int Mode) {
  labelMode_ = Mode;
  // Item 1 stays checked in each mode that shows labels. Mode 2 checks items 1 and 2, mode 0
  // checks item 0 alone.
  for (int m = 0; m < 4; ++m) labelItems_[m]->setChecked(m == Mode || (m == 1 && Mode >= 1));
  if (scene_->GraphicsText) scene_->GraphicsText->Visible = Mode != 0;
  settings_.ShowGraphicsText = Mode != 0;
  settings_.GraphicsTextIndex = Mode;
  // The host fills the texts of the numbers and short texts.
  if (Mode != 0 && messages_ && messages_->OnObjectTextChanged) messages_->OnObjectTextChanged(this);
  viewer_->Invalidate();
}

// From mode 3 the first press leads to 0 and the next to 1; the earlier mode 3 is not remembered.
void TForm_Main::ToggleObjectText() {
  // F11 switches between no labels and position labels, whatever showed.
  SetLabelMode(labelMode_ == 0 ? 1 : 0);
  labelItems_[1]->setChecked(labelMode_ == 1);
  labelItems_[2]->setChecked(false);
  labelItems_[3]->setChecked(false);
}

// Hides the look commands first and then shows those that suit the pick, so nothing is left over
// from the object picked before. Without a pick they stay hidden.
void TForm_Main::UpdateEditMenu() {
  UpdateHostActions();
  gl::TGLBaseSceneObject* pick = Interactor().Pick();
  const char* looks[] = {"ChangeColor_3D", "ChangeMaterial_3D", "ChangeColor_2D", "ChangeMaterial_2D",
                         "ChangeShadow",   "ChangeTransparent", "ChangeMultitextur"};
  for (const char* a : looks) Action(a)->setVisible(false);
  // lights, floors and the open group are not duplicated
  Action("Duplicate")->setVisible(pick && !dynamic_cast<TGLLight*>(pick) && !dynamic_cast<TGLFloor*>(pick) &&
                                  pick != Interactor().GroupedObjects());
  // lights and floors keep their turn
  Action("ResetRotation")->setVisible(pick && !dynamic_cast<TGLLight*>(pick) && !dynamic_cast<TGLFloor*>(pick));
  // a graphic's label shows its document lines
  auto* labelled = dynamic_cast<TMyGLGraphic*>(pick);
  Action("MoveLabel")->setVisible(labelled && messages_ && messages_->OnHasSalesLines && messages_->OnHasSalesLines(labelled->ID()));
  if (!pick) return;
  // An object of a document line takes its look from the article; floors
  // and groups have no look of their own to change.
  const bool locked = HasArticleData(pick);
  auto* container = dynamic_cast<TGLObjectContainer*>(pick);
  // The open group counts as a group by its identity, without a look at its IsGroup flag.
  const bool group = pick == Interactor().GroupedObjects() || (container && container->IsGroup);
  const bool coloured = !dynamic_cast<TGLFloor*>(pick) && !group;
  Action("ChangeColor_2D")->setVisible(coloured);
  Action("ChangeColor_3D")->setVisible(coloured && !locked);
  if (auto* g = dynamic_cast<TMyGLGraphic*>(pick)) {
    Action("ChangeMaterial_2D")->setVisible(true);
    Action("ChangeMaterial_3D")->setVisible(!locked);
    Action("ChangeTransparent")->setVisible(!locked);
    Action("ChangeTransparent")->setChecked(g->Transparent);
    Action("ChangeMultitextur")->setVisible(!locked);
    Action("ChangeMultitextur")->setChecked(g->Multitexture);
  }
  if (auto* l = dynamic_cast<TGLLight*>(pick)) {
    Action("ChangeShadow")->setVisible(true);
    Action("ChangeShadow")->setChecked(l->CastShadow);
  }
}

// The action's name and the type of the pick together choose the branch. Choosers run before step,
// so a cancelled choice returns without an undo step. A name that does not fit the pick, such as
// ChangeShadow on a graphic, ends in the last branch and changes nothing.
void TForm_Main::ChangeAppearance(const std::string& Name) {
  gl::TGLBaseSceneObject* pick = Interactor().Pick();
  if (!pick) return;
  auto* graphic = dynamic_cast<TMyGLGraphic*>(pick);
  auto* light = dynamic_cast<TGLLight*>(pick);
  auto* text = dynamic_cast<TGLText*>(pick);
  // One step per command, opened only once the user has chosen.
  const auto step = [&](const char* Caption, auto&& Change) {
    undo_.BeginTransaction(T(Caption).toStdString());
    undo_.AddItem(2, 0, std::make_unique<TGLUndoObject>(pick, &undo_, true));
    Change();
    undo_.EndTransaction();
  };
  // An empty result means cancelled. TColor keeps red in the lowest byte: red 255, green 128, blue
  // 0 becomes 255 + 128 * 256 = 33023, and the same shifts take it apart again for the dialog.
  const auto colour = [&](TColor Current) -> std::optional<TColor> {
    if (ChooseColour) return ChooseColour(Current);
    const QColor c = QColorDialog::getColor(QColor(Current & 0xFF, (Current >> 8) & 0xFF, (Current >> 16) & 0xFF), this);
    if (!c.isValid()) return std::nullopt;
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
  };
  // Also empty when the material manager has no TMaterialViewer to offer, so the callers treat
  // that like a cancelled choice.
  const auto material = [&](const std::string& Current) -> std::optional<std::string> {
    if (ChooseMaterial) return ChooseMaterial(Current);
    auto* chooser = dynamic_cast<TMaterialViewer*>(scene_->MaterialManager->MaterialViewer());
    if (!chooser || chooser->Execute(Current) != QDialog::Accepted) return std::nullopt;
    return chooser->MaterialName;
  };
  const bool in3D = Name == "ChangeColor_3D";
  if (Name == "ChangeColor_3D" || Name == "ChangeColor_2D") {
    if (light) {
      const auto c = colour(VectorToColor(light->Diffuse));
      if (!c) return;
      step(in3D ? "3D Farbe ändern" : "2D Farbe ändern", [&] {
        // A light has one colour, so the 2D and the 3D command both set it and differ only in the
        // caption of the undo step.
        light->Ambient = light->Diffuse = ColorToVector(*c);
        // The light's first child, if it has a material, is coloured too, so the lamp in the view
        // matches its light.
        if (light->Count() > 0)
          if (auto* sphere = dynamic_cast<gl::TGLCustomSceneObject*>(light->Children(0)))
            sphere->Material.FrontProperties.Diffuse = sphere->Material.FrontProperties.Emission = ColorToVector(*c);
      });
    } else if (graphic) {
      // The 3D choice starts from the default colour, not from the body, which can consist of
      // several proxies.
      const auto c = colour(in3D ? PlannerDefaults.Color3D : graphic->Color2D());
      if (!c) return;
      step(in3D ? "3D Farbe ändern" : "2D Farbe ändern", [&] {
        // Returns early so that a 2D colour leaves the body and its two flags untouched.
        if (!in3D) return graphic->SetColor2D(*c);
        graphic->Transparent = graphic->Multitexture = false;
        EachBodyProxy(*graphic, [&](TGLMaterialProxyObject& p) { p.SetColor(ColorToVector(*c)); });
      });
    } else if (text) {
      const auto c = colour(text->GetColor());
      if (!c) return;
      step("Farbe ändern", [&] { text->SetColor(*c); });
    }
  } else if ((Name == "ChangeMaterial_3D" || Name == "ChangeMaterial_2D") && graphic) {
    const bool body = Name == "ChangeMaterial_3D";
    std::string current = graphic->Texture2D();
    if (body)
      EachBodyProxy(*graphic, [&](TGLMaterialProxyObject& p) {
        if (current.empty()) current = p.Material.LibMaterialName;
      });
    const auto chosen = material(body ? current : graphic->Texture2D());
    if (!chosen) return;
    step(body ? "3D Textur ändern" : "2D Textur ändern", [&] {
      if (!body) return graphic->SetTexture2D(*chosen);
      // A new body texture ends transparency and multitexture, just as a new 3D colour does.
      graphic->Transparent = graphic->Multitexture = false;
      EachBodyProxy(*graphic, [&](TGLMaterialProxyObject& p) { p.SetMaterialName(*chosen); });
    });
  } else if (Name == "ChangeShadow" && light) {
    step("Schatten werfen", [&] { light->SetCastShadow(!light->CastShadow); });
  } else if (Name == "ChangeMultitextur" && graphic) {
    step("Spiegelung", [&] {
      // The graphic's flag is flipped first and then handed to each proxy. Flipping each proxy by
      // itself could leave them different from one another.
      graphic->Multitexture = !graphic->Multitexture;
      EachBodyProxy(*graphic, [&](TGLMaterialProxyObject& p) { p.SetMultiTexture(graphic->Multitexture); });
    });
  } else if (Name == "ChangeTransparent" && graphic) {
    step("Transparent", [&] {
      graphic->Transparent = !graphic->Transparent;
      EachBodyProxy(*graphic, [&](TGLMaterialProxyObject& p) { p.SetTransparent(graphic->Transparent); });
    });
  } else {
    return;
  }
  if (inspector_) inspector_->Refresh();
  viewer_->Invalidate();
}

// The transaction is open before the dialog starts, because the dialog moves the label while it is
// shown. Accepting keeps the move as one undo step, anything else cancels the transaction.
void TForm_Main::MoveLabel() {
  auto* g = dynamic_cast<TMyGLGraphic*>(Interactor().Pick());
  if (!g) return;
  undo_.BeginTransaction(T("Beschriftung verschieben").toStdString());
  undo_.AddItem(2, 0, std::make_unique<TGLUndoObject>(g, &undo_, true));
  TMoveText dialog(this);
  // Looks the pick up again at each call instead of keeping a pointer, and gives null once the
  // pick is no longer a graphic.
  const auto offset = [this]() -> gl::TAffineVector* {
    auto* pick = dynamic_cast<TMyGLGraphic*>(Interactor().Pick());
    return pick ? &pick->ObjectTextOffset : nullptr;
  };
  dialog.SetOffset(offset, 1, [this] { viewer_->Invalidate(); });
  if ((RunMoveText ? RunMoveText(dialog) : dialog.exec()) == QDialog::Accepted) undo_.EndTransaction();
  else undo_.CancelTransaction();
  viewer_->Invalidate();
}

void TForm_Main::DeleteAllLights() {
  const QString text = T("Wollen sie alle Lichtquellen in der Planung löschen?"), caption = T("Lichtquellen löschen?");
  // Confirm, when set, answers in place of the message box.
  const bool yes = Confirm ? Confirm(text, caption)
                           : QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  if (!yes) return;
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  TGLLightManager& lights = *scene_->LightManager;
  // The loop below runs from the last light to the first because each item takes its light out of
  // the manager. Counting up, removing light 0 would move light 1 to its place and the next pass
  // would miss it.
  undo_.BeginTransaction(T("alle Lichtquellen löschen").toStdString());
  // Each kept alive, detached, by its undo item.
  for (int i = lights.Count() - 1; i >= 0; --i) undo_.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*lights.Children(i)));
  undo_.EndTransaction();
  viewer_->Invalidate();
}

// Undoes what ShowSelectionOnly hid. Only the top level is switched on; a Visible flag inside a
// group is not touched.
void TForm_Main::ShowAllObjects() {
  for (int i = 0; i < scene_->Sceneqvo->Count(); ++i) scene_->Sceneqvo->Children(i)->Visible = true;
  if (scene_->RoomManager)
    for (int i = 0; i < scene_->RoomManager->Count(); ++i) scene_->RoomManager->Children(i)->Visible = true;
  viewer_->Invalidate();
}

// With a group open only that group stays visible and the room manager's children are all hidden;
// otherwise just the selected objects and floors stay. With neither it returns at once, since the
// plan would go blank. No undo step is made; ShowAllObjects brings everything back.
void TForm_Main::ShowSelectionOnly() {
  TGLqvoScene& placed = *scene_->Sceneqvo;
  TGLObjectContainer* open = Interactor().GroupedObjects();
  if (!open && Interactor().SelectedObjects().empty()) return;
  for (int i = 0; i < placed.Count(); ++i) {
    gl::TGLBaseSceneObject* o = placed.Children(i);
    // The open group is compared by identity, so what is selected inside it makes no difference.
    o->Visible = open ? o == open : Interactor().IsSelected(o, false);
  }
  if (scene_->RoomManager)
    for (int i = 0; i < scene_->RoomManager->Count(); ++i) {
      gl::TGLBaseSceneObject* f = scene_->RoomManager->Children(i);
      f->Visible = !open && Interactor().IsSelected(f, false);
    }
  viewer_->Invalidate();
}

void TForm_Main::KeepDrawingButton(const std::string& Name) {
  // The drop-down button whose menu holds the tool shows it from now on.
  QAction* tool = Action(Name);
  for (auto* b : findChildren<QToolButton*>()) {
    if (!b->menu() || !b->menu()->actions().contains(tool)) continue;
    // Held and set again after setDefaultAction, so the button surely keeps its own drop-down
    // list.
    QMenu* kept = b->menu();
    b->setDefaultAction(tool);
    b->setMenu(kept);
    for (QToolBar* t : findChildren<QToolBar*>())
      for (QAction* entry : t->actions())
        if (entry->objectName() == b->objectName()) {
          // Toolbar entries are tied to the button only by an equal object name; they take over
          // the tool's icon and text.
          entry->setIcon(tool->icon());
          entry->setText(tool->text());
        }
  }
}

}  // namespace kelmoria
