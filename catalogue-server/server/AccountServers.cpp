/*
 * Calls the methods of a remote portal server over HTTP and turns its JSON answers into values, or
 * into an EServerCallError with German text. A typed proxy method passes its arguments to one of
 * the Call helpers, Run keeps them in a command per method, and TDSRestConnection builds the URL,
 * sends it with libcurl and unpacks the answer. The connection keeps one curl handle and the
 * server's session id between calls, and nothing here locks them, so a connection serves one
 * thread at a time. TAccountServers sits on top, makes a new client connection for every call and
 * checks the shape of what comes back. PortalAccountServers hands out such objects only when a
 * host is set.
 */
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

// Exists for its constructor: libcurl wants its global set-up done before the first easy handle is
// made. The one instance is the static local in the TDSRestConnection constructor.
struct TCurlGlobal {
  TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// What the two curl callbacks gather during one transfer. Send makes a new one for each request
// and passes its address as the user pointer of both, so it has to outlive curl_easy_perform.
struct TReply {
  std::string Body;
  std::string StatusLine;
  std::string Pragma;
  std::string ContentType;
  // Most bytes the body may have. With the starting value 0 the first byte would already be
  // refused, so Send sets it before the transfer.
  std::size_t Limit = 0;
  // Tells an abort by OnBody from a transfer that broke off by itself; curl reports both only as
  // an error code.
  bool TooLarge = false;
};

// Curl's write callback, called once for each piece of the body as it arrives. It must return the
// number of bytes it took; any other number ends the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<TReply*>(user);
  const std::size_t n = size * count;
  // Checked before the piece is added, so Body never grows past Limit. With Limit 10 and 8 bytes
  // held, a piece of 2 still fits, while a piece of 3 is refused whole.
  if (r->Body.size() + n > r->Limit) {
    r->TooLarge = true;
    // Fewer bytes than were offered: curl stops here with a write error instead of loading the
    // rest of an oversized answer.
    return 0;
  }
  r->Body.append(data, n);
  return n;
}

// Takes line ends and blanks off the end but only blanks off the front; tabs stay. A text of
// nothing but blanks becomes empty, and the substr below then starts at 0, which is valid for an
// empty string too.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

std::string Lower(std::string s) {
  // The lambda takes an unsigned char because tolower is undefined for negative values, which a
  // plain char above 0x7F can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Curl's header callback, called with one whole header line at a time, status line and closing
// blank line included. The data has no terminating zero, hence the copy by length. Each path
// returns n, since a smaller number would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<TReply*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // a new status line (after a 100 Continue or a redirect) starts over
    r->StatusLine = Trimmed(line);
    // Without this the session id or charset of an interim answer would still stand when the final
    // answer does not send that header.
    r->Pragma.clear();
    r->ContentType.clear();
    return n;
  }
  const std::size_t colon = line.find(':');
  // The blank line that closes the headers ends up here, as does any other line without a colon.
  if (colon == std::string::npos) return n;
  // Header names are compared in lower case because HTTP does not distinguish case in them; the
  // value keeps its case, which the session id needs. When a header comes twice, the later one
  // replaces the earlier.
  const std::string name = Lower(line.substr(0, colon));
  const std::string value = Trimmed(line.substr(colon + 1));
  if (name == "pragma") r->Pragma = value;
  if (name == "content-type") r->ContentType = value;
  return n;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// Each Latin-1 byte has the number of its Unicode character, so no table is needed: values below
// 0x80 stay one byte and the rest become two. The result is at most twice as long as the input.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The first byte carries the upper two bits and the second the lower six. For 0xE4 (ä): 0xE4
      // >> 6 is 3, giving 0xC3, and 0xE4 & 0x3F is 0x24, giving 0xA4.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The answer's text in UTF-8: its charset, ISO-8859-1 when it names none.
std::string DecodedBody(const TReply& r) {
  // The whole header value is put in lower case, so "Charset=UTF-8" is found like "charset=utf-8".
  const std::string type = Lower(r.ContentType);
  const std::size_t cs = type.find("charset=");
  // The 8 is the length of "charset=". All that follows is taken, further parameters included,
  // which is why the comparison below looks only at the beginning.
  std::string charset = cs == std::string::npos ? "iso-8859-1" : type.substr(cs + 8);
  // The charset may stand in quotes, as in charset="utf-8"; with them left in, the prefix test
  // would miss it.
  charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  if (charset.rfind("utf-8", 0) == 0 || charset.rfind("utf8", 0) == 0) return r.Body;
  // Every charset that is not UTF-8 is read as ISO-8859-1, whatever name it has. That conversion
  // cannot fail, as each byte has a character.
  return Latin1ToUtf8(r.Body);
}

// "Class.Method" → the method's name without quotes, for messages.
std::string CallName(const std::string& command) {
  // Without a dot find gives npos, and npos + 1 wraps to 0, so the whole command is taken as the
  // name.
  std::string name = command.substr(command.find('.') + 1);
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  return name;
}

// A JSON string gives its bare text, anything else its JSON form: "17" and 17 both become 17,
// while null becomes the word null. Ids and error texts can therefore arrive as either kind.
std::string PathText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

// Reads the machine-wide portal settings. An empty Host is a valid outcome and means that no
// portal is used; PortalAccountServers then returns no factory, and BaseUrl refuses to build an
// address.
TPortalSettings TPortalSettings::FromRegistry() {
  using registry::THive;
  TPortalSettings s;
  s.Host = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalHost");
  s.CAFile = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalCAFile");
  // One registry number in seconds sets both time-outs, which are held in milliseconds: 15 becomes
  // 15000. Zero or a negative number leaves the defaults of TPortalSettings in force.
  if (const std::int32_t t = TqvoConfig::ReadRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "PortalTimeout");
      t > 0)
    s.ConnectTimeoutMs = s.ReadTimeoutMs = static_cast<long>(t) * 1000;
  return s;
}

