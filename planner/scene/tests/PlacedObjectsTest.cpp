// Placed graphics and text labels: what shows in plan and 3D views, their
// elements in scene documents, and bad input left without a trace.
#include <gtest/gtest.h>

#include "GLBlockBuilders.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "MyGLGraphic.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

using namespace gl;

struct Placed : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  TGLBlock* body = nullptr;
  TGLBlock* symbol = nullptr;
  void SetUp() override {
    body = m->BlockPool->AddBlock("Korpus", "1");
    auto* cube = body->AddNewChild<TGLCubeEx>();
    cube->CubeWidth = 2, cube->CubeHeight = 1, cube->CubeDepth = 0.7f;
    symbol = m->BlockPool->AddBlock("Symbol", "1");
    BuildRectangleBlock(*symbol, true, 3, 1);
    body->Cached = symbol->Cached = true;  // they outlive the graphics of a case
  }
  TMyGLGraphic* Graphic(bool withSymbol, TGLBaseSceneObject* parent = nullptr) {
    auto* g = static_cast<TMyGLGraphic*>((parent ? parent : m->Sceneqvo)->AddChild(std::make_unique<TMyGLGraphic>(m.get())));
    g->AddProxy3D()->SetMasterObject(body);
    if (withSymbol) g->AddProxy2D()->SetMasterObject(symbol);
    return g;
  }
  static TGLMaterialProxyObject& First(TGLObjectContainer* holder) { return *static_cast<TGLMaterialProxyObject*>(holder->Children(0)); }
};

TEST_F(Placed, UpdateVisibilityChoosesHolderAndStyleByView) {
  const struct {
    const char* name;
    bool plan, planIn3D, symbol, layerHidden, grouped;
    bool showPlan, showBody, bodyInPlanStyle;
  } cases[] = {
      {"3D view", false, false, true, false, false, false, true, false},
      {"3D with plan symbols", false, true, true, false, false, true, true, false},
      {"plan with symbol", true, false, true, false, false, true, false, false},
      {"plan without symbol", true, false, false, false, false, false, true, true},
      {"hidden layer", false, false, true, true, false, false, false, false},
      {"hidden layer inside a group", true, false, true, true, true, true, false, false},
  };
  for (const auto& c : cases) {
    auto* g = Graphic(c.symbol);
    g->Layer = 5;
    g->IsGrouped = c.grouped;
    g->LineWidth2D = 3;
    m->LayerManager->VisibleLayers = c.layerHidden ? std::vector<int>{1} : std::vector<int>{0};
    m->Sceneqvo->Render2D = c.plan;
    m->Sceneqvo->Render2Din3D = c.planIn3D;
    g->UpdateVisibility();
    EXPECT_EQ(g->Proxys2D()->Visible, c.showPlan) << c.name;
    EXPECT_EQ(g->Proxys3D()->Visible, c.showBody) << c.name;
    auto& p = First(g->Proxys3D());
    EXPECT_EQ(p.Style2DActive, c.bodyInPlanStyle) << c.name;
    if (c.bodyInPlanStyle) {
      EXPECT_EQ(p.LineWidth, 4) << "contour one pixel wider";
      EXPECT_EQ(p.Style2DColor, g->Color2D());
      EXPECT_FALSE(g->SetOldRenderMode);
    }
    if (c.symbol && c.plan && !c.layerHidden) {
      EXPECT_EQ(First(g->Proxys2D()).LineWidth, 3) << c.name;
    }
    m->Sceneqvo->Remove(g);
  }
}

TEST_F(Placed, LeavingThePlanRestoresTheRememberedRenderMode) {
  auto* g = Graphic(false);
  g->SetRender3DLines(true);
  g->SetRender3DWhite(true);
  m->Sceneqvo->Render2D = true;
  g->UpdateVisibility();
  EXPECT_FALSE(First(g->Proxys3D()).RenderWhite) << "the plan draws the body in colour";
  m->Sceneqvo->Render2D = false;
  g->UpdateVisibility();
  EXPECT_TRUE(g->OldRender3DLines());
  EXPECT_TRUE(g->OldRender3DWhite());
  EXPECT_TRUE(First(g->Proxys3D()).RenderWhite);
  EXPECT_FALSE(First(g->Proxys3D()).Style2DActive);
}

TEST_F(Placed, BoundsMeasureThePlanSymbolOnlyInPlanView) {
  auto* g = Graphic(true);
  TAffineVector a, b;
  g->ContainerBounds(a, b);
  EXPECT_FLOAT_EQ(b[0] - a[0], 2);
  m->Sceneqvo->Render2D = true;
  g->ContainerBounds(a, b);
  EXPECT_FLOAT_EQ(b[0] - a[0], 3);
  EXPECT_FLOAT_EQ(g->GetDimensions()[0], 2) << "the body is measured as in 3D";
}

