#pragma once
// The print choice of the planning-only mode: the customer document
// ("Faktura drucken") or the orders to the suppliers ("Bestellung
// drucken"). Shown modally; afterwards at most one of the flags is set.

#include <QDialog>

class QPushButton;

namespace kelmoria {

class TFormReportLight : public QDialog {
  Q_OBJECT
 public:
  explicit TFormReportLight(QWidget* parent = nullptr);

  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
  bool FFaktura = false, FBestellung = false;
};

}  // namespace kelmoria
