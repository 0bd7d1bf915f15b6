#pragma once
// The planner's window: the 2D plan and the 3D world of one scene, its
// menus, tool bars and status bar, open and save of scene files and the
// layer and camera windows. Without a host every command takes the
// window's own path; a host's message manager takes over the file commands.

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ActionTable.h"
#include "SceneDocuments.h"
#include "Undo.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;

namespace kelmoria {

class TDockProperties;
class TDXFImportOptions;
class TEinstellungenBase;
class TGLFloor;
class TGLFloorEditor;
class TGLLight;
class TGLText;
class TMemoEditPopUp;
class TMyGLGraphic;
class TSingleView;
class TMoveText;
class TGLInteractor;
class TGLSceneManager;
class TGLTreeViewManager;
class TInteractorView;
class TNachrichtenManager;
class TNavigation;
class TPOVRayExport;
namespace gl {
class TGLBaseSceneObject;
class TGLCamera;
class TGLSceneViewerWidget;
}

// The graphics adapter as OpenGL names it, read when the first planner
// window is created ("" when it cannot be read).
extern std::string GraphicsCardName;

struct TGraphicsCardInfo {
  std::string Name;
  // Off-screen buffers (framebuffer objects), which the plan's pictures need.
  bool OffscreenBuffers = false;
};
// Never fails outward: without a context the name stays empty.
TGraphicsCardInfo QueryGraphicsCard();

class TForm_Main : public QMainWindow {
  Q_OBJECT
 public:
  // Messages: the host's callbacks, nullptr without a host. SharedUndo: the
  // host's history, which the planner then records into (not owned).
  explicit TForm_Main(TNachrichtenManager* Messages = nullptr, QWidget* Parent = nullptr, TUndo* SharedUndo = nullptr);
  ~TForm_Main() override;

  TGLSceneManager& SceneManager() const { return *scene_; }
  TUndo& Undo() { return undo_; }
  // The undo action shows the history again (a host shares it with its own action).
  void BindUndoAction() { undo_.SetUndoAction(&undoState_); }
  QAction* Action(const std::string& Name) const { return actions_.Find(Name); }
  // Every action by name, in table order.
  std::vector<std::string> ActionNames() const { return actions_.Names(); }
  // The window's actions, one row each with what it does and when.
  const TActionTable& Actions() const { return actions_; }
  QToolBar* ToolBar(const std::string& Name) const;
  QMenuBar* MainMenu(bool In3D) const { return In3D ? menu3D_ : menu2D_; }
  QTabBar* Tabs() const { return tabs_; }
  gl::TGLSceneViewerWidget* Viewer() const { return viewer_; }
  class TPlannerRulers* Rulers() const { return rulers_; }
  // The mouse and keys of the view, and the navigation widget below the
  // inspector.
  TGLInteractor& Interactor() const;
  TNavigation* Navigation() const { return navigation_; }
  const QStringList& RecentFiles() const { return recent_; }
  const QString& FileName() const { return fileName_; }

