#pragma once
// Choice between the local and the server tenant list, shown at start when
// both are configured.

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QRadioButton;

namespace kelmoria {

class TFormAuswahlMandant : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAuswahlMandant(QWidget* parent = nullptr);

  // The two paths the dialog offers; set before showing it.
  void SetPaths(const QString& localPath, const QString& serverPath);
  // The text of the path line: the path of the selected connection.
  QString GetSelectedPath() const;

  QLabel* LabelInfo = nullptr;
  QRadioButton* RadioButtonLokal = nullptr;
  QRadioButton* RadioButtonNetzwerk = nullptr;
  QLabel* LabelPfad = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonAbbrechen = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowSelectedPath();
  QString localPath_, serverPath_;
};

// Shows the dialog modally with both paths: the chosen path after OK,
// nullopt after any other way out. Fits TDMMainUI::ChooseTenantList.
std::optional<std::string> ChooseTenantListWithDialog(const std::string& localPath, const std::string& serverPath,
                                                      QWidget* parent = nullptr);

}  // namespace kelmoria
