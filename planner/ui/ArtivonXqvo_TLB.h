#pragma once
// The article configurator control as the planner sees it: its methods
// (with their dispatch ids) and its events. The control library provides
// the implementation; until it is there the planner's configurator
// actions stay disabled. Binary data (parts lists, layers, pictures)
// crosses as byte arrays, never as text.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria {

using TArtivonBytes = std::vector<std::uint8_t>;

// Dispatch ids of the control's methods and events.
enum class TArtivonXDispID : std::int32_t {
  OnActivate = 201, OnClick = 202, OnCreate = 203, OnDblClick = 204, OnDestroy = 205, OnDeactivate = 206,
  OnKeyPress = 207, OnPaint = 208, Onvqvox_GetBitmap3D = 210, Onvqvox_LoadArticle = 211,
  Onvqvox_ClearBlockPool = 212, Onvqvox_GLArtivonDraw2 = 213, Onvqvox_GLArtivonUpdatePosition = 214,
  vqvox_ArticleOCDBlockXML = 217, vqvox_ArticleBasics = 218, vqvox_ArticleEditDialog = 219,
  vqvox_ArticleFOSBlockList = 220, vqvox_ArticleFOSGraphicLayerExt = 222, vqvox_ArticleCheckDialog = 228,
  vqvox_ArticleCopyProfil = 229, vqvox_ArticleRefresh = 230, vqvox_CountCopyProfilManufID = 231,
  vqvox_GetEditablePropertiesForPlausiPruefung = 232, vqvox_GotoNamePath = 233, vqvox_GetLastSelectedNamePath = 234,
  vqvox_ArticleCount = 0x60020027,
};

struct TArtivonArticleBasics {
  std::string Type, ManufacturerID, ManufacturerName, ConcernID, SeriesID, SeriesName, BasicArticleNumber,
      GraphicArticleNumber, Version, ShortText, SalesNumber, BasicText, VariantText, CurrencyName, PriceType, ReInitString;
  Currency SalesPrice;
};

// The five keys that name a configured article.
struct TArtivonArticleKeys {
  std::string ManufacturerID, SeriesID, BasicArticleNumber, GraphicArticleNumber, ReInitString;
};

// Window handles as the control gives them (unsigned 32-bit).
using TArtivonWindow = std::uint32_t;

// The control's events; an empty member is not assigned.
struct TArtivonXEvents {
  std::function<void()> OnActivate, OnClick, OnCreate, OnDblClick, OnDestroy, OnDeactivate, OnPaint;
  std::function<void(std::int16_t& Key)> OnKeyPress;
  // The user accepted an article.
  std::function<void()> Onvqvox_LoadArticle;
  // The control asks for a picture: BMP file bytes.
  std::function<void(std::int32_t Width, std::int32_t Height, TArtivonBytes& Bitmap)> Onvqvox_GetBitmap3D;
  std::function<void()> Onvqvox_ClearBlockPool;
  std::function<void(TArtivonWindow Window, std::string& ArticleType)> Onvqvox_GLArtivonDraw2;
  std::function<void(TArtivonWindow Window)> Onvqvox_GLArtivonUpdatePosition;
};

// Every method raises an exception when the control reports a failure.
class IArtivonX {
 public:
  virtual ~IArtivonX() = default;
  virtual TArtivonXEvents& Events() = 0;
  virtual int vqvox_ArticleCount() = 0;
  virtual TArtivonArticleBasics vqvox_ArticleBasics(int ArticleIndex) = 0;
  virtual int vqvox_ArticleEditDialog(const TArtivonArticleKeys& Keys) = 0;
  virtual void vqvox_ArticleFOSBlockList(int ArticleIndex, TArtivonBytes& BlockList, TArtivonBytes& Versions) = 0;
  virtual TArtivonBytes vqvox_ArticleFOSGraphicLayerExt(int ArticleIndex) = 0;
  virtual void vqvox_ArticleOCDBlockXML(int ArticleIndex, std::string& ODB2D, std::string& ODB3D) = 0;
  virtual int vqvox_ArticleCheckDialog(const TArtivonArticleKeys& Keys) = 0;
  virtual int vqvox_ArticleCopyProfil(const TArtivonArticleKeys& Keys) = 0;
  virtual int vqvox_ArticleRefresh(const TArtivonArticleKeys& Keys) = 0;
  virtual int vqvox_CountCopyProfilManufID(const std::string& ManufacturerID) = 0;
  virtual std::string vqvox_GetEditablePropertiesForPlausiPruefung(int ArticleIndex) = 0;
  virtual void vqvox_GotoNamePath(const std::string& NamePath) = 0;
  virtual std::string vqvox_GetLastSelectedNamePath() = 0;
};

}  // namespace kelmoria
