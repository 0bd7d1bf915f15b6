// The object defaults of new walls, rooms and primitives: kept in the
// settings block, edited in the object settings, stored only on OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "DlgObjectSettings.h"
#include "GLBase.h"
#include "GLSceneManager.h"
#include "IconTheme.h"
#include "PlanDrawing.h"
#include "PlannerGeometry.h"
#include "PlannerMainWindow.h"
#include "SceneDocuments.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

// Copies both global default sets when built and writes them back when destroyed, so values stored
// by one test do not reach the next. The restore also runs when a failed ASSERT leaves a test
// early. The inch setting is not copied but put back to false, the value SetUp starts from.
struct Guard {
  TObjectDefaults objects = ObjectDefaults;
  TPlannerDefaults planner = PlannerDefaults;
  ~Guard() {
    ObjectDefaults = objects;
    PlannerDefaults = planner;
    if (qvoConfig) qvoConfig->SetUseInch(false);
  }
};

struct ObjectSettings : ::testing::Test {
  QTemporaryDir dir;
  // Built together with the fixture, so the copies are taken before SetUp and the test body change
  // anything.
  Guard guard;
  void SetUp() override {
    // Set before the configuration object is created. That object is made by the first test that
    // finds none and is then shared by the later ones, which is why the inch flag is set again for
    // each test.
    qputenv("KELMORIA_REGISTRY_ROOT", dir.filePath("registry").toUtf8());
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    qvoConfig->SetUseInch(false);
  }
  void TearDown() override { qunsetenv("KELMORIA_REGISTRY_ROOT"); }
};

// Gives the fields values that differ from one another within colours, patterns and widths, so two
// swapped keys or fields show up as a mismatch.
void SetOddDefaults() {
  auto& p = PlannerDefaults;
  p.WallColor2D = 0x010203;
  p.WallColor3D = 0x040506;
  p.WallPattern2D = 5;
  p.RoomColor2D = 0x070809;
  p.RoomColor3D = 0x0A0B0C;
  p.RoomPattern2D = 6;
  p.Primitive3D2DColor = 0x0D0E0F;
  p.Primitive2DPattern = 4;
  p.Primitive3DPattern = 7;
  p.PrimitiveContour2DColor = 0x101112;
  p.PrimitiveContour2DWidth = 3;
  p.PrimitiveContour3DColor = 0x131415;
  p.PrimitiveContour3DWidth = 9;
}

// Mirrors SetOddDefaults field by field; a value changed there has to be changed here as well.
void ExpectOddDefaults() {
  const auto& p = PlannerDefaults;
  EXPECT_EQ(p.WallColor2D, 0x010203u);
  EXPECT_EQ(p.WallColor3D, 0x040506u);
  EXPECT_EQ(p.WallPattern2D, 5);
  EXPECT_EQ(p.RoomColor2D, 0x070809u);
  EXPECT_EQ(p.RoomColor3D, 0x0A0B0Cu);
  EXPECT_EQ(p.RoomPattern2D, 6);
  EXPECT_EQ(p.Primitive3D2DColor, 0x0D0E0Fu);
  EXPECT_EQ(p.Primitive2DPattern, 4);
  EXPECT_EQ(p.Primitive3DPattern, 7);
  EXPECT_EQ(p.PrimitiveContour2DColor, 0x101112u);
  EXPECT_EQ(p.PrimitiveContour2DWidth, 3);
  EXPECT_EQ(p.PrimitiveContour3DColor, 0x131415u);
  EXPECT_EQ(p.PrimitiveContour3DWidth, 9);
}

