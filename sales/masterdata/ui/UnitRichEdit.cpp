/*
 * Dialog shell around TFrameRichEdit that carries a text in from a stream and back out as RTF; the
 * caller runs the dialog and calls SaveToStream itself after OK.
 */
#include "UnitRichEdit.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Translation.h"
#include "UnitFrameRichEdit.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"

namespace kelmoria {

TFormRichEdit::TFormRichEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("FormRichEdit");
  setWindowTitle(QString::fromStdString(_("Text bearbeiten")));
  auto* layout = new QVBoxLayout(this);
  FrameRichEdit1 = new TFrameRichEdit(this);
  layout->addWidget(FrameRichEdit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtn1 = new QPushButton(SalesGlyph("OKBITMAP2"), QString::fromStdString(_("OK")), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton(SalesGlyph("CANCELBITMAP2"), QString::fromStdString(_("Abbrechen")), this);
  BitBtn2->setObjectName("BitBtn2");
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  resize(760, 520);
  ApplyStandardLook(this);
}

void TFormRichEdit::LoadFromStream(QIODevice* stream) { FrameRichEdit1->LoadFromStream(stream); }

// A null stream is ignored. The buffer is left open for reading and writing, at position 0.
void TFormRichEdit::SaveToStream(QBuffer* stream) {
  if (!stream) return;
  const std::string rtf = FrameRichEdit1->GetRichText();
  // QBuffer::setData has no effect on an open buffer, so the close must come first; setData then
  // replaces the old content as a whole.
  stream->close();
  stream->setData(QByteArray(rtf.data(), qsizetype(rtf.size())));
  stream->open(QIODevice::ReadWrite);
  stream->seek(0);
}

}  // namespace kelmoria
