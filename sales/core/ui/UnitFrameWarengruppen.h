#pragma once
// The article-group tree of the options dialog: groups below or beside
// the selected one, renaming and deleting (with the groups below it).

#include <QString>

#include <functional>

#include "UnitAbstractSimpleDBFrame.h"

class QAction;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmoria {

class TFrameWarengruppen : public TAbstractSimpleDBFrame {
  Q_OBJECT
 public:
  explicit TFrameWarengruppen(TDMMain& DM, QWidget* Owner = nullptr);

  // Starts the timer; the tree is filled when it fires.
  void Open() override;
  void TimerAbfrageTimer();

  void A_NeuExecute();   // below the selected group
  void A_Neu1Execute();  // beside it
  void A_BearbeitenExecute();
  void A_LoeschenExecute();

  // Selects the group in the tree (and the data set).
  void SelectGroup(const TUID& ID);

  // The name input; false when cancelled. The default asks with an input box.
  std::function<bool(QString& Name)> AskName;

  QToolBar* ToolBar1 = nullptr;
  QTreeWidget* JvDBTreeView1 = nullptr;
  QTimer* TimerAbfrage = nullptr;
  QAction *A_Neu = nullptr, *A_Neu1 = nullptr, *A_Bearbeiten = nullptr, *A_Loeschen = nullptr;

 protected:
  void IBDataSet1NewRecord() override;
  void DataSource1DataChange() override;

 private:
  void RebuildTree();
  void InsertGroup(const std::string& Parent);
  bool FRebuilding = false;
};

}  // namespace kelmoria
