#include "CadopusClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "CadopusProtocol.h"
#include "Translation.h"

namespace kelmoria::cadopus {

using nlohmann::json;

TCadopusClient::TCadopusClient(QString aProgramFile, QObject* parent)
    : QObject(parent), FProcess(new QProcess), FProgramFile(std::move(aProgramFile)) {
  if (FProgramFile.isEmpty()) FProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Cadopus");
  FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(FProcess, &QProcess::readyReadStandardOutput, this, &TCadopusClient::ReadLines);
}

TCadopusClient::~TCadopusClient() {
  disconnect(FProcess, nullptr, this, nullptr);
  if (FProcess->state() == QProcess::NotRunning) {
    delete FProcess;
    return;
  }
  // The end of its input tells the converter that the object was released;
  // its window stays. The process object goes only when the converter has
  // ended, so that it is reaped and never killed by us.
  FProcess->closeWriteChannel();
  QObject::connect(FProcess, &QProcess::finished, FProcess, &QObject::deleteLater);
}

bool TCadopusClient::Start(int aTimeoutMs) {
  FProcess->start(FProgramFile, {QString::fromLatin1(kAutomationSwitch)});
  return FProcess->waitForStarted(aTimeoutMs);
}

void TCadopusClient::Write(const std::string& aLine) {
  const std::string l = aLine + "\n";
  FProcess->write(l.data(), static_cast<qint64>(l.size()));
  FProcess->waitForBytesWritten(1000);
}

void TCadopusClient::Advise() { Write(json{{"op", "advise"}}.dump()); }
void TCadopusClient::Unadvise() { Write(json{{"op", "unadvise"}}.dump()); }

std::int32_t TCadopusClient::Cadopus(const std::string& aFileName, bool a2DMode, const std::string& aToken,
                                     int aTimeoutMs) {
  FResult.reset();
  Write(json{{"op", "call"}, {"dispid", kDispidCadopus}, {"method", "Cadopus"}, {"aFileName", aFileName},
             {"a2DMode", a2DMode}, {"aToken", aToken}}
            .dump(-1, ' ', false, json::error_handler_t::replace));
  QElapsedTimer t;
  t.start();
  while (!FResult && t.elapsed() < aTimeoutMs && FProcess->state() == QProcess::Running) {
    FProcess->waitForReadyRead(50);
    ReadLines();
  }
  if (!FResult) {
    // never connected: released, a silent converter would live on unseen
    FProcess->kill();
    FProcess->waitForFinished(2000);
    throw std::runtime_error(_("Der Konverter antwortet nicht"));
  }
  return *FResult;
}

void TCadopusClient::ReadLines() {
  FPending += FProcess->readAllStandardOutput();
  int pos;
  while ((pos = FPending.indexOf('\n')) >= 0) {
    const std::string line = FPending.left(pos).toStdString();
    FPending.remove(0, pos + 1);
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    if (j.contains("event") && j["event"].is_string()) {
      const std::string e = j["event"].get<std::string>();
      if (e == "OnCadopusFinished" && OnCadopusFinished && j.contains("aqvoBlock") && j["aqvoBlock"].is_string())
        OnCadopusFinished(j["aqvoBlock"].get<std::string>());
      else if (e == "OnCadopusClosed" && OnCadopusClosed)
        OnCadopusClosed();
    } else if (j.contains("result") && j["result"].is_number_integer()) {
      FResult = j["result"].get<std::int32_t>();
    }
  }
}

}  // namespace kelmoria::cadopus
