// The property editor on an article of 40 properties, in process on the
// offscreen platform: one value chosen in the editor's combo box until the
// tree and the price are drawn again. The choice alternates between the
// value that sets every other property and one that sets none.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "ComConnection.h"
#include "DeskCatalogue.h"
#include "FrmPropertyEditorOCD.h"
#include "OCDArticle.h"
#include "Web_OCD.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::artivonx;
using namespace kelmoria::configurator::testing;

// The wide article must be in the database before the first connection reads it; the writer is
// closed when the initializer ends.
void PrepareOnce() {
  static bool done = [] {
    TCatalogueWriter w(InstallBenchmarkCatalogue("/tmp/editor-bench-XXXXXX"));
    WriteWideCatalogue(w);
    ConfiguratorControlSlots().LocalServer = [] { return static_cast<katalia::IWeb_OCD*>(new katalia::TWeb_OCD()); };
    return true;
  }();
  (void)done;
}

// Searches all depths of the tree, since property rows may sit below class rows; null when no row
// has the caption.
QTreeWidgetItem* Row(QTreeWidget* tree, const char* caption) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == QLatin1String(caption)) return *it;
  return nullptr;
}

void BM_ChooseValueUntilRedrawn(benchmark::State& state) {
  PrepareOnce();
  // Each object gets the address of an earlier one, so this order of declaration also makes them
  // go away in the right order.
  TComConnection con(TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties());
  TOCDManufacturerRec manufacturer;
  manufacturer.ManufacturerID = "KEL";
  TOCD_CacheManager cache(&con, &manufacturer);
  TOCDArticle article(&cache, BueroRecord("WIDE-40"), "", "");
  article.InitCommercial();
  // Without this check a missing article would be timed as an almost empty editor.
  if (article.ArticleProperties().PropertyCountAll() != kWideProperties) {
    state.SkipWithError("article missing");
    return;
  }
  TForm_PropertyEditor editor;
  editor.resize(538, 900);
  editor.Init(&article, false, article.TreeViewManager());
  editor.show();
  // Lets the first layout and paint happen before the timing starts.
  QApplication::processEvents();
  // Looked up once and used in every pass, so the editor has to keep this item alive when it
  // redraws.
  QTreeWidgetItem* row = Row(editor.Tree, "W00");
  int i = 0;
  for (auto _ : state) {
    editor.BeginEditNode(row);
    auto* combo = qobject_cast<QComboBox*>(editor.Editor());
    if (!combo) {
      state.SkipWithError("no editor");
      break;
    }
    // i = 0, 1, 2 picks index 3, 2, 3: two passes in a row never choose the same value, so each
    // one is a real change.
    combo->setCurrentIndex(i++ % 2 ? 2 : 3);
    editor.EndEditNode();
    // repaint draws at once, whereas update would only queue the drawing and leave it out of the
    // pass.
    editor.repaint();
  }
  if (Row(editor.Tree, "W39")->text(1) != QLatin1String("Wert 0") && Row(editor.Tree, "W39")->text(1) != QLatin1String("Wert 1"))
    state.SkipWithError("the relations did not run");
}
BENCHMARK(BM_ChooseValueUntilRedrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Written out instead of BENCHMARK_MAIN because widgets need a QApplication first, and the
// platform must be set before that is constructed.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
