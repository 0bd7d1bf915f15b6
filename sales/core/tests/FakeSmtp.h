#pragma once
// A listener on loopback that speaks just enough SMTP for one mail, for the
// tests of the mail layer and its users (no message leaves this machine).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kelmoria::testsupport {

// Speaks just enough SMTP for one mail; RefuseRecipient answers RCPT with 550.
class TFakeSmtp {
 public:
  // Address: where it listens (another loopback address stands for another machine).
  explicit TFakeSmtp(bool RefuseRecipient = false, const char* Address = "127.0.0.1") : refuse_(RefuseRecipient) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, Address, &a.sin_addr);
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TFakeSmtp() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
  }
  int Port() const { return port_; }
  std::vector<std::string> Commands;  // as received, without CRLF
  std::string Data;                   // the message between DATA and "."

 private:
  void Serve() {
    const int c = ::accept(listen_, nullptr, nullptr);
    if (c < 0) return;
    auto say = [&](const std::string& s) { (void)!::write(c, (s + "\r\n").data(), s.size() + 2); };
    std::string buf;
    auto line = [&](std::string& out) {
      for (;;) {
        const auto at = buf.find("\r\n");
        if (at != std::string::npos) {
          out = buf.substr(0, at);
          buf.erase(0, at + 2);
          return true;
        }
        char tmp[4096];
        const ssize_t n = ::read(c, tmp, sizeof tmp);
        if (n <= 0) return false;
        buf.append(tmp, size_t(n));
      }
    };
    say("220 fake ESMTP");
    std::string l;
    bool inData = false, inAuth = false;
    while (line(l)) {
      if (inData) {
        if (l == ".") {
          inData = false;
          say("250 queued");
        } else {
          Data += l + "\n";
        }
        continue;
      }
      // "AUTH PLAIN" with the credentials on the same line or the next
      if (l.rfind("AUTH PLAIN ", 0) == 0) l = l.substr(11), inAuth = true;
      Commands.push_back(l);
      if (inAuth) {
        inAuth = false;
        say("235 ok");
      } else if (l == "AUTH PLAIN") {
        inAuth = true;
        say("334 ");
      } else if (l.rfind("EHLO", 0) == 0) {
        say("250-fake");
        say("250 AUTH PLAIN");
      } else if (l.rfind("MAIL", 0) == 0) {
        say("250 ok");
      } else if (l.rfind("RCPT", 0) == 0) {
        say(refuse_ ? "550 no such user" : "250 ok");
      } else if (l == "DATA") {
        say("354 go");
        inData = true;
      } else if (l == "QUIT") {
        say("221 bye");
        break;
      } else {
        say("250 ok");
      }
    }
    ::close(c);
  }
  bool refuse_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace kelmoria::testsupport
