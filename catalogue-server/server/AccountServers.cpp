#include "AccountServers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "Registry.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria::katalia {

namespace {

using nlohmann::json;

struct TCurlGlobal {
  TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct TReply {
  std::string Body;
  std::string StatusLine;
  std::string Pragma;
  std::string ContentType;
  std::size_t Limit = 0;
  bool TooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<TReply*>(user);
  const std::size_t n = size * count;
  if (r->Body.size() + n > r->Limit) {
    r->TooLarge = true;
    return 0;
  }
  r->Body.append(data, n);
  return n;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<TReply*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // a new status line (after a 100 Continue or a redirect) starts over
    r->StatusLine = Trimmed(line);
    r->Pragma.clear();
    r->ContentType.clear();
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return n;
  const std::string name = Lower(line.substr(0, colon));
  const std::string value = Trimmed(line.substr(colon + 1));
  if (name == "pragma") r->Pragma = value;
  if (name == "content-type") r->ContentType = value;
  return n;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The answer's text in UTF-8: its charset, ISO-8859-1 when it names none.
std::string DecodedBody(const TReply& r) {
  const std::string type = Lower(r.ContentType);
  const std::size_t cs = type.find("charset=");
  std::string charset = cs == std::string::npos ? "iso-8859-1" : type.substr(cs + 8);
  charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  if (charset.rfind("utf-8", 0) == 0 || charset.rfind("utf8", 0) == 0) return r.Body;
  return Latin1ToUtf8(r.Body);
}

// "Class.Method" → the method's name without quotes, for messages.
std::string CallName(const std::string& command) {
  std::string name = command.substr(command.find('.') + 1);
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  return name;
}

std::string PathText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

TPortalSettings TPortalSettings::FromRegistry() {
  using registry::THive;
  TPortalSettings s;
  s.Host = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalHost");
  s.CAFile = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalCAFile");
  if (const std::int32_t t = TqvoConfig::ReadRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalTimeout");
      t > 0)
    s.ConnectTimeoutMs = s.ReadTimeoutMs = static_cast<long>(t) * 1000;
  return s;
}

std::string EncodePathValue(const std::string& value) {
  static const std::string kEscaped = " #%./:?\\^`{|}";
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (c < '!' || c > '~' || kEscaped.find(static_cast<char>(c)) != std::string::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TDSRestConnection::TDSRestConnection(TPortalSettings settings, std::string urlPath)
    : settings_(std::move(settings)), urlPath_(std::move(urlPath)) {
  static TCurlGlobal global;
}

TDSRestConnection::~TDSRestConnection() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::string TDSRestConnection::BaseUrl() const {
  const std::string& host = settings_.Host;
  if (host.empty()) throw EServerCallError(_("Kein Portal-Server für Anmeldung und Verwaltung eingestellt."), 0);
  std::string base;
  if (host.rfind("http://", 0) == 0) {
    // a service on this machine only: a token never crosses a network in clear
    std::string authority = host.substr(7);
    if (!authority.empty() && authority.back() == '/') authority.pop_back();
    std::string name = authority;
    if (!name.empty() && name[0] == '[') {
      name = name.substr(0, name.find(']') + 1);
    } else if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
      name.resize(colon);
    }
    if (!IsLoopbackHost(name) || authority.find_first_of("/@?# ") != std::string::npos)
      throw EServerCallError(_("Ungesicherte Verbindung zum Portal-Server nur auf diesem Rechner erlaubt: ") + host, 0);
    base = "http://" + authority;
  } else {
    if (host.find("://") != std::string::npos || host.find_first_of("/:@ ?#\\") != std::string::npos)
      throw EServerCallError(_("Ungültiger Name des Portal-Servers: ") + host, 0);
    base = "https://" + host + ":443";
  }
  if (!urlPath_.empty()) base += "/" + urlPath_;
  return base + "/";
}

json TDSRestConnection::Execute(const std::string& requestType, const std::string& command,
                                const std::vector<std::string>& pathArgs, const json* body,
                                const std::string& filter) {
  const std::string call = CallName(command);
  std::string url = BaseUrl() + "datasnap/rest/";
  {
    std::string cmd = command;
    if (const std::size_t dot = cmd.find('.'); dot != std::string::npos) cmd[dot] = '/';
    for (char c : cmd) url += c == '"' ? std::string("%22") : std::string(1, c);
    url += "/";
  }
  for (const auto& a : pathArgs) url += EncodePathValue(a) + "/";
  if (!filter.empty()) url += filter[0] == '?' ? filter : "?" + filter;

  if (!curl_) curl_ = curl_easy_init();
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) throw EServerCallError(call + ": " + _("Verbindung zum Portal-Server konnte nicht angelegt werden."), 0);
  curl_easy_reset(curl);
  TReply reply;
  reply.Limit = settings_.MaxAnswerBytes;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: application/JSON");
  headers = curl_slist_append(headers, "Content-Type: text/plain;charset=UTF-8");
  headers = curl_slist_append(headers, "If-Modified-Since: Mon, 1 Oct 1990 05:00:00 GMT");
  headers = curl_slist_append(headers, "Connection: Keep-Alive");
  if (!sessionId_.empty()) headers = curl_slist_append(headers, ("Pragma: dssession=" + sessionId_).c_str());
  std::string payload;
  if (body) payload = body->dump(-1, ' ', true);  // everything outside ASCII as \u escapes
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.ConnectTimeoutMs);
  // the read time-out: an answer that stalls that long ends the call
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, settings_.ReadTimeoutMs / 1000));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.CAFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.CAFile.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
  if (requestType == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

  // The URL carries the token: no message names it.
  if (reply.TooLarge) throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers ist zu groß."), 0);
  if (rc != CURLE_OK)
    throw EServerCallError(call + ": " + _("Der Portal-Server ist nicht erreichbar oder brach die Antwort ab") +
                               " (" + curl_easy_strerror(rc) + ")",
                           0);
  const json answer = json::parse(DecodedBody(reply), nullptr, false);
  if (status < 200 || status > 202) {
    if (status == 403 && answer.is_object() && answer.contains("SessionExpired")) sessionId_.clear();
    std::string message = reply.StatusLine.empty() ? "HTTP " + std::to_string(status) : reply.StatusLine;
    if (answer.is_object()) {
      const char* member = answer.contains("error") ? "error" : "SessionExpired";
      if (answer.contains(member)) {
        std::string text = PathText(answer[member]);
        if (!text.empty()) message += ":\n" + text;
      }
    }
    throw EServerCallError(call + ": " + _("Der Portal-Server lehnte den Aufruf ab") + ": " + message, status);
  }
  if (answer.is_discarded())
    throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers ist kein JSON."), 0);
  // the session id only from an answer that was taken
  if (const std::size_t p = reply.Pragma.find("dssession="); p != std::string::npos) {
    std::string id = reply.Pragma.substr(p + 10);
    sessionId_ = id.substr(0, id.find(','));
  }
  if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_array()) return nullptr;
  if (answer["result"].empty())
    throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers enthält kein Ergebnis."), 0);
  return answer["result"][0];
}

