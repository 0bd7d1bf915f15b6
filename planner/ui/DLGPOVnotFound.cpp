/*
 * Lays out a warning with two labels that act as links, one to the download page and one to a
 * local folder. An event filter on both labels turns a left click into a call of Open, a
 * replaceable function, and then closes the dialog as accepted, just as the OK button does. The
 * folder link and its lead-in text show when the folder exists at construction.
 */
#include "DLGPOVnotFound.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include "QtText.h"

namespace kelmoria {

namespace {
const char* const kDownload = "http://www.povray.org/download/";
}

QString TPOVError::ShippedFolder() { return QDir(QApplication::applicationDirPath()).filePath("POV-Ray"); }

TPOVError::TPOVError(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(T("POV-Ray nicht gefunden"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  Label1 = new QLabel(T("Bitte installieren sie die aktuelle Version von POV-Ray, wenn sie") + "\n" +
                          T("den Export verwenden möchten.") + "\n" +
                          T("Sie können POV-Ray unter folgender Adresse herunterladen:"),
                      this);
  Label2 = new QLabel(QString::fromLatin1(kDownload), this);
  Label3 = new QLabel(T("oder nutzen Sie die Installationsdateien von"), this);
  Label4 = new QLabel(T("hier."), this);
  // Plain labels send no click signal, so the filter installed here is what makes them react.
  // Underline, colour and cursor give just the look.
  for (QLabel* link : {Label2, Label4}) {
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    link->setStyleSheet("color: blue");
    link->setCursor(Qt::PointingHandCursor);  // the hand while over the link
    link->installEventFilter(this);
  }
  const bool shipped = QDir(ShippedFolder()).exists();
  Label3->setVisible(shipped);
  Label4->setVisible(shipped);
  Button1 = new QPushButton(T("OK"), this);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  auto* l = new QGridLayout(this);
  l->addWidget(icon, 0, 0, 4, 1, Qt::AlignTop);
  l->addWidget(Label1, 0, 1);
  l->addWidget(Label2, 1, 1);
  l->addWidget(Label3, 2, 1);
  l->addWidget(Label4, 3, 1);
  l->addWidget(Button1, 4, 0, 1, 2, Qt::AlignCenter);
  // A target with "://" is parsed as a URL. Anything else, such as C:/Planner/POV-Ray, goes
  // through fromLocalFile, because its drive letter would otherwise read as a URL scheme.
  Open = [](const QString& Target) {
    QDesktopServices::openUrl(Target.contains("://") ? QUrl(Target) : QUrl::fromLocalFile(Target));
  };
}

bool TPOVError::eventFilter(QObject* Watched, QEvent* Event) {
  // Returning true ends the handling of a release on a link. Other events go on to QDialog's
  // filter.
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    if (Watched == Label2) {
      Open(Label2->text());
      accept();
      return true;
    }
    if (Watched == Label4) {
      Open(ShippedFolder());
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace kelmoria
