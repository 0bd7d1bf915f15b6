/*
 * Reads a DXF file block by block as pairs of group code and value, and turns them into layers
 * that own their entities. ReadFile looks for HEADER, TABLES, BLOCKS and ENTITIES in that order,
 * and the section readers pull their pairs through NextGroupCode. An object ends where the next
 * code 0 begins, so ReadEntityGroups pushes that pair back while its name stays readable through
 * Value(). Blocks come before entities so that inserts can be tied to them. Values that are no
 * numbers raise DXF_read_exception.
 */
#include "DXF_Reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "AppHooks.h"
#include "DXF_TextHelpers.h"
#include "DlgThinkbox.h"
#include "Translation.h"

namespace kelmoria {

DXF_read_exception::DXF_read_exception(const std::string& text, int lineNumber)
    : std::runtime_error(
          lineNumber >= 0 ? text + "\r\nError occured at or near line number " + std::to_string(lineNumber) : text),
      line_(lineNumber) {}

namespace {

// The user's answers through the slots; without them the headless ones.
void PromptWarning(const std::string& text, const std::string& caption) {
  if (const auto& f = PlannerFormatsSlots().DXFWarning) f(text, caption);
}
bool PromptConfirm(const std::string& text, const std::string& caption) {
  const auto& f = PlannerFormatsSlots().DXFConfirm;
  return !f || f(text, caption);
}
void PromptMessage(const std::string& text) {
  if (const auto& f = PlannerFormatsSlots().DXFMessage) f(text);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal integer of the whole text; false when it is not one.
bool ParseInt(std::string_view s, int& out) { return DXFWholeInt(s, out); }

// The text with each "%d" replaced by the next number.
std::string WithNumbers(std::string text, std::initializer_list<long long> numbers) {
  std::size_t at = 0;
  for (long long n : numbers) {
    // The search goes on behind the digits just put in: "%d x %d" with 3 and 4 becomes "3 x 4".
    // Numbers without a "%d" left for them are dropped.
    at = text.find("%d", at);
    if (at == std::string::npos) break;
    const std::string digits = std::to_string(n);
    text.replace(at, 2, digits);
    at += digits.size();
  }
  return text;
}

// Hides the thinking box on every way out of the read.
struct THideBox {
  ~THideBox() { HideThinkingBox(); }
};

}  // namespace

TPlannerFormatsSlots& PlannerFormatsSlots() {
  static TPlannerFormatsSlots s;
  return s;
}

DXF_Reader::DXF_Reader(const std::string& fileName) : fileName_(fileName) {
  // Cleared first, so that a failed open cannot report a leftover value from an earlier call; if
  // it is still 0 afterwards, ENOENT is reported.
  errno = 0;
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_) throw EOSError::FromErrno(errno ? errno : ENOENT, "Datei " + fileName + " kann nicht geöffnet werden");
  // Fill already reads in blocks of BufferSize, so a second buffer inside stdio would bring
  // nothing but another copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  struct stat st {};
  const long long size = ::fstat(fileno(file_), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  Thinking_box().SetPosition(0);
  Thinking_box().SetMax(static_cast<int>(std::min<long long>(size / BufferSize, std::numeric_limits<int>::max())));
}

DXF_Reader::~DXF_Reader() {
  if (file_) std::fclose(file_);
}

DXF_LayerList DXF_Reader::ReleaseLayers() {
  // The index, the cached block list and the unresolved inserts point into the layers, so they are
  // dropped before the caller takes ownership.
  layerIndex_.clear();
  blockList_ = nullptr;
  unresolved_.clear();
  return std::move(layers_);
}

// ---- lines and pairs -------------------------------------------------------

bool DXF_Reader::Fill() {
  // bufferStart_ is the file offset of the block in buffer_, so the old length is added before
  // fill_ is reset. Views into buffer_ do not outlast this call, since fread writes over them.
  bufferStart_ += fill_;
  pos_ = 0;
  fill_ = 0;
  const std::size_t n = std::fread(buffer_, 1, BufferSize, file_);
  if (n > 0) {
    fill_ = static_cast<int>(n);
    status_ = 0;
    Thinking_box().StepIt();
    return true;
  }
  status_ = std::ferror(file_) ? 1 : -1;
  return false;
}

// Leaves the next line, without its break, in lineView_. The view points into buffer_ when the
// whole line lies there and into line_ when it had to be pieced together; a later read may
// overwrite either. False means that the data ended or failed before the line was complete.
bool DXF_Reader::ReadLine() {
  ++lineCount_;
  lineLen_ = 0;
  // Most lines end inside the buffer: they are read where they stand.
  if (pos_ < fill_) {
    const char* start = buffer_ + pos_;
    const char* end = buffer_ + fill_;
    const char* stop = DXFLineEnd(start, end);
    // A CR in the last byte of the block is left to the loop below, because its LF may open the
    // next block.
    const bool lf = stop < end && *stop == '\n', crlf = stop + 1 < end && *stop == '\r' && stop[1] == '\n';
    if (lf || crlf) {
      // A longer line is cut to MaxLineLength, yet pos_ moves past all of it, so the rest is not
      // taken for a line of its own.
      lineView_ = {start, std::min<std::size_t>(static_cast<std::size_t>(stop - start), MaxLineLength)};
      pos_ = static_cast<int>(stop - buffer_) + (crlf ? 2 : 1);
      return true;
    }
  }
  lineView_ = {line_, 0};
  for (;;) {
    if (pos_ >= fill_ && !Fill()) return false;
    // the rest of the line inside the buffer in one go
    const char* start = buffer_ + pos_;
    const char* end = buffer_ + fill_;
    const char* stop = DXFLineEnd(start, end);
    const int take = std::min<int>(static_cast<int>(stop - start), MaxLineLength - lineLen_);
    std::memcpy(line_ + lineLen_, start, take);
    lineLen_ += take;
    lineView_ = {line_, static_cast<std::size_t>(lineLen_)};
    pos_ = static_cast<int>(stop - buffer_);
    if (stop == end) continue;
    ++pos_;
    if (*stop == '\n') return true;
    // CR: ends the line when LF follows, else it is dropped
    if (pos_ >= fill_ && !Fill()) return status_ == -1;
    // After a lone CR the loop goes on with the same line: "AB", CR, "CD", LF gives "ABCD".
    if (buffer_[pos_] == '\n') {
      ++pos_;
      return true;
    }
  }
}

// Returns the group code and leaves the value in valueView_; -2 means that the data ended or the
// code line was no integer. The quick way changes no state until both lines have proved complete,
// so the slow way can start over from the same pos_.
int DXF_Reader::ReadPair() {
  // Both lines inside the buffer: read where they stand, in one go.
  if (pos_ < fill_) {
    const char* const end = buffer_ + fill_;
    // Length of the break at a position: 1 for LF, 2 for CR LF. A lone CR or the end of the block
    // gives 0, which sends the pair to the slow way.
    const auto lineBreak = [end](const char* at) {
      return at < end ? (*at == '\n' ? 1 : (*at == '\r' && at + 1 < end && at[1] == '\n') ? 2 : 0) : 0;
    };
    const char* const code = buffer_ + pos_;
    const char* const codeEnd = DXFLineEnd(code, end);
    const int codeBreak = lineBreak(codeEnd);
    if (codeBreak && codeEnd > code) {
      const char* const value = codeEnd + codeBreak;
      const char* const valueEnd = DXFLineEnd(value, end);
      const int valueBreak = lineBreak(valueEnd);
      std::string_view codeText(code, std::min<std::size_t>(static_cast<std::size_t>(codeEnd - code), MaxLineLength));
      while (!codeText.empty() && codeText.front() == ' ') codeText.remove_prefix(1);
      int parsed = 0;
      if (valueBreak && ParseInt(codeText, parsed)) {
        lineCount_ += 2;
        lineLen_ = 0;
        // Both views from one local: copying one view into the other made
        // the processor wait for the stores it had just made.
        const std::string_view v{value, std::min<std::size_t>(static_cast<std::size_t>(valueEnd - value), MaxLineLength)};
        lineView_ = v;
        valueView_ = v;
        pos_ = static_cast<int>(valueEnd - buffer_) + valueBreak;
        return parsed;
      }
    }
  }
  // Blank lines are skipped before a code but not before a value: a value may be empty, and
  // skipping it would take the next code for the value.
  do {
    if (!ReadLine()) return -2;
  } while (lineView_.empty());
  std::string_view codeText = lineView_;
  while (!codeText.empty() && codeText.front() == ' ') codeText.remove_prefix(1);
  int code = 0;
  if (!ParseInt(codeText, code)) return -2;
  if (!ReadLine()) return -2;
  // A line put together in line_ is kept apart: the next line reuses line_.
  if (lineView_.data() == line_) {
    std::memcpy(value_, line_, lineView_.size());
    valueView_ = {value_, lineView_.size()};
  } else {
    valueView_ = lineView_;
  }
  return code;
}

// Drops codes 5, 100 and 330 (handles and subclass markers), so ReadLayerTable can expect a
// layer's name directly behind its "LAYER" pair. Negative codes pass through and tell the callers
// that no pair is left.
int DXF_Reader::NextGroupCode() {
  if (pushedBack_) {
    pushedBack_ = false;
    return pushedCode_;
  }
  for (;;) {
    const int code = ReadPair();
    if (code == 5 || code == 100 || code == 330) continue;
    return code;
  }
}

// There is room for one pair. Its value is not stored, because valueView_ still holds it while
// nothing else is read; the code must therefore belong to the last pair read.
void DXF_Reader::PushBack(int code) {
  pushedBack_ = true;
  pushedCode_ = code;
}

double DXF_Reader::ValueDouble() const {
  std::string_view s = Trimmed(Value());
  // from_chars accepts no leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  if (DXFPlainDecimal(s, v)) return v;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole text, and isfinite refuses "inf" and "nan", which from_chars
  // takes as valid.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
    throw DXF_read_exception("Invalid Floating point conversion", lineCount_);
  return v;
}

int DXF_Reader::ValueInt() const {
  int v = 0;
  if (!ParseInt(Trimmed(Value()), v)) throw DXF_read_exception("Invalid Integer conversion", lineCount_);
  return v;
}

// Plain ASCII without a backslash needs no conversion and is copied as it is. Other text depends
// on encoding_, which ReadHeader sets, so the header has to be read before any names.
void DXF_Reader::AssignText(std::string& to) const {
  const std::string_view v = Value();
  if (std::all_of(v.begin(), v.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0 && c != '\\'; }))
    to.assign(v);
  else
    to = DXFTextToUtf8(v, encoding_);
}

void DXF_Reader::Skipped(std::string_view name) {
  if (skipped_) skipped_->emplace_back(name);
}

// To be called with nothing pushed back: Offset lies behind such a pair, and Rewind would lose it.
void DXF_Reader::Mark() {
  mark_ = Offset();
  markLine_ = lineCount_;
}

// Back to the mark, its line number included, so that a message after a
// missed section names the line of the file and not of the passes over it.
void DXF_Reader::Rewind() { SeekTo(mark_, markLine_); }

void DXF_Reader::SeekTo(long long offset, int lineCount) {
  // fseeko clears the end-of-file mark but not the error mark, which Fill would later find through
  // ferror and report a plain end as an error.
  std::clearerr(file_);
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    status_ = 1;
    return;
  }
  bufferStart_ = offset;
  fill_ = 0;
  pos_ = 0;
  pushedBack_ = false;
  status_ = 0;
  lineCount_ = lineCount;
}

