#pragma once
// Windows of the documents on a real tenant, and their screenshots when
// KELMORIA_SCREENSHOTS names a folder.
#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <functional>

#include <cstdlib>
#include <string>

#include "OrdersTestSupport.h"
#include "Translation.h"

namespace kelmoria::testsupport {

inline void Screenshot(QWidget& w, const char* name) {
  const char* dir = std::getenv("KELMORIA_SCREENSHOTS");
  if (!dir || !*dir) return;
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Runs body with the English catalogue built next to the test, then
// switches the translation off and restores LANGUAGE.
inline void InEnglish(const std::function<void()>& body) {
  const QByteArray language = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "en");
  InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
  if (CurrentLanguage() == "en")
    body();
  else
    ADD_FAILURE() << "no English catalogue";
  SwitchTranslationOff();
  if (language.isNull())
    qunsetenv("LANGUAGE");
  else
    qputenv("LANGUAGE", language);
}

}  // namespace kelmoria::testsupport
