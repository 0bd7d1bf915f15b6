// The connection to the catalogue server: settings, transports, the retry
// rule, and byte arrays kept whole end to end.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "OCDStreams.h"
#include "Registry.h"
#include "ServerFixture.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::testing {
namespace {

using katalia::dispid::ocdGetManufacturerDB15_V2;
using rpc::TRpcValue;

// Fills the places that come back with the answer: the echo call is sent as {S("x"), E}, and its
// text is then read at index 1.
const TRpcValue E{};
// s must not be null, because std::string is built from it directly.
TRpcValue S(const char* s) { return std::string(s); }
TRpcValue I(std::int32_t v) { return v; }

TEST(IsIPAddressTest, AddressOrHostName) {
  struct TCase {
    const char* text;
    bool address;
  };
  const TCase cases[] = {
      {"10.1.1.1", true},       {"127.0.0.1", false},  {"192.168.0.10", false}, {"10.0.0.255", false},
      {"10.1.1.1.", false},     {"1.2.3.4.5", false},  {"1.2.3", false},        {"a.b.c.d", false},
      {"1..2.3", false},        {"254.254.254.254", true}, {"server.local", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsIPAddress(c.text), c.address) << c.text;
}

// Tells two states apart. Without the key the defaults apply, with local access on. With the key
// present but its values missing, each field falls back on its own: local access is off and the
// URL empty, while port 211 is the same in both.
TEST(ConnectionSettingsTest, MissingKeyGivesDefaultsAndMissingValuesTheirFallbacks) {
  TCon_Properties p;
  LoadConProperties(p);
  EXPECT_TRUE(p.Local_Enabled);
  EXPECT_FALSE(p.Network_Enabled);
  EXPECT_EQ(p.Network_Port, 211);
  EXPECT_FALSE(p.Internet_Enabled);
  EXPECT_EQ(p.Internet_URL, "http://www.tarvik.de/scripts/httpsrvr.dll");
  EXPECT_EQ(p, DefaultConProperties());

  // the key exists, its values do not
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyConnections, "Anderes", "x");
  TCon_Properties q;
  LoadConProperties(q);
  EXPECT_FALSE(q.Local_Enabled);
  EXPECT_EQ(q.Network_Port, 211);
  EXPECT_EQ(q.Internet_URL, "");
}

TEST(ConnectionSettingsTest, SavedSettingsComeBack) {
  TCon_Properties p;
  // The switches, the port and the URL all differ from the defaults checked above, so a field left
  // out by saving or loading can't pass as a default.
  p.Local_Enabled = false;
  p.Network_Enabled = true;
  p.Network_NameOrIP = "katalog.example.com";
  p.Network_Port = 2110;
  p.Internet_Enabled = true;
  p.Internet_URL = "http://example.com/scripts/httpsrvr.dll";
  SaveConProperties(p);
  TCon_Properties q;
  LoadConProperties(q);
  EXPECT_EQ(q, p);
  // any non-zero number is true
  TqvoConfig::WriteRegInteger(registry::THive::HKEY_LOCAL_MACHINE, kKeyConnections, "Local_Enabled", 7);
  // q still holds false from the load before, so the true checked next can only come from the
  // stored 7.
  LoadConProperties(q);
  EXPECT_TRUE(q.Local_Enabled);
}

TEST(ConnectionSettingsTest, UnwritableRegistryShowsTheMessage) {
  std::string shown;
  // The callback holds a reference to the local variable shown, so it has to be cleared before
  // this test returns.
  ConfiguratorControlSlots().ErrorMessage = [&](const std::string& m) { shown = m; };
  std::filesystem::path hive = registry::HiveFile(registry::THive::HKEY_LOCAL_MACHINE);
  // The old file has to go first, since create_directories can't make a directory where a regular
  // file of that name exists.
  std::filesystem::remove_all(hive);
  std::filesystem::create_directories(hive);  // no file can be written there
  SaveConProperties(DefaultConProperties());
  ConfiguratorControlSlots().ErrorMessage = {};
  EXPECT_NE(shown.find("HKEY_LOCAL_MACHINE"), std::string::npos) << shown;
}

// The dialog's return value decides what happens to the edit: true saves it, false drops it. The
// final load must still find "katalog-server", which proves that "verworfen" never reached the
// registry.
TEST(ConnectionSettingsTest, DialogCallbackEditsAndSaves) {
  EXPECT_FALSE(EditConnectionSettings());  // no dialog installed
  ConfiguratorControlSlots().ConnectionDialog = [](TCon_Properties& p) {
    p.Network_NameOrIP = "katalog-server";
    return true;
  };
  EXPECT_TRUE(EditConnectionSettings());
  ConfiguratorControlSlots().ConnectionDialog = [](TCon_Properties& p) {
    p.Network_NameOrIP = "verworfen";
    return false;
  };
  EXPECT_FALSE(EditConnectionSettings());
  ConfiguratorControlSlots().ConnectionDialog = {};
  TCon_Properties p;
  LoadConProperties(p);
  EXPECT_EQ(p.Network_NameOrIP, "katalog-server");
}

class ConnectionTest : public TServerTest {};

TEST_F(ConnectionTest, NoneIsNeverConnected) {
  TComConnection c(TConInterf::ciOCD, TConType::ctNone, Props());
  EXPECT_FALSE(c.Connected());
  // For ctNone, Reconnect reports success although no link exists, so its result doesn't replace a
  // look at Connected.
  EXPECT_TRUE(c.Reconnect());
  EXPECT_FALSE(c.Connected());
  // An absent link is no error to CallOCD: it returns nullopt instead of throwing, and does the
  // same for a null connection.
  EXPECT_EQ(CallOCD(&c, katalia::dispid::tarvikGetEcho, {S("x"), E}), std::nullopt);
  EXPECT_EQ(CallOCD(nullptr, katalia::dispid::tarvikGetEcho, {S("x"), E}), std::nullopt);
}

TEST_F(ConnectionTest, CreationTriesTwiceNeverMore) {
  localFails_ = true;
  TComConnection c(TConInterf::ciOCD, TConType::ctLocal, Props());
  EXPECT_FALSE(c.Connected());
  // The constructor makes one attempt and one repetition, hence 2. The later Reconnect succeeds at
  // its first attempt and brings the count to 3.
  EXPECT_EQ(localCreations_, 2);
  EXPECT_FALSE(c.LastError().empty());
  localFails_ = false;
  EXPECT_TRUE(c.Reconnect());
  EXPECT_TRUE(c.Connected());
  EXPECT_EQ(localCreations_, 3);

  // nothing listens on the port, and an address that is no URL
  TCon_Properties p = Props();
  p.Network_Port = 1;
  p.Internet_URL = "ftp://127.0.0.1/";
  EXPECT_FALSE(TComConnection(TConInterf::ciOCD, TConType::ctSocket, p).Connected());
  EXPECT_FALSE(TComConnection(TConInterf::ciOCD, TConType::ctWeb, p).Connected());
  // loopback only: the tests reach no other machine
  p.Network_NameOrIP = "127.0.0.1";
  // 70000 lies above 65535, the highest TCP port. Cut to 16 bits it would become 4464 and could
  // reach some other service.
  p.Network_Port = 70000;
  TComConnection wrongPort(TConInterf::ciOCD, TConType::ctSocket, p);
  EXPECT_FALSE(wrongPort.Connected());
}

// Every method of prices, texts and graphic data gives the same answer
// in process, over the socket and over HTTP.
TEST_F(ConnectionTest, TheThreeTransportsGiveTheSameRecords) {
  // The last entry asks for text table 6 and is meant to fail; the loop handles it apart from the
  // others.
  const std::vector<rpc::TRpcRequest> calls = {
      {katalia::dispid::ocdGetArticlePricesDB14, {S("KEL"), S("BUERO"), S("TISCH-100"), S("DE"), E}},
      {katalia::dispid::pprPriceProfile, {S("KEL"), S("BUERO"), S(""), S(""), S("EUR"),
                                          S("<D><pprSI><P>1234500</P></pprSI></D>")}},
      {katalia::dispid::ocdGetRounding, {S("KEL"), S("BUERO"), S("R1"), E}},
      {katalia::dispid::ocdGetText, {S("KEL"), S("BUERO"), S("L1"), S("DE"), I(1), E}},
      {katalia::dispid::ocdGetUserMessage, {S("KEL"), S("BUERO"), S("gravur_hinweis"), S("DE"), E}},
      {katalia::dispid::odbGetArticle2TypeMap, {S("KEL"), S("BUERO"), S("TISCH-100"), E}},
      {katalia::dispid::odbGet2D, {S("KEL"), S("BUERO"), S("TISCH"), E}},
      {katalia::dispid::odbGraphics,
       {S("KEL"), S("<G><odbgsI><OSe>BUERO</OSe><ONa>STUHL</ONa><OFt>EGM</OFt></odbgsI></G>")}},
      {katalia::dispid::odbPreviewTexture, {S("KEL"), S("BASICS"), S("EICHE"), E, E}},
      {katalia::dispid::odbPreviewTexture_V2, {S("KE"), S("BASICS"), S("OHNE"), E, E}},
      {katalia::dispid::odbProgInfo, {S("KEL"), S("BUERO"), E}},
      {katalia::dispid::mtGetData, {S("KE"), E}},
      {katalia::dispid::ocdGetExternalTable,
       {S("KEL"), S("BUERO"), S("tab_farbe_tbl.csv"), S("<Q><FARBE>WEISS</FARBE><BREITE/></Q>")}},
      {katalia::dispid::ocdGetText, {S("KEL"), S("BUERO"), S("L1"), S("DE"), I(6), E}},
  };
  auto local = Connect(TConType::ctLocal), socket = Connect(TConType::ctSocket), web = Connect(TConType::ctWeb);
  ASSERT_TRUE(local->Connected() && socket->Connected() && web->Connected());
  for (const auto& c : calls) {
    // The method alone isn't enough, since the call for text table 1 uses it too. It is tested
    // first because shorter calls, such as odbProgInfo with three arguments, have no Args[4].
    if (c.DispId == katalia::dispid::ocdGetText && c.Args[4] == I(6)) {
      for (TComConnection* con : {local.get(), socket.get(), web.get()}) {
        try {
          CallOCD(con, c.DispId, c.Args);
          ADD_FAILURE() << "a text table 6 must fail";
        } catch (const EOCDCallError& e) {
          EXPECT_NE(std::string(e.what()).find("ocdGetText"), std::string::npos) << e.what();
          EXPECT_NE(std::string(e.what()).find("Unknown ocd text table!"), std::string::npos) << e.what();
        }
      }
      // A failed call leaves no answer to compare.
      continue;
    }
    // The in-process answer is the yardstick for the other two. All three must hold a value before
    // they are dereferenced.
    auto a = CallOCD(local.get(), c.DispId, c.Args);
    auto b = CallOCD(socket.get(), c.DispId, c.Args);
    auto w = CallOCD(web.get(), c.DispId, c.Args);
    ASSERT_TRUE(a && b && w);
    EXPECT_EQ(*a, *b) << c.DispId;
    EXPECT_EQ(*a, *w) << c.DispId;
  }
}

TEST_F(ConnectionTest, PictureBytesArriveUnchangedOnEveryTransport) {
  const std::string jpeg = katalia::fixture::JpegWithEveryByte();
  for (TConType type : {TConType::ctLocal, TConType::ctSocket, TConType::ctWeb}) {
    auto con = Connect(type);
    auto a = CallOCD(con.get(), katalia::dispid::odbPreviewTexture, {S("KEL"), S("BASICS"), S("EICHE"), E, E});
    ASSERT_TRUE(a);
    EXPECT_EQ(AnswerText(*a, 3), "JPG");
    auto bytes = AnswerBytes(*a, 4);
    ASSERT_TRUE(bytes);
    TMemoryStream stream;
    convert_OCD::VariantToStream(bytes, stream);
    EXPECT_EQ(stream.DataString(), jpeg) << static_cast<int>(type);
    // a null column stays Empty
    a = CallOCD(con.get(), katalia::dispid::odbPreviewTexture, {S("KEL"), S("BASICS"), S("OHNE"), E, E});
    ASSERT_TRUE(a);
    // "No picture" must stay distinct from a picture of zero bytes, so nullopt is expected here,
    // not an empty array.
    EXPECT_FALSE(AnswerBytes(*a, 4).has_value());
  }
}

TEST_F(ConnectionTest, AFailedCallIsRepeatedOnceWithTheSameMethodAndToken) {
  for (TConType type : {TConType::ctSocket, TConType::ctWeb}) {
    auto con = Connect(type);
    {
      // The log is shared by both rounds, so requests of the first are cleared before the second
      // is counted. The block ends before the call, so the lock isn't held while the server works.
      std::lock_guard l(log_.Lock);
      log_.Requests.clear();
      log_.FailOnce = {ocdGetManufacturerDB15_V2};
    }
    // the repeated call reaches the server (which has no login server set
    // up, so it fails the same way as any second failure does)
    EXPECT_THROW(CallOCD(con.get(), ocdGetManufacturerDB15_V2, {S("token-123"), E}), EOCDCallError);
    std::vector<rpc::TRpcRequest> tokenCalls;
    for (const auto& r : log_.Requests)
      if (r.DispId != katalia::dispid::tarvikGetEcho) tokenCalls.push_back(r);
    // Stops the test on a wrong count, as the next lines index both entries.
    ASSERT_EQ(tokenCalls.size(), 2u) << static_cast<int>(type);
    EXPECT_EQ(tokenCalls[0], tokenCalls[1]);
    EXPECT_EQ(tokenCalls[1].Args[0], S("token-123"));

    // a call that fails once succeeds with its repetition
    log_.FailOnce = {katalia::dispid::tarvikGetEcho};
    auto a = CallOCD(con.get(), katalia::dispid::tarvikGetEcho, {S("Test"), E});
    ASSERT_TRUE(a);
    EXPECT_EQ(AnswerText(*a, 1), "Test");
  }
}

// With the server stopped, the call and the reconnect both fail. The caller must still see an
// error naming ocdGetRounding, and the connection then counts as down.
TEST_F(ConnectionTest, AFailedReconnectRaisesTheCallsOwnError) {
  auto con = Connect(TConType::ctSocket);
  ASSERT_TRUE(con->Connected());
  tcp_->Stop();
  try {
    CallOCD(con.get(), katalia::dispid::ocdGetRounding, {S("KEL"), S("BUERO"), S("R1"), E});
    FAIL() << "no server";
  } catch (const EOCDCallError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("ocdGetRounding"), std::string::npos) << m;
  }
  EXPECT_FALSE(con->Connected());
  // skipped from now on
  EXPECT_EQ(CallOCD(con.get(), katalia::dispid::ocdGetRounding, {S("KEL"), S("BUERO"), S("R1"), E}), std::nullopt);
}

