#pragma once
// In-memory DXF drawing: the entity classes, the per-class entity lists,
// layers and the drawing itself. The class names are part of the format:
// an entity's DXF name and the name of the list that holds it come from
// them. Strings are UTF-8; the reader and the writer convert at the file.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DXF_Utils.h"

namespace kelmoria {

namespace gl {
class TGLBaseSceneObject;
}

class Entity_List;
class DXF_Layer;
class Block_;
class Insert_;
class Text_;

// What the entities contribute to planner geometry; the planner's import
// fills a pool block through it. Triangles come in the winding given.
class TDXFGLTarget {
 public:
  virtual ~TDXFGLTarget() = default;
  virtual void AddSegment(const Point3D& a, const Point3D& b) = 0;
  virtual void AddTriangle(const Point3D& a, const Point3D& b, const Point3D& c) = 0;
  virtual void AddInsert(Insert_& insert, double scale) = 0;
  // A line of text (not an attribute): its placed anchor (the alignment
  // point for centred and right-aligned texts) and its scaled height;
  // nothing unless the target shows texts.
  virtual void AddText(const Text_& text, const Point3D& anchor, double height) {}
};

// Windows colour value 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor MakeColor(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
// Display colours of the colour numbers 0 to 12.
extern const TColor DXFColorTable[13];

class DXF_exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One DXF group: code line and value line, each ending in CR LF.
void WriteDXFGroup(std::ostream& out, int code, std::string_view value);
void WriteDXFGroup(std::ostream& out, int code, int value);
void WriteDXFGroup(std::ostream& out, int code, double value);

// ---- drawing -------------------------------------------------------------

struct TCanvasPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TCanvasPoint&) const = default;
};

enum class TTextAlign { BaselineLeft, BaselineCenter, BaselineRight };

// What the entities draw on; a window or a picture implements it.
class TDXFCanvas {
 public:
  virtual ~TDXFCanvas() = default;
  virtual TColor PenColor() const = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void Line(TCanvasPoint from, TCanvasPoint to) = 0;
  virtual void Polyline(const std::vector<TCanvasPoint>& points) = 0;
  virtual void Polygon(const std::vector<TCanvasPoint>& points) = 0;
  // Ellipse in the box of two corners.
  virtual void Ellipse(TCanvasPoint corner1, TCanvasPoint corner2) = 0;
  // Counter-clockwise arc of the ellipse in the box, from the ray through
  // start to the ray through end.
  virtual void Arc(TCanvasPoint corner1, TCanvasPoint corner2, TCanvasPoint start, TCanvasPoint end) = 0;
  virtual void SetPixel(TCanvasPoint at, TColor color) = 0;
  virtual void Text(TCanvasPoint at, const std::string& text, int fontHeight, TColor color, TTextAlign align) = 0;
};

// Turns a point and a transform (or none) into a pixel.
using TPointMapper = std::function<TCanvasPoint(const Point3D& point, const Matrix* transform)>;

// The cross that marks a point: strokes (x-2, y-2)-(x+3, y+3) and
// (x-2, y+2)-(x+3, y-3).
void DrawCross(TDXFCanvas& canvas, TCanvasPoint at);

// ---- entities --------------------------------------------------------------

// Storage for the entities of one layer while a file is read: they lie
// together in blocks of their own, so that freeing a layer's entities gives
// whole blocks back (spread among the other layers' entities, as the file
// interleaves them, their memory would stay with the process). A block goes
// when its last entity does, also after the storage itself is gone.
class TEntityStorage {
 public:
  TEntityStorage() = default;
  ~TEntityStorage();
  TEntityStorage(const TEntityStorage&) = delete;
  TEntityStorage& operator=(const TEntityStorage&) = delete;

  // While a scope lives, the entities created on its thread go into Storage.
  class TScope {
   public:
    explicit TScope(TEntityStorage* Storage);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TEntityStorage* previous_;
  };

  struct TBlock;
  // Room for Size bytes in the open block (a new block when it is full);
  // null when Size does not fit a block at all.
  void* Take(std::size_t Size, TBlock*& In);

 private:
  TBlock* open_ = nullptr;
  std::size_t used_ = 0;
};

