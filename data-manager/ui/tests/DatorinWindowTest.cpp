// The main window offscreen on a temporary installation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <random>

#include "PackageWriter.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "UnitDatorinMain.h"

namespace fs = std::filesystem;
using namespace kelmoria;
using namespace kelmoria::datamanager;
using kelmoria::testing::TempDir;

namespace {

struct TFakeServices : IServiceControl {
  TServiceState state = TServiceState::Running;
  std::vector<std::string> calls;
  bool ServiceExists(const std::string&) override { return true; }
  TServiceState ServiceQueryStatus(const std::string&) override { return state; }
  bool ServiceStop(const std::string&) override {
    calls.push_back("stop");
    state = TServiceState::Stopped;
    return true;
  }
  bool ServiceStart(const std::string&) override {
    calls.push_back("start");
    state = TServiceState::Running;
    return true;
  }
};

// Closes every message box that opens, remembering its text.
struct TBoxCloser {
  std::vector<QString> texts;
  QTimer timer;
  TBoxCloser() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          texts.push_back(box->text());
          box->accept();
        }
    });
    timer.start(20);
  }
};

class DatorinWindowTest : public ::testing::Test {
 protected:
  fs::path data = TempDir() / "daten";
  fs::path program = TempDir() / "programm";
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(program);
    InitUnitConfig("");
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", data.string());
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PROGRAMMDIR", program.string());
  }
  void TearDown() override { FinalizeUnitConfig(); }
  TDatorinEnvironment Env(QStringList params, bool echo, IServiceControl* services = nullptr) {
    TDatorinEnvironment env;
    env.Parameters = std::move(params);
    env.Echo = [echo] { return echo; };
    env.Services = services;
    env.ServiceName = "katalia-server.service";
    env.ProgramFile = QCoreApplication::applicationFilePath().toStdString();
    return env;
  }
};

}  // namespace

TEST_F(DatorinWindowTest, ModeByParameterCount) {
  const struct {
    QStringList params;
    bool compact;
  } cases[] = {{{}, false}, {{"a.fos"}, true}, {{"a.fos", "b.fos"}, false}};
  for (const auto& c : cases) {
    TFormMain w(Env(c.params, true));
    EXPECT_EQ(w.CompactMode(), c.compact) << c.params.join(",").toStdString();
    EXPECT_TRUE(w.InstallationSound());
  }
}

TEST_F(DatorinWindowTest, UnsoundInstallationDisablesTheChangingActions) {
  TBoxCloser closer;
  TFormMain w(Env({}, false));
  EXPECT_FALSE(w.InstallationSound());
  ASSERT_FALSE(closer.texts.empty());
  EXPECT_EQ(closer.texts.front().toStdString(),
            "Kelmoria ist nicht oder fehlerhaft installiert. Bitte installieren Sie Kelmoria neu!");
  for (QAction* a : {w.A_Install, w.A_Update, w.A_DeInstall, w.A_Aktualisieren}) EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(w.A_About->isEnabled());
}

TEST_F(DatorinWindowTest, ServiceRestartedOnlyWhenThisRunStoppedIt) {
  for (TServiceState state : {TServiceState::Running, TServiceState::Stopped}) {
    TFakeServices services;
    services.state = state;
    {
      TFormMain w(Env({}, true, &services));
      w.show();
      w.close();
    }
    const std::vector<std::string> expected =
        state == TServiceState::Running ? std::vector<std::string>{"stop", "start"} : std::vector<std::string>{};
    EXPECT_EQ(services.calls, expected);
  }
}

