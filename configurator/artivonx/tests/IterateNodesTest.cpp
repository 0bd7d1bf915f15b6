// The batch article test over the fixture catalogue: the reports it
// writes, the extent of the walk, ending it, and the host's pictures,
// which reach their files byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QBuffer>
#include <QImage>

#include "ArticleCatalogue.h"
#include "ArtivonXIterate.h"
#include "ArtivonXRootNode.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

namespace fs = std::filesystem;
using testing::TServerTest;

// A missing file gives no lines, just like an empty one; tests that care about the difference ask
// fs::exists.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Compares whole lines, so a longer line that contains the text does not count.
int CountOf(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// The window as a script: runs at once or pauses and ends after a few pumps.
class TScriptWindow : public IIterateNodesWindow {
 public:
  // The fields are the script: a test sets them before the walk gets the window, and the overrides
  // below hand them out.
  TItMode mode = TItMode::itRun;
  bool following = false, pictures = false, csv = false;
  int pumps = 0;
  fs::path folder;
  TItMode Mode() const override { return mode; }
  // A paused script would otherwise never leave itStop: pumps 1 and 2 change nothing, the third
  // switches to itEnd. In itRun the pumps are only counted.
  void Pump() override {
    if (++pumps >= 3 && mode == TItMode::itStop) mode = TItMode::itEnd;
  }
  void Started() override {}
  bool FollowingSiblings() const override { return following; }
  void ShowStatus(const std::string&, const std::string&) override {}
  std::string LogFileName() const override { return (folder / "KEL_Testreport.log").string(); }
  std::string ErrorFileName() const override { return (folder / "KEL_Errorreport.log").string(); }
  bool MakePictures() const override { return pictures; }
  int PictureWidth() const override { return 40; }
  int PictureHeight() const override { return 30; }
  // Without prefix, suffix and counter the name comes from the id alone: "TISCH-100" is written to
  // bilder/TISCH-100.jpg, where the tests look for it.
  std::string GetArticleBitmapFileName(const std::string& id, int counter) override {
    return ArticleBitmapFileName((folder / "bilder").string(), "", "", false, id, counter);
  }
  bool MakeCsv() const override { return csv; }
  std::string CsvFileName() const override { return (folder / "qvoexport.csv").string(); }
};

// Gives each test its own tree over the fixture catalogue and a report folder. Run starts a walk
// with a scripted window and keeps what the walk passed to the window factory and the message
// callback.
class IterateNodesTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    // The base class has to set up data_ first. The writer is a temporary, gone at the end of this
    // statement and so before the tree below can open the database.
    testing::TCatalogueWriter((data_ / "ocd" / "kel.fdb").string()).Exec("update SERIES set SVERSION = SERIES_COUNTER");
    TCon_Properties p = Props();
    p.Network_Enabled = p.Internet_Enabled = false;
    root_ = std::make_unique<TRootNode>(p);
    folder_ = data_.parent_path() / "reports";
    fs::create_directories(folder_);
  }
  // A path that resolves only in part is reported as a failure, but the last node reached is still
  // returned and the test goes on.
  TCustomNode* Node(const std::string& path) {
    std::vector<std::string> rest;
    TCustomNode* n = root_->FindNodeByNamePath(path, rest);
    EXPECT_TRUE(rest.empty()) << path;
    return n;
  }
  // Runs the walk with the script; the window's answers are kept.
  bool Run(TCustomNode* start, const std::function<void(TScriptWindow&)>& setup = {}) {
    // Counts the windows of this run alone. messages_ is not reset here, so a test that runs
    // several walks clears it itself.
    made_ = 0;
    return IterateNode(
        *root_, start,
        [&](const std::string& manuf, const std::string& caption, bool) {
          ++made_;
          manuf_ = manuf;
          caption_ = caption;
          auto w = std::make_unique<TScriptWindow>();
          w->folder = folder_;
          // Runs before the walk sees the window, so a mode set by the test holds from the first
          // question on.
          if (setup) setup(*w);
          return w;
        },
        [&](const std::string& text) { messages_.push_back(text); });
  }
  // The total is the last line of the log. Without a log the result is empty, so a comparison
  // fails instead of back() being called on an empty vector.
  std::string TotalLine() {
    const auto lines = Lines(folder_ / "KEL_Testreport.log");
    return lines.empty() ? std::string() : lines.back();
  }

  std::unique_ptr<TRootNode> root_;
  fs::path folder_;
  int made_ = 0;
  std::string manuf_, caption_;
  std::vector<std::string> messages_;
};

