// The main window's load flow against a conversion service on a loopback
// port, with the real entity library and the preview on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QThread>

#include <filesystem>

#include "FakeConversionService.h"
#include "CadopusMain.h"
#include "Frm_UserInterface.h"
#include "Registry.h"
#include "SampleDrawing.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace kelmoria::cadopus {
namespace {

namespace fs = std::filesystem;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;
using testing::TFakeConversionService;

// Stands in for the client's side of the interface. The test keeps its own shared pointer to it,
// so the counts can still be read after the window is destroyed.
struct TRecordingEvents : ICadopusEvents {
  std::vector<std::string> Finished;
  int Closed = 0;
  void OnCadopusFinished(const std::string& b) override { Finished.push_back(b); }
  void OnCadopusClosed() override { ++Closed; }
};

// Gives a test its own service, window and message list. The message handler is static, so SetUp
// points it at the current fixture; a failure then ends up as text in the list instead of a modal
// box that would block the run.
struct TWindowFixture : ::testing::Test {
  TFakeConversionService service;
  std::vector<std::string> messages;
  std::unique_ptr<TFormUserInterface> w;

  void SetUp() override {
    RegisterPreviewView();
    QLocale::setDefault(QLocale(QLocale::German));  // the user's decimal comma
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceHost", service.Address());
    TFormUserInterface::MessageHandler() = [this](QWidget*, const QString& m) { messages.push_back(m.toStdString()); };
    service.Dump = testing::kSampleDump;
    w = std::make_unique<TFormUserInterface>();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
  }
  // The window goes while the service and the message list it may still use are alive. Resetting
  // again after a test has destroyed the window itself does nothing.
  void TearDown() override { w.reset(); }
  // The text written here is no real drawing. The layers the tests expect come from service.Dump,
  // so the file has to exist and carry the right extension, nothing more.
  std::string Drawing(const std::string& name) {
    const fs::path p = TempDir() / name;
    WriteFile(p, "AC1018 drawing");
    return p.string();
  }
  std::vector<std::string> ListItems() {
    std::vector<std::string> r;
    for (int i = 0; i < w->CheckListBox1->count(); ++i) r.push_back(w->CheckListBox1->item(i)->text().toStdString());
    return r;
  }
  // Keeps the event loop turning, so timers fire and paint events arrive; a plain sleep would hold
  // both back.
  void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
  }
};

TEST_F(TWindowFixture, OpenShowsTheConvertedDrawing) {
  w->OpenFile(Drawing("Büro.DXF"));  // capitals pass the extension test
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(ListItems(), (std::vector<std::string>{"Wände", "Türen", "Möbel", "Beschriftung"}));
  // The walls run from 0,0 to 6,4, and the face at 0.75 is the highest entity. The comma comes
  // from the German default locale set in SetUp.
  EXPECT_EQ(w->LabelExtents->text(), QStringLiteral("X: 6 m\r\nY: 4 m\r\nZ: 0,75 m"));
  EXPECT_TRUE(w->ASave->isEnabled());
  EXPECT_FALSE(w->A_Use->isEnabled());  // no client started the converter
  EXPECT_FALSE(w->PanelProgress->isVisible());
  // The marks sit in a panel that is hidden again by now, so isVisible would be false for them in
  // any case; isHidden asks for the mark's own state.
  for (QLabel* m : w->Marks) EXPECT_FALSE(m->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const auto calls = service.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3].Params.at(2), "DXF");

  Wait(200);
  const QImage shot = w->grab().toImage();
  if (const char* out = std::getenv("CADOPUS_SCREENSHOT")) shot.save(QString::fromLocal8Bit(out));
  // the desk top is drawn in the colour of its layer
  const QImage view = w->Panel2->grab().toImage();
  int desk = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QColor c = view.pixelColor(x, y);
      // Matches strong red and blue of nearly equal strength with hardly any green. The round
      // table's outline shares this layer, so the threshold below is high enough to ask for a
      // filled surface.
      desk += c.red() > 100 && c.green() < 20 && std::abs(c.red() - c.blue()) < 10;
    }
  EXPECT_GT(desk, 1000);
}

