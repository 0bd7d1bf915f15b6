// The article search: patterns and history as tables, and the search form
// on the offscreen platform over the fixture manufacturer behind a real
// catalogue server, its history kept in the user's settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ArtivonXRootNode.h"
#include "ArtivonXSearch.h"
#include "FrmOCDSearch.h"
#include "ServerFixture.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {
namespace {

// Partial search puts a percent sign on both sides, so "abc" becomes "%ABC%"; without it only the
// end stays open and "abc" becomes "ABC%". The ß has to come through unchanged while the letters
// around it are raised.
TEST(SearchPatternTest, UpperCaseWithWildcards) {
  struct Case {
    const char* text;
    bool partial;
    const char* pattern;
  } cases[] = {{"abc", true, "%ABC%"},          {"abc", false, "ABC%"},
               {"Schreibtisch ß", false, "SCHREIBTISCH ß%"}, {"o'neil", true, "%O'NEIL%"},
               {"tisch_1", false, "TISCH_1%"}};
  for (const Case& c : cases) EXPECT_EQ(SearchPattern(c.text, c.partial), c.pattern) << c.text;
}

// SearchTextError answers with an empty string for an accepted text, so refused means not empty. A
// text of exactly kMaxSearchTextLength characters still passes, and one further "ä" tips it over
// the limit. The percent sign is refused because SearchPattern adds its own.
TEST(SearchPatternTest, RefusedTexts) {
  struct Case {
    std::string text;
    bool refused;
  } cases[] = {{"Tisch", false}, {"O'Neil; drop table ARTICLE", false}, {"50%", true},
               {std::string(kMaxSearchTextLength, 'x'), false}, {std::string(10000, 'x'), true},
               {std::string(kMaxSearchTextLength, 'x') + "ä", true}};
  for (const Case& c : cases) EXPECT_EQ(!SearchTextError(c.text).empty(), c.refused) << c.text.substr(0, 30);
}

TEST(SearchPatternTest, HistoryNewestFirstWithoutDuplicates) {
  std::vector<std::string> h;
  // Eleven different texts go in and T11 down to T2 remain, which makes ten entries.
  for (int i = 1; i <= 11; ++i) h = WithSearchText(h, "T" + std::to_string(i));
  ASSERT_EQ(h.size(), kMaxSearchHistory);
  EXPECT_EQ(h.front(), "T11");
  EXPECT_EQ(h.back(), "T2");  // the eleventh text dropped the oldest
  // "t5" replaces "T5" instead of joining it: one entry leaves and one comes in, so the size stays
  // the same and the newest spelling wins.
  h = WithSearchText(h, "t5");
  EXPECT_EQ(h.size(), kMaxSearchHistory);
  EXPECT_EQ(h[0], "t5");  // moved to the top, regardless of case
  EXPECT_EQ(std::count(h.begin(), h.end(), "T5"), 0);
}

class SearchFormTest : public testing::TServerTest {
 protected:
  // The base class is set up first, then the configuration, then the tree. Every level has its
  // child nodes loaded before a node below it is looked up, down to the search node, which is the
  // first child of KEL.
  void SetUp() override {
    TServerTest::SetUp();
    config_ = std::make_unique<TqvoConfig>();
    qvoConfig = config_.get();
    TCon_Properties p = Props();
    p.Network_Enabled = p.Internet_Enabled = false;
    root_ = std::make_unique<TRootNode>(p);
    // Records the name path of each node the root is asked to go to; the tests read the order and
    // number of jumps from shown_.
    root_->OnGotoNode = [this](TCustomNode* n, bool) { shown_.push_back(n->GetNamePath()); };
    TCustomNode* loc = root_->GetNodeNextLevelByName("LOC");
    loc->LoadChildNodes();
    TCustomNode* ocd = loc->GetChildNode();
    ocd->LoadChildNodes();
    TCustomNode* kel = ocd->GetNodeNextLevelByName("KEL");
    kel->LoadChildNodes();
    search_ = dynamic_cast<TOCDSearchNode*>(kel->GetChildNode());
    // Stops the setup here if the first child is of another type, so that the form is not
    // initialised with a null node.
    ASSERT_NE(search_, nullptr);
    form_.ShowError = [this](const QString& t) { errors_.push_back(t.toStdString()); };
    form_.Init(search_, nullptr);
  }
  // The tree goes while configuration and server are still there. qvoConfig is a bare pointer to
  // config_ and is cleared before config_ itself is destroyed with the fixture.
  void TearDown() override {
    root_.reset();
    qvoConfig = nullptr;
    TServerTest::TearDown();
  }
  // Joins the children of the search node in tree order; an empty string means that nothing was
  // found. Duplicates are kept, so an article from two folders appears twice.
  std::string Results() {
    std::string out;
    for (TCustomNode* c = search_->GetChildNode(); c; c = c->GetNextNode()) out += (out.empty() ? "" : ",") + c->GetName();
    return out;
  }
  void Enter(const std::string& text, bool partial) {
    form_.PartialSearch->setChecked(partial);
    form_.SearchText->setEditText(QString::fromStdString(text));
    // Searches through the Return key rather than the button. sendEvent delivers the key before it
    // returns, so results and history can be checked right after Enter.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form_.SearchText->lineEdit(), &enter);
  }
  std::string History() {
    std::string out;
    // Reads the stored history under the name path of the search node, not the entries of the
    // combo box, so it shows what was really saved.
    for (const auto& h : LoadSearchHistory("ROOT;LOC;OCD;KEL;SEARCH;")) out += (out.empty() ? "" : "|") + h;
    return out;
  }

