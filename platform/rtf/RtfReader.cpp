/*
 * Reads RTF into paragraphs made of runs with equal formatting, then fills the QTextDocument from
 * them. One loop takes tokens from the lexer, and the destination of the innermost group decides
 * whether a token feeds the font table, the colour table, the bullet test or the text. Character
 * formatting belongs to the group and ends with its brace; paragraph formatting belongs to the
 * reader and lasts until it is changed. Font and colour numbers are resolved only when the
 * document is filled, after the whole input has been read.
 */
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <map>
#include <vector>

#include "Rtf.h"
#include "RtfLexer.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria::rtf {

namespace {

using detail::TLexer;
using detail::TToken;
using detail::TTokenKind;

// What the content of a group is used for. Nested groups inherit it, except below Pn, where they
// are skipped.
enum class TDest { Text, Skip, FontTable, ColorTable, Pn };

// Fonts and colours are kept as table numbers, not as values. The defaults are also what \plain
// returns to; 24 half points are 12 pt. The comparison decides whether new text continues the last
// run, so a new member takes part in that automatically.
struct TCharProps {
  int Font = -1;  // -1: the default font
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  int Fore = 0, Back = 0;  // colour table entries, 0 = automatic
  bool operator==(const TCharProps&) const = default;
};

// Copied when a group opens and dropped when it closes, which is how formatting ends at a brace:
// in "{\b x}y" only the x is bold.
struct TGroup {
  TDest Dest = TDest::Text;
  int Uc = 1;
  TCharProps Char;
};

// Kept outside the group stack, so closing a brace does not undo it. It carries over from one
// paragraph to the next until \pard resets it.
struct TParaProps {
  Qt::Alignment Align = Qt::AlignLeft;
  int Left = 0, Right = 0, First = 0;  // twips
  QList<QTextOption::Tab> Tabs;
  QTextOption::TabType NextTabType = QTextOption::LeftTab;
  bool Bullet = false;
};

struct TRun {
  QString Text;
  TCharProps Char;
};

struct TParagraph {
  TParaProps Props;
  std::vector<TRun> Runs;
};

// Made for one call of Run, after which the results are read from the public members. The lexer
// only views the input, so the text must outlive that call.
class TReader {
 public:
  explicit TReader(std::string_view rtf) : lex_(rtf) {}

  std::vector<TParagraph> Paragraphs;
  std::map<int, QString> Fonts;
  std::vector<QColor> Colors{QColor()};  // entry 0 is "automatic" until the table says otherwise
  int DefaultFont = 0;
  QString Fallback;  // family of a text without font table

