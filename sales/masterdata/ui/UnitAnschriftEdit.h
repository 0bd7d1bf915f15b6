#pragma once
// The dialog around one postal address: the edit frame without the step
// buttons, OK posts the row, Abbrechen drops the input.

#include <QDialog>

#include <functional>

#include "MemTable.h"

namespace kelmoria {

class TDMMain;
class TFrameAnschriftEdit;

class TFormAnschriftEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAnschriftEdit(QWidget* parent = nullptr, TDMMain* dm = nullptr);
  // The postal rows (current row being edited) and the places.
  void SetDataSource(memtable::TMemTable* anschriften, memtable::TMemTable* orte);
  // OK: a failing post is shown and the dialog stays open.
  void BitBtn1Click();
  void reject() override;

  TFrameAnschriftEdit* FrameAnschriftEdit1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  memtable::TMemTable* table_ = nullptr;
  memtable::TMemTable* orte_ = nullptr;
  bool bound_ = false;
};

// Shows the dialog modally on the current postal row; true for OK.
bool EditAnschriftDialog(QWidget* parent, TDMMain* dm, memtable::TMemTable& anschriften, memtable::TMemTable& orte,
                         std::function<void()> reopenOrte);

}  // namespace kelmoria
