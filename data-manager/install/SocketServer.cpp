#include "SocketServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "UnitConfig.h"

extern char** environ;

namespace kelmoria::datamanager {

TSystemdServiceControl::TSystemdServiceControl(std::string aSystemctl) : FSystemctl(std::move(aSystemctl)) {}

int TSystemdServiceControl::Run(const std::vector<std::string>& aArgs, std::string* aOutput) {
  std::vector<std::string> args{FSystemctl};
  args.insert(args.end(), aArgs.begin(), aArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, FSystemctl.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    return -1;
  }
  std::string out;
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (aOutput) *aOutput = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TSystemdServiceControl::ServiceExists(const std::string& aName) {
  std::string out;
  if (Run({"show", "--property=LoadState", "--value", aName}, &out) != 0) return false;
  return out.rfind("loaded", 0) == 0;
}

TServiceState TSystemdServiceControl::ServiceQueryStatus(const std::string& aName) {
  std::string out;
  Run({"show", "--property=ActiveState", "--value", aName}, &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  if (out == "active" || out == "reloading") return TServiceState::Running;
  if (out == "inactive" || out == "failed") return TServiceState::Stopped;
  if (out == "deactivating") return TServiceState::StopPending;
  return TServiceState::StartPending;  // "activating", or not to be queried
}

bool TSystemdServiceControl::ServiceStop(const std::string& aName) {
  if (!ServiceExists(aName)) return false;
  if (ServiceQueryStatus(aName) == TServiceState::Running) return Run({"stop", aName}) == 0;
  return true;
}

bool TSystemdServiceControl::ServiceStart(const std::string& aName) {
  if (!ServiceExists(aName)) return false;
  if (ServiceQueryStatus(aName) != TServiceState::Running) return Run({"start", aName}) == 0;
  return true;
}

std::string SocketServerServiceName() {
  const std::string name =
      TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SocketServerService");
  return name.empty() ? "katalia-server.service" : name;
}

bool SocketServerServiceSkipped() {
  return TqvoConfig::ReadRegInteger(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SocketServerServiceSkip") != 0;
}

TSocketServerGuard::TSocketServerGuard(IServiceControl& aControl, std::string aName)
    : FControl(aControl), FName(std::move(aName)) {}

bool TSocketServerGuard::StopSocketServer() {
  if (!FControl.ServiceExists(FName)) return true;
  const TServiceState state = FControl.ServiceQueryStatus(FName);
  if (state == TServiceState::StartPending || state == TServiceState::Running ||
      state == TServiceState::ContinuePending) {
    if (FControl.ServiceStop(FName)) {
      FStoppedByUs = true;
      return true;
    }
    return false;
  }
  return true;
}

bool TSocketServerGuard::RestartSocketServer() {
  if (!FStoppedByUs) return true;
  return FControl.ServiceExists(FName) && FControl.ServiceStart(FName);
}

}  // namespace kelmoria::datamanager