  // 0 the plan, 1 the host's article list, 2 the 3D world; the host hears
  // of it unless it asked for the change itself.
  void SetPage(int Index, bool FromHost = false);
  // The empty planning, as at start.
  void StartScene();
  // "Neu" without a host: the scene packaged into ProgramFile (this
  // program when empty), else the user's "defaults.qvv", else the one
  // beside the program, else the empty planning. The planning has no
  // file name and no history afterwards.
  void StartNewPlanning(const QString& ProgramFile = {});
  // False after the error message; the scene is then as it was.
  bool OpenSceneFile(const QString& FileName);
  // The caption after a load: "Vistrel - <file> - Ladezeit: 1,234 s".
  static QString LoadedCaption(const QString& FileName, qint64 Milliseconds);
  bool SaveSceneFileAs(const QString& FileName, bool SaveTextures = false);
  // Block files: loaded for placing, saved from the selection (or the ids).
  bool OpenBlockFile(const QString& FileName);
  // "Grafik importieren": the drawing as a new group. Ask answers the scale
  // dialog in place of the user (tests); false when nothing was imported.
  bool ImportDXF(const QString& FileName, const std::function<std::optional<double>(TDXFImportOptions&)>& Ask = {});
  // The scale dialog of the imports through the menu; tests answer it.
  std::function<std::optional<double>(TDXFImportOptions&)> AskDXFScale;
  // "Grafik exportieren" once the options are chosen.
  bool ExportDXF(const QString& FileName, bool Export3D, bool Contours, bool Fill);
  // "Block exportieren": as 3DS every selected object, as DXF the first
  // selected one with the options.
  // The whole plan as X3D after "Speicheroptionen"; false after the message.
  bool ExportX3DFile(const QString& FileName);
  bool ExportBlockFile(const QString& FileName, bool As3DS, bool Export3D = true, bool Contours = true, bool Fill = false);
  // A 3DS model as a new graphic; false after a message or a cancel.
  // A new graphic drawn in the object modeller, placed with the mouse.
  void AddGraphic();
  bool ImportModelFile(const QString& FileName);
  bool SaveBlockFileAs(const QString& FileName, const std::vector<int>& IDs = {}, bool SaveTextures = false);
  // Viewer packages: the open planning appended to the viewer program
  // beside this one (false after the error message), and the scene of a
  // package file (false, silently, when the file carries none).
  bool SaveViewerPackage(const QString& FileName);
  bool LoadPackagedScene(const QString& ProgramFile);
  // The working settings of the open planning, written into its documents.
  TSceneSettings& SceneSettings() { return settings_; }
  // Error boxes; tests put their own in.
  std::function<void(const QString& Text)> ShowError;
  // Runs the floor editor modally (its result); tests draw in it instead.
  std::function<int(TGLFloorEditor& Editor)> RunFloorEditor;
  // "Voreinstellungen speichern": the settings block as "defaults.qvv" of
  // the user folder (false after the message; an old file stays whole).
  bool SaveDefaultsScene();
  QString DefaultsFileName() const;
  // Runs the world or page settings modally; tests fill them in instead.
  std::function<void(TEinstellungenBase& Dialog)> RunSettingsDialog;
  // Runs the object modeller on the graphic (its result); tests edit in it.
  std::function<int(TSingleView& Modeller, std::unique_ptr<gl::TGLBaseSceneObject>& Graphic)> RunModeller;
  // Runs the text-position dialog of "Beschriftung verschieben" (its result); tests press its buttons.
  std::function<int(TMoveText& Dialog)> RunMoveText;
  // "Etage einfügen": a new floor drawn in the floor editor; nullptr when
  // the editor was cancelled or left the floor with fewer than 2 nodes.
  TGLFloor* AddFloor();
  // The floor editor on a floor of the planning (a double-click on it):
  // OK keeps the edit as one undo step "Etage bearbeiten", cancel leaves
  // the floor as it was. True when the edit was kept.
  bool EditFloor(TGLFloor* Floor);
  // A double-click, or "Bearbeiten": the pick in its editor (a floor, a
  // graphic in the object modeller, a text in the text window).
  void EditPick();
  // The object modeller on a placed graphic: OK keeps the edit as one
  // undo step "Grafik bearbeiten" (an emptied graphic leaves the planning),
  // cancel leaves it as it was. Nothing for a graphic of a document line.
  bool EditGraphic(TMyGLGraphic* Graphic);
  // The text window on a label: OK is one undo step "Text bearbeiten".
  bool EditText(TGLText* Text);
  static void ReportGraphicsCard(const TGraphicsCardInfo& Card, QWidget* Owner);
  // The planner's manual beside the programs ("" when none is installed).
  static QString ManualFile();
  // "Kamera zentrieren": on the pick, in the plan and the elevations by
  // moving the camera across, in the 3D world by orbiting it.
  void CenterCamera();
  // "Bemaßung anzeigen": the planning's and the floors' dimension lines,
  // and the tools that draw them.
  void SetDimensionsVisible(bool On);
  // "nur 2D Objekte": the 3D display (lighting, background, floor plane,
  // sky, anti-aliasing) kept aside and the placed objects drawn as in the
  // plan; off gives it all back.
  void SetOnly2DObjects(bool On);

  // The right panel beside the viewer (the inspector above, the navigation
  // below) and the splitters that size them.
  QSplitter* MainSplitter() const { return mainSplitter_; }
  QSplitter* PanelSplitter() const { return panelSplitter_; }
  QWidget* DockPanel(int Index) const { return Index == 0 ? dockPanel1_ : dockPanel2_; }
  QProgressBar* ProgressBar() const { return progress_; }
  // The docked inspector and the object it shows (nullptr: none). The
  // selection's owner calls ShowProperties at every change of selection.
  TDockProperties* Inspector() const { return inspector_; }
  void ShowProperties(gl::TGLBaseSceneObject* Object);
  // The shown object's rows read anew (after a move, a turn, a command).
  void RefreshInspector();
  // Moves the shown progress bar while a long operation runs; started by
  // whoever runs it.
  QTimer* ProgressTimer() const { return timer1_; }

