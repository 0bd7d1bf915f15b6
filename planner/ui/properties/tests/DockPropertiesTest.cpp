// The docked inspector on real planner objects, edited through its
// delegate on the offscreen platform: every edit changes the object and
// records one undo step; refused entries keep the field and the object.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QTest>

#include "DlgDockProperties.h"
#include "MyJvColorButton.h"
#include "GLBase.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "GLWallElement.h"
#include "GLWall.h"
#include "MyGLGraphic.h"
#include "PropertyPages.h"
#include "Undo.h"
#include "WallElementFixture.h"

namespace kelmoria {
namespace {

using namespace gl;
using gl::TAffineVector;

// Editors open through queued calls, and handling one event can post another. Several passes let
// such a chain finish before a test looks at the result.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Delivers only the press, synchronously and straight to the widget, so the result doesn't depend
// on which widget has the focus.
void Key(QWidget* W, int K) {
  QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
  QApplication::sendEvent(W, &press);
}

// Entries as the user types them, in millimetres or inches.
TEST(PropertyEntries, LengthsLayersAndNumbersAreCheckedAndConverted) {
  // Lengths are stored in metres and rounded to five decimals: 2500 mm gives 2.5, and 0,123456 mm
  // gives 0.00012. In inch mode 39.37 gives 1.0. Decimals keep four places, so 12.345678 becomes
  // 12.3457. Comma and point both work as the decimal separator. A spin value outside its range is
  // clamped (0 to 1, 150 to 99), but a fraction such as 2.5 is refused rather than rounded.
  struct Case {
    bool inch;
    TPropertyKind kind;
    const char* entry;
    bool ok;
    double value;
  } cases[] = {
      {false, TPropertyKind::Length, "2500", true, 2.5},
      {false, TPropertyKind::Length, "0,123456", true, 0.00012},
      {true, TPropertyKind::Length, "39.37", true, 1.0},
      {false, TPropertyKind::Length, "2.5m", false, 0},
      {false, TPropertyKind::Decimal, "12.345678", true, 12.3457},
      {false, TPropertyKind::Decimal, "x", false, 0},
      {false, TPropertyKind::Spin, "0", true, 1},
      {false, TPropertyKind::Spin, "150", true, 99},
      {false, TPropertyKind::Spin, "2.5", false, 0},
      {false, TPropertyKind::Spin, "zwei", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // The unit is a global setting that ParseEntry reads, so it has to be set before each call.
    ObjectDefaults.Inch = c.inch;
    TPropertyRow row;
    row.Kind = c.kind;
    if (c.kind == TPropertyKind::Spin) row.Min = 1, row.Max = 99;
    QVariant v;
    QString error;
    EXPECT_EQ(ParseEntry(row, c.entry, v, error), c.ok);
    if (c.ok) {
      EXPECT_NEAR(v.toDouble(), c.value, 1e-9);
    } else {
      // A refusal has to come with a message, since that is what the inspector shows the user.
      EXPECT_FALSE(error.isEmpty());
    }
  }
  // The way back from metres to text: 1.0 gives 39.37 written with the locale's decimal separator.
  // The unit is then put back to millimetres, because this global outlives the test.
  ObjectDefaults.Inch = true;
  EXPECT_EQ(LengthText(1.0), QLocale().toString(39.37));
  ObjectDefaults.Inch = false;
  EXPECT_EQ(LengthText(2.5), "2500");
}

TEST(PropertyEntries, CustomColoursEndWithThePlannersDefaults) {
  // The text fills slots by letter, A to index 0 and so on. Slots without an entry, such as index
  // 3, are white, and the last three of the sixteen hold the planner's defaults whatever the text
  // says. ColorZ has no slot among the sixteen.
  const std::vector<TColor> c = CustomColours("ColorA=FFFFFF\nColorB=0000FF\nColorC=00FF00\nColorZ=123456");
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c[0], 0xFFFFFFu);
  EXPECT_EQ(c[1], 0x0000FFu);
  EXPECT_EQ(c[2], 0x00FF00u);
  EXPECT_EQ(c[3], 0xFFFFFFu) << "none stored";
  EXPECT_EQ(c[13], 0xFF00FFu);
  EXPECT_EQ(c[14], 0x00FF00u);
  EXPECT_EQ(c[15], PlannerDefaults.Color2D);
  EXPECT_EQ(CustomColours(CustomColoursText(c)), c) << "written back as read";
}

// A scene with a floor holding a 4 m wall, a light and a graphic, each
// with its page attached to an inspector in turn.
struct InspectorFixture : ::testing::Test {
  TUndo undo;  // outlives the scene, which clears it
  TGLSceneManager sm{false, nullptr, nullptr};
  TDockProperties form;
  TGLFloor* floor = nullptr;
  TGLWall* wall = nullptr;
  TGLLight* light = nullptr;
  TMyGLGraphic* graphic = nullptr;
  std::unique_ptr<TGLTreeViewManager> page;
  std::vector<QString> refused;
  int redraws = 0;

