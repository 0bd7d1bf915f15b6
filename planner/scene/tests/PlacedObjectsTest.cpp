// Placed graphics and text labels: what shows in plan and 3D views, their
// elements in scene documents, and bad input left without a trace.
#include <gtest/gtest.h>

#include <QLocale>

#include "GLBlockBuilders.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "GLXMLObjects.h"
#include "MyGLGraphic.h"
#include "PlanDrawing.h"
#include "POVRayText.h"
#include "UnitConfig.h"

#include <QImage>
#include <regex>
#include <QPainter>

namespace kelmoria {
namespace {

using namespace gl;

// The cases place graphics or labels in a scene without a window, change the view or the document,
// and look at what the objects then show or hold. All graphics share two blocks of the manager's
// pool, a body of 2 x 1 x 0.7 and a plan symbol of 3 x 1. Their different widths tell which of the
// two was measured. The manager is declared after the history and is therefore destroyed before
// it, which matters because undo steps can hold objects of the scene.
struct Placed : ::testing::Test {
  TUndo history;  // the window's, outliving its scene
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
  // Places a graphic under the given parent, or under the root if there is none. It has one body
  // proxy and, on request, one plan proxy.
  TMyGLGraphic* Graphic(bool withSymbol, TGLBaseSceneObject* parent = nullptr) {
    auto* g = static_cast<TMyGLGraphic*>((parent ? parent : m->Sceneqvo)->AddChild(std::make_unique<TMyGLGraphic>(m.get())));
    g->AddProxy3D()->SetMasterObject(body);
    if (withSymbol) g->AddProxy2D()->SetMasterObject(symbol);
    return g;
  }
  // The cast is unchecked, so the holder must have a first child and that child must be a proxy.
  static TGLMaterialProxyObject& First(TGLObjectContainer* holder) { return *static_cast<TGLMaterialProxyObject*>(holder->Children(0)); }
};

TEST_F(Placed, UpdateVisibilityChoosesHolderAndStyleByView) {
  // The first five flags set up the situation and the last three are what it must give. Without a
  // symbol the plan falls back to the body drawn in plan style. A hidden layer hides both holders,
  // except inside a group, where the member's own layer is not asked.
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
    // The graphic lies on layer 5. The list {1} leaves it out and hides it, while {0} shows every
    // layer.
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
      // Entering the plan has remembered the 3D render mode, so the flag is used up until the plan
      // is left again.
      EXPECT_FALSE(g->SetOldRenderMode);
    }
    if (c.symbol && c.plan && !c.layerHidden) {
      EXPECT_EQ(First(g->Proxys2D()).LineWidth, 3) << c.name;
    }
    // Each case starts with an empty scene. The shared blocks survive the loss of their last proxy
    // only because they are cached.
    m->Sceneqvo->Remove(g);
  }
}

TEST_F(Placed, LeavingThePlanRestoresTheRememberedRenderMode) {
  auto* g = Graphic(false);
  g->SetRender3DLines(true);
  g->SetRender3DWhite(true);
  m->Sceneqvo->Render2D = true;
  // The first update in the plan stores the modes set above and then draws without them. The
  // second update, after the view is switched back, has to bring them back from that store.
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
  // In the 3D view the width is the body's 2 although a symbol is there. In the plan it is the
  // symbol's 3.
  g->ContainerBounds(a, b);
  EXPECT_FLOAT_EQ(b[0] - a[0], 2);
  m->Sceneqvo->Render2D = true;
  g->ContainerBounds(a, b);
  EXPECT_FLOAT_EQ(b[0] - a[0], 3);
  EXPECT_FLOAT_EQ(g->GetDimensions()[0], 2) << "the body is measured as in 3D";
}

