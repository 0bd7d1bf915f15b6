// The planner's printed plan, its 3D picture and its photo: printed to
// PDF and read back, saved and checked by their bytes, rendered for real
// by the ray tracer.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTreeWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "PlannerUiSlots.h"
#include "DlgBlockViewer.h"
#include "DlgLayerViewer.h"
#include "DlgPOVRayExport.h"
#include "DlgSceneTree.h"
#include "DlgCloneObject.h"
#include "DlgFloorEditor.h"
#include "DlgXMLSaveOptions.h"
#include "GLFloor.h"
#include "Dlgprint2D.h"
#include "Dlgprintext.h"
#include "GLBase.h"
#include "GLFloor.h"
#include "StandardWallElements.h"
#include "GLWallElement.h"
#include "GLDimension.h"
#include "GLRoomManager.h"
#include "GLInteractor.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MissingDependency.h"
#include "MyGLGraphic.h"
#include "PlanDrawing.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

// Every test its own settings store.
struct Outputs : ::testing::Test {
  // The folder holds the settings store and most of the files the tests write, and it is deleted
  // with the fixture. GoogleTest builds a new fixture per test, so names such as "plan.pdf" can be
  // used again in another test without meeting an old file.
  QTemporaryDir dir;
  // Set before the test body builds its first window, so that a window reading settings in its
  // constructor already gets the temporary store. The variable stays set in the process until the
  // next fixture test overwrites it.
  void SetUp() override { qputenv("KELMORIA_REGISTRY_ROOT", dir.filePath("registry").toUtf8()); }
  // Blocks for up to 60 seconds and hands back standard output alone. Exit code and error text are
  // dropped, and a program that could not start gives an empty string, so callers must check the
  // text or the file they expect.
  QString Run(const QString& Program, const QStringList& Args) {
    QProcess p;
    p.start(Program, Args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
};

// A plan with a black bar of 1 m × 0.1 m, printed at 1 : 50 to PDF: the
// text says the scale and the bar is 20 mm long on paper.
TEST_F(Outputs, PlanPrintedToPdfAtItsScale) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
    KELMORIA_SKIP_MISSING("pdftotext and pdftoppm (poppler-utils)");
  TForm_Main w;
  TMyGLGraphic* bar = w.SceneManager().AddPrimitive("Plane", {0.02f, 0.02f, 0}, {1.02f, 0.12f, 0});
  ASSERT_TRUE(bar);
  bar->SetColor2D(0);
  TPrintDialog2D dialog(&w);
  const QString pdf = dir.filePath("plan.pdf");
  dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
  dialog.Printer().setOutputFileName(pdf);
  dialog.Printer().setPageSize(QPageSize(QPageSize::A4));
  dialog.Printer().setFullPage(true);
  // The scale and the frame switch are globals that outlive the test, so each print test sets them
  // itself before the dialog runs. The frame is off here because a long dark frame line could be
  // mistaken for the bar when the longest run is measured.
  PlanPrintSettings.Scale = 50;
  PrintDrawingFrame = false;
  // ShowModal blocks, so Print has to be queued before it. The zero timer fires inside the
  // dialog's own event loop, and the successful print closes the dialog, which lets ShowModal
  // return.
  QTimer::singleShot(0, &dialog, [&] { dialog.Print(); });
  dialog.ShowModal(&w.SceneManager());
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(Run("pdftotext", {pdf, "-"}).contains("Maßstab 1 : 50"));

  // With -gray the tool writes a .pgm, and -singlefile keeps the page number out of its name, so
  // the result is exactly plan.pgm.
  Run("pdftoppm", {"-r", "300", "-gray", "-singlefile", pdf, dir.filePath("plan")});
  QImage page(dir.filePath("plan.pgm"));
  ASSERT_FALSE(page.isNull());
  // The longest dark run of a row is the bar: 20 mm = 236 pixels.
  int longest = 0;
  for (int y = 0; y < page.height(); ++y) {
    int run = 0;
    for (int x = 0; x < page.width(); ++x) {
      // A light pixel sets the run back to 0, so dark text in the same row as other dark parts
      // does not add up to one long run.
      run = qGray(page.pixel(x, y)) < 80 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  // 1000 mm at 1 : 50 is 20 mm, and 20 / 25.4 × 300 dpi gives 236.2 pixels. The tolerance of 4 is
  // tight enough to notice a wrong scale: at 1 : 49 the bar would be about 241 pixels long.
  EXPECT_NEAR(longest, 236, 4);
}

// "Planung drucken" of a planning with a room: walls, a door, the room's
// fill and a dimension line are on the printed page, each in its colour,
// with the table over the room.
TEST_F(Outputs, PlanPrintCarriesTheBuilding) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KELMORIA_SKIP_MISSING("pdftoppm (poppler-utils)");
  TForm_Main w;
  auto* floor = w.SceneManager().RoomManager->AddNewChild<TGLFloor>();
  floor->SetSceneManager(&w.SceneManager());
  floor->SetLayerManager(w.SceneManager().LayerManager.get());
  floor->SetPitchAngle(-90);
  const gl::TAffineVector p[] = {{1, 0, -1}, {5, 0, -1}, {5, 0, -4}, {1, 0, -4}};
  // The modulo closes the ring: the fourth wall runs from p[3] back to p[0]. The result is a room
  // of 4 m × 3 m.
  for (int i = 0; i < 4; ++i) floor->AddWall(p[i], p[(i + 1) % 4]);
  // Done in a second loop because a corner joins two walls, and corner 0 has both of its walls
  // only once the last one is added.
  for (int i = 0; i < 4; ++i) floor->UpdateNodeJoints(i, true);
  for (auto* wall : floor->Walls()) {
    // Each part gets a pure colour of its own, so that counting pixels by colour below tells which
    // parts reached the paper.
    wall->PlanDrawing->Diffuse = {0, 0, 1, 1};
    wall->patternindex = 1;
  }
  TGLWall* front = floor->Walls()[0];
  const auto door = MakeStandardWallElement("tür2.qvvw");
  ASSERT_TRUE(door);
  // The wall takes ownership of the new element, and the returned pointer is only borrowed. The
  // element is hung into its wall first and filled from the standard door after that, because
  // fitting it to the wall's thickness needs the wall.
  auto* e = static_cast<TGLWallElement*>(front->AddChild(std::make_unique<TGLWallElement>(front)));
  e->Assign(*door);
  front->RefitElements();
  e->FitToWallThickness();
  e->SetAbstandP1(1.5f);
  e->WallElement2D->Diffuse = {1, 0, 0, 1};
  TGLRoom* room = floor->AddRoom({0, 1, 2, 3});
  room->Material2D.FrontProperties.Diffuse = {0, 1, 0, 1};
  room->patternindex = 0;
  auto* d = static_cast<TGLDimensionLine*>(floor->Dimensions->AddChild(std::make_unique<TGLDimensionLine>(floor, &w.SceneManager())));
  d->SetMode(dmHorizontal);
  // The line measures the 4 m from x = 1 to x = 5 and lies 0.6 m outside the wall at z = -4, so
  // neither the room's fill nor the walls can cover its colour.
  d->V1 = {1, 0, -4.6f};
  d->V2 = {5, 0, -4.6f};
  d->Diffuse = {1, 0, 1, 1};
  floor->RebuildWalls();
  // Plan coordinates are x and y, while the floor, pitched by -90 degrees, has its corners in x
  // and z. Plan y is therefore minus z: y from 2 to 3 lies between the walls at z = -1 and z = -4,
  // and the table is inside the room.
  TMyGLGraphic* table = w.SceneManager().AddPrimitive("Plane", {2.5f, 2, 0}, {3.5f, 3, 0});
  ASSERT_TRUE(table);
  // Red is the lowest byte of this number, so 0x00FFFF has full red and green and no blue: the
  // yellow counted below.
  table->SetColor2D(0x00FFFF);

  TPrintDialog2D dialog(&w);
  const QString pdf = dir.filePath("raum.pdf");
  // Here the PDF is chosen through the dialog's own output list and file field, not by setting up
  // the printer directly as in the test before.
  dialog.CB_Output->setCurrentIndex(dialog.PdfOutput());
  dialog.Edit_File->setText(pdf);
  dialog.Printer().setPageSize(QPageSize(QPageSize::A4));
  dialog.Printer().setFullPage(true);
  PlanPrintSettings.Scale = 50;
  PrintDrawingFrame = false;
  QTimer::singleShot(0, &dialog, [&] { dialog.Print(); });
  dialog.ShowModal(&w.SceneManager());
  ASSERT_TRUE(QFile::exists(pdf));
  Run("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, dir.filePath("raum")});
  QImage page(dir.filePath("raum.png"));
  ASSERT_FALSE(page.isNull());
  // When the variable is set, it names a file that receives a copy of the page for inspection by
  // eye.
  if (qEnvironmentVariableIsSet("KELMORIA_KEEP_PLAN")) page.save(qEnvironmentVariable("KELMORIA_KEEP_PLAN"));
  // Reading a colour that was not counted creates it with 0, so a missing part fails its
  // expectation below and does not raise an error.
  std::map<std::string, int> n;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // Values from 100 to 160 count as neither high nor low, so blended edge pixels mostly fall
      // out. White is high in all three channels and black low in all three, so neither is
      // counted, and a pixel can match one colour at most.
      const auto hi = [](int v) { return v > 160; };
      const auto lo = [](int v) { return v < 100; };
      if (lo(c.red()) && lo(c.green()) && hi(c.blue())) ++n["blue"];
      if (lo(c.red()) && hi(c.green()) && lo(c.blue())) ++n["green"];
      if (hi(c.red()) && lo(c.green()) && lo(c.blue())) ++n["red"];
      if (hi(c.red()) && lo(c.green()) && hi(c.blue())) ++n["magenta"];
      if (hi(c.red()) && hi(c.green()) && lo(c.blue())) ++n["yellow"];
    }
  // At 100 dpi a metre of the plan at 1 : 50 is about 79 pixels.
  EXPECT_GT(n["blue"], 4000) << "walls";
  // The room covers about 315 × 236, or 74 000 pixels, and the table of one square metre about 6
  // 200. The limits lie far below such figures, so that overlaps, line widths and smoothing do not
  // upset them, while a part that was not drawn still does.
  EXPECT_GT(n["green"], 16000) << "room fill";
  EXPECT_GT(n["red"], 40) << "door";
  EXPECT_GT(n["magenta"], 150) << "dimension line";
  EXPECT_GT(n["yellow"], 800) << "the table over the room";
}

// The outputs beside the printers: "PDF" and "Datei" with the file
// chosen in the dialog. A missing name or folder or an unknown picture
// kind is said and the dialog stays open; a written file closes it.
TEST_F(Outputs, PlanPrintGoesToAPrinterAPdfOrAPictureFile) {
  // Typed is put into the file field and Chosen is what the replaced file dialog answers. Told is
  // the start of the expected message, and its being null or not also decides the expected return
  // value, dialog state and result code.
  struct TCase {
    const char* Why;
    bool Pdf;
    QString Typed, Chosen;
    const char* Told;  // nullptr: written
  };
  const QString pdf = dir.filePath("plan.pdf"), png = dir.filePath("plan.png");
  const TCase cases[] = {
      {"PDF, no name, the choice cancelled", true, {}, {}, "Bitte die Ausgabedatei festlegen!"},
      {"PDF, the name chosen in the dialog", true, {}, pdf, nullptr},
      {"PDF into a missing folder", true, dir.filePath("fehlt/plan.pdf"), {}, "Der Zielordner existiert nicht: "},
      {"picture file as PNG", false, png, {}, nullptr},
      {"picture of an unknown kind", false, dir.filePath("plan.xyz"), {}, "Das Bild kann nur als PNG"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Both files go before each case, so that one written by an earlier case cannot pass for a
    // fresh result.
    QFile::remove(pdf);
    QFile::remove(png);
    TForm_Main w;
    TMyGLGraphic* bar = w.SceneManager().AddPrimitive("Plane", {0.02f, 0.02f, 0}, {1.02f, 0.12f, 0});
    ASSERT_TRUE(bar);
    bar->SetColor2D(0);
    TPrintDialog2D dialog(&w);
    ASSERT_GE(dialog.CB_Output->count(), 2);
    EXPECT_EQ(dialog.CB_Output->itemText(dialog.PdfOutput()), "PDF");
    EXPECT_EQ(dialog.CB_Output->itemText(dialog.FileOutput()), "Datei");
    // Without a printer the dialog starts on the PDF output.
    if (dialog.PdfOutput() == 0) {
      EXPECT_EQ(dialog.CB_Output->currentIndex(), 0);
    }
    QStringList told;
    int asked = 0;
    // The two hooks stand in for a message box and a file dialog, which would otherwise wait for a
    // user. They record what was said and how often a name was asked for.
    dialog.ShowMessage = [&](const QString& t) { told << t; };
    dialog.ChooseOutputFile = [&](bool Pdf, const QString&) {
      ++asked;
      // The chooser is reached with an empty name alone, and the table leaves the name empty just
      // in PDF cases.
      EXPECT_TRUE(Pdf);
      return c.Chosen;
    };
    dialog.CB_Output->setCurrentIndex(c.Pdf ? dialog.PdfOutput() : dialog.FileOutput());
    dialog.Edit_File->setText(c.Typed);
    PlanPrintSettings.Scale = 50;
    bool printed = false, open = false;
    // A refused print leaves the dialog open, so the callback has to reject it or ShowModal would
    // not return. The state is noted before that, since rejecting hides the dialog.
    QTimer::singleShot(0, &dialog, [&] {
      printed = dialog.Print();
      open = dialog.isVisible();
      if (open) dialog.reject();
    });
    const int result = dialog.ShowModal(&w.SceneManager());
    // A typed name is taken without asking. With an empty field the chooser comes up once, and
    // cancelling it leads to the message, not to a second question.
    EXPECT_EQ(asked, c.Typed.isEmpty() ? 1 : 0);
    EXPECT_EQ(printed, !c.Told);
    EXPECT_EQ(open, !!c.Told);
    EXPECT_EQ(result, c.Told ? QDialog::Rejected : QDialog::Accepted);
    if (c.Told) {
      ASSERT_EQ(told.size(), 1);
      // Compared by its beginning, because the folder message goes on with a path that differs
      // from run to run.
      EXPECT_TRUE(told[0].startsWith(c.Told)) << told[0].toStdString();
      continue;
    }
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    if (c.Pdf) {
      ASSERT_GT(QFileInfo(pdf).size(), 0);
      // Without pdftotext just the text check is left out; the size check above still shows that a
      // PDF was written.
      if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        EXPECT_TRUE(Run("pdftotext", {pdf, "-"}).contains("Maßstab 1 : 50"));
      }
    } else {
      // An A4 landscape page at 200 dpi with the black bar on it.
      const QImage page(png);
      ASSERT_FALSE(page.isNull());
      // 297 mm / 25.4 × 200 dpi is 2338.6 pixels and 210 mm is 1653.5; the tolerance of 2 leaves
      // room for rounding either way.
      EXPECT_NEAR(page.width(), 2339, 2);
      EXPECT_NEAR(page.height(), 1654, 2);
      int dark = 0;
      // Every second pixel in both directions is looked at, a quarter of the page. The bar of 20
      // mm × 2 mm is about 157 × 16 pixels, so some 620 of the samples hit it, well above the
      // limit of 100.
      for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 80;
      EXPECT_GT(dark, 100);
    }
  }
}

// "Planung drucken" starts with the whole planning; only a selection the
// plan shows limits it.
TEST_F(Outputs, PlanPrintStartsWithTheWholePlanningUnlessSomethingIsSelected) {
  for (bool select : {false, true}) {
    SCOPED_TRACE(select ? "a graphic selected" : "nothing selected");
    TForm_Main w;
    TMyGLGraphic* g = testing_support::AddCubeGraphic(w.SceneManager(), "Tisch");
    if (select) w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
    // Starts as the opposite of the expected value, so the test fails too when the callback does
    // not get as far as reading the check box.
    bool ticked = !select;
    // The action opens the dialog modally and returns once it is closed, so the look inside is
    // queued beforehand. A failed ASSERT leaves just this callback, not the test around it.
    QTimer::singleShot(0, &w, [&] {
      auto* d = qobject_cast<TPrintDialog2D*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      ticked = d->CheckBox2->isChecked();
      d->reject();
    });
    w.Action("Drucken")->trigger();
    EXPECT_EQ(ticked, select);
  }
  // This global can keep the value set by the last dialog. It is put back so that later tests in
  // the same process do not print with a limited plan.
  PrintOnlySelected = false;
}

// The planning's paper from its settings block is the print's paper.
TEST_F(Outputs, PlanPrintTakesThePlanningsPaper) {
  // These are the Windows paper codes: 8 is A3 and 9 is A4.
  for (int code : {8, 9}) {
    SCOPED_TRACE(code);
    TForm_Main w;
    w.SceneSettings().PaperType = code;
    // Custom is neither of the expected sizes, so a callback that read nothing cannot pass.
    QPageSize::PageSizeId shown = QPageSize::Custom;
    QTimer::singleShot(0, &w, [&] {
      auto* d = qobject_cast<TPrintDialog2D*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      shown = d->Printer().pageLayout().pageSize().id();
      d->reject();
    });
    w.Action("Drucken")->trigger();
    EXPECT_EQ(shown, code == 8 ? QPageSize::A3 : QPageSize::A4);
  }
}

// The answer of the page setup has to reach three places: the scene's orientation flag, the global
// paper size in metres and the paper code in the planning's settings. A refused setup must leave
// all three as they were.
TEST_F(Outputs, PrinterSetupFixesThePlansPaper) {
  struct TCase {
    const char* Why;
    bool Accept;
    QPageLayout::Orientation Orientation;
    QPageSize::PageSizeId Size;
    bool Landscape;
    float Width, Height;
    int PaperType;
  };
  const TCase cases[] = {
      {"A4 landscape", true, QPageLayout::Landscape, QPageSize::A4, true, 0.297f, 0.21f, 9},
      {"portrait makes the plan portrait", true, QPageLayout::Portrait, QPageSize::A4, false, 0.21f, 0.297f, 9},
      {"A3 landscape", true, QPageLayout::Landscape, QPageSize::A3, true, 0.42f, 0.297f, 8},
      {"cancelled: nothing changes", false, QPageLayout::Portrait, QPageSize::A3, true, 0.297f, 0.21f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TForm_Main w;
    // Every case starts from A4 landscape. The two paper sizes are globals and would otherwise
    // still hold the result of the case before.
    w.SceneManager().PrintLandscape = true;
    PaperWidth = 0.297f;
    PaperHeight = 0.21f;
    TSceneSettings settings;
    TPrintDialog2D dialog(&w);
    dialog.AskPageSetup = [&](QPrinter& p) {
      p.setPageSize(QPageSize(c.Size));
      p.setPageOrientation(c.Orientation);
      return c.Accept;
    };
    EXPECT_EQ(dialog.PrinterSetup(&w.SceneManager(), &settings), c.Accept);
    EXPECT_EQ(w.SceneManager().PrintLandscape, c.Landscape);
    EXPECT_NEAR(PaperWidth, c.Width, 1e-3);
    EXPECT_NEAR(PaperHeight, c.Height, 1e-3);
    // PaperType is optional and starts unset in this fresh settings object. In the cancelled case
    // the 0 stands for "still unset".
    EXPECT_EQ(settings.PaperType.value_or(0), c.PaperType);
  }
  // A known code survives the way to a page size and back, and an unknown one falls back to A4.
  EXPECT_EQ(PageSizeToPaperType(PaperTypeToPageSize(11)), 11);
  EXPECT_EQ(PaperTypeToPageSize(12345).id(), QPageSize::A4);
}

TEST(PrintPicture, SizesAndMemory) {
  // The height follows the view's proportions: 1024 × 600 / 1000 is 614.4, giving 614. In the tile
  // buffer 256 × 600 / 1000 is 153.6, which becomes 154, so heights are rounded and not cut off.
  EXPECT_EQ(PictureSizeForFactor(2, 1000, 600), QSize(1024, 614));
  EXPECT_EQ(TileBufferSize(1000, 600), QSize(256, 154));
  // The tile's height goes down to a power of two that fits the buffer: 154 becomes 128.
  EXPECT_EQ(TileSizeForBuffer(QSize(256, 154)), QSize(256, 128));
  EXPECT_EQ(TileSizeForBuffer(TileBufferSize(600, 1000)), QSize(256, 256));  // taller than wide
  // The German locale supplies the decimal comma and the thousands dot in the expected texts. The
  // default locale is valid for the whole process, so it is set back to the C locale at the end.
  QLocale::setDefault(QLocale(QLocale::German));
  struct TCase {
    qint64 Bytes;
    const char* Text;
  };
  // The unit changes only above 1024 of the smaller one: 1024 bytes are still bytes, while 1025 /
  // 1024 = 1.00098 shows as 1,001 KB. In the same way 1048576 stays at 1.024,000 KB and one byte
  // more turns to MB. The LL suffix is needed because 3 << 30 does not fit a 32-bit int.
  const TCase cases[] = {{1024, "1.024 Byte"}, {1025, "1,001 KB"}, {1048576, "1.024,000 KB"}, {1048577, "1,000 MB"},
                         {2514944, "2,398 MB"}, {3LL << 30, "3,000 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatMemorySize(c.Bytes), QString::fromUtf8(c.Text)) << c.Bytes;
  QLocale::setDefault(QLocale::c());
}

// Saving: a folder that is missing is reported and the dialog stays; the
// picture's format follows the name's own extension.
TEST_F(Outputs, PictureSavedInTheFormatOfItsName) {
  QImage snapshot(64, 48, QImage::Format_RGB32);
  snapshot.fill(Qt::red);
  // Head is the file's first two bytes, which give away its real format: FF D8 for JPEG, the
  // letters BM for a bitmap. Filter is the entry picked in the file dialog, 1 for JPEG and 2 for
  // Bitmap.
  struct TCase {
    const char* Why;
    QString Name;
    int Filter;
    bool Saved;
    QByteArray Head;
  };
  const TCase cases[] = {
      {"filter Bitmap, name .jpg: JPEG data", dir.filePath("a.jpg"), 2, true, "\xFF\xD8"},
      {"filter JPEG, name .bmp: BMP data", dir.filePath("b.bmp"), 1, true, "BM"},
      {"no extension: the filter's", dir.filePath("c"), 2, true, "BM"},
      {"missing folder: reported, nothing written", dir.filePath("fehlt/d.jpg"), 1, false, ""},
      {"another extension: reported", dir.filePath("e.png"), 1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TPrintDialog d;
    QStringList told;
    d.ShowMessage = [&](const QString& t) { told << t; };
    // Name and filter are handed back through the references, and true means the user confirmed
    // the choice.
    d.AskFileName = [&](QString& f, int& filter) {
      f = c.Name;
      filter = c.Filter;
      return true;
    };
    // The finished snapshot is all that saving needs, so neither a scene nor a viewer is passed.
    d.Prepare(nullptr, nullptr, snapshot, false);
    // Entry 1 sends the picture to a file; entry 0, used in the next test, sends it to the
    // printer.
    d.ComboBox1->setCurrentIndex(1);
    d.btnGetFileName->click();
    EXPECT_EQ(d.Output(), c.Saved);
    EXPECT_EQ(told.isEmpty(), c.Saved) << told.join("|").toStdString();
    // Read back from the field after saving, because the name shown there may no longer be the one
    // chosen, as when the choice had no extension.
    QString written = d.edFilename->text();
    QFile f(written);
    if (c.Saved) {
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << written.toStdString();
      EXPECT_EQ(f.read(2), c.Head);
    } else {
      // A refused save must not leave an empty or partial file under the name either.
      EXPECT_FALSE(f.exists());
    }
  }
  // Without a file name the dialog asks for one.
  TPrintDialog d;
  QStringList told;
  d.ShowMessage = [&](const QString& t) { told << t; };
  d.Prepare(nullptr, nullptr, snapshot, false);
  d.ComboBox1->setCurrentIndex(1);
  EXPECT_FALSE(d.Output());
  EXPECT_EQ(told, QStringList{"Bitte die Ausgabedatei festlegen!"});
}

// "Drucker" without a printer to print on says so and keeps the dialog
// open; a page that has somewhere to go prints.
TEST_F(Outputs, PrintingWithoutAPrinterIsReported) {
  QImage snapshot(40, 30, QImage::Format_RGB32);
  snapshot.fill(Qt::blue);
  struct TCase {
    const char* Why;
    QString File;
    bool Printed;
  };
  for (const TCase& c : {TCase{"no printer, no file", QString(), false}, TCase{"to a PDF file", dir.filePath("seite.pdf"), true}}) {
    SCOPED_TRACE(c.Why);
    TPrintDialog d;
    QStringList told;
    d.ShowMessage = [&](const QString& t) { told << t; };
    d.Prepare(nullptr, nullptr, snapshot, false);
    d.Printer().setOutputFormat(QPrinter::PdfFormat);
    d.Printer().setOutputFileName(c.File);
    d.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(d.Output(), c.Printed);
    EXPECT_EQ(told.isEmpty(), c.Printed) << told.join("|").toStdString();
    // Checked after success and after failure alike: the button has to be usable for another
    // attempt.
    EXPECT_TRUE(d.Btn_Print->isEnabled());
    if (c.Printed) EXPECT_GT(QFileInfo(c.File).size(), 0);
  }
}

// The margin marks show in the preview and stay off the printed page.
TEST_F(Outputs, MarginMarksAreForTheScreenOnly) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KELMORIA_SKIP_MISSING("pdftoppm (poppler-utils)");
  QImage snapshot(80, 60, QImage::Format_RGB32);
  // The picture is plain green, so red pixels on the page can only come from the margin marks.
  snapshot.fill(Qt::green);
  TPrintDialog d;
  d.Prepare(nullptr, nullptr, snapshot, false);
  // Turns the first page into a small colour picture and counts its clearly red pixels. An
  // unreadable page gives -1, which satisfies neither "more than 20" nor "exactly 0", so a failed
  // conversion cannot look like a page without marks.
  const auto redPixels = [&](const QString& pdf) {
    Run("pdftoppm", {"-r", "50", "-singlefile", pdf, dir.filePath("seite")});
    QImage page(dir.filePath("seite.ppm"));
    // Deleted as soon as it is loaded: both calls use this name, and a second conversion that
    // failed would otherwise count the first page again.
    QFile::remove(dir.filePath("seite.ppm"));
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb c = page.pixel(x, y);
        red += qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
      }
    return page.isNull() ? -1 : red;
  };
  QPrinter screen(QPrinter::HighResolution);
  screen.setOutputFormat(QPrinter::PdfFormat);
  screen.setOutputFileName(dir.filePath("vorschau.pdf"));
  screen.setPageSize(QPageSize(QPageSize::A4));
  // Emitting the signal by hand runs the preview's own drawing, but onto a printer that writes a
  // PDF, so what the screen would show can be counted like a printed page.
  emit d.PrintPreview->paintRequested(&screen);
  EXPECT_GT(redPixels(dir.filePath("vorschau.pdf")), 20) << "the left margin, red, down the page";

  d.Printer().setOutputFormat(QPrinter::PdfFormat);
  d.Printer().setOutputFileName(dir.filePath("druck.pdf"));
  d.ComboBox1->setCurrentIndex(0);
  ASSERT_TRUE(d.Output());
  EXPECT_EQ(redPixels(dir.filePath("druck.pdf")), 0);
}

// The picture rendered anew at factor 1 shows the planner's 3D view.
TEST_F(Outputs, PictureRenderedAnewInTiles) {
  TForm_Main w;
  w.resize(900, 600);
  w.show();
  w.SceneManager().AddPrimitive("TGLCubeEx", {-1, -1, 0}, {1, 1, 0});
  // Page 2 is the 3D page, page 0 the plan.
  w.SetPage(2);
  TPrintDialog d;
  // The image passed in has the viewer's size but no drawn content; the picture under test is the
  // one RenderPicture makes from the scene and viewer given here.
  d.Prepare(&w.SceneManager(), w.Viewer(), QImage(w.Viewer()->width(), w.Viewer()->height(), QImage::Format_RGB32), true);
  ASSERT_TRUE(d.RenderPicture(1));
  const QSize expected = PictureSizeForFactor(1, w.Viewer()->width(), w.Viewer()->height());
  EXPECT_EQ(d.Picture().size(), expected);
  EXPECT_EQ(d.Progressbar->value(), 100);
}

// "Ansicht drucken" takes its picture without the layer window, the
// crosshair and the selection; window and crosshair come back after.
TEST_F(Outputs, ViewPrintedWithoutWindowsAndMarks) {
  for (const bool crosshair : {true, false}) {
    SCOPED_TRACE(crosshair ? "crosshair on" : "crosshair off");
    TForm_Main w;
    w.resize(800, 600);
    w.show();
    auto& m = w.SceneManager();
    auto* g = testing_support::AddCubeGraphic(m, "Tisch");
    w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
    // Without a real selection at the start, the check for an empty one inside the dialog would
    // prove nothing.
    ASSERT_FALSE(w.Interactor().SelectedObjects().empty());
    // The window belongs to the main window as its Qt parent and is deleted with it, so each round
    // of the loop leaves nothing behind.
    auto* layers = new TGLLayerViewer(*m.LayerManager, &w);
    layers->show();
    // setChecked does not emit triggered, so the canvas flag is set by hand as well to bring menu
    // and drawing to the same state.
    w.Action("Crosshair")->setChecked(crosshair);
    m.Canvas->Crosshair = crosshair;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* d = dynamic_cast<TPrintDialog*>(QApplication::activeModalWidget());
      // No ASSERT here: whatever other modal window is open has to be closed first, or the trigger
      // call below would not return.
      if (!d) {
        ADD_FAILURE() << "no print dialog";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      // Tells the test outside that the checks in this callback really ran.
      seen = true;
      EXPECT_FALSE(layers->isVisible());
      EXPECT_FALSE(m.Canvas->Crosshair);
      EXPECT_TRUE(w.Interactor().SelectedObjects().empty());
      EXPECT_EQ(d->Picture().size(), w.Viewer()->size());
      d->reject();
    });
    w.Action("Bild_Drucken")->trigger();
    EXPECT_TRUE(seen);
    // The dialog was cancelled, so the view has to come back without a print too. The round with
    // the crosshair off shows that the earlier state is restored and the crosshair not simply
    // switched on.
    EXPECT_TRUE(layers->isVisible());
    EXPECT_EQ(m.Canvas->Crosshair, crosshair);
  }
}

// The extension picks the output switch, in upper or lower case: +FB for bmp, +FC for tga, +FN for
// png. An unknown one such as gif gets no switch, which leaves the format to POV-Ray. A hidden run
// adds -D, and without antialiasing a single -A replaces the group, so the depth of 2 passed last
// does not appear.
TEST(PovRay, CommandLine) {
  struct TCase {
    const char* Picture;
    bool Hidden, Antialias;
    QStringList Expected;
  };
  const TCase cases[] = {
      {"/f/Buero.bmp", true, true, {"+I/t/s.pov", "+FB", "+O/f/Buero.bmp", "+W800", "+H600", "+A", "+AM2", "+R2", "-D"}},
      {"/f/B.TGA", false, true, {"+I/t/s.pov", "+FC", "+O/f/B.TGA", "+W800", "+H600", "+A", "+AM2", "+R2"}},
      {"/f/B.png", false, false, {"+I/t/s.pov", "+FN", "+O/f/B.png", "+W800", "+H600", "-A"}},
      {"/f/B.gif", false, false, {"+I/t/s.pov", "+O/f/B.gif", "+W800", "+H600", "-A"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PovRayArguments(c.Picture, "/t/s.pov", c.Hidden, c.Antialias, 800, 600, 2), c.Expected) << c.Picture;
}

// Counts the scene files in the system's temporary folder, which other processes share. The number
// therefore means something only when compared with an earlier count.
int PrivateSceneFiles() { return QDir(QDir::tempPath()).entryList({"kelmoria-foto-*.pov"}).size(); }

// The quick photo of a red box rendered by the ray tracer: the picture's
// centre is red, the private scene file is gone afterwards.
TEST_F(Outputs, PhotoRenderedForReal) {
  if (QStandardPaths::findExecutable("povray").isEmpty()) KELMORIA_SKIP_MISSING("povray");
  TForm_Main w;
  w.resize(900, 600);
  w.show();
  TMyGLGraphic* box = w.SceneManager().AddPrimitive("TGLCubeEx", {-1, -1, 0}, {1, 1, 0});
  ASSERT_TRUE(box);
  // The cast below is unchecked and takes child 0, so the box must consist of exactly one part for
  // the colour to cover all of it.
  ASSERT_EQ(box->Proxys3D()->Count(), 1);
  static_cast<TGLMaterialProxyObject*>(box->Proxys3D()->Children(0))->SetColor({1, 0, 0, 1});
  w.SetPage(2);
  // Seen from above the plan's y axis, straight at the box.
  gl::TGLCamera* camera = w.Viewer()->Camera();
  ASSERT_TRUE(camera);
  // A camera with a target object looks at that object, so it is released first for the direction
  // set below to count.
  camera->TargetObject = nullptr;
  // From (0, 6, 6) along (0, -1, -1) the line of sight passes through the origin, the middle of
  // the box. This is why the picture's centre pixel can stand for the box.
  camera->SetPosition(0, 6, 6);
  camera->SetDirection({0, -1, -1});
  const int before = PrivateSceneFiles();
  TPOVRayExport d(w.SceneManager(), &w.Interactor(), &w);
  QStringList opened, told;
  // The slot is global and its callback holds a reference to the local list. The guard's
  // destructor clears it even when an ASSERT leaves the test early, and as it is declared after
  // the list it runs before the list is gone.
  struct TForget {
    ~TForget() { PlannerUiSlots().OpenPovRayPicture = nullptr; }
  } forget;  // the catcher dies with this case
  PlannerUiSlots().OpenPovRayPicture = [&](const QString& f) { opened << f; };
  d.ShowMessage = [&](const QString& t) { told << t; };
  d.TR_Shadow->setValue(2);
  ASSERT_TRUE(d.FastRendering("Buero")) << told.join("|").toStdString();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("Buero_"));
  QImage picture(opened[0]);
  ASSERT_EQ(picture.size(), QSize(800, 600));
  const QRgb c = picture.pixel(400, 300);
  // Compared as a ratio because light and shadow change the brightness: 90 red with 40 green
  // passes, 90 with 50 does not.
  EXPECT_GT(qRed(c), 2 * qGreen(c)) << qRed(c) << " " << qGreen(c) << " " << qBlue(c);
  EXPECT_GT(qRed(c), 2 * qBlue(c));
  QCoreApplication::processEvents();
  EXPECT_EQ(PrivateSceneFiles(), before);
  // The photo is not written under a name this test chose in its own folder, so it is removed by
  // hand.
  QFile::remove(opened[0]);
}

// The walls lie flat in the plan only: the 3D page, its "Wände in 2D"
// switch and the elevations each set what they draw, and the X3D export
// from the window carries the standing walls whatever the page.
TEST_F(Outputs, EachViewSetsHowTheWallsStand) {
  TForm_Main w;
  w.resize(900, 600);
  w.show();
  auto* floor = w.SceneManager().RoomManager->AddNewChild<TGLFloor>();
  floor->SetSceneManager(&w.SceneManager());
  floor->SetLayerManager(w.SceneManager().LayerManager.get());
  floor->SetPitchAngle(-90);
  floor->AddWall({1, 0, -1}, {5, 0, -1});
  floor->RebuildWalls();
  const TGLRoomManager& rooms = *w.SceneManager().RoomManager;
  // The order matters, as each step starts from the view the one before left. "Walls2D" is a
  // switch, so the same trigger lays the walls flat the first time and stands them up the second.
  struct TStep {
    const char* Why;
    std::function<void()> Do;
    bool Flat;
  } steps[] = {
      {"the plan", [&] { w.SetPage(0); }, true},
      {"the 3D page", [&] { w.SetPage(2); }, false},
      {"walls in 2D on", [&] { w.Action("Walls2D")->trigger(); }, true},
      {"walls in 2D off", [&] { w.Action("Walls2D")->trigger(); }, false},
      {"back to the plan", [&] { w.SetPage(0); }, true},
      {"a front elevation", [&] { w.Action("FrontView_2D")->trigger(); }, false},
      {"the plan view again", [&] { w.Action("TopView_2D")->trigger(); }, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Why);
    s.Do();
    EXPECT_EQ(rooms.WallsIn2D, s.Flat);
  }
  // Answers the question about saving textures with no, so the export runs without a dialog.
  w.AskSaveTextures = [] { return false; };
  const QString file = dir.filePath("raum.x3d");
  ASSERT_TRUE(w.ExportX3DFile(file));
  // The last step left the plan view on, so the export started with flat walls and has to leave
  // that flag as it found it.
  EXPECT_TRUE(rooms.WallsIn2D) << "the plan keeps its flat walls";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size())));
  // The building is the last node under Scene. The search then takes face sets at any depth below
  // it, so grouping nodes in between do not matter.
  const auto building = doc.child("X3D").child("Scene").last_child();
  EXPECT_EQ(building.select_nodes(".//IndexedFaceSet").size(), 2u) << "the wall's two faces";
}

// "Foto erzeugen" from the window: the status bar's bar says "Foto
// erzeugen" while POV-Ray runs and goes after; the picture opens, and
// where no desktop viewer answers, the program's own window shows it with
// the folder it was saved in.
TEST_F(Outputs, QuickPhotoShowsItsProgressAndThePicture) {
  if (QStandardPaths::findExecutable("povray").isEmpty()) KELMORIA_SKIP_MISSING("povray");
  TForm_Main w;
  w.resize(1280, 800);
  w.show();
  ASSERT_TRUE(w.SceneManager().AddPrimitive("TGLCubeEx", {-1, -1, 0}, {1, 1, 0}));
  w.SetPage(2);
  QStringList opened;
  struct TForget {
    ~TForget() { PlannerUiSlots().OpenPovRayPicture = nullptr; }
  } forget;
  PlannerUiSlots().OpenPovRayPicture = [&](const QString& f) { opened << f; };
  QStringList seen;
  // The trigger call returns only when the photo is done, so the bar is sampled by a timer. It can
  // fire only if events are still handled during rendering, which makes a non-empty list proof of
  // that as well.
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] {
    if (w.ProgressBar()->isVisible()) seen << w.ProgressBar()->format();
  });
  sample.start(20);
  w.Action("FastRendering")->trigger();
  sample.stop();
  ASSERT_EQ(opened.size(), 1);
  ASSERT_FALSE(seen.isEmpty()) << "the bar showed while POV-Ray ran";
  EXPECT_EQ(seen.front(), "Foto erzeugen");
  EXPECT_FALSE(w.ProgressBar()->isVisible());

  // A QPointer becomes null by itself when its widget is deleted. The test relies on this after
  // closing the window; the labels found inside it must not be touched from then on.
  QPointer<QWidget> shown = ShowPovRayPicture(opened[0], &w);
  ASSERT_TRUE(shown);
  QApplication::processEvents();
  auto* where = shown->findChild<QLabel*>("PictureFile");
  ASSERT_TRUE(where);
  EXPECT_EQ(where->text(), "Das Foto ist gespeichert unter: " + opened[0]);
  auto* picture = shown->findChild<QLabel*>("Picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixmap().size(), QSize(800, 600));
  EXPECT_LE(shown->width(), 1280);
  EXPECT_LE(shown->height(), 800);
  // An unset and an empty variable both mean that no screenshot is wanted.
  if (const char* out = std::getenv("KELMORIA_SCREENSHOTS"); out && *out) shown->grab().save(QString(out) + "/foto.png");
  shown->close();
  QApplication::processEvents();
  EXPECT_TRUE(shown.isNull()) << "freed when closed";
  // a picture that is not there: the message names where it should be
  const QString gone = dir.filePath("fehlt.bmp");
  // For a missing file the same function returns a message box in place of the picture window, so
  // the caller gets a widget to close either way.
  QPointer<QWidget> told = ShowPovRayPicture(gone, &w);
  ASSERT_TRUE(qobject_cast<QMessageBox*>(told.data()));
  EXPECT_TRUE(static_cast<QMessageBox*>(told.data())->text().endsWith(gone));
  told->close();
  QFile::remove(opened[0]);
}

