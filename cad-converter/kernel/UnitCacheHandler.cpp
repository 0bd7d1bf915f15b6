/*
 * Reads a line-based drawing dump into a list of named blocks, then draws a block found by name or
 * writes it as EGMS, GEO or info text. ReadBlocklistFromFile picks a decoding from the first bytes
 * and hands a line source to ReadLisp, which turns the first field of a line into a Create call on
 * the innermost open block. References to blocks not yet defined stay open until GetMissingBlocks
 * runs after the last line. The output methods share one path: DrawTarget looks up the block, a
 * fresh TVisitGuard is entered with it, and the block walks its own entities.
 */
#include "UnitCacheHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppHooks.h"
#include "TextCodec.h"

namespace kelmoria::cadkern {

namespace {

// Decodes two bytes at a time and joins a surrogate pair into one code point: D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An odd byte at the end is ignored.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    // i + 3 must lie inside the text, since the second unit takes bytes i + 2 and i + 3. A high
    // surrogate at the very end falls through as a lone one.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t l = unit(i + 2);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
        // Together with the loop's own step this moves past both units of the pair.
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// A keyword compared as the upper-case form of the field (ASCII letters).
bool IsKeyword(std::string_view field, std::string_view upper) {
  // Equal lengths keep upper[i] in range and make this a whole-word match, so "LINE" does not
  // match a field "POLYLINE".
  if (field.size() != upper.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

bool HasHighBytes(std::string_view s) {
  // eight bytes at a time: dumps are ASCII nearly throughout
  const char* p = s.data();
  const char* const end = p + s.size();
  for (; end - p >= 8; p += 8) {
    // Copied rather than read through a cast pointer, because p need not be aligned for a 64-bit
    // load. The mask tests the top bit of each byte, so byte order does not matter.
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080u) return true;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  return false;
}

// The text of a TEXT field: enclosing double quotes removed, doubled ones
// made single.
std::string DequotedText(std::string_view field) {
  // A field that does not open with a quote is returned unchanged, inner quotes included.
  if (field.empty() || field[0] != '"') return std::string(field);
  std::string r;
  for (std::size_t i = 1; i < field.size(); ++i) {
    if (field[i] == '"') {
      if (i + 1 < field.size() && field[i + 1] == '"') {
        r += '"';
        ++i;
        continue;
      }
      // A single quote closes the text and whatever follows it is dropped: "5"" pipe" gives 5"
      // pipe. Without a closing quote the text runs to the end of the field.
      break;
    }
    r += field[i];
  }
  return r;
}

// Takes three consecutive fields from i on. The conversion order decides which bad number is
// reported first, so ReadLisp also puts its points and numbers into locals before it calls a
// Create method.
TDoubleArrayPoint PointAt(const TFieldViews& f, std::size_t i) {
  // braced initialisers are evaluated in order
  return TDoubleArrayPoint{StrToFloat(Field(f, i)), StrToFloat(Field(f, i + 1)), StrToFloat(Field(f, i + 2))};
}
double NumberAt(const TFieldViews& f, std::size_t i) { return StrToFloat(Field(f, i)); }

// The lines of a dump file, read in pieces as the reader walks on, so that
// the whole text is never held at once. A piece is never moved: a line cut
// by the end of a piece is copied to the start of the next one, so the
// lines handed out stay where they are until they are released.
class TDumpFileLines final : public TDumpLineSource {
 public:
  // cp1252: the bytes are Windows-1252 (no byte-order mark); ASCII stays
  // as it is, so each piece can be converted on its own.
  TDumpFileLines(std::ifstream& in, const std::string& fileName, bool cp1252)
      : m_in(in), m_fileName(fileName), m_cp1252(cp1252) {}

  // Reads on until the line is held or the file has ended. One piece may not be enough, as a long
  // line can span several without completing.
  bool Has(std::size_t index) override {
    while (index >= m_first + Kept() && !m_ended) ReadPiece();
    return index < m_first + Kept();
  }
  // Valid for lines from m_first up to the last one Has has confirmed; there is no range check.
  // With m_head 3 and m_first 103, index 105 is m_lines[5].
  std::string_view Get(std::size_t index) const override { return m_lines[m_head + index - m_first].text; }
  // Gives up the lines before index. m_head and m_first rise together, which keeps the arithmetic
  // in Get right, and the loop stops early when no line is left.
  void Release(std::size_t index) override {
    while (m_first < index && Kept() > 0) {
      ++m_head;
      ++m_first;
    }
    // pieces before the one the first kept line lies in are done
    if (m_pieces.empty()) return;
    // With no line kept, the newest piece stays and the earlier ones go. Otherwise the piece
    // number stored with the first kept line marks the oldest piece still needed.
    const std::size_t keep = Kept() == 0 ? m_piecesGone + m_pieces.size() - 1 : m_lines[m_head].piece;
    while (m_piecesGone < keep) {
      // At most two buffers are held for reuse, so memory does not grow with the length of the
      // file.
      if (m_spare.size() < 2) m_spare.push_back(std::move(m_pieces.front()));
      m_pieces.pop_front();
      ++m_piecesGone;
    }
  }

 private:
  struct TLine {
    std::string_view text;
    std::size_t piece;
  };

  // Adds one piece: the unfinished line carried over from the last one, followed by new bytes,
  // which are then cut into lines. What remains after the last line end goes back into m_carry,
  // unless the file has ended.
  void ReadPiece() {
    // a line longer than a piece doubles the read, so it is copied only
    // a few times; the buffers of released pieces are used again
    std::string piece;
    if (!m_spare.empty()) {
      piece = std::move(m_spare.back());
      m_spare.pop_back();
    }
    const std::size_t carried = m_carry.size();
    piece.assign(m_carry);
    m_carry.clear();
    piece.resize(carried + std::max(TCacheHandler::kFilePiece, carried));
    m_in.read(piece.data() + carried, static_cast<std::streamsize>(piece.size() - carried));
    if (m_in.bad()) throw EOSError::FromErrno(errno, "Datei " + m_fileName + " kann nicht gelesen werden");
    const std::size_t got = static_cast<std::size_t>(m_in.gcount());
    piece.resize(carried + got);
    // A file that ends exactly at the end of a read does not set eof yet. The next read then gets
    // 0 bytes, and that ends it.
    const bool last = got == 0 || m_in.eof();
    // ASCII stays as it is, so the carried start converts with the rest
    if (m_cp1252 && HasHighBytes(std::string_view(piece).substr(carried))) {
      // Converts just the bytes read now. The carried start went through this in an earlier piece,
      // and a second conversion would garble it: E4 became C3 A4, which would then be taken for
      // two characters.
      std::string converted = Cp1252ToUtf8(std::string_view(piece).substr(carried));
      piece.resize(carried);
      piece += converted;
    }
    // Drops the entries already released. m_first stays as it is, because it names the line at
    // m_head, and that line is now at position 0.
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(m_head));
    m_head = 0;
    // The piece goes to its final place before views into it are made, since moving a short string
    // can change the address of its characters. A deque leaves its other elements where they are
    // when one is added at the back or removed at the front.
    m_pieces.push_back(std::move(piece));
    const std::string& text = m_pieces.back();
    // Counted from the start of the file, so the number stays right after pieces are removed from
    // the front.
    const std::size_t id = m_piecesGone + m_pieces.size() - 1;
    const char* const base = text.data();
    const char* const end = base + text.size();
    const char* start = base;
    // The previous piece ended in a CR, which already closed its line. An LF here belongs to that
    // CR and would otherwise add an empty line.
    if (m_dropLf && start < end && *start == '\n') ++start;
    m_dropLf = false;
    for (;;) {
      // lines end at LF, CR or CR LF; a CR is rare, so both are looked
      // for with memchr
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
      const char* const stop = lf ? lf : end;
      // Searched just up to the LF found above, so a CR found here comes first and ends the line.
      const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(stop - start)));
      const char* const eol = cr ? cr : lf;
      if (!eol) break;
      m_lines.push_back({std::string_view(start, static_cast<std::size_t>(eol - start)), id});
      start = eol + 1;
      if (cr) {
        if (start < end) {
          if (*start == '\n') ++start;
        } else {
          m_dropLf = true;  // the LF of a CR LF may open the next piece
        }
      }
    }
    const std::size_t rest = static_cast<std::size_t>(end - start);
    if (last) {
      // Text after the last line end counts as a line of its own, while a file ending in a line
      // end gets no extra empty line.
      if (rest > 0) m_lines.push_back({std::string_view(start, rest), id});
      m_ended = true;
    } else {
      m_carry.assign(start, rest);
    }
  }

