#pragma once
// What both servers share: the listening socket, the worker threads that
// run every connection's reads, calls and writes, and the count of
// connections per address. Used only inside this folder.

#include <utility>  // Boost 1.74 needs it before Asio under C++20

#include <boost/asio.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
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

// A taken connection place; given back when the connection ends.
class TRpcSlot {
 public:
  TRpcSlot(TRpcListener& listener, std::string address) : listener_(&listener), address_(std::move(address)) {}
  ~TRpcSlot();
  TRpcSlot(const TRpcSlot&) = delete;
  TRpcSlot& operator=(const TRpcSlot&) = delete;

 private:
  TRpcListener* listener_;
  std::string address_;
};

class TRpcListener {
 public:
  // socket on its own strand, the peer as "address:port", its place
  using TAccepted = std::function<void(tcp::socket, std::string peer, std::unique_ptr<TRpcSlot>)>;

  // kind names the transport in log lines ("Socket", "HTTP")
  TRpcListener(const TRpcServerOptions& options, std::string kind, TAccepted accepted);
  ~TRpcListener();

  void Start();  // raises ERpcError
  // Stops the threads after the handlers that run; every connection is
  // closed with the handlers that still wait.
  void Stop();
  std::uint16_t Port() const { return port_; }
  std::size_t Connections() const { return connections_; }

 private:
  friend class TRpcSlot;
  void Accept();
  void Give(const std::string& address);

  TRpcServerOptions options_;
  std::string kind_;
  TAccepted accepted_;
  std::unique_ptr<asio::io_context> io_;
  std::unique_ptr<tcp::acceptor> acceptor_;
  std::unique_ptr<asio::steady_timer> retry_;  // the next accept after a failed one
  std::vector<std::thread> threads_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> connections_{0};
  std::mutex peersLock_;
  std::map<std::string, std::size_t> peers_;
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

 protected:
  // Closes the connection unless disarmed within the timeout; with warn, a
  // log line tells that the request was not complete in time. An idle
  // wait (after) closes quietly.
  void Arm(bool warn);
  void ArmIdle(std::chrono::milliseconds after);
  void Disarm();
  void Close();
  // Sends data; then Next() with goOn, else the end of the connection.
  void Send(std::string data, bool goOn);
  // A read or write that failed; a clean end where a request may begin
  // (quiet) says nothing.
  void Broken(const boost::system::error_code& ec, bool quiet);
  virtual void Next() = 0;

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::string peer_;
  bool timedOut_ = false;

 private:
  void Expire(std::chrono::milliseconds after, bool warn);

  std::unique_ptr<TRpcSlot> slot_;
  const char* label_;
  const char* request_;
  std::chrono::milliseconds timeout_;
  unsigned armed_ = 0;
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
