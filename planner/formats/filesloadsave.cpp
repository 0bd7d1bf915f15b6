/*
 * Unpacks a compressed text file into UTF-8 lines and gives readers the tools to walk them.
 * Loading runs from the file into memory, through the signature check on the 256-byte header, the
 * bzip2 expansion and the split into lines. A reader then moves an index over the lines, cuts out
 * blocks with the extractors and hands single lines to the key test and the value parsers. The
 * parsers look for the first "=" through ValueStart; number texts that can't be read become 0
 * instead of raising.
 */
#include "filesloadsave.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

#include "BZip2Streams.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {


namespace {

// The slot may be unset; the message is then dropped, and the caller's return value alone reports
// the failure.
void Show(TLegacyMessageKind Kind, const std::string& Text) {
  if (const auto& message = PlannerFormatsSlots().LegacyFileMessage) message(Kind, Text);
}

bool SignatureMatches(const unsigned char* Header) {
  for (const char* s : {"Kelmoria c", "Kelmoria d"}) {
    const std::size_t n = std::strlen(s);
    if (Header[0] == n && std::memcmp(Header + 1, s, n) == 0) return true;
  }
  return false;
}

constexpr std::size_t HeaderSize = 256;

bool IsBlank(char c) { return c == ' '; }
bool EndsWord(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\0'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Text equals Lowered (already in lower case) apart from ASCII case.
bool EqualsLowered(std::string_view Text, std::string_view Lowered) {
  if (Text.size() != Lowered.size()) return false;
  for (std::size_t i = 0; i < Text.size(); ++i)
    if (LowerAscii(Text[i]) != Lowered[i]) return false;
  return true;
}

// Copies the block from its begin line to its end line, both included. A line that doesn't open
// the block leaves Index alone. If the end line is missing, the result is false with Index at
// Source.size() and the lines read so far in Dest. Source and Dest must be different lists, since
// Dest is cleared first.
bool Extract(const TLegacyLines& Source, TLegacyLines& Dest, const std::string& Begin, const std::string& End, int& Index) {
  Dest.clear();
  if (Index < 0 || Index >= static_cast<int>(Source.size())) return false;
  if (!EqualsLowered(Source[static_cast<std::size_t>(Index)], Begin)) return false;
  for (;;) {
    Dest.push_back(Source[static_cast<std::size_t>(Index)]);
    ++Index;
    if (Index >= static_cast<int>(Source.size())) return false;
    // The first matching end line closes the block; inner blocks of the same name are not counted.
    if (EqualsLowered(Source[static_cast<std::size_t>(Index)], End)) break;
  }
  Dest.push_back(Source[static_cast<std::size_t>(Index)]);
  return true;
}

// Everything after the first "=", or npos when the line has none.
std::size_t ValueStart(std::string_view Line) {
  const auto eq = Line.find('=');
  return eq == std::string_view::npos ? eq : eq + 1;
}

// Characters of a UTF-8 text, cut to at most Max characters.
std::string CutCharacters(std::string_view Text, int Max) {
  std::size_t pos = 0;
  for (int n = 0; n < Max && pos < Text.size(); ++n) pos += DecodeUtf8(Text, pos).length;
  return std::string(Text.substr(0, pos));
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

namespace {
// Most lines are plain ASCII and are taken as they are.
std::string LineAsUtf8(std::string_view Line) {
  for (char c : Line)
    if (static_cast<unsigned char>(c) >= 0x80) return Cp1252ToUtf8(Line);
  return std::string(Line);
}
}  // namespace

// Appends to Lines, which the loaders clear beforehand. Empty lines are kept, but a line end
// closing the text adds none: "a", CR LF, LF, "b" gives "a", "" and "b".
void SplitLegacyText(std::string_view Text, TLegacyLines& Lines) {
  if (const auto nul = Text.find('\0'); nul != std::string_view::npos) Text = Text.substr(0, nul);
  Lines.reserve(Lines.size() + static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = start;
    while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n') ++end;
    if (end == Text.size()) {
      Lines.push_back(LineAsUtf8(Text.substr(start)));
      break;
    }
    Lines.push_back(LineAsUtf8(Text.substr(start, end - start)));
    start = end + 1;
    if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n') ++start;
  }
}

bool LoadCompressedTextStream(TStream& Stream, TLegacyLines& Lines) {
  Lines.clear();
  Stream.SetPosition(0);
  unsigned char header[HeaderSize];
  if (Stream.Read(header, HeaderSize) != HeaderSize) throw EStreamError(_("Stream-Lesefehler"));
  if (!SignatureMatches(header)) {
    Show(TLegacyMessageKind::Information, _("Keine gültige Dateiversion"));
    return false;
  }
  TMemoryStream text;
  // The header read left the stream at byte 256, where the packed data starts.
  BZDecompressToStream(Stream, text);
  SplitLegacyText(text.DataString(), Lines);
  return true;
}

bool LoadCompressedTextFile(TLegacyLines& Lines, const std::string& FileName) {
  Lines.clear();
  TMemoryStream data;
  // Covers opening and reading. Errors raised later by LoadCompressedTextStream pass through to
  // the caller.
  try {
    TFileStream file(FileName, TFileMode::fmOpenRead);
    data.DataString() = ReadRest(file);
  } catch (const std::exception&) {
    Show(TLegacyMessageKind::Error, _("Datei \"") + FileName + _("\" kann nicht geöffnet werden"));
    return false;
  }
  return LoadCompressedTextStream(data, Lines);
}

std::string LegacyLower(std::string_view Text) {
  std::string s(Text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A prefix test, so callers put the "=" into the key: "qvo_name=" doesn't match a line starting
// with "qvo_name2=".
bool LegacyKeyIs(std::string_view Line, std::string_view Key) {
  if (Line.size() < Key.size()) return false;
  for (std::size_t i = 0; i < Key.size(); ++i)
    if (LowerAscii(Line[i]) != LowerAscii(Key[i])) return false;
  return true;
}

bool ExtractBeginEndBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index) {
  const std::string n = LegacyLower(Name);
  return Extract(Source, Dest, "begin " + n, "end " + n, Index);
}

bool ExtractNamedDataBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index) {
  const std::string n = LegacyLower(Name);
  return Extract(Source, Dest, n + " data_begin", n + " data_end", Index);
}

bool ExtractDataBlock(const TLegacyLines& Source, TLegacyLines& Dest, std::string_view Name, int& Index) {
  const std::string n = LegacyLower(Name);
  return Extract(Source, Dest, "data_begin " + n, "data_end " + n, Index);
}

// Reads decimal or, after "$", hexadecimal numbers. Unreadable or out-of-range text gives 0, so a
// caller can't tell it from a real 0. "$FFFFFFFF" gives -1 through its bit pattern, while
// "4294967295" is decimal and gives 0.
int StrToIntNaN(std::string_view Text) {
  if (Text.empty() || Text == "NAN") return 0;
  std::size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
  int base = 10;
  if (i < Text.size() && Text[i] == '$') base = 16, ++i;
  if (i >= Text.size()) return 0;
  unsigned long long digits = 0;
  const auto r = std::from_chars(Text.data() + i, Text.data() + Text.size(), digits, base);
  // The number must fill the rest of the text: "12 " and "12a" give 0. The 32-bit bound also keeps
  // the cast to a signed type in range.
  if (r.ec != std::errc() || r.ptr != Text.data() + Text.size() || digits > 0xFFFFFFFFULL) return 0;
  long long value = static_cast<long long>(digits);
  if (negative) value = -value;
  // Hexadecimal texts may give the bit pattern of a negative number.
  if (base == 16 && value > std::numeric_limits<int>::max() && value <= 0xFFFFFFFFLL) return static_cast<int>(static_cast<std::uint32_t>(value));
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

bool LegacyDoubleValue(std::string_view Text, double& Value) {
  Value = 0;
  if (Text.empty() || Text == "NAN" || Text == "INF") return false;
  // With both characters present the point wins and the comma then fails the loop below: "1,5"
  // gives 1.5, "1.234,5" gives false.
  char separator = '.';
  if (Text.find(',') != std::string_view::npos) separator = ',';
  if (Text.find('.') != std::string_view::npos) separator = '.';
  std::string s(Text);
  // Leading and trailing blanks are allowed, as the platform's conversion does.
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  // from_chars itself would accept words such as "inf" and "nan"; letting no letter but e and E
  // through rules them out.
  for (char& c : s) {
    if (c == separator) c = '.';
    else if (c == '.' || c == ',') return false;  // no thousands separators
    else if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E') return false;
  }
  std::size_t start = 0;
  if (s[0] == '+') start = 1;
  if (start < s.size() && s[start] == '+') return false;
  double value = 0;
  const auto r = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) return false;
  Value = value;
  return true;
}

float StrToFloatNaN(std::string_view Text) {
  double value = 0;
  // Values beyond float's range give 0 before the narrowing, which is undefined for them.
  if (!LegacyDoubleValue(Text, value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0;
  return static_cast<float>(value);
}

bool GetValueString(std::string_view Line, std::string& Value) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  Value = std::string(Line.substr(v));
  return true;
}

bool GetValueShortString(std::string_view Line, std::string& Value, int MaxLength) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  Value = CutCharacters(CutCharacters(Line.substr(v), 255), MaxLength);
  return true;
}

// The result says whether the line has a "=", not whether a number followed: "a=x" returns true
// with 0.
bool ReadLegacyIntValue(std::string_view Line, int& Value) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  Value = StrToIntNaN(Line.substr(v));
  return true;
}

bool GetValueFloat(std::string_view Line, double& Value) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  // Goes through single precision, so "0.1" comes back as about 0.1000000015.
  Value = StrToFloatNaN(Line.substr(v));
  return true;
}

bool GetValueBoolean(std::string_view Line, bool& Value) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  const std::string_view value = Line.substr(v);
  // Searches the whole value, case-sensitively, and "true" is tried first. With neither word Value
  // keeps its content.
  if (value.find("true") != std::string_view::npos) {
    Value = true;
    return true;
  }
  if (value.find("false") != std::string_view::npos) {
    Value = false;
    return true;
  }
  return false;
}

