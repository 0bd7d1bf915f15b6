/*
 * Builds two titled boxes, each with a picture beside selectable text, and fills their two labels
 * from strings.
 */
#include "UnitFrameRechnungsLieferAnschrift.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitAdrUiHelpers.h"
#include "UnitSalesImages.h"

namespace kelmoria {

TFrameRechnungsLieferAnschrift::TFrameRechnungsLieferAnschrift(QWidget* parent) : QWidget(parent) {
  setObjectName("FrameRechnungsLieferAnschrift");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The label comes back through the reference to the pointer, which is how LabelRE and LabelLI
  // get set during construction.
  auto group = [&](const char* caption, int picture, QLabel*& text) {
    auto* g = new QGroupBox(QStr(_(caption)), this);
    auto* row = new QHBoxLayout(g);
    auto* image = new QLabel(g);
    const auto& list = SalesImages().ImageListRE_LI_Anschrift;
    // With too few pictures in the list the image label stays empty instead of reading past the
    // end.
    if (picture < list.Count()) image->setPixmap(QPixmap::fromImage(list.Image(picture)));
    row->addWidget(image, 0, Qt::AlignTop);
    text = new QLabel(g);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(220);
    row->addWidget(text, 1, Qt::AlignTop);
    layout->addWidget(g);
  };
  group("Rechnungsanschrift ", 0, LabelRE);
  group("Lieferanschrift ", 1, LabelLI);
  layout->addStretch();
}

void TFrameRechnungsLieferAnschrift::SetAnschriften(const std::string& rechnung, const std::string& lieferung) {
  // A label breaks plain text at line feeds, so "A\rB" has to become "A\nB" to show as two lines.
  LabelRE->setText(QStr(rechnung).replace(u'\r', u'\n'));
  LabelLI->setText(QStr(lieferung).replace(u'\r', u'\n'));
}

}  // namespace kelmoria
