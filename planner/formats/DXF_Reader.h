#pragma once
// Reads an ASCII DXF file into layers of DXF entities: the extents of the
// HEADER, the LAYER table, the BLOCKS and eleven entity types of the
// ENTITIES section. Everything else is passed over. Problems are shown to
// the user through PlannerFormatsSlots.h; the reader keeps what it could read.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PlannerFormatsSlots.h"
#include "DXF_structs.h"

namespace kelmoria {

class DXF_read_exception : public std::runtime_error {
 public:
  // With a line number of 0 or more the message names the line.
  DXF_read_exception(const std::string& text, int lineNumber);
  int LineNumber() const { return line_; }

 private:
  int line_;
};

// The questions and notices the reader puts to the user are the slots of
// PlannerFormatsSlots.h; headless runs answer OK and show nothing.

// The groups of one entity, collected before the entity is built.
struct abstract_entity {
  std::string text;    // 1
  std::string name;    // 2
  std::string prompt;  // 3
  std::string layer;   // 8
  Point3D p1, p2, p3, p4;
  double elevation = 0;   // 38
  double thickness = 0;   // 39
  double height = 0;      // 40
  Point3D scale;          // 41, 42, 43
  double angle1 = 0;      // 50
  double angle2 = 0;      // 51
  int color = 256;        // 62; BYLAYER when absent
  int attribsFollow = 0;  // 66
  int flags = 0;          // 70
  int group71 = 0, group72 = 0, group73 = 0, group74 = 0;
  Point3D extrusion{0, 0, 1};  // 210, 220, 230
};

class DXF_Reader {
 public:
  static constexpr int BufferSize = 65536;
  static constexpr int MaxLineLength = 255;
  static constexpr std::size_t MaxPolylineVertices = 8192;
  static constexpr std::size_t MaxPolyfaceFaces = 4095;

  // Opens the file; EOSError when it cannot be opened.
  explicit DXF_Reader(const std::string& fileName);
  ~DXF_Reader();
  DXF_Reader(const DXF_Reader&) = delete;
  DXF_Reader& operator=(const DXF_Reader&) = delete;

  void SetSkippedList(std::vector<std::string>* skipped) { skipped_ = skipped; }
  // Reads the whole file; true whenever it returns.
  bool ReadFile();
  Point3D GetExtMin() const { return extMin_; }
  Point3D GetExtMax() const { return extMax_; }
  DXF_LayerList ReleaseLayers();

 private:
  enum class TDispatch { Nothing, Entity, End };

  bool Fill();
  bool ReadLine();
  int ReadPair();
  int NextGroupCode();
  void PushBack(int code);
  // The value of the last pair: valid until the next pair is read.
  std::string_view Value() const { return valueView_; }
  double ValueDouble() const;
  int ValueInt() const;
  // The value as UTF-8, read in the encoding the header gave.
  void AssignText(std::string& to) const;
  void Skipped(std::string_view name);

  void Mark();
  void Rewind();
  long long Offset() const { return bufferStart_ + pos_; }
  void SeekTo(long long offset, int lineCount);
  void Notice(const std::string& text);

  bool FindSection(std::string_view name);
  bool ScanForSection(std::string_view name);
  bool FindSectionSeen(std::string_view name, bool& found);
  bool ReadHeader();
  bool ReadTables();
  bool ReadLayerTable();
  bool ReadBlocks();
  bool ReadBlock();
  bool ReadEntities();

  bool ReadEntityGroups(abstract_entity& e);
  DXF_Layer* LayerNamed(const std::string& name);
  // The storage of the layer's entities while the file is read.
  TEntityStorage* StorageOf(const DXF_Layer* layer);
  // Reads the entity whose code-0 pair was just read.
  TDispatch Dispatch(std::string_view endMarker, std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer);
  bool ReadSimple(std::string_view kind, std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer);
  bool ReadInsert(std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer);
  bool ReadPolyline(std::unique_ptr<DXF_Entity>& entity, DXF_Layer*& layer);
  Entity_List* BlockList();
  void ResolveUnresolved();

  std::FILE* file_ = nullptr;
  std::string fileName_;
  char buffer_[BufferSize];
  int fill_ = 0;
  int pos_ = 0;
  long long bufferStart_ = 0;
  long long mark_ = 0;
  int markLine_ = 0;
  int status_ = 0;
  char line_[MaxLineLength + 1];
  int lineLen_ = 0;
  char value_[MaxLineLength + 1];
  std::string_view lineView_;   // into buffer_ or line_
  std::string_view valueView_;  // into buffer_ or value_
  bool pushedBack_ = false;
  int pushedCode_ = 0;
  int lineCount_ = 0;
  TDXFTextEncoding encoding_ = TDXFTextEncoding::Undeclared;

  DXF_LayerList layers_;
  std::unordered_map<std::string, DXF_Layer*> layerIndex_;
  std::unordered_map<const DXF_Layer*, std::unique_ptr<TEntityStorage>> storage_;
  Entity_List* blockList_ = nullptr;
  Point3D extMin_;
  Point3D extMax_;
  std::vector<Insert_*> unresolved_;
  std::vector<std::string>* skipped_ = nullptr;

  // What the last search that missed its section passed on its way: a file
  // without HEADER or TABLES is then not read again for each section
  // looked for after it.
  struct TSectionSeen {
    std::string name;
    long long start = 0;  // the "0" / "SECTION" pair
    long long after = 0;  // behind the name pair
    int line = 0;
  };
  struct TSectionScan {
    long long from = -1, end = -1;
    int endLine = 0;
    std::vector<TSectionSeen> seen;
    // the pairs whose values went to the skipped list, from skippedFrom on
    std::vector<long long> skippedAt;
    std::size_t skippedFrom = 0;
  };
  TSectionScan missed_;
};

}  // namespace kelmoria
