#pragma once
// Printing of the article list and the project list: the caller's list is
// the main data, the dialogs add the details of its current row.

#include <memory>

#include "UnitCustomReportForm.h"

namespace kelmoria {

namespace memtable {
class TMemTable;
}
class TDMArtikel;
class TDMProjekte;

// An opened list held in a memory table as the report's main data; the
// list's cursor is the report's, so the dialog starts on the chosen row.
class TMemTablePipeline : public report::TReportPipeline {
 public:
  TMemTablePipeline(std::string name, memtable::TMemTable& t);
  std::vector<std::string> FieldNames() const override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  db::TValue Value(const std::string& field) const override;

 private:
  memtable::TMemTable& t_;
};

// The project list of the project window as the report's main data.
class TProjektListePipeline : public report::TReportPipeline {
 public:
  explicit TProjektListePipeline(TDMProjekte& projekte);
  std::vector<std::string> FieldNames() const override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  db::TValue Value(const std::string& field) const override;

 private:
  TDMProjekte& p_;
  std::size_t pos_ = 0;  // own cursor: the window's list keeps its row
};

class TFormReportArtikel : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportArtikel(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportArtikel() override;
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
               int vorgangsart) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;

  report::TQueryPipeline ppArtikeldetails, ppStammlager, ppArtikelLieferant, ppAdresskopfLieferant,
      ppLieferanschriftLieferant, ppRechnungsanschriftLieferant;

 private:
  void MainRecordChanged();
  void LieferantChanged();
  std::string artID_, adrID_;
  report::TReportPipeline* hooked_ = nullptr;
};

class TFormReportProjekte : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportProjekte(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportProjekte() override;
  // The base's Execute, then the three address modules loaded empty.
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
               int vorgangsart) override;
  void FillEMailCombo() override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;

  report::TQueryPipeline ppProjektDetail, ppVorgangDetail;
  std::unique_ptr<TDMReportAdressen> FKunde, FBearbeiter, FVertreter;

 private:
  void MainRecordChanged();
  std::string Main(const char* field) const;
  std::string projID_;
  report::TReportPipeline* hooked_ = nullptr;
};

// Fills the print hook of the article list.
void RegisterListenDruck();
// "Ausgabe" of the project list: the list report over the opened list, starting on its current project, modally.
void DruckeProjektliste(QWidget* parent, TDMMain& dm, TDMProjekte& projekte);

}  // namespace kelmoria
