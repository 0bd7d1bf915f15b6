#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <random>

#include "RpcTransport.h"
#include "Translation.h"

namespace kelmoria::rpc {

namespace {

const char* const kSessionHeader = "X-Katalia-Session";

std::string NewSessionId() {
  static std::mutex lock;
  static std::random_device seed;
  static std::mt19937_64 random(seed());
  std::lock_guard guard(lock);
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random()));
  return text;
}

}  // namespace

struct TRpcHttpServer::TSession {
  std::string Id;
  std::mutex Lock;  // one call at a time per client
  std::unique_ptr<IRpcSession> Session;
  std::chrono::steady_clock::time_point LastUse;
};

TRpcHttpServer::TRpcHttpServer(TRpcSessionFactory factory, TRpcServerOptions options)
    : factory_(std::move(factory)), options_(std::move(options)) {}

TRpcHttpServer::~TRpcHttpServer() { Stop(); }

std::shared_ptr<TRpcHttpServer::TSession> TRpcHttpServer::SessionFor(const std::string& id) {
  std::lock_guard lock(sessionsLock_);
  auto now = std::chrono::steady_clock::now();
  std::shared_ptr<TSession> found;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (!id.empty() && (*it)->Id == id) {
      found = *it;
      ++it;
    } else if (now - (*it)->LastUse > options_.SessionIdle) {
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  if (!found) {
    if (sessions_.size() >= options_.MaxClients) {
      auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                     [](const auto& a, const auto& b) { return a->LastUse < b->LastUse; });
      sessions_.erase(oldest);
    }
    found = std::make_shared<TSession>();
    found->Id = NewSessionId();
    found->Session = factory_();
    sessions_.push_back(found);
  }
  found->LastUse = now;
  return found;
}

std::size_t TRpcHttpServer::SessionCount() {
  std::lock_guard lock(sessionsLock_);
  return sessions_.size();
}

void TRpcHttpServer::Start() {
  server_ = std::make_unique<httplib::Server>();
  std::size_t threads = std::max<std::size_t>(8, std::min<std::size_t>(options_.MaxClients, 64));
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(options_.MaxRequestBytes);
  // the session travels in a header, so connections may come and go
  server_->set_keep_alive_max_count(1000);
  server_->set_keep_alive_timeout(1);
  server_->set_tcp_nodelay(true);
  server_->Post(kRpcHttpPath, [this](const httplib::Request& req, httplib::Response& res) {
    std::string answer;
    try {
      auto s = SessionFor(req.get_header_value(kSessionHeader));
      res.set_header(kSessionHeader, s->Id);
      std::lock_guard lock(s->Lock);
      answer = AnswerPayload(*s->Session, req.body);
    } catch (const std::exception& e) {
      spdlog::warn("Katalia: HTTP-Aufruf von {} abgewiesen: {}", req.remote_addr, e.what());
      answer = EncodeAnswer({kRpcFailed, e.what(), {}});
    }
    res.set_content(answer, "application/octet-stream");
  });
  server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    if (res.status >= 400) spdlog::warn("Katalia: HTTP {} {} von {}: {}", req.method, req.path, req.remote_addr, res.status);
  });
  int port = options_.Port == 0 ? server_->bind_to_any_port(options_.BindAddress)
                                : (server_->bind_to_port(options_.BindAddress, options_.Port) ? options_.Port : -1);
  if (port < 0)
    throw ERpcError(_("Der Port kann nicht geöffnet werden: ") + options_.BindAddress + ":" +
                    std::to_string(options_.Port));
  port_ = static_cast<std::uint16_t>(port);
  listenDone_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenDone_ = true;
  });
}

void TRpcHttpServer::Stop() {
  if (!server_) return;
  // a stop that comes before the thread has begun to listen is not seen by
  // it (it would then listen for ever): stop again until the thread is out
  while (thread_.joinable() && !listenDone_) {
    server_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
  std::lock_guard lock(sessionsLock_);
  sessions_.clear();
}

TRpcHttpClient::TRpcHttpClient(std::string host, std::uint16_t port)
    : client_(std::make_unique<httplib::Client>(host, port)) {
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);
  client_->set_read_timeout(300, 0);
}

TRpcHttpClient::~TRpcHttpClient() = default;

std::string TRpcHttpClient::Exchange(const std::string& payload) {
  httplib::Headers headers;
  if (!sessionId_.empty()) headers.emplace(kSessionHeader, sessionId_);
  auto res = client_->Post(kRpcHttpPath, headers, payload, "application/octet-stream");
  if (!res) throw ERpcError(_("Keine Verbindung zum Server: ") + httplib::to_string(res.error()));
  if (res->status != 200) throw ERpcError(_("Der Server hat den Aufruf abgewiesen: HTTP ") + std::to_string(res->status));
  sessionId_ = res->get_header_value(kSessionHeader);
  return res->body;
}

TRpcAnswer TRpcHttpClient::Call(const TRpcRequest& request) { return DecodeAnswer(Exchange(EncodeRequest(request))); }

}  // namespace kelmoria::rpc
