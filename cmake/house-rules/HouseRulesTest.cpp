// The house rules over the real tree, and the scanners behind them on small
// texts: a scanner that misses a breach lets the rule rot unseen, one that
// flags sound code gets switched off.

#include <gtest/gtest.h>

#include "HouseRules.h"
#include "TestEnvironment.h"

namespace kelmoria::houserules {
namespace {

// One breach per line as file:line: text, used as the message of failing checks.
std::string Lines(const std::vector<TBreach>& breaches) {
  std::string s;
  for (const TBreach& b : breaches) s += b.File + ":" + std::to_string(b.Line) + ": " + b.What + "\n";
  return s;
}

// Keeps the order of the breaches and any repeated line, so a comparison also notices a breach
// reported twice.
std::vector<int> LinesOf(const std::vector<TBreach>& breaches) {
  std::vector<int> out;
  for (const TBreach& b : breaches) out.push_back(b.Line);
  return out;
}

// The parameter is the rule's name as CheckTree expects it.
class TreeRule : public ::testing::TestWithParam<const char*> {};

// Runs once for each name listed below. A name that CheckTree does not know throws and so fails
// the test instead of passing with no breaches.
TEST_P(TreeRule, HoldsInTheSourceTree) {
  const auto breaches = CheckTree(testing::SourceDir(), GetParam());
  EXPECT_TRUE(breaches.empty()) << "rule " << GetParam() << " is broken at:\n" << Lines(breaches);
}

INSTANTIATE_TEST_SUITE_P(HouseRules, TreeRule,
                         ::testing::Values("relative-includes", "test-include-paths", "sql-in-windows",
                                           "layout-table"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in the names
                           // of parameterised tests, so "sql-in-windows" becomes "sql_in_windows".
                           // The change is made on a copy; GetParam still yields the name with
                           // dashes.
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

TEST(RelativeIncludes, FlagsOnlyIncludesThatClimbOutOfTheFolder) {
  const std::string text =
      "#include \"../../orders/tests/OrdersTestSupport.h\"\n"  // 1: climbs
      "#include \"OrdersTestSupport.h\"\n"                     // 2: by the include path
      "  #  include <../x.h>\n"                                // 3: climbs, spaced
      "#include \"a/../b.h\"\n"                                // 4: stays below the folder
      "// #include \"../old.h\"\n"                             // 5: a comment
      "const char* p = \"../x\";\n";                           // 6: no include
  // The path need not exist: the scanner reads the text it is given and just copies the path into
  // its breaches.
  const auto b = RelativeIncludes("sales/reports/tests/X.cpp", text);
  EXPECT_EQ(LinesOf(b), (std::vector<int>{1, 3})) << Lines(b);
  // Asserted, not expected, because the next line reads the first element.
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0].File, "sales/reports/tests/X.cpp");
}

// The folder under test is configurator/artivonx, and the cases spell paths to its own tests and
// to those of others in different ways. The verdict must depend on the resolved path, not on the
// spelling.
TEST(ForeignTestIncludePaths, ResolvesThePathBeforeJudgingIt) {
  struct TCase {
    // Printed when the case fails, since the loop gives the cases no names of their own.
    const char* Why;
    const char* Args;
    bool Breach;
  } cases[] = {
      {"own tests through the current folder", "${CMAKE_CURRENT_SOURCE_DIR}/tests", false},
      {"below the own tests", "${CMAKE_CURRENT_SOURCE_DIR}/tests/fixture", false},
      {"own tests, relative", "tests", false},
      {"own tests spelt from the root", "${CMAKE_SOURCE_DIR}/configurator/artivonx/tests", false},
      {"another folder's tests from the root", "${CMAKE_SOURCE_DIR}/configurator/control/tests", true},
      {"another folder's tests through the project", "${PROJECT_SOURCE_DIR}/planner/ui/tests", true},
      {"climbing to a sibling's tests", "${CMAKE_CURRENT_SOURCE_DIR}/../control/tests", true},
      {"relative climb", "../control/tests/fixture", true},
      {"a subfolder's tests are that folder's", "ui/tests", true},
      {"a package's folder", "${PXLIB_INCLUDE_DIR}", false},
      {"no tests at all", "${CMAKE_SOURCE_DIR}/configurator/control", false},
      {"quoted", "\"${CMAKE_SOURCE_DIR}/planner/formats/tests\"", true},
  };
  for (const TCase& c : cases) {
    // Puts the same argument into both commands, one with a target and a keyword before the path
    // and one without. A foreign path must therefore be found exactly twice.
    const std::string text =
        std::string("target_include_directories(t PRIVATE ") + c.Args + ")\n" + "include_directories(" + c.Args + ")\n";
    const auto b = ForeignTestIncludePaths("configurator/artivonx/CMakeLists.txt", text);
    EXPECT_EQ(b.size(), c.Breach ? 2u : 0u) << c.Why << "\n" << Lines(b);
  }
}

// The foreign path stands on a later line than its command, and the breach must carry the path's
// line. The comment on the first line and the one behind the arguments must neither be flagged nor
// upset the count.
TEST(ForeignTestIncludePaths, NamesTheLineOfThePathAndSkipsComments) {
  const std::string text =
      "# target_include_directories(x PRIVATE ${CMAKE_SOURCE_DIR}/a/tests)\n"  // 1: a comment
      "if(TARGET t)\n"
      "  target_include_directories(t PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests\n"  // 3: own
      "    ${CMAKE_SOURCE_DIR}/sales/orders/tests)  # shared fixtures\n"            // 4: foreign
      "endif()\n"
      "TARGET_INCLUDE_DIRECTORIES(u INTERFACE ${CMAKE_SOURCE_DIR}/db/tests)\n";  // 6: upper-case command
  const auto b = ForeignTestIncludePaths("sales/reports/CMakeLists.txt", text);
  EXPECT_EQ(LinesOf(b), (std::vector<int>{4, 6})) << Lines(b);
}

// The first cases are statements a window must not hold, the following ones those that a dataset
// or pipeline may take, and the last ones are texts that merely resemble SQL. The lambda case
// shows that a body ends the permission of the call around it.
TEST(SqlInWindowSource, FlagsStatementsOutsideDatasetsAndPipelines) {
  struct TCase {
    const char* Why;
    const char* Code;
    // True stands for exactly one breach, so a statement split over two literals must not be
    // reported twice.
    bool Breach;
  } cases[] = {
      {"a read of its own", "db::TStatement q(&t, \"select ID from T_ADR where ID=:ID\");", true},
      {"split over adjacent literals", "q.Prepare(\"select a.ID \"\n \"from T_ADR a\");", true},
      {"an insert", "q(&t, \"insert into T_ADR_WAEHRUNG (KUERZEL) values (:K)\");", true},
      {"an update", "q(&t, \"UPDATE T_ART set NAME=:N\");", true},
      {"a delete", "x(\"delete from T_TXT where ID=:ID\");", true},
      {"a procedure", "x(\"execute procedure P_ORDER_VZ(?)\");", true},
      {"a raw literal", "x(R\"(select *\nfrom T_ART)\");", true},
      {"built around a table name", "x(\"select count(*) from \" + proc);", true},
      {"the dataset's select", "IBDataSet1->SetSelectSQL(\"select * from T_ART_LAGER order by NAME\");", false},
      {"the dataset's select with a condition",
       "IBDataSet1->SetSelectSQL(db::AddCondition(\"select * from T_ADR_ORT\", cond.Sql));", false},
      {"the dataset's insert", "IBDataSet1->SetInsertSQL(\"insert into \" + Table + \" values (:ID)\");", false},
      {"the simple frame's statements",
       "SetTableStatements(\"T_MWST\", {\"ID\", \"MWST\"}, \"select * from T_MWST order by MWST\");", false},
      {"a pipeline constructed in place", "auto p = report::TQueryPipeline(\"H\", \"select * from T_VORGANG\");",
       false},
      {"a declared pipeline", "report::TQueryPipeline haupt(\"H\", \"select * from T_VORGANG where ID = ?\");", false},
      {"a lambda inside a permitted call has its own rules",
       "SetSelectSQL(Make([&] { q(\"select ID from T_ADR\"); return s; }));", true},
      {"a comment", "// select ID from T_ADR\n/* delete from T_ART */ int x = 0;", false},
      {"words of a window", "a(\"Delete_Selected\", \"Selektierte Objekte löschen\", \"Alle wählen\");", false},
      {"a style sheet", "s(\"QTreeView::item:selected { background: palette(highlight); }\");", false},
      {"a character literal with a quote", "char q = '\"'; int y = 0; char e = '\\'';", false},
  };
  for (const TCase& c : cases) {
    // The wrapper supplies the function body that such code stands in. Its brace opens a body with
    // no permitted call outside it, so a case can only be permitted by what it contains itself.
    const std::string text = std::string("void F() {\n") + c.Code + "\n}\n";
    // The names are taken from the same text, which is how the declared pipeline "haupt" becomes
    // known.
    const auto b = SqlInWindowSource("sales/core/ui/X.cpp", text, PipelineNames(text));
    EXPECT_EQ(b.size(), c.Breach ? 1u : 0u) << c.Why << "\n" << Lines(b);
  }
}

// The declarations come from one text and the statements from another, as with a header and its
// source file in CheckTree.
TEST(SqlInWindowSource, PermitsPipelineMembersAndNamesTheFirstLine) {
  const std::string header =
      "class F {\n"
      "  report::TQueryPipeline ppDBPipelineA, ppDBPipelineB,\n"
      "      FStatistik;\n"
      "  report::TQueryPipeline* FZeiger = nullptr;\n"
      "  void Run(report::TQueryPipeline& p);\n"
      "};\n";
  // FStatistik shows that the list of declarators is followed across a line break. FZeiger is a
  // pointer and p a reference, so punctuation follows the type and neither name is taken.
  EXPECT_EQ(PipelineNames(header), (std::set<std::string>{"ppDBPipelineA", "ppDBPipelineB", "FStatistik"}));
  const std::string source =
      "F::F()\n"
      "    : ppDBPipelineA(\"A\", \"select 1 from RDB$DATABASE\"),\n"  // 2: a member pipeline
      "      FStatistik(\"HAUPTDATEN\", \"select 1 \"\n"                 // 3: a member pipeline
      "                 \"from RDB$DATABASE\") {\n"
      "  FZeiger->Open(\"select * \"\n"                                   // 5: not a constructor
      "                \"from T_ADR\");\n"
      "}\n";
  // The path has to be given, but whether it is a window source is not asked here; CheckTree does
  // that beforehand through IsWindowSource.
  const auto b = SqlInWindowSource("sales/reports/ui/F.cpp", source, PipelineNames(header));
  EXPECT_EQ(LinesOf(b), (std::vector<int>{5})) << Lines(b);
}

// A ui folder may stand at any depth, but a tests or bench folder below it takes the file out
// again. The last two cases fail for other reasons: one has no C++ extension, the other has "ui"
// only in its file name.
TEST(IsWindowSource, TakesCodeBelowUiOutsideTestsAndBenchmarks) {
  struct TCase {
    const char* File;
    bool Window;
  } cases[] = {
      {"sales/orders/ui/UnitProjekte.cpp", true},
      {"planner/sales-bridge/ui/UnitDMqvo.h", true},
      {"configurator/artivonx/ui/library/ArtivonXControl.cpp", true},
      {"planner/ui/PlannerMainWindow.cpp", true},
      {"sales/orders/UnitDMProjekt.cpp", false},
      {"sales/orders/ui/tests/ProjekteTest.cpp", false},
      {"planner/sales-bridge/ui/bench/PlanungOeffnenBench.cpp", false},
      {"sales/orders/ui/CMakeLists.txt", false},
      {"sales/orders/ui.cpp", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsWindowSource(c.File), c.Window) << c.File;
}

TEST(LayoutTableGaps, NamesUnlistedFoldersAndStaleNames) {
  // The rule looks up folder names on disk, so the test needs a real, if tiny, tree.
  const auto root = testing::TestRoot() / "tree";
  // Writing a file into each folder makes the folder exist. "sales/planning" is left out on
  // purpose, as the table names it.
  for (const char* d : {"sales/core/ui", "sales/orders", "planner/modeller", "viewer"})
    testing::WriteFile(root / d / "CMakeLists.txt", "");
  const std::string readme =
      "# X\n"
      "| folder | what |\n"
      "## Layout\n"
      "\n"
      "| folder | what |\n"
      "|---|---|\n"
      "| `sales/` | `core/` start-up, its windows in `core/ui`; `orders/` documents; `planning/` gone; "
      "`core/ui/X.h` a file |\n"  // 7
      "| `planner/` | the planner |\n"                                                                  // 8
      "\n"
      "## Other\n"
      "| `viewer/` | a table elsewhere does not count |\n";
  // Three breaches are due: `planning/` is not on disk, the row of `planner/` does not name
  // modeller, and viewer has its row under another heading. The three sales folders pass,
  // "core/ui" by its spelling without the final slash.
  const auto b = LayoutTableGaps(readme, {"planner/modeller", "sales/core", "sales/core/ui", "sales/orders", "viewer"},
                                 root);
  // Stops the test when the count is wrong, because the lines below index up to the third breach.
  ASSERT_EQ(b.size(), 3u) << Lines(b);
  // Breaches of the table come first, since they are found while it is read; the folders follow in
  // the order given.
  EXPECT_EQ(b[0].File, "README.md");
  EXPECT_EQ(b[0].Line, 7);
  EXPECT_NE(b[0].What.find("sales/planning/"), std::string::npos) << b[0].What;
  EXPECT_EQ(b[1].File, "planner/modeller/CMakeLists.txt");
  EXPECT_EQ(b[2].File, "viewer/CMakeLists.txt");
}

}  // namespace
}  // namespace kelmoria::houserules
