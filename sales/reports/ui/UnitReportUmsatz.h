#pragma once
// The output dialogs of the five revenue statistics. The statistics window
// hands over its query; the dialogs add the period, the details of each
// row's document and project, and sums that count every document once
// however often the report engine visits its row.

#include <functional>
#include <map>
#include <memory>

#include "UnitCustomReportForm.h"
#include "UnitUmsatzStatistik.h"

namespace kelmoria {

// One record whose fields are computed when read.
class TComputedPipeline : public report::TMemoryPipeline {
 public:
  TComputedPipeline(std::string name, std::vector<std::string> fields,
                    std::function<db::TValue(const std::string& field)> value);
  db::TValue Value(const std::string& field) const override;

 private:
  std::function<db::TValue(const std::string&)> value_;
};

class TCustomReportFormAuswertung : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TCustomReportFormAuswertung(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  // Execute over the statistic's query, then the dialog's own start step.
  virtual void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  void AddSumme(const std::string& gruppe, const std::string& vorgangID, const TGesamtwerte& w);
  TGesamtwerte Summe() const { return FSummen.Summe(); }

  std::string ZeitraumText;
  TComputedPipeline ppZeitraum;
  report::TQueryPipeline ppVorgangDetail, ppProjektDetail;
  TComputedPipeline ppGesamtwerte;  // "Vorgang_Gesamtwerte": the current row's totals, credit notes negative

 protected:
  // The per-row step of the document statistics: details, totals, sums.
  void VorgangZeile(const std::string& gruppe, const std::string& projID);
  // The sum fields over the collected document totals.
  std::unique_ptr<TComputedPipeline> SummenPipeline(const std::string& name);
  std::string MainText(const char* field) const;
  report::TQueryPipeline* FStatistik = nullptr;
  TGesamtwerte FZeile;
  std::string FVorgangID, FProjID;

 private:
  TUmsatzSummen FSummen;
};

class TFormReportAdressUmsatz : public TCustomReportFormAuswertung {
  Q_OBJECT
 public:
  explicit TFormReportAdressUmsatz(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;

 private:
  std::unique_ptr<TComputedPipeline> summen_;
  TDMReportAdressen kunde_;
};

class TFormReportArtikelUmsatz : public TCustomReportFormAuswertung {
  Q_OBJECT
 public:
  explicit TFormReportArtikelUmsatz(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  // "Summen": the statement once more, for totals over every row.
  void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID, const TStatistikAbfrage& abfrage);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  TComputedPipeline ppSummen;

 private:
  std::map<std::string, Currency> summen_;
  std::int64_t menge_ = 0;
};

class TFormReportProjektUmsatz : public TCustomReportFormAuswertung {
  Q_OBJECT
 public:
  explicit TFormReportProjektUmsatz(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;

 private:
  std::unique_ptr<TComputedPipeline> projekt_, gesamt_;
  TDMReportAdressen kunde_, bearbeiter_, vertreter_;
};

class TFormReportWarengruppeUmsatz : public TCustomReportFormAuswertung {
  Q_OBJECT
 public:
  explicit TFormReportWarengruppeUmsatz(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  // The group sums are computed here, before the dialog is shown.
  void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID, const TStatistikZeitraum& zeitraum);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  TComputedPipeline ppSummen1, ppGesamtSummen;
  std::map<std::string, TWarengruppeSumme> Gruppen;
};

class TFormReportVertreterUmsatz : public TCustomReportFormAuswertung {
  Q_OBJECT
 public:
  explicit TFormReportVertreterUmsatz(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  void ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  Currency GetProvisionSumme() const { return FProvisionen.Summe(); }
  // the current document's commission rows
  report::TMemoryPipeline ppVertreter;
  TComputedPipeline ppProvisionSumme;

 private:
  std::unique_ptr<TComputedPipeline> summen_;
  TDMReportAdressen kunde_;
  TProvisionen FProvisionen;
};

}  // namespace kelmoria
