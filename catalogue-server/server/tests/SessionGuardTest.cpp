// Remote sessions of a server that listens beyond loopback: without the
// access key nothing answers, with it everything does, and with a login
// token only the token's manufacturers (prices only where granted), over
// the socket transport and over HTTP alike.
#include "AccountServers.h"
#include "FakePortal.h"
#include "KataliaTestBase.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"
#include "Web_OCDSessionGuard.h"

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
    auto factory = [settings] {
      auto* module = new TWeb_OCD();
      module->SetAccountServers(PortalAccountServers(settings));
      return std::make_unique<TGuardedWeb_OCDSession>(module, "sesam-öffne-dich");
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
}

// In process nothing changes: the plain session asks for no key.
TEST(SessionGuard, WithoutKeyASessionAnswersAtOnce) {
  TGuardedWeb_OCDSession session(new TWeb_OCD(), "");
  TRpcRequest echo = kEcho;
  EXPECT_EQ(session.Call(echo).Code, 0);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
