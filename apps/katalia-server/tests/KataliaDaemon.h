#pragma once
// The built daemon as a child process on free loopback ports, for the
// tests and the benchmarks of this folder.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kelmoria::katalia::testing {

inline std::uint16_t FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class TKataliaDaemon {
 public:
  ~TKataliaDaemon() {
    if (pid_ > 0) Stop();
  }

  // Starts the daemon (stopping the one before) with both transports on
  // fresh free ports and extra arguments; its log goes to logFile when one
  // is named. Returns the first line it writes, empty when it ended first,
  // with how it ended in exitCode.
  std::string Launch(const std::vector<std::string>& extra = {}, int* exitCode = nullptr,
                     const std::string& logFile = {}) {
    if (pid_ > 0) Stop();
    port_ = FreePort();
    httpPort_ = FreePort();
    int out[2];
    if (::pipe(out) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      if (!logFile.empty()) ::dup2(::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
      std::vector<std::string> args = {KATALIA_SERVER, "--port", std::to_string(port_), "--http-port",
                                       std::to_string(httpPort_)};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(KATALIA_SERVER, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    char line[128] = "";
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return {};
    }
    return line;
  }

  // SIGTERM, then waits for the end: its exit code, and in ms how long it took.
  int Stop(double* ms = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool Running() const { return pid_ > 0; }
  std::uint16_t Port() const { return port_; }
  std::uint16_t HttpPort() const { return httpPort_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0, httpPort_ = 0;
};

}  // namespace kelmoria::katalia::testing
