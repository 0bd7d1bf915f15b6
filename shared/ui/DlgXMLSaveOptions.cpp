/*
 * Builds the whole dialog in its constructor: a check box above a default button that accepts it.
 */
#include "DlgXMLSaveOptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"

namespace kelmoria {

TXMLSaveOptions::TXMLSaveOptions(QWidget* Owner) : QDialog(Owner) {
  setObjectName("XMLSaveOptions");
  setWindowTitle(T("Speicheroptionen"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  Chk_Textures = new QCheckBox(T("Texturen speichern"), this);
  Chk_Textures->setObjectName("Chk_Textures");
  layout->addWidget(Chk_Textures);
  Button1 = new QPushButton(T("Ok"), this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
  // The button accepts, while the title bar's close button rejects. The check box keeps its state
  // either way, so only the dialog's result tells the two apart.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  // Wide enough for the caption beside the title bar's buttons.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);
}

}  // namespace kelmoria
