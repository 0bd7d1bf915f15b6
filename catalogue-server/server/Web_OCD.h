#pragma once
// The module behind IWeb_OCD: one instance per client, with its caches of
// database versions and manufacturer short names. The database connections
// belong to one pool per manufacturer database and login, shared by every
// instance: a call takes a free one and gives it back, so an idle instance
// holds none, and connections and their prepared statements serve all
// clients in turn.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "CallGate.h"
#include "Database.h"
#include "Katalia_TLB.h"
#include "UnitConfig.h"

#include <nlohmann/json_fwd.hpp>

namespace pugi {
class xml_node;
}

namespace kelmoria::katalia {

// How the manufacturer databases are opened, from the machine's registry
// (HKEY_LOCAL_MACHINE, key \Software\Tarvik\Kelmoria5\Katalia):
//   DBServer             Firebird server host ("localhost", "host/port");
//                        empty or missing opens the files in process
//   DBUser               login of the databases (default SYSDBA)
//   DBPasswordFile       file whose first line is that login's password
//   DBReadUser           read-only login; when set it is used instead
//   DBReadPasswordFile   its password file
// Passwords never stand in the registry itself.
struct TKataliaSettings {
  std::string Server;
  std::string User = "SYSDBA";
  std::string Password;
  static TKataliaSettings FromRegistry();
};

inline constexpr const char* kKeyKatalia = "\\Software\\Tarvik\\Kelmoria5\\Katalia";

class TOcdDatabase;

// One kept database connection of a manufacturer's pool.
struct TOcdConnection {
  std::string Database;  // the path exactly as formed from the id
  TOcdDatabase* Pool = nullptr;
  int InUse = 0;
  db::TAttachment Attachment;
  db::TTransaction Transaction;
  std::vector<db::TStatement*> Queries;  // opened by the current request
  // statements stay prepared between requests; their cursors are closed
  // when the connection is given back
  std::vector<std::unique_ptr<db::TStatement>> Prepared;
};

// Every connection to one manufacturer database with one login. Taking
// and giving back hold its own short lock; a connection is opened outside
// it, so a slow open never holds up calls on other connections.
class TOcdDatabase {
 public:
  TOcdDatabase(std::string path, db::TConnectParams params) : path_(std::move(path)), params_(std::move(params)) {}
  TOcdDatabase(const TOcdDatabase&) = delete;
  TOcdDatabase& operator=(const TOcdDatabase&) = delete;

  const std::string& Path() const { return path_; }
  // A free connection, opened when needed and marked in use, or a new one;
  // raises when it cannot be opened (it is kept, unopened and free).
  TOcdConnection& Take();
  // Closes the request's queries and marks the connection free.
  void Give(TOcdConnection& connection) noexcept;

  std::size_t Count() const;
  std::size_t FreeCount() const;
  const TOcdConnection* At(std::size_t i) const;

  // The pool of a database path with the login of settings, made on the
  // first use and kept while a module refers to it, and after that for the
  // keep time since its last use (default five minutes; at most 64 unused
  // pools, the least recently used go first).
  static std::shared_ptr<TOcdDatabase> Shared(const TKataliaSettings& settings, const std::string& path);
  // 0 closes each pool as soon as no module refers to it (tests use this:
  // their databases live only as long as one test).
  static void KeepUnused(std::chrono::seconds keep);
  std::chrono::steady_clock::time_point LastTaken() const;

