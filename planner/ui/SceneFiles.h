#pragma once
// Scene files (".qvv"): the scene document, compressed with bzip2.

#include <string>

namespace kelmoria {

class TGLSceneManager;

void SaveSceneFile(TGLSceneManager& Manager, const std::string& FileName);
// A file that does not expand, parse or read as a scene raises
// Tqvo_exception; the scene then stays as it was.
void LoadSceneFile(TGLSceneManager& Manager, const std::string& FileName);

}  // namespace kelmoria