class DXF_Entity {
 public:
  virtual ~DXF_Entity();
  // Entities alive in the process now: every creation counts up, every
  // destruction down (a drawing that frees all it read leaves it where it was).
  static std::size_t LiveCount();
  // From the storage of the current scope, else from the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
  DXF_Entity(const DXF_Entity&) = delete;
  DXF_Entity& operator=(const DXF_Entity&) = delete;

  TColor Color = 0;
  int ColorIndex = 0;
  pMatrix OCS;
  Point3D Extrusion{0, 0, 1};

  virtual const char* ClassName() const { return "DXF_Entity"; }

  virtual void SetExtrusion(const Point3D& extrusion);
  virtual bool ResolveBlockRefs(Entity_List* blockList);
  virtual void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map);
  virtual void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map);
  virtual void SetColorIndex(int n);
  virtual void SetColor(TColor color);
  virtual void Translate(const Point3D& v);
  virtual void Quantize(int axisBits, double factor);
  virtual int CountPoints() const;
  virtual int CountLines() const;
  virtual int CountOpenPolylines() const;
  virtual int CountClosedPolylines() const;
  virtual std::string DXFName() const;
  virtual void WritePoint(std::ostream& out, int code, const Point3D& p) const;
  virtual void WriteToDXF(std::ostream& out, const std::string& layer) const;
  virtual std::string Details() const;
  virtual void UpdateExtents(Point3D& max, Point3D& min);
  virtual double SquaredDistance2D(const Point3D& p) const;
  virtual Point3D ClosestPoint(const Point3D& p) const;
  virtual bool IsPointInside(const Point3D& p) const;
  virtual bool MoveVertex(const Point3D& oldPoint, const Point3D& newPoint);
  // Coordinates times the scale, then through the OCS.
  virtual void AddToGL(TDXFGLTarget& target, double scale);
  virtual void FromGLBlock(gl::TGLBaseSceneObject* poolBlock, bool export3D, bool contours, bool fill);

 protected:
  DXF_Entity();
  // A point of the entity as the planner's import places it.
  Point3D Placed(const Point3D& p, double scale) const;
  // Groups 0, 8 and 62 that every entity starts with.
  void WriteHead(std::ostream& out, std::string_view name, const std::string& layer) const;
  // The OCS line of the details: "OCS Axis (x, y, z)" or "WCS".
  std::string OCSDetails() const;
  // Pen colour of the canvas set to Color when it differs.
  void SelectPen(TDXFCanvas& canvas) const;
};

class Block_ : public DXF_Entity {
 public:
  Block_(const std::string& name, const Point3D& basePoint);
  ~Block_() override;

  std::string Name;
  Point3D BasePoint;
  std::vector<std::unique_ptr<DXF_Entity>> Entities;

  const char* ClassName() const override { return "Block_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  bool ResolveBlockRefs(Entity_List* blockList) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  double SquaredDistance2D(const Point3D& p) const override;
  Point3D ClosestPoint(const Point3D& p) const override;

 private:
  // Guards against blocks that insert themselves, directly or not, and
  // remembers a block's extents for the rest of one extents walk.
  bool FullyResolved(const Entity_List* blockList) const;

  mutable bool busy_ = false;
  unsigned resolveWalk_ = 0;
  const Entity_List* resolvedList_ = nullptr;
  std::size_t resolvedCount_ = static_cast<std::size_t>(-1);
  unsigned extentsWalk_ = 0;
  Point3D walkMax_;
  Point3D walkMin_;
};

class Point_ : public DXF_Entity {
 public:
  Point_(const Point3D& extrusion, const Point3D& position, int colorIndex);

  Point3D Position;

  const char* ClassName() const override { return "Point_"; }
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void Translate(const Point3D& v) override;
  void Quantize(int axisBits, double factor) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  double SquaredDistance2D(const Point3D& p) const override;
  Point3D ClosestPoint(const Point3D& p) const override;
  bool MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) override;

 protected:
  void WritePointGroups(std::ostream& out, const std::string& layer) const;
};

class Text_ : public Point_ {
 public:
  Text_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
        double height, int colorIndex, int horzAlign);

  double Height = 0;
  std::string Text;
  Point3D AlignPoint;
  int HorzAlign = 0;

  const char* ClassName() const override { return "Text_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;

 protected:
  void DrawText(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map, const std::string& text);
  void WriteTextGroups(std::ostream& out, const std::string& layer) const;
};

