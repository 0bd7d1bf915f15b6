// Articles into the plan: ODB graphics with the blocks the configurator
// answers, parts lists and their byte layouts, and 3DS models.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <sstream>

#include "BZip2Streams.h"
#include "PackedCube.h"
#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "GLSceneImports.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria {
namespace {

using namespace gl;

// Answers as the configurator would and records what it was asked.
struct RecordingControl : IArtivonXGraphics {
  // The request texts exactly as they arrived, stored before fill touches them, so a test can
  // check what was asked apart from what was answered.
  std::vector<std::string> requests;
  std::vector<std::vector<std::uint8_t>> blockLists;
  // Edits the parsed request in place to turn it into the answer. Left unset, the request goes
  // back with no block data added, which is how a test plays a configurator that has no blocks.
  std::function<void(pugi::xml_document&)> fill;
  std::vector<std::uint8_t> cxf;
  std::string vqvox_ArticleFOSMaterial(int, const std::string&) override { return {}; }
  std::string vqvox_ArticleOCDLayerXML(int, const std::string& t) override { return t; }
  std::string vqvox_ArticleOCDBitmapXML(int, const std::string& t) override { return t; }
  std::vector<std::uint8_t> vqvox_ArticleFOScxfGraphic(int, const std::vector<std::uint8_t>& BlockList) override {
    blockLists.push_back(BlockList);
    return cxf;
  }
  // GraphicXML is both input and output: the request is recorded first, then the same string is
  // overwritten with the answer. Recording after fill would store the answer instead.
  void vqvox_ArticleOCDGraphicXML(int, std::string& GraphicXML) override {
    requests.push_back(GraphicXML);
    pugi::xml_document d;
    d.load_string(GraphicXML.c_str());
    if (fill) fill(d);
    std::ostringstream s;
    d.save(s, "", pugi::format_raw);
    GraphicXML = s.str();
  }
};

// Two parts that share ABC and S1 and differ only in the last line of ICt, tisch and stuhl. The
// tests find their blocks under upper-case names built from these, such as ABC_S1_TISCH_GEO.
const std::string Imp3D = "<l><e><odb3dI><OEx>1</OEx><OCrI><ICt>imp\n1\n1\n1\ntisch</ICt><ImpI><IMf>ABC</IMf><ISe>S1</ISe></ImpI></OCrI></odb3dI></e>"
                          "<e><odb3dI><OEx>1</OEx><OCrI><ICt>imp\n1\n1\n1\nstuhl</ICt><ImpI><IMf>ABC</IMf><ISe>S1</ISe></ImpI></OCrI></odb3dI></e></l>";

struct Imports : ::testing::Test {
  // Declared before the manager, which keeps a plain pointer to it: members are destroyed in
  // reverse order, so the history outlives the manager.
  TUndo history;
  std::unique_ptr<TGLSceneManager> m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  RecordingControl control;
  TGLBaseSceneObject* selected = nullptr;
  void SetUp() override {
    RegisterPrimitiveClasses();
    m->Undo = &history;
    m->Slots.SelectObject = [this](TGLBaseSceneObject* o) { selected = o; };
  }
  // Adds an OGB element with the hex text to the entries whose ONa equals Name and leaves the
  // others without one. The comparison is case-sensitive, so callers pass the upper-case name.
  // Both strings are captured by copy because fill runs after this call has returned.
  void AnswerWith(const std::string& Name, const std::string& Hex) {
    control.fill = [Name, Hex](pugi::xml_document& d) {
      for (auto e : d.child("XML").children("odbgsI"))
        if (std::string(e.child("ONa").text().get()) == Name) e.append_child("OGB").text() = Hex.c_str();
    };
  }
  TMyGLGraphic* Graphic(int ID) const { return dynamic_cast<TMyGLGraphic*>(m->FindObjectByID(ID)); }
};

TEST_F(Imports, ODBBlocksComeFromTheAnswer) {
  AnswerWith("TISCH", testing_support::PackedCubeHex());
  // The caller opens and closes the transaction around the import; the single entry expected in
  // the history at the end is this one.
  history.BeginTransaction("Artikel einfügen");
  const int id = m->ImportODBGraphics(0, &control, false, Imp3D, "", 0);
  history.EndTransaction();
  ASSERT_NE(id, 0);
  ASSERT_EQ(control.requests.size(), 1u);
  pugi::xml_document request;
  ASSERT_TRUE(request.load_string(control.requests[0].c_str()));
  EXPECT_STREQ(request.child("XML").attribute("type").value(), "Kelmoria ODB Graphics");
  // One request carries both parts: two odbgsI entries in a single call, not a call for each part.
  ASSERT_EQ(std::distance(request.child("XML").children("odbgsI").begin(), request.child("XML").children("odbgsI").end()), 2);
  EXPECT_STREQ(request.child("XML").child("odbgsI").child("OFt").text().get(), "QVX3");
  EXPECT_STREQ(request.child("XML").child("odbgsI").child("OSe").text().get(), "S1");
  TMyGLGraphic* g = Graphic(id);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Proxys3D()->Count(), 1) << "the chair's block stayed empty and went with its proxy";
  EXPECT_FALSE(m->BlockPool->FindBlock("ABC_S1_STUHL_GEO", "1"));
  ASSERT_TRUE(m->BlockPool->FindBlock("ABC_S1_TISCH_GEO", "1"));
  EXPECT_EQ(selected, static_cast<TGLBaseSceneObject*>(g));
  EXPECT_FLOAT_EQ(g->Position()[0], m->Floor->Scale()[0] / 2) << "a new article stands in the middle of the paper";
  ASSERT_EQ(history.Transactions.size(), 1u);
}

