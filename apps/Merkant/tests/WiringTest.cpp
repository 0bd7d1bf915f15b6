// After the program's wiring every slot of every folder is filled, except
// the ones in the table below: their part is not built yet (or a built-in
// default stands in), and the action that would call them must be
// disabled. A slot left null that the table does not name fails, and so
// does a named one that got filled; each named action is looked up in its
// window and must be disabled there.
#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MasterdataTestSupport.h"
#include "SalesExchangeSlots.h"
#include "SalesReportsUiSlots.h"
#include "Unit1Sales.h"
#include "UnitAdressListe.h"
#include "UnitArtikelEdit.h"
#include "UnitFrameAdressliste.h"
#include "UnitFrameArtikelliste.h"
#include "UnitFrameNotizen.h"
#include "UnitFrameProjVorgangKondition.h"
#include "UnitSalesShellHooks.h"
#include "UnitWarenkorb.h"
#include "ConfiguratorArtivonXSlots.h"
#include "ConfiguratorControlSlots.h"
#include "PlannerSalesBridgeUiSlots.h"
#include "PlannerSlotRows.h"
#include "WiredTest.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// ---- every slot, by folder and name --------------------------------------------

using TSlot = TSlotRow;

// The asserts below use this as a unit: they rely on every std::function having the same size
// whatever its signature, so the size of a struct divided by kFn is its number of slots.
// TSalesCoreSlots has 14, matching the 14 "core" rows in AllSlots(). Whoever adds a member must
// raise the number and add the row.
constexpr std::size_t kFn = sizeof(std::function<void()>);
// A member added to a slots struct without a row below changes its size.
static_assert(sizeof(TSalesCoreSlots) == 14 * kFn, "a slot of TSalesCoreSlots is missing from AllSlots()");
// The Views map has one fixed size however many views it holds, so this assert can't notice a new
// view. AllSlots() compares the map's entries with kViews for that.
static_assert(sizeof(TSalesCoreUiSlots) == 3 * kFn + sizeof(std::map<std::string, TSalesViewFactory>),
              "a slot of TSalesCoreUiSlots is missing from AllSlots()");
// Nested groups count with their members: 12 slots directly in the struct and 9 in Artikel make
// 21.
static_assert(sizeof(TSalesMasterdataSlots) == 21 * kFn, "a slot of TSalesMasterdataSlots is missing from AllSlots()");
static_assert(sizeof(TSalesMasterdataUiSlots) == 18 * kFn,
              "a slot of TSalesMasterdataUiSlots is missing from AllSlots()");
static_assert(sizeof(TSalesOrdersSlots) == 5 * kFn, "a slot of TSalesOrdersSlots is missing from AllSlots()");
static_assert(sizeof(TSalesOrdersUiSlots) == 6 * kFn, "a slot of TSalesOrdersUiSlots is missing from AllSlots()");
// App is counted as one block of its own size, so only the 12 slots beside it are measured in
// units of kFn.
static_assert(sizeof(TSharedSlots) == 12 * kFn + sizeof(TAppHooks), "a slot of TSharedSlots is missing from AllSlots()");
static_assert(sizeof(TSalesReportsUiSlots) == 2 * kFn, "a slot of TSalesReportsUiSlots is missing from AllSlots()");
static_assert(sizeof(TSalesExchangeSlots) == 2 * kFn, "a slot of TSalesExchangeSlots is missing from AllSlots()");
// Two slots but one row: ProblemHandler is listed in AllSlots(), while Translator is left out for
// the reason given there.
static_assert(sizeof(registry::TPlatformRegistrySlots) == 2 * kFn,
              "a slot of TPlatformRegistrySlots is missing from AllSlots()");
static_assert(sizeof(db::TPlatformDbSlots) == 1 * kFn, "a slot of TPlatformDbSlots is missing from AllSlots()");
static_assert(sizeof(db::TPlatformDbQtSlots) == 1 * kFn, "a slot of TPlatformDbQtSlots is missing from AllSlots()");
static_assert(sizeof(TPlannerSalesBridgeUiSlots) == 1 * kFn,
              "a slot of TPlannerSalesBridgeUiSlots is missing from AllSlots()");
