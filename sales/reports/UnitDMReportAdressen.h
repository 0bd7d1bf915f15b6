#pragma once
// One address of the tenant database as the data pipelines of a report:
// head, delivery and invoice postal addresses with their contacts, and
// by role the supplier conditions, the currency and the payment terms.
// The pipeline names carry the role as a suffix ("Rechnungsanschrift_Kunde").

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ReportEngine.h"
#include "UnitConfig.h"

namespace kelmoria {

// The address head's field names are the report captions of the start-up
// table (positions 0 to 5): the select names the columns as they are and
// the pipeline maps them, so that "Infotext 2 " keeps the trailing blank
// no column alias can carry.
inline constexpr const char* kAdresskopfSpalten[] = {"ID", "ADRESSNUMMER", "MATCHCODE", "INFO1", "INFO2", "INFO3"};
void AdresskopfCaptions(report::TQueryPipeline& p);

// A select column under the report caption at position At of the start-up
// table; At < 0 keeps the column's own name.
struct TCaptionColumn {
  const char* Expr;
  int At;
};
// The columns joined by ", ". A caption with a trailing blank cannot be an
// alias (the database drops it) and is refused here.
std::string CaptionColumns(std::initializer_list<TCaptionColumn> columns);

enum TReportAdressArt : unsigned char { raEigene = 0, raKunde = 1, raLieferant = 2, raVertreter = 3, raBearbeiter = 4 };

class TDMReportAdressen {
 public:
  TDMReportAdressen();
  ~TDMReportAdressen();
  TDMReportAdressen(const TDMReportAdressen&) = delete;
  TDMReportAdressen& operator=(const TDMReportAdressen&) = delete;

  void LoadAdresse(db::TTransaction* transaction, const std::string& id, unsigned char adressArt);
  void SetPipelinesVisible(bool visible);
  void CloseDataSets();
  void LoadKontakteLiefer(const std::string& anschriftID);
  void LoadKontakteRechnung(const std::string& anschriftID);

  // The pipelines shown now (the role's optional ones included).
  std::vector<report::TReportPipeline*> Pipelines() const;
  // All eight, shown or not.
  std::vector<report::TQueryPipeline*> AllPipelines() const;
  bool Visible(const report::TReportPipeline* p) const;

  unsigned char FAdressArt = raEigene;
  TUID FKontaktID;

  std::unique_ptr<report::TQueryPipeline> ppDBPipelineAdressKopf, ppDBPipelineLieferanschrift,
      ppDBPipelineRechnungsanschrift, ppDBPipelineKontakteLiefer, ppDBPipelineKontakteRechnug,
      ppDBPipelineLieferantenKonditionen, ppDBPipelineWaehrung, ppDBPipelineZahlBed;

 private:
  void SetPipelineNames(const std::string& suffix);
  void OpenFor(report::TQueryPipeline& p, const std::string& key);
  void LoadKontakte(report::TQueryPipeline& p, const std::string& anschriftID);
  std::string key_, anschriftKey_;
  bool showKonditionen_ = false, showWaehrung_ = false, showZahlBed_ = false, allVisible_ = true;
  db::TTransaction* transaction_ = nullptr;
};

// The postal address columns under their captions (phones trimmed or not).
std::string AnschriftColumns(bool trimPhones);

// The mail addresses (both of each postal address, and its contacts') of
// the addresses, for the output dialog's mail choice; empty ones left out.
std::vector<std::string> ReportMailAdressen(db::TTransaction& t, const std::vector<std::string>& adressIDs);

}  // namespace kelmoria
