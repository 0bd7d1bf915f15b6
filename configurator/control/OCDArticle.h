#pragma once
// One configurable article of a manufacturer's catalogue: its basics,
// property classes, properties and values, evaluated by the relation
// runner against the definitions the cache manager shares. Loaded lazily
// from the catalogue server; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "ConfiguratorControlSlots.h"
#include "OCDArticlePrices.h"
#include "OCDArticleScheme.h"
#include "OCDCacheManager.h"
#include "OCDDefinitions.h"
#include "OCDInterpreter.h"
#include "OCDValue.h"
#include "RpcMessage.h"
#include "typen_OCD.h"

namespace kelmoria::configurator {

class TOCDArticle;
class TOCDArticleProperty;
class TOCDArticlePropertyClass;

// A failure of the article model with its German message (naming the
// article and, where there is one, the property).
class EOCDArticleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True while relation passes run (one flag for the process); values set
// then start no passes of their own.
extern bool RelationsRunning;

// Sets RelationsRunning for a scope and clears it at its end.
class TRelationsRunningScope {
 public:
  TRelationsRunningScope() { RelationsRunning = true; }
  ~TRelationsRunningScope() { RelationsRunning = false; }
  TRelationsRunningScope(const TRelationsRunningScope&) = delete;
  TRelationsRunningScope& operator=(const TRelationsRunningScope&) = delete;
};

// The text in the quote character, inner ones doubled.
std::string QuotedWith(const std::string& aText, char aQuote);

// ---- relation runner ------------------------------------------------------------

// Runs the relation knowledge of one article: hands the interpreter the
// code of the article's relation objects and answers its questions.
class TOCDArticleParser final : public IOCDInterpreterHost {
 public:
  explicit TOCDArticleParser(TOCDArticle* aOCDArticle);
  ~TOCDArticleParser() override;
  TOCDArticleParser(const TOCDArticleParser&) = delete;
  TOCDArticleParser& operator=(const TOCDArticleParser&) = delete;

  // One piece of code; the interpreter's errors pass on.
  bool Parse(const std::string& aOCDType, const std::string& aOCDDomain, const std::string& aOCDRelation);
  bool Parse(TOCD_RelObject* aParsingRelObject);

  bool RunConfigPreCondition(TOCD_RelObjectClass* aRelObject, bool aOperatorAND);
  bool RunConfigSelCondition(TOCD_RelObjectClass* aRelObject);
  void RunConfigAction(const std::vector<TOCD_RelObjectClass*>& Liste, int& NumberOfRelationsExecuted);
  void RunConfigConstraint(TOCD_RelObjectClass* aRelObject, int& NumberOfRelationsExecuted);
  void RunConfigReAction(TOCD_RelObjectClass* aRelObject, bool Is5CFromArticle);
  void RunConfigPostReAction(TOCD_RelObjectClass* aRelObject);
  void RunPriceAction(TOCD_RelObjectClass* aRelObject, const std::string& Preisebene);

  TInterpreter_OCD& Interpreter() { return *fInterpreter; }

