#pragma once
// The entity cache: one class per entity kind, blocks with their entity
// lists, and their drawing through IScene and their EGMS, GEO and info
// texts. Coordinates are stored in the scene frame: the drawing point
// (X, Y, Z) becomes (X, Z, -Y); a block reference's scale becomes
// (ScaleX, ScaleZ, ScaleY).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "DumpFields.h"
#include "SceneInterface.h"

namespace kelmoria::cadkern {

using TMessageEvent = std::function<void(const std::string&)>;
using TStringList = std::vector<std::string>;

class TCacheBlock;

// A block reference that leads back into a block being visited, or a
// nesting too deep to follow.
class EBlockCycle : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The blocks being visited while drawing or writing, innermost last.
class TVisitGuard {
 public:
  static constexpr std::size_t kMaxDepth = 256;
  void Enter(const TCacheBlock& block);
  void Leave() { m_stack.pop_back(); }

 private:
  std::vector<const TCacheBlock*> m_stack;
};

// Layer names compared ignoring letter case.
class TLayerFilter {
 public:
  explicit TLayerFilter(const TStringList& layers);
  bool Contains(const std::string& layer) const;
  static std::string Fold(const std::string& text);

 private:
  std::unordered_set<std::string> m_layers;
};

// The scene frame of a drawing point.
inline TDoubleArrayPoint ToSceneFrame(double x, double y, double z) { return {x, z, -y}; }

// A face corner from an array of at least three doubles (w = 1).
TqvoPoint PointFromDoubleArray(const std::vector<double>& values);

// What messages are passed to: a block, or the polyline a segment is part of.
class TMessageSink {
 public:
  virtual void DoErrorProtocol(const std::string& aMessage) const = 0;

 protected:
  ~TMessageSink() = default;
};

inline constexpr char kBlockRefClassName[] = "AcDbBlockReference";

// A drawing holds millions of entities: the class name is the constant
// text and the message callback the one object messages go to.
class TCacheEntity : public TMessageSink {
 public:
  TCacheEntity(const char* className, std::string layer) : FClassName(className), FLayer(std::move(layer)) {}
  virtual ~TCacheEntity() = default;

  // A dump makes hundreds of thousands of entities and a new dump frees
  // them all at once: they are carved from slabs of the heap, each given
  // back when its last entity goes. Entities are made and freed on one
  // thread (the converter's main thread).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  std::string ClassName() const { return FClassName; }
  // A TCacheBlockRef, told without a dynamic cast over every entity.
  bool IsBlockRef() const { return FClassName == kBlockRefClassName; }
  const std::string& Layer() const { return FLayer; }
  const TMessageSink* ErrorProtocolEvent = nullptr;

  virtual void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const;
  virtual void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const;
  virtual void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const;
  virtual void WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const;
  // Draws only when the entity's layer is in the filter; what it contains
  // is then drawn without a filter.
  void Draw(IScene& aScene, const TLayerFilter& aLayers, const TMatrix4f& aMat, TVisitGuard& aGuard) const;
  void DoErrorProtocol(const std::string& aMessage) const final;

 protected:
  void InfoHeader(const std::string& aSpacing, TStringList& aLines) const;

