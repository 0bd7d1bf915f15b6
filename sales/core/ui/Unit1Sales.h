#pragma once
// Main window of Merkant: the work area in which the sales lists, editors
// and journals open, with outlook bar, menu, header, status bar and the
// project window bar; runs the start-up of both modes.

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable.h"
#include "UnitSalesShellHooks.h"

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBox;

namespace kelmoria {

class TFormmanager;
class TFormStartseite;

inline constexpr const char* kOutlookPages[] = {"Stammdaten", "Projekte/Vorgänge", "Optionen", "Extras"};
inline constexpr int kReminderIntervalMs = 1000;

class TForm1Sales : public QMainWindow {
  Q_OBJECT
 public:
  // The factory creates the main data module's tenant and login side;
  // without it nothing can be connected and the sales login fails.
  explicit TForm1Sales(TSalesStartUpFactory DMMainFactory, QWidget* Parent = nullptr);
  ~TForm1Sales() override;

  void StartUp();
  bool MinimizeOrCloseChildren();
  void InitTapi();
  void StopTapi();
  void StartTapi();
  void Dial(const std::string& Number);
  void ShowIncomingCall(const std::string& Number);
  void CloseIncomingCall();
  void CheckRechnungseinstellung();
  void Timer1Timer();

  // Enables the actions whose windows are there (slots of SalesShellHooks).
  void UpdateActions();

  QAction* Action(const char* Name) const;
  // Every action of the window, one row each with what it does and when.
  const TActionTable& Actions() const { return actions_; }
  TFormmanager* Formmanager() const { return FFormmanager.get(); }
  ISalesStartUp* DMMain() const { return FDMMain.get(); }
  bool Busy() const { return FBusy; }
  bool Started() const { return FStarted; }
  QString HeaderText() const;

  // A request to show the purchasing basket (ordering wizard, order list).
  bool WechselInsBestellwesen = false;

  QMdiArea* MDIArea = nullptr;
  QToolBox* JvOutlookBar1 = nullptr;
  QSplitter* JvNetscapeSplitter1 = nullptr;
  QFrame* JvGradientHeaderPanel1 = nullptr;
  QLabel* HeaderLabel = nullptr;
  QScrollArea* PageScroller1 = nullptr;
  QWidget* Panel1 = nullptr;
  QMenuBar* JvMainMenu1 = nullptr;
  QTimer* Timer1 = nullptr;
  // "Benutzer:", user, "Mandant:", tenant
  QLabel* StatusPanels[4] = {nullptr, nullptr, nullptr, nullptr};

  // The order editor of the planning-only mode.
  QPointer<QWidget> FormVorgangEdit;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void BuildActions();
  void BuildMenu();
  void BuildOutlookBar();
  void ShowShell();
  void OpenView(const std::string& Name);
  void OpenHome();
  void CloseAll();
  void BestellwesenBereinigen();
  void ShowInfo();
  void ShowHelp();
  void MergeMenu(QMenuBar* ChildMenu);
  void UnmergeMenu();
  ISalesTelephony* Telephony();

  TSalesStartUpFactory FDMMainFactory;
  std::unique_ptr<ISalesStartUp> FDMMain;
  std::unique_ptr<TFormmanager> FFormmanager;
  QPointer<TFormStartseite> FStartseite;
  bool FBusy = false;
  bool FStarted = false;
  std::string FHelpFile;
  std::vector<QPointer<QAction>> FMergedMenus;
  const QObject* FMergedFrom = nullptr;  // the child menu bar merged now (compared only: it may be gone)
  std::vector<QMetaObject::Connection> FMergeConnections;
  QMetaObject::Connection FTitleConnection;  // the front window's title, while it names the header
  std::vector<QPointer<QAction>> FHiddenByMerge;
  TActionTable actions_;
};

// Set while the main window exists.
extern TForm1Sales* Form1Sales;

// A window of the shell's own actions: nothing without a tenant, a failure
// shown over the main window.
void RunShellAction(const std::function<void()>& Work);

}  // namespace kelmoria
