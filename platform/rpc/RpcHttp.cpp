/*
 * Serves RPC calls as HTTP POST requests and supplies the matching client. Each accepted socket
 * becomes a THttpConnection, which collects a request head and body in asynchronous steps and then
 * hands the body to TRpcHttpServer::Answer on the same worker thread. Answer finds or creates the
 * session named by the request header, runs the call under that session's lock and returns the id
 * that goes back in the response header. Sessions belong to the server and not to connections, so
 * a client can reconnect and continue with its id. TRpcHttpClient stores that id after each
 * exchange and sends it with the next one.
 */
#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <random>

#include "RpcListener.h"
#include "RpcTransport.h"
#include "Translation.h"

namespace kelmoria::rpc {

namespace {

// The server looks this field up by a lower case literal in Dispatch, because ParseHead lowers all
// names; both spellings must change together.
const char* const kSessionHeader = "X-Katalia-Session";

// Joins two 64-bit numbers as 32 hexadecimal digits, zero-padded so the length is constant; the
// 33rd char holds the terminator. The generator is shared by all servers in the process, hence a
// lock of its own besides sessionsLock_.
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

// Two locks divide this: LastUse belongs to the server's sessionsLock_, while Session is called
// under Lock. Id does not change once the session is in the list. Holders keep a shared_ptr, so a
// session dropped from the list lives on until its running call returns.
struct TRpcHttpServer::TSession {
  std::string Id;
  std::mutex Lock;  // one call at a time per client
  std::unique_ptr<IRpcSession> Session;
  std::chrono::steady_clock::time_point LastUse;
};

namespace {

// a kept-alive connection that sends no next request is closed after this
constexpr std::chrono::seconds kKeepAliveIdle{5};
constexpr std::size_t kMaxHead = 16 * 1024;  // request line and header fields
constexpr std::size_t kMaxChunkLine = 1024;

// Changes ASCII letters only, independent of the locale, which suits header names and the tokens
// compared here.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Returns a view into the argument's characters, so the result must not outlive them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal or hexadecimal count without sign or blanks; false when it is
// none or does not fit.
bool ParseCount(std::string_view text, int base, std::size_t& value) {
  // Sixteen digits are the most that surely fit 64 bits in either base: ffffffffffffffff is
  // exactly the largest value. The cap therefore makes an overflow check in the loop unnecessary.
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'                 ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return false;
    // "1a" in base 16 gives 1, then 1 * 16 + 10 = 26.
    value = value * static_cast<std::size_t>(base) + static_cast<std::size_t>(digit);
  }
  return true;
}

struct THttpHead {
  std::string Method, Target, Version;
  std::vector<std::pair<std::string, std::string>> Fields;  // names lower case
  // Gives the first field of that name, which must be passed in lower case. The pointer goes into
  // Fields and is valid only until the head is changed or reset.
  const std::string* Field(const char* name) const {
    for (const auto& f : Fields)
      if (f.first == name) return &f.second;
    return nullptr;
  }
  // Field() hides repetitions; HeadRead uses this count to refuse requests that repeat a field
  // deciding the body's length.
  std::size_t Count(const char* name) const {
    return static_cast<std::size_t>(
        std::count_if(Fields.begin(), Fields.end(), [name](const auto& f) { return f.first == name; }));
  }
};

// Expects the head with its closing blank line and copies everything out of text, so the caller
// may erase the buffer afterwards. On false, head can be partly filled.
bool ParseHead(std::string_view text, THttpHead& head) {
  std::size_t end = text.find("\r\n");
  std::string_view line = text.substr(0, end);
  std::size_t a = line.find(' '), b = line.rfind(' ');
  // The line is cut at its first and last blank: "POST /x HTTP/1.1" gives a = 4 and b = 7. Equal
  // positions mean a single blank, so one of the three parts is absent.
  if (a == std::string_view::npos || a == b) return false;
  head.Method = std::string(line.substr(0, a));
  head.Target = std::string(line.substr(a + 1, b - a - 1));
  head.Version = std::string(line.substr(b + 1));
  if (head.Version != "HTTP/1.1" && head.Version != "HTTP/1.0") return false;
  // end always stands on the line break before the next field; the empty line that closes the head
  // ends the loop.
  while (end != std::string_view::npos && end + 2 < text.size()) {
    std::size_t start = end + 2;
    end = text.find("\r\n", start);
    line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.empty()) break;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    head.Fields.emplace_back(Lower(std::string(line.substr(0, colon))), std::string(Trimmed(line.substr(colon + 1))));
  }
  return true;
}

// One client connection: requests one after another (kept alive), each
// read within the timeout from its first byte, its body growing as bytes
// arrive and never beyond the limit, chunked or not.
class THttpConnection final : public TRpcConnection {
 public:
  THttpConnection(tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot, TRpcHttpServer& server,
                  const TRpcServerOptions& options)
      : TRpcConnection(std::move(socket), std::move(peer), std::move(slot), options.ReadTimeout, "HTTP-Verbindung",
                       "Anfrage"),
        server_(server),
        options_(options) {}