void DXF_Reader::Notice(const std::string& text) {
  ShowThinkingText(nullptr, text);
  Thinking_box().Wait(1500);
}

// ---- sections --------------------------------------------------------------

bool DXF_Reader::FindSection(std::string_view name) {
  bool found = false;
  if (FindSectionSeen(name, found)) return found;
  return ScanForSection(name);
}

// Answers from the last missed search when it passed the current position:
// the same pairs would be read again with the same result.
bool DXF_Reader::FindSectionSeen(std::string_view name, bool& found) {
  const long long at = Offset();
  // The record covers the stretch from missed_.from to missed_.end. With a pair pushed back,
  // Offset is not where the next pair starts, so a real scan is needed; from is -1 when the
  // recorded scan itself began that way.
  if (pushedBack_ || missed_.from < 0 || at < missed_.from || at > missed_.end) return false;
  // Say HEADER was missed in a file with TABLES, BLOCKS and ENTITIES: after the rewind, TABLES is
  // found in this list and the reader jumps straight behind its name pair. Sections that start
  // before the current position do not count.
  const TSectionSeen* hit = nullptr;
  for (const auto& s : missed_.seen)
    if (s.start >= at && s.name == name) {
      hit = &s;
      break;
    }
  // A real scan would have noted the names it skipped on its way to the hit, so the same entries
  // are added to skipped_ again.
  const long long until = hit ? hit->start : missed_.end;
  if (skipped_)
    for (std::size_t i = 0; i < missed_.skippedAt.size(); ++i)
      if (missed_.skippedAt[i] >= at && missed_.skippedAt[i] < until) {
        std::string value = (*skipped_)[missed_.skippedFrom + i];
        skipped_->push_back(std::move(value));
      }
  if (hit)
    SeekTo(hit->after, hit->line);
  else
    SeekTo(missed_.end, missed_.endLine);
  // SeekTo has reset the status, but a miss must look like a scan that ran to the end of the file.
  if (!hit) status_ = -1;
  found = hit != nullptr;
  return true;
}

