#pragma once
// What the article module needs of the configurator and the block viewer
// of the planning part, through SharedSlots.h. Until that part fills its
// slots the null implementations answer:
// no configured article, no supplier of a manufacturer, a viewer that
// shows nothing and is always cancelled, no planning preview.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "DelphiTypes.h"
#include "SharedSlots.h"
#include "UnitConfig.h"

namespace kelmoria {

// The interfaces and slots of the planning part are in SharedSlots.h.
IDMqvo& ArtikelDMqvo();
// Whether the planning part is there (configurator and block viewer); without
// it "aus Artivon übernehmen" and "3D Bild ändern" stay disabled.
bool ArtikelPlanungVorhanden();
std::unique_ptr<IBlockViewer> NewArtikelBlockViewer();

}  // namespace kelmoria
