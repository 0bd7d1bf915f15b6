/*
 * Shows a small progress window: SetMax sets the total and empties the bar, StepIt advances the
 * count and the bar, and UpdateLabel writes both numbers into the translated text.
 */
#include "UnitFormProgress.h"

#include <QLabel>
#include <QProgressBar>

#include "TranslateWidgets.h"
#include "UnitStandardLook.h"

namespace kelmoria {

TFormProgress::TFormProgress(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle(QStringLiteral("Fortschritt"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(168, 70);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(8, 16);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(8, 40, 150, 16);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  TranslateComponent(this);
  if (Owner) move(Owner->window()->frameGeometry().center() - rect().center());
  FMax = 1;
  FCurrent = 1;
  UpdateLabel();
}

void TFormProgress::UpdateLabel() {
  QString text = TranslateQ(QStringLiteral("Artikel %d von %d"));
  // the two numbers in order, as the format string places them
  const int first = text.indexOf(QStringLiteral("%d"));
  if (first >= 0) text.replace(first, 2, QString::number(FCurrent));
  const int second = text.indexOf(QStringLiteral("%d"));
  if (second >= 0) text.replace(second, 2, QString::number(FMax));
  Label1->setText(text);
  Label1->adjustSize();
  // Paints at once, so the number changes even while a long loop keeps the event loop from
  // running.
  Label1->repaint();
}

void TFormProgress::SetMax(int Count) {
  FMax = Count;
  // A count of zero or less gives the range 0 to 0, which Qt draws as a busy bar.
  ProgressBar1->setRange(0, std::max(Count, 0));
  ProgressBar1->setValue(0);
  UpdateLabel();
}

// The number starts at 1 and the bar at 0: after SetMax(3) the first call shows 2 of 3 with the
// bar at 1.
void TFormProgress::StepIt() {
  ++FCurrent;
  UpdateLabel();
  // stops full at its maximum
  ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
}

}  // namespace kelmoria
