#pragma once
// The whole scene as a POV-Ray scene file: settings, camera, lights, the
// blocks the placed objects use, and the placed objects themselves.

#include <string>
#include <vector>

namespace kelmoria {

class TGLSceneManager;

struct TPOVSceneOptions {
  bool Radiosity = false;
  int RadiosityCount = 50;
  // The dialog's shadow check box and track bar: area lights of that many
  // steps for the lights that cast shadows.
  bool AreaShadows = false;
  int AreaShadowSteps = 0;
};

std::vector<std::string> ExportPOVRayScene(const TGLSceneManager& Manager, const TPOVSceneOptions& Options);
// Written with "." whatever the locale; throws Tqvo_exception when the
// file cannot be written.
void SavePOVRayScene(const TGLSceneManager& Manager, const TPOVSceneOptions& Options, const std::string& FileName);

}  // namespace kelmoria
