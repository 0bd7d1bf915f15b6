/*
 * Gives file imports and exports a common engine driven by a map of named entries. On import,
 * ImportRecord fetches an entry's source text, lets ClassifyImportField pick a rule, fills the
 * matching parameter of the prepared statement and executes it once per record. On export,
 * ExportValue goes the other way for one field: it finds the column, lets ClassifyExportField pick
 * a rule and returns the text or picture bytes for a derived class to write. Transactions are left
 * to the caller, and Map and DataSet must be set before either starts. The helpers clean text,
 * convert it to cp1252 and save finished files.
 */
#include "UnitImportExport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ReportText.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

void AddMapRecord(TMapRecordArray& map, std::string name, int index, std::optional<std::string> def, std::uint8_t kind,
                  bool required, TMapConverter converter, TMapDataType type, int maxLength) {
  map.push_back({std::move(name), index, std::move(def), kind, required, std::move(converter), type, maxLength});
}

// The order of the tests is the precedence. A converter outranks the value, so it is called for
// empty input too. A default outranks Required: an empty value with Default "0" and Required set
// gives 2, not the error 0.
int ClassifyImportField(const TMapRecord& e, const std::string& value) {
  if (e.Kind == 1) return 4;
  if (e.Converter) return 5;
  if (!value.empty()) return 1;
  if (e.Default) return 2;
  return e.Required ? 0 : 3;
}

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool IsPicture(std::string_view b) {
  // The length test comes first because substr throws when its start lies behind the end of a
  // short content.
  return StartsWith(b, "BM") || StartsWith(b, "\xFF\xD8\xFF") || (b.size() >= 10 && b.substr(6, 4) == "JFIF");
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

int ClassifyExportField(const TMapRecord& e, const std::optional<TExportColumn>& c) {
  if (e.Kind == 1) return 7;
  if (e.Converter) return 8;
  // A blob is settled inside this branch: blank content gives 3 here and does not reach the
  // default or the required test below.
  if (c && c->Blob) {
    if (StartsWith(c->Content, "{\\rtf")) return 4;
    if (IsPicture(c->Content)) return 5;
    if (!Blank(c->Content)) return 4;
    return 3;
  }
  if (c && !c->Content.empty()) return 1;
  if (e.Default) return 2;
  return e.Required ? 0 : 3;
}

// CR LF and a lone CR both become one LF, and a single break at the very end is dropped:
// "a\r\n\r\n" gives "a\n".
std::string THelperClass::NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string THelperClass::LineBreaksToBlanks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

std::string THelperClass::SemicolonsToCommas(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ';') c = ',';
  return out;
}

std::string THelperClass::RemoveEmptyListItems(std::string text) {
  // The search restarts from the front after each cut, so runs shrink fully: "a,,,b" becomes
  // "a,b". The second loop turns "a, ,b" into "a,b" and cannot create a new ",,", so the first
  // need not run again.
  for (auto p = text.find(",,"); p != std::string::npos; p = text.find(",,")) text.erase(p, 1);
  for (auto p = text.find(", ,"); p != std::string::npos; p = text.find(", ,")) text.erase(p, 2);
  return text;
}

std::string THelperClass::MakeFileNameSafe(std::string text) {
  for (char& c : text)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = ' ';
  return text;
}

std::string THelperClass::RichTextToPlain(std::string_view content) {
  if (!StartsWith(content, "{\\rtf")) return NormalizeLineBreaks(content);
  try {
    return NormalizeLineBreaks(report::RtfToPlainText(content));
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    TUtf8Char c = DecodeUtf8(utf8, i);
    // The loop moves on by the decoded length, so it ends only if DecodeUtf8 reports at least one
    // byte for damaged input as well.
    i += c.length;
    const int b = c.valid ? CodePointToCp1252(c.value) : -1;
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

void SaveFileAtomic(const std::string& fileName, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(fileName);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file lies in the target's own directory because a rename cannot cross file
  // systems. The process id keeps two programs writing the same target from sharing it.
  const fs::path tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()));
  // Removes the temporary file before throwing; the removal's own error is ignored, since the file
  // may not exist yet.
  auto fail = [&] {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw std::runtime_error(report::FormatMsg(_("Die Datei „%1“ kann nicht geschrieben werden."), {fileName}));
  };
  if (target.filename().empty() || fs::is_directory(target)) fail();
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) fail();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the rename, so that errors from the last buffered bytes are seen while the old
    // target is still in place.
    out.close();
    if (!out) fail();
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) fail();
}

}  // namespace kelmoria