  void Run() {
    bool haveColorTable = false;
    int fontNumber = 0;
    QString fontName;
    int red = 0, green = 0, blue = 0;
    bool colorGiven = false;
    bool star = false;
    while (true) {
      const TToken t = lex_.Next();
      if (t.Kind == TTokenKind::End)
        throw ERtfError(_("Der RTF-Text ist unvollständig: nicht alle Gruppen sind geschlossen."));
      if (t.Kind == TTokenKind::GroupOpen) {
        groups_.push_back(groups_.empty() ? TGroup{} : groups_.back());
        if (groups_.back().Dest == TDest::Pn) groups_.back().Dest = TDest::Skip;  // its text parts
        ucSkip_ = 0;
        star = false;
        continue;
      }
      if (t.Kind == TTokenKind::GroupClose) {
        if (!groups_.empty()) {
          // Stores a name that its group ends without a semicolon. After a semicolon the name is
          // empty, so the entry is not overwritten with nothing.
          if (groups_.back().Dest == TDest::FontTable && !fontName.isEmpty()) {
            Fonts[fontNumber] = fontName.trimmed();
            fontName.clear();
          }
          groups_.pop_back();
        }
        ucSkip_ = 0;
        star = false;
        // The outermost brace ends the reading, and text after it is ignored. Since the end of
        // input throws, this is the only regular way out of the loop.
        if (groups_.empty()) break;
        continue;
      }
      if (groups_.empty()) continue;
      TGroup& g = groups_.back();
      if (t.Kind == TTokenKind::Word && t.Name == "bin") {
        lex_.Binary(t.HasParam ? t.Param : 0);
        continue;
      }
      if (t.Kind == TTokenKind::Symbol && t.Char == '*') {
        // the group is skipped at once unless it turns out to be the bullet of a paragraph
        star = g.Dest != TDest::Skip;
        g.Dest = TDest::Skip;
        continue;
      }
      if (star) {
        star = false;
        if (t.Kind == TTokenKind::Word && t.Name == "pn") g.Dest = TDest::Pn;
        continue;
      }
      switch (g.Dest) {
        case TDest::Skip:
          break;
        case TDest::FontTable:
          if (t.Kind == TTokenKind::Word) {
            if (t.Name == "f") fontNumber = t.HasParam ? t.Param : 0;
            else if (detail::IsSkippedDestination(t.Name)) g.Dest = TDest::Skip;
          } else if (t.Kind == TTokenKind::Text || t.Kind == TTokenKind::Hex) {
            const std::string_view s = t.Kind == TTokenKind::Hex ? std::string_view() : t.Name;
            if (t.Kind == TTokenKind::Hex && t.Char >= 0x20) fontName += QChar(char16_t(Cp1252ToCodePoint(t.Char)));
            for (char c : s) {
              // The semicolon ends an entry: "\f1 Arial;" stores "Arial" under 1. This works
              // whether each font has a group of its own or all stand in one.
              if (c == ';') {
                Fonts[fontNumber] = fontName.trimmed();
                fontName.clear();
              } else if (static_cast<unsigned char>(c) >= 0x20) {
                fontName += QChar(char16_t(Cp1252ToCodePoint(static_cast<unsigned char>(c))));
              }
            }
          }
          break;
        case TDest::ColorTable:
          if (t.Kind == TTokenKind::Word) {
            // Components are forced into 0 to 255, so \red300 counts as 255 and the QColor stays
            // valid.
            const int v = std::clamp<int32_t>(t.HasParam ? t.Param : 0, 0, 255);
            if (t.Name == "red") red = v, colorGiven = true;
            else if (t.Name == "green") green = v, colorGiven = true;
            else if (t.Name == "blue") blue = v, colorGiven = true;
          } else if (t.Kind == TTokenKind::Text) {
            for (char c : t.Name) {
              if (c != ';') continue;
              // The first semicolon replaces the preset entry, so numbering starts at 0.
              // "{\colortbl;\red255;}" gives an invalid colour as entry 0 and red as entry 1, the
              // one \cf1 selects.
              if (!haveColorTable) Colors.clear();
              haveColorTable = true;
              Colors.push_back(colorGiven ? QColor(red, green, blue) : QColor());
              red = green = blue = 0;
              colorGiven = false;
            }
          }
          break;
        case TDest::Pn:
          // Written to the paragraph state, not the group, so the mark outlives this group's
          // closing brace. A \pard that comes later clears it again.
          if (t.Kind == TTokenKind::Word && (t.Name == "pnlvlblt" || t.Name == "pnlvlbody")) para_.Bullet = true;
          break;
        case TDest::Text:
          Text(g, t);
          break;
      }
    }
    // Text after the last \par, or in a document without one, still becomes a paragraph. With
    // nothing pending no empty paragraph is added.
    if (!current_.Runs.empty()) EndParagraph();
  }

 private:
  void Text(TGroup& g, const TToken& t) {
    switch (t.Kind) {
      case TTokenKind::Text:
        for (char c : t.Name) {
          if (ucSkip_ > 0) {
            --ucSkip_;
            continue;
          }
          Add(g, QChar(char16_t(Cp1252ToCodePoint(static_cast<unsigned char>(c)))));
        }
        break;
      case TTokenKind::Hex:
        if (ucSkip_ > 0) --ucSkip_;
        else Add(g, QChar(char16_t(Cp1252ToCodePoint(t.Char))));
        break;
      case TTokenKind::Symbol:
        if (ucSkip_ > 0) {
          --ucSkip_;
          break;
        }
        if (t.Char == '\\' || t.Char == '{' || t.Char == '}') Add(g, QChar(t.Char));
        else if (t.Char == '~') Add(g, QChar(0x00a0));
        else if (t.Char == '_') Add(g, QChar(0x2011));
        break;
      case TTokenKind::Word:
        Word(g, t);
        break;
      default:
        break;
    }
  }

