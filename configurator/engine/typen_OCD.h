#pragma once
// Plain records and enumerations shared by the configurator engine and the
// configurator control.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria::configurator {

// How far an article is loaded; lsoCompled is never set.
enum class TOCDArticleLoadStatus : std::uint8_t { lsoNone, lsoBasic, lsoCommercial, lsoGraphic, lsoCompled };

// Data type of a property definition.
enum class TOCDPropertyDataTyp : std::uint8_t { dtNone, dtChar, dtNum, dtLength };

// Kind of a property value.
enum class TPropertyValueTyp : std::uint8_t { pvFromDatabase, pvDynamic };

// Who set a property value.
enum class TValueSource : std::uint8_t { pvStandard, pvUser, pvConstraint, pvPreInitOrReInit };

// Options of the property editor.
enum class TPropertyEditorOption : std::uint8_t {
  peDebug,
  peVisiblePropertyClass,
  peShowPropertyCheckBox,
  peShowDisabledProperties,
  peShowPropertyValueText,
  peShowPropertyValueCode
};
using TPropertyEditorOptions = std::set<TPropertyEditorOption>;

// Version of the relation language.
enum class TLanguageVersion : std::uint8_t { lvOCD10, lvOCD20, lvOCD21, lvOCD30, lvSAP31, lvSAP46 };

// Records

// One manufacturer, from the elements of the manufacturer answer.
struct TOCDManufacturerRec {
  std::string ManufacturerID;     // ManfID
  std::string ManufacturerShort;  // ManfShort
  TDateTime CONVERT_DATE;         // CoD
  std::string CONCERN_NAME;       // CNa
  std::string MANUFACTURER_NAME;  // MNa
  std::string DISTRIBUTOR_NAME;   // DNa
  std::string NAME;               // Nam
  std::string STREET;             // Str
  std::string POSTBOX;            // PBo
  std::string CITY;               // Cit
  std::string ZIP;                // Zip
  std::string STATE;              // Sta
  std::string COUNTRY;            // Cou
  std::string TEL;                // Tel
  std::string FAX;                // Fax
  std::string EMAIL;              // eMa
  std::string WWW0;               // ww0
  std::string WWW1;               // ww1
};
using TOCDManufacturerPointer = TOCDManufacturerRec*;

// One item of a catalogue level: a folder ("F") or an article ("A").
struct TOCDCatalogXCFRec {
  std::int32_t StructureID = 0;
  std::string Item_Typ;
  std::int32_t XCFArticleCounter = 0;
  std::string XCFArticleID;
  std::string Textline;
  std::string ManufacturerID;  // not in the line; set by the tree node
  std::string SerieID;
  TDateTime SerieDateFrom;
  TDateTime SerieDateTo;
  std::string XCFVariant_ID;
  std::string RefSerie;
};

struct TOCDSerieRec {
  std::int32_t Series_Counter = 0;
  std::string SerieID;
  std::string Distribution_Region;
  std::int32_t SVersion = 0;
  std::string Release_Version;
  TDateTime Release_Date;
  std::string CatalogFormat;
  std::string DataType;
  std::string Category;
  std::string Languages;
  std::string Textline;
  std::string Program_ID;
};

// Data version of a series.
struct TOCDVersionRec {
  std::string FormatVersion;
  double FormatVersionFloat = 0.0;
  std::string RelCoding;
  std::string DataVersion;
  TDateTime DateFrom;
  TDateTime DateTo;
  std::string Region;
  std::int32_t DBVersion_qvo = 0;
  bool PlaceHolderOn = false;
};

// Article basics.
struct TOCDArticleRec {
  std::string ArticleTyp;
  std::string LongTextID;
  std::int32_t RelObjID = 0;
  double FastSupply = 0.0;
  std::string OrderUnit;
  std::string SchemeID;
  std::string ShortText;
};

struct TOCDMultiLangLongTextRec {
  std::string Language;
  std::string LongText;
};
using TOCDMultiLangLongTextArr = std::vector<TOCDMultiLangLongTextRec>;

// A variant condition of the price evaluation.
struct TVarCond {
  std::string Preisebene;
  std::string RelObjID;
  std::string VCName;
  double VCPricingFactor = 0.0;
};
using TVarCondArr = std::vector<TVarCond>;

// Handlers; the bound object travels inside the callable.
using TNotifyEvent2 = std::function<void(void* Sender, void* Sender2)>;
using TNotifyEvent3 = std::function<void(void* Sender, bool Logic)>;
using TNotifyEvent4 = std::function<void(std::int32_t aParam1, std::int32_t aParam2, const std::string& aParam3)>;

}  // namespace kelmoria::configurator
