/*
 * Holds a text of several lines as a container with one TGLSpaceText child per non-empty line. The
 * text, font, colour and height are stored only on these children: the getters read them back, the
 * setters write to them, and SetText replaces them all through SplitLines and AddLine. Measuring,
 * drawing and saving walk the same children and pass over any other kind. LoadFromXML builds them
 * again from the saved elements, under the same limit of lines as SetText.
 */
#include "GLText.h"

#include <limits>

#include "GLFonts.h"
#include "GLSceneManager.h"
#include "PlanDrawing.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria {

using namespace gl;

namespace {
// Takes "\r\n", a lone "\r" and a lone "\n" as one break each. Empty lines in between are kept,
// while a final break adds none: "a\n\nb" gives "a", "", "b" and "a\n" gives "a".
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

void TooManyLines() {
  throw Tqvo_exception(_("Der Text hat zu viele Zeilen (höchstens ") + std::to_string(MaxTextLines) + ").");
}
}  // namespace

TGLText::TGLText(TGLSceneManager* Manager) : TGLObjectContainer(Manager) { Visible = true; }

std::unique_ptr<TGLBaseSceneObject> TGLText::Clone() const {
  // Only an exact TGLText is copied; for a derived class the copy would lose the derived part, so
  // it gets nullptr.
  if (typeid(*this) != typeid(TGLText)) return nullptr;
  auto c = std::make_unique<TGLText>(SceneManager());
  c->Name = Name;
  c->Assign(*this);
  return c;
}

void TGLText::Assign(const TGLBaseSceneObject& Source) {
  TGLObjectContainer::Assign(Source);
  if (const auto* s = dynamic_cast<const TGLText*>(&Source)) ShowIn3D = s->ShowIn3D;
}

int TGLText::LineCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += dynamic_cast<const TGLSpaceText*>(Children(i)) != nullptr;
  return n;
}

// Every line ends with a break, the last one too, which SplitLines takes back without adding a
// line.
std::string TGLText::GetText() const {
  std::string s;
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) s += t->Text + "\r\n";
  return s;
}

TGLSpaceText* TGLText::AddLine(const std::string& Text, const std::string& Font, TColor Colour, float Height, int Index) {
  auto* t = AddNewChild<TGLSpaceText>();
  t->Text = Text;
  t->FontName = Font;
  t->AllowedDeviation = 0.018f;
  t->Extrusion = 0.01f;
  if (SceneManager() && SceneManager()->MaterialManager) t->Material.MaterialLibrary = &SceneManager()->MaterialManager->MaterialLibrary;
  t->Material.FrontProperties.Diffuse = ColorToVector(Colour);
  t->SetScale({Height, Height, Height});
  // Lines hang down from the container's origin, one text height apart: index 2 at height 0.5 sits
  // at y = -1.
  t->SetPosition(0, -static_cast<float>(Index) * Height, 0);
  return t;
}

// A text of nothing but breaks and spaces is ignored and the old lines stay. Otherwise the new
// lines take over the look of the last old one, or the defaults when there was none.
void TGLText::SetText(const std::string& Text) {
  if (Text.find_first_not_of("\r\n ") == std::string::npos) return;
  TColor colour = PlannerDefaults.TextColor;
  std::string font = PlannerDefaults.TextFont;
  float height = static_cast<float>(ObjectDefaults.TextHeight) / LengthUnitFactor;
  // The look must be read before the old lines are removed, since nothing else stores it.
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) {
      colour = VectorToColor(t->Material.FrontProperties.Diffuse);
      font = t->FontName;
      height = t->Scale()[0];
    }
  const auto lines = SplitLines(Text);
  // Checked before anything is removed, so the exception leaves the old text whole. Empty lines
  // count as well.
  if (lines.size() > static_cast<std::size_t>(MaxTextLines)) TooManyLines();
  if (lines.empty()) return;
  // Backwards, because removing a child moves the later ones down.
  for (int i = Count() - 1; i >= 0; --i)
    if (dynamic_cast<TGLSpaceText*>(Children(i))) Remove(Children(i));
  // An empty line gets no child, but its index still counts, so the gap stays visible.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty()) AddLine(lines[i], font, colour, height, static_cast<int>(i));
}

