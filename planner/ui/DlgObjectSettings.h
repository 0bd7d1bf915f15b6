#pragma once
// The defaults new objects of the planner get, the folders and the upload
// consent. Nothing is stored until OK.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kelmoria {

class TObjectSettings : public QDialog {
  Q_OBJECT
 public:
  // GraphicsCard: the adapter name the reflection default comes from.
  TObjectSettings(const std::string& GraphicsCard, bool UseMultitexture, QWidget* Parent = nullptr);
  // "Standardeinstellungen": every control to its standard; stores nothing.
  void Standard();
  bool UseMultitexture() const;

  // By settings-block key (and "text_height", the folders by their names).
  std::map<std::string, QPushButton*> ColorButtons;
  std::map<std::string, QComboBox*> PatternBoxes;
  std::map<std::string, QSpinBox*> ContourWidths;
  std::map<std::string, QDoubleSpinBox*> Lengths;
  std::map<std::string, QLineEdit*> Folders;
  std::map<std::string, QPushButton*> FolderButtons;
  QComboBox* TextHeight;
  QFontComboBox* TextFont;
  QLabel* Preview;
  QLabel* CardLabel;
  QCheckBox* CheckBoxMultitexture;
  QCheckBox* CheckBoxAllowUpload;
  QCheckBox* CheckBoxShowUploadAllowedDialogAgain;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QPushButton* ButtonStandard;
  // Tests answer these; an invalid colour or an empty folder: cancelled.
  std::function<QColor(const QColor&)> ChooseColor;
  std::function<QString(const QString&)> ChooseFolder;

 private:
  void Fill();
  void Store();
  void SetColor(QPushButton* Button, std::uint32_t Color);
  void UpdatePreview();
  std::string card_;
  bool multitexture_;
};

}  // namespace kelmoria