// ---- importers and exporters

namespace kelmoria {

// Steps by whole characters and cuts at the byte offset reached: "Größe" with max 3 counts 1 + 1 +
// 2 bytes and gives "Grö".
std::string CutToChars(const std::string& text, std::size_t max) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < max; ++count) i += DecodeUtf8(text, i).length;
  return text.substr(0, i);
}

EImportExportAbort::EImportExportAbort() : std::runtime_error(_("Der Vorgang wurde abgebrochen.")) {}

void TAbstractImportExport::Advance(std::int64_t position, std::int64_t total) {
  // Without a Step callback the run cannot be stopped and goes on silently.
  if (Step && !Step(position, total)) throw EImportExportAbort();
}

void TAbstractImport::ClearParams() {
  if (DataSet) DataSet->ClearParams();
}

Currency ParseImportNumber(const std::string& text, int n, const std::string& name) {
  std::string t = text;
  // "," is the decimal mark of the files; a "." would be read as one too and
  // change the value a thousandfold, so it is refused.
  bool ok = t.find('.') == std::string::npos;
  for (char& c : t)
    if (c == ',') c = '.';
  // A refused text and one that FromString rejects both end at the throw below, which quotes the
  // text as it stood in the file, not the changed copy.
  if (ok) {
    try {
      return Currency::FromString(t);
    } catch (const std::exception&) {
    }
  }
  throw std::runtime_error(
      WithArgs(_("Zeile %1 : „%2“ ist keine gültige Zahl (%3)"), {std::to_string(n), text, name}));
}

namespace {
std::string ParamText(const db::TParam& p) {
  const auto* s = std::get_if<std::string>(&p.Value());
  return s ? *s : std::string();
}
}  // namespace

// Needs DataSet set and a statement parameter for each name in Map. Parameters are cleared first
// so that nothing of the previous record can be written with this one.
void TAbstractImport::ImportRecord(int n, const std::function<std::string(int index)>& column) {
  ClearParams();
  db::TTransaction* tr = DataSet->Transaction();
  for (const TMapRecord& e : Map) {
    const std::string value = e.Index < 0 ? std::string() : column(e.Index);
    db::TParam& p = DataSet->Param(e.Name);
    switch (ClassifyImportField(e, value)) {
      case 0:
        throw std::runtime_error(WithArgs(_("Zeile %1 : %2 ist ein Pflichtfeld"), {std::to_string(n), e.Name}));
      case 1:
        // Only Float entries are parsed here; Integer entries are passed on as text like strings,
        // cut to MaxLength if one is set.
        if (e.DataType == TMapDataType::Float) {
          p.SetCurrency(ParseImportNumber(value, n, e.Name));
        } else if (e.MaxLength >= 0) {
          p.SetString(CutToChars(value, static_cast<std::size_t>(e.MaxLength)));
        } else {
          p.SetString(value);
        }
        break;
      case 2:
        p.SetString(*e.Default);
        break;
      case 3:
        p.SetNull();
        break;
      case 4:
        p.SetString(std::to_string(n));
        break;
      case 5: {
        std::string out;
        // The converter gets the raw value, possibly empty, and its result is stored as it is:
        // MaxLength and the default are not applied to it.
        e.Converter(value, tr, out);
        p.SetString(out);
        break;
      }
    }
  }
  if (UpdateIfExists) DataSet->Param("UPDATE_IF_EXISTS").SetString("J");
  try {
    DataSet->Execute();
  } catch (const std::exception& ex) {
    // an address import never replaces an address: the number in use is named, not the engine's words
    if (std::string(ex.what()).find("Adressnummer bereits vorhanden") != std::string::npos &&
        DataSet->FindParam("ADRESSNUMMER"))
      throw std::runtime_error(WithArgs(_("Zeile %1 : Die Adressnummer \"%2\" ist bereits vorhanden. Ein "
                                          "Adressimport ersetzt keine vorhandene Adresse."),
                                        {std::to_string(n), ParamText(DataSet->Param("ADRESSNUMMER"))}));
    throw std::runtime_error(WithArgs(_("Zeile %1 : %2"), {std::to_string(n), ex.what()}));
  }
}

