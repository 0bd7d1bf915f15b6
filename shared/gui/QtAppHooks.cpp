/*
 * Connects the application hooks in SharedSlots to Qt. RegisterQtAppHooks only stores the
 * callbacks; each looks up the application when it is called, so registering does not need one
 * yet. The open hook goes through ShellOpenUrl, and the language hook through
 * InstallQtTranslation, which keeps the one installed translator between calls.
 */
#include "QtAppHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>
#include <QUrl>

#include "AppHooks.h"
#include "SharedSlots.h"

namespace kelmoria {

QUrl ShellOpenUrl(const std::string& target) {
  const QString t = QString::fromStdString(target);
  // Only these schemes: "notes:2024.txt" is a file name, not a URL.
  static const QRegularExpression scheme(QStringLiteral("^(mailto|https?|file):"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (scheme.match(t).hasMatch()) return QUrl(t, QUrl::TolerantMode);
  return QUrl::fromLocalFile(t);
}

void RegisterQtAppHooks() {
  auto& hooks = SharedSlots().App;
  // Returns once no events are pending, or after about 50 ms, so a steady flow of events cannot
  // hold the caller.
  hooks.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
  hooks.LogicalDpi = []() -> int {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // 0 stands for an unknown resolution, as in a program without windows or without a screen.
    if (!app || !QGuiApplication::primaryScreen()) return 0;
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  };
  hooks.ShellOpen = [](const std::string& target) { return QDesktopServices::openUrl(ShellOpenUrl(target)); };
  hooks.TranslateToolkit = [](const std::string& language) { InstallQtTranslation(language); };
}

bool InstallQtTranslation(const std::string& language) {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  // one translator of Qt's texts per program, replaced when the language changes
  static QPointer<QTranslator> installed;
  // The old translator goes before the new one is loaded, so a language without a catalogue leaves
  // Qt's texts in English. The QPointer turns null if the application, its parent, has already
  // deleted the translator, which prevents a second delete.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // Qt's own texts are English
  if (language == "en") return true;
  auto* translator = new QTranslator(app);
  // "qt_de" pulls in qtbase_de and the other modules' catalogues
  if (!translator->load(QStringLiteral("qt_") + QString::fromStdString(language),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  // Remembered only after a successful load, so the next call removes exactly what was installed.
  installed = translator;
  return true;
}

}  // namespace kelmoria
