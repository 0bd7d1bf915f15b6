#pragma once
// The one link of the configurator to the catalogue data server: in
// process (the server library), over the socket server or over the HTTP
// gateway, behind one dispatch interface. Settings live in the machine
// hive; the connection dialog is a callback the control installs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConfiguratorControlSlots.h"
#include "Katalia_TLB.h"
#include "RpcMessage.h"

namespace kelmoria::configurator {

enum class TConType : std::uint8_t { ctNone = 0, ctLocal = 1, ctSocket = 2, ctWeb = 3 };
enum class TConInterf : std::uint8_t { ciOCD = 0 };

struct TCon_Properties {
  bool Local_Enabled = false;
  bool Network_Enabled = false;
  std::string Network_NameOrIP;
  std::int32_t Network_Port = 0;
  bool Internet_Enabled = false;
  std::string Internet_URL;
  bool operator==(const TCon_Properties&) const = default;
};

inline constexpr const char* kKeyConnections = "\\Software\\Tarvik\\Kelmoria5\\Artivon\\Connections";
inline constexpr std::int32_t kDefaultNetworkPort = 211;
inline constexpr const char* kServerName = "Katalia.Web_OCD";

// "http://" + the host of the maker's web address + "/scripts/httpsrvr.dll".
std::string DefaultInternetURL();
// The settings of the "Standard" button and of a machine without any.
TCon_Properties DefaultConProperties();

// Fills the record from the machine hive; never raises.
void LoadConProperties(TCon_Properties& aProps);
// Writes the six values; a failure is shown through the message hook
// (values written before it stay written); never raises.
void SaveConProperties(const TCon_Properties& aProps);

// The settings code and the connection dialog reach the user through
// ConfiguratorControlSlots.h.
// Loads the settings, shows the dialog and saves what it accepted; false
// when there is no dialog or the user cancelled.
bool EditConnectionSettings();

// Four numbers 1 to 254 between exactly three dots.
bool IsIPAddress(const std::string& text);

// The dispatch interface: one method call by dispatch id. A failed answer
// raises EOCDCallError; a broken transport raises too.
class IOCDDisp {
 public:
  virtual ~IOCDDisp() = default;
  virtual rpc::TRpcAnswer Invoke(const rpc::TRpcRequest& request) = 0;
};

class EOCDCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The in-process server object comes from TConfiguratorControlSlots::LocalServer;
// without one libKatalia.so is opened.

class TComConnection {
 public:
  // Tries to connect, and once more when that failed; never raises.
  TComConnection(TConInterf aConInterf, TConType aConType, TCon_Properties aConProp);
  virtual ~TComConnection();
  TComConnection(const TComConnection&) = delete;
  TComConnection& operator=(const TComConnection&) = delete;

  std::shared_ptr<IOCDDisp> GetOCDInterface() const { return fOCDInterface; }
  bool Connected() const { return fConInterf == TConInterf::ciOCD && fOCDInterface != nullptr; }
  // Drops the link and builds a new one; true when nothing failed.
  bool Reconnect();

  TConType ConType() const { return fConType; }
  const TCon_Properties& ConProp() const { return fConProp; }
  // How the network host was given to the socket layer (for the dialog).
  bool NetworkHostIsAddress() const { return fHostIsAddress; }
  // Why the last Reconnect failed (empty when it did not).
  const std::string& LastError() const { return fLastError; }

 private:
  TConType fConType;
  TConInterf fConInterf;
  TCon_Properties fConProp;
  std::shared_ptr<IOCDDisp> fOCDInterface;
  bool fHostIsAddress = false;
  std::string fLastError;
};

// One server call under the rule every caller keeps: nothing (no answer)
// without a connection; when the call fails, one reconnect and then the
// same call with the same arguments once more; when the reconnect fails,
// the call's own error. Errors name the method.
std::optional<rpc::TRpcAnswer> CallOCD(TComConnection* con, std::int32_t dispId, std::vector<rpc::TRpcValue> args);

// The text of an answer's argument (empty for anything else).
std::string AnswerText(const rpc::TRpcAnswer& answer, std::size_t index);
// The bytes of an answer's argument; none when the server sent Empty.
std::optional<rpc::TRpcBytes> AnswerBytes(const rpc::TRpcAnswer& answer, std::size_t index);

}  // namespace kelmoria::configurator
