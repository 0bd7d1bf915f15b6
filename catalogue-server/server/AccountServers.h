#pragma once
// The REST clients of the maker's login server ("AuthSrv") and
// administration server ("AdmqvoSrv"), and the connection module that
// owns the REST connection to each. Requests go over libcurl: https with
// the server certificate checked, plain http only to a loopback address.
// One connection module lives for one catalogue server call and is used by
// that call's thread alone.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Web_OCD.h"

namespace kelmoria::katalia {

// Where the two servers live, from the machine's registry (key Katalia):
//   PortalHost         host name of the maker's portal (https, port 443);
//                      "http://127.0.0.1:port" and the like only for a
//                      service on this machine
//   PortalCAFile       certificate authorities to trust instead of the
//                      system's (optional)
//   PortalTimeout      seconds for connecting and for a stalled answer
//                      (default 60)
struct TPortalSettings {
  std::string Host;
  std::string CAFile;
  long ConnectTimeoutMs = 60000;
  long ReadTimeoutMs = 60000;
  std::size_t MaxAnswerBytes = 16u * 1024u * 1024u;
  static TPortalSettings FromRegistry();
};

// A failed server call; the message names the call. Status is the HTTP
// status for an error answer, 0 for a transport failure or a bad answer.
class EServerCallError : public std::runtime_error {
 public:
  EServerCallError(const std::string& message, long status) : std::runtime_error(message), status_(status) {}
  long Status() const { return status_; }

 private:
  long status_;
};

// The REST connection of one server: its base URL and the session id the
// last answer handed back.
class TDSRestConnection {
 public:
  TDSRestConnection(TPortalSettings settings, std::string urlPath);
  ~TDSRestConnection();
  TDSRestConnection(const TDSRestConnection&) = delete;
  TDSRestConnection& operator=(const TDSRestConnection&) = delete;

  // Raises EServerCallError when the host is not allowed (plain http to a
  // host that is not loopback, or a host with a path or credentials).
  std::string BaseUrl() const;
  const std::string& SessionId() const { return sessionId_; }

  // One request: command "Class.Method" (a quoted method name for POST),
  // the path arguments, an optional JSON body and the request filter. The
  // result is the first element of the answer's "result" array, or null
  // when the answer holds no such array (always for a member without
  // result). A cache variant asks the server to keep the answer in its
  // session cache.
  nlohmann::json Execute(const std::string& requestType, const std::string& command,
                         const std::vector<std::string>& pathArgs, const nlohmann::json* body,
                         const std::string& filter, bool cacheVariant = false, bool hasResult = true);
  // A value the server keeps in its session cache, by its reference.
  nlohmann::json FetchCached(const std::string& reference);

 private:
  // The answer's JSON after the status checks.
  nlohmann::json Send(const std::string& call, const std::string& url, const std::string& requestType,
                      const nlohmann::json* body, const char* accept);

  TPortalSettings settings_;
  std::string urlPath_;
  std::string sessionId_;
  void* curl_ = nullptr;
};

// The path encoding of a value: every byte outside "!" to "~" and the
// characters that would end or split a path segment become "%XX".
std::string EncodePathValue(const std::string& value);

// The answer of a cache variant: the reference of a value the server keeps
// for the session, fetched from the connection's cache context on demand.
class TDSRestCachedJSONValue {
 public:
  TDSRestCachedJSONValue(TDSRestConnection& connection, std::string reference)
      : connection_(&connection), reference_(std::move(reference)) {}
  const std::string& Reference() const { return reference_; }
  nlohmann::json GetValue() { return connection_->FetchCached(reference_); }

 private:
  TDSRestConnection* connection_;
  std::string reference_;
};
class TDSRestCachedJSONArray : public TDSRestCachedJSONValue {
  using TDSRestCachedJSONValue::TDSRestCachedJSONValue;
};
class TDSRestCachedJSONObject : public TDSRestCachedJSONValue {
  using TDSRestCachedJSONValue::TDSRestCachedJSONValue;
};

// What the proxies share: one command per member, made on the member's
// first call and kept with its last arguments and result. A JSON result
// stays the proxy's: it is valid until the same member is called again or
// the proxy goes.
class TDSRestClient {
 public:
  TDSRestClient(const TDSRestClient&) = delete;
  TDSRestClient& operator=(const TDSRestClient&) = delete;
  // The members called so far (their commands), for the checks of tests.
  std::size_t CommandCount() const { return commands_.size(); }