namespace {
// The three numbers behind Start; a value without a blank falls back to
// Fallback for the first blank (the line's start, or the "=").
void ThreeFloats(std::string_view Line, std::size_t Start, long Fallback, std::array<float, 3>& V) {
  const auto find = [&](long from) {
    const auto p = Line.find(' ', static_cast<std::size_t>(std::max(from, 0L)));
    return p == std::string_view::npos ? -1L : static_cast<long>(p);
  };
  // For "qvo_transl=5 7 0" eq is 10 and the blanks are at 12 and 14, giving the pieces "5", "7"
  // and "0".
  const long eq = static_cast<long>(Start) - 1;
  long p1 = find(eq + 1);
  if (p1 < 0) p1 = Fallback;
  long p2 = find(p1 + 1);
  // With one blank the second piece is empty and the last one follows that blank: "x=5 7" gives 5,
  // 0, 7.
  if (p2 < 0) p2 = p1;
  const auto piece = [&](long from, long to) {
    return to > from ? Line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) : std::string_view();
  };
  V[0] = StrToFloatNaN(piece(eq + 1, p1));
  V[1] = StrToFloatNaN(piece(p1 + 1, p2));
  V[2] = StrToFloatNaN(piece(p2 + 1, static_cast<long>(Line.size())));
}
}  // namespace

