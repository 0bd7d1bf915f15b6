/*
 * Shows the article of an embedded configurator control in a block viewer and can insert it into
 * the planning. When the control reports an accepted article, the handler reads its graphics and
 * hands them to the viewer or to the scene's import. "FOS" articles go by layers, block list and
 * versions, the others by a 2D and a 3D text. While loading, the receiver can ask the control for
 * more through a short-lived adapter. The window's handlers have to be cleared before the control
 * goes.
 */
#include "DlgTest.h"

#include <QPainter>
#include <QVBoxLayout>

#include <sstream>

#include "ArtivonXLibrary.h"
#include "GLBlockPool.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "IArtivonX.h"
#include "QtText.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

namespace {

namespace ax = artivonx;

// The loaded control's own methods for the scene imports; a failing call
// counts as "nothing", as the imports then refuse what they lack.
class TLibraryGraphics final : public IArtivonXGraphics {
 public:
  explicit TLibraryGraphics(ax::IArtivonX& Control) : c_(Control) {}
  std::string vqvox_ArticleFOSMaterial(int ArticleIndex, const std::string& MaterialName) override {
    QByteArray jpeg;
    if (!ax::Succeeded(c_.vqvox_ArticleFOSMaterial(ArticleIndex, QString::fromStdString(MaterialName), jpeg))) return {};
    return jpeg.toStdString();
  }
  // The text goes in and comes back changed in the same variable. On failure the caller gets its
  // own text back, not an empty one as for the material above.
  std::string vqvox_ArticleOCDLayerXML(int ArticleIndex, const std::string& LayerText) override {
    QString text = QString::fromStdString(LayerText);
    if (!ax::Succeeded(c_.vqvox_ArticleOCDLayerXML(ArticleIndex, text))) return LayerText;
    return text.toStdString();
  }
  std::string vqvox_ArticleOCDBitmapXML(int ArticleIndex, const std::string& BitmapText) override {
    QString text = QString::fromStdString(BitmapText);
    if (!ax::Succeeded(c_.vqvox_ArticleOCDBitmapXML(ArticleIndex, text))) return BitmapText;
    return text.toStdString();
  }
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int ArticleIndex, const std::vector<std::uint8_t>& BlockList) override {
    QByteArray cxf;
    const QByteArray list(reinterpret_cast<const char*>(BlockList.data()), static_cast<qsizetype>(BlockList.size()));
    if (!ax::Succeeded(c_.vqvox_ArticleFOScxfGraphic(ArticleIndex, list, cxf))) return {};
    return {cxf.begin(), cxf.end()};
  }
  void vqvox_ArticleOCDGraphicXML(int ArticleIndex, std::string& GraphicXML) override {
    QString text = QString::fromStdString(GraphicXML);
    if (ax::Succeeded(c_.vqvox_ArticleOCDGraphicXML(ArticleIndex, text))) GraphicXML = text.toStdString();
  }

 private:
  ax::IArtivonX& c_;
};

// The fields of the record under their own names; positions as "x y z".
template <class F>
void ForEachFlag(TBlockViewOptions& O, F f) {
  // The one list of flags for both directions: a flag missing here would be neither kept nor
  // restored. The names are the map's keys, so both directions must use the same ones.
  f("Valid", O.Valid), f("HideDisplayMenu", O.HideDisplayMenu), f("CameraMode", O.CameraMode), f("Only2D", O.Only2D),
      f("Mixed2D3D", O.Mixed2D3D), f("Contour", O.Contour), f("Textured", O.Textured), f("TextureContour", O.TextureContour),
      f("Sketch", O.Sketch), f("Shaded", O.Shaded), f("WeakContour", O.WeakContour), f("ShowSnapPoints", O.ShowSnapPoints),
      f("ShowAxes", O.ShowAxes), f("ShowStatus", O.ShowStatus);
}

