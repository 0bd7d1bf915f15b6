/*
 * Declares the widget a host embeds to show and convert block graphics, together with the small
 * templates that give its methods one error convention. Getters go through Get or, for the colour,
 * a function that uses it; setters and viewer operations go through Call, directly or by way of
 * Put. Each of these clears lastError_ first, so LastError describes the latest call alone. The
 * viewer is created on request, not by the constructor, and events reach the host through a sink
 * that may be absent.
 */
#pragma once
// The block-viewer control: a frameless widget holding the viewer, each
// method a thin adapter from the host's types to one viewer operation.

#include <QPointer>
#include <QWidget>

#include <exception>
#include <utility>

#include "IKubrix.h"

namespace kelmoria {
class TKubrixBlockViewer;
}

namespace kelmoria::kubrix {

// Being both a QWidget and the IKubrix interface, the object is handed to the host as an interface
// pointer while Qt's parent-child rules govern its lifetime.
class TKubrix : public QWidget, public IKubrix {
  Q_OBJECT
 public:
  explicit TKubrix(QWidget* Parent);
  ~TKubrix() override;

  // Null until a window has been created; the pointer becomes invalid when GL_CreateGLWindow2
  // replaces the viewer.
  TKubrixBlockViewer* Viewer() const { return viewer_; }
  // The message box of the article drawing; the host's test may replace it.
  static inline void (*ShowMessage)(QWidget* Parent, const QString& Text) = nullptr;
  // The formats' warnings as the control's message boxes, unless set.
  static void RegisterKubrixWarnings();

  QWidget* Widget() override { return this; }
  // The sink is not owned. Null switches events off, and each use in the control tests for it.
  void SetEventSink(IKubrixEvents* aSink) override { events_ = aSink; }
  // Empty after a successful call, since the text is cleared at the start of the next one.
  QString LastError() const override { return lastError_; }

  // Reports what Qt really shows: a control set visible inside a hidden host still gives false.
  HRESULT get_Visible(bool& Value) override { return Get(Value, isVisible()); }
  HRESULT put_Visible(bool Value) override { return Put([&] { setVisible(Value); }); }
  HRESULT get_AutoScroll(bool& Value) override { return Get(Value, autoScroll_); }
  // Merely remembered for the getter; the widget does not scroll because of it. The same holds for
  // other plain fields here such as autoSize_, keyPreview_ and scaled_.
  HRESULT put_AutoScroll(bool Value) override { return Put([&] { autoScroll_ = Value; }); }
  HRESULT get_AutoSize(bool& Value) override { return Get(Value, autoSize_); }
  HRESULT put_AutoSize(bool Value) override { return Put([&] { autoSize_ = Value; }); }
  HRESULT get_AxBorderStyle(TxActiveFormBorderStyle& Value) override { return Get(Value, borderStyle_); }
  HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) override;
  HRESULT get_Caption(QString& Value) override { return Get(Value, windowTitle()); }
  HRESULT put_Caption(const QString& Value) override { return Put([&] { setWindowTitle(Value); }); }
  HRESULT get_Color(std::uint32_t& Value) override;
  HRESULT put_Color(std::uint32_t Value) override;
  HRESULT get_KeyPreview(bool& Value) override { return Get(Value, keyPreview_); }
  HRESULT put_KeyPreview(bool Value) override { return Put([&] { keyPreview_ = Value; }); }
  HRESULT get_PixelsPerInch(std::int32_t& Value) override { return Get(Value, pixelsPerInch_); }
  HRESULT put_PixelsPerInch(std::int32_t Value) override { return Put([&] { pixelsPerInch_ = Value; }); }
  HRESULT get_PrintScale(TxPrintScale& Value) override { return Get(Value, printScale_); }
  HRESULT put_PrintScale(TxPrintScale Value) override { return Put([&] { printScale_ = Value; }); }
  HRESULT get_Scaled(bool& Value) override { return Get(Value, scaled_); }
  HRESULT put_Scaled(bool Value) override { return Put([&] { scaled_ = Value; }); }
  // Asks about the whole window, so it is true when the top-level window containing the control is
  // active.
  HRESULT get_Active(bool& Value) override { return Get(Value, isActiveWindow()); }
  HRESULT get_DropTarget(bool& Value) override { return Get(Value, acceptDrops()); }
  HRESULT put_DropTarget(bool Value) override { return Put([&] { setAcceptDrops(Value); }); }
  HRESULT get_HelpFile(QString& Value) override { return Get(Value, helpFile_); }
  HRESULT put_HelpFile(const QString& Value) override { return Put([&] { helpFile_ = Value; }); }
  HRESULT get_ScreenSnap(bool& Value) override { return Get(Value, screenSnap_); }
  HRESULT put_ScreenSnap(bool Value) override { return Put([&] { screenSnap_ = Value; }); }
  HRESULT get_SnapBuffer(std::int32_t& Value) override { return Get(Value, snapBuffer_); }
  HRESULT put_SnapBuffer(std::int32_t Value) override { return Put([&] { snapBuffer_ = Value; }); }
  HRESULT get_DoubleBuffered(bool& Value) override { return Get(Value, doubleBuffered_); }
  HRESULT put_DoubleBuffered(bool Value) override { return Put([&] { doubleBuffered_ = Value; }); }
  // Fixed answers: this and the dock client count have no state behind them and no setter.
  HRESULT get_AlignDisabled(bool& Value) override { return Get(Value, false); }
  HRESULT get_VisibleDockClientCount(std::int32_t& Value) override { return Get(Value, 0); }
  HRESULT get_Enabled(bool& Value) override { return Get(Value, isEnabled()); }
  HRESULT put_Enabled(bool Value) override { return Put([&] { setEnabled(Value); }); }

