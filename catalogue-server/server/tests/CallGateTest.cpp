#include "CallGate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "KataliaTestBase.h"
#include "Web_OCDInvoke.h"

namespace kelmoria::katalia::testing {
namespace {

using namespace std::chrono_literals;

// A hung gate fails the test instead of hanging the run.
template <class F>
bool EndsWithin(std::chrono::milliseconds limit, F f) {
  auto done = std::async(std::launch::async, std::move(f));
  if (done.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "still waiting after " << limit.count() << " ms";
    // the thread cannot be stopped: the run ends here
    std::_Exit(1);
  }
  done.get();
  return true;
}

TEST(CallGateTest, AtMostItsPlacesRunAtOnce) {
  for (std::size_t places : {1u, 2u, 3u}) {
    TCallGate gate(places);
    std::atomic<int> running{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 5; ++i) {
          TCallGate::TInside inside(&gate);
          int now = ++running;
          for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          std::this_thread::sleep_for(1ms);
          --running;
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most, static_cast<int>(places)) << places;
  }
}

TEST(CallGateTest, ReenteringAndWaitingOutsideDoNotLockUp) {
  TCallGate gate(1);
  // a call that calls the module again on its thread keeps its place
  EndsWithin(2000ms, [&] {
    TCallGate::TInside outer(&gate);
    TCallGate::TInside inner(&gate);
    TCallGate::TInside innermost(&gate);
  });
  // a call that waits for another call gives its place back meanwhile,
  // and has it again after the wait
  EndsWithin(2000ms, [&] {
    TCallGate::TInside inside(&gate);
    std::promise<void> served;
    std::thread other([&] {
      TCallGate::TInside theirs(&gate);
      served.set_value();
    });
    {
      TCallGate::TOutside outside;
      TCallGate::TOutside nested;  // nothing more to give
      served.get_future().wait();
      other.join();
    }
    // the place is held again: another caller waits for it
    std::atomic<bool> entered{false};
    std::thread late([&] {
      TCallGate::TInside theirs(&gate);
      entered = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);
    {
      TCallGate::TOutside outside;
      late.join();
    }
    EXPECT_TRUE(entered);
  });
  // a call made while waiting outside takes a place of its own
  EndsWithin(2000ms, [&] {
    TCallGate::TInside inside(&gate);
    TCallGate::TOutside outside;
    TCallGate::TInside again(&gate);
    TCallGate::TOutside twice;
  });
  EndsWithin(2000ms, [&] { TCallGate::TInside free(&gate); });
}

class CallGateModuleTest : public TKataliaTest {};

// A gate of one place: a method that resolves a short name runs the
// manufacturer list inside its own call, and a token method that waits on
// the login server lets another client's call through.
TEST_F(CallGateModuleTest, OnePlaceServesNestedCallsAndCallsThatWait) {
  TCallGate gate(1);
  module_->SetCallGate(&gate);
  EndsWithin(5000ms, [&] {
    std::string xml;
    TOcdResult r = module_->odbGet2D_V2("KE", "BUERO", "TISCH", xml);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(xml, "<odb2d><rect/></odb2d>");
  });

  struct TWaitingAccounts : IAccountServers {
    std::function<void()> wait;
    TTokenAccount GetAdressAndUserIDByToken(const std::string&) override {
      wait();
      return {"17", "3"};
    }
    std::string GetAdressIDByToken(const std::string&) override { return "17"; }
    nlohmann::json GetManuList(const std::string&, std::int64_t) override {
      return nlohmann::json::parse(R"([{"kuerzel":"KEL"}])");
    }
    nlohmann::json GetManufacturerOverview(const std::string&) override { return nlohmann::json::array(); }
  };
  TModulePtr other = NewModule();
  other->SetCallGate(&gate);
  module_->SetAccountServers([&] {
    auto a = std::make_unique<TWaitingAccounts>();
    // the login server answers once another client has been served
    a->wait = [&] {
      std::string serie;
      std::thread client([&] { EXPECT_TRUE(other->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok()); });
      client.join();
      EXPECT_FALSE(serie.empty());
    };
    return a;
  });
  EndsWithin(5000ms, [&] {
    std::string list;
    TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", list);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_NE(list.find("<ManfID>KEL</ManfID>"), std::string::npos) << list;
  });
}

// Many clients through a gate of two places answer what one client
// answers without a gate.
TEST_F(CallGateModuleTest, AnswersAreTheSameThroughTheGate) {
  auto s = [](const char* t) { return rpc::TRpcValue(std::string(t)); };
  const rpc::TRpcValue e{};
  const std::vector<rpc::TRpcRequest> calls = {
      {dispid::ocdGetSerie, {s("KEL"), s("BUERO"), s("DE"), e}},
      {dispid::ocdGetArticleBasics, {s("KEL"), s("BUERO"), s("TISCH-100"), s("DE"), e}},
      {dispid::ocdGetArticleRelationObj, {s("KEL"), s("BUERO"), rpc::TRpcValue(std::int32_t{3}), e}},
      {dispid::ocdGetArticleSearch, {s("KEL"), s("%TISCH%"), s("DE"), e}},
      {dispid::odbGet3D_V2, {s("KE"), s("BUERO"), s("TISCH"), e}},
      {dispid::ocdGetSerie, {s("NICHTDA"), s("BUERO"), s("DE"), e}},  // a failure
  };
  std::vector<rpc::TRpcAnswer> expected;
  module_->SetCallGate(nullptr);
  for (const auto& c : calls) expected.push_back(InvokeWeb_OCD(*module_, c));
  EXPECT_NE(expected.back().Code, 0);

  TCallGate gate(2);
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&, t] {
      TModulePtr mine = NewModule();
      mine->SetCallGate(&gate);
      for (std::size_t i = 0; i < 5 * calls.size(); ++i) {
        std::size_t k = (i + static_cast<std::size_t>(t)) % calls.size();
        if (InvokeWeb_OCD(*mine, calls[k]) != expected[k]) ++wrong;
      }
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kelmoria::katalia::testing
