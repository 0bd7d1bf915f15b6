#pragma once
// The sales price of a configured article: the price items of the article
// and its series, the variant conditions its price relations set, the
// roundings of every item and the price profile of the catalogue server.
// Amounts are Currency throughout; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "PropEditorsOCD.h"
#include "DelphiTypes.h"
#include "UnitRounding.h"
#include "typen_OCD.h"

namespace kelmoria::configurator {

class TOCD_CacheManager;
class TOCDArticle;

// The variant conditions and pricing factors of one evaluation.
class TOCDArticleVarCond {
 public:
  // "*" as level or relation name matches any; -1 when none.
  int FindVarCond(const std::string& aPreisebene, const std::string& aRelObjID, const std::string& aName) const;
  // A new condition is appended; a pricing factor multiplies the factor of
  // the condition that the same relation set at the same level.
  void AddVarCond(const std::string& aPreisebene, const std::string& aRelObjID, const std::string& aName,
                  double aPricefactor, bool IsPricingFactor);
  bool ExistVarCond(const std::string& aName) const;
  // The first factor of the name, 1 when there is none.
  double GetPricingFactor(const std::string& aName) const;
  // Every factor of the name in list order.
  void GetPricingFactor(const std::string& aName, std::vector<double>& aPricefactor) const;
  void Clear() {
    fVarCondArr.clear();
    fHashes.clear();
  }
  const TVarCondArr& Items() const { return fVarCondArr; }
  // The hash of the name of entry i (std::hash of the upper-cased name).
  std::size_t HashAt(std::size_t i) const { return fHashes[i]; }

  // The same for a name already upper-cased (the price items keep theirs so).
  int FindUpper(const std::string& aPreisebene, const std::string& aRelObjID, const std::string& aUpperName) const;
  bool ExistUpper(const std::string& aUpperName) const { return FindUpper("*", "*", aUpperName) >= 0; }
  double FactorUpper(const std::string& aUpperName) const;
  void FactorsUpper(const std::string& aUpperName, std::vector<double>& aPricefactor) const;

 private:
  int FindHashed(const std::string& aPreisebene, const std::string& aRelObjID, const std::string& aUpperName,
                 std::size_t hash) const;
  TVarCondArr fVarCondArr;
  std::vector<std::size_t> fHashes;  // of the names, to pass over the others quickly
};

class TOCDArticlePriceItem {
 public:
  TOCDArticlePriceItem();
  ~TOCDArticlePriceItem();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }
  bool IsSeriesPrice() const { return fIsSeriesPrice; }
  const std::string& PIVariantcondition() const { return fPIVariantcondition; }
  // The condition's name as the variant conditions keep it (upper case).
  const std::string& VarCondKey() const { return fVarCondKey; }
  const std::string& PIPriceType() const { return fPIPriceType; }
  const std::string& PIPricelevel() const { return fPIPricelevel; }
  const std::string& PIPricerule() const { return fPIPricerule; }
  Currency PIPricevalue() const { return fPIPricevalue; }
  bool PIFixvalue() const { return fPIFixvalue; }
  const std::string& PICurrency() const { return fPICurrency; }
  TDateTime PIDateFrom() const { return fPIDateFrom; }
  TDateTime PIDateTo() const { return fPIDateTo; }
  bool PDebugPriceRelevance() const { return fPriceRelevance; }
  double PDebugPricingFactor() const { return fDebugPricingFactor; }
  const std::string& PRoundingID() const { return FPRoundingID; }

  bool IsDateValid(TDateTime aDate) const { return aDate >= fPIDateFrom && aDate <= fPIDateTo; }
  bool IsDateValid() const { return IsDateValid(TDateTime::Date()); }
  // The item's roundings; the default rule when it has none.
  void RundungenAnwenden(Currency& aPrice) const;

 private:
  friend class TOCDArticlePrices;
  bool fIsSeriesPrice = false;
  std::size_t fVarCondHash = 0;
  std::string fPIVariantcondition, fVarCondKey, fPIPriceType, fPIPricelevel, fPIPricerule;
  Currency fPIPricevalue;
  bool fPIFixvalue = false;
  std::string fPICurrency;
  TDateTime fPIDateFrom, fPIDateTo;
  bool fPriceRelevance = false;
  double fDebugPricingFactor = 0;
  std::string FPRoundingID;
  std::unique_ptr<TRoundingListPointer> FPRoundings;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
  // read once at loading: sales (1), purchase (2) or another type (0); level and rule letters
  char fTypeKind = 0, fLevelCode = 0, fRuleCode = 0;
  // per evaluation: left out for its currency; the condition and its factors
  bool fOtherCurrency = false, fCondExists = false;
  double fFirstFactor = 1;
  std::vector<double> fFactors;
};