// Reads on until 0/SECTION is followed by 2/name; the next pair is then the first of the section.
// Other sections are noted with their places on the way. The notes replace missed_ when the search
// fails, while a hit leaves the older ones standing.
bool DXF_Reader::ScanForSection(std::string_view name) {
  TSectionScan scan;
  scan.from = pushedBack_ ? -1 : Offset();
  scan.skippedFrom = skipped_ ? skipped_->size() : 0;
  const auto skip = [&](long long at) {
    if (!skipped_) return;
    scan.skippedAt.push_back(at);
    Skipped(Value());
  };
  for (;;) {
    const long long start = Offset();
    int code = NextGroupCode();
    if (code < 0) break;
    if (code != 0) continue;
    if (Value() != "SECTION") {
      skip(start);
      continue;
    }
    const long long nameAt = Offset();
    code = NextGroupCode();
    if (code < 0) break;
    if (code == 2 && Value() == name) return true;
    if (code == 2)
      scan.seen.push_back({std::string(Value()), start, Offset(), lineCount_});
    else
      skip(nameAt);
  }
  scan.end = Offset();
  scan.endLine = lineCount_;
  missed_ = std::move(scan);
  return false;
}

bool DXF_Reader::ReadHeader() {
  for (;;) {
    int code = NextGroupCode();
    if (code < 0) return false;
    if (code == 0 && Value() == "ENDSEC") return true;
    if (code == 9 && (Value() == "$ACADVER" || Value() == "$DWGCODEPAGE")) {
      const bool version = Value() == "$ACADVER";
      code = NextGroupCode();
      if (code < 0) return false;
      // The order of the two variables does not matter: a version from AC1021 on overrides a code
      // page, and a code page changes nothing but the undeclared state. As both texts have six
      // characters, text order is number order, so AC1015 stays below AC1021.
      const std::string_view v = Trimmed(Value());
      // 2007 (AC1021) and later hold UTF-8 whatever code page they name
      if (version && v.size() == 6 && v.substr(0, 2) == "AC" && v >= "AC1021") {
        encoding_ = TDXFTextEncoding::Utf8;
      } else if (!version && encoding_ == TDXFTextEncoding::Undeclared && !v.empty()) {
        encoding_ = TDXFTextEncoding::Cp1252;
      }
      continue;
    }
    if (code != 9 || (Value() != "$EXTMIN" && Value() != "$EXTMAX")) continue;
    // Picked before the loop reads on, because Value() then no longer holds the variable's name.
    Point3D& p = Value() == "$EXTMIN" ? extMin_ : extMax_;
    do {
      code = NextGroupCode();
      if (code < 0) return false;
    } while (code != 10);
    p.x = ValueDouble();
    if (NextGroupCode() < 0) return false;
    p.y = ValueDouble();
  }
}

