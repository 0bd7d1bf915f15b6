#pragma once
// The configurator control as its hosts see it: the library libArtivonX.so
// exports one factory, CreateArtivonX, that makes the control as a widget
// and hands out its interface. Every method answers with a result code and
// never lets an exception out; events reach the host through the sink it
// connected. Byte data crosses as QByteArray, texts as QString, amounts as
// ten-thousandths, the preview window as the QWidget the host draws into.

#include <cstdint>

#include <QByteArray>
#include <QString>

class QWidget;

namespace kelmoria::artivonx {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline bool Succeeded(HRESULT aResult) { return aResult >= 0; }

// Dispatch ids of the event interface.
enum class TArtivonXEventID : std::int32_t {
  OnActivate = 201, OnClick = 202, OnCreate = 203, OnDblClick = 204, OnDestroy = 205, OnDeactivate = 206,
  OnKeyPress = 207, OnPaint = 208, vqvox_GetBitmap3D = 210, vqvox_LoadArticle = 211, vqvox_ClearBlockPool = 212,
  vqvox_GLArtivonDraw2 = 213, vqvox_GLArtivonUpdatePosition = 214,
};

// The host's event sink; every event has an empty default.
class IArtivonXEvents {
 public:
  virtual ~IArtivonXEvents() = default;
  virtual void OnActivate() {}
  virtual void OnClick() {}
  virtual void OnCreate() {}
  virtual void OnDblClick() {}
  virtual void OnDestroy() {}
  virtual void OnDeactivate() {}
  // The host may change the key; the form goes on with the changed one.
  virtual void OnKeyPress(std::int16_t& Key) { (void)Key; }
  virtual void OnPaint() {}
  // The batch test wants a picture of the current article: the bytes of a
  // picture file (BMP) of that size.
  virtual void vqvox_GetBitmap3D(std::int32_t Width, std::int32_t Height, QByteArray& Bitmap) {
    (void)Width, (void)Height, (void)Bitmap;
  }
  // The user accepted an article.
  virtual void vqvox_LoadArticle() {}
  virtual void vqvox_ClearBlockPool() {}
  // Draw the article into the window; an empty type: no article shown.
  virtual void vqvox_GLArtivonDraw2(QWidget* Handle, QString& ArticleTyp) { (void)Handle, (void)ArticleTyp; }
  // The window changed its size.
  virtual void vqvox_GLArtivonUpdatePosition(QWidget* Handle) { (void)Handle; }
};

struct TArtivonXBasics {
  QString ArticleTyp, ArticleManufacturID, ArticleManufacturName, ArticleConcernID, ArticleSerieID, ArticleSerieName,
      ArticleNumberBasic, ArticleNumberGraphic, ArticleVersion, ArticleTextShort, ArticleNumberSales, ArticleTextBasic,
      ArticleTextVariant, ArticleCurrency, ArticlePriceType, ArticleReinit;
  std::int64_t ArticlePriceSales = 0;  // ten-thousandths
};

// TxActiveFormBorderStyle, TxPrintScale
enum class TxActiveFormBorderStyle : std::int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum class TxPrintScale : std::int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };

class IArtivonX {
 public:
  // Frees the control (its widget included).
  virtual ~IArtivonX() = default;
  // The control's form, to be placed into a window of the host.
  virtual QWidget* Widget() = 0;
  // Null disconnects; events without a sink are dropped. Not owned.
  virtual void SetEventSink(IArtivonXEvents* aSink) = 0;

