#pragma once
// The shared pieces of the address, article and line exchange: the field
// map, the classification of a map entry into a fill or write rule, the
// map converters' type and the text helpers every format uses.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"

namespace kelmoria {

using TMapConverter = std::function<void(const std::string& value, db::TTransaction* transaction, std::string& out)>;

enum class TMapDataType : std::uint8_t { String = 1, Integer = 3, Float = 6 };

struct TMapRecord {
  std::string Name;
  int Index = -1;                      // source column; -1: none
  std::optional<std::string> Default;  // unset: no default
  std::uint8_t Kind = 0;               // 1: the running record number
  bool Required = false;
  TMapConverter Converter;
  TMapDataType DataType = TMapDataType::String;
  int MaxLength = -1;  // -1: unlimited
};
using TMapRecordArray = std::vector<TMapRecord>;

void AddMapRecord(TMapRecordArray& map, std::string name, int index, std::optional<std::string> def, std::uint8_t kind,
                  bool required, TMapConverter converter, TMapDataType type, int maxLength);

// Fill rules of an import entry: 0 required but empty, 1 the value,
// 2 the default, 3 null, 4 the record number, 5 the converter's result.
int ClassifyImportField(const TMapRecord& entry, const std::string& value);

// A column of the exported row as the write rule sees it.
struct TExportColumn {
  bool Blob = false;
  std::string Content;  // text, or the blob's bytes
};
// Write rules: 0 required but empty, 1 the text, 2 the default, 3 empty,
// 4 the blob's plain text, 5 a picture, 7 the record number, 8 the
// converter's result. A blob is told by its leading bytes only: RTF,
// a bitmap ("BM") or a JPEG picture; text that merely contains such
// letters is text.
int ClassifyExportField(const TMapRecord& entry, const std::optional<TExportColumn>& column);

// The text helpers of the formats.
struct THelperClass {
  static std::string NormalizeLineBreaks(std::string_view text);
  static std::string LineBreaksToBlanks(std::string_view text);
  static std::string SemicolonsToCommas(std::string_view text);
  static std::string RemoveEmptyListItems(std::string text);
  static std::string MakeFileNameSafe(std::string text);
  // RTF rendered to its plain text, other content taken as text; the
  // result with normalised line breaks. A damaged RTF throws
  // std::runtime_error.
  static std::string RichTextToPlain(std::string_view content);
};

// ---- importers and exporters

// A run stopped on the user's request; the caller rolls back.
class EImportExportAbort : public std::runtime_error {
 public:
  EImportExportAbort();
};

// Called between records with the work done and the whole (bytes of a file,
// rows of a data set; total 0 when unknown); false stops the run.
using TImportExportStep = std::function<bool(std::int64_t position, std::int64_t total)>;

class TAbstractImportExport {
 public:
  virtual ~TAbstractImportExport() { ClearMap(); }
  std::string FileName;
  TMapRecordArray Map;  // a copy: emptying it leaves the global map intact
  THelperClass Helper;
  TImportExportStep Step;
  // Runs the whole import or export; failures propagate, nothing is
  // committed or rolled back here.
  virtual void Execute() = 0;
  void ClearMap() { Map.clear(); }

 protected:
  // Throws EImportExportAbort when Step says stop.
  void Advance(std::int64_t position, std::int64_t total);
};

class TAbstractImport : public TAbstractImportExport {
 public:
  // The prepared "execute procedure" of the import, in the caller's
  // transaction.
  db::TStatement* DataSet = nullptr;
  bool UpdateIfExists = true;
  void ClearParams();

 protected:
  // The import step of record n: the source text of a column by its index
  // (empty when the record has no such column). Every failure comes back
  // as std::runtime_error with the record number in front.
  void ImportRecord(int n, const std::function<std::string(int index)>& column);
};

// One written value of an export row.
struct TExportValue {
  int Rule = 3;         // the write rule
  std::string Text;     // rules 1, 2, 4, 7, 8
  std::string Bytes;    // rule 5: the picture
  bool Cp1252 = false;  // Text is in cp1252 already, not UTF-8
};

class TAbstractExport : public TAbstractImportExport {
 public:
  // An executed select, not fetched yet; the export fetches every row.
  db::TStatement* DataSet = nullptr;

 protected:
  // The value of map entry i in the current row n: numbers with the given
  // decimal mark, dates "dd.MM.yy". Rule 0 throws the German message. Rows
  // count from 1; the data set's columns are looked up by name on row 1.
  TExportValue ExportValue(std::size_t i, int n, char decimal);
  // Set by exporters that write cp1252: a text column the attachment gives
  // in cp1252 then comes as its own bytes (TExportValue::Cp1252).
  bool Cp1252Text = false;

 private:
  std::vector<const db::TField*> columns_;  // of each map entry; null: none
};

// A number of an import file, "," as decimal mark; throws the German
// message with the record number and the entry's name.
Currency ParseImportNumber(const std::string& text, int n, const std::string& name);

// The first max characters (not bytes) of a UTF-8 text: the cut of a
// value to the longest text a column stores.
std::string CutToChars(const std::string& text, std::size_t max);

// UTF-8 into Windows-1252 for the text files of other programs; a
// character the code page lacks becomes "?".
std::string ToAnsi(std::string_view utf8);

// Writes the whole file beside the target and renames it over the target
// only when complete: a failure leaves no partial file. Throws a German
// message naming the file.
void SaveFileAtomic(const std::string& fileName, std::string_view bytes);

}  // namespace kelmoria
