#pragma once
// The generic call of IWeb_OCD by dispatch id: one table of every method
// with its argument kinds, used by late-bound C++ callers and by the
// transports alike.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Katalia_TLB.h"
#include "RpcMessage.h"

namespace kelmoria::katalia {

enum class TArgKind { InText, InInt, OutText, OutBytes, InOutText };

struct TMethodInfo {
  std::int32_t DispId;
  const char* Name;
  std::vector<TArgKind> Args;
  // Runs the method on args (already checked against Args) and writes the
  // out and in/out arguments back into args.
  std::function<TOcdResult(IWeb_OCD&, std::vector<rpc::TRpcValue>&)> Call;
};

// Every method in dispatch-id order.
const std::vector<TMethodInfo>& Web_OCDMethods();
const TMethodInfo* FindWeb_OCDMethod(std::int32_t dispId);

// Calls the method: an unknown id, a wrong number of arguments or an in
// argument of the wrong kind gives a failed answer without calling. Out
// arguments may be passed as anything (usually Empty); texts are UTF-8,
// ints 32-bit, bytes a byte array or Empty.
rpc::TRpcAnswer InvokeWeb_OCD(IWeb_OCD& module, const rpc::TRpcRequest& request);

// A transport session around one module instance (takes its reference).
class TWeb_OCDSession : public rpc::IRpcSession {
 public:
  explicit TWeb_OCDSession(IWeb_OCD* module) : module_(module) {}
  ~TWeb_OCDSession() override {
    if (module_) module_->Release();
  }
  TWeb_OCDSession(const TWeb_OCDSession&) = delete;
  TWeb_OCDSession& operator=(const TWeb_OCDSession&) = delete;
  rpc::TRpcAnswer Call(rpc::TRpcRequest& request) override { return InvokeWeb_OCD(*module_, request); }

 private:
  IWeb_OCD* module_;
};

}  // namespace kelmoria::katalia
