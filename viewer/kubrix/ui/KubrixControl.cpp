#include "KubrixControl.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include <cmath>
#include <stdexcept>

#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "KubrixViewer.h"
#include "Streams.h"
#include "Translation.h"

namespace kelmoria::kubrix {

namespace {

class EKubrix : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

TIDList ToIDList(const std::vector<int>& ids) { return TIDList(ids.begin(), ids.end()); }

}  // namespace

TKubrix::TKubrix(QWidget* Parent) : QWidget(Parent) {
  setWindowTitle(QStringLiteral("BlockViewerActiveX"));
  resize(350, 350);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TKubrix::~TKubrix() {
  if (events_) events_->OnDestroy();
}

template <class F>
HRESULT TKubrix::Call(F&& Body) {
  lastError_.clear();
  try {
    Body();
    return S_OK;
  } catch (const std::exception& e) {
    lastError_ = Q(e.what());
  } catch (...) {
    lastError_ = Q(_("Unbekannter Fehler im Blockbetrachter"));
  }
  spdlog::warn("Kubrix: {}", lastError_.toStdString());
  return E_FAIL;
}

TKubrixBlockViewer& TKubrix::RequireViewer() {
  if (!viewer_) throw EKubrix(_("Der Blockbetrachter wurde noch nicht angelegt."));
  return *viewer_;
}

QString TKubrix::Bridge(void (IKubrixEvents::*Event)(QString&), const QString& Request) {
  if (!events_) return {};
  QString text = Request;
  (events_->*Event)(text);
  return text;
}

HRESULT TKubrix::GL_CreateGLWindow(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                   bool ShowSnapPoints) {
  return GL_CreateGLWindow2(Color, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints, true, false);
}

HRESULT TKubrix::GL_CreateGLWindow2(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                    bool ShowSnapPoints, bool ViewerVisible, bool UseBlockPoolCache) {
  return Call([&] {
    currentID_ = -1;
    delete viewer_;
    viewer_ = new TKubrixBlockViewer(this, Color, ShowLines, ShowMesh, ShowAxes, ShowSnapPoints);
    layout()->addWidget(viewer_);
    TGLSceneManager& scene = viewer_->SceneManager();
    scene.OnOMFLBlocksNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OMFLBlocksNeeded, Q(r)));
    };
    scene.OnOFMLLayersNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OFMLLayersNeeded, Q(r)));
    };
    scene.OnOFMLBitmapsNeeded = [this](const std::string& r) {
      return S(Bridge(&IKubrixEvents::OnGL_OFMLBitmapsNeeded, Q(r)));
    };
    if (scene.BlockPool) scene.BlockPool->CacheNewBlocks = UseBlockPoolCache;
    viewer_->setVisible(ViewerVisible);
  });
}

HRESULT TKubrix::GL_LoadFromBlockStream(const QByteArray& OLEStream, TIDList& IDs_Old, TIDList& IDs_New, bool& res) {
  return Call([&] {
    res = false;
    TKubrixBlockViewer& v = RequireViewer();
    if (OLEStream.isEmpty()) throw EKubrix(_("Der Blockstrom ist leer."));
    TMemoryStream stream(OLEStream.toStdString());
    std::vector<int> oldIDs, newIDs;
    // A stream that is no block document leaves the scene as it was.
    if (!v.LoadFromBlockStream(&stream, oldIDs, newIDs))
      throw EKubrix(_("Der Blockstrom enthält keinen Block."));
    IDs_Old = ToIDList(oldIDs);
    IDs_New = ToIDList(newIDs);
    res = true;
  });
}

HRESULT TKubrix::GL_GetArticlesBitmap3D(QByteArray& OLE_Bitmap, std::int32_t) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    QImage in;
    if (OLE_Bitmap.isEmpty() || !in.loadFromData(OLE_Bitmap, "BMP") || in.isNull())
      throw EKubrix(_("Die übergebene Bitmap ist ungültig."));
    QSize size = in.size();
    // The plan picture of the article list: the longer side 500 pixels.
    if (size == QSize(1025, 1025) && v.ViewName == "top" && v.Camera && v.Options.CameraMode == 1 && v.Graphic) {
      const gl::TAffineVector d = v.Graphic->GetDimensions();
      const double w = std::abs(d[0]), h = std::abs(d[1]);
      if (w > 0 && h > 0)
        size = w >= h ? QSize(500, std::max(1, static_cast<int>(std::lround(500 * h / w))))
                      : QSize(std::max(1, static_cast<int>(std::lround(500 * w / h))), 500);
    }
    QImage out = v.GetBitmap(size);
    if (out.isNull()) throw EKubrix(_("Es wird keine Grafik angezeigt."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    OLE_Bitmap = bytes;
  });
}

HRESULT TKubrix::GL_SaveToBlockStream(bool texturesave, QByteArray& OLE_Stream, const TIDList& Ids, bool& res) {
  return Call([&] {
    res = false;
    TKubrixBlockViewer& v = RequireViewer();
    for (std::int32_t id : Ids)
      if (!v.SceneManager().Sceneqvo || !v.SceneManager().Sceneqvo->FindContainerByID(id))
        throw EKubrix(QString::fromStdString(_("Die Grafik %1 ist nicht vorhanden.")).arg(id).toStdString());
    TMemoryStream stream;
    res = v.SaveToBlockStream(texturesave, &stream, std::vector<int>(Ids.begin(), Ids.end()));
    OLE_Stream = QByteArray::fromStdString(stream.DataString());
  });
}

