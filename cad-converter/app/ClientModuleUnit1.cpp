/*
 * Reaches the remote conversion service over HTTP: registry settings become a base URL, and a
 * remote call becomes one blocking libcurl request. The client proxy passes a method text and its
 * parameters to Execute, which returns the first result element as JSON text; the proxy then
 * checks its type and unpacks it. One curl handle serves all calls of a connection, so the calls
 * on it must run one after another. Rejected settings, transport errors and unusable answers are
 * raised as EConversionServiceError.
 */
#include "ClientModuleUnit1.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include "Registry.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria::cadopus {

namespace {

using registry::THive;

// curl allocates the escaped text, so it is copied and then freed with curl_free. A slash inside a
// value becomes %2F and does not open a new path segment.
std::string Escape(CURL* curl, const std::string& text) {
  char* e = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
  std::string r = e ? e : "";
  curl_free(e);
  return r;
}

bool IsLoopbackHttp(const std::string& url, std::string& hostOut) {
  const std::string prefix = "http://";
  if (url.rfind(prefix, 0) != 0) return false;
  std::string rest = url.substr(prefix.size());
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) rest.resize(slash);
  std::string host = rest;
  if (!host.empty() && host[0] == '[') {
    // An IPv6 address has colons of its own, so the cut is after the bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket npos + 1 wraps to 0 and the host becomes empty.
    host = host.substr(0, host.find(']') + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
    host.resize(colon);
  }
  hostOut = rest;
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

struct TAnswer {
  std::string Body;
  std::int64_t Limit = 0;
  bool TooLarge = false;
};

// curl calls this for each piece of the body. The size is tested before appending, so Body never
// grows past Limit, and TooLarge tells Execute why the transfer stopped.
std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* a = static_cast<TAnswer*>(user);
  const std::size_t n = size * count;
  if (static_cast<std::int64_t>(a->Body.size() + n) > a->Limit) {
    a->TooLarge = true;
    return 0;  // ends the request
  }
  a->Body.append(data, n);
  return n;
}

struct TCurlGlobal {
  TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

// Only positive numbers replace the defaults; a 0 or a negative value leaves 300 seconds and 1 GiB
// in force.
TConversionServiceSettings TConversionServiceSettings::FromRegistry() {
  TConversionServiceSettings s;
  const THive hklm = THive::HKEY_LOCAL_MACHINE;
  s.Host = TqvoConfig::ReadRegString(hklm, kKeyCadopus, "ServiceHost");
  s.Token = TqvoConfig::ReadRegString(hklm, kKeyCadopus, "ServiceToken");
  s.CAFile = TqvoConfig::ReadRegString(hklm, kKeyCadopus, "ServiceCAFile");
  if (const int32_t t = TqvoConfig::ReadRegInteger(hklm, kKeyCadopus, "ServiceTimeout"); t > 0) s.TimeoutSeconds = t;
  if (const int32_t m = TqvoConfig::ReadRegInteger(hklm, kKeyCadopus, "MaxAnswerSize"); m > 0) s.MaxAnswerBytes = m;
  return s;
}

std::string TConversionServiceSettings::BaseUrl() const {
  // Said with what it takes: DXF and DWG drawings go through the service.
  if (Host.empty())
    throw EConversionServiceError(std::string(_("Kein Konvertierungsdienst eingestellt!")) + " " +
                                  _("Cadopus braucht für DWG- und DXF-Zeichnungen den Konvertierungsdienst: bitte seinen "
                                    "Rechnernamen (ServiceHost) und den Zugangsschlüssel (ServiceToken) unter "
                                    "HKEY_LOCAL_MACHINE\\Software\\Tarvik\\Kelmoria5\\Cadopus eintragen lassen."));
  std::string local;
  // Must come before the next test, which refuses every text with "://" in it.
  if (IsLoopbackHttp(Host, local)) return "http://" + local + "/bc/BricsCadAPI.dll/";
  if (Host.find("://") != std::string::npos || Host.find_first_of("/:@ ?#") != std::string::npos)
    throw EConversionServiceError(_("Ungültige Adresse des Konvertierungsdienstes!"));
  return "https://" + Host + ":443/bc/BricsCadAPI.dll/";
}

TDSRestConnection::TDSRestConnection(TConversionServiceSettings aSettings) : FSettings(std::move(aSettings)) {
  // Runs once, at the first connection, and before curl_easy_init needs it.
  static TCurlGlobal global;
  // BaseUrl may throw. It runs before the handle exists because the destructor is not called for a
  // half-built object and the handle would leak.
  FBaseUrl = FSettings.BaseUrl();
  FCurl = curl_easy_init();
  if (!FCurl) throw EConversionServiceError(_("Verbindung zum Konvertierungsdienst fehlgeschlagen"));
}

TDSRestConnection::~TDSRestConnection() { curl_easy_cleanup(static_cast<CURL*>(FCurl)); }

std::string TDSRestConnection::Execute(const std::string& aRequest, const std::string& aMethod,
                                       const std::vector<std::string>& aParams, const std::string* aBody) {
  CURL* curl = static_cast<CURL*>(FCurl);
  // Drops the options of the previous call, such as POST and the pointer to its local answer, but
  // keeps open connections for reuse.
  curl_easy_reset(curl);
  // "Class.Method": class and method become path segments; a quoted
  // method name keeps its quotes, so the service takes it literally.
  const std::size_t dot = aMethod.find('.');
  std::string url = FBaseUrl + "datasnap/rest/" + Escape(curl, aMethod.substr(0, dot)) + "/" +
                    Escape(curl, aMethod.substr(dot + 1));
  // Parameters are positional path segments, so their order is part of the protocol.
  for (const std::string& p : aParams) url += "/" + Escape(curl, p);

  TAnswer answer;
  answer.Limit = FSettings.MaxAnswerBytes;
  // curl does not copy the list; it must live until the request has finished and is freed after
  // that.
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Limits the whole transfer including the download, not just the wait for an answer.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, FSettings.TimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(FSettings.TimeoutSeconds, 30L));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteAnswer);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  if (!FSettings.CAFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, FSettings.CAFile.c_str());
  if (aRequest == "POST") {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps only the pointer, so the caller's body must stay unchanged until the request
    // returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, aBody ? aBody->c_str() : "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(aBody ? aBody->size() : 0));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  // The URL carries the token: no message below names it.
  if (answer.TooLarge) throw EConversionServiceError(_("Antwort des Konvertierungsdienstes zu groß!"));
  // Tested after TooLarge, since a transfer stopped by WriteAnswer ends with a curl error too.
  if (rc != CURLE_OK)
    throw EConversionServiceError(_("Verbindung zum Konvertierungsdienst fehlgeschlagen") + ": " + curl_easy_strerror(rc));

  // Parsing without exceptions gives a discarded value for broken JSON, which then fails the
  // is_object tests.
  nlohmann::json j = nlohmann::json::parse(answer.Body, nullptr, false);
  // Comes before the status test so that the service's own error text is not replaced by the
  // general message.
  if (j.is_object() && j.contains("error") && j["error"].is_string())
    throw EConversionServiceError(_("Der Konvertierungsdienst meldet einen Fehler") + ": " + j["error"].get<std::string>());
  if (status != 200 || !j.is_object() || !j.contains("result") || !j["result"].is_array() || j["result"].empty())
    throw EConversionServiceError(_("Ungültige Antwort des Konvertierungsdienstes!"));
  // A string keeps its JSON quotes here; StringResult removes them.
  return j["result"][0].dump();
}

std::string BricsCadAPIClient::StringResult(const std::string& json) {
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_string()) throw EConversionServiceError(_("Ungültige Antwort des Konvertierungsdienstes!"));
  return j.get<std::string>();
}

