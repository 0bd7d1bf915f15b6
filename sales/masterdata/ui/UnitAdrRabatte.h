#pragma once
// Sales discounts of an address per article group (or for all groups).

#include <QWidget>

class QAction;
class QComboBox;
class QTableView;
class QToolBar;

namespace kelmoria {

class TDMAdr;
class TMemTableBinder;

class TFrameAdrRabatte : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameAdrRabatte(QWidget* parent = nullptr);
  ~TFrameAdrRabatte() override;
  void SetAdr(TDMAdr* adr);
  // Fills the article-group list again from the module.
  void FillWarengruppen();
  void UpdateActions();

  QTableView* Grid;
  QComboBox* ComboWarengruppe;
  QToolBar* ToolBar;
  QAction* A_Add;
  QAction* A_Delete;
  QAction* A_Warengruppe;

 private:
  TDMAdr* adr_ = nullptr;
  class TRabattModel* model_ = nullptr;
  TMemTableBinder* binder_;
};

}  // namespace kelmoria
