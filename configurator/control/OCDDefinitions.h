#pragma once
// The catalogue definitions that articles of one manufacturer share:
// property classes with their properties and values, relation-object
// classes with their relation objects, and multi-language texts. Built on
// first request from the server's answers and kept for the manufacturer.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "PropEditorsOCD.h"
#include "DelphiTypes.h"
#include "OCDValue.h"
#include "typen_OCD.h"

namespace kelmoria::configurator {

class TComConnection;

class TOCD_MultiLangLongText {
 public:
  void LoadFromXLM(const pugi::xml_node& aXMLNode);
  std::string GetTextline(const std::string& aLanguage, int LineNumber = 0) const;
  bool GetText(const std::string& aLanguage, int LineNumber, std::vector<std::string>& aText) const;
  void AddTextLines(bool WithoutFirstLine, const std::string& aLanguage, std::vector<std::string>& aStringList) const;
  std::string GetDebugText() const;
  const TOCDMultiLangLongTextArr& LanguageTexts() const { return fLanguageTexts; }

 private:
  TOCDMultiLangLongTextArr fLanguageTexts;
};

// Identifier (upper-cased) -> value or restriction list, in insertion order.
struct TIdentiferVariantValue {
  std::string Identifer;
  TOCDValue Value;
  std::vector<std::string> ValueRestrictions;
  bool IsRestriction = false;  // a restriction list, not a value
};

class TIdentiferVariantValueList {
 public:
  void AddOrReplaceIdentifer(const std::string& aIdentifer, const TOCDValue& aValue);
  // An existing entry keeps those of its restrictions that are in aValues.
  void AddOrReplaceIdentifer(const std::string& aIdentifer, const std::vector<std::string>& aValues);
  TIdentiferVariantValue* GetByIdentifer(const std::string& aIdentifer);
  const TIdentiferVariantValue* GetByIdentifer(const std::string& aIdentifer) const;
  void Clear() {
    fItems.clear();
    fIndex.clear();
  }
  const std::vector<TIdentiferVariantValue>& Items() const { return fItems; }
  void SetValueAt(std::size_t aIndex, const TOCDValue& aValue) { fItems[aIndex].Value = aValue; }

 private:
  TIdentiferVariantValue* Find(const std::string& aUpperIdentifer);
  std::vector<TIdentiferVariantValue> fItems;
  std::unordered_map<std::string, std::size_t> fIndex;  // upper-cased identifier -> first entry
};

// What the last run of a relation object read and wrote, so that it is
// not run again while its inputs stay as they were.
class TOCD_RelState {
 public:
  void AddOrRefreshInputValue(const std::string& aPropertyName, const TOCDValue& aValue);
  void AddOrRefreshOutputValue(const std::string& aPropertyName, const TOCDValue& aValue);
  void AddOrRefreshOutputValue(const std::string& aPropertyName, const std::vector<std::string>& aValues);
  void PrepareExecution() { FOutputValues.Clear(); }
  void SetExecuted() { FExecuted = true; }
  void ClearInputOutputValuesAndResetExecuted();
  bool IsValid(const TIdentiferVariantValueList& aActualPropertiesAndValues) const;
  const TIdentiferVariantValueList& OutputValues() const { return FOutputValues; }
  bool Executed() const { return FExecuted; }

 private:
  bool FExecuted = false;
  TIdentiferVariantValueList FInputValues;
  TIdentiferVariantValueList FOutputValues;
};

class TOCD_RelObject : public TOCD_RelState {
 public:
  TOCD_RelObject();
  ~TOCD_RelObject();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }
  bool LoadFromXML(const pugi::xml_node& aXMLNode);
  const std::string& Name() const { return fName; }
  const std::string& Typ() const { return fTyp; }
  const std::string& Domain() const { return fDomain; }
  const std::vector<std::string>& Code() const { return fCode; }
  // The code lines joined by line breaks: the source the interpreter runs.
  const std::string& Source() const { return fSource; }
  // Run state of the relation passes: cleared by the pool on request.
  void ClearValidation() { ClearInputOutputValuesAndResetExecuted(); }

