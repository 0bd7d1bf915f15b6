/*
 * Implements a colour button that either drops down a small palette window or, when its arrow
 * width is 0, opens the colour dialog directly. A click on a palette square travels from the
 * square's callback to the drop-down, which hides itself and passes the colour to the button,
 * whose setter notifies the owner. The dialog lives in the drop-down and serves both routes, with
 * its custom colours loaded from the button before use and copied back on acceptance. A flag the
 * dialog raises while it is open keeps the drop-down from closing itself when it loses activation.
 */
#include "MyJvColorButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include "QtText.h"

namespace kelmoria {

namespace {
// TColor holds red in the lowest byte, then green, then blue: 0xF0CAA6 becomes red 166, green 202,
// blue 240.
QColor ToQColor(TColor c) { return QColor(static_cast<int>(c & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c >> 16 & 255)); }
TColor FromQ(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }
// True when neither Alt nor Ctrl is held; ShiftToo also rules out Shift. Shift+Enter therefore
// still opens the button, while Shift+Escape does not cancel.
bool Plain(Qt::KeyboardModifiers m, bool ShiftToo) {
  return !(m & (Qt::AltModifier | Qt::ControlModifier)) && (!ShiftToo || !(m & Qt::ShiftModifier));
}
}  // namespace

// ---- dialog

TMyJvColorDialog::TMyJvColorDialog(QWidget* Parent) : QColorDialog(Parent) { setWindowTitle(T("Farbe")); }

void TMyJvColorDialog::showEvent(QShowEvent* Event) {
  // Called before the base class handles the event, so DialogOpen is already set when the
  // drop-down loses activation to the dialog.
  if (OnShow) OnShow();
  QColorDialog::showEvent(Event);
}

// Accepting and rejecting both end here, so OnClose runs for either result, after the base class
// has closed the dialog.
void TMyJvColorDialog::done(int Result) {
  QColorDialog::done(Result);
  if (OnClose) OnClose();
}

// ---- square

TColorSquare::TColorSquare(QWidget* Parent, TColor Colour) : QWidget(Parent), colour_(Colour) {
  setFixedSize(TMyJvColorForm::SquareSize, TMyJvColorForm::SquareSize);
}

void TColorSquare::SetColour(TColor C) {
  // An unchanged colour raises no OnChange, which also ends any loop of handlers setting the same
  // value.
  if (C == colour_) return;
  colour_ = C;
  update();
  if (OnChange) OnChange(*this);
}

void TColorSquare::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect().adjusted(2, 2, -2, -2), ToQColor(colour_));
  p.setPen(Qt::black);
  // A one-pixel outline is drawn one pixel wider and higher than its rectangle, hence -3 here to
  // land on the edge of the area filled with -2.
  p.drawRect(rect().adjusted(2, 2, -3, -3));
}

void TColorSquare::mouseReleaseEvent(QMouseEvent* Event) {
  // The release must still be inside the square, so dragging off it before letting go abandons the
  // click.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick) OnClick(*this);
}

// ---- drop-down

const TColor TMyJvColorForm::Palette[20] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x0000FF, 0x000080, 0x00FFFF,
                                            0x008080, 0x00FF00, 0x008000, 0xFFFF00, 0x808000, 0xFF0000, 0x800000,
                                            0xFF00FF, 0x800080, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};