// The errors found in the summary are counted once and then compared with the totals and the
// blocks of both logs, so the reports must agree with each other and not just with fixed numbers.
TEST_F(IterateNodesTest, WalksAManufacturerAndWritesItsReports) {
  int pictureAsks = 0;
  root_->OnArticleBitmap3D = [&](int w, int h) {
    ++pictureAsks;
    // a picture whose file holds bytes of every value, as a BMP file
    QImage image(w, h, QImage::Format_RGB32);
    // Each channel follows the position, so a shifted or recoded picture shows. Red wraps: x = 39,
    // y = 29 gives 302 & 0xFF = 46. Green stays within 128 to 157 and blue within 216 to 255.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, 0x80 + y, 0xFF - x));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  ASSERT_TRUE(Run(Node("ROOT;LOC;OCD;KEL;"), [](TScriptWindow& w) { w.pictures = w.csv = true; }));
  EXPECT_EQ(manuf_, "KEL");
  // One request per article, including the cabinet that fails to load.
  EXPECT_EQ(pictureAsks, 3);

  const auto full = Lines(folder_ / "KEL_Testreport.log");
  const auto summary = Lines(folder_ / "KEL_Testreport.log_min");
  const auto errors = Lines(folder_ / "KEL_Errorreport.log");
  // A line of 80 plus signs stands for one article block: three in the full log, and in the error
  // log as many as there are failed articles.
  EXPECT_EQ(CountOf(full, std::string(80, '+')), 3);
  ASSERT_EQ(summary.size(), 3u);
  int failed = 0;
  for (const auto& l : summary) {
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    const bool ok = l.rfind("\"i.O.\";", 0) == 0;
    failed += ok ? 0 : 1;
    EXPECT_TRUE(ok || l.rfind("\"Fehler\";", 0) == 0) << l;
  }
  const std::string total = "ArticleCount total : 3 ArticleCount errors : " + std::to_string(failed);
  EXPECT_EQ(full.back(), total);
  // back() on an empty vector is undefined, hence ASSERT, which ends the test here, and not
  // EXPECT.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), total);
  EXPECT_EQ(CountOf(errors, std::string(80, '+')), failed);
  EXPECT_NE(summary.front().find("Schreibtisch"), std::string::npos) << summary.front();

  // each picture is a JPEG of the asked size with the host's colours
  for (const char* id : {"TISCH-100", "STUHL-200", "SCHRANK-400"}) {
    SCOPED_TRACE(id);
    QImage jpeg(QString::fromStdString((folder_ / "bilder" / (std::string(id) + ".jpg")).string()));
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.size(), QSize(40, 30));
    // At x = 20, y = 10 the host painted green 138 and blue 235; the tolerance of 12 allows for
    // the loss of JPEG compression.
    const QColor c = jpeg.pixelColor(20, 10);
    EXPECT_NEAR(c.green(), 0x80 + 10, 12);
    EXPECT_NEAR(c.blue(), 0xFF - 20, 12);
  }
  // the fixture's cabinet has price data the server cannot read: it is a
  // failed article with its message, and the walk goes on past it
  EXPECT_GE(failed, 1);
  EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                         [](const std::string& l) { return l.find("SCHRANK-400") != std::string::npos; }),
            errors.end());
  // every block of an article that loads is its full log, not only its
  // relation errors; the cabinet does not load and its block is the message
  const auto starts = [](const std::vector<std::string>& lines, const std::string& head) {
    // Counts lines by their beginning, because the rest of a heading line may vary.
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  };
  EXPECT_EQ(starts(full, "OCD Article report "), 2);
  EXPECT_EQ(starts(full, "ManufID : KEL"), 2);
  EXPECT_EQ(starts(full, "ArticleBasicID : TISCH-100"), 1);
  EXPECT_EQ(starts(full, "ArticleBasicID : STUHL-200"), 1);
  const auto csv = Lines(folder_ / "qvoexport.csv");
  // One line fewer than articles tested, and the very first one already names a picture, so the
  // file has no heading line.
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_NE(csv.front().find("TISCH-100.jpg"), std::string::npos) << csv.front();
}