  void SetUp() override {
    // Which groups are expanded is remembered outside the form, so without this reset a group
    // collapsed in one test would stay collapsed in the next.
    ResetGroupStates();
    sm.Undo = &undo;
    // The floor hangs under the room manager and the wall under the floor. A wall's page finds the
    // floor to snapshot by walking up these parents.
    floor = sm.RoomManager->AddNewChild<TGLFloor>();
    floor->SetSceneManager(&sm);
    wall = floor->AddWall({0, 0, 0}, {4, 0, 0});
    light = sm.LightManager->AddLight();
    graphic = sm.Sceneqvo->AddNewChild<TMyGLGraphic>(&sm);
    // Collects refusal messages so tests can compare their number and wording.
    form.OnRefused = [this](const QString& t) { refused.push_back(t); };
    form.resize(300, 600);
    // The form has to be visible, because Open recognises an editor by its being visible over the
    // cell.
    form.show();
  }
  void Attach(TGLBaseSceneObject& Object) {
    // As the window does: the old page leaves the form before it goes.
    form.SetManager(nullptr);
    page = CreatePropertyPage(Object, &sm);
    ASSERT_TRUE(page);
    // The page needs a history of its own here. Without one, an undoable edit isn't written at
    // all.
    page->Undo = &undo;
    page->Redraw = [this] { ++redraws; };
    form.SetManager(page.get());
  }
  // Selects the row; its editor opens through the queued call.
  QWidget* Open(const std::vector<const char*>& Path) {
    // Returns the editor widget, or nullptr when the row opens none. On a switch row the selection
    // itself toggles the value, so callers there ignore the result.
    const QModelIndex i = form.ValueIndex(Path);
    EXPECT_TRUE(i.isValid()) << Path.back();
    form.Tree()->setCurrentIndex(i);
    Settle();
    // The open editor is the viewport's child over the cell.
    for (QWidget* w : form.Tree()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisible() && w->geometry().intersects(form.Tree()->visualRect(i))) return w;
    return nullptr;
  }
  QLineEdit* OpenLine(const std::vector<const char*>& Path) {
    auto* e = qobject_cast<QLineEdit*>(Open(Path));
    EXPECT_NE(e, nullptr);
    return e;
  }
  // Types the entry into the row's editor and presses Enter; the editor.
  QLineEdit* Type(const std::vector<const char*>& Path, const QString& Entry) {
    // After an accepted entry the editor closes, so the returned pointer is then good only for a
    // null check. After a refusal the editor is still open and its text may be read.
    QLineEdit* e = OpenLine(Path);
    if (!e) return nullptr;
    e->setText(Entry);
    Key(e, Qt::Key_Return);
    Settle();
    return e;
  }
  QString Shown(const std::vector<const char*>& Path) { return form.ValueIndex(Path).data().toString(); }
  std::string LastUndoName() const { return undo.Transactions.empty() ? "" : undo.Transactions.back()->Name; }
  // Drops the button's palette with a click and clicks the colour's square.
  static void Pick(TMyJvColorButton* Button, TColor Colour) {
    QTest::mouseClick(Button, Qt::LeftButton);
    // A failed ASSERT returns from this helper only, not from the calling test, which is also why
    // the helper returns void.
    ASSERT_TRUE(Button->Form()->isVisible());
    for (TColorSquare* q : Button->Form()->Squares)
      if (q->Colour() == Colour) {
        // A picked colour may close the row's editor and with it the button, so the loop returns
        // right after settling and doesn't touch the button's squares again.
        QTest::mouseClick(q, Qt::LeftButton, {}, q->rect().center());
        Settle();
        return;
      }
    ADD_FAILURE() << "no square of " << Colour;
  }
};

// Showing a colour row (a selection, the row's editor opening) is no
// choice of the user: no step, the editor stays. Only a picked colour
// changes the object, as one step that undo takes back.
TEST_F(InspectorFixture, ColourRowsRecordAStepOnlyForAPickedColour) {
  // These writes go straight to the fields before a page is attached. They record no undo step and
  // give each button a known colour to start from.
  wall->PatternColor = ColorToVector(0xFFFFFF);
  light->Diffuse = ColorToVector(0x808080);
  // The second round brings the wall's page back after the light's, so a colour left over from the
  // other object's editor would show up as a step or as a wrong button colour.
  for (int round = 0; round < 2; ++round) {
    Attach(*wall);
    Settle();  // the user clicks once the inspector shows the object
    auto* colour = qobject_cast<TMyJvColorButton*>(Open({"2D Eigenschaften", "Füllfarbe"}));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Color(), 0xFFFFFFu);
    Attach(*light);
    Settle();
    auto* lamp = qobject_cast<TMyJvColorButton*>(Open({"Farbe"}));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->Color(), 0x808080u);
    EXPECT_TRUE(form.Editing()) << "the editor stays open";
  }
  EXPECT_TRUE(undo.Transactions.empty());

  Attach(*wall);
  Settle();
  auto* colour = qobject_cast<TMyJvColorButton*>(Open({"2D Eigenschaften", "Füllfarbe"}));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->OtherCaption(), "&Andere...");
  // Pictures are saved only when the environment variable is set. The palette is closed again as
  // cancelled, so that the click in Pick below opens it instead of meeting one already open.
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
    QTest::mouseClick(colour, Qt::LeftButton);
    form.grab().save(QString(dir) + "/inspector-colour-row.png");
    colour->Form()->grab().save(QString(dir) + "/inspector-colour-palette.png");
    colour->Form()->CloseUp(TMyJvColorForm::Cancel);
  }
  Pick(colour, 0xFFFFFF);
  EXPECT_TRUE(undo.Transactions.empty()) << "the colour it had is no change";
  // The row is opened again because the earlier button may be gone after the pick.
  colour = qobject_cast<TMyJvColorButton*>(Open({"2D Eigenschaften", "Füllfarbe"}));
  ASSERT_NE(colour, nullptr);
  Pick(colour, 0x0000FF);
  EXPECT_EQ(VectorToColor(wall->PatternColor), 0x0000FFu);
  ASSERT_EQ(undo.Transactions.size(), 1u);
  EXPECT_EQ(LastUndoName(), "Füllfarbe");
  EXPECT_EQ(Shown({"2D Eigenschaften", "Füllfarbe"}), ColorText(0x0000FF));
  // The page points at the wall, and the undo replaces the floor's walls, so the page leaves the
  // form before the step is taken back.
  form.SetManager(nullptr);
  undo.Undo();
  // The step puts the whole floor back: its walls are new objects, the old
  // pointer is gone with them.
  ASSERT_EQ(floor->Walls().size(), 1u);
  wall = floor->Walls().front();
  EXPECT_EQ(VectorToColor(wall->PatternColor), 0xFFFFFFu);
}

