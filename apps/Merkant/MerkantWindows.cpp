#include "MerkantWindows.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "GridTexts.h"
#include "TranslateWidgets.h"
#include "Unit1Sales.h"
#include "UnitAdressEdit.h"
#include "UnitAdressListe.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelliste.h"
#include "UnitDMMain.h"
#include "UnitDBUpdater.h"
#include "UnitDMReport.h"
#include "UnitDMVorgangKondition.h"
#include "UnitDialogHelpers.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitFormAdressDuplettenPruefung.h"
#include "UnitFormText.h"
#include "UnitFrameKontaktEdit.h"
#include "UnitFrameNotizen.h"
#include "UnitKalkulation.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitOptionen.h"
#include "UnitSalesShellHooks.h"
#include "UnitVorgangWindows.h"
#include "UnitWarenkorb.h"
#include "templates/StandardReports.h"

namespace kelmoria {

void RegisterMerkantWindows() {
  // The windows of the first run and of the settings, and the grids' texts.
  db::SetGridTranslator([](const char* text) { return TranslateQ(QString::fromUtf8(text)); });
  RegisterErstanmeldungWizzard();
  RegisterOptionen();
  RegisterNewsletterAnmeldung();
  // the address module's options pages and printing
  RegisterAdrOptionen();
  RegisterAdrDrucken();
  // a tenant made at the current version still lacks the maker's layouts;
  // the updater writes the same shipped layouts, found by their keys
  RegisterStandardReportInstall();
  SetReportTemplateProvider(ReportTemplatesByKey([](const std::string& key) {
    for (const auto& r : reports::StandardReports())
      if (r.Key == key) return std::optional<std::string>(r.Layout);
    return std::optional<std::string>();
  }));
  // the address editor for the lists, the caller display and "Eigene Adresse";
  // a new master is first checked against similar addresses
  RegisterAdressEditor();
  AdrEditorHooks().AehnlicheAdressen = [](QWidget* parent, TDMMain& dm,
                                                    const TAehnlicheAdresseAnfrage& a) {
    return AehnlicheAdressenPruefen(dm, a.AdrID, a.Name1, a.Name2, a.Name3, a.Strasse, a.PLZ, parent);
  };
  // the address list, telephony and the incoming-call window
  RegisterAdressliste();
  // purchasing: basket, purchase orders, goods receipt
  RegisterWarenkorb();
  // the article windows: the editor first (the list enables its actions by
  // it), then the list, selection and deletion wizard into the same set
  RegisterArtikelEditor();
  {
    TArtikelFenster artikelFenster = ArtikelFenster();
    RegisterArtikelliste(artikelFenster);
    SetArtikelFenster(std::move(artikelFenster));
  }
  SalesShellHooks().EditEigeneAdresse = [] {
    if (!DMMain) return;
    try {
      ShowAdresseEditor(nullptr, DMMain->GetEigeneAdrID(true));
    } catch (const std::exception& e) {
      ShowException(e, Form1Sales);
    }
  };
  // the text modules behind "Textbausteine"
  RegisterTextbausteine();
  // supplier conditions, notes and the calculation of marked articles
  RegisterKalkulationDialog();
  KonditionServices().AdresseBearbeiten = [](const std::string& adrID) {
    return ShowAdresseEditor(nullptr, TUID(adrID));
  };
  // address selection and the documents
  RegisterVorgangWindows();
  SalesShellHooks().ShowNotizen = [] {
    if (!DMMain) return;
    try {
      ShowNotizen(*DMMain, "", "", nullptr);
    } catch (const std::exception& e) {
      ShowException(e, Form1Sales);
    }
  };
}

}  // namespace kelmoria
