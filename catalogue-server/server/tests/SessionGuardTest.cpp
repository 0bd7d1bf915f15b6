// Remote sessions of a server that listens beyond loopback: without the
// access key nothing answers, with it everything does, and with a login
// token only the token's manufacturers (prices only where granted), over
// the socket transport and over HTTP alike.
#include "AccountServers.h"
#include "FakePortal.h"
#include "KataliaTestBase.h"
#include "LogCapture.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"
#include "Web_OCDSessionGuard.h"

#include <atomic>
#include <filesystem>
#include <fstream>

namespace kelmoria::katalia::testing {
namespace {

using rpc::TRpcAnswer;
using rpc::TRpcRequest;
using rpc::TRpcValue;

const TRpcValue e{};
TRpcValue S(const char* t) { return std::string(t); }

// "t3": group 3, granted KEL; "t1": group 1, granted KEL, MINI visible without prices.
TFakeReply Portal(const std::string& line, const std::string&) {
  if (line.find("/GetAdressAndUserIDByToken/t3/") != std::string::npos)
    return JsonReply(R"({"result":[{"aid":"3","usergroup":"3"}]})");
  if (line.find("/GetAdressAndUserIDByToken/t1/") != std::string::npos)
    return JsonReply(R"({"result":[{"aid":"1","usergroup":"1"}]})");
  if (line.find("/GetManuList/") != std::string::npos) return JsonReply(R"({"result":[[{"kuerzel":"KEL"}]]})");
  if (line.find("/GetManufacturerOverview/") != std::string::npos)
    return JsonReply(R"({"result":[[{"kuerzel":"MINI"}]]})");
  return JsonReply(R"({"error":"Token eines anderen Händlers"})", 403);
}

class SessionGuardTest : public TKataliaTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TKataliaTest::SetUp();
    portal_ = std::make_unique<TFakePortal>(Portal);
    TPortalSettings settings;
    settings.Host = portal_->Host();
    // wrong keys slow the address down on a clock the test moves
    throttle_ = std::make_shared<TAccessKeyThrottle>([this] { return start_ + elapsed_.load(); });
    auto factory = [settings, throttle = throttle_] {
      auto* module = new TWeb_OCD();
      module->SetAccountServers(PortalAccountServers(settings));
      return std::make_unique<TGuardedWeb_OCDSession>(module, "sesam-öffne-dich", throttle);
    };
    rpc::TRpcServerOptions o;
    o.Port = 0;
    if (GetParam())
      http_ = std::make_unique<rpc::TRpcHttpServer>(factory, o), http_->Start();
    else
      tcp_ = std::make_unique<rpc::TRpcTcpServer>(factory, o), tcp_->Start();
  }
  void TearDown() override {
    if (tcp_) tcp_->Stop();
    if (http_) http_->Stop();
  }
  // A fresh client: a new session on the server.
  void NewClient() {
    tcpClient_.reset();
    httpClient_.reset();
    if (tcp_)
      tcpClient_ = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", tcp_->Port());
    else
      httpClient_ = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", http_->Port());
  }
  TRpcAnswer Call(const TRpcRequest& r) { return tcpClient_ ? tcpClient_->Call(r) : httpClient_->Call(r); }
  TRpcAnswer Logon(const char* key, const char* token) { return Call({dispid::tarvikSessionLogon, {S(key), S(token)}}); }

  void Later(std::chrono::milliseconds by) { elapsed_ = elapsed_.load() + by; }

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<std::chrono::milliseconds> elapsed_{std::chrono::milliseconds(0)};
  std::shared_ptr<TAccessKeyThrottle> throttle_;
  std::unique_ptr<TFakePortal> portal_;
  std::unique_ptr<rpc::TRpcTcpServer> tcp_;
  std::unique_ptr<rpc::TRpcHttpServer> http_;
  std::unique_ptr<rpc::TRpcTcpClient> tcpClient_;
  std::unique_ptr<rpc::TRpcHttpClient> httpClient_;
};

const TRpcRequest kSerieKel{dispid::ocdGetSerie, {S("KEL"), S("BUERO"), S("DE"), e}};
const TRpcRequest kSerieMini{dispid::ocdGetSerie_V2, {S("MINI"), S("E1"), S("DE"), e}};
const TRpcRequest kPricesKel{dispid::pprPriceProfile, {S("KEL"), S("BUERO"), S(""), S(""), S("EUR"), e}};
const TRpcRequest kPricesMini{dispid::ocdGetArticlePricesDB14, {S("MINI"), S("E1"), S("X"), S("DE"), e}};
const TRpcRequest kEcho{dispid::tarvikGetEcho, {S("Test"), e}};
const TRpcRequest kAll{dispid::ocdGetManufacturerDB15, {e}};