bool DXF_Reader::ReadTables() {
  for (;;) {
    int code = NextGroupCode();
    if (code < 0) return false;
    if (code != 0) continue;
    if (Value() == "ENDSEC") return true;
    if (Value() != "TABLE") continue;
    code = NextGroupCode();
    if (code < 0) return false;
    if (code == 2 && Value() == "LAYER") {
      if (!ReadLayerTable()) return false;
    } else if (code == 2) {
      Skipped(Value());
    } else if (code == 0) {
      PushBack(code);
    }
  }
}

bool DXF_Reader::ReadLayerTable() {
  DXF_Layer* current = nullptr;
  for (;;) {
    int code = NextGroupCode();
    if (code < 0) return false;
    if (code == 0 && Value() == "ENDTAB") return true;
    if (code == 0 && Value() == "LAYER") {
      code = NextGroupCode();
      if (code < 0) return false;
      // Cleared so that a colour behind an unnamed entry does not land on the layer before it.
      current = nullptr;
      if (code == 2) {
        // a second entry of the same name is a layer of its own
        std::string name;
        AssignText(name);
        layers_.push_back(std::make_unique<DXF_Layer>(std::move(name)));
        current = layers_.back().get();
        // try_emplace keeps the first layer of a name, so entities go to that one and not to a
        // later duplicate.
        layerIndex_.try_emplace(current->Name, current);
      } else if (code == 0) {
        PushBack(code);
      }
    } else if (code == 62) {
      if (current) current->ColorIndex = ValueInt();
    } else if (code == 0) {
      Skipped(Value());
    }
  }
}

