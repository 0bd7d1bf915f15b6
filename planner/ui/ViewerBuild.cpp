#include "ViewerBuild.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>

#include "GLInteractor.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

// Hidden and disabled in the viewer; "RasterFang" is only hidden.
const char* const kViewerOff[] = {
    "Add_Light", "Add_Text", "Artivon_Open", "Add_Etage", "Add_Graphic", "Objektfang", "DateiNeu", "SaveScene",
    "Undo_Action", "Copy_Selected", "Act_Paste", "Delete_Selected", "Gruppieren", "GruppierungAufloesen",
    "SaveSceneAs", "ImportObject", "Export_ToDXF", "Act_ObjectSettings", "LoadBlock", "SaveBlock",
    "Act_AddSceneToExe", "Import_Grundriss", "Acthelp", "EditPick"};

// Menus of the editing commands, by their captions in both menu bars.
const char* const kViewerMenus[] = {"Einfügen", "Bearbeiten", "Extras"};

}  // namespace

void ApplyViewerRestrictions(TForm_Main& Window) {
  for (const char* name : kViewerOff)
    if (QAction* a = Window.Action(name)) {
      a->setVisible(false);
      a->setEnabled(false);
    }
  if (QAction* a = Window.Action("RasterFang")) a->setVisible(false);
  // the tool buttons of the 2D and 3D primitives and the dimensions
  for (const char* name : {"Add_Plane", "Add_Cube", "Add_Dimension_VH"})
    if (QAction* a = Window.Action(name)) a->setVisible(false);
  for (bool in3D : {false, true}) {
    QMenuBar* bar = Window.MainMenu(in3D);
    if (!bar) continue;
    for (QAction* m : bar->actions())
      for (const char* caption : kViewerMenus)
        if (m->menu() && (m->text().remove('&') == T(caption) || m->text().remove('&') == TC("Menü", caption)))
          m->setVisible(false);
  }
  // the article list belongs to the sales program
  if (QTabBar* tabs = Window.Tabs(); tabs && tabs->count() > 1) tabs->setTabVisible(1, false);
  // the pick's menus hold editing commands too, as the hidden menus do
  Window.Interactor().OnPopupPick = nullptr;
}

void OpenViewerStartScene(TForm_Main& Window, const QString& ProgramFile) { Window.StartNewPlanning(ProgramFile); }

}  // namespace kelmoria