TEST_F(InspectorFixture, TypedLengthsAndNumbersChangeTheObjectInOneUndoStep) {
  // The cases run in order on the same objects. Typed lengths are millimetres and the fields are
  // metres, so 300 becomes 0.3. Values outside a row's range are clamped and still count as an
  // edit: layer 0 becomes 1 and 150 becomes 99, outline width 25 becomes 10 and 0 becomes 1. The
  // undo name can differ from the row's caption, as with "Verschiebung" for a position. A null
  // `shown` skips the comparison of the displayed text.
  struct Case {
    const char* object;
    std::vector<const char*> path;
    const char* entry;
    std::function<float(InspectorFixture&)> read;
    float want;
    const char* undoName;
    const char* shown;
  } cases[] = {
      {"wall", {"Wandstärke"}, "300", [](auto& f) { return f.wall->thickness; }, 0.3f, "Wandstärke", "300"},
      {"wall", {"Höhe-Anfang"}, "2500", [](auto& f) { return f.wall->heightp1; }, 2.5f, "Höhe-Anfang", "2500"},
      {"light", {"Position", "Y"}, "2750", [](auto& f) { return f.light->Position()[1]; }, 2.75f, "Verschiebung", "2750"},
      {"light", {"Ebene"}, "0", [](auto& f) { return float(f.light->Layer); }, 1, "Ebene", "1"},
      {"light", {"Ebene"}, "150", [](auto& f) { return float(f.light->Layer); }, 99, "Ebene", "99"},
      {"graphic", {"Position", "X"}, "1250", [](auto& f) { return f.graphic->Position()[0]; }, 1.25f, "Verschiebung", "1250"},
      {"graphic", {"Rotation", "Y"}, "45", [](auto& f) { return GetObjectRotationY(*f.graphic); }, 45, "Rotation", "45"},
      {"graphic", {"Skalierung", "Z"}, "2,5", [](auto& f) { return f.graphic->Scale()[2]; }, 2.5f, "Skalierung", nullptr},
      {"graphic", {"2D-Eigenschaften", "Konturstärke"}, "25", [](auto& f) { return float(f.graphic->LineWidth2D); }, 10,
       "2D Konturstärke", "10"},
      {"graphic", {"2D-Eigenschaften", "Konturstärke"}, "0", [](auto& f) { return float(f.graphic->LineWidth2D); }, 1,
       "2D Konturstärke", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.path.back() + " " + c.entry);
    // The branches have different pointer types, so the first two are cast to the common base for
    // the conditional to compile.
    TGLBaseSceneObject* o = std::string(c.object) == "wall" ? static_cast<TGLBaseSceneObject*>(wall)
                            : std::string(c.object) == "light" ? static_cast<TGLBaseSceneObject*>(light)
                                                               : graphic;
    Attach(*o);
    // The history grows across the cases, so each one compares against the count taken just before
    // its own edit.
    const std::size_t steps = undo.Transactions.size();
    const std::vector<const char*>& path = c.path;
    QLineEdit* e = Type(path, c.entry);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(c.read(*this), c.want, 1e-4);
    EXPECT_EQ(undo.Transactions.size(), steps + 1);
    EXPECT_EQ(LastUndoName(), c.undoName);
    if (c.shown) {
      EXPECT_EQ(form.ValueIndex(path).data().toString(), c.shown);
    }
    EXPECT_FALSE(form.Editing());
    EXPECT_GT(redraws, 0);
  }
}

TEST_F(InspectorFixture, RefusedEntriesKeepTheFieldAndTheObject) {
  // The limits in the message are in the unit shown to the user, here millimetres. The whole entry
  // has to be a number, so "12x" isn't read as 12, and an empty field is refused rather than taken
  // as zero. Unlike the spin rows, a length outside its range isn't clamped.
  struct Case {
    std::vector<const char*> path;
    const char* entry;
    const char* message;
  } cases[] = {
      {{"Wandstärke"}, "abc", "Bitte eine Zahl eingeben."},
      {{"Wandstärke"}, "12x", "Bitte eine Zahl eingeben."},
      {{"Wandstärke"}, "0", "Der Wert muss zwischen 10 und 10000 liegen."},
      {{"Wandstärke"}, "-50", "Der Wert muss zwischen 10 und 10000 liegen."},
      {{"Höhe-Ende"}, "", "Bitte eine Zahl eingeben."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.back()) + " '" + c.entry + "'");
    Attach(*wall);
    refused.clear();
    // Both fields are remembered whichever row is edited, so a write to the wrong one would be
    // noticed too.
    const float thickness = wall->thickness, height = wall->heightp2;
    const std::size_t steps = undo.Transactions.size();
    const std::vector<const char*>& path = c.path;
    QLineEdit* e = Type(path, c.entry);
    ASSERT_NE(e, nullptr);
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], c.message);
    EXPECT_TRUE(form.MessageLine()->isVisibleTo(&form));
    // The editor stays open with what was typed.
    EXPECT_TRUE(form.Editing());
    EXPECT_EQ(e->text(), c.entry);
    EXPECT_EQ(wall->thickness, thickness);
    EXPECT_EQ(wall->heightp2, height);
    EXPECT_EQ(undo.Transactions.size(), steps);
    // A refused entry leaves the editor open, so it is cancelled before the next case attaches a
    // new page.
    Key(e, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(form.Editing());
  }
}

