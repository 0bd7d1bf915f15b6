/*
 * Checks the configurator's text scanner and its UTF-8 helpers with GoogleTest. Most scanner tests
 * load a text with SetSource and then pull tokens one after another until an empty text or ttEnd
 * marks the end. Token returns only the text, which ClassifyToken turns into a kind, while Next
 * delivers the kind directly; one test holds the two routes against each other. The last test
 * follows data attached to a source text while the parser switches between texts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "OCDParser.h"

using namespace kelmoria::configurator;
using namespace kelmoria::configurator::ocd;

namespace {

// "kind:text" per token, up to and excluding the end.
std::string Scan(const std::string& source) {
  TOCDParser parser;
  parser.SetSource(source);
  std::string out;
  // The bound keeps a scanner that never reaches its end from hanging the test; after 100 tokens
  // the trailing " ..." makes the comparison fail instead.
  for (int guard = 0; guard < 100; ++guard) {
    const std::string text = parser.Token();
    const TTokenTyp kind = ClassifyToken(text);
    if (kind == ttEnd) return out;
    if (!out.empty()) out += ' ';
    out += std::to_string(kind) + ":" + text;
  }
  return out + " ...";
}

struct TScanCase {
  const char* source;
  const char* tokens;
};

class OcdScanner : public ::testing::TestWithParam<TScanCase> {};

TEST_P(OcdScanner, CutsAndClassifiesTokens) {
  EXPECT_EQ(Scan(GetParam().source), GetParam().tokens) << GetParam().source;
}

// Expected numbers are the TTokenTyp values, so renumbering that enum breaks these rows. Words
// keep their spelling, but "=>" and "=<" come back as ">=" and "<=", and quoted text comes back
// upper-cased without its outer quotes. "1.2.3" is one invalid token (-1), whereas "1." splits
// into a number and a dot.
const TScanCase kScanCases[] = {
    {"", ""},
    {"  \t\r\n ", ""},
    {"x _ A1_b", "10:x 10:_ 10:A1_b"},
    {"1A", "11:1 10:A"},
    {"12.5 1. .5", "12:12.5 11:1 43:. 43:. 11:5"},
    {"1.2.3", "-1:1.2.3"},
    {"1,5", "11:1 42:, 11:5"},
    {"ELSE Type case mod var class", "10:ELSE 10:Type 10:case 10:mod 10:var 10:class"},
    {"IF Specified $SELF not DIV And oR TRUE false", "68:IF 106:Specified 117:$SELF 21:not 24:DIV 26:And 29:oR 65:TRUE 63:false"},
    {"$foo $ban $varcond $set_pricing_factor $", "-1:$foo 10:$ban 108:$varcond 107:$set_pricing_factor -1:$"},
    {"is_a Is invisible mdata type_of", "110:is_a 126:Is 127:invisible 125:mdata 123:type_of"},
    {"lt LE eq Ne ge GT", "32:lt 35:LE 30:eq 33:Ne 34:ge 31:GT"},
    {"a=>b a=<b", "10:a 34:>= 10:b 10:a 35:<= 10:b"},
    {"<> >= <= < > = ||", "33:<> 34:>= 35:<= 32:< 31:> 30:= 50:||"},
    {"( ) * + , - . / : ; [ ] { }", "40:( 41:) 22:* 27:+ 42:, 28:- 43:. 23:/ 44:: 45:; 46:[ 47:] 48:{ 49:}"},
    {"| # % &", "-1:| -1:# -1:% -1:&"},
    {"'abc' 'it''s' '''' ''", "13:'ABC' 13:'IT'S' 13:''' 13:''"},
    {"'straße' 'öl'", "13:'STRAßE' 13:'ÖL'"},
    {"#65 #39 #97", "13:'A' 13:''' 13:'a'"},
    {"'open", "-1:'OPEN"},
    {"Ö1", "-1:Ö 11:1"},
    {"AÖB", "10:A -1:Ö 10:B"},
    {"a // note\nb", "10:a 10:b"},
    {"a (* note\n *) b", "10:a 10:b"},
    {"a{b}c", "10:a 48:{ 10:b 49:} 10:c"},
};

INSTANTIATE_TEST_SUITE_P(Table, OcdScanner, ::testing::ValuesIn(kScanCases));

TEST(OcdScanner, SourceEndsAtTheFirstNul) {
  TOCDParser parser;
  // The explicit length 5 carries the NUL and the "c" into the string; a plain literal would
  // already stop at the NUL.
  parser.SetSource(std::string("a b\0c", 5));
  EXPECT_EQ(parser.Source(), "a b");
}

TEST(OcdScanner, CommentErrorsCarryTheirPosition) {
  struct TCase {
    const char* source;
    int pos;
  };
  // Positions are zero-based and count characters, not bytes: in the last case the remark opens at
  // 4, although the two-byte ä puts it at byte 5.
  for (const TCase& c : {TCase{"a (* open", 2}, TCase{"ab *) c", 3}, TCase{"'ä' (*", 4}}) {
    TOCDParser parser;
    parser.SetSource(c.source);
    try {
      while (!parser.Token().empty()) {
      }
      // Reached only when the scan ends without throwing.
      ADD_FAILURE() << c.source;
    } catch (const EInterpreterError& e) {
      EXPECT_EQ(e.ErrCode, 101) << c.source;
      EXPECT_STREQ(e.what(), "Error in remark");
      EXPECT_EQ(e.ErrPos, c.pos) << c.source;
    }
  }
}

TEST(OcdScanner, PositionMovesTheScannerBack) {
  TOCDParser parser;
  parser.SetSource("A = 1");
  EXPECT_EQ(parser.Token(), "A");
  // Taken after "A" was read, so returning here yields "=" again, not "A".
  const auto pos = parser.Pos();
  EXPECT_EQ(parser.Token(), "=");
  parser.SetPos(pos);
  EXPECT_EQ(parser.Token(), "=");
  parser.SetPos(1000);
  EXPECT_EQ(parser.Token(), "");
}

TEST(OcdScanner, ScannerKindAgreesWithClassification) {
  const std::string source =
      "IF A1 = 'x''y' and B in (1 - 3, 2.5) then $self.C <> #66 || D => 4 =< 5 $x 1.2.3 Ö { } [ ] ; : .";
  TOCDParser fast, slow;
  fast.SetSource(source);
  slow.SetSource(source);
  std::string literal;
  // Both parsers advance one token per round, so a differing token boundary also shows up as
  // mismatched kinds later on.
  for (;;) {
    std::size_t start = 0;
    const TTokenTyp kind = fast.Next(start, literal);
    const std::string text = slow.Token();
    EXPECT_EQ(kind, ClassifyToken(text)) << text;
    if (kind == ttEnd) break;
  }
}

TEST(OcdScanner, KeywordsAndPriorities) {
  EXPECT_EQ(KeywordCode("RESTRICTIONS"), ttRestrictions);
  EXPECT_EQ(KeywordCode("$Del_Default"), ttDelDefault);
  EXPECT_EQ(KeywordCode("else"), -1);
  EXPECT_EQ(KeywordCode("ifx"), -1);
  struct TPrio {
    TTokenTyp token;
    int priority;
  };
  for (const TPrio& p : {TPrio{ttIn, 8}, TPrio{ttDiv, 7}, TPrio{ttMinus, 6}, TPrio{ttNotEqual, 5}, TPrio{ttGreaterEqual, 4},
                         TPrio{ttLessEqual, 4}, TPrio{ttNot, 3}, TPrio{ttAnd, 2}, TPrio{ttOr, 1}, TPrio{ttConcat, 0},
                         TPrio{ttComma, 0}}) {
    EXPECT_EQ(OperatorPriority(p.token), p.priority) << p.token;
  }
}

TEST(OcdText, CaseAndUtf16Helpers) {
  EXPECT_EQ(UpperCaseText("abc äöü ß"), "ABC ÄÖÜ ß");
  EXPECT_EQ(LowerCaseText("ÄB"), "äb");
  // One unit each for a, ä and €, two for the emoji's surrogate pair.
  EXPECT_EQ(Utf16Length("aä€😀"), 5u);
  EXPECT_EQ(FromUtf16(ToUtf16("aä€😀")), "aä€😀");
  // Byte offset 5 lies after two two-byte letters and a space, hence 3 UTF-16 units.
  EXPECT_EQ(Utf16Offset("ää b", 5), 3);
  // A byte that is not valid UTF-8 passes through unchanged. The literal is split because "\xffb"
  // would be read as one longer hex escape.
  EXPECT_EQ(UpperCaseText("a\xff" "b"), "A\xff" "B");
  // ASCII on both sides of other characters
  EXPECT_EQ(UpperCaseText("pg_1ä zz{"), "PG_1Ä ZZ{");
  EXPECT_EQ(LowerCaseText("XÖY@Z["), "xöy@z[");
}

// What a reader attached to a text stays with it while other texts come
// and go, and a text whose data is being evaluated outlives the clearing
// of the table that many distinct texts bring about.
TEST(OcdScanner, TextsKeepTheirDataWhileInUse) {
  // Counts living instances through the shared counter, so the test can see when the parser
  // destroys attached data.
  struct TData : TOCDTextData {
    explicit TData(int* alive) : alive(alive) { ++*alive; }
    ~TData() override { --*alive; }
    int* alive;
  };
  int alive = 0;
  TOCDParser parser;
  parser.SetSource("A = 1");
  parser.SetTextData(std::make_unique<TData>(&alive));
  TOCDTextData* first = parser.TextData();
  // A non-zero value marks the data as being evaluated, which exempts it from clearing.
  first->running = 1;
  parser.SetSource("B = 2");
  EXPECT_EQ(parser.TextData(), nullptr);
  parser.SetTextData(std::make_unique<TData>(&alive));
  parser.SetSource("A = 1");
  EXPECT_EQ(parser.TextData(), first);
  // far more texts than are kept: the busy one stays, the idle one goes
  for (int i = 0; i < 20000; ++i) parser.SetSource("C = " + std::to_string(i));
  EXPECT_EQ(alive, 1);
  parser.SetSource("A = 1");
  // ASSERT rather than EXPECT, because the next statement writes through this pointer.
  ASSERT_EQ(parser.TextData(), first);
  first->running = 0;
  parser.SetSource("B = 2");
  EXPECT_EQ(parser.TextData(), nullptr);
  std::size_t start = 0;
  std::string literal;
  EXPECT_EQ(parser.Next(start, literal), ttIdentifier);
}

}  // namespace
