#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "UnitBase64.h"

namespace kelmoria {
namespace {

struct TCase {
  std::string Plain;
  std::string Encoded;
};

TEST(Base64Test, EncodesWithPadding) {
  const TCase cases[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.Plain), c.Encoded) << c.Plain;
}

TEST(Base64Test, DecodesCompleteGroupsOnly) {
  const TCase cases[] = {
      {"ab", "YWI="},
      {"a", "YQ=="},
      {"abc", "YWJjZA"},   // trailing pair is no complete group
      {"abc", "YWJj!"},    // as is a single leftover
      {"", "Y==="},        // one valid character gives no byte
      {"", ""},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.Encoded), c.Plain) << c.Encoded;
}

TEST(Base64Test, ForeignCharactersCountAsZeroBits) {
  // "*" is no Base64 character: three valid ones give two bytes with the
  // fourth six bits zero
  EXPECT_EQ(Base64Decode("YWJ*"), Base64Decode("YWJA").substr(0, 2));
  EXPECT_EQ(Base64Decode("YWJ*").size(), 2u);
}

TEST(Base64Test, RoundTripOfAllByteValues) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(255), size_t(256)}) {
    const std::string part = all.substr(0, n);
    const std::string text = Base64Encode(part);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Base64Decode(text), part);
  }
}

TEST(Base64Test, StreamsStartAtPositionAndRewind) {
  std::stringstream in(std::string("xxabc"));
  in.seekg(2);
  EXPECT_EQ(StreamToBase64(in), "YWJj");

  auto out = Base64ToStream("YWJj");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->tellg(), 0);
  std::string read;
  *out >> read;
  EXPECT_EQ(read, "abc");
}

}  // namespace
}  // namespace kelmoria
