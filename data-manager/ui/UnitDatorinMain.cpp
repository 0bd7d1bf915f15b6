/*
 * Runs the data manager's main window, from building its widgets to carrying out the package
 * actions and showing their progress. The constructor builds, connects and then configures the
 * window, and the first list read waits until the window is shown or activated. User actions go
 * through RunAction or RunRowAction to FActions, and FillList copies the resulting lines into the
 * tree. FInActivate is the shared lock that stops message boxes and nested event processing from
 * starting another read. FCompact decides which panel and which progress bar are used, and FSound
 * whether data may be changed.
 */
#include "UnitDatorinMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "InstallationCheck.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "MakerContact.h"
#include "UnitConfig.h"
#include "zqUtils.h"
#include "QtText.h"

namespace kelmoria::datamanager {

namespace {

// The action belongs to owner, which deletes it. A null hint leaves the status tip unset and lets
// Qt derive the tool tip from the caption; an empty key leaves the action without a shortcut.
QAction* MakeAction(QObject* owner, const char* name, const char* caption, const char* hint, const QKeySequence& key,
                    QStyle::StandardPixmap icon) {
  auto* a = new QAction(QString::fromUtf8(caption), owner);
  a->setObjectName(QString::fromLatin1(name));
  if (hint) a->setStatusTip(QString::fromUtf8(hint));
  if (hint) a->setToolTip(QString::fromUtf8(hint));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setIcon(QApplication::style()->standardIcon(icon));
  return a;
}

}  // namespace

// Reads name, number and unit in threes and multiplies by 1024, as the kernel gives these values
// in kB. The loop ends at the first entry that breaks this pattern, such as a count without a
// unit, but both wanted lines stand near the top. If the file can't be opened the loop never runs
// and the result is false.
bool QueryMemory(std::uint64_t& aTotal, std::uint64_t& aAvailable) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  bool haveTotal = false, haveAvail = false;
  while (in >> key >> value >> unit) {
    if (key == "MemTotal:") aTotal = value * 1024, haveTotal = true;
    if (key == "MemAvailable:") aAvailable = value * 1024, haveAvail = true;
  }
  return haveTotal && haveAvail && aTotal > 0;
}

// With 8589934592 bytes in total and 2147483648 available, the texts are 8192 MB, 2048 MB and 75
// %. The available share is cut to a whole number before the subtraction, so the used share rounds
// up: 33.9 % available gives 67 % used. A total of 0 gives 0 % and avoids the division.
TMemoryTexts MemoryTexts(std::uint64_t aTotal, std::uint64_t aAvailable) {
  TMemoryTexts t;
  t.Total = QStringLiteral("%1 MB").arg(aTotal / 1048576);
  t.Available = QStringLiteral("%1 MB").arg(aAvailable / 1048576);
  const int used =
      aTotal ? 100 - static_cast<int>(static_cast<double>(aAvailable) / static_cast<double>(aTotal) * 100.0) : 0;
  t.Usage = QStringLiteral("%1 %").arg(used);
  return t;
}

// The older number counts tenths and the newer one hundredths: 35 and 412 give "3.5 / 4.12" with a
// decimal point, or "3,5 / 4,12" in a German locale. The slash appears only when both are known,
// and two zeros give an empty label.
QString VersionLabel(int aOldVersionGlobal, int aVersionFromReg) {
  QString version;
  if (aOldVersionGlobal != 0) version = QLocale().toString(aOldVersionGlobal / 10.0, 'f', 1);
  if (aVersionFromReg != 0) {
    if (!version.isEmpty()) version += QStringLiteral(" / ");
    version += QLocale().toString(aVersionFromReg / 100.0, 'f', 2);
  }
  return version;
}

int GetOldVersionGlobal() {
  try {
    return TqvoConfig::ReadRegInteger(registry::THive::HKEY_LOCAL_MACHINE, "\\software\\Tarvik\\Kelmoria4",
                                      "Version_Global");
  } catch (const std::exception&) {
    return 0;
  }
}

