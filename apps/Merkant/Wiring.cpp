#include "Wiring.h"

#include "DlgThinkboxWindow.h"
#include "ExchangeWindows.h"
#include "FrmConnectionDefaults.h"
#include "PlannerMessages.h"
#include "QtAppHooks.h"
#include "SalesMasterdataSlots.h"
#include "UnitAdressEdit.h"
#include "UnitAdressListe.h"
#include "UnitArtikelEdit.h"
#include "UnitAmiTelefonie.h"
#include "UnitArtikelliste.h"
#include "UnitBackup.h"
#include "UnitBlockViewer.h"
#include "UnitChildFormAuswertung.h"
#include "UnitDMImportqvo.h"
#include "UnitDMReport.h"
#include "UnitDMqvo.h"
#include "UnitDialogHelpers.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitFormAuswertungEinfach.h"
#include "UnitFormImportExport.h"
#include "UnitFormOEXExport.h"
#include "UnitFormText.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameReJournal.h"
#include "UnitFrameStornoJournal.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitKalkulation.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitOptionen.h"
#include "UnitOrdersReports.h"
#include "UnitProjekte.h"
#include "UnitReportBL.h"
#include "UnitReportListen.h"
#include "UnitReportVorgang.h"
#include "UnitReportVorgangBL.h"
#include "UnitUniqueKeys.h"
#include "UnitVorgangListe.h"
#include "UnitVorgangWindows.h"
#include "UnitWarenkorb.h"

namespace kelmoria {

void WireMerkant() {
  // ---- the platform layers and the settings object
  RegisterQtAppHooks();
  RegisterSettingsMessages();  // the settings store's and object's message boxes, the grids' texts
  RegisterUniqueKeyMessages();  // the tenant schema's messages for refused duplicates

  // ---- sales core: the first run, the settings and the newsletter
  RegisterErstanmeldungWizzard();  // ErstanmeldungWizzard, RunErstanmeldungWizzard
  RegisterOptionen();              // ShowOptionen
  RegisterAmiTelefonie();          // TapiLine: the office telephone system
  RegisterNewsletterAnmeldung();   // ShowNewsletterAnmeldung
  RegisterBackupView();            // Views "A_IBBackup"
  RegisterStandardReportInstall();  // MandantVerbunden, StandardLayout

  // ---- masterdata: the address module's options pages, printing and contacts
  RegisterAdrOptionen();    // AdrOptionen
  RegisterAdrDrucken();     // AdrDruck
  RegisterKontaktDialog();  // KontaktDialog
  // the address editor for the lists, the caller display and "Eigene Adresse"
  RegisterAdressEditor();  // AdressEditor, AdrEditor.AehnlicheAdressen, core.EditEigeneAdresse
  // the address list, telephony and the incoming-call window
  RegisterAdressliste();  // Views "A_Adresse", GetTapiManager, ShowIncomingCall, CloseIncomingCall, reports.AdressAuswahl, masterdata.AdrExpertFilter
  // purchasing: basket, purchase orders, goods receipt
  RegisterWarenkorb();  // Views "A_Bestellwesen"
  // the article windows: the editor first (the list enables its actions by
  // it), then the list, selection and deletion wizard into the same set
  RegisterArtikelEditor();                               // Artikel.Editor, Artikel.Optionen, Artikel.AdressAuswahl
  RegisterArtikelliste(SalesMasterdataSlots().Artikel);  // Artikel.Auswahl, Artikel.Loeschen, Views "A_Artikel"
  // the text modules behind "Textbausteine"
  RegisterTextbausteine();  // Views "A_Textbausteine"
  // the article's stored graphic in the block-viewer control
  RegisterBlockViewer();  // planung.BlockViewer

  // ---- orders: supplier conditions, notes and the calculation of marked articles
  RegisterKalkulationDialog();  // KalkulationDialog
  // the supplier conditions' address windows, the notes and the document editor
  RegisterVorgangWindows();  // orders.LieferantAuswahl, AdresseBearbeiten, core.NeuerVorgang, VorgangOeffnen,
                             // ShowNotizen, OpenPlanungsVorgang
  RegisterProjektWindows();  // Views "A_Projekte", "A_ArchivProjekte"
  RegisterVorgangListeWindows();  // Views "A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal", masterdata.ui.Bestellwesen.ShowVorgangsliste
  // the older planner's planning data files: the first-run wizard's address
  // and suppliers, and the lines of an older block file in a document
  RegisterDMImportqvo();  // core.DMImportqvo, planung.ImportPlanungsZeilen

  // ---- reports
  RegisterVorgangDruck();  // reports.DruckeVorgang, planung.Report
  // the invoice journal: its window, the bookings of the stock postings and the project editor's page
  RegisterReJournal();      // Views "A_ReJournal", masterdata.ReJournal
  RegisterStornoJournal();  // Views "A_StornoJournal"
  RegisterAuswertungen();   // masterdata.SerienbriefListe, masterdata.ArtikelLagermengen
  RegisterUmsatzStatistik();  // Views "A_Auswertung"
  RegisterBLAusgabe();      // masterdata.BLAusgabe
  RegisterListenDruck();    // masterdata.Artikel.Drucken
  // the document and project windows' print and journal windows
  RegisterOrdersReports();  // orders.BestellungDrucken, ProjekteDrucken, ProjektReJournal, Auswertungsliste

  // ---- the order exchange
  RegisterExchangeWindows();  // exchange.VorgangExportieren, VorgangImportieren, planung.Export
  // an older planning file becomes a new document through its own import;
  // the planning-only editor's working document lives in an exchange file
  RegisterPlanungsdateien();  // exchange.VorgangImportieren, orders.PlanungsdateiSchreiben, PlanungsdateiLesen
  RegisterOEXExport();  // planung.ShowOEXExport, masterdata.Bestellwesen.ShowOEXExportMail
  RegisterStammdatenAustausch();  // masterdata.AdressImport, AdressExport, Artikel.Importieren, Artikel.Exportieren

  // ---- the configurator: the connection settings dialog and the
  // registry's message when they cannot be saved
  configurator::artivonx::RegisterConnectionWindows();  // configurator.ConnectionDialog, ErrorMessage

  // ---- the planner
  // the document editor's planning frame, the copy of graphics between
  // stored plannings and its window on an empty planning
  RegisterSalesPlanung();  // orders.PlanungsFrame, planung.CopyPlanungGrafiken, qvoPlanung, ShowPlanung
  // the configurator host, made by the start window and bound to each tenant
  RegisterDMqvo();  // planung.GetDMqvo, DMqvoDatabaseBinder, DMqvo, scene.PartsListBlockLoader
  // message boxes, the material chooser, "Objekt-Import"'s scale of a 3DS
  // model ("Grafik importieren") and the opener of finished photos
  RegisterPlannerWindows();
  // the DXF reader's questions and its thinking box
  RegisterDXFWindows();
}

}  // namespace kelmoria
