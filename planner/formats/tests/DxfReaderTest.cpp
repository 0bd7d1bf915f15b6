/*
 * Reads DXF text and fixture files into drawings and checks the entities, layers and prompts that
 * come out. Most tests build a small file from lines of group codes and values, write it to the
 * temporary folder through ReadText and collect the entities of one class with All. The reader's
 * questions and warnings go through hooks that the fixture points at a log, so a test can compare
 * what the user would have seen and in which order. Line numbers in expected messages follow from
 * the lines put before the tested entity, so a line added to a shared prefix shifts them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "DXF_Reader.h"
#include "DXF_structs.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

// Takes the place of the dialogs. All three kinds go into one log with their kind in front, so
// their order can be checked too, such as the warning that follows a declined question.
class TRecordedPrompts {
 public:
  void Warning(const std::string& text, const std::string& caption) {
    log.push_back("warning[" + caption + "] " + text);
  }
  bool Confirm(const std::string& text, const std::string& caption) {
    log.push_back("confirm[" + caption + "] " + text);
    return answer;
  }
  void Message(const std::string& text) { log.push_back("message " + text); }
  std::vector<std::string> log;
  // true lets the reader go on with the next entity, false makes it stop with the warning "User
  // aborted".
  bool answer = true;
};

class DxfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks live outside the fixture and capture this, so they must not be called once the
    // fixture object is gone.
    PlannerFormatsSlots().DXFWarning = [this](const std::string& t, const std::string& c) { prompts.Warning(t, c); };
    PlannerFormatsSlots().DXFConfirm = [this](const std::string& t, const std::string& c) { return prompts.Confirm(t, c); };
    PlannerFormatsSlots().DXFMessage = [this](const std::string& t) { prompts.Message(t); };
  }
  // Assigning an empty value drops all three lambdas, so a later test does not call into a
  // destroyed fixture.
  void TearDown() override { PlannerFormatsSlots() = {}; }

  // Each call overwrites the same in.dxf. A drawing comes back even when the reading broke off, so
  // a test has to look at Log to learn whether the text was accepted.
  std::unique_ptr<DXF_Object> ReadText(const std::string& text, std::vector<std::string>* skipped = nullptr) {
    const auto path = testing::TempDir() / "in.dxf";
    testing::WriteFile(path, text);
    return DXF_Object::CreateFromFile(path.string(), skipped);
  }
  std::unique_ptr<DXF_Object> ReadFixture(const std::string& name) {
    return DXF_Object::CreateFromFile((testing::SourceDir() / "planner/formats/tests/data/dxf" / name).string(),
                                      nullptr);
  }
  // One entry per prompt, each closed by LF; a message may itself contain CR LF in the middle.
  // Without prompts the result is the empty string, which is how the tests check for a quiet read.
  std::string Log() const {
    std::string r;
    for (const auto& l : prompts.log) r += l + "\n";
    return r;
  }

  TRecordedPrompts prompts;
};

// Lines joined with LF.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string r;
  for (const char* l : lines) r += std::string(l) + "\n";
  return r;
}

// Empty HEADER and TABLES sections, 12 lines. Every section the reader
// looks for and misses costs a pass over the rest of the file, and the line
// counter counts every pass, so files whose line numbers are checked have
// all sections.
const std::string kEmptyHead =
    Lines({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "ENDSEC"});

// All four sections, the entities holding these lines (from line 23 on).
std::string EntitiesFile(const std::string& body) {
  return kEmptyHead + Lines({"0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}) + body +
         Lines({"0", "ENDSEC", "0", "EOF"});
}

// Names are compared exactly, so walls and WALLS differ, and of several layers with one name the
// first is returned. The drawing keeps ownership.
DXF_Layer* FindLayer(DXF_Object& d, const std::string& name) {
  for (auto& l : d.Layers)
    if (l->Name == name) return l.get();
  return nullptr;
}

// Collects pointers in the order of layers, then lists, then entities, so an index into the result
// depends on the layer an entity is in. Only the layers' own lists are walked: what a block holds
// is not found here and has to be reached through its Entities. The pointers are valid only while
// the drawing lives.
template <class T>
std::vector<T*> All(DXF_Object& d) {
  // The exact type is compared as well, because the cast alone would also accept classes derived
  // from T.
  std::vector<T*> r;
  for (auto& layer : d.Layers)
    for (auto& list : layer->Lists)
      for (auto& e : list->Entities)
        if (auto* t = dynamic_cast<T*>(e.get()); t && typeid(*t) == typeid(T)) r.push_back(t);
  return r;
}

// Comparing the written text covers whatever an entity saves without needing an equality operator
// for each class. The layer name is fixed, so it cannot cause a difference.
std::string Written(const DXF_Entity& e) {
  std::ostringstream out;
  e.WriteToDXF(out, "L");
  return out.str();
}

// ---- round trips -------------------------------------------------------------

TEST_F(DxfReader, EveryEntityClassReadsBackAsWritten) {
  using TMake = std::function<std::unique_ptr<DXF_Entity>()>;
  const Point3D up{0, 0, 1};
  const Point3D tilted = NormalizePoint3D({0.3, -0.4, 0.8});
  struct {
    const char* name;
    TMake make;
  } cases[] = {
      {"point",
       [&] {
         return std::make_unique<Point_>(up, Point3D{1, -2, 3.5}, 1);
       }},
      {"point in an OCS",
       [&] {
         return std::make_unique<Point_>(tilted, Point3D{1, 2, 3}, 2);
       }},
      {"text",
       [&] {
         return std::make_unique<Text_>(up, Point3D{1, 2, 0}, Point3D{}, "Wand äöü", 2.5, 3, 0);
       }},
      {"right text",
       [&] {
         return std::make_unique<Text_>(up, Point3D{1, 2, 0}, Point3D{9, 2, 0}, "R", 1, 3, 2);
       }},
      {"attribute",
       [&] {
         return std::make_unique<Attrib_>(up, Point3D{1, 1, 0}, Point3D{}, "17", "NR", 1, 0, 0.5, 4);
       }},
      {"attribute definition",
       [&] { return std::make_unique<Attdef_>(up, Point3D{}, Point3D{}, "1", "NR", "Nummer?", 0, 0, 0.5, 4); }},
      {"insert",
       [&] {
         return std::make_unique<Insert_>(tilted, Point3D{4, 5, 6}, Point3D{2, -1, 3}, 33.5, 5, 0,
                                          std::vector<std::unique_ptr<DXF_Entity>>{}, "NOWHERE");
       }},
      {"line",
       [&] {
         return std::make_unique<Line_>(Point3D{-1, -2, -3}, Point3D{1e6, 0.0001, 7}, 6);
       }},
      {"circle",
       [&] {
         return std::make_unique<Circle_>(Point3D{0, 0, -1}, Point3D{1, 1, 0}, 2, 1);
       }},
      {"arc",
       [&] {
         return std::make_unique<Arc_>(up, Point3D{0, 0, 0}, 1, 350, 20, 2);
       }},
      {"open polyline",
       [&] {
         return std::make_unique<Polyline_>(up, std::vector<Point3D>{{0, 0, 0}, {1, 0, 2}, {2, 5, 0}}, 3, false);
       }},
      {"closed polyline in an OCS",
       [&] {
         return std::make_unique<Polyline_>(tilted, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3, true);
       }},
      {"four-corner face",
       [&] {
         return std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, 1, true);
       }},
      {"three-corner face",
       [&] {
         return std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, 1, true);
       }},
      {"solid",
       [&] {
         return std::make_unique<Solid_>(Point3D{0, 0, -1},
                                         std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 2, 0.75);
       }},
      {"polygon mesh",
       [&] {
         std::vector<Point3D> v;
         // Rows of N = 3 points follow one another: i = 4 gives column 1 in row 1, the point (1,
         // 1, 4).
         for (int i = 0; i < 6; ++i) v.push_back({double(i % 3), double(i / 3), double(i)});
         return std::make_unique<Polygon_mesh_>(2, 3, v, 1 | 32, 4);
       }},
      {"polyface mesh",
       [&] {
         TPolyfaceRecord quad, tri;
         // In memory the indexes count from 0, and -1 marks the missing fourth corner of a
         // triangle. The file counts from 1, so writing and reading have to shift in opposite
         // directions.
         quad.index = {0, 1, 2, 3};
         tri.index = {3, 2, 4, -1};
         return std::make_unique<Polyface_mesh_>(
             std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 2, 1}},
             std::vector<TPolyfaceRecord>{quad, tri}, 5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DXF_Object drawing("d");
    drawing.CreateLayer("L", false)->ColorIndex = 7;
    auto original = c.make();
    // Text and class name are taken now, because the entity is moved into the layer before the
    // file is written.
    const std::string expected = Written(*original);
    const std::string className = original->ClassName();
    std::unique_ptr<DXF_Entity> e = std::move(original);
    drawing.AddEntityToLayer(e, "L");
    const auto path = (testing::TempDir() / "roundtrip.dxf").string();
    drawing.SaveToFile(path);
    auto read = DXF_Object::CreateFromFile(path, nullptr);
    DXF_Layer* layer = FindLayer(*read, "L");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->Count(), 1);
    EXPECT_EQ(layer->ListNames[0], className);
    ASSERT_EQ(layer->Lists[0]->Entities.size(), 1u);
    EXPECT_EQ(Written(*layer->Lists[0]->Entities[0]), expected);
    EXPECT_EQ(layer->ColorIndex, 7);
  }
  EXPECT_EQ(Log(), "");
}

// For both classes group 1 goes to Text and group 2 to Tag; the definition also has group 3, which
// goes to Prompt. The round trip alone would not notice two groups swapped in the writer and the
// reader alike, so the file is spelled out here.
TEST_F(DxfReader, AttributeTagAndValueKeepTheirGroups) {
  auto d = ReadText(EntitiesFile(Lines({"0", "ATTRIB", "8", "A", "1", "value 17", "2", "NUMBER", "40", "1",
                                        "0", "ATTDEF", "8", "A", "1", "default",  "2", "TAG",    "3",  "Frage"})));
  const auto attribs = All<Attrib_>(*d);
  const auto attdefs = All<Attdef_>(*d);
  ASSERT_EQ(attribs.size(), 1u);
  ASSERT_EQ(attdefs.size(), 1u);
  EXPECT_EQ(attribs[0]->Tag, "NUMBER");
  EXPECT_EQ(attribs[0]->Text, "value 17");
  EXPECT_EQ(attdefs[0]->Tag, "TAG");
  EXPECT_EQ(attdefs[0]->Text, "default");
  EXPECT_EQ(attdefs[0]->Prompt, "Frage");
}

// ---- files of the peer -----------------------------------------------------

TEST_F(DxfReader, PeerFilesReadIntoTheSameEntities) {
  for (const char* name : {"ezdxf_r12.dxf", "ezdxf_r2000.dxf"}) {
    SCOPED_TRACE(name);
    // The log grows over all reads of a test, so it is emptied before each file.
    prompts.log.clear();
    auto d = ReadFixture(name);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(d->Name, name);
    EXPECT_TRUE(SamePoint3D(d->ExtMin, {-1.5, -2.25, 0}));
    EXPECT_TRUE(SamePoint3D(d->ExtMax, {12, 10.5, 0}));
    ASSERT_NE(FindLayer(*d, "WALLS"), nullptr);
    EXPECT_EQ(FindLayer(*d, "WALLS")->ColorIndex, 1);
    EXPECT_EQ(FindLayer(*d, "FURNITURE")->ColorIndex, 3);
    EXPECT_EQ(FindLayer(*d, "TEXTS")->ColorIndex, 5);
    EXPECT_EQ(FindLayer(*d, "SKIPPED"), nullptr);

    const auto lines = All<Line_>(*d);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(SamePoint3D(lines[0]->EndPoint, {10, 0, 0}));
    EXPECT_EQ(lines[0]->ColorIndex, 1);  // by layer
    EXPECT_TRUE(SamePoint3D(lines[1]->EndPoint, {10, 8, 2.5}));
    EXPECT_EQ(lines[1]->ColorIndex, 2);

    const auto circles = All<Circle_>(*d);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_TRUE(SamePoint3D(circles[0]->Position, {5, 4, 0}));
    EXPECT_EQ(circles[0]->Radius, 1.5);
    EXPECT_EQ(circles[0]->ColorIndex, 3);

    const auto arcs = All<Arc_>(*d);
    ASSERT_EQ(arcs.size(), 1u);
    // DXF gives arc angles in degrees but the entity keeps radians, so the value is turned back
    // here: 45 degrees are held as about 0.785.
    EXPECT_DOUBLE_EQ(arcs[0]->StartAngle * 180 / std::acos(-1.0), 45);
    EXPECT_DOUBLE_EQ(arcs[0]->EndAngle * 180 / std::acos(-1.0), 170);
    EXPECT_EQ(arcs[0]->Radius, 3);
    EXPECT_EQ(arcs[0]->ColorIndex, 4);

    const auto polylines = All<Polyline_>(*d);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_TRUE(polylines[0]->Closed);
    EXPECT_EQ(polylines[0]->Count(), 4);
    EXPECT_FALSE(polylines[1]->Closed);
    ASSERT_EQ(polylines[1]->Count(), 3);
    EXPECT_TRUE(SamePoint3D(polylines[1]->Vertices[2], {2, 0, 2}));

    const auto faces = All<Face3D_>(*d);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0]->Count(), 4);
    EXPECT_EQ(faces[1]->Count(), 3);
    EXPECT_TRUE(SamePoint3D(faces[1]->Vertices[2], {0, 1, 1}));

    const auto polyfaces = All<Polyface_mesh_>(*d);
    ASSERT_EQ(polyfaces.size(), 1u);
    EXPECT_EQ(polyfaces[0]->Count(), 5);
    ASSERT_EQ(polyfaces[0]->FaceCount(), 2);
    EXPECT_EQ(polyfaces[0]->Faces[1].index[3], -1);
    // Faces hold positions in Vertices and not points, so the third corner of the second face is
    // looked up through its index.
    const Point3D apex = polyfaces[0]->Vertices[polyfaces[0]->Faces[1].index[2]];
    EXPECT_TRUE(SamePoint3D(apex, {0.5, 0.5, 1}));

    const auto meshes = All<Polygon_mesh_>(*d);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->M, 2);
    EXPECT_EQ(meshes[0]->N, 3);
    // Index 5 is the last of the 2 x 3 points: row 1, column 2, at 1 * 3 + 2.
    EXPECT_TRUE(SamePoint3D(meshes[0]->Vertices[5], {1, 2, 2}));

    const auto texts = All<Text_>(*d);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text, "Wand");
    EXPECT_EQ(texts[0]->Height, 2.5);
    EXPECT_TRUE(SamePoint3D(texts[0]->Position, {1, 2, 0}));
    EXPECT_EQ(texts[1]->Text, "Mitte");
    EXPECT_EQ(texts[1]->HorzAlign, 1);
    EXPECT_TRUE(SamePoint3D(texts[1]->AlignPoint, {6, 2, 0}));

    ASSERT_EQ(All<Point_>(*d).size(), 1u);
    EXPECT_TRUE(SamePoint3D(All<Point_>(*d)[0]->Position, {3, 3, 3}));

    const auto inserts = All<Insert_>(*d);
    // The first two inserts share one Block_ object. The third has none to point at: its Block
    // stays null, and no prompt is raised for it, since the log was empty above.
    ASSERT_EQ(inserts.size(), 3u);
    ASSERT_NE(inserts[0]->Block, nullptr);
    EXPECT_EQ(inserts[0]->Block->Name, "CHAIR");
    EXPECT_TRUE(SamePoint3D(inserts[0]->Scale, {2, 2, 1}));
    EXPECT_DOUBLE_EQ(inserts[0]->Rotation, std::acos(-1.0) / 2);
    EXPECT_EQ(inserts[1]->Block, inserts[0]->Block);
    EXPECT_EQ(inserts[1]->AttribCount, 0);
    EXPECT_EQ(inserts[2]->Block, nullptr);

    const Block_* chair = inserts[0]->Block;
    EXPECT_TRUE(SamePoint3D(chair->BasePoint, {1, 1, 0}));
    ASSERT_EQ(chair->Entities.size(), 3u);
    const auto* attdef = dynamic_cast<const Attdef_*>(chair->Entities[2].get());
    ASSERT_NE(attdef, nullptr);
    EXPECT_EQ(attdef->Tag, "NUMBER");
    EXPECT_EQ(attdef->Prompt, "Nummer?");
    // blocks live in layer "0"
    Entity_List* blocks = FindLayer(*d, "0")->FindList("Block_");
    ASSERT_NE(blocks, nullptr);
    EXPECT_NE(blocks->FindBlockNamed("DESK"), nullptr);
  }
}

// ---- the reader's rules on small files -------------------------------------

TEST_F(DxfReader, LineEndsAndRightAlignedCodes) {
  const std::string lf = EntitiesFile(Lines({"  0", "LINE", "  8", "A", " 10", "1.5", " 11", "2", "  0", "POINT"}));
  std::string crlfText;
  for (char c : lf) crlfText += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string loneCrText = lf;
  // A CR without LF does not end the line and is dropped, so LI, CR, NE still names a LINE. The
  // search hits the entity name because no earlier line of the file contains LINE.
  loneCrText.replace(loneCrText.find("LINE"), 4, "LI\rNE");
  const std::string& crlf = crlfText;
  const std::string& loneCr = loneCrText;
  for (const std::string* text : {&lf, &crlf, &loneCr}) {
    auto d = ReadText(*text);
    const auto lines = All<Line_>(*d);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Position.x, 1.5);
    EXPECT_EQ(lines[0]->EndPoint.x, 2);
    EXPECT_EQ(All<Point_>(*d).size(), 1u);
  }
}

TEST_F(DxfReader, LongLinesAreCut) {
  const std::string longName(300, 'x');
  // Of the 300 characters the first 255 are kept and the other 45 are thrown away with their line.
  // Left for the next read, they would be taken for a group code and the entity would break.
  auto d = ReadText(EntitiesFile("0\nPOINT\n8\n" + longName + "\n"));
  ASSERT_EQ(All<Point_>(*d).size(), 1u);
  EXPECT_NE(FindLayer(*d, std::string(255, 'x')), nullptr);
}

TEST_F(DxfReader, ExtentsFromTheHeaderOrFromTheEntities) {
  // The line runs from (1, 2, 3) to (4, -5, 6). The box measured from it also takes in the origin,
  // which gives (0, -5, 0) to (4, 2, 6).
  const std::string entities = Lines({"0", "SECTION", "2", "ENTITIES", "0",  "LINE", "10", "1", "20",     "2", "30",
                                      "3", "11",      "4", "21",       "-5", "31",   "6",  "0", "ENDSEC", "0", "EOF"});
  // Header extents lose their z (-3 and 9 become 0), and the line at y = -5 does not widen them.
  // When EXTMIN counts as missing, the entities widen what is there: the maximum keeps 7 and 8
  // from the header and takes z = 6 from the line.
  struct {
    const char* name;
    std::string header;
    Point3D min, max;
  } cases[] = {
      {"given",
       Lines({"0",  "SECTION", "2",       "HEADER", "9", "$EXTMIN", "10", "-1", "20", "-2", "30",
              "-3", "9",       "$EXTMAX", "10",     "7", "20",      "8",  "30", "9",  "0",  "ENDSEC"}),
       {-1, -2, 0},
       {7, 8, 0}},
      {"EXTMIN at (0, 0, z) counts as missing",
       Lines({"0",  "SECTION", "2",       "HEADER", "9", "$EXTMIN", "10", "0",  "20", "0", "30",
              "-3", "9",       "$EXTMAX", "10",     "7", "20",      "8",  "30", "9",  "0", "ENDSEC"}),
       {0, -5, 0},
       {7, 8, 6}},
      {"no header", "", {0, -5, 0}, {4, 2, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = ReadText(c.header + entities);
    EXPECT_TRUE(SamePoint3D(d->ExtMin, c.min)) << d->ExtMin.x << " " << d->ExtMin.y << " " << d->ExtMin.z;
    EXPECT_TRUE(SamePoint3D(d->ExtMax, c.max)) << d->ExtMax.x << " " << d->ExtMax.y << " " << d->ExtMax.z;
    EXPECT_EQ(All<Line_>(*d).size(), 1u);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(DxfReader, EveryEntityReadIsCountedWhileItLives) {
  // the peer files, blocks with inserts and attributes, faces: each drawing
  // leaves the count where it found it once it is freed
  const std::string nested = Lines(
      {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "10", "0", "20", "0", "0", "LINE", "11", "1",
       "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "P", "2", "B", "66", "1",
       "0", "ATTRIB", "8", "A", "1", "x", "2", "T", "0", "SEQEND", "0", "3DFACE", "8", "F", "10", "0", "20", "0", "30",
       "0", "11", "1", "21", "0", "31", "0", "12", "1", "22", "1", "32", "0", "13", "0", "23", "1", "33", "0", "0",
       "POINT", "8", "P", "0", "ENDSEC", "0", "EOF"});
  struct {
    const char* why;
    std::function<std::unique_ptr<DXF_Object>()> read;
  } cases[] = {
      {"ezdxf R12", [this] { return ReadFixture("ezdxf_r12.dxf"); }},
      {"ezdxf R2000", [this] { return ReadFixture("ezdxf_r2000.dxf"); }},
      {"block, insert with attribute, face", [&] { return ReadText(nested); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Counted anew for each case, so that only the difference made by this drawing matters.
    const std::size_t before = DXF_Entity::LiveCount();
    auto d = c.read();
    ASSERT_NE(d, nullptr);
    // Shows that the read added entities at all; without this the equality after the reset would
    // prove little.
    EXPECT_GT(DXF_Entity::LiveCount(), before);
    d.reset();
    EXPECT_EQ(DXF_Entity::LiveCount(), before);
  }
  const std::size_t before = DXF_Entity::LiveCount();
  {
    Line_ a(Point3D{0, 0, 0}, Point3D{1, 1, 0}, 1);
    auto b = std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{2, 2, 0}, 1);
    EXPECT_EQ(DXF_Entity::LiveCount(), before + 2);
  }
  EXPECT_EQ(DXF_Entity::LiveCount(), before);
}

TEST_F(DxfReader, InsertsAttributesAndLateBlocks) {
  const std::string text = Lines(
      {"0", "SECTION", "2", "BLOCKS",
       // OUTER is read first and inserts INNER, defined after it
       "0", "BLOCK", "8", "0", "2", "OUTER", "10", "0", "20", "0", "0", "INSERT", "2", "INNER", "0", "ENDBLK", "0",
       "BLOCK", "8", "BLK", "2", "INNER", "10", "1", "20", "1", "0", "LINE", "11", "1", "0", "ENDBLK", "0", "ENDSEC",
       "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "PLACED", "2", "OUTER", "66", "1", "10", "5", "41", "0",
       "0", "ATTRIB", "8", "ATTLAYER", "1", "x", "2", "T", "0", "SEQEND", "8", "PLACED", "0", "INSERT", "8", "PLACED",
       "2", "GHOST", "66", "1", "0", "SEQEND", "0", "POINT", "8", "PLACED", "0", "ENDSEC", "0", "EOF"});
  auto d = ReadText(text);
  EXPECT_EQ(Log(), "");
  // Two and not three: the INSERT inside OUTER belongs to its block and is in no layer's list.
  const auto inserts = All<Insert_>(*d);
  ASSERT_EQ(inserts.size(), 2u);
  ASSERT_NE(inserts[0]->Block, nullptr);
  Insert_* nested = dynamic_cast<Insert_*>(inserts[0]->Block->Entities[0].get());
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->BlockName, "INNER");
  // INNER was not yet defined when OUTER was read, so this pointer can only have been filled in
  // later.
  ASSERT_NE(nested->Block, nullptr);
  EXPECT_TRUE(SamePoint3D(nested->Block->BasePoint, {1, 1, 0}));
  EXPECT_EQ(inserts[0]->Block->Name, "OUTER");
  EXPECT_EQ(inserts[0]->Scale.x, 1);  // 0 becomes 1
  EXPECT_EQ(inserts[1]->Block, nullptr);
  // the attribute's layer exists, the attribute does not
  ASSERT_NE(FindLayer(*d, "ATTLAYER"), nullptr);
  EXPECT_EQ(FindLayer(*d, "ATTLAYER")->Count(), 0);
  EXPECT_TRUE(All<Attrib_>(*d).empty());
  ASSERT_NE(FindLayer(*d, "PLACED"), nullptr);
  EXPECT_EQ(FindLayer(*d, "PLACED")->FindList("Insert_")->Entities.size(), 2u);
  // the point after an insert whose SEQEND has no groups is not lost
  EXPECT_EQ(All<Point_>(*d).size(), 1u);
  // the block's own layer is created; the block itself is in layer "0"
  EXPECT_NE(FindLayer(*d, "BLK"), nullptr);
  EXPECT_EQ(FindLayer(*d, "0")->FindList("Block_")->Entities.size(), 2u);
}

TEST_F(DxfReader, FacesAndMeshes) {
  const std::string text =
      EntitiesFile(Lines({"0", "3DFACE", "10", "0", "11", "1", "12", "1", "22", "1", "13", "1", "23", "1",
                          // polyface: a quad, then a triangle without group 74, one invisible edge
                          "0", "POLYLINE", "66", "1", "70", "64", "0", "VERTEX", "70", "192", "10", "0", "0", "VERTEX",
                          "70", "192", "10", "1", "0", "VERTEX", "70", "192", "20", "1", "0", "VERTEX", "70", "192",
                          "10", "1", "20", "1", "0", "VERTEX", "70", "128", "71", "1", "72", "2", "73", "4", "74", "3",
                          "0", "VERTEX", "70", "128", "71", "-1", "72", "2", "73", "3", "0", "SEQEND",
                          // polygon mesh of 2 x 2 with three vertices: nothing
                          "0", "POLYLINE", "70", "16", "71", "2", "72", "2", "0", "VERTEX", "70", "64", "0", "VERTEX",
                          "70", "64", "0", "VERTEX", "70", "64", "0", "SEQEND"}));
  auto d = ReadText(text);
  EXPECT_EQ(Log(), "");
  const auto faces = All<Face3D_>(*d);
  ASSERT_EQ(faces.size(), 1u);
  // The fourth corner (1, 1) repeats the third, so the face is held with three.
  EXPECT_EQ(faces[0]->Count(), 3);
  const auto polyfaces = All<Polyface_mesh_>(*d);
  ASSERT_EQ(polyfaces.size(), 1u);
  EXPECT_EQ(polyfaces[0]->Count(), 4);
  ASSERT_EQ(polyfaces[0]->FaceCount(), 2);
  EXPECT_EQ(polyfaces[0]->Faces[0].index, (std::array<int, 4>{0, 1, 3, 2}));
  // In -1, 2, 3 the sign only marks an invisible edge and is dropped before 1 is taken off, so -1
  // becomes 0. The -1 in memory comes from the absent group 74 and means that there is no fourth
  // corner; the two must not be confused.
  EXPECT_EQ(polyfaces[0]->Faces[1].index, (std::array<int, 4>{0, 1, 2, -1}));
  EXPECT_TRUE(All<Polygon_mesh_>(*d).empty());
}

TEST_F(DxfReader, UnknownEntitiesArePassedOverQuietly) {
  // Entities passed over raise no prompt and create no layer; their type names in this list are
  // the trace they leave.
  std::vector<std::string> skipped;
  auto d = ReadText(
      EntitiesFile(Lines({"0", "LWPOLYLINE", "8", "LW", "90", "2",    "10", "0",     "20", "0",    "0", "MTEXT",
                          "8", "MT",         "1", "x",  "0",  "LINE", "8",  "walls", "0",  "LINE", "8", "WALLS"})),
      &skipped);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(FindLayer(*d, "LW"), nullptr);
  EXPECT_EQ(FindLayer(*d, "MT"), nullptr);
  EXPECT_NE(FindLayer(*d, "walls"), nullptr);
  EXPECT_NE(FindLayer(*d, "WALLS"), nullptr);
  EXPECT_NE(std::find(skipped.begin(), skipped.end(), "LWPOLYLINE"), skipped.end());
  EXPECT_NE(std::find(skipped.begin(), skipped.end(), "MTEXT"), skipped.end());
}

// A file of only an ENTITIES section is searched for HEADER, TABLES and
// BLOCKS first: the searches after the first one answer from what it saw,
// with the same passed-over names, and messages name the file's own lines.
TEST_F(DxfReader, SectionsMissedAreNotSoughtByReadingTheFileAgain) {
  std::vector<std::string> skipped;
  auto d = ReadText(Lines({"0", "SECTION", "2", "ENTITIES", "0", "MTEXT", "8", "X", "0", "LINE", "8", "W", "10", "1,5",
                           "0", "ENDSEC", "0", "EOF"}),
                    &skipped);
  ASSERT_TRUE(d);
  // What one search for a missing section reports over the whole file: ENDSEC and EOF are among
  // the names, SECTION is not.
  const std::vector<std::string> pass = {"MTEXT", "LINE", "ENDSEC", "EOF"};
  std::vector<std::string> expected;
  // Three searches, for HEADER, TABLES and BLOCKS, give 12 names, and reading ENTITIES adds MTEXT
  // once more. LINE is not repeated there because it is read as an entity.
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back("MTEXT");
  EXPECT_EQ(skipped, expected);
  // The value 1,5 is on the 14th line of the file; the three searches before it must not be added
  // to that number.
  EXPECT_NE(Log().find("Invalid Floating point conversion\r\nError occured at or near line number 14\n"), std::string::npos)
      << Log();
}

// Entities read into their layer's storage outlive it, may move to other
// lists and go in any order; entities made outside a scope use the heap.
TEST(DxfEntityStorage, EntitiesOutliveTheirStorageAndGoInAnyOrder) {
  std::vector<std::unique_ptr<DXF_Entity>> kept;
  {
    TEntityStorage storage;
    // Entities made while this scope lives are taken from the storage. Both end with the enclosing
    // block while kept still owns the entities, so the memory has to last until the entities in it
    // are freed.
    const TEntityStorage::TScope scope(&storage);
    // more than one block's worth, of several sizes
    for (int i = 0; i < 3000; ++i) {
      // Each pass adds exactly one entity, so its position in kept equals i; the checks below
      // compare stored coordinates with that position.
      if (i % 3 == 0) kept.push_back(std::make_unique<Line_>(Point3D{double(i), 0, 0}, Point3D{0, double(i), 0}, 1));
      else if (i % 3 == 1) kept.push_back(std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {double(i), 1, 0}}, 2, true));
      else kept.push_back(std::make_unique<Text_>(Point3D{0, 0, 1}, Point3D{}, Point3D{}, std::string(40, 'x'), 1, 3, 0));
    }
    {
      // A null storage switches back to the heap, although the outer scope is still open.
      const TEntityStorage::TScope none(nullptr);
      kept.push_back(std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{7, 7, 7}, 4));
    }
  }
  // every other one first, then the rest from the back; the values held
  // until the end tell that no block went early
  for (std::size_t i = 0; i < kept.size(); i += 2) kept[i].reset();
  // After the first loop each remaining entity has freed neighbours around it. Counting down
  // inside the condition lets the unsigned index reach 0 without wrapping round.
  for (std::size_t i = kept.size(); i-- > 0;)
    if (kept[i]) {
      // Both coordinates were set to the same number, so a difference would mean that the memory
      // was overwritten while the line still lived.
      if (auto* l = dynamic_cast<Line_*>(kept[i].get())) EXPECT_EQ(l->Position.x, l->EndPoint.y);
      if (auto* f = dynamic_cast<Face3D_*>(kept[i].get())) EXPECT_EQ(f->Vertices[2].x, static_cast<double>(i));
      if (auto* t = dynamic_cast<Text_*>(kept[i].get())) EXPECT_EQ(t->Text, std::string(40, 'x'));
      kept[i].reset();
    }
}

TEST_F(DxfReader, ADrawingsLayersCanGoOneByOne) {
  std::string body;
  // The lines are spread over five layers and the circles over three of them, so entities of
  // different layers and classes alternate in the file.
  for (int i = 0; i < 2000; ++i)
    body += "0\nLINE\n8\nL" + std::to_string(i % 5) + "\n10\n" + std::to_string(i) + "\n11\n1\n0\nCIRCLE\n8\nL" +
            std::to_string(i % 3) + "\n40\n2\n";
  auto d = ReadText(EntitiesFile(body));
  ASSERT_TRUE(d);
  EXPECT_EQ(All<Line_>(*d).size(), 2000u);
  // one list moved to another layer, then the layers freed from the front
  ASSERT_GE(d->Layers.size(), 2u);
  // The first layer is left with an empty Lists, so the loop below checks nothing in it and frees
  // only the layer itself. Its entities now belong to moved.
  auto moved = std::move(d->Layers[0]->Lists);
  for (auto& layer : d->Layers) {
    for (auto& l : layer->Lists) EXPECT_FALSE(l->Entities.empty());
    layer.reset();
  }
  std::size_t lines = 0;
  // By now every layer of the drawing is freed, and the moved entities must still be usable. 2000
  // lines over five layers make 400 for this one.
  for (auto& l : moved)
    for (auto& e : l->Entities) lines += dynamic_cast<Line_*>(e.get()) != nullptr;
  EXPECT_EQ(lines, 400u);
}

TEST_F(DxfReader, PolylineVertexLimit) {
  auto polyline = [](int vertices) {
    std::string body = "0\nPOLYLINE\n8\nP\n70\n8\n";
    for (int i = 0; i < vertices; ++i) body += "0\nVERTEX\n10\n" + std::to_string(i) + "\n";
    return EntitiesFile(body + "0\nSEQEND\n0\nPOINT\n");
  };
  // 8192 vertices are the most that is accepted. With one more the whole polyline is left out
  // instead of being cut short.
  auto ok = ReadText(polyline(8192));
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(All<Polyline_>(*ok).size(), 1u);
  EXPECT_EQ(All<Polyline_>(*ok)[0]->Count(), 8192);
  auto tooMany = ReadText(polyline(8193));
  EXPECT_TRUE(All<Polyline_>(*tooMany).empty());
  EXPECT_NE(Log().find("confirm[DXF read error warning] Polyline contained more than 8192 vertices\r\n"
                       "Error occured at or near line number "),
            std::string::npos)
      << Log();
  // OK goes on with the next entity
  EXPECT_EQ(All<Point_>(*tooMany).size(), 1u);
}

TEST_F(DxfReader, PolyfaceFaceLimit) {
  std::string body = "0\nPOLYLINE\n70\n64\n0\nVERTEX\n70\n192\n";
  // 4096 faces are one more than allowed. They all use the single vertex, since only their number
  // matters here.
  for (int i = 0; i < 4096; ++i) body += "0\nVERTEX\n70\n128\n71\n1\n72\n1\n73\n1\n";
  auto d = ReadText(EntitiesFile(body + "0\nSEQEND\n"));
  EXPECT_TRUE(All<Polyface_mesh_>(*d).empty());
  EXPECT_NE(Log().find("Polyface mesh contained more than 4095 faces"), std::string::npos) << Log();
}

TEST_F(DxfReader, BrokenEntitiesAreReportedAndSkipped) {
  struct {
    const char* name;
    std::string body;
    const char* message;
  } cases[] = {
      {"bad real", Lines({"0", "LINE", "10", "1,5"}),
       "Invalid Floating point conversion\r\nError occured at or near line number 26"},
      {"real out of range", Lines({"0", "CIRCLE", "40", "1e999"}), "Invalid Floating point conversion"},
      {"not a number", Lines({"0", "CIRCLE", "40", "nan"}), "Invalid Floating point conversion"},
      {"bad integer", Lines({"0", "POINT", "62", "rot"}),
       "Invalid Integer conversion\r\nError occured at or near line number 26"},
      {"integer out of range", Lines({"0", "POINT", "62", "99999999999"}), "Invalid Integer conversion"},
      {"vertex of the wrong kind",
       Lines({"0", "POLYLINE", "70", "16", "71", "1", "72", "1", "0", "VERTEX", "70", "0", "0", "SEQEND"}),
       "Error reading POLYLINE entity"},
      {"polyline without vertices", Lines({"0", "POLYLINE", "0", "SEQEND", "8", "P"}), "Error reading POLYLINE entity"},
      {"attribute list broken", Lines({"0", "INSERT", "66", "1", "0", "VIEWPORT", "8", "X"}),
       "Error reading INSERT entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.log.clear();
    auto d = ReadText(EntitiesFile(c.body + Lines({"0", "POINT", "8", "AFTER"})));
    ASSERT_FALSE(prompts.log.empty());
    // rfind with position 0 tests only the start of the entry: the reader has to ask here, not
    // merely warn.
    EXPECT_EQ(prompts.log[0].rfind("confirm[DXF read error warning] ", 0), 0u) << Log();
    EXPECT_NE(prompts.log[0].find(c.message), std::string::npos) << Log();
    // One broken entity gives one question; its remaining groups must not raise further errors.
    EXPECT_EQ(prompts.log.size(), 1u) << Log();
    // reading goes on after the broken entity
    ASSERT_NE(FindLayer(*d, "AFTER"), nullptr);
    EXPECT_EQ(FindLayer(*d, "AFTER")->Count(), 1);
  }
}

TEST_F(DxfReader, CancelEndsTheReading) {
  prompts.answer = false;
  auto d =
      ReadText(EntitiesFile(Lines({"0", "POINT", "8", "BEFORE", "0", "LINE", "10", "x", "0", "POINT", "8", "AFTER"})));
  EXPECT_EQ(
      Log(),
      "confirm[DXF read error warning] Invalid Floating point conversion\r\nError occured at or near line number 30\n"
      "warning[DXF Lesefehler] User aborted\n");
  EXPECT_NE(FindLayer(*d, "BEFORE"), nullptr);
  EXPECT_EQ(FindLayer(*d, "AFTER"), nullptr);
}

TEST_F(DxfReader, TruncatedAndDamagedFiles) {
  const std::string good = kEmptyHead + Lines({"0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0", "SECTION", "2",
                                               "ENTITIES", "0", "POINT", "8", "A", "0", "LINE", "8", "A"});
  // ENDSEC closes the section even without EOF, so that case is quiet, while an open section gives
  // a question about the entity and then a warning. The binary text needs its length of 13,
  // because its first byte is zero and would end a plain literal. With TABLES behind ENTITIES, the
  // search for TABLES has already gone past the entities, so they are not found afterwards and no
  // point is read.
  struct {
    const char* name;
    std::string text;
    std::size_t points;
    const char* log;
  } cases[] = {
      {"no ENDSEC, no EOF", good, 1,
       "confirm[DXF read error warning] Error reading LINE entity\r\nError occured at or near line number 31\n"
       "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"cut inside a value", good + "10\n1.", 1,
       "confirm[DXF read error warning] Error reading LINE entity\r\nError occured at or near line number 32\n"
       "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"code line with trailing characters", good + "10 x\n1\n0\nENDSEC\n", 1,
       "confirm[DXF read error warning] Error reading LINE entity\r\nError occured at or near line number 31\n"
       "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"ENDSEC but no EOF", good + "0\nENDSEC\n", 1, ""},
      {"empty file", "", 0, "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"only EOF", "0\nEOF\n", 0, "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"binary", std::string("\x00\x01\xff\xfe\n\r\r\n\x00 12\n", 13) + std::string(5000, '\xff'), 0,
       "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
      {"sections in another order",
       Lines({"0",  "SECTION", "2", "ENTITIES", "0", "POINT",  "0", "ENDSEC", "0", "SECTION",
              "2",  "TABLES",  "0", "TABLE",    "2", "LAYER",  "0", "LAYER",  "2", "T",
              "62", "-4",      "0", "ENDTAB",   "0", "ENDSEC", "0", "EOF"}),
       0, "warning[DXF Lesefehler] Fehler beim Lesen der Entity-Sektion\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.log.clear();
    auto d = ReadText(c.text);
    EXPECT_EQ(All<Point_>(*d).size(), c.points);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(DxfReader, MissingSectionsAreNoticedAndPassedOver) {
  // no HEADER and no TABLES: each search runs to the end and rewinds, so
  // BLOCKS and ENTITIES are found from where the search began
  auto d = ReadText(
      Lines({"0", "SECTION", "2", "BLOCKS",   "0", "BLOCK",  "2", "B", "0", "POINT",  "0", "ENDBLK", "0", "ENDSEC",
             "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(Log(), "");
  const auto inserts = All<Insert_>(*d);
  ASSERT_EQ(inserts.size(), 1u);
  // The searches for HEADER and TABLES ran past the block first; the insert can be linked only
  // because the reader went back to it.
  EXPECT_NE(inserts[0]->Block, nullptr);
}

TEST_F(DxfReader, LayerTableKeepsEveryEntryAndColour) {
  // The LTYPE table has to be passed over to reach LAYER. There the name A occurs twice, with the
  // colours 3 and -2, and the last entry has no name at all.
  auto d = ReadText(Lines(
      {"0", "SECTION",  "2",  "TABLES", "0",  "TABLE", "2",  "LTYPE",  "0", "LTYPE",  "2",  "DASHED", "0", "ENDTAB",
       "0", "TABLE",    "2",  "LAYER",  "70", "3",     "0",  "LAYER",  "2", "A",      "62", "3",      "0", "LAYER",
       "2", "A",        "62", "-2",     "0",  "LAYER", "70", "0",      "0", "ENDTAB", "0",  "ENDSEC", "0", "SECTION",
       "2", "ENTITIES", "0",  "POINT",  "8",  "A",     "0",  "ENDSEC", "0", "EOF"}));
  // The exact number is left open, since the test does not settle what becomes of the nameless
  // entry.
  ASSERT_GE(d->Layers.size(), 2u);
  EXPECT_EQ(d->Layers[0]->Name, "A");
  EXPECT_EQ(d->Layers[0]->ColorIndex, 3);
  EXPECT_EQ(d->Layers[1]->Name, "A");
  EXPECT_EQ(d->Layers[1]->ColorIndex, -2);
  // entities go to the first layer of the name
  EXPECT_EQ(d->Layers[0]->Count(), 1);
  EXPECT_EQ(d->Layers[1]->Count(), 0);
}

TEST_F(DxfReader, ErrorInABlockEndsTheReading) {
  auto d = ReadText(kEmptyHead + Lines({"0",  "SECTION", "2", "BLOCKS", "0", "BLOCK",  "2", "B",       "0", "LINE",
                                        "10", "?",       "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                                        "0",  "POINT",   "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(Log(),
            "warning[DXF Lesefehler] Invalid Floating point conversion\r\nError occured at or near line number 24\n");
  EXPECT_TRUE(All<Point_>(*d).empty());
  // The block in which the error happened stays in the drawing.
  EXPECT_EQ(All<Block_>(*d).size(), 1u);
}

// A polygon mesh of M x N vertices.
std::string Mesh(const std::string& m, const std::string& n, int vertices) {
  // The size comes as text, apart from the number of vertices, so a case can claim a size that its
  // vertices do not fill. A mesh takes 12 lines plus 6 for each vertex, which matters where line
  // numbers are checked.
  std::string body = "0\nPOLYLINE\n8\nMESH\n70\n16\n71\n" + m + "\n72\n" + n + "\n";
  for (int i = 0; i < vertices; ++i) body += "0\nVERTEX\n70\n64\n10\n" + std::to_string(i) + "\n";
  return body + "0\nSEQEND\n";
}

TEST_F(DxfReader, MeshesOfImpossibleSizeAreReportedWithTheirLine) {
  // The reader's message word for word, with %s holding the place of the size. Zeile 24 is the
  // line with POLYLINE, the second one of the body.
  const std::string report =
      "message Das Polygonnetz in Zeile 24 wurde nicht gelesen: %s Punkte sind keine gültige Größe. "
      "Die Zeichnung ist unvollständig.\n";
  const auto reported = [&](const std::string& size) {
    std::string r = report;
    return r.replace(r.find("%s"), 2, size);
  };
  // -2 x -2 has the product 4 and comes with 4 vertices, so comparing products alone would accept
  // it. 100000 x 100000 and 2147483647 x 2 go beyond a 32-bit int, so a product taken in int would
  // overflow. Such sizes raise a message and no question, and the reading goes on.
  struct {
    std::string m, n;
    int vertices;
    std::size_t meshes;
    std::string log;
  } cases[] = {
      {"2", "3", 6, 1, ""},
      // a size that does not fit the vertices: left out without a word
      {"2", "2", 3, 0, ""},
      {"-2", "-2", 4, 0, reported("-2 x -2")},
      {"0", "3", 1, 0, reported("0 x 3")},
      {"3", "-1", 2, 0, reported("3 x -1")},
      {"100000", "100000", 2, 0, reported("100000 x 100000")},
      {"2147483647", "2", 1, 0, reported("2147483647 x 2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m + " x " + c.n);
    prompts.log.clear();
    auto d = ReadText(EntitiesFile(Mesh(c.m, c.n, c.vertices) + Lines({"0", "POINT", "8", "AFTER"})));
    EXPECT_EQ(All<Polygon_mesh_>(*d).size(), c.meshes);
    EXPECT_EQ(Log(), c.log);
    // the rest of the drawing reads as before
    ASSERT_NE(FindLayer(*d, "AFTER"), nullptr);
    EXPECT_EQ(FindLayer(*d, "AFTER")->Count(), 1);
  }
}

TEST_F(DxfReader, MeshOfImpossibleSizeInABlockIsReportedToo) {
  const std::string text = kEmptyHead + Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B"}) +
                           Mesh("-1", "4", 1) + Mesh("1", "-4", 1) +
                           Lines({"0", "LINE", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0",
                                  "ENDSEC", "0", "EOF"});
  auto d = ReadText(text);
  EXPECT_EQ(Log(),
            "message Das Polygonnetz in Zeile 22 wurde nicht gelesen: -1 x 4 Punkte sind keine gültige Größe. "
            "Die Zeichnung ist unvollständig.\n"
            "message Das Polygonnetz in Zeile 40 wurde nicht gelesen: 1 x -4 Punkte sind keine gültige Größe. "
            "Die Zeichnung ist unvollständig.\n");
  const auto blocks = All<Block_>(*d);
  ASSERT_EQ(blocks.size(), 1u);
  // Only the LINE is left. Unlike a bad number, a mesh of impossible size does not end the reading
  // of the blocks.
  EXPECT_EQ(blocks[0]->Entities.size(), 1u);
}

TEST_F(DxfReader, EntitiesWithoutColourAreByLayer) {
  const std::string text =
      Lines({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
             "0", "LAYER", "2", "L", "62", "3", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0",
             "BLOCK", "2", "B", "0", "LINE", "8", "0", "0", "LINE", "8", "0", "62", "0", "0", "LINE", "62", "5", "0",
             "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "L", "0", "ENDSEC", "0",
             "EOF"});
  auto d = ReadText(text);
  const auto blocks = All<Block_>(*d);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0]->Entities.size(), 3u);
  // Without group 62 the colour reads as 256, by layer. In a block 256 and 0 stay as they are; the
  // layer's colour replaces them only where an entity is added to a layer.
  EXPECT_EQ(blocks[0]->Entities[0]->ColorIndex, 256);
  EXPECT_EQ(blocks[0]->Entities[1]->ColorIndex, 0);
  EXPECT_EQ(blocks[0]->Entities[2]->ColorIndex, 5);
  // in the drawing itself the layer's colour is taken over, as before
  ASSERT_NE(FindLayer(*d, "L"), nullptr);
  const auto lines = All<Line_>(*d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->ColorIndex, 3);
}

// Header extents that nobody set (1e+20 and -1e+20, as other programs
// write them) are measured from the entities, a turned and scaled
// insert where it is drawn: a millimetre drawing gets its millimetres.
TEST_F(DxfReader, ExtentsNobodySetAreMeasuredFromTheEntities) {
  auto d = ReadFixture("ezdxf_unset_extents.dxf");
  // The insert's turn and scale are worked out in floating point, so the limits are compared
  // within a millionth and not exactly.
  EXPECT_NEAR(d->ExtMin.x, 400, 1e-6);
  EXPECT_NEAR(d->ExtMin.y, 1000, 1e-6);
  EXPECT_NEAR(d->ExtMax.x, 5000, 1e-6);
  EXPECT_NEAR(d->ExtMax.y, 4000, 1e-6);
}

TEST_F(DxfReader, TextsOfAUtf8DrawingArriveAsUtf8) {
  auto d = ReadFixture("ezdxf_r2018_utf8.dxf");
  EXPECT_EQ(Log(), "");
  EXPECT_NE(FindLayer(*d, "Büro"), nullptr);
  std::vector<std::string> texts;
  for (const Text_* t : All<Text_>(*d)) texts.push_back(t->Text);
  // The bytes are compared with the literals here, so this source has to be compiled as UTF-8.
  // Code page 1252 has no Ω, so a text that had passed through it could not match.
  EXPECT_EQ(texts, (std::vector<std::string>{"Übersicht", "Ω-Maß 20 €"}));
  const auto blocks = All<Block_>(*d);
  const auto chairs =
      std::find_if(blocks.begin(), blocks.end(), [](const Block_* b) { return b->Name == "Stühle"; });
  ASSERT_NE(chairs, blocks.end());
  const auto inserts = All<Insert_>(*d);
  ASSERT_EQ(inserts.size(), 1u);
  // The insert finds its block by name, so a name with an umlaut must be converted alike in both
  // places.
  EXPECT_EQ(inserts[0]->Block, *chairs);
  const Attdef_* attdef = nullptr;
  for (const auto& e : (*chairs)->Entities)
    if (auto* a = dynamic_cast<const Attdef_*>(e.get())) attdef = a;
  ASSERT_NE(attdef, nullptr);
  EXPECT_EQ(attdef->Tag, "Größe");
  EXPECT_EQ(attdef->Prompt, "Größe?");
}

TEST_F(DxfReader, TextsOfACp1252Drawing) {
  // With this version and code page the reader takes single bytes as characters: FC is ü and DC is
  // Ü, in layer names as well as in texts.
  const std::string head = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9",
                                  "$DWGCODEPAGE", "3", "ANSI_1252", "0", "ENDSEC"});
  // The literal is split after \xDC because a hex escape takes in all hex digits that follow and
  // would swallow the b and e of the next letters. \U+03A9 is the DXF notation for a character
  // outside the code page, here Ω.
  auto d = ReadText(head + Lines({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "B\xFCro", "1",
                                  "\xDC" "bersicht \\U+03A9", "0", "ENDSEC", "0", "EOF"}));
  ASSERT_NE(FindLayer(*d, "Büro"), nullptr);
  const auto texts = All<Text_>(*d);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "Übersicht Ω");
}

TEST_F(DxfReader, FileThatCannotBeOpened) {
  // Nothing here writes missing.dxf. A file that does not open reaches the caller as an exception,
  // unlike damaged contents, which give a drawing and a prompt.
  EXPECT_THROW(DXF_Object::CreateFromFile((testing::TempDir() / "missing.dxf").string(), nullptr), EOSError);
}

}  // namespace
}  // namespace kelmoria