TEST_F(Placed, GraphicElementRoundTripAndPlanColourFromItsSymbol) {
  auto* g = Graphic(true);
  g->Name = "Tisch";
  g->SetPatternIndex(3);
  g->LineColor2D = RGBColor(0, 0, 255);
  g->LineWidth2D = 2;
  g->Transparent = true;
  g->ObjectTextOffset = {0.5f, 0, -1};
  g->ObjectText = "not stored";
  First(g->Proxys2D()).SetColor({1, 0, 0, 1});
  g->SetPosition(1, 2, 3);
  Graphic(false)->Proxys3D()->DeleteChildren();  // empty: no element
  pugi::xml_document d;
  auto root = d.append_child("XML");
  m->SaveToXML(root, false);
  EXPECT_EQ(std::distance(root.child("sceneqvo").child("children").children().begin(),
                          root.child("sceneqvo").child("children").children().end()),
            1);
  TGLSceneManager other(false, nullptr, nullptr);
  other.LoadFromXML(root);
  ASSERT_EQ(other.Sceneqvo->Count(), 1);
  auto* r = dynamic_cast<TMyGLGraphic*>(other.Sceneqvo->Children(0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Tisch");
  EXPECT_EQ(r->Proxys2D()->Count(), 1);
  EXPECT_EQ(r->Proxys3D()->Count(), 1);
  EXPECT_EQ(r->Color2D(), RGBColor(255, 0, 0)) << "the first plan proxy's colour";
  EXPECT_EQ(r->PatternIndex(), 3);
  EXPECT_EQ(r->LineColor2D, RGBColor(0, 0, 255));
  EXPECT_EQ(r->LineWidth2D, 2);
  EXPECT_TRUE(r->Transparent);
  EXPECT_EQ(r->ObjectTextOffset, (TAffineVector{0.5f, 0, -1}));
  EXPECT_EQ(r->ObjectText, "");
  EXPECT_EQ(r->Position(), (TAffineVector{1, 2, 3}));
}

TEST_F(Placed, GraphicWithoutPlanColourKeepsTheDefaultAndMissingKeysFailTheLoad) {
  const auto doc = [](const std::string& keys) {
    return R"(<XML><sceneqvo><children><object type="TGLGraphic" name="g"><id>7</id><layer>1</layer>)" + keys +
           R"(<proxys2d/><proxys3d/></object></children></sceneqvo></XML>)";
  };
  pugi::xml_document d;
  d.load_string(doc("<transparent>False</transparent><multitexture>False</multitexture>").c_str());
  m->LoadFromXML(d.child("XML"));
  auto* g = dynamic_cast<TMyGLGraphic*>(m->Sceneqvo->Children(0));
  ASSERT_NE(g, nullptr) << "older files name it TGLGraphic";
  EXPECT_EQ(g->Color2D(), PlannerDefaults.Color2D);
  pugi::xml_document bad;
  bad.load_string(doc("<transparent>False</transparent>").c_str());
  EXPECT_THROW(m->LoadFromXML(bad.child("XML")), Tqvo_exception);
  EXPECT_EQ(m->Sceneqvo->Children(0), g) << "the scene stays as it was";
}

TEST_F(Placed, CopyKeepsStyleAndPointsAtItsOwnHolders) {
  auto* g = Graphic(true);
  g->ObjectText = "Tisch 1";
  g->SetColor2D(RGBColor(1, 2, 3));
  auto copy = g->Clone();
  auto* c = dynamic_cast<TMyGLGraphic*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->ID(), g->ID());
  EXPECT_EQ(c->ObjectText, "Tisch 1");
  EXPECT_EQ(c->Color2D(), RGBColor(1, 2, 3));
  EXPECT_EQ(c->Proxys2D()->Parent(), c);
  EXPECT_EQ(c->Proxys2D()->Count(), 1);
  EXPECT_EQ(c->Proxys3D()->Index(), 0);
}

// ---- text labels

struct Labels : Placed {
  TGLText* Label() { return static_cast<TGLText*>(m->Sceneqvo->AddChild(std::make_unique<TGLText>(m.get()))); }
  static std::vector<TGLSpaceText*> Lines(TGLText& t) {
    std::vector<TGLSpaceText*> l;
    for (int i = 0; i < t.Count(); ++i)
      if (auto* s = dynamic_cast<TGLSpaceText*>(t.Children(i))) l.push_back(s);
    return l;
  }
};

TEST_F(Labels, LinesStackDownAndEmptyOrBlankTextsKeepTheOldLines) {
  LengthUnitFactor = 1000;
  auto* t = Label();
  t->SetText("A");
  ASSERT_EQ(Lines(*t).size(), 1u);
  EXPECT_EQ(Lines(*t)[0]->Text, "A");
  EXPECT_FLOAT_EQ(Lines(*t)[0]->Scale()[0], 0.2f);
  t->SetText("Erste\r\n\r\nDritte");
  auto l = Lines(*t);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_FLOAT_EQ(l[0]->Position()[1], 0);
  EXPECT_FLOAT_EQ(l[1]->Position()[1], -0.4f) << "the empty line keeps its place";
  EXPECT_EQ(t->GetText(), "Erste\r\nDritte\r\n");
  for (const char* blank : {"", "   ", "\r\n \n\r"}) {
    t->SetText(blank);
    EXPECT_EQ(t->GetText(), "Erste\r\nDritte\r\n") << '"' << blank << '"';
  }
  // the last line's look carries over
  t->SetColor(RGBColor(0, 0, 128));
  t->SetFontName("Times New Roman");
  t->SetText("Neu");
  EXPECT_EQ(t->GetColor(), RGBColor(0, 0, 128));
  EXPECT_EQ(t->GetFontName(), "Times New Roman");
}

TEST_F(Labels, HundredThousandLinesAreRefusedWithTheOldTextKept) {
  auto* t = Label();
  t->SetText("Alt");
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "Zeile\n";
  try {
    t->SetText(many);
    FAIL() << "no exception";
  } catch (const Tqvo_exception& e) {
    EXPECT_NE(std::string(e.what()).find("zu viele Zeilen"), std::string::npos);
  }
  EXPECT_EQ(t->GetText(), "Alt\r\n");

  // the same in a document: the scene stays as it was
  std::string doc = R"(<XML><sceneqvo><children><object type="TGLText" name="t"><id>3</id><layer>1</layer><children>)";
  for (int i = 0; i <= MaxTextLines; ++i) doc += R"(<object type="TGLSpaceText" name=""><text>x</text></object>)";
  doc += "</children></object></children></sceneqvo></XML>";
  pugi::xml_document d;
  d.load_string(doc.c_str());
  EXPECT_THROW(m->LoadFromXML(d.child("XML")), Tqvo_exception);
  ASSERT_EQ(m->Sceneqvo->Count(), 1);
  EXPECT_EQ(m->Sceneqvo->Children(0), t);
}

TEST_F(Labels, ShownInPlanAlwaysAndIn3DWhileShowIn3D) {
  auto* t = Label();
  t->SetText("A");
  const struct {
    bool plan, in3D, visible;
  } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    m->Sceneqvo->Render2D = c.plan;
    t->ShowIn3D = c.in3D;
    t->UpdateVisibility();
    EXPECT_EQ(Lines(*t)[0]->Visible, c.visible) << c.plan << c.in3D;
  }
}

