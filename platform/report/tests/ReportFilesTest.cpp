/*
 * Writes one small grouped report in each output format and reads the result back. The fixture
 * builds template, data and engine anew for each test; a test calls one of the writers on the
 * engine, then checks the file as text, through RtfToPlainText, or with a Python script that
 * parses it independently of the program. The last tests cover a target that cannot be written and
 * a PDF kept in memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>

#include "MissingDependency.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"

namespace kelmoria::report {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Members are built in this order and destroyed in reverse. The engine receives the address of
// data, so it has to stay declared after t and data.
struct TFixture : ::testing::Test {
  TReportTemplate t = ParseTemplate(GroupedTemplate, "Kundenliste");
  TMemoryPipeline data = Customers(2);
  TReportEngine engine{t, {&data}};
  fs::path dir = kelmoria::testing::TempDir();
};

using ReportFiles = TFixture;

// Runs a Python script over a written file; its output and errors.
std::string RunPython(const fs::path& dir, const std::string& script, const fs::path& file) {
  // The script goes next to the checked file. Its error output is joined to the normal one, so a
  // Python traceback appears in the message of the failed check.
  kelmoria::testing::WriteFile(dir / "check.py", script);
  return RunOutput("python3 '" + (dir / "check.py").string() + "' '" + file.string() + "' 2>&1");
}

TEST_F(ReportFiles, PlainTextKeepsRowsColumnsAndPages) {
  auto file = dir / "liste.txt";
  WriteText(engine, file.string());
  std::string text = kelmoria::testing::ReadFile(file);
  // Two records per town make six in all. Köln adds up to 3 * 1.2345 = 3.7035, and the total is 21
  // * 1.2345 = 25.9245, shown as 25,92 €. Kunde 6 must come after the footer of page one.
  EXPECT_TRUE(InOrder(text, {"Kundenübersicht", "Köln", "Kunde 1 Weiß", "1,23 €", "Summe Köln: 3,7035 €", "München",
                             "Würzburg", "Seite 1 von 2", "Kunde 6 Weiß", "7,41 €", "25,92 €", "Seite 2 von 2"}))
      << text;
  // name and amount of one record share a line
  EXPECT_NE(text.find("Kunde 2 Weiß"), std::string::npos);
  // Cuts out the text from the name to the next line feed; the amount, 2 * 1.2345 = 2.469, must be
  // found within it.
  auto line = text.substr(text.find("Kunde 2 Weiß"));
  line = line.substr(0, line.find('\n'));
  EXPECT_NE(line.find("2,47 €"), std::string::npos) << line;
}

TEST_F(ReportFiles, HtmlParsesAndHoldsTheTexts) {
  auto file = dir / "liste.htm";
  WriteHtml(engine, file.string(), {"Kelmoria sales", "Autorin", "Kelmoria"});
  // Prints the title, the number of div elements of class "page" and the texts joined by "|".
  // Pieces of mere white space are dropped, so the expected order does not depend on how the
  // markup is indented.
  std::string script =
      "import sys,html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s): super().__init__(); s.t=[]; s.pages=0; s.title=''; s.intitle=False\n"
      "  def handle_starttag(s,tag,a):\n"
      "    d=dict(a)\n"
      "    if tag=='div' and d.get('class')=='page': s.pages+=1\n"
      "    s.intitle = tag=='title'\n"
      "  def handle_data(s,d):\n"
      "    if s.intitle: s.title=d\n"
      "    elif d.strip(): s.t.append(d.strip())\n"
      "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); p.close()\n"
      "print(p.title); print(p.pages); print('|'.join(p.t))\n";
  std::string out = RunPython(dir, script, file);
  // "Seite 1 von 2|Kundenübersicht" asks for the header of page two directly after the footer of
  // page one.
  EXPECT_TRUE(InOrder(out, {"Kelmoria sales\n", "2\n", "Kundenübersicht|", "Köln|Kunde 1 Weiß|1,23 €|", "Seite 1 von 2|Kundenübersicht", "Seite 2 von 2"})) << out;
}

TEST_F(ReportFiles, RtfReadsBackAsTheReportText) {
  auto file = dir / "liste.rtf";
  WriteRtf(engine, file.string());
  std::string rtf = kelmoria::testing::ReadFile(file);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252"));
  // The search is for the UTF-8 bytes of ö, which must not stand raw in a document that declares
  // code page 1252.
  EXPECT_EQ(rtf.find("ö"), std::string::npos) << "non-ASCII text is escaped";
  std::string text = RtfToPlainText(rtf);
  EXPECT_TRUE(InOrder(text, {"Kundenübersicht", "Köln", "Kunde 1 Weiß\t1,23 €", "Würzburg", "Seite 1 von 2", "Seite 2 von 2"})) << text;
}

// The numbers are the file's own ("1.2345"), also when the program runs
// under German settings (a Qt program takes the user's locale at start).
TEST_F(ReportFiles, XlsxHoldsTextsAndNumbers) {
  // Copied into a string, because a later setlocale call may overwrite the text its result points
  // to.
  const std::string kept = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (!std::setlocale(LC_ALL, locale)) {
      // The skip leaves the test here, so the locale is restored first.
      std::setlocale(LC_ALL, kept.c_str());
      KELMORIA_SKIP_MISSING("no German locale (de_DE.UTF-8) installed");
    }
    auto file = dir / "liste.xlsx";
    WriteXlsx(engine, file.string(), {"Kelmoria sales", "Autorin", "Kelmoria"});
    // Restored at once, so that just the writing runs under the tested locale. With de_DE a
    // locale-dependent number conversion would write "1,2345".
    std::setlocale(LC_ALL, kept.c_str());
    // A cell marked t="s" holds an index into the shared strings and is printed as its text; other
    // cells are printed as "N" and their raw value.
    std::string script =
        "import sys,zipfile,re\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "ss=re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode('utf-8'))\n"
        "sh=z.read('xl/worksheets/sheet1.xml').decode('utf-8')\n"
        "cells=re.findall(r'<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>', sh)\n"
        "for r,a,v in cells: print(r, ss[int(v)] if 't=\"s\"' in a else 'N'+v)\n"
        "print('author', 'Autorin' in z.read('docProps/core.xml').decode('utf-8'))\n";
    std::string out = RunPython(dir, script, file);
    EXPECT_NE(out.find("A1 Kundenübersicht"), std::string::npos) << locale << out;
    EXPECT_NE(out.find("A2 Köln"), std::string::npos) << locale << out;
    EXPECT_NE(out.find("B3 Kunde 1 Weiß"), std::string::npos) << locale << out;
    // The N proves a number cell, and four decimals prove the stored amount rather than the
    // displayed 1,23.
    EXPECT_NE(out.find("C3 N1.2345"), std::string::npos) << locale << out;
    EXPECT_NE(out.find("author True"), std::string::npos) << locale << out;
  }
}

TEST_F(ReportFiles, FolderWithoutWritePermissionGivesTheMessageAndNoFile) {
  // root writes into any folder, but not below a plain file
  auto locked = dir / "gesperrt";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  // Permission bits do not stop root, so for root the target is a plain file used as if it were a
  // folder; no file can be created below it.
  auto target = ::geteuid() == 0 ? locked / "datei" : locked;
  if (::geteuid() == 0) {
    ::chmod(locked.c_str(), 0755);
    kelmoria::testing::WriteFile(target, "x");
  }
  using TWriter = void (*)(TReportEngine&, const std::string&);
  // The lambdas give the writers one common signature, as WriteHtml and WriteXlsx are also called
  // with a third argument.
  const std::pair<const char*, TWriter> writers[] = {
      {"liste.pdf", [](TReportEngine& e, const std::string& p) { WritePdf(e, p); }},
      {"liste.txt", [](TReportEngine& e, const std::string& p) { WriteText(e, p); }},
      {"liste.htm", [](TReportEngine& e, const std::string& p) { WriteHtml(e, p); }},
      {"liste.rtf", [](TReportEngine& e, const std::string& p) { WriteRtf(e, p); }},
      {"liste.xlsx", [](TReportEngine& e, const std::string& p) { WriteXlsx(e, p); }},
  };
  for (const auto& [name, write] : writers) {
    try {
      write(engine, (target / name).string());
      ADD_FAILURE() << name << " written";
    } catch (const EReportError& e) {
      EXPECT_NE(std::string(e.what()).find("kann nicht geschrieben werden"), std::string::npos) << e.what();
    }
  }
  // Nothing may be left behind: root finds its own "datei" alone, other users an empty folder.
  // Mode 0555 still allows listing it.
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), {}), ::geteuid() == 0 ? 1 : 0);
  ::chmod(locked.c_str(), 0755);
}

TEST_F(ReportFiles, PdfInMemoryIsAPdf) {
  // The header at the start and the end marker show that the bytes hold a document written to its
  // end.
  std::string pdf = PdfBytes(engine);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

}  // namespace
}  // namespace kelmoria::report
