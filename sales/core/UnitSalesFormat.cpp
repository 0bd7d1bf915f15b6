#include "UnitSalesFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

#include "DisplayRounding.h"
#include "Translation.h"

namespace kelmoria {

namespace {
QString g_symbol;  // empty until the main window's start
}

QLocale SalesNumberLocale(const QLocale& system, const std::string& language) {
  if (system.language() == QLocale::C && language == "de") return QLocale(QLocale::German, QLocale::Germany);
  return system;
}

void ApplySalesFormatSettings() {
  QLocale::setDefault(SalesNumberLocale(QLocale::system(), CurrentLanguage()));
  g_symbol = QString::fromUtf8(kSalesCurrencySymbol);
}

QString SalesCurrencySymbol() { return g_symbol.isEmpty() ? QString::fromUtf8(kSalesCurrencySymbol) : g_symbol; }

QString AmountText(Currency value, int decimals) {
  const QLocale loc;
  const int d = std::clamp(decimals, 0, 4);
  const std::string s = RoundForDisplay(value, d).ToString(d);
  const bool negative = !s.empty() && s[0] == '-';
  const auto dot = s.find('.');
  const std::string whole = s.substr(negative ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (negative ? 1 : 0));
  QString number = loc.toString(QString::fromStdString(whole).toLongLong());
  if (dot != std::string::npos) number += loc.decimalPoint() + QString::fromStdString(s.substr(dot + 1));
  return negative ? loc.negativeSign() + number : number;
}

QString CurrencyText(Currency value, int decimals) {
  const QLocale loc;
  // the sign of the rounded digits: -0.005 shows as 0,00
  QString number = AmountText(value, decimals);
  const bool negative = number.startsWith(loc.negativeSign());
  if (negative) number.remove(0, loc.negativeSign().size());
  // The locale's own pattern (sign, symbol, spacing), shown for 7 and
  // filled with our digits, so no binary floating point touches the value.
  QString pattern = loc.toCurrencyString(negative ? -7LL : 7LL, SalesCurrencySymbol());
  pattern.replace(QLatin1Char('7'), number);
  return pattern;
}

QString DateText(const QDate& date) {
  const QLocale loc;
  QString format = loc.dateFormat(QLocale::ShortFormat);
  // Qt's short forms have two-digit years in most languages
  if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return loc.toString(date, format);
}

QString DateTimeText(const QDateTime& moment) {
  const QLocale loc;
  QString format = loc.timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return DateText(moment.date()) + QLatin1Char(' ') + loc.toString(moment.time(), format.trimmed());
}

}  // namespace kelmoria
