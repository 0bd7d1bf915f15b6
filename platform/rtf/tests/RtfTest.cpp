// RTF reader, writer and plain-text extractor: tables of texts, round trips
// through QTextDocument, bad input, and unrtf as a second opinion on the
// plain text of a generated corpus.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <random>
#include <sstream>

#include "MissingDependency.h"
#include "Rtf.h"
#include "TestEnvironment.h"

using namespace kelmoria::rtf;

namespace {

// Everything of a document the stored texts rely on, one line per block
// and fragment.
std::string Describe(const QTextDocument& doc) {
  // Two documents count as equal when these strings are equal, so whatever is not printed here is
  // not compared by the round-trip tests.
  std::ostringstream s;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    // The mask drops the vertical alignment bits. The list is reduced to yes or no; its style does
    // not show.
    s << "P align=" << int(f.alignment() & Qt::AlignHorizontal_Mask) << " li=" << f.leftMargin()
      << " ri=" << f.rightMargin() << " fi=" << f.textIndent() << " list=" << (b.textList() != nullptr) << " tabs=";
    for (const auto& t : f.tabPositions()) s << t.position << "/" << int(t.type) << ",";
    s << "\n";
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      const QTextCharFormat c = fr.charFormat();
      // Weight is reduced to a flag, as \b can carry no more: weights from Bold upwards compare
      // equal. "-" for a missing brush keeps "no colour" apart from an explicit black.
      s << "  [" << fr.text().toStdString() << "] font=" << c.fontFamilies().toStringList().join(",").toStdString()
        << " pt=" << c.fontPointSize() << " b=" << (c.fontWeight() >= QFont::Bold) << " i=" << c.fontItalic()
        << " u=" << c.fontUnderline() << " s=" << c.fontStrikeOut() << " fg="
        << (c.foreground().style() == Qt::NoBrush ? "-" : c.foreground().color().name().toStdString())
        << " bg=" << (c.background().style() == Qt::NoBrush ? "-" : c.background().color().name().toStdString())
        << "\n";
    }
  }
  return s.str();
}

// Compares RTF by what the reader makes of it, so two sources that differ in bytes can still count
// as equal.
std::string Read(std::string_view rtf) {
  QTextDocument doc;
  ReadRtf(rtf, doc);
  return Describe(doc);
}

// The outer group stays open for Doc to close. Font 0 is Arial and 1 Times New Roman, colour 1 is
// red and 2 dark blue, and text starts at 10 points. The last blank ends \fs20; without it a body
// that begins with a digit would change the size.
const char* const kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                          "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
                          "{\\*\\generator Riched20 10.0.19041;}\\viewkind4\\uc1\\pard\\f0\\fs20 ";

std::string Doc(const std::string& body) { return kHead + body + "}"; }

// Name shows up in failure messages; Text is the expected result in UTF-8.
struct TPlainCase {
  const char* Name;
  std::string Rtf;
  std::string Text;
};

}  // namespace

