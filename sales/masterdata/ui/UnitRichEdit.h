#pragma once
// "Text bearbeiten": the rich-text frame with OK and "Abbrechen", for a
// free text line of an order.

#include <QDialog>

class QBuffer;
class QIODevice;
class QPushButton;

namespace kelmoria {

class TFrameRichEdit;

class TFormRichEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormRichEdit(QWidget* parent = nullptr);
  // Rewinds the stream and loads it (RTF or plain text).
  void LoadFromStream(QIODevice* stream);
  // Empties the stream, writes the content as RTF and rewinds it.
  void SaveToStream(QBuffer* stream);

  TFrameRichEdit* FrameRichEdit1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};

}  // namespace kelmoria
