/*
 * Saves scene objects into pugixml documents, checks the text and order of the elements, and reads
 * them back into other objects for comparison. Each save appends one element to the document,
 * which Only then hands to the matching load. Targets often hold a value of their own beforehand,
 * to show whether a missing element leaves it alone or an existing one replaces it. The flag
 * passed to the line and mesh functions leaves the geometry out, and has to be the same for saving
 * and loading.
 */
#include "GLXMLObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "GLSceneManager.h"

namespace kelmoria {
namespace {

// An empty document gives a null node, on which pugixml lookups return empty results instead of
// failing, so a save that wrote nothing shows up in the checks that follow.
pugi::xml_node Only(pugi::xml_node parent) { return parent.first_child(); }

// Names come in document order, so comparing the list checks the order of the elements as well as
// their presence.
std::vector<std::string> ChildNames(pugi::xml_node n) {
  std::vector<std::string> names;
  for (auto c : n.children()) names.emplace_back(c.name());
  return names;
}

TEST(GLXMLObjects, TransformRoundTrip) {
  TGLDummyCube o;
  // The three values cover a fraction, a negative whole number and a small decimal, which must be
  // written as short as they are here: 0.001, not the longer digits of the nearest float.
  o.SetPosition(1.5f, -2, 0.001f);
  o.SetPitchAngle(90);
  o.SetTurnAngle(30);
  o.SetScale({2, 1, 0.5f});
  pugi::xml_document doc;
  auto n = doc.append_child("object");
  SaveTransformToXML(n, o);
  EXPECT_EQ(ChildNames(n), (std::vector<std::string>{"position", "rotation", "up", "direction", "scale"}));
  EXPECT_STREQ(n.child("position").text().get(), "1.5 -2 0.001;");
  // The rotation is written as pitch, turn and a third angle, which nothing here sets and which
  // stays 0.
  EXPECT_STREQ(n.child("rotation").text().get(), "90 30 0;");

  TGLDummyCube back;
  LoadTransformFromXML(n, back);
  for (std::size_t i = 0; i < 3; ++i) {
    // The axes may differ by rounding, while position, rotation and scale below must come back as
    // exactly the same floats.
    EXPECT_NEAR(back.Up()[i], o.Up()[i], 1e-6f);
    EXPECT_NEAR(back.Direction()[i], o.Direction()[i], 1e-6f);
  }
  EXPECT_EQ(back.Position(), o.Position());
  EXPECT_EQ(back.Rotation(), o.Rotation());
  EXPECT_EQ(back.Scale(), o.Scale());
}

// Read into an object turned or not, the axes come out as setting them
// one after the other gives them, the plain axes included.
TEST(GLXMLObjects, AxesReadAsSetWhateverTheObjectHadBefore) {
  // Two of the cases only look like the plain axes: "-0 1 0;" differs in the sign of a zero, and
  // "0 2 0;" is not of unit length. Both must still end as the setters would leave them.
  const struct {
    const char* up;
    const char* direction;
    float turnedBefore;
  } cases[] = {
      {"0 1 0;", "0 0 1;", 0}, {"0 1 0;", "0 0 1;", 30}, {"0 0 1;", "0 -1 0;", 0},
      {"0 1 0;", "1 0 0;", 0}, {"-0 1 0;", "0 0 1;", 0}, {"0 2 0;", "0 0 1;", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.up) + " " + c.direction + " " + std::to_string(c.turnedBefore));
    pugi::xml_document doc;
    auto n = doc.append_child("object");
    AddXMLValue(n, "up", c.up);
    AddXMLValue(n, "direction", c.direction);
    TGLDummyCube read, set;
    // Both objects start with the same turn, so a difference at the end can only come from the way
    // the axes were put in.
    read.SetTurnAngle(c.turnedBefore);
    set.SetTurnAngle(c.turnedBefore);
    LoadTransformFromXML(n, read);
    TXMLVector3 up, direction;
    XMLStrToVector3(c.up, up);
    XMLStrToVector3(c.direction, direction);
    // The reference sets up before direction. The reader has to match the result of this order.
    set.SetUp(up);
    set.SetDirection(direction);
    // The bytes are compared because == takes -0 and 0 for equal, and a lost sign would go
    // unnoticed.
    EXPECT_EQ(std::memcmp(read.Up().data(), set.Up().data(), sizeof(float) * 3), 0);
    EXPECT_EQ(std::memcmp(read.Direction().data(), set.Direction().data(), sizeof(float) * 3), 0);
  }
}

// The one walk finds for every name the node child(name) finds, whatever
// the order, repeats, gaps and other kinds of nodes among the children.
TEST(GLXMLObjects, FirstChildrenAsTheLookupByName) {
  static constexpr std::array<std::string_view, 4> names{"id", "layer", "position", "scale"};
  // With repeats the first element counts, so the fifth text must give the scale of 5, not 6. The
  // fourth has names that are a start or an extension of a wanted one, such as "i" and "idd"
  // beside "id", which must not match. An empty element like <layer/> is still found, and a name
  // that is absent gives a null node.
  const char* cases[] = {
      "<o><id>1</id><layer>2</layer><position>3</position><scale>4</scale></o>",
      "<o><scale>4</scale><position>3</position><layer>2</layer><id>1</id></o>",
      "<o><id>1</id><id>9</id><layer>2</layer><layer>8</layer><scale>4</scale></o>",
      "<o>text<id>1</id><!--c--><positions>x</positions><i>0</i><idd>0</idd><scale>4</scale></o>",
      "<o><other/><scale>5</scale><id>1</id><scale>6</scale><position>7</position><layer/></o>",
      "<o/>",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    pugi::xml_document doc;
    // pugixml drops comments by default. Without parse_comments the fourth text would have no
    // comment node among the children for the walk to step over.
    ASSERT_TRUE(doc.load_string(text, pugi::parse_default | pugi::parse_comments));
    const auto o = doc.child("o");
    const auto found = FirstChildren(o, names);
    // Node handles are compared, not their text, so finding a later element of the same name would
    // fail. The copy into a string gives child() the terminated text that a string_view does not
    // promise.
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(found[k], o.child(std::string(names[k]).c_str())) << names[k];
  }
}

TEST(GLXMLObjects, LinesByModeAndOmittedGeometry) {
  struct {
    TLineSplineMode mode;
    const char* written;  // nullptr: no element
  } cases[] = {{TLineSplineMode::lsmLines, "lines"}, {TLineSplineMode::lsmSegments, "segments"}, {TLineSplineMode::lsmBezierSpline, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written ? c.written : "bezier");
    TGLLinesEx line;
    line.Name = "Linie";
    line.SplineMode = c.mode;
    line.LineWidth = 1.5f;
    line.LineColor = {1, 0.5f, 0, 1};
    line.AddNode(0, 0, 0);
    line.AddNode(1, 0.5f, 0);
    // Indices are set in every mode, but only the segments mode may write them.
    line.NodeIndices = {0, 1};
    pugi::xml_document doc;
    SaveLinesToXML(doc, line, false);
    auto n = Only(doc);
    EXPECT_STREQ(n.attribute("type").value(), "TGLLinesEx");
    EXPECT_STREQ(n.child("vertices").text().get(), "\"0 0 0;\";\"1 0.5 0;\";");
    // The Bezier mode is written without a splinemode element, so a reader cannot learn it from
    // the file.
    EXPECT_EQ(static_cast<bool>(n.child("splinemode")), c.written != nullptr);
    EXPECT_EQ(static_cast<bool>(n.child("vertexindices")), c.mode == TLineSplineMode::lsmSegments);

    TGLLinesEx back;
    // The target starts in a mode that no case writes. If it is still there after loading, the
    // missing element left the mode alone, which is what the Bezier case expects.
    back.SplineMode = TLineSplineMode::lsmNURBSCurve;
    LoadLinesFromXML(n, back, false);
    EXPECT_EQ(back.SplineMode, c.written ? c.mode : TLineSplineMode::lsmNURBSCurve);
    EXPECT_FLOAT_EQ(back.LineWidth, 1.5f);
    EXPECT_EQ(back.LineColor, line.LineColor);
    ASSERT_EQ(back.Nodes.size(), 2u);
    EXPECT_EQ(back.Nodes[1].Point, line.Nodes[1].Point);
    EXPECT_EQ(back.NodesAspect, TLineNodesAspect::lnaInvisible);
    if (c.mode == TLineSplineMode::lsmSegments) {
      EXPECT_EQ(back.NodeIndices, line.NodeIndices);
    }
  }

  TGLLinesEx line;
  line.AddNode(1, 2, 3);
  pugi::xml_document doc;
  SaveLinesToXML(doc, line, true);
  // With the geometry omitted there is no vertices element, but the look and the placement are
  // still written.
  EXPECT_EQ(ChildNames(Only(doc)),
            (std::vector<std::string>{"linewidth", "color_diffuse", "splinemode", "position", "rotation", "up", "direction", "scale"}));
  TGLLinesEx kept;
  // This node differs from the (1, 2, 3) of the saved line, so it shows that loading without
  // geometry neither clears nor replaces the nodes.
  kept.AddNode(7, 7, 7);
  LoadLinesFromXML(Only(doc), kept, true);
  ASSERT_EQ(kept.Nodes.size(), 1u);
  EXPECT_EQ(kept.Nodes[0].Point, (TAffineVector{7, 7, 7}));
}

TEST(GLXMLObjects, BadLineWidthRaises) {
  // The line width is required, unlike the spline mode: the first element lacks it, the second
  // writes it with a decimal comma, and both must raise.
  for (const char* xml : {"<object><color_diffuse>1 1 1 1;</color_diffuse></object>", "<object><linewidth>1,5</linewidth></object>"}) {
    SCOPED_TRACE(xml);
    pugi::xml_document doc;
    doc.load_string(xml);
    TGLLinesEx l;
    EXPECT_THROW(LoadLinesFromXML(Only(doc), l, false), EConvertError);
  }
}

TEST(GLXMLObjects, MeshWithSkeletonRoundTrip) {
  TGLFreeForm mesh;
  mesh.Name = "Netz";
  auto* mo = mesh.AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // One normal serves all three corners, so the normal indices {0, 0, 0} differ from the vertex
  // indices and a mix-up of the lists would show.
  mo->Normals = {{0, 0, 1}};
  mo->TexCoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  auto* fg = mo->AddFaceGroup();
  fg->VertexIndices = {0, 1, 2};
  fg->NormalIndices = {0, 0, 0};
  fg->TexCoordIndices = {0, 1, 2};
  // The frame holds the positions of two bones, then their rotations in radians: bone 0 at the
  // origin unturned, bone 1 at (0, 1, 0) with a quarter turn about z.
  mesh.Skeleton.Frames.push_back({{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 1.5707963f}}});
  // Each vertex hangs on one bone with full weight: vertex 0 on bone 0, vertices 1 and 2 on bone
  // 1. This gives the "0 1 1;" expected below.
  mo->VerticesBonesWeights = {{{0, 1}}, {{1, 1}}, {{1, 1}}};
  pugi::xml_document doc;
  SaveMeshToXML(doc, mesh, false);
  auto n = Only(doc);
  EXPECT_STREQ(n.child("skeleton").child("verticesboneid").text().get(), "0 1 1;");

