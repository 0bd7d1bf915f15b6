#pragma once
// "Ebenenverwaltung": the check list of the 100 layer entries with the
// active layer below it, and "Textfenster", the small text window that
// renames a layer.

#include <QDialog>

#include <functional>

#include "GLBase.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace kelmoria {

class TEditPopUp : public QDialog {
  Q_OBJECT
 public:
  explicit TEditPopUp(QWidget* Owner);
  QLineEdit* Edit;
  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;
};

class TGLLayerViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TGLLayerViewer(TGLLayerManager& Manager, QWidget* Parent = nullptr);
  // Shows the manager's names, marks and active layer again.
  void Refresh();
  void RenameSelected();
  void MakeSelectedActive();
  // Both menu items are offered only for the entries 1 to 99.
  bool MenuEnabled() const;
  // Opens the text window; tests answer it themselves.
  std::function<bool(TEditPopUp& Window)> OnEditName;

  QListWidget* LayerList;
  QLabel* Panel1;
  QMenu* PopupMenu1;

 private:
  TGLLayerManager& manager_;
};

}  // namespace kelmoria
