// Every action of the sales windows, after the program's own registration:
// an enabled action must do something, so none may be enabled while the
// slot it calls is empty. Each table names the actions that call another
// part's window and how that slot is seen; the walk takes every action of
// the window and checks it against its row.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <map>

#include "MasterdataTestSupport.h"
#include "Unit1Sales.h"
#include "UnitAdressEdit.h"
#include "UnitAdressSuche.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelliste.h"
#include "UnitDMAdr.h"
#include "UnitDMArtikel.h"
#include "UnitDMBL.h"
#include "UnitFrameAdressliste.h"
#include "UnitFrameArtikelliste.h"
#include "UnitSalesShellHooks.h"
#include "UnitVorgangListe.h"
#include "UnitWarenkorb.h"
#include "WiredTest.h"
#include "SharedSlots.h"
#include "SalesCoreUiSlots.h"
#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

using TSlots = std::map<QString, std::function<bool()>>;

// Walks every named action and push button below the widget; returns the
// names seen, so a table row whose action was renamed is noticed.
QStringList Walk(QWidget* window, const TSlots& table, const char* name) {
  // The rule runs one way: an enabled object whose row reports an empty slot fails, while a
  // disabled one passes whatever its slot holds. Objects without a row are collected but never
  // fail, so a new action that calls another window needs a row of its own to be covered.
  QStringList seen;
  auto check = [&](const QString& object, bool enabled) {
    if (object.isEmpty()) return;
    seen << object;
    auto row = table.find(object);
    if (enabled && row != table.end() && !row->second())
      ADD_FAILURE() << name << ": " << object.toStdString() << " is enabled while its slot is empty";
  };
  // findChildren searches the whole subtree, so frames nested in the window are walked too, and a
  // name that occurs in two of them is held against the same row twice. A push button inside a
  // disabled parent reports itself as disabled and passes.
  for (QAction* a : window->findChildren<QAction*>()) check(a->objectName(), a->isEnabled());
  for (QPushButton* b : window->findChildren<QPushButton*>()) check(b->objectName(), b->isEnabled());
  // The other direction: a row whose name was not met would otherwise check nothing and pass
  // silently.
  for (auto it = table.begin(); it != table.end(); ++it)
    EXPECT_TRUE(seen.contains(it->first)) << name << ": no action " << it->first.toStdString();
  return seen;
}

// Looks for an action first and for a push button second, the first match in the subtree counting.
// An unknown name records its own failure and returns false, so a misspelt name is told apart from
// a disabled action.
bool Enabled(QWidget* window, const char* object) {
  if (auto* a = window->findChild<QAction*>(QString::fromLatin1(object))) return a->isEnabled();
  if (auto* b = window->findChild<QPushButton*>(QString::fromLatin1(object))) return b->isEnabled();
  ADD_FAILURE() << "no action " << object;
  return false;
}

class WindowActionsTest : public WiredTest {};

// the article list frame, in its window and on the editor's children page
const TSlots& ArtikellisteSlots() {
  // Built once and shared by the tests, although the slots are emptied and filled again around
  // each case. That works because every lambda asks SalesMasterdataSlots() when it is called;
  // storing the bool itself would freeze the state of the first case.
  static const TSlots s = {
      {"A_New", [] { return bool(SalesMasterdataSlots().Artikel.Editor); }},
      {"A_Edit", [] { return bool(SalesMasterdataSlots().Artikel.Editor); }},
      {"A_NewList", [] { return bool(SalesMasterdataSlots().Artikel.Editor); }},
      {"A_Delete", [] { return bool(SalesMasterdataSlots().Artikel.Loeschen); }},
      {"A_AddArticle", [] { return bool(SalesMasterdataSlots().Artikel.Auswahl); }},
      {"A_Print", [] { return bool(SalesMasterdataSlots().Artikel.Drucken); }},
      {"A_Import", [] { return bool(SalesMasterdataSlots().Artikel.Importieren); }},
      {"A_Export", [] { return bool(SalesMasterdataSlots().Artikel.Exportieren); }},
      {"A_ListeLagermengen", [] { return bool(SalesMasterdataSlots().ArtikelLagermengen); }},
      {"SpeedButton1", [] { return bool(SalesMasterdataSlots().Artikel.Suchen); }},
  };
  return s;
}

}  // namespace

