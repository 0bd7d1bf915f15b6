/*
 * Runs DXF and 3DS files through the scene's import and export and checks what ends up in the
 * scene, the block pool, the undo list and on disk. Input drawings are mostly built as text by
 * Lines and stored by Write, then handed to ImportDXFObject with a callback in place of the scale
 * dialog: it receives the proposed factor and the drawing's size and returns the factor to use, or
 * nullopt to cancel. The export tests read their result back or compare the bytes of an older file
 * that has to survive. Process-wide state such as the file size limit, the SIGXFSZ handler and the
 * dialog slot is put back by the test that changed it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include "DXF_structs.h"
#include "DlgDXFOptions.h"
#include "GLBase.h"
#include "GLBlockPool.h"
#include "GLSceneImports.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "MeshUtils.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "MissingDependency.h"
#include "POVRayScene.h"
#include "SceneDXF.h"
#include "TestEnvironment.h"
#include "Undo.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

TEST(DXFImportOptions, ScaleAndSizes) {
  // The defaults are shared by the whole test program, so the unit is set here instead of being
  // taken as found.
  ObjectDefaults.Inch = false;
  TDXFImportOptions d;
  EXPECT_TRUE(d.GroupBox2->title().endsWith(" (mm)"));
  // The labels show size times factor in millimetres: 1.2 * 1 * 1000 gives 1200, and with the
  // factor 2 further down 2400.
  d.Prepare(1, 1.2f, 0.8f, 0);
  EXPECT_EQ(d.Label_X->text(), "1200");
  EXPECT_EQ(d.Label_Y->text(), "800");
  EXPECT_EQ(d.Label_Z->text(), "0");
  EXPECT_FALSE(d.JvCalcEdit1->isEnabled());
  // manuell, 2, back to automatisch: the proposal returns
  d.RadioButton2->click();
  EXPECT_TRUE(d.JvCalcEdit1->isEnabled());
  d.JvCalcEdit1->setValue(2);
  EXPECT_EQ(d.Label_X->text(), "2400");
  EXPECT_DOUBLE_EQ(d.ChosenScale(), 2);
  d.RadioButton1->click();
  EXPECT_DOUBLE_EQ(d.JvCalcEdit1->value(), 1);
  EXPECT_FALSE(d.Label1->isEnabled());
  EXPECT_DOUBLE_EQ(d.ChosenScale(), 1);
}

TEST(DXFExportOptions, ModesSetTheParts) {
  TDXF_Export d;
  // The cases run in order on one dialog, and each starts from the state the one before left.
  // Switching the mode sets both boxes anew, which is why the contours ticked by hand in the third
  // case do not decide the fourth.
  struct {
    const char* why;
    std::function<void()> act;
    bool threeD, contours, fill;
  } cases[] = {
      {"as opened", [] {}, false, true, false},
      {"3D", [&] { d.RadioButton_3D->click(); }, true, false, true},
      {"the boxes stay free afterwards", [&] { d.CheckBox_Konturen->setChecked(true); }, true, true, true},
      {"back to 2D", [&] { d.RadioButton_2d->click(); }, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    c.act();
    EXPECT_EQ(d.RadioButton_3D->isChecked(), c.threeD);
    EXPECT_EQ(d.CheckBox_Konturen->isChecked(), c.contours);
    EXPECT_EQ(d.CheckBox_fill->isChecked(), c.fill);
  }
}

// The stream is a temporary, so the file is flushed and closed before the path is returned. Binary
// mode keeps the line ends and the PNG bytes as given. A folder inside the name has to exist
// already.
std::string Write(const std::string& name, const std::string& text) {
  const auto p = kelmoria::testing::TempDir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// DXF text is a sequence of line pairs, a group code and then its value, so the strings have to
// come in pairs: {"0", "EOF"} becomes "0\r\nEOF\r\n". One string left out shifts every pair after
// it.
std::string Lines(std::initializer_list<const char*> l) {
  std::string s;
  for (const char* x : l) s += std::string(x) + "\r\n";
  return s;
}

TEST(DXFExchange, ImportThenExportKeepsTheGeometry) {
  TGLSceneManager m(false, nullptr, nullptr);
  // One face on the layer "Tisch" with the corners (0,0), (1000,0), (1000,500) and (0,500), all at
  // height 0.
  const std::string in = Write("in.dxf", Lines({"0", "SECTION", "2", "ENTITIES",
                                                "0", "3DFACE", "8", "Tisch", "10", "0", "20", "0", "30", "0", "11", "1000", "21", "0", "31", "0",
                                                "12", "1000", "22", "500", "32", "0", "13", "0", "23", "500", "33", "0",
                                                "0", "ENDSEC", "0", "EOF"}));
  float sx = 0;
  // The size arrives in the drawing's own units, before the factor is applied: x is 1000 here
  // although 0.001 is proposed.
  TMyGLGraphic* g = ImportDXFObject(m, in, [&](double proposed, float x, float, float) -> std::optional<double> {
    sx = x;
    EXPECT_DOUBLE_EQ(proposed, 0.001);  // millimetres
    return proposed;
  });
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(sx, 1000);
  EXPECT_EQ(g->Proxys3D()->Count(), 1);

  const std::string out = (kelmoria::testing::TempDir() / "out.dxf").string();
  ExportDXFDrawing(m, nullptr, out, true, true, true);
  // The export is judged by reading it back. Only entities inside blocks are counted, so geometry
  // written directly into a layer list would not show up in the sums.
  auto back = DXF_Object::CreateFromFile(out, nullptr);
  int faces = 0, lines = 0;
  for (const auto& layer : back->Layers)
    for (const auto& list : layer->Lists)
      for (const auto& e : list->Entities)
        if (auto* b = dynamic_cast<Block_*>(e.get()))
          for (const auto& x : b->Entities) faces += x->DXFName() == "3DFACE", lines += x->DXFName() == "LINE";
  EXPECT_EQ(faces, 4);  // both windings of two triangles
  // Only the outline of the rectangle is drawn. The diagonal shared by its two triangles would
  // make a fifth line.
  EXPECT_EQ(lines, 4);
  EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
}

// A millimetre drawing of another program whose header extents were never
// set (1e+20, -1e+20) is offered the millimetre scale with its real size;
// imported, it is lines only, and the POV-Ray scene of the planning still
// declares every block its proxies name: the ray tracer parses it.
TEST(DXFExchange, ADrawingWithoutExtentsIsMeasuredAndGoesToPOVRay) {
  TGLSceneManager m(false, nullptr, nullptr);
  const std::string in = (kelmoria::testing::SourceDir() / "planner/formats/tests/data/dxf/ezdxf_unset_extents.dxf").string();
  float sx = 0, sy = 0;
  TMyGLGraphic* g = ImportDXFObject(m, in, [&](double proposed, float x, float y, float) -> std::optional<double> {
    sx = x, sy = y;
    EXPECT_DOUBLE_EQ(proposed, 0.001);
    return proposed;
  });
  ASSERT_TRUE(g);
  // These are drawing units again; at the factor 0.001 the drawing measures 4.6 by 3 metres.
  EXPECT_FLOAT_EQ(sx, 4600);
  EXPECT_FLOAT_EQ(sy, 3000);

  const auto lines = ExportPOVRayScene(m, {});
  const std::string pov = (kelmoria::testing::TempDir() / "linien.pov").string();
  {
    // The inner scope closes the file before povray is started, so no buffered tail is lacking
    // when it reads the scene.
    std::ofstream out(pov);
    for (const auto& l : lines) out << l << "\n";
  }
  // Only the rendering needs the program, so the lookup comes after the checks of the import. The
  // shell's "command -v" exits with a nonzero status when it does not find the name.
  if (std::system("command -v povray > /dev/null 2>&1") != 0) KELMORIA_SKIP_MISSING("povray");
  const std::string log = pov + ".log";
  // The single quotes keep paths with spaces in one piece, and the picture is tiny because only
  // the parsing matters. Both output streams go to the log, which is printed if the check below
  // fails.
  const int status = std::system(("povray +I'" + pov + "' +O'" + pov + ".png' +W16 +H12 -D -V > '" + log + "' 2>&1").c_str());
  // The value from system is a wait status; its exit code means something only if the process
  // ended normally, hence WIFEXITED first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kelmoria::testing::ReadFile(log);
}

TEST(DXFExchange, BadFilesLeaveTheSceneAlone) {
  TGLSceneManager m(false, nullptr, nullptr);
  const auto objects = [&] { return m.Sceneqvo->Count(); };
  const auto blocks = [&] { return m.BlockPool->Count(); };
  // Taken once before all cases, so anything a failed import leaves behind also shows up in the
  // cases after it.
  const int o = objects(), b = blocks();
  struct {
    const char* why;
    std::string path;
  } cases[] = {
      {"missing file", (kelmoria::testing::TempDir() / "fehlt.dxf").string()},
      // texts come in as labels; points show nothing
      {"only points", Write("punkte.dxf", Lines({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "0", "10", "0", "20", "0", "30",
                                                 "0", "0", "ENDSEC", "0", "EOF"}))},
      {"only blank texts", Write("text.dxf", Lines({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "0", "10", "0", "20", "0", "30",
                                                    "0", "40", "1", "1", "  ", "0", "ENDSEC", "0", "EOF"}))},
      {"not a drawing", Write("bild.dxf", "\x89PNG\r\n\x1a\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(ImportDXFObject(m, c.path, {}), Tqvo_exception);
    EXPECT_EQ(objects(), o);
    EXPECT_EQ(blocks(), b);
  }
  // A cancelled dialog imports nothing.
  EXPECT_EQ(ImportDXFObject(m, Write("l.dxf", Lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "30",
                                                      "0", "11", "1", "21", "0", "31", "0", "0", "ENDSEC", "0", "EOF"})),
                            [](double, float, float, float) -> std::optional<double> { return std::nullopt; }),
            nullptr);
  EXPECT_EQ(objects(), o);
  // An export into a folder that does not exist fails with its message.
  EXPECT_THROW(ExportDXFDrawing(m, nullptr, "/nonexistent/folder/x.dxf", false, true, false), Tqvo_exception);
}

TEST(DXFExchange, AnImportIsOneUndoStep) {
  TGLSceneManager m(false, nullptr, nullptr);
  TUndo undo;
  // The undo list has to be attached before the imports, as the transactions counted below are
  // recorded through it.
  m.Undo = &undo;
  // A layer of lines and an INSERT of block "A": two pool blocks and a group.
  const std::string in = Write("undo.dxf", Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "A", "70", "0", "10", "0",
                                                  "20", "0", "30", "0", "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1",
                                                  "21", "0", "31", "0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                                                  "0", "LINE", "8", "Wand", "10", "0", "20", "0", "30", "0", "11", "5", "21", "0", "31", "0",
                                                  "0", "INSERT", "8", "Wand", "2", "A", "10", "2", "20", "2", "30", "0", "0", "ENDSEC",
                                                  "0", "EOF"}));
  const auto scale1 = [](double, float, float, float) -> std::optional<double> { return 1.0; };
  const int objects = m.Sceneqvo->Count(), blocks = m.BlockPool->Count();
  ASSERT_TRUE(ImportDXFObject(m, in, scale1));
  const int afterFirst = m.BlockPool->Count();
  EXPECT_EQ(afterFirst, blocks + 2);
  ASSERT_TRUE(ImportDXFObject(m, in, scale1));
  // The same file imported again brings two blocks of its own instead of sharing the first two: 2
  // + 2 = 4. That lets the second import be undone without taking blocks from the first.
  EXPECT_EQ(m.BlockPool->Count(), blocks + 4);
  ASSERT_EQ(undo.Transactions.size(), 2u);
  EXPECT_EQ(undo.Transactions.back()->Name, "Grafik importieren");

  // The second import goes, the first stays whole.
  undo.Undo();
  EXPECT_EQ(m.Sceneqvo->Count(), objects + 1);
  EXPECT_EQ(m.BlockPool->Count(), afterFirst);
  undo.Undo();
  EXPECT_EQ(m.Sceneqvo->Count(), objects);
  EXPECT_EQ(m.BlockPool->Count(), blocks);
  EXPECT_TRUE(undo.Transactions.empty());

  // A group deleted before the undo is not touched again.
  ASSERT_TRUE(ImportDXFObject(m, in, scale1));
  // The last child is the group just imported. The undo that follows still has to take its two
  // blocks out of the pool while the group is already gone.
  m.Sceneqvo->Remove(m.Sceneqvo->Children(m.Sceneqvo->Count() - 1));
  undo.Undo();
  EXPECT_EQ(m.Sceneqvo->Count(), objects);
  EXPECT_EQ(m.BlockPool->Count(), blocks);
  // The undo object is declared after the manager and so is destroyed before it. Clearing the
  // pointer keeps the manager from holding a dangling one during its own destruction.
  m.Undo = nullptr;
}

// A unit box as a block's mesh, placed 2 m along x by its graphic.
TMyGLGraphic* AddBoxGraphic(TGLSceneManager& m) {
  TGLBlock* block = m.BlockPool->AddBlock("Kiste", "1");
  // The mesh keeps its local range from 0 to 1; the shift by 2 is set on the graphic, which shows
  // the block through a proxy.
  BuildBoxMesh(*block->AddNewChild<gl::TGLFreeForm>(), {0, 0, 0}, {1, 1, 1}, false);
  auto* g = m.Sceneqvo->AddGraphic(nullptr);
  g->AddProxy3D()->SetMasterObject(block);
  g->SetPosition({2, 0, 0});
  return g;
}

// Reads bytes unchanged for exact comparison. A file that cannot be opened gives an empty string,
// so a lost target fails the comparison with its old text.
std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BlockExport3DS, TheSelectionIsWrittenWhereItStands) {
  TGLSceneManager m(false, nullptr, nullptr);
  TMyGLGraphic* g = AddBoxGraphic(m);
  const std::string out = (kelmoria::testing::TempDir() / "block.3ds").string();
  ExportBlock3DS({g}, out);
  // The deleter frees the C structure also when an assertion leaves the test early; unique_ptr
  // does not call it for a null result.
  std::unique_ptr<Lib3dsFile, void (*)(Lib3dsFile*)> file(lib3ds_file_load(out.c_str()), lib3ds_file_free);
  ASSERT_TRUE(file);
  int meshes = 0;
  // The limits start the wrong way round, so the first vertex replaces both.
  float lo = 1e9f, hi = -1e9f;
  for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next, ++meshes) {
    // Six sides of two triangles each.
    EXPECT_EQ(mesh->faces, 12u);
    for (Lib3dsDword i = 0; i < mesh->points; ++i) lo = std::min(lo, mesh->pointL[i].pos[0]), hi = std::max(hi, mesh->pointL[i].pos[0]);
  }
  EXPECT_EQ(meshes, 1);
  // The graphic's place is contained in the written vertices: 0 + 2 and 1 + 2.
  EXPECT_NEAR(lo, 2, 1e-4);
  EXPECT_NEAR(hi, 3, 1e-4);
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}

// Every failed export leaves the file that was there, and nothing beside it.
TEST(BlockExport3DS, FailuresLeaveNoFile) {
  TGLSceneManager m(false, nullptr, nullptr);
  TMyGLGraphic* g = AddBoxGraphic(m);
  // A folder of its own makes the count of directory entries below meaningful.
  const auto dir = kelmoria::testing::TempDir() / "fail3ds";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "alt.3ds").string();
  struct {
    const char* why;
    std::vector<gl::TGLBaseSceneObject*> objects;
    std::string path;
    rlim_t sizeLimit;  // 0: none
    const char* message;
  } cases[] = {
      {"nothing selected", {}, target, 0, "Die Auswahl enthält nichts"},
      {"folder missing", {g}, (dir / "fehlt" / "x.3ds").string(), 0, "Die 3DS-Datei kann nicht geschrieben werden"},
      {"disk full", {g}, target, 100, "Die 3DS-Datei kann nicht geschrieben werden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Written anew for each case, and before the limit is lowered, since this write would fall
    // under it too.
    Write("fail3ds/alt.3ds", "old model");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead, much as on a full disk.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.sizeLimit) {
      rlimit lim = old;
      // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
      // one again afterwards.
      lim.rlim_cur = c.sizeLimit;
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::string message;
    try {
      ExportBlock3DS(c.objects, c.path);
    } catch (const Tqvo_exception& e) {
      message = e.what();
    }
    // The limit is restored before the checks, so their reports can be written freely, and before
    // the signal handler, so no write meets the low limit with the default action in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    // If the export throws nothing, the message stays empty and this check fails.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(ReadAll(target), "old model");
    // The old file is the only entry allowed; a leftover partial file or a newly created folder
    // "fehlt" would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no partial file beside it";
  }
}

// The DXF writer under a full disk: the old drawing stays, no temporary.
TEST(DXFExchange, FullDiskKeepsTheOldDrawing) {
  TGLSceneManager m(false, nullptr, nullptr);
  AddBoxGraphic(m);
  const auto dir = kelmoria::testing::TempDir() / "faildxf";
  std::filesystem::create_directories(dir);
  // The old drawing has to be on disk before the limit is lowered to 100 bytes.
  const std::string target = Write("faildxf/alt.dxf", "old drawing");
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim = old;
  lim.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &lim);
  // The result is kept in a flag and checked only after the limit and the handler are back.
  bool thrown = false;
  try {
    ExportDXFDrawing(m, nullptr, target, true, true, true);
  } catch (const Tqvo_exception&) {
    thrown = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(ReadAll(target), "old drawing");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}


// The mesh width along x of the only new block the import made.
float ImportedWidth(TGLSceneManager& m, TMyGLGraphic* g) {
  auto* p = g ? dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0)) : nullptr;
  const auto* ff = p && p->Block() ? dynamic_cast<const gl::TGLFreeForm*>(p->Block()->Children(0)) : nullptr;
  gl::TAffineVector lo, hi;
  if (!ff || !ff->LocalBounds(lo, hi)) return -1;
  return hi[0] - lo[0];
}

// "Grafik importieren" of a 3DS model asks "Objekt-Import" for the scale and
// takes the one chosen there.
TEST(DXFImportOptions, A3DSModelTakesTheChosenScale) {
  ObjectDefaults.Inch = false;
  TGLSceneManager source(false, nullptr, nullptr);
  const std::string file = (kelmoria::testing::TempDir() / "kiste.3ds").string();
  ExportBlock3DS({AddBoxGraphic(source)}, file);
  RegisterObjectImportDialog();
  struct {
    const char* why;
    std::function<void(TDXFImportOptions&)> answer;
    // 0 stands for the factor the dialog proposed, which is only known once it has opened.
    float width;  // -1: nothing imported
  } cases[] = {
      {"manuell 0.5", [](TDXFImportOptions& d) {
         d.RadioButton2->click();
         d.JvCalcEdit1->setValue(0.5);
         d.accept();
       }, 0.5f},
      {"automatisch: the proposal", [](TDXFImportOptions& d) { d.accept(); }, 0},
      {"cancel", [](TDXFImportOptions& d) { d.reject(); }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLSceneManager m(false, nullptr, nullptr);
    const int blocks = m.BlockPool->Count();
    QString sizeShown;
    double proposal = 0;
    // Queued before the import, because Import3DS does not return until the dialog is closed. The
    // timer fires in the dialog's own event loop, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<TDXFImportOptions*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      EXPECT_EQ(d->windowTitle(), "Objekt-Import");
      // Both values are read before the answer, which closes the dialog.
      sizeShown = d->Label_Z->text();
      proposal = d->JvCalcEdit1->value();
      c.answer(*d);
    });
    TMyGLGraphic* g = m.Import3DS(file, nullptr);
    if (c.width < 0) {
      EXPECT_FALSE(g);
      EXPECT_EQ(m.BlockPool->Count(), blocks) << "a cancel adds nothing";
      continue;
    }
    ASSERT_TRUE(g);
    // The box is 1 wide: its width is the factor taken.
    EXPECT_NEAR(ImportedWidth(m, g), c.width > 0 ? c.width : proposal, 1e-4);
    EXPECT_GT(proposal, 1) << "the floor's size over the model's";
    EXPECT_FALSE(sizeShown.isEmpty());
  }
  // The slot is shared by the whole program; left set, a later 3DS import in another test would
  // open a modal dialog that nobody answers.
  PlannerSceneSlots().ObjectImportOptions = nullptr;
}

}  // namespace
}  // namespace kelmoria
