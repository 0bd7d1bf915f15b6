#include "FirebirdTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace kelmoria::testing {
namespace {

// The test main points TMPDIR at each test's private folder, which is
// removed after the test; the server outlives single tests, so its folder
// goes below the temporary folder the program was started with (the rule
// of StartTempDir, kept here too: benchmarks build this file without the
// test main).
const std::string g_startTmp = [] {
  for (const char* name : {"KELMORIA_TEST_TMP", "TMPDIR"})
    if (const char* t = std::getenv(name); t && *t) return std::string(t);
  return std::string("/tmp");
}();

std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
std::string ConfDir() { return EnvOr("KELMORIA_FIREBIRD_CONF_DIR", "/etc/firebird/3.0"); }
std::string ServerProgram() { return EnvOr("KELMORIA_FIREBIRD_SERVER", "/usr/sbin/firebird"); }
// The installation's root: character sets and messages are found below
// the FIREBIRD folder, so the private folder links to them.
std::string RootDir() { return EnvOr("KELMORIA_FIREBIRD_ROOT", "/usr/lib/x86_64-linux-gnu/firebird/3.0"); }
std::string IsqlProgram() { return EnvOr("KELMORIA_FIREBIRD_ISQL", "/usr/bin/isql-fb"); }

std::string RandomHex(int n) {
  std::random_device rd;
  std::mt19937_64 g(rd());
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) s += digits[g() % 16];
  return s;
}

// A port the kernel calls free right now; the server may still lose the
// race for it, then the caller tries another one.
int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    throw std::runtime_error("no free loopback port: " + std::string(std::strerror(errno)));
  }
  int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

bool Accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Whether the process holds the socket listening on the loopback port:
// another test program's server may have taken the port in the moment
// between choosing it and our server's start, and then answers in its place.
bool ListensOn(pid_t pid, int port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port));
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::string inode;
  std::getline(tcp, line);  // header
  while (std::getline(tcp, line)) {
    std::istringstream in(line);
    std::string slot, addr, remote, state, queues, timer, retr, uid, timeout, node;
    in >> slot >> addr >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> node;
    if (addr == local && state == "0A") inode = node;
  }
  if (inode.empty()) return false;
  const std::string wanted = "socket:[" + inode + "]";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code lec;
    if (fs::read_symlink(e.path(), lec).string() == wanted) return true;
  }
  return false;
}

std::vector<std::string> EnvironmentWith(const fs::path& folder) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("FIREBIRD=", 0) == 0 || v.rfind("FIREBIRD_LOCK=", 0) == 0 || v.rfind("ISC_", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("FIREBIRD=" + folder.string());
  env.push_back("FIREBIRD_LOCK=" + (folder / "lock").string());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

bool WaitExited(pid_t pid, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += (c == '\'') ? std::string("''") : std::string(1, c);
  return r + "'";
}

}  // namespace

bool TFirebirdTestServer::Available() {
  return ::access(ServerProgram().c_str(), X_OK) == 0 && ::access(IsqlProgram().c_str(), X_OK) == 0 &&
         fs::exists(fs::path(ConfDir()) / "firebird.conf");
}

TFirebirdTestServer& TFirebirdTestServer::Get() {
  // Destroyed at program end, which stops the server.
  static std::unique_ptr<TFirebirdTestServer> server = StartNew();
  return *server;
}

std::unique_ptr<TFirebirdTestServer> TFirebirdTestServer::StartNew() {
  std::unique_ptr<TFirebirdTestServer> s(new TFirebirdTestServer);
  s->Start();
  return s;
}

TFirebirdTestServer::~TFirebirdTestServer() { Stop(); }

std::string TFirebirdTestServer::Host() const { return "localhost/" + std::to_string(port_); }

std::string TFirebirdTestServer::Connection(const fs::path& database) const {
  return Host() + ":" + database.string();
}

bool TFirebirdTestServer::Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