class Attrib_ : public Text_ {
 public:
  Attrib_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
          const std::string& tag, int flags, int horzAlign, double height, int colorIndex);

  std::string Tag;
  bool Visible = true;

  const char* ClassName() const override { return "Attrib_"; }
  // attributes and their definitions are the block's data, not its drawing
  void AddToGL(TDXFGLTarget&, double) override {}
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;

 protected:
  void WriteAttribGroups(std::ostream& out, const std::string& layer) const;
};

class Attdef_ : public Attrib_ {
 public:
  Attdef_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
          const std::string& tag, const std::string& prompt, int flags, int horzAlign, double height, int colorIndex);

  std::string Prompt;

  const char* ClassName() const override { return "Attdef_"; }
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
};

class Insert_ : public Point_ {
 public:
  static constexpr int MaxAttribs = 16;

  Insert_(const Point3D& extrusion, const Point3D& position, const Point3D& scale, double rotationDegrees,
          int colorIndex, int attribCount, std::vector<std::unique_ptr<DXF_Entity>> attribs,
          const std::string& blockName);

  int AttribCount = 0;
  std::array<std::unique_ptr<DXF_Entity>, MaxAttribs> Attribs;
  std::string BlockName;
  Point3D Scale{1, 1, 1};
  double Rotation = 0;  // radians
  Block_* Block = nullptr;
  Entity_List* BlockList = nullptr;

  Block_* FindBlock();

  const char* ClassName() const override { return "Insert_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  // M = Rz * S * T * OCS: turned, scaled, moved, then out of the OCS.
  void SetExtrusion(const Point3D& extrusion) override;
  bool ResolveBlockRefs(Entity_List* blockList) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void Translate(const Point3D& v) override;
  void Quantize(int axisBits, double factor) override;
  bool MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
};

class Line_ : public Point_ {
 public:
  Line_(const Point3D& start, const Point3D& end, int colorIndex);

  Point3D EndPoint;

  const char* ClassName() const override { return "Line_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void Translate(const Point3D& v) override;
  void Quantize(int axisBits, double factor) override;
  int CountPoints() const override;
  int CountLines() const override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  double SquaredDistance2D(const Point3D& p) const override;
  Point3D ClosestPoint(const Point3D& p) const override;
  bool MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) override;
};

class Circle_ : public Point_ {
 public:
  Circle_(const Point3D& extrusion, const Point3D& centre, double radius, int colorIndex);

  double Radius = 0;

  const char* ClassName() const override { return "Circle_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  bool IsPointInside(const Point3D& p) const override;

 protected:
  // Box corners of the circle, mapped; false when too small to draw.
  bool MappedBox(const Matrix* t, const TPointMapper& map, TCanvasPoint& a, TCanvasPoint& b) const;
};

class Arc_ : public Circle_ {
 public:
  Arc_(const Point3D& extrusion, const Point3D& centre, double radius, double startDegrees, double endDegrees,
       int colorIndex);

  double StartAngle = 0;  // radians
  double EndAngle = 0;

  const char* ClassName() const override { return "Arc_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  bool IsPointInside(const Point3D& p) const override;
};

class Polyline_ : public DXF_Entity {
 public:
  Polyline_(const Point3D& extrusion, const std::vector<Point3D>& vertices, int colorIndex, bool closed);

  bool Closed = false;
  std::vector<Point3D> Vertices;
  int Count() const { return static_cast<int>(Vertices.size()); }

  const char* ClassName() const override { return "Polyline_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void Translate(const Point3D& v) override;
  void Quantize(int axisBits, double factor) override;
  int CountPoints() const override;
  int CountLines() const override;
  int CountOpenPolylines() const override;
  int CountClosedPolylines() const override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
  void UpdateExtents(Point3D& max, Point3D& min) override;
  double SquaredDistance2D(const Point3D& p) const override;
  Point3D ClosestPoint(const Point3D& p) const override;
  bool IsPointInside(const Point3D& p) const override;
  bool MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) override;

 protected:
  // For the mesh classes, which keep every vertex as given.
  struct TKeepAll {};
  Polyline_(TKeepAll, const std::vector<Point3D>& vertices, int colorIndex);
  std::vector<TCanvasPoint> MapVertices(const Matrix* t, const TPointMapper& map) const;
};

class Face3D_ : public Polyline_ {
 public:
  Face3D_(const std::vector<Point3D>& corners, int colorIndex, bool closed);