TEST_F(ObjectSettings, WallRoomAndPrimitiveDefaultsTravelWithTheSettingsBlock) {
  TGLSceneManager m(false, nullptr, nullptr);
  SetOddDefaults();
  // The way out is capture, then write; the way back is read, then apply. The globals are the
  // source at one end and the target at the other.
  TSceneSettings written;
  CaptureSceneSettings(m, written);
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  WriteSettingsBlock(root, written);
  // Reads one key by its literal name, because a key renamed in both writer and reader would still
  // survive the round trip.
  EXPECT_EQ(root.child("voreinstellungen").child("wall_pattern_2d").text().as_int(), 5);

  // Back to the built-in values, so that the odd ones can only return by way of the block.
  PlannerDefaults = TPlannerDefaults{};
  TSceneSettings read;
  ASSERT_TRUE(ReadSettingsBlock(root, read));
  ApplySceneSettings(m, read);
  ExpectOddDefaults();

  // An older block without the contour and pattern keys leaves them as
  // they are and still reads the rest of its group.
  auto block = root.child("voreinstellungen");
  // The globals still hold the odd values from the first round trip. With these keys gone,
  // applying the block must leave the matching fields alone instead of resetting them.
  for (const char* k : {"graphics_color_kontur", "graphics_staerke_kontur", "primitives_color_kontur_2d",
                        "primitives_staerke_kontur_2d", "primitives_color_kontur_3d", "primitives_staerke_kontur_3d",
                        "graphics_pattern_2d", "primitives_pattern_2d", "primitives_pattern_3d", "wall_pattern_2d",
                        "room_color_2d", "room_color_3d", "room_pattern_2d", "primitives_color_3d_2d"})
    block.remove_child(k);
  // This key stays in the block with a new value, which shows that the group is still read
  // although its neighbours are missing.
  block.child("wall_color_2d").text().set(0x202020);
  TSceneSettings older;
  ASSERT_TRUE(ReadSettingsBlock(root, older));
  ApplySceneSettings(m, older);
  EXPECT_EQ(PlannerDefaults.WallColor2D, 0x202020u);
  // Puts the one changed field back so that the full comparison can be used again.
  PlannerDefaults.WallColor2D = 0x010203;
  ExpectOddDefaults();
}

// One run of the dialog: built for the card name and unit given here, changed by the edit step,
// closed with OK or Cancel, then examined by the check step. The edit step may hold expectations
// too, for what the dialog shows before anything is stored.
struct TCase {
  const char* what;
  bool inch;
  std::string card;
  std::function<void(TObjectSettings&)> edit;
  bool ok;
  std::function<void(const TObjectSettings&)> check;
};