  // The stream and the file name are held by reference and must outlive this object.
  std::ifstream& m_in;
  const std::string& m_fileName;
  bool m_cp1252;
  bool m_ended = false;
  bool m_dropLf = false;
  std::string m_carry;
  std::deque<std::string> m_pieces;
  std::vector<std::string> m_spare;
  // Pieces removed from the front so far; added to a position in m_pieces it gives the piece
  // number stored in TLine.
  std::size_t m_piecesGone = 0;
  // the lines read so far from m_head on; released ones go at the next read
  std::vector<TLine> m_lines;
  std::size_t m_head = 0;
  std::size_t m_first = 0;  // the dump's index of m_lines[m_head]
  std::size_t Kept() const { return m_lines.size() - m_head; }
};

// Ends every written line with CR LF. With dropBlank, lines that are empty or hold nothing but
// spaces are left out.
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

// Follows the same line-end rules as TDumpFileLines, so both sources number lines alike:
// "a\r\n\nb" gives "a", "" and "b".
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

// Loads the whole file at once. A byte-order mark decides the encoding; without one, a single byte
// of 0x80 or above makes the whole text count as Windows-1252, so UTF-8 needs its mark to be
// recognised.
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

// The list holds blocks by pointer, so the returned reference stays good while more blocks are
// added; ReadLisp relies on this for its open blocks. The callback captures this, which ties the
// blocks to the handler at its present address.
TCacheBlock& TCacheHandler::NewBlock(std::string aName) {
  auto& b = FBlockList.Add(std::make_unique<TCacheBlock>(std::move(aName)));
  b.ErrorProtocolEvent = [this](const std::string& m) { DoErrorProtocol(m); };
  return b;
}

// A path that is not a regular file is refused before the cache is touched. Once past that check
// the old blocks are gone, even if opening or reading then fails.
void TCacheHandler::ReadBlocklistFromFile(const std::string& aFilename) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFilename, ec))
    throw std::logic_error("Assertion fehlgeschlagen (UnitCacheHandler)");
  ClearCache();
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) throw EOSError::FromErrno(errno, "Datei " + aFilename + " kann nicht geöffnet werden");
  char mark[3] = {};
  in.read(mark, 3);
  const std::string_view head(mark, static_cast<std::size_t>(in.gcount()));
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    // UTF-16 dumps are rare and small: converted as a whole
    in.close();
    const TDumpLines lines = LoadLines(aFilename);
    TDumpLineList source(lines);
    if (source.Has(1)) {
      ReadLisp(source);
      GetMissingBlocks();
    }
    return;
  }
  const bool utf8 = head == "\xEF\xBB\xBF";
  // A file shorter than three bytes leaves the stream in a failed state, in which seekg would not
  // work.
  in.clear();
  in.seekg(utf8 ? 3 : 0);
  TDumpFileLines source(in, aFilename, !utf8);
  if (source.Has(1)) {
    ReadLisp(source);
    GetMissingBlocks();
  }
}

