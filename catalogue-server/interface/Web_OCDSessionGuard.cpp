/*
 * Stands between a transport and the catalogue module and decides which calls get through. A
 * session first logs on with the access key, if one is set, and may add a token that limits it to
 * certain manufacturers and their prices. Logon stores the outcome in keyGiven_ and granted_,
 * Refusal reads both before each other call, and what passes goes to InvokeWeb_OCD. The throttle
 * keeps wrong keys per address, so its waits outlast a single connection when sessions share it.
 * The key itself comes from a file named in the settings.
 */
#include "Web_OCDSessionGuard.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

#include <pugixml.hpp>

#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria::katalia {

namespace {

using rpc::TRpcAnswer;
using rpc::TRpcRequest;

// Used both when the token's list is stored and when it is searched, so ManfID matches in any
// case. The unsigned char matters because toupper is undefined for negative values.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Compares without telling by its time how much of the key was right.
bool SameKey(const std::string& a, const std::string& b) {
  // Unequal lengths count from the start: for "ab" against "abc" the loop finds no difference, and
  // only this 1 makes them unequal.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

TRpcAnswer Failed(std::int32_t code, std::string message) {
  TRpcAnswer a;
  a.Code = code;
  a.Message = std::move(message);
  return a;
}

// Gives null for a missing argument as well as for one that is not a text. The pointer goes into
// the request and lives as long as its arguments.
const std::string* TextArg(const TRpcRequest& r, std::size_t i) {
  return i < r.Args.size() ? std::get_if<std::string>(&r.Args[i]) : nullptr;
}

bool IsPriceMethod(std::int32_t id) { return id == dispid::pprPriceProfile || id == dispid::ocdGetArticlePricesDB14; }

// Methods that list every installed manufacturer regardless of a token.
bool IsUnfilteredList(std::int32_t id) { return id == dispid::ocdGetManufacturer || id == dispid::ocdGetManufacturerDB15; }

// Methods whose first text argument is not a manufacturer.
bool HasNoManufacturer(std::int32_t id) {
  // A new method whose first text is something else must be added here, or a token session would
  // look that text up as a manufacturer and refuse the call.
  return id == dispid::tarvikGetEcho || id == dispid::ocdGetManufacturerDB15_V2 || id == dispid::ocdGetManufacturerDates;
}

}  // namespace

// Only the first line counts, without blanks around it; a key with blanks inside is kept as it is.
std::string ReadAccessKeyFile(const std::string& path, bool ownerOnly) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line))
    throw std::runtime_error(_("Die Datei mit dem Zugriffsschlüssel kann nicht gelesen werden: ") + path);
  // a key others can read is no secret any more
  struct stat st {};
  // The mask covers the rights of group and others: 0640 leaves 040 and is refused, 0600 leaves 0
  // and passes.
  if (ownerOnly && ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    std::string text = _("Die Datei mit dem Zugriffsschlüssel %1 ist für andere zugänglich (Modus %2); sie wird "
                         "nicht verwendet. Erlaubt ist höchstens Modus 0600: chmod 600 %1");
    // The search goes on behind the inserted value, so a path that itself contains %1 does not
    // lead to an endless loop.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", path}, {"%2", mode}})
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    throw std::runtime_error(text);
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  line.erase(0, line.find_first_not_of(" \t"));
  // An empty key must not get out of here, because the session takes an empty key to mean that
  // none is required.
  if (line.empty()) throw std::runtime_error(_("Die Datei mit dem Zugriffsschlüssel ist leer: ") + path);
  return line;
}

// No file in the settings means no key. A file that is named but cannot be used throws, so the
// server does not quietly go on without one.
std::string AccessKeyFromSettings() {
  const std::string file = TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE,
                                                     "\\Software\\Tarvik\\Kelmoria5\\Katalia", kRegAccessKeyFile);
  return file.empty() ? std::string() : ReadAccessKeyFile(file, true);
}

bool IsLoopbackAddress(const std::string& address) {
  return address == "localhost" || address == "::1" || address == "[::1]" || address.rfind("127.", 0) == 0;
}

