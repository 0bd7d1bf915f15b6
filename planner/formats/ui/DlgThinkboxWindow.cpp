/*
 * Draws the thinking box and connects it, with three message boxes, to the global hooks of the DXF
 * code. Registration creates one window, sets it as the view and fills the slots; removal detaches
 * both before the window is destroyed. Work runs on the GUI thread without returning to the event
 * loop, so the box paints itself at once when its text or progress changes.
 */
#include "DlgThinkboxWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "DXF_Reader.h"

namespace kelmoria {

TThinkingBoxWindow::TThinkingBoxWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("Thinking_box");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setEnabled(false);
  QFont font("Fixedsys");
  // If Fixedsys is not installed the hint asks for another fixed-width font; the box is measured
  // by one digit, so the characters should be equally wide.
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  setFont(font);

  // children are placed by hand: the box's size comes from the character
  // cell, not from what a layout would like
  thinkMsg_ = new QLabel(this);
  thinkMsg_->setObjectName("think_msg");
  thinkMsg_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  thinkMsg_->setLineWidth(1);
  thinkMsg_->setAlignment(Qt::AlignCenter);
  barPanel_ = new QWidget(this);
  barPanel_->setObjectName("barpanel");
  barPanel_->hide();
  bar_ = new QProgressBar(barPanel_);
  bar_->setObjectName("bar");
  bar_->setTextVisible(false);

  const QFontMetrics metrics(thinkMsg_->font());
  cellWidth_ = metrics.horizontalAdvance(QLatin1Char('8'));
  cellHeight_ = metrics.height();
}

void TThinkingBoxWindow::ShowBox(const TThinkingControl* control, const std::string& text, bool withProgress) {
  // Decoded first because the width depends on the number of characters: "Wände" counts 5, not its
  // 6 UTF-8 bytes.
  const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  TScreenArea area;
  // The pointer is taken as a widget without a check, so callers pass a QWidget or null. Null
  // selects the primary screen's area.
  if (const auto* widget = static_cast<const QWidget*>(control)) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    area = {origin.x(), origin.y(), widget->width(), widget->height()};
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->geometry();
    area = {r.x(), r.y(), r.width(), r.height()};
  }
  const auto g =
      ComputeThinkingBoxGeometry(static_cast<int>(caption.size()), cellWidth_, cellHeight_, withProgress, area);
  barPanel_->hide();
  const int panel = withProgress ? g.barPanelHeight : 0;
  setGeometry(g.left, g.top, g.width, g.height);
  thinkMsg_->setGeometry(0, 0, g.width, g.height - panel);
  if (withProgress) {
    barPanel_->setGeometry(0, g.height - panel, g.width, panel);
    // Two pixels stay free above and below the bar, hence the 4.
    bar_->setGeometry(g.barLeft, 2, std::max(0, g.barWidth), panel - 4);
  }
  thinkMsg_->setText(caption);
  if (withProgress) barPanel_->show();
  show();
  raise();
  // Paints now; a mere update would wait for events that a busy caller doesn't process.
  repaint();
}

void TThinkingBoxWindow::HideBox() {
  hide();
  barPanel_->hide();
}

void TThinkingBoxWindow::SetProgress(int position, int maximum) {
  // The maximum is set first, since the bar ignores a value outside its range. Position 12 with
  // maximum 10 shows as 10.
  bar_->setMaximum(std::max(0, maximum));
  bar_->setValue(std::clamp(position, 0, std::max(0, maximum)));
  if (isVisible()) bar_->repaint();
}

// A single call may return early when no events are left, so it is repeated until the time has
// passed. Clicks and keys stay queued meanwhile.
void TThinkingBoxWindow::Wait(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                    static_cast<int>(milliseconds - timer.elapsed()));
}

namespace {

std::unique_ptr<TThinkingBoxWindow> window;

}  // namespace

void RegisterDXFWindows() {
  if (window) return;
  window = std::make_unique<TThinkingBoxWindow>();
  Thinking_box().SetView(window.get());
  auto& s = PlannerFormatsSlots();
  s.DXFWarning = [](const std::string& text, const std::string& caption) {
    QMessageBox::warning(nullptr, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  };
  s.DXFConfirm = [](const std::string& text, const std::string& caption) {
    // True for OK only; closing the box counts as Cancel.
    return QMessageBox::warning(nullptr, QString::fromStdString(caption), QString::fromStdString(text),
                                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  s.DXFMessage = [](const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
  };
  // Frees the window while the application still exists, as a widget must not outlive it.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { RemoveDXFWindows(); });
}

void RemoveDXFWindows() {
  // A view set by someone else is left in place.
  if (Thinking_box().View() == window.get()) Thinking_box().SetView(nullptr);
  // Resets the whole slot structure, including handlers installed elsewhere, but not when nothing
  // is registered.
  if (window) PlannerFormatsSlots() = {};
  window.reset();
}

TThinkingBoxWindow* ThinkingBoxWindow() { return window.get(); }

}  // namespace kelmoria
