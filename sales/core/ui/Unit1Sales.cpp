/*
 * Builds the main window around an MDI work area and feeds its menu, side bar and buttons from one
 * table of named actions. Construction leaves the shell hidden; StartUp then either logs in and
 * shows it, or connects the planning tenant directly and opens the order editor. A view action
 * leads to OpenView, which finds the factory in the UI slots, clears the work area, opens the
 * window and merges its menu. FBusy stops OpenHome and OpenView from running inside one another.
 * The merge lists remember what has to be undone once another menu is merged or the merged one is
 * destroyed.
 */
#include "Unit1Sales.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <type_traits>

#include "AppHooks.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFormmanager.h"
#include "UnitInfoDlg.h"
#include "UnitBackup.h"
#include "UnitMdiChild.h"
#include "UnitMessages.h"
#include "UnitSplash.h"
#include "UnitStandardLook.h"
#include "UnitStartseite.h"
#include "UnitSalesFormat.h"
#include "UnitSalesImages.h"
#include "QtText.h"
#include "SharedSlots.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

TForm1Sales* Form1Sales = nullptr;

// In this free function DMMain is the global, not the window's accessor of the same name. An
// exception not derived from std::exception passes on to the caller.
void RunShellAction(const std::function<void()>& Work) {
  if (!DMMain) return;
  try {
    Work();
  } catch (const std::exception& e) {
    ShowException(e, Form1Sales);
  }
}

namespace {

// How the header reads after a view opened.
enum class THeader { Stammdaten, Extras, VCaption, VP, VPA, VO, VOA };

// A view's action opens the window its slot makes, on its outlook page.
struct TViewInfo {
  // The one key of a view: it names the action, finds this row and finds the factory in Views, so
  // the spelling has to agree in all three places.
  const char* Action;
  const char* Caption;
  int Page;  // outlook page index, -1 for none
  THeader Header;
  // When false, OpenView ignores a menu that the factory returns.
  bool MergeMenu;
};

// Page counts from 0 in the order of kOutlookPages, so 1 is "Projekte/Vorgänge" and 3 is "Extras".
// With -1 the side bar stays on the page it shows, as for A_IBBackup, which has no button there.
constexpr TViewInfo kViews[] = {
    {"A_Adresse", "Adressen", 0, THeader::Stammdaten, true},
    {"A_Artikel", "Artikel", 0, THeader::Stammdaten, true},
    {"A_Textbausteine", "Textbausteine", 0, THeader::Stammdaten, false},
    {"A_Projekte", "Projekte", 1, THeader::VP, false},
    {"A_ArchivProjekte", "archivierte Projekte", 1, THeader::VPA, false},
    {"A_Vorgaenge", "Vorgänge", 1, THeader::VO, true},
    {"A_VorgaengeGlobal", "alle Vorgänge", 1, THeader::VO, true},
    {"A_ArchivVorgaenge", "archivierte Vorgänge", 1, THeader::VOA, false},
    {"A_Bestellwesen", "Bestellwesen", 1, THeader::VCaption, false},
    {"A_StornoJournal", "Stornojournal", 3, THeader::Extras, false},
    {"A_ReJournal", "Rechnungsjournal", 3, THeader::Extras, false},
    {"A_Auswertung", "Auswertung", 3, THeader::Extras, false},
    {"A_IBBackup", "Sicherung erstellen", -1, THeader::Extras, false},
};

// Compares the text, not the pointers. The result points into the constant table and stays valid
// for the whole run; a name that is no view, such as "A_Home", gives null.
const TViewInfo* FindView(const std::string& name) {
  for (const auto& v : kViews)
    if (name == v.Action) return &v;
  return nullptr;
}

// The window's caption counts only for Stammdaten, Extras and VCaption: "Adressen" becomes
// "Stammdaten - Adressen" when nothing is translated. The other kinds are put together from fixed
// messages, so A_Vorgaenge and A_VorgaengeGlobal share one header.
QString HeaderFor(THeader kind, const QString& caption) {
  const QString v = Q(Msg(TMsg::VorgaengeTrenner));
  switch (kind) {
    case THeader::Stammdaten: return Q(Translate("Stammdaten")) + QStringLiteral(" - ") + caption;
    case THeader::Extras: return Q(Translate("Extras")) + QStringLiteral(" - ") + caption;
    case THeader::VCaption: return v + caption;
    case THeader::VP: return v + Q(Msg(TMsg::Projekte));
    case THeader::VPA: return v + Q(Msg(TMsg::Projekte)) + Q(Msg(TMsg::ArchivZusatz));
    case THeader::VO: return v + Q(Msg(TMsg::Vorgaenge));
    case THeader::VOA: return v + Q(Msg(TMsg::Vorgaenge)) + Q(Msg(TMsg::ArchivZusatz));
  }
  // Every enumerator has returned by now; this serves a value outside the enumeration.
  return caption;
}

// A menu without the property gives 0, because an invalid QVariant converts to 0. Such a menu
// sorts ahead of the main menus, whose groups begin at 10.
int GroupOf(const QAction* menuAction) {
  return menuAction && menuAction->menu() ? menuAction->menu()->property("GroupIndex").toInt() : 0;
}

TNullTelephony& NullTelephony() {
  static TNullTelephony t;
  return t;
}

}  // namespace