 protected:
  TDSRestClient(TDSRestConnection& connection, std::string serverClass)
      : connection_(connection), serverClass_(std::move(serverClass)) {}
  TDSRestConnection& Connection() { return connection_; }
  // The method is quoted ("\"name\"") for POST.
  const nlohmann::json& CallJson(const char* requestType, const char* method, std::vector<std::string> path,
                                 const nlohmann::json* body, const std::string& filter);
  std::string CallText(const char* requestType, const char* method, std::vector<std::string> path,
                       const nlohmann::json* body, const std::string& filter);
  std::int64_t CallInt64(const char* requestType, const char* method, std::vector<std::string> path,
                         const nlohmann::json* body, const std::string& filter);
  bool CallBool(const char* requestType, const char* method, std::vector<std::string> path,
                const nlohmann::json* body, const std::string& filter);
  void CallNone(const char* requestType, const char* method, std::vector<std::string> path,
                const nlohmann::json* body, const std::string& filter);
  // The reference text a cache variant hands back.
  std::string CallCached(const char* requestType, const char* method, std::vector<std::string> path,
                         const nlohmann::json* body, const std::string& filter);

 private:
  struct TCommand {
    std::string RequestType, Text;
    std::vector<std::string> Path;
    nlohmann::json Body, Result;
  };
  TCommand& Run(const char* requestType, const char* method, std::vector<std::string> path,
                const nlohmann::json* body, const std::string& filter, bool cacheVariant, bool hasResult = true);

