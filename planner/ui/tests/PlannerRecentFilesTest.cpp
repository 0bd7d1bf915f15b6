// "Neu öffnen" in both file menus: the settings object's recent files,
// read when "Datei" opens, handed to the host's open when clicked.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "Registry.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

using registry::THive;

struct RecentFiles : ::testing::Test {
  QTemporaryDir dir;
  void SetUp() override {
    // The test main gives every test its own registry root.
    if (!qvoConfig) qvoConfig = new TqvoConfig();
  }
  QString Make(const QString& Name) {
    const QString f = dir.filePath(Name);
    QFile file(f);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return f;
  }
  static void Entry(int N, const QString& File) {
    TqvoConfig::WriteRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File" + std::to_string(N), File.toStdString());
  }
  // Opens "Datei" of the plan's or the 3D menu bar as the user would.
  static void OpenFileMenu(TForm_Main& W, bool In3D) {
    QMenu* file = W.MainMenu(In3D)->actions().value(0)->menu();
    ASSERT_TRUE(file);
    emit file->aboutToShow();
  }
  static QMenu* Sub(TForm_Main& W, bool In3D) { return W.findChild<QMenu*>(In3D ? "NeuOeffnen3D" : "NeuOeffnen2D"); }
  static QStringList Captions(QMenu* M) {
    QStringList l;
    for (QAction* a : M->actions()) l << a->text();
    return l;
  }
};

// Missing and empty entries are skipped, the order is the registry's, and
// a file deleted or added between two openings shows at the next one.
TEST_F(RecentFiles, MenusFollowTheSettingsAtEachOpening) {
  const QString a = Make("a.qvv"), b = Make("b.qvos"), c = Make("c.qvo");
  Entry(1, b);
  Entry(2, dir.filePath("weg.qvv"));
  Entry(3, "");
  Entry(4, a);
  Entry(20, c);
  Entry(21, Make("d.qvv"));  // beyond the twentieth: never read
  TNachrichtenManager host;
  host.OnLoadScene = [](const std::string&) {};
  TForm_Main w(&host);
  for (bool in3D : {false, true}) {
    SCOPED_TRACE(in3D ? "3D" : "2D");
    ASSERT_TRUE(Sub(w, in3D));
    EXPECT_EQ(Sub(w, in3D)->title(), "Neu öffnen");
  }
  OpenFileMenu(w, false);
  const QStringList expected{b, a, c};
  EXPECT_EQ(w.RecentFiles(), expected);
  for (bool in3D : {false, true}) {
    SCOPED_TRACE(in3D ? "3D" : "2D");
    EXPECT_EQ(Captions(Sub(w, in3D)), expected);
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(Sub(w, in3D)->actions()[i]->data().toInt(), i);
  }

  ASSERT_TRUE(QFile::remove(b));
  Entry(3, Make("neu.qvv"));
  OpenFileMenu(w, true);
  EXPECT_EQ(Captions(Sub(w, true)), (QStringList{dir.filePath("neu.qvv"), a, c}));
  EXPECT_EQ(Captions(Sub(w, false)), Captions(Sub(w, true)));
}

// A click hands the entry to the host's open; without a host, or with one
// that does not open files, the entries are there but disabled, and
// triggering one anyway does nothing.
TEST_F(RecentFiles, AClickGoesToTheHostsOpen) {
  const QString a = Make("a.qvv"), b = Make("b.qvv");
  Entry(1, a);
  Entry(2, b);
  struct TCase {
    const char* Why;
    bool Host, Opens;
  };
  for (const TCase& c : {TCase{"host that opens", true, true}, TCase{"host that does not open", true, false},
                         TCase{"no host", false, false}}) {
    SCOPED_TRACE(c.Why);
    TNachrichtenManager host;
    std::vector<std::string> opened;
    if (c.Opens) host.OnLoadScene = [&](const std::string& f) { opened.push_back(f); };
    TForm_Main w(c.Host ? &host : nullptr);
    OpenFileMenu(w, false);
    QMenu* sub = Sub(w, false);
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_TRUE(sub->isEnabled());
    for (QAction* e : sub->actions()) EXPECT_EQ(e->isEnabled(), c.Opens);
    sub->actions()[1]->setEnabled(true);
    sub->actions()[1]->trigger();
    EXPECT_EQ(opened, c.Opens ? std::vector<std::string>{b.toStdString()} : std::vector<std::string>{});
    EXPECT_TRUE(w.FileName().isEmpty());
  }
}

// With nothing to list the submenus are disabled, not empty and live.
TEST_F(RecentFiles, NothingToListDisablesTheSubmenus) {
  Entry(1, dir.filePath("fehlt.qvv"));
  TNachrichtenManager host;
  host.OnLoadScene = [](const std::string&) {};
  TForm_Main w(&host);
  OpenFileMenu(w, false);
  for (bool in3D : {false, true}) {
    EXPECT_TRUE(Sub(w, in3D)->actions().isEmpty());
    EXPECT_FALSE(Sub(w, in3D)->isEnabled());
  }
}

// The planner's own save and open keep out of the list: the host decides
// which files are recent.
TEST_F(RecentFiles, OwnSaveAndOpenAddNothing) {
  TForm_Main w;
  w.ShowError = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
  const QString file = dir.filePath("buero.qvv");
  ASSERT_TRUE(w.SaveSceneFileAs(file));
  ASSERT_TRUE(w.OpenSceneFile(file));
  std::vector<std::string> listed;
  qvoConfig->GetRecentFiles(listed);
  EXPECT_TRUE(listed.empty());
  OpenFileMenu(w, false);
  EXPECT_TRUE(w.RecentFiles().isEmpty());
}

}  // namespace
}  // namespace kelmoria