  const char* FClassName;
  std::string FLayer;
};

using TCacheEntityList = std::vector<std::unique_ptr<TCacheEntity>>;

class TCacheLine : public TCacheEntity {
 public:
  TCacheLine(std::string layer, TDoubleArrayPoint start, TDoubleArrayPoint end, double length);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FStartPoint, FEndPoint;
  double FLength;
};

class TCachePoint : public TCacheEntity {
 public:
  TCachePoint(std::string layer, TDoubleArrayPoint coordinates);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FCoordinates;
};

class TCacheArc : public TCacheEntity {
 public:
  TCacheArc(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal, double radius, double startAngle,
            double endAngle, double totalAngle);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FCenter, FNormal;
  double FRadius, FStartAngle, FEndAngle, FTotalAngle;
};

class TCacheCircle : public TCacheEntity {
 public:
  TCacheCircle(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal, double radius);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FCenter, FNormal;
  double FRadius;
};

class TCacheEllipse : public TCacheEntity {
 public:
  TCacheEllipse(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal, TDoubleArrayPoint majorAxis,
                double majorRadius, double minorRadius, double startAngle, double endAngle);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FCenter, FNormal, FMajorAxis;
  double FMajorRadius, FMinorRadius, FStartAngle, FEndAngle;
};

class TCacheText : public TCacheEntity {
 public:
  TCacheText(std::string layer, TDoubleArrayPoint insertionPoint, std::string text, double height, double rotation,
             double scaleFactor, TDoubleArrayPoint norm);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TDoubleArrayPoint FInsertionPoint;
  std::string FText;
  double FRotation, FScaleFactor, FHeight;
  TDoubleArrayPoint FNorm;
};

class TCacheFace : public TCacheEntity {
 public:
  TCacheFace(std::string layer, const std::array<TDoubleArrayPoint, 4>& corners);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const override;

  std::array<TDoubleArrayPoint, 4> FCoordinates;
};

class TCachePolyFaceMesh : public TCacheEntity {
 public:
  TCachePolyFaceMesh(std::string layer, TDoubleArrayPoint normal);
  // Reads vertex lines up to the "FACES" line and the face lines after
  // it; aPos stands on the first line after the header and ends on the
  // first line that is no face line.
  void ReadLines(TDumpLineSource& aLines, std::size_t& aPos);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const override;

  int FNumberOfFaces = 0;
  int FNumberOfVertices = 0;
  TPolyFaceCoordinates FVertices;
  TPolyFaceData FFaces;
  TDoubleArrayPoint FNormalVector;
};

class TCachePolyLine : public TCacheEntity {
 public:
  TCachePolyLine();  // empty layer, no segments, normal (0, 1, 0)
  TCachePolyLine(std::string layer, TDoubleArrayPoint normal);
  // The segments from 2D vertex lines (lines and bulged arcs) or from 3D
  // vertex lines (lines); aPos stands on the first vertex line and ends on
  // the line after the last vertex.
  void ReadLW(TDumpLineSource& aLines, std::size_t& aPos);
  void ReadHW(TDumpLineSource& aLines, std::size_t& aPos);
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;

  TCacheEntityList FEntityList;
  TDoubleArrayPoint FNormalVector{0, 1, 0};

 private:
  void AddSegment(std::unique_ptr<TCacheEntity> segment);
};

class TCacheBlockRef : public TCacheEntity {
 public:
  TCacheBlockRef(std::string layer, std::string blockName, TDoubleArrayPoint position, TDoubleArrayPoint scale,
                 double rotation, TDoubleArrayPoint norm);
  const std::string& BlockName() const { return FBlockName; }
  bool NeedsBlock() const { return FCacheBlock == nullptr; }
  const TCacheBlock* CacheBlock() const { return FCacheBlock; }
  // Raises "Fehler bei Blockzuordnung" for no block; nullptr is allowed
  // only through ResetBlockRef.
  void SetBlockRef(const TCacheBlock* aBlock);
  void ResetBlockRef() { FCacheBlock = nullptr; }
  // The local matrix: basis from the normal, scale, rotation, position.
  TMatrix4f LocalMatrix() const;

  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const override;
  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const override;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const override;
  void WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const override;

  const TCacheBlock* FCacheBlock = nullptr;  // not owned
  std::string FBlockName;
  TDoubleArrayPoint FPosition;
  double FRotation;
  TDoubleArrayPoint FScale;
  TDoubleArrayPoint FNorm;
};

class TCacheBlock final : public TMessageSink {
 public:
  explicit TCacheBlock(std::string blockName) : FBlockName(std::move(blockName)) {}
  TCacheBlock(const TCacheBlock&) = delete;
  TCacheBlock& operator=(const TCacheBlock&) = delete;

