// The drop height dialog: the proposal in the unit of the settings, and
// the typed value back in metres.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>

#include "DlgStellhoehe.h"
#include "GLBase.h"

namespace kelmoria {
namespace {

TEST(DropHeightDialog, ShowsAndReadsTheHeightInTheSettingsUnit) {
  struct {
    const char* why;
    bool inch;
    float proposal;
    const char* shown, *unit;
    double typed;
    float metres;
  } const cases[] = {
      {"millimetres without decimals", false, 0.7254f, "725", "mm", 740, 0.74f},
      {"inches with two decimals", true, 0.762f, "30.00", "inch", 12.5, 0.3175f},
  };
  const bool kept = ObjectDefaults.Inch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ObjectDefaults.Inch = c.inch;
    TFrmStellhoehe dlg;
    EXPECT_EQ(dlg.windowTitle(), "Objekt-Stellhöhe");
    dlg.SetHeight(c.proposal);
    EXPECT_EQ(dlg.Edit()->text(), QString(c.shown).replace('.', dlg.Edit()->locale().decimalPoint()));
    EXPECT_EQ(dlg.UnitLabel()->text(), c.unit);
    dlg.Edit()->setValue(c.typed);
    EXPECT_NEAR(dlg.Height(), c.metres, 1e-5f);
  }
  ObjectDefaults.Inch = kept;
}

}  // namespace
}  // namespace kelmoria
