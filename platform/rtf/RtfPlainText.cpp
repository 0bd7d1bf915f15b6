#include <array>
#include <vector>

#include "Rtf.h"
#include "RtfLexer.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria::rtf {

namespace detail {

// Compares the whole word, case included, in a linear scan, so the order of the names does not
// matter. The document reader tests fonttbl and colortbl before it asks here, because it needs
// their content; it reaches the content of "pn" only through "\*".
bool IsSkippedDestination(std::string_view w) {
  static constexpr std::string_view names[] = {
      "fonttbl",   "colortbl",  "stylesheet", "info",      "pict",     "header",     "headerl",   "headerr",
      "headerf",   "footer",    "footerl",    "footerr",   "footerf",  "listtable",  "listoverridetable",
      "pntext",    "listtext",  "generator",  "themedata", "object",   "xmlnstbl",   "rsidtbl",   "latentstyles",
      "datastore", "filetbl",   "revtbl",     "fldinst",   "pn",       "colorschememapping", "mmathPr",
      "footnote",  "annotation", "atnid",     "atnauthor", "nonshppict", "bkmkstart", "bkmkend",  "userprops",
      "objdata",   "blipuid",   "pgdsctbl",   "protusertbl", "wgrffmtfilter", "xe",     "tc",        "txe"};
  for (std::string_view n : names)
    if (w == n) return true;
  return false;
}

}  // namespace detail

namespace {

using detail::TLexer;
using detail::TTokenKind;

// UTF-8 of every cp1252 byte, built once.
struct TCp1252Utf8 {
  // Four bytes per entry are enough: cp1252 characters lie below U+10000 and take at most three
  // bytes in UTF-8, as the euro sign does (byte 0x80 becomes E2 82 AC).
  std::array<std::array<char, 4>, 256> Bytes{};
  std::array<uint8_t, 256> Length{};
  TCp1252Utf8() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(s, Cp1252ToCodePoint(static_cast<unsigned char>(b)));
      Length[b] = static_cast<uint8_t>(s.size());
      for (size_t i = 0; i < s.size(); ++i) Bytes[b][i] = s[i];
    }
  }
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const TCp1252Utf8& Cp1252Table() {
  static const TCp1252Utf8 table;
  return table;
}

// State that a closing brace restores. A nested group starts as a copy of its parent, so
// everything inside a skipped group is skipped too.
struct TGroup {
  bool Skip = false;
  int Uc = 1;  // fallback characters after \uN
};

}  // namespace

bool IsRtf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // The index never passes the size, so substr cannot throw; a text that is too short merely
  // compares unequal. "{\rtf1" passes, as what follows the five characters is not looked at.
  return text.substr(i, 5) == "{\\rtf";
}

