#pragma once
// A remote session that has to show who it is before the module answers.
// A server that listens beyond loopback asks each session for the
// installation's access key first; until the session has given it, every
// call is refused. A session may also give a login token: from then on the
// per-manufacturer methods answer only for the manufacturers the token's
// account may see, and the price methods only for those granted with
// prices. In process and on loopback the key is not asked for.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
// The first line of the file named in the Katalia settings (the server's
// key, which only its owner may reach); empty when none is named. Raises
// with a German message when the named file cannot be read, holds no key
// or is open to others.
std::string AccessKeyFromSettings();
// The first line of a key file, without line end and surrounding blanks;
// raises when it cannot be read or is empty, and with ownerOnly, as ssh
// does with a private key, when its group or others have any access to it
// (the message names the file and the mode to set). A workstation's copy
// may be shared by the users of the programs.
std::string ReadAccessKeyFile(const std::string& path, bool ownerOnly = false);

// Wrong access keys slow their address down: after each one the address
// waits before its next logon, twice as long with every further wrong key
// (from 250 ms up to a minute); a logon within that time is refused
// without a look at its key. A right key clears the address. One throttle
// serves every session of a server; the clock is replaceable for tests.
class TAccessKeyThrottle {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  // wrong keys one connection may give before it is closed
  static constexpr int kWrongKeysPerConnection = 3;
  static constexpr std::chrono::milliseconds kFirstDelay{250};
  static constexpr std::chrono::milliseconds kLongestDelay{60000};

  explicit TAccessKeyThrottle(TClock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}
  // 0 when the address may try now, else how long it still has to wait
  std::chrono::milliseconds Wait(const std::string& address);
  // A wrong key of the address; returns how long it waits now.
  std::chrono::milliseconds Failed(const std::string& address);
  void Succeeded(const std::string& address);

 private:
  struct TEntry {
    int Failures = 0;
    std::chrono::steady_clock::time_point Until;
  };
  TClock now_;
  std::mutex lock_;
  std::map<std::string, TEntry> entries_;
};

// Addresses a server may listen on without asking for the key.
bool IsLoopbackAddress(const std::string& address);

class TGuardedWeb_OCDSession : public rpc::IRpcSession {
 public:
  // Takes the module's reference. An empty key asks for none. With a
  // throttle, wrong keys slow the client's address down, and the session
  // ends after a few of them or a logon within the wait.
  TGuardedWeb_OCDSession(IWeb_OCD* module, std::string accessKey,
                         std::shared_ptr<TAccessKeyThrottle> throttle = nullptr);
  ~TGuardedWeb_OCDSession() override;
  TGuardedWeb_OCDSession(const TGuardedWeb_OCDSession&) = delete;
  TGuardedWeb_OCDSession& operator=(const TGuardedWeb_OCDSession&) = delete;

  rpc::TRpcAnswer Call(rpc::TRpcRequest& request) override;
  void SetPeer(const std::string& address) override { peer_ = address; }
  bool Ended() const override { return ended_; }

 private:
  rpc::TRpcAnswer Logon(const rpc::TRpcRequest& request);
  // Empty when the call may go on, else the refusal.
  std::optional<rpc::TRpcAnswer> Refusal(const rpc::TRpcRequest& request) const;

  IWeb_OCD* module_;
  std::string accessKey_;
  std::shared_ptr<TAccessKeyThrottle> throttle_;
  std::string peer_ = "?";
  int wrongKeys_ = 0;
  bool ended_ = false;
  bool keyGiven_ = false;
  // manufacturer id (upper case) → may see prices; only with a token
  std::optional<std::map<std::string, bool>> granted_;
};

}  // namespace kelmoria::katalia
