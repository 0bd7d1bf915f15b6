// Writing and reading a scene document with 10 000 placed objects, each a
// graphic with the keys of a placed article and two parts.
#include <benchmark/benchmark.h>

#include <sstream>

#include "GLSceneManager.h"
#include "SceneBenchSupport.h"

namespace kelmoria {
namespace {

class TBenchGraphic : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  const char* ClassName() const override { return "TMyGLGraphic"; }
  TVector Color2D{0.82f, 0.97f, 0.99f, 1};
  std::string Text = "Schreibtisch 160 x 80";
  void SaveToXML(TXMLOut Parent) const override {
    auto n = SaveContainerKeys(Parent, "TMyGLGraphic");
    AddXMLVector4(n, "color_2d", Color2D);
    AddXMLValue(n, "patternindex", "0");
    AddXMLValue(n, "objecttext", Text);
    auto children = n.append_child("children");
    for (int i = 0; i < 2; ++i) {
      auto o = AddObjectElement(children, "TGLMaterialProxyObject", "Proxy" + std::to_string(i));
      AddXMLValue(o, "blockname", "Tischplatte");
      AddXMLValue(o, "blockversion", "2.1");
      AddXMLVector4(o, "color_diffuse", Color2D);
      AddXMLValue(o, "materialname", "Buche");
      SaveTransformToXML(o, *this);
    }
  }
  // As the planner's own graphics read theirs: the children in one walk.
  void LoadFromXML(pugi::xml_node Node) override {
    static constexpr std::array<std::string_view, 3> names{"color_2d", "objecttext", "children"};
    const auto found = LoadContainerKeys(Node, names);
    XMLStrToVector4(TextOf(found[0]), Color2D);
    Text = TextOf(found[1]);
    static constexpr std::array<std::string_view, 6> parts{"color_diffuse", "position", "rotation", "up", "direction", "scale"};
    for (auto o : NamedChildren(found[2], "object")) {
      TDummy d;
      const auto p = FirstChildren(o, parts);
      LoadTransformFromXML({p[1], p[2], p[3], p[4], p[5]}, d);
      XMLStrToVector4(ChildValue(p[0]), Color2D);
    }
  }

 private:
  struct TDummy : TGLBaseSceneObject {};
};

std::unique_ptr<TGLSceneManager> Plan(int count) {
  RegisterPlacedObjectClass("TMyGLGraphic", [](TGLSceneManager& m) { return std::make_unique<TBenchGraphic>(&m); });
  auto m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    auto* g = static_cast<TBenchGraphic*>(m->Sceneqvo->AddChild(std::make_unique<TBenchGraphic>(m.get())));
    g->Name = "Grafik" + std::to_string(i);
    g->SetPosition(static_cast<float>(i % 100) * 0.8f, static_cast<float>(i / 100) * 1.6f, 0);
    g->SetTurnAngle(static_cast<float>(i % 4) * 90);
  }
  return m;
}

// The document written straight to text, as a scene file is.
std::string Written(TGLSceneManager& m) {
  std::string text;
  TXMLTextWriter writer(text);
  m.SaveToXML(writer.Root("XML"), false);
  writer.Finish();
  return text;
}

void BM_SaveScene(benchmark::State& state) {
  auto m = Plan(10000);
  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  if (Written(*m) != Serialise(doc)) state.SkipWithError("the written text differs from pugixml's");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Written(*m).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The planned scene, its document and its text, kept while a benchmark runs.
struct TPlannedText {
  std::unique_ptr<TGLSceneManager> plan = Plan(10000);
  pugi::xml_document doc;
  std::string text;
  TPlannedText() {
    plan->SaveToXML(doc.append_child("XML"), false);
    text = Serialise(doc);
  }
};

void BM_LoadScene(benchmark::State& state) {
  const TPlannedText planned;
  const std::string& text = planned.text;
  TGLSceneManager target(false, nullptr, nullptr);
  for (auto _ : state) LoadText(target, text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// As a scene file is read: the expanded text is the loader's own and is
// parsed where it stands. Its copy stands for the expansion (as the
// peer's text, it is there before the parse) and is not timed.
void BM_LoadSceneInPlace(benchmark::State& state) {
  const TPlannedText planned;
  const std::string& text = planned.text;
  TGLSceneManager target(false, nullptr, nullptr);
  std::string expanded;
  for (auto _ : state) {
    state.PauseTiming();
    expanded = text;
    state.ResumeTiming();
    pugi::xml_document read;
    read.load_buffer_inplace(expanded.data(), expanded.size());
    target.LoadFromXML(read.child("XML"));
    benchmark::DoNotOptimize(target.Sceneqvo->Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The peer: pugixml alone writing the same document once built, and
// parsing the same text, with nothing of the scene around it.
void BM_PugixmlSaveSameDocument(benchmark::State& state) {
  auto m = Plan(10000);
  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Serialise(doc).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_PugixmlParseSameText(benchmark::State& state) {
  const TPlannedText planned;
  const std::string& text = planned.text;
  for (auto _ : state) {
    pugi::xml_document read;
    read.load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(read.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Named objects whose names must be made unique: a scene document with
// one group of N members, and the same N objects pasted as a block into a
// scene that already holds their names (each paste renames all of them).
std::string GroupDocument(int count, bool block) {
  auto m = Plan(0);
  TGLObjectContainer* group = m->Sceneqvo->AddGroup(nullptr);
  group->Name = "Gruppe";
  for (int i = 0; i < count; ++i) {
    auto* g = static_cast<TBenchGraphic*>(group->AddChild(std::make_unique<TBenchGraphic>(m.get())));
    g->Name = "Grafik" + std::to_string(i);
    g->IsGrouped = true;
  }
  pugi::xml_document doc;
  if (block) {
    const std::vector<int> ids{group->ID()};
    m->SaveBlockXML(doc.append_child("XML"), false, false, &ids);
  } else {
    m->SaveToXML(doc.append_child("XML"), false);
  }
  return Serialise(doc);
}

void BM_LoadNamedObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = GroupDocument(count, false);
  TGLSceneManager target(false, nullptr, nullptr);
  for (auto _ : state) LoadText(target, text);
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

void BM_PasteNamedObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = GroupDocument(count, true);
  pugi::xml_document read;
  read.load_buffer(text.data(), text.size());
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
    std::vector<int> o, n;
    target->LoadBlockXML(read.child("XML"), o, n, false, false);
    state.ResumeTiming();
    target->LoadBlockXML(read.child("XML"), o, n, false, false);
    benchmark::DoNotOptimize(n.size());
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSceneInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSaveSameDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseSameText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNamedObjects)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PasteNamedObjects)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace kelmoria
