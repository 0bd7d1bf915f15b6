#pragma once
// The notice shown when POV-Ray is missing: where to download it, and the
// installation files beside the program when they were shipped.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace kelmoria {

class TPOVError : public QDialog {
  Q_OBJECT
 public:
  explicit TPOVError(QWidget* Parent = nullptr);
  QLabel* Label1;  // the message
  QLabel* Label2;  // the download address
  QLabel* Label3;
  QLabel* Label4;  // the shipped installation files
  QPushButton* Button1;
  // Opens an address or a folder; tests catch it.
  std::function<void(const QString& Target)> Open;
  // The folder "POV-Ray" beside the program file.
  static QString ShippedFolder();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace kelmoria