// A socket server that answers every message with bytes of no format.
class TGarbageServer {
 public:
  TGarbageServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, so the system picks a free one; getsockname reads it back
    // below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Starts only after listen and getsockname, so Port() is valid once the constructor returns,
    // and clients can already queue. One client is served at a time, until it closes.
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        // This is the thread's only way out, taken once the destructor has shut down the listening
        // socket.
        if (c < 0) return;
        char buf[4096];
        while (::read(c, buf, sizeof buf) > 0) {
          // The text contains zero bytes, so its length comes from sizeof, less the closing zero:
          // 12 bytes.
          const char garbage[] = "\x08\x00\x00\x00Zxxxxxxx";
          if (::write(c, garbage, sizeof garbage - 1) < 0) break;
        }
        ::close(c);
      }
    });
  }
  ~TGarbageServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // Waits for the thread, which uses fd_. It would not return while a client stays connected, as
    // the thread then sits in read.
    thread_.join();
  }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST_F(ConnectionTest, GarbageAnswersFailWithTheMethodsName) {
  // Declared before con, so it is destroyed after it; otherwise the join could wait on a
  // connection still open.
  TGarbageServer garbage;
  TCon_Properties p = Props();
  p.Network_Port = garbage.Port();
  TComConnection con(TConInterf::ciOCD, TConType::ctSocket, p);
  ASSERT_TRUE(con.Connected());
  try {
    CallOCD(&con, katalia::dispid::ocdGetSerie, {S("KEL"), S("BUERO"), S("DE"), E});
    FAIL() << "garbage taken for an answer";
  } catch (const EOCDCallError& e) {
    EXPECT_NE(std::string(e.what()).find("ocdGetSerie"), std::string::npos) << e.what();
  }
  // the reconnect worked: the connection stays up for the next call
  EXPECT_TRUE(con.Connected());
}

