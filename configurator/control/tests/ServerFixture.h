#pragma once
// The fixture manufacturers behind a real catalogue server, reachable in
// process, over the socket and over HTTP; every session counts the calls
// per method and may be told to fail the first call of a method.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "CatalogueFixture.h"
#include "ComConnection.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"
#include "Web_OCD.h"
#include "Web_OCDInvoke.h"

namespace kelmoria::configurator::testing {

struct TServerLog {
  std::mutex Lock;
  std::map<std::int32_t, int> Calls;
  std::vector<rpc::TRpcRequest> Requests;
  std::set<std::int32_t> FailOnce;  // methods whose next call fails
  int Count(std::int32_t dispId) {
    std::lock_guard l(Lock);
    return Calls[dispId];
  }
};

class TCountingSession final : public rpc::IRpcSession {
 public:
  explicit TCountingSession(TServerLog& log) : log_(log), inner_(new katalia::TWeb_OCD()) {}
  rpc::TRpcAnswer Call(rpc::TRpcRequest& request) override {
    {
      std::lock_guard l(log_.Lock);
      ++log_.Calls[request.DispId];
      log_.Requests.push_back(request);
      if (log_.FailOnce.erase(request.DispId)) return {rpc::kRpcFailed, "Sitzung abgelaufen", {}};
    }
    return inner_.Call(request);
  }

 private:
  TServerLog& log_;
  katalia::TWeb_OCDSession inner_;
};

class TServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = kelmoria::testing::TempDir() / "daten";
    InstallCatalogue();
    rpc::TRpcServerOptions o;
    o.Port = 0;
    auto factory = [this] { return std::make_unique<TCountingSession>(log_); };
    tcp_ = std::make_unique<rpc::TRpcTcpServer>(factory, o);
    http_ = std::make_unique<rpc::TRpcHttpServer>(factory, o);
    tcp_->Start();
    http_->Start();
    ConfiguratorControlSlots().LocalServer = [this]() -> katalia::IWeb_OCD* {
      ++localCreations_;
      if (localFails_) throw std::runtime_error("Klasse nicht registriert");
      return new katalia::TWeb_OCD();
    };
  }
  void TearDown() override {
    ConfiguratorControlSlots().LocalServer = {};
    tcp_->Stop();
    http_->Stop();
  }
  // The manufacturers the server finds in data_; the fixture's by default.
  virtual void InstallCatalogue() { katalia::fixture::InstallCatalogueFixture(data_); }
  TCon_Properties Props() const {
    TCon_Properties p = DefaultConProperties();
    p.Network_Enabled = true;
    p.Network_NameOrIP = "127.0.0.1";
    p.Network_Port = tcp_->Port();
    p.Internet_Enabled = true;
    p.Internet_URL = "http://127.0.0.1:" + std::to_string(http_->Port()) + "/scripts/httpsrvr.dll";
    return p;
  }
  std::unique_ptr<TComConnection> Connect(TConType type) {
    return std::make_unique<TComConnection>(TConInterf::ciOCD, type, Props());
  }

  std::filesystem::path data_;
  TServerLog log_;
  std::unique_ptr<rpc::TRpcTcpServer> tcp_;
  std::unique_ptr<rpc::TRpcHttpServer> http_;
  int localCreations_ = 0;
  bool localFails_ = false;
};

}  // namespace kelmoria::configurator::testing
