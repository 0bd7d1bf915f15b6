#pragma once
// The client side of the converter's automation interface: starts a
// converter process of its own, connects the event sink and asks for one
// conversion. Events arrive through the caller's event loop.

#include <QObject>
#include <QProcess>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelmoria::cadopus {

class TCadopusClient : public QObject {
  Q_OBJECT
 public:
  // aProgramFile: the converter program; empty: "Cadopus" beside this program.
  explicit TCadopusClient(QString aProgramFile = {}, QObject* parent = nullptr);
  // Releases the object: the converter's window stays until the user ends it.
  // The process lives on without this client; it is reaped once it ends.
  ~TCadopusClient() override;

  // Starts the converter process; false when it cannot be started.
  bool Start(int aTimeoutMs = 10000);
  void Advise();
  void Unadvise();
  // The HRESULT of the call; the conversion itself runs afterwards in the
  // converter. Raises when the converter does not answer in time; that
  // converter is ended first.
  std::int32_t Cadopus(const std::string& aFileName, bool a2DMode, const std::string& aToken,
                       int aTimeoutMs = 10000);

  // May come more than once; the client may release the object on the first.
  std::function<void(const std::string& aqvoBlock)> OnCadopusFinished;
  std::function<void()> OnCadopusClosed;

  QProcess& Process() { return *FProcess; }

 private:
  void Write(const std::string& aLine);
  void ReadLines();
  // Not owned by value: QProcess ends its child when it is destroyed.
  QProcess* FProcess;
  QString FProgramFile;
  QByteArray FPending;
  std::optional<std::int32_t> FResult;
};

}  // namespace kelmoria::cadopus
