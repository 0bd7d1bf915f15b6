#pragma once
// Escape pressed in an editor's field, as the user does; a question box that
// comes up is answered with the button given. The question asked, empty
// when none came.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kelmoria::testsupport {

inline QString EscapeAnswering(QWidget* field, QMessageBox::StandardButton answer) {
  QString asked;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = box->text();
      box->button(answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer)->click();
    }
  });
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(field, &escape);
  QApplication::processEvents();
  return asked;
}

}  // namespace kelmoria::testsupport