TEST_F(WindowActionsTest, MainWindow) {
  TForm1Sales window([] { return std::unique_ptr<ISalesStartUp>(); });
  // The outer lambda makes one check per view name, and the inner one keeps the bare pointer, so
  // pass string literals only. Only the presence of the key in Views is asked here; WiringTest
  // also checks that the factory behind it can be called.
  const auto view = [](const char* name) { return [name] { return SalesCoreUiSlots().Views.count(name) > 0; }; };
  const TSlots table = {
      {"A_Adresse", view("A_Adresse")},         {"A_Artikel", view("A_Artikel")},
      {"A_Textbausteine", view("A_Textbausteine")}, {"A_Projekte", view("A_Projekte")},
      {"A_ArchivProjekte", view("A_ArchivProjekte")}, {"A_Vorgaenge", view("A_Vorgaenge")},
      {"A_VorgaengeGlobal", view("A_VorgaengeGlobal")}, {"A_ArchivVorgaenge", view("A_ArchivVorgaenge")},
      {"A_Bestellwesen", view("A_Bestellwesen")}, {"A_StornoJournal", view("A_StornoJournal")},
      {"A_ReJournal", view("A_ReJournal")},     {"A_Auswertung", view("A_Auswertung")},
      {"A_Voreinstellungen", [] { return bool(SalesCoreSlots().ShowOptionen); }},
      {"A_Notizen", [] { return bool(SalesCoreSlots().ShowNotizen); }},
      {"A_VorgangNeu", [] { return bool(SalesCoreSlots().NeuerVorgang); }},
      {"A_VorgangOeffnen", [] { return bool(SalesCoreSlots().VorgangOeffnen); }},
      {"A_Raumplanung", [] { return bool(SharedSlots().ShowPlanung); }},
      {"A_EditEigeneAdresse", [] { return bool(SalesCoreSlots().EditEigeneAdresse); }},
  };
  // Walk is also content with a disabled action, so a view that was never registered could pass
  // it. The loop after it therefore demands that the listed actions really are enabled.
  Walk(&window, table, "main window");
  // what the program registers is reachable
  for (const char* a : {"A_Adresse", "A_Artikel", "A_Bestellwesen", "A_Textbausteine", "A_Projekte", "A_ArchivProjekte",
                        "A_ReJournal", "A_StornoJournal"})
    EXPECT_TRUE(Enabled(&window, a)) << a;
}

TEST_F(WindowActionsTest, TheCallerDisplayOpensTheCallersDocuments) {
  DMMain = dm_.get();  // the document list reads the program's module
  // The destructor clears DMMain even when an ASSERT leaves the test early, so the global never
  // points to a module the fixture has already freed. It is declared before the window on purpose:
  // locals are destroyed in reverse order, so the window goes first and still finds DMMain set.
  struct TReset {
    ~TReset() { DMMain = nullptr; }
  } reset;
  TForm1Sales window([] { return std::unique_ptr<ISalesStartUp>(); });
  window.show();
  QApplication::processEvents();
  // ASSERT rather than EXPECT, since the slot is called just below and calling an empty
  // std::function throws.
  ASSERT_TRUE(SalesMasterdataSlots().VorgaengeZurAdresse);
  ASSERT_TRUE(Enabled(&window, "A_Vorgaenge"));
  SalesMasterdataSlots().VorgaengeZurAdresse("K-1");
  QApplication::processEvents();
  // subWindowList() returns the windows in order of creation by default, so the last match kept
  // here is the newest document list. Windows of other types give null in the cast and are
  // skipped.
  TFormVorgangsliste* list = nullptr;
  for (QMdiSubWindow* sub : window.MDIArea->subWindowList())
    if (auto* l = qobject_cast<TFormVorgangsliste*>(sub->widget())) list = l;
  ASSERT_NE(list, nullptr) << window.MDIArea->subWindowList().size() << " windows";
  // the list filters on the caller's customer
  EXPECT_EQ(list->FrameVorgangsliste1->FrameAdressSuche1->wwDBLookupCombo1->currentText().toStdString(), "K-1");
}