  TGLFreeForm back;
  LoadMeshFromXML(n, back, false);
  ASSERT_EQ(back.MeshObjects.size(), 1u);
  const auto& bm = *back.MeshObjects[0];
  EXPECT_EQ(bm.Vertices, mo->Vertices);
  EXPECT_EQ(bm.Normals, mo->Normals);
  ASSERT_EQ(bm.FaceGroups.size(), 1u);
  EXPECT_EQ(bm.FaceGroups[0]->TexCoordIndices, fg->TexCoordIndices);
  ASSERT_EQ(back.Skeleton.Frames.size(), 1u);
  ASSERT_EQ(back.Skeleton.Frames[0].Rotation.size(), 2u);
  EXPECT_NEAR(back.Skeleton.Frames[0].Rotation[1][2], mesh.Skeleton.Frames[0].Rotation[1][2], 1e-6f);
  // Nothing above gives the saved mesh any root bones, yet the read one has two, as many as the
  // frame has bones.
  ASSERT_EQ(back.Skeleton.RootBones.size(), 2u);
  EXPECT_EQ(back.Skeleton.RootBones[1].BoneID, 1);
  ASSERT_EQ(bm.VerticesBonesWeights.size(), 3u);
  EXPECT_EQ(bm.VerticesBonesWeights[2][0].BoneID, 1);
  EXPECT_FALSE(back.UseMeshMaterials);
  // Bone 1 stands at (0, 1, 0) turned a quarter about z: its matrix, and
  // the vertices in the frames of their bones.
  const TMatrix m1 = back.Skeleton.BoneMatrix(1);
  // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the bone's position adds another (0, 1, 0),
  // which gives (0, 2, 0).
  const TAffineVector moved = VectorTransform({1, 0, 0}, m1);
  EXPECT_NEAR(moved[0], 0, 1e-5f);
  EXPECT_NEAR(moved[1], 2, 1e-5f);
  ASSERT_EQ(bm.BoneRelativeVertices.size(), 3u);
  // Vertex 1 at (1, 0, 0) is (1, -1, 0) from bone 1, and turning that back a quarter gives (-1,
  // -1, 0). Vertex 2 lies on bone 1 and vertex 0 on bone 0, so both become zero.
  const TAffineVector expected[3] = {{0, 0, 0}, {-1, -1, 0}, {0, 0, 0}};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(bm.BoneRelativeVertices[i][k], expected[i][k], 1e-5f) << i << " " << k;
  // Written again, the element is the one read (its name is the caller's).
  back.Name = mesh.Name;
  pugi::xml_document again;
  SaveMeshToXML(again, back, false);
  std::ostringstream a, b;
  doc.save(a);
  again.save(b);
  // Comparing the whole text also covers the elements that have no check of their own above.
  EXPECT_EQ(b.str(), a.str());
}

