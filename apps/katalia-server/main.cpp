// katalia-server: serves the catalogue data server to other workstations
// over the socket transport (default port 211) and HTTP. One module
// instance per client; listens on loopback unless told otherwise. Stops
// on SIGTERM or SIGINT: the listeners and the waiting connections are
// closed, a call that runs is finished and its answer sent.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <future>
#include <string>
#include <thread>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "Katalia_TLB.h"
#include "RpcTransport.h"
#include "Translation.h"
#include "Web_OCDInvoke.h"
#include "Web_OCDSessionGuard.h"

namespace {

using namespace kelmoria;

void Usage(std::ostream& out) {
  out << _("Aufruf: katalia-server [OPTION WERT]...") << "\n";
  const std::string_view options[][2] = {
      {"--bind", MarkForTranslation("Adresse, auf der gelauscht wird (Vorgabe 127.0.0.1; 0.0.0.0 für alle)")},
      {"--port", MarkForTranslation("Port der Socket-Verbindung (Vorgabe 211, 0 = aus)")},
      {"--http-port", MarkForTranslation("Port der HTTP-Verbindung (Vorgabe 0 = aus)")},
      {"--max-request", MarkForTranslation("größte angenommene Anfrage in Bytes (Vorgabe 16 MiB)")},
      {"--max-clients", MarkForTranslation("höchste Zahl gleichzeitiger Clients je Verbindungsart (Vorgabe 256)")},
      {"--max-per-address", MarkForTranslation("höchste Zahl gleichzeitiger Verbindungen einer Adresse (Vorgabe 64)")},
      {"--read-timeout",
       MarkForTranslation("Sekunden, in denen eine begonnene Anfrage vollständig sein muss (Vorgabe 30)")},
      {"--idle-timeout",
       MarkForTranslation("Sekunden, nach denen eine Verbindung ohne Anfrage geschlossen wird (Vorgabe 120)")},
  };
  for (const auto& o : options) {
    out << "  " << o[0] << std::string(o[0].size() < 19 ? 19 - o[0].size() : 1, ' ') << _(o[1]) << "\n";
  }
  out << _("Die Datenbanken und ihre Anmeldung stehen in den Einstellungen des Rechners:") << "\n"
      << "  \\Software\\Tarvik\\Kelmoria5: Datenpfad\n"
      << "  \\Software\\Tarvik\\Kelmoria5\\Katalia: DBServer, DBUser, DBPasswordFile, DBReadUser, DBReadPasswordFile\n"
      << _("Wer nicht auf 127.0.0.1 lauscht, braucht den Zugriffsschlüssel der Installation:") << "\n"
      << "  \\Software\\Tarvik\\Kelmoria5\\Katalia: AccessKeyFile\n";
}

long Number(const std::string& text, long max) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > max) throw std::invalid_argument(text);
  return v;
}

// the installation's access key; empty while the server listens on loopback only
std::string g_accessKey;
// wrong keys slow their address down across all sessions of both transports
std::shared_ptr<katalia::TAccessKeyThrottle> g_throttle = std::make_shared<katalia::TAccessKeyThrottle>();

std::unique_ptr<rpc::IRpcSession> NewSession() {
  katalia::IWeb_OCD* module = nullptr;
  if (CreateWeb_OCD(&module) != katalia::S_OK || !module)
    throw std::runtime_error(_("Das Katalogserver-Modul konnte nicht angelegt werden."));
  return std::make_unique<katalia::TGuardedWeb_OCDSession>(module, g_accessKey, g_throttle);
}

}  // namespace