std::string RtfToPlainText(std::string_view rtf) {
  if (!IsRtf(rtf)) return std::string(rtf);
  const TCp1252Utf8& cp = Cp1252Table();
  std::string out;
  out.reserve(rtf.size() / 2);
  std::vector<TGroup> groups;
  groups.reserve(64);
  TLexer lex(rtf);
  int ucSkip = 0;             // fallback characters still to drop
  // Zero means that no first half is waiting, which works because a real one is at least 0xD800.
  char32_t highSurrogate = 0;  // first half of a \u pair
  size_t highAt = 0;           // the output's size when it came
  bool endsWithPar = false;    // the last output is a paragraph mark
  bool closed = false;
  auto emitByte = [&](unsigned char b) {
    if (b >= 0x80) out.append(cp.Bytes[b].data(), cp.Length[b]);
    else if (b >= 0x20 || b == '\t') out.push_back(char(b));  // control characters are no text
  };
  auto emitNewline = [&](bool paragraph) {
    out.push_back('\n');
    endsWithPar = paragraph;
  };
  while (!closed) {
    const detail::TToken t = lex.Next();
    switch (t.Kind) {
      case TTokenKind::End:
        // The lexer also reports the end for a lone backslash as last character, so that raises
        // the error as well.
        throw ERtfError(_("Der RTF-Text ist unvollständig: nicht alle Gruppen sind geschlossen."));
      case TTokenKind::GroupOpen:
        groups.push_back(groups.empty() ? TGroup{} : groups.back());
        ucSkip = 0;
        continue;
      case TTokenKind::GroupClose:
        if (!groups.empty()) groups.pop_back();
        // The brace that closes the outermost group ends the loop; whatever follows it is neither
        // read nor checked.
        if (groups.empty()) closed = true;
        ucSkip = 0;
        continue;
      default:
        break;
    }
    if (groups.empty()) continue;  // nothing before the first "{" is read
    TGroup& g = groups.back();
    // Must come before the test for skipping: the raw bytes may contain braces or backslashes, and
    // inside a skipped picture they would otherwise be taken for tokens and upset the group stack.
    if (t.Kind == TTokenKind::Word && t.Name == "bin") {
      lex.Binary(t.HasParam ? t.Param : 0);
      continue;
    }
    if (g.Skip) continue;
    switch (t.Kind) {
      case TTokenKind::Text: {
        std::string_view s = t.Name;
        size_t i = 0;
        for (; ucSkip > 0 && i < s.size(); --ucSkip) ++i;
        s.remove_prefix(i);
        if (s.empty()) break;
        const size_t before = out.size();
        size_t run = 0;  // ASCII runs are copied at once
        for (size_t k = 0; k < s.size(); ++k) {
          const unsigned char b = static_cast<unsigned char>(s[k]);
          if (b >= 0x80 || (b < 0x20 && b != '\t')) {
            out.append(s.data() + run, k - run);
            emitByte(b);
            run = k + 1;
          }
        }
        out.append(s.data() + run, s.size() - run);
        if (out.size() != before) endsWithPar = false;
        break;
      }
      case TTokenKind::Hex:
        if (ucSkip > 0) {
          --ucSkip;
          break;
        }
        // Compares sizes because a control character adds nothing and must then leave the
        // paragraph flag alone.
        if (const size_t before = out.size(); emitByte(t.Char), out.size() != before) endsWithPar = false;
        break;
      case TTokenKind::Symbol:
        if (t.Char == '*') {  // a destination mark, never a fallback character
          g.Skip = true;
          break;
        }
        if (ucSkip > 0) {
          --ucSkip;
          break;
        }
        switch (t.Char) {
          case '\\': case '{': case '}':
            out.push_back(char(t.Char));
            endsWithPar = false;
            break;
          case '~':
            out += "\u00a0";
            endsWithPar = false;
            break;
          case '_':
            out += "\u2011";
            endsWithPar = false;
            break;
          default:
            break;  // \- optional hyphen, \: index marks and the like
        }
        break;
      case TTokenKind::Word: {
        const std::string_view w = t.Name;
        if (detail::IsSkippedDestination(w)) {
          g.Skip = true;
          break;
        }
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
          emitNewline(true);
        } else if (w == "line") {
          emitNewline(false);
        } else if (w == "tab" || w == "cell") {
          // A table row comes out as tab-separated text: "a\cell b\cell\row" gives "a", tab, "b",
          // tab, newline.
          out.push_back('\t');
          endsWithPar = false;
        } else if (w == "uc") {
          g.Uc = t.HasParam ? std::clamp<int32_t>(t.Param, 0, 16) : 1;
        } else if (w == "u" && t.HasParam) {
          char32_t c = char32_t(t.Param < 0 ? t.Param + 65536 : t.Param) & 0xffff;
          if (c >= 0xD800 && c < 0xDC00) {
            highSurrogate = c;
            highAt = out.size();
          } else {
            // a pair only when nothing came between its halves; half a pair is dropped
            if (c >= 0xDC00 && c < 0xE000) {
              const bool paired = highSurrogate && highAt == out.size();
              c = paired ? 0x10000 + ((highSurrogate - 0xD800) << 10) + (c - 0xDC00) : 0xFFFD;
            }
            highSurrogate = 0;
            if (const detail::TBreak b = detail::BreakOf(c); b != detail::TBreak::None) {
              emitNewline(b == detail::TBreak::Paragraph);
            } else if (c >= 0x20 || c == '\t') {  // control characters are no text
              AppendUtf8(out, c);
              endsWithPar = false;
            }
          }
          ucSkip = g.Uc;
        } else {
          const char* s = nullptr;
          if (w == "emdash") s = "\u2014";
          else if (w == "endash") s = "\u2013";
          else if (w == "lquote") s = "\u2018";
          else if (w == "rquote") s = "\u2019";
          else if (w == "ldblquote") s = "\u201c";
          else if (w == "rdblquote") s = "\u201d";
          else if (w == "bullet") s = "\u2022";
          else if (w == "emspace" || w == "enspace" || w == "qmspace") s = " ";
          if (s) {
            if (ucSkip > 0) {
              --ucSkip;
            } else {
              out += s;
              endsWithPar = false;
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }
  // "a\par b\par" gives "a\nb", whereas a newline from \line at the end stays. The document reader
  // likewise adds no empty paragraph after the last mark.
  if (endsWithPar) out.pop_back();  // the last paragraph mark ends the last paragraph
  return out;
}

}  // namespace kelmoria::rtf