  HRESULT GL_CreateGLWindow(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                            bool ShowSnapPoints) override;
  HRESULT GL_CreateGLWindow2(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes, bool ShowSnapPoints,
                             bool ViewerVisible, bool UseBlockPoolCache) override;
  HRESULT GL_LoadFromBlockStream(const QByteArray& OLEStream, TIDList& IDs_Old, TIDList& IDs_New, bool& res) override;
  HRESULT GL_GetArticlesBitmap3D(QByteArray& OLE_Bitmap, std::int32_t ID) override;
  HRESULT GL_SaveToBlockStream(bool texturesave, QByteArray& OLE_Stream, const TIDList& Ids, bool& res) override;
  HRESULT GL_LoadSalesX(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface, std::int32_t AGraphicID,
                        const QByteArray& ABlockList, const QByteArray& AVersionList, const QByteArray& AGraphicLayer,
                        std::int32_t& res) override;
  HRESULT GL_LoadSalesOFML(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface, std::int32_t AGraphicID,
                           const QString& Bt2D, const QString& Bt3D, std::int32_t& res) override;
  HRESULT GL_ViewBlockList(const QByteArray& ABlockList, const QString& ACXFFile) override;
  HRESULT GL_LoadXmlOFML(const QString& Bt2D, const QString& Bt3D, std::int32_t& res) override;
  HRESULT GL_DrawArticle2(quintptr Handle, const QString& ArticleTyp) override;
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
  HRESULT Call(F&& Body) {
    // Clearing comes first so that an old message cannot outlive a call that succeeds.
    lastError_.clear();
    try {
      // Output parameters that the body assigned before throwing keep those values, so a body
      // should set its results last or reset them at the start.
      Body();
      return S_OK;
    } catch (const std::exception& e) {
      Failed(QString::fromStdString(e.what()));
    } catch (...) {
      // Catches what does not derive from std::exception, so no C++ exception leaves through the
      // interface; Failed supplies the general text for the empty message.
      Failed({});
    }
    return E_FAIL;
  }
  void Failed(const QString& Message);
  TKubrixBlockViewer& RequireViewer();
  // For values that are simply at hand: there is no try block, so work that may throw belongs in
  // Call.
  template <class T, class V>
  HRESULT Get(T& Out, const V& Value) {
    lastError_.clear();
    Out = Value;
    return S_OK;
  }
  // Gives setters the same handling as Call, so an exception in Qt or in an assignment also
  // becomes E_FAIL.
  template <class F>
  HRESULT Put(F&& Body) {
    return Call(std::forward<F>(Body));
  }
  // Docked into the host (or undocked for an empty type), then the
  // configurator's current article drawn when everything up is visible.
  void DrawArticleInto(QWidget* Host, const QString& ArticleType, bool FillHost);
  void ShowMessageText(const QString& Text);
  // Event selects which sink method is called, so the three scene requests share one null check
  // and one in-out conversion.
  QString Bridge(void (IKubrixEvents::*Event)(QString&), const QString& Request);

  IKubrixEvents* events_ = nullptr;
  // Deleted explicitly only when it is replaced; otherwise it goes with the control as its child
  // widget.
  TKubrixBlockViewer* viewer_ = nullptr;
  // Borrowed from the host between GL_ArtivonOpen and GL_ArtivonClose; null means that FOS and
  // OCD21 articles cannot be drawn.
  artivonx::IArtivonX* configurator_ = nullptr;
  // Written when a window is created (-1) and after an article was drawn by type; GL_LoadSalesX,
  // GL_LoadSalesOFML and GL_LoadXmlOFML leave it alone.
  std::int32_t currentID_ = 0;
  QString lastError_;
  // Initial values a host reads back before setting anything.
  bool autoScroll_ = false, autoSize_ = false, keyPreview_ = false, scaled_ = true, screenSnap_ = false,
       doubleBuffered_ = false;
  TxActiveFormBorderStyle borderStyle_ = TxActiveFormBorderStyle::afbNone;
  TxPrintScale printScale_ = TxPrintScale::poProportional;
  std::int32_t pixelsPerInch_ = 96, snapBuffer_ = 10;
  QString helpFile_;
};

}  // namespace kelmoria::kubrix