std::string VectorText(const gl::TAffineVector& V) {
  std::ostringstream s;
  // The classic locale writes a decimal point whatever the program's locale is, so 1.5 cannot
  // become "1,5", which TextVector would not read.
  s.imbue(std::locale::classic());
  s << V[0] << ' ' << V[1] << ' ' << V[2];
  return s.str();
}

gl::TAffineVector TextVector(const std::string& T, const gl::TAffineVector& Default) {
  std::istringstream s(T);
  s.imbue(std::locale::classic());
  gl::TAffineVector v;
  // All three numbers must be read: "1 2 3" gives the vector, while "1 2" or an empty text gives
  // Default as a whole, not a mixture.
  return s >> v[0] >> v[1] >> v[2] ? v : Default;
}

}  // namespace

// A control that answers the graphics calls itself is used directly, without a bridge. The bridge
// keeps a reference to the library's control, so this object must not outlive Control. It also
// owns what get() returns, so callers hold it in a local for the whole load.
TArtivonGraphics::TArtivonGraphics(IArtivonX& Control) {
  graphics_ = dynamic_cast<IArtivonXGraphics*>(&Control);
  if (graphics_) return;
  if (auto* library = dynamic_cast<TArtivonXLibrary*>(&Control)) {
    bridge_ = std::make_unique<TLibraryGraphics>(library->Control());
    graphics_ = bridge_.get();
  }
}

TArtivonGraphics::~TArtivonGraphics() = default;

TPreviewViewOptions ToPreviewOptions(const TBlockViewOptions& Options) {
  TBlockViewOptions o = Options;
  TPreviewViewOptions r;
  ForEachFlag(o, [&](const char* name, std::uint8_t& v) { r[name] = std::to_string(v); });
  r["Color"] = std::to_string(o.Color);
  r["CameraPosition"] = VectorText(o.CameraPosition);
  r["TargetPosition"] = VectorText(o.TargetPosition);
  return r;
}

TBlockViewOptions FromPreviewOptions(const TPreviewViewOptions& Options) {
  TBlockViewOptions o;
  // A missing key, a text that starts with no number or one too large for long long gives the
  // fallback. That is the field's value in the fresh record, so its default stays.
  const auto number = [&](const char* name, long long fallback) {
    auto it = Options.find(name);
    if (it == Options.end()) return fallback;
    try {
      return std::stoll(it->second);
    } catch (const std::exception&) {
      return fallback;
    }
  };
  ForEachFlag(o, [&](const char* name, std::uint8_t& v) { v = static_cast<std::uint8_t>(number(name, v)); });
  o.Color = static_cast<std::int32_t>(number("Color", o.Color));
  if (auto it = Options.find("CameraPosition"); it != Options.end()) o.CameraPosition = TextVector(it->second, o.CameraPosition);
  if (auto it = Options.find("TargetPosition"); it != Options.end()) o.TargetPosition = TextVector(it->second, o.TargetPosition);
  return o;
}

// ---- the preview

TBlockViewerPreview::TBlockViewerPreview(TArtivonWindow Window, TGLBlockPool* Pool) : window_(Window) {
  // No background colour; contour and texture shown.
  viewer_ = new TGLBlockViewer(ArtivonWindowWidget(Window), Pool, clNone, true, true, false, false);
  viewer_->show();
  FitToWindow(Window);
}

// If Qt has already deleted the viewer along with its parent window, the QPointer is null and the
// delete does nothing.
TBlockViewerPreview::~TBlockViewerPreview() { delete viewer_.data(); }

void TBlockViewerPreview::FitToWindow(TArtivonWindow Window) {
  QWidget* w = ArtivonWindowWidget(Window);
  if (viewer_ && w) viewer_->setGeometry(0, 0, w->width(), w->height());
}

bool TBlockViewerPreview::IsShown() const { return viewer_ && viewer_->isVisible(); }