TEST_P(SessionGuardTest, WithoutTheKeyNothingAnswers) {
  NewClient();
  for (const auto& r : {kEcho, kSerieKel, kAll}) EXPECT_EQ(Call(r).Code, kRpcAccessDenied) << r.DispId;
  TRpcAnswer wrong = Logon("sesam", "");
  EXPECT_EQ(wrong.Code, kRpcAccessDenied);
  EXPECT_EQ(wrong.Message.find("sesam"), std::string::npos);
  EXPECT_EQ(Call(kSerieKel).Code, kRpcAccessDenied);
  EXPECT_EQ(Call({dispid::tarvikSessionLogon, {S("sesam-öffne-dich")}}).Code, rpc::kRpcBadParamCount);
  EXPECT_EQ(Call(kEcho).Code, kRpcAccessDenied);
}

TEST_P(SessionGuardTest, WithTheKeyEverythingAnswersAsInProcess) {
  NewClient();
  ASSERT_EQ(Logon("sesam-öffne-dich", "").Code, 0);
  for (const auto& r : {kEcho, kSerieKel, kSerieMini, kPricesKel, kAll}) {
    TRpcAnswer remote = Call(r);
    EXPECT_EQ(remote, InvokeWeb_OCD(*module_, r)) << r.DispId;
  }
  // the next client is a new session and has to give the key again
  NewClient();
  EXPECT_EQ(Call(kSerieKel).Code, kRpcAccessDenied);
}

TEST_P(SessionGuardTest, ATokenLimitsTheSessionToItsManufacturers) {
  struct TCase {
    const char* Token;
    std::vector<std::pair<TRpcRequest, bool>> Served;
  };
  const TCase cases[] = {
      // group 3: only what is granted
      {"t3", {{kSerieKel, true}, {kPricesKel, true}, {kSerieMini, false}, {kPricesMini, false}, {kEcho, true},
              {kAll, false}}},
      // MINI visible without prices
      {"t1", {{kSerieKel, true}, {kPricesKel, true}, {kSerieMini, true}, {kPricesMini, false}}},
  };
  for (const auto& c : cases) {
    NewClient();
    ASSERT_EQ(Logon("sesam-öffne-dich", c.Token).Code, 0) << c.Token;
    for (const auto& [request, served] : c.Served) {
      TRpcAnswer a = Call(request);
      if (served)
        EXPECT_EQ(a, InvokeWeb_OCD(*module_, request)) << c.Token << " " << request.DispId;
      else
        EXPECT_EQ(a.Code, kRpcAccessDenied) << c.Token << " " << request.DispId;
    }
  }
}

TEST_P(SessionGuardTest, ARefusedTokenLeavesTheSessionWithout) {
  NewClient();
  TRpcAnswer refused = Logon("sesam-öffne-dich", "fremd");
  EXPECT_EQ(refused.Code, kRpcAccessDenied);
  EXPECT_NE(refused.Message.find("GetAdressAndUserIDByToken"), std::string::npos) << refused.Message;
  EXPECT_NE(refused.Message.find("anderen Händlers"), std::string::npos) << refused.Message;
  // nothing was kept: not the key, not a grant
  EXPECT_EQ(Call(kSerieKel).Code, kRpcAccessDenied);
  ASSERT_EQ(Logon("sesam-öffne-dich", "t3").Code, 0);
  EXPECT_EQ(Call(kSerieMini).Code, kRpcAccessDenied);
  // a later failed token keeps the grant the session has
  EXPECT_EQ(Logon("sesam-öffne-dich", "fremd").Code, kRpcAccessDenied);
  EXPECT_EQ(Call(kSerieMini).Code, kRpcAccessDenied);
  EXPECT_EQ(Call(kSerieKel).Code, 0);
}

