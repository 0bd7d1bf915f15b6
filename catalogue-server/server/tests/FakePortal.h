#pragma once
// A fake login and administration service on loopback: answers each HTTP
// request with what the test's handler gives for its request line, as raw
// bytes, so a test can also stall or cut an answer short.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelmoria::katalia::testing {

struct TFakeReply {
  std::string Raw;                      // status line, headers and body as sent
  std::chrono::milliseconds Delay{0};  // before anything is sent
};

inline TFakeReply JsonReply(const std::string& body, int status = 200, const std::string& extraHeaders = {}) {
  std::string reason = status == 200 ? "OK" : status == 403 ? "Forbidden" : status == 500 ? "Internal Server Error" : "Error";
  return {"HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json; charset=UTF-8\r\n" +
              extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
          {}};
}

class TFakePortal {
 public:
  using THandler = std::function<TFakeReply(const std::string& requestLine, const std::string& headers)>;
  explicit TFakePortal(THandler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TFakePortal() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }
  std::vector<std::string> RequestHeaders() {
    std::lock_guard<std::mutex> g(lock_);
    return headers_;
  }
  std::vector<std::string> RequestBodies() {
    std::lock_guard<std::mutex> g(lock_);
    return bodies_;
  }

 private:
  void Serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      char buf[4096];
      while (in.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
      }
      const std::size_t eol = in.find("\r\n");
      const std::size_t headEnd = in.find("\r\n\r\n");
      const std::string line = in.substr(0, eol);
      const std::string headers = eol == std::string::npos ? "" : in.substr(eol + 2);
      // the body as far as Content-Length says
      std::string body = headEnd == std::string::npos ? "" : in.substr(headEnd + 4);
      const std::size_t cl = in.find("Content-Length: ");
      const std::size_t want = cl == std::string::npos || cl > headEnd ? 0 : std::stoul(in.substr(cl + 16));
      while (body.size() < want) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        body.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(line);
        headers_.push_back(headers);
        bodies_.push_back(body);
      }
      TFakeReply r = handler_(line, headers);
      if (r.Delay.count()) std::this_thread::sleep_for(r.Delay);
      ::send(c, r.Raw.data(), r.Raw.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    }
  }

  THandler handler_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> requests_;
  std::vector<std::string> headers_;
  std::vector<std::string> bodies_;
};

}  // namespace kelmoria::katalia::testing
