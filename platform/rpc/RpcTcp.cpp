#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <spdlog/spdlog.h>

#include "RpcTransport.h"
#include "Translation.h"

namespace kelmoria::rpc {

namespace {

// false at a clean end before the first byte; raises when cut short
bool ReadAll(int fd, char* buf, std::size_t n, bool atBoundary) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r == 0) {
      if (got == 0 && atBoundary) return false;
      throw ERpcError(_("Die Verbindung wurde mitten in einer Nachricht getrennt."));
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      throw ERpcError(_("Die Verbindung ist abgebrochen: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

void WriteAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t r = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw ERpcError(_("Die Verbindung ist abgebrochen: ") + std::strerror(errno));
    }
    sent += static_cast<std::size_t>(r);
  }
}

std::string Framed(const std::string& payload) {
  std::string out;
  out.reserve(payload.size() + 4);
  auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  return out + payload;
}

// The next framed payload; empty optional at a clean end of the stream.
std::optional<std::string> ReadFrame(int fd, std::size_t max) {
  char len[4];
  if (!ReadAll(fd, len, 4, true)) return std::nullopt;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(len[i])) << (8 * i);
  if (n > max) throw ERpcError(_("Die Nachricht ist zu groß: ") + std::to_string(n) + " Bytes");
  std::string payload(n, '\0');
  ReadAll(fd, payload.data(), n, false);
  return payload;
}

}  // namespace

std::string AnswerPayload(IRpcSession& session, std::string_view payload) {
  TRpcAnswer answer;
  try {
    TRpcRequest request = DecodeRequest(payload);
    answer = session.Call(request);
  } catch (const ERpcError& e) {
    answer = {kRpcBadRequest, e.what(), {}};
  } catch (const std::exception& e) {
    answer = {kRpcFailed, e.what(), {}};
  } catch (...) {
    answer = {kRpcFailed, _("Unbekannter Fehler beim Aufruf."), {}};
  }
  try {
    return EncodeAnswer(answer);
  } catch (const std::exception& e) {
    return EncodeAnswer({kRpcFailed, e.what(), {}});
  }
}

// ---- server ---------------------------------------------------------------

struct TRpcTcpServer::TClient {
  int Fd = -1;
  std::string Peer;
  std::thread Thread;
  std::atomic<bool> Done{false};
};

TRpcTcpServer::TRpcTcpServer(TRpcSessionFactory factory, TRpcServerOptions options)
    : factory_(std::move(factory)), options_(std::move(options)) {}

TRpcTcpServer::~TRpcTcpServer() { Stop(); }

void TRpcTcpServer::Start() {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  std::string port = std::to_string(options_.Port);
  if (::getaddrinfo(options_.BindAddress.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw ERpcError(_("Die Adresse kann nicht verwendet werden: ") + options_.BindAddress);
  int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
  int one = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
    std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::freeaddrinfo(found);
    throw ERpcError(_("Der Port kann nicht geöffnet werden: ") + options_.BindAddress + ":" + port + " (" + reason +
                    ")");
  }
  ::freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd_ = fd;
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void TRpcTcpServer::Stop() {
  if (listenFd_ < 0) return;
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  {
    std::lock_guard lock(clientsLock_);
    for (auto& c : clients_) ::shutdown(c->Fd, SHUT_RDWR);
  }
  Reap(true);
}

std::size_t TRpcTcpServer::ClientCount() {
  Reap(false);
  std::lock_guard lock(clientsLock_);
  return clients_.size();
}

void TRpcTcpServer::Reap(bool all) {
  std::vector<std::unique_ptr<TClient>> finished;
  {
    std::lock_guard lock(clientsLock_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (all || (*it)->Done) {
        finished.push_back(std::move(*it));
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) {
    if (c->Thread.joinable()) c->Thread.join();
    ::close(c->Fd);
  }
}

void TRpcTcpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 500);
    if (stopping_) break;
    Reap(false);
    if (ready <= 0) continue;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    ::getnameinfo(reinterpret_cast<sockaddr*>(&peer), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(clientsLock_);
    if (clients_.size() >= options_.MaxClients) {
      spdlog::warn("Katalia: Verbindung von {}:{} abgewiesen, zu viele Clients", host, serv);
      ::close(fd);
      continue;
    }
    auto c = std::make_unique<TClient>();
    c->Fd = fd;
    c->Peer = std::string(host) + ":" + serv;
    TClient* raw = c.get();
    clients_.push_back(std::move(c));
    raw->Thread = std::thread([this, raw] { Serve(*raw); });
  }
}

void TRpcTcpServer::Serve(TClient& client) {
  try {
    std::unique_ptr<IRpcSession> session = factory_();
    while (true) {
      std::optional<std::string> payload;
      try {
        payload = ReadFrame(client.Fd, options_.MaxRequestBytes);
      } catch (const ERpcError& e) {
        // oversized or cut short: the stream cannot be trusted any more
        spdlog::warn("Katalia: Verbindung {} geschlossen: {}", client.Peer, e.what());
        try {
          WriteAll(client.Fd, Framed(EncodeAnswer({kRpcBadRequest, e.what(), {}})));
        } catch (const ERpcError&) {
        }
        break;
      }
      if (!payload) break;
      std::string answer = AnswerPayload(*session, *payload);
      WriteAll(client.Fd, Framed(answer));
    }
  } catch (const std::exception& e) {
    spdlog::warn("Katalia: Verbindung {} beendet: {}", client.Peer, e.what());
  }
  ::shutdown(client.Fd, SHUT_RDWR);
  client.Done = true;
}

// ---- client ---------------------------------------------------------------

TRpcTcpClient::TRpcTcpClient(std::string host, std::uint16_t port, std::size_t maxAnswerBytes)
    : host_(std::move(host)), port_(port), maxAnswer_(maxAnswerBytes) {}

TRpcTcpClient::~TRpcTcpClient() { Close(); }

void TRpcTcpClient::Connect() {
  Close();
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  std::string port = std::to_string(port_);
  if (::getaddrinfo(host_.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw ERpcError(_("Der Server ist unbekannt: ") + host_);
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) throw ERpcError(_("Keine Verbindung zum Server: ") + host_ + ":" + port);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = fd;
}

void TRpcTcpClient::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string TRpcTcpClient::Exchange(const std::string& payload) {
  if (fd_ < 0) Connect();
  try {
    WriteAll(fd_, Framed(payload));
    auto answer = ReadFrame(fd_, maxAnswer_);
    if (!answer) throw ERpcError(_("Der Server hat die Verbindung geschlossen."));
    return *answer;
  } catch (...) {
    Close();
    throw;
  }
}

TRpcAnswer TRpcTcpClient::Call(const TRpcRequest& request) { return DecodeAnswer(Exchange(EncodeRequest(request))); }

}  // namespace kelmoria::rpc