// The global is set before FormCreate, so code that runs during construction, the data module's
// factory included, can already reach the window.
TForm1Sales::TForm1Sales(TSalesStartUpFactory DMMainFactory, QWidget* Parent)
    : QMainWindow(Parent), FDMMainFactory(std::move(DMMainFactory)) {
  Form1Sales = this;
  FormCreate();
}

// The order matters: the menu connections are cut first, then the project windows' manager and the
// order editor go while the data module still exists, and the module itself is disconnected and
// released after them.
TForm1Sales::~TForm1Sales() {
  // FormDestroy; the child windows go after this body, and their menus must
  // not call back into a main window that is no longer one
  for (const auto& c : FMergeConnections) disconnect(c);
  FMergeConnections.clear();
  disconnect(FTitleConnection);
  UnmergeMenu();
  FFormmanager.reset();
  // Deleted by hand, because as a child of the work area the editor would otherwise outlive
  // FDMMain. A null pointer does no harm here.
  delete FormVorgangEdit.data();
  CloseIncomingCall();
  if (FDMMain) {
    // Failures are logged and not passed on, since an exception that leaves a destructor ends the
    // process.
    try {
      FDMMain->ClearPlanungsdaten();
    } catch (const std::exception& e) {
      spdlog::warn("ClearPlanungsdaten: {}", e.what());
    } catch (...) {
    }
    try {
      if (FDMMain->IsConnected()) FDMMain->Disconnect();
    } catch (const std::exception& e) {
      spdlog::warn("Disconnect: {}", e.what());
    }
  }
  FDMMain.reset();
  // Both globals are cleared only while they still refer to this window, so a main window created
  // in the meantime keeps its own entries.
  if (MainMdiArea() == MDIArea) SetMainMdiArea(nullptr);
  if (Form1Sales == this) Form1Sales = nullptr;
}

