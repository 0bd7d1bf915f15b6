// Material proxies: block use counts, private material copies, style
// setters, their element in scene documents and their X3D output.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

using testing_support::TProxyHolder;


// The manager m owns the block pool and the material library, so a, b and lib are borrowed
// pointers that stay valid while m lives and, for the blocks, while the pool keeps them. Proxies
// and holders made as locals in a test body are destroyed before m, so they can still give their
// block uses back.
struct ProxyFixture : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m;
  TGLBlock *a = nullptr, *b = nullptr;
  TGLMaterialLibrary* lib = nullptr;
  void SetUp() override {
    // The type name is registered before a document is read, as the loading tests name their
    // holder element by this string.
    TProxyHolder::Register("TTestProxyHolder");
    m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
    a = m->BlockPool->AddBlock("Platte", "1");
    a->AddNewChild<TGLCubeEx>();
    b = m->BlockPool->AddBlock("Fuss", "2");
    b->AddNewChild<TGLCylinderEx>();
    lib = &m->MaterialManager->MaterialLibrary;
    // A real texture file, so that documents carry the material.
    const std::string file = m->MaterialManager->TextureRoot() + "/texture/buche.jpg";
    QImage wood(4, 4, QImage::Format_RGB888);
    wood.fill(QColor(200, 150, 100));
    wood.save(QString::fromStdString(file), "JPEG");
    ASSERT_TRUE(m->MaterialManager->AddMaterialFromFile("Buche", file, 1, 1));
    auto* beech = lib->LibMaterialByName("Buche");
    beech->Material.FrontProperties.Diffuse = {0.8f, 0.6f, 0.4f, 1};
  }
  // The proxy belongs to the parent it is added to; the pointer returned is for access and dies
  // with that parent or with its removal. Passing another proxy as the parent builds the nested
  // groups used below.
  TGLMaterialProxyObject* NewProxy(TGLBaseSceneObject& parent) { return parent.AddNewChild<TGLMaterialProxyObject>(m.get()); }
};

TEST_F(ProxyFixture, UseCountsFollowBindRebindAndDelete) {
  TProxyHolder holder(m.get(), "TTestProxyHolder");
  auto* p = NewProxy(holder);
  auto* q = NewProxy(holder);
  p->SetMasterObject(a);
  q->SetMasterObject(a);
  EXPECT_EQ(a->IsUsed, 2);
  p->SetMasterObject(a);  // the same block again: no second count
  EXPECT_EQ(a->IsUsed, 2);
  // Re-binding gives the old block's use back.
  p->SetMasterObject(b);
  // Binding p to b moves one use across: a goes from 2 to 1 because q still holds it, and b goes
  // from 0 to 1.
  EXPECT_EQ(a->IsUsed, 1);
  EXPECT_EQ(b->IsUsed, 1);
  // The last user going frees an uncached block; a cached one stays.
  b->Cached = true;
  // Cached has to be set before this call. Without it b would leave the pool with its last use,
  // and the reads of b below would touch a freed block.
  p->SetMasterObject(nullptr);
  EXPECT_EQ(m->BlockPool->FindBlock("Fuss", "2"), b);
  EXPECT_EQ(b->IsUsed, 0);
  holder.Remove(q);  // destroyed: a's last use
  // The check looks the block up by name, since a must not be dereferenced once its last use is
  // gone.
  EXPECT_EQ(m->BlockPool->FindBlock("Platte", "1"), nullptr);
  EXPECT_EQ(m->BlockPool->Count(), 1);
}

TEST_F(ProxyFixture, UnusedBlocksAreNotSavedAfterARebind) {
  // The scene takes ownership through the unique_ptr and returns a base pointer, hence the cast.
  // The holder hangs in the scene because the save below walks the scene and not loose objects.
  auto* holder = static_cast<TProxyHolder*>(m->Sceneqvo->AddChild(std::make_unique<TProxyHolder>(m.get(), "TTestProxyHolder")));
  auto* p = NewProxy(*holder);
  p->SetMasterObject(a);
  // Without the cache flag a would vanish from the pool at the rebind, and the save would have no
  // unused block to leave out.
  a->Cached = true;  // kept in the pool, but unused it must not be written
  p->SetMasterObject(b);
  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  std::vector<std::string> blocks;
  for (auto o : doc.child("XML").child("blockpool").child("children").children()) blocks.emplace_back(o.attribute("name").value());
  EXPECT_EQ(blocks, std::vector<std::string>{"Fuss"});
}