  void Word(TGroup& g, const TToken& t) {
    const std::string_view w = t.Name;
    const int p = t.HasParam ? t.Param : 0;
    // A switch without a number turns the property on, and so does any number but zero: \b and \b1
    // start bold, \b0 ends it.
    const bool on = !t.HasParam || t.Param != 0;
    TCharProps& c = g.Char;
    if (w == "fonttbl") g.Dest = TDest::FontTable;
    else if (w == "colortbl") g.Dest = TDest::ColorTable;
    else if (detail::IsSkippedDestination(w)) g.Dest = TDest::Skip;
    else if (w == "par" || w == "sect" || w == "page" || w == "row") EndParagraph();
    else if (w == "line") Add(g, QChar(QChar::LineSeparator));
    else if (w == "tab" || w == "cell") Add(g, QChar('\t'));
    else if (w == "deff") DefaultFont = p;
    else if (w == "f") c.Font = p;
    else if (w == "fs") c.HalfPoints = p > 0 ? std::min(p, 3276) : 24;
    else if (w == "b") c.Bold = on;
    else if (w == "i") c.Italic = on;
    else if (w == "ul") c.Underline = on;
    else if (w == "ulnone") c.Underline = false;
    else if (w == "strike") c.Strike = on;
    else if (w == "cf") c.Fore = std::max(0, p);
    else if (w == "highlight" || w == "cb" || w == "chcbpat") c.Back = std::max(0, p);
    else if (w == "plain") c = TCharProps{};
    else if (w == "pard") para_ = TParaProps{};
    else if (w == "ql") para_.Align = Qt::AlignLeft;
    else if (w == "qc") para_.Align = Qt::AlignHCenter;
    else if (w == "qr") para_.Align = Qt::AlignRight;
    else if (w == "qj") para_.Align = Qt::AlignJustify;
    else if (w == "li") para_.Left = p;
    else if (w == "ri") para_.Right = p;
    else if (w == "fi") para_.First = p;
    else if (w == "tqr") para_.NextTabType = QTextOption::RightTab;
    else if (w == "tqc") para_.NextTabType = QTextOption::CenterTab;
    else if (w == "tqdec") para_.NextTabType = QTextOption::DelimiterTab;
    else if (w == "tx") {
      // Positions come in twips, a twentieth of a point: "\tqr\tx2880" sets a right-aligned tab at
      // 144 pt. The kind of tab must precede its \tx and holds for that one only.
      QTextOption::Tab tab(p / 20.0, para_.NextTabType);
      // Numbers line up at the decimal comma, as in "1,50".
      if (para_.NextTabType == QTextOption::DelimiterTab) tab.delimiter = QChar(',');
      para_.Tabs.append(tab);
      para_.NextTabType = QTextOption::LeftTab;
    } else if (w == "ls") para_.Bullet = true;
    else if (w == "uc") g.Uc = t.HasParam ? std::clamp(p, 0, 16) : 1;
    else if (w == "u" && t.HasParam) Unicode(g, t.Param);
    else {
      char16_t s = 0;
      if (w == "emdash") s = 0x2014;
      else if (w == "endash") s = 0x2013;
      else if (w == "lquote") s = 0x2018;
      else if (w == "rquote") s = 0x2019;
      else if (w == "ldblquote") s = 0x201c;
      else if (w == "rdblquote") s = 0x201d;
      else if (w == "bullet") s = 0x2022;
      else if (w == "emspace" || w == "enspace" || w == "qmspace") s = ' ';
      if (s) {
        if (ucSkip_ > 0) --ucSkip_;
        else Add(g, QChar(s));
      }
    }
  }

  // QString holds UTF-16, so both halves of a pair are appended as they come and no code point is
  // computed. A first half is only remembered; it reaches the text together with its second half
  // or not at all.
  void Unicode(TGroup& g, int32_t param) {
    char16_t u = char16_t((param < 0 ? param + 65536 : param) & 0xffff);
    ucSkip_ = 0;
    if (QChar::isHighSurrogate(u)) {
      high_ = u;
    } else if (QChar::isLowSurrogate(u)) {
      // Copied and cleared first, because AddChar resets the member as well.
      const char16_t high = high_;
      high_ = 0;
      if (high) {
        AddChar(g, QChar(high));
        AddChar(g, QChar(u));
      } else {
        AddChar(g, QChar(QChar::ReplacementCharacter));
      }
    } else if (detail::BreakOf(u) == detail::TBreak::Paragraph) {
      EndParagraph();
    } else {
      Add(g, QChar(u));  // U+2028 is the document's own line break, the one \line gives
    }
    ucSkip_ = g.Uc;
  }

  void Add(const TGroup& g, QChar ch) {
    AddChar(g, ch);
  }