// Builds from the inside out: widgets, then actions, then the menu and side bar that use them,
// then translation and look over the finished tree. The data module comes near the end, and the
// enabled states are worked out last.
void TForm1Sales::FormCreate() {
  setObjectName(QStringLiteral("Form1Sales"));
  setWindowTitle(QStringLiteral("Kelmoria"));
  FBusy = false;
  FHelpFile = GetProgrammPfad() + "Hilfe" + "/" + "Kelmoria 5 Hilfe.chm";
  ApplySalesFormatSettings();

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  JvGradientHeaderPanel1 = new QFrame(central);
  JvGradientHeaderPanel1->setObjectName(QStringLiteral("JvGradientHeaderPanel1"));
  JvGradientHeaderPanel1->setFixedHeight(28);
  JvGradientHeaderPanel1->setStyleSheet(QStringLiteral(
      "#JvGradientHeaderPanel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a246a, stop:1 #a6caf0); }"));
  HeaderLabel = new QLabel(JvGradientHeaderPanel1);
  HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
  QFont headerFont = SalesDialogFont();
  headerFont.setBold(true);
  HeaderLabel->setFont(headerFont);
  HeaderLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  auto* headerLayout = new QHBoxLayout(JvGradientHeaderPanel1);
  headerLayout->setContentsMargins(10, 0, 10, 0);
  headerLayout->addWidget(HeaderLabel);
  outer->addWidget(JvGradientHeaderPanel1);

  JvNetscapeSplitter1 = new QSplitter(Qt::Horizontal, central);
  JvNetscapeSplitter1->setObjectName(QStringLiteral("JvNetscapeSplitter1"));
  JvOutlookBar1 = new QToolBox(JvNetscapeSplitter1);
  JvOutlookBar1->setObjectName(QStringLiteral("JvOutlookBar1"));
  JvOutlookBar1->setMinimumWidth(150);
  MDIArea = new QMdiArea(JvNetscapeSplitter1);
  MDIArea->setObjectName(QStringLiteral("MDIArea"));
  MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // children maximise themselves; a minimised project window stays so
  MDIArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  // the header names the window in front: a view keeps the header it opened with, any other its title
  // and the side bar shows the page the view was opened from
  connect(MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // Only the window in front may write to the header, so the link to the previous one is cut
    // before anything else, even when no window follows.
    disconnect(FTitleConnection);
    QWidget* w = sub ? sub->widget() : nullptr;
    // With no window in front the header keeps its last text.
    if (!w || !HeaderLabel) return;
    // A window activated while its factory is still running has no SalesHeader yet, so its title
    // appears first; OpenView then puts the proper header over it.
    const QVariant kopf = w->property("SalesHeader");
    HeaderLabel->setText(kopf.isValid() ? kopf.toString() : w->windowTitle());
    const QVariant seite = w->property("SalesPage");
    if (seite.isValid() && JvOutlookBar1) JvOutlookBar1->setCurrentIndex(seite.toInt());
    // a window that names itself after it was shown (a project once loaded)
    if (!kopf.isValid())
      FTitleConnection = connect(w, &QWidget::windowTitleChanged, HeaderLabel, [this, w](const QString& titel) {
        // a view gets its own header once it is made; from then on that is kept
        if (!w->property("SalesHeader").isValid()) HeaderLabel->setText(titel);
      });
  });
  JvNetscapeSplitter1->addWidget(JvOutlookBar1);
  JvNetscapeSplitter1->addWidget(MDIArea);
  // The work area alone takes up extra width when the window grows; the side bar starts at about
  // 170 pixels.
  JvNetscapeSplitter1->setStretchFactor(1, 1);
  JvNetscapeSplitter1->setSizes({170, 1000});
  outer->addWidget(JvNetscapeSplitter1, 1);
  SetMainMdiArea(MDIArea);

  PageScroller1 = new QScrollArea(central);
  PageScroller1->setObjectName(QStringLiteral("PageScroller1"));
  PageScroller1->setFixedHeight(28);
  PageScroller1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PageScroller1->setFrameShape(QFrame::NoFrame);
  // The project window bar lives on this panel: FFormmanager is created on it further down, so the
  // panel has to exist by then.
  Panel1 = new QWidget;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(26);
  PageScroller1->setWidget(Panel1);
  PageScroller1->setWidgetResizable(true);
  outer->addWidget(PageScroller1);
  setCentralWidget(central);

  // Labels and values alternate: panels 0 and 2 are at least 70 wide and hold fixed captions,
  // panels 1 and 3 are at least 180 wide and get the user and the tenant in StartUp.
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(this);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    StatusPanels[i]->setMinimumWidth(i % 2 == 0 ? 70 : 180);
    statusBar()->addWidget(StatusPanels[i]);
  }
  StatusPanels[0]->setText(QStringLiteral("Benutzer:"));
  StatusPanels[2]->setText(QStringLiteral("Mandant:"));
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kReminderIntervalMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // Actions come first, because the menu and the side bar look them up by name while they are
  // being built.
  BuildActions();
  BuildMenu();
  BuildOutlookBar();

  // hidden until the login
  JvOutlookBar1->hide();
  JvGradientHeaderPanel1->hide();
  statusBar()->hide();
  PageScroller1->hide();

  // Has to follow the building of menus and pages, since their captions were put in untranslated.
  TranslateComponent(this);
  ApplyStandardLook(this);
  HeaderLabel->clear();
  FStarted = false;

  FFormmanager = std::make_unique<TFormmanager>(Panel1);
  // The manager gets the same clearing step that OpenHome and OpenView run before they show a
  // window.
  FFormmanager->SetOnBeforeActivate([this] { MinimizeOrCloseChildren(); });

  JvOutlookBar1->setCurrentIndex(0);

  // Without a factory FDMMain stays null; StartUp then treats the sales login as failed and leaves
  // the planning-only start early.
  if (FDMMainFactory) FDMMain = FDMMainFactory();

  if (QAction* live = Action("A_LiveSupport")) live->setVisible(qvoConfig && qvoConfig->LiveSupportExeExists());
  // Runs after the factory, because A_BestellwesenBereinigen depends on FDMMain being there.
  UpdateActions();
}

