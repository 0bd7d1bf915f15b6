#include "UnitInfoDlg.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"
#include "zqUtils.h"

namespace kelmoria {

namespace {

// One lowered row: caption at 12, value at 120.
QLabel* AddRow(QGroupBox* band, QVBoxLayout* layout, const char* caption, const char* name, QWidget** row = nullptr) {
  auto* panel = new QFrame(band);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setFixedSize(290, 20);
  auto* cap = new QLabel(QString::fromUtf8(caption), panel);
  cap->move(12, 2);
  auto* value = new QLabel(QStringLiteral("-"), panel);
  value->setObjectName(QString::fromLatin1(name));
  value->setGeometry(120, 2, 165, 16);
  layout->addWidget(panel);
  if (row) *row = panel;
  return value;
}

QGroupBox* AddBand(QWidget* parent, QVBoxLayout* outer, const char* caption, QVBoxLayout** inner) {
  auto* band = new QGroupBox(QString::fromUtf8(caption), parent);
  band->setCheckable(true);  // the band folds away when unticked
  band->setChecked(true);
  *inner = new QVBoxLayout(band);
  (*inner)->setSpacing(2);
  QObject::connect(band, &QGroupBox::toggled, band, [band](bool on) {
    for (QWidget* w : band->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->setVisible(on);
  });
  outer->addWidget(band);
  return band;
}

QLabel* MakeLink(QLabel* label) {
  label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

// Stands in for the logo picture of the design.
QPixmap LogoPixmap() {
  QPixmap pm(328, 120);
  pm.fill(QColor(0, 51, 102));
  QPainter p(&pm);
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
  f.setPixelSize(36);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Kelmoria"));
  return pm;
}

}  // namespace

TInfoDlg::TInfoDlg(QWidget* Owner, std::string ProgramFile, TVersionSource ServerVersion, TVersionSource DBVersion)
    : QDialog(Owner),
      FProgramFile(std::move(ProgramFile)),
      FServerVersion(std::move(ServerVersion)),
      FDBVersion(std::move(DBVersion)) {
  if (FProgramFile.empty()) FProgramFile = QCoreApplication::applicationFilePath().toStdString();
  setWindowTitle(QStringLiteral("Info"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(340, 456);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  outer->addWidget(Image1);

  auto* scroll = new QWidget(this);
  scroll->setObjectName(QStringLiteral("JvScrollMax1"));
  scroll->setFixedWidth(328);
  auto* bands = new QVBoxLayout(scroll);
  bands->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* rows = nullptr;
  QGroupBox* band = AddBand(scroll, bands, "Versionsinformationen", &rows);
  L_Firma = AddRow(band, rows, "Firma:", "L_Firma");
  L_Produkt = AddRow(band, rows, "Produkt:", "L_Produkt");
  L_Version = AddRow(band, rows, "Version:", "L_Version");
  L_Datei = AddRow(band, rows, "Dateiname:", "L_Datei");
  L_Dateiversion = AddRow(band, rows, "Dateiversion:", "L_Dateiversion");
  L_Copyright = AddRow(band, rows, "Copyright:", "L_Copyright");
  LabelElemente = AddRow(band, rows, "Elemente:", "LabelElemente", &FElementeRow);

  band = AddBand(scroll, bands, "Kontakt", &rows);
  Label13 = MakeLink(AddRow(band, rows, "EMail:", "Label13"));
  Label14 = MakeLink(AddRow(band, rows, "Webseite:", "Label14"));

  band = AddBand(scroll, bands, "Datenbank", &rows);
  Label_Server = AddRow(band, rows, "Serverversion:", "Label_Server");
  Label_DBVersion = AddRow(band, rows, "DB Version:", "Label_DBVersion");
  Label_ComServer = AddRow(band, rows, "", "Label_ComServer");
  outer->addWidget(scroll, 1, Qt::AlignHCenter);

  TranslateComponent(this);

  FServiceMail = ServiceMail();
  FWebseite = Webseite();
  Label13->setText(QString::fromStdString(FServiceMail));
  Label14->setText(QString::fromStdString(FWebseite));
  // the links react to a click on the label
  Label13->installEventFilter(this);
  Label14->installEventFilter(this);
  Image1->setPixmap(LogoPixmap());

  if (Owner) move(Owner->window()->frameGeometry().center() - rect().center());
}

void TInfoDlg::SetElemente(int Count) { LabelElemente->setText(QString::number(Count)); }
void TInfoDlg::SetElementeVisible(bool Visible) { FElementeRow->setVisible(Visible); }

void TInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TInfoDlg::FormShow() {
  const zqFileInfoRecord info = GetFileVersionStrings(FProgramFile);
  const std::pair<QLabel*, const std::string*> rows[] = {
      {L_Firma, &info.CompanyName},     {L_Datei, &info.OriginalFileName}, {L_Dateiversion, &info.FileVersion},
      {L_Copyright, &info.LegalCopyright}, {L_Produkt, &info.ProductName},   {L_Version, &info.ProductVersion},
  };
  for (auto [label, value] : rows)
    if (!value->empty()) label->setText(QString::fromStdString(*value));

  auto read = [](const TVersionSource& source) -> QString {
    if (!source) return {};
    try {
      return QString::fromStdString(source());
    } catch (...) {
      return {};
    }
  };
  Label_Server->setText(read(FServerVersion));
  Label_DBVersion->setText(read(FDBVersion));
  Label_ComServer->clear();
}

bool TInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Label13) Label13Click();
    if (watched == Label14) Label14Click();
  }
  return QDialog::eventFilter(watched, event);
}

void TInfoDlg::Label13Click() {
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen("mailto:" + FServiceMail);
}

void TInfoDlg::Label14Click() {
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(FWebseite);
}

}  // namespace kelmoria
