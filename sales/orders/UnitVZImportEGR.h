#pragma once
// The line grid's import of an OBX basket or an OEX order into the open
// document: folder entries become title lines, every other position an
// article line of a configured catalogue article with its supplier. The
// whole file is read and checked first; the lines go in inside one
// savepoint and one undo step, so a failure leaves no line and no half-open
// undo transaction behind.

#include <cstdint>
#include <functional>
#include <string>

#include "UnitConfig.h"

namespace kelmoria {

class TDMVZ;

struct TImportEGRHooks {
  // A new supplier address with the manufacturer code as FOS code and the
  // name; its key, empty when the user did not store it. Null: none is made
  // and the line goes in without supplier.
  std::function<TUID(const std::string& herstID, const std::string& name)> LieferantAnlegen;
  // The placeholder graphic of a new line in the planning; 0: none. Null: no graphic.
  std::function<std::int32_t()> PlatzhalterGrafik;
};

// "OBX-Dateien (*.obx)|*.obx|OEX-Dateien (*.oex, *.xml)|*.oex;*.xml": by
// the extension in any case, "obx" for a basket, "oex" or "xml" for an
// order, empty for any other.
std::string ImportEGRArt(const std::string& fileName);

// The lines of the file; the number of lines made. Raises with a German
// message (and changes nothing) on a file that cannot be read, a position
// with no pieces, or a manufacturer code shared by several suppliers.
int ImportOBX(TDMVZ& vz, const std::string& fileName, const TImportEGRHooks& hooks);
int ImportOEX(TDMVZ& vz, const std::string& fileName, const TImportEGRHooks& hooks);

// The master supplier of a manufacturer code (any case); empty when none.
TUID LieferantZumKuerzel(TDMVZ& vz, const std::string& herstID);

}  // namespace kelmoria
