#pragma once
// dBase tables (.dbf) through a field map, read with shapelib's DBF reader:
// records in their physical order (deleted ones passed over), fields by
// position as text. Texts are Windows-1252 unless the table says UTF-8.

#include "UnitImportExport.h"

namespace kelmoria {

class TDBaseImport : public TAbstractImport {
 public:
  void Execute() override;
};

}  // namespace kelmoria
