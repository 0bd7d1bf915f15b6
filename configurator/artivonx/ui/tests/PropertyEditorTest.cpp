// The property editor on the offscreen platform over a desk of the fixture
// catalogue behind a real catalogue server: choices through the editor's
// combo boxes run the relations and move the price, typed values are
// checked, the tree follows the display options, and the copy profile is
// only replaced when the user says so. KELMORIA_SCREENSHOT_DIR keeps a
// picture of the configured desk in German and English.

#include <gtest/gtest.h>

#include <fstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "ArtivonXProfiles.h"
#include "CatalogueFixture.h"
#include "TestEnvironment.h"
#include "DeskCatalogue.h"
#include "FrmPropertyEditorOCD.h"
#include "Languages.h"
#include "OCDArticle.h"
#include "ServerFixture.h"
#include "QtText.h"
#include "Translation.h"
#include "TreeViewManagerOCD.h"

namespace kelmoria::configurator::artivonx {
namespace {

using testing::TServerTest;

// Opens the editor on an article read through a real connection and works it like a user: select a
// row, choose or type a value, let the events run, then read the tree, the price and the article.
// The objects form a chain in which connection, cache, article and editor each use the one before,
// so they are made in that order and released in reverse. Messages and questions go into errors_
// and questions_, with answer_ as the reply. A test that shows an article of its own has to take
// it out of the editor again before that article is destroyed.
class PropertyEditorTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    {
      // The writer lives in a block of its own, so it is destroyed before the connection to the
      // catalogue is opened.
      testing::TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
      w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
      testing::WriteDeskCatalogue(w);
    }
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
    manufacturer_.NAME = "Büro Kelmoria";
    con_ = Connect(TConType::ctLocal);
    ASSERT_TRUE(con_->Connected());
    // The cache gets the addresses of the connection and of manufacturer_, so both have to outlive
    // it.
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    article_ = std::make_unique<TOCDArticle>(cache_.get(), testing::BueroRecord("DESK-900"), "", "");
    article_->InitCommercial();
    MakeEditor();
  }
  // A new window (its texts are translated when it is made) on the desk.
  void MakeEditor() {
    // The new window is built before the old one is destroyed by the assignment; the article stays
    // the same and keeps its configured values.
    editor_ = std::make_unique<TForm_PropertyEditor>();
    editor_->resize(538, 723);
    editor_->ShowError = [this](const QString& text) { errors_.push_back(text.toStdString()); };
    // answer_ is read when the question comes, so a test can change the reply without making a new
    // editor.
    editor_->AskYesNo = [this](const QString& text) {
      questions_.push_back(text.toStdString());
      return answer_;
    };
    // The profiles are handed over as addresses; they are members of the fixture, so they stay
    // valid when the window is made again.
    editor_->SetProfiles(&copy_, &user_);
    editor_->Init(article_.get(), false, article_->TreeViewManager());
  }
  // Releases in the reverse of the order of creation, so that no object is left using one that is
  // already gone.
  void TearDown() override {
    editor_.reset();
    article_.reset();
    cache_.reset();
    con_.reset();
    TServerTest::TearDown();
  }
  // Searches the whole tree from top to bottom and returns the first row with this caption in
  // column 0, or null.
  QTreeWidgetItem* Row(const char* caption) {
    for (QTreeWidgetItemIterator it(editor_->Tree); *it; ++it)
      if ((*it)->text(0) == QString::fromUtf8(caption)) return *it;
    return nullptr;
  }
  // A row that is not there gives a text of its own, so a failed comparison says what is wrong
  // instead of crashing.
  std::string Value(const char* caption) {
    QTreeWidgetItem* row = Row(caption);
    return row ? row->text(1).toStdString() : "(no row)";
  }
  // Selects the row; the editor opens once the selection change is through.
  QComboBox* Open(const char* caption) {
    // Clearing the current row first forces a change: selecting the row that is already current
    // would send no signal, and no editor would open.
    editor_->Tree->setCurrentItem(nullptr);
    editor_->Tree->setCurrentItem(Row(caption));
    QApplication::processEvents();
    // Gives null both when no editor has opened and when the editor is not a combo box.
    return qobject_cast<QComboBox*>(editor_->Editor());
  }
  std::string Items(QComboBox* combo) {
    std::string out;
    for (int i = 0; i < combo->count(); ++i) out += (i ? "," : "") + combo->itemText(i).toStdString();
    return out;
  }
  // Picks an offered item by its text. A failed ASSERT ends this helper but not the calling test,
  // which goes on to its own checks.
  void Choose(const char* caption, const char* item) {
    QComboBox* combo = Open(caption);
    ASSERT_NE(combo, nullptr) << caption;
    const int i = combo->findText(QString::fromUtf8(item));
    ASSERT_GE(i, 0) << item << " not in " << Items(combo);
    combo->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt sends for a choice made by the user,
    // so it is sent by hand.
    emit combo->activated(i);  // the close-up with a valid choice
    QApplication::processEvents();
  }
  // Types into an editable combo box and ends with the Return key. The key goes to the line edit
  // inside the box, where a user's key press would arrive.
  void Type(const char* caption, const std::string& text) {
    QComboBox* combo = Open(caption);
    ASSERT_NE(combo, nullptr) << caption;
    ASSERT_TRUE(combo->isEditable()) << caption;
    combo->setEditText(QString::fromStdString(text));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &enter);
    QApplication::processEvents();
  }
  // Puts the six properties into one line in a fixed order, read from the article and not from the
  // tree, so each step also proves that nothing else has moved.
  std::string State() {
    std::string out;
    for (const char* p : {"FORM", "BREITE", "KABEL", "HOEHE", "FARBE", "GRAVUR"})
      out += std::string(out.empty() ? "" : " ") + p + "=" +
             article_->ArticleProperties().PropertyByName(p)->CurrentValue().ToText();
    return out;
  }

  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
  std::unique_ptr<TOCDArticle> article_;
  std::unique_ptr<TForm_PropertyEditor> editor_;
  TProfiles copy_, user_;
  std::vector<std::string> errors_, questions_;
  // The default reply is no, so a question that a test does not expect is not agreed to by
  // accident.
  bool answer_ = false;
};