// A colour without a library material still needs a library copy to blend. The proxy's alpha of 1
// becomes 0.5 in the copy, and switching transparency off removes the copy and gives back the
// opaque colour.
TEST_F(ProxyFixture, TransparencyOfAPlainColour) {
  TProxyHolder holder(m.get(), "TTestProxyHolder");
  auto* p = NewProxy(holder);
  p->SetColor({1, 0, 0, 1});
  lib->Add("temp_color_mat_copy_0");  // taken: the next number serves
  p->SetTransparent(true);
  EXPECT_EQ(p->Material.LibMaterialName, "temp_color_mat_copy_1");
  const TGLLibMaterial* copy = lib->LibMaterialByName("temp_color_mat_copy_1");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Material.FrontProperties.Diffuse, (TVector{1, 0, 0, 0.5f}));
  EXPECT_EQ(copy->Material.BlendingMode, TGLBlendingMode::bmTransparency);
  // The name reported to callers hides the private copy: no library material was chosen, so it is
  // empty although LibMaterialName holds the copy's name.
  EXPECT_EQ(p->UsedMaterialName(), "");
  p->SetTransparent(false);
  // The copy is looked up again by name; the pointer taken earlier refers to an entry that has
  // been deleted by now.
  EXPECT_FALSE(lib->LibMaterialByName("temp_color_mat_copy_1"));
  EXPECT_EQ(p->Material.LibMaterialName, "");
  EXPECT_EQ(p->Material.FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
}

TEST_F(ProxyFixture, OneCopyCarriesTransparencyAndReflection) {
  MultiTextureSupported = true;
  lib->Add("chrome")->Material.Texture.Image = QImage(4, 4, QImage::Format_RGB32);
  TProxyHolder holder(m.get(), "TTestProxyHolder");
  auto* p = NewProxy(holder);
  auto* child = NewProxy(*p);
  // Counted after chrome was added, so that the differences below come from private copies alone.
  const int before = lib->Count();
  p->SetMaterialName("Buche");
  p->SetTransparent(true);
  // The second effect goes into the copy made for transparency: the name stays Buche_copy_0 and no
  // further library entry appears for p.
  p->SetMultiTexture(true);
  EXPECT_EQ(p->Material.LibMaterialName, "Buche_copy_0");
  EXPECT_EQ(lib->Count(), before + 2);  // p's copy and the child's
  const TGLLibMaterial* copy = lib->LibMaterialByName("Buche_copy_0");
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Material.TextureEx.size(), 2u);  // the wood, then the reflection
  EXPECT_EQ(copy->Material.TextureEx[0].MappingMode, TGLTextureMappingMode::tmmUser);
  EXPECT_EQ(copy->Material.TextureEx[1].MappingMode, TGLTextureMappingMode::tmmCubeMapReflection);
  EXPECT_EQ(p->OldMaterialName(), "Buche");
  EXPECT_TRUE(child->Transparent() && child->MultiTexture());
  // Taking the reflection away clears both texture layers, but the copy has to survive because
  // transparency still needs it. It goes when the last of the two effects is switched off.
  p->SetMultiTexture(false);
  EXPECT_TRUE(lib->LibMaterialByName("Buche_copy_0")->Material.TextureEx.empty());
  p->SetTransparent(false);
  EXPECT_FALSE(lib->LibMaterialByName("Buche_copy_0"));
  EXPECT_EQ(p->Material.LibMaterialName, "Buche");
  // The child's copy must be gone as well: the setters pass down to nested proxies in both
  // directions, on and off.
  EXPECT_EQ(lib->Count(), before);
  MultiTextureSupported = false;
}

