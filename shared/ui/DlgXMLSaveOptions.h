#pragma once
// "Speicheroptionen": whether a written file takes its textures along. The
// caller reads Chk_Textures after the dialog has closed.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace kelmoria {

class TXMLSaveOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TXMLSaveOptions(QWidget* Owner);
  QCheckBox* Chk_Textures;
  QPushButton* Button1;
};

}  // namespace kelmoria
