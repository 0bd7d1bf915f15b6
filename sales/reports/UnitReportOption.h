#pragma once
// The line builders of the document reports: the lines of one document
// copied into memory under the same field names, leaving out the line
// kinds not asked for and, on request, merging equal articles into one
// line with the summed quantity and amount. The report's line pipeline
// then runs over the copy.

#include <cstdint>
#include <string>
#include <vector>

#include "ReportEngine.h"

namespace kelmoria {

// The in-memory copy of the lines; its rows can be read and changed.
class TClientDataSet : public report::TMemoryPipeline {
 public:
  explicit TClientDataSet(std::string name) : TMemoryPipeline(std::move(name), {}) {}
  // Replaces the fields (and drops every row).
  void SetFields(std::vector<std::string> fields);
  int FieldIndex(const std::string& field) const;  // -1: none
  std::vector<std::vector<db::TValue>>& Rows() { return rows_; }
  const std::vector<std::vector<db::TValue>>& Rows() const { return rows_; }
};

// Line kinds ("Vorgangszeilentyp").
enum TVZTyp : int { vzArtikel = 0, vzMemo = 1, vzZwischensumme = 2, vzTitel = 3 };

class TCustomReportOption {
 public:
  virtual ~TCustomReportOption() = default;
  // 0 none, 1 equal articles of the whole document, 2 within each title group
  std::uint8_t FZusammenfassen = 0;
  bool FTitelzeilen = true;
  bool FMemos = true;
  bool FArtikelbilder = true;

  static void CopyStructure(const report::TReportPipeline& source, TClientDataSet& target);
  // Always starts from an empty target; the source is run from its first row.
  void FillLines(report::TReportPipeline& source, TClientDataSet& target);

 protected:
  virtual bool TakesKind(int kind) const;
  virtual bool IsSameArticle(const report::TReportPipeline& source, const TClientDataSet& target,
                             std::size_t row) const = 0;
  virtual void MergeLine(const report::TReportPipeline& source, TClientDataSet& target, std::size_t row) const = 0;
  virtual void FillRow(const report::TReportPipeline& source, const TClientDataSet& target,
                       std::vector<db::TValue>& row) const;

 private:
  void AppendLine(const report::TReportPipeline& source, TClientDataSet& target, std::size_t& current) const;
  bool MergeInto(const report::TReportPipeline& source, TClientDataSet& target, std::size_t from, std::size_t to,
                 std::size_t& current) const;
};

// Customer documents.
class TReportOption : public TCustomReportOption {
 public:
  bool FZwischensummen = true;
  bool FKonfigurationsdetails = true;  // carried for the dialog

 protected:
  bool TakesKind(int kind) const override;
  bool IsSameArticle(const report::TReportPipeline& source, const TClientDataSet& target,
                     std::size_t row) const override;
  void MergeLine(const report::TReportPipeline& source, TClientDataSet& target, std::size_t row) const override;
  void FillRow(const report::TReportPipeline& source, const TClientDataSet& target,
               std::vector<db::TValue>& row) const override;
};

// Purchase documents: never subtotal lines.
class TReportOptionBL : public TCustomReportOption {
 protected:
  bool TakesKind(int kind) const override;
  bool IsSameArticle(const report::TReportPipeline& source, const TClientDataSet& target,
                     std::size_t row) const override;
  void MergeLine(const report::TReportPipeline& source, TClientDataSet& target, std::size_t row) const override;
};

// Small readers of report values.
std::string ValueText(const db::TValue& v);
int ValueInt(const db::TValue& v);
Currency ValueCurrency(const db::TValue& v);

}  // namespace kelmoria