json TAdmqvoSrvClient::GetManuList(const std::string& aToken, std::int64_t aAddressID, const std::string& filter) {
  return connection_.Execute("GET", "AdmqvoSrv.GetManuList", {aToken, std::to_string(aAddressID)}, nullptr, filter);
}

json TAdmqvoSrvClient::GetManufacturerOverview(const std::string& filter) {
  return connection_.Execute("GET", "AdmqvoSrv.GetManufacturerOverview", {}, nullptr, filter);
}

std::int64_t TAuthSrvClient::GetAdressIDByToken(const std::string& aToken, const std::string& filter) {
  const json r = connection_.Execute("GET", "AuthSrv.GetAdressIDByToken", {aToken}, nullptr, filter);
  if (r.is_null()) return 0;
  if (r.is_number_integer()) return r.get<std::int64_t>();
  throw EServerCallError(
      "GetAdressIDByToken: " + _("Der Anmeldeserver gab keine ganze Zahl zurück: ") + r.dump().substr(0, 40), 0);
}

json TAuthSrvClient::GetAdressAndUserIDByToken(const std::string& aToken, const std::string& filter) {
  return connection_.Execute("GET", "AuthSrv.GetAdressAndUserIDByToken", {aToken}, nullptr, filter);
}

TTokenAccount TAccountServers::GetAdressAndUserIDByToken(const std::string& token) {
  TAuthSrvClientConnection module(settings_);
  const json account = module.AuthSrv().GetAdressAndUserIDByToken(token);
  if (!account.is_object())
    throw EServerCallError("GetAdressAndUserIDByToken: " + _("Der Anmeldeserver gab kein Konto zum Token zurück."), 0);
  TTokenAccount a;
  a.Aid = account.contains("aid") ? PathText(account["aid"]) : "-1";
  a.UserGroup = account.contains("usergroup") ? PathText(account["usergroup"]) : "0";
  return a;
}

std::string TAccountServers::GetAdressIDByToken(const std::string& token) {
  TAuthSrvClientConnection module(settings_);
  return std::to_string(module.AuthSrv().GetAdressIDByToken(token));
}

namespace {

// The lists are read as arrays of objects; anything else fails the call.
json CheckedObjectList(json list, const char* call) {
  if (list.is_null()) return list;
  bool ok = list.is_array();
  if (ok)
    for (const auto& e : list) ok = ok && e.is_object();
  if (!ok)
    throw EServerCallError(std::string(call) + ": " + _("Der Verwaltungsserver gab keine Liste von Objekten zurück."),
                           0);
  return list;
}

}  // namespace

json TAccountServers::GetManuList(const std::string& token, std::int64_t addressId) {
  TAdmqvoSrvClientConnection module(settings_);
  return CheckedObjectList(module.AdmqvoSrv().GetManuList(token, addressId), "GetManuList");
}

json TAccountServers::GetManufacturerOverview(const std::string& filter) {
  TAdmqvoSrvClientConnection module(settings_);
  return CheckedObjectList(module.AdmqvoSrv().GetManufacturerOverview(filter), "GetManufacturerOverview");
}

TAccountServersFactory PortalAccountServers(TPortalSettings settings) {
  if (settings.Host.empty()) return {};
  return [settings = std::move(settings)] { return std::make_unique<TAccountServers>(settings); };
}

}  // namespace kelmoria::katalia
