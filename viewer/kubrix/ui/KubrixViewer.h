#pragma once
// The planner's block viewer as the block-viewer control uses it: named
// camera views, background and 2D display setters, writing chosen graphics
// as a block stream and converting GEO and EGMS files of catalogue
// articles into block data.

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "DlgBlockViewer.h"

class QLabel;

namespace kelmoria {

class IArtivonXGraphics;
class TGLBlock;
class TMemoryStream;
class TStream;

// Where the perspective camera goes for a named view of a box; any other
// name keeps Previous. Centre components that are 0 count as 0.000001.
gl::TAffineVector NamedViewCameraPosition(const std::string& View, const gl::TAffineVector& Min,
                                          const gl::TAffineVector& Max, const gl::TAffineVector& Previous);

// Block names of the conversions.
std::string GeoJsonBlockName(const std::string& Manufacturer, const std::string& Program, const std::string& ODBName);
std::string OFMLBlockName(const std::string& Hersteller, const std::string& Serie, const std::string& ODBName,
                          bool Egms);

// A block of the pool filled from a GEO text or an EGM text; nullptr (and
// no block left in the pool) when it stays empty. Reader errors pass on.
TGLBlock* AddBlockFromGEO(TGLBlockPool& Pool, const std::vector<std::string>& Lines, const std::string& Name,
                          const std::string& Version, bool CleanUp);
TGLBlock* AddBlockFromEGM(TGLBlockPool& Pool, const std::vector<std::string>& Lines, const std::string& Name,
                          const std::string& Version);

// The planner's reader of parts-list block data, when none is registered;
// every viewer made calls it.
void RegisterKubrixBlockLoader();

class TKubrixBlockViewer : public TGLBlockViewer {
  Q_OBJECT
 public:
  TKubrixBlockViewer(QWidget* Parent, std::int32_t Color, bool ShowLines, bool ShowMesh, bool ShowAxes,
                     bool ShowSnapPoints);

  std::string ViewName;
  // Where the perspective fit of a named view looks from.
  gl::TAffineVector PerspectivePosition{-3, 4, 5};
  gl::TAffineVector TargetPosition{0, 0, 0};
  std::int32_t BackgroundColor = clNone;
  bool SingleView = false;
  // The size read-out of an article built from its two OFML texts.
  QWidget* PanelDimensions = nullptr;
  QLabel *LabelWidth = nullptr, *LabelHeight = nullptr, *LabelDepth = nullptr, *LabelPosX = nullptr,
         *LabelPosY = nullptr, *LabelPosZ = nullptr;

  // The whole graphic in a view of the viewer's size (or the given one),
  // seen from where the camera stands: a perspective camera moves along
  // its line of sight until the graphic's sphere fits, an orthogonal one
  // scales to the graphic's outline; near and far planes enclose it.
  void FitView();
  void FitViewTo(int Width, int Height);
  // As the planner's viewer, with this viewer's fit.
  bool LoadFromBlockStream(TStream* Stream, std::vector<int>& OldIDs, std::vector<int>& NewIDs);
  // The current graphic fitted into a picture of that size; the camera of
  // the view is left as it was. Null without a graphic.
  QImage GetBitmap(const QSize& Size);
  // The camera "Standardkamera" at its home view, looking at the target.
  void ResetCamera();

  // An article from its two OFML texts, without a configurator: the
  // host's answers to the needed-events fill its blocks, layers and
  // bitmaps. The id of the graphic shown (0 for none); bad XML raises
  // before the scene changes.
  int LoadXmlOFML(int GraphicId, const std::string& Text2D, const std::string& Text3D);
  // An article of the configurator from its parts list (Parts: the part
  // records, Blocks: the block list) or from its two ODB texts. Without a
  // configurator the blocks come from the pool or from the block-pool file
  // the block list names.
  int LoadSalesX(int ArtikelIndex, IArtivonXGraphics* Configurator, int GraphicId,
                 const std::vector<std::uint8_t>& Parts, const std::vector<std::uint8_t>& Blocks,
                 const std::vector<std::uint8_t>& GraphicLayer);
  int LoadSalesOFML(int ArtikelIndex, IArtivonXGraphics* Configurator, int GraphicId, const std::string& Text2D,
                    const std::string& Text3D);

  void SetCameraByName(const std::string& View, std::int32_t CamStyle);
  void SetBackgroundColor(std::int32_t Color);
  void SetDisplayMode(bool Use2D, bool Use2Din3D);
  // False only without a stream.
  bool SaveToBlockStream(bool TextureSave, TMemoryStream* Stream, const std::vector<int>& IDs);
  // Stream empty on any failure.
  void ConvertGeoToJson(const std::string& GeoFile, const std::string& ODBName, const std::string& Program,
                        const std::string& Manufacturer, TMemoryStream* Stream);
  // Msg empty on success.
  void ConvertOFMLBlock(const std::string& AFile, const std::string& ODBName, const std::string& Serie,
                        const std::string& Hersteller, const std::string& Version, TMemoryStream* Stream,
                        std::string& Msg);

 private:
  void ClearGraphic();
  // A new placed graphic, with its axes when the axes option is set.
  class TMyGLGraphic* NewGraphic();
  void RemoveGraphic(class TMyGLGraphic* G);
  void ShowBlock(class TMyGLGraphic* Graphic, TGLBlock* Block, bool Plan);
  // The graphic of that id becomes the current one, fitted; 0 clears.
  int ShowGraphic(int Id);
  // The graphic of that id alone in the scene, shown; 0 changes nothing.
  int KeepOnly(int Id);
  void ShowDimensions();
};

}  // namespace kelmoria
