// The telephone line of the office telephone system against a small manager
// server on loopback that speaks the manager interface as the system does:
// its greeting, the login with the secret from a file only the user may
// read, the endpoint list, dialling, and the events of a call.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "UnitAmiTapiLine.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;

// Speaks the manager interface: greeting, Login (user "kelmoria", secret
// "geheim"), PJSIPShowEndpoints (101 and 102), SIPpeers (unknown here, as on
// a system without the old driver), Originate, Logoff. Events are pushed by
// the test to the last connection.
class TFakeAmi {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back; test
  // programs running side by side do not clash. The socket listens before the thread starts, so a
  // client can connect as soon as the constructor returns.
  TFakeAmi() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 4);
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  // Stop() wakes the blocked accept and recv calls. The accepting thread is joined first because
  // it is the one that adds to sessions_; after that the list no longer changes and can be walked
  // without the lock. The joins run outside the lock, which each session needs for its last steps.
  ~TFakeAmi() {
    Stop();
    thread_.join();
    for (auto& t : sessions_) t.join();
  }
  // Ends every connection, as a system that goes down.
  void Stop() {
    std::lock_guard lock(m_);
    // A second call does nothing, so a test may stop the server itself and the destructor can
    // still call this.
    if (listen_ < 0) return;
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    listen_ = -1;
    // The connections are only shut down here. Each session closes its own descriptor once its
    // recv returns, so the number cannot be reused while the session still works with it.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  int Port() const { return port_; }
  // The fields must end with a line break of their own; the one added here makes the blank line
  // that ends a message. Without an open connection the event is dropped.
  void Push(const std::string& fields) {
    std::lock_guard lock(m_);
    if (!open_.empty()) Write(open_.back(), fields + "\r\n");
  }
  // The actions received: "Action|Key=Value|..." in order.
  std::vector<std::string> Actions() {
    std::lock_guard lock(m_);
    return actions_;
  }

 private:
  // MSG_NOSIGNAL turns a write to a connection the client has closed into an error, which is
  // ignored, instead of a signal that would end the test program.
  static void Write(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
  void Accept() {
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      // Held over both steps, so the descriptor is listed before its session can reach the point
      // where it takes it off the list again.
      std::lock_guard lock(m_);
      open_.push_back(fd);
      sessions_.emplace_back([this, fd] { Serve(fd); });
    }
  }
  // Answers one connection until the client logs off or the connection ends. TCP keeps no message
  // borders: one recv may bring half an action or several, so bytes are gathered in a buffer and
  // an action is handled once its closing blank line is there.
  void Serve(int fd) {
    Write(fd, "Asterisk Call Manager/7.0.3\r\n");
    std::string in;
    char chunk[1024];
    for (;;) {
      const auto end = in.find("\r\n\r\n");
      if (end == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // 0 means the connection was ended, by the client or by Stop(); a negative value is an
        // error.
        if (n <= 0) break;
        in.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      std::map<std::string, std::string> f;
      std::string record;
      for (std::size_t pos = 0; pos < end;) {
        auto eol = in.find("\r\n", pos);
        if (eol > end) eol = end;
        const std::string line = in.substr(pos, eol - pos);
        const auto c = line.find(": ");
        if (c != std::string::npos) {
          f[line.substr(0, c)] = line.substr(c + 2);
          const std::string key = line.substr(0, c), value = line.substr(c + 2);
          // The action's name stands without its key: the lines "Action: Login" and "Username:
          // kelmoria" become "Login|Username=kelmoria". Lines without a colon and blank are left
          // out.
          record += (record.empty() ? "" : "|") + (key == "Action" ? value : key + "=" + value);
        }
        pos = eol + 2;
      }
      // Takes away the action and its blank line, four characters, and keeps what has already
      // arrived of the next one.
      in.erase(0, end + 4);
      {
        // Recorded before the answer goes out, so a client that has its answer can rely on the
        // action being in Actions().
        std::lock_guard lock(m_);
        actions_.push_back(record);
      }
      // The answer carries the ActionID of the request, by which a client tells which request it
      // belongs to.
      const std::string id = "ActionID: " + f["ActionID"] + "\r\n";
      const std::string action = f["Action"];
      if (action == "Login") {
        Write(fd, f["Username"] == "kelmoria" && f["Secret"] == "geheim"
                      ? "Response: Success\r\n" + id + "Message: Authentication accepted\r\n\r\n"
                      : "Response: Error\r\n" + id + "Message: Authentication failed\r\n\r\n");
      } else if (action == "PJSIPShowEndpoints") {
        // A list comes as one response, an event for each endpoint and a closing event, all with
        // the same ActionID.
        Write(fd, "Response: Success\r\n" + id + "EventList: start\r\nMessage: A listing of Endpoints follows\r\n\r\n");
        for (const char* e : {"101", "102"})
          Write(fd, std::string("Event: EndpointList\r\n") + id + "ObjectType: endpoint\r\nObjectName: " + e +
                        "\r\nDeviceState: Not in use\r\n\r\n");
        Write(fd, "Event: EndpointListComplete\r\n" + id + "EventList: Complete\r\nListItems: 2\r\n\r\n");
      } else if (action == "Originate") {
        Write(fd, "Response: Success\r\n" + id + "Message: Originate successfully queued\r\n\r\n");
      } else if (action == "Logoff") {
        Write(fd, "Response: Goodbye\r\n" + id + "Message: Thanks for all the fish.\r\n\r\n");
        break;
      } else {
        Write(fd, "Response: Error\r\n" + id + "Message: Invalid/unknown command\r\n\r\n");
      }
    }
    std::lock_guard lock(m_);
    // Taken off the list before the close and under the lock, so Push() and Stop() never touch a
    // descriptor that is closed or already belongs to something else.
    std::erase(open_, fd);
    ::close(fd);
  }

  int listen_ = -1, port_ = 0;
  std::thread thread_;
  std::vector<std::thread> sessions_;
  std::vector<int> open_;
  std::vector<std::string> actions_;
  // Guards the lists that the test's thread and the server's threads both use, and the closing of
  // the listening socket.
  std::mutex m_;
};

// Joins a line to the fake server and writes the line's callbacks down as short texts, so a test
// can compare a whole call as a list of strings.
class AmiTapiLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    secret_ = (kt::TempDir() / "ami.secret").string();
    // The file ends with a line break but the server compares with "geheim" exactly, so a login
    // works only if the line drops the break.
    kt::WriteFile(secret_, "geheim\n");
    ::chmod(secret_.c_str(), 0600);
    settings_.Host = "127.0.0.1";
    settings_.Port = ami_.Port();
    settings_.User = "kelmoria";
    settings_.SecretFile = secret_;
    line_.OnCallerId = [this](const TTapiCall& c) {
      events_.push_back("ring " + c.CallerNumber + (c.Incoming ? " in" : ""));
    };
    line_.OnCallEnd = [this](const TTapiCall& c) { events_.push_back("end " + c.CallerNumber); };
  }
  // Polls until n events arrived or a second passed.
  void WaitFor(std::size_t n) {
    for (int i = 0; i < 20 && events_.size() < n; ++i) line_.Poll(50);
  }
  // Declared before line_ and therefore destroyed after it: the line is gone before the server
  // stops and joins its threads.
  TFakeAmi ami_;
  std::string secret_;
  TAmiSettings settings_;
  // The line gets a function, not a copy, because it is constructed before SetUp() fills the
  // settings.
  TAmiTapiLine line_{[this] { return settings_; }};
  std::vector<std::string> events_;
};

