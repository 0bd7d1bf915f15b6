/*
 * Offers the modal choice between printing the customer document and printing the supplier orders:
 * each button sets its own flag and then accepts the dialog, so the caller reads the flags after
 * exec(), and a cancelled dialog leaves both false.
 */
#include "UnitReportLight.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "QtText.h"
#include "Translation.h"

namespace kelmoria {

TFormReportLight::TFormReportLight(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Drucken"));
  auto* layout = new QHBoxLayout(this);
  BitBtn1 = new QPushButton(T("Faktura drucken"), this);
  BitBtn1->setToolTip(T("Artikelliste als Angebot, Auftragsbestätigung Lieferschein usw. drucken."));
  BitBtn2 = new QPushButton(T("Bestellung drucken"), this);
  BitBtn2->setToolTip(T("Bestellung an Lieferant drucken."));
  layout->addWidget(BitBtn1);
  layout->addWidget(BitBtn2);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    FFaktura = true;
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    FBestellung = true;
    accept();
  });
}

}  // namespace kelmoria