// The first line speaks for the whole text, here and in GetColor.
std::string TGLText::GetFontName() const {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) return t->FontName;
  return "Arial";
}

void TGLText::SetFontName(const std::string& Name) {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<TGLSpaceText*>(Children(i))) t->FontName = Name;
}

TColor TGLText::GetColor() const {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) return VectorToColor(t->Material.FrontProperties.Diffuse);
  return 0;
}

void TGLText::SetColor(TColor Colour) {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<TGLSpaceText*>(Children(i))) {
      t->Material.LibMaterialName.clear();
      t->Material.FrontProperties.Diffuse = ColorToVector(Colour);
    }
}

bool TGLText::UpdateVisibility() {
  const bool hidden = HiddenByLayer();
  const bool plan = SceneManager() && SceneManager()->Sceneqvo && SceneManager()->Sceneqvo->Render2D;
  // The plan shows the text whatever ShowIn3D says; a hidden layer hides it in both views.
  const bool show = !hidden && (plan || ShowIn3D);
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<TGLSpaceText*>(Children(i))) t->Visible = show;
  return TGLObjectContainer::UpdateVisibility();
}

void TGLText::ContainerBounds(TAffineVector& Min, TAffineVector& Max) const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Without lines Min stays above Max, which is how AbsoluteBox recognises that nothing was
  // measured.
  Min = {inf, inf, inf};
  Max = {-inf, -inf, -inf};
  for (int i = 0; i < Count(); ++i) {
    auto* t = dynamic_cast<const TGLSpaceText*>(Children(i));
    if (!t) continue;
    const TTextExtent e = MeasureText(t->Text, t->FontName);
    const TMatrix m = t->LocalMatrix();
    for (const TAffineVector& c : {TAffineVector{0, 0, 0}, TAffineVector{e.Width, e.Ascent, 0}}) {
      const TAffineVector p = VectorTransform(c, m);
      for (std::size_t k = 0; k < 3; ++k) Min[k] = std::min(Min[k], p[k]), Max[k] = std::max(Max[k], p[k]);
    }
  }
}

void TGLText::Draw2D(QPainter& Canvas) {
  if (HiddenByLayer()) return;
  if (PrintOnlySelected && !IsObjectSelected(*this)) return;
  const auto* parent = dynamic_cast<const TGLObjectContainer*>(Parent());
  const bool grouped = parent && parent->IsGroup;
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) {
      // A text directly inside a group has its own drawing routine; both get the container's
      // scale, which the line itself does not hold.
      if (grouped) DrawGroupedSpaceText(*t, Canvas, Scale());
      else DrawSpaceText(*t, Canvas, Scale());
    }
}

void TGLText::SaveToXML(TXMLOut Parent) const {
  auto n = AddObjectElement(Parent, "TGLText", Name);
  AddXMLValue(n, "id", std::to_string(ID()));
  AddXMLValue(n, "layer", std::to_string(Layer));
  AddXMLValue(n, "showin3d", BoolToXMLStr(ShowIn3D));
  SaveTransformToXML(n, *this);
  auto children = n.append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* t = dynamic_cast<const TGLSpaceText*>(Children(i))) SaveSpaceTextToXML(children, *t);
}

void TGLText::LoadFromXML(pugi::xml_node Node) {
  SetID(XMLStrToInt(RequiredXMLValue(Node, "id")));
  Layer = XMLStrToInt(RequiredXMLValue(Node, "layer"));
  // Optional, unlike id and layer: without the element ShowIn3D keeps its value.
  if (auto s = Node.child("showin3d")) ShowIn3D = XMLStrToBool(s.text().get());
  LoadTransformFromXML(Node, *this);
  auto children = Node.child("children");
  if (!children) throw EConvertError("\"children\" fehlt");
  int lines = 0;
  for (auto o : children.children("object")) {
    if (std::string(o.attribute("type").value()) != "TGLSpaceText") continue;
    // Counted before the line is added, so no more than MaxTextLines are ever created. Objects of
    // other types are skipped and do not count.
    if (++lines > MaxTextLines) TooManyLines();
    auto* t = AddNewChild<TGLSpaceText>();
    t->Name = o.attribute("name").value();
    LoadSpaceTextFromXML(o, *t);
  }
}

}  // namespace kelmoria