// The commands of the window, then one action per view.
void TForm1Sales::BuildActions() {
  using TCoreSlots = std::remove_reference_t<decltype(SalesCoreSlots())>;
  // a slot of the core's hooks, called when it is filled
  const auto call = [](auto TCoreSlots::*Slot, auto... Args) {
    // The slot is read when the action runs, not when the table is built, so a hook filled later
    // still works. The arguments are copied into the closure: the action opens ShowOptionen with
    // 0, whereas CheckRechnungseinstellung passes 10.
    return [Slot, Args...] {
      if (SalesCoreSlots().*Slot) (SalesCoreSlots().*Slot)(Args...);
    };
  };
  const auto filled = [](auto TCoreSlots::*Slot) { return [Slot] { return bool(SalesCoreSlots().*Slot); }; };
  // The last function of a row is its condition; rows that end with the handler carry none.
  std::vector<TActionRow> rows = {
      {"A_Home", "Home", nullptr, nullptr, nullptr, [this] { OpenHome(); }},
      {"A_CloseAll", "Alles schließen", nullptr, nullptr, nullptr, [this] { CloseAll(); }},
      {"A_Close", "Beenden", nullptr, nullptr, nullptr, [this] { close(); }},
      {"A_EditEigeneAdresse", "Eigene Adresse", nullptr, nullptr, nullptr, call(&TCoreSlots::EditEigeneAdresse),
       filled(&TCoreSlots::EditEigeneAdresse)},
      {"A_VorgangNeu", "Neuer Vorgang", nullptr, nullptr, nullptr, call(&TCoreSlots::NeuerVorgang),
       filled(&TCoreSlots::NeuerVorgang)},
      {"A_VorgangOeffnen", "Vorgang öffnen", nullptr, nullptr, nullptr, call(&TCoreSlots::VorgangOeffnen),
       filled(&TCoreSlots::VorgangOeffnen)},
      {"A_Voreinstellungen", "Voreinstellungen", nullptr, nullptr, nullptr, call(&TCoreSlots::ShowOptionen, 0),
       filled(&TCoreSlots::ShowOptionen)},
      {"A_Notizen", "Notizen", nullptr, nullptr, nullptr, call(&TCoreSlots::ShowNotizen),
       filled(&TCoreSlots::ShowNotizen)},
      {"A_Raumplanung", "Raumplanung", nullptr, nullptr, nullptr,
       [] {
         if (SharedSlots().ShowPlanung) SharedSlots().ShowPlanung();
       },
       [] { return bool(SharedSlots().ShowPlanung); }},
      {"A_BestellwesenBereinigen", "Bestellwesen bereinigen", nullptr, nullptr, nullptr,
       [this] { BestellwesenBereinigen(); }, [this] { return FDMMain != nullptr; }},
      {"A_Hilfe", "Hilfe", nullptr, nullptr, nullptr, [this] { ShowHelp(); }},
      {"A_Info", "Info", nullptr, nullptr, nullptr, [this] { ShowInfo(); }},
      {"A_LiveSupport", "Live Support starten", nullptr, "F2", nullptr,
       [] {
         if (qvoConfig) qvoConfig->LiveSupportStarten();
       }},
  };
  // The views share one handler that knows just the action's name. A new view therefore needs a
  // row in kViews and a factory under the same name, and also an entry in BuildMenu or
  // BuildOutlookBar to be reachable by mouse.
  for (const TViewInfo& v : kViews)
    rows.push_back({v.Action, v.Caption, nullptr, nullptr, nullptr, [this, name = std::string(v.Action)] { OpenView(name); },
                    [name = std::string(v.Action)] { return SalesCoreUiSlots().Views.count(name) > 0; }});
  TActionLook look;
  // captions as written: the window is translated as a whole once made
  look.Icon = [](const TActionRow& Row, const QString&) { return SalesActionIcon(QString::fromLatin1(Row.Name)); };
  // The common guard for the handlers: OpenHome and OpenView reset FBusy, throw on, and leave the
  // message to this place.
  look.Run = [this](const std::function<void()>& Handler) {
    try {
      Handler();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  };
  // on the menus only, whose keys work while the shell shows
  look.AddToOwner = false;
  actions_.Build(this, std::move(rows), std::move(look));
}

void TForm1Sales::BuildMenu() {
  // Not yet the window's menu bar. ShowShell installs it after a login, so the planning-only mode
  // runs without it.
  JvMainMenu1 = new QMenuBar(this);
  JvMainMenu1->setObjectName(QStringLiteral("JvMainMenu1"));
  JvMainMenu1->hide();
  struct TMenuDef {
    const char* Caption;
    int Group;
    std::vector<const char*> Items;  // nullptr = separator
  };
  // The groups have to rise from left to right, because MergeMenu takes the first higher one as
  // the insertion point. The steps of 30 leave room for a view's menu between two of these.
  const TMenuDef menus[] = {
      {"Datei", 10, {"A_Home", "A_CloseAll", "A_Close"}},
      {"Stammdaten", 40, {"A_Adresse", "A_EditEigeneAdresse", "A_Artikel", "A_Textbausteine"}},
      {"Projekte", 70, {"A_Projekte", "A_ArchivProjekte"}},
      {"Vorgänge", 100, {"A_VorgangNeu", "A_VorgangOeffnen", nullptr, "A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal"}},
      {"Optionen", 130, {"A_Voreinstellungen", "A_Notizen"}},
      {"Extras", 160, {"A_StornoJournal", "A_ReJournal", "A_Auswertung", "A_IBBackup", nullptr,
                       "A_BestellwesenBereinigen", nullptr, "A_Raumplanung"}},
      {"Hilfe", 190, {"A_Hilfe", "A_Info", nullptr, "A_LiveSupport"}},
  };
  for (const auto& def : menus) {
    QMenu* menu = JvMainMenu1->addMenu(QString::fromUtf8(def.Caption));
    menu->setProperty("GroupIndex", def.Group);
    for (const char* item : def.Items) {
      if (item)
        menu->addAction(Action(item));
      else
        menu->addSeparator();
    }
  }
}

void TForm1Sales::BuildOutlookBar() {
  // The position in this list is the page number: it has to match kOutlookPages, which supplies
  // the caption at the same index, and the Page values in kViews. A fifth page without a fifth
  // caption would read past the end of that array.
  const std::vector<std::vector<const char*>> pages = {
      {"A_Adresse", "A_EditEigeneAdresse", "A_Artikel", "A_Textbausteine"},
      {"A_Projekte", "A_ArchivProjekte", "A_VorgangNeu", "A_VorgangOeffnen", "A_Vorgaenge", "A_ArchivVorgaenge",
       "A_VorgaengeGlobal", "A_Bestellwesen"},
      {"A_Voreinstellungen", "A_Notizen"},
      {"A_StornoJournal", "A_ReJournal", "A_Auswertung"},
  };
  for (size_t p = 0; p < pages.size(); ++p) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OutlookPage%1").arg(p + 1));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    for (const char* name : pages[p]) {
      auto* button = new QToolButton(page);
      button->setObjectName(QStringLiteral("Btn") + QString::fromLatin1(name));
      // The button takes text, icon and enabled state from the action and follows its changes, so
      // menu and side bar cannot drift apart.
      button->setDefaultAction(Action(name));
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      button->setAutoRaise(true);
      button->setMinimumHeight(32);
      layout->addWidget(button);
    }
    layout->addStretch(1);
    JvOutlookBar1->addItem(page, QString::fromUtf8(kOutlookPages[p]));
  }
}

