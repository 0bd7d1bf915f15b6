#include "SceneFiles.h"

#include <pugixml.hpp>

#include <sstream>

#include "BZip2Streams.h"
#include "GLSceneManager.h"
#include "Streams.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

void SaveSceneFile(TGLSceneManager& Manager, const std::string& FileName) {
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria scene";
  root.append_attribute("version") = 1;
  Manager.SaveToXML(root, false);
  std::ostringstream text;
  doc.save(text, "", pugi::format_raw);
  TMemoryStream plain(text.str());
  // Written beside the file first: a failed save leaves the old one whole.
  const std::string temp = FileName + ".tmp";
  try {
    {
      TFileStream out(temp, TFileMode::fmCreate);
      BZCompressStream(&plain, &out);
    }
    if (std::rename(temp.c_str(), FileName.c_str()) != 0) throw std::runtime_error(FileName);
  } catch (const std::exception&) {
    std::remove(temp.c_str());
    throw Tqvo_exception(_("Die Planung konnte nicht gespeichert werden: ") + FileName);
  }
}

void LoadSceneFile(TGLSceneManager& Manager, const std::string& FileName) {
  TMemoryStream plain;
  try {
    TFileStream in(FileName, TFileMode::fmOpenRead);
    BZDecompressStream(&in, &plain);
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Die Datei ist keine lesbare Planung: ") + FileName);
  }
  pugi::xml_document doc;
  const auto& data = plain.DataString();
  auto root = doc.child("XML");
  if (!doc.load_buffer(data.data(), data.size()) || !(root = doc.child("XML")) ||
      std::string(root.attribute("type").value()) != "Kelmoria scene")
    throw Tqvo_exception(_("Die Datei ist keine lesbare Planung: ") + FileName);
  Manager.LoadFromXML(root);
}

}  // namespace kelmoria
