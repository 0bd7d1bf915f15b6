/*
 * Checks the byte format of requests and answers from both sides: values must survive encoding and
 * decoding, one message is compared byte for byte, and malformed input must throw ERpcError.
 * Decoding into a kept request and appending to a kept string are held against the plain
 * functions, which serve as the reference. Payloads written by hand carry an explicit length,
 * since they contain zero bytes that would otherwise end the string early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RpcMessage.h"

namespace kelmoria::rpc {
namespace {

TEST(RpcMessageTest, RequestsAndAnswersRoundTrip) {
  // Covers no arguments, a negative dispid, an empty value, text with quotes and an umlaut, and
  // byte arrays that are empty or hold 0 and 255.
  const TRpcRequest requests[] = {
      {326, {std::string("Test"), std::monostate{}}},
      {-1, {}},
      {304, {std::string("KEL"), std::string("Büro \"x\""), std::int32_t{-7}, TRpcBytes{0, 255, 10}, TRpcBytes{}}},
  };
  for (const auto& r : requests) EXPECT_EQ(DecodeRequest(EncodeRequest(r)), r);
  const TRpcAnswer answers[] = {
      {0, "", {std::string("a\r\nb"), std::monostate{}}},
      {static_cast<std::int32_t>(0x80004005u), "Fehler: ä", {}},
  };
  for (const auto& a : answers) EXPECT_EQ(DecodeAnswer(EncodeAnswer(a)), a);
}

// A server decodes every call into the request of the call before: each
// comes out as if decoded anew, whatever the arguments held before, also
// after a call that could not be decoded.
TEST(RpcMessageTest, AKeptRequestDecodesEachCallAsNew) {
  // Declares two arguments: the text "x" is well formed, then tag 7 is unknown. The failure thus
  // comes after a valid argument.
  const std::string bad = std::string("Q\0\0\0\0\2\0\2\1\0\0\0x\7", 14);
  const std::vector<std::string> payloads = {
      EncodeRequest({304, {std::string("KEL"), std::string("ein langer Text, länger als jeder kurze"), std::int32_t{1}}}),
      EncodeRequest({305, {std::int32_t{-7}, TRpcBytes{0, 255}, std::string("x"), std::monostate{}}}),
      bad,
      EncodeRequest({306, {TRpcBytes{}, std::string(), std::string("ab")}}),
      EncodeRequest({-1, {}}),
      EncodeRequest({307, {std::string("Büro"), TRpcBytes{9, 8, 7, 6, 5}}}),
  };
  // Lives outside the loop on purpose, so each payload meets what the previous one left, including
  // the failed one.
  TRpcRequest kept;
  for (const auto& p : payloads) {
    if (p == bad) {
      EXPECT_THROW(DecodeRequestInto(p, kept), ERpcError);
      continue;
    }
    DecodeRequestInto(p, kept);
    EXPECT_EQ(kept, DecodeRequest(p)) << DecodeRequest(p).DispId;
  }
  std::string out = "vorher";
  AppendAnswer(out, {3, "m", {std::string("a")}});
  EXPECT_EQ(out, "vorher" + EncodeAnswer({3, "m", {std::string("a")}}));
  // an answer that cannot be encoded leaves out as it was
  EXPECT_THROW(AppendAnswer(out, {0, "", std::vector<TRpcValue>(kRpcMaxArgs + 1)}), ERpcError);
  EXPECT_EQ(out, "vorher" + EncodeAnswer({3, "m", {std::string("a")}}));
}

TEST(RpcMessageTest, LayoutIsLittleEndianWithTaggedArguments) {
  // Kind 'Q', dispid in four bytes, count in two, then tag 1 with a four-byte number and tag 2
  // with a four-byte length and its text: 1 + 4 + 2 + 5 + 7 = 19 bytes. "ab" is a separate literal
  // because \x00 would otherwise take a and b as hex digits.
  EXPECT_EQ(EncodeRequest({0x01020304, {std::int32_t{5}, std::string("ab")}}),
            std::string("Q\x04\x03\x02\x01\x02\x00\x01\x05\x00\x00\x00\x02\x02\x00\x00\x00" "ab", 19));
}

TEST(RpcMessageTest, MalformedMessagesAreRefused) {
  const std::string good = EncodeRequest({326, {std::string("Test"), std::monostate{}}});
  struct TCase {
    const char* name;
    std::string payload;
  };
  // The huge length claims 0x7fffffff bytes with none following. In the UTF-8 cases, c3 lacks a
  // continuation byte, c0 af is a two-byte form of '/', and ed a0 80 encodes U+D800.
  const TCase cases[] = {
      {"empty", ""},
      {"answer kind", EncodeAnswer({})},
      {"cut short", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"huge text length", std::string("Q\0\0\0\0\1\0\2\xff\xff\xff\x7f", 12)},
      {"unknown tag", std::string("Q\0\0\0\0\1\0\7", 8)},
      {"too many arguments", std::string("Q\0\0\0\0\xff\xff", 7)},
      {"bad UTF-8", std::string("Q\0\0\0\0\1\0\2\2\0\0\0\xc3\x28", 14)},
      {"overlong UTF-8", std::string("Q\0\0\0\0\1\0\2\2\0\0\0\xc0\xaf", 14)},
      {"lone surrogate", std::string("Q\0\0\0\0\1\0\2\3\0\0\0\xed\xa0\x80", 15)},
  };
  for (const auto& c : cases) EXPECT_THROW(DecodeRequest(c.payload), ERpcError) << c.name;
  EXPECT_THROW(DecodeAnswer(good), ERpcError);
  // bytes need not be text
  EXPECT_NO_THROW(DecodeRequest(std::string("Q\0\0\0\0\1\0\3\2\0\0\0\xc3\x28", 14)));
}

}  // namespace
}  // namespace kelmoria::rpc
