#pragma once
// The shared pieces of the address, article and line exchange: the field
// map, the classification of a map entry into a fill or write rule, the
// map converters' type and the text helpers every format uses.

#include <cstdint>
#include <functional>
#include <optional>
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

// UTF-8 into Windows-1252 for the text files of other programs; a
// character the code page lacks becomes "?".
std::string ToAnsi(std::string_view utf8);

// Writes the whole file beside the target and renames it over the target
// only when complete: a failure leaves no partial file. Throws a German
// message naming the file.
void SaveFileAtomic(const std::string& fileName, std::string_view bytes);

}  // namespace kelmoria
