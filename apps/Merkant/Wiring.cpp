#include "Wiring.h"

#include <QApplication>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>

#include "ArtivonXSlots.h"
#include "ConfiguratorControlSlots.h"
#include "DlgDXFOptions.h"
#include "ExchangeWindows.h"
#include "FrmConnectionDefaults.h"
#include "GLSceneImports.h"
#include "GridTexts.h"
#include "PlannerMainWindow.h"
#include "PlanungSlots.h"
#include "UnitDMqvo.h"
#include "UnitFrameqvoPlanung.h"
#include "Registry.h"
#include "Translation.h"
#include "SalesCoreSlots.h"
#include "SalesMasterdataSlots.h"
#include "SalesOrdersSlots.h"
#include "SalesReportsSlots.h"
#include "TranslateWidgets.h"
#include "Unit1Sales.h"
#include "UnitAdressEdit.h"
#include "UnitAdressListe.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelliste.h"
#include "UnitBlockViewer.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitDMReport.h"
#include "UnitDialogHelpers.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitFormAdressDuplettenPruefung.h"
#include "UnitFormAuswertungEinfach.h"
#include "UnitFormImportExport.h"
#include "UnitFormOEXExport.h"
#include "UnitFormText.h"
#include "UnitDMImportqvo.h"
#include "UnitAdressauswahl.h"
#include "UnitChildFormAuswertung.h"
#include "UnitFrameReJournal.h"
#include "UnitFrameStornoJournal.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameNotizen.h"
#include "UnitKalkulation.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitOptionen.h"
#include "UnitProjekte.h"
#include "UnitReportBL.h"
#include "UnitReportVorgangBL.h"
#include "UnitReportLight.h"
#include "UnitReportListen.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangDialogs.h"
#include "UnitVorgangEdit.h"
#include "UnitVorgangListe.h"
#include "UnitVorgangOperationen.h"
#include "SalesExchangeSlots.h"
#include "UnitReportVorgang.h"
#include "UnitVorgangTypes.h"
#include "UnitSalesShellHooks.h"
#include "UnitVorgangWindows.h"
#include "UnitWarenkorb.h"
#include "templates/StandardReports.h"