TEST_F(WindowActionsTest, AddressList) {
  TFrameAdressListe frame(*dm_);
  frame.SetListModus(true, true, true);
  frame.Refresh();
  const TSlots table = {
      {"A_New", [] { return bool(SalesMasterdataSlots().AdressEditor); }},
      {"A_Edit", [] { return bool(SalesMasterdataSlots().AdressEditor); }},
      {"A_Print", [] { return bool(SalesMasterdataSlots().AdrDruck); }},
      {"A_Import", [] { return bool(SalesMasterdataSlots().AdressImport); }},
      {"A_Export", [] { return bool(SalesMasterdataSlots().AdressExport); }},
      {"A_Serienbriefliste", [] { return bool(SalesMasterdataSlots().SerienbriefListe); }},
      {"ButtonExp", [] { return bool(SalesMasterdataSlots().AdrExpertFilter); }},
  };
  Walk(&frame, table, "address list");
  // A disabled action satisfies the walk, so the actions whose slots the wiring must fill are
  // demanded as enabled separately.
  EXPECT_TRUE(Enabled(&frame, "A_New"));
  EXPECT_TRUE(Enabled(&frame, "A_Print"));
}

TEST_F(WindowActionsTest, ArticleList) {
  TFrameArtikelliste frame(*dm_);
  frame.Init("", nullptr, true, false);
  Walk(&frame, ArtikellisteSlots(), "article list");
  EXPECT_TRUE(Enabled(&frame, "A_New"));
  EXPECT_TRUE(Enabled(&frame, "A_Delete"));
}

TEST_F(WindowActionsTest, ArticleEditor) {
  TFormArtikelEdit form(*dm_);
  // "bom" is the bill of materials WiredTest::SetUp inserts. The form is shown and the pending
  // events are handled before any state is read, so the actions are judged as a user would meet
  // them.
  form.Init("bom", "", "", nullptr, nullptr, false, false);
  form.show();
  QApplication::processEvents();
  TFrameArtikelEdit& f = *form.FrameArtikelEdit1;
  const TSlots kopf = {
      {"A_Info_Text", [] { return bool(SalesMasterdataUiSlots().ArtikelEdit.ShowOptionen); }},
      {"A_OpenWarengruppen", [] { return bool(SalesMasterdataSlots().Artikel.Optionen); }},
      {"ButtonWarengruppe", [] { return bool(SalesMasterdataSlots().Artikel.Optionen); }},
      {"ButtonInfoText", [] { return bool(SalesMasterdataUiSlots().ArtikelEdit.ShowOptionen); }},
      {"A_GL", [] { return bool(SharedSlots().BlockViewer); }},
      {"A_Add_Artivon_Article", [] { return ArtikelPlanungVorhanden(); }},
  };
  // Each frame is walked alone with its own table, because Walk fails for a row whose name is not
  // found below the widget it is given. One table for the whole form would also mix equal names
  // from different frames.
  Walk(f.FrameArtikelkopf1, kopf, "article editor, head");
  const TSlots lieferanten = {{"A_Add", [] { return bool(SalesMasterdataSlots().Artikel.AdressAuswahl); }}};
  Walk(f.FrameArtAdr1, lieferanten, "article editor, suppliers");
  // The children page has no fixed member to reach its list by, so the frame is looked up by type.
  // It takes the same table as the stand-alone article list, as both show the same frame.
  auto* kinder = f.TabUnterartikel->findChild<TFrameArtikelliste*>();
  ASSERT_NE(kinder, nullptr);
  Walk(kinder, ArtikellisteSlots(), "article editor, children");
  // the program fills these: the supplier choice and the article groups' page
  EXPECT_TRUE(Enabled(f.FrameArtAdr1, "A_Add"));
  EXPECT_TRUE(Enabled(f.FrameArtikelkopf1, "A_OpenWarengruppen"));
  EXPECT_TRUE(Enabled(f.FrameArtikelkopf1, "ButtonWarengruppe"));
  EXPECT_TRUE(Enabled(kinder, "A_AddArticle"));
  form.BitBtn2->click();
}