TEST_F(PropertyEditorTest, ConfiguresTheDeskThroughTheEditorsWidgets) {
  // two classes with text names: grouped
  ASSERT_EQ(editor_->Tree->topLevelItemCount(), 2);
  EXPECT_EQ(editor_->Tree->topLevelItem(0)->text(0).toStdString(), "TISCHPLATTE");
  EXPECT_TRUE(editor_->Options().count(TPropertyEditorOption::peVisiblePropertyClass));
  EXPECT_EQ(Items(Open("BREITE")), "120 cm,160 cm,180 cm");
  // Closes the editor opened for the look at the widths, so that the steps start without an edit
  // in progress.
  editor_->CancelEditNode();

  // One action and everything that must hold after it. A step without a row does nothing and
  // checks the starting state; with a row, either an item is chosen or, if choose is null, the
  // text is typed.
  struct Step {
    const char* row;
    const char* choose;      // an item of the combo box, or
    std::string type;        // text typed and ended with Enter
    const char* state;       // the article's values afterwards
    const char* widths;      // the widths offered then
    const char* price;
    const char* error;       // the message shown, if any
    const char* why;
  };
  const char* kAll = "120 cm,160 cm,180 cm";
  const char* kWide = "160 cm,180 cm";
  // The steps build on each other. The price goes from 1.199,90 to 1.424,80 with the corner shape
  // (+224,90) and to 1.484,70 with black (+59,90). Back at the plain shape the first surcharge
  // falls away: 1.484,70 - 224,90 = 1.259,80. The width stays at 1600 and does not return to 1200.
  const Step steps[] = {
      {nullptr, nullptr, "", "FORM=RECHTECK BREITE=1200 KABEL=OHNE HOEHE=720 FARBE=SILBER GRAVUR=", kAll, "1.199,90 EUR (Liste)", "",
       "the defaults and the base price"},
      {"FORM", "Winkelform", "", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=720 FARBE=SILBER GRAVUR=", kWide, "1.424,80 EUR (Liste)", "",
       "the corner shape narrows the widths, sets the duct and adds its surcharge"},
      {"FARBE", "Schwarz", "", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=720 FARBE=SCHWARZ GRAVUR=", kWide, "1.484,70 EUR (Liste)", "",
       "the frame colour's surcharge follows"},
      {"HOEHE", nullptr, "700,5", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=700.5 FARBE=SCHWARZ GRAVUR=", kWide,
       "1.484,70 EUR (Liste)", "", "a height in the range, typed with a comma"},
      {"HOEHE", nullptr, "900", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=700.5 FARBE=SCHWARZ GRAVUR=", kWide, "1.484,70 EUR (Liste)",
       "Der Wert \"900\" ist für HOEHE nicht zulässig.", "outside the range: refused with a message, the height stays"},
      {"HOEHE", nullptr, "hoch", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=700.5 FARBE=SCHWARZ GRAVUR=", kWide,
       "1.484,70 EUR (Liste)", "\"hoch\" ist kein gültiger numerischer Wert.", "no number: the message, nothing changed"},
      {"GRAVUR", nullptr, "100% O'Neil", "FORM=WINKEL BREITE=1600 KABEL=KANAL HOEHE=700.5 FARBE=SCHWARZ GRAVUR=100% O'Neil",
       kWide, "1.484,70 EUR (Liste)", "", "free text is kept literally, quote and percent sign included"},
      {"FORM", "Rechteck", "", "FORM=RECHTECK BREITE=1600 KABEL=KANAL HOEHE=700.5 FARBE=SCHWARZ GRAVUR=100% O'Neil",
       kAll, "1.259,80 EUR (Liste)", "", "back to the plain shape: the surcharge goes, chosen values stay"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    // Emptied for each step, so the first entry below belongs to this step and an empty list means
    // that no message came.
    errors_.clear();
    if (s.row && s.choose) Choose(s.row, s.choose);
    if (s.row && !s.choose) Type(s.row, s.type);
    EXPECT_EQ(State(), s.state);
    EXPECT_EQ(editor_->Price->text().toStdString(), s.price);
    // The label is also compared with the article's own text, so it cannot lag behind the article.
    EXPECT_EQ(editor_->Price->text().toStdString(), article_->ARPrices().GetPriceAsString());
    EXPECT_EQ(errors_.empty() ? "" : errors_.front(), s.error);
    // a refused text leaves the editor open; otherwise the edit has ended
    EXPECT_EQ(editor_->Editor() != nullptr, *s.error != 0);
    editor_->CancelEditNode();
    // The widths on offer are read by opening the editor of that row. This follows the check of
    // the open editor, since it would end the state being checked, and is cancelled again so that
    // nothing is changed.
    EXPECT_EQ(Items(Open("BREITE")), s.widths);
    editor_->CancelEditNode();
  }
  EXPECT_EQ(Value("KABEL"), "mit Kabelkanal");
  EXPECT_EQ(Value("GRAVUR"), "100% O'Neil");
  EXPECT_EQ(editor_->EndArticleNumber->text().toStdString(), article_->Get_EndArticleNumber());
}

TEST_F(PropertyEditorTest, TreeFollowsTheDisplayOptions) {
  // the value display cycles text, code, code and text
  struct Press {
    // What one press must show: the value text of FARBE and the name of the action that is then
    // checked. After three presses the display is back at the text it started with.
    const char* farbe;
    const char* checked;
  } presses[] = {{"SILBER", "Action_ValueCode"}, {"SILBER: Silber", "Action_ValueCodeAndText"}, {"Silber", "Action_ValueText"}};
  EXPECT_EQ(Value("FARBE"), "Silber");
  for (const Press& p : presses) {
    editor_->Action_PropertyValueViewOption->trigger();
    EXPECT_EQ(Value("FARBE"), p.farbe);
    // Comparing each action's state with its name proves that one is checked and the other two are
    // not.
    for (QAction* a : {editor_->Action_ValueText, editor_->Action_ValueCode, editor_->Action_ValueCodeAndText})
      EXPECT_EQ(a->isChecked(), a->objectName() == p.checked) << a->objectName().toStdString();
  }

  // check boxes: on enabled property rows only
  editor_->Action_ShowCheckBoxProperties->trigger();
  EXPECT_TRUE(editor_->ShowCheckBox());
  EXPECT_TRUE(Row("FORM")->data(0, Qt::CheckStateRole).isValid());
  // The class row stands for no property and has no check state at all, which is different from
  // being unchecked.
  EXPECT_FALSE(editor_->Tree->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
  editor_->Action_SelectAllCheckBoxes->trigger();
  std::vector<TOCDArticleProperty*> checked;
  editor_->GetCheckedProperties(checked);
  // The two classes hold six properties together, the same six that State lists.
  EXPECT_EQ(checked.size(), 6u);

  // debug: the article row first, the class's detail rows after its properties
  editor_->DebugMode->setChecked(true);
  QTreeWidget* tree = editor_->Tree;
  // The article row comes in front of the two classes, so the first class moves from index 0 to
  // index 1.
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "TOCDArticle");
  EXPECT_EQ(tree->topLevelItem(0)->text(1).toStdString(), "DESK-900");
  QTreeWidgetItem* platte = tree->topLevelItem(1);
  EXPECT_EQ(platte->text(0).toStdString(), "TISCHPLATTE");
  // Four properties first, then three detail rows of the class, which is why the details are read
  // from index 4 on.
  ASSERT_EQ(platte->childCount(), 4 + 3);
  // A null text means that only the caption is compared, as for the hash.
  const char* details[][2] = {{"Hash", nullptr}, {"Name", "TISCHPLATTE"}, {"TOCD_RelObjectClass", "nil"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(platte->child(4 + i)->text(0).toStdString(), details[i][0]);
    if (details[i][1]) {
      EXPECT_EQ(platte->child(4 + i)->text(1).toStdString(), details[i][1]);
    }
  }
  // a property row's details: its values, then its definition
  QTreeWidgetItem* form = platte->child(0);
  ASSERT_EQ(form->childCount(), 16);
  EXPECT_EQ(form->child(0)->text(0).toStdString(), "TOCDPropertyValues");
  // One row for each value of FORM, the rectangle and the corner shape.
  EXPECT_EQ(form->child(0)->childCount(), 2);
  EXPECT_EQ(form->child(3)->text(1).toStdString(), "FORM");
  // In debug mode the row shows the name, the code and the text together, where the normal tree
  // shows the text alone.
  EXPECT_EQ(form->text(1).toStdString(), "FORM =RECHTECK - Rechteck");

  // without article and manager: an empty tree and no tool bar
  editor_->Init(nullptr, false, nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_TRUE(editor_->ToolBarRow->isHidden());
}

TEST_F(PropertyEditorTest, DebugTreeShowsTheArticlesInternalModel) {
  // The shape is chosen before the debug rows are shown, because the surcharge looked at below
  // depends on it.
  Choose("FORM", "Winkelform");
  editor_->DebugMode->setChecked(true);
  QTreeWidgetItem* article = editor_->Tree->topLevelItem(0);
  ASSERT_EQ(article->text(0).toStdString(), "TOCDArticle");
  // Follows child positions down from the article row. A position that does not exist gives null
  // for the rest of the way, so a wrong path ends in a failed check and not in a crash.
  auto at = [&](std::initializer_list<int> path) {
    QTreeWidgetItem* item = article;
    for (int i : path) item = item && i < item->childCount() ? item->child(i) : nullptr;
    return item;
  };
  struct Row {
    std::initializer_list<int> path;
    const char* col0;
    // An empty text is found in any string, so for such entries column 0 alone decides.
    std::string col1;  // a part of column 1
    const char* why;
  };
  // Taken from the article, so the table holds no second copy of the amount.
  const std::string price = article_->ARPrices().GetPriceAsString();
  // A path is read from the article downwards: {0, 2, 3} is its first child, the third child of
  // that, and there the fourth. New detail rows in front of an entry shift these positions.
  const Row rows[] = {
      {{0}, "TOCD_RelObjectClass", "2 RelObjects", "the article's relations"},
      {{0, 0}, "all codes", "KABEL = 'KANAL' if FORM = 'WINKEL'", "their code, all in one"},
      {{0, 1}, "TOCD_RelObject", "KABEL_WINKEL (3,C)", "one relation object with type and domain"},
      {{0, 2, 2}, "Domain", "C", "its detail rows"},
      {{0, 2, 3}, "Code", "condition: FORM = 'WINKEL'", "its code lines"},
      {{1}, "TOCDArticlePrices", "3 PriceItems", "the price object"},
      {{1, 0}, "EndPrice", price, "the price as the edit line shows it"},
      {{1, 1}, "BasisPrice", "800", "the base amount"},
      {{1, 6}, "TOCDArticlePriceItem", " | S | B | ", "the base price item's fields in one line"},
      {{1, 7, 0}, "fPIVariantcondition", "WINKEL", "the surcharge's condition"},
      {{2}, "TOCDArticleScheme", "", "the code scheme"},
      {{2, 5}, "fTrim", "", "its last detail row"},
      {{3}, "TOCDArticleGraphicODB", "", "the ODB graphic"},
      {{3, 0}, "fODBSerie", "BUERO", "its series"},
      {{3, 2}, "fODB2DXML", "", "its 2D documents"},
      {{4}, "Serie (program)", "BUERO", "the series"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    QTreeWidgetItem* item = at(r.path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0).toStdString(), r.col0);
    EXPECT_NE(item->text(1).toStdString().find(r.col1), std::string::npos) << item->text(1).toStdString();
  }
  // the surcharge that counts is green, the one that does not is not
  EXPECT_EQ(at({1, 7})->foreground(0).color(), QColor(Qt::darkGreen));
  EXPECT_NE(at({1, 8})->foreground(0).color(), QColor(Qt::darkGreen));
}

TEST_F(PropertyEditorTest, OneVisibleClassIsShownAsAFlatList) {
  // A second article on the same cache, local to this test and destroyed at its end.
  TOCDArticle top(cache_.get(), testing::BueroRecord("DESK-910"), "", "");
  top.InitCommercial();
  editor_->Init(&top, false, top.TreeViewManager());
  // The option is switched off by the editor itself when one class is visible, where the desk with
  // two classes has it on.
  EXPECT_FALSE(editor_->Options().count(TPropertyEditorOption::peVisiblePropertyClass));
  std::string rows;
  for (int i = 0; i < editor_->Tree->topLevelItemCount(); ++i)
    rows += (i ? "," : "") + editor_->Tree->topLevelItem(i)->text(0).toStdString();
  // The properties stand at the top level, with no class row above them.
  EXPECT_EQ(rows, "FORM,BREITE,KABEL,HOEHE");
  // top is destroyed when the test ends, but the editor lives until TearDown, so the article is
  // taken out of it first.
  editor_->Init(nullptr, false, nullptr);
}

TEST_F(PropertyEditorTest, CopyProfileIsReplacedOnlyWhenTheUserSaysSo) {
  // With true as the second argument the check boxes are there from the start, without the action
  // that shows them.
  editor_->Init(article_.get(), true, article_->TreeViewManager());
  Row("FARBE")->setCheckState(0, Qt::Checked);
  editor_->Action_CopyCheckedProperties->trigger();
  // The copy profile was still empty and one property was checked, so there was nothing to ask.
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(copy_.CountForManufID(""), 1);
  EXPECT_TRUE(editor_->Action_ApplyCopiedProperties->isEnabled());

  Row("FARBE")->setCheckState(0, Qt::Unchecked);
  // No comes first because it has to leave the one copied item in place, which the second round
  // then needs: yes must bring the count from 1 to 0.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    answer_ = yes;
    questions_.clear();
    editor_->Action_OK->trigger();
    EXPECT_EQ(questions_, std::vector<std::string>{"Keine Eigenschaften zum Kopieren ausgewählt! Fortsetzen?"});
    EXPECT_EQ(copy_.CountForManufID(""), yes ? 0 : 1);
  }
}

TEST_F(PropertyEditorTest, ErrorReportShowsTheArticlesFullLog) {
  std::string shown, title;
  // Queued before the action is triggered, because the report is modal and the call does not
  // return while it is open.
  QTimer::singleShot(0, [&] {
    QWidget* report = QApplication::activeModalWidget();
    ASSERT_NE(report, nullptr);
    title = report->windowTitle().toStdString();
    if (auto* memo = report->findChild<QPlainTextEdit*>()) shown = memo->toPlainText().toStdString();
    // Closing the report lets the triggered action return and the test go on.
    report->close();
  });
  editor_->Action_Errors->trigger();
  EXPECT_EQ(title, "Error Report");
  // the head and the identity of the full log, not only the relation errors
  EXPECT_EQ(shown.rfind("OCD Article report ", 0), 0u) << shown;
  // The line breaks on both sides make the first two match whole lines. The price line is left
  // open at the end because its amount follows.
  for (const char* line : {"\nManufID : KEL\n", "\nArticleBasicID : DESK-900\n", "\nArticlePrice : "})
    EXPECT_NE(shown.find(line), std::string::npos) << line << " in " << shown;
}

TEST_F(PropertyEditorTest, DumpAndPictureAreWrittenByteForByte) {
  // A picture made of all byte values shows any change made in writing, such as the conversion of
  // line ends in text mode or a stop at a zero byte.
  const std::string every = katalia::fixture::EveryByte();
  const std::vector<std::uint8_t> picture(every.begin(), every.end());
  const std::string file = (kelmoria::testing::TempDir() / "desk.dump").string();
  std::string proposed;
  editor_->AskDumpFile = [&](const QString& p) {
    proposed = p.toStdString();
    return QString::fromStdString(file);
  };
  // Delivers the picture in place of a drawn one and checks the size that the editor asks for.
  editor_->OnArticleBitmap3D = [&](int w, int h) {
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    return picture;
  };
  // Saving is off until the debug action has been triggered, so both states are checked around it.
  EXPECT_FALSE(editor_->Action_SaveDump->isEnabled());
  editor_->Action_ShowDebugg->trigger();  // Alt+I
  ASSERT_TRUE(editor_->Action_SaveDump->isEnabled());
  editor_->Action_SaveDump->trigger();
  // The proposal may carry a folder in front, so the name is searched for within it.
  EXPECT_NE(proposed.find("KEL_BUERO_DESK-900.dump"), std::string::npos) << proposed;
  std::ifstream dump(file, std::ios::binary);
  const std::string dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
  EXPECT_NE(dumped.find("DESK-900"), std::string::npos);
  // The picture's name is the whole dump name with an ending added: desk.dump becomes
  // desk.dump.bmp.
  std::ifstream bmp(file + ".bmp", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(bmp)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, every);  // all 256 byte values, none converted
}

TEST_F(PropertyEditorTest, FixedValuesGetNoCheckBoxAndNoEditor) {
  // TISCH-100: its width and height are fixed by the art base
  TOCDArticle desk(cache_.get(), testing::BueroRecord("TISCH-100"), "", "");
  desk.InitCommercial();
  editor_->Init(&desk, true, desk.TreeViewManager());
  // rows below the two classes, in tree order
  std::vector<QTreeWidgetItem*> props;
  for (int i = 0; i < editor_->Tree->topLevelItemCount(); ++i)
    for (int j = 0; j < editor_->Tree->topLevelItem(i)->childCount(); ++j)
      props.push_back(editor_->Tree->topLevelItem(i)->child(j));
  ASSERT_EQ(props.size(), 4u);
  // Check box and editor go together here: a property that can be changed has both, a fixed one
  // neither.
  struct Row {
    int index;
    bool checkBox;
    bool editorOpens;
    const char* why;
  } rows[] = {{0, false, false, "the width cannot be changed: no check box, no editor"},
              {2, true, true, "the colour can"},
              {3, true, true, "the free engraving text can"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    QTreeWidgetItem* item = props[static_cast<std::size_t>(r.index)];
    EXPECT_EQ(item->data(0, Qt::CheckStateRole).isValid(), r.checkBox);
    editor_->Tree->setCurrentItem(item);
    // The editor opens only after the selection change has been handled, so the events must run
    // before the check. This matters most for the row that must stay without one.
    QApplication::processEvents();
    EXPECT_EQ(editor_->Editor() != nullptr, r.editorOpens);
    editor_->CancelEditNode();
  }
  // the free text opens editable with its value and no item; closed
  // unchanged it stays as it was
  auto* manager = dynamic_cast<TOCDPropertyTreeViewManager*>(ManagerOf(props[3]));
  ASSERT_NE(manager, nullptr);
  // Column 1 is the value column. The request is made directly at the manager, without a widget.
  const TEditRequest r = manager->PrepareEdit(1);
  EXPECT_TRUE(r.Editable);
  // -1 stands for no chosen item, as the value is free text; the call of EndEdit below passes it
  // back in the same way.
  EXPECT_EQ(r.Selected, -1);
  EXPECT_EQ(r.MaxLength, 30);
  const std::string before = desk.Get_ArticleCurrentReInit();
  // Hands the unchanged text back, as a user does who opens the editor and leaves it; the
  // comparison of the stored form before and after proves that this is no edit.
  manager->EndEdit({r.Text, -1});
  EXPECT_EQ(desk.Get_ArticleCurrentReInit(), before);
  // desk ends with this test while the editor lives on until TearDown, so it is released here.
  editor_->Init(nullptr, false, nullptr);
}

TEST_F(PropertyEditorTest, ModalDialogPlacesTheGraphicAndReleasesItOnClosing) {
  std::vector<std::string> calls;
  // Notes which of the two pointers is set, so the order of placing and releasing can be read from
  // the list.
  article_->OnArticleGraphicChange = [&](void* article, void* panel) {
    calls.push_back(article ? (panel ? "article and panel" : "article") : (panel ? "panel" : "none"));
  };
  std::string caption;
  // The callback stands in for running the dialog: it clicks OK and returns the result which that
  // click has set.
  const int result = ShowPropertyEditorDialog(*article_, &copy_, &user_, nullptr, [&](TForm_PropertyEditor& e) {
    caption = e.windowTitle().toStdString();
    e.show();
    EXPECT_FALSE(e.ButtonPanel->isHidden());
    e.findChild<QPushButton*>("Button_OK")->click();
    return e.result();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(caption, "Fakturaeigenschaften (OCD)");
  // The first call places the graphic with article and panel; the second, on closing, passes
  // neither, so nothing is left drawing into a panel that is going away.
  EXPECT_EQ(calls, (std::vector<std::string>{"article and panel", "none"}));
  // The callback holds a reference to the local list, but the article lives until TearDown, so it
  // is cleared before the list goes out of scope.
  article_->OnArticleGraphicChange = {};
}

TEST(TypedNumberTest, CommaThenPoint) {
  // A comma is taken as a decimal point, so "3,5" gives 3.5, but "3,5.1" then has two points and
  // is refused. Blanks around the number are allowed. No text, letters and "1e400", which is
  // beyond the range of a double, give no number instead of 0 or infinity.
  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {{"3,5", 3.5}, {"3.5", 3.5}, {" 72 ", 72.0}, {"-1,25", -1.25},
               {"3,5.1", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1e400", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseTypedNumber(c.text), c.number) << c.text;
}

TEST_F(PropertyEditorTest, CaptionsAndMessagesInGermanAndEnglish) {
  struct Case {
    const char* caption;
    const char* header;
    const char* error;
  } cases[] = {{"Fakturaeigenschaften (OCD)", "Eigenschaft", "\"x\" ist kein gültiger numerischer Wert."},
               {"Invoice properties (OCD)", "Property", "\"x\" is not a valid number."}};
  const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR");
  ForEachLanguage({"de", "en"}, [&](int i) {
    // A new window for each language, since its texts are fixed when it is made. The article is
    // the same in both rounds, so English starts from what German has chosen.
    MakeEditor();
    editor_->setWindowTitle(T("Fakturaeigenschaften (OCD)"));
    EXPECT_EQ(editor_->windowTitle().toStdString(), cases[i].caption);
    EXPECT_EQ(editor_->Tree->headerItem()->text(0).toStdString(), cases[i].header);
    editor_->show();
    // a configured desk, and a height that does not read
    errors_.clear();
    // The shape differs from round to round, so the second picture shows the desk with the corner
    // shape.
    Choose("FORM", i ? "Winkelform" : "Rechteck");
    Choose("FARBE", "Schwarz");
    // The text is refused and the editor stays open, so it is cancelled below before the picture
    // is taken.
    Type("HOEHE", "x");
    EXPECT_EQ(errors_, std::vector<std::string>{cases[i].error});
    editor_->CancelEditNode();
    // Takes the selection away and lets the events run, so that no open editor or marked row is in
    // the picture.
    editor_->Tree->setCurrentItem(nullptr);
    QApplication::processEvents();
    // Without the variable nothing is written. The language in the file name keeps the second
    // picture from replacing the first.
    if (dir)
      editor_->grab().save(QString::fromUtf8(dir) + "/property-editor-" + QString::fromStdString(CurrentLanguage()) +
                           ".png");
  });
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
