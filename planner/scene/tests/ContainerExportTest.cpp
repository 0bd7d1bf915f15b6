// Object containers copied and exported: copies of arbitrary children
// with their ids and block uses, the print of selected groups only, the
// ray-tracer text pieces as golden strings, the ray-tracer and X3D output
// of containers and proxies, and a tiny scene rendered by the ray tracer.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>

#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "MyGLLinesEx.h"
#include "POVRayText.h"
#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

// Sets up a scene manager without a viewer, one block holding a cube and one library material,
// which the cases combine into containers and proxies.
struct ContainerFixture : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m;
  TGLBlock* block = nullptr;
  TGLMaterialLibrary* lib = nullptr;
  void SetUp() override {
    m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
    block = m->BlockPool->AddBlock("Platte", "1");
    block->AddNewChild<TGLCubeEx>();
    block->Cached = true;  // stays while the cases bind and free proxies
    lib = &m->MaterialManager->MaterialLibrary;
    // The colour differs from white in every channel, and the cases refer to the material by this
    // name.
    lib->Add("Buche")->Material.FrontProperties.Diffuse = {0.8f, 0.6f, 0.4f, 1};
  }
  // Without a parent the container goes below the scene's root. The parent takes ownership, and
  // the returned pointer is valid as long as the parent keeps the child.
  TGLObjectContainer* AddContainer(TGLBaseSceneObject* parent = nullptr) {
    return static_cast<TGLObjectContainer*>(
        (parent ? parent : m->Sceneqvo)->AddChild(std::make_unique<TGLObjectContainer>(m.get())));
  }
  // A null block is allowed and leaves the proxy unbound, which one case below uses.
  TGLMaterialProxyObject* AddProxy(TGLBaseSceneObject& parent, TGLBlock* b) {
    auto* p = parent.AddNewChild<TGLMaterialProxyObject>(m.get());
    p->SetMasterObject(b);
    return p;
  }
  // The element a container writes, without its id and name.
  static std::string Element(const TGLObjectContainer& c) {
    pugi::xml_document doc;
    c.SaveToXML(doc.append_child("children"));
    for (auto n : doc.select_nodes("//id")) n.node().text().set("");
    for (auto n : doc.select_nodes("//object[@type='TGLObjectContainer']")) n.node().attribute("name").set_value("");
    std::ostringstream s;
    doc.save(s);
    return s.str();
  }
};

