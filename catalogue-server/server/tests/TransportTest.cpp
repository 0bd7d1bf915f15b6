// The same calls in process, over the socket transport and over HTTP give
// byte-identical answers, also with many clients at once.
#include <thread>

#include "KataliaTestBase.h"
#include "RpcTransport.h"
#include "Web_OCDInvoke.h"

namespace kelmoria::katalia::testing {
namespace {

using rpc::TRpcRequest;
using rpc::TRpcValue;

// Sends one fixed list of calls through a socket server and an HTTP server and compares the
// encoded answers with those of a direct call. SetUp computes the expected answers in list order,
// so the position in this list ties a request to its answer. Both tests build the list again and
// rely on getting the same order, and two checks use fixed positions in it, so new entries belong
// at the end or those numbers have to move.
std::vector<TRpcRequest> MixedCalls() {
  auto s = [](const char* t) { return TRpcValue(std::string(t)); };
  auto i = [](std::int32_t v) { return TRpcValue(v); };
  const TRpcValue e{};
  return {
      {dispid::ocdGetManufacturer, {e}},
      {dispid::ocdGetManufacturerDB15, {e}},
      {dispid::ocdGetXCFCatalog, {s("KEL"), i(0), s("DE"), e}},
      {dispid::ocdGetXCFCatalog2, {s("KEL"), i(4), e}},
      {dispid::ocdXCFResource, {s("KEL"), i(2), s("PIC"), e, e}},
      {dispid::ocdXCFResource2, {s("KEL"), i(2), s("PIC"), s("EN"), e, e}},
      {dispid::ocdXCFResources, {s("KEL"), i(2), s("DE"), e}},
      {dispid::ocdGetManufacturerLogo, {s("KEL"), i(1), e}},
      {dispid::ocdGetManufacturerLogo, {s("MINI"), i(1), e}},
      {dispid::ocdGetSerie, {s("KEL"), s("BUERO"), s("DE"), e}},
      {dispid::ocdGetSerie_V2, {s("MINI"), s("E1"), s("DE"), e}},
      {dispid::ocdGetArticleBasics, {s("KEL"), s("BUERO"), s("TISCH-100"), s("DE"), e}},
      {dispid::ocdGetArticleProperties, {s("KEL"), s("1"), i(0), e}},
      {dispid::ocdGetArticleRelationObj, {s("KEL"), s("BUERO"), i(5), e}},
      {dispid::ocdGetArticleArtBase, {s("KEL"), s("BUERO"), s("TISCH-100"), e}},
      {dispid::ocdGetArticleScheme, {s("KEL"), s("BUERO"), s("SCH1"), e}},
      {dispid::ocdGetArticleSearch, {s("KEL"), s("%S%"), s("DE"), e}},
      {dispid::tarvikGetEcho, {s("Test"), e}},
      // failures travel the same way
      {dispid::ocdGetSerie, {s("../kel"), s("BUERO"), s("DE"), e}},
      {dispid::ocdGetArticleRelationObj, {s("KEL"), s("LAGER"), i(99), e}},
      {dispid::tarvikGetEcho, {i(1), e}},
      {999, {}},
  };
}

class TransportTest : public TKataliaTest {
 protected:
  void SetUp() override {
    TKataliaTest::SetUp();
    rpc::TRpcServerOptions o;
    // Port 0 lets the system pick a free port; clients ask Port() for it once the server has
    // started.
    o.Port = 0;
    auto factory = [] { return std::make_unique<TWeb_OCDSession>(new TWeb_OCD()); };
    tcp_ = std::make_unique<rpc::TRpcTcpServer>(factory, o);
    http_ = std::make_unique<rpc::TRpcHttpServer>(factory, o);
    tcp_->Start();
    http_->Start();
    // Expected answers come from the fixture's own module, while the servers work on modules made
    // by the factory, so equality also holds across instances.
    for (const auto& r : MixedCalls()) expected_.push_back(rpc::EncodeAnswer(InvokeWeb_OCD(*module_, r)));
  }
  void TearDown() override {
    tcp_->Stop();
    http_->Stop();
  }
  std::unique_ptr<rpc::TRpcTcpServer> tcp_;
  std::unique_ptr<rpc::TRpcHttpServer> http_;
  std::vector<std::string> expected_;
};

TEST_F(TransportTest, AnswersAreByteIdenticalOnEveryTransport) {
  rpc::TRpcTcpClient tcp("127.0.0.1", tcp_->Port());
  rpc::TRpcHttpClient http("127.0.0.1", http_->Port());
  auto calls = MixedCalls();
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // One client per transport carries the whole list, so calls that follow a failed one must
    // still be answered on it.
    std::string payload = rpc::EncodeRequest(calls[k]);
    EXPECT_EQ(tcp.Exchange(payload), expected_[k]) << calls[k].DispId;
    EXPECT_EQ(http.Exchange(payload), expected_[k]) << calls[k].DispId;
  }
  // the failures did fail, the lookups did find something
  EXPECT_NE(rpc::DecodeAnswer(expected_[18]).Code, 0);
  // Equal bytes alone would also pass if everything failed. Position 18 is the "../kel" request,
  // which must fail, and 11 is the TISCH-100 lookup, which must succeed.
  EXPECT_EQ(rpc::DecodeAnswer(expected_[11]).Code, 0);
}

TEST_F(TransportTest, ManyClientsAtOnceGetTheirOwnAnswers) {
  auto calls = MixedCalls();
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 24; ++c) {
    clients.emplace_back([&, c] {
      try {
        std::unique_ptr<rpc::TRpcTcpClient> tcp;
        std::unique_ptr<rpc::TRpcHttpClient> http;
        // Of the 24 clients, 8 use HTTP and 16 the socket.
        if (c % 3 == 2)
          http = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", http_->Port());
        else
          tcp = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", tcp_->Port());
        for (int round = 0; round < 3; ++round)
          for (std::size_t k = 0; k < calls.size(); ++k) {
            // Each client starts at another place, so different calls run side by side: with 22
            // calls, client 5 begins at 5 and at k = 20 asks for call 3.
            std::size_t j = (k + c) % calls.size();
            std::string payload = rpc::EncodeRequest(calls[j]);
            if ((tcp ? tcp->Exchange(payload) : http->Exchange(payload)) != expected_[j]) ++wrong;
          }
      } catch (const std::exception&) {
        // An exception leaving a thread would end the whole test program, so it is counted here.
        // That client then stops, adding at most one.
        ++failed;
      }
    });
  }
  // The threads use calls, expected_ and both counters by reference, so all must be finished
  // before the counts are read.
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