TEST_F(ProxyFixture, StyleSettersAndSizes) {
  TProxyHolder holder(m.get(), "TTestProxyHolder");
  auto* p = NewProxy(holder);
  auto* child = NewProxy(*p);
  // Outside the 2D style a pattern index is not taken over, so it stays at -1; it becomes 0 with
  // SetStyle2D, for the child too.
  p->SetPatternIndex(0);
  EXPECT_EQ(p->PatternIndex(), -1);
  p->SetStyle2D(true, "", 0, 0);
  EXPECT_EQ(p->PatternIndex(), 0);
  EXPECT_EQ(child->PatternIndex(), 0);
  p->SetEditMaterial(true);
  // Switching on twice must not remember EditMaterial as the material to return to. One switch off
  // then leads back to the empty name from before.
  p->SetEditMaterial(true);
  EXPECT_EQ(p->Material.LibMaterialName, "EditMaterial");
  p->SetEditMaterial(false);
  EXPECT_EQ(p->Material.LibMaterialName, "");

  child->SetMasterObject(a);
  // p has no block of its own, so the contour travels through the child to the cube inside block
  // a. It is written into the block's primitive, which other proxies bound to a would share.
  p->SetContour(3, RGBColor(255, 0, 0));
  auto* cube = dynamic_cast<TGLCubeEx*>(a->Children(0));
  EXPECT_EQ(cube->LineWidth, 3);
  EXPECT_EQ(cube->LineColor, RGBColor(255, 0, 0));
  p->SetRenderMode(false, true, true);
  EXPECT_FALSE(cube->RenderMesh);
  EXPECT_TRUE(cube->RenderLines);
  EXPECT_TRUE(child->RenderWhite);
  // A group counts as visible through its children: p draws nothing itself, so hiding its one
  // child turns the answer to false.
  EXPECT_TRUE(p->HasVisibleContent());
  child->Visible = false;
  EXPECT_FALSE(p->HasVisibleContent());

  // Zero extents are taken as 1 mm.
  TGLMaterialProxyObject empty(m.get());
  // A proxy without content is measured as 1 mm along each axis, so the scale is the size over
  // 0.001: 0.5 gives 500 and 2 gives 2000. The zero is raised to 0.001 first and gives 1.
  empty.SetDimensions({0.5f, 0, 2});
  EXPECT_NEAR(empty.Scale()[0], 500, 1e-3);
  EXPECT_NEAR(empty.Scale()[1], 1, 1e-6);
  EXPECT_NEAR(empty.Scale()[2], 2000, 1e-3);
  child->Visible = true;
  child->SetScale({1, 1, 1});
  // With the cube 2 wide, a wanted width of 1 needs the scale 0.5. The depth of 0 counts as 0.001,
  // which keeps the scale from collapsing to zero.
  cube->CubeWidth = 2;
  child->SetDimensions({1, 0.5f, 0});
  EXPECT_EQ(child->Scale(), (TAffineVector{0.5f, 0.5f, 0.001f}));

  TGLMaterialProxyObject r(m.get());
  r.Rauto = true;
  r.SetScale({4, 1, 6});
  // The numbers fit scale over extent, 4 / 2 for s and 6 / 3 for t; y, the thin axis, takes no
  // part.
  const auto st = r.GetTextureScale({2, 1, 3}, 0);
  EXPECT_FLOAT_EQ(st[0], 2);  // y smallest: s from x, t from z
  EXPECT_FLOAT_EQ(st[1], 2);
}