std::chrono::milliseconds TAccessKeyThrottle::Wait(const std::string& address) {
  std::lock_guard guard(lock_);
  auto it = entries_.find(address);
  if (it == entries_.end()) return std::chrono::milliseconds(0);
  const auto now = now_();
  if (now >= it->second.Until) return std::chrono::milliseconds(0);
  // Rounded up, since the caller tests for more than 0 ms: a remaining 0.4 ms must give 1 and not
  // 0.
  return std::chrono::ceil<std::chrono::milliseconds>(it->second.Until - now);
}

std::chrono::milliseconds TAccessKeyThrottle::Failed(const std::string& address) {
  std::lock_guard guard(lock_);
  const auto now = now_();
  // addresses that have waited out their time long ago are forgotten, so
  // the table stays small however many addresses try
  if (entries_.size() >= 4096)
    std::erase_if(entries_, [&](const auto& e) { return now - e.second.Until > kLongestDelay * 15; });
  // and however many try at once: the one whose wait ends first goes
  if (entries_.size() >= 65536)
    entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                    [](const auto& a, const auto& b) { return a.second.Until < b.second.Until; }));
  // Taken after the clearing above, so the entry in use cannot be removed while the reference is
  // held.
  TEntry& entry = entries_[address];
  // The same limit as in the clearing above, so an address dropped there loses nothing that would
  // still have counted.
  if (entry.Failures > 0 && now - entry.Until > kLongestDelay * 15) entry.Failures = 0;
  ++entry.Failures;
  auto delay = kFirstDelay;
  // The first failure gives kFirstDelay, the second twice and the fourth eight times as much.
  // Stopping at kLongestDelay keeps a high count from overflowing, and the min below trims the
  // last doubling.
  for (int i = 1; i < entry.Failures && delay < kLongestDelay; ++i) delay *= 2;
  delay = std::min(delay, kLongestDelay);
  entry.Until = now + delay;
  return delay;
}

void TAccessKeyThrottle::Succeeded(const std::string& address) {
  std::lock_guard guard(lock_);
  entries_.erase(address);
}

// Takes over the caller's reference to the module and releases it in the destructor. An empty key
// means none is asked for; without a throttle there is neither a wait nor an end after wrong keys.
TGuardedWeb_OCDSession::TGuardedWeb_OCDSession(IWeb_OCD* module, std::string accessKey,
                                               std::shared_ptr<TAccessKeyThrottle> throttle)
    : module_(module), accessKey_(std::move(accessKey)), throttle_(std::move(throttle)) {}

TGuardedWeb_OCDSession::~TGuardedWeb_OCDSession() {
  if (module_) module_->Release();
}

TRpcAnswer TGuardedWeb_OCDSession::Call(TRpcRequest& request) {
  // The logon must be handled before Refusal, which turns everything away until the key has been
  // given. It has no entry in the method table.
  if (request.DispId == dispid::tarvikSessionLogon) return Logon(request);
  if (auto refused = Refusal(request)) return *refused;
  return InvokeWeb_OCD(*module_, request);
}