TEST_F(DatorinWindowTest, ListShowsInstalledPackagesAndCompactFrameListsTheFolder) {
  namespace pkg = kelmoria::datamanager::testing;
  const fs::path source = TempDir() / "quelle";
  fs::create_directories(source);
  for (const char* fos : {"ab", "cd"}) {
    pkg::TTestPackage p;
    p.FOS = fos;
    p.Hersteller = std::string("Hersteller ") + fos;
    p.InstGr = 5 * 1048576;
    p.Entries.emplace_back(std::string(fos) + "\\inhalt.txt", "x");
    p.Seal();
    std::ofstream(source / (std::string(fos) + ".fos"), std::ios::binary) << p.Bytes();
  }
  {
    TBoxCloser closer;
    TFormMain w(Env({QString::fromStdString((source / "ab.fos").string())}, true));
    w.show();
    QApplication::processEvents();
    w.FrameDataInstall1->Init((source / "ab.fos").string(), data.string());
    ASSERT_EQ(w.FrameDataInstall1->CB.size(), 2u);
    EXPECT_EQ(w.FrameDataInstall1->LabelIG->text(), "10");
    w.FrameDataInstall1->CB[1]->setChecked(false);
    EXPECT_EQ(w.FrameDataInstall1->LabelIG->text(), "5");
    EXPECT_TRUE(w.FrameDataInstall1->Label4->text().startsWith("Verfügbarer Speicherplatz auf Laufwerk \""));
    QApplication::processEvents();
    if (const char* shot = std::getenv("DATORIN_SCREENSHOT")) w.grab().save(QString::fromUtf8(shot) + "-compact.png");
    w.FrameDataInstall1->CB[1]->setChecked(true);
    EXPECT_TRUE(w.FrameDataInstall1->Install());
  }
  EXPECT_TRUE(fs::exists(data / "fos" / "ab" / "inhalt.txt"));
  EXPECT_TRUE(fs::exists(data / "fos" / "cd" / "inhalt.txt"));

  TFormMain w(Env({}, true));
  w.show();
  w.RefreshLists();
  ASSERT_EQ(w.LV_Hersteller->topLevelItemCount(), 2);
  EXPECT_EQ(w.LV_Hersteller->topLevelItem(0)->text(1), "FOS");
  EXPECT_FALSE(w.A_Update->isEnabled());
  w.LV_Hersteller->setCurrentItem(w.LV_Hersteller->topLevelItem(0));
  EXPECT_TRUE(w.A_Update->isEnabled());
  EXPECT_TRUE(w.A_DeInstall->isEnabled());
  if (const char* shot = std::getenv("DATORIN_SCREENSHOT")) w.grab().save(QString::fromUtf8(shot) + "-main.png");
}

TEST(DatorinLabelsTest, MemoryAndVersionTexts) {
  QLocale::setDefault(QLocale::c());
  const TMemoryTexts m = MemoryTexts(8ULL << 30, 2ULL << 30);
  EXPECT_EQ(m.Total, "8192 MB");
  EXPECT_EQ(m.Available, "2048 MB");
  EXPECT_EQ(m.Usage, "75 %");
  EXPECT_EQ(VersionLabel(0, 512), "5.12");
  EXPECT_EQ(VersionLabel(45, 512), "4.5 / 5.12");
  EXPECT_EQ(VersionLabel(0, 0), "");
  QLocale::setDefault(QLocale::system());
}

TEST(DatorinMemoryTest, ReadsTheMachinesMemory) {
  std::uint64_t total = 0, available = 0;
  ASSERT_TRUE(QueryMemory(total, available));
  EXPECT_GT(total, available);
}

