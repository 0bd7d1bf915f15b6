#pragma once
// Number and amount fields: entering one selects its whole text, so the
// first key typed replaces "0,00" instead of being appended to it.

class QWidget;

namespace kelmoria {

// For a QLineEdit or a QAbstractSpinBox. A click selects the text once
// the button is released, unless the user dragged a selection of his own.
void SelectAllOnFocus(QWidget* field);

}  // namespace kelmoria
