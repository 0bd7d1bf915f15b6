#pragma once
// The shared image lists of the sales main window that the standard look
// gives every sales form, frame, menu, tool bar and action, and the
// pictures the windows load by resource name ("OKBITMAP2", "HAKEN" ...).
// Pictures come from the icon theme (breeze) or, where it lacks one, from
// the program's resources.

#include <QIcon>
#include <QString>

#include "zqUtilsGraphics.h"

class QAction;

namespace kelmoria {

struct TSalesImageLists {
  TSalesImageLists();
  // Menus, tool bars and action lists (21 x 21), enabled and disabled.
  TImageList ImageList_21x21_enabled{21, 21};
  TImageList ImageList_21x21_disabled{21, 21};
  TImageList ImageList_16x16{16, 16};
  // Grid cell pictures: 0 "N", 1 "J", from 2 on the article types 0..3.
  TImageList ImageListDBGrid{16, 16};
  // Document states: 0 open, 1 printed, 2 converted, 3 cancelled, 4 archived.
  TImageList ImageListVorgangsstatus{16, 16};
  // 0 invoice address, 1 delivery address.
  TImageList ImageListRE_LI_Anschrift{16, 16};
  // Sort markers of the grid titles: 0 not chosen, 1 ascending, 2 descending.
  TImageList ImageListGridTitle{16, 16};
};

// The one set of the process, filled on first use (needs the GUI application).
const TSalesImageLists& SalesImages();

// Image Index of the 21 x 21 lists as an icon (enabled and disabled
// pictures); a null icon for an index outside the list.
QIcon SalesImageIcon(int Index);

// The icon of a main-window action by its name ("A_Home", ...); null for
// an unknown name.
QIcon SalesActionIcon(const QString& ActionName);

// A picture the windows load by resource name: "OKBITMAP", "OKBITMAP2",
// "CANCELBITMAP", "CANCELBITMAP2", "HAKEN", the wizard's step arrows
// "PREVBITMAP" and "NEXTBITMAP", and "FILTERBITMAP" (the filter box).
// Null for an unknown name.
QIcon SalesGlyph(const char* Name);

// The theme name an action's or glyph's picture is looked up by first
// (for tests and the log); empty for an unknown name.
QString SalesActionIconName(const QString& ActionName);
QString SalesGlyphIconName(const char* Name);

}  // namespace kelmoria