void TFirebirdTestServer::Start() {
  if (!Available()) throw std::runtime_error("Firebird 3 server is not installed (" + ServerProgram() + ")");
  fs::path base = fs::path(g_startTmp) / "kelmoria-fbserver";
  fs::create_directories(base);
  // folders of test programs that were killed before they could clean up
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base, ec)) {
    const std::string name = e.path().filename().string();
    const long owner = std::atol(name.c_str());
    if (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
  folder_ = base / (std::to_string(::getpid()) + "-" + RandomHex(8));
  fs::create_directories(folder_ / "lock");
  adminPassword_ = "t" + RandomHex(7);  // Srp takes long ones, Legacy only 8
  try {
    for (int attempt = 0; attempt < 8; ++attempt) {
      int port = FreeLoopbackPort();
      PrepareFolder();
      if (attempt == 0) SetAdminPassword();
      // The configuration carries the port, so it is written per attempt.
      if (Launch(port)) {
        port_ = port;
        return;
      }
    }
    throw std::runtime_error("the private Firebird server did not start; see " + (folder_ / "server.log").string());
  } catch (...) {
    Stop();
    throw;
  }
}

void TFirebirdTestServer::PrepareFolder() {
  // fresh copies of every configuration file of the installation
  for (const auto& e : fs::directory_iterator(ConfDir())) {
    if (e.path().extension() != ".conf") continue;
    std::error_code ec;
    fs::copy_file(e.path(), folder_ / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
  // The engine takes the character set module from below FIREBIRD and
  // refuses one whose real path lies elsewhere, so it is copied, not linked.
  {
    std::error_code ec;
    fs::create_directories(folder_ / "intl", ec);
    for (const auto& e : fs::directory_iterator(fs::path(RootDir()) / "intl", ec))
      fs::copy_file(e.path(), folder_ / "intl" / e.path().filename(), fs::copy_options::skip_existing, ec);
    if (!fs::exists(folder_ / "firebird.msg", ec))
      fs::create_symlink(fs::path(RootDir()) / "firebird.msg", folder_ / "firebird.msg", ec);
  }
  const fs::path security = folder_ / "security3.fdb";
  // The alias the user tools attach to must name our own security database
  // and be reachable through the port.
  {
    std::ifstream in(folder_ / "databases.conf");
    std::stringstream out;
    std::string line;
    bool inSecurityBlock = false;
    while (std::getline(in, line)) {
      if (line.rfind("security.db", 0) == 0) {
        out << "security.db = " << security.string() << "\n";
        inSecurityBlock = true;
        continue;
      }
      if (inSecurityBlock && line.find("RemoteAccess") != std::string::npos) {
        out << "\tRemoteAccess = true\n";
        continue;
      }
      if (inSecurityBlock && line.find('}') != std::string::npos) inSecurityBlock = false;
      out << line << "\n";
    }
    std::ofstream(folder_ / "databases.conf", std::ios::trunc) << out.str();
  }
}

void TFirebirdTestServer::SetAdminPassword() {
  const fs::path security = folder_ / "security3.fdb";
  std::error_code ec;
  bool copied = fs::copy_file("/var/lib/firebird/3.0/system/security3.fdb", security,
                              fs::copy_options::overwrite_existing, ec);
  if (!copied) fs::remove(security, ec);
  std::string script;
  // The installed security database is readable for root and the firebird
  // group only; anyone else starts from an empty one, which Srp fills.
  if (!copied) script += "create database " + Quote(security.string()) + " user 'SYSDBA';\ncommit;\n";
  else script += "connect " + Quote(security.string()) + " user 'SYSDBA';\n";
  script += "create or alter user SYSDBA password " + Quote(adminPassword_) + " using plugin Srp;\ncommit;\nexit;\n";
  // The configuration is needed for the SecurityDatabase entry; the port
  // does not matter for an embedded connection.
  {
    std::ofstream conf(folder_ / "firebird.conf", std::ios::app);
    conf << "\nSecurityDatabase = " << security.string() << "\n";
  }
  fs::path scriptFile = folder_ / "admin.sql";
  std::ofstream(scriptFile, std::ios::trunc) << script;
  fs::permissions(scriptFile, fs::perms::owner_read | fs::perms::owner_write, ec);

  std::vector<std::string> env = EnvironmentWith(folder_);
  std::vector<std::string> args = {IsqlProgram(), "-q", "-i", scriptFile.string()};
  auto envp = Pointers(env);
  auto argv = Pointers(args);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string log = (folder_ / "admin.log").string();
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) fs::remove(scriptFile, ec);
  if (rc != 0) throw std::runtime_error("cannot start " + IsqlProgram() + ": " + std::strerror(rc));
  int status = 0;
  ::waitpid(pid, &status, 0);
  fs::remove(scriptFile, ec);
  std::ifstream in(log);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.find("Statement failed") != std::string::npos)
    throw std::runtime_error("cannot set the administrator of the private Firebird server: " + out);
}

bool TFirebirdTestServer::Launch(int port) {
  {
    std::ofstream conf(folder_ / "firebird.conf", std::ios::app);
    conf << "\nRemoteServicePort = " << port << "\nRemoteBindAddress = 127.0.0.1\n"
         << "SecurityDatabase = " << (folder_ / "security3.fdb").string() << "\n";
  }
  std::vector<std::string> env = EnvironmentWith(folder_);
  std::vector<std::string> args = {ServerProgram()};
  auto envp = Pointers(env);
  auto argv = Pointers(args);
  std::string log = (folder_ / "server.log").string();
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // only async-signal-safe calls from here on
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test program takes its server along
    if (::getppid() != parent) ::_exit(127);
    // blocked or ignored signals are inherited (xvfb-run ignores some); the
    // server needs them to shut down promptly
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::chdir(folder_.c_str());
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid_ = -1;
      return false;  // it ended: most likely the port was taken meanwhile
    }
    if (Accepts(port)) {
      if (ListensOn(pid, port)) return true;
      break;  // someone else's server: ours cannot bind and is ended below
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::kill(pid, SIGKILL);
  WaitExited(pid, std::chrono::seconds(5));
  pid_ = -1;
  return false;
}

void TFirebirdTestServer::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!WaitExited(pid_, std::chrono::seconds(15))) {
      ::kill(pid_, SIGKILL);
      WaitExited(pid_, std::chrono::seconds(5));
    }
    pid_ = -1;
  }
  if (!folder_.empty() && !std::getenv("KELMORIA_KEEP_TEST_FILES")) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  folder_.clear();
}

}  // namespace kelmoria::testing
