// The sales windows as an English user opens them from the main window:
// every window says what it is, and no text it shows is a German text the
// catalogue has an English entry for.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBox>

#include <set>

#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitAdressEdit.h"
#include "UnitArtikelEdit.h"
#include "UnitArtikelLoeschenWizzard.h"
#include "UnitBLWizzard.h"
#include "UnitBackup.h"
#include "UnitBestellenWizzard.h"
#include "UnitConfig.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitDMMain.h"
#include "UnitFrameNotizen.h"
#include "UnitLagerumbuchungWizzard.h"
#include "UnitMessages.h"
#include "UnitOptionen.h"
#include "UnitProjekte.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "WiredTest.h"

using namespace kelmoria;

namespace {

// Titles that name a kind of window or a class, not the window.
bool GenericTitle(const QString& title, const QWidget* w) {
  static const QStringList generic = {"Form", "Form1", "Dialog", "MainWindow", "Window", "Assistent", "Wizard",
                                      "Kelmoria", "ERROR"};
  const QString t = title.trimmed();
  return t.isEmpty() || generic.contains(t) || t == QString::fromLatin1(w->metaObject()->className());
}

// The tenant's own records show as they are stored: the article group a
// new tenant starts with and its salutations, which go onto letters as
// they are typed.
bool StoredData(const QString& t) {
  static const QStringList stored = {"Allgemein", "Firma", "Herr", "Frau"};
  return stored.contains(t);
}

// The German texts among what the widget shows: texts for which the
// catalogue has another (English) text, and texts with German letters.
class TGermanTexts {
 public:
  void Check(const QString& where, const QString& shown) {
    QString t = shown;
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.isEmpty() || StoredData(t)) return;
    // a text with German letters has no English entry yet
    static const QRegularExpression umlaut(QStringLiteral("[äöüÄÖÜß]"));
    if (t.contains(umlaut)) {
      found.insert(where.toStdString() + ": \"" + t.toStdString() + "\" (no English entry)");
      return;
    }
    for (const QString& candidate : {t, shown, QString(shown).remove(QLatin1Char('&'))}) {
      const std::string s = candidate.toStdString();
      if (Translate(s) != s) {
        found.insert(where.toStdString() + ": \"" + s + "\"");
        return;
      }
    }
  }
  void Walk(const QString& window, QWidget* root) {
    auto in = [&](const QObject* o) { return window + " / " + o->objectName(); };
    Check(in(root) + " (title)", root->windowTitle());
    for (auto* l : root->findChildren<QLabel*>()) Check(in(l), l->text());
    for (auto* b : root->findChildren<QAbstractButton*>()) Check(in(b), b->text());
    for (auto* g : root->findChildren<QGroupBox*>()) Check(in(g), g->title());
    for (auto* e : root->findChildren<QLineEdit*>()) Check(in(e), e->placeholderText());
    for (auto* a : root->findChildren<QAction*>()) {
      Check(in(a), a->text());
      Check(in(a) + " (tip)", a->toolTip());
    }
    for (auto* m : root->findChildren<QMenu*>()) Check(in(m), m->title());
    for (auto* t : root->findChildren<QTabWidget*>())
      for (int i = 0; i < t->count(); ++i) Check(in(t), t->tabText(i));
    for (auto* t : root->findChildren<QToolBox*>())
      for (int i = 0; i < t->count(); ++i) Check(in(t), t->itemText(i));
    for (auto* c : root->findChildren<QComboBox*>())
      for (int i = 0; i < c->count(); ++i) Check(in(c), c->itemText(i));
    for (auto* v : root->findChildren<QAbstractItemView*>()) {
      const QAbstractItemModel* m = v->model();
      if (!m) continue;
      for (int c = 0; c < m->columnCount(); ++c)
        Check(in(v) + " (column)", m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
  }
  std::set<std::string> found;
};

class LanguageWalkTest : public WiredTest {
 protected:
  void SetUp() override {
    language_ = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "en");
    InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
    BuildMessageTable();  // in the language now in force, as at a start
    WiredTest::SetUp();
    DMMain = dm_.get();
  }
  void TearDown() override {
    DMMain = nullptr;
    WiredTest::TearDown();
    SwitchTranslationOff();
    BuildMessageTable();
    if (language_.isNull())
      qunsetenv("LANGUAGE");
    else
      qputenv("LANGUAGE", language_);
  }
  QByteArray language_;
};

}  // namespace

TEST_F(LanguageWalkTest, TheMainWindowsSpeakEnglishAndSayWhatTheyAre) {
  ASSERT_EQ(CurrentLanguage(), "en");
  TForm1Sales window([] { return std::unique_ptr<ISalesStartUp>(); });
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  TGermanTexts german;
  german.Walk(QStringLiteral("main window"), &window);
  const char* views[] = {"A_Adresse",        "A_Artikel",     "A_Textbausteine", "A_Projekte",
                         "A_ArchivProjekte", "A_Vorgaenge",   "A_VorgaengeGlobal", "A_ArchivVorgaenge",
                         "A_Bestellwesen",   "A_StornoJournal", "A_ReJournal",    "A_Auswertung"};
  for (const char* view : views) {
    SCOPED_TRACE(view);
    auto* action = window.findChild<QAction*>(QString::fromLatin1(view));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = window.MDIArea->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* w = sub->widget();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(GenericTitle(w->windowTitle(), w)) << view << ": \"" << w->windowTitle().toStdString() << "\"";
    german.Walk(QString::fromLatin1(view), w);
  }
  for (const auto& t : german.found) ADD_FAILURE() << t;
}

// The dialogs and editors those windows open, as they stand before the
// user's first input.
TEST_F(LanguageWalkTest, TheDialogsSpeakEnglishAndSayWhatTheyAre) {
  ASSERT_EQ(CurrentLanguage(), "en");
  TGermanTexts german;
  auto check = [&](const char* name, QWidget& w) {
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(GenericTitle(w.windowTitle(), &w)) << name << ": \"" << w.windowTitle().toStdString() << "\"";
    german.Walk(QString::fromLatin1(name), &w);
  };
  {
    TFormOptionen options(*dm_);
    check("options", options);
  }
  {
    TFormAdressEdit address(*dm_);
    address.Activate();
    check("address editor", address);
  }
  {
    TFormArtikelEdit article(*dm_);
    article.Init("bom", "", "", nullptr, nullptr, false, false);
    check("article editor", article);
  }
  {
    TFormVorgangAnlegenWizzard wizard(*dm_);
    wizard.Init("");
    check("new document", wizard);
  }
  {
    TFormProjektAnlegenWizzard wizard(*dm_);
    check("new project", wizard);
  }
  {
    TFormNotizen notes(*dm_);
    check("notes", notes);
  }
  {
    TFormErstanmeldungWizzard firstRun(*dm_, false);
    check("first login", firstRun);
  }
  {
    TFormArtikelLoeschenWizzard wizard(*dm_);
    check("article deletion", wizard);
  }
  {
    TFormLagerumbuchungWizzard wizard(*dm_);
    check("stock transfer", wizard);
  }
  {
    TFormBLWizzard wizard(*dm_);
    check("purchase order", wizard);
  }
  {
    TFormWareneingangWizzard wizard(*dm_);
    check("goods receipt", wizard);
  }
  {
    TFormBestellenWizzard wizard(*dm_);
    check("ordering", wizard);
  }
  {
    TFormBackup backup(*dm_);
    check("backup", backup);
  }
  for (const auto& t : german.found) ADD_FAILURE() << t;
}
