#pragma once
// The number format of the sales program: the user's marks (decimal and
// group separator) as they were when the main window was made, with the
// euro sign as currency symbol whatever the system's currency is.

#include <QLocale>
#include <QString>

#include "DelphiTypes.h"

namespace kelmoria {

inline constexpr const char* kSalesCurrencySymbol = "€";

// The main window's start: the system's number format becomes the
// program's default (QLocale()), so later changes of the system's format
// settings no longer reach it, and the currency symbol becomes "€".
void ApplySalesFormatSettings();
// "€", or the symbol of the format in force.
QString SalesCurrencySymbol();

// A money value with the marks of QLocale() and the currency symbol where
// that locale puts it ("1.234,50 €" in German, "€1,234.50" in English);
// exact digits, rounded half away from zero to the decimals as the
// database stores them.
QString CurrencyText(Currency value, int decimals = 2);
// The same number without a currency symbol ("-1.234,50").
QString AmountText(Currency value, int decimals = 2);

}  // namespace kelmoria