bool GetValueVector(std::string_view Line, std::array<float, 3>& V) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  ThreeFloats(Line, v, -1, V);
  return true;
}

bool GetIndexedVector(std::string_view Line, std::array<float, 3>& V, int& Index) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  Index = StrToIntNaN(Line.substr(0, v - 1));
  // Falling back to the "=" makes a single value the last piece: "3=5" gives index 3 and the
  // vector 0, 0, 5, where GetValueVector gives three zeros.
  ThreeFloats(Line, v, static_cast<long>(v) - 1, V);
  return true;
}

// Returns true even without a "="; the items are then read from the line's start and Value stays
// 0. "x=5 a b" gives 5, "a" and an empty Word2, because no blank follows "b".
bool GetValueIntWords(std::string_view Line, std::string& Word1, std::string& Word2, int& Value) {
  Word1.clear();
  Value = 0;
  const auto v = ValueStart(Line);
  std::size_t pos = v == std::string_view::npos ? 0 : v;
  // Each item ends at a blank; one without a blank behind it reads empty.
  const auto item = [&]() -> std::string {
    if (pos > Line.size()) return {};
    const auto blank = Line.find(' ', pos);
    if (blank == std::string_view::npos) {
      pos = Line.size() + 1;
      return {};
    }
    std::string s(Line.substr(pos, blank - pos));
    pos = blank + 1;
    return s;
  };
  const std::string number = item();
  Word1 = item();
  Word2 = item();
  for (std::string* w : {&Word1, &Word2})
    if (*w == "\"\"") w->clear();
  if (v != std::string_view::npos) Value = StrToIntNaN(number);
  return true;
}

