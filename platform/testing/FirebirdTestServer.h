#pragma once
// A private Firebird 3 server for tests that need a real server (services
// manager, users, "host:path" connections, several attachments from
// different clients). It runs from its own folder with copies of the
// configuration files, its own security database and lock folder, bound to
// 127.0.0.1 on a port it picked itself. The system service, its port and
// its security database are never touched.
//
// One server is started per test program on first use and stopped when the
// program ends.

#include "MissingDependency.h"
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

namespace kelmoria::testing {

class TFirebirdTestServer {
 public:
  // The shared server of this test program; throws std::runtime_error when
  // it cannot be started.
  static TFirebirdTestServer& Get();
  // A server of its own (for tests of the fixture itself).
  static std::unique_ptr<TFirebirdTestServer> StartNew();
  // True when the server program and the isql tool are installed.
  static bool Available();

  ~TFirebirdTestServer();  // stops the server
  TFirebirdTestServer(const TFirebirdTestServer&) = delete;
  TFirebirdTestServer& operator=(const TFirebirdTestServer&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // "localhost/PORT", the host part of a connection string or services host.
  std::string Host() const;
  // "localhost/PORT:path".
  std::string Connection(const std::filesystem::path& database) const;
  const std::string& AdminUser() const { return adminUser_; }
  const std::string& AdminPassword() const { return adminPassword_; }
  // The server's private folder (configuration, security database, locks).
  const std::filesystem::path& Folder() const { return folder_; }
  bool Running() const;
  // Ends the server and removes its folder; safe to call twice.
  void Stop();

 private:
  TFirebirdTestServer() = default;
  void Start();
  void PrepareFolder();
  void SetAdminPassword();
  bool Launch(int port);

  std::filesystem::path folder_;
  std::string adminUser_ = "SYSDBA";
  std::string adminPassword_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace kelmoria::testing

// Skips the current test when no Firebird server is installed (fails in CI).
#define KELMORIA_REQUIRE_FIREBIRD_SERVER()                                                   \
  do {                                                                                       \
    if (!::kelmoria::testing::TFirebirdTestServer::Available())                              \
      KELMORIA_SKIP_MISSING("Firebird 3 server (firebird3.0-server)");                       \
  } while (0)