// Builds a tree of group, inner container, proxy, nested proxy, and a polyline with a mesh at the
// bottom, so a copy that stopped at some depth or skipped a type would be noticed.
TEST_F(ContainerFixture, ClonesCopyEveryChildWithFreshIdsAndCountedBlocks) {
  auto* group = AddContainer();
  group->Name = "Gruppe";
  group->IsGroup = true;
  // The layer, the position and the mirrored scale are given unusual values, so that losing one of
  // them shows up in the comparison.
  group->Layer = 4;
  group->SetPosition(1, 2, 3);
  group->SetScale({1, -2, 1});
  auto* inner = AddContainer(group);
  inner->IsGrouped = true;
  auto* p = AddProxy(*inner, block);
  p->SetMaterialName("Buche");
  p->TexturRotation = 30;
  // The nested proxy has no block of its own, which is why the block counts one use and not two.
  auto* sub = p->AddNewChild<TGLMaterialProxyObject>(m.get());
  auto* line = sub->AddNewChild<TGLLinesEx>();
  line->AddNodeUnique(TAffineVector{0, 0, 0});
  line->AddNodeUnique(TAffineVector{1, 0, 0});
  auto* mesh = sub->AddNewChild<TGLFreeForm>();
  mesh->AddMeshObject()->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->MeshObjects[0]->AddFaceGroup()->VertexIndices = {0, 1, 2};
  ASSERT_EQ(block->IsUsed, 1);

  // Clone hands over ownership: the copy belongs to no scene and is freed by the reset near the
  // end.
  auto copy = group->Clone();
  ASSERT_NE(copy, nullptr);
  auto* c = dynamic_cast<TGLObjectContainer*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Element(*c), Element(*group));
  // The copy remembers in OrgID which object it was made from, while its own id is new. The same
  // holds for the inner container further down.
  EXPECT_EQ(c->OrgID(), group->ID());
  EXPECT_NE(c->ID(), group->ID());
  auto* ci = dynamic_cast<TGLObjectContainer*>(c->Children(0));
  ASSERT_NE(ci, nullptr);
  EXPECT_NE(ci->ID(), inner->ID());
  EXPECT_EQ(ci->OrgID(), inner->ID());
  EXPECT_TRUE(ci->IsGrouped);
  // The copied proxy uses the block too, and its meshes are its own.
  EXPECT_EQ(block->IsUsed, 2);
  auto* cp = dynamic_cast<TGLMaterialProxyObject*>(ci->Children(0));
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->Block(), block);
  auto* cmesh = dynamic_cast<TGLFreeForm*>(cp->Children(0)->Children(1));
  ASSERT_NE(cmesh, nullptr);
  // Different addresses with equal indices show a deep copy: changing the mesh of the copy leaves
  // the source as it was.
  EXPECT_NE(cmesh->MeshObjects[0].get(), mesh->MeshObjects[0].get());
  EXPECT_EQ(cmesh->MeshObjects[0]->FaceGroups[0]->VertexIndices, (std::vector<int>{0, 1, 2}));
  auto* cline = dynamic_cast<TGLLinesEx*>(cp->Children(0)->Children(0));
  ASSERT_NE(cline, nullptr);
  EXPECT_EQ(cline->NodeIndices, line->NodeIndices);
  // Assigning one polyline to another takes nodes, indices and place.
  line->SetPitchAngle(30);
  TGLLinesEx assigned;
  assigned.Assign(*line);
  EXPECT_EQ(assigned.NodeIndices, line->NodeIndices);
  EXPECT_EQ(assigned.Nodes.size(), 2u);
  EXPECT_EQ(assigned.PitchAngle(), 30);
  EXPECT_EQ(assigned.Up(), line->Up());
  // Every id is registered once; the copy's go with it.
  const auto ids = m->IDList;
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
  // The number drops by 2 for the group and the inner container of the copy. The copied proxies,
  // polyline and mesh add nothing to the list.
  const std::size_t before = m->IDList.size();
  copy.reset();
  EXPECT_EQ(m->IDList.size(), before - 2);
  // Freeing the copied proxy gives its use of the block back.
  EXPECT_EQ(block->IsUsed, 1);
}

// Covers a snapshot that stands for its source under the same ids, in contrast to a clone, which
// gets new ones.
TEST_F(ContainerFixture, AssignWithoutNewIdsTakesTheSourceIds) {
  auto* source = AddContainer();
  AddProxy(*source, block);
  auto* nested = AddContainer(source);
  AddProxy(*nested, block);
  // Counted before the target exists, since building the target registers an id of its own.
  const std::size_t registered = m->IDList.size();
  // This switch is global, so it is turned back on right after the assignment; other cases rely on
  // fresh ids.
  NewIDOnAssign = false;
  TGLObjectContainer target(m.get());
  target.Assign(*source);
  NewIDOnAssign = true;
  EXPECT_EQ(target.ID(), source->ID());
  EXPECT_EQ(target.OrgID(), source->ID());
  // Child 0 is the proxy, so the nested container is child 1.
  auto* copied = dynamic_cast<TGLObjectContainer*>(target.Children(1));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->ID(), nested->ID());
  // The snapshot's own fresh ids went back; the source's are not doubled.
  EXPECT_EQ(m->IDList.size(), registered);
  // The undo object frees its copy without giving the ids back.
  ReleaseIDOnDestroy = false;
  // The children carry the ids of living objects. Giving those ids back here would unregister the
  // originals, so the release is switched off for this step and on again afterwards.
  target.DeleteChildren();
  ReleaseIDOnDestroy = true;
  EXPECT_EQ(m->IDList.size(), registered);
  // The id still leads to the original container in the scene, not to the freed copy.
  EXPECT_EQ(m->Sceneqvo->FindByID(nested->ID()), nested);
}