TEST_F(ProxyFixture, ElementRoundTripInsideASceneDocument) {
  auto* holder = static_cast<TProxyHolder*>(m->Sceneqvo->AddChild(std::make_unique<TProxyHolder>(m.get(), "TTestProxyHolder")));
  holder->Name = "Tisch";
  auto* top = NewProxy(*holder);
  top->Name = "Platte";
  top->SetMasterObject(a);
  top->SetMaterialName("Buche");
  top->SetTransparent(true);
  top->TextureRepeat = true;
  top->TexturRotation = 90;
  top->Rauto = true;
  top->SetPosition(0, 0, 0.72f);
  // A proxy without a block is still written when it has children, unlike the empty one added at
  // the end.
  auto* group = NewProxy(*holder);
  group->Name = "Beine";
  auto* leg = NewProxy(*group);
  leg->Name = "Bein1";
  leg->SetMasterObject(b);
  leg->SetColor({0.1f, 0.2f, 0.3f, 1});
  leg->Visible = false;
  auto* outline = group->AddNewChild<TGLLinesEx>();
  outline->Name = "Umriss";
  outline->AddNode(0, 0, 0);
  outline->AddNode(1, 0, 0);
  outline->LineWidth = 1;
  NewProxy(*holder);  // neither block nor children: not written

  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  // The path goes through the holder's element to its first child, which is top because children
  // are written in their order.
  auto first = doc.child("XML").child("sceneqvo").child("children").child("object").child("children").child("object");
  EXPECT_STREQ(first.child("materialname").text().get(), "Buche");  // never the copy's name
  EXPECT_STREQ(first.child("transparent").text().get(), "True");

  // A second manager with its own pool and library shows that nothing read back still points into
  // m.
  TGLSceneManager back(false, nullptr, nullptr);
  back.LoadFromXML(doc.child("XML"));
  ASSERT_EQ(back.Sceneqvo->Count(), 1);
  auto* h = back.Sceneqvo->Children(0);
  ASSERT_EQ(h->Count(), 2);
  auto* t2 = dynamic_cast<TGLMaterialProxyObject*>(h->Children(0));
  auto* g2 = dynamic_cast<TGLMaterialProxyObject*>(h->Children(1));
  ASSERT_TRUE(t2 && g2);
  EXPECT_EQ(t2->Name, "Platte");
  // The block is compared by address with the new manager's pool, so a proxy bound to a mere copy
  // of the block would fail.
  EXPECT_EQ(t2->Block(), back.BlockPool->FindBlock("Platte", "1"));
  EXPECT_TRUE(t2->Transparent());
  EXPECT_EQ(t2->OldMaterialName(), "Buche");
  EXPECT_EQ(t2->Material.LibMaterialName, "Buche_copy_0");  // a fresh copy
  EXPECT_EQ(t2->Material.MaterialLibrary, &back.MaterialManager->MaterialLibrary);
  EXPECT_EQ(t2->SceneManager(), &back);
  EXPECT_TRUE(t2->TextureRepeat && t2->Rauto);
  EXPECT_EQ(t2->TexturRotation, 90);
  EXPECT_EQ(t2->Position(), (TAffineVector{0, 0, 0.72f}));
  EXPECT_EQ(g2->Block(), nullptr);
  ASSERT_EQ(g2->Count(), 2);
  auto* l2 = dynamic_cast<TGLMaterialProxyObject*>(g2->Children(0));
  ASSERT_TRUE(l2);
  EXPECT_FALSE(l2->Visible);
  EXPECT_EQ(l2->Material.FrontProperties.Diffuse, (TVector{0.1f, 0.2f, 0.3f, 1}));
  // Loading binds through the same counting as a setter call: one proxy uses the block, so the
  // count is 1.
  EXPECT_EQ(l2->Block()->IsUsed, 1);
  auto* line = dynamic_cast<TGLLinesEx*>(g2->Children(1));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Nodes.size(), 2u);
  // The nested proxy as well, read below proxies and a container.
  EXPECT_EQ(l2->SceneManager(), &back);
  EXPECT_EQ(l2->Material.MaterialLibrary, &back.MaterialManager->MaterialLibrary);
  // Written again: the same document.
  pugi::xml_document again;
  back.SaveToXML(again.append_child("XML"), false);
  std::ostringstream s1, s2;
  doc.child("XML").child("sceneqvo").print(s1);
  again.child("XML").child("sceneqvo").print(s2);
  // Comparing the printed text also covers the order of elements and the number format. The empty
  // proxy makes no difference, as it was already left out of the first document.
  EXPECT_EQ(s1.str(), s2.str());
}

// Read again into the same proxy: a node without geometry (a scene's copy
// of a part) leaves the proxy's mesh and line as they are; a node with
// geometry replaces them.
TEST_F(ProxyFixture, ReusedChildrenKeepTheirGeometryWhenTheNodeHasNone) {
  // The expected counts follow the source of the geometry: with omit the old 3 vertices and 2
  // nodes remain, without it the 4 and 3 from the node take their place.
  struct {
    bool omit;
    std::size_t vertices, nodes;
  } cases[] = {{true, 3, 2}, {false, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.omit);
    TGLDummyCube holder;
    auto* part = NewProxy(holder);
    auto* mesh = part->AddNewChild<TGLFreeForm>();
    auto* mo = mesh->AddMeshObject();
    mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    mo->AddFaceGroup()->VertexIndices = {0, 1, 2};
    auto* line = part->AddNewChild<TGLLinesEx>();
    line->LineWidth = 2;
    line->AddNode(0, 0, 0), line->AddNode(1, 0, 0);
    // What is read: the same parts with other geometry and colour.
    TGLDummyCube other;
    auto* source = NewProxy(other);
    source->SetColor({0.1f, 0.2f, 0.3f, 1});
    auto* sourceMesh = source->AddNewChild<TGLFreeForm>();
    auto* smo = sourceMesh->AddMeshObject();
    smo->Vertices = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    smo->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 2, 3};
    auto* sourceLine = source->AddNewChild<TGLLinesEx>();
    sourceLine->LineWidth = 3;
    sourceLine->AddNode(0, 0, 0), sourceLine->AddNode(2, 0, 0), sourceLine->AddNode(2, 2, 0);
    pugi::xml_document doc;
    source->SaveToXML(doc.append_child("children"), c.omit);
    part->LoadFromXML(doc.first_child().child("object"), true);
    // Two children mean that the elements were matched to the existing mesh and line instead of
    // being appended, which would give four. The pointers mesh and line are used further on that
    // ground.
    ASSERT_EQ(part->Count(), 2);
    ASSERT_EQ(mesh->MeshObjects.size(), 1u);
    EXPECT_EQ(mesh->MeshObjects[0]->Vertices.size(), c.vertices);
    EXPECT_EQ(line->Nodes.size(), c.nodes);
    EXPECT_FLOAT_EQ(line->LineWidth, 3) << "the values are read either way";
    EXPECT_FLOAT_EQ(part->Material.FrontProperties.Diffuse[1], 0.2f);
  }
}

