// Merkant: sales system and room planner.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "AppHooks.h"
#include "Registry.h"
#include "Unit1Sales.h"
#include "UnitConfig.h"
#include "UnitSalesShellHooks.h"
#include "UnitSalesStartUp.h"
#include "UnitSplash.h"
#include "Wiring.h"

namespace {

// The text of an exception for the user; a setting of another type names
// its file, key and value.
QString ErrorText(const std::exception& e, kelmoria::TWrongSettingOutcome outcome) {
  if (auto* wrong = dynamic_cast<const kelmoria::registry::ERegistryTypeError*>(&e))
    return QString::fromStdString(kelmoria::WrongSettingMessage(*wrong, outcome));
  return QString::fromUtf8(e.what());
}

void ShowError(const QString& text) {
  // An error raised again while its box is open (the window behind repaints)
  // is only logged: a box never opens over its own box.
  static bool showing = false;
  if (showing) return;
  showing = true;
  QMessageBox::critical(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"), text);
  showing = false;
}

// An exception that reaches the event loop would end the program without
// a word: it is shown, and the program goes on.
class TMerkantApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      spdlog::error("{}", e.what());
      ShowError(ErrorText(e, kelmoria::TWrongSettingOutcome::UseDefault));
    }
    return false;
  }
};

// ---- SIGTERM and SIGINT through the event loop ---------------------------------
// The handler only writes a byte; the loop reads it and closes the program
// as the main window's close does, asking the open windows.

int gSignalPipe[2] = {-1, -1};

void OnSignal(int signo) {
  const int saved = errno;
  const char c = static_cast<char>(signo);
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &c, 1);
  errno = saved;
}

// Installed again once the database client is loaded, which sets handlers
// of its own for these signals.
void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void CloseOnSignal(QPointer<kelmoria::TForm1Sales>* window) {
  char buf[16];
  while (::read(gSignalPipe[0], buf, sizeof buf) > 0) {
  }
  spdlog::info("end requested by a signal");
  if (*window && (*window)->isVisible()) {
    // asks the open windows; one that refuses keeps the program open
    (*window)->close();
    return;
  }
  // still starting: the windows of the start close as cancelled
  kelmoria::RequestTerminate();
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
}

// ---- start-up check -------------------------------------------------------------
// With KELMORIA_STARTUP_CHECK set, every dialog of the start writes its
// title and text to the error output; "close" also closes it as cancelled,
// so a start can be checked without anyone at the screen.
class TStartupCheck : public QObject {
 public:
  explicit TStartupCheck(bool close) : close_(close) {}
  bool eventFilter(QObject* obj, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(obj); dialog && dialog->isWindow()) {
        QString text = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) text += QStringLiteral(": ") + box->text();
        std::fprintf(stderr, "dialog %s: %s\n", qPrintable(dialog->objectName()), text.toUtf8().constData());
        std::fflush(stderr);
        if (close_) QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
      }
    }
    return false;
  }

 private:
  bool close_;
};

}  // namespace

int main(int argc, char** argv) {
  // before the database client is loaded, which chains to handlers it finds
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) == 0) InstallSignalHandlers();

  TMerkantApplication app(argc, argv);
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  const std::string programFile = QCoreApplication::applicationFilePath().toStdString();

  std::unique_ptr<TStartupCheck> check;
  if (qEnvironmentVariableIsSet("KELMORIA_STARTUP_CHECK")) {
    check = std::make_unique<TStartupCheck>(qEnvironmentVariable("KELMORIA_STARTUP_CHECK") == QStringLiteral("close"));
    app.installEventFilter(check.get());
  }

  QPointer<kelmoria::TForm1Sales> mainWindow;
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (gSignalPipe[0] >= 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&mainWindow] { CloseOnSignal(&mainWindow); });
  }

  // Every slot of the parts, the toolkit's hooks and the settings' message
  // boxes, before the settings are read (Wiring.cpp).
  kelmoria::WireMerkant();

  // Unit start-up: translation and its exclusions, then the settings object
  // and its message table.
  kelmoria::InitUnitConfig(programDir + "/locale");

  QApplication::setApplicationName(QStringLiteral("Kelmoria"));
  try {
    kelmoria::qvoConfig->BenutzerSetupAusführen();
  } catch (const std::exception& e) {
    // the per-user set-up does not stop the start
    spdlog::error("{}", e.what());
    ShowError(ErrorText(e, kelmoria::TWrongSettingOutcome::UseDefault));
  }

  QStringList params = QCoreApplication::arguments();
  if (!params.isEmpty()) params.removeFirst();
  auto splash = std::make_unique<kelmoria::TFormSplash>(programFile, params);
  splash->show();
  kelmoria::ProcessMessages();

  // The tenant and login side of the main data module.
  kelmoria::TSalesStartUpFactory dmMainFactory = kelmoria::SalesStartUpFactory();

  int rc = 0;
  std::unique_ptr<kelmoria::TForm1Sales> window;
  try {
    window = std::make_unique<kelmoria::TForm1Sales>(dmMainFactory);
    mainWindow = window.get();
    InstallSignalHandlers();
    window->showMaximized();
    window->StartUp();
    InstallSignalHandlers();
  } catch (const std::exception& e) {
    splash.reset();
    spdlog::error("start-up failed: {}", e.what());
    ShowError(ErrorText(e, kelmoria::TWrongSettingOutcome::EndProgram));
    window.reset();
    kelmoria::FinalizeUnitConfig();
    return 1;
  }
  splash.reset();

  if (check) {
    std::fprintf(stderr, "start-up done\n");
    std::fflush(stderr);
  }
  if (!kelmoria::TerminateRequested() && window->isVisible()) rc = app.exec();
  window.reset();
  kelmoria::FinalizeUnitConfig();
  // a start that ended after an error is no success
  if (kelmoria::SalesStartFailed() && rc == 0) rc = 1;
  return rc;
}