// Every window of the planner fits a screen of 1280 x 800 with its title
// bar (about 30 pixels) and shows every button inside it; the small
// dialogs are wide enough for their captions.
TEST_F(Outputs, WindowsFitTheScreenWithTheirButtonsAndCaptions) {
  TForm_Main w;
  w.show();
  // The main window lives on the stack, so its entry holds a null pointer and is looked up
  // separately in the loop. The list is declared after it and thus destroyed first, while the
  // dialogs' parent still exists.
  std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> windows;
  windows.emplace_back("main window", nullptr);
  windows.emplace_back("plan print", std::make_unique<TPrintDialog2D>(&w));
  windows.emplace_back("view print", std::make_unique<TPrintDialog>(&w));
  windows.emplace_back("photo", std::make_unique<TPOVRayExport>(w.SceneManager(), &w.Interactor(), &w));
  windows.emplace_back("save options", std::make_unique<TXMLSaveOptions>(&w));
  windows.emplace_back("duplicate", std::make_unique<TFrmCloneObject>(&w));
  windows.emplace_back("scene tree", std::make_unique<TFrmSceneTree>(&w));
  windows.emplace_back("floor editor", std::make_unique<TGLFloorEditor>(std::make_unique<TGLFloor>(), &w));
  for (auto& [name, owned] : windows) {
    SCOPED_TRACE(name);
    QWidget* d = owned ? owned.get() : &w;
    d->show();
    // Lets pending layout and resize events run, so that the sizes measured next are the final
    // ones.
    QApplication::processEvents();
    // The floor editor takes the screen it is on, the others their own size.
    const QSize screen = std::string(name) == "floor editor" && d->screen() ? d->screen()->availableGeometry().size()
                                                                            : QSize(1280, 800);
    EXPECT_LE(d->width(), screen.width());
    // With 30 pixels for the title bar, a window may be at most 770 high on a screen of 800.
    EXPECT_LE(d->height() + 30, screen.height());
    // The fixed 800 holds for the floor editor too: on a larger screen it may open larger, but it
    // must be able to shrink to this one.
    EXPECT_LE(d->minimumSizeHint().height() + 30, 800);
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      // Buttons hidden on purpose or lying on a page that is not in front have no meaningful place
      // and are passed over. The others are converted to the window's coordinates, since they may
      // sit several containers deep.
      if (!b->isVisibleTo(d)) continue;
      const QRect r(b->mapTo(d, QPoint(0, 0)), b->size());
      EXPECT_TRUE(d->rect().contains(r)) << b->text().toStdString();
    }
    // The 80 pixels stand for the title bar's buttons: a caption 150 pixels wide needs a window of
    // at least 230. Windows of 400 pixels or more are not checked.
    if (owned && d->width() < 400) {
      // the caption beside the title bar's buttons
      EXPECT_GE(d->width(), d->fontMetrics().horizontalAdvance(d->windowTitle()) + 80) << d->windowTitle().toStdString();
    }
    if (const char* out = std::getenv("KELMORIA_SCREENSHOTS"); out && *out) d->grab().save(QString(out) + "/fit-" + name + ".png");
    if (owned) d->hide();
  }
}

