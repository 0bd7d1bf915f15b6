#pragma once
// The DXF model of block files: entities of the block-file dialect with the
// maker's application groups, entity lists, BLOCK definitions, the layer
// table and the sections of a whole text. It reads text already split into
// lines (views into a buffer the caller keeps) and writes the same dialect.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DXF_TextHelpers.h"

namespace kelmoria {

// The lines of a text, split at CR LF, CR or LF (no empty last line), as
// views into the text, which must outlive them. Only where each line starts
// is kept, in four bytes: the index stays well below the text's own size.
// Thrown by the lines of an open-ended text for a line past its own.
struct EDXFBeyondText : std::exception {
  const char* what() const noexcept override { return "a line past the text was read"; }
};

class TDXFLines {
 public:
  TDXFLines() = default;
  // Texts of 4 GiB and more are refused (std::length_error).
  explicit TDXFLines(std::string_view Text);
  // A piece of a longer text: as many lines as any text can have seem to
  // follow it, and reading one of them throws EDXFBeyondText. A reader that
  // gets through without reading past its lines reads them as it would
  // inside the whole text.
  static TDXFLines OpenEnded(std::string_view Text) {
    TDXFLines l(Text);
    l.open_ = std::size_t{1} << 32;
    return l;
  }
  std::size_t size() const { return Own() + open_; }
  // The lines of the text itself.
  std::size_t Own() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](std::size_t i) const {
    if (i + 1 >= starts_.size()) throw EDXFBeyondText();
    const std::size_t b = starts_[i];
    std::size_t e = starts_[i + 1];
    if (e > b && text_[e - 1] == '\n') --e;
    if (e > b && text_[e - 1] == '\r') --e;
    return text_.substr(b, e - b);
  }

 private:
  std::string_view text_;
  std::vector<std::uint32_t> starts_;  // one more than there are lines
  std::size_t open_ = 0;               // lines that seem to follow
};

// While one lives, the messages of the readers on its thread are counted
// instead of shown.
class TDXFHeldMessages {
 public:
  TDXFHeldMessages();
  ~TDXFHeldMessages();
  TDXFHeldMessages(const TDXFHeldMessages&) = delete;
  TDXFHeldMessages& operator=(const TDXFHeldMessages&) = delete;
  std::size_t Count() const { return count_; }
  void Add() { ++count_; }

 private:
  TDXFHeldMessages* outer_;
  std::size_t count_ = 0;
};
using TDXFOutLines = std::vector<std::string>;

TDXFLines SplitDXFLines(std::string_view Text);

class TDXFObject {
 public:
  virtual ~TDXFObject() = default;
  std::string Layer = "LAYER_1";
  int FillMode = 0;
  virtual const char* DXFName() const = 0;
  // Pos: the first pair after the entity's "0"/name pair; on success the
  // caller continues 2 after the new value. Errors of bad numbers raise.
  virtual bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) = 0;
  virtual bool WriteToLines(TDXFOutLines& Lines) const = 0;

 protected:
  void ReadObjectPair(const TDXFLines& Lines, std::size_t c, int Code);
  // The pairs every entity of the class reads, whatever its own fields.
  virtual void ReadCommonPair(const TDXFLines& Lines, std::size_t c, int Code) { ReadObjectPair(Lines, c, Code); }
  struct TPointField {
    int Code;  // of x: 10 reads 10, 20 and 30
    TVector3f* To;
  };
  struct TRealField {
    int Code;
    float* To;
  };
  struct TIntField {
    int Code;
    int* To;  // "NAN" and bad numbers read as 0
  };
  // The walk of a simple entity up to the next code-0 pair: the common
  // pairs, then the fields by their codes, then Extra (code, c) for the rest.
  template <class F>
  bool ReadFields(const TDXFLines& Lines, std::size_t& Pos, std::initializer_list<TPointField> Points,
                  std::initializer_list<TRealField> Reals, std::initializer_list<TIntField> Ints, F Extra);
  bool ReadFields(const TDXFLines& Lines, std::size_t& Pos, std::initializer_list<TPointField> Points,
                  std::initializer_list<TRealField> Reals = {}, std::initializer_list<TIntField> Ints = {});
  void WriteLayer(TDXFOutLines& Lines) const;
  void WriteFillMode(TDXFOutLines& Lines) const;
};

class TDXFHR_Object : public TDXFObject {
 public:
  float Thickness = 0;
  TVector3f Extrusion{0, 0, 1};

 protected:
  void ReadHRPair(const TDXFLines& Lines, std::size_t c, int Code);
  void ReadCommonPair(const TDXFLines& Lines, std::size_t c, int Code) override {
    ReadObjectPair(Lines, c, Code);
    ReadHRPair(Lines, c, Code);
  }
  void WriteHR(TDXFOutLines& Lines) const;
};