  const std::string& BlockName() const { return FBlockName; }
  const TCacheEntityList& EntityList() const { return FEntityList; }
  TMessageEvent ErrorProtocolEvent;

  // Appends the entity and routes its messages through this block.
  TCacheEntity& AddCacheEntity(std::unique_ptr<TCacheEntity> aEntity);
  // Creation from drawing coordinates (X, Y, Z as in the dump).
  TCacheLine& CreateLine(std::string layer, TDoubleArrayPoint start, TDoubleArrayPoint end, double length);
  TCachePoint& CreatePoint(std::string layer, TDoubleArrayPoint position);
  TCacheArc& CreateArc(std::string layer, TDoubleArrayPoint center, double radius, double startAngle, double endAngle,
                       double totalAngle, TDoubleArrayPoint normal);
  TCacheCircle& CreateCircle(std::string layer, TDoubleArrayPoint center, double radius, TDoubleArrayPoint normal);
  TCacheEllipse& CreateEllipse(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal,
                               TDoubleArrayPoint majorAxis, double majorRadius, double minorRadius, double startAngle,
                               double endAngle);
  TCacheText& CreateText(std::string layer, TDoubleArrayPoint insertionPoint, std::string text, double height,
                         double rotation, double widthFactor, TDoubleArrayPoint normal);
  TCacheFace& CreateFace(std::string layer, const std::array<TDoubleArrayPoint, 4>& corners);
  TCacheBlockRef& CreateBlockRef(std::string layer, std::string blockName, TDoubleArrayPoint position,
                                 TDoubleArrayPoint scale, double rotation, TDoubleArrayPoint normal);
  // From the header line at aPos with its vertex (and face) lines; aPos
  // ends on the line after them.
  TCachePolyLine& CreateLWPolyline(TDumpLineSource& aLines, std::size_t& aPos);
  TCachePolyLine& CreateHWPolyline(TDumpLineSource& aLines, std::size_t& aPos);
  TCachePolyFaceMesh& CreatePolyFaceMesh(TDumpLineSource& aLines, std::size_t& aPos);
  void Clear() { FEntityList.clear(); }

  void Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const;
  void Draw(IScene& aScene, const TLayerFilter& aLayers, const TMatrix4f& aMat, TVisitGuard& aGuard) const;
  void GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const;
  void WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const;
  void WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const;
  void DoErrorProtocol(const std::string& aMessage) const override;

 private:
  std::string FBlockName;
  TCacheEntityList FEntityList;
};

class TCacheBlockList {
 public:
  TCacheBlock& Add(std::unique_ptr<TCacheBlock> aBlock);
  void Remove(const TCacheBlock& aBlock);
  int IndexOf(const TCacheBlock& aBlock) const;
  std::size_t Count() const { return m_items.size(); }
  TCacheBlock& operator[](std::size_t i) const { return *m_items[i]; }
  void Clear() { m_items.clear(); }
  // Exact name, first in read order; "*Model_Space" is the model block.
  TCacheBlock* FindByName(const std::string& aName) const;

 private:
  std::vector<std::unique_ptr<TCacheBlock>> m_items;
};

inline constexpr const char* kModelBlockName = "Parent{69E1A2CB-B26A-48E7-8C63-A7A95436C2D9}";

// --- number texts of the EGMS, GEO and info forms

std::string FloatToDotText(double v);          // "%.6f", "."
std::string GeoNumber(double v);               // "%.5f", "."
std::string InfoNumber(double v);              // "%.3f", the current decimal separator
std::string Transform2DText(double a, double sx, double sy, double tx, double ty);
double VectorAngle2D(const TDoubleArrayPoint& v);

// --- matrix helpers (single precision, row vectors)

TMatrix4f MatMul(const TMatrix4f& a, const TMatrix4f& b);

}  // namespace kelmoria::cadkern