TEST_F(Imports, NothingBuiltLeavesNothing) {
  // Counts are compared with those taken before the import, not with zero, so objects the manager
  // creates for itself don't matter.
  const int graphics = m->Sceneqvo->Count(), blocks = m->BlockPool->Count();
  EXPECT_EQ(m->ImportODBGraphics(0, &control, false, Imp3D, "", 0), 0) << "no block answered";
  EXPECT_EQ(m->Sceneqvo->Count(), graphics);
  EXPECT_EQ(m->BlockPool->Count(), blocks);
}

TEST_F(Imports, BadODBInputChangesNothing) {
  AnswerWith("TISCH", testing_support::PackedCubeHex());
  // A good import first: it supplies the article that the last case edits and the pooled block
  // that must survive each failure.
  const int id = m->ImportODBGraphics(0, &control, false, Imp3D, "", 0);
  ASSERT_NE(id, 0);
  const int graphics = m->Sceneqvo->Count(), blocks = m->BlockPool->Count();
  struct Case {
    std::string graphics3D, hex;
    int existing;
    const char* message;
  };
  const std::string hole = "<l><e><odb3dI><OEx>1</OEx><OCrI><ICt>hole\n0\n0\n0.025\n0\n0.5\nC\n1\n0.025\n0.8\n1.2\nR</ICt></OCrI></odb3dI></e></l>";
  const std::string packed = testing_support::PackedCubeHex();
  // In order: unclosed XML, a hole that cannot be built, a character that is no hex digit, an odd
  // number of digits, and block data cut by 40 digits, which is 20 bytes. The last case repeats
  // the cut data while editing the existing article, where a failure must not cost it its parts.
  const Case cases[] = {
      {"<l><e>", packed, 0, "Die Grafikdaten des Artikels sind kein lesbares XML."},
      {hole, packed, 0, "Hole konnte nicht erzeug werden"},
      {Imp3D, "0G", 0, "Die Blockdaten des Artikels sind beschädigt."},
      {Imp3D, "ABC", 0, "Die Blockdaten des Artikels sind beschädigt."},
      {Imp3D, packed.substr(0, packed.size() - 40), 0, "Die Blockdaten des Artikels sind beschädigt."},
      {Imp3D, packed.substr(0, packed.size() - 40), id, "Die Blockdaten des Artikels sind beschädigt."},
  };
  for (const auto& c : cases) {
    // The lookup is used unchecked, so each round relies on the failure before it having left the
    // table's block in the pool.
    m->BlockPool->FindBlock("ABC_S1_TISCH_GEO", "1")->Cached = true;
    // The blocks must be asked for again: a fresh name each time.
    std::string text = c.graphics3D;
    // The pointer difference gives the case's index, which works only because c is a reference
    // into the array. In case 2 tisch becomes neu2 and the answer is keyed NEU2; cases 0 and 1
    // contain no tisch and keep their text.
    if (auto p = text.find("tisch"); p != std::string::npos) text.replace(p, 5, "neu" + std::to_string(&c - cases));
    AnswerWith("NEU" + std::to_string(&c - cases), c.hex);
    try {
      m->ImportODBGraphics(0, &control, false, text, "", c.existing);
      ADD_FAILURE() << c.message;
    } catch (const Tqvo_exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(m->Sceneqvo->Count(), graphics) << c.message;
    EXPECT_EQ(m->BlockPool->Count(), blocks) << c.message;
    ASSERT_TRUE(Graphic(id));
    EXPECT_EQ(Graphic(id)->Proxys3D()->Count(), 1) << "the edited article keeps its parts: " << c.message;
  }
}

TEST_F(Imports, EditingAnArticleKeepsIdAndPlanSettings) {
  AnswerWith("TISCH", testing_support::PackedCubeHex());
  const int id = m->ImportODBGraphics(0, &control, false, Imp3D, "", 0);
  TMyGLGraphic* g = Graphic(id);
  g->SetColor2D(0x123456);
  g->SetPosition(3, 4, 0);
  history.BeginTransaction("Artikel bearbeiten");
  EXPECT_EQ(m->ImportODBGraphics(0, &control, false, Imp3D, "", id), id);
  history.EndTransaction();
  // The pointer fetched before the edit must still be the article: the object is refilled in
  // place, not replaced by a new one under the old ID.
  EXPECT_EQ(Graphic(id), g);
  EXPECT_EQ(g->Color2D(), 0x123456u);
  EXPECT_EQ(g->Position(), (TAffineVector{3, 4, 0}));
}

TEST(PartsListLayout, FieldsAtTheirBytes) {
  struct Case {
    std::size_t recordSize, offset, chars;
    const char* field;
  };
  const Case cases[] = {
      {TBauliste41::Size, 256, 40, "block list: name"},
      {TBauliste41::Size, 297, 16, "block list: version"},
      {TBauteile41::Size, 0, 40, "part: name"},
      {TBauteile41::Size, 41, 16, "part: version"},
  };
  // The last field ends the record: offset 297, one length byte and 16 characters make 314.
  EXPECT_EQ(TBauliste41::Size, 314u);
  EXPECT_EQ(TBauteile41::Size, 176u);
  for (const auto& c : cases) {
    // A list is a four-byte count, low byte first, followed by the records, so byte p of the first
    // record lies at 4 + p.
    std::vector<std::uint8_t> bytes(4 + c.recordSize, 0);
    bytes[0] = 1;
    // A string field is a length byte followed by its characters. For offset 297 the length 3 goes
    // to byte 301 and "abc" to bytes 302 to 304.
    bytes[4 + c.offset] = 3;
    std::memcpy(&bytes[5 + c.offset], "abc", 3);
    if (c.recordSize == TBauliste41::Size) {
      auto e = VariantToBauliste(bytes);
      ASSERT_TRUE(e) << c.field;
      EXPECT_EQ(c.offset == 256 ? e->at(0).Name() : e->at(0).Version(), "abc") << c.field;
    } else {
      auto p = VariantToBauteile(bytes);
      ASSERT_TRUE(p) << c.field;
      EXPECT_EQ(c.offset == 0 ? p->at(0).Name() : p->at(0).Version(), "abc") << c.field;
    }
    // The count still says one record but its last byte is gone, so the whole list must be
    // refused, even though the tested field itself is intact.
    bytes.pop_back();
    EXPECT_FALSE(c.recordSize == TBauliste41::Size ? VariantToBauliste(bytes).has_value() : VariantToBauteile(bytes).has_value())
        << "one byte short: " << c.field;
  }
}

TEST_F(Imports, APartsListTakesTheBlockVersionsAndAsksForMissingBlocks) {
  TBauliste41 entry;
  entry.SetShortString(256, 40, "TISCH");
  entry.SetShortString(297, 16, "7");
  TBauteile41 part;
  part.SetShortString(0, 40, "TISCH");
  part.SetShortString(168, 2, "3D");
  // The part's own version is never set, so version 7 can reach it only through the block list
  // entry of the same name.
  std::vector<std::uint8_t> parts = {1, 0, 0, 0};
  parts.insert(parts.end(), part.Bytes.begin(), part.Bytes.end());
  TGLBlock* b = m->BlockPool->AddBlock("TISCH", "7");
  b->AddNewChild<TGLCubeEx>();
  b->Cached = true;
  const int id = m->ImportPartsList(0, &control, false, {}, BaulisteToVariant({entry}), parts, 0);
  ASSERT_NE(id, 0);
  EXPECT_TRUE(control.blockLists.empty()) << "the pool has the block: nothing to ask for";
  TMyGLGraphic* g = Graphic(id);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  EXPECT_EQ(dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->Block(), b) << "the part took the list's version";
  // A list that is shorter than its count says changes nothing.
  const int count = m->Sceneqvo->Count();
  std::vector<std::uint8_t> cut = parts;
  // Leaves the count of 1 and 96 of the record's 176 bytes.
  cut.resize(100);
  EXPECT_THROW(m->ImportPartsList(0, &control, false, {}, BaulisteToVariant({entry}), cut, 0), Tqvo_exception);
  EXPECT_EQ(m->Sceneqvo->Count(), count);
  // A missing block is asked for; data nobody can read change nothing.
  TBauliste41 other = entry;
  other.SetShortString(256, 40, "STUHL");
  // The control hands these three bytes back as the block data, so the import gets past the asking
  // and fails on reading the answer.
  control.cxf = {1, 2, 3};
  part.SetShortString(0, 40, "STUHL");
  std::vector<std::uint8_t> parts2 = {1, 0, 0, 0};
  parts2.insert(parts2.end(), part.Bytes.begin(), part.Bytes.end());
  EXPECT_THROW(m->ImportPartsList(0, &control, false, {}, BaulisteToVariant({other}), parts2, 0), Tqvo_exception);
  // One request in the whole test: neither the import served from the pool nor the one with the
  // cut list asked for anything.
  ASSERT_EQ(control.blockLists.size(), 1u);
  EXPECT_EQ(VariantToBauliste(control.blockLists[0])->at(0).Name(), "STUHL");
  EXPECT_EQ(m->Sceneqvo->Count(), count);
}

// A 3DS file of one mesh: a quad of Width x Depth in x-y.
std::string Model3DS(float Width, float Depth) {
  // Low byte first, as 3DS stores its numbers: 0x4110 is written as 10 41.
  const auto u16 = [](std::string& s, unsigned v) { s += char(v & 255), s += char(v >> 8 & 255); };
  const auto u32 = [](std::string& s, unsigned v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 255);
  };
  const auto f32 = [&](std::string& s, float v) {
    unsigned u;
    std::memcpy(&u, &v, 4);
    u32(s, u);
  };
  // The length counts the chunk's own six header bytes as well as the body, so the version chunk
  // with its four-byte body says 10. Nested chunks are part of the body and must be built before
  // their parent.
  const auto chunk = [&](unsigned id, const std::string& body) {
    std::string s;
    u16(s, id);
    u32(s, static_cast<unsigned>(body.size() + 6));
    return s + body;
  };
  std::string verts;
  u16(verts, 4);
  for (auto [x, y] : {std::pair{0.f, 0.f}, {Width, 0.f}, {Width, Depth}, {0.f, Depth}}) f32(verts, x), f32(verts, y), f32(verts, 0);
  std::string faces;
  u16(faces, 2);
  // Two triangles, 0-1-2 and 0-2-3, each followed by a flag word of 0. A face takes four words;
  // without the flags the second face would be read from the wrong place.
  for (unsigned f : {0u, 1u, 2u, 0u, 0u, 2u, 3u, 0u}) u16(faces, f);
  const std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
  // The name needs its terminating zero in the file. It is appended as a character because a
  // literal "Platte\0" would lose it on conversion to std::string.
  const std::string object = chunk(0x4000, std::string("Platte") + '\0' + mesh);
  std::string version;
  u32(version, 3);
  return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, object));
}

