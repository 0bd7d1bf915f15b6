#include "GridTexts.h"

namespace kelmoria::db {

namespace {
TGridTranslator& Translator() {
  static TGridTranslator t;
  return t;
}
}  // namespace

void SetGridTranslator(TGridTranslator translator) { Translator() = std::move(translator); }

QString GridText(const char* germanText) {
  return Translator() ? Translator()(germanText) : QString::fromUtf8(germanText);
}

}  // namespace kelmoria::db
