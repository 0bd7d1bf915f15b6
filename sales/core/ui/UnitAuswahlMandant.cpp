/*
 * Builds a small modal dialog in which the user picks the local or the server path, and a function
 * that runs it and hands the pick back. SetPaths stores both paths and has to come before the
 * dialog runs, since they are empty until then. A click on a radio button rewrites the path label
 * through ShowSelectedPath, and after OK the result is read from the text of that label.
 */
#include "UnitAuswahlMandant.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "UnitSalesImages.h"

namespace kelmoria {

// The custom hint with nothing but the title leaves out the close button, so the ways out are the
// two buttons and the Escape key, which QDialog treats as a reject.
TFormAuswahlMandant::TFormAuswahlMandant(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormAuswahlMandant"));
  setWindowTitle(QString::fromUtf8("Wählen Sie eine Verbindungsart:"));
  setModal(true);

  LabelInfo = new QLabel(QString::fromUtf8(
                             "Es stehen eine Netzwerkverbindung sowie eine Verbindung zu einer lokalen Datenbank zur "
                             "Verfügung. Wählen Sie aus mit welcher Datenbank Sie arbeiten möchten."),
                         this);
  LabelInfo->setWordWrap(true);
  RadioButtonLokal = new QRadioButton(QStringLiteral("Lokal"), this);
  RadioButtonNetzwerk = new QRadioButton(QStringLiteral("Netzwerk"), this);
  // The network choice is preselected, so OK without another click returns the server path.
  RadioButtonNetzwerk->setChecked(true);
  LabelPfad = new QLabel(this);
  LabelPfad->setStyleSheet(QStringLiteral("color: grey"));
  LabelPfad->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setDefault(true);
  ButtonOK->setIcon(SalesGlyph("OKBITMAP2"));
  ButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  ButtonAbbrechen->setIcon(SalesGlyph("CANCELBITMAP2"));

  auto* radios = new QHBoxLayout;
  radios->addWidget(RadioButtonLokal);
  radios->addWidget(RadioButtonNetzwerk);
  radios->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonAbbrechen);
  auto* main = new QVBoxLayout(this);
  main->addWidget(LabelInfo);
  main->addLayout(radios);
  main->addWidget(LabelPfad);
  main->addLayout(buttons);

  // a click on the checked button shows its path; toggling reaches here too
  connect(RadioButtonNetzwerk, &QRadioButton::clicked, this, [this] { ShowSelectedPath(); });
  connect(RadioButtonLokal, &QRadioButton::clicked, this, [this] { ShowSelectedPath(); });
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

  TranslateComponent(this);
  // Sized after the translation, because other captions change the size hint. The width is at
  // least 420 and the height comes from the layout: a hint of 380 x 150 becomes 420 x 150.
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TFormAuswahlMandant::SetPaths(const QString& localPath, const QString& serverPath) {
  localPath_ = localPath;
  serverPath_ = serverPath;
  ShowSelectedPath();
}

QString TFormAuswahlMandant::GetSelectedPath() const { return LabelPfad->text(); }

void TFormAuswahlMandant::ShowSelectedPath() {
  // the line always shows the path of the checked choice, so OK takes that one
  LabelPfad->setText(RadioButtonLokal->isChecked() ? localPath_ : serverPath_);
}

void TFormAuswahlMandant::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowSelectedPath();
  // The frame geometry includes the title bar, so the whole window is centred, not just its
  // contents.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

std::optional<std::string> ChooseTenantListWithDialog(const std::string& localPath, const std::string& serverPath,
                                                      QWidget* parent) {
  TFormAuswahlMandant form(parent);
  form.SetPaths(QString::fromStdString(localPath), QString::fromStdString(serverPath));
  // No choice is nullopt, which differs from OK on an empty path: that returns an empty string.
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.GetSelectedPath().toStdString();
}

}  // namespace kelmoria