TEST_F(Imports, A3DSModelIsScaledToTheFloor) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("platte.3ds").toStdString();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // import opens it.
  std::ofstream(path, std::ios::binary) << Model3DS(2, 1);
  TMyGLGraphic* g = m->Import3DS(path, nullptr);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  const TGLBlock* b = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0))->Block();
  ASSERT_TRUE(b);
  const auto* ff = dynamic_cast<const TGLFreeForm*>(b->Children(0));
  ASSERT_TRUE(ff);
  TAffineVector lo, hi;
  ASSERT_TRUE(ff->LocalBounds(lo, hi));
  // The 2 x 1 plate is enlarged by one factor for both axes: width 2 becomes the floor's width, so
  // depth 1 becomes half of that width.
  EXPECT_NEAR(hi[0] - lo[0], m->Floor->Scale()[0], 1e-3f) << "wider than deep: the floor's width";
  EXPECT_NEAR(hi[1] - lo[1], m->Floor->Scale()[0] / 2, 1e-3f);
  // Returning false plays the user cancelling the options. The slot is shared beyond this test, so
  // it is cleared right after; the check in between is an EXPECT, because a failing ASSERT would
  // return before the reset.
  PlannerSceneSlots().ObjectImportOptions = [](float&, const TAffineVector&) { return false; };
  const int blocks = m->BlockPool->Count();
  EXPECT_FALSE(m->Import3DS(path, nullptr));
  PlannerSceneSlots().ObjectImportOptions = nullptr;
  EXPECT_EQ(m->BlockPool->Count(), blocks) << "a cancel adds no block";
  // The 40 bytes end inside the header of the mesh chunk 0x4100, which starts at byte 35 and needs
  // six, while the outer chunks still state their full lengths.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Model3DS(2, 1).substr(0, 40);
  EXPECT_THROW(m->Import3DS(path, nullptr), Tqvo_exception);
}

}  // namespace
}  // namespace kelmoria