QAction* TForm1Sales::Action(const char* Name) const { return actions_.Find(Name); }

QString TForm1Sales::HeaderText() const { return HeaderLabel->text(); }

void TForm1Sales::UpdateActions() { actions_.Refresh(); }

// ---- start-up ----------------------------------------------------------------

void TForm1Sales::ShowShell() {
  // From here on the bar belongs to the main window's layout, and MergeMenu later changes this
  // same bar.
  setMenuBar(JvMainMenu1);
  JvMainMenu1->show();
  JvOutlookBar1->show();
  JvGradientHeaderPanel1->show();
  statusBar()->show();
  PageScroller1->show();
  JvNetscapeSplitter1->show();
}

// Needs qvoConfig to be set. The early returns leave FStarted false and start neither telephony
// nor timer. A call after a successful start skips the login part and only sets up telephony and
// the timer again.
void TForm1Sales::StartUp() {
  if (!FStarted) {
    if (!qvoConfig->ForceSalesLight) {
      const QString title = TranslateQ(QStringLiteral("Kelmoria sales"));
      setWindowTitle(title);
      QCoreApplication::setApplicationName(title);
      SplashStatus(QStringLiteral("Login"));
      // A missing data module counts as a failed login.
      const bool loggedIn = FDMMain && FDMMain->Login(this);
      if (!loggedIn) {
        // Goes through closeEvent, which also requests the end of the program if the windows
        // agree.
        close();
        return;
      }
      FDMMain->GrantAllRights();
      StatusPanels[1]->setText(Q(qvoConfig->AktUser));
      StatusPanels[3]->setText(Q(qvoConfig->AktMandant));
      FStarted = true;
      ShowShell();
      actions_.Run("A_Home");
      CheckRechnungseinstellung();
    } else {
      const QString title = TranslateQ(QStringLiteral("Planung Kelmoria"));
      setWindowTitle(title);
      QCoreApplication::setApplicationName(title);
      if (!FDMMain) return;
      // This mode has no login: it connects straight to the configured database and takes the user
      // name from the data module below.
      FDMMain->ConnectMandant(qvoConfig->LightDB());
      if (!FDMMain->IsConnected()) return;
      // An empty id means that the tenant has no address of its own yet. The start continues only
      // if the wizard is there and returns true; otherwise the program is asked to end.
      if (FDMMain->GetEigeneAdrID().empty()) {
        const auto& wizard = SalesCoreUiSlots().RunErstanmeldungWizzard;
        if (!wizard || !wizard(this)) {
          RequestTerminate();
          return;
        }
      }
      qvoConfig->AktUser = FDMMain->PlanungsAccountName();
      qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.clear();
      qvoConfig->AktMandant = qvoConfig->LightDB();
      FDMMain->GrantAllRights();
      StatusPanels[1]->setText(Q(qvoConfig->AktUser));
      StatusPanels[3]->setText(Q(qvoConfig->AktMandant));
      FStarted = true;
      SplashStatus(TranslateQ(QStringLiteral("Planung öffnen...")));
      const TUID id = FDMMain->CreatePlanungsVorgang();
      ProcessMessages();
      if (const auto& open = SalesCoreUiSlots().OpenPlanungsVorgang) {
        FormVorgangEdit = open(MDIArea, id);
        if (FormVorgangEdit) {
          // The mark makes MinimizeOrCloseChildren leave the editor alone. FormVorgangEdit is a
          // QPointer and turns null by itself once the editor is destroyed.
          FormVorgangEdit->setProperty(kPropOrderEditor, true);
          FormVorgangEdit->show();
        }
      }
    }
  }
  // Comes after the connection in both modes, because the telephony settings are read through the
  // data module.
  InitTapi();
  Timer1->start();
}

