#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <spdlog/spdlog.h>

#include "RpcListener.h"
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
  std::string payload;
  for (std::size_t got = 0; got < n;) {
    GrowForRead(payload, got, n);
    std::size_t part = payload.size() - got;
    ReadAll(fd, payload.data() + got, part, false);
    got += part;
  }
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

namespace {

// One client connection: wait for a frame, read it within the timeout,
// answer it on the client's session, and again.
class TTcpConnection final : public TRpcConnection {
 public:
  TTcpConnection(tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot,
                 const TRpcSessionFactory& factory, const TRpcServerOptions& options)
      : TRpcConnection(std::move(socket), std::move(peer), std::move(slot), options.ReadTimeout, "Verbindung",
                       "Nachricht"),
        factory_(factory),
        options_(options) {}

  void Next() override {
    AwaitRequest(options_.IdleTimeout, [self = Self()] {
      self->Arm(true);
      self->ReadHeader();
    });
  }

 private:
  std::shared_ptr<TTcpConnection> Self() { return std::static_pointer_cast<TTcpConnection>(shared_from_this()); }

  void ReadHeader() {
    asio::async_read(socket_, asio::buffer(header_),
                     [self = Self()](const boost::system::error_code& ec, std::size_t n) {
                       if (ec) return self->Broken(ec, n == 0);
                       std::uint32_t length = 0;
                       for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(self->header_[i]) << (8 * i);
                       if (length > self->options_.MaxRequestBytes) {
                         // the rest of the stream cannot be trusted: answer and close
                         std::string reason = _("Die Nachricht ist zu groß: ") + std::to_string(length) + " Bytes";
                         spdlog::warn("Katalia: Verbindung {} geschlossen: {}", self->peer_, reason);
                         self->Disarm();
                         self->Send(Framed(EncodeAnswer({kRpcBadRequest, reason, {}})), false);
                         return;
                       }
                       self->expected_ = length;
                       self->got_ = 0;
                       self->body_.clear();
                       self->ReadBody();
                     });
  }

  void ReadBody() {
    if (got_ == expected_) {
      body_.resize(expected_);
      return Dispatch();
    }
    GrowForRead(body_, got_, expected_);
    socket_.async_read_some(asio::buffer(body_.data() + got_, body_.size() - got_),
                            [self = Self()](const boost::system::error_code& ec, std::size_t n) {
                              if (ec) return self->Broken(ec, false);
                              self->got_ += n;
                              self->ReadBody();
                            });
  }

  void Dispatch() {
    Disarm();
    // a stop closed the connection while the last bytes were on their way:
    // the call is not run, as its answer could not be sent
    if (Stopping()) return Close();
    std::string answer;
    try {
      if (!session_) {
        session_ = factory_();
        session_->SetPeer(Address());
      }
      answer = AnswerPayload(*session_, body_);
    } catch (const std::exception& e) {
      spdlog::warn("Katalia: Verbindung {} beendet: {}", peer_, e.what());
      Send(Framed(EncodeAnswer({kRpcFailed, e.what(), {}})), false);
      return;
    }
    // a large request's buffer is not kept for the idle time after it
    if (body_.capacity() > 64 * 1024) std::string().swap(body_);
    // a session that takes no further call ends the connection after its answer
    Send(Framed(answer), !session_->Ended());
  }

  const TRpcSessionFactory& factory_;
  const TRpcServerOptions& options_;
  std::unique_ptr<IRpcSession> session_;  // made with the first frame
  std::array<unsigned char, 4> header_{};
  std::size_t expected_ = 0, got_ = 0;
  std::string body_;
};

}  // namespace

TRpcTcpServer::TRpcTcpServer(TRpcSessionFactory factory, TRpcServerOptions options)
    : factory_(std::move(factory)), options_(std::move(options)) {}

TRpcTcpServer::~TRpcTcpServer() { Stop(); }

void TRpcTcpServer::Start() {
  Stop();
  StartListener(
      listener_, options_, "Socket", [this](tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot) {
        std::make_shared<TTcpConnection>(std::move(socket), std::move(peer), std::move(slot), factory_, options_)
            ->Begin();
      });
}

void TRpcTcpServer::Stop() {
  if (listener_) listener_->Stop();
  listener_.reset();
}

std::uint16_t TRpcTcpServer::Port() const { return listener_ ? listener_->Port() : 0; }

std::size_t TRpcTcpServer::ClientCount() const { return listener_ ? listener_->Connections() : 0; }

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