// A plan of many graphics with every stored value varied: read back, it is
// written again to the same text, and the objects are equal.
TEST_F(Placed, LargePlanReadsBackEqualAndWritesTheSameText) {
  // The remainders use different periods so that the settings meet in many combinations, and
  // neighbouring graphics differ. An object read into the wrong place would then show up in the
  // comparison by index.
  for (int i = 0; i < 600; ++i) {
    auto* g = Graphic(i % 3 != 0);
    g->Name = "Grafik" + std::to_string(i % 250);  // repeats are renamed on reading
    g->Layer = i % 7;
    // The three axes cover very different sizes, from steps of 0.00001 in z to about 49383 in y,
    // so that both short and long number texts are written.
    g->SetPosition(static_cast<float>(i) * 0.013f - 3.7f, static_cast<float>(i % 41) * 1234.567f, 1e-5f * static_cast<float>(i));
    g->SetTurnAngle(static_cast<float>(i % 360) * 1.5f);
    if (i % 5 == 0) g->SetPitchAngle(33.3f);
    // Every ninth graphic is mirrored by a negative z scale. The sign must survive the document
    // along with the direction vectors.
    g->SetScale({1 + static_cast<float>(i % 4) * 0.25f, 1, i % 9 == 0 ? -1.0f : 1.0f});
    g->SetPatternIndex(i % 6);
    g->LineColor2D = RGBColor(i % 256, (i * 7) % 256, 40);
    g->LineWidth2D = 1 + i % 3;
    g->Transparent = i % 2 == 0;
    g->Multitexture = i % 4 == 1;
    g->ObjectTextOffset = {static_cast<float>(i) / 7.0f, 0, -0.1f};
    // A plan symbol's colour is the graphic's plan colour once read.
    if (i % 3 != 0) First(g->Proxys2D()).SetColor(ColorToVector(g->Color2D()));
    auto& p = First(g->Proxys3D());
    p.SetColor({static_cast<float>(i % 10) / 9.0f, 0.5f, 0.25f, 1});
    p.TexturRotation = static_cast<float>(i % 90);
    p.TextureRepeat = i % 3 == 1;
    p.SetPosition(0.1f * static_cast<float>(i % 5), 0, 0.75f);
  }
  pugi::xml_document d;
  m->SaveToXML(d.append_child("XML"), false);
  const std::string text = XMLDocumentText(d);
  // Written straight out, as a scene file is, the text is the same.
  std::string written;
  // The same scene is written a second time without a document tree in between. Both ways have to
  // agree to the letter, since a file may come from either one.
  TXMLTextWriter writer(written);
  m->SaveToXML(writer.Root("XML"), false);
  writer.Finish();
  EXPECT_TRUE(written == text) << "first difference at "
                               << (std::mismatch(written.begin(), written.end(), text.begin(), text.end()).first - written.begin());

  pugi::xml_document read;
  ASSERT_TRUE(read.load_buffer(text.data(), text.size()));
  TGLSceneManager other(false, nullptr, nullptr);
  other.LoadFromXML(read.child("XML"));
  ASSERT_EQ(other.Sceneqvo->Count(), m->Sceneqvo->Count());
  // Numbers are stored with 7 significant digits.
  const auto same = [](const auto& x, const auto& y) {
    // The tolerance grows with the number, as seven digits do: 49382.68 may differ by about 0.05,
    // while values below 1 may differ by 0.000001 at most.
    for (std::size_t k = 0; k < x.size(); ++k)
      if (std::fabs(x[k] - y[k]) > 1e-6f * std::max(1.0f, std::fabs(x[k]))) return false;
    return true;
  };
  for (int i = 0; i < m->Sceneqvo->Count(); ++i) {
    const auto* a = static_cast<const TMyGLGraphic*>(m->Sceneqvo->Children(i));
    const auto* b = dynamic_cast<const TMyGLGraphic*>(other.Sceneqvo->Children(i));
    ASSERT_NE(b, nullptr);
    SCOPED_TRACE(a->Name);
    EXPECT_TRUE(same(b->Position(), a->Position()));
    EXPECT_TRUE(same(b->Scale(), a->Scale()));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(b->Direction()[k], a->Direction()[k], 1e-6f);
    EXPECT_EQ(b->Layer, a->Layer);
    EXPECT_EQ(b->PatternIndex(), a->PatternIndex());
    EXPECT_EQ(b->LineColor2D, a->LineColor2D);
    EXPECT_EQ(b->LineWidth2D, a->LineWidth2D);
    EXPECT_EQ(b->Transparent, a->Transparent);
    EXPECT_EQ(b->Multitexture, a->Multitexture);
    EXPECT_TRUE(same(b->ObjectTextOffset, a->ObjectTextOffset));
    EXPECT_EQ(b->Proxys2D()->Count(), a->Proxys2D()->Count());
    ASSERT_EQ(b->Proxys3D()->Count(), 1);
    const auto& pa = First(a->Proxys3D());
    const auto& pb = First(b->Proxys3D());
    EXPECT_TRUE(same(pb.Material.FrontProperties.Diffuse, pa.Material.FrontProperties.Diffuse));
    EXPECT_EQ(pb.TexturRotation, pa.TexturRotation);
    EXPECT_EQ(pb.TextureRepeat, pa.TextureRepeat);
    EXPECT_TRUE(same(pb.Position(), pa.Position()));
    // The proxy must point to the block of the pool it was read with, not to the block of the
    // scene that was saved.
    EXPECT_EQ(pb.Block(), other.BlockPool->FindBlock("Korpus", "1"));
  }
  pugi::xml_document again;
  other.SaveToXML(again.append_child("XML"), false);
  // Only the scene's section is compared. It is copied into a document of its own, and the
  // contents of up and direction are blanked, so that both texts can be required to be equal to
  // the letter.
  const auto section = [](const pugi::xml_document& doc) {
    pugi::xml_document part;
    part.append_copy(doc.child("XML").child("sceneqvo"));
    // Up and direction are made orthonormal again on reading, which may
    // move a last digit: compared as numbers above.
    return std::regex_replace(XMLDocumentText(part), std::regex("<(up|direction)>[^<]*</"), "<$1></");
  };
  const std::string a = section(again), b = section(d);
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // The message shows 160 characters starting 80 before the first difference, as the full texts of
  // 600 graphics would be unreadable.
  EXPECT_TRUE(a == b) << "first difference at " << (diff.first - a.begin()) << ": "
                  << a.substr(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, diff.first - a.begin() - 80)), 160);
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
  // The symbol is red and the lines are blue, so the plan colour read back shows which of the two
  // it was taken from.
  First(g->Proxys2D()).SetColor({1, 0, 0, 1});
  g->SetPosition(1, 2, 3);
  Graphic(false)->Proxys3D()->DeleteChildren();  // empty: no element
  pugi::xml_document d;
  auto root = d.append_child("XML");
  m->SaveToXML(root, false);
  // Two graphics are in the scene, but the one without any proxy writes no element.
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
  // The label text is not part of the document, unlike its offset.
  EXPECT_EQ(r->ObjectText, "");
  EXPECT_EQ(r->Position(), (TAffineVector{1, 2, 3}));
}

TEST_F(Placed, GraphicWithoutPlanColourKeepsTheDefaultAndMissingKeysFailTheLoad) {
  // Builds the smallest graphic element with the given keys between the layer and the holders, so
  // that a case can leave out a single key.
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
  // The multitexture key is missing here, and that fails the whole load and not just the one
  // graphic.
  EXPECT_THROW(m->LoadFromXML(bad.child("XML")), Tqvo_exception);
  // Comparing the pointer shows that the scene was never emptied: equal content read again would
  // be a different object.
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
  // A clone carries the label text although a saved document does not, so copying cannot simply go
  // through the XML.
  EXPECT_EQ(c->ObjectText, "Tisch 1");
  EXPECT_EQ(c->Color2D(), RGBColor(1, 2, 3));
  // A copied holder that still pointed at the original as its parent would be placed and hidden
  // with the wrong graphic.
  EXPECT_EQ(c->Proxys2D()->Parent(), c);
  EXPECT_EQ(c->Proxys2D()->Count(), 1);
  EXPECT_EQ(c->Proxys3D()->Index(), 0);
}

// ---- text labels

struct Labels : Placed {
  TGLText* Label() { return static_cast<TGLText*>(m->Sceneqvo->AddChild(std::make_unique<TGLText>(m.get()))); }
  // Collects the text lines in the order of the children and passes over children of other
  // classes.
  static std::vector<TGLSpaceText*> Lines(TGLText& t) {
    std::vector<TGLSpaceText*> l;
    for (int i = 0; i < t.Count(); ++i)
      if (auto* s = dynamic_cast<TGLSpaceText*>(t.Children(i))) l.push_back(s);
    return l;
  }
};

