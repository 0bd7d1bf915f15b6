#pragma once
// The contacts of the own company (representatives and employees) as a
// drop-down list with a remove button, and the modal dialog "Kontakte"
// around it.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>

#include "UnitConfig.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kelmoria {

class TDMMain;

class TFrameKontaktSuche : public QWidget {
  Q_OBJECT
 public:
  TFrameKontaktSuche(TDMMain& dm, QWidget* parent = nullptr);
  // The entry text of a contact: each part followed by a blank except the last.
  static std::string EintragText(const std::string& anrede, const std::string& titel, const std::string& vorname,
                                 const std::string& name1, const std::string& name2);
  void FillKontakte();
  TUID GetKontaktID() const;
  void ClearKontakt();
  void SetEntfernenVisible(bool on);
  void EnableAuswahl(bool on);

  QComboBox* wwDBComboBox1;
  QToolButton* SpeedButtonKontaktEntfernen;
  std::function<void()> OnKontaktChange;

 private:
  void Changed();
  TDMMain& dm_;
};

class TFormKontaktAuswahl : public QDialog {
  Q_OBJECT
 public:
  TFormKontaktAuswahl(TDMMain& dm, QWidget* parent = nullptr);
  TUID GetKontaktID() const { return Frame->GetKontaktID(); }
  TFrameKontaktSuche* Frame;
  QPushButton *BtnOK, *BtnAbbrechen;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace kelmoria