  // Host interface of the interpreter.
  void OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override;
  // A compiled relation's names: the property is found once per state of
  // the article's properties.
  int OCDPropertyHandle(const std::string& Identifer) override;
  void OnGetOCDPropertyValueAt(int Handle, const std::string& Identifer, TOCDValue& Value) override;
  void OnSetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override;
  void OnSetDefaultPropertyValue(const std::string& Identifer, TOCDValue& Value) override;
  void OnSpecified(const std::string& aProperty, bool& aSpecified) override;
  void OnMerkmalExists(const std::string& Name, bool& exists) override;
  void OnMerkmalsKlasseExists(const std::string& Name, bool& exists) override;
  void OnTablePreCondition(const std::string& TableName, const TOCDStringList& ValueList, bool& aResult) override;
  void OnTableAction(const std::string& TableName, const TOCDStringList& ValueList,
                     const TOCDStringList& InferencesList, const TOCDStringList& SelfList) override;
  void OnTablePriceAction(const std::string& TableName, const TOCDStringList& ValueList,
                          const TOCDStringList& InferencesList, const std::string& WerteName,
                          TOCDValue& aResult) override;
  void OnTableRestriction(const std::string& TableName, const TOCDStringList& ValueList,
                          const TOCDStringList& InferencesList, bool& aResult) override;
  void OnValueRestriction(const std::string& Merkmal, const TOCDStringList& Values) override;
  void OnSetVarCond(const std::string& Name, double Factor, bool isPricingFactor) override;
  void OnVarCondExists(const std::string& Name, bool& exists) override;
  void OnUserMessage(const std::string& aMessageID) override;
  void OnSetVisibility(const std::string& Name, bool Visibility) override;

 private:
  TOCDArticleProperty* Property(const std::string& aName) const;
  // The value the relations read for the name; `find` gives its property.
  template <typename TFind>
  void ReadPropertyValue(const std::string& Identifer, TFind&& find, TOCDValue& Value);
  struct TPropertyHandle {
    std::uint64_t generation = 0;
    const TOCDArticleProperty* property = nullptr;
  };
  std::vector<TPropertyHandle> fPropertyHandles;
  TOCDValue ConvertForProperty(const std::string& aName, const TOCDValue& aValue) const;
  void RefreshActualValues();
  void ApplySetValues();
  // Pre- and selection conditions: AND from true or OR from false.
  bool RunConditions(TOCD_RelObjectClass* aRelObject, const char* aTyp, bool aOperatorAND);
  // Actions, reactions and post-reactions: memo or run, then the values.
  void RunSetRelations(const std::vector<TOCD_RelObjectClass*>& Liste, const char* aTyp,
                       int* NumberOfRelationsExecuted);
  // Runs one relation object; a failure is logged and counted.
  bool RunObject(TOCD_RelObject* aRelObject);
  void LogParserError(TOCD_RelObject* aRelObject, const std::string& aWhat);
  // Table look-ups: the external-table cache first, then the server.
  void QueryExternalTable(const TOCDStringList& ValueList, const TOCDStringList& InferencesList,
                          TOCDStringList& aResult, const std::string& aColumn, const std::string& aTableName);
  void AskExternalTable(const TOCDStringList& ValueList, const TOCDStringList& InferencesList,
                        TOCDStringList& aResult, const std::string& aColumn, const std::string& aTableName);
  TOCDStringList SortByPropertyOrder(const TOCDStringList& InferencesList) const;
  // A value a table determined, with the bookkeeping of a set value.
  void SetFromTable(TOCDArticleProperty* aProperty, const std::string& aValue);
  void TableActionSeveralUnknown(const std::string& TableName, TOCDStringList ValueList,
                                 TOCDStringList InferencesList);

  TIdentiferVariantValueList FActualPropertiesAndValues;
  std::vector<const TOCDArticleProperty*> fActualFor;  // the properties its entries stand for
  TIdentiferVariantValueList FSetValueList;
  std::unique_ptr<TInterpreter_OCD> fInterpreter;
  TOCDArticle* fOCDArticle;
  std::string fParsingDomain, fParsingType;
  TOCD_RelObject* fParsingRelObject = nullptr;
  std::int32_t fDBVersion_qvo = 0;
  std::string fPreisebene;
  bool fIs5CFromArticleRunning = false;
};

// ---- property values ----------------------------------------------------------

class TOCDArticlePropertyValue {
 public:
  // A database value points at its definition; a dynamic one owns its own.
  TOCDArticlePropertyValue(TOCDArticleProperty* aAPCParent, TOCD_PropertyValue* aDefinition);
  TOCDArticlePropertyValue(TOCDArticleProperty* aAPCParent, std::unique_ptr<TOCD_PropertyValue> aOwnDefinition);
  ~TOCDArticlePropertyValue();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  // The input checked against the definition's bounds through the validity
  // runner; the operand is a literal made from the input, never the
  // input's text itself.
  bool IsValidValue(const TOCDValue& aInputValue, std::string& UnValidText);
  void LoadLayerMaterials(const pugi::xml_node& aOVaI);
  // The value's preview picture (owned by the texture cache) or none; the
  // material name last looked up goes out.
  const QImage* GetPreviewTexture(std::string& aMatNameForDebugging);
  const QImage* GetPreviewTexture() {
    std::string unused;
    return GetPreviewTexture(unused);
  }

