/*
 * Declares a colour picker built from parts that hold plain pointers to one another: the button
 * keeps the current colour and a pointer to its drop-down form, and the form points back to the
 * button and keeps the squares, the colour dialog and how it was closed. The parts report through
 * std::function members instead of Qt signals, so each of these has room for one listener, and
 * assigning a second replaces the first.
 */
#pragma once
// The inspector's colour button: shows its colour, drops down 20 fixed
// colours, a field with the last custom colour and a button for the colour
// dialog. OnChange fires only when Color changes through SetColor.

#include <QColorDialog>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "GLObjectGeometry.h"

class QPushButton;

namespace kelmoria {

// Form and button name each other by pointer, so one of them has to be declared ahead.
class TMyJvColorButton;

class TMyJvColorDialog : public QColorDialog {
  Q_OBJECT
 public:
  explicit TMyJvColorDialog(QWidget* Parent);
  std::function<void()> OnShow, OnClose;

 protected:
  void showEvent(QShowEvent* Event) override;
  // QDialog's accept() and reject() both go through done(), so this one override sees confirmed
  // and cancelled dialogs alike.
  void done(int Result) override;
};

// One clickable square of the drop-down.
class TColorSquare : public QWidget {
  Q_OBJECT
 public:
  TColorSquare(QWidget* Parent, TColor Colour);
  TColor Colour() const { return colour_; }
  void SetColour(TColor C);
  std::function<void(TColorSquare&)> OnClick, OnChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  TColor colour_;
};

class TMyJvColorForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int SquareSize = 22;
  static const TColor Palette[20];
  explicit TMyJvColorForm(TMyJvColorButton* Button);
  TMyJvColorButton* Button;
  TColor Selected = 0;
  bool DialogOpen = false;
  // These three pointers have no initial value here; the constructor has to set them before
  // anything reads them.
  TMyJvColorDialog* Dialog;
  QPushButton* OtherBtn;
  TColorSquare* Current;
  std::vector<TColorSquare*> Squares;
  enum TResult { None, Ok, Cancel } Result = None;
  // Runs the dialog; tests hand in their own. True: confirmed.
  std::function<bool(TMyJvColorDialog&)> RunDialog;

  void DoColorClick(TColorSquare& Square);
  void DoColorChange(TColorSquare& Square);
  void OtherBtnClick();
  void Drop();
  void CloseUp(TResult R);

 protected:
  void keyReleaseEvent(QKeyEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
};

class TMyJvColorButton : public QWidget {
  Q_OBJECT
 public:
  explicit TMyJvColorButton(QWidget* Parent);
  ~TMyJvColorButton() override;

  TColor Color() const { return color_; }
  void SetColor(TColor C);
  int ArrowWidth() const { return arrowWidth_; }
  void SetArrowWidth(int W);
  int EdgeWidth() const { return edgeWidth_; }
  void SetEdgeWidth(int W);
  QString OtherCaption() const { return otherCaption_; }
  void SetOtherCaption(const QString& C);
  // Plain public data without a setter: assigning Options or CustomColors by itself neither
  // repaints nor fires OnChange.
  QColorDialog::ColorDialogOptions Options;
  QStringList CustomColors;
  std::function<void(TMyJvColorButton&)> OnChange;
  TMyJvColorForm* Form() const { return form_; }
  bool Pressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;

 private:
  void DropDown();
  TColor color_ = 0;
  int arrowWidth_ = 13, edgeWidth_ = 4;
  QString otherCaption_;
  bool pressed_ = false;
  TMyJvColorForm* form_;
};


}  // namespace kelmoria