// The first three counts fit together: 1 article under TISCHE and 2 under STUEHLE make the 3 found
// when the following folders are included.
TEST_F(IterateNodesTest, TheExtentDecidesWhichArticlesAreTested) {
  struct Case {
    const char* start;
    bool following;
    int articles;
    const char* why;
  } cases[] = {
      {"ROOT;LOC;OCD;KEL;TISCHE;", false, 1, "the folder's subtree only"},
      {"ROOT;LOC;OCD;KEL;TISCHE;", true, 3, "and the following folders with theirs"},
      {"ROOT;LOC;OCD;KEL;STUEHLE;", false, 2, "a later folder"},
      {"ROOT;LOC;OCD;KEL;TISCHE;TISCH-100;", false, 0, "the start node itself is never tested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A report left by the case before could otherwise pass for this one's. The tree itself is
    // kept across the cases.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The walk succeeds even when it finds nothing to test, as in the last case.
    ASSERT_TRUE(Run(Node(c.start), [&](TScriptWindow& w) { w.following = c.following; }));
    // The blank after the number is part of the comparison: without it an expected 1 would also
    // match a total of 10.
    EXPECT_EQ(TotalLine().rfind("ArticleCount total : " + std::to_string(c.articles) + " ", 0), 0u) << TotalLine();
  }
}

// Two ways to get no report: a window that starts paused and is ended by its third pump, which
// gives no message, and a start node the walk refuses.
TEST_F(IterateNodesTest, EndWhilePausedAndRefusedStartsWriteNothing) {
  EXPECT_FALSE(Run(Node("ROOT;LOC;OCD;KEL;"), [](TScriptWindow& w) { w.mode = TItMode::itStop; }));
  EXPECT_FALSE(fs::exists(folder_ / "KEL_Testreport.log"));
  EXPECT_TRUE(messages_.empty());

  for (const char* above : {"ROOT;LOC;OCD;", "ROOT;LOC;"}) {
    SCOPED_TRACE(above);
    // Needed in each pass, since the comparison below expects exactly one message.
    messages_.clear();
    EXPECT_FALSE(Run(Node(above)));
    // The refusal comes before the window is asked for, so the user sees only the message.
    EXPECT_EQ(made_, 0);
    EXPECT_EQ(messages_, std::vector<std::string>{
                             "Bitte eine Herstellernode oder eine beliebige Node unterhalb eines Herstellers wählen!"});
  }
  EXPECT_FALSE(Run(nullptr));
}

// Needs no server, hence no fixture. The counter, always 7 here, enters the name between id and
// suffix and only when asked for: "p_", "TISCH-100" and "_s" give p_TISCH-1007_s.jpg. Slash,
// backslash and colon become underscores, and an id of ".." becomes "__".
TEST(ArticleBitmapFileName, StaysInItsFolderWhateverTheNames) {
  const fs::path folder = fs::temp_directory_path() / "kelmoria-bitmap-names";
  // Starts without the folder, so the check after the loop proves that the function creates it.
  fs::remove_all(folder);
  struct Case {
    std::string prefix, id, suffix;
    bool counter;
    std::string name;
  } cases[] = {
      {"", "TISCH-100", "", false, "TISCH-100.jpg"},
      {"p_", "TISCH-100", "_s", true, "p_TISCH-1007_s.jpg"},
      {"", "A/B\\C:D", "", false, "A_B_C_D.jpg"},
      {"../", "X", "", false, ".._X.jpg"},
      {"", "..", "", false, "__.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string file = ArticleBitmapFileName(folder.string(), c.prefix, c.suffix, c.counter, c.id, 7);
    // An equal parent shows that no part of the name added or climbed a directory level, not even
    // the prefix "../".
    EXPECT_EQ(fs::path(file).parent_path(), folder);
    EXPECT_EQ(fs::path(file).filename().string(), c.name);
  }
  EXPECT_TRUE(fs::is_directory(folder));
  // a folder that cannot be made gives no name
  EXPECT_EQ(ArticleBitmapFileName("/proc/kelmoria-nicht", "", "", false, "X", 1), "");
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