TMyJvColorForm::TMyJvColorForm(TMyJvColorButton* Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Button(Owner) {
  constexpr int s = SquareSize;
  Dialog = new TMyJvColorDialog(this);
  Dialog->OnShow = [this] { DialogOpen = true; };
  Dialog->OnClose = [this] { DialogOpen = false; };
  for (int i = 0; i < 20; ++i) {
    auto* q = new TColorSquare(this, Palette[i]);
    // Four squares to a row, five rows: index 6 lands in column 2, row 1.
    q->move(i % 4 * s, i / 4 * s);
    q->OnClick = [this](TColorSquare& c) { DoColorClick(c); };
    Squares.push_back(q);
  }
  OtherBtn = new QPushButton(this);
  OtherBtn->setGeometry(0, 5 * s + 6, 3 * s, s);
  connect(OtherBtn, &QPushButton::clicked, this, [this] { OtherBtnClick(); });
  Current = new TColorSquare(this, 0xFFFFFF);
  Current->move(3 * s, 5 * s + 6);
  Current->OnClick = [this](TColorSquare& c) { DoColorClick(c); };
  Current->OnChange = [this](TColorSquare& c) { DoColorChange(c); };
  // QRect::bottom() is top + height - 1, so the +1 gives the true lower edge; with the margin of 8
  // the height is 6 * s + 14.
  setFixedSize(4 * s, OtherBtn->geometry().bottom() + 1 + 8);
  // Kept as a replaceable callable, so the modal exec() can be swapped for another source of the
  // answer.
  RunDialog = [](TMyJvColorDialog& d) { return d.exec() == QDialog::Accepted; };
}

void TMyJvColorForm::Drop() {
  if (Button) {
    move(Button->mapToGlobal(QPoint(0, Button->height())));
    Selected = Button->Color();
  }
  Result = None;
  show();
  // The window has to be active first, since closing on a click elsewhere relies on the activation
  // change in changeEvent.
  activateWindow();
}

void TMyJvColorForm::CloseUp(TResult R) {
  hide();
  // Written after hide(), so R stands even if hiding led to a nested call with another result.
  Result = R;
}

void TMyJvColorForm::DoColorClick(TColorSquare& Square) {
  Selected = Square.Colour();
  // Closed before the colour is set, so the button's OnChange handler runs with the drop-down
  // already hidden and Result at Ok.
  CloseUp(Ok);
  if (Button) Button->SetColor(Selected);
}

void TMyJvColorForm::DoColorChange(TColorSquare& Square) {
  Selected = Square.Colour();
  if (Button) Button->SetColor(Selected);
}

void TMyJvColorForm::OtherBtnClick() {
  if (Button) Button->SetColor(Selected);
  Dialog->setCurrentColor(ToQColor(Selected));
  if (RunDialog(*Dialog)) {
    if (Button) {
      // QColorDialog's custom colours are static and shared by the whole application; the button
      // keeps its own copy as colour names. A cancelled dialog leaves that copy as it was.
      Button->CustomColors.clear();
      for (int i = 0; i < QColorDialog::customCount(); ++i) Button->CustomColors << QColorDialog::customColor(i).name();
    }
    Current->SetColour(FromQ(Dialog->currentColor()));
    CloseUp(Ok);
  } else {
    CloseUp(Cancel);
  }
}

void TMyJvColorForm::keyReleaseEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && Plain(Event->modifiers(), true)) return CloseUp(Cancel);
  QWidget::keyReleaseEvent(Event);
}

void TMyJvColorForm::changeEvent(QEvent* Event) {
  // The colour dialog takes the focus: the drop-down stays for it.
  if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && !DialogOpen && isVisible()) CloseUp(Cancel);
  QWidget::changeEvent(Event);
}

void TMyJvColorForm::closeEvent(QCloseEvent* Event) {
  // The button owns the form: a close request only hides it.
  Event->ignore();
  CloseUp(Cancel);
}

// ---- button

TMyJvColorButton::TMyJvColorButton(QWidget* Parent) : QWidget(Parent), otherCaption_(T("&Andere...")) {
  setFocusPolicy(Qt::ClickFocus);
  resize(42, 21);
  // Parented to the button and so destroyed with it, although it shows as a window of its own.
  form_ = new TMyJvColorForm(this);
  form_->hide();
}

TMyJvColorButton::~TMyJvColorButton() = default;

void TMyJvColorButton::SetColor(TColor C) {
  if (C == color_) return;
  color_ = C;
  // color_ is already the new value here, so a handler that reads Color() sees it, and one that
  // sets the same colour again returns at once.
  if (OnChange) OnChange(*this);
  update();
}

