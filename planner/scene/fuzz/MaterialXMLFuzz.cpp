// Feeds arbitrary bytes as the material section of a document to a
// material manager whose texture folder lies in a private temporary
// folder, writes the library back, and aborts when anything appears
// outside the texture folder.
#include <QDir>
#include <QDirIterator>

#include <cstdint>
#include <string>

#include "GLMaterialManager.h"
#include "UnitConfig.h"

namespace {

std::string Base() {
  static const std::string base = [] {
    const std::string b = kelmoria::TqvoConfig::GetTempDir() + "material_fuzz";
    QDir(QString::fromStdString(b)).removeRecursively();
    QDir().mkpath(QString::fromStdString(b + "/root"));
    return b;
  }();
  return base;
}

bool OnlyBelowRoot() {
  QDirIterator it(QString::fromStdString(Base()), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  const QString root = QString::fromStdString(Base() + "/root/");
  while (it.hasNext())
    if (!it.next().startsWith(root)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kelmoria::TGLMaterialManager manager(Base() + "/root");
  pugi::xml_document doc;
  if (doc.load_buffer(text.data(), text.size())) {
    try {
      manager.LoadFromXML(doc.child("materialmanager"));
    } catch (const std::exception&) {
    }
    try {
      manager.LoadBlockXML(doc.child("materialmanager"));
    } catch (const std::exception&) {
    }
    pugi::xml_document out;
    manager.SaveToXML(out, true);
  }
  // The same text as an older colour table.
  kelmoria::TLegacyLines lines;
  kelmoria::SplitLegacyText(text, lines);
  manager.LoadLegacyColorTable(lines);
  if (!OnlyBelowRoot()) __builtin_trap();
  // Keep the folder small between inputs.
  QDir(QString::fromStdString(Base() + "/root/texture")).removeRecursively();
  return 0;
}