  // the next request of a kept-alive connection
  void Next() override {
    if (!keepAlive_) return;
    // A client may send its next request before the last answer has arrived. Those bytes are
    // already in in_, and waiting on the socket for them could stall until the idle timeout.
    if (!in_.empty()) return BeginRequest();
    in_.resize(kRead);
    // The shorter limit wins: an IdleTimeout of 2 s closes after 2 s, one of 60 s still after 5 s.
    AwaitRequest(std::min<std::chrono::milliseconds>(kKeepAliveIdle, options_.IdleTimeout),
                 asio::buffer(in_.data(), in_.size()));
  }
  void Received(const boost::system::error_code& ec, std::size_t n) override {
    // in_ was enlarged to serve as the read buffer; cutting it to n removes the filler before
    // anything is parsed, and leaves it empty after a failed read.
    in_.resize(n);
    begun_ = false;  // a clean end here is quiet
    if (ec) return Broken(ec);
    BeginRequest();
  }

 private:
  enum class TBody { Fixed, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
  static constexpr std::size_t kRead = 16 * 1024;  // room for each read

  std::shared_ptr<THttpConnection> Self() { return std::static_pointer_cast<THttpConnection>(shared_from_this()); }

  void Broken(const boost::system::error_code& ec) {
    // a clean end between requests says nothing
    TRpcConnection::Broken(ec, in_.empty() && !begun_);
  }

  void BeginRequest() {
    // One deadline covers head and body together. ReadMore does not renew it, so a client sending
    // single bytes gains no time; Dispatch or Refuse disarms it.
    Arm(true);
    begun_ = false;
    head_ = {};
    // in_ is deliberately not cleared here: it holds the start of this request.
    body_.clear();
    ReadHead();
  }

  void ReadHead() {
    std::size_t end = in_.find("\r\n\r\n");
    // The limit includes the four closing bytes: a blank line found at 16380 makes a head of 16384
    // and passes, one at 16381 is refused. Body bytes that came along in the same read do not
    // count.
    if (end != std::string::npos && end + 4 <= kMaxHead) return HeadRead(end + 4);
    if (end != std::string::npos || in_.size() > kMaxHead)
      return Refuse(431, _("Die Kopfzeilen der Anfrage sind zu lang."));
    ReadMore([](THttpConnection& c) { c.ReadHead(); });
  }

  // appends what arrives to in_ and goes on with next
  void ReadMore(void (*next)(THttpConnection&)) {
    std::size_t old = in_.size();
    in_.resize(old + kRead);
    socket_.async_read_some(asio::buffer(in_.data() + old, in_.size() - old),
                            [self = Self(), old, next](const boost::system::error_code& ec, std::size_t n) {
                              // Only n of the kRead added bytes are real; the rest must go before
                              // the error check, since Broken looks at whether in_ is empty.
                              self->in_.resize(old + n);
                              if (ec) return self->Broken(ec);
                              self->begun_ = true;
                              next(*self);
                            });
  }