static_assert(sizeof(configurator::TConfiguratorControlSlots) == 4 * kFn,
              "a slot of TConfiguratorControlSlots is missing from AllSlots()");
static_assert(sizeof(configurator::artivonx::TConfiguratorArtivonXSlots) == 2 * kFn,
              "a slot of TConfiguratorArtivonXSlots is missing from AllSlots()");

// The views the main window's navigation actions open, by action name.
const std::vector<std::string> kViews = {
    "A_Adresse",         "A_Artikel",         "A_Textbausteine", "A_Projekte",      "A_ArchivProjekte", "A_Vorgaenge",
    "A_VorgaengeGlobal", "A_ArchivVorgaenge", "A_Bestellwesen",  "A_StornoJournal", "A_ReJournal",      "A_Auswertung",
    "A_IBBackup"};

// Builds the slot's name from the folder and the member as written, so Artikel.Editor in
// "masterdata" becomes "masterdata.Artikel.Editor". The folder must be a string literal, as the
// pieces are joined by the compiler, and a local called rows must be in scope. kNullOnPurpose
// refers to slots by exactly these names, so renaming a folder or member means changing its row
// there too.
#define ROW(folder, s, member) rows.push_back({folder "." #member, bool(s.member)})

// Takes a snapshot: each row stores whether the slot was filled at the moment of the call. It is
// therefore only meaningful after WireMerkant() has run, which WiredTest::SetUp sees to.
std::vector<TSlot> AllSlots() {
  std::vector<TSlot> rows;
  const TSalesCoreSlots& c = SalesCoreSlots();
  ROW("core", c, DBUpdater);
  ROW("core", c, MandantVerbunden);
  ROW("core", c, StandardLayout);
  ROW("core", c, TapiLine);
  ROW("core", c, DMImportqvo);
  ROW("core", c, ShowOptionen);
  ROW("core", c, ShowNotizen);
  ROW("core", c, EditEigeneAdresse);
  ROW("core", c, NeuerVorgang);
  ROW("core", c, VorgangOeffnen);
  ROW("core", c, ShowNewsletterAnmeldung);
  ROW("core", c, GetTapiManager);
  ROW("core", c, ShowIncomingCall);
  ROW("core", c, CloseIncomingCall);
  const TSalesCoreUiSlots& cu = SalesCoreUiSlots();
  ROW("core.ui", cu, ErstanmeldungWizzard);
  ROW("core.ui", cu, RunErstanmeldungWizzard);
  ROW("core.ui", cu, OpenPlanungsVorgang);
  // A view that is missing from the map and one registered with an empty factory both count as not
  // filled. The row is named after the action, for instance "core.ui.Views.A_Adresse".
  for (const auto& v : kViews) {
    auto it = cu.Views.find(v);
    rows.push_back({"core.ui.Views." + v, it != cu.Views.end() && bool(it->second)});
  }
  // The loop above only sees names from kViews. A view registered under any other name would get
  // no row, so it is reported here directly.
  for (const auto& [name, view] : cu.Views)
    if (std::find(kViews.begin(), kViews.end(), name) == kViews.end())
      ADD_FAILURE() << "a view without a navigation action in the table: " << name;

  const TSalesMasterdataSlots& m = SalesMasterdataSlots();
  ROW("masterdata", m, AdressImport);
  ROW("masterdata", m, AdressExport);
  ROW("masterdata", m, AdressEditor);
  ROW("masterdata", m, AdrOptionen);
  ROW("masterdata", m, AdrExpertFilter);
  ROW("masterdata", m, AdrDruck);
  ROW("masterdata", m, SerienbriefListe);
  ROW("masterdata", m, VorgaengeZurAdresse);
  ROW("masterdata", m, KontaktDialog);
  ROW("masterdata", m, Artikel.Editor);
  ROW("masterdata", m, Artikel.Auswahl);
  ROW("masterdata", m, Artikel.Loeschen);
  ROW("masterdata", m, Artikel.AdressAuswahl);
  ROW("masterdata", m, Artikel.Optionen);
  ROW("masterdata", m, Artikel.Drucken);
  ROW("masterdata", m, Artikel.Suchen);
  ROW("masterdata", m, Artikel.Exportieren);
  ROW("masterdata", m, Artikel.Importieren);
  ROW("masterdata", m, ArtikelLagermengen);
  ROW("masterdata", m, ReJournal);
  ROW("masterdata", m, BLAusgabe);

  const TSalesMasterdataUiSlots& mu = SalesMasterdataUiSlots();
  ROW("masterdata.ui", mu, AdrEditor.AehnlicheAdressen);
  ROW("masterdata.ui", mu, AdrEditor.TelefonAktiv);
  ROW("masterdata.ui", mu, AdrEditor.Waehlen);
  ROW("masterdata.ui", mu, AdrEditor.ShowOptionen);
  ROW("masterdata.ui", mu, AdrEditor.ShowError);
  ROW("masterdata.ui", mu, AdrEditor.RunDialog);
  ROW("masterdata.ui", mu, ArtikelEdit.UnterartikelListe);
  ROW("masterdata.ui", mu, ArtikelEdit.ShowOptionen);
  ROW("masterdata.ui", mu, ArtikelEdit.ShowError);
  ROW("masterdata.ui", mu, ArtikelEdit.AskYesNo);
  ROW("masterdata.ui", mu, ArtikelEdit.InputBox);
  ROW("masterdata.ui", mu, ArtikelEdit.RunDialog);
  ROW("masterdata.ui", mu, Bestellwesen.ShowOEXExportMail);
  ROW("masterdata.ui", mu, Bestellwesen.ShowHerstABVorgang);
  ROW("masterdata.ui", mu, Bestellwesen.ShowVorgangsliste);
  ROW("masterdata.ui", mu, Bestellwesen.RichTextToPlain);
  ROW("masterdata.ui", mu, Bestellwesen.TextToRichText);
  ROW("masterdata.ui", mu, Bestellwesen.TextbausteinWaehlen);

  const TSalesOrdersSlots& o = SalesOrdersSlots();
  ROW("orders", o, KalkulationDialog);
  ROW("orders", o, LieferantAuswahl);
  ROW("orders", o, AdresseBearbeiten);
  ROW("orders", o, PlanungsdateiSchreiben);
  ROW("orders", o, PlanungsdateiLesen);

  const TSalesOrdersUiSlots& ou = SalesOrdersUiSlots();
  ROW("orders.ui", ou, NotizenDruck);
  ROW("orders.ui", ou, PlanungsFrame);
  ROW("orders.ui", ou, BestellungDrucken);
  ROW("orders.ui", ou, Auswertungsliste);
  ROW("orders.ui", ou, ProjektReJournal);
  ROW("orders.ui", ou, ProjekteDrucken);

  const TSharedSlots& p = SharedSlots();
  ROW("planung", p, DMqvo);
  ROW("planung", p, BlockViewer);
  ROW("planung", p, Export);
  ROW("planung", p, Report);
  ROW("planung", p, ImportPlanungsZeilen);
  ROW("planung", p, ShowOEXExport);
  ROW("planung", p, GetDMqvo);
  ROW("planung", p, DMqvoDatabaseBinder);
  ROW("planung", p, ShowPlanung);
  ROW("planung", p, CopyPlanungGrafiken);
  ROW("planung", p, qvoPlanung);
  ROW("planung", p, SettingMessage);

  const registry::TPlatformRegistrySlots& g = registry::PlatformRegistrySlots();
  ROW("registry", g, ProblemHandler);
  // (Translator is the settings object's start-up's, InitUnitConfig, not the wiring's)
  ROW("db", db::PlatformDbSlots(), DuplicateKeyMessages);
  ROW("db-qt", db::PlatformDbQtSlots(), GridTranslator);
  ROW("sales-bridge.ui", PlannerSalesBridgeUiSlots(), DMqvo);

  const TSalesExchangeSlots& x = SalesExchangeSlots();
  ROW("exchange", x, VorgangExportieren);
  ROW("exchange", x, VorgangImportieren);

  const TSalesReportsUiSlots& r = SalesReportsUiSlots();
  ROW("reports.ui", r, DruckeVorgang);
  ROW("reports.ui", r, AdressAuswahl);

  const configurator::TConfiguratorControlSlots& k = configurator::ConfiguratorControlSlots();
  ROW("configurator", k, ErrorMessage);
  ROW("configurator", k, ConnectionDialog);
  ROW("configurator", k, LocalServer);
  ROW("configurator", k, UserMessage);

  const configurator::artivonx::TConfiguratorArtivonXSlots& t = configurator::artivonx::ConfiguratorArtivonXSlots();
  ROW("artivonx", t, LoginToken);
  ROW("artivonx", t, AskYesNo);

  // The planner's slots are appended by their own function and then go through the same test as
  // the rows above, so a null one among them also needs an entry in kNullOnPurpose.
  AddPlannerSlotRows(rows);
  return rows;
}

