#pragma once
// Base of the list frames: tool bar, filter panel, grid with clickable
// column titles, pop-up menu and a delayed re-query.

#include <QString>

#include "UnitAbstractFrame.h"

class QAction;
class QGroupBox;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;
class QToolBar;

namespace kelmoria {

class TOrderBy;
class TSortIndicator;

inline constexpr int kFilterGridRequeryMs = 800;

class TAbstractFrameFilterGrid : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TAbstractFrameFilterGrid(QWidget* Owner = nullptr);

  // The list's condition from the filter inputs. User input reaches the
  // query only as parameter values.
  virtual QString GetFilterCondition() = 0;
  virtual void SetEditMode(bool ShowFilter, bool EditMode);

  // The sort order of the descendant's data module (not owned); the
  // grid's title row shows it through its sort indicator.
  void SetSortOrder(TOrderBy* SortOrder);
  TOrderBy* SortOrder() const;

  QToolBar* ToolBar1 = nullptr;
  QFrame* Panel3 = nullptr;
  QGroupBox* JvgGroupBox1 = nullptr;
  QSplitter* JvNetscapeSplitter1 = nullptr;
  QTableView* wwDBGrid1 = nullptr;
  QTimer* Timer1 = nullptr;
  QMenu* JvPopupMenu1 = nullptr;
  QAction* A_New = nullptr;
  QAction* A_Edit = nullptr;
  QAction* A_Delete = nullptr;
  QAction* A_Output = nullptr;
  QAction* A_Close = nullptr;

 protected:
  // Stops the timer; descendants call this first, then query with
  // GetFilterCondition and the current sort order.
  virtual void Timer1Timer();
  void wwDBGrid1TitleButtonClick(const QString& FieldName);
  void wwDBGrid1DblClick();
  virtual void A_NewExecute() {}
  virtual void A_EditExecute() {}
  virtual void A_DeleteExecute() {}
  virtual void A_OutputExecute() {}
  // Closes the window the frame sits in; raises when that is no form.
  virtual void A_CloseExecute();

 private:
  TSortIndicator* FSortIndicator = nullptr;
  bool FEditMode = false;
};

}  // namespace kelmoria
