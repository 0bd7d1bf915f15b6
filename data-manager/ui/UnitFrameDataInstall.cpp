#include "UnitFrameDataInstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "AppHooks.h"
#include "DatorinDialogs.h"
#include "TranslateWidgets.h"
#include "Translation.h"

namespace kelmoria::datamanager {

TFrameDataInstall::TFrameDataInstall(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameDataInstall1"));
  resize(676, 314);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* picture = new QLabel(this);
  picture->setFixedWidth(164);
  picture->setAutoFillBackground(true);
  QPalette pal = picture->palette();
  pal.setColor(QPalette::Window, QColor(0, 51, 102));
  picture->setPalette(pal);
  outer->addWidget(picture);

  auto* right = new QVBoxLayout;
  outer->addLayout(right, 1);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setFixedHeight(40);
  memo->setPlainText(QStringLiteral("Bitte wählen Sie die Hersteller, die installiert werden sollen, und klicken Sie auf \"Installieren\"."));
  memo->setStyleSheet(QStringLiteral("background: white;"));
  right->addWidget(memo);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(false);
  FRows = new QWidget;
  ScrollBox1->setWidget(FRows);
  right->addWidget(ScrollBox1, 1);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setValue(0);
  right->addWidget(ProgressBar1);

  // the two figures, right-aligned one above the other
  auto* bar = new QGridLayout;
  bar->setColumnStretch(0, 1);
  bar->addWidget(new QLabel(QStringLiteral("zu installierende Größe :"), this), 0, 1, Qt::AlignRight);
  LabelIG = new QLabel(QStringLiteral("0"), this);
  LabelIG->setObjectName(QStringLiteral("LabelIG"));
  LabelIG->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelIG->setMinimumWidth(60);
  bar->addWidget(LabelIG, 0, 2);
  bar->addWidget(new QLabel(QStringLiteral("MB"), this), 0, 3);
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  bar->addWidget(Label4, 1, 1, Qt::AlignRight);
  LabelSP = new QLabel(QStringLiteral("0"), this);
  LabelSP->setObjectName(QStringLiteral("LabelSP"));
  LabelSP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar->addWidget(LabelSP, 1, 2);
  bar->addWidget(new QLabel(QStringLiteral("MB"), this), 1, 3);
  right->addLayout(bar);
  TranslateComponent(this);
}

TFrameDataInstall::~TFrameDataInstall() = default;

void TFrameDataInstall::Init(const std::string& QuelleArchivPfad, const std::string& ZielqvoDatenPfad) {
  TWaitCursorScope wait;
  TDateFormats formats;
  formats.Date = [](TDateTime d) { return LocalDateText(d); };
  FList.Init(QuelleArchivPfad, ZielqvoDatenPfad, formats);
  BuildList();
  UpdateSpaceLabels();
}

void TFrameDataInstall::BuildList() {
  for (auto* w : CB) delete w;
  for (auto* w : GR) delete w;
  for (auto* w : GR_) delete w;
  CB.clear();
  GR.clear();
  GR_.clear();
  const int width = ScrollBox1->viewport()->width();
  int y = 8;
  QFont small = font();
  small.setPointSize(8);
  for (std::size_t i = 0; i < FList.Rows().size(); ++i) {
    const auto& row = FList.Rows()[i];
    auto* cb = new QCheckBox(QString::fromStdString(row.Caption), FRows);
    cb->setObjectName(QStringLiteral("cb%1").arg(i));
    cb->setGeometry(8, y, 300, 17);
    cb->setFont(small);
    cb->setToolTip(QString::fromStdString(row.Row.Pfad));
    cb->setChecked(true);
    const int index = static_cast<int>(i);
    connect(cb, &QCheckBox::toggled, this, [this, index] { RowClick(index); });
    auto* gr = new QLabel(QString::number(row.SizeMB()), FRows);
    gr->setObjectName(QStringLiteral("gr%1").arg(i));
    gr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gr->setGeometry(width - 145, y + 3, 100, 20);
    gr->setFont(small);
    ProcessMessages();
    auto* mb = new QLabel(QStringLiteral("MB"), FRows);
    mb->setObjectName(QStringLiteral("gr_%1").arg(i));
    mb->setGeometry(width - 40, y + 3, 100, 20);
    mb->setFont(small);
    for (QWidget* w : {static_cast<QWidget*>(cb), static_cast<QWidget*>(gr), static_cast<QWidget*>(mb)}) w->show();
    CB.push_back(cb);
    GR.push_back(gr);
    GR_.push_back(mb);
    y += 23;
  }
  FRows->resize(std::max(width, 400), y + 8);
}

void TFrameDataInstall::RowClick(int aIndex) {
  FList.SetChecked(static_cast<std::size_t>(aIndex), CB[static_cast<std::size_t>(aIndex)]->isChecked());
  UpdateSpaceLabels();
}

void TFrameDataInstall::UpdateSpaceLabels() {
  LabelSP->setText(QString::number(FList.FreeMB()));
  LabelIG->setText(QString::number(FList.NeededMB()));
  // the mount point of the data folder's file system stands where the
  // drive letter was
  const QString drive = QString::fromStdString(MountPointOf(FList.Target()));
  Label4->setText(QString::fromStdString(_("Verfügbarer Speicherplatz auf Laufwerk ")) + QLatin1Char('"') + drive +
                  QStringLiteral("\" :"));
}

bool TFrameDataInstall::Install(IOcdProgress* aOcd) {
  const qint64 free = LabelSP->text().toLongLong();
  const qint64 needed = LabelIG->text().toLongLong();
  if (free < needed) {
    QString text = QString::fromStdString(_("%s MB Festplattenspeicher werden benötigt! %s MB sind nur frei!"));
    text.replace(text.indexOf(QStringLiteral("%s")), 2, LabelIG->text());
    text.replace(text.indexOf(QStringLiteral("%s")), 2, LabelSP->text());
    QMessageBox::information(this, QString::fromStdString(_("Bestätigung")), text);
    return false;
  }
  std::vector<std::string> failures;
  {
    TWaitCursorScope wait;
    TProgressBarAdapter bar(ProgressBar1);
    TOcdProgressBar own(&bar);
    failures = FList.InstallChecked(&bar, aOcd ? aOcd : &own);
  }
  for (std::size_t i = 0; i < CB.size(); ++i) {
    const QSignalBlocker block(CB[i]);
    CB[i]->setChecked(FList.Rows()[i].Checked);
  }
  UpdateSpaceLabels();
  if (failures.empty()) return true;
  QString text;
  for (const auto& f : failures) text += QString::fromStdString(f) + QLatin1Char('\n');
  QMessageBox::critical(this, QString::fromStdString(_("Fehler")), text.trimmed());
  return false;
}

}  // namespace kelmoria::datamanager
