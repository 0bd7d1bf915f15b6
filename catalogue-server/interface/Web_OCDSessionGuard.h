#pragma once
// A remote session that has to show who it is before the module answers.
// A server that listens beyond loopback asks each session for the
// installation's access key first; until the session has given it, every
// call is refused. A session may also give a login token: from then on the
// per-manufacturer methods answer only for the manufacturers the token's
// account may see, and the price methods only for those granted with
// prices. In process and on loopback the key is not asked for.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Web_OCDInvoke.h"

namespace kelmoria::katalia {

namespace dispid {
// Not a module method: the session's logon (key text, login token text;
// either may be empty where it is not needed).
inline constexpr std::int32_t tarvikSessionLogon = 901;
}  // namespace dispid

inline constexpr std::int32_t kRpcAccessDenied = static_cast<std::int32_t>(0x80070005u);  // E_ACCESSDENIED

// The registry value (key Katalia) naming the file whose first line is
// the access key; the key itself never stands in the settings.
inline constexpr const char* kRegAccessKeyFile = "AccessKeyFile";
// The first line of the file named in the Katalia settings; empty when
// none is named. Raises with a German message when the named file cannot
// be read or holds no key.
std::string AccessKeyFromSettings();
// The first line of a key file, without line end and surrounding blanks;
// raises when it cannot be read or is empty.
std::string ReadAccessKeyFile(const std::string& path);

// Addresses a server may listen on without asking for the key.
bool IsLoopbackAddress(const std::string& address);

class TGuardedWeb_OCDSession : public rpc::IRpcSession {
 public:
  // Takes the module's reference. An empty key asks for none.
  TGuardedWeb_OCDSession(IWeb_OCD* module, std::string accessKey);
  ~TGuardedWeb_OCDSession() override;
  TGuardedWeb_OCDSession(const TGuardedWeb_OCDSession&) = delete;
  TGuardedWeb_OCDSession& operator=(const TGuardedWeb_OCDSession&) = delete;

  rpc::TRpcAnswer Call(rpc::TRpcRequest& request) override;

 private:
  rpc::TRpcAnswer Logon(const rpc::TRpcRequest& request);
  // Empty when the call may go on, else the refusal.
  std::optional<rpc::TRpcAnswer> Refusal(const rpc::TRpcRequest& request) const;

  IWeb_OCD* module_;
  std::string accessKey_;
  bool keyGiven_ = false;
  // manufacturer id (upper case) → may see prices; only with a token
  std::optional<std::map<std::string, bool>> granted_;
};

}  // namespace kelmoria::katalia
