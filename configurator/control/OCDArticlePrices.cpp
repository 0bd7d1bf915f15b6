// Price items, variant conditions and the evaluation of the sales price.
#include "OCDArticlePrices.h"
#include "TreeViewManagerOCD.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <pugixml.hpp>

#include "ComConnection.h"
#include "OCDArticle.h"
#include "Translation.h"
#include "article_ocd.h"

namespace kelmoria::configurator {

namespace {

constexpr char kSales = 1, kPurchase = 2;

// Sorts the price types into sales and purchase. Any other type gives 0, which keeps the item out
// of the buckets and so out of the price.
char TypeKind(const std::string& t) {
  if (t == "S" || t == "GS" || t == "NS") return kSales;
  return t == "P" ? kPurchase : 0;
}

char LevelCode(const std::string& l) { return l == "B" || l == "X" || l == "D" ? l[0] : 0; }

// Checks the form only: "EUR" passes, while "eur", "EU" and an empty text do not.
bool IsCurrencyCode(const std::string& c) {
  return c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

// The whole text must be one number that fits: "12x", " 12", "+12" and an overflow are refused.
// After a refusal value may still have changed, as "12x" leaves 12 in it, so callers must go by
// the result.
bool ReadInteger(const std::string& text, std::int64_t& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  return !text.empty() && ec == std::errc() && p == e;
}

// An amount times a factor, half-even to four decimals.
Currency Times(Currency aAmount, double aFactor) {
  // The common factor 1 skips the conversion. Any other factor becomes a Currency first and so
  // keeps no more than four decimals itself.
  if (aFactor == 1.0) return aAmount;
  return aAmount * Currency::FromDouble(aFactor);
}

// Multiplies before dividing to lose as little as possible: 10 percent of 250 is 2500 / 100 = 25.
Currency Percent(Currency aPercent, Currency aOf) { return aPercent * aOf / 100; }

}  // namespace

// ---- variant conditions ----------------------------------------------------------

int TOCDArticleVarCond::FindVarCond(const std::string& aPreisebene, const std::string& aRelObjID,
                                    const std::string& aName) const {
  return FindUpper(aPreisebene, aRelObjID, UpperCaseText(aName));
}

int TOCDArticleVarCond::FindUpper(const std::string& aPreisebene, const std::string& aRelObjID,
                                  const std::string& name) const {
  return FindHashed(aPreisebene, aRelObjID, name, std::hash<std::string>{}(name));
}

// Returns the first matching entry or -1. "*" stands for any level or any relation, and the name
// must already be in upper case, as the stored names are.
int TOCDArticleVarCond::FindHashed(const std::string& aPreisebene, const std::string& aRelObjID,
                                   const std::string& name, std::size_t hash) const {
  const bool anyLevel = aPreisebene == "*", anyRelation = aRelObjID == "*";
  for (std::size_t i = 0; i < fVarCondArr.size(); ++i) {
    // fHashes runs parallel to fVarCondArr and spares most text comparisons. The name is still
    // compared below, since different names can share a hash.
    if (fHashes[i] != hash) continue;
    const TVarCond& c = fVarCondArr[i];
    if ((anyLevel || c.Preisebene == aPreisebene) && (anyRelation || c.RelObjID == aRelObjID) && c.VCName == name)
      return static_cast<int>(i);
  }
  return -1;
}

// Adding and weighting share this method. A plain call adds the condition unless this level and
// relation already have it; a pricing factor multiplies an existing one and is ignored if there is
// none. Added with 1, then given the factors 1.5 and 2, a condition ends at 3.
void TOCDArticleVarCond::AddVarCond(const std::string& aPreisebene, const std::string& aRelObjID,
                                    const std::string& aName, double aPricefactor, bool IsPricingFactor) {
  std::string name = UpperCaseText(aName);
  const std::size_t hash = std::hash<std::string>{}(name);
  const int found = FindHashed(aPreisebene, aRelObjID, name, hash);
  if (found < 0 && !IsPricingFactor) {
    fVarCondArr.push_back({aPreisebene, aRelObjID, std::move(name), aPricefactor});
    // Must go with every push_back above, otherwise the positions of hashes and conditions drift
    // apart.
    fHashes.push_back(hash);
  }
  else if (found >= 0 && IsPricingFactor)
    fVarCondArr[static_cast<std::size_t>(found)].VCPricingFactor *= aPricefactor;
}

bool TOCDArticleVarCond::ExistVarCond(const std::string& aName) const { return ExistUpper(UpperCaseText(aName)); }

double TOCDArticleVarCond::GetPricingFactor(const std::string& aName) const {
  return FactorUpper(UpperCaseText(aName));
}

void TOCDArticleVarCond::GetPricingFactor(const std::string& aName, std::vector<double>& aPricefactor) const {
  FactorsUpper(UpperCaseText(aName), aPricefactor);
}

double TOCDArticleVarCond::FactorUpper(const std::string& aUpperName) const {
  // Takes the first entry of that name whatever its level and relation. Without one the factor is
  // 1, which leaves a price unchanged.
  const int i = FindUpper("*", "*", aUpperName);
  return i < 0 ? 1.0 : fVarCondArr[static_cast<std::size_t>(i)].VCPricingFactor;
}

// Collects the factors of all entries of that name, since several relations may each have added
// one. The list is emptied first, so no entry means an empty list.
void TOCDArticleVarCond::FactorsUpper(const std::string& aUpperName, std::vector<double>& aPricefactor) const {
  aPricefactor.clear();
  const std::size_t hash = std::hash<std::string>{}(aUpperName);
  for (std::size_t i = 0; i < fVarCondArr.size(); ++i)
    if (fHashes[i] == hash && fVarCondArr[i].VCName == aUpperName) aPricefactor.push_back(fVarCondArr[i].VCPricingFactor);
}

// ---- items --------------------------------------------------------------------------

void TOCDArticlePriceItem::RundungenAnwenden(Currency& aPrice) const {
  // Roundings named by the price row take the place of the default rule; they are not applied on
  // top of it.
  if (FPRoundings) {
    FPRoundings->RundungenAnwenden(aPrice);
    return;
  }
  // whole cents from 0 upward are what the default rule makes of them
  if (aPrice >= Currency() && aPrice.Raw() % 100 == 0) return;
  // Built once on first use and shared by all items.
  static const std::unique_ptr<TRounding> kDefault = DefaultRounding();
  kDefault->RundungAnwenden(aPrice);
}

// Cache manager, article and conditions are borrowed and must outlive this object. The first two
// may be null, which later code tests; the conditions are used without a test in EvaluatePrice.
TOCDArticlePrices::TOCDArticlePrices(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle,
                                     TOCDArticleVarCond* aVarConds)
    : fOCD_CacheManager(aOCD_CacheManager),
      fArticle(aArticle),
      fVarConds(aVarConds),
      fTreeViewManager(std::make_unique<TOCDArticlePricesTreeViewManager>(this)) {}

// Defined here and not inline because deleting the tree view manager needs its complete type.
TOCDArticlePrices::~TOCDArticlePrices() = default;

TOCDArticlePriceItem::TOCDArticlePriceItem()
    : fTreeViewManager(std::make_unique<TOCDArticlePriceItemTreeViewManager>(this)) {}

TOCDArticlePriceItem::~TOCDArticlePriceItem() = default;

std::string TOCDArticlePrices::ArticleName() const { return fArticle ? fArticle->Get_ArticleBasicNumber() : ""; }

std::string TOCDArticlePrices::RowName(int aRow, const std::string& aVarCond, const std::string& aLevel) const {
  return WithArgs(_("Artikel %1, Preiszeile %2 (Variantenbedingung „%3“, Stufe „%4“)"),
                  {ArticleName(), std::to_string(aRow), aVarCond, aLevel});
}

// The four texts together identify a price, compared as they were written, upper and lower case
// included. Inside this method Currency is the parameter, not the amount type.
int TOCDArticlePrices::PriceItemByKey(const std::string& VarCond, const std::string& PriceType,
                                      const std::string& Level, const std::string& Currency) const {
  for (std::size_t i = 0; i < fArticlePrices.size(); ++i) {
    const TOCDArticlePriceItem& p = *fArticlePrices[i];
    if (p.fPIVariantcondition == VarCond && p.fPIPriceType == PriceType && p.fPIPricelevel == Level &&
        p.fPICurrency == Currency)
      return static_cast<int>(i);
  }
  return -1;
}

// Adds the rows of one XML list to those already loaded, so it can be called for several lists.
// The first error is kept and blocks further loading; it surfaces only when EvaluatePrice throws
// it.
void TOCDArticlePrices::LoadPriceItems(const std::string& aPriceXML, bool aIsSeriesPrice) {
  if (aPriceXML.empty() || !fLoadError.empty()) return;
  // The key of the remembered amounts holds factors but no prices, so new rows would go unnoticed
  // without this.
  fLastAmounts.Valid = false;
  pugi::xml_document doc;
  if (!doc.load_string(aPriceXML.c_str())) {
    fLoadError = WithArgs(_("Artikel %1: Die Preisliste ist kein gültiges XML."), {ArticleName()});
    return;
  }
  const TDateTime today = Today();
  int row = 0;
  for (pugi::xml_node n : doc.document_element().children("PriceI")) {
    // Rows are counted before any is dropped, so that the number in a message matches the position
    // in the list.
    ++row;
    auto item = std::make_unique<TOCDArticlePriceItem>();
    item->fIsSeriesPrice = aIsSeriesPrice;
    // Kept as text until all children are read, because they may come in any order and an error
    // message needs condition and level.
    std::string value, fix, from, to;
    for (pugi::xml_node c : n.children()) {
      const std::string name = c.name();
      const std::string text = c.child_value();
      if (name == "Var") item->fPIVariantcondition = text;
      else if (name == "Typ") item->fPIPriceType = text;
      else if (name == "Lev") item->fPIPricelevel = text;
      else if (name == "Rul") item->fPIPricerule = text;
      else if (name == "PVal") value = text;
      else if (name == "FVal") fix = text;
      else if (name == "Cur") item->fPICurrency = text;
      else if (name == "DFr") from = text;
      else if (name == "DTo") to = text;
      else if (name == "RID") item->FPRoundingID = text;
    }
    // Worked out once per item, so that evaluation compares hashes and single characters in place
    // of texts.
    item->fVarCondKey = UpperCaseText(item->fPIVariantcondition);
    item->fVarCondHash = std::hash<std::string>{}(item->fVarCondKey);
    item->fTypeKind = TypeKind(item->fPIPriceType);
    item->fLevelCode = LevelCode(item->fPIPricelevel);
    item->fRuleCode = item->fPIPricerule == "1" || item->fPIPricerule == "2" ? item->fPIPricerule[0] : 0;
    const std::string where = RowName(row, item->fPIVariantcondition, item->fPIPricelevel);
    // a row that does not read breaks the list: no price from part of it
    try {
      // Amounts are written with a decimal comma, as in "12,50".
      item->fPIPricevalue = StrToCurr(value, OCDFormatComma);
      std::int64_t f = 0;
      // An empty or fractional flag is an error of the row; any whole number other than 0 means a
      // fixed value.
      if (!ReadInteger(fix, f)) throw EConvertError(WithArgs(_("„%1“ ist keine ganze Zahl"), {fix}));
      item->fPIFixvalue = f != 0;
      // A row may leave its dates out, in which case the item keeps the dates it was created with.
      if (!from.empty()) item->fPIDateFrom = TDateTime::ParseDate(from);
      if (!to.empty()) item->fPIDateTo = TDateTime::ParseDate(to);
    } catch (const std::exception& e) {
      fLoadError = where + ": " + e.what();
      return;
    }
    if (!IsCurrencyCode(item->fPICurrency)) {
      fLoadError = WithArgs(_("%1: unbekannte Währung „%2“."), {where, item->fPICurrency});
      return;
    }
    // Rows that do not apply today are dropped here, but only after they have been checked, so a
    // faulty row is reported even if it is out of date.
    if (!item->IsDateValid(today)) continue;
    const int existing =
        PriceItemByKey(item->fPIVariantcondition, item->fPIPriceType, item->fPIPricelevel, item->fPICurrency);
    if (existing < 0) {
      if (!item->FPRoundingID.empty() && fOCD_CacheManager && fArticle)
        item->FPRoundings = fOCD_CacheManager->GetRounding(fArticle->BasicCatalogXCF().SerieID, item->FPRoundingID);
      fArticlePrices.push_back(std::move(item));
      continue;
    }
    // an article price hides a series price; within one list the latest date wins
    TOCDArticlePriceItem& old = *fArticlePrices[static_cast<std::size_t>(existing)];
    // A row from the other kind of list is ignored, whichever kind came first. The article's own
    // list therefore has to be loaded before the series list for its prices to win. With equal
    // dates the later row wins.
    if (old.fIsSeriesPrice == item->fIsSeriesPrice && item->fPIDateFrom >= old.fPIDateFrom) {
      old.fPIDateFrom = item->fPIDateFrom;
      old.fPIPricevalue = item->fPIPricevalue;
    }
  }
  // The buckets are rebuilt over all items, including those of earlier calls.
  FillBuckets();
}

// ---- evaluation -----------------------------------------------------------------------

std::vector<TOCDArticlePriceItem*>& TOCDArticlePrices::Bucket(char aTypeKind, char aLevel) {
  const int level = aLevel == 'B' ? 0 : aLevel == 'X' ? 1 : 2;
  return fBuckets[aTypeKind == kSales ? 0 : 1][level];
}

void TOCDArticlePrices::FillBuckets() {
  for (auto& byType : fBuckets)
    for (auto& b : byType) b.clear();
  fByCondHash.clear();
  for (auto& item : fArticlePrices) {
    // The buckets hold plain pointers. They stay valid while fArticlePrices grows, because the
    // items are allocated one by one and only their owners move.
    if (item->fTypeKind != 0 && item->fLevelCode != 0) Bucket(item->fTypeKind, item->fLevelCode).push_back(item.get());
    if (!item->fVarCondKey.empty()) fByCondHash.emplace(item->fVarCondHash, item.get());
  }
}

// Pass 0 takes the items without condition, pass 1 those whose condition is set.
bool TOCDArticlePrices::Considered(const TOCDArticlePriceItem& p, int aPass) const {
  // A row can have ended before the price date even though it was valid when the list was loaded.
  if (p.fOtherCurrency || !p.IsDateValid(fPriceDate)) return false;
  return aPass == 0 ? p.fVarCondKey.empty() : !p.fVarCondKey.empty() && p.fCondExists;
}

void TOCDArticlePrices::AddComponent(Currency aAmount) { fComponents.push_back(aAmount); }

// Adds up the base prices. Each amount is rounded before it is added, so the total always equals
// the sum of the components.
Currency TOCDArticlePrices::Basis(char aTypeKind) {
  Currency total;
  for (int pass = 0; pass < 2; ++pass)
    for (TOCDArticlePriceItem* item : Bucket(aTypeKind, 'B')) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, pass)) continue;
      if (pass == 0) {
        Currency a = p.fPIPricevalue;
        p.RundungenAnwenden(a);
        total += a;
        AddComponent(a);
        p.fPriceRelevance = true;
        continue;
      }
      p.fPriceRelevance = true;
      // A conditional base price counts once for each factor: 100 with the factors 1 and 1.5 adds
      // 100 and 150, and the debug factor shows 2.5.
      for (double f : p.fFactors) {
        Currency a = Times(p.fPIPricevalue, f);
        p.RundungenAnwenden(a);
        total += a;
        AddComponent(a);
        p.fDebugPricingFactor += f;
      }
    }
  return total;
}

