#pragma once
// Rounding rules of price items: per rounding id a list of rules from the
// catalogue, each applied to amounts in its range [Min, Max).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria::configurator {

class TRounding {
 public:
  TRounding(std::string aRoundingID, std::int32_t aNumber, Currency aMin, Currency aMax, std::string aTyp,
            Currency aRPrecision, Currency aAddBefore, Currency aAddAfter);

  // "DOWN", "UP", "COM" (halves away from zero), "ECOM" (halves to even);
  // any other type rounds nothing. A precision of 0 or less rounds to whole
  // units. EOverflow when the whole number leaves its range.
  void RundungAnwenden(Currency& aPrice) const;

  const std::string& RoundingID() const { return FRoundingID; }
  std::int32_t Number() const { return FNumber; }
  Currency Min() const { return FMin; }
  Currency Max() const { return FMax; }
  const std::string& Typ() const { return FTyp; }
  Currency RPrecision() const { return FRPrecision; }
  Currency AddBefore() const { return FAddBefore; }
  Currency AddAfter() const { return FAddAfter; }

 private:
  std::string FRoundingID;
  std::int32_t FNumber;
  Currency FMin, FMax;
  std::string FTyp;
  Currency FRPrecision;
  Currency FAddBefore, FAddAfter;
};

// The rule of an item without rounding id: "COM" to 0.01 on [0, max).
std::unique_ptr<TRounding> DefaultRounding();

// A list of rules that it does not own.
class TAbstractRoundingList {
 public:
  virtual ~TAbstractRoundingList() = default;
  int Add(TRounding* item);
  void Remove(TRounding* item);
  int IndexOf(const TRounding* item) const;
  TRounding* getItem(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  void setItem(int index, TRounding* item) { FItems.at(static_cast<std::size_t>(index)) = item; }
  int Count() const { return static_cast<int>(FItems.size()); }

 protected:
  std::vector<TRounding*> FItems;
};

// Rules of one price item, pointing into the cache of its series.
class TRoundingListPointer : public TAbstractRoundingList {
 public:
  // Each rule in list order, each on the result of the one before.
  void RundungenAnwenden(Currency& aPrice) const;
};

// What the cache asks of its server link.
class IRoundingConnection {
 public:
  virtual ~IRoundingConnection() = default;
  virtual bool Connected() const = 0;
  // Drops and rebuilds the link; true when that worked.
  virtual bool Reconnect() = 0;
  // The rounding XML of one rounding id of a series; empty when unknown.
  virtual std::string ocdGetRounding(const std::string& ManufacturerID, const std::string& SerieID,
                                     const std::string& RoundingID) = 0;
};

// The rules of one series, fetched per rounding id on first use and kept.
class TRoundingListCache : public TAbstractRoundingList {
 public:
  explicit TRoundingListCache(IRoundingConnection* aComConnection);
  ~TRoundingListCache() override;

  // None for an empty id; otherwise the cached rules of the id in cache
  // order, asking the server when none is cached (possibly an empty list).
  std::unique_ptr<TRoundingListPointer> GetRounding(const std::string& aManuID, const std::string& aSeriesID,
                                                    const std::string& aRoundingID);

  // Appends every rule of a rounding answer with the given id. A value that
  // is no number throws EConvertError; the rules before it stay.
  void AddRulesFromXML(std::string_view xml, const std::string& aRoundingID);

 private:
  void Fill(TRoundingListPointer& list, const std::string& aRoundingID) const;

  IRoundingConnection* FComCon;
  std::vector<std::unique_ptr<TRounding>> FOwned;
};

}  // namespace kelmoria::configurator
