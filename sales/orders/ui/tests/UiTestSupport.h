#pragma once
// Windows of the documents on a real tenant, and their screenshots when
// KELMORIA_SCREENSHOTS names a folder.
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "OrdersTestSupport.h"

namespace kelmoria::testsupport {

inline void Screenshot(QWidget& w, const char* name) {
  const char* dir = std::getenv("KELMORIA_SCREENSHOTS");
  if (!dir || !*dir) return;
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace kelmoria::testsupport