// Adds the surcharges to the total handed in. Percentages refer to the base price, not to the
// growing total, so their order does not matter.
Currency TOCDArticlePrices::Extras(char aTypeKind, Currency aTotal) {
  for (int pass = 0; pass < 2; ++pass)
    for (TOCDArticlePriceItem* item : Bucket(aTypeKind, 'X')) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, pass)) continue;
      p.fPriceRelevance = true;
      auto add = [&](Currency a) {
        p.RundungenAnwenden(a);
        aTotal += a;
        AddComponent(a);
      };
      if (pass == 0) {
        add(p.fPIFixvalue ? p.fPIPricevalue : Percent(p.fPIPricevalue, fPriceBasis));
      } else if (p.fPIFixvalue) {
        // A fixed surcharge is added once for each factor, a percentage below only once with the
        // first factor. At a base of 200, 5 percent with the factor 2 gives 10 percent, which is
        // 20.
        for (double f : p.fFactors) {
          add(Times(p.fPIPricevalue, f));
          p.fDebugPricingFactor += f;
        }
      } else {
        const double f = p.fFirstFactor;
        add(Percent(Times(p.fPIPricevalue, f), fPriceBasis));
        p.fDebugPricingFactor = f;
      }
    }
  return aTotal;
}

// Subtracts the discounts from the total. Unlike surcharges, a conditional discount uses only its
// first factor, also when it is a fixed value.
Currency TOCDArticlePrices::Discounts(char aTypeKind, Currency aTotal) {
  for (int pass = 0; pass < 2; ++pass)
    for (TOCDArticlePriceItem* item : Bucket(aTypeKind, 'D')) {
      TOCDArticlePriceItem& p = *item;
      if (!Considered(p, pass)) continue;
      Currency a;
      if (pass == 0) {
        a = p.fPIFixvalue ? p.fPIPricevalue : Percent(p.fPIPricevalue, fPriceBasis);
      } else {
        const double f = p.fFirstFactor;
        if (p.fPIFixvalue)
          a = Times(p.fPIPricevalue, f);
        else if (p.fRuleCode == '1')
          a = Percent(Times(p.fPIPricevalue, f), fPriceBasis);
        else if (p.fRuleCode == '2')
          a = Percent(Times(p.fPIPricevalue, f), aTotal);
        else
          continue;
        p.fDebugPricingFactor = f;
      }
      p.fPriceRelevance = true;
      p.RundungenAnwenden(a);
      aTotal -= a;
      // Stored with a minus sign, so that plain addition of all components yields the price.
      AddComponent(-a);
    }
  return aTotal;
}