// A transparent proxy has a private library material. A copy that shared it would lose its look,
// or take it from the source, as soon as one of the two was freed.
TEST_F(ContainerFixture, ACopiedTransparentProxyMakesItsOwnPrivateMaterial) {
  auto* holder = AddContainer();
  auto* p = AddProxy(*holder, block);
  p->SetMaterialName("Buche");
  p->SetTransparent(true);
  // The source is being marked for editing while it is cloned. The copy must be transparent but
  // not marked, and must still know "Buche" as the material behind it.
  p->SetEditMaterial(true);
  auto copy = holder->Clone();
  auto* cp = dynamic_cast<TGLMaterialProxyObject*>(copy->Children(0));
  ASSERT_NE(cp, nullptr);
  EXPECT_TRUE(cp->Transparent());
  EXPECT_FALSE(cp->EditMaterialActive);
  EXPECT_EQ(cp->OldMaterialName(), "Buche");
  // The copy's material name must differ from the source's private one and must also be found in
  // the library.
  EXPECT_NE(cp->Material.LibMaterialName, p->EditSavedMaterialName);
  ASSERT_NE(lib->LibMaterialByName(cp->Material.LibMaterialName), nullptr);
  // The name is kept to ask the library for the source's material again once the copy is gone.
  const std::string own = p->EditSavedMaterialName;
  copy.reset();
  // The source keeps its copy.
  EXPECT_NE(lib->LibMaterialByName(own), nullptr);
}

// Records that the print reached it.
class TPrintProbe : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  // Counts the call and draws nothing, and does not pass the call on to children.
  void Draw2D(QPainter&) override { ++drawn; }
  int drawn = 0;
};

TEST_F(ContainerFixture, PrintOfSelectedObjectsOnlySkipsOtherGroups) {
  auto* group = AddContainer();
  group->IsGroup = true;
  // The probe sits inside the group, so its count tells whether the group passed the print on to
  // its contents.
  auto* probe = static_cast<TPrintProbe*>(group->AddChild(std::make_unique<TPrintProbe>(m.get())));
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  const TGLObjectContainer* selected = nullptr;
  // The lambda sees the variable by reference, so each case can change the selection without
  // setting the slot again. A null pointer matches no container.
  m->Slots.IsObjectSelected = [&](const TGLObjectContainer& c) { return &c == selected; };
  struct Case {
    bool onlySelected;
    bool isSelected;
    int drawn;
  };
  // Without the restriction the group prints although it is not selected. With it, the probe is
  // reached once the group is selected and not before.
  for (const Case& k : {Case{false, false, 1}, Case{true, false, 0}, Case{true, true, 1}}) {
    probe->drawn = 0;
    PrintOnlySelected = k.onlySelected;
    selected = k.isSelected ? group : nullptr;
    group->Draw2D(painter);
    EXPECT_EQ(probe->drawn, k.drawn) << k.onlySelected << k.isSelected;
  }
  // The flag is global and would affect later cases. The slot is emptied because its lambda refers
  // to a local variable, while the manager lives on until the fixture is destroyed.
  PrintOnlySelected = false;
  m->Slots.IsObjectSelected = nullptr;
}

