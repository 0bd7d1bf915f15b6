#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

// The length and the payload in one system call where the socket takes
// them, without copying the payload behind its length.
void WriteFrame(int fd, const std::string& payload) {
  unsigned char length[4];
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) length[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xFF);
  iovec parts[2] = {{length, sizeof length}, {const_cast<char*>(payload.data()), payload.size()}};
  std::size_t left = sizeof length + payload.size();
  int first = 0;
  while (left > 0) {
    msghdr m{};
    m.msg_iov = parts + first;
    m.msg_iovlen = static_cast<std::size_t>(2 - first);
    ssize_t r = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw ERpcError(_("Die Verbindung ist abgebrochen: ") + std::strerror(errno));
    }
    auto sent = static_cast<std::size_t>(r);
    left -= sent;
    while (first < 2 && sent >= parts[first].iov_len) sent -= parts[first++].iov_len;
    if (first < 2) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + sent;
      parts[first].iov_len -= sent;
    }
  }
}

std::string Framed(const std::string& payload) {
  std::string out;
  out.reserve(payload.size() + 4);
  auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  return out + payload;
}

}  // namespace

namespace {

// The answer of one request; never throws.
TRpcAnswer Answered(IRpcSession& session, std::string_view payload, TRpcRequest& request) {
  try {
    DecodeRequestInto(payload, request);
    return session.Call(request);
  } catch (const ERpcError& e) {
    return {kRpcBadRequest, e.what(), {}};
  } catch (const std::exception& e) {
    return {kRpcFailed, e.what(), {}};
  } catch (...) {
    return {kRpcFailed, _("Unbekannter Fehler beim Aufruf."), {}};
  }
}

void AppendAnswered(std::string& out, const TRpcAnswer& answer) {
  try {
    AppendAnswer(out, answer);
  } catch (const std::exception& e) {
    AppendAnswer(out, {kRpcFailed, e.what(), {}});
  }
}

}  // namespace

std::string AnswerPayload(IRpcSession& session, std::string_view payload) {
  TRpcRequest request;
  std::string out;
  AppendAnswered(out, Answered(session, payload, request));
  return out;
}

// ---- server ---------------------------------------------------------------

namespace {

// One client connection: wait for a frame, read it within the timeout,
// answer it on the client's session, and again. The wait reads the first
// bytes of the frame; the worker that sees them reads the rest, runs the
// call and writes the answer itself, without a hand-off to another
// handler; only a frame that is not there whole, or an answer the socket
// does not take at once, waits in the background. The buffers are kept
// from call to call.
class TTcpConnection final : public TRpcConnection {
 public:
  TTcpConnection(tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot,
                 const TRpcSessionFactory& factory, const TRpcServerOptions& options)
      : TRpcConnection(std::move(socket), std::move(peer), std::move(slot), options.ReadTimeout, "Verbindung",
                       "Nachricht"),
        factory_(factory),
        options_(options) {
    boost::system::error_code ignored;
    socket_.non_blocking(true, ignored);
  }

  void Next() override {
    // bytes of a next frame that came with the last one
    if (filled_ == 0) return Await();
    begun_ = std::chrono::steady_clock::now();
    Serve();
  }

  void Received(const boost::system::error_code& ec, std::size_t n) override {
    if (ec) return Broken(ec, true);
    filled_ = n;
    begun_ = std::chrono::steady_clock::now();
    Serve();
  }

 private:
  static constexpr std::size_t kHeader = 4;
  // buffers larger than this are not kept for the idle time after a call
  static constexpr std::size_t kKeep = 64 * 1024;

  std::shared_ptr<TTcpConnection> Self() { return std::static_pointer_cast<TTcpConnection>(shared_from_this()); }