// Base price, surcharges and discounts of the items with the factors they
// hold.
void TOCDArticlePrices::EvaluateAmounts() {
  // every amount worked out is one component, also the sales amounts that
  // summed to 0 before the purchase prices were tried: a profile that
  // transforms each part sees them all
  fPriceBasis = Basis(kSales);
  // Purchase prices step in when the sales base prices sum to 0. The flag is set only if they then
  // yield an amount.
  if (fPriceBasis == Currency()) {
    fPriceBasis = Basis(kPurchase);
    fUsedPriceIsPurchasePrice = fPriceBasis != Currency();
  }
  // Runs one step with the sales items and, if these change nothing, with the purchase items. Once
  // purchase prices have been used, the following steps take only those. A purchase surcharge on a
  // sales base thus marks the whole price as a purchase price.
  auto choose = [&](auto step, Currency from) {
    if (fUsedPriceIsPurchasePrice) return (this->*step)(kPurchase, from);
    Currency total = (this->*step)(kSales, from);
    if (total != from) return total;
    total = (this->*step)(kPurchase, from);
    if (total != from) fUsedPriceIsPurchasePrice = true;
    return total;
  };
  const Currency withExtras = choose(&TOCDArticlePrices::Extras, fPriceBasis);
  fPriceExtra = withExtras - fPriceBasis;
  const Currency withDiscounts = choose(&TOCDArticlePrices::Discounts, withExtras);
  // Zero or negative when discounts lower the price: from 1200 to 1080 gives -120. Base, extra and
  // discount add up to the sum of the components.
  fPriceDiscount = withDiscounts - withExtras;
}

