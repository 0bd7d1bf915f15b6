/*
 * Connects the configurator to a catalogue server, either inside the process, over a socket or
 * over HTTP, and sends method calls to it. The three ways hide behind IOCDDisp, and Reconnect
 * picks one by the connection type and keeps it in the connection object. CallOCD sends a request
 * through it and, after a failure, reconnects and repeats the request once. The connection
 * settings are kept in the registry under HKEY_LOCAL_MACHINE, and hooks such as the dialog, error
 * messages and a replacement local server come from one shared set of slots.
 */
#include "ComConnection.h"
#include "IterateNodesState.h"

#include <dlfcn.h>

#include <mutex>

#include "MakerContact.h"
#include "ProgramLibrary.h"
#include "Registry.h"
#include "RpcTransport.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "Web_OCDInvoke.h"
#include "Web_OCDSessionGuard.h"

namespace kelmoria::configurator {

using registry::TRegAccess;
using registry::TRegistry;
using registry::THive;
using rpc::TRpcAnswer;
using rpc::TRpcRequest;
using rpc::TRpcValue;

namespace {

std::string HostOf(const std::string& url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  std::size_t end = url.find_first_of(":/", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "http://host[:port][/path]": host and port (80 without one).
bool SplitURL(const std::string& url, std::string& host, std::uint16_t& port) {
  if (url.rfind("http://", 0) != 0) return false;
  host = HostOf(url);
  if (host.empty()) return false;
  port = 80;
  std::size_t colon = 7 + host.size();
  if (colon < url.size() && url[colon] == ':') {
    std::size_t end = url.find('/', colon);
    std::string digits = url.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    // At most five digits are let through, so std::stoi cannot overflow; a value such as 99999 is
    // then caught by the range check.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int p = std::stoi(digits);
    if (p <= 0 || p > 65535) return false;
    port = static_cast<std::uint16_t>(p);
  }
  return true;
}

// Turns an error code in the answer into an exception, so callers handle a refused method and a
// broken transport in the same way.
TRpcAnswer Checked(TRpcAnswer answer) {
  if (answer.Code != 0)
    throw EOCDCallError(answer.Message.empty() ? _("Der Katalogserver meldet einen Fehler.") : answer.Message);
  return answer;
}

// Calls the module directly in this process. It takes over the caller's reference and gives it
// back with Release in the destructor.
class TLocalDisp final : public IOCDDisp {
 public:
  explicit TLocalDisp(katalia::IWeb_OCD* module) : module_(module) {}
  ~TLocalDisp() override { module_->Release(); }
  TRpcAnswer Invoke(const TRpcRequest& request) override {
    return Checked(katalia::InvokeWeb_OCD(*module_, request));
  }

 private:
  katalia::IWeb_OCD* module_;
};

// A server on another machine asks first for the installation's access key,
// from the file named in the connection settings.
std::string WorkstationAccessKey() {
  const std::string file = TqvoConfig::ReadRegString(THive::HKEY_LOCAL_MACHINE, kKeyConnections, "AccessKeyFile");
  return file.empty() ? std::string() : katalia::ReadAccessKeyFile(file);
}

TRpcRequest LogonRequest(const std::string& key) {
  return {katalia::dispid::tarvikSessionLogon, {key, std::string()}};
}

// Connects and logs on in the constructor, so an existing object is ready for calls; a failure
// leaves as an exception and no object is created. With an empty key the logon is left out.
class TSocketDisp final : public IOCDDisp {
 public:
  TSocketDisp(const std::string& host, std::uint16_t port, const std::string& key) : client_(host, port) {
    client_.Connect();
    if (!key.empty()) Checked(client_.Call(LogonRequest(key)));
  }
  TRpcAnswer Invoke(const TRpcRequest& request) override { return Checked(client_.Call(request)); }

 private:
  rpc::TRpcTcpClient client_;
};

// Makes a first call already in the constructor, so an unreachable server shows up while
// connecting and not at the first real method. With a key, the logon itself is that first call.
class TWebDisp final : public IOCDDisp {
 public:
  TWebDisp(const std::string& host, std::uint16_t port, const std::string& key) : client_(host, port) {
    // the gateway makes the session with the first answer
    if (key.empty())
      Checked(client_.Call({katalia::dispid::tarvikGetEcho, {std::string(kServerName), TRpcValue{}}}));
    else
      Checked(client_.Call(LogonRequest(key)));
  }
  TRpcAnswer Invoke(const TRpcRequest& request) override { return Checked(client_.Call(request)); }

 private:
  rpc::TRpcHttpClient client_;
};

katalia::IWeb_OCD* OpenServerLibrary() {
  // kept loaded for the life of the process: module objects point into it;
  // a load that failed is tried again on the next connection
  static std::mutex loading;
  static void* handle = nullptr;
  {
    std::lock_guard lock(loading);
    std::string why;
    if (!handle) handle = OpenProgramLibrary("libKatalia.so", why);
    if (!handle) throw std::runtime_error(_("Die Bibliothek des Katalogservers kann nicht geladen werden: ") + why);
  }
  auto create = reinterpret_cast<TCreateWeb_OCDFunc>(dlsym(handle, "CreateWeb_OCD"));
  katalia::IWeb_OCD* module = nullptr;
  // A missing entry point, an error code and a null module all end in the same message. The module
  // returned belongs to the caller, who hands it to TLocalDisp.
  if (!create || create(&module) != katalia::S_OK || !module)
    throw std::runtime_error(_("Der Katalogserver kann nicht erzeugt werden."));
  return module;
}

// An id without a known method appears as its number, so an error message can still name the call.
std::string MethodName(std::int32_t dispId) {
  const katalia::TMethodInfo* m = katalia::FindWeb_OCDMethod(dispId);
  return m ? m->Name : std::to_string(dispId);
}

}  // namespace

std::string DefaultInternetURL() { return "http://" + HostOf(Webseite()) + "/scripts/httpsrvr.dll"; }

TCon_Properties DefaultConProperties() {
  TCon_Properties p;
  p.Local_Enabled = true;
  p.Network_Port = kDefaultNetworkPort;
  p.Internet_URL = DefaultInternetURL();
  return p;
}

// Without the registry key the defaults set first stay in force, with only the local server
// switched on. Network_NameOrIP has no default here and keeps what the caller passed in.
void LoadConProperties(TCon_Properties& aProps) {
  aProps.Local_Enabled = true;
  aProps.Network_Enabled = false;
  aProps.Network_Port = kDefaultNetworkPort;
  aProps.Internet_Enabled = false;
  try {
    aProps.Internet_URL = DefaultInternetURL();
  } catch (...) {
    aProps.Internet_URL.clear();
  }
  try {
    TRegistry reg(TRegAccess::ReadOnly);
    reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
    if (!reg.KeyExists(kKeyConnections) || !reg.OpenKeyReadOnly(kKeyConnections)) return;
    // Reads each value on its own, so one that is missing or unreadable does not cost the others.
    // Once the key exists, these fallbacks count and not the defaults above: an unreadable
    // Local_Enabled becomes false. Both returns must have the same type, hence std::string() as
    // the fallback for texts.
    auto guard = [](auto read, auto fallback) {
      try {
        return read();
      } catch (...) {
        return fallback;
      }
    };
    aProps.Local_Enabled = guard([&] { return reg.ReadInteger("Local_Enabled") != 0; }, false);
    aProps.Network_Enabled = guard([&] { return reg.ReadInteger("Network_Enabled") != 0; }, false);
    aProps.Network_NameOrIP = guard([&] { return reg.ReadString("Network_NameOrIP"); }, std::string());
    aProps.Network_Port = guard([&] { return reg.ReadInteger("Network_Port"); }, kDefaultNetworkPort);
    aProps.Internet_Enabled = guard([&] { return reg.ReadInteger("Internet_Enabled") != 0; }, false);
    aProps.Internet_URL = guard([&] { return reg.ReadString("Internet_URL"); }, std::string());
  } catch (...) {
  }
}

void SaveConProperties(const TCon_Properties& aProps) {
  try {
    TRegistry reg(TRegAccess::ReadWrite);
    reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
    // The text of this exception is never shown; it only leads to the handler below, which reports
    // every failure with the same message.
    if (!reg.OpenKey(kKeyConnections, true)) throw std::runtime_error("OpenKey");
    reg.WriteBool("Local_Enabled", aProps.Local_Enabled);
    reg.WriteBool("Network_Enabled", aProps.Network_Enabled);
    reg.WriteString("Network_NameOrIP", aProps.Network_NameOrIP);
    reg.WriteInteger("Network_Port", aProps.Network_Port);
    reg.WriteBool("Internet_Enabled", aProps.Internet_Enabled);
    reg.WriteString("Internet_URL", aProps.Internet_URL);
  } catch (...) {
    const std::string text = _(
        "Schreiben in Registry HKEY_LOCAL_MACHINE fehlgeschlagen! Stellen Sie sicher, dass Sie über lokale "
        "Administratorrechte verfügen.");
    try {
      if (ConfiguratorControlSlots().ErrorMessage) ConfiguratorControlSlots().ErrorMessage(text);
    } catch (...) {
    }
  }
}

// Created on the first call, so the slots can be used whatever the order in which static objects
// are set up.
TConfiguratorControlSlots& ConfiguratorControlSlots() {
  static TConfiguratorControlSlots s;
  return s;
}

TIterateNodesState& IterateNodes() {
  static TIterateNodesState s;
  return s;
}

// Nothing is written unless a dialog is installed and returns true.
bool EditConnectionSettings() {
  if (!ConfiguratorControlSlots().ConnectionDialog) return false;
  TCon_Properties props;
  LoadConProperties(props);
  if (!ConfiguratorControlSlots().ConnectionDialog(props)) return false;
  SaveConProperties(props);
  return true;
}

bool IsIPAddress(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.') {
      if (parts.size() == 4) return false;  // a fourth dot: a host name
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.size() != 4) return false;
  for (const auto& p : parts) {
    int v = 0;
    // An empty, overlong or non-numeric part counts as 0 and fails the range check below, as "srv"
    // would. The limit of three digits also keeps std::stoi from overflowing.
    if (p.empty() || p.size() > 3 || p.find_first_not_of("0123456789") != std::string::npos)
      v = 0;
    else
      v = std::stoi(p);
    if (v < 1 || v > 254) return false;
  }
  return true;
}

TComConnection::TComConnection(TConInterf aConInterf, TConType aConType, TCon_Properties aConProp)
    : fConType(aConType), fConInterf(aConInterf), fConProp(std::move(aConProp)) {
  // Tries a second time if the first attempt fails. Two failures do not throw: the object exists
  // without an interface, and the reason is in fLastError.
  if (!Reconnect()) Reconnect();
}

TComConnection::~TComConnection() {
  try {
    fOCDInterface.reset();
  } catch (...) {
  }
}

// Drops the old interface before making the new one. A failure returns false with no interface set
// and its text in fLastError.
bool TComConnection::Reconnect() {
  try {
    fOCDInterface.reset();
  } catch (...) {
  }
  fLastError.clear();
  try {
    switch (fConType) {
      case TConType::ctLocal: {
        const auto& factory = ConfiguratorControlSlots().LocalServer;
        // A factory in the slots takes precedence over the server library, which is then not
        // loaded at all.
        katalia::IWeb_OCD* module = factory ? factory() : OpenServerLibrary();
        if (!module) throw std::runtime_error(_("Der Katalogserver kann nicht erzeugt werden."));
        fOCDInterface = std::make_shared<TLocalDisp>(module);
        break;
      }
      case TConType::ctSocket: {
        fHostIsAddress = IsIPAddress(fConProp.Network_NameOrIP);
        // Checked before the cast to 16 bits, which would otherwise turn 70000 into 4464.
        if (fConProp.Network_Port <= 0 || fConProp.Network_Port > 65535)
          throw std::runtime_error(_("Ungültiger Port des Katalogservers."));
        fOCDInterface = std::make_shared<TSocketDisp>(
            fConProp.Network_NameOrIP, static_cast<std::uint16_t>(fConProp.Network_Port), WorkstationAccessKey());
        break;
      }
      case TConType::ctWeb: {
        std::string host;
        std::uint16_t port = 0;
        if (!SplitURL(fConProp.Internet_URL, host, port))
          throw std::runtime_error(_("Ungültige Internet-Adresse des Katalogservers: ") + fConProp.Internet_URL);
        fOCDInterface = std::make_shared<TWebDisp>(host, port, WorkstationAccessKey());
        break;
      }
      // Counts as success although no interface is made, so true from Reconnect alone does not
      // mean that calls are possible.
      case TConType::ctNone:
        break;
    }
    return true;
  } catch (const std::exception& e) {
    fLastError = e.what();
  } catch (...) {
    fLastError = _("Unbekannter Fehler");
  }
  fOCDInterface.reset();
  return false;
}

// No value means that there is no connection to ask; a call that failed throws instead, with the
// method's name in the message. The request is built once and serves both attempts.
std::optional<TRpcAnswer> CallOCD(TComConnection* con, std::int32_t dispId, std::vector<TRpcValue> args) {
  if (!con || !con->Connected()) return std::nullopt;
  const TRpcRequest request{dispId, std::move(args)};
  auto named = [&](const std::string& message) {
    return EOCDCallError(_("Katalogserver, Methode ") + MethodName(dispId) + ": " + message);
  };
  try {
    return con->GetOCDInterface()->Invoke(request);
  } catch (const std::exception& first) {
    // If reconnecting fails, the error of the call itself is reported; the reason for the failed
    // reconnect stays in fLastError.
    if (!con->Reconnect()) throw named(first.what());
  }
  // the same method with the same arguments, once
  try {
    // The local shared_ptr keeps the interface alive until the call is finished, even if the
    // connection lets go of it meanwhile.
    std::shared_ptr<IOCDDisp> disp = con->GetOCDInterface();
    if (!disp) return std::nullopt;
    return disp->Invoke(request);
  } catch (const std::exception& second) {
    throw named(second.what());
  }
}

// A missing argument or one of another type gives an empty string, so callers cannot tell it from
// an empty text.
std::string AnswerText(const TRpcAnswer& answer, std::size_t index) {
  if (index >= answer.Args.size()) return {};
  const auto* s = std::get_if<std::string>(&answer.Args[index]);
  return s ? *s : std::string();
}

// Unlike AnswerText, this keeps a missing or differently typed argument (no value) apart from
// bytes that are present but empty.
std::optional<rpc::TRpcBytes> AnswerBytes(const TRpcAnswer& answer, std::size_t index) {
  if (index >= answer.Args.size()) return std::nullopt;
  const auto* b = std::get_if<rpc::TRpcBytes>(&answer.Args[index]);
  if (!b) return std::nullopt;
  return *b;
}

}  // namespace kelmoria::configurator