// Finds the layer or makes it, so an entity may name one the table lacks. The pointers in the
// index stay good while layers_ grows, as the layers themselves sit behind unique_ptr.
DXF_Layer* DXF_Reader::LayerNamed(const std::string& name) {
  if (const auto it = layerIndex_.find(name); it != layerIndex_.end()) return it->second;
  layers_.push_back(std::make_unique<DXF_Layer>(name));
  DXF_Layer* layer = layers_.back().get();
  layerIndex_.emplace(name, layer);
  return layer;
}

TEntityStorage* DXF_Reader::StorageOf(const DXF_Layer* layer) {
  auto& s = storage_[layer];
  if (!s) s = std::make_unique<TEntityStorage>();
  return s.get();
}

Entity_List* DXF_Reader::BlockList() {
  // blocks are filed into layer "0" only, so the first list found stays it
  if (!blockList_)
    for (auto& layer : layers_)
      if (Entity_List* list = layer->FindList("Block_")) {
        blockList_ = list;
        break;
      }
  // Null until a block has been filed; nothing is cached then, and the next call searches again.
  return blockList_;
}

void DXF_Reader::ResolveUnresolved() {
  for (Insert_* insert : unresolved_) insert->ResolveBlockRefs(BlockList());
}

bool DXF_Reader::ReadBlocks() {
  // A block may insert one that is defined further down, so open references are tried again when
  // the section is over. The destructor does this on each way out: ENDSEC, end of data or an
  // exception.
  struct TResolveAtEnd {
    DXF_Reader* reader;
    ~TResolveAtEnd() { reader->ResolveUnresolved(); }
  } resolveAtEnd{this};
  for (;;) {
    const int code = NextGroupCode();
    if (code < 0) return false;
    if (code != 0) continue;
    if (Value() == "ENDSEC") return true;
    if (Value() == "BLOCK" && !ReadBlock()) return false;
  }
}

bool DXF_Reader::ReadBlock() {
  abstract_entity e;
  if (!ReadEntityGroups(e)) return false;
  LayerNamed(e.layer);
  DXF_Layer* layer0 = LayerNamed("0");
  auto created = std::make_unique<Block_>(e.name, e.p1);
  Block_* block = created.get();
  // Filed before its entities are read, so a block cut short by an error keeps what it had. The
  // raw pointer stays good because the layer now owns the object.
  layer0->AddEntity(std::move(created));
  for (;;) {
    const int code = NextGroupCode();
    if (code < 0) return false;
    if (code != 0) continue;
    std::unique_ptr<DXF_Entity> entity;
    DXF_Layer* layer = nullptr;
    const TDispatch d = Dispatch("ENDBLK", entity, layer);
    if (d == TDispatch::End) return true;
    // The entity goes to the block and not to the layer Dispatch found, though that layer now
    // exists.
    if (entity) block->Entities.push_back(std::move(entity));
  }
}

bool DXF_Reader::ReadEntities() {
  for (;;) {
    const int code = NextGroupCode();
    if (code < 0) return false;
    if (code != 0) continue;
    // The try sits inside the loop so that reading can go on after a bad entity: its remaining
    // pairs have codes other than 0 and are passed over up to the next object.
    try {
      std::unique_ptr<DXF_Entity> entity;
      DXF_Layer* layer = nullptr;
      const TDispatch d = Dispatch("ENDSEC", entity, layer);
      if (d == TDispatch::End) return true;
      if (entity && layer) layer->AddEntity(std::move(entity));
    } catch (const DXF_read_exception& ex) {
      HideThinkingBox();
      // Thrown from a handler, this is not caught by the one below; it leaves for ReadFile, which
      // shows it without a line number.
      if (!PromptConfirm(ex.what(), "DXF read error warning")) throw DXF_read_exception("User aborted", -1);
      ShowThinkingProgress(nullptr, "Reading DXF file...");
    } catch (const std::exception& ex) {
      PromptMessage(ex.what());
    }
  }
}

// ---- entities --------------------------------------------------------------