// "x=5 true abc" gives 5, true and "abc". With no blank in the value, as in "x=true", Value keeps
// its content. When the word is neither true nor false the result is false, though Value may have
// been set by then.
bool GetValueIntBool(std::string_view Line, int& Value, std::string& Rest, bool& Flag) {
  const auto v = ValueStart(Line);
  if (v == std::string_view::npos) return false;
  std::size_t pos = v;
  if (const auto blank = Line.find(' ', v); blank != std::string_view::npos) {
    Value = StrToIntNaN(Line.substr(v, blank - v));
    pos = blank + 1;
  }
  const auto end = Line.find(' ', pos);
  const std::string_view word = Line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  if (word != "true" && word != "false") return false;
  Flag = word == "true";
  // With nothing behind the flag Rest receives the whole line, key included.
  Rest = end == std::string_view::npos ? std::string(Line) : std::string(Line.substr(end + 1));
  return true;
}

bool GetValueStream(std::string_view Line, TStream& Stream) {
  const auto v = ValueStart(Line);
  std::string bytes;
  unsigned group = 0;
  int count = 0;
  for (std::size_t i = v == std::string_view::npos ? 0 : v; i < Line.size(); ++i) {
    const int d = Base64Value(Line[i]);
    if (d < 0) continue;
    group = (group << 6) | static_cast<unsigned>(d);
    if (++count == 4) {
      // Four characters make 24 bits, so the top byte needs no mask: "TWFu" gives the bytes of
      // "Man".
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8 & 255);
      bytes += static_cast<char>(group & 255);
      group = 0;
      count = 0;
    }
  }
  // Left-over characters: two hold 12 bits and give one byte, three hold 18 bits and give two; the
  // spare low bits are dropped. "TWE=" gives "Ma". A single one gives nothing.
  if (count == 2) bytes += static_cast<char>(group >> 4);
  if (count == 3) {
    bytes += static_cast<char>(group >> 10);
    bytes += static_cast<char>(group >> 2 & 255);
  }
  if (!bytes.empty()) Stream.Write(bytes.data(), bytes.size());
  Stream.SetPosition(0);
  return true;
}

std::string ExtractWord(std::string_view Text, int N) {
  constexpr std::size_t Limit = 4096;
  const std::size_t end = std::min(Text.size(), Limit);
  std::size_t i = 0;
  while (i < end && IsBlank(Text[i])) ++i;
  // N counts from 1, and smaller values give the first word too. CR, LF and NUL end a word but
  // aren't skipped, so words beyond them come back empty: word 3 of "a b", CR LF, "c" is empty.
  for (int k = 1; k < N; ++k) {
    while (i < end && !EndsWord(Text[i])) ++i;
    while (i < end && IsBlank(Text[i])) ++i;
  }
  std::size_t j = i;
  // Words beyond the working buffer of 4095 characters are cut there.
  while (j < Text.size() && j - i < Limit - 1 && !EndsWord(Text[j])) ++j;
  return std::string(Text.substr(i, j - i));
}

std::string LegacyBlockName(std::string_view Name) {
  std::string s = "BLOCK";
  for (std::size_t i = 0; i < Name.size();) {
    const char c = Name[i];
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    s += plain ? c : '_';
    // A multi-byte character is passed as a whole, so "Tür" becomes "BLOCKT_r".
    i += plain ? 1 : DecodeUtf8(Name, i).length;
  }
  return s;
}

// Styles 2 to 8 map one to one onto 1 to 7; other values, 0 and 1 included, give 0.
int LegacyPatternIndex(int BrushStyle) {
  switch (BrushStyle) {
    case 2: return 1;
    case 3: return 5;
    case 4: return 4;
    case 5: return 3;
    case 6: return 2;
    case 7: return 6;
    case 8: return 7;
    default: return 0;
  }
}

void ClearPlacement(LegacyPlacement& P) { P = LegacyPlacement{}; }

// Y and z change places without a sign change, and the position is divided by 1000: (1000, 2000,
// 3000) becomes (1, 3, 2). Scale and Rotation are swapped but not scaled; Fourth and Fifth stay. A
// second call would divide again, so convert once.
void ConvertPlacementMMToGL(LegacyPlacement& P) {
  const float x = static_cast<float>(P.Position[0] / 1000.0), y = static_cast<float>(P.Position[1] / 1000.0),
              z = static_cast<float>(P.Position[2] / 1000.0);
  P.Position = {x, z, y};
  std::swap(P.Scale[1], P.Scale[2]);
  std::swap(P.Rotation[1], P.Rotation[2]);
}

}  // namespace kelmoria