TEST_F(AmiTapiLineTest, DevicesComeFromTheSystemWithTheSecretOfTheFile) {
  // The server names the endpoints 101 and 102; the line puts the channel technology in front. The
  // error it gets for SIPpeers must not spoil the list.
  EXPECT_EQ(line_.Devices(), (std::vector<std::string>{"PJSIP/101", "PJSIP/102"}));
  EXPECT_FALSE(line_.IsOpen());  // asked over a connection of its own, logged off again
  auto actions = ami_.Actions();
  for (int i = 0; i < 100 && (actions.empty() || actions.back() != "Logoff"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the server's thread records it
    actions = ami_.Actions();
  }
  ASSERT_GE(actions.size(), 3u);
  EXPECT_NE(actions[0].find("Login|"), std::string::npos);
  EXPECT_NE(actions[0].find("|Username=kelmoria|Secret=geheim"), std::string::npos);
  EXPECT_EQ(actions.back().rfind("Logoff", 0), 0u);
}

TEST_F(AmiTapiLineTest, TheSecretFileMustBeTheUsersAlone) {
  line_.SetDeviceName("PJSIP/101");
  // The one case that opens comes last, as the line stays open after it. The file is written anew
  // for each case that needs it, also after the case that removed it.
  struct Case {
    const char* why;
    int mode;
    bool remove;
    const char* message;  // empty: the line opens
  } cases[] = {
      {"readable by the group", 0640, false, "darf nur für Sie lesbar sein (chmod 600)."},
      {"readable by everyone", 0604, false, "darf nur für Sie lesbar sein (chmod 600)."},
      {"missing", 0600, true, "der Telefonanlage fehlt."},
      {"the user's alone", 0600, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.remove) {
      ::unlink(secret_.c_str());
    } else {
      kt::WriteFile(secret_, "geheim\n");
      ::chmod(secret_.c_str(), static_cast<mode_t>(c.mode));
    }
    try {
      line_.Open();
      // Reached only when Open() did not throw, which is right for the case with an empty message
      // alone; the handler below checks the reverse.
      EXPECT_STREQ(c.message, "");
    } catch (const ETelephonyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(c.message), "");
    }
    EXPECT_EQ(line_.IsOpen(), std::string(c.message).empty());
  }
  // the secret never reached the system from a file others could read: one login only
  EXPECT_EQ(ami_.Actions().size(), 1u);
}

