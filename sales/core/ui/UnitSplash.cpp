/*
 * Shows the start window and performs the first steps of the program start along with it. The
 * constructor builds the labels, makes the window known through FormSplash, installs it as an
 * application-wide event filter and then runs FormCreate, which applies the command line to the
 * settings and chooses picture and icon by mode. Later steps write their progress through
 * SplashStatus. The settings object should exist beforehand, as the command line's choice is
 * otherwise not stored.
 */
#include "UnitSplash.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "AppHooks.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"
#include "UnitSalesShellHooks.h"
#include "zqUtils.h"
#include "SharedSlots.h"

namespace kelmoria {

TFormSplash* FormSplash = nullptr;

namespace {
// The program icon by mode: blue for sales, green for planning only.
QIcon ModeIcon(bool planningOnly) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(planningOnly ? QColor(0, 150, 70) : QColor(0, 90, 180));
  p.setPen(Qt::NoPen);
  // Covers 1 to 31 of the 32 pixels, leaving a clear pixel on each side for the smoothed edge.
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
  return QIcon(pm);
}
}  // namespace

// Case does not matter for the switch, so "-PLANUNG" works as well. Any parameter naming an
// existing file also turns on planning-only mode; with two such files the last one is kept. Other
// parameters are ignored. The program's own path must not be in the list, since it would count as
// a file to open.
TCommandLineChoice ReadCommandLine(const QStringList& Params) {
  TCommandLineChoice choice;
  for (const QString& param : Params) {
    if (param.toLower() == QStringLiteral("-planung")) {
      choice.ForceSalesLight = true;
    } else if (FileExists(param.toStdString())) {
      choice.ForceSalesLight = true;
      choice.OpenFile = param.toStdString();
    }
  }
  return choice;
}

TFormSplash::TFormSplash(const std::string& ProgramFile, const QStringList& Params, QWidget* Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FProgramFile(ProgramFile) {
  setObjectName(QStringLiteral("FormSplash"));
  setFixedSize(400, 300);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 400, 300);
  Image1->setScaledContents(true);

  Label1 = new QLabel(QStringLiteral("Initialisiere...."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(16, 250, 368, 40);
  Label1->setWordWrap(true);
  Label1->setAttribute(Qt::WA_TranslucentBackground);

  JvLabel1 = new QLabel(QStringLiteral("5.0 SP0"), this);
  JvLabel1->setObjectName(QStringLiteral("JvLabel1"));
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
  f.setPixelSize(16);
  f.setBold(true);
  JvLabel1->setFont(f);
  JvLabel1->setStyleSheet(QStringLiteral("color: white;"));
  auto* shadow = new QGraphicsDropShadowEffect(JvLabel1);
  shadow->setColor(Qt::black);
  shadow->setOffset(1, 1);
  shadow->setBlurRadius(0);
  JvLabel1->setGraphicsEffect(shadow);
  JvLabel1->setGeometry(240, 200, 150, 24);
  JvLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // With a free area of 1920 x 1040 at the origin the centre is (959, 519) and that of the window
  // (199, 149), so it moves to (760, 370).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Has to precede FormCreate, which runs other code that may look for the splash through this
  // pointer.
  FormSplash = this;
  qApp->installEventFilter(this);
  FormCreate(Params);
}

TFormSplash::~TFormSplash() {
  qApp->removeEventFilter(this);
  // Leaves the pointer alone if a newer splash has taken it over.
  if (FormSplash == this) FormSplash = nullptr;
}

bool TFormSplash::eventFilter(QObject* Watched, QEvent* Event) {
  // Sees the events of all objects in the application. The first dialog shown as a window of its
  // own hides the splash, while a dialog embedded in another widget does not; the event itself is
  // passed on.
  if (Event->type() == QEvent::Show && isVisible())
    if (auto* dialog = qobject_cast<QDialog*>(Watched); dialog && dialog->isWindow()) hide();
  return QWidget::eventFilter(Watched, Event);
}

// Returns the product version, not the file version the name suggests.
std::string TFormSplash::GetFileVersion() const { return GetFileVersionStrings(FProgramFile).ProductVersion; }

void TFormSplash::FormCreate(const QStringList& Params) {
  JvLabel1->setText(QString::fromStdString(GetFileVersion()));

  const TCommandLineChoice choice = ReadCommandLine(Params);
  // Can only switch planning-only mode on; without a matching parameter the mode already in the
  // settings stays, and the line below reads it from there.
  if (qvoConfig && choice.ForceSalesLight) {
    qvoConfig->ForceSalesLight = true;
    qvoConfig->OpenFile = choice.OpenFile;
  }
  const bool planningOnly = qvoConfig && qvoConfig->ForceSalesLight;

  Label1->setText(TranslateQ(QStringLiteral("Artivon initialisieren...")));
  ProcessMessages();

  if (SharedSlots().GetDMqvo) SharedSlots().GetDMqvo();

  const QString folder = QFileInfo(QString::fromStdString(FProgramFile)).absolutePath() + QLatin1Char('/');
  const QString picture = folder + (planningOnly ? QStringLiteral("splash_basic.bmp") : QStringLiteral("splash_prof.bmp"));
  // The pictures are expected beside the program file; if one is missing the splash simply stays
  // without it.
  if (QFileInfo::exists(picture)) Image1->setPixmap(QPixmap(picture));
  QApplication::setWindowIcon(ModeIcon(planningOnly));
  ProcessMessages();
}

void SplashStatus(const QString& Text) {
  // Callers need not know whether the splash still exists.
  if (!FormSplash) return;
  FormSplash->Label1->setText(Text);
  ProcessMessages();
}

}  // namespace kelmoria