  TOCDArticleProperty* Parent() const { return fAPCParent; }
  TOCD_PropertyValue* PropertyValue() const { return fPropertyValue; }
  TPropertyValueTyp PVTyp() const { return fPVTyp; }
  bool IsRange() const { return fPropertyValue && fPropertyValue->IsValueRange(); }
  bool APVVisible() const { return !Restricted && !RestrictedBy4C; }
  bool APVSet() const { return fAPVSet; }
  const TOCDValue& APVValue() const { return fAPVValue; }
  void Choose(const TOCDValue& aValue) {
    fAPVSet = true;
    fAPVValue = aValue;
  }
  void Unset() {
    fAPVSet = false;
    fAPVValue.Clear();
  }
  const std::vector<std::string>& LayerMaterialList() const { return fLayerMaterialList; }

  bool Restricted = false;
  bool RestrictedBy4C = false;

 private:
  TOCDArticleProperty* fAPCParent;
  bool fAPVSet = false;
  TOCDValue fAPVValue;
  TOCD_PropertyValue* fPropertyValue;
  std::unique_ptr<TOCD_PropertyValue> fOwnDefinition;
  std::vector<std::string> fLayerMaterialList;
  TPropertyValueTyp fPVTyp;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

// One entry of the editor's choice list; no value for "nicht ausgewählt".
struct TDisplayValueEntry {
  std::string Text;
  TOCDArticlePropertyValue* Value = nullptr;
};

class TOCDArticlePropertyValues {
 public:
  explicit TOCDArticlePropertyValues(TOCDArticleProperty* aAPCParent);
  ~TOCDArticlePropertyValues();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  int CountAll() const { return static_cast<int>(fList.size()); }
  TOCDArticlePropertyValue* GetAtIndex(int aIndex) const { return fList.at(static_cast<std::size_t>(aIndex)).get(); }

  // A value of kind pvDynamic with a definition of its own.
  void AddDynamicValue(const TOCDValue& aValue);
  void RemoveDynamicValues();
  TOCDArticlePropertyValue* FindValidValue(const TOCDValue& aInput);
  bool IsVOIDAllowed() const;
  int GetDisplayValueList(std::vector<TDisplayValueEntry>& aList, const TPropertyEditorOptions& aOption) const;
  void RestrictAndSelect(const std::vector<std::string>& aList);
  void PreselectFromArtBase(const std::vector<std::string>& aList);
  bool RestrictPropertyValues(const std::vector<std::string>& aValues);
  void RunPriceActions();
  bool IsSet() const;
  int VisibleCount() const;
  void ResetValueRestrictions();
  void ResetRestrictedBy4C();

