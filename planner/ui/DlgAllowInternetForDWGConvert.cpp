/*
 * Asks for consent before a drawing is uploaded and reports the answer as the dialog result:
 * accepted for upload, rejected for refusal or closing. A link opens the privacy page, whose
 * address is looked up at each click, so a changed setting takes effect while the dialog is open.
 */
#include "DlgAllowInternetForDWGConvert.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "QtText.h"
#include "Registry.h"
#include "UnitConfig.h"

namespace kelmoria {

QString TFrmDlgAllowInternetForDWGConvert::PrivacyAddress() {
  std::string address;
  // When the read throws, the assignment does not take place and address stays empty. A failed
  // read and an empty value thus end in the same fallback below.
  try {
    address = TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, "\\Software\\Tarvik\\Kelmoria5\\Cadopus",
                                        "Datenschutz");
  } catch (const std::exception&) {
    // a value of another kind: the default page
  }
  return QString::fromStdString(address.empty() ? "https://www.kelmoria.de/datenschutz-dwg" : address);
}

TFrmDlgAllowInternetForDWGConvert::TFrmDlgAllowInternetForDWGConvert(QWidget* Owner) : QDialog(Owner) {
  setObjectName("FrmDlgAllowInternetForDWGConvert");
  setWindowTitle(T("Achtung"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QLabel(T("Die ausgewählte DWG-Datei wird zur Konvertierung in die Kelmoria Cloud hochgeladen. Dies ist ein "
                            "notwendiger Schritt zur Darstellung im Kelmoria. Sollten Sie den Upload ablehnen, kann die Datei "
                            "im Kelmoria nicht verwendet werden."),
                          this);
  text->setWordWrap(true);
  top->addWidget(text, 1);
  layout->addLayout(top);
  auto* more = new QHBoxLayout;
  more->addWidget(new QLabel(T("Weitere Informationen finden Sie in der "), this));
  // The href "privacy" is a mere placeholder. QLabel does not open links by itself unless told to,
  // so it emits linkActivated and the handler opens the real address.
  LinkLabel = new QLabel("<a href=\"privacy\">" + T("Datenschutzerklärung zur DWG-Konvertierung").toHtmlEscaped() + "</a>", this);
  LinkLabel->setObjectName("LinkLabel");
  LinkLabel->setCursor(Qt::PointingHandCursor);
  connect(LinkLabel, &QLabel::linkActivated, this, [this] {
    QDesktopServices::openUrl(QUrl(PrivacyAddress()));
    // The new text marks the link as visited. It keeps the same href, so the link can be clicked
    // again.
    LinkLabel->setText("<a href=\"privacy\" style=\"color:purple\">" +
                       T("Datenschutzerklärung zur DWG-Konvertierung").toHtmlEscaped() + "</a>");
  });
  more->addWidget(LinkLabel);
  more->addStretch();
  layout->addLayout(more);
  // Neither button handler stores the tick. It stays readable in CheckBoxDontAsk after the dialog
  // closes, whichever answer was given.
  CheckBoxDontAsk = new QCheckBox(T("nicht mehr nachfragen"), this);
  CheckBoxDontAsk->setObjectName("CheckBoxDontAsk");
  layout->addWidget(CheckBoxDontAsk);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnAllow = new QPushButton(T("&Erlauben"), this);
  BtnAllow->setObjectName("BtnAllow");
  BtnRefuse = new QPushButton(T("&Ablehnen"), this);
  BtnRefuse->setObjectName("BtnRefuse");
  buttons->addWidget(BtnAllow);
  buttons->addWidget(BtnRefuse);
  layout->addLayout(buttons);
  connect(BtnAllow, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnRefuse, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace kelmoria
