/*
 * Builds block streams in memory, loads them into a block pool and checks what arrives: geometry,
 * names, versions, messages and the result code. Most tests go through the fixture's Load and
 * LoadCXFBlocks; others call TDXF directly, for its skip list or as the reference the loader is
 * compared with, and one imports a parts list through the scene manager. Results are reduced
 * either to triangle and segment counts with bounds, or to a geometry digest where two pools must
 * agree. Messages and warnings arrive through global slots, which have to be cleared before the
 * objects their handlers refer to are gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "BlockFileConvert.h"
#include "CXFTestFiles.h"
#include "GLMaterialProxyObject.h"
#include "GLObjects.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "GeometryDigest.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "PlannerFormatsSlots.h"

namespace kelmoria {
namespace {

using namespace cxftest;

// Block stays null when the name was not found, and the bounds stay at zero when the block has no
// mesh vertices, so zero bounds alone prove nothing.
struct Converted {
  TGLBlock* Block = nullptr;
  int Triangles = 0;
  int Segments = 0;
  TAffineVector Min{0, 0, 0}, Max{0, 0, 0};  // of the mesh, in block coordinates
};

// Adds up the direct children of a block. Free forms give triangles and bounds, with the free
// form's own position added but not that of the block; line objects give segments but do not widen
// the bounds. A null block yields an empty result, which lets callers pass the outcome of a search
// straight in.
Converted Measure(TGLBlock* b) {
  Converted c{b};
  if (!b) return c;
  bool first = true;
  for (int i = 0; i < b->Count(); ++i) {
    if (auto* ff = dynamic_cast<TGLFreeForm*>(b->Children(i))) {
      for (const auto& mo : ff->MeshObjects) {
        for (const auto& fg : mo->FaceGroups) c.Triangles += static_cast<int>(fg->VertexIndices.size() / 3);
        for (const auto& v : mo->Vertices)
          for (int k = 0; k < 3; ++k) {
            const float w = v[static_cast<std::size_t>(k)] + ff->Position()[static_cast<std::size_t>(k)];
            if (first || w < c.Min[static_cast<std::size_t>(k)]) c.Min[static_cast<std::size_t>(k)] = w;
            if (first || w > c.Max[static_cast<std::size_t>(k)]) c.Max[static_cast<std::size_t>(k)] = w;
            // Cleared after z and not after x, so that the first vertex sets the bounds of all
            // three axes; otherwise y and z would be compared with the initial 0.
            if (k == 2) first = false;
          }
      }
    } else if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) {
      // In segment mode two node indices make one segment; lines in another mode are left out of
      // the count.
      if (l->SplineMode == TLineSplineMode::lsmSegments) c.Segments += static_cast<int>(l->NodeIndices.size() / 2);
    }
  }
  return c;
}

// Gives every test its own empty pool and message list. The pool is not emptied between several
// loads within one test, so a test that loops over cases has to clear it itself or use pools of
// its own.
struct BlockConversion : ::testing::Test {
  TGLBlockPool pool;
  std::vector<std::string> messages;
  // The slot is global and the handler holds this fixture's address, so TearDown must reset it
  // before the fixture is destroyed.
  void SetUp() override { PlannerFormatsSlots().DXFMessage = [this](const std::string& t) { messages.push_back(t); }; }
  void TearDown() override {
    PlannerFormatsSlots().DXFMessage = nullptr;
    // Set by single tests with handlers that refer to their local lists; reset here so that such a
    // handler does not outlive its test.
    PlannerFormatsSlots().DXFWarning = nullptr;
  }
  // The blocks as a CXF stream through the parts-list import's loader.
  TCXFLoad Load(const std::vector<TBody>& bodies) {
    std::istringstream in(Stream(bodies));
    return LoadCXFBlocks(in, pool, "");
  }
  // Finds the first block by the name it has in the file, not by its scene name; pool children
  // that are no block are passed over.
  TGLBlock* Named(const std::string& n) {
    for (int i = 0; i < pool.Count(); ++i)
      if (pool.Blocks(i) && pool.Blocks(i)->Nameqvo == n) return pool.Blocks(i);
    return nullptr;
  }
};

// Writes the corners as the group code and value lines of a 3DFACE, with the edge flags in group
// 70.
std::vector<std::string> Face(std::initializer_list<float> xyz, int flags) {
  std::vector<std::string> l = {"0", "3DFACE"};
  int k = 0;
  for (float v : xyz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    // The tens digit is the axis and the ones digit the corner: value k = 4, the y of the second
    // corner, gives 10 + 1 * 10 + 1 = 21.
    l.push_back(std::to_string(10 + (k % 3) * 10 + k / 3));
    l.push_back(buf);
    ++k;
  }
  l.insert(l.end(), {"70", std::to_string(flags)});
  return l;
}

TEST_F(BlockConversion, GeometryOfTheEntities) {
  const auto unit = [](int flags) { return Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, flags); };
  // Triangle counts include both facings: a quadrangle splits into 2 triangles and gives 4. Bounds
  // matter just for the cases with triangles; the others carry zeros as fillers.
  struct {
    const char* why;
    std::string name;
    std::vector<std::string> entities;
    int triangles, segments;
    TAffineVector min, max;
  } cases[] = {
      {"a quadrangle with edge flags 0: four edges, two triangles both ways", "3DQ", unit(0), 4, 4, {0, 0, 0}, {1, 1, 0}},
      {"edge flags 30: each edge twice", "3DQ30", unit(30), 4, 8, {0, 0, 0}, {1, 1, 0}},
      {"flags 31 hide every edge (30 alone is the double-edge case)", "3DQ31", unit(31), 4, 0, {0, 0, 0}, {1, 1, 0}},
      {"corners 3 and 4 equal: one triangle both ways, no edges", "3DT",
       Face({0, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0}, 0), 2, 0, {0, 0, 0}, {2, 2, 0}},
      {"a LINE with thickness gives nothing", "3DL", {"0", "LINE", "39", "5", "10", "0", "11", "1"}, 0, 0, {0, 0, 0}, {0, 0, 0}},
      {"LINE and 3DLINE give segments", "3DLL",
       {"0", "LINE", "10", "0", "11", "1", "0", "3DLINE", "10", "0", "11", "0", "21", "1"}, 0, 2, {0, 0, 0}, {0, 0, 0}},
      {"the name with 2D72 flattens", "2D72X", {"0", "3DFACE", "10", "0", "30", "5", "11", "1", "31", "5", "12", "1", "22", "1", "32", "5",
                                                 "13", "0", "23", "1", "33", "7"},
       4, 4, {0, 0, 0}, {1, 1, 0}},
      {"a POLYFACE quadrangle with edge flags 30: each edge once", "3DPF",
       {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "4", "1000", "0 0 0", "1000", "3 0 0", "1000", "3 2 0", "1000", "0 2 1",
        "4", "INDEXBLOCK", "71", "1", "400", "4 0 1 2 3 0 30", "4", "NORMBLOCK", "71", "0"},
       4, 4, {0, 0, 0}, {3, 2, 1}},
      {"a SOLID is read round its outline", "3DS",
       {"0", "SOLID", "10", "0", "11", "4", "12", "0", "22", "4", "13", "4", "23", "4"}, 4, 4, {0, 0, 0}, {4, 4, 0}},
      {"a filled polyline", "2DFILL",
       {"0", "POLYLINE", "1001", "Kelmoria", "1002", "{", "1000", "FILLMODE", "1070", "1", "1002", "}",
        "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "2", "20", "0", "0", "VERTEX", "10", "2", "20", "1",
        "0", "VERTEX", "10", "0", "20", "1", "0", "SEQEND"},
       4, 0, {0, 0, 0}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share the fixture's pool, and Named must not find a block of an earlier case.
    pool.Clear();
    ASSERT_EQ(Load({{c.name, "1", BlockBody(c.name, c.entities), {}}}), TCXFLoad::Loaded);
    const Converted m = Measure(Named(c.name));
    ASSERT_TRUE(m.Block);
    // Loaded this way, the version "1" of the body ends up with a blank behind it; the parts list
    // import further down leaves it without one.
    EXPECT_EQ(m.Block->Version, "1 ");
    EXPECT_EQ(m.Triangles, c.triangles);
    EXPECT_EQ(m.Segments, c.segments);
    if (c.triangles) {
      EXPECT_EQ(m.Min, c.min);
      EXPECT_EQ(m.Max, c.max);
    }
  }
}

// Covers what a block yields besides geometry. The two equal points become one snap point, and the
// insert becomes a separate holder block in the pool that a refers to by name.
TEST_F(BlockConversion, PointsInsertsAndEmptyBlocks) {
  ASSERT_EQ(Load({{"3DA", "2",
                   Lines({"0", "BLOCK", "2", "3DA", "10", "2000", "20", "0", "30", "0", "70", "0",
                          "0", "POINT", "10", "1", "0", "POINT", "10", "1",
                          "0", "INSERT", "2", "B", "10", "100", "50", "90",
                          "0", "CIRCLE", "10", "0", "40", "1", "0", "ENDBLK"}),
                   {}}}),
            TCXFLoad::Loaded);
  TGLBlock* a = Named("3DA");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->SnapPoints.size(), 1u);
  EXPECT_TRUE(a->IsInsert);
  ASSERT_EQ(a->RefBlocks.size(), 1u);
  TGLBlock* holder = Named(a->RefBlocks[0]);
  ASSERT_TRUE(holder);
  // The holder keeps the name of the inserted block. No block B exists in this pool and the load
  // still succeeds, so such a reference may point to nothing.
  EXPECT_EQ(holder->RefBlocks, std::vector<std::string>{"B"});
  EXPECT_EQ(holder->Version, "1");
  // The x of 102 fits the insert's 100 plus a thousandth of the block's base x of 2000.
  EXPECT_EQ(holder->Position(), (TAffineVector{102, 0, 0}));
  // Adding 360 before the remainder makes -90 and 270 compare equal, whichever form the angle is
  // stored in.
  EXPECT_FLOAT_EQ(std::fmod(holder->TurnAngle() + 360, 360), 270);  // the rotation negated
  // A block of circles only stays, empty.
  EXPECT_EQ(a->Count(), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(BlockConversion, SceneNamesTakeTheSmallestFreeNumber) {
  // Occupies number 1 before the load, so that the numbering has a gap to step over.
  pool.AddNewChild<TGLBlock>()->Name = "glblock_1";  // compared without case
  ASSERT_EQ(Load({{"3DA", "1", BlockBody("3DA", {"0", "INSERT", "2", "3DB", "10", "0"}), {}},
                  {"3DB", "1", BlockBody("3DB", {}), {}}}),
            TCXFLoad::Loaded);
  std::vector<std::string> names;
  for (int i = 0; i < pool.Count(); ++i) names.push_back(pool.Children(i)->Name);
  // 3DA takes 0, its insert holder skips the occupied 1 and takes 2, and 3DB takes 3. The holder
  // is numbered directly after its own block, before the next one.
  EXPECT_EQ(names, (std::vector<std::string>{"glblock_1", "GLBlock_0", "GLBlock_2", "GLBlock_3"}));
}

TEST_F(BlockConversion, DimensionsAreChecked) {
  ASSERT_EQ(Load({{"XYZ", "1", BlockBody("XYZ", {}), {}}, {"3DOK", "1", BlockBody("3DOK", {}), {}}}), TCXFLoad::Loaded);
  // XYZ causes the one message and 3DOK none. The message is a notice and no failure: the load
  // succeeds and XYZ is in the pool.
  EXPECT_EQ(messages, std::vector<std::string>{"Falsche Dimension"});
  EXPECT_TRUE(Named("XYZ"));
}

TEST_F(BlockConversion, AFailedBlockLeavesNothingHalfBuilt) {
  // The second block's face set names a vertex it does not have.
  const std::vector<std::string> bad = {"0", "INSERT", "2", "Q", "10", "1",
                                        "0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "1", "1000", "0 0 0",
                                        "4", "INDEXBLOCK", "71", "1", "400", "3 0 1 9 0 0", "4", "NORMBLOCK", "71", "0"};
  // The insert stands ahead of the broken face set, so its holder could already exist when the
  // conversion fails. Blocks finished earlier stay in the pool although the result is PoolFailed.
  EXPECT_EQ(Load({{"3DGOOD", "1", BlockBody("3DGOOD", Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0)), {}},
                  {"3DBAD", "1", BlockBody("3DBAD", bad), {}}}),
            TCXFLoad::PoolFailed);
  EXPECT_TRUE(Named("3DGOOD"));
  EXPECT_FALSE(Named("3DBAD"));
  EXPECT_EQ(pool.Count(), 1);  // nor its insert holder
}

// The blocks are built side by side but go into the pool as if one after
// another: in file order with their names and insert holders, past a run
// of skipped blocks longer than the builders may run ahead, up to a block
// that fails and ends the run.
TEST_F(BlockConversion, ManyBlocksGoInInFileOrderUpToTheOneThatFails) {
  const std::vector<std::string> bad = {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "1", "1000", "0 0 0",
                                        "4", "INDEXBLOCK", "71", "1", "400", "3 0 1 9 0 0", "4", "NORMBLOCK", "71", "0"};
  // The 49 blocks behind the failing one would convert without error, so finding one of them in
  // the pool would mean the run did not stop.
  constexpr int kBlocks = 300, kFailing = 250;
  std::string text = Lines({"0", "SECTION", "2", "BLOCKS"});
  std::vector<std::string> skip, expected;
  for (int b = 0; b < kBlocks; ++b) {
    const std::string name = "3DB" + std::to_string(b);
    // A width of its own for every block lets the bounds at the end show that name and geometry
    // still belong together.
    const auto w = static_cast<float>(b + 1);
    // enough faces that the builders have work side by side
    std::vector<std::string> e;
    for (int f = 0; f < 60; ++f) {
      const auto face = Face({0, 0, 0, w, 0, static_cast<float>(f), w, 1, 0, 0, 1, 0}, 0);
      e.insert(e.end(), face.begin(), face.end());
    }
    if (b % 7 == 0) e.insert(e.end(), {"0", "INSERT", "2", "3DB0", "10", "1"});
    // Replaces the faces as well, so the block holds nothing but the face set that names the
    // missing vertex 9.
    if (b == kFailing) e = bad;
    text += BlockBody(name, e);
    // 60 blocks in a row are in the text but on the skip list; they use up no scene numbers.
    if (b >= 100 && b < 160) {
      skip.push_back(name);
      continue;
    }
    if (b >= kFailing) continue;
    // The pool starts empty, so the next free number equals the count of entries expected so far.
    expected.push_back("GLBlock_" + std::to_string(expected.size()) + " " + name);
    // The holder carries one number in both names. Block 0 gives "GLBlock_0 3DB0" and "GLBlock_1
    // Insert_1", so block 1 becomes "GLBlock_2 3DB1".
    if (b % 7 == 0) expected.push_back("GLBlock_" + std::to_string(expected.size()) + " Insert_" + std::to_string(expected.size()));
  }
  text += Lines({"0", "ENDSEC"});
  // Plain text goes straight to TDXF here, because the skip list is an argument of
  // ConvertBlocksToPool and not of the loader.
  TMemoryStream stream(text);
  TDXF dxf;
  ASSERT_TRUE(dxf.LoadFromStream(stream));
  EXPECT_FALSE(dxf.ConvertBlocksToPool(&pool, "", &skip));
  std::vector<std::string> names;
  for (int i = 0; i < pool.Count(); ++i) names.push_back(pool.Children(i)->Name + " " + pool.Blocks(i)->Nameqvo);
  EXPECT_EQ(names, expected);
  // The list works in both directions: the caller names blocks to pass over, and a failed
  // conversion appends the name of the block it stopped at.
  EXPECT_EQ(skip.back(), "3DB" + std::to_string(kFailing));
  // 99 and 160 lie on either side of the skipped run, and 249 is the last block before the failing
  // one.
  for (int b : {0, 1, 99, 160, 249}) {
    SCOPED_TRACE(b);
    const Converted m = Measure(Named("3DB" + std::to_string(b)));
    ASSERT_TRUE(m.Block);
    EXPECT_EQ(m.Max[0], static_cast<float>(b + 1));
  }
}

// The loader reads and converts the bodies one by one where that gives
// what expanding the stream and reading the whole text gives, and goes the
// whole way where a body would read otherwise alone: the same pool, the
// same messages in the same order and the same answer either way.
TEST_F(BlockConversion, BlockDataLoadsAsItsExpandedTextReads) {
  const auto faces = [](float w, int count) {
    std::vector<std::string> e;
    for (int f = 0; f < count; ++f) {
      // Every third face has flags 30, so both plain and doubled edges occur.
      const auto face = Face({0, 0, 0, w, 0, static_cast<float>(f), w, 1, 0, 0, 1, 0}, f % 3 ? 0 : 30);
      e.insert(e.end(), face.begin(), face.end());
    }
    return e;
  };
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> insert = {"0", "INSERT", "8", "0", "2", "3DA", "10", "1", "20", "2", "30", "0", "50", "90"};
  const std::vector<std::string> point = {"0", "POINT", "10", "1", "20", "2", "30", "3"};
  const std::string a = BlockBody("3DA", with(faces(1, 8), point)), b = BlockBody("3DB", with(faces(2, 5), insert)),
                    c = BlockBody("2D72C", faces(3, 4));
  const std::vector<std::string> badIndex = {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "1", "1000", "0 0 0",
                                             "4", "INDEXBLOCK", "71", "1", "400", "3 0 1 9 0 0", "4", "NORMBLOCK", "71", "0"};
  const std::vector<std::string> noNormals = {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "0", "4", "INDEXBLOCK", "71", "0"};
  std::string lfOnly = b;
  // Removes the CR of each CRLF pair and keeps the LF; the search starts over until no pair is
  // left.
  for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
  // Each case lists body texts. They cover bodies that can be read alone as well as ones whose
  // reading changes what follows, such as an odd line that shifts the pairing of codes and values.
  struct {
    const char* why;
    std::vector<std::string> texts;
  } cases[] = {
      {"plain blocks", {a, b, c}},
      {"no blocks", {}},
      {"a stored version is replaced", {BlockBody("3DV", {"1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", "alt", "1002", "}"}), a}},
      {"a body of an odd number of lines shifts the next", {a + "999\r\n", b, c}},
      {"two blocks in one body", {a + b, c}},
      {"pairs after the block's end", {a + Lines({"0", "LINE", "10", "1"}), b}},
      {"a body that ends the section, then renames a block",
       {a + Lines({"0", "ENDSEC", "102", "EXTNAMES", "1", "3DB", "2", "3DX", "0", "SECTION", "2", "BLOCKS"}), b}},
      {"a group looking past the body's end", {BlockBody("3DG", with(faces(1, 2), {"0", "3DFACE", "1001", "Kelmoria"})), b}},
      {"an insert without a name", {a, BlockBody("3DI", {"0", "INSERT", "10", "1"}), c}},
      {"a face set without normals is dropped", {BlockBody("3DN", with(noNormals, faces(1, 2))), b}},
      {"a block that cannot be converted", {a, b, BlockBody("3DF", badIndex), c}},
      {"a body that is not a block", {Lines({"0", "LINE", "10", "1", "20", "1"}), a}},
      {"lines ended by LF alone", {a, lfOnly}},
      {"a body without text", {a, "", b}},
      {"a wrong dimension", {BlockBody("XXA", faces(1, 2)), a}},
      {"a bad number", {a, BlockBody("3DZ", {"0", "LINE", "10", "eins"})}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.why);
    std::vector<TBody> bodies;
    // The stream's own names and versions (B0, V0 and so on) differ on purpose from the block
    // names in the texts, so that a mix-up of the two would show.
    for (std::size_t k = 0; k < t.texts.size(); ++k) bodies.push_back({"B" + std::to_string(k), "V" + std::to_string(k), t.texts[k], {}});
    const std::string stream = Stream(bodies);

    // The whole way: the expanded text read and converted.
    TGLBlockPool whole;
    messages.clear();
    // Stands as the answer when either expanding or reading fails, which is the result the loader
    // must then give too.
    TCXFLoad wholeResult = TCXFLoad::Unreadable;
    TMemoryStream expanded(stream);
    if (ExpandCXFBlocks(&expanded)) {
      TDXF dxf;
      if (dxf.LoadFromStream(expanded)) wholeResult = dxf.ConvertBlocksToPool(&whole, "", nullptr) ? TCXFLoad::Loaded : TCXFLoad::PoolFailed;
    }
    // A copy is needed, as the list is cleared for the second run.
    const std::vector<std::string> wholeMessages = messages;

    messages.clear();
    // A fresh pool like the one of the first run: scene numbers depend on what a pool already
    // holds.
    TGLBlockPool loaded;
    std::istringstream in(stream);
    EXPECT_EQ(LoadCXFBlocks(in, loaded, ""), wholeResult);
    EXPECT_EQ(messages, wholeMessages);
    // Ends the test on a difference, because the loop below reads both pools with one index.
    ASSERT_EQ(loaded.Count(), whole.Count());
    for (int i = 0; i < whole.Count(); ++i) {
      EXPECT_EQ(loaded.Blocks(i)->Version, whole.Blocks(i)->Version);
      // One digest per pool child instead of one per pool, so a difference can be reported with
      // the name of its block.
      testing::TGeometryDigest x, y;
      x.Add(*loaded.Children(i));
      y.Add(*whole.Children(i));
      EXPECT_EQ(x.Value(), y.Value()) << whole.Blocks(i)->Nameqvo;
    }
  }
}

// A stream that cannot seek: read to its end as it comes.
struct TForwardOnly : std::streambuf {
  // The whole text is the read buffer. Neither seeking nor refilling is overridden, so the base
  // class fails every seek and reports the end once the buffer is used up. The pointers lead into
  // this object's own string, so it must not be copied and has to outlive the stream using it.
  explicit TForwardOnly(std::string s) : text(std::move(s)) { setg(text.data(), text.data(), text.data() + text.size()); }
  std::string text;
};

// The loader takes the stream from where it stands to its end, whether it
// holds its text (read where it lies), is a file or only reads forward, and
// leaves it at the end; data it cannot read body by body go the whole way.
TEST_F(BlockConversion, EveryKindOfStreamLoadsFromItsPosition) {
  const std::vector<TBody> plain = {{"3DA", "1", BlockBody("3DA", Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0)), {}},
                                    {"3DB", "2", BlockBody("3DB", {"0", "INSERT", "2", "3DA", "10", "1"}), {}}};
  // Two blocks in one body do not read alone.
  const std::vector<TBody> joined = {{"3DA", "1", BlockBody("3DA", {}) + BlockBody("3DC", Face({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, 0)), {}}};
  // Bytes that are no block data: a loader that went back to the start of the stream would trip
  // over them.
  const std::string prefix = "vorweg";
  // The process id keeps test processes running at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("kelmoria_cxf_stream_" + std::to_string(::getpid()));
  for (const auto* bodies : {&plain, &joined}) {
    const std::string data = Stream(*bodies);
    TGLBlockPool expected;
    {
      std::istringstream in(data);
      ASSERT_EQ(LoadCXFBlocks(in, expected, ""), TCXFLoad::Loaded);
    }
    testing::TGeometryDigest want;
    want.Add(expected);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened for reading below.
    std::ofstream(path, std::ios::binary) << prefix << data;
    std::istringstream text(prefix + data);
    std::stringstream both(prefix + data);
    std::ifstream file(path, std::ios::binary);
    // Gets the data without the prefix, matching its skip of 0.
    TForwardOnly forward(data);
    std::istream forwardOnly(&forward);
    struct {
      const char* why;
      std::istream& in;
      std::size_t skip;
    } cases[] = {
        {"a string stream past its first bytes", text, prefix.size()},
        {"a stream both ways past its first bytes", both, prefix.size()},
        {"a file past its first bytes", file, prefix.size()},
        {"a stream that only reads forward", forwardOnly, 0},
    };
    for (auto& c : cases) {
      SCOPED_TRACE(c.why);
      std::string head(c.skip, '\0');
      // Reading moves the stream to where the data begin; with a skip of 0 nothing is read.
      c.in.read(head.data(), static_cast<std::streamsize>(head.size()));
      TGLBlockPool loaded;
      EXPECT_EQ(LoadCXFBlocks(c.in, loaded, ""), TCXFLoad::Loaded);
      testing::TGeometryDigest got;
      got.Add(loaded);
      EXPECT_EQ(got.Value(), want.Value());
      EXPECT_EQ(c.in.get(), std::char_traits<char>::eof()) << "left at its end";
    }
  }
  std::filesystem::remove(path);
}

TEST_F(BlockConversion, UnreadableDataIsReportedToTheUser) {
  std::vector<std::string> warnings;
  PlannerFormatsSlots().DXFWarning = [&](const std::string& t, const std::string&) { warnings.push_back(t); };
  const std::string good = Stream({{"3DA", "1", BlockBody("3DA", {}), {}}});
  struct {
    const char* why;
    std::string stream;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 3)},
      {"wrong header", Stream({}, Header(CXFHeaderUPF))},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    warnings.clear();
    std::istringstream in(c.stream);
    EXPECT_EQ(LoadCXFBlocks(in, pool, ""), TCXFLoad::Unreadable);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 tests for a beginning. What follows the colon is left open, since the
    // reason may differ between the cases.
    EXPECT_EQ(warnings[0].rfind("Die Blockdaten können nicht gelesen werden: ", 0), 0u) << warnings[0];
    // Nothing gets into the pool, which is also why the cases can share it without clearing.
    EXPECT_EQ(pool.Count(), 0);
  }
}


// The configurator hands the missing blocks of a parts list as CXF data.
struct CXFControl : IArtivonXGraphics {
  // The answer to every graphics request, whichever blocks are asked for; the test changes it
  // between its two imports.
  std::vector<std::uint8_t> cxf;
  // Counts the requests, to show that the missing block was fetched with a single one.
  int asked = 0;
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return {}; }
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& t) override { return t; }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& t) override { return t; }
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int, const std::vector<std::uint8_t>&) override {
    ++asked;
    return cxf;
  }
  void vqvox_ArticleOCDGraphicXML(int, std::string&) override {}
};

// A parts list whose block the pool lacks: the block data the control
// answers become the pool block the part shows.
TEST_F(BlockConversion, APartsListLoadsItsCXFBlockData) {
  // Without this slot the scene manager has no loader for the data the control hands over.
  // TearDown does not reset it, so the test does so at its end.
  PlannerSceneSlots().PartsListBlockLoader = LoadPartsListCXFBlocks;
  TGLSceneManager m(false, nullptr, nullptr);
  TBauliste41 entry;
  // Entry and part are fixed records written by byte offset. The part finds its entry by the block
  // name, at 256 in the entry and at 0 in the part, so both must hold the same text; the version
  // is at 297.
  entry.SetShortString(256, 40, "TISCH");
  entry.SetShortString(297, 16, "1");
  TBauteile41 part;
  part.SetShortString(0, 40, "TISCH");
  part.SetShortString(168, 2, "3D");
  // The part data begin with the number of parts as four bytes, lowest first: 1, 0, 0, 0 is one
  // part, followed by its record.
  std::vector<std::uint8_t> parts = {1, 0, 0, 0};
  parts.insert(parts.end(), part.Bytes.begin(), part.Bytes.end());
  CXFControl control;
  const std::string data = Stream({{"TISCH", "1", BlockBody("TISCH", Face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0)), {}}});
  control.cxf.assign(data.begin(), data.end());
  const int id = m.ImportPartsList(0, &control, false, {}, BaulisteToVariant({entry}), parts, 0);
  EXPECT_EQ(control.asked, 1);
  auto* g = dynamic_cast<TMyGLGraphic*>(m.FindObjectByID(id));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  const Converted c = Measure(dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->Block());
  ASSERT_TRUE(c.Block);
  EXPECT_EQ(c.Block->Nameqvo, "TISCH");
  EXPECT_EQ(c.Block->Version, "1") << "as the list names it";
  // One quadrangle: two triangles, each facing both ways.
  EXPECT_EQ(c.Triangles, 4);

  // Data the loader cannot read place nothing and say so.
  std::vector<std::string> warnings;
  PlannerFormatsSlots().DXFWarning = [&](const std::string& t, const std::string&) { warnings.push_back(t); };
  // A new name is needed: TISCH is in the pool by now, so its data would not have to be loaded
  // again.
  entry.SetShortString(256, 40, "STUHL");
  part.SetShortString(0, 40, "STUHL");
  parts.assign({1, 0, 0, 0});
  parts.insert(parts.end(), part.Bytes.begin(), part.Bytes.end());
  // The missing 3 bytes make the data unreadable, as in the truncated case above.
  control.cxf.resize(control.cxf.size() - 3);
  const int count = m.Sceneqvo->Count();
  // The import throws instead of placing a part without its block. The checks below make sure that
  // neither the scene nor the pool keeps a trace of the attempt.
  EXPECT_THROW(m.ImportPartsList(0, &control, false, {}, BaulisteToVariant({entry}), parts, 0), Tqvo_exception);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(m.Sceneqvo->Count(), count);
  EXPECT_FALSE(m.BlockPool->FindBlock("STUHL", "1"));
  PlannerSceneSlots().PartsListBlockLoader = nullptr;
}

// Blocks of faces on a coarse grid (shared and degenerate corners, every
// edge flag), lines, points, a face set, a filled outline and inserts, as
// one number over the pool; recorded from the build of before the speed work.
TEST_F(BlockConversion, TheBlockGeometryStaysAsItWas) {
  // A fixed seed repeats the same numbers on every run. The sequence of uniform_int_distribution
  // is up to the standard library, so the recorded digest holds for the library it was taken with.
  std::mt19937 g(5);
  // Seven possible values per coordinate make equal corners and shared edges frequent. Adding,
  // removing or reordering a call shifts all later numbers and with them the digest.
  const auto n = [&] { return std::to_string(std::uniform_int_distribution<int>(0, 6)(g)); };
  std::vector<TBody> bodies;
  for (int b = 0; b < 4; ++b) {
    std::vector<std::string> e;
    for (int f = 0; f < 120; ++f) {
      e.insert(e.end(), {"0", f % 9 ? "3DFACE" : "SOLID"});
      for (int c = 0; c < 4; ++c)
        e.insert(e.end(), {std::to_string(10 + c), n(), std::to_string(20 + c), n(), std::to_string(30 + c), f % 2 ? n() : "0"});
      // 120 faces run through the flags 0 to 31 more than three times.
      e.insert(e.end(), {"70", std::to_string(f % 32)});
    }
    for (int l = 0; l < 40; ++l)
      e.insert(e.end(), {"0", l % 3 ? "LINE" : "3DLINE", "10", n(), "20", n(), "30", n(), "11", n(), "21", n(), "31", n()});
    for (int k = 0; k < 5; ++k) e.insert(e.end(), {"0", "POINT", "10", n(), "20", n(), "30", "0"});
    // Vertex 4 repeats the position of vertex 1, and the last index row names just two vertices,
    // too few for a triangle. The flags of the quadrangle change with the block: 0, 6, 12 and 18.
    e.insert(e.end(), {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "5", "1000", "0 0 0", "1000", "3 0 0", "1000", "3 2 0",
                       "1000", "0 2 1", "1000", "3 0 0", "4", "INDEXBLOCK", "71", "3", "400", "4 0 1 2 3 0 " + std::to_string(b * 6),
                       "400", "3 0 4 2 0 5", "400", "2 1 3 0 0", "4", "NORMBLOCK", "71", "0"});
    // The outline is concave, with its inner corner at (2, 1), so a plain fan of triangles from an
    // arbitrary corner would not fill it correctly.
    e.insert(e.end(), {"0", "POLYLINE", "1001", "Kelmoria", "1002", "{", "1000", "FILLMODE", "1070", "1", "1002", "}",
                       "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "4", "20", "0", "0", "VERTEX", "10", "4", "20", "3",
                       "0", "VERTEX", "10", "2", "20", "1", "0", "VERTEX", "10", "0", "20", "3", "0", "SEQEND"});
    // Every block after the first inserts the one before it, which brings insert holders into the
    // digest too.
    if (b > 0) e.insert(e.end(), {"0", "INSERT", "2", "3DG" + std::to_string(b - 1), "10", "100", "20", "5", "30", "0", "50", "90"});
    // The last block gets the name part that flattens geometry, so its random heights have to
    // disappear.
    const std::string name = (b == 3 ? "2D72G" : "3DG") + std::to_string(b);
    bodies.push_back({name, "1", BlockBody(name, e), {}});
  }
  ASSERT_EQ(Load(bodies), TCXFLoad::Loaded);
  testing::TGeometryDigest d;
  d.Add(pool);
  // Stands for the whole pool at once: a mismatch shows that something changed but not where. The
  // tests above with single entities help to narrow it down.
  EXPECT_EQ(d.Value(), 2791855561747684101ull);
}

}  // namespace
}  // namespace kelmoria
