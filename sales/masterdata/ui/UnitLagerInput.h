#pragma once
// The quantity input box of the stock windows: the typed text, or nothing
// when cancelled. Tests put their own answer in its place.

#include <QString>
#include <functional>
#include <optional>

#include <vector>

class QLabel;
class QTableView;
class QTableWidgetItem;
class QWidget;

namespace kelmoria {

using TMengeInput = std::function<std::optional<QString>(QWidget* parent, const QString& caption,
                                                         const QString& prompt, const QString& text)>;
// A translated grid title of the stock windows; a "~" starts a new line.
QString LagerTitle(const char* text);

// The standard input box.
std::optional<QString> MengeInputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& text);
// A table cell that shows text and cannot be edited.
QTableWidgetItem* ReadOnlyItem(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Footer cells under the grid's columns, kept as wide as their columns.
void BindFooter(QTableView* grid, const std::vector<QLabel*>& cells);
// One text line per row (the list style's rows are three lines high).
void SingleLineRows(QTableView* grid);

}  // namespace kelmoria
