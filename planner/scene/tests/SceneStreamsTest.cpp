/*
 * Packs scenes, blocks and settings into bzip2-compressed XML held in memory, reads them back and
 * checks what arrives. The fixture builds one planning with known values, and the tests expand the
 * packed result, edit the XML as text, compress it again and offer it to the loaders. Documents of
 * the wrong kind are refused with false and a message, while damaged ones raise an exception; both
 * must leave the target as it was. Part of the settings lives in process-wide variables, so the
 * tests that change them hold a guard that restores the values. Comparisons are made on the
 * expanded XML, which shows differences by section.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "BZip2Streams.h"
#include "GLBase.h"
#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "SalesExportPlanning.h"
#include "SceneDocuments.h"
#include "SceneTestSupport.h"
#include "UnitBase64.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

using namespace testing_support;

// Lets a test hand any text to the loaders in the packing they expect, so that a failure comes
// from the content and not from a missing compression.
std::string Compress(const std::string& Plain) {
  TMemoryStream in(Plain), out;
  BZCompressStream(&in, &out);
  return out.DataString();
}

// The inverse of Compress, used to look into a saved document and to compare two of them as text.
std::string Expand(const std::string& Packed) {
  TMemoryStream in(Packed), out;
  BZDecompressStream(&in, &out);
  return out.DataString();
}

// The process-wide defaults and paper the settings block writes into,
// restored after each test.
struct GlobalsGuard {
  // The member initialisers take the copies, so a guard has to exist before the first change; one
  // created later would restore the changed values.
  TObjectDefaults objects = ObjectDefaults;
  TPlannerDefaults planner = PlannerDefaults;
  float w = PaperWidth, h = PaperHeight;
  // Runs also when a failed ASSERT leaves the test early, so one test's settings don't leak into
  // the next.
  ~GlobalsGuard() {
    ObjectDefaults = objects;
    PlannerDefaults = planner;
    PaperWidth = w;
    PaperHeight = h;
  }
};

// A planning with a block, a group of two graphics and a single graphic,
// and settings that differ from a new scene's.
struct Streams : ::testing::Test {
  // Declared first, so it copies the globals before SetUp changes them and is destroyed last,
  // after the scene manager is gone.
  GlobalsGuard guard;
  // Stands before the manager, which is given its address; members are destroyed in reverse order,
  // so the viewer outlives the manager.
  FakeViewer viewer;
  std::unique_ptr<TGLSceneManager> m;
  TSceneSettings settings;
  // What SaveBlock exports: the ID of the ungrouped graphic alone, not those in the group.
  std::vector<int> ids;

  // Builds the planning in order: the block first, because the proxies refer to it, then the
  // graphics, then the settings. At the top level of the scene this leaves two objects, the group
  // and the single graphic, which is the count the sales export test expects after loading.
  void SetUp() override {
    RegisterTestClasses();
    m = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
    auto* block = m->BlockPool->AddBlock("Tischplatte", "2.1");
    auto* group = m->Sceneqvo->AddGroup(nullptr);
    for (const char* n : {"Tisch", "Stuhl"}) {
      auto* g = AddGraphic(*m, n, group);
      g->IsGrouped = true;
      g->AddProxy(block, "Buche");
      // Each ID is taken from the manager just before it is assigned, so the next GetFreeID call
      // already sees the previous graphic's ID in the scene.
      g->SetID(m->GetFreeID());
    }
    auto* single = AddGraphic(*m, "Schrank");
    single->AddProxy(block, "Eiche");
    single->SetID(m->GetFreeID());
    ids = {single->ID()};
    // The values from here on do double duty. They differ from a new scene's, so a setting that
    // was not read shows up, and BadInputLeavesTheOpenPlanningAlone searches the saved text for
    // some of them: the angle 45, the grid step 0.25 and the wall height 3000. Changing one here
    // means changing the search text there.
    m->RotAngle = 45;
    m->KeyMoveDistance = 0.02f;
    m->Grid->XSamplingScale.Step = 0.25f;
    m->Grid->UseGrid = false;
    m->UpdatePaperFormat(100);
    ObjectDefaults.WallHeight = 3000;
    PlannerDefaults.TextFont = "Liberation Sans";
    settings.BackColor = 0x123456;
    settings.SkyVisible = true;
    settings.GraphicsTextIndex = 2;
    settings.ShowDimensions = false;
    settings.UseAutoFang = false;
  }

  // Takes the manager and settings as parameters because the tests also save other scenes than the
  // fixture's, to compare a target before and after loading.
  std::string SaveScene(TGLSceneManager& Manager, const TSceneSettings& S) {
    TMemoryStream out;
    SaveSceneStream(Manager, S, false, out);
    return out.DataString();
  }
  std::string SaveBlock() {
    TMemoryStream out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a string.
    EXPECT_TRUE(SaveToBlockStream(*m, false, &out, ids, false));
    return out.DataString();
  }
};

TEST_F(Streams, SceneStreamReadsBackEqual) {
  const std::string packed = SaveScene(*m, settings);
  // Every bzip2 stream starts with these three letters; rfind with position 0 tests for a prefix
  // without searching the rest.
  ASSERT_EQ(packed.rfind("BZh", 0), 0u);
  pugi::xml_document doc;
  const std::string plain = Expand(packed);
  ASSERT_TRUE(doc.load_string(plain.c_str()));
  EXPECT_STREQ(doc.child("XML").attribute("type").value(), "Kelmoria scene");
  EXPECT_STREQ(doc.child("XML").first_child().name(), "voreinstellungen");

  // Another planner window: its own scene, default settings.
  const GlobalsGuard other;
  // Without this reset the globals would still hold SetUp's 3000 and "Liberation Sans", and the
  // checks below would pass even if the loader never wrote them. The second guard brings SetUp's
  // values back at the end, then the fixture's guard restores the original ones.
  ObjectDefaults = {};
  PlannerDefaults = {};
  TGLSceneManager target(false, nullptr, nullptr);
  TSceneSettings read;
  TMemoryStream in(packed);
  std::string message;
  ASSERT_TRUE(LoadSceneStream(target, in, read, message)) << message;
  EXPECT_EQ(read.BackColor, 0x123456u);
  EXPECT_TRUE(read.SkyVisible);
  EXPECT_EQ(read.GraphicsTextIndex, 2);
  EXPECT_EQ(read.ShowDimensions, false);
  EXPECT_FALSE(read.UseAutoFang);
  EXPECT_EQ(target.RotAngle, 45);
  EXPECT_NEAR(target.KeyMoveDistance, 0.02f, 1e-6);
  EXPECT_FALSE(target.Grid->UseGrid);
  EXPECT_EQ(ObjectDefaults.WallHeight, 3000);
  EXPECT_EQ(PlannerDefaults.TextFont, "Liberation Sans");
  // Written again, the settings and the planned objects are the same
  // (the camera's vectors are recomputed on reading).
  pugi::xml_document again;
  // Saves with the settings just read, not with the fixture's, so a setting lost on the way in is
  // missing from the second text too.
  ASSERT_TRUE(again.load_string(Expand(SaveScene(target, read)).c_str()));
  for (const char* section : {"voreinstellungen", "blockpool", "sceneqvo"}) {
    std::ostringstream a, b;
    doc.child("XML").child(section).print(a);
    again.child("XML").child(section).print(b);
    EXPECT_EQ(a.str(), b.str()) << section;
  }
}

// The expanded text is parsed where it stands; a text in another encoding
// is converted first and reads as the same planning.
TEST_F(Streams, SceneInAnotherEncodingReadsTheSame) {
  const std::string plain = Expand(SaveScene(*m, settings));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(plain.c_str()));
  // Saves a loaded scene and keeps just the two sections with planned objects, so the settings
  // passed in have no effect on the comparison.
  auto written = [&](TGLSceneManager& Target) {
    std::ostringstream s;
    pugi::xml_document again;
    again.load_string(Expand(SaveScene(Target, settings)).c_str());
    for (const char* section : {"blockpool", "sceneqvo"}) again.child("XML").child(section).print(s);
    return s.str();
  };
  TGLSceneManager utf8(false, nullptr, nullptr);
  TSceneSettings read;
  TMemoryStream in(Compress(plain));
  std::string message;
  ASSERT_TRUE(LoadSceneStream(utf8, in, read, message)) << message;
  // The yardstick is a scene that has itself been loaded once, so both sides of the comparison
  // have gone through the same reading and writing.
  const std::string expected = written(utf8);
  for (auto encoding : {pugi::encoding_utf8, pugi::encoding_utf16_le, pugi::encoding_utf16_be}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::ostringstream text;
    // The byte order mark at the start lets the parser recognise the encoding; the raw format adds
    // no indentation that could be taken for content.
    doc.save(text, "", pugi::format_raw | pugi::format_write_bom, encoding);
    TGLSceneManager target(false, nullptr, nullptr);
    TMemoryStream source(Compress(text.str()));
    ASSERT_TRUE(LoadSceneStream(target, source, read, message)) << message;
    EXPECT_EQ(written(target), expected);
  }
}

// Exact halves show the rounding: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, so a
// half goes to the even number. A total of 0 gives 0 instead of a division by zero, and 7 of 5 is
// held at 100.
TEST(DocumentProgress, PercentOfTheProcessedBytes) {
  const struct {
    std::int64_t processed, total;
    int percent;
  } cases[] = {{1, 8, 12}, {3, 8, 38}, {1, 2, 50}, {0, 0, 0}, {7, 5, 100}, {0, 9, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.processed, c.total), c.percent) << c.processed << "/" << c.total;
}

TEST_F(Streams, ProgressWhileCompressingAndExpanding) {
  std::vector<std::pair<std::string, int>> steps;
  auto record = [&](const std::string& caption, int percent) { steps.emplace_back(caption, percent); };
  TMemoryStream out;
  SaveSceneStream(*m, settings, false, out, record);
  // At least two reports, so that the first and the last one checked below are different calls.
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front(), (std::pair<std::string, int>{"Komprimierung", 0}));
  EXPECT_EQ(steps.back().second, 100);
  steps.clear();
  // The same stream that was written is now read, so it has to go back to its first byte.
  out.SetPosition(0);
  TGLSceneManager target(false, nullptr, nullptr);
  TSceneSettings s;
  std::string message;
  ASSERT_TRUE(LoadSceneStream(target, out, s, message, record));
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front(), (std::pair<std::string, int>{"Dekomprimierung", 0}));
  // Equal neighbours are allowed, since small steps can round to the same percentage; going
  // backwards is not.
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i - 1].second, steps[i].second);
}

TEST_F(Streams, BlockStreamReadsBackWithFreshIds) {
  const std::string packed = SaveBlock();
  TGLSceneManager target(false, nullptr, nullptr);
  std::vector<int> old1, new1, old2, new2;
  std::string message;
  TMemoryStream in(packed);
  // A position other than 0 tells restoring the old place apart from merely rewinding. It also
  // shows that the loader reads from the beginning wherever the stream stands, as the data would
  // not start with a valid header at byte 3.
  in.SetPosition(3);
  ASSERT_TRUE(LoadFromBlockStream(target, &in, old1, new1, false, message)) << message;
  EXPECT_EQ(in.Position(), 3);  // the source is left as it was
  // Loading the same stream twice must yield the same old IDs but different new ones, otherwise
  // two copies of a block in one scene would share an ID.
  ASSERT_TRUE(LoadFromBlockStream(target, &in, old2, new2, false, message));
  EXPECT_EQ(old1, ids);
  EXPECT_EQ(old1, old2);
  ASSERT_EQ(new1.size(), 1u);
  ASSERT_EQ(new2.size(), 1u);
  EXPECT_NE(new1, new2);
  EXPECT_EQ(target.Sceneqvo->Count(), 2);
  EXPECT_FALSE(SaveToBlockStream(*m, false, nullptr, ids, false));
}

// Each loader refuses the other kinds with a message and changes nothing.
TEST_F(Streams, EachLoaderRefusesTheOtherKinds) {
  const std::string scene = SaveScene(*m, settings), block = SaveBlock();
  // A sales export wraps a complete, already packed scene as Base64 inside its own compressed XML.
  // Both loaders must still refuse it, although a valid planning sits within.
  const std::string salesExport =
      Compress("<sales_qvo><T_VORGANG><T_PLANUNGEN><PLANUNG_BIN>" + Base64Encode(scene) + "</PLANUNG_BIN></T_PLANUNGEN></T_VORGANG></sales_qvo>");
  struct Case {
    const char* what;
    std::string data;
    bool asScene;
    const char* message;
  } cases[] = {
      {"block as scene", block, true, "Die Datei ist kein Szenendokument."},
      {"sales export as scene", salesExport, true, "Die Datei ist kein Szenendokument."},
      {"scene as block", scene, false, "Die Datei ist kein Blockdokument."},
      {"sales export as block", salesExport, false, "Die Datei ist kein Blockdokument."},
      {"empty as scene", "", true, "Die Planung ist leer."},
      {"empty as block", "", false, "Der Block ist leer."},
  };
  // One target serves all cases, so anything a refused document left behind would also show in the
  // cases after it.
  TGLSceneManager target(false, nullptr, nullptr);
  const int before = target.CountObjects();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.data);
    std::string message;
    TSceneSettings s;
    std::vector<int> o, n;
    // A wrong kind or an empty stream is an ordinary refusal: false with a message and no
    // exception, unlike the damaged data in the next test.
    EXPECT_FALSE(c.asScene ? LoadSceneStream(target, in, s, message) : LoadFromBlockStream(target, &in, o, n, false, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(target.CountObjects(), before);
  }
  std::string message;
  std::vector<int> o, n;
  EXPECT_FALSE(LoadFromBlockStream(target, nullptr, o, n, false, message));
}

// Bad input: a German message, and the open planning and its settings as
// they were.
TEST_F(Streams, BadInputLeavesTheOpenPlanningAlone) {
  const std::string scene = SaveScene(*m, settings);
  const std::string plain = Expand(scene);
  // Changes one place in the valid document, so each case has a single defect. If the searched
  // text is not there, find returns npos and replace throws, so a case can't run unnoticed on an
  // unchanged document.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = plain;
    s.replace(s.find(from), from.size(), to);
    return Compress(s);
  };
  std::string flipped = scene;
  // Flips one bit in the middle of the packed data; the length and the header stay valid, so the
  // error has to be found while expanding.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  struct Case {
    const char* what;
    std::string data;
    const char* message;
  } cases[] = {
      {"truncated", scene.substr(0, scene.size() / 2), "Die Daten sind beschädigt, unvollständig oder nicht bzip2-komprimiert."},
      {"bit flipped", flipped, "Die Daten sind beschädigt, unvollständig oder nicht bzip2-komprimiert."},
      {"no bzip2", plain, "Die Daten sind beschädigt, unvollständig oder nicht bzip2-komprimiert."},
      {"no XML", Compress("<XML type=\"Kelmoria scene\"><voreinst"), "Die Daten enthalten kein lesbares XML."},
      {"newer version", replaced("version=\"1\"", "version=\"2\""),
       "Das Dokument stammt aus einer neueren Programmversion und kann nicht gelesen werden. Formatversion: 2"},
      {"required setting missing", replaced("<rasterung>0.25</rasterung>", ""),
       "Eine Voreinstellung der Planung fehlt oder ist ungültig: rasterung"},
      {"required setting unparsable", replaced("<drehwinkel>45", "<drehwinkel>45°"),
       "Eine Voreinstellung der Planung fehlt oder ist ungültig: drehwinkel"},
      {"default of a group unparsable", replaced("<wall_height>3000", "<wall_height>drei"),
       "Eine Voreinstellung der Planung fehlt oder ist ungültig: wall_height"},
      {"expands beyond the limit", Compress(plain + std::string(4 << 20, ' ')),
       "Die Daten sind entpackt zu groß, um als Planung gelesen zu werden."},
  };
  const std::int64_t limit = MaxExpandedDocumentBytes;
  // Lowered to 2 MiB, so that 4 MiB of trailing blanks suffice to exceed it. The blanks pack to
  // very little and would be valid XML, which leaves the expanded size as the sole reason for
  // refusal. GlobalsGuard doesn't cover this limit, so it is set back after the loop.
  MaxExpandedDocumentBytes = 2 << 20;
  // The open planning: other settings than the document's.
  TGLSceneManager open(false, nullptr, nullptr);
  AddGraphic(open, "Regal");
  // Differs from the document's 3000. The saved settings contain the wall height, so the text
  // comparison below also notices a write to the process-wide defaults.
  ObjectDefaults.WallHeight = 2400;
  TSceneSettings openSettings;
  openSettings.BackColor = 0xABCDEF;
  const std::string openBefore = Expand(SaveScene(open, openSettings));
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.data);
    std::string message;
    try {
      LoadSceneStream(open, in, openSettings, message);
      // Reached when nothing was thrown; without it a document that loads by mistake would pass
      // through the loop without a word about it.
      ADD_FAILURE() << "loaded";
    } catch (const Tqvo_exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The loader gets the open planning's own settings to read into, so a value stored before the
    // error was found would show here.
    EXPECT_EQ(openSettings.BackColor, 0xABCDEFu);
    EXPECT_EQ(Expand(SaveScene(open, openSettings)), openBefore);
  }
  MaxExpandedDocumentBytes = limit;
  // The same for a block offered to the block loader.
  const std::string block = SaveBlock();
  // Seven bytes cut the checksum at the end of the bzip2 stream and part of its end mark, while
  // the packed content before them is still there. The loader must not accept that content.
  TMemoryStream cut(block.substr(0, block.size() - 7));
  std::vector<int> o, n;
  std::string message;
  EXPECT_THROW(LoadFromBlockStream(open, &cut, o, n, false, message), Tqvo_exception);
  EXPECT_EQ(Expand(SaveScene(open, openSettings)), openBefore);
}

// A settings block with a fixed set of basic keys, to which a test adds the ones it is about. The
// nodes a caller takes from the result belong to the document, so it has to be kept in a variable
// while they are in use.
pugi::xml_document Block(const std::string& Keys) {
  pugi::xml_document doc;
  doc.load_string(("<XML><voreinstellungen><rasterung>0.1</rasterung><raster_aktiv>True</raster_aktiv>"
                   "<drehwinkel>15</drehwinkel><floor_color>0</floor_color><floor_visible>True</floor_visible>"
                   "<back_color>0</back_color><sky_visible>False</sky_visible><show_walls>True</show_walls>"
                   "<show_grid>False</show_grid>" +
                   Keys + "</voreinstellungen></XML>")
                      .c_str());
  return doc;
}

TEST(SettingsBlock, ValuesAbsentOrPresent) {
  // ApplySceneSettings writes into the process-wide defaults, so the tests of the settings block
  // need the guard although they don't use the fixture.
  const GlobalsGuard guard;
  TGLSceneManager m(false, nullptr, nullptr);
  struct Case {
    const char* what;
    std::string keys;
    std::string card;
    std::function<void(const TSceneSettings&)> check;
  } cases[] = {
      {"no useinch: metric", "", "", [](const TSceneSettings& s) { EXPECT_FALSE(s.UseInch); }},
      {"keymovedistance metric", "<keymovedistance>10</keymovedistance>", "",
       [&](const TSceneSettings& s) {
         ApplySceneSettings(m, s);
         // The key counts thousandths of a metre: 10 becomes 0.01.
         EXPECT_NEAR(m.KeyMoveDistance, 0.01, 1e-7);
       }},
      {"keymovedistance inch", "<useinch>True</useinch><keymovedistance>10</keymovedistance>", "",
       [&](const TSceneSettings& s) {
         ApplySceneSettings(m, s);
         // With inches the same 10 means 0.1 inch, and divided by 39.370079 inches per metre that
         // is about 0.00254 m.
         EXPECT_NEAR(m.KeyMoveDistance, 0.1 / 39.370079, 1e-7);
         // The cases share one manager and the globals, so default settings are applied again
         // before the next case runs.
         ApplySceneSettings(m, TSceneSettings{});
       }},
      {"nvidia adapter", "", "NVIDIA GeForce GTX", [](const TSceneSettings& s) { EXPECT_EQ(s.UseMultitexture, true); }},
      {"other adapter", "", "Intel HD Graphics", [](const TSceneSettings& s) { EXPECT_EQ(s.UseMultitexture, false); }},
      {"nvidia at the end", "", "Grafik von NVIDIA", [](const TSceneSettings& s) { EXPECT_EQ(s.UseMultitexture, false); }},
      {"show_dimensions ja: kept", "<show_dimensions>ja</show_dimensions>", "",
       [](const TSceneSettings& s) { EXPECT_FALSE(s.ShowDimensions.has_value()); }},
      {"no printer: paper only", "<paperwidth>0.42</paperwidth><paperheight>0.297</paperheight>", "",
       [](const TSceneSettings& s) {
         EXPECT_FLOAT_EQ(*s.PaperWidth, 0.42f);
         EXPECT_TRUE(s.Printer.empty());
       }},
      {"scale 50 on landscape A4", "<massstab>50</massstab>", "",
       [&](const TSceneSettings& s) {
         ApplySceneSettings(m, s);
         // The sheet's sides times the scale: 0.297 m x 50 = 14.85 m across and 0.21 m x 50 = 10.5
         // m down.
         EXPECT_NEAR(m.Grid->XSamplingScale.Max, 14.85, 1e-4);
         EXPECT_NEAR(m.Grid->YSamplingScale.Max, 10.5, 1e-4);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = Block(c.keys);
    TSceneSettings s;
    // The adapter name is passed in, so the result doesn't depend on the machine's graphics card.
    // The three adapter cases show that the name has to begin with NVIDIA; finding it further on
    // doesn't count.
    ASSERT_TRUE(ReadSettingsBlock(doc.child("XML"), s, c.card));
    c.check(s);
  }
}

TEST(SettingsBlock, GroupsOfObjectDefaults) {
  const GlobalsGuard guard;
  TGLSceneManager m(false, nullptr, nullptr);
  TSceneSettings all;
  CaptureSceneSettings(m, all);
  std::string group;
  for (const char* k : {"graphics_color_2d", "graphics_color_3d", "primitives_color_2d", "primitives_color_3d",
                        "primitives_height_3d", "text_color", "wall_color_2d", "wall_color_3d", "wall_height",
                        "wall_fangradius", "fenster_width", "fenster_height", "fenster_bruestung", "tuer_width",
                        "tuer_height", "tuer_bruestung"})
    group += std::string("<") + k + ">7</" + k + ">";
  group += "<text_height>150</text_height><dimension_dist>250</dimension_dist>";
  // Without the contour key the contour defaults stay; dimension_dist still counts.
  PlannerDefaults.ContourWidth = 4;
  auto doc = Block(group);
  TSceneSettings s;
  ASSERT_TRUE(ReadSettingsBlock(doc.child("XML"), s));
  EXPECT_EQ(s.Defaults.count("graphics_staerke_kontur"), 0u);
  // Looked at twice, here as the value read and below as the global it ends up in, because reading
  // alone changes no defaults.
  EXPECT_EQ(s.Defaults.at("dimension_dist"), 250);
  EXPECT_EQ(s.TextFont, "");
  ApplySceneSettings(m, s);
  EXPECT_EQ(PlannerDefaults.ContourWidth, 4);
  EXPECT_EQ(ObjectDefaults.DimensionDistance, 250);
  EXPECT_EQ(ObjectDefaults.WallHeight, 7);
  // Without the group's first key nothing of it is read, even a bad value.
  auto none = Block("<wall_height>keins</wall_height>");
  TSceneSettings s2;
  EXPECT_NO_THROW(ReadSettingsBlock(none.child("XML"), s2));
  EXPECT_TRUE(s2.Defaults.empty());
  // No block at all: false and nothing changes.
  pugi::xml_document empty;
  empty.append_child("XML");
  TSceneSettings s3;
  // A marker value that must survive, since a missing block may not reset the settings handed in.
  s3.RotAngle = 9;
  EXPECT_FALSE(ReadSettingsBlock(empty.child("XML"), s3));
  EXPECT_EQ(s3.RotAngle, 9);
}

// Follows a planning through both layers: the outer compression, the XML and the Base64 text are
// undone by ReadSalesExportPlanning, and what it returns is still a packed scene that
// LoadSceneStream reads like any other.
TEST_F(Streams, SalesExportFileCarriesAScene) {
  const std::string scene = SaveScene(*m, settings);
  struct Case {
    const char* what;
    std::string xml;
    bool hasPlanning;
  } cases[] = {
      {"planning", "<sales_qvo><T_VORGANG><T_PLANUNGEN><PLANUNG_BIN>" + Base64Encode(scene) +
                       "</PLANUNG_BIN></T_PLANUNGEN></T_VORGANG></sales_qvo>",
       true},
      {"no PLANUNG_BIN", "<sales_qvo><T_VORGANG><T_PLANUNGEN/></T_VORGANG></sales_qvo>", false},
      {"other root", "<qvo><T_VORGANG/></qvo>", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream file(Compress(c.xml));
    auto planning = ReadSalesExportPlanning(file);
    // Null means a readable file without a planning, which is no error; the uncompressed file
    // after the loop throws instead.
    ASSERT_EQ(planning != nullptr, c.hasPlanning);
    if (!planning) continue;
    TGLSceneManager target(false, nullptr, nullptr);
    TSceneSettings s;
    std::string message;
    EXPECT_TRUE(LoadSceneStream(target, *planning, s, message)) << message;
    EXPECT_EQ(target.Sceneqvo->Count(), 2);
  }
  TMemoryStream notPacked(std::string("<sales_qvo/>"));
  EXPECT_THROW(ReadSalesExportPlanning(notPacked), std::runtime_error);
}

// The floor material of a document is taken from a picture below the
// user folder, never from a path that leaves it.
TEST(SettingsBlock, FloorMaterialFromTheUserFolderOnly) {
  const GlobalsGuard guard;
  // The process number keeps test runs going on at the same time out of each other's folders.
  const auto base = std::filesystem::temp_directory_path() / ("kelmoria-floor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "user" / "texture" / "user");
  std::filesystem::create_directories(base / "outside");
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((base / "user" / "texture" / "user" / "Boden.bmp").string())));
  // The picture outside really exists, so the path with ".." is refused for leaving the user
  // folder and not because there is nothing to find.
  ASSERT_TRUE(picture.save(QString::fromStdString((base / "outside" / "Boden.bmp").string())));
  struct Case {
    const char* path;
    bool bound;
  } cases[] = {
      {"", false},  // "texture/user/Boden" has no extension: no such file
      {"\\texture\\user\\Boden.bmp", true},
      {"\\..\\outside\\Boden.bmp", false},
      {"C:\\outside\\Boden.bmp", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    TGLSceneManager m(false, nullptr, nullptr);
    TMemoryStream out;
    SaveSceneStream(m, TSceneSettings{}, false, out);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Expand(out.DataString()).c_str()));
    auto block = doc.child("XML").child("voreinstellungen");
    // Writes the material's name and path into an otherwise valid saved scene, so the path is all
    // that differs between the cases.
    block.child("floor_mat").text().set("Boden");
    block.child("floor_mat_path").text().set(c.path);
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw);
    TMemoryStream in(Compress(text.str()));
    TSceneSettings read;
    // Has to be set before loading, because the loader resolves the document's path against it.
    read.UserFolder = (base / "user").string();
    std::string message;
    // A refused path doesn't make the document unreadable: it loads, and the floor just stays
    // without the material.
    ASSERT_TRUE(LoadSceneStream(m, in, read, message)) << message;
    EXPECT_EQ(m.Floor->Material.LibMaterialName, c.bound ? "Boden" : "");
    // The material library is checked as well, so a refused picture isn't left there under its
    // name without being bound to the floor.
    EXPECT_EQ(m.MaterialManager->FindMaterial("Boden") != nullptr, c.bound);
  }
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace kelmoria
