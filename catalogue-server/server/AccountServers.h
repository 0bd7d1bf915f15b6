#pragma once
// The REST clients of the maker's login server ("AuthSrv") and
// administration server ("AdmqvoSrv"), and the connection module that
// owns the REST connection to each. Requests go over libcurl: https with
// the server certificate checked, plain http only to a loopback address.
// One connection module lives for one catalogue server call and is used by
// that call's thread alone.

#include <cstdint>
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
  // when the answer holds no such array.
  nlohmann::json Execute(const std::string& requestType, const std::string& command,
                         const std::vector<std::string>& pathArgs, const nlohmann::json* body,
                         const std::string& filter);

 private:
  TPortalSettings settings_;
  std::string urlPath_;
  std::string sessionId_;
  void* curl_ = nullptr;
};

// The path encoding of a value: every byte outside "!" to "~" and the
// characters that would end or split a path segment become "%XX".
std::string EncodePathValue(const std::string& value);

class TAdmqvoSrvClient {
 public:
  explicit TAdmqvoSrvClient(TDSRestConnection& connection) : connection_(connection) {}
  // Array of objects with "kuerzel" (and "konv_date"); null when the
  // answer held no result.
  nlohmann::json GetManuList(const std::string& aToken, std::int64_t aAddressID, const std::string& filter = {});
  nlohmann::json GetManufacturerOverview(const std::string& filter = {});

 private:
  TDSRestConnection& connection_;
};

class TAuthSrvClient {
 public:
  explicit TAuthSrvClient(TDSRestConnection& connection) : connection_(connection) {}
  // The address id; 0 when the answer held no result.
  std::int64_t GetAdressIDByToken(const std::string& aToken, const std::string& filter = {});
  // The token's object ("aid", "usergroup"); null when the answer held none.
  nlohmann::json GetAdressAndUserIDByToken(const std::string& aToken, const std::string& filter = {});

 private:
  TDSRestConnection& connection_;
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