  TDSRestConnection& connection_;
  std::string serverClass_;
  std::map<std::string, TCommand> commands_;
};

// The administration server's proxy: one member per remote method of
// "AdmqvoSrv"; the catalogue server itself calls GetManuList and
// GetManufacturerOverview.
class TAdmqvoSrvClient : public TDSRestClient {
 public:
  explicit TAdmqvoSrvClient(TDSRestConnection& connection) : TDSRestClient(connection, "AdmqvoSrv") {}
  std::string EchoString(const std::string& Value, const std::string& ARequestFilter = {});
  const nlohmann::json& GetInactiveReasons(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetInactiveReasons_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& InactiveReasons(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray InactiveReasons_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& GetAddresses(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetAddresses_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& Addresses(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Addresses_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& updateAddress(const std::string& Token, const nlohmann::json& Value,
                                      const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateAddress_Cache(const std::string& Token, const nlohmann::json& Value,
                                              const std::string& ARequestFilter = {});
  bool cancelAddress(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetAddressesPortal(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetAddressesPortal_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& AddressesPortal(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray AddressesPortal_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& PostAddress(const std::string& aToken, const nlohmann::json& aValue,
                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostAddress_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                            const std::string& ARequestFilter = {});
  bool DeleteAddress(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetAllDefaultContacts(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetAllDefaultContacts_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& AllDefaultContacts(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray AllDefaultContacts_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& GetContacts(const std::string& aToken, std::int64_t aAddressID,
                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetContacts_Cache(const std::string& aToken, std::int64_t aAddressID,
                                           const std::string& ARequestFilter = {});
  const nlohmann::json& Contacts(const std::string& Token, std::int64_t AddressID,
                                 const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Contacts_Cache(const std::string& Token, std::int64_t AddressID,
                                        const std::string& ARequestFilter = {});
  const nlohmann::json& updateContacts(const std::string& Token, const nlohmann::json& Value,
                                       const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateContacts_Cache(const std::string& Token, const nlohmann::json& Value,
                                               const std::string& ARequestFilter = {});
  bool cancelContacts(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& PostContact(const std::string& aToken, const nlohmann::json& aValue,
                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostContact_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                            const std::string& ARequestFilter = {});
  bool DeleteContact(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetActivities(const std::string& aToken, std::int64_t aAddressID,
                                      const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetActivities_Cache(const std::string& aToken, std::int64_t aAddressID,
                                             const std::string& ARequestFilter = {});
  const nlohmann::json& Activities(const std::string& Token, std::int64_t AddressID,
                                   const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Activities_Cache(const std::string& Token, std::int64_t AddressID,
                                          const std::string& ARequestFilter = {});
  const nlohmann::json& updateActivities(const std::string& Token, const nlohmann::json& Value,
                                         const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateActivities_Cache(const std::string& Token, const nlohmann::json& Value,
                                                 const std::string& ARequestFilter = {});
  bool cancelActivities(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& PostActivity(const std::string& aToken, const nlohmann::json& aValue,
                                     const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostActivity_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                             const std::string& ARequestFilter = {});
  bool DeleteActivity(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetVertriebsgebiete(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetVertriebsgebiete_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& Vertriebsgebiete(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Vertriebsgebiete_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& updateVertriebsgebiete(const std::string& Token, const nlohmann::json& Value,
                                               const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateVertriebsgebiete_Cache(const std::string& Token, const nlohmann::json& Value,
                                                       const std::string& ARequestFilter = {});
  bool cancelVertriebsgebiete(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& PostVertriebsgebiet(const std::string& aToken, const nlohmann::json& aValue,
                                            const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostVertriebsgebiet_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                    const std::string& ARequestFilter = {});
  bool DeleteVertriebsgebiet(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetUsers(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetUsers_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& Users(const std::string& aToken, std::int64_t aAddressID,
                              const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Users_Cache(const std::string& aToken, std::int64_t aAddressID,
                                     const std::string& ARequestFilter = {});
  const nlohmann::json& GetUserGroups(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetUserGroups_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& AllUsers(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray AllUsers_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& OwnUsers(const std::string& Token, std::int64_t AddressID,
                                 const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray OwnUsers_Cache(const std::string& Token, std::int64_t AddressID,
                                        const std::string& ARequestFilter = {});
  const nlohmann::json& updateUsers(const std::string& Token, const nlohmann::json& Value,
                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateUsers_Cache(const std::string& Token, const nlohmann::json& Value,
                                            const std::string& ARequestFilter = {});
  const nlohmann::json& updateUsersPortal(const std::string& Token, const nlohmann::json& Value,
                                          const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateUsersPortal_Cache(const std::string& Token, const nlohmann::json& Value,
                                                  const std::string& ARequestFilter = {});
  bool cancelUsers(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& UserGroups(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray UserGroups_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& User(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject User_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& PostUser(const std::string& aToken, const nlohmann::json& aValue,
                                 const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostUser_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                         const std::string& ARequestFilter = {});
  const nlohmann::json& PostUserPortal(const std::string& aToken, const nlohmann::json& aValue,
                                       const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostUserPortal_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                               const std::string& ARequestFilter = {});
  bool DeleteUser(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetUserInfo(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject GetUserInfo_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& UserInfo(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject UserInfo_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& GetCompleteManuList(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetCompleteManuList_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& CompleteManuList(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray CompleteManuList_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& GetManuList(const std::string& aToken, std::int64_t aAddressID,
                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetManuList_Cache(const std::string& aToken, std::int64_t aAddressID,
                                           const std::string& ARequestFilter = {});
  const nlohmann::json& GetManuListPortal(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetManuListPortal_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& ManuList(const std::string& Token, std::int64_t AddressID,
                                 const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ManuList_Cache(const std::string& Token, std::int64_t AddressID,
                                        const std::string& ARequestFilter = {});
  const nlohmann::json& ManuListPortal(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ManuListPortal_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& updateManuList(const std::string& Token, std::int64_t AddressID, const nlohmann::json& Value,
                                       const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateManuList_Cache(const std::string& Token, std::int64_t AddressID,
                                               const nlohmann::json& Value, const std::string& ARequestFilter = {});
  bool cancelManuList(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  void updateGetManuList(const std::string& aToken, std::int64_t aAddressID, const nlohmann::json& aValue);
  const nlohmann::json& GetManufacturerOverview(const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetManufacturerOverview_Cache(const std::string& ARequestFilter = {});
  const nlohmann::json& ManufacturerOverview(const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ManufacturerOverview_Cache(const std::string& ARequestFilter = {});
  const nlohmann::json& PostHaendlerHerstellerMap(const std::string& aToken, const nlohmann::json& aValue,
                                                  const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject PostHaendlerHerstellerMap_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                          const std::string& ARequestFilter = {});
  bool DeleteHaendlerHerstellerMap(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter = {});
  const nlohmann::json& updateHaendlerHerstellerMap(const std::string& Token, const nlohmann::json& Value,
                                                    const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateHaendlerHerstellerMap_Cache(const std::string& Token, const nlohmann::json& Value,
                                                            const std::string& ARequestFilter = {});
  bool cancelHaendlerHerstellerMap(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter = {});
  const nlohmann::json& GetClientList(const std::string& aToken, std::int64_t aAddressID,
                                      const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetClientList_Cache(const std::string& aToken, std::int64_t aAddressID,
                                             const std::string& ARequestFilter = {});
  const nlohmann::json& ClientList(const std::string& Token, std::int64_t AddressID,
                                   const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ClientList_Cache(const std::string& Token, std::int64_t AddressID,
                                          const std::string& ARequestFilter = {});
  const nlohmann::json& GetTodaysFiles(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetTodaysFiles_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& TodaysFiles(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray TodaysFiles_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& ArchivPortal(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ArchivPortal_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  std::int64_t PostArchivPortal(const std::string& Token, const nlohmann::json& Value,
                                const std::string& ARequestFilter = {});
  std::int64_t updateArchivPortal(const std::string& Token, const nlohmann::json& Value,
                                  const std::string& ARequestFilter = {});
  bool DeleteArchivPortal(const std::string& Token, const std::string& FileName,
                          const std::string& ARequestFilter = {});
  bool cancelArchivPortal(const std::string& Token, const std::string& FileName,
                          const std::string& ARequestFilter = {});
  const nlohmann::json& ManufRequests(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray ManufRequests_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& updateManufRequests(const std::string& Token, const nlohmann::json& Value,
                                            const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject updateManufRequests_Cache(const std::string& Token, const nlohmann::json& Value,
                                                    const std::string& ARequestFilter = {});
  const nlohmann::json& GetLogs(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetLogs_Cache(const std::string& Token, const std::string& ARequestFilter = {});
  const nlohmann::json& Logs(const std::string& Token, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray Logs_Cache(const std::string& Token, const std::string& ARequestFilter = {});
};

// The login server's proxy: one member per remote method of "AuthSrv".
class TAuthSrvClient : public TDSRestClient {
 public:
  explicit TAuthSrvClient(TDSRestConnection& connection) : TDSRestClient(connection, "AuthSrv") {}
  std::string EchoString(const std::string& Value, const std::string& ARequestFilter = {});
  std::string GetSessionID(const std::string& ARequestFilter = {});
  std::string GetPublicKey(const std::string& ARequestFilter = {});
  std::string GetSessionToken(const nlohmann::json& aLogin, const std::string& ARequestFilter = {});
  bool IsTokenValid(const std::string& aToken, const std::string& ARequestFilter = {});
  std::int64_t GetAdressIDByToken(const std::string& aToken, const std::string& ARequestFilter = {});
  const nlohmann::json& GetAdressAndUserIDByToken(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONObject GetAdressAndUserIDByToken_Cache(const std::string& aToken,
                                                          const std::string& ARequestFilter = {});
  const nlohmann::json& GetSessionList(const std::string& aToken, const std::string& ARequestFilter = {});
  TDSRestCachedJSONArray GetSessionList_Cache(const std::string& aToken, const std::string& ARequestFilter = {});
  void Logout(const std::string& Token);
};

// The connection module of a server: owns its REST connection and hands
// out the one proxy on it.
template <class TClient>
class TSrvClientConnection {
 public:
  TSrvClientConnection(TPortalSettings settings, std::string urlPath)
      : connection_(std::move(settings), std::move(urlPath)) {}
  TClient& Client() {
    if (!client_) client_ = std::make_unique<TClient>(connection_);
    return *client_;
  }
  TDSRestConnection& Connection() { return connection_; }

 private:
  TDSRestConnection connection_;
  std::unique_ptr<TClient> client_;
};

inline constexpr const char* kAdmqvoSrvUrlPath = "admqvosrv/AdmqvoSrvISAPI.dll";
inline constexpr const char* kAuthSrvUrlPath = "authsrv/AuthSrv.dll";

struct TAdmqvoSrvClientConnection : TSrvClientConnection<TAdmqvoSrvClient> {
  explicit TAdmqvoSrvClientConnection(TPortalSettings s) : TSrvClientConnection(std::move(s), kAdmqvoSrvUrlPath) {}
  TAdmqvoSrvClient& AdmqvoSrv() { return Client(); }
};

struct TAuthSrvClientConnection : TSrvClientConnection<TAuthSrvClient> {
  explicit TAuthSrvClientConnection(TPortalSettings s) : TSrvClientConnection(std::move(s), kAuthSrvUrlPath) {}
  TAuthSrvClient& AuthSrv() { return Client(); }
};

// The real login and administration servers of the token methods: every
// call makes its own connection module and frees it when done.
class TAccountServers final : public IAccountServers {
 public:
  explicit TAccountServers(TPortalSettings settings) : settings_(std::move(settings)) {}
  TTokenAccount GetAdressAndUserIDByToken(const std::string& token) override;
  std::string GetAdressIDByToken(const std::string& token) override;
  nlohmann::json GetManuList(const std::string& token, std::int64_t addressId) override;
  nlohmann::json GetManufacturerOverview(const std::string& filter) override;

 private:
  TPortalSettings settings_;
};

// The factory the programs give the module: the servers of the portal
// settings, or none when no portal host is set.
TAccountServersFactory PortalAccountServers(TPortalSettings settings);

}  // namespace kelmoria::katalia
