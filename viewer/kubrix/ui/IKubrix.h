#pragma once
// The block-viewer control as its hosts see it: the library libKubrix.so
// exports one factory, CreateKubrix, that makes the control as a widget
// and hands out its interface. Every method answers with a result code and
// never lets an exception out; a failed call leaves a German message in
// LastError and the control keeps the picture it showed. Byte data crosses
// as QByteArray, id lists as std::vector<int32_t>, host windows as QWidget*.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

class QWidget;

namespace kelmoria::artivonx {
class IArtivonX;
}

namespace kelmoria::kubrix {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline bool Succeeded(HRESULT aResult) { return aResult >= 0; }

using TIDList = std::vector<std::int32_t>;

// The host's event sink; every event has an empty default.
class IKubrixEvents {
 public:
  virtual ~IKubrixEvents() = default;
  virtual void OnActivate() {}
  virtual void OnClick() {}
  virtual void OnCreate() {}
  virtual void OnDblClick() {}
  virtual void OnDestroy() {}
  virtual void OnDeactivate() {}
  // The host may change the key (low byte).
  virtual void OnKeyPress(std::int16_t& Key) { (void)Key; }
  virtual void OnPaint() {}
  // The viewer asks for article blocks, layers and bitmaps: the request
  // document comes in, the answer document goes back in its place.
  virtual void OnGL_OMFLBlocksNeeded(QString& OFMLXmlBlocks) { OFMLXmlBlocks.clear(); }
  virtual void OnGL_OFMLLayersNeeded(QString& OFMLXmlLayers) { OFMLXmlLayers.clear(); }
  virtual void OnGL_OFMLBitmapsNeeded(QString& OFMLXmlBitmaps) { OFMLXmlBitmaps.clear(); }
};

// TxActiveFormBorderStyle, TxPrintScale
enum class TxActiveFormBorderStyle : std::int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum class TxPrintScale : std::int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };

class IKubrix {
 public:
  // Frees the control (its widget and viewer included).
  virtual ~IKubrix() = default;
  virtual QWidget* Widget() = 0;

