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
#include "SalesReportsSlots.h"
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
#include "PlannerSlotRows.h"
#include "WiredTest.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// ---- every slot, by folder and name --------------------------------------------

using TSlot = TSlotRow;

constexpr std::size_t kFn = sizeof(std::function<void()>);
// A member added to a slots struct without a row below changes its size.
static_assert(sizeof(TSalesCoreSlots) == 17 * kFn + sizeof(std::map<std::string, TSalesViewFactory>),
              "a slot of TSalesCoreSlots is missing from AllSlots()");
static_assert(sizeof(TSalesMasterdataSlots) == 39 * kFn, "a slot of TSalesMasterdataSlots is missing from AllSlots()");
static_assert(sizeof(TSalesOrdersSlots) == 10 * kFn, "a slot of TSalesOrdersSlots is missing from AllSlots()");
static_assert(sizeof(TSharedSlots) == 11 * kFn, "a slot of TSharedSlots is missing from AllSlots()");
static_assert(sizeof(TSalesReportsSlots) == 2 * kFn, "a slot of TSalesReportsSlots is missing from AllSlots()");
static_assert(sizeof(TSalesExchangeSlots) == 2 * kFn, "a slot of TSalesExchangeSlots is missing from AllSlots()");
static_assert(sizeof(configurator::TConfiguratorControlSlots) == 4 * kFn,
              "a slot of TConfiguratorControlSlots is missing from AllSlots()");
static_assert(sizeof(configurator::artivonx::TConfiguratorArtivonXSlots) == 2 * kFn,
              "a slot of TConfiguratorArtivonXSlots is missing from AllSlots()");

// The views the main window's navigation actions open, by action name.
const std::vector<std::string> kViews = {
    "A_Adresse",         "A_Artikel",         "A_Textbausteine", "A_Projekte",      "A_ArchivProjekte", "A_Vorgaenge",
    "A_VorgaengeGlobal", "A_ArchivVorgaenge", "A_Bestellwesen",  "A_StornoJournal", "A_ReJournal",      "A_Auswertung",
    "A_IBBackup"};

#define ROW(folder, s, member) rows.push_back({folder "." #member, bool(s.member)})

std::vector<TSlot> AllSlots() {
  std::vector<TSlot> rows;
  const TSalesCoreSlots& c = SalesCoreSlots();
  ROW("core", c, DBUpdater);
  ROW("core", c, MandantVerbunden);
  ROW("core", c, StandardLayout);
  ROW("core", c, TapiLine);
  ROW("core", c, DMImportqvo);
  ROW("core", c, ErstanmeldungWizzard);
  ROW("core", c, ShowOptionen);
  ROW("core", c, ShowNotizen);
  ROW("core", c, EditEigeneAdresse);
  ROW("core", c, NeuerVorgang);
  ROW("core", c, VorgangOeffnen);
  ROW("core", c, ShowNewsletterAnmeldung);
  ROW("core", c, RunErstanmeldungWizzard);
  ROW("core", c, OpenPlanungsVorgang);
  ROW("core", c, GetTapiManager);
  ROW("core", c, ShowIncomingCall);
  ROW("core", c, CloseIncomingCall);
  for (const auto& v : kViews) {
    auto it = c.Views.find(v);
    rows.push_back({"core.Views." + v, it != c.Views.end() && bool(it->second)});
  }
  for (const auto& [name, view] : c.Views)
    if (std::find(kViews.begin(), kViews.end(), name) == kViews.end())
      ADD_FAILURE() << "a view without a navigation action in the table: " << name;

  const TSalesMasterdataSlots& m = SalesMasterdataSlots();
  ROW("masterdata", m, AdressImport);
  ROW("masterdata", m, AdressExport);
  ROW("masterdata", m, AdressEditor);
  ROW("masterdata", m, AdrEditor.AehnlicheAdressen);
  ROW("masterdata", m, AdrEditor.TelefonAktiv);
  ROW("masterdata", m, AdrEditor.Waehlen);
  ROW("masterdata", m, AdrEditor.ShowOptionen);
  ROW("masterdata", m, AdrEditor.ShowError);
  ROW("masterdata", m, AdrEditor.RunDialog);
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
  ROW("masterdata", m, ArtikelEdit.UnterartikelListe);
  ROW("masterdata", m, ArtikelEdit.ShowOptionen);
  ROW("masterdata", m, ArtikelEdit.ShowError);
  ROW("masterdata", m, ArtikelEdit.AskYesNo);
  ROW("masterdata", m, ArtikelEdit.InputBox);
  ROW("masterdata", m, ArtikelEdit.RunDialog);
  ROW("masterdata", m, Bestellwesen.ShowOEXExportMail);
  ROW("masterdata", m, Bestellwesen.ShowHerstABVorgang);
  ROW("masterdata", m, Bestellwesen.ShowVorgangsliste);
  ROW("masterdata", m, Bestellwesen.RichTextToPlain);
  ROW("masterdata", m, Bestellwesen.TextToRichText);
  ROW("masterdata", m, Bestellwesen.TextbausteinWaehlen);
  ROW("masterdata", m, ArtikelLagermengen);
  ROW("masterdata", m, ReJournal);
  ROW("masterdata", m, BLAusgabe);

  const TSalesOrdersSlots& o = SalesOrdersSlots();
  ROW("orders", o, KalkulationDialog);
  ROW("orders", o, NotizenDruck);
  ROW("orders", o, LieferantAuswahl);
  ROW("orders", o, AdresseBearbeiten);
  ROW("orders", o, PlanungsFrame);
  ROW("orders", o, BestellungDrucken);
  ROW("orders", o, ProjektReJournal);
  ROW("orders", o, ProjekteDrucken);
  ROW("orders", o, PlanungsdateiSchreiben);
  ROW("orders", o, PlanungsdateiLesen);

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

  const TSalesExchangeSlots& x = SalesExchangeSlots();
  ROW("exchange", x, VorgangExportieren);
  ROW("exchange", x, VorgangImportieren);

  const TSalesReportsSlots& r = SalesReportsSlots();
  ROW("reports", r, DruckeVorgang);
  ROW("reports", r, AdressAuswahl);

  const configurator::TConfiguratorControlSlots& k = configurator::ConfiguratorControlSlots();
  ROW("configurator", k, ErrorMessage);
  ROW("configurator", k, ConnectionDialog);
  ROW("configurator", k, LocalServer);
  ROW("configurator", k, UserMessage);

  const configurator::artivonx::TConfiguratorArtivonXSlots& t = configurator::artivonx::ConfiguratorArtivonXSlots();
  ROW("artivonx", t, LoginToken);
  ROW("artivonx", t, AskYesNo);

  AddPlannerSlotRows(rows);
  return rows;
}