// Never returns null. The manager is asked with true in the full sales mode and with false in the
// planning-only mode; a missing configuration counts as the full mode.
ISalesTelephony* TForm1Sales::Telephony() {
  const auto& get = SalesCoreSlots().GetTapiManager;
  ISalesTelephony* t = get ? get(!(qvoConfig && qvoConfig->ForceSalesLight)) : nullptr;
  return t ? t : &NullTelephony();
}

void TForm1Sales::InitTapi() {
  const bool enabled = FDMMain ? FDMMain->SettingsGetBool("TAPI_ENABLED", false) : false;
  const std::string device = FDMMain ? FDMMain->SettingsGetValue("TAPI_DEVICE", "") : std::string();
  ISalesTelephony* tapi = Telephony();
  // Device and handlers are set before SetActive, so a call that arrives right after activation
  // already finds its handler.
  tapi->SetDevice(device);
  tapi->SetOnIncomingCall([this](const std::string& n) { ShowIncomingCall(n); });
  tapi->SetOnCallEnd([this](const std::string&) { CloseIncomingCall(); });
  try {
    tapi->SetActive(enabled);
  } catch (const ETelephonyError& e) {
    // After a failed start the line is switched off and the setting is turned to false, so a later
    // StartTapi does not try the same device again.
    tapi->SetActive(false);
    if (FDMMain) FDMMain->SettingsSetBool("TAPI_ENABLED", false);
    MessageDlg(TranslateQ(QStringLiteral("Fehler beim Starten der TAPI Schnittstelle. TAPI Schnittstelle wird deaktiviert.")) +
                   QStringLiteral("\n") + QString::fromUtf8(e.what()),
               TMsgDlgType::mtError, mbOK, this);
  }
}

// Leaves TAPI_ENABLED as it is, so StartTapi can bring back the configured state. Device and
// handlers are those set by InitTapi.
void TForm1Sales::StopTapi() {
  CloseIncomingCall();
  Telephony()->SetActive(false);
}

void TForm1Sales::StartTapi() {
  Telephony()->SetActive(FDMMain ? FDMMain->SettingsGetBool("TAPI_ENABLED", false) : false);
}

// Does nothing while telephony is inactive. Without a data module the number is dialled as given,
// without normalising.
void TForm1Sales::Dial(const std::string& Number) {
  ISalesTelephony* tapi = Telephony();
  if (!tapi->GetActive()) return;
  TWaitCursorGuard wait;
  tapi->Dial(FDMMain ? FDMMain->NormalizeForDialing(Number) : Number);
}

void TForm1Sales::ShowIncomingCall(const std::string& Number) {
  if (SalesCoreSlots().ShowIncomingCall) SalesCoreSlots().ShowIncomingCall(Number);
}

void TForm1Sales::CloseIncomingCall() {
  if (SalesCoreSlots().CloseIncomingCall) SalesCoreSlots().CloseIncomingCall();
}

// What counts is whether the key exists, not its value: a stored false also means that the
// question has been answered.
void TForm1Sales::CheckRechnungseinstellung() {
  if (!FDMMain || FDMMain->SettingsContains("RECHNUNG_DRUCK_BUCHEN")) return;
  MessageDlg(TranslateQ(QStringLiteral(
                 "Bitte nehmen Sie nachfolgend die Einstellungen für Rechnungen vor, nachdem diese erfolgreich gedruckt "
                 "worden sind. Dies ist ein einmaliger Vorgang und kann jederzeit unter dem Reiter "
                 "\"Rechnungseinstellungen\" im Optionsmenü geändert werden.")),
             TMsgDlgType::mtInformation, mbOK, this);
  if (SalesCoreSlots().ShowOptionen) SalesCoreSlots().ShowOptionen(10);
  // Tested again because the options dialog may have stored the key by now. If it did not, false
  // is written and saved, which keeps the question from coming back at the next start.
  if (!FDMMain->SettingsContains("RECHNUNG_DRUCK_BUCHEN")) {
    MessageDlg(TranslateQ(QStringLiteral("Rechnungen werden zukünftig nach Druck nicht verbucht. Diese Einstellung kann "
                                         "in den Optionen unter \"Rechnungseinstellungen\" geändert werden.")),
               TMsgDlgType::mtInformation, mbOK, this);
    FDMMain->SettingsSetBool("RECHNUNG_DRUCK_BUCHEN", false);
    FDMMain->SettingsSave();
  }
}