std::string BricsCadAPIClient::EchoString(const std::string& Value) {
  return StringResult(FConnection.Execute("GET", "BricsCadAPI.EchoString", {Value}, nullptr));
}

std::string BricsCadAPIClient::GetSessionID() {
  return StringResult(FConnection.Execute("GET", "BricsCadAPI.GetSessionID", {}, nullptr));
}

std::string BricsCadAPIClient::UploadFile(const std::string& aToken, const std::string& aSessionID,
                                          const std::string& aFilePartAsBase64) {
  // The chunk travels in the body, while token and session are still path segments.
  return StringResult(
      FConnection.Execute("POST", "BricsCadAPI.\"UploadFile\"", {aToken, aSessionID}, &aFilePartAsBase64));
}

std::string BricsCadAPIClient::ConvertFile(const std::string& aToken, const std::string& aSessionID,
                                           const std::string& aSourceFileExtension,
                                           const std::string& aDestFileExtension) {
  return StringResult(FConnection.Execute("GET", "BricsCadAPI.ConvertFile",
                                          {aToken, aSessionID, aSourceFileExtension, aDestFileExtension}, nullptr));
}

std::string BricsCadAPIClient::DownloadConvertedFile(const std::string& aToken, const std::string& aSessionID) {
  return StringResult(FConnection.Execute("GET", "BricsCadAPI.DownloadConvertedFile", {aToken, aSessionID}, nullptr));
}

std::int32_t BricsCadAPIClient::GetMaxFileSizeBytes() {
  nlohmann::json j = nlohmann::json::parse(FConnection.Execute("GET", "BricsCadAPI.GetMaxFileSizeBytes", {}, nullptr),
                                           nullptr, false);
  // 3000000000 is an integer but above INT32_MAX, so it is refused instead of being cut to 32
  // bits.
  if (!j.is_number_integer() || j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX)
    throw EConversionServiceError(_("Ungültige Antwort des Konvertierungsdienstes!"));
  return static_cast<std::int32_t>(j.get<std::int64_t>());
}

BricsCadAPIClient& TClientModule1::GetBricsCadAPIClient() {
  // The proxy holds a reference to DSRestConnection1, so it must not outlive this module.
  if (!BricsCadAPIClientProxy) BricsCadAPIClientProxy = std::make_unique<BricsCadAPIClient>(DSRestConnection1);
  return *BricsCadAPIClientProxy;
}

}  // namespace kelmoria::cadopus