// The silhouette is built from the edges of the triangles that face the viewer. An edge shared by
// two such triangles drops out.
TEST_F(ContainerFixture, SilhouetteOfTheBlockMesh) {
  TGLBlock* sheet = m->BlockPool->AddBlock("Blatt", "1");
  sheet->Cached = true;
  auto* mesh = sheet->AddNewChild<TGLFreeForm>();
  // A unit square of two triangles facing +z, scaled by 2 and moved up 1.
  auto* mo = mesh->AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 2, 3};
  mesh->SetScale({2, 2, 2});
  mesh->SetPosition(0, 0, 1);
  auto* holder = AddContainer();
  auto* p = AddProxy(*holder, sheet);
  TGLSilhouetteParameters seen;
  // The viewer is above the middle of the first quarter of the sheet, on the side the triangles
  // face.
  seen.SeenFrom = {0.5f, 0.5f, 5};
  seen.CappingRequired = true;
  auto s = p->GenerateSilhouette(seen);
  ASSERT_TRUE(s);
  // The four sides, not the shared diagonal, in the triangles' winding.
  std::vector<std::pair<int, int>> edges;
  // The indices come in pairs, one pair per edge with start and end. The pairs are sorted because
  // their order does not matter, but their direction does.
  for (std::size_t k = 0; k + 1 < s->Indices.size(); k += 2) edges.push_back({s->Indices[k], s->Indices[k + 1]});
  std::sort(edges.begin(), edges.end());
  // Triangle 0, 1, 2 runs along the diagonal from 2 to 0 and triangle 0, 2, 3 from 0 to 2, so the
  // two cancel and four sides remain.
  EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
  // The cap consists of the two facing triangles, three indices each.
  EXPECT_EQ(s->CapIndices.size(), 6u);
  // The mesh's own scale and position are already worked in: 1, 1, 0 doubled and raised by 1 gives
  // 2, 2, 1.
  EXPECT_EQ(s->Vertices[2], (TAffineVector{2, 2, 1}));
  // From behind nothing faces the viewer.
  seen.SeenFrom = {0.5f, 0.5f, -5};
  // With nothing facing the viewer there is still a silhouette object, but an empty one.
  EXPECT_TRUE(p->GenerateSilhouette(seen)->Indices.empty());
  // A mirrored proxy turns every edge round.
  seen.SeenFrom = {0.5f, 0.5f, 5};
  p->SetScale({-1, 1, 1});
  // A negative scale reverses the winding, so start and end of each edge change places while the
  // number of indices stays the same.
  const auto mirrored = p->GenerateSilhouette(seen);
  ASSERT_EQ(mirrored->Indices.size(), s->Indices.size());
  EXPECT_EQ(mirrored->Indices[0], s->Indices[1]);
  EXPECT_EQ(mirrored->Indices[1], s->Indices[0]);
  // Without a mesh in the block, or without a block: nothing.
  EXPECT_FALSE(AddProxy(*holder, block)->GenerateSilhouette(seen));
  EXPECT_FALSE(AddProxy(*holder, nullptr)->GenerateSilhouette(seen));
}

// Records the objects whose going it was told of.
class TDimensionProbe : public TGLDimension {
 public:
  // The name is read during the call, so the object must still be alive when the dimension is
  // told.
  void ObjectRemoved(const TGLBaseSceneObject& Object) override { gone.push_back(Object.Name); }
  std::vector<std::string> gone;
};

TEST_F(ContainerFixture, EditMarkingAndDimensionsOfGoingObjects) {
  // The marking works by switching to the library material of this name, so it is added before the
  // marking is used.
  lib->Add("EditMaterial");
  auto* group = AddContainer();
  group->Name = "Gruppe";
  auto* inner = AddContainer(group);
  inner->Name = "Innen";
  auto* p = AddProxy(*inner, block);
  p->Name = "Proxy";
  p->SetMaterialName("Buche");
  // The call on the group has to travel through the inner container to reach the proxy. Switching
  // it off again brings the earlier material back.
  group->SetEditMaterial(true);
  EXPECT_EQ(p->Material.LibMaterialName, "EditMaterial");
  group->SetEditMaterial(false);
  EXPECT_EQ(p->Material.LibMaterialName, "Buche");

  // The probe hangs below Dimensions, so it survives the clearing of the objects and can be read
  // afterwards.
  auto* probe = static_cast<TDimensionProbe*>(m->Dimensions->AddChild(std::make_unique<TDimensionProbe>()));
  m->Sceneqvo->ClearObjects();
  // The group and everything below it.
  EXPECT_NE(std::find(probe->gone.begin(), probe->gone.end(), "Gruppe"), probe->gone.end());
  EXPECT_NE(std::find(probe->gone.begin(), probe->gone.end(), "Innen"), probe->gone.end());
  EXPECT_NE(std::find(probe->gone.begin(), probe->gone.end(), "Proxy"), probe->gone.end());
}

