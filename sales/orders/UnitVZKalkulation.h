#pragma once
// "Kalkulation markierter Artikel": the up to eight calculation values the
// dialog hands over, the update statement built from the ticked rows and
// the slot through which the line module shows the dialog.

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace kelmoria {

// The dialog's rows in their order.
enum TKalkulationsZeile : int {
  kzProzAufschlag = 0,
  kzProzEK,
  kzProzVK,
  kzAufschlagsbasis,
  kzProzLiefer,
  kzProzVertragen,
  kzProzMontage,
  kzProzMwst,
};
constexpr int kKalkulationsZeilen = 8;

// The T_ART column of a row.
const char* KalkulationsSpalte(int zeile);
// The stored AUFSCHLAGSBASIS of the choice index (0 to 2); "EK_PREIS" otherwise.
const char* AufschlagsbasisWert(int index);

struct TKalkulationEingabe {
  std::array<bool, kKalkulationsZeilen> Angehakt{};
  std::array<double, kKalkulationsZeilen> Wert{};  // the percentages (row 4 unused)
  int Aufschlagsbasis = -1;                        // choice index of row 4, -1 none
  bool IsAnythingChecked() const;
};

// "update T_ART set " with the ticked rows' assignments in row order and
// " where ID=:ID"; empty when nothing is ticked.
std::string KalkulationUpdateSQL(const std::array<bool, kKalkulationsZeilen>& angehakt);

// The dialog is the slot TSalesOrdersSlots::KalkulationDialog.

}  // namespace kelmoria