TEST_F(ObjectSettings, OkStoresAndCancelKeepsEverything) {
  // Replaces the colour picker; it returns red whatever colour it is offered, so clicking a colour
  // button opens nothing.
  const auto red = [](const QColor&) { return QColor(255, 0, 0); };
  const std::vector<TCase> cases = {
      {"cancel after edits and the standards stores nothing", false, "Intel HD Graphics",
       [&](TObjectSettings& d) {
         d.ChooseColor = red;
         d.ColorButtons["wall_color_3d"]->click();
         d.Lengths["wall_height"]->setValue(3000);
         d.ButtonStandard->click();
         d.TextHeight->setCurrentText("350");
       },
       false,
       [](const TObjectSettings& d) {
         // The loop below sets this marker before the dialog is built. Seeing it again means that
         // neither the chosen red nor the colour from the standards was stored.
         EXPECT_EQ(PlannerDefaults.WallColor3D, 0x040506u);
         EXPECT_EQ(ObjectDefaults.WallHeight, 2600);
         EXPECT_EQ(ObjectDefaults.TextHeight, 200);
         EXPECT_EQ(PlannerDefaults.Color3D, TPlannerDefaults{}.Color3D);
         EXPECT_FALSE(d.UseMultitexture());
       }},
      {"OK stores colours, patterns, contour widths and lengths", false, "Intel HD Graphics",
       [&](TObjectSettings& d) {
         d.ChooseColor = red;
         d.ColorButtons["room_color_2d"]->click();
         d.PatternBoxes["wall_pattern_2d"]->setCurrentIndex(1);
         // Contour widths are held between 1 and 10: the 15 here is stored as 10, and the 0 on the
         // next line as 1.
         d.ContourWidths["primitives_staerke_kontur_3d"]->setValue(15);
         d.ContourWidths["primitives_staerke_kontur_2d"]->setValue(0);
         // Lengths are stored as whole numbers, so 1234.4 becomes 1234. The next two entries lie
         // outside their ranges: the parapet of -20 ends at 0 and the snap radius of 900 at 300.
         d.Lengths["fenster_width"]->setValue(1234.4);
         d.Lengths["tuer_bruestung"]->setValue(-20);
         d.Lengths["wall_fangradius"]->setValue(900);
       },
       true,
       [](const TObjectSettings&) {
         EXPECT_EQ(PlannerDefaults.RoomColor2D, 0x0000FFu);  // red in the low byte
         EXPECT_EQ(PlannerDefaults.WallPattern2D, 1);
         EXPECT_EQ(PlannerDefaults.PrimitiveContour3DWidth, 10);
         EXPECT_EQ(PlannerDefaults.PrimitiveContour2DWidth, 1);
         EXPECT_EQ(ObjectDefaults.WindowWidth, 1234);
         EXPECT_EQ(ObjectDefaults.DoorParapet, 0);
         EXPECT_EQ(ObjectDefaults.WallSnapRadius, 300);
         // A colour not touched in the dialog must come through OK with the value it had before.
         EXPECT_EQ(PlannerDefaults.WallColor3D, 0x040506u);
       }},
      {"inch mode shows hundredths and stores them", true, "Intel HD Graphics",
       [](TObjectSettings& d) {
         // The stored 10800 hundredths of an inch appear as 108.00. On the way back, 96.5 is
         // stored as 9650.
         EXPECT_DOUBLE_EQ(d.Lengths["wall_height"]->value(), 108.0);
         EXPECT_EQ(d.Lengths["wall_height"]->decimals(), 2);
         d.Lengths["wall_height"]->setValue(96.5);
         d.TextHeight->setCurrentText("8");
       },
       true,
       [](const TObjectSettings&) {
         EXPECT_EQ(ObjectDefaults.WallHeight, 9650);
         // The text height is not converted like the lengths: the 8 entered in inch mode is stored
         // as 8, not 800.
         EXPECT_EQ(ObjectDefaults.TextHeight, 8);
       }},
      {"a text height of 0 stores 200", false, "", [](TObjectSettings& d) { d.TextHeight->setCurrentText("0"); }, true,
       [](const TObjectSettings&) { EXPECT_EQ(ObjectDefaults.TextHeight, 200); }},
      {"a text height of -5 stores 200", false, "", [](TObjectSettings& d) { d.TextHeight->setCurrentText("-5"); },
       true, [](const TObjectSettings&) { EXPECT_EQ(ObjectDefaults.TextHeight, 200); }},
      {"a text height of letters stores 200", false, "",
       [](TObjectSettings& d) { d.TextHeight->setCurrentText("abc"); }, true,
       [](const TObjectSettings&) { EXPECT_EQ(ObjectDefaults.TextHeight, 200); }},
      {"standards with an NVIDIA card turn reflections on", false, "NVIDIA GeForce GTX 1060",
       [](TObjectSettings& d) {
         EXPECT_TRUE(d.CardLabel->styleSheet().isEmpty());
         d.ButtonStandard->click();
       },
       true,
       [](const TObjectSettings& d) {
         EXPECT_TRUE(d.UseMultitexture());
         // Colours keep red in the low byte, so this value is blue.
         EXPECT_EQ(PlannerDefaults.Color3D, 0xFF0000u);
         EXPECT_EQ(PlannerDefaults.WallColor3D, 0xBEB4B4u);
         EXPECT_EQ(PlannerDefaults.RoomPattern2D, 3);
         EXPECT_EQ(PlannerDefaults.PrimitiveContour3DWidth, 1);
         EXPECT_EQ(ObjectDefaults.WallHeight, 2600);
         EXPECT_EQ(ObjectDefaults.DimensionDistance, 500);
         // Compared with the family the font box has settled on, not with a fixed name, so the
         // check does not depend on the installed fonts.
         EXPECT_EQ(PlannerDefaults.TextFont, d.TextFont->currentFont().family().toStdString());
       }},
      {"standards with a FirePro card: black label, no reflections", false, "AMD FirePro W5100",
       [](TObjectSettings& d) {
         EXPECT_TRUE(d.CardLabel->styleSheet().isEmpty());
         // Ticked first so that the standards have something to turn off; otherwise the box could
         // be clear without their doing.
         d.CheckBoxMultitexture->setChecked(true);
         d.ButtonStandard->click();
       },
       true, [](const TObjectSettings& d) { EXPECT_FALSE(d.UseMultitexture()); }},
      {"an Intel card shows a red label", false, "Intel HD Graphics",
       [](TObjectSettings& d) { EXPECT_TRUE(d.CardLabel->styleSheet().contains("red")); }, false,
       [](const TObjectSettings&) {}},
      {"OK stores the folders and the upload consent", false, "",
       [&](TObjectSettings& d) {
         // Replaces the folder picker. One path arrives through the button and this hook, the
         // other is typed into its field, so both ways of entry are covered.
         d.ChooseFolder = [&](const QString&) { return dir.filePath("plans"); };
         d.FolderButtons["PlanungenPfad"]->click();
         d.Folders["BlockPfad"]->setText(dir.filePath("blocks"));
         d.CheckBoxAllowUpload->setChecked(false);
         d.CheckBoxShowUploadAllowedDialogAgain->setChecked(false);
       },
       true,
       [&](const TObjectSettings&) {
         // Folders and consent are kept in the configuration object, not in the two default sets.
         EXPECT_EQ(qvoConfig->PlanungenPfad(), dir.filePath("plans").toStdString());
         EXPECT_EQ(qvoConfig->BlockPfad(), dir.filePath("blocks").toStdString());
         EXPECT_FALSE(qvoConfig->CadopusInternetAllowed());
         EXPECT_FALSE(qvoConfig->CadopusAskAgain());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from built-in values, since a case closed with OK leaves its results in the
    // globals.
    ObjectDefaults = TObjectDefaults{};
    PlannerDefaults = TPlannerDefaults{};
    PlannerDefaults.WallColor3D = 0x040506;
    // The unit and the wall height must be in place before the dialog is built, because the edit
    // step already expects to see them converted.
    qvoConfig->SetUseInch(c.inch);
    if (c.inch) ObjectDefaults.WallHeight = 10800;
    TObjectSettings d(c.card, false);
    c.edit(d);
    (c.ok ? d.ButtonOK : d.ButtonCancel)->click();
    EXPECT_EQ(d.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    c.check(d);
  }
}

// Every pattern box shows each hatch under its name with the picture the
// plan's hatch gives, in pattern order; OK and cancel carry their glyphs.
TEST_F(ObjectSettings, PatternBoxesShowTheHatchesAndButtonsTheirGlyphs) {
  // Set up before the dialog is built, whose OK and Cancel icons are checked at the end.
  InitIconTheme();
  TObjectSettings d("", false);
  const std::vector<QImage> hatches = CreateStipplePatternImages();
  const std::vector<std::string> names = CreateStipplePatternNames();
  ASSERT_EQ(hatches.size(), std::size_t(HatchPatternCount));
  ASSERT_EQ(d.PatternBoxes.size(), 5u);
  for (const auto& [key, box] : d.PatternBoxes) {
    SCOPED_TRACE(key);
    ASSERT_EQ(box->count(), HatchPatternCount);
    for (int i = 0; i < box->count(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(box->itemText(i).toStdString(), names[std::size_t(i)]);
      // Asks for the icon at the hatch's own size, so that the pixels can be compared one to one.
      const QImage shown = box->itemIcon(i).pixmap(hatches[0].size()).toImage();
      const QImage& hatch = hatches[std::size_t(i)];
      ASSERT_EQ(shown.size(), hatch.size());
      // The icon carries a grey frame one pixel wide, so only the area inside it is compared. Both
      // sides are converted to one format, which leaves the pixels as the only possible
      // difference.
      const QRect inside = hatch.rect().adjusted(1, 1, -1, -1);
      EXPECT_EQ(shown.copy(inside).convertToFormat(QImage::Format_ARGB32), hatch.copy(inside).convertToFormat(QImage::Format_ARGB32));
      EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::gray)) << "framed";
    }
  }
  // Solid, empty and the two diagonals are told apart by their pictures.
  EXPECT_EQ(hatches[0].pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(hatches[1].pixelColor(5, 5), QColor(Qt::white));
  EXPECT_NE(hatches[2], hatches[3]);
  for (QPushButton* b : {d.ButtonOK, d.ButtonCancel}) EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
}

// The window's action shows the dialog; its OK reaches the defaults and the
// planning's reflection setting.
TEST_F(ObjectSettings, WindowActionShowsTheDialogAndTakesItsValues) {
  TForm_Main w;
  QAction* a = w.Action("Act_ObjectSettings");
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->isEnabled());
  // If the planning holds no reflection setting of its own, the graphics card's name decides the
  // starting value.
  const bool before = w.SceneSettings().UseMultitexture.value_or(MultitextureForAdapter(GraphicsCardName));
  // Cancel runs first, while the starting values still apply. After the OK run the setting is
  // flipped, and a cancelled run could no longer be compared with them.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    bool seen = false;
    // Queued before the trigger, which does not return until the dialog is closed. The dialog is
    // created inside the action, so the callback has to find it among the visible top-level
    // windows.
    QTimer::singleShot(0, [&] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TObjectSettings*>(t); d && d->isVisible()) {
          seen = true;
          d->CheckBoxMultitexture->setChecked(!before);
          d->ContourWidths["graphics_staerke_kontur"]->setValue(7);
          (ok ? d->ButtonOK : d->ButtonCancel)->click();
        }
    });
    a->trigger();
    EXPECT_TRUE(seen);
    // The guard's copy holds the contour width from before the test, which a cancelled dialog must
    // leave in place.
    EXPECT_EQ(PlannerDefaults.ContourWidth, ok ? 7 : guard.planner.ContourWidth);
    EXPECT_EQ(w.SceneSettings().UseMultitexture.value_or(before), ok ? !before : before);
  }
}

}  // namespace
}  // namespace kelmoria
