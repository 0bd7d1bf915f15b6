/*
 * Saves drawings and checks the result at three levels: the exact bytes, what our own reader gets
 * back, and what an outside Python library, ezdxf, makes of the file. Save and Section supply the
 * text for the first, CreateFromFile reads files for the second, and RunPeer starts the scripts
 * for the third. Tests that need the peer are skipped when it reports itself missing. Files go to
 * the test temp directory under fixed names, so a later save under the same name replaces the
 * earlier file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "DXF_Reader.h"
#include "DXF_Writer.h"
#include "DXF_structs.h"
#include "TestEnvironment.h"
#include "MissingDependency.h"

namespace kelmoria {
namespace {

// Returns the file as it stands on disk, line ends included. The default name matters: a test that
// calls Save without one finds its file again as out.dxf.
std::string Save(DXF_Object& drawing, const std::string& name = "out.dxf") {
  const std::string path = (testing::TempDir() / name).string();
  drawing.SaveToFile(path);
  return testing::ReadFile(path);
}

TEST(DxfWriter, EmptyDrawingHasTheFourSections) {
  DXF_Object drawing("leer");
  // With nothing drawn the extents keep their inverted start values, minimum 1e10 and maximum
  // -1e10, so that any first point would replace both. The sections are written even when they
  // hold no entries.
  EXPECT_EQ(Save(drawing),
            "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n"
            "9\r\n$EXTMIN\r\n10\r\n10000000000\r\n20\r\n10000000000\r\n30\r\n10000000000\r\n"
            "9\r\n$EXTMAX\r\n10\r\n-10000000000\r\n20\r\n-10000000000\r\n30\r\n-10000000000\r\n"
            "0\r\nENDSEC\r\n"
            "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n"
            "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nENDSEC\r\n"
            "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n"
            "0\r\nEOF\r\n");
}

TEST(DxfWriter, LayerTableLastLayerFirstAndBlocksFromLayerZero) {
  DXF_Object drawing("d");
  DXF_Layer* zero = drawing.CreateLayer("0", false);
  DXF_Layer* one = drawing.CreateLayer("1", false);
  zero->ColorIndex = 7;
  one->ColorIndex = 7;
  auto block = std::make_unique<Block_>("B", Point3D{});
  // The line is stored in the block's own coordinates, from x 0 to 2; only the insert below places
  // it in the drawing.
  block->Entities.push_back(std::make_unique<Line_>(Point3D{}, Point3D{2, 0, 0}, 0));
  zero->AddEntity(std::move(block));
  one->AddEntity(std::make_unique<Insert_>(Point3D{0, 0, 1}, Point3D{1, 1, 0}, Point3D{1, 1, 1}, 0, 256, 0,
                                           std::vector<std::unique_ptr<DXF_Entity>>{}, "B"));
  // a block outside layer "0" is written nowhere
  one->AddEntity(std::make_unique<Block_>("LOST", Point3D{}));
  const std::string text = Save(drawing);
  // One unbroken search text proves the order: layer "1", created last, stands directly before
  // layer "0", and the table ends right after it.
  EXPECT_NE(text.find("0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n"
                      "0\r\nLAYER\r\n2\r\n1\r\n70\r\n0\r\n62\r\n7\r\n6\r\nCONTINUOUS\r\n"
                      "0\r\nLAYER\r\n2\r\n0\r\n70\r\n0\r\n62\r\n7\r\n6\r\nCONTINUOUS\r\n0\r\nENDTAB\r\n"),
            std::string::npos);
  const auto blocks = text.find("2\r\nBLOCKS\r\n0\r\nBLOCK\r\n8\r\n0\r\n2\r\nB\r\n");
  // The insert must follow the section name at once, which also shows that the blocks do not
  // appear among the entities.
  const auto entities = text.find("2\r\nENTITIES\r\n0\r\nINSERT\r\n8\r\n1\r\n");
  EXPECT_NE(blocks, std::string::npos);
  EXPECT_NE(entities, std::string::npos);
  EXPECT_LT(blocks, entities);
  EXPECT_EQ(text.find("LOST"), std::string::npos);
  // extents of what is drawn: the block's line where the insert puts it
  EXPECT_NE(text.find("$EXTMIN\r\n10\r\n1\r\n20\r\n1\r\n30\r\n0\r\n"), std::string::npos);
  // The insert at (1, 1, 0) with scale 1 moves the block's line from (0, 0, 0)-(2, 0, 0) to (1, 1,
  // 0)-(3, 1, 0).
  EXPECT_NE(text.find("$EXTMAX\r\n10\r\n3\r\n20\r\n1\r\n30\r\n0\r\n"), std::string::npos);
}

// A German-style locale for C++ streams: decimal comma, grouped thousands.
struct TCommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the byte 3, not the character: groups of three digits, which would turn 1200
  // into 1.200.
  std::string do_grouping() const override { return "\3"; }
};

TEST(DxfWriter, NumbersUseThePointUnderACommaLocale) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
  const bool cGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  DXF_Object drawing("d");
  DXF_Layer* layer = drawing.CreateLayer("0", false);
  // Grouping shows only from four digits on, hence a colour of 1000 here and 1200 vertices below.
  // Integers written through a stream would otherwise pick up the separator.
  layer->ColorIndex = 1000;
  layer->AddEntity(std::make_unique<Circle_>(Point3D{0, 0, 1}, Point3D{0.5, 1.25, 0}, 2.75, 1));
  layer->AddEntity(
      std::make_unique<Polyface_mesh_>(std::vector<Point3D>(1200, Point3D{}), std::vector<TPolyfaceRecord>{}, 1));
  const std::string text = Save(drawing);
  std::locale::global(saved);
  if (cGerman) std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(text.find("10\r\n0.5000\r\n20\r\n1.2500\r\n"), std::string::npos);
  // The circle reaches from its centre by 2.75: 0.5 - 2.75 = -2.25 and 1.25 - 2.75 = -1.5. The
  // mesh vertices at the origin lie inside that range and change nothing. Header extents use the
  // general number form, while entity coordinates carry four decimals.
  EXPECT_NE(text.find("$EXTMIN\r\n10\r\n-2.25\r\n20\r\n-1.5\r\n"), std::string::npos);
  EXPECT_NE(text.find("62\r\n1000\r\n"), std::string::npos);
  EXPECT_NE(text.find("71\r\n1200\r\n"), std::string::npos);
  EXPECT_EQ(text.find(','), std::string::npos);
}

TEST(DxfWriter, UnwritableFileIsAnIOError) {
  DXF_Object drawing("d");
  // The parent directories do not exist, and saving must report that instead of returning as if
  // the file were written.
  EXPECT_THROW(drawing.SaveToFile((testing::TempDir() / "no" / "such" / "dir.dxf").string()), EOSError);
}

// A drawing with every entity class, for the peer check below.
std::unique_ptr<DXF_Object> SampleDrawing(bool withAttribs) {
  auto drawing = std::make_unique<DXF_Object>("sample");
  DXF_Layer* zero = drawing->CreateLayer("0", false);
  DXF_Layer* walls = drawing->CreateLayer("WALLS", false);
  walls->ColorIndex = 1;
  auto block = std::make_unique<Block_>("CHAIR", Point3D{1, 1, 0});
  block->Entities.push_back(std::make_unique<Line_>(Point3D{}, Point3D{2, 0, 0}, 0));
  // The attribute definition belongs to the block, and the attribute added to the insert below
  // carries the same tag, NUMBER.
  block->Entities.push_back(std::make_unique<Attdef_>(Point3D{0, 0, 1}, Point3D{0, -1, 0}, Point3D{}, "1", "NUMBER",
                                                      "Nummer?", 0, 0, 0.25, 0));
  zero->AddEntity(std::move(block));
  std::vector<std::unique_ptr<DXF_Entity>> attribs;
  if (withAttribs)
    attribs.push_back(
        std::make_unique<Attrib_>(Point3D{0, 0, 1}, Point3D{8, 0, 0}, Point3D{}, "17", "NUMBER", 0, 0, 0.25, 256));
  // Reading the size beside std::move is sound in either order: the move is only a cast, and the
  // vector is emptied when the constructor runs, after both arguments are evaluated.
  walls->AddEntity(std::make_unique<Insert_>(Point3D{0, 0, 1}, Point3D{8, 1, 0}, Point3D{2, 2, 1}, 30, 256,
                                             static_cast<int>(attribs.size()), std::move(attribs), "CHAIR"));
  walls->AddEntity(std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{3, 3, 3}, 256));
  walls->AddEntity(std::make_unique<Line_>(Point3D{}, Point3D{10, 0, 0}, 256));
  walls->AddEntity(std::make_unique<Circle_>(Point3D{0, 0, -1}, Point3D{5, 4, 0}, 1.5, 3));
  walls->AddEntity(std::make_unique<Arc_>(Point3D{0, 0, 1}, Point3D{2, 2, 0}, 3, 45, 170, 4));
  walls->AddEntity(std::make_unique<Text_>(Point3D{0, 0, 1}, Point3D{6, 2, 0}, Point3D{6, 2, 0}, "Mitte", 1, 5, 1));
  walls->AddEntity(
      std::make_unique<Polyline_>(Point3D{0, 0, 1}, std::vector<Point3D>{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, 256, true));
  walls->AddEntity(std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 256, true));
  walls->AddEntity(std::make_unique<Solid_>(Point3D{0, 0, 1},
                                            std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 2, 0.5));
  walls->AddEntity(
      std::make_unique<Polygon_mesh_>(2, 2, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, 0, 6));
  TPolyfaceRecord face;
  // Indices count from 0, and -1 fills the fourth place of a face that has three corners.
  face.index = {0, 1, 2, -1};
  walls->AddEntity(std::make_unique<Polyface_mesh_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                    std::vector<TPolyfaceRecord>{face}, 7));
  return drawing;
}

// The section of a written file, from its name to its ENDSEC.
std::string Section(const std::string& text, const std::string& name) {
  // The leading group code 2 keeps the name from matching elsewhere as a plain word. A section
  // that is not found gives an empty string, so a search in it fails the check instead of
  // throwing.
  const auto from = text.find("2\r\n" + name + "\r\n");
  return from == std::string::npos ? std::string() : text.substr(from, text.find("ENDSEC", from) - from);
}

// Runs a peer script on a file; its exit code, 77 when the peer is missing.
int RunPeer(const std::string& scriptName, const std::string& path, std::string& output) {
  const auto script = testing::SourceDir() / "planner/formats/tests/data/dxf" / scriptName;
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // The paths are put in single quotes for the shell, so they must not contain one themselves.
  // Both output streams go to a log beside the drawing, which each run on the same file
  // overwrites.
  const std::string command = python + " '" + script.string() + "' '" + path + "' > '" + path + ".log' 2>&1";
  const int status = std::system(command.c_str());
  output = testing::ReadFile(path + ".log");
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 127 is the shell's answer when it finds no such command, so a missing Python counts as a
  // missing peer. A script's own 77 passes through, and a script ended by a signal gives -1.
  return code == 127 ? 77 : code;
}

TEST(DxfWriter, EntitiesOfAnOffLayerKeepAValidColour) {
  DXF_Object drawing("d");
  // The insert further down refers to B, so the block has to exist in layer "0", from where blocks
  // are written.
  drawing.CreateLayer("0", false)->AddEntity(std::make_unique<Block_>("B", Point3D{}));
  DXF_Layer* off = drawing.CreateLayer("OFF", false);
  off->ColorIndex = -2;
  off->AddEntity(std::make_unique<Line_>(Point3D{}, Point3D{1, 0, 0}, 256));
  // Colour 0 is used here on purpose: the loop below expects the point with 256, just like the
  // entities created with 256.
  off->AddEntity(std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{}, 0));
  off->AddEntity(std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 256, true));
  off->AddEntity(std::make_unique<Solid_>(Point3D{0, 0, 1}, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                          256, 0));
  off->AddEntity(
      std::make_unique<Polygon_mesh_>(1, 2, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}}, 0, 256));
  off->AddEntity(std::make_unique<Polyface_mesh_>(std::vector<Point3D>{{0, 0, 0}}, std::vector<TPolyfaceRecord>{}, 256));
  off->AddEntity(std::make_unique<Insert_>(Point3D{0, 0, 1}, Point3D{}, Point3D{1, 1, 1}, 0, 256, 0,
                                           std::vector<std::unique_ptr<DXF_Entity>>{}, "B"));
  // an entity's colour of its own stays
  off->AddEntity(std::make_unique<Circle_>(Point3D{0, 0, 1}, Point3D{}, 1, 3));
  const std::string text = Save(drawing);
  // the layer keeps its sign: that is how a layer says it is off
  EXPECT_NE(Section(text, "TABLES").find("2\r\nOFF\r\n70\r\n0\r\n62\r\n-2\r\n"), std::string::npos);
  const std::string entities = Section(text, "ENTITIES");
  // The search stays within ENTITIES because the layer table rightly contains -2. It covers both
  // meshes, whereas the loop below is content with the first POLYLINE it meets.
  EXPECT_EQ(entities.find("\r\n62\r\n-"), std::string::npos) << entities;
  for (const char* name : {"LINE", "POINT", "3DFACE", "SOLID", "POLYLINE", "INSERT"}) {
    const auto at = entities.find(std::string("0\r\n") + name + "\r\n8\r\nOFF\r\n62\r\n256\r\n");
    EXPECT_NE(at, std::string::npos) << name;
  }
  EXPECT_NE(entities.find("0\r\nCIRCLE\r\n8\r\nOFF\r\n62\r\n3\r\n"), std::string::npos);

  const std::string path = (testing::TempDir() / "out.dxf").string();
  std::string output;
  const int code = RunPeer("audit_dxf.py", path, output);
  // The skip stands after the text checks, so those have run even where the peer is not installed.
  if (code == 77) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
  EXPECT_EQ(code, 0) << output;
}

TEST(DxfWriter, Utf8DrawingIsWrittenBackReadableForThePeer) {
  auto drawing = DXF_Object::CreateFromFile(
      (testing::SourceDir() / "planner/formats/tests/data/dxf/ezdxf_r2018_utf8.dxf").string(), nullptr);
  const std::string path = (testing::TempDir() / "utf8.dxf").string();
  drawing->SaveToFile(path);
  const std::string text = testing::ReadFile(path);
  EXPECT_NE(text.find("9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n"), std::string::npos);
  // cp1252 where it reaches, escapes beyond it
  EXPECT_NE(text.find("1\r\n\xDC" "bersicht\r\n"), std::string::npos);
  EXPECT_NE(text.find("1\r\n\\U+03A9-Ma\xDF 20 \x80\r\n"), std::string::npos);
  // C3 is the byte that starts Ü, ß and ö in UTF-8, so its absence shows that no text slipped
  // through without conversion.
  EXPECT_EQ(text.find("\xC3"), std::string::npos);

  // our reader gets the same texts back
  auto again = DXF_Object::CreateFromFile(path, nullptr);
  std::vector<std::string> texts;
  for (auto& layer : again->Layers)
    for (auto& list : layer->Lists)
      for (auto& e : list->Entities)
        if (auto* t = dynamic_cast<Text_*>(e.get())) texts.push_back(t->Text);
  // The vector comparison also pins the order and the number of the texts, not just their
  // presence.
  EXPECT_EQ(texts, (std::vector<std::string>{"Übersicht", "Ω-Maß 20 €"}));

  std::string output;
  const int code = RunPeer("texts_dxf.py", path, output);
  if (code == 77) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
  // When the script fails, the output holds its error text, and searching that for lines would
  // only add noise.
  ASSERT_EQ(code, 0) << output;
  for (const char* line : {"codepage ANSI_1252\n", "layer Büro\n", "text Übersicht\n", "text Ω-Maß 20 €\n",
                           "block Stühle\n", "insert Stühle\n", "attdef Größe Größe?\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
}

// The header's extents are those of the drawn geometry, as the peer
// measures it, also for a turned and scaled insert.
TEST(DxfWriter, HeaderExtentsAreThoseOfTheDrawing) {
  auto drawing = DXF_Object::CreateFromFile(
      (testing::SourceDir() / "planner/formats/tests/data/dxf/ezdxf_unset_extents.dxf").string(), nullptr);
  const std::string path = (testing::TempDir() / "extents.dxf").string();
  drawing->SaveToFile(path);
  std::string output;
  const int code = RunPeer("extents_dxf.py", path, output);
  if (code == 77) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
  EXPECT_EQ(code, 0) << output;
  // This run replaces both the log and the output string. It needs no skip of its own, as a
  // missing peer has already left the test above.
  EXPECT_EQ(RunPeer("audit_dxf.py", path, output), 0) << output;
}

TEST(DxfWriter, PeerLoadsOurFileWithoutAuditErrors) {
  auto drawing = SampleDrawing(true);
  const std::string path = (testing::TempDir() / "peer.dxf").string();
  drawing->SaveToFile(path);
  std::string output;
  const int code = RunPeer("audit_dxf.py", path, output);
  if (code == 77) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
  EXPECT_EQ(code, 0) << output;
}

TEST(DxfWriter, SampleDrawingReadsBackEntityForEntity) {
  // the reader drops the attributes of inserts, so the sample has none
  auto drawing = SampleDrawing(false);
  const std::string first = Save(*drawing, "first.dxf");
  auto again = DXF_Object::CreateFromFile((testing::TempDir() / "first.dxf").string(), nullptr);
  const std::string second = Save(*again, "second.dxf");
  // the layer table grows by the layer read for the block entities only
  auto entities = [](const std::string& text) { return text.substr(text.find("ENTITIES")); };
  // Everything from ENTITIES to the end must agree byte for byte, so values have to survive the
  // four-decimal form, as 0.25 does when written as 0.2500. Comparing whole files would fail on
  // the layer table.
  EXPECT_EQ(entities(second), entities(first));
  auto blocks = [](const std::string& text) {
    const auto from = text.find("BLOCKS");
    return text.substr(from, text.find("ENTITIES") - from);
  };
  EXPECT_EQ(blocks(second), blocks(first));
}

}  // namespace
}  // namespace kelmoria