TRpcAnswer TGuardedWeb_OCDSession::Logon(const TRpcRequest& request) {
  const std::string* key = TextArg(request, 0);
  const std::string* token = TextArg(request, 1);
  if (request.Args.size() != 2 || !key || !token)
    return Failed(rpc::kRpcBadParamCount, _("Falsche Anmeldung am Katalogserver: erwartet werden Schlüssel und Token."));
  // each refusal is one log line, and the key given is never in it
  if (!accessKey_.empty() && throttle_) {
    // During the wait even the right key is refused. Such a try is not counted as a failure, so it
    // does not lengthen the wait.
    if (const auto wait = throttle_->Wait(peer_); wait.count() > 0) {
      ended_ = true;
      spdlog::warn("katalia: Anmeldung von {} abgewiesen, ohne den Schlüssel zu prüfen: nach falschen "
                   "Zugriffsschlüsseln wartet die Adresse noch {} ms; die Verbindung wird geschlossen",
                   peer_, wait.count());
      return Failed(kRpcAccessDenied, _("Nach falschen Zugriffsschlüsseln nimmt der Katalogserver von dieser Adresse "
                                        "eine Weile keine Anmeldung an."));
    }
  }
  if (!accessKey_.empty() && !SameKey(*key, accessKey_)) {
    ++wrongKeys_;
    std::string after;
    if (throttle_) {
      // This call also records the failure and sets the new wait; it is not just text for the log.
      after = "; nächste Anmeldung dieser Adresse frühestens in " + std::to_string(throttle_->Failed(peer_).count()) +
              " ms";
      if (wrongKeys_ >= TAccessKeyThrottle::kWrongKeysPerConnection) {
        ended_ = true;
        after += "; die Verbindung wird geschlossen";
      }
    }
    spdlog::warn("katalia: Anmeldung von {} mit falschem Zugriffsschlüssel abgewiesen ({}. in dieser Sitzung{})",
                 peer_, wrongKeys_, after);
    return Failed(kRpcAccessDenied, _("Der Zugriffsschlüssel für den Katalogserver ist falsch."));
  }
  if (!accessKey_.empty() && throttle_) throttle_->Succeeded(peer_);
  std::optional<std::map<std::string, bool>> granted;
  if (!token->empty()) {
    std::string xml;
    // Asks the module directly, because Refusal would still turn the session away at this point.
    TOcdResult r = module_->ocdGetManufacturerDB15_V2(*token, xml);
    // a failed token leaves the session as it was
    if (!r.Ok()) return Failed(kRpcAccessDenied, _("Das Anmelde-Token wurde nicht angenommen: ") + r.Message);
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str()))
      return Failed(rpc::kRpcFailed, _("Die Herstellerliste zum Token ist nicht lesbar."));
    // An empty list differs from none: a token without manufacturers refuses each of them, while
    // no token sets no limit. Prices are released only by a showprice of exactly -1; a missing one
    // reads as an empty text and gives false.
    granted.emplace();
    for (pugi::xml_node m : doc.document_element().children("ManufacturerI"))
      (*granted)[Upper(m.child_value("ManfID"))] = std::string(m.child_value("showprice")) == "-1";
  }
  // Set only now, so a logon that fails on its token changes no rights. A later logon without a
  // token keeps the earlier limit, and one with a new token replaces the whole list.
  keyGiven_ = true;
  if (granted) granted_ = std::move(granted);
  return {};
}

// Nothing returned means the call may go on.
std::optional<TRpcAnswer> TGuardedWeb_OCDSession::Refusal(const TRpcRequest& request) const {
  if (!accessKey_.empty() && !keyGiven_)
    return Failed(kRpcAccessDenied, _("Der Katalogserver verlangt zuerst den Zugriffsschlüssel dieser Installation."));
  if (!granted_) return std::nullopt;
  const std::int32_t id = request.DispId;
  if (IsUnfilteredList(id))
    return Failed(kRpcAccessDenied, _("Mit einem Anmelde-Token gibt der Katalogserver nur die Herstellerliste zum Token."));
  const TMethodInfo* m = FindWeb_OCDMethod(id);
  // An unknown id passes too, so that the dispatcher gives its own answer for it. The test for
  // empty must stand before the look at Args[0].
  if (!m || HasNoManufacturer(id) || m->Args.empty() || m->Args[0] != TArgKind::InText) return std::nullopt;
  const std::string* manufacturer = TextArg(request, 0);
  if (!manufacturer) return std::nullopt;  // the dispatcher answers the wrong argument
  auto it = granted_->find(Upper(*manufacturer));
  if (it == granted_->end())
    return Failed(kRpcAccessDenied, _("Der Hersteller ist für dieses Anmelde-Token nicht freigegeben: ") + *manufacturer);
  if (IsPriceMethod(id) && !it->second)
    return Failed(kRpcAccessDenied, _("Die Preise des Herstellers sind für dieses Anmelde-Token nicht freigegeben: ") +
                                        *manufacturer);
  return std::nullopt;
}

}  // namespace kelmoria::katalia