TEST(StreamRoutinesTest, TextsInTheAnsiCodePageAndBytesAsTheyCame) {
  TMemoryStream m("alter Inhalt");
  convert_OCD::StringToStream("Größe €", m);
  // The literal is split because "e" is a hex digit and would be read as part of \xDF.
  EXPECT_EQ(m.DataString(), "Gr\xF6\xDF" "e \x80");
  EXPECT_EQ(m.Position(), 0);
  convert_OCD::StringToStream("Zeichen \u4E2D", m);
  // U+4E2D has no place in the code page and becomes "?". The former content is replaced, not
  // extended.
  EXPECT_EQ(m.DataString(), "Zeichen ?");

  std::string every = katalia::fixture::EveryByte();
  TMemoryStream b("AB");
  // Moves behind "AB" so that the bytes are added after it.
  b.Seek(0, TSeekOrigin::soEnd);
  convert_OCD::VariantToStream(std::vector<std::uint8_t>(every.begin(), every.end()), b);
  EXPECT_EQ(b.DataString(), "AB" + every);
  convert_OCD::VariantToStream(std::nullopt, b);
  // 2 bytes of "AB" plus 256 make 258; the nullopt before added nothing and removed nothing.
  EXPECT_EQ(b.Size(), 258);
}

}  // namespace
}  // namespace kelmoria::configurator::testing