TEST(GLXMLObjects, MeshWithoutFaceGroupOrSkeleton) {
  TGLFreeForm mesh;
  mesh.AddMeshObject()->Vertices = {{1, 2, 3}};
  pugi::xml_document doc;
  SaveMeshToXML(doc, mesh, false);
  auto n = Only(doc);
  // The index elements are written even without a face group. Reading them back makes one empty
  // group, so the mesh returns with one group where it had none.
  for (const char* key : {"vertexindices", "normalindices", "texcoordindices"}) {
    ASSERT_TRUE(n.child(key)) << key;
    EXPECT_STREQ(n.child(key).text().get(), "");
  }
  EXPECT_FALSE(n.child("skeleton"));
  TGLFreeForm back;
  back.Skeleton.Frames.emplace_back();  // untouched without a skeleton element
  LoadMeshFromXML(n, back, false);
  ASSERT_EQ(back.MeshObjects[0]->FaceGroups.size(), 1u);
  EXPECT_TRUE(back.MeshObjects[0]->FaceGroups[0]->VertexIndices.empty());
  EXPECT_EQ(back.Skeleton.Frames.size(), 1u);
  EXPECT_TRUE(back.MeshObjects[0]->VerticesBonesWeights.empty());

  pugi::xml_document omitted;
  SaveMeshToXML(omitted, mesh, true);
  EXPECT_FALSE(Only(omitted).child("vertices"));
  // The target still holds the mesh from the first load, and loading an element without geometry
  // must keep it.
  LoadMeshFromXML(Only(omitted), back, true);
  EXPECT_EQ(back.MeshObjects[0]->Vertices, mesh.MeshObjects[0]->Vertices);
}

