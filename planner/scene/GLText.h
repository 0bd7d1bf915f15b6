#pragma once
// A free text of the plan: one extruded text line per source line,
// stacked downwards, as a placed container with id, layer and group
// membership. Shown in plan view always and in 3D views while ShowIn3D.

#include <string>

#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"

namespace kelmoria {

// Most lines a label takes; more raise Tqvo_exception.
inline constexpr int MaxTextLines = 1000;

class TGLText : public TGLObjectContainer {
 public:
  explicit TGLText(TGLSceneManager* Manager);
  const char* ClassName() const override { return "TGLText"; }
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  bool ShowIn3D = true;

  // Each line followed by CR LF.
  std::string GetText() const;
  // Rebuilds the lines with the colour, font and height of the last line
  // (the planner defaults without lines). A text of blanks and line
  // breaks only keeps the old lines; more than MaxTextLines raise
  // Tqvo_exception and change nothing.
  void SetText(const std::string& Text);
  std::string GetFontName() const;
  void SetFontName(const std::string& Name);
  TColor GetColor() const;
  void SetColor(TColor Colour);
  int LineCount() const;

  // One line of the label at position Index (downwards by Height).
  gl::TGLSpaceText* AddLine(const std::string& Text, const std::string& Font, TColor Colour, float Height, int Index);

  bool UpdateVisibility() override;
  // Each line's box from the baseline's start to its width and height.
  void ContainerBounds(gl::TAffineVector& Min, gl::TAffineVector& Max) const override;
  void Draw2D(QPainter& Canvas) override;
  void SaveToXML(TXMLOut Parent) const override;
  void LoadFromXML(pugi::xml_node Node) override;
};

}  // namespace kelmoria
