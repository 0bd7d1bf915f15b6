/*
 * State is stored before the view is called, so a view that reads the box back sees the new
 * values. Placement is plain arithmetic that needs neither the box nor a view.
 */
#include "DlgThinkbox.h"

namespace kelmoria {

TThinkingBoxGeometry ComputeThinkingBoxGeometry(int textLength, int cellWidth, int cellHeight, bool withProgress,
                                                const TScreenArea& area) {
  TThinkingBoxGeometry g;
  g.width = textLength * cellWidth + 12;
  g.height = cellHeight + (withProgress ? 30 : 6);
  // integer division truncates towards zero, as the box always did
  g.left = area.left + (area.width - g.width) / 2;
  g.top = area.top + (area.height - g.height) / 2;
  if (withProgress) {
    // The panel's 24 pixels plus the plain box's 6 make the 30 added above. With 20 characters of
    // 8 pixels the box is 172 wide and the bar 156, leaving 8 on both sides.
    g.barPanelHeight = 24;
    g.barWidth = textLength * cellWidth - 4;
    g.barLeft = 8;
  }
  return g;
}

void TThinking_box::ShowText(const TThinkingControl* control, const std::string& text) {
  text_ = text;
  visible_ = true;
  progressVisible_ = false;
  if (view_) view_->ShowBox(control, text, false);
}

void TThinking_box::ShowProgress(const TThinkingControl* control, const std::string& text) {
  text_ = text;
  visible_ = true;
  progressVisible_ = true;
  if (view_) {
    // Values go first, so the box does not appear with an outdated bar.
    view_->SetProgress(position_, max_);
    view_->ShowBox(control, text, true);
  }
}

// Position and maximum survive hiding; callers set them anew for the next run.
void TThinking_box::Hide() {
  visible_ = false;
  progressVisible_ = false;
  if (view_) view_->HideBox();
}

void TThinking_box::Wait(int milliseconds) {
  if (view_) view_->Wait(milliseconds);
}

void TThinking_box::SetPosition(int position) {
  // Not clamped to the maximum, so StepIt can run past it.
  position_ = position;
  if (view_) view_->SetProgress(position_, max_);
}

void TThinking_box::SetMax(int maximum) {
  max_ = maximum;
  if (view_) view_->SetProgress(position_, max_);
}

TThinking_box& Thinking_box() {
  static TThinking_box box;
  return box;
}

void ShowThinkingText(const TThinkingControl* control, const std::string& text) {
  Thinking_box().ShowText(control, text);
}

void ShowThinkingProgress(const TThinkingControl* control, const std::string& text) {
  Thinking_box().ShowProgress(control, text);
}

void HideThinkingBox() { Thinking_box().Hide(); }

}  // namespace kelmoria