// The order matters: Connect needs the widgets from BuildLayout, and ApplyChoices settles the data
// folder that the timer's disk space display reads. The direct call to Timer1Timer fills the
// labels at once instead of one second later.
TFormMain::TFormMain(TDatorinEnvironment aEnv, QWidget* parent) : QMainWindow(parent), FEnv(std::move(aEnv)) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Kelmoria Datenmanager"));
  BuildLayout();
  Connect();
  ApplyChoices();
  Timer1->start();
  Timer1Timer();
}

void TFormMain::BuildLayout() {

  A_Install = MakeAction(this, "A_Install", "Installieren", "Hersteller installieren.", QKeySequence(QStringLiteral("Ctrl+I")),
                         QStyle::SP_DialogOpenButton);
  A_Update = MakeAction(this, "A_Update", "Updaten", "Herstellerdaten updaten.", QKeySequence(QStringLiteral("Ctrl+U")),
                        QStyle::SP_ArrowUp);
  A_DeInstall = MakeAction(this, "A_DeInstall", "Deinstallieren", "Herstellerdaten deinstallieren.",
                           QKeySequence(QStringLiteral("Ctrl+D")), QStyle::SP_TrashIcon);
  A_Aktualisieren = MakeAction(this, "A_Aktualisieren", "Ansicht Aktualisieren", "Ansicht aktualisieren.",
                               QKeySequence(Qt::Key_F5), QStyle::SP_BrowserReload);
  A_Beenden = MakeAction(this, "A_Beenden", "Beenden", "Beenden.", QKeySequence(QStringLiteral("Alt+F4")),
                         QStyle::SP_DialogCloseButton);
  A_Index = MakeAction(this, "A_Index", "Index", nullptr, {}, QStyle::SP_DialogHelpButton);
  A_About = MakeAction(this, "A_About", "Info", nullptr, {}, QStyle::SP_MessageBoxInformation);
  // Both actions need a selected row, so they start disabled until SelectionChanged finds one.
  A_Update->setEnabled(false);
  A_DeInstall->setEnabled(false);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  setCentralWidget(central);

  // "Allgemeines"
  GroupBox1 = new QGroupBox(QStringLiteral("Allgemeines"), central);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setFixedHeight(97);
  auto* grid = new QGridLayout(GroupBox1);
  grid->setVerticalSpacing(0);
  // Each pair takes two grid columns, the caption first and the value next to it: col 1 uses
  // columns 2 and 3. The value label is returned so that it can be filled later.
  auto addPair = [&](int row, int col, const char* caption, const char* name) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), GroupBox1), row, col * 2);
    auto* value = new QLabel(GroupBox1);
    value->setObjectName(QString::fromLatin1(name));
    grid->addWidget(value, row, col * 2 + 1);
    return value;
  };
  Lbl_qvoVersion = addPair(0, 0, "Kelmoria Version :", "Lbl_qvoVersion");
  Lbl_ProgPfad = addPair(1, 0, "Programmpfad :", "Lbl_ProgPfad");
  Lbl_DatenPfad = addPair(2, 0, "Datenpfad :", "Lbl_DatenPfad");
  Lbl_MemTotal = addPair(0, 1, "Arbeitsspeicher (gesamt) :", "Lbl_MemTotal");
  Lbl_MemAvailable = addPair(1, 1, "Arbeitsspeicher (frei) :", "Lbl_MemAvailable");
  Lbl_FMemUsage = addPair(2, 1, "Arbeitsspeicher (genutzt) :", "Lbl_FMemUsage");
  Lbl_Speicher = addPair(3, 1, "freier Festplattenplatz :", "Lbl_Speicher");
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  layout->addWidget(GroupBox1);

  // Panel2: toolbar, list, progress
  Panel2 = new QWidget(central);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(Panel2);
  tools->setIconSize(QSize(24, 24));
  tools->setFixedHeight(30);
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tools->addAction(A_Beenden);
  tools->addSeparator();
  tools->addAction(A_Install);
  tools->addAction(A_Update);
  tools->addSeparator();
  tools->addAction(A_DeInstall);
  tools->addSeparator();
  tools->addAction(A_Aktualisieren);
  p2->addWidget(tools);
  LV_Hersteller = new QTreeWidget(Panel2);
  LV_Hersteller->setObjectName(QStringLiteral("LV_Hersteller"));
  LV_Hersteller->setRootIsDecorated(false);
  LV_Hersteller->setSelectionBehavior(QAbstractItemView::SelectRows);
  LV_Hersteller->setSelectionMode(QAbstractItemView::SingleSelection);
  LV_Hersteller->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LV_Hersteller->setAlternatingRowColors(false);
  // grid lines; the selected line keeps the usual colours
  LV_Hersteller->setStyleSheet(QStringLiteral(
      "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  LV_Hersteller->setHeaderLabels({QStringLiteral("Status"), QStringLiteral("Datentyp"), QStringLiteral("Hersteller"),
                                  QStringLiteral("FOS"), QStringLiteral("Version"), QStringLiteral("Pfad"),
                                  QStringLiteral("installierte Größe")});
  // One width for each of the seven header labels, in the same order. A new column must be added
  // to both lists and to the loop limit, and FillList must set its text.
  const int widths[] = {42, 70, 200, 33, 80, 350, 100};
  for (int i = 0; i < 7; ++i) LV_Hersteller->setColumnWidth(i, widths[i]);
  LV_Hersteller->headerItem()->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
  LV_Hersteller->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The context menu is the widget's own action list, in which an action can stand only once, so
  // each dividing line needs a separate object.
  auto* sep1 = new QAction(this);
  sep1->setSeparator(true);
  auto* sep2 = new QAction(this);
  sep2->setSeparator(true);
  LV_Hersteller->addActions({A_Install, A_Update, sep1, A_DeInstall, sep2, A_Aktualisieren});
  p2->addWidget(LV_Hersteller, 1);
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setValue(0);
  p2->addWidget(ProgressBar1);
  layout->addWidget(Panel2, 1);

  // Panel1: the installation frame and its buttons (compact mode)
  Panel1 = new QWidget(central);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* p1 = new QVBoxLayout(Panel1);
  // The frame is built in both modes, but only compact mode calls Init on it and shows its panel.
  FrameDataInstall1 = new TFrameDataInstall(Panel1);
  p1->addWidget(FrameDataInstall1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtn1 = new QPushButton(QStringLiteral("Installieren"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), Panel1);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  p1->addLayout(buttons);
  layout->addWidget(Panel1, 1);

  // This label is in no layout and so floats above the panels. FormActivate has to centre it and
  // raise it each time.
  PanelBitteWarten = new QLabel(QStringLiteral("Einen Moment bitte. Herstellerdaten werden gelesen."), central);
  PanelBitteWarten->setObjectName(QStringLiteral("PanelBitteWarten"));
  PanelBitteWarten->setAlignment(Qt::AlignCenter);
  PanelBitteWarten->setFrameShape(QFrame::Panel);
  PanelBitteWarten->setAutoFillBackground(true);
  PanelBitteWarten->resize(360, 60);
  PanelBitteWarten->hide();

  // The timer is only set up here. Starting it now would let it tick during the dialogs of
  // ApplyChoices, before the data folder is settled.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
}

