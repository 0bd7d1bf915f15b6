/*
 * Shows the camera names held by the manager as a checkable list and turns clicks into changes on
 * the manager. The handlers pass a choice on to the manager and then let Refresh rebuild the rows
 * from it, so the manager stays the one source of what is listed and checked.
 */
#include "DlgCameraViewer.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"

namespace kelmoria {

TGLCameraViewer::TGLCameraViewer(TGLCameraManager& Manager, QWidget* Parent) : QDialog(Parent), manager_(Manager) {
  setObjectName("CameraViewer");
  setWindowTitle("Kameraverwaltung");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  CameraList = new QListWidget(this);
  CameraList->setObjectName("CameraList");
  layout->addWidget(CameraList);
  auto* bottom = new QHBoxLayout;
  Add_Camera = new QPushButton("+", this);
  Add_Camera->setObjectName("Add_Camera");
  Delete_Camera = new QPushButton("-", this);
  Delete_Camera->setObjectName("Delete_Camera");
  bottom->addWidget(Add_Camera);
  bottom->addWidget(Delete_Camera);
  bottom->addStretch();
  layout->addLayout(bottom);
  TranslateComponent(this);
  // An OnConfirm that is already set is kept; the message box only fills the gap.
  if (!manager_.OnConfirm)
    manager_.OnConfirm = [this](const std::string& Text, const std::string& Caption) {
      return QMessageBox::question(this, QString::fromStdString(Caption), QString::fromStdString(Text),
                                   QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
  Refresh();
  // One check at a time, like radio buttons: the checked camera shows.
  connect(CameraList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Unchecking the shown camera is not accepted: CheckedCamera stays unchanged, so Refresh puts
    // the check back.
    if (item->checkState() != Qt::Checked) {
      Refresh();
      return;
    }
    manager_.CheckedCamera = item->text().toStdString();
    manager_.ActivateCamera("");
    Refresh();
  });
  connect(Add_Camera, &QPushButton::clicked, this, [this] {
    manager_.AddCameraFromWindow();
    Refresh();
  });
  connect(Delete_Camera, &QPushButton::clicked, this, [this] {
    // With no current row the name is empty, which also replaces a selection left from an earlier
    // click.
    manager_.SelectedCamera = CameraList->currentItem() ? CameraList->currentItem()->text().toStdString() : std::string();
    manager_.DeleteCamera();
    Refresh();
  });
}

void TGLCameraViewer::Refresh() {
  // Blocked signals keep the setCheckState calls below from reaching the itemChanged handler,
  // which calls Refresh itself.
  const QSignalBlocker block(CameraList);
  // Read before clear() resets it. The row number is restored, not the name: after deleting row 1
  // of three, the former row 2 is current.
  const int row = CameraList->currentRow();
  CameraList->clear();
  for (const auto& name : manager_.CameraList) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), CameraList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(name == manager_.CheckedCamera ? Qt::Checked : Qt::Unchecked);
  }
  if (row >= 0 && row < CameraList->count()) CameraList->setCurrentRow(row);
}

}  // namespace kelmoria
