/*
 * Builds the list of shipped reports once per process, each with its layout text fully resolved.
 * StandardReports makes its entries through ShippedReport, which asks ShippedLayout for the text;
 * that passes ReadLayoutFile to the resolver as its way to the compiled-in files. The revenue
 * statistics are made by the same ShippedReport in their own list and appended at the end. If a
 * layout fails with an exception, the list stays unbuilt and the next call tries again.
 */
#include "StandardReports.h"

#include <QFile>

#include "ReportLayoutFile.h"
#include "UmsatzStatistikReports.h"

namespace kelmoria::reports {

namespace {

// A file that cannot be opened gives nullopt and not an empty string, so the resolver can tell a
// missing file from an empty one.
std::optional<std::string> ReadLayoutFile(const std::string& file) {
  QFile f(QStringLiteral(":/kelmoria/reports/") + QString::fromStdString(file));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

std::string ShippedLayout(const std::string& key) { return report::ResolveLayoutFile(key + ".xml", ReadLayoutFile); }

TStandardReport ShippedReport(std::string key, std::string ownerClass, int ownerNumber, std::string ownerName,
                              std::optional<int> vorgangsart, std::string name) {
  // Read the layout before key is moved. The braces below are evaluated from left to right, so a
  // call placed there would get a moved-from key.
  std::string layout = ShippedLayout(key);
  return {std::move(key), std::move(ownerClass), ownerNumber, std::move(ownerName), vorgangsart, std::move(name),
          std::move(layout)};
}

const std::vector<TStandardReport>& StandardReports() {
  static std::vector<TStandardReport> all = [] {
    std::vector<TStandardReport> r{
        ShippedReport(AdresslisteKey, AdressenOwnerClass, AdressenOwnerNumber, "Adressen", std::nullopt,
                      "Adressliste (qvo)")};
    // the six document kinds print through one layout, named per kind
    const char* const kinds[] = {"Angebot (qvo)", "Auftragsbestätigung (qvo)", "Bestellung vom Kunden (qvo)",
                                 "Lieferschein (qvo)", "Rechnung (qvo)", "Gutschrift (qvo)"};
    // The kind gives the index: -1 takes kinds[0] and -5 takes kinds[4], "Rechnung (qvo)".
    // VorgangReportKey indexes its keys the same way, so both arrays must keep the same order.
    for (int art = -1; art >= -6; --art)
      r.push_back(ShippedReport(VorgangReportKey(art), VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", art,
                                kinds[-art - 1]));
    // the further document layouts the schema updater writes under their
    // keys: a new tenant gets them as an upgraded one has them
    r.push_back(ShippedReport(AngebotOhneRabattKey, VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -1,
                              "Angebot ohne Rabatt (qvo)"));
    // Kind -1 now has three entries, so the kind alone does not identify a report; the key does.
    r.push_back(ShippedReport(AngebotGrundrissKey, VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -1,
                              "Angebot mit Grundriss (qvo)"));
    r.push_back(ShippedReport(LieferscheinWarenmengenKey, VorgangOwnerClass, VorgangOwnerNumber, "Vorgänge", -4,
                              "Lieferschein mit Warenmengen (qvo)"));
    r.push_back(ShippedReport(BestellungKey, BestellungOwnerClass, BestellungOwnerNumber, "Bestellwesen", std::nullopt,
                              "Bestellung (qvo)"));
    r.push_back(ShippedReport(ReJournalKey, ReJournalOwnerClass, ReJournalOwnerNumber, "Rechnungsjournal",
                              std::nullopt, "Rechnungsjournal (qvo)"));
    // Shares the owner name "Bestellwesen" with the purchase order above, but class and number
    // differ: 4000 here, 4100 there.
    r.push_back(ShippedReport(BestellungAnLieferantKey, BestellungAnLieferantOwnerClass,
                              BestellungAnLieferantOwnerNumber, "Bestellwesen", std::nullopt,
                              "Bestellung an Lieferant (qvo)"));
    r.push_back(ShippedReport(ArtikellisteKey, ArtikellisteOwnerClass, ArtikellisteOwnerNumber, "Artikel",
                              std::nullopt, "Artikelliste mit Lager (qvo)"));
    r.push_back(ShippedReport(ProjektlisteKey, ProjektlisteOwnerClass, ProjektlisteOwnerNumber, "Projekte",
                              std::nullopt, "Projektliste (qvo)"));
    const auto& statistics = UmsatzStatistikReports();
    // Copies the statistics entries, which brings the list to 20.
    r.insert(r.end(), statistics.begin(), statistics.end());
    return r;
  }();
  return all;
}

}  // namespace kelmoria::reports
