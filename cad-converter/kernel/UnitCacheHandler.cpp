#include "UnitCacheHandler.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppHooks.h"
#include "TextCodec.h"

namespace kelmoria::cadkern {

namespace {

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t l = unit(i + 2);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

bool HasHighBytes(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// The text of a TEXT field: enclosing double quotes removed, doubled ones
// made single.
std::string DequotedText(const std::string& field) {
  if (field.empty() || field[0] != '"') return field;
  std::string r;
  for (std::size_t i = 1; i < field.size(); ++i) {
    if (field[i] == '"') {
      if (i + 1 < field.size() && field[i + 1] == '"') {
        r += '"';
        ++i;
        continue;
      }
      break;
    }
    r += field[i];
  }
  return r;
}

TDoubleArrayPoint PointAt(const TFields& f, std::size_t i) {
  // braced initialisers are evaluated in order
  return TDoubleArrayPoint{StrToFloat(Field(f, i)), StrToFloat(Field(f, i + 1)), StrToFloat(Field(f, i + 2))};
}
double NumberAt(const TFields& f, std::size_t i) { return StrToFloat(Field(f, i)); }

std::string JoinLines(const TStringList& lines, bool dropBlank) {
  std::string out;
  for (const auto& l : lines) {
    if (dropBlank && l.find_first_not_of(' ') == std::string::npos) continue;
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace

TDumpLines TCacheHandler::SplitLines(const std::string& aText) {
  TDumpLines lines;
  std::size_t start = 0;
  const std::size_t n = aText.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = aText[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(aText, start, i - start);
    if (c == '\r' && i + 1 < n && aText[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.emplace_back(aText, start, n - start);
  return lines;
}

TDumpLines TCacheHandler::LoadLines(const std::string& aFilename) {
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) throw EOSError::FromErrno(errno, "Datei " + aFilename + " kann nicht geöffnet werden");
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw EOSError::FromErrno(errno, "Datei " + aFilename + " kann nicht gelesen werden");
  std::string bytes = std::move(buf).str();

  std::string text;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text = bytes.substr(3);
  else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
    text = FromUtf16(std::string_view(bytes).substr(2), false);
  else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
    text = FromUtf16(std::string_view(bytes).substr(2), true);
  else if (HasHighBytes(bytes))
    text = Cp1252ToUtf8(bytes);
  else
    text = std::move(bytes);
  return SplitLines(text);
}

void TCacheHandler::DoErrorProtocol(const std::string& aMessage) const {
  if (ErrorProtocolEvent) ErrorProtocolEvent(aMessage);
}

TCacheBlock& TCacheHandler::NewBlock(std::string aName) {
  auto& b = FBlockList.Add(std::make_unique<TCacheBlock>(std::move(aName)));
  b.ErrorProtocolEvent = [this](const std::string& m) { DoErrorProtocol(m); };
  return b;
}

void TCacheHandler::ReadBlocklistFromFile(const std::string& aFilename) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFilename, ec))
    throw std::logic_error("Assertion fehlgeschlagen (UnitCacheHandler)");
  ClearCache();
  const TDumpLines lines = LoadLines(aFilename);
  if (lines.size() > 1) {
    ReadLisp(lines);
    GetMissingBlocks();
  }
}

void TCacheHandler::ReadLisp(const TDumpLines& aLisp) {
  FLayerList.clear();
  SplitFields(Line(aLisp, 0), FLayerList);

  // Nested definitions are kept on a stack rather than in recursion, so a
  // dump of many nested blocks cannot exhaust the call stack.
  std::vector<TCacheBlock*> open;
  TFields f;
  std::size_t pos = 1;
  bool modelRead = false;
  while (pos < aLisp.size()) {
    if (open.empty()) {
      if (!modelRead) {
        modelRead = true;
        open.push_back(&NewBlock(kModelBlockName));
      } else {
        SplitFields(aLisp[pos], f);
        open.push_back(&NewBlock(Field(f, 1)));
        ++pos;
      }
      continue;
    }
    const std::string& line = aLisp[pos];
    if (StartsWithEndOf(line)) {
      open.pop_back();
      ++pos;
      continue;
    }
    TCacheBlock& block = *open.back();
    SplitFields(line, f);
    const std::string keyword = AsciiUpperCase(Field(f, 0));
    // fields are converted in their order, so the first bad one is reported
    if (keyword == "LINE") {
      const auto start = PointAt(f, 2);
      const auto end = PointAt(f, 5);
      const double length = NumberAt(f, 8);
      block.CreateLine(Field(f, 1), start, end, length);
      ++pos;
    } else if (keyword == "LWPOLYLINE") {
      block.CreateLWPolyline(aLisp, pos);
    } else if (keyword == "POLYLINE") {
      const std::int32_t flag = StrToInt(Field(f, 2));
      if (flag == 0 || flag == 1) {
        block.CreateHWPolyline(aLisp, pos);
      } else if (flag == 64) {
        block.CreatePolyFaceMesh(aLisp, pos);
      } else {
        block.DoErrorProtocol("Polyline-Flag " + f[2] + " unknown!");
        ++pos;
      }
    } else if (keyword == "INSERT") {
      const std::string& name = Field(f, 2);
      const auto position = PointAt(f, 3);
      const auto scale = PointAt(f, 6);
      const double rotation = NumberAt(f, 9);
      const auto normal = PointAt(f, 10);
      auto& ref = block.CreateBlockRef(Field(f, 1), name, position, scale, rotation, normal);
      // a block defined later is resolved after the whole dump is read
      if (TCacheBlock* target = FindBlock(ref.BlockName())) ref.SetBlockRef(target);
      ++pos;
    } else if (keyword == "ARC") {
      const auto centre = PointAt(f, 2);
      const double radius = NumberAt(f, 5), start = NumberAt(f, 6), end = NumberAt(f, 7), total = NumberAt(f, 8);
      const auto normal = PointAt(f, 9);
      block.CreateArc(Field(f, 1), centre, radius, start, end, total, normal);
      ++pos;
    } else if (keyword == "POINT") {
      block.CreatePoint(Field(f, 1), PointAt(f, 2));
      ++pos;
    } else if (keyword == "CIRCLE") {
      const auto centre = PointAt(f, 2);
      const double radius = NumberAt(f, 5);
      const auto normal = PointAt(f, 6);
      block.CreateCircle(Field(f, 1), centre, radius, normal);
      ++pos;
    } else if (keyword == "TEXT") {
      const auto insertion = PointAt(f, 2);
      std::string text = DequotedText(Field(f, 5));
      const double height = NumberAt(f, 6), rotation = NumberAt(f, 7), width = NumberAt(f, 8);
      const auto normal = PointAt(f, 9);
      block.CreateText(Field(f, 1), insertion, std::move(text), height, rotation, width, normal);
      ++pos;
    } else if (keyword == "3DFACE") {
      std::array<TDoubleArrayPoint, 4> corners;
      for (std::size_t i = 0; i < 4; ++i) corners[i] = PointAt(f, 2 + 3 * i);
      block.CreateFace(Field(f, 1), corners);
      ++pos;
    } else if (keyword == "ELLIPSE") {
      const auto centre = PointAt(f, 2);
      const auto normal = PointAt(f, 5);
      const auto axis = PointAt(f, 8);
      const double major = NumberAt(f, 11), minor = NumberAt(f, 12), start = NumberAt(f, 13), end = NumberAt(f, 14);
      block.CreateEllipse(Field(f, 1), centre, normal, axis, major, minor, start, end);
      ++pos;
    } else if (keyword == "BLOCK") {
      open.push_back(&NewBlock(Field(f, 1)));
      ++pos;
    } else {
      block.DoErrorProtocol("Entity unknown " + f[0]);
      ++pos;
    }
  }
}

void TCacheHandler::GetMissingBlocks() {
  for (std::size_t i = 0; i < FBlockList.Count(); ++i)
    for (const auto& e : FBlockList[i].EntityList())
      if (auto* ref = dynamic_cast<TCacheBlockRef*>(e.get()); ref && ref->NeedsBlock())
        ref->SetBlockRef(FindBlock(ref->BlockName()));
}

void TCacheHandler::ClearCache() { FBlockList.Clear(); }

void TCacheHandler::ClearCacheBlock(const std::string& aBlockName) {
  TCacheBlock* gone = FindBlock(aBlockName);
  if (!gone) return;
  // references to it must not dangle: they become unresolved
  for (std::size_t i = 0; i < FBlockList.Count(); ++i)
    for (const auto& e : FBlockList[i].EntityList())
      if (auto* ref = dynamic_cast<TCacheBlockRef*>(e.get()); ref && ref->CacheBlock() == gone) ref->ResetBlockRef();
  FBlockList.Remove(*gone);
}

TCacheBlock* TCacheHandler::DrawTarget(const std::string& aBlockName) const {
  TCacheBlock* b = FindBlock(aBlockName);
  if (!b) DoErrorProtocol("Block " + aBlockName + " nicht gefunden");
  return b;
}

void TCacheHandler::Draw(const std::string& aBlockName, IScene& aScene) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return;
  TVisitGuard guard;
  guard.Enter(*b);
  b->Draw(aScene, TMatrix4f::Identity(), guard);
}

void TCacheHandler::Draw(const std::string& aBlockName, IScene& aScene, const TStringList& aLayers) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return;
  const TLayerFilter filter(aLayers);
  TVisitGuard guard;
  guard.Enter(*b);
  b->Draw(aScene, filter, TMatrix4f::Identity(), guard);
}

std::string TCacheHandler::GetEGMSBlock(const std::string& aBlockName) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return {};
  TStringList lines{"EGM version 1 0", "common egm_type 0 x2DSYMBOL", "begin gr2dobj compound 0",
                    "    gr2dobj layer 0 GRAFIK", "    gr2dobj color 0 0 0 0"};
  TStringList body;
  TVisitGuard guard;
  guard.Enter(*b);
  b->WriteEGMS("  ", body, guard);
  for (auto& l : body)
    if (l.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(l));
  lines.push_back("end gr2dobj compound 0");
  return JoinLines(lines, false);
}

std::string TCacheHandler::GetGEOBlock(const std::string& aBlockName) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return {};
  TStringList vertices, faces;
  TVisitGuard guard;
  guard.Enter(*b);
  b->WriteGeo(vertices, faces, guard);
  std::string out = std::to_string(vertices.size()) + " " + std::to_string(faces.size()) + " 1\r\n";
  out += JoinLines(vertices, false);
  out += JoinLines(faces, false);
  return out;
}

std::string TCacheHandler::GetInfoBlock(const std::string& aBlockName) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return {};
  TStringList lines;
  TVisitGuard guard;
  guard.Enter(*b);
  b->GetInfo("  ", lines, guard);
  return JoinLines(lines, true);
}

}  // namespace kelmoria::cadkern