#undef ROW

// ---- what stays null on purpose ------------------------------------------------

// The windows that hold the actions of the null slots.
enum class TWindow { None, Main, AddressList, IncomingCall, ArticleList, ArticleHead, Purchasing, Notes, Conditions };

// Slot must match the name that ROW builds letter for letter. Action has two uses: with a window
// it is the object name to look up, with None it is only an explanation and is never searched for.
struct TNullSlot {
  const char* Slot;
  TWindow Window;
  const char* Action;  // object name of the action or button; for None: why none is needed
};

// For "orders.ui.NotizenDruck" the test opens the Notes window and expects A_Ausgabe to be
// disabled. Once the wiring fills a slot named here, its row has to go, because a filled slot that
// is still listed fails.
const std::vector<TNullSlot> kNullOnPurpose = {
    // built-in defaults that stand in until a part brings its own
    {"core.DBUpdater", TWindow::None, "the built-in schema updater"},
    {"masterdata.ui.AdrEditor.ShowError", TWindow::None, "message boxes"},
    {"masterdata.ui.AdrEditor.RunDialog", TWindow::None, "exec()"},
    {"masterdata.ui.ArtikelEdit.UnterartikelListe", TWindow::None, "the article list frame"},
    {"masterdata.ui.ArtikelEdit.ShowError", TWindow::None, "message boxes"},
    {"masterdata.ui.ArtikelEdit.AskYesNo", TWindow::None, "message boxes"},
    {"masterdata.ui.ArtikelEdit.InputBox", TWindow::None, "an input dialog"},
    {"masterdata.ui.ArtikelEdit.RunDialog", TWindow::None, "exec()"},
    // the windows of parts not built yet
    {"orders.ui.NotizenDruck", TWindow::Notes, "A_Ausgabe"},
    // the configurator control is not part of the program yet
    {"configurator.LocalServer", TWindow::None, "the catalogue server library is opened"},
    {"configurator.UserMessage", TWindow::None, "no configurator window shows relation messages yet"},
    {"artivonx.LoginToken", TWindow::None, "no login for the internet source yet"},
    {"artivonx.AskYesNo", TWindow::None, "no configurator window yet"},
};

