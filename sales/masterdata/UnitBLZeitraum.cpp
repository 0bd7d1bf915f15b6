/*
 * Computes the start and end of a preset period from a given moment; rolling presets end at that
 * moment, calendar presets at the last second of their last day.
 */
#include "UnitBLZeitraum.h"

#include <chrono>

namespace kelmoria {

namespace {

TDateTime Tag(std::chrono::year_month_day d) { return TDateTime::FromSysDays(std::chrono::sys_days(d)); }
// A day counts 1.0, so 86399/86400 gives 23:59:59 of the same day.
TDateTime TagesEnde(std::chrono::year_month_day d) { return TDateTime(Tag(d).Value() + (86399.0 / 86400.0)); }

}  // namespace

bool BLZeitraum(int item, TDateTime now, TDateTime& von, TDateTime& bis) {
  using namespace std::chrono;
  const year_month_day heute(now.ToSysDays());
  const year_month monat(heute.year(), heute.month());
  switch (item) {
    case 0:
      von = TDateTime(now.Value() - 28);
      bis = now;
      return true;
    case 1:
      von = Tag(monat / 1);
      bis = TagesEnde(monat / last);
      return true;
    case 2: {
      // Month arithmetic carries into the year: January 2024 minus one month is December 2023.
      const year_month vorher = monat - months(1);
      von = Tag(vorher / 1);
      bis = TagesEnde(vorher / last);
      return true;
    }
    case 3:
      von = Tag((monat - months(6)) / 1);
      bis = now;
      return true;
    case 4:
      von = Tag(heute.year() / January / 1);
      bis = TagesEnde(heute.year() / December / 31);
      return true;
    default:
      return false;
  }
}

}  // namespace kelmoria
