#include "UnitVorgangWindows.h"

#include <QApplication>

#include "UnitAdressauswahl.h"
#include "UnitDMMain.h"
#include "UnitDMVorgangKondition.h"

namespace kelmoria {

void RegisterVorgangWindows() {
  // "Lieferant hinzufügen" of the supplier conditions: master suppliers only
  KonditionServices().LieferantAuswahl = []() -> std::string {
    if (!DMMain) return {};
    return AdresseAuswaehlen(*DMMain, 1 << adLieferant, QApplication::activeWindow()).str();
  };
}

}  // namespace kelmoria
