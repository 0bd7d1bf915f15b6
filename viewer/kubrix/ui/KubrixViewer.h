#pragma once
// The planner's block viewer as the block-viewer control uses it: named
// camera views, background and 2D display setters, writing chosen graphics
// as a block stream and converting GEO and EGMS files of catalogue
// articles into block data.

#include <cstdint>
#include <string>
#include <vector>

#include "DlgBlockViewer.h"

namespace kelmoria {

class TGLBlock;
class TMemoryStream;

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
  void ShowBlock(class TMyGLGraphic* Graphic, TGLBlock* Block, bool Plan);
};

}  // namespace kelmoria
