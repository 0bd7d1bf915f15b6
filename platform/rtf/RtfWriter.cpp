#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <vector>

#include "Rtf.h"
#include "TextCodec.h"

namespace kelmoria::rtf {

namespace {

// Font names in the table end at ";" and know no escape but \'hh, so
// only what survives that is kept.
QString FontName(const QString& name) {
  // Characters without a cp1252 code are dropped along with the RTF specials: "A;B" becomes "AB".
  QString kept;
  for (QChar ch : name) {
    const int b = CodePointToCp1252(ch.unicode());
    if (b >= 0x20 && b != ';' && b != '\\' && b != '{' && b != '}') kept += ch;
  }
  return kept.trimmed();
}

QString Family(const QTextCharFormat& f, const QTextDocument& doc) {
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) return FontName(families.first());
  return FontName(doc.defaultFont().family());
}

// pointSizeF() is -1 for a default font sized in pixels; 12 points stand in then.
double PointSize(const QTextCharFormat& f, const QTextDocument& doc) {
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) return f.fontPointSize();
  const double p = doc.defaultFont().pointSizeF();
  return p > 0 ? p : 12.0;
}

// A point has 20 twips, and halves round away from zero: 18 gives 360, -9 gives -180.
int Twips(double v) { return int(std::lround(v * 20.0)); }

// Entries are appended and not moved, so a number already written into the body stays right.
template <typename T>
int IndexOf(std::vector<T>& list, const T& value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return int(i);
  list.push_back(value);
  return int(list.size() - 1);
}

// Adds no delimiter: what the caller writes next must not read as a further digit.
void AppendNumber(std::string& out, const char* word, long long v) {
  out += word;
  out += std::to_string(v);
}

void AppendEscaped(std::string& out, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u >= 0x20 && u < 0x7f) {
      out += char(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == QChar::LineSeparator || u == '\n') {
      out += "\\line ";
    } else if (u == 0x00a0) {
      out += "\\~";
    } else if (u == 0x2011) {
      out += "\\_";
    } else if (u < 0x20) {
      // control characters have no place in the text
    } else if (int b = CodePointToCp1252(u); b >= 0) {
      static const char hex[] = "0123456789abcdef";
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      AppendNumber(out, "\\u", static_cast<int16_t>(u));  // RTF takes signed 16-bit values
      out += '?';
    }
  }
}

// Expects names that went through FontName, so b is not negative and no character needs a
// backslash.
void AppendFontName(std::string& out, const QString& name) {
  static const char hex[] = "0123456789abcdef";
  for (QChar ch : name) {
    const int b = CodePointToCp1252(ch.unicode());
    if (b < 0x80) {
      out += char(b);
    } else {
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
}

}  // namespace

std::string WriteRtf(const QTextDocument& document) {
  // Entry 0 is the default font, which \deff0 in the header points to.
  std::vector<QString> fonts{FontName(document.defaultFont().family())};
  std::vector<QRgb> colors;
  std::string body;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat bf = block.blockFormat();
    body += "\\pard";
    if (block.textList()) body += "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}";
    // always a control word here, so the blank below ends it and is no text
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) body += "\\qc";
    else if (a & Qt::AlignRight) body += "\\qr";
    else if (a & Qt::AlignJustify) body += "\\qj";
    else body += "\\ql";
    // \pard has reset the paragraph, so a zero value can be left out.
    if (int v = Twips(bf.leftMargin())) AppendNumber(body, "\\li", v);
    if (int v = Twips(bf.rightMargin())) AppendNumber(body, "\\ri", v);
    if (int v = Twips(bf.textIndent())) AppendNumber(body, "\\fi", v);
    // The type word must stand before its \tx; a left tab has none.
    for (const QTextOption::Tab& tab : bf.tabPositions()) {
      if (tab.type == QTextOption::RightTab) body += "\\tqr";
      else if (tab.type == QTextOption::CenterTab) body += "\\tqc";
      else if (tab.type == QTextOption::DelimiterTab) body += "\\tqdec";
      AppendNumber(body, "\\tx", Twips(tab.position));
    }
    body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      std::string text;
      AppendEscaped(text, fragment.text());
      // Tested before IndexOf, so a fragment of nothing but control characters adds no font or
      // colour.
      if (text.empty()) continue;
      const QTextCharFormat f = fragment.charFormat();
      // The group confines the format to this fragment, so no words to switch it off are needed.
      body += '{';
      AppendNumber(body, "\\f", IndexOf(fonts, Family(f, document)));
      // \fs counts half points: 10.5 becomes 21.
      AppendNumber(body, "\\fs", std::lround(PointSize(f, document) * 2));
      if (f.fontWeight() >= QFont::Bold) body += "\\b";
      if (f.fontItalic()) body += "\\i";
      if (f.fontUnderline()) body += "\\ul";
      if (f.fontStrikeOut()) body += "\\strike";
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        AppendNumber(body, "\\cf", IndexOf(colors, f.foreground().color().rgb()) + 1);
      if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        AppendNumber(body, "\\highlight", IndexOf(colors, f.background().color().rgb()) + 1);
      body += ' ';
      body += text;
      body += '}';
    }
    body += "\\par\r\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    AppendNumber(out, "{\\f", long(i));
    out += "\\fnil\\fcharset0 ";
    AppendFontName(out, fonts[i]);
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    // The lone ";" is entry 0, the automatic colour; that is why the body writes the index plus 1.
    out += "{\\colortbl ;";
    for (QRgb c : colors) {
      AppendNumber(out, "\\red", qRed(c));
      AppendNumber(out, "\\green", qGreen(c));
      AppendNumber(out, "\\blue", qBlue(c));
      out += ';';
    }
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";
  out += body;
  out += "}\r\n";
  return out;
}

}  // namespace kelmoria::rtf
