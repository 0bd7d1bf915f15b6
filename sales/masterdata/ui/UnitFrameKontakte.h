#pragma once
// The contacts of the current postal row: grid, new, edit, delete and the
// choice to show blocked contacts.

#include <QWidget>

class QAction;
class QCheckBox;
class QTableView;
class QToolBar;

namespace kelmoria {

class TDMKontakt;
class TMemTableLinesModel;

class TFrameKontakte : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameKontakte(QWidget* parent = nullptr);
  ~TFrameKontakte() override;
  void SetKontakte(TDMKontakt* kontakte);
  void UpdateActions();
  // Refuses contacts in charge of a project or document.
  void DeleteKontakt();

  QTableView* Grid;
  QToolBar* ToolBar;
  QCheckBox* CheckGesperrte;
  QAction* A_New;
  QAction* A_Edit;
  QAction* A_Delete;

 private:
  void Unhook();
  TDMKontakt* kontakte_ = nullptr;
  TMemTableLinesModel* model_ = nullptr;
};

}  // namespace kelmoria
