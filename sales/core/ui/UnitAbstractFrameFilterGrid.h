#pragma once
// Base of the list frames: tool bar, filter panel, grid with clickable
// column titles, pop-up menu and a delayed re-query.

#include <QString>

#include "UnitAbstractFrame.h"

class QAction;
class QGroupBox;
class QMenu;
class QPainter;
class QRect;
class QSplitter;
class QTableView;
class QTimer;
class QToolBar;

namespace kelmoria {

// What the frame needs of its list's data module: the grid sort order.
class IFilterGridSortOrder {
 public:
  virtual ~IFilterGridSortOrder() = default;
  virtual bool HasColumn(const QString& FieldName) const = 0;
  virtual void Select(const QString& FieldName) = 0;
  virtual void DrawTitleCell(QPainter* Canvas, const QRect& Rect, const QString& FieldName) const = 0;
};

inline constexpr int kFilterGridRequeryMs = 800;

class TAbstractFrameFilterGrid : public TAbstractFrame {
  Q_OBJECT
 public:
  explicit TAbstractFrameFilterGrid(QWidget* Owner = nullptr);

  // The list's condition from the filter inputs. User input reaches the
  // query only as parameter values.
  virtual QString GetFilterCondition() = 0;
  virtual void SetEditMode(bool ShowFilter, bool EditMode);

  // The descendant's data module sort order; not owned.
  void SetSortOrder(IFilterGridSortOrder* SortOrder) { FSortOrder = SortOrder; }
  IFilterGridSortOrder* SortOrder() const { return FSortOrder; }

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
  IFilterGridSortOrder* FSortOrder = nullptr;
  bool FEditMode = false;
};

}  // namespace kelmoria
