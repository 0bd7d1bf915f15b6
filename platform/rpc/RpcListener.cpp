#include "RpcListener.h"

#include <spdlog/spdlog.h>

#include <pthread.h>

#include <algorithm>
#include <tuple>

#include "Translation.h"

namespace kelmoria::rpc {

TRpcSlot::TRpcSlot(TRpcListener& listener, std::string address)
    : listener_(&listener),
      address_(std::move(address)),
      since_(std::chrono::steady_clock::now().time_since_epoch().count()) {
  listener_->Taken(*this);
}

TRpcSlot::~TRpcSlot() { listener_->Give(*this); }

void TRpcSlot::OnEnd(std::function<void(bool)> end) {
  std::lock_guard lock(listener_->peersLock_);
  end_ = std::move(end);
}

void TRpcSlot::SetWaiting(bool waiting) {
  since_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  waiting_.store(waiting, std::memory_order_release);
}

bool TRpcSlot::ServerStopping() const { return listener_->stopping_; }

void TRpcSlot::SetServed() {
  if (!served_.load(std::memory_order_relaxed)) served_.store(true, std::memory_order_relaxed);
}

std::size_t DefaultWorkers(std::size_t cores) { return std::clamp<std::size_t>(cores, 2, 8); }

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
  // the acceptor and its retry on a strand of their own: the stop closes
  // them there, never while an accept's handler uses them
  acceptor_ = std::make_unique<tcp::acceptor>(asio::make_strand(*io_));
  retry_ = std::make_unique<asio::steady_timer>(acceptor_->get_executor());
  acceptor_->open(endpoint.protocol(), ec);
  if (!ec) acceptor_->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_->bind(endpoint, ec);
  if (!ec) acceptor_->listen(128, ec);
  if (ec) throw refused(ec.message());
  port_ = acceptor_->local_endpoint(ec).port();
  Accept();
  // one worker per usable core: a worker answers the calls it reads, and
  // the catalogue's call gate keeps the calls that run at once to the cores
  const std::size_t n = options_.Workers ? options_.Workers : DefaultWorkers(UsableCores());
  for (std::size_t i = 0; i < n; ++i) {
    threads_.emplace_back([this] {
      // named, so a profile or top tells the server's threads apart
      ::pthread_setname_np(::pthread_self(), (kind_ + "-Worker").substr(0, 15).c_str());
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
  stopping_ = true;
  asio::post(acceptor_->get_executor(), [this] {
    boost::system::error_code ignored;
    acceptor_->close(ignored);
    retry_->cancel();
  });
  // every connection ends: those that wait at once, those that work on a
  // request once its answer is sent
  std::vector<std::function<void(bool)>> ends;
  {
    std::lock_guard lock(peersLock_);
    for (TRpcSlot* slot : slots_)
      if (slot->end_) ends.push_back(slot->end_);
  }
  for (auto& end : ends) end(false);
  // they hold the connections and so their strands: gone before the context
  ends.clear();
  {
    std::unique_lock lock(peersLock_);
    allGiven_.wait_for(lock, options_.StopGrace, [this] { return slots_.empty(); });
  }
  io_->stop();
  for (auto& t : threads_) t.join();
  threads_.clear();
  retry_.reset();
  acceptor_.reset();
  // the handlers that still wait hold the connections: they go with them
  io_.reset();
  stopping_ = false;
}

void TRpcListener::Accept() {
  acceptor_->async_accept(asio::make_strand(*io_), [this](const boost::system::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_->is_open() || stopping_) return;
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
    // a full server gives the place of a connection that only waits to
    // the newcomer: silent connections cannot keep clients out
    bool taken = true;
    std::function<void(bool)> evict;
    {
      std::lock_guard lock(peersLock_);
      auto it = peers_.find(address);
      const std::size_t mine = it == peers_.end() ? 0 : it->second;
      const bool atLimit = mine >= options_.MaxClientsPerPeer;
      if (atLimit || connections_ >= options_.MaxClients) {
        // an address at its limit makes room among its own connections
        TRpcSlot* victim = VictimLocked(atLimit ? &address : nullptr);
        if (!victim) {
          if (atLimit)
            spdlog::warn("Katalia: {}-Verbindung von {} abgewiesen, zu viele Verbindungen dieser Adresse", kind_,
                         peer);
          else
            spdlog::warn("Katalia: {}-Verbindung von {} abgewiesen, zu viele Clients", kind_, peer);
          taken = false;
        } else {
          spdlog::warn("Katalia: {}-Verbindung von {} geschlossen: sie wartet am längsten ohne Anfrage, ihr Platz "
                       "geht an {}",
                       kind_, victim->address_, peer);
          evict = victim->end_;
          GiveLocked(*victim);
        }
      }
    }
    if (evict) evict(true);
    if (taken) {
      socket.set_option(tcp::no_delay(true), peerError);
      accepted_(std::move(socket), peer, std::make_unique<TRpcSlot>(*this, address));
    }
    Accept();
  });
}

void TRpcListener::Taken(TRpcSlot& slot) {
  std::lock_guard lock(peersLock_);
  ++peers_[slot.address_];
  ++connections_;
  slots_.push_back(&slot);
}

void TRpcListener::GiveLocked(TRpcSlot& slot) {
  if (slot.given_) return;
  slot.given_ = true;
  auto it = peers_.find(slot.address_);
  if (it != peers_.end() && --it->second == 0) peers_.erase(it);
  --connections_;
}

void TRpcListener::Give(TRpcSlot& slot) {
  std::lock_guard lock(peersLock_);
  GiveLocked(slot);
  slots_.remove(&slot);
  if (slots_.empty()) allGiven_.notify_all();
}

TRpcSlot* TRpcListener::VictimLocked(const std::string* address) {
  TRpcSlot* victim = nullptr;
  bool victimServed = false;
  std::chrono::steady_clock::rep victimSince = 0;
  for (TRpcSlot* slot : slots_) {
    if (!slot->waiting_.load(std::memory_order_acquire) || slot->given_ || !slot->end_ ||
        (address && slot->address_ != *address))
      continue;
    const bool served = slot->served_.load(std::memory_order_relaxed);
    const auto since = slot->since_.load(std::memory_order_relaxed);
    if (!victim || std::tie(served, since) < std::tie(victimServed, victimSince)) {
      victim = slot;
      victimServed = served;
      victimSince = since;
    }
  }
  return victim;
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

void TRpcConnection::Begin() {
  slot_->OnEnd([weak = weak_from_this(), executor = socket_.get_executor()](bool evicted) {
    asio::post(executor, [weak, evicted] {
      if (auto self = weak.lock()) self->End(evicted);
    });
  });
  // a stop that began before the line above did not see this connection
  if (slot_->ServerStopping()) return End(false);
  Next();
}

void TRpcConnection::End(bool evicted) {
  if (evicted) {
    timedOut_ = true;  // says nothing more: the listener told why
    return Close();
  }
  stopping_ = true;
  // an answer on its way is sent whole; the connection ends after it
  if (!writing_) Close();
}

void TRpcConnection::AwaitRequest(std::chrono::milliseconds after, asio::mutable_buffer into) {
  if (stopping_) return Close();
  ArmIdle(after);
  slot_->SetWaiting(true);
  socket_.async_read_some(into, [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
    // closed here: by a timeout, an eviction or the stop
    if (ec == asio::error::operation_aborted || !self->socket_.is_open()) return;
    self->slot_->SetWaiting(false);
    self->Received(ec, n);
  });
}

void TRpcConnection::Arm(bool warn) { ArmAt(std::chrono::steady_clock::now() + timeout_, warn); }

void TRpcConnection::ArmIdle(std::chrono::milliseconds after) {
  ArmAt(std::chrono::steady_clock::now() + after, false);
}

void TRpcConnection::ArmAt(TTime at, bool warn) {
  deadline_ = at;
  warn_ = warn;
  if (at < timerAt_) StartTimer(at);
}

void TRpcConnection::Disarm() { deadline_ = kNever; }

void TRpcConnection::StartTimer(TTime at) {
  timerAt_ = at;
  timer_.expires_at(at);
  timer_.async_wait([weak = weak_from_this(), round = ++timerRound_](const boost::system::error_code& ec) {
    auto self = weak.lock();
    if (ec || !self || round != self->timerRound_) return;
    self->timerAt_ = kNever;
    self->Expired();
  });
}

void TRpcConnection::Expired() {
  if (deadline_ == kNever) return;  // disarmed meanwhile: the next deadline moves the timer
  // a deadline put later meanwhile: wait on for it
  if (std::chrono::steady_clock::now() < deadline_) return StartTimer(deadline_);
  if (warn_)
    spdlog::warn("Katalia: {} {} geschlossen: keine vollständige {} in {} ms", label_, peer_, request_,
                 timeout_.count());
  timedOut_ = true;
  Close();
}

void TRpcConnection::Close() {
  boost::system::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void TRpcConnection::Broken(const boost::system::error_code& ec, bool quiet) {
  Disarm();
  // a stop or a timeout closed it: nothing more to tell
  if (timedOut_ || stopping_ || (ec == asio::error::eof && quiet)) return;
  spdlog::warn("Katalia: {} {} beendet: {}", label_, peer_,
               ec == asio::error::eof ? _("Die Verbindung wurde mitten in einer Nachricht getrennt.") : ec.message());
}

void TRpcConnection::Send(std::string data, bool goOn) {
  out_ = std::move(data);
  slot_->SetServed();
  Arm(false);
  writing_ = true;
  asio::async_write(socket_, asio::buffer(out_),
                    [self = shared_from_this(), goOn](const boost::system::error_code& ec, std::size_t) {
                      self->writing_ = false;
                      self->Disarm();
                      if (ec) return self->Broken(ec, false);
                      std::string().swap(self->out_);
                      if (goOn && !self->stopping_) return self->Next();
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
