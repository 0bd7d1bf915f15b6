/*
 * Speaks the Asterisk manager protocol over one TCP socket: text messages of "Key: Value" lines,
 * each ended by an empty line. Connect logs in and hands back the socket; Open keeps it in fd_,
 * while Devices on a closed line uses one just for its query. Send writes an action with an id
 * from NextId, and Read cuts the next message out of a buffer that outlives the call, since one
 * receive may hold several messages or part of one. Events can arrive between an action and its
 * answer, so Response and ListDevices pass them to Handle, as Poll does. There is no locking, so
 * calls must not overlap across threads.
 */
#include "UnitAmiTapiLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "Translation.h"

namespace kelmoria {

namespace {

// Counts anew for each message read, so an answer preceded by many events may take longer in
// total.
constexpr int kTimeoutMs = 5000;  // the system's answer to one action
// Applies to each address the host name resolves to.
constexpr int kConnectMs = 3000;

// Changes ASCII letters only and so does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A value that goes into a manager line: a line break would start a field
// of its own (another action's), so such text is refused.
bool SafeValue(const std::string& v) { return v.find_first_of("\r\n") == std::string::npos; }

// What may be dialled: digits and the keys of a telephone, "+" in front.
bool DialableNumber(const std::string& n) {
  // "+4930123" and "*21#" pass; "030 123" fails on the blank and "49+30" on the plus that is not
  // in front.
  if (n.empty()) return false;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const char c = n[i];
    if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || (c == '+' && i == 0))) return false;
  }
  return true;
}

// The device's own channels are named "<device>-<id>".
bool ChannelOf(const std::string& channel, const std::string& device) {
  // For the device "PJSIP/101", the channel "PJSIP/101-0000002a" matches, but
  // "PJSIP/1011-0000002a" does not: the character after the prefix is "1", not "-".
  return !device.empty() && channel.size() > device.size() && channel.compare(0, device.size(), device) == 0 &&
         channel[device.size()] == '-';
}

}  // namespace

// A missing key and a key with an empty value look the same to the caller.
std::string TAmiMessage::Get(const std::string& key) const {
  const std::string k = Lower(key);
  for (const auto& [name, value] : Fields)
    if (Lower(name) == k) return value;
  return {};
}

std::string ReadAmiSecret(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw ETelephonyError(WithArgs(_("Die Kennwortdatei „%1“ der Telefonanlage fehlt."), {file}));
  // a secret that others can read is no secret: refused, not used
  if (st.st_uid != ::getuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw ETelephonyError(WithArgs(_("Die Kennwortdatei „%1“ der Telefonanlage darf nur für Sie lesbar sein (chmod 600)."),
                                   {file}));
  std::ifstream in(file);
  std::string secret;
  std::getline(in, secret);
  // getline removes only the line feed; a file with Windows line ends would otherwise add a
  // carriage return to the secret.
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  // An empty file sets the end-of-file flag as well and therefore gives an empty secret, not an
  // error.
  if (!in && !in.eof()) throw ETelephonyError(WithArgs(_("Die Kennwortdatei „%1“ kann nicht gelesen werden."), {file}));
  return secret;
}

TAmiTapiLine::TAmiTapiLine(std::function<TAmiSettings()> settings) : settings_(std::move(settings)) {}

TAmiTapiLine::~TAmiTapiLine() { Close(); }

// The counter runs on across reconnects, so an id is not reused during the life of the object.
std::string TAmiTapiLine::NextId() { return "kelmoria-" + std::to_string(nextId_++); }

// The whole message is built before the first byte leaves, so a refused value leaves no half-sent
// action on the connection.
void TAmiTapiLine::Send(int fd, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string text;
  for (const auto& [k, v] : fields) {
    if (!SafeValue(v)) throw ETelephonyError(_("Ungültige Angabe für die Telefonanlage."));
    text += k + ": " + v + "\r\n";
  }
  text += "\r\n";
  for (std::size_t done = 0; done < text.size();) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return; without it SIGPIPE could end the program.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ETelephonyError(_("Die Verbindung zur Telefonanlage ist unterbrochen."));
    done += static_cast<std::size_t>(n);
  }
}

