/*
 * Checks the window button bar, the shared look of forms and grids, picture scaling, icon lists
 * and rich text conversion on real Qt objects. Tests with FormmanagerTest get three windows and a
 * panel from the fixture, register the windows in a TFormmanager of their own and read positions,
 * tags and lookups back. The look tests build a small widget tree, apply the look and then read
 * palettes, help contexts and icons from it. The icon tests compare rendered pixels and skip
 * themselves when the icon theme can't be set up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QPainter>

#include <QBuffer>
#include <QHeaderView>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "ShellTestHelpers.h"
#include "UnitFormmanager.h"
#include "Rtf.h"
#include "UnitStandardLook.h"
#include "IconTheme.h"
#include "MissingDependency.h"
#include "UnitSalesImages.h"

namespace kelmoria {
namespace {

// The lowest byte is red and the third byte is blue: 0x0000FF becomes QColor(255, 0, 0), and
// 0xAAFFFF would become QColor(0xFF, 0xFF, 0xAA). Green sits in the middle and reads the same
// either way.
TEST(StandardLookTest, WindowsColourValuesAreBlueGreenRed) {
  struct {
    uint32_t Value;
    QColor Expected;
  } cases[] = {
      {TqvoConfig::FarbePflichtfelder, QColor(0, 0, 255)},
      {kGridAlternateRowColor, QColor(0xFF, 0xFF, 0xAA)},
      {0x0000FF, QColor(255, 0, 0)},
      {0x00FF00, QColor(0, 255, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorFromWinColor(c.Value), c.Expected) << std::hex << c.Value;
}

// A window that may refuse to close.
class TProjectWindow : public QWidget {
 public:
  bool Refuse = false;
  int CloseRequests = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Counted before the decision, so refused requests show up in the total as well.
    ++CloseRequests;
    // An ignored close event leaves the window open and also keeps WA_DeleteOnClose from taking
    // effect.
    if (Refuse) e->ignore();
  }
};

class FormmanagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.resize(800, 25);
    for (int i = 0; i < 3; ++i) {
      auto* w = new TProjectWindow;
      // A window that accepts its closing is also deleted, which is what lets the tests watch the
      // closing order through destroyed().
      w->setAttribute(Qt::WA_DeleteOnClose);
      w->setWindowTitle(QStringLiteral("Projekt %1").arg(i + 1));
      windows.push_back(w);
    }
  }
  void TearDown() override {
    // Windows that died during the test have left a null QPointer behind, and deleting null does
    // nothing. The test's own TFormmanager is already gone at this point.
    for (QPointer<TProjectWindow>& w : windows) delete w.data();
  }
  QWidget panel;
  std::vector<QPointer<TProjectWindow>> windows;
};

TEST_F(FormmanagerTest, ButtonsLineUpWithTagsFromNinetyNine) {
  TFormmanager fm(&panel);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fm.Add(windows[i]), i);
  for (int i = 0; i < 3; ++i) {
    QToolButton* b = fm.Button(i);
    ASSERT_TRUE(b);
    // The step is the width of 180 plus a gap of 2, so the three buttons stand at 0, 182 and 364.
    EXPECT_EQ(b->x(), i * 182);
    EXPECT_EQ(b->width(), 180);
    EXPECT_EQ(b->height(), panel.height());
    EXPECT_EQ(Tag(b), 99 + i);
    EXPECT_EQ(b->text(), windows[i]->windowTitle());
    EXPECT_EQ(b->isChecked(), i == 2) << "the newest button is down";
  }
}

TEST_F(FormmanagerTest, RemovingTheSecondMovesTheThirdAndItsClickMaximisesIt) {
  TFormmanager fm(&panel);
  for (auto& w : windows) fm.Add(w);
  int beforeActivate = 0;
  fm.SetOnBeforeActivate([&] { ++beforeActivate; });

  EXPECT_TRUE(fm.Remove(windows[1]));
  ASSERT_EQ(fm.Count(), 2);
  // The third window's button moves from 364 to 182 and its tag drops from 101 to 100, so position
  // and tag both follow the current index.
  EXPECT_EQ(fm.Button(1)->x(), 182);
  EXPECT_EQ(Tag(fm.Button(1)), 100);
  EXPECT_EQ(fm.GetForm(1), windows[2]);
  EXPECT_EQ(fm.IndexOf(windows[1]), -1);

  // The click has to reach windows[2] although its button has changed place and tag since it was
  // added.
  fm.Button(1)->click();
  EXPECT_EQ(beforeActivate, 1);
  EXPECT_TRUE(windows[2]->isMaximized());
  EXPECT_FALSE(windows[0]->isMaximized());
}

TEST_F(FormmanagerTest, LookupsAndMissingObjects) {
  EXPECT_THROW(
      {
        try {
          TFormmanager bad(nullptr);
        } catch (const EFormmanager& e) {
          EXPECT_STREQ(e.what(), "Übergebenes Objekt nicht initialisiert!");
          // Thrown on so that the surrounding EXPECT_THROW sees the exception too; the catch is
          // there for the text.
          throw;
        }
      },
      EFormmanager);
  TFormmanager fm(&panel);
  EXPECT_THROW(fm.Add(nullptr), EFormmanager);
  fm.Add(windows[0]);
  // Lookups answer a null window with -1 and an index out of range with nullptr, whereas Add
  // raises on null. With one window registered, 1 is the first index past the end.
  EXPECT_EQ(fm.IndexOf(nullptr), -1);
  EXPECT_EQ(fm.GetForm(-1), nullptr);
  EXPECT_EQ(fm.GetForm(1), nullptr);
  fm.SetButtonCaption(windows[0], QStringLiteral("neu"), QStringLiteral("Hinweis"));
  EXPECT_EQ(fm.Button(0)->text(), QStringLiteral("neu"));
  EXPECT_EQ(fm.Button(0)->toolTip(), QStringLiteral("Hinweis"));
}

TEST_F(FormmanagerTest, CloseAllClosesLastToFirst) {
  TFormmanager fm(&panel);
  EXPECT_TRUE(fm.CloseAll()) << "nothing registered";
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    fm.Add(windows[i]);
    // The index is captured by value because i changes with each round, the list by reference
    // because the three handlers fill it together.
    QObject::connect(windows[i], &QObject::destroyed, [&order, i] { order.push_back(i); });
  }
  EXPECT_TRUE(fm.CloseAll());
  EXPECT_EQ(fm.Count(), 0);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST_F(FormmanagerTest, CloseAllStopsAtAWindowThatRefuses) {
  TFormmanager fm(&panel);
  for (auto& w : windows) fm.Add(w);
  windows[1]->Refuse = true;
  EXPECT_FALSE(fm.CloseAll());
  // Closing starts at the end: window 2 goes, window 1 refuses and the run stops there. That
  // leaves two entries, with the refusing window still at index 1.
  EXPECT_EQ(windows[1]->CloseRequests, 1) << "asked once, not again and again";
  EXPECT_EQ(fm.Count(), 2);
  EXPECT_EQ(fm.GetForm(1), windows[1]);
}

TEST_F(FormmanagerTest, AWindowFreedWithoutUnregisteringLeavesTheBar) {
  TFormmanager fm(&panel);
  for (auto& w : windows) fm.Add(w);
  // No Remove call comes before this, so the bar has to notice the deletion itself and move the
  // other windows up: windows[1] takes index 0 and tag 99.
  delete windows[0].data();
  EXPECT_EQ(fm.Count(), 2);
  EXPECT_EQ(Tag(fm.Button(0)), 99);
  EXPECT_EQ(fm.GetForm(0), windows[1]);
}

TEST(StandardLookTest, RequiredFieldLabelsAreReachedInFramesInsideFrames) {
  QDialog form;
  auto* outer = new TFrame(&form);
  auto* inner = new TFrame(outer);
  auto* marked = new QLabel(QStringLiteral("Name"), inner);
  // The tag alone marks a label as required; the plain label beside it has the same parents and
  // must keep its colour.
  SetTag(marked, kTagPflichtfeld);
  auto* plain = new QLabel(QStringLiteral("Zusatz"), inner);
  auto* panel = new QFrame(&form);
  auto* tabs = new QTabWidget(panel);

  ApplyStandardLook(&form);
  const QColor blue(0, 0, 255);
  EXPECT_EQ(marked->palette().color(QPalette::WindowText), blue);
  EXPECT_NE(plain->palette().color(QPalette::WindowText), blue);
  EXPECT_EQ(HelpContext(&form), kHelpContextSales);
  EXPECT_EQ(HelpContext(outer), kHelpContextSales);
  EXPECT_EQ(HelpContext(panel), kHelpContextSales);
  EXPECT_EQ(HelpContext(tabs), kHelpContextSales);
  EXPECT_TRUE(panel->autoFillBackground());
}

// A root that is neither a dialog nor a TFrame keeps context 0 and its panel gets
// kHelpContextOther, while under the dialog of the test above the panel gets kHelpContextSales.
TEST(StandardLookTest, InnerHelpContextIsOneOutsideFormsAndFrames) {
  QWidget container;
  auto* panel = new QFrame(&container);
  ApplyStandardLook(&container);
  EXPECT_EQ(HelpContext(&container), 0);
  EXPECT_EQ(HelpContext(panel), kHelpContextOther);
}

TEST(StandardLookTest, GridLooks) {
  QTableView edit, list;
  // The flag chooses between two looks: true keeps the grid editable, false gives read-only rows
  // of triple height that wrap their text and are selected whole.
  SetGridStyle(&edit, true);
  SetGridStyle(&list, false);
  EXPECT_EQ(edit.palette().color(QPalette::AlternateBase), QColor(0xFF, 0xFF, 0xAA));
  EXPECT_TRUE(edit.alternatingRowColors());
  EXPECT_EQ(list.verticalHeader()->defaultSectionSize(), 3 * edit.verticalHeader()->defaultSectionSize());
  EXPECT_NE(edit.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(list.wordWrap());
}

TEST(StandardLookTest, ScaleGraphicFitsIntoTheBoxKeepingProportions) {
  struct {
    QSize Picture, Box, Expected;
  } cases[] = {
      {{400, 200}, {100, 100}, {100, 50}},
      {{200, 400}, {100, 100}, {50, 100}},
      {{300, 100}, {100, 100}, {100, 34}},  // 33.3 rounds up
      {{50, 20}, {100, 100}, {100, 40}},    // enlarges as well
  };
  for (const auto& c : cases) {
    QImage img(c.Picture, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    // The smaller of the two ratios applies to both sides. For 200x400 in 100x100 that is min(0.5,
    // 0.25) = 0.25, giving 50x100; for 50x20 it is min(2, 5) = 2, giving 100x40.
    ScaleGraphic(img, c.Box.width(), c.Box.height());
    EXPECT_EQ(img.size(), c.Expected) << c.Picture.width() << "x" << c.Picture.height();
    // In a picture of one colour scaling must not change the centre pixel.
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() / 2)), QColor(10, 200, 30));
  }
}

TEST(StandardLookTest, BitmapToJpegStreamRewinds) {
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::red);
  QBuffer stream;
  BitmapToJpegStream(&img, &stream);
  // The stream must stand at its start after writing, so that a caller can read it without
  // seeking.
  EXPECT_EQ(stream.pos(), 0);
  QImage back;
  ASSERT_TRUE(back.loadFromData(stream.data(), "JPEG"));
  // JPEG is lossy, so the size can be compared exactly but the pixels can't.
  EXPECT_EQ(back.size(), img.size());
  BitmapToJpegStream(nullptr, &stream);  // nothing happens
}

TEST(StandardLookTest, ProgramFolderEndsWithOneSeparator) {
  const std::string dir = GetProgrammPfad();
  // Stops the test before the index size() - 2 below could run out of range.
  ASSERT_GE(dir.size(), 2u);
  EXPECT_EQ(dir.back(), '/');
  EXPECT_NE(dir[dir.size() - 2], '/');
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

QImage Rendered(const QIcon& icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; without the fill, two renderings of one icon could differ
  // where the icon paints nothing.
  image.fill(Qt::transparent);
  QPainter p(&image);
  icon.paint(&p, QRect(0, 0, size, size));
  return image;
}

// The shared lists hold the theme's pictures at the indexes the windows
// name, and the pictures loaded by resource name have the same meaning.
TEST(SalesImagesTest, ListsAndGlyphsHoldTheThemesPictures) {
  if (!InitIconTheme()) KELMORIA_SKIP_MISSING("the icon theme breeze (breeze-icon-theme) is not installed");
  const auto& lists = SalesImages();
  // 37 entries make index 36, the highest one looked up below, valid.
  ASSERT_GE(lists.ImageList_21x21_enabled.Count(), 37);
  // Equal counts let one image index serve the enabled, disabled and small lists alike.
  EXPECT_EQ(lists.ImageList_21x21_disabled.Count(), lists.ImageList_21x21_enabled.Count());
  EXPECT_EQ(lists.ImageList_16x16.Count(), lists.ImageList_21x21_enabled.Count());
  EXPECT_EQ(lists.ImageListGridTitle.Count(), 3);
  for (const TImageList* l : {&lists.ImageListDBGrid, &lists.ImageListVorgangsstatus, &lists.ImageListRE_LI_Anschrift})
    EXPECT_GT(l->Count(), 0);
  const std::pair<int, const char*> indexes[] = {{0, "window-close"}, {1, "document-new"},  {2, "document-open"},
                                                 {3, "document-save-as"}, {4, "edit-delete"}, {5, "document-print"},
                                                 {14, "folder-documents"}, {15, "document-edit"}, {36, "window-close"}};
  for (const auto& [index, theme] : indexes) {
    SCOPED_TRACE(theme);
    EXPECT_EQ(lists.ImageList_21x21_enabled.Image(index), Rendered(QIcon::fromTheme(QString::fromLatin1(theme)), 21));
    EXPECT_EQ(lists.ImageList_21x21_enabled.Image(index).size(), QSize(21, 21));
    EXPECT_NE(lists.ImageList_21x21_disabled.Image(index), lists.ImageList_21x21_enabled.Image(index));
  }
  const std::pair<const char*, const char*> glyphs[] = {
      {"OKBITMAP", "dialog-ok"},     {"OKBITMAP2", "dialog-ok"}, {"CANCELBITMAP", "dialog-cancel"},
      {"CANCELBITMAP2", "dialog-cancel"}, {"HAKEN", "checkmark"}, {"PREVBITMAP", "go-previous"},
      {"NEXTBITMAP", "go-next"},     {"FILTERBITMAP", "view-filter"}};
  for (const auto& [glyph, theme] : glyphs) {
    SCOPED_TRACE(glyph);
    EXPECT_EQ(SalesGlyphIconName(glyph).toStdString(), theme);
    EXPECT_EQ(Rendered(SalesGlyph(glyph), 21), Rendered(QIcon::fromTheme(QString::fromLatin1(theme)), 21));
  }
  EXPECT_TRUE(SalesGlyph("NOSUCHBITMAP").isNull());
  // The count is the first index past the end and must give a null icon, as an unknown resource
  // name does.
  EXPECT_TRUE(SalesImageIcon(lists.ImageList_21x21_enabled.Count()).isNull());
}

// An action that names an image index gets that picture from the standard look.
TEST(SalesImagesTest, StandardLookGivesActionsTheirListPicture) {
  if (!InitIconTheme()) KELMORIA_SKIP_MISSING("the icon theme breeze (breeze-icon-theme) is not installed");
  QDialog form;
  auto* del = new QAction(QStringLiteral("Löschen"), &form);
  // The index travels as a dynamic property; 4 is the "edit-delete" picture in the table of the
  // test above.
  del->setProperty("ImageIndex", 4);
  auto* plain = new QAction(QStringLiteral("ohne"), &form);
  ApplyStandardLook(&form);
  EXPECT_EQ(Rendered(del->icon(), 21), SalesImages().ImageList_21x21_enabled.Image(4));
  EXPECT_TRUE(plain->icon().isNull());
}

}  // namespace
}  // namespace kelmoria

TEST(StandardLookTest, RichTextToPlainTextGivesTheLinesWithCrLf) {
  EXPECT_EQ(kelmoria::RichTextToPlainText(nullptr), "");
  struct {
    QByteArray In;
    std::string Out;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Sch\\'f6ne\\par Gr\\'fc\\'dfe \\'80\\par}", "Schöne\r\nGrüße €"},
      {"nur Text", "nur Text"},
      {"", ""},
  };
  // In the first case \'f6, \'fc, \'df and \'80 are cp1252 bytes for ö, ü, ß and €. The inner \par
  // becomes CR LF, the closing one adds nothing, and the font table stays out of the text. Input
  // without an RTF header comes back as it is.
  for (const auto& c : cases) {
    QByteArray data = c.In;
    QBuffer stream(&data);
    EXPECT_EQ(kelmoria::RichTextToPlainText(&stream), c.Out) << c.In.constData();
  }
  // Both groups are still open when the data ends, which must raise instead of returning the text
  // read so far.
  QByteArray broken = "{\\rtf1 {\\b offen";
  QBuffer stream(&broken);
  EXPECT_THROW(kelmoria::RichTextToPlainText(&stream), kelmoria::rtf::ERtfError);
}
