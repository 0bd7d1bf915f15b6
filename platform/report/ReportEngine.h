#pragma once
// The report engine: data pipelines, the layout of a template into pages
// of drawn items, and the outputs (QPainter for preview, image and PDF;
// RTF, .xlsx, HTML and plain text as files). Qt Gui only; the printer and
// the windows live in ui/.
//
// A run lays the report out twice: the first pass counts the pages (for
// "Seite X von Y"), the second hands each page to the sink and forgets it,
// so PDF output holds one page at a time.

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "ReportTemplate.h"
#include "ReportText.h"

namespace kelmoria::report {

// A named source of records whose fields carry German captions.
class TReportPipeline {
 public:
  virtual ~TReportPipeline() = default;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  virtual std::vector<std::string> FieldNames() const = 0;
  bool HasField(const std::string& field) const;
  // (Re)opens and moves to the first record.
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  // The current record's value; null at the end or for an empty pipeline.
  virtual db::TValue Value(const std::string& field) const = 0;
  // Run after every move onto a record (the record-change events).
  std::vector<std::function<void()>> RecordChanged;
  // false: the report runs over the current record only.
  bool AllRecords = true;

 protected:
  void FireRecordChanged();

 private:
  std::string name_;
};

// Rows held in memory.
class TMemoryPipeline : public TReportPipeline {
 public:
  TMemoryPipeline(std::string name, std::vector<std::string> fields);
  void AddRow(std::vector<db::TValue> row);
  void Clear() { rows_.clear(); pos_ = 0; }
  std::size_t RowCount() const { return rows_.size(); }
  std::vector<std::string> FieldNames() const override { return fields_; }
  void First() override;
  void Next() override;
  bool Eof() const override { return pos_ >= rows_.size(); }
  db::TValue Value(const std::string& field) const override;
  void SetPosition(std::size_t row) { pos_ = row; }

 protected:
  std::vector<std::string> fields_;
  std::vector<std::vector<db::TValue>> rows_;
  std::size_t pos_ = 0;
};

// A select on the tenant database; the column aliases are the field names.
// First() runs it again, binding its parameters through Bind, so a
// pipeline below a master follows the master's current record.
class TQueryPipeline : public TMemoryPipeline {
 public:
  TQueryPipeline(std::string name, std::string sql);
  void SetTransaction(db::TTransaction* t) { transaction_ = t; }
  db::TTransaction* Transaction() const { return transaction_; }
  void SetSQL(std::string sql) { sql_ = std::move(sql); fields_.clear(); }
  std::function<void(db::TStatement&)> Bind;
  // Column alias -> field name, for captions the database cannot carry as
  // an alias (Firebird drops trailing blanks of names).
  std::map<std::string, std::string> Captions;
  // Runs the query now (also when First is not called by a report).
  void Open();
  void Close() { Clear(); opened_ = false; }
  bool Active() const { return opened_; }
  // Field names are known from the statement even before any row exists.
  std::vector<std::string> FieldNames() const override;
  void First() override;
  // First() reopens unless frozen (a report over one record keeps its row)
  bool ReopenOnFirst = true;

 private:
  std::string Caption(const std::string& alias) const;
  std::string sql_;
  db::TTransaction* transaction_ = nullptr;
  bool opened_ = false;
};

// ---- pages -----------------------------------------------------------------

struct TPageItem {
  enum TKind { TextItem, LineItem, RectItem, ImageItem } Kind = TextItem;
  QRectF Rect;          // mm on the page; a line from topLeft to bottomRight
  std::string Text;
  TFontSpec Font;
  TAlign Align = TAlign::Left;
  double PenWidth = 0.2;
  bool Filled = false;
  QImage Picture;
  std::optional<Currency> Number;  // the value behind a numeric text (for spreadsheets)
  std::string Element;             // name of the template element
};

struct TPage {
  int Number = 0;  // from 1
  double Width = 210, Height = 297;
  std::vector<TPageItem> Items;
};

class TPageSink {
 public:
  virtual ~TPageSink() = default;
  virtual void Begin(int pageCount) {}
  virtual void Page(TPage& page) = 0;
  virtual void End() {}
};

class TReportEngine {
 public:
  // The pipelines stay owned by the caller; the main pipeline is the one
  // whose name the template names (HAUPTDATEN unless it says otherwise).
  TReportEngine(const TReportTemplate& templ, std::vector<TReportPipeline*> pipelines);
  ~TReportEngine();
  // Throws EReportError naming template and element: an unknown pipeline
  // or field, a broken expression, an unreadable image.
  void Validate();
  // Lays out and hands the pages to the sink; returns the page count.
  int Run(TPageSink& sink);
  // Only the page count (one pass).
  int CountPages();
  const TReportTemplate& Template() const { return templ_; }

 private:
  struct Impl;
  const TReportTemplate& templ_;
  std::unique_ptr<Impl> impl_;
};

// Draws one page with the given scale (device pixels per mm).
void DrawPage(QPainter& painter, const TPage& page, double pixelsPerMm);
// One page as a picture (white background) at the given resolution.
QImage RenderPage(const TPage& page, double dpi);

// Pages kept in memory (preview, editor, tests).
class TPageCollector : public TPageSink {
 public:
  void Begin(int pageCount) override { Pages.clear(); Pages.reserve(pageCount); }
  void Page(TPage& page) override { Pages.push_back(std::move(page)); }
  std::vector<TPage> Pages;
};

// ---- files ---------------------------------------------------------------
// Each writes to a temporary name beside the target and renames it over the
// target only when complete; a failure leaves the target untouched.

struct TDocumentInfo {
  std::string Title = "Kelmoria sales";
  std::string Author;
  std::string Creator = "Kelmoria";
};

void WritePdf(TReportEngine& engine, const std::string& path, const TDocumentInfo& info = {});
// The PDF into memory (mail attachments).
std::string PdfBytes(TReportEngine& engine, const TDocumentInfo& info = {});
void WriteRtf(TReportEngine& engine, const std::string& path, const TDocumentInfo& info = {});
void WriteXlsx(TReportEngine& engine, const std::string& path, const TDocumentInfo& info = {});
void WriteHtml(TReportEngine& engine, const std::string& path, const TDocumentInfo& info = {});
void WriteText(TReportEngine& engine, const std::string& path);

// The text items of a page in reading order: rows top to bottom, items of
// a row left to right.
std::vector<std::vector<const TPageItem*>> TextRows(const TPage& page);

}  // namespace kelmoria::report
