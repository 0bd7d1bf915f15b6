#pragma once
// "Textfenster": a small modal window for a multi-line text and its font.
// The caller fills Memo, may set the font, runs it and on OK reads the
// lines and the font name.

#include <QDialog>

class QFontComboBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kelmoria {

class TMemoEditPopUp : public QDialog {
  Q_OBJECT
 public:
  explicit TMemoEditPopUp(QWidget* Owner);
  void SetFontName(const QString& Name);
  QString FontName() const;
  QStringList Lines() const;

  QPlainTextEdit* Memo;
  QWidget* Panel1;
  QFontComboBox* JvFontComboBox1;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 private:
  void JvFontComboBox1Change();
};

}  // namespace kelmoria