TEST_F(AmiTapiLineTest, AWrongSecretIsRefusedWithTheSystemsWords) {
  // The mode stays 0600, so the file itself is accepted and the refusal comes from the server.
  kt::WriteFile(secret_, "falsch\n");
  ::chmod(secret_.c_str(), 0600);
  line_.SetDeviceName("PJSIP/101");
  try {
    line_.Open();
    ADD_FAILURE() << "opened";
  } catch (const ETelephonyError& e) {
    EXPECT_STREQ(e.what(), "Die Telefonanlage hat die Anmeldung abgelehnt: Authentication failed");
  }
  EXPECT_FALSE(line_.IsOpen());
}

TEST_F(AmiTapiLineTest, CallsOfTheDeviceReachTheHandlersAndOthersDoNot) {
  line_.SetDeviceName("PJSIP/101");
  line_.Open();
  ASSERT_TRUE(line_.IsOpen());
  // another phone rings: not ours; then ours, then the caller hangs up
  ami_.Push("Event: DialBegin\r\nChannel: PJSIP/trunk-00000001\r\nCallerIDNum: 0731999\r\n"
            "DestChannel: PJSIP/102-00000002\r\n");
  ami_.Push("Event: DialBegin\r\nChannel: PJSIP/trunk-00000003\r\nCallerIDNum: 07319876543\r\n"
            "DestChannel: PJSIP/101-00000004\r\n");
  // PJSIP/1010 begins with PJSIP/101, so comparing the bare beginning of the channel would take
  // this for a call of the device.
  ami_.Push("Event: Hangup\r\nChannel: PJSIP/1010-00000005\r\nCallerIDNum: 1010\r\n");  // a longer name: not ours
  // On this channel CallerIDNum is the device's own number; the caller expected in the end event
  // stands in ConnectedLineNum.
  ami_.Push("Event: Hangup\r\nChannel: PJSIP/101-00000004\r\nCallerIDNum: 101\r\nConnectedLineNum: 07319876543\r\n"
            "Cause: 16\r\n");
  WaitFor(2);
  // Two events are enough to end the wait, so this further poll gives an unwanted third one time
  // to show up before the exact comparison.
  line_.Poll(100);
  EXPECT_EQ(events_, (std::vector<std::string>{"ring 07319876543 in", "end 07319876543"}));
}

TEST_F(AmiTapiLineTest, DiallingOriginatesFromTheDeviceAndRefusesWhatIsNoNumber) {
  EXPECT_FALSE(line_.MakeCall("0731").has_value());  // closed: no call
  settings_.Context = "buero";
  line_.SetDeviceName("PJSIP/101");
  line_.Open();
  const auto call = line_.MakeCall("+497311234");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->CallerNumber, "+497311234");
  EXPECT_FALSE(call->Incoming);
  const auto actions = ami_.Actions();
  EXPECT_NE(actions.back().find("Originate|"), std::string::npos);
  EXPECT_NE(actions.back().find("|Channel=PJSIP/101|Exten=+497311234|Context=buero|Priority=1"), std::string::npos)
      << actions.back();
  // a line break would smuggle an action of its own into the system
  for (const char* bad : {"0731\r\nAction: Command", "07 31", "0731;1"})
    EXPECT_THROW(line_.MakeCall(bad), ETelephonyError) << bad;
  // The number of actions is unchanged, so the three bad numbers were refused before anything was
  // sent.
  EXPECT_EQ(ami_.Actions().size(), actions.size());
  // An empty number gives no call but does not throw, unlike the bad ones above.
  EXPECT_FALSE(line_.MakeCall("").has_value());
}

TEST_F(AmiTapiLineTest, TheManagerRunsOnTheLineAndASystemThatGoesAwayClosesIt) {
  auto line = std::make_unique<TAmiTapiLine>([this] { return settings_; });
  // The manager takes over the line; the plain pointer is kept only to poll it and is valid as
  // long as the manager lives.
  TAmiTapiLine* raw = line.get();
  TTapiManagerSales manager(std::move(line));
  EXPECT_EQ(manager.GetDevices(), (std::vector<std::string>{"PJSIP/101", "PJSIP/102"}));
  manager.TestDevice("PJSIP/102");
  // Testing a device must not leave the manager active, nor does it choose the device: that is
  // done by SetDevice() below.
  EXPECT_FALSE(manager.GetActive());
  std::vector<std::string> calls;
  manager.SetOnIncomingCall([&](const std::string& n) { calls.push_back(n); });
  manager.SetDevice("PJSIP/101");
  manager.SetActive(true);
  ami_.Push("Event: DialBegin\r\nChannel: PJSIP/trunk-1\r\nCallerIDNum: 0711\r\nDestChannel: PJSIP/101-2\r\n");
  for (int i = 0; i < 20 && calls.empty(); ++i) raw->Poll(50);
  EXPECT_EQ(calls, std::vector<std::string>{"0711"});
  ami_.Stop();
  // The line learns of the lost connection while polling, so it gets up to 20 polls of 50 ms,
  // about a second, to close.
  for (int i = 0; i < 20 && raw->IsOpen(); ++i) raw->Poll(50);
  EXPECT_FALSE(manager.GetActive());
}

}  // namespace
}  // namespace kelmoria