TEST_F(Labels, LinesStackDownAndEmptyOrBlankTextsKeepTheOldLines) {
  // The factor is global and may have been changed by other cases. The line height of 0.2 expected
  // below depends on it.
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
  // Each line takes 0.2, and the place is counted in the source text: the third line stands at -2
  // x 0.2 even though no object is made for the empty second one.
  EXPECT_FLOAT_EQ(l[1]->Position()[1], -0.4f) << "the empty line keeps its place";
  // The text is put together from the line objects, each closed with a line end, so the empty line
  // does not come back.
  EXPECT_EQ(t->GetText(), "Erste\r\nDritte\r\n");
  for (const char* blank : {"", "   ", "\r\n \n\r"}) {
    // A text without a visible character is ignored. Otherwise the label would lose its last line,
    // and with it the colour and font that the next text takes over.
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
  // The loop runs up to and including MaxTextLines, which makes exactly one line more than is
  // allowed.
  for (int i = 0; i <= MaxTextLines; ++i) doc += R"(<object type="TGLSpaceText" name=""><text>x</text></object>)";
  doc += "</children></object></children></sceneqvo></XML>";
  pugi::xml_document d;
  d.load_string(doc.c_str());
  EXPECT_THROW(m->LoadFromXML(d.child("XML")), Tqvo_exception);
  ASSERT_EQ(m->Sceneqvo->Count(), 1);
  // The label placed before is still the same object, so the document was refused before the scene
  // was touched.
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
    // A change of the view or of ShowIn3D takes effect on the lines only through this call.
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
  // A label without the key is shown in 3D, so that older documents look as they did. The children
  // element must be there even if it is empty, and the next document fails because it is missing.
  other.LoadFromXML(older.child("XML"));
  EXPECT_TRUE(static_cast<TGLText*>(other.Sceneqvo->Children(0))->ShowIn3D);
  pugi::xml_document noChildren;
  noChildren.load_string(R"(<XML><sceneqvo><children><object type="TGLText" name="t"><id>1</id><layer>1</layer>
    </object></children></sceneqvo></XML>)");
  EXPECT_THROW(other.LoadFromXML(noChildren.child("XML")), Tqvo_exception);
}

// ---- groups

struct Groups : Placed {
  std::vector<TGLBaseSceneObject*> selection;
  // The slots stand in for the window. They keep the selection in a plain vector, so a case can
  // set it before a call and compare it after. The base set-up must run first because it makes the
  // shared blocks.
  void SetUp() override {
    Placed::SetUp();
    m->Slots.SelectedObjects = [this] { return selection; };
    m->Slots.ClearSelection = [this] { selection.clear(); };
    m->Slots.SelectObject = [this](TGLBaseSceneObject* o) { selection.push_back(o); };
    m->Slots.UnselectObject = [this](TGLBaseSceneObject* o) { std::erase(selection, o); };
  }
  static void ExpectMatrix(const TMatrix& a, const TMatrix& b, const char* what) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
  }
};

