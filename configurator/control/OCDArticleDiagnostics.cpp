/*
 * Turns the configured state of an article into text: a semicolon-separated catalogue line, a full
 * dump, an error report and a one-line short form of that report. All four take code and price
 * from one helper that turns a failed price into its message, so the rest of the output still
 * appears. The catalogue line and the dump initialise the configuration themselves first; the two
 * error outputs leave that to the getters they call, because a new initialisation can replace the
 * parser errors they are meant to show. Nothing is kept here between calls.
 */
#include "OCDArticleDiagnostics.h"

#include <cmath>
#include <cstdio>

#include "OCDArticle.h"
#include "OCDArticleGraphicODB.h"
#include "OCDDefinitions.h"

namespace kelmoria::configurator {

// Quotes a field only when it holds a semicolon, a quote, a space or a control character; inner
// quotes are doubled, so a"b becomes "a""b". An empty text stays empty and unquoted.
std::string CsvField(const std::string& aText) {
  bool quote = false;
  // The unsigned type matters: with a signed char, the bytes of umlauts in UTF-8 would be
  // negative, count as below the space and force quotes.
  for (unsigned char c : aText) quote = quote || c == ';' || c == '"' || c <= ' ' || c == 0x7F;
  if (!quote) return aText;
  std::string out = "\"";
  for (char c : aText) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Separators stand only between fields, so an empty field still keeps its column. No line break is
// added.
std::string CsvLine(const std::vector<std::string>& aFields) {
  std::string line;
  for (std::size_t i = 0; i < aFields.size(); ++i) line += (i ? ";" : "") + CsvField(aFields[i]);
  return line;
}

// An empty line still brings its space: "a", "", "b" gives two spaces between a and b.
std::string JoinTextLines(const std::vector<std::string>& aLines) {
  std::string out;
  for (std::size_t i = 0; i < aLines.size(); ++i) out += (i ? " " : "") + aLines[i];
  return out;
}

// Two decimals, a decimal comma and no grouping: 1234.5 gives "1234,50". Infinity and NaN give
// "0,00".
std::string CsvPrice(double aPrice) {
  if (!std::isfinite(aPrice)) aPrice = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", aPrice);
  std::string s = buf;
  // formatted here, not through the process's separators: nothing global changes
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

namespace {

// What the sales side of an article reads: its code and its price. A price
// that cannot be worked out (a broken price row, a failed price profile)
// leaves the price invalid; its message stands where the price would be,
// so one faulty article does not end a report or a batch test.
struct TSalesFigures {
  std::string EndArticleNumber;
  // Decides whether Price may be used; while it is false, PriceText holds an error message.
  bool PriceValid = false;
  double Price = 0;
  std::string PriceText;  // the price list's text, or the failure's message
  std::string Currency;
};

// The article code is read outside the try block, so a failure there reaches the caller; only the
// price getters are caught.
TSalesFigures SalesFigures(TOCDArticle& aArticle) {
  TSalesFigures f;
  f.EndArticleNumber = aArticle.Get_EndArticleNumber();
  try {
    f.PriceText = aArticle.Get_SalesPriceText();
    f.Price = aArticle.Get_SalesPrice();
    f.Currency = aArticle.Get_SalesPriceCurrency();
    // Set last, after all three getters have succeeded. If one throws, Currency is still empty,
    // though Price may already be filled.
    f.PriceValid = true;
  } catch (const std::exception& e) {
    f.PriceText = e.what();
  }
  return f;
}

// The parentheses select count and character, giving 60 dashes; braces would make a string of two
// characters.
const std::string kSeparator(60, '-');

// The two checks of dump and error log, when they apply.
void CheckLines(TOCDArticle& aArticle, std::vector<std::string>& out) {
  TOCDArticleProperties& props = aArticle.ArticleProperties();
  if (!props.IsObligationMet(false)) out.push_back("Error: Required Property not set!");
  if (!props.HaveAllVisiblePropertiesText()) out.push_back("Warning: Visible Property without text");
}

// The class definition is null until the class is initialised and again after it is unloaded; the
// text is then empty.
std::string ClassText(const TOCDArticleProperty& p) {
  const TOCD_PropertyClass* c = p.ParentAPC() ? p.ParentAPC()->PropertyClass() : nullptr;
  return c ? c->PCTexts().GetTextline("DE") : std::string();
}

}  // namespace

// Yields ten columns. With an invalid price, the price column carries the failure message and the
// currency column is empty.
std::string Get_csvInfo(TOCDArticle& aArticle, const std::string& aBitmapName) {
  aArticle.InitConfiguration(nullptr);
  const TSalesFigures sales = SalesFigures(aArticle);
  std::string text = JoinTextLines(aArticle.StaticLongText());
  const std::string variant = JoinTextLines(aArticle.VariantLongText());
  // The joining space is added only when both texts have content, so neither one alone gets a
  // stray blank.
  if (!text.empty() && !variant.empty()) text += " ";
  text += variant;
  return CsvLine({aArticle.Get_ArticleManufactur(), aArticle.Get_ArticleManufacturLong(), aArticle.Get_ArticleSerie(),
                  aArticle.Get_ArticleSerieLong(), sales.EndArticleNumber, aArticle.Get_ArticleShortText(), text,
                  sales.PriceValid ? CsvPrice(sales.Price) : sales.PriceText, sales.Currency, aBitmapName});
}

// Appends to aContent without clearing it, so a caller can collect several dumps in one list.
void CreateDumpFile(TOCDArticle& aArticle, std::vector<std::string>& aContent) {
  aArticle.InitConfiguration(nullptr);
  const TSalesFigures sales = SalesFigures(aArticle);
  aContent.push_back("OCD Article Dump");
  aContent.push_back(kSeparator);
  aContent.push_back("ManufID : " + aArticle.Get_ArticleManufactur());
  aContent.push_back("SerieID : " + aArticle.Get_ArticleSerie());
  aContent.push_back("Data : " + aArticle.Get_ArticleVersion());
  aContent.push_back("ReInit : " + aArticle.Get_ArticleCurrentReInit());
  aContent.push_back("ArticleBasicID : " + aArticle.Get_ArticleBasicNumber());
  aContent.push_back("ArticleSalesID : " + sales.EndArticleNumber);
  aContent.push_back("ArticlePrice : " + sales.PriceText);
  aContent.push_back(kSeparator);
  CheckLines(aArticle, aContent);
  aContent.emplace_back();
  for (const std::string& e : aArticle.ParserErrors()) aContent.push_back(e);
  aContent.push_back(kSeparator);

  TOCDArticleProperties& props = aArticle.ArticleProperties();
  aContent.push_back("Alle Merkmale mit dem aktuell gesetzten Wert : ");
  for (int i = 0; i < props.PropertyCountAll(); ++i) {
    const TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
    const std::string value = p->CurrentValue().ToText();
    // Reads as class.property=value, then in brackets the readable texts for the same three. A
    // value whose text is empty also shows as unassigned.
    aContent.push_back("  " + p->ParentAPC()->APCName() + "." + p->Name() + "=" + (value.empty() ? "unassigned" : value) +
                       " (" + ClassText(*p) + "." + p->OCDProperty()->GetFirstTextLine() + " = " +
                       p->CurrentDisplayValue() + ")");
  }
  aContent.push_back(kSeparator);
  aContent.push_back("Alle sichtbaren Merkmale mit den derzeit möglichen (sichtbaren) Werten : ");
  for (int i = 0; i < props.PropertyCountAll(); ++i) {
    TOCDArticleProperty* p = props.ArticlePropertyAtIndex(i);
    if (!p->IsVisible()) continue;
    aContent.push_back("  " + p->ParentAPC()->APCName() + "." + p->Name() + ":");
    std::vector<TDisplayValueEntry> list;
    p->GetDisplayValueList(list, {TPropertyEditorOption::peShowPropertyValueCode,
                                  TPropertyEditorOption::peShowPropertyValueText});
    for (const auto& e : list) {
      std::string preview;
      // The entry without a value is the "not selected" choice, so its picture has to come from
      // the property itself.
      if (e.Value) {
        // Called only for the material name it hands out; the returned picture is ignored.
        e.Value->GetPreviewTexture(preview);
      } else if (p->GetVOIDBitmap()) {
        preview = "VOID";
      }
      aContent.push_back("    " + e.Text + (preview.empty() ? "" : " (Preview Bitmap: " + preview + ")"));
    }
  }
  aContent.push_back(kSeparator);
  aContent.push_back("Langtext : ");
  for (const auto& l : aArticle.StaticLongText()) aContent.push_back(l);
  aContent.push_back("Varianttext : ");
  for (const auto& l : aArticle.VariantLongText()) aContent.push_back(l);
  aContent.push_back(kSeparator);
  aContent.push_back("ODB2D : " + aArticle.GraphicODB().DebugXML2DParseHash());
  aContent.push_back("ODB3D : " + aArticle.GraphicODB().DebugXML3DParseHash());
}

std::string GetErrorLogReport(TOCDArticle& aArticle, const std::string& aNow) {
  // Must be a real copy taken before any getter runs: a getter may initialise the article and
  // change the list behind the reference.
  const std::vector<std::string> copied = aArticle.ParserErrors();
  const TSalesFigures sales = SalesFigures(aArticle);
  std::vector<std::string> lines = {"OCD Article report " + aNow, kSeparator};
  lines.push_back("ManufID : " + aArticle.Get_ArticleManufactur());
  lines.push_back("Serienkuerzel (program) : " + aArticle.Get_ArticleSerie());
  lines.push_back("Serien ID (program_id) : " + aArticle.Get_ArticleProgram_ID());
  lines.push_back("SerieIDCatalog : " + aArticle.DebugPropertyCatalogSerieID());
  lines.push_back("Data : " + aArticle.Get_ArticleVersion());
  lines.push_back("ReInit : " + aArticle.Get_ArticleCurrentReInit());
  lines.push_back("CatalogPath : " + aArticle.CatalogPath());
  lines.push_back("ArticleBasicID : " + aArticle.Get_ArticleBasicNumber());
  lines.push_back("ArticleSalesID : " + sales.EndArticleNumber);
  lines.push_back("ArticlePrice : " + sales.PriceText);
  lines.push_back("PropertyCount : " + std::to_string(aArticle.ArticleProperties().PropertyCountAll()));
  lines.push_back(kSeparator);
  CheckLines(aArticle, lines);
  lines.emplace_back();
  // the getters above may have initialised the article anew
  const std::vector<std::string>& current = aArticle.ParserErrors();
  lines.insert(lines.end(), current.begin(), current.end());
  // The lists are compared as a whole. If A was there before and the list is now A, B, the report
  // shows A, B, A: current errors first, then the earlier ones.
  if (current != copied) lines.insert(lines.end(), copied.begin(), copied.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Day comes first and the hours run to 24; the stamp normally takes 19 characters, which the
// buffer holds with its terminator.
std::string GetErrorLogReport(TOCDArticle& aArticle) {
  const TDateTime::Parts t = TDateTime::Now().Decode();
  char now[32];
  std::snprintf(now, sizeof now, "%02d.%02d.%04d %02d:%02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
  return GetErrorLogReport(aArticle, now);
}

// Unlike CsvLine, this quotes every field and ends each with a semicolon, the last one included;
// a"b becomes "a""b"; here.
std::string GetErrorLog_Min(TOCDArticle& aArticle) {
  const TSalesFigures sales = SalesFigures(aArticle);
  std::string line;
  for (const std::string& v : {aArticle.Get_ArticleSerie(), aArticle.Get_ArticleBasicNumber(), sales.EndArticleNumber,
                               sales.PriceText, aArticle.Get_ArticleCurrentReInit()}) {
    line += '"';
    for (char c : v) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += "\";";
  }
  return line;
}

}  // namespace kelmoria::configurator
