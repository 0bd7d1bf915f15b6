// A workstation reaches a catalogue server on another machine with the
// access key of its installation, read from the file the connection
// settings name; without it, or with a wrong one, nothing is served.
#include <fstream>

#include "ServerFixture.h"
#include "UnitConfig.h"
#include "Web_OCDSessionGuard.h"

namespace kelmoria::configurator::testing {
namespace {

// Both servers hand out sessions that demand the key k-0815, so the tests differ only in what
// KeyFile leaves for the client. The web connection goes through the HTTP server and the socket
// connection through the TCP server.
class AccessKeyConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    katalia::fixture::InstallCatalogueFixture(kelmoria::testing::TempDir() / "daten");
    rpc::TRpcServerOptions o;
    // Port 0 lets the system pick a free port, so Connect can build its settings only after both
    // servers have started.
    o.Port = 0;
    auto factory = [] { return std::make_unique<katalia::TGuardedWeb_OCDSession>(new katalia::TWeb_OCD(), "k-0815"); };
    tcp_ = std::make_unique<rpc::TRpcTcpServer>(factory, o);
    http_ = std::make_unique<rpc::TRpcHttpServer>(factory, o);
    tcp_->Start();
    http_->Start();
  }
  void TearDown() override {
    tcp_->Stop();
    http_->Stop();
  }
  // Has to run before Connect. With null no file is written and the setting becomes empty; a file
  // from an earlier call stays on disk but is no longer named.
  void KeyFile(const char* content) {
    const auto file = kelmoria::testing::TempDir() / "arbeitsplatz.key";
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // connection reads it.
    if (content) std::ofstream(file) << content;
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyConnections, "AccessKeyFile",
                               content ? file.string() : std::string());
  }
  std::unique_ptr<TComConnection> Connect(TConType type) {
    TCon_Properties p = DefaultConProperties();
    p.Network_NameOrIP = "127.0.0.1";
    p.Network_Port = tcp_->Port();
    p.Internet_URL = "http://127.0.0.1:" + std::to_string(http_->Port()) + "/scripts/httpsrvr.dll";
    return std::make_unique<TComConnection>(TConInterf::ciOCD, type, p);
  }
  std::unique_ptr<rpc::TRpcTcpServer> tcp_;
  std::unique_ptr<rpc::TRpcHttpServer> http_;
};

const std::vector<rpc::TRpcValue> kSerie = {std::string("KEL"), std::string("BUERO"), std::string("DE"),
                                           rpc::TRpcValue{}};

TEST_F(AccessKeyConnectionTest, TheKeyOfTheSettingsOpensTheSession) {
  // The file ends in a line break that the server's key lacks, so this also proves that the line
  // end is not taken as part of the key.
  KeyFile("k-0815\n");
  for (TConType type : {TConType::ctSocket, TConType::ctWeb}) {
    auto con = Connect(type);
    ASSERT_TRUE(con->Connected()) << con->LastError();
    auto a = CallOCD(con.get(), katalia::dispid::ocdGetSerie, kSerie);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Code, 0);
  }
}

TEST_F(AccessKeyConnectionTest, WithoutOrWithAWrongKeyNothingIsServed) {
  KeyFile("falsch\n");
  for (TConType type : {TConType::ctSocket, TConType::ctWeb}) {
    auto con = Connect(type);
    EXPECT_FALSE(con->Connected());
    EXPECT_NE(con->LastError().find("Zugriffsschlüssel"), std::string::npos) << con->LastError();
    // The error text names the access key but must not repeat the content of the file.
    EXPECT_EQ(con->LastError().find("falsch\n"), std::string::npos);
  }
  // With no key at all the two transports differ: the socket still connects and the first call is
  // refused, while the web connection already fails to connect.
  KeyFile(nullptr);
  auto socket = Connect(TConType::ctSocket);
  ASSERT_TRUE(socket->Connected());
  try {
    CallOCD(socket.get(), katalia::dispid::ocdGetSerie, kSerie);
    ADD_FAILURE() << "served without the key";
  } catch (const EOCDCallError& e) {
    // The refusal must name the call as well as the reason.
    EXPECT_NE(std::string(e.what()).find("ocdGetSerie"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Zugriffsschlüssel"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(Connect(TConType::ctWeb)->Connected());
}

}  // namespace
}  // namespace kelmoria::configurator::testing
