/*
 * Keeps one manufacturer's catalogue answers in memory, with TOCD_CacheManager as the front door.
 * The manager owns the pools and caches and hands out the connection and the manufacturer record.
 * A TOCD_SeriePool holds one TOCD_Serie per id, and each series carries its own functions, program
 * info, 2D/3D names, roundings and user messages. Those parts point back to the manager with raw
 * pointers, so it has to outlive them. Price profile answers can be dropped separately while the
 * rest stays, and a generation counter tells holders that this happened.
 */
#pragma once
// Everything the configurator asks the catalogue server about one
// manufacturer and that does not change while the control runs: series
// with their graphic data, roundings and user messages, the shared
// definitions, preview textures and external-table results. Only server
// answers are kept; a call that was skipped for want of a connection
// leaves nothing behind, so the next request asks again.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <pugixml.hpp>

#include "DelphiTypes.h"
#include "OCDDefinitions.h"
#include "UnitRounding.h"
#include "typen_OCD.h"

namespace kelmoria::configurator {

class TComConnection;
// Declared ahead because the parts below keep a back-pointer to the manager, while the manager in
// turn owns them.
class TOCD_CacheManager;

// The rounding cache's link: the connection's own call, no retry (the
// cache does its one reconnect itself).
class TRoundingConnection final : public IRoundingConnection {
 public:
  // Only stores the pointer. Explicit, so a connection is never turned into a rounding link by
  // accident.
  explicit TRoundingConnection(TComConnection* aComCon) : fComCon(aComCon) {}
  bool Connected() const override;
  bool Reconnect() override;
  std::string ocdGetRounding(const std::string& ManufacturerID, const std::string& SerieID,
                             const std::string& RoundingID) override;

 private:
  // Not owned; the connection must live longer than this link.
  TComConnection* fComCon;
};

// ---- graphic data of a series ------------------------------------------------

class TODB_SerieFunctions {
 public:
  explicit TODB_SerieFunctions(TOCD_CacheManager* aCacheManager) : fOCD_CacheManager(aCacheManager) {}
  std::string GetFunction(const std::string& ManuID, const std::string& SerieID, const std::string& FuncName);
  // Null as long as FXML is unset. The document stays owned by this object, so callers must not
  // delete it or keep it past the series.
  const pugi::xml_document* FunctionsXML() const { return FXML.get(); }

 private:
  void LoadFunctions(const std::string& ManuID, const std::string& SerieID);
  TOCD_CacheManager* fOCD_CacheManager;
  std::unique_ptr<pugi::xml_document> FXML;
  std::map<std::string, std::string> FFuncs;
};

class TODB_SerieProgInfo {
 public:
  explicit TODB_SerieProgInfo(TOCD_CacheManager* aCacheManager) : fOCD_CacheManager(aCacheManager) {}
  virtual ~TODB_SerieProgInfo() = default;
  std::string GetPropValuePrefix(const std::string& aSerieID);
  std::string GetPropInfoPicPrefix(const std::string& aSerieID, const std::string& aPropertyName);

