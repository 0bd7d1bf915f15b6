// Request decoding of the socket and HTTP transports: both hand the
// payload to AnswerPayload, which must answer anything without crashing;
// whatever decodes must encode back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RpcTransport.h"

namespace {
class TEchoSession : public kelmoria::rpc::IRpcSession {
 public:
  kelmoria::rpc::TRpcAnswer Call(kelmoria::rpc::TRpcRequest& request) override { return {0, {}, request.Args}; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmoria::rpc;
  std::string_view payload(reinterpret_cast<const char*>(data), size);
  try {
    TRpcRequest r = DecodeRequest(payload);
    if (EncodeRequest(r) != payload) std::abort();
  } catch (const ERpcError&) {
  }
  try {
    TRpcAnswer a = DecodeAnswer(payload);
    if (EncodeAnswer(a) != payload) std::abort();
  } catch (const ERpcError&) {
  }
  TEchoSession session;
  std::string answer = AnswerPayload(session, payload);
  (void)DecodeAnswer(answer);
  return 0;
}
