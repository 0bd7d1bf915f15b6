#pragma once
// The number format of the sales program: the user's marks (decimal and
// group separator) as they were when the main window was made, with the
// euro sign as currency symbol whatever the system's currency is.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <string>

#include "DelphiTypes.h"

namespace kelmoria {

inline constexpr const char* kSalesCurrencySymbol = "€";

// The number format for a system format and the interface's language
// ("de" or "en"): the system's, unless it is the plain C locale (no
// regional settings at all), where a German interface takes the German
// marks rather than showing "1.00" beside German words.
QLocale SalesNumberLocale(const QLocale& system, const std::string& language);

// The main window's start: the number format of SalesNumberLocale becomes
// the program's default (QLocale()), so later changes of the system's
// format settings no longer reach it, and the currency symbol becomes "€".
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

// A date in the short form of QLocale() with the year in four digits
// ("29.12.2026", "12/29/2026"), as the sales windows show dates.
QString DateText(const QDate& date);
// That date and the time of day with seconds, without the time zone
// ("29.12.2026 14:05:09"): the stamps of lock remarks.
QString DateTimeText(const QDateTime& moment);

}  // namespace kelmoria