 private:
  void LoadProgInfo(const std::string& aSerieID);
  TOCD_CacheManager* fOCD_CacheManager;
  std::unique_ptr<pugi::xml_document> fProgInfoXML;
  // An optional, so that a prefix not yet determined differs from one known to be an empty string.
  std::optional<std::string> fPropValuePrefix;
};

// The 2D and 3D names of one ODB name. Manufacturer and series are constructor arguments but are
// not stored, so an entry can be told apart only by its ODB name within the list that holds it.
class TOBD2D3D {
 public:
  TOBD2D3D(TOCD_CacheManager* aCacheManager, const std::string& ManuID, const std::string& SerieID,
           const std::string& ODBName);
  const std::string& ODBName() const { return fODBName; }
  const std::string& ODB2D() const { return f2D; }
  const std::string& ODB3D() const { return f3D; }
  // Tells an answer with two empty names from no answer at all. It starts as false, so an entry
  // counts as unanswered until the flag is set.
  bool Answered() const { return fAnswered; }

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  std::string fODBName, f2D, f3D;
  bool fAnswered = false;
};

class TODB2D3DList {
 public:
  explicit TODB2D3DList(TOCD_CacheManager* aCacheManager) : fOCD_CacheManager(aCacheManager) {}
  virtual ~TODB2D3DList() = default;
  // The two names come back through the reference parameters; there is no return value to report a
  // miss.
  void GetODB2D3D(const std::string& ManuID, const std::string& SerieID, const std::string& ODBName,
                  std::string& aODB2D, std::string& aODB3D);

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  // Each entry is its own heap object, so its address holds when the vector grows.
  std::vector<std::unique_ptr<TOBD2D3D>> f2D3DList;
};

// ---- user messages, textures, external tables ---------------------------------

class TUserMessage {
 public:
  // Takes the strings by value so that a caller can move them in.
  TUserMessage(std::string aTextID, std::string aLanguage, std::string aText);
  const std::string& TextID() const { return FTextID; }
  const std::string& Language() const { return FLanguage; }
  const std::string& Text() const { return FText; }

 private:
  std::string FTextID, FLanguage, FText;
};

// Messages of one series. An item records text id and language but no series, which is why each
// TOCD_Serie has a cache of its own.
class TUserMessageCache {
 public:
  explicit TUserMessageCache(TComConnection* aComCon) : FComCon(aComCon) {}
  // The message's text, or aText as passed when the server has none.
  std::string GetUserMessage(const std::string& aManuID, const std::string& aSeriesID, const std::string& aTextID,
                             const std::string& aLanguage, std::string aText = {});

 private:
  // The pointer refers to a message owned by FItems. Adding further messages does not move it,
  // since the vector holds pointers and not the messages themselves.
  const TUserMessage* Find(const std::string& aTextID, const std::string& aLanguage) const;
  TComConnection* FComCon;
  std::vector<std::unique_ptr<TUserMessage>> FItems;
};

class TPreviewTextureCache {
 public:
  // The picture (owned by the cache) or none.
  const QImage* GetPreviewTextureOCD(TComConnection* aComCon, const std::string& aManufID,
                                     const std::string& aMaterialname);
  std::size_t Count() const { return fTextureItems.size(); }

 private:
  struct TItem {
    std::string fMaterialName;
    // Held by pointer so that the QImage given to a caller keeps its address when fTextureItems
    // reallocates.
    std::unique_ptr<QImage> fBitmap;
  };
  std::vector<TItem> fTextureItems;
};

// Remembers results of external-table lookups. Series, table, interference property, input values
// and inferences together form the key; the output values are the result.
class TExternalTableCache {
 public:
  void AddCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                     const std::string& aInterferenceProperty, const std::vector<std::string>& aInputValues,
                     const std::vector<std::string>& aInferencesList, const std::vector<std::string>& aOutputValues);
  bool GetCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                     const std::string& aInterferenceProperty, const std::vector<std::string>& aInputValues,
                     const std::vector<std::string>& aInferencesList, std::vector<std::string>& aOutputValues) const;

 private:
  struct TExternalTableSet {
    // Lists arrive as vectors but are kept as one string each. Storing and looking up must
    // therefore flatten them in the same way and order, or equal keys would not match.
    std::string fSeriesID, fTableName, fInterferenceProperty, fInputValues, fInferencesList, fOutputValues;
  };
  std::vector<TExternalTableSet> fSets;
};

// ---- series -------------------------------------------------------------------

class TOCD_Serie {
 public:
  explicit TOCD_Serie(TOCD_CacheManager* aCacheManager);
  TOCDSerieRec fSerie;
  TOCDVersionRec fSerieVersion;
  const TOCDSerieRec& Serie() const { return fSerie; }
  const TOCDVersionRec& SerieVersion() const { return fSerieVersion; }