 private:
  std::string path_;
  db::TConnectParams params_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<TOcdConnection>> connections_;
  std::chrono::steady_clock::time_point lastTaken_;
};

class TValueCombinationCache;

// What the login server tells of a token (texts as it sends them).
struct TTokenAccount {
  std::string Aid;
  std::string UserGroup;
};

// The login server and the administration server, as the token methods
// ask them; a call that fails raises with the error's message.
class IAccountServers {
 public:
  virtual ~IAccountServers() = default;
  virtual TTokenAccount GetAdressAndUserIDByToken(const std::string& token) = 0;
  virtual std::string GetAdressIDByToken(const std::string& token) = 0;
  // JSON arrays of objects with "kuerzel" (and "konv_date").
  virtual nlohmann::json GetManuList(const std::string& token, std::int64_t addressId) = 0;
  virtual nlohmann::json GetManufacturerOverview(const std::string& filter) = 0;
};
// Makes the connections for one request (login first, then administration).
using TAccountServersFactory = std::function<std::unique_ptr<IAccountServers>()>;

class TWeb_OCD final : public IWeb_OCD {
 public:
  TWeb_OCD();
  explicit TWeb_OCD(TKataliaSettings settings);
  ~TWeb_OCD();
  TWeb_OCD(const TWeb_OCD&) = delete;
  TWeb_OCD& operator=(const TWeb_OCD&) = delete;

  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  TOcdResult ocdGetManufacturer(TOut ManufacturerList) override;
  TOcdResult ocdGetXCFCatalog(TText ManufacturerID, std::int32_t ParentCatalogID, TText Language,
                              TOut CatalogItems) override;
  TOcdResult ocdXCFResource(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp, TOut XCFResName,
                            TOleBytes& XCFResBin) override;
  TOcdResult ocdGetManufacturerLogo(TText ManufacturerID, std::int32_t Small, TOleBytes& LogoJPG) override;
  TOcdResult ocdGetArticleBasics(TText ManufacturerID, TText SerieID, TText ArticleID, TText Language,
                                 TOut ArticleBasicsXML) override;
  TOcdResult ocdGetArticleProperties(TText ManufacturerID, TText PCXML_ID, std::int32_t Compressed,
                                     TOut PropertiesXML) override;
  TOcdResult ocdGetSerie(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) override;
  TOcdResult ocdGetArticleRelationObj(TText ManufacturerID, TText SerieID, std::int32_t RelObjID,
                                      TOut RelationObjXML) override;
  TOcdResult ocdGetArticleArtBase(TText ManufacturerID, TText SerieID, TText ArticleID, TOut ArtBaseXML) override;
  TOcdResult ocdGetExternalTable(TText ManufacturerID, TText SerieID, TText TableName, TOut ValuesXML) override;
  TOcdResult odbGetArticle2TypeMap(TText ManufacturerID, TText SerieID, TText ArticleID,
                                   TOut Article2TypeMapXML) override;
  TOcdResult odbGet3D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB3DXML) override;
  TOcdResult odbGet2D(TText ManufacturerID, TText SerieID, TText ODBName, TOut ODB2DXML) override;
  TOcdResult odbFuncs(TText ManufacturerID, TText SerieID, TOut FuncsXML) override;
  TOcdResult odbGraphics(TText ManufacturerID, TOut GraphicsXML) override;
  TOcdResult ocdGetArticleScheme(TText ManufacturerID, TText SerieID, TText SchemeID,
                                 TOut ArticleSchemeXML) override;
  TOcdResult odbBitmaps(TText ManufacturerID, std::int32_t Scope, TOut BitmapXML) override;
  TOcdResult odbLayers(TText ManufacturerID, TOut LayerXML) override;
  TOcdResult odbPreviewTexture(TText ManufacturerID, TText Path, TText MaterialName, TOut BitmapType,
                               TOleBytes& BitmapBin) override;
  TOcdResult ocdGetArticleSearch(TText ManufacturerID, TText Searchtext, TText Language,
                                 TOut ArticleItems) override;
  TOcdResult odbProgInfo(TText ManufacturerID, TText SerieID, TOut ProgInfoXML) override;
  TOcdResult odbGetArticleLayers(TText ManufacturerID, TText SerieID, TText ArticleID,
                                 TOut ArticleLayersXML) override;
  TOcdResult pprPriceProfile(TText ManufacturerID, TText SerieID, TText ArticleID, TText VarCode, TText Currency,
                             TOut PriceItemsXML) override;
  TOcdResult odbGraphicVersion(TText ManufacturerID, TText SerieID, TText GraphicName, TText GraphicType,
                               TOut GraphicVersion) override;
  TOcdResult tarvikGetEcho(TText aInput, TOut aOutput) override;
  TOcdResult ocdGetArticlePricesDB14(TText ManufacturerID, TText SerieID, TText ArticleID, TText Language,
                                     TOut PriceXML) override;
  TOcdResult ocdGetManufacturerDB15(TOut ManufacturerListXML) override;
  TOcdResult ocdGetXCFCatalog2(TText ManufacturerID, std::int32_t ParentCatalogID, TOut CatalogItemsXML) override;
  TOcdResult ocdXCFResource2(TText ManufacturerID, std::int32_t XCFArticleID, TText XCFResTyp,
                             TText XCFResLanguage, TOut XCFResName, TOleBytes& XCFResBin) override;
  TOcdResult ocdGetRounding(TText ManufacturerID, TText SerieID, TText RoundingID, TOut RoundingXML) override;
  TOcdResult ocdGetUserMessage(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                               TOut UserMessageXML) override;
  TOcdResult ocdGetText(TText ManufacturerID, TText SerieID, TText TextID, TText Language,
                        std::int32_t TextTabelle, TOut TextXML) override;
  TOcdResult ocdGetManufacturerDB15_V2(TText Token, TOut ManufacturerListXML) override;
  TOcdResult ocdGetManufacturerDates(TText Token, TOut ManufacturerDatesList) override;
  TOcdResult ocdXCFResources(TText ManufacturerID, std::int32_t XCFArticleID, TText Language,
                             TOut XCFResources) override;
  TOcdResult odbGetMaterials(TOut LayerMatXML) override;
  TOcdResult odbGetBitmaps(std::int32_t Scope, TOut BitmapXML) override;
  TOcdResult odbGet2D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB2DXML) override;
  TOcdResult odbGet3D_V2(TText Manufacturer, TText Program, TText ODBName, TOut ODB3DXML) override;
  TOcdResult odbFuncs_V2(TText Manufacturer, TText Program, TOut FuncsXML) override;
  TOcdResult odbGraphics_V2(TText Manufacturer, TOut GraphicsXML) override;
  TOcdResult odbPreviewTexture_V2(TText Manufacturer, TText Program, TText MaterialName, TOut BitmapType,
                                  TOleBytes& BitmapBin) override;
  TOcdResult mtGetData(TText Manufacturer, TOut JSonDataString) override;
  TOcdResult Get_DBPath(TOut DBPath) override;
  TOcdResult ocdGetSerie_V2(TText ManufacturerID, TText SerieID, TText Language, TOut Serie) override;

  // ---- shared by the methods (not part of the interface) --------------

  // Path of an installed manufacturer's database: the data folder, "ocd"
  // and the lower-cased id with ".fdb". Only a plain id whose database
  // lies in the catalogue folder is accepted; anything else raises.
  std::string DatabasePath(const std::string& manufacturerId);
  // Ids of the installed manufacturers, in name order.
  std::vector<std::string> InstalledManufacturers();

  TOcdConnection& Acquire(const std::string& path);
  void Release(TOcdConnection& connection) noexcept;
  // Opens a forward-only read query on the connection, parameters in order.
  db::TStatement& OpenQuery(TOcdConnection& connection, const std::string& sql,
                            const std::vector<db::TValue>& params = {});
  // Closes a query of the current request before the request ends, so a
  // loop can open the same statement again.
  void DoneQuery(TOcdConnection& connection, db::TStatement& query) noexcept;
  // Runs f with a connection to the manufacturer's database, given back
  // afterwards also when f raises.
  void WithManufacturer(const std::string& manufacturerId, const std::function<void(TOcdConnection&)>& f);

  int DatabaseVersion(TOcdConnection& connection);

  // Short-name cache. A placeholder (the id recorded as its own short
  // name) gives way to the first real short name recorded for the id.
  void RecordShortName(const std::string& id, const std::string& shortName, bool placeholder = false);
  std::string FindShortName(const std::string& shortName) const;
  std::string ResolveShortName(const std::string& shortName);

  // The login and administration servers of the token methods.
  void SetAccountServers(TAccountServersFactory factory);
  // The gate the calls of this module pass (null: none). Databases opened
  // in process pass the process's gate; on a database server the calls
  // mostly wait for it and pass none.
  void SetCallGate(TCallGate* gate) { gate_ = gate; }
  const TValueCombinationCache& ValueCombinationCache() const { return *fValueCombinationCache; }

  // For tests: connections of the databases the module has visited, and
  // how many are free.
  std::size_t ConnectionCount() const;
  std::size_t FreeConnectionCount() const;
  const TOcdConnection* ConnectionAt(std::size_t i) const;

 private:
  struct TDBVersionRecord {
    std::string Database;
    std::int32_t DBVersionqvo;
  };
  struct TManuIDManuShortRecord {
    std::string ManuID;
    std::string ManuShort;
    bool Placeholder;
  };

  void AppendManufacturerI(pugi::xml_node& root, const std::string& id, bool showPrice);
  // The request frame of the methods, inside the call gate.
  TOcdResult RunFrame(const std::function<void()>& body);
  std::unique_ptr<IAccountServers> NewAccountServers();

  std::atomic<std::uint32_t> refs_{1};
  TKataliaSettings settings_;
  TqvoConfig config_;
  // the pools of the databases visited, in the order of the first visit
  std::vector<std::shared_ptr<TOcdDatabase>> databases_;
  // paths of the ids already found installed: the file is checked once
  std::vector<std::pair<std::string, std::string>> paths_;
  std::vector<TDBVersionRecord> FDBVersionenCache;
  std::vector<TManuIDManuShortRecord> FManuIDManuShortCache;
  std::unique_ptr<TValueCombinationCache> fValueCombinationCache;
  TAccountServersFactory accountServers_;
  TCallGate* gate_ = nullptr;
};

// The request frame of every method: runs body and turns any exception
// into a failed result carrying its message.
TOcdResult RunFrame(const std::function<void()>& body);

// The current row of a query as one line: each non-empty field in double
// quotes (inner quotes doubled) followed by ";", an empty one as ";".
std::string RowToLine(const db::TStatement& query);

// Upper and lower case of UTF-8 text, character by character.
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);

// The bytes of a bzip2 column decompressed, read as cp1252 text.
std::string DecompressColumn(const db::TBytes& bytes);

}  // namespace kelmoria::katalia