TEST_F(InspectorFixture, DownDropsTheTypedValueAndEscapeCancels) {
  Attach(*wall);
  const float thickness = wall->thickness;
  QLineEdit* e = OpenLine({"Wandstärke"});
  ASSERT_NE(e, nullptr);
  e->setText("999");
  // Moving to the next row with the arrow key gives up the entry. Enter would have written it,
  // since 999 mm lies within the allowed range.
  Key(e, Qt::Key_Down);
  Settle();
  EXPECT_EQ(wall->thickness, thickness);
  EXPECT_TRUE(undo.Transactions.empty());
}

TEST_F(InspectorFixture, HidingTheInspectorTakesTheEditInProgress) {
  Attach(*wall);
  QLineEdit* e = OpenLine({"Höhe-Ende"});
  ASSERT_NE(e, nullptr);
  e->setText("3100");
  // Hiding the form commits the open editor as Enter would: 3100 mm is stored as 3.1 m, in one
  // step.
  form.hide();
  Settle();
  EXPECT_NEAR(wall->heightp2, 3.1f, 1e-5);
  EXPECT_EQ(undo.Transactions.size(), 1u);
}

TEST_F(InspectorFixture, SwitchesToggleWithOneClickAndUndoRestores) {
  Attach(*wall);
  ASSERT_FALSE(wall->transparent);
  // Selecting the switch row is the whole edit, so no editor is fetched and no key is sent.
  Open({"3D Eigenschaften", "Transparent"});
  EXPECT_TRUE(floor->Walls().front()->transparent);
  ASSERT_EQ(undo.Transactions.size(), 1u);
  EXPECT_EQ(LastUndoName(), "Transparent");
  EXPECT_EQ(Shown({"3D Eigenschaften", "Transparent"}), "True");
  form.SetManager(nullptr);
  undo.Undo();
  // The wall is fetched from the floor again, because undoing a floor snapshot builds new walls
  // and the fixture's pointer no longer refers to one of them.
  EXPECT_FALSE(floor->Walls().front()->transparent);
}

TEST_F(InspectorFixture, ChoicesOfColourPatternAndListCommitAtOnce) {
  Attach(*wall);
  auto* colour = qobject_cast<TMyJvColorButton*>(Open({"2D Eigenschaften", "Füllfarbe"}));
  ASSERT_NE(colour, nullptr);
  Pick(colour, 0x0000FF);
  EXPECT_EQ(VectorToColor(wall->PatternColor), 0x0000FFu);
  EXPECT_EQ(LastUndoName(), "Füllfarbe");

  auto* pattern = qobject_cast<QComboBox*>(Open({"2D Eigenschaften", "Füllmuster"}));
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->count(), 8);
  // QComboBox emits activated only for a user's choice, not when the index is set from code. The
  // test therefore emits it by hand, and that signal is what commits the value.
  pattern->setCurrentIndex(6);
  emit pattern->activated(6);
  Settle();
  EXPECT_EQ(wall->patternindex, 6);
  EXPECT_EQ(undo.Transactions.size(), 2u);

  // This dimension line sits directly under the room manager, with no floor above it. Its page
  // still works because such a dimension is its own undo target.
  auto* dim = sm.RoomManager->AddNewChild<TGLDimensionLine>(nullptr, &sm);
  Attach(*dim);
  auto* mode = qobject_cast<QComboBox*>(Open({"Maßart"}));
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->itemText(1), "vertikal");
  mode->setCurrentIndex(1);
  emit mode->activated(1);
  Settle();
  EXPECT_EQ(dim->Mode, 1);
  // The row's value is the index of the choice, while the open list shows the caption "vertikal"
  // for the same entry.
  EXPECT_EQ(Shown({"Maßart"}), "1");
  EXPECT_EQ(undo.Transactions.size(), 3u);
}

TEST_F(InspectorFixture, MaterialChooserCancelledChangesNothing) {
  Attach(*wall);
  bool asked = false;
  // Stands in for the material window. An empty optional means the user cancelled, and `asked`
  // proves that the first list entry really led here.
  form.ChooseMaterial = [&] {
    asked = true;
    return std::optional<std::string>();
  };
  // "Textur-Links" edits the wall's second face, so that face's material name is the one to watch.
  const std::string before = wall->SecondFace->Material.LibMaterialName;
  auto* combo = qobject_cast<QComboBox*>(Open({"3D Eigenschaften", "Textur-Links"}));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->itemText(0), "andere Textur");
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  Settle();
  EXPECT_TRUE(asked);
  EXPECT_EQ(wall->SecondFace->Material.LibMaterialName, before);
  EXPECT_TRUE(undo.Transactions.empty());

  // Now the chooser returns a name, which is written to the face as it is and recorded under the
  // row's caption.
  form.ChooseMaterial = [] { return std::optional<std::string>("Buche"); };
  combo = qobject_cast<QComboBox*>(Open({"3D Eigenschaften", "Textur-Links"}));
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  Settle();
  EXPECT_EQ(wall->SecondFace->Material.LibMaterialName, "Buche");
  EXPECT_EQ(LastUndoName(), "Textur-Links");
}

