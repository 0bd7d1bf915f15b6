#pragma once
// Registration of the document windows with the program: the address
// selection behind "Lieferant hinzufügen", the document editor behind the
// main window's document entries.

namespace kelmoria {

void RegisterVorgangWindows();

}  // namespace kelmoria