 private:
  // Pre-condition of the value (true when it has none).
  bool PreConditionHolds(const TOCDArticlePropertyValue& aValue) const;
  TOCDArticleProperty* fAPCParent;
  std::vector<std::unique_ptr<TOCDArticlePropertyValue>> fList;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

// ---- properties -------------------------------------------------------------------

// A name-value line of a re-init or preset list.
struct TNameValueLine {
  std::string Name;
  std::string Value;
};
std::vector<TNameValueLine> SplitNameValueLines(const std::vector<std::string>& aLines);

class TOCDArticleProperty {
 public:
  TOCDArticleProperty(TOCDArticlePropertyClass* aParentAPC, TOCDArticle* aParentArticle, TOCD_Property* aProperty);
  ~TOCDArticleProperty();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  TOCDArticlePropertyClass* ParentAPC() const { return fParentAPC; }
  TOCDArticle* APArticle() const { return fAPArticle; }
  TOCD_Property* OCDProperty() const { return fProperty; }
  TOCDArticlePropertyValues& ArticlePropValues() { return fArticlePropValues; }
  const TOCDArticlePropertyValues& ArticlePropValues() const { return fArticlePropValues; }
  std::vector<std::string>& ArticleArtBase() { return fArticleArtBase; }
  const std::vector<std::string>& ArticleArtBase() const { return fArticleArtBase; }
  const std::string& Name() const { return fProperty->PRName(); }
  const std::string& Scope() const { return fProperty->PRScope(); }
  bool IsNumeric() const { return fProperty->IsNumericProperty(); }
  bool IsFreieWertEingabe() const { return FIsFreieWertEingabe; }
  bool Restricted() const { return fRestricted; }
  const TOCDValue& LastValidValue() const { return fLastValidValue; }
  const std::vector<std::string>& SetRelations3C() const { return F3CSetRelations; }

  bool IsVisible() const;
  bool IsEnabled() const;
  bool IsUserEditable() const;
  bool IsSet() const { return fArticlePropValues.IsSet(); }
  bool IsVOID() const;
  bool HasActiveRangeValue() const;
  TOCDValue CurrentValue() const;
  std::string CurrentDisplayValue() const;
  std::string CurrentDisplayValueWithOptions(const TPropertyEditorOptions& aOption) const;
  int GetDisplayValueList(std::vector<TDisplayValueEntry>& aValueList, const TPropertyEditorOptions& aOption) const;
  void SetValue(TValueSource aSource, const TOCDValue& NewValue);
  void SetValue(TValueSource aSource, TOCDArticlePropertyValue* aCurrentAPV, const TOCDValue& NewValue);
  bool CanSetValue(TValueSource aSource, const TOCDValue& NewValue);
  bool RestrictPropertyValues(const std::vector<std::string>& aValues) {
    return fArticlePropValues.RestrictPropertyValues(aValues);
  }
  std::string GetFullName(char aDelimiter) const;
  TOCDArticlePropertyValue* GetCurrentPropertyValue() const;
  const QImage* GetCurrentPropertyValueBitmap();
  const QImage* GetVOIDBitmap();
  // Prefix of the preview materials, fetched on first use.
  const std::string& PropertyMatPrefix();
  std::string ArtBaseAsText() const;
  void Add3CSetRealtion(const std::string& aRelationID);

  void ClearValue();
  bool EvaluateRestriction();
  void PreselectFromArtBase() { fArticlePropValues.PreselectFromArtBase(fArticleArtBase); }
  void RemoveDynamicValues() { fArticlePropValues.RemoveDynamicValues(); }
  std::string GetReInitEntry() const;
  void Restrict() {
    fRestricted = true;
    ClearValue();
  }
  // "Artikel X, Eigenschaft Y" for messages.
  std::string MessageName() const;
  // The number of a text or number value, read with "."; none otherwise.
  static std::optional<double> NumberOf(const TOCDValue& aValue);
  // Rounds halves away from zero.
  static double RoundToDecimals(double aValue, int aDigits);

  bool IndirectRestrictedBy4C = false;
  bool Visibility = true;
  bool Is2CObligatory = false;
  bool FSetBySetDefaultRelation = false;
  bool FSetBy5CFromArticle = false;
  TValueSource ValueSource = TValueSource::pvStandard;

 private:
  bool ChangesCurrentValue(const TOCDValue& NewValue) const;
  bool InArtBase(const std::string& aText) const;
  TOCDValue Rounded(const TOCDValue& aValue, bool aKeepFreeInput, TValueSource aSource) const;

