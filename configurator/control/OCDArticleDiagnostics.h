#pragma once
// How an article describes itself for support: the dump text, the full
// and the short error log and the csv line of the batch test's table. The
// end article number comes from the code scheme, price and currency from
// the price list.

#include <string>
#include <vector>

namespace kelmoria::configurator {

class TOCDArticle;

// One csv field: quoted (inner quotes doubled) when it holds ";", a double
// quote, a blank or a control character (line breaks included).
std::string CsvField(const std::string& aText);
// The fields joined by ";".
std::string CsvLine(const std::vector<std::string>& aFields);
// Text lines joined with one blank; the field quoting keeps the blanks.
std::string JoinTextLines(const std::vector<std::string>& aLines);
// Two decimals, "," as decimal separator, no thousands separator.
std::string CsvPrice(double aPrice);

// The csv line of an article: manufacturer id and name, series id and
// name, end article number, short text, basic and variant text, price,
// currency and the picture's name. Initialises the configuration first.
// A price that cannot be worked out shows its message in the price field
// and leaves the currency empty.
std::string Get_csvInfo(TOCDArticle& aArticle, const std::string& aBitmapName);

// The dump text the property editor saves in debug mode, appended to
// aContent: identity, checks, parser errors, every property with its
// value, every visible property with its choices, the texts and the
// fingerprints of the evaluated ODB documents.
void CreateDumpFile(TOCDArticle& aArticle, std::vector<std::string>& aContent);

// The full error log: identity, checks and parser errors, each line
// followed by a line break. aNow is the time written in its head.
std::string GetErrorLogReport(TOCDArticle& aArticle, const std::string& aNow);
// The same with the current local time ("dd.mm.yyyy hh:mm:ss") in its head:
// what the error report and the batch article test show.
std::string GetErrorLogReport(TOCDArticle& aArticle);

// Series, basic number, end article number, price text and re-init text,
// each in double quotes (inner quotes doubled) and followed by ";".
std::string GetErrorLog_Min(TOCDArticle& aArticle);

}  // namespace kelmoria::configurator
