// The readers of the older text files' blocks and objects on arbitrary
// lines: pool blocks with their polyfaces, placed objects, labels and
// walls, read straight and as a block file added to a scene. Bad input
// must end in a refusal or an exception, never a crash.
#include <cstdint>
#include <string>

#include "BZip2Streams.h"
#include "GLFloorFiles.h"
#include "GLSceneManager.h"
#include "LegacyBlockReader.h"
#include "LegacyObjectReader.h"
#include "MyGLGraphic.h"
#include "qvoException.h"

using namespace kelmoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterFloorFiles();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TLegacyLines lines;
  SplitLegacyText(text, lines);
  {
    TGLBlockPool pool;
    ToBlockReader r;
    if (r.Read(lines)) {
      TGLBlock* b = pool.AddBlock(r.BlockName, r.BlockVersion);
      r.BuildBlock(*b, *b->AddNewChild<gl::TGLFreeForm>());
    }
  }
  static TGLSceneManager scene(false, nullptr, nullptr);
  {
    ToBlockPolyReader r(scene.BlockPool);
    TMyGLGraphic* g = scene.Sceneqvo->AddGraphic(nullptr);
    if (r.ReadObject(lines)) r.BuildGraphic(scene, *g);
    scene.Sceneqvo->Remove(g);
  }
  // The whole text as an older block file and as an older scene.
  std::string header(256, '\0');
  header[0] = 10;
  header.replace(1, 10, "Kelmoria d");
  TMemoryStream plain("Kelmoria d\r\n" + text), packed;
  BZCompressStream(&plain, &packed);
  const std::string file = header + packed.DataString();
  try {
    TMemoryStream in(file);
    std::vector<int> o, n;
    scene.LoadLegacyBlockFile("f.qvb", &in, true, o, n);
  } catch (const Tqvo_exception&) {
  }
  try {
    TMemoryStream in(file);
    scene.LoadLegacyScene(in);
  } catch (const Tqvo_exception&) {
  }
  scene.ClearScene();
  return 0;
}