// The width also picks the behaviour: 0 makes DropDown open the dialog directly, anything else
// uses the palette window.
void TMyJvColorButton::SetArrowWidth(int W) {
  arrowWidth_ = W;
  update();
}

void TMyJvColorButton::SetEdgeWidth(int W) {
  edgeWidth_ = W;
  update();
}

void TMyJvColorButton::SetOtherCaption(const QString& C) {
  otherCaption_ = C;
  update();
}

void TMyJvColorButton::DropDown() {
  if (!isEnabled() || !form_) return;
  form_->OtherBtn->setText(otherCaption_);
  form_->Dialog->setOptions(Options);
  // Bounded by both the list and the dialog's slots. Slots beyond the end of a shorter list keep
  // whatever the application last put there.
  for (int i = 0; i < CustomColors.size() && i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, QColor(CustomColors[i]));
  if (arrowWidth_ != 0) {
    if (form_->isVisible())
      form_->CloseUp(TMyJvColorForm::Cancel);
    else
      form_->Drop();
    return;
  }
  // A plain dialog button: the colour is taken without the change event.
  form_->Dialog->setCurrentColor(ToQColor(color_));
  if (form_->RunDialog(*form_->Dialog)) {
    color_ = FromQ(form_->Dialog->currentColor());
    CustomColors.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i) CustomColors << QColorDialog::customColor(i).name();
  }
  pressed_ = false;
  update();
}

void TMyJvColorButton::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  if (Event->button() != Qt::LeftButton || !isEnabled()) return;
  // Only the variant with an arrow looks pressed; it must be set before DropDown, which may run a
  // modal dialog.
  pressed_ = arrowWidth_ != 0;
  update();
  DropDown();
}

void TMyJvColorButton::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  pressed_ = false;
  update();
}

void TMyJvColorButton::keyPressEvent(QKeyEvent* Event) {
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Space) && Plain(Event->modifiers(), false)) {
    if (isEnabled()) {
      pressed_ = arrowWidth_ != 0;
      DropDown();
      update();
    }
    // Returning without the base class leaves the event accepted, so the key does not travel on to
    // the parent widget.
    return;
  }
  if (Event->key() == Qt::Key_Escape && Plain(Event->modifiers(), true)) {
    form_->CloseUp(TMyJvColorForm::Cancel);
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TMyJvColorButton::keyReleaseEvent(QKeyEvent* Event) {
  // Modifiers are not checked here, so the pressed look ends even if Ctrl or Alt went down in the
  // meantime.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Space) {
    pressed_ = false;
    update();
  }
  QWidget::keyReleaseEvent(Event);
}

void TMyJvColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton o;
  o.initFrom(this);
  if (pressed_) o.state |= QStyle::State_Sunken;
  style()->drawControl(QStyle::CE_PushButtonBevel, &o, &p, this);
  // The colour field is what remains after the arrow strip and an edge on all four sides: at 42 x
  // 21 with arrow 10 and edge 4 it is 24 x 13, starting at (4, 4).
  QRect r = rect().adjusted(0, 0, -arrowWidth_, 0).adjusted(edgeWidth_, edgeWidth_, -edgeWidth_, -edgeWidth_);
  if (pressed_) r.translate(1, 1);
  if (arrowWidth_ != 0) {
    QStyleOption a;
    a.initFrom(this);
    a.rect = QRect(width() - arrowWidth_, 0, arrowWidth_, height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &a, &p, this);
  }
  if (isEnabled()) {
    p.fillRect(r, ToQColor(color_));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    p.fillRect(r, QBrush(ToQColor(color_), Qt::BDiagPattern));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    // Shifted one pixel right and down from the dark frame and drawn over it, which gives the
    // etched look of a disabled control.
    p.drawRect(r.adjusted(1, 1, 0, 0));
  }
}

}  // namespace kelmoria
