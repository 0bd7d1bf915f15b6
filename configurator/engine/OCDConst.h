#pragma once
// Token codes, keyword table, operator priorities and error texts of the
// OCD relation language, and the interpreter's error class.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmoria::configurator {

using TTokenTyp = std::int32_t;

// Token codes and error codes, apart so that they do not meet the names of
// the OFML language in this namespace.
namespace ocd {

constexpr TTokenTyp ttInvalid = -1;
constexpr TTokenTyp ttEnd = 0;
constexpr TTokenTyp ttIdentifier = 10;
constexpr TTokenTyp ttInteger = 11;
constexpr TTokenTyp ttDecimal = 12;
constexpr TTokenTyp ttText = 13;
constexpr TTokenTyp ttNot = 21;
constexpr TTokenTyp ttMul = 22;
constexpr TTokenTyp ttDivide = 23;
constexpr TTokenTyp ttDiv = 24;
constexpr TTokenTyp ttAnd = 26;
constexpr TTokenTyp ttPlus = 27;
constexpr TTokenTyp ttMinus = 28;
constexpr TTokenTyp ttOr = 29;
constexpr TTokenTyp ttEqual = 30;
constexpr TTokenTyp ttGreater = 31;
constexpr TTokenTyp ttLess = 32;
constexpr TTokenTyp ttNotEqual = 33;
constexpr TTokenTyp ttGreaterEqual = 34;
constexpr TTokenTyp ttLessEqual = 35;
constexpr TTokenTyp ttOpenParen = 40;
constexpr TTokenTyp ttCloseParen = 41;
constexpr TTokenTyp ttComma = 42;
constexpr TTokenTyp ttPeriod = 43;
constexpr TTokenTyp ttColon = 44;
constexpr TTokenTyp ttSemicolon = 45;
constexpr TTokenTyp ttOpenBracket = 46;
constexpr TTokenTyp ttCloseBracket = 47;
constexpr TTokenTyp ttOpenBrace = 48;
constexpr TTokenTyp ttCloseBrace = 49;
constexpr TTokenTyp ttConcat = 50;
constexpr TTokenTyp ttFalse = 63;
constexpr TTokenTyp ttTrue = 65;
constexpr TTokenTyp ttBegin = 66;
constexpr TTokenTyp ttEndKw = 67;
constexpr TTokenTyp ttIf = 68;
constexpr TTokenTyp ttThen = 69;
constexpr TTokenTyp ttWhile = 71;
constexpr TTokenTyp ttDo = 72;
constexpr TTokenTyp ttRepeat = 73;
constexpr TTokenTyp ttUntil = 74;
constexpr TTokenTyp ttProcedure = 75;
constexpr TTokenTyp ttFunction = 76;
constexpr TTokenTyp ttFor = 77;
constexpr TTokenTyp ttTo = 78;
constexpr TTokenTyp ttBreak = 79;
constexpr TTokenTyp ttContinue = 80;
constexpr TTokenTyp ttTry = 82;
constexpr TTokenTyp ttExcept = 84;
constexpr TTokenTyp ttOn = 85;
constexpr TTokenTyp ttExternal = 87;
constexpr TTokenTyp ttUses = 89;
constexpr TTokenTyp ttConst = 90;
constexpr TTokenTyp ttPrivate = 92;
constexpr TTokenTyp ttProtected = 93;
constexpr TTokenTyp ttInterface = 98;
constexpr TTokenTyp ttExit = 100;
constexpr TTokenTyp ttArray = 101;
constexpr TTokenTyp ttOf = 102;
constexpr TTokenTyp ttProgram = 104;
constexpr TTokenTyp ttIn = 105;
constexpr TTokenTyp ttSpecified = 106;
constexpr TTokenTyp ttSetPricingFactor = 107;
constexpr TTokenTyp ttVarcond = 108;
constexpr TTokenTyp ttObjects = 109;
constexpr TTokenTyp ttIsA = 110;
constexpr TTokenTyp ttWhere = 111;
constexpr TTokenTyp ttCondition = 112;
constexpr TTokenTyp ttRestrictions = 113;
constexpr TTokenTyp ttInferences = 114;
constexpr TTokenTyp ttTable = 115;
constexpr TTokenTyp ttSetDefault = 116;
constexpr TTokenTyp ttSelf = 117;
constexpr TTokenTyp ttParent = 118;
constexpr TTokenTyp ttDelDefault = 119;
constexpr TTokenTyp ttRoot = 120;
constexpr TTokenTyp ttSubstr = 121;
constexpr TTokenTyp ttUserMessage = 122;
constexpr TTokenTyp ttTypeOf = 123;
constexpr TTokenTyp ttSetVisibility = 124;
constexpr TTokenTyp ttMdata = 125;
constexpr TTokenTyp ttIs = 126;
constexpr TTokenTyp ttInvisible = 127;

}  // namespace ocd

// Code of a reserved word (case ignored), or -1.
TTokenTyp KeywordCode(std::string_view word);

// Binding strength of an operator token; 0 for every other token.
int OperatorPriority(TTokenTyp token);

namespace ocd {

// Error codes the interpreter raises.
constexpr int ecUnknown = 1;
constexpr int ecInternal = 2;
constexpr int ecExternal = 6;
constexpr int ecTypeMismatch = 53;
constexpr int ecRemark = 101;
constexpr int ecExpected = 103;
constexpr int ecUndeclared = 104;
constexpr int ecBooleanExpected = 105;
constexpr int ecIntegerExpected = 108;
constexpr int ecMissingOperator = 110;
constexpr int ecTooManyBounds = 172;
constexpr int ecArrayRequired = 176;
constexpr int ecTooManyParameters = 181;
constexpr int ecExpression = 301;
constexpr int ecIdentifer = 302;
constexpr int ecEndOfFile = 304;

}  // namespace ocd

// Text of an error code ("%s" and "%d" are filled by EInterpreterError);
// the empty text for an unknown code.
std::string_view ErrorText(int code);

class EInterpreterError : public std::runtime_error {
 public:
  EInterpreterError(int aErrCode, int aErrPos, std::string aErrName = {}, std::string aErrName2 = {});

  // Foreign failure kept with its own message.
  static EInterpreterError External(std::string message, int aErrPos);

  void Assign(const EInterpreterError& e);
  // inline: every run starts with it
  void Clear() {
    ErrName.clear();
    ErrName2.clear();
    ErrUnitName.clear();
    ErrPos = -1;
    ErrLine = -1;
    PosFilled = false;
  }

  const char* what() const noexcept override { return Message1.c_str(); }

  int ErrCode = 0;
  int ErrPos = -1;
  std::string ErrName;
  std::string ErrName2;
  std::string ErrUnitName;
  int ErrLine = -1;
  std::string Message1;
  bool PosFilled = false;
};

}  // namespace kelmoria::configurator
