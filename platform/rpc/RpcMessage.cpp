#include "RpcMessage.h"

#include <cstring>

#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria::rpc {

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  out.append(bytes, 4);
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

void PutArgs(std::string& out, const std::vector<TRpcValue>& args) {
  if (args.size() > kRpcMaxArgs) throw ERpcError(_("Zu viele Argumente im Aufruf."));
  out += static_cast<char>(args.size() & 0xFF);
  out += static_cast<char>(args.size() >> 8);
  for (const auto& v : args) {
    if (std::holds_alternative<std::monostate>(v)) {
      out += '\0';
    } else if (auto* i = std::get_if<std::int32_t>(&v)) {
      out += '\1';
      PutU32(out, static_cast<std::uint32_t>(*i));
    } else if (auto* s = std::get_if<std::string>(&v)) {
      out += '\2';
      PutText(out, *s);
    } else {
      const auto& b = std::get<TRpcBytes>(v);
      out += '\3';
      PutText(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
  }
}

class TReader {
 public:
  explicit TReader(std::string_view data) : data_(data) {}

  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(data_[pos_++]);
  }
  std::uint16_t U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint8_t>(data_[pos_]) | (static_cast<std::uint8_t>(data_[pos_ + 1]) << 8);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::string_view Chunk() {
    std::uint32_t len = U32();
    Need(len);
    auto s = data_.substr(pos_, len);
    pos_ += len;
    return s;
  }
  std::string_view TextView() {
    auto s = Chunk();
    for (std::size_t i = 0; i < s.size();) {
      // plain ASCII runs need no decoding
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
        continue;
      }
      auto c = DecodeUtf8(s, i);
      if (!c.valid) throw ERpcError(_("Der Aufruf enthält einen Text, der kein gültiges UTF-8 ist."));
      i += c.length;
    }
    return s;
  }
  std::string Text() { return std::string(TextView()); }
  // into args, reusing what it holds
  void ArgsInto(std::vector<TRpcValue>& args) {
    std::uint16_t count = U16();
    if (count > kRpcMaxArgs) throw ERpcError(_("Zu viele Argumente im Aufruf."));
    args.resize(count);
    for (TRpcValue& arg : args) {
      switch (U8()) {
        case 0: arg = std::monostate{}; break;
        case 1: arg = static_cast<std::int32_t>(U32()); break;
        case 2: {
          auto t = TextView();
          if (auto* s = std::get_if<std::string>(&arg))
            s->assign(t);
          else
            arg.emplace<std::string>(t);
          break;
        }
        case 3: {
          auto b = Chunk();
          if (auto* v = std::get_if<TRpcBytes>(&arg))
            v->assign(b.begin(), b.end());
          else
            arg.emplace<TRpcBytes>(b.begin(), b.end());
          break;
        }
        default: throw ERpcError(_("Der Aufruf enthält ein Argument unbekannter Art."));
      }
    }
  }
  std::vector<TRpcValue> Args() {
    std::uint16_t count = U16();
    if (count > kRpcMaxArgs) throw ERpcError(_("Zu viele Argumente im Aufruf."));
    std::vector<TRpcValue> args;
    args.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
      switch (U8()) {
        case 0: args.emplace_back(std::monostate{}); break;
        case 1: args.emplace_back(static_cast<std::int32_t>(U32())); break;
        case 2: args.emplace_back(Text()); break;
        case 3: {
          auto b = Chunk();
          args.emplace_back(TRpcBytes(b.begin(), b.end()));
          break;
        }
        default: throw ERpcError(_("Der Aufruf enthält ein Argument unbekannter Art."));
      }
    }
    return args;
  }
  void End() const {
    if (pos_ != data_.size()) throw ERpcError(_("Der Aufruf enthält überzählige Daten."));
  }

 private:
  void Need(std::size_t n) const {
    if (data_.size() - pos_ < n) throw ERpcError(_("Der Aufruf ist unvollständig."));
  }
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string EncodeRequest(const TRpcRequest& request) {
  std::string out = "Q";
  PutU32(out, static_cast<std::uint32_t>(request.DispId));
  PutArgs(out, request.Args);
  return out;
}

std::string EncodeAnswer(const TRpcAnswer& answer) {
  std::string out;
  AppendAnswer(out, answer);
  return out;
}

void AppendAnswer(std::string& out, const TRpcAnswer& answer) {
  const std::size_t before = out.size();
  try {
    out += 'A';
    PutU32(out, static_cast<std::uint32_t>(answer.Code));
    PutText(out, answer.Message);
    PutArgs(out, answer.Args);
  } catch (...) {
    out.resize(before);
    throw;
  }
}

TRpcRequest DecodeRequest(std::string_view payload) {
  TReader r(payload);
  if (r.U8() != 'Q') throw ERpcError(_("Die Nachricht ist kein Aufruf."));
  TRpcRequest request;
  request.DispId = static_cast<std::int32_t>(r.U32());
  request.Args = r.Args();
  r.End();
  return request;
}

void DecodeRequestInto(std::string_view payload, TRpcRequest& request) {
  TReader r(payload);
  if (r.U8() != 'Q') throw ERpcError(_("Die Nachricht ist kein Aufruf."));
  request.DispId = static_cast<std::int32_t>(r.U32());
  r.ArgsInto(request.Args);
  r.End();
}

TRpcAnswer DecodeAnswer(std::string_view payload) {
  TReader r(payload);
  if (r.U8() != 'A') throw ERpcError(_("Die Nachricht ist keine Antwort."));
  TRpcAnswer answer;
  answer.Code = static_cast<std::int32_t>(r.U32());
  answer.Message = r.Text();
  answer.Args = r.Args();
  r.End();
  return answer;
}

}  // namespace kelmoria::rpc