namespace kelmoria {

namespace {

// A window of the shell's own actions; a failure is shown over the main window.
template <class F>
void Guarded(F&& work) {
  if (!DMMain) return;
  try {
    work();
  } catch (const std::exception& e) {
    ShowException(e, Form1Sales);
  }
}

}  // namespace

namespace {

// The document editor's print, through the document reports.
class TReportVorgangDruck : public IReportVorgang {
 public:
  bool Execute(const std::string& vorgangID, int, db::TTransaction* transaction, int) override {
    if (!DMMain) return false;
    return DruckeVorgang(QApplication::activeWindow(), *DMMain, TUID(vorgangID), transaction);
  }
  TDruckWahl WaehleDruck(bool bestellungMoeglich) override {
    TFormReportLight form(QApplication::activeWindow());
    form.BitBtn2->setEnabled(bestellungMoeglich);
    if (form.exec() != QDialog::Accepted) return TDruckWahl::Keine;
    if (form.FFaktura) return TDruckWahl::Faktura;
    return form.FBestellung ? TDruckWahl::Bestellung : TDruckWahl::Keine;
  }
};

}  // namespace

void WireMerkant() {
  // ---- the platform layers and the settings object
  // A damaged settings file must not go unnoticed. The store reports while
  // it holds its lock, so the box waits for the loop.
  registry::SetProblemHandler([](const std::string& message) {
    QString text = QString::fromStdString(message);
    QTimer::singleShot(
        0, [text] { QMessageBox::warning(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"), text); });
  });
  SetSettingMessageHandler([](const std::string& message) {
    QMessageBox::warning(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"),
                         QString::fromStdString(message));
  });
  db::SetGridTranslator([](const char* text) { return TranslateQ(QString::fromUtf8(text)); });

  // ---- sales core: the first run, the settings and the newsletter
  RegisterErstanmeldungWizzard();  // ErstanmeldungWizzard, RunErstanmeldungWizzard
  RegisterOptionen();              // ShowOptionen
  RegisterNewsletterAnmeldung();   // ShowNewsletterAnmeldung
  // a tenant made at the current version still lacks the maker's layouts;
  // the updater writes the same shipped layouts, found by their keys
  RegisterStandardReportInstall();  // MandantVerbunden
  CoreSlots().StandardLayout = [](const std::string& key) {
    for (const auto& r : reports::StandardReports())
      if (r.Key == key) return std::optional<std::string>(r.Layout);
    return std::optional<std::string>();
  };

  // ---- masterdata: the address module's options pages, printing and contacts
  RegisterAdrOptionen();    // AdrOptionen
  RegisterAdrDrucken();     // AdrDruck
  RegisterKontaktDialog();  // KontaktDialog
  // the address editor for the lists, the caller display and "Eigene Adresse";
  // a new master is first checked against similar addresses
  RegisterAdressEditor();  // AdressEditor
  MasterdataSlots().AdrEditor.AehnlicheAdressen = [](QWidget* parent, TDMMain& dm, const TAehnlicheAdresseAnfrage& a) {
    return AehnlicheAdressenPruefen(dm, a.AdrID, a.Name1, a.Name2, a.Name3, a.Strasse, a.PLZ, parent);
  };
  // the address list, telephony and the incoming-call window
  RegisterAdressliste();  // Views "A_Adresse", GetTapiManager, ShowIncomingCall, CloseIncomingCall
  // purchasing: basket, purchase orders, goods receipt
  RegisterWarenkorb();  // Views "A_Bestellwesen"
  // the article windows: the editor first (the list enables its actions by
  // it), then the list, selection and deletion wizard into the same set
  RegisterArtikelEditor();                          // Artikel.Editor, Artikel.Optionen, Artikel.AdressAuswahl
  RegisterArtikelliste(MasterdataSlots().Artikel);  // Artikel.Auswahl, Artikel.Loeschen, Views "A_Artikel"
  CoreSlots().EditEigeneAdresse = [] { Guarded([] { ShowAdresseEditor(nullptr, DMMain->GetEigeneAdrID(true)); }); };
  // the text modules behind "Textbausteine"
  RegisterTextbausteine();  // Views "A_Textbausteine"

  // ---- orders: supplier conditions, notes and the calculation of marked articles
  RegisterKalkulationDialog();  // KalkulationDialog
  OrdersSlots().AdresseBearbeiten = [](const std::string& adrID) { return ShowAdresseEditor(nullptr, TUID(adrID)); };
  CoreSlots().ShowNotizen = [] { Guarded([] { ShowNotizen(*DMMain, "", "", nullptr); }); };
  // the address selection for the supplier conditions, and the document editor
  RegisterVorgangWindows();  // orders.LieferantAuswahl, core.NeuerVorgang, core.VorgangOeffnen
  RegisterProjektWindows();  // Views "A_Projekte", "A_ArchivProjekte"
  RegisterVorgangListeWindows();  // Views "A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal"
  // the older planner's planning data files: the first-run wizard's address
  // and suppliers, and the lines of an older block file in a document
  CoreSlots().DMImportqvo = [](TDMMain& dm) -> std::unique_ptr<IDMImportqvo> {  // core.DMImportqvo
    return std::make_unique<TDMImportqvo>(dm);
  };
  PlanungsSlots().ImportPlanungsZeilen = [](const std::string& fileName, const std::string& vorgangID,
                                            TVZGrafikIDArray& pairs, db::TTransaction& transaction) {
    TDMImportqvo m(*DMMain);  // planung.ImportPlanungsZeilen
    m.ImportZeilen(fileName, TUID(vorgangID), pairs, transaction);
  };

  // ---- the order exchange
  ReportsSlots().DruckeVorgang = DruckeVorgang;  // reports.DruckeVorgang
  // the invoice journal: its window and the bookings of the stock postings
  RegisterReJournal();      // Views "A_ReJournal", masterdata.ReJournal
  // the project editor's invoice journal page
  OrdersSlots().ProjektReJournal = [](QWidget* page, TDMMain& dm, const std::string& projID) {  // orders.ProjektReJournal
    auto* frame = page->findChild<TFrameReJournal*>();
    if (!frame) {
      frame = new TFrameReJournal(dm, page);
      if (page->layout()) page->layout()->addWidget(frame);
    }
    frame->Refresh(projID);
  };
  RegisterStornoJournal();  // Views "A_StornoJournal"
  RegisterAuswertungen();   // masterdata.SerienbriefListe, masterdata.ArtikelLagermengen
  // the revenue statistics and the address chooser of their window
  RegisterUmsatzStatistik();  // Views "A_Auswertung"
  ReportsSlots().AdressAuswahl = [](TDMMain& dm, int adrTypen, QWidget* parent) {  // reports.AdressAuswahl
    return AdresseAuswaehlen(dm, adrTypen, parent);
  };
  RegisterBLAusgabe();      // masterdata.BLAusgabe
  RegisterListenDruck();    // masterdata.Artikel.Drucken, orders.ProjekteDrucken
  RegisterBestellungDrucken();  // orders.BestellungDrucken
  // the document editor prints through the planner seam's report
  PlanungsSlots().Report = [] {  // planung.Report
    static TReportVorgangDruck report;
    return static_cast<IReportVorgang*>(&report);
  };
  // the article's stored graphic in the block-viewer control (libKubrix.so)
  PlanungsSlots().BlockViewer = [] { return NewFormBlockViewer(QApplication::activeWindow()); };  // planung.BlockViewer
  RegisterExchangeWindows();  // exchange.VorgangExportieren, VorgangImportieren, planung.Export
  // an older planning file becomes a new document through its own import;
  // every other file stays with the order exchange
  SalesExchangeSlots().VorgangImportieren = [austausch = SalesExchangeSlots().VorgangImportieren](
                                                const std::string& given) -> TUID {
    if (!DMMain) return {};
    QWidget* parent = QApplication::activeWindow();
    std::string file = given;
    if (file.empty())
      file = QFileDialog::getOpenFileName(parent, QString::fromStdString(_("Vorgang importieren")), {},
                                          QString::fromStdString(_("Vorgang (*.qvos);;XML (*.xml);;Planung (*.qvo)")))
                 .toStdString();
    if (file.empty()) return {};
    if (!IstPlanungsdatei(file)) return austausch ? austausch(file) : TUID();
    TVorgangDialogsUI dialogs(*DMMain, parent);
    auto neuerVorgang = [parent]() -> TUID {
      TFormVorgangAnlegenWizzard w(*DMMain, parent);
      w.Init({});
      if (w.exec() != QDialog::Accepted) return {};
      return w.GetVorgangID();
    };
    // the planning-only mode takes the account's new working document
    auto planungsVorgang = []() -> TUID {
      ISalesStartUp* shell = Form1Sales ? Form1Sales->DMMain() : nullptr;
      return shell ? shell->CreatePlanungsVorgang() : TUID();
    };
    return ImportPlanungsdatei(*DMMain, dialogs, file, neuerVorgang, planungsVorgang, OrdersSlots().qvoPlanung);
  };
  // the planning-only editor's working document lives in an exchange file
  OrdersSlots().PlanungsdateiSchreiben = [](const std::string& vorgangID, const std::string& file) {
    if (!DMMain) return;
    TQtVorgangExportDialogs dialogs(QApplication::activeWindow(), &DMMain->IBDatabase1);
    TDMVorgangExport ex(&dialogs);
    TWaitCursorGuard wait;
    if (!ex.ExportVorgang(DMMain->IBDatabase1, TUID(vorgangID), ExchangeDateiKomprimiert(file), file))
      throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
  };
  OrdersSlots().PlanungsdateiLesen = [](const std::string& file) {
    const auto& lesen = SalesExchangeSlots().VorgangImportieren;
    return lesen ? lesen(file).str() : std::string();
  };
  CoreSlots().OpenPlanungsVorgang = [](QMdiArea* area, const TUID& vorgangID) -> QWidget* {
    if (!DMMain) return nullptr;
    auto* f = new TFormVorgangEdit(*DMMain, nullptr, nullptr, area);
    f->OpenVorgang(vorgangID.str());
    return f;
  };
  RegisterOEXExport();  // planung.ShowOEXExport, masterdata.Bestellwesen.ShowOEXExportMail
  RegisterStammdatenAustausch();  // masterdata.AdressImport, AdressExport, Artikel.Importieren, Artikel.Exportieren

  // ---- the configurator: the connection settings dialog and the
  // registry's message when they cannot be saved
  configurator::ControlSlots().ConnectionDialog = [](configurator::TCon_Properties& props) {
    return configurator::artivonx::ShowConnectionDefaults(props, false, QApplication::activeWindow());
  };
  configurator::ControlSlots().ErrorMessage = [](const std::string& message) {
    QMessageBox::critical(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"), QString::fromStdString(message));
  };

  // ---- the planner: the document editor's planning frame and the copy of
  // graphics between stored plannings
  RegisterSalesPlanung();  // orders.PlanungsFrame, orders.CopyPlanungGrafiken, orders.qvoPlanung
  // the configurator host, made by the start window and bound to each tenant
  RegisterDMqvo();  // core.GetDMqvo, core.DMqvoDatabaseBinder, planung.DMqvo
  // a configurator parts list brings the blocks the pool lacks as CXF data
  PartsListBlockLoader = LoadPartsListCXFBlocks;
  // "Objekt-Import" asks for the scale of a 3DS model ("Grafik importieren")
  InstallObjectImportDialog();
  // its window on an empty planning
  CoreSlots().ShowPlanung = [] {
    Guarded([] {
      auto* planner = new TForm_Main();
      planner->setAttribute(Qt::WA_DeleteOnClose);
      planner->show();
    });
  };
}

}  // namespace kelmoria