  void HeadRead(std::size_t headLength) {
    bool parsed = ParseHead(std::string_view(in_).substr(0, headLength), head_);
    // What remains in in_ is the beginning of the body or, without a body, of the next request.
    in_.erase(0, headLength);
    if (!parsed) return Refuse(400, _("Die Anfrage ist kein gültiges HTTP."));
    const std::string* connection = head_.Field("connection");
    std::string how = connection ? Lower(*connection) : std::string();
    // HTTP/1.1 keeps the connection unless the client says "close"; HTTP/1.0 closes it unless the
    // client asks for "keep-alive".
    keepAlive_ = head_.Version == "HTTP/1.1" ? how.find("close") == std::string::npos
                                             : how.find("keep-alive") != std::string::npos;
    std::string path = head_.Target.substr(0, head_.Target.find('?'));
    if (path != kRpcHttpPath) return Refuse(404, _("Diese Adresse gibt es hier nicht."));
    if (head_.Method != "POST") return Refuse(405, _("Diese Adresse nimmt nur POST an."));
    const std::string* length = head_.Field("content-length");
    const std::string* coding = head_.Field("transfer-encoding");
    // a second length or coding could be read otherwise by a proxy in between
    if (head_.Count("content-length") > 1 || head_.Count("transfer-encoding") > 1)
      return Refuse(400, _("Die Anfrage ist kein gültiges HTTP."));
    if (coding) {
      if (length) return Refuse(400, _("Die Anfrage nennt eine Länge und eine Übertragungskodierung."));
      if (Lower(*coding) != "chunked") return Refuse(501, _("Diese Übertragungskodierung wird nicht unterstützt."));
      state_ = TBody::ChunkSize;
    } else {
      // A request without either length field has an empty body, so left_ must not keep a value
      // from the previous request.
      left_ = 0;
      if (length && !ParseCount(*length, 10, left_)) return Refuse(400, _("Die Länge der Anfrage ist ungültig."));
      if (left_ > options_.MaxRequestBytes) return TooLarge(left_);
      state_ = TBody::Fixed;
    }
    const std::string* expect = head_.Field("expect");
    // Checked after the refusals above, so a client that waits for permission learns of a wrong
    // path or too large a declared length before sending the body.
    if (expect && Lower(*expect) == "100-continue") {
      // The text lives in a member because the asynchronous write reads it after this function has
      // returned.
      interim_ = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(interim_),
                        [self = Self()](const boost::system::error_code& ec, std::size_t) {
                          if (ec) return self->Broken(ec);
                          self->PumpBody();
                        });
      return;
    }
    PumpBody();
  }

  void TooLarge(std::size_t bytes) { Refuse(413, _("Die Nachricht ist zu groß: ") + std::to_string(bytes) + " Bytes"); }

  // moves what has arrived into the body; reads more until it is whole
  void PumpBody() {
    // Consumes in_ as far as it goes; a break means more bytes are needed, and the state survives
    // until the next read. Chunked "5\r\nhello\r\n0\r\n\r\n" runs ChunkSize (5), ChunkData
    // (hello), ChunkEnd (empty line), ChunkSize (0), Trailer (empty line), Done. Bytes after that
    // stay for the next request.
    while (state_ != TBody::Done) {
      if (state_ == TBody::Fixed || state_ == TBody::ChunkData) {
        std::size_t take = std::min(left_, in_.size());
        body_.append(in_, 0, take);
        in_.erase(0, take);
        left_ -= take;
        if (left_ > 0) break;
        state_ = state_ == TBody::Fixed ? TBody::Done : TBody::ChunkEnd;
        continue;
      }
      std::size_t eol = in_.find("\r\n");
      if (eol == std::string::npos) {
        // Without this, a line that never ends would let in_ grow until the deadline.
        if (in_.size() > kMaxChunkLine) return Refuse(400, _("Die Anfrage ist kein gültiges HTTP."));
        break;
      }
      std::string line = in_.substr(0, eol);
      in_.erase(0, eol + 2);
      if (state_ == TBody::ChunkEnd) {
        if (!line.empty()) return Refuse(400, _("Die Anfrage ist kein gültiges HTTP."));
        state_ = TBody::ChunkSize;
      } else if (state_ == TBody::Trailer) {
        // Trailer fields are read and dropped; only the empty line ends the body.
        if (line.empty()) state_ = TBody::Done;
      } else {
        std::size_t size = 0;
        // A chunk extension after ';' is ignored: "1a;x=y" counts 26 bytes.
        if (!ParseCount(Trimmed(std::string_view(line).substr(0, line.find(';'))), 16, size))
          return Refuse(400, _("Die Anfrage ist kein gültiges HTTP."));
        // Compares with the room that is left, because body_.size() + size could wrap around for a
        // huge size. The subtraction cannot, as every earlier chunk passed this same check.
        if (size > options_.MaxRequestBytes - body_.size()) return TooLarge(body_.size() + size);
        left_ = size;
        state_ = size == 0 ? TBody::Trailer : TBody::ChunkData;
      }
    }
    if (state_ != TBody::Done) return ReadMore([](THttpConnection& c) { c.PumpBody(); });
    Dispatch();
  }