TEST_F(InspectorFixture, MaterialListOffersTheLibrarysPicturesAndHidesCopySuffixes) {
  gl::TGLMaterialLibrary& lib = sm.MaterialManager->MaterialLibrary;
  // All four get a picture, so a missing picture can't be what keeps "Buche_copy_3" and "chrome"
  // out of the list. "ohne Bild", added below, is left out for having none.
  for (const char* name : {"Buche", "Buche_copy_3", "chrome", "Eiche"}) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    lib.Add(name)->Material.Texture.Image = picture;
  }
  lib.Add("ohne Bild");
  // The face uses the copy, which the list hides. The open list has to select the plain "Buche"
  // for it.
  wall->SecondFace->Material.LibMaterialName = "Buche_copy_3";
  Attach(*wall);
  const std::vector<std::string> names = page->MaterialNames();
  for (const char* left : {"Buche_copy_3", "chrome", "ohne Bild"})
    EXPECT_EQ(std::count(names.begin(), names.end(), left), 0) << left;
  EXPECT_EQ(std::count(names.begin(), names.end(), "Eiche"), 1);
  auto* combo = qobject_cast<QComboBox*>(Open({"3D Eigenschaften", "Textur-Links"}));
  ASSERT_NE(combo, nullptr);
  // One more entry than there are names, because index 0 opens the chooser. The names begin at
  // index 1, and with Buche and Eiche on offer the last one is at index 2.
  ASSERT_EQ(combo->count(), static_cast<int>(names.size()) + 1);
  EXPECT_EQ(combo->itemData(1).toString().toStdString(), names.front());
  EXPECT_EQ(combo->itemData(2).toString().toStdString(), names.back());
  EXPECT_EQ(combo->currentData().toString(), "Buche");
  // findData searches the names stored behind the entries rather than the captions, so the index
  // doesn't depend on the order of the list.
  const int eiche = combo->findData("Eiche");
  combo->setCurrentIndex(eiche);
  emit combo->activated(eiche);
  Settle();
  EXPECT_EQ(wall->SecondFace->Material.LibMaterialName, "Eiche");
  EXPECT_EQ(undo.Transactions.size(), 1u);
}

TEST_F(InspectorFixture, TitlesAndGroupsOfPlacedObjects) {
  graphic->SetID(17);
  Attach(*graphic);
  EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), "Grafik (17)");
  // ValueIndex gives the value cell, while children and visibility belong to the row's first
  // column, hence the change to column 0.
  const auto hidden = [&](const char* Group) {
    const QModelIndex i = form.ValueIndex({Group}).siblingAtColumn(0);
    return form.Tree()->isRowHidden(i.row(), i.parent());
  };
  // A group that doesn't apply is hidden but stays in the model, so its path can still be looked
  // up.
  EXPECT_TRUE(hidden("Text-Eigenschaften"));
  EXPECT_FALSE(hidden("2D-Eigenschaften"));
  EXPECT_FALSE(hidden("3D-Eigenschaften"));

  // A graphic of a document line is moved but not resized or recoloured.
  auto* p = dynamic_cast<TObjectContainerTreeViewManager*>(page.get());
  ASSERT_NE(p, nullptr);
  p->LinkedToDocumentLine = true;
  // The flag takes effect when the rows are read again, so setting it alone changes nothing on
  // screen.
  form.Refresh();
  EXPECT_TRUE(hidden("3D-Eigenschaften"));
  // The colour group disappears for such an object, but the size rows stay visible and are only
  // disabled. Selecting one therefore opens no editor, while the position can still be edited.
  EXPECT_FALSE(form.ValueIndex({"Größe", "X"}).flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(form.ValueIndex({"Position", "X"}).flags() & Qt::ItemIsEnabled);
  Open({"Größe", "X"});
  EXPECT_FALSE(form.Editing());
}

