#pragma once
// The thinking box as a window: borderless, on top, taking no input, a
// message panel and below it a hidden progress panel. Installed as the view
// of the global TThinking_box, together with message boxes for the DXF
// reader.

#include <QWidget>

#include "DlgThinkbox.h"

class QLabel;
class QProgressBar;

namespace kelmoria {

class TThinkingBoxWindow : public QWidget, public TThinkingBoxView {
 public:
  TThinkingBoxWindow();

  void ShowBox(const TThinkingControl* control, const std::string& text, bool withProgress) override;
  void HideBox() override;
  void SetProgress(int position, int maximum) override;
  void Wait(int milliseconds) override;

  // The character cell of the message font ("8"), measured once.
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  QLabel* think_msg() const { return thinkMsg_; }
  QWidget* barpanel() const { return barPanel_; }
  QProgressBar* bar() const { return bar_; }

 private:
  QLabel* thinkMsg_;
  QWidget* barPanel_;
  QProgressBar* bar_;
  int cellWidth_ = 8;
  int cellHeight_ = 16;
};

// Creates the window and the message boxes and installs them; they are
// freed when the application quits or on RemoveDXFWindows.
void RegisterDXFWindows();
void RemoveDXFWindows();
TThinkingBoxWindow* ThinkingBoxWindow();

}  // namespace kelmoria