// On a timeout the bytes of an unfinished message stay in the buffer, and the next call continues
// with them.
bool TAmiTapiLine::Read(int fd, std::string& buffer, TAmiMessage& message, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // a message ends with an empty line
    const auto stop = buffer.find("\r\n\r\n");
    if (stop != std::string::npos) {
      message.Fields.clear();
      std::size_t pos = 0;
      while (pos < stop) {
        auto eol = buffer.find("\r\n", pos);
        if (eol == std::string::npos || eol > stop) eol = stop;
        const std::string line = buffer.substr(pos, eol - pos);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
          // Only the first colon separates: "Message: a: b" gives the key "Message" and the value
          // "a: b". Just one blank after the colon is dropped.
          std::string value = line.substr(colon + 1);
          if (!value.empty() && value.front() == ' ') value.erase(0, 1);
          message.Fields.emplace_back(line.substr(0, colon), value);
        }
        pos = eol + 2;
      }
      // Removes the message and its four end characters; the start of a following message stays.
      buffer.erase(0, stop + 4);
      return true;
    }
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    // Clamped because a negative timeout would make poll wait forever. With 0 it still picks up
    // data that has already arrived, which Poll relies on.
    const int r = ::poll(&p, 1, std::max(0, left));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 means that the other side closed the connection.
    if (n <= 0) throw ETelephonyError(_("Die Verbindung zur Telefonanlage ist unterbrochen."));
    // the greeting ("Asterisk Call Manager/…") has no colon and adds no field
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// The returned socket belongs to the caller. Settings and secret are checked before any connection
// is made.
int TAmiTapiLine::Connect(const TAmiSettings& s) {
  if (s.Host.empty()) throw ETelephonyError(_("Für die Telefonanlage ist kein Rechner eingestellt."));
  if (!SafeValue(s.User) || s.User.empty())
    throw ETelephonyError(_("Für die Telefonanlage ist kein Benutzer eingestellt."));
  const std::string secret = ReadAmiSecret(s.SecretFile);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(s.Port);
  if (::getaddrinfo(s.Host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw ETelephonyError(WithArgs(_("Die Telefonanlage %1 ist nicht erreichbar."), {s.Host + ":" + port}));
  int fd = -1;
  // Tries the resolved addresses in turn and stops at the first that connects.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    // a system that does not answer must not hold the program for minutes
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
      ok = ::poll(&p, 1, kConnectMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    // Back to blocking mode, since Send would take a full send buffer (EAGAIN) for a lost
    // connection.
    if (ok) ok = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (!ok) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) throw ETelephonyError(WithArgs(_("Die Telefonanlage %1 ist nicht erreichbar."), {s.Host + ":" + port}));
  // No member owns the socket yet, so a failure in here has to close it.
  try {
    const std::string id = NextId();
    Send(fd, {{"Action", "Login"}, {"ActionID", id}, {"Username", s.User}, {"Secret", secret}, {"Events", "call"}});
    std::string buffer;
    TAmiMessage m;
    for (;;) {
      if (!Read(fd, buffer, m, kTimeoutMs))
        throw ETelephonyError(_("Die Telefonanlage antwortet nicht."));
      // Events ahead of the answer are skipped. A response without the id is accepted too, as only
      // the login is outstanding.
      if (m.Get("ActionID") == id || !m.Get("Response").empty()) break;
    }
    if (Lower(m.Get("Response")) != "success")
      throw ETelephonyError(WithArgs(_("Die Telefonanlage hat die Anmeldung abgelehnt: %1"), {m.Get("Message")}));
    // Bytes received after the login answer may begin the next message, so they go on to the next
    // reader.
    buffer_ = buffer;
  } catch (...) {
    ::close(fd);
    throw;
  }
  return fd;
}

// One action yields a response, then one event per device, then a closing event, all with the same
// ActionID. An error response ends only its own list, so the other technology's devices are still
// returned.
std::vector<std::string> TAmiTapiLine::ListDevices(int fd, std::string& buffer) {
  std::vector<std::string> out;
  // PJSIP endpoints, then the older SIP peers; a system without one of the
  // two answers that action with an error
  const std::pair<const char*, const char*> lists[] = {{"PJSIPShowEndpoints", "PJSIP/"}, {"SIPpeers", "SIP/"}};
  for (const auto& [action, prefix] : lists) {
    const std::string id = NextId();
    Send(fd, {{"Action", action}, {"ActionID", id}});
    TAmiMessage m;
    for (;;) {
      if (!Read(fd, buffer, m, kTimeoutMs)) throw ETelephonyError(_("Die Telefonanlage antwortet nicht."));
      if (m.Get("ActionID") != id) {
        // Foreign events count only on the open line; a connection made just for the query drops
        // them.
        if (!m.Get("Event").empty() && fd == fd_) Handle(m);
        continue;
      }
      if (Lower(m.Get("Response")) == "error") break;
      const std::string event = m.Get("Event");
      if (event == "EndpointList" || event == "PeerEntry") {
        const std::string name = m.Get("ObjectName");
        if (!name.empty()) out.push_back(prefix + name);
      }
      if (event == "EndpointListComplete" || event == "PeerlistComplete") break;
    }
  }
  return out;
}

std::vector<std::string> TAmiTapiLine::Devices() {
  if (fd_ >= 0) return ListDevices(fd_, buffer_);
  const TAmiSettings s = settings_ ? settings_() : TAmiSettings{};
  const int fd = Connect(s);
  // Connect left these bytes in the member, but they belong to the short connection and must not
  // outlive it there.
  std::string buffer = buffer_;
  buffer_.clear();
  std::vector<std::string> out;
  try {
    out = ListDevices(fd, buffer);
    Send(fd, {{"Action", "Logoff"}});
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return out;
}

void TAmiTapiLine::SetDeviceName(const std::string& Name) { device_ = Name; }

void TAmiTapiLine::Open() {
  if (fd_ >= 0) return;
  if (device_.empty() || !SafeValue(device_)) throw ETelephonyError(_("Kein Telefon der Telefonanlage gewählt."));
  const TAmiSettings s = settings_ ? settings_() : TAmiSettings{};
  context_ = s.Context.empty() ? "from-internal" : s.Context;
  if (!SafeValue(context_)) throw ETelephonyError(_("Ungültige Angabe für die Telefonanlage."));
  fd_ = Connect(s);
}

// May be called repeatedly; on a closed line it does nothing.
void TAmiTapiLine::Close() {
  if (fd_ < 0) return;
  // The destructor calls Close, so a failed logoff must not raise; the socket is closed either
  // way.
  try {
    Send(fd_, {{"Action", "Logoff"}});
  } catch (const ETelephonyError&) {
  }
  ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

// Since events are handled while waiting, OnCallerId and OnCallEnd may run inside MakeCall.
TAmiMessage TAmiTapiLine::Response(const std::string& id) {
  TAmiMessage m;
  for (;;) {
    if (!Read(fd_, buffer_, m, kTimeoutMs)) throw ETelephonyError(_("Die Telefonanlage antwortet nicht."));
    if (m.Get("ActionID") == id && !m.Get("Response").empty()) return m;
    if (!m.Get("Event").empty()) Handle(m);
  }
}

// A closed line, an empty number or a refusal gives no call; an undialable number, a timeout or a
// lost connection raises.
std::optional<TTapiCall> TAmiTapiLine::MakeCall(const std::string& Number) {
  if (fd_ < 0 || Number.empty()) return std::nullopt;
  if (!DialableNumber(Number))
    throw ETelephonyError(WithArgs(_("„%1“ ist keine wählbare Telefonnummer."), {Number}));
  const std::string id = NextId();
  // the device rings first; when it is picked up the system dials the number
  Send(fd_, {{"Action", "Originate"},
             {"ActionID", id},
             {"Channel", device_},
             {"Exten", Number},
             {"Context", context_},
             {"Priority", "1"},
             {"Async", "true"}});
  // With Async the answer only says that the call was accepted for dialling, not that anyone
  // picked up.
  const TAmiMessage r = Response(id);
  if (Lower(r.Get("Response")) != "success") return std::nullopt;
  return TTapiCall{Number, false};
}

void TAmiTapiLine::Handle(const TAmiMessage& e) {
  const std::string event = e.Get("Event");
  if (event == "DialBegin" && ChannelOf(e.Get("DestChannel"), device_)) {
    // the system rings the device: the calling side's number
    if (OnCallerId) OnCallerId(TTapiCall{e.Get("CallerIDNum"), true});
  } else if (event == "Hangup" && ChannelOf(e.Get("Channel"), device_)) {
    // The connected line is the other party; when the system does not know it, the caller's number
    // stands in.
    std::string other = e.Get("ConnectedLineNum");
    if (other.empty() || other == "<unknown>") other = e.Get("CallerIDNum");
    if (OnCallEnd) OnCallEnd(TTapiCall{other, false});
  }
}

void TAmiTapiLine::Poll(int timeoutMs) {
  if (fd_ < 0) return;
  TAmiMessage m;
  try {
    // Only the first read waits up to timeoutMs. The later ones wait 0 and empty the buffer and
    // socket, until Read returns false.
    for (int wait = timeoutMs; Read(fd_, buffer_, m, wait); wait = 0)
      if (!m.Get("Event").empty()) Handle(m);
  } catch (const ETelephonyError&) {
    // the system went away: the line is closed, as the options show it
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
}

}  // namespace kelmoria
