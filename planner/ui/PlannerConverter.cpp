// DWG and DXF drawings through the converter program: the upload
// permission, one conversion at a time, and the block it hands back.
#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QFileDialog>
#include <QFileInfo>

#include <pugixml.hpp>

#include "CadopusClient.h"
#include "DlgAllowInternetForDWGConvert.h"
#include "GLInteractor.h"
#include "GLRoom.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "UnitConfig.h"
#include "qvoException.h"

namespace kelmoria {

bool TForm_Main::ConversionServiceSet() {
  return !TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, "\\Software\\Tarvik\\Kelmoria5\\Cadopus", "ServiceHost")
              .empty();
}

bool TForm_Main::AskConverterUploadConsent() {
  if (!qvoConfig) return false;
  // A refusal is asked again, even when it was to be remembered.
  if (qvoConfig->CadopusAskAgain() || !qvoConfig->CadopusInternetAllowed()) {
    TFrmDlgAllowInternetForDWGConvert dialog(this);
    const int result = RunConsentDialog ? RunConsentDialog(dialog) : dialog.exec();
    qvoConfig->SetCadopusInternetAllowed(result == QDialog::Accepted);
    qvoConfig->SetCadopusAskAgain(!dialog.CheckBoxDontAsk->isChecked());
  }
  return qvoConfig->CadopusInternetAllowed();
}

void TForm_Main::StartConversion(const QString& FileName, bool As2D) {
  if (converter_) throw Tqvo_exception(Translate("Es läuft bereits ein DWG-Import"));
  auto client = std::make_unique<cadopus::TCadopusClient>(ConverterProgram);
  auto* c = client.get();
  c->OnCadopusFinished = [this](const std::string& Block) { CadopusFinished(Block); };
  c->OnCadopusClosed = [this] { ConverterClosed(); };
  if (!c->Start()) throw Tqvo_exception(Translate("Der Konverter Cadopus konnte nicht gestartet werden."));
  c->Advise();
  // The call comes back at once; the converter's window takes over.
  if (c->Cadopus(FileName.toStdString(), As2D, AccessToken) < 0)
    throw Tqvo_exception(Translate("Der Konverter Cadopus hat die Zeichnung abgelehnt."));
  converter_ = std::move(client);
}

void TForm_Main::ImportDrawing(const QString& FileName, bool As2D) {
  try {
    StartConversion(FileName, As2D);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
  }
}

void TForm_Main::CadopusFinished(const std::string& BlockXML) {
  if (isWindow()) activateWindow();
  // Placed with the mouse only in the plan of the window in front.
  QWidget* active = QApplication::activeWindow();
  const bool place = (tabs_->currentIndex() == 0 && (!active || active == this)) ||
                     (active && active->objectName() == "FormVorgangEdit") ||
                     (parentWidget() && parentWidget()->objectName() == "FrameqvoPlanung1");
  {
    const TDecimalPointScope point;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    pugi::xml_document doc;
    try {
      if (doc.load_buffer(BlockXML.data(), BlockXML.size()) &&
          std::string(doc.child("XML").attribute("type").value()) == "Kelmoria block") {
        std::vector<int> oldIDs, newIDs;
        if (TGLObjectContainer* c = scene_->LoadBlockXML(doc.child("XML"), oldIDs, newIDs, place, true)) {
          undo_.BeginTransaction(Translate("Block einfügen"));
          undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(c, &undo_));
          undo_.EndTransaction();
        }
      }
    } catch (const std::exception& e) {
      // The client stays until the converter's window closes.
      ShowError(Q(e.what()));
      return;
    }
  }
  viewer_->setFocus();
  ApplyRenderModes();
  ConverterClosed();
}

}  // namespace kelmoria
