#pragma once
// Binds the catalogue tree to the control's views: the tree on the left,
// the node list in the middle, the path tool bar below and the search
// panel above the list. Owns the root node, fills the views a level at a
// time and marks manufacturers for which the server knows newer data.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "ComConnection.h"
#include "DelphiTypes.h"

class QListWidget;
class QListWidgetItem;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kelmoria {
class TImageList;
}

namespace kelmoria::configurator::artivonx {

class TCustomNode;
class TFormOCDSearch;
class TRootNode;

// Manufacturers whose catalogues are reached only through other catalogues.
bool IsHiddenManufacturer(const TCustomNode* aNode);

// The dates answer ("ID;yyyy-mm-dd..." per line) as manufacturer ID to the
// day; lines without a date or with "null" are skipped.
std::map<std::string, TDateTime> ParseManufacturerDates(const std::string& aAnswer);

class TArtivonXController : public QObject {
 public:
  // aRoot: the root to use (null: one over the machine's connection settings).
  TArtivonXController(QTreeWidget* aTreeView, QListWidget* aListView, TImageList* aImageListDefault,
                      TImageList* aImageListCurrent, QToolBar* aToolBar, QWidget* aPanel,
                      std::unique_ptr<TRootNode> aRoot = {});
  ~TArtivonXController() override;

  TRootNode* RootNode() const { return FRootNode.get(); }
  // Shows the root's selected node again, path bar included.
  void Refresh();
  void DoGotoNode(TCustomNode* Sender, bool Logic);
  std::string GetSelectedNamePath() const;
  void GotoNamePath(const std::string& aPath);
  void StartfTocdGetManufacturerDatesThreadExtern() { StartDatesQuery(); }
  bool DatesQueryStarted() const { return fDatesStarted; }
  // Waits for a running dates query (tests).
  void WaitForDatesQuery();

  // The tree item of a node (null when its level is not in the tree yet).
  QTreeWidgetItem* TreeItemOf(const TCustomNode* aNode) const;
  static TCustomNode* NodeOf(const QTreeWidgetItem* aItem);
  static TCustomNode* NodeOf(const QListWidgetItem* aItem);
  // The search forms made so far, one per manufacturer.
  const std::vector<TFormOCDSearch*>& SearchForms() const { return fDialogList; }
  void TreeClick();
  void ListClick();

 protected:
  // A double click on the path bar tells the selected node's caption path.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Show(TCustomNode* aNode, bool aPathBar);
  void PathClick(QObject* aSender);
  void ShowSearchForm(TCustomNode* aSearchNode);
  void StartDatesQuery();
  void StopDatesQuery();
  void MarkManufacturers(const std::map<std::string, TDateTime>& aDates);

  QToolBar* FToolBar;
  std::unique_ptr<TRootNode> FRootNode;
  QTreeWidget* FTreeView;
  QListWidget* FListView;
  QWidget* FPanel;
  TImageList* FImageListDefault;
  TImageList* FImageListCurrent;
  std::vector<TFormOCDSearch*> fDialogList;  // children of the panel
  std::thread fDatesThread;
  std::shared_ptr<std::atomic_bool> fDatesStop;
  bool fDatesStarted = false;
};

}  // namespace kelmoria::configurator::artivonx
