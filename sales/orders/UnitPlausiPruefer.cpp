/*
 * Compares the properties of articles that share a manufacturer and collects the deviations.
 * Adding an article parses its property string at once into name=value items and display texts
 * under the same index; the check then only reads these. Each check starts from an empty result,
 * so it can be repeated after more articles are added. The results hold bare pointers to articles
 * owned by the list, whose addresses stay the same as the list grows.
 */
#include "UnitPlausiPruefer.h"

#include <algorithm>
#include <utility>

namespace kelmoria {

namespace {

std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// An item without "=" is all name and has an empty value.
std::string NameOf(const std::string& item) { return item.substr(0, item.find('=')); }
std::string ValueOf(const std::string& item) {
  const auto p = item.find('=');
  return p == std::string::npos ? std::string() : item.substr(p + 1);
}

}  // namespace

std::vector<std::string> SplitPropertyString(const std::string& s) {
  std::vector<std::string> items;
  if (s.empty()) return items;
  std::string cur;
  bool quoted = false, start = true;
  for (char c : s) {
    if (start && c == ' ') continue;
    start = false;
    if (c == '"') quoted = !quoted;
    // "a;;b" gives an empty middle item, which keeps the later items in their place within the
    // triples; a trailing ";" adds no item.
    if (c == ';' && !quoted) {
      items.push_back(std::move(cur));
      cur.clear();
      start = true;
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) items.push_back(std::move(cur));
  return items;
}

TPlausiArticle::TPlausiArticle(std::string position, std::string artikelnummer, std::string hersteller,
                               std::string propertyString)
    : Position(std::move(position)), Artikelnummer(std::move(artikelnummer)), Hersteller(std::move(hersteller)),
      PropertyString(std::move(propertyString)) {
  // each complete triple gives a property and its text; whatever is left
  // after the last one (one item or two) stays a property without a text
  std::vector<std::string> items = SplitPropertyString(PropertyString);
  // Erasing the text and the ignored item moves the next property to i + 1: a=1,"A",x,b=2,"B",y
  // shrinks to a=1,b=2,"B",y and then to a=1,b=2, with the texts A and B.
  for (std::size_t i = 0; items.size() > i + 2; ++i) {
    Texts.push_back(Unquote(items[i + 1]));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.begin() + static_cast<std::ptrdiff_t>(i) + 3);
  }
  Properties = std::move(items);
}

void TPlausiPruefer::AddArticle(const std::string& position, const std::string& artikelnummer,
                                const std::string& hersteller, const std::string& propertyString) {
  articles_.push_back(std::make_unique<TPlausiArticle>(position, artikelnummer, hersteller, propertyString));
}

void TPlausiPruefer::Pruefen() {
  diffs_.clear();
  std::vector<std::string> gruppen;
  for (const auto& a : articles_)
    if (std::find(gruppen.begin(), gruppen.end(), a->Hersteller) == gruppen.end()) gruppen.push_back(a->Hersteller);
  for (const auto& g : gruppen) PruefeGruppe(g);
}

void TPlausiPruefer::PruefeGruppe(const std::string& hersteller) {
  struct TSeen {
    std::string name, value;
    const TPlausiArticle* article;
  };
  std::vector<TSeen> seen;
  for (const auto& a : articles_) {
    if (a->Hersteller != hersteller) continue;
    for (std::size_t j = 0; j < a->Properties.size(); ++j) {
      const std::string name = NameOf(a->Properties[j]), value = ValueOf(a->Properties[j]);
      auto it = std::find_if(seen.begin(), seen.end(), [&](const TSeen& s) { return s.name == name; });
      if (it == seen.end()) {
        seen.push_back({name, value, a.get()});
        continue;
      }
      // The first value seen stays the reference: with 1, 2, 2 the second and third articles are
      // listed, although 2 is more frequent.
      if (it->value == value) continue;
      const std::string text = j < a->Texts.size() ? a->Texts[j] : std::string();
      auto d = std::find_if(diffs_.begin(), diffs_.end(),
                            [&](const TPlausiArticleDiff& x) { return x.Differenz == a.get(); });
      // An article keeps one entry; its Referenz comes from the first differing property, and
      // later ones add only their text.
      if (d != diffs_.end())
        d->Text += "; " + text;
      else
        diffs_.push_back({it->article, a.get(), text});
    }
  }
}

}  // namespace kelmoria