class TOCDArticlePrices {
 public:
  // Without an article (a bare list, as the benchmark uses it) no relations
  // run and no profile is asked: the variant conditions are taken as given.
  TOCDArticlePrices(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle, TOCDArticleVarCond* aVarConds);
  ~TOCDArticlePrices();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  // Items of one price XML, today's valid ones; a row that does not read
  // leaves the list broken (every evaluation fails with its message).
  void LoadPriceItems(const std::string& aPriceXML, bool aIsSeriesPrice);
  int PriceItemsCount() const { return static_cast<int>(fArticlePrices.size()); }
  const TOCDArticlePriceItem& PriceItemAtIndex(int aIndex) const { return *fArticlePrices.at(aIndex); }
  // The price type is part of the key: a purchase price never hides a sales price.
  int PriceItemByKey(const std::string& VarCond, const std::string& PriceType, const std::string& Level,
                     const std::string& Currency) const;

  // Relations, components, profile. EOCDArticleError when a row or the
  // profile's answer is wrong; the price is then not valid.
  void EvaluatePrice(const std::string& aCurrency, TDateTime aDate);
  // The sum of the "pprS" components of a price-profile document;
  // EOCDArticleError when it does not read or a component is no whole number.
  Currency SumOfProfile(const std::string& aXML) const;
  void Invalidate() { fValid = false; }
  bool Valid() const { return fValid; }
  const std::string& LoadError() const { return fLoadError; }

  // Each evaluates for "EUR" and today (the cache manager's clock) first
  // when the price is not valid.
  Currency GetPriceValue();
  std::string GetPriceUnit();
  std::string GetPriceType();
  std::string GetPriceAsString();

  Currency GetDebugPriceBasis() const { return fPriceBasis; }
  Currency GetDebugPriceExtra() const { return fPriceExtra; }
  Currency GetDebugPriceDiscount() const { return fPriceDiscount; }
  TDateTime GetDebugPriceDate() const { return fPriceDate; }
  bool UsedPriceIsPurchasePrice() const { return fUsedPriceIsPurchasePrice; }
  // The price-profile document of the last evaluation as it came back, one line each.
  std::vector<std::string> XMLPriceList() const;

 private:
  // The items of a price type and level in list order, sorted out at loading.
  std::vector<TOCDArticlePriceItem*>& Bucket(char aTypeKind, char aLevel);
  void FillBuckets();
  bool Considered(const TOCDArticlePriceItem& aItem, int aPass) const;
  Currency Basis(char aTypeKind);
  Currency Extras(char aTypeKind, Currency aTotal);
  Currency Discounts(char aTypeKind, Currency aTotal);
  void AddComponent(Currency aAmount);
  void EvaluateAmounts();
  std::string RowName(int aRow, const std::string& aVarCond, const std::string& aLevel) const;
  std::string ArticleName() const;
  TDateTime Today() const;  // the cache manager's clock

  TOCD_CacheManager* fOCD_CacheManager;
  TOCDArticle* fArticle;
  TOCDArticleVarCond* fVarConds;
  std::vector<std::unique_ptr<TOCDArticlePriceItem>> fArticlePrices;
  std::vector<TOCDArticlePriceItem*> fBuckets[2][3];  // sales, purchase x base, surcharge, discount
  std::unordered_multimap<std::size_t, TOCDArticlePriceItem*> fByCondHash;  // the items with a condition
  Currency fPriceBasis, fPriceExtra, fPriceDiscount;
  bool fValid = false;
  Currency fPrice;
  std::string fPriceCurrency;
  bool fUsedPriceIsPurchasePrice = false;
  TDateTime fPriceDate;
  std::vector<Currency> fComponents;  // the "pprS" elements in order
  // The amounts of the last evaluation with what decides them (currency,
  // day and the factors each conditional item got).
  struct TAmounts {
    bool Valid = false;
    std::string Key;
    Currency Basis, Extra, Discount;
    bool Purchase = false;
    std::vector<Currency> Components;
    std::vector<std::pair<bool, double>> Debug;  // per item: relevance, pricing factor
  };
  TAmounts fLastAmounts;
  // The price profile's answer to the last amounts.
  struct TLastProfile {
    bool Valid = false;
    std::uint64_t Generation = 0;
    std::string SerieID, ArticleID;
    std::string XML;
    Currency Sum;
  };
  TLastProfile fLastProfile;
  std::string fXMLPrice;
  std::string fLoadError;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

}  // namespace kelmoria::configurator
