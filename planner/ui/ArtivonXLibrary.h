#pragma once
// The real configurator control for the planner and its hosts: loads
// libArtivonX.so, makes the control inside a widget of the host and offers
// it as the planner's IArtivonX. Failures of the control become exceptions;
// its windows are handed to the planner as handles that resolve back to
// the widgets.

#include <memory>
#include <string>

#include "ArtivonXqvo_TLB.h"

class QWidget;

namespace kelmoria {

namespace artivonx {
class IArtivonX;
}

// The handle of a control window for draw requests (0 for none).
TArtivonWindow ArtivonWindowOf(QWidget* aWindow);
// The widget of a handle; null when it is gone or was never handed out.
QWidget* ArtivonWindowWidget(TArtivonWindow aWindow);

class TArtivonXLibrary final : public IArtivonX {
 public:
  // aLibrary: the file to load (empty: "libArtivonX.so" by the loader's
  // search path). Throws with the loader's message when it fails.
  explicit TArtivonXLibrary(QWidget* aParent, const std::string& aLibrary = {});
  ~TArtivonXLibrary() override;

  // The control's form, to be placed into the host's window.
  QWidget* Widget() const;
  artivonx::IArtivonX& Control() const { return *control_; }

  TArtivonXEvents& Events() override { return events_; }
  int vqvox_ArticleCount() override;
  TArtivonArticleBasics vqvox_ArticleBasics(int ArticleIndex) override;
  int vqvox_ArticleEditDialog(const TArtivonArticleKeys& Keys) override;
  void vqvox_ArticleFOSBlockList(int ArticleIndex, TArtivonBytes& BlockList, TArtivonBytes& Versions) override;
  TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int ArticleIndex) override;
  void vqvox_ArticleOCDBlockXML(int ArticleIndex, std::string& ODB2D, std::string& ODB3D) override;
  int vqvox_ArticleCheckDialog(const TArtivonArticleKeys& Keys) override;
  int vqvox_ArticleCopyProfil(const TArtivonArticleKeys& Keys) override;
  int vqvox_ArticleRefresh(const TArtivonArticleKeys& Keys) override;
  int vqvox_CountCopyProfilManufID(const std::string& ManufacturerID) override;
  std::string vqvox_GetEditablePropertiesForPlausiPruefung(int ArticleIndex) override;
  void vqvox_GotoNamePath(const std::string& NamePath) override;
  std::string vqvox_GetLastSelectedNamePath() override;

 private:
  class TSink;
  TArtivonXEvents events_;
  std::unique_ptr<TSink> sink_;
  artivonx::IArtivonX* control_ = nullptr;
};

}  // namespace kelmoria
