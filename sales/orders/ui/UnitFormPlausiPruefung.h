#pragma once
// The result window of the configuration check, one for the program, and
// the check of a document's article lines.

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

#include "UnitPlausiPruefer.h"

class QTableWidget;

namespace kelmoria {

class IArtikelPlanung;
class TDMVZ;

class TFormPlausiPruefung : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPlausiPruefung(QWidget* parent = nullptr);
  // The differences, an empty row, then the positions that could not be checked.
  void Fill(const std::vector<TPlausiArticleDiff>& diffs,
            const std::vector<std::pair<std::string, std::string>>& nichtPruefbar);
  QTableWidget* ListView1;
};

// Creates the window on first use, fills it and shows it without waiting.
TFormPlausiPruefung* ShowPlausiPruefung(const std::vector<TPlausiArticleDiff>& diffs,
                                        const std::vector<std::pair<std::string, std::string>>& nichtPruefbar);
void ClosePlausiPruefung();

// The document's article lines that are no special make, each with the
// editable properties the configurator reads for it through the planning
// (without planning: the configuration the line stores); lines without
// one cannot be checked. The window when differences were found; otherwise
// a message and nullptr.
TFormPlausiPruefung* PlausiPruefen(TDMVZ& vz, QWidget* owner, IArtikelPlanung* planung = nullptr);

}  // namespace kelmoria