// Each row goes through the extractor, and those that are RTF also through the reader, so the two
// can't drift apart unnoticed.
TEST(RtfPlainText, TextsOfTheStoredKinds) {
  const TPlainCase cases[] = {
      {"umlauts as \\'hh", Doc("Sch\\'f6ne Gr\\'fc\\'dfe \\'c4\\'d6\\'dc\\par"), "Schöne Grüße ÄÖÜ"},
      {"euro from cp1252", Doc("5 \\'80, \\'84Anf\\'fchrung\\'93 \\'96 \\'85\\par"), "5 €, „Anführung“ – …"},
      {"raw cp1252 bytes", Doc("Preis 5\x80 Gr\xfc\xdf" "e"), "Preis 5€ Grüße"},
      {"\\u with fallback", Doc("\\u8364?\\u946?x \\uc2\\u937 ab c"), "€βx Ω c"},
      {"\\uc0 without fallback", Doc("\\uc0\\u8364 x"), "€x"},
      {"surrogate pair", Doc("\\u-10179?\\u-8704?!"), "\xF0\x9F\x98\x80!"},
      {"half a pair is dropped", Doc("{\\u318252}?x"), "?x"},
      {"a lone second half is replaced", Doc("\\u-8704?x"), "\xEF\xBF\xBDx"},
      {"text between the halves breaks the pair", Doc("\\u-10179?a\\u-8704?b"), "a\xEF\xBF\xBD" "b"},
      {"nested groups", Doc("a{b{\\b c{\\i d}}e}f"), "abcdef"},
      {"unknown control words", Doc("\\foo12 x\\barbaz y \\zz-3 z"), "xy z"},
      {"unknown \\* destination", Doc("a{\\*\\unknowndest weg {\\b mit}}b"), "ab"},
      {"skipped destinations", Doc("{\\info{\\title T}{\\author A}}{\\pict\\pngblip\\bin4 }}{}x}y"), "y"},
      {"paragraphs, lines, tabs", Doc("eins\\par zwei\\line drei\\tab vier\\par\\par"), "eins\nzwei\ndrei\tvier\n"},
      {"\\u8232 breaks the line as \\line does", Doc("eins\\u8232?zwei\\uc0\\u8232 drei"), "eins\nzwei\ndrei"},
      {"\\u8233 ends the paragraph as \\par does", Doc("eins\\u8233?zwei\\u8233?"), "eins\nzwei"},
      {"escaped braces", Doc("\\{x\\} \\\\ y"), "{x} \\ y"},
      {"quotes and dashes", Doc("\\lquote a\\rquote  \\ldblquote b\\rdblquote  \\emdash\\endash"), "‘a’ “b” —–"},
      {"bullet text of the list", Doc("{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                                      "\\fi-720\\li720 Punkt\\par"),
       "Punkt"},
      {"line ends in the source are no text", "{\\rtf1 a\r\nb\nc\\\nd}", "abc\nd"},
      {"no RTF stays as it is", "kein RTF {\\b}", "kein RTF {\\b}"},
      {"empty document", "{\\rtf1}", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RtfToPlainText(c.Rtf), c.Text) << c.Name;
    // ReadRtf throws on text that is not RTF, while the extractor returns it unchanged, so that
    // row ends here.
    if (!IsRtf(c.Rtf)) continue;
    // the document the reader builds has the same text
    QTextDocument doc;
    ReadRtf(c.Rtf, doc);
    EXPECT_EQ(doc.toPlainText().toStdString(), c.Text) << c.Name;
  }
}

TEST(RtfBadInput, ClearErrorOrBoundedResult) {
  // Error marks input that breaks off before its groups are closed. Damage inside complete groups,
  // such as a bad hex escape or a huge number, has to be tolerated.
  struct TCase {
    const char* Name;
    std::string Rtf;
    bool Error;
  } cases[] = {
      {"truncated inside the text", Doc("abc").substr(0, Doc("abc").size() - 1), true},
      {"truncated in a group", "{\\rtf1 {\\b fett", true},
      {"truncated after a backslash", "{\\rtf1 a\\", true},
      {"truncated inside \\'h", "{\\rtf1 a\\'8", true},
      {"broken hex escape", "{\\rtf1 a\\'zzb}", false},
      {"\\u without number", "{\\rtf1 a\\u b}", false},
      {"\\bin longer than the rest", "{\\rtf1 a\\bin999999999 xyz}", true},
      {"huge numbers", "{\\rtf1 \\fs99999999999999\\uc99999999999\\u99999999999 a\\f-99999999999 b}", false},
      {"more closing braces", "{\\rtf1 a}}}} b", false},
      {"lone low surrogate", "{\\rtf1 \\u-8704?x}", false},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    if (c.Error) {
      // Written out in place of EXPECT_THROW because the message is checked too.
      try {
        RtfToPlainText(c.Rtf);
        ADD_FAILURE() << c.Name << ": no error";
      } catch (const ERtfError& e) {
        EXPECT_NE(std::string(e.what()).find("unvollständig"), std::string::npos) << c.Name << ": " << e.what();
      }
      EXPECT_THROW(ReadRtf(c.Rtf, doc), ERtfError) << c.Name;
      // A failed read must not leave half the text in the document.
      EXPECT_TRUE(doc.isEmpty()) << c.Name;
    } else {
      // Just the absence of an exception is asked for; what text comes out is left open.
      EXPECT_NO_THROW(RtfToPlainText(c.Rtf)) << c.Name;
      EXPECT_NO_THROW(ReadRtf(c.Rtf, doc)) << c.Name;
    }
  }
  EXPECT_THROW(ReadRtf("nur Text", *std::make_unique<QTextDocument>()), ERtfError);
}

// Nesting depth comes from the input, so code that recursed once per group could exhaust the stack
// here.
TEST(RtfBadInput, DeepNestingAndHugeDocuments) {
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 10000; ++i) deep += "{\\b x";
  for (int i = 0; i < 10000; ++i) deep += "}";
  // That makes 10,001 closing braces. Cutting 5,000 characters off the end further down therefore
  // leaves 5,000 groups open.
  deep += "}";
  // Each of the 10,000 levels adds one x, so a lost level shows up in the length.
  EXPECT_EQ(RtfToPlainText(deep), std::string(10000, 'x'));
  QTextDocument doc;
  ReadRtf(deep, doc);
  EXPECT_EQ(doc.toPlainText().size(), 10000);
  // the same nesting left open is an error, not a crash
  EXPECT_THROW(RtfToPlainText(deep.substr(0, deep.size() - 5000)), ERtfError);

  std::string huge = "{\\rtf1\\ansi ";
  // The raw line end after \par is no text; the line break in the result comes from \par alone.
  const std::string line = "Zeile mit \\'e4\\'f6\\'fc und {\\b fett}\\par\n";
  while (huge.size() < 30'000'000) huge += line;
  huge += "}";
  const std::string text = RtfToPlainText(huge);
  // Reaches into the second line, so it covers the escapes, the group and the paragraph break at
  // once.
  EXPECT_TRUE(text.starts_with("Zeile mit äöü und fett\nZeile mit")) << text.substr(0, 40);
}

