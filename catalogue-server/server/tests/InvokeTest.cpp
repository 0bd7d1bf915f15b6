/*
 * Sends calls to the module by dispatch id through InvokeWeb_OCD and compares the answer's code,
 * message and arguments with what the direct methods give. A request lists in and out arguments
 * together in call order, usually with an empty value in the out positions, and a successful
 * answer returns that list with the out positions filled. A call refused for its id, count or
 * types comes back without arguments and leaves no connection behind. A call whose method ran and
 * failed comes back with the full list and the method's message.
 */
#include "KataliaTestBase.h"

#include "Web_OCDInvoke.h"

namespace kelmoria::katalia::testing {
namespace {

using rpc::TRpcAnswer;
using rpc::TRpcBytes;
using rpc::TRpcRequest;
using rpc::TRpcValue;

class InvokeTest : public TKataliaTest {};

TEST_F(InvokeTest, LateBoundEcho) {
  TRpcAnswer a = InvokeWeb_OCD(*module_, {dispid::tarvikGetEcho, {std::string("Test"), std::monostate{}}});
  EXPECT_EQ(a.Code, S_OK);
  EXPECT_EQ(a.Args, (std::vector<TRpcValue>{std::string("Test"), std::string("Test")}));
}

TEST_F(InvokeTest, CallsByDispatchIdAnswerAsTheDirectCalls) {
  // The direct calls run first, so the expected texts of the two long answers come from the same
  // module and data instead of being spelled out here.
  std::string serie, basics;
  ASSERT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  ASSERT_TRUE(module_->ocdGetArticleBasics("KEL", "BUERO", "TISCH-100", "DE", basics).Ok());
  struct TCase {
    TRpcRequest request;
    std::vector<TRpcValue> args;
  };
  const std::string k = "KEL";
  const TCase cases[] = {
      {{dispid::ocdGetSerie, {k, std::string("BUERO"), std::string("DE"), std::monostate{}}},
       {k, std::string("BUERO"), std::string("DE"), serie}},
      // whatever the caller puts into an out argument is replaced
      {{dispid::ocdGetArticleBasics, {k, std::string("BUERO"), std::string("TISCH-100"), std::string("DE"),
                                      std::int32_t{7}}},
       {k, std::string("BUERO"), std::string("TISCH-100"), std::string("DE"), basics}},
      // a byte answer of a null column is Empty, of a filled one an array
      {{dispid::ocdGetManufacturerLogo, {std::string("MINI"), std::int32_t{1}, std::monostate{}}},
       {std::string("MINI"), std::int32_t{1}, std::monostate{}}},
      {{dispid::ocdGetManufacturerLogo, {k, std::int32_t{1}, TRpcBytes{1, 2, 3}}},
       {k, std::int32_t{1}, [] { auto p = fixture::TinyPng(); return TRpcValue(TRpcBytes(p.begin(), p.end())); }()}},
      {{dispid::ocdXCFResource, {k, std::int32_t{2}, std::string("DOC"), std::monostate{}, std::monostate{}}},
       {k, std::int32_t{2}, std::string("DOC"), std::string("leer.txt"), std::monostate{}}},
  };
  for (const auto& c : cases) {
    TRpcAnswer a = InvokeWeb_OCD(*module_, c.request);
    EXPECT_EQ(a.Code, S_OK) << c.request.DispId << " " << a.Message;
    EXPECT_EQ(a.Args, c.args) << c.request.DispId;
  }
}

TEST_F(InvokeTest, BadCallsFailWithoutCallingTheMethod) {
  struct TCase {
    TRpcRequest request;
    std::int32_t code;
  };
  // An unknown id is reported even when the argument list is empty. tarvikGetEcho has two
  // positions, so one or three arguments are a count error, while two with an integer first are a
  // type error. Nothing is converted: the text "1" is not accepted as the integer parent of
  // ocdGetXCFCatalog.
  const TCase cases[] = {
      {{999, {}}, rpc::kRpcUnknownMethod},
      {{308, {std::string("KEL")}}, rpc::kRpcUnknownMethod},
      {{dispid::tarvikGetEcho, {std::string("Test")}}, rpc::kRpcBadParamCount},
      {{dispid::tarvikGetEcho, {std::string("a"), std::monostate{}, std::monostate{}}}, rpc::kRpcBadParamCount},
      {{dispid::tarvikGetEcho, {std::int32_t{1}, std::monostate{}}}, rpc::kRpcTypeMismatch},
      {{dispid::ocdGetXCFCatalog, {std::string("KEL"), std::string("1"), std::string("DE"), std::monostate{}}},
       rpc::kRpcTypeMismatch},
      {{dispid::ocdGetSerie, {std::string("KEL"), std::monostate{}, std::string("DE"), std::monostate{}}},
       rpc::kRpcTypeMismatch},
      // the in/out document must be a text
      {{dispid::ocdGetExternalTable, {std::string("KEL"), std::string("BUERO"), std::string("T"), std::monostate{}}},
       rpc::kRpcTypeMismatch},
  };
  for (const auto& c : cases) {
    TRpcAnswer a = InvokeWeb_OCD(*module_, c.request);
    EXPECT_EQ(a.Code, c.code) << c.request.DispId;
    EXPECT_FALSE(a.Message.empty());
    EXPECT_TRUE(a.Args.empty());
  }
  // Several of the requests name KEL, which is installed, so a method that had run would have left
  // a connection here.
  EXPECT_EQ(module_->ConnectionCount(), 0u);
}

TEST_F(InvokeTest, FailureOfTheMethodComesBackWithItsMessage) {
  // All four arguments have the right types, so the call gets past the checks and it is the method
  // that refuses the id.
  TRpcAnswer a = InvokeWeb_OCD(*module_, {dispid::ocdGetSerie, {std::string("../kel"), std::string("BUERO"),
                                                                std::string("DE"), std::string("alt")}});
  EXPECT_EQ(a.Code, E_FAIL);
  EXPECT_NE(a.Message.find("nicht installiert"), std::string::npos);
  ASSERT_EQ(a.Args.size(), 4u);
  // The caller's "alt" must not survive a failure; the out position comes back as an empty text,
  // not as Empty.
  EXPECT_EQ(a.Args[3], TRpcValue(std::string()));
}

}  // namespace
}  // namespace kelmoria::katalia::testing
