/*
 * Holds the fixed tables of the relation language and the error type built on them. A word goes
 * through KeywordCode, which uses an index grouped by word length and built at compile time. The
 * resulting token code then selects a binding strength in OperatorPriority. Error codes map to
 * patterns in ErrorText, and the EInterpreterError constructor fills those patterns through
 * FormatMessage. The tables are constexpr and are not changed at run time, so lookups share no
 * mutable state.
 */
#include "OCDConst.h"

#include <array>
#include <utility>

#include "AsciiCase.h"

namespace kelmoria::configurator {

using namespace ocd;

namespace {

struct TKeyword {
  std::string_view word;  // lower case
  TTokenTyp code;
};

constexpr TKeyword kKeywords[] = {
    {"not", ttNot},
    {"div", ttDiv},
    {"and", ttAnd},
    {"or", ttOr},
    {"false", ttFalse},
    {"true", ttTrue},
    {"begin", ttBegin},
    {"end", ttEndKw},
    {"if", ttIf},
    {"then", ttThen},
    {"while", ttWhile},
    {"do", ttDo},
    {"repeat", ttRepeat},
    {"until", ttUntil},
    {"procedure", ttProcedure},
    {"function", ttFunction},
    {"for", ttFor},
    {"to", ttTo},
    {"break", ttBreak},
    {"continue", ttContinue},
    {"try", ttTry},
    {"except", ttExcept},
    {"on", ttOn},
    {"external", ttExternal},
    {"uses", ttUses},
    {"const", ttConst},
    {"private", ttPrivate},
    {"protected", ttProtected},
    {"interface", ttInterface},
    {"exit", ttExit},
    {"array", ttArray},
    {"of", ttOf},
    {"program", ttProgram},
    {"in", ttIn},
    {"specified", ttSpecified},
    {"$set_pricing_factor", ttSetPricingFactor},
    {"$varcond", ttVarcond},
    {"objects", ttObjects},
    {"is_a", ttIsA},
    {"where", ttWhere},
    {"condition", ttCondition},
    {"restrictions", ttRestrictions},
    {"inferences", ttInferences},
    {"table", ttTable},
    {"$set_default", ttSetDefault},
    {"$self", ttSelf},
    {"$parent", ttParent},
    {"$del_default", ttDelDefault},
    {"$root", ttRoot},
    {"substr", ttSubstr},
    {"user_message", ttUserMessage},
    {"type_of", ttTypeOf},
    {"set_visibility", ttSetVisibility},
    {"mdata", ttMdata},
    {"is", ttIs},
    {"invisible", ttInvisible},
};

// Length of the longest word in the table, "$set_pricing_factor". It sizes the index, so a longer
// keyword added to kKeywords needs this raised with it.
constexpr std::size_t kMaxKeywordLength = 19;

// Keywords grouped by length, so a lookup compares a handful of words.
struct TKeywordIndex {
  // First index is the word length, second the place within that group. The fullest group is
  // length 5 with 12 words, which leaves 4 of its 16 places. As kIndex is constexpr, an overfull
  // group fails to compile instead of writing past the row.
  std::array<std::array<std::uint8_t, 16>, kMaxKeywordLength + 1> entries{};
  std::array<std::uint8_t, kMaxKeywordLength + 1> counts{};
  constexpr TKeywordIndex() {
    for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
      const std::size_t len = kKeywords[i].word.size();
      entries[len][counts[len]++] = static_cast<std::uint8_t>(i);
    }
  }
};
constexpr TKeywordIndex kIndex;

constexpr std::array<std::int8_t, 128> MakePriorities() {
  // Tokens not named here stay 0. Higher binds tighter: 'not' (3) lies below the comparisons (4
  // and 5) and above 'and' (2), so "not A = 1 and B" groups as "(not (A = 1)) and B".
  std::array<std::int8_t, 128> p{};
  p[ttIn] = 8;
  p[ttMul] = p[ttDivide] = p[ttDiv] = 7;
  p[ttPlus] = p[ttMinus] = 6;
  p[ttEqual] = p[ttGreater] = p[ttLess] = p[ttNotEqual] = 5;
  p[ttGreaterEqual] = p[ttLessEqual] = 4;
  p[ttNot] = 3;
  p[ttAnd] = 2;
  p[ttOr] = 1;
  return p;
}
constexpr auto kPriorities = MakePriorities();

std::string FormatMessage(std::string_view pattern, const std::string& a, const std::string& b) {
  std::string out;
  // "%s" and "%d" both take the next text in order, whatever their letter. Placeholders after the
  // second are dropped, and a lone "%" is copied. Pattern "%s expected but %s found" with "')'"
  // and "End of File" gives "')' expected but End of File found".
  const std::string* args[] = {&a, &b};
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      if (next < 2) out += *args[next];
      ++next;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

TTokenTyp KeywordCode(std::string_view word) {
  // The length test also guards the index below, which has rows up to kMaxKeywordLength and no
  // more.
  if (word.size() < 2 || word.size() > kMaxKeywordLength) return -1;
  const auto& group = kIndex.entries[word.size()];
  const char first = LowerAscii(word[0]);
  for (std::size_t i = 0; i < kIndex.counts[word.size()]; ++i) {
    const TKeyword& k = kKeywords[group[i]];
    if (k.word[0] != first) continue;
    bool same = true;
    for (std::size_t j = 1; j < word.size(); ++j) {
      if (LowerAscii(word[j]) != k.word[j]) {
        same = false;
        break;
      }
    }
    if (same) return k.code;
  }
  return -1;
}

int OperatorPriority(TTokenTyp token) {
  // The range test comes before the array access because ttInvalid is -1, and the table ends at
  // 127.
  return (token >= 0 && token < 128) ? kPriorities[static_cast<std::size_t>(token)] : 0;
}

std::string_view ErrorText(int code) {
  switch (code) {
    case 0: return "Ok";
    case 1: return "Unknown error";
    case 2: return "Internal interpreter error: %s";
    case 3: return "User break";
    case 4: return "Re-raising an exception only allowed in exception handler";
    case 5: return "Error in unit '%s' on line %d : %s";
    case 6: return "External error in unit '%s' on line %d : %s";
    case 7: return "Access denied to '%s'";
    case 31: return "Record '%s' not defined";
    case 52: return "Stack overflow";
    case 53: return "Type mistmatch";
    case 55: return "Function 'main' undefined";
    case 56: return "Unit '%s' not found";
    case 57: return "Event '%s' not registered";
    case 58: return "Dfm '%s' not found";
    case 101: return "Error in remark";
    case 103: return "%s expected but %s found";
    case 104: return "Undeclared identifer '%s'";
    case 105: return "Type of expression must be boolean";
    case 106: return "Class type required";
    case 107: return " not allowed before else";
    case 108: return "Type of expression must be integer";
    case 109: return "Record, object or class type required";
    case 110: return "Missing operator or semicolon";
    case 111: return "Identifer redeclared: '%s'";
    case 171: return "Array index out of bounds";
    case 172: return "Too many array bounds";
    case 173: return "Not enough array bounds";
    case 174: return "Invalid array dimension";
    case 175: return "Invalid array range";
    case 176: return "Array type required";
    case 181: return "Too many actual parameters";
    case 182: return "Not enough parameters";
    case 183: return "Incompatible types: '%s' and '%s'";
    case 184: return "Error loading library '%s'";
    case 185:
    case 188: return "Invalid type of argument in call to function '%s'";
    case 186:
    case 189: return "Invalid type of result in call to function '%s'";
    case 187: return "Can't get proc address for function '%s'";
    case 190: return "Invalid call convention for function '%s'";
    case 201: return "Calling '%s' failed: '%s'";
    case 301: return "Expression";
    case 302: return "Identifer";
    case 303: return "Declaration";
    case 304: return "End of File";
    case 305: return "Class declaration";
    case 401: return "Implementation of unit not found";
    default: return {};
  }
}

// Message1 is built from the members ErrName and ErrName2, since the parameters have been moved
// from by then. This relies on the class declaring both names before Message1. A negative position
// leaves PosFilled false, so that a later handler can supply one.
EInterpreterError::EInterpreterError(int aErrCode, int aErrPos, std::string aErrName, std::string aErrName2)
    : std::runtime_error("interpreter error"),
      ErrCode(aErrCode),
      ErrPos(aErrPos),
      ErrName(std::move(aErrName)),
      ErrName2(std::move(aErrName2)),
      Message1(FormatMessage(ErrorText(aErrCode), ErrName, ErrName2)),
      PosFilled(aErrPos >= 0) {}

EInterpreterError EInterpreterError::External(std::string message, int aErrPos) {
  // The constructor first fills the pattern of ecExternal with empty names. That text is then
  // replaced by the foreign message, while the code and the position stay.
  EInterpreterError e(ecExternal, aErrPos);
  e.Message1 = std::move(message);
  return e;
}

// Copies the fields declared in this class, and what() reads Message1, so the target reports the
// same text afterwards. A field added to the class has to be added here too.
void EInterpreterError::Assign(const EInterpreterError& e) {
  ErrCode = e.ErrCode;
  ErrPos = e.ErrPos;
  ErrName = e.ErrName;
  ErrName2 = e.ErrName2;
  ErrUnitName = e.ErrUnitName;
  ErrLine = e.ErrLine;
  Message1 = e.Message1;
  PosFilled = e.PosFilled;
}

}  // namespace kelmoria::configurator
