/*
 * Declares the contract between the catalogue library and its callers: result codes, dispatch ids
 * and the abstract IWeb_OCD. A caller gets a module from CreateWeb_OCD, makes its calls one after
 * another and gives the module back with Release. The catalogue methods report through a
 * TOcdResult and deliver their data through reference arguments, as text or as bytes. The same
 * methods can be reached by number: the generic call builds its table from the ids in dispid and
 * the parameter types here, so changing a signature changes the remote call as well.
 */
#pragma once
// The interface of the catalogue data server and the one entry point of
// libKatalia.so. Plain C++ virtual calls with standard types, so the
// caller and the library only need the same compiler and library.
//
// Every method clears its out arguments first, answers empty with success
// when nothing is found and never lets an exception pass: a failure comes
// back as a result with a failure code and the message. Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmoria::katalia {

using HRESULT = std::int32_t;
// The codes follow the COM convention: zero is success, and a set top bit means failure, which
// makes the failure codes negative.
inline constexpr HRESULT S_OK = 0;
// The value is too large for a signed 32-bit integer, hence the unsigned literal and the cast:
// 0x80004005 becomes -2147467259.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

// A variant holding a byte array, or nothing (Empty): a null or empty
// column gives Empty, never an empty array.
using TOleBytes = std::optional<std::vector<std::uint8_t>>;

// The answer of a catalogue method. One made without arguments is a success with no message, so a
// method that got through can return it as it is.
struct TOcdResult {
  HRESULT Code = S_OK;
  std::string Message;  // the error description when Code is not S_OK
  // Compares with S_OK exactly, so even a positive code, which COM would take as a kind of
  // success, counts as failed here.
  bool Ok() const { return Code == S_OK; }
  // True means success, the reverse of testing a bare HRESULT, where S_OK is 0 and so false. Being
  // explicit, it works in a condition but does not let a result turn into an integer unnoticed.
  explicit operator bool() const { return Ok(); }
  // The code defaults to E_FAIL, so a message alone is enough. With S_OK as the code the result
  // would count as a success in spite of its message.
  static TOcdResult Failed(std::string message, HRESULT code = E_FAIL) { return {code, std::move(message)}; }
};

// Text table read by ocdGetText.
enum ocdTextTables : std::int32_t {
  // ocdGetText takes the table as a plain 32-bit integer. The enum is unscoped, so its values
  // convert without a cast, and since the number itself is what gets passed, existing entries must
  // keep theirs.
  ArtShortText = 0,
  ArtLongText = 1,
  PropClassText = 2,
  PropertyText = 3,
  PropValueText = 4,
  PriceText = 5,
};

// Dispatch ids of the methods.
namespace dispid {
// Callers send these numbers, so an id must stay with its method. Each constant is spelled exactly
// like its method in IWeb_OCD, because KATALIA_METHOD forms both from one name. The numbers have
// gaps, for example 308 and 320, so an id cannot serve as an index into the table.
inline constexpr std::int32_t ocdGetManufacturer = 101;
inline constexpr std::int32_t ocdGetXCFCatalog = 301;
inline constexpr std::int32_t ocdXCFResource = 302;
inline constexpr std::int32_t ocdGetManufacturerLogo = 303;
inline constexpr std::int32_t ocdGetArticleBasics = 304;
inline constexpr std::int32_t ocdGetArticleRelationObj = 305;
inline constexpr std::int32_t ocdGetArticleProperties = 306;
inline constexpr std::int32_t ocdGetSerie = 307;
inline constexpr std::int32_t ocdGetArticleArtBase = 309;
inline constexpr std::int32_t ocdGetExternalTable = 310;
inline constexpr std::int32_t odbGetArticle2TypeMap = 311;
inline constexpr std::int32_t odbGet3D = 312;
inline constexpr std::int32_t odbGet2D = 313;
inline constexpr std::int32_t odbFuncs = 314;
inline constexpr std::int32_t odbGraphics = 315;
inline constexpr std::int32_t ocdGetArticleScheme = 316;
inline constexpr std::int32_t odbBitmaps = 317;
inline constexpr std::int32_t odbLayers = 318;
inline constexpr std::int32_t odbPreviewTexture = 319;
inline constexpr std::int32_t ocdGetArticleSearch = 321;
inline constexpr std::int32_t odbProgInfo = 322;
inline constexpr std::int32_t odbGetArticleLayers = 323;
inline constexpr std::int32_t pprPriceProfile = 324;
inline constexpr std::int32_t odbGraphicVersion = 325;
inline constexpr std::int32_t tarvikGetEcho = 326;
inline constexpr std::int32_t ocdGetArticlePricesDB14 = 327;
inline constexpr std::int32_t ocdGetManufacturerDB15 = 328;
inline constexpr std::int32_t ocdGetXCFCatalog2 = 329;
inline constexpr std::int32_t ocdXCFResource2 = 330;
inline constexpr std::int32_t ocdGetRounding = 331;
inline constexpr std::int32_t ocdGetUserMessage = 332;
inline constexpr std::int32_t ocdGetText = 333;
inline constexpr std::int32_t ocdGetManufacturerDB15_V2 = 334;
inline constexpr std::int32_t ocdGetManufacturerDates = 335;
inline constexpr std::int32_t ocdXCFResources = 336;
inline constexpr std::int32_t odbGetMaterials = 337;
inline constexpr std::int32_t odbGetBitmaps = 338;
inline constexpr std::int32_t odbGet2D_V2 = 339;
inline constexpr std::int32_t odbGet3D_V2 = 340;
inline constexpr std::int32_t odbFuncs_V2 = 341;
inline constexpr std::int32_t odbGraphics_V2 = 342;
inline constexpr std::int32_t odbPreviewTexture_V2 = 343;
inline constexpr std::int32_t mtGetData = 344;
inline constexpr std::int32_t Get_DBPath = 345;
inline constexpr std::int32_t ocdGetSerie_V2 = 346;
}  // namespace dispid

