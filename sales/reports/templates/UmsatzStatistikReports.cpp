/*
 * Supplies the five revenue statistics reports, resolving their layouts on the first call and
 * keeping them for the life of the process. StandardReports fetches this list while it is still
 * building its own, so nothing here may call StandardReports: that would re-enter a static under
 * initialization.
 */
#include "UmsatzStatistikReports.h"

#include "StandardReports.h"
#include "UnitUmsatzStatistik.h"

namespace kelmoria::reports {

const std::vector<TStandardReport>& UmsatzStatistikReports() {
  // Each key also names the layout file, so the first entry reads
  // 20050125120000.000000000009000.xml.
  static const std::vector<TStandardReport> all{
      ShippedReport("20050125120000.000000000009000", "TFormReportAdressUmsatz", kFormularAdressUmsatz, "Auswertung",
                    std::nullopt, "Adressumsatz (qvo)"),
      ShippedReport("20050125120000.000000000009001", "TFormReportArtikelUmsatz", kFormularArtikelUmsatz, "Auswertung",
                    std::nullopt, "Artikelumsatz (qvo)"),
      ShippedReport("20050125120000.000000000009002", "TFormReportProjektUmsatz", kFormularProjektUmsatz, "Auswertung",
                    std::nullopt, "Projektumsatz (qvo)"),
      ShippedReport("20050125120000.000000000009003", "TFormReportWarengruppeUmsatz", kFormularWarengruppeUmsatz,
                    "Auswertung", std::nullopt, "Warengruppenumsatz (qvo)"),
      ShippedReport("20050125120000.000000000009004", "TFormReportVertreterUmsatz", kFormularVertreterUmsatz,
                    "Auswertung", std::nullopt, "Vertreterumsatz (qvo)"),
  };
  return all;
}

}  // namespace kelmoria::reports
