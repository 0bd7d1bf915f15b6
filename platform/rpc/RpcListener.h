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
  std::vector<std::thread> threads_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> connections_{0};
  std::mutex peersLock_;
  std::map<std::string, std::size_t> peers_;
};

// Grows buf so the next read has room, at most to total bytes, by no more
// than what has arrived already: a peer that declares much and sends
// little costs little.
void GrowForRead(std::string& buf, std::size_t filled, std::size_t total);

}  // namespace kelmoria::rpc
