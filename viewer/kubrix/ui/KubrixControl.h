#pragma once
// The block-viewer control: a frameless widget holding the viewer, each
// method a thin adapter from the host's types to one viewer operation.

#include <QPointer>
#include <QWidget>

#include "IKubrix.h"

namespace kelmoria {
class TKubrixBlockViewer;
}

namespace kelmoria::kubrix {

class TKubrix : public QWidget, public IKubrix {
  Q_OBJECT
 public:
  explicit TKubrix(QWidget* Parent);
  ~TKubrix() override;

  TKubrixBlockViewer* Viewer() const { return viewer_; }
  // The message box of the article drawing; the host's test may replace it.
  static inline void (*ShowMessage)(QWidget* Parent, const QString& Text) = nullptr;

  QWidget* Widget() override { return this; }
  void SetEventSink(IKubrixEvents* aSink) override { events_ = aSink; }
  QString LastError() const override { return lastError_; }

  HRESULT GL_CreateGLWindow(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                            bool ShowSnapPoints) override;
  HRESULT GL_CreateGLWindow2(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes, bool ShowSnapPoints,
                             bool ViewerVisible, bool UseBlockPoolCache) override;
  HRESULT GL_LoadFromBlockStream(const QByteArray& OLEStream, TIDList& IDs_Old, TIDList& IDs_New, bool& res) override;
  HRESULT GL_GetArticlesBitmap3D(QByteArray& OLE_Bitmap, std::int32_t ID) override;
  HRESULT GL_SaveToBlockStream(bool texturesave, QByteArray& OLE_Stream, const TIDList& Ids, bool& res) override;
  HRESULT GL_ConvertOFMLBlock(const QString& AFile, const QString& ODBName, const QString& Serie,
                              const QString& Hersteller, const QString& Version, QByteArray& AOleStream,
                              QString& Result) override;
  HRESULT GL_ArtivonOpen(artivonx::IArtivonX* VqvoInterface) override;
  HRESULT GL_ArtivonClose(artivonx::IArtivonX* VqvoInterface) override;
  HRESULT GL_GetCurrentID(std::int32_t& Result) override;
  HRESULT GL_DrawArticle(QWidget* Host, QString& ArticleType) override;
  HRESULT GL_Set2D3DMode(bool Use2D, bool Use2Din3D) override;
  HRESULT GL_SetColor(std::int32_t Color) override;
  HRESULT GL_UpdatePosition(QWidget* Host) override;
  HRESULT GL_ConvertGeoJson(const QString& GeoFile, const QString& ODBName, const QString& Program_,
                            const QString& Manufacturer, QByteArray& OutputStream) override;
  HRESULT GL_GetSize(double& X, double& Y, double& Z) override;
  HRESULT GL_SetCam(const QString& View, std::int32_t CamStyle) override;

 protected:
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // Runs one method: exceptions become E_FAIL with their message.
  template <class F>
  HRESULT Call(F&& Body);
  TKubrixBlockViewer& RequireViewer();
  QString Bridge(void (IKubrixEvents::*Event)(QString&), const QString& Request);

  IKubrixEvents* events_ = nullptr;
  TKubrixBlockViewer* viewer_ = nullptr;
  artivonx::IArtivonX* configurator_ = nullptr;
  std::int32_t currentID_ = 0;
  QString lastError_;
};

}  // namespace kelmoria::kubrix