  // The CAD converter's client while one conversion runs; freed after the
  // event that reported its end has returned.
  void SetConverter(std::unique_ptr<QObject> Converter) { converter_ = std::move(Converter); }
  QObject* Converter() const { return converter_.get(); }
  void ConverterClosed();

  // ---- editing and insertion (PlannerEditing.cpp)
  // The labels of placed graphics: 0 none, 1 position, 2 article number,
  // 3 short text.
  int LabelMode() const { return labelMode_; }
  // The menu items "keine", "Position", "Artikelnummer", "Kurztext".
  QAction* LabelItem(int Mode) const { return labelItems_[Mode]; }
  // "Licht einfügen": the new light at 2.6 m, following the mouse;
  // nullptr beyond the lights' maximum.
  TGLLight* AddLight();
  // "Text": the text window, then a label of its lines in its font.
  bool AddText();
  // The state of the Edit menu for the picked object.
  void UpdateEditMenu();
  // Every placed object and floor shown; only the selection (or the open
  // group) shown, for the elevations.
  void ShowAllObjects();
  void ShowSelectionOnly();
  // The enabling rules again: the host's clipboard, paste and invoicing
  // commands are live only while it serves them, a block is saved only
  // from a selection.
  void UpdateHostActions();
  // Whether the container belongs to a line of the host's document (a
  // group: any member); false without a host.
  bool HasArticleData(gl::TGLBaseSceneObject* Object) const;
  // The colour dialog, the material chooser, the yes/no question and the
  // text window; tests answer them in place of the user.
  std::function<std::optional<unsigned>(unsigned Current)> ChooseColour;
  std::function<std::optional<std::string>(const std::string& Current)> ChooseMaterial;
  std::function<bool(const QString& Text, const QString& Caption)> Confirm;
  std::function<int(TMemoEditPopUp& Window)> RunTextWindow;

