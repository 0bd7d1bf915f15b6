/*
 * Checks how targets become URLs, that a mail link reaches the desktop through the hook, and that
 * setting up the translation also switches Qt's own texts. The last two tests register the real
 * hooks in the shared slots and change process-wide state: a URL handler, the LANGUAGE variable
 * and the translation. They undo these changes at their end. The translation test needs a running
 * application object, because InstallQtTranslation returns early without one.
 */
#include "QtAppHooks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QObject>

#include <cstdlib>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "MissingDependency.h"
#include "Translation.h"

namespace {

using namespace kelmoria;

// The upper-case MAILTO shows that the scheme is matched without regard to case, and QUrl then
// reports it in lower case. "notes:2024.txt" has a colon but no listed scheme, so it comes back as
// a file.
TEST(ShellOpen, UrlsWithASchemeStayUrlsEverythingElseIsAFile) {
  struct Case {
    const char* target;
    const char* scheme;
    const char* expected;  // the URL, or the local path for files
  } cases[] = {
      {"mailto:service@tarvik.de", "mailto", "mailto:service@tarvik.de"},
      {"MAILTO:service@tarvik.de?subject=Frage", "mailto", "mailto:service@tarvik.de?subject=Frage"},
      {"https://www.tarvik.de", "https", "https://www.tarvik.de"},
      {"http://www.tarvik.de/hilfe", "http", "http://www.tarvik.de/hilfe"},
      {"file:///tmp/B%C3%BCro/a.pdf", "file", "/tmp/Büro/a.pdf"},
      {"/home/anna/Büro Möbel/Bestätigung.pdf", "file", "/home/anna/Büro Möbel/Bestätigung.pdf"},
      {"notes:2024.txt", "file", "notes:2024.txt"},
      {"/opt/kelmoria/Hilfe/Kelmoria 5 Hilfe.chm", "file", "/opt/kelmoria/Hilfe/Kelmoria 5 Hilfe.chm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const QUrl url = ShellOpenUrl(c.target);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme().toStdString(), c.scheme);
    // File URLs are compared by decoded path, so "B%C3%BCro" must read back as "Büro".
    if (url.isLocalFile())
      EXPECT_EQ(url.toLocalFile().toStdString(), c.expected);
    else
      EXPECT_EQ(url.toString().toStdString(), c.expected);
  }
}

// Stands in for the desktop's mail program and records each URL it is given. It must be a QObject
// with a slot, because setUrlHandler calls the method by its name.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Opened;
 public slots:
  void Open(const QUrl& url) { Opened << url; }
};

TEST(ShellOpen, TheHookHandsTheMailLinkToTheDesktopAsAUrl) {
  RegisterQtAppHooks();
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
  EXPECT_TRUE(SharedSlots().App.ShellOpen("mailto:service@tarvik.de"));
  // The handler must go before catcher leaves scope, and ahead of the ASSERT, which may end the
  // test early.
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  ASSERT_EQ(catcher.Opened.size(), 1);
  EXPECT_EQ(catcher.Opened[0], QUrl(QStringLiteral("mailto:service@tarvik.de")));
}

// The translation set-up of a program with windows switches Qt's own texts
// (the standard buttons of every message box) to the program's language.
TEST(QtTranslation, TheSetUpSwitchesQtsOwnTextsToTheLanguage) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
    KELMORIA_SKIP_MISSING("Qt's German catalogue (qt6-translations-l10n)");
  const char* before = std::getenv("LANGUAGE");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  RegisterQtAppHooks();
  struct Case {
    const char* language;
    const char* yes;
    const char* no;
    const char* cancel;
  } cases[] = {
      {"de_DE", "&Ja", "&Nein", "Abbrechen"},
      {"en_GB", "&Yes", "&No", "Cancel"},  // back to Qt's own English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ::setenv("LANGUAGE", c.language, 1);
    // The folder does not exist, so the expected words can only come from Qt's own catalogue. The
    // second case also shows that the German translator is removed again.
    InitTranslation("/nonexistent-locale");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), c.yes);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No").toStdString(), c.no);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel);
  }
  SwitchTranslationOff();
  // The slots are shared by the whole process, so a hook left here would act on later tests too.
  SharedSlots().App.TranslateToolkit = nullptr;
  if (before)
    ::setenv("LANGUAGE", saved.c_str(), 1);
  else
    ::unsetenv("LANGUAGE");
}

}  // namespace

#include "QtAppHooksTest.moc"
