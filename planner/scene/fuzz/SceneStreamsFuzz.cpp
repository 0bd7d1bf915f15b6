// The scene- and block-stream readers and the order export reader on
// arbitrary input. Input that is no bzip2 stream is compressed first, so
// the settings block, the type and version checks and the sections are
// reached as well as the decompression. Bad input must end in a refusal
// or an exception, never a crash, and a refused document changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BZip2Streams.h"
#include "GLSceneManager.h"
#include "SalesExportPlanning.h"
#include "SceneDocuments.h"
#include "qvoException.h"
#include "tests/SceneTestSupport.h"

using namespace kelmoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    testing_support::RegisterTestClasses();
    return true;
  }();
  (void)registered;
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind("BZh", 0) != 0) {
    TMemoryStream plain(input), packed;
    BZCompressStream(&plain, &packed);
    input = packed.DataString();
  }
  static TGLSceneManager scene(false, nullptr, nullptr);
  static TSceneSettings settings;
  const TObjectDefaults objects = ObjectDefaults;
  const TPlannerDefaults planner = PlannerDefaults;
  const float w = PaperWidth, h = PaperHeight;
  {
    TMemoryStream in(input);
    std::string message;
    const int before = scene.CountObjects();
    try {
      if (!LoadSceneStream(scene, in, settings, message) && scene.CountObjects() != before) std::abort();
    } catch (const Tqvo_exception&) {
      if (scene.CountObjects() != before) std::abort();
    }
  }
  {
    TMemoryStream in(input);
    std::vector<int> o, n;
    std::string message;
    try {
      LoadFromBlockStream(scene, &in, o, n, false, message);
    } catch (const Tqvo_exception&) {
    }
  }
  {
    TMemoryStream in(input);
    try {
      ReadSalesExportPlanning(in);
    } catch (const std::runtime_error&) {
    }
  }
  // What was read must write back without failing.
  TMemoryStream out;
  SaveSceneStream(scene, settings, false, out);
  if (scene.Sceneqvo->Count() > 200) scene.ClearScene();
  ObjectDefaults = objects;
  PlannerDefaults = planner;
  PaperWidth = w;
  PaperHeight = h;
  return 0;
}
