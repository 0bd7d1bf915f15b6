#include <gtest/gtest.h>

#include "RpcMessage.h"

namespace kelmoria::rpc {
namespace {

TEST(RpcMessageTest, RequestsAndAnswersRoundTrip) {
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

TEST(RpcMessageTest, LayoutIsLittleEndianWithTaggedArguments) {
  EXPECT_EQ(EncodeRequest({0x01020304, {std::int32_t{5}, std::string("ab")}}),
            std::string("Q\x04\x03\x02\x01\x02\x00\x01\x05\x00\x00\x00\x02\x02\x00\x00\x00" "ab", 19));
}

TEST(RpcMessageTest, MalformedMessagesAreRefused) {
  const std::string good = EncodeRequest({326, {std::string("Test"), std::monostate{}}});
  struct TCase {
    const char* name;
    std::string payload;
  };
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