using TText = const std::string&;  // in text
using TOut = std::string&;          // out text (cleared) or in/out document

// One module instance: its own database connections and caches. Calls of
// one instance must come one after another; several instances may run in
// parallel on different threads.
class IWeb_OCD {
 public:
  // Caller and library share the order of these virtual methods, as it decides their places in the
  // virtual table. Inserting, moving or removing one means building both sides again; otherwise a
  // call lands in a different method.
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  // The parameter types steer the generic call: TText is read as an in text, std::int32_t as an in
  // number, TOut as an out text and TOleBytes& as out bytes. An in/out document has the type TOut
  // as well, so it must be the last parameter and its table entry must carry the flag true.
  virtual TOcdResult ocdGetManufacturer(TOut ManufacturerList) = 0;
  virtual TOcdResult ocdGetXCFCatalog(TText ManufacturerID, std::int32_t ParentCatalogID, TText Language,
                                      TOut CatalogItems) = 0;
  // Name and bytes come back separately. As nothing found is also a success, look at XCFResBin
  // itself before using it and not just at the result.
  virtual TOcdResult ocdXCFResource(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp,
                                    TOut XCFResName, TOleBytes& XCFResBin) = 0;
  // Small is a number because the generic call knows no boolean kind: a bool parameter would stop
  // the build at the static_assert in KindOf.
  virtual TOcdResult ocdGetManufacturerLogo(TText ManufacturerID, std::int32_t Small, TOleBytes& LogoJPG) = 0;
  virtual TOcdResult ocdGetArticleBasics(TText ManufacturerID, TText SerieID, TText ArticleID, TText Language,
                                         TOut ArticleBasicsXML) = 0;
  // The order here need not follow the ids: this method is 306 and stands before
  // ocdGetArticleRelationObj with 305. The table picks methods by name, not by place.
  virtual TOcdResult ocdGetArticleProperties(TText ManufacturerID, TText PCXML_ID, std::int32_t Compressed,
                                             TOut PropertiesXML) = 0;
  virtual TOcdResult ocdGetSerie(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) = 0;
  virtual TOcdResult ocdGetArticleRelationObj(TText ManufacturerID, TText SerieID, std::int32_t RelObjID,
                                              TOut RelationObjXML) = 0;
  virtual TOcdResult ocdGetArticleArtBase(TText ManufacturerID, TText SerieID, TText ArticleID,
                                          TOut ArtBaseXML) = 0;
  // in/out ValuesXML
  virtual TOcdResult ocdGetExternalTable(TText ManufacturerID, TText SerieID, TText TableName,
                                         TOut ValuesXML) = 0;
  virtual TOcdResult odbGetArticle2TypeMap(TText ManufacturerID, TText SerieID, TText ArticleID,
                                           TOut Article2TypeMapXML) = 0;
  virtual TOcdResult odbGet3D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB3DXML) = 0;
  virtual TOcdResult odbGet2D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB2DXML) = 0;
  virtual TOcdResult odbFuncs(TText ManufacturerID, TText SerieID, TOut FuncsXML) = 0;
  // in/out GraphicsXML
  virtual TOcdResult odbGraphics(TText ManufacturerID, TOut GraphicsXML) = 0;
  virtual TOcdResult ocdGetArticleScheme(TText ManufacturerID, TText SerieID, TText SchemeID,
                                         TOut ArticleSchemeXML) = 0;
  // in/out BitmapXML
  virtual TOcdResult odbBitmaps(TText ManufacturerID, std::int32_t Scope, TOut BitmapXML) = 0;
  // in/out LayerXML
  virtual TOcdResult odbLayers(TText ManufacturerID, TOut LayerXML) = 0;
  virtual TOcdResult odbPreviewTexture(TText ManufacturerID, TText Path, TText MaterialName, TOut BitmapType,
                                       TOleBytes& BitmapBin) = 0;
  virtual TOcdResult ocdGetArticleSearch(TText ManufacturerID, TText Searchtext, TText Language,
                                         TOut ArticleItems) = 0;
  virtual TOcdResult odbProgInfo(TText ManufacturerID, TText SerieID, TOut ProgInfoXML) = 0;
  virtual TOcdResult odbGetArticleLayers(TText ManufacturerID, TText SerieID, TText ArticleID,
                                         TOut ArticleLayersXML) = 0;
  // in/out PriceItemsXML
  virtual TOcdResult pprPriceProfile(TText ManufacturerID, TText SerieID, TText ArticleID, TText VarCode,
                                     TText Currency, TOut PriceItemsXML) = 0;
  virtual TOcdResult odbGraphicVersion(TText ManufacturerID, TText SerieID, TText GraphicName,
                                       TText GraphicType, TOut GraphicVersion) = 0;
  // The first text is not a manufacturer. TGuardedWeb_OCDSession must know this through
  // HasNoManufacturer, or it would look the text up in the token's list.
  virtual TOcdResult tarvikGetEcho(TText aInput, TOut aOutput) = 0;
  // Counts as a price method in TGuardedWeb_OCDSession, as pprPriceProfile does: under a token the
  // manufacturer must be listed and its prices released too.
  virtual TOcdResult ocdGetArticlePricesDB14(TText ManufacturerID, TText SerieID, TText ArticleID,
                                             TText Language, TOut PriceXML) = 0;
  // Takes no token, so TGuardedWeb_OCDSession refuses it, like ocdGetManufacturer, once a token
  // has been accepted. ocdGetManufacturerDB15_V2 is the list to use then.
  virtual TOcdResult ocdGetManufacturerDB15(TOut ManufacturerListXML) = 0;
  virtual TOcdResult ocdGetXCFCatalog2(TText ManufacturerID, std::int32_t ParentCatalogID,
                                       TOut CatalogItemsXML) = 0;
  virtual TOcdResult ocdXCFResource2(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp,
                                     TText XCFResLanguage, TOut XCFResName, TOleBytes& XCFResBin) = 0;
  virtual TOcdResult ocdGetRounding(TText ManufacturerID, TText SerieID, TText RoundingID, TOut RoundingXML) = 0;
  virtual TOcdResult ocdGetUserMessage(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                                       TOut UserMessageXML) = 0;
  virtual TOcdResult ocdGetText(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                                std::int32_t TextTabelle, TOut TextXML) = 0;
  // The logon of TGuardedWeb_OCDSession reads its rights from this document: the ManufacturerI
  // elements below the root with their ManfID and showprice. Renaming one of these changes what a
  // token allows.
  virtual TOcdResult ocdGetManufacturerDB15_V2(TText Token, TOut ManufacturerListXML) = 0;
  virtual TOcdResult ocdGetManufacturerDates(TText Token, TOut ManufacturerDatesList) = 0;
  virtual TOcdResult ocdXCFResources(TText ManufacturerID, std::int32_t XCFArticleID, TText Language,
                                     TOut XCFResources) = 0;
  // in/out LayerMatXML
  virtual TOcdResult odbGetMaterials(TOut LayerMatXML) = 0;
  // in/out BitmapXML
  virtual TOcdResult odbGetBitmaps(std::int32_t Scope, TOut BitmapXML) = 0;
  // Manufacturer is checked against the same ManfID list of the token as ManufacturerID is in the
  // other methods.
  virtual TOcdResult odbGet2D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB2DXML) = 0;
  virtual TOcdResult odbGet3D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB3DXML) = 0;
  virtual TOcdResult odbFuncs_V2(TText Manufacturer, TText Program, TOut FuncsXML) = 0;
  // in/out GraphicsXML
  virtual TOcdResult odbGraphics_V2(TText Manufacturer, TOut GraphicsXML) = 0;
  virtual TOcdResult odbPreviewTexture_V2(TText Manufacturer, TText Program, TText MaterialName,
                                          TOut BitmapType, TOleBytes& BitmapBin) = 0;
  virtual TOcdResult mtGetData(TText Manufacturer, TOut JSonDataString) = 0;
  virtual TOcdResult Get_DBPath(TOut DBPath) = 0;
  // Has the same signature as ocdGetSerie, so the compiler would not notice the two being mixed
  // up; the ids 307 and 346 keep them apart.
  virtual TOcdResult ocdGetSerie_V2(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) = 0;

 protected:
  // Protected and not virtual, so deleting through an IWeb_OCD pointer does not compile. A module
  // is given back with Release, which lets the library free what it has created.
  ~IWeb_OCD() = default;
};

}  // namespace kelmoria::katalia

// The library's only entry: a new, independent module per call, holding
// one reference for the caller (give it back with Release).
extern "C" kelmoria::katalia::HRESULT CreateWeb_OCD(kelmoria::katalia::IWeb_OCD** aModule);
using TCreateWeb_OCDFunc = kelmoria::katalia::HRESULT (*)(kelmoria::katalia::IWeb_OCD**);