TEST(POVRayText, NumbersVectorsRotationsAndMatrices) {
  struct Case {
    double value;
    const char* text;
  };
  // Numbers are written with up to fifteen significant digits, so the float 0.1 shows its
  // rounding. 0.0001 stays plain while 0.00001 turns into an exponent. A whole number of fifteen
  // digits stays plain, whereas 1.5e15 has sixteen and does not. Negative zero loses its sign.
  for (const Case& k : {Case{0, "0"}, Case{1, "1"}, Case{-2.5, "-2.5"}, Case{0.1f, "0.100000001490116"}, Case{0.0001, "0.0001"},
                        Case{0.00001, "1E-5"}, Case{1.5e15, "1.5E15"}, Case{123456789012345.0, "123456789012345"},
                        Case{-0.0, "0"}})
    EXPECT_EQ(POVFloatStr(k.value), k.text) << k.value;
  EXPECT_EQ(POVVectorStr({1, -0.5f, 2}), "<1, -0.5, 2>");
  // The third component, 7, is dropped, as texture points have two.
  EXPECT_EQ(POVVector2Str({0.25f, 1, 7}), "<0.25, 1>");
  EXPECT_EQ(POVMatrixStr(IdentityMatrix()), "matrix <1,0,0,0,1,0,0,0,1,0,0,0>");
  TGLDummyCube o;
  o.SetPosition(4, 5, 6);
  o.SetScale({2, 3, 1});
  // Twelve numbers are written, three for each row, and the fourth row is the position: the scale
  // 2, 3, 1 is on the diagonal and 4, 5, 6 at the end.
  EXPECT_EQ(POVMatrixStr(o.LocalMatrix()), "matrix <2,0,0,0,3,0,0,0,1,4,5,6>");
  o.SetPitchAngle(10);
  o.SetTurnAngle(20);
  // The pitch goes to x with its sign turned and the turn goes to y unchanged.
  EXPECT_EQ(POVRotationStr(o), "<-10, 20, 0>");
}

// Positions, normals and texture points have separate index lists: one normal serves all six
// corners, and two texture points are shared among them.
TEST(POVRayText, MeshTwoTriangles) {
  TGLFreeForm mesh;
  auto* mo = mesh.AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mo->Normals = {{0, 0, 1}};
  mo->TexCoords = {{0, 0, 0}, {1, 1, 0}};
  auto* fg = mo->AddFaceGroup();
  fg->VertexIndices = {0, 1, 2, 0, 2, 3};
  fg->NormalIndices = {0, 0, 0, 0, 0, 0};
  fg->TexCoordIndices = {0, 1, 1, 0, 1, 0};
  mesh.SetPosition(1, 0, 0);
  TPOVLines lines;
  ExportPOVMesh(mesh, lines, false);
  // A count precedes each list: points for the vectors, triangles for the indices. The position 1,
  // 0, 0 is not worked into the points but stands in the last three numbers of the matrix, and an
  // empty line ends the mesh.
  const TPOVLines expected = {"mesh2", "{",
                              "\tvertex_vectors", "\t{", "\t\t4,", "\t\t<0, 0, 0><1, 0, 0><1, 1, 0><0, 1, 0>", "\t}",
                              "\tnormal_vectors", "\t{", "\t\t1,", "\t\t<0, 0, 1>", "\t}",
                              "\tuv_vectors", "\t{", "\t\t2,", "\t\t<0, 0><1, 1>", "\t}",
                              "\tface_indices", "\t{", "\t\t2,", "\t\t<0, 1, 2>,<0, 2, 3>,", "\t}",
                              "\tuv_indices", "\t{", "\t\t2,", "\t\t<0, 1, 1>,<0, 1, 0>,", "\t}",
                              "\tnormal_indices", "\t{", "\t\t2,", "\t\t<0, 0, 0>,<0, 0, 0>,", "\t}",
                              "\tmatrix <1,0,0,0,1,0,0,0,1,1,0,0>", "}", ""};
  EXPECT_EQ(lines, expected);
  // A mesh without triangles writes nothing.
  TGLFreeForm empty;
  // A point without any face group gives no text at all, not an empty mesh2 block.
  empty.AddMeshObject()->Vertices = {{0, 0, 0}};
  lines.clear();
  ExportPOVMesh(empty, lines, true);
  EXPECT_TRUE(lines.empty());
}

