#pragma once
// "Eigenschaften": the docked two-column list ("Eigenschaft" / "Wert") of
// the selected object's properties, edited in place. The form knows no
// planner object: it shows the rows of the attached page, opens the
// editor of a row's kind over its value, and hands the entry back to the
// page. Opening, committing and cancelling an edit run as queued calls,
// after the event that asked for them has returned.

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PropertyPage.h"

class QLabel;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace kelmoria {

namespace gl {
class TGLMaterialLibrary;
}

class TDockProperties;

// A text row's editor: its first line and a "..." button that opens the
// text window.
class TMemoEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TMemoEdit(QWidget* Parent);
  QLineEdit* Edit;
  QToolButton* Button;
  QString Text;
  QString FontName;
  // The text window on copies of the text and font; tests hand in their
  // own. False: cancelled, nothing taken.
  std::function<bool(QString& Text, QString& FontName)> OnOpenWindow;
 signals:
  void Finished();

 private:
  void ButtonClick();
};

class TPropertyDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TPropertyDelegate(TDockProperties& Form);
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
  void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void destroyEditor(QWidget* Editor, const QModelIndex& Index) const override;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // The entry of an editor in the form the page's check takes.
  QString EntryOf(QWidget* Editor, const TPropertyRow& Row) const;
  QWidget* OpenEditor() const { return editor_; }
  // Commit (Enter) and cancel (Escape) of the open editor, queued.
  void PostCommit(QWidget* Editor);
  void PostCancel(QWidget* Editor);

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;

 private:
  TDockProperties& form_;
  mutable QWidget* editor_ = nullptr;
};

class TDockProperties : public QWidget {
  Q_OBJECT
 public:
  explicit TDockProperties(QWidget* Parent = nullptr);
  ~TDockProperties() override;

  // The scene's library, for the texture thumbnails.
  const gl::TGLMaterialLibrary* MaterialLibrary = nullptr;
  // "andere Textur": the material chooser; nullopt when cancelled.
  std::function<std::optional<std::string>()> ChooseMaterial;
  // Where a refused entry's message goes beside the inspector's own line;
  // tests catch it.
  std::function<void(const QString& Text)> OnRefused;

  // The page shown (not owned); nullptr shows nothing. An edit in progress
  // is committed first.
  void SetManager(TTreeViewManager* Page);
  TTreeViewManager* Manager() const { return page_; }
  // Every row read anew from the object.
  void Refresh();
  // An editor is open: delete, copy and paste leave the selection alone.
  bool Editing() const { return editing_; }
  // Commits an open editor at once (the selection changes, the form closes).
  void EndEdit();

  QTreeView* Tree() const { return VSTree; }
  QLabel* MessageLine() const { return message_; }
  // The value cell of the row with these captions (source texts) under the
  // title row; invalid when there is none.
  QModelIndex ValueIndex(const std::vector<const char*>& Path) const;
  const TPropertyRow* RowAt(const QModelIndex& Index) const;

  // Checks and applies an entry of a row; false (with the message shown)
  // when refused. The rows are read again afterwards.
  bool Commit(const QModelIndex& Index, const QString& Entry);
  void ShowRefusal(const QString& Text);
  void PostRefresh();
  void SetEditing(bool On) { editing_ = On; }
  // The row's editor opens (a switch toggles at once).
  void OpenRow(const QModelIndex& Index);

 protected:
  // Closing or hiding the inspector takes the edit in progress.
  void hideEvent(QHideEvent* Event) override;

 private:
  void AddRows(QStandardItem* Parent, std::vector<TPropertyRow>& Rows);
  // The same rows read anew (a drag step): their values are taken over in
  // place, so the view only repaints the cells that changed.
  void UpdateRows(QStandardItem* Parent, std::vector<TPropertyRow>& Shown, std::vector<TPropertyRow>& Fresh);
  void ApplyTreeStates(const QModelIndex& Parent);
  void CurrentChanged(const QModelIndex& Current);

  QTreeView* VSTree;
  QStandardItemModel* model_;
  TPropertyDelegate* delegate_;
  QLabel* message_;
  TTreeViewManager* page_ = nullptr;
  std::vector<TPropertyRow> rows_;
  bool editing_ = false;
  bool building_ = false;
  bool refreshPosted_ = false;
};

}  // namespace kelmoria
