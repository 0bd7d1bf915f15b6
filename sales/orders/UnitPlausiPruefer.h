#pragma once
// The configuration check of a document's articles: articles of one
// manufacturer should be configured alike. Every article whose value of a
// property differs from the value the first article with that property has
// is listed, with the display texts of its differing properties.

#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

// One checked article. The property string is the configurator's text of
// the visible and editable properties: items separated by ";" (blanks before
// an item ignored, a part in double quotes may hold ";"), in triples of
// name=value, display text in double quotes, and an item the check ignores.
struct TPlausiArticle {
  TPlausiArticle(std::string position, std::string artikelnummer, std::string hersteller,
                 std::string propertyString);
  std::vector<std::string> Properties;  // name=value
  std::string Position, Artikelnummer, Hersteller, PropertyString;
  std::vector<std::string> Texts;  // display text of property j, unquoted
};

// The items of a property string, quotes kept.
std::vector<std::string> SplitPropertyString(const std::string& s);

struct TPlausiArticleDiff {
  const TPlausiArticle* Referenz = nullptr;  // set the value first
  const TPlausiArticle* Differenz = nullptr;
  std::string Text;  // display texts of the differing properties joined by "; "
};

class TPlausiPruefer {
 public:
  void AddArticle(const std::string& position, const std::string& artikelnummer, const std::string& hersteller,
                  const std::string& propertyString);
  void Pruefen();
  const std::vector<std::unique_ptr<TPlausiArticle>>& Articles() const { return articles_; }
  const std::vector<TPlausiArticleDiff>& Differenzen() const { return diffs_; }

 private:
  void PruefeGruppe(const std::string& hersteller);
  std::vector<std::unique_ptr<TPlausiArticle>> articles_;
  std::vector<TPlausiArticleDiff> diffs_;
};

}  // namespace kelmoria