// A refresh of the same rows (each step of a drag) keeps the tree's rows
// and only changes the values that moved; other rows bring a new tree.
TEST_F(InspectorFixture, ARefreshOfTheSameRowsUpdatesTheValuesInPlace) {
  Attach(*graphic);
  // A persistent index follows its row and turns invalid once the row is removed, so its validity
  // later tells whether the tree was kept or rebuilt.
  const QPersistentModelIndex x(form.ValueIndex({"Position", "X"}));
  const QPersistentModelIndex y(form.ValueIndex({"Position", "Y"}));
  ASSERT_TRUE(x.isValid());
  const QString yWas = y.data().toString();
  // A kept tree emits neither rowsRemoved nor modelReset. The third spy counts the cells reported
  // as changed.
  QSignalSpy removed(form.Tree()->model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(form.Tree()->model(), &QAbstractItemModel::modelReset);
  QSignalSpy changed(form.Tree()->model(), &QAbstractItemModel::dataChanged);
  // Moves the object without going through the page, as a drag does. Only X changes, to 2.5 m, so
  // only that cell should go to "2500".
  graphic->SetPosition(2.5f, graphic->Position()[1], graphic->Position()[2]);
  form.Refresh();
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(reset.count(), 0);
  ASSERT_TRUE(x.isValid());
  EXPECT_EQ(QModelIndex(x), form.ValueIndex({"Position", "X"}));
  EXPECT_EQ(x.data().toString(), "2500");
  EXPECT_EQ(y.data().toString(), yWas);
  // The form keeps its own copy of each row beside the model. Both have to be updated, or an
  // editor opened later would work on the old value.
  ASSERT_NE(form.RowAt(x), nullptr);
  EXPECT_EQ(form.RowAt(x)->Value, "2500");
  // Only the moved cell is told: the others are not repainted.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.front().at(0).toModelIndex(), QModelIndex(x));
  // An edit typed into the kept row still reaches the object.
  Type({"Position", "X"}, "750");
  EXPECT_NEAR(graphic->Position()[0], 0.75f, 1e-4);
  EXPECT_EQ(Shown({"Position", "X"}), "750");

  // A page with other rows is built anew.
  form.SetManager(nullptr);
  Attach(*light);
  // The light has a Position X row as well, yet the old index is invalid, so the tree was rebuilt
  // rather than matched by caption.
  EXPECT_FALSE(x.isValid());
  EXPECT_TRUE(form.ValueIndex({"Position", "X"}).isValid());
}

// The refreshes a drag's steps ask for before the event loop comes round
// are one, which reads the last values; one asked for later runs again.
TEST_F(InspectorFixture, RefreshesAskedForTogetherRunOnce) {
  // A minimal page whose Rows call is counted, so each refresh that really runs can be seen. It
  // refuses edits because none are made here.
  struct TCounted : TTreeViewManager {
    int reads = 0;
    QString value = "1";
    QString Title() const override { return "Zähler"; }
    std::vector<TPropertyRow> Rows() override {
      ++reads;
      TPropertyRow r;
      r.Caption = "X";
      r.Kind = TPropertyKind::Text;
      r.Value = value;
      return {r};
    }
    bool ApplyEdit(const TPropertyRow&, const QVariant&) override { return false; }
  } counted;
  form.SetManager(&counted);
  // Lets anything posted by attaching the page run first, so that the count taken next covers only
  // the refreshes asked for below.
  QCoreApplication::processEvents();
  const int before = counted.reads;
  for (const char* v : {"2", "3", "4"}) {
    counted.value = v;
    // The rows are read when the posted refresh runs, not when it is asked for. The three requests
    // thus lead to one read, which sees "4" and never "2" or "3".
    form.PostRefresh();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(counted.reads, before + 1);
  EXPECT_EQ(form.ValueIndex({"X"}).data().toString(), "4");
  counted.value = "5";
  // The pending mark has to be cleared once a refresh has run. Otherwise this request would be
  // taken for part of the finished one and "5" would never appear.
  form.PostRefresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(counted.reads, before + 2);
  EXPECT_EQ(form.ValueIndex({"X"}).data().toString(), "5");
  // The page is a local object and goes before the fixture's form does, so it has to be detached
  // first.
  form.SetManager(nullptr);
}

TEST_F(InspectorFixture, CollapsedGroupsStayCollapsedOnTheNextObject) {
  Attach(*graphic);
  // The graphic and the light both have a "Position" group, so collapsing it on one page has to
  // show on the other. The title row isn't affected and stays expanded.
  const QModelIndex pos = form.ValueIndex({"Position"}).siblingAtColumn(0);
  EXPECT_TRUE(form.Tree()->isExpanded(pos));
  form.Tree()->collapse(pos);
  Attach(*light);
  EXPECT_FALSE(form.Tree()->isExpanded(form.ValueIndex({"Position"}).siblingAtColumn(0)));
  EXPECT_TRUE(form.Tree()->isExpanded(form.Tree()->model()->index(0, 0)));
}

TEST_F(InspectorFixture, TitleAndGroupRowsOpenNoEditor) {
  Attach(*wall);
  // Column 1 is the value cell, where an ordinary row would open its editor.
  form.Tree()->setCurrentIndex(form.Tree()->model()->index(0, 1));
  Settle();
  EXPECT_FALSE(form.Editing());
  form.Tree()->setCurrentIndex(form.ValueIndex({"2D Eigenschaften"}));
  Settle();
  EXPECT_FALSE(form.Editing());
  EXPECT_TRUE(undo.Transactions.empty());
}

TEST_F(InspectorFixture, APageWithoutHistoryWritesNothing) {
  Attach(*wall);
  // Taken away after Attach has set it. The edit is then dropped as a whole, because it couldn't
  // be undone.
  page->Undo = nullptr;
  const float thickness = wall->thickness;
  Type({"Wandstärke"}, "400");
  EXPECT_EQ(wall->thickness, thickness);
  // The row shows the stored thickness again rather than the typed 400. Rounding absorbs the float
  // error of the conversion to millimetres.
  EXPECT_EQ(Shown({"Wandstärke"}), QString::number(std::lround(thickness * 1000)));
}

TEST_F(InspectorFixture, WallElementPagesFollowTheirKindAndSashes) {
  // The number of rows in the 3D group depends on the sashes: a window without any has 4, and a
  // window or door with one has 10.
  struct Case {
    int mode, sashes;
    const char* title;
    int rows3D;
  } cases[] = {{weWindow, 0, "Fenster", 4}, {weWindow, 1, "Fenster", 10}, {weDoor, 1, "Tür", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // AddChild takes over ownership and returns the child, which is cast back to its real type.
    auto* e = static_cast<TGLWallElement*>(wall->AddChild(std::make_unique<TGLWallElement>(wall)));
    e->Assign(*testing_support::MakeTemplate(c.mode, c.sashes));
    // Assign brings the template's dimensions, so the wall has to fit its elements again before
    // the page reads them.
    wall->RefitElements();
    Attach(*e);
    EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), c.title);
    EXPECT_EQ(form.Tree()->model()->rowCount(form.ValueIndex({"3D Eigenschaften"}).siblingAtColumn(0)), c.rows3D);
    const std::size_t steps = undo.Transactions.size();
    Type({"Breite"}, "900");
    EXPECT_NEAR(e->Width, 0.9f, 1e-5);
    EXPECT_EQ(undo.Transactions.size(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Breite");
    // The element is about to be removed, so the page pointing at it leaves the form first. Each
    // case thus starts with a wall without elements.
    form.SetManager(nullptr);
    wall->Remove(e);
  }
}

TEST_F(InspectorFixture, FloorAndRoomRowsShowTheirNewValues) {
  Attach(*floor);
  EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), "Etage");
  Type({"Wandhöhe"}, "3000");
  EXPECT_NEAR(floor->WallHeight(), 3.0f, 1e-5);
  EXPECT_EQ(Shown({"Wandhöhe"}), "3000");
  EXPECT_EQ(LastUndoName(), "Wandhöhe");
  // A switch row, toggled by selecting it. Its caption has a space where the undo name has a
  // hyphen, so the two can't be used for each other.
  Open({"3D-Eigenschaften", "2D Darstellung"});
  EXPECT_TRUE(floor->ForceRender2D());
  EXPECT_EQ(LastUndoName(), "2D-Darstellung");
}

// Several selected objects: the rows read the first of a class and write
// every member of it; the others stay as they were.
TEST_F(InspectorFixture, SelectionGroupWritesOnlyTheMembersOfTheRowsClass) {
  auto* group = sm.Sceneqvo->AddNewChild<TGLObjectContainer>(&sm);
  // The label is added before the graphic, so the 2D rows can't simply take the first child. They
  // have to look for the first member of their own class.
  auto* label = group->AddNewChild<TGLText>(&sm);
  auto* g = group->AddNewChild<TMyGLGraphic>(&sm);
  // The scene tells through this slot which container is the selection group. It is set before
  // Attach, since the page's title and rows depend on it.
  sm.Slots.GroupedObjects = [group] { return group; };
  Attach(*group);
  EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), "Auswahl");
  for (const char* name : {"Text-Eigenschaften", "2D-Eigenschaften", "3D-Eigenschaften"}) {
    const QModelIndex i = form.ValueIndex({name}).siblingAtColumn(0);
    EXPECT_FALSE(form.Tree()->isRowHidden(i.row(), i.parent())) << name;
  }
  // Kept to prove that the fill colour reaches the graphic alone, although the label has a colour
  // too.
  const TColor labelColour = label->GetColor();
  auto* colour = qobject_cast<TMyJvColorButton*>(Open({"2D-Eigenschaften", "Füllfarbe"}));
  ASSERT_NE(colour, nullptr);
  Pick(colour, 0x00FF00);
  EXPECT_EQ(g->Color2D(), 0x00FF00u);
  EXPECT_EQ(label->GetColor(), labelColour);
  ASSERT_EQ(undo.Transactions.size(), 1u);
  EXPECT_EQ(LastUndoName(), "2D Farbe");
  EXPECT_EQ(undo.Transactions.back()->Count(), 1) << "one snapshot: the graphic";
  // The layer belongs to both classes, so here each member is written.
  Type({"Ebene"}, "7");
  EXPECT_EQ(label->Layer, 7);
  EXPECT_EQ(g->Layer, 7);
  // Takes the group out of the slot again, so that the scene no longer reports it once the test is
  // over.
  sm.Slots.GroupedObjects = nullptr;
}

