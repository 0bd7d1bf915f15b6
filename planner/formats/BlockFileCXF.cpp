/*
 * Cuts wanted blocks out of a pool file into a CXF container, and expands such a container into
 * the BLOCKS section of a DXF text. ReadBlockPoolEntries goes first and fills in each request's
 * version; ReadBlockPoolFile passes over requests left without one and adds the dependencies of
 * the others. ExpandCXFBlocks checks the directory through ReadCXFIndex, unpacks the bodies on
 * several threads, stamps each with its version and joins them in directory order. Damaged data
 * raises ECXFError, which ExpandCXFBlocks turns into false and a message.
 */
#include "BlockFileCXF.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "BZip2Streams.h"
#include "DXF_TextHelpers.h"
#include "PlannerFormatsSlots.h"
#include "Translation.h"
#include "UsableCores.h"

namespace kelmoria {

// Upper bound for the unpacked text, 1 GiB unless changed. ExpandCXFBlocks gives each batch what
// the output so far has left of it.
std::size_t CXFExpandLimit = std::size_t{1} << 30;

namespace {

// Reads a little-endian signed value: the bytes 2C 01 00 00 give 300. The length is checked by
// subtraction because offset + 4 could wrap for a huge offset.
std::int32_t Int32At(std::string_view data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 4) throw ECXFError(_("Die Blockdaten sind unvollständig."));
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[offset + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

// Counterpart of Int32At, low byte first. The shifts work on the unsigned value, so negative
// numbers keep their bit pattern.
void AppendInt32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Length byte, then the characters; never past the field's capacity.
std::string ShortStringAt(std::string_view data, std::size_t offset, std::size_t capacity) {
  if (offset >= data.size()) throw ECXFError(_("Die Blockdaten sind unvollständig."));
  // A length byte above the capacity is cut, not refused: 200 in a field of 40 reads 40 characters
  // and stays out of the next field.
  const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(data[offset]), capacity);
  if (data.size() - offset - 1 < n) throw ECXFError(_("Die Blockdaten sind unvollständig."));
  return std::string(data.substr(offset + 1, n));
}

// The header is a length byte and its text; bytes behind the text are not compared. The size test
// has to come first, as data[0] needs at least one byte.
bool HeaderIs(std::string_view data, const char* text) {
  const std::size_t n = std::strlen(text);
  return data.size() >= CXFHeaderSize && static_cast<unsigned char>(data[0]) == n && data.compare(1, n, text) == 0;
}

// One directory entry of a pool. Offset and Size place the packed body within the whole file.
// DepFirst counts from 1 into the dependency table, while the table's entries count records from
// 0.
struct TPoolRecord {
  std::string Name, Version;
  std::int32_t Offset = 0, Size = 0, DepCount = 0, DepFirst = 0;
};

struct TPoolFile {
  std::string Data;
  std::vector<TPoolRecord> Records;
  std::size_t DependencyStart = 0;  // byte offset of the dependency total
};

TPoolFile LoadPool(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ECXFError(_("Die Pooldatei kann nicht gelesen werden: ") + path);
  TPoolFile pool;
  pool.Data.assign(std::istreambuf_iterator<char>(in), {});
  if (!HeaderIs(pool.Data, CXFHeaderDXF) && !HeaderIs(pool.Data, CXFHeaderUPF))
    throw ECXFError(_("Falsche CXF oder CPF-Version"));
  // Has to precede the division below: the sizes are unsigned, and a shorter file would wrap to a
  // huge room for records.
  if (pool.Data.size() < 133) throw ECXFError(_("Das Verzeichnis der Pooldatei ist unvollständig."));
  const std::int32_t n = Int32At(pool.Data, CXFHeaderSize);
  // The count is held against the room the file really has before anything is reserved, so a
  // damaged count cannot ask for a huge allocation.
  if (n < 0 || static_cast<std::size_t>(n) > (pool.Data.size() - 133) / CXFPoolRecordSize)
    throw ECXFError(_("Das Verzeichnis der Pooldatei ist unvollständig."));
  pool.Records.reserve(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    // Within a record the name takes 41 bytes with its length byte and the version 17; two unused
    // bytes follow, so the four numbers start at 60.
    const std::size_t at = 133 + k * CXFPoolRecordSize;
    TPoolRecord r;
    r.Name = ShortStringAt(pool.Data, at, 40);
    r.Version = ShortStringAt(pool.Data, at + 41, 16);
    r.Offset = Int32At(pool.Data, at + 60);
    r.Size = Int32At(pool.Data, at + 64);
    r.DepCount = Int32At(pool.Data, at + 68);
    r.DepFirst = Int32At(pool.Data, at + 72);
    pool.Records.push_back(std::move(r));
  }
  pool.DependencyStart = 133 + static_cast<std::size_t>(n) * CXFPoolRecordSize;
  return pool;
}

// Without a DXFWarning slot the text is dropped. A warning does not stop the caller.
void Warn(const std::string& text) {
  if (const auto& f = PlannerFormatsSlots().DXFWarning) f(text, _("Warnung"));
}

}  // namespace

// An empty variable counts as unset. The first two choices depend on their own variable; with HOME
// missing as well, the result is /tmp/.local/state/kelmoria5/log.
std::string BlockDataLogFolder() {
  if (const char* d = std::getenv("KELMORIA_LOG_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/kelmoria5/log";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/kelmoria5/log";
}

// The pool of the first request serves for all of them, so a list must not mix pools. Blocks not
// found are reported through Warn and the result is still true; an unreadable pool throws.
bool ReadBlockPoolEntries(std::vector<TBauliste41_o>& Requests) {
  if (Requests.empty()) return true;
  const TPoolFile pool = LoadPool(Requests.front().PoolFile);
  std::string missing, unversioned;
  for (auto& r : Requests) {
    if (r.Name.empty()) continue;
    bool found = false;
    // The search runs on after a hit, so of several records with one name the last gives the
    // version.
    for (const auto& rec : pool.Records)
      if (rec.Name == r.Name) {
        r.Version = rec.Version;
        found = true;
      }
    if (!found) {
      // The empty version is the mark by which ReadBlockPoolFile skips this request; a version
      // from an earlier lookup must not survive.
      r.Version.clear();
      missing += r.Name + "\r\n";
    } else if (r.Version.empty()) {
      unversioned += r.Name + "\r\n";
    }
  }
  if (!missing.empty()) Warn(_("Folgende Blöcke konnten nicht gefunden werden: ") + "\r\n" + missing);
  // a record without version is passed over like a missing one: say so
  if (!unversioned.empty())
    Warn(WithArgs(_("Folgende Blöcke haben in der Pooldatei %1 keine Version: "), {Requests.front().PoolFile}) +
         "\r\n" + unversioned);
  return true;
}

// Output is touched only after the whole container has been built, so an exception leaves it as it
// was. An empty request list returns true and leaves it alone too.
bool ReadBlockPoolFile(const std::vector<TBauliste41_o>& Requests, TMemoryStream& Output) {
  if (Requests.empty()) return true;
  const TPoolFile pool = LoadPool(Requests.front().PoolFile);
  const std::int32_t d = Int32At(pool.Data, pool.DependencyStart);
  // Summed in 64 bits, since damaged 32-bit counts could overflow a narrower sum and match by
  // chance.
  std::int64_t sum = 0;
  for (const auto& r : pool.Records) sum += r.DepCount;
  if (sum != d) throw ECXFError(_("Ungleiche Werte bei der Ermittlung der Eingangs-Indexwerte!"));
  if (d < 0 || static_cast<std::size_t>(d) > (pool.Data.size() - pool.DependencyStart - 4) / 4)
    throw ECXFError(_("Das Verzeichnis der Pooldatei ist unvollständig."));
  std::vector<std::int32_t> table(static_cast<std::size_t>(d));
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = Int32At(pool.Data, pool.DependencyStart + 4 + 4 * i);

  // Appends the direct dependencies of one record; the caller follows them further. With a table
  // of 5, DepFirst 4 and DepCount 2 read entries 3 and 4 and pass, as 4 - 1 + 2 is 5; a DepCount
  // of 3 is refused.
  const auto dependenciesOf = [&](std::size_t record, std::vector<std::size_t>& into) {
    const TPoolRecord& r = pool.Records[record];
    const auto damaged = [&] {
      return ECXFError(WithArgs(_("Die Abhängigkeiten des Blocks %1 in der Pooldatei sind beschädigt."), {r.Name}));
    };
    if (r.DepCount < 0 || (r.DepCount > 0 && r.DepFirst < 1) ||
        static_cast<std::int64_t>(r.DepFirst) - 1 + r.DepCount > d)
      throw damaged();
    for (std::int32_t j = 0; j < r.DepCount; ++j) {
      const std::int32_t target = table[static_cast<std::size_t>(r.DepFirst - 1 + j)];
      if (target < 0 || static_cast<std::size_t>(target) >= pool.Records.size()) throw damaged();
      into.push_back(static_cast<std::size_t>(target));
    }
  };

  std::vector<std::size_t> out;      // record indices in output order
  std::vector<std::size_t> pending;  // dependencies, in the order met
  for (const auto& req : Requests) {
    if (req.Name.empty() || req.Version.empty()) continue;
    bool found = false;
    for (std::size_t k = 0; k < pool.Records.size(); ++k)
      if (pool.Records[k].Name == req.Name) {
        found = true;
        out.push_back(k);
        dependenciesOf(k, pending);
      }
    if (!found)
      throw ECXFError(_("Der angeforderte Block ") + req.Name + _(" befindet sich nicht in der Pooldatei!"));
  }
  // The list grows while it is walked; each record is expanded once, so
  // cyclic dependencies end.
  std::set<std::size_t> expanded;
  // Walks by index because dependenciesOf appends to the same vector, which may move its storage
  // and would invalidate iterators.
  for (std::size_t i = 0; i < pending.size(); ++i)
    if (expanded.insert(pending[i]).second) dependenciesOf(pending[i], pending);
  // Dependencies follow the requested records, each once and in the order first met: pending 4, 2,
  // 4 adds 4, 2.
  std::set<std::size_t> seen;
  for (std::size_t k : pending)
    if (seen.insert(k).second) out.push_back(k);

  std::string s = pool.Data.substr(0, CXFHeaderSize);
  AppendInt32(s, static_cast<std::int32_t>(out.size()));
  // Bodies begin right behind the new directory. Each record's offset is the sum of the sizes
  // before it, so after a body of 100 bytes the next starts 100 further on.
  std::int64_t offset = 133 + static_cast<std::int64_t>(CXFRecordSize * out.size());
  for (std::size_t k : out) {
    const TPoolRecord& r = pool.Records[k];
    const std::size_t at = 133 + k * CXFPoolRecordSize;
    s.append(pool.Data, at, 60);  // name, version and the two unused bytes as stored
    s[s.size() - 2] = s[s.size() - 1] = 0;
    AppendInt32(s, static_cast<std::int32_t>(offset));
    AppendInt32(s, r.Size);
    offset += r.Size;
  }
  // Must run in the same order as the directory loop, whose offsets assume it. The range is
  // checked here, before the bytes are copied.
  for (std::size_t k : out) {
    const TPoolRecord& r = pool.Records[k];
    if (r.Offset < 0 || r.Size < 0 || static_cast<std::size_t>(r.Offset) > pool.Data.size() ||
        pool.Data.size() - static_cast<std::size_t>(r.Offset) < static_cast<std::size_t>(r.Size))
      throw ECXFError(WithArgs(_("Die Blockdaten des Blocks %1 in der Pooldatei sind unvollständig."), {r.Name}));
    s.append(pool.Data, static_cast<std::size_t>(r.Offset), static_cast<std::size_t>(r.Size));
  }
  Output.Clear();
  Output.Write(s.data(), s.size());
  return true;
}

// The limit includes the line end: 4999998 characters still pass. It throws before writing, so no
// partial line reaches the stream.
void WriteCXFLine(TStream& Stream, std::string_view Text) {
  if (Text.size() + 2 > 5000000) throw ECXFError(_("Block zu groß!"));
  Stream.Write(Text.data(), Text.size());
  Stream.Write("\r\n", 2);
}

namespace {

// The first word of a line as DXFStrLCopy gives it, without a copy.
std::string_view FirstWordView(std::string_view line) {
  // Leading spaces are skipped, up to 2048 of them; a blank line gives an empty word. The view
  // points into the caller's text and must not outlive it.
  std::size_t a = 0;
  while (a < line.size() && a < 2048 && line[a] == ' ') ++a;
  std::size_t e = a;
  while (e < line.size() && e - a < 4095 && line[e] != ' ' && line[e] != '\r' && line[e] != '\n' && line[e] != '\0') ++e;
  return line.substr(a, e - a);
}

// The stamping walk over a text's lines. Its edits lie ahead of the walk
// only and are kept as marks on the original lines, so the walk stays
// linear however many blocks and inserts the text holds. Lines are kept as
// offsets and their first words taken where they are looked at; runs of
// kept lines that end in CR LF are copied whole.
std::string StampVersions(const std::string& version, std::string_view text) {
  // Offsets are 32 bits wide, so the text must stay below 4 GiB.
  std::vector<std::uint32_t> begins, ends;  // of each line's text, without its end
  bool crlf = true;                          // every line ends in CR LF
  {
    const char* const base = text.data();
    const char* const stop = base + text.size();
    const std::size_t guess = text.size() / 6 + 2;
    begins.reserve(guess), ends.reserve(guess);
    for (const char* p = base; p < stop;) {
      const char* e = DXFLineEnd(p, stop);
      begins.push_back(static_cast<std::uint32_t>(p - base));
      ends.push_back(static_cast<std::uint32_t>(e - base));
      // The last line has no line end, so the fast copy of whole runs is ruled out; put then gives
      // every line its CR LF, this one included.
      if (e == stop) {
        crlf = false;
        break;
      }
      // A CR without LF, or an LF alone, is a line end of one character. One such line makes crlf
      // false for the whole text.
      const bool pair = *e == '\r' && e + 1 < stop && e[1] == '\n';
      crlf = crlf && pair;
      p = e + (pair ? 2 : 1);
    }
  }
  const std::size_t n = begins.size();
  const auto line = [&](std::size_t k) { return text.substr(begins[k], ends[k] - begins[k]); };
  const auto word = [&](std::size_t k) { return FirstWordView(line(k)); };
  std::vector<char> deleted(n, 0), insertAfter(n, 0);

  if (n > 3) {
    // How a version group begins. Four more lines belong to it, so a group spans ten lines: these
    // six, 1000, the version, 1002 and the closing brace.
    static constexpr std::string_view group[6] = {"1001", "Kelmoria", "1002", "{", "1000", "VERSION"};
    std::vector<std::size_t> versionAt, nameAt;  // even line numbers only: pairs start there
    for (std::size_t k = 0; k < n; k += 2) {
      const std::string_view w = word(k);
      if (w == "2") nameAt.push_back(k);
      if (w == group[0] && k + 9 < n) {
        bool all = true;
        for (std::size_t g = 1; g < 6 && all; ++g) all = word(k + g) == group[g];
        if (all) versionAt.push_back(k);
      }
    }
    const auto advance = [&](std::size_t p, int count) {
      for (int c = 0; c < count && p < n; ++c) do ++p; while (p < n && deleted[p]);
      return p;
    };
    // The line count the edited text would have: a removed group takes ten away, a new one adds
    // ten.
    std::size_t total = n;
    std::size_t i = 0;
    while (i < n && total > 3) {
      const std::string_view w = word(i);
      const int code = DXFStrToIntDef(w);
      // DXFStrToIntDef gives -2 for a word that is no number, so a line that really reads -2 must
      // be let through.
      if (code == -2 && w != "-2") throw ECXFError(_("Ungültiger Gruppencode in den Blockdaten: ") + std::string(w));
      const std::size_t vi = advance(i, 1);
      const std::string_view value = vi < n ? word(vi) : std::string_view{};
      // BLOCK needs group code 0, but INSERT is taken under any code.
      if (!((code == 0 && value == "BLOCK") || value == "INSERT")) {
        i = advance(i, 2);
        continue;
      }
      const std::size_t from = advance(i, 2);
      // Drops the next group ahead that is still whole, at most one for each BLOCK or INSERT;
      // groups dropped earlier are passed over.
      for (auto it = std::lower_bound(versionAt.begin(), versionAt.end(), from); it != versionAt.end(); ++it) {
        if (std::any_of(deleted.begin() + static_cast<std::ptrdiff_t>(*it), deleted.begin() + static_cast<std::ptrdiff_t>(*it + 10),
                        [](char d) { return d != 0; }))
          continue;
        std::fill(deleted.begin() + static_cast<std::ptrdiff_t>(*it), deleted.begin() + static_cast<std::ptrdiff_t>(*it + 10), 1);
        total -= 10;
        break;
      }
      const auto name = std::lower_bound(nameAt.begin(), nameAt.end(), from);
      if (name == nameAt.end()) {
        i = advance(i, 2);
        continue;
      }
      const std::size_t j = *name;
      const std::size_t valueLine = advance(j, 1);
      insertAfter[valueLine < n ? valueLine : j] = 1;
      total += 10;
      // The pair right after the new lines is passed over.
      i = advance(j, 4);
    }
  }

  std::string out;
  out.reserve(text.size() + text.size() / 8 + 64);
  const auto put = [&](std::string_view l) {
    out.append(l);
    out.append("\r\n");
  };
  for (std::size_t k = 0; k < n;) {
    if (deleted[k]) {
      ++k;
      continue;
    }
    std::size_t last = k;  // the run of kept lines k .. last
    if (crlf)
      while (!insertAfter[last] && last + 1 < n && !deleted[last + 1]) ++last;
    if (crlf) {
      // The added 2 takes in the CR LF of the last line, which is certain to be there because crlf
      // holds.
      out.append(text.data() + begins[k], ends[last] + 2 - begins[k]);
    } else {
      put(line(k));
    }
    if (insertAfter[last])
      for (std::string_view l : {std::string_view("1001"), std::string_view("Kelmoria"), std::string_view("1002"),
                                 std::string_view("{"), std::string_view("1000"), std::string_view("VERSION"),
                                 std::string_view("1000"), std::string_view(version), std::string_view("1002"),
                                 std::string_view("}")})
        put(l);
    k = last + 1;
  }
  return out;
}

// The rejected stream for the diagnosis, in the log folder only (never in
// whatever folder the program happens to run in).
void KeepUnreadableStream(const std::string& data) {
  // The error code keeps create_directories from throwing, and a file that does not open is passed
  // over, so trouble with the log cannot hide the error being reported. Each rejected stream
  // replaces the one before.
  std::error_code ec;
  const std::filesystem::path folder = BlockDataLogFolder();
  std::filesystem::create_directories(folder, ec);
  std::ofstream out(folder / "FehlerStream.txt", std::ios::binary | std::ios::trunc);
  if (out) out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace

// Checks the whole directory before any body is unpacked; a size of 0 is refused as well. The
// results hold offsets into the given data, so UnpackCXFBody must get the same data.
std::vector<TCXFBody> ReadCXFIndex(std::string_view in) {
  if (!HeaderIs(in, CXFHeaderDXF)) throw ECXFError(_("Falsche CXF-Version"));
  const std::int32_t m = Int32At(in, CXFHeaderSize);
  if (m < 0 || static_cast<std::size_t>(m) > (in.size() - 133) / CXFRecordSize)
    throw ECXFError(_("Die Blockdaten sind unvollständig."));
  std::vector<TCXFBody> blocks;
  blocks.reserve(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) {
    const std::size_t at = 133 + k * CXFRecordSize;
    const std::int32_t offset = Int32At(in, at + 60), size = Int32At(in, at + 64);
    if (size <= 0 || offset < 0 || static_cast<std::size_t>(offset) > in.size() ||
        in.size() - static_cast<std::size_t>(offset) < static_cast<std::size_t>(size))
      throw ECXFError(_("Die Blockdaten sind unvollständig."));
    blocks.push_back({ShortStringAt(in, at + 41, 16), static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
  }
  return blocks;
}

// Run by several threads at once. Unpacked is the batch's common total, while Room limits both
// that total and this single body.
std::string UnpackCXFBody(std::string_view Data, const TCXFBody& Body, std::atomic<std::size_t>& Unpacked, std::size_t Room) {
  TMemoryStream packed, plain;
  packed.Write(Data.data() + Body.Offset, Body.Size);
  std::size_t counted = 0;
  BZDecompressMemoryStream(&packed, &plain, [&](TStream& s) {
    const auto now = static_cast<std::size_t>(s.Position());
    // Adds only the growth since the last report: positions 100 and 250 add 100, then 150. A
    // position that went back adds nothing.
    Unpacked += now - std::min(now, counted);
    counted = std::max(now, counted);
    if (now > Room || Unpacked > Room) throw ECXFError(_("Die Blockdaten sind entpackt zu groß."));
  });
  // Checks the finished text too, without relying on a progress report for its last part. The
  // stamp comes after this, so its lines are not counted.
  if (plain.DataString().size() > Room) throw ECXFError(_("Die Blockdaten sind entpackt zu groß."));
  InjectBlockVersion(Body.Version, plain);
  return std::move(plain.DataString());
}

// The new text has to be complete before Clear, since StampVersions reads views into the stream's
// own data.
void InjectBlockVersion(const std::string& Version, TMemoryStream& Stream) {
  std::string text = StampVersions(Version, Stream.DataString());
  Stream.Clear();
  Stream.Write(text.data(), text.size());
}

// Stream is replaced only on success; on failure it keeps the packed data. A null Stream returns
// false without setting Error.
bool ExpandCXFBlocks(TMemoryStream* Stream, std::string* Error) {
  if (!Stream) return false;
  // A reference into Stream, not a copy: the workers read from it, so Stream must stay unchanged
  // until the last batch is joined.
  const std::string& in = Stream->DataString();
  try {
    TMemoryStream output;
    // Room for the text ahead: only the pages written count, and a growing
    // buffer would hold the old and the new copy at once.
    output.DataString().reserve(std::min<std::size_t>(CXFExpandLimit + 4096, in.size() * 16 + 4096));
    for (const char* l : {"0", "SECTION", "2", "BLOCKS"}) WriteCXFLine(output, l);
    // ReadCXFIndex tests the header again; testing it here first lets the rejected data be kept.
    // Damage found later does not write that file.
    if (!HeaderIs(in, CXFHeaderDXF)) {
      KeepUnreadableStream(in);
      throw ECXFError(_("Falsche CXF-Version"));
    }
    const std::vector<TCXFBody> blocks = ReadCXFIndex(in);
    // The blocks are packed one by one, so they unpack side by side (bzip2
    // is what takes the time); a batch at a time, joined in their order. The
    // limit holds for all a batch has unpacked so far, so a damaged file
    // cannot make every worker fill it.
    const std::size_t workers = std::min<std::size_t>(UsableCores(), 8);
    // Bounds how many unpacked texts wait in memory: 8 workers take 64 blocks at a time.
    const std::size_t batch = workers * 8;
    for (std::size_t first = 0; first < blocks.size(); first += batch) {
      const std::size_t last = std::min(blocks.size(), first + batch);
      const std::size_t base = output.DataString().size();
      // Becomes 0 once the output has reached the limit; a plain subtraction would wrap to a huge
      // room.
      const std::size_t room = CXFExpandLimit > base ? CXFExpandLimit - base : 0;
      std::vector<std::string> texts(last - first);
      std::vector<std::exception_ptr> errors(last - first);
      // Hands out block numbers, each to exactly one thread. As a thread writes only the slots of
      // its own number, texts and errors need no lock.
      std::atomic<std::size_t> next{first}, unpacked{0};
      const auto work = [&] {
        for (std::size_t k; (k = next++) < last;) {
          try {
            texts[k - first] = UnpackCXFBody(in, blocks[k], unpacked, room);
          } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept in the
            // block's slot for the calling thread.
            errors[k - first] = std::current_exception();
          }
        }
      };
      std::vector<std::thread> helpers;
      // The calling thread works too, so one helper fewer is started: a batch of 3 blocks gets 2
      // helpers.
      for (std::size_t w = 1; w < std::min(workers, last - first); ++w) helpers.emplace_back(work);
      work();
      for (auto& t : helpers) t.join();
      for (std::size_t k = 0; k < texts.size(); ++k) {
        // With several failures the first in block order is reported, whichever thread failed
        // first.
        if (errors[k]) std::rethrow_exception(errors[k]);
        output.Write(texts[k].data(), texts[k].size());
        // The swap frees the memory at once, where clear would usually keep the capacity until the
        // batch ends.
        std::string().swap(texts[k]);
      }
    }
    for (const char* l : {"0", "ENDSEC"}) WriteCXFLine(output, l);
    // Handed over, not copied; the position stands at the end as after a write.
    Stream->Clear();
    // From here on in refers to the expanded text, so the offsets in blocks no longer fit it.
    Stream->DataString().swap(output.DataString());
    Stream->Seek(0, TSeekOrigin::soEnd);
    return true;
  } catch (const std::exception& e) {
    if (Error) *Error = e.what();
    return false;
  }
}

}  // namespace kelmoria