// A drawing named on Cadopus's command line opens as from the dialog;
// without a service the message says what Cadopus needs.
TEST_F(TWindowFixture, TheDrawingNamedOnTheCommandLineOpens) {
  struct {
    QStringList Args;
    const char* Drawing;
  } args[] = {{{"Cadopus"}, ""},
              {{"Cadopus", "/tmp/plan.dwg"}, "/tmp/plan.dwg"},
              {{"Cadopus", "-automation", "Büro.dxf"}, "Büro.dxf"}};
  // The program name in front is not taken for a drawing, and an option such as -automation is
  // skipped, which leaves Büro.dxf in the third row.
  for (const auto& a : args) EXPECT_EQ(DrawingFromArguments(a.Args).toStdString(), a.Drawing);
  const std::string file = Drawing("Grundriss.dwg");
  OpenNamedDrawing(*w, QString::fromStdString(file));
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(ListItems().size(), 4u);

  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceHost", "");
  TFormUserInterface other;
  OpenNamedDrawing(other, QString::fromStdString(file));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Kein Konvertierungsdienst eingestellt! Cadopus braucht", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("ServiceHost"), std::string::npos);
  // The service is still not set, yet the message is about the file: its existence is checked
  // before the service is needed.
  OpenNamedDrawing(other, "/gibt/es/nicht.dwg");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Datei nicht vorhanden!");
}

TEST_F(TWindowFixture, AFailedLoadShowsNoEarlierDrawing) {
  w->OpenFile(Drawing("a.dxf"));
  ASSERT_EQ(ListItems().size(), 4u);
  // Setup spoils one answer of the service or does nothing when the file name alone causes the
  // failure. A null Message means that one message is expected, whatever its wording.
  struct {
    std::function<void()> Setup;
    std::string File;
    const char* Message;
  } cases[] = {
      {[this] { service.ConvertAnswer = "\"nein\""; }, "a.dxf", "Konvertierung fehlgeschlagen"},
      {[this] { service.RawBody = "kaputt"; }, "a.dxf", "Ungültige Antwort des Konvertierungsdienstes!"},
      {[] {}, "fehlt.dxf", "Datei nicht vorhanden!"},
      {[] {}, "plan.txt", "Ungültiges Dateiformat, *.dwg oder *.dxf erwartet"},
      {[this] { service.Dump = "A\nLINE,A,x,0,0,1,1,1,1\n"; }, "a.dxf", nullptr},  // the reader's own message
  };
  for (const auto& c : cases) {
    // A good load comes first, so that layers left over from it would show up after the failing
    // one.
    w->OpenFile(Drawing("a.dxf"));
    ASSERT_EQ(ListItems().size(), 4u);
    c.Setup();
    messages.clear();
    // Drawing() would create the file, so the missing one gets its path without it.
    const std::string file = c.File == "fehlt.dxf" ? (TempDir() / "fehlt.dxf").string() : Drawing(c.File);
    w->AOpen->setData(QString::fromStdString(file));
    // as the open action runs it: failures end in the message box
    try {
      w->OpenFile(file);
    } catch (const std::exception& e) {
      // A failure may be reported by the window or thrown to the caller; both land in the same
      // list, and exactly one is expected.
      messages.push_back(e.what());
    }
    if (c.Message)
      EXPECT_EQ(messages, std::vector<std::string>{c.Message});
    else
      EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(w->ASave->isEnabled());
    EXPECT_FALSE(w->PanelProgress->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (c.File == "a.dxf") {
      EXPECT_TRUE(ListItems().empty());
      // An empty scene reports an extent of 0.001, not zero.
      EXPECT_FLOAT_EQ(w->Scene()->GetMaxAusdehnung().x, 0.001f);
    }
    // The next round begins with a load that must succeed, so the spoiled answers are put back
    // here.
    service.ConvertAnswer = "\"ok\"";
    service.RawBody.clear();
    service.Dump = testing::kSampleDump;
  }
  // still usable
  w->OpenFile(Drawing("a.dxf"));
  EXPECT_EQ(ListItems().size(), 4u);
}

TEST_F(TWindowFixture, FiltersScaleCameraAndSave) {
  w->OpenFile(Drawing("a.dwg"));
  w->AUnselectAll->trigger();
  EXPECT_EQ(w->LabelExtents->text(), QStringLiteral("X: 0,001 m\r\nY: 0,001 m\r\nZ: 0,001 m"));
  w->ASelectAll->trigger();
  w->RadioItems[1]->click();  // only 2D: the face goes
  // Z is a true 0 here, unlike the 0.001 above: the minimum stands for a scene without entities,
  // not for a flat one.
  EXPECT_EQ(w->LabelExtents->text(), QStringLiteral("X: 6 m\r\nY: 4 m\r\nZ: 0 m"));
  w->RadioItems[0]->click();
  w->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);  // without the walls
  EXPECT_NEAR(w->Scene()->GetMaxAusdehnung().x, 4.6, 1e-3);  // 0.5 to the circle at 5.1
  EXPECT_TRUE(w->LabelExtents->text().startsWith(QStringLiteral("X: 4,")));
  w->CheckListBox1->item(0)->setCheckState(Qt::Checked);

  w->JvValidateEditScale->setText(QStringLiteral("0"));
  w->AScale->trigger();
  // A scale of 0 is not applied and the width stays 6; the 2 below doubles it to 12.
  EXPECT_EQ(w->Scene()->GetMaxAusdehnung().x, 6);
  w->JvValidateEditScale->setText(QStringLiteral("2"));
  w->AScale->trigger();
  EXPECT_EQ(w->Scene()->GetMaxAusdehnung().x, 12);
  w->A_Camera3D->trigger();
  EXPECT_FALSE(w->Camera2D());
  EXPECT_TRUE(w->A_Camera3D->isChecked());
  EXPECT_EQ(w->Scene()->GetMaxAusdehnung().x, 6);  // redrawn at scale 1

  const fs::path target = TempDir() / "neu" / "tiefer" / "Plan";
  // Missing folders are created on the way, and the extension is appended when the name lacks it.
  w->SaveBlock(target.string());
  EXPECT_TRUE(fs::exists(target.string() + ".qvvsb"));
  w->SaveBlock((TempDir() / "Plan.QVVSB").string());  // letter case counts
  EXPECT_TRUE(fs::exists(TempDir() / "Plan.QVVSB.qvvsb"));
}