// Works out the price for a currency and a day: price relations, factors, amounts, then the price
// profile if there is a connection. It throws on a load error or an unreadable profile answer.
void TOCDArticlePrices::EvaluatePrice(const std::string& aCurrency, TDateTime aDate) {
  // Reset before anything can throw, so a failed evaluation leaves no old price marked as valid.
  fValid = false;
  fPrice = Currency();
  fPriceCurrency.clear();
  fPriceBasis = fPriceExtra = fPriceDiscount = Currency();
  for (auto& p : fArticlePrices) {
    p->fPriceRelevance = false;
    p->fDebugPricingFactor = 0;
  }
  if (!fLoadError.empty()) throw EOCDArticleError(fLoadError);
  // conditions and factors are made anew: a second evaluation multiplies nothing twice
  if (fArticle) fArticle->RunPriceRelations();

  // If no item has the wanted currency, the price falls back to that of the item with the earliest
  // start date, the first one on a tie. Asked for USD with only EUR and an older CHF item, the
  // result is in CHF.
  const TOCDArticlePriceItem* earliest = nullptr;
  bool haveWanted = false;
  for (const auto& p : fArticlePrices) {
    if (p->fPICurrency == aCurrency) haveWanted = true;
    if (!earliest || p->fPIDateFrom < earliest->fPIDateFrom) earliest = p.get();
  }
  fPriceCurrency = haveWanted ? aCurrency : earliest ? earliest->fPICurrency : std::string();
  fPriceDate = aDate;
  fComponents.clear();
  for (auto& item : fArticlePrices) {
    TOCDArticlePriceItem& p = *item;
    // Only fixed amounts are tied to a currency; a percentage applies to any.
    p.fOtherCurrency = p.fPIFixvalue && p.fPICurrency != fPriceCurrency;
    p.fFactors.clear();
  }
  // each condition hands its factor to the items that name it, in list order
  const TVarCondArr& conds = fVarConds->Items();
  for (std::size_t i = 0; i < conds.size(); ++i) {
    // Finds the items by hash in place of searching all of them for every condition. The names are
    // compared as well, because an equal hash does not prove an equal name.
    const auto [from, to] = fByCondHash.equal_range(fVarConds->HashAt(i));
    for (auto it = from; it != to; ++it)
      if (it->second->fVarCondKey == conds[i].VCName) it->second->fFactors.push_back(conds[i].VCPricingFactor);
  }
  for (auto& item : fArticlePrices) {
    TOCDArticlePriceItem& p = *item;
    p.fCondExists = !p.fFactors.empty();
    // 1 is a neutral placeholder here; Considered rejects a conditional item without factors
    // before it is used.
    p.fFirstFactor = p.fCondExists ? p.fFactors.front() : 1.0;
  }
  fUsedPriceIsPurchasePrice = false;

  // the same factors on the same day give the same amounts: taken as the
  // last evaluation left them
  std::string key = fPriceCurrency;
  // The raw bytes make an exact comparison without formatting. The key is compared only with one
  // made by this same object in memory, so byte order plays no part.
  key.append(reinterpret_cast<const char*>(&aDate), sizeof aDate);
  for (std::size_t i = 0; i < fArticlePrices.size(); ++i) {
    const auto& f = fArticlePrices[i]->fFactors;
    if (f.empty()) continue;
    const std::size_t n = f.size();
    // Index and count come before the factors, so that the factors of one item cannot be mistaken
    // for those of the next.
    key.append(reinterpret_cast<const char*>(&i), sizeof i).append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(reinterpret_cast<const char*>(f.data()), n * sizeof(double));
  }
  const bool sameAmounts = fLastAmounts.Valid && key == fLastAmounts.Key;
  if (sameAmounts) {
    fPriceBasis = fLastAmounts.Basis;
    fPriceExtra = fLastAmounts.Extra;
    fPriceDiscount = fLastAmounts.Discount;
    fUsedPriceIsPurchasePrice = fLastAmounts.Purchase;
    fComponents = fLastAmounts.Components;
    // Debug holds one pair per item in list order. The lists match because LoadPriceItems drops
    // the remembered amounts before it changes the items.
    for (std::size_t i = 0; i < fArticlePrices.size(); ++i) {
      fArticlePrices[i]->fPriceRelevance = fLastAmounts.Debug[i].first;
      fArticlePrices[i]->fDebugPricingFactor = fLastAmounts.Debug[i].second;
    }
  } else {
    EvaluateAmounts();
    fLastAmounts.Valid = true;
    fLastAmounts.Key = std::move(key);
    fLastAmounts.Basis = fPriceBasis;
    fLastAmounts.Extra = fPriceExtra;
    fLastAmounts.Discount = fPriceDiscount;
    fLastAmounts.Purchase = fUsedPriceIsPurchasePrice;
    fLastAmounts.Components = fComponents;
    fLastAmounts.Debug.clear();
    // Relevance and debug factor are kept too, since they were reset at the start and would be
    // missing when the amounts are reused.
    for (const auto& p : fArticlePrices) fLastAmounts.Debug.emplace_back(p->fPriceRelevance, p->fDebugPricingFactor);
    // New amounts make a different request, so the last profile answer no longer belongs to them.
    fLastProfile.Valid = false;
  }

  TComConnection* con = fOCD_CacheManager ? fOCD_CacheManager->ComCon() : nullptr;
  const bool askProfile = fArticle && con && con->Connected();
  // the same amounts make the same request: the answer the cache gave last
  // time stands while the cache still holds it
  if (sameAmounts && askProfile && fLastProfile.Valid &&
      fLastProfile.Generation == fOCD_CacheManager->PriceProfileGeneration() &&
      fLastProfile.SerieID == fArticle->BasicCatalogXCF().SerieID &&
      fLastProfile.ArticleID == fArticle->BasicCatalogXCF().XCFArticleID) {
    fXMLPrice = fLastProfile.XML;
    fPrice = fLastProfile.Sum;
    fValid = true;
    return;
  }
  // From here on there is no remembered answer until a new one has been read completely, even if
  // reading it throws.
  fLastProfile.Valid = false;

  std::string xml;
  xml.reserve(96 + fComponents.size() * 32);
  xml = "<XML type=\"Kelmoria OCD external table properties\" version=\"1\"><pprSI>";
  Currency sum;
  for (Currency c : fComponents) {
    // Room enough for a 64-bit number, which needs at most 20 characters with its sign. Amounts go
    // out as raw numbers, 12.50 as 125000.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, c.Raw()).ptr;
    xml.append("<pprS>").append(digits, end).append("</pprS>");
    sum += c;
  }
  xml += "</pprSI><pprPI/></XML>";

  if (askProfile) {
    const TOCDCatalogXCFRec& rec = fArticle->BasicCatalogXCF();
    std::string key;
    key.reserve(rec.SerieID.size() + rec.XCFArticleID.size() + fPriceCurrency.size() + xml.size() + 16);
    // The separator keeps neighbouring fields apart: without it "AB" and "C" would give the same
    // key as "A" and "BC".
    key.append(rec.SerieID).append(1, '\x1f').append(rec.XCFArticleID).append(1, '\x1f').append(fPriceCurrency);
    // Only the whole day enters the key; a time of day is cut off.
    key.append(1, '\x1f').append(std::to_string(static_cast<std::int64_t>(aDate.Value()))).append(1, '\x1f');
    key.append(xml);
    bool answered = false;
    if (const auto* known = fOCD_CacheManager->FindPriceProfile(key)) {
      xml = known->XML;
      sum = known->Sum;
      answered = true;
    } else if (auto answer = CallOCD(con, katalia::dispid::pprPriceProfile, {rec.ManufacturerID, rec.SerieID,
                                                                             rec.XCFArticleID, std::string(),
                                                                             fPriceCurrency, xml})) {
      // 5 is the position of the XML in the argument list, counted from 0; the answer comes back
      // in that place.
      xml = AnswerText(*answer, 5);
      // Summed before the answer is stored, so an unreadable one throws and does not get into the
      // cache.
      sum = SumOfProfile(xml);
      fOCD_CacheManager->AddPriceProfile(key, {xml, sum});
      answered = true;
    }
    // Without an answer the components built here stand as the price. They are not remembered as a
    // profile, so the next evaluation asks again.
    if (answered) {
      fLastProfile.Valid = true;
      fLastProfile.Generation = fOCD_CacheManager->PriceProfileGeneration();
      fLastProfile.SerieID = rec.SerieID;
      fLastProfile.ArticleID = rec.XCFArticleID;
      fLastProfile.XML = xml;
      fLastProfile.Sum = sum;
    }
  }
  fXMLPrice = std::move(xml);
  fPrice = sum;
  fValid = true;
}

