/*
 * Checks the tokenizer of the expression language in two stages. One table feeds finished token
 * texts to the classifier and compares numeric kind codes. The other runs whole sources through a
 * fresh parser and compares the cut tokens, joined with blanks. A last test pins the error text
 * for unbalanced comments. The stages are independent, so a text may have a kind although the
 * scanner would cut it differently.
 */
#include <gtest/gtest.h>

#include <string>

#include "OFMLParser.h"

using namespace kelmoria::configurator;

namespace {

struct TKindCase {
  const char* text;
  TOFMLTokenTyp kind;
};

class OfmlClassify : public testing::TestWithParam<TKindCase> {};

TEST_P(OfmlClassify, GivesKindCode) {
  EXPECT_EQ(ClassifyOFMLToken(GetParam().text), GetParam().kind) << '"' << GetParam().text << '"';
}

// Empty text has its own code 0, apart from -1 for text without a kind. "1-2" counts as an integer
// here, yet the scanner cuts it into "1" and "-2". The words div and mod get the same code as the
// plain name "_x1".
INSTANTIATE_TEST_SUITE_P(
    Table, OfmlClassify,
    testing::Values(TKindCase{"", 0}, TKindCase{"(", -1}, TKindCase{")", -1}, TKindCase{";", -1}, TKindCase{"=", -1},
                    TKindCase{"'", -1}, TKindCase{"&", -1}, TKindCase{" ", -1}, TKindCase{"==", 30},
                    TKindCase{"<>", 33}, TKindCase{"!=", 33}, TKindCase{">=", 34}, TKindCase{"<=", 35},
                    TKindCase{"&&", 40}, TKindCase{"||", 41}, TKindCase{"!", 42}, TKindCase{",", 42},
                    TKindCase{".", 43}, TKindCase{":", 44}, TKindCase{"]", 47}, TKindCase{"$", 60},
                    TKindCase{"{", 61}, TKindCase{"}", 62}, TKindCase{"*", 22}, TKindCase{"/", 23},
                    TKindCase{"+", 27}, TKindCase{"-", 28}, TKindCase{">", 31}, TKindCase{"<", 32},
                    TKindCase{"5", 11}, TKindCase{"-12", 11}, TKindCase{"1-2", 11}, TKindCase{"3.5", 12},
                    TKindCase{"-0.5", 12}, TKindCase{"1.2.3", -1}, TKindCase{"'x'", 13}, TKindCase{"''", 13},
                    TKindCase{"Ellipse", 91}, TKindCase{"CYL", 95}, TKindCase{"polyg", 99}, TKindCase{"imp", 70},
                    TKindCase{"argc", 80}, TKindCase{"MODF", 100}, TKindCase{"div", 10}, TKindCase{"mod", 10},
                    TKindCase{"_x1", 10}, TKindCase{"a.b", -1}, TKindCase{"\xC3\xA4", -1}, TKindCase{"[", -1}));

struct TScanCase {
  const char* source;
  const char* tokens;  // joined with a blank
};

// An empty token marks the end of the source, so a source of blanks gives an empty result.
std::string Scan(const std::string& source) {
  TOFMLParser parser;
  parser.SetSource(source);
  std::string out;
  for (int guard = 0; guard < 50; ++guard) {
    const std::string t = parser.Token();
    if (t.empty()) return out;
    if (!out.empty()) out += ' ';
    out += t;
  }
  // Reached after 50 tokens without an end; the suffix makes the comparison fail instead of
  // looping forever.
  return out + " ...";
}

class OfmlScan : public testing::TestWithParam<TScanCase> {};

TEST_P(OfmlScan, CutsTokens) { EXPECT_EQ(Scan(GetParam().source), GetParam().tokens) << GetParam().source; }

// A minus joins the digits after it in "1-2" but stands alone in "a:-5". "#65" becomes the
// character with that code, 'A'. In "(*)*)w" the star of the opener can't also close the comment,
// so it ends at the second "*)".
INSTANTIATE_TEST_SUITE_P(
    Table, OfmlScan,
    testing::Values(TScanCase{"${W:-1000}", "$ { W : - 1000 }"}, TScanCase{"3 -5 +", "3 -5 +"},
                    TScanCase{"1-2", "1 -2"}, TScanCase{"7 2 -", "7 2 -"}, TScanCase{"a:-5", "a : - 5"},
                    TScanCase{"'it''s'", "'it's'"}, TScanCase{"\"a\"\"b\"", "'a''b'"},
                    TScanCase{"\"x'y\"", "'x'y'"}, TScanCase{"@abc", "'abc'"}, TScanCase{"@ 1", "@ 1"},
                    TScanCase{"#65#66", "'A' 'B'"}, TScanCase{"#", "#"}, TScanCase{"a>=b<>c", "a >= b <> c"},
                    TScanCase{"1 &", "1 &&"}, TScanCase{"1 | 2", "1 | 2"}, TScanCase{"a||b&&c", "a || b && c"},
                    TScanCase{"x // c\n y", "x y"}, TScanCase{"(* c *)z", "z"}, TScanCase{"(*)*)w", "w"},
                    TScanCase{"2.5.1 .5", "2.5.1 . 5"}, TScanCase{"'open", "'open'"},
                    TScanCase{"\t\r\n", ""}, TScanCase{"\xC3\xA4x", "\xC3\xA4 x"}));

// Positions count characters from 0, not bytes: in the third source the two-byte letter and the
// blank put "(*" at 2, while its byte offset is 3.
TEST(OfmlScanner, CommentErrorsGiveTheCharacterPosition) {
  struct {
    const char* source;
    const char* message;
  } cases[] = {{"(* x", "101 0"}, {"1 2 *)", "101 4"}, {"\xC3\xA4 (*", "101 2"}};
  for (const auto& c : cases) {
    TOFMLParser parser;
    parser.SetSource(c.source);
    try {
      while (!parser.Token().empty()) {
      }
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const EOFMLInterpreterError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.source;
    }
  }
}

}  // namespace