TEST_F(Labels, ElementRoundTripAndShowIn3DOptional) {
  auto* t = Label();
  t->SetText("Raum 1\nNord");
  t->ShowIn3D = false;
  t->SetPosition(4, 5, 0);
  pugi::xml_document d;
  auto root = d.append_child("XML");
  m->SaveToXML(root, false);
  TGLSceneManager other(false, nullptr, nullptr);
  other.LoadFromXML(root);
  auto* r = dynamic_cast<TGLText*>(other.Sceneqvo->Children(0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetText(), "Raum 1\r\nNord\r\n");
  EXPECT_FALSE(r->ShowIn3D);
  EXPECT_EQ(r->Position(), (TAffineVector{4, 5, 0}));
  EXPECT_EQ(Lines(*r)[1]->Extrusion, 0.01f);

  pugi::xml_document older;
  older.load_string(R"(<XML><sceneqvo><children><object type="TGLText" name="t"><id>1</id><layer>1</layer><children/>
    </object></children></sceneqvo></XML>)");
  other.LoadFromXML(older.child("XML"));
  EXPECT_TRUE(static_cast<TGLText*>(other.Sceneqvo->Children(0))->ShowIn3D);
  pugi::xml_document noChildren;
  noChildren.load_string(R"(<XML><sceneqvo><children><object type="TGLText" name="t"><id>1</id><layer>1</layer>
    </object></children></sceneqvo></XML>)");
  EXPECT_THROW(other.LoadFromXML(noChildren.child("XML")), Tqvo_exception);
}

}  // namespace
}  // namespace kelmoria
