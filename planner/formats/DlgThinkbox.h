#pragma once
// The program's one waiting and progress box. The file formats show it
// through this facade, which holds the progress values and forwards to a
// window installed by the program (planner/formats/ui); without a window
// every call only keeps the values, so headless runs never wait.

#include <string>

namespace kelmoria {

// Opaque window the box is centred on (a QWidget* in the window layer);
// nullptr centres it on the screen.
using TThinkingControl = void;

// Where the box goes, in screen pixels, computed from the character cell
// of its font and the area it is centred on.
struct TThinkingBoxGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int barLeft = 0;
  int barWidth = 0;
  int barPanelHeight = 0;
};

struct TScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

TThinkingBoxGeometry ComputeThinkingBoxGeometry(int textLength, int cellWidth, int cellHeight, bool withProgress,
                                                const TScreenArea& area);

// What a window does for the box.
class TThinkingBoxView {
 public:
  virtual ~TThinkingBoxView() = default;
  virtual void ShowBox(const TThinkingControl* control, const std::string& text, bool withProgress) = 0;
  virtual void HideBox() = 0;
  virtual void SetProgress(int position, int maximum) = 0;
  // Keeps the box on screen for a while, painting as it waits.
  virtual void Wait(int milliseconds) = 0;
};

class TThinking_box {
 public:
  void SetView(TThinkingBoxView* view) { view_ = view; }
  TThinkingBoxView* View() const { return view_; }

  void ShowText(const TThinkingControl* control, const std::string& text);
  void ShowProgress(const TThinkingControl* control, const std::string& text);
  void Hide();
  void Wait(int milliseconds);

  int Position() const { return position_; }
  int Max() const { return max_; }
  void SetPosition(int position);
  void SetMax(int maximum);
  void StepIt() { SetPosition(position_ + 1); }

  bool Visible() const { return visible_; }
  bool ProgressVisible() const { return progressVisible_; }
  const std::string& Text() const { return text_; }

 private:
  TThinkingBoxView* view_ = nullptr;
  int position_ = 0;
  int max_ = 100;
  bool visible_ = false;
  bool progressVisible_ = false;
  std::string text_;
};

// The global instance.
TThinking_box& Thinking_box();

void ShowThinkingText(const TThinkingControl* control, const std::string& text);
void ShowThinkingProgress(const TThinkingControl* control, const std::string& text);
void HideThinkingBox();

}  // namespace kelmoria