void TCacheHandler::ReadLisp(const TDumpLines& aLisp) {
  TDumpLineList source(aLisp);
  ReadLisp(source);
}

// Adds blocks to the list without emptying it first and leaves unknown references open;
// ReadBlocklistFromFile does both steps around this call.
void TCacheHandler::ReadLisp(TDumpLineSource& aLisp) {
  FLayerList.clear();
  SplitFields(aLisp.Line(0), FLayerList);

  // Nested definitions are kept on a stack rather than in recursion, so a
  // dump of many nested blocks cannot exhaust the call stack.
  std::vector<TCacheBlock*> open;
  TFieldViews f;
  std::size_t pos = 1;
  bool modelRead = false;
  while (aLisp.Has(pos)) {
    // Lines before pos may go, because the branches copy the text they keep into strings. The
    // views in f point into the current line and are filled anew for the next one.
    aLisp.Release(pos);
    if (open.empty()) {
      if (!modelRead) {
        modelRead = true;
        open.push_back(&NewBlock(kModelBlockName));
      } else {
        SplitFields(aLisp.Get(pos), f);
        open.push_back(&NewBlock(std::string(Field(f, 1))));
        ++pos;
      }
      continue;
    }
    const std::string_view line = aLisp.Get(pos);
    if (StartsWithEndOf(line)) {
      // Returns to the enclosing block, whose entities may go on after a nested definition.
      // Closing the outermost one empties the stack, and the next line then starts a new block.
      open.pop_back();
      ++pos;
      continue;
    }
    TCacheBlock& block = *open.back();
    SplitFields(line, f);
    const std::string_view keyword = Field(f, 0);
    // fields are converted in their order, so the first bad one is reported
    if (IsKeyword(keyword, "LINE")) {
      const auto start = PointAt(f, 2);
      const auto end = PointAt(f, 5);
      const double length = NumberAt(f, 8);
      block.CreateLine(std::string(Field(f, 1)), start, end, length);
      ++pos;
    } else if (IsKeyword(keyword, "LWPOLYLINE")) {
      // The callee moves pos past the header and its vertex lines, so there is no step here. The
      // same holds for the other polyline kinds.
      block.CreateLWPolyline(aLisp, pos);
    } else if (IsKeyword(keyword, "POLYLINE")) {
      const std::int32_t flag = StrToInt(Field(f, 2));
      // Flags 0 and 1 lead to vertex lines read as 3D segments, 64 to a mesh with vertex and face
      // lines. For another flag just the header is skipped, so lines following it are read as
      // entries of their own.
      if (flag == 0 || flag == 1) {
        block.CreateHWPolyline(aLisp, pos);
      } else if (flag == 64) {
        block.CreatePolyFaceMesh(aLisp, pos);
      } else {
        block.DoErrorProtocol("Polyline-Flag " + std::string(f[2]) + " unknown!");
        ++pos;
      }
    } else if (IsKeyword(keyword, "INSERT")) {
      std::string name(Field(f, 2));
      const auto position = PointAt(f, 3);
      const auto scale = PointAt(f, 6);
      const double rotation = NumberAt(f, 9);
      const auto normal = PointAt(f, 10);
      auto& ref = block.CreateBlockRef(std::string(Field(f, 1)), std::move(name), position, scale, rotation, normal);
      // a block defined later is resolved after the whole dump is read
      if (TCacheBlock* target = FindBlock(ref.BlockName())) ref.SetBlockRef(target);
      ++pos;
    } else if (IsKeyword(keyword, "ARC")) {
      const auto centre = PointAt(f, 2);
      const double radius = NumberAt(f, 5), start = NumberAt(f, 6), end = NumberAt(f, 7), total = NumberAt(f, 8);
      const auto normal = PointAt(f, 9);
      block.CreateArc(std::string(Field(f, 1)), centre, radius, start, end, total, normal);
      ++pos;
    } else if (IsKeyword(keyword, "POINT")) {
      block.CreatePoint(std::string(Field(f, 1)), PointAt(f, 2));
      ++pos;
    } else if (IsKeyword(keyword, "CIRCLE")) {
      const auto centre = PointAt(f, 2);
      const double radius = NumberAt(f, 5);
      const auto normal = PointAt(f, 6);
      block.CreateCircle(std::string(Field(f, 1)), centre, radius, normal);
      ++pos;
    } else if (IsKeyword(keyword, "TEXT")) {
      const auto insertion = PointAt(f, 2);
      std::string text = DequotedText(Field(f, 5));
      const double height = NumberAt(f, 6), rotation = NumberAt(f, 7), width = NumberAt(f, 8);
      const auto normal = PointAt(f, 9);
      block.CreateText(std::string(Field(f, 1)), insertion, std::move(text), height, rotation, width, normal);
      ++pos;
    } else if (IsKeyword(keyword, "3DFACE")) {
      std::array<TDoubleArrayPoint, 4> corners;
      // The corners start at fields 2, 5, 8 and 11.
      for (std::size_t i = 0; i < 4; ++i) corners[i] = PointAt(f, 2 + 3 * i);
      block.CreateFace(std::string(Field(f, 1)), corners);
      ++pos;
    } else if (IsKeyword(keyword, "ELLIPSE")) {
      const auto centre = PointAt(f, 2);
      const auto normal = PointAt(f, 5);
      const auto axis = PointAt(f, 8);
      const double major = NumberAt(f, 11), minor = NumberAt(f, 12), start = NumberAt(f, 13), end = NumberAt(f, 14);
      block.CreateEllipse(std::string(Field(f, 1)), centre, normal, axis, major, minor, start, end);
      ++pos;
    } else if (IsKeyword(keyword, "BLOCK")) {
      // A nested block joins the same flat list as the others; the nesting exists just in the
      // stack. Entities go to the new block until its end line.
      open.push_back(&NewBlock(std::string(Field(f, 1))));
      ++pos;
    } else {
      block.DoErrorProtocol("Entity unknown " + std::string(f[0]));
      ++pos;
    }
  }
}

