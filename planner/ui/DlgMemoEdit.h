#pragma once
// "Textfenster": the text of a new label, several lines, and its font.

#include <QDialog>

#include <string>
#include <vector>

class QFontComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kelmoria {

class TMemoEditPopUp : public QDialog {
  Q_OBJECT
 public:
  explicit TMemoEditPopUp(QWidget* Owner);
  // The memo's font and the box's choice.
  void SetFontName(const std::string& Name);
  std::string FontName() const;
  std::vector<std::string> Lines() const;

  QPlainTextEdit* Memo;
  QFontComboBox* JvFontComboBox1;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

}  // namespace kelmoria