// Adds the parts of a profile answer, whatever their element names. If pprSI is absent or empty,
// the sum is 0.
Currency TOCDArticlePrices::SumOfProfile(const std::string& aXML) const {
  pugi::xml_document doc;
  if (!doc.load_string(aXML.c_str()))
    throw EOCDArticleError(
        WithArgs(_("Artikel %1: Die Antwort des Preisprofils ist kein gültiges XML."), {ArticleName()}));
  Currency sum;
  int index = 0;
  for (pugi::xml_node c : doc.document_element().child("pprSI").children()) {
    // Skips white space and comments between the elements, so that the index in the message counts
    // real components.
    if (c.type() != pugi::node_element) continue;
    ++index;
    std::int64_t raw = 0;
    // a component that is no whole number would turn into a wrong price
    if (!ReadInteger(c.child_value(), raw))
      throw EOCDArticleError(
          WithArgs(_("Artikel %1: Der Preisbestandteil %2 des Preisprofils ist keine ganze Zahl („%3“)."),
                   {ArticleName(), std::to_string(index), c.child_value()}));
    sum += Currency::FromRaw(raw);
  }
  return sum;
}

TDateTime TOCDArticlePrices::Today() const {
  return fOCD_CacheManager ? fOCD_CacheManager->Today() : TDateTime::Date();
}

