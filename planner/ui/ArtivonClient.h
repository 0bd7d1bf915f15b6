#pragma once
// The planner's side of the configurator control: while the control is
// attached it draws its article preview through a viewer of the planner
// inside a window of its own and asks the planner for pictures of it;
// blocks built meanwhile are kept in the pool until it is detached.

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ArtivonXqvo_TLB.h"

namespace kelmoria {

class TGLSceneManager;

using TPreviewViewOptions = std::map<std::string, std::string>;

// A block viewer on the planner's pool, shown inside a control window.
class IArtivonPreview {
 public:
  virtual ~IArtivonPreview() = default;
  virtual TArtivonWindow Window() const = 0;
  // Sized to the window's client rectangle.
  virtual void FitToWindow(TArtivonWindow Window) = 0;
  // It and each of its parents visible.
  virtual bool IsShown() const = 0;
  virtual TPreviewViewOptions ViewOptions() const = 0;
  virtual void SetViewOptions(const TPreviewViewOptions& Options) = 0;
  virtual void LoadSalesX(int ArticleIndex, IArtivonX& Control, const TArtivonBytes& Layers, const TArtivonBytes& BlockList,
                          const TArtivonBytes& Versions) = 0;
  virtual void LoadSalesOFML(int ArticleIndex, IArtivonX& Control, int OldID, const std::string& ODB2D,
                             const std::string& ODB3D) = 0;
  // Renders into the picture (its size stays).
  virtual void GetBitmap(QImage& Picture) = 0;
};

struct TArtivonClientSlots {
  // A preview viewer inside the window, shown. Null: no preview drawn.
  std::function<std::unique_ptr<IArtivonPreview>(TArtivonWindow Window)> CreatePreview;
  // The planner's message box.
  std::function<void(const std::string& Text)> ShowMessage;
};

class TArtivonClient {
 public:
  TArtivonClient(TGLSceneManager& Scene, TArtivonClientSlots Slots);
  ~TArtivonClient();

  // Hooks the draw, position and picture events and caches new blocks.
  void Attach(IArtivonX& Control);
  // Unhooks draw and picture (the position event does nothing without a
  // preview), frees the preview and the blocks no graphic uses.
  void Detach(IArtivonX& Control);
  IArtivonX* Control() const { return control_; }
  IArtivonPreview* Preview() const { return preview_.get(); }

  // An empty type frees the preview and keeps its view options for the next.
  void Draw2(TArtivonWindow Window, const std::string& ArticleType);
  void UpdatePosition(TArtivonWindow Window);
  // BMP file bytes of a 24-bit picture; blank without a preview.
  TArtivonBytes GetBitmap3D(int Width, int Height);

 private:
  void FreePreview();

  TGLSceneManager& scene_;
  TArtivonClientSlots slots_;
  IArtivonX* control_ = nullptr;
  std::unique_ptr<IArtivonPreview> preview_;
  std::optional<TPreviewViewOptions> savedOptions_;
};

}  // namespace kelmoria
