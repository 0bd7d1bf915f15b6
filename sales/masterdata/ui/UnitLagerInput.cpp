#include "UnitLagerInput.h"

#include <QInputDialog>
#include <QTableWidgetItem>

namespace kelmoria {

std::optional<QString> MengeInputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& text) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

QTableWidgetItem* ReadOnlyItem(const QString& text, Qt::Alignment align) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(align);
  return item;
}

}  // namespace kelmoria