// Builds a document with the features the writer knows, then compares it with its copy by way of
// Describe.
TEST(RtfRoundTrip, DocumentSurvivesWriteAndRead) {
  QTextDocument doc;
  QTextCursor c(&doc);
  // Sets font, size and the four switches explicitly, also where they are off. A default QColor is
  // invalid, so a colour left out sets no brush and Describe prints "-".
  auto fmt = [](const char* family, double pt, bool b, bool i, bool u, QColor fg = {}, QColor bg = {}) {
    QTextCharFormat f;
    f.setFontFamilies({QString::fromUtf8(family)});
    f.setFontPointSize(pt);
    f.setFontWeight(b ? QFont::Bold : QFont::Normal);
    f.setFontItalic(i);
    f.setFontUnderline(u);
    f.setFontStrikeOut(false);
    if (fg.isValid()) f.setForeground(fg);
    if (bg.isValid()) f.setBackground(bg);
    return f;
  };
  QTextBlockFormat left;
  left.setAlignment(Qt::AlignLeft);
  c.setBlockFormat(left);
  c.insertText("Sehr geehrte Damen und Herren, ", fmt("Arial", 10, false, false, false));
  c.insertText("fett", fmt("Arial", 10, true, false, false));
  c.insertText(" kursiv", fmt("Arial", 10, false, true, false));
  c.insertText(" unterstrichen", fmt("Times New Roman", 14, false, false, true));
  QTextBlockFormat centre;
  centre.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centre);
  c.insertText("Grüße – 5 € {x} \\ βΩ \xF0\x9F\x98\x80", fmt("Arial", 12, false, false, false, Qt::red));
  c.insertText(" markiert", fmt("Arial", 12, false, false, false, {}, Qt::yellow));
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  // The values are whole points and survive the way through twips unchanged: 18 becomes \li360, -9
  // \fi-180, and the tabs \tx1440 and \tqr\tx2880.
  right.setLeftMargin(18);
  right.setTextIndent(-9);
  right.setTabPositions({QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::RightTab)});
  c.insertBlock(right);
  c.insertText("Menge\tPreis\t1.200,00", fmt("Courier New", 9, false, false, false, QColor(0, 0, 128)));
  // The separator leaves as \line and must come back inside the same block, not as a new
  // paragraph.
  c.insertText(QString("Zeile") + QChar(QChar::LineSeparator) + "danach", fmt("Arial", 9, false, false, false));
  QTextBlockFormat justify;
  justify.setAlignment(Qt::AlignJustify);
  c.insertBlock(justify);
  c.insertText("Punkt eins", fmt("Arial", 10, false, false, false));
  c.createList(QTextListFormat::ListDisc);
  // Without a format argument the new block takes over that of the current one, list included, so
  // both items belong to one list. The block after it gets a format of its own and leaves the
  // list.
  c.insertBlock();
  c.insertText("Punkt zwei", fmt("Arial", 10, false, false, false));
  c.insertBlock(left);
  c.insertText("nach der Liste", fmt("Arial", 10, false, false, false));
  c.insertBlock(left);  // an empty last paragraph stays

  const std::string rtf = WriteRtf(doc);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252"));
  // unsigned char matters: with a signed char, bytes from 0x80 up would be negative and pass.
  // ASSERT stops at the first hit instead of reporting each byte.
  for (unsigned char ch : rtf) ASSERT_LT(ch, 0x80) << "the RTF is plain ASCII";
  QTextDocument back;
  ReadRtf(rtf, back);
  EXPECT_EQ(Describe(back), Describe(doc));
  // A second pass must change nothing more.
  EXPECT_EQ(Read(WriteRtf(back)), Describe(back));
  EXPECT_EQ(RtfToPlainText(rtf), doc.toPlainText().toStdString());
}