  // Standard properties of the form.
  virtual HRESULT get_Visible(bool& Value) = 0;
  virtual HRESULT put_Visible(bool Value) = 0;
  virtual HRESULT get_AutoScroll(bool& Value) = 0;
  virtual HRESULT put_AutoScroll(bool Value) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle& Value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) = 0;
  virtual HRESULT get_Caption(QString& Value) = 0;
  virtual HRESULT put_Caption(const QString& Value) = 0;
  virtual HRESULT get_Color(std::uint32_t& Value) = 0;  // 0x00BBGGRR
  virtual HRESULT put_Color(std::uint32_t Value) = 0;
  virtual HRESULT get_KeyPreview(bool& Value) = 0;
  virtual HRESULT put_KeyPreview(bool Value) = 0;
  virtual HRESULT get_PrintScale(TxPrintScale& Value) = 0;
  virtual HRESULT put_PrintScale(TxPrintScale Value) = 0;
  virtual HRESULT get_Active(bool& Value) = 0;
  virtual HRESULT get_DoubleBuffered(bool& Value) = 0;
  virtual HRESULT put_DoubleBuffered(bool Value) = 0;
  virtual HRESULT get_Enabled(bool& Value) = 0;
  virtual HRESULT put_Enabled(bool Value) = 0;
  virtual HRESULT AboutBox() = 0;

  // The configurator methods; only article index 0 yields data.
  virtual HRESULT vqvox_ArticleCount(std::int32_t& ArticleCount) = 0;
  virtual HRESULT vqvox_ArticleBasics(std::int32_t ArticleIndex, TArtivonXBasics& Basics) = 0;
  virtual HRESULT vqvox_ArticleEditDialog(const QString& ArticleManufacturID, const QString& ArticleSerieID,
                                          const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic,
                                          const QString& ArticleReinit, std::int32_t& DialogModalResult) = 0;
  virtual HRESULT vqvox_ArticleFOSBlockList(std::int32_t ArticleIndex, QByteArray& BlockList,
                                            QByteArray& VersionsList) = 0;
  virtual HRESULT vqvox_ArticleFOScxfGraphic(std::int32_t ArticleIndex, const QByteArray& BlockList,
                                             QByteArray& cxfGraphic) = 0;
  virtual HRESULT vqvox_ArticleFOSGraphicLayerExt(std::int32_t ArticleIndex, QByteArray& GraphicLayerExt) = 0;
  virtual HRESULT vqvox_ArticleFOSMaterial(std::int32_t ArticleIndex, const QString& MaterialName, QByteArray& JPeg) = 0;
  virtual HRESULT vqvox_ArticleOCDBlockXML(std::int32_t ArticleIndex, QString& ODB2d, QString& ODB3d) = 0;
  virtual HRESULT vqvox_ArticleOCDGraphicXML(std::int32_t ArticleIndex, QString& GraphicXML) = 0;
  virtual HRESULT vqvox_ArticleOCDBitmapXML(std::int32_t ArticleIndex, QString& BitmapXML) = 0;
  virtual HRESULT vqvox_ArticleOCDLayerXML(std::int32_t ArticleIndex, QString& LayerXML) = 0;
  virtual HRESULT vqvox_ArticleCheckDialog(const QString& ArticleManufacturID, const QString& ArticleSerieID,
                                           const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic,
                                           const QString& ArticleReinit, std::int32_t& DialogModalResult) = 0;
  virtual HRESULT vqvox_ArticleCopyProfil(const QString& ArticleManufacturID, const QString& ArticleSerieID,
                                          const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic,
                                          const QString& ArticleReinit, std::int32_t& CopyProfilResult) = 0;
  virtual HRESULT vqvox_ArticleRefresh(const QString& ArticleManufacturID, const QString& ArticleSerieID,
                                       const QString& ArticleNumberBasic, const QString& ArticleNumberGraphic,
                                       const QString& ArticleReinit, std::int32_t& RefreshResult) = 0;
  virtual HRESULT vqvox_CountCopyProfilManufID(const QString& ManufacturerID, std::int32_t& ExistsCopyProfil) = 0;
  virtual HRESULT vqvox_GetEditablePropertiesForPlausiPruefung(std::int32_t aArticleIndex, QString& aReInitString) = 0;
  virtual HRESULT vqvox_GotoNamePath(const QString& aPath) = 0;
  virtual HRESULT vqvox_GetLastSelectedNamePath(QString& aPath) = 0;
};

}  // namespace kelmoria::artivonx

// The library's one export: a new control with the given parent widget.
using TCreateArtivonXFunc = kelmoria::artivonx::HRESULT (*)(QWidget* aParent, kelmoria::artivonx::IArtivonX** aControl);
extern "C" kelmoria::artivonx::HRESULT CreateArtivonX(QWidget* aParent, kelmoria::artivonx::IArtivonX** aControl);