void TForm1Sales::Timer1Timer() {
  // Stopping first makes this a single shot, about one second after StartUp, and keeps a second
  // tick from arriving while the newsletter window is open.
  Timer1->stop();
  if (qvoConfig && qvoConfig->DateLastShowNewsletterAbo() == 0 && SalesCoreSlots().ShowNewsletterAnmeldung)
    SalesCoreSlots().ShowNewsletterAnmeldung();
}

// ---- actions -------------------------------------------------------------------

void TForm1Sales::OpenHome() {
  // A request that arrives while another window is being opened is dropped, not queued.
  if (FBusy) return;
  FBusy = true;
  try {
    TWaitCursorGuard wait;
    MinimizeOrCloseChildren();
    // The pointer is null at first and again once the page has been destroyed; then a new one is
    // made. Otherwise the existing frame is maximised and brought to the front.
    if (!FStartseite) {
      FStartseite = new TFormStartseite(this, MDIArea);
    } else if (QMdiSubWindow* frame = MdiFrameOf(FStartseite)) {
      frame->showMaximized();
      MDIArea->setActiveSubWindow(frame);
    }
    // Set directly, so the header is right even if the page was already in front and no activation
    // signal follows.
    HeaderLabel->setText(FStartseite->windowTitle());
  } catch (...) {
    // Without this reset, one failure would block the home page and the views for the rest of the
    // run.
    FBusy = false;
    throw;
  }
  FBusy = false;
}

// For A_Adresse this turns the side bar to page 0, clears the work area, calls the factory, writes
// a "Stammdaten" header and merges the view's menu. A name without a row or without a usable
// factory is ignored.
void TForm1Sales::OpenView(const std::string& Name) {
  const TViewInfo* info = FindView(Name);
  const auto& views = SalesCoreUiSlots().Views;
  auto factory = views.find(Name);
  if (!info || factory == views.end() || !factory->second) return;
  if (FBusy) return;
  FBusy = true;
  try {
    TWaitCursorGuard wait;
    if (info->Page >= 0) JvOutlookBar1->setCurrentIndex(info->Page);
    // Must come before the factory call: the new window is already a child of the work area and
    // would otherwise be closed along with the old ones.
    MinimizeOrCloseChildren();
    const TSalesView view = factory->second(*this);
    const QString caption = view.Window ? view.Window->windowTitle() : QString();
    HeaderLabel->setText(HeaderFor(info->Header, caption));
    // The activation handler reads these properties when the user comes back to the window;
    // without them it would show the plain title and leave the side bar page unchanged.
    if (view.Window) view.Window->setProperty("SalesHeader", HeaderLabel->text());
    if (view.Window && info->Page >= 0) view.Window->setProperty("SalesPage", info->Page);
    if (info->MergeMenu) MergeMenu(view.Menu);
  } catch (...) {
    FBusy = false;
    throw;
  }
  FBusy = false;
}

// The project windows have to go through the manager, because the second step merely minimises
// them. The results are ignored: a window that refuses stays open.
void TForm1Sales::CloseAll() {
  FFormmanager->CloseAll();
  MinimizeOrCloseChildren();
}

// Puts project windows away minimised and closes ordinary views. One refusal makes the result
// false, yet the remaining children are still handled.
bool TForm1Sales::MinimizeOrCloseChildren() {
  bool result = true;
  // The list is copied into guarded pointers, since closing one window may delete another; entries
  // that have become null are skipped.
  std::vector<QPointer<QMdiSubWindow>> children;
  for (QMdiSubWindow* sub : MDIArea->subWindowList(QMdiArea::CreationOrder)) children.emplace_back(sub);
  for (const auto& sub : children) {
    if (!sub) continue;
    QWidget* form = sub->widget();
    if (form && FFormmanager && FFormmanager->IndexOf(form) >= 0) {
      sub->showMinimized();
    } else if (form && (form == FormVorgangEdit || form->property(kPropOrderEditor).toBool())) {
      // the order editor stays as it is
    } else if (form && form->property(kPropCloseActionNone).toBool()) {
      // agrees to close, but closing does nothing
    } else if (!sub->close()) {
      result = false;
    }
  }
  return result;
}