TEST(GLXMLObjects, SpaceTextBindsTheScenesLibrary) {
  TGLSceneManager scene(false, nullptr, nullptr);
  TGLSpaceText text;
  text.Name = "Zeile";
  text.Text = "Empfang";
  text.FontName = "Tahoma";
  text.Material.FrontProperties.Diffuse = {0, 0, 1, 1};
  text.Material.LibMaterialName = "Blau";
  pugi::xml_document doc;
  SaveSpaceTextToXML(doc, text);
  EXPECT_EQ(ChildNames(Only(doc)), (std::vector<std::string>{"color_diffuse", "materialname", "font", "text", "position",
                                                             "rotation", "up", "direction", "scale"}));
  // The text has to stand in the scene's tree before it is loaded: the test expects its material
  // to end up with the library of that scene's manager.
  auto* back = scene.Sceneqvo->AddNewChild<TGLSpaceText>();
  LoadSpaceTextFromXML(Only(doc), *back);
  EXPECT_EQ(back->Text, "Empfang");
  EXPECT_EQ(back->FontName, "Tahoma");
  EXPECT_EQ(back->Material.LibMaterialName, "Blau");
  // The one colour in the file also reaches the back side, although only the front was set before
  // saving.
  EXPECT_EQ(back->Material.BackProperties.Diffuse, text.Material.FrontProperties.Diffuse);
  EXPECT_EQ(back->Material.MaterialLibrary, &scene.MaterialManager->MaterialLibrary);
  // No element carries the extrusion, so this value does not come from the file.
  EXPECT_FLOAT_EQ(back->Extrusion, 0.01f);
}

}  // namespace
}  // namespace kelmoria