namespace {

std::string DecimalText(std::string text, char decimal) {
  for (char& c : text)
    if (c == '.') c = decimal;
  return text;
}

std::string ColumnText(const db::TField& f, char decimal) {
  switch (f.Type()) {
    case db::TFieldType::Float:
    case db::TFieldType::Double:
    case db::TFieldType::Numeric:
      return DecimalText(f.AsString(), decimal);
    case db::TFieldType::Date:
    case db::TFieldType::Timestamp: {
      int y = 0, m = 0, d = 0;
      f.AsDateTime().DecodeDate(y, m, d);
      char buf[16];
      // The year is cut to two digits: 5 March 2024 gives "05.03.24".
      std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, y % 100);
      return buf;
    }
    default:
      return f.AsString();
  }
}

}  // namespace

TExportValue TAbstractExport::ExportValue(std::size_t i, int n, char decimal) {
  // by name once per export, not for every field of every row
  if ((n == 1 && i == 0) || columns_.size() != Map.size()) {
    columns_.clear();
    for (const TMapRecord& m : Map) columns_.push_back(DataSet->FindField(m.Name));
  }
  const TMapRecord& e = Map[i];
  const db::TField* f = columns_[i];
  std::string_view bytes;
  // Record numbers and converters are kept out because they outrank the text rule. Empty text is
  // kept out because it may still need the default or the required error. The caller must not
  // convert the result to cp1252 again.
  if (Cp1252Text && f && e.Kind != 1 && !e.Converter && f->Cp1252Text(bytes) && !bytes.empty()) {
    // the text rule without the trip through UTF-8 and back
    TExportValue v;
    v.Rule = 1;
    v.Text = THelperClass::NormalizeLineBreaks(bytes);
    v.Cp1252 = true;
    return v;
  }
  // Stays unset when the data set has no field of the entry's name; the classification then goes
  // by the default and Required alone.
  std::optional<TExportColumn> column;
  if (f) {
    const bool blob = f->Type() == db::TFieldType::TextBlob || f->Type() == db::TFieldType::BinaryBlob;
    std::string content;
    if (f->IsNull()) {
      // null and empty write alike
    } else if (f->Type() == db::TFieldType::BinaryBlob) {
      const db::TBytes b = f->AsBytes();
      content.assign(b.begin(), b.end());
    } else {
      content = blob ? f->AsString() : ColumnText(*f, decimal);
    }
    column = TExportColumn{blob, std::move(content)};
  }
  TExportValue v;
  v.Rule = ClassifyExportField(e, column);
  switch (v.Rule) {
    case 0:
      throw std::runtime_error(WithArgs(_("Zeile %1 : %2 ist ein Pflichtfeld"), {std::to_string(n), e.Name}));
    case 1:
      v.Text = THelperClass::NormalizeLineBreaks(column->Content);
      break;
    case 2:
      v.Text = *e.Default;
      break;
    case 4:
      v.Text = THelperClass::RichTextToPlain(column->Content);
      break;
    case 5:
      v.Bytes = column->Content;
      break;
    case 7:
      v.Text = std::to_string(n);
      break;
    case 8: {
      std::string out;
      // Converters get text with normalised line breaks, or an empty string when the column is
      // missing.
      e.Converter(column ? THelperClass::NormalizeLineBreaks(column->Content) : std::string(), DataSet->Transaction(),
                  out);
      v.Text = out;
      break;
    }
    // Rule 3 ends here and leaves Text and Bytes empty.
    default:
      break;
  }
  return v;
}

}  // namespace kelmoria
