#pragma once
// Addresses and articles into a new, formatted Excel workbook (.xlsx):
// one sheet "Tabelle 1", the map names as a coloured header row, every
// value as text, rows in alternating shading; article pictures either in
// their cell or as JPEG files in "images" beside the workbook.

#include <string>

#include "UnitImportExport.h"

namespace kelmoria {

class TExcelExport : public TAbstractExport {
 public:
  bool WithHeader = true;
  bool PicturesAsFiles = false;  // false: "in Excel Zelle"
  // The workbook is written at the end under a temporary name and renamed
  // over FileName: a failed run leaves no file.
  void Execute() override;
};

}  // namespace kelmoria
