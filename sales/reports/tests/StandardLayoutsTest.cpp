// Every layout the program ships, as a tenant stores it: it reads, the
// engine lays it out over one record of each data source it names, and
// page 1 of the PDF shows the layout's title and the shared page footer.
// The document kinds share one layout; the delivery note prints no prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "MissingDependency.h"
#include "ReportTestSupport.h"
#include "TestEnvironment.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
namespace rt = kelmoria::report::testsupport;

namespace {

// The fields a template reads, by data source.
using TFieldsByPipeline = std::map<std::string, std::set<std::string>>;

// Fields a condition tests or an expression subtracts, multiplies or
// divides (pipeline, field): they hold a number.
using TNumberFields = std::set<std::pair<std::string, std::string>>;

// Tells whether an expression calculates, by looking for an operator outside quoted text. A hyphen
// inside a literal does not count: "A-B" in quotes gives false, while a product of two fields
// gives true. A plus alone is not taken as a sign of numbers.
bool Arithmetic(const std::string& text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '-' || c == '*' || c == '/')) return true;
  }
  return false;
}

// Walks one band and its sub-reports and adds to out and numbers, so calls for several bands build
// up one picture. A field belongs to the source named in the expression, else to that of its
// element, else to that of the band.
void CollectFields(const report::TBand& band, const std::string& pipeline, TFieldsByPipeline& out,
                   TNumberFields& numbers) {
  const auto expression = [&](const std::string& text, const std::string& name, const std::string& own, bool zahl) {
    // The engine's own parser finds the fields, so the test reads expressions just as the engine
    // class does. An empty source in its result means the field was written without one.
    report::TExpression expr(text, name);
    for (const auto& [p, f] : expr.Fields()) {
      out[p.empty() ? own : p].insert(f);
      if (zahl) numbers.emplace(p.empty() ? own : p, f);
    }
  };
  // Every field of a print condition is taken as a number, whatever the condition looks like.
  if (!band.PrintWhen.empty()) expression(band.PrintWhen, "printwhen", pipeline, true);
  for (const auto& e : band.Elements) {
    const std::string own = e.Pipeline.empty() ? pipeline : e.Pipeline;
    if (e.Kind == report::TElementKind::Computed) expression(e.Text, e.Name, own, Arithmetic(e.Text));
    else if (!e.Field.empty()) out[own].insert(e.Field);
  }
  for (const auto& s : band.SubReports) {
    // Merely naming the key creates an entry. A sub-report whose band reads no field still gets a
    // data source with one record.
    out[s.Pipeline];
    // The nested band is walked with its own source as the default, not with that of the band
    // around it.
    CollectFields(s.Detail, s.Pipeline, out, numbers);
  }
}

// One record per data source; each field holds its own name, "Vorgangsart"
// the document kind's word, a field that is computed with the number 1.
std::vector<std::unique_ptr<report::TMemoryPipeline>> OneRecordEach(report::TReportTemplate& t,
                                                                     const std::string& vorgangsart) {
  TFieldsByPipeline fields;
  // The main source must exist too, even when no element reads a field from it.
  fields[t.MainPipeline];
  // Sums and groups name their fields outside the bands, so walking the bands alone would miss
  // them.
  for (const auto& s : t.Sums) fields[s.Pipeline.empty() ? t.MainPipeline : s.Pipeline].insert(s.Field);
  for (const auto& g : t.Groups) fields[g.Pipeline.empty() ? t.MainPipeline : g.Pipeline].insert(g.Field);
  TNumberFields numbers;
  for (report::TBand* b : t.AllBands()) CollectFields(*b, t.MainPipeline, fields, numbers);
  std::vector<std::unique_ptr<report::TMemoryPipeline>> pipes;
  for (const auto& [name, names] : fields) {
    // The column names and the values below both come from the same sorted set, so each value
    // lands under its own name.
    auto p = std::make_unique<report::TMemoryPipeline>(name, std::vector<std::string>(names.begin(), names.end()));
    std::vector<db::TValue> row;
    for (const auto& f : names) {
      // A 1 lets the expression calculate, and a field used as a divisor is not zero.
      if (numbers.count({name, f})) row.push_back(Currency(1));
      else row.push_back(f == "Vorgangsart" && !vorgangsart.empty() ? vorgangsart : f);
    }
    p->AddRow(std::move(row));
    pipes.push_back(std::move(p));
  }
  return pipes;
}

}  // namespace