  std::unique_ptr<TqvoConfig> config_;
  std::unique_ptr<TRootNode> root_;
  TOCDSearchNode* search_ = nullptr;
  TFormOCDSearch form_;
  std::vector<std::string> shown_, errors_;
};

TEST_F(SearchFormTest, SearchesByNumberAndTextAndKeepsTheHistory) {
  EXPECT_FALSE(form_.SearchButton->isEnabled());
  EXPECT_TRUE(form_.PartialSearch->isChecked());
  struct Step {
    const char* text;
    bool partial;
    const char* results;  // the article nodes under the search node
    const char* history;  // as stored afterwards
    const char* why;
  } steps[] = {
      {"tisch", false, "TISCH-100", "tisch", "the beginning of an article number"},
      {"stuhl", true, "STUHL-200,STUHL-200", "stuhl|tisch", "a part of the text; the chair stands in two folders"},
      {"rank", false, "", "stuhl|tisch", "no beginning: nothing found, the history stays"},
      {"rank", true, "SCHRANK-400", "rank|stuhl|tisch", "partial: in the middle of the number"},
      {"O'Neil", true, "", "rank|stuhl|tisch", "a quote is searched for as it stands"},
      {"TISCH", false, "TISCH-100", "TISCH|rank|stuhl", "a repeated text moves up, regardless of case"},
  };
  // The steps build on each other, because each one starts with the history the previous one left.
  // Their order must not change without new expectations.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    shown_.clear();
    Enter(s.text, s.partial);
    EXPECT_EQ(Results(), s.results);
    EXPECT_EQ(History(), s.history);
    // the search node is shown, then its first result
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front(), "ROOT;LOC;OCD;KEL;SEARCH;");
    // Looks at the first character of the expected results: an empty string gives one jump,
    // anything else two. "stuhl" finds two nodes and still gives two jumps, since only the first
    // result is shown.
    EXPECT_EQ(shown_.size(), *s.results ? 2u : 1u);
  }
  EXPECT_EQ(form_.SearchText->count(), 3);
  EXPECT_EQ(form_.SearchText->currentText().toStdString(), "TISCH");
  // a new form reads the stored history back
  TFormOCDSearch again;
  again.Init(search_, nullptr);
  ASSERT_EQ(again.SearchText->count(), 3);
  EXPECT_EQ(again.SearchText->itemText(1).toStdString(), "rank");
  EXPECT_TRUE(errors_.empty());
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    form_.resize(420, 220);
    form_.show();
    QApplication::processEvents();
    form_.grab().save(QString::fromUtf8(dir) + "/article-search-de.png");
  }
}

TEST_F(SearchFormTest, RefusesWildcardsAndOverlongTexts) {
  // setEditText cuts a text to the line edit's maximum length. With the limit raised, all 10000
  // characters reach the form's own check.
  form_.SearchText->lineEdit()->setMaxLength(20000);  // as if pasted past the edit line's limit
  for (const std::string& text : {std::string("50%"), std::string(10000, 'T')}) {
    errors_.clear();
    Enter(text, true);
    // A refused text gives exactly one message and leaves neither result nodes nor a history
    // entry.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(Results(), "");
    EXPECT_EQ(History(), "");
  }
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