std::vector<std::string> TOCDArticlePrices::XMLPriceList() const {
  std::vector<std::string> lines;
  std::istringstream in(fXMLPrice);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Evaluates only if there is no valid price yet. One worked out earlier is returned in its own
// currency, which need not be EUR. The first call can throw, as EvaluatePrice does.
Currency TOCDArticlePrices::GetPriceValue() {
  if (!fValid) EvaluatePrice("EUR", Today());
  return fPrice;
}

std::string TOCDArticlePrices::GetPriceUnit() {
  if (!fValid) EvaluatePrice("EUR", Today());
  return fPriceCurrency;
}

std::string TOCDArticlePrices::GetPriceType() {
  if (!fValid) EvaluatePrice("EUR", Today());
  return fUsedPriceIsPurchasePrice ? "P" : "GS";
}

std::string TOCDArticlePrices::GetPriceAsString() {
  if (!fValid) EvaluatePrice("EUR", Today());
  std::string digits = fPrice.ToString(2);  // "-1234567.89"
  const bool negative = !digits.empty() && digits[0] == '-';
  // The sign is taken off so that it does not count as a digit: "-123" would otherwise be grouped
  // as "-.123".
  if (negative) digits.erase(0, 1);
  const std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // Sets a point wherever a multiple of three digits is left: "1234567" gets one before position
    // 1 and one before position 4, giving "1.234.567".
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return (negative ? "-" : "") + grouped + "," + digits.substr(dot + 1) + " " + fPriceCurrency + " " +
         (fUsedPriceIsPurchasePrice ? _("(HEK)") : _("(Liste)"));
}

}  // namespace kelmoria::configurator