TEST_F(InspectorFixture, MovingTheSelectionUndoesToTheOldPlacesAfterTheGroupIsGone) {
  auto* a = sm.Sceneqvo->AddNewChild<TMyGLGraphic>(&sm);
  auto* b = sm.Sceneqvo->AddNewChild<TMyGLGraphic>(&sm);
  a->SetPosition(1, 0, 0);
  b->SetPosition(3, 0, -2);
  // Absolute positions are compared because grouping changes the parents, and with them what the
  // relative positions mean.
  const TAffineVector aWas = a->AbsolutePosition(), bWas = b->AbsolutePosition();
  TGLObjectContainer* group = sm.Sceneqvo->GroupObjects({a, b});
  ASSERT_NE(group, nullptr);
  sm.Slots.GroupedObjects = [group] { return group; };
  Attach(*group);
  const TAffineVector before = group->Position();
  // Types the group's own X plus 1000 mm. A shift of the group by one metre moves a from 1 to 2
  // and b from 3 to 4.
  Type({"Position", "X"}, QString::number(std::lround(before[0] * 1000) + 1000));
  EXPECT_NEAR(a->AbsolutePosition()[0], 2, 1e-4);
  EXPECT_NEAR(b->AbsolutePosition()[0], 4, 1e-4);
  ASSERT_EQ(undo.Transactions.size(), 1u);
  EXPECT_EQ(undo.Transactions.back()->Count(), 2) << "a snapshot of each member";
  // The selection is given up before the undo.
  form.SetManager(nullptr);
  sm.Slots.GroupedObjects = nullptr;
  // Ungrouping gives the members other parents than they had during the edit. The undo can still
  // put them back because their snapshots hold the places in the scene, not those relative to the
  // group.
  ASSERT_TRUE(sm.Sceneqvo->UnGroup(group));
  undo.Undo();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a->AbsolutePosition()[i], aWas[i], 1e-4) << i;
    EXPECT_NEAR(b->AbsolutePosition()[i], bWas[i], 1e-4) << i;
  }
}

