// The dialog "Kalkulation markierter Artikel" (tick rules, the input it
// hands over) and the candidate list of "Faktura zuweisen".
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableView>

#include "UiTestSupport.h"
#include "UnitFakturaZuweisen.h"
#include "UnitKalkulation.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

TEST(KalkulationDlg, TickRules) {
  TFormKalkulation f;
  EXPECT_FALSE(f.IsAnythingChecked());
  // a number ticks its row unless it is 0
  f.Wert[kzProzMontage]->setValue(3);
  EXPECT_TRUE(f.CheckBox[kzProzMontage]->isChecked());
  f.Wert[kzProzMontage]->setValue(0);
  EXPECT_FALSE(f.CheckBox[kzProzMontage]->isChecked());
  // ticking afterwards writes 0
  f.CheckBox[kzProzMontage]->setChecked(true);
  EXPECT_DOUBLE_EQ(f.Wert[kzProzMontage]->value(), 0);
  EXPECT_TRUE(f.CheckBox[kzProzMontage]->isChecked());
  // unticking a number row zeroes its input
  f.Wert[kzProzVK]->setValue(7.5);
  f.CheckBox[kzProzVK]->setChecked(false);
  EXPECT_DOUBLE_EQ(f.Wert[kzProzVK]->value(), 0);
  // the price basis: ticking with no choice selects the first entry, unticking clears it
  f.CheckBox[kzAufschlagsbasis]->setChecked(true);
  EXPECT_EQ(f.Aufschlagsbasis->currentIndex(), 0);
  f.CheckBox[kzAufschlagsbasis]->setChecked(false);
  EXPECT_EQ(f.Aufschlagsbasis->currentIndex(), -1);
  f.Aufschlagsbasis->setCurrentIndex(2);
  EXPECT_TRUE(f.CheckBox[kzAufschlagsbasis]->isChecked());

  const TKalkulationEingabe e = f.Eingabe();
  EXPECT_EQ(KalkulationUpdateSQL(e.Angehakt),
            "update T_ART set AUFSCHLAGSBASIS=:AUFSCHLAGSBASIS,PROZ_MONTAGE=:PROZ_MONTAGE where ID=:ID");
  EXPECT_STREQ(AufschlagsbasisWert(e.Aufschlagsbasis), "ZUSCHLAG_PREIS");
  f.show();
  QApplication::processEvents();
  Screenshot(f, "kalkulation_markierter_artikel");
}

TEST(FakturaZuweisenDlg, CandidatesAsOneLineAndTheChosenRow) {
  TFormFakturaZuweisen f;
  EXPECT_EQ(f.GetVZID(), "");
  EXPECT_EQ(f.GetArtID(), "");
  f.AddZeile("vz1", "art1", "1", "ABC", "H-1", "{\\rtf1 Zeile eins\\par Zeile zwei\\par Zeile drei}", Currency(100),
             Currency(90));
  f.AddZeile("vz2", "art2", "2", "X", "H-2", "Tisch\r\nmit\nPlatte", Currency(50), Currency(45));
  EXPECT_EQ(f.GetVZID(), "vz1");  // back on the first row
  EXPECT_EQ(f.JvMemoryData1.AsString("JvMemoryData1HERST"), "AB");
  EXPECT_EQ(f.JvMemoryData1.AsString("JvMemoryData1BESCHREIBUNG"), "Zeile eins Zeile zwei Zeile drei");
  f.JvMemoryData1.Next();
  EXPECT_EQ(f.JvMemoryData1.AsString("JvMemoryData1BESCHREIBUNG"), "Tisch mit Platte");
  EXPECT_EQ(f.GetArtID(), "art2");
  EXPECT_EQ(TFormFakturaZuweisen::EinzeiligerText(std::string(600, 'x')).size(), 500u);
  f.show();
  QApplication::processEvents();
  f.wwDBGrid1->setCurrentIndex(f.wwDBGrid1->model()->index(1, 0));
  EXPECT_EQ(f.GetVZID(), "vz2");
  Screenshot(f, "faktura_zuweisen");
}

}  // namespace