bool DXF_Reader::ReadEntityGroups(abstract_entity& e) {
  // Reset, because ReadPolyline passes the same record for each vertex, and none may inherit
  // values from the one before.
  e = abstract_entity{};
  for (;;) {
    const int code = NextGroupCode();
    if (code < 0) return false;
    switch (code) {
      case 0: {
        // The pair belongs to the next object. Value() already gives its name, which ReadInsert
        // and ReadPolyline use to spot SEQEND.
        PushBack(0);
        const Point3D n = NormalizePoint3D(e.extrusion);
        // a zero extrusion has no direction: the default stands
        e.extrusion = SamePoint3D(n, {0, 0, 0}) ? Point3D{0, 0, 1} : n;
        return true;
      }
      case 1:
        AssignText(e.text);
        break;
      case 2:
        AssignText(e.name);
        break;
      case 3:
        AssignText(e.prompt);
        break;
      case 8:
        AssignText(e.layer);
        break;
      case 10:
        e.p1.x = ValueDouble();
        break;
      case 20:
        e.p1.y = ValueDouble();
        break;
      case 30:
        e.p1.z = ValueDouble();
        break;
      case 11:
        e.p2.x = ValueDouble();
        break;
      case 21:
        e.p2.y = ValueDouble();
        break;
      case 31:
        e.p2.z = ValueDouble();
        break;
      case 12:
        e.p3.x = ValueDouble();
        break;
      case 22:
        e.p3.y = ValueDouble();
        break;
      case 32:
        e.p3.z = ValueDouble();
        break;
      case 13:
        e.p4.x = ValueDouble();
        break;
      case 23:
        e.p4.y = ValueDouble();
        break;
      case 33:
        e.p4.z = ValueDouble();
        break;
      case 38:
        e.elevation = ValueDouble();
        break;
      case 39:
        e.thickness = ValueDouble();
        break;
      case 40:
        // Also the radius: ReadSimple hands this field to circles and arcs.
        e.height = ValueDouble();
        break;
      case 41:
        e.scale.x = ValueDouble();
        break;
      case 42:
        e.scale.y = ValueDouble();
        break;
      case 43:
        e.scale.z = ValueDouble();
        break;
      case 50:
        e.angle1 = ValueDouble();
        break;
      case 51:
        e.angle2 = ValueDouble();
        break;
      case 62:
        e.color = ValueInt();
        break;
      case 66:
        e.attribsFollow = ValueInt();
        break;
      case 70:
        e.flags = ValueInt();
        break;
      case 71:
        // The meaning of groups 71 to 74 depends on the entity: they are the vertex numbers of a
        // polyface face, while 71 and 72 give the size of a mesh. Texts and attributes use 72 as
        // well.
        e.group71 = ValueInt();
        break;
      case 72:
        e.group72 = ValueInt();
        break;
      case 73:
        e.group73 = ValueInt();
        break;
      case 74:
        e.group74 = ValueInt();
        break;
      case 210:
        e.extrusion.x = ValueDouble();
        break;
      case 220:
        e.extrusion.y = ValueDouble();
        break;
      case 230:
        e.extrusion.z = ValueDouble();
        break;
      default:
        break;
    }
  }
}

// Expects Value() to hold the name from a code-0 pair. The result Entity can come with an empty
// pointer, so the callers test it. Names that are neither known nor the end marker go to the
// skipped list, and the caller's loop passes over their groups.
DXF_Reader::TDispatch DXF_Reader::Dispatch(std::string_view endMarker, std::unique_ptr<DXF_Entity>& entity,
                                           DXF_Layer*& layer) {
  static constexpr std::string_view kinds[] = {"POINT", "INSERT", "TEXT", "LINE",   "POLYLINE", "3DFACE",
                                               "SOLID", "CIRCLE", "ARC",  "ATTDEF", "ATTRIB"};
  const std::string_view value = Value();
  for (std::string_view kind : kinds) {
    if (value != kind) continue;
    bool ok;
    if (kind == "INSERT")
      ok = ReadInsert(entity, layer);
    else if (kind == "POLYLINE")
      ok = ReadPolyline(entity, layer);
    else
      ok = ReadSimple(kind, entity, layer);
    // The message uses kind, because value views a buffer that reading the entity may have
    // overwritten.
    if (!ok) throw DXF_read_exception("Error reading " + std::string(kind) + " entity", lineCount_);
    return TDispatch::Entity;
  }
  if (value == endMarker) return TDispatch::End;
  Skipped(value);
  return TDispatch::Nothing;
}