TEST_F(TWindowFixture, AClientRequestLoadsHalfASecondLaterAndGetsTheBlock) {
  auto events = std::make_shared<TRecordingEvents>();
  w->SetEvents(events);
  w->SetRemoteStarted();
  w->DoCadopus(Drawing("a.dxf"), false, "client-token");
  EXPECT_TRUE(service.Calls().empty());  // the call returned before the load
  EXPECT_FALSE(w->Camera2D());
  // 300 ms is still short of the half second; the 700 ms that follow pass it and leave time for
  // the load.
  Wait(300);
  EXPECT_TRUE(service.Calls().empty());
  Wait(700);
  ASSERT_EQ(ListItems().size(), 4u);
  EXPECT_EQ(service.Calls()[2].Params.at(0), "client-token");
  EXPECT_TRUE(w->A_Use->isEnabled());
  w->A_Use->trigger();
  // Handing over does not use up the block: a second press delivers again.
  w->A_Use->trigger();
  ASSERT_EQ(events->Finished.size(), 2u);
  EXPECT_NE(events->Finished[0].find("<blockname>2D - Wände</blockname>"), std::string::npos);
  EXPECT_EQ(events->Finished[0], w->Scene()->GetBlockString());
  w->close();
  // Closing the window reports once and destroying it reports again, so a client has to expect the
  // event twice.
  EXPECT_EQ(events->Closed, 1);
  w.reset();
  EXPECT_EQ(events->Closed, 2);
}

}  // namespace
}  // namespace kelmoria::cadopus
