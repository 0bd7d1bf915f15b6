#pragma once
// The maker's report templates shipped in the program. Their layouts are
// the files beside this header, one per report key (<key>.xml), compiled
// in as resources; the parts they share are in shared/ and are resolved
// when a layout is read here, so a tenant stores the plain layout.

#include <optional>
#include <string>
#include <vector>

namespace kelmoria::reports {

struct TStandardReport {
  std::string Key;         // T_REP_BIN.ID and T_REP.ID
  std::string OwnerClass;  // T_REP_FORM.REP_FORM_NAME
  int OwnerNumber;         // T_REP_FORM.REP_FORM_ID
  std::string OwnerName;
  std::optional<int> Vorgangsart;
  std::string Name;
  std::string Layout;
};

const std::vector<TStandardReport>& StandardReports();

// The shipped layout of a report key; EReportError when a file is missing
// or broken.
std::string ShippedLayout(const std::string& key);
TStandardReport ShippedReport(std::string key, std::string ownerClass, int ownerNumber, std::string ownerName,
                              std::optional<int> vorgangsart, std::string name);

// Class name and owner number of the address list's reports: the list
// frame asks for its owner number by its own class name.
inline constexpr const char* AdressenOwnerClass = "TFrameAdressListe";
inline constexpr int AdressenOwnerNumber = 1100;
inline constexpr const char* AdresslisteKey = "20050124165310.189000000006700";

// The purchase orders of the purchasing windows: the frame asks for its
// owner number by its own class name.
inline constexpr const char* BestellungOwnerClass = "TFrameBL";
inline constexpr int BestellungOwnerNumber = 4100;
inline constexpr const char* BestellungKey = "20050125120000.000000000006600";

// A customer document as purchase orders per supplier (the document
// editor's "Bestellung drucken").
inline constexpr const char* BestellungAnLieferantOwnerClass = "TFormReportVorgangBL";
inline constexpr int BestellungAnLieferantOwnerNumber = 4000;
inline constexpr const char* BestellungAnLieferantKey = "20050125120000.000000000006602";

// The invoice journal's list: its frame asks by its class name.
inline constexpr const char* ReJournalOwnerClass = "TFrameReJournal";
inline constexpr int ReJournalOwnerNumber = 4200;
inline constexpr const char* ReJournalKey = "20050125120000.000000000006601";

// The article list and the project list: their frames ask by class name.
// The article list's layout is the one the schema updater refreshes under "6".
inline constexpr const char* ArtikellisteOwnerClass = "TFrameArtikelliste";
inline constexpr int ArtikellisteOwnerNumber = 1200;
inline constexpr const char* ArtikellisteKey = "6";
inline constexpr const char* ProjektlisteOwnerClass = "TFrameProjekte";
inline constexpr int ProjektlisteOwnerNumber = 1300;
inline constexpr const char* ProjektlisteKey = "20050125120000.000000000006603";

// The customer documents' reports: one per document kind (-1 quote to
// -6 credit note), owner number 3000. Their keys are those under which
// the schema updater refreshes the maker's document layouts, so an
// upgraded tenant gets the same layouts in its existing rows.
inline constexpr const char* VorgangOwnerClass = "TFormReportVorgang";
inline constexpr int VorgangOwnerNumber = 3000;
// The further document layouts of the schema updater, under its keys.
inline constexpr const char* AngebotOhneRabattKey = "3";
inline constexpr const char* AngebotGrundrissKey = "20050216143608.353000000010299";
inline constexpr const char* LieferscheinWarenmengenKey = "20050228143820.557000000011719";

inline std::string VorgangReportKey(int vorgangsart) {
  static const char* const keys[] = {"9",                               // ReportAngebot
                                     "20050124165310.189000000006463",  // ReportAB
                                     "20050124165646.381000000006465",  // ReportBestellungVomKunden
                                     "12",                              // ReportLieferschein
                                     "20050125090025.570000000006515",  // ReportRechnung
                                     "2"};                              // ReportGutschrift
  return vorgangsart <= -1 && vorgangsart >= -6 ? keys[-vorgangsart - 1] : std::string();
}

}  // namespace kelmoria::reports