void TForm1Sales::BestellwesenBereinigen() {
  if (!FDMMain) return;
  const QString warning = TranslateQ(QStringLiteral(
      "Beim Bereinigen des Bestellwesens werden alle Mengenangaben aller offenen Bestellungen auf +/- 0 gesetzt und "
      "die Warenkorb-Ansicht im Menü Bestellwesen bereinigt. Alle derzeit nicht bestellten Artikel gelten als "
      "bestellt (ohne eine echte Bestellung an den Lieferanten erzeugt zu haben), alle offenen Bestellungen gelten "
      "als geliefert (ohne echten Wareneingang) und alle Lagermengen (Kommissionsware) wird auf 0 gesetzt.\n"
      "Wir empfehlen vor der Bereinigung eine Sicherung der Datenbank zu erstellen und die Bereinigung durch einen "
      "Administrator durchführen zu lassen.\n"
      "Diese Aktion kann nicht rückgängig gemacht werden. Möchten Sie fortfahren?"));
  // Both questions must be answered with Yes; No, Cancel or closing the dialog ends the action
  // before any data is touched.
  if (MessageDlg(warning, TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel, this) != mrYes) return;
  if (MessageDlg(TranslateQ(QStringLiteral("Möchten Sie das Bestellwesen wirklich bereinigen?")), TMsgDlgType::mtWarning,
                 mbYes | mbNo | mbCancel, this) != mrYes)
    return;
  {
    // The inner block restores the cursor before the success message appears. If the clean-up
    // throws, that message and the return to the home page are skipped.
    TWaitCursorGuard wait;
    FDMMain->BestellwesenBereinigen();
  }
  MessageDlg(TranslateQ(QStringLiteral("Bestellwesen erfolgreich bereinigt.")), TMsgDlgType::mtInformation, mbOK, this);
  actions_.Run("A_Home");
}

void TForm1Sales::ShowInfo() {
  // The sources capture the bare pointer, which is enough because the dialog is local and ends
  // before FDMMain can be replaced. Without a data module they are empty functions.
  ISalesStartUp* dm = FDMMain.get();
  TInfoDlg dlg(this, {}, dm ? TInfoDlg::TVersionSource([dm] { return dm->ServerVersion(); }) : TInfoDlg::TVersionSource(),
               dm ? TInfoDlg::TVersionSource([dm] { return dm->DBVersion(); }) : TInfoDlg::TVersionSource());
  dlg.SetElementeVisible(false);
  dlg.exec();
}

void TForm1Sales::ShowHelp() {
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(FHelpFile);
}

// A child menu of group 40 hides "Stammdaten" and takes its place; one of group 55 would go before
// "Projekte" (70) and hide nothing; one of group 200 finds no higher group and lands at the end. A
// null menu merely undoes the previous merge.
void TForm1Sales::MergeMenu(QMenuBar* ChildMenu) {
  UnmergeMenu();
  if (!ChildMenu) return;
  for (QAction* childAction : ChildMenu->actions()) {
    if (!childAction->menu()) continue;
    const int group = GroupOf(childAction);
    // a child's menu takes the place of the main menus of its group
    QAction* before = nullptr;
    for (QAction* main : JvMainMenu1->actions()) {
      if (!main->isVisible()) continue;
      bool merged = false;
      for (const auto& m : FMergedMenus) merged = merged || m == main;
      // Menus merged in this round carry groups too and must not be replaced. A second child menu
      // of group 40 therefore passes over the first and lands before "Projekte", to the right of
      // it.
      if (merged) continue;
      const int g = GroupOf(main);
      if (g == group) {
        main->setVisible(false);
        FHiddenByMerge.emplace_back(main);
        if (!before) before = main;
      } else if (g > group && !before) {
        before = main;
      }
    }
    // The bar shows the view's own menu and does not take ownership. If the view deletes it, the
    // action disappears as well and the guarded pointer in FMergedMenus turns null.
    QAction* inserted = JvMainMenu1->insertMenu(before, childAction->menu());
    FMergedMenus.emplace_back(inserted);
  }
  FMergedFrom = ChildMenu;
  // the view closed before the next one merged goes later than that merge: only the menu merged now goes with its view
  FMergeConnections.push_back(connect(ChildMenu, &QObject::destroyed, this, [this, ChildMenu] {
    if (FMergedFrom == ChildMenu) UnmergeMenu();
  }));
}

void TForm1Sales::UnmergeMenu() {
  // Cleared first, so the destroyed signal of this menu bar finds no match later. Calling this
  // with nothing merged has no effect.
  FMergedFrom = nullptr;
  for (const auto& m : FMergedMenus)
    if (m && JvMainMenu1) JvMainMenu1->removeAction(m);
  FMergedMenus.clear();
  // Only menus hidden by the merge come back; one that was invisible for another reason stays so.
  for (const auto& h : FHiddenByMerge)
    if (h) h->setVisible(true);
  FHiddenByMerge.clear();
}

void TForm1Sales::closeEvent(QCloseEvent* event) {
  // FormCloseQuery: project windows first, then the other children
  const bool mayClose = FFormmanager->CloseAll() && MinimizeOrCloseChildren();
  // If a project window refuses, the && has already skipped the other children, so they are still
  // open as before.
  if (!mayClose) {
    event->ignore();
    return;
  }
  event->accept();
  // the main window's end is the program's end
  RequestTerminate();
}

}  // namespace kelmoria