  // Every visible character passes through here. It joins the last run when the formatting is
  // equal, so "\b a\b0\b b" stays one run, and starts a new one otherwise.
  void AddChar(const TGroup& g, QChar ch) {
    if (ch.unicode() < 0x20 && ch != QChar('\t')) return;  // control characters are no text
    high_ = 0;  // anything between the halves of a pair leaves the first half dropped
    if (current_.Runs.empty() || !(current_.Runs.back().Char == g.Char)) current_.Runs.push_back({{}, g.Char});
    current_.Runs.back().Text += ch;
  }

  // The properties are taken when the paragraph ends, so a \qc after its text but before \par
  // still centres all of it. They are copied, not moved, because the next paragraph inherits them.
  void EndParagraph() {
    high_ = 0;
    current_.Props = para_;
    Paragraphs.push_back(std::move(current_));
    // Moving leaves the members in an unspecified state; the next paragraph needs an empty list of
    // runs.
    current_ = {};
  }

  TLexer lex_;
  std::vector<TGroup> groups_;
  TParaProps para_;
  TParagraph current_;
  int ucSkip_ = 0;
  // First half of a surrogate pair still waiting for its second, 0 if there is none.
  char16_t high_ = 0;
};

// Resolves the table numbers of a run. The font falls back in steps: its own number, then the
// default font's entry, then the family of the document.
QTextCharFormat CharFormat(const TReader& r, const TCharProps& c) {
  QTextCharFormat f;
  auto font = r.Fonts.find(c.Font < 0 ? r.DefaultFont : c.Font);
  if (font == r.Fonts.end()) font = r.Fonts.find(r.DefaultFont);
  f.setFontFamilies({font != r.Fonts.end() && !font->second.isEmpty() ? font->second : r.Fallback});
  // Halves are kept: \fs21 gives 10.5 pt.
  f.setFontPointSize(c.HalfPoints / 2.0);
  f.setFontWeight(c.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(c.Italic);
  f.setFontUnderline(c.Underline);
  f.setFontStrikeOut(c.Strike);
  // Number 0 and numbers past the end of the table give an invalid colour, and then no brush is
  // set, so the text keeps the colours of its surroundings.
  auto color = [&](int i) { return i > 0 && size_t(i) < r.Colors.size() ? r.Colors[size_t(i)] : QColor(); };
  if (QColor fg = color(c.Fore); fg.isValid()) f.setForeground(fg);
  if (QColor bg = color(c.Back); bg.isValid()) f.setBackground(bg);
  return f;
}

// Converts twips to points. A hanging indent of \li720\fi-360 becomes a left margin of 36 with a
// text indent of -18.
QTextBlockFormat BlockFormat(const TParaProps& p) {
  QTextBlockFormat f;
  f.setAlignment(p.Align);
  f.setLeftMargin(p.Left / 20.0);
  f.setRightMargin(p.Right / 20.0);
  f.setTextIndent(p.First / 20.0);
  if (!p.Tabs.isEmpty()) f.setTabPositions(p.Tabs);
  return f;
}

}  // namespace

void ReadRtf(std::string_view rtf, QTextDocument& document) {
  // Cleared before the first check, and the cursor is created only after Run has succeeded.
  // Whichever error is raised, the document is therefore empty and never half filled.
  document.clear();
  if (!IsRtf(rtf)) throw ERtfError(_("Der Text ist kein RTF-Text."));
  TReader reader(rtf);
  reader.Fallback = document.defaultFont().family();
  reader.Run();
  QTextCursor cursor(&document);
  // Groups all insertions into one edit, so the document is not laid out anew after each of them.
  cursor.beginEditBlock();
  QTextList* list = nullptr;
  for (size_t i = 0; i < reader.Paragraphs.size(); ++i) {
    const TParagraph& para = reader.Paragraphs[i];
    // an explicit block format keeps a new block out of the list before it
    if (i > 0) cursor.insertBlock(BlockFormat(para.Props));
    else cursor.setBlockFormat(BlockFormat(para.Props));
    // Neighbouring bullet paragraphs share a list, and one without a bullet ends it: with bullets
    // on paragraphs 1, 2 and 4, the first two form one list and the fourth starts another.
    if (para.Props.Bullet) {
      if (list) list->add(cursor.block());
      else list = cursor.createList(QTextListFormat::ListDisc);
    } else {
      list = nullptr;
    }
    for (const TRun& run : para.Runs) cursor.insertText(run.Text, CharFormat(reader, run.Char));
  }
  cursor.endEditBlock();
}

}  // namespace kelmoria::rtf
