#pragma once
// "Achtung": whether the chosen drawing may be uploaded to the conversion
// service, and whether to ask again next time.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kelmoria {

class TFrmDlgAllowInternetForDWGConvert : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmDlgAllowInternetForDWGConvert(QWidget* Owner);
  // The privacy statement's page the link opens (a setting).
  static QString PrivacyAddress();

  QLabel* LinkLabel;
  QCheckBox* CheckBoxDontAsk;
  QPushButton* BtnAllow;
  QPushButton* BtnRefuse;
};

}  // namespace kelmoria
