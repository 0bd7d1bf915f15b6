/*
 * Saves scenes and block documents as XML, reads them back and checks that objects, ids, names,
 * lights and undo history come out as expected. The fixture builds one plan in SetUp, and its
 * tests save that plan, then reload it, damage it, reorder it or paste parts of it elsewhere. The
 * tests without the fixture build small managers of their own or read XML written in the test.
 * Results are compared in two ways: object by object, walking both trees side by side, or as the
 * raw text of two saves, which also shows whether a failed load or paste changed anything. Error
 * and progress texts are compared word for word, so changing one in the program means changing it
 * here.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <sstream>

#include "BZip2Streams.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

using namespace testing_support;

// Show calls are kept in order with their positions, and Hide calls are counted, so a test can
// check that a save or load closes the display exactly once. Nothing resets the counter: a
// recorder used for a save and then a load ends at 2.
struct RecordingProgress : TSceneProgress {
  std::vector<std::pair<std::string, int>> steps;
  int hidden = 0;
  void Show(const std::string& text, int position) override { steps.emplace_back(text, position); }
  void Hide() override { ++hidden; }
};

// A plan with layers, a light, a user camera, a block with a mesh, a
// group of two graphics and a single graphic.
struct PlanFixture : ::testing::Test {
  // Members are destroyed in reverse order, so the manager goes first, while the viewer and the
  // undo history it points to still exist. Keep both declared above it.
  FakeViewer viewer;
  TUndo undo;
  std::unique_ptr<TGLSceneManager> m;
  // Points to the block created in SetUp. Three proxies refer to it, two in the group and one in
  // the single graphic, which is where the use count of 3 after a load comes from.
  TGLBlock* block = nullptr;

  void SetUp() override {
    RegisterTestClasses();
    m = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
    m->Undo = &undo;
    m->LayerManager->ActiveLayer = 3;
    m->LayerManager->VisibleLayers = {1, 3};
    auto* light = m->LightManager->AddLight();
    light->Name = "Licht1";
    light->SetPosition(5, -1, 4);
    light->Layer = 3;
    auto* cam = m->CameraManager->AddCamera("Kamera_1");
    cam->SetPosition(1, 2, 3);
    // The camera is named here but not activated. The fixture's own viewer therefore stays on
    // Standardkamera, as the failed-load test checks, while a viewer on a reloaded copy is
    // expected to be on Kamera_1.
    m->CameraManager->Old3DCamera = "Kamera_1";

    block = m->BlockPool->AddBlock("Tischplatte", "2.1");
    block->SnapPoints = {{0, 0, 0}, {1.6f, 0.8f, 0}};
    auto* mesh = block->AddNewChild<TGLFreeForm>();
    mesh->Name = "Platte";
    auto* mo = mesh->AddMeshObject();
    mo->Vertices = {{0, 0, 0}, {1.6f, 0, 0}, {1.6f, 0.8f, 0}};
    mo->AddFaceGroup()->VertexIndices = {0, 1, 2};

    auto* group = m->Sceneqvo->AddGroup(nullptr);
    group->Name = "Gruppe";
    auto* g1 = AddGraphic(*m, "Tisch", group);
    // Set by hand for both members of the group. ExpectSameObjects compares the flag, so it has to
    // survive the document.
    g1->IsGrouped = true;
    g1->AddProxy(block, "Buche");
    g1->SetPosition(1, 2, 0);
    auto* g2 = AddGraphic(*m, "Stuhl", group);
    g2->IsGrouped = true;
    g2->Farbe = "blau";
    g2->AddProxy(block, "Buche");
    auto* g3 = AddGraphic(*m, "Schrank");
    // The turn puts axis values that come out of an angle into the document; the comparison grants
    // directions a tolerance of 1e-6 per component, but positions none.
    g3->SetTurnAngle(90);
    g3->AddProxy(block, "Eiche");
  }

  // Builds a new document on each call, so a test may cut it up or add to it freely. Two calls
  // compared as text tell whether the scene changed in between.
  pugi::xml_document Save() {
    pugi::xml_document doc;
    auto root = doc.append_child("XML");
    root.append_attribute("type") = "Kelmoria scene";
    root.append_attribute("version") = 1;
    m->SaveToXML(root, false);
    return doc;
  }
};

// Raw format writes no indentation or line breaks of its own, so two nodes compare by content and
// not by how deep they stand in their documents.
std::string Text(const pugi::xml_node& n) {
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str();
}

// Walks both trees in step, with the type of the first object deciding which extra fields are
// compared. A failed ASSERT leaves only the current call, so the siblings of a differing object
// are still compared. The reference casts throw if the second object has another type.
void ExpectSameObjects(const TGLBaseSceneObject& a, const TGLBaseSceneObject& b) {
  SCOPED_TRACE(a.Name);
  EXPECT_STREQ(a.ClassName(), b.ClassName());
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Position(), b.Position());
  EXPECT_EQ(a.Scale(), b.Scale());
  EXPECT_EQ(a.Rotation(), b.Rotation());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.Direction()[i], b.Direction()[i], 1e-6f);
  if (auto* ca = dynamic_cast<const TGLObjectContainer*>(&a)) {
    auto* cb = dynamic_cast<const TGLObjectContainer*>(&b);
    ASSERT_TRUE(cb);
    EXPECT_EQ(ca->ID(), cb->ID());
    EXPECT_EQ(ca->Layer, cb->Layer);
    EXPECT_EQ(ca->IsGroup, cb->IsGroup);
    EXPECT_EQ(ca->IsGrouped, cb->IsGrouped);
  }
  if (auto* ga = dynamic_cast<const TTestGraphic*>(&a)) {
    EXPECT_EQ(ga->Farbe, dynamic_cast<const TTestGraphic&>(b).Farbe);
  }
  // The two trees belong to different managers with block pools of their own, so blocks are
  // matched by name and not by pointer. The return ends the descent at a proxy: its children are
  // not compared.
  if (auto* pa = dynamic_cast<const TTestProxy*>(&a)) {
    auto& pb = dynamic_cast<const TTestProxy&>(b);
    EXPECT_EQ(pa->MaterialName, pb.MaterialName);
    ASSERT_TRUE(pb.UsedBlock());
    EXPECT_EQ(pa->UsedBlock()->Nameqvo, pb.UsedBlock()->Nameqvo);
    return;
  }
  // Must stop here on a difference, because the loop uses the first object's count to index the
  // children of both.
  ASSERT_EQ(a.Count(), b.Count());
  for (int i = 0; i < a.Count(); ++i) ExpectSameObjects(*a.Children(i), *b.Children(i));
}

TEST_F(PlanFixture, SceneRoundTripObjectByObject) {
  RecordingProgress progress;
  m->ProgressBar = &progress;
  pugi::xml_document doc = Save();
  std::vector<std::string> sections;
  for (auto c : doc.child("XML").children()) sections.emplace_back(c.name());
  // This is the order in which a save writes the sections. Reading does not depend on it, as the
  // test with shuffled sections shows.
  EXPECT_EQ(sections, (std::vector<std::string>{"layermanager", "lightmanager", "cameramanager", "materialmanager", "blockpool",
                                                "sceneqvo", "roommanager", "dimensions"}));
  ASSERT_GE(progress.steps.size(), 7u);
  // The positions fit sevenths of 100, rounded: step 3 gives 300 / 7 = 42.86, so 43, and step 6
  // gives 600 / 7 = 85.7, so 86. Adding or removing a step moves these numbers.
  EXPECT_EQ(progress.steps[3], (std::pair<std::string, int>{"Speichere Materialien", 43}));
  EXPECT_EQ(progress.steps[6], (std::pair<std::string, int>{"Speichere Raum", 86}));
  EXPECT_EQ(progress.hidden, 1);

  // Through the whole chain: text, bzip2 and back.
  std::ostringstream xml;
  doc.save(xml, "", pugi::format_raw);
  TMemoryStream plain(xml.str()), packed, unpacked;
  BZCompressStream(&plain, &packed);
  BZDecompressStream(&packed, &unpacked);
  pugi::xml_document read;
  ASSERT_TRUE(read.load_string(unpacked.DataString().c_str()));

  FakeViewer viewer2;
  TGLSceneManager back(false, nullptr, &viewer2);
  // Only the steps are cleared, so that the first one found below belongs to the load. The Hide
  // counter runs on, hence 2 after the load.
  progress.steps.clear();
  back.ProgressBar = &progress;
  back.LoadFromXML(read.child("XML"));
  EXPECT_EQ(progress.steps.front(), (std::pair<std::string, int>{"Lade Ebenen", 0}));
  EXPECT_NE(std::find_if(progress.steps.begin(), progress.steps.end(), [](const auto& s) { return s.second == 100; }),
            progress.steps.end());
  EXPECT_EQ(progress.hidden, 2);

  ExpectSameObjects(*m->Sceneqvo, *back.Sceneqvo);
  // Compares order as well as content: a loaded scene keeps the ids of its document, unlike a
  // paste, which hands out new ones.
  EXPECT_EQ(back.IDList, m->IDList);
  EXPECT_EQ(back.LayerManager->VisibleLayers, (std::vector<int>{1, 3}));
  EXPECT_EQ(back.LayerManager->ActiveLayer, 3);
  ASSERT_EQ(back.LightManager->Count(), 1);
  auto* light = dynamic_cast<TGLLight*>(back.LightManager->Children(0));
  EXPECT_EQ(light->Layer, 3);
  EXPECT_EQ(light->Position(), (TAffineVector{5, -1, 4}));
  ASSERT_TRUE(back.CameraManager->FindCamera("Kamera_1"));
  EXPECT_EQ(back.CameraManager->FindCamera("Kamera_1")->Position(), (TAffineVector{1, 2, 3}));
  // Both sides are pointers, so the viewer must hold the very camera object that now belongs to
  // the loaded manager, not just one of the same name.
  EXPECT_EQ(viewer2.Camera(), back.CameraManager->FindCamera("Kamera_1"));
  ASSERT_EQ(back.BlockPool->Count(), 1);
  auto* b = back.BlockPool->Blocks(0);
  EXPECT_EQ(b->SnapPoints, block->SnapPoints);
  EXPECT_EQ(b->IsUsed, 3);
  EXPECT_EQ(dynamic_cast<TGLFreeForm*>(b->Children(0))->MeshObjects[0]->Vertices, dynamic_cast<TGLFreeForm*>(block->Children(0))->MeshObjects[0]->Vertices);
  // Written again, the document is the same (the home camera's axes are
  // made orthonormal again on reading, which may move a last digit).
  pugi::xml_document again;
  auto root = again.append_child("XML");
  back.SaveToXML(root, false);
  for (auto section : root.children()) {
    if (std::string(section.name()) == "cameramanager") continue;
    // Looks up the first document's section by name, so a section that only the second save wrote
    // would be compared with an empty node and fail.
    EXPECT_EQ(Text(section), Text(doc.child("XML").child(section.name()))) << section.name();
  }
}

// Written straight out, scene and block documents are the text of the
// tree the same saves fill: every section, groups, proxies with their
// meshes and lines, labels, and objects of unknown types kept as read.
TEST_F(PlanFixture, WrittenOutAsTheTreeOfTheSameSave) {
  // An object of an unregistered type whose name, attribute and text need XML escapes (ampersand,
  // quote, less-than). It checks that the direct writer escapes kept content just as the tree
  // does.
  pugi::xml_document pasted;
  ASSERT_TRUE(pasted.load_string(R"(<XML><sceneqvo><children>
      <object type="TGLSchrank" name="S&amp;1"><id>70</id><breite a="&quot;&lt;">1.6</breite><children><object type="X"/></children></object>
      </children></sceneqvo></XML>)"));
  // The second list receives the new id of the pasted object, which is needed further down to
  // select it for the block document.
  std::vector<int> o, n;
  ASSERT_TRUE(m->LoadBlockXML(pasted.child("XML"), o, n, false, false));
  TProxyHolder::Register("THalter");
  auto* holder = static_cast<TGLObjectContainer*>(m->Sceneqvo->AddChild(std::make_unique<TProxyHolder>(m.get(), "THalter")));
  holder->Name = "Halter <1>";
  auto* proxy = holder->AddNewChild<TGLMaterialProxyObject>(m.get());
  proxy->Name = "Teil";
  proxy->SetMasterObject(block);
  auto* mesh = proxy->AddNewChild<TGLFreeForm>();
  mesh->AddMeshObject()->Vertices = {{0, 0, 0}, {1, 2, 3}};
  auto* line = proxy->AddNewChild<TGLLinesEx>();
  line->AddNode({0, 0, 0});
  line->AddNode({1, 0.5f, 0});
  auto* label = static_cast<TGLText*>(m->Sceneqvo->AddChild(std::make_unique<TGLText>(m.get())));
  label->AddLine("Zeile \"1\" & 2", "Liberation Sans", 255, 0.1f, 0);

  // Runs a save against the text writer instead of a tree. Finish has to come before the text is
  // returned, as it ends the document.
  const auto written = [](const std::function<void(TXMLOut)>& save) {
    std::string text;
    TXMLTextWriter writer(text);
    save(writer.Root("XML"));
    writer.Finish();
    return text;
  };
  pugi::xml_document sceneDoc;
  m->SaveToXML(sceneDoc.append_child("XML"), true);
  EXPECT_EQ(written([&](TXMLOut r) { m->SaveToXML(r, true); }), XMLDocumentText(sceneDoc));
  // Picks the group, the proxy holder and the kept object of unknown type, so the block document
  // covers all three kinds. The checked access throws if the paste reported no id, instead of
  // reading past the end.
  const std::vector<int> ids{dynamic_cast<TGLObjectContainer*>(m->Sceneqvo->Children(0))->ID(), holder->ID(), n.at(0)};
  pugi::xml_document blockDoc;
  m->SaveBlockXML(blockDoc.append_child("XML"), false, false, &ids);
  EXPECT_EQ(written([&](TXMLOut r) { m->SaveBlockXML(r, false, false, &ids); }), XMLDocumentText(blockDoc));
}

TEST_F(PlanFixture, SectionOrderAndMissingSectionsDoNotMatter) {
  pugi::xml_document doc = Save();
  auto root = doc.child("XML");
  pugi::xml_document shuffled;
  auto r2 = shuffled.append_child("XML");
  // The scene stands before the block pool here, yet its proxies need their blocks:
  // ExpectSameObjects requires a block behind each one. The load therefore has to resolve blocks
  // independently of document order. Sections left out, such as the lights, must simply come out
  // empty.
  for (const char* s : {"sceneqvo", "blockpool", "cameramanager", "layermanager"}) r2.append_copy(root.child(s));

  TGLSceneManager back(false, nullptr, nullptr);
  back.LoadFromXML(r2);
  ExpectSameObjects(*m->Sceneqvo, *back.Sceneqvo);
  EXPECT_EQ(back.LightManager->Count(), 0);
  EXPECT_EQ(back.Dimensions->Count(), 0);
}

// Two of the three entries must be dropped for different reasons: one is an object of another
// type, the other has the right type but is not an object element. Neither may make the load fail.
TEST_F(PlanFixture, DimensionsOfOtherTypesAreSkipped) {
  pugi::xml_document doc;
  doc.load_string(R"(<XML type="Kelmoria scene" version="1"><dimensions>
      <object type="TGLDimension" name="Bem1"><distance>0.5</distance></object>
      <object type="TGLText" name="x"/><other type="TGLDimension"/></dimensions></XML>)");
  m->LoadFromXML(doc.child("XML"));
  ASSERT_EQ(m->Dimensions->Count(), 1);
  EXPECT_EQ(m->Dimensions->Children(0)->Name, "Bem1");
  pugi::xml_document saved = Save();
  EXPECT_STREQ(saved.child("XML").child("dimensions").child("object").child("distance").text().get(), "0.5");
}

TEST_F(PlanFixture, AFailedLoadKeepsTheSceneAndItsHistory) {
  // Each case breaks a single section: a word where a number belongs (visible layers, vertex
  // indices), a shadow flag that is no boolean, a camera without any values, and a container
  // without an id. The message expected is that of the section, not of the detail that failed.
  struct {
    const char* section;
    const char* xml;
    const char* message;
  } cases[] = {
      {"layermanager", "<layermanager><visible_layers>1 x;</visible_layers></layermanager>", "Fehler beim Laden der Ebenen"},
      {"lightmanager",
       "<lightmanager><show_lights>True</show_lights><children><object type=\"TGLLight\"><cast_shadow>vielleicht</cast_shadow>"
       "<layer>1</layer></object></children></lightmanager>",
       "Fehler beim Laden der Lichtquellen"},
      {"cameramanager", "<cameramanager><children><object type=\"TGLCamera\" name=\"K\"/></children></cameramanager>",
       "Fehler beim Laden der Kameras"},
      {"blockpool",
       "<blockpool><children><object type=\"TGLBlock\" name=\"B\" version=\"1\"><children><object type=\"TGLFreeForm\">"
       "<vertexindices>0 1 x;</vertexindices></object></children></object></children></blockpool>",
       "Fehler beim Laden des BlockPools"},
      {"sceneqvo",
       "<sceneqvo><children><object type=\"TGLObjectContainer\" name=\"G\"><layer>1</layer><isgroup>True</isgroup></object>"
       "</children></sceneqvo>",
       "Fehler beim Laden der qvo Scene"},
  };
  // Puts one transaction into the history first, so that a load which clears the history before it
  // fails would be noticed.
  undo.BeginTransaction("Löschen");
  undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(nullptr));
  undo.EndTransaction();
  const std::string before = Text(Save());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    pugi::xml_document doc = Save();
    auto root = doc.child("XML");
    // The broken section replaces the good one but is appended at the end, so the other sections
    // are all present and readable when the load fails.
    root.remove_child(c.section);
    pugi::xml_document broken;
    broken.load_string(c.xml);
    root.append_copy(broken.first_child());
    try {
      m->LoadFromXML(root);
      // Records a failure without throwing, so it does not end up in the handler below. An
      // exception of any other type is not caught here and fails the test as well.
      ADD_FAILURE() << "loaded";
    } catch (const Tqvo_exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The same manager goes through all the cases, so it has to be whole again after each one; the
    // next case starts from a new save of it.
    EXPECT_EQ(Text(Save()), before);
    EXPECT_EQ(undo.Transactions.size(), 1u);
    // Compared by pointer: after the failure the viewer must show the camera that is now in the
    // manager, not one that was dropped on the way.
    EXPECT_EQ(viewer.Camera(), m->CameraManager->FindCamera("Standardkamera"));
  }
}

TEST_F(PlanFixture, BlockDocumentHoldsOnlyWhatTheObjectsUse) {
  auto* extra = m->BlockPool->AddBlock("unbenutzt", "1");
  // Marks the block as used although no object refers to it. It must still stay out of the
  // document: what counts is which blocks the selected objects refer to, not this counter.
  extra->IsUsed = 1;
  pugi::xml_document scene = Save();
  // The material section of a loaded scene, so used ones can be picked.
  for (const char* name : {"Buche", "Eiche", "Glas"}) m->MaterialManager->MaterialLibrary.Add(name);

  auto* group = dynamic_cast<TGLObjectContainer*>(m->Sceneqvo->Children(0));
  // Selects the two members of the group but not the group itself, so they are written directly
  // below the scene section. The id 999 belongs to no object and must be passed over without an
  // error, which leaves two objects.
  const std::vector<int> ids{group->Children(0)->Count() ? dynamic_cast<TGLObjectContainer*>(group->Children(0))->ID() : 0,
                             dynamic_cast<TGLObjectContainer*>(group->Children(1))->ID(), 999};
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  RecordingProgress progress;
  m->ProgressBar = &progress;
  m->SaveBlockXML(root, false, true, &ids);
  EXPECT_EQ(progress.steps.size(), 4u);
  // A block document reports thirds: step 1 gives 100 / 3 = 33.
  EXPECT_EQ(progress.steps[1], (std::pair<std::string, int>{"Speichere Blöcke", 33}));
  std::vector<std::string> names;
  for (auto c : root.child("materialmanager").child("materials").children()) names.emplace_back(c.attribute("name").value());
  EXPECT_EQ(names, std::vector<std::string>{"Buche"});  // used twice, written once
  EXPECT_EQ(std::distance(root.child("blockpool").child("children").children().begin(),
                          root.child("blockpool").child("children").children().end()),
            1);
  EXPECT_EQ(std::distance(root.child("sceneqvo").child("children").children().begin(),
                          root.child("sceneqvo").child("children").children().end()),
            2);

  pugi::xml_document none;
  auto r2 = none.append_child("XML");
  // Without an id list the three sections are still written but hold no objects, so a reader finds
  // the same structure as in a filled document.
  m->SaveBlockXML(r2, false, false, nullptr);
  for (const char* s : {"materialmanager", "blockpool", "sceneqvo"}) {
    ASSERT_TRUE(r2.child(s)) << s;
    EXPECT_EQ(Text(r2.child(s)).find("object"), std::string::npos) << s;
  }
}

TEST_F(PlanFixture, PastingTwiceGivesFreshIdsAndNames) {
  auto* group = dynamic_cast<TGLObjectContainer*>(m->Sceneqvo->Children(0));
  const std::vector<int> ids{group->ID(), dynamic_cast<TGLObjectContainer*>(m->Sceneqvo->Children(1))->ID()};
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  m->SaveBlockXML(root, false, false, &ids);

  TUndo history;  // the window's history outlives its scene
  TGLSceneManager target(false, nullptr, nullptr);
  target.Undo = &history;
  std::vector<int> old1, new1, old2, new2;
  // Only the first paste runs inside a transaction. The second adds none, so the single Undo at
  // the end takes back the first paste although it is the older one, and the second group remains.
  history.BeginTransaction("Einfügen");
  TGLObjectContainer* first = target.LoadBlockXML(root, old1, new1, false, true);
  history.EndTransaction();
  TGLObjectContainer* second = target.LoadBlockXML(root, old2, new2, false, true);
  ASSERT_TRUE(first && second);
  // Two top-level objects: a new group around them.
  EXPECT_TRUE(first->IsGroup);
  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ(old1, old2);
  // Ids are listed in document order, a group before its members: group, Tisch, Stuhl, Schrank.
  // Index 1 is therefore Tisch in the old and new lists alike, which the name check further down
  // relies on.
  EXPECT_EQ(old1.size(), 4u);  // group, its two members, the single graphic
  EXPECT_EQ(old1[0], group->ID());
  for (int id : new2) EXPECT_EQ(std::count(new1.begin(), new1.end(), id), 0);
  std::vector<int> sorted = target.IDList;
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // The first paste went into an empty scene and kept its names, so the second has to give way and
  // gets the suffix.
  EXPECT_EQ(second->Children(0)->Name, "Gruppe_1");
  EXPECT_EQ(target.BlockPool->Count(), 1);  // the block is reused
  EXPECT_EQ(target.FindObjectByID(new2[1])->Name, "Tisch_1");

  ASSERT_EQ(history.Transactions.size(), 1u);
  history.Undo();  // removes the first paste again
  EXPECT_EQ(target.Sceneqvo->Count(), 1);
  EXPECT_EQ(target.Sceneqvo->Children(0), second);
}

TEST_F(PlanFixture, AFailedPasteLeavesTheSceneAlone) {
  pugi::xml_document doc;
  // The first object is fine and the second has a word as its layer. The failure therefore comes
  // after one object has been read, and that one must not stay in the scene.
  doc.load_string(R"(<XML type="Kelmoria block" version="1"><blockpool><children/></blockpool><sceneqvo><children>
      <object type="TMyGLGraphic" name="ok"><id>1</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe></object>
      <object type="TMyGLGraphic" name="kaputt"><id>2</id><layer>eins</layer><isgroup>False</isgroup></object>
      </children></sceneqvo></XML>)");
  undo.BeginTransaction("Löschen");
  undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(nullptr));
  undo.EndTransaction();
  const std::string before = Text(Save());
  std::vector<int> o, n;
  try {
    m->LoadBlockXML(doc.child("XML"), o, n, false, true);
    ADD_FAILURE() << "pasted";
  } catch (const Tqvo_exception& e) {
    EXPECT_STREQ(e.what(), "Fehler beim Laden der Grafiken");
  }
  EXPECT_EQ(Text(Save()), before);
  EXPECT_EQ(undo.Transactions.size(), 1u);
  // The id lists are results of a finished paste only: the id of the object read before the
  // failure must not show up in them.
  EXPECT_TRUE(o.empty());
}

TEST(SceneDocument, BlockViewerStandsThePasteOnTheFloor) {
  RegisterTestClasses();
  TGLSceneManager m(true, nullptr, nullptr);
  pugi::xml_document doc;
  doc.load_string(R"(<XML type="Kelmoria block" version="1"><blockpool><children>
      <object type="TGLBlock" name="B" version="1"><children><object type="TGLLinesEx" name="L"><linewidth>1</linewidth>
      <vertices>"0 0 -0.5;";"1 1 0.75;";</vertices></object></children></object></children></blockpool>
      <sceneqvo><children><object type="TMyGLGraphic" name="g"><id>4</id><layer>1</layer><isgroup>False</isgroup>
      <farbe>rot</farbe><position>3 3 3;</position><children><object><blockname>B</blockname><blockversion>1</blockversion>
      </object></children></object></children></sceneqvo></XML>)");
  std::vector<int> o, n;
  auto* c = m.LoadBlockXML(doc.child("XML"), o, n, false, false);
  ASSERT_TRUE(c);
  // The line in the block reaches from z = -0.5 to z = 0.75, so lifting the object by 0.5 puts its
  // lowest point at 0. Its stored position of 3 3 3 is dropped altogether.
  EXPECT_EQ(c->Position(), (TAffineVector{0, 0, 0.5f}));
  EXPECT_EQ(o, std::vector<int>{4});
  // The scene is empty, so the first fresh id is 1, whatever id the document gave.
  EXPECT_EQ(n, std::vector<int>{1});
}


// Counts the object itself and everything below it. Head lights hang below cameras, so they are
// included here although the light manager's own count leaves them out.
int LightsInTree(const TGLBaseSceneObject& o) {
  int n = dynamic_cast<const TGLLight*>(&o) ? 1 : 0;
  for (int i = 0; i < o.Count(); ++i) n += LightsInTree(*o.Children(i));
  return n;
}

// The document's lights and the one head light of the viewer's camera,
// however often the scene is cleared or loaded.
TEST(SceneDocument, LightsAfterClearAndLoad) {
  FakeViewer v1, v2;
  // The cast is needed because the braced list must have one element type; a plain nullptr beside
  // a FakeViewer pointer would not compile.
  for (FakeViewer* viewer : {&v1, static_cast<FakeViewer*>(nullptr)}) {
    SCOPED_TRACE(viewer ? "with viewer" : "without viewer");
    TGLSceneManager m(false, nullptr, viewer);
    // The head light alone. It exists even when there is no viewer, so the expected totals are the
    // same in both rounds.
    EXPECT_EQ(LightsInTree(m.Objects()), 1);
    m.ClearScene();
    EXPECT_EQ(LightsInTree(m.Objects()), 1);
    m.LightManager->AddLight()->Name = "Licht1";
    m.LightManager->AddLight()->Name = "Licht2";
    pugi::xml_document doc;
    m.SaveToXML(doc.append_child("XML"), false);
    // Two, not three: the head light is left out of the document. Were it written, each save and
    // load would add one more.
    EXPECT_EQ(std::distance(doc.child("XML").child("lightmanager").child("children").children().begin(),
                            doc.child("XML").child("lightmanager").child("children").children().end()),
              2);

    TGLSceneManager back(false, nullptr, viewer ? &v2 : nullptr);
    for (int round = 0; round < 2; ++round) {
      back.LoadFromXML(doc.child("XML"));
      EXPECT_EQ(back.LightManager->Count(), 2);
      // Two document lights plus the head light. The second round shows that a load replaces the
      // lights instead of adding to them.
      EXPECT_EQ(LightsInTree(back.Objects()), 3) << "round " << round;
    }
    m.LoadFromXML(doc.child("XML"));
    EXPECT_EQ(LightsInTree(m.Objects()), 3);
  }
}


// The fixture's one light and the head light of the active camera, on
// every load into a scene with or without a viewer.
TEST_F(PlanFixture, LoadingAgainKeepsOneHeadLight) {
  pugi::xml_document doc = Save();
  FakeViewer v2;
  TGLSceneManager back(false, nullptr, &v2), headless(false, nullptr, nullptr);
  for (TGLSceneManager* target : {m.get(), &back, &headless})
    for (int round = 0; round < 3; ++round) {
      target->LoadFromXML(doc.child("XML"));
      EXPECT_EQ(LightsInTree(target->Objects()), 2) << round;
    }
  // The manager gets its viewer only after three loads. Clearing then removes the light from the
  // document and leaves just the head light.
  headless.SetViewer(&v2);
  headless.ClearScene();
  EXPECT_EQ(LightsInTree(headless.Objects()), 1);
}


// Captures the log lines written while it lives.
struct LogCapture {
  // The sink keeps a reference to this stream, so the stream has to live as long as the logger can
  // be written to.
  std::ostringstream out;
  // Initialised before the constructor body runs, so it holds the logger that was the default
  // before the swap.
  std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  LogCapture() {
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    // Writes the bare message without time or level, so a test can look at the text alone.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
  }
  // Puts the earlier logger back before the members are destroyed, so later messages no longer go
  // to a stream that is gone.
  ~LogCapture() { spdlog::set_default_logger(previous); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

// Objects of types no class is registered for (a newer program's, or one
// whose part is not linked) survive a load and a save unchanged.
TEST(SceneDocument, ObjectsOfUnknownTypesAreKept) {
  RegisterTestClasses();
  const char* xml = R"(<XML type="Kelmoria scene" version="1"><blockpool><children>
      <object type="TGLBlock" name="B" version="1"><snappoints/><children>
      <object type="TGLZukunft" name="Z"><radius>0.25</radius><farbe a="1">grün</farbe></object>
      </children></object></children></blockpool>
      <sceneqvo><children>
      <object type="TGLSchrank" name="S1"><id>7</id><layer>2</layer><breite>1.6</breite><children><object type="X"/></children></object>
      <object type="TGLObjectContainer" name="G"><id>8</id><layer>1</layer><isgroup>True</isgroup><children>
        <object type="TGLSchrank" name="S2"><id>9</id><breite>0.8</breite></object>
        <object type="TMyGLGraphic" name="T"><id>10</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe>
        <children><object><blockname>B</blockname><blockversion>1</blockversion><materialname/></object></children></object>
      </children></object>
      </children></sceneqvo></XML>)";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml));
  LogCapture log;
  TGLSceneManager m(false, nullptr, nullptr);
  m.LoadFromXML(doc.child("XML"));
  // S1, G, S2 and T. The object nested inside S1 has no id and is not counted: it stays part of
  // the XML kept for S1.
  EXPECT_EQ(m.CountObjects(), 4);
  EXPECT_EQ(m.IDList, (std::vector<int>{7, 8, 9, 10}));
  const auto lines = log.Lines();
  // TGLSchrank occurs twice but is reported once, and the type nested inside it is not reported at
  // all. The block pool is read before the scene, so its unknown type comes first.
  ASSERT_EQ(lines.size(), 2u);  // one line per type, not per object
  EXPECT_NE(lines[0].find("TGLZukunft"), std::string::npos);
  EXPECT_NE(lines[1].find("TGLSchrank"), std::string::npos);

  pugi::xml_document again;
  m.SaveToXML(again.append_child("XML"), false);
  const auto in = doc.child("XML"), out = again.child("XML");
  const auto block = [](pugi::xml_node r) { return r.child("blockpool").child("children").first_child().child("children").first_child(); };
  EXPECT_EQ(Text(block(out)), Text(block(in)));
  const auto top = [](pugi::xml_node r) { return r.child("sceneqvo").child("children"); };
  EXPECT_EQ(Text(top(out).first_child()), Text(top(in).first_child()));
  // The kept object inside the group has no layer in the document, and none may be added when it
  // is written. The group itself is of a known type and is not compared here.
  EXPECT_EQ(Text(top(out).first_child().next_sibling().child("children").first_child()),
            Text(top(in).first_child().next_sibling().child("children").first_child()));

  // Pasted as a block, a kept object takes a fresh id like any other.
  pugi::xml_document blockDoc;
  const std::vector<int> ids{7};
  m.SaveBlockXML(blockDoc.append_child("XML"), false, false, &ids);
  std::vector<int> o, n;
  TGLObjectContainer* pasted = m.LoadBlockXML(blockDoc.child("XML"), o, n, false, false);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(o, std::vector<int>{7});
  EXPECT_EQ(pasted->ID(), n.at(0));
  // The original with id 7 is still in the scene, so the copy cannot keep that number, and for the
  // same reason its name becomes S1_1.
  EXPECT_NE(pasted->ID(), 7);
  EXPECT_EQ(pasted->Name, "S1_1");
  pugi::xml_document third;
  m.SaveToXML(third.append_child("XML"), false);
  auto last = top(third.child("XML")).last_child();
  EXPECT_STREQ(last.attribute("type").value(), "TGLSchrank");
  // A kept object is written from its stored XML, so the new id has to be put into that XML as
  // well, while its other values stay as they were read.
  EXPECT_EQ(XMLStrToInt(last.child("id").text().get()), pasted->ID());
  EXPECT_STREQ(last.child("breite").text().get(), "1.6");
}


// Names made unique while pasting: taken by placed objects, by parts
// inside them, or by objects of the same paste.
TEST(SceneDocument, PastedNamesAvoidEveryNameBelowTheRoot) {
  RegisterTestClasses();
  TGLSceneManager m(false, nullptr, nullptr);
  // Takes two names in the scene: A for the graphic and P for the proxy inside it. Names of inner
  // parts count as taken too, which is why the pasted P is renamed.
  AddGraphic(m, "A")->AddProxy(nullptr, "")->Name = "P";
  pugi::xml_document doc;
  doc.load_string(R"(<XML type="Kelmoria block" version="1"><sceneqvo><children>
      <object type="TMyGLGraphic" name="A"><id>1</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe></object>
      <object type="TGLObjectContainer" name="A"><id>2</id><layer>1</layer><isgroup>True</isgroup><children>
        <object type="TMyGLGraphic" name="A"><id>3</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe></object>
        <object type="TMyGLGraphic" name="P"><id>4</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe></object>
      </children></object></children></sceneqvo></XML>)");
  std::vector<int> o, n;
  TGLObjectContainer* pasted = m.LoadBlockXML(doc.child("XML"), o, n, false, false);
  ASSERT_TRUE(pasted && pasted->Count() == 2);
  // Each further try appends the next number to the last one tried. The first A finds A taken and
  // becomes A_1; the group finds A and A_1 taken and becomes A_1_2; the graphic inside it goes one
  // further to A_1_2_3.
  EXPECT_EQ(pasted->Children(0)->Name, "A_1");
  EXPECT_EQ(pasted->Children(1)->Name, "A_1_2");
  EXPECT_EQ(pasted->Children(1)->Children(0)->Name, "A_1_2_3");
  EXPECT_EQ(pasted->Children(1)->Children(1)->Name, "P_1");
  // The name list is in use only during a paste or load and must be switched off afterwards, or
  // later names would be checked against an outdated list.
  EXPECT_FALSE(m.Sceneqvo->Names.Active());
  // Outside a paste the tree itself answers.
  EXPECT_EQ(m.Sceneqvo->UniqueName("P_1"), "P_1_1");
}

// A placed object reading its keys and values of its own in one walk; it
// takes the name its "rename" value gives and has a part named by "part".
class TSelfNamed : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  const char* ClassName() const override { return "TSelfNamed"; }
  // The order fixes the indices used on reading: 0 is the new name, 2 the part. Reordering the
  // names means changing those indices too.
  static constexpr std::array<std::string_view, 3> OwnNames{"rename", "farbe", "part"};
  // Handles into the document that was read, so they are valid only as long as that document
  // lives. A value that is missing gives an empty node.
  std::array<pugi::xml_node, 3> Own;
  // Reads the container's keys and fetches its own values in the same call. The tests against the
  // present nodes are about the element, not its text: an empty rename element sets an empty name,
  // a missing one leaves the name alone.
  void LoadFromXML(pugi::xml_node Node) override {
    Own = LoadContainerKeys(Node, OwnNames);
    if (Own[0]) Name = Own[0].text().get();
    if (Own[2]) AddNewChild<TGLDummyCube>()->Name = Own[2].text().get();
  }
};

// Read in one walk, the keys are those read on their own, and the values
// of its own the first of their names, wherever they stand.
TEST(SceneDocument, KeysAndOwnValuesInOneWalk) {
  // The cases cover the usual order, own values before the keys, repeated elements (two farbe, two
  // id), an empty own value without isgroup, and an id that is no number.
  const char* cases[] = {
      "<object><id>7</id><layer>2</layer><isgroup>True</isgroup><position>1 2 3;</position><farbe>rot</farbe></object>",
      "<object><farbe>rot</farbe><rename>X</rename><scale>2 2 2;</scale><isgroup>0</isgroup><layer>-1</layer><id>3</id></object>",
      "<object><id>1</id><farbe>a</farbe><layer>1</layer><farbe>b</farbe><isgroup>False</isgroup><id>9</id><up>1 0 0;</up></object>",
      "<object><id>1</id><layer>1</layer><rename/></object>",
      "<object><id>x</id><layer>1</layer><isgroup>False</isgroup></object>",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text));
    const auto node = doc.child("object");
    TSelfNamed walked(nullptr), looked(nullptr);
    std::string walkedError = "none", lookedError = "none";
    try {
      walked.LoadFromXML(node);
    } catch (const std::exception& e) {
      walkedError = e.what();
    }
    try {
      // As the keys alone are read, the values looked up by name.
      TGLObjectContainer& keys = looked;
      // The qualified call bypasses the override, so only the container's keys are read and the
      // object serves as the yardstick for the walk.
      keys.TGLObjectContainer::LoadFromXML(node);
    } catch (const std::exception& e) {
      lookedError = e.what();
    }
    // The test does not fix which cases fail, only that both ways agree, down to the message.
    // After a failure the objects may be half read and are not compared.
    EXPECT_EQ(walkedError, lookedError);
    if (walkedError != "none") continue;
    EXPECT_EQ(walked.ID(), looked.ID());
    EXPECT_EQ(walked.Layer, looked.Layer);
    EXPECT_EQ(walked.IsGroup, looked.IsGroup);
    EXPECT_EQ(walked.Position(), looked.Position());
    EXPECT_EQ(walked.Up(), looked.Up());
    EXPECT_EQ(walked.Scale(), looked.Scale());
    // Looking up a child by name gives the first match, so in the case with two farbe elements the
    // walk must also return the one holding a. Where a value is missing, both sides are empty
    // nodes and equal.
    for (std::size_t k = 0; k < TSelfNamed::OwnNames.size(); ++k)
      EXPECT_EQ(walked.Own[k], node.child(std::string(TSelfNamed::OwnNames[k]).c_str())) << TSelfNamed::OwnNames[k];
  }
}

// The names read with the objects of a scene, those their own readers
// give them and their parts are taken for the members of a later group;
// parts of the group being read count once it is read.
TEST(SceneDocument, NamesGivenWhileLoadingAreTakenForLaterMembers) {
  RegisterTestClasses();
  RegisterPlacedObjectClass("TSelfNamed", [](TGLSceneManager& m) { return std::make_unique<TSelfNamed>(&m); });
  const auto member = [](const char* type, const char* name, const char* own) {
    return std::string("<object type=\"") + type + "\" name=\"" + name +
           "\"><id>0</id><layer>1</layer><isgroup>False</isgroup><farbe>rot</farbe>" + own + "</object>";
  };
  // The first member brings a part named Q and a later member is called Q as well. That member
  // keeps its name, since parts inside the group count only once the group is read. The last
  // member bears the name of the group itself and becomes G_1 in each case.
  const std::string group = std::string("<object type=\"TGLObjectContainer\" name=\"G\"><id>0</id><layer>1</layer>") +
                            "<isgroup>True</isgroup><children>" + member("TSelfNamed", "M", "<part>Q</part>") +
                            member("TMyGLGraphic", "A", "") + member("TMyGLGraphic", "B", "") + member("TMyGLGraphic", "P", "") +
                            member("TMyGLGraphic", "Q", "") + member("TMyGLGraphic", "G", "") + "</children></object>";
  // In the first case the earlier object is read as A, renames itself to B and gets a part P, so
  // all three names are taken: A_1, B_1 and P_1. In the second only A is taken. In the third
  // nothing comes before the group, so only G gives way.
  const struct {
    std::string before;
    std::vector<std::string> names;  // of the group's members
  } cases[] = {
      {member("TSelfNamed", "A", "<rename>B</rename><part>P</part>"), {"M", "A_1", "B_1", "P_1", "Q", "G_1"}},
      {member("TMyGLGraphic", "A", ""), {"M", "A_1", "B", "P", "Q", "G_1"}},
      {"", {"M", "A", "B", "P", "Q", "G_1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    TGLSceneManager m(false, nullptr, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<sceneqvo><children>" + c.before + group + "</children></sceneqvo>").c_str()));
    m.Sceneqvo->LoadFromXML(doc.child("sceneqvo"));
    ASSERT_GE(m.Sceneqvo->Count(), 1);
    // The group is the last child whether or not an object precedes it, so this works for the
    // empty case too.
    const auto* g = m.Sceneqvo->Children(m.Sceneqvo->Count() - 1);
    std::vector<std::string> names;
    for (int i = 0; i < g->Count(); ++i) names.push_back(g->Children(i)->Name);
    EXPECT_EQ(names, c.names);
    EXPECT_FALSE(m.Sceneqvo->Names.Active());
  }
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// Head lights (layer -2) by camera, and every light anywhere in the tree.
struct LightCount {
  // The head lights are found only directly below cameras, while the total covers the whole tree.
  // A head light left behind elsewhere therefore shows as a total that is too high.
  int all = 0, head = 0, onViewerCamera = 0;
  static LightCount Of(TGLSceneManager& m) {
    LightCount c;
    c.all = LightsInTree(m.Objects());
    for (int i = 0; i < m.CameraManager->Count(); ++i) {
      auto* cam = m.CameraManager->Children(i);
      for (int k = 0; k < cam->Count(); ++k)
        if (auto* l = dynamic_cast<TGLLight*>(cam->Children(k)); l && l->Layer == -2) {
          ++c.head;
          // The viewer is checked first because a manager may have none; the count on its camera
          // then stays 0.
          if (m.Viewer() && m.Viewer()->Camera() == cam) ++c.onViewerCamera;
        }
    }
    return c;
  }
};

// Counts the lights written to a document, or with the flag set just those on layer -2. If the
// section is missing, the chain of empty nodes yields no children and the result is 0.
int DocumentLights(const pugi::xml_node& root, bool headOnly) {
  int n = 0;
  for (auto o : root.child("lightmanager").child("children").children("object"))
    n += !headOnly || std::string(o.child("layer").text().get()) == "-2";
  return n;
}

TEST(SceneDocument, HeadLightOverSaveAndLoadCycles) {
  FakeViewer v;
  TGLSceneManager m(false, nullptr, &v);
  m.ClearScene();
  m.LightManager->AddLight()->Name = "Licht1";
  m.LightManager->AddLight()->Name = "Licht2";
  m.CameraManager->AddCamera("Kamera1");
  m.CameraManager->ActivateCamera("Kamera1");
  // Each round saves what the round before loaded, so a head light slipping into the document, or
  // one left in the tree, would add up and break the fixed counts.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    pugi::xml_document doc;
    m.SaveToXML(doc.append_child("XML"), false);
    EXPECT_EQ(DocumentLights(doc.child("XML"), false), 2);
    EXPECT_EQ(DocumentLights(doc.child("XML"), true), 0);
    m.LoadFromXML(doc.child("XML"));
    const LightCount c = LightCount::Of(m);
    EXPECT_EQ(m.LightManager->Count(), 2);
    EXPECT_EQ(c.head, 1);
    EXPECT_EQ(c.onViewerCamera, 1);
    EXPECT_EQ(c.all, 3);
    // Switching views moves the one head light.
    m.CameraManager->ActivateCamera(Std2DCameraName);
    m.CameraManager->ActivateCamera("Kamera1");
    EXPECT_EQ(LightCount::Of(m).head, 1);
  }
  // A block document carries no lights at all.
  pugi::xml_document block;
  // An empty list, not a null pointer as in the fixture's test: it selects nothing, and the light
  // section must be missing entirely rather than empty.
  const std::vector<int> none;
  m.SaveBlockXML(block.append_child("XML"), false, false, &none);
  EXPECT_FALSE(block.child("XML").child("lightmanager"));
}

// A manager that gets its viewer after loading (the block viewer's and
// the print preview's way) still has exactly one head light, on the
// viewer's camera, once a camera is activated.
TEST(SceneDocument, HeadLightWhenTheViewerComesLater) {
  TGLSceneManager source(false, nullptr, nullptr);
  source.LightManager->AddLight()->Name = "Licht1";
  pugi::xml_document doc;
  source.SaveToXML(doc.append_child("XML"), false);

  FakeViewer v1, v2;
  TGLSceneManager m(false, nullptr, &v1);
  m.LoadFromXML(doc.child("XML"));
  // Leaves the head light on the 2D camera when the first viewer is taken away, so the later
  // activations have to move it from there.
  m.CameraManager->ActivateCamera(Std2DCameraName);
  m.SetViewer(nullptr);
  m.SetViewer(&v2);
  // Goes to the 2D camera and back, so a head light left on the camera just quit would show as a
  // second one. The total stays at 2: Licht1 and the head light.
  for (const char* camera : {StandardCameraName, Std2DCameraName, StandardCameraName}) {
    m.CameraManager->ActivateCamera(camera);
    const LightCount c = LightCount::Of(m);
    EXPECT_EQ(c.head, 1) << camera;
    EXPECT_EQ(c.onViewerCamera, 1) << camera;
    EXPECT_EQ(c.all, 2) << camera;
  }
  pugi::xml_document again;
  m.SaveToXML(again.append_child("XML"), false);
  EXPECT_EQ(DocumentLights(again.child("XML"), false), 1);
}

}  // namespace
}  // namespace kelmoria
