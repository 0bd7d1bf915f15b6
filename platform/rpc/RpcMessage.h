#pragma once
// The one request/answer format of the remote calls, shared by the
// in-process call, the socket transport and the HTTP transport.
//
// A request names a method by its dispatch id and carries every argument
// in order; the answer carries the result code, the error text and every
// argument again, the out and in/out ones filled. On the wire (little
// endian):
//   request  'Q' i32 dispid  u16 count  argument*
//   answer   'A' i32 code    text message  u16 count  argument*
//   argument u8 tag: 0 empty | 1 i32 | 2 u32 length + UTF-8 text | 3 u32 length + bytes
// The socket transport puts a u32 payload length in front of each message;
// HTTP sends the payload as the body of a POST.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelmoria::rpc {

using TRpcBytes = std::vector<std::uint8_t>;
// Empty, a 32-bit integer, a text or a byte array.
using TRpcValue = std::variant<std::monostate, std::int32_t, std::string, TRpcBytes>;

struct TRpcRequest {
  std::int32_t DispId = 0;
  std::vector<TRpcValue> Args;
  bool operator==(const TRpcRequest&) const = default;
};

struct TRpcAnswer {
  std::int32_t Code = 0;  // 0 success, else a failure code with Message
  std::string Message;
  std::vector<TRpcValue> Args;
  bool operator==(const TRpcAnswer&) const = default;
};

// Result codes of the transport and the dispatcher.
inline constexpr std::int32_t kRpcFailed = static_cast<std::int32_t>(0x80004005u);          // E_FAIL
inline constexpr std::int32_t kRpcUnknownMethod = static_cast<std::int32_t>(0x80020003u);   // member not found
inline constexpr std::int32_t kRpcTypeMismatch = static_cast<std::int32_t>(0x80020005u);
inline constexpr std::int32_t kRpcBadParamCount = static_cast<std::int32_t>(0x8002000Eu);
inline constexpr std::int32_t kRpcBadRequest = static_cast<std::int32_t>(0x80070057u);      // invalid argument

// Limits every decoder enforces.
inline constexpr std::size_t kRpcMaxArgs = 64;
inline constexpr std::size_t kRpcDefaultMaxMessage = 16u * 1024u * 1024u;

// A message that cannot be decoded; the text is German.
class ERpcError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string EncodeRequest(const TRpcRequest& request);
std::string EncodeAnswer(const TRpcAnswer& answer);
// Appends the answer's encoding to out; raises as EncodeAnswer, out then
// as it was.
void AppendAnswer(std::string& out, const TRpcAnswer& answer);
// Throw ERpcError on anything malformed: wrong kind byte, cut short,
// bytes left over, too many arguments, unknown tag, text not UTF-8.
TRpcRequest DecodeRequest(std::string_view payload);
// The same into a request kept from before, whose texts and byte arrays
// are reused: a server decodes its calls without new memory each time.
void DecodeRequestInto(std::string_view payload, TRpcRequest& request);
TRpcAnswer DecodeAnswer(std::string_view payload);

// Whoever answers requests; a session serves one client and receives its
// calls one after another.
class IRpcSession {
 public:
  virtual ~IRpcSession() = default;
  virtual TRpcAnswer Call(TRpcRequest& request) = 0;
  // The client's address, told by a transport before the first call.
  virtual void SetPeer(const std::string& address) {}
  // True when the session takes no further call: the transport closes the
  // connection after the answer (HTTP also forgets the session).
  virtual bool Ended() const { return false; }
};

}  // namespace kelmoria::rpc
