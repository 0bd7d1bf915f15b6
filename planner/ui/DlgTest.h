#pragma once
// The configurator for a planner without a host that inserts articles:
// the control fills a window of its own ("MiniViewer Test"), and the article
// it shows is drawn by a block viewer inside the control's preview window.
// Also the block viewer as the preview of an attached control.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "ArtivonClient.h"
#include "DlgBlockViewer.h"

namespace kelmoria {

class IArtivonXGraphics;
class TGLBlockPool;
class TGLSceneManager;

// What the scene imports ask of the control: the control itself when it
// answers them, the loaded library's control through a bridge, else null
// (an import then uses the blocks the pool has).
class TArtivonGraphics {
 public:
  explicit TArtivonGraphics(IArtivonX& Control);
  ~TArtivonGraphics();
  IArtivonXGraphics* get() const { return graphics_; }

 private:
  std::unique_ptr<IArtivonXGraphics> bridge_;
  IArtivonXGraphics* graphics_ = nullptr;
};

// The view options record as the client keeps it between previews.
TPreviewViewOptions ToPreviewOptions(const TBlockViewOptions& Options);
TBlockViewOptions FromPreviewOptions(const TPreviewViewOptions& Options);

// A block viewer on the pool, embedded in a window of the control.
class TBlockViewerPreview final : public IArtivonPreview {
 public:
  TBlockViewerPreview(TArtivonWindow Window, TGLBlockPool* Pool);
  ~TBlockViewerPreview() override;
  TGLBlockViewer* Viewer() const { return viewer_; }

  TArtivonWindow Window() const override { return window_; }
  void FitToWindow(TArtivonWindow Window) override;
  bool IsShown() const override;
  TPreviewViewOptions ViewOptions() const override;
  void SetViewOptions(const TPreviewViewOptions& Options) override;
  void LoadSalesX(int ArticleIndex, IArtivonX& Control, const TArtivonBytes& Layers, const TArtivonBytes& BlockList,
                  const TArtivonBytes& Versions) override;
  void LoadSalesOFML(int ArticleIndex, IArtivonX& Control, int OldID, const std::string& ODB2D,
                     const std::string& ODB3D) override;
  void GetBitmap(QImage& Picture) override;

 private:
  TArtivonWindow window_;
  QPointer<TGLBlockViewer> viewer_;
};

class Ttest_form : public QDialog {
 public:
  // The control inside the panel; by default the configurator library's.
  using TControlFactory = std::function<std::unique_ptr<IArtivonX>(QWidget* Panel)>;
  // Throws when the control cannot be made.
  Ttest_form(TGLSceneManager& Owner, QWidget* Parent, const TControlFactory& MakeControl = {});
  ~Ttest_form() override;

  QWidget* Panel3 = nullptr;
  IArtivonX& Control() const { return *control_; }
  TArtivonClient& Client() { return client_; }
  // The viewer of the current preview, null while there is none.
  TGLBlockViewer* BlockViewer() const;

  // The accepted article into the viewer.
  void ArticleLoaded();
  void DrawArticle(TArtivonWindow Window, const std::string& ArticleType);
  void UpdatePosition(TArtivonWindow Window);
  void ClearBlockPool();

  std::function<void(const std::string& Text)> ShowMessage;

 private:
  TGLSceneManager& owner_;
  std::unique_ptr<IArtivonX> control_;
  TArtivonClient client_;
};

// "Artivon öffnen" without a host: the test window over the planning,
// shown modally (or handed to Run); an accepted article is inserted into
// the scene on the mouse (one undo step) and closes the window. Throws when
// the control cannot be made or the article cannot be inserted; the blocks
// kept for the previews go with the window.
void RunArtivonTestWindow(TGLSceneManager& Scene, QWidget* Parent, const std::function<void(const std::string&)>& ShowMessage,
                          const Ttest_form::TControlFactory& MakeControl = {}, const std::function<void(Ttest_form&)>& Run = {});

}  // namespace kelmoria
