// "Voreinstellungen speichern": the working settings as the defaults file
// every new planning starts from.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTabBar>

#include <pugixml.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BZip2Streams.h"
#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "UnitConfig.h"

namespace kelmoria {

// Without a qvoConfig the file lies in the home directory.
QString TForm_Main::DefaultsFileName() const {
  return Q(qvoConfig ? qvoConfig->UserPfad() : QDir::homePath().toStdString()) + "/defaults.qvv";
}

// The scene's settings go into settings_, from there into an XML tree, and packed into the file.
// True comes back only after the rename has worked; a std::exception on the way is shown to the
// user and gives false.
bool TForm_Main::SaveDefaultsScene() {
  // Restores cursor and bar on every way out, including an exception; hiding a bar that was never
  // shown does no harm.
  struct TRestore {
    QProgressBar* bar;
    TRestore(QProgressBar* b) : bar(b) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TRestore() {
      QApplication::restoreOverrideCursor();
      bar->hide();
    }
  } restore(progress_);
  try {
    CaptureSceneSettings(*scene_, settings_);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML");
    root.append_attribute("type") = "Kelmoria scene";
    root.append_attribute("version") = 1;
    WriteSettingsBlock(root, settings_);
    if (tabs_->currentIndex() != 1) {
      progress_->setFormat(T("Komprimierung"));
      progress_->setValue(0);
      progress_->show();
    }
    std::ostringstream xml;
    doc.save(xml, "", pugi::format_raw);
    TMemoryStream source(xml.str()), packed;
    // At least 1, so that an empty source cannot divide by zero. A position of 50,000 in 200,000
    // bytes gives 25.
    const double total = std::max<double>(1, static_cast<double>(source.Size()));
    BZCompressStream(&source, &packed, [&](TStream& Sender) {
      progress_->setValue(static_cast<int>(std::min(100.0, Sender.Position() / total * 100)));
    });
    // Written whole beside the old file and then put in its place; the
    // stream's state is checked itself, as buffered writes hide a short one.
    const std::filesystem::path file = DefaultsFileName().toStdString();
    // A folder that could not be made is noticed below, when the stream fails to open; the rename
    // sets ec anew.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".part";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(packed.Memory(), static_cast<std::streamsize>(packed.Size()));
      // Closing flushes the last bytes, so it must come before the test of the stream and before
      // the rename.
      out.close();
      if (out) std::filesystem::rename(temp, file, ec);
      if (!out || ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error((T("Die Voreinstellungen können nicht gespeichert werden: ") + DefaultsFileName()).toStdString());
      }
    }
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

}  // namespace kelmoria