// Adds to the wired fixture a store of windows that are built on demand, so a case only creates
// those its null slots ask for.
class WiringTest : public WiredTest {
 protected:
  // The windows must go first: they were built on *dm_ and on the filled slots, and the base class
  // empties the slots and then takes down the database fixture.
  void TearDown() override {
    windows_.clear();
    WiredTest::TearDown();
  }

  // The window of a kind, made once per case the way the program shows it.
  QWidget* Window(TWindow kind) {
    // operator[] creates an empty entry on the first request, and the reference stays valid in a
    // std::map, so each assignment to w below stores the window in windows_. A second slot of the
    // same window gets the existing one back.
    auto& w = windows_[kind];
    if (w) return w.get();
    switch (kind) {
      case TWindow::Main:
        w = std::make_unique<TForm1Sales>([] { return std::unique_ptr<ISalesStartUp>(); });
        break;
      case TWindow::AddressList: {
        // Built under its concrete type because the set-up calls are not QWidget's, and handed to
        // the map only when it is ready. The calls are the same as in WindowActionsTest, so both
        // tests judge the actions in the same state.
        auto f = std::make_unique<TFrameAdressListe>(*dm_);
        f->SetListModus(true, true, true);
        f->Refresh();
        w = std::move(f);
        break;
      }
      case TWindow::IncomingCall:
        w = std::make_unique<TFormIncomingCall>(*dm_);
        break;
      case TWindow::ArticleList: {
        auto f = std::make_unique<TFrameArtikelliste>(*dm_);
        f->Init("", nullptr, true, false);
        w = std::move(f);
        break;
      }
      case TWindow::ArticleHead: {
        auto f = std::make_unique<TFormArtikelEdit>(*dm_);
        // "bom" is the article from WiredTest::SetUp. The whole editor form is kept, not just its
        // head; findChild reaches the head's actions through it.
        f->Init("bom", "", "", nullptr, nullptr, false, false);
        f->show();
        QApplication::processEvents();
        w = std::move(f);
        break;
      }
      case TWindow::Purchasing: {
        auto f = std::make_unique<TFrameWarenkorb>(*dm_);
        f->SetProjekt({});
        w = std::move(f);
        break;
      }
      case TWindow::Notes: {
        // The only frame here set up without a record: both strings are empty and the pointer is
        // null.
        auto f = std::make_unique<TFrameNotizen>(*dm_);
        f->Init("", "", nullptr);
        w = std::move(f);
        break;
      }
      case TWindow::Conditions:
        w = std::make_unique<TFrameProjVorgangKondition>();
        break;
      // No window belongs to this kind. The test skips such rows before it gets here, so it never
      // uses the null pointer.
      case TWindow::None:
        return nullptr;
    }
    return w.get();
  }

