#include "QtAppHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include "AppHooks.h"

namespace kelmoria {

void InstallQtAppHooks() {
  auto& hooks = AppHooks();
  hooks.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
  hooks.LogicalDpi = []() -> int {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !QGuiApplication::primaryScreen()) return 0;
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  };
  hooks.ShellOpen = [](const std::string& target) {
    const QString t = QString::fromStdString(target);
    const QUrl url = t.contains(QStringLiteral("://")) ? QUrl(t) : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
  };
}

}  // namespace kelmoria
