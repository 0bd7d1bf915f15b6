#pragma once
// The network service that serves the catalogue server to other machines
// is stopped while packages are installed and started again at the end,
// but only when this run stopped it.

#include <functional>
#include <memory>
#include <string>

namespace kelmoria::datamanager {

// Service states as the service manager reports them.
enum class TServiceState { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4, ContinuePending = 5, Paused = 7 };

class IServiceControl {
 public:
  virtual ~IServiceControl() = default;
  virtual bool ServiceExists(const std::string& aName) = 0;
  // StartPending when it cannot be queried.
  virtual TServiceState ServiceQueryStatus(const std::string& aName) = 0;
  // Each true when the service could be reached.
  virtual bool ServiceStop(const std::string& aName) = 0;
  virtual bool ServiceStart(const std::string& aName) = 0;
};

// The service manager of this machine through systemctl.
class TSystemdServiceControl : public IServiceControl {
 public:
  // aSystemctl: the program to run (tests hand a script).
  explicit TSystemdServiceControl(std::string aSystemctl = "systemctl");
  bool ServiceExists(const std::string& aName) override;
  TServiceState ServiceQueryStatus(const std::string& aName) override;
  bool ServiceStop(const std::string& aName) override;
  bool ServiceStart(const std::string& aName) override;

 private:
  int Run(const std::vector<std::string>& aArgs, std::string* aOutput = nullptr);
  std::string FSystemctl;
};

// Machine settings: "SocketServerService" names the unit (default
// "katalia-server.service"); "SocketServerServiceSkip" = 1 leaves the
// service alone, for machines that do not run it.
std::string SocketServerServiceName();
bool SocketServerServiceSkipped();

class TSocketServerGuard {
 public:
  TSocketServerGuard(IServiceControl& aControl, std::string aName);
  bool StopSocketServer();
  bool RestartSocketServer();
  bool StoppedByUs() const { return FStoppedByUs; }

 private:
  IServiceControl& FControl;
  std::string FName;
  bool FStoppedByUs = false;
};

}  // namespace kelmoria::datamanager