  // The length a frame declares; 0 while its header is incomplete.
  std::size_t Declared() const {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kHeader; ++i)
      length |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[i])) << (8 * i);
    return length;
  }

  // Reads and answers the frames that are there; waits for more when one
  // is incomplete, for the socket when an answer is not taken whole.
  void Serve() {
    while (true) {
      std::size_t total = 0;  // header and body, once the header is there
      if (filled_ >= kHeader) {
        const std::size_t length = Declared();
        if (length > options_.MaxRequestBytes) return TooLarge(length);
        total = kHeader + length;
      }
      if (total == 0 || filled_ < total) {
        if (!ReadSome(total)) return;
        continue;
      }
      if (Stopping()) {
        // a stop closed the connection while the last bytes were on their
        // way: the call is not run, as its answer could not be sent
        Disarm();
        return Close();
      }
      const bool goOn = Answer(std::string_view(in_).substr(kHeader, total - kHeader));
      // what came after the frame stays for the next one
      if (filled_ > total) std::memmove(in_.data(), in_.data() + total, filled_ - total);
      filled_ -= total;
      if (in_.size() > kKeep && filled_ <= kKeep) {
        in_.resize(std::max(filled_, kFirstRead));
        in_.shrink_to_fit();
      }
      if (!WriteOut(goOn && !Stopping()) || !goOn || Stopping()) return;
      if (filled_ == 0) return Await();
      begun_ = std::chrono::steady_clock::now();
    }
  }

  // waits for the next frame with nothing of it read yet
  void Await() {
    if (in_.size() < kFirstRead) in_.resize(kFirstRead);
    AwaitRequest(options_.IdleTimeout, asio::buffer(in_));
  }

  // One read without waiting into the room that total (0: unknown yet)
  // allows; true when bytes came. Else the connection waits for more, or
  // ends.
  bool ReadSome(std::size_t total) {
    if (in_.size() < kFirstRead) in_.resize(kFirstRead);
    GrowForRead(in_, filled_, std::max(total, kFirstRead));
    boost::system::error_code ec;
    const std::size_t n = socket_.read_some(asio::buffer(in_.data() + filled_, in_.size() - filled_), ec);
    if (!ec) {
      filled_ += n;
      return true;
    }
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      // the frame has begun: it must be complete within the read timeout
      // from the moment it did
      ArmAt(begun_ + options_.ReadTimeout, true);
      socket_.async_read_some(asio::buffer(in_.data() + filled_, in_.size() - filled_),
                              [self = Self()](const boost::system::error_code& failed, std::size_t n) {
                                if (failed == asio::error::operation_aborted || !self->socket_.is_open()) return;
                                if (failed) return self->Broken(failed, self->filled_ == 0);
                                self->filled_ += n;
                                self->Serve();
                              });
      return false;
    }
    Broken(ec, filled_ == 0);
    return false;
  }

  void TooLarge(std::size_t length) {
    // the rest of the stream cannot be trusted: answer and close
    std::string reason = _("Die Nachricht ist zu groß: ") + std::to_string(length) + " Bytes";
    spdlog::warn("Katalia: Verbindung {} geschlossen: {}", peer_, reason);
    Disarm();
    Send(Framed(EncodeAnswer({kRpcBadRequest, reason, {}})), false);
  }

  // The framed answer of one request into answer_; false when the connection
  // ends after it.
  bool Answer(std::string_view payload) {
    Disarm();
    answer_.assign(kHeader, '\0');
    try {
      if (!session_) {
        session_ = factory_();
        session_->SetPeer(Address());
      }
      AppendAnswered(answer_, Answered(*session_, payload, request_));
    } catch (const std::exception& e) {
      spdlog::warn("Katalia: Verbindung {} beendet: {}", peer_, e.what());
      answer_.resize(kHeader);
      AppendAnswer(answer_, {kRpcFailed, e.what(), {}});
      session_.reset();
      ended_ = true;
    }
    const auto n = static_cast<std::uint32_t>(answer_.size() - kHeader);
    for (std::size_t i = 0; i < kHeader; ++i) answer_[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    // a session that takes no further call ends the connection after its answer
    return !ended_ && !session_->Ended();
  }

  // Writes answer_ without waiting; true when it went out whole. Else the
  // rest goes in the background and the connection goes on after it.
  bool WriteOut(bool goOn) {
    Served();
    std::size_t sent = 0;
    while (sent < answer_.size()) {
      boost::system::error_code ec;
      const std::size_t n = socket_.write_some(asio::buffer(answer_.data() + sent, answer_.size() - sent), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        answer_.erase(0, sent);
        Send(std::move(answer_), goOn);
        return false;
      }
      if (ec) {
        Broken(ec, false);
        return false;
      }
      sent += n;
    }
    if (answer_.capacity() > kKeep) std::string().swap(answer_);
    if (!goOn) {
      boost::system::error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_send, ignored);
    }
    return true;
  }

  static constexpr std::size_t kFirstRead = 4096;

  const TRpcSessionFactory& factory_;
  const TRpcServerOptions& options_;
  std::unique_ptr<IRpcSession> session_;  // made with the first frame
  bool ended_ = false;                    // the session could not be made
  std::string in_;                        // filled_ bytes of frames read
  std::size_t filled_ = 0;
  std::string answer_;   // the answer being written
  TRpcRequest request_;  // decoded into, call after call
  std::chrono::steady_clock::time_point begun_;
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
    WriteFrame(fd_, payload);
    return ReadAnswer();
  } catch (...) {
    Close();
    throw;
  }
}

// The length and the start of the answer come with one read; only a
// larger answer takes more.
std::string TRpcTcpClient::ReadAnswer() {
  in_.resize(kClientRead);
  std::size_t filled = 0;
  while (filled < 4) {
    ssize_t r = ::recv(fd_, in_.data() + filled, in_.size() - filled, 0);
    if (r == 0) {
      if (filled == 0) throw ERpcError(_("Der Server hat die Verbindung geschlossen."));
      throw ERpcError(_("Die Verbindung wurde mitten in einer Nachricht getrennt."));
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      throw ERpcError(_("Die Verbindung ist abgebrochen: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(r);
  }
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[i])) << (8 * i);
  if (n > maxAnswer_) throw ERpcError(_("Die Nachricht ist zu groß: ") + std::to_string(n) + " Bytes");
  // the server answers one request with one frame: nothing follows it
  if (filled > 4 + static_cast<std::size_t>(n))
    throw ERpcError(_("Der Server hat mehr gesendet als eine Antwort."));
  std::string payload(in_, 4, filled - 4);
  for (std::size_t got = payload.size(); got < n;) {
    GrowForRead(payload, got, n);
    std::size_t part = payload.size() - got;
    ReadAll(fd_, payload.data() + got, part, false);
    got += part;
  }
  return payload;
}

TRpcAnswer TRpcTcpClient::Call(const TRpcRequest& request) { return DecodeAnswer(Exchange(EncodeRequest(request))); }

}  // namespace kelmoria::rpc
