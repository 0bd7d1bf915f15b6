/*
 * Asks the translator slot anew on each call, so a translator set later still applies.
 */
#include "GridTexts.h"

namespace kelmoria::db {

QString GridText(const char* germanText) {
  const TGridTranslator& translator = PlatformDbQtSlots().GridTranslator;
  return translator ? translator(germanText) : QString::fromUtf8(germanText);
}

}  // namespace kelmoria::db