TEST(POVRayText, TextureBlocks) {
  TGLMaterialLibrary lib;
  auto* wood = lib.Add("Holz");
  // The written scale is the reciprocal, so a texture scale of 2 is exported as 0.5.
  wood->TextureScale = {2, 2, 1};
  wood->Material.FrontProperties.Diffuse = {0.5f, 0.25f, 1, 1};
  TGLMaterial m;
  m.MaterialLibrary = &lib;
  m.LibMaterialName = "Holz";
  const std::string interior = "interior { ior 1 fade_distance 2 fade_power 2 fade_color <0,0,0>} ";
  TPOVLines lines;
  ExportPOVTexture(m, lines, true, false, 15, 1, 1);
  // The material has no picture, so the pigment is its plain diffuse colour. The rotation of 15
  // follows the scale, and the interior stands after the closing brace of the texture.
  const TPOVLines expected = {"\ttexture", "\t{", "\t\tpigment", "\t\t{", "\t\tcolor rgb<0.5, 0.25, 1>", "\t\t}", "\t\tfinish", "\t\t{",
                              "\t\t\tspecular 0.3", "\t\t\tambient 0", "\t\t\tdiffuse 0.8", "\t\t}", "\t\tscale<0.5, 0.5, 1>",
                              "\trotate<0,0,15>", "\t}", interior};
  EXPECT_EQ(lines, expected);
  lines.clear();
  ExportPOVTexture(m, lines, true, true, 0, 1, 1, true);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t\treflection 0.2"), lines.end());
  // The end of the block has the same form as before, so the scale is again the fourth line from
  // the end. All three factors shrink by 60: 0.5 / 60 for x and y, 1 / 60 for z.
  EXPECT_EQ(lines[lines.size() - 4], "\t\tscale<" + POVFloatStr(0.5f * (1.0f / 60)) + ", " + POVFloatStr(0.5f * (1.0f / 60)) + ", " +
                                         POVFloatStr(1.0f / 60) + ">");

  // Without a library material: the own colour, transparent, no scale.
  TGLMaterial own;
  own.FrontProperties.Diffuse = {1, 0, 0, 0.5f};
  own.BlendingMode = TGLBlendingMode::bmTransparency;
  lines.clear();
  ExportPOVTexture(own, lines, false, false, 0, 1, 1);
  // With blending on, the colour changes from rgb to rgbft, whose last two numbers are filter and
  // transmit. An alpha of 0.5 gives 0.4 and 0.5.
  EXPECT_EQ(lines[4], "\t\tcolor rgbft<1, 0, 0,0.4,0.5>");
  EXPECT_EQ(lines[lines.size() - 2], "\t}");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("scale") != std::string::npos; }), 0);
}

TEST(POVRayText, TexturePicturesGetPlainNamesAndAreWrittenOnce) {
  QTemporaryDir dir;
  TGLLibMaterial wood;
  wood.Name = "Holz";
  wood.Material.Texture.Image = QImage(4, 4, QImage::Format_RGB32);
  wood.Material.Texture.Image.fill(Qt::red);
  const std::string folder = dir.path().toStdString();
  // The bytes c3 bc are the letter ü in UTF-8. The name is turned into plain ASCII with character
  // entities, while the space and the folder stay as they are.
  const std::string name = POVTextureFileName(wood, folder + "/Gr\xc3\xbcn & \"A\".jpg");
  EXPECT_EQ(name, folder + "/Gr&#xFC;n &amp; &quot;A&quot;.jpg");
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(name)));
  // The time is noted before the image is filled with blue. If the second call wrote the file
  // again, both the time and the colour would change.
  const auto written = QFileInfo(QString::fromStdString(name)).lastModified();
  wood.Material.Texture.Image.fill(Qt::blue);
  POVTextureFileName(wood, folder + "/Gr\xc3\xbcn & \"A\".jpg");
  QImage kept(QString::fromStdString(name));
  // The limit of 200 leaves room for the losses of JPEG.
  EXPECT_GT(qRed(kept.pixel(1, 1)), 200);  // the first copy stays
  EXPECT_EQ(QFileInfo(QString::fromStdString(name)).lastModified(), written);

  // A textured library material names its picture inside the image map.
  TGLMaterialLibrary lib;
  *lib.Add("Holz") = wood;
  // With the texture enabled, the export writes an image map in place of the plain colour.
  lib.LibMaterialByName("Holz")->Material.Texture.Disabled = false;
  TGLMaterial m;
  m.MaterialLibrary = &lib;
  m.LibMaterialName = "Holz";
  // The image was made in memory, so its file is named after the material, "Holz.jpg", in this
  // folder. The export also writes the file.
  POVTextureFolder = folder;
  TPOVLines lines;
  ExportPOVTexture(m, lines, true, false, 0, 1, 1);
  EXPECT_EQ(lines[2], "\t\tuv_mapping pigment");
  EXPECT_EQ(lines[4], "\t\timage_map {jpeg \"" + folder + "/Holz.jpg\" interpolate 4");
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("Holz.jpg")));
}

