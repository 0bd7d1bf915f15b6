#pragma once
// What both servers share: the listening socket, the worker threads that
// run every connection's reads, calls and writes, and the count of
// connections per address. Used only inside this folder.

#include <utility>  // Boost 1.74 needs it before Asio under C++20

#include <boost/asio.hpp>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RpcTransport.h"

namespace kelmoria::rpc {

namespace asio = boost::asio;
using asio::ip::tcp;

class TRpcListener;

// A taken connection place; given back when the connection ends. The
// listener knows every place: whether its connection waits for a request
// and since when, so a place can be given to a newcomer, and how to end
// its connection from outside (its place is needed, or the server stops).
class TRpcSlot {
 public:
  TRpcSlot(TRpcListener& listener, std::string address);
  ~TRpcSlot();
  TRpcSlot(const TRpcSlot&) = delete;
  TRpcSlot& operator=(const TRpcSlot&) = delete;

  // Called on any thread, with true when the place goes to another client,
  // false when the server stops; the connection ends itself on its strand.
  void OnEnd(std::function<void(bool evicted)> end);
  // The connection waits for its next request (true) or works on one.
  void SetWaiting(bool waiting);
  // A request of the connection has been answered.
  void SetServed();
  const std::string& Address() const { return address_; }
  // the server has begun to stop
  bool ServerStopping() const;

 private:
  friend class TRpcListener;
  TRpcListener* listener_;
  std::string address_;
  // set by the connection without a lock, read by the listener under its
  // peersLock_ (a stale read picks another victim, no harm)
  std::atomic<bool> waiting_{false}, served_{false};
  std::atomic<std::chrono::steady_clock::rep> since_;
  // under the listener's peersLock_
  bool given_ = false;
  std::function<void(bool)> end_;
};

class TRpcListener {
 public:
  // socket on its own strand, the peer as "address:port", its place
  using TAccepted = std::function<void(tcp::socket, std::string peer, std::unique_ptr<TRpcSlot>)>;

  // kind names the transport in log lines ("Socket", "HTTP")
  TRpcListener(const TRpcServerOptions& options, std::string kind, TAccepted accepted);
  ~TRpcListener();

  void Start();  // raises ERpcError
  // Takes no more connections, closes those that wait for a request and
  // lets those that work on one send their answer, for at most the stop
  // grace; then stops the threads, and what is left is closed.
  void Stop();
  std::uint16_t Port() const { return port_; }
  std::size_t Connections() const { return connections_; }

 private:
  friend class TRpcSlot;
  void Accept();
  void Taken(TRpcSlot& slot);
  void Give(TRpcSlot& slot);
  // under peersLock_: gives the place back once
  void GiveLocked(TRpcSlot& slot);
  // under peersLock_: the waiting connection to make room for a newcomer,
  // of the address when given, else of any: one that never had a request
  // answered first, then the one that waits longest; null when none waits
  TRpcSlot* VictimLocked(const std::string* address);

  TRpcServerOptions options_;
  std::string kind_;
  TAccepted accepted_;
  std::unique_ptr<asio::io_context> io_;
  std::unique_ptr<tcp::acceptor> acceptor_;
  std::unique_ptr<asio::steady_timer> retry_;  // the next accept after a failed one
  std::vector<std::thread> threads_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> connections_{0};
  std::atomic<bool> stopping_{false};
  std::mutex peersLock_;
  std::condition_variable allGiven_;
  std::map<std::string, std::size_t> peers_;
  std::list<TRpcSlot*> slots_;
};

// What both kinds of connection share: the socket on its strand, its
// place, the deadline of the request that is read and the sending of an
// answer.
class TRpcConnection : public std::enable_shared_from_this<TRpcConnection> {
 public:
  // label and request name the connection and its unit in log lines;
  // timeout bounds the reading of a request and the sending of an answer
  TRpcConnection(tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot,
                 std::chrono::milliseconds timeout, const char* label, const char* request);
  virtual ~TRpcConnection() = default;

  // Makes the connection known to its place and waits for its first request.
  void Begin();

 protected:
  // Closes the connection unless disarmed within the timeout; with warn, a
  // log line tells that the request was not complete in time. An idle
  // wait (after) closes quietly. The timer is moved only when a deadline
  // comes earlier than it; one that fires early looks at the deadline of
  // then and waits on, so a call costs no timer operation.
  void Arm(bool warn);
  void ArmIdle(std::chrono::milliseconds after);
  void ArmAt(std::chrono::steady_clock::time_point at, bool warn);
  void Disarm();
  void Close();
  // Waits for the next request: closed when none begins within after.
  // Its first bytes are read into into, then Received(); the connection
  // counts as working on a request. A bare wait makes the I/O library
  // re-arm the socket in the poller each time; a wait that reads tries the
  // read first and then waits on the socket as it is armed already.
  void AwaitRequest(std::chrono::milliseconds after, asio::mutable_buffer into);
  virtual void Received(const boost::system::error_code& ec, std::size_t n) = 0;
  // Sends data; then Next() with goOn, else the end of the connection.
  // A server that stops sends what is answered and goes no further.
  void Send(std::string data, bool goOn);
  bool Stopping() const { return stopping_; }
  // an answer goes out: the connection has been served
  void Served() { slot_->SetServed(); }
  // the client's address, without its port
  const std::string& Address() const { return slot_->Address(); }
  // A read or write that failed; a clean end where a request may begin
  // (quiet) says nothing.
  void Broken(const boost::system::error_code& ec, bool quiet);
  virtual void Next() = 0;

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::string peer_;
  bool timedOut_ = false;

 private:
  void StartTimer(std::chrono::steady_clock::time_point at);
  void Expired();
  void End(bool evicted);

  std::unique_ptr<TRpcSlot> slot_;
  bool writing_ = false, stopping_ = false;
  const char* label_;
  const char* request_;
  std::chrono::milliseconds timeout_;
  using TTime = std::chrono::steady_clock::time_point;
  static constexpr TTime kNever = TTime::max();
  TTime deadline_ = kNever;  // what the timer enforces
  TTime timerAt_ = kNever;   // when it fires; kNever: not waiting
  bool warn_ = false;
  unsigned timerRound_ = 0;  // a timer moved since a wait began ignores that wait
  std::string out_;
};

// Makes the listener of a server and starts it; leaves it empty when the
// start fails.
void StartListener(std::unique_ptr<TRpcListener>& listener, const TRpcServerOptions& options, std::string kind,
                   TRpcListener::TAccepted accepted);

// Grows buf so the next read has room, at most to total bytes, by no more
// than what has arrived already: a peer that declares much and sends
// little costs little.
void GrowForRead(std::string& buf, std::size_t filled, std::size_t total);

}  // namespace kelmoria::rpc
