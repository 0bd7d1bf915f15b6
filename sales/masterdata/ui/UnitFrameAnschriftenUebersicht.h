#pragma once
// All postal rows of an address in one grid, two fields per cell, with
// the tool bar that adds, edits, duplicates and deletes rows and moves
// the invoice and delivery marks.

#include <QWidget>

class QAction;
class QTableView;
class QToolBar;

namespace kelmoria {

class TDMAdr;
class TDMMain;
class TMemTableLinesModel;

class TFrameAnschriftUebersicht : public QWidget {
  Q_OBJECT
 public:
  // dm fills the postal dialog's lists; may be null.
  explicit TFrameAnschriftUebersicht(QWidget* parent = nullptr, TDMMain* dm = nullptr);
  ~TFrameAnschriftUebersicht() override;
  void SetAdr(TDMAdr* adr);
  void UpdateActions();

  QTableView* Grid;
  QToolBar* ToolBar;
  QAction* A_AddAdresse;
  QAction* A_EditAnschrift;
  QAction* A_Dupl;
  QAction* A_AnschriftLoeschen;
  QAction* A_ZuRE;
  QAction* A_ZuLI;

  void EditAnschrift();

 private:
  void Run(void (TDMAdr::*operation)(), bool dialog);
  TDMMain* dm_;
  TDMAdr* adr_ = nullptr;
  TMemTableLinesModel* model_ = nullptr;
};

}  // namespace kelmoria
