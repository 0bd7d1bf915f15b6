#pragma once
// Writes the layers of a DXF drawing as an ASCII DXF file: HEADER with the
// code page of the texts and the extents, the LAYER table, the blocks of layer "0" and the entities of
// every layer; each entity writes its own groups.

#include <fstream>
#include <string>

#include "DXF_structs.h"

namespace kelmoria {

class DXF_Writer {
 public:
  // Creates the file or empties an existing one; EOSError when it cannot.
  // The layers are borrowed.
  DXF_Writer(const std::string& fileName, const DXF_LayerList& layers);
  ~DXF_Writer();

  // EOSError on a write error; the file stays as far as it was written.
  void WriteFile();

 private:
  void Check();

  std::string fileName_;
  std::ofstream out_;
  const DXF_LayerList& layers_;
  Point3D min_;
  Point3D max_;
};

}  // namespace kelmoria