bool DXF_Reader::ReadSimple(std::string_view kind, std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer) {
  abstract_entity e;
  if (!ReadEntityGroups(e)) return false;
  layer = LayerNamed(e.layer);
  const TEntityStorage::TScope inLayer(StorageOf(layer));
  auto corners = [&e] {
    std::vector<Point3D> c{e.p1, e.p2, e.p3};
    // A fourth corner equal to the third means a triangle: (0,0), (1,0), (1,1), (1,1) gives three
    // corners.
    if (!SamePoint3D(e.p3, e.p4)) c.push_back(e.p4);
    return c;
  };
  if (kind == "POINT") {
    entity = std::make_unique<Point_>(e.extrusion, e.p1, e.color);
  } else if (kind == "TEXT") {
    entity = std::make_unique<Text_>(e.extrusion, e.p1, e.p2, e.text, e.height, e.color, e.group72);
  } else if (kind == "LINE") {
    entity = std::make_unique<Line_>(e.p1, e.p2, e.color);
  } else if (kind == "CIRCLE") {
    entity = std::make_unique<Circle_>(e.extrusion, e.p1, e.height, e.color);
  } else if (kind == "ARC") {
    entity = std::make_unique<Arc_>(e.extrusion, e.p1, e.height, e.angle1, e.angle2, e.color);
  } else if (kind == "3DFACE") {
    entity = std::make_unique<Face3D_>(corners(), e.color, true);
  } else if (kind == "SOLID") {
    entity = std::make_unique<Solid_>(e.extrusion, corners(), e.color, e.thickness);
  } else if (kind == "ATTDEF") {
    // group 2 is the tag and group 1 the value, as the writer has them
    entity = std::make_unique<Attdef_>(e.extrusion, e.p1, e.p2, e.text, e.name, e.prompt, e.flags, e.group72, e.height,
                                       e.color);
  } else if (kind == "ATTRIB") {
    entity = std::make_unique<Attrib_>(e.extrusion, e.p1, e.p2, e.text, e.name, e.flags, e.group72, e.height, e.color);
  }
  return true;
}

bool DXF_Reader::ReadInsert(std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer) {
  abstract_entity e;
  if (!ReadEntityGroups(e)) return false;
  layer = LayerNamed(e.layer);
  // The attributes are read to get past them and to create their layers; the insert itself is
  // given an empty list.
  if (e.attribsFollow == 1) {
    bool seqendPushedBack = false;
    for (;;) {
      const int code = NextGroupCode();
      if (code != 0) return false;
      seqendPushedBack = false;
      if (Value() == "ATTRIB") {
        abstract_entity attrib;
        if (!ReadEntityGroups(attrib)) return false;
        LayerNamed(attrib.layer);
        // ReadEntityGroups pushed the next code 0 back, so Value() already names the object after
        // the attribute. If that is SEQEND, the loop ends with the pair still waiting, and the
        // call behind the loop takes it.
        seqendPushedBack = true;
      }
      if (Value() == "SEQEND") break;
    }
    // the SEQEND pair itself, when the attribute read left it pushed back
    if (seqendPushedBack) NextGroupCode();
  }
  const TEntityStorage::TScope inLayer(StorageOf(layer));
  if (e.scale.x == 0) e.scale.x = 1;
  if (e.scale.y == 0) e.scale.y = 1;
  if (e.scale.z == 0) e.scale.z = 1;
  auto insert = std::make_unique<Insert_>(e.extrusion, e.p1, e.scale, e.angle1, e.color, 0,
                                          std::vector<std::unique_ptr<DXF_Entity>>{}, e.name);
  // The pointer stays valid when the unique_ptr is moved, because the object stays where it is.
  // ResolveUnresolved uses it when the BLOCKS section ends.
  if (!insert->ResolveBlockRefs(BlockList())) unresolved_.push_back(insert.get());
  entity = std::move(insert);
  return true;
}

