// DWG drawings through the real converter program (the scripted user
// takes the drawing over) and a conversion service on loopback: nothing
// leaves the machine without the upload permission.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>

#include "SampleDrawing.h"
#include "DlgAllowInternetForDWGConvert.h"
#include "DlgDXFOptions.h"
#include "GLInteractor.h"
#include "FakeConversionService.h"
#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

using cadopus::testing::TFakeConversionService;

struct TConverterFixture : ::testing::Test {
  TFakeConversionService service;
  std::unique_ptr<TqvoConfig> config;
  std::string drawing;
  TqvoConfig* kept = nullptr;

  void SetUp() override {
    kept = qvoConfig;
    config = std::make_unique<TqvoConfig>();
    qvoConfig = config.get();
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, "\\Software\\Tarvik\\Kelmoria5\\Cadopus", "ServiceHost",
                               service.Address());
    service.Dump = cadopus::testing::kSampleDump;
    drawing = (testing::TempDir() / "Empfang.dwg").string();
    testing::WriteFile(drawing, "AC1027 kein echtes DWG");
  }
  void TearDown() override { qvoConfig = kept; }
  bool WaitFor(const std::function<bool()>& Done, int Ms) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return Done();
  }
  // A window whose imports choose the drawing and whose consent dialog
  // answers as told.
  void Prepare(TForm_Main& W, QStringList& Errors, int& Asked, bool Allow, bool DontAsk) {
    W.ConverterProgram = QStringLiteral(CADOPUS_SCRIPTED);
    W.AccessToken = "planer-token";
    W.ShowError = [&Errors](const QString& T) { Errors << T; };
    W.ChooseImportFile = [this](const QString&, const QString&) { return QString::fromStdString(drawing); };
    W.RunConsentDialog = [&Asked, Allow, DontAsk](TFrmDlgAllowInternetForDWGConvert& D) {
      ++Asked;
      EXPECT_EQ(D.windowTitle(), "Achtung");
      D.CheckBoxDontAsk->setChecked(DontAsk);
      if (const char* keep = std::getenv("KEEP_SHOT")) D.grab().save(keep);
      return Allow ? QDialog::Accepted : QDialog::Rejected;
    };
  }
};

TEST_F(TConverterFixture, ARefusedUploadSendsNothingAndAskesAgainNextTime) {
  TForm_Main w;
  QStringList errors;
  int asked = 0;
  Prepare(w, errors, asked, false, true);
  const int before = w.SceneManager().Sceneqvo->Count();
  w.Action("ImportObject")->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.Converter(), nullptr) << "no converter started";
  EXPECT_FALSE(qvoConfig->CadopusInternetAllowed());
  EXPECT_FALSE(qvoConfig->CadopusAskAgain());
  // The floor plan asks once its DWG drawing is chosen, and again after a refusal.
  w.Action("Import_Grundriss")->trigger();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(w.Converter(), nullptr);
  QThread::msleep(200);
  EXPECT_TRUE(service.Calls().empty()) << "the drawing never left";
  EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), before);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TConverterFixture, AGivenUploadBringsTheBlockInAndIsRemembered) {
  TForm_Main w;
  QStringList errors;
  int asked = 0;
  Prepare(w, errors, asked, true, true);
  w.SetPage(2);  // the 3D world: placed where the converter put it
  const int before = w.SceneManager().Sceneqvo->Count();
  w.Action("ImportObject")->trigger();
  EXPECT_EQ(asked, 1);
  ASSERT_NE(w.Converter(), nullptr) << errors.join("; ").toStdString();
  EXPECT_TRUE(qvoConfig->CadopusInternetAllowed());
  EXPECT_FALSE(qvoConfig->CadopusAskAgain());
  // One conversion at a time.
  w.Action("ImportObject")->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Es läuft bereits ein DWG-Import");
  EXPECT_EQ(asked, 1) << "remembered: not asked again";
  ASSERT_TRUE(WaitFor([&] { return w.SceneManager().Sceneqvo->Count() == before + 1; }, 60000));
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Block einfügen");
  EXPECT_FALSE(service.Calls().empty());
  EXPECT_EQ(service.Calls()[2].Params.at(0), "planer-token");
  ASSERT_TRUE(WaitFor([&] { return w.Converter() == nullptr; }, 30000)) << "freed after its end";
  // The next import starts at once.
  w.Action("ImportObject")->trigger();
  EXPECT_NE(w.Converter(), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(errors.size(), 1);
  WaitFor([&] { return w.SceneManager().Sceneqvo->Count() == before + 2 && w.Converter() == nullptr; }, 60000);
}

// The question is asked only where it is true: a DXF drawing is read here
// without it, a DWG drawing without a conversion service is refused with
// what it needs.
// The file dialog left without a file: no upload question, no message.
TEST_F(TConverterFixture, NoFileChosenAsksForNoUpload) {
  for (const char* action : {"ImportObject", "Import_Grundriss"}) {
    TForm_Main w;
    QStringList errors;
    int asked = 0;
    Prepare(w, errors, asked, true, false);
    w.ChooseImportFile = [](const QString&, const QString&) { return QString(); };
    w.Action(action)->trigger();
    EXPECT_EQ(asked, 0) << action;
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(w.Converter(), nullptr) << action;
  }
  EXPECT_TRUE(service.Calls().empty());
}

TEST_F(TConverterFixture, OnlyADWGDrawingWithAServiceAsksForTheUpload) {
  struct TCase {
    const char* Why;
    bool Dxf, Service;
    int Asked;
    const char* Told;
  };
  for (const TCase& c : {TCase{"DXF with a service", true, true, 0, nullptr}, TCase{"DXF without a service", true, false, 0, nullptr},
                         TCase{"DWG without a service", false, false, 0, "Für DWG-Zeichnungen ist kein Konvertierungsdienst"}}) {
    SCOPED_TRACE(c.Why);
    if (!c.Service)
      TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, "\\Software\\Tarvik\\Kelmoria5\\Cadopus", "ServiceHost", "");
    const std::string dxf = (testing::TempDir() / "Linie.dxf").string();
    testing::WriteFile(dxf, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n");
    for (const char* action : {"ImportObject", "Import_Grundriss"}) {
      TForm_Main w;
      QStringList errors;
      int asked = 0;
      Prepare(w, errors, asked, true, false);
      w.AskDXFScale = [](TDXFImportOptions&) { return std::optional<double>(1.0); };
      if (c.Dxf) w.ChooseImportFile = [&](const QString&, const QString&) { return QString::fromStdString(dxf); };
      const int before = w.SceneManager().Sceneqvo->Count();
      w.Action(action)->trigger();
      EXPECT_EQ(asked, c.Asked) << action;
      EXPECT_EQ(w.Converter(), nullptr) << action;
      if (c.Told) {
        ASSERT_EQ(errors.size(), 1) << action;
        EXPECT_TRUE(errors[0].startsWith(c.Told)) << errors[0].toStdString();
        EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), before);
      } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), before + 1) << "read here";
        // in the plan the drawing hangs at the mouse, not left at the origin
        EXPECT_EQ(w.Interactor().ObjectLoaded, w.SceneManager().Sceneqvo->Children(before)) << action;
      }
    }
  }
  EXPECT_TRUE(service.Calls().empty()) << "nothing went to the service";
}

}  // namespace
}  // namespace kelmoria