  std::string GetODBFunction(const std::string& ManuID, const std::string& FuncName);
  void GetODB2D3D(const std::string& ManuID, const std::string& ODBName, std::string& aODB2D, std::string& aODB3D);
  const pugi::xml_document* SerieFunctionsXML() const { return fodbFunctions.FunctionsXML(); }
  std::string GetODBProgInfo_PropValuePrefix();
  std::string GetODBProgInfo_PropInfoPicPrefix(const std::string& aPropertyName);
  // The caller owns the returned object; the cached list stays with the series.
  std::unique_ptr<TRoundingListPointer> GetRounding(const std::string& aRoundingID);
  std::string GetUserMessage(const std::string& aTextID, const std::string& aLanguage);

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  TODB_SerieFunctions fodbFunctions;
  TODB_SerieProgInfo fodbProgInfo;
  TODB2D3DList f2D3DList;
  // Declared before FRoundingCache on purpose: members are built in this order and destroyed in
  // reverse, so the link exists before the cache and is still there when the cache goes.
  TRoundingConnection fRoundingConnection;
  TRoundingListCache FRoundingCache;
  TUserMessageCache FUserMessageCache;
};

class TOCD_SeriePool {
 public:
  explicit TOCD_SeriePool(TOCD_CacheManager* aCacheManager) : fOCD_CacheManager(aCacheManager) {}
  TOCD_Serie* GetSerie(const std::string& aSerieID);
  TOCD_Serie* GetSerie(const std::string& ManuID, const std::string& aSerieID);

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  // The map owns the series. A pointer to one stays good when the map rehashes, and ends with the
  // pool.
  std::unordered_map<std::string, std::unique_ptr<TOCD_Serie>> fSerie_IDs;  // upper-cased ids
};

class TOCD_CacheManager {
 public:
  // The record is kept as a pointer and not copied, so it must outlive the manager, as must the
  // connection.
  TOCD_CacheManager(TComConnection* aComCon, const TOCDManufacturerRec* aManufacturOCD, void* aParentNode = nullptr);
  ~TOCD_CacheManager();

  TComConnection* ComCon() const { return fComConnection; }
  const TOCDManufacturerRec* ManfacturerRec() const { return fManufacturOCD; }
  // Needs a non-null manufacturer record. The reference points into that record and lives only as
  // long as it does.
  const std::string& ManufacturerID() const { return fManufacturOCD->ManufacturerID; }