TPreviewViewOptions TBlockViewerPreview::ViewOptions() const { return viewer_ ? ToPreviewOptions(viewer_->Options) : TPreviewViewOptions{}; }

void TBlockViewerPreview::SetViewOptions(const TPreviewViewOptions& Options) {
  const TBlockViewOptions o = FromPreviewOptions(Options);
  if (viewer_ && o.Valid) viewer_->SetViewOptions(o);
}

void TBlockViewerPreview::LoadSalesX(int ArticleIndex, IArtivonX& Control, const TArtivonBytes& Layers, const TArtivonBytes& BlockList,
                                     const TArtivonBytes& Versions) {
  if (!viewer_) return;
  TArtivonGraphics graphics(Control);
  viewer_->LoadSalesX(ArticleIndex, graphics.get(), Layers, BlockList, Versions);
}

void TBlockViewerPreview::LoadSalesOFML(int ArticleIndex, IArtivonX& Control, int, const std::string& ODB2D, const std::string& ODB3D) {
  if (!viewer_) return;
  TArtivonGraphics graphics(Control);
  viewer_->LoadSalesOFML(ArticleIndex, graphics.get(), ODB2D, ODB3D);
}

void TBlockViewerPreview::GetBitmap(QImage& Picture) {
  if (!viewer_) return;
  // The shot is asked for in the size of Picture, so the caller must have created it in the wanted
  // size. Without a shot Picture keeps its contents.
  const QImage shot = viewer_->GetBitmap(Picture.size());
  if (shot.isNull()) return;
  QPainter p(&Picture);
  p.drawImage(0, 0, shot);
}

// ---- the test window

Ttest_form::Ttest_form(TGLSceneManager& Owner, QWidget* Parent, const TControlFactory& MakeControl)
    : QDialog(Parent), owner_(Owner), client_(Owner, [this] {
        TArtivonClientSlots s;
        s.CreatePreview = [this](TArtivonWindow Window) -> std::unique_ptr<IArtivonPreview> {
          if (!ArtivonWindowWidget(Window)) return nullptr;
          return std::make_unique<TBlockViewerPreview>(Window, owner_.BlockPool);
        };
        // ShowMessage is looked up at the time of the call, as RunArtivonTestWindow sets it after
        // construction; a message before that is dropped.
        s.ShowMessage = [this](const std::string& Text) {
          if (ShowMessage) ShowMessage(Text);
        };
        return s;
      }()) {
  setObjectName("test_form");
  setWindowTitle(T("MiniViewer Test"));
  setWindowState(Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto* panel = new QVBoxLayout(Panel3);
  panel->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel3);
  if (MakeControl) {
    control_ = MakeControl(Panel3);
  } else {
    auto library = std::make_unique<TArtivonXLibrary>(Panel3);
    panel->addWidget(library->Widget());
    control_ = std::move(library);
  }
  // A factory may return null. Throwing here means the destructor does not run, which is fine as
  // no handlers are set yet.
  if (!control_) throw Tqvo_exception(_("Der Konfigurator kann nicht erzeugt werden."));
  // The preview and its pictures; blocks built for it are kept meanwhile.
  client_.Attach(*control_);
  auto& e = control_->Events();
  e.Onvqvox_LoadArticle = [this] { ArticleLoaded(); };
  e.Onvqvox_ClearBlockPool = [this] { ClearBlockPool(); };
}

// The handlers capture this, so they go first. The members follow in reverse order of declaration,
// client_ before control_. Panel3 is deleted later by the base class and so still exists while the
// control is destroyed.
Ttest_form::~Ttest_form() {
  if (!control_) return;
  auto& e = control_->Events();
  e.Onvqvox_LoadArticle = nullptr;
  e.Onvqvox_ClearBlockPool = nullptr;
  client_.Detach(*control_);
}

TGLBlockViewer* Ttest_form::BlockViewer() const {
  auto* p = dynamic_cast<TBlockViewerPreview*>(const_cast<Ttest_form*>(this)->client_.Preview());
  return p ? p->Viewer() : nullptr;
}