// The first case has a boolean that is neither True nor False, the second lacks the multitexture
// element. Both are well-formed XML, so the failure has to come from reading the scene.
TEST_F(ProxyFixture, DamagedElementsFailTheLoad) {
  struct {
    const char* keys;
  } cases[] = {
      {"<transparent>vielleicht</transparent><multitexture>False</multitexture>"},
      {"<transparent>False</transparent>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string xml = std::string(R"(<XML><sceneqvo><children><object type="TTestProxyHolder" name="H"><id>1</id><layer>1</layer>)"
                                        R"(<isgroup>False</isgroup><children><object type="TGLMaterialProxyObject" name="P">)"
                                        R"(<blockname>fehlt</blockname><blockversion>1</blockversion>)") +
                            c.keys + "</object></children></object></children></sceneqvo></XML>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    try {
      m->LoadFromXML(doc.child("XML"));
      // Reached when no exception came, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const Tqvo_exception& e) {
      EXPECT_STREQ(e.what(), "Fehler beim Laden der qvo Scene");
    }
    // Both fixture blocks must survive the failed load; the next case also loads into this same
    // manager.
    EXPECT_EQ(m->BlockPool->Count(), 2);  // the open scene stays
  }
}

TEST_F(ProxyFixture, X3DOutputWithTextures) {
  QTemporaryDir dir;
  TProxyHolder holder(m.get(), "TTestProxyHolder");
  auto* p = NewProxy(holder);
  p->SetMasterObject(a);
  // The green of 0.5 is 127.5 in bytes and rounds to 128, which gives the picture its name
  // 255_128_0. The colour field and the picture keep this colour although RenderWhite is on.
  p->SetColor({1, 0.5f, 0, 1});
  p->SetRenderWhite(true);
  lib->Add("white_Material");
  pugi::xml_document doc;
  auto root = doc.append_child("Scene");
  p->ExportX3D(root, true, dir.path().toStdString());
  // The instance sits in the innermost of the three nested transforms.
  auto proto = root.child("Transform").child("Transform").child("Transform").child("ProtoInstance");
  EXPECT_STREQ(proto.attribute("name").value(), a->Name.c_str());
  EXPECT_STREQ(proto.find_child_by_attribute("fieldValue", "name", "color").attribute("value").value(), "1 0.5 0");
  EXPECT_STREQ(proto.find_child_by_attribute("fieldValue", "name", "texture").attribute("value").value(), "texture/255_128_0.jpg");
  QImage jpeg(dir.filePath("texture/255_128_0.jpg"));
  ASSERT_FALSE(jpeg.isNull());
  EXPECT_EQ(jpeg.size(), QSize(2, 2));
  // JPEG is lossy, so the channels are compared with a tolerance of 8 and not exactly.
  EXPECT_NEAR(qRed(jpeg.pixel(0, 0)), 255, 8);
  EXPECT_NEAR(qGreen(jpeg.pixel(0, 0)), 128, 8);
  EXPECT_EQ(p->Material.LibMaterialName, "");  // white only for the export

  // A textured library material: black colour with textures, the
  // picture's average without.
  QImage grey(2, 2, QImage::Format_RGB32);
  grey.fill(qRgb(100, 100, 100));
  // An evenly grey picture makes the average exact: 100 / 255 = 0.3921569 in each channel.
  lib->LibMaterialByName("Buche")->Material.Texture.Image = grey;
  p->SetRenderWhite(false);
  p->SetMaterialName("Buche");
  pugi::xml_document d2;
  p->ExportX3D(d2.append_child("Scene"), false, dir.path().toStdString());
  EXPECT_STREQ(d2.first_child().child("Transform").child("Transform").child("Transform").child("ProtoInstance").find_child_by_attribute("fieldValue", "name", "color")
                   .attribute("value").value(),
               "0.3921569 0.3921569 0.3921569");
}

}  // namespace
}  // namespace kelmoria