 private:
  std::string fName, fTyp, fDomain;
  std::vector<std::string> fCode;
  std::string fSource;  // joined once: the relation passes run it again and again
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

class TOCD_RelObjectClass {
 public:
  TOCD_RelObjectClass();
  ~TOCD_RelObjectClass();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }
  bool LoadFromXML(const pugi::xml_node& aXMLNode);
  bool Exists(const std::string& aRelationID) const;
  TOCD_RelObject* GetRelObjectByIndex(int i) const { return fRelObject.at(static_cast<std::size_t>(i)).get(); }
  int RelObjectCount() const { return static_cast<int>(fRelObject.size()); }
  void ClearRelObjectsValidation();
  const std::vector<std::string>& AllCodes() const { return fAllCodes; }

 private:
  std::vector<std::unique_ptr<TOCD_RelObject>> fRelObject;
  std::vector<std::string> fAllCodes;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

class TOCD_RelObjectPool {
 public:
  explicit TOCD_RelObjectPool(TComConnection* aComCon) : fComCon(aComCon) {}
  // None for id 0, an empty answer or no connection (nothing kept then).
  TOCD_RelObjectClass* GetRelObjectClass(const std::string& aManufacturerID, const std::string& aSerieID,
                                         std::int32_t aRelO_ID);
  // The class of a "ReOb" element, registered under series id + "RoId".
  TOCD_RelObjectClass* LoadFromXML(const std::string& aSerieID, const pugi::xml_node& aXMLNode);
  void ClearRelObjectsValidation();
  std::size_t Count() const { return fRelO_IDs.size(); }

 private:
  TOCD_RelObjectClass* Find(const std::string& key) const;
  TComConnection* fComCon;
  // keys upper-cased: they compare without regard to case
  std::unordered_map<std::string, TOCD_RelObjectClass*> fRelO_IDs;
  std::vector<std::unique_ptr<TOCD_RelObjectClass>> fOwned;
};

class TOCD_PropertyValue {
 public:
  bool LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool, const pugi::xml_node& aXMLNode);
  bool IsValueRange() const { return fPVOPFrom != "EQ" && fPVOPTo != "EQ"; }
  std::string GetEqualValue() const;
  std::string GetInitialValue() const;
  std::string GetTextValue() const { return fPVTexts.GetTextline("DE", 0); }
  std::string GetInitialDisplayValue() const;
  std::string GetArtBaseValue(bool IsNumericProperty) const;
  // The code (initial value) and/or the display text, as the editor shows
  // them; empty with neither option.
  std::string GetInitialDisplayValueWithOptions(const TPropertyEditorOptions& aOption) const;
  // A single value entered by hand.
  void SetManualPropertyValue(const std::string& Value);
  void SetManualPropertyValue(double Value);

  const TOCD_MultiLangLongText& PVTexts() const { return fPVTexts; }
  TOCD_RelObjectClass* PVRelOb() const { return fPVRelOb; }
  std::int32_t PVPosition() const { return fPVPosition; }
  bool IsDefault() const { return fPVIsDefault; }
  bool PVSupressTxt() const { return fPVSupressTxt; }
  const std::string& PVOPFrom() const { return fPVOPFrom; }
  const std::string& PVValueFrom() const { return fPVValueFrom; }
  const std::string& PVOPTo() const { return fPVOPTo; }
  const std::string& PVValueTo() const { return fPVValueTo; }
  TDateTime PVDateFrom() const { return fPVDateFrom; }
  TDateTime PVDateTo() const { return fPVDateTo; }

 private:
  TOCD_MultiLangLongText fPVTexts;
  TOCD_RelObjectClass* fPVRelOb = nullptr;
  std::int32_t fPVPosition = 0;
  bool fPVIsDefault = false;
  bool fPVSupressTxt = false;
  std::string fPVOPFrom, fPVValueFrom, fPVOPTo, fPVValueTo;
  TDateTime fPVDateFrom{0.0};
  TDateTime fPVDateTo{2958465.9999999884};
};

