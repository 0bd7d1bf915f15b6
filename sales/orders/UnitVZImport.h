#pragma once
// Lines of another document copied into the open one: the source lines
// offered for choosing, and the copy of the chosen lines with what the
// planning needs to bring their graphics along.

#include <string>
#include <vector>

#include "UnitDMVorgang.h"
#include "UnitVorgangTypes.h"

namespace kelmoria {

class TDMMain;
class TDMVZ;

// The source document's lines in their order, every one marked "J"; an
// empty short text is the first line of the description's plain text.
std::vector<TWandelnZeile> VZImportZeilen(TDMMain& dm, const std::string& quellVorgangID);

// What the copy hands to the planning: the old graphic IDs and the pairs
// (new line, old graphic); a sub-article's graphic goes with its main line.
struct TVZImportErgebnis {
  TIntegerDynArray AlteGrafikIDs;
  TVZGrafikIDArray Paare;
  std::vector<TUID> NeueZeilen;
};

// Copies the rows marked "J" without a parent into the line module's
// document (sub-articles come with their main line), in its transaction;
// nothing is committed here.
TVZImportErgebnis VZImportieren(TDMVZ& vz, const std::vector<TWandelnZeile>& zeilen);

}  // namespace kelmoria
