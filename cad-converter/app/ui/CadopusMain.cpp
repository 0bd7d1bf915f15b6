/*
 * Starts the application and, with the automation switch, serves a client over standard input and
 * output from the same event loop. A socket notifier turns input into lines for the automation
 * object, which writes its answers back through the channel. Window and server live in an inner
 * block, so both are gone before the configuration is finalized. On the way out the window goes
 * before the server, so that its closed event can still be delivered.
 */
#include "CadopusMain.h"

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QSurfaceFormat>

#include <cstring>
#include <memory>

#include "Frm_UserInterface.h"
#include "GLRenderer.h"
#include "UnitCadopus.h"
#include "UnitConfig.h"

namespace kelmoria::cadopus {

namespace {

// The client's channel: standard input for requests, the original
// standard output for answers and events. Everything else the process
// prints goes to standard error, so no stray output corrupts the channel.
class TStdioChannel {
 public:
  TStdioChannel() {
    // The real output must be duplicated before its descriptor is pointed at standard error; the
    // other way round the answers would go there too.
    FOut = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~TStdioChannel() {
    if (FOut >= 0) ::close(FOut);
  }
  // write() may take only part of the text, so the loop goes on from the bytes already done. An
  // error ends it.
  void WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (FOut >= 0 && done < text.size()) {
      const ssize_t n = ::write(FOut, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  // Complete lines read so far; false at the end of input.
  bool ReadLines(std::vector<std::string>& lines) {
    char buf[65536];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return false;
    FPending.append(buf, static_cast<std::size_t>(n));
    std::size_t pos;
    while ((pos = FPending.find('\n')) != std::string::npos) {
      lines.push_back(FPending.substr(0, pos));
      FPending.erase(0, pos + 1);
    }
    return true;
  }

 private:
  int FOut = -1;
  std::string FPending;
};

}  // namespace

QString DrawingFromArguments(const QStringList& aArguments) {
  for (qsizetype i = 1; i < aArguments.size(); ++i)
    if (!aArguments[i].startsWith('-')) return aArguments[i];
  return {};
}

void OpenNamedDrawing(TFormUserInterface& aWindow, const QString& aFileName) {
  // OpenFile throws on failure, and no exception may reach the Qt event loop, which runs this from
  // a timer.
  try {
    aWindow.OpenFile(aFileName.toStdString());
  } catch (const std::exception& e) {
    TFormUserInterface::MessageHandler()(&aWindow, QString::fromUtf8(e.what()));
  }
}

int CadopusMain(int argc, char** argv, const std::function<void()>& aWire,
                const std::function<void(TFormUserInterface&)>& aWindowCreated) {
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kAutomationSwitch) == 0) automation = true;
  std::unique_ptr<TStdioChannel> channel;
  // Created before QApplication, so that output printed during the start already goes to standard
  // error.
  if (automation) channel = std::make_unique<TStdioChannel>();

  QSurfaceFormat::setDefaultFormat(gl::CompatibilityFormat());
  QApplication app(argc, argv);
  if (aWire) aWire();
  kelmoria::InitUnitConfig(QCoreApplication::applicationDirPath().toStdString() + "/locale");
  QApplication::setApplicationName(QStringLiteral("Cadopus"));

  int rc = 0;
  {
    std::unique_ptr<TFormUserInterface> window;
    try {
      window = std::make_unique<TFormUserInterface>();
    } catch (const std::exception& e) {
      TFormUserInterface::MessageHandler()(nullptr, QString::fromStdString(e.what()));
      // This return bypasses the end of the function, so it has to finalize the configuration
      // itself.
      kelmoria::FinalizeUnitConfig();
      return 1;
    }
    std::unique_ptr<TCadopus> server;
    std::unique_ptr<QSocketNotifier> notifier;
    if (channel) {
      server = std::make_unique<TCadopus>(*window, [&channel](const std::string& l) { channel->WriteLine(l); });
      notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
        std::vector<std::string> lines;
        const bool open = channel->ReadLines(lines);
        for (const std::string& l : lines)
          if (server) server->HandleLine(l);
        if (!open) {
          // the client released the object
          notifier->setEnabled(false);
          // From here on server is null, which the loop above and the shutdown below test for.
          server.reset();
        }
      });
    }
    window->show();
    // A drawing named on the command line opens once the window is up.
    if (const QString drawing = DrawingFromArguments(QCoreApplication::arguments()); !drawing.isEmpty())
      QTimer::singleShot(0, window.get(), [w = window.get(), drawing] { OpenNamedDrawing(*w, drawing); });
    if (aWindowCreated) aWindowCreated(*window);
    rc = app.exec();
    notifier.reset();
    window.reset();  // fires the closed event while the client listens
    if (server) server->DetachWindow();
    server.reset();
  }
  kelmoria::FinalizeUnitConfig();
  return rc;
}

}  // namespace kelmoria::cadopus