  TOCDArticlePropertyClass* fParentAPC;
  TOCDArticle* fAPArticle;
  TOCD_Property* fProperty;
  bool FIsFreieWertEingabe;
  TOCDArticlePropertyValues fArticlePropValues;
  std::vector<std::string> fArticleArtBase;
  bool fRestricted = false;
  TOCDValue fLastValidValue;
  std::vector<std::string> F3CSetRelations;  // sorted, no duplicates
  std::optional<std::string> fPropertyMatPrefix;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

class TOCDArticlePropertyClass {
 public:
  TOCDArticlePropertyClass(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle);
  ~TOCDArticlePropertyClass();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  void ReadFromXML(const pugi::xml_node& aProClI);
  // Loads the definition and makes the properties (anew on a repeated load).
  void Init();
  void Unload() {
    fArticlePropertyList.clear();
    fPropertyClass = nullptr;
    fRelOb = nullptr;
  }
  int APCPosition() const { return fAPCPosition; }
  const std::string& APCName() const { return fAPCName; }
  const std::string& APCHash() const { return fAPCHash; }
  std::int32_t APCRelObID() const { return fAPCRelObID; }
  TOCD_PropertyClass* PropertyClass() const { return fPropertyClass; }
  TOCD_RelObjectClass* RelOb() const { return fRelOb; }
  bool Restricted() const { return fRestricted; }
  int PropertyCount() const { return static_cast<int>(fArticlePropertyList.size()); }
  TOCDArticleProperty* ArticlePropertyAtIndex(int aIndex) const {
    return fArticlePropertyList.at(static_cast<std::size_t>(aIndex)).get();
  }
  TOCDArticleProperty* ArticlePropertyAtName(const std::string& aName) const;
  bool IsVisible() const;

  bool ApplyPreInit(const std::vector<TNameValueLine>* aList);
  void ApplyReInit(const std::vector<TNameValueLine>& aList);
  void RestrictAll();
  void Reset2CObligatory();
  void RunAll2CRelations();
  void AddAll3CRelations(std::vector<TOCD_RelObjectClass*>& Liste) const;

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  TOCDArticle* fArticle;
  int fAPCPosition = 0;
  std::string fAPCName;
  std::int32_t fAPCRelObID = 0;
  std::string fAPCHash;
  TOCD_PropertyClass* fPropertyClass = nullptr;
  TOCD_RelObjectClass* fRelOb = nullptr;
  std::vector<std::unique_ptr<TOCDArticleProperty>> fArticlePropertyList;
  bool fRestricted = false;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

class TOCDArticleProperties {
 public:
  TOCDArticleProperties(TOCD_CacheManager* aOCD_CacheManager, TOCDArticle* aArticle)
      : fOCD_CacheManager(aOCD_CacheManager), fArticle(aArticle) {}

  void Init();
  int PropertyCountAll() const;
  int PropertyClassCount() const { return static_cast<int>(fArticlePropertyClasses.size()); }
  TOCDArticlePropertyClass* PropertyClassAtIndex(int aIndex) const {
    return fArticlePropertyClasses.at(static_cast<std::size_t>(aIndex)).get();
  }
  TOCDArticleProperty* ArticlePropertyAtIndex(int aIndex) const;
  int PropertyIndexAtName(const std::string& aName) const;
  int PropertyIndexAtNameLikeODB(const std::string& aName) const;
  TOCDArticlePropertyClass* PropertyClassIndexAtClassName(const std::string& aName) const;
  TOCDArticleProperty* PropertyAtFullName(const std::string& aFullName, char aSeparator) const;
  // The property by the name the relations use; none when missing.
  TOCDArticleProperty* PropertyByName(const std::string& aName) const;