// No renderer, or no folder for the picture: false and a message, the
// dialog stays open.
TEST_F(Outputs, PhotoThatCannotStartSaysSo) {
  {
    // With the search path reduced to the temporary folder no renderer can be found, even on a
    // machine that has one. The old value is put back afterwards because other tests look for
    // their programs through it.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8());
    // A real file is created, so that its disappearance after the failed start can be observed.
    QFile scene(dir.filePath("x.pov"));
    ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
    scene.close();
    EXPECT_FALSE(RunPovRay("/nirgends/", dir.filePath("x.bmp"), scene.fileName(), true, false, true, false, 10, 10, 1));
    EXPECT_FALSE(scene.exists());  // the scene file goes also then
    qputenv("PATH", path);
  }
  TForm_Main w;
  TPOVRayExport d(w.SceneManager(), &w.Interactor(), &w);
  QStringList told;
  d.ShowMessage = [&](const QString& t) { told << t; };
  d.edFilename->setText(dir.filePath("fehlt/bild.bmp"));
  // Shown with show() and not run as a blocking dialog, so Render can be called directly and the
  // visibility checked after it.
  d.setModal(true);
  d.show();
  EXPECT_FALSE(d.Render());
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains("fehlt"));
  d.edFilename->clear();
  EXPECT_FALSE(d.Render());
  EXPECT_EQ(told.last(), "Bitte die Ausgabedatei festlegen!");
}