// Loads article 0 alone, even when the control reports several. Without a viewer or an article
// nothing is loaded.
void Ttest_form::ArticleLoaded() {
  TGLBlockViewer* viewer = BlockViewer();
  if (!viewer || control_->vqvox_ArticleCount() < 1) return;
  TArtivonGraphics graphics(*control_);
  if (control_->vqvox_ArticleBasics(0).Type == "FOS") {
    TArtivonBytes blocks, versions;
    const TArtivonBytes layers = control_->vqvox_ArticleFOSGraphicLayerExt(0);
    control_->vqvox_ArticleFOSBlockList(0, blocks, versions);
    viewer->LoadSalesX(0, graphics.get(), layers, blocks, versions);
  } else {
    std::string odb2D, odb3D;
    control_->vqvox_ArticleOCDBlockXML(0, odb2D, odb3D);
    viewer->LoadSalesOFML(0, graphics.get(), odb2D, odb3D);
  }
}

void Ttest_form::DrawArticle(TArtivonWindow Window, const std::string& ArticleType) { client_.Draw2(Window, ArticleType); }

void Ttest_form::UpdatePosition(TArtivonWindow Window) { client_.UpdatePosition(Window); }

void Ttest_form::ClearBlockPool() {
  if (owner_.BlockPool) owner_.BlockPool->RemoveUnusedBlocks();
}

void RunArtivonTestWindow(TGLSceneManager& Scene, QWidget* Parent, const std::function<void(const std::string&)>& ShowMessage,
                          const Ttest_form::TControlFactory& MakeControl, const std::function<void(Ttest_form&)>& Run) {
  // Declared outside the block because the handler writes to it and it is read after the form is
  // gone.
  std::string failure;
  {
    Ttest_form form(Scene, Parent, MakeControl);
    form.ShowMessage = ShowMessage;
    // The accepted article goes into the planning, on the mouse.
    form.Control().Events().Onvqvox_LoadArticle = [&] {
      IArtivonX& c = form.Control();
      // An undo step is opened here if there is an undo list and no transaction is running.
      // Otherwise the insertion joins the running one, which is left for its owner to end.
      const bool step = Scene.Undo && !Scene.Undo->InTransaction();
      try {
        if (c.vqvox_ArticleCount() >= 1) {
          const std::string type = c.vqvox_ArticleBasics(0).Type;
          TArtivonGraphics graphics(c);
          if (step) Scene.Undo->BeginTransaction(_("Artikel einfügen"));
          if (type == "FOS") {
            TArtivonBytes blocks, versions;
            const TArtivonBytes layers = c.vqvox_ArticleFOSGraphicLayerExt(0);
            c.vqvox_ArticleFOSBlockList(0, blocks, versions);
            Scene.ImportPartsList(0, graphics.get(), true, layers, blocks, versions, 0);
          } else {
            std::string odb2D, odb3D;
            c.vqvox_ArticleOCDBlockXML(0, odb2D, odb3D);
            // The import takes the 3D text before the 2D text, the reverse of the call above. Both
            // are strings, so the compiler would not notice a swap.
            Scene.ImportODBGraphics(0, graphics.get(), true, odb3D, odb2D, 0);
          }
          if (step) Scene.Undo->EndTransaction();
        }
      } catch (const std::exception& e) {
        // An error before BeginTransaction, say while reading the type, leaves nothing to cancel,
        // hence the second check.
        if (step && Scene.Undo->InTransaction()) Scene.Undo->CancelTransaction();
        // Exceptions must not pass through Qt's event loop, so the text is kept and thrown once
        // the window has closed.
        failure = e.what();
      }
      form.accept();
    };
    if (Run) Run(form);
    else form.exec();
  }
  if (!failure.empty()) throw Tqvo_exception(failure);
}

}  // namespace kelmoria