TEST_F(InspectorFixture, SizeRowsScaleTheObject) {
  // The corners span 1 m in X, so the size row starts at "1000" with a scale of 1.
  TMyGLGraphic* box = sm.AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 0.5f, 0});
  ASSERT_NE(box, nullptr);
  Attach(*box);
  ASSERT_EQ(Shown({"Größe", "X"}), "1000");
  // A size is written through the scale: 2000 over 1000 gives a factor of 2, which the scale row
  // shows as well.
  Type({"Größe", "X"}, "2000");
  EXPECT_NEAR(box->Scale()[0], 2, 1e-4);
  EXPECT_EQ(Shown({"Größe", "X"}), "2000");
  EXPECT_EQ(Shown({"Skalierung", "X"}), "2");
  EXPECT_EQ(LastUndoName(), "Größenänderung");
  form.SetManager(nullptr);
  undo.Undo();
  // The graphic is restored in place, unlike a floor's walls, so the pointer is still good after
  // the undo.
  EXPECT_NEAR(box->Scale()[0], 1, 1e-4);
}

TEST_F(InspectorFixture, TextRowsTakeTheTextWindowsTextAndFont) {
  auto* label = sm.Sceneqvo->AddNewChild<TGLText>(&sm);
  label->SetText("alt");
  // Read back rather than compared with "alt", because the label may keep its text in another form
  // than it was given.
  const std::string before = label->GetText();
  Attach(*label);
  const auto edit = [&](bool Ok) {
    auto* memo = qobject_cast<TMemoEdit*>(Open({"Text-Eigenschaften", "Text"}));
    ASSERT_NE(memo, nullptr);
    // Replaces the text window. It changes the text even when Ok is false, so the cancelled run
    // proves that a rejected text is dropped.
    memo->OnOpenWindow = [Ok](QString& Text, QString&) {
      Text = "Zeile 1\nZeile 2";
      return Ok;
    };
    memo->Button->click();
    Settle();
  };
  edit(false);
  EXPECT_EQ(label->GetText(), before) << "cancelled: unchanged";
  EXPECT_TRUE(undo.Transactions.empty());
  EXPECT_FALSE(form.Editing());
  edit(true);
  // The label stores CR LF line breaks and ends the last line with one too. The row shows just the
  // first line of it.
  EXPECT_EQ(label->GetText(), "Zeile 1\r\nZeile 2\r\n") << "kept with the label's line breaks";
  EXPECT_EQ(Shown({"Text-Eigenschaften", "Text"}), "Zeile 1");
  EXPECT_EQ(undo.Transactions.size(), 1u);
}

TEST_F(InspectorFixture, BlockPartRows) {
  TMyGLGraphic* box = sm.AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
  ASSERT_NE(box, nullptr);
  TGLMaterialProxyObject* part = nullptr;
  // A block can hold parts of several types, so the loop stops at the first child that casts to
  // the wanted one.
  for (int i = 0; i < box->Proxys3D()->Count() && !part; ++i) part = dynamic_cast<TGLMaterialProxyObject*>(box->Proxys3D()->Children(i));
  ASSERT_NE(part, nullptr);
  Attach(*part);
  // Counted after the box was added, so that only the two edits below matter.
  const std::size_t steps = undo.Transactions.size();
  EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), "Block");
  EXPECT_EQ(form.Tree()->model()->rowCount(form.ValueIndex({"Farb-Eigenschaften"}).siblingAtColumn(0)), 6);
  // The comma entry is rounded to four decimals, from 12,34567 to 12.3457.
  Type({"Farb-Eigenschaften", "Texturrotation"}, "12,34567");
  EXPECT_NEAR(part->TexturRotation, 12.3457, 1e-9);
  Open({"Farb-Eigenschaften", "Transparenz"});
  EXPECT_TRUE(part->Transparent());
  EXPECT_EQ(LastUndoName(), "Transparent");
  EXPECT_EQ(undo.Transactions.size(), steps + 2);
}

TEST_F(InspectorFixture, PrimitivePageFollowsTheDrawingModeWithoutUndo) {
  TGLMyCanvas& canvas = *sm.Canvas;
  // The canvas is the edited object itself, and its drawing mode decides which rows the page
  // offers.
  canvas.SetAddBox(true);
  canvas.StartPoint = {0, 0, 0};
  // The figure spans from the start point to the current point, so the box begins 1 m wide and the
  // typed 1500 makes it 1.5 m.
  canvas.CurrentPoint = {1, 0.5f, 0};
  Attach(canvas);
  EXPECT_EQ(form.Tree()->model()->index(0, 0).data().toString(), "Primitiv");
  EXPECT_EQ(form.Tree()->model()->rowCount(form.Tree()->model()->index(0, 0)), 3);
  Type({"Breite (X)"}, "1500");
  EXPECT_NEAR(canvas.Breite(), 1.5f, 1e-5);
  EXPECT_TRUE(undo.Transactions.empty());
  // Box mode is left before line mode starts. The same page then turns from three rows to five on
  // a refresh, without being attached again.
  canvas.SetAddBox(false);
  canvas.SetDrawLines(true);
  form.Refresh();
  EXPECT_EQ(form.Tree()->model()->rowCount(form.Tree()->model()->index(0, 0)), 5);
}

}  // namespace
}  // namespace kelmoria