// The first dialog is destroyed at the end of its block, so the second can get these values only
// from the settings store, not from a shared object. The values differ from one another, so
// mixed-up fields would be noticed.
TEST_F(Outputs, PhotoSettingsComeBack) {
  TForm_Main w;
  {
    TPOVRayExport d(w.SceneManager(), &w.Interactor(), &w);
    d.ComboBoxAufloesung->setCurrentIndex(6);
    d.Edit_Res_W->setValue(333);
    d.Edit_Res_H->setValue(222);
    d.CHK_AA->setChecked(false);
    d.TR_Shadow->setValue(7);
    d.CHK_Radiosity->setChecked(true);
    d.edFilename->setText(dir.filePath("bild.png"));
    d.SaveSettings();
  }
  TPOVRayExport d(w.SceneManager(), &w.Interactor(), &w);
  EXPECT_EQ(d.ComboBoxAufloesung->currentIndex(), 6);
  EXPECT_EQ(d.Edit_Res_W->value(), 333);
  EXPECT_EQ(d.Edit_Res_H->value(), 222);
  // Not just the values come back: the fields that depend on them must be enabled or disabled to
  // match. The size is open for input with this resolution entry, the antialiasing slider is off
  // with its check box, and the radiosity slider is on.
  EXPECT_TRUE(d.Edit_Res_W->isEnabled());
  EXPECT_FALSE(d.CHK_AA->isChecked());
  EXPECT_FALSE(d.TR_AA->isEnabled());
  EXPECT_EQ(d.TR_Shadow->value(), 7);
  EXPECT_TRUE(d.TR_Radiosity->isEnabled());
  // The folder is taken from the saved file name, dir/bild.png, and becomes the starting folder
  // for the next choice.
  EXPECT_EQ(d.InitialFolder, dir.path());
  // "wie Planung" follows the planning's size.
  d.ComboBoxAufloesung->setCurrentIndex(7);
  d.SetPlanungsaufloesung(640, 480);
  EXPECT_EQ(d.Edit_Res_W->value(), 640);
  EXPECT_EQ(d.Edit_Res_H->value(), 480);
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

TEST(BlockViewer, RenderChoicesFromItsOptions) {
  // The fourth and fifth arguments select the drawing: both set gives texture with outlines, the
  // fifth alone gives texture only.
  TGLBlockViewer both(nullptr, nullptr, clNone, true, true, false, false);
  EXPECT_TRUE(both.Menue_TexturKontur->isChecked());
  TGLBlockViewer textured(nullptr, nullptr, clNone, false, true, false, false);
  EXPECT_TRUE(textured.Menue_Textur->isChecked());
  EXPECT_TRUE(textured.Menue_perspektive->isChecked());
  // "2D" hides the render items, "3D" brings them back with the choice kept.
  textured.Menue_2D->trigger();
  EXPECT_TRUE(textured.Options.Only2D);
  // This is the menu action's own visible flag, so the viewer need not be on the screen for the
  // check.
  EXPECT_FALSE(textured.Menue_Textur->isVisible());
  textured.Menue_3D->trigger();
  EXPECT_FALSE(textured.Options.Only2D);
  EXPECT_TRUE(textured.Menue_Textur->isVisible());
  EXPECT_TRUE(textured.Options.Textured);
}

TEST(BlockViewer, WheelZoomOfTheOrthogonalCameraStaysAboveZero) {
  TGLBlockViewer v(nullptr, nullptr, clNone, false, true, false, false);
  v.SetCameraMode(1);
  ASSERT_TRUE(v.Camera);
  v.Camera->SceneScale = 1;
  // Each notch of -120 takes 0.25 off the scale: 1, 0.75, 0.5, 0.25. The fourth would reach 0 and
  // is held at 0.1, because a scale of zero would leave no usable view.
  for (float expected : {0.75f, 0.5f, 0.25f, 0.1f}) {
    v.MouseWheel(-120);
    EXPECT_NEAR(v.Camera->SceneScale, expected, 1e-6);
  }
}

TEST(BlockViewer, LoadsBlockStreamsOnly) {
  TForm_Main w;
  TMyGLGraphic* g = w.SceneManager().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
  ASSERT_TRUE(g);
  // The same scene is written in two forms: one object as a block, and the whole planning as a
  // scene document. The viewer must accept the first and refuse the second.
  TMemoryStream block, scene;
  ASSERT_TRUE(SaveToBlockStream(w.SceneManager(), false, &block, {g->ID()}, false));
  SaveSceneStream(w.SceneManager(), TSceneSettings{}, false, scene);

  // The viewer works with the block pool of the main window's scene, so the window is declared
  // first and outlives it.
  TGLBlockViewer v(nullptr, w.SceneManager().BlockPool, clNone, false, true, false, false);
  std::vector<int> oldIDs, newIDs;
  EXPECT_FALSE(v.LoadFromBlockStream(nullptr, oldIDs, newIDs));
  // Writing left the position at the end of the stream, so it has to be rewound before each load,
  // also before the second one further down.
  block.SetPosition(0);
  ASSERT_TRUE(v.LoadFromBlockStream(&block, oldIDs, newIDs));
  ASSERT_TRUE(v.Graphic);
  EXPECT_FALSE(newIDs.empty());
  EXPECT_FALSE(v.FirstLoad);
  TGLObjectContainer* shown = v.Graphic;
  // A scene document is not a block: nothing loaded, and it says so.
  scene.SetPosition(0);
  EXPECT_FALSE(v.LoadFromBlockStream(&scene, oldIDs, newIDs));
  // A refused document leaves the earlier graphic in place. After the next successful load this
  // saved pointer must not be used any more, since the graphic is replaced.
  EXPECT_EQ(v.Graphic, shown);
  EXPECT_EQ(v.SceneManager().Sceneqvo->Count(), 1);
  // Loading again replaces the graphic.
  block.SetPosition(0);
  ASSERT_TRUE(v.LoadFromBlockStream(&block, oldIDs, newIDs));
  EXPECT_EQ(v.SceneManager().Sceneqvo->Count(), 1);
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// Searches depth first and compares addresses stored as numbers in the items; the object itself is
// not accessed, so an already freed one can be looked for too. Object must not be null: an item
// without data reads as 0 and would match it.
QTreeWidgetItem* FindItem(QTreeWidgetItem* Item, const gl::TGLBaseSceneObject* Object) {
  if (Item->data(0, Qt::UserRole).value<quintptr>() == reinterpret_cast<quintptr>(Object)) return Item;
  for (int i = 0; i < Item->childCount(); ++i)
    if (auto* f = FindItem(Item->child(i), Object)) return f;
  return nullptr;
}

// "Free Object" deletes placed objects through the scene; what the scene,
// the interactor or the viewer hold is not freed.
TEST(SceneTree, FreesOnlyPlacedObjectsThroughTheScene) {
  TForm_Main w;
  TMyGLGraphic* g = w.SceneManager().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
  ASSERT_TRUE(g);
  // Kept separately because g points to a deleted object once it has been freed through the tree.
  const int id = g->ID();
  TFrmSceneTree tree;
  int told = 0;
  // Counts the announcements and compares nothing but the address, so the camera refused below
  // would show up here if it were announced as well.
  tree.OnFreeing = [&](gl::TGLBaseSceneObject* o) {
    EXPECT_EQ(o, g);
    ++told;
  };
  tree.ShowScene(w.SceneManager());
  EXPECT_TRUE(tree.Memo1->toPlainText().contains("TGLCamera"));
  EXPECT_TRUE(tree.Memo1->toPlainText().contains("Adresse der Scene: "));

  gl::TGLCamera* camera = w.Viewer()->Camera();
  ASSERT_TRUE(camera);
  QTreeWidgetItem* cameraItem = FindItem(tree.VST1->invisibleRootItem(), camera);
  ASSERT_TRUE(cameraItem);
  EXPECT_TRUE(cameraItem->text(0).contains(" --> Kamera: "));
  tree.VST1->setCurrentItem(cameraItem);
  EXPECT_FALSE(tree.FreeObject1->isEnabled());
  // The disabled menu item is not the only barrier: the call itself also refuses the camera when
  // made directly.
  EXPECT_FALSE(tree.FreeObject());
  EXPECT_EQ(w.Viewer()->Camera(), camera);

  tree.VST1->setCurrentItem(FindItem(tree.VST1->invisibleRootItem(), g));
  EXPECT_TRUE(tree.FreeObject1->isEnabled());
  EXPECT_TRUE(tree.FreeObject());
  EXPECT_EQ(told, 1);
  // Looked up by number in the scene, which shows that the scene has dropped the object and not
  // just the tree's item.
  EXPECT_EQ(w.SceneManager().FindObjectByID(id), nullptr);
  // The tree was shown again without it.
  EXPECT_EQ(FindItem(tree.VST1->invisibleRootItem(), g), nullptr);
}

}  // namespace
}  // namespace kelmoria