class TOCD_Property {
 public:
  bool LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool, const pugi::xml_node& aXMLNode);
  TOCDPropertyDataTyp GetDataTyp() const;
  bool IsNumericProperty() const { return fPRTyp == "N" || fPRTyp == "L"; }
  std::string GetFirstTextLine() const;
  int GetPropertyValueCount() const { return static_cast<int>(fPRPropertyValueList.size()); }
  TOCD_PropertyValue* GetPropertyValueAtIndex(int i) const {
    return fPRPropertyValueList.at(static_cast<std::size_t>(i)).get();
  }
  bool ExistEqualPropertyValue(const std::string& Value) const;

  const TOCD_MultiLangLongText& PRTexts() const { return fPRTexts; }
  TOCD_RelObjectClass* PRRelOb() const { return fPRRelOb; }
  const std::string& PRName() const { return fPRName; }
  std::int32_t PRPosition() const { return fPRPosition; }
  const std::string& PRTyp() const { return fPRTyp; }
  std::int32_t PRDigits() const { return fPRDigits; }
  std::int32_t PRDecDigits() const { return fPRDecDigits; }
  bool PRObligatory() const { return fPRObligatory; }
  bool PRAddValues() const { return fPRAddValues; }
  bool PRRestrictable() const { return fPRRestrictable; }
  const std::string& PRScope() const { return fPRScope; }
  std::int32_t PRTxtControl() const { return fPRTxtControl; }

 private:
  TOCD_MultiLangLongText fPRTexts;
  TOCD_RelObjectClass* fPRRelOb = nullptr;
  std::string fPRName;
  std::int32_t fPRPosition = 0;
  std::string fPRTyp;
  std::int32_t fPRDigits = 0, fPRDecDigits = 0;
  bool fPRObligatory = false, fPRAddValues = false, fPRRestrictable = false;
  std::string fPRScope;
  std::int32_t fPRTxtControl = 0;
  std::vector<std::unique_ptr<TOCD_PropertyValue>> fPRPropertyValueList;
};

class TOCD_PropertyClass {
 public:
  bool LoadFromXML(const std::string& aSerieID, TOCD_RelObjectPool& aRelObPool, const pugi::xml_node& XMLNode);
  TOCD_Property* GetPropertyByName(const std::string& aPRName) const;
  TOCD_Property* GetPropertyByIndex(int i) const { return fPRList.at(static_cast<std::size_t>(i)).get(); }
  int PropertyCount() const { return static_cast<int>(fPRList.size()); }
  const std::string& PCName() const { return fPCName; }
  std::int32_t PCPos() const { return fPCPos; }
  const TOCD_MultiLangLongText& PCTexts() const { return fPCTexts; }
  TOCD_RelObjectClass* PCRelOb() const { return fPCRelOb; }
  const std::string& PCP_ID() const { return fPCP_ID; }
  std::string fPCP_ID;

 private:
  std::string fPCName;
  std::int32_t fPCPos = 0;
  std::vector<std::unique_ptr<TOCD_Property>> fPRList;
  TOCD_MultiLangLongText fPCTexts;
  TOCD_RelObjectClass* fPCRelOb = nullptr;
};

class TOCD_PropertyClassPool {
 public:
  TOCD_PropertyClassPool(TOCD_RelObjectPool* aRelObPool, TComConnection* aComCon)
      : fPCP_RelObPool(aRelObPool), fComCon(aComCon) {}
  // None for no connection, an empty answer or a document of the wrong
  // structure (nothing kept then).
  TOCD_PropertyClass* GetPropertyClass(const std::string& aManufacturerID, const std::string& aSerieID,
                                       const std::string& aPCID);
  std::size_t Count() const { return fPCP_IDs.size(); }

 private:
  TOCD_RelObjectPool* fPCP_RelObPool;
  TComConnection* fComCon;
  std::unordered_map<std::string, std::unique_ptr<TOCD_PropertyClass>> fPCP_IDs;  // upper-cased ids
};

// A decimal integer of an element; EConvertError naming the element.
std::int32_t ElementInteger(const pugi::xml_node& node);
// An answer document; the method's German error when it is no XML.
void ParseAnswer(pugi::xml_document& doc, const std::string& text, const char* method);

}  // namespace kelmoria::configurator