  void AddPropertyClass(const pugi::xml_node& aProClI);
  void Clear() {
    fArticlePropertyClasses.clear();
    fByName.clear();
    fAll.clear();
    fGeneration = NextGeneration();
  }
  // Drops what Init made; the classes of the basics stay.
  void Unload() {
    for (auto& c : fArticlePropertyClasses) c->Unload();
    fByName.clear();
    fAll.clear();
    fGeneration = NextGeneration();
  }
  // Changes whenever the properties by name may have changed (and differs
  // from that of every other article), so that a property found once can
  // be kept until then.
  std::uint64_t Generation() const { return fGeneration; }
  void LoadArtBase(const std::string& aArtBaseXML);
  void LoadArticleLayers(const std::string& aLayerXML);
  bool ApplyPreInit(const std::vector<TNameValueLine>* aList);
  void ApplyReInit(const std::vector<TNameValueLine>& aList);
  void PreselectAll();
  bool IsObligationMet(bool aInclude2CObligatory) const;
  bool HaveAllVisiblePropertiesText() const;
  void ResetRestrictedBy4C();
  void ResetValueRestrictions();
  void Reset2CObligatory();
  void RunAll2CRelations();
  void RunPriceActions();
  void GetVariantText(std::vector<std::string>& aText) const;
  void CollectRelationObjects(std::vector<TOCD_RelObjectClass*>& Liste) const;
  std::string GetReInitText() const;
  std::string GetEditablePropertiesText() const;

 private:
  TOCD_CacheManager* fOCD_CacheManager;
  TOCDArticle* fArticle;
  std::vector<std::unique_ptr<TOCDArticlePropertyClass>> fArticlePropertyClasses;
  // upper-cased name -> running index of the first property of that name
  std::unordered_map<std::string, int> fByName;
  std::vector<TOCDArticleProperty*> fAll;
  static std::uint64_t NextGeneration();
  std::uint64_t fGeneration = NextGeneration();
};

// ---- the article ------------------------------------------------------------------

// What the control's tree and the host see of any article.
class TCustomArticle {
 public:
  virtual ~TCustomArticle() = default;
  virtual std::string Get_ArticleTyp() { return {}; }
  virtual std::string Get_ArticleBasicNumber() { return {}; }
  virtual std::string Get_ArticleGraphicNumber() { return {}; }
  virtual std::string Get_ArticleShortText() { return {}; }
  virtual std::string Get_ArticleManufactur() { return {}; }
  virtual std::string Get_ArticleManufacturLong() { return {}; }
  virtual std::string Get_ArticleConcernID() { return {}; }
  virtual std::string Get_ArticleSerie() { return {}; }
  virtual std::string Get_ArticleSerieLong() { return {}; }
  virtual std::string Get_ArticleSerieIdentity() { return {}; }
  virtual int ArticleCount() { return 1; }
  virtual void InitCommercial() = 0;
  virtual bool IsCommercialValid(bool aInclude2CObligatory) = 0;
  virtual bool IsVisiblePropertiesWithValue() = 0;
  virtual void ReInitCommercial(const std::string& AReInit) = 0;
  virtual void ReInitCommercialCopyProfile(const std::string& AReInit) = 0;
  virtual std::string Get_BasicText() = 0;
  virtual std::string Get_VariantsText() = 0;
  virtual std::string Get_ArticleVersion() = 0;
  virtual std::string Get_ArticleCurrentReInit() = 0;
  virtual std::string GetEditablePropertiesForPlausiPruefung() = 0;
  virtual void Assign(const TCustomArticle& ASource) = 0;
  virtual std::string Get_ArticleCurrentProperies() = 0;
  virtual std::string Get_ArticleCurrentVariantsForProperty(const std::string& AProperty_ID) = 0;
  virtual std::string Get_ArticleCurrentPropertyVariant(const std::string& AProperty_ID) = 0;
  virtual bool Set_ArticleCurrentPropertyVariant(const std::string& AProperty_ID, const std::string& AVariant_ID) = 0;
  virtual int InitGraphic() = 0;
  virtual std::string Get_MAPPath() = 0;
  virtual std::string Get_MLIFilename() = 0;
  virtual std::string Get_GraphicLayer() = 0;

