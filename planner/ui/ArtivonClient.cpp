/*
 * Answers the configurator control's events with a preview viewer that is made on demand. Attach
 * puts handlers into the control's events and turns block caching on; Draw2 then keeps one preview
 * for the current window and fills it with data fetched back from the control. Detach ends this
 * and lets the pool drop unused blocks. The control is held by plain pointer, so it must live
 * until Detach.
 */
#include "ArtivonClient.h"

#include <algorithm>

#include "GLBlockPool.h"
#include "GLSceneManager.h"
#include "OLE_Convert.h"
#include "Translation.h"

namespace kelmoria {

TArtivonClient::TArtivonClient(TGLSceneManager& Scene, TArtivonClientSlots Slots) : scene_(Scene), slots_(std::move(Slots)) {}

TArtivonClient::~TArtivonClient() {
  // Detach reaches into the control's events, so a control still attached must be alive here.
  if (control_) Detach(*control_);
}

void TArtivonClient::Attach(IArtivonX& Control) {
  if (scene_.BlockPool) scene_.BlockPool->CacheNewBlocks = true;
  auto& e = Control.Events();
  e.Onvqvox_GLArtivonDraw2 = [this](TArtivonWindow w, std::string& type) { Draw2(w, type); };
  e.Onvqvox_GLArtivonUpdatePosition = [this](TArtivonWindow w) { UpdatePosition(w); };
  e.Onvqvox_GetBitmap3D = [this](std::int32_t w, std::int32_t h, TArtivonBytes& bitmap) { bitmap = GetBitmap3D(w, h); };
  control_ = &Control;
}

void TArtivonClient::Detach(IArtivonX& Control) {
  auto& e = Control.Events();
  e.Onvqvox_GetBitmap3D = nullptr;
  e.Onvqvox_GLArtivonDraw2 = nullptr;
  // The preview goes before the pool is cleared, so that blocks only it used can go too.
  FreePreview();
  control_ = nullptr;
  if (scene_.BlockPool) {
    scene_.BlockPool->CacheNewBlocks = false;
    scene_.BlockPool->RemoveUnusedBlocks();
  }
}

void TArtivonClient::FreePreview() { preview_.reset(); }

void TArtivonClient::Draw2(TArtivonWindow Window, const std::string& ArticleType) {
  if (ArticleType.empty()) {
    if (preview_) {
      savedOptions_ = preview_->ViewOptions();
      FreePreview();
    }
    return;
  }
  // A preview belongs to one window; a request for another window replaces it.
  if (preview_ && preview_->Window() != Window) FreePreview();
  if (!preview_ && slots_.CreatePreview) {
    preview_ = slots_.CreatePreview(Window);
    if (!preview_) return;
    if (savedOptions_) preview_->SetViewOptions(*savedOptions_);
    preview_->FitToWindow(Window);
  }
  if (!preview_ || !preview_->IsShown() || !control_) return;
  // A preview that cannot be drawn stays as it was.
  try {
    if (ArticleType == "FOS") {
      TArtivonBytes blocks, versions;
      const TArtivonBytes layers = control_->vqvox_ArticleFOSGraphicLayerExt(0);
      control_->vqvox_ArticleFOSBlockList(0, blocks, versions);
      preview_->LoadSalesX(0, *control_, layers, blocks, versions);
    } else if (ArticleType == "OCD21") {
      std::string odb2D, odb3D;
      control_->vqvox_ArticleOCDBlockXML(0, odb2D, odb3D);
      preview_->LoadSalesOFML(0, *control_, 0, odb2D, odb3D);
    } else if (slots_.ShowMessage) {
      slots_.ShowMessage(_("Artikeltyp = ") + ArticleType);
    }
  } catch (const std::exception&) {
  }
}

void TArtivonClient::UpdatePosition(TArtivonWindow Window) {
  if (preview_) preview_->FitToWindow(Window);
}

TArtivonBytes TArtivonClient::GetBitmap3D(int Width, int Height) {
  // Sizes below 1 are raised to 1, since a QImage without area is null: 0 by -5 gives one white
  // pixel.
  QImage picture(std::max(Width, 1), std::max(Height, 1), QImage::Format_RGB888);
  picture.fill(Qt::white);
  if (preview_) preview_->GetBitmap(picture);
  return BitmapToBytes(picture);
}

}  // namespace kelmoria