// Looks up by name each reference that is still open. SetBlockRef raises for a name that was not
// defined anywhere, so the first such reference ends the pass. The class name check makes the
// static cast valid.
void TCacheHandler::GetMissingBlocks() {
  for (std::size_t i = 0; i < FBlockList.Count(); ++i)
    for (const auto& e : FBlockList[i].EntityList())
      if (auto* ref = e->IsBlockRef() ? static_cast<TCacheBlockRef*>(e.get()) : nullptr; ref && ref->NeedsBlock())
        ref->SetBlockRef(FindBlock(ref->BlockName()));
}

void TCacheHandler::ClearCache() { FBlockList.Clear(); }

// An unknown name is ignored. References are reset before the block is removed, as they hold plain
// pointers to it.
void TCacheHandler::ClearCacheBlock(const std::string& aBlockName) {
  TCacheBlock* gone = FindBlock(aBlockName);
  if (!gone) return;
  // references to it must not dangle: they become unresolved
  for (std::size_t i = 0; i < FBlockList.Count(); ++i)
    for (const auto& e : FBlockList[i].EntityList())
      if (auto* ref = e->IsBlockRef() ? static_cast<TCacheBlockRef*>(e.get()) : nullptr; ref && ref->CacheBlock() == gone)
        ref->ResetBlockRef();
  FBlockList.Remove(*gone);
}

// Reports an unknown name and returns null; the callers then draw nothing or return an empty text.
TCacheBlock* TCacheHandler::DrawTarget(const std::string& aBlockName) const {
  TCacheBlock* b = FindBlock(aBlockName);
  if (!b) DoErrorProtocol("Block " + aBlockName + " nicht gefunden");
  return b;
}

void TCacheHandler::Draw(const std::string& aBlockName, IScene& aScene) const {
  const TCacheBlock* b = DrawTarget(aBlockName);
  if (!b) return;
  TVisitGuard guard;
  // The starting block is entered by hand, so that a reference leading back to it counts as a
  // cycle. No Leave is needed, as the guard ends with this call.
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
  // The body is collected apart from the frame lines so that blank lines can be dropped from it.
  // The frame is written even when the body is empty.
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
  // The counts come first in the text, so vertices and faces are gathered in separate lists before
  // anything is written: 8 vertices and 6 faces give "8 6 1". Blank lines are kept below, which
  // keeps the counts equal to the lines that follow.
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
