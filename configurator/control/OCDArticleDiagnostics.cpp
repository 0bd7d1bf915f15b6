#include "OCDArticleDiagnostics.h"

#include <cmath>
#include <cstdio>

#include "OCDArticle.h"

namespace kelmoria::configurator {

std::string CsvField(const std::string& aText) {
  bool quote = false;
  for (unsigned char c : aText) quote = quote || c == ';' || c == '"' || c <= ' ' || c == 0x7F;
  if (!quote) return aText;
  std::string out = "\"";
  for (char c : aText) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& aFields) {
  std::string line;
  for (std::size_t i = 0; i < aFields.size(); ++i) line += (i ? ";" : "") + CsvField(aFields[i]);
  return line;
}

std::string JoinTextLines(const std::vector<std::string>& aLines) {
  std::string out;
  for (std::size_t i = 0; i < aLines.size(); ++i) out += (i ? " " : "") + aLines[i];
  return out;
}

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

std::string Get_csvInfo(TOCDArticle& aArticle, const TArticleSalesFigures& aSales, const std::string& aBitmapName) {
  aArticle.InitConfiguration(nullptr);
  std::string text = JoinTextLines(aArticle.StaticLongText());
  const std::string variant = JoinTextLines(aArticle.VariantLongText());
  if (!text.empty() && !variant.empty()) text += " ";
  text += variant;
  return CsvLine({aArticle.Get_ArticleManufactur(), aArticle.Get_ArticleManufacturLong(), aArticle.Get_ArticleSerie(),
                  aArticle.Get_ArticleSerieLong(), aSales.EndArticleNumber, aArticle.Get_ArticleShortText(), text,
                  CsvPrice(aSales.Price), aSales.Currency, aBitmapName});
}

std::string GetErrorLog_Min(TOCDArticle& aArticle, const TArticleSalesFigures& aSales) {
  std::string line;
  for (const std::string& v : {aArticle.Get_ArticleSerie(), aArticle.Get_ArticleBasicNumber(), aSales.EndArticleNumber,
                               aSales.PriceText, aArticle.Get_ArticleCurrentReInit()}) {
    line += '"';
    for (char c : v) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += "\";";
  }
  return line;
}

}  // namespace kelmoria::configurator
