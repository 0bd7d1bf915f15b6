#pragma once
// The invoice and the delivery address of an address as text.

#include <QWidget>

#include <string>

class QLabel;

namespace kelmoria {

class TFrameRechnungsLieferAnschrift : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameRechnungsLieferAnschrift(QWidget* parent = nullptr);
  // Lines joined by a carriage return alone.
  void SetAnschriften(const std::string& rechnung, const std::string& lieferung);

  QLabel* LabelRE;
  QLabel* LabelLI;
};

}  // namespace kelmoria