  // Standard properties of the control form.
  virtual HRESULT get_Visible(bool& Value) = 0;
  virtual HRESULT put_Visible(bool Value) = 0;
  virtual HRESULT get_AutoScroll(bool& Value) = 0;
  virtual HRESULT put_AutoScroll(bool Value) = 0;
  virtual HRESULT get_AutoSize(bool& Value) = 0;
  virtual HRESULT put_AutoSize(bool Value) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle& Value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) = 0;
  virtual HRESULT get_Caption(QString& Value) = 0;
  virtual HRESULT put_Caption(const QString& Value) = 0;
  virtual HRESULT get_Color(std::uint32_t& Value) = 0;  // 0x00BBGGRR
  virtual HRESULT put_Color(std::uint32_t Value) = 0;
  virtual HRESULT get_KeyPreview(bool& Value) = 0;
  virtual HRESULT put_KeyPreview(bool Value) = 0;
  virtual HRESULT get_PixelsPerInch(std::int32_t& Value) = 0;
  virtual HRESULT put_PixelsPerInch(std::int32_t Value) = 0;
  virtual HRESULT get_PrintScale(TxPrintScale& Value) = 0;
  virtual HRESULT put_PrintScale(TxPrintScale Value) = 0;
  virtual HRESULT get_Scaled(bool& Value) = 0;
  virtual HRESULT put_Scaled(bool Value) = 0;
  virtual HRESULT get_Active(bool& Value) = 0;
  virtual HRESULT get_DropTarget(bool& Value) = 0;
  virtual HRESULT put_DropTarget(bool Value) = 0;
  virtual HRESULT get_HelpFile(QString& Value) = 0;
  virtual HRESULT put_HelpFile(const QString& Value) = 0;
  virtual HRESULT get_ScreenSnap(bool& Value) = 0;
  virtual HRESULT put_ScreenSnap(bool Value) = 0;
  virtual HRESULT get_SnapBuffer(std::int32_t& Value) = 0;
  virtual HRESULT put_SnapBuffer(std::int32_t Value) = 0;
  virtual HRESULT get_DoubleBuffered(bool& Value) = 0;
  virtual HRESULT put_DoubleBuffered(bool Value) = 0;
  virtual HRESULT get_AlignDisabled(bool& Value) = 0;
  virtual HRESULT get_VisibleDockClientCount(std::int32_t& Value) = 0;
  virtual HRESULT get_Enabled(bool& Value) = 0;
  virtual HRESULT put_Enabled(bool Value) = 0;

  // Null disconnects. Not owned.
  virtual void SetEventSink(IKubrixEvents* aSink) = 0;
  // The German message of the last failed call; empty after a success.
  virtual QString LastError() const = 0;

  virtual HRESULT GL_CreateGLWindow(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                    bool ShowSnapPoints) = 0;
  virtual HRESULT GL_CreateGLWindow2(std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                                     bool ShowSnapPoints, bool ViewerVisible, bool UseBlockPoolCache) = 0;
  // A compressed block document; the old and new ids of the graphics loaded.
  virtual HRESULT GL_LoadFromBlockStream(const QByteArray& OLEStream, TIDList& IDs_Old, TIDList& IDs_New,
                                         bool& res) = 0;
  // The bytes of a BMP file: its size is the render size; the rendered picture
  // comes back in the same form. ID is not used.
  virtual HRESULT GL_GetArticlesBitmap3D(QByteArray& OLE_Bitmap, std::int32_t ID) = 0;
  virtual HRESULT GL_SaveToBlockStream(bool texturesave, QByteArray& OLE_Stream, const TIDList& Ids, bool& res) = 0;
  // The configurator's article from its parts list (ABlockList: the part
  // records, AVersionList: the block list, AGraphicLayer: the material
  // layers) or from its two ODB texts; res is the graphic's id.
  virtual HRESULT GL_LoadSalesX(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface, std::int32_t AGraphicID,
                                const QByteArray& ABlockList, const QByteArray& AVersionList,
                                const QByteArray& AGraphicLayer, std::int32_t& res) = 0;
  virtual HRESULT GL_LoadSalesOFML(std::int32_t ArtikelIndex, artivonx::IArtivonX* VqvoInterface,
                                   std::int32_t AGraphicID, const QString& Bt2D, const QString& Bt3D,
                                   std::int32_t& res) = 0;
  // Result: the message text, empty on success; AOleStream empty on failure.
  virtual HRESULT GL_ConvertOFMLBlock(const QString& AFile, const QString& ODBName, const QString& Serie,
                                      const QString& Hersteller, const QString& Version, QByteArray& AOleStream,
                                      QString& Result) = 0;
  // The configurator the article drawing asks; not owned, held until closed.
  virtual HRESULT GL_ArtivonOpen(artivonx::IArtivonX* VqvoInterface) = 0;
  virtual HRESULT GL_ArtivonClose(artivonx::IArtivonX* VqvoInterface) = 0;
  virtual HRESULT GL_GetCurrentID(std::int32_t& Result) = 0;
  // Docks into the host widget and shows the configurator's current article;
  // an empty type undocks and hides the control.
  virtual HRESULT GL_DrawArticle(QWidget* Host, QString& ArticleType) = 0;
  // The parts of a parts list (part records) with their blocks from a
  // block-pool file; parts named "3D99_..." are left out.
  virtual HRESULT GL_ViewBlockList(const QByteArray& ABlockList, const QString& ACXFFile) = 0;
  // An article from its two OFML texts without a configurator; the host
  // answers the needed-events. res is the graphic's id.
  virtual HRESULT GL_LoadXmlOFML(const QString& Bt2D, const QString& Bt3D, std::int32_t& res) = 0;
  virtual HRESULT GL_Set2D3DMode(bool Use2D, bool Use2Din3D) = 0;
  virtual HRESULT GL_SetColor(std::int32_t Color) = 0;
  // As GL_DrawArticle, into the window of that id (a widget of the host).
  virtual HRESULT GL_DrawArticle2(quintptr Handle, const QString& ArticleTyp) = 0;
  // The control fills the host widget.
  virtual HRESULT GL_UpdatePosition(QWidget* Host) = 0;
  // A GEO file as the compressed JSON record of its block; empty on failure.
  virtual HRESULT GL_ConvertGeoJson(const QString& GeoFile, const QString& ODBName, const QString& Program_,
                                    const QString& Manufacturer, QByteArray& OutputStream) = 0;
  // Width, depth and height of the graphic shown; 0 without one.
  virtual HRESULT GL_GetSize(double& X, double& Y, double& Z) = 0;
  // "top", "bottom", "front", "back", "left", "right"; CamStyle 1 orthogonal.
  virtual HRESULT GL_SetCam(const QString& View, std::int32_t CamStyle) = 0;
};

}  // namespace kelmoria::kubrix
