/*
 * Feeds short lists of group codes and values to the block-file section reader and checks the
 * model it builds, the messages it reports and the text it writes back. The fixture joins the
 * lines with CR LF, splits them again and reads them into a TDXFSections, while a hook in the
 * shared slots collects messages. Tests then look at the blocks and entities through Block and
 * Entity. Tests that loop over a table replace the sections before each read, so blocks of one
 * case don't show up in the next.
 */
#include <gtest/gtest.h>

#include "BlockFileDXF.h"
#include "CXFTestFiles.h"
#include "PlannerFormatsSlots.h"

namespace kelmoria {
namespace {

using cxftest::Lines;

struct BlockFileModel : ::testing::Test {
  std::vector<std::string> messages;
  std::string text;
  std::unique_ptr<TDXFSections> sections = std::make_unique<TDXFSections>();
  // The hook captures this, so it must not outlive the fixture; TearDown clears it for that
  // reason.
  void SetUp() override { PlannerFormatsSlots().DXFMessage = [this](const std::string& t) { messages.push_back(t); }; }
  void TearDown() override { PlannerFormatsSlots().DXFMessage = nullptr; }
  bool Read(const std::vector<std::string>& lines) {
    text = Lines(lines);
    // Reading starts at line index 0, and the result is the reader's own verdict: false means that
    // the conversion failed.
    return sections->ReadFromLines(SplitDXFLines(text), 0);
  }
  // One block of the given header and entity lines, inside a BLOCKS section.
  bool ReadBlock(std::vector<std::string> body) {
    // The list already contains the "0 BLOCK" pair, so a body starts with the block's header
    // groups, not with BLOCK itself.
    std::vector<std::string> l = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK"};
    l.insert(l.end(), body.begin(), body.end());
    l.insert(l.end(), {"0", "ENDBLK", "0", "ENDSEC", "0", "EOF"});
    return Read(l);
  }
  // at() throws when no such block was read, so a missing block fails the test instead of reading
  // past the vector.
  TDXFBlock& Block(std::size_t i = 0) { return *sections->Blocks->Blocks.at(i); }
  template <class T>
  const T* Entity(std::size_t i) {
    // The cast gives null when the entity is of another kind, which is why callers assert the
    // pointer before using it. The sections own the entity, so the pointer dies when they are
    // replaced.
    return dynamic_cast<const T*>(Block().Entities.Entities.at(i).get());
  }
};

TEST_F(BlockFileModel, TheHeaderEndsAtTheFirstEntity) {
  // Without a description the entities' groups used to overwrite the block's.
  struct {
    const char* why;
    std::vector<std::string> body;
    float baseX;
    std::string layer;
    int flags;
  } cases[] = {
      {"no group 3", {"8", "M", "2", "A", "10", "5", "20", "0", "30", "0", "70", "2", "0", "LINE", "8", "L", "10", "99", "11", "1", "70", "7"},
       5, "M", 2},
      {"group 3 ends it as well", {"2", "A", "10", "5", "3", "D", "10", "6", "0", "POINT", "10", "99"}, 5, "LAYER_1", -999999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sections = std::make_unique<TDXFSections>();
    ASSERT_TRUE(ReadBlock(c.body));
    EXPECT_EQ(Block().Name, "A");
    EXPECT_EQ(Block().BasePoint.x, c.baseX);
    EXPECT_EQ(Block().Layer, c.layer);
    EXPECT_EQ(Block().Flags, c.flags);
    EXPECT_EQ(Block().Entities.Entities.size(), 1u);
  }
}

TEST_F(BlockFileModel, AnEntityRightAfterAnUnknownOneIsRead) {
  struct {
    const char* why;
    std::vector<std::string> body;
    std::vector<std::string> kinds;
  } cases[] = {
      {"unknown then LINE", {"2", "A", "0", "MTEXT", "0", "LINE", "10", "1", "11", "2"}, {"DUMMY", "LINE"}},
      {"unknown with groups then POINT", {"2", "A", "0", "HATCH", "8", "x", "0", "POINT", "10", "1"}, {"DUMMY", "POINT"}},
      {"two unknown in a row", {"2", "A", "0", "MTEXT", "0", "HATCH", "0", "LINE"}, {"DUMMY", "DUMMY", "LINE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sections = std::make_unique<TDXFSections>();
    ASSERT_TRUE(ReadBlock(c.body));
    std::vector<std::string> kinds;
    // Comparing the names in order also catches an entity that is skipped, doubled or moved.
    for (const auto& e : Block().Entities.Entities) kinds.push_back(e->DXFName());
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(BlockFileModel, EntitiesAsTheDialectHasThem) {
  ASSERT_TRUE(ReadBlock({"2", "A", "3", "",
                         "0", "LINE", "8", "Mein Layer", "10", "1", "11", "2", "9999", "x",
                         "1001", "Kelmoria", "1002", "{", "1000", "FILLMODE", "1070", "2", "1002", "}",
                         "0", "SOLID", "10", "1", "11", "2", "12", "3", "13", "4",
                         "0", "3DFACE", "10", "1",
                         "1001", "Kelmoria", "1002", "{", "1000", "FACENORMALS", "1001", "0 0 1", "1002", "0 1 0", "1001", "1 0 0", "1002", "}",
                         "0", "INSERT", "2", "Stuhl links", "10", "100",
                         "0", "3DSOLID", "1", "A", "3", "B", "1", "C"}));
  const auto* line = Entity<TDXFLine>(0);
  ASSERT_TRUE(line);
  // A layer name ends at its first blank: "Mein Layer" is read as "Mein". The INSERT's block name
  // further down is cut the same way.
  EXPECT_EQ(line->Layer, "Mein");
  // The 2 comes from group 1070 after FILLMODE in the extended data; the unknown group 9999 before
  // it must not end the entity.
  EXPECT_EQ(line->FillMode, 2);
  EXPECT_EQ(line->End.x, 2);
  const auto* solid = Entity<TDXF3DFace>(1);
  ASSERT_TRUE(solid);
  // Corners are stored in a different order from the groups: 10, 11, 12 and 13 hold 1, 2, 3 and 4,
  // and the array holds 1, 3, 4, 2. Group 11 thus lands in the last corner. The SOLID is read into
  // the same type as a 3DFACE.
  EXPECT_EQ((std::vector<float>{solid->Corners[0].x, solid->Corners[1].x, solid->Corners[2].x, solid->Corners[3].x}),
            (std::vector<float>{1, 3, 4, 2}));
  const auto* face = Entity<TDXF3DFace>(2);
  ASSERT_TRUE(face);
  // After FACENORMALS the codes 1001 and 1002 carry vectors, not an application name or a brace:
  // the second is "0 1 0" and the third "1 0 0". Only the real "}" closes the list.
  EXPECT_EQ(face->Normals[1].y, 1);
  EXPECT_EQ(face->Normals[2].x, 1);
  const auto* insert = Entity<TDXFInsert>(3);
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->BlockName, "Stuhl");
  const auto* solid3 = Entity<TDXF3DSolid>(4);
  ASSERT_TRUE(solid3);
  // The groups 1, 3 and 1 leave two data lines, not three.
  ASSERT_EQ(solid3->DataLines.size(), 2u);
  // Data characters are decoded by subtracting 64 and xoring with 95: 'A' is 65, which gives 1,
  // and 1 xor 95 is 94, the character '^'. The string has length one, so the B of group 3 was not
  // joined to it.
  EXPECT_EQ(solid3->DataLines[0], std::string(1, static_cast<char>(('A' - 64) ^ 95)));
  EXPECT_TRUE(messages.empty());
}

TEST_F(BlockFileModel, FailingEntitiesAndTheirMessages) {
  // Vertices and one index record but no NORMBLOCK, so that one case can use it as it is and
  // another can complete it.
  const std::vector<std::string> polyface = {"0", "POLYFACE", "4", "PFBLOCKS", "4", "VERTEXBLOCK", "71", "3", "1000", "0 0 0",
                                             "1000", "1 0 0", "1000", "0 1 0", "4", "INDEXBLOCK", "71", "1", "400", "3 0 1 2 0 6"};
  struct {
    const char* why;
    std::vector<std::string> body;
    bool reads;
    // The order matters: messages run from the innermost reader outwards, so the entity's message
    // comes before those of the block section.
    std::vector<std::string> messages;
    std::size_t entities;
  } cases[] = {
      {"too many LWPOLYLINE points", {"2", "A", "0", "LWPOLYLINE", "90", "1", "10", "0", "20", "0", "10", "1", "20", "1"}, false,
       {"Fehler in Abschnitt LWPolyline. Differenz beim Einlesen der Punkte!", "DXF-Konvertierungsfehler in Abschnitt LWPolylinie!",
        "DXF-Konvertierungsfehler in Section Blöcke !", "DXF-Konvertierungsfehler in Sektion BLöcke!"},
       0},
      {"a bad number fails without the entity's own message", {"2", "A", "0", "LINE", "10", "eins"}, false,
       {"DXF-Konvertierungsfehler in Section Blöcke !", "DXF-Konvertierungsfehler in Sektion BLöcke!"}, 0},
      {"a POLYFACE without NORMBLOCK is dropped, reading goes on",
       [&] {
         std::vector<std::string> b = {"2", "A"};
         b.insert(b.end(), polyface.begin(), polyface.end());
         b.insert(b.end(), {"0", "POINT", "10", "1"});
         return b;
       }(),
       true, {"DXF-Konvertierungsfehler in Abschnitt TrFaceSet!"}, 1},
      {"a POLYFACE with its normals",
       [&] {
         std::vector<std::string> b = {"2", "A"};
         b.insert(b.end(), polyface.begin(), polyface.end());
         // A NORMBLOCK with a count of 0 is enough to make the POLYFACE complete; with the POINT
         // after it, two entities remain.
         b.insert(b.end(), {"4", "NORMBLOCK", "71", "0", "0", "POINT", "10", "1"});
         return b;
       }(),
       true, {}, 2},
      {"an INSERT without a name is kept", {"2", "A", "0", "INSERT", "10", "1"}, true, {"Fehler - INSERT hat keinen Blocknamen!"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sections = std::make_unique<TDXFSections>();
    messages.clear();
    EXPECT_EQ(ReadBlock(c.body), c.reads);
    EXPECT_EQ(messages, c.messages);
    // After a failed read there may be no block to look at, and Block would throw.
    if (c.reads) {
      EXPECT_EQ(Block().Entities.Entities.size(), c.entities);
    }
  }
}

TEST_F(BlockFileModel, SectionsVersionsAndRenames) {
  // The EXTNAMES part follows the last ENDSEC and maps A to B. Both blocks are called A, so both
  // must be renamed.
  ASSERT_TRUE(Read({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC",
                    "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "Wand", "62", "3", "0", "ENDTAB", "0", "ENDSEC",
                    "0", "SECTION", "2", "BLOCKS",
                    "0", "BLOCK", "2", "A", "1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", "1.2 beta", "1002", "}", "0", "ENDBLK",
                    "0", "BLOCK", "2", "A", "1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", "7", "1002", "}", "0", "ENDBLK",
                    "0", "ENDSEC",
                    "102", "EXTNAMES", "1", "A", "2", "B"}));
  ASSERT_EQ(sections->Blocks->Blocks.size(), 2u);
  EXPECT_EQ(Block(0).Version, "1.2 beta");
  // A version of one word comes back with a trailing blank, "7 ", while "1.2 beta" with its two
  // words is unchanged.
  EXPECT_EQ(Block(1).Version, "7 ");
  EXPECT_EQ(Block(0).Name, "B");
  EXPECT_EQ(Block(1).Name, "B");
  ASSERT_EQ(sections->Tables.Tables.size(), 1u);
  EXPECT_EQ(sections->Tables.Tables[0]->Layers.at(0).ColorNumber, 3);
}

TEST_F(BlockFileModel, WrittenBlocksReadBack) {
  TDXFBlock b;
  b.Name = "tisch.dxf";
  b.BasePoint = {1, 2, 3};
  b.Flags = 0;
  b.Version = "3 1";
  auto v = std::make_unique<TDXFVertex>();
  // 1.5 and 2.25 are exact in binary, so the comparison after reading back can ask for equality.
  v->Position = {1.5f, 2.25f, 0};
  auto pl = std::make_unique<TDXFPolyLinie>();
  pl->FillMode = 1;
  pl->Vertices.push_back(std::move(v));
  b.Entities.Entities.push_back(std::move(pl));
  auto ins = std::make_unique<TDXFInsert>();
  ins->BlockName = "STUHL";
  ins->Rotation = 90;
  b.Entities.Entities.push_back(std::move(ins));
  // WriteToLines adds only what belongs inside the block; the section frame, "0 BLOCK" and "0
  // ENDBLK" have to come from the caller.
  TDXFOutLines out = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK"};
  b.WriteToLines(out);
  for (const char* l : {"0", "ENDBLK", "0", "ENDSEC"}) out.emplace_back(l);
  // Defaults are left out: no group 30 for the vertex (the block's base
  // point and the insert's point have theirs), no scales.
  EXPECT_EQ(std::count(out.begin(), out.end(), "30"), 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), "41"), 0);
  ASSERT_TRUE(Read(out));
  // Writing and reading back turns the name into upper case and the dot into an underscore:
  // "tisch.dxf" becomes "TISCH_DXF".
  EXPECT_EQ(Block().Name, "TISCH_DXF");
  EXPECT_EQ(Block().Version, "3 1");
  EXPECT_EQ(Block().BasePoint.z, 3);
  const auto* back = Entity<TDXFPolyLinie>(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FillMode, 1);
  ASSERT_EQ(back->Vertices.size(), 1u);
  EXPECT_EQ(back->Vertices[0]->Position.y, 2.25f);
  EXPECT_EQ(Entity<TDXFInsert>(1)->Rotation, 90);
}

}  // namespace
}  // namespace kelmoria