bool DXF_Reader::ReadPolyline(std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer) {
  const int startLine = lineCount_;
  abstract_entity e;
  if (!ReadEntityGroups(e)) return false;
  layer = LayerNamed(e.layer);
  // Bit 16 is tested before bit 64: flags of 17 give a mesh, 65 a polyface and 1 a plain closed
  // polyline.
  enum { Plain, Mesh, Polyface } kind = (e.flags & 16) ? Mesh : (e.flags & 64) ? Polyface : Plain;
  std::vector<Point3D> points;
  std::vector<TPolyfaceRecord> faces;
  abstract_entity v;
  for (;;) {
    const int code = NextGroupCode();
    if (code < 0) return false;
    if (code == 0 && Value() == "VERTEX") {
      if (!ReadEntityGroups(v)) return false;
      bool isPoint = true;
      if (kind == Mesh) {
        if (!(v.flags & 64)) return false;
      } else if (kind == Polyface) {
        // In a polyface, flags of 192 (128 + 64) mark a position and 128 alone a face record.
        if (!(v.flags & 128)) return false;
        isPoint = (v.flags & 64) != 0;
      }
      if (isPoint) {
        if (points.size() >= MaxPolylineVertices)
          throw DXF_read_exception("Polyline contained more than " + std::to_string(MaxPolylineVertices) + " vertices",
                                   lineCount_);
        points.push_back(v.p1);
      } else {
        if (faces.size() >= MaxPolyfaceFaces)
          throw DXF_read_exception("Polyface mesh contained more than " + std::to_string(MaxPolyfaceFaces) + " faces",
                                   lineCount_);
        TPolyfaceRecord face;
        const int groups[4] = {v.group71, v.group72, v.group73, v.group74};
        // the sign marks an invisible edge; 0 (absent) gives -1
        for (int k = 0; k < 4; ++k) face.index[k] = static_cast<int>(std::llabs(groups[k]) - 1);
        faces.push_back(face);
      }
    }
    if (Value() == "SEQEND") break;
  }
  // After a vertex the SEQEND pair is still pushed back and is taken here.
  if (NextGroupCode() != 0) return false;
  const TEntityStorage::TScope inLayer(StorageOf(layer));
  if (kind == Plain) {
    entity = std::make_unique<Polyline_>(e.extrusion, points, e.color, (e.flags & 1) != 0);
  } else if (kind == Mesh) {
    // Widened first, because a product such as 65536 x 65536 overflows an int. A 3 x 4 mesh needs
    // exactly 12 points.
    const long long m = e.group71;
    const long long n = e.group72;
    if (m > 0 && n > 0 && m * n == static_cast<long long>(points.size())) {
      entity = std::make_unique<Polygon_mesh_>(e.group71, e.group72, points, e.flags, e.color);
    } else if (m <= 0 || n <= 0 || m * n > static_cast<long long>(MaxPolylineVertices)) {
      // counts no mesh can have: the drawing is incomplete, so say so
      PromptMessage(
          WithNumbers(_("Das Polygonnetz in Zeile %d wurde nicht gelesen: %d x %d Punkte sind keine gültige Größe. "
                        "Die Zeichnung ist unvollständig."),
                      {startLine, m, n}));
    }
  } else {
    entity = std::make_unique<Polyface_mesh_>(points, faces, e.color);
  }
  return true;
}

// ---- the whole file --------------------------------------------------------

bool DXF_Reader::ReadFile() {
  THideBox hideAtEnd;
  ShowThinkingProgress(nullptr, _("Lese DXF-Datei..."));
  try {
    // Each section starts with a mark, so one that is missing or breaks off brings a notice, and
    // the search for the next begins at the same place. Layers and blocks read before the break
    // stay.
    Mark();
    if (!FindSection("HEADER") || !ReadHeader()) {
      Notice(_("keinen Heder in der DXF-Datei gefunden"));
      Rewind();
    }
    Mark();
    if (!FindSection("TABLES") || !ReadTables()) {
      Notice(_("Fehler beim Lesen der Layer/Tables"));
      Rewind();
    }
    Mark();
    if (!FindSection("BLOCKS") || !ReadBlocks()) {
      Notice(_("Fehler beim Lesen der Block-Sektion"));
      Rewind();
    }
    Mark();
    ShowThinkingProgress(nullptr, _("Lese DXF-Datei..."));
    if (!FindSection("ENTITIES") || !ReadEntities())
      throw DXF_read_exception(_("Fehler beim Lesen der Entity-Sektion"), -1);
  } catch (const DXF_read_exception& ex) {
    HideThinkingBox();
    PromptWarning(ex.what(), _("DXF Lesefehler"));
  }
  // Other programs write 1e+20 and -1e+20 for extents they never set.
  const auto unset = [](const Point3D& p) { return !(std::fabs(p.x) < 1e19 && std::fabs(p.y) < 1e19); };
  if (unset(extMin_) || unset(extMax_) || extMin_.x > extMax_.x || extMin_.y > extMax_.y) {
    Notice(_("Datei enthält keine Ausdehnungsangaben. Suche..."));
    // The box starts inside out, so that the first extents found replace both corners. If it is
    // still inside out afterwards, no layer had any, and both corners become the origin.
    extMin_ = {1e50, 1e50, 1e50};
    extMax_ = {-1e50, -1e50, -1e50};
    for (auto& layer : layers_) layer->UpdateExtents(extMax_, extMin_);
    if (extMin_.x > extMax_.x) extMin_ = extMax_ = {0, 0, 0};
  } else if (SamePoint3D(extMin_, {0, 0, 0}) || SamePoint3D(extMax_, {0, 0, 0})) {
    Notice(_("Datei enthält keine Ausdehnungsangaben. Suche..."));
    for (auto& layer : layers_) layer->UpdateExtents(extMax_, extMin_);
  }
  // True even after a DXF_read_exception: the warning has been given, and the layers read up to
  // then are kept.
  return true;
}

}  // namespace kelmoria