// Makes one value fit into one URL path segment by writing bytes as % and two hex digits. It works
// on bytes, so ä in UTF-8 becomes %C3%A4. The percent sign is escaped as well, so a value must
// come in unencoded: "%20" would turn into "%2520". An empty value stays empty.
std::string EncodePathValue(const std::string& value) {
  // Printable characters that would be misread in a path or are not allowed there. The slash
  // matters most: "a/b" has to arrive as one argument, a%2Fb, not as two.
  static const std::string kEscaped = " #%./:?\\^`{|}";
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    // Everything outside '!' to '~' is escaped: control characters, the blank, DEL and all bytes
    // of multi-byte UTF-8 characters. The loop variable is unsigned, so those last ones compare as
    // large numbers, not as negative ones.
    if (c < '!' || c > '~' || kEscaped.find(static_cast<char>(c)) != std::string::npos) {
      out += '%';
      // High half first: '/' is 0x2F and gives '2' and then 'F'.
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
  // A static local is built once, by the first connection of the process, and the language makes
  // threads that arrive together wait for it. No connection can reach curl_easy_init before this
  // has run.
  static TCurlGlobal global;
}

TDSRestConnection::~TDSRestConnection() {
  // The handle is made by the first Send, so a connection that never sent anything has none to
  // release. The cleanup also closes the network connection that curl keeps open between calls.
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::string TDSRestConnection::BaseUrl() const {
  const std::string& host = settings_.Host;
  if (host.empty()) throw EServerCallError(_("Kein Portal-Server für Anmeldung und Verwaltung eingestellt."), 0);
  std::string base;
  if (host.rfind("http://", 0) == 0) {
    // a service on this machine only: a token never crosses a network in clear
    std::string authority = host.substr(7);
    // One closing slash is accepted and dropped. A second one would remain in authority and is
    // refused by the character check below.
    if (!authority.empty() && authority.back() == '/') authority.pop_back();
    // From here authority keeps the port for the URL, while name is cut down to the bare host for
    // the loopback test.
    std::string name = authority;
    if (!name.empty() && name[0] == '[') {
      // An IPv6 address has colons of its own, so it ends at its bracket: "[::1]:8080" gives
      // "[::1]". If the closing bracket is absent, npos + 1 is 0, name becomes empty and the host
      // is refused.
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
  // The path is inserted as it stands, unlike the call arguments, so it must already be fit for a
  // URL and have no slash at either end.
  if (!urlPath_.empty()) base += "/" + urlPath_;
  return base + "/";
}

// Calls one server method: the arguments become path segments in order, the body and filter are
// optional, and the first element of the answer's "result" array comes back. With cacheVariant the
// same URL is asked with a different Accept header, and the result is then a reference for
// FetchCached. Returns null when no result is wanted or the answer has no result array.
json TDSRestConnection::Execute(const std::string& requestType, const std::string& command,
                                const std::vector<std::string>& pathArgs, const json* body,
                                const std::string& filter, bool cacheVariant, bool hasResult) {
  // For error messages only, so that they name the method and not the URL.
  const std::string call = CallName(command);
  std::string url = BaseUrl() + "datasnap/rest/";
  {
    std::string cmd = command;
    // Class and method are two path segments; only the first dot separates them.
    if (const std::size_t dot = cmd.find('.'); dot != std::string::npos) cmd[dot] = '/';
    // The quotes around the names of POST methods are part of the command and travel encoded:
    // Class."updateUsers" becomes Class/%22updateUsers%22/. The command is not run through
    // EncodePathValue, which would also escape its slash.
    for (char c : cmd) url += c == '"' ? std::string("%22") : std::string(1, c);
    url += "/";
  }
  // Arguments have no names on the wire, only their position. An empty one still adds its slash,
  // so those after it do not move up.
  for (const auto& a : pathArgs) url += EncodePathValue(a) + "/";
  // The filter may come with or without its question mark and is added unencoded, so the caller
  // has to encode the values in it.
  if (!filter.empty()) url += filter[0] == '?' ? filter : "?" + filter;
  const json answer = Send(call, url, requestType, body, cacheVariant ? "application/rest" : "application/JSON");
  // Send has already thrown if the call was refused or the answer was no JSON, so even a call
  // without a result has its success checked.
  if (!hasResult) return nullptr;
  // An answer of another shape counts as a null result and not as an error; the Call helpers turn
  // that into an empty text, 0 or false.
  if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_array()) return nullptr;
  // An empty array is different from a missing one and raises, because the element read below
  // would not exist.
  if (answer["result"].empty())
    throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers enthält kein Ergebnis."), 0);
  // Only the first element is handed on, as a copy; further elements of the array are dropped.
  return answer["result"][0];
}

// Fetches the value behind a reference that a cache call returned. The request goes through this
// connection's Send and so carries its current session id.
json TDSRestConnection::FetchCached(const std::string& reference) {
  // the reference is the server's ("0/0/0"): each part stays one path segment
  std::string url = BaseUrl() + "datasnap/cache/";
  std::size_t from = 0;
  // The condition uses <= so that an empty rest is still visited after a closing slash; find then
  // gives npos and the loop ends. For "0/0/0" the loop adds "0/" three times. Encoding the
  // reference in one go would turn its slashes into %2F.
  while (from <= reference.size()) {
    const std::size_t slash = reference.find('/', from);
    const std::string part = reference.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    // Empty parts are left out, so leading, doubled or closing slashes make no empty segment. This
    // differs from Execute, where an empty argument keeps its place.
    if (!part.empty()) url += EncodePathValue(part) + "/";
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  const json answer = Send("cache", url, "GET", nullptr, "application/JSON");
  // A cached value may come wrapped in a result array or bare. Whatever lacks a non-empty array is
  // returned whole, so an empty result array does not raise here as it does in Execute.
  if (answer.is_object() && answer.contains("result") && answer["result"].is_array() && !answer["result"].empty())
    return answer["result"][0];
  return answer;
}

// Sends one request and returns the parsed answer. It throws when the transfer fails, the answer
// is too large, the status is outside 200 to 202 or the body is no JSON. It is also the one place
// where the session id is taken over or dropped. Any failure before an HTTP answer, and any
// unusable body, is reported with status 0.
json TDSRestConnection::Send(const std::string& call, const std::string& url, const std::string& requestType,
                             const json* body, const char* accept) {
  // Made at first use and then kept, which lets curl use an open network connection again for the
  // next call.
  if (!curl_) curl_ = curl_easy_init();
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) throw EServerCallError(call + ": " + _("Verbindung zum Portal-Server konnte nicht angelegt werden."), 0);
  // Clears all options but keeps open connections. The last call left pointers to its own local
  // variables in the handle, and those are gone by now. As a consequence every option needed must
  // be set again below.
  curl_easy_reset(curl);
  TReply reply;
  reply.Limit = settings_.MaxAnswerBytes;
  curl_slist* headers = nullptr;
  // curl_slist_append copies the text, so the temporary string may vanish after the statement. The
  // function returns the head of the list, which is why headers is assigned each time.
  headers = curl_slist_append(headers, (std::string("Accept: ") + accept).c_str());
  headers = curl_slist_append(headers, "Content-Type: text/plain;charset=UTF-8");
  headers = curl_slist_append(headers, "If-Modified-Since: Mon, 1 Oct 1990 05:00:00 GMT");
  headers = curl_slist_append(headers, "Connection: Keep-Alive");
  // The first call has no id and sends none; the server gives one with its answer, and later calls
  // name it to stay in the same session.
  if (!sessionId_.empty()) headers = curl_slist_append(headers, ("Pragma: dssession=" + sessionId_).c_str());
  // Declared outside the if because curl keeps only a pointer to it and it has to live until the
  // transfer is done.
  std::string payload;
  if (body) payload = body->dump(-1, ' ', true);  // everything outside ASCII as \u escapes
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Limits the handle to these two schemes, whatever else the installed libcurl can speak.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.ConnectTimeoutMs);
  // the read time-out: an answer that stalls that long ends the call
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit of 1 byte per second this ends a call after that many seconds of near
  // silence; a slow but steady answer may take longer in total. The option counts whole seconds
  // and 0 would switch the check off, so 400 ms, which divides to 0, is raised to 1.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, settings_.ReadTimeoutMs / 1000));
  // The certificate must come from a known authority, and the next option demands that it is made
  // out to the host called. Both matter only for https.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // A file named here replaces curl's default set of authorities for this handle; without one the
  // default stays.
  if (!settings_.CAFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.CAFile.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
  // Any request type other than POST is sent as GET, and a body given with it is not sent.
  if (requestType == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    // The length is given explicitly so that curl does not have to measure the text. The option
    // reads a curl_off_t, and as the call is variadic nothing would convert another type, hence
    // the cast. A POST without a body sends length 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  // Curl does not copy the list, so it may be freed only after the transfer, on success and
  // failure alike; this is why the free comes before the first throw below.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  // Stays 0 when no answer arrived at all.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

  // The URL carries the token: no message names it.
  if (reply.TooLarge) throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers ist zu groß."), 0);
  // The size check has to come first: an abort by OnBody also makes rc a write error, and the user
  // would be told that the server cannot be reached.
  if (rc != CURLE_OK)
    throw EServerCallError(call + ": " + _("Der Portal-Server ist nicht erreichbar oder brach die Antwort ab") +
                               " (" + curl_easy_strerror(rc) + ")",
                           0);
  // The last argument makes the parser return a discarded value instead of throwing. Parsing comes
  // before the status check because a refusal may explain itself in JSON, while a refusal with an
  // HTML page must still be reported by its status.
  const json answer = json::parse(DecodedBody(reply), nullptr, false);
  // Redirects are not followed, as curl does so only on request, and so a 3xx status counts as a
  // refusal too.
  if (status < 200 || status > 202) {
    // The server no longer knows the session. The id is forgotten so that the next call begins a
    // new one; this call still fails and is not repeated. A 403 for another reason keeps the
    // session.
    if (status == 403 && answer.is_object() && answer.contains("SessionExpired")) sessionId_.clear();
    std::string message = reply.StatusLine.empty() ? "HTTP " + std::to_string(status) : reply.StatusLine;
    if (answer.is_object()) {
      // "error" is preferred when both members are present.
      const char* member = answer.contains("error") ? "error" : "SessionExpired";
      if (answer.contains(member)) {
        std::string text = PathText(answer[member]);
        if (!text.empty()) message += ":\n" + text;
      }
    }
    // The one error here that carries the HTTP status, so a caller can tell a refusal from a
    // server that was not reached.
    throw EServerCallError(call + ": " + _("Der Portal-Server lehnte den Aufruf ab") + ": " + message, status);
  }
  // Checked after the status, so that a refused call with an unreadable body is reported as
  // refused. An empty body is no JSON either and ends up here.
  if (answer.is_discarded())
    throw EServerCallError(call + ": " + _("Die Antwort des Portal-Servers ist kein JSON."), 0);
  // the session id only from an answer that was taken
  if (const std::size_t p = reply.Pragma.find("dssession="); p != std::string::npos) {
    // The 10 is the length of "dssession=". The id ends at the next comma or at the end of the
    // value: "dssession=12.34,x=900" gives 12.34. An answer without the entry leaves the id as it
    // was.
    std::string id = reply.Pragma.substr(p + 10);
    sessionId_ = id.substr(0, id.find(','));
  }
  return answer;
}

// ---- proxies ------------------------------------------------------------------

TDSRestClient::TCommand& TDSRestClient::Run(const char* requestType, const char* method, std::vector<std::string> path,
                                            const json* body, const std::string& filter, bool cacheVariant,
                                            bool hasResult) {
  // Commands are stored by bare method name, and the cache variant has a slot of its own. Both can
  // thus be used side by side without overwriting each other's arguments and result.
  std::string key = method;
  key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
  if (cacheVariant) key += "_Cache";
  // Makes a command on the first call of a method and finds the existing one afterwards.
  auto [it, made] = commands_.try_emplace(key);
  TCommand& c = it->second;
  // Request type and text are fixed by the first call; later calls under the same key use the
  // stored ones. A method must therefore always be called with the same request type. The text
  // keeps the quotes that the key lost.
  if (made) {
    c.RequestType = requestType;
    c.Text = serverClass_ + "." + method;
  }
  c.Path = std::move(path);
  // The command holds a copy of the body, and that copy is what gets sent.
  c.Body = body ? *body : json();
  c.Result = nullptr;  // the last result goes with the next call
  // The old result was cleared just before, so if Execute throws the slot holds null and not the
  // answer of an earlier call. The body's address is passed only when the caller gave one, since
  // an empty json would otherwise be sent as the text null.
  c.Result = connection_.Execute(c.RequestType, c.Text, c.Path, body ? &c.Body : nullptr, filter, cacheVariant,
                                 hasResult);
  return c;
}

namespace {

// Reports a result of the wrong JSON type, with the method, the type expected and the first 40
// characters of what came. As it never returns, the functions that end with it need no return
// statement after it.
[[noreturn]] void WrongKind(const std::string& text, const json& r, const char* expected) {
  std::string call = text.substr(text.find('.') + 1);
  call.erase(std::remove(call.begin(), call.end(), '"'), call.end());
  throw EServerCallError(call + ": " + _("Der Portal-Server gab keinen Wert der erwarteten Art zurück") + " (" +
                             expected + "): " + r.dump().substr(0, 40),
                         0);
}

}  // namespace

// Returns a reference into the stored command, not a copy. The next call of the same method on
// this client overwrites it, and it ends with the client; whoever needs the value longer has to
// copy it.
const json& TDSRestClient::CallJson(const char* requestType, const char* method, std::vector<std::string> path,
                                    const json* body, const std::string& filter) {
  return Run(requestType, method, std::move(path), body, filter, false).Result;
}

// For methods that return text. Null becomes an empty string, so a caller cannot tell the two
// apart; a result that is not a string comes back as its JSON text.
std::string TDSRestClient::CallText(const char* requestType, const char* method, std::vector<std::string> path,
                                    const json* body, const std::string& filter) {
  const TCommand& c = Run(requestType, method, std::move(path), body, filter, false);
  if (c.Result.is_null()) return {};
  return c.Result.is_string() ? c.Result.get<std::string>() : c.Result.dump();
}

// Null counts as 0. Otherwise the result must be a JSON integer: 5 is accepted, while 5.0 and "5"
// raise.
std::int64_t TDSRestClient::CallInt64(const char* requestType, const char* method, std::vector<std::string> path,
                                      const json* body, const std::string& filter) {
  const TCommand& c = Run(requestType, method, std::move(path), body, filter, false);
  if (c.Result.is_null()) return 0;
  if (c.Result.is_number_integer()) return c.Result.get<std::int64_t>();
  WrongKind(c.Text, c.Result, "Int64");
}

// Null counts as false, so false can mean "no" or "no result". Numbers and strings are not
// converted but raise.
bool TDSRestClient::CallBool(const char* requestType, const char* method, std::vector<std::string> path,
                             const json* body, const std::string& filter) {
  const TCommand& c = Run(requestType, method, std::move(path), body, filter, false);
  if (c.Result.is_null()) return false;
  if (c.Result.is_boolean()) return c.Result.get<bool>();
  WrongKind(c.Text, c.Result, "Boolean");
}

// For methods without a return value: the last argument makes Execute skip the result. Success
// shows only in the absence of an exception.
void TDSRestClient::CallNone(const char* requestType, const char* method, std::vector<std::string> path,
                             const json* body, const std::string& filter) {
  Run(requestType, method, std::move(path), body, filter, false, false);
}

// Runs the cache variant of a method and returns the server's reference as text, not the data. The
// _Cache methods below wrap it together with the connection, which is needed to fetch the value.
std::string TDSRestClient::CallCached(const char* requestType, const char* method, std::vector<std::string> path,
                                      const json* body, const std::string& filter) {
  const TCommand& c = Run(requestType, method, std::move(path), body, filter, true);
  if (c.Result.is_null()) return {};
  return c.Result.is_string() ? c.Result.get<std::string>() : c.Result.dump();
}

// The value travels as a path segment and is encoded there, so it may hold slashes and blanks.
std::string TAdmqvoSrvClient::EchoString(const std::string& Value, const std::string& ARequestFilter) {
  return CallText("GET", "EchoString", {Value}, nullptr, ARequestFilter);
}
// The pattern of most methods below: the token is the first path argument and further arguments
// follow in the order the server expects. The token is thus part of the URL, which is why error
// messages leave the URL out.
const nlohmann::json& TAdmqvoSrvClient::GetInactiveReasons(const std::string& aToken,
                                                           const std::string& ARequestFilter) {
  return CallJson("GET", "GetInactiveReasons", {aToken}, nullptr, ARequestFilter);
}
// Asks for the same method as its namesake but gets back a reference wrapped for later fetching.
// Its command is stored apart, so a reference returned by GetInactiveReasons stays valid.
TDSRestCachedJSONArray TAdmqvoSrvClient::GetInactiveReasons_Cache(const std::string& aToken,
                                                                  const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetInactiveReasons", {aToken}, nullptr, ARequestFilter));
}
// A server method of its own and not an alias: it has its own URL and its own stored result,
// independent of GetInactiveReasons. The other pairs with and without Get work the same way.
const nlohmann::json& TAdmqvoSrvClient::InactiveReasons(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "InactiveReasons", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::InactiveReasons_Cache(const std::string& Token,
                                                               const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "InactiveReasons", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::GetAddresses(const std::string& aToken, const std::string& ARequestFilter) {
  return CallJson("GET", "GetAddresses", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetAddresses_Cache(const std::string& aToken,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetAddresses", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::Addresses(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "Addresses", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Addresses_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "Addresses", {Token}, nullptr, ARequestFilter));
}
// Methods that take a JSON value are sent as POST, with the value as the body and the token still
// in the path. The quotes belong to the method name on the wire and are dropped only for the
// storage key and for messages.
const nlohmann::json& TAdmqvoSrvClient::updateAddress(const std::string& Token, const nlohmann::json& Value,
                                                      const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateAddress\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateAddress_Cache(const std::string& Token, const nlohmann::json& Value,
                                                              const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateAddress\"", {Token}, &Value, ARequestFilter));
}
// The id goes into the path as decimal text, so a GET without a body is enough. False is returned
// for a null result as well; a refused call throws.
bool TAdmqvoSrvClient::cancelAddress(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter) {
  return CallBool("GET", "cancelAddress", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::GetAddressesPortal(const std::string& aToken,
                                                           const std::string& ARequestFilter) {
  return CallJson("GET", "GetAddressesPortal", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetAddressesPortal_Cache(const std::string& aToken,
                                                                  const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetAddressesPortal", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::AddressesPortal(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "AddressesPortal", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::AddressesPortal_Cache(const std::string& Token,
                                                               const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "AddressesPortal", {Token}, nullptr, ARequestFilter));
}
// The result is the server's JSON answer to the post, kept in the command until the next
// PostAddress. The value passed in is copied and need not outlive the call.
const nlohmann::json& TAdmqvoSrvClient::PostAddress(const std::string& aToken, const nlohmann::json& aValue,
                                                    const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostAddress\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostAddress_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"PostAddress\"", {aToken}, &aValue, ARequestFilter));
}
bool TAdmqvoSrvClient::DeleteAddress(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteAddress", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::GetAllDefaultContacts(const std::string& aToken,
                                                              const std::string& ARequestFilter) {
  return CallJson("GET", "GetAllDefaultContacts", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetAllDefaultContacts_Cache(const std::string& aToken,
                                                                     const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetAllDefaultContacts", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::AllDefaultContacts(const std::string& Token,
                                                           const std::string& ARequestFilter) {
  return CallJson("GET", "AllDefaultContacts", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::AllDefaultContacts_Cache(const std::string& Token,
                                                                  const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "AllDefaultContacts", {Token}, nullptr, ARequestFilter));
}
// Token first, then address id: the server sees positions only, so swapping them would still give
// a well-formed URL.
const nlohmann::json& TAdmqvoSrvClient::GetContacts(const std::string& aToken, std::int64_t aAddressID,
                                                    const std::string& ARequestFilter) {
  return CallJson("GET", "GetContacts", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetContacts_Cache(const std::string& aToken, std::int64_t aAddressID,
                                                           const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "GetContacts", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::Contacts(const std::string& Token, std::int64_t AddressID,
                                                 const std::string& ARequestFilter) {
  return CallJson("GET", "Contacts", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Contacts_Cache(const std::string& Token, std::int64_t AddressID,
                                                        const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "Contacts", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::updateContacts(const std::string& Token, const nlohmann::json& Value,
                                                       const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateContacts\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateContacts_Cache(const std::string& Token, const nlohmann::json& Value,
                                                               const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateContacts\"", {Token}, &Value, ARequestFilter));
}
// The same shape as cancelAddress: token and id in the path, a yes or no as the result.
bool TAdmqvoSrvClient::cancelContacts(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter) {
  return CallBool("GET", "cancelContacts", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::PostContact(const std::string& aToken, const nlohmann::json& aValue,
                                                    const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostContact\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostContact_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"PostContact\"", {aToken}, &aValue, ARequestFilter));
}
bool TAdmqvoSrvClient::DeleteContact(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteContact", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
// The filter is the only argument that ends up in the query part of the URL; token and address id
// are path segments.
const nlohmann::json& TAdmqvoSrvClient::GetActivities(const std::string& aToken, std::int64_t aAddressID,
                                                      const std::string& ARequestFilter) {
  return CallJson("GET", "GetActivities", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetActivities_Cache(const std::string& aToken, std::int64_t aAddressID,
                                                             const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "GetActivities", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::Activities(const std::string& Token, std::int64_t AddressID,
                                                   const std::string& ARequestFilter) {
  return CallJson("GET", "Activities", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Activities_Cache(const std::string& Token, std::int64_t AddressID,
                                                          const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "Activities", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::updateActivities(const std::string& Token, const nlohmann::json& Value,
                                                         const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateActivities\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateActivities_Cache(const std::string& Token, const nlohmann::json& Value,
                                                                 const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateActivities\"", {Token}, &Value, ARequestFilter));
}
bool TAdmqvoSrvClient::cancelActivities(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter) {
  return CallBool("GET", "cancelActivities", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
// Sent as POST with the activity as the body; only the token stands in the path.
const nlohmann::json& TAdmqvoSrvClient::PostActivity(const std::string& aToken, const nlohmann::json& aValue,
                                                     const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostActivity\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostActivity_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                             const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"PostActivity\"", {aToken}, &aValue, ARequestFilter));
}
bool TAdmqvoSrvClient::DeleteActivity(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteActivity", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::GetVertriebsgebiete(const std::string& aToken,
                                                            const std::string& ARequestFilter) {
  return CallJson("GET", "GetVertriebsgebiete", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetVertriebsgebiete_Cache(const std::string& aToken,
                                                                   const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetVertriebsgebiete", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::Vertriebsgebiete(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "Vertriebsgebiete", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Vertriebsgebiete_Cache(const std::string& Token,
                                                                const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "Vertriebsgebiete", {Token}, nullptr, ARequestFilter));
}
// The name is quoted like that of every POST method here; GET methods have theirs bare.
const nlohmann::json& TAdmqvoSrvClient::updateVertriebsgebiete(const std::string& Token, const nlohmann::json& Value,
                                                               const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateVertriebsgebiete\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateVertriebsgebiete_Cache(const std::string& Token,
                                                                       const nlohmann::json& Value,
                                                                       const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateVertriebsgebiete\"", {Token}, &Value, ARequestFilter));
}
bool TAdmqvoSrvClient::cancelVertriebsgebiete(const std::string& Token, std::int64_t ID,
                                              const std::string& ARequestFilter) {
  return CallBool("GET", "cancelVertriebsgebiete", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::PostVertriebsgebiet(const std::string& aToken, const nlohmann::json& aValue,
                                                            const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostVertriebsgebiet\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostVertriebsgebiet_Cache(const std::string& aToken,
                                                                    const nlohmann::json& aValue,
                                                                    const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"PostVertriebsgebiet\"", {aToken}, &aValue, ARequestFilter));
}
bool TAdmqvoSrvClient::DeleteVertriebsgebiet(const std::string& aToken, std::int64_t aID,
                                             const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteVertriebsgebiet", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::GetUsers(const std::string& aToken, const std::string& ARequestFilter) {
  return CallJson("GET", "GetUsers", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetUsers_Cache(const std::string& aToken, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetUsers", {aToken}, nullptr, ARequestFilter));
}
// Takes an address id besides the token, unlike GetUsers, which sends the token alone.
const nlohmann::json& TAdmqvoSrvClient::Users(const std::string& aToken, std::int64_t aAddressID,
                                              const std::string& ARequestFilter) {
  return CallJson("GET", "Users", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Users_Cache(const std::string& aToken, std::int64_t aAddressID,
                                                     const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "Users", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::GetUserGroups(const std::string& aToken, const std::string& ARequestFilter) {
  return CallJson("GET", "GetUserGroups", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetUserGroups_Cache(const std::string& aToken,
                                                             const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetUserGroups", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::AllUsers(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "AllUsers", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::AllUsers_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "AllUsers", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::OwnUsers(const std::string& Token, std::int64_t AddressID,
                                                 const std::string& ARequestFilter) {
  return CallJson("GET", "OwnUsers", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::OwnUsers_Cache(const std::string& Token, std::int64_t AddressID,
                                                        const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "OwnUsers", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::updateUsers(const std::string& Token, const nlohmann::json& Value,
                                                    const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateUsers\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateUsers_Cache(const std::string& Token, const nlohmann::json& Value,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("POST", "\"updateUsers\"", {Token}, &Value, ARequestFilter));
}
// Differs from updateUsers only in the server method called; token, body and kind of result are
// the same.
const nlohmann::json& TAdmqvoSrvClient::updateUsersPortal(const std::string& Token, const nlohmann::json& Value,
                                                          const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateUsersPortal\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateUsersPortal_Cache(const std::string& Token, const nlohmann::json& Value,
                                                                  const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateUsersPortal\"", {Token}, &Value, ARequestFilter));
}
bool TAdmqvoSrvClient::cancelUsers(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter) {
  return CallBool("GET", "cancelUsers", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::UserGroups(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "UserGroups", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::UserGroups_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "UserGroups", {Token}, nullptr, ARequestFilter));
}
// The cache variant of this method wraps its reference as an object, where the list methods wrap
// theirs as an array.
const nlohmann::json& TAdmqvoSrvClient::User(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "User", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::User_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("GET", "User", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::PostUser(const std::string& aToken, const nlohmann::json& aValue,
                                                 const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostUser\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostUser_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                         const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("POST", "\"PostUser\"", {aToken}, &aValue, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::PostUserPortal(const std::string& aToken, const nlohmann::json& aValue,
                                                       const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostUserPortal\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostUserPortal_Cache(const std::string& aToken, const nlohmann::json& aValue,
                                                               const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"PostUserPortal\"", {aToken}, &aValue, ARequestFilter));
}
bool TAdmqvoSrvClient::DeleteUser(const std::string& aToken, std::int64_t aID, const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteUser", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
// The result is used as the server sent it. Its shape is not checked here, so a caller has to be
// ready for null.
const nlohmann::json& TAdmqvoSrvClient::GetUserInfo(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "GetUserInfo", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::GetUserInfo_Cache(const std::string& Token,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("GET", "GetUserInfo", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::UserInfo(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "UserInfo", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::UserInfo_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("GET", "UserInfo", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::GetCompleteManuList(const std::string& aToken,
                                                            const std::string& ARequestFilter) {
  return CallJson("GET", "GetCompleteManuList", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetCompleteManuList_Cache(const std::string& aToken,
                                                                   const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetCompleteManuList", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::CompleteManuList(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "CompleteManuList", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::CompleteManuList_Cache(const std::string& Token,
                                                                const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "CompleteManuList", {Token}, nullptr, ARequestFilter));
}
// TAccountServers::GetManuList uses this method and copies the result before its connection ends.
const nlohmann::json& TAdmqvoSrvClient::GetManuList(const std::string& aToken, std::int64_t aAddressID,
                                                    const std::string& ARequestFilter) {
  return CallJson("GET", "GetManuList", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetManuList_Cache(const std::string& aToken, std::int64_t aAddressID,
                                                           const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "GetManuList", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::GetManuListPortal(const std::string& aToken,
                                                          const std::string& ARequestFilter) {
  return CallJson("GET", "GetManuListPortal", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetManuListPortal_Cache(const std::string& aToken,
                                                                 const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetManuListPortal", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::ManuList(const std::string& Token, std::int64_t AddressID,
                                                 const std::string& ARequestFilter) {
  return CallJson("GET", "ManuList", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ManuList_Cache(const std::string& Token, std::int64_t AddressID,
                                                        const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "ManuList", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::ManuListPortal(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "ManuListPortal", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ManuListPortal_Cache(const std::string& Token,
                                                              const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "ManuListPortal", {Token}, nullptr, ARequestFilter));
}
// The only kind of POST here with two path arguments: the address id stands in the path and the
// list itself in the body.
const nlohmann::json& TAdmqvoSrvClient::updateManuList(const std::string& Token, std::int64_t AddressID,
                                                       const nlohmann::json& Value, const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateManuList\"", {Token, std::to_string(AddressID)}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateManuList_Cache(const std::string& Token, std::int64_t AddressID,
                                                               const nlohmann::json& Value,
                                                               const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(), CallCached("POST", "\"updateManuList\"",
                                                          {Token, std::to_string(AddressID)}, &Value, ARequestFilter));
}
bool TAdmqvoSrvClient::cancelManuList(const std::string& Token, std::int64_t ID, const std::string& ARequestFilter) {
  return CallBool("GET", "cancelManuList", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
// The server returns no value, so the result is not read and failure shows only as an exception.
// There is no filter parameter; the empty braces pass an empty one.
void TAdmqvoSrvClient::updateGetManuList(const std::string& aToken, std::int64_t aAddressID,
                                         const nlohmann::json& aValue) {
  CallNone("POST", "\"updateGetManuList\"", {aToken, std::to_string(aAddressID)}, &aValue, {});
}
// Needs no token. With no path arguments the URL ends after the method name, and a filter follows
// directly as ?name=value.
const nlohmann::json& TAdmqvoSrvClient::GetManufacturerOverview(const std::string& ARequestFilter) {
  return CallJson("GET", "GetManufacturerOverview", {}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetManufacturerOverview_Cache(const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(),
                                CallCached("GET", "GetManufacturerOverview", {}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::ManufacturerOverview(const std::string& ARequestFilter) {
  return CallJson("GET", "ManufacturerOverview", {}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ManufacturerOverview_Cache(const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "ManufacturerOverview", {}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::PostHaendlerHerstellerMap(const std::string& aToken,
                                                                  const nlohmann::json& aValue,
                                                                  const std::string& ARequestFilter) {
  return CallJson("POST", "\"PostHaendlerHerstellerMap\"", {aToken}, &aValue, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::PostHaendlerHerstellerMap_Cache(const std::string& aToken,
                                                                          const nlohmann::json& aValue,
                                                                          const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(
      Connection(), CallCached("POST", "\"PostHaendlerHerstellerMap\"", {aToken}, &aValue, ARequestFilter));
}
// The name has no quotes because this is a GET; the id identifies the entry and no body is sent.
bool TAdmqvoSrvClient::DeleteHaendlerHerstellerMap(const std::string& aToken, std::int64_t aID,
                                                   const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteHaendlerHerstellerMap", {aToken, std::to_string(aID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::updateHaendlerHerstellerMap(const std::string& Token,
                                                                    const nlohmann::json& Value,
                                                                    const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateHaendlerHerstellerMap\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateHaendlerHerstellerMap_Cache(const std::string& Token,
                                                                            const nlohmann::json& Value,
                                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(
      Connection(), CallCached("POST", "\"updateHaendlerHerstellerMap\"", {Token}, &Value, ARequestFilter));
}
bool TAdmqvoSrvClient::cancelHaendlerHerstellerMap(const std::string& Token, std::int64_t ID,
                                                   const std::string& ARequestFilter) {
  return CallBool("GET", "cancelHaendlerHerstellerMap", {Token, std::to_string(ID)}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::GetClientList(const std::string& aToken, std::int64_t aAddressID,
                                                      const std::string& ARequestFilter) {
  return CallJson("GET", "GetClientList", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetClientList_Cache(const std::string& aToken, std::int64_t aAddressID,
                                                             const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "GetClientList", {aToken, std::to_string(aAddressID)}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::ClientList(const std::string& Token, std::int64_t AddressID,
                                                   const std::string& ARequestFilter) {
  return CallJson("GET", "ClientList", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ClientList_Cache(const std::string& Token, std::int64_t AddressID,
                                                          const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(
      Connection(), CallCached("GET", "ClientList", {Token, std::to_string(AddressID)}, nullptr, ARequestFilter));
}
// Only the token is sent; any narrowing of the list has to come through the filter.
const nlohmann::json& TAdmqvoSrvClient::GetTodaysFiles(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "GetTodaysFiles", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetTodaysFiles_Cache(const std::string& Token,
                                                              const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetTodaysFiles", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::TodaysFiles(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "TodaysFiles", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::TodaysFiles_Cache(const std::string& Token,
                                                           const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "TodaysFiles", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::ArchivPortal(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "ArchivPortal", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ArchivPortal_Cache(const std::string& Token,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "ArchivPortal", {Token}, nullptr, ARequestFilter));
}
// Returns a number instead of JSON. A null result gives 0, so 0 may also mean that the server
// returned nothing.
std::int64_t TAdmqvoSrvClient::PostArchivPortal(const std::string& Token, const nlohmann::json& Value,
                                                const std::string& ARequestFilter) {
  return CallInt64("POST", "\"PostArchivPortal\"", {Token}, &Value, ARequestFilter);
}
std::int64_t TAdmqvoSrvClient::updateArchivPortal(const std::string& Token, const nlohmann::json& Value,
                                                  const std::string& ARequestFilter) {
  return CallInt64("POST", "\"updateArchivPortal\"", {Token}, &Value, ARequestFilter);
}
// The file name is a path segment, and the dot is among the escaped characters: "plan.pdf" is sent
// as plan%2Epdf. It must be passed unencoded.
bool TAdmqvoSrvClient::DeleteArchivPortal(const std::string& Token, const std::string& FileName,
                                          const std::string& ARequestFilter) {
  return CallBool("GET", "DeleteArchivPortal", {Token, FileName}, nullptr, ARequestFilter);
}
bool TAdmqvoSrvClient::cancelArchivPortal(const std::string& Token, const std::string& FileName,
                                          const std::string& ARequestFilter) {
  return CallBool("GET", "cancelArchivPortal", {Token, FileName}, nullptr, ARequestFilter);
}
const nlohmann::json& TAdmqvoSrvClient::ManufRequests(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "ManufRequests", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::ManufRequests_Cache(const std::string& Token,
                                                             const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "ManufRequests", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::updateManufRequests(const std::string& Token, const nlohmann::json& Value,
                                                            const std::string& ARequestFilter) {
  return CallJson("POST", "\"updateManufRequests\"", {Token}, &Value, ARequestFilter);
}
TDSRestCachedJSONObject TAdmqvoSrvClient::updateManufRequests_Cache(const std::string& Token,
                                                                    const nlohmann::json& Value,
                                                                    const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("POST", "\"updateManufRequests\"", {Token}, &Value, ARequestFilter));
}
// The returned reference holds the whole list in memory until the next GetLogs call or the end of
// the client; its size is bounded by MaxAnswerBytes.
const nlohmann::json& TAdmqvoSrvClient::GetLogs(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "GetLogs", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::GetLogs_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetLogs", {Token}, nullptr, ARequestFilter));
}
const nlohmann::json& TAdmqvoSrvClient::Logs(const std::string& Token, const std::string& ARequestFilter) {
  return CallJson("GET", "Logs", {Token}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAdmqvoSrvClient::Logs_Cache(const std::string& Token, const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "Logs", {Token}, nullptr, ARequestFilter));
}

std::string TAuthSrvClient::EchoString(const std::string& Value, const std::string& ARequestFilter) {
  return CallText("GET", "EchoString", {Value}, nullptr, ARequestFilter);
}
std::string TAuthSrvClient::GetSessionID(const std::string& ARequestFilter) {
  return CallText("GET", "GetSessionID", {}, nullptr, ARequestFilter);
}
std::string TAuthSrvClient::GetPublicKey(const std::string& ARequestFilter) {
  return CallText("GET", "GetPublicKey", {}, nullptr, ARequestFilter);
}
// The login data goes into the body and not into the path, so unlike a token it never becomes part
// of the URL. A null result comes back as an empty string.
std::string TAuthSrvClient::GetSessionToken(const nlohmann::json& aLogin, const std::string& ARequestFilter) {
  return CallText("POST", "\"GetSessionToken\"", {}, &aLogin, ARequestFilter);
}
// False covers a null result too. A server that cannot be reached or refuses the call throws, so
// false is always an answer that was received.
bool TAuthSrvClient::IsTokenValid(const std::string& aToken, const std::string& ARequestFilter) {
  return CallBool("GET", "IsTokenValid", {aToken}, nullptr, ARequestFilter);
}
// Gives 0 when the server returns null for the token.
std::int64_t TAuthSrvClient::GetAdressIDByToken(const std::string& aToken, const std::string& ARequestFilter) {
  return CallInt64("GET", "GetAdressIDByToken", {aToken}, nullptr, ARequestFilter);
}
const nlohmann::json& TAuthSrvClient::GetAdressAndUserIDByToken(const std::string& aToken,
                                                                const std::string& ARequestFilter) {
  return CallJson("GET", "GetAdressAndUserIDByToken", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONObject TAuthSrvClient::GetAdressAndUserIDByToken_Cache(const std::string& aToken,
                                                                        const std::string& ARequestFilter) {
  return TDSRestCachedJSONObject(Connection(),
                                 CallCached("GET", "GetAdressAndUserIDByToken", {aToken}, nullptr, ARequestFilter));
}
const nlohmann::json& TAuthSrvClient::GetSessionList(const std::string& aToken, const std::string& ARequestFilter) {
  return CallJson("GET", "GetSessionList", {aToken}, nullptr, ARequestFilter);
}
TDSRestCachedJSONArray TAuthSrvClient::GetSessionList_Cache(const std::string& aToken,
                                                            const std::string& ARequestFilter) {
  return TDSRestCachedJSONArray(Connection(), CallCached("GET", "GetSessionList", {aToken}, nullptr, ARequestFilter));
}
// The result is ignored. The call always sends an empty filter, and the token travels in the path
// as in the other methods.
void TAuthSrvClient::Logout(const std::string& Token) { CallNone("GET", "Logout", {Token}, nullptr, {}); }

// Works with a connection of its own that ends with the function, so no session or stored result
// passes from one call to the next.
TTokenAccount TAccountServers::GetAdressAndUserIDByToken(const std::string& token) {
  TAuthSrvClientConnection module(settings_);
  // Takes a copy of the result, which otherwise lives in the client's command.
  const json account = module.AuthSrv().GetAdressAndUserIDByToken(token);
  // Null lands here as well: a token without an account is an error and never an account with
  // default values.
  if (!account.is_object())
    throw EServerCallError("GetAdressAndUserIDByToken: " + _("Der Anmeldeserver gab kein Konto zum Token zurück."), 0);
  TTokenAccount a;
  // Either member may be missing and gets a default, and numbers are accepted like texts.
  // {"aid":17} gives Aid "17" and UserGroup "0". A member that is present but null gives the text
  // null and not the default.
  a.Aid = account.contains("aid") ? PathText(account["aid"]) : "-1";
  a.UserGroup = account.contains("usergroup") ? PathText(account["usergroup"]) : "0";
  return a;
}

// The number comes back as text, and a null answer from the server therefore becomes "0".
std::string TAccountServers::GetAdressIDByToken(const std::string& token) {
  TAuthSrvClientConnection module(settings_);
  return std::to_string(module.AuthSrv().GetAdressIDByToken(token));
}

namespace {

// The lists are read as arrays of objects; anything else fails the call.
json CheckedObjectList(json list, const char* call) {
  // Null is passed on as it is, so callers must expect null besides a list. An empty array passes
  // the check too.
  if (list.is_null()) return list;
  bool ok = list.is_array();
  // One element that is not an object spoils the whole list; nothing is filtered out.
  if (ok)
    for (const auto& e : list) ok = ok && e.is_object();
  if (!ok)
    throw EServerCallError(std::string(call) + ": " + _("Der Verwaltungsserver gab keine Liste von Objekten zurück."),
                           0);
  return list;
}

}  // namespace

// The client returns a reference into itself and ends with this function. CheckedObjectList takes
// its argument by value, so the list is copied before that happens and the result belongs to the
// caller.
json TAccountServers::GetManuList(const std::string& token, std::int64_t addressId) {
  TAdmqvoSrvClientConnection module(settings_);
  return CheckedObjectList(module.AdmqvoSrv().GetManuList(token, addressId), "GetManuList");
}

// Works without a token. The filter goes into the URL as given, so its values must already be
// encoded.
json TAccountServers::GetManufacturerOverview(const std::string& filter) {
  TAdmqvoSrvClientConnection module(settings_);
  return CheckedObjectList(module.AdmqvoSrv().GetManufacturerOverview(filter), "GetManufacturerOverview");
}

TAccountServersFactory PortalAccountServers(TPortalSettings settings) {
  // No host means no portal: the returned factory is empty, and the caller has to test it before
  // calling it.
  if (settings.Host.empty()) return {};
  // The factory owns its settings, so it does not depend on the caller's variable. Each call
  // copies them into a new TAccountServers, which makes the factory usable any number of times.
  // The host is not checked here; a malformed one raises at the first server call.
  return [settings = std::move(settings)] { return std::make_unique<TAccountServers>(settings); };
}

}  // namespace kelmoria::katalia