  void Dispatch() {
    // The read deadline must not run on during the call, which may take longer; Send arms a new
    // one for the answer.
    Disarm();
    if (Stopping()) return Close();  // as on the socket transport
    std::string session;
    if (const std::string* id = head_.Field("x-katalia-session")) session = *id;
    std::string answer, answered;
    bool ended = false;
    try {
      // Runs the call synchronously, so this worker serves no other connection until it returns.
      answer = server_.Answer(session, body_, answered, Address(), ended);
      if (ended) keepAlive_ = false;
    } catch (const std::exception& e) {
      spdlog::warn("Katalia: HTTP-Aufruf von {} abgewiesen: {}", peer_, e.what());
      // A failed call still travels as HTTP 200 with an encoded error, so the client decodes the
      // reason like any other answer; HTTP error codes are left to Refuse.
      answer = EncodeAnswer({kRpcFailed, e.what(), {}});
    }
    // clear() would keep the capacity, and a kept-alive connection would hold the memory of its
    // largest request while idle.
    if (body_.capacity() > 64 * 1024) std::string().swap(body_);
    std::string extra = answered.empty() ? std::string() : std::string(kSessionHeader) + ": " + answered + "\r\n";
    Respond(200, "OK", "application/octet-stream", extra, answer);
  }

  // an error answer; the rest of the connection is not read any more
  void Refuse(int status, const std::string& reason) {
    Disarm();
    spdlog::warn("Katalia: HTTP {} {} von {}: {} {}", head_.Method, head_.Target, peer_, status, reason);
    // The unread rest of the request is still on its way and would be taken for the next request,
    // so the connection has to end. Must be set before Respond, which writes it into the header.
    keepAlive_ = false;
    const char* text = status == 400   ? "Bad Request"
                       : status == 404 ? "Not Found"
                       : status == 405 ? "Method Not Allowed"
                       : status == 413 ? "Payload Too Large"
                       : status == 431 ? "Request Header Fields Too Large"
                                       : "Not Implemented";
    Respond(status, text, "text/plain; charset=utf-8", status == 405 ? "Allow: POST\r\n" : "", reason + "\n");
  }

  // extra holds whole header lines, each with its own line break, or nothing. The Connection field
  // and the goOn flag both come from keepAlive_, so what the client is told matches what Send
  // does.
  void Respond(int status, const char* text, const char* type, const std::string& extra, const std::string& body) {
    Send("HTTP/1.1 " + std::to_string(status) + " " + text + "\r\nContent-Type: " + type +
             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
             (keepAlive_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n") + body,
         keepAlive_);
  }

  TRpcHttpServer& server_;
  // Both references point into the server, whose Stop() takes down the listener and its
  // connections before these members go.
  const TRpcServerOptions& options_;
  std::string in_, body_, interim_;  // interim: "100 Continue"
  THttpHead head_;
  TBody state_ = TBody::Fixed;
  // Bytes still to come of the fixed body or of the current chunk.
  std::size_t left_ = 0;
  bool keepAlive_ = true, begun_ = false;
};

}  // namespace

TRpcHttpServer::TRpcHttpServer(TRpcSessionFactory factory, TRpcServerOptions options)
    : factory_(std::move(factory)), options_(std::move(options)) {}

TRpcHttpServer::~TRpcHttpServer() { Stop(); }

// One pass looks for the id and drops sessions idle for too long; the requested one is kept even
// if its time is over. An unknown id is not adopted: the caller gets a fresh session under a new
// id.
std::shared_ptr<TRpcHttpServer::TSession> TRpcHttpServer::SessionFor(const std::string& id, const std::string& peer) {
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
    // At the limit the session unused for longest gives way; its client receives a new session at
    // its next call.
    if (sessions_.size() >= options_.MaxClients) {
      auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                     [](const auto& a, const auto& b) { return a->LastUse < b->LastUse; });
      sessions_.erase(oldest);
    }
    found = std::make_shared<TSession>();
    found->Id = NewSessionId();
    found->Session = factory_();
    found->Session->SetPeer(peer);
    sessions_.push_back(found);
  }
  // Set when a call starts, not when it ends, so the idle time includes the call's duration.
  found->LastUse = now;
  return found;
}