// A few wrong keys close the connection and make the address wait longer
// and longer; a logon within the wait is refused unchecked, and each
// refusal is one log line without the key.
TEST_P(SessionGuardTest, WrongKeysCloseTheConnectionAndSlowTheAddressDown) {
  kelmoria::testing::TLogCapture log;
  NewClient();
  TRpcAnswer first = Logon("falsch-1", "");
  EXPECT_EQ(first.Code, kRpcAccessDenied);
  EXPECT_NE(first.Message.find("falsch."), std::string::npos) << first.Message;
  EXPECT_EQ(throttle_->Wait("127.0.0.1"), TAccessKeyThrottle::kFirstDelay);
  // within the wait even the right key is refused, and the connection ends
  TRpcAnswer early = Logon("sesam-öffne-dich", "");
  EXPECT_EQ(early.Code, kRpcAccessDenied);
  EXPECT_NE(early.Message.find("eine Weile keine Anmeldung"), std::string::npos) << early.Message;
  if (tcpClient_) {
    EXPECT_THROW(Call(kEcho), rpc::ERpcError);
  } else {
    // the server forgot the session: the same client starts a new one
    EXPECT_EQ(http_->SessionCount(), 0u);
  }
  // once the wait is over the right key opens a session and clears the address
  Later(TAccessKeyThrottle::kFirstDelay);
  NewClient();
  ASSERT_EQ(Logon("sesam-öffne-dich", "").Code, 0);
  EXPECT_EQ(Call(kEcho).Code, 0);
  EXPECT_EQ(throttle_->Wait("127.0.0.1").count(), 0);

  // three wrong keys, each after its wait, end the connection
  NewClient();
  for (int i = 1; i <= TAccessKeyThrottle::kWrongKeysPerConnection; ++i) {
    EXPECT_EQ(Logon(("falsch-" + std::to_string(i + 1)).c_str(), "").Code, kRpcAccessDenied) << i;
    Later(std::chrono::minutes(1));
  }
  if (tcpClient_)
    EXPECT_THROW(Call(kEcho), rpc::ERpcError);
  else
    EXPECT_EQ(http_->SessionCount(), 1u) << "only the session of the right key is left";
  // one line per refusal, none with a key
  EXPECT_EQ(log.Count("mit falschem Zugriffsschlüssel abgewiesen"), 4u);
  EXPECT_EQ(log.Count("ohne den Schlüssel zu prüfen"), 1u);
  EXPECT_EQ(log.Count("die Verbindung wird geschlossen"), 2u);
  EXPECT_EQ(log.Count("falsch-"), 0u);
  EXPECT_EQ(log.Count("sesam"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transports, SessionGuardTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Http") : std::string("Tcp"); });

TEST(SessionGuard, LoopbackAndKeyFiles) {
  for (const char* a : {"127.0.0.1", "127.1.2.3", "localhost", "::1"}) EXPECT_TRUE(IsLoopbackAddress(a)) << a;
  for (const char* a : {"0.0.0.0", "192.168.1.5", "::", "128.0.0.1"}) EXPECT_FALSE(IsLoopbackAddress(a)) << a;
  const auto dir = kelmoria::testing::TempDir();
  std::ofstream(dir / "key") << "  geheim\r\nzweite Zeile\n";
  EXPECT_EQ(ReadAccessKeyFile((dir / "key").string()), "geheim");
  std::ofstream(dir / "leer") << "\n";
  EXPECT_THROW(ReadAccessKeyFile((dir / "leer").string()), std::runtime_error);
  EXPECT_THROW(ReadAccessKeyFile((dir / "fehlt").string()), std::runtime_error);

  // the server's key: only its owner may reach the file, as ssh wants of a
  // private key; the message names the file, its mode and the mode to set
  namespace fs = std::filesystem;
  const struct {
    fs::perms mode;
    const char* shown;  // empty: taken
  } modes[] = {
      {fs::perms::owner_read | fs::perms::owner_write, ""},
      {fs::perms::owner_read, ""},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, "0640"},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, "0604"},
      {fs::perms::owner_read | fs::perms::group_write, "0420"},
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all, "0777"},
  };
  const std::string key = (dir / "key").string();
  for (const auto& m : modes) {
    fs::permissions(key, m.mode);
    if (!*m.shown) {
      EXPECT_EQ(ReadAccessKeyFile(key, true), "geheim");
      continue;
    }
    try {
      ReadAccessKeyFile(key, true);
      ADD_FAILURE() << m.shown << " taken";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(key), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("Modus ") + m.shown), std::string::npos) << what;
      EXPECT_NE(what.find("chmod 600 " + key), std::string::npos) << what;
    }
    // a workstation's copy may be shared by the users of the programs
    EXPECT_EQ(ReadAccessKeyFile(key), "geheim") << m.shown;
  }
}

// Each wrong key of an address doubles its wait, up to a minute; a right
// key clears it; other addresses are not touched.
TEST(SessionGuard, TheThrottleDoublesTheWaitOfAnAddress) {
  using std::chrono::milliseconds;
  const auto start = std::chrono::steady_clock::now();
  milliseconds elapsed{0};
  TAccessKeyThrottle throttle([&] { return start + elapsed; });
  const long expected[] = {250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
  for (long wait : expected) {
    EXPECT_EQ(throttle.Failed("10.0.0.7"), milliseconds(wait));
    EXPECT_EQ(throttle.Wait("10.0.0.7"), milliseconds(wait));
    elapsed += milliseconds(wait - 1);
    EXPECT_EQ(throttle.Wait("10.0.0.7"), milliseconds(1));
    elapsed += milliseconds(1);
    EXPECT_EQ(throttle.Wait("10.0.0.7"), milliseconds(0));
  }
  EXPECT_EQ(throttle.Wait("10.0.0.8"), milliseconds(0));
  EXPECT_EQ(throttle.Failed("10.0.0.8"), milliseconds(250)) << "an address of its own";
  throttle.Succeeded("10.0.0.7");
  EXPECT_EQ(throttle.Failed("10.0.0.7"), milliseconds(250)) << "cleared by the right key";
  // an address that kept quiet long enough starts over
  elapsed += std::chrono::hours(1);
  throttle.Failed("10.0.0.8");
  EXPECT_EQ(throttle.Failed("10.0.0.8"), milliseconds(500));
  elapsed += std::chrono::hours(1);
  EXPECT_EQ(throttle.Failed("10.0.0.8"), milliseconds(250));
}

// In process nothing changes: the plain session asks for no key.
TEST(SessionGuard, WithoutKeyASessionAnswersAtOnce) {
  TGuardedWeb_OCDSession session(new TWeb_OCD(), "");
  TRpcRequest echo = kEcho;
  EXPECT_EQ(session.Call(echo).Code, 0);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