int main(int argc, char** argv) {
  // stdout carries only the ready line; the log goes to stderr (the journal)
  spdlog::set_default_logger(spdlog::stderr_logger_mt("katalia-server"));
  {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    InitTranslation((exe.parent_path() / "locale").string());
  }
  rpc::TRpcServerOptions socketOptions, httpOptions;
  long httpPort = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        Usage(std::cout);
        return 0;
      }
      if (i + 1 >= argc) throw std::invalid_argument(arg);
      std::string value = argv[++i];
      if (arg == "--bind") {
        socketOptions.BindAddress = value;
      } else if (arg == "--port") {
        socketOptions.Port = static_cast<std::uint16_t>(Number(value, 65535));
      } else if (arg == "--http-port") {
        httpPort = Number(value, 65535);
      } else if (arg == "--max-request") {
        socketOptions.MaxRequestBytes = static_cast<std::size_t>(Number(value, 1L << 30));
      } else if (arg == "--max-clients") {
        socketOptions.MaxClients = static_cast<std::size_t>(Number(value, 100000));
      } else if (arg == "--max-per-address") {
        socketOptions.MaxClientsPerPeer = static_cast<std::size_t>(Number(value, 100000));
        if (socketOptions.MaxClientsPerPeer == 0) throw std::invalid_argument(arg);
      } else if (arg == "--read-timeout") {
        socketOptions.ReadTimeout = std::chrono::seconds(Number(value, 3600));
        if (socketOptions.ReadTimeout.count() == 0) throw std::invalid_argument(arg);
      } else if (arg == "--idle-timeout") {
        socketOptions.IdleTimeout = std::chrono::seconds(Number(value, 86400));
        if (socketOptions.IdleTimeout.count() == 0) throw std::invalid_argument(arg);
      } else {
        throw std::invalid_argument(arg);
      }
    }
  } catch (const std::exception&) {
    Usage(std::cerr);
    return 2;
  }
  if (!katalia::IsLoopbackAddress(socketOptions.BindAddress)) {
    try {
      g_accessKey = katalia::AccessKeyFromSettings();
    } catch (const std::exception& e) {
      spdlog::error("katalia-server: {}", e.what());
      return 2;
    }
    if (g_accessKey.empty()) {
      spdlog::error("katalia-server: {}", _("Wer nicht auf 127.0.0.1 lauscht, braucht den Zugriffsschlüssel der "
                                            "Installation (AccessKeyFile in den Einstellungen)."));
      return 2;
    }
  }
  bool socketOn = socketOptions.Port != 0;
  httpOptions = socketOptions;
  httpOptions.Port = static_cast<std::uint16_t>(httpPort);

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread started below inherits it

  rpc::TRpcTcpServer socketServer(NewSession, socketOptions);
  rpc::TRpcHttpServer httpServer(NewSession, httpOptions);
  try {
    if (socketOn) socketServer.Start();
    if (httpPort) httpServer.Start();
  } catch (const std::exception& e) {
    spdlog::error("katalia-server: {}", e.what());
    return 1;
  }
  if (!socketOn && !httpPort) {
    spdlog::error("katalia-server: keine Verbindungsart eingeschaltet");
    return 2;
  }
  if (socketOn)
    spdlog::info("katalia-server: Socket-Verbindung auf {}:{}", socketOptions.BindAddress, socketServer.Port());
  if (httpPort)
    spdlog::info("katalia-server: HTTP auf {}:{}{}", httpOptions.BindAddress, httpServer.Port(), rpc::kRpcHttpPath);
  // a line on stdout that scripts and tests can wait for
  std::cout << "bereit " << (socketOn ? socketServer.Port() : 0) << " " << (httpPort ? httpServer.Port() : 0)
            << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  spdlog::info("katalia-server: beendet (Signal {})", signal);
  // both at once: each sends the answers of its running calls within its
  // grace. A call that runs on beyond it (a database that hangs) does not
  // hold the end: the process goes without it, as a service manager wants
  std::promise<void> stopped;
  auto done = stopped.get_future();
  std::thread stopper([&] {
    std::thread httpStop([&] { httpServer.Stop(); });
    socketServer.Stop();
    httpStop.join();
    stopped.set_value();
  });
  if (done.wait_for(socketOptions.StopGrace + std::chrono::milliseconds(300)) != std::future_status::ready) {
    spdlog::warn("katalia-server: laufende Aufrufe werden nicht mehr beantwortet");
    spdlog::default_logger()->flush();
    std::_Exit(0);
  }
  stopper.join();
  return 0;
}