  const char* ClassName() const override { return "Face3D_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  std::string DXFName() const override { return "3DFACE"; }
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;

 protected:
  void WriteCorners(std::ostream& out) const;
};

class Solid_ : public Face3D_ {
 public:
  Solid_(const Point3D& extrusion, const std::vector<Point3D>& corners, int colorIndex, double thickness);

  double Thickness = 0;

  const char* ClassName() const override { return "Solid_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  std::string DXFName() const override { return "SOLID"; }
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
};

class Polygon_mesh_ : public Polyline_ {
 public:
  // Vertex (i, j) is vertex number i*N + j.
  Polygon_mesh_(int m, int n, const std::vector<Point3D>& vertices, int flags, int colorIndex);

  int M = 0;
  int N = 0;
  bool ClosedM = false;
  bool ClosedN = false;

  const char* ClassName() const override { return "Polygon_mesh_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  std::string DXFName() const override { return "POLYLINE"; }
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
};

struct TPolyfaceRecord {
  // 0-based vertex numbers; -1 marks a missing fourth corner.
  std::array<int, 4> index{-1, -1, -1, -1};
};

class Polyface_mesh_ : public Polyline_ {
 public:
  Polyface_mesh_(const std::vector<Point3D>& vertices, const std::vector<TPolyfaceRecord>& faces, int colorIndex);

  std::vector<TPolyfaceRecord> Faces;
  int FaceCount() const { return static_cast<int>(Faces.size()); }

  const char* ClassName() const override { return "Polyface_mesh_"; }
  void AddToGL(TDXFGLTarget& target, double scale) override;
  std::string DXFName() const override { return "POLYLINE"; }
  void Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) override;
  void WriteToDXF(std::ostream& out, const std::string& layer) const override;
  std::string Details() const override;
};

// ---- containers ------------------------------------------------------------

class Entity_List {
 public:
  explicit Entity_List(std::string name);
  ~Entity_List();
  Entity_List(const Entity_List&) = delete;
  Entity_List& operator=(const Entity_List&) = delete;

  std::string Name;
  DXF_Layer* Layer = nullptr;
  std::vector<std::unique_ptr<DXF_Entity>> Entities;

  DXF_Entity* Add(std::unique_ptr<DXF_Entity> entity);
  void UpdateExtents(Point3D& max, Point3D& min);
  // The first block of the list with exactly that name, or none.
  Block_* FindBlockNamed(const std::string& name);

 private:
  std::unordered_map<std::string, std::size_t> blockIndex_;
  std::size_t indexed_ = 0;
};

class DXF_Layer {
 public:
  explicit DXF_Layer(std::string name);
  ~DXF_Layer();
  DXF_Layer(const DXF_Layer&) = delete;
  DXF_Layer& operator=(const DXF_Layer&) = delete;

  std::string Name;
  int ColorIndex = 0;
  std::vector<std::string> ListNames;
  std::vector<std::unique_ptr<Entity_List>> Lists;

  // Files the entity into the list of its class; BYBLOCK and BYLAYER
  // entities take the layer's colour.
  bool AddEntity(std::unique_ptr<DXF_Entity> entity);
  int Count() const { return static_cast<int>(Lists.size()); }
  Entity_List* FindList(std::string_view name) const;
  void UpdateExtents(Point3D& max, Point3D& min);
};

using DXF_LayerList = std::vector<std::unique_ptr<DXF_Layer>>;

class DXF_Object {
 public:
  explicit DXF_Object(const std::string& name);
  ~DXF_Object();
  DXF_Object(const DXF_Object&) = delete;
  DXF_Object& operator=(const DXF_Object&) = delete;

  // Reads the file; skipped (may be null) receives the names of sections
  // and entities passed over. A file that cannot be opened raises.
  static std::unique_ptr<DXF_Object> CreateFromFile(const std::string& path, std::vector<std::string>* skipped);

  std::string Name;
  DXF_LayerList Layers;
  Point3D ExtMax;
  Point3D ExtMin;
  std::vector<std::string> BlockNames;  // kept sorted

  void SaveToFile(const std::string& path);
  DXF_Layer* CreateLayer(const std::string& name, bool mayExist);
  // The caller keeps the entity when no layer has that name.
  bool AddEntityToLayer(std::unique_ptr<DXF_Entity>& entity, const std::string& layerName);
};

}  // namespace kelmoria