HRESULT TKubrix::GL_ConvertOFMLBlock(const QString& AFile, const QString& ODBName, const QString& Serie,
                                     const QString& Hersteller, const QString& Version, QByteArray& AOleStream,
                                     QString& Result) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    TMemoryStream stream;
    std::string msg;
    v.ConvertOFMLBlock(S(AFile), S(ODBName), S(Serie), S(Hersteller), S(Version), &stream, msg);
    AOleStream = QByteArray::fromStdString(stream.DataString());
    Result = Q(msg);
  });
}

HRESULT TKubrix::GL_ArtivonOpen(artivonx::IArtivonX* VqvoInterface) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    if (v.SceneManager().BlockPool) v.SceneManager().BlockPool->CacheNewBlocks = true;
    configurator_ = VqvoInterface;
  });
}

HRESULT TKubrix::GL_ArtivonClose(artivonx::IArtivonX*) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    configurator_ = nullptr;
    if (TGLBlockPool* pool = v.SceneManager().BlockPool) {
      pool->CacheNewBlocks = false;
      pool->RemoveUnusedBlocks();
    }
  });
}

HRESULT TKubrix::GL_GetCurrentID(std::int32_t& Result) {
  Result = currentID_;
  lastError_.clear();
  return S_OK;
}

HRESULT TKubrix::GL_DrawArticle(QWidget* Host, QString& ArticleType) {
  return Call([&] {
    if (ArticleType.isEmpty()) {
      setParent(nullptr);
      hide();
      return;
    }
    if (!Host) throw EKubrix(_("Kein Fenster für die Artikelgrafik angegeben."));
    if (parentWidget() != Host) setParent(Host);
    if (!Host->layout()) {
      auto* l = new QVBoxLayout(Host);
      l->setContentsMargins(0, 0, 0, 0);
    }
    Host->layout()->addWidget(this);
    show();
    if (!isVisible()) return;  // a hidden host: docked, nothing drawn
    RequireViewer();
    if (ArticleType == QLatin1String("FOS") || ArticleType == QLatin1String("OCD21")) {
      if (!configurator_) throw EKubrix(_("Es ist kein Konfigurator verbunden."));
      throw EKubrix(_("Artikelgrafiken des Konfigurators können hier noch nicht gezeichnet werden."));
    }
    const QString text = Q(_("Artikeltyp = ")) + ArticleType;
    if (ShowMessage) ShowMessage(this, text);
    else QMessageBox::information(this, QStringLiteral("Kubrix"), text);
  });
}

HRESULT TKubrix::GL_Set2D3DMode(bool Use2D, bool Use2Din3D) {
  return Call([&] { RequireViewer().SetDisplayMode(Use2D, Use2Din3D); });
}

HRESULT TKubrix::GL_SetColor(std::int32_t Color) {
  return Call([&] { RequireViewer().SetBackgroundColor(Color); });
}

HRESULT TKubrix::GL_UpdatePosition(QWidget* Host) {
  return Call([&] {
    if (!Host) throw EKubrix(_("Kein Fenster für die Artikelgrafik angegeben."));
    setGeometry(0, 0, Host->width(), Host->height());
  });
}

HRESULT TKubrix::GL_ConvertGeoJson(const QString& GeoFile, const QString& ODBName, const QString& Program_,
                                   const QString& Manufacturer, QByteArray& OutputStream) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    TMemoryStream stream;
    v.ConvertGeoToJson(S(GeoFile), S(ODBName), S(Program_), S(Manufacturer), &stream);
    OutputStream = QByteArray::fromStdString(stream.DataString());
  });
}

HRESULT TKubrix::GL_GetSize(double& X, double& Y, double& Z) {
  return Call([&] {
    TKubrixBlockViewer& v = RequireViewer();
    X = Y = Z = 0;
    if (!v.Graphic) return;
    const gl::TAffineVector s = v.Graphic->GetDimensions();
    X = std::abs(s[0]);
    Y = std::abs(s[2]);
    Z = std::abs(s[1]);
  });
}

HRESULT TKubrix::GL_SetCam(const QString& View, std::int32_t CamStyle) {
  return Call([&] { RequireViewer().SetCameraByName(S(View), CamStyle); });
}

void TKubrix::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && events_) {
    if (isActiveWindow()) events_->OnActivate();
    else events_->OnDeactivate();
  }
  QWidget::changeEvent(e);
}

void TKubrix::mousePressEvent(QMouseEvent* e) {
  if (events_) events_->OnClick();
  QWidget::mousePressEvent(e);
}

void TKubrix::mouseDoubleClickEvent(QMouseEvent* e) {
  if (events_) events_->OnDblClick();
  QWidget::mouseDoubleClickEvent(e);
}

void TKubrix::keyPressEvent(QKeyEvent* e) {
  if (events_ && !e->text().isEmpty()) {
    auto key = static_cast<std::int16_t>(e->text().at(0).unicode());
    events_->OnKeyPress(key);
  }
  QWidget::keyPressEvent(e);
}

void TKubrix::paintEvent(QPaintEvent* e) {
  if (events_) events_->OnPaint();
  QWidget::paintEvent(e);
}

}  // namespace kelmoria::kubrix
