// katalia-server: serves the catalogue data server to other workstations
// over the socket transport (default port 211) and HTTP. One module
// instance per client connection; listens on loopback unless told
// otherwise.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "Katalia_TLB.h"
#include "RpcTransport.h"
#include "Translation.h"
#include "Web_OCDInvoke.h"

namespace {

using namespace kelmoria;

void Usage() {
  std::cerr << "Aufruf: katalia-server [--bind ADRESSE] [--port N] [--http-port N] [--max-request BYTES]\n"
               "                      [--max-clients N]\n"
               "  --bind         Adresse, auf der gelauscht wird (Vorgabe 127.0.0.1; 0.0.0.0 für alle)\n"
               "  --port         Port der Socket-Verbindung (Vorgabe 211, 0 = aus)\n"
               "  --http-port    Port der HTTP-Verbindung (Vorgabe 0 = aus)\n"
               "  --max-request  größte angenommene Anfrage in Bytes (Vorgabe 16 MiB)\n"
               "  --max-clients  höchste Zahl gleichzeitiger Clients je Verbindungsart (Vorgabe 256)\n"
               "Die Datenbanken und ihre Anmeldung stehen in den Einstellungen des Rechners\n"
               "(\\Software\\Tarvik\\Kelmoria5: Datenpfad; ...\\Katalia: DBServer, DBUser, DBPasswordFile,\n"
               "DBReadUser, DBReadPasswordFile).\n";
}

long Number(const std::string& text, long max) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > max) throw std::invalid_argument(text);
  return v;
}

std::unique_ptr<rpc::IRpcSession> NewSession() {
  katalia::IWeb_OCD* module = nullptr;
  if (CreateWeb_OCD(&module) != katalia::S_OK || !module)
    throw std::runtime_error(_("Das Katalogserver-Modul konnte nicht angelegt werden."));
  return std::make_unique<katalia::TWeb_OCDSession>(module);
}

}  // namespace

int main(int argc, char** argv) {
  // stdout carries only the ready line; the log goes to stderr (the journal)
  spdlog::set_default_logger(spdlog::stderr_logger_mt("katalia-server"));
  rpc::TRpcServerOptions socketOptions, httpOptions;
  long httpPort = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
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
      } else {
        throw std::invalid_argument(arg);
      }
    }
  } catch (const std::exception&) {
    Usage();
    return 2;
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
  if (socketOn) spdlog::info("katalia-server: Socket-Verbindung auf {}:{}", socketOptions.BindAddress, socketServer.Port());
  if (httpPort) spdlog::info("katalia-server: HTTP auf {}:{}{}", httpOptions.BindAddress, httpServer.Port(), rpc::kRpcHttpPath);
  // a line on stdout that scripts and tests can wait for
  std::cout << "bereit " << (socketOn ? socketServer.Port() : 0) << " " << (httpPort ? httpServer.Port() : 0)
            << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  spdlog::info("katalia-server: beendet (Signal {})", signal);
  socketServer.Stop();
  httpServer.Stop();
  return 0;
}