void TFormMain::Connect() {
  connect(LV_Hersteller, &QTreeWidget::itemSelectionChanged, this, &TFormMain::SelectionChanged);
  // Install works without a selected row and so uses RunAction. Update and DeInstall take a row
  // number and go through RunRowAction.
  connect(A_Install, &QAction::triggered, this, [this] { RunAction(&TDataManagerActions::Install); });
  connect(A_Update, &QAction::triggered, this, [this] { RunRowAction(&TDataManagerActions::Update); });
  connect(A_DeInstall, &QAction::triggered, this, [this] { RunRowAction(&TDataManagerActions::DeInstall); });
  connect(A_Aktualisieren, &QAction::triggered, this, [this] { RefreshLists(); });
  connect(A_Beenden, &QAction::triggered, this, &QWidget::close);
  connect(A_About, &QAction::triggered, this, [this] {
    TFormInfo info(FEnv.ProgramFile, this);
    info.exec();
  });
  connect(A_Index, &QAction::triggered, this, [this] {
    // The help file is looked up beside the program: a program in /opt/k/ gives
    // /opt/k/Hilfe/Datorin.chm. Nothing happens if no ShellOpen hook is set.
    const std::string help = (std::filesystem::path(FEnv.ProgramFile).parent_path() / "Hilfe" / "Datorin.chm").string();
    if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(help);
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    bool ok = false;
    // The exception is caught here because it must not travel through Qt's event loop. After a
    // failure ok stays false, so the window remains open for another try.
    try {
      ok = FrameDataInstall1->Install(this);
    } catch (const std::exception& e) {
      ShowError(e);
    }
    if (ok) {
      QMessageBox::information(this, T("Information"), T("Daten erfolgreich installiert."));
      FClosed = true;
      close();
    }
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
  connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
}

void TFormMain::ApplyChoices() {
  TranslateComponent(this);
  // Without a service control FGuard stays null, which is why closeEvent and the destructor test
  // it before use. The server is stopped before the data folder is examined or recovered.
  if (FEnv.Services) {
    FGuard = std::make_unique<TSocketServerGuard>(*FEnv.Services, FEnv.ServiceName);
    FGuard->StopSocketServer();
  }
  FDatenPfad = qvoConfig ? qvoConfig->DatenPfad() : std::string();
  if (FDatenPfad.empty() && FEnv.ChooseDataFolder) {
    // without a data folder nothing can be installed: ask for one and keep it
    FInActivate = true;
    const std::string chosen = FEnv.ChooseDataFolder();
    FInActivate = false;
    // The stored folder is what DatenordnerUebernehmen returns, not the user's choice itself.
    // FActions, the check and the labels below all use this value, so it has to be settled first.
    FDatenPfad = DatenordnerUebernehmen(chosen);
  }
  // Everything starts hidden, and the mode chosen at the end shows its own panel again.
  Panel1->hide();
  Panel2->hide();
  GroupBox1->hide();
  for (QLabel* l : {Lbl_qvoVersion, Lbl_ProgPfad, Lbl_DatenPfad, Lbl_MemTotal, Lbl_MemAvailable, Lbl_FMemUsage,
                    Lbl_Speicher})
    l->clear();
  Lbl_DatenPfad->setText(QString::fromStdString(FDatenPfad));
  FProgrammpfad = qvoConfig ? qvoConfig->ProgrammPfad() : std::string();
  Lbl_ProgPfad->setText(QString::fromStdString(FProgrammpfad));
  int current = 0;
  // A version that can't be read counts as 0, which VersionLabel leaves out, so a registry problem
  // doesn't stop the window from opening.
  try {
    current = qvoConfig ? qvoConfig->VersionFromReg() : 0;
  } catch (const std::exception&) {
    current = 0;
  }
  Lbl_qvoVersion->setText(VersionLabel(GetOldVersionGlobal(), current));
  ProcessMessages();
  // An unset check, a failed one and one that throws all give false. InstallationIntakt weighs
  // this result together with both folders.
  bool echoOk = false;
  try {
    echoOk = FEnv.Echo && FEnv.Echo();
  } catch (...) {
    echoOk = false;
  }
  FSound = InstallationIntakt(FDatenPfad, FProgrammpfad, echoOk);

  // The path is handed over here, so FActions must not be created before the folder question above
  // has been answered.
  FActions = std::make_unique<TDataManagerActions>(FDatenPfad, FDialogs);
  TDateFormats formats;
  formats.Date = [](TDateTime d) { return LocalDateText(d); };
  formats.DateTime = [](TDateTime d) { return LocalDateTimeText(d); };
  FActions->SetDateFormats(formats);
  // SetProgressBar gets a plain pointer, so the adapter is kept in a member to live on after this
  // function.
  FBar = std::make_unique<TProgressBarAdapter>(ProgressBar1);
  FActions->SetProgressBar(FBar.get());
  FActions->SetOcdProgress(this);

  std::error_code ec;
  // The error code overload makes a path that can't be examined count as no directory instead of
  // throwing. Recovery runs here because the first list read comes later, in FormActivate, and so
  // sees the folder after it.
  if (!FDatenPfad.empty() && std::filesystem::is_directory(FDatenPfad, ec)) {
    // an install killed half-way is finished or rolled back before anything else
    for (const std::string& m : RecoverInterruptedInstalls(FDatenPfad)) {
      FInActivate = true;
      QMessageBox::information(this, T("Information"), QString::fromStdString(m));
      FInActivate = false;
    }
  }
  if (!FSound) {
    FInActivate = true;  // the box must not trigger the first list read
    QMessageBox::critical(this, T("Fehler"),
                          T("Kelmoria ist nicht oder fehlerhaft installiert. Bitte installieren Sie Kelmoria neu!"));
    FInActivate = false;
    // Update and DeInstall would come back with the next selection, so SelectionChanged tests
    // FSound as well.
    for (QAction* a : {A_Install, A_Update, A_DeInstall, A_Aktualisieren}) a->setEnabled(false);
    Lbl_Speicher->clear();
  }
  ProcessMessages();

  // Exactly one parameter selects compact mode, and FormActivate passes it to the frame. None, or
  // two and more, open the normal window.
  FCompact = FEnv.Parameters.size() == 1;
  if (FCompact) {
    Panel1->show();
    setFixedSize(700, 380);
    // Changing the flags hides a window that is already visible. This runs in the constructor,
    // before the window is shown, so nothing flickers or vanishes.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    BitBtn1->setEnabled(FSound);
  } else {
    auto* datei = menuBar()->addMenu(QStringLiteral("Datei"));
    datei->addAction(A_Aktualisieren);
    datei->addSeparator();
    datei->addAction(A_Beenden);
    auto* archiv = menuBar()->addMenu(QStringLiteral("Archiv"));
    archiv->addAction(A_Install);
    archiv->addAction(A_Update);
    archiv->addSeparator();
    archiv->addAction(A_DeInstall);
    auto* hilfe = menuBar()->addMenu(QStringLiteral("Hilfe"));
    hilfe->addAction(A_Index);
    hilfe->addAction(A_About);
    // The menus were created after the first TranslateComponent call and therefore need their own.
    TranslateComponent(menuBar());
    GroupBox1->show();
    Panel2->show();
    // The menu bar's height is added so that the content keeps its 546 pixels.
    resize(872, 546 + menuBar()->sizeHint().height());
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Covers a window destroyed without a close event. FClosed prevents a second restart after
// closeEvent has already done it.
TFormMain::~TFormMain() {
  if (!FClosed && FGuard) FGuard->RestartSocketServer();
}

void TFormMain::closeEvent(QCloseEvent* e) {
  if (!FClosed && FGuard) FGuard->RestartSocketServer();
  FClosed = true;
  QMainWindow::closeEvent(e);
}

void TFormMain::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Each time the window becomes active the data is read again, so changes made elsewhere show up.
  // The lock and the test for a modal widget keep a closing dialog from causing such a read.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !FInActivate &&
      !QApplication::activeModalWidget())
    FormActivate();
}

void TFormMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // without a window manager (or before it activates us) the list must
  // still be read once
  QTimer::singleShot(0, this, [this] {
    if (!FActivatedOnce && !FInActivate && isVisible()) FormActivate();
  });
}

// The lock is set before ProcessMessages, since the events handled there may include an activation
// that would enter this method again. That call also lets the waiting label paint before the read
// blocks the window.
void TFormMain::FormActivate() {
  FActivatedOnce = true;
  FInActivate = true;
  PanelBitteWarten->move(centralWidget()->rect().center() - PanelBitteWarten->rect().center());
  PanelBitteWarten->show();
  PanelBitteWarten->raise();
  ProcessMessages();
  try {
    if (!FCompact) RefreshLists();
    else FrameDataInstall1->Init(FEnv.Parameters.first().toStdString(), FDatenPfad);
  } catch (const std::exception& e) {
    // The label is hidden before the message box opens, or it would tell the user to wait while
    // the error is on screen.
    PanelBitteWarten->hide();
    ShowError(e);
  }
  PanelBitteWarten->hide();
  FInActivate = false;
}

// The earlier lock value is put back instead of false, because the callers may still hold the
// lock. FormActivate, for example, has it set when it reports an error.
void TFormMain::ShowError(const std::exception& e) {
  const bool was = FInActivate;
  FInActivate = true;
  QMessageBox::critical(this, T("Fehler"), QString::fromUtf8(e.what()));
  FInActivate = was;
}

// Lines are appended in the order of FActions->Lines() and the tree is not sorted, so row n shows
// line n. Code that adds sorting must also change how Selected finds its number.
void TFormMain::FillList() {
  LV_Hersteller->clear();
  for (const auto& line : FActions->Lines()) {
    auto* item = new QTreeWidgetItem(LV_Hersteller);
    item->setIcon(0, QApplication::style()->standardIcon(line.Image == 0 ? QStyle::SP_DialogApplyButton
                                                                          : QStyle::SP_MessageBoxWarning));
    item->setText(1, QString::fromStdString(line.Row.TypString));
    item->setText(2, QString::fromStdString(line.Row.Hersteller));
    item->setText(3, QString::fromStdString(line.Row.FOS));
    item->setText(4, QString::fromStdString(line.VersionText));
    item->setText(5, QString::fromStdString(line.Row.Pfad));
    item->setText(6, QString::fromStdString(line.SizeText));
    item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Called directly so that both actions match the new list whether or not clearing it sent a
  // selection signal.
  SelectionChanged();
}

void TFormMain::RefreshLists() {
  ProgressBar1->setValue(0);
  // After a failure the tree is still filled with the lines FActions holds, so it doesn't show an
  // outdated state. The exception is then passed on, and FormActivate reports it.
  try {
    FActions->RefreshLists();
  } catch (...) {
    FillList();
    throw;
  }
  FillList();
  LV_Hersteller->setFocus();
  ProcessMessages();
}

// Gives the row number in the tree, or -1 without a selection. Single selection mode means there
// is at most one item.
int TFormMain::Selected() const {
  const auto items = LV_Hersteller->selectedItems();
  return items.isEmpty() ? -1 : LV_Hersteller->indexOfTopLevelItem(items.first());
}

void TFormMain::SelectionChanged() {
  const bool any = Selected() >= 0 && FSound;
  A_Update->setEnabled(any);
  A_DeInstall->setEnabled(any);
}

QProgressBar* TFormMain::InstallBar() const { return FCompact ? FrameDataInstall1->ProgressBar1 : ProgressBar1; }

// Has to run before OcdProgress, which measures against the size stored here. The value is set
// back to 0 so that a second package doesn't start with the bar of the first.
void TFormMain::BeginOcdPackage(std::int64_t aStreamSize) {
  FStreamSize = aStreamSize;
  QProgressBar* bar = InstallBar();
  bar->setValue(0);
  bar->setMaximum(100);
}

void TFormMain::OcdProgress(const TProgressSender& aSender) {
  // The adapter is made for each call because the bar depends on the mode. It owns nothing, so
  // dropping it leaves the widget alone.
  TProgressBarAdapter bar(InstallBar());
  ShowOcdProgress(aSender, FStreamSize, &bar);
}

// The action's true result refills the list, and false leaves list and selection as they are.
// After an exception the list is refilled as well, before the error is shown, since the action may
// have got part of the way. The previous lock value is restored at the end, so a call made under
// the lock doesn't release it.
void TFormMain::RunAction(bool (TDataManagerActions::*action)()) {
  const bool was = FInActivate;
  FInActivate = true;  // dialogs of the action must not reread the list
  try {
    if (((*FActions).*action)()) FillList();
  } catch (const std::exception& e) {
    FillList();
    ShowError(e);
  }
  FInActivate = was;
}

void TFormMain::RunRowAction(bool (TDataManagerActions::*action)(int)) {
  const int row = Selected();
  // The shortcut or menu can only reach a row that exists. Without a selection the method ends
  // before the lock is touched.
  if (row < 0) return;
  const bool was = FInActivate;
  FInActivate = true;
  try {
    if (((*FActions).*action)(row)) FillList();
  } catch (const std::exception& e) {
    FillList();
    ShowError(e);
  }
  FInActivate = was;
}

// Runs every second, and once directly from the constructor. The memory labels fall back to "0 MB"
// when the values can't be read, while unknown disk space gives an empty label.
void TFormMain::Timer1Timer() {
  std::uint64_t total = 0, available = 0;
  if (QueryMemory(total, available)) {
    const TMemoryTexts texts = MemoryTexts(total, available);
    Lbl_MemTotal->setText(texts.Total);
    Lbl_MemAvailable->setText(texts.Available);
    Lbl_FMemUsage->setText(texts.Usage);
  } else {
    for (QLabel* l : {Lbl_MemTotal, Lbl_MemAvailable, Lbl_FMemUsage}) l->setText(QStringLiteral("0 MB"));
  }
  // an empty data folder counts as the root file system, as drive C was
  const std::int64_t free = FreeBytes(FDatenPfad.empty() ? std::string("/") : FDatenPfad);
  if (free < 0) Lbl_Speicher->clear();
  else Lbl_Speicher->setText(QStringLiteral("%1 GB").arg(free / 1024 / 1024 / 1024));
}

// ---------------------------------------------------------------------------

TFormInfo::TFormInfo(const std::string& aProgramFile, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormInfo"));
  setWindowTitle(QStringLiteral("Info"));
  setFixedSize(267, 236);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The version block is read from the program file named by the caller. The file row below shows
  // only the name: /opt/k/tool.exe becomes tool.exe.
  const zqFileInfoRecord info = GetFileVersionStrings(aProgramFile);
  const std::pair<const char*, std::string> rows[] = {
      {"Produkt :", info.ProductName},
      {"Produktversion :", info.ProductVersion},
      {"Datei :", std::filesystem::path(aProgramFile).filename().string()},
      {"Dateiversion :", info.FileVersion},
      {"Hersteller :", info.CompanyName},
      {"Copyrigth :", info.LegalCopyright},
      {"E-Mail :", ServiceMail()},
      {"Support :", Webseite()},
  };
  for (const auto& [caption, value] : rows) {
    auto* v = new QLabel(QString::fromStdString(value), this);
    // Lets the user copy values such as the version or the mail address from the dialog.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(new QLabel(QString::fromUtf8(caption), this), v);
  }
  layout->addLayout(form);
  layout->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addStretch(1);
  layout->addLayout(row);
  // Comes last because it works on the widgets that exist by then.
  TranslateComponent(this);
}

// Declining the question and cancelling the folder choice both give an empty string, so the caller
// can't tell them apart. Yes is the default button.
std::string AskForDataFolder(QWidget* aParent) {
  if (QMessageBox::question(aParent, T("Datenordner"),
                            T("Es ist kein Datenordner für die Herstellerdaten eingetragen. Möchten Sie jetzt einen "
                              "Ordner wählen?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return {};
  return QFileDialog::getExistingDirectory(aParent, T("Datenordner wählen")).toStdString();
}

}  // namespace kelmoria::datamanager