// Each case groups two graphics, then turns or scales the group, and dissolves it. Grouping must
// not move a member on the screen. Dissolving must carry the group's own transform over into its
// members.
TEST_F(Groups, GroupAndUngroupKeepEveryMembersAbsoluteTransform) {
  const struct {
    const char* name;
    TAffineVector turnA, scaleA, turnB, scaleB;
    TAffineVector groupTurn, groupScale;  // applied to the group before it is dissolved
    bool exact;                           // else: scale per axis
  } cases[] = {
      {"plain", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, true},
      {"turned and scaled members", {0, 0, 90}, {2, 1, 0.5f}, {90, 0, 0}, {1, 3, 1}, {0, 0, 0}, {1, 1, 1}, true},
      {"mirrored member", {0, 0, 180}, {-1, 1, 1}, {0, 0, 0}, {1, 1, 2}, {0, 0, 0}, {1, 1, 1}, true},
      {"group turned a quarter", {0, 0, 90}, {2, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, {1, 1, 1}, true},
      {"group scaled", {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, {1, 2, 1}, {0, 0, 0}, {3, 2, 1}, true},
      {"turned member in a scaled group", {0, 0, 90}, {2, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {3, 1, 1}, false},
  };
  for (const auto& c : cases) {
    auto* a = Graphic(false);
    auto* b = Graphic(true);
    a->SetPosition(1, 2, 0);
    a->ResetAndPitchTurnRoll(c.turnA[0], c.turnA[1], c.turnA[2]);
    a->SetScale(c.scaleA);
    b->SetPosition(-3, 0.5f, 1);
    b->ResetAndPitchTurnRoll(c.turnB[0], c.turnB[1], c.turnB[2]);
    b->SetScale(c.scaleB);
    // The matrices are taken before the members get a new parent, and they are the measure for the
    // grouping.
    const TMatrix absA = a->AbsoluteMatrix(), absB = b->AbsoluteMatrix();
    selection = {a, b};
    TGLObjectContainer* g = m->Sceneqvo->GroupSelected();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsGroup);
    EXPECT_TRUE(a->IsGrouped && b->IsGrouped);
    EXPECT_EQ(a->Parent(), g);
    ExpectMatrix(a->AbsoluteMatrix(), absA, c.name);
    ExpectMatrix(b->AbsoluteMatrix(), absB, c.name);
    g->ResetAndPitchTurnRoll(c.groupTurn[0], c.groupTurn[1], c.groupTurn[2]);
    g->SetScale(c.groupScale);
    const TMatrix beforeA = a->AbsoluteMatrix(), beforeB = b->AbsoluteMatrix();
    const TAffineVector sA = a->Scale();
    // The id is kept here because dissolving destroys the group, and g may not be read after that.
    const int groupId = g->ID();
    selection = {g};
    EXPECT_TRUE(m->Sceneqvo->UnGroup(nullptr));
    EXPECT_EQ(a->Parent(), m->Sceneqvo);
    EXPECT_FALSE(a->IsGrouped);
    EXPECT_EQ(m->FindObjectByID(groupId), nullptr) << "the group and its id are gone";
    // A member turned by 90 degrees in a group scaled along one axis alone would be sheared.
    // Position, turn and scale cannot express that, so for this case just the scale per axis and
    // the position are checked.
    if (c.exact) {
      ExpectMatrix(a->AbsoluteMatrix(), beforeA, c.name);
      ExpectMatrix(b->AbsoluteMatrix(), beforeB, c.name);
    }
    // The scales multiply axis by axis: a member scaled by 2 in x inside a group scaled by 3 ends
    // with 6.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a->Scale()[i], sA[i] * c.groupScale[i], 1e-5f) << c.name;
    EXPECT_NEAR(a->AbsolutePosition()[0], VectorTransform(TAffineVector{0, 0, 0}, beforeA)[0], 1e-4f) << c.name;
    m->Sceneqvo->ClearObjects();
  }
}

TEST_F(Groups, SingleOrNoGroupLeaveEverythingAsItIs) {
  auto* a = Graphic(false);
  selection = {a};
  // A single object needs no group and is handed back itself.
  EXPECT_EQ(m->Sceneqvo->GroupSelected(), a);
  EXPECT_EQ(m->Sceneqvo->Count(), 1) << "no group made";
  EXPECT_FALSE(m->Sceneqvo->UnGroup(nullptr)) << "a selected graphic is no group";
  EXPECT_EQ(m->Sceneqvo->GroupObjects({}), nullptr);
  EXPECT_EQ(m->Sceneqvo->AddText({}), nullptr);
  EXPECT_EQ(m->Sceneqvo->AddText({"", ""}), nullptr);
  EXPECT_THROW(m->Sceneqvo->AddText(std::vector<std::string>(100000, "Zeile")), Tqvo_exception);
  EXPECT_EQ(m->Sceneqvo->Count(), 1) << "no label left behind";
  // the interactor's temporary group becomes a real one with an id
  auto* temp = static_cast<TGLObjectContainer*>(m->Sceneqvo->AddChild(std::make_unique<TGLObjectContainer>(m.get())));
  // With the id 0 and a member not yet marked as grouped, this is the state a group has while it
  // only serves a common drag.
  temp->SetID(0);
  temp->IsGroup = true;
  a->MoveTo(temp);
  m->Slots.GroupedObjects = [&] { return temp; };
  // Once the group is real the interactor has to let go of it, or it would dissolve the group with
  // its next selection.
  m->Slots.ForgetGroupedObjects = [&] { m->Slots.GroupedObjects = nullptr; };
  // The temporary group itself is kept and returned, so its members do not move a second time. It
  // only gets an id, and its members their mark.
  EXPECT_EQ(m->Sceneqvo->GroupSelected(), temp);
  EXPECT_NE(temp->ID(), 0);
  EXPECT_TRUE(a->IsGrouped);
  EXPECT_EQ(selection, std::vector<TGLBaseSceneObject*>{temp});
}

TEST_F(Groups, RenderModesReachGraphicsTwoGroupsDeep) {
  auto* outer = m->Sceneqvo->AddGroup(nullptr);
  auto* inner = m->Sceneqvo->AddGroup(outer);
  // The graphic lies two groups below the root. A setting that was passed on to the root's direct
  // children alone would not reach it.
  auto* deep = Graphic(false, inner);
  m->Sceneqvo->SetRenderMode2D(2, RGBColor(128, 128, 128));
  EXPECT_EQ(First(deep->Proxys3D()).LineWidth, 2);
  EXPECT_EQ(First(deep->Proxys3D()).LineColor, RGBColor(128, 128, 128));
  m->Sceneqvo->SetAllRender3DWhite(true);
  EXPECT_TRUE(deep->Render3DWhite());
  m->Sceneqvo->SetLines3DWidth(3);
  EXPECT_EQ(m->Sceneqvo->Lines3DWidth, 3);
  EXPECT_EQ(First(deep->Proxys3D()).LineWidth, 3);
}

TEST_F(Groups, BlockLoadRenumbersMembersAndGroupsSeveralObjects) {
  auto* g1 = Graphic(false);
  auto* label = static_cast<TGLText*>(m->Sceneqvo->AddChild(std::make_unique<TGLText>(m.get())));
  label->SetText("Theke");
  selection = {Graphic(false), Graphic(true)};
  TGLObjectContainer* group = m->Sceneqvo->GroupSelected();
  // The ids of the three top objects choose what is saved. The group brings its members along
  // without their being named.
  const std::vector<int> ids{g1->ID(), label->ID(), group->ID()};
  const int member1 = static_cast<TGLObjectContainer*>(group->Children(0))->ID();
  const int member2 = static_cast<TGLObjectContainer*>(group->Children(1))->ID();
  pugi::xml_document d;
  auto root = d.append_child("XML");
  m->SaveBlockXML(root, false, false, &ids);

  TUndo& undo = history;
  m->Undo = &undo;
  undo.BeginTransaction("Einfügen");
  std::vector<int> oldIDs, newIDs;
  const int before = m->Sceneqvo->Count();
  TGLObjectContainer* pasted = m->LoadBlockXML(root, oldIDs, newIDs, true, false);
  undo.EndTransaction();
  ASSERT_NE(pasted, nullptr);
  // Several objects are put under one new group, so the scene grows by 1 and not by 3, and one
  // undo step takes the whole paste back.
  EXPECT_EQ(m->Sceneqvo->Count(), before + 1);
  EXPECT_TRUE(pasted->IsGroup);
  EXPECT_EQ(pasted->Count(), 3);
  // The new group has no old id and does not appear. The order of this list matters because the
  // entry at the same place in newIDs is the object's new id.
  const std::vector<int> expectedOld{ids[0], ids[1], ids[2], member1, member2};
  EXPECT_EQ(oldIDs, expectedOld) << "depth first through the group";
  ASSERT_EQ(newIDs.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NE(newIDs[k], oldIDs[k]);
    auto* o = dynamic_cast<TGLObjectContainer*>(m->FindObjectByID(newIDs[k]));
    ASSERT_NE(o, nullptr);
    // Each object remembers the id it had in the document, which links it back to what was copied.
    EXPECT_EQ(o->OldID(), oldIDs[k]) << "paired by position";
  }
  EXPECT_EQ(selection, std::vector<TGLBaseSceneObject*>{pasted});
  EXPECT_EQ(undo.Transactions.back()->Count(), 1);

  // A block viewer places the loaded content centred and standing on the floor, whatever its
  // position in the planning was.
  TGLSceneManager viewer(true, nullptr, nullptr);
  std::vector<int> o, n;
  TGLObjectContainer* shown = viewer.LoadBlockXML(root, o, n, false, false);
  TAffineVector a, b;
  ASSERT_TRUE(SubtreeBounds(*shown, shown->Parent(), a, b));
  EXPECT_NEAR(a[2], 0, 1e-5f) << "stands on the floor";
  EXPECT_FLOAT_EQ(shown->Position()[0], 0);
  EXPECT_FLOAT_EQ(shown->Position()[1], 0);
}

TEST_F(Groups, GroupsThatContainThemselvesOrNestTooDeepAreRefused) {
  Graphic(false)->Name = "bleibt";
  const std::string member =
      R"(<object type="TMyGLGraphic" name="m"><id>ID</id><layer>1</layer><transparent>False</transparent><multitexture>False</multitexture><proxys2d/><proxys3d/></object>)";
  // Wraps the inner elements in a group element with the given id. Nesting the calls gives any
  // depth.
  const auto group = [](int id, const std::string& inner) {
    return R"(<object type="TGLObjectContainer" name="g"><id>)" + std::to_string(id) +
           R"(</id><layer>1</layer><isgroup>True</isgroup><children>)" + inner + "</children></object>";
  };
  std::string deep = group(999, "");
  // Each turn wraps all that was built so far once more, so the innermost group ends with 100
  // others around it.
  for (int i = 0; i < 100; ++i) deep = group(1000 + i, deep);
  std::string self = member;
  // The upper-case ID in the template is replaced by the number 40, the same id as the group the
  // member is put into.
  self.replace(self.find("ID"), 2, "40");
  const struct {
    const char* name;
    std::string object;
    const char* message;
  } cases[] = {
      {"member with the group's id", group(40, self), "enthält sich selbst"},
      {"group inside itself", group(41, group(42, group(41, ""))), "enthält sich selbst"},
      {"100 levels", deep, "zu tief"},
  };
  for (const auto& c : cases) {
    // Opening a document and pasting a block take different ways through the manager, and both
    // must refuse the input and leave the scene alone.
    for (const bool block : {false, true}) {
      pugi::xml_document d;
      d.load_string(("<XML><sceneqvo><children>" + c.object + "</children></sceneqvo></XML>").c_str());
      std::vector<int> o, n;
      try {
        if (block) m->LoadBlockXML(d.child("XML"), o, n, false, false);
        else m->LoadFromXML(d.child("XML"));
        ADD_FAILURE() << c.name << ": no exception";
      } catch (const Tqvo_exception&) {
      }
      ASSERT_EQ(m->Sceneqvo->Count(), 1) << c.name;
      EXPECT_EQ(m->Sceneqvo->Children(0)->Name, "bleibt") << c.name;
    }
    // the reason itself, from the section reader below the document's message
    pugi::xml_document d;
    d.load_string(("<sceneqvo><children>" + c.object + "</children></sceneqvo>").c_str());
    TGLSceneManager scratch(false, nullptr, nullptr);
    try {
      scratch.Sceneqvo->LoadFromXML(d.child("sceneqvo"));
      ADD_FAILURE() << c.name;
    } catch (const Tqvo_exception& e) {
      // Here the section is read without the manager in between, so the message names the cause.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A placed class that reads in the block viewer (the paste's trial) but
// not in the planning itself.
class TFailsInPlanning : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  const char* ClassName() const override { return "TFailsInPlanning"; }
  // The element is read completely before the exception, so the object and its place in the scene
  // exist already and have to be taken back.
  void LoadFromXML(pugi::xml_node Node) override {
    TGLObjectContainer::LoadFromXML(Node);
    if (!SceneManager()->BlockViewer) throw EConvertError("kaputt");
  }
};

TEST_F(Groups, FailedPasteDropsOnlyWhatItAddedAndItsUndoStep) {
  // The class must be known to the reader, or the element would not be built at all and the
  // failure would not come from the reading.
  RegisterPlacedObjectClass("TFailsInPlanning", [](TGLSceneManager& mm) { return std::make_unique<TFailsInPlanning>(&mm); });
  Graphic(false)->Name = "bleibt";
  TUndo& undo = history;
  m->Undo = &undo;
  undo.BeginTransaction("Vorher");
  // One finished step from before the paste lets the case tell the rollback of the paste's own
  // step from a wiped history.
  undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(m->Sceneqvo->Children(0)));
  undo.EndTransaction();
  const int blocks = m->BlockPool->Count();
  pugi::xml_document d;
  // The document adds a block to the pool and a sound graphic to the scene before the failing
  // object comes, so that there is something to undo in both.
  d.load_string(R"(<XML><blockpool><object type="TGLBlock" name="b"><nameqvo>Neu</nameqvo><version>1</version><children/></object></blockpool>
    <sceneqvo><children>
    <object type="TMyGLGraphic" name="ok"><id>5</id><layer>1</layer><transparent>False</transparent><multitexture>False</multitexture><proxys2d/><proxys3d/></object>
    <object type="TFailsInPlanning" name="x"><id>6</id><layer>1</layer><isgroup>False</isgroup><children/></object>
    </children></sceneqvo></XML>)");
  undo.BeginTransaction("Einfügen");
  std::vector<int> o, n;
  EXPECT_THROW(m->LoadBlockXML(d.child("XML"), o, n, true, false), Tqvo_exception);
  // The transaction opened for the paste must be closed by the failure. Left open, it would
  // swallow the user's next changes.
  EXPECT_FALSE(undo.InTransaction());
  ASSERT_EQ(undo.Transactions.size(), 1u) << "the history before the paste stays";
  EXPECT_EQ(undo.Transactions[0]->Name, "Vorher");
  ASSERT_EQ(m->Sceneqvo->Count(), 1);
  EXPECT_EQ(m->Sceneqvo->Children(0)->Name, "bleibt");
  // The block Neu came in with the failed paste and must leave the pool with it.
  EXPECT_EQ(m->BlockPool->Count(), blocks);
  EXPECT_TRUE(o.empty() && n.empty());
}

// ---- editing

struct Editing : Groups {
  // Appends the ids of all placed objects with their group members to ids. GetObjectIDs fills a
  // second list too, which no case reads, so it goes to scratch.
  void CollectIDsForTest(std::vector<int>& ids) {
    for (int i = 0; i < m->Sceneqvo->Count(); ++i)
      TGLSceneManager::GetObjectIDs(*static_cast<TGLObjectContainer*>(m->Sceneqvo->Children(i)), ids, scratch);
  }
  std::vector<int> scratch;
};

TEST_F(Editing, AddPrimitiveByTypeWithItsBlockScaleAndHeight) {
  // The height of bodies comes from the canvas, as the two corners give only the outline in the
  // plan.
  m->Canvas->Hoehe = 0.8f;
  // The corners may come in any order: (2, 3) and (1, 1) give a cube 1 wide and 2 high. Round
  // bodies carry their unequal sides in the scale. For the sphere, 0.4 by 0.8 gives 1 and 2, and z
  // takes their mean 1.5. Its centre is then raised to 0.2 x 1.5 = 0.3, so that it stands on the
  // floor. The slices grow with the size, from 16 to 64.
  const struct {
    const char* type;
    const char* block;
    TAffineVector c1, c2;
    TAffineVector scale;
    float z;
    bool plan;
    int segments;  // slices of round bodies, 0 for others
  } cases[] = {
      {"TGLCubeEx", "Quader_", {2, 3, 0}, {1, 1, 0}, {1, 1, 1}, 0.4f, false, 0},
      {"TGLSphereEx", "Kugel_", {0, 0, 0}, {0.4f, 0.8f, 0}, {1, 2, 1.5f}, 0.2f * 1.5f, false, 16},
      {"TGLCylinderEx", "Zylinder_", {0, 0, 0}, {0.6f, 0.3f, 0}, {1, 0.5f, 1}, 0.4f, false, 24},
      {"TGLConeEx", "Kegel_", {0, 0, 0}, {5, 5, 0}, {1, 1, 1}, 0.4f, false, 64},
      {"Plane", "Rechteck_", {0, 0, 0}, {2, 1, 0}, {1, 1, 1}, 0, true, 0},
      {"Circle", "Kreis_", {1, 1, 0}, {0, 0, 0}, {1, 1, 1}, 0, true, 0},
  };
  TUndo& undo = history;
  m->Undo = &undo;
  for (const auto& c : cases) {
    TMyGLGraphic* g = m->AddPrimitive(c.type, c.c1, c.c2);
    ASSERT_NE(g, nullptr) << c.type;
    TGLObjectContainer* holder = c.plan ? g->Proxys2D() : g->Proxys3D();
    ASSERT_EQ(holder->Count(), 1) << c.type;
    EXPECT_EQ((c.plan ? g->Proxys3D() : g->Proxys2D())->Count(), 0) << c.type;
    auto& p = First(holder);
    ASSERT_NE(p.Block(), nullptr);
    EXPECT_EQ(p.Block()->Nameqvo.rfind(c.block, 0), 0u) << p.Block()->Nameqvo;
    // A GUID has 36 characters, and the two braces make 38. The name is unique, so two primitives
    // never share a block.
    EXPECT_EQ(p.Block()->Nameqvo.size(), std::string(c.block).size() + 38) << "a braced GUID";
    EXPECT_EQ(p.Block()->Version, "1");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(p.Scale()[i], c.scale[i], 1e-5f) << c.type;
    EXPECT_NEAR(g->Position()[0], (c.c1[0] + c.c2[0]) / 2, 1e-5f);
    EXPECT_NEAR(g->Position()[2], c.z, 1e-5f) << c.type;
    EXPECT_EQ(p.Material.FrontProperties.Shininess, 40);
    EXPECT_EQ(p.Material.FrontProperties.Specular, (TVector{1, 1, 1, 1}));
    if (c.plan) {
      EXPECT_EQ(g->Color2D(), VectorToColor(p.Material.FrontProperties.Diffuse));
    }
    auto* part = p.Block()->Children(0);
    if (auto* s = dynamic_cast<TGLSphereEx*>(part)) {
      EXPECT_EQ(s->Slices, c.segments);
    }
    if (auto* y = dynamic_cast<TGLCylinderEx*>(part)) {
      EXPECT_EQ(y->Slices, c.segments);
    }
    if (auto* k = dynamic_cast<TGLConeEx*>(part)) {
      EXPECT_EQ(k->Slices, c.segments);
      EXPECT_FLOAT_EQ(k->Height, 0.8f);
    }
    if (auto* q = dynamic_cast<TGLCubeEx*>(part)) {
      EXPECT_FLOAT_EQ(q->CubeWidth, 1);
      EXPECT_FLOAT_EQ(q->CubeHeight, 2);
      EXPECT_FLOAT_EQ(q->CubeDepth, 0.8f);
    }
    EXPECT_EQ(undo.Transactions.back()->Name, "Primitive einfügen");
  }
  // A type that is not known gives null without an exception and adds neither an object nor an
  // undo step, so the undo below removes the circle.
  EXPECT_EQ(m->AddPrimitive("TGLTorus", {0, 0, 0}, {1, 1, 0}), nullptr);
  const auto count = m->Sceneqvo->Count();
  undo.Undo();
  EXPECT_EQ(m->Sceneqvo->Count(), count - 1) << "undo takes the last one away";
}

TEST_F(Editing, PrimitivesWithoutSizeAreRefusedAndAddNothing) {
  const int blocks = m->BlockPool->Count(), objects = m->Sceneqvo->Count();
  // One case each for no width, no depth, no size at all, no height, a negative height and a
  // corner that is not a number. The last fails every comparison, so a check that only asks
  // whether a side is too small would let it pass.
  const struct {
    const char* type;
    TAffineVector c1, c2;
    float height;
  } cases[] = {
      {"TGLCubeEx", {1, 1, 0}, {1, 2, 0}, 1},   {"TGLSphereEx", {0, 0, 0}, {1, 0, 0}, 1},
      {"Circle", {0, 0, 0}, {0, 0, 0}, 1},      {"TGLCylinderEx", {0, 0, 0}, {1, 1, 0}, 0},
      {"TGLConeEx", {0, 0, 0}, {1, 1, 0}, -2},  {"Plane", {0, 0, 0}, {NAN, 1, 0}, 1},
  };
  for (const auto& c : cases) {
    m->Canvas->Hoehe = c.height;
    try {
      m->AddPrimitive(c.type, c.c1, c.c2);
      ADD_FAILURE() << c.type;
    } catch (const Tqvo_exception& e) {
      EXPECT_NE(std::string(e.what()).find("Größe"), std::string::npos);
    }
  }
  m->Canvas->Hoehe = -1;
  EXPECT_THROW(m->AddLineObject("Extrusion", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), Tqvo_exception);
  // The size has to be checked before the block is made, or each refused primitive would leave an
  // unused block in the pool.
  EXPECT_EQ(m->BlockPool->Count(), blocks);
  EXPECT_EQ(m->Sceneqvo->Count(), objects);
}

TEST_F(Editing, LineObjectsCentredOnTheirPoints) {
  m->Canvas->Hoehe = 2;
  TMyGLGraphic* e = m->AddLineObject("Extrusion", {{1, 1, 0}, {3, 1, 0}, {3, 2, 0}});
  ASSERT_NE(e, nullptr);
  // The graphic sits in the middle of the points' box, x from 1 to 3 and y from 1 to 2, and at
  // half of the height 2.
  EXPECT_EQ(e->Position(), (TAffineVector{2, 1.5f, 1}));
  EXPECT_EQ(e->Proxys3D()->Count(), 1);
  TMyGLGraphic* l = m->AddLineObject("Line", {{0, 0, 0}, {2, 0, 0}});
  ASSERT_NE(l, nullptr);
  auto* lines = dynamic_cast<TGLLinesEx*>(First(l->Proxys2D()).Block()->Children(0));
  ASSERT_NE(lines, nullptr);
  // The nodes are stored relative to that middle: the line from 0 to 2 is placed at 1, so its
  // first node is at -1.
  EXPECT_EQ(lines->Nodes[0].Point, (TAffineVector{-1, 0, 0}));
  EXPECT_EQ(m->AddLineObject("Polygone", {{0, 0, 0}, {1, 0, 0}}), nullptr) << "too few points";
  EXPECT_EQ(m->AddLineObject("Spline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), nullptr);
  EXPECT_NE(m->AddLineObject("Polygone", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), nullptr);
}

TEST_F(Editing, CopiesMoveBesideTheOriginalsWithFreshIds) {
  auto* a = Graphic(false);
  a->SetPosition(1, 1, 0);
  // The group is made of two further graphics, so the scene holds two objects before the copy and
  // four after it.
  selection = {Graphic(false), Graphic(true)};
  auto* group = m->Sceneqvo->GroupSelected();
  const TAffineVector groupAt = group->Position();
  selection = {a, group};
  std::vector<int> before;
  CollectIDsForTest(before);
  m->CopySelected();
  EXPECT_TRUE(selection.empty());
  ASSERT_EQ(m->Sceneqvo->Count(), 4);
  auto* copyA = static_cast<TGLObjectContainer*>(m->Sceneqvo->Children(2));
  auto* copyGroup = static_cast<TGLObjectContainer*>(m->Sceneqvo->Children(3));
  // Copies are shifted by 0.25 in x and y, so that they do not hide the originals. Members of a
  // copied group keep their place within it.
  EXPECT_EQ(copyA->Position(), (TAffineVector{1.25f, 1.25f, 0}));
  EXPECT_NEAR(copyGroup->Position()[0], groupAt[0] + 0.25f, 1e-6f);
  EXPECT_NEAR(copyGroup->Position()[1], groupAt[1] + 0.25f, 1e-6f);
  EXPECT_EQ(copyGroup->Count(), 2);
  std::vector<int> after;
  CollectIDsForTest(after);
  EXPECT_EQ(after.size(), before.size() * 2);
  // Sorting brings equal ids next to each other, which is what adjacent_find needs to see them.
  std::sort(after.begin(), after.end());
  EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << "no id twice";
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), 0);
}

TEST_F(Editing, DeleteByIdUndoablyAndTheCleanUpOfEmptyObjects) {
  auto* a = Graphic(false);
  const int id = a->ID();
  TUndo& undo = history;
  m->Undo = &undo;
  // Neither the id 0, which stands for no object, nor an unknown one may delete anything.
  EXPECT_FALSE(m->DeleteObjectByID(0));
  EXPECT_FALSE(m->DeleteObjectByID(9999));
  EXPECT_TRUE(m->DeleteObjectByID(id));
  EXPECT_EQ(m->Sceneqvo->Count(), 0);
  EXPECT_EQ(undo.Transactions.back()->Name, "Löschen");
  undo.Undo();
  ASSERT_EQ(m->Sceneqvo->Count(), 1);
  // A deleted object is kept by its undo step and moved back, not built again, so pointers and ids
  // held elsewhere are valid after the undo.
  EXPECT_EQ(m->Sceneqvo->Children(0), a) << "the same object back, with its id";
  EXPECT_EQ(m->FindObjectByID(id), a);

  // a graphic whose only proxy lost its block's parts, and an empty group
  TGLBlock* hollow = m->BlockPool->AddBlock("Leer", "1");
  auto* ff = hollow->AddNewChild<TGLFreeForm>();
  // The mesh has no vertices, so the block has a part but nothing to draw.
  ff->AddMeshObject();
  auto* g = m->Sceneqvo->AddGraphic(nullptr);
  g->AddProxy3D()->SetMasterObject(hollow);
  auto* kept = Graphic(false);
  m->Sceneqvo->AddGroup(nullptr);
  // The clean-up goes upwards: the hollow block goes first, then its proxy, then the graphic left
  // without proxies. The empty group goes too.
  m->RemoveEmptyObjects();
  EXPECT_EQ(m->BlockPool->FindBlock("Leer", "1"), nullptr);
  ASSERT_EQ(m->Sceneqvo->Count(), 2);
  EXPECT_EQ(m->Sceneqvo->Children(0), a);
  EXPECT_EQ(m->Sceneqvo->Children(1), kept);
  EXPECT_TRUE(m->SetObjectText(kept->ID(), "Tisch 2"));
  EXPECT_EQ(kept->ObjectText, "Tisch 2");
  EXPECT_FALSE(m->SetObjectText(9999, "x"));

  // the history holds a deleted object of the scene: it goes with the scene
  EXPECT_TRUE(m->DeleteObjectByID(kept->ID()));
  ASSERT_FALSE(undo.Transactions.empty());
  // The undo step owns an object that still refers to the manager. If it outlived the manager,
  // destroying the history later would reach into freed memory.
  m.reset();
  EXPECT_TRUE(undo.Transactions.empty());
}

// ---- views

struct Views : Groups {
  // A viewer of fixed size without a window. The camera fit needs just its width and height.
  struct Viewer : TGLSceneViewer {
    int Width() const override { return 400; }
    int Height() const override { return 300; }
  } viewer;
  TGLCamera camera;
  void SetUp() override {
    Groups::SetUp();
    m->SetViewer(&viewer);
    viewer.SetCamera(&camera);
  }
  // the scene lets go of its viewer's camera when it goes, so it goes first
  ~Views() override { m.reset(); }
};

TEST_F(Views, ExtentsOfAnEmptySceneAndOfPlacedObjects) {
  TAffineVector a, b;
  m->GetSceneExtents(a, b);
  EXPECT_EQ(a, (TAffineVector{0, 0, 0}));
  // Without objects the extents are a box of size 1, so that a camera can be fitted to an empty
  // scene as well.
  EXPECT_EQ(b, (TAffineVector{1, 1, -1}));
  auto* g = Graphic(false);  // 2 x 1 x 0.7 around its origin
  g->SetPosition(5, 3, 0);
  m->GetSceneExtents(a, b);
  // the root is turned up: its plan y runs along world -z, its z up
  EXPECT_NEAR(a[0], 4, 1e-5f);
  EXPECT_NEAR(b[0], 6, 1e-5f);
  EXPECT_NEAR(b[1] - a[1], 0.7f, 1e-5f);
  EXPECT_NEAR(b[2] - a[2], 1, 1e-5f);
  // The plan position y = 3 lies at z = -3 in the world. The body's 1 in plan y is its extent
  // along z here, and its 0.7 is the extent upwards.
  EXPECT_NEAR((a[2] + b[2]) / 2, -3, 1e-5f);
}

TEST_F(Views, CameraFitTakesTheFocalLengthOfTheViewAndKeepsItsDistance) {
  camera.SetPosition(0, 0, 20);
  m->FitCameraToBox({-1, -1, -1}, {1, 1, 1});
  // The focal length is 2.5 times the viewer's height, here 750.
  EXPECT_NEAR(camera.FocalLength, 2.5f * 300, 1e-2f);
  // The box's sphere inside the (narrower) vertical angle, the far plane behind it.
  const float expected = std::sqrt(3.0f) / std::sin(camera.FieldOfView() * cPIdiv180 / 2);
  EXPECT_NEAR(camera.Position()[2], expected, expected * 1e-4f);
  EXPECT_NEAR(camera.Position()[0], 0, 1e-6f) << "along the line it looked from";
  EXPECT_GT(camera.DepthOfView, expected + std::sqrt(3.0f)) << "the box is inside the far plane";
  // This box is about a millimetre wide, and its sphere alone would put the camera a few
  // millimetres away from it.
  m->FitCameraToBox({5, 0, 0}, {5.001f, 0.001f, 0.001f});
  EXPECT_NEAR(VectorDistance(camera.Position(), {5.0005f, 0.0005f, 0.0005f}), 0.3f, 1e-4f) << "never nearer than 0.3";
}

TEST_F(Views, StatusBarOfThePickedObject) {
  std::string panels[3] = {"x", "x", "x"};
  m->Slots.SetStatusText = [&](int i, const std::string& t) { panels[i] = t; };
  // The slot reads this variable at each call, so a case changes the picked object by assigning to
  // it.
  TGLBaseSceneObject* picked = nullptr;
  m->Slots.Pick = [&] { return picked; };
  m->UpdateStatusBar();
  // With nothing picked the panels are cleared, or they would go on showing the values of an
  // earlier object.
  for (const auto& p : panels) EXPECT_EQ(p, "");
  auto* g = Graphic(false);
  g->SetPosition(1.5f, -0.25f, 0);
  g->SetRotation({0, 33.333333f, 90});
  g->SetScale({1, 0.5f, 2});
  picked = g;
  ObjectDefaults.Inch = false;
  // the marks of the program's number format (the user's in the programs)
  const QLocale kept;
  // The decimal mark follows the default locale of the process. It is fixed to a point for this
  // call and put back right after, as the other cases share it.
  QLocale::setDefault(QLocale::c());
  m->UpdateStatusBar();
  QLocale::setDefault(kept);
  // Lengths are shown in millimetres: 1.5 becomes 1500. Angles and scales are not converted, only
  // cut to six digits.
  EXPECT_EQ(panels[0], "Pos: 1500 ; -250 ; 0");
  EXPECT_EQ(panels[1], "Rot: 0 ; 33.3333 ; 90");
  EXPECT_EQ(panels[2], "Skal: 1 ; 0.5 ; 2");
}

TEST_F(Views, LabelsOnlyForTextsAndWithTheirOffset) {
  auto* a = Graphic(false);
  a->SetPosition(2, 0, 0);
  auto* silent = Graphic(false);
  silent->SetPosition(-2, 0, 0);
  auto* group = m->Sceneqvo->AddGroup(nullptr);
  auto* inner = Graphic(false, group);
  inner->ObjectText = "innen";
  a->ObjectText = "Tisch";
  a->ObjectTextOffset = {0.5f, 9, 0};
  auto labels = m->ObjectLabels(false);
  // Three graphics are placed, one of them inside a group, and the one without a text has no
  // label.
  ASSERT_EQ(labels.size(), 2u);
  // The order of the labels is not promised, so the one of the outer graphic is looked up by its
  // object.
  const auto& l = labels[0].Object == a ? labels[0] : labels[1];
  const TAffineVector expected = VectorTransform({0.5f, 0, 0}, a->AbsoluteMatrix());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(l.Point[i], expected[i], 1e-5f) << "y of the offset is not used";
  m->LayerManager->VisibleLayers = {7};
  EXPECT_TRUE(m->ObjectLabels(false).empty()) << "hidden layer";
  m->LayerManager->VisibleLayers = {0};

  // on paper: navy ink around the label point, none for the silent one
  PlanPrintSettings = {};
  PlanPrintSettings.Scale = 1000;  // 1 m = 100 units
  PlanPrintSettings.PaperHeight = 400;
  QImage img(800, 400, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // The grouped graphic loses its text too, so exactly one label is left to be drawn and all other
  // ink counts as an error.
  inner->ObjectText.clear();
  m->DrawObjectLabelsOnCanvas(p);
  p.end();
  int x, y;
  WorldToPaper({l.Point[0], l.Point[1], l.Point[2], 1}, x, y);
  int ink = 0, elsewhere = 0;
  for (int j = 0; j < img.height(); ++j)
    for (int i = 0; i < img.width(); ++i) {
      // White paper has a high red value and is not counted, while the soft edges of the navy
      // letters still are.
      const bool navy = qBlue(img.pixel(i, j)) > 60 && qRed(img.pixel(i, j)) < 100;
      (std::abs(i - x) < 40 && std::abs(j - y) < 15 ? ink : elsewhere) += navy;
    }
  EXPECT_GT(ink, 20);
  // Ink outside the 80 by 30 pixels around the point would mean a label drawn in the wrong place
  // or for a silent object.
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(Views, SnapMarkersOfBoxAndBlockSnapPoints) {
  auto* g = Graphic(true);
  symbol->SnapPoints = {{0, 0, 0}, {1.5f, 0.5f, 0}};
  body->SnapPoints = {{1, 0, 0}};
  m->ShowSnapMarkers(true, true, true, nullptr, true);
  // Counts the markers with this colour and tag that belong to g. The tag tells apart markers that
  // serve different purposes.
  const auto count = [&](const TVector& colour, int tag = 0) {
    int n = 0;
    for (int i = 0; i < m->SnapMarkers->Count(); ++i) {
      auto* mk = static_cast<TGLSnapMarker*>(m->SnapMarkers->Children(i));
      n += mk->Colour == colour && mk->Tag == tag && mk->Owner == g;
    }
    return n;
  };
  EXPECT_EQ(count({0, 0, 1, 1}), 1);
  // One marker for each corner of the box around the body.
  EXPECT_EQ(count({1, 0, 0, 1}), 8);
  EXPECT_EQ(count({0.5f, 0.5f, 1, 1}, 201), 1);
  EXPECT_EQ(count({0, 1, 0, 1}), 1) << "the body's snap points in 3D";
  m->ShowSnapMarkers(true, false, true, g, true);
  // Both points of the symbol are shown although the 3D view is not on, and the body's point is
  // left out.
  EXPECT_EQ(m->SnapMarkers->Count(), 2) << "the symbol's in the plan, no box";

  // the box of a mirrored, scaled graphic: its corners where the body is
  g->SetScale({-2, 1, 0.5f});
  g->SetPosition(1, 0, 0);
  m->ShowSnapMarkers(true, true, true, g, true);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < m->SnapMarkers->Count(); ++i)
    if (auto* mk = static_cast<TGLSnapMarker*>(m->SnapMarkers->Children(i)); mk->Colour == TVector{1, 0, 0, 1})
      lo = std::min(lo, mk->Point[0]), hi = std::max(hi, mk->Point[0]);
  EXPECT_NEAR(lo, -1, 1e-5f);
  EXPECT_NEAR(hi, 3, 1e-5f);
  m->ShowSnapMarkers(false, false, true, nullptr, false);
  EXPECT_EQ(m->SnapMarkers->Count(), 0);
}

TEST_F(Groups, RootExportsVisibleGraphicsAndNoTexts) {
  std::vector<std::string> none;
  m->Sceneqvo->ExportPOVRay(none);
  // An empty scene writes no lines at all, not even an empty union.
  EXPECT_TRUE(none.empty());
  auto* shown = Graphic(false);
  auto* hidden = Graphic(false);
  hidden->Layer = 4;
  m->LayerManager->VisibleLayers = {1};
  static_cast<TGLText*>(m->Sceneqvo->AddChild(std::make_unique<TGLText>(m.get())))->SetText("Text");
  // The two positions differ, so each graphic's matrix gives a text of its own by which it can be
  // found in the export.
  shown->SetPosition(7, 7, 7);
  hidden->SetPosition(9, 9, 9);
  // The matrix must appear exactly once, on a line of its own behind a tab, so an object exported
  // twice fails as well.
  const auto has = [](const std::vector<std::string>& l, const TGLBaseSceneObject* o) {
    return std::count(l.begin(), l.end(), "\t" + POVMatrixStr(o->LocalMatrix())) == 1;
  };
  std::vector<std::string> lines;
  m->Sceneqvo->ExportPOVRay(lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "union");
  EXPECT_TRUE(has(lines, shown));
  EXPECT_FALSE(has(lines, hidden)) << "the hidden layer's graphic stays out";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Text") != std::string::npos; }), 0);
  EXPECT_EQ(lines.back(), "");
  const std::vector<TGLBaseSceneObject*> chosen{hidden};
  // The selection is a global pointer to a local vector. It is set back to null right after the
  // export, before the vector goes and other exports could follow it.
  POVExportSelection = &chosen;
  lines.clear();
  m->Sceneqvo->ExportPOVRay(lines);
  POVExportSelection = nullptr;
  EXPECT_FALSE(has(lines, shown)) << "only the selection, and that one is hidden";
  pugi::xml_document x3d;
  m->Sceneqvo->ExportX3D(x3d.append_child("Scene"), false, "");
  // One transform inside the root's own: the hidden graphic and the text are missing from this
  // format too.
  EXPECT_EQ(std::distance(x3d.child("Scene").child("Transform").children("Transform").begin(),
                          x3d.child("Scene").child("Transform").children("Transform").end()),
            1);
  (void)shown;
}

}  // namespace
}  // namespace kelmoria