TEST_F(ContainerFixture, RayTracerTextOfContainersAndProxies) {
  auto* graphic = AddContainer();
  auto* p = AddProxy(*graphic, block);
  // The proxy gets a colour and a height of its own, so its matrix can be told from that of the
  // container.
  p->SetColor({1, 0, 0, 1});
  p->SetPosition(0, 0, 1);
  TPOVLines lines;
  graphic->ExportPOVRay(lines);
  // One proxy: an object around the proxy's own object.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "object");
  EXPECT_EQ(lines[1], "{");
  EXPECT_EQ(lines[2], "object");
  EXPECT_EQ(lines[4], "\t" + block->Name);
  // The last three lines close the outer object: the container's matrix, which is the identity as
  // it was not moved, the brace and an empty line. The proxy's own matrix, with its height of 1,
  // stands further up.
  const auto end = lines.end() - 3;
  EXPECT_EQ(*end, "\tmatrix <1,0,0,0,1,0,0,0,1,0,0,0>");
  EXPECT_EQ(*(end + 1), "}");
  EXPECT_EQ(*(end + 2), "");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\tmatrix <1,0,0,0,1,0,0,0,1,0,0,1>"), lines.end());

  // Two children make a union; a container on a hidden layer and a text
  // label are left out.
  auto* hidden = AddContainer(graphic);
  AddProxy(*hidden, block);
  hidden->Layer = 7;
  // Layer 7 is not in this list, so the hidden container is left out with its contents and the
  // block is named once. The opening word is still union, as the children are counted and not what
  // they write.
  m->LayerManager->VisibleLayers = {1};
  lines.clear();
  graphic->ExportPOVRay(lines);
  EXPECT_EQ(lines[0], "union");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t" + block->Name), 1);
  // Layer 0 stands for showing everything, so the same tree now names the block twice.
  m->LayerManager->VisibleLayers = {0};
  lines.clear();
  graphic->ExportPOVRay(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t" + block->Name), 2);
  // An empty container writes nothing.
  lines.clear();
  TGLObjectContainer empty(m.get());
  empty.ExportPOVRay(lines);
  EXPECT_TRUE(lines.empty());
}

TEST_F(ContainerFixture, RayTracerTextOfProxiesByChildren) {
  struct Case {
    bool bound;
    int children;
    const char* opening;
  };
  // The opening word follows the number of parts, where the proxy's own block counts as one part.
  // A block plus one child makes two and needs a union; one child without a block stays a single
  // object.
  for (const Case& k : {Case{true, 0, "object"}, Case{true, 1, "union"}, Case{false, 1, "object"}, Case{false, 2, "union"}}) {
    TGLMaterialProxyObject p(m.get());
    if (k.bound) p.SetMasterObject(block);
    for (int i = 0; i < k.children; ++i) AddProxy(p, block);
    TPOVLines lines;
    p.ExportPOVRay(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], k.opening) << k.bound << k.children;
  }
  // A white proxy exports white and keeps its material.
  lib->Add("white_Material")->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  TGLMaterialProxyObject p(m.get());
  p.SetMasterObject(block);
  p.SetMaterialName("Buche");
  p.RenderWhite = true;
  TPOVLines lines;
  p.ExportPOVRay(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\tcolor rgb<1, 1, 1>"), lines.end());
  // The exchange for white lasts for the export; the proxy names its own material again
  // afterwards.
  EXPECT_EQ(p.Material.LibMaterialName, "Buche");
  // Invisible or empty proxies write nothing.
  TGLMaterialProxyObject none(m.get());
  lines.clear();
  none.ExportPOVRay(lines);
  EXPECT_TRUE(lines.empty());
}

// Containers and proxies each write a chain of three nested Transforms, so the checks below walk
// down by levels.
TEST_F(ContainerFixture, X3DOfContainers) {
  auto* graphic = AddContainer();
  graphic->SetPosition(1, 2, 3);
  graphic->SetTurnAngle(90);
  AddProxy(*graphic, block);
  auto* inner = AddContainer(graphic);
  AddProxy(*inner, block);
  pugi::xml_document doc;
  auto scene = doc.append_child("Scene");
  graphic->ExportX3D(scene, false, "");
  auto t = scene.child("Transform");
  ASSERT_TRUE(t);
  EXPECT_STREQ(t.attribute("translation").value(), "1 2 3");
  // Translation with the z turn, then y, then x with the scale; the
  // contents sit in the innermost one.
  auto innermost = t.child("Transform").child("Transform");
  ASSERT_TRUE(innermost);
  EXPECT_STREQ(innermost.attribute("scale").value(), "1 1 1");
  EXPECT_TRUE(innermost.child("Transform").child("Transform").child("Transform").child("ProtoInstance"));  // the proxy
  // The inner container is recognised by its depth. A proxy's chain ends with its ProtoInstance
  // after three Transforms, while the container's holds a fourth, the start of the chain of its
  // own proxy.
  EXPECT_TRUE(innermost.find_child([](pugi::xml_node n) { return n.child("Transform").child("Transform").child("Transform"); }));
}

TEST_F(ContainerFixture, RayTracerRendersASceneWithAProxy) {
  const QString povray = QStandardPaths::findExecutable("povray");
  // Everything this case checks comes from the rendered picture, so it is skipped at the start.
  if (povray.isEmpty()) GTEST_SKIP() << "povray ist nicht installiert";
  QTemporaryDir dir;
  // The proxy refers to its block by name, so the name must equal the one declared in the scene
  // text below.
  block->Name = "Platte_Block";
  auto* cube = static_cast<TGLCubeEx*>(block->Children(0));
  cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 1;
  auto* graphic = AddContainer();
  auto* p = AddProxy(*graphic, block);
  p->SetColor({1, 0, 0, 1});
  // The export names the block but does not define it. The declaration is therefore written by
  // hand, and before the exported text, because the ray tracer needs a name declared before it is
  // used. The box has the size of the cube, one unit centred at the origin.
  TPOVLines lines = {"camera { location <3, 3, -4> look_at <0, 0, 0> }", "light_source { <5, 10, -10> color rgb <1, 1, 1> }",
                     "background { color rgb <0, 0, 0> }", "#declare Platte_Block = box { <-0.5, -0.5, -0.5> <0.5, 0.5, 0.5> }"};
  graphic->ExportPOVRay(lines);
  const QString scene = dir.filePath("szene.pov"), picture = dir.filePath("bild.png");
  {
    // The stream is closed at the end of the block, so povray finds the whole file.
    std::ofstream out(scene.toStdString());
    for (const auto& l : lines) out << l << "\n";
  }
  QProcess run;
  run.setWorkingDirectory(dir.path());
  run.start(povray, {"+I" + scene, "+O" + picture, "+W32", "+H24", "-D", "+FN", "-GA"});
  // A run that takes longer than 60 seconds fails the case instead of holding up the tests.
  ASSERT_TRUE(run.waitForFinished(60000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(32, 24));
  // The red box is seen in the middle of the black picture.
  const QRgb centre = image.pixel(16, 12);
  // The camera looks at the origin, where the box is, so the middle pixel must be red. Comparing
  // channels allows for shading, and the limit of 40 excludes an almost black pixel.
  EXPECT_GT(qRed(centre), 2 * qGreen(centre));
  EXPECT_GT(qRed(centre), 40);
}

}  // namespace
}  // namespace kelmoria