TEST_F(DatorinWindowTest, WithoutADataFolderItAsksForOneAndKeepsIt) {
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", "");
  FinalizeUnitConfig();
  InitUnitConfig("");
  const fs::path chosen = TempDir() / "gewählt";
  fs::create_directories(chosen);
  struct Case {
    const char* what;
    std::string answer;
    bool sound;
  } cases[] = {{"declined", "", false}, {"chosen", chosen.string(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBoxCloser closer;
    TDatorinEnvironment env = Env({}, true);
    int asked = 0;
    env.ChooseDataFolder = [&] {
      ++asked;
      return c.answer;
    };
    TFormMain w(env);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.InstallationSound(), c.sound);
    EXPECT_EQ(w.DatenPfad(), c.answer);
    QApplication::processEvents();
    if (!c.sound) {
      ASSERT_FALSE(closer.texts.empty());
      EXPECT_TRUE(closer.texts.front().startsWith("Kelmoria ist nicht oder fehlerhaft installiert."));
    }
  }
  EXPECT_EQ(TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad"),
            chosen.string());
  EXPECT_TRUE(fs::is_directory(chosen / "fos"));
  EXPECT_TRUE(fs::is_directory(chosen / "ocd"));
  // once kept, the next start does not ask again
  FinalizeUnitConfig();
  InitUnitConfig("");
  TDatorinEnvironment env = Env({}, true);
  env.ChooseDataFolder = [] {
    ADD_FAILURE() << "asked again";
    return std::string();
  };
  TFormMain w(env);
  EXPECT_EQ(w.DatenPfad(), chosen.string());
}

TEST_F(DatorinWindowTest, AStartAfterAKilledInstallBringsTheOldDataBack) {
  namespace pkg = kelmoria::datamanager::testing;
  fs::create_directories(data / "fos" / "ab");
  std::ofstream(data / "fos" / "ab" / "inhalt.txt") << "alt";
  pkg::TTestPackage p;
  p.FOS = "ab";
  p.Entries.emplace_back("ab\\inhalt.txt", "neu");
  p.Seal();
  const fs::path package = TempDir() / "ab.fos";
  std::ofstream(package, std::ios::binary) << p.Bytes();
  struct TKilled {};
  // killed after the old data moved aside, before the new moved in
  SetInstallStepHook([](int step) {
    if (step == 3) throw TKilled{};
  });
  EXPECT_THROW(InstallPackageStaged(package.string(), data.string(), {(data / "fos" / "ab").string()}), TKilled);
  SetInstallStepHook({});
  EXPECT_FALSE(fs::exists(data / "fos" / "ab"));

  TBoxCloser closer;
  TFormMain w(Env({}, true));
  QApplication::processEvents();
  std::ifstream in(data / "fos" / "ab" / "inhalt.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "alt");
  ASSERT_FALSE(closer.texts.empty());
  EXPECT_TRUE(closer.texts.front().contains("rückgängig gemacht")) << closer.texts.front().toStdString();
}

// While an OCD package unpacks, the main window's handler moves the bar of
// its mode over the package's size; each entry's stream counts from 0.
TEST_F(DatorinWindowTest, OcdPackagesMoveTheBarByTheMainWindowsHandler) {
  namespace pkg = kelmoria::datamanager::testing;
  const fs::path source = TempDir() / "quelle";
  fs::create_directories(source);
  // bytes that do not compress, so the package is about as large as its data
  std::mt19937 random(7);
  auto noise = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
  };
  pkg::TTestPackage p;
  p.FOS = "ab";
  p.Entries.emplace_back("ab.fdb", noise(300000));
  p.Entries.emplace_back("ab.gdb", noise(200000));
  p.Seal();
  std::ofstream(source / "ab.ocd", std::ios::binary) << p.Bytes();
  const std::int64_t packageSize = static_cast<std::int64_t>(fs::file_size(source / "ab.ocd"));

  TBoxCloser closer;
  TFormMain w(Env({QString::fromStdString((source / "ab.ocd").string())}, true));
  w.show();
  QApplication::processEvents();
  ASSERT_TRUE(w.CompactMode());
  QProgressBar* bar = w.FrameDataInstall1->ProgressBar1;

  // the rule, driven with senders of both kinds
  const struct {
    const char* what;
    bool stream;
    std::int64_t size, position;
    int value;
  } cases[] = {
      {"1.5 rounds up to even", true, 200, 3, 2},
      {"2.5 rounds down to even", true, 200, 5, 2},
      {"99.5 rounds to 100", true, 200, 199, 100},
      {"more than the package holds stays at 100", true, 200, 900, 100},
      {"a sender that is no stream moves nothing", false, 200, 100, 7},
      {"without a size nothing moves", true, 0, 100, 7},
  };
  for (const auto& c : cases) {
    bar->setRange(0, 100);
    bar->setValue(7);
    w.FStreamSize = c.size;
    if (c.stream)
      w.OcdProgress(TProgressStream(c.position));
    else
      w.OcdProgress(TProgressSender());
    EXPECT_EQ(bar->value(), c.value) << c.what;
  }

  // the compact install of a package of two entries
  std::vector<int> values;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
  w.BitBtn1->click();
  QApplication::processEvents();
  EXPECT_TRUE(fs::exists(data / "ocd" / "ab.gdb"));
  EXPECT_EQ(w.FStreamSize, packageSize);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 0) << "the bar starts at 0";
  std::vector<int> peaks;  // where each entry's stream ended
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_LE(values[i], 100);
    if (i + 1 == values.size() || values[i + 1] < values[i]) peaks.push_back(values[i]);
  }
  EXPECT_EQ(peaks, (std::vector<int>{OcdPercent(300000, packageSize), OcdPercent(200000, packageSize)}));
  EXPECT_TRUE(std::find(closer.texts.begin(), closer.texts.end(), "Daten erfolgreich installiert.") !=
              closer.texts.end());
}