std::string TRpcHttpServer::Answer(const std::string& sessionId, std::string_view body, std::string& answeredId,
                                   const std::string& peer, bool& ended) {
  auto s = SessionFor(sessionId, peer);
  // Set before the call, so the client gets its session id even when AnswerPayload throws.
  answeredId = s->Id;
  std::string answer;
  {
    // sessionsLock_ is free again by now: a long call holds up only calls of the same session. The
    // two locks are never held together here.
    std::lock_guard lock(s->Lock);
    answer = AnswerPayload(*s->Session, body);
    ended = s->Session->Ended();
  }
  if (ended) {
    std::lock_guard lock(sessionsLock_);
    // Removes by pointer, which does nothing if another call has already dropped the session; s
    // keeps it alive until the return.
    std::erase(sessions_, s);
  }
  return answer;
}

std::size_t TRpcHttpServer::SessionCount() {
  std::lock_guard lock(sessionsLock_);
  return sessions_.size();
}

std::size_t TRpcHttpServer::ConnectionCount() const { return listener_ ? listener_->Connections() : 0; }

std::uint16_t TRpcHttpServer::Port() const { return listener_ ? listener_->Port() : 0; }

// Stopping first makes a repeated start a restart, which also discards all sessions. If the port
// cannot be opened, StartListener leaves listener_ empty and passes the exception on.
void TRpcHttpServer::Start() {
  Stop();
  StartListener(
      listener_, options_, "HTTP", [this](tcp::socket socket, std::string peer, std::unique_ptr<TRpcSlot> slot) {
        auto c =
            std::make_shared<THttpConnection>(std::move(socket), std::move(peer), std::move(slot), *this, options_);
        c->Begin();
      });
}

// The listener goes first: its Stop joins the workers, so no call can add a session after the list
// is cleared. Harmless when nothing was started.
void TRpcHttpServer::Stop() {
  if (listener_) listener_->Stop();
  listener_.reset();
  std::lock_guard lock(sessionsLock_);
  sessions_.clear();
}

TRpcHttpClient::TRpcHttpClient(std::string host, std::uint16_t port)
    : client_(std::make_unique<httplib::Client>(host, port)) {
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);
  // Allows the server 300 seconds without data, since a call sends nothing until its answer is
  // complete.
  client_->set_read_timeout(300, 0);
}

TRpcHttpClient::~TRpcHttpClient() = default;

// Sends one encoded request and returns the raw answer; a missing response and any status but 200
// become ERpcError. The first call has no id and thereby opens a session.
std::string TRpcHttpClient::Exchange(const std::string& payload) {
  httplib::Headers headers;
  if (!sessionId_.empty()) headers.emplace(kSessionHeader, sessionId_);
  auto res = client_->Post(kRpcHttpPath, headers, payload, "application/octet-stream");
  if (!res) throw ERpcError(_("Keine Verbindung zum Server: ") + httplib::to_string(res.error()));
  if (res->status != 200)
    throw ERpcError(_("Der Server hat den Aufruf abgewiesen: HTTP ") + std::to_string(res->status));
  // Taken from each answer, because the server may have replaced a dropped session. Without the
  // field this becomes empty, and the next call starts a new session.
  sessionId_ = res->get_header_value(kSessionHeader);
  return res->body;
}

TRpcAnswer TRpcHttpClient::Call(const TRpcRequest& request) { return DecodeAnswer(Exchange(EncodeRequest(request))); }

}  // namespace kelmoria::rpc
