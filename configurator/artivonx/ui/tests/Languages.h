#pragma once
// Runs a test body once per language with the built catalogues, and puts
// LANGUAGE and the translation back afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include <QCoreApplication>

#include "Translation.h"

namespace kelmoria::configurator::artivonx {

inline void ForEachLanguage(std::initializer_list<const char*> aLanguages, const std::function<void(int index)>& aBody) {
  const QByteArray saved = qgetenv("LANGUAGE");
  int index = 0;
  for (const char* language : aLanguages) {
    SCOPED_TRACE(language);
    qputenv("LANGUAGE", language);
    InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
    aBody(index++);
    SwitchTranslationOff();
  }
  if (saved.isNull())
    qunsetenv("LANGUAGE");
  else
    qputenv("LANGUAGE", saved);
}

}  // namespace kelmoria::configurator::artivonx