TEST(StandardLayouts, EveryShippedLayoutPrintsItsTitleOnPageOne) {
  // The checks read the text of the finished PDF through this tool, so without it the test is
  // skipped and not failed.
  if (!rt::HavePdfToText()) KELMORIA_SKIP_MISSING("pdftotext (poppler-utils)");
  // NoDocument leaves the price check out altogether; the other two demand that the price texts
  // are all there or all missing.
  enum TPrices { NoDocument, WithPrices, WithoutPrices };
  struct Case {
    std::string key;
    const char* vorgangsart;  // the document kind's word in the subject line
    const char* title;        // on page 1
    TPrices prices;
  } cases[] = {
      {reports::AdresslisteKey, "", "Adressliste", NoDocument},
      {reports::VorgangReportKey(-1), "Angebot", "Angebot Vorgangsnummer", WithPrices},
      {reports::VorgangReportKey(-2), "Auftragsbestätigung", "Auftragsbestätigung Vorgangsnummer", WithPrices},
      {reports::VorgangReportKey(-3), "Bestellung vom Kunden", "Bestellung vom Kunden Vorgangsnummer", WithPrices},
      {reports::VorgangReportKey(-4), "Lieferschein", "Lieferschein Vorgangsnummer", WithoutPrices},
      {reports::VorgangReportKey(-5), "Rechnung", "Rechnung Vorgangsnummer", WithPrices},
      {reports::VorgangReportKey(-6), "Gutschrift", "Gutschrift Vorgangsnummer", WithPrices},
      {reports::AngebotOhneRabattKey, "Angebot", "Angebot Vorgangsnummer", WithPrices},
      {reports::AngebotGrundrissKey, "Angebot", "Angebot Vorgangsnummer", WithPrices},
      {reports::LieferscheinWarenmengenKey, "Lieferschein", "Lieferschein Vorgangsnummer", WithoutPrices},
      {reports::BestellungKey, "", "Bestellung", NoDocument},
      {reports::ReJournalKey, "", "Rechnungsausgangsjournal", NoDocument},
      {reports::BestellungAnLieferantKey, "", "Bestellung", NoDocument},
      {reports::ArtikellisteKey, "", "Artikelliste", NoDocument},
      {reports::ProjektlisteKey, "", "Projektliste", NoDocument},
      {"20050125120000.000000000009000", "", "Umsatzliste pro Adresse", NoDocument},
      {"20050125120000.000000000009001", "", "Umsatzliste pro Artikel", NoDocument},
      {"20050125120000.000000000009002", "", "Umsatzliste pro Projekt", NoDocument},
      {"20050125120000.000000000009003", "", "Umsatzliste pro Warengruppe", NoDocument},
      {"20050125120000.000000000009004", "", "Umsatzliste pro Vertreter", NoDocument},
  };
  std::set<std::string> shipped;
  for (const auto& r : reports::StandardReports()) {
    SCOPED_TRACE(r.Name);
    shipped.insert(r.Key);
    // The case is looked up by key, so the order of the table does not matter.
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& x) { return x.key == r.Key; });
    // Stops the test before c is read, because it points past the table when no case was found.
    ASSERT_NE(c, std::end(cases)) << "a shipped layout without a case: " << r.Key;

    auto templ = report::ParseTemplate(r.Layout, r.Name);
    EXPECT_EQ(templ.Name, r.Name);
    auto pipes = OneRecordEach(templ, c->vorgangsart);
    // The engine takes bare pointers. pipes keeps the records and must live until the PDF is
    // written.
    std::vector<report::TReportPipeline*> raw;
    for (auto& p : pipes) raw.push_back(p.get());
    report::TReportEngine engine(templ, raw);
    const std::string pdf = (kelmoria::testing::TempDir() / (r.Key + ".pdf")).string();
    // Writing the PDF runs the whole layout, so an error in any band shows up here under the
    // layout's name.
    ASSERT_NO_THROW(report::WritePdf(engine, pdf));
    const auto pages = rt::PdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    const std::string& page1 = pages.front();
    EXPECT_NE(page1.find(c->title), std::string::npos) << page1;
    // The total in the footer is compared with the pages counted in the PDF itself.
    EXPECT_NE(page1.find("Seite 1 von " + std::to_string(pages.size())), std::string::npos) << page1;
    if (c->prices != NoDocument) {
      const bool priced = c->prices == WithPrices;
      // One comparison serves both directions: with prices each text must be on page 1, without
      // prices none may be.
      for (const char* text : {"Einzelpreis", "Gesamtpreis", "Summe netto", "Gesamtbetrag"})
        EXPECT_EQ(page1.find(text) != std::string::npos, priced) << text << "\n" << page1;
    }
  }
  // Each shipped key has found its case above, so equal counts mean that no case is left over.
  EXPECT_EQ(shipped.size(), std::size(cases)) << "a case without a shipped layout";
}