class TDXFPoint : public TDXFHR_Object {
 public:
  TVector3f Position;
  const char* DXFName() const override { return "POINT"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFLine : public TDXFHR_Object {
 public:
  TVector3f Start, End;
  const char* DXFName() const override { return "LINE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXF3DLine : public TDXFObject {
 public:
  TVector3f Start, End;
  const char* DXFName() const override { return "3DLINE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFCircle : public TDXFHR_Object {
 public:
  TVector3f Centre;
  float Radius = 0;
  const char* DXFName() const override { return "CIRCLE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFArc : public TDXFHR_Object {
 public:
  TVector3f Centre;
  float Radius = 0, StartAngle = 0, EndAngle = 0;
  const char* DXFName() const override { return "ARC"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFEllipse : public TDXFHR_Object {
 public:
  TVector3f Centre, AxisEnd;
  float Ratio = 0, StartParam = 0, EndParam = 360;
  const char* DXFName() const override { return "ELLIPSE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFInsert : public TDXFHR_Object {
 public:
  std::string BlockName;
  TVector3f InsertPoint;
  float ScaleX = 1, ScaleY = 1, ScaleZ = 1, ColumnSpacing = 0, RowSpacing = 0, Rotation = 0;
  int AttributesFollow = 0, ColumnCount = 0, RowCount = 0;
  const char* DXFName() const override { return "INSERT"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXF3DFace : public TDXFObject {
 public:
  TVector3f Corners[4];
  int EdgeFlags = 0, Flags71 = 0;
  TVector3f Normals[3];
  bool IsSolid = false;  // read as SOLID, corners reordered round the outline
  const char* DXFName() const override { return "3DFACE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFVertex : public TDXFHR_Object {
 public:
  TVector3f Position;
  float StartWidth = 0, EndWidth = 0, Bulge = 0;
  int Flags = 0;
  int FaceVertex[4] = {0, 0, 0, 0};
  const char* DXFName() const override { return "VERTEX"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFPolyLinie : public TDXFHR_Object {
 public:
  int VerticesFollow = 0, Flags = 0, CountM = 0, CountN = 0, DensityM = 0, DensityN = 0, SmoothType = 0;
  std::vector<std::unique_ptr<TDXFVertex>> Vertices;
  const char* DXFName() const override { return "POLYLINE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFLWPolyLinie : public TDXFHR_Object {
 public:
  struct TPoint {
    float x = 0, y = 0, z = 0, Bulge = 0;
  };
  int Flags = 0, DeclaredCount = 0;
  float Elevation = 0, StartWidth = 0, EndWidth = 0, ConstantWidth = 0;
  std::vector<TPoint> Points;
  const char* DXFName() const override { return "LWPOLYLINE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

class TDXFPolyFace : public TDXFObject {
 public:
  int Flags70 = 0, Flags71 = 0;
  int VertexCount = 0, IndexCount = 0, NormalCount = 0;
  std::vector<TVector3f> Vertices;
  // Entries [k, i1 ... ik, r, e] back to back.
  std::vector<std::uint16_t> Indices;
  std::vector<TVector3f> Normals;
  const char* DXFName() const override { return "POLYFACE"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

// 3DSOLID, REGION and BODY: their data lines are decoded and kept.
class TDXF3DSolid : public TDXFObject {
 public:
  std::vector<std::string> DataLines;
  std::string Handle;
  int Flags = 0;
  const char* DXFName() const override { return "3DSOLID"; }
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};
class TDXFRegion : public TDXF3DSolid {
 public:
  const char* DXFName() const override { return "REGION"; }
};
class TDXFBody : public TDXF3DSolid {
 public:
  const char* DXFName() const override { return "BODY"; }
};

// An entity type this model does not know.
class TDXFDummy : public TDXFObject {
 public:
  std::string EntityType;
  const char* DXFName() const override { return "DUMMY"; }
  bool ReadFromLines(const TDXFLines&, std::size_t&) override { return true; }
  bool WriteToLines(TDXFOutLines&) const override { return true; }
};

class TDXFElementBlock {
 public:
  virtual ~TDXFElementBlock() = default;
  int Outline = 0;
  std::vector<std::unique_ptr<TDXFObject>> Entities;
  // Reads up to the pair "0"/EndMarker; Pos ends on that pair.
  virtual bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos, std::string_view EndMarker);
  virtual bool WriteToLines(TDXFOutLines& Lines) const;
};

class TDXFBlock : public TDXFObject {
 public:
  std::string Name, Description;
  std::string Version = " ";
  TVector3f BasePoint{-1e9f, -1e9f, -1e9f};
  int Flags = -999999999;
  TDXFElementBlock Entities;
  const char* DXFName() const override { return "BLOCK"; }
  // Pos in: the pair after "0"/"BLOCK"; out: the pair "0"/"ENDBLK".
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) override;
  bool WriteToLines(TDXFOutLines& Lines) const override;
};

struct TDXFLayer {
  std::string Name;
  int ColorNumber = 0;
  std::string LineType;
  int Flags = 0;
};

class TDXFTable {
 public:
  std::vector<TDXFLayer> Layers;
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos);
};

class TDXFTables {
 public:
  std::vector<std::unique_ptr<TDXFTable>> Tables;
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos);
};

class TDXFBlocks {
 public:
  std::vector<std::unique_ptr<TDXFBlock>> Blocks;
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos);
};

class TDXFEntities {
 public:
  TDXFElementBlock Entities;
  bool ReadFromLines(const TDXFLines& Lines, std::size_t& Pos) { return Entities.ReadFromLines(Lines, Pos, "ENDSEC"); }
};

class TDXFSections {
 public:
  TDXFTables Tables;
  std::unique_ptr<TDXFBlocks> Blocks;  // absent for a text without BLOCKS
  TDXFEntities Entities;
  bool ReadFromLines(const TDXFLines& Lines, std::size_t Pos);
};

}  // namespace kelmoria