  // ---- DWG and DXF through the converter (PlannerConverter.cpp)
  // The upload permission: asked unless given and to be remembered.
  bool AskConverterUploadConsent();
  // Whether a conversion service for DWG drawings is set up.
  static bool ConversionServiceSet();
  // One conversion at a time ("Es läuft bereits ein DWG-Import"); the
  // block comes later through the converter's event.
  void StartConversion(const QString& FileName, bool As2D);
  // The converter's block document as a new object (placed with the mouse
  // in the plan), one undo step.
  void CadopusFinished(const std::string& BlockXML);
  // The converter program ("Cadopus" beside this one when empty) and the
  // access token handed to the conversion service.
  QString ConverterProgram;
  std::string AccessToken;
  std::function<int(class TFrmDlgAllowInternetForDWGConvert& Dialog)> RunConsentDialog;
  // Asks for each file of an import dialog in place of the user (tests).
  std::function<QString(const QString& Caption, const QString& Filter)> ChooseImportFile;
  // The file dialogs of saving a planning and of saving and loading a
  // block, and the answer of "Speicheroptionen", in place of the user (tests).
  std::function<QString(bool Save, const QString& Caption, const QString& Folder, const QString& Filter)> ChooseFile;
  std::function<bool()> AskSaveTextures;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  QMenu* AddMenu(QMenuBar* Bar, const char* Caption, std::initializer_list<const char*> Actions);
  // "Neu öffnen": refilled from the settings object when "Datei" opens;
  // an entry goes to the host's open.
  void ConnectRecentMenus();
  void RebuildRecentMenus();
  void OpenRecentFile(int Index);
  // The commands behind the actions that do more than a line or two.
  void NewScene();
  void OpenSceneDialog();
  void ImportFileDialog(bool Plan);
  void ExportFileDialog(bool Block);
  void EditSettings(bool World);
  void EditObjectSettings();
  void UndoLast();
  void ToggleObjectSnap();
  void ToggleMouseSnap();
  void ShowNavigation();
  void UpdateUndoAction(const TUndoAction& State);
  void HomePosition();
  void CreatePanels(QWidget* Central);
  void MainSplitterMoved();
  void PanelSplitterMoved();
  void AdvanceProgress();
  void CreateInspector();
  // "Show_Eigenschaften": the inspector's panel opened or closed as the action is checked.
  void ShowInspector();
  // Printing, pictures and photos of the planning (PlannerOutputs.cpp).
  void PrintPlan();
  void SetUpPrinter();
  void PrintView();
  void RenderPhoto(bool Fast);
  void ShowSceneTree();
  void OpenConfigurator();
  TPOVRayExport* povRay_ = nullptr;  // a child, made at first use
  void ApplyRenderModes();
  // Lighting, anti-aliasing and the 3D view's context menu.
  void CreateRenderModeItems();
  void AddAntiAliasingMenu(QMenu* Parent);
  void UpdateViewMenuState();
  void SetShaded();
  QAction* antiAliasing_[6] = {};
  struct TSaved3DDisplay {
    bool Kept = false, Floor = true, Sky = true, Lighting = true;
    std::array<float, 4> Background{1, 1, 1, 1};
    int AntiAliasing = 0;
  } saved3D_;
  QMenu* popup3D_ = nullptr;
  void ConnectFloorDoubleClick();
  // The context menus of a right-clicked pick (plan view and 3D view),
  // the entries the pick allows in the one about to show, and their
  // commands (PlannerPickMenu.cpp).
  void ConnectPickMenus();
  void UpdatePickMenu(bool Orthogonal);
  void DetachInvoicing();
  void AssignInvoicing();
  // 0 move, 1 rotate, 2 scale: the pick's handles.
  void SetHandleMode(int Mode);
  // True while the inspector edits a value: the keys belong to it.
  bool InspectorEditing() const;
  void DeleteSelected();
  void DuplicatePick();
  void AlignPick(bool ToGrid);
  // "Speichern", "Speichern unter", "Block speichern" and "Block laden"
  // with their dialogs (PlannerFileActions.cpp).
  void SaveSceneAction(bool As);
  void SaveBlockAction();
  void LoadBlockAction();
  bool AskTextures();
  QString ChooseFileName(bool Save, const QString& Caption, const QString& Folder, const QString& Filter);
  void ImportDrawing(const QString& FileName, bool As2D);
  void Group();
  void UnGroup();
  void CopySelected();
  void CopyToHostClipboard();
  void SetLabelMode(int Mode);
  void ToggleObjectText();
  void ChangeAppearance(const std::string& Name);
  void DeleteAllLights();
  // "Beschriftung verschieben": the picked graphic's label in the text-position dialog, one step on OK.
  void MoveLabel();
  void CreateLabelItems(QMenu* Menu);
  void KeepDrawingButton(const std::string& Name);
  int labelMode_ = 1;
  QAction* labelItems_[4] = {};

  TNachrichtenManager* messages_;
  TUndo ownUndo_;
  TUndo& undo_;
  TUndoAction undoState_;
  std::unique_ptr<TGLSceneManager> scene_;
  gl::TGLSceneViewerWidget* viewer_ = nullptr;
  class TPlannerRulers* rulers_ = nullptr;
  std::unique_ptr<TInteractorView> interaction_;
  TNavigation* navigation_ = nullptr;
  void CreateInteraction();
  // Start begins the figure of the tool named Name.
  void StartDrawingTool(const std::string& Name, const std::function<void()>& Start);
  QTabBar* tabs_ = nullptr;
  QStackedWidget* menus_ = nullptr;
  QMenuBar* menu2D_ = nullptr;
  QMenuBar* menu3D_ = nullptr;
  std::vector<QMenu*> recentMenus_;
  TActionTable actions_;
  std::map<std::string, QToolBar*> toolBars_;
  QLabel* status_[3] = {};
  QProgressBar* progress_ = nullptr;
  QTimer* timer1_ = nullptr;
  QSplitter* mainSplitter_ = nullptr;
  QSplitter* panelSplitter_ = nullptr;
  QWidget* dockPanel1_ = nullptr;
  QWidget* dockPanel2_ = nullptr;
  std::unique_ptr<QObject> converter_;
  TDockProperties* inspector_ = nullptr;
  std::unique_ptr<TGLTreeViewManager> page_;
  // The plan camera while a side elevation shows.
  std::unique_ptr<gl::TGLCamera> keptPlanCamera_;
  QStringList recent_;
  QString fileName_;
  TSceneSettings settings_;
};

}  // namespace kelmoria