  TNotifyEvent2 OnArticleGraphicChange;
};

class TOCDArticleGraphicODB;

class TOCDArticle final : public TCustomArticle {
 public:
  TOCDArticle(TOCD_CacheManager* aOCD_CacheManager, const TOCDCatalogXCFRec& aOCDCatalogXCF,
              const std::string& aCatalogPath, const std::string& aCatalogSerieID);
  ~TOCDArticle() override;
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }
  TOCDArticle(const TOCDArticle&) = delete;
  TOCDArticle& operator=(const TOCDArticle&) = delete;

  // Loading. A connection that is down is reported (EOCDArticleError) and
  // leaves the load status as it was, so a later call loads again.
  bool LoadBasics();
  bool LoadBasicsFromXML(const std::string& aXML);
  bool LoadCommercial();

  bool InitConfiguration(const std::vector<std::string>* aReInitList);
  void RunRelations();
  // Setting false also invalidates the price and the article code.
  void SetArticleInitStatus(bool aValue);
  bool ArticleInitStatus() const { return fArticleInitStatus; }
  TOCDArticleLoadStatus LoadStatus() const { return fArticleLoadStatus; }

  // TCustomArticle
  void InitCommercial() override { InitConfiguration(nullptr); }
  bool IsCommercialValid(bool aInclude2CObligatory) override;
  bool IsVisiblePropertiesWithValue() override;
  void ReInitCommercial(const std::string& AReInit) override;
  void ReInitCommercialCopyProfile(const std::string& AReInit) override;
  std::string Get_ArticleTyp() override { return "OCD21"; }
  std::string Get_ArticleBasicNumber() override { return fBasicCatalogXCF.XCFArticleID; }
  std::string Get_ArticleGraphicNumber() override { return fBasicCatalogXCF.XCFArticleID; }
  std::string Get_ArticleShortText() override;
  std::string Get_ArticleManufactur() override;
  std::string Get_ArticleManufacturLong() override;
  std::string Get_ArticleConcernID() override;
  std::string Get_ArticleSerie() override;
  std::string Get_ArticleSerieLong() override;
  std::string Get_ArticleSerieIdentity() override;
  std::string Get_ArticleProgram_ID();
  std::string Get_BasicText() override;
  std::string Get_VariantsText() override;
  std::string Get_ArticleVersion() override;
  std::string Get_ArticleCurrentReInit() override;
  std::string GetEditablePropertiesForPlausiPruefung() override;
  void Assign(const TCustomArticle&) override { throw EOCDArticleError("not implemented"); }
  // an OCD article answers these through its properties instead
  std::string Get_ArticleCurrentProperies() override { return {}; }
  std::string Get_ArticleCurrentVariantsForProperty(const std::string&) override { return {}; }
  std::string Get_ArticleCurrentPropertyVariant(const std::string&) override { return {}; }
  bool Set_ArticleCurrentPropertyVariant(const std::string&, const std::string&) override { return false; }
  int InitGraphic() override { return 0; }
  std::string Get_MAPPath() override { return {}; }
  std::string Get_MLIFilename() override { return {}; }
  std::string Get_GraphicLayer() override { return {}; }
  // Graphics for the host: the texts go to the server and come back
  // completed; skipped without a link.
  void GetLayer(std::string& LayerXML);
  void GetBitmap(std::string& BitmapXML);
  // The evaluated ODB documents of the current configuration (empty
  // without a link or without documents).
  void GetODBList(std::string& aODB2D, std::string& aODB3D);
  TOCDArticleGraphicODB& GraphicODB();
  void SetLoadStatus(TOCDArticleLoadStatus aStatus) { fArticleLoadStatus = aStatus; }

