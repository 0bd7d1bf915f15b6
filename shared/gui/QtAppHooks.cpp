#include "QtAppHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

#include "AppHooks.h"

namespace kelmoria {

QUrl ShellOpenUrl(const std::string& target) {
  const QString t = QString::fromStdString(target);
  // Only these schemes: "notes:2024.txt" is a file name, not a URL.
  static const QRegularExpression scheme(QStringLiteral("^(mailto|https?|file):"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (scheme.match(t).hasMatch()) return QUrl(t, QUrl::TolerantMode);
  return QUrl::fromLocalFile(t);
}

void InstallQtAppHooks() {
  auto& hooks = AppHooks();
  hooks.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
  hooks.LogicalDpi = []() -> int {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !QGuiApplication::primaryScreen()) return 0;
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  };
  hooks.ShellOpen = [](const std::string& target) { return QDesktopServices::openUrl(ShellOpenUrl(target)); };
}

}  // namespace kelmoria