TEST_F(WindowActionsTest, PurchasingWindows) {
  TFrameWarenkorb frame(*dm_);
  frame.SetProjekt({});
  const TSlots table = {
      {"BitBtnOEX", [] { return bool(SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail); }},
      {"ButtonHerstAB", [] { return bool(SalesMasterdataUiSlots().Bestellwesen.ShowHerstABVorgang); }},
  };
  Walk(&frame, table, "purchasing");
  // This button has no row in the table, so the walk alone would not notice it being disabled.
  EXPECT_TRUE(Enabled(&frame, "BitBtnBestellen")) << "the ordering wizard is reached from here";
}

// "Lieferant hinzufügen" of the article editor opens the supplier choice the
// program registers; the chosen supplier becomes the article's first one.
TEST_F(WindowActionsTest, SupplierChoiceAddsTheChosenSupplier) {
  // A second article beside "bom", of type 1 instead of 2. It must be in the database before Init
  // opens it by its ID.
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, LAGERFAEHIG, GESPERRT, "
                 "SONDERANFERTIGUNG, KALK_ART, BERECHNUNGSART, WAEHRUNGSKUERZEL) values ('art1', 'A-1', 'STUHL', "
                 "'Stuhl', 1, 'J', 'N', 'N', 'L', 'M', 'EUR')"});
  // Both questions are answered here without a window: no to every yes/no question, "100,00" to
  // every input. With these slots empty the editor falls back to message boxes and an input
  // dialog, which would wait for a user. UnwireMerkant drops the replacements after the case.
  SalesMasterdataUiSlots().ArtikelEdit.AskYesNo = [](QWidget*, const std::string&) { return false; };
  SalesMasterdataUiSlots().ArtikelEdit.InputBox = [](QWidget*, const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>("100,00");
  };
  TFormArtikelEdit form(*dm_);
  form.Init("art1", "", "", nullptr, nullptr, false, false);
  form.show();
  QApplication::processEvents();
  TFrameArtAdr& adr = *form.FrameArtikelEdit1->FrameArtAdr1;
  QStringList offered;
  // The timer has to be set before the trigger: the modal dialog runs its own event loop inside
  // trigger(), and only there can this lambda operate it. It captures offered by reference, which
  // is still alive as the test function waits in trigger(). If no dialog is open, offered stays
  // empty and the comparison below fails.
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    if (!dlg || dlg->objectName() != QStringLiteral("FormLieferantAuswahl")) return;
    auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("ComboLieferant"));
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    // The entry is chosen by its item data, the supplier's ID "lief", and not by the visible text
    // "L-1 LIEF". accept() then ends the modal loop and lets trigger() return.
    combo->setCurrentIndex(combo->findData(QStringLiteral("lief")));
    static_cast<QDialog*>(dlg)->accept();
  });
  adr.A_Add->trigger();
  EXPECT_EQ(offered, QStringList{QStringLiteral("L-1 LIEF")}) << "suppliers only";
  QAbstractItemModel* model = adr.wwDBGrid1->model();
  // Stops here on any other row count, since the cells read next belong to row 0. Column 1 shows
  // the supplier's number, and column 0 carries the default mark as a check state, not as text.
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("L-1"));
  EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "the first is the default";
  form.BitBtn2->click();
}