TEST(RtfRoundTrip, ReadWriteReadOfForeignDocuments) {
  const std::string docs[] = {
      Doc("\\b Fett\\b0  normal \\i kursiv\\i0  \\ul unter\\ulnone  \\cf1 rot\\cf0  \\highlight2 hell\\highlight0\\par"
          "\\pard\\qc\\f1\\fs28 Mitte\\par\\pard\\qr\\li360\\ri120\\fi-180\\tx1440\\tqr\\tx4320 a\\tab b\\par"),
      Doc("{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 eins\\par"
          "{\\pntext\\f1\\'B7\\tab}zwei\\par\\pard normal\\par"),
      Doc("{\\b a{\\i b}}c\\plain d\\par \\u8364? \\'80 \\~ \\_"),
      "{\\rtf1 ohne Tabellen\\par}",
  };
  for (const std::string& rtf : docs) {
    const std::string first = Read(rtf);
    QTextDocument doc;
    ReadRtf(rtf, doc);
    EXPECT_EQ(Read(WriteRtf(doc)), first) << rtf;
  }
  // what the reader makes of the first document
  QTextDocument doc;
  // The loop above would also pass if the reader lost the same thing twice, so some values are
  // checked directly: \fs20 must be 10 points and \li360 a margin of 18.
  ReadRtf(docs[0], doc);
  const QTextBlock b0 = doc.begin();
  auto it = b0.begin();
  EXPECT_EQ(it.fragment().text(), "Fett");
  EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
  EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 10);
  const QTextBlock b2 = b0.next().next();
  EXPECT_EQ(b0.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(b0.next().begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
  EXPECT_EQ(b2.blockFormat().tabPositions().size(), 2);
  // \tqr applies to the \tx that follows it, hence to the second tab and not the first.
  EXPECT_EQ(b2.blockFormat().tabPositions()[1].type, QTextOption::RightTab);
  EXPECT_EQ(b2.blockFormat().leftMargin(), 18);
  QTextDocument list;
  ReadRtf(docs[1], list);
  EXPECT_NE(list.begin().textList(), nullptr);
  // The second item has just \pntext and no \pn of its own. It stays in the list because no \pard
  // came in between; the \pard before the third paragraph ends the list.
  EXPECT_EQ(list.begin().next().textList(), list.begin().textList());
  EXPECT_EQ(list.begin().next().next().textList(), nullptr);
}

namespace {

// A WordPad-style document of random words, formats and groups.
std::string CorpusDocument(std::mt19937& rng) {
  // The umlauts and ß have the same codes in cp1252 and ISO 8859-1, so unrtf's output can hold
  // them.
  static const char* const words[] = {"Angebot",    "Schreibtisch", "B\\'fcrostuhl", "Gr\\'f6\\'dfe", "\\'c4nderung",
                                      "Lieferung",  "Stra\\'dfe",   "M\\'f6bel",     "Pr\\'fcfung",  "\\'d6ffnung",
                                      "Rollcontainer", "Ma\\'dfe",  "f\\'fcr",       "und",         "mit"};
  // Paired by index with the next table: closes[k] undoes opens[k].
  static const char* const opens[] = {"\\b ", "\\i ", "\\ul ", "\\cf1 ", "\\f1 ", "\\fs28 ", "\\highlight2 "};
  static const char* const closes[] = {"\\b0 ", "\\i0 ", "\\ulnone ", "\\cf0 ", "\\f0 ", "\\fs20 ", "\\highlight0 "};
  std::string body;
  // The remainder is used in place of a standard distribution, whose results may differ between
  // libraries; mt19937 itself gives the same sequence everywhere. This yields 1 to 6 paragraphs,
  // and below 3 to 14 words in each.
  const int paragraphs = 1 + int(rng() % 6);
  for (int p = 0; p < paragraphs; ++p) {
    body += (rng() % 3 == 0) ? "\\pard\\qc " : "\\pard ";
    const int n = 3 + int(rng() % 12);
    for (int w = 0; w < n; ++w) {
      // 0 to 4 pick a special form, 5 to 9 a plain word. Case 3 puts an unknown control word in
      // front, which must leave no trace. Case 4 hides a copy of the word in an unknown
      // destination, so a reader that shows it yields the word twice.
      const int r = int(rng() % 10);
      const std::string word = words[rng() % std::size(words)];
      if (r == 0) body += "{\\b " + word + "} ";
      else if (r == 1) body += "{\\i {\\ul " + word + "}} ";
      else if (r == 2) { int k = int(rng() % std::size(opens)); body += opens[k] + word + closes[k] + " "; }
      else if (r == 3) body += "\\unbekannt" + std::to_string(rng() % 100) + " " + word + " ";
      else if (r == 4) body += "{\\*\\frei " + word + "}" + word + " ";
      else body += word + " ";
    }
    body += "\\par\r\n";
  }
  return std::string(kHead) + "{\\info{\\author Kelmoria}}" + body + "}";
}

// Evens out white space, as the two programs need not break lines and space words alike: " a \n b
// " becomes "a b". Paragraph breaks are therefore not compared.
std::string Normalized(std::string s) {
  std::string out;
  // Starts as true so that leading white space is dropped.
  bool blank = true;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!blank) out += ' ';
      blank = true;
    } else {
      out += c;
      blank = false;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// unrtf's text output: a "###" comment header, a rule, then the text in
// ISO 8859-1.
std::string UnrtfText(const std::filesystem::path& file) {
  QProcess p;
  p.start("unrtf", {"--text", QString::fromStdString(file.string())});
  // The marker is returned as if it were text, so the comparison in the test fails and shows it.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "<unrtf failed>";
  const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n');
  QStringList text;
  bool body = false;
  for (const QString& l : lines) {
    // The rule that switches the text on is not kept itself. The AUTHOR line comes from the \info
    // group, which the extractor leaves out.
    if (body && !l.startsWith("AUTHOR: ")) text << l;
    else if (l.startsWith("-----------------")) body = true;
  }
  return text.join('\n').toStdString();
}

}  // namespace

TEST(RtfPlainText, MatchesUnrtfOnAGeneratedCorpus) {
  // A negative result means that unrtf could not be started or crashed; its exit code does not
  // matter here.
  if (QProcess::execute("unrtf", {"--version"}) < 0) KELMORIA_SKIP_MISSING("unrtf (Debian package unrtf)");
  // The fixed seed gives the same 40 documents in each run, so a failure can be repeated.
  std::mt19937 rng(1903);
  for (int i = 0; i < 40; ++i) {
    const std::string rtf = CorpusDocument(rng);
    const auto file = kelmoria::testing::TempDir() / ("corpus" + std::to_string(i) + ".rtf");
    kelmoria::testing::WriteFile(file, rtf);
    EXPECT_EQ(Normalized(RtfToPlainText(rtf)), Normalized(UnrtfText(file))) << rtf;
  }
}