  TOCD_CacheManager* CacheManager() const { return fOCD_CacheManager; }
  const TOCDCatalogXCFRec& BasicCatalogXCF() const { return fBasicCatalogXCF; }
  const TOCDArticleRec& BasicArticle() const { return fBasicArticle; }
  const std::vector<std::string>& StaticLongText() const { return fStaticLongText; }
  const std::vector<std::string>& VariantLongText() const { return fVariantLongText; }
  std::vector<std::string>& ParserErrors() { return fParserErrors; }
  TOCD_RelObjectClass* ARRelOb() const { return fARRelOb; }
  TOCDArticleParser& ARParser() { return *fARParser; }
  TOCDArticleParser& IsValidValueParser() { return *fIsValidValueParser; }
  TOCDArticleProperties& ArticleProperties() { return *fArticleProperties; }
  const TOCDArticleVarCond& VarConds() const { return fARVarCond; }
  TOCDArticleVarCond& VarConds() { return fARVarCond; }
  TOCDArticlePrices& ARPrices() { return *fARPrices; }
  TOCDArticleScheme& ARScheme() { return *fARScheme; }
  // The price actions of classes, properties, chosen values and the
  // article, on variant conditions made anew.
  void RunPriceRelations();
  // What the host reads, each after the configuration is initialised.
  std::string Get_EndArticleNumber();
  double Get_SalesPrice();
  std::string Get_SalesPriceCurrency();
  std::string Get_SalesPriceType();
  std::string Get_SalesPriceText();
  const std::string& CatalogPath() const { return fCatalogPath; }
  const std::string& DebugPropertyCatalogSerieID() const { return fDebugPropertyCatalogSerieID; }
  std::vector<std::string>& UserMessages() { return fUserMessages; }
  // Who a relation object belongs to, for messages.
  std::string RelationOwner(const TOCD_RelObject* aRelObject) const;
  // The error lines of the last initialisation, each with a line break.
  std::string GetErrorLog() const;

  TOCDArticleProperty* fAPRparsing = nullptr;
  int fErrorCountParser = 0;

 private:
  // A server call of the loading steps: none without a connection object;
  // a connection that is down raises.
  std::optional<rpc::TRpcAnswer> Call(std::int32_t aDispId, std::vector<rpc::TRpcValue> aArgs);
  void RequireConnection() const;
  bool BasicsLoad();  // LoadBasics for the getters: false instead of a failure
  void ApplyVariantCode(const std::string& aVariantID, std::vector<std::string>& aPresets);
  void RunPass(int& aExecuted);
  void Reset3CSetProperties();
  void ResetRestrictableProperties();

  TOCD_CacheManager* fOCD_CacheManager;
  std::string fDebugPropertyCatalogSerieID;
  TOCDCatalogXCFRec fBasicCatalogXCF;
  std::string fCatalogPath;
  TOCDArticleRec fBasicArticle;
  std::vector<std::string> fStaticLongText;
  std::vector<std::string> fVariantLongText;
  std::vector<std::string> fParserErrors;
  std::vector<std::string> fUserMessages;
  TOCD_RelObjectClass* fARRelOb = nullptr;
  TOCDArticleVarCond fARVarCond;
  std::unique_ptr<TOCDArticlePrices> fARPrices;
  std::unique_ptr<TOCDArticleScheme> fARScheme;
  std::unique_ptr<TOCDArticleParser> fARParser;
  std::unique_ptr<TOCDArticleParser> fIsValidValueParser;
  TOCDArticleLoadStatus fArticleLoadStatus = TOCDArticleLoadStatus::lsoNone;
  bool fArticleInitStatus = false;
  bool fFirstInitDone = false;
  std::unique_ptr<TOCDArticleProperties> fArticleProperties;
  std::unique_ptr<TOCDArticleGraphicODB> fGraphicODB;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

}  // namespace kelmoria::configurator
