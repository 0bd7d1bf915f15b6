#include "RpcListener.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "Translation.h"

namespace kelmoria::rpc {

TRpcSlot::~TRpcSlot() { listener_->Give(address_); }

TRpcListener::TRpcListener(const TRpcServerOptions& options, std::string kind, TAccepted accepted)
    : options_(options), kind_(std::move(kind)), accepted_(std::move(accepted)) {}

TRpcListener::~TRpcListener() { Stop(); }

void TRpcListener::Start() {
  Stop();
  io_ = std::make_unique<asio::io_context>();
  std::string port = std::to_string(options_.Port);
  auto refused = [&](const std::string& reason) {
    retry_.reset();
    acceptor_.reset();
    io_.reset();
    return ERpcError(_("Der Port kann nicht geöffnet werden: ") + options_.BindAddress + ":" + port + " (" + reason +
                     ")");
  };
  boost::system::error_code ec;
  tcp::resolver resolver(*io_);
  auto found =
      resolver.resolve(options_.BindAddress, port, tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    io_.reset();
    throw ERpcError(_("Die Adresse kann nicht verwendet werden: ") + options_.BindAddress);
  }
  tcp::endpoint endpoint = found.begin()->endpoint();
  acceptor_ = std::make_unique<tcp::acceptor>(*io_);
  retry_ = std::make_unique<asio::steady_timer>(*io_);
  acceptor_->open(endpoint.protocol(), ec);
  if (!ec) acceptor_->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_->bind(endpoint, ec);
  if (!ec) acceptor_->listen(128, ec);
  if (ec) throw refused(ec.message());
  port_ = acceptor_->local_endpoint(ec).port();
  Accept();
  // the embedded database engine serves a handful of calls at once best:
  // more threads than that only wait on its locks
  std::size_t n =
      options_.Workers ? options_.Workers : std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 8);
  for (std::size_t i = 0; i < n; ++i) {
    threads_.emplace_back([this] {
      while (true) {
        try {
          io_->run();
          return;
        } catch (const std::exception& e) {
          spdlog::error("Katalia: {}-Verbindung: {}", kind_, e.what());
        }
      }
    });
  }
}

void TRpcListener::Stop() {
  if (!io_) return;
  io_->stop();
  for (auto& t : threads_) t.join();
  threads_.clear();
  retry_.reset();
  acceptor_.reset();
  // the handlers that still wait hold the connections: they go with them
  io_.reset();
}

void TRpcListener::Accept() {
  acceptor_->async_accept(asio::make_strand(*io_), [this](const boost::system::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_->is_open()) return;
    if (ec) {
      // out of file handles, say: try again a little later, not at once
      spdlog::warn("Katalia: {}-Verbindung nicht angenommen: {}", kind_, ec.message());
      retry_->expires_after(std::chrono::milliseconds(100));
      retry_->async_wait([this](const boost::system::error_code& waited) {
        if (!waited) Accept();
      });
      return;
    }
    boost::system::error_code peerError;
    tcp::endpoint remote = socket.remote_endpoint(peerError);
    std::string address = peerError ? std::string("?") : remote.address().to_string();
    std::string peer = address + ":" + std::to_string(remote.port());
    bool taken = false;
    {
      std::lock_guard lock(peersLock_);
      std::size_t& mine = peers_[address];
      if (connections_ >= options_.MaxClients) {
        spdlog::warn("Katalia: {}-Verbindung von {} abgewiesen, zu viele Clients", kind_, peer);
      } else if (mine >= options_.MaxClientsPerPeer) {
        spdlog::warn("Katalia: {}-Verbindung von {} abgewiesen, zu viele Verbindungen dieser Adresse", kind_, peer);
      } else {
        ++mine;
        ++connections_;
        taken = true;
      }
      if (mine == 0) peers_.erase(address);
    }
    if (taken) {
      socket.set_option(tcp::no_delay(true), peerError);
      accepted_(std::move(socket), peer, std::make_unique<TRpcSlot>(*this, address));
    }
    Accept();
  });
}

void TRpcListener::Give(const std::string& address) {
  std::lock_guard lock(peersLock_);
  auto it = peers_.find(address);
  if (it != peers_.end() && --it->second == 0) peers_.erase(it);
  --connections_;
}

TRpcConnection::TRpcConnection(tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot,
                               std::chrono::milliseconds timeout, const char* label, const char* request)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      peer_(std::move(peer)),
      slot_(std::move(slot)),
      label_(label),
      request_(request),
      timeout_(timeout) {}

void TRpcConnection::Arm(bool warn) { Expire(timeout_, warn); }

void TRpcConnection::ArmIdle(std::chrono::milliseconds after) { Expire(after, false); }

void TRpcConnection::Expire(std::chrono::milliseconds after, bool warn) {
  timer_.expires_after(after);
  timer_.async_wait([weak = weak_from_this(), armed = ++armed_, warn](const boost::system::error_code& ec) {
    auto self = weak.lock();
    // a deadline that passed while its read was finishing does not count
    if (ec || !self || armed != self->armed_) return;
    if (warn)
      spdlog::warn("Katalia: {} {} geschlossen: keine vollständige {} in {} ms", self->label_, self->peer_,
                   self->request_, self->timeout_.count());
    self->timedOut_ = true;
    self->Close();
  });
}

void TRpcConnection::Disarm() {
  ++armed_;
  timer_.cancel();
}

void TRpcConnection::Close() {
  boost::system::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void TRpcConnection::Broken(const boost::system::error_code& ec, bool quiet) {
  Disarm();
  if (timedOut_ || (ec == asio::error::eof && quiet)) return;
  spdlog::warn("Katalia: {} {} beendet: {}", label_, peer_,
               ec == asio::error::eof ? _("Die Verbindung wurde mitten in einer Nachricht getrennt.") : ec.message());
}

void TRpcConnection::Send(std::string data, bool goOn) {
  out_ = std::move(data);
  Arm(false);
  asio::async_write(socket_, asio::buffer(out_),
                    [self = shared_from_this(), goOn](const boost::system::error_code& ec, std::size_t) {
                      self->Disarm();
                      if (ec) return self->Broken(ec, false);
                      std::string().swap(self->out_);
                      if (goOn) return self->Next();
                      boost::system::error_code ignored;
                      self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                    });
}

void StartListener(std::unique_ptr<TRpcListener>& listener, const TRpcServerOptions& options, std::string kind,
                   TRpcListener::TAccepted accepted) {
  listener = std::make_unique<TRpcListener>(options, std::move(kind), std::move(accepted));
  try {
    listener->Start();
  } catch (...) {
    listener.reset();
    throw;
  }
}

void GrowForRead(std::string& buf, std::size_t filled, std::size_t total) {
  if (filled < buf.size()) return;
  constexpr std::size_t kFirst = 4096;
  buf.resize(std::min(total, std::max(kFirst, 2 * filled)));
}

}  // namespace kelmoria::rpc
