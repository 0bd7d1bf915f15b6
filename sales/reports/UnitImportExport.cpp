#include "UnitImportExport.h"

#include <unistd.h>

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
  return StartsWith(b, "BM") || StartsWith(b, "\xFF\xD8\xFF") || (b.size() >= 10 && b.substr(6, 4) == "JFIF");
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

int ClassifyExportField(const TMapRecord& e, const std::optional<TExportColumn>& c) {
  if (e.Kind == 1) return 7;
  if (e.Converter) return 8;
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
  const fs::path tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()));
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
    out.close();
    if (!out) fail();
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) fail();
}

}  // namespace kelmoria
