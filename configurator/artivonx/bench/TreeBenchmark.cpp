// Expanding the folder of a manufacturer with 5,000 articles in process:
// cold (a new tree: source, manufacturer list, manufacturer level, then the
// folder), the folder's level asked from the server again, and warm (the
// level built, shown again and its captions listed); beside them the
// server's answer alone, to tell its share from the tree's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "ArtivonXRootNode.h"
#include "CatalogueFixture.h"
#include "Katalia_TLB.h"
#include "Web_OCD.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::artivonx;

constexpr int kArticles = 5000;

void PrepareOnce() {
  static bool done = [] {
    char tmpl[] = "/tmp/tree-bench-XXXXXX";
    std::filesystem::path root = ::mkdtemp(tmpl);
    ::setenv("KELMORIA_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    katalia::fixture::InstallCatalogueFixture(root / "daten");
    katalia::fixture::CreateManufacturerDatabase(root / "daten", katalia::fixture::LargeManufacturer(kArticles));
    ConfiguratorControlSlots().LocalServer = []() -> katalia::IWeb_OCD* { return new katalia::TWeb_OCD(); };
    return true;
  }();
  (void)done;
}

TCon_Properties LocalOnly() {
  TCon_Properties p = DefaultConProperties();
  p.Local_Enabled = true;
  return p;
}

int ListChildren(TCustomNode* folder) {
  int n = 0;
  for (TCustomNode* c = folder->GetChildNode(); c; c = c->GetNextNode()) {
    benchmark::DoNotOptimize(c->GetCaption());
    ++n;
  }
  return n;
}

// The folder "ALLE" expanded (its level built) and selected; null after
// telling the benchmark why.
TCustomNode* ExpandedFolder(benchmark::State& state, TRootNode& root) {
  std::vector<std::string> rest;
  TCustomNode* gross = root.FindNodeByNamePath("ROOT;LOC;OCD;GROSS;", rest);
  TCustomNode* folder = gross ? gross->GetNodeNextLevelByName("ALLE") : nullptr;
  if (!folder) {
    state.SkipWithError("no folder");
    return nullptr;
  }
  folder->LoadChildNodes();  // what expanding the folder does
  root.Select(folder);
  return folder;
}

void Check(benchmark::State& state, TCustomNode* folder) {
  if (ListChildren(folder) != kArticles) state.SkipWithError("the folder does not list every article");
}

void BM_ExpandFolder_ColdTree(benchmark::State& state) {
  PrepareOnce();
  for (auto _ : state) {
    TRootNode root(LocalOnly());
    TCustomNode* folder = ExpandedFolder(state, root);
    if (!folder) break;
    Check(state, folder);
  }
}
BENCHMARK(BM_ExpandFolder_ColdTree)->Unit(benchmark::kMillisecond);

void BM_ExpandFolder_LevelAskedAgain(benchmark::State& state) {
  PrepareOnce();
  TRootNode root(LocalOnly());
  TCustomNode* folder = ExpandedFolder(state, root);
  if (!folder) return;
  for (auto _ : state) {
    folder->ReloadChildNode();
    Check(state, folder);
  }
}
BENCHMARK(BM_ExpandFolder_LevelAskedAgain)->Unit(benchmark::kMillisecond);

void BM_ExpandFolder_Warm(benchmark::State& state) {
  PrepareOnce();
  TRootNode root(LocalOnly());
  TCustomNode* folder = ExpandedFolder(state, root);
  if (!folder) return;
  for (auto _ : state) {
    root.Select(folder->GetPrevLevel());
    root.Select(folder);
    Check(state, folder);
  }
}
BENCHMARK(BM_ExpandFolder_Warm)->Unit(benchmark::kMillisecond);

// The server's part alone: the folder's level as lines, nothing built.
void BM_ExpandFolder_ServerAnswerOnly(benchmark::State& state) {
  PrepareOnce();
  TRootNode root(LocalOnly());
  auto* folder = dynamic_cast<TOCDFolderNode*>(ExpandedFolder(state, root));
  if (!folder) return;
  for (auto _ : state) {
    auto answer = CallOCD(folder->GetOCDCon(), katalia::dispid::ocdGetXCFCatalog,
                          {std::string("GROSS"), folder->OCDCatalogXCF().StructureID, std::string("DE"), rpc::TRpcValue{}});
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_ExpandFolder_ServerAnswerOnly)->Unit(benchmark::kMillisecond);

}  // namespace
