// The library's one export and its start: the translation beside the host's
// program, the settings object and the window layer of the control's hooks.

#include <QApplication>
#include <QMessageBox>

#include <spdlog/spdlog.h>

#include "ArtivonXControl.h"
#include "ArtivonXRootNode.h"
#include "ConfiguratorArtivonXSlots.h"
#include "ConfiguratorControlSlots.h"
#include "FrmConnectionDefaults.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;

// The library is a program of its own to its host: its message boxes
// and the connection settings dialog.
void RegisterLibraryWindows() {
  auto& hooks = ConfiguratorControlSlots();
  hooks.ConnectionDialog = [](TCon_Properties& props) {
    return kelmoria::configurator::artivonx::ShowConnectionDefaults(props, false, QApplication::activeWindow());
  };
  hooks.ErrorMessage = [](const std::string& message) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("ArtivonX"), QString::fromStdString(message));
  };
  hooks.UserMessage = [](const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("ArtivonX"), QString::fromStdString(text));
  };
  kelmoria::configurator::artivonx::ConfiguratorArtivonXSlots().AskYesNo = [](const std::string& text) {
    return QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("ArtivonX"), QString::fromStdString(text),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
}

void StartLibrary() {
  static bool started = false;
  if (started) return;
  started = true;
  // the catalogues beside the host's program file
  InitUnitConfig((QCoreApplication::applicationDirPath() + "/locale").toStdString());
  RegisterLibraryWindows();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) kelmoria::artivonx::HRESULT CreateArtivonX(
    QWidget* aParent, kelmoria::artivonx::IArtivonX** aControl) {
  if (!aControl) return kelmoria::artivonx::E_POINTER;
  *aControl = nullptr;
  try {
    StartLibrary();
    *aControl = new kelmoria::configurator::artivonx::TArtivonX(aParent);
    return kelmoria::artivonx::S_OK;
  } catch (const std::exception& e) {
    spdlog::error("ArtivonX: {}", e.what());
    return kelmoria::artivonx::E_FAIL;
  } catch (...) {
    return kelmoria::artivonx::E_FAIL;
  }
}