  // Returned by value, so changing the result does not touch the cached series.
  TOCDSerieRec GetSerieRec(const std::string& aSerieID);
  TOCDVersionRec GetVersionRec(const std::string& aSerieID);
  TOCD_PropertyClass* GetProperyClass(const std::string& aSerieID, const std::string& aPC_ID);
  TOCD_RelObjectClass* GetRelationObjectClass(const std::string& aSerieID, std::int32_t aRelOb_ID);
  std::unique_ptr<TRoundingListPointer> GetRounding(const std::string& aSeriesID, const std::string& aRoundingID);
  std::string GetUserMessage(const std::string& aSeriesID, const std::string& aTextID, const std::string& aLanguage);
  std::string GetODBFunction(const std::string& ManueID, const std::string& SerieID, const std::string& FunctionName);
  void GetODB2D3D(const std::string& ManuID, const std::string& aSerieID, const std::string& aODBName,
                  std::string& aODB2D, std::string& aODB3D);
  const pugi::xml_document* GetODBFunctionsXML(const std::string& ManuID, const std::string& aSerieID);
  const QImage* GetODBPreviewTexture(const std::string& ManuID, const std::string& aMaterialName);
  std::string GetODBPropValuePrefix(const std::string& aSerieID);
  std::string GetODBPropInfoPicPrefix(const std::string& aSerieID, const std::string& aPropertyName);
  bool GetExternalTableCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                  const std::string& aInterferenceProperty, const std::vector<std::string>& aInputValues,
                                  const std::vector<std::string>& aInferencesList,
                                  std::vector<std::string>& aOutputValues) const;
  // Counterpart of GetExternalTableCacheValue: the first five arguments must be the same in both
  // calls for the stored output to be found.
  void SetExternalTableCacheValue(const std::string& aSeriesID, const std::string& aTableName,
                                  const std::string& aInterferenceProperty, const std::vector<std::string>& aInputValues,
                                  const std::vector<std::string>& aInferencesList,
                                  const std::vector<std::string>& aOutputValues);
  void ClearAllRelObjectsValidation(const void* aLastRelObjArticle);

  // The tree's user profile (the dealer's own standard): its re-init text
  // for a manufacturer, none while the profile is not in use. The tree sets
  // the source; without one no profile applies.
  using TUserProfileSource = std::function<std::optional<std::string>(const std::string& aManufID)>;
  void SetUserProfileSource(TUserProfileSource aSource) { fUserProfileSource = std::move(aSource); }
  // The source is called on each request and its result is not cached, so a profile switched on or
  // off in the tree takes effect with the next call.
  std::optional<std::string> GetRootNodeUserProfile(const std::string& aManufID) const {
    return fUserProfileSource ? fUserProfileSource(aManufID) : std::nullopt;
  }

  // "Today" of the catalogue's validity dates: the system date unless a
  // clock is set (tests fix the day).
  TDateTime Today() const { return fToday ? fToday() : TDateTime::Date(); }
  // Passing an empty function goes back to the system date.
  void SetToday(std::function<TDateTime()> aToday) { fToday = std::move(aToday); }

  // Answers of the server's price profile. The profile and its formulas
  // depend only on the article, the currency, the day and the components
  // sent, so one answer serves every later evaluation with the same key
  // until the catalogue is read anew (ClearPriceProfiles).
  struct TPriceProfileAnswer {
    std::string XML;
    Currency Sum;
  };
  // Adding other answers leaves an entry's address alone, but ClearPriceProfiles destroys the
  // entries, so a pointer to one must not be held across that call.
  const TPriceProfileAnswer* FindPriceProfile(const std::string& aKey) const;
  void AddPriceProfile(const std::string& aKey, TPriceProfileAnswer aAnswer);
  // The counter rises even when the map was already empty. A holder that noted generation 3 sees 4
  // after one call and knows its copy is out of date.
  void ClearPriceProfiles() {
    fPriceProfiles.clear();
    ++fPriceProfileGeneration;
  }
  // Changes whenever answers are dropped.
  std::uint64_t PriceProfileGeneration() const { return fPriceProfileGeneration; }

  TOCD_SeriePool& SeriePool() { return *fSeriePool; }
  TOCD_RelObjectPool& RelObPool() { return *fRelObPool; }
  TOCD_PropertyClassPool& PropertyClassPool() { return *fPropertyClassPool; }
  TPreviewTextureCache& TextureCache() { return *fTextureCache; }

 private:
  TOCD_Serie* SerieFor(const std::string& ManuID, const std::string& aSerieID);
  TComConnection* fComConnection;
  const TOCDManufacturerRec* fManufacturOCD;
  void* fParentNode;
  std::unique_ptr<TOCD_SeriePool> fSeriePool;
  std::unique_ptr<TOCD_RelObjectPool> fRelObPool;
  // Declared after fRelObPool and so destroyed before it: property classes hold plain pointers to
  // relation objects that a relation-object pool owns.
  std::unique_ptr<TOCD_PropertyClassPool> fPropertyClassPool;
  std::unique_ptr<TPreviewTextureCache> fTextureCache;
  std::unique_ptr<TExternalTableCache> fExternalTableCache;
  // A bare address of unspecified type: it can be compared with another article's address, but
  // nothing can be read through it without a cast.
  const void* fLastRelObjArticle = nullptr;
  std::function<TDateTime()> fToday;
  TUserProfileSource fUserProfileSource;
  std::unordered_map<std::string, TPriceProfileAnswer> fPriceProfiles;
  std::uint64_t fPriceProfileGeneration = 0;
};

}  // namespace kelmoria::configurator