#undef ROW

// ---- what stays null on purpose ------------------------------------------------

// The windows that hold the actions of the null slots.
enum class TWindow { None, Main, AddressList, IncomingCall, ArticleList, ArticleHead, Purchasing, Notes, Conditions };

struct TNullSlot {
  const char* Slot;
  TWindow Window;
  const char* Action;  // object name of the action or button; for None: why none is needed
};

const std::vector<TNullSlot> kNullOnPurpose = {
    // built-in defaults that stand in until a part brings its own
    {"core.DBUpdater", TWindow::None, "the built-in schema updater"},
    {"core.TapiLine", TWindow::None, "no telephony back end: the line has no devices and refuses to open"},
    {"masterdata.AdrEditor.ShowError", TWindow::None, "message boxes"},
    {"masterdata.AdrEditor.RunDialog", TWindow::None, "exec()"},
    {"masterdata.ArtikelEdit.UnterartikelListe", TWindow::None, "the article list frame"},
    {"masterdata.ArtikelEdit.ShowError", TWindow::None, "message boxes"},
    {"masterdata.ArtikelEdit.AskYesNo", TWindow::None, "message boxes"},
    {"masterdata.ArtikelEdit.InputBox", TWindow::None, "an input dialog"},
    {"masterdata.ArtikelEdit.RunDialog", TWindow::None, "exec()"},
    // the windows of parts not built yet
    {"masterdata.AdrExpertFilter", TWindow::AddressList, "ButtonExp"},
    {"masterdata.VorgaengeZurAdresse", TWindow::IncomingCall, "Button2"},
    {"masterdata.Artikel.Suchen", TWindow::ArticleList, "SpeedButton1"},
    {"masterdata.Bestellwesen.ShowVorgangsliste", TWindow::Purchasing, "VorgangAnzeigen"},
    {"orders.NotizenDruck", TWindow::Notes, "A_Ausgabe"},
    // the configurator control is not part of the program yet
    {"configurator.LocalServer", TWindow::None, "the catalogue server library is opened"},
    {"configurator.UserMessage", TWindow::None, "no configurator window shows relation messages yet"},
    {"artivonx.LoginToken", TWindow::None, "no login for the internet source yet"},
    {"artivonx.AskYesNo", TWindow::None, "no configurator window yet"},
};

class WiringTest : public WiredTest {
 protected:
  void TearDown() override {
    windows_.clear();
    WiredTest::TearDown();
  }

  // The window of a kind, made once per case the way the program shows it.
  QWidget* Window(TWindow kind) {
    auto& w = windows_[kind];
    if (w) return w.get();
    switch (kind) {
      case TWindow::Main:
        w = std::make_unique<TForm1Sales>([] { return std::unique_ptr<ISalesStartUp>(); });
        break;
      case TWindow::AddressList: {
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
        auto f = std::make_unique<TFrameNotizen>(*dm_);
        f->Init("", "", nullptr);
        w = std::move(f);
        break;
      }
      case TWindow::Conditions:
        w = std::make_unique<TFrameProjVorgangKondition>();
        break;
      case TWindow::None:
        return nullptr;
    }
    return w.get();
  }

  std::map<TWindow, std::unique_ptr<QWidget>> windows_;
};

}  // namespace

TEST_F(WiringTest, EveryNullSlotIsListedWithItsDisabledAction) {
  std::map<std::string, const TNullSlot*> listed;
  for (const auto& n : kNullOnPurpose) listed[n.Slot] = &n;
  std::set<std::string> seen;
  for (const TSlot& s : AllSlots()) {
    SCOPED_TRACE(s.Name);
    seen.insert(s.Name);
    auto row = listed.find(s.Name);
    if (s.Filled) {
      EXPECT_TRUE(row == listed.end()) << "filled by the wiring, but listed as null on purpose";
      continue;
    }
    if (row == listed.end()) {
      ADD_FAILURE() << "left null by the wiring, but not listed with the action it disables";
      continue;
    }
    const TNullSlot& n = *row->second;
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
  for (const auto& n : kNullOnPurpose) EXPECT_TRUE(seen.count(n.Slot)) << "no such slot: " << n.Slot;
}
