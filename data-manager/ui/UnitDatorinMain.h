#pragma once
// The data manager's main window: the list of installed manufacturers with
// the install, update and remove actions (normal mode), or the installation
// frame alone (compact mode, exactly one parameter).

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>

#include <functional>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "CatalogueEcho.h"
#include "DatorinDialogs.h"
#include "PackageInstall.h"
#include "SocketServer.h"
#include "UnitFrameDataInstall.h"

namespace kelmoria::datamanager {

// What the window needs from outside; the program fills it with the real
// parts, the tests with fakes.
struct TDatorinEnvironment {
  QStringList Parameters;            // the command-line parameters
  TCatalogueEcho Echo;               // the installation check
  IServiceControl* Services = nullptr;  // null: leave the service alone
  std::string ServiceName;
  std::string ProgramFile;           // for the version block and the help folder
  // Asked when the installation has no data folder: the folder chosen, or
  // empty when the user declines.
  std::function<std::string()> ChooseDataFolder;
};

// The dialog behind ChooseDataFolder: a question, then the folder choice.
std::string AskForDataFolder(QWidget* aParent);

// 0 when the key or value is missing or unreadable.
int GetOldVersionGlobal();

class TFormMain : public QMainWindow, public IOcdProgress {
  Q_OBJECT
 public:
  explicit TFormMain(TDatorinEnvironment aEnv, QWidget* parent = nullptr);
  ~TFormMain() override;

  bool CompactMode() const { return FCompact; }
  bool InstallationSound() const { return FSound; }
  const std::string& DatenPfad() const { return FDatenPfad; }
  TDataManagerActions& Actions() { return *FActions; }
  TSocketServerGuard* SocketServer() { return FGuard.get(); }

  void RefreshLists();
  void Timer1Timer();

  // The progress of the OCD package being unpacked, on the bar of the
  // mode: the main window's, or the installation frame's in compact mode.
  void BeginOcdPackage(std::int64_t aStreamSize) override;
  // The handler its decompression calls: only a stream as sender and an
  // FStreamSize other than 0 move the bar (see ShowOcdProgress).
  void OcdProgress(const TProgressSender& aSender) override;
  // the size of the package being unpacked
  std::int64_t FStreamSize = 0;

  QAction* A_Install = nullptr;
  QAction* A_Update = nullptr;
  QAction* A_DeInstall = nullptr;
  QAction* A_Aktualisieren = nullptr;
  QAction* A_Beenden = nullptr;
  QAction* A_Index = nullptr;
  QAction* A_About = nullptr;
  QTreeWidget* LV_Hersteller = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Lbl_qvoVersion = nullptr;
  QLabel* Lbl_ProgPfad = nullptr;
  QLabel* Lbl_DatenPfad = nullptr;
  QLabel* Lbl_MemTotal = nullptr;
  QLabel* Lbl_MemAvailable = nullptr;
  QLabel* Lbl_FMemUsage = nullptr;
  QLabel* Lbl_Speicher = nullptr;
  TFrameDataInstall* FrameDataInstall1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // the construction: widgets and actions, their signals, then the start
  // state the installation and the parameters choose (data folder, check, mode)
  void BuildLayout();
  void Connect();
  void ApplyChoices();
  void FormActivate();
  void SelectionChanged();
  int Selected() const;
  void RunAction(bool (TDataManagerActions::*action)());
  void RunRowAction(bool (TDataManagerActions::*action)(int));
  void ShowError(const std::exception& e);
  void FillList();
  QProgressBar* InstallBar() const;

  TDatorinEnvironment FEnv;
  std::string FDatenPfad;
  std::string FProgrammpfad;
  bool FCompact = false;
  bool FSound = true;
  bool FInActivate = false;
  bool FClosed = false;
  bool FActivatedOnce = false;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* PanelBitteWarten = nullptr;
  QTimer* Timer1 = nullptr;
  TQtDataManagerDialogs FDialogs{this};
  std::unique_ptr<TDataManagerActions> FActions;
  std::unique_ptr<TSocketServerGuard> FGuard;
  std::unique_ptr<TProgressBarAdapter> FBar;
};

class TFormInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TFormInfo(const std::string& aProgramFile, QWidget* parent = nullptr);
};

// Total and available physical memory in bytes; false on failure.
bool QueryMemory(std::uint64_t& aTotal, std::uint64_t& aAvailable);

// The three memory labels: total and available in MB, the used share.
struct TMemoryTexts {
  QString Total, Available, Usage;
};
TMemoryTexts MemoryTexts(std::uint64_t aTotal, std::uint64_t aAvailable);

// The version label from the previous generation's and this generation's
// version numbers (0 = not known).
QString VersionLabel(int aOldVersionGlobal, int aVersionFromReg);

}  // namespace kelmoria::datamanager
