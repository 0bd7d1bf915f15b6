#pragma once
// The socket transport and the HTTP transport of the remote calls. Both
// servers make one session per client (socket: per accepted connection;
// HTTP: per client, named by a session header that the server hands out
// with the first answer, dropped after it idles), deliver that client's
// calls to it one after another, and run different clients in parallel on
// a pool of worker threads counted from the cores the process may use; the
// worker that sees a request runs it and writes its answer. Servers
// listen on loopback unless told otherwise.
// Bad input gives an error answer or a closed connection and a log line;
// the server keeps serving the others. A message that has begun must be
// complete within the read timeout; a connection that sends nothing is
// closed after its idle time. One address may hold only so many
// connections, and a full server (or address) gives the place of the
// connection that waits longest for a request to a newcomer, so silent
// connections cannot keep clients out. A stop sends the answers of the
// calls that run, within its grace, and takes no further request.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RpcMessage.h"
#include "UsableCores.h"

namespace httplib {
class Client;
}  // namespace httplib

namespace kelmoria::rpc {

inline constexpr std::uint16_t kRpcDefaultPort = 211;
inline constexpr const char* kRpcHttpPath = "/Katalia.Web_OCD";

using TRpcSessionFactory = std::function<std::unique_ptr<IRpcSession>()>;

// The worker threads a server starts on that many usable cores when none
// are set.
std::size_t DefaultWorkers(std::size_t cores);

struct TRpcServerOptions {
  std::string BindAddress = "127.0.0.1";
  std::uint16_t Port = kRpcDefaultPort;  // 0: any free port (see Port())
  std::size_t MaxRequestBytes = kRpcDefaultMaxMessage;
  std::size_t MaxClients = 256;
  // connections of one address (a gateway or proxy counts as one)
  std::size_t MaxClientsPerPeer = 64;
  // from the first byte of a request (socket frame; HTTP header and body)
  // to its last, and for sending an answer
  std::chrono::milliseconds ReadTimeout{30000};
  // from the accept and from each answer to the first byte of the next
  // request; a connection silent longer is closed (HTTP: at most 5 s
  // between requests, its sessions outlive the connection)
  std::chrono::milliseconds IdleTimeout{120000};
  // how long a stop waits for the answers of the calls that run
  std::chrono::milliseconds StopGrace{1500};
  std::size_t Workers = 0;                // threads serving the calls; 0: the usable cores, 2 to 8
  std::chrono::seconds SessionIdle{600};  // HTTP sessions idle longer are dropped
  // (MaxClients bounds the HTTP sessions as well: the oldest gives way)
};

// Answers one decoded or undecodable request on a session; never throws.
std::string AnswerPayload(IRpcSession& session, std::string_view payload);

class TRpcListener;

class TRpcTcpServer {
 public:
  TRpcTcpServer(TRpcSessionFactory factory, TRpcServerOptions options = {});
  ~TRpcTcpServer();
  TRpcTcpServer(const TRpcTcpServer&) = delete;
  TRpcTcpServer& operator=(const TRpcTcpServer&) = delete;

  // Binds and starts accepting; raises ERpcError when the port cannot be had.
  void Start();
  // Closes the listener and every client connection; a call that runs is
  // finished and its answer sent first (within the stop grace).
  void Stop();
  std::uint16_t Port() const;
  std::size_t ClientCount() const;

 private:
  TRpcSessionFactory factory_;
  TRpcServerOptions options_;
  std::unique_ptr<TRpcListener> listener_;
};

class TRpcTcpClient {
 public:
  TRpcTcpClient(std::string host, std::uint16_t port, std::size_t maxAnswerBytes = 256u * 1024u * 1024u);
  ~TRpcTcpClient();
  TRpcTcpClient(const TRpcTcpClient&) = delete;
  TRpcTcpClient& operator=(const TRpcTcpClient&) = delete;

  void Connect();  // raises ERpcError
  void Close() noexcept;
  bool Connected() const { return fd_ >= 0; }
  // Connects when needed; a broken connection raises ERpcError and is closed.
  TRpcAnswer Call(const TRpcRequest& request);
  // The raw exchange of one payload (for tests of malformed requests).
  std::string Exchange(const std::string& payload);

 private:
  static constexpr std::size_t kClientRead = 16 * 1024;
  std::string ReadAnswer();

  std::string host_;
  std::uint16_t port_;
  std::size_t maxAnswer_;
  int fd_ = -1;
  std::string in_;  // the first read of each answer
};

class TRpcHttpServer {
 public:
  TRpcHttpServer(TRpcSessionFactory factory, TRpcServerOptions options = {});
  ~TRpcHttpServer();
  TRpcHttpServer(const TRpcHttpServer&) = delete;
  TRpcHttpServer& operator=(const TRpcHttpServer&) = delete;

  void Start();  // raises ERpcError
  void Stop();
  std::uint16_t Port() const;
  std::size_t SessionCount();
  std::size_t ConnectionCount() const;

  struct TSession;
  // The session of a session header; a new one for an unknown or empty id,
  // told the client's address.
  std::shared_ptr<TSession> SessionFor(const std::string& id, const std::string& peer);
  // Answers one request body on a session and names the session. A session
  // that ended with this answer is forgotten, and ended says so.
  std::string Answer(const std::string& sessionId, std::string_view body, std::string& answeredId,
                     const std::string& peer, bool& ended);

 private:
  TRpcSessionFactory factory_;
  TRpcServerOptions options_;
  std::unique_ptr<TRpcListener> listener_;
  std::mutex sessionsLock_;
  std::vector<std::shared_ptr<TSession>> sessions_;
};

class TRpcHttpClient {
 public:
  TRpcHttpClient(std::string host, std::uint16_t port);
  ~TRpcHttpClient();
  TRpcHttpClient(const TRpcHttpClient&) = delete;
  TRpcHttpClient& operator=(const TRpcHttpClient&) = delete;

  TRpcAnswer Call(const TRpcRequest& request);  // raises ERpcError
  std::string Exchange(const std::string& payload);

 private:
  std::unique_ptr<httplib::Client> client_;
  std::string sessionId_;  // given by the server with the first answer
};

}  // namespace kelmoria::rpc