  // Owns the windows of the current case; TearDown empties it while the data module still exists.
  std::map<TWindow, std::unique_ptr<QWidget>> windows_;
};

}  // namespace

TEST_F(WiringTest, EveryNullSlotIsListedWithItsDisabledAction) {
  // Points into kNullOnPurpose, which is constant and outlives the test. If a slot were listed
  // twice, the later row would be the one used.
  std::map<std::string, const TNullSlot*> listed;
  for (const auto& n : kNullOnPurpose) listed[n.Slot] = &n;
  std::set<std::string> seen;
  for (const TSlot& s : AllSlots()) {
    // Adds the slot's name to every failure in this pass of the loop, since the messages for a
    // wrongly filled or unlisted slot don't contain it.
    SCOPED_TRACE(s.Name);
    seen.insert(s.Name);
    auto row = listed.find(s.Name);
    // A filled slot is finished here either way. Its action isn't checked for being enabled, as
    // that may depend on more than the slot; WindowActionsTest demands it for chosen actions.
    if (s.Filled) {
      EXPECT_TRUE(row == listed.end()) << "filled by the wiring, but listed as null on purpose";
      continue;
    }
    if (row == listed.end()) {
      ADD_FAILURE() << "left null by the wiring, but not listed with the action it disables";
      continue;
    }
    const TNullSlot& n = *row->second;
    // Rows without a window are done once the slot is known to be null and listed. For the others
    // the object is looked up as an action first, then as a push button; finding neither is a
    // failure too, so a renamed action can't slip through.
    if (n.Window == TWindow::None) continue;
    QWidget* window = Window(n.Window);
    const QString name = QString::fromLatin1(n.Action);
    if (auto* a = window->findChild<QAction*>(name))
      EXPECT_FALSE(a->isEnabled()) << n.Action << " is enabled while its slot is null";
    else if (auto* b = window->findChild<QPushButton*>(name))
      EXPECT_FALSE(b->isEnabled()) << n.Action << " is enabled while its slot is null";
    else
      ADD_FAILURE() << "no action " << n.Action << " in its window";
  }
  // Catches rows that match no slot at all, for example after a member was renamed. The loop above
  // starts from the slots and would never come across such a row.
  for (const auto& n : kNullOnPurpose) EXPECT_TRUE(seen.count(n.Slot)) << "no such slot: " << n.Slot;
}
